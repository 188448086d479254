/*
 * Drives the waveOut and waveIn calls against a backend that CWaveBackendScope puts in place for
 * the length of a test. With the fake backend, sound moves when the test calls Tick, so what has
 * been played or recorded at each check is exact; the last test runs on ALSA and has to wait
 * instead. Notices records the callbacks, and its list shows their order. A buffer goes through
 * fixed steps: prepare, queue, come back by playing, filling or a reset, then unprepare before the
 * device closes.
 */
#include "audio/wave.h"
#include "audio/wavebackend.h"

#include "afx/thread.h"
#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace tessaudio;

namespace {

WAVEFORMATEX Pcm16(WORD channels, DWORD rate)
{
    const WORD align = static_cast<WORD>(channels * 2);
    // In field order: tag, channels, rate, bytes a second, block align, bits, cbSize. Mono at
    // 11025 Hz gives 22050 bytes a second and a block of 2.
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
}

GSM610WAVEFORMAT Gsm11k()
{
    GSM610WAVEFORMAT gsm{};
    // A GSM 6.10 block is 65 bytes for 320 samples, so the byte rate is 11025 * 65 / 320 = 2239,
    // rounded down; cbSize is 2 for wSamplesPerBlock.
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    return gsm;
}

// Notices of CALLBACK_FUNCTION devices, as (message, header) in order.
struct Notices {
    // Guards list, because a backend may call back from a thread of its own while the test reads.
    // The direct reads of list in the tests come after the device is closed.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<UINT, WAVEHDR*>> list;

    // A static member, because the wave calls take a plain function address; the Notices object
    // travels as the instance value given at open.
    static void CALLBACK_Out(HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR)
    {
        reinterpret_cast<Notices*>(instance)->Add(msg, reinterpret_cast<WAVEHDR*>(p1));
    }
    static void CALLBACK_In(HWAVEIN, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR)
    {
        reinterpret_cast<Notices*>(instance)->Add(msg, reinterpret_cast<WAVEHDR*>(p1));
    }
    void Add(UINT msg, WAVEHDR* h)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            list.push_back({msg, h});
        }
        changed.notify_all();
    }
    std::vector<UINT> Messages()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<UINT> m;
        for (auto& n : list)
            m.push_back(n.first);
        return m;
    }
    // Waits (at most ten seconds, a bound for a broken build only) for count notices of msg.
    bool WaitFor(UINT msg, std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate counts over the whole list, so notices that came before the wait count
        // too; false means the ten seconds ran out first.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::size_t(std::count_if(list.begin(), list.end(), [&](auto& n) { return n.first == msg; })) >= count;
        });
    }
};

// A header over its own samples. hdr points into the vector's storage, so samples must not be
// resized, and the Buffer has to outlive its time in the queue.
struct Buffer {
    std::vector<short> samples;
    WAVEHDR hdr;
    explicit Buffer(std::vector<short> s) : samples(std::move(s))
    {
        hdr.lpData = reinterpret_cast<LPSTR>(samples.data());
        hdr.dwBufferLength = DWORD(samples.size() * 2);
    }
};

// Consecutive values, so that buffers cut from one count, such as Ramp(0, 100) and Ramp(100, 50),
// add up to Ramp(0, 150) only when they play in order and without gaps.
std::vector<short> Ramp(int from, int count)
{
    std::vector<short> v(count);
    for (int i = 0; i < count; ++i)
        v[i] = static_cast<short>(from + i);
    return v;
}

TEST(WaveOut, FakeDevicePlaysQueuedBuffersInOrderAndReturnsThem)
{
    CFakeWaveBackend fake(2, 1);
    CWaveBackendScope scope(fake);
    EXPECT_EQ(2u, waveOutGetNumDevs());
    WAVEOUTCAPS caps;
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutGetDevCaps(1, &caps, sizeof(caps)));
    EXPECT_STREQ("Test Output 2", caps.szPname);
    EXPECT_EQ(MMSYSERR_BADDEVICEID, waveOutGetDevCaps(2, &caps, sizeof(caps)));

    Notices n;
    const WAVEFORMATEX wfx = Pcm16(1, 11025);
    HWAVEOUT h = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&h, WAVE_MAPPER, &wfx, DWORD_PTR(&Notices::CALLBACK_Out), DWORD_PTR(&n), CALLBACK_FUNCTION));
    Buffer a(Ramp(0, 100)), b(Ramp(100, 50)), c(Ramp(150, 10));
    EXPECT_EQ(WAVERR_UNPREPARED, waveOutWrite(h, &a.hdr, sizeof(WAVEHDR)));
    for (Buffer* x : {&a, &b, &c})
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(h, &x->hdr, sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(h, &a.hdr, sizeof(WAVEHDR)));
    EXPECT_EQ(MMSYSERR_INVALPARAM, waveOutWrite(h, &a.hdr, sizeof(WAVEHDR)));  // already queued
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(h, &b.hdr, sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(h, &c.hdr, sizeof(WAVEHDR)));
    EXPECT_EQ(WAVERR_STILLPLAYING, waveOutUnprepareHeader(h, &a.hdr, sizeof(WAVEHDR)));

    // One tick finishes one buffer whatever its length: here the 100 samples of a, later the 50 of
    // b.
    fake.Tick();
    EXPECT_EQ(Ramp(0, 100), fake.Played());
    EXPECT_TRUE(a.hdr.dwFlags & WHDR_DONE);
    EXPECT_FALSE(b.hdr.dwFlags & WHDR_DONE);

    // A paused device plays nothing; restarted it goes on where it was.
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutPause(h));
    fake.Tick(3);
    EXPECT_EQ(100u, fake.Played().size());
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutRestart(h));
    fake.Tick();
    EXPECT_EQ(Ramp(0, 150), fake.Played());

    // c is still queued, so the close is refused and the handle stays usable for the reset that
    // follows.
    EXPECT_EQ(WAVERR_STILLPLAYING, waveOutClose(h));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutReset(h));  // returns c unplayed
    EXPECT_TRUE(c.hdr.dwFlags & WHDR_DONE);
    EXPECT_EQ(150u, fake.Played().size());
    for (Buffer* x : {&a, &b, &c})
        EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(h, &x->hdr, sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutClose(h));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, waveOutClose(h));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, waveOutReset(h));

    // c gets its WOM_DONE from the reset, so three come, in the order of writing. Entry 0 is
    // WOM_OPEN, which is why the headers start at index 1.
    EXPECT_EQ((std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_DONE, WOM_DONE, WOM_CLOSE}), n.Messages());
    EXPECT_EQ(&a.hdr, n.list[1].second);
    EXPECT_EQ(&b.hdr, n.list[2].second);
    EXPECT_EQ(&c.hdr, n.list[3].second);
    EXPECT_EQ(0, fake.StreamsOpen(false));
}

TEST(WaveOut, OpenRefusalsAndThreadNotices)
{
    CFakeWaveBackend fake(1, 1);
    CWaveBackendScope scope(fake);
    const GSM610WAVEFORMAT gsm = Gsm11k();
    const WAVEFORMATEX pcm = Pcm16(1, 11025);
    HWAVEOUT h = nullptr;
    // A compressed format needs the mapper (or WAVE_MAPPED); a device id alone takes PCM only.
    EXPECT_EQ(WAVERR_BADFORMAT, waveOutOpen(&h, 0, &gsm.wfx, 0, 0, CALLBACK_NULL));
    // A query answers whether the format would open and creates no device, so a null handle
    // pointer is allowed.
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutOpen(nullptr, 0, &gsm.wfx, 0, 0, WAVE_MAPPED | WAVE_FORMAT_QUERY));
    EXPECT_EQ(MMSYSERR_BADDEVICEID, waveOutOpen(&h, 1, &pcm, 0, 0, CALLBACK_NULL));
    EXPECT_EQ(MMSYSERR_INVALFLAG, waveOutOpen(&h, 0, &pcm, 0, 0, CALLBACK_WINDOW));
    WAVEFORMATEX odd = pcm;
    // Mono 16-bit needs 1 * 16 / 8 = 2, so a block align of 3 contradicts the other fields.
    odd.nBlockAlign = 3;
    EXPECT_EQ(WAVERR_BADFORMAT, waveOutOpen(&h, WAVE_MAPPER, &odd, 0, 0, CALLBACK_NULL));
    fake.FailOpens(false, MMSYSERR_ALLOCATED);
    EXPECT_EQ(MMSYSERR_ALLOCATED, waveOutOpen(&h, WAVE_MAPPER, &pcm, 0, 0, CALLBACK_NULL));
    fake.FailOpens(false, MMSYSERR_NOERROR);
    // Neither the refusals nor the query may have opened a stream in the backend.
    EXPECT_EQ(0, fake.OpenCount(false));

    // CALLBACK_THREAD: the notices arrive in the thread's queue with the handle in wParam.
    AfxCreateThreadQueue();
    // The queue has to exist before the open, because MM_WOM_OPEN is the first notice expected in
    // it. It is read after the close, so that MM_WOM_CLOSE is in it too.
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&h, WAVE_MAPPER, &pcm, GetCurrentThreadId(), 0, CALLBACK_THREAD));
    Buffer a(Ramp(0, 10));
    waveOutPrepareHeader(h, &a.hdr, sizeof(WAVEHDR));
    waveOutWrite(h, &a.hdr, sizeof(WAVEHDR));
    fake.Tick();
    waveOutUnprepareHeader(h, &a.hdr, sizeof(WAVEHDR));
    waveOutClose(h);
    std::vector<AFX_THREADMSG> got;
    AFX_THREADMSG m;
    while (AfxPeekThreadMessage(&m))
        got.push_back(m);
    AfxDestroyThreadQueue();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(MM_WOM_OPEN, got[0].message);
    EXPECT_EQ(MM_WOM_DONE, got[1].message);
    EXPECT_EQ(reinterpret_cast<WPARAM>(h), got[1].wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(&a.hdr), got[1].lParam);
    EXPECT_EQ(MM_WOM_CLOSE, got[2].message);

    // Handles are never reused.
    HWAVEOUT h2 = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&h2, WAVE_MAPPER, &pcm, 0, 0, CALLBACK_NULL));
    EXPECT_NE(h, h2);
    waveOutClose(h2);
}

TEST(WaveIn, FakeCaptureFillsWholeBlocksOfTheFormatFromTheSignal)
{
    CFakeWaveBackend fake(1, 1);
    CWaveBackendScope scope(fake);
    fake.SetSignal(500, 10000);
    Notices n;
    const GSM610WAVEFORMAT gsm = Gsm11k();
    HWAVEIN h = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&h, 0, &gsm.wfx, DWORD_PTR(&Notices::CALLBACK_In), DWORD_PTR(&n),
                                           WAVE_MAPPED | CALLBACK_FUNCTION));
    EXPECT_EQ(11025u, fake.LastSpec(true).rate);
    std::vector<char> b1(520 + 30), b2(520);  // b1 holds 8 blocks and 30 bytes that stay unused
    WAVEHDR h1{}, h2{};
    h1.lpData = b1.data();
    h1.dwBufferLength = DWORD(b1.size());
    h2.lpData = b2.data();
    h2.dwBufferLength = DWORD(b2.size());
    for (WAVEHDR* x : {&h1, &h2}) {
        ASSERT_EQ(MMSYSERR_NOERROR, waveInPrepareHeader(h, x, sizeof(WAVEHDR)));
        ASSERT_EQ(MMSYSERR_NOERROR, waveInAddBuffer(h, x, sizeof(WAVEHDR)));
    }
    fake.Tick();  // not started: nothing
    EXPECT_FALSE(h1.dwFlags & WHDR_DONE);
    ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(h));
    // One tick fills h1 with whole blocks: 550 / 65 gives 8 blocks, 520 bytes, and the other 30
    // cannot hold a ninth.
    fake.Tick();
    ASSERT_TRUE(h1.dwFlags & WHDR_DONE);
    EXPECT_EQ(520u, h1.dwBytesRecorded);

    // The recorded blocks decode to the signal: GSM keeps a 500 Hz tone's energy.
    HACMSTREAM s = nullptr;
    WAVEFORMATEX pcm = Pcm16(1, 11025);
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamOpen(&s, nullptr, const_cast<LPWAVEFORMATEX>(&gsm.wfx), &pcm, nullptr, 0, 0, 0));
    std::vector<short> decoded(2560);
    ACMSTREAMHEADER ash;
    ash.pbSrc = reinterpret_cast<LPBYTE>(b1.data());
    ash.cbSrcLength = 520;
    ash.pbDst = reinterpret_cast<LPBYTE>(decoded.data());
    ash.cbDstLength = DWORD(decoded.size() * 2);
    acmStreamPrepareHeader(s, &ash, 0);
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamConvert(s, &ash, ACM_STREAMCONVERTF_BLOCKALIGN));
    acmStreamUnprepareHeader(s, &ash, 0);
    acmStreamClose(s, 0);
    double energy = 0;
    // The first two blocks (640 samples) are left out, so the level is taken from the tone after
    // the codec's start. A sine with a peak of 10000 has an RMS near 7071, which leaves the 3000
    // bound wide room for coding loss.
    for (std::size_t i = 640; i < decoded.size(); ++i)
        energy += double(decoded[i]) * decoded[i];
    EXPECT_GT(std::sqrt(energy / (decoded.size() - 640)), 3000.0);

    // Stop returns a buffer only when it holds data; empty ones stay queued until reset.
    ASSERT_EQ(MMSYSERR_NOERROR, waveInStop(h));
    EXPECT_FALSE(h2.dwFlags & WHDR_DONE);
    EXPECT_EQ(WAVERR_STILLPLAYING, waveInClose(h));
    ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(h));
    fake.ReturnCaptureBuffers();  // handed back as it is: empty
    EXPECT_TRUE(h2.dwFlags & WHDR_DONE);
    EXPECT_EQ(0u, h2.dwBytesRecorded);
    // Nothing is queued by now, so this reset adds no notice, which the two WIM_DATA entries in
    // the list below confirm.
    ASSERT_EQ(MMSYSERR_NOERROR, waveInReset(h));
    for (WAVEHDR* x : {&h1, &h2})
        EXPECT_EQ(MMSYSERR_NOERROR, waveInUnprepareHeader(h, x, sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveInClose(h));
    EXPECT_EQ((std::vector<UINT>{WIM_OPEN, WIM_DATA, WIM_DATA, WIM_CLOSE}), n.Messages());
}

// The real backend on ALSA's "null" device: it opens, takes every buffer and closes.
TEST(WaveOut, AlsaNullDevicePlaysAndEndsByItself)
{
    // Declared before the scope and so destroyed after it, which keeps the backend alive for as
    // long as the scope refers to it.
    std::unique_ptr<IWaveBackend> alsa = CreateAlsaWaveBackend("null", "null");
    CWaveBackendScope scope(*alsa);
    const WAVEFORMATEX pcm = Pcm16(1, 11025);
    Notices n;
    HWAVEOUT h = nullptr;
    const MMRESULT r = waveOutOpen(&h, WAVE_MAPPER, &pcm, DWORD_PTR(&Notices::CALLBACK_Out), DWORD_PTR(&n), CALLBACK_FUNCTION);
    if (r != MMSYSERR_NOERROR)
        GTEST_SKIP() << "ALSA's \"null\" PCM cannot be opened here (MMRESULT " << r << ")";
    std::vector<short> tone = audiotest::TestSignal(11025, 0.6, 1);
    Buffer a(std::vector<short>(tone.begin(), tone.begin() + 3300)), b(std::vector<short>(tone.begin() + 3300, tone.end()));
    for (Buffer* x : {&a, &b})
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(h, &x->hdr, sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(h, &a.hdr, sizeof(WAVEHDR)));
    // A pause holds the rest until the restart.
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutPause(h));
    // A write during the pause is accepted and queues behind a.
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(h, &b.hdr, sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutRestart(h));
    // There is no tick here: the buffers come back in the backend's own time, so the test blocks
    // until both notices are in before it unprepares the headers.
    ASSERT_TRUE(n.WaitFor(WOM_DONE, 2));
    for (Buffer* x : {&a, &b})
        EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(h, &x->hdr, sizeof(WAVEHDR)));
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(h));
    EXPECT_EQ((std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_DONE, WOM_CLOSE}), n.Messages());
}

}  // namespace
