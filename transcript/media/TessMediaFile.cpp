/*
 * Keeps recorded sound on disk in two layouts behind one base class: a ".dm" file of equally long,
 * time-stamped records, and a RIFF WAV file. Open or Create must come first; they take the file
 * handle, have the layout's ReadHeader or WriteHeader settle the recording format and data
 * position, then derive the playback format. Reading and writing share that one handle, so both
 * layouts append by seeking to the end and then putting the read position back. A ".dm" file is
 * searched by stamp and erased by zeroing stamps, while a WAV file is addressed by milliseconds
 * and gets its final sizes when it is closed.
 */
#include "TessMediaFile.h"

#include "afx/profile.h"
#include "audio/msacm.h"
#include "ui/frame.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr LONG kDmVersion = 1;
// Counts the two LONGs after the version and length fields, format size and record data size;
// ReadDataStart refuses a file with another length.
constexpr LONG kDmHeaderLength = 8;
constexpr LONGLONG kDmFixedHeader = 16;  // version, header length, format size, record data size
// The largest file offset that the 32-bit sizes of a RIFF file can describe.
constexpr LONGLONG kRiffLimit = 0xFFFFFFFFLL;

// The product is taken in 64 bits, since bytes * 1000 passes 32 bits after about 4 MB; the result
// is capped at INT_MAX. 5512 bytes at 22050 bytes per second give 249 ms, rounded down.
int MsFromBytes(ULONGLONG bytes, DWORD avgBytesPerSec)
{
    if (avgBytesPerSec == 0)
        return 0;
    return static_cast<int>(std::min<ULONGLONG>(bytes * 1000 / avgBytesPerSec, INT_MAX));
}

// The extension of the path: the text from its last ".", empty when it has none.
CString Extension(const CString& path)
{
    // With a dot in a folder name only, the result is a text such as ".b\file", which equals
    // neither extension, so such a path counts as having none.
    const int dot = path.ReverseFind('.');
    return dot < 0 ? CString() : path.Mid(dot);
}

// A stored format block that can stand as a recording format.
bool IsWellFormedFormat(const BYTE* p, DWORD n)
{
    if (!p || n < sizeof(WAVEFORMATEX))
        return false;
    // Copied out rather than cast, because the bytes may not be aligned for the structure. The
    // zero checks matter later: block size and byte rate serve as divisors.
    WAVEFORMATEX wfx;
    std::memcpy(&wfx, p, sizeof(wfx));
    return n >= AfxWaveFormatSize(&wfx) && wfx.nBlockAlign != 0 && wfx.nAvgBytesPerSec != 0 && wfx.nChannels != 0 &&
           wfx.nSamplesPerSec != 0;
}

// A WAV file's format block as a recording format: well formed, PCM whose rates agree with each
// other, and a record data size (a quarter second) within the bound the ".dm" reader keeps.
bool IsPlayableWavFormat(const std::vector<BYTE>& format)
{
    if (!IsWellFormedFormat(format.data(), static_cast<DWORD>(format.size())))
        return false;
    WAVEFORMATEX wfx;
    std::memcpy(&wfx, format.data(), sizeof(wfx));
    if (wfx.wFormatTag == WAVE_FORMAT_PCM) {
        // Bits are rounded up to whole bytes, so 12-bit samples take 2 bytes and 24-bit samples 3.
        // The products are formed in 64 bits so that an absurd header cannot wrap round to a
        // matching value.
        const ULONGLONG sampleBytes = (ULONGLONG(wfx.wBitsPerSample) + 7) / 8;
        if (sampleBytes == 0 || wfx.nBlockAlign != ULONGLONG(wfx.nChannels) * sampleBytes ||
            wfx.nAvgBytesPerSec != ULONGLONG(wfx.nSamplesPerSec) * wfx.nBlockAlign)
            return false;
    }
    const DWORD recordBytes = RecordDataSize(&wfx);
    return recordBytes >= 1 && recordBytes <= DWORD(kTessMediaMaxRecordDataSize);
}

}  // namespace

bool IsDmPath(const CString& path)
{
    const CString ext = Extension(path);
    return !ext.IsEmpty() && ext.CompareNoCase(".DM") == 0;
}

bool IsWavPath(const CString& path)
{
    const CString ext = Extension(path);
    return !ext.IsEmpty() && ext.CompareNoCase(".WAV") == 0;
}

// About a quarter second of sound in whole blocks, at least one block, or 0 without a usable
// format. GSM 6.10 at 2239 bytes per second with 65-byte blocks gives 2239 / 65 = 34, 34 / 4 = 8,
// so 520 bytes. Both layouts take their record size from here, and a ".dm" file stores it.
DWORD RecordDataSize(const WAVEFORMATEX* pwfx)
{
    if (!pwfx || pwfx->nBlockAlign == 0)
        return 0;
    const DWORD block = pwfx->nBlockAlign;
    return block * std::max<DWORD>(1, pwfx->nAvgBytesPerSec / block / 4);
}

// ---- CTessMediaFile ----------------------------------------------------------------------------

CTessMediaFile::CTessMediaFile() = default;

// Closes only the handle: by now the derived part is gone and a virtual call would stay in this
// class. Whatever a layout must still write has to be written in its own destructor.
CTessMediaFile::~CTessMediaFile()
{
    if (m_hmmio)
        mmioClose(m_hmmio, 0);
}

// The pointer leads into m_recordFormat, so it holds only until the format is set again or freed,
// which Close also does.
const WAVEFORMATEX* CTessMediaFile::GetRecordFormat() const
{
    return m_recordFormat.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(m_recordFormat.data());
}

const WAVEFORMATEX* CTessMediaFile::GetPlaybackFormat() const
{
    return m_playbackFormat.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(m_playbackFormat.data());
}

void CTessMediaFile::SetRecordFormat(const BYTE* pFormat, DWORD nBytes)
{
    // Never shorter than a WAVEFORMATEX, so that its fields can always be read.
    m_recordFormat.assign(std::max<DWORD>(nBytes, sizeof(WAVEFORMATEX)), 0);
    std::memcpy(m_recordFormat.data(), pFormat, nBytes);
    // The stored length stays the caller's, even where the buffer was padded, so WriteHeader puts
    // out exactly the bytes that were given.
    m_formatLength = static_cast<int>(nBytes);
}

void CTessMediaFile::FreeFormats()
{
    m_recordFormat.clear();
    m_playbackFormat.clear();
}

// Builds 16-bit mono PCM at the recording's sample rate; 11025 Hz gives 22050 bytes per second.
// The record format must be set before, otherwise the rate stays 0.
void CTessMediaFile::SetPlaybackRate()
{
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 1;
    pcm.wBitsPerSample = 16;
    pcm.nBlockAlign = 2;
    if (const WAVEFORMATEX* rec = GetRecordFormat())
        pcm.nSamplesPerSec = rec->nSamplesPerSec;
    pcm.nAvgBytesPerSec = pcm.nBlockAlign * pcm.nSamplesPerSec;
    m_playbackFormat.resize(sizeof(pcm));
    std::memcpy(m_playbackFormat.data(), &pcm, sizeof(pcm));
}

bool CTessMediaFile::ReadExact(void* p, LONG n)
{
    return mmioRead(m_hmmio, static_cast<char*>(p), n) == n;
}

bool CTessMediaFile::WriteExact(const void* p, LONG n)
{
    return mmioWrite(m_hmmio, static_cast<const char*>(p), n) == n;
}

// Puts out exactly one record's data whatever the buffer holds: a longer buffer is cut and a
// shorter or missing one is filled up with zeros. Record offsets are computed by multiplication,
// so a record of another length would shift every later one. Returns the bytes written, 0 on
// failure.
LONG CTessMediaFile::WriteData(const WAVEHDR* pHdr)
{
    const LONG size = m_header.recordDataSize;
    if (!m_hmmio || !pHdr || size <= 0)
        return 0;
    LONG written;
    if (pHdr->lpData && pHdr->dwBufferLength >= DWORD(size)) {
        written = mmioWrite(m_hmmio, pHdr->lpData, size);
    } else {
        std::vector<char> padded(static_cast<std::size_t>(size), 0);
        if (pHdr->lpData)
            std::memcpy(padded.data(), pHdr->lpData, pHdr->dwBufferLength);
        written = mmioWrite(m_hmmio, padded.data(), size);
    }
    return std::max<LONG>(written, 0);
}

// Appends at the current position; the derived classes seek to the right place first. A partial
// write still counts in m_dataLength, and m_lastWriteCount tells the caller how much arrived.
void CTessMediaFile::WriteChunk(WAVEHDR* pHdr)
{
    const LONG written = WriteData(pHdr);
    m_dataLength += static_cast<DWORD>(written);
    m_lastWriteCount = written;
}

// The buffer must hold m_header.recordDataSize bytes. Returns the bytes read, which can be fewer
// at the end of the file, and 0 for a failure.
int CTessMediaFile::ReadChunk(char* pBuffer)
{
    if (!m_hmmio || !pBuffer || m_header.recordDataSize <= 0)
        return 0;
    return std::max<LONG>(0, mmioRead(m_hmmio, pBuffer, m_header.recordDataSize));
}

// The base class has no header of its own; the layouts put theirs in place of this pair.
bool CTessMediaFile::ReadHeader()
{
    return true;
}

bool CTessMediaFile::WriteHeader()
{
    return true;
}

void CTessMediaFile::Close()
{
    if (m_hmmio) {
        mmioClose(m_hmmio, 0);
        m_hmmio = nullptr;
    }
    FreeFormats();
}

void CTessMediaFile::Flush()
{
    if (m_hmmio)
        mmioFlush(m_hmmio, MMIO_EMPTYBUF);
}

int CTessMediaFile::GetLengthMs() const
{
    const WAVEFORMATEX* rec = GetRecordFormat();
    return rec ? MsFromBytes(m_dataLength, rec->nAvgBytesPerSec) : 0;
}

// Returns 1 with the file open and both formats set, or 0 with nothing left open. A file that
// cannot be opened for writing is tried again for reading only, and m_writable records which of
// the two succeeded.
int CTessMediaFile::Open(CString path, int create)
{
    if (m_hmmio)
        Close();
    m_hmmio = mmioOpen(path, nullptr, MMIO_READWRITE | MMIO_DENYNONE);
    if (m_hmmio) {
        m_writable = 1;
    } else {
        m_hmmio = mmioOpen(path, nullptr, MMIO_READ | MMIO_DENYNONE);
        if (!m_hmmio)
            return create ? Create(path) : 0;
        m_writable = 0;
    }
    // Reset before ReadHeader, because the WAV reader fills in m_dataLength and may also clear
    // m_writable.
    m_dataLength = 0;
    m_positionMs = 0;
    if (!ReadHeader()) {
        Close();
        return 0;
    }
    SetPlaybackRate();
    // A file whose sound the codec layer cannot turn into the playback format (24-bit PCM, say)
    // is refused here, so that its open fails with a message rather than its playback later.
    if (acmStreamOpen(nullptr, nullptr, const_cast<LPWAVEFORMATEX>(GetRecordFormat()),
                      const_cast<LPWAVEFORMATEX>(GetPlaybackFormat()), nullptr, 0, 0, ACM_STREAMOPENF_QUERY) !=
        MMSYSERR_NOERROR) {
        Close();
        return 0;
    }
    return 1;
}

// Returns the format that ChooseRecordFormat saved, or an empty vector when there is none or it
// fails the checks, which makes Create ask the user.
std::vector<BYTE> CTessMediaFile::ProfileRecordFormat()
{
    LPBYTE data = nullptr;
    UINT bytes = 0;
    std::vector<BYTE> format;
    if (AfxGetAppProfile()->GetProfileBinary("TessAudio", "RecordFormat", &data, &bytes) && IsWellFormedFormat(data, bytes) &&
        bytes <= DWORD(kTessMediaMaxFormatSize))
        format.assign(data, data + bytes);
    // GetProfileBinary hands over an array that the caller must free, also when its content is
    // refused; deleting null does nothing.
    delete[] data;
    return format;
}

// Asks the user for a format, starting from a GSM 6.10 preset, and saves an accepted choice for
// the next recording. An empty result means cancelled or failed, and Create then gives up.
std::vector<BYTE> CTessMediaFile::ChooseRecordFormat()
{
    DWORD maxSize = 0;
    acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &maxSize);
    // Sized for the largest format any installed codec reports, since the dialog writes its choice
    // into this buffer, but never smaller than the preset placed in it.
    std::vector<BYTE> buffer(std::max<DWORD>(maxSize, sizeof(GSM610WAVEFORMAT)), 0);
    auto* gsm = reinterpret_cast<GSM610WAVEFORMAT*>(buffer.data());
    // The byte rate follows from the block: 65 bytes hold 320 samples, so 11025 * 65 / 320 = 2239
    // bytes per second. The last value, 2, is the size of wSamplesPerBlock, which follows the
    // structure.
    gsm->wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm->wSamplesPerBlock = 320;

    ACMFORMATCHOOSE fc;
    CWnd* main = AfxGetMainWnd();
    fc.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
    fc.pwfx = &gsm->wfx;
    // The whole buffer: every format offered fits (a 20-byte limit would refuse MS ADPCM).
    fc.cbwfx = static_cast<DWORD>(buffer.size());
    fc.fdwStyle = ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT;
    fc.fdwEnum = ACM_FORMATENUMF_INPUT;
    fc.pszTitle = "Pick a recording style (We suggest GSM 6.10)";
    const MMRESULT result = acmFormatChoose(&fc);
    const char* text = nullptr;
    switch (result) {
    case MMSYSERR_NOERROR: {
        const WAVEFORMATEX* chosen = reinterpret_cast<const WAVEFORMATEX*>(buffer.data());
        // Cut to the chosen format's real length, because the vector's size becomes the format
        // length in the profile and in the file.
        buffer.resize(AfxWaveFormatSize(chosen));
        AfxGetAppProfile()->WriteProfileBinary("TessAudio", "RecordFormat", buffer.data(), static_cast<UINT>(buffer.size()));
        return buffer;
    }
    case MMSYSERR_INVALHANDLE: text = "Invalid Handle"; break;
    case MMSYSERR_NODRIVER: text = "No Driver"; break;
    case MMSYSERR_INVALFLAG: text = "Invalid Flag"; break;
    case MMSYSERR_INVALPARAM: text = "Invalid Parameter"; break;
    case ACMERR_NOTPOSSIBLE: text = "Not Possible"; break;
    // Cancelling is the user's own decision, so no message is shown.
    case ACMERR_CANCELED: return {};
    default:
        // The preset GSM 6.10 format stands.
        buffer.resize(sizeof(GSM610WAVEFORMAT));
        return buffer;
    }
    AfxMessageBox(text);
    return {};
}

// The format comes from the caller, else from the profile, else from the dialog. With a file open,
// pFormat must not point at this object's own format, because Close clears it before it is read.
int CTessMediaFile::Create(CString path, const WAVEFORMATEX* pFormat)
{
    if (m_hmmio)
        Close();
    CFileStatus status;
    // Asked before mmioOpen, which creates the file; afterwards a new file could not be told from
    // one that was there, and only a new one is removed on failure.
    const bool existed = CFile::GetStatus(path, status);
    m_hmmio = mmioOpen(path, nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_DENYNONE);
    if (!m_hmmio)
        return 0;
    m_writable = 1;
    m_dataLength = 0;
    m_positionMs = 0;
    std::vector<BYTE> format;
    if (pFormat) {
        const auto* p = reinterpret_cast<const BYTE*>(pFormat);
        format.assign(p, p + AfxWaveFormatSize(pFormat));
    } else {
        format = ProfileRecordFormat();
    }
    if (format.empty())
        format = ChooseRecordFormat();
    // The comma expression sets the format before WriteHeader runs, since WriteHeader takes both
    // the format bytes and the record size from it. It is skipped for an empty format.
    if (format.empty() || (SetRecordFormat(format.data(), static_cast<DWORD>(format.size())), !WriteHeader())) {
        // Nothing is left behind that a later open would take for a media file.
        Close();
        if (!existed) {
            try {
                CFile::Remove(path);
            } catch (const CFileException&) {
            }
        }
        return 0;
    }
    SetPlaybackRate();
    return 1;
}

// ---- CTessMediaFileDm ---------------------------------------------------------------------------

bool CTessMediaFileDm::WriteHeader()
{
    const WAVEFORMATEX* rec = GetRecordFormat();
    if (!m_hmmio || !rec)
        return false;
    const LONG version = kDmVersion, headerLength = kDmHeaderLength;
    m_version = version;
    m_header.formatSize = m_formatLength;
    m_header.recordDataSize = static_cast<LONG>(RecordDataSize(rec));
    return WriteExact(&version, 4) && WriteExact(&headerLength, 4) && WriteExact(&m_header, sizeof(m_header)) &&
           WriteExact(rec, m_formatLength);
}

// Reads the fixed header anew and returns the offset of the first record, or -1. The sizes are
// bounded before they are stored, as they later set an allocation and divide the file into
// records; a refused header leaves the earlier m_header in place. The file position moves, so
// callers seek again.
LONGLONG CTessMediaFileDm::ReadDataStart()
{
    LONG version = 0, headerLength = 0;
    Header h;
    if (!m_hmmio || mmioSeek(m_hmmio, 0, SEEK_SET) != 0 || !ReadExact(&version, 4) || !ReadExact(&headerLength, 4) ||
        !ReadExact(&h, sizeof(h)))
        return -1;
    if (headerLength != kDmHeaderLength || h.formatSize < kTessMediaMinFormatSize || h.formatSize > kTessMediaMaxFormatSize ||
        h.recordDataSize < 1 || h.recordDataSize > kTessMediaMaxRecordDataSize)
        return -1;
    m_version = version;
    m_header = h;
    return kDmFixedHeader + h.formatSize;
}

bool CTessMediaFileDm::ReadHeader()
{
    FreeFormats();
    const LONGLONG dataStart = ReadDataStart();
    if (dataStart < 0)
        return false;
    const LONGLONG fileLength = mmioSeek(m_hmmio, 0, SEEK_END);
    if (fileLength < dataStart || mmioSeek(m_hmmio, kDmFixedHeader, SEEK_SET) != kDmFixedHeader)
        return false;
    std::vector<BYTE> format(static_cast<std::size_t>(m_header.formatSize));
    if (!ReadExact(format.data(), m_header.formatSize))
        return false;
    // A compressed format's own bytes must lie inside the block.
    WAVEFORMATEX wfx;
    std::memcpy(&wfx, format.data(), sizeof(wfx));
    // An extra size claimed inside the format must fit the stored block, otherwise users of the
    // format would read beyond the buffer.
    if (AfxWaveFormatSize(&wfx) > DWORD(m_header.formatSize))
        return false;
    SetRecordFormat(format.data(), static_cast<DWORD>(format.size()));
    // Rest on the first record, its header read (an empty file: on the data start).
    m_current = {};
    CTessMediaRecordHeader first;
    if (ReadExact(&first, sizeof(first))) {
        m_current = first;
        // Steps back over the header just read, because ReadChunk expects to start at a record
        // header.
        mmioSeek(m_hmmio, -LONGLONG(sizeof(first)), SEEK_CUR);
    } else {
        mmioSeek(m_hmmio, dataStart, SEEK_SET);
    }
    return true;
}

LONGLONG CTessMediaFileDm::RecordOffset(LONGLONG dataStart, LONGLONG n) const
{
    return dataStart + n * (LONGLONG(m_header.recordDataSize) + LONGLONG(sizeof(CTessMediaRecordHeader)));
}

// Division drops an incomplete record at the end: with 528 bytes per record including its header,
// 1400 bytes after the data start count as 2. The position is left at the end of the file.
LONGLONG CTessMediaFileDm::RecordCount(LONGLONG dataStart)
{
    const LONGLONG end = mmioSeek(m_hmmio, 0, SEEK_END);
    if (end <= dataStart)
        return 0;
    return (end - dataStart) / (LONGLONG(m_header.recordDataSize) + LONGLONG(sizeof(CTessMediaRecordHeader)));
}

bool CTessMediaFileDm::ReadRecordTime(LONGLONG dataStart, LONGLONG n, CTime32& time)
{
    const LONGLONG at = RecordOffset(dataStart, n);
    CTessMediaRecordHeader h;
    if (n < 0 || mmioSeek(m_hmmio, at, SEEK_SET) != at || !ReadExact(&h, sizeof(h)))
        return false;
    time = h.m_time;
    return true;
}

// Appends one stamped record and returns to the old position, so that reading can go on during
// recording. m_lastWriteCount stays 0 unless sound data was written.
void CTessMediaFileDm::WriteChunk(WAVEHDR* pHdr)
{
    m_lastWriteCount = 0;
    if (!m_hmmio || !pHdr)
        return;
    const LONGLONG position = mmioSeek(m_hmmio, 0, SEEK_CUR);
    const LONGLONG dataStart = kDmFixedHeader + m_header.formatSize;
    // At the end of the last whole record: a record left short by a failed write is
    // overwritten, so the records after it stay in step.
    const LONGLONG at = RecordOffset(dataStart, RecordCount(dataStart));
    // Holds the count of bytes really recorded; the data after it is padded to the fixed size, so
    // this count is what tells sound from filling.
    const CTessMediaRecordHeader h{CTime32::GetTickCount(), pHdr->dwBytesRecorded};
    if (position >= 0 && mmioSeek(m_hmmio, at, SEEK_SET) == at && WriteExact(&h, sizeof(h)))
        CTessMediaFile::WriteChunk(pHdr);
    mmioSeek(m_hmmio, position, SEEK_SET);
}

// Must start at a record header, as Open and Seek leave it; the header goes to m_current and the
// data to pBuffer. Erased records are returned like others, recognisable by a zero stamp.
int CTessMediaFileDm::ReadChunk(char* pBuffer)
{
    if (!m_hmmio)
        return 0;
    CTessMediaRecordHeader h;
    if (!ReadExact(&h, sizeof(h)))
        return 0;
    m_current = h;
    return CTessMediaFile::ReadChunk(pBuffer);
}

// Returns 1 and the stamp of record n, or 0 when n is negative or past the end. It moves the file
// position, so sequential reading needs a Seek afterwards.
int CTessMediaFileDm::GetRecordTime(int n, CTime32& time)
{
    if (n < 0)
        return 0;
    const LONGLONG dataStart = ReadDataStart();
    return dataStart >= 0 && ReadRecordTime(dataStart, n, time) ? 1 : 0;
}

// Binary search for the first record stamped exactly t, or -1 if there is none; stamps must rise
// through the file, apart from erased ones. With stepAround, an erased record is judged by its
// nearest stamped neighbour, earlier ones first. For stamps 10, 0, 0, 20, 30 and t = 20, the
// middle is record 2, the neighbour is record 0 with 10, and the search goes on at record 3, which
// matches.
LONGLONG CTessMediaFileDm::FindRun(CTime32 t, bool stepAround, LONGLONG dataStart)
{
    const LONGLONG count = RecordCount(dataStart);
    LONGLONG lo = 0, hi = count - 1, match = -1;
    while (lo <= hi && match < 0) {
        const LONGLONG mid = (lo + hi) / 2;
        CTime32 time;
        if (!ReadRecordTime(dataStart, mid, time))
            return -1;
        LONGLONG compared = mid;
        if (time == 0 && stepAround) {
            compared = -1;
            for (LONGLONG i = mid - 1; i >= 0 && compared < 0; --i) {
                if (!ReadRecordTime(dataStart, i, time))
                    return -1;
                if (time != 0)
                    compared = i;
            }
            for (LONGLONG i = mid + 1; i < count && compared < 0; ++i) {
                if (!ReadRecordTime(dataStart, i, time))
                    return -1;
                if (time != 0)
                    compared = i;
            }
            // Every record is erased, so there is no stamp to compare.
            if (compared < 0)
                return -1;
        }
        if (time < t)
            lo = std::max(compared, mid) + 1;
        else if (time > t)
            hi = std::min(compared, mid) - 1;
        else
            match = compared;
    }
    if (match < 0)
        return -1;
    // Records last about a quarter second, so several in a row can carry the same stamp and the
    // search may land on any of them; this walks back to the first.
    for (CTime32 before; match > 0 && ReadRecordTime(dataStart, match - 1, before) && before == t;)
        --match;
    return match;
}

// Searches by stamp and ignores the milliseconds. A time without a record of exactly that stamp
// gives 0, and the position is then wherever the search left it.
int CTessMediaFileDm::Seek(CTime32 time, UINT)
{
    const LONGLONG dataStart = ReadDataStart();
    if (dataStart < 0)
        return 0;
    const LONGLONG run = FindRun(time, true, dataStart);
    if (run < 0)
        return 0;
    const LONGLONG at = RecordOffset(dataStart, run);
    return mmioSeek(m_hmmio, at, SEEK_SET) == at ? 1 : 0;
}

// Zeroes the stamps from the first record stamped from up to the first stamped to or later; the
// sound bytes and the file length stay. It returns 0 if no record carries from or a write fails,
// and records zeroed before such a failure stay erased.
int CTessMediaFileDm::Erase(CTime32 from, CTime32 to)
{
    const LONGLONG dataStart = ReadDataStart();
    if (dataStart < 0)
        return 0;
    const LONGLONG run = FindRun(from, false, dataStart);
    if (run < 0)
        return 0;
    for (LONGLONG n = run;; ++n) {
        const LONGLONG at = RecordOffset(dataStart, n);
        CTessMediaRecordHeader h;
        if (mmioSeek(m_hmmio, at, SEEK_SET) != at || !ReadExact(&h, sizeof(h)) || h.m_time >= to)
            break;
        // The stamp is the first field of a record, so writing it alone leaves the byte count
        // behind it untouched.
        const LONG erased = 0;
        if (mmioSeek(m_hmmio, at, SEEK_SET) != at || !WriteExact(&erased, sizeof(erased)))
            return 0;
    }
    return 1;
}

// ---- CTessMediaFileWav --------------------------------------------------------------------------

CTessMediaFileWav::~CTessMediaFileWav()
{
    // Done here because the base destructor closes the handle without the sizes being brought up
    // to date.
    if (m_hmmio && m_dirty)
        WriteHeader();
}

bool CTessMediaFileWav::ReadHeader()
{
    FreeFormats();
    m_ckRiff = {};
    m_ckData = {};
    auto fail = [this]() {
        FreeFormats();
        m_ckRiff = {};
        m_ckData = {};
        return false;
    };
    if (mmioSeek(m_hmmio, 0, SEEK_SET) != 0 || mmioDescend(m_hmmio, &m_ckRiff, nullptr, 0) != MMSYSERR_NOERROR ||
        m_ckRiff.ckid != FOURCC_RIFF || m_ckRiff.fccType != mmioFOURCC('W', 'A', 'V', 'E'))
        return fail();
    MMCKINFO fmt;
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(m_hmmio, &fmt, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || fmt.cksize < sizeof(PCMWAVEFORMAT))
        return fail();
    WAVEFORMATEX wfx{};
    if (!ReadExact(&wfx, sizeof(PCMWAVEFORMAT)))
        return fail();
    std::vector<BYTE> format;
    if (wfx.wFormatTag == WAVE_FORMAT_PCM) {
        // The plain PCM block in a file is 16 bytes and has no extra size, so the full structure
        // is stored with that field set to 0.
        wfx.cbSize = 0;
        format.assign(reinterpret_cast<const BYTE*>(&wfx), reinterpret_cast<const BYTE*>(&wfx) + sizeof(wfx));
    } else {
        // The order counts: cbSize is read only if the chunk has room for it, and only then can
        // the chunk be checked to hold that many extra bytes.
        if (fmt.cksize < sizeof(WAVEFORMATEX) || !ReadExact(&wfx.cbSize, 2) || fmt.cksize < sizeof(WAVEFORMATEX) + wfx.cbSize)
            return fail();
        format.resize(sizeof(WAVEFORMATEX) + wfx.cbSize);
        std::memcpy(format.data(), &wfx, sizeof(wfx));
        if (!ReadExact(format.data() + sizeof(wfx), wfx.cbSize))
            return fail();
    }
    if (mmioAscend(m_hmmio, &fmt, 0) != MMSYSERR_NOERROR || !IsPlayableWavFormat(format))
        return fail();
    const LONGLONG afterType = LONGLONG(m_ckRiff.dwDataOffset) + 4;
    m_ckData.ckid = mmioFOURCC('d', 'a', 't', 'a');
    // The search for "data" starts again behind the "WAVE" type, so the two chunks may come in
    // either order.
    if (mmioSeek(m_hmmio, afterType, SEEK_SET) != afterType ||
        mmioDescend(m_hmmio, &m_ckData, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return fail();
    SetRecordFormat(format.data(), static_cast<DWORD>(format.size()));
    // A "data" size larger than the file (a recording cut short) counts the bytes there are.
    const LONGLONG fileLength = mmioSeek(m_hmmio, 0, SEEK_END);
    m_dataLength = static_cast<DWORD>(std::clamp<LONGLONG>(fileLength - m_ckData.dwDataOffset, 0, m_ckData.cksize));
    // Audio can only be added where nothing follows it: chunks after "data" stay as they are.
    const LONGLONG dataEnd = LONGLONG(m_ckData.dwDataOffset) + m_dataLength + (m_dataLength & 1);
    if (fileLength > dataEnd)
        m_writable = 0;
    m_header.formatSize = m_formatLength;
    m_header.recordDataSize = static_cast<LONG>(RecordDataSize(GetRecordFormat()));
    m_dirty = false;
    return mmioSeek(m_hmmio, m_ckData.dwDataOffset, SEEK_SET) == LONGLONG(m_ckData.dwDataOffset) || fail();
}

// A known data offset means the header exists and only its sizes are updated; an offset of 0 means
// a new file. Both ways move the file position.
bool CTessMediaFileWav::WriteHeader()
{
    const WAVEFORMATEX* rec = GetRecordFormat();
    if (!m_hmmio || !rec)
        return false;
    m_header.formatSize = m_formatLength;
    m_header.recordDataSize = static_cast<LONG>(RecordDataSize(rec));
    if (m_ckData.dwDataOffset != 0) {
        // Keep the file's own layout (chunks of other programs included); set the two sizes.
        const LONGLONG dataEnd = LONGLONG(m_ckData.dwDataOffset) + m_dataLength;
        // The RIFF size never shrinks, so chunks after the sound stay inside it. With the data at
        // offset 46 and 1000 bytes written, the end is 1046 and the size 1046 - 8 = 1038.
        const LONGLONG riffEnd = std::max(dataEnd, LONGLONG(m_ckRiff.dwDataOffset) + m_ckRiff.cksize);
        m_ckRiff.cksize = static_cast<DWORD>(riffEnd - m_ckRiff.dwDataOffset);
        m_ckData.cksize = m_dataLength;
        // Each chunk's 32-bit size field lies directly before its contents.
        const LONGLONG riffSizeAt = LONGLONG(m_ckRiff.dwDataOffset) - 4, dataSizeAt = LONGLONG(m_ckData.dwDataOffset) - 4;
        return mmioSeek(m_hmmio, riffSizeAt, SEEK_SET) == riffSizeAt && WriteExact(&m_ckRiff.cksize, 4) &&
               mmioSeek(m_hmmio, dataSizeAt, SEEK_SET) == dataSizeAt && WriteExact(&m_ckData.cksize, 4);
    }
    // A new file: "RIFF", size, "WAVE", "fmt ", format length, format, "data", data length.
    m_ckRiff = {};
    m_ckRiff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    // Type, format chunk with its 8-byte header, and data header with the data: an 18-byte format
    // and no sound yet give 38.
    m_ckRiff.cksize = 4 + 8 + m_formatLength + 8 + m_dataLength;
    MMCKINFO fmt;
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    fmt.cksize = static_cast<DWORD>(m_formatLength);
    MMCKINFO data;
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    data.cksize = m_dataLength;
    if (mmioCreateChunk(m_hmmio, &m_ckRiff, MMIO_CREATERIFF) != MMSYSERR_NOERROR ||
        mmioCreateChunk(m_hmmio, &fmt, 0) != MMSYSERR_NOERROR || !WriteExact(rec, m_formatLength) ||
        mmioAscend(m_hmmio, &fmt, 0) != MMSYSERR_NOERROR || mmioCreateChunk(m_hmmio, &data, 0) != MMSYSERR_NOERROR)
        return false;
    // The sizes are set by the branch above and not by mmioAscend, so the marks for a pending size
    // update are dropped.
    m_ckRiff.dwFlags = 0;
    data.dwFlags = 0;
    m_ckData = data;
    return true;
}

void CTessMediaFileWav::WriteChunk(WAVEHDR* pHdr)
{
    m_lastWriteCount = 0;
    if (!m_hmmio || !pHdr || m_ckData.dwDataOffset == 0 || !m_writable)
        return;
    // Tells Close and the destructor that the sizes in the header no longer match the data.
    m_dirty = true;
    const LONGLONG end = LONGLONG(m_ckData.dwDataOffset) + m_dataLength;
    // A record that would pass the 32-bit limit is not written at all, and the caller sees it from
    // m_lastWriteCount being 0.
    if (end + m_header.recordDataSize > kRiffLimit)
        return;
    const LONGLONG position = mmioSeek(m_hmmio, 0, SEEK_CUR);
    if (position >= 0 && mmioSeek(m_hmmio, end, SEEK_SET) == end)
        CTessMediaFile::WriteChunk(pHdr);
    mmioSeek(m_hmmio, position, SEEK_SET);
}

int CTessMediaFileWav::ReadChunk(char* pBuffer)
{
    if (!m_hmmio || !pBuffer)
        return 0;
    const LONGLONG position = mmioSeek(m_hmmio, 0, SEEK_CUR);
    const LONGLONG dataEnd = LONGLONG(m_ckData.dwDataOffset) + m_dataLength;
    // Limited to the end of the sound, so a following chunk or padding byte is never played; the
    // last read may be shorter than a record and the next one returns 0.
    const LONG want = static_cast<LONG>(std::clamp<LONGLONG>(dataEnd - position, 0, m_header.recordDataSize));
    const LONG got = want > 0 ? std::max<LONG>(0, mmioRead(m_hmmio, pBuffer, want)) : 0;
    const WAVEFORMATEX* rec = GetRecordFormat();
    if (rec && position >= m_ckData.dwDataOffset)
        m_positionMs = MsFromBytes(ULONGLONG(position + got - m_ckData.dwDataOffset), rec->nAvgBytesPerSec);
    return got;
}

// The sizes go out before the base Close, which gives up the handle and the format that
// WriteHeader needs. Clearing the chunk data afterwards makes a later Create write a complete new
// header.
void CTessMediaFileWav::Close()
{
    if (m_hmmio && m_dirty) {
        WriteHeader();
        m_dirty = false;
    }
    CTessMediaFile::Close();
    m_ckRiff = {};
    m_ckData = {};
}

// Uses the milliseconds and ignores the time. The end of the sound is a valid target, from which
// ReadChunk returns 0; anything beyond gives 0 here.
int CTessMediaFileWav::Seek(CTime32, UINT milliseconds)
{
    const WAVEFORMATEX* rec = GetRecordFormat();
    if (!m_hmmio || !rec)
        return 0;
    ULONGLONG offset = ULONGLONG(rec->nAvgBytesPerSec) * milliseconds / 1000;
    const DWORD block = std::max<DWORD>(1, rec->nBlockAlign);
    // Rounded down to a block start, since a codec cannot begin inside a block: 1000 ms at 2239
    // bytes per second is 2239, and with 65-byte blocks that becomes 2210.
    offset -= offset % block;
    if (offset > m_dataLength)
        return 0;
    const LONGLONG at = LONGLONG(m_ckData.dwDataOffset) + LONGLONG(offset);
    return mmioSeek(m_hmmio, at, SEEK_SET) == at ? 1 : 0;
}
