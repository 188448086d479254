// The test sound card: devices that move on only when the test ticks them.
#include "audio/wavebackend.h"

#include <algorithm>
#include <cmath>

namespace tessaudio {

class CFakeWaveBackend::Stream final : public IWaveStream {
public:
    // Registers itself with the backend as a plain pointer, and the destructor removes it again.
    // The backend must therefore outlive its streams, as the destructor still takes its lock. When
    // called from Open that lock is already held, which is one reason the mutex is recursive.
    Stream(CFakeWaveBackend& owner, bool capture, WavePcmSpec spec, IWaveDeviceHost& host)
        : m_owner(owner), m_capture(capture), m_spec(spec), m_host(host)
    {
        std::lock_guard<std::recursive_mutex> lock(m_owner.m_mutex);
        m_owner.Dir(m_capture).streams.push_back(this);
    }

    ~Stream() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_owner.m_mutex);
        auto& v = m_owner.Dir(m_capture).streams;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }

    // There is no thread to wake; data moves only in Step.
    void Wake(bool) override {}

    // Called with the owner's lock held.
    void Step()
    {
        // One step moves just as many frames as the host needs to finish its head buffer, so a
        // test can count buffers in ticks.
        const std::size_t frames = m_host.FramesToCompleteHead();
        if (m_capture) {
            if (!m_host.IsRunning())
                return;
            std::vector<short> signal(frames * m_spec.channels);
            for (std::size_t f = 0; f < frames; ++f) {
                // The phase belongs to the backend, not to the stream, so the sine runs on without
                // a jump from one buffer to the next. With 1000 Hz at a rate of 8000, phase 2
                // gives t = 0.00025 and a sine of 1, the full amplitude. A rate of 0 is taken as 1
                // to avoid the division.
                const double t = double(m_owner.m_phase++) / double(m_spec.rate ? m_spec.rate : 1);
                const short v = static_cast<short>(std::lround(m_owner.m_amplitude * std::sin(2 * M_PI * m_owner.m_hertz * t)));
                for (WORD c = 0; c < m_spec.channels; ++c)
                    signal[f * m_spec.channels + c] = v;
            }
            m_host.PushFrames(signal.data(), frames);
        } else {
            if (!m_host.IsRunning())
                return;
            std::vector<short> played(frames * m_spec.channels);
            const std::size_t n = m_host.PullFrames(played.data(), frames);
            // Only what the host delivered is kept: if 4 stereo frames were asked for and 3 came,
            // 6 samples are added. All output streams append to the same record.
            m_owner.m_played.insert(m_owner.m_played.end(), played.begin(), played.begin() + std::ptrdiff_t(n * m_spec.channels));
        }
    }

    void ReturnHead()
    {
        if (m_capture)
            m_host.ReturnHead();
    }

    bool Capture() const { return m_capture; }

private:
    CFakeWaveBackend& m_owner;
    const bool m_capture;
    const WavePcmSpec m_spec;
    IWaveDeviceHost& m_host;
};

CFakeWaveBackend::CFakeWaveBackend(int outputs, int inputs)
{
    m_out.devices = outputs;
    m_in.devices = inputs;
}

CFakeWaveBackend::~CFakeWaveBackend() = default;

std::vector<WaveDeviceDesc> CFakeWaveBackend::Devices(bool capture)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<WaveDeviceDesc> list;
    for (int i = 0; i < Dir(capture).devices; ++i) {
        WaveDeviceDesc d;
        // Names count from 1 while ids count from 0, so id 0 is "Test Output 1".
        d.name.Format("Test %s %d", capture ? "Input" : "Output", i + 1);
        list.push_back(d);
    }
    return list;
}

WaveDeviceDesc CFakeWaveBackend::DefaultDevice(bool capture)
{
    WaveDeviceDesc d;
    d.name = capture ? "Test Input" : "Test Output";
    return d;
}

MMRESULT CFakeWaveBackend::Open(bool capture, UINT id, const WavePcmSpec& spec, IWaveDeviceHost& host,
                                std::unique_ptr<IWaveStream>& stream)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Direction& d = Dir(capture);
    // WAVE_MAPPER passes even when there are no devices. A bad id is reported ahead of an error
    // set by FailOpens, and neither changes the count or the last id and spec, which describe
    // successful opens only.
    if (id != WAVE_MAPPER && id >= UINT(d.devices))
        return MMSYSERR_BADDEVICEID;
    if (d.fail != MMSYSERR_NOERROR)
        return d.fail;
    ++d.opens;
    d.lastId = id;
    d.lastSpec = spec;
    stream = std::make_unique<Stream>(*this, capture, spec, host);
    return MMSYSERR_NOERROR;
}

// Each step moves the outputs first and then the inputs, in the order they were opened. Hosts are
// called with the lock held and on the caller's thread, so a host that calls back into the backend
// from there relies on the mutex being recursive.
void CFakeWaveBackend::Tick(int steps)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (int i = 0; i < steps; ++i) {
        // A copy: a notice handled at once may close a device.
        std::vector<Stream*> all = m_out.streams;
        all.insert(all.end(), m_in.streams.begin(), m_in.streams.end());
        for (Stream* s : all) {
            auto& live = Dir(s->Capture()).streams;
            if (std::find(live.begin(), live.end(), s) != live.end())
                s->Step();
        }
    }
}

void CFakeWaveBackend::ReturnCaptureBuffers()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::vector<Stream*> all = m_in.streams;
    for (Stream* s : all)
        s->ReturnHead();
}

std::vector<short> CFakeWaveBackend::Played() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_played;
}

void CFakeWaveBackend::ClearPlayed()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_played.clear();
}

void CFakeWaveBackend::SetSignal(double hertz, int amplitude)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_hertz = hertz;
    m_amplitude = amplitude;
}

// The result stays in force for every later open in that direction until MMSYSERR_NOERROR is set
// again.
void CFakeWaveBackend::FailOpens(bool capture, MMRESULT result)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Dir(capture).fail = result;
}

// Counts successful opens over the backend's life and does not fall when a stream closes;
// StreamsOpen gives those open now.
int CFakeWaveBackend::OpenCount(bool capture) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Dir(capture).opens;
}

int CFakeWaveBackend::StreamsOpen(bool capture) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return static_cast<int>(Dir(capture).streams.size());
}

UINT CFakeWaveBackend::LastDeviceId(bool capture) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Dir(capture).lastId;
}

WavePcmSpec CFakeWaveBackend::LastSpec(bool capture) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Dir(capture).lastSpec;
}

}  // namespace tessaudio
