#pragma once
// The steno source: every writer driver, steno file reader and the writer emulator derives from
// CStenoStream. A program gets a source from CStenoStreamManager, calls Open, polls GetStroke
// from a timer until it stops returning 1, then calls Close and hands the source back.
//
// Between Open and Close one worker thread runs the driver's steps (OpenStream, GetFirstStroke,
// GetNextStroke in bursts with a read delay between them, CloseStream) and queues each stroke;
// GetStroke takes strokes out of the queue on the caller's thread. DoPreThreadStart and
// DoPostThreadEnd run on the caller's thread (file choices and other dialogs appear there).
//
// Drivers: see docs/architecture.md, "writers/".
#include "afx.h"
#include "steno/Steno.h"
#include "stroke/Stroke.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Result of Open and of every driver step.
typedef int StenoStreamError;
enum : int {
    StenoStreamEndOfFile = 0,      // end of the file or of the stream
    StenoStreamReady = 1,          // ready; a stroke was delivered
    StenoStreamNotReady = 2,       // open, no stroke yet (try again)
    StenoStreamPortError = 3,
    StenoStreamInitError = 4,      // the writer could not be initialised
    StenoStreamNotCleared = 5,     // the writer must be cleared first
    StenoStreamFileError = 6,      // a file could not be opened
    StenoStreamUserAbort = 7,
    StenoStreamBackupError = 8,    // the steno backup file could not be created
    StenoStreamRealtimeEnded = 9,  // realtime was ended on the writer
};

// The writer-type id of the writer emulator, which runs without a worker.
constexpr long kStenoStreamEmulatorId = 18;

class CCommPort;
class CStenoStreamDebugDlg;

class CStenoStream {
public:
    explicit CStenoStream(long nID);
    CStenoStream(const CStenoStream&) = delete;
    CStenoStream& operator=(const CStenoStream&) = delete;

    virtual void SendStenturaUsbNewFile();
    virtual void ToggleWriterEmulatorDialog();
    // A source still open when it is destroyed must have been closed by the most-derived
    // destructor (drivers made by the catalogue are); see the .cpp.
    virtual ~CStenoStream();
    // Starts the source and waits until its worker has opened the port, device or file: 1 when
    // ready, otherwise the failing step's code (the source then stays closed).
    virtual int Open();
    // Stops the worker and waits for it; nothing when the source is not open.
    virtual void Close();
    // The oldest queued stroke: 1 with a stroke, 2 when none is queued but the worker runs,
    // 0 when the source has ended (or was never opened).
    virtual int GetStroke(CStroke& stroke);
    virtual void GetPreviewSteno(CString strPath, CSteno& steno, int nCount);

    long GetID() const { return m_nID; }
    int IsOpen() const { return m_bOpen.load(); }
    int GetIsRealtime() const { return m_bRealtime; }
    void SetIsRealtime(int bRealtime) { m_bRealtime = bRealtime; }
    int GetStrokesUsed() const;

    int GetLastStenoStreamError() const { return m_nLastError.load(); }
    CString GetLastStenoStreamErrorMessage() const { return GetErrorMessage(m_nLastError.load()); }
    // 1 unless the last result was 1 or 2.
    int IsLastStenoStreamErrorNotable() const;
    static CString GetErrorMessage(int nCode);
    static CString GetErrorExplain(int nCode);

    // Appends the outline's strokes to the queue as they are (no time stamps).
    void AppendSteno(CSteno steno);

    // Waits at most dwMilliseconds until a stroke is queued or the worker has ended; TRUE when a
    // stroke is queued. Lets a program that polls GetStroke sleep between strokes.
    BOOL WaitForStroke(DWORD dwMilliseconds);

    void OpenDebugLog();
    void CloseDebugLog();
    void OpenDebugWindow();
    void CloseDebugWindow();
    // Any thread: a time-stamped line for the debug log and the debug window, when either exists.
    void DebugMessage(CString strText);
    // Any thread: the text as it stands (no time stamp, no line end added) into the debug log
    // file when it is open; never to the window.
    void DebugLogWrite(CString strText);
    // The debug window, null when none (user-interface thread).
    CStenoStreamDebugDlg* GetDebugWindow() const;

protected:
    // Stamps the stroke with the current time (whole seconds).
    virtual void SetStrokeTimeStamp(CStroke& stroke);
    virtual int GetNextStroke(CStroke& stroke) = 0;
    virtual int GetFirstStroke(CStroke& stroke) = 0;
    // Empties steno and returns 1.
    virtual int ReadPreviewSteno(CString strPath, CSteno& steno, int nCount);
    virtual int OpenStream() = 0;
    virtual void CloseStream() = 0;
    // Opens the debug aids; returns 1.
    virtual int DoPreThreadStart();
    // Closes the debug aids.
    virtual void DoPostThreadEnd();

    int GetReadDelay() const { return m_nReadDelay.load(); }
    void SetReadDelay(int nMilliseconds) { m_nReadDelay = nMilliseconds; }
    // Time stamp (outside the lock), then the stroke at the end of the queue; with the debug
    // aids open the stroke is logged.
    void InsertStroke(CStroke& stroke);
    // "Stroke" and the stroke's spaced text into the debug log and window, when either is open.
    void LogStroke(const CStroke& stroke);
    // Strokes waiting in the queue.
    int GetQueuedCount() const;
    // The file-source throttle, run at the start of each read: with 128 or more strokes queued
    // the read delay grows by 5 ms and the read is to return 2 without reading (FALSE here);
    // with fewer than 10 queued a read delay of 5 ms or more shrinks by 5 ms.
    BOOL ThrottleRead();
    // Any thread: ends the worker's current wait of the read delay at once (a driver whose own
    // reader thread or callback has data calls it).
    void WakeWorker();

    // The line the driver reads. Whatever the driver's steps return, the source ends with the
    // line's error code (m_nLineError, 3 unless set) within one step of the line going away: a
    // serial port that hung up or failed, a USB device that vanished or whose transfers keep
    // failing at once. Close interrupts a serial read in progress.
    //
    // The serial port of the driver; with bWaitOnLine the worker waits for the port's input
    // between reads (the read delay the longest), so a stroke is read as soon as it is in.
    // Drivers that poll the writer by request wait the read delay instead.
    void AttachPort(CCommPort* pPort, BOOL bWaitOnLine);
    void SetLineError(int nCode) { m_nLineError = nCode; }
    // A device transfer failed: bGone when the device is not there any more (the line is lost
    // at once); otherwise the line is lost when transfers keep failing with nothing between for
    // half a second. NoteLineAlive after each transfer that worked.
    void NoteLineFailure(BOOL bGone);
    void NoteLineAlive();
    // The line is gone (the port's or the device's).
    BOOL IsLineGone() const;
    // The worker ends after the current step with nCode as the last result (a download cut
    // short: never taken for a complete one).
    void EndWithError(int nCode);
    // For a driver's own waits inside a step: Close was asked for, the line is gone, or the
    // source is ending with an error.
    BOOL ShouldStopWaiting() const;
    // Worker: sleeps nMilliseconds, ending early when Close is asked for.
    void PauseWorker(int nMilliseconds);

private:
    static void StenoStreamReadThread(CStenoStream* pStream);
    void RunWorker();
    // Sleeps the read delay; ends early on WakeWorker or when the source stops running.
    void SleepReadDelay();
    void EndWorker();
    void JoinWorker();
    // After a driver step: TRUE when the source must end (the line is gone or an error ends
    // it); r becomes the code it ends with.
    BOOL StepEnds(int& r);
    CString StampLine(const CString& strText) const;
    // Caller's thread: a debug log (Debug Mode 3) that the attached port could not create is
    // told, once for each file.
    void TellPortLogFailure();
    static void TellLogNotWritten(const char* what, const CString& path);

    // The debug aids: the window pointer, the log and its open mark, under m_debugMutex.
    CStenoStreamDebugDlg* m_pDebugDlg = nullptr;
    BOOL m_bDebugLogOpen = FALSE;
    CFile m_DebugLog;
    mutable std::mutex m_debugMutex;

    std::atomic<int> m_nLastError{StenoStreamReady};
    std::atomic<int> m_nOpenResult{StenoStreamReady};
    std::atomic<int> m_bRunning{0};
    // The worker; m_bWorkerRunning is set before it starts and cleared as its very last step.
    std::thread m_Worker;
    std::atomic<bool> m_bWorkerRunning{false};
    std::atomic<int> m_bOpen{0};
    int m_bRealtime = 0;
    int m_nStrokesUsed = 0;
    std::atomic<int> m_nReadDelay{300};
    long m_nID;

    // The line (see AttachPort); worker-side except the atomics.
    CCommPort* m_pPort = nullptr;
    BOOL m_bWaitOnLine = FALSE;
    int m_nLineError = StenoStreamPortError;
    std::atomic<bool> m_bDeviceGone{false};
    // The failure count and its first time, under m_lineMutex (a driver may report transfers
    // from a thread of its own).
    std::mutex m_lineMutex;
    int m_nDeviceFailures = 0;
    std::chrono::steady_clock::time_point m_firstDeviceFailure;
    std::atomic<int> m_nEndError{0};
    // Waits on the port that ended at once with no stroke after them, in a row.
    int m_nIdleWakes = 0;

    // The stroke queue, oldest first from m_nHead on; guarded by m_Mutex.
    mutable std::mutex m_Mutex;
    std::condition_variable m_strokeQueued;
    CSteno m_Strokes;
    int m_nHead = 0;

    // Open's and Close's waits for the worker, and the worker's read-delay sleep.
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_bWake = false;
};

// A driver whose destructor closes the source first, while every part of the driver still
// exists. The catalogue makes every driver this way.
template <class TDriver>
class TStenoStreamClosing final : public TDriver {
public:
    using TDriver::TDriver;
    ~TStenoStreamClosing() override { this->Close(); }
};
