/*
 * Shows the lesson's raw strokes with their translations and handles the comments, spoken
 * explanations and export settings that go with them. A reload first pairs strokes with text and
 * looks for explanation files, and then passes to the base class. Pairing leaves the first and
 * last raw index of a group on its records; the group methods walk that range and treat a stroke
 * with a negative bound as standing alone. Sound runs through a media player made on first use,
 * whose reports return as window messages to OnMediaStatus. A recording therefore spans several
 * calls, with its target stroke kept in m_nRecordTarget until FinishRecording settles it.
 */
#include "CorvanaStenoView.h"

#include "RavelinApp.h"
#include "OutlineExport.h"
#include "StenoCommentsDlg.h"
#include "WrenfieldRes.h"
#include "afx/file.h"
#include "afx/profile.h"
#include "media/TessMediaThread.h"
#include "settings/TessalyData.h"
#include "ui/shell.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CCorvanaStenoView, CTranscriptRawStenoView)

namespace {
// Shared by the constructor and SaveExportFlags; the two must use the same section and key names
// or the settings are not found again.
const char* const kSection = "StenoWindow";
}

BEGIN_MESSAGE_MAP(CCorvanaStenoView, CTranscriptRawStenoView)
    ON_COMMAND(ID_THEORY_NEXT_COMMENT, &CCorvanaStenoView::OnNextComment)
    ON_UPDATE_COMMAND_UI(ID_THEORY_NEXT_COMMENT, &CCorvanaStenoView::OnUpdateInTrack)
    ON_COMMAND(ID_THEORY_PLAY_EXPLANATION, &CCorvanaStenoView::OnPlayExplanation)
    ON_UPDATE_COMMAND_UI(ID_THEORY_PLAY_EXPLANATION, &CCorvanaStenoView::OnUpdatePlayExplanation)
    ON_COMMAND(ID_THEORY_RECORD_EXPLANATION, &CCorvanaStenoView::OnRecordExplanation)
    ON_UPDATE_COMMAND_UI(ID_THEORY_RECORD_EXPLANATION, &CCorvanaStenoView::OnUpdateRecordExplanation)
    ON_COMMAND(ID_THEORY_READ_COMMENTS, &CCorvanaStenoView::OnReadComments)
    ON_UPDATE_COMMAND_UI(ID_THEORY_READ_COMMENTS, &CCorvanaStenoView::OnUpdateReadComments)
    ON_COMMAND(ID_EXPORT_OUTLINE, &CCorvanaStenoView::OnExportOutlineCmd)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_OUTLINE, &CCorvanaStenoView::OnUpdateInTrack)
    ON_COMMAND(ID_THEORY_MAKE_WEB_PAGE, &CCorvanaStenoView::OnMakeWebPage)
    ON_COMMAND(ID_THEORY_MAKE_WEB_PAGE_COMMENTS, &CCorvanaStenoView::OnMakeWebPageComments)
    ON_COMMAND(ID_CARET_LEFT, &CCorvanaStenoView::OnCaretLeft)
    ON_COMMAND(ID_CARET_RIGHT, &CCorvanaStenoView::OnCaretRight)
    ON_MESSAGE(WM_THEORY_MEDIA_STATUS, &CCorvanaStenoView::OnMediaStatus)
END_MESSAGE_MAP()

CCorvanaStenoView::CCorvanaStenoView()
{
    // Both settings are on until the user has stored a choice.
    m_bShowExportMessage = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "Show Export Message", 1));
    m_bPlayExportSound = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "Play Export Sound", 1));
}

CCorvanaStenoView::~CCorvanaStenoView()
{
    // Does nothing when OnDestroy has already let the player go; it covers a view destroyed
    // without that message.
    DestroyPlayer();
}

void CCorvanaStenoView::SaveExportFlags()
{
    AfxGetAppProfile()->WriteProfileInt(kSection, "Show Export Message", m_bShowExportMessage);
    AfxGetAppProfile()->WriteProfileInt(kSection, "Play Export Sound", m_bPlayExportSound);
}

void CCorvanaStenoView::ToggleShowExportMessage()
{
    // Stored at once, so the choice does not depend on an orderly exit.
    m_bShowExportMessage = m_bShowExportMessage ? 0 : 1;
    SaveExportFlags();
}

void CCorvanaStenoView::TogglePlayExportSound()
{
    m_bPlayExportSound = m_bPlayExportSound ? 0 : 1;
    SaveExportFlags();
}

void CCorvanaStenoView::OpenExportFolder()
{
    CString folder;
    {
        // The block ends the settings object's life before the shell is called.
        CTessalyData data(0x2001F);
        folder = data.GetWrenfieldTranscriptDir();
    }
    // ShellExecute reports success with a value above 32.
    if (reinterpret_cast<INT_PTR>(ShellExecute(GetSafeHwnd(), "open", folder, nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        AfxMessageBox("The export folder could not be opened:\n" + AfxNormalizePath(folder), MB_OK | MB_ICONEXCLAMATION);
}

// ---- document and records ------------------------------------------------------------------------

void CCorvanaStenoView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // The records are brought up to date before the base class handles the reload, so that what it
    // does next sees the new groups and flags.
    if (lHint == CTranscriptDoc::HintReloaded) {
        CWaitCursor wait;
        PairStrokesWithText();
        ScanExplanations();
    }
    CTranscriptRawStenoView::OnUpdate(pSender, lHint, pHint);
}

int CCorvanaStenoView::GetRawCount()
{
    // With no document the count is 0, so ValidRaw fails for any index and loops over the strokes
    // do not run. That is what lets GetTranInfo use the document without a test of its own.
    CTranscriptDoc* doc = GetDocument();
    return doc ? doc->GetNumRawStrokes() : 0;
}

BOOL CCorvanaStenoView::ValidRaw(int i)
{
    return i >= 0 && i < GetRawCount();
}

CDocTranInfo CCorvanaStenoView::GetTranInfo(int i)
{
    // Needs a document and a valid index. Callers change the record they receive and hand it back
    // through SetTranInfo.
    return GetDocument()->GetRawTranInfo(i);
}

void CCorvanaStenoView::SetTranInfo(int i, CDocTranInfo& info)
{
    GetDocument()->SetRawTranInfo(i, info);
}

BOOL CCorvanaStenoView::IsCurrentInTrack()
{
    return ValidRaw(m_nRawCurrent);
}

void CCorvanaStenoView::SetRawCurrent(int i)
{
    // Collapses the selection to one stroke; GetSelectionTime then reads that stroke's time.
    m_nRawCurrent = m_nRawStart = m_nRawEnd = m_nRawTimeStroke = i;
}

CTime32 CCorvanaStenoView::GetSelectionTime()
{
    // Without a selected stroke the present tick count stands in for a time stamp.
    if (ValidRaw(m_nRawStart))
        return GetDocument()->GetRawStroke(m_nRawStart).GetTimeStamp();
    return CTime32::GetTickCount();
}

// ---- groups ----------------------------------------------------------------------------------------

CString CCorvanaStenoView::GetGroupTranslation()
{
    CString out;
    if (!IsCurrentInTrack())
        return out;
    CDocTranInfo cur = GetTranInfo(m_nRawCurrent);
    // A stroke outside a group is treated as a group of one. Pairing puts a group's text on its
    // last stroke, so the whole range is walked whichever of its strokes is current.
    int a = cur.GetLinkedUp(), b = cur.GetLinkedDown();
    if (a < 0 || b < 0)
        a = b = m_nRawCurrent;
    for (int i = a; i <= b && ValidRaw(i); ++i)
        if (IsStrokeVisible(i))
            out += GetTranInfo(i).GetTranslation();
    return out;
}

CTranFlags CCorvanaStenoView::GetGroupFlags()
{
    CTranFlags flags(0);
    if (!IsCurrentInTrack())
        return flags;
    CDocTranInfo cur = GetTranInfo(m_nRawCurrent);
    int a = cur.GetLinkedUp(), b = cur.GetLinkedDown();
    if (a < 0 || b < 0)
        a = b = m_nRawCurrent;
    // The flags of the visible strokes are merged with OR. The cast keeps a negative value from
    // spreading its sign into the upper bits: -1 counts as 0xFFFF.
    unsigned bits = 0;
    for (int i = a; i <= b && ValidRaw(i); ++i)
        if (IsStrokeVisible(i))
            bits |= static_cast<unsigned short>(GetTranInfo(i).GetTranFlags().GetSigned());
    return CTranFlags(static_cast<WORD>(bits));
}

CSteno CCorvanaStenoView::GetGroupSteno()
{
    CSteno steno;
    if (!IsCurrentInTrack())
        return steno;
    CDocTranInfo cur = GetTranInfo(m_nRawCurrent);
    int a = cur.GetLinkedUp(), b = cur.GetLinkedDown();
    if (a < 0 || b < 0)
        a = b = m_nRawCurrent;
    for (int i = a; i <= b && ValidRaw(i); ++i)
        if (IsStrokeVisible(i)) {
            CStroke s = GetTranInfo(i).GetStroke();
            // Clears the same bit that the pairing ignores, so the outline holds the keys without
            // it.
            s.SetUINT(s.GetUINT() & ~0x01000000u);
            steno.Append(s);
        }
    return steno;
}

BOOL CCorvanaStenoView::HasGroupComment(int i)
{
    if (!ValidRaw(i))
        return FALSE;
    // The stroke's own comment is tried first, then those of its group, so one comment marks all
    // the strokes of the word.
    CDocTranInfo info = GetTranInfo(i);
    if (!info.GetComment().IsEmpty())
        return TRUE;
    const int a = info.GetLinkedUp(), b = info.GetLinkedDown();
    if (a < 0 || b < 0)
        return FALSE;
    for (int k = a; k <= b && ValidRaw(k); ++k)
        if (!GetTranInfo(k).GetComment().IsEmpty())
            return TRUE;
    return FALSE;
}

BOOL CCorvanaStenoView::IsGroupStart(int i)
{
    // In a group of raw strokes 4 to 6, stroke 4 passes (4 >= 4) and stroke 5 does not (4 >= 5).
    // An ungrouped stroke has -1 here and does not count as a start.
    return ValidRaw(i) && GetTranInfo(i).GetLinkedUp() >= i;
}

COLORREF CCorvanaStenoView::GetStrokeTextColor(int i)
{
    if (HasGroupComment(i))
        return RGB(0, 0, 255);
    return RGB(0, 0, 0);
}

// ---- comments --------------------------------------------------------------------------------------

void CCorvanaStenoView::NextCommentOrExplanation()
{
    const int n = GetRawCount();
    // Starts behind the current stroke, so repeated calls move on through the lesson. There is no
    // wrap: with nothing further on, the selection stays where it is.
    for (int i = m_nRawCurrent + 1; i < n; ++i) {
        if (!IsStrokeVisible(i))
            continue;
        CDocTranInfo info = GetTranInfo(i);
        if (!info.GetComment().IsEmpty() || info.GetAudioCommentAvailable()) {
            SetRawCurrent(i);
            Invalidate(TRUE);
            return;
        }
    }
}

BOOL CCorvanaStenoView::CanReadComments()
{
    if (!IsCurrentInTrack())
        return FALSE;
    // In admin mode the dialog opens on a stroke without a comment too, so that one can be
    // written.
    if (m_bAdminMode)
        return TRUE;
    return HasGroupComment(m_nRawCurrent);
}

void CCorvanaStenoView::OnReadComments()
{
    if (!IsCurrentInTrack())
        return;
    CDocTranInfo cur = GetTranInfo(m_nRawCurrent);
    // Picks the first commented stroke of the group, or the group's first stroke when none has a
    // comment.
    int shown = m_nRawCurrent;
    const int a = cur.GetLinkedUp(), b = cur.GetLinkedDown();
    if (a >= 0 && b >= 0) {
        shown = a;
        for (int k = a; k <= b && ValidRaw(k); ++k)
            if (!GetTranInfo(k).GetComment().IsEmpty()) {
                shown = k;
                break;
            }
    }
    if (!ValidRaw(shown))
        return;
    if (!m_bAdminMode && GetTranInfo(shown).GetComment().IsEmpty())
        return;
    CStenoCommentsDlg dlg(m_bAdminMode, this);
    dlg.SetStroke(GetDocument(), shown, m_nStenoLayout);
    dlg.DoModal();
    // The dialog may have changed a comment, and the text colour depends on it.
    Invalidate(TRUE);
}

void CCorvanaStenoView::OnUpdateInTrack(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsCurrentInTrack());
}

void CCorvanaStenoView::OnUpdateReadComments(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanReadComments());
}

// ---- explanations ----------------------------------------------------------------------------------

CString CCorvanaStenoView::GetExplanationPath(int i)
{
    // The file name carries the raw index: stroke 12 of "Lesson" maps to "Lesson comment 12.dm" in
    // the lesson's folder. A file therefore belongs to a position, and a stroke that moves to
    // another index no longer matches it.
    CTranscriptDoc* doc = GetDocument();
    CString path;
    if (doc != nullptr)
        path.Format("%s\\%s comment %d.dm", doc->GetPathNameFolder().GetString(),
                    doc->GetPathNameShortNoExt().GetString(), i);
    // The media layer takes the file system's own separators.
    return path.IsEmpty() ? path : AfxNormalizePath(path);
}

void CCorvanaStenoView::ScanExplanations()
{
    const int n = GetRawCount();
    for (int i = 0; i < n; ++i) {
        CDocTranInfo info = GetTranInfo(i);
        CFileStatus status;
        // The flag mirrors the disk: a file must exist under the stroke's name, and a folder of
        // that name does not count.
        const int exists = CFile::GetStatus(GetExplanationPath(i), status) && !(status.m_attribute & CFile::directory);
        info.SetAudioCommentAvailable(exists ? 1 : 0);
        SetTranInfo(i, info);
    }
}

// Finds the stroke whose file to use. In a group of 4 to 6 with sound on 5 the answer is 5; with
// no sound in the group it is 4, where a new recording then goes. An invalid index gives -1.
int CCorvanaStenoView::ExplanationTarget(int i)
{
    if (!ValidRaw(i))
        return -1;
    CDocTranInfo info = GetTranInfo(i);
    const int a = info.GetLinkedUp(), b = info.GetLinkedDown();
    if (a < 0 || b < 0)
        return i;
    for (int k = a; k <= b && ValidRaw(k); ++k)
        if (GetTranInfo(k).GetAudioCommentAvailable())
            return k;
    return a;
}

// Mode 1 opens the file for recording, mode 0 for playing. FALSE means that the player is not
// ready for use.
BOOL CCorvanaStenoView::PreparePlayer(int i, int nMode)
{
    if (i < 0)
        return FALSE;
    if (!m_pPlayer) {
        // Kept in a local until its thread runs, so a failed start leaves m_pPlayer empty and the
        // next call tries again.
        auto player = std::make_shared<CTessMediaThread>();
        if (!player->CreateThread())
            return FALSE;
        player->SetCallbackWnd(GetSafeHwnd(), static_cast<int>(WM_THEORY_MEDIA_STATUS));
        m_pPlayer = player;
    }
    const CString path = GetExplanationPath(i);
    // Recording always closes and reopens, even when the same file is open, because the open mode
    // differs.
    if (nMode == 1) {
        m_pPlayer->CloseMediaFile();
        return m_pPlayer->OpenMediaFile(path, 1) == 0;
    }
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return FALSE;
    // A file that is already open is kept as it is.
    if (!m_pPlayer->IsFileOpen(path)) {
        m_pPlayer->CloseMediaFile();
        return m_pPlayer->OpenMediaFile(path, 0) == 0;
    }
    return TRUE;
}

void CCorvanaStenoView::TogglePlayExplanation(int i)
{
    // While sound is playing the command means stop, whatever stroke is current.
    if (m_pPlayer && m_pPlayer->IsPlaying()) {
        m_pPlayer->StopPlay();
        return;
    }
    // A new try: its failure is told again, once.
    m_strLastMediaNotice.Empty();
    // Remembered for NotifyMediaError, which words its message for playing (0) or recording (1).
    m_nMediaTry = 0;
    if (PreparePlayer(ExplanationTarget(i), 0))
        m_pPlayer->Play();
}

void CCorvanaStenoView::ToggleRecordExplanation(int i)
{
    if (!m_bAdminMode)
        return;
    // A second call during a recording ends it; the rest of the work follows when the stop is
    // reported.
    if (m_pPlayer && m_pPlayer->IsRecording()) {
        m_pPlayer->StopRecord();
        return;
    }
    const int target = ExplanationTarget(i);
    if (target < 0)
        return;
    m_strLastMediaNotice.Empty();
    m_nMediaTry = 1;
    CFileStatus status;
    // Asked before the player opens the file, since opening for recording may create it and the
    // answer would then always be yes.
    const BOOL existed = CFile::GetStatus(GetExplanationPath(target), status);
    if (!PreparePlayer(target, 1)) {
        NotifyMediaError(TESSMEDIA_ERR_OPEN);
        return;
    }
    // The stroke is marked as having an explanation when the recording ends holding sound
    // (FinishRecording); a try that records nothing takes away the file it made.
    m_nRecordTarget = target;
    // Set before Record is called, because the reports that follow are judged by these fields.
    m_bRecordCreatedFile = !existed;
    m_bRecordStarted = FALSE;
    m_pPlayer->Record();
}

void CCorvanaStenoView::FinishRecording(long nRecordedMs)
{
    // The target is taken and cleared at once, so a second report for the same try finds -1 and
    // does nothing.
    const int target = m_nRecordTarget;
    m_nRecordTarget = -1;
    m_bRecordStarted = FALSE;
    if (target < 0 || !m_pPlayer)
        return;
    if (nRecordedMs > 0) {
        CDocTranInfo info = GetTranInfo(target);
        info.SetAudioCommentAvailable(1);
        SetTranInfo(target, info);
        Invalidate(TRUE);
        return;
    }
    CFileStatus status;
    // Only a file made by this try is erased; one that was there before it is left in place.
    if (m_bRecordCreatedFile && CFile::GetStatus(GetExplanationPath(target), status))
        m_pPlayer->Erase();  // on the media thread, after it has closed the file
}

void CCorvanaStenoView::NotifyMediaError(int nError)
{
    CString text;
    switch (nError) {
    case TESSMEDIA_ERR_INPUT:
        text = "No sound input device is available, so the explanation cannot be recorded.\n\n"
               "Connect or turn on a microphone, then record again.";
        break;
    case TESSMEDIA_ERR_OUTPUT:
        text = "No sound device is available, so the explanation cannot be played.\n\n"
               "Connect or turn on a sound device, then play it again.";
        break;
    case TESSMEDIA_ERR_OPEN:
        text = m_nMediaTry == 1 ? "The explanation could not be recorded: its file could not be made." : "The explanation could not be played: its file could not be opened.";
        break;
    case TESSMEDIA_ERR_READONLY:
        // Playing a file that cannot be written is no fault.
        if (m_nMediaTry != 1)
            return;
        text = "The explanation could not be recorded: its file cannot be written (it is read-only).";
        break;
    default: text = CTessMediaThread::GetErrorString(nError); break;
    }
    // Known only while a recording is pending, so messages about playing carry no path.
    const CString path = m_nRecordTarget >= 0 ? GetExplanationPath(m_nRecordTarget) : CString();
    if (!path.IsEmpty() && (nError == TESSMEDIA_ERR_OPEN || nError == TESSMEDIA_ERR_READONLY))
        text += "\n\n" + path;
    ShowMediaNotice(text);
}

void CCorvanaStenoView::ShowMediaNotice(const CString& text)
{
    // Once for each try: the same report again says nothing more.
    if (text.IsEmpty() || text == m_strLastMediaNotice)
        return;
    // Stored before the box opens: a message box goes on handling messages, and the same report
    // arriving meanwhile would otherwise open another.
    m_strLastMediaNotice = text;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CCorvanaStenoView::OnPlayExplanation()
{
    TogglePlayExplanation(m_nRawCurrent);
}

void CCorvanaStenoView::OnRecordExplanation()
{
    ToggleRecordExplanation(m_nRawCurrent);
}

BOOL CCorvanaStenoView::CanPlayExplanation()
{
    // Playing comes first so that the command stays available for stopping after the selection has
    // moved to a stroke without sound.
    if (m_pPlayer && m_pPlayer->IsPlaying())
        return TRUE;
    if (!IsCurrentInTrack())
        return FALSE;
    CDocTranInfo info = GetTranInfo(m_nRawCurrent);
    if (info.GetAudioCommentAvailable())
        return TRUE;
    const int a = info.GetLinkedUp(), b = info.GetLinkedDown();
    if (a < 0 || b < 0)
        return FALSE;
    for (int k = a; k <= b && ValidRaw(k); ++k)
        if (GetTranInfo(k).GetAudioCommentAvailable())
            return TRUE;
    return FALSE;
}

void CCorvanaStenoView::OnUpdatePlayExplanation(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanPlayExplanation());
    // The check mark shows that choosing the command again will stop the sound.
    pCmdUI->SetCheck(m_pPlayer && m_pPlayer->IsPlaying() ? 1 : 0);
}

void CCorvanaStenoView::OnUpdateRecordExplanation(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bAdminMode != 0);
    pCmdUI->SetCheck(m_pPlayer && m_pPlayer->IsRecording() ? 1 : 0);
}

void CCorvanaStenoView::DeleteExplanation(int i)
{
    if (!ValidRaw(i))
        return;
    const CString path = GetExplanationPath(i);
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return;
    // The player must release the file before it is removed.
    if (m_pPlayer && m_pPlayer->IsFileOpen(path)) {
        m_pPlayer->Stop();
        m_pPlayer->CloseMediaFile();
    }
    // When removal fails the file is still there, so the stroke keeps its flag.
    if (::remove(path.GetString()) != 0)
        return;
    CDocTranInfo info = GetTranInfo(i);
    info.SetAudioCommentAvailable(0);
    SetTranInfo(i, info);
    Invalidate(TRUE);
}

LRESULT CCorvanaStenoView::OnMediaStatus(WPARAM wParam, LPARAM lParam)
{
    // A report may still be waiting in the queue after the player has been destroyed.
    if (!m_pPlayer)
        return 0;
    const int code = static_cast<int>(wParam);
    switch (code) {
    case TESSMEDIA_ERROR: {
        const long last = m_pPlayer->GetLastError();
        // The error sent with the message is preferred; the player's last error fills in when the
        // message carries 0.
        const int error = lParam != 0 ? static_cast<int>(lParam) : static_cast<int>(last);
        NotifyMediaError(error);
        // A recording that could not start ends here: no stop report follows.
        if (m_nRecordTarget >= 0 && !m_pPlayer->IsRecording() &&
            (error == TESSMEDIA_ERR_INPUT || error == TESSMEDIA_ERR_OPEN || error == TESSMEDIA_ERR_READONLY))
            FinishRecording(0);
        break;
    }
    case TESSMEDIA_WRITE_ERROR:
    case TESSMEDIA_SLUGGISH: {
        const CString notice = CTessMediaThread::GetStatusNotice(code);
        if (notice != m_strLastMediaNotice) {
            // These notices share the once-per-try memory with ShowMediaNotice, so a repeated
            // warning opens one box, not a row of them.
            m_strLastMediaNotice = notice;
            AfxMessageBox(notice + "\n\n" + m_pPlayer->GetStatusString(code), MB_OK | MB_ICONEXCLAMATION);
        }
        break;
    }
    case TESSMEDIA_RECORDING:
        // Marks the pending recording as really begun; until then a stop report is not taken for
        // its end.
        m_bRecordStarted = m_nRecordTarget >= 0;
        ShowStatusText(m_pPlayer->GetStatusString(code));
        break;
    case TESSMEDIA_RECORD_STOPPED:
        // The stop of the file closed before the try (still queued then) is not the try's end.
        if (m_bRecordStarted)
            FinishRecording(static_cast<long>(lParam));
        ShowStatusText(m_pPlayer->GetStatusString(code));
        break;
    default: ShowStatusText(m_pPlayer->GetStatusString(code)); break;
    }
    return 0;
}

void CCorvanaStenoView::ShowStatusText(const CString& text)
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetMessageText(text);
}

void CCorvanaStenoView::DestroyPlayer()
{
    // Called from both OnDestroy and the destructor; the second call finds no player. The file is
    // closed before the thread is told to quit.
    if (!m_pPlayer)
        return;
    m_pPlayer->Stop();
    m_pPlayer->CloseMediaFile();
    m_pPlayer->Quit();
    m_pPlayer.reset();
}

void CCorvanaStenoView::OnDestroy()
{
    // Runs before the base class, while the window that receives the player's reports is still
    // there.
    DestroyPlayer();
    m_pExportSound.reset();
    CTranscriptRawStenoView::OnDestroy();
}

void CCorvanaStenoView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Space moves to the next comment or explanation, and with Shift it opens the comments. The
    // key is used up here and does not reach the base class.
    if (nChar == VK_SPACE) {
        if (GetKeyState(VK_SHIFT) < 0)
            OnReadComments();
        else
            NextCommentOrExplanation();
        return;
    }
    CTranscriptRawStenoView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CCorvanaStenoView::OpenPreviousLesson()
{
    // Acts only while Ctrl is held; GetKeyState is negative for a key that is down.
    if (GetKeyState(VK_CONTROL) >= 0)
        return;
    if (auto* app = dynamic_cast<CRavelinApp*>(AfxGetApp()))
        app->OpenPreviousFile("", "");
}

void CCorvanaStenoView::OpenNextLesson()
{
    // The same Ctrl condition as in OpenPreviousLesson.
    if (GetKeyState(VK_CONTROL) >= 0)
        return;
    if (auto* app = dynamic_cast<CRavelinApp*>(AfxGetApp()))
        app->OpenNextFile("", "");
}

// ---- web page commands -----------------------------------------------------------------------------

void CCorvanaStenoView::OnMakeWebPage()
{
    ExportHtml(FALSE);
    ExportHtmlStyleSheet();
}

void CCorvanaStenoView::OnMakeWebPageComments()
{
    ExportHtml(TRUE);
    ExportHtmlStyleSheet();
}

// ---- drawing ---------------------------------------------------------------------------------------

void CCorvanaStenoView::SetStrokeTextColor(CDC* pDC, int i)
{
    // Only strokes with a comment in their group get their colour here; the rest keep the base
    // class's choice.
    if (HasGroupComment(i))
        pDC->SetTextColor(GetStrokeTextColor(i));
    else
        CTranscriptRawStenoView::SetStrokeTextColor(pDC, i);
}

void CCorvanaStenoView::OnDraw(CDC* pDC)
{
    // The tape (time header, keys in their columns, the selection, the counter), then each drawn
    // stroke's translation on its row, right of the steno column.
    CTranscriptRawStenoView::OnDraw(pDC);
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    // Turned into logical units, since the column widths, rows and text positions below are
    // logical too.
    pDC->DPtoLP(&rc);
    CFont text;
    text.CreateFont(m_nFontHeight, 0, 0, 0, m_nFontWeight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, "Courier New");
    CFont* old = pDC->SelectObject(&text);
    pDC->SetBkMode(TRANSPARENT);
    const int lineHeight = std::max(1, m_nScreenLineHeight);
    const int x = GetKeyCharWidth() / 2 + GetStenoColumnWidthLogical();
    // The export status belongs to the stroke that was current when it was set; once the selection
    // has moved, it is dropped.
    if (m_nExportStatusStroke != m_nRawCurrent)
        m_strExportStatus.Empty();
    if (m_bShowTranslations) {
        const int n = GetRawCount();
        const int first = std::max(0, m_nFirstLine);
        int y = m_nFirstLinePos;
        // The bound counts raw indices from the first line, hidden strokes included, while a
        // hidden stroke takes no row because y is left alone for it.
        for (int i = first; i < n && i < first + m_nStrokesDrawn; ++i) {
            if (!IsStrokeVisible(i))
                continue;
            const CDocTranInfo info = GetTranInfo(i);
            if (!info.GetTranslation().IsEmpty()) {
                pDC->SetTextColor(GetStrokeTextColor(i));
                pDC->TextOut(x, y, info.GetTranslation());
            }
            // Logical y grows upwards here, so going down a row subtracts: from -20 with a height
            // of 16 the next rows are at -36 and -52.
            y -= lineHeight;
        }
    }
    pDC->MoveTo(GetStenoColumnWidthLogical(), rc.top);
    pDC->LineTo(GetStenoColumnWidthLogical(), rc.bottom);
    if (!m_strExportStatus.IsEmpty()) {
        pDC->SetTextColor(RGB(0, 0, 0));
        // Adding a line height to the bottom edge moves up one row, which keeps the text inside
        // the window.
        pDC->TextOut(GetStenoColumnWidthLogical(), rc.bottom + lineHeight, m_strExportStatus);
    }
    // The old font goes back before the local one is destroyed, as a font must not be deleted
    // while a device context has it selected.
    pDC->SelectObject(old);
}
