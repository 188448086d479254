// Writer packets, steno-file records, transcript stroke records and the RTF steno group.
#include "stroke/Stroke.h"
#include "afx/byteorder.h"

#include <limits>

namespace {

// Bit of m_keys for a steno position. Each byte fills from its top bit down, so position 0 is bit
// 7, 7 is bit 0, 8 is bit 15 and 23 is bit 16.
constexpr int BitOf(int pos) { return (pos / 8) * 8 + 7 - pos % 8; }

// Sten8000 packet bits, most significant first: steno positions 2-23, then number bar, mark.
constexpr int Sten8000Position(int k) { return k < 22 ? k + 2 : 23 - k; }

// Mirrors the eight bits: 0x06 (bits 1 and 2) becomes 0x60 (bits 6 and 5).
BYTE Reverse(BYTE b) {
    BYTE r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) r = static_cast<BYTE>(r | (0x80u >> i));
    return r;
}


void StreamRead(IStream* s, BYTE* p, ULONG n) {
    if (!AfxStreamReadExact(s, p, n)) AfxThrowArchiveException(CArchiveException::endOfFile);
}

void StreamWrite(IStream* s, const BYTE* p, ULONG n) {
    if (!AfxStreamWriteAll(s, p, n)) AfxThrowArchiveException(CArchiveException::genericException);
}

// Elapsed time of a record without one: whole seconds since the previous record, in ms.
UINT DerivedElapsed(LONG time, LONG previousTime) {
    // No earlier time, or a time that stood still or ran back, gives 0. Otherwise 1000 followed by
    // 1003 gives 3000 ms.
    if (previousTime <= 0 || time <= previousTime) return 0;
    // Widened before the multiplication: 4294968 seconds already make more ms than a 32-bit UINT
    // holds, and such gaps are clamped to its maximum.
    const long long ms = (static_cast<long long>(time) - previousTime) * 1000;
    return ms > std::numeric_limits<UINT>::max() ? std::numeric_limits<UINT>::max() : static_cast<UINT>(ms);
}

// Compared with ==, so records of any other version, higher ones included, get a derived elapsed
// time.
constexpr int kVersionWithElapsed = 221;

}  // namespace

// --- Packets --------------------------------------------------------------------------------

void CStroke::SetSten8000(const unsigned char* packet) {
    // Bits 24 to 31 are not part of the packet and are kept. Bit 0x80 of the first byte is k = 0,
    // position 2, so it sets bit 5.
    UINT keys = m_keys & 0xFF000000u;
    for (int k = 0; k < 24; ++k)
        if (packet[k / 8] & (0x80u >> (k % 8))) keys |= 1u << BitOf(Sten8000Position(k));
    m_keys = keys;
}

void CStroke::GetSten8000(unsigned char* out) const {
    // The loop only sets bits, so the caller's buffer must be cleared first.
    out[0] = out[1] = out[2] = 0;
    for (int k = 0; k < 24; ++k)
        if ((m_keys >> BitOf(Sten8000Position(k))) & 1u) out[k / 8] = static_cast<unsigned char>(out[k / 8] | (0x80u >> (k % 8)));
}

unsigned char CStroke::GetSten8000Byte(int i) const {
    if (i < 0 || i > 2) AfxThrowInvalidArgException();
    unsigned char packet[3];
    GetSten8000(packet);
    return packet[i];
}

// Four bytes carry six keys each, in steno order from 0x20 down; the top two bits of a byte are
// ignored. Bit 0x20 of packet[1] is position 6, so it sets bit 1.
void CStroke::SetStentura(const unsigned char* packet) {
    UINT keys = m_keys & 0xFF000000u;
    for (int pos = 0; pos < 24; ++pos)
        if (packet[pos / 6] & (0x20u >> (pos % 6))) keys |= 1u << BitOf(pos);
    m_keys = keys;
}

void CStroke::GetStentura(unsigned char*) const {}

void CStroke::SetFlash(const unsigned char* packet) {
    m_keys = (m_keys & 0xFF000000u) | packet[0] | (static_cast<UINT>(packet[1]) << 8) |
             (static_cast<UINT>(packet[2]) << 16);
}

void CStroke::SetXScribe(const unsigned char* packet) { SetFlash(packet); }

void CStroke::SetBaron(const unsigned char* packet) {
    // SetFlash wants the low key byte first; this packet has it last.
    const unsigned char reversed[3] = {packet[2], packet[1], packet[0]};
    SetFlash(reversed);
}

// packet[0] is not read, so the array needs four bytes; each key byte is mirrored. m_keys is
// assigned whole, so bits 24 to 31 end as zero, where the setters above keep them.
void CStroke::SetMerit(const unsigned char* packet) {
    m_keys = Reverse(packet[1]) | (static_cast<UINT>(Reverse(packet[2])) << 8) |
             (static_cast<UINT>(Reverse(packet[3])) << 16);
}

// --- Steno-file records ---------------------------------------------------------------------

namespace {

// The record as two 4-byte reads of source (a CArchive or a CFile); the bytes read.
template <class Source>
UINT ReadStnRecord(Source& source, BYTE (&rec)[8]) {
    // After a short first read the second is not tried; rec is then only partly filled, and the
    // count tells the caller so.
    const UINT n = source.Read(rec, 4);
    return n < 4 ? n : n + source.Read(rec + 4, 4);
}

// Key word and time stamp, the first 8 bytes of every stored stroke record.
void PutStnRecord(const CStroke& stroke, BYTE (&rec)[8]) {
    AfxPutLE32(rec, stroke.GetUINT());
    AfxPutLE32(rec + 4, static_cast<UINT>(stroke.GetTimeStamp().GetTime()));
}

// The record as two 4-byte writes to sink (a CArchive or a CFile).
template <class Sink>
void WriteStnRecord(Sink& sink, const CStroke& stroke) {
    BYTE rec[8];
    PutStnRecord(stroke, rec);
    sink.Write(rec, 4);
    sink.Write(rec + 4, 4);
}

// A whole record goes into the stroke; a short one leaves it as it was.
UINT TakeStnRecord(CStroke& stroke, const BYTE (&rec)[8], UINT total) {
    if (total == 8) {
        stroke.SetUINT(AfxGetLE32(rec));
        stroke.SetTimeStamp(CTime32(static_cast<LONG>(AfxGetLE32(rec + 4))));
    }
    return total;
}

}  // namespace

UINT CStroke::ReadStn(CArchive& ar) {
    BYTE rec[8];
    const UINT total = ReadStnRecord(ar, rec);
    return TakeStnRecord(*this, rec, total);
}

UINT CStroke::ReadStn(CFile* pFile) {
    BYTE rec[8];
    const UINT total = ReadStnRecord(*pFile, rec);
    return TakeStnRecord(*this, rec, total);
}

UINT CStroke::ReadStn(IStream* pStream) {
    BYTE rec[8];
    ULONG first = 0, second = 0;
    // A failed read counts as no bytes, so an error looks to the caller like the end of the data.
    if (FAILED(pStream->Read(rec, 4, &first))) first = 0;
    if (first == 4 && FAILED(pStream->Read(rec + 4, 4, &second))) second = 0;
    return TakeStnRecord(*this, rec, static_cast<UINT>(first + second));
}

void CStroke::WriteStn(CArchive& ar) const { WriteStnRecord(ar, *this); }

void CStroke::WriteStn(CFile* pFile) const { WriteStnRecord(*pFile, *this); }

ULONG CStroke::WriteStn(IStream* pStream) const {
    BYTE rec[8];
    PutStnRecord(*this, rec);
    ULONG first = 0, second = 0;
    if (FAILED(pStream->Write(rec, 4, &first))) first = 0;
    if (first == 4 && FAILED(pStream->Write(rec + 4, 4, &second))) second = 0;
    return first + second;
}

// --- Transcript stroke records --------------------------------------------------------------

void CStroke::Serialize(CArchive& ar, int nVersion, LONG& previousTime) {
    BYTE rec[8];
    if (ar.IsStoring()) {
        // Storing writes no elapsed time and leaves previousTime alone; SerializeElapsed stores
        // that value by itself.
        PutStnRecord(*this, rec);
        ar.Write(rec, 8);
        return;
    }
    ar.EnsureRead(rec, 8);
    UINT elapsed = 0;
    const LONG time = static_cast<LONG>(AfxGetLE32(rec + 4));
    if (nVersion == kVersionWithElapsed)
        ar >> elapsed;
    else
        elapsed = DerivedElapsed(time, previousTime);
    // The members and previousTime change only after all reads have succeeded, so an exception
    // leaves them as they were.
    m_keys = AfxGetLE32(rec);
    m_time = time;
    m_elapsed = elapsed;
    // The next record derives its elapsed time from this one, so records must be read in order
    // with the same variable.
    previousTime = time;
}

void CStroke::Serialize(IStream* pStream, int nVersion, int bStoring, LONG& previousTime) {
    if (!pStream) AfxThrowInvalidArgException();
    BYTE rec[8];
    if (bStoring) {
        PutStnRecord(*this, rec);
        StreamWrite(pStream, rec, 8);
        return;
    }
    StreamRead(pStream, rec, 8);
    const LONG time = static_cast<LONG>(AfxGetLE32(rec + 4));
    UINT elapsed;
    if (nVersion == kVersionWithElapsed) {
        BYTE e[4];
        StreamRead(pStream, e, 4);
        elapsed = AfxGetLE32(e);
    } else {
        elapsed = DerivedElapsed(time, previousTime);
    }
    m_keys = AfxGetLE32(rec);
    m_time = time;
    m_elapsed = elapsed;
    previousTime = time;
}

void CStroke::SerializeElapsed(CArchive& ar) {
    if (ar.IsStoring())
        ar << static_cast<DWORD>(m_elapsed);
    else {
        DWORD v;
        ar >> v;
        m_elapsed = v;
    }
}

void CStroke::SerializeElapsed(IStream* pStream, int bStoring) {
    if (!pStream) AfxThrowInvalidArgException();
    BYTE e[4];
    if (bStoring) {
        AfxPutLE32(e, m_elapsed);
        StreamWrite(pStream, e, 4);
    } else {
        StreamRead(pStream, e, 4);
        m_elapsed = AfxGetLE32(e);
    }
}

// --- RTF steno group ------------------------------------------------------------------------

CString CStroke::GetElapsedString() const {
    const int ms = static_cast<int>(m_elapsed);
    CString s;
    // The last field counts steps of 33 ms, 0 to 30: 3723500 ms gives "1:02:03:15".
    s.Format("%d:%02d:%02d:%02d", ms / 3600000, ms % 3600000 / 60000, ms % 60000 / 1000, ms % 1000 / 33);
    return s;
}

// Steno text, time of day and elapsed time each get their own destination; "\*" lets RTF readers
// that do not know it skip it. The steno is the compressed form, so outside GrandJean too a mark
// shows as "@", not "!,".
CString CStroke::GetRtfGroup(short layout) const {
    return "{\\*\\cxs " + GetStrCompressed(layout) + "}{\\*\\cxt " + m_time.Format("%H:%M:%S") + "}{\\*\\cxe " +
           GetElapsedString() + "}\r\n";
}

void CStroke::WriteRtf(CFile* pFile, short layout) const {
    const CString line = GetRtfGroup(layout);
    pFile->Write(line.GetString(), static_cast<UINT>(line.GetLength()));
}
