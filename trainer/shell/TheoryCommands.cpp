// The theory view's commands from the menus, tool bar and keys while another pane is active:
// they act on the theory view (when it is active its own handlers run first).
#include "CorvanaStenoView.h"
#include "MainFrm.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"
#include "media/TessMediaThread.h"

namespace {

// The view is looked up afresh on each call and may be nullptr, so the handlers below test the
// result before using it.
CCorvanaStenoView* Theory(wrenfield::CMainFrame& f)
{
    return f.GetTheoryView();
}

// Greys the item both when there is no theory view and when its current position is not in a
// track.
void EnableInTrack(wrenfield::CMainFrame& f, CCmdUI* ui)
{
    ui->Enable(Theory(f) != nullptr && Theory(f)->IsCurrentInTrack());
}

// Constructing this static object is what registers the entries. An entry whose update handler is
// nullptr stays enabled, so the two web page commands can be chosen without a theory view and then
// do nothing.
const CWrenfieldCommandRegistration g_theory{
    {ID_THEORY_NEXT_COMMENT, [](wrenfield::CMainFrame& f) { if (Theory(f)) Theory(f)->NextCommentOrExplanation(); },
     &EnableInTrack},
    {ID_THEORY_READ_COMMENTS, [](wrenfield::CMainFrame& f) { if (Theory(f)) Theory(f)->OnReadComments(); },
     [](wrenfield::CMainFrame& f, CCmdUI* ui) { ui->Enable(f.CanReadComments()); }},
    {ID_THEORY_PLAY_EXPLANATION, [](wrenfield::CMainFrame& f) { if (Theory(f)) Theory(f)->OnPlayExplanation(); },
     [](wrenfield::CMainFrame& f, CCmdUI* ui) {
         CCorvanaStenoView* v = Theory(f);
         ui->Enable(v != nullptr && v->CanPlayExplanation());
         // The player can be missing even when the view exists, so both are tested before the
         // playing state is read.
         ui->SetCheck(v && v->GetExplanationPlayer() && v->GetExplanationPlayer()->IsPlaying() ? 1 : 0);
     }},
    {ID_THEORY_RECORD_EXPLANATION, [](wrenfield::CMainFrame& f) { if (Theory(f)) Theory(f)->OnRecordExplanation(); },
     [](wrenfield::CMainFrame& f, CCmdUI* ui) {
         CCorvanaStenoView* v = Theory(f);
         // Admin mode governs only the enabling; the check mark follows the player on its own.
         ui->Enable(v != nullptr && v->IsAdminMode());
         ui->SetCheck(v && v->GetExplanationPlayer() && v->GetExplanationPlayer()->IsRecording() ? 1 : 0);
     }},
    {ID_EXPORT_OUTLINE, [](wrenfield::CMainFrame& f) { if (Theory(f)) Theory(f)->ExportOutline(); }, &EnableInTrack},
    {ID_THEORY_MAKE_WEB_PAGE,
     [](wrenfield::CMainFrame& f) {
         if (Theory(f)) {
             // The page and its style sheet are written by separate calls, so both web page
             // commands make both; only the flag differs.
             Theory(f)->ExportHtml(FALSE);
             Theory(f)->ExportHtmlStyleSheet();
         }
     },
     nullptr},
    {ID_THEORY_MAKE_WEB_PAGE_COMMENTS,
     [](wrenfield::CMainFrame& f) {
         if (Theory(f)) {
             Theory(f)->ExportHtml(TRUE);
             Theory(f)->ExportHtmlStyleSheet();
         }
     },
     nullptr},
};

}  // namespace
