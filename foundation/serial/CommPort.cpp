/*
 * Drives a serial port and records its traffic in a log file, a debug window or both. Open sets up
 * the device and, in debug mode 3, the log; Read and Write then move the bytes and pass them to
 * LogBinaryData. The debug window can also supply input ahead of the port and take output when no
 * port is open. A failed transfer or wait goes to MarkLineLost, whose flag makes later transfers
 * return 0 at once until Open clears it.
 */
#include "serial/CommPort.h"

#include "afx/shellfolders.h"
#include "settings/TessalyData.h"
#include "time/Time32.h"

namespace {

const char kDevicePrefix[] = "\\\\.\\";
// Once a port is interrupted, the longest any later read or write of it waits.
constexpr DWORD kInterruptedWaitMs = 200;

} // namespace

CCommPort::CCommPort() : m_bOpen(FALSE), m_bLogOpen(FALSE), m_pDlg(nullptr)
{
}

CCommPort::~CCommPort()
{
    if (m_bLogOpen)
        m_logFile.Close();
    // The port owns the debug window, so its window is destroyed before the object is deleted.
    if (m_pDlg) {
        m_pDlg->DestroyWindow();
        delete m_pDlg;
    }
    // A port left open by its user would keep the device locked for the whole process.
    if (m_bOpen)
        ::CloseHandle(m_hPort);
}

// Takes a name and a mode parted by the first colon: "COM3:9600,n,8,1" gives the device "\\.\COM3"
// and the mode "9600,n,8,1". Without a colon, or with a name that is not plain, it returns before
// touching a port that is already open.
int CCommPort::Open(CString strPort)
{
    CTessalyData data(KEY_READ | KEY_WRITE);
    const DWORD dwDebugMode = data.GetDebugMode();

    const int colon = strPort.Find(':');
    if (colon < 0)
        return m_bOpen;

    CString strName = strPort.Left(colon);
    CString strMode = strPort.Mid(colon + 1);
    strMode.TrimLeft();

    // The name becomes part of the log file's name: a plain name only.
    CString strPlain = strName.Left(4) == kDevicePrefix ? strName.Mid(4) : strName;
    if (!AfxIsPlainName(strPlain))
        return FALSE;
    // Windows finds ports above COM9 only with the device prefix, so it is added when the caller
    // left it out.
    CString strDevice = strName.Left(4) == kDevicePrefix ? strName : CString(kDevicePrefix) + strName;

    m_bLineLost = false;
    // Opening again releases the device held so far.
    if (m_bOpen) {
        ::CloseHandle(m_hPort);
        m_hPort = INVALID_COMM_HANDLE;
        m_bOpen = FALSE;
    }

    m_hPort = ::CreateFile(strDevice, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED);
    if (m_hPort != INVALID_COMM_HANDLE) {
        DCB dcb;
        // The current state is read first because BuildCommDCB changes only the fields that the
        // mode string names; the rest keep the device's values.
        if (::GetCommState(m_hPort, &dcb) && ::BuildCommDCB(strMode, &dcb) && ::SetCommState(m_hPort, &dcb)) {
            m_bOpen = TRUE;
            // A read waits at most 50 ms per requested byte plus 50 ms, so 100 ms for one byte and
            // 550 ms for ten. The interval of 0 means that gaps between bytes are not timed.
            SetReadTimeouts(0, 50, 50);
            SetWriteTimeouts(50, 50);
            Clear();
        } else {
            ::CloseHandle(m_hPort);
            m_hPort = INVALID_COMM_HANDLE;
        }
    }

    if (dwDebugMode == 3) {
        if (m_bLogOpen) {
            m_logFile.Close();
            m_bLogOpen = FALSE;
        }
        CString strLog = data.GetUserDir() + "\\TY" + strPlain + ".txt";
        m_bLogOpen = m_logFile.Open(strLog, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        // The path is kept until TakeLogFailure collects it; a missing log does not make Open
        // fail.
        if (!m_bLogOpen) {
            std::lock_guard<std::mutex> lock(m_logFailureMutex);
            m_strLogFailure = strLog;
        }
        if (m_bOpen) {
            LogEvent("Open: " + strPort);
        } else {
            // Returns 1 although m_bOpen is FALSE, so the caller can carry on with the debug
            // window in place of a device.
            LogEvent("Open failed but debugging: " + strPort);
            return 1;
        }
    }
    return m_bOpen;
}

// Leaves the log file open, so later events still reach it, and leaves the line-lost flag as it
// is. Closing a port that is not open counts as success.
int CCommPort::Close()
{
    LogEvent("Close");
    if (!m_bOpen)
        return 1;
    m_bOpen = FALSE;
    BOOL ok = ::CloseHandle(m_hPort);
    m_hPort = INVALID_COMM_HANDLE;
    return ok;
}

// Returns 0 for a time-out, a closed port and a lost line alike; WaitForInput tells a lost line
// apart by -1.
long CCommPort::Read(unsigned char* pBuffer, long nCount)
{
    if (!pBuffer || nCount <= 0)
        return 0;
    // Data from the debug window comes first; the device is read only when the window has none.
    if (m_pDlg) {
        int n = m_pDlg->GetReadData(pBuffer, nCount);
        if (n > 0) {
            LogBinaryData("Read Debug Data", pBuffer, n);
            return n;
        }
    }
    if (!m_bOpen || m_bLineLost.load())
        return 0;
    DWORD got = 0;
    if (!::ReadFile(m_hPort, pBuffer, static_cast<DWORD>(nCount), &got)) {
        MarkLineLost(GetCommLastError());
        return 0;
    }
    if (got > 0)
        LogBinaryData("Read", pBuffer, static_cast<long>(got));
    return static_cast<long>(got);
}

long CCommPort::Write(unsigned char* pBuffer, long nCount)
{
    if (!pBuffer || nCount <= 0)
        return 0;
    if (m_bOpen) {
        if (m_bLineLost.load())
            return 0;
        DWORD written = 0;
        if (!::WriteFile(m_hPort, pBuffer, static_cast<DWORD>(nCount), &written))
            MarkLineLost(GetCommLastError());
        // The log shows the whole request, while the return value counts the bytes written.
        LogBinaryData("Write", pBuffer, nCount);
        return static_cast<long>(written);
    }
    if (!m_pDlg)
        return 0;
    LogBinaryData("Write to Debug Window", pBuffer, nCount);
    return nCount;
}

int CCommPort::SetReadTimeouts(long nInterval, long nMultiplier, long nConstant)
{
    LogEvent("SetReadTimeouts");
    COMMTIMEOUTS t;
    // SetCommTimeouts replaces the whole structure, so the present values are fetched first to
    // keep the write time-outs.
    if (!::GetCommTimeouts(m_hPort, &t))
        return 0;
    t.ReadIntervalTimeout = static_cast<DWORD>(nInterval);
    t.ReadTotalTimeoutMultiplier = static_cast<DWORD>(nMultiplier);
    t.ReadTotalTimeoutConstant = static_cast<DWORD>(nConstant);
    return ::SetCommTimeouts(m_hPort, &t);
}

int CCommPort::SetWriteTimeouts(long nMultiplier, long nConstant)
{
    LogEvent("SetWriteTimeouts");
    COMMTIMEOUTS t;
    if (!::GetCommTimeouts(m_hPort, &t))
        return 0;
    t.WriteTotalTimeoutMultiplier = static_cast<DWORD>(nMultiplier);
    t.WriteTotalTimeoutConstant = static_cast<DWORD>(nConstant);
    return ::SetCommTimeouts(m_hPort, &t);
}

int CCommPort::SetupComm(int nInQueue, int nOutQueue)
{
    LogEvent("SetupComm");
    return ::SetupComm(m_hPort, static_cast<DWORD>(nInQueue), static_cast<DWORD>(nOutQueue));
}

int CCommPort::Clear()
{
    LogEvent("Clear");
    return ::PurgeComm(m_hPort, PURGE_TXCLEAR | PURGE_RXCLEAR);
}

// Reads and drops bytes until a read brings none, so it ends only after a full read time-out of
// silence. Clear, by contrast, empties the driver's buffers without waiting.
void CCommPort::Flush()
{
    LogEvent("Flush");
    unsigned char b;
    while (Read(&b, 1) > 0) {
    }
}

void CCommPort::EscapeFunction(unsigned long dwCode)
{
    LogEvent("EscapeFunction");
    ::EscapeCommFunction(m_hPort, static_cast<DWORD>(dwCode));
}

// Drops the bytes that come before the wanted one. The time limit applies to each byte, not to the
// whole search, so a steady stream without that value keeps it going.
int CCommPort::WaitForByte(unsigned char value)
{
    LogEvent("WaitForByte");
    unsigned char b;
    while (Read(&b, 1) > 0) {
        if (b == value)
            return 1;
    }
    return 0;
}

int CCommPort::WaitForCharReceived(int nMilliseconds)
{
    LogEvent("WaitForCharReceived");
    DWORD mask = 0;
    if (!::GetCommMask(m_hPort, &mask) || !::SetCommMask(m_hPort, mask | EV_RXCHAR))
        return 0;
    DWORD events = 0;
    ::WaitCommEventTimeout(m_hPort, &events, nMilliseconds < 0 ? 0 : static_cast<DWORD>(nMilliseconds));
    ::SetCommMask(m_hPort, mask & ~DWORD(EV_RXCHAR));
    return (events & EV_RXCHAR) ? 1 : 0;
}

void CCommPort::ShowDebugWindow()
{
    if (!m_pDlg) {
        m_pDlg = new CCommPortDlg(nullptr);
        if (!m_pDlg->Create()) {
            // The port works on without a window.
            delete m_pDlg;
            m_pDlg = nullptr;
            AfxMessageBox("Failed to create comm debug window!");
            return;
        }
    }
    m_pDlg->ShowWindow(SW_SHOW);
}

// Hands out the path once: copying and emptying happen under one lock, so a path that Open stores
// meanwhile is not wiped unread.
CString CCommPort::TakeLogFailure()
{
    std::lock_guard<std::mutex> lock(m_logFailureMutex);
    CString path = m_strLogFailure;
    m_strLogFailure.Empty();
    return path;
}

void CCommPort::LogEvent(CString strText)
{
    // Without a log or a window, the time and text are not formatted at all.
    if (!m_bLogOpen && !m_pDlg)
        return;
    CString strTime = CTime32::GetTickCount().Format("%m-%d-%y %H:%M:%S");
    CString strLine;
    if (m_bLogOpen) {
        strLine.Format("%s\t%s\n", strTime.GetString(), strText.GetString());
        WriteLogLine(strLine);
    }
    if (m_pDlg) {
        strLine.Format("%s\t%s\r\n", strTime.GetString(), strText.GetString());
        m_pDlg->LogEvent(strLine);
    }
}

void CCommPort::LogBinaryData(CString strLabel, unsigned char* pData, long nCount)
{
    if (!m_bLogOpen && !m_pDlg)
        return;
    CString strTime = CTime32::GetTickCount().Format("%m-%d-%y %H:%M:%S");
    CString strBytes;
    // Each byte becomes two hex figures and a blank: 10 and 255 give "0A FF ".
    for (long i = 0; i < nCount; ++i)
        strBytes.AppendFormat("%02X ", pData[i]);
    CString strLine;
    if (m_bLogOpen) {
        strLine.Format("%s\t%s\t%s\n", strTime.GetString(), strLabel.GetString(), strBytes.GetString());
        WriteLogLine(strLine);
    }
    if (m_pDlg) {
        strLine.Format("%s\t%s\t%s\r\n", strTime.GetString(), strLabel.GetString(), strBytes.GetString());
        m_pDlg->LogEvent(strLine);
    }
}

void CCommPort::WriteLogLine(const CString& strLine)
{
    try {
        m_logFile.Write(strLine.GetString(), static_cast<UINT>(strLine.GetLength()));
    } catch (const CFileException&) {
        // A full disk must not stop the writer; the log ends here.
        m_logFile.Abort();
        // Clearing the flag makes later events skip the file and keeps the destructor from closing
        // it a second time.
        m_bLogOpen = FALSE;
    }
}

// The exchange returns the earlier value of the flag, so when several calls fail, only the first
// one logs the loss.
void CCommPort::MarkLineLost(DWORD dwError)
{
    // A bad argument is the caller's fault, not the line's.
    if (dwError == COMM_ERROR_INVALID_PARAMETER || m_bLineLost.exchange(true))
        return;
    CString text;
    text.Format("Line lost (error %lu)", static_cast<unsigned long>(dwError));
    LogEvent(text);
}

// Fetches what has already arrived without waiting, by changing the time-outs around one Read. The
// cases in which the port cannot be read go straight to Read, which can still serve them from the
// debug window.
long CCommPort::ReadBuffered(unsigned char* pBuffer, long nCount)
{
    if (!pBuffer || nCount <= 0 || !m_bOpen || m_bLineLost.load())
        return Read(pBuffer, nCount);
    COMMTIMEOUTS saved;
    if (!::GetCommTimeouts(m_hPort, &saved))
        return 0;
    COMMTIMEOUTS now = saved;
    // MAXDWORD with both totals at 0 is the Windows setting for a read that returns at once, even
    // with no bytes.
    now.ReadIntervalTimeout = MAXDWORD;
    now.ReadTotalTimeoutMultiplier = 0;
    now.ReadTotalTimeoutConstant = 0;
    ::SetCommTimeouts(m_hPort, &now);
    const long n = Read(pBuffer, nCount);
    ::SetCommTimeouts(m_hPort, &saved);
    return n;
}

// Gives 1 when a byte has arrived, 0 on a time-out or a closed port, and -1 once the line is lost.
// A negative time is taken as 0.
int CCommPort::WaitForInput(int nMilliseconds)
{
    if (m_bLineLost.load())
        return -1;
    if (!m_bOpen)
        return 0;
    DWORD mask = 0;
    if (!::GetCommMask(m_hPort, &mask) || !::SetCommMask(m_hPort, mask | EV_RXCHAR))
        return 0;
    DWORD events = 0;
    const BOOL ok = ::WaitCommEventTimeout(m_hPort, &events, nMilliseconds < 0 ? 0 : static_cast<DWORD>(nMilliseconds));
    // The error is fetched before the mask is put back, since that call may overwrite it.
    const DWORD error = GetCommLastError();
    ::SetCommMask(m_hPort, mask);
    if (!ok) {
        MarkLineLost(error);
        // MarkLineLost ignores an invalid-parameter error, so a failed wait does not always mean a
        // lost line.
        return m_bLineLost.load() ? -1 : 0;
    }
    return (events & EV_RXCHAR) ? 1 : 0;
}

void CCommPort::Interrupt()
{
    // The handle is loaded once, so the test and the call use the same value even if Open or Close
    // changes the member in between.
    const HCOMM h = m_hPort.load();
    if (h != INVALID_COMM_HANDLE)
        ::CancelCommWaits(h, kInterruptedWaitMs);
}
