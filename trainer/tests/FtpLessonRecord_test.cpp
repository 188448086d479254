// The download manager never replaces a file the student changed: what the server listed of
// each downloaded lesson is kept in the manager's record, a lesson is fetched again only when the
// listing differs from it, and when the student's copy changed too the server's comes beside it.
// Each case runs the manager (new for each "start" of the trainer) against pyftpdlib on loopback.
#include "FtpManager.h"

#include "FtpTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

using namespace ftptest;
using State = CFtpManager::EntryState;

class FtpLessonRecordTest : public LessonServerTest {
protected:
    void SetUp() override {
        LessonServerTest::SetUp();
        ASSERT_TRUE(sink.Make());
    }
    // One start of the trainer: the list, then (automatic download on) download-all.
    struct CRun {
        std::vector<CString> notices;
        std::vector<std::string> retrieved;  // RETR commands of this run
        int result = -1;
        int newAtList = -1;  // lessons to download as the listing found them
    };
    CRun Run(CFtpManager& m, bool bDownload = true) {
        CRun run;
        const std::size_t before = Retrieved().size();
        sink.Clear();
        m.SetOwner(sink.GetSafeHwnd());
        EXPECT_TRUE(m.StartListing());
        EXPECT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeListEnd); }));
        run.newAtList = m.m_nNewLessons;
        if (bDownload) {
            m.m_bAutoDownload = true;
            EXPECT_TRUE(m.StartDownloadAll());
            EXPECT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeAllEnd); }, 60000));
            run.result = sink.ResultOf(CFtpManager::codeAllEnd);
        }
        run.notices = m.TakeNotices();
        const auto all = Retrieved();
        run.retrieved.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        return run;
    }
    CRun Start(bool bDownload = true) {
        CFtpManager m(Server());
        return Run(m, bDownload);
    }
    // A save of the student's: the new bytes in a file of their own, renamed over the lesson.
    void StudentSaves(const std::string& path, const std::string& bytes) {
        tesstest::WriteFile(LocalPath(path) + ".save", bytes);
        fs::rename(LocalPath(path) + ".save", LocalPath(path));
    }
    std::string Joined(const std::vector<CString>& notices) {
        std::string out;
        for (const CString& n : notices) out += std::string(n.GetString()) + "\n";
        return out;
    }
    CProgressSink sink;
};

TEST_F(FtpLessonRecordTest, AChangedLessonIsKeptAndTheServersNewOneComesBesideIt) {
    const std::time_t t0 = 1600000000, t1 = 1700000000, t2 = 1710000000;
    Remote("Level 1/Lesson 1.cvx", "lesson one, as the teacher wrote it");
    Remote("Level 1/Lesson 1.wav", "RIFF audio of lesson one");
    Remote("Level 1/Lesson 2.cvx", "lesson two, first");
    for (const char* p : {"Level 1/Lesson 1.cvx", "Level 1/Lesson 1.wav", "Level 1/Lesson 2.cvx"}) RemoteTime(p, t0);
    StartServer();

    // The first start brings everything.
    auto run = Start();
    EXPECT_EQ(run.result, CFtpManager::resultNone);
    EXPECT_EQ(run.retrieved.size(), 3u);
    EXPECT_TRUE(run.notices.empty()) << Joined(run.notices);
    EXPECT_NE(RecordText().find("Level 1/Lesson 1.cvx\t//Wrenfield/Level 1/Lesson 1.cvx\t35\t"), std::string::npos)
        << RecordText();

    // The student adds bookmarks and saves: the next starts fetch nothing and keep the lesson.
    const std::string saved = "lesson one, as the teacher wrote it, with 30 bookmarks of the student's";
    StudentSaves("Level 1/Lesson 1.cvx", saved);
    for (int start = 0; start < 2; ++start) {
        run = Start();
        EXPECT_EQ(run.result, CFtpManager::resultNone);
        EXPECT_TRUE(run.retrieved.empty()) << run.retrieved[0];
        EXPECT_TRUE(run.notices.empty()) << Joined(run.notices);
        EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1.cvx")), saved);
    }

    // The teacher changes lesson one and its audio, and lesson two keeping its size.
    Remote("Level 1/Lesson 1.cvx", "lesson one, the teacher's second version");
    Remote("Level 1/Lesson 1.wav", "RIFF audio of lesson one, recorded again");
    Remote("Level 1/Lesson 2.cvx", "lesson two, again");
    ASSERT_EQ(fs::file_size(dir + "/server/Wrenfield/Level 1/Lesson 2.cvx"), 17u);
    for (const char* p : {"Level 1/Lesson 1.cvx", "Level 1/Lesson 1.wav", "Level 1/Lesson 2.cvx"}) RemoteTime(p, t1);
    {
        CFtpManager m(Server());
        m.SetOwner(sink.GetSafeHwnd());
        sink.Clear();
        ASSERT_TRUE(m.StartListing());
        ASSERT_TRUE(SpinUntil([&] { return sink.Got(CFtpManager::codeListEnd); }));
        const auto files = m.GetFiles();
        EXPECT_EQ(Names(Find(files, "Level 1")->m_children),
                  (std::vector<std::string>{"Lesson 1 (server copy).cvx", "Lesson 1 (server copy).wav", "Lesson 1.cvx",
                                            "Lesson 1.wav", "Lesson 2.cvx"}));
        EXPECT_EQ(m.GetState(Find(files, "Level 1/Lesson 1.cvx")), State::Ready);
        EXPECT_EQ(m.GetState(Find(files, "Level 1/Lesson 1.wav")), State::Ready);
        EXPECT_EQ(m.GetState(Find(files, "Level 1/Lesson 1 (server copy).cvx")), State::Available);
        EXPECT_EQ(m.GetState(Find(files, "Level 1/Lesson 2.cvx")), State::Available);
        EXPECT_EQ(m.m_nNewLessons, 0);
        run = Run(m);
    }
    EXPECT_EQ(run.result, CFtpManager::resultNone);
    EXPECT_EQ(run.retrieved, (std::vector<std::string>{"Wrenfield/Level 1/Lesson 1.cvx", "Wrenfield/Level 1/Lesson 1.wav",
                                                       "Wrenfield/Level 1/Lesson 2.cvx"}));
    EXPECT_EQ(LocalFiles(), (std::map<std::string, std::string>{
                                {"Level 1/Lesson 1.cvx", saved},
                                {"Level 1/Lesson 1.wav", "RIFF audio of lesson one"},
                                {"Level 1/Lesson 1 (server copy).cvx", "lesson one, the teacher's second version"},
                                {"Level 1/Lesson 1 (server copy).wav", "RIFF audio of lesson one, recorded again"},
                                {"Level 1/Lesson 2.cvx", "lesson two, again"},
                            }));
    // Told once, of the lesson (its audio follows without a word).
    ASSERT_EQ(run.notices.size(), 1u) << Joined(run.notices);
    EXPECT_EQ(run.notices[0], "The lesson server has a new version of \"Level 1/Lesson 1.cvx\". The file here may hold "
                              "your own changes, so it stays as it is; the server's version is saved beside it as "
                              "\"Lesson 1 (server copy).cvx\".");

    // Nothing more to do at the next start, and nothing more to tell.
    run = Start();
    EXPECT_TRUE(run.retrieved.empty()) << run.retrieved[0];
    EXPECT_TRUE(run.notices.empty()) << Joined(run.notices);

    // A third version replaces the copy this program wrote (nobody changed it), and is told.
    Remote("Level 1/Lesson 1.cvx", "lesson one, third version");
    RemoteTime("Level 1/Lesson 1.cvx", t2);
    run = Start();
    EXPECT_EQ(run.retrieved, std::vector<std::string>{"Wrenfield/Level 1/Lesson 1.cvx"});
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1 (server copy).cvx")), "lesson one, third version");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1.cvx")), saved);
    EXPECT_FALSE(LocalExists("Level 1/Lesson 1 (server copy 2).cvx"));
    EXPECT_EQ(run.notices.size(), 1u) << Joined(run.notices);
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
}

// Without a record of its download (a lessons folder from before, a record that is gone or
// damaged), a lesson here is the student's: it is never replaced, whatever the record holds.
TEST_F(FtpLessonRecordTest, ALessonWithoutARecordIsTheStudentsAndIsNeverReplaced) {
    std::mt19937 random(90);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string longLine(CLessonRecord::kMaxLine + 10, 'x');
    const struct {
        const char* what;
        std::function<void(const std::string& record)> damage;
    } cases[] = {
        {"no record", [](const std::string& r) { fs::remove(r); }},
        {"noise", [&](const std::string& r) { tesstest::WriteFile(r, noise); }},
        {"noise after the first line",
         [&](const std::string& r) { tesstest::WriteFile(r, "Wrenfield lesson downloads 1\n" + noise); }},
        {"cut short in its line",
         [](const std::string& r) {
             const std::string text = tesstest::ReadFile(r);
             tesstest::WriteFile(r, text.substr(0, text.size() - 3));
         }},
        {"another kind of file",
         [](const std::string& r) {
             std::string text = tesstest::ReadFile(r);
             text[10] = 'X';
             tesstest::WriteFile(r, text);
         }},
        {"a line too long", [&](const std::string& r) {
             std::string text = tesstest::ReadFile(r);
             const std::size_t at = text.find("Mine.cvx");
             tesstest::WriteFile(r, text.substr(0, at) + longLine + text.substr(at));
         }},
        {"a folder in its place",
         [](const std::string& r) {
             fs::remove(r);
             fs::create_directory(r);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "Case " + std::to_string(++n);
        Remote(folder + "/Mine.cvx", "the teacher's lesson");
        RemoteTime(folder + "/Mine.cvx", 1600000000);
        if (!server) StartServer();
        Start();
        ASSERT_EQ(tesstest::ReadFile(LocalPath(folder + "/Mine.cvx")), "the teacher's lesson");
        StudentSaves(folder + "/Mine.cvx", "the student's lesson");
        c.damage(RecordPath());
        // The teacher changes the lesson: the student's stays, the server's comes beside it.
        Remote(folder + "/Mine.cvx", "the teacher's next lesson");
        RemoteTime(folder + "/Mine.cvx", 1700000000);
        const auto run = Start();
        EXPECT_EQ(tesstest::ReadFile(LocalPath(folder + "/Mine.cvx")), "the student's lesson");
        EXPECT_EQ(tesstest::ReadFile(LocalPath(folder + "/Mine (server copy).cvx")), "the teacher's next lesson");
        EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
        if (fs::is_directory(RecordPath())) fs::remove(RecordPath());
    }
    // A lesson here that was never downloaded and has the server's size is taken as this
    // version: nothing is fetched, and a later change on the server comes beside it.
    Local("Level 2/Same.cvx", "same size!");
    Remote("Level 2/Same.cvx", "same bytes");
    RemoteTime("Level 2/Same.cvx", 1600000000);
    auto run = Start();
    EXPECT_EQ(std::count(run.retrieved.begin(), run.retrieved.end(), "Wrenfield/Level 2/Same.cvx"), 0);
    Remote("Level 2/Same.cvx", "new bytes!");
    RemoteTime("Level 2/Same.cvx", 1700000000);
    run = Start();
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 2/Same.cvx")), "same size!");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 2/Same (server copy).cvx")), "new bytes!");
}

// The lesson open in the trainer (and its audio) is never replaced under it; once another is
// open, the new version comes.
// Among many files that could not be had, the word about the student's kept lesson comes first.
TEST_F(FtpLessonRecordTest, TheNoticeOfAKeptLessonIsNotCrowdedOut) {
    for (int i = 0; i < 40; ++i) Remote("A blank/Blank " + std::to_string(i) + ".cvx", "");
    Remote("Level 1/Lesson 1.cvx", "the teacher's lesson one");
    Local("Level 1/Lesson 1.cvx", "the student's own lesson one, longer");
    StartServer();
    const auto run = Start();
    ASSERT_EQ(run.notices.size(), 32u) << Joined(run.notices);
    EXPECT_EQ(run.notices[0],
              "The lesson server has a new version of \"Level 1/Lesson 1.cvx\". The file here may hold your own "
              "changes, so it stays as it is; the server's version is saved beside it as \"Lesson 1 (server "
              "copy).cvx\".");
    EXPECT_NE(run.notices[1].Find("was not downloaded: the file on the server is empty."), -1);
    EXPECT_EQ(run.notices[31], "... and 10 more.");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1.cvx")), "the student's own lesson one, longer");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1 (server copy).cvx")), "the teacher's lesson one");
}

TEST_F(FtpLessonRecordTest, TheOpenLessonIsNotReplacedWhileItIsOpen) {
    Remote("Lesson.cvx", "first");
    Remote("Lesson.wav", "RIFF first");
    RemoteTime("Lesson.cvx", 1600000000);
    RemoteTime("Lesson.wav", 1600000000);
    StartServer();
    Start();
    Remote("Lesson.cvx", "second");
    Remote("Lesson.wav", "RIFF second");
    RemoteTime("Lesson.cvx", 1700000000);
    RemoteTime("Lesson.wav", 1700000000);

    CFtpManager m(Server());
    // The frame gives the path as the document has it.
    m.SetOpenLesson((dir + "/lessons\\Lesson.cvx").c_str());
    auto run = Run(m);
    EXPECT_EQ(run.result, CFtpManager::resultClient);
    EXPECT_TRUE(run.retrieved.empty()) << run.retrieved[0];
    EXPECT_EQ(LocalFiles(), (std::map<std::string, std::string>{{"Lesson.cvx", "first"}, {"Lesson.wav", "RIFF first"}}));
    ASSERT_EQ(run.notices.size(), 2u) << Joined(run.notices);
    EXPECT_EQ(run.notices[0], (LocalPath("Lesson.cvx") +
                               " was not downloaded: it is open in the trainer, and a lesson is not replaced while it is "
                               "open: open another lesson, then download this one in File Open.")
                                  .c_str());
    EXPECT_EQ(m.GetState(Find(m.GetFiles(), "Lesson.cvx")), State::Available);

    m.SetOpenLesson((dir + "/lessons/Other.cvx").c_str());
    run = Run(m);
    EXPECT_EQ(run.result, CFtpManager::resultNone);
    EXPECT_EQ(LocalFiles(), (std::map<std::string, std::string>{{"Lesson.cvx", "second"}, {"Lesson.wav", "RIFF second"}}));
}

// A server that gives no SIZE and ends a lesson's transfer early as if complete: the size of its
// listing shows the lesson incomplete, and nothing is stored.
TEST_F(FtpLessonRecordTest, ATruncatedDownloadWithoutSizeIsNotStored) {
    std::string lesson(19968, '\0');
    for (std::size_t i = 0; i < lesson.size(); ++i) lesson[i] = static_cast<char>(i * 7);
    Remote("Level 1/Lesson.cvx", lesson);
    Remote("Level 1/.truncate-Lesson.cvx", "5000");
    StartServer();
    CFtpManager m(Server());
    const auto run = Run(m);
    EXPECT_EQ(run.result, CFtpManager::resultClient);
    EXPECT_EQ(run.retrieved, std::vector<std::string>{"Wrenfield/Level 1/Lesson.cvx"});
    EXPECT_EQ(Joined(run.notices), LocalPath("Level 1/Lesson.cvx") +
                                       " was not downloaded: it is incomplete: 5000 of its 19968 bytes arrived.\n");
    EXPECT_TRUE(LocalFiles().empty());
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    EXPECT_EQ(m.GetState(Find(m.GetFiles(), "Level 1/Lesson.cvx")), State::Available);
    EXPECT_EQ(RecordText().find("Lesson.cvx"), std::string::npos);
}

// A folder and a lesson the teacher renamed only in letter case are asked for as the server
// spells them, and arrive in the student's folder.
TEST_F(FtpLessonRecordTest, AFolderAndALessonRenamedOnlyInCaseArrive) {
    Remote("level 1/lesson 1.cvx", "first");
    RemoteTime("level 1/lesson 1.cvx", 1600000000);
    StartServer();
    Start();
    ASSERT_EQ(tesstest::ReadFile(LocalPath("level 1/lesson 1.cvx")), "first");
    fs::rename(dir + "/server/Wrenfield/level 1", dir + "/server/Wrenfield/Level 1");
    fs::rename(dir + "/server/Wrenfield/Level 1/lesson 1.cvx", dir + "/server/Wrenfield/Level 1/Lesson 1.cvx");
    Remote("Level 1/Lesson 1.cvx", "second version");
    RemoteTime("Level 1/Lesson 1.cvx", 1700000000);
    Remote("Level 1/Lesson 2.cvx", "new lesson");
    const auto run = Start();
    EXPECT_EQ(run.result, CFtpManager::resultNone);
    EXPECT_TRUE(run.notices.empty()) << Joined(run.notices);
    const std::string log = server->Commands();
    EXPECT_NE(log.find("'LIST //Wrenfield/Level 1/'"), std::string::npos) << log;
    EXPECT_EQ(log.find("'LIST //Wrenfield/level 1/'", log.find("'LIST //Wrenfield/Level 1/'")), std::string::npos)
        << log;
    EXPECT_EQ(run.retrieved, (std::vector<std::string>{"Wrenfield/Level 1/Lesson 1.cvx", "Wrenfield/Level 1/Lesson 2.cvx"}));
    EXPECT_EQ(LocalFiles(), (std::map<std::string, std::string>{{"level 1/lesson 1.cvx", "second version"},
                                                                 {"level 1/Lesson 2.cvx", "new lesson"}}));
    EXPECT_NE(RecordText().find("level 1/lesson 1.cvx\t//Wrenfield/Level 1/Lesson 1.cvx\t"), std::string::npos)
        << RecordText();
}

// A lesson deeper than the tree's bound does not arrive, and its folder is named.
TEST_F(FtpLessonRecordTest, ALessonEighteenFoldersDeepIsNamedInANotice) {
    std::string path, shown;
    for (int i = 1; i <= 18; ++i) {
        path += "L" + std::to_string(i) + "/";
        if (i <= CFtpManager::kMaxTreeDepth + 1) shown += (shown.empty() ? "" : "/") + ("L" + std::to_string(i));
    }
    Remote(path + "deep.cvx", "deep");
    Remote("top.cvx", "top");
    StartServer();
    const auto run = Start();
    EXPECT_EQ(LocalFiles(), (std::map<std::string, std::string>{{"top.cvx", "top"}}));
    ASSERT_EQ(run.notices.size(), 1u) << Joined(run.notices);
    EXPECT_EQ(run.notices[0], ("1 folder of the lesson server lies more than 16 folders deep; the lessons in them are "
                               "not listed:\n    the folder \"" + shown + "\"")
                                  .c_str());
}

}  // namespace

// A folder of lessons at the listing's bound: as many lessons as it keeps, exactly as many, and
// ten times as many with the data pausing right after the last line kept. What the bound keeps
// all arrives, and a cut is told.
struct CBoundCase {
    int lessons;       // real lessons on the server
    int extraLines;    // more lines after them (no files behind them)
    bool pause;        // the data stops for a moment after line 10,000
};

class FtpListingBoundTest : public FtpLessonRecordTest, public ::testing::WithParamInterface<CBoundCase> {};

TEST_P(FtpListingBoundTest, WhatTheBoundKeepsArrivesAndACutIsTold) {
    const CBoundCase c = GetParam();
    fs::create_directories(dir + "/server/Wrenfield/Big");
    for (int i = 0; i < c.lessons; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05d.cvx", i);
        tesstest::WriteFile(dir + "/server/Wrenfield/Big/" + name, name);
    }
    std::string extra;
    for (int i = 0; i < c.extraLines; ++i) extra += "-rw-r--r-- 1 u g 5 Jan 01 2020 g" + std::to_string(100000 + i) + ".cvx\r\n";
    if (!extra.empty()) Remote("Big/.extra-listing", extra);
    if (c.pause) Remote("Big/.pause-listing-after", "10000");
    StartServer();
    CFtpManager m(Server());
    const auto run = Run(m);
    const int lines = c.lessons + c.extraLines;
    const bool cut = lines > 10000;
    EXPECT_EQ(run.newAtList, std::min(lines, 10000));
    EXPECT_EQ(m.m_nNewLessons, 0);  // every kept lesson arrived
    EXPECT_EQ(run.result, CFtpManager::resultNone);
    EXPECT_EQ(static_cast<int>(run.retrieved.size()), c.lessons);
    const auto local = LocalFiles();
    EXPECT_EQ(static_cast<int>(local.size()), c.lessons);
    EXPECT_EQ(local.count("Big/f00000.cvx"), 1u);
    char last[32];
    std::snprintf(last, sizeof last, "Big/f%05d.cvx", c.lessons - 1);
    ASSERT_EQ(local.count(last), 1u);
    EXPECT_EQ(local.at(last), std::string(last).substr(4));
    if (cut) {
        ASSERT_EQ(run.notices.size(), 1u) << Joined(run.notices);
        EXPECT_EQ(run.notices[0], "The lesson server's list of the folder \"Big\" was cut short: it has more than 10000 "
                                  "lines. The 10000 lines before the cut are used; the rest is left out.");
    } else {
        EXPECT_TRUE(run.notices.empty()) << Joined(run.notices);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FtpListingBoundTest,
                         ::testing::Values(CBoundCase{9999, 0, false}, CBoundCase{10000, 0, true},
                                           CBoundCase{10000, 90000, true}),
                         [](const ::testing::TestParamInfo<CBoundCase>& info) {
                             return std::to_string(info.param.lessons + info.param.extraLines) + "Entries";
                         });
