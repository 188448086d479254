#pragma once
// The media worker thread: records and plays one media file at a time. Every request of the
// owner is a message to the thread's queue, the wave devices report to the same queue, and the
// thread reports back only by posting the owner's registered window message (wParam a status
// code, lParam a value) and through the level callback object.
//
// Ownership: hold the object in a std::shared_ptr (CWinThread). Quit waits for the thread to
// end; when it does not end in time the running thread keeps the object alive until it does.
//
// Everything shared with the owner's thread is an atomic or sits under a lock; requests carry
// their arguments in the message, and the calls that act on the media file directly (Erase of a
// time range, GetChunkHeaderTime) run on the media thread as synchronous requests.
#include "afx/thread.h"
#include "audio/wave.h"
#include "media/TessMediaFile.h"
#include "media/Tsm.h"
#include "time/Time32.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct HWND__;
using HWND = HWND__*;
class CTranscriptDoc;
class CWnd;

// Requests (thread messages) and what posts them.
constexpr UINT WM_TESSMEDIA_RECORD = WM_USER + 1;            // Record
constexpr UINT WM_TESSMEDIA_PLAY = WM_USER + 2;              // Play
constexpr UINT WM_TESSMEDIA_OPEN = WM_USER + 3;              // OpenMediaFile: wParam create, lParam new CString path
constexpr UINT WM_TESSMEDIA_CLOSE = WM_USER + 4;             // CloseMediaFile
constexpr UINT WM_TESSMEDIA_SEEK = WM_USER + 5;              // Seek: wParam the time, lParam the milliseconds
constexpr UINT WM_TESSMEDIA_DELETE = WM_USER + 6;            // Erase()
constexpr UINT WM_TESSMEDIA_STOPPLAY = WM_USER + 7;          // StopPlay
constexpr UINT WM_TESSMEDIA_PAUSEPLAY = WM_USER + 8;         // PausePlay
constexpr UINT WM_TESSMEDIA_STOPRECORD = WM_USER + 9;        // StopRecord
constexpr UINT WM_TESSMEDIA_PAUSERECORD = WM_USER + 10;      // PauseRecord
constexpr UINT WM_TESSMEDIA_ADDPART = WM_USER + 11;          // wParam new CTessMediaAddPart, lParam new CString target
constexpr UINT WM_TESSMEDIA_OPENDROPBOX = WM_USER + 12;      // OpenNewDropboxFile: lParam new CString path
constexpr UINT WM_TESSMEDIA_CLOSEDROPBOX = WM_USER + 13;     // CloseCurrentDropboxFile
constexpr UINT WM_TESSMEDIA_CLOSEALLDROPBOX = WM_USER + 14;  // CloseAllDropboxFiles
constexpr UINT WM_TESSMEDIA_PENDING = WM_USER + 15;          // the thread itself: one pending recorded buffer
constexpr UINT WM_TESSMEDIA_SYNC = WM_USER + 16;             // the synchronous requests (internal)

// Status codes (wParam of the callback message).
enum : UINT {
    TESSMEDIA_STOPPED = 1,
    TESSMEDIA_FINISHED = 2,
    TESSMEDIA_RECORDING = 3,
    TESSMEDIA_PLAYING = 4,
    TESSMEDIA_PLAY_PAUSED = 5,
    TESSMEDIA_RECORD_PAUSED = 6,
    TESSMEDIA_POSITION = 7,
    TESSMEDIA_OPENED = 8,
    TESSMEDIA_CLOSED = 9,
    TESSMEDIA_SEEK_FOUND = 10,
    TESSMEDIA_DELETED = 11,
    TESSMEDIA_ERROR = 12,
    TESSMEDIA_CHUNK_PLAYED = 13,
    TESSMEDIA_SLUGGISH = 14,
    TESSMEDIA_WRITE_ERROR = 15,
    TESSMEDIA_RECORD_STOPPED = 16,  // lParam: the media file's length in ms
    TESSMEDIA_DROPBOX_OPENED = 17,
};

// Error codes (lParam of status 12, GetLastError).
enum : long {
    TESSMEDIA_ERR_OPEN = 1,
    TESSMEDIA_ERR_READONLY = 2,
    TESSMEDIA_ERR_SEEK = 3,
    TESSMEDIA_ERR_OUTPUT = 4,
    TESSMEDIA_ERR_INPUT = 5,
    TESSMEDIA_ERR_CONVERT = 6,
    TESSMEDIA_ERR_DELETE = 7,
    TESSMEDIA_ERR_NOINFO = 8,
    TESSMEDIA_ERR_DROPBOX_OPEN = 9,
    TESSMEDIA_ERR_DROPBOX_READONLY = 10,
};

// The owner's level meter; every call comes on the media thread. The owner keeps the object
// alive while it is registered.
class CTessMediaThreadCallbackHandlerBase {
public:
    virtual ~CTessMediaThreadCallbackHandlerBase() = default;
    virtual void OnPlaybackLevel(int level) = 0;
    virtual void OnRecordLevel(int level) = 0;
    virtual void EnableLevelMeter(int on) = 0;
};

// The source of an "add a part" request (WM_TESSMEDIA_ADDPART): its bytes are written into the
// target at the offset, and the source is deleted once the whole copy is on disk.
struct CTessMediaAddPart {
    CString m_sourcePath;
    int m_offset = 0;
};

class CTessMediaThread : public CWinThread {
    DECLARE_DYNCREATE(CTessMediaThread)
public:
    CTessMediaThread();
    // Ends playback and recording, closes the media, backup and dropbox files.
    ~CTessMediaThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Posts the callback message (wParam status, lParam value) when a window is set and
    // notifications are on; PostMessage's result, else 1.
    virtual BOOL PostCallbackMessage(UINT status, LPARAM value);

    // Requests: 0 when posted, 1 when posting failed (the thread is not running).
    int Record();
    int Play();  // resumes instead when playback is paused
    int OpenMediaFile(CString path, int create);
    int CloseMediaFile();  // stops playback and recording first
    int Seek(CTime32 time, UINT milliseconds);
    int Erase();  // deletes the media file (stops playback and recording first)
    int StopPlay();
    int PausePlay();
    int StopRecord();
    int PauseRecord();
    int OpenNewDropboxFile(CString path);
    int CloseCurrentDropboxFile();
    int CloseAllDropboxFiles();
    int Pause();  // PauseRecord | PausePlay
    int Stop();   // StopRecord | StopPlay

    // Clears the callback window, asks the thread to end and waits for it (at most
    // timeoutMs); returns 1.
    int Quit(DWORD timeoutMs = 5000);

    void SetCallbackWnd(HWND window, int message);
    void RegisterCallbackHandler(CTessMediaThreadCallbackHandlerBase* pHandler);

    void HandleError(long code);
    // The last error code, reset to 0.
    long GetLastError();
    CString GetStatusString(int status) const;
    // What a failure status means for the recording, in plain words; empty for the others.
    static CString GetStatusNotice(int status);
    static CString GetErrorString(int code);

    // Zeroes the record times of the range in the open media record file, on the media thread;
    // waits for the answer. 1 when the range was found and erased.
    int Erase(CTime32 from, CTime32 to);
    // The backup path used by the next open request.
    void SetBackup(CString path);

    // Speed: slider positions 0 ... 100 (50 is normal speed) and their factors.
    static double SpeedFactorOfPosition(int position);
    void SetPlaybackLagTime(int seconds);
    // Stores and returns the factor; it takes effect with the next chunk.
    double SetPlaybackSpeed(double factor);
    // Positions outside 0 ... 100 are ignored; the document is not used.
    void SetPlaybackSpeed(int position, CTranscriptDoc* pDoc);
    void SetPlaybackSpeedFaster(CTranscriptDoc* pDoc);
    void SetPlaybackSpeedSlower(CTranscriptDoc* pDoc);
    int GetPlaybackSpeedPosition() const { return m_speedPosition; }
    double GetPlaybackSpeed() const { return m_speedFactor; }

    // The settings copied at construction (the options dialog reads and sets them).
    int GetAudioMeter() const { return m_audioMeter; }
    void SetAudioMeter(int on) { m_audioMeter = on; }
    int GetMonitorRecordData() const { return m_monitorRecordData; }
    void SetMonitorRecordData(int on) { m_monitorRecordData = on; }
    int GetMonitorTime() const { return m_monitorTime; }
    void SetMonitorTime(int ms) { m_monitorTime = ms; }
    int GetTonelockWithoutLink() const { return m_tonelockWithoutLink; }
    void SetTonelockWithoutLink(int on) { m_tonelockWithoutLink = on; }
    // Shows the options dialog on these settings and the caller's highlight colour; OK takes
    // them back. Either way the speed is set again from the stored slider position, so changes
    // the slider made live are undone by Cancel. The dialog's result.
    INT_PTR GetUserOptions(CTranscriptDoc* pDoc, CWnd* pParent, int showRecordingButtons, DWORD& colour);

    // Queries: the state as of the last request the thread handled.
    BOOL IsThreadRunning() const { return m_running; }
    BOOL IsFileOpen() const { return m_fileOpen; }
    BOOL IsFileOpen(CString path) const;
    BOOL IsPlaying() const { return m_playing && !m_pausedPlay; }
    BOOL IsRecording() const { return m_recording; }
    BOOL IsStopped() const { return !m_playing && !m_recording; }
    BOOL IsPaused() const { return m_pausedPlay || m_pausedRecord; }
    BOOL IsPausedPlay() const { return m_pausedPlay; }
    BOOL IsPausedRecord() const { return m_pausedRecord; }
    BOOL IsPauseEnabled() const { return m_playing || m_recording; }
    BOOL IsStopEnabled() const { return m_playing || m_recording; }
    BOOL IsPauseEnabledPlay() const { return m_playing; }
    BOOL IsStopEnabledPlay() const { return m_playing; }
    BOOL IsPauseEnabledRecord() const { return m_recording; }
    BOOL IsStopEnabledRecord() const { return m_recording; }
    BOOL IsPlayEnabled() const { return m_fileOpen; }
    BOOL IsSeekEnabled() const { return m_fileOpen; }
    BOOL IsRecordEnabled() const { return m_fileOpen && m_fileWritable; }

    CTime32 GetCurrentPlayTime() const { return CTime32(m_currentPlayTime.load()); }
    CTime32 GetPlayTime() const { return CTime32(m_currentPlayTime.load() - m_playbackLag.load()); }
    UINT GetPlayElapsed() const { return m_playElapsed; }
    // Where in the recording (ms) the sound now leaving the output is: the start of the buffer
    // the device plays, advanced by the time it has played at the playback speed; the read
    // position (GetPlayElapsed) runs up to two buffers ahead of it.
    UINT GetAudibleElapsed() const;
    // What the sound system holds beyond the buffers handed to it (the output layer asks ALSA
    // for this latency).
    static constexpr double kTessMediaOutputLatencyMs = 100.0;
    // The media file's length in milliseconds; 0 without a file.
    int GetElapsed() const { return m_elapsedMs; }
    // The time of record n of the media file, read on the media thread; 0 without a file.
    int GetChunkHeaderTime(DWORD n, CTime32& time);
    // The media file's handle (null without a file); only for use while no request is pending.
    HMMIO GetHMMIOFile() const { return m_hmmio; }

protected:
    // Request handlers, on the media thread.
    void OnRecord(WPARAM, LPARAM);
    void OnPlay(WPARAM, LPARAM);
    void OnOpen(WPARAM, LPARAM);
    void OnClose(WPARAM, LPARAM);
    void OnSeek(WPARAM, LPARAM);
    void OnDelete(WPARAM, LPARAM);
    void OnStopPlay(WPARAM, LPARAM);
    void OnPausePlay(WPARAM, LPARAM);
    void OnStopRecord(WPARAM, LPARAM);
    void OnPauseRecord(WPARAM, LPARAM);
    void OnAddPart(WPARAM, LPARAM);
    void OnOpenDropbox(WPARAM, LPARAM);
    void OnCloseDropbox(WPARAM, LPARAM);
    void OnCloseAllDropbox(WPARAM, LPARAM);
    void OnPending(WPARAM, LPARAM);
    void OnSync(WPARAM, LPARAM);
    void OnWimOpen(WPARAM, LPARAM) {}
    void OnWimData(WPARAM, LPARAM);
    void OnWimClose(WPARAM, LPARAM);
    void OnWomOpen(WPARAM, LPARAM) {}
    void OnWomDone(WPARAM, LPARAM);
    void OnWomClose(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    // Runs work on the media thread and waits for its result (at most 5 s; 0 then). Runs it
    // here when the thread is not running.
    int RunOnMediaThread(std::function<int()> work);

private:
    struct PendingBuffer {
        WAVEHDR hdr;
        std::vector<char> data;
    };
    // One conversion from the recording format to the playback format, with its header.
    struct Conversion {
        HACMSTREAM stream = nullptr;
        ACMSTREAMHEADER header;
        std::vector<BYTE> src, dst;
        bool prepared = false;
    };

    int Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void PostStatus(UINT status, LPARAM value = 0) { PostCallbackMessage(status, value); }
    CTessMediaThreadCallbackHandlerBase* Handler() const { return m_handler; }

    // Playback (Part of seeking and playback).
    bool OpenConversion(Conversion& c, DWORD& chunkBytes);
    void FreeConversionBuffers(Conversion& c);
    void CloseConversion(Conversion& c);
    void DoPlay();
    int NextChunk(WAVEHDR& hdr);
    // Fills wave-out header i with the next chunk; counts the end of the data when there is none.
    void Refill(int i);
    void StopPlayback(bool keepFile = false);
    void StopPlaybackDevice(bool keepFile);
    void TogglePausePlay();
    int DoSeek();
    void SeekFallback();
    int DoEraseRange(CTime32 from, CTime32 to);

    // Files.
    void DoOpen(const CString& path, int create);
    void DoClose();
    void CloseMediaFileObject();
    void OpenBackup();
    void CloseBackup();
    void CloseDropbox(int slot);
    CTessMediaFile* NewMediaFile(const CString& path) const;
    // A copy file (backup, dropbox) that can take the media file's chunks as they are.
    bool SameFormat(const CTessMediaFile* copy) const;
    void UpdateFileMirror();
    void FlushAll();

    // Recording.
    void DoRecord();
    void ProcessBuffer(WAVEHDR* pHdr);
    void ProcessAllPending();
    void StopRecording();
    void TogglePauseRecord();

    void WithoutNotifications(const std::function<void()>& step);
    static int Level(const short* samples, std::size_t count);

    // Settings.
    std::atomic<int> m_audioMeter;
    std::atomic<int> m_monitorRecordData;
    std::atomic<int> m_monitorTime;
    std::atomic<int> m_tonelockWithoutLink;
    std::atomic<int> m_sluggish[7];

    std::vector<PendingBuffer> m_pending;

    std::atomic<int> m_speedPosition{50};
    std::atomic<double> m_speedFactor{1.0};
    std::atomic<bool> m_running{false};
    std::atomic<HWND> m_callbackWnd{nullptr};
    std::atomic<int> m_callbackMessage{0};

    std::atomic<bool> m_recording{false}, m_playing{false}, m_pausedRecord{false}, m_pausedPlay{false};
    int m_scrollCaret = 0;
    std::atomic<int> m_playbackLag{0};
    CTime32 m_seekTarget;
    UINT m_seekMs = 0;
    std::atomic<LONG> m_currentPlayTime{0};
    std::atomic<UINT> m_playElapsed{0};
    // The recording span of each output buffer and of the one being heard (GetAudibleElapsed).
    void SetAudibleBuffer(int i);
    void FreezeAudible(bool bFrozen);
    mutable std::mutex m_audibleMutex;
    UINT m_bufferStartMs[2] = {0, 0}, m_bufferEndMs[2] = {0, 0};
    UINT m_audibleStartMs = 0, m_audibleEndMs = 0, m_audibleFloorMs = 0;
    std::chrono::steady_clock::time_point m_audibleSince;
    bool m_audibleValid = false, m_audibleFrozen = false;
    std::atomic<long> m_lastError{0};

    HWAVEIN m_hWaveIn = nullptr;
    HWAVEOUT m_hWaveOut = nullptr;

    mutable std::mutex m_pathMutex;  // m_backupPath, m_mediaPath
    CString m_backupPath;
    CTessMediaFile* m_pBackup = nullptr;
    CString m_dropboxPath;
    CTessMediaFile* m_dropbox[2] = {nullptr, nullptr};
    int m_dropboxIndex = 0;

    int m_skip = 0;

    CString m_mediaPath;
    CTessMediaFile* m_pMediaFile = nullptr;
    int m_create = 0;
    // What the queries read of the media file.
    std::atomic<bool> m_fileOpen{false}, m_fileWritable{false};
    std::atomic<int> m_elapsedMs{0}, m_recordDataSize{0}, m_lastWriteCount{0};
    std::atomic<HMMIO> m_hmmio{nullptr};

    int m_eodCount = 0;

    Conversion m_recordConv, m_playConv;
    DWORD m_recordChunkBytes = 0, m_playChunkBytes = 0;
    WAVEHDR m_waveInHdr[2];
    std::vector<char> m_waveInData[2];
    WAVEHDR m_waveOutHdr[2];
    std::vector<char> m_waveOutData[2];
    bool m_waveOutIdle[2] = {false, false};  // returned while paused in place

    std::unique_ptr<CTsmStreamObj> m_tsm;
    std::atomic<int> m_notifications{1};  // set on the media thread; HandleError may read it anywhere
    std::atomic<CTessMediaThreadCallbackHandlerBase*> m_handler{nullptr};
};
