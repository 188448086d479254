/*
 * Works out which printer the program lays out and prints for, and reports its resolution, paper,
 * orientation and margins in device pixels. Questions go to one replaceable source held in an
 * atomic pointer, initially the one that asks the print system. A printer the user selected
 * overrides that source's default while the same source stays installed; a mutex guards the
 * selection together with the source it belongs to. The printer context is then built from
 * whichever settings won, and gets its margins once it exists.
 */
#include "ui/printer.h"
#include "ui/text.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

// A size outside this list is reported as DMPAPER_USER; the pixel size stored beside the code
// still describes the sheet.
short PaperCode(QPageSize::PageSizeId id)
{
    switch (id) {
    case QPageSize::Letter: return DMPAPER_LETTER;
    case QPageSize::Legal: return DMPAPER_LEGAL;
    case QPageSize::A4: return DMPAPER_A4;
    case QPageSize::A3: return DMPAPER_A3;
    case QPageSize::A5: return DMPAPER_A5;
    case QPageSize::Executive: return DMPAPER_EXECUTIVE;
    case QPageSize::B5: return DMPAPER_B5;
    default: return DMPAPER_USER;
    }
}

// The print system is asked only inside a GUI application (QPrinter needs one); a program without
// one, a converter or a fuzz harness, has no printer to ask.
bool CanAskPrintSystem()
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The settings of a printer the print system lists.
BOOL SettingsOf(const QPrinterInfo& info, AFX_PRINTER_DEFAULTS& out)
{
    out = AFX_PRINTER_DEFAULTS();
    QPrinter printer(info, QPrinter::HighResolution);
    // The pixel sizes below are computed at this resolution, so an unusable value of zero or less
    // is replaced by 600. Letter paper in portrait, 8.5 by 11 inches, then gives 5100 by 6600
    // pixels.
    const int dpi = printer.resolution() > 0 ? printer.resolution() : 600;
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(dpi);
    out.strName = FromQt(info.printerName());
    out.nPaperSize = PaperCode(layout.pageSize().id());
    out.nDpiX = dpi;
    out.nDpiY = dpi;
    out.sizePaper = CSize(full.width(), full.height());
    out.nOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const QMargins m = layout.marginsPixels(dpi);
    // These are four distances from the paper's edges, not the corners of a rectangle.
    out.rectMargins = CRect(m.left(), m.top(), m.right(), m.bottom());
    return TRUE;
}

// The system's default printer, as the print system lists it (else its first printer); on a
// machine without printers, the printer that writes PDF files. Printers by name are the print
// system's queues (CUPS).
class CSystemPrinterSource : public IPrinterSource
{
public:
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        if (!CanAskPrintSystem())
            return FALSE;
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
            if (all.isEmpty())
                return AfxGetPdfPrinterDefaults(out);
            info = all.front();
        }
        return SettingsOf(info, out);
    }

    BOOL GetPrinter(const CString& strName, AFX_PRINTER_DEFAULTS& out) override
    {
        if (strName.IsEmpty() || !CanAskPrintSystem())
            return FALSE;
        // The name is looked up as given first, then compared without regard to case. If neither
        // finds a queue, info stays null and out is left untouched.
        const QString name = ToQt(strName);
        QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (info.isNull()) {
            for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
                if (p.printerName().compare(name, Qt::CaseInsensitive) == 0) {
                    info = p;
                    break;
                }
        }
        return !info.isNull() && SettingsOf(info, out);
    }
};

CSystemPrinterSource g_systemSource;
// Never null, because AfxSetPrinterSource turns null into the system source; callers use the
// pointer unchecked. The source is not owned here and must outlive its installation.
std::atomic<IPrinterSource*> g_pSource{&g_systemSource};

// The printer the user chose, for the source it was chosen from.
std::mutex g_selectedMutex;
std::optional<AFX_PRINTER_DEFAULTS> g_selected;
// Only compared with the installed source, never dereferenced.
IPrinterSource* g_selectedFrom = nullptr;

}  // namespace

BOOL AfxGetPdfPrinterDefaults(AFX_PRINTER_DEFAULTS& out)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    constexpr int kDpi = 600;
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(kDpi);
    out = AFX_PRINTER_DEFAULTS();
    out.strName = AFX_PDF_PRINTER_NAME;
    out.nPaperSize = PaperCode(layout.pageSize().id());
    out.nDpiX = out.nDpiY = kDpi;
    out.sizePaper = CSize(full.width(), full.height());
    out.nOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const QMargins m = layout.marginsPixels(kDpi);
    out.rectMargins = CRect(m.left(), m.top(), m.right(), m.bottom());
    return TRUE;
}

BOOL AfxIsPdfPrinter(const CString& strName)
{
    return strName == AFX_PDF_PRINTER_NAME;
}

// Default for sources that know a single printer: the name must match their default printer,
// ignoring case. The local copy keeps out unchanged on failure.
BOOL IPrinterSource::GetPrinter(const CString& strName, AFX_PRINTER_DEFAULTS& out)
{
    AFX_PRINTER_DEFAULTS d;
    if (strName.IsEmpty() || !GetDefaults(d) || d.strName.CompareNoCase(strName) != 0)
        return FALSE;
    out = d;
    return TRUE;
}

BOOL AfxGetNamedPrinterDefaults(const CString& strName, AFX_PRINTER_DEFAULTS& out)
{
    // The installed source comes first, so it may answer for the PDF printer's name itself.
    if (AfxGetPrinterSource()->GetPrinter(strName, out))
        return TRUE;
    return AfxIsPdfPrinter(strName) && AfxGetPdfPrinterDefaults(out);
}

IPrinterSource* AfxGetPrinterSource()
{
    return g_pSource.load();
}

void AfxSetPrinterSource(IPrinterSource* pSource)
{
    g_pSource.store(pSource ? pSource : &g_systemSource);
    // The selection is dropped even when the same source is installed again.
    std::lock_guard lock(g_selectedMutex);
    g_selected.reset();
}

void AfxSelectPrinter(const AFX_PRINTER_DEFAULTS& printer)
{
    std::lock_guard lock(g_selectedMutex);
    g_selected = printer;
    // The output file is not part of the choice; AfxGetPrinterDeviceDefaults takes it from the
    // source when the names match.
    g_selected->strOutput.Empty();
    g_selectedFrom = AfxGetPrinterSource();
}

BOOL AfxGetPrinterDeviceDefaults(AFX_PRINTER_DEFAULTS& out)
{
    {
        // The lock is held while the source is asked for its defaults, so a source's GetDefaults
        // must not select a printer or replace the source: the mutex is not recursive.
        std::lock_guard lock(g_selectedMutex);
        if (g_selected && g_selectedFrom == AfxGetPrinterSource()) {
            out = *g_selected;
            // A printer that prints into a file keeps its file.
            AFX_PRINTER_DEFAULTS source;
            if (AfxGetPrinterSource()->GetDefaults(source) && source.strName == out.strName)
                out.strOutput = source.strOutput;
            return TRUE;
        }
    }
    return AfxGetPrinterSource()->GetDefaults(out);
}

BOOL AfxCreatePrinterDC(CDC& dc)
{
    AFX_PRINTER_DEFAULTS d;
    if (!AfxGetPrinterDeviceDefaults(d))
        return FALSE;
    if (!dc.CreateIC(d.nDpiX, d.nDpiY, d.sizePaper))
        return FALSE;
    dc.AfxSetPrinterMargins(d.rectMargins);
    return TRUE;
}
