// The framework's print loop on a view, and the application's printer and print dialog.
#include "printdevice.h"
#include "ui/frame.h"
#include "ui/preview.h"
#include "ui/print.h"
#include "ui/qtui.h"

namespace {

INT_PTR RunPrintDialog(CPrintDialog* pPD)
{
    CWinApp* app = AfxGetApp();
    return app ? app->DoPrintDialog(pPD) : pPD->DoModal();
}

// Fills in the device settings only; no DC is made here, so DoPreparePrinting creates it
// afterwards.
BOOL PrinterDefaults(PRINTDLG* pPrintDlg)
{
    CWinApp* app = AfxGetApp();
    if (app)
        return app->GetPrinterDeviceDefaults(pPrintDlg);
    AFX_PRINTER_DEFAULTS d;
    if (!AfxGetPrinterDeviceDefaults(d))
        return FALSE;
    pPrintDlg->devMode = d;
    pPrintDlg->bDevMode = TRUE;
    return TRUE;
}

}  // namespace

// The reason is read from pDC, so a caller must report before it detaches the DC.
// DoPreparePrinting passes null because it has none yet.
void AfxReportPrintFailure(CDC* pDC, UINT nIDText)
{
    CString text;
    text.LoadString(nIDText);
    const CString reason = AfxGetPrintError(pDC);
    if (!reason.IsEmpty())
        text += "\n" + reason;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The printer is found by its device name alone; the driver name and the device mode are ignored.
// A null or unknown name gives a null DC.
HDC CreateDC(LPCTSTR, LPCTSTR lpszDevice, LPCTSTR lpszOutput, const void*)
{
    AFX_PRINTER_DEFAULTS d;
    if (lpszDevice == nullptr || !AfxGetNamedPrinterDefaults(lpszDevice, d))
        return nullptr;
    return AfxCreatePrinterHDC(d, lpszOutput);
}

// TRUE means printing may go on, either because the command line asked for no printer or because
// its printer is now set. FALSE comes after the user was told, so the caller stops silently.
BOOL AfxPrepareCommandLinePrinter(UINT nCommand, CPrintInfo* pInfo)
{
    CWinApp* app = AfxGetApp();
    const CCommandLineInfo* cmd = app ? app->m_pCmdInfo : nullptr;
    if (nCommand != ID_FILE_PRINT_DIRECT || cmd == nullptr || cmd->m_nShellCommand != CCommandLineInfo::FilePrintTo)
        return TRUE;
    AFX_PRINTER_DEFAULTS d;
    HDC hDC = nullptr;
    if (AfxGetNamedPrinterDefaults(cmd->m_strPrinterName, d))
        hDC = ::CreateDC(cmd->m_strDriverName, d.strName, nullptr, nullptr);
    if (hDC == nullptr) {
        CString text;
        text.LoadString(AFX_IDP_FAILED_TO_START_PRINT);
        CString reason = "The command line names no printer.";
        if (!cmd->m_strPrinterName.IsEmpty())
            reason.Format("There is no printer named \"%s\".", cmd->m_strPrinterName.GetString());
        AfxMessageBox(text + "\n" + reason, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    ::DeleteDC(pd.hDC);
    // With hDC filled in, the direct branch of DoPreparePrinting neither asks the user nor falls
    // back to the current printer.
    pd.hDC = hDC;
    pd.devMode = d;
    pd.bDevMode = TRUE;
    return TRUE;
}

CAfxPrintingDisablesMainWindow::CAfxPrintingDisablesMainWindow() : m_pWnd(AfxGetMainWnd())
{
    // EnableWindow returns whether the window was disabled before. FALSE therefore means it was
    // enabled, and only then does Enable() turn it on again; a window disabled by someone else
    // stays so.
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_bWasEnabled = m_pWnd->EnableWindow(FALSE) == FALSE;
}

void CAfxPrintingDisablesMainWindow::Enable()
{
    if (m_pWnd && m_pWnd->GetSafeHwnd() && m_bWasEnabled)
        m_pWnd->EnableWindow(TRUE);
    m_bWasEnabled = false;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

// The page information is dropped, so pages differ only if OnPrepareDC or OnDraw makes them
// differ, or an override does.
void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// A preview ends like a print job, so what a view releases in OnEndPrinting is released after
// both.
void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView*)
{
    OnEndPrinting(pDC, pInfo);
}

// On TRUE the dialog data holds a DC. FALSE means the user cancelled or no DC could be made, and
// only the second is reported.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CPrintDialog* pd = pInfo->m_pPD;
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        if (pd->m_pd.hDC == nullptr) {
            // The current printer, without a dialog; without one the user is asked.
            if (!PrinterDefaults(&pd->m_pd)) {
                if (RunPrintDialog(pd) != IDOK)
                    return FALSE;
            }
            // The defaults bring settings without a DC, and an accepted dialog may have left none
            // either.
            if (pd->m_pd.hDC == nullptr)
                pd->CreatePrinterDC();
        }
        pd->m_pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pd->m_pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
    } else {
        // Set before the dialog runs, so that it starts with the document's whole range and the
        // user's choice replaces it.
        pd->m_pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pd->m_pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
        if (RunPrintDialog(pd) != IDOK)
            return FALSE;
    }
    if (pd->m_pd.hDC == nullptr) {
        AfxReportPrintFailure(nullptr);
        return FALSE;
    }
    CWinApp* app = AfxGetApp();
    pInfo->m_nNumPreviewPages = app ? app->m_nNumPreviewPages : 0;
    pInfo->m_strPageDesc.LoadString(AFX_IDS_PREVIEWPAGEDESC);
    return TRUE;
}

void CView::OnFilePrint()
{
    CPrintInfo printInfo;
    // Must come before OnPreparePrinting, which keeps a DC that is already there.
    if (!AfxPrepareCommandLinePrinter(m_nCurrentCommand, &printInfo))
        return;
    printInfo.m_bDirect = m_nCurrentCommand == ID_FILE_PRINT_DIRECT;
    if (!OnPreparePrinting(&printInfo))
        return;
    CPrintDialog* pd = printInfo.m_pPD;
    // An override of OnPreparePrinting can return TRUE without having made a DC.
    if (pd->m_pd.hDC == nullptr)
        return;

    // A file chosen for the printout (print to file, or a printer that writes files): asked for
    // now when nothing named it.
    CString strOutput;
    CDC* pPrinterDC = CDC::FromHandle(pd->m_pd.hDC);
    const AFX_PRINTER_DEVICE* device = pPrinterDC->AfxGetPrinterDevice();
    const bool bFileDevice = device && device->printer && device->printer->outputFormat() == QPrinter::PdfFormat;
    if (((pd->m_pd.Flags & PD_PRINTTOFILE) || bFileDevice) && device && device->settings.strOutput.IsEmpty()) {
        CFileDialogRequest request;
        request.bOpen = FALSE;
        request.strTitle.LoadString(AFX_IDS_PRINTTOFILE);
        request.strFilter.LoadString(AFX_IDS_PRINTFILTER);
        request.strDefExt = "pdf";
        request.dwFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
        if (m_pDocument)
            request.strFileName = m_pDocument->GetTitle() + ".pdf";
        CFileDialogResult result;
        // Cancelling here is a plain return: OnBeginPrinting has not run, so no OnEndPrinting is
        // owed.
        if (!AfxGetUI()->FileDialog(request, result) || result.paths.empty())
            return;
        strOutput = result.paths.front();
    }

    // The job's name: the document's title, else the frame's caption; at most 31 characters.
    CString strTitle;
    if (m_pDocument)
        strTitle = m_pDocument->GetTitle();
    else if (CFrameWnd* f = GetParentFrame())
        f->GetWindowText(strTitle);
    if (strTitle.GetLength() > 31)
        strTitle = strTitle.Left(31);
    DOCINFO docInfo;
    // docInfo only points into strTitle and strOutput, so both must stay unchanged until StartDoc
    // returns.
    docInfo.lpszDocName = strTitle;
    docInfo.lpszOutput = strOutput.IsEmpty() ? nullptr : strOutput.GetString();

    CDC dcPrint;
    // dcPrint borrows the handle that the dialog data holds; each way out from here detaches it.
    dcPrint.Attach(pd->m_pd.hDC);
    dcPrint.SetPrinting(TRUE);
    // Runs before the page range is read below, so a view can still set its page count from the
    // printer's DC. From here on each exit must call OnEndPrinting.
    OnBeginPrinting(&dcPrint, &printInfo);
    BOOL bError = FALSE;
    BOOL bStarted = FALSE;
    {
        CAfxPrintingDisablesMainWindow disabled;
        printInfo.m_nJobNumber = dcPrint.StartDoc(&docInfo);
        bStarted = printInfo.m_nJobNumber != SP_ERROR;
    }
    if (!bStarted) {
        OnEndPrinting(&dcPrint, &printInfo);
        AfxReportPrintFailure(&dcPrint);
        dcPrint.Detach();
        return;
    }
    {
        CAfxPrintingDisablesMainWindow disabled;

        UINT nStartPage = printInfo.GetFromPage();
        UINT nEndPage = printInfo.GetToPage();
        // The inner max keeps clamp's bounds in order when the maximum page lies below the
        // minimum. With pages 1 to 5, a request for 3 to 9 becomes 3 to 5.
        nStartPage = std::clamp(nStartPage, printInfo.GetMinPage(), std::max(printInfo.GetMinPage(), printInfo.GetMaxPage()));
        nEndPage = std::clamp(nEndPage, printInfo.GetMinPage(), std::max(printInfo.GetMinPage(), printInfo.GetMaxPage()));
        // A range given backwards prints backwards: 5 to 3 steps by -1.
        const int nStep = nEndPage >= nStartPage ? 1 : -1;
        // The end becomes the page after the last, since the loop tests with !=: 3 to 5 ends at 6,
        // and 5 to 3 ends at 2. 0xFFFF stays as an open end, where OnPrepareDC has to stop the
        // loop.
        nEndPage = nEndPage == 0xFFFF ? 0xFFFF : nEndPage + nStep;
        // The copies are made here: collated, whole passes; otherwise each page in a row.
        const UINT nCopies = printInfo.m_bDirect ? 1 : std::max(1, pd->GetCopies());
        const BOOL bCollate = pd->PrintCollate();
        // Three copies of two pages print as 1 2 1 2 1 2 when collated (three passes), otherwise
        // as 1 1 1 2 2 2 (one pass, three repeats).
        const UINT nPasses = bCollate ? nCopies : 1;
        const UINT nRepeats = bCollate ? 1 : nCopies;
        CString strPageFormat;
        strPageFormat.LoadString(AFX_IDS_PRINTPAGENUM);

        for (UINT nPass = 0; nPass < nPasses && !bError; ++nPass) {
            // A pass that OnPrepareDC ended leaves this FALSE, which must not carry over into the
            // next copy.
            printInfo.m_bContinuePrinting = TRUE;
            for (printInfo.m_nCurPage = nStartPage; printInfo.m_nCurPage != nEndPage && !bError;
                 printInfo.m_nCurPage += nStep) {
                // This first call lets the view say that there is no such page before a sheet is
                // started. The call after StartPage sets up the DC for drawing.
                OnPrepareDC(&dcPrint, &printInfo);
                if (!printInfo.m_bContinuePrinting)
                    break;
                CString strStatus;
                strStatus.Format(strPageFormat, printInfo.m_nCurPage);
                AfxGetUI()->SetStatusText(strStatus);
                for (UINT nCopy = 0; nCopy < nRepeats; ++nCopy) {
                    // Set afresh for each copy, because the view may have changed the rectangle
                    // while drawing the one before. It is turned into logical units by the mapping
                    // OnPrepareDC chose.
                    printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
                    dcPrint.DPtoLP(&printInfo.m_rectDraw);
                    if (dcPrint.StartPage() < 0) {
                        bError = TRUE;
                        break;
                    }
                    OnPrepareDC(&dcPrint, &printInfo);
                    OnPrint(&dcPrint, &printInfo);
                    // The break leaves only the copies loop; bError then stops the page and pass
                    // loops.
                    if (dcPrint.EndPage() < 0) {
                        bError = TRUE;
                        break;
                    }
                }
            }
        }
        // A failed job is aborted instead of ended. Stopping through m_bContinuePrinting is no
        // error and still reaches EndDoc.
        if (bError)
            dcPrint.AbortDoc();
        else if (dcPrint.EndDoc() < 0)
            bError = TRUE;
        AfxGetUI()->SetStatusText("");
    }
    OnEndPrinting(&dcPrint, &printInfo);
    if (bError)
        AfxReportPrintFailure(&dcPrint, AFX_IDP_PRINT_FAILED);
    dcPrint.Detach();
}

void CView::OnFilePrintPreview()
{
    auto* pPreview = new CPreviewView;
    // On success the preview is left to live on by itself; it is discarded here only when it could
    // not start.
    if (!pPreview->SetPrintView(this)) {
        pPreview->AfxDiscard();
        return;
    }
}

// ---- CWinApp: the printer ---------------------------------------------------------------------

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg)
{
    AFX_PRINTER_DEFAULTS d;
    // On failure the caller's structure is left untouched.
    if (pPrintDlg == nullptr || !AfxGetPrinterDeviceDefaults(d))
        return FALSE;
    pPrintDlg->devMode = d;
    pPrintDlg->bDevMode = TRUE;
    return TRUE;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD)
{
    // Settings already present, such as those of a command-line printer, are kept.
    if (!pPD->m_pd.bDevMode)
        GetPrinterDeviceDefaults(&pPD->m_pd);
    return pPD->DoModal();
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog pd(TRUE);
    DoPrintDialog(&pd);
}

// TRUE with an empty strOutput means no file has to be chosen: the printer writes no PDF, or its
// settings already name the file. FALSE means the user gave no file, and the job should not start.
// Unlike OnFilePrint, this takes no account of PD_PRINTTOFILE.
BOOL AfxChoosePrintOutputFile(CDC* pPrinterDC, const CString& strDocTitle, CString& strOutput)
{
    strOutput.Empty();
    const AFX_PRINTER_DEVICE* device = pPrinterDC ? pPrinterDC->AfxGetPrinterDevice() : nullptr;
    const bool bFileDevice = device && device->printer && device->printer->outputFormat() == QPrinter::PdfFormat;
    if (!bFileDevice || !device->settings.strOutput.IsEmpty())
        return TRUE;
    CFileDialogRequest request;
    request.bOpen = FALSE;
    request.strTitle.LoadString(AFX_IDS_PRINTTOFILE);
    request.strFilter.LoadString(AFX_IDS_PRINTFILTER);
    request.strDefExt = "pdf";
    request.dwFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!strDocTitle.IsEmpty())
        request.strFileName = strDocTitle + ".pdf";
    CFileDialogResult result;
    if (!AfxGetUI()->FileDialog(request, result) || result.paths.empty())
        return FALSE;
    strOutput = result.paths.front();
    return TRUE;
}
