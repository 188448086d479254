/*
 * Exercises the INI-file calls against real files in temporary folders, checking returned text,
 * returned counts and the exact bytes left on disk. Most tests write a file with chosen bytes,
 * call the profile functions on its full path and compare; many single-value reads go through Get,
 * which turns a buffer and its count into a std::string. The writing tests read the file back raw,
 * so line ends, key order and spelling are part of what is checked. Two tests reach outside one
 * call: one changes the configuration folder in the environment and restores it, the other forks
 * two writers onto one file.
 */
#include "afx/inifile.h"

#include "tess_test.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Builds the result from the returned count, not from the terminator, so a wrong count shows up as
// a wrong string. The buffer holds 256 bytes, so a value of more than 255 characters would come
// back cut.
std::string Get(const std::string& file, const char* section, const char* key, const char* def = "DEF") {
    char buf[256];
    const DWORD n = GetPrivateProfileString(section, key, def, buf, sizeof buf, file.c_str());
    return std::string(buf, n);
}

TEST(IniFile, ReadsWithTheWindowsRules) {
    const std::string file = tesstest::NewDir("ini") + "/t.ini";
    // One file holds the awkward forms together: an entry before the first section, blanks around
    // names and values, matched and unmatched quotes, a repeated key, a line without "=", mixed
    // line ends, and a second [MAIN] that differs from [Main] only in case.
    tesstest::WriteFile(file,
                        "top=ignored\r\n"
                        "[Main]\r\n"
                        "  Name  =  Court Reporter  \r\n"
                        "Quoted=\"  spaced  \"\r\n"
                        "Single='x'\r\n"
                        "Half=\"open\r\n"
                        "; Commented=1\r\n"
                        "Dup=first\r\n"
                        "dup=second\r\n"
                        "NoEquals\r\n"
                        "Empty=\r\n"
                        "\r\n"
                        "[ other ]\n"
                        "Key=lf line\n"
                        "[MAIN]\r\n"
                        "Later=not seen\r\n");
    const struct {
        const char* section;
        const char* key;
        std::string expected;
    } cases[] = {
        {"main", "NAME", "Court Reporter"},
        {"Main", "Quoted", "  spaced  "},
        {"Main", "Single", "x"},
        {"Main", "Half", "\"open"},
        {"Main", "; Commented", "DEF"},
        {"Main", "Dup", "first"},
        {"Main", "NoEquals", "DEF"},
        {"Main", "Empty", ""},
        {"Main", "Later", "DEF"},  // only the first section of a name counts
        {"Other", "key", "lf line"},
        {"Missing", "Key", "DEF"},
        {"Main", "top", "DEF"},
    };
    // "Dup" gives "first" because the earlier of two equal keys wins, and "Empty" gives "" instead
    // of the default because the key exists. "NoEquals" gives the default, since a line without
    // "=" is no entry.
    for (const auto& c : cases) EXPECT_EQ(c.expected, Get(file, c.section, c.key)) << c.section << "/" << c.key;
    EXPECT_EQ("pad", Get(file, "Main", "Missing", "pad   "));  // trailing blanks of the default go
    // A null default counts as an empty string.
    EXPECT_EQ("", Get(file, "Main", "Missing", nullptr));
    EXPECT_EQ("DEF", Get(tesstest::TempDir() + "/no-such.ini", "Main", "Name"));

    char list[64];
    // A null section name asks for the list of section names, each ending in a zero byte. The
    // count is 5 + 6 + 5 = 16, so it includes those zeros but not the extra one that closes the
    // list. The repeated section is listed again in its own spelling, although lookups stop at the
    // first.
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, file.c_str());
    // The length is given because a std::string made from the bare literal would stop at the first
    // zero byte.
    EXPECT_EQ(std::string("Main\0other\0MAIN\0", 16), std::string(list, n));
    EXPECT_EQ('\0', list[n]);
    // With a section but no key, the same call lists the key names. GetPrivateProfileSection below
    // returns whole "key=value" lines instead: 11 characters and a zero make 12.
    n = GetPrivateProfileString("other", nullptr, "", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string("Key\0", 4), std::string(list, n));
    n = GetPrivateProfileSection("Other", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string("Key=lf line\0", 12), std::string(list, n));
}

TEST(IniFile, CutsToTheBuffer) {
    const std::string file = tesstest::NewDir("ini") + "/t.ini";
    tesstest::WriteFile(file, "[S]\r\nk=abcdef\r\n[Second]\r\n");
    char buf[8] = "zzzzzzz";
    // A size of 4 leaves room for three characters and the terminator, so "abcdef" becomes "abc"
    // and the count is 3.
    EXPECT_EQ(3u, GetPrivateProfileString("S", "k", "", buf, 4, file.c_str()));
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ(0u, GetPrivateProfileString("S", "k", "", buf, 0, file.c_str()));
    char list[6];
    // A cut list must still end in two zero bytes, so a 6-byte buffer carries 4 bytes of list:
    // "S", its zero, and "Se" from "Second". The count is the size less two.
    EXPECT_EQ(4u, GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, file.c_str()));
    EXPECT_EQ(std::string("S\0Se\0\0", 6), std::string(list, 6));
}

// Digits are read up to the first other character, so "7abc" gives 7 and "abc" gives 0. The
// default of 99 is for an absent key or an empty value, not for text that is no number. "-3" comes
// back wrapped into UINT, as 4294967293.
TEST(IniFile, Integers) {
    const std::string file = tesstest::NewDir("ini") + "/t.ini";
    tesstest::WriteFile(file, "[N]\r\na=12\r\nb= -3\r\nc=7abc\r\nd=abc\r\ne=\r\nf=+4\r\n");
    const struct {
        const char* key;
        UINT expected;
    } cases[] = {{"a", 12}, {"b", UINT(-3)}, {"c", 7}, {"d", 0}, {"e", 99}, {"f", 4}, {"missing", 99}};
    for (const auto& c : cases) EXPECT_EQ(c.expected, GetPrivateProfileInt("N", c.key, 99, file.c_str())) << c.key;
}

TEST(IniFile, WritesTheExpectedText) {
    const std::string dir = tesstest::NewDir("ini");
    const std::string file = dir + "/h.ini";
    ASSERT_TRUE(WritePrivateProfileString("Add Entry History", "Auto Complete", "1", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Add Entry History", "Count", "2", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Other", "0", "word", file.c_str()));
    // Section and key are found without regard to case, and the spelling already in the file
    // stays: the result is "Count=3" under the first header, with no second entry.
    ASSERT_TRUE(WritePrivateProfileString("add entry history", "COUNT", "3", file.c_str()));
    EXPECT_EQ("[Add Entry History]\r\nAuto Complete=1\r\nCount=3\r\n[Other]\r\n0=word\r\n", tesstest::ReadFile(file));

    // A hand-edited file: its other lines stay, a new key goes after the last entry of its
    // section (before the blank line), every line ends in CR LF.
    tesstest::WriteFile(file, "; settings\n[A]\nx = 1\n\n[B]\ny=2\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "3", file.c_str()));
    // Replacing a value rewrites the line as "x=9": the stored lower-case name stays and the
    // blanks around "=" go.
    ASSERT_TRUE(WritePrivateProfileString("A", "X", "9", file.c_str()));
    EXPECT_EQ("; settings\r\n[A]\r\nx=9\r\nz=3\r\n\r\n[B]\r\ny=2\r\n", tesstest::ReadFile(file));
    // A null value deletes one key, and a null key deletes the whole section with its header. The
    // blank line above [B] belongs to [A], so it is still there afterwards.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, file.c_str()));
    EXPECT_EQ("; settings\r\n[A]\r\nz=3\r\n\r\n", tesstest::ReadFile(file));

    // A line break inside a value would split into a second line of the file, so the write is
    // refused. A full path into a folder that does not exist fails too, and neither failure may
    // change the existing file.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "two\r\nlines", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", (dir + "/missing/folder.ini").c_str()));
    EXPECT_EQ("; settings\r\n[A]\r\nz=3\r\n\r\n", tesstest::ReadFile(file));
    // Windows-style separators name the same file.
    EXPECT_EQ("3", Get(dir + "\\h.ini", "A", "z"));
}

// The CString form returns whole lists, however long, as it returns whole values.
TEST(IniFile, StringFormReturnsLongListsWhole) {
    const std::string file = tesstest::NewDir("ini") + "/long.ini";
    std::string text = "[S]\r\n", expected;
    // 600 names of six characters, each with its zero byte, make a list of 4200 characters, far
    // beyond the small buffers used elsewhere in these tests.
    for (int i = 0; i < 600; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "key%03d", i);
        text += std::string(key) + "=v\r\n";
        expected += std::string(key) + '\0';
    }
    text += "[Long]\r\nvalue=" + std::string(5000, 'x') + "\r\n";
    tesstest::WriteFile(file, text);
    const CString keys = AfxGetPrivateProfileString("S", nullptr, "", file.c_str());
    ASSERT_EQ(static_cast<int>(expected.size()), keys.GetLength());
    // Both sides carry their lengths, because the list contains zero bytes that would end a plain
    // C string comparison after "key000".
    EXPECT_TRUE(expected == std::string(keys.GetString(), keys.GetLength()));
    EXPECT_EQ(5000, AfxGetPrivateProfileString("Long", "value", "", file.c_str()).GetLength());
}

// A bare file name stands for the suite's configuration folder, which a fresh account lacks.
TEST(IniFile, BareNameIsWrittenIntoANewConfigurationFolder) {
    // The value is copied before setenv runs, since changing the variable can invalidate the
    // pointer getenv returned.
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string config = tesstest::NewDir("ini") + "/fresh-config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // All results are collected first and checked after the variable is put back, so the changed
    // environment spans just these three calls.
    const bool written = WritePrivateProfileString("S", "k", "v", "Bare.INI");
    const std::string text = tesstest::ReadFile(config + "/Veltrane/Bare.INI");
    const std::string read = Get("Bare.INI", "S", "k");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_TRUE(written);
    EXPECT_EQ("[S]\r\nk=v\r\n", text);
    EXPECT_EQ("v", read);
}

// Each write has to read the file, change it and store it again. Without mutual exclusion across
// processes, one child could store a copy that lacks the key the other had just added, and some of
// the 80 keys would be gone at the end.
TEST(IniFile, TwoProcessesWritingAtOnceLoseNothing) {
    const std::string file = tesstest::NewDir("ini") + "/race.ini";
    constexpr int kKeys = 40;
    pid_t kids[2];
    for (int p = 0; p < 2; ++p) {
        kids[p] = fork();
        ASSERT_GE(kids[p], 0);
        // The child leaves through _exit, so it does not run on into the parent's checks or run
        // the parent's exit handlers a second time. The exit code is its one way to report a
        // failed write.
        if (kids[p] == 0) {
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = std::to_string(p) + "_" + std::to_string(i);
                if (!WritePrivateProfileString("S", key.c_str(), "v", file.c_str())) _exit(1);
            }
            _exit(0);
        }
    }
    // Both children must have ended well before the file is read; otherwise a key not yet written
    // would look like a lost one.
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(kid, waitpid(kid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = std::to_string(p) + "_" + std::to_string(i);
            EXPECT_EQ("v", Get(file, "S", key.c_str())) << key;
        }
}


TEST(HostileIni, AnyBytesReadSafely) {
    const std::string file = tesstest::NewDir("ini") + "/h.ini";
    unsigned seed = 777;
    // A fixed seed and wrapping unsigned arithmetic give the same byte sequences in each run, so a
    // failing round can be repeated.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const std::size_t n = next() % 200;
        // The literal has 13 characters, counting the embedded zero and the 0xFF byte, so "% 13"
        // reaches each of them and not the closing terminator.
        for (std::size_t i = 0; i < n; ++i) bytes += "[]=;\"' \r\nab\0\xFF"[next() % 13];
        tesstest::WriteFile(file, bytes);
        char buf[16];
        GetPrivateProfileString("a", "b", "d", buf, sizeof buf, file.c_str());
        GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, file.c_str());
        // Sizes of 2 and 3 leave almost no room beyond the two closing zeros of a list, which puts
        // the cutting code at its limits.
        GetPrivateProfileString("a", nullptr, "", buf, 2, file.c_str());
        GetPrivateProfileSection("b", buf, 3, file.c_str());
        GetPrivateProfileInt("a", "a", 1, file.c_str());
        // Whatever the bytes were, a write must succeed and the next read must find it, so writer
        // and reader have to agree on which section and key come first.
        ASSERT_TRUE(WritePrivateProfileString("a", "b", "c", file.c_str()));
        EXPECT_EQ("c", Get(file, "a", "b"));
    }
}

}  // namespace
