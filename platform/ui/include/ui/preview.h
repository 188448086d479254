#pragma once
// Print preview: a window of its own that shows one or two printed pages of a view, drawn
// through the view's own OnPrepareDC and OnPrint into a preview context of the printer, with
// Print..., Next Page, Prev Page, One Page / Two Page and Close. While it is open the rest of
// the program takes no input.
#include "ui/frame.h"
#include "ui/print.h"

#include <memory>

class QLabel;
class QPushButton;

class CPreviewView : public CWnd
{
    DECLARE_DYNAMIC(CPreviewView)
public:
    CPreviewView();
    ~CPreviewView() override;

    // Prepares the job on pPrintView (OnPreparePrinting, OnBeginPrinting) and shows the
    // window; FALSE when the view refuses or there is no printer (nothing is shown).
    BOOL SetPrintView(CView* pPrintView);
    // Frees a preview that SetPrintView refused.
    void AfxDiscard();
    // The preview that is open, or null.
    static CPreviewView* GetActive();

    void OnNextPage();
    void OnPrevPage();
    void OnNumPageChange();
    // Closes the preview and prints the view (ID_FILE_PRINT to the view, else to its frame).
    void OnPreviewPrint();
    void OnPreviewClose();

    UINT GetCurrentPage() const { return m_nCurrentPage; }
    UINT GetPagesShown() const { return m_nPages; }
    // Whether a page follows the ones shown (for an unknown page count the view is asked).
    BOOL CanNext();
    BOOL CanPrev() const { return m_nCurrentPage > m_pPreviewInfo->GetMinPage(); }
    // "Page 2" or "Pages 2-3", as the window shows it.
    CString GetPageText() const;
    // A page as the preview draws it, the paper nHeight pixels high (blank past the last page).
    QImage RenderPage(UINT nPage, int nHeight);
    CPrintInfo* GetPrintInfo() const { return m_pPreviewInfo.get(); }

    void OnPaint() override;
    void OnClose() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void PostNcDestroy() override;

protected:
    void UpdateControls();
    // The rectangles of the pages shown, client coordinates.
    std::vector<CRect> PageRects() const;

    CView* m_pPrintView = nullptr;
    std::unique_ptr<CPrintInfo> m_pPreviewInfo;  // holds the printer context
    QImage m_scratch;
    std::unique_ptr<CPreviewDC> m_pPreviewDC;    // the context of OnBeginPrinting / OnEndPrinting
    UINT m_nCurrentPage = 1;
    UINT m_nPages = 1;
    UINT m_nLastPage = 0xFFFF;  // the last page found to print (past it OnPrepareDC stops)
    QWidget* m_pBar = nullptr;
    QPushButton* m_pPrint = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pPrev = nullptr;
    QPushButton* m_pNumPage = nullptr;
    QPushButton* m_pClose = nullptr;
    QLabel* m_pPageText = nullptr;
};
