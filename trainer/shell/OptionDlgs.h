#pragma once
// The trainer's option dialogs: the audio behaviour options, the steno view settings with their
// live preview, and the choice of format when the practice strokes are saved.
#include "chordpad/Chordpad.h"
#include "widgets/ColorButton.h"
#include "afxwin.h"

namespace wrenfield {
class CMainFrame;
}

constexpr UINT IDD_TONELOCK_OPTIONS2 = 287;
constexpr int IDC_TONE_STARTUP_LAST = 1935;
constexpr int IDC_TONE_STARTUP_NEXT = 1937;
constexpr int IDC_TONE_STARTUP_BLANK = 1938;
constexpr int IDC_TONE_REPEAT_TIME = 1385;
constexpr int IDC_TONE_AUTO_REPLAY = 1386;
constexpr int IDC_TONE_RESET_REPLAY = 1918;
constexpr int IDC_TONE_RESET_SPEED = 1920;
constexpr int IDC_TONE_AUTO_PLAY = 1934;
constexpr int IDC_TONE_SCROLL_CARET = 1303;
constexpr int IDC_TONE_STROKE_MS = 1388;
constexpr int IDC_TONE_PAUSE_STROKE = 33848;

constexpr UINT IDD_STENO_FONT_SIZE = 221;
constexpr int IDC_SFS_BOLD = 1660;
constexpr int IDC_SFS_SIZE = 1193;
constexpr int IDC_SFS_SPACING = 1192;
constexpr int IDC_SFS_FACE = 1353;
constexpr int IDC_SFS_VISIBLE_FIRST = 1898;  // 1898 .. 1904: the seven stroke kinds
constexpr int IDC_SFS_COLOR_FIRST = 1905;    // 1905 .. 1911 the kinds, 1912 marked, 1913 secondary
constexpr int IDC_SFS_RAW_STENO = 1604;

constexpr UINT IDD_SAVE_OPTIONS = 295;
constexpr int IDC_SAVE_STN = 1126;
constexpr int IDC_SAVE_RTF = 1127;
constexpr int IDC_SAVE_CLEAR = 1920;

// "Options" of the Audio menu.
class CTonelockOptionsDlg2 : public CDialog
{
public:
    explicit CTonelockOptionsDlg2(CWnd* pParent = nullptr);

    int m_nStartup = 0;
    int m_nRepeatTime = 3;
    int m_bAutoReplay = 1;
    int m_bResetReplay = 0;
    int m_bResetSpeed = 1;
    int m_bAutoPlay = 0;
    int m_bScrollCaret = 1;
    int m_nStrokeMilliseconds = 400;
    CString m_strPauseStroke;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CChordpad m_pauseCtrl;
    CFont m_fontBold;
};

// The look of the theory and practice views: font, size, spacing, the stroke kinds' visibility
// and colours.
struct StenoViewLook
{
    int bBold = 0;
    int nSizePos = 14;     // font size value = -10 x pos - 100
    int nSpacingPos = 50;  // vertical spacing value = 10 x pos
    CString strFace;
    int bVisible[7] = {1, 1, 1, 0, 1, 1, 1};
    int bShowRaw = 0;
    COLORREF crColor[9] = {};  // the seven kinds, marked, secondarily marked

    static int SizeValue(int nPos) { return -10 * nPos - 100; }
    static int SizePos(int nValue) { return (nValue < 0 ? -nValue : nValue) / 10 - 10; }
    static int SpacingValue(int nPos) { return 10 * nPos; }
    static int SpacingPos(int nValue) { return nValue / 10; }
};

// "Steno View Settings": every change previews at once on the owning frame; the frame applies the
// committed copy afterwards, so Cancel brings back the starting look.
class CStenoFontSizeDlg : public CDialog
{
public:
    explicit CStenoFontSizeDlg(wrenfield::CMainFrame* pFrame);

    StenoViewLook m_work;       // the controls and the preview
    StenoViewLook m_committed;  // what the frame applies after the dialog

    // Posts WM_USER+103 with the working size, bold flag and spacing to the frame.
    void PostFontPreview();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void OnBold();
    void OnFaceChange();
    void OnVisible(int nIndex);
    void OnColor(int nIndex);

    wrenfield::CMainFrame* m_pFrame;
    CSliderCtrl m_sliderSize;
    CSliderCtrl m_sliderSpacing;
    CColorButton m_colorButtons[9];
    BOOL m_bReady = FALSE;
};

// "Save Steno": the format of the practice-stroke file and whether to clear afterwards.
class CSaveOptionsDlg : public CDialog
{
public:
    explicit CSaveOptionsDlg(CWnd* pParent = nullptr);

    CString m_strExtension;
    int m_bClearAfterSave = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSteno();
    void OnRtf();
    DECLARE_MESSAGE_MAP()
};

namespace wrenfield {
// Audio Options (32802): the dialog over the frame's options; OK writes them back and saves.
void RunAudioOptions(CMainFrame& frame, CWnd* pParent = nullptr);
// Steno view settings (32816).
void ApplyStenoViewSettings(CMainFrame& frame);
// The look of the theory view as the dialog starts from it; applying it to both steno views.
StenoViewLook GetStenoViewLook(CMainFrame& frame);
void ApplyStenoViewLook(CMainFrame& frame, const StenoViewLook& look);
// WM_USER+103 from the settings dialog.
LRESULT OnFontPreview(CMainFrame& frame, WPARAM wParam, LPARAM lParam);
// Save User Outlines (33836).
void RunSaveUserOutlines(CMainFrame& frame);
}  // namespace wrenfield
