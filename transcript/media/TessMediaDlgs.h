/*
 * Declares four dialogs with the template and control ids that tie them to their layouts. Three
 * hold settings in public members, which the opener can read after DoModal. The fourth is a window
 * for long work: its user resets it, gives the number of stages, begins each stage and stores
 * positions, while a timer in the window shows them until WM_PROGRESS_DONE arrives.
 */
#pragma once
// The media dialogs: playback and recording options of a media thread, its advanced options,
// the recording file type, and the staged progress window of long media edits.
#include "afxwin.h"
#include "audio/mmreg.h"

class CTranscriptDoc;
class CTessMediaThread;

// Template and control ids.
constexpr UINT IDD_TESSMEDIA_OPTIONS = 11500;
constexpr UINT IDD_TESSMEDIA_ADVANCED = 11501;
constexpr UINT IDD_RECORD_FORMAT = 11570;
constexpr UINT IDD_MEDIA_PROGRESS = 11549;
constexpr int IDC_MEDIA_SPEED_SLIDER = 11503;
constexpr int IDC_MEDIA_SPEED_TEXT = 11504;
constexpr int IDC_MEDIA_SPEED_RESET = 11505;
constexpr int IDC_MEDIA_LAG_TIME = 11532;
constexpr int IDC_MEDIA_JUMP_BACK = 11533;
constexpr int IDC_MEDIA_RECORD_STYLE = 11534;
constexpr int IDC_MEDIA_SCROLL_TEXT = 11535;
constexpr int IDC_MEDIA_COLOR = 11546;
constexpr int IDC_MEDIA_LAG_SPIN = 11547;
constexpr int IDC_MEDIA_JUMP_SPIN = 11548;
constexpr int IDC_MEDIA_RECORD_FORMAT = 11574;
constexpr int IDC_MEDIA_ADVANCED = 11578;
constexpr int IDC_MEDIA_WITHOUT_LINK = 11579;
constexpr int IDC_MEDIA_AUDIO_METER = 11575;
constexpr int IDC_MEDIA_MONITOR_DATA = 11576;
constexpr int IDC_MEDIA_MONITOR_TIME = 11577;
constexpr int IDC_RECORD_DM = 11572;
constexpr int IDC_RECORD_WAV = 11573;
constexpr int IDC_PROGRESS_ELAPSED = 11550;
constexpr int IDC_PROGRESS_OVERALL = 11551;
constexpr int IDC_PROGRESS_STAGE = 11552;
constexpr int IDC_PROGRESS_STAGE_NUMBER = 11553;
constexpr int IDC_PROGRESS_DESCRIPTION = 11554;
constexpr int IDC_PROGRESS_STAGE_COUNT = 11555;
constexpr int IDC_PROGRESS_ESTIMATED = 11556;
// Ends the progress window (result 1).
constexpr UINT WM_PROGRESS_DONE = WM_USER + 2;

// Fields loaded in OnInitDialog (lag, jump back, scroll text and the three advanced values)
// replace anything set before DoModal; the other settings keep what the opener put there.
class CTessMediaOptionsDlg : public CDialog {
public:
    CTessMediaOptionsDlg(CTranscriptDoc* pDoc, CWnd* pParent = nullptr);

    // The thread is not owned and may stay null; the dialog then shows speeds without applying
    // them.
    void SetTessMediaThread(CTessMediaThread* pThread) { m_pMediaThread = pThread; }
    // The factor of the slider position: 50 is 1.0, 0 is 0.33, 100 is 3.0.
    double GetPlaybackSpeed() const;
    // GSM 6.10 at 11025 samples per second.
    static bool IsRecommendedFormat(const WAVEFORMATEX* pwfx);
    static void FormatWarning();

    // 0 hides the record style, record format and advanced buttons.
    int m_bShowRecordingButtons = 1;
    // Not stored in the profile by this dialog: read it after the dialog closes.
    COLORREF m_highlightColor = RGB(255, 255, 0);
    // Seconds, -100 to 100.
    int m_nPlaybackLagTime = 2;
    // Seconds, 0 to 100.
    int m_nPauseJumpBack = 2;
    int m_bScrollText = 1;
    int m_nSpeedPosition = 50;
    CString m_strSpeed;
    int m_bAudioMeter = 0;
    int m_bMonitorRecordData = 0;
    // Milliseconds; the advanced dialog accepts 0 to 1000.
    int m_nMonitorTime = 500;
    int m_bWithoutLink = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void OnSpeedCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    void OnReset();
    void OnChooseColor();
    void OnRecordStyle();
    void OnRecordFormat();
    void OnAdvanced();

    CSliderCtrl m_slider;
    CFont m_editFont;
    CTessMediaThread* m_pMediaThread = nullptr;

    DECLARE_MESSAGE_MAP()
};

// Edits copies of three values of the options dialog and does not touch the profile itself.
class CTessMediaAdvancedDlg : public CDialogEx {
public:
    explicit CTessMediaAdvancedDlg(CWnd* pParent = nullptr);

    int m_bAudioMeter = 0;
    int m_bMonitorRecordData = 0;
    int m_nMonitorTime = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

class CRecordFormatDlg : public CDialog {
public:
    explicit CRecordFormatDlg(CWnd* pParent = nullptr);

    // Holds the stored extension once the dialog has opened, and the chosen one after OK.
    CString m_strExtension = ".DM";
    int m_nChoice = 0;  // 0 DM file, 1 WAV file

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};

// Stage values may be in any unit, as long as start, position and end of a stage share it; the
// media editor passes record times in seconds.
class CProgressDlg : public CDialog {
public:
    explicit CProgressDlg(CWnd* pParent = nullptr);

    void Reset();
    void SetNumStages(int n) { m_nStages = n; }
    void BeginStage(const CString& text, LONGLONG start, LONGLONG end);
    void SetStageProgress(LONGLONG position) { m_nStagePos = position; }
    int GetErrCode() const { return m_nErrCode; }
    void SetErrCode(int code) { m_nErrCode = code; }
    // Shows the progress as of now in the controls (the timer does this every 100 ms).
    void UpdateProgress();

    CString m_strStage;
    // Counts from 1 once a stage has begun; 0 after Reset.
    int m_nStage = 0;
    int m_nStages = 0;
    int m_nErrCode = 0;
    LONGLONG m_nStageStart = 0;
    LONGLONG m_nStagePos = 0;
    LONGLONG m_nStageEnd = 0;
    DWORD m_dwResetTick = 0;
    DWORD m_dwStageTick = 0;

protected:
    BOOL OnInitDialog() override;
    // Enter and Esc would otherwise close the window while the work still runs.
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(UINT_PTR nIDEvent) override;
    LRESULT OnDone(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
