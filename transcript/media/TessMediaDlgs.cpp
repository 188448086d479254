/*
 * Lays out and runs four dialogs whose templates are registered from code. Three edit settings:
 * these are read from the profile on opening, pass between controls and members in DoDataExchange
 * and are written back on OK, the advanced ones by way of the options dialog. Some parts of the
 * options dialog act at once: the speed slider drives a media thread, and the format choices are
 * stored without waiting for its OK. The fourth dialog only shows numbers stored in it, refreshed
 * by a timer until a message ends it.
 */
#include "TessMediaDlgs.h"

#include "TessAudioSettings.h"
#include "TessMediaThread.h"

#include "afx/profile.h"
#include "audio/msacm.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Each spin button carries UDS_AUTOBUDDY and so attaches to the control created just before it:
// keep it directly after its edit. The lag edit has no ES_NUMBER, as the lag may be negative and
// the minus sign must be typable.
const CDialogTemplateRegistration g_options(
    IDD_TESSMEDIA_OPTIONS,
    CDialogTemplate("Tonelock Properties", 262, 196)
        .GroupBox("Playback", -1, 7, 4, 248, 98)
        .LText("Playback &speed:", -1, 14, 17, 60, 8)
        .Control(AfxControlKind::Trackbar, "", IDC_MEDIA_SPEED_SLIDER, 74, 14, 120, 16, WS_TABSTOP | TBS_AUTOTICKS)
        .LText("1.00", IDC_MEDIA_SPEED_TEXT, 198, 17, 18, 8)
        .PushButton("R&eset", IDC_MEDIA_SPEED_RESET, 218, 14, 32, 14)
        .LText("Playback &lag time (seconds):", -1, 14, 39, 110, 8)
        .Edit(IDC_MEDIA_LAG_TIME, 128, 36, 36, 14, ES_AUTOHSCROLL | WS_TABSTOP)
        .Control(AfxControlKind::SpinButton, "", IDC_MEDIA_LAG_SPIN, 164, 36, 10, 14,
                 UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS)
        .LText("&Pause jump back (seconds):", -1, 14, 57, 110, 8)
        .Edit(IDC_MEDIA_JUMP_BACK, 128, 54, 36, 14, ES_AUTOHSCROLL | WS_TABSTOP)
        .Control(AfxControlKind::SpinButton, "", IDC_MEDIA_JUMP_SPIN, 164, 54, 10, 14,
                 UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS)
        .CheckBox("Scroll &Text", IDC_MEDIA_SCROLL_TEXT, 14, 74, 100, 10, WS_TABSTOP)
        .LText("Highlight colour:", -1, 14, 88, 70, 8)
        .PushButton("choose color", IDC_MEDIA_COLOR, 88, 85, 40, 14, BS_OWNERDRAW | WS_TABSTOP)
        .GroupBox("Recording", -1, 7, 106, 248, 62)
        .CheckBox("Record and Play without a Steno Link", IDC_MEDIA_WITHOUT_LINK, 14, 118, 200, 10, WS_TABSTOP)
        .PushButton("&Record Style", IDC_MEDIA_RECORD_STYLE, 14, 138, 70, 14, WS_TABSTOP)
        .PushButton("Record Format", IDC_MEDIA_RECORD_FORMAT, 96, 138, 70, 14, WS_TABSTOP)
        .PushButton("Advanced", IDC_MEDIA_ADVANCED, 178, 138, 70, 14, WS_TABSTOP)
        .DefPushButton("OK", IDOK, 151, 175, 50, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 205, 175, 50, 14, WS_TABSTOP));

const CDialogTemplateRegistration g_advanced(
    IDD_TESSMEDIA_ADVANCED,
    CDialogTemplate("Advanced Tonelock Options", 200, 90)
        .CheckBox("Show Audio Meter", IDC_MEDIA_AUDIO_METER, 10, 10, 150, 10, WS_TABSTOP)
        .CheckBox("Monitor Recording Data", IDC_MEDIA_MONITOR_DATA, 10, 26, 150, 10, WS_TABSTOP)
        .LText("Monitor &time (milliseconds):", -1, 10, 45, 100, 8)
        .Edit(IDC_MEDIA_MONITOR_TIME, 114, 42, 40, 14, ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP)
        .DefPushButton("OK", IDOK, 89, 69, 50, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 143, 69, 50, 14, WS_TABSTOP));

// WS_GROUP on the first radio button opens the group and WS_GROUP on OK ends it. DDX_Radio counts
// buttons within that group, so the order here fixes the meaning of m_nChoice.
const CDialogTemplateRegistration g_recordFormat(
    IDD_RECORD_FORMAT,
    CDialogTemplate("Record Format", 250, 116)
        .RadioButton("DM file", IDC_RECORD_DM, 10, 10, 80, 10, WS_GROUP | WS_TABSTOP)
        .LText("Tessaly's proprietary recording format.  This provides the best syncing performance.", -1, 24, 22,
               216, 18)
        .RadioButton("WAV file", IDC_RECORD_WAV, 10, 46, 80, 10)
        .LText("A standard wave file.  This may allow your audio to be used by other programs but the syncing is "
               "not as accurate.",
               -1, 24, 58, 216, 24)
        .DefPushButton("OK", IDOK, 139, 95, 50, 14, WS_GROUP | WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 193, 95, 50, 14, WS_TABSTOP));

// There is no button: the window ends through WM_PROGRESS_DONE. SS_NOPREFIX lets an ampersand in a
// stage text show as itself instead of underlining the next letter.
const CDialogTemplateRegistration g_progress(
    IDD_MEDIA_PROGRESS,
    CDialogTemplate("Processing of media files ...", 240, 98)
        .LText("Overall progress", -1, 10, 8, 100, 8)
        .Control(AfxControlKind::Progress, "", IDC_PROGRESS_OVERALL, 10, 18, 220, 10, 0)
        .LText("Stage progress", -1, 10, 34, 100, 8)
        .Control(AfxControlKind::Progress, "", IDC_PROGRESS_STAGE, 10, 44, 220, 10, 0)
        .LText("Stage", -1, 10, 62, 22, 8)
        .LText("0", IDC_PROGRESS_STAGE_NUMBER, 34, 62, 16, 8)
        .LText("of", -1, 52, 62, 10, 8)
        .LText("0", IDC_PROGRESS_STAGE_COUNT, 64, 62, 16, 8)
        .LText("", IDC_PROGRESS_DESCRIPTION, 86, 62, 144, 8, SS_NOPREFIX)
        .LText("Elapsed time:", -1, 10, 80, 50, 8)
        .LText("00:00", IDC_PROGRESS_ELAPSED, 62, 80, 30, 8)
        .LText("Estimated time:", -1, 120, 80, 56, 8)
        .LText("00:00", IDC_PROGRESS_ESTIMATED, 178, 80, 30, 8));

constexpr UINT_PTR kProgressTimer = 1;

// Negative input shows as 00:00. Minutes are not split into hours and may outgrow two digits: 75
// gives 01:15 and 359999 gives 5999:59.
CString MinutesSeconds(long long seconds)
{
    if (seconds < 0)
        seconds = 0;
    CString text;
    text.Format("%02i:%02i", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

}  // namespace

// ---- CTessMediaOptionsDlg ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTessMediaOptionsDlg, CDialog)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_MEDIA_SPEED_SLIDER, &CTessMediaOptionsDlg::OnSpeedCustomDraw)
    ON_BN_CLICKED(IDC_MEDIA_SPEED_RESET, &CTessMediaOptionsDlg::OnReset)
    ON_BN_CLICKED(IDC_MEDIA_COLOR, &CTessMediaOptionsDlg::OnChooseColor)
    ON_BN_CLICKED(IDC_MEDIA_RECORD_STYLE, &CTessMediaOptionsDlg::OnRecordStyle)
    ON_BN_CLICKED(IDC_MEDIA_RECORD_FORMAT, &CTessMediaOptionsDlg::OnRecordFormat)
    ON_BN_CLICKED(IDC_MEDIA_ADVANCED, &CTessMediaOptionsDlg::OnAdvanced)
END_MESSAGE_MAP()

CTessMediaOptionsDlg::CTessMediaOptionsDlg(CTranscriptDoc*, CWnd* pParent) : CDialog(IDD_TESSMEDIA_OPTIONS, pParent) {}

double CTessMediaOptionsDlg::GetPlaybackSpeed() const
{
    return CTessMediaThread::SpeedFactorOfPosition(std::clamp(m_nSpeedPosition, 0, 100));
}

bool CTessMediaOptionsDlg::IsRecommendedFormat(const WAVEFORMATEX* pwfx)
{
    return pwfx && pwfx->wFormatTag == WAVE_FORMAT_GSM610 && pwfx->nSamplesPerSec == 11025;
}

void CTessMediaOptionsDlg::FormatWarning()
{
    AfxMessageBox(CString("The recording style you have selected is not ") + "Veltrane recommended recording style " +
                  "and may result in adverse performance." + "\n\n" + "Veltrane recommended recording style is:" + "\n" +
                  "GSM 6.10, 11.025 kHz mono");
}

// Loads the profile values before the base class call, because that call runs DoDataExchange,
// which fills the controls from the members and attaches m_slider. The slider can be used only
// after it. Speed position, highlight colour, the steno link box and the button visibility are not
// loaded here and keep what the members held before the dialog opened.
BOOL CTessMediaOptionsDlg::OnInitDialog()
{
    CAppProfile* app = AfxGetAppProfile();
    m_bAudioMeter = static_cast<int>(app->GetProfileInt("TessAudio", "AudioMeter", 1));
    m_bMonitorRecordData = static_cast<int>(app->GetProfileInt("TessAudio", "MonitorRecordData", 0));
    m_nMonitorTime = static_cast<int>(app->GetProfileInt("TessAudio", "MonitorTime", 500));
    m_nPlaybackLagTime = static_cast<int>(app->GetProfileInt("GeneralOptions", "PlaybackLagTime", 2));
    m_nPauseJumpBack = static_cast<int>(app->GetProfileInt("TessAudio", "PauseJumpBack", 2));
    m_bScrollText = tessaudio::ScrollCaret();
    CDialog::OnInitDialog();

    // These ranges match the limits in DoDataExchange, so the arrows cannot produce a number that
    // OK then rejects.
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_MEDIA_LAG_SPIN)))
        spin->SetRange32(-100, 100);
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_MEDIA_JUMP_SPIN)))
        spin->SetRange32(0, 100);
    // The font is a member because the edits go on using it after this method returns; a local one
    // would be destroyed under them.
    m_editFont.CreateFont(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Arial");
    for (int id : {IDC_MEDIA_LAG_TIME, IDC_MEDIA_JUMP_BACK})
        if (CWnd* edit = GetDlgItem(id))
            edit->SetFont(&m_editFont);
    for (int id : {IDC_MEDIA_RECORD_STYLE, IDC_MEDIA_RECORD_FORMAT, IDC_MEDIA_ADVANCED})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(m_bShowRecordingButtons ? SW_SHOW : SW_HIDE);
    m_slider.SetRange(0, 100);
    m_slider.SetPos(m_nSpeedPosition);
    m_strSpeed.Format("%2.2f", GetPlaybackSpeed());
    SetDlgItemText(IDC_MEDIA_SPEED_TEXT, m_strSpeed);
    UpdateData(FALSE);
    return TRUE;
}

// Runs in both directions. Each DDV call directly follows the DDX call of the same field, so that
// a rejected number puts the focus back in its own edit.
void CTessMediaOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MEDIA_SPEED_SLIDER, m_slider);
    DDX_Text(pDX, IDC_MEDIA_LAG_TIME, m_nPlaybackLagTime);
    DDV_MinMaxInt(pDX, m_nPlaybackLagTime, -100, 100);
    DDX_Text(pDX, IDC_MEDIA_JUMP_BACK, m_nPauseJumpBack);
    DDV_MinMaxInt(pDX, m_nPauseJumpBack, 0, 100);
    DDX_Check(pDX, IDC_MEDIA_SCROLL_TEXT, m_bScrollText);
    DDX_Check(pDX, IDC_MEDIA_WITHOUT_LINK, m_bWithoutLink);
    if (pDX->m_bSaveAndValidate && m_slider.GetSafeHwnd())
        m_nSpeedPosition = m_slider.GetPos();
}

// Custom draw notices arrive whenever the slider repaints, so this follows a drag, a key or a
// click alike. The new speed goes to the media thread at once, without waiting for OK.
void CTessMediaOptionsDlg::OnSpeedCustomDraw(NMHDR*, LRESULT* pResult)
{
    if (m_slider.GetSafeHwnd())
        m_nSpeedPosition = m_slider.GetPos();
    m_strSpeed.Format("%2.2f", GetPlaybackSpeed());
    SetDlgItemText(IDC_MEDIA_SPEED_TEXT, m_strSpeed);
    if (m_pMediaThread)
        m_pMediaThread->SetPlaybackSpeed(GetPlaybackSpeed());
    if (pResult)
        *pResult = 0;
}

void CTessMediaOptionsDlg::OnReset()
{
    m_nSpeedPosition = 50;
    m_slider.SetPos(50);
    m_strSpeed = "1.00";
    SetDlgItemText(IDC_MEDIA_SPEED_TEXT, m_strSpeed);
    if (m_pMediaThread)
        m_pMediaThread->SetPlaybackSpeed(1.0);
}

void CTessMediaOptionsDlg::OnChooseColor()
{
    CColorDialog dlg(m_highlightColor, CC_RGBINIT | CC_FULLOPEN, this);
    dlg.DoModal();
    m_highlightColor = dlg.GetColor();
    if (CWnd* button = GetDlgItem(IDC_MEDIA_COLOR))
        button->Invalidate();
}

// The colour button is owner-drawn: a plain fill with the current colour is all it shows, and its
// caption is not drawn. Other controls go to the base class.
void CTessMediaOptionsDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (nIDCtl != IDC_MEDIA_COLOR || lpDrawItemStruct == nullptr) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    pDC->FillSolidRect(&lpDrawItemStruct->rcItem, m_highlightColor);
}

// Lets the user pick a recording format in the system's chooser, starting from the stored one, and
// writes the choice to the profile straight away, whatever later ends the options dialog.
void CTessMediaOptionsDlg::OnRecordStyle()
{
    DWORD maxSize = 0;
    acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &maxSize);
    std::vector<BYTE> buffer(std::max<DWORD>(maxSize, sizeof(GSM610WAVEFORMAT)), 0);
    LPBYTE stored = nullptr;
    UINT storedBytes = 0;
    // Stored bytes are used only when they hold at least a whole WAVEFORMATEX and fit the buffer;
    // otherwise the GSM default is built.
    if (AfxGetAppProfile()->GetProfileBinary("TessAudio", "RecordFormat", &stored, &storedBytes) && storedBytes >= sizeof(WAVEFORMATEX) &&
        storedBytes <= buffer.size()) {
        std::memcpy(buffer.data(), stored, storedBytes);
    } else {
        auto* gsm = reinterpret_cast<GSM610WAVEFORMAT*>(buffer.data());
        // GSM 6.10 packs 320 samples into a block of 65 bytes, so 11025 samples per second need
        // 11025 * 65 / 320 = 2239 bytes per second. The final 2 is the size of the extra field,
        // wSamplesPerBlock.
        gsm->wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
        gsm->wSamplesPerBlock = 320;
    }
    // GetProfileBinary hands over an array that the caller frees; deleting a null pointer does
    // nothing.
    delete[] stored;

    ACMFORMATCHOOSE fc;
    fc.hwndOwner = GetSafeHwnd();
    fc.pwfx = reinterpret_cast<WAVEFORMATEX*>(buffer.data());
    fc.cbwfx = static_cast<DWORD>(buffer.size());
    fc.fdwStyle = ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT;
    fc.fdwEnum = ACM_FORMATENUMF_INPUT;
    fc.pszTitle = "Pick a recording style";
    const char* text = nullptr;
    switch (acmFormatChoose(&fc)) {
    case MMSYSERR_NOERROR: {
        const auto* chosen = reinterpret_cast<const WAVEFORMATEX*>(buffer.data());
        if (!IsRecommendedFormat(chosen))
            FormatWarning();
        // PCM takes the bare 18 bytes, as its cbSize carries no meaning; other formats add their
        // extra bytes, so GSM 6.10 gives 18 + 2 = 20. The minimum keeps the write inside the
        // buffer.
        const UINT bytes = chosen->wFormatTag == WAVE_FORMAT_PCM ? 18u : 18u + chosen->cbSize;
        AfxGetAppProfile()->WriteProfileBinary("TessAudio", "RecordFormat", buffer.data(), std::min<UINT>(bytes, static_cast<UINT>(buffer.size())));
        return;
    }
    case MMSYSERR_INVALHANDLE: text = "Invalid Handle"; break;
    case MMSYSERR_NODRIVER: text = "No Driver"; break;
    case MMSYSERR_INVALFLAG: text = "Invalid Flag"; break;
    case MMSYSERR_INVALPARAM: text = "Invalid Parameter"; break;
    case ACMERR_NOTPOSSIBLE: text = "Not Possible"; break;
    default: return;
    }
    AfxMessageBox(text);
}

void CTessMediaOptionsDlg::OnRecordFormat()
{
    CRecordFormatDlg dlg(this);
    dlg.DoModal();
}

// The advanced dialog works on copies and gives them back only on its own OK. They reach the
// profile when OnOK of this dialog runs, so cancelling either one leaves the stored values as they
// were.
void CTessMediaOptionsDlg::OnAdvanced()
{
    CTessMediaAdvancedDlg dlg(this);
    dlg.m_bAudioMeter = m_bAudioMeter;
    dlg.m_bMonitorRecordData = m_bMonitorRecordData;
    dlg.m_nMonitorTime = m_nMonitorTime;
    if (dlg.DoModal() == IDOK) {
        m_bAudioMeter = dlg.m_bAudioMeter;
        m_bMonitorRecordData = dlg.m_bMonitorRecordData;
        m_nMonitorTime = dlg.m_nMonitorTime;
    }
}

void CTessMediaOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CAppProfile* app = AfxGetAppProfile();
    app->WriteProfileInt("TessAudio", "AudioMeter", m_bAudioMeter);
    app->WriteProfileInt("TessAudio", "MonitorRecordData", m_bMonitorRecordData);
    app->WriteProfileInt("TessAudio", "MonitorTime", m_nMonitorTime);
    app->WriteProfileInt("TessAudio", "TonelockWithoutLink", m_bWithoutLink);
    app->WriteProfileInt("GeneralOptions", "PlaybackLagTime", m_nPlaybackLagTime);
    app->WriteProfileInt("TessAudio", "PauseJumpBack", m_nPauseJumpBack);
    tessaudio::WriteScrollCaret(m_bScrollText);
    EndDialog(IDOK);
}

// ---- CTessMediaAdvancedDlg ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTessMediaAdvancedDlg, CDialogEx)
END_MESSAGE_MAP()

CTessMediaAdvancedDlg::CTessMediaAdvancedDlg(CWnd* pParent) : CDialogEx(IDD_TESSMEDIA_ADVANCED, pParent) {}

void CTessMediaAdvancedDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_MEDIA_AUDIO_METER, m_bAudioMeter);
    DDX_Check(pDX, IDC_MEDIA_MONITOR_DATA, m_bMonitorRecordData);
    DDX_Text(pDX, IDC_MEDIA_MONITOR_TIME, m_nMonitorTime);
    DDV_MinMaxInt(pDX, m_nMonitorTime, 0, 1000);
}

// ---- CRecordFormatDlg --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRecordFormatDlg, CDialog)
END_MESSAGE_MAP()

CRecordFormatDlg::CRecordFormatDlg(CWnd* pParent) : CDialog(IDD_RECORD_FORMAT, pParent) {}

// The choice is set before the base class call, which runs DoDataExchange and selects the radio
// button. Only .WAV, in any letter case, selects the wave file; any other stored text counts as
// DM.
BOOL CRecordFormatDlg::OnInitDialog()
{
    m_strExtension = AfxGetAppProfile()->GetProfileString("TessAudio", "RecordFileFormat", ".DM");
    m_nChoice = m_strExtension.CompareNoCase(".WAV") == 0 ? 1 : 0;
    return CDialog::OnInitDialog();
}

void CRecordFormatDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_RECORD_DM, m_nChoice);
}

void CRecordFormatDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strExtension = m_nChoice == 1 ? ".WAV" : ".DM";
    AfxGetAppProfile()->WriteProfileString("TessAudio", "RecordFileFormat", m_strExtension);
    EndDialog(IDOK);
}

// ---- CProgressDlg ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
    ON_WM_TIMER()
    ON_MESSAGE(WM_PROGRESS_DONE, &CProgressDlg::OnDone)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* pParent) : CDialog(IDD_MEDIA_PROGRESS, pParent)
{
    Reset();
}

// Also clears the stage count, so SetNumStages must come after it. Both clocks start here, so the
// elapsed time counts from the last reset.
void CProgressDlg::Reset()
{
    m_nStage = m_nStages = m_nErrCode = 0;
    m_nStageStart = m_nStagePos = m_nStageEnd = 0;
    m_strStage.Empty();
    m_dwResetTick = m_dwStageTick = GetTickCount();
}

// Only stores values; the timer shows them. The stage number goes up before the work of the stage,
// so it counts from 1 and UpdateProgress takes m_nStage - 1 as the finished stages. The stage
// clock restarts for the estimate.
void CProgressDlg::BeginStage(const CString& text, LONGLONG start, LONGLONG end)
{
    m_strStage = text;
    ++m_nStage;
    m_nStagePos = start;
    m_nStageStart = start;
    m_nStageEnd = end;
    m_dwStageTick = GetTickCount();
}

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTimer(kProgressTimer, 100);
    return TRUE;
}

void CProgressDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kProgressTimer)
        UpdateProgress();
}

void CProgressDlg::UpdateProgress()
{
    CString text;
    text.Format("%d", m_nStage);
    SetDlgItemText(IDC_PROGRESS_STAGE_NUMBER, text);
    text.Format("%d", m_nStages);
    SetDlgItemText(IDC_PROGRESS_STAGE_COUNT, text);
    const DWORD now = GetTickCount();
    // Unsigned subtraction gives the right span even when the tick count has wrapped past zero
    // between the two readings.
    SetDlgItemText(IDC_PROGRESS_ELAPSED, MinutesSeconds(static_cast<long long>((now - m_dwResetTick) / 1000)));

    // The bar's range is 32-bit: a larger stage is scaled down to a tenth of it.
    double start = static_cast<double>(m_nStageStart), position = static_cast<double>(m_nStagePos),
           end = static_cast<double>(m_nStageEnd);
    if (m_nStageEnd > 2147483647LL) {
        // The three values share one factor, so the bar keeps its proportions. An end of
        // 4294967294 is scaled by 0.05 and cast to 214748364.
        const double scale = 2147483647.0 / end * 0.1;
        start *= scale;
        position *= scale;
        end *= scale;
    }
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS_STAGE))) {
        bar->SetRange32(static_cast<int>(start), static_cast<int>(end));
        bar->SetPos(static_cast<int>(position));
    }
    const double span = static_cast<double>(m_nStageEnd - m_nStageStart);
    const double done = static_cast<double>(m_nStagePos - m_nStageStart);
    const double fraction = span != 0 ? done / span : 0.0;
    // Finished stages plus the fraction of the current one, each stage weighing the same: half way
    // through stage 2 of 4 gives (1 + 0.5) * 100 / 4 = 37.5, shown as 37.
    const double overall = m_nStages > 0 ? (std::max(m_nStage - 1, 0) + fraction) * 100.0 / m_nStages : 0.0;
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS_OVERALL))) {
        bar->SetRange32(0, 100);
        bar->SetPos(static_cast<int>(std::clamp(overall, 0.0, 100.0)));
    }
    const double w = static_cast<double>((now - m_dwStageTick) / 1000);
    // Assumes an even pace: the expected total time minus the time spent, rounded. With 25 of 100
    // done in 10 seconds, 100 / 25 * 10 - 10 + 0.5 = 30.5, shown as 30 seconds.
    double remaining = done != 0 ? span / done * w - w + 0.5 : 0.0;
    if (!(remaining > 0))
        remaining = 0;
    SetDlgItemText(IDC_PROGRESS_ESTIMATED, MinutesSeconds(static_cast<long long>(std::min(remaining, 359999.0))));
    const bool flushing = m_nStageEnd != m_nStageStart && static_cast<double>(m_nStagePos) >= 0.999 * static_cast<double>(m_nStageEnd);
    SetDlgItemText(IDC_PROGRESS_DESCRIPTION, flushing ? CString("Flushing data") : m_strStage);
}

// The timer stops first, so that no further tick is set off once the dialog is ending.
LRESULT CProgressDlg::OnDone(WPARAM, LPARAM)
{
    KillTimer(kProgressTimer);
    EndDialog(1);
    return 0;
}
