/*
 * Makes PCM test signals, carries them between sample vectors, byte vectors and files, and
 * measures how far a coded copy strays from its source. Formats travel as byte vectors that begin
 * with a WAVEFORMATEX, so what ReadWav or PcmFormat yields goes straight into Convert or WriteWav.
 * Convert deals in bytes, so 16-bit samples pass through AsBytes before it and AsSamples after it.
 * Failures of the WAV and conversion helpers come back as false or an empty vector, which the
 * calling test has to check.
 */
#pragma once
// Shared pieces of the audio tests: a test signal, raw PCM files and WAV files read and
// written through the layer's own mmio calls, and conversion through a codec stream.
#include "audio/msacm.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tess_test.h"

namespace audiotest {

// A voice-like test signal: a 140 Hz tone with harmonics under a syllable-rate envelope, a
// sweep and a little noise; channel 2 (when asked) is a phase-shifted copy.
inline std::vector<short> TestSignal(DWORD rate, double seconds, int channels)
{
    const std::size_t frames = static_cast<std::size_t>(rate * seconds);
    std::vector<short> out(frames * channels);
    // The fixed seed makes two calls with the same arguments return the same samples. The
    // generator steps once per sample, so each channel gets its own noise.
    unsigned noise = 12345;
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = double(n) / rate;
        for (int c = 0; c < channels; ++c) {
            const double shift = c * 0.7;
            const double env = 0.55 + 0.45 * std::sin(2 * M_PI * 4 * t + shift);
            double v = 0;
            for (int h = 1; h <= 5; ++h)
                v += std::sin(2 * M_PI * 140 * h * t + shift * h) / h;
            // The phase is 300t + 900t^2 turns, so the pitch at time t is its derivative, 300 +
            // 1800t Hz: 2100 Hz after one second.
            v += 0.3 * std::sin(2 * M_PI * (300 + 900 * t) * t);
            noise = noise * 1103515245u + 12345u;
            v += (static_cast<int>((noise >> 16) % 2001) - 1000) / 20000.0;
            // The harmonics sum to at most 1 + 1/2 + 1/3 + 1/4 + 1/5 = 2.29, the sweep adds 0.3
            // and the noise 0.05, so the peak stays below 9000 * 2.64 = 23760 and fits a short.
            out[n * channels + c] = static_cast<short>(std::lround(9000 * env * v));
        }
    }
    return out;
}

inline void WriteRaw(const std::string& path, const std::vector<short>& samples)
{
    tesstest::WriteFile(path, std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
}

inline std::vector<short> ReadRaw(const std::string& path)
{
    const std::string bytes = tesstest::ReadFile(path);
    std::vector<short> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// The format block and the audio bytes of a RIFF/WAVE file.
inline bool ReadWav(const std::string& path, std::vector<BYTE>& format, std::vector<BYTE>& data)
{
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_READ | MMIO_DENYNONE);
    if (!h)
        return false;
    bool ok = false;
    MMCKINFO riff, ck;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR) {
        ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
        if (mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
            // At least a whole WAVEFORMATEX, zeroed first, so a 16-byte PCM block without cbSize
            // can still be read through that type, with cbSize 0.
            format.assign(std::max<DWORD>(ck.cksize, sizeof(WAVEFORMATEX)), 0);
            mmioRead(h, reinterpret_cast<char*>(format.data()), static_cast<LONG>(ck.cksize));
            // Leaves the format chunk so that the next search starts at the chunk after it; a data
            // chunk placed before fmt would not be found.
            mmioAscend(h, &ck, 0);
            ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
            if (mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
                data.resize(ck.cksize);
                ok = mmioRead(h, reinterpret_cast<char*>(data.data()), static_cast<LONG>(ck.cksize)) == LONG(ck.cksize);
            }
        }
    }
    mmioClose(h, 0);
    return ok;
}

inline bool WriteWav(const std::string& path, const std::vector<BYTE>& format, const std::vector<BYTE>& data)
{
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_EXCLUSIVE);
    if (!h)
        return false;
    MMCKINFO riff, ck;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    bool ok = mmioCreateChunk(h, &riff, MMIO_CREATERIFF) == MMSYSERR_NOERROR;
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // Each ascend closes its chunk and settles the size in its header, so the inner chunks are
    // ascended before the RIFF chunk. After a first failure the && chain skips the rest.
    ok = ok && mmioCreateChunk(h, &ck, 0) == MMSYSERR_NOERROR &&
         mmioWrite(h, reinterpret_cast<const char*>(format.data()), LONG(format.size())) == LONG(format.size()) &&
         mmioAscend(h, &ck, 0) == MMSYSERR_NOERROR;
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ok = ok && mmioCreateChunk(h, &ck, 0) == MMSYSERR_NOERROR &&
         mmioWrite(h, reinterpret_cast<const char*>(data.data()), LONG(data.size())) == LONG(data.size()) &&
         mmioAscend(h, &ck, 0) == MMSYSERR_NOERROR && mmioAscend(h, &riff, 0) == MMSYSERR_NOERROR;
    // The close stands before ok so that it runs even after a failed write.
    return mmioClose(h, 0) == MMSYSERR_NOERROR && ok;
}

// Converts whole blocks of src in one stream call; empty when the stream cannot be opened.
inline std::vector<BYTE> Convert(const std::vector<BYTE>& srcFormat, const std::vector<BYTE>& dstFormat,
                                 const std::vector<BYTE>& src)
{
    HACMSTREAM has = nullptr;
    if (acmStreamOpen(&has, nullptr, (LPWAVEFORMATEX)srcFormat.data(), (LPWAVEFORMATEX)dstFormat.data(), nullptr,
                      0, 0, 0) != MMSYSERR_NOERROR)
        return {};
    DWORD outBytes = 0;
    acmStreamSize(has, static_cast<DWORD>(src.size()), &outBytes, ACM_STREAMSIZEF_SOURCE);
    std::vector<BYTE> in(src), out(outBytes);
    ACMSTREAMHEADER hdr;
    hdr.pbSrc = in.data();
    hdr.cbSrcLength = static_cast<DWORD>(in.size());
    hdr.pbDst = out.data();
    hdr.cbDstLength = outBytes;
    // A size query that failed leaves outBytes at 0 and ends here too. With BLOCKALIGN a partial
    // block at the end of src is left unconverted.
    if (outBytes == 0 || acmStreamPrepareHeader(has, &hdr, 0) != MMSYSERR_NOERROR ||
        acmStreamConvert(has, &hdr, ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START) != MMSYSERR_NOERROR) {
        acmStreamClose(has, 0);
        return {};
    }
    out.resize(hdr.cbDstLengthUsed);
    acmStreamUnprepareHeader(has, &hdr, 0);
    acmStreamClose(has, 0);
    return out;
}

inline std::vector<BYTE> PcmFormat(WORD channels, DWORD rate, WORD bits = 16)
{
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = channels;
    wfx.nSamplesPerSec = rate;
    wfx.wBitsPerSample = bits;
    wfx.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    wfx.nAvgBytesPerSec = rate * wfx.nBlockAlign;
    std::vector<BYTE> out(sizeof(wfx));
    std::memcpy(out.data(), &wfx, sizeof(wfx));
    return out;
}

inline std::vector<short> AsSamples(const std::vector<BYTE>& bytes)
{
    std::vector<short> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

inline std::vector<BYTE> AsBytes(const std::vector<short>& samples)
{
    std::vector<BYTE> out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

// Signal-to-noise ratio of b against a over their common length, in dB.
inline double SnrDb(const std::vector<short>& a, const std::vector<short>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    double sig = 0, err = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sig += double(a[i]) * a[i];
        err += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    }
    // An error of zero, which includes an empty common length, returns 200 instead of dividing by
    // zero, so the lengths have to be checked apart. A signal with 100 times the error's energy
    // gives 20 dB.
    return err == 0 ? 200.0 : 10 * std::log10(sig / err);
}

}  // namespace audiotest
