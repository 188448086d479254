#pragma once
// The device side of the waveform calls (audio/wave.h): a backend lists devices and opens PCM
// streams (interleaved 16-bit frames) that move frames between the sound system and the buffers
// queued on the device. The sound system's backend is ALSA; tests install CFakeWaveBackend, a
// device that moves on only when the test ticks it.
#include "afx/cstring.h"
#include "audio/wave.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tessaudio {

struct WavePcmSpec {
    DWORD rate = 0;
    WORD channels = 0;
};

// The layer's side of one open device, as its stream sees it. Safe from any thread; none of
// these calls blocks on the stream.
class IWaveDeviceHost {
public:
    virtual ~IWaveDeviceHost() = default;
    // Playback: copies up to maxFrames frames out of the queued buffers (none while paused);
    // every buffer taken to its end is returned done.
    virtual std::size_t PullFrames(short* frames, std::size_t maxFrames) = 0;
    // Capture: hands frames to the queued buffers while started; every buffer filled is returned.
    // Frames that no queued buffer can take are dropped, as a device drops them.
    virtual void PushFrames(const short* frames, std::size_t count) = 0;
    // Frames that would complete the buffer at the head of the queue; 0 when none is queued or
    // the device is paused (playback) or stopped (capture).
    virtual std::size_t FramesToCompleteHead() = 0;
    // Capture: returns the buffer at the head of the queue as it is (a device that hands back a
    // buffer with what it holds so far, possibly nothing).
    virtual void ReturnHead() = 0;
    // Playback: buffers queued and not paused. Capture: started.
    virtual bool IsRunning() = 0;
};

// One open device of a backend. Destroying it stops it: no call to its host follows.
class IWaveStream {
public:
    virtual ~IWaveStream() = default;
    // The host's state changed: buffers queued, capture started or stopped, a reset. With
    // discard the frames the sound system still holds are dropped.
    virtual void Wake(bool discard) = 0;
    // Playback paused or restarted: the frames the sound system holds wait for the restart.
    virtual void Pause(bool paused) { Wake(false); (void)paused; }
};

struct WaveDeviceDesc {
    CString name;          // shown as szPname (cut to 31 bytes)
    WORD channels = 2;
    DWORD formats = 0xFFF;  // WAVE_FORMAT_1M08 ... WAVE_FORMAT_4S16
    DWORD support = 0;
};

class IWaveBackend {
public:
    virtual ~IWaveBackend() = default;
    virtual std::vector<WaveDeviceDesc> Devices(bool capture) = 0;
    // The default device (WAVE_MAPPER).
    virtual WaveDeviceDesc DefaultDevice(bool capture) = 0;
    // Opens device id (WAVE_MAPPER: the default) for 16-bit frames of pcm's rate and channels. MMSYSERR_NOERROR and the
    // stream, else the reason (MMSYSERR_BADDEVICEID, MMSYSERR_ALLOCATED, MMSYSERR_NOTENABLED,
    // WAVERR_BADFORMAT). The host outlives the stream.
    virtual MMRESULT Open(bool capture, UINT id, const WavePcmSpec& spec, IWaveDeviceHost& host,
                          std::unique_ptr<IWaveStream>& stream) = 0;
};

// The backend in use: ALSA ("default" for WAVE_MAPPER, the cards' PCM devices by id) unless a
// scope installed another.
IWaveBackend& GetWaveBackend();

// ALSA: WAVE_MAPPER opens the PCMs named here; ids 0 .. n - 1 the PCM devices of the sound
// cards ("plughw:<card>,<device>"), in card order.
std::unique_ptr<IWaveBackend> CreateAlsaWaveBackend(const char* outputPcm = "default", const char* inputPcm = "default");

// Installs a backend for its lifetime (tests); the previous one returns afterwards. Devices
// must be closed before the scope ends.
class CWaveBackendScope {
public:
    explicit CWaveBackendScope(IWaveBackend& backend);
    ~CWaveBackendScope();
    CWaveBackendScope(const CWaveBackendScope&) = delete;
    CWaveBackendScope& operator=(const CWaveBackendScope&) = delete;

private:
    IWaveBackend* m_previous;
};

// A sound card that moves on only when ticked. It keeps every frame it played and captures a
// generated sine signal. Safe from any thread.
class CFakeWaveBackend : public IWaveBackend {
public:
    explicit CFakeWaveBackend(int outputs = 1, int inputs = 1);
    ~CFakeWaveBackend() override;

    std::vector<WaveDeviceDesc> Devices(bool capture) override;
    WaveDeviceDesc DefaultDevice(bool capture) override;
    MMRESULT Open(bool capture, UINT id, const WavePcmSpec& spec, IWaveDeviceHost& host,
                  std::unique_ptr<IWaveStream>& stream) override;

    // One step of time: each running playback device plays the buffer at the head of its queue
    // and each started capture device fills the buffer at the head of its queue.
    void Tick(int steps = 1);
    // Each started capture device returns the buffer at its head with what it holds (nothing,
    // after a whole buffer was delivered).
    void ReturnCaptureBuffers();

    // Every frame played so far, in order (interleaved as opened).
    std::vector<short> Played() const;
    void ClearPlayed();
    // The captured signal: a sine of this frequency and amplitude, continuous across buffers.
    void SetSignal(double hertz, int amplitude);
    // Opens of that direction fail with the result until set back to MMSYSERR_NOERROR.
    void FailOpens(bool capture, MMRESULT result);

    int OpenCount(bool capture) const;     // opens that succeeded
    int StreamsOpen(bool capture) const;   // streams open now
    UINT LastDeviceId(bool capture) const;
    WavePcmSpec LastSpec(bool capture) const;

private:
    class Stream;
    friend class Stream;
    struct Direction {
        int devices = 1;
        int opens = 0;
        MMRESULT fail = MMSYSERR_NOERROR;
        UINT lastId = 0;
        WavePcmSpec lastSpec;
        std::vector<Stream*> streams;
    };
    Direction& Dir(bool capture) { return capture ? m_in : m_out; }
    const Direction& Dir(bool capture) const { return capture ? m_in : m_out; }

    mutable std::recursive_mutex m_mutex;
    Direction m_out, m_in;
    std::vector<short> m_played;
    double m_hertz = 440.0;
    int m_amplitude = 8000;
    unsigned long long m_phase = 0;  // frames of signal generated so far
};

}  // namespace tessaudio
