/*
 * Tests the registry calls, which keep their keys in one REGEDIT4 text file whose path comes from
 * TESSALY_REGISTRY. The tests go through handles as Windows code would, then read or replace the
 * file directly to check the text form, the re-reading of changed files and writes from two
 * processes. A group of tests feeds damaged, foreign, oversized or unreadable files and checks
 * what is still readable, what the user is told and whether the old bytes survive. Those tests
 * place a CScriptedUI in a CUIScope first, so that messages are collected and can be counted.
 */
#include "afx/registry.h"

#include "afx/file.h"
#include "afx/ui_service.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder and a store path in it at which no file exists yet. The variable
// must be set before the first registry call of a test, or that call would work on another store.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = tesstest::NewDir("registry");
        m_path = m_dir + "/store.reg";
        setenv("TESSALY_REGISTRY", m_path.c_str(), 1);
    }
    // Later tests get a store in the shared temporary folder, not an unset variable.
    void TearDown() override { setenv("TESSALY_REGISTRY", (tesstest::TempDir() + "/registry.reg").c_str(), 1); }

    // Creates or opens a key below HKEY_CURRENT_USER, with any parent keys it needs. It returns
    // null after a failure, which is recorded but does not stop the test, and the caller closes
    // the handle.
    HKEY Create(const char* path, REGSAM sam = KEY_READ | KEY_WRITE) {
        HKEY h = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, sam, nullptr, &h, nullptr));
        return h;
    }
    std::string m_dir;
    std::string m_path;
};

// Passes exactly the bytes given. A string value has a terminator only if the caller put one into
// bytes, which lets tests store unterminated text and numbers of unusual length.
LONG SetBytes(HKEY h, const char* name, DWORD type, const std::string& bytes) {
    return RegSetValueEx(h, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndExactBytes) {
    HKEY h = Create("Software\\Maker\\Prog");
    ASSERT_NE(nullptr, h);
    // The cases include data that does not fit its type: a two-byte REG_DWORD, text without a
    // terminator, an empty blob and a type number with no name here. The empty name is the key's
    // default value. Explicit lengths keep the zero bytes that a literal alone would lose.
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    } cases[] = {
        {"Number", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
        {"Short", REG_DWORD, std::string("\x02\x00", 2)},
        {"Text", REG_SZ, std::string("C:\\Files \"x\"\0", 13)},
        {"NoZero", REG_SZ, "abc"},
        {"Empty", REG_SZ, std::string("\0", 1)},
        {"Lines", REG_SZ, std::string("a\r\nb\0", 5)},
        {"Blob", REG_BINARY, std::string("\x00\xFF\x10\x80", 4)},
        {"NoBytes", REG_BINARY, ""},
        {"High", REG_SZ, std::string("caf\xE9\0", 5)},
        {"Odd", 0x0B, std::string(100, '\x5A')},
        {"", REG_SZ, std::string("default\0", 8)},
    };
    for (const auto& c : cases) ASSERT_EQ(ERROR_SUCCESS, SetBytes(h, c.name, c.type, c.bytes)) << c.name;
    RegCloseKey(h);

    // Read back through a new handle after the file was written and parsed again.
    std::string text = tesstest::ReadFile(m_path);
    tesstest::WriteFile(m_path, text + "\r\n");  // other bytes: the next call parses the file again
    // The path is spelled in another case than the one it was created with and must still open the
    // same key.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\maker\\PROG", 0, KEY_READ, &h));
    for (const auto& c : cases) {
        DWORD type = 0, size = 0;
        // With no data buffer the call reports just type and size, which is how a caller learns
        // how much room to provide.
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, c.name, nullptr, &type, nullptr, &size)) << c.name;
        EXPECT_EQ(c.type, type) << c.name;
        ASSERT_EQ(c.bytes.size(), size) << c.name;
        // The buffer is eight bytes larger than the value and filled with 0x7E, so a write beyond
        // the value would disturb the first filler byte checked below.
        std::string got(size + 8, '\x7E');
        DWORD cb = static_cast<DWORD>(got.size());
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, c.name, nullptr, &type, reinterpret_cast<BYTE*>(got.data()), &cb));
        EXPECT_EQ(c.bytes, got.substr(0, cb)) << c.name;
        EXPECT_EQ('\x7E', got[cb]) << c.name;  // nothing written past the value
    }
    RegCloseKey(h);
}

TEST_F(RegistryTest, SmallBufferGivesMoreDataAndLeavesBufferAlone) {
    HKEY h = Create("Software\\T");
    ASSERT_EQ(ERROR_SUCCESS, SetBytes(h, "Layout", REG_DWORD, std::string("\x02\x00", 2)));
    ASSERT_EQ(ERROR_SUCCESS, SetBytes(h, "Four", REG_DWORD, std::string("\x01\x00\x00\x00", 4)));

    DWORD four = 0xAAAAAAAA, cb = 4, type = 0;
    // A 4-byte read of the 2-byte value succeeds and says 2 bytes; a 2-byte read of the 4-byte one fails.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "layout", nullptr, &type, reinterpret_cast<BYTE*>(&four), &cb));
    EXPECT_EQ(2u, cb);
    WORD two = 0x5555;
    cb = 2;
    // The size variable works both ways: it goes in as the room available and comes back as the 4
    // bytes needed. The buffer must keep its 0x5555, so no partial value is delivered.
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueEx(h, "Four", nullptr, &type, reinterpret_cast<BYTE*>(&two), &cb));
    EXPECT_EQ(4u, cb);
    EXPECT_EQ(0x5555, two);

    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueEx(h, "Missing", nullptr, &type, nullptr, &cb));
    // A data buffer without a size pointer is refused, since the call could not know how much it
    // may write.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegQueryValueEx(h, "Four", nullptr, &type, reinterpret_cast<BYTE*>(&two), nullptr));
    RegCloseKey(h);
}

TEST_F(RegistryTest, WritesTheHandAssembledTextForm) {
    HKEY h = Create("Software\\Maker\\App");
    // The data types choose the text form. Terminated text is written in quotes with "\" and the
    // quote mark escaped, and a four-byte number as dword, with bytes 0A 00 00 00 read low byte
    // first as 0000000a. Whatever would not survive those forms falls back to hex with its type
    // number.
    SetBytes(h, "Name", REG_SZ, std::string("A \\ \"q\"\0", 8));
    SetBytes(h, "Count", REG_DWORD, std::string("\x0A\x00\x00\x00", 4));
    SetBytes(h, "Code", REG_DWORD, std::string("\x01\x00", 2));
    SetBytes(h, "Raw", REG_SZ, "ab");
    // Thirty bytes are enough to force a continuation: 23 go on the first line, which ends in a
    // backslash, and the other 7 follow on an indented line.
    SetBytes(h, "Bin", REG_BINARY, std::string(30, '\x01'));
    RegCloseKey(h);
    // A key without values still gets its own header, or it would be lost when the file is read
    // again.
    h = Create("Software\\Maker\\App\\Sub");
    RegCloseKey(h);
    // Each parent key has a header of its own, even though the test never created "Software" or
    // "Maker" by themselves. Values stand in the order they were set.
    const std::string expected =
        "REGEDIT4\r\n"
        "\r\n[HKEY_CURRENT_USER]\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software]\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\Maker]\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\Maker\\App]\r\n"
        "\"Name\"=\"A \\\\ \\\"q\\\"\"\r\n"
        "\"Count\"=dword:0000000a\r\n"
        "\"Code\"=hex(4):01,00\r\n"
        "\"Raw\"=hex(1):61,62\r\n"
        "\"Bin\"=hex:01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,\\\r\n"
        "  01,01,01,01,01,01,01\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\Maker\\App\\Sub]\r\n"
        "\r\n";
    EXPECT_EQ(expected, tesstest::ReadFile(m_path));
}

TEST_F(RegistryTest, ReadsAHandWrittenFile) {
    // Uses what an editor may leave behind: bare LF line ends, a comment, "@" for the default
    // value and a hex list continued over two lines.
    tesstest::WriteFile(m_path,
                        "REGEDIT4\n\n"
                        "; a comment\n"
                        "[HKEY_CURRENT_USER\\Software\\Veltrane\\Tessaly]\n"
                        "\"UserDir\"=\"/home/u/Docs\"\n"
                        "\"Debug Mode\"=dword:00000003\n"
                        "@=\"dflt\"\n"
                        "\"Long\"=hex:01,02,\\\n"
                        "   03,04\n");
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "software\\veltrane\\tessaly", 0, KEY_READ, &h));
    char buf[64] = {};
    DWORD cb = sizeof buf, type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "USERDIR", nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb));
    EXPECT_EQ(REG_SZ, type);
    // The count for text includes the terminator, although the file does not show one: 12
    // characters and a zero make 13.
    EXPECT_EQ(13u, cb);
    EXPECT_STREQ("/home/u/Docs", buf);
    DWORD v = 0;
    cb = 4;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "debug mode", nullptr, &type, reinterpret_cast<BYTE*>(&v), &cb));
    EXPECT_EQ(3u, v);
    cb = sizeof buf;
    // A null name asks for the default value, the one written as "@".
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb));
    EXPECT_STREQ("dflt", buf);
    cb = sizeof buf;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "Long", nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb));
    EXPECT_EQ(REG_BINARY, type);
    // Plain hex without a type number means REG_BINARY, and the continued line joins the first to
    // give four bytes.
    EXPECT_EQ(std::string("\x01\x02\x03\x04"), std::string(buf, cb));
    RegCloseKey(h);
    EXPECT_FALSE(AfxRegGetStatus().bDamaged);
}

TEST_F(RegistryTest, ChangesByAnotherWriterAreSeenAtOnce) {
    HKEY h = Create("Software\\S");
    SetBytes(h, "A", REG_SZ, std::string("one\0", 4));
    // Another program replaces the file while the handle is open.
    tesstest::WriteFile(m_path + ".new", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\S]\r\n\"A\"=\"two\"\r\n");
    // Renaming swaps in a different file under the same path, so the store has to notice the
    // replacement and not rely on what it read before. The open handle stays usable and leads to
    // the new value.
    fs::rename(m_path + ".new", m_path);
    char buf[16] = {};
    DWORD cb = sizeof buf;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "A", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb));
    EXPECT_STREQ("two", buf);
    RegCloseKey(h);
}

TEST_F(RegistryTest, AccessHandlesAndMissingKeys) {
    HKEY h = nullptr;
    // A failed open leaves the handle null, and it must not create the store file as a side
    // effect.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nope", 0, KEY_READ, &h));
    EXPECT_EQ(nullptr, h);
    EXPECT_FALSE(fs::exists(m_path));  // reading creates nothing

    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                                            &disposition));
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    RegCloseKey(h);
    // Creating a key that exists, in whatever case, opens it instead; the disposition is the
    // caller's one way to tell the two apart.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, "software\\NEW", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                                            &disposition));
    EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
    RegCloseKey(h);

    // The access asked for at opening stays with the handle, so a write through a KEY_READ handle
    // is denied even though the key itself could be changed.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\New", 0, KEY_READ, &h));
    EXPECT_EQ(ERROR_ACCESS_DENIED, SetBytes(h, "x", REG_SZ, "y"));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(h));
    // A closed handle is recognised as invalid, both for a second close and for a query, and so is
    // a null handle. Callers get an error code instead of a crash.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(h));
    DWORD cb = 0;
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueEx(h, "x", nullptr, nullptr, nullptr, &cb));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueEx(nullptr, "x", nullptr, nullptr, nullptr, &cb));
}

TEST_F(RegistryTest, EnumerateAndDelete) {
    HKEY h = Create("Software\\E");
    // The subkeys are created as "beta" then "Alpha" but listed as "Alpha" then "beta", so keys
    // come sorted while values keep the order they were written in. Creating "Alpha\Deep" also
    // creates "Alpha".
    RegCloseKey(Create("Software\\E\\beta"));
    RegCloseKey(Create("Software\\E\\Alpha\\Deep"));
    SetBytes(h, "z", REG_SZ, "1");
    SetBytes(h, "a", REG_SZ, "2");

    char name[8];
    DWORD cch = sizeof name;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyEx(h, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("Alpha", name);
    EXPECT_EQ(5u, cch);
    // The count was overwritten with the length of the last name, so it has to be set back to the
    // buffer size before each call. Left at 5, it would be too small for a six-byte name.
    cch = sizeof name;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyEx(h, 1, name, &cch, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("beta", name);
    cch = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyEx(h, 2, name, &cch, nullptr, nullptr, nullptr, nullptr));
    cch = 5;  // "Alpha" needs 6 with its terminator
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyEx(h, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));

    cch = sizeof name;
    DWORD type = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValue(h, 0, name, &cch, nullptr, &type, nullptr, nullptr));
    EXPECT_STREQ("z", name);  // values in the order written
    cch = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValue(h, 2, name, &cch, nullptr, &type, nullptr, nullptr));

    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(h, "Alpha"));  // has a subkey
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(h, "BETA"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKey(h, "beta"));
    // RegDeleteKey refused "Alpha" because of its subkey "Deep"; RegDeleteTree removes both, and
    // the key has no subkeys left.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTree(h, "alpha"));
    cch = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyEx(h, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));
    // Value names ignore case on deletion too: "Z" removes "z", and the second attempt finds
    // nothing.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValue(h, "Z"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValue(h, "z"));

    HKEY odd = Create("Software\\E\\[x] y ");  // brackets and blanks are part of a key name
    RegCloseKey(odd);
    // Changing the file forces it to be parsed again, so the odd key name must come back from its
    // header text. The header ends at the last bracket, not at the one inside "[x]", and the blank
    // at the end of the name must be kept.
    tesstest::WriteFile(m_path, tesstest::ReadFile(m_path) + "\r\n");
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\E\\[X] Y ", 0, KEY_READ, &odd));
    RegCloseKey(odd);
    // A line break in a key name would break its header line in two, so such a name is refused.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\a\nb", 0, nullptr, 0, KEY_ALL_ACCESS,
                                                      nullptr, &odd, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(h, "[x] y "));

    // This handle outlives its key. Calls on it report ERROR_KEY_DELETED, not an invalid handle,
    // and a write does not bring the key back. The handle itself still has to be closed.
    HKEY sub = Create("Software\\E\\Gone");
    RegDeleteKey(h, "Gone");
    DWORD cb = 0;
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueEx(sub, "x", nullptr, nullptr, nullptr, &cb));
    EXPECT_EQ(ERROR_KEY_DELETED, SetBytes(sub, "x", REG_SZ, "y"));
    RegCloseKey(sub);
    RegCloseKey(h);
}

TEST_F(RegistryTest, CRegKeyTypedReads) {
    CRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, "Software\\K"));
    ASSERT_EQ(ERROR_SUCCESS, key.SetDWORDValue("n", 7));
    ASSERT_EQ(ERROR_SUCCESS, key.SetStringValue("s", "text"));
    // Stores a two-byte value of type REG_DWORD. The typed read below refuses it because four
    // bytes are needed, whereas RegQueryValueEx hands out such a value with its short length. Text
    // read as a number gets the same error.
    ASSERT_EQ(ERROR_SUCCESS, key.SetValue("short", REG_DWORD, "\x01\x00", 2));
    DWORD n = 0;
    EXPECT_EQ(ERROR_SUCCESS, key.QueryDWORDValue("N", n));
    EXPECT_EQ(7u, n);
    EXPECT_EQ(ERROR_INVALID_DATATYPE, key.QueryDWORDValue("short", n));
    EXPECT_EQ(ERROR_INVALID_DATATYPE, key.QueryDWORDValue("s", n));
    CString s;
    EXPECT_EQ(ERROR_SUCCESS, key.QueryStringValue("s", s));
    EXPECT_EQ(CString("text"), s);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.QueryStringValue("none", s));
}

// Once the file's time stamps are old, stat alone vouches for it; a rewrite in place with the
// same size must still be seen.
TEST_F(RegistryTest, SettledFileStillSeesChangesInPlace) {
    tesstest::WriteFile(m_path, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\P]\r\n\"A\"=\"one\"\r\n");
    // The pause lets the file's time stamps grow old before the first read, which is the state
    // this test is about.
    sleep(3);
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\P", 0, KEY_READ, &h));
    char buf[8] = {};
    DWORD cb = sizeof buf;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "A", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb));
    EXPECT_STREQ("one", buf);
    // "one" and "two" have the same length, so the file size gives no hint of the change and the
    // second read cannot rely on it.
    tesstest::WriteFile(m_path, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\P]\r\n\"A\"=\"two\"\r\n");
    cb = sizeof buf;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "A", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb));
    EXPECT_STREQ("two", buf);
    RegCloseKey(h);
}

// Each child writes its own values as fast as it can; every one of them must survive.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    // The key is made before the fork, so both children just open it and the contest is over
    // values alone.
    HKEY h = Create("Software\\Race");
    RegCloseKey(h);
    constexpr int kValues = 60;
    pid_t kids[2];
    for (int p = 0; p < 2; ++p) {
        kids[p] = fork();
        ASSERT_GE(kids[p], 0);
        // The child must end in _exit, or it would carry on with the parent's checks and exit
        // handlers. Codes 3 and 4 tell a failed open from a failed write.
        if (kids[p] == 0) {
            HKEY k = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) _exit(3);
            for (int i = 0; i < kValues; ++i) {
                const std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
                // The number encodes its writer and its index, so P1_5 holds 1005. The parent can
                // check not just that all 120 names are there but also that no value was mixed up
                // with another.
                const DWORD v = static_cast<DWORD>(p * 1000 + i);
                if (RegSetValueEx(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != ERROR_SUCCESS) _exit(4);
            }
            _exit(0);
        }
    }
    // Reading starts after both children have ended; a value still to be written would otherwise
    // count as lost.
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(kid, waitpid(kid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_READ, &h));
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kValues; ++i) {
            const std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
            DWORD v = 0, cb = 4;
            ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb)) << name;
            EXPECT_EQ(static_cast<DWORD>(p * 1000 + i), v);
        }
    RegCloseKey(h);
}

TEST_F(RegistryTest, DamagedFileGivesDefaultsAMessageAndABackup) {
    // Contains four kinds of trouble: a dword that is no hex number, text without a closing quote,
    // a header without its bracket, and a value under that header. Good entries stand before and
    // after, to show that reading goes on past the damage.
    const std::string damaged =
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\D]\r\n"
        "\"Good\"=dword:00000005\r\n"
        "\"Bad\"=dword:zz\r\n"
        "\"Cut\"=\"no end\r\n"
        "[HKEY_CURRENT_USER\\Software\\D\r\n"
        "\"Orphan\"=\"x\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\E]\r\n"
        "\"Fine\"=\"yes\"\r\n";
    tesstest::WriteFile(m_path, damaged);
    CScriptedUI ui;
    CUIScope scope(&ui);

    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\D", 0, KEY_ALL_ACCESS, &h));
    DWORD v = 0, cb = 4;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "Good", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb));
    EXPECT_EQ(5u, v);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueEx(h, "Bad", nullptr, nullptr, nullptr, &cb));
    // The broken header looks like the key opened here, but the value below it must not be added
    // to that key.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueEx(h, "Orphan", nullptr, nullptr, nullptr, &cb));
    ASSERT_EQ(1u, ui.Messages().size());  // once, however often it is read
    EXPECT_NE(-1, ui.LastMessage().Find("is damaged (line 5"));
    const AFX_REG_STATUS status = AfxRegGetStatus();
    EXPECT_TRUE(status.bDamaged);
    EXPECT_EQ(5, status.nLine);

    // Reading left the damaged file as it was. The first write is what copies its bytes to a
    // backup, whose path begins with the store's own path, and then stores the readable entries
    // with the new one. After that the store no longer counts as damaged.
    ASSERT_EQ(ERROR_SUCCESS, SetBytes(h, "New", REG_SZ, std::string("n\0", 2)));
    RegCloseKey(h);
    const CString backup = AfxRegGetStatus().strBackupPath;
    ASSERT_FALSE(backup.IsEmpty());
    EXPECT_EQ(0, backup.Find(m_path.c_str()));
    EXPECT_EQ(damaged, tesstest::ReadFile(backup.GetString()));
    EXPECT_FALSE(AfxRegGetStatus().bDamaged);
    const std::string now = tesstest::ReadFile(m_path);
    EXPECT_NE(std::string::npos, now.find("\"Good\"=dword:00000005"));
    EXPECT_NE(std::string::npos, now.find("\"Fine\"=\"yes\""));
    EXPECT_NE(std::string::npos, now.find("\"New\"=\"n\""));
}

// A damaged line ending in "\" (an unquoted hand-typed folder) must not swallow the key
// header below it: the values of that key would move into the key above.
TEST_F(RegistryTest, DamagedLineEndingInBackslashKeepsTheNextKey) {
    tesstest::WriteFile(m_path,
                        "REGEDIT4\r\n\r\n"
                        "[HKEY_CURRENT_USER\\Software\\First]\r\n"
                        "\"Dir\"=C:\\Tessaly\\\r\n"
                        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                        "\"X\"=dword:00000001\r\n"
                        "\"Y\"=C:\\\r\n"
                        "\"Z\"=dword:00000002\r\n");
    CScriptedUI ui;
    CUIScope scope(&ui);
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\First", 0, KEY_READ, &h));
    DWORD cb = 0;
    // Had the backslash joined the two lines, "X" would have turned up here under "First".
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueEx(h, "X", nullptr, nullptr, nullptr, &cb));
    RegCloseKey(h);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Other", 0, KEY_READ, &h));
    DWORD v = 0;
    cb = 4;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "X", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb));
    EXPECT_EQ(1u, v);
    cb = 4;
    // "Y" ends in a backslash as well, with a plain value below it instead of a header, and that
    // value must survive too.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(h, "Z", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb));
    EXPECT_EQ(2u, v);
    RegCloseKey(h);
    EXPECT_EQ(4, AfxRegGetStatus().nLine);
}

TEST_F(RegistryTest, GarbageFileIsNotAStore) {
    // The zero bytes are added as a counted string, because a literal would end at the first of
    // them. Nothing in the file resembles the "REGEDIT4" heading, so the store reads as empty with
    // one message.
    std::string garbage = "\x89PNG\r\n\x1a\n";
    garbage += std::string(200, '\0');
    tesstest::WriteFile(m_path, garbage);
    CScriptedUI ui;
    CUIScope scope(&ui);
    HKEY h = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &h));
    EXPECT_EQ(1u, ui.Messages().size());
    // Creating a key replaces the foreign file with a new store, but only with its bytes kept
    // whole in the backup.
    h = Create("Software\\Fresh");
    RegCloseKey(h);
    const CString backup = AfxRegGetStatus().strBackupPath;
    EXPECT_EQ(garbage, tesstest::ReadFile(backup.GetString()));
    // rfind with position 0 can match only at the start, so this tests that the new file begins
    // with the heading.
    EXPECT_EQ(0u, tesstest::ReadFile(m_path).rfind("REGEDIT4\r\n", 0));
}

TEST_F(RegistryTest, OversizedFileIsNeverReplaced) {
    {
        CFile f;  // sparse: large without taking the space
        ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
        // Sets the length to 65 MiB, which is 68157440 bytes, without writing data. The block then
        // closes the file before the registry calls use it.
        f.SetLength(65ull << 20);
    }
    CScriptedUI ui;
    CUIScope scope(&ui);
    HKEY h = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &h));
    // A file that could not be loaded must not be written over, so creating a key fails and the
    // size stays as it was. This differs from a damaged file, which is backed up and replaced.
    EXPECT_EQ(ERROR_CANTWRITE,
              RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\V", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
    EXPECT_EQ(65ll << 20, static_cast<long long>(fs::file_size(m_path)));
    for (const auto& entry : fs::directory_iterator(m_dir))  // and no copy of it was attempted
        EXPECT_EQ(std::string::npos, entry.path().string().find(".damaged")) << entry.path();
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_NE(-1, ui.Messages().front().text.Find("cannot be read"));
}

TEST_F(RegistryTest, UnreadableFileIsNeverReplaced) {
    // Root ignores permission bits, so the file would be readable and the case could not arise.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    tesstest::WriteFile(m_path, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\U]\r\n\"A\"=\"1\"\r\n");
    fs::permissions(m_path, fs::perms::none);
    CScriptedUI ui;
    CUIScope scope(&ui);
    HKEY h = nullptr;
    EXPECT_EQ(ERROR_CANTWRITE, RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\V", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
    // The test needs read access again for the comparison below, which shows that the refused
    // write left each byte in place.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\U]\r\n\"A\"=\"1\"\r\n", tesstest::ReadFile(m_path));
    EXPECT_FALSE(ui.Messages().empty());
}


// Whatever the bytes, reading gives a store or defaults, never a crash or a hang.
class HostileRegistry : public RegistryTest {};
TEST_F(HostileRegistry, DamagedFilesReadSafely) {
    CScriptedUI ui;
    CUIScope scope(&ui);
    // The starting text has one of each form the parser knows: quoted text, a continued hex list,
    // a dword, hex with a type number, and a comment that ends in a backslash right above a
    // header.
    const std::string good =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\H]\r\n\"A\"=\"x\"\r\n\"B\"=hex:01,02,\\\r\n  03\r\n"
        "\"C\"=dword:00000001\r\n\"D\"=hex(7):61,00,00\r\n; note \\\r\n[HKEY_CURRENT_USER\\Software\\H\\S]\r\n";
    // With a fixed seed the same 300 damaged files are made in each run, so a failure can be
    // repeated.
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(next() % 6);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = next() % bytes.size();
            // Each edit overwrites one byte, removes one to five, or inserts one that matters to
            // the parser. The inserted set has 11 written characters, and index 11 picks the
            // literal's own terminator, so zero bytes come up for two of the twelve results.
            switch (next() % 3) {
            case 0: bytes[at] = static_cast<char>(next() & 0xFF); break;
            case 1: bytes.erase(at, 1 + next() % 5); break;
            default: bytes.insert(at, 1, "\\\"[]=,:@\n\r\0"[next() % 12]); break;
            }
            // The next edit takes a remainder by the size, and a remainder by zero is undefined,
            // so the text must not become empty.
            if (bytes.empty()) bytes = "x";
        }
        tesstest::WriteFile(m_path, bytes);
        HKEY h = nullptr;
        // Damage may hit the header itself, so failing to open the key is an accepted outcome. If
        // it opens, its values are walked to the end.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\H", 0, KEY_READ, &h) == ERROR_SUCCESS) {
            char name[64];
            BYTE data[64];
            for (DWORD i = 0;; ++i) {
                // The sizes are set again on each pass because the call overwrites them. The index
                // moves on even after ERROR_MORE_DATA, so a name or value too long for the buffers
                // cannot hold the loop in place.
                DWORD cch = sizeof name, cb = sizeof data, type = 0;
                const LONG rc = RegEnumValue(h, i, name, &cch, nullptr, &type, data, &cb);
                if (rc == ERROR_NO_MORE_ITEMS) break;
                ASSERT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) << rc;
            }
            RegCloseKey(h);
        }
    }
    // The unchanged text reads cleanly, the comment's trailing "\" included.
    tesstest::WriteFile(m_path, good);
    HKEY h = nullptr;
    // This key's header stands directly below the comment, so the open would fail if the comment's
    // backslash had joined the two lines.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\H\\S", 0, KEY_READ, &h));
    RegCloseKey(h);
    EXPECT_FALSE(AfxRegGetStatus().bDamaged);
}

}  // namespace
