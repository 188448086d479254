/*
 * Checks the storage interface on files and on memory: round trips, naming rules, stream calls,
 * commit and revert, sharing, creation and copying. Most tests start from the four-stream file of
 * MakeFile or a new storage, change it through PutStream, and look again through a fresh opening,
 * so they see what was stored and not what one object remembers. Transacted storages need Commit
 * before Release, or their changes are dropped. Streams must be released before they are opened
 * again.
 */
#include "storage_support.h"

#include "tess_test.h"

#include <sys/stat.h>

using namespace stgtest;

namespace {

// STGM_CREATE allows an existing file to be replaced, and STGM_TRANSACTED holds that back until
// Commit.
constexpr DWORD kCreateMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED;
// STGM_SHARE_DENY_NONE lets two storages have one file open at the same time, which the sharing
// test depends on.
constexpr DWORD kOpenShared = STGM_READWRITE | STGM_SHARE_DENY_NONE | STGM_TRANSACTED;

// Tells whether a commit put a new file in place: the inode stays the same when the file is left
// alone and differs when another file takes over its name. Gives 0 when the path cannot be read.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A failed open is recorded but does not stop the test, so callers that would use a null result
// check it with ASSERT_NE first. The caller releases the storage.
IStorage* Open(const std::string& path, DWORD mode = kOpenShared) {
    IStorage* stg = nullptr;
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, &stg), S_OK) << StgGetLastErrorText();
    return stg;
}

// A file of a few streams: empty, mini (below the 4096-byte cut-off) and regular sized.
std::string MakeFile(const std::string& dir) {
    const std::string path = dir + "/doc.trn";
    IStorage* stg = nullptr;
    EXPECT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &stg), S_OK);
    EXPECT_EQ(PutStream(stg, "FileInfo", std::string("\xDC\0\xDC\0", 4)), S_OK);
    EXPECT_EQ(PutStream(stg, "PageInfo", Pattern(100000, 1)), S_OK);
    EXPECT_EQ(PutStream(stg, "Elapsed", ""), S_OK);
    // 4095 is the largest size that still goes to the mini stream, one byte below the cut-off.
    EXPECT_EQ(PutStream(stg, "Notes", Pattern(4095, 2)), S_OK);
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();
    return path;
}

}  // namespace

// Reads the file through a second, read-only opening and compares names, types and bytes, then
// tries two changes that this mode must refuse.
TEST(CompoundFile, WrittenFileReopensWithEveryStreamByteForByte) {
    const std::string path = MakeFile(tesstest::NewDir("roundtrip"));
    IStorage* stg = Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE);
    ASSERT_NE(stg, nullptr);
    EXPECT_EQ(Elements(stg), (std::map<std::string, DWORD>{
                                 {"Elapsed", STGTY_STREAM}, {"FileInfo", STGTY_STREAM}, {"Notes", STGTY_STREAM}, {"PageInfo", STGTY_STREAM}}));
    EXPECT_EQ(GetStream(stg, "FileInfo"), std::string("\xDC\0\xDC\0", 4));
    EXPECT_EQ(GetStream(stg, "PageInfo"), Pattern(100000, 1));
    EXPECT_EQ(GetStream(stg, "Elapsed"), "");
    EXPECT_EQ(GetStream(stg, "Notes"), Pattern(4095, 2));
    // Opened for reading: nothing can be changed.
    EXPECT_EQ(PutStream(stg, "New", "x"), STG_E_ACCESSDENIED);
    EXPECT_EQ(stg->DestroyElement("Notes"), STG_E_ACCESSDENIED);
    stg->Release();
}

// Covers the length limit, forbidden characters, matching without case, and which spelling remains
// after a replacement.
TEST(CompoundFile, NamesCompareWithoutCaseAndAreNeverCut) {
    const std::string path = tesstest::NewDir("names") + "/names.mac";
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &stg), S_OK);
    // 31 characters is the longest name: a directory entry has room for 32 UTF-16 units, the last
    // being the terminator. The 32-character name below must be refused, not shortened to this
    // one.
    const std::string longest(31, 'm');
    EXPECT_EQ(PutStream(stg, longest.c_str(), "31"), S_OK);
    struct Refused {
        std::string name;
        const char* why;
    };
    // The second field is text the error must contain. For a forbidden character that is the
    // character itself in quotes, so the user can see which one to remove.
    for (const Refused& r : {Refused{std::string(32, 'm'), "longer than 31"}, Refused{"a/b", "\"/\""},
                             Refused{"a\\b", "\"\\\""}, Refused{"a:b", "\":\""}, Refused{"a!b", "\"!\""}, Refused{"", "empty"}}) {
        IStream* s = nullptr;
        EXPECT_EQ(stg->CreateStream(r.name.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), STG_E_INVALIDNAME)
            << r.name;
        EXPECT_EQ(s, nullptr);
        EXPECT_NE(StgGetLastErrorText().Find(r.why), -1) << StgGetLastErrorText().GetString();
    }
    // The space also ends the \xE9 escape; a hex digit right after it would be read as part of the
    // number.
    EXPECT_EQ(PutStream(stg, "Caf\xE9 \x80", "euro"), S_OK);
    EXPECT_EQ(PutStream(stg, "Macro One", "first"), S_OK);
    EXPECT_EQ(GetStream(stg, "MACRO ONE"), "first");
    EXPECT_EQ(GetStream(stg, "CAF\xC9 \x80"), "euro");  // é and É are one name

    // Without STGM_CREATE an existing name is refused; with it the stream is replaced.
    IStream* s = nullptr;
    // The name differs from "Macro One" in case alone, so this also shows that the check for an
    // existing name ignores case.
    EXPECT_EQ(stg->CreateStream("macro one", STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(PutStream(stg, "macro ONE", "second"), S_OK);
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();

    stg = Open(path);
    ASSERT_NE(stg, nullptr);
    // Three elements, not four: the second write replaced "Macro One", and the listing shows the
    // spelling used last.
    EXPECT_EQ(Elements(stg), (std::map<std::string, DWORD>{
                                 {longest, STGTY_STREAM}, {"Caf\xE9 \x80", STGTY_STREAM}, {"macro ONE", STGTY_STREAM}}));
    EXPECT_EQ(GetStream(stg, "Macro One"), "second");
    EXPECT_EQ(GetStream(stg, longest.c_str()), "31");
    stg->Release();
}

// Works on a storage in memory and follows one stream through writing, seeking, shrinking and
// refused openings, then reopens the lock bytes to see the committed result.
TEST(CompoundFile, StreamsReportByteCountsSizesAndSeek) {
    IStorage* stg = nullptr;
    ILockBytes* bytes = nullptr;
    // Null asks for a new memory block, and TRUE ties its lifetime to the lock bytes object. That
    // object is held to the end, since the storage is reopened from it.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreateMode, 0, &stg), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(stg->CreateStream("Data", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
    ULONG n = 0;
    EXPECT_EQ(s->Write("0123456789", 10, &n), S_OK);
    EXPECT_EQ(n, 10u);
    LARGE_INTEGER to{};
    ULARGE_INTEGER pos{};
    // Counted from the end of 10 bytes, -4 gives position 6, so the 16-byte read below gets the 4
    // bytes "6789".
    to.QuadPart = -4;
    EXPECT_EQ(s->Seek(to, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    char buf[16] = {};
    EXPECT_EQ(s->Read(buf, sizeof buf, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "6789");  // a short read at the end is S_OK with the count
    to.QuadPart = -1;
    // A position before the start is refused, not moved to 0.
    EXPECT_EQ(s->Seek(to, STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
    STATSTG st{};
    EXPECT_EQ(s->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 10u);
    EXPECT_STREQ(st.szName, "Data");
    ULARGE_INTEGER size{};
    size.QuadPart = 3;
    // Shrinks the stream from 10 bytes to 3, which is why "012" is read later.
    EXPECT_EQ(s->SetSize(size), S_OK);
    // An open stream is open once: no second opening, no replacing, no destroying.
    IStream* again = nullptr;
    // The spellings DATA and data show that the check for an open stream ignores case too.
    EXPECT_EQ(stg->OpenStream("DATA", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &again), STG_E_ACCESSDENIED);
    EXPECT_EQ(stg->CreateStream("data", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &again), STG_E_ACCESSDENIED);
    EXPECT_EQ(stg->DestroyElement("Data"), STG_E_ACCESSDENIED);
    // Streams are opened exclusively and cannot be opened when missing.
    EXPECT_EQ(stg->OpenStream("Data", nullptr, STGM_READ | STGM_SHARE_DENY_NONE, 0, &again), STG_E_INVALIDFLAG);
    EXPECT_EQ(stg->OpenStream("Missing", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &again), STG_E_FILENOTFOUND);
    EXPECT_EQ(again, nullptr);
    // Must come before GetStream, which opens the stream again and would be refused while this one
    // is held.
    s->Release();
    // Read before the commit: a storage sees its own pending changes.
    EXPECT_EQ(GetStream(stg, "Data"), "012");
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();

    // The commit went into the lock bytes: they hold a compound file.
    ASSERT_EQ(StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    EXPECT_EQ(GetStream(stg, "Data"), "012");
    stg->Release();
    bytes->Release();
}

// Follows one file through a revert, an empty commit, a release without commit and a real commit,
// comparing bytes or inode after each to see whether the file was touched.
TEST(CompoundFile, TransactedChangesReachTheFileOnlyAtCommit) {
    const std::string path = MakeFile(tesstest::NewDir("transacted"));
    const std::string before = tesstest::ReadFile(path);
    const ino_t inode = InodeOf(path);

    IStorage* stg = Open(path);
    ASSERT_NE(stg, nullptr);
    IStream* open = nullptr;
    // Kept open across the revert to show what becomes of it. Its stream is not one of those
    // changed below, so the cut-off does not depend on a change to the stream itself.
    ASSERT_EQ(stg->OpenStream("Notes", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &open), S_OK);
    EXPECT_EQ(PutStream(stg, "FileInfo", "changed"), S_OK);
    EXPECT_EQ(stg->DestroyElement("PageInfo"), S_OK);
    EXPECT_EQ(tesstest::ReadFile(path), before);  // nothing written yet

    // Revert: back to the file as it was; the stream that was open is cut off.
    EXPECT_EQ(stg->Revert(), S_OK);
    EXPECT_EQ(GetStream(stg, "FileInfo"), std::string("\xDC\0\xDC\0", 4));
    EXPECT_EQ(GetStream(stg, "PageInfo"), Pattern(100000, 1));
    char c;
    ULONG n = 0;
    EXPECT_EQ(open->Read(&c, 1, &n), STG_E_REVERTED);
    open->Release();

    // A commit with nothing changed leaves the file alone.
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    // An unchanged inode shows that the file was not replaced, which equal bytes alone would not
    // prove.
    EXPECT_EQ(InodeOf(path), inode);

    // Changes dropped by a release without commit.
    EXPECT_EQ(PutStream(stg, "FileInfo", "lost"), S_OK);
    stg->Release();
    EXPECT_EQ(tesstest::ReadFile(path), before);

    // A commit replaces the file in one piece.
    stg = Open(path);
    EXPECT_EQ(PutStream(stg, "FileInfo", "kept"), S_OK);
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    // A new inode shows that another file took over the name; writing into the old file would have
    // kept the inode.
    EXPECT_NE(InodeOf(path), inode);
    stg->Release();
    stg = Open(path);
    EXPECT_EQ(GetStream(stg, "FileInfo"), "kept");
    // PageInfo was not touched in this session, so the commit must carry unchanged streams over
    // into the new file.
    EXPECT_EQ(GetStream(stg, "PageInfo"), Pattern(100000, 1));
    stg->Release();
}

// Both storages open the file before either commits. The second commit must add its own changes to
// the file as it then stands, not put back the state it read when it opened.
TEST(CompoundFile, SharedOpenersKeepEachOthersCommits) {
    const std::string path = MakeFile(tesstest::NewDir("shared"));
    IStorage* a = Open(path);
    IStorage* b = Open(path);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->DestroyElement("Notes"), S_OK);
    EXPECT_EQ(PutStream(a, "FromA", "a"), S_OK);
    EXPECT_EQ(a->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(PutStream(b, "FromB", "b"), S_OK);
    // The file has changed since b opened it, so this flag makes the commit fail. The pending
    // FromB must survive the refusal, since the plain commit that follows has to write it.
    EXPECT_EQ(b->Commit(STGC_ONLYIFCURRENT), STG_E_NOTCURRENT);
    EXPECT_EQ(b->Commit(STGC_DEFAULT), S_OK);
    // b now sees the file as committed, a's changes included.
    EXPECT_EQ(GetStream(b, "FromA"), "a");
    EXPECT_EQ(GetStream(b, "Notes"), "<missing>");
    a->Release();
    b->Release();

    IStorage* c = Open(path);
    // A third opening checks the file itself: FromA and FromB are both there, and Notes, deleted
    // by a, has not come back from b's older view.
    EXPECT_EQ(Elements(c), (std::map<std::string, DWORD>{
                               {"Elapsed", STGTY_STREAM}, {"FileInfo", STGTY_STREAM}, {"FromA", STGTY_STREAM},
                               {"FromB", STGTY_STREAM}, {"PageInfo", STGTY_STREAM}}));
    c->Release();
}

// Creation without STGM_CREATE must leave an existing file alone; with it, the file gives way at
// commit. The last part covers paths that do not exist.
TEST(CompoundFile, CreatingRefusesAnExistingFileUnlessAskedToReplaceIt) {
    const std::string path = MakeFile(tesstest::NewDir("create"));
    const std::string before = tesstest::ReadFile(path);
    IStorage* stg = nullptr;
    EXPECT_EQ(StgCreateDocfile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &stg),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(stg, nullptr);
    // Replacing: the old file stays until the commit.
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &stg), S_OK);
    EXPECT_EQ(tesstest::ReadFile(path), before);
    // No stream was added, yet this commit must write: the new storage is empty and the old file
    // has four streams. A reopened storage with no changes, by contrast, leaves its file alone.
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();
    stg = Open(path);
    EXPECT_TRUE(Elements(stg).empty());
    stg->Release();
    // A folder that is not there fails at once, with the file named.
    EXPECT_EQ(StgCreateDocfile((tesstest::TempDir() + "/no/such/folder/x.mac").c_str(), kCreateMode, 0, &stg),
              STG_E_PATHNOTFOUND);
    // The file name must be in the text, as the code alone does not tell the user which path
    // failed.
    EXPECT_NE(StgGetLastErrorText().Find("x.mac"), -1);
    EXPECT_EQ(StgOpenStorage((tesstest::TempDir() + "/missing.mac").c_str(), nullptr, kOpenShared, nullptr, 0, &stg),
              STG_E_FILENOTFOUND);
}

// Copies file to memory, then memory to a second file, and compares what arrives at each stop.
TEST(CompoundFile, CopyToFillsAnotherStorage) {
    const std::string dir = tesstest::NewDir("copyto");
    const std::string from = MakeFile(dir);
    IStorage* src = Open(from, STGM_READ | STGM_SHARE_EXCLUSIVE);
    ILockBytes* bytes = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    IStorage* mem = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreateMode, 0, &mem), S_OK);
    // Put there first so that the copy meets a name already in use; the source's bytes must
    // replace "old".
    EXPECT_EQ(PutStream(mem, "FileInfo", "old"), S_OK);
    // Zero and the null pointers exclude nothing, so the whole content is copied.
    EXPECT_EQ(src->CopyTo(0, nullptr, nullptr, mem), S_OK);
    EXPECT_EQ(GetStream(mem, "FileInfo"), std::string("\xDC\0\xDC\0", 4));
    EXPECT_EQ(GetStream(mem, "PageInfo"), Pattern(100000, 1));
    // The in-memory build, then one write of the file on disk.
    IStorage* disk = nullptr;
    // Without STGM_TRANSACTED no Commit is needed, but the copy can be opened only after the
    // release below.
    ASSERT_EQ(StgCreateDocfile((dir + "/copy.trn").c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &disk),
              S_OK);
    // The memory storage has not been committed; CopyTo takes its content as it stands now.
    EXPECT_EQ(mem->CopyTo(0, nullptr, nullptr, disk), S_OK);
    disk->Release();  // direct: written when released
    src->Release();
    mem->Release();
    bytes->Release();
    IStorage* copy = Open(dir + "/copy.trn", STGM_READ | STGM_SHARE_EXCLUSIVE);
    EXPECT_EQ(GetStream(copy, "Notes"), Pattern(4095, 2));
    // Four and not five: FileInfo existed on both sides and was merged into one element.
    EXPECT_EQ(Elements(copy).size(), 4u);
    copy->Release();
}

TEST(CompoundFile, LargeAndLoneStreamsReadBack) {
    // 9 MiB needs more allocation sectors than the header lists (the extended list); a file of
    // regular-sized streams only has no mini stream at all.
    const std::string dir = tesstest::NewDir("large");
    // 9 MiB is 9437184 bytes, or 18432 sectors of 512 bytes. At 128 entries to an allocation
    // sector that takes 144 of them, and the header has room for 109.
    const std::string big = Pattern(9u << 20, 7);
    // 5000 bytes is above the 4096-byte cut-off, so this small file also has regular sectors
    // alone.
    for (const std::string& bytes : {big, Pattern(5000, 8)}) {
        // Both rounds use the same path, so the second one also replaces the large file with a
        // much smaller one.
        const std::string path = dir + "/lone.trn";
        IStorage* stg = nullptr;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &stg), S_OK);
        ASSERT_EQ(PutStream(stg, "PageInfo", bytes), S_OK);
        ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
        stg->Release();
        stg = Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE);
        ASSERT_NE(stg, nullptr);
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
        EXPECT_TRUE(GetStream(stg, "PageInfo") == bytes);
        stg->Release();
    }
}
