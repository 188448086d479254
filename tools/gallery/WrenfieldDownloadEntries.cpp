// The trainer's lesson download dialogs and its Daily Pointers, with a sample lesson tree.
#include "Gallery.h"

#include "FtpManager.h"
#include "FtpOpenDlg.h"
#include "TipDlg.h"
#include "model/TranscriptDoc.h"
#include "settings/TessalyData.h"

#include "afx/file.h"
#include "afx/path.h"

#include <QApplication>
#include "afx/profile.h"
#include "afx/ui_service.h"
#include "ui/qtui.h"

namespace {

using tessgallery::CCamera;

// A manager with a lesson tree and no server: nothing starts.
class CSampleManager : public CFtpManager {
public:
    CSampleManager() : CFtpManager(CServer{"", 21, "", CTessalyData().GetWrenfieldTranscriptDir()}) {
        // Folder names are appended to root below without a separator, so m_localRoot has to end
        // in one.
        const std::string root = m_localRoot;
        auto add = [this](TEntries& list, const char* name, const std::string& local, bool folder, bool missing) {
            m_client.CreateLocalWrenfieldFile(CString(name), local, 4096, folder, list);
            // This relies on the call above having appended the new entry to the end of list. The
            // pointer returned is a copy that reaches the same entry, so filling
            // level1->m_children fills the tree itself.
            list.back()->m_bMissing = missing;
            return list.back();
        };
        auto level1 = add(m_vecFiles, "Level 1", root, true, false);
        add(level1->m_children, "Lesson 01 - Short vowels.cvx", root + "Level 1\\", false, false);
        add(level1->m_children, "Lesson 02 - Long vowels.cvx", root + "Level 1\\", false, false);
        // Missing lessons get an empty local path and the missing flag; lessons already present
        // get their folder.
        add(level1->m_children, "Lesson 03 - Phrases.cvx", "", false, true);
        add(level1->m_children, "Lesson 04 - Numbers.cvx", "", false, true);
        // A hex escape takes in every hex digit that follows. It ends here because "o" is not one;
        // a letter from a to f would become part of the character.
        add(level1->m_children, "Le\xE7on 05 - Accents.cvx", "", false, true);
        auto level2 = add(m_vecFiles, "Level 2", root, true, false);
        add(level2->m_children, "Speed 60.cvx", "", false, true);
        add(m_vecFiles, "Trial Lessons", root, true, false);
        m_nNewLessons = 3;
        // The stored folder is the Level 1 path without a closing backslash, unlike the paths
        // given to its lessons.
        AfxGetAppProfile()->WriteProfileString("History", "Last Folder", (root + "Level 1").c_str());
    }
    // This body runs before the base class destructor, which therefore finds the listing finished
    // and no download under way, even after Sample(false).
    ~CSampleManager() override { m_bListDone = true, m_bDownloadingOne = false; }
    // All three start calls are overridden to do nothing and report false, so a dialog working on
    // this manager starts no transfer through them.
    bool StartListing() override { return false; }
    bool StartDownloadAll() override { return false; }
    bool StartDownloadOne(const TEntry&) override { return false; }
    void Sample(bool listDone) { m_bListDone = listDone; }
    void Notice(const std::string& text) { AddNotice(text); }
};

TESS_GALLERY_ENTRY("lesson-browser", [](CCamera& camera) {
    CSampleManager manager;
    // The list state is set before the dialog is created, so that it opens with the finished tree.
    manager.Sample(true);
    CFtpOpenDlg dlg(&manager);
    dlg.Create(IDD_FTP_OPEN);
    camera.Window(&dlg);
    dlg.DestroyWindow();

    // The same manager serves again with its list marked unfinished. The first dialog's window is
    // already destroyed, so only the second one shows the loading state.
    manager.Sample(false);
    CFtpOpenDlg loading(&manager);
    loading.Create(IDD_FTP_OPEN);
    camera.Window(&loading, "loading");
    loading.DestroyWindow();
});

TESS_GALLERY_ENTRY("lesson-browser-notices", [](CCamera& camera) {
    CSampleManager manager;
    manager.Sample(true);
    const std::string root = AfxNormalizePath(CTessalyData().GetWrenfieldTranscriptDir()).GetString();
    manager.Notice("The lesson server lists more than 10000 entries in the folder \"Level 3\"; only the first 10000 "
                   "are shown.");
    manager.Notice("The list of the folder \"Speed\" could not be read: the server stopped sending it (nothing came "
                   "for 10 seconds).");
    manager.Notice("2 names in the folder \"Level 2\" cannot be used and were left out:\n    \"evil\\u{202E}xvc.cvx\": "
                   "its name holds a character that reverses the text around it\n    \"bell\\u{0007}.cvx\": its name "
                   "holds a control character");
    manager.Notice(root + "/Level 2/Speed 60.cvx was not downloaded: the server gives its size as 50.0 GB, more than "
                          "the 4.0 GB one lesson file may have.");
    CQtUserInterface ui;
    CUIScope scope(&ui);
    camera.Modal([&] {
        CFtpOpenDlg dlg(&manager);
        dlg.Create(IDD_FTP_OPEN);
        // The picker tells what waits once its own loop runs.
        for (int i = 0; i < 300; ++i) {
            // Each round handles events for at most 10 ms, so 300 rounds limit the wait to about
            // three seconds.
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            // Rounds 0 to 20 never end the loop, which leaves time for a message box to appear.
            // From round 21 on, the loop stops as soon as no modal widget is active.
            if (i > 20 && !QApplication::activeModalWidget()) break;
        }
        dlg.DestroyWindow();
    });
});

TESS_GALLERY_ENTRY("download-lesson", [](CCamera& camera) {
    CSampleManager manager;
    manager.Sample(true);
    const auto lesson = manager.GetFiles().front()->m_children.back();
    manager.m_nFileSize = 48 * 1024;
    manager.m_nReceived = 20 * 1024;
    CFtpDownloadLessonDlg dlg(&manager, lesson);
    dlg.Create(IDD_FTP_DOWNLOAD_LESSON);
    dlg.SetDlgItemText(IDC_FTP_STATUS, "Downloading Lesson 04 - Numbers.cvx     20 of 48 KB");
    auto* progress = static_cast<CProgressCtrl*>(dlg.GetDlgItem(IDC_FTP_PROGRESS));
    // No download runs, so the range and position are set by hand. They repeat the manager's
    // figures and the status text, 20 of 48 KB, which puts the bar at about 42 percent; a change
    // to one has to be made in all three.
    progress->SetRange32(0, 48 * 1024);
    progress->SetPos(20 * 1024);
    dlg.GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
    camera.Window(&dlg);
    dlg.DestroyWindow();
});

TESS_GALLERY_ENTRY("daily-pointers", [](CCamera& camera) {
    AfxCreateFolders(CTessalyData().GetWrenfieldTranscriptDir());
    CTranscriptDoc tips;
    if (tips.OnNewDocument()) {
        CDocPosition pos;
        tips.InsertText(pos,
                        "Keep your wrists level and let your fingers rest lightly on the keys.<"
                        "Write every stroke cleanly before you try to write faster.<<"
                        "Practise the same lesson several times a day.", 0, 0);
        // The dialog is built without arguments, so the document must already be saved under the
        // path that CTipDlg itself names. If no new document could be made, nothing is saved and
        // the dialog still opens.
        tips.SaveRegularStorage(CTipDlg::GetTipsPath(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr);
    }
    camera.Modal([] {
        CTipDlg dlg;
        dlg.m_bAutoDownloadTip = TRUE;
        dlg.DoModal();
    });
});

}  // namespace
