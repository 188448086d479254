// The bookmark list: newest first, deleting from the document, the preview around a bookmark,
// the lines count limits, Go To through printed page numbers, and the printout's page breaks.
#include "KRBookmarksDlg.h"
#include "ViewFixture.h"

#include "afx/ui_service.h"
#include "tess_test.h"
#include "ui/printer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// Letter paper at 300 dpi is 8.5 x 300 = 2550 by 11 x 300 = 3300 dots. The output path is the one
// value that changes, set before each print so that every case writes its own PDF.
struct PdfPrinter : IPrinterSource
{
    CString strOutput;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Test PDF printer";
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 300;
        out.sizePaper = CSize(2550, 3300);
        out.strOutput = strOutput;
        return TRUE;
    }
};

// Runs pdftotext with the same first and last page, so the output is the text of that page alone.
// An empty result means the page has no text, does not exist, or the tool could not run.
std::string PageText(const std::string& pdf, int page)
{
    const std::string cmd =
        "pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' - 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r"))
    {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    // pdftotext ends a page with a form feed. Left in place it would make a blank page look
    // filled, and PageCount stops at the first empty text.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\f' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Asks for pages 1, 2, 3 and on until one comes back empty, so five printed pages cost six runs of
// the tool. A page without text in the middle would end the count there.
int PageCount(const std::string& pdf)
{
    int n = 0;
    while (!PageText(pdf, n + 1).empty())
        ++n;
    return n;
}

class BookmarksDlg : public ::testing::Test
{
protected:
    CViewDoc doc;
    CScriptedUI ui;
    // Declared after ui, so it is destroyed first and does not outlast the object it points to.
    CUIScope uiScope{&ui};

    // Pages of lines "p<page> l<line>"; a bookmark per description on page 0 lines 0, 1, 2...
    void Fill(int nPages, int nLines)
    {
        std::vector<std::vector<std::string>> pages(nPages);
        for (int p = 0; p < nPages; ++p)
            for (int l = 0; l < nLines; ++l)
                pages[p].push_back("p" + std::to_string(p) + " l" + std::to_string(l));
        SetViewPages(doc, pages);
    }
    // One id ties three records together: the document's description, the 'K' command in the line
    // and the dialog's row. Deleting is tested against the document's two as well as the list.
    int Add(CKRBookmarksDlg& dlg, const char* description, CDocPosition pos)
    {
        const int id = doc.AddBookmark(description);
        doc.LineInsertCommand(pos, 'K', id);
        dlg.AddBookmark(id, pos, description);
        return id;
    }
    // body gets the running dialog; it is cancelled afterwards unless bClosesIt.
    INT_PTR Run(CKRBookmarksDlg& dlg, const std::function<void(CKRBookmarksDlg&)>& body, bool bClosesIt = false)
    {
        // Queued before DoModal, which blocks; the timer fires once the dialog's own loop runs.
        // That blocking also keeps the captured references alive. A failed ASSERT in body leaves
        // only body, so the dialog is still cancelled.
        QTimer::singleShot(0, [&, bClosesIt]() {
            auto* d = dynamic_cast<CKRBookmarksDlg*>(CDialog::GetRunningModal());
            ASSERT_NE(d, nullptr);
            body(*d);
            if (!bClosesIt)
                d->EndDialog(IDCANCEL);
        });
        return dlg.DoModal();
    }
    // Takes the row numbers GetCell uses, where the first bookmark is row 1; the grid's items
    // count from 0.
    static void Select(CKRBookmarksDlg& d, int nRow)
    {
        d.m_grid.SetItemState(nRow - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
};

TEST_F(BookmarksDlg, NewestFirstAndDeletingRowOneRemovesItFromTheDocument)
{
    Fill(1, 5);
    CKRBookmarksDlg dlg(&doc);
    const int first = Add(dlg, "first", CDocPosition(0, 0, 2));
    const int second = Add(dlg, "second", CDocPosition(0, 1, 0));
    const int third = Add(dlg, "third", CDocPosition(0, 2, 3));
    EXPECT_EQ(dlg.GetBookmarkPosition(third).Line(), 2);
    // An id that was never added gives page -1 instead of a real position.
    EXPECT_EQ(dlg.GetBookmarkPosition(999).Page(), -1);
    Run(dlg, [&](CKRBookmarksDlg& d) {
        ASSERT_EQ(d.m_grid.GetItemCount(), 3);
        EXPECT_EQ(d.GetCell(1, 0), CString("third"));
        EXPECT_EQ(d.GetCell(1, 1), CString("1"));
        EXPECT_EQ(d.GetCell(1, 2), CString("3"));
        EXPECT_EQ(d.GetCell(1, 3), CString("4"));
        EXPECT_EQ(d.GetCell(3, 0), CString("first"));
        Select(d, 1);
        d.OnButtonDelete();
        ASSERT_EQ(d.m_grid.GetItemCount(), 2);
        EXPECT_EQ(d.GetCell(1, 0), CString("second"));
        EXPECT_EQ(d.GetCell(2, 0), CString("first"));
    });
    EXPECT_EQ(doc.GetBookmarkCount(), 2);
    EXPECT_TRUE(doc.GetBookmark(third).IsEmpty());
    EXPECT_EQ(doc.GetBookmark(second), CString("second"));
    EXPECT_EQ(doc.GetBookmark(first), CString("first"));
    // The 'K' command must leave the line too, or the text would still point at a bookmark that is
    // gone.
    EXPECT_EQ(doc.LineFindNextCommand(CDocPosition(0, 2, 0), 'K', 0), -1);
}

TEST_F(BookmarksDlg, PreviewShowsTheLinesThatExistAndTheCountStaysInRange)
{
    Fill(2, 3);
    CKRBookmarksDlg dlg(&doc);
    Add(dlg, "top", CDocPosition(0, 0, 0));
    Add(dlg, "across", CDocPosition(1, 0, 0));
    Run(dlg, [&](CKRBookmarksDlg& d) {
        d.m_btnEnablePreview.SetCheck(1);
        d.OnEnableTextPreview();
        // Steps down to the lower limit first, so the counts below do not depend on the value the
        // dialog opened with.
        while (d.m_nLinesCount > 1)
            d.ChangeLinesCount(-1);
        d.ChangeLinesCount(-1);
        EXPECT_EQ(d.m_nLinesCount, 1);
        d.ChangeLinesCount(+2);  // 3 lines each side
        Select(d, 2);            // "top": nothing above the first line
        // A count of 3 gives the bookmarked line and the three after it, running on into the next
        // page.
        EXPECT_EQ(d.m_strPreview, CString("p0 l0\np0 l1\np0 l2\np1 l0\n"));
        EXPECT_EQ(d.m_nPreviewLineStart, 0);
        Select(d, 1);            // the first line of page 2: the lines above cross the page
        EXPECT_EQ(d.m_strPreview, CString("p0 l0\np0 l1\np0 l2\np1 l0\np1 l1\np1 l2\n"));
        // The offset of the bookmarked line in the preview text: three lines of five characters
        // and a line feed, 3 x 6 = 18.
        EXPECT_EQ(d.m_nPreviewLineStart, 18);
        // 3 + 40 would be 43; the count stops at 30, and the field must show the same value.
        for (int i = 0; i < 40; ++i)
            d.ChangeLinesCount(+1);
        EXPECT_EQ(d.m_nLinesCount, 30);
        CString shown;
        d.m_ctlLinesCount.GetWindowText(shown);
        EXPECT_EQ(shown, CString("30"));
        // Without the preview the dialog is shorter by the preview's height.
        CRect before, preview, after;
        d.GetWindowRect(&before);
        d.m_ctlPreview.GetWindowRect(&preview);
        d.m_btnEnablePreview.SetCheck(0);
        d.OnEnableTextPreview();
        d.GetWindowRect(&after);
        EXPECT_EQ(after.Height(), before.Height() - preview.Height());
        EXPECT_FALSE(d.m_ctlPreview.IsWindowVisible());
    });
}

TEST_F(BookmarksDlg, GoToResolvesThePrintedPageNumber)
{
    Fill(3, 4);
    CKRBookmarksDlg dlg(&doc);
    Add(dlg, "on three", CDocPosition(2, 3, 1));
    // OnOK ends the dialog itself, hence the true at the end: a later EndDialog(IDCANCEL) from Run
    // would compete with IDOK.
    const INT_PTR result = Run(dlg, [&](CKRBookmarksDlg& d) {
        Select(d, 1);
        EXPECT_EQ(d.GetCell(1, 1), doc.GetPrintPageNumber(2));
        d.OnOK();
    }, true);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_posGoTo.Page(), 2);
    EXPECT_EQ(dlg.m_posGoTo.Line(), 3);
    EXPECT_EQ(dlg.m_posGoTo.Col(), 1);
}

TEST_F(BookmarksDlg, PrintsWithPageBreaksWithAndWithoutPreviewLines)
{
    const std::string dir = tesstest::NewDir("bookmarks-print");
    Fill(1, 60);
    CKRBookmarksDlg dlg(&doc);
    for (int i = 0; i < 45; ++i)
        Add(dlg, ("mark" + std::to_string(i)).c_str(), CDocPosition(0, i, 0));
    PdfPrinter printer;
    CPrinterSourceScope scope(&printer);
    struct Case
    {
        int bPreview;
        const char* file;
    } cases[] = {{0, "plain.pdf"}, {1, "preview.pdf"}};
    for (const Case& c : cases)
    {
        const std::string pdf = dir + "/" + c.file;
        printer.strOutput = pdf.c_str();
        // Queued before the dialog runs, because OnButtonPrint asks for the answer while it is
        // open. Each pass needs its own.
        ui.QueuePrint(CPrintDialogRequest{});
        Run(dlg, [&](CKRBookmarksDlg& d) {
            d.m_btnPrintPreview.SetCheck(c.bPreview);
            d.OnPrintBookmarkPreview();
            d.OnButtonPrint();
        });
        // 45 rows of 288 twips from 2592 down to 14400: 41 on the first page, the rest after a
        // repeated header; with up to three text lines and a gap a row, about 1300 twips a row.
        const int pages = PageCount(pdf);
        if (c.bPreview)
            EXPECT_EQ(pages, 5) << c.file;
        else
            EXPECT_EQ(pages, 2) << c.file;
        const std::string first = PageText(pdf, 1);
        EXPECT_NE(first.find("Tessaly Bookmarks"), std::string::npos) << c.file;
        EXPECT_NE(PageText(pdf, 2).find("Description"), std::string::npos) << c.file;
        // No other name contains "mark0", as the rest run from mark1 to mark44, so a match can
        // only be the first bookmark added.
        EXPECT_NE(PageText(pdf, pages).find("mark0"), std::string::npos) << c.file;  // oldest last
    }
}

}  // namespace
