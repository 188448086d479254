/*
 * Drives the lesson browser and the dialog that downloads one lesson, first with a manager that
 * runs no worker and then with the real one and a server. In the first part a test sets the
 * manager's tree, target, error and flags and posts a code; the dialog acts on it when messages
 * are processed, so the checks wait with SpinUntil. The test also clears the flags a worker would
 * clear, and does so before posting the end code. The tests with a server call FtpOpenLesson,
 * which returns only when the picker closes, so a timer callback plays the user from inside its
 * message loop.
 */
#include "FtpOpenDlg.h"

#include "FtpTestSupport.h"

#include "afx/profile.h"
#include "afx/ui_service.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace {

using namespace ftptest;

// A manager that runs no worker: the test sets its state and posts the codes itself.
class CFakeManager : public CFtpManager {
public:
    // Only the local root matters here. The host is empty, and the overridden start methods never
    // connect.
    explicit CFakeManager(const CString& localRoot) : CFtpManager(CServer{"", 21, "", localRoot}) {}
    // The overrides set flags as if a worker were running. They are put back before the base class
    // destructor runs, so that it finds no work under way.
    ~CFakeManager() override { m_bListDone = true, m_bDownloadingAll = false, m_bDownloadingOne = false; }

    // The start and abort methods just count their calls, which lets a test check that something
    // was not started as well as that it was.
    int listings = 0, alls = 0, aborts = 0;
    std::vector<TEntry> ones;
    // Leaves the list unfinished, as a real start does, until the test calls SetTree.
    bool StartListing() override {
        ++listings;
        m_bListDone = false;
        return true;
    }
    // The flag stays set until the test clears it, so a dialog sees download-all as running for as
    // long as the test wants.
    bool StartDownloadAll() override {
        ++alls;
        m_bDownloadingAll = true;
        return true;
    }
    // Keeps the entries in the order they were asked for, which is how the tests see that the
    // audio is fetched before its lesson.
    bool StartDownloadOne(const TEntry& e) override {
        ones.push_back(e);
        m_bDownloadingOne = true;
        return true;
    }
    // Sets the result and leaves the running flags alone, like an abort that a worker has not yet
    // noticed. The test ends the work itself, by clearing the flag and posting the end code.
    void Abort() override {
        ++aborts;
        m_nResult = resultAborted;
    }

    // The result is stored before the code goes out, because the dialog reads it when the message
    // arrives. A call without a result sets it back to 0. Whatever else the dialog shows must also
    // be in place before this call and stay so until the message is handled.
    void Post(int code, int result = 0) {
        m_nResult = result;
        PostProgress(code);
    }
    void SetTree(TEntries files) {
        std::lock_guard lock(m_mutex);
        m_vecFiles = std::move(files);
        // Links the top level alone, and after the move, since the entries point at the member
        // list. A test that needs the neighbours of an entry in a folder has to link those
        // children itself.
        for (const auto& e : m_vecFiles) e->m_pOwnerList = &m_vecFiles;
        m_bListDone = true;
    }
    void SetTarget(const std::string& target) {
        std::lock_guard lock(m_mutex);
        m_strTarget = target;
    }
    void SetError(const std::string& error) {
        std::lock_guard lock(m_mutex);
        m_strError = error;
    }
    void Notice(const std::string& text) { AddNotice(text); }
};

// Builds entries as the listing does: folders with children, files local or missing.
struct CTreeBuilder {
    // Used only as the maker of entries; no connection is opened.
    nsFTP::CFTPClient client;
    CFtpManager::TEntry Add(CFtpManager::TEntries& list, const char* name, const std::string& local, bool folder,
                            bool missing = false) {
        // The call appends the new entry to the list, so back() is the one just made. The local
        // argument is the path of the folder holding it, with its trailing backslash, or empty for
        // an entry that is on the server only.
        client.CreateLocalWrenfieldFile(CString(name), local, 1, folder, list);
        list.back()->m_bMissing = missing;
        // The caller gets a pointer to the entry that is in the list, so children added through it
        // show up in the tree.
        return list.back();
    }
};

CString Text(CWnd& dlg, int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
}
bool Enabled(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

class FtpOpenDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tesstest::NewDir("browser");
        root = dir + "\\";
        // A null entry name deletes the whole section. Window position and automatic download from
        // an earlier test would otherwise change how the dialog starts.
        AfxGetAppProfile()->WriteProfileString("DownloadDlg", nullptr, nullptr);
        // The browser opens at this folder, which is why the tests find Level1 selected and listed
        // without a click.
        AfxGetAppProfile()->WriteProfileString("History", "Last Folder", (root + "Level1").c_str());
        manager = std::make_unique<CFakeManager>(dir.c_str());
        // Level1 (a lesson here, one on the server only, its audio), Level1/Sub, Level2.
        auto level1 = b.Add(files, "Level1", root, true);
        b.Add(level1->m_children, "Sub", root + "Level1\\", true);
        b.Add(level1->m_children, "A.cvx", "", false, true);
        b.Add(level1->m_children, "A.wav", "", false, true);
        b.Add(level1->m_children, "Here.cvx", root + "Level1\\", false);
        b.Add(level1->m_children, "notes.txt", root + "Level1\\", false);
        b.Add(files, "Level2", root, true);
        b.Add(files, "Top.cvx", root, false);
    }
    std::string dir, root;
    CTreeBuilder b;
    CFtpManager::TEntries files;
    std::unique_ptr<CFakeManager> manager;
    CScriptedUI ui;
    // Takes the address of ui, so it has to come after it: members are built in this order and
    // destroyed in reverse.
    CUIScope scope{&ui};
};

// Follows one dialog through a whole session: waiting for the first listing, showing it, changing
// the selection, changing the folder, and listing again with the button. Each step relies on the
// state the one before it left.
TEST_F(FtpOpenDlgTest, BrowserFollowsTheListingAndShowsTheLastFolder) {
    CFtpOpenDlg dlg(manager.get());
    ASSERT_TRUE(dlg.Create(IDD_FTP_OPEN));
    // The first listing still runs.
    EXPECT_TRUE(dlg.GetDlgItem(IDC_FTP_LOADING)->IsWindowVisible());
    EXPECT_FALSE(dlg.GetTree()->isVisible());
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), "Retrieving list of lessons...");
    EXPECT_EQ(Text(dlg, IDC_FTP_COUNT), "Counting files to download...");
    EXPECT_TRUE(dlg.m_bBusyIcon);
    EXPECT_EQ(manager->GetOwner(), dlg.GetSafeHwnd());

    // The tree and the count are set before the code is posted, since the dialog reads both when
    // it handles codeListEnd.
    manager->SetTree(files);
    manager->m_nNewLessons = 2;
    manager->Post(CFtpManager::codeListEnd);
    ASSERT_TRUE(SpinUntil([&] { return dlg.GetTree()->isVisible(); }));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_FTP_LOADING)->IsWindowVisible());
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), "Ready");
    EXPECT_EQ(Text(dlg, IDC_FTP_COUNT), "2 new lessons available to download");
    EXPECT_FALSE(dlg.m_bBusyIcon);
    EXPECT_EQ(manager->alls, 0);  // automatic download is off
    // Folders only, children under their folder; the last folder is selected and listed.
    QTreeWidget* tree = dlg.GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Level1");
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Sub");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Level2");
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    CListCtrl& list = dlg.GetList();
    // Level1 holds five entries. The folder Sub, A.wav and notes.txt are filtered out, which
    // leaves the two .cvx files.
    ASSERT_EQ(list.GetItemCount(), 2);  // lessons only: no folder, audio or other file
    const struct {
        const char* name;
        const char* status;
        int image;
    } rows[] = {{"A.cvx", "Available for download", kFtpImageAvailable}, {"Here.cvx", "Ready", kFtpImageReady}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.GetItemText(i, 0), rows[i].name);
        EXPECT_EQ(list.GetItemText(i, 1), rows[i].status);
        EXPECT_EQ(dlg.ListImage(i), rows[i].image);
    }
    EXPECT_EQ(list.GetColumnWidth(0), list.GetColumnWidth(1));

    // Download for a lesson on the server only, Open for one that is here.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(Enabled(dlg, IDC_FTP_DOWNLOAD));
    EXPECT_FALSE(Enabled(dlg, IDC_FTP_OPEN));
    // Index -1 addresses every row. Selecting row 1 does not clear row 0, so without this both
    // would be selected and the buttons would be judged on two lessons.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_FALSE(Enabled(dlg, IDC_FTP_DOWNLOAD));
    EXPECT_TRUE(Enabled(dlg, IDC_FTP_OPEN));
    // Another folder: nothing selected, nothing to act on.
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(Enabled(dlg, IDC_FTP_OPEN));
    // Called directly, past the disabled button. With nothing selected it must do nothing, so the
    // dialog is still open afterwards.
    dlg.OnOpenLesson();
    EXPECT_TRUE(dlg.IsWindowVisible());

    // A new listing from the Start button, which shows Loading... again.
    dlg.OnStopStart();
    EXPECT_EQ(manager->listings, 1);
    // The button is disabled from the press until codeListStart arrives, so a second press in
    // between can neither start another listing nor stop one that has not begun.
    EXPECT_FALSE(Enabled(dlg, IDC_FTP_STOPSTART));
    manager->Post(CFtpManager::codeListStart);
    ASSERT_TRUE(SpinUntil([&] { return !dlg.GetTree()->isVisible(); }));
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(Enabled(dlg, IDC_FTP_STOPSTART));
    // The same handler both starts and stops: after codeListStart it calls Abort and the count of
    // listings stays at one.
    dlg.OnStopStart();  // now the stop icon: it aborts
    EXPECT_EQ(manager->aborts, 1);
    dlg.DestroyWindow();
    // The dialog made itself the owner when it was created and gives back the previous one, here
    // none, when it is destroyed. Codes posted later do not go to a window that is gone.
    EXPECT_EQ(manager->GetOwner(), nullptr);
    // The section was emptied in SetUp, so any value here was written by this dialog when it
    // closed.
    EXPECT_NE(AfxGetAppProfile()->GetProfileInt("DownloadDlg", "Right", -1), -1);
}

TEST_F(FtpOpenDlgTest, TextsOfResultsProgressAndCounts) {
    manager->SetTarget(root + "Level1\\A.cvx");
    manager->SetError("Download of A.cvx failed");
    const struct {
        int result;
        const char* text;
    } results[] = {
        {0, ""},
        {1, "Operation aborted by user."},
        {2, "Error logging into remote server."},
        {3, "Error creating folder for "},
        {4, "Error: Download of A.cvx failed"},
        {5, "Error: Zero file size for "},
    };
    for (const auto& r : results) {
        CString expected = r.text;
        // Results 3 and 5 end with the path of the target, while result 4 carries the manager's
        // error text.
        if (r.result == 3 || r.result == 5) expected += (root + "Level1\\A.cvx").c_str();
        EXPECT_EQ(FtpResultText(*manager, r.result), expected) << r.result;
    }
    // Below 1024 bytes the text counts bytes, and from 1024 on whole kilobytes rounded down: 512
    // of 1024 gives "0 of 1 KB", and 10241 bytes give 10. The name is cut from the target path,
    // which uses backslashes.
    const struct {
        long size, received;
        const char* text;
    } progress[] = {
        {1023, 512, "Downloading A.cvx     512 of 1023 bytes"},
        {1024, 512, "Downloading A.cvx     0 of 1 KB"},
        {10 * 1024 + 1, 4096, "Downloading A.cvx     4 of 10 KB"},
    };
    for (const auto& p : progress) {
        manager->m_nFileSize = p.size;
        manager->m_nReceived = p.received;
        EXPECT_EQ(FtpProgressText(*manager), p.text);
    }
    EXPECT_EQ(FtpCountText(0), "No new lessons to download");
    // A negative count reads like zero.
    EXPECT_EQ(FtpCountText(-1), "No new lessons to download");
    EXPECT_EQ(FtpCountText(1), "1 new lesson available to download");
    EXPECT_EQ(FtpCountText(7), "7 new lessons available to download");

    // In the browser: a result shows in red until the next plain status.
    manager->SetTree(files);
    CFtpOpenDlg dlg(manager.get());
    ASSERT_TRUE(dlg.Create(IDD_FTP_OPEN));
    EXPECT_FALSE(dlg.m_bErrorShown);
    manager->Post(CFtpManager::codeError, CFtpManager::resultClient);
    ASSERT_TRUE(SpinUntil([&] { return dlg.m_bErrorShown != FALSE; }));
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), "Error: Download of A.cvx failed");
    auto* label = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_FTP_STATUS)->GetWidget());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    // A plain status follows the error; the text turns up first in the wait, and the flag behind
    // the red colour must be off by then.
    manager->Post(CFtpManager::codeAllStart);
    ASSERT_TRUE(SpinUntil([&] { return Text(dlg, IDC_FTP_STATUS) == "Starting auto download."; }));
    EXPECT_FALSE(dlg.m_bErrorShown);
    EXPECT_TRUE(dlg.m_bBusyIcon);
    manager->m_nFileSize = 2048;
    manager->m_nReceived = 1024;
    manager->Post(CFtpManager::codeData);
    ASSERT_TRUE(SpinUntil([&] { return Text(dlg, IDC_FTP_STATUS) == "Downloading A.cvx     1 of 2 KB"; }));
    manager->Post(CFtpManager::codeAllEnd, CFtpManager::resultZeroSize);
    // The busy icon stops with the end code, so its state is used to wait for the message. The
    // result text was set by the same code.
    ASSERT_TRUE(SpinUntil([&] { return !dlg.m_bBusyIcon; }));
    EXPECT_TRUE(dlg.m_bErrorShown);
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), CString(("Error: Zero file size for " + root + "Level1\\A.cvx").c_str()));
    dlg.DestroyWindow();
}

// Notices collect in the manager until a dialog takes them. The test covers both moments: those
// already waiting when the picker opens, and those added before a later end code.
TEST_F(FtpOpenDlgTest, WhatTheManagerHasToTellShowsOnceInOneMessage) {
    manager->SetTree(files);
    manager->Notice("The list of the folder \"Level 3\" could not be read: the server refused it (reply 550).");
    manager->Notice("2 names in the folder \"Level1\" cannot be used and were left out:");
    CFtpOpenDlg dlg(manager.get());
    ASSERT_TRUE(dlg.Create(IDD_FTP_OPEN));
    // Waiting when the picker opens: shown once it runs, both in one message.
    ASSERT_TRUE(SpinUntil([&] { return ui.Messages().size() == 1; }));
    const CString first = ui.Messages()[0].text;
    EXPECT_NE(first.Find("\"Level 3\" could not be read: the server refused it (reply 550)."), -1) << first.GetString();
    EXPECT_NE(first.Find("2 names in the folder \"Level1\""), -1) << first.GetString();
    EXPECT_NE(ui.Messages()[0].type & MB_ICONWARNING, 0u);
    // A listing's end with nothing new to tell shows nothing more.
    manager->Post(CFtpManager::codeListEnd);
    // Works as a marker. Codes are handled in order, so once its text shows, the codeListEnd
    // before it has been handled too, and a count that is still 1 proves that it brought no
    // message.
    manager->Post(CFtpManager::codeAllStart);
    ASSERT_TRUE(SpinUntil([&] { return Text(dlg, IDC_FTP_STATUS) == "Starting auto download."; }));
    EXPECT_EQ(ui.Messages().size(), 1u);
    // What download-all skipped, at its end, beside the result.
    manager->SetError("1 file was not downloaded.");
    manager->Notice("/lessons/Level1/A.cvx was not downloaded: the file on the server is empty.");
    manager->m_bDownloadingAll = false;
    manager->Post(CFtpManager::codeAllEnd, CFtpManager::resultClient);
    ASSERT_TRUE(SpinUntil([&] { return ui.Messages().size() == 2; }));
    EXPECT_NE(ui.Messages()[1].text.Find("A.cvx was not downloaded: the file on the server is empty."), -1);
    // The first two notices were taken when they were shown, so the second message holds just the
    // new one.
    EXPECT_EQ(ui.Messages()[1].text.Find("Level 3"), -1);
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), "Error: 1 file was not downloaded.");
    dlg.DestroyWindow();
}

TEST_F(FtpOpenDlgTest, AutomaticDownloadFollowsTheCheckBoxAndTheListing) {
    CFtpOpenDlg dlg(manager.get());
    ASSERT_TRUE(dlg.Create(IDD_FTP_OPEN));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_FTP_AUTODOWNLOAD));
    // Checked while the list is not complete: on, but nothing starts yet.
    dlg.CheckDlgButton(IDC_FTP_AUTODOWNLOAD, 1);
    // CheckDlgButton changes the box without sending a click, so the handler is called by hand
    // after each change.
    dlg.OnAutoDownload();
    EXPECT_TRUE(manager->m_bAutoDownload);
    // The list is still unfinished here because SetTree has not been called. The choice is
    // remembered, and codeListEnd acts on it.
    EXPECT_EQ(manager->alls, 0);
    // The listing completes: download-all starts.
    manager->SetTree(files);
    manager->Post(CFtpManager::codeListEnd);
    ASSERT_TRUE(SpinUntil([&] { return manager->alls == 1; }));
    // Off and on again while it runs: nothing more starts; after it, it does.
    dlg.CheckDlgButton(IDC_FTP_AUTODOWNLOAD, 0);
    dlg.OnAutoDownload();
    EXPECT_FALSE(manager->m_bAutoDownload);
    dlg.CheckDlgButton(IDC_FTP_AUTODOWNLOAD, 1);
    dlg.OnAutoDownload();
    // The manager still reports download-all as running since its first start, so ticking the box
    // again must not start a second one.
    EXPECT_EQ(manager->alls, 1);
    manager->m_bDownloadingAll = false;
    // The box is still ticked. With the running flag cleared, the same handler now starts
    // download-all again.
    dlg.OnAutoDownload();
    EXPECT_EQ(manager->alls, 2);
    dlg.DestroyWindow();
}

// The dialog has to wait for the worker of download-all before it can start its own. The test
// walks through that order: pause, end of download-all, audio, lesson, success.
TEST_F(FtpOpenDlgTest, DownloadDialogPausesAutomaticDownloadAndTakesTheAudioFirst) {
    manager->SetTree(files);
    const auto level1 = Find(manager->GetFiles(), "Level1");
    // The dialog looks for the audio among the neighbours of the lesson, and this pointer leads it
    // there. SetTree links only the top level.
    for (const auto& e : level1->m_children) e->m_pOwnerList = &level1->m_children;
    const auto lesson = Find(level1->m_children, "A.cvx");
    const auto audio = Find(level1->m_children, "A.wav");
    manager->m_bAutoDownload = true;
    manager->m_bDownloadingAll = true;

    CFtpDownloadLessonDlg dlg(manager.get(), lesson);
    ASSERT_TRUE(dlg.Create(IDD_FTP_DOWNLOAD_LESSON));
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), "Pausing auto downloading...");
    EXPECT_TRUE(dlg.m_bResumeAuto);
    EXPECT_FALSE(manager->m_bAutoDownload);
    EXPECT_EQ(manager->aborts, 1);
    // The abort was just asked for and the worker has not ended, so no single download may have
    // started.
    EXPECT_TRUE(manager->ones.empty());
    EXPECT_FALSE(Enabled(dlg, IDOK));
    EXPECT_FALSE(Enabled(dlg, IDCANCEL));

    // The flag goes down before the end code is posted: the dialog starts its own download on that
    // code, when the manager has to be free.
    manager->m_bDownloadingAll = false;
    manager->Post(CFtpManager::codeAllEnd, CFtpManager::resultAborted);
    ASSERT_TRUE(SpinUntil([&] { return manager->ones.size() == 1; }));
    EXPECT_EQ(manager->ones[0], audio);
    EXPECT_EQ(dlg.m_audio, audio);
    manager->Post(CFtpManager::codeOneStart);
    // Cancel becomes available with codeOneStart, when there is a download that can be aborted.
    ASSERT_TRUE(SpinUntil([&] { return Enabled(dlg, IDCANCEL); }));
    manager->SetTarget(root + "Level1\\A.wav");
    manager->m_nFileSize = 4000;
    manager->Post(CFtpManager::codeFileStart);
    manager->m_nReceived = 2000;
    manager->Post(CFtpManager::codeData);
    auto* progress = static_cast<CProgressCtrl*>(dlg.GetDlgItem(IDC_FTP_PROGRESS));
    ASSERT_TRUE(SpinUntil([&] { return progress->GetPos() == 2000; }));
    int lo = 0, hi = 0;
    progress->GetRange(lo, hi);
    EXPECT_EQ(hi, 4000);
    // The bar works in bytes, 2000 of 4000, while the text shows whole kilobytes: 2000 / 1024
    // gives 1 and 4000 / 1024 gives 3.
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), "Downloading A.wav     1 of 3 KB");
    manager->m_bDownloadingOne = false;
    manager->Post(CFtpManager::codeOneEnd);
    // The end of the audio without an error starts the lesson. OK stays disabled until that one
    // has ended too.
    ASSERT_TRUE(SpinUntil([&] { return manager->ones.size() == 2; }));
    EXPECT_EQ(manager->ones[1], lesson);
    manager->SetTarget(root + "Level1\\A.cvx");
    manager->m_bDownloadingOne = false;
    manager->Post(CFtpManager::codeOneEnd);
    ASSERT_TRUE(SpinUntil([&] { return Enabled(dlg, IDOK); }));
    EXPECT_EQ(Text(dlg, IDCANCEL), "&Close");
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), "Downloading A.cvx completed successfully!");
    dlg.DestroyWindow();
}

TEST_F(FtpOpenDlgTest, DownloadDialogCancelAbortsAndEndsWithTheThread) {
    manager->SetTree(files);
    const auto here = Find(manager->GetFiles(), "Level1/Here.cvx");  // no audio of its name
    CFtpDownloadLessonDlg dlg(manager.get(), here);
    ASSERT_TRUE(dlg.Create(IDD_FTP_DOWNLOAD_LESSON));
    // Automatic download is not running, so creating the dialog starts the download at once, with
    // nothing to pause first.
    ASSERT_EQ(manager->ones.size(), 1u);
    EXPECT_EQ(manager->ones[0], here);
    manager->Post(CFtpManager::codeOneStart);
    ASSERT_TRUE(SpinUntil([&] { return Enabled(dlg, IDCANCEL); }));
    // Cancel during a download only asks for the abort. The dialog stays open and goes away with
    // codeOneEnd, so it is not closed while a worker still runs.
    dlg.OnCancel();
    EXPECT_EQ(manager->aborts, 1);
    EXPECT_FALSE(Enabled(dlg, IDCANCEL));
    EXPECT_EQ(Text(dlg, IDC_FTP_STATUS), "Canceling download...");
    EXPECT_TRUE(dlg.IsWindowVisible());
    manager->m_bDownloadingOne = false;
    manager->Post(CFtpManager::codeOneEnd, CFtpManager::resultAborted);
    ASSERT_TRUE(SpinUntil([&] { return !dlg.IsWindowVisible(); }));
    // The result is put back to 0, so that the abort is not taken for the outcome of whatever the
    // manager does next.
    EXPECT_EQ(manager->m_nResult, 0);

    // A failed download keeps the dialog open with the error; Cancel then closes it.
    CFtpDownloadLessonDlg failed(manager.get(), here);
    ASSERT_TRUE(failed.Create(IDD_FTP_DOWNLOAD_LESSON));
    manager->SetTarget(root + "Level1\\Here.cvx");
    manager->m_bDownloadingOne = false;
    manager->Post(CFtpManager::codeOneEnd, CFtpManager::resultFolder);
    ASSERT_TRUE(SpinUntil([&] { return Text(failed, IDC_FTP_STATUS).Find("Error creating folder for") == 0; }));
    EXPECT_TRUE(failed.IsWindowVisible());
    // The download has already ended with an error, so there is nothing to wait for and Cancel
    // closes at once.
    failed.OnCancel();
    EXPECT_FALSE(failed.IsWindowVisible());
    dlg.DestroyWindow();
    failed.DestroyWindow();
}

// The window grows by 100 across and 60 down. The list takes both and the tree only the height.
// The Open button moves by both, the status line moves down and widens, the count moves sideways
// and the start button moves down.
TEST_F(FtpOpenDlgTest, ResizingGrowsTreeAndListAndMovesTheButtons) {
    manager->SetTree(files);
    CFtpOpenDlg dlg(manager.get());
    ASSERT_TRUE(dlg.Create(IDD_FTP_OPEN));
    // Gives a control's place in client coordinates, so the numbers do not depend on where the
    // window stands on the screen.
    auto place = [&](int id) {
        CRect rc;
        dlg.GetDlgItem(id)->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        return rc;
    };
    auto tree = [&] { return dlg.GetTree()->geometry(); };
    const int ids[] = {IDC_FTP_LIST, IDC_FTP_OPEN, IDC_FTP_STATUS, IDC_FTP_COUNT, IDC_FTP_STOPSTART};
    std::map<int, CRect> before;
    for (int id : ids) before[id] = place(id);
    const QRect treeBefore = tree();
    CRect window;
    dlg.GetWindowRect(&window);
    dlg.MoveWindow(window.left, window.top, window.Width() + 100, window.Height() + 60);
    ASSERT_TRUE(SpinUntil([&] { return place(IDC_FTP_LIST).Width() == before[IDC_FTP_LIST].Width() + 100; }));
    EXPECT_EQ(place(IDC_FTP_LIST).Height(), before[IDC_FTP_LIST].Height() + 60);
    EXPECT_EQ(place(IDC_FTP_OPEN).TopLeft(), before[IDC_FTP_OPEN].TopLeft() + CPoint(100, 60));
    EXPECT_EQ(place(IDC_FTP_STATUS).Width(), before[IDC_FTP_STATUS].Width() + 100);
    EXPECT_EQ(place(IDC_FTP_STATUS).top, before[IDC_FTP_STATUS].top + 60);
    EXPECT_EQ(place(IDC_FTP_COUNT).TopLeft(), before[IDC_FTP_COUNT].TopLeft() + CPoint(100, 0));
    EXPECT_EQ(place(IDC_FTP_STOPSTART).TopLeft(), before[IDC_FTP_STOPSTART].TopLeft() + CPoint(0, 60));
    EXPECT_EQ(tree().height(), treeBefore.height() + 60);
    EXPECT_EQ(tree().width(), treeBefore.width());
    MINMAXINFO mmi{};
    // SendMessage fills the structure before it returns. The smallest size allowed must be the one
    // the dialog opened with; window still holds the rectangle from before it was enlarged.
    dlg.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(mmi.ptMinTrackSize.x, window.Width());
    EXPECT_EQ(mmi.ptMinTrackSize.y, window.Height());
    dlg.DestroyWindow();
}

TEST_F(FtpOpenDlgTest, PositionSavedOffScreenIsPulledBack) {
    const CRect screen = AfxGetVirtualScreenRect();
    CAppProfile* p = AfxGetAppProfile();
    // The saved rectangle is 700 wide and 500 high. It lies completely to the right of the screen
    // and has its top at -300, so it has to be moved in both directions.
    p->WriteProfileInt("DownloadDlg", "Left", screen.right + 500);
    p->WriteProfileInt("DownloadDlg", "Top", -300);
    p->WriteProfileInt("DownloadDlg", "Right", screen.right + 1200);
    p->WriteProfileInt("DownloadDlg", "Bottom", 200);
    manager->SetTree(files);
    CFtpOpenDlg dlg(manager.get());
    ASSERT_TRUE(dlg.Create(IDD_FTP_OPEN));
    CRect rc;
    dlg.GetWindowRect(&rc);
    EXPECT_GE(rc.left, screen.left);
    EXPECT_GE(rc.top, screen.top);
    EXPECT_LE(rc.right, screen.right);
    dlg.DestroyWindow();
}

// With the real manager and a server: a lesson activated while automatic download runs.
class LessonHost : public ILessonHost {
public:
    // Records the paths handed over; OpenLessonFile reports success without opening anything.
    std::vector<CString> opened;
    int browsed = 0;
    BOOL OpenLessonFile(const CString& path) override {
        opened.push_back(path);
        return TRUE;
    }
    void BrowseForLesson() override { ++browsed; }
};

class CHoldingManager : public CFtpManager {
public:
    using CFtpManager::CFtpManager;
    // True while the worker sits in its first block. The test activates the lesson only then, so
    // download-all is sure to be in the middle of a file.
    std::atomic<bool> holding{false};
    // Marks that the single hold was used, so later blocks pass without waiting.
    std::atomic<bool> held{false};

protected:
    // The first data block of download-all waits until automatic download is paused.
    void OnBytesReceived(const nsFTP::TByteVector& v, long n) override {
        CFtpManager::OnBytesReceived(v, n);
        // The order of the tests matters. exchange is reached only for data of download-all after
        // the list is complete, so a listing or a single download does not use up the one hold.
        if (!m_bListDone || !m_bDownloadingAll || held.exchange(true)) return;
        holding = true;
        while (m_bAutoDownload && m_nResult == resultNone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        holding = false;
    }
};

class FtpOpenEndToEndTest : public LessonServerTest {};

// Counts the data codes the manager posts.
class CProbeCountingManager : public CFtpManager {
public:
    using CFtpManager::CFtpManager;
    std::atomic<int> dataCodes{0};

protected:
    // Counts every data code on its way out, on the thread that posts it, which is why the counter
    // is atomic.
    BOOL PostProgress(int nCode) override {
        if (nCode == codeData) ++dataCodes;
        return CFtpManager::PostProgress(nCode);
    }
};

TEST_F(FtpOpenEndToEndTest, ActivatingAMissingLessonPausesAutoDownloadFetchesAudioThenLessonAndOpens) {
    // Level0 comes first in the walk, so this is the file download-all is busy with when the
    // student picks a lesson from Level1.
    Remote("Level0/first.cvx", std::string(64 * 1024, 'f'));
    Remote("Level1/A.cvx", "lesson A");
    // The audio differs from A.cvx in the case of its name as well as in its ending, and must
    // still be found as the one that belongs to it.
    Remote("Level1/a.WAV", "audio of A");
    Remote("Level1/B.cvx", "lesson B");
    Local("Level1/Here.cvx", "here");
    StartServer();
    AfxGetAppProfile()->WriteProfileString("History", "Last Folder", LocalShown("Level1"));

    CProgressSink main;
    ASSERT_TRUE(main.Make());
    CHoldingManager m(Server());
    m.m_bAutoDownload = true;
    // The main window starts automatic download when the listing ends there.
    main.onCode = [&](int code, int) {
        // Applies as long as this window is the owner. If the picker has taken over before the
        // listing ends, the code goes there and the picker starts download-all.
        if (code == CFtpManager::codeListEnd && m.m_bAutoDownload) m.StartDownloadAll();
    };
    m.SetOwner(main.GetSafeHwnd());
    ASSERT_TRUE(m.StartListing());

    LessonHost host;
    // Step 0 waits for the browser and activates the lesson, step 1 waits for the download dialog
    // and confirms it, and after step 2 the callback has nothing left to do.
    int step = 0;
    bool sawLoading = false;
    // Each timer holds its own copy of the callback, and the callback uses locals of this test by
    // reference. A timer that fires late finds false here and returns without touching them. The
    // callback also holds a pointer to itself; emptying it at the end breaks that circle.
    auto alive = std::make_shared<bool>(true);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, alive, poll]() {
        if (!*alive) return;
        CDialog* d = CDialog::GetRunningModal();
        if (auto* browser = dynamic_cast<CFtpOpenDlg*>(d); browser && step == 0) {
            if (browser->GetDlgItem(IDC_FTP_LOADING)->IsWindowVisible()) sawLoading = true;
            CListCtrl& list = browser->GetList();
            // Three rows are A.cvx, B.cvx and Here.cvx, as the audio is not listed. Waiting for
            // them and for the hold makes sure that both the list and the running download are
            // there.
            if (m.holding && list.GetItemCount() == 3 && list.GetItemText(0, 0) == "A.cvx") {
                step = 1;
                list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                // Has to come before OnListActivate, which runs the download dialog and returns
                // when that closes. Without a timer already waiting, nothing would press OK in
                // there. The return afterwards keeps a second chain of timers from starting.
                QTimer::singleShot(5, *poll);
                browser->OnListActivate();  // runs the download dialog
                return;
            }
        }
        if (auto* download = dynamic_cast<CFtpDownloadLessonDlg*>(d); download && step == 1) {
            // OK is enabled once the audio and the lesson have both arrived, so this is also the
            // wait for the two downloads.
            if (Enabled(*download, IDOK)) {
                step = 2;
                download->OnOK();
            }
        }
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(5, *poll);
    const INT_PTR result = FtpOpenLesson(m, &main, host);
    *alive = false;
    *poll = nullptr;
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(sawLoading || m.m_bListDone);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], LocalShown("Level1/A.cvx"));
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level1/A.cvx")), "lesson A");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level1/a.WAV")), "audio of A");
    EXPECT_EQ(m.GetOwner(), main.GetSafeHwnd());
    // Automatic download resumed and fetched the rest, the interrupted lesson again.
    ASSERT_TRUE(SpinUntil([&] { return !m.m_bDownloadingAll && LocalExists("Level1/B.cvx"); }));
    const auto got = Retrieved();
    // The interrupted first.cvx, the audio, the lesson, then first.cvx again and B.cvx make five
    // requests. Only the first three are checked for order.
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got[0], "Wrenfield/Level0/first.cvx");
    EXPECT_EQ(got[1], "Wrenfield/Level1/a.WAV");
    EXPECT_EQ(got[2], "Wrenfield/Level1/A.cvx");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level0/first.cvx")).size(), 64u * 1024u);
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
}

// A hostile lesson server, with the picker open as the student opens it: what cannot be had is
// skipped and told once, in a message, and every other lesson arrives; the lessons folder keeps
// every file of the student's as it was and gains only the new lessons.
class HostileFtpOpenTest : public LessonServerTest {};

TEST_F(HostileFtpOpenTest, WhatCannotBeHadIsSkippedAndToldOnceAndTheRestArrives) {
    // Within the 255 bytes that a file name can have on usual Linux file systems, but a suffix
    // such as ".part" would make it 258. The lesson arrives only if the temporary name is not
    // simply the full name with something added.
    const std::string longName = std::string(249, 'A') + ".cvx";  // 253 bytes, sorted first
    // Has the name that a temporary file for X.cvx might be given. It must come through the
    // download of that lesson unchanged.
    Local("Level 1/X.cvx.part", "the student's own notes");
    Local("Level 1/Here.cvx", "here");
    Local("Mine/mine.cvx", "mine");
    Remote("Level 1/X.cvx", "lesson X");
    Remote("Level 1/" + longName, "long lesson");
    Remote("Level 1/B.cvx", "lesson B");
    Remote("Level 1/Here.cvx", "here");
    Remote("Big/Huge.cvx", "h");
    Remote("Big/.claim-Huge.cvx", "53687091200");  // 50 GB
    Remote("Big/Liar.cvx", "l");
    Remote("Big/.claim-Liar.cvx", "1000");  // then bytes without end
    Remote("Big/NoSize.cvx", "n");
    Remote("Big/.claim-NoSize.cvx", "none");
    Remote("Big/Empty.cvx", "");
    std::string many;
    // All the names have the same length, m100000 to m199999. They exist as lines of the listing
    // and not as files, so none of them may turn up in the lessons folder.
    for (int i = 0; i < 100000; ++i)
        many += "-rw-r--r-- 1 u g 5 Jan 01 2020 m" + std::to_string(100000 + i) + ".cvx\r\n";
    Remote("Many/.extra-listing", many);
    Remote("Stalled/s.cvx", "s");
    Remote("Stalled/.stalled-listing", "");
    Remote("Z.cvx", "lesson Z");
    StartServer();
    const auto before = LocalFiles();

    CScriptedUI ui;
    CUIScope scope{&ui};
    CProgressSink main;
    ASSERT_TRUE(main.Make());
    auto settings = Server();
    // Lowers the limit for one file from its default to 8 MB, the figure in the message about
    // Huge.cvx.
    settings.nMaxFileBytes = 8 << 20;
    CProbeCountingManager m(settings);
    m.m_bAutoDownload = true;
    m.SetOwner(main.GetSafeHwnd());
    ASSERT_TRUE(m.StartListing());
    LessonHost host;
    auto alive = std::make_shared<bool>(true);
    auto poll = std::make_shared<std::function<void()>>();
    const auto start = std::chrono::steady_clock::now();
    // The picker stays open until it told what the listing and then download-all left out.
    *poll = [&, alive, poll]() {
        if (!*alive) return;
        auto* browser = dynamic_cast<CFtpOpenDlg*>(CDialog::GetRunningModal());
        // A way out after 90 seconds: the picker would otherwise stay open and hold up the test
        // for good, whereas now it closes and the checks report what was not told.
        const bool late = std::chrono::steady_clock::now() - start > std::chrono::seconds(90);
        if (browser && (ui.Messages().size() >= 2 || late)) {
            browser->EndDialog(IDCANCEL);
            return;
        }
        QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(20, *poll);
    FtpOpenLesson(m, &main, host);
    *alive = false;
    *poll = nullptr;
    ASSERT_TRUE(SpinUntil([&] { return !m.m_bDownloadingAll && m.m_bListDone; }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Only the new lessons came; every file of the student's is as it was.
    auto expected = before;
    expected["Level 1/X.cvx"] = "lesson X";
    expected["Level 1/" + longName] = "long lesson";
    expected["Level 1/B.cvx"] = "lesson B";
    expected["Z.cvx"] = "lesson Z";
    EXPECT_EQ(LocalFiles(), expected);
    EXPECT_FALSE(fs::exists(LocalPath("Big")));  // no folder is left for files that did not come
    // The student was told, once each, in the picker.
    std::string told;
    for (const auto& msg : ui.Messages()) told += std::string(msg.text.GetString()) + "\n----\n";
    const std::string big = LocalPath("Big/");
    const char* const notices[] = {
        "The lesson server's list of the folder \"Many\" was cut short: it has more than 10000 lines. The 10000 "
        "lines before the cut are used; the rest is left out.",
        "The list of the folder \"Stalled\" could not be read: the server stopped sending it (nothing came for 10 "
        "seconds).",
    };
    for (const char* n : notices) {
        EXPECT_NE(told.find(n), std::string::npos) << n << "\n" << told;
        // The first and the last place where the text occurs are the same, so it was told once. A
        // text that is missing would pass this too, which is why the line before it is needed.
        EXPECT_EQ(told.find(n), told.rfind(n)) << n;
    }
    const std::string files[] = {
        big + "Huge.cvx was not downloaded: the server gives its size as 50.0 GB, more than the 8.0 MB one lesson "
              "file may have.",
        // The network library stops at the size announced, and the server then fails the transfer.
        big + "Liar.cvx was not downloaded: Download of //Wrenfield/Big/Liar.cvx failed:",
        // Without SIZE the listing's size counts.
        big + "NoSize.cvx was not downloaded: the server sent more than the 1 byte it announced.",
        big + "Empty.cvx was not downloaded: the file on the server is empty.",
    };
    for (const std::string& n : files) {
        EXPECT_NE(told.find(n), std::string::npos) << n << "\n" << told;
        EXPECT_EQ(told.find(n), told.rfind(n)) << n;
    }
    // Progress came at most 20 times a second.
    EXPECT_LE(m.dataCodes.load(), static_cast<int>(seconds * 20) + 20) << seconds << " s";
    std::printf("hostile run: %.1f s, %d data codes, %zu messages\n", seconds, m.dataCodes.load(), ui.Messages().size());
}

}  // namespace
