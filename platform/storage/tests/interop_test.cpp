// Compound files against an outside reader (olefile) and an outside writer (a hand-written
// script in the standard layout).
#include "storage_support.h"

#include "tess_test.h"

using namespace stgtest;

namespace {

// Lists every stream as "path size md5", one a line, sorted.
const char* kOlefileList = R"(
import hashlib, olefile, sys
ole = olefile.OleFileIO(sys.argv[1])
lines = []
for entry in ole.listdir(streams=True, storages=True):
    name = '/'.join(entry)
    if ole.get_type(entry) == olefile.STGTY_STORAGE:
        lines.append('%s <storage>' % name)
    else:
        data = ole.openstream(entry).read()
        lines.append('%s %d %s' % (name, len(data), hashlib.md5(data).hexdigest()))
for line in sorted(lines):
    sys.stdout.buffer.write(line.encode('utf-8') + b'\n')
)";

const char* kMd5 = R"(
import hashlib, sys
data = open(sys.argv[1], 'rb').read()
sys.stdout.write(hashlib.md5(data).hexdigest())
)";

std::string Md5Line(const std::string& name, const std::string& bytes) {
    const std::string path = tesstest::TempDir() + "/md5.bin";
    tesstest::WriteFile(path, bytes);
    return name + " " + std::to_string(bytes.size()) + " " + RunPython(kMd5, path) + "\n";
}

}  // namespace

TEST(CompoundFileInterop, OlefileReadsTheNamesAndBytesWeWrite) {
    const std::string path = tesstest::NewDir("olefile") + "/macros.mac";
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &stg), S_OK);
    const std::string big = Pattern(70000, 4);
    const std::string mini = Pattern(33, 6);
    ASSERT_EQ(PutStream(stg, "Big", big), S_OK);
    ASSERT_EQ(PutStream(stg, "Mini", mini), S_OK);
    ASSERT_EQ(PutStream(stg, "Empty", ""), S_OK);
    ASSERT_EQ(PutStream(stg, "Caf\xE9", "abc"), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();

    const std::string expected = Md5Line("Big", big) + Md5Line("Caf\xC3\xA9", "abc") + Md5Line("Empty", "") +
                                 Md5Line("Mini", mini);
    EXPECT_EQ(RunPython(kOlefileList, path), expected);
}

TEST(CompoundFileInterop, WeReadAFileWrittenInTheStandardLayoutAndKeepItsSubStorage) {
    const std::string dir = tesstest::NewDir("standard");
    const std::string path = dir + "/written.cfb";
    ASSERT_EQ(RunPython(tesstest::ReadFile(TESS_TEST_DATA "/cfb_writer.py"), path), "");
    ASSERT_FALSE(tesstest::ReadFile(path).empty());

    IStorage* stg = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr, 0, &stg),
              S_OK)
        << StgGetLastErrorText();
    EXPECT_EQ(Elements(stg), (std::map<std::string, DWORD>{{"Big", STGTY_STREAM},
                                                            {"Caf\xE9", STGTY_STREAM},
                                                            {"Empty", STGTY_STREAM},
                                                            {"FileInfo", STGTY_STREAM},
                                                            {"Mini", STGTY_STREAM},
                                                            {"Sub", STGTY_STORAGE}}));
    EXPECT_EQ(GetStream(stg, "FileInfo"), std::string("\xDC\0\xDC\0", 4));
    EXPECT_EQ(GetStream(stg, "Big"), Pattern(10000, 3));
    EXPECT_EQ(GetStream(stg, "Mini"), Pattern(100, 5));
    EXPECT_EQ(GetStream(stg, "Empty"), "");
    EXPECT_EQ(GetStream(stg, "caf\xE9"), "abc");
    EXPECT_EQ(GetStream(stg, "Sub"), "<missing>");  // a storage is not a stream

    // Rewritten after a change: the sub-storage and its stream are written back as they were.
    ASSERT_EQ(PutStream(stg, "FileInfo", "new"), S_OK);
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();
    const std::string listing = RunPython(kOlefileList, path);
    EXPECT_NE(listing.find("Sub <storage>\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(Md5Line("Sub/Inner", Pattern(50, 9))), std::string::npos) << listing;
    EXPECT_NE(listing.find(Md5Line("FileInfo", "new")), std::string::npos) << listing;
}
