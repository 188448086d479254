/*
 * Reads strokes from a steno writer on a serial port, either live or as a download of numbered
 * blocks. Both streams feed their bytes to one assembler in the shared base, which gathers six-bit
 * key groups into a word and mirrors a finished word into the packet the stroke takes. A byte that
 * belongs to the next stroke is reported as unused, so the caller must keep it and offer it again.
 * The download must complete its handshake before it requests blocks, and a stroke may run on from
 * one block into the next.
 */
#include "baron/BaronDrivers.h"

#include "afx/profile.h"
#include "catalogue/StenoStreamDrivers.h"
#include "settings/TessalyData.h"

#include <algorithm>
#include <thread>

STENO_STREAM_DRIVER(12, CBaronRealtime);
STENO_STREAM_DRIVER(19, CBaronRealtime);
STENO_STREAM_DRIVER(15, CBaronDownload);

namespace {

// The most queued strokes the realtime open drops.
constexpr int kDrainStrokes = 100;

} // namespace

CBaronSerial::CBaronSerial(long nID) : CStenoStream(nID) { SetReadDelay(50); }

int CBaronSerial::OpenStream()
{
    CAppProfile* profile = AfxGetAppProfile();
    const int nPort = static_cast<int>(profile->GetProfileInt("Writer", "Port", 2));
    const int nBaud = static_cast<int>(profile->GetProfileInt("Writer", "PortBaud", 9600));
    CString mode;
    mode.Format("COM%d: baud=%d parity=N data=8 stop=1", nPort, nBaud);
    if (!m_CommPort.Open(mode))
        return StenoStreamPortError;
    m_CommPort.SetReadTimeouts(0, 50, 50);
    m_CommPort.SetWriteTimeouts(50, 50);
    return StenoStreamReady;
}

void CBaronSerial::CloseStream() { m_CommPort.Close(); }

int CBaronSerial::DoPreThreadStart()
{
    CTessalyData data(KEY_READ);
    if (data.GetDebugMode() == 3)
        m_CommPort.ShowDebugWindow();
    return CStenoStream::DoPreThreadStart();
}

// A positive ms arms the single deadline, replacing any earlier one, and returns 1; 0 only polls
// it and returns 1 once it has passed. Callers must arm it before they poll.
int CBaronSerial::CheckTimeout(int ms)
{
    const auto now = std::chrono::steady_clock::now();
    if (ms > 0) {
        m_Deadline = now + std::chrono::milliseconds(ms);
        return 1;
    }
    return now >= m_Deadline ? 1 : 0;
}

void CBaronSerial::WaitMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void CBaronSerial::HandOver(CStroke& stroke)
{
    // Writer bit i is key 21 - i of the 22 steno keys; the number bar and mark stay.
    UINT word = m_nWord & 0xC00000;
    for (int i = 0; i < 22; ++i)
        if (m_nWord & (1u << i))
            word |= 1u << (21 - i);
    // Low byte first: writer bit 0 alone becomes bit 21, 0x200000, and gives the packet 00 00 20.
    const unsigned char packet[3] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                     static_cast<unsigned char>(word >> 16)};
    stroke.SetBaron(packet);
    m_nWord = 0;
}

BOOL CBaronSerial::FlushStroke(CStroke& stroke)
{
    if (!HasKeys())
        return FALSE;
    HandOver(stroke);
    return TRUE;
}

// The top two bits give the group, the low six its keys, so 0x41 sets bit 6. Groups rise within a
// stroke, and one that does not rise ends it: after 0x01 0x41, the byte 0x02 returns TRUE with
// *pUsed FALSE, and must be passed again to start the next stroke.
BOOL CBaronSerial::AssembleByte(unsigned char b, BOOL* pUsed, CStroke& stroke)
{
    const unsigned char group = b >> 6;
    const unsigned char keys = b & 0x3F;
    *pUsed = TRUE;
    if (keys != 0) {
        // HandOver leaves the last group as it was; the HasKeys test lets a new stroke begin with
        // any group.
        if (group <= m_nLastGroup && HasKeys()) {
            *pUsed = FALSE;
            HandOver(stroke);
            return TRUE;
        }
        m_nWord |= static_cast<UINT>(keys) << (6 * group);
        m_nLastGroup = group;
        return FALSE;
    }
    if (b == 0x00)
        return FlushStroke(stroke);
    // The mark belongs to the stroke that follows, so a stroke in progress is handed over first
    // and the byte comes round again.
    if (b == 0x40 || b == 0x80) {
        if (HasKeys()) {
            *pUsed = FALSE;
            HandOver(stroke);
            return TRUE;
        }
        m_nWord |= kMarkBit;
    }
    // 0xC0 carries no key: dropped.
    return FALSE;
}

// --- Realtime --------------------------------------------------------------------------------

int CBaronRealtime::OpenStream()
{
    const int result = CBaronSerial::OpenStream();
    if (result != StenoStreamReady)
        return result;
    // Strokes the writer queued before the source opened are dropped; a writer that keeps
    // sending holds the drain no longer than the read delay (at most 500 ms) and its count.
    const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(GetReadDelay(), 500));
    CStroke dropped;
    if (GetFirstStroke(dropped) == StenoStreamReady) {
        // The first stroke counts towards the limit. With a read delay of 50, the first wait alone
        // uses up the time, so at most one more stroke is read.
        for (int n = 1; n < kDrainStrokes && std::chrono::steady_clock::now() < drainEnd && !ShouldStopWaiting(); ++n) {
            WaitMilliseconds(50);
            if (GetNextStroke(dropped) != StenoStreamReady)
                break;
        }
    }
    // Keys or a held byte left from the drain would otherwise join the first stroke delivered.
    ResetAssembly();
    m_nPending = 0;
    return result;
}

int CBaronRealtime::GetNextStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return StenoStreamEndOfFile;
    for (;;) {
        if (m_nPending == 0) {
            // Silence also completes a stroke, since its last group may have no later byte to
            // close it.
            if (ReadByte(m_Buffer) != 1)
                return FlushStroke(stroke) ? StenoStreamReady : StenoStreamNotReady;
            m_nPending = 1;
        }
        BOOL used = TRUE;
        const BOOL done = AssembleByte(m_Buffer[0], &used, stroke);
        if (used)
            m_nPending = 0;
        if (done)
            return StenoStreamReady;
    }
}

// --- Download --------------------------------------------------------------------------------

int CBaronDownload::OpenStream()
{
    const int result = CBaronSerial::OpenStream();
    if (result != StenoStreamReady)
        return result;
    if (Handshake() == 1)
        return StenoStreamReady;
    DebugMessage("The writer did not answer the handshake");
    m_CommPort.Close();
    return IsLineGone() ? StenoStreamPortError : StenoStreamEndOfFile;
}

// Sends 0xFF until the writer answers or ten seconds pass, then listens until the line has been
// quiet for 200 ms. The input must end with at least four 0xFF in a row; any other byte restarts
// the count.
int CBaronDownload::Handshake()
{
    if (!m_CommPort.Clear())
        return 0;
    const unsigned char ff = 0xFF;
    unsigned char b = 0;
    CheckTimeout(10000);
    for (;;) {
        if (!WriteBytes(&ff, 1)) {
            ReadByte(&b);
            return 0;
        }
        if (ReadByte(&b) == 1)
            break;
        if (CheckTimeout(0) || ShouldStopWaiting()) {
            WriteBytes(&ff, 1);
            ReadByte(&b);
            return 0;
        }
    }
    int inRow = b == 0xFF ? 1 : 0;
    CheckTimeout(200);
    while (!CheckTimeout(0) && !ShouldStopWaiting()) {
        if (ReadByte(&b) == 1) {
            inRow = b == 0xFF ? inRow + 1 : 0;
            CheckTimeout(200);
        }
    }
    if (inRow < 4)
        return 0;
    // Input is purged before "*T*" rather than after: a purge also drops output not yet sent.
    const unsigned char ready[3] = {'*', 'T', '*'};
    if (!m_CommPort.Clear() || !WriteBytes(ready, 3))
        return 0;
    // The reply is waited for but not required: three seconds of silence still count as success.
    CheckTimeout(3000);
    while (ReadByte(&b) != 1 && !CheckTimeout(0) && !ShouldStopWaiting()) {
    }
    return 1;
}

int CBaronDownload::ReadBlock()
{
    unsigned char* block = Block();
    // Bytes that never arrive stay zero, so a silent writer fails the first test in CheckBlock.
    std::fill(block, block + kBlockSize, 0);
    m_nReceived = 0;
    const unsigned char request[2] = {0xC0, m_nBlockNumber};
    if (!m_CommPort.Clear() || !WriteBytes(request, 1) || !WriteBytes(request + 1, 1))
        return 0;
    CheckTimeout(3000);
    while (m_nReceived < kBlockSize && !CheckTimeout(0) && !ShouldStopWaiting()) {
        unsigned char b;
        if (ReadByte(&b) != 1)
            continue;
        // A zero byte ends a stroke in AssembleByte, whereas 0xE0 would set bit 23. Header bytes
        // keep their value, as 0xE0 may be part of a length there.
        if (b == 0xE0 && m_nReceived >= kDataOffset && m_nReceived < kDataOffset + kDataSize)
            b = 0x00;
        block[m_nReceived++] = b;
        CheckTimeout(200);
    }
    return CheckBlock();
}

// Returns 1 for data, 2 for an empty block, 255 for the end of the download and 0 for a refusal,
// with the reason in m_nBlockStatus.
int CBaronDownload::CheckBlock()
{
    const unsigned char* block = Block();
    m_nBlockStatus = 0;
    m_bFreshStroke = 0;
    if (block[0] != 0xC0) {
        m_nBlockStatus = kNotABlock;
        return 0;
    }
    if (block[1] == 0) {
        m_nBlockStatus = kBlockZero;
        return 0;
    }
    // Tested before the number is compared, because requests only use 1 to 127 and 0xFF would
    // count as a wrong number.
    if (block[1] == 0xFF)
        return 255;
    if (block[1] != m_nBlockNumber) {
        m_nBlockStatus = kWrongNumber;
        return 0;
    }
    const int length = block[2] | (block[3] << 8);
    if (length == 0 && block[5] < 5) {
        m_nBlockStatus = block[5];
        return 0;
    }
    if (length == 0)
        return 2;
    if (block[5] != 0) {
        m_nBlockStatus = kBlockError;
        return 0;
    }
    m_bFreshStroke = block[4] == 0 ? 1 : 0;
    return 1;
}

int CBaronDownload::GetNextStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen() || m_bEnded)
        return StenoStreamEndOfFile;
    for (;;) {
        while (m_nDataPos < m_nDataLength) {
            BOOL used = TRUE;
            const BOOL done = AssembleByte(Block()[kDataOffset + m_nDataPos], &used, stroke);
            if (used)
                ++m_nDataPos;
            if (done)
                return StenoStreamReady;
        }
        m_nBlockRetries = 0;
        int r = 0;
        for (;;) {
            // Numbers wrap from 127 to 1, skipping 0: counter 127 gives 127 and 128 gives 1.
            m_nBlockNumber = static_cast<unsigned char>(((m_nBlockCounter - 1) % 127) + 1);
            r = ReadBlock();
            // Without this flag, keys left from the previous block stay and join the first bytes
            // of this one.
            if (m_bFreshStroke)
                ResetAssembly();
            if (r == 2) {
                // Returning here leaves the counter alone, so the next call requests the same
                // number again.
                if (++m_nEmptyBlocks > 10)
                    return StenoStreamNotReady;
                ++m_nBlockCounter;
                m_nBlockRetries = 0;
                continue;
            }
            if (r != 0 || ++m_nBlockRetries >= 5 || ShouldStopWaiting())
                break;
        }
        // A block still marked kBlockError after its retries does not end the download; its data
        // is decoded below.
        if (r == 255 || (r != 1 && m_nBlockStatus != kBlockError))
            m_bEnded = 1;
        if (r == 255)
            return FlushStroke(stroke) ? StenoStreamReady : StenoStreamEndOfFile;
        if (r != 1 && m_nBlockStatus != kBlockError) {
            // The writer stopped answering before its last block: the download is cut short.
            DebugMessage("The writer refused a block five times; the download ends");
            EndWithError(StenoStreamPortError);
            return FlushStroke(stroke) ? StenoStreamReady : StenoStreamPortError;
        }
        // The length counts three bytes besides the data; never more data than the block holds
        // or than came in.
        const int length = Block()[2] | (Block()[3] << 8);
        // The inner max keeps the upper bound from going below 0, which std::clamp requires. A
        // result of 0 makes the outer loop request the next block.
        m_nDataLength = std::clamp(length - 3, 0, std::min<int>(kDataSize, std::max(0, m_nReceived - kDataOffset)));
        m_nDataPos = 0;
        ++m_nBlockCounter;
    }
}

// Repeats the end request up to 30 times, stopping at the first failed write; after a failed
// handshake the port is already closed and nothing is sent.
void CBaronDownload::CloseStream()
{
    const unsigned char end[2] = {0xC0, 0xFF};
    for (int i = 0; i < 30 && m_CommPort.IsOpen(); ++i)
        if (!WriteBytes(end, 2))
            break;
    m_CommPort.Close();
}
