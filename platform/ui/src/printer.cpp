#include "ui/printer.h"
#include "ui/text.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>

namespace {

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

// The system's default printer, as the print system lists it.
class CSystemPrinterSource : public IPrinterSource
{
public:
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return FALSE;
        QPrinter printer(info, QPrinter::HighResolution);
        const int dpi = printer.resolution() > 0 ? printer.resolution() : 600;
        const QPageLayout layout = printer.pageLayout();
        const QRect full = layout.fullRectPixels(dpi);
        out.strName = FromQt(info.printerName());
        out.nPaperSize = PaperCode(layout.pageSize().id());
        out.nDpiX = dpi;
        out.nDpiY = dpi;
        out.sizePaper = CSize(full.width(), full.height());
        return TRUE;
    }
};

CSystemPrinterSource g_systemSource;
std::atomic<IPrinterSource*> g_pSource{&g_systemSource};

}  // namespace

IPrinterSource* AfxGetPrinterSource()
{
    return g_pSource.load();
}

void AfxSetPrinterSource(IPrinterSource* pSource)
{
    g_pSource.store(pSource ? pSource : &g_systemSource);
}

BOOL AfxGetPrinterDeviceDefaults(AFX_PRINTER_DEFAULTS& out)
{
    return AfxGetPrinterSource()->GetDefaults(out);
}

BOOL AfxCreatePrinterDC(CDC& dc)
{
    AFX_PRINTER_DEFAULTS d;
    if (!AfxGetPrinterDeviceDefaults(d))
        return FALSE;
    return dc.CreateIC(d.nDpiX, d.nDpiY, d.sizePaper);
}
