// The dialogs of the transcript document model, each opened the way the programs open them.
#include "Gallery.h"

#include "model/TranscriptDoc.h"
#include "storage/DocDialogs.h"
#include "ui/printer.h"

namespace {

// A printer for the entries that need one, whatever the machine has.
struct CGalleryPrinter : IPrinterSource
{
    // The size is in dots at this resolution: 5100 / 600 = 8.5 inches and 6600 / 600 = 11 inches.
    // Changing the resolution means changing the size with it.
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
        // The document lives on the stack, so the framework must not delete it when its last view
        // goes.
        m_bAutoDelete = FALSE;
        CTessFont font;
        font.SetUnderlineStyle(CTessFont::UnderlineDotted);
        font.SetSuperscript(1);
        // Added once its underline and superscript are set, so the document receives the finished
        // font.
        AddFont(font);
    }
};

TESS_GALLERY_ENTRY("transcript-font", [](tessgallery::CCamera& camera) {
    CGalleryPrinter printer;
    // The printer source is in place before the document is constructed, and is removed only after
    // the document is gone.
    CPrinterSourceScope scope(&printer);
    CGalleryDoc doc;
    camera.Modal([&] { doc.GetNewFont(0, nullptr, "Question Font"); });
});

TESS_GALLERY_ENTRY("transcript-doc-options", [](tessgallery::CCamera& camera) {
    CKRDocOptionsDlg dlg;
    // The dialog is given no document, so what it shows at opening comes from its constructor and
    // these assignments.
    dlg.m_dCPI = 10;
    dlg.m_dCPL = 65;
    dlg.m_strAudioFile = "/home/reporter/Transcripts/Hearing 2024-05-17/hearing.dm";
    dlg.m_strExhibitsFile = "/home/reporter/Transcripts/Hearing 2024-05-17/exhibits.pdf";
    dlg.m_bAllowPrinting = dlg.m_bAllowReducedPrinting = dlg.m_bAllowIndexPrinting = 1;
    dlg.m_bShowQuestionNumbers = 1;
    dlg.m_nStartingNumber = 1;
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("transcript-save-read-only", [](tessgallery::CCamera& camera) {
    CSaveReadOnlyDlg dlg("/home/reporter/Transcripts/Hearing 2024-05-17.trn");
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
