// Every print kind of the lesson browser printed to PDF through the print dialog the user sees,
// driven with key events (the page list typed into it), the PDF read back with pdftotext: every
// line once on the sheet its page goes to, no word across a cell, the page-list messages, the
// typed order, the lesson laid out into pages on opening, the watermark and the index header.
#include "print_fixture.h"

#include "WrenfieldRes.h"
#include "tess_test_paths.h"
#include "index/IndexDlg.h"
#include "print/PrintReducedDlg.h"
#include "storage/CorvanaDoc.h"
#include "ui/printer.h"
#include "ui/qtui.h"
#include "tess_pdf_printer.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

using namespace wren;

namespace {


// The line tokens ("row017") of each page, in order.
std::vector<std::vector<int>> Tokens(const std::vector<PdfPage>& pages, const char* prefix = "row")
{
    std::vector<std::vector<int>> out;
    const std::string pre(prefix);
    for (const PdfPage& p : pages) {
        out.emplace_back();
        for (const Word& w : p.words)
            if (w.text.compare(0, pre.size(), pre) == 0 && w.text.size() > pre.size())
                out.back().push_back(std::atoi(w.text.c_str() + pre.size()));
    }
    return out;
}

// The paragraphs of a lesson of n short lines, each with its own token.
std::vector<CString> Lines(int n)
{
    const char* words[] = {"the", "cat", "sat", "on", "a", "mat", "and", "then", "ran", "home"};
    std::vector<CString> out;
    for (int i = 1; i <= n; ++i) {
        CString s;
        s.Format("row%03d %s %s %s.", i, words[i % 10], words[(i + 3) % 10], words[(i + 7) % 10]);
        out.push_back(s);
    }
    return out;
}

class PrintKindsTest : public PrintToPdfTest
{
protected:
    void Open(int nLines, const char* name = "Lesson 9.cvx")
    {
        const std::string path = Path(name);
        ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), Lines(nLines)));
        ASSERT_TRUE(Start({path}));
        view = frame()->GetBrowserView();
        ASSERT_NE(view, nullptr);
        doc()->SetViewerPermissions(0xFFFF);
        // The page of every line token, as the lesson holds it.
        m_pageOf.clear();
        for (int p = 0; p < doc()->GetNumPages(); ++p)
            for (int l = 0; l < doc()->GetPageNumLines(p); ++l) {
                const CString text = doc()->LineGetText(CDocPosition(p, l, 0));
                const int at = text.Find("row");
                if (at >= 0)
                    m_pageOf[std::atoi(text.GetString() + at + 3)] = p + 1;
            }
    }

    // Every line token exactly once, on the sheet sheetOf(page) of the PDF.
    void ExpectEveryLineOnce(const std::vector<PdfPage>& pages, const std::function<int(int)>& sheetOf,
                             const char* prefix = "row")
    {
        const auto tokens = Tokens(pages, prefix);
        std::map<int, int> seen;
        for (std::size_t s = 0; s < tokens.size(); ++s)
            for (int t : tokens[s]) {
                ++seen[t];
                EXPECT_EQ(static_cast<int>(s) + 1, sheetOf(m_pageOf[t])) << prefix << t;
            }
        for (const auto& [token, page] : m_pageOf)
            EXPECT_EQ(seen[token], 1) << "line " << token << " of page " << page;
    }
    std::map<int, int> m_pageOf;
};

}  // namespace

TEST_F(PrintKindsTest, LongLessonsOpenInPagesOfTheirStyleAndPrintEveryLineOnItsPage)
{
    for (const int nLines : {60, 300}) {
        SCOPED_TRACE(nLines);
        {
            // The sample writer writes the pages themselves, 25 lines each.
            const std::string path = Path("Written.cvx");
            ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), Lines(nLines)));
            CCorvanaDoc written;
            ASSERT_TRUE(written.OpenCorvanaStorage(path.c_str()));
            EXPECT_EQ(written.GetNumPages(), (nLines + 24) / 25);
        }
        Open(nLines);
        const int lpp = doc()->GetPageProp(0).GetLinesPerPage();
        ASSERT_GT(lpp, 0);
        for (int p = 0; p < doc()->GetNumPages(); ++p)
            EXPECT_LE(doc()->GetNumPrintLines(p), 2 * lpp) << p;
        const int nPages = doc()->GetNumPages();
        EXPECT_EQ(nPages, nLines == 60 ? 3 : 12);

        const Outcome o = Print([&] { view->PrintLesson(); });
        EXPECT_TRUE(o.dialogShown);
        EXPECT_EQ(o.printer, CString("Office printer"));
        CString all;
        all.Format("1-%d", nPages);
        EXPECT_EQ(o.shownList, all);
        const auto pages = ReadPdf(m_pdf);
        ASSERT_EQ(static_cast<int>(pages.size()), nPages);
        ExpectEveryLineOnce(pages, [](int page) { return page; });
        ExpectWordsInCells(pages);
        Keep(nLines == 60 ? "kinds-ordinary-60.pdf" : "kinds-ordinary-12.pdf");

        // Capitals: the same lines in upper case.
        Print([&] { view->PrintCapitals(); });
        const auto caps = ReadPdf(m_pdf);
        ASSERT_EQ(static_cast<int>(caps.size()), nPages);
        ExpectEveryLineOnce(caps, [](int page) { return page; }, "ROW");

        // From the caret: the caret's page alone.
        view->m_posCaret = CDocPosition(1, 0, 0);
        Print([&] { view->PrintFromCaretPage(); });
        const auto one = Tokens(ReadPdf(m_pdf));
        ASSERT_EQ(one.size(), 1u);
        std::vector<int> page2;
        for (const auto& [token, page] : m_pageOf)
            if (page == 2)
                page2.push_back(token);
        EXPECT_EQ(one[0], page2);
        Stop();
    }
}

TEST_F(PrintKindsTest, ReducedLandscapedAndNoteSheetsHoldEveryPageWithTheDialogUntouched)
{
    for (const int nLines : {60, 300}) {
        SCOPED_TRACE(nLines);
        Open(nLines);
        const int nPages = doc()->GetNumPages();
        ASSERT_EQ(nPages, nLines / 25 + (nLines % 25 ? 1 : 0));
        struct Kind
        {
            const char* name;
            std::function<void()> command;
            int perSheet;
        } kinds[] = {
            {"reduced", [&] { view->PrintReduced(); }, 4},
            {"landscaped", [&] { view->PrintLanReduced(); }, 2},
            {"note", [&] { view->PrintNoteLayout(); }, 2},
        };
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.name);
            view->m_arrCells.RemoveAll();
            const Outcome o = Print(k.command);
            ASSERT_TRUE(o.dialogShown);
            // The list counts lesson pages; the note tells the sheets.
            CString all, sheets;
            all.Format("1-%d", nPages);
            const int nSheets = (nPages + k.perSheet - 1) / k.perSheet;
            sheets.Format("%d %s on %d sheet%s", nPages, nPages == 1 ? "page prints" : "pages print", nSheets,
                          nSheets == 1 ? "" : "s");
            EXPECT_EQ(o.shownList, all);
            EXPECT_NE(o.note.Find(sheets), -1) << o.note;
            const auto pages = ReadPdf(m_pdf);
            ASSERT_EQ(static_cast<int>(pages.size()), nSheets);
            const int per = k.perSheet;
            ExpectEveryLineOnce(pages, [per](int page) { return (page - 1) / per + 1; });
            ExpectWordsInCells(pages, Frames());
            Keep(std::string("kinds-") + k.name + "-" + std::to_string(nLines) + ".pdf");
        }
        Stop();
    }
}

TEST_F(PrintKindsTest, PageListsAreCheckedWhileTheDialogIsOpenAndPrintInTheOrderTyped)
{
    Open(300);
    const CString invalidRange = "Invalid Page Range.\n Enter Page numbers and/or Page Ranges Seperated by commas. For "
                                 "Example, 1,3,5-12 \n 0 (Zero) is not a valid Page Number";
    const CString backwards = "Invalid Page Range.\n A range runs from its first page up to its last, for example "
                              "3-5; backward ranges alone print nothing.";
    const CString invalidChars = "Invalid Characters for Page Range.\n Enter Page numbers and/or Page Ranges Seperated "
                                 "by commas. For Example, 1,3,5-12";
    struct Refused
    {
        const char* list;
        CString message;
    } refused[] = {
        {"5-3", backwards}, {"abc", invalidChars}, {"0", invalidRange},  {"3-0", invalidRange},
        {"-5", invalidRange},  {"5-", invalidRange},  {"1,,2", invalidRange}, {"1, 3", invalidChars},
        {"", "Blank Input for Page Range!"},
        {"13-20,50", "There is nothing to print: \"13-20,50\" names no page of this document, which has 12 pages."},
        {"3,50,4", "Page 50 is past the end of this document, which has 12 pages."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.list);
        const Outcome o = Print([&] { view->PrintLesson(); }, r.list);
        EXPECT_TRUE(o.stayedOpen);
        ASSERT_EQ(o.messages.size(), 1u);
        EXPECT_EQ(o.messages[0], r.message);
        EXPECT_FALSE(std::filesystem::exists(m_pdf));
    }

    struct Accepted
    {
        const char* list;
        std::vector<int> pages;
    } accepted[] = {
        {"9,2", {9, 2}}, {"1-3,2-4", {1, 2, 3, 2, 3, 4}}, {"1,", {1}}, {"2-2,5-3,4", {2, 4}}, {" 3 ", {3}},
    };
    for (const Accepted& a : accepted) {
        SCOPED_TRACE(a.list);
        const Outcome o = Print([&] { view->PrintLesson(); }, a.list);
        EXPECT_FALSE(o.stayedOpen);
        EXPECT_TRUE(o.messages.empty());
        const auto tokens = Tokens(ReadPdf(m_pdf));
        ASSERT_EQ(tokens.size(), a.pages.size());
        for (std::size_t s = 0; s < tokens.size(); ++s) {
            ASSERT_FALSE(tokens[s].empty());
            EXPECT_EQ(m_pageOf[tokens[s].front()], a.pages[s]) << "sheet " << s + 1;
        }
    }

    // Reduced: "9,2" puts page 9 in cell 1 and page 2 in cell 3 (down the left) of one sheet.
    const Outcome o = Print([&] { view->PrintReduced(); }, "9,2");
    EXPECT_FALSE(o.stayedOpen);
    const auto sheets = ReadPdf(m_pdf);
    ASSERT_EQ(sheets.size(), 1u);
    std::vector<int> top, bottom;
    for (const Word& w : sheets[0].words)
        if (w.text.rfind("row", 0) == 0)
            (w.yMax < sheets[0].height / 2 ? top : bottom).push_back(m_pageOf[std::atoi(w.text.c_str() + 3)]);
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    for (int p : top)
        EXPECT_EQ(p, 9);
    for (int p : bottom)
        EXPECT_EQ(p, 2);
}

TEST_F(PrintKindsTest, IndexAndTranscriptWithIndexPrintEveryLineAndAHeaderClearOfTheHeadings)
{
    for (const int nLines : {60, 300}) {
        SCOPED_TRACE(nLines);
        Open(nLines);
        const int nPages = doc()->GetNumPages();
        // A two-line index header.
        CTessStringGroup header;
        header.InsertLine(0, CTessString(CString("HEADERONE of the index"), 0));
        header.InsertLine(1, CTessString(CString("HEADERTWO of the index"), 0));
        doc()->SetIndexHeader(header);

        const Outcome both = Print([&] { view->OnPrintTranscriptAndIndex(); });
        ASSERT_TRUE(both.dialogShown);
        const auto pages = ReadPdf(m_pdf);
        ASSERT_GT(static_cast<int>(pages.size()), nPages);
        // The dialog offers the pages the job prints: the transcript's, then the index's.
        CString all, note;
        all.Format("1-%d", static_cast<int>(pages.size()));
        EXPECT_EQ(both.shownList, all);
        note.Format("Pages 1-%d are the transcript; the word index follows on pages %d-%d.", nPages, nPages + 1,
                    static_cast<int>(pages.size()));
        EXPECT_EQ(both.note, note);
        // The transcript pages first, each line once; the index after them.
        std::vector<PdfPage> transcript(pages.begin(), pages.begin() + nPages);
        ExpectEveryLineOnce(transcript, [](int page) { return page; });
        ExpectWordsInCells(pages);
        Keep("kinds-transcript-index.pdf");

        const Outcome index = Print([&] { view->PrintLessonIndex(); });
        ASSERT_TRUE(index.dialogShown);
        const auto ipages = ReadPdf(m_pdf);
        ASSERT_FALSE(ipages.empty());
        all.Format("1-%d", static_cast<int>(ipages.size()));
        EXPECT_EQ(index.shownList, all);
        Keep("kinds-index.pdf");
        ExpectWordsInCells(ipages);
        // Its preview has as many pages, and no more.
        if (CPreviewView* preview = Preview([&] { view->PreviewLessonIndex(); })) {
            EXPECT_EQ(PagesPreviewed(preview), ipages.size());
            preview->OnPreviewClose();
            QApplication::processEvents();
        } else {
            ADD_FAILURE() << "no index preview";
        }
        // The lesson's words are the index words (words with figures are left out of the index).
        std::map<std::string, int> seen;
        for (const PdfPage& p : ipages)
            for (const Word& w : p.words)
                ++seen[w.text];
        for (const char* word : {"and", "cat", "home", "mat", "ran", "sat", "the", "then"})
            EXPECT_GE(seen[word], 1) << word;
        // The header's lines lie wholly above every other word of the first index page.
        std::vector<double> headerLines;
        for (const Word& w : ipages[0].words)
            if (w.text == "HEADERONE" || w.text == "HEADERTWO")
                headerLines.push_back(w.yMin);
        ASSERT_EQ(headerLines.size(), 2u);
        std::vector<Word> inHeader, others;
        for (const Word& w : ipages[0].words)
            (std::any_of(headerLines.begin(), headerLines.end(), [&](double y) { return std::abs(w.yMin - y) < 1.0; })
                 ? inHeader
                 : others)
                .push_back(w);
        // No header word touches another word, and the page headings (the first and last word of
        // the page, the first words on the sheet after the header) stand below the header.
        for (const Word& h : inHeader)
            for (const Word& o : others)
                EXPECT_FALSE(h.xMin < o.xMax && o.xMin < h.xMax && h.yMin < o.yMax && o.yMin < h.yMax)
                    << h.text << " over " << o.text;
        double headerBottom = 0;
        for (const Word& h : inHeader)
            headerBottom = std::max(headerBottom, h.yMax);
        for (const Word& o : others) {
            if (o.text == "and" || o.text == "then") {
                EXPECT_GT(o.yMin, headerBottom) << o.text;
            }
        }
        Stop();
    }
}

TEST_F(PrintKindsTest, DiagonalWatermarkLiesWhollyOnTheSheetAroundItsCentre)
{
    Profile profile;
    profile.WriteProfileInt("User Watermark", "Print User Watermark", 1);
    profile.WriteProfileString("User Watermark", "Text", "DRAFT COPY");
    profile.WriteProfileInt("User Watermark", "Orientation", 3);
    profile.WriteProfileInt("User Watermark", "Size", 2);
    profile.WriteProfileInt("User Watermark", "Shade", 2);
    Open(3);
    Print([&] { view->PrintLesson(); });
    ASSERT_TRUE(std::filesystem::exists(m_pdf));
    Keep("kinds-watermark.pdf");
    const std::string base = Path("sheet");
    Shell("pdftoppm -q -r 60 -gray -f 1 -l 1 -singlefile '" + m_pdf + "' '" + base + "'");
    QImage sheet(QString::fromStdString(base + ".pgm"));
    ASSERT_FALSE(sheet.isNull());
    // The watermark's grey fills the inside of its large letters: pixels whose neighbours are
    // all of that grey (the lesson's small black text has no such inside).
    auto grey = [&](int x, int y) {
        const int g = qGray(sheet.pixel(x, y));
        return g > 110 && g < 150;
    };
    int x0 = sheet.width(), y0 = sheet.height(), x1 = -1, y1 = -1;
    for (int y = 1; y + 1 < sheet.height(); ++y)
        for (int x = 1; x + 1 < sheet.width(); ++x)
            if (grey(x, y) && grey(x - 1, y) && grey(x + 1, y) && grey(x, y - 1) && grey(x, y + 1)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, 0) << "no watermark on the sheet";
    // Wholly on the sheet, and a diagonal: it spans most of both directions.
    EXPECT_GT(x0, 1);
    EXPECT_GT(y0, 1);
    EXPECT_LT(x1, sheet.width() - 2);
    EXPECT_LT(y1, sheet.height() - 2);
    EXPECT_GT(x1 - x0, sheet.width() / 2);
    EXPECT_GT(y1 - y0, sheet.height() / 3);
    // Centred within a tenth of an inch (6 pixels at 60 dots an inch).
    EXPECT_NEAR((x0 + x1) / 2.0, sheet.width() / 2.0, 6.0);
    EXPECT_NEAR((y0 + y1) / 2.0, sheet.height() / 2.0, 6.0);
}

// The lesson in the browser at every zoom the settings may hold, outside Zoom In's and Zoom
// Out's steps too: the zoom is kept, auto zoom stays off as saved, and the drawn lines neither
// pile up nor vanish.
TEST_F(PrintKindsTest, BrowserLinesStaySeparateAndVisibleAtEveryZoom)
{
    for (const int zoom : {10, 25, 50, 100, 300, 1000}) {
        SCOPED_TRACE(zoom);
        Profile profile;
        profile.WriteProfileInt("Settings", "Zoom", zoom);
        profile.WriteProfileInt("Settings", "Auto Zoom", 0);
        Open(60);
        EXPECT_EQ(view->IsAutoZoom(), 0);
        EXPECT_EQ(view->m_nZoom, zoom);
        QWidget* w = view->GetWidget();
        ASSERT_NE(w, nullptr);
        frame()->GetWidget()->resize(900, 700);
        QApplication::processEvents();
        const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::filesystem::create_directories(TESS_TEST_OUTPUT);
        shot.save(QString::fromStdString(TESS_TEST_OUTPUT + "/browser-zoom-" + std::to_string(zoom) + ".png"));
        // Rows of ink, left of the scroll bar.
        std::vector<std::pair<int, int>> bands;
        bool in = false;
        for (int y = 0; y < shot.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < shot.width() - 30 && !ink; ++x)
                ink = qGray(shot.pixel(x, y)) < 100;
            if (ink && !in)
                bands.emplace_back(y, y);
            if (ink)
                bands.back().second = y;
            in = ink;
        }
        CDocPosition top(0, 0, 0);
        const int pitch = view->GetScaledLineHeight(top) / 15;  // twips to pixels at 96 dpi
        ASSERT_GT(pitch, 0);
        ASSERT_GE(bands.size(), 3u) << "lines piled up or missing";
        for (const auto& b : bands)
            EXPECT_LE(b.second - b.first, pitch) << "rows " << b.first << "-" << b.second;
        Stop();
    }
}

// A line far wider than the page goes on over the rows below it, on the page and in a reduced
// sheet's cell: every word once, in order, none past the sheet's or the cell's edge.
TEST_F(PrintKindsTest, LinesWiderThanThePageContinueOnTheNextRowOfTheSheet)
{
    // A lesson of an earlier version: a paragraph stored as one line far wider than the page.
    std::vector<CString> paragraphs = Lines(30);
    CString wide = "rowwide";
    for (int i = 0; i < 60; ++i) {
        CString w;
        w.Format(" overlong%02d", i);
        wide += w;
    }
    paragraphs[3] = wide;
    const std::string path = Path("Wide.cvx");
    SampleLessonOptions asStored;
    asStored.bLinesAtPageWidth = false;
    ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), paragraphs, asStored));
    ASSERT_TRUE(Start({path}));
    view = frame()->GetBrowserView();
    doc()->SetViewerPermissions(0xFFFF);
    for (const auto& [name, command] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"wide-ordinary", [&] { view->PrintLesson(); }}, {"wide-reduced", [&] { view->PrintReduced(); }}}) {
        SCOPED_TRACE(name);
        Print(command);
        ASSERT_TRUE(std::filesystem::exists(m_pdf));
        Keep("kinds-" + name + ".pdf");
        const auto pages = ReadPdf(m_pdf);
        ASSERT_FALSE(pages.empty());
        ExpectWordsInCells(pages, name == "wide-reduced" ? Frames() : std::vector<CRect>{});
        // Every word of the long line once, in order, on rows below one another.
        int next = 0;
        double lastY = -1;
        for (const PdfPage& page : pages)
            for (const Word& w : page.words)
                if (w.text.rfind("overlong", 0) == 0) {
                    EXPECT_EQ(std::atoi(w.text.c_str() + 8), next) << w.text;
                    if (w.yMin > lastY + 1)
                        lastY = w.yMin;
                    ++next;
                }
        EXPECT_EQ(next, 60);
        EXPECT_GT(lastY, 0);
    }
}

// The PDF printer chosen with the keyboard and its file name typed into the dialog: every key
// stays with the dialog (none reaches the trainer's single-key commands behind it), and the
// lesson prints into the file named.
TEST_F(PrintKindsTest, AFileNameTypedIntoTheDialogIsTheFilePrinted)
{
    Open(60);
    const std::string target = Path("typed into the dialog.pdf");
    bool typed = false, otherModal = false;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, poll]() {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || dlg->objectName() != QLatin1String("PrintDialog")) {
            if (typed && dlg)
                otherModal = true;
            if (!typed || dlg)
                QTimer::singleShot(5, *poll);
            if (dlg && typed)
                Key(dlg, Qt::Key_Escape);
            return;
        }
        auto* printers = dlg->findChild<QComboBox*>("PrinterName");
        auto* name = dlg->findChild<QLineEdit*>("PrintFileName");
        ASSERT_TRUE(printers && name);
        Key(printers, Qt::Key_End);
        ASSERT_EQ(printers->currentText(), QStringLiteral("PDF File"));
        for (char c : target)
            Key(name, c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : Qt::Key_Space, Qt::NoModifier, QString(QChar(c)));
        typed = true;
        EXPECT_EQ(name->text().toStdString(), target);
        QTimer::singleShot(5, *poll);
        Key(name, Qt::Key_Return);
    };
    QTimer::singleShot(0, *poll);
    view->PrintLesson();
    QApplication::processEvents();
    EXPECT_FALSE(otherModal);
    ASSERT_TRUE(std::filesystem::exists(target));
    const auto pages = ReadPdf(target);
    EXPECT_EQ(static_cast<int>(pages.size()), doc()->GetNumPages());
}
