#pragma once
// The writer emulator's window (dialog 868, "Writer Emulator"): an outline typed in the steno
// control, or the strokes of a transcript, steno or RTF steno file one by one, sent by hand, at a
// fixed interval or at random intervals.
#include "afxwin.h"
#include "chordpad/Chordpad.h"
#include "steno/Steno.h"

class CKRWriterEmulator;

constexpr UINT IDD_WRITER_EMULATOR = 868;
constexpr int IDC_EMULATOR_STENO = 12504;
constexpr int IDC_EMULATOR_FILE = 12507;
constexpr int IDC_EMULATOR_GOTO = 12508;
constexpr int IDC_EMULATOR_INTERVAL = 12510;
constexpr int IDC_EMULATOR_STROKE = 12511;
constexpr int IDC_EMULATOR_SOURCE = 12513;
constexpr int IDC_EMULATOR_METHOD = 12514;

class CKREmulatorDlg : public CDialog {
public:
    enum : int { SourceManual = 0, SourceFile = 1, SourceLoopFile = 2 };
    enum : int { MethodManual = 0, MethodTimer = 1, MethodRandom = 2 };
    static constexpr UINT_PTR kTimerID = 2000;

    explicit CKREmulatorDlg(CKRWriterEmulator* pSource);
    ~CKREmulatorDlg() override;

    BOOL Create(CWnd* pParent);

    // "Send": one stroke (manual method), or starts and stops the timer.
    void OnSend();
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnSelChangeMethod();
    void OnStenoFile();
    void OnGoToStroke();

    // Loads the file named by m_strFileName into m_FileSteno (nothing for a file that cannot be
    // read or of another kind).
    void LoadFile();
    // Puts the next loaded stroke into the control; in loop mode the file starts again.
    void ShowNextStroke();
    // Sends the first stroke of the control's outline.
    void SendStroke();
    // The interval of the next timer period: the interval, or a random part of it.
    int NextInterval() const;
    // Whether the send timer runs.
    BOOL IsTimerRunning() const { return m_nTimerID != 0; }

    CString m_strSteno;
    CChordpad m_ctlSteno;
    int m_nSource = SourceManual;
    int m_nInterval = 100;
    int m_nMethod = MethodManual;
    int m_nGoToStroke = 1;
    CButton m_btnSend;
    CKRWriterEmulator* m_pSource;
    CSteno m_FileSteno;
    UINT_PTR m_nTimerID = 0;
    CString m_strFileName;
    int m_bCarriedMark = 0;
    short m_nLayout = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The send key: the same as "Send".
    void OnOK() override;
    // Escape and the window's close box only hide the window.
    void OnCancel() override;
    void OnClose() override;
    DECLARE_MESSAGE_MAP()

private:
    void StopTimer();
    void StartTimer();
    // The text of the button for a method when the timer is stopped.
    static CString SendText(int nMethod);
};

// Reads every stroke of a ".trn", ".stn" or ".rtf" file into steno (by the name's ending; any
// other name reads nothing). FALSE when the file could not be read.
BOOL EmulatorLoadStenoFile(const CString& strPath, CSteno& steno);
