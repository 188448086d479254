/*
 * Drives CTessMediaThread through opening, seeking, playing, recording and erasing media files,
 * mostly against a fake sound device whose time moves when a test ticks it. A test posts requests,
 * the media thread handles them and posts status codes to a window on the test's thread, and
 * Settle brings the two together before results are compared. The helpers at the top build the
 * files and read them back byte by byte. The fixture owns device, window, level listener and
 * thread, and the thread has to end before the window goes. The last test plays through ALSA's
 * null device in real time.
 */
#include "media/TessMediaThread.h"

#include "afx/clock.h"
#include "afx/profile.h"
#include "audio/wavebackend.h"
#include "afxwin.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <sys/stat.h>

#include "tess_test.h"

using tessaudio::CFakeWaveBackend;
using tessaudio::CWaveBackendScope;

namespace {

// ---- Media files for the tests -----------------------------------------------------------------

constexpr int kGsmRecord = 520;  // 8 GSM blocks, 2560 samples at 11025 Hz

// A block of 65 bytes holds 320 samples, so the byte rate is 11025 / 320 * 65, cut to 2239. The
// final 2 is cbSize, the extra bytes that wSamplesPerBlock takes up behind the WAVEFORMATEX.
GSM610WAVEFORMAT Gsm11k()
{
    GSM610WAVEFORMAT gsm{};
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    return gsm;
}

// 16-bit mono takes 2 bytes per sample, hence 22050 bytes per second. The sample rate equals that
// of Gsm11k, so one codec stream can convert between the two without resampling.
WAVEFORMATEX Pcm11k()
{
    return {WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
}

// Converts whole buffers between two formats through the codec layer (state carried across).
std::vector<BYTE> Convert(const WAVEFORMATEX* from, const WAVEFORMATEX* to, const std::vector<BYTE>& in)
{
    HACMSTREAM s = nullptr;
    EXPECT_EQ(MMSYSERR_NOERROR, acmStreamOpen(&s, nullptr, const_cast<LPWAVEFORMATEX>(from), const_cast<LPWAVEFORMATEX>(to),
                                              nullptr, 0, 0, 0));
    DWORD outBytes = 0;
    // The codec says how large the output may get for this input; cbDstLengthUsed later tells how
    // much was really filled, and the vector is cut to that.
    acmStreamSize(s, DWORD(in.size()), &outBytes, ACM_STREAMSIZEF_SOURCE);
    std::vector<BYTE> src(in), out(outBytes);
    ACMSTREAMHEADER h;
    h.pbSrc = src.data();
    h.cbSrcLength = DWORD(src.size());
    h.pbDst = out.data();
    h.cbDstLength = DWORD(out.size());
    acmStreamPrepareHeader(s, &h, 0);
    // BLOCKALIGN converts whole blocks and leaves a partial one at the end of the input untouched.
    // The callers here pass whole blocks, so nothing is left over.
    EXPECT_EQ(MMSYSERR_NOERROR, acmStreamConvert(s, &h, ACM_STREAMCONVERTF_BLOCKALIGN));
    acmStreamUnprepareHeader(s, &h, 0);
    acmStreamClose(s, 0);
    out.resize(h.cbDstLengthUsed);
    return out;
}

// GSM record data of n records of a tone.
std::vector<BYTE> GsmAudio(int records)
{
    // 2560 samples encode to exactly 8 blocks, so n records give n * 520 bytes and WriteDm can cut
    // the result at multiples of kGsmRecord.
    std::vector<short> pcm(std::size_t(records) * 2560);
    // A 300 Hz sine with a peak of 9000 out of 32767 stays clear of clipping and still gives a
    // playback level above 0, which the playback test counts.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(9000 * std::sin(2 * M_PI * 300 * double(i) / 11025)));
    std::vector<BYTE> bytes(pcm.size() * 2);
    std::memcpy(bytes.data(), pcm.data(), bytes.size());
    const GSM610WAVEFORMAT gsm = Gsm11k();
    const WAVEFORMATEX pcmFormat = Pcm11k();
    return Convert(&pcmFormat, &gsm.wfx, bytes);
}

// Copying the bytes avoids reading them through a short pointer, which alignment and aliasing
// rules do not allow in general. An odd last byte is dropped by the division.
std::vector<short> Samples(const std::vector<BYTE>& bytes)
{
    std::vector<short> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// Appends the four bytes in the machine's own order, the order in which ReadDm copies them back.
void Put32(std::string& s, std::int32_t v)
{
    s.append(reinterpret_cast<const char*>(&v), 4);
}

// A GSM media record file: one record per time, record i holding GsmAudio's i-th 520 bytes.
std::string WriteDm(const std::string& name, const std::vector<std::int32_t>& times)
{
    const std::vector<BYTE> audio = GsmAudio(int(times.size()));
    std::string s;
    // The header is 16 bytes: 1, 8, the size of the format and the size of a record's data. The 20
    // bytes of the GSM format follow, so the first record starts at 36 and each one takes 8 + 520
    // = 528 bytes.
    Put32(s, 1);
    Put32(s, 8);
    Put32(s, sizeof(GSM610WAVEFORMAT));
    Put32(s, kGsmRecord);
    const GSM610WAVEFORMAT gsm = Gsm11k();
    s.append(reinterpret_cast<const char*>(&gsm), sizeof(gsm));
    for (std::size_t i = 0; i < times.size(); ++i) {
        // A time of 0 marks an erased record, so a test gets a file with erased records by passing
        // zeros.
        Put32(s, times[i]);
        Put32(s, kGsmRecord);
        s.append(reinterpret_cast<const char*>(audio.data()) + i * kGsmRecord, kGsmRecord);
    }
    const std::string path = tesstest::NewDir("media") + "/" + name;
    tesstest::WriteFile(path, s);
    return path;
}

// The data is cut by the record size in the header, not by the byte count stored in the record, so
// a test can check one against the other.
struct DmRecord {
    std::int32_t time;
    std::uint32_t bytes;
    std::string data;
};

// A file shorter than the 16-byte header gives no records, so a missing file and one without
// records look the same to the caller.
std::vector<DmRecord> ReadDm(const std::string& path)
{
    const std::string b = tesstest::ReadFile(path);
    std::vector<DmRecord> out;
    if (b.size() < 16)
        return out;
    std::int32_t formatSize, recordSize;
    std::memcpy(&formatSize, b.data() + 8, 4);
    std::memcpy(&recordSize, b.data() + 12, 4);
    // An incomplete record at the end is left out. With the GSM format the positions are 36, 564,
    // 1092, and a file of 1092 bytes gives two records.
    for (std::size_t at = 16 + std::size_t(formatSize); at + 8 + std::size_t(recordSize) <= b.size(); at += 8 + std::size_t(recordSize)) {
        DmRecord r;
        std::memcpy(&r.time, b.data() + at, 4);
        std::memcpy(&r.bytes, b.data() + at + 4, 4);
        r.data = b.substr(at + 8, std::size_t(recordSize));
        out.push_back(r);
    }
    return out;
}

std::vector<std::int32_t> TimesOf(const std::vector<DmRecord>& records)
{
    std::vector<std::int32_t> t;
    for (const DmRecord& r : records)
        t.push_back(r.time);
    return t;
}

// ---- The owner's side --------------------------------------------------------------------------

const UINT WM_MEDIA_STATUS = RegisterWindowMessage("TessMediaThreadTestStatus");

// Keeps code and parameter of each status in order of arrival; for status 12 the parameter is the
// error code. The messages are dispatched while the test's own thread pumps events, so the vector
// needs no lock, and it is up to date after Settle.
class CStatusWnd : public CWnd {
public:
    std::vector<std::pair<UINT, LPARAM>> statuses;
    LRESULT OnStatus(WPARAM w, LPARAM l)
    {
        statuses.emplace_back(static_cast<UINT>(w), l);
        return 0;
    }
    // The codes alone, and forgets them.
    std::vector<UINT> Take()
    {
        std::vector<UINT> codes;
        for (auto& s : statuses)
            codes.push_back(s.first);
        statuses.clear();
        return codes;
    }
    DECLARE_MESSAGE_MAP()
};

// The message number comes from RegisterWindowMessage at run time, so the map needs the entry for
// registered messages, which reads the number from a variable.
BEGIN_MESSAGE_MAP(CStatusWnd, CWnd)
ON_REGISTERED_MESSAGE(WM_MEDIA_STATUS, &CStatusWnd::OnStatus)
END_MESSAGE_MAP()

class CLevels : public CTessMediaThreadCallbackHandlerBase {
public:
    // One list with a letter for the kind of call keeps the order between the kinds, so a test can
    // check that the meter is switched on first and off last.
    void OnPlaybackLevel(int level) override { Add('P', level); }
    void OnRecordLevel(int level) override { Add('R', level); }
    void EnableLevelMeter(int on) override { Add('E', on); }
    std::vector<std::pair<char, int>> Take()
    {
        // Returning the calls and emptying the list is one locked step, so a call that arrives
        // meanwhile is neither lost nor returned twice.
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_calls, {});
    }

private:
    void Add(char kind, int v)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.emplace_back(kind, v);
    }
    std::mutex m_mutex;
    std::vector<std::pair<char, int>> m_calls;
};

// Has to differ from the messages the base class handles: the derived map is searched first and
// would take such a message away from it.
constexpr UINT WM_TEST_BARRIER = WM_APP + 1;

// The media thread with one addition for the tests: a barrier request, answered when every
// request queued before it has been handled.
class CTestMediaThread : public CTessMediaThread {
public:
    // Returns true once the thread has reached this request, false when it cannot be posted or ten
    // seconds have passed. What the earlier requests posted in turn may still be waiting behind
    // the barrier, which is why Settle uses several.
    bool Barrier()
    {
        // Shared with the handler: it may still be returning when the wait ends.
        auto reached = std::make_shared<BarrierState>();
        // A message carries a bare pointer, so the shared state travels as a heap copy of the
        // shared_ptr. After a successful post it belongs to OnBarrier; after a failed one no
        // handler will run, so it is deleted here.
        auto* carried = new std::shared_ptr<BarrierState>(reached);
        if (!PostThreadMessage(WM_TEST_BARRIER, 0, reinterpret_cast<LPARAM>(carried))) {
            delete carried;
            return false;
        }
        std::unique_lock<std::mutex> lock(reached->mutex);
        // The predicate covers a handler that was done before the wait began, as well as wake-ups
        // without a cause.
        return reached->changed.wait_for(lock, std::chrono::seconds(10), [&] { return reached->done; });
    }

protected:
    struct BarrierState {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    void OnBarrier(WPARAM, LPARAM l)
    {
        // Declared before the lock, so the mutex is released first and the state freed after it.
        // That matters when Barrier has timed out and this is the last reference.
        std::unique_ptr<std::shared_ptr<BarrierState>> carried(reinterpret_cast<std::shared_ptr<BarrierState>*>(l));
        std::lock_guard<std::mutex> lock((*carried)->mutex);
        (*carried)->done = true;
        (*carried)->changed.notify_all();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestMediaThread, CTessMediaThread)
ON_THREAD_MESSAGE(WM_TEST_BARRIER, &CTestMediaThread::OnBarrier)
END_MESSAGE_MAP()

class MediaThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Passing null removes a value, so each test starts from the defaults whatever an earlier
        // one has written to the shared profile.
        for (const char* key : {"RecordFormat", "PauseJumpBack", "ScrollCaret2", "Recording Device ID", "AudioMeter",
                                "MonitorRecordData", "MonitorTime"})
            AfxGetAppProfile()->WriteProfileString("TessAudio", key, nullptr);
        // The status sequences below are those without the position reports of scrolling text
        // (on by default; its own test shows them).
        AfxGetAppProfile()->WriteProfileInt("TessAudio", "ScrollCaret2", 0);
        ASSERT_TRUE(m_wnd.Create(nullptr, "owner", 0, CRect(0, 0, 10, 10), nullptr, 0));
    }

    // Quit comes first because the running thread reports to the window and to m_levels, and both
    // must exist until it has ended.
    void TearDown() override
    {
        if (m_thread)
            m_thread->Quit();
        m_thread.reset();
        m_wnd.DestroyWindow();
    }

    void Start()
    {
        // Window and level handler are set before the test can send its first request, so no
        // status is posted without a receiver. The thread gets a plain pointer to m_levels, which
        // stays the property of the fixture.
        m_thread = std::make_shared<CTestMediaThread>();
        ASSERT_TRUE(m_thread->CreateThread());
        m_thread->SetCallbackWnd(m_wnd.GetSafeHwnd(), static_cast<int>(WM_MEDIA_STATUS));
        m_thread->RegisterCallbackHandler(&m_levels);
    }

    // Every request so far handled (also those the thread posted itself on the way), and every
    // status it posted delivered to the window.
    void Settle()
    {
        // A request may post another that lands behind the first barrier. The second barrier waits
        // for that one and the third for what it posts in turn, so follow-ups two deep are
        // covered.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_thread->Barrier());
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    std::vector<UINT> Statuses()
    {
        Settle();
        return m_wnd.Take();
    }

    // Ticks the devices step by step, each step handled before the next.
    void TickSettled(int steps)
    {
        // Without Settle after each tick the device could run out of queued buffers before the
        // thread has refilled them, and the status order would depend on timing.
        for (int i = 0; i < steps; ++i) {
            m_fake.Tick();
            Settle();
        }
    }

    // Ticks the devices one step at a time until the playback has stopped.
    int PlayToTheEnd(int limit = 200)
    {
        // Settle runs before the check, so the last statuses have reached the window when the loop
        // ends and callers can use Take directly. A playback that does not end in time gives back
        // the limit.
        int ticks = 0;
        for (; ticks < limit; ++ticks) {
            Settle();
            if (!m_thread->IsPauseEnabledPlay())
                break;
            m_fake.Tick();
        }
        return ticks;
    }

    // Members are destroyed from the bottom up: the thread first, then listener and window, then
    // the scope, and last the fake device the scope refers to.
    CFakeWaveBackend m_fake{1, 1};
    CWaveBackendScope m_scope{m_fake};
    CStatusWnd m_wnd;
    CLevels m_levels;
    std::shared_ptr<CTestMediaThread> m_thread;
};

using Codes = std::vector<UINT>;

// ---- Texts and settings -------------------------------------------------------------------------

TEST_F(MediaThread, StatusAndErrorTexts)
{
    Start();
    struct Row {
        int status;
        const char* text;
    };
    // 11 and 17 have no text although the thread does post them, after Erase and after opening a
    // dropbox file.
    for (const Row& r : std::initializer_list<Row>{{2, "Media finished playing"},
                                                   {3, "Media Recording..."},
                                                   {6, "Media recording paused"},
                                                   {9, "Media file closed"},
                                                   {10, "Seek position found"},
                                                   {12, "Media Error"},
                                                   {15, "Media Recording File Write Error"},
                                                   {0, "Unknown Status"},
                                                   {11, "Unknown Status"},
                                                   {17, "Unknown Status"},
                                                   {18, "Unknown Status"}})
        EXPECT_STREQ(r.text, m_thread->GetStatusString(r.status)) << r.status;
    // "%I:%M:%S %p" of the play time less the lag (UTC in the tests).
    m_thread->SetPlaybackLagTime(2);
    // The play time is still 0, so a lag of 2 seconds goes back past midnight to 11:59:58 PM. The
    // texts of 1 and 5 have two spaces before the bracket, those of 8 and 13 have one.
    EXPECT_STREQ("Media Stopped  (11:59:58 PM)", m_thread->GetStatusString(1));
    EXPECT_STREQ("Media Stopped (11:59:58 PM)", m_thread->GetStatusString(8));
    EXPECT_STREQ("Media play paused  (11:59:58 PM)", m_thread->GetStatusString(5));
    EXPECT_STREQ("Media Playing... (11:59:58 PM)", m_thread->GetStatusString(13));
    EXPECT_STREQ("Media Recording is sluggish (0, 0, 0, 0, 0, 0, 0)", m_thread->GetStatusString(14));

    EXPECT_STREQ("Media file could not be opened", CTessMediaThread::GetErrorString(1));
    EXPECT_STREQ("Dropbox media file was opened in read only mode", CTessMediaThread::GetErrorString(10));
    EXPECT_STREQ("Media unknown error", CTessMediaThread::GetErrorString(0));
    EXPECT_STREQ("Media unknown error", CTessMediaThread::GetErrorString(11));

    // GetLastError hands a code out once and resets it to 0, so the second call no longer sees the
    // 7.
    m_thread->HandleError(7);
    EXPECT_EQ(7, m_thread->GetLastError());
    EXPECT_EQ(0, m_thread->GetLastError());
    EXPECT_EQ((Codes{12}), Statuses());
}

TEST_F(MediaThread, SpeedPositionsAndFactors)
{
    Start();
    EXPECT_EQ(50, m_thread->GetPlaybackSpeedPosition());
    EXPECT_DOUBLE_EQ(1.0, m_thread->GetPlaybackSpeed());
    struct Row {
        int position;
        double factor;
    };
    // Below 50 the factor is position / 75 + 0.33, above it 1 + (position - 50) / 25. So 49 gives
    // 0.6533 + 0.33 = 0.9833, 51 gives 1.04 and 100 gives 3. Position 50 is exactly 1.0, not the
    // 0.9967 of the lower formula.
    for (const Row& r : {Row{0, 0.33}, Row{49, 49 / 25.0 / 3 + 0.33}, Row{50, 1.0}, Row{51, 1.04}, Row{100, 3.0}}) {
        m_thread->SetPlaybackSpeed(r.position, nullptr);
        EXPECT_EQ(r.position, m_thread->GetPlaybackSpeedPosition());
        EXPECT_DOUBLE_EQ(r.factor, m_thread->GetPlaybackSpeed()) << r.position;
        EXPECT_DOUBLE_EQ(r.factor, CTessMediaThread::SpeedFactorOfPosition(r.position));
    }
    EXPECT_NEAR(0.98333, CTessMediaThread::SpeedFactorOfPosition(49), 1e-5);
    m_thread->SetPlaybackSpeedFaster(nullptr);  // at 100
    EXPECT_EQ(100, m_thread->GetPlaybackSpeedPosition());
    // Positions outside 0 to 100 are ignored, not clamped: -1 leaves the 100 in place.
    m_thread->SetPlaybackSpeed(101, nullptr);
    m_thread->SetPlaybackSpeed(-1, nullptr);
    EXPECT_EQ(100, m_thread->GetPlaybackSpeedPosition());
    m_thread->SetPlaybackSpeed(0, nullptr);
    m_thread->SetPlaybackSpeedSlower(nullptr);
    EXPECT_EQ(0, m_thread->GetPlaybackSpeedPosition());
    m_thread->SetPlaybackSpeedFaster(nullptr);
    EXPECT_EQ(1, m_thread->GetPlaybackSpeedPosition());
    // Setting a factor directly leaves the position alone, so afterwards position 1 and factor
    // 1.25 do not match each other.
    EXPECT_DOUBLE_EQ(1.25, m_thread->SetPlaybackSpeed(1.25));
    EXPECT_DOUBLE_EQ(1.25, m_thread->GetPlaybackSpeed());
    EXPECT_EQ(1, m_thread->GetPlaybackSpeedPosition());
}

// ---- Opening, closing, deleting -----------------------------------------------------------------

TEST_F(MediaThread, ReadOnlyOpenReportsCodeTwoThenOpenedAndRefusesRecording)
{
    const std::string path = WriteDm("lesson.dm", {100, 101});
    // Another program holds the file and lets others only read it.
    HMMIO holder = mmioOpen(path.data(), nullptr, MMIO_READ | MMIO_DENYWRITE);
    ASSERT_TRUE(holder);
    Start();
    ASSERT_EQ(0, m_thread->OpenMediaFile(path.c_str(), 0));
    Settle();
    ASSERT_EQ(2u, m_wnd.statuses.size());
    // An error status does not always mean failure: the 12 with code 2 is followed by 8, and the
    // file can be played.
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 2)), m_wnd.statuses[0]);
    EXPECT_EQ((std::pair<UINT, LPARAM>(8, 0)), m_wnd.statuses[1]);
    m_wnd.statuses.clear();
    EXPECT_TRUE(m_thread->IsFileOpen());
    EXPECT_TRUE(m_thread->IsFileOpen(path.c_str()));
    EXPECT_TRUE(m_thread->IsPlayEnabled());
    EXPECT_FALSE(m_thread->IsRecordEnabled());
    EXPECT_EQ(2, m_thread->GetLastError());
    EXPECT_EQ(0, m_thread->GetLastError());
    // The refusal is silent, with no status and no input stream opened. IsRecordEnabled is the way
    // to find out beforehand.
    m_thread->Record();
    EXPECT_EQ(Codes{}, Statuses());
    EXPECT_EQ(0, m_fake.OpenCount(true));
    m_thread->CloseMediaFile();
    Settle();
    mmioClose(holder, 0);
}

TEST_F(MediaThread, OpenWhileOpenChangesNothingAndMissingFilesFail)
{
    const std::string a = WriteDm("a.dm", {100});
    const std::string b = WriteDm("b.dm", {200});
    Start();
    m_thread->OpenMediaFile(a.c_str(), 0);
    EXPECT_EQ((Codes{8}), Statuses());
    // To change files a caller has to close the first one; this request is dropped without a
    // status.
    m_thread->OpenMediaFile(b.c_str(), 0);
    EXPECT_EQ(Codes{}, Statuses());
    EXPECT_TRUE(m_thread->IsFileOpen(a.c_str()));
    EXPECT_FALSE(m_thread->IsFileOpen(b.c_str()));

    m_thread->CloseMediaFile();
    // Closing posts the stop codes of playback (1) and recording (16) even though neither was
    // running, and then 9.
    EXPECT_EQ((Codes{1, 16, 9}), Statuses());
    EXPECT_FALSE(m_thread->IsFileOpen());

    m_thread->OpenMediaFile((tesstest::NewDir("none") + "/missing.dm").c_str(), 0);
    Settle();
    ASSERT_EQ(1u, m_wnd.statuses.size());
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 1)), m_wnd.statuses[0]);
}

TEST_F(MediaThread, EraseDeletesTheMediaFile)
{
    const std::string path = WriteDm("gone.dm", {100});
    Start();
    m_thread->OpenMediaFile(path.c_str(), 0);
    EXPECT_EQ((Codes{8}), Statuses());
    EXPECT_EQ(0, m_thread->Erase());
    EXPECT_EQ((Codes{1, 16, 11}), Statuses());
    EXPECT_FALSE(m_thread->IsFileOpen());
    // ReadFile gives an empty string for a file that does not exist, which is how the deletion
    // shows here.
    EXPECT_EQ("", tesstest::ReadFile(path));
    m_thread->Erase();  // nothing left to delete
    Settle();
    // Two other codes come before the error, as they did before the 11 of the first Erase, so the
    // error is the third entry.
    ASSERT_EQ(3u, m_wnd.statuses.size());
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 7)), m_wnd.statuses[2]);
}

TEST_F(MediaThread, EraseOfATimeRangeRunsOnTheMediaThreadAndAnswers)
{
    const std::string path = WriteDm("range.dm", {100, 100, 101, 101, 102});
    Start();
    m_thread->OpenMediaFile(path.c_str(), 0);
    EXPECT_EQ((Codes{8}), Statuses());
    // The range includes its start and excludes its end: 100 and 101 are erased, 102 stays.
    // Erasing sets a record's time to 0 and keeps its place in the file. The call returns when the
    // work is done, so the file can be read without Settle.
    EXPECT_EQ(1, m_thread->Erase(CTime32(100), CTime32(102)));
    EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0, 0, 102}), TimesOf(ReadDm(path)));
    EXPECT_EQ(CTime32(100), m_thread->GetCurrentPlayTime());
    EXPECT_EQ((Codes{1, 16, 10}), Statuses());
    EXPECT_TRUE(m_thread->IsFileOpen());

    CTime32 t;
    // Records are counted from 0 with the erased ones included, so the fifth has index 4. Index 5
    // lies past the end and gives 0.
    EXPECT_EQ(1, m_thread->GetChunkHeaderTime(4, t));
    EXPECT_EQ(CTime32(102), t);
    EXPECT_EQ(0, m_thread->GetChunkHeaderTime(5, t));

    // A second no record carries: code 3, and back to the last position (100 is erased now, so
    // the file is opened afresh).
    EXPECT_EQ(0, m_thread->Erase(CTime32(150), CTime32(160)));
    Settle();
    ASSERT_GE(m_wnd.statuses.size(), 3u);
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 3)), m_wnd.statuses[2]);
    EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0, 0, 102}), TimesOf(ReadDm(path)));
}

// ---- Seeking and playback -----------------------------------------------------------------------

TEST_F(MediaThread, PlaybackAtNormalSpeedPlaysTheDecodedRecordsAndFinishes)
{
    const std::string path = WriteDm("six.dm", {100, 100, 101, 101, 102, 102});
    Start();
    m_thread->OpenMediaFile(path.c_str(), 0);
    m_thread->Seek(CTime32(100), 0);
    m_thread->Play();
    // Opened, position found, two buffers filled with a 13 for each, playback started. As two
    // buffers wait in the device, the 13s run ahead of what has been played.
    EXPECT_EQ((Codes{8, 10, 13, 13, 4}), Statuses());
    EXPECT_TRUE(m_thread->IsPlaying());
    EXPECT_EQ(CTime32(100), m_thread->GetCurrentPlayTime());
    PlayToTheEnd();
    // Each finished buffer is refilled with the next record: six records less the two queued at
    // the start leave four more 13s. Then 2 says that the data has run out and 1 that playback has
    // stopped.
    EXPECT_EQ((Codes{13, 13, 13, 13, 2, 1}), m_wnd.Take());
    EXPECT_EQ(CTime32(102), m_thread->GetCurrentPlayTime());

    const GSM610WAVEFORMAT gsm = Gsm11k();
    const WAVEFORMATEX pcm = Pcm11k();
    std::vector<BYTE> all;
    // The records are joined and decoded as one stream because the GSM decoder carries state from
    // block to block. Decoded one by one, they would not match the played samples.
    for (const DmRecord& r : ReadDm(path))
        all.insert(all.end(), r.data.begin(), r.data.end());
    EXPECT_EQ(Samples(Convert(&gsm.wfx, &pcm, all)), m_fake.Played());

    // Playback that stops on its own closes the file.
    EXPECT_FALSE(m_thread->IsFileOpen());
    EXPECT_FALSE(m_thread->IsStopEnabled());
    EXPECT_EQ(0, m_fake.StreamsOpen(false));

    const auto levels = m_levels.Take();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(std::make_pair('E', 1), levels.front());
    // One level above 0 for each of the six records, between the call that enables the meter and
    // the one that disables it.
    EXPECT_EQ(6, std::count_if(levels.begin(), levels.end(), [](auto& l) { return l.first == 'P' && l.second > 0; }));
    EXPECT_EQ(std::make_pair('E', 0), levels.back());
}

TEST_F(MediaThread, ErasedAndSingleRecordFilesEndAsThePartsSay)
{
    Start();
    // Every record erased: a stop follows at once, nothing is played, no "finished".
    m_thread->OpenMediaFile(WriteDm("erased.dm", {0, 0, 0}).c_str(), 0);
    m_thread->Play();
    // There is no 13, as no record was left to fill a buffer with.
    EXPECT_EQ((Codes{8, 4, 1}), Statuses());
    EXPECT_TRUE(m_fake.Played().empty());
    EXPECT_FALSE(m_thread->IsFileOpen());

    // One record: the first buffer plays it, the second finds nothing; "finished", then stopped.
    m_thread->OpenMediaFile(WriteDm("one.dm", {100}).c_str(), 0);
    m_thread->Play();
    EXPECT_EQ((Codes{8, 13, 4}), Statuses());
    PlayToTheEnd();
    EXPECT_EQ((Codes{2, 1}), m_wnd.Take());
    EXPECT_EQ(2560u, m_fake.Played().size());
}

TEST_F(MediaThread, AFailedSeekReportsCodeThreeAndClosesTheFile)
{
    Start();
    m_thread->OpenMediaFile(WriteDm("seek.dm", {100, 101, 103}).c_str(), 0);
    m_thread->Seek(CTime32(101), 0);
    EXPECT_EQ((Codes{8, 10}), Statuses());
    // A seek needs a record with exactly this second. 102 falls between 101 and 103, and the later
    // record is not taken in its place.
    m_thread->Seek(CTime32(102), 0);
    Settle();
    ASSERT_EQ(2u, m_wnd.statuses.size());
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 3)), m_wnd.statuses[0]);
    EXPECT_EQ(9u, m_wnd.statuses[1].first);
    EXPECT_FALSE(m_thread->IsFileOpen());
    EXPECT_EQ(3, m_thread->GetLastError());
}

// A record size the ".dm" reader still takes (1 MiB of mu-law) converts to more than a chunk of
// playback may hold: the play fails with the conversion error before anything is allocated.
using HostileMediaThread = MediaThread;

// The alias gives this test a suite name of its own with the same fixture.
TEST_F(HostileMediaThread, ARecordTooLargeToConvertFailsThePlay)
{
    // Each mu-law byte becomes one 16-bit sample, so 1,048,576 bytes of record grow to 2,097,152
    // bytes when converted.
    constexpr std::int32_t kRecord = 1024 * 1024;
    const WAVEFORMATEX mulaw{WAVE_FORMAT_MULAW, 1, 8000, 8000, 1, 8, 0};
    std::string s;
    Put32(s, 1);
    Put32(s, 8);
    Put32(s, sizeof(mulaw));
    Put32(s, kRecord);
    s.append(reinterpret_cast<const char*>(&mulaw), sizeof(mulaw));
    for (std::int32_t t : {100, 101}) {
        Put32(s, t);
        Put32(s, kRecord);
        s.append(std::size_t(kRecord), char(0x7F));
    }
    const std::string path = tesstest::NewDir("media") + "/big.dm";
    tesstest::WriteFile(path, s);
    Start();
    m_thread->OpenMediaFile(path.c_str(), 0);
    m_thread->Seek(CTime32(100), 0);
    m_thread->Play();
    Settle();
    const auto& st = m_wnd.statuses;
    EXPECT_NE(st.end(), std::find(st.begin(), st.end(), std::pair<UINT, LPARAM>(12, TESSMEDIA_ERR_CONVERT)));
    EXPECT_FALSE(m_thread->IsPlaying());
    EXPECT_TRUE(m_fake.Played().empty());
}

TEST_F(MediaThread, StopWhilePausedPostsOneStopAndClearsThePause)
{
    Start();
    // Stop is tried from both kinds of pause, since with 2 the output device is already closed and
    // with 0 it is merely halted. The codes have to be the same either way.
    for (int jumpBack : {2, 0}) {
        AfxGetAppProfile()->WriteProfileInt("TessAudio", "PauseJumpBack", jumpBack);
        m_thread->OpenMediaFile(WriteDm("pause.dm", {100, 100, 101, 101, 102, 102, 103, 103}).c_str(), 0);
        m_thread->Play();
        Statuses();
        // One tick ends one buffer, and refilling it gives the 13 in front of the pause codes.
        m_fake.Tick();
        m_thread->PausePlay();
        Settle();
        // With a jump back the pause closes the device (a stop status) and keeps the file.
        EXPECT_EQ(jumpBack ? (Codes{13, 1, 5}) : (Codes{13, 5}), m_wnd.Take()) << jumpBack;
        EXPECT_TRUE(m_thread->IsPausedPlay());
        EXPECT_FALSE(m_thread->IsPlaying());
        EXPECT_TRUE(m_thread->IsFileOpen());
        m_thread->Stop();
        EXPECT_EQ((Codes{16, 1}), Statuses()) << jumpBack;
        EXPECT_FALSE(m_thread->IsPausedPlay());
        EXPECT_FALSE(m_thread->IsPaused());
        EXPECT_FALSE(m_thread->IsPauseEnabledPlay());
        EXPECT_EQ(0, m_fake.StreamsOpen(false));
    }
}

TEST_F(MediaThread, PauseJumpBackReplaysFromTwoSecondsBeforeTheLastRecordPlayed)
{
    Start();
    const std::string path = WriteDm("jump.dm", {100, 100, 101, 101, 102, 102, 103, 103, 104, 104});
    const GSM610WAVEFORMAT gsm = Gsm11k();
    const WAVEFORMATEX pcm = Pcm11k();
    std::vector<BYTE> all;
    for (const DmRecord& r : ReadDm(path))
        all.insert(all.end(), r.data.begin(), r.data.end());
    const std::vector<short> decoded = Samples(Convert(&gsm.wfx, &pcm, all));
    // Cuts out the samples of one record: record 2 is samples 5120 to 7679.
    auto record = [&](int i) { return std::vector<short>(decoded.begin() + i * 2560, decoded.begin() + (i + 1) * 2560); };

    m_thread->OpenMediaFile(path.c_str(), 0);
    m_thread->Play();
    Settle();
    TickSettled(4);  // records 0..3 played, 4 and 5 queued: the last read is stamped 102
    EXPECT_EQ(CTime32(102), m_thread->GetCurrentPlayTime());
    m_wnd.Take();
    m_thread->PausePlay();
    EXPECT_EQ((Codes{1, 5}), Statuses());
    m_fake.ClearPlayed();
    m_thread->Play();  // resumes: seek to 100, play from there
    EXPECT_EQ((Codes{10, 13, 13, 4}), Statuses());
    EXPECT_TRUE(m_thread->IsPlaying());
    TickSettled(1);
    // Playback went on at 102 - 2 = 100, the first record. A new decoder starts there in the same
    // state as the one that decoded the whole file, so the samples can be compared exactly.
    EXPECT_EQ(record(0), m_fake.Played());
    m_thread->StopPlay();
    Settle();

    // Paused in place: the device resumes where it stopped, with no status on resume.
    AfxGetAppProfile()->WriteProfileInt("TessAudio", "PauseJumpBack", 0);
    m_thread->OpenMediaFile(path.c_str(), 0);
    m_thread->Play();
    Settle();
    TickSettled(2);
    m_thread->PausePlay();
    Settle();
    m_fake.ClearPlayed();
    TickSettled(3);
    EXPECT_TRUE(m_fake.Played().empty());
    m_wnd.Take();
    // PausePlay is a toggle, and this second call resumes.
    m_thread->PausePlay();
    EXPECT_EQ(Codes{}, Statuses());
    TickSettled(1);
    // Records 0 and 1 were played before the pause and the three ticks during it moved nothing, so
    // record 2 comes next.
    EXPECT_EQ(record(2), m_fake.Played());
}

TEST_F(MediaThread, SpeedPositionsOtherThanFiftyGoThroughTheTimeScaleStream)
{
    const std::string path = WriteDm("speed.dm", {100, 100, 100, 100, 101, 101, 101, 101, 102, 102});
    Start();
    struct Row {
        int position;
        double lo, hi;  // played samples over input samples
    };
    const double input = 10 * 2560;
    // The ratio to expect is 1 divided by the speed factor: 1 / 0.9833 = 1.017, 1 / 0.33 = 3.03
    // and 1 / 3 = 0.333. The limits leave some room around these values.
    for (const Row& r : {Row{49, 0.98, 1.05}, Row{0, 2.6, 3.1}, Row{100, 0.3, 0.36}}) {
        m_fake.ClearPlayed();
        m_thread->SetPlaybackSpeed(r.position, nullptr);
        m_thread->OpenMediaFile(path.c_str(), 0);
        m_thread->Play();
        PlayToTheEnd();
        const std::vector<short> played = m_fake.Played();
        const double ratio = double(played.size()) / input;
        EXPECT_GT(ratio, r.lo) << r.position;
        EXPECT_LT(ratio, r.hi) << r.position;
        // If the end of playback did not close the file, the open in the next round would be
        // ignored.
        EXPECT_FALSE(m_thread->IsFileOpen());
    }
    m_wnd.Take();
}

TEST_F(MediaThread, ScrollCaretAddsPositionStatusesAndNoOutputDeviceIsCodeFour)
{
    // On a new profile the text scrolls with the audio.
    AfxGetAppProfile()->WriteProfileString("TessAudio", "ScrollCaret2", nullptr);
    const std::string path = WriteDm("caret.dm", {100, 100, 101});
    Start();
    m_thread->OpenMediaFile(path.c_str(), 0);
    m_thread->Play();
    EXPECT_EQ((Codes{8, 7, 13, 13, 4}), Statuses());  // 0 -> 100, then 100 again
    PlayToTheEnd();
    // The third record moves the time from 100 to 101, which gives one more 7 ahead of its 13.
    EXPECT_EQ((Codes{7, 13, 2, 1}), m_wnd.Take());

    // The file still opens and posts 8; the device is needed at Play, so the error is the second
    // entry.
    m_fake.FailOpens(false, MMSYSERR_ALLOCATED);
    m_thread->OpenMediaFile(path.c_str(), 0);
    m_thread->Play();
    Settle();
    ASSERT_EQ(2u, m_wnd.statuses.size());
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 4)), m_wnd.statuses[1]);
    EXPECT_FALSE(m_thread->IsPauseEnabledPlay());
}

// ---- Recording ----------------------------------------------------------------------------------

class MediaRecording : public MediaThread {
protected:
    // The base SetUp removes RecordFormat, so the format has to be written after it.
    void SetUp() override
    {
        MediaThread::SetUp();
        GSM610WAVEFORMAT gsm = Gsm11k();
        AfxGetAppProfile()->WriteProfileBinary("TessAudio", "RecordFormat", reinterpret_cast<LPBYTE>(&gsm), sizeof(gsm));
        m_dir = tesstest::NewDir("rec");
    }

    // A new media file, with a backup when asked, recording.
    void StartRecording(bool backup)
    {
        Start();
        if (backup)
            m_thread->SetBackup((m_dir + "/lesson.bak.dm").c_str());
        m_thread->OpenMediaFile((m_dir + "/lesson.dm").c_str(), 1);
        m_thread->Record();
        // A failed ASSERT leaves this helper alone; the calling test goes on.
        ASSERT_EQ((Codes{8, 3}), Statuses());
    }

    // One captured buffer, handled, with the wall clock one second on.
    void Capture(int buffers = 1)
    {
        // The clock moves after Settle, so a buffer is stamped with the time before the step.
        // Starting at 1000, buffer i gets 1000 + i.
        for (int i = 0; i < buffers; ++i) {
            m_fake.Tick();
            Settle();
            m_clock.Advance(1000);
        }
    }

    // The scope refers to the clock and is therefore declared after it. TearDown ends the thread
    // before these members are destroyed, so it cannot read a clock that is gone.
    CManualClock m_clock{1000, 0};
    CClockScope m_clockScope{&m_clock};
    std::string m_dir;
};

TEST_F(MediaRecording, TheFirstTwoBuffersNeverReachTheFileAndTheBackupHoldsEveryChunk)
{
    StartRecording(true);
    EXPECT_EQ(11025u, m_fake.LastSpec(true).rate);
    // SetUp has removed the device ID, so the default applies: WAVE_MAPPER, which lets the system
    // choose the input.
    EXPECT_EQ(WAVE_MAPPER, m_fake.LastDeviceId(true));
    Capture(2);
    EXPECT_TRUE(ReadDm(m_dir + "/lesson.dm").empty());
    Capture(3);
    // The file is read while the recording goes on, so a chunk has to be in it as soon as it is
    // handled and not just after closing.
    const std::vector<DmRecord> main = ReadDm(m_dir + "/lesson.dm");
    // The dropped buffers were those of 1000 and 1001, so the times begin with the third buffer.
    EXPECT_EQ((std::vector<std::int32_t>{1002, 1003, 1004}), TimesOf(main));
    for (const DmRecord& r : main) {
        EXPECT_EQ(std::uint32_t(kGsmRecord), r.bytes);
        EXPECT_EQ(std::size_t(kGsmRecord), r.data.size());
    }
    const std::vector<DmRecord> backup = ReadDm(m_dir + "/lesson.bak.dm");
    ASSERT_EQ(main.size(), backup.size());
    for (std::size_t i = 0; i < main.size(); ++i) {
        EXPECT_EQ(main[i].time, backup[i].time);
        EXPECT_EQ(main[i].data, backup[i].data);
    }
    // The meter saw a level for every chunk written (a loud tone), none for the dropped ones.
    const auto levels = m_levels.Take();
    EXPECT_EQ(3, std::count_if(levels.begin(), levels.end(), [](auto& l) { return l.first == 'R' && l.second > 20; }));

    m_thread->StopRecord();
    EXPECT_EQ((Codes{16}), Statuses());
    EXPECT_FALSE(m_thread->IsRecording());
    EXPECT_EQ(0, m_fake.StreamsOpen(true));
    Capture(2);  // the device is closed: nothing more arrives
    EXPECT_EQ(3u, ReadDm(m_dir + "/lesson.dm").size());
}

TEST_F(MediaRecording, AnEmptyBufferIsQueuedAgainWithoutBeingWritten)
{
    StartRecording(false);
    // Two buffers are dropped at the start, so three captures make one record.
    Capture(3);
    ASSERT_EQ(1u, ReadDm(m_dir + "/lesson.dm").size());
    m_fake.ReturnCaptureBuffers();  // returned with 0 bytes recorded
    Settle();
    EXPECT_EQ(1u, ReadDm(m_dir + "/lesson.dm").size());
    // Had the empty buffers not been given back to the device, these ticks would add no records.
    Capture(2);  // both buffers are still in the device's queue
    EXPECT_EQ(3u, ReadDm(m_dir + "/lesson.dm").size());
}

TEST_F(MediaRecording, HandingOverToANewDropboxFileLosesNoChunk)
{
    StartRecording(false);
    // These are the two buffers dropped at the start, so chunk 0 below is the third one captured.
    Capture(2);
    const std::string first = m_dir + "/drop1.dm", second = m_dir + "/drop2.dm", third = m_dir + "/drop3.dm";
    // Two dropbox files can be open at once, and an index names the current one, on which
    // CloseCurrentDropboxFile acts. While both are open each chunk goes to both, so a hand-over
    // leaves no gap.
    m_thread->OpenNewDropboxFile(first.c_str());
    EXPECT_EQ((Codes{17}), Statuses());
    Capture(2);                                   // chunks 0, 1
    m_thread->OpenNewDropboxFile(second.c_str());  // the free slot; the index moves to the first
    Capture(2);                                   // chunks 2, 3 go to both
    m_thread->OpenNewDropboxFile(third.c_str());  // both slots taken: nothing opens, the index flips
    m_thread->OpenNewDropboxFile(third.c_str());  // flips back to the first
    // The single 17 belongs to the second file; the two calls for the third post nothing.
    EXPECT_EQ((Codes{17}), Statuses());
    EXPECT_EQ("", tesstest::ReadFile(third));
    // After one flip instead of two, this would close the second file and chunk 4 would go to the
    // first.
    m_thread->CloseCurrentDropboxFile();  // the first
    Capture(1);                           // chunk 4: the second only
    m_thread->StopRecord();
    Settle();

    const std::vector<DmRecord> main = ReadDm(m_dir + "/lesson.dm");
    ASSERT_EQ(5u, main.size());
    const std::vector<DmRecord> a = ReadDm(first), b = ReadDm(second);
    ASSERT_EQ(4u, a.size());
    ASSERT_EQ(3u, b.size());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(main[i].data, a[i].data);
    for (std::size_t i = 0; i < 3; ++i) {
        // The second file was opened after chunks 0 and 1, so its record i is record i + 2 of the
        // main file.
        EXPECT_EQ(main[i + 2].data, b[i].data);
        EXPECT_EQ(main[i + 2].time, b[i].time);
    }
    // The copies carry the media file's own format.
    EXPECT_EQ(tesstest::ReadFile(m_dir + "/lesson.dm").substr(0, 36), tesstest::ReadFile(second).substr(0, 36));

    m_thread->CloseMediaFile();  // closes the second dropbox file too
    Settle();
    m_wnd.Take();
    m_thread->OpenNewDropboxFile((m_dir + "/no/such/folder/x.dm").c_str());
    Settle();
    ASSERT_EQ(1u, m_wnd.statuses.size());
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 9)), m_wnd.statuses[0]);
}

TEST_F(MediaRecording, PauseToggleAndStopWhilePaused)
{
    AfxGetAppProfile()->WriteProfileInt("TessAudio", "Recording Device ID", 0);
    StartRecording(false);
    EXPECT_EQ(0u, m_fake.LastDeviceId(true));
    Capture(3);
    m_thread->PauseRecord();
    EXPECT_EQ((Codes{6}), Statuses());
    EXPECT_TRUE(m_thread->IsPausedRecord());
    Capture(2);  // a stopped device delivers nothing
    EXPECT_EQ(1u, ReadDm(m_dir + "/lesson.dm").size());
    m_thread->PauseRecord();
    EXPECT_EQ((Codes{3}), Statuses());
    Capture(1);
    // The first buffer after the pause is written: dropping two buffers belongs to the start of a
    // recording, not to resuming.
    EXPECT_EQ(2u, ReadDm(m_dir + "/lesson.dm").size());
    m_thread->PauseRecord();
    m_thread->StopRecord();
    EXPECT_EQ((Codes{6, 16}), Statuses());
    EXPECT_FALSE(m_thread->IsPausedRecord());
    EXPECT_FALSE(m_thread->IsRecording());
    EXPECT_EQ(0, m_fake.StreamsOpen(true));
}

// A clock whose milliseconds move on by one at every reading.
class CSteppingClock : public IClock {
public:
    // fetch_add returns the old value, so the readings are 100, 101, 102 and so on, whichever
    // thread makes them. The difference between two readings is thus the number of readings made
    // from one to the other.
    DWORD TickMs() override { return m_tick.fetch_add(1); }
    __time64_t Now() override { return 5000; }

private:
    std::atomic<DWORD> m_tick{100};
};

TEST_F(MediaRecording, MonitoringReportsSluggishChunksWithTheirTimingMarks)
{
    // Takes the place of m_clock in this test. Capture still advances m_clock, but that does not
    // change these readings.
    CSteppingClock clock;
    CClockScope scope(&clock);
    AfxGetAppProfile()->WriteProfileInt("TessAudio", "MonitorRecordData", 1);
    // With a limit of 0, a chunk that took a few milliseconds already counts as sluggish.
    AfxGetAppProfile()->WriteProfileInt("TessAudio", "MonitorTime", 0);
    StartRecording(false);
    Capture(3);
    // One 14 for three captures, as the dropped buffers report nothing. Its text gives the total,
    // five steps and the byte count: six readings make five steps of 1 ms, 5 in all, for 520
    // bytes.
    EXPECT_EQ((Codes{14}), m_wnd.Take());
    // Every reading is 1 ms on: t0, tc, tl, tw, td, tb.
    EXPECT_STREQ("Media Recording is sluggish (5, 1, 1, 1, 1, 1, 520)", m_thread->GetStatusString(14));

    // Without the meter the conversion and level marks are 0.
    m_levels.Take();
    m_thread->SetAudioMeter(0);
    Capture(1);
    // Switching the meter off takes out two readings. The four left make three steps, so the total
    // is 3, with 0 in the two places left out.
    EXPECT_EQ((Codes{14}), m_wnd.Take());
    EXPECT_STREQ("Media Recording is sluggish (3, 0, 0, 1, 1, 1, 520)", m_thread->GetStatusString(14));
    const auto levels = m_levels.Take();
    EXPECT_TRUE(std::none_of(levels.begin(), levels.end(), [](auto& l) { return l.first == 'R' && l.second; }));
}

TEST_F(MediaRecording, NoInputDeviceIsCodeFive)
{
    m_fake.FailOpens(true, MMSYSERR_ALLOCATED);
    Start();
    m_thread->OpenMediaFile((m_dir + "/lesson.dm").c_str(), 1);
    m_thread->Record();
    Settle();
    ASSERT_EQ(2u, m_wnd.statuses.size());
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 5)), m_wnd.statuses[1]);
    EXPECT_FALSE(m_thread->IsRecording());
}

TEST_F(MediaRecording, ARecordingSurvivesAFailedSeek)
{
    StartRecording(true);
    Capture(3);
    // No record carries the time 50. Without a recording such a seek closes the file and posts 9;
    // here the error is the single status and the file stays open.
    m_thread->Seek(CTime32(50), 0);
    Settle();
    ASSERT_EQ(1u, m_wnd.statuses.size());
    EXPECT_EQ((std::pair<UINT, LPARAM>(12, 3)), m_wnd.statuses[0]);
    m_wnd.Take();
    EXPECT_TRUE(m_thread->IsRecording());
    EXPECT_TRUE(m_thread->IsFileOpen());
    Capture(2);
    EXPECT_EQ(3u, ReadDm(m_dir + "/lesson.dm").size());
    EXPECT_EQ(3u, ReadDm(m_dir + "/lesson.bak.dm").size());
}

// ---- Adding a part, ending the thread -----------------------------------------------------------

TEST_F(MediaThread, AddAPartCopiesTheSourceAndDeletesItOnlyAfterACompleteCopy)
{
    const std::string dir = tesstest::NewDir("part");
    std::string source(3000, '\0');
    // A changing pattern makes shifted or missing bytes show, which a single repeated value would
    // not.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>('a' + i % 26);
    tesstest::WriteFile(dir + "/part.tmp", source);
    tesstest::WriteFile(dir + "/target.dm", std::string(100, 'x'));
    Start();
    auto post = [&](const std::string& src, int offset, const std::string& target) {
        // Both objects are on the heap because the request is handled later on the other thread;
        // their pointers go over with the message.
        auto* part = new CTessMediaAddPart{src.c_str(), offset};
        ASSERT_TRUE(m_thread->PostThreadMessage(WM_TESSMEDIA_ADDPART, reinterpret_cast<WPARAM>(part),
                                                reinterpret_cast<LPARAM>(new CString(target.c_str()))));
        Settle();
    };
    post(dir + "/part.tmp", 40, dir + "/target.dm");
    // The bytes before the offset stay and the source is written from there on, over the old 60
    // behind it: 40 + 3000 = 3040 bytes.
    EXPECT_EQ(std::string(40, 'x') + source, tesstest::ReadFile(dir + "/target.dm"));
    EXPECT_EQ("", tesstest::ReadFile(dir + "/part.tmp"));

    // A target that cannot be written keeps the source.
    tesstest::WriteFile(dir + "/part.tmp", source);
    post(dir + "/part.tmp", 0, dir + "/missing/target.dm");
    EXPECT_EQ(source, tesstest::ReadFile(dir + "/part.tmp"));
    EXPECT_EQ(Codes{}, Statuses());
}

TEST_F(MediaThread, QuitEndsTheThreadAndLaterRequestsFail)
{
    // A request returns 0 when it was queued and 1 when there is no thread to take it. From Quit,
    // 1 means that the thread has ended.
    auto never = std::make_shared<CTessMediaThread>();
    EXPECT_EQ(1, never->Quit());  // never started: at once
    EXPECT_EQ(1, never->Record());

    Start();
    m_thread->OpenMediaFile(WriteDm("q.dm", {100}).c_str(), 0);
    Settle();
    EXPECT_TRUE(m_thread->IsThreadRunning());
    m_wnd.Take();
    EXPECT_EQ(1, m_thread->Quit());
    EXPECT_FALSE(m_thread->IsThreadRunning());
    EXPECT_FALSE(m_thread->IsThreadAlive());
    EXPECT_EQ(1, m_thread->Play());
    EXPECT_EQ(1, m_thread->OpenMediaFile("x.dm", 0));
    // The range erase runs here once the thread has gone.
    EXPECT_EQ(0, m_thread->Erase(CTime32(5), CTime32(6)));
    QApplication::processEvents();
    EXPECT_TRUE(m_wnd.statuses.empty());  // no window after Quit
}

// ---- The real backend ---------------------------------------------------------------------------

TEST(MediaThreadAlsa, PlaysAShortFileThroughTheNullDeviceAndEndsByItself)
{
    // This test stands outside the fixture, which would install the fake device, so it sets up
    // profile, window and thread itself.
    AfxGetAppProfile()->WriteProfileInt("TessAudio", "ScrollCaret2", 0);  // no position reports
    std::unique_ptr<tessaudio::IWaveBackend> alsa = tessaudio::CreateAlsaWaveBackend("null", "null");
    CWaveBackendScope scope(*alsa);
    {
        const WAVEFORMATEX pcm = Pcm11k();
        // Opening the device once shows whether it can be used on this machine; if not, the test
        // is skipped and does not fail. The handle is closed again before the media thread opens
        // its own.
        HWAVEOUT probe = nullptr;
        const MMRESULT r = waveOutOpen(&probe, WAVE_MAPPER, &pcm, 0, 0, CALLBACK_NULL);
        if (r != MMSYSERR_NOERROR)
            GTEST_SKIP() << "ALSA's \"null\" PCM cannot be opened here (MMRESULT " << r << ")";
        waveOutClose(probe);
    }
    const std::string path = WriteDm("null.dm", {100, 100, 101, 101, 102});
    CStatusWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "owner", 0, CRect(0, 0, 10, 10), nullptr, 0));
    auto thread = std::make_shared<CTessMediaThread>();
    ASSERT_TRUE(thread->CreateThread());
    thread->SetCallbackWnd(wnd.GetSafeHwnd(), static_cast<int>(WM_MEDIA_STATUS));
    thread->OpenMediaFile(path.c_str(), 0);
    thread->Play();
    QElapsedTimer timer;
    timer.start();
    auto stopped = [&] { return !wnd.statuses.empty() && wnd.statuses.back().first == TESSMEDIA_STOPPED; };
    // Pumping events delivers the statuses to the window. The limit of 20 seconds ends the loop if
    // playback never stops.
    while (!stopped() && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(stopped());
    // Two buffers are filled before the start and three after it, one for each of the five
    // records. The order is that of the fake device, though buffers now end in their own time.
    EXPECT_EQ((Codes{8, 13, 13, 4, 13, 13, 13, 2, 1}), wnd.Take());
    EXPECT_FALSE(thread->IsFileOpen());
    thread->Quit();
    wnd.DestroyWindow();
}

}  // namespace
