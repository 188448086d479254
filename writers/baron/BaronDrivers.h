#pragma once
// The Baron serial writers. Realtime: a stream of writer bytes, one key group per byte. Download:
// numbered 264-byte blocks of the same bytes, requested one at a time after a handshake.
#include "serial/CommPort.h"
#include "stream/StenoStream.h"

#include <chrono>

class CBaronSerial : public CStenoStream {
public:
    explicit CBaronSerial(long nID);

    // Writer byte assembly, shared by both drivers. Applies byte b to the stroke being built:
    // TRUE when a stroke is complete (handed out in stroke); *pUsed says whether b was taken
    // (a byte not taken begins the next stroke).
    BOOL AssembleByte(unsigned char b, BOOL* pUsed, CStroke& stroke);
    // Hands out the stroke being built when it has keys (TRUE).
    BOOL FlushStroke(CStroke& stroke);
    void ResetAssembly()
    {
        m_nWord = 0;
        m_nLastGroup = 0;
    }

protected:
    int OpenStream() override;
    void CloseStream() override;
    int DoPreThreadStart() override;
    // ms > 0: the deadline becomes now + ms (1). ms = 0: 1 when the deadline has passed.
    virtual int CheckTimeout(int ms);
    virtual void WaitMilliseconds(int ms);
    long ReadByte(unsigned char* pByte) { return m_CommPort.Read(pByte, 1); }
    BOOL WriteBytes(const unsigned char* p, long n)
    {
        return m_CommPort.Write(const_cast<unsigned char*>(p), n) == n;
    }

    CCommPort m_CommPort;
    int m_nPending = 0;
    unsigned char m_Buffer[272] = {};

private:
    BOOL HasKeys() const { return (m_nWord & ~kMarkBit) != 0; }
    void HandOver(CStroke& stroke);

    static constexpr UINT kMarkBit = 0x800000;
    UINT m_nWord = 0;
    unsigned char m_nLastGroup = 0;
    std::chrono::steady_clock::time_point m_Deadline{};
};

class CBaronRealtime : public CBaronSerial {
public:
    explicit CBaronRealtime(long nID) : CBaronSerial(nID) { AttachPort(&m_CommPort, TRUE); }
    ~CBaronRealtime() override { Close(); }

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    int OpenStream() override;
};

class CBaronDownload : public CBaronSerial {
public:
    explicit CBaronDownload(long nID) : CBaronSerial(nID) { AttachPort(&m_CommPort, FALSE); }
    ~CBaronDownload() override { Close(); }

    enum : int {
        kBlockSize = 264,
        kDataOffset = 6,
        kDataSize = 256,
        kNotABlock = 100,
        kWrongNumber = 101,
        kBlockError = 102,
        kBlockZero = 103,
    };
    int GetBlockStatus() const { return m_nBlockStatus; }

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    int OpenStream() override;
    void CloseStream() override;
    // Requests block m_nBlockNumber: 1 data, 2 empty, 255 no more blocks, 0 refused.
    virtual int ReadBlock();
    virtual int CheckBlock();
    // 1 when the writer is ready to send blocks.
    virtual int Handshake();

private:
    unsigned char* Block() { return m_Buffer + 8; }

    int m_nBlockCounter = 1;
    unsigned char m_nBlockNumber = 0;
    int m_nBlockStatus = 0;
    int m_nBlockRetries = 0;
    int m_nDataLength = 0;
    int m_nDataPos = kDataSize;
    int m_bFreshStroke = 0;
    int m_nEmptyBlocks = 0;
    int m_nReceived = 0;
    // The writer said there are no more blocks, or refused one five times.
    int m_bEnded = 0;
};
