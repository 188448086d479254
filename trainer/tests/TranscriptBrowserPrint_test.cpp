// Printing the lesson from the browser to a PDF printer, read back with pdftotext: the reduced
// sheet and its cell frames, the printing permissions, the first numbered line, the context
// list with one and three preview lines, and a folder of lessons through the tape print.
#include "wren_fixture.h"

#include "WrenfieldRes.h"
#include "tess_test_paths.h"
#include "print/PrintReducedDlg.h"
#include "storage/CorvanaDoc.h"
#include "ui/preview.h"
#include "ui/printer.h"
#include "tess_pdf_printer.h"
#include "tess_pdf_text.h"

#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace wren;

namespace {

using tesstest::PdfPrinter;

using tesstest::Shell;

// One string for each sheet, so the tests read the vector's size as the number of pages printed.
std::vector<std::string> PdfPages(const std::string& pdf) { return tesstest::PdfPageTexts(pdf); }

// The words of the first page with the top of each (points from the top of the sheet).
std::vector<std::pair<std::string, double>> WordTops(const std::string& pdf)
{
    // The -bbox output wraps each word in a tag with its coordinates, and -f 1 -l 1 keeps it to
    // the first page. Errors are discarded, so a failed run gives empty text and an empty result,
    // which callers must assert against before reading one[0].
    const std::string out = Shell("pdftotext -q -bbox -f 1 -l 1 '" + pdf + "' - 2>/dev/null");
    std::vector<std::pair<std::string, double>> words;
    // Searching on from at + 1 steps past the tag just read; starting at the same place again
    // would never end.
    for (std::size_t at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
        const std::size_t y = out.find("yMin=\"", at);
        const std::size_t close = out.find('>', at);
        const std::size_t end = out.find("</word>", close);
        // Output cut off in the middle of a word ends the loop and keeps the words already read.
        if (y == std::string::npos || close == std::string::npos || end == std::string::npos)
            break;
        // The 6 skips yMin=" itself, and atof stops at the closing quote: yMin="72.5" gives 72.5.
        words.emplace_back(out.substr(close + 1, end - close - 1), std::atof(out.c_str() + y + 6));
    }
    return words;
}

// Makes a sentence of n words, taken in rotation from the list of ten starting at seed. Words(8,
// 3) begins at "on", wraps after "home" and gives "on a mat and then ran home the." Seeds ten
// apart give the same text.
std::string Words(int n, int seed = 0)
{
    const char* words[] = {"the", "cat", "sat", "on", "a", "mat", "and", "then", "ran", "home"};
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::string(i ? " " : "") + words[(i + seed) % 10];
    return text + ".";
}

// Sends every job of a test to one PDF file through m_printer and answers the dialogs from queues
// filled beforehand. A test calls Open first, since view is null until then, then queues its
// answers, prints and reads the file back.
class BrowserPrintTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        m_pdf = Path("lesson.pdf");
        m_printer.strOutput = m_pdf.c_str();
        // The application is handed a pointer to a member of the fixture, so it has to be taken
        // back in TearDown before the fixture is destroyed.
        AfxSetPrinterSource(&m_printer);
    }
    void TearDown() override
    {
        // The base class takes its part down while the printer source is still registered; the
        // pointer is cleared only after that.
        WrenTest::TearDown();
        AfxSetPrinterSource(nullptr);
    }
    // Returns void because the ASSERT macros can only be used in a function without a result.
    void Open(const std::vector<CString>& paragraphs)
    {
        const std::string path = Path("Lesson 4.cvx");
        ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), paragraphs));
        ASSERT_TRUE(Start({path}));
        view = frame()->GetBrowserView();
        ASSERT_NE(view, nullptr);
        // All permission bits are set so that printing is allowed by default; the permission tests
        // lower them afterwards, once the lesson is open.
        doc()->SetViewerPermissions(0xFFFF);
    }
    void SetFirstNumberedLine(int n)
    {
        for (int p = 0; p < doc()->GetNumPages(); ++p) {
            // This is a copy. The new start line takes effect only when the page is given the id
            // that AddPageProp returns for it.
            CTessPageProp prop = doc()->GetPageProp(p);
            prop.SetTextStartLine(n);
            doc()->SetPagePropID(p, doc()->AddPageProp(prop));
        }
    }
    // The messages gathered so far in the test, not only the newest, so a count that stays the
    // same shows that a later step raised none.
    std::vector<CString> Messages()
    {
        std::vector<CString> out;
        for (const auto& m : m_ui.Messages())
            out.push_back(m.text);
        return out;
    }
    // The reduced print dialog, confirmed as it opens.
    void ConfirmReducedDialog()
    {
        // Must be called before the print command, which blocks in the modal dialog's own loop.
        // The zero timer fires inside that loop and clicks OK; if no modal dialog is running by
        // then, it does nothing.
        QTimer::singleShot(0, []() {
            if (CDialog* dlg = CDialog::GetRunningModal())
                static_cast<CButton*>(dlg->GetDlgItem(IDOK))->Click();
        });
    }
    PdfPrinter m_printer;
    std::string m_pdf;
    CTranscriptBrowserView* view = nullptr;
};

// The text without blanks and without the paragraph mark.
std::string NoBlanks(const std::string& s)
{
    std::string out;
    // Text from the PDF may be split or wrapped differently from the lesson, so comparisons drop
    // blanks: "A line with" becomes "Alinewith". A '<' is dropped wherever it stands. The cast is
    // needed because isspace is undefined for negative char values.
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '<')
            out += c;
    return out;
}

}  // namespace

TEST_F(BrowserPrintTest, LessonPrintsItsLinesAndTheFirstNumberedLineMovesThemDown)
{
    Open({CString("First line of the lesson."), CString("Second line here.")});
    // The answer to the print dialog has to be waiting before the print call that opens it.
    m_ui.QueuePrint(CPrintDialogRequest());
    view->PrintLesson();
    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), doc()->GetNumPages());
    std::filesystem::create_directories(TESS_TEST_OUTPUT);
    std::filesystem::copy_file(m_pdf, TESS_TEST_OUTPUT + "/browser-lesson.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_NE(pages[0].find("First line of the lesson."), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Second line here."), std::string::npos);
    // Measured now because the second job below writes to the same path.
    const auto one = WordTops(m_pdf);
    ASSERT_FALSE(one.empty());
    ASSERT_EQ(one[0].first, "First");
    // A numbered line is two print rows (twips to points).
    const CTessPageProp page = doc()->GetPageProp(0);
    // Twenty twips make a point: a row of 240 twips is 12 points, and a numbered line of two rows
    // is 24.
    const double lineStep = 2.0 * page.GetPrintLineHeight(doc()->GetPrintPageHeight()) / 20.0;
    ASSERT_GT(lineStep, 0);

    // First numbered line 3: the first two numbered rows stay empty.
    const double rowOne = page.GetPrintLineHeight(doc()->GetPrintPageHeight()) / 20.0;
    SetFirstNumberedLine(3);
    // Fetched again from the document, since page is a copy taken before the start line changed
    // and the row height may differ now.
    const double rowThree = doc()->GetPageProp(0).GetPrintLineHeight(doc()->GetPrintPageHeight()) / 20.0;
    m_ui.QueuePrint(CPrintDialogRequest());
    view->PrintLesson();
    const auto three = WordTops(m_pdf);
    ASSERT_FALSE(three.empty());
    EXPECT_EQ(three[0].first, "First");
    // The first line's baseline moves from row 2 to row 6 (rows shrink to fit the page).
    EXPECT_NEAR(three[0].second - one[0].second, 6 * rowThree - 2 * rowOne, 1.0);
    EXPECT_GT(three[0].second - one[0].second, 3 * rowThree);
}

TEST_F(BrowserPrintTest, ReducedSheetFramesFourCellsAndPermissionsAreChecked)
{
    std::vector<CString> paragraphs;
    for (int i = 0; i < 16; ++i)
        paragraphs.push_back(CString(Words(8, i).c_str()));
    Open(paragraphs);
    // Four pages of a few lines each.
    for (int p = 0; p < 3; ++p)
        while (doc()->GetPageNumLines(p) > 3)
            doc()->DemoteLine(p);
    // The first three pages keep at most three lines each, nine together, so the sixteen
    // paragraphs leave at least seven lines for the pages after them.
    ASSERT_GE(doc()->GetNumPages(), 4);

    // Bit 2 clear: ordinary pages print, reduced and note layouts do not.
    doc()->SetViewerPermissions(1);
    // Opens the way for the exists checks below: a file found later can only come from a job run
    // after this point.
    std::filesystem::remove(m_pdf);
    view->PrintReduced();
    view->PrintNoteLayout();
    const std::vector<CString> refused = Messages();
    ASSERT_EQ(refused.size(), 2u);
    for (const CString& m : refused)
        EXPECT_STREQ(m, "Printing for this document has been disabled");
    EXPECT_FALSE(std::filesystem::exists(m_pdf));
    m_ui.QueuePrint(CPrintDialogRequest());
    view->PrintLesson();
    EXPECT_TRUE(std::filesystem::exists(m_pdf));
    // Still the two refusals from before, so the ordinary print raised no message.
    EXPECT_EQ(Messages().size(), 2u);

    doc()->SetViewerPermissions(0xFFFF);
    // Emptied so that the count of four below belongs to this job alone.
    view->m_arrCellFrames.RemoveAll();
    ConfirmReducedDialog();
    CPrintDialogRequest first;
    first.dwFlags = PD_PAGENUMS;
    // Four pages at four cells to a sheet should fill exactly one sheet.
    first.strPageRanges = "1-4";
    m_ui.QueuePrint(first);
    view->PrintReduced();
    EXPECT_EQ(view->m_nPrintKind, 1);
    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(pages.size(), 1u);
    // Left beside the other test output to be looked at.
    std::filesystem::create_directories(TESS_TEST_OUTPUT);
    std::filesystem::copy_file(m_pdf, TESS_TEST_OUTPUT + "/browser-reduced.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(view->m_arrCellFrames.GetSize(), 4);
    // Cells 1, 3, 2, 4 (down the left, then the right): quarters of the sheet, apart.
    CRect c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = view->m_arrCellFrames[i];
    const CRect& ul = c[0];
    const CRect& ll = c[1];
    const CRect& ur = c[2];
    EXPECT_EQ(ul.left, ll.left);
    EXPECT_EQ(ul.top, ur.top);
    EXPECT_GT(ur.left, ul.right);
    // With y growing upward the lower cell has the smaller values: if the upper cell ends at
    // -7000, the lower one must start below that, say at -7200.
    EXPECT_LT(ll.top, ul.bottom);  // y grows upward
    EXPECT_NEAR(ul.Width(), ur.Width(), 1);
    // Every page's lines are on the sheet.
    for (int p = 0; p < 4; ++p) {
        const CString line = doc()->LineGetText(CDocPosition(p, 0, 0));
        // The first line of each page stands for the whole page. Blanks are ignored because a line
        // may wrap inside its narrow cell.
        EXPECT_NE(NoBlanks(pages[0]).find(NoBlanks(line.GetString())), std::string::npos) << p << pages[0];
    }
}

TEST_F(BrowserPrintTest, NoteLayoutPrintsTheBookmarkBesideItsLine)
{
    Open({CString("A line with a note."), CString("A line without.")});
    const int id = doc()->AddBookmark("Remember this");
    doc()->SetBookmarkID(CDocPosition(0, 0, 2), id);
    // Two dialogs come up in this job: the timer confirms the layout dialog and the queued request
    // answers the print dialog.
    ConfirmReducedDialog();
    m_ui.QueuePrint(CPrintDialogRequest());
    view->PrintNoteLayout();
    EXPECT_EQ(view->m_nPrintKind, 3);
    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Remember this"), std::string::npos) << pages[0];
    EXPECT_NE(NoBlanks(pages[0]).find("Alinewithanote."), std::string::npos) << pages[0];
}

TEST_F(BrowserPrintTest, LandscapedTwoUpTurnsThePrinterForItsJobOnly)
{
    Open({CString("Left and right.")});
    ConfirmReducedDialog();
    // The user confirms the print dialog as it is shown.
    CPrintDialogRequest asShown;
    asShown.nOrientation = DMORIENT_LANDSCAPE;
    m_ui.QueuePrint(asShown);
    view->PrintLanReduced();
    EXPECT_EQ(view->m_nPrintKind, 5);
    ASSERT_FALSE(m_ui.PrintRequests().empty());
    EXPECT_EQ(m_ui.PrintRequests().back().nOrientation, DMORIENT_LANDSCAPE);
    const std::string info = Shell("pdfinfo '" + m_pdf + "' 2>/dev/null");
    double w = 0, h = 0;
    const std::size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    // The 10 skips the label "Page size:". Both numbers must be read, so "792 x 612" gives w = 792
    // and h = 612, a sheet lying on its side.
    ASSERT_EQ(std::sscanf(info.c_str() + at + 10, " %lf x %lf", &w, &h), 2);
    EXPECT_GT(w, h);
    AFX_PRINTER_DEFAULTS after;
    ASSERT_TRUE(AfxGetPrinterDeviceDefaults(after));
    // Landscape must not stay behind in the printer defaults, or the next ordinary lesson would
    // print sideways.
    EXPECT_EQ(after.nOrientation, DMORIENT_PORTRAIT);
    EXPECT_NE(NoBlanks(PdfPages(m_pdf).at(0)).find("Leftandright."), std::string::npos);
}

TEST_F(BrowserPrintTest, PreviewOpensOnTheCaretsPageAndDrawsIt)
{
    Open({CString("Page one text."), CString("Page two text.")});
    doc()->DemoteLine(0);
    ASSERT_EQ(doc()->GetNumPages(), 2);
    // Positions count pages from 0 and the preview counts from 1, so page index 1 is expected as
    // preview page 2.
    view->m_posCaret = CDocPosition(1, 0, 0);
    view->PreviewLesson();
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    const QImage sheet = preview->RenderPage(2, 400);
    int dark = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            dark += qGray(sheet.pixel(x, y)) < 128;
    // Any pixel darker than mid grey will do; this shows that the page is not blank, not that its
    // text is right.
    EXPECT_GT(dark, 0);
    preview->OnPreviewClose();
    // The close is given a turn of the event loop before the active preview is checked.
    QApplication::processEvents();
    EXPECT_EQ(CPreviewView::GetActive(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_pdf));

    // Without the print right there is no preview; without bit 4 no index preview.
    doc()->SetViewerPermissions(0);
    view->PreviewLesson();
    EXPECT_EQ(CPreviewView::GetActive(), nullptr);
    // The value 3 keeps the print right and clears only bit 4, so the refusal that follows can't
    // be due to a missing print right.
    doc()->SetViewerPermissions(3);
    Command(33079);
    EXPECT_EQ(CPreviewView::GetActive(), nullptr);
    ASSERT_EQ(Messages().size(), 2u);
    for (const CString& m : Messages())
        EXPECT_STREQ(m, "Printing for this document has been disabled");
}

TEST_F(BrowserPrintTest, FromTheCaretPagePrintsTheCaretsPage)
{
    Open({CString("Alpha page text."), CString("Beta page text."), CString("Gamma page text.")});
    // The lines spread out step by step from one page: A B C, then A B | C, then A | B C, and with
    // the last call on page 1, A | B | C.
    doc()->DemoteLine(0);
    doc()->DemoteLine(0);
    doc()->DemoteLine(1);
    ASSERT_EQ(doc()->GetNumPages(), 3);
    view->m_posCaret = CDocPosition(1, 0, 0);
    m_ui.QueuePrint(CPrintDialogRequest());
    view->PrintFromCaretPage();
    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(pages.size(), 1u);
    // An exact match, so text from the Alpha or Gamma page would fail it too.
    EXPECT_EQ(NoBlanks(pages[0]), "Betapagetext.");
}

TEST_F(BrowserPrintTest, ContextListPrintsOneOrThreeLinesAPlace)
{
    std::vector<CString> paragraphs;
    for (int i = 1; i <= 6; ++i) {
        CString p;
        p.Format("Line number %d of the lesson.", i);
        paragraphs.push_back(p);
    }
    Open(paragraphs);
    // The entries name a page by its printed number, not its index, so the number is asked of the
    // document.
    const CString page1 = doc()->GetPrintPageNumber(0);
    view->m_arrContext.RemoveAll();
    view->m_arrContext.Add("Found on Page " + page1 + ", Line 3");
    view->m_arrContext.Add("Found on Page " + page1 + ", Line 5");

    struct Case
    {
        int bThree;
        std::vector<int> shown;  // the lines printed, in order
    } cases[] = {{0, {3, 5}}, {1, {2, 3, 4, 4, 5, 6}}};
    for (const Case& c : cases) {
        view->SetPreviewContext(c.bThree);
        EXPECT_EQ(view->GetPreviewLines(), c.bThree ? 3 : 1);
        m_ui.QueuePrint(CPrintDialogRequest());
        view->PrintInContext();
        const auto pages = PdfPages(m_pdf);
        ASSERT_EQ(pages.size(), 1u);
        std::string expected;
        for (int n : c.shown)
            expected += "Linenumber" + std::to_string(n) + "ofthelesson.";
        EXPECT_EQ(NoBlanks(pages[0]), expected) << c.bThree;
    }
    // No places: nothing is printed.
    view->m_arrContext.RemoveAll();
    // The last case left its file here, which would make the check below fail.
    std::filesystem::remove(m_pdf);
    view->PrintInContext();
    EXPECT_FALSE(std::filesystem::exists(m_pdf));
}

TEST_F(BrowserPrintTest, FolderPrintGivesEachLessonsPagesThenItsStenoInSeriesOrder)
{
    const std::string folder = Path("course");
    std::filesystem::create_directories(folder);
    // Listed with 10 before 2, which is also their order as plain text, so only sorting by the
    // number puts Lesson 2 first.
    struct Lesson
    {
        const char* name;
        const char* text;
    } lessons[] = {{"Lesson 10.cvx", "Tenth lesson words here."}, {"Lesson 2.cvx", "Second lesson words here."}};
    for (const Lesson& l : lessons)
        ASSERT_TRUE(WriteSampleLesson(CString((folder + "/" + l.name).c_str()), {CString(l.text)}));
    // The open lesson lies outside the course folder, so its text must not turn up in the job.
    Open({CString("The open lesson.")});
    m_ui.QueueFolder(CString(folder.c_str()));
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT_LESSONS_IN_FOLDER);
    const auto pages = PdfPages(m_pdf);
    // Lesson 2 then Lesson 10; each one page of text and one of strokes.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_NE(pages[0].find("Second lesson words here."), std::string::npos) << pages[0] << "|" << pages[1];
    // Both lesson texts contain "lesson words", so its absence marks a page that carries neither
    // text, as expected of the strokes.
    EXPECT_EQ(pages[1].find("lesson words"), std::string::npos) << pages[1];
    EXPECT_NE(pages[2].find("Tenth lesson words here."), std::string::npos) << pages[2];
    EXPECT_EQ(pages[3].find("lesson words"), std::string::npos) << pages[3];
    EXPECT_EQ(pages[0].find("The open lesson."), std::string::npos);
}
