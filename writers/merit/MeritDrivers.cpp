/*
 * Runs live and download sessions with a serial writer over one port and one small record buffer.
 * A live session opens the port and switches the writer on in OpenStream, then polls for strokes.
 * A download begins earlier: DoPreThreadStart opens the port and gets the job number, and
 * OpenStream needs both before it can position the writer. Both sessions take their strokes
 * through ReadRecord, which gathers bytes across calls, so m_nHeld has to be zeroed wherever the
 * byte stream starts afresh.
 */
#include "merit/MeritDrivers.h"

#include "afx/profile.h"
#include "catalogue/StenoStreamDrivers.h"

#include <chrono>
#include <cstring>
#include <thread>

STENO_STREAM_DRIVER(13, CKRMeritRealtime);
STENO_STREAM_DRIVER(14, CKRMeritDownload);

namespace {

const CDialogTemplateRegistration g_meritFiles(
    IDD_MERIT_FILES,
    CDialogTemplate("Merit Files", 230, 70)
        .LText("", IDC_MERIT_PROMPT, 7, 7, 160, 24)
        .Edit(IDC_MERIT_JOB, 7, 36, 40, 14, ES_NUMBER | WS_BORDER | WS_TABSTOP)
        .DefPushButton("OK", IDOK, 173, 7, 50, 14)
        .PushButton("Cancel", IDCANCEL, 173, 25, 50, 14));

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr unsigned char kCtrlZ = 26;

} // namespace

// --- The job choice --------------------------------------------------------------------------

CKRMeritFileDlg::CKRMeritFileDlg(CWnd* pParent) : CDialog(IDD_MERIT_FILES, pParent) {}

void CKRMeritFileDlg::SetJobCount(unsigned char n)
{
    m_strPrompt.Format("There are %d job(s) on this disk.  Which one do you want to download?", n);
    m_nJobCount = n;
    m_nJob = n;
}

void CKRMeritFileDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MERIT_PROMPT, m_strPrompt);
    // The byte-sized member goes through an int so that the field is exchanged as a number and not
    // as a character. The cast back cannot lose anything, since the upper limit is itself an
    // unsigned char.
    int job = m_nJob;
    DDX_Text(pDX, IDC_MERIT_JOB, job);
    DDV_MinMaxInt(pDX, job, 1, m_nJobCount);
    m_nJob = static_cast<unsigned char>(job);
}

// --- Shared ----------------------------------------------------------------------------------

BOOL CKRMeritSerial::OpenPort()
{
    // Bytes left from an earlier session would shift every 4-byte record boundary of the new one.
    m_nHeld = 0;
    m_nLastRead = 0;
    CAppProfile* profile = AfxGetAppProfile();
    const int nPort = static_cast<int>(profile->GetProfileInt("Writer", "Port", 2));
    const int nBaud = static_cast<int>(profile->GetProfileInt("Writer", "PortBaud", 9600));
    CString mode;
    mode.Format("COM%d: baud=%d parity=N data=8 stop=1", nPort, nBaud);
    if (!m_CommPort.Open(mode))
        return FALSE;
    SetTimeouts();
    return TRUE;
}

BOOL CKRMeritSerial::SendCommand(const char* pText, int nPauseMs)
{
    for (const char* p = pText; *p; ++p) {
        unsigned char b = static_cast<unsigned char>(*p);
        if (m_CommPort.Write(&b, 1) != 1)
            return FALSE;
        Sleep(nPauseMs);
    }
    return TRUE;
}

int CKRMeritSerial::ReadRecord(CStroke& stroke)
{
    // At most 3 bytes are held on entry, so reading 4 more fills at most 7 of the 8 in m_Record. A
    // read that returns zero or less adds nothing, and the partial record waits for the next call.
    m_nLastRead = static_cast<int>(m_CommPort.Read(m_Record + m_nHeld, 4));
    if (m_nLastRead > 0)
        m_nHeld += m_nLastRead;
    if (m_nHeld < 4)
        return StenoStreamNotReady;
    stroke.SetMerit(m_Record);
    // Moves the start of the next record to the front: with 3 held and 4 read, 7 bytes give one
    // stroke and 3 stay for the next call.
    std::memmove(m_Record, m_Record + 4, 4);
    m_nHeld -= 4;
    return StenoStreamReady;
}

// --- Realtime --------------------------------------------------------------------------------

int CKRMeritRealtime::OpenStream()
{
    if (!OpenPort())
        return StenoStreamPortError;
    // Realtime counts as started once a carriage return comes back; otherwise the port is closed
    // again, so a failed open leaves nothing held.
    if (SendCommand("RTON\r", 200) && m_CommPort.WaitForByte('\r'))
        return StenoStreamReady;
    DebugMessage("The writer did not answer RTON");
    m_CommPort.Close();
    return StenoStreamInitError;
}

void CKRMeritRealtime::CloseStream()
{
    if (m_CommPort.IsOpen() && SendCommand("RTOFF\r", 200)) {
        // The answer is read and not examined.
        unsigned char answer[16];
        m_CommPort.Read(answer, sizeof answer);
    }
    m_CommPort.Close();
}

int CKRMeritRealtime::GetNextStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return StenoStreamEndOfFile;
    return ReadRecord(stroke);
}

// --- Download --------------------------------------------------------------------------------

CKRMeritDownload::CKRMeritDownload(long nID) : CKRMeritSerial(nID)
{
    SetReadDelay(50);
    m_EndStroke.SetString("@#STKPWHRAO*EUFRPBLGTSDZ", 0);
}

// Leaves the port open on success, because OpenStream carries on with the same connection; each
// failure or cancel after opening closes it.
int CKRMeritDownload::DoPreThreadStart()
{
    if (!OpenPort())
        return StenoStreamPortError;
    unsigned char count[10];
    long got = 0;
    if (SendCommand("\rF1", 200) && m_CommPort.WaitForByte('1') && SendCommand("JOBS\r", 200) &&
        m_CommPort.WaitForByte('\r')) {
        Sleep(3000);
        got = m_CommPort.Read(count, sizeof count);
    }
    // Still zero when a step of the exchange failed, so a silent writer and an empty answer end
    // the same way. Otherwise the first byte is the job count.
    if (got <= 0) {
        m_CommPort.Close();
        return StenoStreamInitError;
    }
    CKRMeritFileDlg dlg;
    dlg.SetJobCount(count[0]);
    if (dlg.DoModal() != IDOK) {
        m_CommPort.Close();
        return StenoStreamUserAbort;
    }
    m_nJob = dlg.m_nJob;
    return StenoStreamReady;
}

int CKRMeritDownload::OpenStream()
{
    if (!m_CommPort.IsOpen())
        return StenoStreamInitError;
    SetTimeouts();
    m_nHeld = 0;
    m_nSinceFlow = 0;
    CString command;
    // The job number is padded to three digits: job 7 sends "POS007" and a carriage return.
    command.Format("POS%03d\r", m_nJob);
    if (SendCommand(command, 100) && m_CommPort.WaitForByte('\r')) {
        Sleep(3000);
        if (m_CommPort.WaitForByte(kCtrlZ))
            return StenoStreamReady;
    }
    DebugMessage("The writer did not take the job");
    m_CommPort.Close();
    return StenoStreamInitError;
}

int CKRMeritDownload::GetFirstStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return StenoStreamEndOfFile;
    SendCommand("FU", 200);
    PauseWorker(2000);
    return GetNextStroke(stroke);
}

int CKRMeritDownload::GetNextStroke(CStroke& stroke)
{
    if (!m_CommPort.IsOpen())
        return StenoStreamEndOfFile;
    // After 150 records the writer is sent "U" before reading goes on. Held bytes are dropped, so
    // the next record begins with the first byte read after the pause.
    if (m_nSinceFlow >= kRecordsPerFlow) {
        SendCommand("U", 0);
        PauseWorker(400);
        m_nHeld = 0;
        m_nSinceFlow = 0;
    }
    const int r = ReadRecord(stroke);
    if (r != StenoStreamReady)
        return r;
    ++m_nSinceFlow;
    // The stroke with every key down marks the end of the job and is reported as end of file, not
    // as a stroke.
    return stroke.GetUINT() == m_EndStroke.GetUINT() ? StenoStreamEndOfFile : StenoStreamReady;
}

int CKRMeritDownload::GetStroke(CStroke& stroke)
{
    // Applies the same end test to strokes handed out by the base class.
    const int r = CStenoStream::GetStroke(stroke);
    if (r == StenoStreamReady && stroke == m_EndStroke)
        return StenoStreamEndOfFile;
    return r;
}
