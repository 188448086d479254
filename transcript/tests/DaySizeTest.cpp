// Transcripts at a real day's size: a line of 100,000 characters through every column lookup, the
// transcript file, RTF/CRE and the word-processor RTF, read back exactly.
#include "EditFixture.h"
#include "StorageFixture.h"

#include "tess_test.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// --- Column lookups on a line whose earlier lookups left their places ---------------------------

// Every answer of the column and slot lookups of the line, each asked of a fresh copy (a copy
// keeps no place of an earlier walk) and of the line itself, must agree.
void ExpectLookupsAgree(const CTessString& line, std::mt19937& rng, const std::string& context)
{
    const int nSlots = line.GetLength(), nCols = line.GetTextLength();
    for (int k = 0; k < 24; ++k)
    {
        const int col = static_cast<int>(rng() % static_cast<unsigned>(nCols + 3)) - 1;
        const int slot = static_cast<int>(rng() % static_cast<unsigned>(nSlots + 4)) - 1;
        const char letter = "SNK*"[rng() % 4];
        const int what = static_cast<int>(rng() % 8);
        auto ask = [&](const CTessString& l) -> std::string {
            switch (what)
            {
            case 0:
                return std::to_string(l.CPtoAP(col));
            case 1:
                return std::to_string(l.APtoCP(slot));
            case 2:
                return std::to_string(l.FindNextCommand(letter, col));
            case 3:
                return std::to_string(l.FindPrevCommand(letter, col));
            case 4:
                return std::to_string(l.GetNextCommandID(letter, slot)) + "/" +
                       std::to_string(l.GetPrevCommandID(letter, slot));
            case 5:
                try
                {
                    return std::to_string(l.GetCommandParam(slot));
                }
                catch (CInvalidArgException&)
                {
                    return "not a command";
                }
            case 6:
                return std::string(1, l[col].GetChar()) + std::to_string(l[col].GetFontID());
            default:
                return std::string(1, l.GetLastChar().GetChar());
            }
        };
        const CTessString fresh(line);
        ASSERT_EQ(ask(line), ask(fresh)) << context << " lookup " << what << " col " << col << " slot " << slot
                                         << " letter " << letter << " in " << Describe(fresh);
    }
}

// Seeded random edits of lines that hold commands everywhere (parameters whose bytes read as
// commands among them), each followed by lookups in random order: a place kept from an earlier
// walk never changes an answer.
TEST(LongLines, ColumnLookupsAgreeWithAFreshWalkAfterAnyEdits)
{
    std::mt19937 rng(93);
    const long params[] = {0, 1, 256, 0x1000000, -1, 0x00FF0000, 65536};
    for (int round = 0; round < 300; ++round)
    {
        CTessString line;
        const int nStart = static_cast<int>(rng() % 40);
        for (int i = 0; i < nStart; ++i)
        {
            if (rng() % 4 == 0)
                line.AppendCommand("SNKR"[rng() % 4], params[rng() % 7]);
            else
                line.Append(CTessChar(static_cast<char>('a' + rng() % 26), static_cast<unsigned char>(rng() % 3), 0));
        }
        if (round % 10 == 0 && line.GetLength() > 0)
        {
            // A command cut short by the end of the line, as a damaged file can leave one.
            std::vector<CTessChar> cells(line.GetSlots(), line.GetSlots() + line.GetLength());
            cells.push_back(CTessChar(0, 'S', 0));
            line.SetSlots(cells.data(), static_cast<int>(cells.size()));
        }
        for (int step = 0; step < 40; ++step)
        {
            const std::string context = "round " + std::to_string(round) + " step " + std::to_string(step);
            ExpectLookupsAgree(line, rng, context);
            if (HasFatalFailure())
                return;
            const int nCols = line.GetTextLength();
            const int col = nCols > 0 ? static_cast<int>(rng() % static_cast<unsigned>(nCols)) : 0;
            const CTessChar ch(static_cast<char>('A' + rng() % 26), static_cast<unsigned char>(rng() % 3), 0);
            try
            {
            switch (rng() % 12)
            {
            case 0:
                line.Append(ch);
                break;
            case 1:
                line.Insert(col, ch);
                break;
            case 2:
                line.InsertCommand(col, "SNK"[rng() % 3], params[rng() % 7]);
                break;
            case 3:
                line.DeleteChars(col, 1 + static_cast<int>(rng() % 3));
                break;
            case 4:
                if (nCols > 0)
                    line.SetTessChar(col, ch);
                break;
            case 5:
            {
                const int idx = line.FindNextCommand('*', col);
                if (idx >= 0)
                    line.DeleteCommand(idx);
                break;
            }
            case 6:
            {
                const int idx = line.FindPrevCommand('*', -1);
                if (idx >= 0)
                    line.SetCommandParam(idx, static_cast<int>(params[rng() % 7]));
                break;
            }
            case 7:
                line.AppendCommand('S', params[rng() % 7]);
                break;
            case 8:
                line.TruncateAt(std::min(nCols, col + 5));
                break;
            case 9:
                line.DeleteCharsFromEnd(std::min(nCols, 2));
                break;
            case 10:
                line += MakeLine("xy[N1]z");
                break;
            default:
                line.Insert(col, MakeLine("[S7]uv"));
                break;
            }
            }
            catch (CInvalidArgException&)
            {
                // A column past a command cut short by the end of the line.
            }
        }
    }
}

// --- A line of 100,000 characters through the formats -------------------------------------------

class CLongLineDoc : public CStoreDoc
{
public:
    using CTranscriptDoc::ArchiveDOC;

    // One page holding one paragraph line of nChars characters of testimony, every word a
    // translation ended by the link to its stroke; a bookmark and a redacted stretch in the middle of the line.
    void Fill(int nChars)
    {
        AddDefaultFont();
        AddParaStyles();
        AddPageProp(CTessPageProp());
        static const char* const words[][2] = {{"the", "-T"},       {"witness", "WEUT"}, {"said", "SED"},
                                               {"that", "THA"},     {"he", "E"},         {"was", "WAS"},
                                               {"there", "THR"},    {"Tuesday", "TAOUZ"}, {"morning,", "PHORPBG"},
                                               {"objection", "OBGS"}};
        CTessString line;
        line.SetParagraph(1, 2);
        CTime32 t(2014, 3, 11, 9, 30, 0, -1);
        for (int w = 0; line.GetTextLength() < nChars; ++w)
        {
            const auto& word = words[(w * 7 + w / 10) % 10];
            CStroke stroke(CString(word[1]), 0);
            stroke.SetTimeStamp(t);
            t += 1 + w % 3;
            m_StenoInfo.Add(CDocTranInfo(stroke, CTranFlags(0)));
            if (w == 5000)
                line.AppendCommand('K', 0);
            const std::string text = std::string(word[0]) + " ";
            for (char c : text)
                if (line.GetTextLength() < nChars)
                    line.Append(CTessChar(c, 0, 0));
            line.AppendStenoLink(static_cast<int>(m_StenoInfo.GetSize() - 1), 1);
        }
        SetPages({{}});
        m_Pages[0].InsertLine(0, line);
        AddRedaction(CDocPosition(0, 0, 50000), CDocPosition(0, 0, 50040));
    }
};

// The text of the document with each steno link as the strokes it names and their times.
std::string TextWithStrokes(CTranscriptDoc& doc)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            CTessString line = doc.CopyLine(CDocPosition(p, l, 0));
            line.ResetIterator();
            CTessChar c;
            int cmd = -1;
            while (true)
            {
                if (line.GetNextCharOrCommand(c, cmd, 1))
                {
                    if (c.GetFontID() != 'S')
                        continue;
                    int first = -1, count = 0;
                    line.GetStenoLink(cmd, first, count);
                    out += "{";
                    for (int s = first; s < first + count && s < doc.GetNumStrokes(); ++s)
                        out += std::string(doc.GetStroke(s).GetStrRtf(0)) + "@" +
                               std::string(doc.GetStroke(s).GetTimeStamp().Format("%H:%M:%S"));
                    out += "}";
                    continue;
                }
                if (c.IsCommand())
                    break;
                out += c.GetChar();
            }
            out += "/";
        }
    return out;
}

TEST(LongLines, LineOf100000CharactersReadsBackIdenticalFromEveryFormat)
{
    CLongLineDoc doc;
    doc.Fill(100000);
    const std::string lines = Lines(doc), withStrokes = TextWithStrokes(doc);
    ASSERT_EQ(doc.GetPageNumLines(0), 1);
    ASSERT_EQ(doc.CopyLine(CDocPosition(0, 0, 0)).GetTextLength(), 100000);

    // The transcript file: every slot, the commands and the paragraph word, and the strokes.
    const std::string path = tesstest::NewDir("long-line") + "/day.trn";
    ASSERT_TRUE(doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    CLongLineDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path.c_str())) << testing::PrintToString(opened.reported);
    EXPECT_TRUE(Lines(opened) == lines);
    EXPECT_TRUE(TextWithStrokes(opened) == withStrokes);
    CDocPosition inside(0, 0, 50020), outside(0, 0, 50041);
    EXPECT_TRUE(opened.IsPosRedacted(inside));
    EXPECT_FALSE(opened.IsPosRedacted(outside));
    // Every character of the opened line has its own running id.
    const CTessString line = opened.CopyLine(CDocPosition(0, 0, 0));
    EXPECT_EQ(line[0].GetUniqueID().GetCharID(), 0u);
    EXPECT_EQ(line[99999].GetUniqueID().GetCharID(), 99999u);

    // RTF/CRE: the text and every translation's strokes with their times.
    CMemFile cre;
    doc.SetRtfCreSave();
    {
        CArchive ar(&cre, CArchive::store);
        doc.ArchiveRTF(ar);
        ar.Close();
    }
    CLongLineDoc fromCre;
    fromCre.AddDefaultFont();
    fromCre.AddParaStyles();
    fromCre.AddPageProp(CTessPageProp());
    fromCre.SetRtfCreRead();
    cre.SeekToBegin();
    {
        CArchive ar(&cre, CArchive::load);
        fromCre.ArchiveRTF(ar);
    }
    ASSERT_GE(fromCre.GetNumPages(), 1);
    EXPECT_EQ(fromCre.CopyLine(CDocPosition(0, 0, 0)).GetTextLength(), 100000);
    const std::string creBack = TextWithStrokes(fromCre);
    size_t diff = 0;
    while (diff < creBack.size() && diff < withStrokes.size() && creBack[diff] == withStrokes[diff])
        ++diff;
    EXPECT_TRUE(creBack.rfind(withStrokes, 0) == 0) << diff << ": " << withStrokes.substr(diff > 40 ? diff - 40 : 0, 120) << "\n" << creBack.substr(diff > 40 ? diff - 40 : 0, 120) << "\n" << creBack.substr(creBack.size() > 200 ? creBack.size() - 200 : 0);

    // The word-processor RTF of a ".doc": the text.
    CMemFile rtf;
    {
        CArchive ar(&rtf, CArchive::store);
        doc.ArchiveDOC(ar);
        ar.Close();
    }
    CLongLineDoc fromDoc;
    fromDoc.AddDefaultFont();
    fromDoc.AddParaStyles();
    fromDoc.AddPageProp(CTessPageProp());
    fromDoc.SetPages({{{"", 2}}});
    rtf.SeekToBegin();
    {
        CArchive ar(&rtf, CArchive::load);
        fromDoc.ArchiveDOC(ar);
    }
    EXPECT_TRUE(FlatText(fromDoc) == FlatText(doc));
}

}  // namespace
