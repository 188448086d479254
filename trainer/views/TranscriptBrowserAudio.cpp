// The lesson audio of the browser: one media thread made on first use, playback from the stroke
// under the caret, the speed steps, and the answers to the thread's status reports (the three
// highlighted lines that follow the dictation, the index stop, the replay after a pause).
#include "HalvetteDoc.h"
#include "MainFrm.h"
#include "TranscriptBrowserView.h"
#include "afx/path.h"
#include "afx/profile.h"
#include "media/TessAudioSettings.h"
#include "media/TessMediaThread.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

int ProfileInt(const char* section, const char* entry, int nDefault)
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(section, entry, nDefault));
}

// Null when there is no main window or it is of another class, so callers test the result.
CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

int ScrollCaretOnStop()
{
    return tessaudio::ScrollCaret();
}

// A folder that happens to be named like the audio file does not count.
bool IsRegularFile(const CString& path)
{
    struct stat st;
    return AfxStat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::shared_ptr<CTessMediaThread> CTranscriptBrowserView::CreateMediaThread()
{
    // The object is handed out unstarted; OpenMediaFile starts it and keeps it only if that
    // worked.
    return std::make_shared<CTessMediaThread>();
}

// Turns the 0 to 100 speed scale into a playback factor. Above the middle, 25 steps add 1.0: 75
// gives 2.0 and 100 gives 3.0. Below it the factor falls to 0.33 at 0, with 25 giving about 0.66.
// The middle is handled by itself because the lower formula would give 0.997 for 50, not exactly
// 1.
double CTranscriptBrowserView::SpeedFactor(int nSpeed)
{
    if (nSpeed == 50)
        return 1.0;
    if (nSpeed > 50)
        return (nSpeed - 50) / 25.0 + 1.0;
    return nSpeed / 25.0 / 3.0 + 0.33;
}

CString CTranscriptBrowserView::FindMediaFile() const
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return CString();
    const CString folder = pDoc->GetPathNameFolder(), name = pDoc->GetPathNameShortNoExt();
    if (name.IsEmpty())
        return CString();
    // The order is the preference: with both files present the ".dm" one is used. An empty result
    // means that the lesson has no audio.
    for (const char* format : {"%s\\%s.dm", "%s\\%s.wav"}) {
        CString path;
        path.Format(format, folder.GetString(), name.GetString());
        if (IsRegularFile(path))
            return path;
    }
    return CString();
}

// FALSE can mean two things: no thread could be started, or there is a thread but no file. Callers
// that need the thread therefore test m_pMediaThread and not the result.
BOOL CTranscriptBrowserView::OpenMediaFile()
{
    if (!m_pMediaThread) {
        std::shared_ptr<CTessMediaThread> thread = CreateMediaThread();
        if (!thread || !thread->CreateThread())
            return FALSE;  // the object goes with the last reference
        // Set only after CreateThread has succeeded, so a non-null member means a thread that was
        // started.
        m_pMediaThread = thread;
        // A speed chosen before the first playback was only stored in the member; the new thread
        // has to be told of it.
        m_pMediaThread->SetPlaybackSpeed(m_nPlaybackSpeed, GetDocument());
        if (CMainFrame* frame = MainFrame())
            frame->AttachMediaThread(m_pMediaThread.get());
    }
    m_pMediaThread->SetCallbackWnd(GetSafeHwnd(), static_cast<int>(WM_BROWSER_MEDIA_STATUS));
    const CString path = FindMediaFile();
    if (path.IsEmpty())
        return FALSE;
    // Asked even when the file is open now: a stop still queued closes it, and the thread's
    // queue then opens it again before the seek that follows (an open file ignores the ask).
    m_pMediaThread->OpenMediaFile(path, 0);
    return TRUE;
}

// Only asks for the seek. The sound starts later, when the thread reports TESSMEDIA_SEEK_FOUND and
// OnMediaStatus calls Play.
void CTranscriptBrowserView::PlayFromCaret()
{
    const int lag = ProfileInt("GeneralOptions", "PlaybackLagTime", 2);
    OpenMediaFile();
    if (!m_pMediaThread)
        return;
    m_pMediaThread->SetPlaybackLagTime(lag);
    CTranscriptDoc* pDoc = GetDocument();
    int first = -1, count = 0;
    pDoc->FindStenoLinkInfo(m_posCaret, 1, first, count);
    // No stroke at or after the caret means there is no time to seek to, so the audio is played
    // without a seek.
    if (first < 0 || first >= pDoc->GetNumStrokes()) {
        RestartPlayback();
        return;
    }
    const CDocTranInfo info = pDoc->GetTranInfo(first);
    // Starts a little early by the lag time: a stroke stamped 1000 with a lag of 2 is sought at
    // 998. The stroke's running time goes along with it.
    const LONG time = static_cast<LONG>(info.GetMediaSyncTimeStamp()) - lag;
    m_pMediaThread->Seek(CTime32(time), info.GetStroke().GetElapsed());
}

// Plays without seeking, both when the caret has no stroke to start from and when the thread
// reports that a seek failed.
void CTranscriptBrowserView::RestartPlayback()
{
    OpenMediaFile();
    if (!m_pMediaThread)
        return;
    m_pMediaThread->StopPlay();
    m_pMediaThread->Play();
}

// One command for several states: a playing lesson is stopped, a paused one goes to PauseAudio,
// and an idle one starts at the caret. A thread that is neither playing nor paused but could be
// paused is left alone.
void CTranscriptBrowserView::OnAudioListen()
{
    // Ordinary listening must not end at the limit of an earlier index entry, and a new attempt
    // may report the same failure again.
    m_bIndexPlay = 0;
    m_strLastMediaNotice.Empty();
    if (m_pMediaThread && m_pMediaThread->IsPlaying())
        StopAudio();
    else if (m_pMediaThread && m_pMediaThread->IsPaused())
        PauseAudio();
    else if (m_pMediaThread && (m_pMediaThread->IsPauseEnabledPlay() || m_pMediaThread->IsPauseEnabledRecord()))
        return;
    else if (HasAudioToPlay())
        PlayFromCaret();
}

// Asked before playback so that a lesson without audio gets an explanation and no media thread is
// started for it.
BOOL CTranscriptBrowserView::HasAudioToPlay()
{
    if (!FindMediaFile().IsEmpty())
        return TRUE;
    CTranscriptDoc* pDoc = GetDocument();
    CString text;
    if (pDoc == nullptr || pDoc->GetPathNameShortNoExt().IsEmpty())
        text = "There is no lesson to listen to: open a lesson first (File > Open / Download...).";
    else
        text.Format("This lesson has no audio to listen to: there is no \"%s.dm\" or \"%s.wav\" beside it in\n%s",
                    pDoc->GetPathNameShortNoExt().GetString(), pDoc->GetPathNameShortNoExt().GetString(),
                    AfxNormalizePath(pDoc->GetPathNameFolder()).GetString());
    NotifyStudent(text);
    return FALSE;
}

void CTranscriptBrowserView::OnAudioStop()
{
    StopAudio();
    // StopAudio clears the marks only when there is a thread; here they go in either case.
    m_posMarkStart.Reset();
    m_posMarkEnd.Reset();
    Invalidate(FALSE);
}

void CTranscriptBrowserView::PauseAudio()
{
    // Without a thread there is nothing to pause, so the command starts playback from the caret,
    // free of any index limit.
    if (!m_pMediaThread) {
        m_bIndexPlay = 0;
        PlayFromCaret();
        return;
    }
    m_pMediaThread->PausePlay();
    CTranscriptDoc* pDoc = GetDocument();
    if (ScrollCaretOnStop() && pDoc->IsPosValid(m_posPlayback)) {
        // The caret follows to the line last heard, so that playing from the caret goes on from
        // there.
        m_posCaret = m_posSelStart = m_posSelEnd = m_posPlayback;
        Invalidate(FALSE);
    }
}

// Ends the sound and the highlight. Unlike OnPlaybackEnded it keeps m_posPlayback, which the caret
// may take over.
void CTranscriptBrowserView::StopAudio()
{
    if (m_pMediaThread) {
        m_pMediaThread->Stop();
        KillTimer(BROWSER_TIMER_FOLLOW);
        m_posMarkStart.Reset();
        m_posMarkEnd.Reset();
        CTranscriptDoc* pDoc = GetDocument();
        // Page, line and column all 0 is taken as no line followed yet; without this test the
        // caret would jump to the top of the document.
        if (ScrollCaretOnStop() && !(m_posPlayback.Page() == 0 && m_posPlayback.Line() == 0 && m_posPlayback.Col() == 0) &&
            pDoc->IsPosValid(m_posPlayback)) {
            m_posCaret = m_posSelStart = m_posSelEnd = m_posPlayback;
        }
        Invalidate(FALSE);
    }
    // Outside the test for a thread, so a waiting replay is cancelled in every case.
    KillTimer(BROWSER_TIMER_REPLAY);
}

// Plays from the caret to the end of an index entry. m_timeIndexEnd is not set here and must
// already hold the end time, as the TESSMEDIA_CHUNK_PLAYED reports are compared with it.
void CTranscriptBrowserView::OnAudioIndexPlay()
{
    const int scroll = ScrollCaretOnStop();
    m_bIndexPlay = 1;
    if (scroll)
        m_posSelStart = m_posSelEnd = m_posCaret;
    m_strLastMediaNotice.Empty();
    if (HasAudioToPlay())
        PlayFromCaret();
}

void CTranscriptBrowserView::SetPlaybackSpeed(int nSpeed)
{
    // The scale runs from 0 to 100 with 50 as normal speed, so a request for 130 is kept as 100.
    // With no thread yet the value waits in the member for OpenMediaFile.
    m_nPlaybackSpeed = std::clamp(nSpeed, 0, 100);
    if (m_pMediaThread)
        m_pMediaThread->SetPlaybackSpeed(m_nPlaybackSpeed, GetDocument());
}

void CTranscriptBrowserView::SpeedUp()
{
    if (m_nPlaybackSpeed < 100)
        SetPlaybackSpeed(m_nPlaybackSpeed + 1);
}

void CTranscriptBrowserView::SlowDown()
{
    if (m_nPlaybackSpeed > 0)
        SetPlaybackSpeed(m_nPlaybackSpeed - 1);
}

void CTranscriptBrowserView::SetNormalSpeed()
{
    SetPlaybackSpeed(50);
}

BOOL CTranscriptBrowserView::IsAudioPlaying() const
{
    return m_pMediaThread && m_pMediaThread->IsFileOpen() && m_pMediaThread->IsPlaying();
}

BOOL CTranscriptBrowserView::IsAudioPaused() const
{
    return m_pMediaThread && m_pMediaThread->IsPaused();
}

BOOL CTranscriptBrowserView::CanPauseAudio() const
{
    return m_pMediaThread && (m_pMediaThread->IsPauseEnabledPlay() || m_pMediaThread->IsPauseEnabledRecord());
}

void CTranscriptBrowserView::EndMediaThread()
{
    // Moving the pointer out empties the member first, so a report still in the message queue is
    // dropped at the top of OnMediaStatus. The local reference keeps the object alive until Quit
    // has returned.
    std::shared_ptr<CTessMediaThread> thread = std::move(m_pMediaThread);
    if (!thread)
        return;
    // No report reaches this view or the frame's meter from here on.
    thread->SetCallbackWnd(nullptr, 0);
    thread->RegisterCallbackHandler(nullptr);
    thread->Quit();
}

// Receives the thread's reports as window messages: wParam is the status code and lParam, for
// TESSMEDIA_ERROR, the error number.
LRESULT CTranscriptBrowserView::OnMediaStatus(WPARAM wParam, LPARAM lParam)
{
    if (!m_pMediaThread)
        return 0;
    const int code = static_cast<int>(wParam);
    const CString text = m_pMediaThread->GetStatusString(code);
    switch (code) {
    case TESSMEDIA_FINISHED: OnPlaybackEnded(); break;
    case TESSMEDIA_RECORDING:
        if (CTranscriptDoc* pDoc = GetDocument())
            pDoc->SetModifiedFlag(TRUE);
        ShowStatusText(text);
        break;
    case TESSMEDIA_POSITION:
        ShowStatusText(text);
        FollowAudio(m_pMediaThread->GetAudibleElapsed());
        // Between the thread's reports the highlight follows the sound on a short timer.
        SetTimer(BROWSER_TIMER_FOLLOW, kFollowPeriod);
        break;
    case TESSMEDIA_CLOSED: break;
    case TESSMEDIA_SEEK_FOUND:
        m_strLastMediaNotice.Empty();
        // Until the first position report the caret's own place counts as the playback position,
        // so an early stop does not send the caret to a line from an earlier playback.
        m_posPlayback = m_posCaret;
        m_pMediaThread->Play();
        break;
    case TESSMEDIA_ERROR: {
        const long error = m_pMediaThread->GetLastError();
        // The thread's own error decides; when it reads 0, the number sent with the message is
        // used. A failed seek is not shown to the student but answered by playing without one.
        if (error == TESSMEDIA_ERR_SEEK || (error == 0 && lParam == TESSMEDIA_ERR_SEEK))
            RestartPlayback();
        else
            NotifyMediaError(static_cast<int>(lParam));
        break;
    }
    case TESSMEDIA_WRITE_ERROR:
    case TESSMEDIA_SLUGGISH:
        // A failing recording is told, once for each try, as the status bar stays hidden.
        ShowStatusText(text);
        if (const CString notice = CTessMediaThread::GetStatusNotice(code); notice != m_strLastMediaNotice) {
            // Stored before the box opens, because a message box keeps dispatching messages and
            // the same report could otherwise open a second one.
            m_strLastMediaNotice = notice;
            AfxMessageBox(notice + "\n\n" + text, MB_OK | MB_ICONEXCLAMATION);
        }
        break;
    case TESSMEDIA_CHUNK_PLAYED:
        // Index playback stops at the first chunk report at or past the end: with an end of 500, a
        // report of 499 plays on and one of 500 stops.
        if (m_bIndexPlay && static_cast<LONG>(m_pMediaThread->GetPlayTime()) >= static_cast<LONG>(m_timeIndexEnd))
            StopAudio();
        break;
    default: ShowStatusText(text); break;
    }
    return 0;
}

// With running times 0, 400 and 900, a position of 650 gives stroke 1; a position before the first
// time gives stroke 0. Without usable times, 1000 ms at 400 ms a stroke gives 2. That quotient is
// not held below the stroke count, so the caller must check the position it leads to. A lesson
// without strokes gives -1.
int CTranscriptBrowserView::StrokeAtElapsed(UINT nElapsedMs, unsigned nStrokeMs)
{
    CTranscriptDoc* pDoc = GetDocument();
    const int count = pDoc ? pDoc->GetNumStrokes() : 0;
    if (count <= 0)
        return -1;
    // Strokes with the running time of the dictation: the last stroke spoken at or before the
    // position. Lessons whose strokes carry no running time count a fixed time a stroke.
    if (m_nTimedStrokeCount != count || m_pTimedDoc != pDoc) {
        // The table of times is kept between calls, as this runs on every follow tick, and is
        // built again only when the document or its stroke count changes.
        m_pTimedDoc = pDoc;
        m_nTimedStrokeCount = count;
        m_elapsedOfStroke.assign(static_cast<std::size_t>(count), 0);
        bool rising = true;
        for (int k = 0; k < count; ++k) {
            m_elapsedOfStroke[static_cast<std::size_t>(k)] = pDoc->GetStroke(k).GetElapsed();
            // The binary search below needs times that never fall; equal neighbours are allowed.
            if (k > 0 && m_elapsedOfStroke[static_cast<std::size_t>(k)] < m_elapsedOfStroke[static_cast<std::size_t>(k - 1)])
                rising = false;
        }
        // The last time must also exceed the first, so strokes that all carry the same value, such
        // as 0, count as untimed.
        m_bStrokesTimed = rising && count > 1 && m_elapsedOfStroke.back() > m_elapsedOfStroke.front();
    }
    if (!m_bStrokesTimed)
        return static_cast<int>(nElapsedMs / std::max(1u, nStrokeMs));
    auto it = std::upper_bound(m_elapsedOfStroke.begin(), m_elapsedOfStroke.end(), static_cast<DWORD>(nElapsedMs));
    return it == m_elapsedOfStroke.begin() ? 0 : static_cast<int>(it - m_elapsedOfStroke.begin()) - 1;
}

// Called for position reports and by the follow timer. An elapsed time of 0 is taken as nothing to
// follow yet.
void CTranscriptBrowserView::FollowAudio(UINT nElapsedMs)
{
    CMainFrame* frame = MainFrame();
    CTranscriptDoc* pDoc = GetDocument();
    if (nElapsedMs == 0 || frame == nullptr || pDoc == nullptr)
        return;
    // A stroke length of 0 would divide by zero; the default stands in.
    const unsigned strokeMs = frame->m_nStrokeMilliseconds > 0 ? static_cast<unsigned>(frame->m_nStrokeMilliseconds) : 400u;
    // The position is already in the recording's time, whatever the playback speed.
    const int n = StrokeAtElapsed(nElapsedMs, strokeMs);
    CDocPosition pos = pDoc->FindStenoLink(n);
    if (!pDoc->IsPosValid(pos))
        return;
    // Reduced to the start of the line, so strokes on one line compare equal. The marks are looked
    // at too, since StopAudio clears them but keeps m_posPlayback; the same line must then be
    // marked again.
    pDoc->MovePosBegOfLine(pos);
    // The same line as before: nothing to redraw.
    if (m_posMarkStart != m_posMarkEnd && pos == m_posPlayback)
        return;
    m_posPlayback = pos;
    m_posMarkStart = m_posPlayback;
    pDoc->MovePosUpLines(m_posMarkStart, 1);
    pDoc->MovePosBegOfLine(m_posMarkStart);
    m_posMarkEnd = m_posPlayback;
    pDoc->MovePosDownLines(m_posMarkEnd, 1);
    pDoc->MovePosEndOfLine(m_posMarkEnd);
    CenterOnPlaybackLine();
}

void CTranscriptBrowserView::NotifyMediaError(int nError)
{
    CString text = CTessMediaThread::GetErrorString(nError);
    ShowStatusText(text);
    if (nError == TESSMEDIA_ERR_OUTPUT)
        text = "No sound device is available, so the lesson audio cannot be played.\n\n"
               "Connect or turn on a sound device, then choose Listen again.";
    // Once for each attempt: the same failure again before anything played says nothing more.
    if (text == m_strLastMediaNotice)
        return;
    // Stored before the box opens, so that a repeat arriving while it is shown is recognised.
    m_strLastMediaNotice = text;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The timer ends itself once nothing is playing, on a pause, or when caret scrolling is off; the
// next position report sets it again.
void CTranscriptBrowserView::OnFollowTimer()
{
    if (!m_pMediaThread || !m_pMediaThread->IsPlaying() || m_pMediaThread->IsPaused() || !tessaudio::ScrollCaret()) {
        KillTimer(BROWSER_TIMER_FOLLOW);
        return;
    }
    FollowAudio(m_pMediaThread->GetAudibleElapsed());
}

// Walks up from the playback line, adding line heights until half the window is filled, and makes
// the line reached the top one. With half at 300 and lines of 40, seven steps up give 320; that is
// too much, so the top goes back down one line and six lines stay above. Near the start of the
// document the walk ends early and the first line becomes the top.
void CTranscriptBrowserView::CenterOnPlaybackLine()
{
    CTranscriptDoc* pDoc = GetDocument();
    const int half = ClientHeightLogical() / 2;
    CDocPosition top = m_posPlayback;
    int sum = GetScaledLineHeight(top);
    while (sum < half) {
        if (pDoc->MovePosUpLines(top, 1) != 1)
            break;
        sum += GetScaledLineHeight(top);
    }
    // A playback line taller than half the window is its own top and must not be scrolled away,
    // hence the line comparison.
    if (sum > half && top.LineCmp(m_posPlayback) != 0)
        pDoc->MovePosDownLines(top, 1);
    else if (sum == half && m_posPlayback.LineCmp(m_posBottom) == 0 && !pDoc->IsPosLastLine(m_posPlayback))
        pDoc->MovePosDownLines(top, 1);
    top.Col() = 0;
    m_posTop = top;

    // Sideways the view moves by at most half its width in one call. With a width of 600 and no
    // scroll yet, an x of 700 scrolls to 300, or to the maximum if that is less.
    if (m_nHScrollMax > 0) {
        CClientDC dc(this);
        OnPrepareDC(&dc);
        CRect rc;
        GetClientRect(&rc);
        dc.DPtoLP(&rc);
        const int width = rc.Width();
        int x = GetScaledExtentLength(&dc, m_posPlayback, m_posPlayback.Col(), 0) - m_nHScroll -
                ScaleNumber(pDoc->GetPrintPageLeftMargin(m_posPlayback) - 720);
        if (pDoc->GetLineParaProp(m_posPlayback).GetJustify() == CTessParaProp::JustifyCenter)
            x += GetScaledSpaceToCenter(m_posPlayback, &dc);
        if (x > width)
            m_nHScroll = std::min(m_nHScrollMax, m_nHScroll + width / 2);
        else if (x < 0)
            m_nHScroll = std::max(0, m_nHScroll - width / 2);
    }
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnPlaybackEnded()
{
    // The sound has ended: the highlight follows it no more.
    KillTimer(BROWSER_TIMER_FOLLOW);
    m_posPlayback.Reset();
    m_posMarkStart.Reset();
    m_posMarkEnd.Reset();
    Invalidate(FALSE);
    CMainFrame* frame = MainFrame();
    // The pause is kept in seconds and the timer takes milliseconds: 5 becomes 5000, and a
    // negative value counts as 0.
    if (frame && frame->m_bAutoReplay)
        SetTimer(BROWSER_TIMER_REPLAY, static_cast<UINT>(std::max(0, frame->m_nRepeatTime)) * 1000u);
}

void CTranscriptBrowserView::ApplyLessonAudioOptions()
{
    // A replay still waiting and any sound still playing end first, even when there is no main
    // frame to read the options from.
    KillTimer(BROWSER_TIMER_REPLAY);
    if (m_pMediaThread)
        m_pMediaThread->Stop();
    CMainFrame* frame = MainFrame();
    if (frame == nullptr)
        return;
    if (frame->m_bResetReplay)
        frame->m_nRepeatTime = 0;
    // The resets come before the automatic start, so the playback begins with them in force.
    if (frame->m_bResetSpeed)
        frame->ResetPlaybackSpeed();
    if (frame->m_bAutoPlay)
        PlayFromCaret();
}
