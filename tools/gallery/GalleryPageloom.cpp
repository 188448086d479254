// The transcript view library: the base view drawing a sample transcript at zoom 100 and 200,
// and its dialogs.
#include "Gallery.h"

#include "CaretSizeDlg.h"
#include "KRBookmarksDlg.h"
#include "KRGeneralDlg.h"
#include "TessPrintDlg.h"
#include "SampleTranscriptView.h"
#include "SampleViewFrame.h"

#include "ui/printer.h"
#include "ui/qtui.h"

#include <memory>

namespace {

// Puts sample transcripts on screen in a view, in a frame with a bookmark pane and in several
// dialogs, and captures each. Windows made with new are ended through DestroyWindow and not
// deleted, while documents and dialogs are locals. State such as selection, caret and zoom is
// written into the objects before they are shown, and Settle runs before a window is captured.
// Bookmarks take their ID from the document, and that ID then ties the command in the text to the
// bookmark.
void ShootView(tessgallery::CCamera& camera, int nZoom, const char* suffix)
{
    CSampleTranscriptDoc doc(2);
    auto* view = new CSampleTranscriptView(&doc);  // a view deletes itself when its window goes
    view->m_nZoom = nZoom;
    view->m_posTop = CDocPosition(0, 0, 0);
    view->m_posSelStart = CDocPosition(0, 1, 4);
    view->m_posSelEnd = CDocPosition(0, 2, 21);
    view->m_posCaret = view->m_posSelEnd;
    view->m_posHighStart = CDocPosition(0, 7, 4);
    view->m_posHighEnd = CDocPosition(0, 7, 8);
    view->m_crHighlight = RGB(255, 255, 0);
    view->Create(nullptr, "Transcript", 0, CRect(0, 0, 860, 520), nullptr, AFX_IDW_PANE_FIRST);
    view->m_bHasFocus = 1;
    view->GetWidget()->show();
    tessgallery::Settle();
    camera.Window(view, suffix);
    view->DestroyWindow();
}

TESS_GALLERY_ENTRY("transcript-view", [](tessgallery::CCamera& camera) {
    ShootView(camera, 100, nullptr);
    ShootView(camera, 200, "zoom200");
});

// The frame in bookmark mode: the pane beside the view, its caret on a bookmarked line (one
// scrollable line, the bookmark's text selected in the view), then unfocused (wrapped, cut).
TESS_GALLERY_ENTRY("transcript-frame", [](tessgallery::CCamera& camera) {
    // Declared first so that a temporary application outlives the document and the rest of the
    // entry. An application that already exists is used as it is.
    std::unique_ptr<CWinApp> app;
    if (AfxGetApp() == nullptr)
        app = std::make_unique<CWinApp>();
    CSampleTranscriptDoc doc(2);
    const struct { int line; const char* text; } marks[] = {
        {1, "Witness states her name"},
        {3, "Where she was on March 3rd: the warehouse on Delmore Street until nine"},
        {4, "Others present"},
        {7, "Shipment arrived in two trucks shortly after eight in the evening, as she saw it"},
    };
    for (const auto& m : marks) {
        CDocPosition pos(0, m.line, 0);
        // Col() gives access to the column itself, so this moves the position to the end of the
        // line's text.
        pos.Col() = doc.LineGetTextLength(pos);
        const int id = doc.AddBookmark(m.text);
        doc.LineInsertCommand(pos, 'K', id);
        // The column at the end of the text doubles as the length to select: on a line of 30
        // characters both are 30, which covers the whole line.
        doc.SetBookmarkCharsSelected(id, pos.Col());
    }
    auto* frame = new CSampleViewFrame(&doc);  // the frame deletes itself when its window goes
    if (!frame->CreateSample(CRect(0, 0, 1100, 560)))
        return;
    // The old main window is kept and put back before the frame is destroyed, so the application
    // is not left pointing at a deleted frame.
    CWnd* oldMain = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = frame;
    frame->m_bBookmarkMode = 1;
    frame->EnableBookmarksMode(1, false);
    frame->ShowWindow(SW_SHOW);
    frame->GetWidget()->activateWindow();
    tessgallery::Settle();
    CDocPosition caret(0, 3, 0);
    caret.Col() = doc.LineGetTextLength(caret);
    frame->SetBookmarkCaretPos(caret);
    tessgallery::Settle();
    camera.Window(frame);
    // Moving the focus to the view takes it from the pane, which changes how the pane draws its
    // bookmark for the second capture.
    frame->GetEditWindow()->SetFocus();
    tessgallery::Settle();
    camera.Window(frame, "wrapped");
    AfxGetApp()->m_pMainWnd = oldMain;
    frame->DestroyWindow();
});

TESS_GALLERY_ENTRY("caret-size", [](tessgallery::CCamera& camera) {
    CCaretSizeDlg dlg(49);
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("general-entry", [](tessgallery::CCamera& camera) {
    CKRGeneralDlg dlg;
    dlg.m_strTitle = "Add a Bookmark";
    dlg.m_strPrompt = "Description";
    dlg.m_strText = "the witness identifies the exhibit";
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("bookmark-list", [](tessgallery::CCamera& camera) {
    CSampleTranscriptDoc doc(2);
    CKRBookmarksDlg dlg(&doc);
    const struct { const char* text; CDocPosition pos; } marks[] = {
        {"Exhibit 4 offered", CDocPosition(0, 2, 0)},
        {"Objection, hearsay", CDocPosition(0, 6, 3)},
        {"Recess", CDocPosition(1, 1, 0)},
    };
    for (const auto& m : marks) {
        // One ID links three places: the document's bookmark, the 'K' command in the text and the
        // row in the dialog. The dialog is given its rows here explicitly, so each mark has to be
        // added to both.
        const int id = doc.AddBookmark(m.text);
        doc.LineInsertCommand(m.pos, 'K', id);
        dlg.AddBookmark(id, m.pos, m.text);
    }
    camera.Modal([&] { dlg.DoModal(); });
});

TESS_GALLERY_ENTRY("duplex-printing", [](tessgallery::CCamera& camera) {
    CPrintDuplexOperationDlg dlg;
    dlg.m_nDuplexMode = 2;
    camera.Modal([&] { dlg.DoModal(); });
});

// The print dialog as the transcript's print loop opens it: pages chosen, the list "1-12".
struct CPrintDlgPrinter : IPrinterSource
{
    // The figures have to agree with each other: 2550 by 3300 dots at 300 dots per inch is 8.5 by
    // 11 inches, the letter size named above them.
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Gallery printer";
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 300;
        out.sizePaper = CSize(2550, 3300);
        return TRUE;
    }
};

TESS_GALLERY_ENTRY("transcript-print-dialog", [](tessgallery::CCamera& camera) {
    CPrintDlgPrinter printer;
    // The scope is declared after the printer and so ends before it, which keeps the installed
    // source valid for as long as it is in use.
    CPrinterSourceScope scope(&printer);
    CQtUserInterface ui;
    CUIScope uiScope(&ui);
    CTessPrintDlg dlg(FALSE, PD_PAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE);
    // The range text and the numeric fields are separate and are kept in step: "1-12" matches from
    // 1 and to 12, which also lie within the minimum and maximum.
    dlg.SetPageRange("1-12");
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 12;
    dlg.m_pd.nFromPage = 1;
    dlg.m_pd.nToPage = 12;
    camera.Modal([&] { dlg.DoModal(); });
});

}  // namespace
