/*
 * Exchanges numbered request and reply packets with a writer over a serial port and turns the
 * bytes of its files into strokes. A request goes out through SendPacketWithData, ReadReply finds
 * the matching reply in the incoming bytes, and Transact joins the two. ReadBlock uses this to
 * fill m_Data, from which TakeStroke cuts 4-byte strokes. The realtime source opens the first
 * listed file and keeps asking for more, while the download source lists files before the worker
 * starts, then reads the chosen ones in turn. OpenPort must connect before other requests, and
 * OpenWriterFile must come before ReadBlock.
 */
#include "stentura/StenturaSerial.h"

#include "catalogue/StenoStreamDrivers.h"
#include "settings/TessalyData.h"
#include "stentura/FileListDlg.h"

#include <chrono>
#include <cstring>

STENO_STREAM_DRIVER(2, CStenturaRealtime);
STENO_STREAM_DRIVER(10, CStenturaDownload);

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kDebugModeSerial = 3;
constexpr WORD kDriveA = 65;
constexpr int kConnectAttempts = 4;
constexpr long kReadTimeoutMs = 4000;
constexpr long kWriteTimeoutMs = 2000;
// However much noise or how many stale replies come, one reply is waited for no longer than this
// (one read time-out more may pass while the last read runs).
constexpr auto kReplyDeadline = std::chrono::milliseconds(2 * kReadTimeoutMs);

// Entry i is the CRC of the single byte i, worked out bit by bit, so that StenturaCrc16 needs one
// look-up a byte. Entry 1 goes 0xA001, 0xF001, 0xD801 and so on to 0xC0C1 after eight shifts.
struct CrcTable {
    WORD entry[256];
    CrcTable()
    {
        for (int i = 0; i < 256; ++i) {
            WORD crc = static_cast<WORD>(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
            entry[i] = crc;
        }
    }
};

// Low byte first, whatever the host's byte order: 532 (0x0214) is stored as 0x14, 0x02.
// CStenturaSerial::Word reads it back the same way.
void PutWord(unsigned char* p, WORD value)
{
    p[0] = static_cast<unsigned char>(value & 0xFF);
    p[1] = static_cast<unsigned char>(value >> 8);
}

} // namespace

// An empty range gives 0. The table is built on the first call and shared by later ones.
WORD StenturaCrc16(const unsigned char* pData, size_t nCount)
{
    static const CrcTable table;
    WORD crc = 0;
    for (size_t i = 0; i < nCount; ++i)
        crc = static_cast<WORD>((crc >> 8) ^ table.entry[(crc ^ pData[i]) & 0xFF]);
    return crc;
}

// Byte 0 is the start byte, 1 the sequence, 2-3 the length, 4-5 the action, 6-15 the five
// parameters and 16-17 the CRC of bytes 1 to 15; the start byte is not covered. Three data bytes
// such as "*.*" give length 23: 18 + 3 + 2 for their own CRC.
std::vector<unsigned char> StenturaRequest(BYTE nSequence, WORD nAction, const WORD (&params)[5],
                                           const unsigned char* pData, size_t nData)
{
    std::vector<unsigned char> packet(18);
    packet[0] = 0x01;
    packet[1] = nSequence;
    // The pointer decides, not the count: a non-null pData with nData 0 still gives length 20 and
    // a data CRC of 0.
    PutWord(&packet[2], static_cast<WORD>(pData ? 20 + nData : 18));
    PutWord(&packet[4], nAction);
    for (int i = 0; i < 5; ++i)
        PutWord(&packet[6 + 2 * i], params[i]);
    PutWord(&packet[16], StenturaCrc16(&packet[1], 15));
    if (pData) {
        packet.insert(packet.end(), pData, pData + nData);
        unsigned char crc[2];
        PutWord(crc, StenturaCrc16(pData, nData));
        packet.insert(packet.end(), crc, crc + 2);
    }
    return packet;
}

// --- CStenturaSerial ----------------------------------------------------------------------------

CStenturaSerial::CStenturaSerial(long nID) : CSerialStenoStream(nID, FALSE) {}

int CStenturaSerial::DoPreThreadStart()
{
    CTessalyData settings(KEY_READ);
    if (settings.GetDebugMode() == kDebugModeSerial)
        m_CommPort.ShowDebugWindow();
    return CSerialStenoStream::DoPreThreadStart();
}

// Clears both the place in the writer's file (block and offset) and the place in m_Data. Left as
// they were, a part stroke of one file would be joined to the first bytes of the next.
void CStenturaSerial::ResetReadPosition()
{
    m_nBlockNumber = 0;
    m_nBytesAvailable = 0;
    m_nReadIndex = 0;
    m_nBlockOffset = 0;
}

int CStenturaSerial::OpenPort()
{
    // The numbering starts at 0 with each connection, and bytes given back during an earlier one
    // must not be scanned as replies to this one.
    m_nSequence = 0;
    m_Unread.clear();
    ResetReadPosition();
    if (!OpenWriterPort())
        return StenoStreamPortError;
    m_CommPort.SetWriteTimeouts(0, kWriteTimeoutMs);
    m_CommPort.SetReadTimeouts(0, 0, kReadTimeoutMs);
    // A silent writer costs one read time-out an attempt, about 4 x 4 = 16 seconds in all. The
    // sequence number moves on only with a valid reply, so a late answer to the first connect
    // still satisfies the second.
    for (int attempt = 0; attempt < kConnectAttempts && !IsLineLost(); ++attempt) {
        if (Transact(StenturaActionConnect))
            return StenoStreamReady;
    }
    m_CommPort.Close();
    return IsLineLost() ? StenoStreamPortError : StenoStreamInitError;
}

void CStenturaSerial::ClosePort()
{
    // The outcome of the disconnect is ignored: the port is closed whether or not the writer
    // answers.
    if (m_CommPort.IsOpen() && SendPacket(StenturaActionDisconnect))
        ReadReply();
    m_CommPort.Close();
}

BOOL CStenturaSerial::SendPacket(WORD nAction, WORD p1, WORD p2, WORD p3, WORD p4, WORD p5)
{
    return SendPacketWithData(nullptr, 0, nAction, p1, p2, p3, p4, p5);
}

BOOL CStenturaSerial::SendPacketWithData(const unsigned char* pData, size_t nData, WORD nAction, WORD p1,
                                         WORD p2, WORD p3, WORD p4, WORD p5)
{
    const WORD params[5] = {p1, p2, p3, p4, p5};
    const std::vector<unsigned char> packet = StenturaRequest(m_nSequence, nAction, params, pData, nData);
    m_nLastAction = nAction;
    // Cleared before the write, so that a request that could not even be sent also counts as
    // unanswered when CStenturaDownload::GetNextStroke looks at it.
    m_bReplied = FALSE;
    // Header, data and data CRC go out as three writes, as the writer expects them.
    if (WritePort(packet.data(), 18) != 18)
        return FALSE;
    if (!pData)
        return TRUE;
    const long n = static_cast<long>(nData);
    return WritePort(packet.data() + 18, n) == n && WritePort(packet.data() + 18 + n, 2) == 2;
}

// Scans the input for a start byte, then checks the header CRC, the length, the data CRC, the
// sequence number and the action. A candidate that fails a CRC is given back without its start
// byte and the scan goes on; a valid reply to another request is dropped whole. TRUE means a
// matching reply, even one with an error code, which Transact checks.
BOOL CStenturaSerial::ReadReply()
{
    // Noise or stale replies can keep every single read successful, so the read time-out alone
    // would not end the loop. The limit is 2 x 4000 ms = 8 seconds.
    const auto deadline = Clock::now() + kReplyDeadline;
    m_nReplyData = 0;
    m_bReplied = FALSE;
    while (Clock::now() < deadline) {
        // Skip everything up to the next start byte.
        unsigned char b = 0;
        // A read that times out without a byte ends the wait at once; the deadline is for lines
        // that keep sending.
        if (ReadIn(&b, 1) != 1)
            return FALSE;
        if (b != 0x01)
            continue;
        m_Reply[0] = b;
        const long header = ReadIn(m_Reply + 1, kStenturaHeaderSize - 1);
        if (header != kStenturaHeaderSize - 1) {
            Unread(m_Reply + 1, header);
            if (IsLineLost())
                return FALSE;
            continue;
        }
        // Not a reply: the next start byte may be among these bytes.
        if (StenturaCrc16(m_Reply + 1, 11) != Word(m_Reply, 12)) {
            // When a noise byte 0x01 stands just before a real reply, the real start byte is the
            // first of these 13 bytes. Dropping them would lose that reply.
            Unread(m_Reply + 1, kStenturaHeaderSize - 1);
            continue;
        }
        const int length = Word(m_Reply, 2);
        int data = 0;
        if (length > kStenturaHeaderSize) {
            const int rest = length - kStenturaHeaderSize;
            // m_Reply has room for 512 data bytes and 2 CRC bytes behind the header. A longer
            // stated length would write past it, so the reply is given up.
            if (rest > kStenturaMaxData + 2)
                return FALSE;
            const long got = ReadIn(m_Reply + kStenturaHeaderSize, rest);
            if (got != rest) {
                Unread(m_Reply + 1, kStenturaHeaderSize - 1 + got);
                if (IsLineLost())
                    return FALSE;
                continue;
            }
            // A data part too short for its CRC is no reply.
            if (rest < 2) {
                Unread(m_Reply + 1, kStenturaHeaderSize - 1 + rest);
                continue;
            }
            // A length of 23 leaves 9 bytes after the header: 7 of data and 2 of CRC.
            data = rest - 2;
            if (StenturaCrc16(m_Reply + kStenturaHeaderSize, static_cast<size_t>(data)) !=
                Word(m_Reply, kStenturaHeaderSize + data)) {
                Unread(m_Reply + 1, kStenturaHeaderSize - 1 + rest);
                continue;
            }
        }
        // A late reply to an earlier request: it was intact, so its bytes are used up and not
        // given back.
        if (m_Reply[1] != m_nSequence)
            continue;
        // A reply to another request: the next reply is taken instead.
        if (Word(m_Reply, 4) != m_nLastAction)
            continue;
        m_nReplyData = data;
        // Moves on for an error reply too, since the writer has answered this number. The byte
        // wraps from 255 to 0, as the one-byte packet field does.
        ++m_nSequence;
        m_bReplied = TRUE;
        return TRUE;
    }
    DebugMessage("No valid reply from the writer in time");
    return FALSE;
}

// Gives fewer than nCount bytes after a time-out or hang-up, and the caller must compare the
// count. A negative port result counts as no bytes.
long CStenturaSerial::ReadIn(unsigned char* pBuffer, long nCount)
{
    long got = 0;
    while (got < nCount && !m_Unread.empty()) {
        pBuffer[got++] = m_Unread.front();
        m_Unread.pop_front();
    }
    if (got < nCount) {
        const long n = ReadPort(pBuffer + got, nCount - got);
        if (n > 0)
            got += n;
    }
    return got;
}

// The order is kept: giving back A, B while C waits makes the next reads give A, B, C. A count of
// 0, as after a read that got nothing, changes nothing.
void CStenturaSerial::Unread(const unsigned char* pBytes, long nCount)
{
    if (nCount > 0)
        m_Unread.insert(m_Unread.begin(), pBytes, pBytes + nCount);
}

// FALSE can mean a failed write, no valid reply or an error code from the writer; m_bReplied is
// TRUE in the last case alone.
BOOL CStenturaSerial::Transact(WORD nAction, WORD p1, WORD p2, WORD p3, WORD p4, WORD p5)
{
    return SendPacket(nAction, p1, p2, p3, p4, p5) && ReadReply() && ReplyError() == 0;
}

BOOL CStenturaSerial::TransactWithData(const unsigned char* pData, size_t nData, WORD nAction, WORD p1,
                                       WORD p2, WORD p3, WORD p4, WORD p5)
{
    return SendPacketWithData(pData, nData, nAction, p1, p2, p3, p4, p5) && ReadReply() && ReplyError() == 0;
}

// Call it only when HasStroke is false, so that at most 3 old bytes remain and 3 + 512 fit the 516
// of m_Data. If a read at offset 0 gives 10 bytes, two strokes are taken and 2 bytes stay; the
// next request asks for 502 bytes at offset 10 and puts them behind those 2.
int CStenturaSerial::ReadBlock()
{
    const WORD wanted = static_cast<WORD>(kStenturaBlockSize - m_nBlockOffset);
    if (!Transact(StenturaActionRead, 1, 0, wanted, m_nBlockNumber, m_nBlockOffset))
        return 0;
    // The count the writer states, but never more than it sent.
    int received = ReplyParam1();
    if (received > m_nReplyData)
        received = m_nReplyData;
    m_nBlockOffset = static_cast<WORD>(m_nBlockOffset + received);
    // The offset stays below 512: a full block moves on to offset 0 of the next, so the count
    // asked for is never 0.
    if (m_nBlockOffset >= kStenturaBlockSize) {
        ++m_nBlockNumber;
        m_nBlockOffset = 0;
    }
    // A part stroke left from the last read goes in front of the new bytes.
    const int left = m_nBytesAvailable > m_nReadIndex ? m_nBytesAvailable - m_nReadIndex : 0;
    // The two ranges can overlap, which memcpy does not allow.
    std::memmove(m_Data, m_Data + m_nReadIndex, static_cast<size_t>(left));
    std::memcpy(m_Data + left, ReplyData(), static_cast<size_t>(received));
    m_nBytesAvailable = static_cast<WORD>(left + received);
    m_nReadIndex = 0;
    return 1;
}

BOOL CStenturaSerial::OpenWriterFile(const CString& strName)
{
    // Done before the request, so the old file's bytes are gone even when the open fails. The name
    // is sent without a closing NUL; its length tells the writer where it ends.
    ResetReadPosition();
    return TransactWithData(reinterpret_cast<const unsigned char*>(strName.GetString()),
                            static_cast<size_t>(strName.GetLength()), StenturaActionOpen, kDriveA);
}

int CStenturaSerial::TakeStroke(CStroke& stroke)
{
    if (!HasStroke())
        return StenoStreamNotReady;
    stroke.SetStentura(m_Data + m_nReadIndex);
    m_nReadIndex = static_cast<WORD>(m_nReadIndex + 4);
    return StenoStreamReady;
}

// --- CStenturaRealtime --------------------------------------------------------------------------

int CStenturaRealtime::OpenStream()
{
    // Only the connection is made here. The realtime file may not exist yet, so GetFirstStroke
    // looks for it on each call until it can be opened.
    m_nFirstCalls = 0;
    m_bRealtimeOpened = 0;
    return OpenPort();
}

// A file that is already there on the first call is read to its present end and those strokes are
// thrown away. A file that appears on a later call was started during this session, so its strokes
// are kept from the beginning.
int CStenturaRealtime::GetFirstStroke(CStroke& stroke)
{
    const bool first = m_nFirstCalls++ == 0;
    if (m_bRealtimeOpened)
        return GetNextStroke(stroke);
    if (IsLineLost())
        return StenoStreamPortError;
    if (!Transact(StenturaActionList, kDriveA, 1, 1, 0, 0))
        return IsLineLost() ? StenoStreamPortError : StenoStreamNotReady;
    // The realtime file is the first entry; its name ends at a NUL or after 12 bytes.
    const int count = ReplyDataSize() >= 2 ? Word(ReplyData(), 0) : 0;
    // The first entry must have arrived whole: 32 + 24 = 56 data bytes.
    if (count < 1 || ReplyDataSize() < kStenturaListEntries + kStenturaListEntrySize)
        return StenoStreamNotReady;
    const char* entry = reinterpret_cast<const char*>(ReplyData() + kStenturaListEntries);
    const CString name(entry, static_cast<int>(strnlen(entry, kStenturaNameSize)));
    if (!OpenWriterFile(name))
        return IsLineLost() ? StenoStreamPortError : StenoStreamNotReady;
    m_bRealtimeOpened = 1;
    if (!first)
        return GetNextStroke(stroke);
    // Strokes written before the start are not this session's.
    CStroke old;
    // Ends when a read brings no whole stroke. The read position then stands at the end of the old
    // strokes, and later calls go on from there.
    while (GetNextStroke(old) == StenoStreamReady) {
    }
    return IsLineLost() ? StenoStreamPortError : StenoStreamNotReady;
}

int CStenturaRealtime::GetNextStroke(CStroke& stroke)
{
    if (IsLineLost())
        return StenoStreamPortError;
    // A read can succeed with no new bytes; TakeStroke then gives StenoStreamNotReady and the
    // worker asks again later.
    if (!HasStroke() && !ReadBlock())
        return IsLineLost() ? StenoStreamPortError : StenoStreamNotReady;
    return TakeStroke(stroke);
}

void CStenturaRealtime::CloseStream()
{
    if (SendPacket(StenturaActionClose, 1))
        ReadReply();
    ClosePort();
}

// --- CStenturaDownload --------------------------------------------------------------------------

int CStenturaDownload::ListFiles(std::vector<CString>& lines)
{
    m_Names.clear();
    static const unsigned char kPattern[] = {'*', '.', '*'};
    WORD first = 1;
    // Entries are numbered from 1, so the pages start at 1, 21, 41 and so on. The limit of 50
    // pages, 1000 entries, ends the loop even if the writer keeps reporting full pages.
    for (int page = 0; page < kStenturaMaxListPages; ++page, first = static_cast<WORD>(first + 20)) {
        if (!TransactWithData(kPattern, sizeof kPattern, StenturaActionList, kDriveA, 0, first, 0, 0)) {
            ClosePort();
            return StenoStreamFileError;
        }
        // The stated count, but only entries that were received.
        const int size = ReplyDataSize();
        const int stated = size >= 2 ? Word(ReplyData(), 0) : 0;
        // With 80 data bytes there is room for (80 - 32) / 24 = 2 entries, so a stated count of 5
        // is cut to 2 and nothing is read from behind the reply.
        const int room = size > kStenturaListEntries ? (size - kStenturaListEntries) / kStenturaListEntrySize : 0;
        const int count = stated < room ? stated : room;
        for (int i = 0; i < count; ++i) {
            const unsigned char* e = ReplyData() + kStenturaListEntries + i * kStenturaListEntrySize;
            const char* text = reinterpret_cast<const char*>(e);
            const CString name(text, static_cast<int>(strnlen(text, kStenturaNameSize)));
            // Four bytes, lowest first. Each is widened before its shift, as e[17] << 24 in int
            // could run into the sign bit.
            const unsigned long fileSize = static_cast<unsigned long>(e[14]) | (static_cast<unsigned long>(e[15]) << 8) |
                                           (static_cast<unsigned long>(e[16]) << 16) |
                                           (static_cast<unsigned long>(e[17]) << 24);
            CString line;
            line.Format("%s\t\t%d/%d/%d\t%d:%02d:%02d\t%lu", name.GetString(), e[19], e[18], e[20], e[21], e[22],
                        e[23], fileSize);
            // Name and line are added together, so a line's index in the dialog is also the index
            // of its name in m_Names.
            m_Names.push_back(name);
            lines.push_back(line);
        }
        // Fewer than 20 entries mark the last page; a full page leads to one more request.
        if (stated < 20)
            break;
    }
    return StenoStreamReady;
}

int CStenturaDownload::ChooseFiles(const std::vector<CString>& lines)
{
    CFileListDlg dlg;
    for (const CString& line : lines)
        dlg.m_Lines.Add(line);
    if (dlg.DoModal() != IDOK)
        return StenoStreamUserAbort;
    m_Chosen.clear();
    // The indexes come from a list filled in the order of m_Names; one outside it is skipped, as
    // OpenStream and GetNextStroke use them without a check.
    for (int i = 0; i < dlg.m_nChosen; ++i)
        if (dlg.m_Chosen[i] >= 0 && dlg.m_Chosen[i] < static_cast<int>(m_Names.size()))
            m_Chosen.push_back(dlg.m_Chosen[i]);
    return m_Chosen.empty() ? StenoStreamFileError : StenoStreamReady;
}

int CStenturaDownload::DoPreThreadStart()
{
    const int opened = OpenPort();
    if (opened != StenoStreamReady)
        return opened;
    std::vector<CString> lines;
    const int listed = ListFiles(lines);
    if (listed != StenoStreamReady)
        return listed;
    // The line is not held while the user takes time to choose; OpenStream connects afresh.
    // ListFiles has already closed the port when it fails.
    ClosePort();
    const int chosen = ChooseFiles(lines);
    m_nCurrent = 0;
    return chosen;
}

int CStenturaDownload::OpenStream()
{
    m_bFileOpened = 0;
    m_nCurrent = 0;
    const int opened = OpenPort();
    if (opened != StenoStreamReady)
        return opened;
    // The first chosen file is opened here, so a choice that cannot be read fails the start and
    // not the first stroke.
    if (m_Chosen.empty() || !OpenWriterFile(m_Names[static_cast<size_t>(m_Chosen[0])])) {
        ClosePort();
        return StenoStreamFileError;
    }
    m_bFileOpened = 1;
    return StenoStreamReady;
}

int CStenturaDownload::GetFirstStroke(CStroke& stroke) { return GetNextStroke(stroke); }

// Takes buffered strokes first, then reads on in the current file, then opens the next chosen
// file. The order of the checks after a failed read matters: a lost line and a silent writer are
// ruled out before the failure is taken as the end of the file.
int CStenturaDownload::GetNextStroke(CStroke& stroke)
{
    if (IsLineLost())
        return StenoStreamPortError;
    if (HasStroke())
        return TakeStroke(stroke);
    if (ReadBlock())
        return TakeStroke(stroke);
    if (IsLineLost())
        return StenoStreamPortError;
    // No answer at all (a writer switched off): the download is cut short, not at its end.
    if (!m_bReplied) {
        DebugMessage("The writer stopped answering during the download");
        EndWithError(StenoStreamPortError);
        return StenoStreamPortError;
    }
    // The file has ended (the writer answers the read past its end with an error): the next one.
    if (++m_nCurrent >= static_cast<int>(m_Chosen.size()))
        return StenoStreamEndOfFile;
    if (!OpenWriterFile(m_Names[static_cast<size_t>(m_Chosen[static_cast<size_t>(m_nCurrent)])]))
        return IsLineLost() ? StenoStreamPortError : StenoStreamFileError;
    if (!ReadBlock())
        return IsLineLost() ? StenoStreamPortError : StenoStreamEndOfFile;
    return TakeStroke(stroke);
}

void CStenturaDownload::CloseStream()
{
    // Without an opened file there is nothing to close on the writer, and ClosePort just
    // disconnects.
    if (m_bFileOpened && SendPacket(StenturaActionClose, 1))
        ReadReply();
    m_bFileOpened = 0;
    ClosePort();
}
