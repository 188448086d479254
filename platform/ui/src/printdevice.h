#pragma once
// The printer behind printer contexts (shared by a context and those attached to its handle).
#include "ui/print.h"

#include <QPainter>
#include <QPrinter>

#include <memory>

struct AFX_PRINTER_DEVICE
{
    ~AFX_PRINTER_DEVICE();

    AFX_PRINTER_DEFAULTS settings;
    std::unique_ptr<QPrinter> printer;
    int resX = 600, resY = 600;
    CSize sizePaper;     // device pixels
    CRect rectPrintable; // within the paper, device pixels

    // The job in progress.
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<CAtomicFile> file;
    bool inDoc = false;
    bool inPage = false;
    bool anyPage = false;
    CDC* pPageDC = nullptr;  // the context drawing the open page
    CString strError;        // why the last step failed
};

// Device capabilities of a printer (GetDeviceCaps indexes).
int AfxPrinterDeviceCaps(const AFX_PRINTER_DEVICE& device, int nIndex);
