// Printing: the print dialog and print preview of a view.
#include "Gallery.h"

#include "afxwin.h"
#include "settings/TessalyData.h"

namespace {

// A printer that writes PDF, whatever the machine has (nothing is printed here).
struct CPreviewPrinter : IPrinterSource
{
    // Margins are in dots like the paper size: 75 at 300 dots per inch is a quarter of an inch, on
    // a sheet of 2550 / 300 = 8.5 by 11 inches.
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Gallery printer";
        out.strOutput = CTessalyData().GetUserDir() + "\\gallery.pdf";
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 300;
        out.sizePaper = CSize(2550, 3300);
        out.rectMargins = CRect(75, 75, 75, 75);
        return TRUE;
    }
};

// Three pages of numbered lines, as a transcript prints them.
class CSampleView : public CView
{
public:
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        // The page count has to be set before DoPreparePrinting, which takes the page range from
        // pInfo.
        pInfo->SetMaxPage(3);
        return DoPreparePrinting(pInfo);
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        CView::OnPrepareDC(pDC, pInfo);
        // Set after the base class call so that this mode is the one left in force. In twips, 1440
        // make an inch and y grows upwards, so positions down the page are negative.
        pDC->SetMapMode(MM_TWIPS);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        LOGFONT lf{};
        // A negative height asks for the character height without internal leading: 240 twips is
        // 12 points.
        lf.lfHeight = -240;
        AfxSetLogFontFaceName(lf, "Courier New");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = pDC->SelectObject(&font);
        // The escape \xFC ends at the "l" because that is not a hexadecimal digit. A following
        // letter from a to f would be read as part of it.
        static const char* const lines[] = {"Q.  Please state your name for the record.",
                                            "A.  Anna M\xFCller.",
                                            "Q.  Where do you live?",
                                            "A.  On Harbour Street, since 1998.",
                                            "Q.  Were you at home on the evening of the fifth?",
                                            "A.  Yes, the whole evening."};
        int y = -1440;
        for (int n = 0; n < 25; ++n, y -= 480) {
            CString text;
            // Adding the page number shifts the starting line, so pages differ: page 1 begins with
            // index 1 and page 3 with index 3.
            text.Format("%2d  %s", n + 1, lines[(n + static_cast<int>(pInfo->m_nCurPage)) % 6]);
            pDC->TextOut(1080, y, text);
        }
        CString footer;
        footer.Format("Page %u", pInfo->m_nCurPage);
        // After 25 steps of 480 from -1440, y is -13440. The footer goes one step lower at -13920,
        // still on a page 15840 twips high, and the vertical rule ends at y.
        pDC->TextOut(5400, y - 480, footer);
        pDC->MoveTo(900, -1200);
        pDC->LineTo(900, y);
        // The font must be out of the device context before the local CFont is destroyed.
        pDC->SelectObject(old);
    }
};

TESS_GALLERY_ENTRY("print-preview", [](tessgallery::CCamera& camera) {
    CPreviewPrinter printer;
    CPrinterSourceScope scope(&printer);
    CWnd host;
    host.Create(nullptr, "host", 0, CRect(0, 0, 400, 300), nullptr, 0);
    auto* view = new CSampleView;
    view->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 400, 300), &host, AFX_IDW_PANE_FIRST);
    view->OnFilePrintPreview();
    // Without an active preview there is nothing to capture, but the host is still destroyed.
    // Otherwise the preview is closed first, while the view behind it exists.
    if (CPreviewView* preview = CPreviewView::GetActive()) {
        preview->MoveWindow(0, 0, 900, 640);
        preview->OnNumPageChange();
        camera.Window(preview);
        preview->OnPreviewClose();
    }
    host.DestroyWindow();
});

TESS_GALLERY_ENTRY("print-dialog", [](tessgallery::CCamera& camera) {
    CPreviewPrinter printer;
    CPrinterSourceScope scope(&printer);
    CQtUserInterface ui;
    CUIScope uiScope(&ui);
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_NOSELECTION);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 12;
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
