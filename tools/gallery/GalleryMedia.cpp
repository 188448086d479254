// The media dialogs: the options of a media thread, its advanced options, the recording file
// type, and the progress window of a media edit.
#include "Gallery.h"

#include "media/TessMediaDlgs.h"
#include "media/TessMediaThread.h"

namespace {

TESS_GALLERY_ENTRY("media-options", [](tessgallery::CCamera& camera) {
    CTessMediaThread thread;
    thread.SetPlaybackSpeed(62, nullptr);
    DWORD colour = RGB(255, 255, 0);
    camera.Modal([&] { thread.GetUserOptions(nullptr, nullptr, 1, colour); });
});

TESS_GALLERY_MODAL("media-advanced", [] {
    CTessMediaAdvancedDlg dlg;
    dlg.m_bAudioMeter = 1;
    dlg.m_nMonitorTime = 500;
    dlg.DoModal();
}());

TESS_GALLERY_MODAL("media-record-format", CRecordFormatDlg().DoModal());

TESS_GALLERY_ENTRY("media-progress", [](tessgallery::CCamera& camera) {
    CProgressDlg dlg;
    dlg.Create(IDD_MEDIA_PROGRESS);
    dlg.SetNumStages(2);
    dlg.BeginStage("Pasting audio data", 0, 400);
    dlg.SetStageProgress(150);
    dlg.UpdateProgress();
    camera.Window(&dlg);
    dlg.DestroyWindow();
});

}  // namespace
