// Text readers on hostile rows: random mixes of the characters their column, page and paragraph
// tests look at must give a document or a refused open, never a crash.
#include "ImportFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
TEST(HostileImport, RandomRowsThroughEveryReader)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    const char alphabet[] = "      0123456789::QA.BY.\f\r\n\n\n<>^x";
    const struct
    {
        void (CTranscriptDoc::*read)(CArchive&);
        const char* name;
    } readers[] = {{&CTranscriptDoc::ReadPageImage, "in.txt"},
                   {&CTranscriptDoc::ReadPageImageSpecial, "in.pim"},
                   {&CTranscriptDoc::ReadHeadersFooters, "in.txt"},
                   {&CTranscriptDoc::ReadAmicus, "in.amc"},
                   {&CTranscriptDoc::ReadSummation, "in.sum"}};
    std::mt19937 rng(41);
    for (int round = 0; round < 40; ++round)
    {
        std::string bytes;
        const int n = static_cast<int>(rng() % 600);
        for (int i = 0; i < n; ++i)
            bytes += alphabet[rng() % (sizeof alphabet - 1)];
        if (round % 2)
            bytes = "00001\r\n" + bytes;  // a page header first
        for (const auto& r : readers)
        {
            CImportDoc doc;
            try
            {
                ReadBytes(doc, bytes, r.read, r.name);
            }
            catch (CInvalidArgException&)
            {
                // a text row before any page: the open is refused
                continue;
            }
            for (int p = 0; p < doc.GetNumPages(); ++p)
                for (int l = 0; l < doc.GetPageNumLines(p); ++l)
                    EXPECT_LT(doc.Style(p, l), doc.GetNumParaProps());
        }
    }
}
}  // namespace
