/*
 * Checks the mmio calls on files in test folders: chunk writing and searching, offsets beyond 32
 * bits, sharing between opens, error codes and malformed sizes. The chunk test writes a file,
 * compares it byte for byte, then navigates the same bytes, so its expected offsets follow from
 * that layout. An MMCKINFO filled by a create or a descend is what the later ascend, or the search
 * inside that chunk, works from. Many checks depend on the file position the call before them
 * left, so their order matters.
 */
#include "audio/mmsystem.h"

#include <gtest/gtest.h>

#include "tess_test.h"

namespace {

std::string Path(const std::string& dir, const char* name)
{
    return dir + "/" + name;
}

LONG WriteText(HMMIO h, const std::string& s)
{
    return mmioWrite(h, s.data(), static_cast<LONG>(s.size()));
}

TEST(Mmio, ChunksWrittenAndFoundAgain)
{
    const std::string file = Path(tesstest::NewDir("mmio"), "chunks.riff");
    HMMIO h = mmioOpen(file.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_EXCLUSIVE);
    ASSERT_NE(nullptr, h);
    MMCKINFO riff, list, odd, last;
    riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioCreateChunk(h, &riff, MMIO_CREATERIFF));
    list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioCreateChunk(h, &list, MMIO_CREATELIST));
    odd.ckid = mmioFOURCC('o', 'd', 'd', ' ');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioCreateChunk(h, &odd, 0));
    ASSERT_EQ(3, WriteText(h, "abc"));
    ASSERT_EQ(MMSYSERR_NOERROR, mmioAscend(h, &odd, 0));  // size 3 and a pad byte
    ASSERT_EQ(MMSYSERR_NOERROR, mmioAscend(h, &list, 0));
    last.ckid = mmioFOURCC('l', 'a', 's', 't');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioCreateChunk(h, &last, 0));
    ASSERT_EQ(4, WriteText(h, "wxyz"));
    ASSERT_EQ(MMSYSERR_NOERROR, mmioAscend(h, &last, 0));
    ASSERT_EQ(MMSYSERR_NOERROR, mmioAscend(h, &riff, 0));
    ASSERT_EQ(MMSYSERR_NOERROR, mmioClose(h, 0));

    const std::string bytes = tesstest::ReadFile(file);
    // Sizes leave out the 8-byte header: 48 - 8 = 0x28 for RIFF, and 4 (INFO) + 8 + 3 + 1 = 0x10
    // for LIST, which counts the pad byte that the odd chunk's own size of 3 does not. The
    // explicit 48 is needed because the literal holds NUL bytes.
    ASSERT_EQ(std::string("RIFF\x28\0\0\0TESTLIST\x10\0\0\0INFOodd \x03\0\0\0abc\0last\x04\0\0\0wxyz", 48), bytes);

    h = mmioOpen(file.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(nullptr, h);
    MMCKINFO found;
    found.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioDescend(h, &found, nullptr, MMIO_FINDRIFF));
    EXPECT_EQ(8u, found.dwDataOffset);
    EXPECT_EQ(40u, found.cksize);
    // FINDCHUNK steps over the LIST chunk (and the odd chunk's pad byte inside it).
    MMCKINFO sub;
    sub.ckid = mmioFOURCC('l', 'a', 's', 't');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioDescend(h, &sub, &found, MMIO_FINDCHUNK));
    // LIST runs from 12 to 12 + 8 + 16 = 36, where the last chunk's header starts; its data begins
    // 8 bytes on.
    EXPECT_EQ(44u, sub.dwDataOffset);
    char text[5] = {};
    ASSERT_EQ(4, mmioRead(h, text, 4));
    EXPECT_STREQ("wxyz", text);
    EXPECT_EQ(0, mmioRead(h, text, 4));
    // Nothing more inside the form: not found, and the position is where the search began.
    ASSERT_EQ(36, mmioSeek(h, 36, SEEK_SET));
    sub.ckid = mmioFOURCC('o', 'd', 'd', ' ');
    EXPECT_EQ(MMIOERR_CHUNKNOTFOUND, mmioDescend(h, &sub, &found, MMIO_FINDCHUNK));
    EXPECT_EQ(36, mmioSeek(h, 0, SEEK_CUR));
    // The LIST chunk's own chunks are found inside it.
    ASSERT_EQ(12, mmioSeek(h, 12, SEEK_SET));
    MMCKINFO info;
    info.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioDescend(h, &info, &found, MMIO_FINDLIST));
    // sub still carries the id 'odd ' from the failed search above, this time with the LIST chunk
    // as the parent.
    ASSERT_EQ(MMSYSERR_NOERROR, mmioDescend(h, &sub, &info, MMIO_FINDCHUNK));
    EXPECT_EQ(3u, sub.cksize);
    ASSERT_EQ(MMSYSERR_NOERROR, mmioAscend(h, &sub, 0));
    EXPECT_EQ(36, mmioSeek(h, 0, SEEK_CUR));  // past the pad byte
    EXPECT_EQ(-1, mmioWrite(h, "x", 1));      // read-only
    EXPECT_EQ(-1, mmioSeek(h, -1, SEEK_SET));
    EXPECT_EQ(MMSYSERR_NOERROR, mmioClose(h, 0));
}

TEST(Mmio, SeeksPastFourGigabytes)
{
    const std::string file = Path(tesstest::NewDir("mmio"), "sparse");
    HMMIO h = mmioOpen(file.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(nullptr, h);
    // Above 2^32 = 4294967296, so an offset cut to 32 bits would land at 705032704 and fail the
    // comparisons. Just two bytes are written, at the far end.
    const LONGLONG far = 5'000'000'000LL;
    ASSERT_EQ(far, mmioSeek(h, far, SEEK_SET));
    ASSERT_EQ(2, mmioWrite(h, "hi", 2));
    EXPECT_EQ(far + 2, mmioSeek(h, 0, SEEK_END));
    EXPECT_EQ(far, mmioSeek(h, -2, SEEK_CUR));
    char buf[2];
    EXPECT_EQ(2, mmioRead(h, buf, 2));
    mmioClose(h, 0);
}

// Flags for a first and a second open of one file, and whether the second may succeed while the
// first is held.
struct ShareCase {
    DWORD first;
    DWORD second;
    bool secondOpens;
};

TEST(Mmio, ShareModesBetweenOpens)
{
    const std::string file = Path(tesstest::NewDir("mmio"), "shared");
    tesstest::WriteFile(file, "data");
    const ShareCase cases[] = {
        {MMIO_READWRITE | MMIO_DENYNONE, MMIO_READWRITE | MMIO_DENYNONE, true},
        {MMIO_READWRITE | MMIO_DENYNONE, MMIO_READ | MMIO_DENYNONE, true},
        {MMIO_READWRITE | MMIO_DENYWRITE, MMIO_READWRITE | MMIO_DENYNONE, false},  // the editor holds it
        {MMIO_READWRITE | MMIO_DENYWRITE, MMIO_READ | MMIO_DENYNONE, true},
        {MMIO_READWRITE | MMIO_DENYNONE, MMIO_READWRITE | MMIO_DENYWRITE, false},  // a writer is there
        {MMIO_READ | MMIO_DENYNONE, MMIO_READWRITE | MMIO_DENYWRITE, true},
        {MMIO_READ | MMIO_DENYNONE, MMIO_READ | MMIO_EXCLUSIVE, false},
        {MMIO_READ | MMIO_DENYREAD, MMIO_READ | MMIO_DENYNONE, false},
        {MMIO_READ | MMIO_DENYREAD, MMIO_WRITE | MMIO_DENYNONE, true},
        {MMIO_READWRITE | MMIO_DENYWRITE, MMIO_CREATE | MMIO_READWRITE | MMIO_DENYNONE, false},
    };
    // Both opens come from this one process, so the share rules have to hold between handles and
    // not just between processes.
    for (const ShareCase& c : cases) {
        HMMIO a = mmioOpen(file.c_str(), nullptr, c.first);
        ASSERT_NE(nullptr, a);
        MMIOINFO info;
        HMMIO b = mmioOpen(file.c_str(), &info, c.second);
        EXPECT_EQ(c.secondOpens, b != nullptr) << std::hex << c.first << " then " << c.second;
        if (b) {
            mmioClose(b, 0);
        } else {
            EXPECT_EQ(MMIOERR_SHARINGVIOLATION, info.wErrorRet);
        }
        mmioClose(a, 0);
        // The file is free again, and a refused create left it as it was.
        HMMIO again = mmioOpen(file.c_str(), nullptr, MMIO_READWRITE | MMIO_EXCLUSIVE);
        // An exclusive open fails if either close left its share claim behind, which would spoil
        // the next case as well.
        EXPECT_NE(nullptr, again);
        mmioClose(again, 0);
        // MMIO_CREATE empties an existing file, so the sharing check has to come before the
        // truncation for the data to survive.
        if ((c.second & MMIO_CREATE) && !c.secondOpens) {
            EXPECT_EQ("data", tesstest::ReadFile(file));
        }
    }
}

TEST(Mmio, OpenFailuresSayWhy)
{
    const std::string dir = tesstest::NewDir("mmio");
    MMIOINFO info;
    EXPECT_EQ(nullptr, mmioOpen(Path(dir, "missing").c_str(), &info, MMIO_READ));
    EXPECT_EQ(MMIOERR_FILENOTFOUND, info.wErrorRet);
    // The parent folder is missing, so even a create fails; the test pins that some error is
    // reported, not which one.
    EXPECT_EQ(nullptr, mmioOpen(Path(dir, "no/such/folder").c_str(), &info, MMIO_CREATE | MMIO_READWRITE));
    EXPECT_NE(MMSYSERR_NOERROR, info.wErrorRet);
    EXPECT_EQ(MMSYSERR_INVALHANDLE, mmioClose(nullptr, 0));
    EXPECT_EQ(-1, mmioRead(nullptr, nullptr, 0));
}

TEST(HostileMmio, ChunkSizesEndTheSearch)
{
    const std::string file = Path(tesstest::NewDir("mmio"), "hostile");
    // A RIFF form claiming 4 GiB, a chunk whose size runs past the end, a truncated header.
    tesstest::WriteFile(file, std::string("RIFF\xff\xff\xff\xffWAVEjunk\xf0\xff\xff\xff" "xx" "fm", 24));
    HMMIO h = mmioOpen(file.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(nullptr, h);
    MMCKINFO riff, ck;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF));
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // Skipping junk leads to 20 + 0xFFFFFFF0 = 4294967300, past the 24-byte file. In 32 bits that
    // sum would wrap to 4, back inside the file, so the search has to compare sizes without
    // wrapping in order to end.
    EXPECT_EQ(MMIOERR_CHUNKNOTFOUND, mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK));
    // Found now because the failed search put the position back to 12, where junk starts.
    ck.ckid = mmioFOURCC('j', 'u', 'n', 'k');
    ASSERT_EQ(MMSYSERR_NOERROR, mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK));
    EXPECT_EQ(0xFFFFFFF0u, ck.cksize);  // the caller bounds what it reads by the file
    mmioClose(h, 0);
}

}  // namespace
