// The trainer's theory-view dialogs on a small lesson: the instructor comments (as the student
// and as the instructor sees them) and the outline export result.
#include "Gallery.h"

#include "CorvanaStenoView.h"
#include "shell/MainFrm.h"
#include "OutlineExport.h"
#include "RavelinApp.h"
#include "SampleLesson.h"
#include "StenoCommentsDlg.h"
#include "afx/path.h"
#include "settings/TessalyData.h"

#include <functional>

namespace {

using tessgallery::CCamera;

// Runs fn with the theory view of the trainer started on a sample lesson.
void WithTheoryView(const std::function<void(CCorvanaStenoView&)>& fn)
{
    const CString folder = CTessalyData().GetUserDir();
    AfxCreateFolders(folder);
    const CString path = folder + "\\Theory Lesson.cvx";
    // When the lesson can't be written, fn is never called and the entry takes no picture.
    if (!WriteSampleLesson(path, {"Every word of this lesson has its strokes beside it."}))
        return;
    CRavelinApp app;
    std::string fsPath;
    AfxPathToFs(path, fsPath);
    char name[] = "Wrenfield";
    // Laid out like the argv of main: program name, file to open and a closing null that the count
    // of 2 leaves out. The second item points into fsPath, so that string must not change from
    // here on.
    char* args[] = {name, fsPath.data(), nullptr};
    app.SetCommandLineArgs(2, args);
    if (!app.InitInstance())
        return;
    auto* frame = dynamic_cast<wrenfield::CMainFrame*>(app.m_pMainWnd);
    // The cast gives null for a missing main window or one of another type. Then fn is skipped,
    // but the app is still shut down below.
    if (frame != nullptr && frame->GetTheoryView() != nullptr)
        fn(*frame->GetTheoryView());
    // The frame is destroyed before ExitInstance, while the app object is still alive.
    if (frame != nullptr)
        frame->DestroyWindow();
    tessgallery::Settle();
    app.ExitInstance();
}

TESS_GALLERY_ENTRY("instructor-comments", [](CCamera& camera) {
    WithTheoryView([&](CCorvanaStenoView& view) {
        CTranscriptDoc* doc = view.GetDocument();
        // Takes the second raw stroke where there is one: with 12 strokes the index is 1, with a
        // single stroke 0.
        const int raw = doc->GetNumRawStrokes() > 1 ? 1 : 0;
        // info is a copy, so the comment reaches the document only through SetRawTranInfo.
        CDocTranInfo info = doc->GetRawTranInfo(raw);
        info.SetComment("Write \"word\" in one stroke: the W and the R-D ending come together.");
        doc->SetRawTranInfo(raw, info);
        // Both passes show the same stroke and comment. Pass 0 is the student's picture, without a
        // suffix, and pass 1 the instructor's.
        for (int admin : {0, 1}) {
            CStenoCommentsDlg dlg(admin, &view);
            dlg.SetStroke(doc, raw, view.GetStenoLayout());
            dlg.Create(IDD_STENO_COMMENTS, &view);
            tessgallery::Settle();
            camera.Window(&dlg, admin ? "admin" : nullptr);
            dlg.DestroyWindow();
        }
    });
});

TESS_GALLERY_ENTRY("export-outline", [](CCamera& camera) {
    const struct
    {
        BOOL rtf, dict;
        const char* suffix;
    } cases[] = {{TRUE, TRUE, nullptr}, {FALSE, TRUE, "rtf-failed"}};
    for (const auto& c : cases) {
        CExportOutlineDlg dlg;
        dlg.m_bRtfOk = c.rtf;
        dlg.m_bDictOk = c.dict;
        dlg.Create(IDD_EXPORT_OUTLINE);
        tessgallery::Settle();
        camera.Window(&dlg, c.suffix);
        dlg.DestroyWindow();
    }
});

}  // namespace
