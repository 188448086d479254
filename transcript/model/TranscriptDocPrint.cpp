// Print metrics.
#include "model/TranscriptDoc.h"

#include "ui/printer.h"

int CTranscriptDoc::GetPrintPageHeight()
{
    if (m_bPrintPageHeightChanged)
    {
        AFX_PRINTER_DEFAULTS printer;
        if (AfxGetPrinterDeviceDefaults(printer))
        {
            m_nPageHeight = printer.nPaperSize == DMPAPER_LEGAL ? 20160 : 15840;
            m_bPrintPageHeightChanged = 0;
        }
    }
    return m_nPageHeight;
}

int CTranscriptDoc::SetPrintPageHeightChanged()
{
    m_bPrintPageHeightChanged = 1;
    return GetPrintPageHeight();
}
