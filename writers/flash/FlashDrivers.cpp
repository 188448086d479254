/*
 * Cuts a serial byte stream into 4-byte records and turns each into a stroke. Both drivers append
 * what they read to an 8-byte buffer, then let ScanHeld take one record from its front; bytes
 * behind that record stay held for the next call. The realtime driver reports a quiet line as not
 * ready, whereas the download driver sends a request first and takes silence as the end.
 */
#include "flash/FlashDrivers.h"

#include "catalogue/StenoStreamDrivers.h"

#include <chrono>
#include <cstring>
#include <thread>

STENO_STREAM_DRIVER(1, CFlashRealtime);
STENO_STREAM_DRIVER(5, CFlashDownload);

namespace {

constexpr int kRecordSize = 4;
constexpr unsigned char kRecordEnd = 0xFF;

// Moves the remaining bytes to the front, with memmove because the two ranges can overlap. nCount
// must not exceed *pnHeld.
void Drop(unsigned char* pRecord, int* pnHeld, int nCount)
{
    std::memmove(pRecord, pRecord + nCount, static_cast<size_t>(*pnHeld - nCount));
    *pnHeld -= nCount;
}

} // namespace

namespace {

// Records from the held bytes and, after the first read, from bytes already received: 1 with a
// stroke, 0 when no whole record is there.
template <class ReadMore>
int ScanHeld(unsigned char* pRecord, int* pnHeld, CStroke& stroke, ReadMore readMore)
{
    for (;;) {
        if (FlashScanRecord(pRecord, pnHeld, stroke))
            return 1;
        // With 4 or more bytes still held, the 0 meant that bytes were dropped, so the scan runs
        // again. Each such pass removes at least one byte, so this cannot go on forever. More is
        // read only with at most 3 bytes held, when the buffer has room for at least 5.
        if (*pnHeld >= kRecordSize)
            continue;
        if (!readMore())
            return 0;
    }
}

} // namespace

int FlashScanRecord(unsigned char* pRecord, int* pnHeld, CStroke& stroke)
{
    if (*pnHeld < kRecordSize)
        return 0;
    if (pRecord[3] == kRecordEnd) {
        stroke.SetFlash(pRecord);
        Drop(pRecord, pnHeld, kRecordSize);
        return 1;
    }
    // Out of step: start again after the first end mark among the key bytes. With none there, a
    // record may still start at any of bytes 1 to 3 (its end mark not yet looked at): only byte 0
    // is dropped, so the first record after line noise keeps its keys.
    for (int i = 0; i < 3; ++i) {
        // For example, 10 FF 21 42 84 FF has 42 in fourth place; the FF at index 1 drops two
        // bytes, and the next scan finds the record 21 42 84 FF.
        if (pRecord[i] == kRecordEnd) {
            Drop(pRecord, pnHeld, i + 1);
            return 0;
        }
    }
    Drop(pRecord, pnHeld, 1);
    return 0;
}

// --- CFlashRealtime -----------------------------------------------------------------------------

CFlashRealtime::CFlashRealtime(long nID) : CSerialStenoStream(nID) { SetReadDelay(100); }

CFlashRealtime::~CFlashRealtime() { Close(); }

int CFlashRealtime::OpenStream()
{
    // Bytes held from an earlier session must not be joined to the first ones of this session.
    m_nHeld = 0;
    m_nLastRead = 0;
    if (!OpenWriterPort())
        return StenoStreamPortError;
    m_CommPort.SetReadTimeouts(25, 40, 0);
    return StenoStreamReady;
}

void CFlashRealtime::CloseStream() { m_CommPort.Close(); }

int CFlashRealtime::GetNextStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return IsLineLost() ? StenoStreamPortError : StenoStreamEndOfFile;
    // After a part record, only what completes it.
    int wanted = (m_nLastRead >= 1 && m_nLastRead <= 3) ? kRecordSize - m_nLastRead : kRecordSize;
    // Keeps the read inside the buffer, where up to 4 bytes may be left from the last call.
    if (wanted > static_cast<int>(sizeof m_Record) - m_nHeld)
        wanted = static_cast<int>(sizeof m_Record) - m_nHeld;
    const long got = ReadPort(m_Record + m_nHeld, wanted);
    if (IsLineLost())
        return StenoStreamPortError;
    m_nLastRead = got > 0 ? static_cast<int>(got) : 0;
    if (m_nLastRead > 0) {
        CString line;
        line.Format("Flash realtime read %d bytes", m_nLastRead);
        DebugMessage(line);
        // The new bytes start at m_nHeld, so they are logged before it moves on.
        CString bytes;
        for (int i = 0; i < m_nLastRead; ++i)
            bytes.AppendFormat("%X ", m_Record[m_nHeld + i]);
        DebugMessage(bytes);
    }
    m_nHeld += m_nLastRead;
    // Scanned even when nothing new came, because a whole record may be held from the call before.
    return ScanHeld(m_Record, &m_nHeld, stroke, [this] { return ReadMore(); }) ? StenoStreamReady
                                                                                : StenoStreamNotReady;
}

BOOL CFlashRealtime::ReadMore()
{
    const long got = m_CommPort.ReadBuffered(m_Record + m_nHeld, static_cast<long>(sizeof m_Record) - m_nHeld);
    if (got <= 0)
        return FALSE;
    m_nHeld += static_cast<int>(got);
    return TRUE;
}

// --- CFlashDownload -----------------------------------------------------------------------------

CFlashDownload::CFlashDownload(long nID) : CSerialStenoStream(nID)
{
    m_EndStroke.SetString("@#STKPWHRAO*EUFRPBLGTSDZ", CStroke::layoutNormal);
    SetReadDelay(50);
}

CFlashDownload::~CFlashDownload() { Close(); }

int CFlashDownload::OpenStream()
{
    m_nHeld = 0;
    m_nLastRead = 0;
    if (!OpenWriterPort())
        return StenoStreamPortError;
    m_CommPort.SetReadTimeouts(0, 500, 500);
    return StenoStreamReady;
}

void CFlashDownload::CloseStream() { m_CommPort.Close(); }

int CFlashDownload::GetFirstStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return IsLineLost() ? StenoStreamPortError : StenoStreamEndOfFile;
    static const unsigned char kSend = 'X';
    static const unsigned char kDownload = 'D';
    // The request goes out here, ahead of the first read; GetNextStroke only reads. The pause
    // keeps the two command bytes apart.
    WritePort(&kSend, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WritePort(&kDownload, 1);
    return GetNextStroke(stroke);
}

int CFlashDownload::GetNextStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return IsLineLost() ? StenoStreamPortError : StenoStreamEndOfFile;
    int wanted = kRecordSize;
    if (wanted > static_cast<int>(sizeof m_Record) - m_nHeld)
        wanted = static_cast<int>(sizeof m_Record) - m_nHeld;
    const long got = ReadPort(m_Record + m_nHeld, wanted);
    if (IsLineLost())
        return StenoStreamPortError;
    m_nLastRead = got > 0 ? static_cast<int>(got) : 0;
    m_nHeld += m_nLastRead;
    // Less than a record is held. If bytes came, the rest may follow and the caller can try again;
    // if none came, the download is over, even with a part record held.
    if (m_nHeld < kRecordSize)
        return m_nLastRead > 0 ? StenoStreamNotReady : StenoStreamEndOfFile;
    return ScanHeld(m_Record, &m_nHeld, stroke, [this] { return ReadMore(); }) ? StenoStreamReady
                                                                                : StenoStreamNotReady;
}

BOOL CFlashDownload::ReadMore()
{
    const long got = m_CommPort.ReadBuffered(m_Record + m_nHeld, static_cast<long>(sizeof m_Record) - m_nHeld);
    if (got <= 0)
        return FALSE;
    m_nHeld += static_cast<int>(got);
    return TRUE;
}

int CFlashDownload::GetStroke(CStroke& stroke)
{
    const int result = CSerialStenoStream::GetStroke(stroke);
    // Only the key bits are compared, so other bits in the stroke cannot hide the end of the
    // download.
    if (result == StenoStreamReady && (stroke.GetUINT() & CStroke::kKeyMask) == (m_EndStroke.GetUINT() & CStroke::kKeyMask))
        return StenoStreamEndOfFile;
    return result;
}
