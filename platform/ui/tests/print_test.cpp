/*
 * Tests printing and print preview from a view down to the text in the PDF. A fixture installs a
 * PDF printer and a scripted user interface, and tests queue the dialog answers before they run
 * the command that asks for them. The view records its pages and the device figures in OnPrint,
 * and the finished file is read back with pdftotext, so calls and output can be compared. The
 * printer source is set globally, which is why the fixture takes it out again.
 */
#include "afxwin.h"

#include "tess_test.h"
#include "tess_pdf_printer.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A printer that writes PDF: 300 dpi Letter with a quarter inch it cannot print on.
using tesstest::PdfPrinter;

// Prints "Page n of N" at the top of each page, in twips.
class CPagesView : public CView
{
public:
    // 0 stands for an unknown page count: the maximum is then left unset and the text says "of 1".
    UINT nPages = 3;
    std::vector<UINT> printed;       // pages OnPrint drew
    std::vector<BOOL> previewed;     // m_bPreview of each
    int nBegin = 0, nEnd = 0;
    int horzRes = 0, offsetX = 0, physWidth = 0, dpi = 0;
    CRect rectDraw;

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        if (nPages)
            pInfo->SetMaxPage(nPages);
        // This is where the dialog is asked; when it is cancelled, OnBeginPrinting is not reached.
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { ++nBegin; }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++nEnd; }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        CView::OnPrepareDC(pDC, pInfo);
        // Set after the base call so that this mode is the one in force. A twip is 1/1440 inch and
        // y grows upward, so positions down the page are negative.
        pDC->SetMapMode(MM_TWIPS);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        printed.push_back(pInfo->m_nCurPage);
        previewed.push_back(pInfo->m_bPreview);
        horzRes = pDC->GetDeviceCaps(HORZRES);
        offsetX = pDC->GetDeviceCaps(PHYSICALOFFSETX);
        physWidth = pDC->GetDeviceCaps(PHYSICALWIDTH);
        dpi = pDC->GetDeviceCaps(LOGPIXELSX);
        rectDraw = pInfo->m_rectDraw;
        LOGFONT lf{};
        lf.lfHeight = -480;  // 24 points
        AfxSetLogFontFaceName(lf, "Liberation Sans");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = pDC->SelectObject(&font);
        CString text;
        text.Format("Page %u of %u", pInfo->m_nCurPage, nPages ? nPages : 1);
        // 720 twips is half an inch from the corner of the printable area.
        pDC->TextOut(720, -720, text);
        // The font is a local object, so it must leave the DC before it is destroyed.
        pDC->SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPagesView, CView)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

// pdftotext's text of one page ("" when there is no such page).
std::string PageText(const std::string& pdf, int page)
{
    // Asks for a single page and writes it to standard output; error text is dropped, so a missing
    // file or page reads as an empty string.
    const std::string cmd =
        "pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' - 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    // pdftotext ends a page with a form feed, so without this trimming a blank page would not be
    // empty and the callers' loops would take it for text.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\f' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Counts up to the first page without text, so every page of a test printout has to carry some.
int PageCount(const std::string& pdf)
{
    int n = 0;
    while (!PageText(pdf, n + 1).empty())
        ++n;
    return n;
}

std::vector<std::string> Pages(const std::string& pdf)
{
    std::vector<std::string> texts;
    // The limit of 20 ends the loop whatever the file holds; the longest printout expected here
    // has 6 pages.
    for (int i = 1; i <= 20; ++i) {
        std::string t = PageText(pdf, i);
        if (t.empty())
            break;
        texts.push_back(t);
    }
    return texts;
}

// Members are built in order: pdf needs dir, and uiScope needs ui. The view is made with new and
// not deleted here, since a CView deletes itself when its window is destroyed along with the host.
struct PrintFixture : ::testing::Test
{
    std::filesystem::path dir = tesstest::NewDir("print");
    std::string pdf = (dir / "out.pdf").string();
    PdfPrinter printer;
    CScriptedUI ui;
    CUIScope uiScope{&ui};
    CWnd host;
    CPagesView* view = new CPagesView;

    void SetUp() override
    {
        printer.strOutput = pdf.c_str();
        AfxSetPrinterSource(&printer);
        ASSERT_TRUE(host.Create(nullptr, "host", 0, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, AFX_IDW_PANE_FIRST));
    }
    void TearDown() override
    {
        host.DestroyWindow();
        // Taken out before the fixture ends, since printer is a member and dies with it.
        AfxSetPrinterSource(nullptr);
    }
    // The defaults describe one copy of all pages, not collated.
    static CPrintDialogRequest Answer(DWORD dwFlags = 0, WORD nFrom = 0, WORD nTo = 0, WORD nCopies = 1)
    {
        CPrintDialogRequest a;
        a.dwFlags = dwFlags;
        a.nFromPage = nFrom;
        a.nToPage = nTo;
        a.nCopies = nCopies;
        return a;
    }
};

}  // namespace

TEST_F(PrintFixture, ThreePagesGoToPdfAtThePrintersResolution)
{
    ui.QueuePrint(Answer());
    view->OnFilePrint();
    EXPECT_EQ(Pages(pdf), (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(view->nBegin, 1);
    EXPECT_EQ(view->nEnd, 1);
    // The printer's capabilities, and the printable area in logical units (twips).
    EXPECT_EQ(view->dpi, 300);
    // Letter is 8.5 inches wide, or 2550 dots at 300 dpi; a margin of 75 dots on both sides leaves
    // 2400.
    EXPECT_EQ(view->horzRes, 2400);
    EXPECT_EQ(view->offsetX, 75);
    EXPECT_EQ(view->physWidth, 2550);
    // 8 by 10.5 inches at 1440 twips each; the bottom is negative because y grows upward.
    EXPECT_EQ(view->rectDraw, CRect(0, 0, 11520, -15120));
    // The dialog offered the view's pages.
    ASSERT_EQ(ui.PrintRequests().size(), 1u);
    EXPECT_EQ(ui.PrintRequests()[0].nMaxPage, 3);
    EXPECT_EQ(ui.PrintRequests()[0].strPrinter, CString("Test PDF printer"));
    EXPECT_TRUE(ui.Messages().empty());
    // No temporary file is left beside the printout.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(PrintFixture, PageRangesAndCopies)
{
    struct Case {
        CPrintDialogRequest answer;
        std::vector<UINT> pages;
    };
    const Case cases[] = {
        {Answer(PD_PAGENUMS, 2, 3), {2, 3}},
        {Answer(PD_PAGENUMS, 3, 9), {3}},                       // clamped to the last page
        {Answer(PD_COLLATE, 0, 0, 2), {1, 2, 3, 1, 2, 3}},      // collated: whole passes
        {Answer(0, 0, 0, 2), {1, 1, 2, 2, 3, 3}},               // not collated: each page twice
        {Answer(PD_PAGENUMS | PD_COLLATE, 2, 3, 3), {2, 3, 2, 3, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << c.answer.dwFlags << " copies " << c.answer.nCopies);
        // The jobs share one view and one file: the page list is cleared by hand, while each job
        // replaces the PDF.
        view->printed.clear();
        ui.QueuePrint(c.answer);
        view->OnFilePrint();
        EXPECT_EQ(view->printed, c.pages);
        std::vector<std::string> expected;
        for (UINT p : c.pages)
            expected.push_back("Page " + std::to_string(p) + " of 3");
        EXPECT_EQ(Pages(pdf), expected);
    }
}

TEST_F(PrintFixture, CancelAndUnknownPageCounts)
{
    // Cancelled: nothing starts, no file.
    ui.QueuePrintCancel();
    view->OnFilePrint();
    EXPECT_EQ(view->nBegin, 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // A view that does not know its page count prints page 1 only.
    view->nPages = 0;
    ui.QueuePrint(Answer());
    view->OnFilePrint();
    EXPECT_EQ(Pages(pdf), (std::vector<std::string>{"Page 1 of 1"}));
}

namespace {
class CDirectView : public CPagesView
{
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDirectView, CPagesView)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
END_MESSAGE_MAP()
}  // namespace

TEST_F(PrintFixture, PrintDirectNeedsNoDialog)
{
    auto* direct = new CDirectView;
    ASSERT_TRUE(direct->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &host, 2));
    // Direct and ordinary printing share the OnFilePrint handler, so the command has to come in
    // through OnCmdMsg for its id to make the difference.
    EXPECT_TRUE(direct->OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(ui.PrintRequests().empty());
    EXPECT_EQ(PageCount(pdf), 3);
}

TEST_F(PrintFixture, PrintToFileAsksForTheFileAndFailuresKeepTheOldFile)
{
    // The dialog's "print to file" without a name: the file is asked for.
    const std::string chosen = (dir / "chosen.pdf").string();
    ui.QueuePrint(Answer(PD_PRINTTOFILE));
    ui.QueueFile(chosen.c_str());
    view->OnFilePrint();
    EXPECT_EQ(PageCount(chosen), 3);
    ASSERT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_FALSE(ui.FileRequests()[0].bOpen);
    EXPECT_EQ(ui.FileRequests()[0].strDefExt, CString("pdf"));

    // A file the dialog names.
    const std::string named = (dir / "named.pdf").string();
    CPrintDialogRequest a = Answer(PD_PRINTTOFILE);
    a.strOutputFile = named.c_str();
    ui.QueuePrint(a);
    view->OnFilePrint();
    EXPECT_EQ(PageCount(named), 3);
    // Still the one request from the first job: a name given by the dialog is not asked for again.
    EXPECT_EQ(ui.FileRequests().size(), 1u);

    // A folder that does not exist: the job does not start and says so.
    printer.strOutput = (dir / "missing" / "x.pdf").c_str();
    ui.QueuePrint(Answer());
    const int before = view->nEnd;
    view->OnFilePrint();
    // OnEndPrinting runs although the job never started, so it pairs with OnBeginPrinting on
    // failure too.
    EXPECT_EQ(view->nEnd, before + 1);
    EXPECT_TRUE(ui.LastMessage().Find("Could not start print job.") == 0) << ui.LastMessage().GetString();
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(PrintFixture, AbortedJobLeavesTheOldFile)
{
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the job starts.
        std::ofstream(pdf) << "old printout";
    }
    AFX_PRINTER_DEFAULTS d;
    ASSERT_TRUE(AfxGetPrinterDeviceDefaults(d));
    HDC h = AfxCreatePrinterHDC(d);
    ASSERT_NE(h, nullptr);
    CDC dc;
    ASSERT_TRUE(dc.Attach(h));
    ASSERT_GT(dc.StartDoc("job"), 0);
    EXPECT_EQ(dc.StartDoc("again"), SP_ERROR);
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(10, 10, CString("half a page"));
    EXPECT_GT(dc.AbortDoc(), 0);
    // Detached so that the CDC's destructor does not delete a handle that is deleted by hand
    // below.
    dc.Detach();
    EXPECT_TRUE(DeleteDC(h));
    // The handle is gone after the first call, and a second one reports failure.
    EXPECT_FALSE(DeleteDC(h));
    std::ifstream in(pdf);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old printout");
    // One entry means the aborted job left no partial file next to the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    // Steps outside a job fail.
    CDC plain;
    EXPECT_EQ(plain.StartDoc("x"), SP_ERROR);
    EXPECT_EQ(plain.EndPage(), SP_ERROR);
}

TEST_F(PrintFixture, PreviewPagesThroughTheViewAndPrintsFromPreview)
{
    ASSERT_TRUE(view->OnCmdMsg(ID_FILE_PRINT_PREVIEW, CN_COMMAND, nullptr, nullptr));
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(ui.PrintRequests().empty());  // preview asks nothing
    // Preview keeps the printing session open: begin has run, and end follows when it closes.
    EXPECT_EQ(view->nBegin, 1);
    EXPECT_EQ(preview->GetPageText(), CString("Page 1"));
    EXPECT_FALSE(preview->CanPrev());
    EXPECT_TRUE(preview->CanNext());

    // The page is drawn through OnPrint, in preview, at the printer's resolution.
    view->printed.clear();
    // 660 pixels for 11 inches is 60 per inch, so the width is 8.5 times 60, or 510.
    const QImage page = preview->RenderPage(2, 660);
    EXPECT_EQ(view->printed, (std::vector<UINT>{2}));
    EXPECT_EQ(view->previewed, (std::vector<BOOL>{TRUE}));
    EXPECT_EQ(view->dpi, 300);
    EXPECT_EQ(view->horzRes, 2400);
    EXPECT_EQ(page.size(), QSize(510, 660));
    // The text sits an inch and a quarter from the paper's top-left (quarter-inch margin).
    int dark = 0, darkOutside = 0;
    // Half an inch of offset plus the quarter-inch margin is 0.75 inch, or 45 pixels, so the text
    // must fall in the box from 40 to 300 across and 38 to 75 down.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                (y >= 38 && y < 75 && x >= 40 && x < 300 ? dark : darkOutside)++;
    EXPECT_GT(dark, 50);
    EXPECT_EQ(darkOutside, 0);

    // Next, two pages, the end, back.
    auto* next = preview->GetWidget()->findChild<QPushButton*>("PreviewNext");
    auto* numPage = preview->GetWidget()->findChild<QPushButton*>("PreviewNumPage");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(numPage, nullptr);
    // The label names the mode a click would switch to, not the current one.
    EXPECT_EQ(numPage->text(), QString("&Two Page"));
    next->click();
    EXPECT_EQ(preview->GetPageText(), CString("Page 2"));
    numPage->click();
    EXPECT_EQ(numPage->text(), QString("&One Page"));
    EXPECT_EQ(preview->GetPageText(), CString("Pages 2-3"));
    EXPECT_FALSE(next->isEnabled());
    // Moves back by one page, not by the two on show.
    preview->OnPrevPage();
    EXPECT_EQ(preview->GetPageText(), CString("Pages 1-2"));
    EXPECT_FALSE(preview->CanPrev());
    // Painting draws both pages through the view.
    view->printed.clear();
    // grab() paints at once, so the list can be read on the next line.
    preview->GetWidget()->grab();
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2}));

    // Print from preview: the preview closes, then the print command runs.
    ui.QueuePrint(Answer());
    preview->GetWidget()->findChild<QPushButton*>("PreviewPrint")->click();
    EXPECT_EQ(CPreviewView::GetActive(), nullptr);
    // One end for the closed preview and one for the print job.
    EXPECT_EQ(view->nEnd, 2);
    EXPECT_EQ(PageCount(pdf), 3);
}

TEST_F(PrintFixture, PreviewOfAnUnknownPageCountAndClose)
{
    view->nPages = 0;
    view->OnFilePrintPreview();
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    // An unknown count is treated as one page, so switching to two pages below changes nothing.
    EXPECT_FALSE(preview->CanNext());
    preview->OnNumPageChange();
    EXPECT_EQ(preview->GetPageText(), CString("Page 1"));
    preview->GetWidget()->close();
    EXPECT_EQ(CPreviewView::GetActive(), nullptr);
    EXPECT_EQ(view->nEnd, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintFixture, TheChosenOrientationStaysForTheNextJob)
{
    CPrintDialogRequest a = Answer();
    a.nOrientation = DMORIENT_LANDSCAPE;
    ui.QueuePrint(a);
    view->OnFilePrint();
    // Landscape turns the paper: 11 inches is 3300 dots, and 75 less on either side is 3150.
    EXPECT_EQ(view->physWidth, 3300);
    EXPECT_EQ(view->horzRes, 3150);
    EXPECT_EQ(PageCount(pdf), 3);

    // The next dialog opens on the same printer, in landscape, and prints into its file.
    ui.QueuePrint(Answer());
    view->OnFilePrint();
    ASSERT_EQ(ui.PrintRequests().size(), 2u);
    EXPECT_EQ(ui.PrintRequests()[1].nOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(ui.PrintRequests()[1].strPrinter, CString("Test PDF printer"));
    EXPECT_EQ(PageCount(pdf), 3);
}

// The system's printers as the machine has them; without one, the PDF printer stands in.
TEST_F(PrintFixture, WithoutASystemPrinterPreviewAndPrintUseThePdfPrinter)
{
    // With a real printer on the machine the fallback is not taken, so there is nothing to test.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    // Removes the fixture's printer, so the system's own list counts.
    AfxSetPrinterSource(nullptr);
    AFX_PRINTER_DEFAULTS d;
    ASSERT_TRUE(AfxGetPrinterDeviceDefaults(d));
    EXPECT_TRUE(AfxIsPdfPrinter(d.strName));
    EXPECT_GT(d.sizePaper.cx, 0);

    // Preview asks nothing and draws the pages.
    view->OnFilePrintPreview();
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(ui.Messages().empty()) << ui.LastMessage().GetString();
    view->printed.clear();
    preview->RenderPage(1, 500);
    EXPECT_EQ(view->printed, (std::vector<UINT>{1}));
    preview->GetWidget()->close();

    // Print: the dialog's printer is the PDF printer, and the job asks for its file.
    const std::string chosen = (dir / "printout.pdf").string();
    ui.QueuePrint(Answer());
    ui.QueueFile(chosen.c_str());
    view->OnFilePrint();
    ASSERT_EQ(ui.PrintRequests().size(), 1u);
    EXPECT_TRUE(AfxIsPdfPrinter(ui.PrintRequests()[0].strPrinter));
    ASSERT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_EQ(ui.FileRequests()[0].strDefExt, CString("pdf"));
    EXPECT_EQ(Pages(chosen), (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    // Cancelling the file question prints nothing.
    ui.QueuePrint(Answer());
    // No file answer is queued this time, which the scripted interface takes as a cancel; no
    // message follows.
    view->OnFilePrint();
    EXPECT_TRUE(ui.Messages().empty()) << ui.LastMessage().GetString();
}

TEST_F(PrintFixture, PrintSetupChoosesThePdfPrinter)
{
    CPrintDialogRequest a = Answer(PD_PRINTTOFILE);
    a.strPrinter = AFX_PDF_PRINTER_NAME;
    a.strOutputFile = (dir / "setup.pdf").c_str();
    ui.QueuePrint(a);
    // TRUE opens the setup form of the dialog, which picks a printer without printing.
    CPrintDialog setup(TRUE);
    ASSERT_EQ(setup.DoModal(), IDOK);
    AFX_PRINTER_DEFAULTS d;
    ASSERT_TRUE(AfxGetPrinterDeviceDefaults(d));
    EXPECT_TRUE(AfxIsPdfPrinter(d.strName));
    EXPECT_TRUE(d.strOutput.IsEmpty());  // each job asks for its own file
    const std::string chosen = (dir / "after-setup.pdf").string();
    ui.QueuePrint(Answer());
    ui.QueueFile(chosen.c_str());
    view->OnFilePrint();
    EXPECT_EQ(PageCount(chosen), 3);
    // Neither the setup nor the job after it wrote to the name given in setup.
    EXPECT_FALSE(std::filesystem::exists(dir / "setup.pdf"));
}
