// Printer contexts over QPrinter, the print dialog through the user-interface service, the
// state of a print job and the preview context.
#include "printdevice.h"
#include "ui/frame.h"
#include "ui/text.h"

#include "afx/strres.h"

#include <QPageLayout>
#include <QPageSize>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

// Default texts, registered by the static object below. In the page description the line breaks
// separate the one-page and two-page formats that the preview takes apart.
const AFX_STRING_RESOURCE kPrintStrings[] = {
    {AFX_IDP_FAILED_TO_START_PRINT, "Could not start print job."},
    {AFX_IDP_PRINT_FAILED, "The print job could not be finished; nothing was printed."},
    {AFX_IDS_PREVIEWPAGEDESC, "Page %u\nPages %u-%u\n"},
    {AFX_IDS_ONEPAGE, "&One Page"},
    {AFX_IDS_TWOPAGE, "&Two Page"},
    {AFX_IDS_PRINTTOFILE, "Print to File"},
    {AFX_IDS_PRINTFILTER, "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||"},
    {AFX_IDS_PRINTPAGENUM, "Page %u"},
};
const CStringTableRegistrar g_printStrings("tessui", kPrintStrings);

std::mutex g_printerDCsMutex;
// The contexts made by CreatePrinterHDC and not yet deleted. Attach and DeleteDC accept only
// handles found here, so a screen context or an already deleted one is refused. Guarded by
// g_printerDCsMutex.
std::set<CDC*> g_printerDCs;
std::atomic<int> g_jobNumber{0};

QPageSize::PageSizeId PageSizeOf(short nPaper)
{
    switch (nPaper) {
    case DMPAPER_LEGAL: return QPageSize::Legal;
    case DMPAPER_A4: return QPageSize::A4;
    case DMPAPER_A3: return QPageSize::A3;
    case DMPAPER_A5: return QPageSize::A5;
    case DMPAPER_EXECUTIVE: return QPageSize::Executive;
    case DMPAPER_B5: return QPageSize::B5;
    // An unlisted paper becomes Letter; this matters only when the settings carry no measured
    // paper size.
    default: return QPageSize::Letter;
    }
}

// A printer for the settings: PDF into a file when one is named, else the named printer.
std::unique_ptr<QPrinter> MakePrinter(const AFX_PRINTER_DEFAULTS& s, bool bFile)
{
    // Null is returned only for a real printer, when it is unnamed or cannot be used; a PDF
    // printer always results.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    bFile = bFile || AfxIsPdfPrinter(s.strName);
    if (bFile) {
        p->setOutputFormat(QPrinter::PdfFormat);
    } else {
        if (s.strName.IsEmpty())
            return nullptr;
        p->setPrinterName(ToQt(s.strName));
        // A name that gives no usable native printer is refused here, so that the job does not
        // turn into a PDF unasked.
        if (!p->isValid() || p->outputFormat() != QPrinter::NativeFormat)
            return nullptr;
    }
    // Puts the origin at the printable area, not the paper's corner. CPreviewDC shifts by the
    // physical offsets to match.
    p->setFullPage(false);
    p->setCopyCount(1);
    if (s.nDpiX > 0)
        p->setResolution(s.nDpiX);
    const bool landscape = s.nOrientation == DMORIENT_LANDSCAPE;
    if (!bFile && (s.sizePaper.cx <= 0 || s.sizePaper.cy <= 0)) {
        // A printer chosen by name only keeps its own paper and margins.
        p->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return p;
    }
    const int dpiX = s.nDpiX > 0 ? s.nDpiX : 600;
    // Missing resolutions fall back to 600 across, and the vertical one to the horizontal one, so
    // the divisions below are never by zero.
    const int dpiY = s.nDpiY > 0 ? s.nDpiY : dpiX;
    QPageSize size(PageSizeOf(s.nPaperSize));
    if (s.sizePaper.cx > 0 && s.sizePaper.cy > 0) {
        // The paper as the printer gives it, in its orientation; the page size is portrait.
        double w = static_cast<double>(s.sizePaper.cx) / dpiX;
        double h = static_cast<double>(s.sizePaper.cy) / dpiY;
        // Landscape A4 at 600 dpi arrives as 7016 by 4960 dots, or 11.69 by 8.27 inches. Swapped,
        // it is 8.27 by 11.69, which the fuzzy match recognises as A4; the layout then applies the
        // orientation.
        if (landscape)
            std::swap(w, h);
        size = QPageSize(QSizeF(w, h), QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
    }
    const QMarginsF margins(static_cast<double>(s.rectMargins.left) / dpiX, static_cast<double>(s.rectMargins.top) / dpiY,
                            static_cast<double>(s.rectMargins.right) / dpiX,
                            static_cast<double>(s.rectMargins.bottom) / dpiY);
    const QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                             QPageLayout::Inch);
    if (!p->setPageLayout(layout)) {
        // Margins below what the printer can print: its own margins.
        p->setPageSize(size);
        p->setPageOrientation(layout.orientation());
    }
    return p;
}

// Refreshes the measurements kept beside the printer. It has to run again whenever d.printer is
// replaced or its layout changes.
void MeasurePrinter(AFX_PRINTER_DEVICE& d)
{
    const int res = d.printer->resolution() > 0 ? d.printer->resolution() : 600;
    // QPrinter has a single resolution, so both directions share it.
    d.resX = d.resY = res;
    const QPageLayout layout = d.printer->pageLayout();
    const QRect full = layout.fullRectPixels(res);
    const QRect paint = layout.paintRectPixels(res);
    d.sizePaper = CSize(full.width(), full.height());
    // Right and bottom are computed from the size because QRect::right() is the last pixel inside,
    // while CRect's is one past it: left 100 and width 4900 give 5000, not 4999.
    d.rectPrintable = CRect(paint.left(), paint.top(), paint.left() + paint.width(), paint.top() + paint.height());
}

bool IsPrinterDC(HDC hDC)
{
    std::lock_guard lock(g_printerDCsMutex);
    return g_printerDCs.count(CDC::FromHandle(hDC)) != 0;
}

// The context that makes the printer contexts (it reaches their protected parts).
class CPrinterDC : public CDC
{
public:
    // bPdf: a PDF device even before its file is named (the job names it).
    BOOL Create(const AFX_PRINTER_DEFAULTS& devMode, LPCTSTR lpszOutput, bool bPdf)
    {
        auto device = std::make_shared<AFX_PRINTER_DEVICE>();
        device->settings = devMode;
        // An output named by the caller wins over the one in the settings; either of them makes
        // the device a PDF.
        if (lpszOutput && *lpszOutput)
            device->settings.strOutput = lpszOutput;
        device->printer = MakePrinter(device->settings, bPdf || !device->settings.strOutput.IsEmpty());
        if (!device->printer)
            return FALSE;
        MeasurePrinter(*device);
        // The device is shared: a context attached to this one holds it too, so it lives until the
        // last of them lets go.
        m_printer = device;
        m_nResX = device->resX;
        m_nResY = device->resY;
        m_bPrinting = TRUE;
        return TRUE;
    }
};

}  // namespace

AFX_PRINTER_DEVICE::~AFX_PRINTER_DEVICE()
{
    // A job left open is abandoned: nothing of it replaces any file.
    if (painter && painter->isActive()) {
        // Abort comes before end, because ending the painter alone would finish the job and send
        // it out.
        printer->abort();
        painter->end();
    }
    // The painter goes while the printer it paints on still exists.
    painter.reset();
    if (file)
        file->Abort();
}

int AfxPrinterDeviceCaps(const AFX_PRINTER_DEVICE& d, int nIndex)
{
    switch (nIndex) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case LOGPIXELSX: return d.resX;
    case LOGPIXELSY: return d.resY;
    case HORZRES: return d.rectPrintable.Width();
    case VERTRES: return d.rectPrintable.Height();
    case PHYSICALWIDTH: return d.sizePaper.cx;
    case PHYSICALHEIGHT: return d.sizePaper.cy;
    case PHYSICALOFFSETX: return d.rectPrintable.left;
    case PHYSICALOFFSETY: return d.rectPrintable.top;
    // Dots to millimetres at 25.4 per inch, kept in integers: 4800 dots at 600 dpi are 4800 * 254
    // / 6000, rounded to 203.
    case HORZSIZE: return MulDiv(d.rectPrintable.Width(), 254, 10 * d.resX);
    case VERTSIZE: return MulDiv(d.rectPrintable.Height(), 254, 10 * d.resY);
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    // An index not listed answers 0, so a caller that divides by a capability must guard against
    // it.
    default: return 0;
    }
}

namespace {
HDC CreatePrinterHDC(const AFX_PRINTER_DEFAULTS& devMode, LPCTSTR lpszOutput, bool bPdf)
{
    auto dc = std::make_unique<CPrinterDC>();
    if (!dc->Create(devMode, lpszOutput, bPdf))
        return nullptr;
    std::lock_guard lock(g_printerDCsMutex);
    // Ownership passes to whoever holds the handle, who gives it back through DeleteDC.
    CDC* p = dc.release();
    g_printerDCs.insert(p);
    return p->GetSafeHdc();
}
}  // namespace

HDC AfxCreatePrinterHDC(const AFX_PRINTER_DEFAULTS& devMode, LPCTSTR lpszOutput)
{
    return CreatePrinterHDC(devMode, lpszOutput, false);
}

// Deletes a printer context made here. Null, a foreign handle or a second call for the same handle
// returns FALSE and does nothing, which lets callers pass m_pd.hDC without testing it.
BOOL DeleteDC(HDC hDC)
{
    CDC* p = CDC::FromHandle(hDC);
    {
        std::lock_guard lock(g_printerDCsMutex);
        // Removing the entry under the lock lets only one of two competing calls go on to the
        // delete.
        if (hDC == nullptr || g_printerDCs.erase(p) == 0)
            return FALSE;
    }
    // Outside the lock, since the destructor may be the last holder of the device and then has to
    // abandon an open job.
    delete p;
    return TRUE;
}

// ---- CDC: printing ----------------------------------------------------------------------------

BOOL CDC::Attach(HDC hDC)
{
    // A context that already has a printer must be detached first.
    if (m_printer || !IsPrinterDC(hDC))
        return FALSE;
    CDC* src = CDC::FromHandle(hDC);
    EndPainter();
    // Shares the device with the source, so job state and page size are common to both. The handle
    // itself still belongs to its creator.
    m_printer = src->m_printer;
    m_nResX = src->m_nResX;
    m_nResY = src->m_nResY;
    m_hAttached = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    // If the current page is drawn through this context, the link is cut on both sides; the
    // painter belongs to the device and is not ended here.
    if (m_printer && m_printer->pPageDC == this) {
        m_printer->pPageDC = nullptr;
        m_pPainter = nullptr;
    }
    // May release the last hold on the device, whose destructor then abandons an open job. The
    // returned handle is not deleted.
    m_printer.reset();
    const HDC h = m_hAttached;
    m_hAttached = nullptr;
    return h;
}

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    DOCINFO di;
    di.lpszDocName = lpszDocName;
    return StartDoc(&di);
}

int CDC::StartDoc(const DOCINFO* lpDocInfo)
{
    // One job at a time on a device, whichever of the contexts sharing it began the job.
    if (!m_printer || m_printer->inDoc)
        return SP_ERROR;
    AFX_PRINTER_DEVICE& d = *m_printer;
    d.strError.Empty();
    // The file named for this job comes before the one in the settings; when both are empty the
    // job goes to the printer as it was set up.
    const CString output = lpDocInfo && lpDocInfo->lpszOutput && *lpDocInfo->lpszOutput ? CString(lpDocInfo->lpszOutput)
                                                                                       : d.settings.strOutput;
    if (!output.IsEmpty()) {
        if (d.printer->outputFormat() != QPrinter::PdfFormat) {
            // A real printer asked to write to a file is replaced by a PDF one, which may have
            // another resolution and margins, hence the new measurement.
            d.printer = MakePrinter(d.settings, true);
            MeasurePrinter(d);
        }
        // The pages go to a temporary file beside the target, which replaces it at the end.
        auto file = std::make_unique<CAtomicFile>();
        CFileException error;
        if (!file->Open(output, CFile::modeCreate | CFile::modeWrite, &error)) {
            d.strError = error.GetErrorMessage();
            return SP_ERROR;
        }
        std::string fsPath;
        AfxPathToFs(file->GetFilePath(), fsPath);
        // The output name has to be set before the painter begins, which is why StartPage, and not
        // this function, opens the painter.
        d.printer->setOutputFileName(QString::fromStdString(fsPath));
        d.file = std::move(file);
    }
    d.printer->setDocName(ToQt(lpDocInfo && lpDocInfo->lpszDocName ? lpDocInfo->lpszDocName : ""));
    d.inDoc = true;
    // EndDoc uses this to tell an empty job from one with pages.
    d.anyPage = false;
    m_bPrinting = TRUE;
    // Job numbers start at 1 and so differ from SP_ERROR, which is negative.
    return ++g_jobNumber;
}

int CDC::StartPage()
{
    if (!m_printer || !m_printer->inDoc || m_printer->inPage)
        return SP_ERROR;
    AFX_PRINTER_DEVICE& d = *m_printer;
    // No painter yet means the first page: beginning the painter opens it. Later pages need
    // newPage; calling that for the first one too would leave a blank sheet in front.
    if (!d.painter) {
        d.painter = std::make_unique<QPainter>();
        if (!d.painter->begin(d.printer.get())) {
            d.painter.reset();
            d.strError = "The printer cannot be opened.";
            return SP_ERROR;
        }
    } else if (!d.printer->newPage()) {
        d.strError = "The printer refused a new page.";
        return SP_ERROR;
    }
    d.inPage = true;
    d.anyPage = true;
    // Only one context draws at a time, so the painter is taken from the one that had the previous
    // page.
    if (d.pPageDC && d.pPageDC != this)
        d.pPageDC->m_pPainter = nullptr;
    EndPainter();
    m_pPainter = d.painter.get();
    // The device owns the painter for the whole document; this context must not end it along with
    // itself.
    m_bOwnsPainter = FALSE;
    d.pPageDC = this;
    return 1;
}

int CDC::EndPage()
{
    if (!m_printer || !m_printer->inPage)
        return SP_ERROR;
    AFX_PRINTER_DEVICE& d = *m_printer;
    // The painter stays open for the next page; only the drawing context loses it. Drawing between
    // pages therefore has no painter to reach the paper with.
    d.inPage = false;
    if (d.pPageDC) {
        d.pPageDC->m_pPainter = nullptr;
        d.pPageDC = nullptr;
    }
    if (d.printer->printerState() == QPrinter::Error) {
        d.strError = "The printer reported an error.";
        return SP_ERROR;
    }
    return 1;
}

int CDC::EndDoc()
{
    if (!m_printer || !m_printer->inDoc)
        return SP_ERROR;
    AFX_PRINTER_DEVICE& d = *m_printer;
    // A page left open is closed first, so that no context keeps a pointer to the painter
    // destroyed below.
    if (d.inPage)
        EndPage();
    bool ok = true;
    if (d.painter) {
        // Ending the painter completes the output, so it must come before the file is committed.
        ok = d.painter->end() && d.printer->printerState() != QPrinter::Error;
        d.painter.reset();
    }
    d.inDoc = false;
    if (d.file) {
        // Moved out of the device, so no later job finds the old file there, whichever way this
        // function returns.
        std::unique_ptr<CAtomicFile> file = std::move(d.file);
        if (!ok || !d.anyPage) {
            // Nothing (or nothing whole) was written: the old file stays.
            file->Abort();
            if (!ok)
                d.strError = "The file could not be written.";
            // A job without pages counts as success, yet leaves an existing file untouched.
            return ok ? 1 : SP_ERROR;
        }
        try {
            // Only now does the temporary file replace the target; a failure arrives as an
            // exception and is turned into SP_ERROR with its text kept.
            file->Commit();
        } catch (const CFileException& e) {
            d.strError = e.GetErrorMessage();
            return SP_ERROR;
        }
    }
    return ok ? 1 : SP_ERROR;
}

int CDC::AbortDoc()
{
    if (!m_printer || !m_printer->inDoc)
        return SP_ERROR;
    AFX_PRINTER_DEVICE& d = *m_printer;
    d.inPage = false;
    if (d.pPageDC) {
        d.pPageDC->m_pPainter = nullptr;
        d.pPageDC = nullptr;
    }
    if (d.painter) {
        // As in the device's destructor, abort has to come before the painter ends.
        d.printer->abort();
        d.painter->end();
        d.painter.reset();
    }
    if (d.file) {
        // Drops the temporary file, so the target keeps its earlier contents.
        d.file->Abort();
        d.file.reset();
    }
    d.inDoc = false;
    return 1;
}

CString AfxGetPrintError(CDC* pDC)
{
    // Empty for a null context, for one without a printer and when no error was noted. StartDoc
    // clears the text, so it has to be read before the next job.
    return pDC && pDC->AfxGetPrinterDevice() ? pDC->AfxGetPrinterDevice()->strError : CString();
}

// ---- CPrintDialog -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bPrintSetupOnly(bPrintSetupOnly)
{
    // A setup dialog chooses a printer but makes no context; a print dialog asks for one.
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
}

// The dialog owns m_pd.hDC. Code that deletes the context itself should set the field to null, as
// the CPrintInfo destructor does.
CPrintDialog::~CPrintDialog()
{
    ::DeleteDC(m_pd.hDC);
}

// Fills in the default printer without showing a dialog. When a context is wanted, success also
// depends on creating it.
BOOL CPrintDialog::GetDefaults()
{
    AFX_PRINTER_DEFAULTS d;
    if (!AfxGetPrinterDeviceDefaults(d))
        return FALSE;
    m_pd.devMode = d;
    m_pd.bDevMode = TRUE;
    if (m_pd.Flags & PD_RETURNDC)
        return CreatePrinterDC() != nullptr;
    return TRUE;
}

CString CPrintDialog::GetPageNote(const CString&)
{
    return m_strPageNote;
}

// Also trims the caller's text in place. "7" is read as 7-7 and " 2 - 5 " as 2-5. "-5" fails on
// its empty first part, and "2-4-6" on the dash left in the second.
BOOL CPrintDialog::CheckPageRanges(CString& strRanges)
{
    // The framework's print loop prints one range: a page or "first-last" within the document.
    strRanges.Trim();
    const int nMin = m_pd.nMinPage, nMax = m_pd.nMaxPage;
    int nFirst = 0, nLast = 0;
    const int nDash = strRanges.Find('-');
    const CString a = nDash < 0 ? strRanges : strRanges.Left(nDash);
    const CString b = nDash < 0 ? strRanges : strRanges.Mid(nDash + 1);
    auto number = [](CString t, int& v) {
        t.Trim();
        // Digits only and at most five of them, so atoi cannot overflow.
        if (t.IsEmpty() || t.GetLength() > 5 || t.SpanIncluding("0123456789") != t)
            return false;
        v = std::atoi(t.GetString());
        return true;
    };
    if (number(a, nFirst) && number(b, nLast) && nFirst >= nMin && nFirst <= nLast && nLast <= nMax)
        return TRUE;
    CString text;
    text.Format("Enter a page number or a range of pages from %d to %d, for example %d-%d.", nMin, nMax, nMin, nMax);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

HDC CPrintDialog::CreatePrinterDC()
{
    ::DeleteDC(m_pd.hDC);
    // The old handle is dropped before anything can fail, so a failure leaves null and not a
    // deleted context.
    m_pd.hDC = nullptr;
    if (!m_pd.bDevMode) {
        AFX_PRINTER_DEFAULTS d;
        if (!AfxGetPrinterDeviceDefaults(d))
            return nullptr;
        m_pd.devMode = d;
        m_pd.bDevMode = TRUE;
    }
    m_pd.hDC = AfxCreatePrinterHDC(m_pd.devMode);
    return m_pd.hDC;
}

// Passes the present settings to the user interface as a request and, after OK, takes the answers
// back into m_pd, then makes the context if one is wanted.
INT_PTR CPrintDialog::DoModal()
{
    if (!m_pd.bDevMode) {
        AFX_PRINTER_DEFAULTS d;
        if (AfxGetPrinterDeviceDefaults(d)) {
            m_pd.devMode = d;
            m_pd.bDevMode = TRUE;
        }
    }
    CPrintDialogRequest request;
    request.dwFlags = m_pd.Flags | (m_bPrintSetupOnly ? PD_PRINTSETUP : 0);
    request.strPrinter = m_pd.bDevMode ? m_pd.devMode.strName : CString();
    request.nFromPage = m_pd.nFromPage;
    request.nToPage = m_pd.nToPage;
    request.nMinPage = m_pd.nMinPage;
    request.nMaxPage = m_pd.nMaxPage;
    request.nCopies = m_pd.nCopies > 0 ? m_pd.nCopies : 1;
    request.nOrientation = m_pd.bDevMode ? m_pd.devMode.nOrientation : DMORIENT_PORTRAIT;
    // A plain range shows as "first-last" in the page list.
    if (m_strPageRanges.IsEmpty() && m_pd.nFromPage >= 1 && m_pd.nToPage != 0xFFFF && m_pd.nToPage >= m_pd.nFromPage)
        m_strPageRanges.Format("%u-%u", static_cast<unsigned>(m_pd.nFromPage), static_cast<unsigned>(m_pd.nToPage));
    request.strPageRanges = m_strPageRanges;
    request.strPageNote = m_strPageNote;
    // Both callbacks capture this and belong to the local request, so they are meant for use only
    // while PrintDialog runs.
    if (!m_strPageNote.IsEmpty())
        request.pageNoteFor = [this](const CString& strRanges) { return GetPageNote(strRanges); };
    m_bPageRangesChecked = FALSE;
    request.checkPageRanges = [this](CString& strRanges) {
        m_bPageRangesChecked = CheckPageRanges(strRanges);
        return m_bPageRangesChecked;
    };
    // On cancel the answers in the request are dropped, and the flags, copies and printer choice
    // are not taken over.
    if (!AfxGetUI()->PrintDialog(request))
        return IDCANCEL;

    constexpr DWORD kAnswered = PD_RANGEMASK | PD_COLLATE | PD_PRINTTOFILE;
    // Only the answered bits come from the request. Others, such as PD_RETURNDC, stay as the
    // caller set them, and the end of this function depends on that.
    m_pd.Flags = (m_pd.Flags & ~kAnswered) | (request.dwFlags & kAnswered);
    if (m_pd.Flags & PD_PAGENUMS) {
        m_pd.nFromPage = request.nFromPage;
        m_pd.nToPage = request.nToPage;
        m_strPageRanges = request.strPageRanges;
    }
    m_pd.nCopies = request.nCopies > 0 ? request.nCopies : 1;
    // The chosen printer: its own settings when it is the source's, in the chosen orientation.
    AFX_PRINTER_DEFAULTS chosen = m_pd.devMode;
    AFX_PRINTER_DEFAULTS source;
    // The order matters: the source's own printer brings its full settings, a change to the PDF
    // printer takes the PDF defaults, and another name starts from fresh settings so that the old
    // printer's paper is not carried over. The same name keeps what was there.
    if (AfxGetPrinterSource()->GetDefaults(source) && source.strName == request.strPrinter)
        chosen = source;
    else if (AfxIsPdfPrinter(request.strPrinter) && !AfxIsPdfPrinter(chosen.strName))
        AfxGetPdfPrinterDefaults(chosen);
    else if (!request.strPrinter.IsEmpty() && request.strPrinter != chosen.strName) {
        chosen = AFX_PRINTER_DEFAULTS();
        chosen.strName = request.strPrinter;
        // Zero makes MakePrinter leave the resolution alone.
        chosen.nDpiX = chosen.nDpiY = 0;  // the printer's own resolution
    }
    // Turns the measured paper with the orientation: 4960 by 7016 becomes 7016 by 4960, and
    // margins of left 100, top 200, right 300, bottom 400 become 200, 300, 400, 100. Without a
    // measured size there is nothing to turn.
    if (request.nOrientation != chosen.nOrientation && chosen.sizePaper.cx > 0) {
        chosen.sizePaper = CSize(chosen.sizePaper.cy, chosen.sizePaper.cx);
        chosen.rectMargins = CRect(chosen.rectMargins.top, chosen.rectMargins.right, chosen.rectMargins.bottom,
                                   chosen.rectMargins.left);
    }
    chosen.nOrientation = request.nOrientation;
    if (m_pd.Flags & PD_PRINTTOFILE)
        chosen.strOutput = request.strOutputFile;
    m_pd.devMode = chosen;
    m_pd.bDevMode = TRUE;
    AfxSelectPrinter(chosen);
    if (!m_bPrintSetupOnly && (m_pd.Flags & (PD_RETURNDC | PD_RETURNIC))) {
        // Printing to a file that is not named yet makes a PDF context; the print loop asks
        // for the file when the job starts.
        ::DeleteDC(m_pd.hDC);
        // May give null although IDOK is returned, so callers test m_pd.hDC, as the preview does.
        m_pd.hDC = CreatePrinterHDC(chosen, nullptr, (m_pd.Flags & PD_PRINTTOFILE) != 0);
    }
    return IDOK;
}

// ---- CPrintInfo -------------------------------------------------------------------------------

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
    SetMinPage(1);
    // 0xFFFF means the page count is unknown. CPreviewView::CanNext looks for this value and then
    // asks the view; a view that knows its length sets a real maximum.
    SetMaxPage(0xFFFF);
}

CPrintInfo::~CPrintInfo()
{
    if (m_pPD && m_pPD->m_pd.hDC) {
        ::DeleteDC(m_pPD->m_pd.hDC);
        // Cleared so that the dialog's destructor, run next, does not get a handle that is already
        // deleted.
        m_pPD->m_pd.hDC = nullptr;
    }
    delete m_pPD;
}

UINT CPrintInfo::GetFromPage() const
{
    // The chosen range counts only when the page-range option is set; otherwise the document's own
    // limits apply, here and in GetToPage.
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nFromPage : m_pPD->m_pd.nMinPage;
}

UINT CPrintInfo::GetToPage() const
{
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nToPage : m_pPD->m_pd.nMaxPage;
}

// ---- CPreviewDC -------------------------------------------------------------------------------

CPreviewDC::CPreviewDC(CDC* pPrinterDC, QImage* pImage)
    : m_pPrinterDC(pPrinterDC),
      m_nPrinterResX(pPrinterDC->GetDeviceCaps(LOGPIXELSX)),
      m_nPrinterResY(pPrinterDC->GetDeviceCaps(LOGPIXELSY))
{
    // Painting goes to pImage, which must outlive this context, as must the borrowed printer
    // context.
    AttachImage(pImage);
    m_bPrinting = TRUE;
    if (m_pPainter) {
        // Device pixels of the printer (origin at its printable area) onto the image of the paper.
        const int paperW = std::max(1, pPrinterDC->GetDeviceCaps(PHYSICALWIDTH));
        const int paperH = std::max(1, pPrinterDC->GetDeviceCaps(PHYSICALHEIGHT));
        QTransform t;
        t.scale(static_cast<double>(pImage->width()) / paperW, static_cast<double>(pImage->height()) / paperH);
        // Qt applies the later call to a point first, so the offset is added in printer dots and
        // then scaled. With paper 5100 dots wide, an image 510 wide and an offset of 150, dot 0
        // lands on pixel 15.
        t.translate(pPrinterDC->GetDeviceCaps(PHYSICALOFFSETX), pPrinterDC->GetDeviceCaps(PHYSICALOFFSETY));
        m_pPainter->setWorldTransform(t);
    }
}

int CPreviewDC::GetDeviceCaps(int nIndex) const
{
    // Answers come from the printer, not the image, so a view lays out its page as it would on
    // paper and the transform alone makes it small.
    return m_pPrinterDC->GetDeviceCaps(nIndex);
}

CSize CPreviewDC::DeviceSize() const
{
    // The printable area in printer dots, the same space the transform starts from, not the size
    // of the image.
    return CSize(m_pPrinterDC->GetDeviceCaps(HORZRES), m_pPrinterDC->GetDeviceCaps(VERTRES));
}
