#pragma once
// "Audio Volume": the speaker and microphone levels of the system mixer, a test sound, the
// recording device for lesson recordings, the microphone meter and automatic calibration. A tab
// dialog with one page; the page records from the chosen device while it is open.
#include "afxwin.h"
#include "audio/wave.h"
#include "fadergate/Mixer.h"

#include <array>
#include <vector>

class QTabBar;

constexpr UINT IDD_AUDIO_OPTIONS = 306;
constexpr UINT IDD_AUDIO_OPTION_VOLUME = 307;
constexpr int IDC_AUDIO_TAB = 1533;
constexpr int IDC_AUDIO_SPEAKER = 1537;
constexpr int IDC_AUDIO_MICROPHONE = 1535;
constexpr int IDC_AUDIO_TEST = 1534;
constexpr int IDC_AUDIO_CALIBRATE = 1536;
constexpr int IDC_AUDIO_DEVICE = 1861;
constexpr int IDC_AUDIO_METER = 1538;
constexpr int IDC_AUDIO_NO_MIXER = 1862;  // why the volume controls are off

class CAudioOptionDlg;

class CAudioOptionVolumeDlg : public CDialog
{
public:
    static constexpr int kBuffers = 4;
    static constexpr int kBufferBytes = 1200;  // 0.15 s of 8000 samples a second, 1 channel, 16 bits
    static constexpr int kCalibrateEvery = 5;  // the countdown: every sixth buffer

    explicit CAudioOptionVolumeDlg(CAudioOptionDlg* pParent);
    ~CAudioOptionVolumeDlg() override;

    BOOL Create(CWnd* pParent);

    // The meter's level of a buffer of 16-bit samples: (sum of |sample| / 1200) x 65, at most max.
    static long MeasureLevel(const short* pSamples, int nBytes, long nMax);
    // "TessAudio"/"Recording Device ID", -1 (the default device) unless it names an input device.
    static int ReadDeviceId();

    void StartLevelMeter();
    void StopLevelMeter();
    void ToggleCalibrate();
    // A slider move as the scroll bar codes give it: a step is a 32nd of the maximum.
    void OnSliderScroll(int nID, UINT nSBCode);
    // Sets both sliders from the mixer's current levels unless a thumb is being dragged.
    void SyncSliders();

    int m_nDeviceId = -1;
    BOOL m_bCalibrating = FALSE;
    BOOL m_bDragging = FALSE;
    BOOL m_bRecording = FALSE;
    int m_nCountdown = kCalibrateEvery;
    long m_nLastLevel = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnCancel() override;
    void OnOK() override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FillDevices();
    void OnDeviceChange();
    void OnTestVolume();
    void StopTestSound();
    void OnBufferDone(WAVEHDR* pHdr);
    void ShowWaveError(MMRESULT result);
    static void WaveInProc(HWAVEIN hwi, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR dwParam2);

    CAudioOptionDlg* m_pOwner;
    CSliderCtrl m_speaker;
    CSliderCtrl m_microphone;
    CProgressCtrl m_meter;
    CComboBox m_devices;
    HWAVEIN m_hWaveIn = nullptr;
    std::array<WAVEHDR, kBuffers> m_headers{};
    std::array<std::vector<char>, kBuffers> m_data;
    int m_nBuffer = 0;
    HWAVEOUT m_hTone = nullptr;
    WAVEHDR m_toneHeader{};
    std::vector<short> m_tone;
    BOOL m_bReady = FALSE;
};

constexpr UINT IDD_AUDIO_OPTION_BACKUP = 337;
constexpr int IDC_AUDIO_BACKUP = 1804;
constexpr int IDC_AUDIO_BACKUP_DIR = 1780;
constexpr int IDC_AUDIO_BACKUP_BROWSE = 1322;

// A page kept for a backup of recordings: "TessAudio" "Backup" (default 0) and "BackupDir"
// (default empty), read when it starts and written when it is destroyed. The tab dialog does not
// add it.
class CAudioOptionBackupDlg : public CDialog
{
public:
    CAudioOptionBackupDlg() : CDialog(IDD_AUDIO_OPTION_BACKUP) {}
    BOOL Create(CWnd* pParent) { return CDialog::Create(IDD_AUDIO_OPTION_BACKUP, pParent); }

    int m_bBackup = 0;
    CString m_strBackupDir;

    void OnBrowse();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy() override;
    void OnOK() override {}
    DECLARE_MESSAGE_MAP()
};

class CAudioOptionDlg : public CDialog
{
public:
    explicit CAudioOptionDlg(CWnd* pParent = nullptr);
    ~CAudioOptionDlg() override;

    CMixer& GetMixer() { return m_mixer; }
    BOOL IsMixerWorking() const { return m_bMixerWorking; }
    CAudioOptionVolumeDlg* GetVolumePage() const { return m_pages.empty() ? nullptr : static_cast<CAudioOptionVolumeDlg*>(m_pages[0]); }
    // A trace box when the settings' debug mode is 11.
    static void Trace(const CString& strText);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    void StopMeters();
    void ShowPage(int nIndex);

    CMixer m_mixer;
    BOOL m_bMixerWorking;
    std::vector<CDialog*> m_pages;
    QTabBar* m_pTabs = nullptr;
};

namespace wrenfield {
class CMainFrame;
// "&Volume..." (33870).
void RunAudioVolume(CMainFrame& frame, CWnd* pParent = nullptr);
}  // namespace wrenfield
