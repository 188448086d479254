// Paragraphs longer than the printed line, in every print kind of the lesson browser and in the
// theory view's print, printed to PDF through the print dialog the user sees and read back with
// pdftotext: every word once, in order, inside its sheet and cell. Lessons written by the suite's
// own writer have lines of the page's width; a lesson with nothing to index still prints; the
// index preview ends with the index.
#include "print_fixture.h"

#include "WrenfieldRes.h"

#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

using namespace wren;

namespace {

// Word n of the lesson: letters only (the index keeps them), each its own, of 5 to 9 letters.
std::string Token(int n)
{
    std::string w = "wq";
    w += static_cast<char>('a' + n / 676 % 26);
    w += static_cast<char>('a' + n / 26 % 26);
    w += static_cast<char>('a' + n % 26);
    return w + std::string(static_cast<size_t>(n % 5), 'e');
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A printed word without the stop that ends its paragraph.
std::string Bare(std::string s)
{
    while (!s.empty() && (s.back() == '.' || s.back() == ','))
        s.pop_back();
    return s;
}

// The lesson's tokens of each sheet, in the order printed ("wq..." words, or "WQ..." in capitals).
std::vector<std::vector<std::string>> Printed(const std::vector<PdfPage>& pages, bool bCapitals = false)
{
    std::vector<std::vector<std::string>> out;
    for (const PdfPage& p : pages) {
        out.emplace_back();
        for (const Word& w : p.words)
            if (w.text.rfind(bCapitals ? "WQ" : "wq", 0) == 0)
                out.back().push_back(Bare(w.text));
    }
    return out;
}

std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& sheets, std::size_t from = 0,
                                std::size_t to = SIZE_MAX)
{
    std::vector<std::string> all;
    for (std::size_t s = from; s < std::min(to, sheets.size()); ++s)
        all.insert(all.end(), sheets[s].begin(), sheets[s].end());
    return all;
}

class PrintLongLinesTest : public PrintToPdfTest
{
protected:
    // A lesson of nParagraphs paragraphs of nWords unique words each; as one stored line each (a
    // lesson of an earlier version) or as the writer breaks them.
    void Open(int nParagraphs, int nWords, bool bAtPageWidth, const std::string& name = "Long paragraphs.cvx")
    {
        m_words.clear();
        std::vector<CString> paragraphs;
        for (int p = 0; p < nParagraphs; ++p) {
            std::string text;
            for (int w = 0; w < nWords; ++w) {
                m_words.push_back(Token(p * nWords + w));
                text += (w ? " " : "") + m_words.back();
            }
            paragraphs.emplace_back((text + ".").c_str());
        }
        const std::string path = Path(name);
        SampleLessonOptions options;
        options.bLinesAtPageWidth = bAtPageWidth;
        ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), paragraphs, options));
        ASSERT_TRUE(Start({path}));
        view = frame()->GetBrowserView();
        ASSERT_NE(view, nullptr);
        doc()->SetViewerPermissions(0xFFFF);
    }
    // The words of the lesson's page p (0-based), in order.
    std::vector<std::string> WordsOfPage(int p)
    {
        std::vector<std::string> out;
        for (int l = 0; l < doc()->GetPageNumLines(p); ++l) {
            const std::string text = doc()->LineGetText(CDocPosition(p, l, 0)).GetString();
            for (std::size_t at = text.find("wq"); at != std::string::npos; at = text.find("wq", at + 1)) {
                std::size_t end = at;
                while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
                    ++end;
                out.push_back(text.substr(at, end - at));
                at = end - 1;
            }
        }
        return out;
    }
    // The index's entries: the lesson's tokens of the index sheets but for the page headings
    // (the first and last word of each page, on the sheet's top row of words).
    static std::vector<std::string> IndexEntries(const std::vector<PdfPage>& pages)
    {
        std::vector<std::string> out;
        for (const PdfPage& p : pages) {
            double top = 1e9;
            for (const Word& w : p.words)
                if (w.text.rfind("wq", 0) == 0)
                    top = std::min(top, w.yMin);
            for (const Word& w : p.words)
                if (w.text.rfind("wq", 0) == 0 && std::abs(w.yMin - top) > 1.0)
                    out.push_back(Bare(w.text));
        }
        return out;
    }
    // The lesson's words of every cell of every sheet (in the order printed), the cells put in
    // the order of the lesson's words they begin with.
    std::vector<std::string> CellByCell(const std::vector<PdfPage>& pages, const std::vector<CRect>& frames) const
    {
        std::map<std::string, std::size_t> order;
        for (std::size_t i = 0; i < m_words.size(); ++i)
            order[m_words[i]] = i;
        std::vector<std::vector<std::string>> cells;
        for (const PdfPage& page : pages) {
            std::vector<std::vector<std::string>> ofSheet(frames.size());
            for (const Word& w : page.words) {
                if (w.text.rfind("wq", 0) != 0)
                    continue;
                for (std::size_t f = 0; f < frames.size(); ++f)
                    if (w.xMin >= frames[f].left / 20.0 + 17 && w.xMax <= frames[f].right / 20.0 + 19 &&
                        w.yMin >= -frames[f].top / 20.0 + 17 && w.yMax <= -frames[f].bottom / 20.0 + 19) {
                        ofSheet[f].push_back(Bare(w.text));
                        break;
                    }
            }
            for (auto& c : ofSheet)
                if (!c.empty())
                    cells.push_back(std::move(c));
        }
        std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
            return order[a.front()] < order[b.front()];
        });
        return Joined(cells);
    }
    std::vector<std::string> m_words;
};

}  // namespace

// 40 paragraphs of 24 words, each stored as one line three rows wide, in every kind: every word
// exactly once and in order on the sheets, each inside its sheet (and its cell on multi-up
// sheets); the caret's page alone holds that page's words; the index lists every word once.
TEST_F(PrintLongLinesTest, EveryKindPrintsEveryWordOfParagraphsWiderThanThePageOnce)
{
    // A name wider than half the sheet, which the theory view's print puts at the top of its pages.
    Open(40, 24, false, "Paragraphs stored as single lines by an earlier version of the writer.cvx");
    const int nPages = doc()->GetNumPages();
    ASSERT_GE(nPages, 4);
    struct Kind
    {
        const char* name;
        std::function<void()> command;
        bool bCells, bCapitals;
    } kinds[] = {
        {"ordinary", [&] { view->PrintLesson(); }, false, false},
        {"capitals", [&] { view->PrintCapitals(); }, false, true},
        {"reduced", [&] { view->PrintReduced(); }, true, false},
        {"landscaped", [&] { view->PrintLanReduced(); }, true, false},
        {"note", [&] { view->PrintNoteLayout(); }, true, false},
        // The theory view's own print (File > Print Lesson, Ctrl+P): the lesson's pages, then
        // the strokes.
        {"theory", [&] { Command(ID_FILE_PRINT_LESSON); }, false, false},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        view->m_arrCells.RemoveAll();
        const Outcome o = Print(k.command);
        ASSERT_TRUE(o.dialogShown);
        Keep(std::string("long-") + k.name + ".pdf");
        const auto pages = ReadPdf(m_pdf);
        ASSERT_FALSE(pages.empty());
        std::vector<std::string> want = m_words;
        if (k.bCapitals)
            for (std::string& w : want)
                w = Upper(w);
        if (k.bCells) {
            // Cells side by side interleave in the text's reading order: the words are taken
            // cell by cell, the cells in the order of the words they begin with.
            EXPECT_EQ(CellByCell(pages, Frames()), want);
        } else {
            EXPECT_EQ(Joined(Printed(pages, k.bCapitals)), want);
        }
        ExpectWordsInCells(pages, k.bCells ? Frames() : std::vector<CRect>{});
    }

    // The caret's page: its words alone, all of them.
    view->m_posCaret = CDocPosition(2, 0, 0);
    ASSERT_TRUE(Print([&] { view->PrintFromCaretPage(); }).dialogShown);
    Keep("long-caret.pdf");
    const auto caret = ReadPdf(m_pdf);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_EQ(Joined(Printed(caret)), WordsOfPage(2));
    ExpectWordsInCells(caret);

    // The index, and the lesson with its index: each word an entry once, in the alphabet's order
    // (the words were made in it); the lesson's pages before the index as printed above.
    const Outcome index = Print([&] { view->PrintLessonIndex(); });
    ASSERT_TRUE(index.dialogShown);
    Keep("long-index.pdf");
    const auto ipages = ReadPdf(m_pdf);
    ASSERT_FALSE(ipages.empty());
    EXPECT_EQ(IndexEntries(ipages), m_words);
    ExpectWordsInCells(ipages);

    const Outcome both = Print([&] { view->PrintLessonAndIndex(); });
    ASSERT_TRUE(both.dialogShown);
    Keep("long-lesson-and-index.pdf");
    const auto bpages = ReadPdf(m_pdf);
    ASSERT_EQ(bpages.size(), static_cast<std::size_t>(nPages) + ipages.size());
    EXPECT_EQ(Joined(Printed(bpages), 0, static_cast<std::size_t>(nPages)), m_words);
    EXPECT_EQ(IndexEntries(std::vector<PdfPage>(bpages.begin() + nPages, bpages.end())), m_words);
    ExpectWordsInCells(bpages);

    // The index preview has the pages of the index's print and ends with them.
    CPreviewView* preview = Preview([&] { view->PreviewLessonIndex(); });
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(PagesPreviewed(preview), ipages.size());
    // Its last page holds words: not an empty frame.
    const QImage last = preview->RenderPage(static_cast<UINT>(ipages.size()), 400);
    int dark = 0;
    for (int y = 0; y < last.height(); ++y)
        for (int x = 0; x < last.width(); ++x)
            dark += qGray(last.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    preview->OnPreviewClose();
    QApplication::processEvents();
}

// A lesson the suite's writer writes from the same paragraphs has them in lines of the page's
// width: each line prints on one row, the words in order.
TEST_F(PrintLongLinesTest, TheLessonWriterBreaksParagraphsIntoLinesOfThePagesWidth)
{
    Open(40, 24, true);
    int nLines = 0;
    for (int p = 0; p < doc()->GetNumPages(); ++p)
        nLines += doc()->GetPageNumLines(p);
    EXPECT_GE(nLines, 80);  // at least two lines a paragraph
    ASSERT_TRUE(Print([&] { view->PrintLesson(); }).dialogShown);
    Keep("long-written.pdf");
    const auto pages = ReadPdf(m_pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), doc()->GetNumPages());
    EXPECT_EQ(Joined(Printed(pages)), m_words);
    ExpectWordsInCells(pages);
    // The rows a page's words print on are as many as the page's lines that hold words.
    for (std::size_t s = 0; s < pages.size(); ++s) {
        std::set<long> rows;
        for (const Word& w : pages[s].words)
            if (w.text.rfind("wq", 0) == 0)
                rows.insert(std::lround(w.yMin));
        int nWithWords = 0;
        for (int l = 0; l < doc()->GetPageNumLines(static_cast<int>(s)); ++l)
            nWithWords += doc()->LineGetText(CDocPosition(static_cast<int>(s), l, 0)).Find("wq") >= 0;
        EXPECT_EQ(static_cast<int>(rows.size()), nWithWords) << "sheet " << s + 1;
    }
}

// A number drill has nothing to index ("Exclude Numbers" is on): both index kinds say that the
// index is empty, and the lesson's pages print (or preview) all the same.
TEST_F(PrintLongLinesTest, ALessonWithNothingToIndexPrintsItsPagesAndSaysSo)
{
    std::vector<CString> drill;
    for (int p = 0; p < 30; ++p) {
        CString s;
        for (int n = 0; n < 12; ++n)
            s.AppendFormat("%s%d", n ? " " : "", 1000 + p * 12 + n);
        drill.push_back(s);
    }
    const std::string path = Path("Number drill.cvx");
    ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), drill));
    ASSERT_TRUE(Start({path}));
    view = frame()->GetBrowserView();
    ASSERT_NE(view, nullptr);
    doc()->SetViewerPermissions(0xFFFF);
    const int nPages = doc()->GetNumPages();
    const CString empty = "No word of this transcript goes into its index (numbers and the excluded words and "
                          "pages are left out): the index is empty.";
    const auto figures = [](const std::vector<PdfPage>& pages) {
        std::vector<int> out;
        for (const PdfPage& p : pages)
            for (const Word& w : p.words)
                if (const std::string t = Bare(w.text); t.size() == 4 && std::isdigit(static_cast<unsigned char>(t[0])))
                    out.push_back(std::atoi(t.c_str()));
        return out;
    };
    std::vector<int> all;
    for (int n = 0; n < 360; ++n)
        all.push_back(1000 + n);

    // The lesson with its index: told, then the lesson's pages.
    Outcome o = Print([&] { view->PrintLessonAndIndex(); });
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0], empty + "\n\nThe transcript's pages print without it.");
    EXPECT_TRUE(o.dialogShown);
    auto pages = ReadPdf(m_pdf);
    EXPECT_EQ(static_cast<int>(pages.size()), nPages);
    EXPECT_EQ(figures(pages), all);

    // The index alone: asked, and Yes (Enter) prints the lesson's pages.
    o = Print([&] { view->PrintLessonIndex(); });
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0], empty + "\n\nPrint the transcript's pages instead?");
    pages = ReadPdf(m_pdf);
    EXPECT_EQ(static_cast<int>(pages.size()), nPages);
    EXPECT_EQ(figures(pages), all);

    // Its preview asks the same and shows the lesson's pages.
    std::vector<CString> messages;
    CPreviewView* preview = Preview([&] { view->PreviewLessonIndex(); }, &messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], empty + "\n\nPreview the transcript's pages instead?");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(static_cast<int>(PagesPreviewed(preview)), nPages);
    preview->OnPreviewClose();
    QApplication::processEvents();
}

// Each page prints the header in force at its end, as the lesson holds the headers when the job
// starts: a header set on a later page heads that page and the ones after it, and a change
// between two prints shows in the second.
TEST_F(PrintLongLinesTest, EachPageHasTheHeaderInForceAtItsEnd)
{
    Open(40, 24, true);
    const int nPages = doc()->GetNumPages();
    ASSERT_GE(nPages, 3);
    const auto header = [&](const char* text) {
        CTessStringGroup group;
        CTessString line;
        line.Set(text, 0);
        group.InsertLine(0, line);
        return doc()->AddHeader(group);
    };
    // A header belongs to a paragraph: set at a paragraph that starts on the page.
    const auto paragraphOn = [&](int page) {
        for (int l = 1; l < doc()->GetPageNumLines(page); ++l) {
            CDocPosition pos(page, l, 0);
            if (doc()->IsParagraph(pos))
                return pos;
        }
        ADD_FAILURE() << "no paragraph starts on page " << page + 1;
        return CDocPosition(page, 0, 0);
    };
    doc()->SetHeaderID(CDocPosition(0, 0, 0), header("HEADERFIRST"));
    doc()->SetHeaderID(paragraphOn(1), header("HEADERSECOND"));
    const auto headersPrinted = [&] {
        std::vector<std::string> out;
        for (const PdfPage& p : ReadPdf(m_pdf)) {
            out.emplace_back();
            for (const Word& w : p.words)
                if (w.text.rfind("HEADER", 0) == 0)
                    out.back() += w.text;
        }
        return out;
    };
    ASSERT_TRUE(Print([&] { view->PrintLesson(); }).dialogShown);
    std::vector<std::string> want(static_cast<size_t>(nPages), "HEADERSECOND");
    want[0] = "HEADERFIRST";
    EXPECT_EQ(headersPrinted(), want);

    doc()->SetHeaderID(paragraphOn(2), header("HEADERTHIRD"));
    ASSERT_TRUE(Print([&] { view->PrintLesson(); }).dialogShown);
    for (int p = 2; p < nPages; ++p)
        want[static_cast<size_t>(p)] = "HEADERTHIRD";
    EXPECT_EQ(headersPrinted(), want);
}
