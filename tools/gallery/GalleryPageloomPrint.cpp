// The transcript view's print settings: the schematic page alone, the watermark settings, the
// multi-up settings of each layout and the reduced header / footer editor.
#include "Gallery.h"

#include "SampleTranscriptView.h"
#include "print/PrintReducedDlg.h"
#include "print/SchematicPagePreviewWnd.h"
#include "print/WatermarkDlg.h"

#include "ui/printer.h"

namespace {

// Captures the print setting dialogs and the page preview against a fixed letter printer, so paper
// size and resolution do not depend on the machine. Entries that need the printer install it
// through a scope before creating their windows, and the scope ends before the printer does. The
// preview pages are child windows configured field by field, while the dialogs are filled and run
// through the camera.
struct CLetterPrinter : IPrinterSource
{
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Gallery printer";
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 300;
        out.sizePaper = CSize(2550, 3300);
        return TRUE;
    }
};

TESS_GALLERY_ENTRY("schematic-page", [](tessgallery::CCamera& camera) {
    CLetterPrinter printer;
    CPrinterSourceScope scope(&printer);
    CWnd host;
    host.Create(nullptr, "Schematic page", 0, CRect(0, 0, 420, 300), nullptr, 0);
    CSchematicPagePreviewWnd pages[2];
    for (int i = 0; i < 2; ++i)
    {
        CSchematicPagePreviewWnd& p = pages[i];
        // With i = 0 the page spans x 10 to 205, and with i = 1 it spans 215 to 410. That leaves
        // 10 pixels between the pages and fits both in the host's width of 420.
        p.Create(CRect(10 + i * 205, 10, 205 + i * 205, 290), &host, 100 + i);
        p.m_bShowMargins = p.m_bShowTextLines = p.m_bShowGutter = 1;
        p.m_fLeftMargin = p.m_fRightMargin = 1.0f;
        p.m_fTopMargin = p.m_fBottomMargin = 1.0f;
        p.m_fGutter = 0.5f;
        if (i == 0)
        {
            // A reduced sheet: header and footer areas, a black border around the text.
            p.m_bShowHeader = p.m_bShowFooter = p.m_bShowBorder = 1;
            // The header ends at 0.5 and the page number is at 0.6, so both stay above the text,
            // which starts at the top margin of 1.0.
            p.m_fHeaderTop = 0.2f;
            p.m_fHeaderBottom = 0.5f;
            p.m_fFooterTop = 10.5f;
            p.m_fFooterBottom = 10.8f;
            p.m_bShowPageNumber = 1;
            p.m_fPageNumberX = 3.5f;
            p.m_fPageNumberY = 0.6f;
        }
        else
        {
            // Two columns, a rounded border in the border colour and a top gutter.
            p.m_nColumns = 2;
            p.m_nGutterType = 1;
            p.m_bShowBorder = 1;
            p.m_nBorderStyle = 1;
            p.m_crBorder = RGB(0, 0, 160);
            // At 0.75 the border falls between the page edge and the 1.0 margins, clear of the
            // text.
            p.m_fBorderLeft = p.m_fBorderRight = p.m_fBorderTop = p.m_fBorderBottom = 0.75f;
        }
        // Both calls come after the last field is set, so they work on the finished settings of
        // either branch.
        p.Init();
        p.Refresh();
    }
    host.GetWidget()->show();
    tessgallery::Settle();
    camera.Window(&host);
    // Destroying the host here also takes down its child pages while their C++ objects still
    // exist.
    host.DestroyWindow();
});

TESS_GALLERY_ENTRY("watermark-settings", [](tessgallery::CCamera& camera) {
    CLetterPrinter printer;
    CPrinterSourceScope scope(&printer);
    CWatermarkDlg dlg;
    dlg.m_bPrintWatermark = 1;
    dlg.m_strText = "DRAFT";
    dlg.m_nSize = 2;
    dlg.m_nShade = 2;
    dlg.m_nOrientation = 3;
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("reduced-print-settings", [](tessgallery::CCamera& camera) {
    CLetterPrinter printer;
    CPrinterSourceScope scope(&printer);
    const struct
    {
        const char* caption;
        int note, portrait;
        const char* suffix;
    } layouts[] = {
        {"Print Reduced Transcript", 0, 1, nullptr},
        {"Print Landscaped Reduced Transcript", 0, 0, "landscaped"},
        {"Print Margent Transcript", 1, 1, "margent"},
    };
    for (const auto& l : layouts)
    {
        // A new document and dialog for each layout keep changes made in one pass out of the next.
        CSampleTranscriptDoc doc(2);
        CPrintReducedDlg dlg(l.caption, &doc, l.note);
        // Set after construction, so it replaces whatever the constructor chose.
        dlg.m_bPortrait = l.portrait;
        camera.Modal([&] { dlg.DoModal(); }, {}, l.suffix);
    }
});

TESS_GALLERY_ENTRY("reduced-header-footer", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(2);
    CTessStringGroup lines;
    // Lines are inserted in order, each index being the number of lines already in the group.
    lines.InsertLine(0, CTessString("STATE v. QUADE", 0));
    lines.InsertLine(1, CTessString("Deposition of Marta Ellison Quade", 0));
    CReducedHeaderFooterDlg dlg(0, 0);
    dlg.SetLines(lines, &doc);
    dlg.SetTextSize(10800, 720);
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
