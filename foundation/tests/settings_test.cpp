/*
 * Checks how settings are read from and written to a registry that is kept in a file. The fixture
 * points TESSALY_REGISTRY at its own store before a test makes a CTessalyData object, because
 * making one already creates the keys. Tests plant raw values with Put and its short forms, as
 * another program would, then read them through the object's getters. In the other direction they
 * call setters and look at the stored bytes and type with Raw. The last tests cover an unusable
 * store, the plain helper functions and two processes writing at once.
 */
#include "settings/RegistryRW.h"
#include "settings/TessalyData.h"

#include "afx/registry.h"
#include "afx/shellfolders.h"
#include "afx/ui_service.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr const char* kMain = "Software\\Veltrane\\Tessaly";
constexpr const char* kTranslator = "Software\\Veltrane\\Foliodesk\\Translator";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = tesstest::NewDir("settings") + "/store.reg";
        // Has to come before a test body makes its first CTessalyData, or the keys would be
        // created in the wrong store.
        setenv("TESSALY_REGISTRY", m_path.c_str(), 1);
        m_docs = AfxGetDocumentsDir();
    }
    // Points back to the common store instead of clearing the variable, so code that runs later
    // does not write into this test's file.
    void TearDown() override { setenv("TESSALY_REGISTRY", (tesstest::TempDir() + "/registry.reg").c_str(), 1); }

    // Writes a value as another program would.
    static void Put(const char* key, const char* name, DWORD type, const std::string& bytes) {
        HKEY h = nullptr;
        // Opens the key if it exists and creates it otherwise, so a test may plant values before
        // or after making a CTessalyData.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
        // Stores exactly the given bytes with no check against the type, which lets tests plant
        // texts without a closing zero and numbers of the wrong size.
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueEx(h, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
        RegCloseKey(h);
    }
    // The added zero is what Windows programs usually store with a text. The setters of
    // CTessalyData leave it out, so the getters have to cope with both forms.
    static void PutText(const char* key, const char* name, const std::string& text) { Put(key, name, REG_SZ, text + '\0'); }
    static void PutNumber(const char* key, const char* name, DWORD v) {
        Put(key, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&v), 4));
    }
    // The stored bytes and type of a value ("" and REG_NONE when missing).
    static std::string Raw(const char* key, const char* name, DWORD* pType = nullptr) {
        HKEY h = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return "";
        std::string data(1024, '\0');
        // The size goes in as the room in the buffer and comes back as the length of the value,
        // which substr then uses to cut off the unused rest.
        DWORD size = static_cast<DWORD>(data.size()), type = REG_NONE;
        const LONG rc = RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        RegCloseKey(h);
        if (pType) *pType = rc == ERROR_SUCCESS ? type : REG_NONE;
        return rc == ERROR_SUCCESS ? data.substr(0, size) : "";
    }

    std::string m_path;
    CString m_docs;
};

TEST_F(SettingsTest, EmptyStoreGivesTheDefaults) {
    CTessalyData d;
    // With nothing stored, the user folder is built from the documents folder, and the dictionary,
    // transcript, keyboard and command defaults are built from the user folder.
    const CString user = m_docs + "\\Tessaly";
    EXPECT_EQ(user, d.GetUserDir());
    EXPECT_EQ(user + "\\Dictionaries", d.GetDictionaryDir());
    EXPECT_EQ(user + "\\Transcripts", d.GetTranscriptDir());
    EXPECT_EQ(user + "\\Keyboard.kbd", d.GetKeyboardFile());
    EXPECT_EQ(user + "\\Realtime Commands.rcm", d.GetCommandsFile());
    EXPECT_EQ(m_docs + "\\Wrenfield", d.GetWrenfieldTranscriptDir());
    EXPECT_EQ(m_docs + "\\Wrenfield\\Trial Lessons", d.GetWrenfieldTrialDir());
    EXPECT_EQ(AfxGetProgramFilesDir() + "\\Veltrane\\Tessaly", d.GetProgramDir());
    EXPECT_EQ(AfxGetProgramFilesDir() + "\\Veltrane\\Wrenfield", d.GetWrenfieldProgramDir());
    EXPECT_EQ(CString("NOT FOUND"), d.GetDictionaryFile(1));
    EXPECT_EQ(CString("NOT USED"), d.GetTheoryFile());
    EXPECT_EQ(0u, d.GetBuild());
    // A missing patch number reads as the highest DWORD, so it differs from a stored patch 0.
    EXPECT_EQ(0xFFFFFFFFu, d.GetPatch());
    EXPECT_EQ(0u, d.GetDebugMode());
    EXPECT_EQ(0, d.GetDebugToLog());
    EXPECT_EQ(1, d.GetHistoryDictEntry());
    EXPECT_EQ(2, d.GetShadowDupDictEntry());
    EXPECT_EQ(0, d.GetSpellCheckDictEntry());
    EXPECT_EQ(1, d.GetStartingTextDictEntry());
    EXPECT_EQ(0, d.GetStenoKeyboardLayout());
    // The dictionary password: one 11-letter word of mixed case.
    const CString password = d.GetDictionaryPassword();
    EXPECT_EQ(11, password.GetLength());
    // MakeLower and MakeUpper change the string they are called on, so each works on a copy.
    EXPECT_NE(password, CString(password).MakeLower());
    EXPECT_NE(password, CString(password).MakeUpper());
    EXPECT_EQ(0, d.GetDictionaryCount());
    // The flags default to 1 for a dictionary number even while the dictionary count is 0.
    EXPECT_EQ(1, d.GetUseDictionary(1));
    EXPECT_EQ(1, d.GetSuggestBriefs(1));
    EXPECT_EQ(1, d.GetUseTheory());
    // Both keys were created.
    HKEY h = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, kTranslator, 0, KEY_READ, &h));
    RegCloseKey(h);
}

TEST_F(SettingsTest, SettersWriteTheCurrentNamesAndEveryObjectSeesThem) {
    {
        // The block ends this object's life before the second one is made, so the values below can
        // only have come through the store.
        CTessalyData d;
        d.SetBuild(1234);
        d.SetPatch(3);
        d.SetDebugMode(9);
        d.SetDebugToLog(1);
        d.SetHistoryDictEntry(4);
        d.SetShadowDupDictEntry(5);
        d.SetSpellCheckDictEntry(6);
        d.SetStartingTextDictEntry(7);
        d.SetProgramDir("/opt/t");
        d.SetUserDir("/u");
        d.SetDictionaryDir("/u/d");
        d.SetTranscriptDir("/u/t");
        d.SetKeyboardFile("/u/k.kbd");
        d.SetWrenfieldTranscriptDir("/w/t");
        d.SetWrenfieldTrialDir("/w/tl");
        d.SetCommandsFile("/c.rcm");
        d.SetDictionaryCount(2);
        // The number becomes part of the value's name, here "TY.NET Dictionary2". In names such as
        // "TY.NET DictionaryDir2" the 2 is a fixed ending instead.
        d.SetDictionaryFile(2, "/two.dct");
        d.SetUseDictionary(2, 0);
        d.SetSuggestBriefs(2, 0);
        d.SetTheoryFile("/theory.thy");
        d.SetUseTheory(0);
        d.SetDictionaryPassword("Changed");
    }
    CTessalyData e;
    EXPECT_EQ(1234u, e.GetBuild());
    EXPECT_EQ(3u, e.GetPatch());
    EXPECT_EQ(9u, e.GetDebugMode());
    EXPECT_EQ(1, e.GetDebugToLog());
    EXPECT_EQ(4, e.GetHistoryDictEntry());
    EXPECT_EQ(5, e.GetShadowDupDictEntry());
    EXPECT_EQ(6, e.GetSpellCheckDictEntry());
    EXPECT_EQ(7, e.GetStartingTextDictEntry());
    EXPECT_EQ(CString("/opt/t"), e.GetProgramDir());
    EXPECT_EQ(CString("/u"), e.GetUserDir());
    EXPECT_EQ(CString("/u/d"), e.GetDictionaryDir());
    EXPECT_EQ(CString("/u/t"), e.GetTranscriptDir());
    EXPECT_EQ(CString("/u/k.kbd"), e.GetKeyboardFile());
    EXPECT_EQ(CString("/w/t"), e.GetWrenfieldTranscriptDir());
    EXPECT_EQ(CString("/w/tl"), e.GetWrenfieldTrialDir());
    EXPECT_EQ(CString("/c.rcm"), e.GetCommandsFile());
    EXPECT_EQ(2, e.GetDictionaryCount());
    EXPECT_EQ(CString("/two.dct"), e.GetDictionaryFile(2));
    EXPECT_EQ(0, e.GetUseDictionary(2));
    EXPECT_EQ(0, e.GetSuggestBriefs(2));
    EXPECT_EQ(CString("/theory.thy"), e.GetTheoryFile());
    EXPECT_EQ(0, e.GetUseTheory());
    EXPECT_EQ(CString("Changed"), e.GetDictionaryPassword());

    DWORD type = 0;
    EXPECT_EQ("/u/d", Raw(kMain, "TY.NET DictionaryDir2", &type));  // no terminating zero
    EXPECT_EQ(REG_SZ, type);
    // 1234 is 0x04D2, stored with the low byte first. The explicit length 4 keeps the zero bytes,
    // at which a plain literal would end.
    EXPECT_EQ(std::string("\xD2\x04\0\0", 4), Raw(kMain, "Build", &type));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ("/two.dct", Raw(kTranslator, "TY.NET Dictionary2"));
    EXPECT_EQ(std::string("\0\0\0\0", 4), Raw(kTranslator, "TY.NET DictionaryBriefs2"));
    // Setters write only the current name; the older one is read as a fallback but not created.
    EXPECT_EQ("", Raw(kMain, "DictionaryDir"));
}

TEST_F(SettingsTest, LegacyNamesAndTheUserFolderChain) {
    PutText(kMain, "ProgramDir", "/legacy/program");
    CTessalyData d;
    // The user folder is looked up under its current name, then as "UserDir", then as
    // "ProgramDir", and last comes the documents folder. Here only the third step finds something.
    EXPECT_EQ(CString("/legacy/program"), d.GetUserDir());
    EXPECT_EQ(CString("/legacy/program\\Dictionaries"), d.GetDictionaryDir());
    PutText(kMain, "UserDir", "/legacy/user");
    // The same object sees a value planted after it was made, so getters must go to the store on
    // each call and not keep a copy.
    EXPECT_EQ(CString("/legacy/user"), d.GetUserDir());
    EXPECT_EQ(CString("/legacy/user\\Transcripts"), d.GetTranscriptDir());
    PutText(kMain, "DictionaryDir", "/legacy/dict");
    EXPECT_EQ(CString("/legacy/dict"), d.GetDictionaryDir());
    d.SetDictionaryDir("/new/dict");
    // The current name now exists and wins over the older value, which stays in the store for
    // programs that still read it.
    EXPECT_EQ(CString("/new/dict"), d.GetDictionaryDir());
    // The planted text has 12 characters plus its closing zero, which substr removes.
    EXPECT_EQ("/legacy/dict", Raw(kMain, "DictionaryDir") .substr(0, 12));  // the legacy value stays

    PutText(kTranslator, "Commands", "/old.rcm");
    PutNumber(kTranslator, "NumberOfDictionaries", 3);
    PutText(kTranslator, "Dictionary1", "/old1.dct");
    PutNumber(kTranslator, "DictionaryStatus1", 0);
    // Planted to show that it has no effect: the 1 expected below is the default, not this 0.
    PutNumber(kTranslator, "DictionaryBriefs1", 0);
    PutText(kTranslator, "Logic", "/old.thy");
    PutNumber(kTranslator, "LogicStatus", 0);
    EXPECT_EQ(CString("/old.rcm"), d.GetCommandsFile());
    EXPECT_EQ(3, d.GetDictionaryCount());
    EXPECT_EQ(CString("/old1.dct"), d.GetDictionaryFile(1));
    EXPECT_EQ(0, d.GetUseDictionary(1));
    EXPECT_EQ(1, d.GetSuggestBriefs(1));  // no legacy name for briefs
    EXPECT_EQ(CString("/old.thy"), d.GetTheoryFile());
    EXPECT_EQ(0, d.GetUseTheory());
}

TEST_F(SettingsTest, TrailingBackslashAndTerminatingZero) {
    CTessalyData d;
    d.SetProgramDir("C:\\Program Files\\Tessaly\\");
    // The program folder loses one closing backslash, so a file name can be appended with its own
    // separator.
    EXPECT_EQ(CString("C:\\Program Files\\Tessaly"), d.GetProgramDir());
    d.SetProgramDir("/opt/x\\\\");
    EXPECT_EQ(CString("/opt/x\\"), d.GetProgramDir());  // only one goes
    // Planted directly and not through a setter, so the backslash must be removed when the value
    // is read.
    PutText(kMain, "Wrenfield ProgramDir", "/opt/w\\");
    EXPECT_EQ(CString("/opt/w"), d.GetWrenfieldProgramDir());
    d.SetUserDir("/home/u\\");
    // The user folder is returned as stored; the removal applies to the program folders only.
    EXPECT_EQ(CString("/home/u\\"), d.GetUserDir());

    PutText(kMain, "TY.NET TranscriptDir2", "/with/zero");  // written with its zero
    EXPECT_EQ(CString("/with/zero"), d.GetTranscriptDir());
    // Six characters, a zero and four more bytes make 11. The text ends at the first zero,
    // whatever the stored length says.
    Put(kMain, "TY.NET KeyboardFile2", REG_SZ, std::string("/a.kbd\0junk", 11));
    EXPECT_EQ(CString("/a.kbd"), d.GetKeyboardFile());
}

TEST_F(SettingsTest, ValuesThatDoNotFitTheReadCountAsMissing) {
    CTessalyData d;
    // The read has room for 260 bytes: 259 characters and a zero just fit, while the 261 bytes
    // planted below do not.
    const std::string fits(259, 'f');
    PutText(kMain, "TY.NET UserDir2", fits);  // 260 bytes with the zero
    EXPECT_EQ(CString(fits), d.GetUserDir());
    Put(kMain, "TY.NET UserDir2", REG_SZ, std::string(261, 'x'));
    PutText(kMain, "UserDir", "/fallback");
    // A value that is too long is not cut. It counts as missing, so the lookup moves on to the
    // older name.
    EXPECT_EQ(CString("/fallback"), d.GetUserDir());
    Put(kTranslator, "TY.NET Dictionary1", REG_SZ, std::string(300, 'y'));
    EXPECT_EQ(CString("NOT FOUND"), d.GetDictionaryFile(1));
    // Eight bytes do not fit a four-byte number, so the default is returned instead of the first
    // half.
    Put(kMain, "Patch", REG_BINARY, std::string(8, '\1'));
    EXPECT_EQ(0xFFFFFFFFu, d.GetPatch());
}

TEST_F(SettingsTest, KeyboardLayoutIsTwoBytes) {
    CTessalyData d;
    PutNumber(kMain, "GrandJean", 1);
    // There is no "StenoKeyboardLayout" value yet, so the older "GrandJean" value decides.
    EXPECT_EQ(1, d.GetStenoKeyboardLayout());
    PutNumber(kMain, "GrandJean", 0);
    EXPECT_EQ(0, d.GetStenoKeyboardLayout());
    d.SetStenoKeyboardLayout(2);
    EXPECT_EQ(2, d.GetStenoKeyboardLayout());
    DWORD type = 0;
    // The setter stores only two bytes, although the type says REG_DWORD. The stored size, not the
    // type, decides whether the value can be read back.
    EXPECT_EQ(std::string("\x02\x00", 2), Raw(kMain, "StenoKeyboardLayout", &type));
    EXPECT_EQ(REG_DWORD, type);
    // Four bytes written by another program do not fit: the code comes from "GrandJean".
    PutNumber(kMain, "StenoKeyboardLayout", 2);
    EXPECT_EQ(0, d.GetStenoKeyboardLayout());
    PutNumber(kMain, "GrandJean", 5);
    // Taken from "GrandJean", any non-zero number means layout 1, so 5 becomes 1.
    EXPECT_EQ(1, d.GetStenoKeyboardLayout());
    EXPECT_EQ(std::string("\x05\0\0\0", 4), Raw(kMain, "GrandJean"));  // never rewritten
}

TEST_F(SettingsTest, UnusableStoreGivesDefaultsAndWritesNothing) {
    std::filesystem::create_directories(m_path);  // a folder where the file should be
    CScriptedUI ui;
    // Catches the message about the store, so the test can check it and no real dialog is needed.
    CUIScope scope(&ui);
    CTessalyData d;
    // The setters return normally although nothing can be stored; the getters below still give the
    // defaults.
    d.SetDebugMode(3);
    d.SetUserDir("/x");
    EXPECT_EQ(0u, d.GetDebugMode());
    EXPECT_EQ(m_docs + "\\Tessaly", d.GetUserDir());
    EXPECT_EQ(CString("NOT USED"), d.GetTheoryFile());
    EXPECT_TRUE(std::filesystem::is_directory(m_path));
    EXPECT_FALSE(ui.Messages().empty());  // the user is told once
}

TEST_F(SettingsTest, RegistryHelpers) {
    const CString key = "Software\\Veltrane\\Foliodesk\\Helpers";
    CString text = "value";
    // Setting a value does not create its key. The call returns 0, and the check below confirms
    // that the key is still missing.
    EXPECT_EQ(0, CRegistryRW::SetRegistryValue(key, "Name", &text));
    HKEY h = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &h));
    EXPECT_EQ(1, CRegistryRW::SetRegistryKey(key));
    // Succeeds for an existing key as well, so callers need not test for it first.
    EXPECT_EQ(1, CRegistryRW::SetRegistryKey(key));
    EXPECT_EQ(1, CRegistryRW::SetRegistryValue(key, "Name", &text));
    EXPECT_EQ(CString("value"), CRegistryRW::GetRegistryValue(key, "Name"));
    // This helper stores the closing zero, unlike the setters of CTessalyData, and an empty text
    // is therefore one zero byte.
    EXPECT_EQ(std::string("value\0", 6), Raw(key, "Name"));
    CString empty;
    EXPECT_EQ(1, CRegistryRW::SetRegistryValue(key, "Empty", &empty));
    EXPECT_EQ(std::string("\0", 1), Raw(key, "Empty"));

    // A missing value and a missing key both give an empty text, so callers cannot tell them from
    // a stored empty one.
    EXPECT_EQ(CString(""), CRegistryRW::GetRegistryValue(key, "Missing"));
    EXPECT_EQ(CString(""), CRegistryRW::GetRegistryValue("Software\\NoSuchKey", "Name"));

    BYTE data[4] = {1, 2, 3, 4};
    EXPECT_EQ(1, CRegistryRW::SetRegistryValueB(key, "Bin", data, 4));
    DWORD type = 0;
    EXPECT_EQ(std::string("\1\2\3\4", 4), Raw(key, "Bin", &type));
    EXPECT_EQ(REG_BINARY, type);
    BYTE out[4] = {9, 9, 9, 9};
    // The value has four bytes and the buffer three. The call fails without a partial copy, which
    // the untouched 9 shows.
    EXPECT_EQ(0, CRegistryRW::GetRegistryValueB(key, "Bin", out, 3));
    EXPECT_EQ(9, out[0]);
    EXPECT_EQ(1, CRegistryRW::GetRegistryValueB(key, "Bin", out, 4));
    EXPECT_EQ(4, out[3]);
    EXPECT_EQ(0, CRegistryRW::GetRegistryValueB(key, "Missing", out, 4));
    EXPECT_EQ(1, CRegistryRW::SetRegistryValueB(key, "NoBytes", data, 0));
    // A value of no bytes can be stored, but reading it returns 0, just as for a missing value.
    EXPECT_EQ(0, CRegistryRW::GetRegistryValueB(key, "NoBytes", out, 4));
    EXPECT_EQ(0, CRegistryRW::SetRegistryValueB("Software\\NoSuchKey", "Bin", data, 4));
}


// Two programs changing different settings at the same time both keep their change.
TEST_F(SettingsTest, TwoProgramsSettingAtOnceKeepBoth) {
    { CTessalyData make; }  // both keys exist before the race
    pid_t kids[2];
    for (int p = 0; p < 2; ++p) {
        kids[p] = fork();
        ASSERT_GE(kids[p], 0);
        if (kids[p] == 0) {
            for (int i = 0; i < 25; ++i) {
                // A new object for each write makes the two processes open and change the store in
                // turns as often as possible. If one wrote back an old copy of the whole store, it
                // would erase what the other had just added.
                CTessalyData d;
                if (p == 0) d.SetDictionaryFile(i, CString("/dict/") + std::to_string(i).c_str());
                else d.SetUseDictionary(i, 0);
            }
            // Ends the child at once, without running exit handlers or flushing output buffers
            // copied from the parent, and keeps it from going on with the rest of the tests.
            _exit(0);
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(kid, waitpid(kid, &status, 0));
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first. Both
        // children must have ended before the store is read.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CTessalyData d;
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(CString("/dict/") + std::to_string(i).c_str(), d.GetDictionaryFile(i)) << i;
        // The default for this flag is 1, so a 0 proves that the second process's write has
        // survived.
        EXPECT_EQ(0, d.GetUseDictionary(i)) << i;
    }
}

}  // namespace
