#pragma once
// The Merit serial writer, driven by short text commands ending in a carriage return. Strokes
// come as 4-byte records (CStroke::SetMerit). Realtime is switched on with "RTON" and off with
// "RTOFF"; a download asks for the number of jobs, lets the user choose one, positions the writer
// on it with "POSnnn" and reads until a stroke with every key down.
#include "afxwin.h"
#include "serial/CommPort.h"
#include "stream/StenoStream.h"

constexpr UINT IDD_MERIT_FILES = 869;
constexpr int IDC_MERIT_JOB = 12505;
constexpr int IDC_MERIT_PROMPT = 12506;

class CKRMeritFileDlg : public CDialog {
public:
    explicit CKRMeritFileDlg(CWnd* pParent = nullptr);
    // The question for n jobs; the last job is proposed.
    void SetJobCount(unsigned char n);

    CString m_strPrompt;
    unsigned char m_nJob = 0;
    unsigned char m_nJobCount = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// What both Merit drivers share: the port and the record assembly.
class CKRMeritSerial : public CStenoStream {
public:
    explicit CKRMeritSerial(long nID) : CStenoStream(nID) { AttachPort(&m_CommPort, TRUE); }

protected:
    // The port from the "Writer" settings with its read time-outs; FALSE when it did not open.
    BOOL OpenPort();
    void SetTimeouts() { m_CommPort.SetReadTimeouts(25, 40, 0); }
    // Sends the command one byte at a time, pausing nPauseMs after each; FALSE on a failed write.
    BOOL SendCommand(const char* pText, int nPauseMs);
    // Reads the next record: 1 with a stroke, 2 while fewer than 4 bytes are held.
    int ReadRecord(CStroke& stroke);

    CCommPort m_CommPort;
    int m_nLastRead = 0;
    int m_nHeld = 0;
    unsigned char m_Record[8] = {};
};

class CKRMeritRealtime : public CKRMeritSerial {
public:
    explicit CKRMeritRealtime(long nID) : CKRMeritSerial(nID) { SetReadDelay(100); }
    ~CKRMeritRealtime() override { Close(); }

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override { return GetNextStroke(stroke); }
    int OpenStream() override;
    void CloseStream() override;
};

class CKRMeritDownload : public CKRMeritSerial {
public:
    explicit CKRMeritDownload(long nID);
    ~CKRMeritDownload() override { Close(); }

    int GetStroke(CStroke& stroke) override;
    unsigned char GetJob() const { return m_nJob; }

    static constexpr int kRecordsPerFlow = 150;

protected:
    int GetNextStroke(CStroke& stroke) override;
    int GetFirstStroke(CStroke& stroke) override;
    int OpenStream() override;
    void CloseStream() override { m_CommPort.Close(); }
    // Asks the writer for its jobs and the user for one: 1, 4 when the writer does not answer,
    // 7 when the choice is cancelled.
    int DoPreThreadStart() override;

private:
    unsigned char m_nJob = 0;
    CStroke m_EndStroke;
    int m_nSinceFlow = 0;
};

// No writer type makes it; kept for the catalogue's class list.
class CKRMeritDisk : public CStenoStream {
public:
    explicit CKRMeritDisk(long nID) : CStenoStream(nID) {}
    ~CKRMeritDisk() override { Close(); }

protected:
    int GetNextStroke(CStroke&) override { return StenoStreamEndOfFile; }
    int GetFirstStroke(CStroke&) override { return StenoStreamEndOfFile; }
    int OpenStream() override { return StenoStreamReady; }
    void CloseStream() override {}
    int DoPreThreadStart() override { return StenoStreamUserAbort; }
};
