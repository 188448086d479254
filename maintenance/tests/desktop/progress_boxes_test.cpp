// The import's progress box on the desktop, with real keys: Return leaves the import running
// with its box, the program's menus take nothing meanwhile, Escape cancels and leaves the
// dictionary as it was, and File > Exit afterwards ends the program cleanly.
#include "desktop.h"

#include "database/DictRecord.h"
#include "database/Dictionary.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace desk;

namespace {

// An RTF/CRE dictionary of another system with n two-stroke entries (all outlines distinct).
std::string WriteRtf(const std::string& path, int n) {
    static const char* const left[] = {"S", "T", "K", "P", "W", "H", "R", "ST", "KP", "PH", "TK", "SK", "TP", "KW", "PW"};
    static const char* const vowels[] = {"A", "O", "E", "U", "AO", "AE", "EU", "OE"};
    static const char* const right[] = {"", "F", "R", "P", "B", "L", "G", "T", "S", "D", "Z", "PB", "LG", "GS"};
    std::vector<std::string> strokes;
    for (const char* l : left)
        for (const char* v : vowels)
            for (const char* r : right) strokes.push_back(std::string(l) + v + r);
    std::string out = "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Courtline 7.2 RTF}"
                      "{\\stylesheet{\\s0 Normal;}}\r\n";
    out.reserve(static_cast<std::size_t>(n) * 40);
    const std::size_t k = strokes.size();
    for (int i = 0; i < n; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        out += "{\\*\\cxs " + strokes[u % k] + "/" + strokes[(u / k) % k] + "}word" + std::to_string(i) + "\r\n";
    }
    out += "}\r\n";
    std::ofstream(path, std::ios::binary) << out;
    return path;
}

std::string EmptyDictionary(const std::string& dir) {
    const std::string path = dir + "/Main.dct";
    CDictionary db;
    db.Create(path.c_str());
    db.Close();
    return path;
}

// The entry count and the engine's own check of the file, read beside the program.
struct FileState {
    long entries = -1;
    std::string check;
};
FileState StateOf(const std::string& path) {
    FileState s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM \"Dictionary\"", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            s.entries = static_cast<long>(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            s.check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return s;
}

// The program's top-level window whose title holds the text, or 0.
unsigned long WindowTitled(const Program& p, const char* title) {
    for (unsigned long w : ClientWindowsOf(p.pid))
        if (TitleOf(w).find(title) != std::string::npos) return w;
    return 0;
}

class ProgressBoxesOnDesktop : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        dir = NewDir("progress");
        rtf = WriteRtf(dir + "/Big.rtf", kEntries);
        dict = EmptyDictionary(dir);
    }
    // Starts the program on the empty dictionary and begins File > Import RTF of the file; TRUE
    // once the import's box is on the screen.
    bool StartImport() {
        if (!program.Start({dict, "/NOFORMAT"})) return false;
        if (!WaitUntil([&] { return WindowTitled(program, "Dictionary Maintenance") != 0; })) return false;
        WaitUntilAtRest(WindowTitled(program, "Dictionary Maintenance"));
        PressKey("f", kAlt);
        if (!WaitUntil([] { return !OpenPopups().empty(); })) return false;
        PressKey("i");
        if (!WaitUntil([&] { return WindowTitled(program, "Open") != 0; })) return false;
        WaitUntilAtRest(WindowTitled(program, "Open"));
        TypeText(rtf);
        PressKey("Return");
        return WaitUntil([&] { return WindowTitled(program, "Operation Status") != 0; });
    }
    // Lets the program take in the keys sent (its box lets events through at every refresh);
    // FALSE when the box went away meanwhile.
    bool BoxStaysAWhile() {
        return !WaitUntil([&] { return WindowTitled(program, "Operation Status") == 0; }, 1000);
    }
    // Dismisses the import's account and ends the program with File > Exit; its exit status.
    int AnswerAndExit() {
        if (!WaitUntil([&] { return WindowTitled(program, "Operation Status") == 0; }, 60000)) return -2;
        // The account: a message box of the program above the main window.
        if (!WaitUntil([&] { return ClientWindowsOf(program.pid).size() >= 2; })) return -3;
        PressKey("Return");
        if (!WaitUntil([&] { return ClientWindowsOf(program.pid).size() == 1; })) return -4;
        PressKey("f", kAlt);
        if (!WaitUntil([] { return !OpenPopups().empty(); })) return -5;
        PressKey("x");
        return program.Wait(30000);
    }

    static constexpr int kEntries = 250000;
    std::string dir, rtf, dict;
    Program program;
};

}  // namespace

TEST_F(ProgressBoxesOnDesktop, ReturnInTheImportsBoxLeavesItRunningToTheEnd) {
    ASSERT_TRUE(StartImport()) << "the import's box did not show";
    PressKey("Return");
    PressKey("KP_Enter");
    EXPECT_TRUE(BoxStaysAWhile()) << "Return took the box off the screen";
    EXPECT_EQ(AnswerAndExit(), 0);
    const FileState s = StateOf(dict);
    EXPECT_EQ(s.entries, kEntries);
    EXPECT_EQ(s.check, "ok");
}

TEST_F(ProgressBoxesOnDesktop, EscapeCancelsTheImportAndTheMenusTakeNothingMeanwhile) {
    ASSERT_TRUE(StartImport()) << "the import's box did not show";
    PressKey("Return");
    // The main window's menus are out of reach while the box is up.
    PressKey("f", kAlt);
    EXPECT_FALSE(WaitUntil([] { return !OpenPopups().empty(); }, 500)) << "the File menu opened during the import";
    EXPECT_TRUE(BoxStaysAWhile());
    PressKey("Escape");
    EXPECT_EQ(AnswerAndExit(), 0);
    const FileState s = StateOf(dict);
    EXPECT_EQ(s.entries, 0) << "the cancelled import left entries";
    EXPECT_EQ(s.check, "ok");
}
