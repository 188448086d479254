#pragma once
// The Stentura writer over a serial line: 18-byte host packets (an optional data block after
// them) answered by replies of a 14-byte header and an optional data block, each part guarded by
// CRC-16/ARC. CStenturaRealtime reads the strokes of the writer's open realtime file as they are
// written; CStenturaDownload copies files chosen from the writer's listing. A stroke is four bytes
// of six key bits (CStroke::SetStentura).
#include "serial/SerialStenoStream.h"

#include <cstddef>
#include <deque>
#include <vector>

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final exclusive-or.
WORD StenturaCrc16(const unsigned char* pData, size_t nCount);

// The host packet: 18 bytes (length 18) or, with data, 18 bytes (length 20 + n), the data and
// their CRC.
std::vector<unsigned char> StenturaRequest(BYTE nSequence, WORD nAction, const WORD (&params)[5],
                                           const unsigned char* pData = nullptr, size_t nData = 0);

enum : WORD {
    StenturaActionClose = 2,
    StenturaActionOpen = 10,
    StenturaActionRead = 11,
    StenturaActionConnect = 20,
    StenturaActionDisconnect = 21,
    StenturaActionList = 24,
};

constexpr int kStenturaHeaderSize = 14;
constexpr int kStenturaMaxData = 512;
constexpr int kStenturaBlockSize = 512;
// A listing: entry count in data bytes 0-1, entries of 24 bytes from data offset 32.
constexpr int kStenturaListEntries = 32;
constexpr int kStenturaListEntrySize = 24;
constexpr int kStenturaNameSize = 12;
// Listing pages asked for at most (20 entries a page).
constexpr int kStenturaMaxListPages = 50;

class CStenturaSerial : public CSerialStenoStream {
public:
    explicit CStenturaSerial(long nID);

protected:
    int DoPreThreadStart() override;

    // 1 connected (the port stays open), 3 the port cannot be opened, 4 the writer never answered.
    int OpenPort();
    void ClosePort();
    BOOL SendPacket(WORD nAction, WORD p1 = 0, WORD p2 = 0, WORD p3 = 0, WORD p4 = 0, WORD p5 = 0);
    BOOL SendPacketWithData(const unsigned char* pData, size_t nData, WORD nAction, WORD p1 = 0,
                            WORD p2 = 0, WORD p3 = 0, WORD p4 = 0, WORD p5 = 0);
    // A valid reply to the last request: TRUE with the header and data in m_Reply.
    BOOL ReadReply();
    // The last reply's fields.
    WORD ReplyError() const { return Word(m_Reply, 6); }
    WORD ReplyParam1() const { return Word(m_Reply, 8); }
    // Data bytes of the last reply.
    int ReplyDataSize() const { return m_nReplyData; }
    const unsigned char* ReplyData() const { return m_Reply + kStenturaHeaderSize; }
    // The request and a valid reply with error code 0.
    BOOL Transact(WORD nAction, WORD p1 = 0, WORD p2 = 0, WORD p3 = 0, WORD p4 = 0, WORD p5 = 0);
    BOOL TransactWithData(const unsigned char* pData, size_t nData, WORD nAction, WORD p1 = 0,
                          WORD p2 = 0, WORD p3 = 0, WORD p4 = 0, WORD p5 = 0);
    // Reads the rest of the current block: 1 with the bytes received available (possibly none).
    int ReadBlock();
    // Opens a writer file by name; the read position restarts at 0.
    BOOL OpenWriterFile(const CString& strName);
    void ResetReadPosition();
    // The next 4-byte stroke of the available data: 1, or 2 when fewer than 4 bytes remain.
    int TakeStroke(CStroke& stroke);
    BOOL HasStroke() const { return m_nReadIndex + 4 <= m_nBytesAvailable; }

    static WORD Word(const unsigned char* p, int offset) { return static_cast<WORD>(p[offset] | (p[offset + 1] << 8)); }

    WORD m_nBlockNumber = 0;
    WORD m_nBytesAvailable = 0;
    WORD m_nReadIndex = 0;
    WORD m_nBlockOffset = 0;
    BYTE m_nSequence = 0;
    unsigned char m_Reply[kStenturaHeaderSize + kStenturaMaxData + 2] = {};
    int m_nReplyData = 0;
    // The last ReadReply had a valid reply (whatever its error code).
    BOOL m_bReplied = FALSE;
    WORD m_nLastAction = 0;
    // The strokes of the reads: a part stroke left at the end of a read goes first in the next.
    unsigned char m_Data[kStenturaMaxData + 4] = {};

private:
    // Reads bytes given back by Unread first, then from the port.
    long ReadIn(unsigned char* pBuffer, long nCount);
    // Gives bytes back to be read again, in front of any given back before: a start byte
    // that proved no reply lets the scan go on right after it.
    void Unread(const unsigned char* pBytes, long nCount);

    std::deque<unsigned char> m_Unread;
};

class CStenturaRealtime : public CStenturaSerial {
public:
    explicit CStenturaRealtime(long nID) : CStenturaSerial(nID) {}

protected:
    int OpenStream() override;
    int GetFirstStroke(CStroke& stroke) override;
    int GetNextStroke(CStroke& stroke) override;
    void CloseStream() override;

private:
    int m_nFirstCalls = 0;
    int m_bRealtimeOpened = 0;
};

class CStenturaDownload : public CStenturaSerial {
public:
    explicit CStenturaDownload(long nID) : CStenturaSerial(nID) {}

protected:
    int DoPreThreadStart() override;
    int OpenStream() override;
    int GetFirstStroke(CStroke& stroke) override;
    int GetNextStroke(CStroke& stroke) override;
    void CloseStream() override;

    // The writer's files and their display lines; 1, or 6 when a request failed (the port is
    // then closed). Leaves the port open.
    int ListFiles(std::vector<CString>& lines);
    // Chooses files from the display lines: 1 with the choice in m_Chosen, 6 none, 7 cancelled.
    virtual int ChooseFiles(const std::vector<CString>& lines);

    int m_bFileOpened = 0;
    std::vector<CString> m_Names;
    std::vector<int> m_Chosen;
    int m_nCurrent = 0;
};
