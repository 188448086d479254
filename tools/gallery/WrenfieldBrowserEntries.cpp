// The trainer's lesson browser on the sample lesson: at zoom 100 with the caret's stroke marked
// and a selection, at zoom 200, and with time stamps beside the line numbers while three lines
// are highlighted as the audio plays them.
#include "Gallery.h"

#include "shell/MainFrm.h"
#include "RavelinApp.h"
#include "SampleLesson.h"
#include "TranscriptBrowserView.h"
#include "afx/path.h"
#include "settings/TessalyData.h"

namespace {

using tessgallery::CCamera;

TESS_GALLERY_ENTRY("wrenfield-browser", [](CCamera& camera) {
    const CString folder = CTessalyData().GetUserDir();
    AfxCreateFolders(folder);
    const CString path = folder + "\\Gallery Browser Lesson.cvx";
    if (!WriteSampleLesson(path, SampleLessonParagraphs()))
        return;
    CRavelinApp app;
    std::string fsPath;
    AfxPathToFs(path, fsPath);
    char name[] = "Wrenfield";
    char* args[] = {name, fsPath.data(), nullptr};
    app.SetCommandLineArgs(2, args);
    if (!app.InitInstance())
        return;
    auto* frame = dynamic_cast<wrenfield::CMainFrame*>(app.m_pMainWnd);
    CTranscriptBrowserView* view = frame ? frame->GetBrowserView() : nullptr;
    if (view == nullptr)
        return;
    frame->GetWidget()->resize(960, 560);
    view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 0, 11);
    view->m_posSelStart = CDocPosition(0, 2, 5);
    view->m_posSelEnd = CDocPosition(0, 2, 20);
    frame->UpdateCommandUI();
    tessgallery::Settle();
    camera.Window(frame);

    view->m_nZoom = 200;
    view->CalcCurrentFont();
    view->Invalidate(FALSE);
    tessgallery::Settle();
    camera.Window(frame, "zoom200");

    view->m_nZoom = 100;
    view->m_posSelStart = view->m_posSelEnd = view->m_posCaret;
    view->SetShowTimestamps(1);
    view->FollowAudio(4000);
    tessgallery::Settle();
    camera.Window(frame, "timestamps");
    view->SetShowTimestamps(0);

    frame->DestroyWindow();
    tessgallery::Settle();
    app.ExitInstance();
});

}  // namespace
