#pragma once
// The XScribe writers. Strokes are stored as key codes of 1, 2 or 3 bytes (the short ones through
// fixed tables of common strokes and key clusters). The serial types speak 28-byte command blocks
// guarded by two 4-byte check values; the disk type reads the writer's files.
#include "serial/CommPort.h"
#include "stream/SourceFileList.h"
#include "stream/StenoStream.h"

#include <vector>

class CXScribeAbstract : public CStenoStream {
public:
    explicit CXScribeAbstract(long nID) : CStenoStream(nID) {}

    // Bytes a key code takes, from its first byte.
    static int CodeSize(unsigned char k0) { return (k0 & 0x80) == 0 ? 3 : (k0 & 0x40) ? 2 : 1; }
    // Fills the stroke from the key code at pCode; the bytes used (1, 2 or 3). The caller makes
    // sure that CodeSize(pCode[0]) bytes are there.
    static int DecodeStroke(const unsigned char* pCode, CStroke& stroke);
};

class CXScribeSerial : public CXScribeAbstract {
public:
    explicit CXScribeSerial(long nID) : CXScribeAbstract(nID) { AttachPort(&m_CommPort, FALSE); }

    enum : int { kBlockSize = 28, kReplySize = 512, kBufferStrokes = 100 };
    // The check value of n bytes (d, c, a, b).
    static void CheckValue(const unsigned char* p, int n, unsigned char out[4]);
    // The command block carrying 9 data bytes.
    static void BuildBlock(const unsigned char data[9], unsigned char out[kBlockSize]);
    // The data of a read request.
    static void ReadRequest(long nPosition, int nUnits, int nMode, unsigned char data[9]);

    long GetModel() const { return m_nModel; }
    long GetUnitsOnWriter() const { return m_nUnits; }

protected:
    int OpenStream() override;
    void CloseStream() override;
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    int GetNextStroke(CStroke& stroke) override;
    // 0 with strokes in the buffer, -1 on failure or when nothing is left.
    virtual int RequestBlock() = 0;
    // What GetNextStroke gives when no stroke can be had.
    virtual int NoStrokeResult() const = 0;

    // Sends the block and reads a good reply (data in m_Reply from byte 18, m_nReplyData bytes).
    BOOL Exchange(const unsigned char data[9]);
    // Sends a read request and fills the stroke buffer from the reply; 0 or -1.
    int RequestRead(int nUnits, int nMode);

    long m_nModel = 0;
    long m_nUnits = 0;
    long m_nPosition = 0;
    short m_nReadIndex = 0;
    short m_nStrokes = 0;
    CStroke m_Buffer[kBufferStrokes];
    CCommPort m_CommPort;

private:
    BOOL SendBlock(const unsigned char* block);
    // The reply to the block sent; its first byte is waited for nFirstByteMs at most.
    BOOL ReceiveReply(int nFirstByteMs);

    unsigned char m_Reply[kReplySize] = {};
    int m_nReplyData = 0;
    // The last exchange's writer sent nothing at all.
    bool m_bWriterSilent = false;
};

class CXScribeRealtime : public CXScribeSerial {
public:
    explicit CXScribeRealtime(long nID) : CXScribeSerial(nID) {}
    ~CXScribeRealtime() override { Close(); }

protected:
    int OpenStream() override;
    int RequestBlock() override { return RequestRead(kBufferStrokes, 2); }
    int NoStrokeResult() const override { return StenoStreamNotReady; }
};

class CXScribeDownload : public CXScribeSerial {
public:
    explicit CXScribeDownload(long nID) : CXScribeSerial(nID) {}
    ~CXScribeDownload() override { Close(); }

protected:
    int RequestBlock() override;
    int NoStrokeResult() const override { return StenoStreamEndOfFile; }
};

// "XScribe Disk": the writer's files (".srd", ".srt"), a 1024-byte header then key codes. A
// stroke of the number bar alone is a marker: the code-sized run after it is dropped and the code
// after that is delivered in its place.
class CXScribeDisk : public CXScribeAbstract {
public:
    explicit CXScribeDisk(long nID) : CXScribeAbstract(nID) { SetReadDelay(0); }
    ~CXScribeDisk() override { Close(); }

    static constexpr int kHeaderSize = 1024;
    // The paths to read, in reading order (tests set them directly).
    void SetPaths(std::vector<CString> paths);

protected:
    int GetNextStroke(CStroke& stroke) override { return GetFirstStroke(stroke); }
    int GetFirstStroke(CStroke& stroke) override;
    int ReadPreviewSteno(CString strPath, CSteno& steno, int nCount) override;
    int OpenStream() override;
    void CloseStream() override;
    int DoPreThreadStart() override;

private:
    int OpenFile(const CString& strPath);
    // Tops the window up from the file; FALSE when no byte is left.
    BOOL Fill();
    // Decodes the code at the front of the window; 0 when the code is cut off by the file's end.
    int DecodeFront(CStroke& stroke);
    void Advance(int n);
    void ResetWindow()
    {
        m_nValid = 0;
        m_nLastSize = 3;
    }

    CSourceFileList m_Files;
    int m_nLastSize = 3;
    unsigned char m_Window[3] = {};
    int m_nValid = 0;
};
