#include "ferrylink/FTPClient.h"

#include "FtpServer.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using nsFTP::CFTPClient;
using nsFTP::TFTPFileStatusShPtrVec;

// What the client told its observer.
class CRecordingObserver : public CFTPClient::CNotification {
public:
    void OnInternalError(const std::string& msg, const std::string& file, unsigned long line) override {
        std::lock_guard lock(mutex);
        errors.push_back(msg);
        EXPECT_FALSE(file.empty());
        EXPECT_GT(line, 0u);
    }
    void OnBytesReceived(const nsFTP::TByteVector& block, long n) override {
        std::lock_guard lock(mutex);
        EXPECT_EQ(block.size(), static_cast<std::size_t>(n));
        bytes += n;
        ++blocks;
        if (abortAfterBlocks && blocks >= abortAfterBlocks) client->Abort();
    }
    void OnPreReceiveFile(const std::string& source, const std::string& target, long size) override {
        std::lock_guard lock(mutex);
        events.push_back("pre " + source + " " + fs::path(target).filename().string() + " " + std::to_string(size));
    }
    void OnPostReceiveFile(const std::string& source, const std::string& target, long size) override {
        std::lock_guard lock(mutex);
        events.push_back("post " + source + " " + fs::path(target).filename().string() + " " + std::to_string(size));
    }

    std::mutex mutex;
    std::vector<std::string> errors, events;
    long bytes = 0;
    int blocks = 0;
    int abortAfterBlocks = 0;
    CFTPClient* client = nullptr;
};

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = tesstest::NewDir("server");
        fs::create_directories(root + "/Wrenfield/Level 2");
        server = std::make_unique<CFtpServer>(root);
        ASSERT_TRUE(server->Running()) << "pyftpdlib did not start";
        logon.SetHost("127.0.0.1", server->Port(), "anonymous", "student@example.com", "");
        observer.client = &client;
        client.AttachObserver(&observer);
    }
    void TearDown() override { client.DetachObserver(&observer); }

    void Put(const std::string& path, const std::string& bytes) { tesstest::WriteFile(root + "/" + path, bytes); }
    static std::vector<std::string> Names(const TFTPFileStatusShPtrVec& list) {
        std::vector<std::string> names;
        for (const auto& e : list) names.push_back(e->Name());
        return names;
    }
    static const nsFTP::CFTPFileStatus& Entry(const TFTPFileStatusShPtrVec& list, const std::string& name) {
        for (const auto& e : list)
            if (e->Name() == name) return *e;
        static nsFTP::CFTPFileStatus none;
        ADD_FAILURE() << "no entry " << name;
        return none;
    }

    std::string root;
    std::unique_ptr<CFtpServer> server;
    nsFTP::CLogonInfo logon;
    CFTPClient client;
    CRecordingObserver observer;
};

TEST_F(FtpClientTest, ListingMergesNewChangedAndLocalEntries) {
    Put("Wrenfield/Lesson 1.cvx", "0123456789");
    Put("Wrenfield/lesson2.CVX", "01234567890123456789");
    Put("Wrenfield/Lesson 1.wav", "RIFF");
    Put("Wrenfield/Local.cvx", "12345");
    Put("Wrenfield/.hidden.cvx", "x");
    // Lines no file system holds: names that would leave the lessons folder, and broken lines.
    Put("Wrenfield/.extra-listing",
        "-rw-r--r--   1 u g 5 Jan 01  2020 ../x.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 sub/y.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 back\\z.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 bell\x07.cvx\r\n"
        "drwxr-xr-x   1 u g 5 Jan 01  2020 ..\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 " + std::string(2000, 'n') + ".cvx\r\n"
        "total 12\r\n"
        "12-17-25  01:51PM                 7 dos.cvx\r\n");

    TFTPFileStatusShPtrVec list;
    client.CreateLocalWrenfieldFile(CString("local.CVX"), "/lessons/", 5, false, list);
    client.CreateLocalWrenfieldFile(CString("Level 2"), "/lessons/", 0, true, list);
    client.CreateLocalWrenfieldFile(CString("mine.cvx"), "/lessons/", 3, false, list);
    ASSERT_TRUE(client.Login(logon));
    EXPECT_TRUE(client.IsConnected());

    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/", list, true), 3);  // Lesson 1, lesson2, dos
    EXPECT_EQ(Names(list), (std::vector<std::string>{"local.CVX", "Level 2", "mine.cvx", "Lesson 1.cvx",
                                                     "Lesson 1.wav", "lesson2.CVX", "dos.cvx"}));
    // The local entries: the same names on the server give them the remote folder, the
    // server's spelling and what the listing said; whether to fetch them is the caller's call.
    const auto& local = Entry(list, "local.CVX");
    EXPECT_EQ(local.Path(), "//Wrenfield/");
    EXPECT_EQ(local.RemoteName(), "Local.cvx");
    EXPECT_EQ(local.GetLocalPath(), "/lessons/");
    EXPECT_FALSE(local.IsMissing());
    EXPECT_TRUE(local.IsListed());
    EXPECT_EQ(local.ListedSize(), 5);
    EXPECT_EQ(local.ListedMTimeType(), nsFTP::CFTPFileStatus::mttRemoteMinute);
    EXPECT_EQ(local.m_pOwnerList, &list);
    const auto& level = Entry(list, "Level 2");
    EXPECT_EQ(level.Path(), "//Wrenfield/");
    EXPECT_FALSE(level.IsMissing());  // a folder never turns missing by its size
    EXPECT_EQ(level.Size(), 0);
    EXPECT_EQ(Entry(list, "mine.cvx").Path(), "");  // only here
    EXPECT_FALSE(Entry(list, "mine.cvx").IsListed());
    // The new entries.
    const auto& lesson = Entry(list, "Lesson 1.cvx");
    EXPECT_EQ(lesson.Size(), 10);
    EXPECT_EQ(lesson.ListedSize(), 10);
    EXPECT_EQ(lesson.RemoteName(), "Lesson 1.cvx");
    EXPECT_TRUE(lesson.IsMissing());
    EXPECT_FALSE(lesson.IsDownloading());
    EXPECT_EQ(lesson.Path(), "//Wrenfield/");
    EXPECT_EQ(lesson.GetLocalPath(), "");
    EXPECT_EQ(lesson.m_pOwnerList, &list);
    EXPECT_EQ(Entry(list, "dos.cvx").Size(), 7);
    EXPECT_NE(server->Commands().find("'LIST //Wrenfield/'"), std::string::npos);
    // What was left out, and why ("../x.cvx" and ".." start with "." and are no entries).
    const auto& report = client.LastListing();
    EXPECT_FALSE(report.fFailed);
    EXPECT_FALSE(report.fCut);
    EXPECT_EQ(report.nLongLines, 1u);
    ASSERT_EQ(report.vRefused.size(), 3u);
    EXPECT_EQ(report.vRefused[0].first, "sub/y.cvx");
    EXPECT_EQ(report.vRefused[1].first, "back\\z.cvx");
    EXPECT_EQ(report.vRefused[2].first, "bell\\u{0007}.cvx");
    EXPECT_EQ(report.vRefused[2].second, "its name holds a control character");

    // Listed again: nothing new. Then a lesson changes on the server.
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/", list, true), 0);
    EXPECT_EQ(list.size(), 7u);
    Put("Wrenfield/Local.cvx", "123456");
    client.CreateLocalWrenfieldFile(CString("LESSON2.cvx"), "/lessons/", 20, false, list);  // case-only twin later in the list
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/", list, true), 0);
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(local.Size(), 5);  // the local file's
    EXPECT_EQ(local.ListedSize(), 6);
    EXPECT_FALSE(local.IsMissing());
    EXPECT_FALSE(Entry(list, "LESSON2.cvx").IsListed());  // the first match took the listing
    EXPECT_TRUE(observer.errors.empty());
    EXPECT_GT(observer.bytes, 0);  // the listing's own data reached the observer
}

TEST_F(FtpClientTest, FailedListingsChangeNothing) {
    Put("Wrenfield/Level 2/in level.cvx", "1");
    TFTPFileStatusShPtrVec list;
    client.CreateLocalWrenfieldFile(CString("keep.cvx"), "/lessons/", 1, false, list);
    // Not logged in: nothing is sent.
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/", list, true), 0);
    nsFTP::CLogonInfo wrong("127.0.0.1", server->Port(), "student", "secret");
    EXPECT_FALSE(client.Login(wrong));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Login(nsFTP::CLogonInfo("127.0.0.1/x", server->Port())));  // not a host name

    ASSERT_TRUE(client.Login(logon));
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/none/", list, false), 0);
    EXPECT_TRUE(client.LastListing().fFailed);
    EXPECT_NE(client.LastListing().strFailure.find("refused"), std::string::npos) << client.LastListing().strFailure;
    // A line break never reaches a command.
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/\r\nDELE keep.cvx\r\nLIST /", list, true), 0);
    EXPECT_EQ(server->Commands().find("DELE"), std::string::npos);
    EXPECT_EQ(Names(list), std::vector<std::string>{"keep.cvx"});
    EXPECT_EQ(Entry(list, "keep.cvx").Path(), "");

    // Active mode lists as well, and a folder whose name holds a space goes out as it is.
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/", list, false), 0);
    EXPECT_FALSE(client.LastListing().fFailed);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"keep.cvx", "Level 2"}));
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/Level 2/", list, true), 1);
    EXPECT_NE(server->Commands().find("'LIST //Wrenfield/Level 2/'"), std::string::npos) << server->Commands();
    EXPECT_EQ(server->Commands().find("Level\\\\ 2"), std::string::npos) << server->Commands();
    EXPECT_TRUE(client.Logout());
    EXPECT_FALSE(client.Logout());
    EXPECT_NE(server->Commands().find("'QUIT'"), std::string::npos);
}

TEST_F(FtpClientTest, AServerThatRefusesPlainSpacesIsAskedWithThemEscaped) {
    Put(".wants-escaped-spaces", "");
    Put("Wrenfield/Level 2/in level.cvx", "1");
    fs::create_directories(root + "/Wrenfield/Level 3");
    Put("Wrenfield/Level 3/third.cvx", "3");
    ASSERT_TRUE(client.Login(logon));
    TFTPFileStatusShPtrVec list;
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/Level 2/", list, true), 1);
    EXPECT_EQ(Names(list), std::vector<std::string>{"in level.cvx"});
    // Plain first, then escaped; the next folder goes out escaped at once.
    TFTPFileStatusShPtrVec third;
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/Level 3/", third, true), 1);
    const std::string log = server->Commands();
    const std::size_t plain = log.find("'LIST //Wrenfield/Level 2/'");
    const std::size_t escaped = log.find("'LIST //Wrenfield/Level\\\\ 2/'");
    ASSERT_NE(plain, std::string::npos) << log;
    ASSERT_NE(escaped, std::string::npos) << log;
    EXPECT_LT(plain, escaped);
    EXPECT_EQ(log.find("'LIST //Wrenfield/Level 3/'"), std::string::npos) << log;
    EXPECT_NE(log.find("'LIST //Wrenfield/Level\\\\ 3/'"), std::string::npos) << log;
    EXPECT_TRUE(observer.errors.empty());
}

// Names as a Linux server sends them (UTF-8), as an older one may (Windows-1252), and names no
// file may have: shown and kept as the server spells them, or left out and listed with why.
TEST_F(FtpClientTest, NamesAreReadAsTheServerSpellsThem) {
    std::string content;
    for (int i = 0; i < 4096; ++i) content += static_cast<char>(i * 7 % 256);
    fs::create_directories(root + "/Wrenfield/Level 1");
    Put("Wrenfield/Level 1/Le\xC3\xA7on 1.cvx", content);
    Put("Wrenfield/Level 1/.extra-listing",
        "-rw-r--r--   1 u g 5 Jan 01  2020 Caf\xE9.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 evil\xE2\x80\xAExvc.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 \xE6\x97\xA5\xE6\x9C\xAC.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 Lekcja \xC5\x81\xC3\xB3" "d\xC5\xBA.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 bell\x07.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 nul\xC2\x85.cvx\r\n");
    ASSERT_TRUE(client.Login(logon));
    TFTPFileStatusShPtrVec list;
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/Level 1/", list, true), 2);
    // The server offers UTF-8 names and is asked for them before the listing.
    const std::string log = server->Commands();
    EXPECT_NE(log.find("'FEAT'"), std::string::npos) << log;
    EXPECT_LT(log.find("'OPTS UTF8 ON'"), log.find("'LIST //Wrenfield/Level 1/'")) << log;
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Le\xE7on 1.cvx", "Caf\xE9.cvx"}));
    EXPECT_EQ(Entry(list, "Le\xE7on 1.cvx").RemoteName(), "Le\xC3\xA7on 1.cvx");
    EXPECT_EQ(Entry(list, "Caf\xE9.cvx").RemoteName(), "Caf\xE9.cvx");
    const auto& refused = client.LastListing().vRefused;
    ASSERT_EQ(refused.size(), 5u);
    // Letters Windows-1252 lacks show as "?", as the file system's names do; what would not be
    // seen or would reorder the message, escaped.
    const std::pair<std::string, std::string> expected[] = {
        {"evil\\u{202E}xvc.cvx", "reverses the text"},
        {"??.cvx", "cannot store"},
        {"Lekcja ?\xF3" "d?.cvx", "cannot store"},
        {"bell\\u{0007}.cvx", "control character"},
        {"nul\\u{0085}.cvx", "control character"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(refused[i].first, expected[i].first);
        EXPECT_NE(refused[i].second.find(expected[i].second), std::string::npos) << refused[i].second;
    }

    // The download asks for the server's own name; the local name is stored as UTF-8.
    const std::string local = tesstest::NewDir("lessons");
    const auto& lesson = Entry(list, "Le\xE7on 1.cvx");
    EXPECT_TRUE(client.DownloadFile(lesson.Path() + lesson.RemoteName(), local + "/Le\xE7on 1.cvx"));
    EXPECT_EQ(tesstest::ReadFile(local + "/Le\xC3\xA7on 1.cvx"), content);
    EXPECT_TRUE(observer.errors.empty());
}

TEST_F(FtpClientTest, AStalledListingFailsAndSaysWhy) {
    fs::create_directories(root + "/Wrenfield/Stalled");
    Put("Wrenfield/Stalled/a.cvx", "a");
    Put("Wrenfield/Stalled/.stalled-listing", "");
    CFTPClient quick(nsSocket::CreateDefaultBlockingSocketInstance(), 2);
    ASSERT_TRUE(quick.Login(logon));
    TFTPFileStatusShPtrVec list;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quick.ListWrenfieldFiles("//Wrenfield/Stalled/", list, true), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(quick.LastListing().fFailed);
    EXPECT_NE(quick.LastListing().strFailure.find("stopped sending"), std::string::npos)
        << quick.LastListing().strFailure;
    // The next command goes out on a fresh connection and is answered.
    EXPECT_EQ(quick.ListWrenfieldFiles("//Wrenfield/", list, true), 0);
    EXPECT_FALSE(quick.LastListing().fFailed);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Level 2", "Stalled"}));
}

// A listing at the line bound: exactly as many lines as kept is whole, one more is cut, and a
// longer one whose data pauses right after the last line kept is cut there; what was kept is
// merged either way, and the session goes on.
TEST_F(FtpClientTest, ListingsAtTheBoundKeepWhatCame) {
    const struct {
        int lines;
        bool pause;
        bool cut;
    } cases[] = {{9999, false, false}, {10000, false, false}, {10000, true, false}, {10001, false, true},
                 {100000, true, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + (c.pause ? " with a pause" : ""));
        const std::string folder = "Big" + std::to_string(++n);
        fs::create_directories(root + "/Wrenfield/" + folder);
        std::string lines;
        for (int i = 0; i < c.lines; ++i)
            lines += "-rw-r--r-- 1 u g 5 Jan 01 2020 f" + std::to_string(100000 + i) + ".cvx\r\n";
        Put("Wrenfield/" + folder + "/.extra-listing", lines);
        if (c.pause) Put("Wrenfield/" + folder + "/.pause-listing-after", "10000");
        observer.errors.clear();
        ASSERT_TRUE(client.Login(logon));
        TFTPFileStatusShPtrVec list;
        const int kept = std::min(c.lines, 10000);
        EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/" + folder + "/", list, true), kept);
        const auto& report = client.LastListing();
        EXPECT_FALSE(report.fFailed) << report.strFailure;
        EXPECT_EQ(report.fCut, c.cut);
        EXPECT_EQ(report.nLines, static_cast<std::size_t>(kept));
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kept));
        EXPECT_EQ(list.back()->Name(), "f" + std::to_string(100000 + kept - 1) + ".cvx");
        if (c.cut) {
            EXPECT_EQ(report.strCut, "it has more than 10000 lines");
            ASSERT_EQ(observer.errors.size(), 1u);
            EXPECT_EQ(observer.errors[0], "The listing of //Wrenfield/" + folder +
                                              "/ was cut short: it has more than 10000 lines.");
        } else {
            EXPECT_TRUE(observer.errors.empty()) << observer.errors[0];
        }
        // The session still works after a cut-off transfer.
        TFTPFileStatusShPtrVec second;
        EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/Level 2/", second, true), 0);
        EXPECT_FALSE(client.LastListing().fFailed);
    }
}

TEST_F(FtpClientTest, AListingLineWithoutEndCutsTheListing) {
    fs::create_directories(root + "/Wrenfield/Endless");
    Put("Wrenfield/Endless/before.cvx", "b");
    Put("Wrenfield/Endless/.endless-listing", "");
    ASSERT_TRUE(client.Login(logon));
    TFTPFileStatusShPtrVec list;
    client.CreateLocalWrenfieldFile(CString("keep.cvx"), "/lessons/", 1, false, list);
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/Endless/", list, true), 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"keep.cvx", "before.cvx"}));
    EXPECT_TRUE(client.LastListing().fCut);
    EXPECT_EQ(client.LastListing().strCut, "the server sent a line longer than 65536 bytes");
    ASSERT_EQ(observer.errors.size(), 1u);
    EXPECT_EQ(observer.errors[0], "The listing of //Wrenfield/Endless/ was cut short: the server sent a line longer "
                                  "than 65536 bytes.");
    // The transfer stopped at the cap, not at some later limit.
    EXPECT_LT(observer.bytes, static_cast<long>(CFTPClient::kMaxListingLineRun + (1 << 20)));
    // The session goes on.
    TFTPFileStatusShPtrVec second;
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/", second, true), 0);
    EXPECT_EQ(Names(second), (std::vector<std::string>{"Endless", "Level 2"}));
}

// Names a server may send that would reach another file or no file: a carriage return in or at
// the end of a name, two names that differ only in case, a file where a local folder is.
TEST_F(FtpClientTest, NamesThatCannotBeTakenAsTheyAreAreRefusedNotCut) {
    fs::create_directories(root + "/Wrenfield/Mixed");
    Put("Wrenfield/Mixed/cr.cvx", "the other lesson");
    Put("Wrenfield/Mixed/Same.cvx", "first");
    Put("Wrenfield/Mixed/.extra-listing",
        "-rw-r--r--   1 u g 5 Jan 01  2020 cr.cvx\r\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 mid\rdle.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 SAME.cvx\r\n"
        "-rw-r--r--   1 u g 5 Jan 01  2020 Sub\r\n");
    TFTPFileStatusShPtrVec list;
    client.CreateLocalWrenfieldFile(CString("sub"), "/lessons/", 0, true, list);
    ASSERT_TRUE(client.Login(logon));
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/Mixed/", list, true), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"sub", "Same.cvx", "cr.cvx"}));
    EXPECT_EQ(Entry(list, "cr.cvx").ListedSize(), 16);  // the real file, not the line with the CR
    EXPECT_FALSE(Entry(list, "sub").IsListed());
    const auto& refused = client.LastListing().vRefused;
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_EQ(refused[0], std::make_pair(std::string("cr.cvx\\u{000D}"), std::string("its name holds a control character")));
    EXPECT_EQ(refused[1], std::make_pair(std::string("mid\\u{000D}dle.cvx"), std::string("its name holds a control character")));
    EXPECT_EQ(refused[2], std::make_pair(std::string("SAME.cvx"),
                                         std::string("its name differs from \"Same.cvx\" only in letter case")));
    EXPECT_EQ(refused[3], std::make_pair(std::string("Sub"), std::string("a folder of that name is here")));
}

TEST_F(FtpClientTest, DownloadsReplaceTheLocalFileOnlyWhenComplete) {
    const std::string local = tesstest::NewDir("lessons");
    std::string content;
    for (int i = 0; i < 5000; ++i) content += "line " + std::to_string(i) + "\n";
    Put("Wrenfield/Level 2/Lesson 1.cvx", content);
    Put("Wrenfield/empty.cvx", "");
    tesstest::WriteFile(local + "/Lesson 1.cvx", "old copy");
    ASSERT_TRUE(client.Login(logon));

    EXPECT_TRUE(client.DownloadFile("//Wrenfield/Level 2/Lesson 1.cvx", local + "/Lesson 1.cvx",
                                    nsFTP::CRepresentation(nsFTP::CType::Image()), true));
    EXPECT_EQ(tesstest::ReadFile(local + "/Lesson 1.cvx"), content);
    const std::string size = std::to_string(content.size());
    EXPECT_EQ(observer.events, (std::vector<std::string>{"pre //Wrenfield/Level 2/Lesson 1.cvx Lesson 1.cvx " + size,
                                                         "post //Wrenfield/Level 2/Lesson 1.cvx Lesson 1.cvx " + size}));
    EXPECT_EQ(observer.bytes, static_cast<long>(content.size()));
    EXPECT_FALSE(client.IsTransferringData());
    EXPECT_TRUE(observer.errors.empty());
    // The size asked once, by the transfer itself: no round trip of its own per file.
    const std::string log = server->Commands();
    std::size_t sizes = 0;
    for (std::size_t at = log.find("'SIZE "); at != std::string::npos; at = log.find("'SIZE ", at + 1)) ++sizes;
    EXPECT_EQ(sizes, 1u) << log;
    EXPECT_EQ(log.find("'REST"), std::string::npos) << log;

    // An empty file arrives as one, and says so.
    observer.events.clear();
    EXPECT_TRUE(client.DownloadFile("//Wrenfield/empty.cvx", local + "/empty.cvx"));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"pre //Wrenfield/empty.cvx empty.cvx 0",
                                                         "post //Wrenfield/empty.cvx empty.cvx 0"}));
    EXPECT_TRUE(fs::exists(local + "/empty.cvx"));

    // A file the server does not have: an error, and the local file stays.
    observer.events.clear();
    tesstest::WriteFile(local + "/gone.cvx", "kept");
    EXPECT_FALSE(client.DownloadFile("//Wrenfield/gone.cvx", local + "/gone.cvx"));
    ASSERT_EQ(observer.errors.size(), 1u);
    EXPECT_NE(observer.errors[0].find("//Wrenfield/gone.cvx"), std::string::npos) << observer.errors[0];
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(tesstest::ReadFile(local + "/gone.cvx"), "kept");

    // A local folder that does not exist.
    observer.errors.clear();
    EXPECT_FALSE(client.DownloadFile("//Wrenfield/empty.cvx", local + "/no/such/empty.cvx"));
    ASSERT_EQ(observer.errors.size(), 1u);
    EXPECT_NE(observer.errors[0].find("Cannot write"), std::string::npos) << observer.errors[0];

    // A line break in the path: refused before anything is sent.
    observer.errors.clear();
    EXPECT_FALSE(client.DownloadFile("//Wrenfield/a.cvx\r\nDELE b", local + "/a.cvx"));
    EXPECT_EQ(observer.errors.size(), 1u);
    EXPECT_EQ(server->Commands().find("DELE"), std::string::npos);
    // All of it on the one connection and login.
    const std::string all = server->Commands();
    EXPECT_EQ(all.find("'USER "), all.rfind("'USER ")) << all;
}

TEST_F(FtpClientTest, AbortStopsADownloadAndKeepsTheOldFile) {
    const std::string local = tesstest::NewDir("lessons");
    Put("Wrenfield/big.wav", std::string(8 * 1024 * 1024, 'a'));
    tesstest::WriteFile(local + "/big.wav", "old copy");
    ASSERT_TRUE(client.Login(logon));
    observer.abortAfterBlocks = 2;
    EXPECT_FALSE(client.DownloadFile("//Wrenfield/big.wav", local + "/big.wav"));
    EXPECT_TRUE(observer.errors.empty());  // an abort is asked for, not a failure
    ASSERT_EQ(observer.events.size(), 1u);  // begun, never ended
    EXPECT_EQ(observer.events[0].rfind("pre ", 0), 0u);
    EXPECT_EQ(tesstest::ReadFile(local + "/big.wav"), "old copy");
    EXPECT_EQ(std::distance(fs::directory_iterator(local), fs::directory_iterator()), 1);  // no temporary left

    // The client works on after the abort.
    observer.abortAfterBlocks = 0;
    Put("Wrenfield/small.cvx", "abc");
    EXPECT_TRUE(client.DownloadFile("//Wrenfield/small.cvx", local + "/small.cvx"));
    EXPECT_EQ(tesstest::ReadFile(local + "/small.cvx"), "abc");
}

TEST_F(FtpClientTest, ResumeContinuesAShorterLocalFile) {
    const std::string local = tesstest::NewDir("lessons");
    Put("Wrenfield/part.wav", "0123456789");
    tesstest::WriteFile(local + "/part.wav", "0123");
    ASSERT_TRUE(client.Login(logon));
    client.SetResumeMode(true);
    EXPECT_TRUE(client.DownloadFile("//Wrenfield/part.wav", local + "/part.wav"));
    EXPECT_EQ(tesstest::ReadFile(local + "/part.wav"), "0123456789");
    EXPECT_NE(server->Commands().find("'REST 4'"), std::string::npos);
    EXPECT_EQ(observer.bytes, 6);
    client.SetResumeMode(false);
    tesstest::WriteFile(local + "/part.wav", "XXXX");
    EXPECT_TRUE(client.DownloadFile("//Wrenfield/part.wav", local + "/part.wav"));
    EXPECT_EQ(tesstest::ReadFile(local + "/part.wav"), "0123456789");
}

// The same against a second real server of the system's own.
TEST(FtpClientVsftpdTest, FoldersWithSpacesAndUtf8NamesListAndDownload) {
    const std::string root = tesstest::NewDir("vsftpd");
    std::string content;
    for (int i = 0; i < 70000; ++i) content += static_cast<char>(i * 13 % 256);
    fs::create_directories(root + "/Wrenfield/Level 1");
    tesstest::WriteFile(root + "/Wrenfield/Level 1/Le\xC3\xA7on 1.cvx", content);
    tesstest::WriteFile(root + "/Wrenfield/top.cvx", "top");
    CVsftpdServer server(root);
    if (!server.Running()) GTEST_SKIP() << server.Why();
    CFTPClient client;
    ASSERT_TRUE(client.Login(nsFTP::CLogonInfo("127.0.0.1", server.Port(), "anonymous", "student@example.com")));
    TFTPFileStatusShPtrVec list;
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/", list, true), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Name(), "Level 1");
    EXPECT_TRUE(list[0]->IsCwdPossible());
    EXPECT_EQ(client.ListWrenfieldFiles("//Wrenfield/Level 1/", list[0]->m_children, false), 1);
    ASSERT_EQ(list[0]->m_children.size(), 1u);
    const auto& lesson = *list[0]->m_children[0];
    EXPECT_EQ(lesson.Name(), "Le\xE7on 1.cvx");
    EXPECT_EQ(lesson.Size(), static_cast<long>(content.size()));
    EXPECT_NE(server.Log().find("\"LIST //Wrenfield/Level 1/\""), std::string::npos) << server.Log();
    const std::string local = tesstest::NewDir("lessons");
    EXPECT_TRUE(client.DownloadFile(lesson.Path() + lesson.RemoteName(), local + "/Le\xE7on 1.cvx"));
    EXPECT_EQ(tesstest::ReadFile(local + "/Le\xC3\xA7on 1.cvx"), content);
    client.Logout();
}

}  // namespace
