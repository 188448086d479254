// The lesson picker with the real download manager and a server on loopback: once download-all
// ended, every row says what its lesson is now, and the buttons follow; without a server set the
// picker says where one is set, and no login is tried.
#include "FtpOpenDlg.h"

#include "FtpTestSupport.h"

#include "afx/profile.h"
#include "afx/ui_service.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace ftptest;

// Stands in for the program that would open the chosen lesson: it accepts every file and ignores
// browsing, so a test depends only on the picker and the manager.
class LessonHost : public ILessonHost {
public:
    BOOL OpenLessonFile(const CString&) override { return TRUE; }
    void BrowseForLesson() override {}
};

CString Text(CWnd& dlg, int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
}
// The id must belong to a control of the dialog, because the result of GetDlgItem is used without
// a null check.
bool Enabled(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

class FtpPickerRowsTest : public LessonServerTest {
protected:
    // Runs the picker until done(picker) holds, then look(picker), then closes it.
    void WithPicker(CFtpManager& m, const std::function<bool(CFtpOpenDlg&)>& done,
                    const std::function<void(CFtpOpenDlg&)>& look) {
        ASSERT_TRUE(main.Make());
        // The main window starts automatic download when the listing ends there (as the frame does).
        main.onCode = [&](int code, int) {
            if (code == CFtpManager::codeListEnd && m.m_bAutoDownload) m.StartDownloadAll();
        };
        m.SetOwner(main.GetSafeHwnd());
        // Listing begins before the picker exists, and must report success even with an empty host
        // name, as the second test relies on it.
        ASSERT_TRUE(m.StartListing());
        LessonHost host;
        bool looked = false;
        // Captured by value, unlike the locals around it: a timer shot that fires after this
        // method has moved on reads this flag first and returns before touching anything captured
        // by reference.
        auto alive = std::make_shared<bool>(true);
        // The function holds a shared pointer to itself so that it can schedule its own next run.
        // That is a cycle, which is why it is set to nullptr once the picker has closed.
        auto poll = std::make_shared<std::function<void()>>();
        QElapsedTimer t;
        t.start();
        *poll = [&, alive, poll]() {
            if (!*alive) return;
            // Until the picker is the running modal dialog the cast gives null, and the poll
            // simply tries again 10 ms later.
            if (auto* picker = dynamic_cast<CFtpOpenDlg*>(CDialog::GetRunningModal())) {
                if (done(*picker)) {
                    look(*picker);
                    looked = true;
                    picker->EndDialog(IDCANCEL);
                    return;
                }
                // After 60 seconds the picker is closed without a look, so an expected state that
                // never comes fails the test through `looked` instead of hanging it.
                if (t.elapsed() > 60000) {
                    picker->EndDialog(IDCANCEL);
                    return;
                }
            }
            QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(10, *poll);
        // Blocks until the picker ends; the polls run inside its modal loop, so the first one has
        // to be scheduled before this call.
        FtpOpenLesson(m, &main, host);
        *alive = false;
        *poll = nullptr;
        EXPECT_TRUE(looked) << "the picker never came to the expected state";
        // Closing the picker need not end the manager's work. Wait for it here, while the handler
        // that refers to `m` is still in place; `main` belongs to the fixture and outlives the
        // test's manager, so the handler is then removed.
        ASSERT_TRUE(SpinUntil([&] { return m.m_bListDone && !m.m_bDownloadingAll; }));
        main.onCode = nullptr;
    }
    // Each row of the lesson list: name -> status column.
    static std::map<std::string, std::string> Rows(CFtpOpenDlg& picker) {
        std::map<std::string, std::string> rows;
        CListCtrl& list = picker.GetList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows[list.GetItemText(i, 0).GetString()] = list.GetItemText(i, 1).GetString();
        return rows;
    }
    static void Select(CFtpOpenDlg& picker, const char* name) {
        CListCtrl& list = picker.GetList();
        // Sets the selected bit on the matching row and clears it on the others; the mask leaves
        // other state bits alone. A name that is not in the list leaves nothing selected.
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, list.GetItemText(i, 0) == name ? LVIS_SELECTED : 0, LVIS_SELECTED);
        // Called directly so that the buttons match the new selection before the caller reads
        // them.
        picker.OnListItemChanged();
    }
    CProgressSink main;
    CScriptedUI ui;
    // Declared after `ui`, whose address it holds, so it is destroyed first.
    CUIScope scope{&ui};
};

TEST_F(FtpPickerRowsTest, AfterDownloadAllEachRowTellsWhatItsLessonIs) {
    Remote("Level1/A.cvx", "lesson A");
    Remote("Level1/B.cvx", std::string(200 * 1024, 'b'));
    Remote("Level1/Empty.cvx", "");
    Remote("Level1/Gone.cvx", "g");
    Remote("Level1/.claim-Gone.cvx", "none");  // no SIZE, then bytes without end: more than listed
    Local("Level1/Here.cvx", "here");
    StartServer();
    AfxGetAppProfile()->WriteProfileString("History", "Last Folder", LocalShown("Level1"));
    CFtpManager m(Server());
    m.m_bAutoDownload = true;
    std::map<std::string, std::string> rows;
    // Each flag starts as the opposite of what is expected, so the checks below fail if the look
    // never runs.
    bool openA = false, openEmpty = true, downloadEmpty = false;
    CString status, count;
    WithPicker(
        m,
        [&](CFtpOpenDlg& p) {
            // Five rows are the four remote lessons plus Here.cvx, which exists only locally.
            // Waiting for the single message as well makes sure the failures have been reported
            // before anything is read.
            return m.m_bListDone && !m.m_bDownloadingAll && !p.m_bBusyIcon && ui.Messages().size() == 1 &&
                   p.GetList().GetItemCount() == 5;
        },
        [&](CFtpOpenDlg& p) {
            // Rows, status and count are taken before the first Select, so they show the state the
            // download left behind.
            rows = Rows(p);
            status = Text(p, IDC_FTP_STATUS);
            count = Text(p, IDC_FTP_COUNT);
            Select(p, "A.cvx");
            openA = Enabled(p, IDC_FTP_OPEN);
            Select(p, "Empty.cvx");
            openEmpty = Enabled(p, IDC_FTP_OPEN);
            downloadEmpty = Enabled(p, IDC_FTP_DOWNLOAD);
        });
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"A.cvx", "Ready"},
                                                        {"B.cvx", "Ready"},
                                                        {"Empty.cvx", "Available for download"},
                                                        {"Gone.cvx", "Available for download"},
                                                        {"Here.cvx", "Ready"}}));
    EXPECT_TRUE(openA);
    EXPECT_FALSE(openEmpty);
    EXPECT_TRUE(downloadEmpty);
    // The partial success is told as it is: two of the four files could not be had.
    EXPECT_EQ(status, "Error: 2 of 4 files were not downloaded.");
    EXPECT_EQ(count, "2 new lessons available to download");  // the two still to come, not the four listed
    // Both failures must share one message; the assertion also guards the index on the next line.
    ASSERT_EQ(ui.Messages().size(), 1u);
    const CString told = ui.Messages()[0].text;
    EXPECT_NE(told.Find("Empty.cvx was not downloaded: the file on the server is empty."), -1) << told.GetString();
    EXPECT_NE(told.Find("Gone.cvx was not downloaded: the server sent more than the 1 byte it announced."), -1)
        << told.GetString();
    // "Ready" alone would not prove a complete transfer, so the size is compared too: 200 * 1024 =
    // 204800 bytes.
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level1/B.cvx")).size(), 200u * 1024u);
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
}

TEST_F(FtpPickerRowsTest, WithoutAServerThePickerSaysWhereOneIsSet) {
    Local("Level1/Here.cvx", "here");
    AfxGetAppProfile()->WriteProfileString("History", "Last Folder", LocalShown("Level1"));
    CFtpManager::CServer none = Server();
    // Only the host name is emptied; the other settings stay as the fixture gives them.
    none.strHost = "";
    CFtpManager m(none);
    m.m_bAutoDownload = true;
    CString listed, ended;
    bool red = true;
    std::map<std::string, std::string> rows;
    WithPicker(
        m, [&](CFtpOpenDlg& p) { return m.m_bListDone && !m.m_bDownloadingAll && !p.m_bBusyIcon; },
        [&](CFtpOpenDlg& p) {
            ended = Text(p, IDC_FTP_STATUS);
            red = p.m_bErrorShown != FALSE;
            rows = Rows(p);
        });
    EXPECT_TRUE(m.NoServerSet());
    EXPECT_EQ(ended, FtpNoServerText());
    // A result of 0 means the text starts with this sentence, not merely contains it.
    EXPECT_EQ(ended.Find("No lesson server is set: its name goes in \"Host\" under "), 0) << ended.GetString();
    EXPECT_NE(ended.Find("LessonServer]"), -1) << ended.GetString();
    // A missing server is shown as a hint, not as an error, and the local lesson is still listed
    // as ready.
    EXPECT_FALSE(red);
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"Here.cvx", "Ready"}}));
    EXPECT_TRUE(ui.Messages().empty());
}

}  // namespace
