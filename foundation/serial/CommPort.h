// The serial port through which serial steno writers are read and written.
//
// Every call blocks until its I/O is complete or the port's time-outs end it. A read or write
// that fails (the far side hung up, the device went away) marks the line lost: from then on
// every read and write gives 0 at once, until the port is opened again. With the
// settings' Debug Mode at 3 every call and every byte is logged to "\TY<port>.txt" in the
// user folder and to the debug window, whose typed hexadecimal data the next reads return.
#pragma once

#include "afx.h"
#include "devices/serial.h"
#include "serial/CommPortDlg.h"

#include <atomic>
#include <mutex>

class CCommPort {
public:
    CCommPort();
    ~CCommPort();
    CCommPort(const CCommPort&) = delete;
    CCommPort& operator=(const CCommPort&) = delete;

    // Opens "COM2: baud=9600 parity=N data=8 stop=1" (name, colon, mode text).
    int Open(CString strPort);
    int Close();
    int IsOpen() { return m_bOpen; }
    long Read(unsigned char* pBuffer, long nCount);
    long Write(unsigned char* pBuffer, long nCount);
    int SetReadTimeouts(long nInterval, long nMultiplier, long nConstant);
    int SetWriteTimeouts(long nMultiplier, long nConstant);
    int SetupComm(int nInQueue, int nOutQueue);
    int Clear();
    void Flush();
    void EscapeFunction(unsigned long dwCode);
    int WaitForByte(unsigned char value);
    int WaitForCharReceived(int nMilliseconds);
    void ShowDebugWindow();

    // The far side hung up or the device failed while the port was open.
    BOOL IsLineLost() const { return m_bLineLost.load() ? TRUE : FALSE; }
    // Only the bytes already received, up to nCount; never waits.
    long ReadBuffered(unsigned char* pBuffer, long nCount);
    // Waits at most nMilliseconds for received data: 1 when data waits, 0 after the time (or
    // an interruption), -1 when the line is lost. Not logged.
    int WaitForInput(int nMilliseconds);
    // Any thread: no read, write or wait of the port lasts past a short time (200 ms) from now,
    // so that a source being stopped never waits out a silent writer. In force until the port
    // is opened again.
    void Interrupt();

    // The debug window, null until ShowDebugWindow has made one.
    CCommPortDlg* GetDebugWindow() const { return m_pDlg; }
    // Any thread: the path of the debug log (Debug Mode 3) that the last Open could not create,
    // given once; empty when there is none to tell. Open may run on a worker, so the user is told
    // by its caller on the user-interface thread.
    CString TakeLogFailure();

protected:
    void LogEvent(CString strText);
    void LogBinaryData(CString strLabel, unsigned char* pData, long nCount);

private:
    void WriteLogLine(const CString& strLine);

    void MarkLineLost(DWORD dwError);

    std::atomic<HCOMM> m_hPort{INVALID_COMM_HANDLE};
    std::atomic<bool> m_bLineLost{false};
    BOOL m_bOpen;
    CFile m_logFile;
    BOOL m_bLogOpen;
    CCommPortDlg* m_pDlg;
    std::mutex m_logFailureMutex;
    CString m_strLogFailure;
};
