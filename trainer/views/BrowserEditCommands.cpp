// The View menu's zoom and fit commands, the browser's copy, Save As and next comment, and the
// File menu's other prints of the lesson (its pages, from the caret's page, in capitals, reduced,
// landscaped, note layout, index, the lesson with its index, their previews and the watermark),
// routed from the frame to the lesson browser.
#include "MainFrm.h"
#include "TranscriptBrowserView.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"

namespace {

using Frame = wrenfield::CMainFrame;

// Looks the browser up at the moment of the call and does nothing when the frame has none, so a
// command that arrives without a browser is harmless.
void WithBrowser(Frame& frame, void (CTranscriptBrowserView::*pfn)())
{
    if (CTranscriptBrowserView* view = frame.GetBrowserView())
        (view->*pfn)();
}

// Pairs a browser method with the plainest enabling rule: the command is available while the frame
// has a browser.
WrenfieldCommand BrowserCommand(UINT nID, void (CTranscriptBrowserView::*pfn)())
{
    // The method pointer is captured by value, so the entry stays usable after this function
    // returns. The frame comes in as an argument at each run.
    return {nID, [pfn](Frame& f) { WithBrowser(f, pfn); },
            [](Frame& f, CCmdUI* ui) { ui->Enable(f.GetBrowserView() != nullptr); }};
}

// Like BrowserCommand, with a check mark taken from a second method that reports the toggle's
// present state.
WrenfieldCommand CheckedCommand(UINT nID, void (CTranscriptBrowserView::*pfn)(),
                                int (CTranscriptBrowserView::*pfnChecked)() const)
{
    return {nID, [pfn](Frame& f) { WithBrowser(f, pfn); },
            [pfnChecked](Frame& f, CCmdUI* ui) {
                CTranscriptBrowserView* view = f.GetBrowserView();
                ui->Enable(view != nullptr);
                // The null test comes before the call, so without a browser the item is disabled
                // and unchecked. A nonzero state of whatever value becomes 1.
                ui->SetCheck(view != nullptr && (view->*pfnChecked)() ? 1 : 0);
            }};
}

// Constructed during static initialisation, before a frame exists. The entries therefore hold
// functions that receive the frame later, and building the table must not touch a window.
const CWrenfieldCommandRegistration g_browserEdit{
    BrowserCommand(ID_VIEW_ZOOM_IN, &CTranscriptBrowserView::ZoomIn),
    BrowserCommand(ID_VIEW_ZOOM_OUT, &CTranscriptBrowserView::ZoomOut),
    BrowserCommand(ID_VIEW_ZOOM_NORMAL, &CTranscriptBrowserView::ZoomNormal),
    CheckedCommand(ID_VIEW_AUTO_ZOOM, &CTranscriptBrowserView::ToggleAutoZoom, &CTranscriptBrowserView::IsAutoZoom),
    CheckedCommand(ID_VIEW_AUTO_WRAP, &CTranscriptBrowserView::ToggleAutoWrap, &CTranscriptBrowserView::IsAutoWrap),
    {ID_BROWSER_COPY, [](Frame& f) { WithBrowser(f, &CTranscriptBrowserView::OnEditCopy); },
     [](Frame& f, CCmdUI* ui) {
         // Copy needs more than a browser: the view decides for itself whether the command
         // applies. Without a view nobody would set the state, so it is disabled here.
         if (CTranscriptBrowserView* view = f.GetBrowserView())
             view->OnUpdateEditCopy(ui);
         else
             ui->Enable(FALSE);
     }},
    {ID_BROWSER_SAVE_AS, [](Frame& f) { WithBrowser(f, &CTranscriptBrowserView::OnFileSaveAs); },
     [](Frame& f, CCmdUI* ui) {
         // Save As leaves its state to the view in the same way, with the same fallback.
         if (CTranscriptBrowserView* view = f.GetBrowserView())
             view->OnUpdateSaveAs(ui);
         else
             ui->Enable(FALSE);
     }},
    BrowserCommand(ID_BROWSER_NEXT_COMMENT, &CTranscriptBrowserView::OnNextComment),
    BrowserCommand(ID_FILE_PRINT_PAGES, &CTranscriptBrowserView::PrintLesson),
    BrowserCommand(ID_FILE_PREVIEW_PAGES, &CTranscriptBrowserView::PreviewLesson),
    BrowserCommand(ID_FILE_PRINT_FROM_CARET, &CTranscriptBrowserView::PrintFromCaretPage),
    BrowserCommand(ID_FILE_PRINT_CAPITALS, &CTranscriptBrowserView::PrintCapitals),
    BrowserCommand(ID_FILE_PRINT_REDUCED, &CTranscriptBrowserView::PrintReduced),
    BrowserCommand(ID_FILE_PREVIEW_REDUCED, &CTranscriptBrowserView::PreviewReduced),
    BrowserCommand(ID_FILE_PRINT_LAN_REDUCED, &CTranscriptBrowserView::PrintLanReduced),
    BrowserCommand(ID_FILE_PREVIEW_LAN_REDUCED, &CTranscriptBrowserView::PreviewLanReduced),
    BrowserCommand(ID_FILE_PRINT_NOTE_LAYOUT, &CTranscriptBrowserView::PrintNoteLayout),
    BrowserCommand(ID_FILE_PREVIEW_NOTE_LAYOUT, &CTranscriptBrowserView::PreviewNoteLayout),
    BrowserCommand(ID_FILE_PRINT_INDEX, &CTranscriptBrowserView::PrintLessonIndex),
    BrowserCommand(ID_FILE_PREVIEW_INDEX, &CTranscriptBrowserView::PreviewLessonIndex),
    BrowserCommand(ID_FILE_PRINT_TRANSCRIPT_AND_INDEX, &CTranscriptBrowserView::PrintLessonAndIndex),
    BrowserCommand(ID_FILE_WATERMARK, &CTranscriptBrowserView::OnFileWatermark),
};

}  // namespace
