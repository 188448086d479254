/*
 * Runs a steno source on a worker thread and queues its strokes for a reader. Open prepares the
 * debug aids, starts the worker and waits until OpenStream has reported; the worker then pulls
 * strokes from the driver, stamps and queues them, and calls CloseStream at the end. GetStroke and
 * WaitForStroke serve the queue under m_Mutex, while m_stateMutex guards start, wake and stop,
 * m_lineMutex the failure count and m_debugMutex the log and window. Close stops and joins the
 * worker before the aids close.
 */
#include "stream/StenoStream.h"

#include "serial/CommPort.h"
#include "settings/TessalyData.h"
#include "stream/StenoStreamDebugDlg.h"

#include "afxwin.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <system_error>

namespace {

// Stands in m_nOpenResult from just before the thread starts until the worker reports; Open waits
// as long as it is there.
constexpr int kOpenPending = -1;
// The longest single wait in the loops of Open and Close, which test their condition again after
// each step.
constexpr auto kWaitStep = std::chrono::milliseconds(100);
constexpr DWORD kDebugModeStream = 9;
// Device transfers that keep failing: the line is lost at the third failure in a row, or at the
// second once this long has passed since the first.
constexpr int kFailuresForLoss = 3;
constexpr auto kFailingForLoss = std::chrono::milliseconds(250);

}  // namespace

CStenoStream::CStenoStream(long nID) : m_nID(nID)
{
}

CStenoStream::~CStenoStream()
{
    // The worker calls the driver's steps: a driver part destroyed under it cannot be undone.
    // Drivers made by the catalogue close in their most-derived destructor, so this never runs.
    if (m_bWorkerRunning.load()) {
        std::fputs("Strokewire: a steno source was destroyed while its worker ran; the driver's "
                   "destructor must call Close first\n",
                   stderr);
        std::abort();
    }
    // EndWorker clears the running mark shortly before the thread function returns, so a thread
    // may still have to be joined, and a joinable std::thread must not be destroyed.
    JoinWorker();
    if (m_bOpen.load()) {
        // The worker ended at the end of its data; only the base's own aids remain to close.
        m_bOpen = 0;
        m_bRunning = 0;
    }
    CloseDebugLog();
    CloseDebugWindow();
}

void CStenoStream::SendStenturaUsbNewFile()
{
}

void CStenoStream::ToggleWriterEmulatorDialog()
{
}

// --- Open, the worker, Close ---------------------------------------------------------------------

int CStenoStream::Open()
{
    // A source whose worker ended at the end of its data still counts as open, so it needs a Close
    // before it can start over.
    if (m_bOpen.load())
        return StenoStreamReady;
    // A worker that ended on its own (a failed open, the end of its data) is joined first.
    JoinWorker();

    m_bRunning = 1;
    m_bDeviceGone = false;
    {
        std::lock_guard<std::mutex> lock(m_lineMutex);
        m_nDeviceFailures = 0;
    }
    // A lost line or an end error left from an earlier run would end the new reading at its first
    // check.
    m_nEndError = 0;
    m_nIdleWakes = 0;
    int result = DoPreThreadStart();
    m_nOpenResult = result;
    // The emulator's id returns here without a worker, with m_bRunning left at 1.
    if (result != StenoStreamReady || m_nID == kStenoStreamEmulatorId) {
        if (result != StenoStreamReady)
            m_bRunning = 0;
        TellPortLogFailure();
        return result;
    }

    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Replaces the result of DoPreThreadStart before the thread exists, so the wait below
        // cannot take that for the worker's answer.
        m_nOpenResult = kOpenPending;
        m_bWake = false;
    }
    // Marked before the thread can run, so a worker that ends at once is never taken for one
    // that runs.
    m_bWorkerRunning = true;
    try {
        m_Worker = std::thread(&CStenoStream::StenoStreamReadThread, this);
    } catch (const std::system_error&) {
        // No thread came to life, so the mark is taken back; the destructor would otherwise abort
        // over a worker that never ran.
        m_bWorkerRunning = false;
        m_bRunning = 0;
        m_nOpenResult = StenoStreamInitError;
        return StenoStreamInitError;
    }

    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        while (m_nOpenResult.load() == kOpenPending)
            m_stateChanged.wait_for(lock, kWaitStep);
    }
    result = m_nOpenResult.load();
    if (result == StenoStreamReady) {
        m_bOpen = 1;
    } else {
        // The worker ends without CloseStream after a failed OpenStream.
        m_bRunning = 0;
        JoinWorker();
    }
    TellPortLogFailure();
    return result;
}

void CStenoStream::TellPortLogFailure()
{
    if (!m_pPort)
        return;
    const CString path = m_pPort->TakeLogFailure();
    if (!path.IsEmpty())
        TellLogNotWritten("The serial port log", path);
}

void CStenoStream::TellLogNotWritten(const char* what, const CString& path)
{
    // Said once for each log file, not at every open of a source.
    static std::mutex toldMutex;
    static std::set<std::string> told;
    {
        // The lock covers only the set and is released before the message box, so a failure on
        // another thread does not wait for the user's answer.
        std::lock_guard<std::mutex> lock(toldMutex);
        if (!told.insert(path.GetString()).second)
            return;
    }
    AfxMessageBox(CString(what) + " could not be written:\n" + path +
                      "\n\nThe writer works on without it. Check that the user folder exists.",
                  MB_OK | MB_ICONWARNING);
}

void CStenoStream::StenoStreamReadThread(CStenoStream* pStream)
{
    pStream->RunWorker();
}

void CStenoStream::RunWorker()
{
    int opened;
    // An exception that left the thread function would end the whole process, so it becomes a
    // failed open.
    try {
        opened = OpenStream();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Strokewire: opening steno source %ld failed: %s\n", m_nID, e.what());
        opened = StenoStreamNotReady;  // "Unknown Error trying to open writer"
    }
    // A driver result equal to the pending mark would keep Open waiting for ever.
    if (opened == kOpenPending)
        opened = StenoStreamNotReady;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_nOpenResult = opened;
    }
    m_stateChanged.notify_all();
    // CloseStream is skipped on this path, so OpenStream must itself release whatever it took
    // before it failed.
    if (opened != StenoStreamReady) {
        EndWorker();
        return;
    }

    try {
        // Each step's result is the last result, unless the line went away or an error ends
        // the source: then that code is, and no further step runs.
        bool stop = false;
        // Once stop is set, further calls only return true and leave the recorded code alone.
        auto ending = [this, &stop]() {
            int code = 0;
            if (!stop && StepEnds(code)) {
                m_nLastError = code;
                stop = true;
            }
            return stop;
        };
        CStroke stroke;
        int r = GetFirstStroke(stroke);
        m_nLastError = r;
        if (r != StenoStreamReady)
            ending();
        // Until the first stroke comes, only these two results lead to another try; any other one
        // ends the reading.
        while ((r == StenoStreamNotReady || r == StenoStreamRealtimeEnded) && m_bRunning.load() && !stop) {
            SleepReadDelay();
            if (ending())
                break;
            // Each call gets an empty stroke, so nothing an earlier call left in it is carried
            // over.
            stroke = CStroke();
            r = GetFirstStroke(stroke);
            m_nLastError = r;
            if (r != StenoStreamReady)
                ending();
        }
        if (r == StenoStreamReady) {
            // Queued before the check, so a stroke read just as the line went away still reaches
            // the reader.
            InsertStroke(stroke);
            ending();
            // From here on only the end of the data stops the loop by its result. Other codes lead
            // to a pause and another try, so a driver that wants to end the source with an error
            // has to note it through EndWithError.
            while (r != StenoStreamEndOfFile && m_bRunning.load() && !stop) {
                // One burst: every stroke that is ready, then one wait of the read delay.
                stroke = CStroke();
                r = GetNextStroke(stroke);
                m_nLastError = r;
                while (r == StenoStreamReady && m_bRunning.load()) {
                    InsertStroke(stroke);
                    // A stroke came, so the wake before it was not an idle one.
                    m_nIdleWakes = 0;
                    if (ending())
                        break;
                    stroke = CStroke();
                    r = GetNextStroke(stroke);
                    m_nLastError = r;
                }
                // Asked even after an end of data, so that a lost line or a noted error replaces
                // that code as the last one.
                if (stop || ending())
                    break;
                if (r != StenoStreamEndOfFile && m_bRunning.load()) {
                    SleepReadDelay();
                    if (ending())
                        break;
                }
            }
        }
    } catch (const std::exception& e) {
        // A driver that throws ends the reading; what was queued stays.
        std::fprintf(stderr, "Strokewire: reading steno source %ld failed: %s\n", m_nID, e.what());
        DebugMessage(CString("Reading failed: ") + e.what());
    }

    // Ended by itself (not by Close): the reason, for the log.
    if (m_bRunning.load())
        DebugMessage("The source ended: " + GetErrorMessage(m_nLastError.load()));
    // Runs while m_bWorkerRunning is still set, so Close does not return before the driver has
    // finished closing.
    try {
        CloseStream();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Strokewire: closing steno source %ld failed: %s\n", m_nID, e.what());
    }
    EndWorker();
}

// A noted error takes precedence over a lost line. When neither holds, r is left untouched.
BOOL CStenoStream::StepEnds(int& r)
{
    if (const int code = m_nEndError.load()) {
        r = code;
        return TRUE;
    }
    if (IsLineGone()) {
        DebugMessage("The writer's line was lost");
        r = m_nLineError;
        return TRUE;
    }
    return FALSE;
}

// The pointer is stored as it is, and both the worker and Close use it, so the port has to stay
// alive until the worker has ended. Null means there is no port.
void CStenoStream::AttachPort(CCommPort* pPort, BOOL bWaitOnLine)
{
    m_pPort = pPort;
    m_bWaitOnLine = bWaitOnLine;
}

void CStenoStream::NoteLineFailure(BOOL bGone)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_lineMutex);
    if (m_nDeviceFailures++ == 0)
        m_firstDeviceFailure = now;
    // Failures at 0 and 100 ms are not yet a loss, but a third at 120 ms is; with failures at 0
    // and 300 ms the second one is enough. bGone needs no count.
    if (bGone || m_nDeviceFailures >= kFailuresForLoss ||
        (m_nDeviceFailures >= 2 && now - m_firstDeviceFailure >= kFailingForLoss))
        m_bDeviceGone = true;
}

// A success breaks the row of failures, but does not take back a loss already marked in
// m_bDeviceGone; Open clears that.
void CStenoStream::NoteLineAlive()
{
    std::lock_guard<std::mutex> lock(m_lineMutex);
    m_nDeviceFailures = 0;
}

BOOL CStenoStream::IsLineGone() const
{
    return m_bDeviceGone.load() || (m_pPort && m_pPort->IsLineLost()) ? TRUE : FALSE;
}

void CStenoStream::EndWithError(int nCode)
{
    // These codes belong to ordinary reading and are ignored. Another code takes effect at the
    // worker's next check, and a later one replaces it.
    if (nCode != StenoStreamEndOfFile && nCode != StenoStreamReady && nCode != StenoStreamNotReady)
        m_nEndError = nCode;
}

// Gives the grounds on which the worker's own loops end: Close was called, an error was noted, or
// the line is lost.
BOOL CStenoStream::ShouldStopWaiting() const
{
    return !m_bRunning.load() || m_nEndError.load() != 0 || IsLineGone() ? TRUE : FALSE;
}

void CStenoStream::PauseWorker(int nMilliseconds)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // The condition leaves out m_bWake, so WakeWorker does not shorten this pause; only Close
    // does.
    if (nMilliseconds > 0)
        m_stateChanged.wait_for(lock, std::chrono::milliseconds(nMilliseconds), [this] { return !m_bRunning.load(); });
}

void CStenoStream::SleepReadDelay()
{
    const int ms = m_nReadDelay.load();
    // Waiting on the line: woken by the writer's first byte. Waits that end at once without a
    // stroke after them (bytes the driver leaves unread) fall back to the plain sleep.
    if (m_pPort && m_bWaitOnLine && m_nIdleWakes < 3 && m_pPort->IsOpen() && !m_pPort->IsLineLost()) {
        if (!m_bRunning.load() || ms <= 0)
            return;
        const auto start = std::chrono::steady_clock::now();
        const int waited = m_pPort->WaitForInput(ms);
        // Input reported in under 1 ms counts as an idle wake. After three in a row the test above
        // fails, so the fourth call sleeps plainly and sets the count back to 0.
        if (waited == 1 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1))
            ++m_nIdleWakes;
        else
            m_nIdleWakes = 0;
        return;
    }
    m_nIdleWakes = 0;
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // A wake marked before this wait began ends it at once instead of being lost.
    if (ms > 0)
        m_stateChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bWake || !m_bRunning.load(); });
    // One mark ends one sleep at most; it is used up even when there was no wait.
    m_bWake = false;
}

void CStenoStream::WakeWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Set under the lock, so a worker between its test and its wait cannot miss it.
        m_bWake = true;
    }
    m_stateChanged.notify_all();
}

void CStenoStream::EndWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_bWorkerRunning = false;
    }
    m_stateChanged.notify_all();
    {
        // A waiter of WaitForStroke checks the mark under the queue lock.
        std::lock_guard<std::mutex> lock(m_Mutex);
    }
    // Having held the queue lock, a waiter that saw the old mark is asleep by now and gets this
    // call; without that step it could sleep out its full time.
    m_strokeQueued.notify_all();
}

void CStenoStream::JoinWorker()
{
    // A thread cannot join itself, so a call from the worker does nothing.
    if (m_Worker.joinable() && m_Worker.get_id() != std::this_thread::get_id())
        m_Worker.join();
}

void CStenoStream::Close()
{
    if (!m_bOpen.load())
        return;
    // Cleared first, so GetStroke answers with the end of the file instead of not ready once the
    // queue is empty. Strokes still queued can be taken after Close.
    m_bOpen = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Changed under the lock that the sleeping worker's condition is tested with, so the
        // notification cannot fall between test and wait.
        m_bRunning = 0;
    }
    m_stateChanged.notify_all();
    // A read waiting for a silent writer ends now, and the closing exchanges wait briefly.
    if (m_pPort)
        m_pPort->Interrupt();
    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        // This wait has no limit, so the driver's steps and CloseStream must return soon after
        // m_bRunning becomes 0.
        while (m_bWorkerRunning.load())
            m_stateChanged.wait_for(lock, kWaitStep);
    }
    JoinWorker();
    // Comes after the join because the worker may write to the log until its end.
    DoPostThreadEnd();
}

// --- The stroke queue ------------------------------------------------------------------------------

int CStenoStream::GetStroke(CStroke& stroke)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int count = m_Strokes.GetStrokeCount();
    // m_nHead is the index of the next stroke to take; those before it were handed out already but
    // may still lie in m_Strokes.
    if (m_nHead < count) {
        stroke = m_Strokes[m_nHead++];
        ++m_nStrokesUsed;
        // Taken strokes are dropped when the queue runs empty, or in one piece once they are
        // the larger part, so taking a stroke costs no copy of the rest.
        if (m_nHead == count) {
            m_Strokes.Empty();
            m_nHead = 0;
        } else if (m_nHead >= 150 && m_nHead * 2 >= count) {
            // With 400 strokes and none added meanwhile, the cut comes when m_nHead reaches 200;
            // with 200 strokes it comes at 150, the least number worth a move.
            m_Strokes.RemoveHead(m_nHead);
            m_nHead = 0;
        }
        return StenoStreamReady;
    }
    return m_bOpen.load() && m_bWorkerRunning.load() ? StenoStreamNotReady : StenoStreamEndOfFile;
}

void CStenoStream::InsertStroke(CStroke& stroke)
{
    // Stamp and log line come before the append, so a reader never gets an unstamped stroke and a
    // slow log does not hold the queue lock.
    SetStrokeTimeStamp(stroke);
    LogStroke(stroke);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Strokes.Append(stroke);
    }
    m_strokeQueued.notify_all();
}

void CStenoStream::LogStroke(const CStroke& stroke)
{
    {
        std::lock_guard<std::mutex> lock(m_debugMutex);
        // Spares the formatting of each stroke when nobody listens. DebugMessage tests again, as
        // log and window may close in between.
        if (!m_bDebugLogOpen && !m_pDebugDlg)
            return;
    }
    DebugMessage("Stroke " + stroke.GetStrSpaced(0));
}

// Adds a whole run of strokes under one lock, without the time stamp and log line that
// InsertStroke gives.
void CStenoStream::AppendSteno(CSteno steno)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Strokes.Append(steno);
    }
    m_strokeQueued.notify_all();
}

int CStenoStream::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Strokes.GetStrokeCount() - m_nHead;
}

int CStenoStream::GetStrokesUsed() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nStrokesUsed;
}

BOOL CStenoStream::WaitForStroke(DWORD dwMilliseconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Returns at once when a stroke is queued or no worker runs. After FALSE, GetStroke tells a
    // mere timeout from the end of the source.
    m_strokeQueued.wait_for(lock, std::chrono::milliseconds(dwMilliseconds),
                            [this] { return m_Strokes.GetStrokeCount() > m_nHead || !m_bWorkerRunning.load(); });
    return m_Strokes.GetStrokeCount() > m_nHead ? TRUE : FALSE;
}

BOOL CStenoStream::ThrottleRead()
{
    const int queued = GetQueuedCount();
    // 128 queued strokes lengthen the read delay by 5 ms and give FALSE; from 10 to 127 the delay
    // stays; below 10 it shrinks by 5 ms, and the test for at least 5 keeps it from going
    // negative.
    if (queued >= 128) {
        m_nReadDelay += 5;
        return FALSE;
    }
    if (queued < 10 && m_nReadDelay.load() >= 5)
        m_nReadDelay -= 5;
    return TRUE;
}

// --- Driver defaults -----------------------------------------------------------------------------

void CStenoStream::GetPreviewSteno(CString strPath, CSteno& steno, int nCount)
{
    ReadPreviewSteno(strPath, steno, nCount);
}

void CStenoStream::SetStrokeTimeStamp(CStroke& stroke)
{
    stroke.SetTimeStamp(CTime32::GetTickCount());
}

// A source without its own version yields an empty steno, so the file dialog's preview shows no
// lines.
int CStenoStream::ReadPreviewSteno(CString, CSteno& steno, int)
{
    steno.Empty();
    return 1;
}

// A result other than StenoStreamReady from an override keeps Open from starting the worker.
int CStenoStream::DoPreThreadStart()
{
    OpenDebugLog();
    OpenDebugWindow();
    return StenoStreamReady;
}

void CStenoStream::DoPostThreadEnd()
{
    CloseDebugWindow();
    CloseDebugLog();
}

// --- Result texts -------------------------------------------------------------------------------

CString CStenoStream::GetErrorMessage(int nCode)
{
    switch (nCode) {
    case StenoStreamEndOfFile: return "End Of File was reached";
    case StenoStreamReady: return "Writer is Ready";
    case StenoStreamPortError: return "Communication Port Error";
    case StenoStreamInitError: return "Writer Initialization Error";
    case StenoStreamNotCleared: return "Writer Not Cleared Error";
    case StenoStreamFileError: return "File could not be opened";
    case StenoStreamUserAbort: return "User aborted operation";
    case StenoStreamBackupError: return "Steno backup file could not be created";
    case StenoStreamRealtimeEnded: return "Real-time ended on writer";
    default: return "Unknown Error trying to open writer";
    }
}

CString CStenoStream::GetErrorExplain(int nCode)
{
    switch (nCode) {
    case StenoStreamReady: return "Writer is Ready";
    case StenoStreamPortError:
        return "Writer port could not be opened.\nMake sure the port is valid and no other program is using it.";
    case StenoStreamInitError:
        return "Writer could not be initialized.\nMake sure it is correctly connected and turned on.";
    case StenoStreamNotCleared: return "Writer must be cleared before it can be connected.";
    case StenoStreamFileError: return "The specified file could not be opened.";
    case StenoStreamUserAbort: return "User aborted operation.";
    case StenoStreamBackupError:
        return "Steno backup file could not be created.\nMake sure no other program is accessing the file.";
    case StenoStreamRealtimeEnded: return "Real-time was ended on the writer.";
    default: return "Unknown Error trying to open writer";
    }
}

int CStenoStream::IsLastStenoStreamErrorNotable() const
{
    // The end of the file counts as notable too; only ready and not ready do not.
    const int last = m_nLastError.load();
    return last == StenoStreamReady || last == StenoStreamNotReady ? 0 : 1;
}

// --- Debug aids ---------------------------------------------------------------------------------

void CStenoStream::OpenDebugLog()
{
    CTessalyData settings(KEY_READ | KEY_WRITE);
    if (settings.GetDebugMode() != kDebugModeStream)
        return;
    const CString path = settings.GetUserDir() + "\\StenoStream.txt";
    {
        std::lock_guard<std::mutex> lock(m_debugMutex);
        if (m_bDebugLogOpen)
            return;
        // modeCreate empties an existing file, so the log holds only what was written since it was
        // last opened.
        if (m_DebugLog.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite)) {
            m_bDebugLogOpen = TRUE;
            return;
        }
    }
    // Reached only when the file could not be opened, with m_debugMutex released, so messages from
    // other threads do not wait behind the box.
    TellLogNotWritten("The steno stream log", path);
}

void CStenoStream::CloseDebugLog()
{
    {
        std::lock_guard<std::mutex> lock(m_debugMutex);
        if (!m_bDebugLogOpen)
            return;
    }
    // DebugMessage locks m_debugMutex itself, and a std::mutex cannot be locked twice by one
    // thread, so the lock is given up around this call.
    DebugMessage("Closing file");
    std::lock_guard<std::mutex> lock(m_debugMutex);
    try {
        m_DebugLog.Close();
    } catch (const CException&) {
        m_DebugLog.Abort();
    }
    m_bDebugLogOpen = FALSE;
}

void CStenoStream::OpenDebugWindow()
{
    {
        CTessalyData settings(KEY_READ | KEY_WRITE);
        if (settings.GetDebugMode() != kDebugModeStream)
            return;
    }
    {
        std::lock_guard<std::mutex> lock(m_debugMutex);
        if (m_pDebugDlg)
            return;
    }
    auto* pDlg = new CStenoStreamDebugDlg(AfxGetMainWnd());
    if (!pDlg->Create(AfxGetMainWnd())) {
        delete pDlg;
        return;
    }
    // Published only after Create succeeded, so DebugMessage never posts to a window that was not
    // made.
    std::lock_guard<std::mutex> lock(m_debugMutex);
    m_pDebugDlg = pDlg;
}

void CStenoStream::CloseDebugWindow()
{
    CStenoStreamDebugDlg* pDlg;
    {
        std::lock_guard<std::mutex> lock(m_debugMutex);
        pDlg = m_pDebugDlg;
        // DebugMessage posts while it holds this lock, so once the pointer is taken out here it
        // can no longer reach the dialog deleted below.
        m_pDebugDlg = nullptr;
    }
    if (!pDlg)
        return;
    pDlg->DestroyWindow();
    delete pDlg;
}

CStenoStreamDebugDlg* CStenoStream::GetDebugWindow() const
{
    // The lock covers only the reading of the pointer; a caller must not use it beyond
    // CloseDebugWindow.
    std::lock_guard<std::mutex> lock(m_debugMutex);
    return m_pDebugDlg;
}

CString CStenoStream::StampLine(const CString& strText) const
{
    return CTime32::GetTickCount().Format("%H:%M:%S") + " " + strText;
}

void CStenoStream::DebugMessage(CString strText)
{
    // Held over both outputs, so lines from different threads stay whole and come in the same
    // order in file and window.
    std::lock_guard<std::mutex> lock(m_debugMutex);
    if (!m_bDebugLogOpen && !m_pDebugDlg)
        return;
    const CString line = StampLine(strText);
    if (m_bDebugLogOpen) {
        // The file is a Linux text file: lines end with LF.
        const CString fileLine = line + "\n";
        try {
            m_DebugLog.Write(fileLine.GetString(), static_cast<UINT>(fileLine.GetLength()));
        } catch (const CException&) {
            // A log that cannot be written (a full disk) ends, and says so once.
            m_DebugLog.Abort();
            m_bDebugLogOpen = FALSE;
            std::fputs("Strokewire: the steno stream log could not be written; it ends here\n", stderr);
            // Posted directly, since calling DebugMessage here would lock the mutex a second time.
            // Later messages go to the window alone.
            if (m_pDebugDlg)
                m_pDebugDlg->PostLine(StampLine("The log file could not be written; it ends here") + "\r\n");
        }
    }
    if (m_pDebugDlg)
        m_pDebugDlg->PostLine(line + "\r\n");
}

// Writes the text as given, without time stamp or line end, and to the file only. Unlike in
// DebugMessage, a failed write leaves the log open.
void CStenoStream::DebugLogWrite(CString strText)
{
    std::lock_guard<std::mutex> lock(m_debugMutex);
    if (!m_bDebugLogOpen)
        return;
    try {
        m_DebugLog.Write(strText.GetString(), static_cast<UINT>(strText.GetLength()));
    } catch (const CException&) {
        // A log that cannot be written is not written.
    }
}
