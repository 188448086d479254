// The trainer's volume popup, and its frame with the tool bar at the top where the logo stands.
#include "Gallery.h"

#include "VolumeDlg.h"

namespace {

using tessgallery::CCamera;

TESS_GALLERY_ENTRY("wrenfield-volume-popup", [](CCamera& camera) {
    CVolumeDlg dlg;
    if (!dlg.Create(nullptr))
        return;
    dlg.SetVolumeValues(65, 100);
    dlg.ShowWindow(SW_SHOWNOACTIVATE);
    tessgallery::Settle();
    camera.Window(&dlg);
    dlg.DestroyWindow();
});

}  // namespace

// The frame with its tool bar at the top, where the logo stands right of the level meter.
#include "RavelinApp.h"
#include "SampleLesson.h"
#include "WrenfieldRes.h"
#include "afx/path.h"
#include "settings/TessalyData.h"
#include "shell/MainFrm.h"

namespace {

TESS_GALLERY_ENTRY("wrenfield-toolbar-top", [](CCamera& camera) {
    const CString folder = CTessalyData().GetUserDir();
    AfxCreateFolders(folder);
    const CString path = folder + "\\Gallery Lesson.cvx";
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
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    frame->GetWidget()->resize(960, 560);
    const bool wasTop = frame->m_bToolBarTop != 0;
    if (!wasTop)
        frame->SendMessage(WM_COMMAND, ID_VIEW_TOGGLE_TOOLBAR_POSITION, 0);
    frame->UpdateCommandUI();
    tessgallery::Settle();
    camera.Window(frame);
    if (!wasTop)
        frame->SendMessage(WM_COMMAND, ID_VIEW_TOGGLE_TOOLBAR_POSITION, 0);
    frame->DestroyWindow();
    tessgallery::Settle();
    app.ExitInstance();
});

}  // namespace
