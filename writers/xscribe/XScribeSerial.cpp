/*
 * Talks to a serial writer in request and reply blocks and turns the key codes in the replies into
 * strokes. OpenStream identifies the writer and reads its unit count; GetNextStroke then hands out
 * strokes from m_Buffer and calls RequestBlock when the buffer is drained. RequestRead asks for
 * units from m_nPosition on, and Exchange leaves a checked reply at the start of m_Reply, where it
 * lasts only until the next exchange. The realtime driver starts at the unit count and reports an
 * empty buffer as not ready; the download driver starts at 0 and finishes at the unit count.
 */
#include "xscribe/XScribeDrivers.h"

#include "afx/profile.h"
#include "catalogue/StenoStreamDrivers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

STENO_STREAM_DRIVER(3, CXScribeRealtime);
STENO_STREAM_DRIVER(16, CXScribeDownload);

namespace {

// Indexed by the low six bits of a one-byte code. Each row holds the same three bytes, in the same
// layout, that a three-byte code would carry.
const unsigned char kStrokeTable[64][3] = {
    {0x00, 0x00, 0x00}, {0x6A, 0x05, 0x50}, {0x00, 0x12, 0x00}, {0x01, 0x10, 0x00},
    {0x30, 0x82, 0x80}, {0x01, 0xD0, 0x00}, {0x04, 0x88, 0x00}, {0x15, 0x10, 0x08},
    {0x23, 0x00, 0x00}, {0x00, 0x1D, 0x50}, {0x00, 0x44, 0x00}, {0x00, 0xD8, 0x00},
    {0x00, 0x80, 0x08}, {0x2A, 0x40, 0x10}, {0x06, 0x80, 0x00}, {0x00, 0x00, 0x80},
    {0x6A, 0xC0, 0x00}, {0x04, 0x80, 0x00}, {0x00, 0x19, 0x80}, {0x30, 0x00, 0x00},
    {0x00, 0x18, 0x08}, {0x00, 0xD0, 0x00}, {0x03, 0x18, 0x00}, {0x00, 0x04, 0x10},
    {0x00, 0x41, 0x80}, {0x40, 0x00, 0x00}, {0x0B, 0x00, 0x00}, {0x00, 0x1F, 0xF8},
    {0x2A, 0x40, 0x00}, {0x2A, 0x18, 0x00}, {0x00, 0x10, 0x00}, {0x00, 0x00, 0x08},
    {0x7F, 0xC0, 0x00}, {0x28, 0x42, 0x00}, {0x2A, 0x50, 0x00}, {0x6A, 0x00, 0x00},
    {0x04, 0x00, 0x00}, {0x00, 0x0A, 0x00}, {0x00, 0x40, 0x00}, {0x58, 0x00, 0x00},
    {0x15, 0x10, 0x00}, {0x00, 0x81, 0x84}, {0x00, 0x50, 0x00}, {0x22, 0x00, 0x00},
    {0x00, 0x42, 0x00}, {0x04, 0x80, 0x08}, {0x00, 0x00, 0x04}, {0x00, 0x81, 0x80},
    {0x20, 0x00, 0x00}, {0x00, 0x07, 0xF8}, {0x00, 0x18, 0x10}, {0x7F, 0x00, 0x00},
    {0x00, 0x00, 0x20}, {0x00, 0x00, 0x10}, {0x00, 0x20, 0x00}, {0x2A, 0x00, 0x00},
    {0x00, 0x08, 0x00}, {0x00, 0x04, 0x00}, {0x00, 0x18, 0x00}, {0x22, 0x80, 0x00},
    {0x00, 0x02, 0xA8}, {0x20, 0x40, 0x00}, {0x00, 0x05, 0x50}, {0x00, 0x80, 0x00},
};

// Indexed by the five bits above bit 0 in the first byte of a two-byte code; the entry is the
// whole first key byte.
const unsigned char kLeftBank[32] = {0x14, 0x13, 0x11, 0x50, 0x7F, 0x21, 0x09, 0x60, 0x41, 0x29, 0x23,
                                     0x42, 0x55, 0x08, 0x3C, 0x0B, 0x02, 0x15, 0x03, 0x28, 0x0C, 0x01,
                                     0x30, 0x10, 0x0A, 0x22, 0x2A, 0x20, 0x04, 0x00, 0x40, 0x6A};

// Indexed by the low five bits of the second byte. An entry is split: its low three bits end the
// second key byte and its high five bits start the third.
const unsigned char kRightBank[32] = {0x05, 0x82, 0xB0, 0x48, 0x51, 0xA2, 0x83, 0x06, 0xA1, 0xFF, 0x28,
                                      0x14, 0x18, 0x91, 0xA8, 0x0A, 0xAA, 0x89, 0x55, 0x01, 0x12, 0x80,
                                      0x41, 0x20, 0xA0, 0x04, 0x40, 0x81, 0x08, 0x02, 0x10, 0x00};

const unsigned char kIdentify[9] = {0x03, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x02, 0x01, 0x03};
const unsigned char kUnitCount[9] = {0x04, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x02, 0x01, 0x03};
// These are the bytes ReadRequest gives for position 0, 0 units and mode 3.
const unsigned char kEnd[9] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x03};

// 14 header bytes plus their four check bytes; the data of a block or reply starts right after
// them.
constexpr int kHeaderSize = 18;
// The longest wait for the first byte of a reply; for the end block after a writer that sent
// nothing to the last block.
constexpr int kFirstByteMs = 3000;
constexpr int kSilentWriterMs = 200;

} // namespace

int CXScribeAbstract::DecodeStroke(const unsigned char* pCode, CStroke& stroke)
{
    const unsigned char k0 = pCode[0];
    unsigned int x, y, z;
    int used;
    if ((k0 & 0x80) == 0) {
        // Bit 7 of the first byte is clear in this form, so the number bar can reach the stroke
        // only through bit 0 of the third byte.
        x = pCode[0];
        y = pCode[1];
        z = pCode[2];
        used = 3;
    } else if (k0 & 0x40) {
        // The middle key byte is pieced together: bit 7 from bit 0 of k0, bit 6 from bit 7 of k1,
        // bits 4 and 3 from bits 6 and 5 of k1, and the low three from the right bank. Bit 5 stays
        // 0 in this form.
        const unsigned char k1 = pCode[1];
        const unsigned char r = kRightBank[k1 & 0x1F];
        x = kLeftBank[(k0 >> 1) & 0x1F];
        y = ((k0 & 0x01) << 7) | ((k1 & 0x80) ? 0x40 : 0) | (((k1 >> 5) & 0x03) << 3) | (r & 0x07);
        z = r & 0xF8;
        used = 2;
    } else {
        const unsigned char* row = kStrokeTable[k0 & 0x3F];
        x = row[0];
        y = row[1];
        z = row[2];
        used = 1;
    }
    // The key group sits one place further left than the stroke's key bytes; X bit 7 and Z bit 0
    // are both the number bar.
    const unsigned char keys[3] = {
        static_cast<unsigned char>((x >> 1) | ((z & 0x01) ? 0x40 : 0)),
        static_cast<unsigned char>(((x & 0x01) << 7) | (y >> 1)),
        static_cast<unsigned char>(((y & 0x01) << 7) | (z >> 1)),
    };
    // For example, x 0x01, y 0x10 and z 0x00 become 0x00, 0x88 and 0x00: the low bit of x crosses
    // into the top of the second byte.
    stroke.SetXScribe(keys);
    return used;
}

// Four running values depend on each other, so both the bytes and their order count. The single
// byte 0x03 gives 00 03 03 03, and n of 0 gives four zeros.
void CXScribeSerial::CheckValue(const unsigned char* p, int n, unsigned char out[4])
{
    unsigned int d = 0, c = 0, a = 0, b = 0;
    for (int i = 0; i < n; ++i) {
        d ^= p[i];
        // The carry is added back in at the bottom, so c and a stay within a byte: 0xFF + 0x02 =
        // 0x101 becomes 0x02. b simply drops its carry.
        c = ((c + d) & 0xFF) + ((c + d) >> 8);
        a = ((c + a) & 0xFF) + ((c + a) >> 8);
        b = (b + a) & 0xFF;
        d = d ^ a ^ b ^ c;
    }
    out[0] = static_cast<unsigned char>(d);
    out[1] = static_cast<unsigned char>(c);
    out[2] = static_cast<unsigned char>(a);
    out[3] = static_cast<unsigned char>(b);
}

void CXScribeSerial::BuildBlock(const unsigned char data[9], unsigned char out[kBlockSize])
{
    static const unsigned char head[8] = {0x16, 0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF};
    std::memcpy(out, head, 8);
    out[8] = 9;
    out[9] = 0;
    std::memcpy(out + 18, data, 9);
    out[27] = 0;
    // The order matters: the data's check value lands in bytes 10 to 13, which the header's check
    // value then covers. The closing zero byte is in neither.
    CheckValue(out + 18, 9, out + 10);
    CheckValue(out, 14, out + 14);
}

// The position goes out as three bytes, lowest first, so 300 becomes 0x2C, 0x01, 0x00. nUnits has
// a single byte and must not exceed 255; the callers here ask for at most kBufferStrokes.
void CXScribeSerial::ReadRequest(long nPosition, int nUnits, int nMode, unsigned char data[9])
{
    data[0] = 0x01;
    data[1] = static_cast<unsigned char>(nPosition);
    data[2] = static_cast<unsigned char>(nPosition >> 8);
    data[3] = static_cast<unsigned char>(nPosition >> 16);
    data[4] = static_cast<unsigned char>(nUnits);
    data[5] = 0x00;
    data[6] = 0x02;
    data[7] = static_cast<unsigned char>(nMode);
    data[8] = 0x03;
}

BOOL CXScribeSerial::SendBlock(const unsigned char* block)
{
    unsigned char* p = const_cast<unsigned char*>(block);
    // m_nModel is 0 until the identify reply has been read, so the identify block goes out byte by
    // byte, taking at least 84 ms for its 28 bytes.
    if (m_nModel == 2 || m_nModel == 4)
        return m_CommPort.Write(p, kBlockSize) == kBlockSize;
    // Older models take one byte at a time.
    for (int i = 0; i < kBlockSize; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (m_CommPort.Write(p + i, 1) != 1)
            return FALSE;
    }
    return TRUE;
}

BOOL CXScribeSerial::ReceiveReply(int nFirstByteMs)
{
    // Cleared first, so that a failed exchange leaves no data length from an earlier reply.
    m_nReplyData = 0;
    m_bWriterSilent = true;
    int received = 0;
    const auto firstByteBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(nFirstByteMs);
    // The first byte within its time; a source being stopped or a lost line ends the wait.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(firstByteBy - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return FALSE;
        const int waited = m_CommPort.WaitForInput(static_cast<int>(left));
        if (waited == 1) {
            m_bWriterSilent = false;
            break;
        }
        if (waited < 0 || ShouldStopWaiting())
            return FALSE;
    }
    // The reply may arrive in parts and behind line noise: read until a reply whose check values
    // hold is in, scanning every offset for its header, until the writer falls silent.
    for (;;) {
        // There is always room to read into: the compaction below keeps either fewer than 18 bytes
        // or an unfinished reply that fits the buffer as a whole.
        const long n = m_CommPort.Read(m_Reply + received, kReplySize - received);
        if (n <= 0)
            return FALSE;
        received += static_cast<int>(n);
        bool incomplete = false;
        int at = 0;
        for (; at + kHeaderSize <= received; ++at) {
            const unsigned char* p = m_Reply + at;
            unsigned char check[4];
            CheckValue(p, 14, check);
            if (std::memcmp(check, p + 14, 4) != 0)
                continue;
            const int length = p[8] | (p[9] << 8);
            if (at + kHeaderSize + length > received) {
                // A length above 494 could never fit behind the header in 512 bytes, so such a
                // match is passed over as noise instead of being waited for.
                if (kHeaderSize + length <= kReplySize) {
                    incomplete = true;
                    break;
                }
                continue;
            }
            CheckValue(p + kHeaderSize, length, check);
            if (std::memcmp(check, p + 10, 4) != 0)
                continue;
            // Moved to the front so that callers find the data at byte 18. Bytes after the reply
            // are not kept for the next call, which fills the buffer from the start.
            std::memmove(m_Reply, p, static_cast<size_t>(received - at));
            m_nReplyData = length;
            return TRUE;
        }
        // Bytes before a possible header start are dropped.
        if (!incomplete)
            at = std::max(0, received - (kHeaderSize - 1));
        // Up to 17 trailing bytes are kept because a header may have begun in them; an unfinished
        // reply is kept from its header on. The next pass scans again from offset 0.
        std::memmove(m_Reply, m_Reply + at, static_cast<size_t>(received - at));
        received -= at;
    }
}

BOOL CXScribeSerial::Exchange(const unsigned char data[9])
{
    unsigned char block[kBlockSize];
    BuildBlock(data, block);
    return SendBlock(block) && ReceiveReply(kFirstByteMs);
}

int CXScribeSerial::OpenStream()
{
    // A reopened stream must start from zero: the model decides how the identify block is sent,
    // and the position where reading begins.
    m_nModel = 0;
    m_nUnits = 0;
    m_nPosition = 0;
    m_nReadIndex = 0;
    m_nStrokes = 0;
    CAppProfile* profile = AfxGetAppProfile();
    const int nPort = static_cast<int>(profile->GetProfileInt("Writer", "Port", 2));
    const int nBaud = static_cast<int>(profile->GetProfileInt("Writer", "PortBaud", 19200));
    CString mode;
    mode.Format("COM%d: baud=%d parity=N data=8 stop=1", nPort, nBaud);
    if (!m_CommPort.Open(mode))
        return StenoStreamPortError;
    m_CommPort.SetWriteTimeouts(0, 2000);
    m_CommPort.SetReadTimeouts(20, 0, 4000);

    if (!Exchange(kIdentify)) {
        DebugMessage("The writer did not answer the identify block");
        CloseStream();
        return StenoStreamInitError;
    }
    // This points into m_Reply, which the unit count exchange below refills, so the same pointer
    // later reads the count. The identity must be evaluated before that.
    const unsigned char* data = m_Reply + kHeaderSize;
    if (m_nReplyData >= 8 && std::memcmp(data + 4, "SR3 ", 4) == 0) {
        m_nModel = 2;
        SetReadDelay(50);
    } else if (m_nReplyData >= 8 && std::memcmp(data + 4, "FCAT", 4) == 0) {
        m_nModel = 4;
        SetReadDelay(50);
    } else {
        m_nModel = (m_nReplyData >= 8 && std::memcmp(data, data + 4, 4) == 0) ? 1 : 0;
        SetReadDelay(100);
    }
    if (!Exchange(kUnitCount) || m_nReplyData < 3) {
        DebugMessage("The writer did not answer the unit count block");
        CloseStream();
        return StenoStreamInitError;
    }
    // Lowest byte first: 0x2C, 0x01, 0x00 is 300 units.
    m_nUnits = data[0] | (data[1] << 8) | (data[2] << 16);
    return StenoStreamReady;
}

void CXScribeSerial::CloseStream()
{
    // The end block always goes out; a writer that did not answer the last block is not waited
    // for again (its answer does not matter).
    if (m_CommPort.IsOpen()) {
        unsigned char block[kBlockSize];
        BuildBlock(kEnd, block);
        if (SendBlock(block))
            ReceiveReply(m_bWriterSilent ? kSilentWriterMs : kFirstByteMs);
    }
    m_CommPort.Close();
}

// A failed exchange leaves buffer and position as they were. A return of 0 does not promise
// strokes: a reply with six data bytes or fewer gives none, which the callers check for.
int CXScribeSerial::RequestRead(int nUnits, int nMode)
{
    unsigned char data[9];
    ReadRequest(m_nPosition, nUnits, nMode, data);
    if (!Exchange(data))
        return -1;
    m_nStrokes = 0;
    m_nReadIndex = 0;
    const unsigned char* codes = m_Reply + kHeaderSize;
    int pos = 6;
    // Codes up to the end of the data; a code cut off at the end is dropped.
    while (pos < m_nReplyData && m_nStrokes < kBufferStrokes) {
        if (pos + CodeSize(codes[pos]) > m_nReplyData)
            break;
        pos += DecodeStroke(codes + pos, m_Buffer[m_nStrokes]);
        ++m_nStrokes;
    }
    // Advances by the strokes decoded, not the units asked for: if 100 were asked for and 40 came,
    // the next request starts 40 further on, and a code cut off at the end is asked for again.
    m_nPosition += m_nStrokes;
    return 0;
}

int CXScribeSerial::GetNextStroke(CStroke& stroke)
{
    // The index is tested again after the request because a block may succeed and still hold no
    // strokes.
    if (m_nReadIndex >= m_nStrokes && (RequestBlock() != 0 || m_nReadIndex >= m_nStrokes))
        return NoStrokeResult();
    stroke = m_Buffer[m_nReadIndex++];
    return StenoStreamReady;
}

int CXScribeRealtime::OpenStream()
{
    const int result = CXScribeSerial::OpenStream();
    if (result != StenoStreamReady)
        return result;
    // Only strokes written from now on are read.
    m_nPosition = m_nUnits;
    m_nReadIndex = 0;
    m_nStrokes = 0;
    return result;
}

// Both the normal end and a broken download return -1; only the broken one calls EndWithError
// first. With 250 units and full replies, the requests are for 100, 100 and 50.
int CXScribeDownload::RequestBlock()
{
    if (m_nPosition >= m_nUnits)
        return -1;
    const long wanted = std::min<long>(m_nUnits - m_nPosition, kBufferStrokes);
    // Units are left: a failed exchange or a reply without a stroke (no progress) cuts the
    // download short, which ends it with an error rather than as complete.
    if (RequestRead(static_cast<int>(wanted), 1) != 0 || m_nStrokes == 0) {
        DebugMessage("The writer stopped answering before the end of the download");
        EndWithError(StenoStreamPortError);
        return -1;
    }
    return 0;
}
