// The waveform devices over ALSA: one PCM per open device, driven by a thread of its own that
// alone calls into the PCM (non-blocking, waiting in poll), so the owner's calls never block on
// the sound system.
#include "audio/wavebackend.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <thread>

namespace tessaudio {

namespace {

constexpr unsigned kLatencyUs = 100000;   // what the sound system buffers
// Frames asked for in one read or write; stop and discard are looked at between these calls. At
// 22,050 Hz, 512 frames last about 23 ms.
constexpr snd_pcm_uframes_t kPeriodFrames = 512;
// A wake-up signals the condition variable only and does not end snd_pcm_wait, so this limits how
// long a stop or a discard can go unnoticed there.
constexpr int kPollMs = 50;

struct AlsaDevice {
    WaveDeviceDesc desc;
    CString pcm;
};

// A card whose control interface does not open, and a device without the wanted direction, are
// left out and take no position. The position in the result is the id that Open looks up in a list
// built anew, so listing and opening must share this walk and its order.
std::vector<AlsaDevice> ListDevices(bool capture)
{
    std::vector<AlsaDevice> list;
    const snd_pcm_stream_t dir = capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        CString ctlName;
        ctlName.Format("hw:%d", card);
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, ctlName, 0) < 0)
            continue;
        snd_ctl_card_info_t* cardInfo = nullptr;
        snd_ctl_card_info_alloca(&cardInfo);
        CString cardName = snd_ctl_card_info(ctl, cardInfo) == 0 ? snd_ctl_card_info_get_name(cardInfo) : "";
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            snd_pcm_info_t* info = nullptr;
            snd_pcm_info_alloca(&info);
            snd_pcm_info_set_device(info, static_cast<unsigned>(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, dir);
            if (snd_ctl_pcm_info(ctl, info) < 0)
                continue;
            AlsaDevice d;
            d.desc.name = cardName + ": " + snd_pcm_info_get_name(info);
            // Card 1, device 0 gives "plughw:1,0". The plug layer converts formats and rates that
            // the hardware itself does not take, which a plain "hw:" name would not.
            d.pcm.Format("plughw:%d,%d", card, device);
            list.push_back(d);
        }
        snd_ctl_close(ctl);
    }
    return list;
}

MMRESULT ResultOf(int err)
{
    // ALSA reports errors as negated errno values, so err has to be passed on with its sign.
    switch (-err) {
    case EBUSY: return MMSYSERR_ALLOCATED;
    case EINVAL: return WAVERR_BADFORMAT;
    case ENOMEM: return MMSYSERR_NOMEM;
    default: return MMSYSERR_NOTENABLED;
    }
}

class CAlsaStream final : public IWaveStream {
public:
    // Takes ownership of pcm, which the destructor closes; the host is only referenced and must
    // outlive the stream. The thread starts in the body, once the other members are initialised,
    // and may call the host before Open has handed the stream back.
    CAlsaStream(snd_pcm_t* pcm, bool capture, WORD channels, IWaveDeviceHost& host)
        : m_pcm(pcm), m_capture(capture), m_channels(channels), m_host(host), m_frames(kPeriodFrames * channels)
    {
        m_thread = std::thread([this] { m_capture ? CaptureLoop() : PlaybackLoop(); });
    }

    ~CAlsaStream() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        // The thread uses m_pcm up to its last drop or drain, so it must have ended before the PCM
        // is closed.
        m_thread.join();
        snd_pcm_close(m_pcm);
    }

    void Wake(bool discard) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Or-ed in, so that a later Wake(false) cannot cancel a discard the thread has not yet
            // seen; TakeDiscard is what clears it.
            m_discard = m_discard || discard;
            m_woken = true;
        }
        m_wake.notify_all();
    }

    void Pause(bool paused) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pauseWanted = paused;
            m_woken = true;
        }
        m_wake.notify_all();
    }

private:
    // Waits for a wake-up (or kPollMs); true when the stream is to stop.
    bool Idle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The flag keeps a wake-up that arrives before the wait begins: the predicate is then true
        // at once. It is cleared under the same lock, while m_stop stays set for good.
        m_wake.wait_for(lock, std::chrono::milliseconds(kPollMs), [&] { return m_stop || m_woken; });
        m_woken = false;
        return m_stop;
    }

    bool Stopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }

    bool TakeDiscard()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool d = m_discard;
        m_discard = false;
        return d;
    }

    // Holds or releases what the PCM still has to play: paused in place where the device can,
    // else dropped (a restart then goes on with the next frames).
    void ApplyPause()
    {
        bool wanted;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wanted = m_pauseWanted;
        }
        if (wanted == m_paused)
            return;
        m_paused = wanted;
        // The state is checked because only a running PCM can be paused and only a paused one
        // released. After a discard during a pause the PCM is merely prepared, so releasing it
        // needs no call and the next write goes ahead.
        if (m_canPause && snd_pcm_state(m_pcm) == (wanted ? SND_PCM_STATE_RUNNING : SND_PCM_STATE_PAUSED)) {
            snd_pcm_pause(m_pcm, wanted ? 1 : 0);
        } else if (wanted) {
            snd_pcm_drop(m_pcm);
            snd_pcm_prepare(m_pcm);
        }
    }

    void PlaybackLoop()
    {
        snd_pcm_hw_params_t* params = nullptr;
        snd_pcm_hw_params_alloca(&params);
        m_canPause = snd_pcm_hw_params_current(m_pcm, params) == 0 && snd_pcm_hw_params_can_pause(params);
        while (!Stopping()) {
            if (TakeDiscard()) {
                snd_pcm_drop(m_pcm);
                snd_pcm_prepare(m_pcm);
            }
            ApplyPause();
            const std::size_t n = m_host.PullFrames(m_frames.data(), kPeriodFrames);
            if (n == 0) {
                if (Idle())
                    break;
                continue;
            }
            std::size_t done = 0;
            while (done < n && !Stopping()) {
                // A reset that arrives in mid-chunk also gives up the frames already pulled but
                // not yet written; otherwise they would sound after the reset.
                if (TakeDiscard()) {
                    snd_pcm_drop(m_pcm);
                    snd_pcm_prepare(m_pcm);
                    break;
                }
                // Counts are in frames but the buffer holds samples, hence the factor: in stereo,
                // with 200 frames done, writing goes on at sample 400.
                const snd_pcm_sframes_t w = snd_pcm_writei(m_pcm, m_frames.data() + done * m_channels, n - done);
                if (w == -EAGAIN) {
                    snd_pcm_wait(m_pcm, kPollMs);
                } else if (w < 0) {
                    // A recovered underrun or suspend leaves done as it was, so the same frames
                    // are tried again. If recovery fails, the rest of the chunk is given up.
                    if (snd_pcm_recover(m_pcm, static_cast<int>(w), 1) < 0)
                        break;
                } else {
                    done += static_cast<std::size_t>(w);
                }
            }
        }
        // What was handed over plays out unless the owner reset the device.
        if (TakeDiscard()) {
            snd_pcm_drop(m_pcm);
        } else {
            // In non-blocking mode drain would return at once with -EAGAIN and the close would cut
            // off the tail, so the PCM is made blocking first.
            snd_pcm_nonblock(m_pcm, 0);
            snd_pcm_drain(m_pcm);
        }
    }

    void CaptureLoop()
    {
        bool running = false;
        while (!Stopping()) {
            if (!m_host.IsRunning()) {
                if (running) {
                    snd_pcm_drop(m_pcm);
                    running = false;
                }
                // Stopping has already dropped the recorded data, so a pending discard is simply
                // used up.
                TakeDiscard();
                if (Idle())
                    break;
                continue;
            }
            if (!running) {
                // Drop leaves the PCM in the setup state, so each start needs a prepare first.
                snd_pcm_prepare(m_pcm);
                snd_pcm_start(m_pcm);
                running = true;
            }
            const snd_pcm_sframes_t r = snd_pcm_readi(m_pcm, m_frames.data(), kPeriodFrames);
            if (r == -EAGAIN) {
                snd_pcm_wait(m_pcm, kPollMs);
            } else if (r < 0) {
                // Recovery prepares the PCM but does not start a capture again, so running is
                // cleared and the next pass does it. When recovery fails, Idle keeps the loop from
                // spinning; its result can be ignored because the loop condition tests for a stop.
                if (snd_pcm_recover(m_pcm, static_cast<int>(r), 1) < 0)
                    Idle();
                running = false;
            } else if (r > 0) {
                m_host.PushFrames(m_frames.data(), static_cast<std::size_t>(r));
            }
        }
        snd_pcm_drop(m_pcm);
    }

    snd_pcm_t* const m_pcm;
    const bool m_capture;
    const WORD m_channels;
    IWaveDeviceHost& m_host;
    // Interleaved samples for one period: 512 frames in stereo are 1024 shorts.
    std::vector<short> m_frames;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_discard = false;
    bool m_woken = false;
    bool m_pauseWanted = false;
    // The I/O thread's own.
    bool m_paused = false;
    bool m_canPause = false;
    std::thread m_thread;
};

class CAlsaWaveBackend final : public IWaveBackend {
public:
    CAlsaWaveBackend(const char* outputPcm, const char* inputPcm) : m_outputPcm(outputPcm), m_inputPcm(inputPcm) {}

    std::vector<WaveDeviceDesc> Devices(bool capture) override
    {
        std::vector<WaveDeviceDesc> out;
        for (const AlsaDevice& d : ListDevices(capture))
            out.push_back(d.desc);
        return out;
    }

    WaveDeviceDesc DefaultDevice(bool capture) override
    {
        WaveDeviceDesc d;
        d.name = capture ? m_inputPcm : m_outputPcm;
        return d;
    }

    MMRESULT Open(bool capture, UINT id, const WavePcmSpec& spec, IWaveDeviceHost& host,
                  std::unique_ptr<IWaveStream>& stream) override
    {
        CString name = capture ? m_inputPcm : m_outputPcm;
        if (id != WAVE_MAPPER) {
            const std::vector<AlsaDevice> list = ListDevices(capture);
            if (id >= list.size())
                return MMSYSERR_BADDEVICEID;
            name = list[id].pcm;
        }
        snd_pcm_t* pcm = nullptr;
        int err = snd_pcm_open(&pcm, name, capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        // EINVAL at this point concerns the device, not the wave format, so it is turned into an
        // error that ResultOf reports as MMSYSERR_NOTENABLED instead of WAVERR_BADFORMAT.
        if (err < 0)
            return ResultOf(err == -EINVAL ? -ENODEV : err);
        // The 1 lets ALSA resample, so a rate the hardware lacks need not fail here. Until the
        // stream object takes over, pcm must be closed by hand on failure.
        err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, spec.channels, spec.rate, 1,
                                 kLatencyUs);
        if (err < 0) {
            snd_pcm_close(pcm);
            return ResultOf(err);
        }
        stream = std::make_unique<CAlsaStream>(pcm, capture, spec.channels, host);
        return MMSYSERR_NOERROR;
    }

private:
    CString m_outputPcm;
    CString m_inputPcm;
};

}  // namespace

std::unique_ptr<IWaveBackend> CreateAlsaWaveBackend(const char* outputPcm, const char* inputPcm)
{
    return std::make_unique<CAlsaWaveBackend>(outputPcm ? outputPcm : "default", inputPcm ? inputPcm : "default");
}

}  // namespace tessaudio
