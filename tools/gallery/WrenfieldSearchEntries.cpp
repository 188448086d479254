// The trainer's search and input dialogs and the audio index, over a sample lesson.
#include "Gallery.h"

#include "AudioIndexDlg.h"
#include "HalvetteDoc.h"
#include "SampleLesson.h"
#include "SearchDlgs.h"
#include "TranscriptBrowserView.h"
#include "afx/path.h"
#include "afx/profile.h"
#include "settings/TessalyData.h"

#include <memory>

namespace {

using tessgallery::CCamera;

// Returns null if the lesson can't be written or opened; opening is tried only after the writing
// worked. The caller owns the document.
std::unique_ptr<CHalvetteDoc> SampleDoc()
{
    const CString folder = CTessalyData().GetUserDir();
    AfxCreateFolders(folder);
    const CString path = folder + "\\Gallery Search Lesson.cvx";
    auto doc = std::make_unique<CHalvetteDoc>();
    if (!WriteSampleLesson(path, SampleLessonParagraphs()) || !doc->OpenCorvanaStorage(path))
        return nullptr;
    return doc;
}

TESS_GALLERY_ENTRY("find-text", [](CCamera& camera) {
    camera.Modal([] {
        CFindTextDlg dlg(1);
        dlg.m_strFind = "lesson";
        dlg.DoModal();
    });
    // The second picture differs from the first only in the constructor argument, and its suffix
    // keeps the two names apart.
    camera.Modal(
        [] {
            CFindTextDlg dlg(0);
            dlg.m_strFind = "lesson";
            dlg.DoModal();
        },
        {}, "all");
});

TESS_GALLERY_MODAL("find-in-context", [] {
    CBooleanFindDlg dlg;
    dlg.m_strPrimary = "lesson";
    dlg.m_strContext = "writer";
    dlg.DoModal();
}());

TESS_GALLERY_ENTRY("find-results", [](CCamera& camera) {
    std::unique_ptr<CHalvetteDoc> doc = SampleDoc();
    if (!doc)
        return;
    for (int bShow : {1, 0}) {
        // The setting is written before each dialog is made: 1 for the plain picture, then 0 for
        // the one named "narrow".
        AfxGetAppProfile()->WriteProfileInt("Context", "Show", bShow);
        camera.Modal(
            [&] {
                CKRFindResultDlg dlg;
                dlg.m_pDoc = doc.get();
                dlg.m_strSearch = "lesson";
                dlg.m_nContextLines = 2;
                // No search runs here. The hits are fixed positions in the sample lesson, so they
                // need another look if its text changes.
                dlg.m_arrHits.Add(CDocPosition(0, 0, 28));
                dlg.m_arrHits.Add(CDocPosition(0, 6, 34));
                dlg.DoModal();
            },
            {}, bShow ? nullptr : "narrow");
    }
    // The loop leaves the setting at 0, so it is put back to 1 for entries that run later on the
    // same profile.
    AfxGetAppProfile()->WriteProfileInt("Context", "Show", 1);
});

TESS_GALLERY_MODAL("go-to-page", [] {
    CFindPageDlg dlg;
    dlg.DoModal();
}());

TESS_GALLERY_MODAL("find-time", [] {
    CFindTimeDlg dlg;
    // A fixed time keeps the picture the same whenever it is taken.
    dlg.m_time = CTime32(2026, 3, 14, 15, 9, 26);
    dlg.DoModal();
}());

TESS_GALLERY_MODAL("audio-index-name", [] {
    CInputDlg dlg;
    dlg.m_strCaption = "Add Audio Index Entry";
    dlg.m_strPrompt = "Name";
    dlg.DoModal();
}());

TESS_GALLERY_MODAL("print-status", [] {
    CPrintStatusDlg dlg;
    dlg.DoModal();
}());

TESS_GALLERY_ENTRY("audio-index", [](CCamera& camera) {
    // The view gets no window here; it serves as the holder of the index entries, and it outlives
    // the dialog that points to it.
    CTranscriptBrowserView view;
    // The positions are the start and end of the passage: "Welcome" runs from 0 to 7, its own
    // length.
    view.m_arrAudioIndex.Add(CAudioIndexEntry("Welcome", {0, 0, 0}, {0, 0, 7}));
    view.m_arrAudioIndex.Add(CAudioIndexEntry("Each word", {0, 2, 0}, {0, 2, 9}));
    view.m_arrAudioIndex.Add(CAudioIndexEntry("Speed and accuracy", {0, 5, 0}, {0, 5, 30}));
    camera.Modal([&] {
        CAudioIndexDlg dlg(&view);
        dlg.DoModal();
    });
});

}  // namespace
