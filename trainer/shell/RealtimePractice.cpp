// Realtime practice: the frame opens one steno source of the chosen writer type, polls it on
// timer 85 and hands every stroke to the document as a practice stroke; the pause stroke also
// runs Listen. The Steno Source dialog chooses the writer type and port.
#include "HalvetteDoc.h"
#include "MainFrm.h"
#include "StenoSourceDlg.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"
#include "afx/profile.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"
#include "stream/StenoStream.h"
#include "stream/StenoStreamEnd.h"

#include <chrono>

namespace {

constexpr UINT_PTR kRealtimeTimer = 85;
constexpr UINT kRealtimePeriod = 250;

CDialogTemplate StenoSourceTemplate()
{
    CDialogTemplate t("Steno Source", 214, 92);
    t.Style(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.LText("&Steno device", -1, 7, 10, 50, 8);
    t.ComboBox(IDC_STENO_SOURCE_WRITER, 60, 7, 147, 160, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.LText("&Port", -1, 7, 30, 50, 8);
    t.ComboBox(IDC_STENO_SOURCE_PORT, 60, 27, 80, 160, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.PushButton("&Configure...", IDC_STENO_SOURCE_CONFIGURE, 147, 27, 60, 16, WS_TABSTOP);
    t.CheckBox("&Grand-Jean Writer", IDC_STENO_SOURCE_GRAND_JEAN, 60, 50, 100, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
    t.DefPushButton("OK", IDOK, 103, 70, 50, 15, WS_TABSTOP);
    t.PushButton("Cancel", IDCANCEL, 157, 70, 50, 15, WS_TABSTOP);
    return t;
}
const CDialogTemplateRegistration g_stenoSourceDlg(IDD_STENO_SOURCE, StenoSourceTemplate());

void UpdateRealtimeText(CMainFrame& frame, CCmdUI* pCmdUI)
{
    CString text;
    text.LoadString(frame.IsRealtimeOpen() ? IDS_STOP_REALTIME : IDS_START_REALTIME);
    pCmdUI->SetText(text);
}

const CWrenfieldCommandRegistration g_realtimeCommands{
    {ID_REALTIME_START,
     [](CMainFrame& f) {
         if (f.IsRealtimeOpen())
             f.StopRealtime();
         else
             f.StartRealtime();
     },
     &UpdateRealtimeText},
    {ID_REALTIME_SOURCE, [](CMainFrame& f) { f.OnStenoSource(); }, nullptr},
};

}  // namespace

namespace wrenfield {

// ---- the Steno Source dialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStenoSourceDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_STENO_SOURCE_WRITER, &CStenoSourceDlg::UpdateSourceControls)
    ON_BN_CLICKED(IDC_STENO_SOURCE_CONFIGURE, &CStenoSourceDlg::OnConfigure)
END_MESSAGE_MAP()

CStenoSourceDlg::CStenoSourceDlg(CWnd* pParent) : CDialog(IDD_STENO_SOURCE, pParent)
{
}

void CStenoSourceDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STENO_SOURCE_WRITER, m_ctlWriter);
    DDX_Control(pDX, IDC_STENO_SOURCE_PORT, m_ctlPort);
    DDX_CBString(pDX, IDC_STENO_SOURCE_WRITER, m_strWriterName);
}

BOOL CStenoSourceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_boldFont.CreateFont(-15, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_ctlWriter.SetFont(&m_boldFont);
    m_ctlPort.SetFont(&m_boldFont);
    for (int i = 0; i < m_streamManager.GetTotalStreams(); ++i) {
        const long id = m_streamManager.GetIndexID(i);
        if (m_streamManager.IsRealtime(id))
            m_ctlWriter.AddString(m_streamManager.GetName(id));
    }
    CAppProfile* profile = AfxGetAppProfile();
    const CString name = m_streamManager.GetName(static_cast<int>(profile->GetProfileInt("Writer", "Type", 2)));
    const int row = name.IsEmpty() ? -1 : m_ctlWriter.FindStringExact(-1, name);
    m_ctlWriter.SetCurSel(row);
    m_strWriterName = row >= 0 ? name : CString();
    m_ctlPort.EnumerateSerialPorts(0, 0, 1);
    m_ctlPort.SetCurSelByPort(static_cast<unsigned int>(profile->GetProfileInt("Writer", "Port", 1)));
    CTessalyData data;
    m_nLayout = data.GetStenoKeyboardLayout();
    UpdateSourceControls();
    return TRUE;
}

void CStenoSourceDlg::UpdateSourceControls()
{
    CString name;
    const int row = m_ctlWriter.GetCurSel();
    if (row >= 0)
        m_ctlWriter.GetLBText(row, name);
    const long id = m_streamManager.GetID(name);
    m_ctlPort.EnableWindow(m_streamManager.IsPortNeeded(id) ? TRUE : FALSE);
    if (CWnd* configure = GetDlgItem(IDC_STENO_SOURCE_CONFIGURE))
        configure->EnableWindow(m_streamManager.IsConfigureNeeded(id) ? TRUE : FALSE);
}

void CStenoSourceDlg::OnConfigure()
{
    CString name;
    const int row = m_ctlWriter.GetCurSel();
    if (row >= 0)
        m_ctlWriter.GetLBText(row, name);
    const long id = m_streamManager.GetID(name);
    if (m_streamManager.IsConfigureNeeded(id))
        m_streamManager.Configure(id);
}

void CStenoSourceDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt("Writer", "Type", static_cast<int>(m_streamManager.GetID(m_strWriterName)));
    profile->WriteProfileInt("Writer", "Port", static_cast<int>(m_ctlPort.GetPort()));
    CTessalyData data;
    data.SetStenoKeyboardLayout(m_nLayout);
    EndDialog(IDOK);
}

// ---- realtime in the frame ---------------------------------------------------------------------------

BOOL CMainFrame::IsRealtimeOpen() const
{
    return m_pStream != nullptr && m_streamManager.IsRealtime(m_pStream->GetID()) ? TRUE : FALSE;
}

void CMainFrame::OnStenoSource()
{
    CStenoSourceDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::StartRealtime()
{
    // A source still open (of a type that is not realtime) goes before another is opened.
    StopRealtime();
    CAppProfile* profile = AfxGetAppProfile();
    long id = static_cast<int>(profile->GetProfileInt("Writer", "Type", -1));
    if (id < 0) {
        OnStenoSource();
        id = static_cast<int>(profile->GetProfileInt("Writer", "Type", -1));
        if (id < 0)
            return;
    }
    m_pStream = m_pfnNewStream ? m_pfnNewStream(id) : m_streamManager.NewStenoStream(id);
    if (m_pStream == nullptr)
        return;
    const int result = m_pStream->Open();
    if (result == StenoStreamReady) {
        SetTimer(kRealtimeTimer, kRealtimePeriod);
        StartStrokeWaiter();
        return;
    }
    AfxMessageBox(CStenoStream::GetErrorExplain(result), MB_OK);
    m_streamManager.DeleteStenoStream(m_pStream);
    m_pStream = nullptr;
}

void CMainFrame::StopRealtime()
{
    if (m_pStream == nullptr)
        return;
    KillTimer(kRealtimeTimer);
    StopStrokeWaiter();
    if (m_pStream->IsOpen())
        m_pStream->Close();
    m_streamManager.DeleteStenoStream(m_pStream);
    m_pStream = nullptr;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kVolumePopupTimer) {
        OnVolumePopupTimer();
        return;
    }
    if (nIDEvent != kRealtimeTimer) {
        CTranscriptViewFrame::OnTimer(nIDEvent);
        return;
    }
    // Never pending while strokes are handled: the next poll comes a period after this one.
    KillTimer(kRealtimeTimer);
    PollWriter();
    if (m_pStream != nullptr)
        SetTimer(kRealtimeTimer, kRealtimePeriod);
}

void CMainFrame::PollWriter()
{
    CStenoStream* const stream = m_pStream;
    if (stream == nullptr)
        return;
    // A stroke may stop realtime (the pause stroke runs a command): the source is then not
    // touched again.
    const bool ended = TakeStenoStrokes(*stream, [this, stream](const CStroke& stroke) {
        OnRealtimeStroke(stroke);
        return m_pStream == stream;
    });
    // The source has ended (the writer hung up, its line failed): every stroke it queued is in.
    if (ended && m_pStream == stream)
        OnRealtimeEnded(stream->GetLastStenoStreamError());
}

void CMainFrame::OnRealtimeEnded(int nCode)
{
    StopRealtime();
    if (AskToStartStenoStreamAgain(nCode, "Realtime has stopped. Start realtime again?"))
        StartRealtime();
}

LRESULT CMainFrame::OnStrokeReady(WPARAM, LPARAM)
{
    {
        std::lock_guard<std::mutex> lock(m_waiterMutex);
        m_bStrokePosted = false;
    }
    m_waiterWake.notify_all();
    PollWriter();
    return 0;
}

void CMainFrame::StartStrokeWaiter()
{
    StopStrokeWaiter();
    // The writer emulator has no worker to wait on: its strokes come on this thread.
    if (m_pStream == nullptr || m_pStream->GetID() == kStenoStreamEmulatorId)
        return;
    m_bWaiterStop = false;
    m_bStrokePosted = false;
    CStenoStream* stream = m_pStream;
    const HWND hwnd = GetSafeHwnd();
    m_strokeWaiter = std::thread([this, stream, hwnd] {
        using clock = std::chrono::steady_clock;
        constexpr DWORD kWait = 100;
        for (;;) {
            {
                // One message at a time: the next waits until the frame has taken this one.
                std::unique_lock<std::mutex> lock(m_waiterMutex);
                m_waiterWake.wait(lock, [this] { return m_bWaiterStop || !m_bStrokePosted; });
                if (m_bWaiterStop)
                    return;
            }
            const clock::time_point t0 = clock::now();
            const BOOL queued = stream->WaitForStroke(kWait);
            // WaitForStroke answers at once, with nothing queued, when the worker has ended.
            const bool ended = !queued && clock::now() - t0 < std::chrono::milliseconds(kWait / 2);
            if (!queued && !ended)
                continue;
            {
                std::lock_guard<std::mutex> lock(m_waiterMutex);
                if (m_bWaiterStop)
                    return;
                m_bStrokePosted = true;
            }
            ::PostMessage(hwnd, WM_WREN_STROKE_READY, 0, 0);
            if (ended)
                return;
        }
    });
}

void CMainFrame::StopStrokeWaiter()
{
    if (!m_strokeWaiter.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_waiterMutex);
        m_bWaiterStop = true;
    }
    m_waiterWake.notify_all();
    m_strokeWaiter.join();
}

void CMainFrame::OnRealtimeStroke(const CStroke& stroke)
{
    CHalvetteDoc* doc = GetHalvetteDoc();
    if (doc == nullptr)
        return;
    doc->AddPracticeStroke(stroke);
    // The whole key word, student flag included; a pause stroke without keys matches nothing.
    if (m_pauseStroke.GetUINT() == 0 || stroke.GetUINT() != m_pauseStroke.GetUINT())
        return;
    // The pause stroke is also the Listen command, run as the user's L would run it.
    SendMessage(WM_COMMAND, ID_AUDIO_LISTEN, 0);
    if (doc->GetPracticeStrokeCount() > 0)
        doc->SetPracticeStrokeState(doc->GetPracticeStrokeCount() - 1, CHalvetteDoc::PracticePause);
}

}  // namespace wrenfield
