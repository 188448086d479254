// The Amicus and Summation layouts: golden rows of the writers, the readers, and an export read
// back.
#include "ImportFixture.h"

#include <gtest/gtest.h>

namespace
{
TEST(AmicusRead, PagesNumberFieldsAndParagraphs)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    ui.QueueAnswer(IDYES);
    CImportDoc doc;
    CHintRecorder view;
    doc.AddView(&view);
    ReadBytes(doc,
              "00007 {01:05:09pm}\r\n"
              " 01  Q.   Did you go?\r\n"
              " 01  there\r\n"
              " 02           indented paragraph\r\n"
              " 02 \r\n"  // a numbered empty row
              " 03\r\n"   // shorter than the number field
              "\r\n"      // an empty row begins a page too
              " 01  BY MR. JONES:\r\n",
              &CTranscriptDoc::ReadAmicus, "in.amc");
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|Q.   Did you go?", "-|there", "P|     indented paragraph", "P| ", "P| "},
                                      {"P|BY MR. JONES:"}}));
    EXPECT_EQ(doc.Style(0, 0), 3);
    EXPECT_EQ(doc.Style(0, 1), 3);
    EXPECT_EQ(doc.Style(1, 0), doc.GetParaPropID("By"));
    std::vector<LPARAM> hints;
    for (const auto& h : view.hints)
        hints.push_back(h.hint);
    EXPECT_EQ(hints, (std::vector<LPARAM>{1009, 1025}));
    doc.RemoveView(&view);
}

TEST(AmicusRead, TextBeforeAnyPageFailsTheOpen)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    EXPECT_THROW(ReadBytes(doc, " 01  words\r\n", &CTranscriptDoc::ReadAmicus, "in.amc"), CInvalidArgException);
}

TEST(SummationRead, PageRowsShortRowsAndParagraphs)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    ReadBytes(doc,
              "00003\r\n"
              "01    A.   Yes.\r\n"
              "      and more\r\n"
              "02\r\n"  // shorter than four characters: an empty text row
              "03              deep indent\r\n"
              "0004\r\n"  // four characters: a page header
              "01    THE COURT:  Go on.\r\n",
              &CTranscriptDoc::ReadSummation, "in.sum");
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|A.   Yes.", "-|and more", "P| ", "P|      deep indent"},
                                      {"-|THE COURT:  Go on."}}));
    EXPECT_EQ(doc.Style(0, 1), 0);
}
}  // namespace
