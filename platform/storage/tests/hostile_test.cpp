// Damaged, truncated and hostile compound files fail to open with a reason; none crashes or
// makes the reader allocate what a stored size claims.
#include "tess_test_paths.h"
#include "storage_support.h"

#include "tess_test.h"

#include <random>

using namespace stgtest;

namespace {

HRESULT OpenFile(const std::string& path, IStorage** stg) {
    return StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg);
}

// Our own file: streams of each kind, as the suite writes them.
std::string OwnFile(const std::string& dir) {
    const std::string path = dir + "/own.mac";
    IStorage* stg = nullptr;
    EXPECT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &stg),
              S_OK);
    // 9000 bytes lie above the 4096-byte cut-off and take regular sectors; 300 and 48 lie below it
    // and go to the mini stream, so damage can reach both kinds of storage.
    EXPECT_EQ(PutStream(stg, "Big", Pattern(9000, 1)), S_OK);
    EXPECT_EQ(PutStream(stg, "Mini", Pattern(300, 2)), S_OK);
    EXPECT_EQ(PutStream(stg, "Macro", Pattern(48, 3)), S_OK);
    // The storage is transacted, so without this commit the streams would not be in the file that
    // is read back below.
    EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg->Release();
    return tesstest::ReadFile(path);
}

}  // namespace

// The fault name goes to cfb_writer.py as its second argument and picks the damage to write. The
// open must then give the expected code, leave the pointer null, and put both the reason and the
// path in the error text.
TEST(HostileCompoundFile, DamageOfEachKindFailsWithItsReason) {
    const std::string dir = tesstest::NewDir("faults");
    struct Case {
        const char* fault;
        HRESULT hr;
        const char* reason;
    };
    // A bad signature has a code of its own, since the file is then not recognised as a compound
    // file; the other faults sit behind a valid header and count as corruption.
    for (const Case& c : {Case{"dirloop", STG_E_DOCFILECORRUPT, "directory tree loops"},
                          Case{"fatloop", STG_E_DOCFILECORRUPT, "chain loops"},
                          Case{"hugesize", STG_E_DOCFILECORRUPT, "longer than the file"},
                          Case{"shortchain", STG_E_DOCFILECORRUPT, "longer than its sector chain"},
                          Case{"badsig", STG_E_INVALIDHEADER, "not a compound file"}}) {
        const std::string path = dir + "/" + c.fault + ".cfb";
        ASSERT_EQ(RunPython(tesstest::ReadFile(TESS_TEST_DATA + "/cfb_writer.py"), {path, c.fault}), "");
        IStorage* stg = nullptr;
        EXPECT_EQ(OpenFile(path, &stg), c.hr) << c.fault;
        EXPECT_EQ(stg, nullptr);
        const CString text = StgGetLastErrorText();
        EXPECT_NE(text.Find(c.reason), -1) << c.fault << ": " << text.GetString();
        EXPECT_NE(text.Find(path.c_str()), -1) << text.GetString();
    }
}

TEST(HostileCompoundFile, EveryTruncationFailsToOpen) {
    const std::string dir = tesstest::NewDir("truncated");
    const std::string whole = OwnFile(dir);
    const std::string path = dir + "/cut.mac";
    // Cuts fall at 0, 7, 14 and so on to 1022, then at 1029, 1090 and on in steps of 61: close
    // together at the start of the file, wider after it. The loop stops short of the full size, so
    // the intact file is not among the cases.
    for (std::size_t n = 0; n < whole.size(); n += (n < 1024 ? 7 : 61)) {
        tesstest::WriteFile(path, whole.substr(0, n));
        IStorage* stg = nullptr;
        const HRESULT hr = OpenFile(path, &stg);
        EXPECT_TRUE(hr == STG_E_DOCFILECORRUPT || hr == STG_E_INVALIDHEADER) << n << " bytes: " << std::hex << hr;
        EXPECT_FALSE(StgGetLastErrorText().IsEmpty());
        if (stg) stg->Release();
    }
}

// A damaged file may be refused with one of two codes and a reason, or it may open, and then the
// streams it lists must open too. Both outcomes pass, because a flip can land where the format
// does not notice it.
TEST(HostileCompoundFile, BitFlipsNeverCrashAndNeverOpenHalfRead) {
    const std::string dir = tesstest::NewDir("flipped");
    const std::string whole = OwnFile(dir);
    const std::string path = dir + "/flip.mac";
    // The fixed seed, with plain remainders in place of library distributions, repeats the same
    // flips on each run as long as OwnFile gives the same bytes.
    std::mt19937 random(20240611);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = whole;
        // Rounds 0, 1, 2, 3 make 1, 2, 3, 4 flips and round 4 starts again at 1. Odd rounds, with
        // 2 or 4 flips, aim at the first 2048 bytes; even rounds aim at the whole file.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i) {
            // Most flips land in the structures (header, tables, directory), not in stream data.
            const std::size_t at = round % 2 ? random() % 2048 : random() % bytes.size();
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
        }
        tesstest::WriteFile(path, bytes);
        IStorage* stg = nullptr;
        const HRESULT hr = OpenFile(path, &stg);
        if (FAILED(hr)) {
            ++refused;
            EXPECT_TRUE(hr == STG_E_DOCFILECORRUPT || hr == STG_E_INVALIDHEADER) << std::hex << hr;
            EXPECT_FALSE(StgGetLastErrorText().IsEmpty());
            continue;
        }
        // Opened: then every element the directory lists reads whole.
        for (const auto& [name, type] : Elements(stg)) {
            if (type == STGTY_STREAM) {
                // Compared with the marker and not with the written pattern, as a flip inside
                // stream data can leave a file that opens with other bytes.
                EXPECT_NE(GetStream(stg, name.c_str()), "<missing>") << name;
            }
        }
        stg->Release();
    }
    // Guards the test itself: if no round were refused, the flips would not be reaching the
    // structures.
    EXPECT_GT(refused, 0);
}

// Directories the reader would walk by recursion: storages nested deeper than any file of ours,
// or more entries than any holds (however they are linked), are refused before libgsf reads them;
// a long sibling chain within the bound opens whole.
TEST(HostileCompoundFile, DeepOrHugeDirectoriesAreRefused) {
    const std::string dir = tesstest::NewDir("directories");
    const std::string script = tesstest::ReadFile(TESS_TEST_DATA + "/cfb_directory.py");
    struct Case {
        const char* shape;
        int count;
        const char* reason;  // nullptr: the file opens and lists every entry
    };
    // The pairs fix the limits from both sides: 64 nested storages open and 65 do not, and 3000
    // entries open while 40000 do not. A nested file of 40000 breaks both limits and must report
    // the depth.
    for (const Case& c : {Case{"balanced", 3000, nullptr}, Case{"chain", 1000, nullptr}, Case{"nested", 64, nullptr},
                          Case{"nested", 65, "nested deeper"}, Case{"nested", 1000, "nested deeper"},
                          Case{"chain", 40000, "more entries"}, Case{"nested", 40000, "nested deeper"},
                          Case{"balanced", 40000, "more entries"}, Case{"chain", 100000, "more entries"},
                          Case{"nested", 100000, "nested deeper"}}) {
        const std::string label = std::string(c.shape) + " " + std::to_string(c.count);
        const std::string path = dir + "/" + c.shape + std::to_string(c.count) + ".cfb";
        ASSERT_EQ(RunPython(script, {path, c.shape, std::to_string(c.count)}), "") << label;
        IStorage* stg = nullptr;
        const HRESULT hr = OpenFile(path, &stg);
        if (!c.reason) {
            ASSERT_EQ(hr, S_OK) << label << ": " << StgGetLastErrorText().GetString();
            // Elements lists direct children of the root. In the nested shape that is just the
            // outermost storage, so 64 levels count as 1; chain and balanced put their entries
            // side by side, so 1000 count as 1000.
            const std::size_t listed = std::string(c.shape) == "nested" ? 1 : static_cast<std::size_t>(c.count);
            EXPECT_EQ(Elements(stg).size(), listed) << label;
            stg->Release();
            continue;
        }
        EXPECT_EQ(hr, STG_E_DOCFILECORRUPT) << label;
        EXPECT_EQ(stg, nullptr) << label;
        const CString text = StgGetLastErrorText();
        EXPECT_NE(text.Find("is damaged"), -1) << label << ": " << text.GetString();
        EXPECT_NE(text.Find(c.reason), -1) << label << ": " << text.GetString();
    }
}
