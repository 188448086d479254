// The trainer in the gallery: its main frame on a small lesson, with the arrangements of its
// three panes that Toggle Views steps through.
#include "Gallery.h"

#include "RavelinApp.h"
#include "SampleLesson.h"
#include "WrenfieldRes.h"
#include "afx/path.h"
#include "settings/TessalyData.h"

namespace {

using tessgallery::CCamera;

TESS_GALLERY_ENTRY("wrenfield-frame", [](CCamera& camera) {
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
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    frame->GetWidget()->resize(960, 560);
    frame->UpdateCommandUI();
    tessgallery::Settle();
    camera.Window(frame);
    // Theory with translations and the practice column, then the browser with it.
    const struct
    {
        int presses;
        const char* suffix;
    } steps[] = {{1, "theory-practice"}, {2, "browser-practice"}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.presses; ++i)
            frame->SendMessage(WM_COMMAND, ID_VIEW_TOGGLE_VIEWS, 0);
        frame->UpdateCommandUI();
        tessgallery::Settle();
        camera.Window(frame, s.suffix);
    }
    frame->DestroyWindow();
    tessgallery::Settle();
    app.ExitInstance();
});

TESS_GALLERY_MODAL("wrenfield-about", wrenfield::CAboutDlg().DoModal());

}  // namespace
