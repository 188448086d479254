/*
 * Exercises packing and unpacking on real folders, from a round trip to archives that must be
 * refused. WriteZip builds archives with libzip directly, since TessZipCreate could not produce
 * the bad member names, and some tests then patch the bytes. Binary supplies repeatable content,
 * and Tree lists a folder so that a stray or temporary file makes a comparison fail. The failure
 * tests put an older file in place first and check that it survives.
 */
#include "zip/tesszip.h"

#include "afx/path.h"
#include "tess_test.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lists files and folders at every depth, relative to dir.
std::set<std::string> Tree(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// A zip written by libzip itself, with the members given (name, bytes, Unix mode or 0).
struct Member {
    std::string name;
    std::string bytes;
    unsigned mode = 0;
};
void WriteZip(const std::string& path, const std::vector<Member>& members) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const Member& m : members) {
        // The source only points at m.bytes, and libzip reads them in zip_close, so members must
        // stay alive until then.
        zip_source_t* src = zip_source_buffer(za, m.bytes.data(), m.bytes.size(), 0);
        ASSERT_NE(src, nullptr);
        const zip_int64_t idx = zip_file_add(za, m.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(idx, 0) << m.name;
        if (m.mode)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX, m.mode << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// The same n gives the same bytes on each run. Every seventh byte, starting with the first, is
// zero, so code that stopped at a null character would be caught; the others come from a generator
// that relies on unsigned wraparound.
std::string Binary(std::size_t n) {
    std::string s(n, '\0');
    unsigned x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(i % 7 == 0 ? 0 : (x >> 16) & 0xFF);
    }
    return s;
}

TEST(Zip, OneFileRoundTripsByteForByteAndReplacesTheOldCopy) {
    const std::string dir = tesstest::NewDir("zip-round");
    // 500000 bytes need several 64 KB reads. The noisy part hardly shrinks, but the run of 'A'
    // does, which is what makes the size check below hold.
    const std::string bytes = Binary(300000) + std::string(200000, 'A');
    // A Western name (Windows-1252 in the CString, UTF-8 on disk and in the archive).
    tesstest::WriteFile(dir + "/M\xC3\xBCller.dct", bytes);
    const CString src = CString(dir.c_str()) + "/M\xFCller.dct";
    // A backslash as separator has to work as well: the size check looks for the file inside dir.
    const CString archive = CString(dir.c_str()) + "\\M\xFCller.ty_";

    CString error;
    ASSERT_TRUE(TessZipCreate(archive, src, &error)) << error.GetString();
    EXPECT_LT(fs::file_size(dir + "/M\xC3\xBCller.ty_"), bytes.size());

    const std::string out = tesstest::NewDir("zip-round-out");
    tesstest::WriteFile(out + "/M\xC3\xBCller.dct", "an older copy");
    CStringArray names;
    ASSERT_TRUE(TessZipExtract(archive, CString(out.c_str()), &names, &error)) << error.GetString();
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], CString("M\xFCller.dct"));
    EXPECT_EQ(tesstest::ReadFile(out + "/M\xC3\xBCller.dct"), bytes);
    EXPECT_EQ(Tree(out), (std::set<std::string>{"M\xC3\xBCller.dct"}));  // no temporary file left

    // A folder that does not exist yet is created.
    const CString fresh = CString(out.c_str()) + "/new/dicts";
    ASSERT_TRUE(TessZipExtract(archive, fresh, nullptr, &error)) << error.GetString();
    EXPECT_EQ(tesstest::ReadFile(out + "/new/dicts/M\xC3\xBCller.dct"), bytes);

    // An empty file too.
    tesstest::WriteFile(dir + "/empty.dct", "");
    ASSERT_TRUE(TessZipCreate(CString(dir.c_str()) + "/empty.ty_", CString(dir.c_str()) + "/empty.dct", &error));
    ASSERT_TRUE(TessZipExtract(CString(dir.c_str()) + "/empty.ty_", CString(out.c_str()), nullptr, &error));
    EXPECT_TRUE(fs::exists(out + "/empty.dct"));
    EXPECT_EQ(fs::file_size(out + "/empty.dct"), 0u);
}

TEST(Zip, CreateFailuresLeaveAnOldArchiveAlone) {
    const std::string dir = tesstest::NewDir("zip-create-fail");
    tesstest::WriteFile(dir + "/old.ty_", "old archive");
    CString error;
    EXPECT_FALSE(TessZipCreate(CString(dir.c_str()) + "/old.ty_", CString(dir.c_str()) + "/missing.dct", &error));
    EXPECT_NE(error.Find("missing.dct"), -1) << error.GetString();
    // The source is a folder here. It can be opened, so this reaches the regular-file check.
    EXPECT_FALSE(TessZipCreate(CString(dir.c_str()) + "/old.ty_", CString(dir.c_str()), &error));
    EXPECT_EQ(tesstest::ReadFile(dir + "/old.ty_"), "old archive");
    // Also shows that no temporary file stays behind.
    EXPECT_EQ(Tree(dir), (std::set<std::string>{"old.ty_"}));
}

TEST(HostileZip, MembersThatAreNotPlainNamesWriteNothing) {
    const std::string root = tesstest::NewDir("zip-hostile");
    const std::string target = root + "/target";
    fs::create_directory(target);
    tesstest::WriteFile(target + "/keep.dct", "kept");
    // Lies inside root, as does "../x" seen from target, so a member that escaped would show up in
    // Tree(root).
    const std::string absolute = root + "/abs.txt";

    // Where "good.dct" comes first, the archive must be refused as a whole and not just from the
    // bad member on. The link has a harmless name, so only its mode can give it away. For "a?.dct"
    // no check on the bytes applies; the refusal depends on AfxPathFromFs reporting the name as
    // inexact.
    const std::vector<std::pair<const char*, std::vector<Member>>> cases = {
        {"parent", {{"good.dct", "g"}, {"../x", "escaped"}}},
        {"absolute", {{"good.dct", "g"}, {absolute, "escaped"}}},
        {"subfolder", {{"sub/x", "inner"}}},
        {"backslash", {{"..\\x", "escaped"}}},
        {"dotdot", {{"..", "escaped"}}},
        {"folder entry", {{"dir/", ""}}},
        {"link", {{"good.dct", "g"}, {"keep.dct", "/etc/passwd", 0120777}}},
        {"twice", {{"keep.dct", "one"}, {"keeQ.dct", "two"}}},  // renamed to keep.dct below
        {"greek", {{"\xCE\x94.dct", "greek"}}},
        {"marker", {{"a?.dct", "marked"}}},
    };
    for (const auto& [what, members] : cases) {
        SCOPED_TRACE(what);
        const std::string zipPath = root + "/hostile.zip";
        WriteZip(zipPath, members);
        if (std::string(what) == "twice") {
            std::string bytes = tesstest::ReadFile(zipPath);
            // libzip does not add the same name twice, so the second one is patched afterwards.
            // Index 3 of "keeQ.dct" is the 'Q', and 'p' makes it "keep.dct". The length stays the
            // same, so offsets hold, and the loop catches the name both in the member's header and
            // in the central directory.
            for (std::size_t at; (at = bytes.find("keeQ.dct")) != std::string::npos;) bytes[at + 3] = 'p';
            tesstest::WriteFile(zipPath, bytes);
        }
        CString error;
        CStringArray names;
        EXPECT_FALSE(TessZipExtract(CString(zipPath.c_str()), CString(target.c_str()), &names, &error));
        EXPECT_NE(error.Find("hostile.zip"), -1) << error.GetString();
        EXPECT_EQ(names.GetSize(), 0);
        EXPECT_EQ(Tree(root), (std::set<std::string>{"target", "target/keep.dct", "hostile.zip"}));
        EXPECT_EQ(tesstest::ReadFile(target + "/keep.dct"), "kept");
    }
}

TEST(HostileZip, ADamagedArchiveIsAnErrorAndChangesNothing) {
    const std::string root = tesstest::NewDir("zip-damaged");
    const std::string target = root + "/target";
    fs::create_directory(target);
    tesstest::WriteFile(target + "/a.dct", "old a");
    const std::string good = root + "/good.zip";
    // The first member stays intact when the second one's data is changed below, so a.dct would be
    // overwritten if files were committed one by one.
    WriteZip(good, {{"a.dct", Binary(5000)}, {"b.dct", Binary(7000)}});
    const std::string bytes = tesstest::ReadFile(good);

    std::vector<std::pair<const char*, std::string>> cases;
    cases.emplace_back("not an archive", "this is no zip file at all");
    cases.emplace_back("empty file", "");
    // The end record sits at the back, so half the archive has no directory.
    cases.emplace_back("cut short", bytes.substr(0, bytes.size() / 2));
    std::string flipped = bytes;
    // The XOR is with a nonzero value, so the byte is certain to change.
    flipped[7000] = static_cast<char>(flipped[7000] ^ 0x55);  // inside the second member's data
    cases.emplace_back("data changed", flipped);
    std::string noDirectory = bytes;
    // rfind picks the end-of-directory record at the back, even if the data should hold the same
    // four bytes.
    noDirectory.replace(noDirectory.rfind("PK\x05\x06"), 4, "XXXX");
    cases.emplace_back("no central directory", noDirectory);

    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        const std::string path = root + "/bad.zip";
        tesstest::WriteFile(path, data);
        CString error;
        EXPECT_FALSE(TessZipExtract(CString(path.c_str()), CString(target.c_str()), nullptr, &error));
        EXPECT_NE(error.Find("bad.zip"), -1) << error.GetString();
        EXPECT_EQ(Tree(target), (std::set<std::string>{"a.dct"}));
        EXPECT_EQ(tesstest::ReadFile(target + "/a.dct"), "old a");
    }
    CString error;
    // A missing archive fails on opening, by a different path than damage, but the message must
    // still name it.
    EXPECT_FALSE(TessZipExtract(CString(root.c_str()) + "/none.zip", CString(target.c_str()), nullptr, &error));
    EXPECT_NE(error.Find("none.zip"), -1) << error.GetString();
}

}  // namespace
