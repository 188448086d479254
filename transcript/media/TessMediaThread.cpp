/*
 * Records and plays audio files on one thread that owns the media file, its backup and dropbox
 * copies, the wave devices and the conversion streams. Most requests post a thread message, and
 * the matching handler does the work when the message loop reaches it, so requests take effect in
 * the order they were queued. The wave devices report finished buffers through the same queue,
 * which drives both the two-buffer playback loop and the two-buffer recording loop. Outcomes go
 * back as status messages posted to a callback window. Other threads read atomic copies of the
 * state, with mutexes for the paths and the audible position, or run work on this thread and wait
 * for its answer.
 */
#include "TessMediaThread.h"

#include "TessAudioSettings.h"
#include "TessMediaDlgs.h"

#include "afx/profile.h"
#include "ui/wnd.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>

namespace {

constexpr char kSection[] = "TessAudio";
// The longest a caller of RunOnMediaThread blocks. After it the caller gets 0, although the queued
// work may still run later.
constexpr DWORD kSyncWaitMs = 5000;
constexpr UINT kCopyBlock = 1024;

int ProfileInt(const char* key, int def)
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, key, def));
}

// A synchronous request: the work, run on the media thread, and its answer.
struct SyncRequest {
    std::function<int()> work;
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    int result = 0;

    // The work runs with the mutex free, so a slow request does not hold up a caller whose wait
    // has just timed out. The result is stored before done is set, both under the lock, so a woken
    // caller reads a complete answer.
    void Run()
    {
        const int r = work();
        {
            std::lock_guard<std::mutex> lock(mutex);
            result = r;
            done = true;
        }
        answered.notify_all();
    }
};

}  // namespace

// The map below carries two kinds of message: requests posted by Post, and the MM_WIM and MM_WOM
// notices of devices opened with CALLBACK_THREAD. Both are handled on this one thread, so the
// handlers need no locks against each other.
IMPLEMENT_DYNCREATE(CTessMediaThread, CWinThread)

BEGIN_MESSAGE_MAP(CTessMediaThread, CWinThread)
ON_THREAD_MESSAGE(WM_TESSMEDIA_RECORD, &CTessMediaThread::OnRecord)
ON_THREAD_MESSAGE(WM_TESSMEDIA_PLAY, &CTessMediaThread::OnPlay)
ON_THREAD_MESSAGE(WM_TESSMEDIA_OPEN, &CTessMediaThread::OnOpen)
ON_THREAD_MESSAGE(WM_TESSMEDIA_CLOSE, &CTessMediaThread::OnClose)
ON_THREAD_MESSAGE(WM_TESSMEDIA_SEEK, &CTessMediaThread::OnSeek)
ON_THREAD_MESSAGE(WM_TESSMEDIA_DELETE, &CTessMediaThread::OnDelete)
ON_THREAD_MESSAGE(WM_TESSMEDIA_STOPPLAY, &CTessMediaThread::OnStopPlay)
ON_THREAD_MESSAGE(WM_TESSMEDIA_PAUSEPLAY, &CTessMediaThread::OnPausePlay)
ON_THREAD_MESSAGE(WM_TESSMEDIA_STOPRECORD, &CTessMediaThread::OnStopRecord)
ON_THREAD_MESSAGE(WM_TESSMEDIA_PAUSERECORD, &CTessMediaThread::OnPauseRecord)
ON_THREAD_MESSAGE(WM_TESSMEDIA_ADDPART, &CTessMediaThread::OnAddPart)
ON_THREAD_MESSAGE(WM_TESSMEDIA_OPENDROPBOX, &CTessMediaThread::OnOpenDropbox)
ON_THREAD_MESSAGE(WM_TESSMEDIA_CLOSEDROPBOX, &CTessMediaThread::OnCloseDropbox)
ON_THREAD_MESSAGE(WM_TESSMEDIA_CLOSEALLDROPBOX, &CTessMediaThread::OnCloseAllDropbox)
ON_THREAD_MESSAGE(WM_TESSMEDIA_PENDING, &CTessMediaThread::OnPending)
ON_THREAD_MESSAGE(WM_TESSMEDIA_SYNC, &CTessMediaThread::OnSync)
ON_THREAD_MESSAGE(MM_WIM_OPEN, &CTessMediaThread::OnWimOpen)
ON_THREAD_MESSAGE(MM_WIM_DATA, &CTessMediaThread::OnWimData)
ON_THREAD_MESSAGE(MM_WIM_CLOSE, &CTessMediaThread::OnWimClose)
ON_THREAD_MESSAGE(MM_WOM_OPEN, &CTessMediaThread::OnWomOpen)
ON_THREAD_MESSAGE(MM_WOM_DONE, &CTessMediaThread::OnWomDone)
ON_THREAD_MESSAGE(MM_WOM_CLOSE, &CTessMediaThread::OnWomClose)
END_MESSAGE_MAP()

CTessMediaThread::CTessMediaThread()
    : m_audioMeter(ProfileInt("AudioMeter", 1)),
      m_monitorRecordData(ProfileInt("MonitorRecordData", 0)),
      m_monitorTime(ProfileInt("MonitorTime", 500)),
      m_tonelockWithoutLink(ProfileInt("TonelockWithoutLink", 0)),
      m_tsm(std::make_unique<CTsmStreamObj>())
{
    for (auto& v : m_sluggish)
        v = 0;
}

CTessMediaThread::~CTessMediaThread()
{
    // The loop has ended here: nothing else touches the state.
    StopPlayback();
    // Follows the playback stop, which leaves the file open while a recording still uses it. Here
    // the recording is flushed, and DoClose can then close the file.
    StopRecording();
    DoClose();
    // Called directly because DoClose merely posts this request, and no loop is left to handle it.
    OnCloseAllDropbox(0, 0);
    // Stopping playback or recording frees the conversion buffers but leaves the streams open;
    // they are closed here.
    CloseConversion(m_playConv);
    CloseConversion(m_recordConv);
    m_handler = nullptr;
}

BOOL CTessMediaThread::InitInstance()
{
    m_running = true;
    return TRUE;
}

int CTessMediaThread::ExitInstance()
{
    // Requests left in the queue: their heap arguments are freed, and a caller still waiting
    // for a synchronous request gets its answer.
    AFX_THREADMSG msg;
    while (AfxPeekThreadMessage(&msg)) {
        switch (msg.message) {
        case WM_TESSMEDIA_OPEN:
        case WM_TESSMEDIA_OPENDROPBOX:
            delete reinterpret_cast<CString*>(msg.lParam);
            break;
        case WM_TESSMEDIA_ADDPART:
            delete reinterpret_cast<CTessMediaAddPart*>(msg.wParam);
            delete reinterpret_cast<CString*>(msg.lParam);
            break;
        // The work really runs here, still on the media thread, rather than being dropped, so the
        // waiting caller gets a true result instead of a timeout.
        case WM_TESSMEDIA_SYNC:
            OnSync(msg.wParam, msg.lParam);
            break;
        default:
            break;
        }
    }
    m_running = false;
    return CWinThread::ExitInstance();
}

BOOL CTessMediaThread::PostCallbackMessage(UINT status, LPARAM value)
{
    // Copied once, because another thread may clear the member between the test and the post.
    HWND wnd = m_callbackWnd;
    // Answers 1, as a successful post does, so callers can't tell a suppressed status from a
    // delivered one.
    if (!wnd || !m_notifications)
        return 1;
    return ::PostMessage(wnd, static_cast<UINT>(m_callbackMessage.load()), status, value);
}

// ---- Requests -----------------------------------------------------------------------------------

int CTessMediaThread::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Turns the success flag round: 0 means queued, 1 means not queued. That lets callers join
    // several requests with |, where any nonzero result means at least one was not queued.
    return PostThreadMessage(message, wParam, lParam) ? 0 : 1;
}

int CTessMediaThread::Record()
{
    return Post(WM_TESSMEDIA_RECORD);
}

int CTessMediaThread::Play()
{
    // A paused playback still counts as playing, so a play request would be ignored by DoPlay. The
    // pause toggle is posted instead and resumes it.
    if (m_playing && m_pausedPlay)
        return PausePlay();
    return Post(WM_TESSMEDIA_PLAY);
}

// The path travels as a heap copy. Once queued it belongs to OnOpen, or to ExitInstance if the
// loop ends first; when posting fails it is still owned here and freed here.
int CTessMediaThread::OpenMediaFile(CString path, int create)
{
    auto* p = new CString(path);
    const int r = Post(WM_TESSMEDIA_OPEN, static_cast<WPARAM>(create), reinterpret_cast<LPARAM>(p));
    if (r)
        delete p;
    return r;
}

int CTessMediaThread::CloseMediaFile()
{
    // The single | makes sure both stops are posted even if one fails, but leaves their order to
    // each other open. The close must come after both, so it is a separate statement.
    const int r = StopPlay() | StopRecord();
    return r | Post(WM_TESSMEDIA_CLOSE);
}

// The time is narrowed to LONG and passed as an unsigned DWORD, so a negative value is not
// sign-extended in a 64-bit WPARAM; OnSeek reverses the same steps. Both targets are sent, since a
// time-stamped file is searched by time and a WAV file by milliseconds.
int CTessMediaThread::Seek(CTime32 time, UINT milliseconds)
{
    return Post(WM_TESSMEDIA_SEEK, static_cast<WPARAM>(static_cast<DWORD>(static_cast<LONG>(time))),
                static_cast<LPARAM>(milliseconds));
}

// Deletes the whole media file from disk, unlike the overload with two times, which erases a range
// inside it. The stops are queued first so that nothing plays or records when OnDelete runs.
int CTessMediaThread::Erase()
{
    const int r = StopPlay() | StopRecord();
    return r | Post(WM_TESSMEDIA_DELETE);
}

int CTessMediaThread::StopPlay()
{
    return Post(WM_TESSMEDIA_STOPPLAY);
}

int CTessMediaThread::PausePlay()
{
    return Post(WM_TESSMEDIA_PAUSEPLAY);
}

int CTessMediaThread::StopRecord()
{
    return Post(WM_TESSMEDIA_STOPRECORD);
}

int CTessMediaThread::PauseRecord()
{
    return Post(WM_TESSMEDIA_PAUSERECORD);
}

int CTessMediaThread::OpenNewDropboxFile(CString path)
{
    auto* p = new CString(path);
    const int r = Post(WM_TESSMEDIA_OPENDROPBOX, 0, reinterpret_cast<LPARAM>(p));
    if (r)
        delete p;
    return r;
}

int CTessMediaThread::CloseCurrentDropboxFile()
{
    return Post(WM_TESSMEDIA_CLOSEDROPBOX);
}

int CTessMediaThread::CloseAllDropboxFiles()
{
    return Post(WM_TESSMEDIA_CLOSEALLDROPBOX);
}

// Both requests are toggles: a second call resumes what the first one paused. The handler for a
// side that is not running does nothing.
int CTessMediaThread::Pause()
{
    return PauseRecord() | PausePlay();
}

int CTessMediaThread::Stop()
{
    return StopRecord() | StopPlay();
}

int CTessMediaThread::Quit(DWORD timeoutMs)
{
    // Cleared before the quit is posted, so statuses raised while the thread shuts down are no
    // longer sent to the window.
    m_callbackWnd = nullptr;
    // The wait is skipped when the quit can't be posted. The answer is 1 in either case, and also
    // when the wait runs out, so it does not prove that the thread has ended.
    if (PostThreadMessage(WM_QUIT, 0, 0))
        WaitForExit(timeoutMs);
    return 1;
}

// Runs work on the media thread and returns its answer, or 0 after the time limit. Because the
// work may run after the caller has gone, it must capture values or shared objects, never
// references to the caller's locals.
int CTessMediaThread::RunOnMediaThread(std::function<int()> work)
{
    // On the media thread itself, posting and waiting would block the very loop that has to
    // answer. With no thread alive there is nobody to share the state with. Both cases call the
    // work directly.
    if (!IsThreadAlive() || GetCurrentThreadId() == m_nThreadID)
        return work();
    auto request = std::make_shared<SyncRequest>();
    request->work = std::move(work);
    // The queue carries a heap-allocated shared pointer, so the request outlives whichever side
    // finishes first. OnSync frees this carrier; a failed post frees it just below.
    auto* carried = new std::shared_ptr<SyncRequest>(request);
    if (!PostThreadMessage(WM_TESSMEDIA_SYNC, 0, reinterpret_cast<LPARAM>(carried))) {
        delete carried;
        // The queue is gone: the loop and its exit have run, so nothing else touches the state.
        return request->work();
    }
    std::unique_lock<std::mutex> lock(request->mutex);
    // The done flag is checked before sleeping and after each wake-up, so an answer that arrived
    // before the wait began is not missed and a spurious wake-up is not taken for one.
    if (!request->answered.wait_for(lock, std::chrono::milliseconds(kSyncWaitMs), [&] { return request->done; }))
        return 0;
    return request->result;
}

void CTessMediaThread::OnSync(WPARAM, LPARAM lParam)
{
    std::unique_ptr<std::shared_ptr<SyncRequest>> carried(reinterpret_cast<std::shared_ptr<SyncRequest>*>(lParam));
    if (carried && *carried)
        (*carried)->Run();
}

// ---- Settings, errors, texts --------------------------------------------------------------------

void CTessMediaThread::SetCallbackWnd(HWND window, int message)
{
    // The message number is set before the window, because PostCallbackMessage tests the window
    // first and could otherwise send the old number to a newly set window.
    m_callbackMessage = message;
    m_callbackWnd = window;
}

void CTessMediaThread::RegisterCallbackHandler(CTessMediaThreadCallbackHandlerBase* pHandler)
{
    m_handler = pHandler;
}

// Keeps just the latest code: a second error replaces one that has not been read. The code is
// stored even while notifications are off, so a silent step can still leave an error behind.
void CTessMediaThread::HandleError(long code)
{
    m_lastError = code;
    PostCallbackMessage(TESSMEDIA_ERROR, code);
}

long CTessMediaThread::GetLastError()
{
    // Reading and clearing happen in one atomic step, so an error raised at that moment is not
    // wiped unread. A second call without a new error gives 0.
    return m_lastError.exchange(0);
}

CString CTessMediaThread::GetStatusString(int status) const
{
    const CString time = GetPlayTime().Format("%I:%M:%S %p");
    CString text;
    switch (status) {
    case TESSMEDIA_STOPPED:
    case TESSMEDIA_RECORD_STOPPED: text.Format("Media Stopped  (%s)", time.GetString()); break;
    case TESSMEDIA_FINISHED: text = "Media finished playing"; break;
    case TESSMEDIA_RECORDING: text = "Media Recording..."; break;
    case TESSMEDIA_PLAYING:
    case TESSMEDIA_POSITION:
    case TESSMEDIA_CHUNK_PLAYED: text.Format("Media Playing... (%s)", time.GetString()); break;
    case TESSMEDIA_PLAY_PAUSED: text.Format("Media play paused  (%s)", time.GetString()); break;
    case TESSMEDIA_RECORD_PAUSED: text = "Media recording paused"; break;
    case TESSMEDIA_OPENED: text.Format("Media Stopped (%s)", time.GetString()); break;
    case TESSMEDIA_CLOSED: text = "Media file closed"; break;
    case TESSMEDIA_SEEK_FOUND: text = "Seek position found"; break;
    case TESSMEDIA_ERROR: text = "Media Error"; break;
    // The seven numbers are set by ProcessBuffer: total, conversion, level, media file write,
    // dropbox writes and backup write, all in milliseconds, then the record data size in bytes.
    case TESSMEDIA_SLUGGISH:
        text.Format("Media Recording is sluggish (%d, %d, %d, %d, %d, %d, %d)", m_sluggish[0].load(), m_sluggish[1].load(),
                    m_sluggish[2].load(), m_sluggish[3].load(), m_sluggish[4].load(), m_sluggish[5].load(),
                    m_sluggish[6].load());
        break;
    case TESSMEDIA_WRITE_ERROR:
        text = "Media Recording File Write Error";
        // The counts are bytes written against bytes expected, and are left out once the file is
        // closed because both copies are then 0.
        if (m_fileOpen) {
            CString counts;
            counts.Format(" (%d / %d)", m_lastWriteCount.load(), m_recordDataSize.load());
            text += counts;
        }
        break;
    default: text = "Unknown Status"; break;
    }
    return text;
}

// An empty string means the status calls for no message to the user.
CString CTessMediaThread::GetStatusNotice(int status)
{
    switch (status) {
    case TESSMEDIA_WRITE_ERROR: return "The recording could not be written to its file in full (the disk may be full).";
    case TESSMEDIA_SLUGGISH:
        return "The recording falls behind: the computer is too busy to keep up, and some sound may be missing.";
    default: return CString();
    }
}

CString CTessMediaThread::GetErrorString(int code)
{
    switch (code) {
    case TESSMEDIA_ERR_OPEN: return "Media file could not be opened";
    case TESSMEDIA_ERR_READONLY: return "Media file was opened in read only mode";
    case TESSMEDIA_ERR_SEEK: return "Media file seek position was not found";
    case TESSMEDIA_ERR_OUTPUT: return "Media output device was not available";
    case TESSMEDIA_ERR_INPUT: return "Media input device was not available";
    case TESSMEDIA_ERR_CONVERT: return "Media file could not be converted";
    case TESSMEDIA_ERR_DELETE: return "Media file could not be deleted";
    case TESSMEDIA_ERR_NOINFO: return "Could not find media info for requested position";
    case TESSMEDIA_ERR_DROPBOX_OPEN: return "Dropbox media file could not be opened";
    case TESSMEDIA_ERR_DROPBOX_READONLY: return "Dropbox media file was opened in read only mode";
    default: return "Media unknown error";
    }
}

// The path is read by OpenBackup when a media file is opened. A change made while a backup is open
// does not move that backup.
void CTessMediaThread::SetBackup(CString path)
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    m_backupPath = path;
}

BOOL CTessMediaThread::IsFileOpen(CString path) const
{
    if (!m_fileOpen)
        return FALSE;
    // The media thread writes the path under this mutex. The comparison is of text without regard
    // to case, so a relative and a full path to the same file do not match.
    std::lock_guard<std::mutex> lock(m_pathMutex);
    return m_mediaPath.CompareNoCase(path) == 0;
}

// Maps slider positions 0 to 100 to a speed factor: 0 gives 0.33, 25 gives about 0.66, 75 gives
// 2.0 and 100 gives 3.0.
double CTessMediaThread::SpeedFactorOfPosition(int position)
{
    // The lower formula would give 0.9967 here. NextChunk compares the factor with exactly 1.0 to
    // play the sound unstretched, so the middle position has to yield that exact value.
    if (position == 50)
        return 1.0;
    if (position < 50)
        return position / 25.0 / 3.0 + 0.33;
    return (position - 50) / 25.0 + 1.0;
}

void CTessMediaThread::SetPlaybackLagTime(int seconds)
{
    m_playbackLag = seconds;
}

// Sets the factor alone and leaves the slider position as it was, so the faster and slower steps
// still count from the old position.
double CTessMediaThread::SetPlaybackSpeed(double factor)
{
    m_speedFactor = factor;
    return factor;
}

void CTessMediaThread::SetPlaybackSpeed(int position, CTranscriptDoc*)
{
    // A position outside the slider is ignored rather than clamped. A valid one is heard from the
    // next chunk on, because NextChunk reads the factor anew for each chunk.
    if (position < 0 || position > 100)
        return;
    m_speedPosition = position;
    m_speedFactor = SpeedFactorOfPosition(position);
}

void CTessMediaThread::SetPlaybackSpeedFaster(CTranscriptDoc* pDoc)
{
    const int p = m_speedPosition;
    if (p < 100)
        SetPlaybackSpeed(p + 1, pDoc);
}

void CTessMediaThread::SetPlaybackSpeedSlower(CTranscriptDoc* pDoc)
{
    const int p = m_speedPosition;
    if (p > 0)
        SetPlaybackSpeed(p - 1, pDoc);
}

INT_PTR CTessMediaThread::GetUserOptions(CTranscriptDoc* pDoc, CWnd* pParent, int showRecordingButtons, DWORD& colour)
{
    CTessMediaOptionsDlg dlg(pDoc, pParent);
    dlg.m_bShowRecordingButtons = showRecordingButtons;
    dlg.SetTessMediaThread(this);
    dlg.m_nSpeedPosition = m_speedPosition;
    dlg.m_bAudioMeter = m_audioMeter;
    dlg.m_bMonitorRecordData = m_monitorRecordData;
    dlg.m_nMonitorTime = m_monitorTime;
    dlg.m_bWithoutLink = m_tonelockWithoutLink;
    dlg.m_highlightColor = colour;
    const INT_PTR result = dlg.DoModal();
    if (result == IDOK) {
        m_speedPosition = std::clamp(dlg.m_nSpeedPosition, 0, 100);
        m_audioMeter = dlg.m_bAudioMeter;
        m_monitorRecordData = dlg.m_bMonitorRecordData;
        m_monitorTime = dlg.m_nMonitorTime;
        m_tonelockWithoutLink = dlg.m_bWithoutLink;
        colour = dlg.m_highlightColor;
    }
    // Runs after a cancel too: whatever factor was in force while the dialog was open, the factor
    // again follows from the slider position.
    m_speedFactor = SpeedFactorOfPosition(m_speedPosition);
    return result;
}

// Looks up the time stamp of record n on the media thread. The caller's time is left untouched
// when no file is open, the record is not found or the wait runs out.
int CTessMediaThread::GetChunkHeaderTime(DWORD n, CTime32& time)
{
    // Shared: a request answered after the wait gave up still has its target.
    auto found = std::make_shared<std::atomic<LONG>>(0);
    const int r = RunOnMediaThread([this, n, found]() {
        CTime32 t;
        const int ok = m_pMediaFile ? m_pMediaFile->GetRecordTime(static_cast<int>(n), t) : 0;
        *found = static_cast<LONG>(t);
        return ok;
    });
    if (r)
        time = CTime32(found->load());
    return r;
}

void CTessMediaThread::WithoutNotifications(const std::function<void()>& step)
{
    // The old value is restored rather than 1, because calls nest: a silent resume may fail its
    // seek, and the fallback then seeks silently again. The inner call must not switch notices
    // back on for the outer one.
    const int saved = m_notifications;
    m_notifications = 0;
    step();
    m_notifications = saved;
}

// Takes the peak of every tenth sample, which is enough for a meter and cheap. A peak of 16400
// gives 100, and full scale, 32768, gives 199. Widening to int first keeps the absolute value of
// -32768 in range.
int CTessMediaThread::Level(const short* samples, std::size_t count)
{
    int peak = 0;
    for (std::size_t i = 0; i < count; i += 10)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak / 164;
}

// ---- Files --------------------------------------------------------------------------------------

CTessMediaFile* CTessMediaThread::NewMediaFile(const CString& path) const
{
    // Any path that does not end in .wav is treated as a media record file. The caller owns the
    // new object.
    if (IsWavPath(path))
        return new CTessMediaFileWav;
    return new CTessMediaFileDm;
}

// Copies what other threads ask about the file into members they can read without touching the
// file object. Must be called after each change of m_pMediaFile, or they keep seeing the old
// state.
void CTessMediaThread::UpdateFileMirror()
{
    m_fileOpen = m_pMediaFile != nullptr;
    m_fileWritable = m_pMediaFile && m_pMediaFile->IsWritable();
    m_elapsedMs = m_pMediaFile ? m_pMediaFile->GetLengthMs() : 0;
    m_recordDataSize = m_pMediaFile ? m_pMediaFile->GetRecordDataSize() : 0;
    m_lastWriteCount = m_pMediaFile ? m_pMediaFile->GetLastWriteCount() : 0;
    m_hmmio = m_pMediaFile ? m_pMediaFile->GetHMMIO() : nullptr;
}

// Guards the copies: a captured buffer is in the media file's format, so it would be noise in a
// file of another format. The lengths are compared first, which keeps the byte comparison inside
// both format blocks.
bool CTessMediaThread::SameFormat(const CTessMediaFile* copy) const
{
    const WAVEFORMATEX* a = m_pMediaFile ? m_pMediaFile->GetRecordFormat() : nullptr;
    const WAVEFORMATEX* b = copy ? copy->GetRecordFormat() : nullptr;
    return a && b && m_pMediaFile->GetFormatLength() == copy->GetFormatLength() &&
           m_pMediaFile->GetRecordDataSize() == copy->GetRecordDataSize() &&
           std::memcmp(a, b, static_cast<std::size_t>(copy->GetFormatLength())) == 0;
}

void CTessMediaThread::OnOpen(WPARAM wParam, LPARAM lParam)
{
    // Takes ownership at once, so the path is freed even when a file is already open and the
    // request is dropped.
    std::unique_ptr<CString> path(reinterpret_cast<CString*>(lParam));
    if (m_pMediaFile || !path)
        return;
    DoOpen(*path, static_cast<int>(wParam));
}

void CTessMediaThread::DoOpen(const CString& path, int create)
{
    if (m_pMediaFile)
        return;
    {
        std::lock_guard<std::mutex> lock(m_pathMutex);
        m_mediaPath = path;
    }
    m_create = create;
    m_recording = m_playing = m_pausedRecord = m_pausedPlay = false;
    CTessMediaFile* file = NewMediaFile(path);
    if (file->Open(path, create)) {
        m_pMediaFile = file;
        UpdateFileMirror();
        // A read-only file is reported as an error but stays open for playback; DoRecord refuses
        // it later.
        if (!file->IsWritable())
            HandleError(TESSMEDIA_ERR_READONLY);
        PostStatus(TESSMEDIA_OPENED);
    } else {
        delete file;
        HandleError(TESSMEDIA_ERR_OPEN);
    }
    // Comes after the media file, because a newly created backup takes over that file's format.
    OpenBackup();
}

void CTessMediaThread::CloseMediaFileObject()
{
    if (!m_pMediaFile)
        return;
    m_pMediaFile->Close();
    delete m_pMediaFile;
    m_pMediaFile = nullptr;
    UpdateFileMirror();
}

void CTessMediaThread::OnClose(WPARAM, LPARAM)
{
    DoClose();
}

void CTessMediaThread::DoClose()
{
    if (m_pMediaFile) {
        CloseMediaFileObject();
        PostStatus(TESSMEDIA_CLOSED);
    }
    CloseBackup();
    // Queued rather than called, so the copies close after the requests already waiting.
    Post(WM_TESSMEDIA_CLOSEALLDROPBOX);
}

void CTessMediaThread::OnDelete(WPARAM, LPARAM)
{
    // The file is closed first so that this thread's own handle can't block the removal. The path
    // remains known because closing does not clear m_mediaPath.
    CloseMediaFileObject();
    CString path;
    {
        std::lock_guard<std::mutex> lock(m_pathMutex);
        path = m_mediaPath;
    }
    bool removed = false;
    try {
        CFile::Remove(path);
        removed = true;
    } catch (const CFileException&) {
    }
    if (removed)
        PostStatus(TESSMEDIA_DELETED);
    else
        HandleError(TESSMEDIA_ERR_DELETE);
}

void CTessMediaThread::OpenBackup()
{
    CString path;
    {
        std::lock_guard<std::mutex> lock(m_pathMutex);
        path = m_backupPath;
    }
    if (m_pBackup || path.IsEmpty())
        return;
    CTessMediaFile* file = NewMediaFile(path);
    // A new backup takes the media file's own format, so that its chunks fit it.
    const WAVEFORMATEX* format = m_pMediaFile ? m_pMediaFile->GetRecordFormat() : nullptr;
    // An existing backup is reopened and continued. A new one is created only if the media file
    // itself was opened with create nonzero.
    if (file->Open(path, 0) || (m_create && file->Create(path, format)))
        m_pBackup = file;
    else
        delete file;
}

void CTessMediaThread::CloseBackup()
{
    if (!m_pBackup)
        return;
    m_pBackup->Close();
    delete m_pBackup;
    m_pBackup = nullptr;
}

void CTessMediaThread::CloseDropbox(int slot)
{
    if (!m_dropbox[slot])
        return;
    m_dropbox[slot]->Flush();
    m_dropbox[slot]->Close();
    delete m_dropbox[slot];
    m_dropbox[slot] = nullptr;
}

void CTessMediaThread::OnOpenDropbox(WPARAM, LPARAM lParam)
{
    std::unique_ptr<CString> path(reinterpret_cast<CString*>(lParam));
    if (path)
        m_dropboxPath = *path;
    // An occupied slot is left alone, and a request without a path uses the last path given.
    if (!m_dropbox[m_dropboxIndex] && !m_dropboxPath.IsEmpty()) {
        CTessMediaFile* file = NewMediaFile(m_dropboxPath);
        const WAVEFORMATEX* format = m_pMediaFile ? m_pMediaFile->GetRecordFormat() : nullptr;
        if (file->Create(m_dropboxPath, format)) {
            m_dropbox[m_dropboxIndex] = file;
            if (!file->IsWritable())
                HandleError(TESSMEDIA_ERR_DROPBOX_READONLY);
            PostStatus(TESSMEDIA_DROPBOX_OPENED);
        } else {
            delete file;
            HandleError(TESSMEDIA_ERR_DROPBOX_OPEN);
        }
    }
    // The two slots alternate. Opening A fills slot 0 and moves the index to 1; opening B fills
    // slot 1 and moves it back to 0. A close request then hits slot 0, the older file A, while B
    // goes on. Between opening B and closing A both receive the recording, so no sound is lost at
    // the change.
    m_dropboxIndex ^= 1;
}

void CTessMediaThread::OnCloseDropbox(WPARAM, LPARAM)
{
    CloseDropbox(m_dropboxIndex);
}

void CTessMediaThread::OnCloseAllDropbox(WPARAM, LPARAM)
{
    for (CTessMediaFile* f : m_dropbox)
        if (f)
            f->Flush();
    CloseDropbox(0);
    CloseDropbox(1);
}

void CTessMediaThread::FlushAll()
{
    if (m_pMediaFile)
        m_pMediaFile->Flush();
    for (CTessMediaFile* f : m_dropbox)
        if (f)
            f->Flush();
    if (m_pBackup)
        m_pBackup->Flush();
}

void CTessMediaThread::OnAddPart(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CTessMediaAddPart> part(reinterpret_cast<CTessMediaAddPart*>(wParam));
    std::unique_ptr<CString> target(reinterpret_cast<CString*>(lParam));
    if (!part || !target || part->m_offset < 0)
        return;
    CFile source, dest;
    // Without truncation the target keeps what it already holds, and the part overwrites or
    // extends it from the offset. Sharing is left open so that other handles to the target do not
    // stop the copy.
    if (!source.Open(part->m_sourcePath, CFile::modeRead) ||
        !dest.Open(*target, CFile::modeWrite | CFile::modeNoTruncate | CFile::shareDenyNone))
        return;
    // The source goes only when every byte of it is in the target and on disk.
    try {
        dest.Seek(part->m_offset, CFile::begin);
        char block[kCopyBlock];
        for (;;) {
            const UINT n = source.Read(block, kCopyBlock);
            if (n == 0)
                break;
            dest.Write(block, n);
        }
        // Flush and both closes come before the removal, because a failure in any of them throws
        // past it and the source is kept.
        dest.Flush();
        dest.Close();
        source.Close();
        CFile::Remove(part->m_sourcePath);
    } catch (const CFileException&) {
    }
}

// ---- Seeking and playback -----------------------------------------------------------------------

bool CTessMediaThread::OpenConversion(Conversion& c, DWORD& chunkBytes)
{
    // Any earlier stream is closed first, since stopping leaves it open. The converted chunk size
    // is handed back through chunkBytes.
    CloseConversion(c);
    const WAVEFORMATEX* rec = m_pMediaFile->GetRecordFormat();
    const WAVEFORMATEX* play = m_pMediaFile->GetPlaybackFormat();
    if (!rec || !play ||
        acmStreamOpen(&c.stream, nullptr, const_cast<LPWAVEFORMATEX>(rec), const_cast<LPWAVEFORMATEX>(play), nullptr, 0, 0, 0))
        return false;
    const DWORD recordBytes = static_cast<DWORD>(m_pMediaFile->GetRecordDataSize());
    // Asks how large one converted record can become. If the codec can't say, a quarter second of
    // playback format is assumed: at 8 kHz, 16-bit mono, that is 2 x (8000 / 4) = 4000 bytes.
    if (acmStreamSize(c.stream, recordBytes, &chunkBytes, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR)
        chunkBytes = RecordDataSize(play);
    // Sizes follow from the file's format: a record or chunk beyond a few seconds of audio is a
    // damaged or hostile file, never a reason for a large allocation.
    if (recordBytes < 1 || recordBytes > DWORD(kTessMediaMaxRecordDataSize) || chunkBytes < 1 ||
        chunkBytes > kTessMediaMaxChunkBytes) {
        CloseConversion(c);
        return false;
    }
    // The vectors get their final size before their addresses go into the header. They must not be
    // resized while the header is prepared, or the converter would use freed memory.
    c.src.assign(recordBytes, 0);
    c.dst.assign(chunkBytes, 0);
    c.header = ACMSTREAMHEADER();
    c.header.pbSrc = c.src.data();
    c.header.cbSrcLength = recordBytes;
    c.header.pbDst = c.dst.data();
    c.header.cbDstLength = chunkBytes;
    if (acmStreamPrepareHeader(c.stream, &c.header, 0) != MMSYSERR_NOERROR) {
        c.src.clear();
        c.dst.clear();
        return false;
    }
    c.prepared = true;
    return true;
}

// Leaves the stream itself open for CloseConversion. A repeated call does nothing harmful, because
// the prepared flag is cleared.
void CTessMediaThread::FreeConversionBuffers(Conversion& c)
{
    if (c.prepared) {
        // Conversions may have set a shorter source length, and the header has to be unprepared
        // with the length it was prepared with.
        c.header.cbSrcLength = static_cast<DWORD>(c.src.size());
        acmStreamUnprepareHeader(c.stream, &c.header, 0);
        c.prepared = false;
    }
    c.src.clear();
    c.src.shrink_to_fit();
    c.dst.clear();
    c.dst.shrink_to_fit();
}

void CTessMediaThread::CloseConversion(Conversion& c)
{
    FreeConversionBuffers(c);
    if (c.stream) {
        acmStreamClose(c.stream, 0);
        c.stream = nullptr;
    }
}

void CTessMediaThread::OnPlay(WPARAM, LPARAM)
{
    DoPlay();
}

void CTessMediaThread::DoPlay()
{
    if (m_playing || !m_pMediaFile)
        return;
    if (!OpenConversion(m_playConv, m_playChunkBytes)) {
        HandleError(TESSMEDIA_ERR_CONVERT);
        return;
    }
    const WAVEFORMATEX* play = m_pMediaFile->GetPlaybackFormat();
    // CALLBACK_THREAD delivers the notices to this thread's queue, so OnWomDone can't run before
    // this method has finished setting up.
    if (waveOutOpen(&m_hWaveOut, WAVE_MAPPER, play, m_nThreadID, 0, CALLBACK_THREAD) != MMSYSERR_NOERROR) {
        m_hWaveOut = nullptr;
        FreeConversionBuffers(m_playConv);
        HandleError(TESSMEDIA_ERR_OUTPUT);
        return;
    }
    if (CTessMediaThreadCallbackHandlerBase* h = Handler())
        h->EnableLevelMeter(m_audioMeter);
    m_scrollCaret = tessaudio::ScrollCaret();
    m_eodCount = 0;
    m_waveOutIdle[0] = m_waveOutIdle[1] = false;

    m_tsm->Init(static_cast<int>(play->nSamplesPerSec), 0);
    m_tsm->SetSpeed(m_speedFactor);
    m_tsm->SetQuality(3);
    m_tsm->SetStepMultipliers(3.0, 3.0);
    m_tsm->AllocBuffer(static_cast<int>(m_playChunkBytes));

    for (int i = 0; i < 2; ++i) {
        // Slowed speech needs more room than the chunk itself. A chunk of 4000 bytes is 2000
        // samples; at factor 0.33 it grows to about 6060 samples, and four times the chunk holds
        // 8000. NextChunk passes the same limit to the stretcher.
        m_waveOutData[i].assign(std::size_t(4) * m_playChunkBytes, 0);
        m_waveOutHdr[i] = WAVEHDR();
        m_waveOutHdr[i].lpData = m_waveOutData[i].data();
        m_waveOutHdr[i].dwBufferLength = static_cast<DWORD>(m_waveOutData[i].size());
        waveOutPrepareHeader(m_hWaveOut, &m_waveOutHdr[i], sizeof(WAVEHDR));
        // Both buffers are filled up front, so one sounds while the other is refilled. If the
        // first gets nothing, the queued stop ends the playback after this method. If only the
        // second gets nothing, the end count starts at 1, and the first buffer's return completes
        // it.
        if (!NextChunk(m_waveOutHdr[i])) {
            if (i == 0)
                Post(WM_TESSMEDIA_STOPPLAY);
            else
                m_eodCount = 1;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_audibleMutex);
        m_audibleValid = false;  // a new playback: nothing heard of it yet
    }
    SetAudibleBuffer(0);
    m_playing = true;
    PostStatus(TESSMEDIA_PLAYING);
}

// Reads one record, converts it, adjusts speed and volume, and hands it to the device. Returns 0,
// with nothing queued, at the end of the data or when the conversion fails.
int CTessMediaThread::NextChunk(WAVEHDR& hdr)
{
    const int size = m_pMediaFile->GetRecordDataSize();
    char* src = reinterpret_cast<char*>(m_playConv.src.data());
    int count = m_pMediaFile->ReadChunk(src);
    // Skips erased records, whose time is 0. A WAV file always reports time stamps, so its chunks
    // are not skipped.
    while (!m_pMediaFile->HasTimeStamps() && count == size)
        count = m_pMediaFile->ReadChunk(src);
    // A short last read counts as the end, so an incomplete final chunk is not played.
    if (count == 0 || count != size)
        return 0;
    const double factor = m_speedFactor;
    m_tsm->SetSpeed(factor);
    m_playConv.header.cbSrcLength = static_cast<DWORD>(size);
    if (acmStreamConvert(m_playConv.stream, &m_playConv.header, ACM_STREAMCONVERTF_BLOCKALIGN) != MMSYSERR_NOERROR)
        return 0;
    const DWORD converted = m_playConv.header.cbDstLengthUsed;
    if (factor == 1.0) {
        std::memcpy(hdr.lpData, m_playConv.dst.data(), converted);
        hdr.dwBufferLength = converted;
    } else {
        // In samples, not bytes: the room available on the way in, the number produced on the way
        // out. Two bytes per sample make it fill the buffer of four chunk sizes exactly.
        int produced = static_cast<int>(2 * m_playChunkBytes);
        m_tsm->Process(reinterpret_cast<const short*>(m_playConv.dst.data()), converted / 2,
                       reinterpret_cast<short*>(hdr.lpData), &produced, 0);
        hdr.dwBufferLength = static_cast<DWORD>(2 * produced);
    }
    if (const WAVEFORMATEX* play = m_pMediaFile->GetPlaybackFormat(); play && play->wBitsPerSample == 16)
        tessaudio::ApplyPlaybackVolume(reinterpret_cast<short*>(hdr.lpData), hdr.dwBufferLength / 2,
                                       tessaudio::PlaybackVolume());
    CTessMediaThreadCallbackHandlerBase* h = Handler();
    // While recording, the meter belongs to the captured sound.
    if (h && !m_recording)
        h->OnPlaybackLevel(Level(reinterpret_cast<const short*>(hdr.lpData), hdr.dwBufferLength / 2));
    waveOutWrite(m_hWaveOut, &hdr, sizeof(WAVEHDR));

    const CTime32 recordTime = m_pMediaFile->GetCurrentTime();
    const UINT positionMs = static_cast<UINT>(m_pMediaFile->GetPositionMs());
    // Compared with the values of the previous chunk, so the stored time and position may be
    // updated only after this test.
    if (m_scrollCaret && (recordTime != CTime32(m_currentPlayTime.load()) || positionMs != m_playElapsed))
        PostStatus(TESSMEDIA_POSITION);
    PostStatus(TESSMEDIA_CHUNK_PLAYED);
    m_currentPlayTime = static_cast<LONG>(recordTime);
    m_playElapsed = positionMs;
    for (int i = 0; i < 2; ++i)
        if (&hdr == &m_waveOutHdr[i]) {
            std::lock_guard<std::mutex> lock(m_audibleMutex);
            // The chunk just read ends at the position.
            const WAVEFORMATEX* rec = m_pMediaFile->GetRecordFormat();
            const UINT chunkMs =
                rec && rec->nAvgBytesPerSec ? static_cast<UINT>(ULONGLONG(size) * 1000 / rec->nAvgBytesPerSec) : 0;
            // With 4000-byte records at 16000 bytes per second a chunk lasts 250 ms, so a read
            // ending at 1000 ms gives the buffer the range 750 to 1000. Near the start the
            // subtraction stops at 0 instead of wrapping.
            m_bufferStartMs[i] = positionMs > chunkMs ? positionMs - chunkMs : 0;
            m_bufferEndMs[i] = positionMs;
        }
    return 1;
}

// Starts the clock for the buffer now becoming audible. The old start is kept as the floor,
// because the output latency puts the computed position a little before the new start, still
// inside the previous buffer.
void CTessMediaThread::SetAudibleBuffer(int i)
{
    std::lock_guard<std::mutex> lock(m_audibleMutex);
    // Never before the sound already heard (at the start of playback: before its first buffer).
    m_audibleFloorMs = m_audibleValid && !m_audibleFrozen ? std::min(m_audibleStartMs, m_bufferStartMs[i]) : m_bufferStartMs[i];
    m_audibleStartMs = m_bufferStartMs[i];
    m_audibleEndMs = m_bufferEndMs[i];
    m_audibleSince = std::chrono::steady_clock::now();
    m_audibleValid = true;
    m_audibleFrozen = false;
}

void CTessMediaThread::FreezeAudible(bool bFrozen)
{
    // Read before taking the lock: GetAudibleElapsed locks the same mutex, which can't be locked
    // twice by one thread.
    const UINT now = GetAudibleElapsed();
    std::lock_guard<std::mutex> lock(m_audibleMutex);
    if (!m_audibleValid)
        return;
    m_audibleStartMs = now;
    m_audibleSince = std::chrono::steady_clock::now();
    m_audibleFrozen = bFrozen;
}

UINT CTessMediaThread::GetAudibleElapsed() const
{
    std::lock_guard<std::mutex> lock(m_audibleMutex);
    if (!m_audibleValid)
        return m_playElapsed;
    if (m_audibleFrozen)
        return m_audibleStartMs;
    // A buffer handed back has gone into the sound system, which still holds about its latency
    // of sound before the next buffer is heard.
    const double played = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_audibleSince).count() -
                          kTessMediaOutputLatencyMs;
    // File time runs at the speed factor: at 2.0, 100 ms of listening moves the position 200 ms.
    // Just after a buffer change the played time is negative, and the floor limits how far back
    // that reaches.
    const double at = std::max<double>(m_audibleFloorMs, m_audibleStartMs + played * m_speedFactor.load());
    // Capped at the buffer's end, so a late notice from the device does not let the position run
    // into sound not yet started.
    return static_cast<UINT>(std::min<double>(at, std::max(m_audibleStartMs, m_audibleEndMs)));
}

void CTessMediaThread::OnWomDone(WPARAM wParam, LPARAM lParam)
{
    // Notices of a device closed meanwhile are not this playback's.
    if (reinterpret_cast<HWAVEOUT>(wParam) != m_hWaveOut || !m_playing || !m_pMediaFile)
        return;
    if (m_pausedPlay) {
        // Returned just as the device paused: refilled when it restarts.
        for (int i = 0; i < 2; ++i)
            if (reinterpret_cast<WAVEHDR*>(lParam) == &m_waveOutHdr[i])
                m_waveOutIdle[i] = true;
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (reinterpret_cast<WAVEHDR*>(lParam) == &m_waveOutHdr[i]) {
            // Buffer i has gone out; the other one is heard now.
            SetAudibleBuffer(1 - i);
            Refill(i);
        }
}

void CTessMediaThread::Refill(int i)
{
    if (NextChunk(m_waveOutHdr[i]))
        return;
    // Both buffers must come back empty-handed. The first failure means the other buffer, with the
    // last chunk, is still sounding; the second means it has ended. The finished status is posted
    // at once, so it reaches the window before the stopped status of the queued stop.
    if (++m_eodCount == 2) {
        Post(WM_TESSMEDIA_STOPPLAY);
        PostStatus(TESSMEDIA_FINISHED);
    }
}

void CTessMediaThread::OnWomClose(WPARAM, LPARAM)
{
    CTessMediaThreadCallbackHandlerBase* h = Handler();
    if (h && !m_recording)
        h->EnableLevelMeter(0);
}

void CTessMediaThread::OnStopPlay(WPARAM, LPARAM)
{
    StopPlayback();
}

void CTessMediaThread::StopPlayback(bool keepFile)
{
    // A paused playback is resumed first, without notices, which clears the pause flag. With the
    // flag still set, the next step would take this for a pause and keep the file open.
    if (m_pausedPlay)
        WithoutNotifications([this] { TogglePausePlay(); });
    StopPlaybackDevice(keepFile);
}

// The stop request after its first step (also the pause with a jump back).
void CTessMediaThread::StopPlaybackDevice(bool keepFile)
{
    CTessMediaThreadCallbackHandlerBase* h = Handler();
    if (!m_recording && h)
        h->EnableLevelMeter(0);
    if (m_playing) {
        // Cleared before the reset, so the buffers it hands back are not refilled by OnWomDone.
        m_playing = false;
        if (m_hWaveOut) {
            // Makes the device give back both buffers; a buffer still queued can't be unprepared,
            // and its memory must not be freed.
            waveOutReset(m_hWaveOut);
            for (int i = 0; i < 2; ++i) {
                waveOutUnprepareHeader(m_hWaveOut, &m_waveOutHdr[i], sizeof(WAVEHDR));
                m_waveOutData[i].clear();
                m_waveOutData[i].shrink_to_fit();
            }
            waveOutClose(m_hWaveOut);
            m_hWaveOut = nullptr;
        }
        FreeConversionBuffers(m_playConv);
        if (m_pMediaFile)
            m_pMediaFile->Flush();
        // A real stop also closes the file. It stays open for a pause, for a recording that writes
        // to it, and for an erase that asked to keep it.
        if (!m_pausedPlay && !m_recording && !keepFile)
            CloseMediaFileObject();
    }
    PostStatus(TESSMEDIA_STOPPED);
}

void CTessMediaThread::OnPausePlay(WPARAM, LPARAM)
{
    TogglePausePlay();
}

void CTessMediaThread::TogglePausePlay()
{
    if (!m_playing)
        return;
    if (CTessMediaThreadCallbackHandlerBase* h = Handler()) {
        h->OnPlaybackLevel(0);
        h->EnableLevelMeter(m_audioMeter);
    }
    // Decides how the pause works. At 0 or less the device is paused and keeps its buffers.
    // Otherwise the device is closed, and resuming seeks back that many seconds and starts a new
    // playback.
    const int jumpBack = ProfileInt("PauseJumpBack", 2);
    if (!m_pausedPlay) {
        // Done while the buffer is still sounding, so the position stays at the sound last heard
        // during the pause.
        FreezeAudible(true);
        m_pausedPlay = true;
        if (jumpBack <= 0) {
            waveOutPause(m_hWaveOut);
        } else {
            StopPlaybackDevice(false);
            // The device stop cleared the flag, but a paused playback must still count as playing,
            // or the next toggle would return at the top and never resume. The window sees the
            // stopped status first, then the paused one.
            m_playing = true;
        }
        PostStatus(TESSMEDIA_PLAY_PAUSED);
        return;
    }
    m_pausedPlay = false;
    if (jumpBack <= 0) {
        FreezeAudible(false);
        waveOutRestart(m_hWaveOut);
        // Buffers that came back during the pause were only marked by OnWomDone. Without this
        // refill they would stay out of the loop and playback would run dry.
        for (int i = 0; i < 2; ++i) {
            if (m_waveOutIdle[i]) {
                m_waveOutIdle[i] = false;
                Refill(i);
            }
        }
        return;
    }
    // DoPlay does nothing while this flag is set.
    m_playing = false;
    m_seekTarget = CTime32(m_currentPlayTime.load() - jumpBack);
    // A WAV file played less than the jump back restarts at its beginning.
    const LONGLONG ms = LONGLONG(m_playElapsed.load()) - LONGLONG(jumpBack) * 1000;
    // With 1500 ms played and a jump of 2 seconds the result is -500, which would wrap to a huge
    // unsigned position; it becomes 0.
    m_seekMs = static_cast<UINT>(std::max<LONGLONG>(ms, 0));
    if (DoSeek())
        DoPlay();
}

void CTessMediaThread::OnSeek(WPARAM wParam, LPARAM lParam)
{
    m_seekTarget = CTime32(static_cast<LONG>(static_cast<DWORD>(wParam)));
    m_seekMs = static_cast<UINT>(lParam);
    DoSeek();
}

int CTessMediaThread::DoSeek()
{
    if (m_pMediaFile && m_pMediaFile->Seek(m_seekTarget, m_seekMs)) {
        // Stored at once, so status texts and a later jump back start from the new position even
        // before a chunk is played.
        m_currentPlayTime = static_cast<LONG>(m_seekTarget);
        m_playElapsed = m_seekMs;
        PostStatus(TESSMEDIA_SEEK_FOUND);
        return 1;
    }
    HandleError(TESSMEDIA_ERR_SEEK);
    SeekFallback();
    if (!m_recording)
        DoClose();
    return 0;
}

// Back to the last position played; failing that, a fresh open of the file. A recording keeps
// its file (and its backup and dropbox copies) open: closing it would end the recording.
void CTessMediaThread::SeekFallback()
{
    // This test also ends the recursion: the retry seeks to the current play time itself, so if it
    // fails too, the comparison is equal and the retry is not repeated.
    if (m_seekTarget != CTime32(m_currentPlayTime.load())) {
        m_seekTarget = CTime32(m_currentPlayTime.load());
        m_seekMs = m_playElapsed;
        WithoutNotifications([this] { DoSeek(); });
    } else if (!m_recording) {
        DoClose();
        CString path;
        {
            std::lock_guard<std::mutex> lock(m_pathMutex);
            path = m_mediaPath;
        }
        DoOpen(path, m_create);
    }
}

int CTessMediaThread::Erase(CTime32 from, CTime32 to)
{
    // The times are captured by value, so the erase can still run correctly after the caller has
    // stopped waiting. A 0 may therefore mean either failure or no answer in time.
    return RunOnMediaThread([this, from, to] { return DoEraseRange(from, to); });
}

int CTessMediaThread::DoEraseRange(CTime32 from, CTime32 to)
{
    if (m_pMediaFile) {
        StopPlayback(true);  // the file stays open for the erase
        StopRecording();
        // Tested again, because stopping a paused playback resumes it first, and a failed seek
        // there can close the file.
        if (m_pMediaFile && m_pMediaFile->Erase(from, to)) {
            m_currentPlayTime = static_cast<LONG>(from);
            PostStatus(TESSMEDIA_SEEK_FOUND);
            return 1;
        }
    }
    HandleError(TESSMEDIA_ERR_SEEK);
    SeekFallback();
    return 0;
}

// ---- Recording ----------------------------------------------------------------------------------

void CTessMediaThread::OnRecord(WPARAM, LPARAM)
{
    DoRecord();
}

void CTessMediaThread::DoRecord()
{
    if (m_recording || !m_pMediaFile || !m_pMediaFile->IsWritable())
        return;
    // OnWimData counts up before it tests for 0 or more: the first buffer gives -2, the second -1,
    // the third 0. The first two buffers are thus discarded and writing begins with the third.
    m_skip = -3;
    const WAVEFORMATEX* rec = m_pMediaFile->GetRecordFormat();
    const int id = ProfileInt("Recording Device ID", -1);
    MMRESULT r = MMSYSERR_BADDEVICEID;
    // The default -1 becomes the largest unsigned number, which is never below the device count.
    // The preset error code then leads to the default device, as does a chosen device that fails
    // to open.
    if (static_cast<UINT>(id) < waveInGetNumDevs())
        r = waveInOpen(&m_hWaveIn, static_cast<UINT>(id), rec, m_nThreadID, 0, WAVE_MAPPED | CALLBACK_THREAD);
    if (r != MMSYSERR_NOERROR)
        r = waveInOpen(&m_hWaveIn, WAVE_MAPPER, rec, m_nThreadID, 0, CALLBACK_THREAD);
    if (r != MMSYSERR_NOERROR) {
        m_hWaveIn = nullptr;
        HandleError(TESSMEDIA_ERR_INPUT);
        return;
    }
    if (CTessMediaThreadCallbackHandlerBase* h = Handler())
        h->EnableLevelMeter(m_audioMeter);
    // Without it the meter only shows no level; the audio is still written.
    OpenConversion(m_recordConv, m_recordChunkBytes);

    const DWORD size = static_cast<DWORD>(m_pMediaFile->GetRecordDataSize());
    // Each buffer holds exactly one record. With two, the device goes on filling one while the
    // other is being written.
    for (int i = 0; i < 2; ++i) {
        m_waveInData[i].assign(size, 0);
        m_waveInHdr[i] = WAVEHDR();
        m_waveInHdr[i].lpData = m_waveInData[i].data();
        m_waveInHdr[i].dwBufferLength = size;
        waveInPrepareHeader(m_hWaveIn, &m_waveInHdr[i], sizeof(WAVEHDR));
        waveInAddBuffer(m_hWaveIn, &m_waveInHdr[i], sizeof(WAVEHDR));
    }
    waveInStart(m_hWaveIn);
    m_recording = true;
    PostStatus(TESSMEDIA_RECORDING);
}

void CTessMediaThread::OnWimData(WPARAM wParam, LPARAM lParam)
{
    auto* hdr = reinterpret_cast<WAVEHDR*>(lParam);
    if (reinterpret_cast<HWAVEIN>(wParam) != m_hWaveIn || !m_recording || (hdr != &m_waveInHdr[0] && hdr != &m_waveInHdr[1]))
        return;
    ++m_skip;
    if (m_skip >= 0 && hdr->dwBytesRecorded != 0)
        ProcessBuffer(hdr);
    // Discarded and empty buffers are queued again as well; a buffer not given back would be lost
    // to the recording.
    waveInAddBuffer(m_hWaveIn, hdr, sizeof(WAVEHDR));
}

void CTessMediaThread::OnWimClose(WPARAM, LPARAM)
{
    if (CTessMediaThreadCallbackHandlerBase* h = Handler())
        h->EnableLevelMeter(0);
}

// Writes one captured buffer to the media file, then to the dropbox copies and the backup, taking
// a time mark after each step for the sluggish report. It runs on the message thread, so a slow
// disk delays the return of the buffer to the device.
void CTessMediaThread::ProcessBuffer(WAVEHDR* pHdr)
{
    if (!m_pMediaFile)
        return;
    const DWORD t0 = GetTickCount();
    // Without a level (no meter, or no conversion) the conversion and level marks show 0 ms.
    DWORD tc = t0, tl = t0;
    CTessMediaThreadCallbackHandlerBase* h = Handler();
    Conversion& c = m_recordConv;
    if (h && m_audioMeter && c.prepared) {
        // The device's byte count is limited to the conversion buffer, so the copy can't run past
        // it.
        const DWORD n = std::min<DWORD>(pHdr->dwBytesRecorded, static_cast<DWORD>(c.src.size()));
        std::memcpy(c.src.data(), pHdr->lpData, n);
        c.header.cbSrcLength = n;
        if (acmStreamConvert(c.stream, &c.header, ACM_STREAMCONVERTF_BLOCKALIGN) == MMSYSERR_NOERROR) {
            tc = GetTickCount();
            h->OnRecordLevel(Level(reinterpret_cast<const short*>(c.dst.data()), c.header.cbDstLengthUsed / 2));
            tl = GetTickCount();
        }
    }
    m_pMediaFile->WriteChunk(pHdr);
    const DWORD tw = GetTickCount();
    for (CTessMediaFile* f : m_dropbox)
        if (f && SameFormat(f))
            f->WriteChunk(pHdr);
    const DWORD td = GetTickCount();
    if (m_pBackup && SameFormat(m_pBackup))
        m_pBackup->WriteChunk(pHdr);
    const DWORD tb = GetTickCount();
    m_elapsedMs = m_pMediaFile->GetLengthMs();
    m_lastWriteCount = m_pMediaFile->GetLastWriteCount();

    if (m_monitorRecordData) {
        if (m_pMediaFile->GetLastWriteCount() != m_pMediaFile->GetRecordDataSize())
            PostStatus(TESSMEDIA_WRITE_ERROR);
        // Tick differences are unsigned, so they stay right when the counter wraps to 0. With
        // marks t0 0, tc 3, tl 4, tw 10, td 12 and tb 15 the report reads 15, 3, 1, 6, 2, 3,
        // followed by the record size.
        if (tb - t0 > static_cast<DWORD>(m_monitorTime.load())) {
            const DWORD marks[7] = {tb - t0, tc - t0, tl - tc, tw - tl, td - tw, tb - td,
                                    static_cast<DWORD>(m_pMediaFile->GetRecordDataSize())};
            for (int i = 0; i < 7; ++i)
                m_sluggish[i] = static_cast<int>(marks[i]);
            PostStatus(TESSMEDIA_SLUGGISH);
        }
    }
}

void CTessMediaThread::OnPending(WPARAM, LPARAM)
{
    if (m_pending.empty())
        return;
    ProcessBuffer(&m_pending.front().hdr);
    m_pending.erase(m_pending.begin());
    if (!m_pending.empty())
        Post(WM_TESSMEDIA_PENDING);
}

void CTessMediaThread::ProcessAllPending()
{
    for (PendingBuffer& b : m_pending)
        ProcessBuffer(&b.hdr);
    m_pending.clear();
}

void CTessMediaThread::OnPauseRecord(WPARAM, LPARAM)
{
    TogglePauseRecord();
}

void CTessMediaThread::TogglePauseRecord()
{
    if (!m_recording)
        return;
    if (CTessMediaThreadCallbackHandlerBase* h = Handler()) {
        h->OnRecordLevel(0);
        h->EnableLevelMeter(m_audioMeter);
    }
    if (m_pausedRecord) {
        waveInStart(m_hWaveIn);
        m_pausedRecord = false;
        PostStatus(TESSMEDIA_RECORDING);
    } else {
        // The device stays open with its buffers. The partly filled one comes back as an ordinary
        // data notice and is still written, because m_recording remains set during a pause.
        waveInStop(m_hWaveIn);
        m_pausedRecord = true;
        PostStatus(TESSMEDIA_RECORD_PAUSED);
    }
    // Puts the sound recorded so far on its way to disk at each pause and resume, so a long pause
    // does not leave it in buffers.
    FlushAll();
}

void CTessMediaThread::OnStopRecord(WPARAM, LPARAM)
{
    StopRecording();
}

void CTessMediaThread::StopRecording()
{
    // Toggled without notices, so the window does not see a recording status just before the stop.
    if (m_pausedRecord)
        WithoutNotifications([this] { TogglePauseRecord(); });
    ProcessAllPending();
    if (CTessMediaThreadCallbackHandlerBase* h = Handler())
        h->EnableLevelMeter(0);
    if (m_recording) {
        // Cleared before the reset: the buffers it returns are then ignored by OnWimData, neither
        // written nor queued again to a device about to close.
        m_recording = false;
        if (m_hWaveIn) {
            waveInReset(m_hWaveIn);
            for (int i = 0; i < 2; ++i) {
                waveInUnprepareHeader(m_hWaveIn, &m_waveInHdr[i], sizeof(WAVEHDR));
                m_waveInData[i].clear();
                m_waveInData[i].shrink_to_fit();
            }
            waveInClose(m_hWaveIn);
            m_hWaveIn = nullptr;
        }
        FreeConversionBuffers(m_recordConv);
        FlushAll();
    }
    // The value: the media file's length (ms) as the recording left it, so the owner knows
    // whether it holds sound even when the file is closed before the report is read.
    PostStatus(TESSMEDIA_RECORD_STOPPED, m_elapsedMs.load());
}

// ---- the program's playback volume ------------------------------------------------------------

namespace {
// -1 means the volume has not been read from the profile yet; real values run from 0 to 100.
std::atomic<int> g_playbackVolume{-1};
}

// Reads the profile afresh and replaces the cached value. A stored number outside 0 to 100 is
// brought into range.
int tessaudio::ReadPlaybackVolume()
{
    const int v =
        std::clamp(static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, kPlaybackVolume, kPlaybackVolumeDefault)), 0, 100);
    g_playbackVolume = v;
    return v;
}

int tessaudio::PlaybackVolume()
{
    const int v = g_playbackVolume.load();
    return v < 0 ? ReadPlaybackVolume() : v;
}

// The cache is updated before the profile, and NextChunk asks for the volume per chunk, so a
// change is heard once the buffers already queued have played.
void tessaudio::SetPlaybackVolume(int nPercent)
{
    const int v = std::clamp(nPercent, 0, 100);
    g_playbackVolume = v;
    AfxGetAppProfile()->WriteProfileInt(kSection, kPlaybackVolume, v);
}

// Can only make the sound quieter: 100 or more leaves the samples as they are, and 0 or less gives
// silence. At 50, a sample of 32767 becomes 16383 and -32768 becomes -16384. The product is formed
// in int, so it can't overflow.
void tessaudio::ApplyPlaybackVolume(short* pSamples, std::size_t nCount, int nPercent)
{
    if (nPercent >= 100 || pSamples == nullptr)
        return;
    const int gain = std::max(0, nPercent);
    for (std::size_t i = 0; i < nCount; ++i)
        pSamples[i] = static_cast<short>(pSamples[i] * gain / 100);
}
