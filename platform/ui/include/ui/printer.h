#pragma once
// The application's current printer: its settings (paper, resolution) and a context for
// measuring on it. The printer comes from a replaceable source: the system's default printer,
// or one a test installs.
#include "ui/dc.h"

// Paper size codes of the printer settings.
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_EXECUTIVE = 7;
constexpr short DMPAPER_B5 = 13;
constexpr short DMPAPER_USER = 256;

struct AFX_PRINTER_DEFAULTS
{
    CString strName;
    short nPaperSize = DMPAPER_LETTER;
    int nDpiX = 600;
    int nDpiY = 600;
    CSize sizePaper;     // device pixels, in the orientation below
    short nOrientation = DMORIENT_PORTRAIT;
    CRect rectMargins;   // the unprintable edges of the paper, device pixels
    CString strOutput;   // a file the printer writes (PDF) instead of printing; empty: it prints
};

class IPrinterSource
{
public:
    virtual ~IPrinterSource() = default;
    // FALSE when there is no printer.
    virtual BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) = 0;
    // The printer of that name (the system's: a print-system queue; names compare without
    // case); FALSE when there is none. By default only the source's default printer is known.
    virtual BOOL GetPrinter(const CString& strName, AFX_PRINTER_DEFAULTS& out);
};

// The printer that writes PDF files (each job asks for its file unless one is named): the
// system's source offers it when the machine has no printer, and the print dialogs offer it.
constexpr const char* AFX_PDF_PRINTER_NAME = "PDF File";
BOOL AfxGetPdfPrinterDefaults(AFX_PRINTER_DEFAULTS& out);
BOOL AfxIsPdfPrinter(const CString& strName);

// The settings of the printer named strName in the installed source (the PDF printer by its
// name too); FALSE when there is no such printer.
BOOL AfxGetNamedPrinterDefaults(const CString& strName, AFX_PRINTER_DEFAULTS& out);

// The installed source (the system's default printer unless replaced); the caller keeps ownership.
IPrinterSource* AfxGetPrinterSource();
void AfxSetPrinterSource(IPrinterSource* pSource);

class CPrinterSourceScope
{
public:
    explicit CPrinterSourceScope(IPrinterSource* pSource) : m_prev(AfxGetPrinterSource()) { AfxSetPrinterSource(pSource); }
    ~CPrinterSourceScope() { AfxSetPrinterSource(m_prev); }
    CPrinterSourceScope(const CPrinterSourceScope&) = delete;
    CPrinterSourceScope& operator=(const CPrinterSourceScope&) = delete;

private:
    IPrinterSource* m_prev;
};

// The settings of the current printer (the one the user chose last in a print or print setup
// dialog, else the source's); FALSE without one.
BOOL AfxGetPrinterDeviceDefaults(AFX_PRINTER_DEFAULTS& out);
// Makes a printer the current one for later jobs (its output file is not kept); the choice
// lasts until another is made or the printer source changes.
void AfxSelectPrinter(const AFX_PRINTER_DEFAULTS& printer);
// Makes dc a measuring context of the current printer (its resolution and paper; nothing is
// printed); FALSE without a printer.
BOOL AfxCreatePrinterDC(CDC& dc);
