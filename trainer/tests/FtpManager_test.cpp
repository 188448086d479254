/*
 * Runs the lesson manager against an FTP server that the fixture starts, and checks both the codes
 * it posts to its owner window and the files it leaves in the lessons folder. A test usually lays
 * out remote and local files, starts the server, runs a listing to codeListEnd and then starts a
 * download, since the downloads work on the tree the listing made. The work is done on other
 * threads, so the tests wait with SpinUntil until the sink has received an end code. The sink
 * keeps the codes it got, so a test that waits for the same code a second time has to clear it
 * first.
 */
#include "FtpManager.h"
#include "FtpOpenDlg.h"

#include "FtpTestSupport.h"

#include "afx/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include <unistd.h>
#include <thread>

namespace {

using namespace ftptest;
using State = CFtpManager::EntryState;

// A manager whose data notifications a test can slow down or answer.
class CProbeManager : public CFtpManager {
public:
    using CFtpManager::CFtpManager;
    // Called on the worker's thread, so code that sleeps in it holds the transfer where it is. It
    // is a plain function object without a lock: set it before a download starts and change it
    // only after that download's end code.
    std::function<void()> onBlock;

protected:
    void OnBytesReceived(const nsFTP::TByteVector& v, long n) override {
        // The base class handles the block first. Tests that hold the worker in onBlock wait for
        // codeData meanwhile, and that code would not come if the hook ran before this call.
        CFtpManager::OnBytesReceived(v, n);
        // While m_bListDone is false the hook is skipped, so nothing received during a listing can
        // set off an abort or a wait that is meant for a download.
        if (m_bListDone && onBlock) onBlock();
    }
};

// Adds to the server fixture a window that collects the posted codes, and one helper that takes a
// manager through a complete listing.
class FtpManagerTest : public LessonServerTest {
protected:
    // Runs a listing to its end; the sink holds the codes.
    void List(CFtpManager& m) {
        // The owner is set before the start, otherwise codeListStart could be posted with nobody
        // to receive it; the first test expects it as the very first code.
        m.SetOwner(sink.GetSafeHwnd());
        ASSERT_TRUE(m.StartListing());
        ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeListEnd); }));
    }
    void SetUp() override {
        LessonServerTest::SetUp();
        ASSERT_TRUE(sink.Make());
    }
    // The managers are locals of the test bodies and post to this window's handle. As a member of
    // the fixture the window outlives them.
    CProgressSink sink;
};

// The three local files show the three ways of merging. B.cvx has 17 bytes on the server and 3
// here, so the server's gets an entry of its own under another name. C.cvx and c.CVX have the same
// size and differ only in case, so they become one entry under the local name. LocalOnly exists on
// the disk alone and is still in the tree.
TEST_F(FtpManagerTest, ListingMergesTheLessonsFolderWithTheServer) {
    Remote("Level1/A.cvx", "0123456789");        // new
    Remote("Level1/A.wav", "RIFF....");          // new, not a lesson
    Remote("Level1/B.cvx", "changed on server"); // local copy of another size, not downloaded here
    Remote("Level1/C.cvx", "same");              // local copy "c.CVX" of the same size
    // A name that starts with a dot stays out of the tree: the exact list of children checked
    // below has no entry for it.
    Remote("Level1/.hidden.cvx", "x");
    Remote("Level2/D.cvx", "dd");
    Remote("top.cvx", "t");
    Local("Level1/B.cvx", "old");
    Local("Level1/c.CVX", "same");
    Local("LocalOnly/E.cvx", "e");
    StartServer();

    CFtpManager m(Server());
    List(m);
    EXPECT_EQ(sink.codes.front(), std::make_pair(int(CFtpManager::codeListStart), 0));
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeListEnd), CFtpManager::resultNone);
    EXPECT_TRUE(m.m_bListDone);
    EXPECT_EQ(m.m_nNewLessons, 3);  // A, D, top: not the changed B nor the audio

    const auto files = m.GetFiles();
    // Names compares the whole order, not just the presence of the entries. Among the children "B
    // (server copy).cvx" stands before "B.cvx" because a space sorts before a dot.
    EXPECT_EQ(Names(files), (std::vector<std::string>{"Level1", "Level2", "LocalOnly", "top.cvx"}));
    // B.cvx has no record of a download: it is the student's, and the server's comes beside it.
    EXPECT_EQ(Names(Find(files, "Level1")->m_children),
              (std::vector<std::string>{"A.cvx", "A.wav", "B (server copy).cvx", "B.cvx", "c.CVX"}));
    const struct {
        const char* path;
        State state;
    } cases[] = {
        {"Level1", State::Folder},         {"Level1/A.cvx", State::Available}, {"Level1/A.wav", State::Available},
        {"Level1/B.cvx", State::Ready},    {"Level1/B (server copy).cvx", State::Available},
        {"Level1/c.CVX", State::Ready},    {"Level2/D.cvx", State::Available},
        {"LocalOnly/E.cvx", State::Ready}, {"top.cvx", State::Available},
    };
    for (const auto& c : cases) {
        const auto e = Find(files, c.path);
        ASSERT_TRUE(e) << c.path;
        EXPECT_EQ(m.GetState(e), c.state) << c.path;
    }
    EXPECT_EQ(m.GetLocalFile(Find(files, "LocalOnly/E.cvx")), LocalShown("LocalOnly/E.cvx"));
    EXPECT_EQ(m.GetLocalFile(Find(files, "Level2/D.cvx")), LocalShown("Level2/D.cvx"));  // where it goes
}

// No server set, a server nobody answers at, and one that refuses the login: the local lessons
// stay "Ready", and each is told apart (no server set is no failure).
TEST_F(FtpManagerTest, WithoutAServerTheLocalLessonsStayReady) {
    // No server is set unless the settings name one.
    const auto settings = CFtpManager::ServerFromSettings();
    EXPECT_EQ(settings.strHost, "");
    EXPECT_EQ(settings.strPassword, "anonymous@");
    EXPECT_EQ(settings.nPort, 21);
    Local("Level1/A.cvx", "a");
    Local("B.cvx", "b");
    Remote("C.cvx", "c");
    // A control file for the test server, one level above the remote lessons folder. While it is
    // there the server answers but turns the login down, which the third case needs.
    Remote("../.refuse-logins", "");
    StartServer();
    // Both failures end with the same resultLogin, so the code alone cannot tell them apart.
    // NoServerSet, ServerUnreachable and the text shown to the user do that, and the table fixes
    // all three for every case.
    const struct {
        const char* what;
        std::string host;
        bool listening;
        int result;
        bool noServer, unreachable;
        const char* text;
    } cases[] = {
        {"no server set", "", false, CFtpManager::resultNone, true, false, ""},
        {"nobody listening", "127.0.0.1", false, CFtpManager::resultLogin, false, true,
         "The lesson server 127.0.0.1:1 could not be reached."},
        {"login refused", "127.0.0.1", true, CFtpManager::resultLogin, false, false, "Error logging into remote server."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink.Clear();
        auto s = Server();
        s.strHost = c.host.c_str();
        if (!c.listening) s.nPort = 1;  // nobody there
        CFtpManager m(s);
        // Commands returns the whole log since the server started. Its length before the listing
        // is the offset for the search below, so a USER line of an earlier round is not taken for
        // one of this manager.
        const std::string logBefore = server->Commands();
        List(m);
        EXPECT_EQ(sink.ResultOf(CFtpManager::codeListEnd), c.result);
        EXPECT_EQ(m.NoServerSet(), c.noServer);
        EXPECT_EQ(m.ServerUnreachable(), c.unreachable);
        EXPECT_EQ(FtpResultText(m, sink.ResultOf(CFtpManager::codeListEnd)), c.text);
        if (c.listening) {
            EXPECT_NE(server->Commands().find("'USER anonymous'", logBefore.size()), std::string::npos);
        }
        EXPECT_EQ(m.m_nNewLessons, 0);
        const auto files = m.GetFiles();
        // The folder comes before the file although B sorts before L: folders lead at each level,
        // and names are ordered within each group.
        EXPECT_EQ(Names(files), (std::vector<std::string>{"Level1", "B.cvx"}));
        EXPECT_EQ(m.GetState(Find(files, "Level1/A.cvx")), State::Ready);
        EXPECT_EQ(m.GetState(Find(files, "B.cvx")), State::Ready);
        // Downloads do nothing then.
        m.m_bAutoDownload = true;
        // The start still succeeds and codeAllEnd still comes, so an owner that waits for the end
        // is not left waiting. The result repeats that of the listing: none without a server,
        // resultLogin in the other two cases.
        ASSERT_TRUE(m.StartDownloadAll());
        ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }));
        EXPECT_EQ(sink.ResultOf(CFtpManager::codeAllEnd), c.result);
    }
    EXPECT_EQ(LocalFiles(), (std::map<std::string, std::string>{{"Level1/A.cvx", "a"}, {"B.cvx", "b"}}));
}

// The remote files are laid out so that the order is visible: the content of Level1, then of
// Level2, then the file at the top. The empty file lies in the middle of Level2, so c.cvx and
// top.cvx arrive only if the walk goes on after skipping it.
TEST_F(FtpManagerTest, DownloadAllTakesFoldersFirstInOrderAndSkipsAnEmptyFile) {
    Remote("Level1/A.cvx", "0123456789");
    Remote("Level1/a.wav", "RIFF");
    Remote("Level2/after.cvx", "after");
    Remote("Level2/b-empty.cvx", "");
    Remote("Level2/c.cvx", "c lesson");
    Remote("top.cvx", "top lesson");
    Local("Level1/Ready.cvx", "r");
    StartServer();

    CFtpManager m(Server());
    List(m);
    // A listing without trouble leaves no notices, so the one taken after the download must come
    // from the download itself.
    EXPECT_TRUE(m.TakeNotices().empty());
    m.m_bAutoDownload = true;
    ASSERT_TRUE(m.StartDownloadAll());
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }));
    // The empty file is told and skipped; the rest arrives.
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeAllEnd), CFtpManager::resultClient);
    const std::string skipped = LocalPath("Level2/b-empty.cvx") + " was not downloaded: the file on the server is empty.";
    // With a single file left out, the error is the same sentence as its notice. With more than
    // one it becomes a count, as in "2 of 3 files were not downloaded." of the small disk test.
    EXPECT_EQ(m.GetError(), skipped.c_str());
    EXPECT_EQ(m.TakeNotices(), std::vector<CString>{skipped.c_str()});
    EXPECT_TRUE(m.TakeNotices().empty());  // told once
    // The order of the five names is checked along with their number. The empty file is missing
    // here, so it was dropped without being requested from the server.
    EXPECT_EQ(Retrieved(), (std::vector<std::string>{"Wrenfield/Level1/A.cvx", "Wrenfield/Level1/a.wav",
                                                     "Wrenfield/Level2/after.cvx", "Wrenfield/Level2/c.cvx",
                                                     "Wrenfield/top.cvx"}));
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level1/A.cvx")), "0123456789");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level2/after.cvx")), "after");  // the folder was made
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level2/c.cvx")), "c lesson");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("top.cvx")), "top lesson");
    EXPECT_FALSE(LocalExists("Level2/b-empty.cvx"));
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    EXPECT_EQ(m.GetTarget(), LocalPath("top.cvx").c_str());  // messages show the path as the system does

    const auto files = m.GetFiles();
    EXPECT_EQ(m.GetState(Find(files, "Level1/A.cvx")), State::Ready);
    EXPECT_EQ(m.GetState(Find(files, "Level2/after.cvx")), State::Ready);
    EXPECT_EQ(m.GetState(Find(files, "Level2/b-empty.cvx")), State::Available);
    EXPECT_EQ(m.GetState(Find(files, "top.cvx")), State::Ready);
    EXPECT_EQ(m.GetLocalFile(Find(files, "Level2/after.cvx")), LocalShown("Level2/after.cvx"));
    // Progress reached the owner: a start, data and an end for a file.
    EXPECT_TRUE(sink.Got(CFtpManager::codeAllStart));
    EXPECT_TRUE(sink.Got(CFtpManager::codeFileStart));
    EXPECT_TRUE(sink.Got(CFtpManager::codeData));
    EXPECT_TRUE(sink.Got(CFtpManager::codeFileEnd));

    // Automatic download off: the walk takes nothing.
    sink.Clear();
    m.m_bAutoDownload = false;
    ASSERT_TRUE(m.StartDownloadAll());
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }));
    // Level2/b-empty.cvx is still Available at this point. A walk that ignored the switch would
    // meet it again and end with resultClient, so resultNone shows that nothing was tried.
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeAllEnd), CFtpManager::resultNone);
    EXPECT_EQ(Retrieved().size(), 5u);
}

// Lesson folders and names as a school names them, against both real servers.
class FtpManagerServersTest : public FtpManagerTest, public ::testing::WithParamInterface<const char*> {};

// Runs once for each server named in the instantiation below. The names hold a space and letters
// outside ASCII, which the server and the disk keep as UTF-8 while the manager shows them as
// single bytes: C3 A7 on the wire becomes E7 in the tree.
TEST_P(FtpManagerServersTest, FoldersWithSpacesAndUtf8NamesListAndDownloadByteIdentical) {
    std::string lesson;
    // The values run from 0 to 250 and repeat after 251 bytes, a length that does not divide usual
    // block sizes, so a lost or doubled block changes the content. They include 0, 10 and 13,
    // which a transfer in text mode would be likely to alter.
    for (int i = 0; i < 300000; ++i) lesson += static_cast<char>(i * 31 % 251);
    // A hex escape swallows every hex digit that follows it. These names work because the next
    // character is "o", "t", a dot or a slash; a letter from a to f there would need the literal
    // split in two.
    Remote("Level 1/Le\xC3\xA7on 1.cvx", lesson);
    Remote("Level 1/Le\xC3\xA7on 1.wav", "RIFF audio");
    Remote("Level 1/Lesson 2.cvx", "second");
    Remote("Niveau \xC3\xA9t\xC3\xA9/Caf\xC3\xA9.cvx", "caf\xC3\xA9");
    Local("Level 1/Lesson 2.cvx", "second");
    Local("Niveau \xC3\xA9t\xC3\xA9/Caf\xC3\xA9.cvx", "caf\xC3\xA9");  // the same lesson, here already
    if (std::string(GetParam()) == "vsftpd") {
        std::string why;
        if (!StartVsftpd(&why)) GTEST_SKIP() << why;
    } else {
        StartServer();
    }
    CFtpManager m(Server());
    List(m);
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeListEnd), CFtpManager::resultNone);
    // Only the first lesson counts as new: its .wav is no lesson, and the other two lessons have
    // local files of the same name and size.
    EXPECT_EQ(m.m_nNewLessons, 1);
    const auto files = m.GetFiles();
    // Shown as the server names them (the program's own code page).
    EXPECT_EQ(Names(files), (std::vector<std::string>{"Level 1", "Niveau \xE9t\xE9"}));
    // "Lesson 2.cvx" comes first because "s" is a smaller byte than E7, the third character of the
    // other two names.
    EXPECT_EQ(Names(Find(files, "Level 1")->m_children),
              (std::vector<std::string>{"Lesson 2.cvx", "Le\xE7on 1.cvx", "Le\xE7on 1.wav"}));
    EXPECT_EQ(m.GetState(Find(files, "Level 1/Lesson 2.cvx")), State::Ready);
    // The server's UTF-8 names meet the lessons folder's names: the lesson here is the same.
    ASSERT_EQ(Find(files, "Niveau \xE9t\xE9")->m_children.size(), 1u);
    EXPECT_EQ(m.GetState(Find(files, "Niveau \xE9t\xE9/Caf\xE9.cvx")), State::Ready);

    m.m_bAutoDownload = true;
    ASSERT_TRUE(m.StartDownloadAll());
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }));
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeAllEnd), CFtpManager::resultNone) << m.GetError().GetString();
    // Stored under the same names, in the file system's UTF-8.
    EXPECT_EQ(LocalFiles(), (std::map<std::string, std::string>{
                                {"Level 1/Le\xC3\xA7on 1.cvx", lesson},
                                {"Level 1/Le\xC3\xA7on 1.wav", "RIFF audio"},
                                {"Level 1/Lesson 2.cvx", "second"},
                                {"Niveau \xC3\xA9t\xC3\xA9/Caf\xC3\xA9.cvx", "caf\xC3\xA9"},
                            }));
    // The entries in this list were fetched before the download. The state is looked up when asked
    // for, so an old entry shows Ready without a new listing.
    EXPECT_EQ(m.GetState(Find(files, "Level 1/Le\xE7on 1.cvx")), State::Ready);
    EXPECT_EQ(m.GetLocalFile(Find(files, "Level 1/Le\xE7on 1.cvx")), LocalShown("Level 1/Le\xE7on 1.cvx"));
    EXPECT_TRUE(m.TakeNotices().empty());
    // The pointer named server is set only when StartServer ran, so it tells which log to read.
    // The two logs also quote commands differently, one with single and the other with double
    // quotes.
    if (server) {
        const std::string log = server->Commands();
        EXPECT_NE(log.find("'LIST //Wrenfield/Level 1/'"), std::string::npos) << log;
        EXPECT_NE(log.find("'RETR //Wrenfield/Level 1/Le\xC3\xA7on 1.cvx'"), std::string::npos) << log;
        EXPECT_EQ(log.find("RETR //Wrenfield/Niveau"), std::string::npos) << log;
    } else {
        EXPECT_NE(vsftpd->Log().find("\"LIST //Wrenfield/Level 1/\""), std::string::npos) << vsftpd->Log();
    }
}

INSTANTIATE_TEST_SUITE_P(RealServers, FtpManagerServersTest, ::testing::Values("pyftpdlib", "vsftpd"));

TEST_F(FtpManagerTest, AnAbortedDownloadLeavesNoLessonBehind) {
    // A lesson downloaded before, which then changed on the server.
    Remote("Level1/Big.cvx", "an older copy");
    RemoteTime("Level1/Big.cvx", 1600000000);
    StartServer();
    {
        // This manager is destroyed before the second one is built. What the second one knows of
        // the earlier download must therefore come from what was stored, not from memory.
        CFtpManager first(Server());
        List(first);
        first.m_bAutoDownload = true;
        sink.Clear();
        ASSERT_TRUE(first.StartDownloadAll());
        ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }));
        ASSERT_EQ(tesstest::ReadFile(LocalPath("Level1/Big.cvx")), "an older copy");
    }
    // Grows the lesson from 13 bytes to 524288, so the listing sees a size that no longer matches
    // the local copy.
    Remote("Level1/Big.cvx", std::string(512 * 1024, 'x'));
    sink.Clear();

    CProbeManager m(Server());
    List(m);
    const auto big = Find(m.GetFiles(), "Level1/Big.cvx");
    ASSERT_TRUE(big);
    // One entry that can be downloaded, not a second one beside the local file as with B.cvx in
    // the first test. The difference is that this copy was downloaded by a manager and not put
    // there by the student.
    ASSERT_EQ(m.GetState(big), State::Available);
    // The abort is called from within the first data block, on the worker's own thread. That puts
    // it in the middle of the transfer on every run, with no timing to get right.
    m.onBlock = [&] { m.Abort(); };
    ASSERT_TRUE(m.StartDownloadOne(big));
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeOneEnd); }));
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeOneEnd), CFtpManager::resultAborted);
    // The old content must be whole after the abort, so received data may not go straight into the
    // lesson's file. StrayFiles then checks that nothing half written was left beside it.
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level1/Big.cvx")), "an older copy");
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    EXPECT_EQ(m.GetState(big), State::Available);

    // The same download without the abort replaces the older copy.
    m.onBlock = nullptr;
    // Without this, the codeOneEnd of the aborted run would still be in the sink, and the wait
    // below would end before the new download did.
    sink.Clear();
    ASSERT_TRUE(m.StartDownloadOne(big));
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeOneEnd); }));
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeOneEnd), CFtpManager::resultNone);
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level1/Big.cvx")).size(), 512u * 1024u);
    EXPECT_EQ(m.GetState(big), State::Ready);
    EXPECT_EQ(m.m_nReceived, 512 * 1024);
    EXPECT_EQ(m.m_nFileSize, 512 * 1024);
}

TEST_F(FtpManagerTest, DestroyingTheManagerDuringADownloadEndsItCleanly) {
    Remote("Slow.cvx", std::string(256 * 1024, 'x'));
    StartServer();
    // Held by pointer so that the test can choose the moment of destruction, in the middle of a
    // download.
    auto m = std::make_unique<CProbeManager>(Server());
    List(*m);
    m->m_bAutoDownload = true;
    // The first block waits for the abort, so the download is still running when the owner goes.
    CProbeManager* probe = m.get();
    // The hook goes through the raw pointer because reset empties the unique_ptr before it deletes
    // the object, so m would already be null in there. The loop ends only with resultAborted: the
    // destructor has to abort before it waits for the worker, or both would wait forever.
    m->onBlock = [probe] {
        while (probe->m_nResult != CFtpManager::resultAborted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(m->StartDownloadAll());
    // Once codeData has arrived the worker has its first block and is heading into the hook, so
    // the reset below really meets a running download.
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeData); }));
    m.reset();
    EXPECT_FALSE(LocalExists("Slow.cvx"));
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    // The switch outlives the manager through the profile; the new manager below gets it back with
    // ReadAutoDownload.
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("DownloadDlg", "AutoDownload", 0), 1);
    CFtpManager next(Server());
    EXPECT_TRUE(next.ReadAutoDownload());
    EXPECT_TRUE(next.m_bAutoDownload);
}

TEST_F(FtpManagerTest, OneWorkerOfEachKind) {
    Remote("Slow.cvx", std::string(64 * 1024, 'x'));
    StartServer();
    CProbeManager m(Server());
    List(m);
    // Written by the test and read by the worker, hence atomic. It holds the worker in its first
    // block while the refused starts are tried.
    std::atomic<bool> release{false};
    m.onBlock = [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    m.m_bAutoDownload = true;
    ASSERT_TRUE(m.StartDownloadAll());
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeData); }));
    EXPECT_FALSE(m.StartDownloadAll());
    EXPECT_FALSE(m.StartListing());  // nor a worker of another kind while the client is busy
    // A refused StartListing must leave the finished list alone. Were the flag cleared before the
    // refusal, the tree would count as incomplete with no worker to complete it.
    EXPECT_TRUE(m.m_bListDone);
    EXPECT_FALSE(m.StartDownloadOne(Find(m.GetFiles(), "Slow.cvx")));
    release = true;
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }));
    EXPECT_TRUE(m.StartListing());
    // Waits for the flag and not for codeListEnd, since the sink still holds that code from the
    // first listing.
    ASSERT_TRUE(SpinUntil([&] { return m.m_bListDone.load(); }));
}

TEST_F(FtpManagerTest, DownloadOneTellsWhyALessonDidNotCome) {
    Remote("Level 1/Huge.cvx", "h");
    // The control file makes the server report a size of its choice for Huge.cvx, which really has
    // one byte. 53687091200 is 50 times 1024 cubed, the "50.0 GB" of the expected message.
    Remote("Level 1/.claim-Huge.cvx", "53687091200");
    Remote("Level 1/Empty.cvx", "");
    StartServer();
    CFtpManager m(Server());  // the default limit
    List(m);
    const struct {
        const char* name;
        int result;
        std::string error;
    } cases[] = {
        {"Huge.cvx", CFtpManager::resultClient,
         LocalPath("Level 1/Huge.cvx") + " was not downloaded: the server gives its size as 50.0 GB, more than the "
                                         "4.0 GB one lesson file may have."},
        {"Empty.cvx", CFtpManager::resultZeroSize, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        const auto entry = Find(m.GetFiles(), std::string("Level 1/") + c.name);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(m.StartDownloadOne(entry));
        ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeOneEnd); }));
        EXPECT_EQ(sink.ResultOf(CFtpManager::codeOneEnd), c.result);
        // The zero size case gives no error text to compare, since that result has a sentence of
        // its own in FtpResultText.
        if (!c.error.empty()) {
            EXPECT_EQ(m.GetError(), c.error.c_str());
        }
        EXPECT_EQ(m.GetTarget(), LocalPath(std::string("Level 1/") + c.name).c_str());
        EXPECT_EQ(m.GetState(entry), State::Available);
    }
    EXPECT_TRUE(LocalFiles().empty());
    // A refused file must not create its folder either; Level 1 exists on the server alone.
    EXPECT_FALSE(LocalExists("Level 1"));
    EXPECT_TRUE(m.TakeNotices().empty());  // the download dialog tells these itself
}

TEST_F(FtpManagerTest, ServerThatStopsAnsweringEndsDownloadAllAfterAFewFiles) {
    // Four megabytes, so that the transfer is still under way when the first block makes the
    // server go away.
    Remote("a.cvx", std::string(4 << 20, 'a'));
    for (const char* name : {"b.cvx", "c.cvx", "d.cvx", "e.cvx", "f.cvx"}) Remote(name, name);
    StartServer();
    CProbeManager m(Server());
    List(m);
    // The server goes while the first file arrives.
    std::atomic<bool> gone{false};
    m.onBlock = [&] {
        // The hook runs for each block, and exchange lets just the first one through, so the
        // server is destroyed once.
        if (!gone.exchange(true)) server.reset();
    };
    m.m_bAutoDownload = true;
    ASSERT_TRUE(m.StartDownloadAll());
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }, 60000));
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeAllEnd), CFtpManager::resultClient);
    const auto notices = m.TakeNotices();
    // One notice for each failed file and a closing one for those not tried. With files a, b and c
    // failing that makes four; d, e and f get no notice of their own.
    ASSERT_EQ(notices.size(), static_cast<std::size_t>(CFtpManager::kMaxConnectionFailures) + 1);
    for (int i = 0; i < CFtpManager::kMaxConnectionFailures; ++i)
        EXPECT_NE(notices[static_cast<std::size_t>(i)].Find(" was not downloaded: "), -1) << notices[i].GetString();
    // Names c.cvx because it is the third file in order. A change of kMaxConnectionFailures moves
    // this name too.
    EXPECT_EQ(notices.back(), CString(("The lesson server stopped answering; the lessons after " + LocalPath("c.cvx") +
                                       " were not downloaded.")
                                          .c_str()));
    EXPECT_TRUE(LocalFiles().empty());
}

// A lessons folder on a small disk of its own (tmpfs): a file too large for what is free is not
// begun, and one whose size the server does not give stops before the disk fills.
TEST_F(FtpManagerTest, DownloadsLeaveTheDiskOfTheLessonsFolderRoom) {
    if (::geteuid() != 0) GTEST_SKIP() << "a small disk for the lessons folder (tmpfs) needs root";
    const std::string lessons = dir + "/lessons";
    std::string out;
    if (tesstest::Run({"mount", "-t", "tmpfs", "-o", "size=40m,mode=0755", "tmpfs", lessons}, &out) != 0)
        GTEST_SKIP() << "tmpfs could not be mounted: " << out;
    // Declared before the manager and so destroyed after it, when the manager no longer uses the
    // folder. As a destructor it also runs when an ASSERT leaves the test early.
    struct CUnmount {
        std::string path;
        ~CUnmount() { tesstest::Run({"umount", path}); }
    } unmount{lessons};
    // The file needs 30 MB and 16 MB have to stay free, 46 MB together on a disk of 40, so it is
    // turned down before any of it is fetched.
    Remote("Level 1/Big.cvx", std::string(30 << 20, 'b'));  // with the reserve, more than 40 MB
    // Listed with a size past what a size can be (so none is known), without SIZE, bytes without end.
    Remote("Level 1/.extra-listing", "-rw-r--r-- 1 u g 9999999999999999999 Jan 01 2020 Endless.cvx\r\n");
    Remote("Level 1/.claim-Endless.cvx", "none");
    Remote("Level 1/small.cvx", "small lesson");
    StartServer();

    CFtpManager m(Server());
    List(m);
    m.m_bAutoDownload = true;
    ASSERT_TRUE(m.StartDownloadAll());
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }, 60000));
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeAllEnd), CFtpManager::resultClient);
    // small.cvx sorts after both other files, so it arrives only if the walk goes on after the two
    // failures and their data does not keep the disk full.
    EXPECT_EQ(LocalFiles(), (std::map<std::string, std::string>{{"Level 1/small.cvx", "small lesson"}}));
    std::string told;
    for (const CString& n : m.TakeNotices()) told += std::string(n.GetString()) + "\n";
    EXPECT_NE(told.find(LocalPath("Level 1/Big.cvx") +
                        " was not downloaded: it needs 30.0 MB, and the disk of the lessons folder has "),
              std::string::npos)
        << told;
    // The number in front depends on what the file system itself takes, so the message is checked
    // in two pieces around it.
    EXPECT_NE(told.find(" MB free, of which 16.0 MB must stay free."), std::string::npos) << told;
    EXPECT_NE(told.find(LocalPath("Level 1/Endless.cvx") +
                        " was not downloaded: the disk of the lessons folder is nearly full after "),
              std::string::npos)
        << told;
    EXPECT_EQ(m.GetError(), "2 of 3 files were not downloaded.");
}

// Names from the server that are no plain file names never reach the lessons folder; links are
// not followed and the tree is bounded in depth.
class HostileFtpManagerTest : public FtpManagerTest {};

TEST_F(HostileFtpManagerTest, ServerNamesNeverLeaveTheLessonsFolder) {
    Remote("Level1/ok.cvx", "ok");
    Remote("Level1/.extra-listing",
           "-rw-r--r--   1 u g 5 Jan 01  2020 ../x.cvx\r\n"
           "-rw-r--r--   1 u g 5 Jan 01  2020 /abs.cvx\r\n"
           "-rw-r--r--   1 u g 5 Jan 01  2020 c:x.cvx\r\n"
           "-rw-r--r--   1 u g 5 Jan 01  2020 sub\\y.cvx\r\n"
           "drwxr-xr-x   1 u g 5 Jan 01  2020 ..\r\n"
           "drwxr-xr-x   1 u g 5 Jan 01  2020 .\r\n"
           "lrwxrwxrwx   1 u g 5 Jan 01  2020 loop -> .\r\n");
    // A local link back to the lessons folder and a chain of folders deeper than the bound.
    std::string deep = "deep";
    // Builds "deep" with 20 folders below it, four more than the bound of 16.
    for (int i = 0; i < CFtpManager::kMaxTreeDepth + 4; ++i) deep += "/d";
    fs::create_directories(LocalPath(deep));
    // The link points at the lessons folder itself. Following it would find the link again inside,
    // so the tree checked below must not contain it.
    fs::create_directory_symlink(LocalPath(""), LocalPath("Level1-link"));
    StartServer();

    CFtpManager m(Server());
    List(m);
    EXPECT_EQ(m.m_nNewLessons, 1);
    const auto files = m.GetFiles();
    EXPECT_EQ(Names(files), (std::vector<std::string>{"deep", "Level1"}));
    // The server's link stays as an entry but gets no children. The entries "." and ".." and the
    // names with path characters or a drive colon are missing.
    EXPECT_EQ(Names(Find(files, "Level1")->m_children), (std::vector<std::string>{"loop", "ok.cvx"}));
    EXPECT_TRUE(Find(files, "Level1/loop")->m_children.empty());
    int depth = 0;
    // Counts the folders that show something inside. That gives 16: "deep" and 15 below it, while
    // the sixteenth "d" is in the tree but empty, and it is the one the notice names.
    for (auto e = Find(files, "deep"); e && !e->m_children.empty(); e = e->m_children.front()) ++depth;
    EXPECT_EQ(depth, CFtpManager::kMaxTreeDepth);
    // The folders past the bound and the names that cannot be local files are told, once, with why.
    const auto notices = m.TakeNotices();
    ASSERT_EQ(notices.size(), 2u);
    std::string deepShown = "deep";
    for (int i = 0; i < CFtpManager::kMaxTreeDepth; ++i) deepShown += "/d";
    EXPECT_EQ(notices[0], ("The lessons folder has folders more than 16 levels deep; what they hold is not shown:\n"
                           "    \"" + deepShown + "\"").c_str());
    // The order is not that of the server's listing, where c:x.cvx came before sub\y.cvx; here the
    // two names with the same reason stand together.
    EXPECT_EQ(notices[1], "3 names in the folder \"Level1\" cannot be used and were left out:\n"
                          "    \"/abs.cvx\": it is no plain file name\n"
                          "    \"sub\\y.cvx\": it is no plain file name\n"
                          "    \"c:x.cvx\": its name holds a \":\"");

    m.m_bAutoDownload = true;
    ASSERT_TRUE(m.StartDownloadAll());
    ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }));
    EXPECT_EQ(sink.ResultOf(CFtpManager::codeAllEnd), CFtpManager::resultNone);
    EXPECT_EQ(Retrieved(), std::vector<std::string>{"Wrenfield/Level1/ok.cvx"});
    // The two places where "../x.cvx" could end up: above the lessons folder, or directly in it
    // when taken relative to Level1.
    EXPECT_FALSE(fs::exists(dir + "/x.cvx"));
    EXPECT_FALSE(fs::exists(dir + "/lessons/x.cvx"));
    EXPECT_TRUE(LocalExists("Level1/ok.cvx"));
}

}  // namespace
