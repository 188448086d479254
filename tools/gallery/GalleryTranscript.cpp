// The dialogs of the transcript document model, each opened the way the programs open them.
#include "Gallery.h"

#include "model/TranscriptDoc.h"
#include "ui/printer.h"

namespace {

// A printer for the entries that need one, whatever the machine has.
struct CGalleryPrinter : IPrinterSource
{
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Gallery printer";
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 600;
        out.sizePaper = CSize(5100, 6600);
        return TRUE;
    }
};

class CGalleryDoc : public CTranscriptDoc
{
public:
    CGalleryDoc()
    {
        m_bAutoDelete = FALSE;
        CTessFont font;
        font.SetUnderlineStyle(CTessFont::UnderlineDotted);
        font.SetSuperscript(1);
        AddFont(font);
    }
};

TESS_GALLERY_ENTRY("transcript-font", [](tessgallery::CCamera& camera) {
    CGalleryPrinter printer;
    CPrinterSourceScope scope(&printer);
    CGalleryDoc doc;
    camera.Modal([&] { doc.GetNewFont(0, nullptr, "Question Font"); });
});

}  // namespace
