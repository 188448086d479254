// The waveform calls: device handles, buffer queues, format conversion through the block coders
// and the done notices. The backend (ALSA or a test's) only moves PCM frames.
#include "audio/wave.h"
#include "audio/wavebackend.h"

#include "afx/thread.h"
#include "codecs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>

using namespace tessaudio;

namespace {

class CWaveDevice;

// Guards the map only. It is released before a device is called, so a callback may open, close or
// look up devices.
std::mutex g_devicesMutex;
std::map<UINT_PTR, std::shared_ptr<CWaveDevice>>& Devices()
{
    static std::map<UINT_PTR, std::shared_ptr<CWaveDevice>> devices;
    return devices;
}
// Handles are running numbers, not pointers. A closed handle's number is not given out again, so a
// stale one finds nothing rather than a newer device.
std::atomic<UINT_PTR> g_nextHandle{0x1000};

// One open device, driven from two sides: the owner queues buffers and starts, stops or resets,
// while the stream pulls or pushes frames through IWaveDeviceHost. Both sides meet in the buffer
// queue under m_mutex. A finished buffer leaves a notice there, and Deliver sends it once that
// lock is released. Methods ending in Locked expect the caller to hold m_mutex. m_streamMutex is
// never taken together with m_mutex, and m_deliverMutex is taken before m_mutex, not under it.
class CWaveDevice final : public IWaveDeviceHost {
public:
    CWaveDevice(bool capture, UINT_PTR handle, std::unique_ptr<CBlockCodec> codec, DWORD callbackType,
                DWORD_PTR callback, DWORD_PTR instance)
        : m_capture(capture), m_handle(handle), m_codec(std::move(codec)), m_callbackType(callbackType),
          m_callback(callback), m_instance(instance), m_running(!capture)
    {
    }

    bool Capture() const { return m_capture; }
    // OpenDevice calls this before the device enters the map, so no owner call can be using
    // m_stream yet and no lock is taken.
    void SetStream(std::unique_ptr<IWaveStream> stream) { m_stream = std::move(stream); }

    // ---- calls of the owner --------------------------------------------------------------

    MMRESULT Write(WAVEHDR* pwh)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Checked under the same lock as the insertion, so two threads cannot both queue one
            // header.
            if (MMRESULT r = CheckQueueable(pwh))
                return r;
            pwh->dwFlags = (pwh->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
            // PushFrames uses this count as its write offset, so it has to start at 0.
            if (m_capture)
                pwh->dwBytesRecorded = 0;
            m_queue.push_back(pwh);
        }
        // Called after m_mutex is released, because Wake takes the stream's lock.
        Wake(false);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Unprepare(WAVEHDR* pwh)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // While the header is queued the device still reads or fills its memory.
        if (pwh->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        pwh->dwFlags &= ~WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    // Playback pause / restart, capture stop / start.
    void SetRunning(bool running)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_running = running;
            if (m_capture) {
                // A rest shorter than a block would otherwise be joined to sound from after the
                // gap.
                m_pending.clear();
                // Stopping hands back a partly filled buffer with what it has. Buffers not yet
                // begun stay queued for the next start.
                if (!running && !m_queue.empty() && m_queue.front()->dwBytesRecorded != 0)
                    CompleteHeadLocked();
            }
        }
        if (m_capture) {
            Wake(!running);
        } else {
            std::lock_guard<std::mutex> lock(m_streamMutex);
            if (m_stream)
                m_stream->Pause(!running);
        }
        // CompleteHeadLocked only records notices, so the methods that use it end with this call,
        // made with no state lock held.
        Deliver();
    }

    void Reset()
    {
        bool hadQueued;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Playback leaves a pause; capture stops.
            m_running = !m_capture;
            m_pending.clear();
            hadQueued = !m_queue.empty();
            // The buffers come back oldest first, marked done although they may not have been
            // played or filled.
            while (!m_queue.empty())
                CompleteHeadLocked();
        }
        // With every buffer already played out the sound system keeps its last frames, so a
        // reset at the end of the data does not cut off the tail.
        {
            std::lock_guard<std::mutex> lock(m_streamMutex);
            if (m_stream && !m_capture)
                m_stream->Pause(false);
        }
        Wake(hadQueued || m_capture);
        Deliver();
    }

    bool HasQueued()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_queue.empty();
    }

    // Stops the stream; afterwards no frame moves.
    void StopStream()
    {
        // Moved out under the lock but destroyed after it. A callback that reaches Wake during the
        // teardown then finds no stream instead of waiting for the lock.
        std::unique_ptr<IWaveStream> stream;
        {
            std::lock_guard<std::mutex> lock(m_streamMutex);
            stream = std::move(m_stream);
        }
        stream.reset();
    }

    void Notify(UINT message, WAVEHDR* pwh)
    {
        {
            // Open and close go through the same list as the buffers, so they keep their place in
            // the order.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_notices.push_back({message, pwh});
        }
        Deliver();
    }

    // ---- IWaveDeviceHost ------------------------------------------------------------------

    std::size_t PullFrames(short* frames, std::size_t maxFrames) override
    {
        // Fills the request across buffer borders. Fewer frames than asked for means that playback
        // is paused or the queue ran dry.
        std::size_t done = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const std::size_t channels = std::size_t(m_codec->Channels());
            while (m_running && !m_queue.empty()) {
                DecodeHeadLocked();
                const std::size_t left = m_headPcm.size() / channels - m_headPos;
                // Tested before the full request, so that a buffer is completed in the call that
                // takes its last frame. With buffers of 100 and 300 frames and a request for 100,
                // the first is copied and completed, then the second is decoded and the loop
                // stops. A buffer too short for one block has no frames and completes at once.
                if (left == 0) {
                    CompleteHeadLocked();
                    continue;
                }
                if (done == maxFrames)
                    break;
                const std::size_t n = std::min(left, maxFrames - done);
                // Positions are in frames, the vector in samples, hence the factor for the
                // channels.
                std::memcpy(frames + done * channels, m_headPcm.data() + m_headPos * channels, n * channels * sizeof(short));
                done += n;
                m_headPos += n;
            }
        }
        // With CALLBACK_FUNCTION the owner's callback can therefore run on the thread that asked
        // for frames.
        Deliver();
        return done;
    }

    void PushFrames(const short* frames, std::size_t count) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Sound that arrives before the start or without a buffer is dropped.
            if (!m_running || m_queue.empty())
                return;
            const std::size_t channels = std::size_t(m_codec->Channels());
            const std::size_t blockFrames = m_codec->FramesPerBlock();
            // The stream's portions need not match the codec's blocks, so frames gather here until
            // a block is whole.
            m_pending.insert(m_pending.end(), frames, frames + count * channels);
            // Counts samples, not frames. The used part is removed in one go after the loop
            // instead of once per block.
            std::size_t used = 0;
            while (!m_queue.empty()) {
                WAVEHDR* head = m_queue.front();
                // Whole blocks that still fit. A buffer smaller than one block is returned with
                // nothing recorded.
                const DWORD room = (head->dwBufferLength - head->dwBytesRecorded) / m_codec->BlockBytes();
                if (room == 0) {
                    CompleteHeadLocked();
                    continue;
                }
                // An incomplete block waits for the next call.
                if (m_pending.size() - used < blockFrames * channels)
                    break;
                m_codec->Encode(m_pending.data() + used, reinterpret_cast<BYTE*>(head->lpData) + head->dwBytesRecorded, 1);
                head->dwBytesRecorded += m_codec->BlockBytes();
                used += blockFrames * channels;
                // Returns the buffer as soon as no further block fits, not when more sound
                // arrives. With GSM's 65-byte blocks, a 200-byte buffer is finished at 195 bytes,
                // which is 960 frames.
                if ((head->dwBufferLength - head->dwBytesRecorded) < m_codec->BlockBytes())
                    CompleteHeadLocked();
            }
            // What no queued buffer takes is lost, as on a device whose buffers ran out.
            if (m_queue.empty())
                m_pending.clear();
            else
                m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(used));
        }
        Deliver();
    }

    // Tells how many more frames finish the head buffer, or 0 when stopped or without a buffer.
    std::size_t FramesToCompleteHead() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running || m_queue.empty())
            return 0;
        const std::size_t channels = std::size_t(m_codec->Channels());
        if (!m_capture) {
            // Decoding here costs nothing extra: PullFrames finds the result and goes on from it.
            DecodeHeadLocked();
            return m_headPcm.size() / channels - m_headPos;
        }
        const WAVEHDR* head = m_queue.front();
        const std::size_t blocks = (head->dwBufferLength - head->dwBytesRecorded) / m_codec->BlockBytes();
        const std::size_t frames = blocks * m_codec->FramesPerBlock();
        // Frames already waiting count towards the buffer: an empty 200-byte GSM buffer needs 3 *
        // 320 = 960, and with 100 pending 860 are left.
        const std::size_t pending = m_pending.size() / channels;
        return frames > pending ? frames - pending : 0;
    }

    void ReturnHead() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_capture || !m_running || m_queue.empty())
                return;
            // Gives the head back early with the bytes recorded so far. The unfinished block is
            // dropped, so the next buffer starts with new sound.
            m_pending.clear();
            CompleteHeadLocked();
        }
        Deliver();
    }

    bool IsRunning() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Playback also needs a buffer to count as running; capture counts as running even with
        // none.
        return m_running && (m_capture || !m_queue.empty());
    }

private:
    MMRESULT CheckQueueable(const WAVEHDR* pwh) const
    {
        if (!(pwh->dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        // The flag lies in the caller's memory, and Prepare clears it, so the queue itself is
        // searched too.
        if ((pwh->dwFlags & WHDR_INQUEUE) || std::find(m_queue.begin(), m_queue.end(), pwh) != m_queue.end())
            return MMSYSERR_INVALPARAM;
        // A null pointer is accepted for a buffer of length 0.
        if (pwh->dwBufferLength != 0 && !pwh->lpData)
            return MMSYSERR_INVALPARAM;
        return MMSYSERR_NOERROR;
    }

    void DecodeHeadLocked()
    {
        // A buffer must be decoded only once: a codec may carry state from block to block, and a
        // second pass would advance it again.
        if (m_headDecoded)
            return;
        const WAVEHDR* head = m_queue.front();
        // Only whole blocks are decoded: of 200 bytes of GSM, 195 give 960 frames and the last 5
        // are ignored.
        const DWORD blocks = head->dwBufferLength / m_codec->BlockBytes();
        m_headPcm.assign(std::size_t(blocks) * m_codec->FramesPerBlock() * std::size_t(m_codec->Channels()), 0);
        if (blocks)
            m_codec->Decode(reinterpret_cast<const BYTE*>(head->lpData), m_headPcm.data(), blocks);
        m_headPos = 0;
        m_headDecoded = true;
    }

    // Needs a non-empty queue. Once the notice is out the header is the owner's again, so nothing
    // here may touch it afterwards.
    void CompleteHeadLocked()
    {
        WAVEHDR* head = m_queue.front();
        m_queue.pop_front();
        head->dwFlags = (head->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        // Forgets the decoded frames, so that the next buffer is not taken for decoded already.
        m_headDecoded = false;
        m_headPcm.clear();
        m_headPos = 0;
        m_notices.push_back({m_capture ? MM_WIM_DATA : MM_WOM_DONE, head});
    }

    void Wake(bool discard)
    {
        // Serialised with StopStream, so the stream is not destroyed under this call; Wake never
        // calls back into the host.
        std::lock_guard<std::mutex> lock(m_streamMutex);
        if (m_stream)
            m_stream->Wake(discard);
    }

    // Hands the notices out in order, outside the state lock (a callback may call back in).
    void Deliver()
    {
        // Keeps a second thread from overtaking with a later notice. It is recursive because a
        // callback may call, say, Reset, which comes back here on the same thread.
        std::lock_guard<std::recursive_mutex> order(m_deliverMutex);
        for (;;) {
            std::pair<UINT, WAVEHDR*> notice;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_notices.empty())
                    return;
                // Taken off the list before it is sent, so a nested Deliver goes on with the next
                // notice instead of repeating this one.
                notice = m_notices.front();
                m_notices.pop_front();
            }
            Send(notice.first, notice.second);
        }
    }

    void Send(UINT message, WAVEHDR* pwh)
    {
        // With neither a thread nor a function the owner learns of a finished buffer only from its
        // WHDR_DONE flag.
        switch (m_callbackType) {
        case CALLBACK_THREAD:
            ::PostThreadMessage(static_cast<DWORD>(m_callback), message, m_handle, reinterpret_cast<LPARAM>(pwh));
            break;
        case CALLBACK_FUNCTION:
            if (!m_callback)
                break;
            // The callback's message number is found by its distance from the open message, which
            // relies on both sets of constants running in the same order.
            if (m_capture)
                reinterpret_cast<WAVEINPROC>(m_callback)(reinterpret_cast<HWAVEIN>(m_handle), message - MM_WIM_OPEN + WIM_OPEN,
                                                         m_instance, reinterpret_cast<DWORD_PTR>(pwh), 0);
            else
                reinterpret_cast<WAVEOUTPROC>(m_callback)(reinterpret_cast<HWAVEOUT>(m_handle), message - MM_WOM_OPEN + WOM_OPEN,
                                                          m_instance, reinterpret_cast<DWORD_PTR>(pwh), 0);
            break;
        default:
            break;
        }
    }

    const bool m_capture;
    const UINT_PTR m_handle;
    // Used under m_mutex, since coding may change the state it carries.
    const std::unique_ptr<CBlockCodec> m_codec;
    const DWORD m_callbackType;
    const DWORD_PTR m_callback;
    const DWORD_PTR m_instance;
    std::mutex m_streamMutex;  // the stream's life against Wake
    std::unique_ptr<IWaveStream> m_stream;

    std::mutex m_mutex;
    std::recursive_mutex m_deliverMutex;
    // Points at the owner's headers, which must stay valid until they are returned. The front one
    // is being played or filled.
    std::deque<WAVEHDR*> m_queue;
    std::deque<std::pair<UINT, WAVEHDR*>> m_notices;
    bool m_running;  // playback: not paused; capture: started
    // Playback: the head buffer as frames and how far it has been taken.
    bool m_headDecoded = false;
    // Interleaved samples, valid only while m_headDecoded is set.
    std::vector<short> m_headPcm;
    // Counted in frames.
    std::size_t m_headPos = 0;
    // Capture: frames not yet a whole block.
    std::vector<short> m_pending;
};

// A handle of the other direction is treated as unknown. The shared pointer keeps the device alive
// for the caller even if another thread closes it meanwhile.
std::shared_ptr<CWaveDevice> Find(bool capture, UINT_PTR handle)
{
    std::lock_guard<std::mutex> lock(g_devicesMutex);
    auto it = Devices().find(handle);
    if (it == Devices().end() || it->second->Capture() != capture)
        return nullptr;
    return it->second;
}

// The format block the caller gave, whole (a PCM format may come without cbSize).
std::vector<BYTE> CopyFormat(LPCWAVEFORMATEX pwfx)
{
    // The zero fill gives a PCM format a cbSize of 0, as only the shorter PCMWAVEFORMAT is read
    // from the caller.
    std::vector<BYTE> block(sizeof(WAVEFORMATEX), 0);
    if (pwfx->wFormatTag == WAVE_FORMAT_PCM) {
        std::memcpy(block.data(), pwfx, sizeof(PCMWAVEFORMAT));
    } else {
        // Other formats carry extra fields after the header, and the copy has to include them for
        // MakeCodec.
        block.resize(AfxWaveFormatSize(pwfx));
        std::memcpy(block.data(), pwfx, block.size());
    }
    return block;
}

bool IsMapped(UINT id, DWORD flags)
{
    return id == WAVE_MAPPER || (flags & WAVE_MAPPED);
}

// Checks the arguments from flags to device to format, then builds the device, opens its stream
// and only then makes the handle known.
MMRESULT OpenDevice(bool capture, UINT_PTR* pHandle, UINT id, LPCWAVEFORMATEX pwfx, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags)
{
    if (!pwfx)
        return MMSYSERR_INVALPARAM;
    const DWORD type = flags & CALLBACK_TYPEMASK;
    if (type != CALLBACK_NULL && type != CALLBACK_THREAD && type != CALLBACK_FUNCTION)
        return MMSYSERR_INVALFLAG;
    IWaveBackend& backend = GetWaveBackend();
    if (id != WAVE_MAPPER && id >= backend.Devices(capture).size())
        return MMSYSERR_BADDEVICEID;
    const std::vector<BYTE> format = CopyFormat(pwfx);
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(format.data());
    std::unique_ptr<CBlockCodec> codec = MakeCodec(wfx);
    // A compressed format is accepted only through the mapper, by its id or by flag; a device
    // addressed directly takes PCM.
    if (!codec || (wfx->wFormatTag != WAVE_FORMAT_PCM && !IsMapped(id, flags)))
        return WAVERR_BADFORMAT;
    // A query ends before the handle pointer is checked, so it may come without one.
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!pHandle)
        return MMSYSERR_INVALPARAM;

    const UINT_PTR handle = g_nextHandle.fetch_add(1);
    auto device = std::make_shared<CWaveDevice>(capture, handle, std::move(codec), type, callback, instance);
    std::unique_ptr<IWaveStream> stream;
    // The backend learns only rate and channels: whatever the caller's format, the stream moves
    // 16-bit frames.
    const WavePcmSpec spec{wfx->nSamplesPerSec, wfx->nChannels};
    // The stream gets a reference to the device, so it must be gone before the device is. On
    // failure the device is simply discarded and its handle number stays unused.
    if (MMRESULT r = backend.Open(capture, id, spec, *device, stream))
        return r;
    device->SetStream(std::move(stream));
    {
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        Devices()[handle] = device;
    }
    *pHandle = handle;
    // Sent before waveOutOpen or waveInOpen stores the handle for its caller, so a callback should
    // use the handle it is passed.
    device->Notify(capture ? MM_WIM_OPEN : MM_WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT CloseDevice(bool capture, UINT_PTR handle)
{
    std::shared_ptr<CWaveDevice> device = Find(capture, handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // Buffers still queued block the close; the owner can get them back with a reset first.
    if (device->HasQueued())
        return WAVERR_STILLPLAYING;
    {
        // Out of the map first, so that new calls fail, then the stream ends, and the close notice
        // goes last, after the frames have stopped.
        std::lock_guard<std::mutex> lock(g_devicesMutex);
        Devices().erase(handle);
    }
    device->StopStream();
    device->Notify(capture ? MM_WIM_CLOSE : MM_WOM_CLOSE, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT CheckHeader(const WAVEHDR* pwh, UINT cb)
{
    return pwh && cb >= sizeof(WAVEHDR) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

// Finds the device and holds it for the whole of f, so a close on another thread cannot destroy it
// under the call.
template <typename F>
MMRESULT WithDevice(bool capture, UINT_PTR handle, F&& f)
{
    std::shared_ptr<CWaveDevice> device = Find(capture, handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    return f(*device);
}

MMRESULT Prepare(bool capture, UINT_PTR handle, WAVEHDR* pwh, UINT cb)
{
    if (MMRESULT r = CheckHeader(pwh, cb))
        return r;
    return WithDevice(capture, handle, [&](CWaveDevice&) {
        // Preparing only sets flags. The device is looked up just to refuse a bad handle.
        pwh->dwFlags = (pwh->dwFlags & ~(WHDR_DONE | WHDR_INQUEUE)) | WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT Unprepare(bool capture, UINT_PTR handle, WAVEHDR* pwh, UINT cb)
{
    if (MMRESULT r = CheckHeader(pwh, cb))
        return r;
    return WithDevice(capture, handle, [&](CWaveDevice& d) { return d.Unprepare(pwh); });
}

MMRESULT Queue(bool capture, UINT_PTR handle, WAVEHDR* pwh, UINT cb)
{
    if (MMRESULT r = CheckHeader(pwh, cb))
        return r;
    return WithDevice(capture, handle, [&](CWaveDevice& d) { return d.Write(pwh); });
}

MMRESULT SetRunning(bool capture, UINT_PTR handle, bool running)
{
    return WithDevice(capture, handle, [&](CWaveDevice& d) {
        d.SetRunning(running);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT Reset(bool capture, UINT_PTR handle)
{
    return WithDevice(capture, handle, [&](CWaveDevice& d) {
        d.Reset();
        return MMSYSERR_NOERROR;
    });
}

void FillName(char (&dst)[MAXPNAMELEN], const CString& name)
{
    // Cuts a long name to leave room for the terminator.
    const std::size_t n = std::min<std::size_t>(MAXPNAMELEN - 1, static_cast<std::size_t>(name.GetLength()));
    std::memcpy(dst, name.GetString(), n);
    dst[n] = '\0';
}

bool Describe(bool capture, UINT_PTR id, WaveDeviceDesc& desc)
{
    IWaveBackend& backend = GetWaveBackend();
    // The mapper's id may arrive as a 32-bit value or widened from -1 to 64 bits; the cast covers
    // the second case.
    if (id == WAVE_MAPPER || static_cast<UINT>(id) == WAVE_MAPPER) {
        desc = backend.DefaultDevice(capture);
        return true;
    }
    const std::vector<WaveDeviceDesc> devices = backend.Devices(capture);
    if (id >= devices.size())
        return false;
    desc = devices[id];
    return true;
}

UINT_PTR HandleOf(const void* h)
{
    return reinterpret_cast<UINT_PTR>(h);
}

}  // namespace

UINT waveOutGetNumDevs()
{
    // The mapper is not counted, so valid ids run from 0 to this number less one.
    return static_cast<UINT>(GetWaveBackend().Devices(false).size());
}

UINT waveInGetNumDevs()
{
    return static_cast<UINT>(GetWaveBackend().Devices(true).size());
}

MMRESULT waveOutGetDevCaps(UINT_PTR uDeviceID, LPWAVEOUTCAPS pwoc, UINT cbwoc)
{
    // A larger size passes, but only sizeof(WAVEOUTCAPS) bytes are written.
    if (!pwoc || cbwoc < sizeof(WAVEOUTCAPS))
        return MMSYSERR_INVALPARAM;
    WaveDeviceDesc desc;
    if (!Describe(false, uDeviceID, desc))
        return MMSYSERR_BADDEVICEID;
    *pwoc = WAVEOUTCAPS();
    FillName(pwoc->szPname, desc.name);
    pwoc->dwFormats = desc.formats;
    pwoc->wChannels = desc.channels;
    pwoc->dwSupport = desc.support;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetDevCaps(UINT_PTR uDeviceID, LPWAVEINCAPS pwic, UINT cbwic)
{
    if (!pwic || cbwic < sizeof(WAVEINCAPS))
        return MMSYSERR_INVALPARAM;
    WaveDeviceDesc desc;
    if (!Describe(true, uDeviceID, desc))
        return MMSYSERR_BADDEVICEID;
    *pwic = WAVEINCAPS();
    FillName(pwic->szPname, desc.name);
    pwic->dwFormats = desc.formats;
    pwic->wChannels = desc.channels;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                     DWORD fdwOpen)
{
    UINT_PTR handle = 0;
    // A missing phwo is passed on as null, which OpenDevice accepts only for a query.
    const MMRESULT r = OpenDevice(false, phwo ? &handle : nullptr, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
    // The caller's variable stays untouched by a query or a failed open.
    if (r == MMSYSERR_NOERROR && phwo && !(fdwOpen & WAVE_FORMAT_QUERY))
        *phwo = reinterpret_cast<HWAVEOUT>(handle);
    return r;
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    return CloseDevice(false, HandleOf(hwo));
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return Prepare(false, HandleOf(hwo), pwh, cbwh);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return Unprepare(false, HandleOf(hwo), pwh, cbwh);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return Queue(false, HandleOf(hwo), pwh, cbwh);
}

MMRESULT waveOutPause(HWAVEOUT hwo)
{
    // Pausing keeps the queue and the place within the head buffer, so a restart goes on from
    // there.
    return SetRunning(false, HandleOf(hwo), false);
}

MMRESULT waveOutRestart(HWAVEOUT hwo)
{
    return SetRunning(false, HandleOf(hwo), true);
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    return Reset(false, HandleOf(hwo));
}

MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                    DWORD fdwOpen)
{
    UINT_PTR handle = 0;
    const MMRESULT r = OpenDevice(true, phwi ? &handle : nullptr, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
    if (r == MMSYSERR_NOERROR && phwi && !(fdwOpen & WAVE_FORMAT_QUERY))
        *phwi = reinterpret_cast<HWAVEIN>(handle);
    return r;
}

MMRESULT waveInClose(HWAVEIN hwi)
{
    return CloseDevice(true, HandleOf(hwi));
}

MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    return Prepare(true, HandleOf(hwi), pwh, cbwh);
}

MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    return Unprepare(true, HandleOf(hwi), pwh, cbwh);
}

MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    return Queue(true, HandleOf(hwi), pwh, cbwh);
}

MMRESULT waveInStart(HWAVEIN hwi)
{
    return SetRunning(true, HandleOf(hwi), true);
}

MMRESULT waveInStop(HWAVEIN hwi)
{
    // Unlike waveInReset this leaves the buffers that hold no sound in the queue.
    return SetRunning(true, HandleOf(hwi), false);
}

MMRESULT waveInReset(HWAVEIN hwi)
{
    return Reset(true, HandleOf(hwi));
}

// ---- The backend in use -------------------------------------------------------------------------

namespace tessaudio {

namespace {
// Null stands for the ALSA backend, which is not created until needed.
std::atomic<IWaveBackend*> g_backend{nullptr};
}

IWaveBackend& GetWaveBackend()
{
    if (IWaveBackend* b = g_backend.load())
        return *b;
    // Built at the first call that finds no replacement, so a program that has one set throughout
    // never creates the ALSA backend.
    static const std::unique_ptr<IWaveBackend> alsa = CreateAlsaWaveBackend();
    return *alsa;
}

// Swaps in a backend it does not own. Devices opened earlier keep their streams; only later
// lookups see the change.
CWaveBackendScope::CWaveBackendScope(IWaveBackend& backend) : m_previous(g_backend.exchange(&backend)) {}

CWaveBackendScope::~CWaveBackendScope()
{
    g_backend.store(m_previous);
}

}  // namespace tessaudio
