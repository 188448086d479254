/*
 * Tests two media file classes, one for time-stamped record files and one for WAV, by comparing
 * what they report with bytes built by hand or read back from disk. Record files are assembled as
 * a 16-byte header, a format block, then records of a 4-byte time, a 4-byte count and a fixed-size
 * payload. Tests that create files first store a recording format in the application profile or
 * script the chooser's answer, because creation takes the format from there. Files are closed
 * before their final bytes are checked. The last tests feed malformed headers and expect the open
 * to fail with no format left behind.
 */
#include "media/TessMediaFile.h"

#include "afx/clock.h"
#include "afx/profile.h"

#include <gtest/gtest.h>

#include "DmFixture.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "tess_test.h"

namespace {

using namespace dmtest;

// Derives the dependent PCM fields so that they agree with one another. Two channels of 16 bits
// give a block of 2 * 16 / 8 = 4 bytes, and at 44,100 Hz an average of 176,400 bytes a second.
// Tests that need a disagreement change single fields afterwards.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits = 16)
{
    // The product is computed as int, and the braced return below accepts no narrowing, so the
    // value is brought back to WORD here.
    const WORD align = static_cast<WORD>(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Writes one record per entry of times and returns the full path. A time of 0 stands for a record
// without a stamp, and an empty vector gives a file with a header and no records.
std::string WriteDm(const std::string& name, const std::vector<std::int32_t>& times)
{
    const std::string path = tesstest::NewDir("dm") + "/" + name;
    tesstest::WriteFile(path, DmBytes(times));
    return path;
}

// Seeking by zero from the current place reports the offset without moving it, so this can be
// called between reads and writes without disturbing the file under test.
LONGLONG Position(CTessMediaFile& f)
{
    return mmioSeek(f.GetHMMIO(), 0, SEEK_CUR);
}

// Keeps the stored recording format from leaking between tests. The profile is shared by the whole
// process, so a format left by one test would stop the chooser from appearing in another.
class MediaFile : public ::testing::Test {
protected:
    // A null value deletes the entry rather than storing an empty one, so each test begins with no
    // recording format.
    void SetUp() override { AfxGetAppProfile()->WriteProfileString("TessAudio", "RecordFormat", nullptr); }
    void TearDown() override { AfxGetAppProfile()->WriteProfileString("TessAudio", "RecordFormat", nullptr); }

    // Stores the raw format block under the entry that creation reads. Call it before Create,
    // otherwise the chooser is asked instead. The cast drops const because the profile call takes
    // a plain byte pointer.
    static void StoreRecordFormat(const void* format, UINT size)
    {
        AfxGetAppProfile()->WriteProfileBinary("TessAudio", "RecordFormat", static_cast<LPBYTE>(const_cast<void*>(format)), size);
    }
};

// Walks a file of three records from open to close. The middle record has time 0, which shows that
// an unstamped record is still returned in order.
TEST_F(MediaFile, HandAssembledRecordFileReadsBackExactly)
{
    const std::string path = WriteDm("lesson.dm", {100, 0, 101});
    CTessMediaFileDm f;
    ASSERT_EQ(1, f.Open(path.c_str(), 0));
    EXPECT_EQ(1, f.IsWritable());
    EXPECT_EQ(1, f.GetVersion());
    EXPECT_EQ(kSmallRecord, f.GetRecordDataSize());
    EXPECT_EQ(int(sizeof(GSM610WAVEFORMAT)), f.GetFormatLength());
    const GSM610WAVEFORMAT gsm = Gsm11k();
    EXPECT_EQ(0, std::memcmp(f.GetRecordFormat(), &gsm, sizeof(gsm)));
    // The playback format is not in the file. It is derived from the recording format: 16-bit PCM
    // with the same channel count and rate.
    const WAVEFORMATEX playback = Pcm(1, 11025);
    EXPECT_EQ(0, std::memcmp(f.GetPlaybackFormat(), &playback, sizeof(playback)));
    EXPECT_EQ(CTime32(100), f.GetCurrentTime());  // the first record's header, read ahead
    // With a 20-byte format this is offset 36, the start of the first record. The read-ahead must
    // put the position back, or the first ReadChunk would begin inside the record.
    EXPECT_EQ(16 + LONGLONG(sizeof(gsm)), Position(f));
    EXPECT_EQ(0, f.GetLengthMs());  // counts only what this object wrote

    const std::int32_t expected[] = {100, 0, 101};
    char buf[kSmallRecord];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(kSmallRecord, f.ReadChunk(buf)) << i;
        EXPECT_EQ(RecordData(i, kSmallRecord), std::string(buf, kSmallRecord));
        EXPECT_EQ(CTime32(expected[i]), f.GetCurrentTime());
        // The answer follows the record just read, not the file as a whole: true after time 100,
        // false after 0, true again after 101.
        EXPECT_EQ(expected[i] != 0, f.HasTimeStamps());
    }
    // At the end of the records the read returns 0, the same value a caller can use to end its
    // loop.
    EXPECT_EQ(0, f.ReadChunk(buf));
    CTime32 t;
    // Looks a record up by index, independent of the reading position, which is at the end here.
    // Indexes run from 0 to 2, so 3 and -1 both fail.
    EXPECT_EQ(1, f.GetRecordTime(2, t));
    EXPECT_EQ(CTime32(101), t);
    EXPECT_EQ(0, f.GetRecordTime(3, t));
    EXPECT_EQ(0, f.GetRecordTime(-1, t));
    f.Close();
    // Closing drops both formats, so pointers obtained from these getters must not be kept past
    // Close.
    EXPECT_EQ(nullptr, f.GetRecordFormat());
    EXPECT_EQ(nullptr, f.GetPlaybackFormat());
}

// Checks that a seek needs an exact match on the second and then lands on the earliest record
// carrying it.
TEST_F(MediaFile, TimeSearchFindsTheFirstRecordOfASecond)
{
    struct Case {
        std::vector<std::int32_t> times;
        std::int32_t seek;
        int found;  // record index, -1 for none
    };
    // Times 99 and 103 lie just outside the first list and must fail rather than pick the nearest
    // record. Zeros between stamps are skipped over, so 101 is found at index 3 in {100, 0, 0,
    // 101}. A sought time of 0 matches nothing, even when the records hold 0. The last list has a
    // run of seven equal times, so a search that hits its middle must still go back to index 1.
    const Case cases[] = {
        {{100, 100, 100, 101, 101, 102}, 101, 3},
        {{100, 100, 100, 101, 101, 102}, 100, 0},
        {{100, 100, 100, 101, 101, 102}, 102, 5},
        {{100, 100, 100, 101, 101, 102}, 99, -1},
        {{100, 100, 100, 101, 101, 102}, 103, -1},
        {{100, 0, 0, 101}, 101, 3},
        {{100, 0, 0, 101}, 100, 0},
        {{0, 0, 0}, 0, -1},
        {{0, 0, 0}, 100, -1},
        {{}, 100, -1},
        {{100, 101, 101, 101, 101, 101, 101, 101, 102}, 101, 1},
    };
    for (const Case& c : cases) {
        const std::string path = WriteDm("seek.dm", c.times);
        CTessMediaFileDm f;
        ASSERT_EQ(1, f.Open(path.c_str(), 0));
        const int result = f.Seek(CTime32(c.seek), 0);
        ASSERT_EQ(c.found >= 0 ? 1 : 0, result) << "seek " << c.seek;
        if (c.found >= 0) {
            // The landing place is proved by reading on: the payload must be the one built for the
            // expected index, because several records share the same time.
            char buf[kSmallRecord];
            ASSERT_EQ(kSmallRecord, f.ReadChunk(buf));
            EXPECT_EQ(RecordData(c.found, kSmallRecord), std::string(buf, kSmallRecord)) << "seek " << c.seek;
            EXPECT_EQ(CTime32(c.seek), f.GetCurrentTime());
        }
    }
}

// Erasing clears the stamps of records from the first time up to, but not including, the second.
// The file keeps its size.
TEST_F(MediaFile, EraseZeroesTheTimesOfARange)
{
    struct Case {
        std::vector<std::int32_t> times;
        std::int32_t from, to;
        int result;
        std::vector<std::int32_t> after;
    };
    // In the first case 100 to 102 clears both 100s and both 101s and leaves 102. A range whose
    // start time matches no record, such as 105 to 106, returns 0 and changes nothing. A range
    // with equal ends returns 1 but is empty, because the end is exclusive.
    const Case cases[] = {
        {{100, 100, 101, 101, 102}, 100, 102, 1, {0, 0, 0, 0, 102}},
        {{100, 100, 101, 101, 102}, 101, 102, 1, {100, 100, 0, 0, 102}},
        {{100, 100, 101, 101, 102}, 105, 106, 0, {100, 100, 101, 101, 102}},
        {{99, 100, 100, 0, 101}, 100, 105, 1, {99, 0, 0, 0, 0}},
        // An erased record where the search lands compares as time 0 (not stepped around).
        {{99, 100, 0, 101, 102}, 100, 105, 0, {99, 100, 0, 101, 102}},
        {{100, 100, 101}, 100, 100, 1, {100, 100, 101}},
    };
    for (const Case& c : cases) {
        const std::string path = WriteDm("erase.dm", c.times);
        {
            // The inner scope ends the object's life before the file is read from disk, so the
            // comparison sees what was finally stored.
            CTessMediaFileDm f;
            ASSERT_EQ(1, f.Open(path.c_str(), 0));
            EXPECT_EQ(c.result, f.Erase(CTime32(c.from), CTime32(c.to))) << c.from << "-" << c.to;
            f.Close();
        }
        EXPECT_EQ(c.after, StoredTimes(path)) << c.from << "-" << c.to;
        // The audio and the bytes-recorded counts stay.
        const std::string bytes = tesstest::ReadFile(path);
        const std::string original = DmBytes(c.times);
        ASSERT_EQ(original.size(), bytes.size());
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            // Offset of a record's count field: past the header and format, past i whole records
            // of 8 bytes plus payload, then past the 4-byte time. The comparison from there covers
            // the count and the audio but leaves out the stamp that erasing may change.
            const std::size_t at = 16 + sizeof(GSM610WAVEFORMAT) + i * (8 + kSmallRecord) + 4;
            EXPECT_EQ(original.substr(at, 4 + kSmallRecord), bytes.substr(at, 4 + kSmallRecord));
        }
    }
    // A file whose records are all erased: every seek fails.
    const std::string path = WriteDm("all.dm", {100, 101});
    CTessMediaFileDm f;
    ASSERT_EQ(1, f.Open(path.c_str(), 0));
    // The end time need not exist in the file: 200 is beyond the last record, and both records are
    // cleared.
    ASSERT_EQ(1, f.Erase(CTime32(100), CTime32(200)));
    EXPECT_EQ(0, f.Seek(CTime32(100), 0));
    EXPECT_EQ(0, f.Seek(CTime32(101), 0));
}

// A record holds a quarter of the average bytes per second, rounded down to whole blocks, since a
// codec can't decode part of a block.
TEST_F(MediaFile, RecordDataSizeIsWholeBlocksOfAQuarterSecond)
{
    const GSM610WAVEFORMAT gsm = Gsm11k();
    // A quarter of 2,239 bytes is 559, which holds eight whole 65-byte GSM blocks: 520.
    EXPECT_EQ(520u, RecordDataSize(&gsm.wfx));
    const WAVEFORMATEX pcm = Pcm(1, 11025);
    // 22,050 / 4 is 5,512 after truncation, already a multiple of the 2-byte block.
    EXPECT_EQ(5512u, RecordDataSize(&pcm));
    const WAVEFORMATEX tiny = {WAVE_FORMAT_PCM, 1, 1, 2, 2, 16, 0};
    EXPECT_EQ(2u, RecordDataSize(&tiny));  // at least one block
    // A block size of 0 gives no usable record size, so the result is 0, as for a null format. The
    // one-block minimum doesn't apply here.
    const WAVEFORMATEX noBlock = {WAVE_FORMAT_PCM, 1, 11025, 22050, 0, 16, 0};
    EXPECT_EQ(0u, RecordDataSize(&noBlock));
    EXPECT_EQ(0u, RecordDataSize(nullptr));
}

// Writing goes to the end of the file while reading continues from its own place, so one object
// can play and record at once. The position checks after each write guard that.
TEST_F(MediaFile, WritesAppendStampedRecordsAndLeaveTheReaderWhereItWas)
{
    const GSM610WAVEFORMAT gsm = Gsm11k();
    StoreRecordFormat(&gsm, sizeof(gsm));
    // The manual clock supplies the stamps, so they are known in advance. It starts on a whole
    // second and moves only when Advance is called.
    CManualClock clock(1'600'000'000);
    CClockScope clockScope(&clock);
    const std::string path = tesstest::NewDir("dm") + "/new.dm";
    CTessMediaFileDm f;
    ASSERT_EQ(1, f.Create(path.c_str()));
    const LONGLONG start = 16 + sizeof(gsm);
    // The file is read while still open: Create must already have put the 36 bytes of header and
    // format on disk, before the first record is written.
    EXPECT_EQ(std::size_t(start), tesstest::ReadFile(path).size());
    EXPECT_EQ(520, f.GetRecordDataSize());
    EXPECT_EQ(start, Position(f));

    std::vector<char> audio(520);
    for (int i = 0; i < 3; ++i) {
        // Each record gets its own letter, x, y or z, so a swapped or overwritten record shows up
        // when read back.
        std::fill(audio.begin(), audio.end(), static_cast<char>('x' + i));
        WAVEHDR hdr;
        hdr.lpData = audio.data();
        hdr.dwBufferLength = 520;
        hdr.dwBytesRecorded = 500 + i;
        f.WriteChunk(&hdr);
        // The count covers the audio and leaves out the 8 bytes of time and count that precede it
        // in the file.
        EXPECT_EQ(520, f.GetLastWriteCount());
        EXPECT_EQ(start, Position(f));
        clock.Advance(250);
    }
    EXPECT_EQ(3 * 520 * 1000 / 2239, f.GetLengthMs());  // bytes x 1000 / bytes per second
    f.Close();

    const std::string bytes = tesstest::ReadFile(path);
    ASSERT_EQ(std::size_t(start + 3 * (520 + 8)), bytes.size());
    CTessMediaFileDm r;
    ASSERT_EQ(1, r.Open(path.c_str(), 0));
    // The writes happen at 0, 250 and 500 ms, and stamps hold whole seconds, so all three are
    // equal.
    const std::int32_t stamps[] = {1'600'000'000, 1'600'000'000, 1'600'000'000};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(520, r.ReadChunk(audio.data()));
        EXPECT_EQ(CTime32(stamps[i]), r.GetCurrentTime());
        EXPECT_EQ(std::string(520, static_cast<char>('x' + i)), std::string(audio.data(), 520));
        std::uint32_t recorded;
        // Records are 528 bytes apart, and 4 skips the stamp. The stored count is the recorded
        // length of 500, 501 or 502, although the payload is 520 bytes.
        std::memcpy(&recorded, bytes.data() + start + i * 528 + 4, 4);
        EXPECT_EQ(500u + i, recorded);
    }
    // A write while a reader stands on the second record: it still reads the second record next.
    ASSERT_EQ(1, r.Seek(CTime32(1'600'000'000), 0));
    ASSERT_EQ(520, r.ReadChunk(audio.data()));
    const LONGLONG reading = Position(r);
    WAVEHDR hdr;
    hdr.lpData = audio.data();
    hdr.dwBufferLength = 100;  // a short buffer: the record is still whole, padded with zeros
    r.WriteChunk(&hdr);
    EXPECT_EQ(reading, Position(r));
    ASSERT_EQ(520, r.ReadChunk(audio.data()));
    EXPECT_EQ(std::string(520, 'y'), std::string(audio.data(), 520));
    r.Close();
    const std::string grown = tesstest::ReadFile(path);
    ASSERT_EQ(std::size_t(start + 4 * 528), grown.size());
    // 520 minus the 100 bytes supplied leaves 420 bytes of padding at the end of the file.
    EXPECT_EQ(std::string(420, '\0'), grown.substr(grown.size() - 420));
}

// Records are found by a fixed stride, so a new one has to start on a record boundary. The
// incomplete tail is overwritten; appending after it would shift the new record by six bytes.
TEST_F(MediaFile, AWriteAfterAPartRecordKeepsTheRecordsInStep)
{
    const std::string path = WriteDm("cut.dm", {100, 101});
    // The explicit length of 6 is needed because the literal holds zero bytes. It gives a whole
    // 4-byte time and half of the count.
    tesstest::WriteFile(path, tesstest::ReadFile(path) + std::string("\x66\0\0\0\1\0", 6));  // a record cut short
    CTessMediaFileDm f;
    ASSERT_EQ(1, f.Open(path.c_str(), 0));
    std::vector<char> audio(kSmallRecord, 'z');
    WAVEHDR hdr;
    hdr.lpData = audio.data();
    hdr.dwBufferLength = kSmallRecord;
    CManualClock clock(102);
    CClockScope clockScope(&clock);
    f.WriteChunk(&hdr);
    f.Close();
    EXPECT_EQ((std::vector<std::int32_t>{100, 101, 102}), StoredTimes(path));
    // Two old records and one new one: the six stray bytes add nothing to the size.
    EXPECT_EQ(DmBytes({100, 101}).size() + 8 + kSmallRecord, tesstest::ReadFile(path).size());
}

// With no stored format, creation asks the user, then remembers the answer. The three objects
// cover a cancelled choice, an accepted one, and a later open that no longer asks.
TEST_F(MediaFile, CreateAsksForAFormatWhenTheProfileHasNone)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    const std::string dir = tesstest::NewDir("dm");
    // Cancelled: no file, no message, nothing stored.
    CTessMediaFileDm cancelled;
    // No answer has been queued, and the scripted UI treats that as a cancel.
    EXPECT_EQ(0, cancelled.Create((dir + "/cancelled.dm").c_str()));
    EXPECT_FALSE(CFile::GetStatus((dir + "/cancelled.dm").c_str(), *std::make_unique<CFileStatus>()));
    EXPECT_TRUE(ui.Messages().empty());
    ASSERT_EQ(1u, ui.ChoiceRequests().size());
    const CScriptedUI::ChoiceAsked asked = ui.ChoiceRequests().front();
    EXPECT_EQ(CString("Pick a recording style (We suggest GSM 6.10)"), asked.request.strTitle);
    EXPECT_EQ(CString("GSM 6.10"), asked.request.groups[std::size_t(asked.nGroup)].strName);

    // MS ADPCM, whose 50-byte format is larger than the preset's 20 bytes.
    int ms = 0;
    // Finds the group by name, so the test doesn't depend on the order in which the chooser lists
    // its groups.
    while (asked.request.groups[std::size_t(ms)].strName != "MS ADPCM")
        ++ms;
    ui.QueueChoice(ms, 2);  // 11,025 Hz mono
    CTessMediaFileDm f;
    ASSERT_EQ(1, f.Create((dir + "/adpcm.dm").c_str()));
    EXPECT_EQ(WAVE_FORMAT_ADPCM, f.GetRecordFormat()->wFormatTag);
    EXPECT_EQ(11025u, f.GetRecordFormat()->nSamplesPerSec);
    EXPECT_EQ(50, f.GetFormatLength());
    // 5,644 / 4 is 1,411 bytes, which holds five blocks of 256, or 1,280 bytes.
    EXPECT_EQ(256 * 5, f.GetRecordDataSize());  // 5,644 bytes a second: five 256-byte blocks
    f.Close();
    LPBYTE stored = nullptr;
    UINT size = 0;
    ASSERT_TRUE(AfxGetAppProfile()->GetProfileBinary("TessAudio", "RecordFormat", &stored, &size));
    EXPECT_EQ(50u, size);
    // The profile call allocates the buffer and the caller owns it.
    delete[] stored;
    EXPECT_EQ(16u + 50u, tesstest::ReadFile(dir + "/adpcm.dm").size());

    // Now the profile holds the format: no chooser.
    CTessMediaFileDm again;
    // This file doesn't exist yet. The second argument of 1 makes Open create it, and creation
    // takes its format from the profile.
    ASSERT_EQ(1, again.Open((dir + "/again.dm").c_str(), 1));
    // Two requests in total, the cancelled one and the accepted one; this open added none.
    EXPECT_EQ(1u, ui.ChoiceRequests().size() - 1);
    EXPECT_EQ(WAVE_FORMAT_ADPCM, again.GetRecordFormat()->wFormatTag);
}

TEST(MediaPaths, ExtensionsCompareWithoutCase)
{
    struct Case {
        const char* path;
        bool dm, wav;
    };
    // Only the last path component counts, so a directory named a.dm doesn't make the file inside
    // it match. The extension must match in full, which rules out .dmx, and a bare .dm is
    // accepted.
    const Case cases[] = {
        {"C:\\Lessons\\one.dm", true, false},      {"/home/a/Lesson.Dm", true, false},
        {"/home/a/b.WAV", false, true},            {"/home/a/b.wav", false, true},
        {"/home/a.dm/lesson", false, false},       {"/home/a.wav/lesson", false, false},
        {"/home/a/lesson", false, false},          {"/home/a/lesson.dmx", false, false},
        {"lesson.", false, false},                 {".dm", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.dm, IsDmPath(c.path)) << c.path;
        EXPECT_EQ(c.wav, IsWavPath(c.path)) << c.path;
    }
}

// ---- WAV files ------------------------------------------------------------------------------------

std::uint32_t Le32(const std::string& s, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// Checks the WAV writer against the raw bytes, against an independent decoder, and against its own
// reader.
TEST_F(MediaFile, WavCreatedWrittenAndClosedIsARiffFileSoxReads)
{
    const WAVEFORMATEX pcm = Pcm(1, 11025);
    StoreRecordFormat(&pcm, sizeof(pcm));
    const std::string dir = tesstest::NewDir("wav");
    const std::string path = dir + "/take.wav";
    CTessMediaFileWav f;
    ASSERT_EQ(1, f.Create(path.c_str()));
    EXPECT_EQ(5512, f.GetRecordDataSize());
    // The sum is the RIFF header with its WAVE tag, the fmt chunk header, an 18-byte format and
    // the data chunk header.
    EXPECT_EQ(46u, f.GetDataOffset());  // 12 + 8 + 18 + 8
    std::vector<short> samples(5512 / 2 * 3);
    // The ramp doesn't repeat within these 8,268 samples, so a chunk that is lost, doubled or out
    // of place changes the comparison.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>((i * 37) % 20000 - 10000);
    for (int i = 0; i < 3; ++i) {
        WAVEHDR hdr;
        hdr.lpData = reinterpret_cast<char*>(samples.data()) + i * 5512;
        hdr.dwBufferLength = 5512;
        f.WriteChunk(&hdr);
        EXPECT_EQ(5512, f.GetLastWriteCount());
    }
    EXPECT_EQ(3 * 5512 * 1000 / 22050, f.GetLengthMs());
    f.Close();

    const std::string bytes = tesstest::ReadFile(path);
    ASSERT_EQ(46u + 3 * 5512, bytes.size());
    EXPECT_EQ("RIFF", bytes.substr(0, 4));
    // The RIFF size leaves out its own tag and size field, hence the 8. It and the data size must
    // match the final length once the file is closed.
    EXPECT_EQ(bytes.size() - 8, Le32(bytes, 4));
    EXPECT_EQ("WAVEfmt ", bytes.substr(8, 8));
    EXPECT_EQ(18u, Le32(bytes, 16));
    EXPECT_EQ(BytesOf(pcm), bytes.substr(20, 18));
    EXPECT_EQ("data", bytes.substr(38, 4));
    EXPECT_EQ(3u * 5512, Le32(bytes, 42));

    std::string out;
    ASSERT_EQ(0, tesstest::Run({"sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-L", dir + "/back.raw"}, &out)) << out;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2), tesstest::ReadFile(dir + "/back.raw"));

    // Read back through the class: the chunks, and the position in milliseconds.
    CTessMediaFileWav r;
    ASSERT_EQ(1, r.Open(path.c_str(), 0));
    EXPECT_EQ(3u * 5512, r.GetDataLength());
    std::vector<char> buf(5512);
    ASSERT_EQ(5512, r.ReadChunk(buf.data()));
    EXPECT_EQ(249, r.GetPositionMs());  // 5512 x 1000 / 22050, truncated
    EXPECT_EQ(0, std::memcmp(buf.data(), samples.data(), 5512));
}

TEST_F(MediaFile, WavSeeksBeyondAMinuteOfStereo)
{
    // 16-bit stereo at 44,100 Hz, 80 seconds of data (a sparse file).
    const WAVEFORMATEX stereo = Pcm(2, 44100);
    const DWORD dataBytes = 80 * 176400;
    std::string header = "RIFF";
    Put32(header, static_cast<std::int32_t>(4 + 8 + 18 + 8 + dataBytes));
    header += "WAVEfmt ";
    Put32(header, 18);
    header += BytesOf(stereo);
    header += "data";
    Put32(header, static_cast<std::int32_t>(dataBytes));
    const std::string path = tesstest::NewDir("wav") + "/long.wav";
    tesstest::WriteFile(path, header);
    // Extends the file with zeros up to the declared data size without writing 14 MB.
    ASSERT_EQ(0, ::truncate(path.c_str(), off_t(header.size()) + dataBytes));

    CTessMediaFileWav f;
    ASSERT_EQ(1, f.Open(path.c_str(), 0));
    EXPECT_EQ(80000, f.GetLengthMs());
    ASSERT_EQ(1, f.Seek(CTime32(0), 61'234));
    // The product, 10,801,677,600, doesn't fit in 32 bits, so it is computed in 64. Dividing by
    // 1,000 gives 10,801,677, and rounding down to a 4-byte frame gives 10,801,676. Without that
    // rounding, reading would begin in the middle of a sample pair and mix up the channels.
    const LONGLONG offset = 176400LL * 61234 / 1000 / 4 * 4;
    EXPECT_EQ(46 + offset, Position(f));
    std::vector<char> buf(f.GetRecordDataSize());
    ASSERT_EQ(f.GetRecordDataSize(), f.ReadChunk(buf.data()));
    // The position counts from the rounded offset plus the 44,100 bytes just read, so it comes to
    // 61,483 ms, not the 61,484 that 61,234 plus 250 suggests.
    EXPECT_EQ(int((offset + f.GetRecordDataSize()) * 1000 / 176400), f.GetPositionMs());
    // Beyond the data: refused, the position stays.
    const LONGLONG before = Position(f);
    EXPECT_EQ(0, f.Seek(CTime32(0), 80'001));
    EXPECT_EQ(before, Position(f));
    // The exact end of the data is still a valid target; one millisecond more is not.
    EXPECT_EQ(1, f.Seek(CTime32(0), 80'000));
}

// Adding audio to an existing WAV must change the data and the two size fields and leave the
// chunks before the data as they were.
TEST_F(MediaFile, WavOfAnotherProgramKeepsItsChunksWhenAudioIsAdded)
{
    const std::string dir = tesstest::NewDir("wav");
    const std::string path = dir + "/sox.wav";
    std::string out;
    // GSM in WAV from sox carries a "fact" chunk between "fmt " and "data".
    ASSERT_EQ(0, tesstest::Run({"sox", "-n", "-r", "11025", "-c", "1", "-e", "gsm-full-rate", path, "synth", "0.5", "sine", "440"}, &out))
        << out;
    const std::string before = tesstest::ReadFile(path);
    ASSERT_NE(std::string::npos, before.find("fact"));
    CTessMediaFileWav f;
    ASSERT_EQ(1, f.Open(path.c_str(), 0));
    EXPECT_EQ(WAVE_FORMAT_GSM610, f.GetRecordFormat()->wFormatTag);
    const DWORD oldData = f.GetDataLength();
    EXPECT_EQ(int(oldData * 1000 / 2239), f.GetLengthMs());
    std::vector<char> block(f.GetRecordDataSize());
    std::memcpy(block.data(), before.data() + f.GetDataOffset(), block.size());  // the first quarter second again
    WAVEHDR hdr;
    hdr.lpData = block.data();
    hdr.dwBufferLength = static_cast<DWORD>(block.size());
    f.WriteChunk(&hdr);
    f.Close();

    const std::string after = tesstest::ReadFile(path);
    // The file grows by exactly the block written, so no second header or extra chunk appears.
    ASSERT_EQ(before.size() + block.size(), after.size());
    EXPECT_EQ(after.size() - 8, Le32(after, 4));
    EXPECT_EQ(before.substr(12, before.find("data") - 12), after.substr(12, before.find("data") - 12));  // fmt and fact kept
    EXPECT_EQ(oldData + block.size(), Le32(after, after.find("data") + 4));
    ASSERT_EQ(0, tesstest::Run({"sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-L", dir + "/back.raw"}, &out)) << out;
    // Half a second plus about a quarter is expected. The added 520 bytes are eight blocks of 320
    // samples, a little under a quarter second, so the bound allows 640 samples, or two blocks, of
    // slack.
    EXPECT_GE(tesstest::ReadFile(dir + "/back.raw").size(), std::size_t(0.75 * 11025 * 2) - 640 * 2);

    // A chunk after "data": the file opens read-only and no write touches it.
    std::string tagged = after + "LIST" + std::string("\4\0\0\0INFO", 8);
    const std::uint32_t riffSize = static_cast<std::uint32_t>(tagged.size() - 8);
    // The RIFF size is updated to cover the new chunk, so the file is well formed and the chunk's
    // place after the data is what makes it read-only.
    tagged.replace(4, 4, BytesOf(riffSize));
    tesstest::WriteFile(path, tagged);
    CTessMediaFileWav t;
    ASSERT_EQ(1, t.Open(path.c_str(), 0));
    EXPECT_EQ(0, t.IsWritable());
    // New audio would have to go where the LIST chunk begins. The call is ignored and reports 0
    // bytes written.
    t.WriteChunk(&hdr);
    EXPECT_EQ(0, t.GetLastWriteCount());
    t.Close();
    EXPECT_EQ(tagged, tesstest::ReadFile(path));
}

// ---- Damaged and hostile headers --------------------------------------------------------------------

TEST(HostileMediaFile, BadRecordFileHeadersAreRefused)
{
    struct Case {
        const char* what;
        std::int32_t headerLength, formatSize, recordDataSize;
        std::string tail;  // bytes after the fixed header
    };
    const std::string format = BytesOf(Gsm11k());
    GSM610WAVEFORMAT longer = Gsm11k();
    longer.wfx.cbSize = 40;  // claims more than its 20-byte block
    // Each row alters one thing in a header that would otherwise be accepted. Format size 17 is
    // one byte less than the basic 18-byte structure, and in "format claims more" 18 + 40 bytes
    // are claimed inside a block of 20.
    const Case cases[] = {
        {"header length 7", 7, 20, 520, format},
        {"header length 9", 9, 20, 520, format},
        {"format size 0", 8, 0, 520, format},
        {"format size 17", 8, 17, 520, format},
        {"format size past 64 KiB", 8, 65537, 520, format},
        {"format size negative", 8, -20, 520, format},
        {"format size past the file", 8, 4000, 520, format},
        {"format claims more", 8, 20, 520, BytesOf(longer)},
        {"record size 0", 8, 20, 0, format},
        {"record size past 1 MiB", 8, 20, 1024 * 1024 + 1, format},
        {"record size negative", 8, 20, -1, format},
        {"short header", 8, 20, 520, ""},
    };
    for (const Case& c : cases) {
        std::string bytes;
        Put32(bytes, 1);
        Put32(bytes, c.headerLength);
        Put32(bytes, c.formatSize);
        if (c.tail.empty()) {
            // Three fields make 12 bytes, so resizing to 14 leaves the fourth field cut in half.
            bytes.resize(14);
        } else {
            Put32(bytes, c.recordDataSize);
            bytes += c.tail;
        }
        const std::string path = tesstest::NewDir("hostile") + "/bad.dm";
        tesstest::WriteFile(path, bytes);
        CTessMediaFileDm f;
        EXPECT_EQ(0, f.Open(path.c_str(), 0)) << c.what;
        // A refused open must also leave no file handle, so the object is back in its closed
        // state.
        EXPECT_EQ(nullptr, f.GetHMMIO()) << c.what;
        EXPECT_EQ(nullptr, f.GetRecordFormat()) << c.what;
    }
    // The largest allowed sizes are read.
    std::string bytes;
    Put32(bytes, 1);
    Put32(bytes, 8);
    Put32(bytes, 20);
    Put32(bytes, 1024 * 1024);
    bytes += format;
    const std::string path = tesstest::NewDir("hostile") + "/big.dm";
    tesstest::WriteFile(path, bytes);
    CTessMediaFileDm f;
    EXPECT_EQ(1, f.Open(path.c_str(), 0));
    // The file has no records, so the seek fails, although the open succeeded with the 1 MiB
    // record size.
    EXPECT_EQ(0, f.Seek(CTime32(100), 0));
}

TEST(HostileMediaFile, BadWavHeadersAreRefused)
{
    // Wraps a body in a RIFF header. The extra 4 in the size is the WAVE tag, which the size
    // counts.
    auto riff = [](const std::string& body) {
        std::string s = "RIFF";
        Put32(s, static_cast<std::int32_t>(body.size() + 4));
        return s + "WAVE" + body;
    };
    // Builds one chunk. By default the size field is the true length; passing a size makes the
    // header claim something the data doesn't hold.
    auto chunk = [](const char* id, const std::string& data, std::int32_t size = -1) {
        std::string s = id;
        Put32(s, size < 0 ? static_cast<std::int32_t>(data.size()) : size);
        return s + data;
    };
    const WAVEFORMATEX pcm = Pcm(1, 8000);
    GSM610WAVEFORMAT gsm = Gsm11k();
    // The older PCM layout ends before cbSize, which makes it 16 bytes instead of 18.
    const std::string fmt16 = BytesOf(pcm).substr(0, 16);
    // In the cbSize row the chunk holds only the basic 18 bytes, while the format announces extra
    // bytes after them. The oversized data row still opens, with the length cut to the 4 bytes
    // really present.
    const struct {
        const char* what;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"PCM with a 16-byte fmt", riff(chunk("fmt ", fmt16) + chunk("data", "abcd")), true},
        {"not RIFF", "RIFX" + riff(chunk("fmt ", fmt16)).substr(4), false},
        {"not WAVE", riff(chunk("fmt ", fmt16)).replace(8, 4, "AVI "), false},
        {"no fmt", riff(chunk("data", "abcd")), false},
        {"fmt of 14 bytes", riff(chunk("fmt ", fmt16.substr(0, 14)) + chunk("data", "abcd")), false},
        {"cbSize past the chunk", riff(chunk("fmt ", BytesOf(gsm.wfx)) + chunk("data", "abcd")), false},
        {"no data", riff(chunk("fmt ", fmt16)), false},
        {"data size past the file", riff(chunk("fmt ", fmt16) + chunk("data", "abcd", 0x7FFFFFF0)), true},
    };
    for (const auto& c : cases) {
        const std::string path = tesstest::NewDir("hostile") + "/bad.wav";
        tesstest::WriteFile(path, c.bytes);
        CTessMediaFileWav f;
        EXPECT_EQ(c.opens ? 1 : 0, f.Open(path.c_str(), 0)) << c.what;
        if (c.opens) {
            EXPECT_EQ(4u, f.GetDataLength()) << c.what;
            std::vector<char> buf(f.GetRecordDataSize());
            // The buffer has room for a quarter second, but a short final chunk returns just the
            // bytes that exist.
            EXPECT_EQ(4, f.ReadChunk(buf.data())) << c.what;
        } else {
            EXPECT_EQ(nullptr, f.GetRecordFormat()) << c.what;
        }
    }
}

// A format block is the source of every size the player allocates: rates that disagree or a
// quarter second beyond the record bound refuse the file before anything is allocated.
TEST(HostileMediaFile, WavFormatsWithImpossibleRatesAreRefused)
{
    // Builds a small WAV around the given format. withCbSize chooses between the full 18-byte
    // structure and the 16-byte PCM form.
    auto wav = [](const WAVEFORMATEX& wfx, bool withCbSize) {
        std::string fmt = BytesOf(wfx).substr(0, withCbSize ? sizeof(WAVEFORMATEX) : 16);
        std::string body = "WAVE";
        body += "fmt ";
        Put32(body, static_cast<std::int32_t>(fmt.size()));
        body += fmt;
        body += "data";
        Put32(body, 4);
        body += "abcd";
        std::string s = "RIFF";
        Put32(s, static_cast<std::int32_t>(body.size()));
        return s + body;
    };
    WAVEFORMATEX hugeRate = Pcm(1, 8000);
    hugeRate.nAvgBytesPerSec = 0xFFFFFFFFu;
    WAVEFORMATEX wrongAlign = Pcm(2, 8000);
    // Block size and average rate agree with each other here, 8,000 * 2 = 16,000, but two 16-bit
    // channels need 4 bytes, so the block must be checked against channels and bits too.
    wrongAlign.nBlockAlign = 2;
    wrongAlign.nAvgBytesPerSec = 16000;
    WAVEFORMATEX noBits = Pcm(1, 8000);
    noBits.wBitsPerSample = 0;
    const WAVEFORMATEX mulaw{WAVE_FORMAT_MULAW, 1, 8000, 8000, 1, 8, 0};
    WAVEFORMATEX mulawHuge = mulaw;
    // A quarter of this rate is 1,073,741,820 bytes, a buffer of about 1 GiB for a single record.
    mulawHuge.nAvgBytesPerSec = 0xFFFFFFF0u;
    // Its fields agree, with 6-byte blocks and 576,000 bytes a second, so the refusal comes from
    // the bit depth alone.
    WAVEFORMATEX fastPcm = Pcm(2, 96000, 24);
    const struct {
        const char* what;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"PCM whose average rate is 4,294,967,295", wav(hugeRate, false), false},
        {"PCM whose block alignment disagrees with its channels", wav(wrongAlign, false), false},
        {"PCM of 0 bits", wav(noBits, false), false},
        {"mu-law of a huge average rate", wav(mulawHuge, true), false},
        {"mu-law at 8 kHz", wav(mulaw, true), true},
        // The codec layer plays 8- and 16-bit PCM: a 24-bit file is refused at its open.
        {"PCM of 24 bits, stereo, 96 kHz", wav(fastPcm, false), false},
        {"PCM of 16 bits, stereo, 96 kHz", wav(Pcm(2, 96000, 16), false), true},
    };
    for (const auto& c : cases) {
        const std::string path = tesstest::NewDir("hostile") + "/rate.wav";
        tesstest::WriteFile(path, c.bytes);
        CTessMediaFileWav f;
        EXPECT_EQ(c.opens ? 1 : 0, f.Open(path.c_str(), 0)) << c.what;
        if (c.opens) {
            // An accepted format must give a record size that can serve as a buffer length: at
            // least one byte and within the bound.
            EXPECT_GE(f.GetRecordDataSize(), 1) << c.what;
            EXPECT_LE(f.GetRecordDataSize(), kTessMediaMaxRecordDataSize) << c.what;
        } else {
            EXPECT_EQ(nullptr, f.GetRecordFormat()) << c.what;
        }
    }
}

}  // namespace
