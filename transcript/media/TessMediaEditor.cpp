/*
 * Edits files of fixed-size media records, each a header with a time stamp in seconds and a block
 * of audio data. Copy puts a range into a buffer file with stamps counted from the start of the
 * range; Paste, Remove and InsertSilence rewrite a file and shift the stamps behind the change.
 * Nothing is altered in place: the new content goes to a CReplacement, which is renamed over its
 * target only by Commit, so an edit that stops earlier leaves the target as it was. Stamps are
 * expected to rise through the file, and a stamp of 0 marks an erased record.
 */
#include "TessMediaEditor.h"

#include "TessMediaDlgs.h"
#include "TessMediaFile.h"

#include "afx/path.h"
#include "afxwin.h"
#include "audio/mmsystem.h"
#include "ui/disp.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr LONG kDmHeaderLength = 8;
// Four 4-byte numbers; the wave format follows, then the records. With a 20-byte format the first
// record starts at 16 + 20 = 36.
constexpr LONGLONG kDmFixedHeader = 16;  // version, header length, format size, record data size
// The struct is read and written as raw bytes, so its layout is the file's layout: a changed
// member breaks existing files.
constexpr LONG kRecordHeaderSize = static_cast<LONG>(sizeof(CTessMediaRecordHeader));

// End covers a read that came back short, Error one that failed; callers finish normally on End
// and give up on Error.
enum class ReadResult { Ok, End, Error };

// Stamps come from the file: a stamp moved out of the 32-bit range marks the file as damaged.
bool MoveStamp(LONG time, LONGLONG delta, LONG& moved)
{
    // Summed in 64 bits, so that the range test sees the true result instead of an overflowed one.
    // The output is written only on success.
    const LONGLONG v = LONGLONG(time) + delta;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    moved = static_cast<LONG>(v);
    return true;
}

// A failed edit: why, for the one message it ends with.
enum class EditFault { None, Write, Stamps };

// An open media record file and its header.
struct DmFile {
    // Owned: closed by Close or the destructor, which is why copying is disabled.
    HMMIO h = nullptr;
    LONG version = 1;
    LONG formatSize = 0;
    LONG recordDataSize = 0;
    std::vector<BYTE> format;

    DmFile() = default;
    DmFile(const DmFile&) = delete;
    DmFile& operator=(const DmFile&) = delete;
    ~DmFile() { Close(); }
    void Close()
    {
        if (h)
            mmioClose(h, 0);
        h = nullptr;
    }
    LONGLONG DataStart() const { return kDmFixedHeader + formatSize; }
    // Data blocks have one size throughout a file, so record n starts at DataStart() + n *
    // RecordSize().
    LONGLONG RecordSize() const { return LONGLONG(recordDataSize) + kRecordHeaderSize; }
};

bool ReadExact(HMMIO h, void* p, LONG n)
{
    return mmioRead(h, static_cast<char*>(p), n) == n;
}

bool WriteExact(HMMIO h, const void* p, LONG n)
{
    return n == 0 || mmioWrite(h, static_cast<const char*>(p), n) == n;
}

// Reads the header from offset 0 and leaves the position on the first record.
bool ReadHeader(DmFile& f)
{
    LONG version = 0, headerLength = 0, sizes[2] = {0, 0};
    if (mmioSeek(f.h, 0, SEEK_SET) != 0 || !ReadExact(f.h, &version, 4) || !ReadExact(f.h, &headerLength, 4) ||
        !ReadExact(f.h, sizes, 8))
        return false;
    if (headerLength != kDmHeaderLength || sizes[0] < kTessMediaMinFormatSize || sizes[0] > kTessMediaMaxFormatSize ||
        sizes[1] < 1 || sizes[1] > kTessMediaMaxRecordDataSize)
        return false;
    f.version = version;
    f.formatSize = sizes[0];
    f.recordDataSize = sizes[1];
    f.format.assign(static_cast<size_t>(f.formatSize), 0);
    return ReadExact(f.h, f.format.data(), f.formatSize);
}

bool WriteHeader(HMMIO h, const DmFile& like)
{
    // Takes version, format and sizes from the given file, so records copied from that file fit
    // the new one unchanged.
    const LONG head[4] = {like.version, kDmHeaderLength, like.formatSize, like.recordDataSize};
    return mmioSeek(h, 0, SEEK_SET) == 0 && WriteExact(h, head, sizeof(head)) &&
           WriteExact(h, like.format.data(), like.formatSize);
}

ReadResult ReadRecordHeader(HMMIO h, CTessMediaRecordHeader& hdr)
{
    const LONG n = mmioRead(h, reinterpret_cast<char*>(&hdr), kRecordHeaderSize);
    return n == kRecordHeaderSize ? ReadResult::Ok : n < 0 ? ReadResult::Error : ReadResult::End;
}

ReadResult ReadRecordData(HMMIO h, std::vector<char>& data, LONG size)
{
    data.resize(static_cast<size_t>(size));
    const LONG n = mmioRead(h, data.data(), size);
    return n == size ? ReadResult::Ok : n < 0 ? ReadResult::Error : ReadResult::End;
}

// One whole record, or the end of the file (a record cut short counts as the end).
ReadResult ReadRecord(const DmFile& f, CTessMediaRecordHeader& hdr, std::vector<char>& data)
{
    const ReadResult r = ReadRecordHeader(f.h, hdr);
    return r != ReadResult::Ok ? r : ReadRecordData(f.h, data, f.recordDataSize);
}

// Writes exactly size bytes of data whatever the vector holds, as the record positions depend on
// it: shorter data, even none, is filled with zeros and longer data is cut.
bool WriteRecord(HMMIO h, const CTessMediaRecordHeader& hdr, const std::vector<char>& data, LONG size)
{
    if (!WriteExact(h, &hdr, kRecordHeaderSize))
        return false;
    if (static_cast<LONG>(data.size()) >= size)
        return WriteExact(h, data.data(), size);
    std::vector<char> padded(static_cast<size_t>(size), 0);
    if (!data.empty())
        std::memcpy(padded.data(), data.data(), data.size());
    return WriteExact(h, padded.data(), size);
}

void Tell(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CString NotWrittenMessage(const CString& path)
{
    CString text;
    text.Format("The audio file \"%s\" could not be written. It is left as it was.", path.GetString());
    return text;
}

void TellFault(EditFault fault, const CString& path)
{
    if (fault == EditFault::Stamps) {
        CString text;
        text.Format("The audio file \"%s\" is damaged: its record times are out of range. It is left as it was.",
                    path.GetString());
        Tell(text);
    } else {
        Tell(NotWrittenMessage(path));
    }
}

// Opens a file being edited, denying writers; a file held by a writer is tried kOpenAttempts
// times before "File is busy." A file that cannot be opened for another reason is named.
bool OpenForEdit(const CString& path, DmFile& f)
{
    for (int attempt = 0; attempt < CTessMediaEditor::kOpenAttempts; ++attempt) {
        MMIOINFO info;
        f.h = mmioOpen(path, &info, MMIO_READWRITE | MMIO_DENYWRITE);
        if (f.h)
            break;
        // Only a sharing violation can pass by waiting; other errors end the attempts at once.
        if (info.wErrorRet != MMIOERR_SHARINGVIOLATION) {
            CString text;
            text.Format("The audio file \"%s\" cannot be opened.", path.GetString());
            Tell(text);
            return false;
        }
        if (attempt + 1 < CTessMediaEditor::kOpenAttempts)
            std::this_thread::sleep_for(std::chrono::milliseconds(CTessMediaEditor::kOpenRetryMs));
    }
    if (!f.h) {
        Tell("File is busy.");
        return false;
    }
    // Also leaves the position on the first record, from which Paste reads on without a seek.
    if (!ReadHeader(f)) {
        f.Close();
        CString text;
        text.Format("The audio file \"%s\" is not a media record file.", path.GetString());
        Tell(text);
        return false;
    }
    return true;
}

// The new content of a file, written to a file of its own beside it and renamed over it only
// when it is complete and on disk.
class CReplacement {
public:
    explicit CReplacement(const CString& target) : m_target(target) {}
    CReplacement(const CReplacement&) = delete;
    CReplacement& operator=(const CReplacement&) = delete;
    ~CReplacement() { Abort(); }

    bool Create(const DmFile& like)
    {
        // Made in the target's own folder, so that the rename stays within one file system.
        m_path = CreateUniquePath(AfxFolderOfPath(m_target), "tmp");
        if (m_path.IsEmpty())
            return false;
        m_h = mmioOpen(m_path, nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_DENYWRITE);
        return m_h && WriteHeader(m_h, like);
    }
    HMMIO Handle() const { return m_h; }

    // The order matters: flush and close bring out late write errors while the target is still
    // untouched, and only then does the rename put the new content in place.
    bool Commit()
    {
        if (!m_h || mmioFlush(m_h, 0) != MMSYSERR_NOERROR || mmioClose(m_h, 0) != MMSYSERR_NOERROR) {
            m_h = nullptr;
            Abort();
            return false;
        }
        m_h = nullptr;
        if (AfxRename(m_path, m_target) != 0) {
            Abort();
            return false;
        }
        // The temporary name is gone now; clearing it keeps the destructor from trying to delete
        // it.
        m_path.Empty();
        // Syncing the folder puts the rename itself on disk. The edit has already taken effect, so
        // a failure here is not reported.
        const int dfd = AfxOpen(AfxFolderOfPath(m_target), O_RDONLY | O_DIRECTORY);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }

    void Abort()
    {
        if (m_h)
            mmioClose(m_h, 0);
        m_h = nullptr;
        if (!m_path.IsEmpty())
            AfxUnlink(m_path);
        m_path.Empty();
    }

private:
    CString m_target;
    CString m_path;
    HMMIO m_h = nullptr;
};

// The offset of the first record of the second t (erased records step around to their nearest
// stamped neighbour in the search); without such a record, the offset of the record examined
// last (the data start in a file without records); -1 when a record header cannot be read.
LONGLONG SeekSecond(const DmFile& f, CTime32 t)
{
    // A binary search over record numbers, which needs stamps in rising order. It moves the file
    // position, so the caller must seek afterwards. In stamps 10, 10, 11, 11, 12 a search for 11
    // hits index 2 first, and the 10 before it ends the walk back, so index 2 is the result.
    const LONGLONG end = mmioSeek(f.h, 0, SEEK_END);
    if (end < 0)
        return -1;
    // A record cut short at the end is not counted. A file without records gives a count of 0, and
    // the search loop is skipped.
    const LONGLONG count = end > f.DataStart() ? (end - f.DataStart()) / f.RecordSize() : 0;
    auto timeOf = [&](LONGLONG n, CTime32& time) {
        const LONGLONG at = f.DataStart() + n * f.RecordSize();
        CTessMediaRecordHeader h;
        if (mmioSeek(f.h, at, SEEK_SET) != at || ReadRecordHeader(f.h, h) != ReadResult::Ok)
            return false;
        time = h.m_time;
        return true;
    };
    LONGLONG lo = 0, hi = count - 1, last = 0, match = -1;
    while (lo <= hi && match < 0) {
        const LONGLONG mid = (lo + hi) / 2;
        last = mid;
        CTime32 time;
        if (!timeOf(mid, time))
            return -1;
        LONGLONG compared = mid;
        // An erased record has no time to compare, so the nearest stamped one before it stands in,
        // else the nearest after it.
        if (time == 0) {
            compared = -1;
            for (LONGLONG n = mid - 1; n >= 0 && compared < 0; --n) {
                if (!timeOf(n, time))
                    return -1;
                if (time != 0)
                    compared = n;
            }
            for (LONGLONG n = mid + 1; n < count && compared < 0; ++n) {
                if (!timeOf(n, time))
                    return -1;
                if (time != 0)
                    compared = n;
            }
            if (compared < 0)
                break;
        }
        // Skips both the erased record and its neighbour, or the search could pick the same middle
        // again. In stamps 10, 0, 0, 13 a search for 13 goes from index 1 to 2 to 3.
        if (time < t)
            lo = std::max(compared, mid) + 1;
        else if (time > t)
            hi = std::min(compared, mid) - 1;
        else
            match = compared;
    }
    // The search ended beside the place where t would be: for 11 in stamps 10, 12, 14 that is the
    // 10, for 13 it is the 14.
    if (match < 0)
        return f.DataStart() + last * f.RecordSize();
    // Back to the first record of the run.
    while (match > 0) {
        CTime32 time;
        if (!timeOf(match - 1, time))
            return -1;
        if (time != t)
            break;
        --match;
    }
    return f.DataStart() + match * f.RecordSize();
}

bool SameFormat(const DmFile& a, const DmFile& b)
{
    return a.formatSize == b.formatSize && a.recordDataSize == b.recordDataSize && a.format == b.format;
}

void Begin(CProgressDlg* progress, const CString& text, LONG limit)
{
    if (progress)
        progress->BeginStage(text, 0, limit);
}

void Report(CProgressDlg* progress, LONG time)
{
    if (progress)
        progress->SetStageProgress(time);
}

// Copies records as they are until the first stamped at or later (left unread) or the end;
// the header that stopped the copy, when one did, in *pStop; the data of the last record
// copied in *pLastData. false on a failed read or write.
bool CopyBefore(const DmFile& src, HMMIO out, CTime32 at, CTessMediaRecordHeader* pStop, bool* pStopped,
                std::vector<char>* pLastData, bool* pCopiedAny, CTessMediaRecordHeader* pLastHeader)
{
    std::vector<char> data;
    *pStopped = false;
    for (;;) {
        // Remembered so that the copy can step back over the header that ends it.
        const LONGLONG position = mmioSeek(src.h, 0, SEEK_CUR);
        CTessMediaRecordHeader hdr;
        const ReadResult r = ReadRecordHeader(src.h, hdr);
        if (r == ReadResult::Error || position < 0)
            return false;
        if (r == ReadResult::End)
            return true;
        if (hdr.m_time != 0 && hdr.m_time >= at) {
            *pStop = hdr;
            *pStopped = true;
            // The record that stopped the copy is read again by the next step.
            return mmioSeek(src.h, position, SEEK_SET) == position;
        }
        const ReadResult d = ReadRecordData(src.h, data, src.recordDataSize);
        if (d == ReadResult::Error)
            return false;
        if (d == ReadResult::End)
            return true;
        if (!WriteRecord(out, hdr, data, src.recordDataSize))
            return false;
        if (pLastData)
            *pLastData = data;
        if (pCopiedAny)
            *pCopiedAny = true;
        if (pLastHeader)
            *pLastHeader = hdr;
    }
}

// Copies the rest of the records, moving every stamped time by shift seconds.
EditFault CopyRest(const DmFile& src, HMMIO out, LONGLONG shift, CProgressDlg* progress)
{
    std::vector<char> data;
    for (;;) {
        CTessMediaRecordHeader hdr;
        const ReadResult r = ReadRecord(src, hdr, data);
        if (r == ReadResult::Error)
            return EditFault::Write;
        if (r == ReadResult::End)
            return EditFault::None;
        // Erased records stay at 0; a shift would give them a time.
        if (hdr.m_time != 0) {
            LONG moved;
            if (!MoveStamp(hdr.m_time.GetTime(), shift, moved))
                return EditFault::Stamps;
            hdr.m_time = moved;
        }
        if (!WriteRecord(out, hdr, data, src.recordDataSize))
            return EditFault::Write;
        Report(progress, hdr.m_time.GetTime());
    }
}

}  // namespace

// Only builds a name from a new GUID; no file is made. An empty result tells the caller that no
// GUID was available.
CString CreateUniquePath(const CString& folder, const CString& extension)
{
    GUID g;
    if (CoCreateGuid(&g) != S_OK)
        return CString();
    CString path;
    path.Format("%s\\%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X.%s", folder.GetString(),
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7], extension.GetString());
    return path;
}

// The buffer's name is fixed, so editors made with the same folder share what was copied.
CTessMediaEditor::CTessMediaEditor(CString folder) : m_strFolder(folder), m_strBufPath(folder + "\\" + "DmBuffer.tmp") {}

int CTessMediaEditor::IsMediaExist() const
{
    return AfxFileExists(m_strBufPath) && !AfxIsFolder(m_strBufPath) ? 1 : 0;
}

void CTessMediaEditor::DeleteMediaBuffers()
{
    AfxUnlink(m_strBufPath);
}

// Takes the records of the range, its end not included, and stores their stamps relative to its
// start: 103 in a range that starts at 100 becomes 3. The old buffer is replaced only by a
// complete copy.
int CTessMediaEditor::Copy(CString path, CTime32 from, CTime32 to, CProgressDlg* progress)
{
    DmFile src;
    if (!OpenForEdit(path, src))
        return 0;
    Begin(progress, "Copying audio data", to.GetTime());
    const LONGLONG start = SeekSecond(src, from);
    if (start < 0)
        return 0;
    CReplacement buffer(m_strBufPath);
    bool ok = buffer.Create(src) && mmioSeek(src.h, start, SEEK_SET) == start;
    EditFault fault = EditFault::None;
    std::vector<char> data;
    while (ok) {
        CTessMediaRecordHeader hdr;
        const ReadResult r = ReadRecordHeader(src.h, hdr);
        if (r != ReadResult::Ok) {
            ok = r == ReadResult::End;
            break;
        }
        if (hdr.m_time != 0 && hdr.m_time >= to)
            break;
        const ReadResult d = ReadRecordData(src.h, data, src.recordDataSize);
        if (d != ReadResult::Ok) {
            ok = d == ReadResult::End;
            break;
        }
        // A record stamped before the range (met when no record carries from) is not in it.
        if (hdr.m_time != 0 && hdr.m_time < from)
            continue;
        const LONG asRead = hdr.m_time.GetTime();
        if (hdr.m_time != 0) {
            LONG relative;
            if (!MoveStamp(asRead, -LONGLONG(from.GetTime()), relative)) {
                fault = EditFault::Stamps;
                ok = false;
                break;
            }
            hdr.m_time = relative;
        }
        ok = WriteRecord(buffer.Handle(), hdr, data, src.recordDataSize);
        Report(progress, asRead);
    }
    src.Close();
    if (!ok || !buffer.Commit()) {
        // Damaged stamps come from the source while a failed write concerns the buffer, so the
        // message names the file it is about.
        TellFault(fault, fault == EditFault::Stamps ? path : m_strBufPath);
        return 0;
    }
    return 1;
}

// Inserts the buffer before the first record stamped at or later, or makes a new file from it when
// the path does not exist. A missing buffer or a different format returns 0 without a message. The
// end time only sets the end of the progress stage.
int CTessMediaEditor::Paste(CString path, CTime32 at, CTime32 end, CProgressDlg* progress)
{
    DmFile buf;
    buf.h = mmioOpen(m_strBufPath, nullptr, MMIO_READWRITE | MMIO_DENYWRITE);
    if (!buf.h || !ReadHeader(buf))
        return 0;
    DmFile target;
    const bool hasTarget = AfxFileExists(path) != FALSE;
    if (hasTarget) {
        if (!OpenForEdit(path, target))
            return 0;
        // Records are copied across byte for byte under one header, so both files must agree in
        // format and record size.
        if (!SameFormat(buf, target))
            return 0;
    }
    CReplacement out(path);
    bool ok = out.Create(buf);
    EditFault fault = EditFault::None;
    Begin(progress, "Pasting audio data", end.GetTime());
    // Pasted time starts at the stamp of the record that follows the insertion point, else at that
    // of the last record, else at the requested time. Pasting stamps 0, 1, 2 at 15 into a file
    // stamped 10, 12, 20 gives 20, 21, 22.
    LONG base = at.GetTime();
    if (ok && hasTarget) {
        CTessMediaRecordHeader stop, last;
        bool stopped = false, copiedAny = false;
        ok = CopyBefore(target, out.Handle(), at, &stop, &stopped, nullptr, &copiedAny, &last);
        if (stopped)
            base = stop.m_time.GetTime();
        else if (copiedAny)
            base = last.m_time.GetTime();
    }
    LONG shift = 0;
    std::vector<char> data;
    while (ok) {
        CTessMediaRecordHeader hdr;
        const ReadResult r = ReadRecord(buf, hdr, data);
        if (r != ReadResult::Ok) {
            ok = r == ReadResult::End;
            break;
        }
        shift = hdr.m_time.GetTime();
        LONG placed;
        // The base is added to a stamp of 0 too: that is what Copy makes of the first second of
        // its range.
        if (!MoveStamp(shift, base, placed)) {
            fault = EditFault::Stamps;
            ok = false;
            break;
        }
        hdr.m_time = placed;
        ok = WriteRecord(out.Handle(), hdr, data, buf.recordDataSize);
        Report(progress, hdr.m_time.GetTime());
    }
    if (ok && hasTarget) {
        // The shift now holds the stamp of the buffer's last record, and the rest moves by it:
        // with 2, the old 20 becomes 22.
        fault = CopyRest(target, out.Handle(), shift, progress);
        ok = fault == EditFault::None;
    }
    buf.Close();
    target.Close();
    if (!ok || !out.Commit()) {
        TellFault(fault, path);
        return 0;
    }
    return 1;
}

int CTessMediaEditor::Remove(CString path, CTime32 from, CTime32 to, CProgressDlg* progress)
{
    DmFile src;
    if (!OpenForEdit(path, src))
        return 0;
    CReplacement out(path);
    bool ok = out.Create(src) && mmioSeek(src.h, src.DataStart(), SEEK_SET) == src.DataStart();
    Begin(progress, "Removing audio data", to.GetTime());
    // The phase only moves forward, and erased records follow the phase they lie in. Removing 10
    // to 12 from 9, 10, 0, 11, 12, 0, 13 keeps 9, drops 10, 0 and 11, and writes 12, 0, 13 as 10,
    // 0, 11.
    enum { kBefore, kInRange, kAfter } phase = kBefore;
    const LONGLONG removed = LONGLONG(to.GetTime()) - from.GetTime();
    EditFault fault = EditFault::None;
    std::vector<char> data;
    while (ok) {
        CTessMediaRecordHeader hdr;
        const ReadResult r = ReadRecord(src, hdr, data);
        if (r != ReadResult::Ok) {
            ok = r == ReadResult::End;
            break;
        }
        const bool erased = hdr.m_time == 0;
        if (phase == kBefore && !(erased || hdr.m_time < from))
            phase = kInRange;
        // A separate test, not an else: a record stamped past the range right after one before it
        // must go through both steps at once, or it would be dropped.
        if (phase == kInRange && !(erased || hdr.m_time < to))
            phase = kAfter;
        if (phase == kInRange) {
            Report(progress, hdr.m_time.GetTime());
            continue;
        }
        if (phase == kAfter && !erased) {
            LONG moved;
            if (!MoveStamp(hdr.m_time.GetTime(), -removed, moved)) {
                fault = EditFault::Stamps;
                ok = false;
                break;
            }
            hdr.m_time = moved;
        }
        ok = WriteRecord(out.Handle(), hdr, data, src.recordDataSize);
        Report(progress, hdr.m_time.GetTime());
    }
    src.Close();
    if (!ok || !out.Commit()) {
        TellFault(fault, path);
        return 0;
    }
    return 1;
}

// Removes only after the copy is complete in the buffer, so a failed copy loses no audio. Each
// half begins its own progress stage, so a full cut takes two.
int CTessMediaEditor::Cut(CString path, CTime32 from, CTime32 to, CProgressDlg* progress)
{
    const int copied = Copy(path, from, to, progress);
    return copied == 1 ? Remove(path, from, to, progress) : copied;
}

// Makes the gap with one record stamped later by the span and then moves the rest by the span: 5
// seconds at 12 in 10, 12, 20 gives 10, the new record at 17, then 17 and 25.
bool CTessMediaEditor::InsertSilence(CString path, const CTime32& at, const CTimeSpan32& span)
{
    if (!AfxFileExists(path))
        return false;
    DmFile src;
    if (!OpenForEdit(path, src))
        return false;
    CReplacement out(path);
    bool ok = out.Create(src) && mmioSeek(src.h, src.DataStart(), SEEK_SET) == src.DataStart();
    CTessMediaRecordHeader stop, last;
    bool stopped = false, copiedAny = false;
    std::vector<char> lastData;
    EditFault fault = EditFault::None;
    if (ok)
        ok = CopyBefore(src, out.Handle(), at, &stop, &stopped, &lastData, &copiedAny, &last);
    if (ok) {
        // The header read last: the first record at or after at, else the last record.
        const CTessMediaRecordHeader base = stopped ? stop : copiedAny ? last : CTessMediaRecordHeader{at, 0};
        LONG markTime;
        if (!MoveStamp(base.m_time.GetTime(), span.GetTimeSpan(), markTime)) {
            fault = EditFault::Stamps;
            ok = false;
        } else {
            CTessMediaRecordHeader mark{CTime32(markTime), base.m_bytesRecorded};
            ok = WriteRecord(out.Handle(), mark, lastData, src.recordDataSize);
        }
    }
    if (ok) {
        // The record that stopped the first copy is still unread, so this picks it up and shifts
        // it with the rest.
        fault = CopyRest(src, out.Handle(), span.GetTimeSpan(), nullptr);
        ok = fault == EditFault::None;
    }
    src.Close();
    if (!ok || !out.Commit()) {
        TellFault(fault, path);
        return false;
    }
    return true;
}
