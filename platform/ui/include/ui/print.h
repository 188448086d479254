#pragma once
// The framework's printing: the print dialog (shown through the user-interface service), the
// state of one print job (CPrintInfo), printer device contexts by handle, and the context that
// draws a printed page small on the screen for print preview. The print loop itself is
// CView::OnFilePrint; print preview is CView::OnFilePrintPreview (ui/preview.h).
#include "ui/fontdialog.h"
#include "ui/printer.h"

// The print commands are in afx/document.h.

// Framework texts of printing (string resources of the window layer).
constexpr UINT AFX_IDP_FAILED_TO_START_PRINT = 0xF108;
constexpr UINT AFX_IDP_PRINT_FAILED = 0xF109;  // a job that started and could not be finished
constexpr UINT AFX_IDS_PREVIEWPAGEDESC = 0xF038;  // "Page %u\nPages %u-%u\n"
constexpr UINT AFX_IDS_ONEPAGE = 0xF034;
constexpr UINT AFX_IDS_TWOPAGE = 0xF035;
constexpr UINT AFX_IDS_PRINTTOFILE = 0xF03D;       // the title of the output-file dialog
constexpr UINT AFX_IDS_PRINTFILTER = 0xF040;
constexpr UINT AFX_IDS_PRINTPAGENUM = 0xF03C;      // "Page %u"

// What a print job is started with.
struct DOCINFO
{
    int cbSize = sizeof(DOCINFO);
    LPCTSTR lpszDocName = nullptr;
    LPCTSTR lpszOutput = nullptr;    // a file to write (PDF) instead of the printer
    LPCTSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};
using LPDOCINFO = DOCINFO*;

// The print dialog's record. The chosen printer and its settings (the system's device mode and
// names) are devMode; hDC is the printer context made after OK (a handle for ::DeleteDC).
struct PRINTDLG
{
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 1;
    WORD nToPage = 0xFFFF;
    WORD nMinPage = 1;
    WORD nMaxPage = 0xFFFF;
    WORD nCopies = 1;
    BOOL bDevMode = FALSE;  // devMode holds a printer
    AFX_PRINTER_DEFAULTS devMode;
};
using LPPRINTDLG = PRINTDLG*;

// A printer context for the printer settings (PDF into lpszOutput, or pDevMode->strOutput,
// when given; otherwise the named printer); null when there is no such printer. Free it with
// ::DeleteDC.
HDC AfxCreatePrinterHDC(const AFX_PRINTER_DEFAULTS& devMode, LPCTSTR lpszOutput = nullptr);
// Frees a context made by AfxCreatePrinterHDC; FALSE for any other handle (nothing is freed).
BOOL DeleteDC(HDC hDC);

// The file a print job on pPrinterDC writes when its printer writes files (PDF) and names none:
// asked for through the file dialog ("Print to File"), strDocTitle + ".pdf" proposed. TRUE with
// strOutput empty when nothing needs asking; FALSE when the user cancels.
BOOL AfxChoosePrintOutputFile(CDC* pPrinterDC, const CString& strDocTitle, CString& strOutput);
// Why the last printing step of pDC failed (a file that cannot be written ...); empty if unknown.
CString AfxGetPrintError(CDC* pDC);
// Tells the user a print job failed: the text nIDText, then the printer's reason when pDC has one.
void AfxReportPrintFailure(CDC* pDC, UINT nIDText = AFX_IDP_FAILED_TO_START_PRINT);

// Keeps the main window disabled while a print job runs; Enable() (or the end of the scope) gives
// it back, only when it was enabled before.
class CAfxPrintingDisablesMainWindow
{
public:
    CAfxPrintingDisablesMainWindow();
    ~CAfxPrintingDisablesMainWindow() { Enable(); }
    void Enable();
    CAfxPrintingDisablesMainWindow(const CAfxPrintingDisablesMainWindow&) = delete;
    CAfxPrintingDisablesMainWindow& operator=(const CAfxPrintingDisablesMainWindow&) = delete;

private:
    CWnd* m_pWnd;
    bool m_bWasEnabled = false;
};

class CPrintDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // Frees the printer context it still holds.
    ~CPrintDialog() override;

    // Shows the dialog through the user-interface service; after OK m_pd holds the choices
    // and, unless only setting up, a new printer context (m_pd.hDC).
    INT_PTR DoModal() override;
    // The application's printer without showing anything; with PD_RETURNDC also its context.
    BOOL GetDefaults();
    // A new context for the printer of m_pd (the old one is freed); null without a printer.
    HDC CreatePrinterDC();
    HDC GetPrinterDC() const { return m_pd.hDC; }

    int GetCopies() const { return m_pd.nCopies; }
    BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintAll() const { return (m_pd.Flags & PD_RANGEMASK) == 0; }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
    int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
    int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
    CString GetDeviceName() const { return m_pd.devMode.strName; }

    PRINTDLG m_pd;
    // The page list shown in the dialog; with PD_PAGENUMS after OK: the pages as the user typed
    // them ("1,3,5-12").
    CString m_strPageRanges;
    // Shown beside the page list: what its numbers count.
    CString m_strPageNote;
    // The note for a list as the user types it; the base keeps m_strPageNote.
    virtual CString GetPageNote(const CString& strRanges);

    // Run while the dialog is open, on OK with pages chosen: FALSE (after telling the user)
    // keeps it open. It may trim the list.
    virtual BOOL CheckPageRanges(CString& strRanges);
    // Whether the user-interface service ran CheckPageRanges on the list it returned.
    BOOL m_bPageRangesChecked = FALSE;

protected:
    BOOL m_bPrintSetupOnly;
};

// The state of one print job or print preview.
struct CPrintInfo
{
    CPrintInfo();
    // Frees the print dialog and the printer context it holds.
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    // The first and last page to print: the typed range with PD_PAGENUMS, else min and max.
    UINT GetFromPage() const;
    UINT GetToPage() const;
    UINT GetOffsetPage() const { return 0; }

    CPrintDialog* m_pPD;
    BOOL m_bDocObject = FALSE;
    DWORD m_dwFlags = 0;
    UINT m_nOffsetPage = 0;
    BOOL m_bDirect = FALSE;          // no print dialog
    BOOL m_bPreview = FALSE;         // print preview, not printing
    BOOL m_bContinuePrinting = TRUE; // cleared to end the job
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;     // 1 or 2 (0: the application's choice)
    CString m_strPageDesc;           // "Page %u\nPages %u-%u\n"
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;                // the printable area of the page, logical units
    int m_nJobNumber = 0;
};

// Draws a printed page small into an image: logical units, fonts, text metrics and device
// capabilities are those of the printer context it is made for; the drawing is scaled by the
// image's size to the printer's paper.
class CPreviewDC : public CDC
{
public:
    // pImage is the whole paper; the caller keeps both alive while this context lives.
    CPreviewDC(CDC* pPrinterDC, QImage* pImage);
    int GetDeviceCaps(int nIndex) const override;
    CDC* GetAttribDC() const { return m_pPrinterDC; }

protected:
    int DeviceResolutionX() const override { return m_nPrinterResX; }
    int DeviceResolutionY() const override { return m_nPrinterResY; }
    CSize DeviceSize() const override;

private:
    CDC* m_pPrinterDC;
    int m_nPrinterResX;
    int m_nPrinterResY;
};

// A printer context for the printer named lpszDevice: a print-system (CUPS) queue, or the PDF
// printer by its name. The driver and port names are accepted and not used; lpszOutput, when
// given, is a PDF file to write instead. Null when there is no such printer. Free it with
// ::DeleteDC.
HDC CreateDC(LPCTSTR lpszDriver, LPCTSTR lpszDevice, LPCTSTR lpszOutput, const void* lpInitData);

// For the print command nCommand: when it is ID_FILE_PRINT_DIRECT and the program's command line
// prints to a named printer ("/pt <file> <printer> [<driver> [<port>]]"), a context for that
// printer and its settings go into pInfo's print dialog. FALSE, after the message
// AFX_IDP_FAILED_TO_START_PRINT, when there is no such printer; TRUE otherwise.
BOOL AfxPrepareCommandLinePrinter(UINT nCommand, CPrintInfo* pInfo);
