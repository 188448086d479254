/*
 * Lists the named passages of a transcript browser view and lets the user jump to one, play,
 * pause, stop or delete it. The list holds names only: choosing one looks its entry up in the
 * view, selects the passage there and sets the time at which index playback ends. The view owns
 * the entries and does the audio work, and the handlers do nothing with it when it is null. A
 * timer keeps the Pause button in step with the view, and the window's place is kept in the
 * profile between uses.
 */
#include "AudioIndexDlg.h"

#include "AudioIndexEntry.h"
#include "TranscriptBrowserView.h"
#include "afx/profile.h"
#include "model/TranscriptDoc.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

namespace {

const char kSection[] = "Audio Index";

// LBS_SORT puts the names in their own order, so a list index is no index into the view's array.
// The three buttons without text get their icons in OnInitDialog.
const CDialogTemplateRegistration g_audioIndex(IDD_AUDIO_INDEX,
    CDialogTemplate("Audio/Subject Index", 186, 150)
        .ListBox(IDC_AUDIO_INDEX_LIST, 7, 7, 172, 112, WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY)
        .PushButton("", IDC_AUDIO_INDEX_PLAY, 7, 127, 22, 16, WS_TABSTOP)
        .PushButton("", IDC_AUDIO_INDEX_PAUSE, 32, 127, 22, 16, WS_TABSTOP)
        .PushButton("", IDC_AUDIO_INDEX_STOP, 57, 127, 22, 16, WS_TABSTOP)
        .PushButton("&Del", IDC_AUDIO_INDEX_DELETE, 87, 128, 42, 14, WS_TABSTOP)
        .PushButton("&Close", IDCANCEL, 137, 128, 42, 14, WS_TABSTOP));

// Does nothing if the control is missing or isn't a push button.
void SetIcon(CWnd* pDlg, int nID, QStyle::StandardPixmap icon, const char* tip)
{
    CWnd* w = pDlg->GetDlgItem(nID);
    if (auto* button = w ? qobject_cast<QPushButton*>(w->GetWidget()) : nullptr) {
        button->setIcon(QApplication::style()->standardIcon(icon));
        button->setToolTip(tip);
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CAudioIndexDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_AUDIO_INDEX_LIST, &CAudioIndexDlg::OnSelChangeList)
    ON_BN_CLICKED(IDC_AUDIO_INDEX_PLAY, &CAudioIndexDlg::OnPlay)
    ON_BN_CLICKED(IDC_AUDIO_INDEX_PAUSE, &CAudioIndexDlg::OnPause)
    ON_BN_CLICKED(IDC_AUDIO_INDEX_STOP, &CAudioIndexDlg::OnStop)
    ON_BN_CLICKED(IDC_AUDIO_INDEX_DELETE, &CAudioIndexDlg::OnDelete)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CAudioIndexDlg::CAudioIndexDlg(CTranscriptBrowserView* pView) : CDialog(IDD_AUDIO_INDEX, pView), m_pView(pView) {}

BOOL CAudioIndexDlg::Create(CWnd* pParent)
{
    return CDialog::Create(IDD_AUDIO_INDEX, pParent != nullptr ? pParent : m_pView);
}

BOOL CAudioIndexDlg::DestroyWindow()
{
    // Destroying may be asked for when there is no window, hence the handle check. Clearing
    // m_nTimer keeps the timer from being killed twice when OnCancel came first.
    if (m_nTimer != 0 && GetSafeHwnd() != nullptr)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    return CDialog::DestroyWindow();
}

void CAudioIndexDlg::OnCancel()
{
    if (m_nTimer != 0)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    CDialog::OnCancel();
}

BOOL CAudioIndexDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list has to be attached to its control before names can be added through m_list.
    m_list.SubclassDlgItem(IDC_AUDIO_INDEX_LIST, this);
    SetIcon(this, IDC_AUDIO_INDEX_PLAY, QStyle::SP_MediaPlay, "Play");
    SetIcon(this, IDC_AUDIO_INDEX_STOP, QStyle::SP_MediaStop, "Stop");
    SetIcon(this, IDC_AUDIO_INDEX_PAUSE, QStyle::SP_MediaPause, "Pause");
    if (m_pView != nullptr)
        for (INT_PTR i = 0; i < m_pView->m_arrAudioIndex.GetSize(); ++i)
            m_list.AddString(m_pView->m_arrAudioIndex[i].GetName());
    CAppProfile* profile = AfxGetAppProfile();
    const int x = static_cast<int>(profile->GetProfileInt(kSection, "Spacing X", -1));
    const int y = static_cast<int>(profile->GetProfileInt(kSection, "Spacing Y", -1));
    // The default of -1 means that no place was saved, so any negative coordinate leaves the
    // dialog where it opened. Only the corner is stored: 100, 50 with a window of 300 by 250 gives
    // the rectangle 100, 50, 400, 300, used only if it fits the virtual screen.
    if (x >= 0 && y >= 0) {
        CRect rc;
        GetWindowRect(&rc);
        const CRect placed(x, y, x + rc.Width(), y + rc.Height());
        if (AfxFitsVirtualScreen(placed))
            MoveWindow(&placed);
    }
    // Cleared only after the window is placed, so that OnMove doesn't save the moves made while
    // the dialog opens.
    m_bInitializing = 0;
    m_nTimer = SetTimer(AUDIO_INDEX_TIMER, 100, nullptr);
    // Called once directly so the buttons are right at once, not after the first 100 ms.
    OnTimer(AUDIO_INDEX_TIMER);
    return TRUE;
}

void CAudioIndexDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    if (m_bInitializing || GetSafeHwnd() == nullptr)
        return;
    CRect rc;
    GetWindowRect(&rc);
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kSection, "Spacing X", rc.left);
    profile->WriteProfileInt(kSection, "Spacing Y", rc.top);
}

void CAudioIndexDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != AUDIO_INDEX_TIMER) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (CWnd* w = GetDlgItem(IDC_AUDIO_INDEX_PLAY))
        w->EnableWindow(TRUE);
    if (CWnd* w = GetDlgItem(IDC_AUDIO_INDEX_PAUSE))
        w->EnableWindow(m_pView != nullptr && m_pView->CanPauseAudio());
    if (CWnd* w = GetDlgItem(IDC_AUDIO_INDEX_STOP))
        w->EnableWindow(TRUE);
}

void CAudioIndexDlg::OnSelChangeList()
{
    const int i = m_list.GetCurSel();
    if (i < 0 || m_pView == nullptr)
        return;
    CString name;
    m_list.GetText(i, name);
    if (name.IsEmpty())
        return;
    const CAudioIndexEntry entry = m_pView->FindAudioIndexEntry(name);
    // A different name in the returned entry means that the view has no such passage.
    if (entry.GetName() != name)
        return;
    CTranscriptDoc* pDoc = m_pView->GetDocument();
    if (pDoc == nullptr)
        return;
    CDocPosition start = entry.GetStartPos(), end = entry.GetEndPos();
    // The view moves only if both ends still lie in the document; the caret goes to the start of
    // the passage.
    if (pDoc->IsPosValid(start) && pDoc->IsPosValid(end)) {
        m_pView->m_posSelStart = m_pView->m_posCaret = start;
        m_pView->m_posSelEnd = end;
        m_pView->CenterOnPosition(start);
    }
    // Playback from the index stops at the first stroke after the passage.
    CDocPosition link = end;
    const int nSlot = pDoc->FindStenoLinkPos(link, 1);
    // If no linked stroke is found after the passage, the end time is left as it was.
    if (nSlot >= 0) {
        int nFirst = -1, nCount = 0;
        pDoc->LineGetStenoLink(link, nSlot, nFirst, nCount);
        if (nFirst >= 0 && nFirst < pDoc->GetNumStrokes())
            m_pView->SetIndexEndTime(pDoc->GetStroke(nFirst).GetTimeStamp());
    }
}

void CAudioIndexDlg::OnPlay()
{
    if (m_pView != nullptr)
        m_pView->OnAudioIndexPlay();
}

void CAudioIndexDlg::OnPause()
{
    if (m_pView != nullptr)
        m_pView->PauseAudio();
}

void CAudioIndexDlg::OnStop()
{
    if (m_pView != nullptr)
        m_pView->StopAudio();
}

void CAudioIndexDlg::OnDelete()
{
    const int i = m_list.GetCurSel();
    if (i < 0 || m_pView == nullptr)
        return;
    CString name;
    // The name is read before the row goes, because afterwards the same index would mean the next
    // row. The view's entry is then removed by that name and the index saved at once.
    m_list.GetText(i, name);
    m_list.DeleteString(i);
    m_pView->RemoveAudioIndexEntry(name);
    m_pView->SaveAudioIndex();
}
