#pragma once
// The tests' printer source: a Letter sheet at 300 dpi with quarter-inch margins, printed to the
// PDF file strOutput under the name strName.

#include "ui/printer.h"

namespace tesstest {

struct PdfPrinter : IPrinterSource
{
    CString strOutput;
    CString strName = "Test PDF printer";
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = strName;
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 300;
        out.sizePaper = CSize(2550, 3300);
        out.rectMargins = CRect(75, 75, 75, 75);
        out.strOutput = strOutput;
        return TRUE;
    }
};

}  // namespace tesstest
