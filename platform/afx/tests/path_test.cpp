/*
 * Checks how paths travel between CString, which holds Windows-1252 bytes, and the file system,
 * which holds UTF-8. The first tests convert names directly in both directions; the later ones
 * send such names through file, folder, search, INI and registry calls and then look at the disk
 * through std::filesystem with the UTF-8 spelling. A name the code page cannot hold is shown with
 * "?" marks, and a path with such marks must be refused, not matched to some file. The last test
 * covers wildcard matching and searches for single entries.
 */
#include "afx.h"
#include "afx/inifile.h"
#include "afx/registry.h"

#include "tess_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Names as the file system holds them (UTF-8) and as a CString holds them (Windows-1252).
const char* const kWesternFs = "D\xC3\xA9position M\xC3\xBCller\xE2\x80\x99s Stra\xC3\x9F" "e.trn";
// The literal is split before "e" because a hex escape takes in all hex digits that follow:
// "\xDFe" would be read as one escape. Byte 0x92 is the curly apostrophe that takes three bytes in
// UTF-8.
const char* const kWestern = "D\xE9position M\xFCller\x92s Stra\xDF" "e.trn";
const char* const kGreekFs = "\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE.trn";  // six Greek letters

// A set makes the comparison independent of the order in which the directory returns its entries.
std::set<std::string> NamesOnDisk(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
// returns one. After a failure the caller still gets whatever is in out.
std::string ToFs(const CString& path) {
    std::string out;
    EXPECT_TRUE(AfxPathToFs(path, out)) << path.GetString();
    return out;
}

TEST(PathBytes, EveryByteOfTheCodePageRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        // Zero is left out by the loop since it would end the string. "?" is refused as a mark for
        // an unknown character, and a backslash turns into "/" on the way to the file system, so
        // these cannot be held to the same round trip.
        if (b == '?' || b == '\\' || b == '/') continue;
        const std::string one(1, static_cast<char>(b));
        // The flag starts as FALSE so that the TRUE checked below has to come from the call. The
        // next test starts it the other way round for the same reason.
        BOOL exact = FALSE;
        const CString back = AfxPathFromFs(ToFs(one.c_str()), &exact);
        EXPECT_EQ(back, CString(one)) << "byte " << b;
        EXPECT_TRUE(exact) << "byte " << b;
    }
    EXPECT_EQ(ToFs(kWestern), kWesternFs);
    EXPECT_EQ(ToFs("C:\\Jobs\\x"), "C:/Jobs/x");
    // The five unassigned bytes stand for their C1 code points.
    EXPECT_EQ(ToFs("\x81\x9D"), "\xC2\x81\xC2\x9D");
}

TEST(PathBytes, NamesTheCodePageCannotHoldAreMarked) {
    struct Case {
        const char* fs;
        const char* shown;
    };
    const Case cases[] = {
        {kGreekFs, "??????.trn"},
        {"a\xE4\xB8\xAD" "b", "a?b"},          // a CJK letter
        {"\xF0\x9F\x98\x80.txt", "?.txt"},       // outside the basic plane
        {"x\xFFy", "x?y"},                        // not UTF-8 at all
        {"x\xC3", "x?"},                          // cut short
        {"x\xC0\xAFy", "x??y"},                   // an overlong "/" is no slash
        {"\xED\xA0\x80", "?"},                    // an encoded surrogate
        {"why?", "why?"},                         // a real "?" cannot be named either
    };
    for (const Case& c : cases) {
        BOOL exact = TRUE;
        EXPECT_EQ(AfxPathFromFs(c.fs, &exact), CString(c.shown)) << c.fs;
        EXPECT_FALSE(exact) << c.fs;
    }
    // Old text in out and a cleared errno show that the failing call itself empties the result and
    // sets EILSEQ.
    std::string out = "stale";
    errno = 0;
    EXPECT_FALSE(AfxPathToFs("/tmp/??????.trn", out));
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_TRUE(out.empty());
}

TEST(PathBytes, WesternNamesLiveThroughEveryFileCall) {
    const std::string dirFs = tesstest::NewDir("paths") + "/Akten f\xC3\xBCr M\xC3\xBCller";
    const CString dir = AfxPathFromFs(dirFs) + "\\Tag 1";  // the suite builds paths with "\"
    // Neither "Akten..." nor "Tag 1" is made by the test, so the call has to create both levels.
    ASSERT_TRUE(AfxCreateFolders(dir));
    EXPECT_TRUE(fs::is_directory(dirFs + "/Tag 1"));
    EXPECT_TRUE(AfxIsFolder(dir));

    const CString path = dir + "\\" + kWestern;
    {
        // The block ends the CFile's life, which closes the file before its content is read by
        // another route.
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        f.Write("first", 5);
    }
    const std::string pathFs = dirFs + "/Tag 1/" + kWesternFs;
    EXPECT_EQ(tesstest::ReadFile(pathFs), "first");
    ASSERT_TRUE(AfxWriteFileAtomic(path, "second", 6));
    EXPECT_EQ(tesstest::ReadFile(pathFs), "second");
    EXPECT_EQ(NamesOnDisk(dirFs + "/Tag 1"), std::set<std::string>{kWesternFs});  // no temporary left

    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(path, st));
    EXPECT_EQ(st.m_size, 6u);
    EXPECT_EQ(st.m_szFullName, AfxNormalizePath(path));

    CFileFind find;
    ASSERT_TRUE(find.FindFile(dir + "\\*.trn"));
    // FindNextFile loads an entry and returns whether more follow. With one match it returns
    // FALSE, and yet the entry is valid to read.
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetFileName(), CString(kWestern));
    EXPECT_TRUE(find.IsNameExact());
    std::vector<BYTE> bytes;
    // The path the search reports must itself be usable in a file call, not just fit for display.
    ASSERT_TRUE(AfxReadWholeFile(find.GetFilePath(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");

    const CString renamed = dir + "\\Z\xFCrich.trn";
    CFile::Rename(path, renamed);
    EXPECT_TRUE(fs::exists(dirFs + "/Tag 1/Z\xC3\xBCrich.trn"));
    EXPECT_FALSE(AfxFileExists(path));
    CFile::Remove(renamed);
    EXPECT_TRUE(NamesOnDisk(dirFs + "/Tag 1").empty());

    // Settings files under such a folder.
    const CString ini = dir + "\\Einstellungen f\xFCr M\xFCller.ini";
    ASSERT_TRUE(WritePrivateProfileString("Ansicht", "Gr\xF6\xDF" "e", "12", ini));
    EXPECT_EQ(GetPrivateProfileInt("Ansicht", "Gr\xF6\xDF" "e", 0, ini), 12u);
    EXPECT_TRUE(fs::exists(dirFs + "/Tag 1/Einstellungen f\xC3\xBCr M\xC3\xBCller.ini"));
}

TEST(PathBytes, TheRegistryStoreMayLiveUnderAWesternFolder) {
    // The environment variable carries file system bytes, so the accented folder is spelled in
    // UTF-8 here. The folder does not exist yet; storing the first key has to create it.
    const std::string storeFs = tesstest::NewDir("reg") + "/Einstellungen f\xC3\xBCr Jos\xC3\xA9/registry.reg";
    const char* old = std::getenv("TESSALY_REGISTRY");
    // The text is copied because setenv can invalidate what getenv returned. Afterwards old serves
    // only to tell whether the variable was set at all, which decides between restoring and
    // unsetting it.
    const std::string saved = old ? old : "";
    setenv("TESSALY_REGISTRY", storeFs.c_str(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD v = 7;
    EXPECT_EQ(RegSetValueEx(key, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_NE(tesstest::ReadFile(storeFs).find("\"n\"=dword:00000007"), std::string::npos);
    if (old)
        setenv("TESSALY_REGISTRY", saved.c_str(), 1);
    else
        unsetenv("TESSALY_REGISTRY");
}

TEST(PathBytes, AGreekNameIsListedMarkedAndRefusedWithItsName) {
    const std::string dirFs = tesstest::NewDir("greek");
    tesstest::WriteFile(dirFs + "/" + kGreekFs, "greek");
    tesstest::WriteFile(dirFs + "/" + kWesternFs, "western");
    const CString dir = AfxPathFromFs(dirFs);

    CFileFind find;
    ASSERT_TRUE(find.FindFile(dir + "\\*.*"));
    std::vector<std::pair<CString, BOOL>> listed;
    // The entry is handled after each call, even when the call returns FALSE, because the last
    // entry arrives together with that FALSE. Testing the result first would drop it.
    for (BOOL more = TRUE; more;) {
        more = find.FindNextFile();
        if (!find.IsDots()) listed.emplace_back(find.GetFileName(), find.IsNameExact());
    }
    ASSERT_EQ(listed.size(), 2u);  // nothing skipped
    // The marked name is expected first, which fits an order by shown name: "?" is 0x3F and "D" is
    // 0x44. By the bytes on disk the Greek name, starting with 0xCE, would come second.
    EXPECT_EQ(listed[0], std::make_pair(CString("??????.trn"), FALSE));
    EXPECT_EQ(listed[1], std::make_pair(CString(kWestern), TRUE));

    const CString marked = dir + "/??????.trn";
    CFile f;
    CFileException e;
    // Opening fails with badPath, and the message must hold both the marked path and the reason,
    // so the user can tell which file is meant.
    EXPECT_FALSE(f.Open(marked, CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    const CString msg = e.GetErrorMessage();
    EXPECT_NE(msg.Find(marked), -1) << msg.GetString();
    EXPECT_NE(msg.Find("cannot show"), -1) << msg.GetString();

    // Nothing else reaches another file under a substitute name either.
    EXPECT_FALSE(f.Open(marked, CFile::modeCreate | CFile::modeWrite, &e));
    CString error;
    EXPECT_FALSE(AfxWriteFileAtomic(marked, "x", 1, &error));
    EXPECT_NE(error.Find(marked), -1);
    EXPECT_THROW(CFile::Remove(marked), CFileException);
    // Here the source is a good name and the target is marked. The rename must fail before
    // anything moves, which the listing below confirms by finding both original names.
    EXPECT_THROW(CFile::Rename(dir + "/" + kWestern, marked), CFileException);
    EXPECT_FALSE(AfxFileExists(marked));
    EXPECT_FALSE(AfxCreateFolders(dir + "/??"));
    EXPECT_EQ(NamesOnDisk(dirFs), (std::set<std::string>{kGreekFs, kWesternFs}));
    EXPECT_EQ(tesstest::ReadFile(dirFs + "/" + kGreekFs), "greek");
}

TEST(FileFind, WildcardsAndSingleEntries) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // "*.*" also matches a name without a dot, "?" needs exactly one character, and case is
    // ignored. "*a*b*c" has to try later positions for its stars: in "xaxbxbxc" the final "c" is
    // reached, in "xaxbxbx" there is none.
    const Case cases[] = {
        {"*.*", "README", true},        {"*.trn", "a.TRN", true},     {"*.trn", "a.trn.bak", false},
        {"L?sson*.dct", "Lesson 12.dct", true}, {"L?sson*.dct", "Lsson.dct", false},
        {"*a*b*c", "xaxbxbxc", true},   {"*a*b*c", "xaxbxbx", false}, {"exact", "EXACT", true},
    };
    for (const Case& c : cases) EXPECT_EQ(AfxMatchWildcard(c.pattern, c.name) != FALSE, c.match) << c.pattern << " " << c.name;

    const std::string dirFs = tesstest::NewDir("find");
    fs::create_directory(dirFs + "/sub");
    tesstest::WriteFile(dirFs + "/b.txt", "12345");
    const CString dir = AfxPathFromFs(dirFs);
    CFileFind find;
    ASSERT_TRUE(find.FindFile(dir + "\\b.txt"));  // a plain path names one entry
    // FindFile only finds; the entry's length, title and attributes are read after this call has
    // loaded it.
    find.FindNextFile();
    EXPECT_EQ(find.GetLength(), 5u);
    EXPECT_EQ(find.GetFileTitle(), "b");
    ASSERT_TRUE(find.FindFile(dir + "\\sub"));
    find.FindNextFile();
    EXPECT_TRUE(find.IsDirectory());
    EXPECT_FALSE(find.IsDots());
    // No match makes FindFile itself fail, for a pattern as well as for a plain path.
    EXPECT_FALSE(find.FindFile(dir + "\\*.none"));
    EXPECT_FALSE(find.FindFile(dir + "\\missing"));
}

}  // namespace
