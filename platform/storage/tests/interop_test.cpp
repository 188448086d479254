// Compound files against an outside reader (olefile) and an outside writer (a hand-written
// script in the standard layout).
#include "tess_test_paths.h"
#include "storage_support.h"

#include "tess_test.h"

using namespace stgtest;


// Writes streams through the storage interface and compares the complete olefile listing, so a
// surplus, lost or altered element fails the test.
TEST(CompoundFileInterop, OlefileReadsTheNamesAndBytesWeWrite) {
    const std::string path = tesstest::NewDir("olefile") + "/macros.mac";
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &stg), S_OK);
    // 70000 bytes go to regular sectors and 33 to the mini stream; with the empty stream below,
    // three ways of storing data are covered.
    const std::string big = Pattern(70000, 4);
    const std::string mini = Pattern(33, 6);
    ASSERT_EQ(PutStream(stg, "Big", big), S_OK);
    ASSERT_EQ(PutStream(stg, "Mini", mini), S_OK);
    ASSERT_EQ(PutStream(stg, "Empty", ""), S_OK);
    // The interface takes one byte, E9, for é. The listing is UTF-8, so the same name is expected
    // there as the two bytes C3 A9.
    ASSERT_EQ(PutStream(stg, "Caf\xE9", "abc"), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();

    // Lines stand in the order the script sorts them: Big, Café, Empty, Mini.
    const std::string expected = ListingLine("Big", big) + ListingLine("Caf\xC3\xA9", "abc") + ListingLine("Empty", "") +
                                 ListingLine("Mini", mini);
    EXPECT_EQ(OlefileListing(path), expected);
}

TEST(CompoundFileInterop, WeReadAFileWrittenInTheStandardLayoutAndKeepItsSubStorage) {
    const std::string dir = tesstest::NewDir("standard");
    const std::string path = dir + "/written.cfb";
    // With no fault name after the path, the writer makes an undamaged file.
    ASSERT_EQ(RunPython(tesstest::ReadFile(TESS_TEST_DATA + "/cfb_writer.py"), {path}), "");
    ASSERT_FALSE(tesstest::ReadFile(path).empty());

    IStorage* stg = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr, 0, &stg),
              S_OK)
        << StgGetLastErrorText();
    // Covers the root's direct children, so Sub appears but the stream inside it does not.
    EXPECT_EQ(Elements(stg), (std::map<std::string, DWORD>{{"Big", STGTY_STREAM},
                                                            {"Caf\xE9", STGTY_STREAM},
                                                            {"Empty", STGTY_STREAM},
                                                            {"FileInfo", STGTY_STREAM},
                                                            {"Mini", STGTY_STREAM},
                                                            {"Sub", STGTY_STORAGE}}));
    // The length is given because the data holds zero bytes; a plain literal would end after the
    // first byte.
    EXPECT_EQ(GetStream(stg, "FileInfo"), std::string("\xDC\0\xDC\0", 4));
    // Size and seed must agree with what cfb_writer.py writes. Byte i is (i * 7 + 3) & 0xFF, so
    // byte 40 is 283 & 0xFF = 27.
    EXPECT_EQ(GetStream(stg, "Big"), Pattern(10000, 3));
    EXPECT_EQ(GetStream(stg, "Mini"), Pattern(100, 5));
    EXPECT_EQ(GetStream(stg, "Empty"), "");
    EXPECT_EQ(GetStream(stg, "caf\xE9"), "abc");
    EXPECT_EQ(GetStream(stg, "Sub"), "<missing>");  // a storage is not a stream

    // Rewritten after a change: the sub-storage and its stream are written back as they were.
    ASSERT_EQ(PutStream(stg, "FileInfo", "new"), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();
    // Sub/Inner is checked through olefile, because the helpers here list and open elements of the
    // root.
    const std::string listing = OlefileListing(path);
    EXPECT_NE(listing.find("Sub <storage>\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(ListingLine("Sub/Inner", Pattern(50, 9))), std::string::npos) << listing;
    EXPECT_NE(listing.find(ListingLine("FileInfo", "new")), std::string::npos) << listing;
}
