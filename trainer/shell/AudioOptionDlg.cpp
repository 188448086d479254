/*
 * Runs the audio volume dialog: a tabbed modal window that owns the mixer and a child page, which
 * records from the chosen device to drive a level meter. Buffers filled on the device's thread
 * come back as posted messages, so measuring, calibrating and requeueing happen on the window's
 * thread. Slider moves reach the mixer through redraw notices, while a 10 ms timer carries mixer
 * changes back to the sliders. Recording has to stop before the page's window and buffers go away;
 * the stop may be repeated, and both dialogs call it while closing.
 */
#include "AudioOptionDlg.h"

#include "MainFrm.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"
#include "settings/TessalyData.h"

#include "afx/profile.h"
#include "afx/ui_service.h"

#include <QProgressBar>
#include <QSlider>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr UINT kTimerSync = 1;
// Posted by WaveInProc with the address of the finished WAVEHDR in lParam, and picked up in
// WindowProc before the base class sees it.
constexpr UINT WM_AUDIO_BUFFER_DONE = WM_APP + 0x175;
const char kAudio[] = "TessAudio";

const CDialogTemplateRegistration g_tab(IDD_AUDIO_OPTIONS,
    // The tab's area holds the whole page (placed 28 units down, 160 high: its last line is the
    // explanation shown without a mixer), the buttons below it.
    CDialogTemplate("Audio Volume", 232, 216)
        .LText("", IDC_AUDIO_TAB, 4, 4, 224, 188)
        .DefPushButton("OK", IDOK, 120, 197, 50, 14)
        .PushButton("Cancel", IDCANCEL, 175, 197, 50, 14));

// WS_CHILD lets this template be embedded in the tab dialog, which positions it in code. The space
// to the right of the microphone slider is left for the meter that OnInitDialog creates.
const CDialogTemplateRegistration g_volume(IDD_AUDIO_OPTION_VOLUME,
    CDialogTemplate("", 214, 160)
        .Style(WS_CHILD | DS_SETFONT)
        .GroupBox(" &Volume Control ", -1, 4, 2, 70, 104)
        .Control(AfxControlKind::Trackbar, "", IDC_AUDIO_SPEAKER, 26, 14, 24, 70, TBS_VERT | TBS_NOTICKS | WS_TABSTOP)
        .PushButton("&Test Volume", IDC_AUDIO_TEST, 11, 87, 56, 14, WS_TABSTOP)
        .GroupBox(" &Microphone ", -1, 82, 2, 126, 104)
        .Control(AfxControlKind::Trackbar, "", IDC_AUDIO_MICROPHONE, 94, 14, 24, 70, TBS_VERT | TBS_NOTICKS | WS_TABSTOP)
        .PushButton("&Calibrate", IDC_AUDIO_CALIBRATE, 145, 87, 56, 14, WS_TABSTOP)
        .LText("Recording Device", -1, 4, 112, 70, 10)
        .ComboBox(IDC_AUDIO_DEVICE, 4, 123, 204, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .LText("", IDC_AUDIO_NO_MIXER, 4, 142, 204, 16));

const CDialogTemplateRegistration g_backup(IDD_AUDIO_OPTION_BACKUP,
    CDialogTemplate("", 214, 60)
        .Style(WS_CHILD | DS_SETFONT)
        .CheckBox("Back&up audio", IDC_AUDIO_BACKUP, 4, 6, 100, 10, WS_TABSTOP)
        .LText("Location", -1, 4, 24, 60, 10)
        .Edit(IDC_AUDIO_BACKUP_DIR, 4, 36, 150, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .PushButton("&Browse...", IDC_AUDIO_BACKUP_BROWSE, 158, 36, 50, 14, WS_TABSTOP));

// The name a device is listed by: cut before the first "(", trimmed.
CString DeviceLabel(const char* name)
{
    CString s(name);
    const int paren = s.Find('(');
    if (paren >= 0)
        s = s.Left(paren);
    s.Trim();
    return s;
}

// One format serves both the capture and the test tone. The derived fields must agree: 1 channel
// of 16 bits gives a block of 2 bytes, and 8000 blocks a second give 16000 bytes, so a 1200-byte
// buffer holds 600 samples, or 75 ms.
WAVEFORMATEX RecordingFormat()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 8000;
    f.nAvgBytesPerSec = 16000;
    f.nBlockAlign = 2;
    f.wBitsPerSample = 16;
    f.cbSize = 0;
    return f;
}

}  // namespace

// ---- the tab dialog ----

CAudioOptionDlg::CAudioOptionDlg(CWnd* pParent)
    : CDialog(IDD_AUDIO_OPTIONS, pParent), m_bMixerWorking(m_mixer.IsInitialized() ? TRUE : FALSE)
{
}

// OnDestroy empties m_pages, so this loop finds pages just when the dialog's window did not go
// through it. The mixer is a member and still exists while the pages are deleted.
CAudioOptionDlg::~CAudioOptionDlg()
{
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it)
        delete *it;
}

void CAudioOptionDlg::Trace(const CString& strText)
{
    if (CTessalyData(0x2001F).GetDebugMode() == 11)
        AfxMessageBox(strText, MB_OK);
}

BOOL CAudioOptionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* area = GetDlgItem(IDC_AUDIO_TAB);
    CRect rc;
    area->GetWindowRect(&rc);
    ScreenToClient(&rc);
    m_pTabs = new QTabBar(GetWidget());
    m_pTabs->setObjectName("audioTabs");
    m_pTabs->addTab("Audio Volume");
    m_pTabs->setGeometry(rc.left, rc.top, rc.Width(), m_pTabs->sizeHint().height());
    m_pTabs->show();
    // Connected after addTab because Qt emits currentChanged when the first tab goes in, and no
    // page exists at that point. With the tab bar as context object, the connection ends when the
    // bar is deleted.
    QObject::connect(m_pTabs, &QTabBar::currentChanged, m_pTabs, [this](int i) { ShowPage(i); });

    auto* page = new CAudioOptionVolumeDlg(this);
    // The page is owned through m_pages even if Create fails, which is why the later loops test
    // GetSafeHwnd before touching a window.
    m_pages.push_back(page);
    if (page->Create(this)) {
        // MapDialogRect turns the dialog units into pixels. Just the corner is used, since the
        // page keeps the size its own template gave it.
        CRect at(9, 28, 9, 28);
        MapDialogRect(&at);
        CRect pr;
        page->GetWindowRect(&pr);
        page->MoveWindow(at.left, at.top, pr.Width(), pr.Height());
        page->ShowWindow(SW_SHOW);
    }
    return TRUE;
}

void CAudioOptionDlg::ShowPage(int nIndex)
{
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i)
        if (m_pages[i]->GetSafeHwnd())
            m_pages[i]->ShowWindow(i == nIndex ? SW_SHOW : SW_HIDE);
}

// Called before EndDialog and again in OnDestroy. The second pass finds the page's recording flag
// down and does nothing. The cast passes over pages of other types.
void CAudioOptionDlg::StopMeters()
{
    for (int i = static_cast<int>(m_pages.size()) - 1; i >= 0; --i) {
        CString s;
        s.Format("Audio Dialog Stop Mic %d", i);
        Trace(s);
        if (auto* v = dynamic_cast<CAudioOptionVolumeDlg*>(m_pages[i]))
            v->StopLevelMeter();
    }
}

void CAudioOptionDlg::OnOK()
{
    Trace("Audio Dialog OK 1");
    StopMeters();
    Trace("Audio Dialog OK 2");
    EndDialog(IDOK);
    Trace("Audio Dialog OK 3");
}

void CAudioOptionDlg::OnCancel()
{
    Trace("Audio Dialog Cancel 1");
    StopMeters();
    Trace("Audio Dialog Cancel 2");
    EndDialog(IDCANCEL);
    Trace("Audio Dialog Cancel 3");
}

void CAudioOptionDlg::OnDestroy()
{
    Trace("Audio Dialog Destroy 1");
    StopMeters();
    Trace("Audio Dialog Destroy 2");
    // Each page's window goes before its object, because DestroyWindow runs the page's own
    // OnDestroy, which works on its members. Clearing the list afterwards keeps the destructor
    // from deleting the same pointers again.
    for (int i = static_cast<int>(m_pages.size()) - 1; i >= 0; --i) {
        CString s;
        s.Format("Audio Dialog Destroy Loop %d", i);
        Trace(s);
        if (m_pages[i]->GetSafeHwnd())
            m_pages[i]->DestroyWindow();
        delete m_pages[i];
    }
    m_pages.clear();
    Trace("Audio Dialog Destroy End");
    CDialog::OnDestroy();
}

// ---- the volume page ----

CAudioOptionVolumeDlg::CAudioOptionVolumeDlg(CAudioOptionDlg* pParent)
    : CDialog(IDD_AUDIO_OPTION_VOLUME, pParent), m_pOwner(pParent)
{
    // The buffers are sized once, so the addresses handed to the device in lpData stay valid while
    // it records.
    for (auto& d : m_data)
        d.assign(kBufferBytes, 0);
}

CAudioOptionVolumeDlg::~CAudioOptionVolumeDlg()
{
    // Covers a page deleted without its OnDestroy having run. Both stops return at once when their
    // device is not open.
    StopLevelMeter();
    StopTestSound();
}

BOOL CAudioOptionVolumeDlg::Create(CWnd* pParent) { return CDialog::Create(IDD_AUDIO_OPTION_VOLUME, pParent); }

long CAudioOptionVolumeDlg::MeasureLevel(const short* pSamples, int nBytes, long nMax)
{
    long long sum = 0;
    // Samples are widened to int, where the absolute value of -32768 fits. Half of nBytes is the
    // sample count, and an empty buffer gives level 0.
    for (int i = 0; i < nBytes / 2; ++i)
        sum += std::abs(static_cast<int>(pSamples[i]));
    // The division comes first, so sums below 1200 read as 0. A full buffer of 600 samples at
    // amplitude 1000 sums to 600000, which gives 500 * 65 = 32500.
    const long long level = sum / kBufferBytes * 65;
    return static_cast<long>(std::min<long long>(level, nMax));
}

int CAudioOptionVolumeDlg::ReadDeviceId()
{
    // Wave ids run from 0 to the device count less one: with two devices, a stored 2 falls back to
    // -1, as happens when a device has been unplugged since.
    const int id = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kAudio, "Recording Device ID", -1));
    if (id < 0 || id >= static_cast<int>(waveInGetNumDevs()))
        return -1;
    return id;
}

void CAudioOptionVolumeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AUDIO_SPEAKER, m_speaker);
    DDX_Control(pDX, IDC_AUDIO_MICROPHONE, m_microphone);
    DDX_Control(pDX, IDC_AUDIO_DEVICE, m_devices);
}

BOOL CAudioOptionVolumeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nDeviceId = ReadDeviceId();
    FillDevices();

    // The meter stands beside the microphone slider, in its group.
    CRect rc(124, 14, 136, 84);
    MapDialogRect(&rc);
    m_meter.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_AUDIO_METER);
    if (auto* bar = qobject_cast<QProgressBar*>(m_meter.GetWidget()))
        bar->setOrientation(Qt::Vertical);

    // Slider positions are negated levels: the range runs from -maximum to 0, so a level of 40000
    // sits at -40000, and moving towards the range's minimum raises the volume. A negative reading
    // from the mixer is taken as 0 here.
    CMixer& mixer = m_pOwner->GetMixer();
    if (m_pOwner->IsMixerWorking()) {
        m_speaker.SetRange(-mixer.GetMaximalVolume(), 0);
        m_microphone.SetRange(-mixer.GetMaximalMicrophoneVolume(), 0);
        m_speaker.SetPos(-std::max(0L, mixer.GetVolume()));
        m_microphone.SetPos(-std::max(0L, mixer.GetMicrophoneVolume()));
        // Arrow keys step a 32nd of the maximum, page keys a tenth; a held thumb stops the sync.
        for (CSliderCtrl* slider : {&m_speaker, &m_microphone}) {
            auto* s = qobject_cast<QSlider*>(slider->GetWidget());
            if (!s)
                continue;
            // With a maximum of 65535 the single step is 2047 and the page step 6553.
            const long max = slider == &m_speaker ? mixer.GetMaximalVolume() : mixer.GetMaximalMicrophoneVolume();
            s->setSingleStep(static_cast<int>(max / 32));
            s->setPageStep(static_cast<int>(max / 10));
            QObject::connect(s, &QSlider::sliderPressed, s, [this] { m_bDragging = TRUE; });
            QObject::connect(s, &QSlider::sliderReleased, s, [this] { m_bDragging = FALSE; });
        }
        m_meter.SetRange32(0, mixer.GetMaximalMicrophoneVolume());
    } else {
        // Without a mixer the device list stays usable and a choice is still stored, but
        // StartLevelMeter returns before it opens a device.
        m_speaker.SetRange(0, 0);
        m_microphone.SetRange(0, 0);
        for (int id : {IDC_AUDIO_SPEAKER, IDC_AUDIO_MICROPHONE, IDC_AUDIO_TEST, IDC_AUDIO_CALIBRATE})
            GetDlgItem(id)->EnableWindow(FALSE);
        SetDlgItemText(IDC_AUDIO_NO_MIXER, "No sound mixer was found on this computer, so the volumes cannot be "
                                           "shown or changed here.");
        // A QProgressBar with minimum and maximum both 0 shows a busy animation; a range of 0 to 1
        // keeps it still and empty.
        m_meter.SetRange32(0, 1);
    }
    m_meter.SetPos(0);

    SetTimer(kTimerSync, 10);
    m_bDragging = FALSE;
    m_nBuffer = 0;
    m_nCountdown = kCalibrateEvery;
    // Raised once the sliders hold the mixer's levels. Until then OnCommand and OnNotify pass
    // control messages on to the base class; otherwise a redraw during setup could write a
    // position not yet loaded to the mixer.
    m_bReady = TRUE;
    StartLevelMeter();
    return TRUE;
}

void CAudioOptionVolumeDlg::FillDevices()
{
    m_devices.ResetContent();
    // The default row carries -1 as its item data, and OnDeviceChange casts back through INT_PTR
    // to recover it. This row stays selected when the current id has no row of its own.
    m_devices.SetItemData(m_devices.AddString("DEFAULT"), static_cast<DWORD_PTR>(-1));
    int select = 0;
    const UINT n = waveInGetNumDevs();
    for (UINT id = 0; id < n; ++id) {
        WAVEINCAPS caps;
        if (waveInGetDevCaps(id, &caps, sizeof caps) != MMSYSERR_NOERROR)
            continue;
        const CString label = DeviceLabel(caps.szPname);
        // A name that begins with a parenthesis is cut to nothing by DeviceLabel and gets no row.
        if (label.IsEmpty())
            continue;
        const int row = m_devices.AddString(label);
        // The wave id is kept as item data because rows and ids differ: the default row alone puts
        // device 0 in row 1, and skipped devices shift the rest.
        m_devices.SetItemData(row, id);
        if (static_cast<int>(id) == m_nDeviceId)
            select = row;
    }
    m_devices.SetCurSel(select);
}

void CAudioOptionVolumeDlg::OnDeviceChange()
{
    const int row = m_devices.GetCurSel();
    if (row < 0)
        return;
    m_nDeviceId = static_cast<int>(static_cast<INT_PTR>(m_devices.GetItemData(row)));
    AfxGetAppProfile()->WriteProfileInt(kAudio, "Recording Device ID", m_nDeviceId);
    // The open handle belongs to the former device, so recording has to stop and reopen to follow
    // the choice. The id is stored before that and stays stored if the new device fails to open.
    StopLevelMeter();
    StartLevelMeter();
}

void CAudioOptionVolumeDlg::ShowWaveError(MMRESULT result)
{
    const char* text = nullptr;
    switch (result) {
    case MMSYSERR_BADDEVICEID: text = "Specified device identifier is out of range."; break;
    case MMSYSERR_ALLOCATED: text = "Specified resource is already allocated."; break;
    case MMSYSERR_INVALHANDLE: text = "Specified device handle is invalid."; break;
    case MMSYSERR_NODRIVER: text = "No device driver is present."; break;
    case MMSYSERR_NOMEM: text = "Unable to allocate or lock memory."; break;
    case WAVERR_BADFORMAT: text = "Attempted to open with an unsupported waveform-audio format."; break;
    // Codes outside this list leave text null and show no box.
    default: break;
    }
    if (text)
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CAudioOptionVolumeDlg::WaveInProc(HWAVEIN, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR)
{
    // The device's thread: only a message to the page's window (dropped once the window is gone);
    // the page measures and requeues on its own thread.
    if (uMsg == WIM_DATA)
        ::PostMessage(reinterpret_cast<HWND>(dwInstance), WM_AUDIO_BUFFER_DONE, 0, static_cast<LPARAM>(dwParam1));
}

void CAudioOptionVolumeDlg::StartLevelMeter()
{
    // A second start while recording would overwrite m_hWaveIn and lose the handle of the open
    // device.
    if (!m_pOwner->IsMixerWorking() || m_bRecording)
        return;
    if (waveInGetNumDevs() == 0) {
        AfxMessageBox("Not found waveform-audio input device!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const WAVEFORMATEX format = RecordingFormat();
    const UINT id = m_nDeviceId < 0 ? WAVE_MAPPER : static_cast<UINT>(m_nDeviceId);
    // WAVE_MAPPED asks the wave mapper to open the named device, so it can convert when the
    // hardware does not offer 8000 Hz mono. With WAVE_MAPPER as the id the mapper is already in
    // use.
    const DWORD flags = CALLBACK_FUNCTION | (m_nDeviceId < 0 ? 0 : WAVE_MAPPED);
    // The callback instance is the window handle rather than this, so WaveInProc touches no member
    // of the page from the device's thread.
    MMRESULT r = waveInOpen(&m_hWaveIn, id, &format, reinterpret_cast<DWORD_PTR>(&WaveInProc),
                            reinterpret_cast<DWORD_PTR>(m_hWnd), flags);
    if (r != MMSYSERR_NOERROR) {
        m_hWaveIn = nullptr;
        ShowWaveError(r);
        return;
    }
    waveInStop(m_hWaveIn);
    for (int i = 0; i < kBuffers; ++i) {
        // Preparing a header needs its flags at 0. StopLevelMeter later reads WHDR_PREPARED from
        // them to tell which headers it must release.
        m_headers[i] = WAVEHDR{};
        m_headers[i].lpData = m_data[i].data();
        m_headers[i].dwBufferLength = kBufferBytes;
        if ((r = waveInPrepareHeader(m_hWaveIn, &m_headers[i], sizeof(WAVEHDR))) != MMSYSERR_NOERROR ||
            (r = waveInAddBuffer(m_hWaveIn, &m_headers[i], sizeof(WAVEHDR))) != MMSYSERR_NOERROR) {
            ShowWaveError(r);
            m_bRecording = TRUE;  // let the stop undo what was done
            StopLevelMeter();
            return;
        }
    }
    m_nBuffer = 0;
    // Raised before waveInStart so that StopLevelMeter can undo a failed start; with the flag down
    // it would return without closing the device.
    m_bRecording = TRUE;
    if ((r = waveInStart(m_hWaveIn)) != MMSYSERR_NOERROR) {
        ShowWaveError(r);
        StopLevelMeter();
        return;
    }
    SyncSliders();
}

void CAudioOptionVolumeDlg::StopLevelMeter()
{
    if (!m_bRecording || !m_hWaveIn) {
        m_bRecording = FALSE;
        return;
    }
    m_bRecording = FALSE;
    MMRESULT r;
    // The order matters: the reset hands back buffers still queued, because a queued header cannot
    // be unprepared and a device with queued buffers refuses to close. An error is shown but does
    // not cut the sequence short, so the close is still tried.
    if ((r = waveInStop(m_hWaveIn)) != MMSYSERR_NOERROR)
        ShowWaveError(r);
    if ((r = waveInReset(m_hWaveIn)) != MMSYSERR_NOERROR)
        ShowWaveError(r);
    for (WAVEHDR& h : m_headers)
        if (h.dwFlags & WHDR_PREPARED)
            waveInUnprepareHeader(m_hWaveIn, &h, sizeof(WAVEHDR));
    if ((r = waveInClose(m_hWaveIn)) != MMSYSERR_NOERROR)
        ShowWaveError(r);
    m_hWaveIn = nullptr;
}

void CAudioOptionVolumeDlg::OnBufferDone(WAVEHDR* pHdr)
{
    // A notice of a device stopped meanwhile, or of a buffer not ours: nothing to do.
    if (!m_bRecording || !m_hWaveIn)
        return;
    // The pointer arrived in a message, so its address is matched against the page's own headers
    // before anything is read through it.
    const auto it = std::find_if(m_headers.begin(), m_headers.end(), [&](const WAVEHDR& h) { return &h == pHdr; });
    if (it == m_headers.end())
        return;
    CMixer& mixer = m_pOwner->GetMixer();
    const long max = mixer.GetMaximalVolume();
    const DWORD bytes = std::min<DWORD>(pHdr->dwBytesRecorded, kBufferBytes);
    const long level = MeasureLevel(reinterpret_cast<const short*>(pHdr->lpData), static_cast<int>(bytes), max);
    m_nLastLevel = level;
    m_meter.SetPos(static_cast<int>(level));
    // The countdown goes 5, 4, 3, 2, 1, 0 and fires on the sixth buffer, about 450 ms at 75 ms
    // each. That spaces the cuts, so a lowered level can show in the measurement before the next
    // one.
    if (m_nCountdown-- <= 0) {
        m_nCountdown = kCalibrateEvery;
        // While calibrating, a level at or above 95 % of the limit takes a tenth off the
        // microphone: 60000 becomes 54000, then 48600, until the input stays below the mark.
        if (m_bCalibrating && level >= max * 95 / 100) {
            const long mic = std::max(0L, mixer.GetMicrophoneVolume());
            const long lowered = mic - mic / 10;
            mixer.SetMicrophoneVolume(lowered);
            m_microphone.SetPos(-lowered);
        }
    }
    // The header stays prepared between rounds, so queueing it again is enough. Without this the
    // device would run out of buffers after four.
    pHdr->dwBytesRecorded = 0;
    waveInAddBuffer(m_hWaveIn, pHdr, sizeof(WAVEHDR));
    m_nBuffer = (m_nBuffer + 1) % kBuffers;
}

void CAudioOptionVolumeDlg::ToggleCalibrate()
{
    CMixer& mixer = m_pOwner->GetMixer();
    if (m_bCalibrating) {
        m_bCalibrating = FALSE;
        m_microphone.EnableWindow(TRUE);
        SetDlgItemText(IDC_AUDIO_CALIBRATE, "&Calibrate");
    } else {
        // Calibration starts from the full microphone level and OnBufferDone works it down, so the
        // slider is locked against the user meanwhile. Stopping unlocks it and leaves the level
        // reached.
        m_microphone.EnableWindow(FALSE);
        SetDlgItemText(IDC_AUDIO_CALIBRATE, "&Stop");
        m_bCalibrating = TRUE;
        mixer.SetMicrophoneVolume(mixer.GetMaximalMicrophoneVolume());
        m_microphone.SetPos(-mixer.GetMaximalMicrophoneVolume());
    }
    m_meter.Invalidate(FALSE);
}

void CAudioOptionVolumeDlg::OnSliderScroll(int nID, UINT nSBCode)
{
    if (!m_pOwner->IsMixerWorking())
        return;
    CMixer& mixer = m_pOwner->GetMixer();
    const bool speaker = nID == IDC_AUDIO_SPEAKER;
    CSliderCtrl& slider = speaker ? m_speaker : m_microphone;
    const long max = speaker ? mixer.GetMaximalVolume() : mixer.GetMaximalMicrophoneVolume();
    long p = slider.GetPos();
    switch (nSBCode) {
    // Up means towards -max: with a maximum of 65535 a step is 2047, so -1000 becomes -3047 and
    // the mixer gets 3047. The two clamps keep a step within -max and 0.
    case SB_LINEUP: p = std::max(-max, p + (-max / 32)); break;
    case SB_LINEDOWN: p = std::min(0L, p - (-max / 32)); break;
    // While this flag is up SyncSliders does nothing, so the timer cannot pull the thumb away from
    // the user.
    case SB_THUMBTRACK: m_bDragging = TRUE; break;
    case SB_ENDSCROLL:
    case SB_THUMBPOSITION: m_bDragging = FALSE; break;
    default: break;
    }
    slider.SetPos(static_cast<int>(p));
    if (speaker)
        mixer.SetVolume(-p);
    else
        mixer.SetMicrophoneVolume(-p);
}

void CAudioOptionVolumeDlg::SyncSliders()
{
    if (m_bDragging || !m_pOwner->IsMixerWorking())
        return;
    CMixer& mixer = m_pOwner->GetMixer();
    const long v = mixer.GetVolume();
    const long m = mixer.GetMicrophoneVolume();
    // A negative reading leaves the slider where it is, unlike the first fill in OnInitDialog.
    if (v >= 0)
        m_speaker.SetPos(static_cast<int>(-v));
    if (m >= 0)
        m_microphone.SetPos(static_cast<int>(-m));
}

void CAudioOptionVolumeDlg::OnTestVolume()
{
    // The built-in test sound: half a second of a 660 Hz tone, played once.
    if (m_hTone)
        return;
    const WAVEFORMATEX format = RecordingFormat();
    if (waveOutOpen(&m_hTone, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        m_hTone = nullptr;
        return;
    }
    // The samples live in a member because the device goes on reading them after this method
    // returns. 4000 samples at 8000 a second last the half second.
    m_tone.resize(4000);
    for (std::size_t i = 0; i < m_tone.size(); ++i) {
        // The factor rises over the first 400 samples (50 ms) and falls over the last 400, which
        // avoids a click at either end. At i = 200 it is 0.5, so the peak there is 4500 instead of
        // 9000.
        const double fade = std::min<double>(1.0, std::min<double>(i, m_tone.size() - i) / 400.0);
        m_tone[i] = static_cast<short>(9000.0 * fade * std::sin(2.0 * 3.14159265358979 * 660.0 * i / 8000.0));
    }
    m_toneHeader = WAVEHDR{};
    m_toneHeader.lpData = reinterpret_cast<LPSTR>(m_tone.data());
    m_toneHeader.dwBufferLength = static_cast<DWORD>(m_tone.size() * sizeof(short));
    // The device was opened without a callback, so OnTimer watches for WHDR_DONE and closes it.
    // Until then the set m_hTone turns further clicks away.
    if (waveOutPrepareHeader(m_hTone, &m_toneHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
        waveOutWrite(m_hTone, &m_toneHeader, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        StopTestSound();
}

void CAudioOptionVolumeDlg::StopTestSound()
{
    if (!m_hTone)
        return;
    // The reset takes the buffer back if it is still playing; without it the header could not be
    // unprepared nor the device closed.
    waveOutReset(m_hTone);
    if (m_toneHeader.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(m_hTone, &m_toneHeader, sizeof(WAVEHDR));
    waveOutClose(m_hTone);
    m_hTone = nullptr;
}

void CAudioOptionVolumeDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerSync) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // The sliders are polled on each tick, so a volume changed elsewhere in the system shows up
    // here too.
    SyncSliders();
    if (m_hTone && (m_toneHeader.dwFlags & WHDR_DONE))
        StopTestSound();
}

BOOL CAudioOptionVolumeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (m_bReady && code == BN_CLICKED && id == IDC_AUDIO_TEST) {
        OnTestVolume();
        return TRUE;
    }
    if (m_bReady && code == BN_CLICKED && id == IDC_AUDIO_CALIBRATE) {
        ToggleCalibrate();
        return TRUE;
    }
    if (m_bReady && code == CBN_SELCHANGE && id == IDC_AUDIO_DEVICE) {
        OnDeviceChange();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CAudioOptionVolumeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The slider redrew: a move by mouse or keys sets the mixer to the new position.
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (m_bReady && hdr && hdr->code == NM_CUSTOMDRAW && (wParam == IDC_AUDIO_SPEAKER || wParam == IDC_AUDIO_MICROPHONE) &&
        m_pOwner->IsMixerWorking()) {
        CMixer& mixer = m_pOwner->GetMixer();
        if (wParam == IDC_AUDIO_SPEAKER) {
            // The position is compared first because a redraw also follows SyncSliders, when
            // position and level already agree and there is nothing to write.
            const long p = -m_speaker.GetPos();
            if (p != mixer.GetVolume())
                mixer.SetVolume(p);
        } else {
            const long p = -m_microphone.GetPos();
            if (p != mixer.GetMicrophoneVolume())
                mixer.SetMicrophoneVolume(p);
        }
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CAudioOptionVolumeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_AUDIO_BUFFER_DONE) {
        OnBufferDone(reinterpret_cast<WAVEHDR*>(lParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// CDialog::OnOK would call EndDialog, which hides a modeless page and leaves the tab dialog open
// around it. Overriding it keeps the page in place when Enter is pressed.
void CAudioOptionVolumeDlg::OnOK() { CAudioOptionDlg::Trace("Volume Dialog OK"); }

void CAudioOptionVolumeDlg::OnCancel()
{
    CAudioOptionDlg::Trace("Volume Dialog Cancel 1");
    // Cancelling in the page is passed to the tab dialog, so the whole window closes instead of
    // the page alone.
    m_pOwner->SendMessage(WM_COMMAND, IDCANCEL, 0);
    CAudioOptionDlg::Trace("Volume Dialog Cancel 2");
}

void CAudioOptionVolumeDlg::OnDestroy()
{
    CAudioOptionDlg::Trace("Volume Dialog Destroy 1");
    // The timer goes first: the stops and traces can put up message boxes, which keep dispatching
    // messages, and a tick should not come in between.
    KillTimer(kTimerSync);
    StopLevelMeter();
    CAudioOptionDlg::Trace("Volume Dialog Destroy 2");
    StopTestSound();
    m_bReady = FALSE;
    CAudioOptionDlg::Trace("Volume Dialog Destroy 3");
    CDialog::OnDestroy();
}

// ---- the backup page ----

BEGIN_MESSAGE_MAP(CAudioOptionBackupDlg, CDialog)
    ON_BN_CLICKED(IDC_AUDIO_BACKUP_BROWSE, &CAudioOptionBackupDlg::OnBrowse)
END_MESSAGE_MAP()

BOOL CAudioOptionBackupDlg::OnInitDialog()
{
    // The members are loaded before the base class runs, because CDialog::OnInitDialog copies them
    // into the controls through DoDataExchange.
    CAppProfile* profile = AfxGetAppProfile();
    m_bBackup = profile->GetProfileInt(kAudio, "Backup", 0) != 0;
    m_strBackupDir = profile->GetProfileString(kAudio, "BackupDir", "");
    return CDialog::OnInitDialog();
}

void CAudioOptionBackupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AUDIO_BACKUP, m_bBackup);
    DDX_Text(pDX, IDC_AUDIO_BACKUP_DIR, m_strBackupDir);
}

void CAudioOptionBackupDlg::OnBrowse()
{
    // The chosen folder goes into the edit box alone; m_strBackupDir takes it over at the
    // UpdateData in OnDestroy. A cancelled choice leaves the box as it was.
    CString path = m_strBackupDir;
    if (AfxGetUI()->FolderDialog("Choose a Location", path))
        SetDlgItemText(IDC_AUDIO_BACKUP_DIR, path);
}

void CAudioOptionBackupDlg::OnDestroy()
{
    CAudioOptionDlg::Trace("Backup Dialog Destroy 1");
    // The child controls still exist during WM_DESTROY, so their last state can be read here.
    // Saving at this point covers each way the page's window is closed.
    UpdateData(TRUE);
    CAudioOptionDlg::Trace("Backup Dialog Destroy 2");
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kAudio, "Backup", m_bBackup);
    profile->WriteProfileString(kAudio, "BackupDir", m_strBackupDir);
    CAudioOptionDlg::Trace("Backup Dialog Destroy 3");
    CDialog::OnDestroy();
}

namespace wrenfield {

void RunAudioVolume(CMainFrame& frame, CWnd* pParent)
{
    // Without a parent the frame owns the dialog, as with the menu command below. The result of
    // DoModal is dropped: levels and device were written as they changed, so OK has nothing left
    // to apply and Cancel restores nothing.
    CAudioOptionDlg dlg(pParent ? pParent : &frame);
    dlg.DoModal();
}

namespace {
const CWrenfieldCommandRegistration g_volumeCommand{{ID_AUDIO_VOLUME, [](CMainFrame& f) { RunAudioVolume(f); }, {}}};
}  // namespace

}  // namespace wrenfield
