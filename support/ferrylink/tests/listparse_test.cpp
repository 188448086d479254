/*
 * Checks how one line of a server's listing becomes a file status, and what is then done with that
 * status and its name. Most tests run a table of lines through a parser built with a fixed current
 * time, so that dates without a year come out the same on every run. Further tests cover resetting
 * and sorting statuses, escaping spaces, and joining a folder and a name into a local path below a
 * root. The last one feeds randomly damaged lines and checks only what must hold for whatever the
 * parser accepts.
 */
#include "ferrylink/FTPClient.h"
#include "ferrylink/FTPListParse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using nsFTP::CFTPFileStatus;

constexpr std::int64_t kNow = 1765929600;  // 2025-12-17 00:00 UTC

// One listing line and what must be read from it. A size of -1 means the line gave none, as with
// <DIR>, and an empty link means the entry is no symbolic link.
struct LineCase {
    const char* line;
    const char* name;
    bool folder;
    long size;
    const char* link;
    std::int64_t mtime;
};

TEST(ListParse, UnixAndMsDosLines) {
    // One space parts the date from the name, so a second one belongs to the name. One line end,
    // "\r" or "\r\n", is taken off and no more: "cr\r\r" keeps its first "\r". A link counts as a
    // folder, as its target may be one. 12:05AM is five minutes past midnight, kNow + 300.
    const LineCase cases[] = {
        {"-rw-r--r--   1 root     root           10 Dec 17 01:51 Lesson 1.cvx", "Lesson 1.cvx", false, 10, "", 1765936260},
        {"drwxr-xr-x   2 root     root         4096 Jun 30  2021 Level 2", "Level 2", true, 4096, "", 1625011200},
        {"lrwxrwxrwx   1 root     root            7 Mar  1 10:00 current -> Level 2", "current", true, 7, "Level 2", 1740823200},
        {"-rw-r--r-- 1 owner 123456 Jan  3  2021 no group.wav", "no group.wav", false, 123456, "", 1609632000},
        {"-rw-r--r--   1 a b 99999999999999999 Jan 01 2020 huge.cvx", "huge.cvx", false, 99999999999999999, "", 1577836800},
        {"-rw-r--r--   1 a b 5 Jan 01 2020  two spaces.cvx", " two spaces.cvx", false, 5, "", 1577836800},
        {"-rw-r--r--   1 a b 5 Jan 01 2020 name\r", "name", false, 5, "", 1577836800},
        {"-rw-r--r--   1 a b 5 Jan 01 2020 name\r\n", "name", false, 5, "", 1577836800},
        {"-rw-r--r--   1 a b 5 Jan 01 2020 cr\r\r", "cr\r", false, 5, "", 1577836800},
        {"-rw-r--r--   1 a b 5 Jan 01 2020 cr\r\r\n", "cr\r", false, 5, "", 1577836800},
        {"12-17-25  01:51PM       <DIR>          Level 3", "Level 3", true, -1, "", 1765979460},
        {"12-17-25  12:05AM                 6 a b.cvx", "a b.cvx", false, 6, "", 1765929900},
        {"06-30-2021  13:51                 7 iis.cvx", "iis.cvx", false, 7, "", 1625061060},
    };
    const nsFTP::CFTPListParse parser(kNow);
    for (const auto& c : cases) {
        CFTPFileStatus s;
        ASSERT_TRUE(parser.Parse(s, c.line)) << c.line;
        EXPECT_EQ(s.Name(), c.name) << c.line;
        EXPECT_EQ(s.IsCwdPossible(), c.folder) << c.line;
        EXPECT_EQ(s.Size(), c.size) << c.line;
        EXPECT_EQ(s.Link(), c.link) << c.line;
        EXPECT_EQ(s.MTime(), c.mtime) << c.line;
        // A parsed entry starts out as missing; parsing alone does not clear the mark.
        EXPECT_TRUE(s.IsMissing());
    }
    CFTPFileStatus s;
    ASSERT_TRUE(parser.Parse(s, "-rw-r--r--   1 alice staff 10 Dec 17 01:51 x.cvx"));
    EXPECT_EQ(s.UID(), "alice");
    EXPECT_EQ(s.GID(), "staff");
    EXPECT_EQ(s.Attributes(), "-rw-r--r--");
    EXPECT_TRUE(s.IsRetrPossible());
    EXPECT_EQ(s.MTimeType(), CFTPFileStatus::mttRemoteMinute);
    // A date without a year that would lie ahead belongs to the year before.
    ASSERT_TRUE(parser.Parse(s, "-rw-r--r--   1 a b 10 Dec 25 01:51 last year.cvx"));
    // The bound is not kNow itself: Dec 17 01:51 in the table lies 1 h 51 min ahead of it and
    // still counts as 2025. Eight days ahead is too far.
    EXPECT_EQ(s.MTime(), 1735091460);  // 2024-12-25
}

TEST(ListParse, LinesThatAreNoEntries) {
    // Each line fails as a whole, even if only one field is bad. 13:51PM is refused although 13:51
    // without a suffix is a good time, and the device line has a number pair where the size
    // belongs.
    const char* const lines[] = {
        "",
        "total 12",
        "crw-rw-rw-   1 root     root       1,   3 Jan 01 12:00 null",
        "-rw-r--r--   1 root     root           10 Dec 17 01:51",  // no name
        "-rw-r--r--   1 root     root           ten Dec 17 01:51 x",
        "-rw-r--r--   1 root     root           10 Foo 17 01:51 x",
        "-rw-r--r--   1 root     root           10 Dec 32 01:51 x",
        "-rw-r--r--   1 root     root           10 Dec 17 25:51 x",
        "13-17-25  01:51PM                 6 bad month",
        "12-17-25  13:51PM                 6 bad clock",
        "12-17-25  01:51PM",
        "+i8388621.29609,m824255902,/,\tdev",
        "Permission denied",
    };
    const nsFTP::CFTPListParse parser(kNow);
    for (const char* line : lines) {
        CFTPFileStatus s;
        EXPECT_FALSE(parser.Parse(s, line)) << line;
        // A refused line must leave the status as a new one, with no half-read name or size.
        EXPECT_TRUE(s.Name().empty());
        EXPECT_EQ(s.Size(), -1);
    }
}

TEST(FileStatus, ExtensionsResetAndSort) {
    const nsFTP::CFTPListParse parser(kNow);
    // EXPECT and not ASSERT, because the fatal form needs a function returning void and this one
    // returns the status.
    auto make = [&](const std::string& line) {
        auto s = std::make_shared<CFTPFileStatus>();
        EXPECT_TRUE(parser.Parse(*s, line)) << line;
        return s;
    };
    // The extension is compared without regard to case and needs its dot: "cvx" alone is no match,
    // while ".cvx" is one with nothing before the dot.
    const struct {
        const char* name;
        bool cvx, wav;
    } names[] = {{"a.cvx", true, false}, {"B.CVX", true, false}, {"x.Wav", false, true}, {"cvx", false, false},
                 {".cvx", true, false},  {"a.cvxx", false, false}, {"wav", false, false}};
    for (const auto& n : names) {
        auto s = make(std::string("-rw-r--r-- 1 a b 1 Jan 01 2020 ") + n.name);
        EXPECT_EQ(s->IsCvxFile(), n.cvx) << n.name;
        EXPECT_EQ(s->IsWavFile(), n.wav) << n.name;
    }

    auto folder = make("drwxr-xr-x 1 a b 1 Jan 01 2020 Level 1");
    auto child = make("-rw-r--r-- 1 a b 1 Jan 01 2020 c.cvx");
    // Watches the child without owning it. Once child is reset below, the folder's list holds the
    // only owner, so the watch expires exactly when Reset lets go of the list.
    std::weak_ptr<CFTPFileStatus> watch = child;
    folder->m_children.push_back(child);
    child.reset();
    folder->SetLocalPath("/lessons/");
    // The argument is the very member being set, so the setter must not empty it before reading
    // it.
    folder->SetLocalPath(folder->m_strLocalPath);  // its own string: kept
    EXPECT_EQ(folder->GetLocalPath(), "/lessons/");
    folder->SetDownloading(true);
    folder->SetMissing(false);
    EXPECT_EQ(folder->IsDownloading(), 1);
    EXPECT_EQ(folder->IsMissing(), 0);
    folder->Reset();
    EXPECT_TRUE(watch.expired());  // released once, by the reset
    EXPECT_TRUE(folder->m_children.empty());
    EXPECT_EQ(folder->Name(), "");
    EXPECT_EQ(folder->GetLocalPath(), "");
    EXPECT_FALSE(folder->IsCwdPossible());
    EXPECT_EQ(folder->Size(), -1);
    EXPECT_EQ(folder->IsDownloading(), 0);
    EXPECT_EQ(folder->IsMissing(), 1);
    EXPECT_EQ(folder->m_pOwnerList, nullptr);

    nsFTP::TFTPFileStatusShPtrVec list = {make("-rw-r--r-- 1 a b 1 Jan 01 2020 b.cvx"),
                                          make("drwxr-xr-x 1 a b 1 Jan 01 2020 zeta"),
                                          make("-rw-r--r-- 1 a b 1 Jan 01 2020 A.cvx"),
                                          make("drwxr-xr-x 1 a b 1 Jan 01 2020 Alpha")};
    // With these flags folders come before files, and names ascend within each group. By name
    // alone A.cvx would stand before Alpha.
    std::sort(list.begin(), list.end(),
              nsFTP::CFTPFileStatusContainerSort(nsFTP::CFTPFileStatusContainerSort::CNameNoCase(), true, true));
    std::vector<std::string> order;
    for (auto& s : list) order.push_back(s->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "zeta", "A.cvx", "b.cvx"}));
}

// Makes the base class member public so that the test can call it directly.
class EscapingClient : public nsFTP::CFTPClient {
public:
    using CFTPClient::EscapeSpacesInFileNames;
};

TEST(FileStatus, SpacesAreEscapedOneBackslashEach) {
    EscapingClient client;
    EXPECT_EQ(client.EscapeSpacesInFileNames("//Wrenfield/Level 2/"), "//Wrenfield/Level\\ 2/");
    EXPECT_EQ(client.EscapeSpacesInFileNames("a  b "), "a\\ \\ b\\ ");
    EXPECT_EQ(client.EscapeSpacesInFileNames(""), "");
}

TEST(FileStatus, DownloadPathsStayInTheLessonsFolder) {
    const std::string root = "/home/u/Lessons";
    // The folder already ends in a separator, as the join adds none. Slash and backslash both part
    // folders, so a name may hold neither. LessonsMore shows that a matching start of the text is
    // not enough: the root must match as whole folder names.
    const struct {
        const char* folder;
        const char* name;
        bool ok;
    } cases[] = {
        {"/home/u/Lessons\\", "a.cvx", true},
        {"/home/u/Lessons\\Level 2\\", "b.cvx", true},
        {"/home/u/Lessons/./Level 2//", "b.cvx", true},
        {"/home/u/Lessons\\", "..", false},
        {"/home/u/Lessons\\", "../x.cvx", false},
        {"/home/u/Lessons\\", "a\\b.cvx", false},
        {"/home/u/Lessons\\", "", false},
        {"/home/u/Lessons\\..\\", "x.cvx", false},
        {"/home/u/Lessons\\Level 2\\..\\..\\Other\\", "x.cvx", false},
        {"/home/u/LessonsMore\\", "x.cvx", false},
        {"/home/u/", "x.cvx", false},
        {"home/u/Lessons/", "x.cvx", false},
    };
    for (const auto& c : cases) {
        std::string path = "untouched";
        EXPECT_EQ(nsFTP::JoinWrenfieldPath(root, c.folder, c.name, path), c.ok) << c.folder << c.name;
        // On success the path is the two texts joined as given, with "/./" and "//" left in; on
        // refusal the output keeps its old value.
        EXPECT_EQ(path, c.ok ? std::string(c.folder) + c.name : "untouched");
    }
    std::string path;
    // The length is given because a plain literal would end at the zero byte and become the valid
    // name "a".
    EXPECT_FALSE(nsFTP::JoinWrenfieldPath(root, "/home/u/Lessons/", std::string("a\0b", 3), path));
}

TEST(HostileListParse, RandomAndMutatedLines) {
    const nsFTP::CFTPListParse parser(kNow);
    const std::string seeds[] = {"-rw-r--r--   1 root     root           10 Dec 17 01:51 Lesson 1.cvx",
                                 "lrwxrwxrwx   1 root     root            7 Mar  1 10:00 current -> Level 2",
                                 "12-17-25  01:51PM       <DIR>          Level 3"};
    // A fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 random(44);
    for (int n = 0; n < 20000; ++n) {
        std::string line = seeds[n % 3];
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < edits; ++k) {
            // May equal the length: inserting there appends, while erasing and overwriting need a
            // real character and are skipped.
            const std::size_t at = random() % (line.size() + 1);
            switch (random() % 3) {
            case 0: line.insert(at, 1, static_cast<char>(random())); break;
            case 1: if (at < line.size()) line.erase(at, 1); break;
            // Overwrites with characters that carry meaning in the formats, which gets further
            // into the parser than random bytes would.
            default: if (at < line.size()) line[at] = " 0:-dl>"[random() % 7]; break;
            }
        }
        // Every tenth line is also cut short, possibly to nothing. As 10 and 3 share no factor,
        // this reaches all three seeds.
        if (n % 10 == 0) line.resize(random() % (line.size() + 1));
        CFTPFileStatus s;
        // Either answer is fine for a damaged line. An accepted one must have a name, and since
        // the name is taken from the line it cannot be longer.
        if (parser.Parse(s, line)) {
            EXPECT_FALSE(s.Name().empty());
            EXPECT_LE(s.Name().size(), line.size());
        }
    }
}

}  // namespace
