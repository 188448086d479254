// The File menu's lesson printing: the theory view prints the lesson's strokes after its pages,
// previews them, or prints every lesson of a folder.
#include "CorvanaStenoView.h"
#include "MainFrm.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"

namespace {

void WithTheoryView(wrenfield::CMainFrame& frame, void (CTranscriptStenoView::*pfn)())
{
    if (CTranscriptStenoView* view = frame.GetTheoryView())
        (view->*pfn)();
}

const CWrenfieldCommandRegistration g_stenoPrint{
    {ID_FILE_PRINT_LESSON, [](wrenfield::CMainFrame& f) { WithTheoryView(f, &CTranscriptStenoView::PrintCurrentLesson); }, {}},
    // The framework's print command (a print preview's Print button sends it) prints the lesson too.
    {ID_FILE_PRINT, [](wrenfield::CMainFrame& f) { WithTheoryView(f, &CTranscriptStenoView::PrintCurrentLesson); }, {}},
    // The framework's direct print goes through the theory view's own table, which runs the job
    // as that command (the command line's printer, no dialog).
    {ID_FILE_PRINT_DIRECT,
     [](wrenfield::CMainFrame& f) {
         if (CTranscriptStenoView* view = f.GetTheoryView())
             view->OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, nullptr);
     },
     {}},
    {ID_FILE_PREVIEW_LESSON,
     [](wrenfield::CMainFrame& f) { WithTheoryView(f, &CTranscriptStenoView::PreviewCurrentLesson); }, {}},
    {ID_FILE_PRINT_LESSONS_IN_FOLDER,
     [](wrenfield::CMainFrame& f) { WithTheoryView(f, &CTranscriptStenoView::PrintLessonsInFolder); }, {}},
};

}  // namespace
