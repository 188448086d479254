/*
 * Plays the part of a steno writer: strokes typed in a steno control or read from a file are
 * queued on the CKRWriterEmulator that owns the other end. The control's text is what gets sent,
 * so a stroke from a file is first shown there by ShowNextStroke and then taken back by
 * SendStroke. m_FileSteno holds the file strokes not yet shown and shrinks as they are shown.
 * OnSend either sends once or toggles a timer, whose ticks go through the same SendStroke.
 */
#include "emulator/KREmulatorDlg.h"

#include "emulator/KRWriterEmulator.h"
#include "files/RtfStenoFile.h"
#include "model/DocTranInfo.h"
#include "model/RecordIO.h"
#include "settings/TessalyData.h"
#include "storage/StreamIO.h"
#include "storage/storage.h"
#include "stream/KRFileDialog.h"

#include "afx/ui_service.h"

#include <cstdlib>
#include <ctime>

namespace {

constexpr UINT kMarkBit = 1u << 24;
// The record layout the transcript's steno tracks are read at.
constexpr int kTrackVersion = 220;
// The smallest stored stroke record at that layout (stroke, flags, raw reference, sync time).
constexpr size_t kMinStrokeRecord = 8;

CDialogTemplate EmulatorTemplate()
{
    CDialogTemplate t("Writer Emulator", 290, 150);
    t.Style(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.OleControl(CChordpad::kClassID, IDC_EMULATOR_STENO, 7, 7, 216, 40, WS_TABSTOP,
                 {{"MaxStrokes", "50"}, {"BorderStyle", "3"}, {"EditSide", "1"}});
    t.DefPushButton("Send", IDOK, 230, 7, 53, 14);
    t.GroupBox("Steno Source", -1, 7, 54, 136, 88);
    t.ComboBox(IDC_EMULATOR_SOURCE, 14, 67, 122, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.PushButton("Steno File...", IDC_EMULATOR_FILE, 14, 85, 122, 14);
    t.PushButton("Go to Stroke", IDC_EMULATOR_GOTO, 14, 105, 64, 14);
    t.Edit(IDC_EMULATOR_STROKE, 84, 105, 52, 14, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    t.GroupBox("Send Method", -1, 150, 54, 133, 88);
    t.ComboBox(IDC_EMULATOR_METHOD, 157, 67, 119, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.LText("Interval (ms):", -1, 157, 88, 52, 8);
    t.Edit(IDC_EMULATOR_INTERVAL, 212, 85, 64, 14, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    return t;
}

// Registers the template under the dialog's id at load, before a CKREmulatorDlg is created from
// that id.
const CDialogTemplateRegistration g_emulatorDlg(IDD_WRITER_EMULATOR, EmulatorTemplate());

// Gives the last four characters in lower case, so "Day1.TRN" becomes ".trn". A shorter name comes
// back whole and matches no known ending.
CString LowerEnding(CString strPath)
{
    strPath.MakeLower();
    return strPath.GetLength() >= 4 ? strPath.Right(4) : strPath;
}

BOOL LoadTranscript(const CString& strPath, CSteno& steno)
{
    IStorage* pStorage = nullptr;
    if (FAILED(StgOpenStorage(strPath, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage)))
        return FALSE;
    BOOL bRead = FALSE;
    {
        // The inner block ends the stream reference before the storage it came from is released.
        tessstg::CStreamRef stream;
        int bRaw = 1;
        // The raw track is preferred; without it the "StenoInfo" track is read, and bRaw tells
        // Serialize which of the two record forms to expect.
        if (FAILED(pStorage->OpenStream("RawStenoInfo", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Out()))) {
            bRaw = 0;
            pStorage->OpenStream("StenoInfo", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Out());
        }
        if (stream.Get()) {
            try {
                CDocTranInfo::InitSerialization();
                CTessStreamReader rd(stream.Get());
                const int32_t n = tessstg::ReadListCount(rd, kMinStrokeRecord);
                // Strokes collect in a local list and reach steno only after the last record is
                // read, so an exception halfway leaves the caller's steno as it was.
                CSteno loaded;
                for (int32_t i = 0; i < n; ++i) {
                    CDocTranInfo info;
                    info.Serialize(stream.Get(), kTrackVersion, 0, bRaw);
                    loaded.Append(info.GetStroke());
                }
                steno = loaded;
                bRead = TRUE;
            } catch (const CException&) {
                // A damaged track: nothing is loaded.
            }
        }
    }
    pStorage->Release();
    return bRead;
}

}  // namespace

BOOL EmulatorLoadStenoFile(const CString& strPath, CSteno& steno)
{
    // Emptied first, so a FALSE return leaves no strokes from an earlier file.
    steno.Empty();
    const CString ending = LowerEnding(strPath);
    if (ending == ".trn")
        return LoadTranscript(strPath, steno);
    if (ending == ".stn" || ending == ".rtf") {
        CFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
            return FALSE;
        if (ending == ".rtf") {
            RtfReadStenoFile(file, steno);
        } else {
            CStroke stroke;
            // Any result other than 8 ends the loop, and the stroke of that last read is not
            // appended.
            while (stroke.ReadStn(&file) == 8)
                steno.Append(stroke);
        }
        // TRUE means the file could be opened; it may still have given no strokes.
        return TRUE;
    }
    return FALSE;
}

BEGIN_MESSAGE_MAP(CKREmulatorDlg, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_EMULATOR_FILE, &CKREmulatorDlg::OnStenoFile)
    ON_BN_CLICKED(IDC_EMULATOR_GOTO, &CKREmulatorDlg::OnGoToStroke)
    ON_CBN_SELCHANGE(IDC_EMULATOR_METHOD, &CKREmulatorDlg::OnSelChangeMethod)
END_MESSAGE_MAP()

CKREmulatorDlg::CKREmulatorDlg(CKRWriterEmulator* pSource)
    : CDialog(IDD_WRITER_EMULATOR, nullptr), m_pSource(pSource),
      m_nLayout(CTessalyData(KEY_READ).GetStenoKeyboardLayout())
{
}

CKREmulatorDlg::~CKREmulatorDlg()
{
    // The window goes while this object is still complete, and the timer before the window, since
    // KillTimer needs its handle.
    if (GetSafeHwnd()) {
        StopTimer();
        DestroyWindow();
    }
}

BOOL CKREmulatorDlg::Create(CWnd* pParent)
{
    return CDialog::Create(IDD_WRITER_EMULATOR, pParent);
}

BOOL CKREmulatorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The strings must stay in the order of the Source and Method enums, because DoDataExchange
    // stores the selected index directly in m_nSource and m_nMethod.
    if (auto* pSource = static_cast<CComboBox*>(GetDlgItem(IDC_EMULATOR_SOURCE)))
        for (LPCTSTR s : {"Manual", "File", "Loop File"})
            pSource->AddString(s);
    if (auto* pMethod = static_cast<CComboBox*>(GetDlgItem(IDC_EMULATOR_METHOD)))
        for (LPCTSTR s : {"Manual", "Timer", "Random"})
            pMethod->AddString(s);
    // The combo boxes have entries only from here on, so the members are written out again to make
    // the selections take.
    UpdateData(FALSE);
    m_ctlSteno.SetStenoKeyboardLayout(m_nLayout);
    CenterWindow();
    return TRUE;
}

void CKREmulatorDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EMULATOR_STENO, m_ctlSteno);
    DDX_Control(pDX, IDOK, m_btnSend);
    DDX_OCText(pDX, IDC_EMULATOR_STENO, 2, m_strSteno);
    DDX_CBIndex(pDX, IDC_EMULATOR_SOURCE, m_nSource);
    DDX_Text(pDX, IDC_EMULATOR_INTERVAL, m_nInterval);
    DDX_CBIndex(pDX, IDC_EMULATOR_METHOD, m_nMethod);
    DDX_Text(pDX, IDC_EMULATOR_STROKE, m_nGoToStroke);
}

CString CKREmulatorDlg::SendText(int nMethod)
{
    switch (nMethod) {
    case MethodTimer:
    case MethodRandom:
        return "Start";
    default:
        return "Send";
    }
}

int CKREmulatorDlg::NextInterval() const
{
    // The random factor runs from 0 to 32767, so the result lies between 0 and m_nInterval
    // inclusive: 16384 with an interval of 100 gives 1638400 / 32767 = 50. The product is formed
    // in long long because a large interval would overflow an int.
    if (m_nMethod == MethodRandom)
        return static_cast<int>(static_cast<long long>(std::rand() % 32768) * m_nInterval / 32767);
    return m_nInterval;
}

void CKREmulatorDlg::StopTimer()
{
    // A zero id means no timer is running, so repeated calls do no harm and IsTimerRunning stays
    // correct.
    if (m_nTimerID) {
        KillTimer(m_nTimerID);
        m_nTimerID = 0;
    }
}

void CKREmulatorDlg::StartTimer()
{
    // The interval is drawn anew at each start, which is why OnTimer restarts the timer rather
    // than letting it repeat.
    const int ms = NextInterval();
    m_nTimerID = SetTimer(kTimerID, static_cast<UINT>(ms < 0 ? 0 : ms));
}

void CKREmulatorDlg::OnOK()
{
    // The base OnOK is not called, so Enter sends and the window stays open.
    OnSend();
}

void CKREmulatorDlg::OnCancel()
{
    // Hiding does not touch the timer, so timed sending goes on while the window is hidden.
    ShowWindow(SW_HIDE);
}

void CKREmulatorDlg::OnClose()
{
    ShowWindow(SW_HIDE);
}

void CKREmulatorDlg::OnSend()
{
    // Read before StopTimer clears the id; it separates a click that stops the sending from one
    // that starts it.
    const BOOL bWasRunning = IsTimerRunning();
    StopTimer();
    if (!UpdateData(TRUE))
        return;
    if (m_nMethod == MethodManual) {
        SendStroke();
        return;
    }
    if (bWasRunning) {
        m_btnSend.SetWindowText(SendText(m_nMethod));
        return;
    }
    m_btnSend.SetWindowText("Stop");
    StartTimer();
}

void CKREmulatorDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerID) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Stopped during the send, so the next period starts only once the stroke is queued and its
    // successor shown, however long reloading a file takes.
    StopTimer();
    SendStroke();
    StartTimer();
}

void CKREmulatorDlg::OnSelChangeMethod()
{
    // The running timer belongs to the method just left; the new one waits for a click on the
    // button.
    StopTimer();
    UpdateData(TRUE);
    m_btnSend.SetWindowText(SendText(m_nMethod));
}

void CKREmulatorDlg::OnStenoFile()
{
    CKRFileDialog dlg(m_pSource, TRUE, "trn", nullptr, CKRFileDialog::kSourceFlags,
                      "Transcript Files (*.trn)|*.trn|Steno Files (*.stn)|*.stn|RTF Steno Files (*.rtf)|*.rtf||",
                      this);
    dlg.m_ofn.lpstrTitle = "Select Steno File";
    // lpstrInitialDir only points at the text, so strDir has to live until DoModal returns.
    const CString strDir = CTessalyData(KEY_READ).GetTranscriptDir();
    dlg.m_ofn.lpstrInitialDir = strDir;
    if (dlg.DoModal() != IDOK)
        return;
    // Takes in what the user typed in the other fields, which UpdateData(FALSE) below would
    // otherwise overwrite with old values.
    UpdateData(TRUE);
    m_strFileName = dlg.GetPathName();
    {
        CWaitCursor wait;
        LoadFile();
    }
    // Choosing a file selects "File" even when "Loop File" was selected before.
    m_nSource = SourceFile;
    UpdateData(FALSE);
    ShowNextStroke();
}

void CKREmulatorDlg::OnGoToStroke()
{
    if (m_strFileName.IsEmpty())
        return;
    UpdateData(TRUE);
    // Strokes already shown are gone from m_FileSteno, so the file is read again to count from its
    // start. Going to stroke 5 of 10 then removes the first 4.
    LoadFile();
    if (m_nGoToStroke > 1 && m_nGoToStroke < m_FileSteno.GetStrokeCount())
        m_FileSteno.RemoveHead(m_nGoToStroke - 1);
    ShowNextStroke();
}

void CKREmulatorDlg::LoadFile()
{
    m_FileSteno.Empty();
    EmulatorLoadStenoFile(m_strFileName, m_FileSteno);
}

void CKREmulatorDlg::ShowNextStroke()
{
    if (m_FileSteno.IsEmpty()) {
        if (m_nSource == SourceLoopFile && !m_strFileName.IsEmpty()) {
            CWaitCursor wait;
            LoadFile();
        }
        // Tested again after the reload: a file that gives no strokes clears the control instead
        // of being loaded over and over.
        if (m_FileSteno.IsEmpty()) {
            m_strSteno.Empty();
            m_ctlSteno.SetSteno(m_strSteno);
            return;
        }
    }
    CStroke first = m_FileSteno[0];
    // SendStroke rebuilds the stroke from the control's text, so the mark bit is kept aside here
    // and put back when the stroke is sent.
    m_bCarriedMark = (first.GetUINT() & kMarkBit) ? 1 : 0;
    m_FileSteno.RemoveAt(0);
    m_strSteno = CSteno(first).GetStrDisplay(m_nLayout);
    m_ctlSteno.SetSteno(m_strSteno);
}

void CKREmulatorDlg::SendStroke()
{
    m_strSteno = m_ctlSteno.GetSteno();
    CSteno outline;
    outline.SetString(m_strSteno, m_nLayout);
    // An empty control queues nothing, but the code below still moves on to the next file stroke.
    if (!outline.IsEmpty()) {
        CStroke stroke = outline[0];
        // The stroke gets the time of sending, as if it had just been written.
        stroke.SetTimeStamp(CTime32::GetTickCount());
        if (m_bCarriedMark) {
            stroke.SetUINT(stroke.GetUINT() | kMarkBit);
            // Cleared after one use, so the mark does not pass to later strokes.
            m_bCarriedMark = 0;
        }
        m_pSource->QueueStroke(stroke);
        outline.RemoveAt(0);
    }
    // Manual source keeps the rest of the typed outline, so three strokes take three sends. With a
    // file source the rest is dropped and replaced by the next file stroke.
    if (m_nSource == SourceManual) {
        m_strSteno = outline.GetStrDisplay(m_nLayout);
        m_ctlSteno.SetSteno(m_strSteno);
    } else {
        ShowNextStroke();
    }
    m_ctlSteno.SetEditSide(1);
    m_ctlSteno.SetMaxStrokes(50);
    // Focus returns to the control only for sending by hand; a timer tick leaves it where the user
    // is working.
    if (m_nMethod == MethodManual)
        m_ctlSteno.SetFocus();
}
