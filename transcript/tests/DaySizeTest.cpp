// Transcripts at a real day's size: a line of 100,000 characters through every column lookup, the
// transcript file, RTF/CRE and the word-processor RTF, read back exactly; the redaction and header
// in force anywhere in a long document after edits anywhere else; the header of every page of a
// long word-processor document.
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

// --- Redactions and headers in force, after edits anywhere ------------------------------------

class CManyPagesDoc : public CEditDoc
{
public:
    using CTranscriptDoc::ArchiveDOC;
    using CTranscriptDoc::CheckForPossibleRedaction;
};

// The redaction state at pos from a walk over every command of the document: the nearest "N"
// in front of the character (those standing directly in front of it included) opens a range and
// the nearest at or after it closes one.
bool RedactedByWalk(CTranscriptDoc& doc, const CDocPosition& pos)
{
    long before = CTessPage::kNoCommand, after = CTessPage::kNoCommand;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(CDocPosition(p, l, 0));
            const CTessChar* cells = line.GetSlots();
            const CDocPosition here(p, l, 0);
            const int cmp = here.LineCmp(pos);
            int col = 0;
            for (int i = 0; i < line.GetLength();)
            {
                if (!cells[i].IsCommand())
                {
                    ++col;
                    ++i;
                    continue;
                }
                if (i + 3 <= line.GetLength() && cells[i].GetFontID() == 'N')
                {
                    const long param = cells[i + 1].GetParamBytes();
                    if (cmp < 0 || (cmp == 0 && col <= pos.Col()))
                        before = param;
                    else if (after == CTessPage::kNoCommand)
                        after = param;
                }
                i += 3;
            }
        }
    return before == 1 && after == 0;
}

// The header in force at pos by the document's own backward walk (FindHeaderID), -1 for none.
int HeaderByWalk(CTranscriptDoc& doc, const CDocPosition& pos)
{
    int nID = -1;
    return doc.FindHeaderID(pos, nID) ? nID : -1;
}

CDocPosition AnyPosition(CTranscriptDoc& doc, std::mt19937& rng)
{
    for (;;)
    {
        const int p = static_cast<int>(rng() % static_cast<unsigned>(doc.GetNumPages()));
        if (doc.GetPageNumLines(p) == 0)
            continue;
        CDocPosition pos(p, static_cast<int>(rng() % static_cast<unsigned>(doc.GetPageNumLines(p))), 0);
        const int n = doc.GetLineTextLength(pos);
        pos.Col() = n > 0 ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0;
        return pos;
    }
}

// Seeded random edits through the document's own operations and through lines and pages
// changed in place, with the redaction state and the header asked for between them (so that
// what was kept from the last question is there when the next edit comes): every answer is the
// one a walk over the whole document gives.
TEST(ManyPages, RedactionAndHeaderInForceStayRightAfterEditsOnOtherPages)
{
    std::mt19937 rng(9300);
    for (int round = 0; round < 120; ++round)
    {
    // A new document every round: what the first questions keep must hold from the first edit.
    CManyPagesDoc doc;
    std::vector<std::vector<FixtureLine>> pages;
    for (int p = 0; p < 30; ++p)
    {
        std::vector<FixtureLine> lines;
        for (int l = 0; l < 5; ++l)
            lines.push_back({std::string(p % 2 ? "A.>" : "Q.>") + "line " + std::to_string(p * 5 + l) + " of the day",
                             l == 0 ? 3 : -1});
        pages.push_back(lines);
    }
    doc.SetPages(pages);
    doc.SetHeaderID(AnyPosition(doc, rng), 0);
    CDocPosition from = AnyPosition(doc, rng), to = AnyPosition(doc, rng);
    if (to < from)
        std::swap(from, to);
    doc.LineInsertCommand(to, 'N', 0);
    doc.LineInsertCommand(from, 'N', 1);
    doc.CheckForPossibleRedaction();
    for (int step = 0; step < 15; ++step)
    {
        for (int q = 0; q < 6; ++q)
        {
            CDocPosition at = AnyPosition(doc, rng);
            ASSERT_EQ(doc.IsPosRedacted(at) != 0, RedactedByWalk(doc, at))
                << "round " << round << " step " << step << " at " << PosText(at) << "\n" << Lines(doc);
            ASSERT_EQ(doc.GetHeaderID(at), HeaderByWalk(doc, at))
                << "round " << round << " step " << step << " at " << PosText(at) << "\n" << Lines(doc);
        }
        CDocPosition a = AnyPosition(doc, rng), b = AnyPosition(doc, rng);
        if (b < a)
            std::swap(a, b);
        switch (rng() % 14)
        {
        case 0:
            doc.InsertChar(a, CTessChar('x', 0, 0));
            break;
        case 1:
            doc.LineInsertCommand(a, 'N', static_cast<long>(rng() % 2));
            doc.CheckForPossibleRedaction();
            break;
        case 2:
            doc.SetHeaderID(a, static_cast<int>(rng() % 5));
            break;
        case 3:
            if (b.Page() - a.Page() < 3)
                doc.DeleteChars(a, b, 1);
            break;
        case 4:
        {
            CTessString line = MakeLine("[N1]inserted[N0] line[H4]");
            doc.InsertLine(a, line);
            break;
        }
        case 5:
            if (doc.GetPageNumLines(a.Page()) > 1)
                doc.DeleteLine(a);
            break;
        case 6:
        {
            doc.InsertBlankPage(a.Page());
            CDocPosition first(a.Page(), 0, 0);
            CTessString line = MakeLine("Q.>A new page.<");
            line.SetParagraph(1, 3);
            doc.InsertLine(first, line);
            break;
        }
        case 7:
            if (doc.GetNumPages() > 20)
                doc.DeletePage(a.Page());
            break;
        case 8:
        {
            // A command flipped or dropped in place, through the line itself.
            CTessString& line = doc.m_Pages[a.Page()].GetLine(a.Line());
            const int idx = line.FindNextCommand(rng() % 2 ? 'N' : 'H', -1);
            if (idx >= 0 && rng() % 2)
                line.DeleteCommand(idx);
            else if (idx >= 0)
                line.SetCommandParam(idx, static_cast<int>(line.GetCommandParam(idx) ^ 1));
            break;
        }
        case 9:
            std::swap(doc.m_Pages[a.Page()].GetLine(a.Line()), doc.m_Pages[b.Page()].GetLine(b.Line()));
            break;
        case 10:
            doc.m_Pages[b.Page()] = CTessPage(doc.m_Pages[a.Page()]);
            break;
        case 11:
            // Two pages trade places (moved, not copied), or one moves out and a copy of
            // another takes its place.
            if (rng() % 2)
                std::swap(doc.m_Pages[a.Page()], doc.m_Pages[b.Page()]);
            else
            {
                CTessPage out = std::move(doc.m_Pages[a.Page()]);
                doc.m_Pages[a.Page()] = CTessPage(doc.m_Pages[b.Page()]);
                doc.m_Pages[b.Page()] = std::move(out);
            }
            break;
        case 12:
        {
            // Every page given up for as many others (the first page moved to the end), as a
            // reader hands the document what it read.
            CArray<CTessPage, const CTessPage&> read;
            for (int p = 1; p <= doc.GetNumPages(); ++p)
                read.Add(CTessPage(doc.m_Pages[p % doc.GetNumPages()]));
            doc.m_Pages = std::move(read);
            break;
        }
        default:
        {
            // Deleted and given back through the undo text.
            if (b.Page() - a.Page() >= 2)
                break;
            CTessStringGroup text;
            doc.GetUndoText(a, b, text);
            doc.DeleteChars(a, b, 1);
            doc.InsertUndoText(a, text);
            break;
        }
        }
    }
    }
}

// The headers of a day of 300 pages (one from the first page, another from the middle of page
// 121, the first again from page 201) written for the word processor: every page's section
// carries the header in force at its end, and still does after a header is set on page 51.
TEST(ManyPages, WordProcessorDocumentCarriesEveryPagesHeader)
{
    CManyPagesDoc doc;
    doc.AddPageProp(CTessPageProp());
    std::vector<std::vector<FixtureLine>> pages;
    for (int p = 0; p < 300; ++p)
        pages.push_back({{"Q.>Page " + std::to_string(p + 1) + " question?<", 3}, {"A.>Its answer.<", 0}});
    doc.SetPages(pages);
    const char* const names[] = {"SMITH v. JONES", "DAY TWO, AFTERNOON", "CONFIDENTIAL"};
    for (const char* name : names)
    {
        CTessStringGroup header;
        header.InsertLine(0, MakeLine(name));
        doc.AddHeader(header);
    }
    doc.SetHeaderID(CDocPosition(0, 0, 0), 0);
    doc.SetHeaderID(CDocPosition(120, 1, 3), 1);
    doc.SetHeaderID(CDocPosition(200, 0, 0), 0);

    auto headers = [&] {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            doc.ArchiveDOC(ar);
            ar.Close();
        }
        std::string rtf;
        for (BYTE b : file.Data())
            if (b != '\r' && b != '\n')
                rtf += static_cast<char>(b);
        std::vector<std::string> found;
        // The writer breaks its lines past column 80: a break after a control word stands for
        // the blank that ends it.
        const std::string open = "{\\header \\pard\\plain \\qc";
        for (size_t at = rtf.find(open); at != std::string::npos; at = rtf.find(open, at + 1))
        {
            const size_t from = at + open.size() + (rtf[at + open.size()] == ' ' ? 1 : 0);
            found.push_back(rtf.substr(from, rtf.find("\\par", from) - from));
        }
        return found;
    };
    std::vector<std::string> expected;
    for (int p = 0; p < 300; ++p)
        expected.push_back(names[p >= 120 && p < 200 ? 1 : 0]);
    EXPECT_TRUE(headers() == expected);

    doc.SetHeaderID(CDocPosition(50, 0, 0), 2);
    for (int p = 50; p < 120; ++p)
        expected[static_cast<size_t>(p)] = names[2];
    EXPECT_TRUE(headers() == expected);
}

// Page numbers of a day of 300 pages with a lettered caption page, numbering restarted twice
// and a lettered page in the middle: a Summation export, which counts them from page to page,
// heads every page with the number the page has by itself, and so do the page lookups.
TEST(ManyPages, PageNumbersOfAnExportGoOnFromPageToPage)
{
    CManyPagesDoc doc;
    CTessPageProp plain;
    const int nPlain = doc.AddPageProp(plain);
    CTessPageProp lettered;
    lettered.SetPageNumText("ii");
    const int nLettered = doc.AddPageProp(lettered);
    CTessPageProp first;
    first.SetNewPageNumber(1);
    const int nFirst = doc.AddPageProp(first);
    CTessPageProp hundred;
    hundred.SetNewPageNumber(100);
    hundred.SetPageNumPrefix("B-");
    const int nHundred = doc.AddPageProp(hundred);
    std::vector<std::vector<FixtureLine>> pages;
    for (int p = 0; p < 300; ++p)
        pages.push_back({{"Q.>Page " + std::to_string(p + 1) + " question?<", 3}});
    doc.SetPages(pages);
    for (int p = 0; p < 300; ++p)
        doc.SetPagePropID(p, p == 0 || p == 200 ? nLettered : p == 10 ? nFirst : p == 150 ? nHundred : nPlain);

    std::vector<std::string> expected;
    for (int p = 0; p < 300; ++p)
    {
        std::string label = static_cast<const char*>(doc.GetPrintPageNumber(p));
        expected.push_back(std::string(label.size() < 5 ? 5 - label.size() : 0, '0') + label);
    }
    ASSERT_EQ(expected[0], "000ii");
    ASSERT_EQ(expected[11], "00002");
    ASSERT_EQ(expected[150], "B-100");
    ASSERT_EQ(expected[151], "00101");

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.ArchiveSummation(ar);
        ar.Close();
    }
    std::vector<std::string> heads;
    std::string row;
    for (BYTE b : file.Data())
    {
        if (b == '\n')
        {
            if (!row.empty() && row.back() == '\r')
                row.pop_back();
            if (!row.empty() && row.find(' ') == std::string::npos)
                heads.push_back(row);
            row.clear();
        }
        else
            row += static_cast<char>(b);
    }
    EXPECT_TRUE(heads == expected);
    EXPECT_EQ(doc.GetPageFromPrintPage("12"), 21);
    EXPECT_EQ(doc.GetPageFromPrintPage("149"), 199);
    EXPECT_EQ(doc.GetPageFromPrintPage("B-100"), 150);
    EXPECT_EQ(doc.GetMaxCharsForPrintPageNumbers(), 5);
}

}  // namespace
