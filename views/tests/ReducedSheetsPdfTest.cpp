// One sheet of each multi-up layout printed from the sample transcript to a PDF printer with
// quarter-inch unprintable edges, read back with pdftotext. The sheets are left in
// build/test-output (reduced.pdf, landscaped.pdf, margent.pdf) to be looked at.
#include "ViewFixture.h"
#include "testing/SampleTranscriptView.h"
#include "TestOutput.h"
#include "layout/ReducedLayout.h"
#include "print/PrintReducedDlg.h"

#include "ui/print.h"
#include "ui/preview.h"
#include "ui/printer.h"

#include <gtest/gtest.h>

#include "tess_test.h"

#include <QTimer>

#include <string>
#include <vector>

namespace {

// Runs a transcript view's reduced-sheet and index output from command to result, and checks it in
// the finished PDF, in the preview's pictures or in the view's own fields. The first test draws on
// a printer DC it makes itself; the others install this printer source for their scope and go
// through the view's commands. Two kinds of dialog would block those commands, so both are
// answered ahead: the print dialog from the scripted UI's queue, the command's own dialog by a
// zero-delay timer that fires inside its modal loop. Output path, answers and timer must therefore
// be in place before the command is called.
struct PdfPrinter : IPrinterSource
{
    // Handed out on each GetDefaults call, so a test sets it before the command that asks for the
    // printer.
    CString strOutput;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Test PDF printer";
        out.nDpiX = out.nDpiY = 300;
        // Device pixels at 300 dpi: 2550 x 3300 is 8.5 x 11 inches, and the margins of 75 are a
        // quarter inch.
        out.sizePaper = CSize(2550, 3300);
        out.rectMargins = CRect(75, 75, 75, 75);
        out.strOutput = strOutput;
        return TRUE;
    }
};

// The text of one page of a PDF ("" past its end).
std::string PageText(const std::string& pdf, int page)
{
    std::string text;
    const std::string n = std::to_string(page);
    // The same number as first and last page limits the output to one page; the final "-" sends
    // the text to standard output, where Run collects it.
    if (tesstest::Run({"pdftotext", "-q", "-f", n, "-l", n, pdf, "-"}, &text) != 0)
        return "";
    return text;
}

int PdfPages(const std::string& pdf)
{
    std::string info;
    tesstest::Run({"pdfinfo", pdf}, &info);
    const size_t at = info.find("Pages:");
    // Skips the six characters of "Pages:"; atoi passes over the padding blanks and stops after
    // the digits. With no such line the result is 0, which fails the callers' checks.
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ReducedSheetsPdf, EachLayoutPrintsItsPagesIntoTheSheet)
{
    CSampleTranscriptDoc doc(6, 0);
    CSampleTranscriptView view(&doc);
    struct Case
    {
        int kind;
        const char* file;
        bool landscape;
        int pages;  // logical pages on the sheet
        int font;   // the smallest choice of the layout, so the sample's long lines fit
    } cases[] = {
        {TESS_PRINT_REDUCED, "reduced.pdf", false, 4, 14},
        {TESS_PRINT_LAN_REDUCED, "landscaped.pdf", true, 2, 11},
        {TESS_PRINT_MARGENT, "margent.pdf", false, 2, 8},
    };
    for (const Case& c : cases)
    {
        const std::string pdf = TestOutputPath(c.file).toStdString();
        AFX_PRINTER_DEFAULTS printer;
        printer.strName = "Test PDF printer";
        printer.nDpiX = printer.nDpiY = 300;
        // The sheet is given as it lies, so landscape swaps the two sides as well as setting the
        // orientation.
        printer.sizePaper = c.landscape ? CSize(3300, 2550) : CSize(2550, 3300);
        printer.nOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        printer.rectMargins = CRect(75, 75, 75, 75);
        HDC hDC = AfxCreatePrinterHDC(printer, pdf.c_str());
        ASSERT_NE(hDC, nullptr);
        CDC dc;
        dc.Attach(hDC);
        view.m_nPrintKind = c.kind;
        view.m_bNoteLines = 1;
        // The font choice belongs to a layout, so it is set for the same kind that is drawn below.
        ASSERT_TRUE(view.SetReducedFont(c.kind, c.font));
        view.m_arrLogicalPages.RemoveAll();
        // Six pages are offered, more than any of these layouts puts on a sheet, so sheet 1 is
        // always full.
        for (int p = 1; p <= 6; ++p)
            view.m_arrLogicalPages.Add(p);
        CPrintInfo info;
        info.m_nCurPage = 1;
        // No print loop runs here, so the test takes its steps in order: start the document and
        // the page, prepare the DC, draw one sheet, end the page and the document. The PDF is read
        // only after EndDoc.
        ASSERT_GT(dc.StartDoc("sheet"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        view.OnPrepareDC(&dc, nullptr);
        if (c.kind == TESS_PRINT_REDUCED)
            view.PrintReducedPage(&dc, &info, &dc);
        else if (c.kind == TESS_PRINT_LAN_REDUCED)
            view.PrintLanReducedPage(&dc, &info, &dc);
        else
            view.PrintMargentPage(&dc, &info, &dc);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
        // The handle is released from the CDC before it is deleted; otherwise the CDC's destructor
        // would delete it a second time.
        dc.Detach();
        ::DeleteDC(hDC);

        std::string text;
        // With -layout, pdftotext keeps text that stands side by side on the sheet in its columns.
        ASSERT_EQ(tesstest::Run({"pdftotext", "-q", "-layout", pdf, "-"}, &text), 0) << c.file;
        // The first question stands at the top of every logical page (lines 1, 9, 17, 25 of
        // page 1 and their turns on the others): at least once a page.
        EXPECT_GE(Count(text, "Would you state your name"), c.pages) << c.file;
        EXPECT_NE(text.find("Marta Ellison Quade"), std::string::npos) << c.file;
    }
}

TEST(ReducedSheetsPdf, ThroughThePrintLoop)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    PdfPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    CSampleTranscriptDoc doc(10, 0);
    CSampleTranscriptView view(&doc);
    const std::string pdf = tesstest::NewDir("reduced-loop") + "/sheets.pdf";
    printer.strOutput = pdf.c_str();
    // Font and print kind are set directly on the view, since OnFilePrint is called without the
    // reduced command's dialog.
    ASSERT_TRUE(view.SetReducedFont(TESS_PRINT_REDUCED, 14));
    view.m_nPrintKind = TESS_PRINT_REDUCED;
    CPrintDialogRequest answer;
    answer.dwFlags = PD_PAGENUMS | PD_COLLATE;
    answer.strPageRanges = "1-10";
    ui.QueuePrint(answer);
    view.OnFilePrint();
    // Ten pages four a sheet: three sheets, the last with pages 9 and 10 down its left side.
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_NE(PageText(pdf, 3).find("Marta Ellison Quade"), std::string::npos);
}

TEST(IndexPdf, IndexCommandPrintsTheWordsOfTheTranscript)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    PdfPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    CSampleTranscriptDoc doc(2, -1);
    CSampleTranscriptView view(&doc);
    // A copy is edited and then handed back; the document sees the changes only through
    // SetIndexPageProp.
    CTessPageProp style = doc.GetIndexPageProp();
    style.SetShowPageNumbers(1);
    style.SetNewPageNumber(-1);
    style.SetPageNumText("");
    style.SetPageNumberXPosFrom(0);
    style.SetPageNumberYPos(14400);
    doc.SetIndexPageProp(style);
    const std::string pdf = TestOutputPath("index.pdf").toStdString();
    printer.strOutput = pdf.c_str();
    // Must be queued before OnPrintIndex, which does not return until its dialog is closed. An
    // ASSERT that fails in the lambda leaves only the lambda, not the test.
    QTimer::singleShot(0, [&]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        static_cast<CButton*>(dlg->GetDlgItem(IDOK))->Click();
    });
    CPrintDialogRequest answer;
    answer.dwFlags = PD_COLLATE;
    ui.QueuePrint(answer);
    view.OnPrintIndex();
    ASSERT_GE(PdfPages(pdf), 1);
    const std::string page1 = PageText(pdf, 1);
    // Words in lower case with their places; the first letter's heading; the page number
    // continues the two transcript pages.
    EXPECT_NE(page1.find("ellison"), std::string::npos) << page1;
    EXPECT_NE(page1.find("(1:"), std::string::npos) << page1;
    // The line end after the letter picks out a heading rather than a capital at the start of a
    // word.
    EXPECT_NE(page1.find("A\n"), std::string::npos) << page1;
    EXPECT_NE(page1.find("3"), std::string::npos) << page1;
    EXPECT_EQ(view.m_nLastTranscriptPage, 2);
}

TEST(ReducedCommands, DialogChoicesReachTheViewAndTheFont)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    PdfPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    CSampleTranscriptDoc doc(2, 0);
    CSampleTranscriptView view(&doc);
    struct Case
    {
        void (CTranscriptView::*command)();
        const char* caption;
        int kind;
        // Zero-based position in the dialog's font list.
        int index;
        const char* face;  // nullptr: the font id is left as it was
        int height;
    } cases[] = {
        {&CTranscriptView::OnPrintReduced, "Print Reduced Transcript", 1, 14, "Verdana", -140},
        {&CTranscriptView::OnPrintLanReduced, "Print Landscaped Reduced Transcript", 5, 0, "Arial", -280},
        {&CTranscriptView::OnPrintLanReduced, "Print Landscaped Reduced Transcript", 5, 11, "Verdana", -180},
        {&CTranscriptView::OnPrintMargent, "Print Margent Transcript", 3, 8, "Small Fonts", -140},
        {&CTranscriptView::OnPrintMargent, "Print Margent Transcript", 3, 9, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // Both fields are cleared for each case, so a value left by the previous one cannot pass;
        // two cases in a row expect kind 5.
        view.m_nReducedFontID = 0;
        view.m_nPrintKind = 0;
        CString caption;
        QTimer::singleShot(0, [&]() {
            CDialog* dlg = CDialog::GetRunningModal();
            ASSERT_NE(dlg, nullptr);
            dlg->GetWindowText(caption);
            static_cast<CComboBox*>(dlg->GetDlgItem(IDC_TESS_PR_FONT))->SetCurSel(c.index);
            static_cast<CButton*>(dlg->GetDlgItem(IDOK))->Click();
        });
        // The print dialog is cancelled, so nothing is printed and only what the command's own
        // dialog stored is checked.
        ui.QueuePrintCancel();
        (view.*c.command)();
        EXPECT_EQ(caption, CString(c.caption));
        EXPECT_EQ(view.m_nPrintKind, c.kind) << c.caption;
        // Choice 9 of the margent list sets no font: the id must still be the 0 from the reset,
        // and there is no face to compare.
        if (!c.face)
        {
            EXPECT_EQ(view.m_nReducedFontID, 0) << c.index;
            continue;
        }
        const CTessFont& font = doc.GetFont(view.m_nReducedFontID);
        EXPECT_EQ(font.GetFaceName(), CString(c.face)) << c.caption << " " << c.index;
        EXPECT_EQ(font.GetHeight(), c.height) << c.caption << " " << c.index;
    }
}

TEST(IndexPdf, IndexOfSeveralTranscriptsPrintsWithoutRebuilding)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    PdfPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    const std::string dir = tesstest::NewDir("multi-index-pdf");
    const char* const words[] = {"orchard ", "quarry "};
    for (int i = 0; i < 2; ++i)
    {
        CViewDoc source;
        SetViewPages(source, {{words[i]}});
        const std::string path = dir + "/t" + std::to_string(i) + ".tty";
        ASSERT_EQ(1, source.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    }
    CViewDoc doc;
    // With no pages of its own, the document cannot supply words; whatever the index prints comes
    // from the two files read below. Building it again from the document would lose them.
    doc.m_Pages.RemoveAll();
    CSampleTranscriptView view(&doc);
    view.IndexTranscript((dir + "/t0.tty").c_str());
    view.IndexTranscript((dir + "/t1.tty").c_str());
    const std::string pdf = dir + "/index.pdf";
    printer.strOutput = pdf.c_str();
    QTimer::singleShot(0, [&]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        static_cast<CButton*>(dlg->GetDlgItem(IDOK))->Click();
    });
    CPrintDialogRequest answer;
    answer.dwFlags = PD_COLLATE;
    ui.QueuePrint(answer);
    view.PrintMultiIndex(0);
    // The multi-index state must not outlast the command.
    EXPECT_EQ(view.m_bMultiIndex, 0);
    const std::string page1 = PageText(pdf, 1);
    EXPECT_NE(page1.find("orchard"), std::string::npos) << page1;
    EXPECT_NE(page1.find("quarry"), std::string::npos) << page1;  // the second file's word
}

TEST(IndexPdf, PreviewShowsEachIndexPageAsOften)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    PdfPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    CViewDoc doc;
    // Eight transcript pages (preview offers as many index pages), one letter's words each.
    std::vector<std::vector<std::string>> pages;
    for (char letter = 'a'; letter <= 'h'; ++letter)
    {
        // Each page gets 26 different words, "awa" to "awz" on the first, so the index has 208
        // entries under eight letters.
        pages.emplace_back();
        for (int i = 0; i < 26; ++i)
            pages.back().push_back(std::string(1, letter) + "w" + static_cast<char>('a' + i) + " ");
    }
    SetViewPages(doc, pages);
    CSampleTranscriptView view(&doc);
    // The preview's printer context measures; nothing is written to its file.
    const std::string pdf = tesstest::NewDir("index-preview") + "/unused.pdf";
    printer.strOutput = pdf.c_str();
    QTimer::singleShot(0, [&]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        static_cast<CButton*>(dlg->GetDlgItem(IDOK))->Click();
    });
    view.OnPreviewIndex();
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(view.m_nPrintKind, 2);
    // A page drawn after another, or first, is the same picture: each page walks its
    // predecessors again.
    const QImage second = preview->RenderPage(2, 600);
    // Page 2 has been drawn first, with no page before it. Drawing page 1 and later page 3 in
    // between must not change how page 2 comes out.
    const QImage first = preview->RenderPage(1, 600);
    EXPECT_EQ(preview->RenderPage(2, 600), second);
    // Different pages must differ, or the equalities around this would also hold for blank
    // pictures.
    EXPECT_NE(first, second);
    const QImage third = preview->RenderPage(3, 600);
    EXPECT_NE(third, second);
    EXPECT_EQ(preview->RenderPage(2, 600), second);
    EXPECT_TRUE(preview->CanNext());
    preview->OnNextPage();
    EXPECT_EQ(preview->GetPageText(), CString("Page 2"));
    // Closed while the view and document it shows still exist; both are locals of this test.
    preview->OnPreviewClose();
}

TEST(ReducedCommands, PreviewOpensOnTheCaretsSheetAndDrawsEverySheet)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    PdfPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    const std::string pdf = tesstest::NewDir("reduced-preview") + "/unused.pdf";
    printer.strOutput = pdf.c_str();
    CSampleTranscriptDoc doc(10, -1);
    CSampleTranscriptView view(&doc);
    // Positions count pages from 0. At four pages a sheet, page 6 falls on sheet (6 - 1) / 4 + 1 =
    // 2.
    view.m_posCaret = CDocPosition(5, 0, 0);  // page 6: the second sheet
    QTimer::singleShot(0, [&]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        static_cast<CButton*>(dlg->GetDlgItem(IDOK))->Click();
    });
    view.OnPreviewReduced();
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    // Counts pixels darker than mid-grey as a measure of how much is printed on a sheet.
    const auto dark = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    };
    // Sheets 1 and 2 hold four pages each, sheet 3 the last two: about half the ink.
    const int full = dark(preview->RenderPage(1, 600));
    const int last = dark(preview->RenderPage(3, 600));
    EXPECT_GT(full, 0);
    // Two pages of four should give about half the ink, and the limits leave a quarter either way:
    // if the full sheet has 4000 dark pixels, the last must have 1001 to 2999.
    EXPECT_GT(last, full / 4);
    EXPECT_LT(last, full * 3 / 4);
    preview->OnPreviewClose();
}

}  // namespace
