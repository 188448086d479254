#include "GlossaristApp.h"

#include "GlossaristDoc.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "MainFrm.h"
#include "settings/FirstRun.h"
#include "settings/TessalyData.h"

BEGIN_MESSAGE_MAP(CGlossaristApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CGlossaristApp::OnAppAbout)
    ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

namespace {
const char* const kSection = "MainView";
}

// ---- the command line ------------------------------------------------------------------------

void CGlossaristCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag && CString(pszParam) == "NOFORMAT") {
        m_bNoFormat = TRUE;
        ParseLast(bLast);
        return;
    }
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

// ---- the application -------------------------------------------------------------------------

CGlossaristApp::CGlossaristApp() : CWinApp("Dictionary Maintenance") {}

CGlossaristApp::~CGlossaristApp() = default;

CGlossaristApp* GlossaristApp() { return dynamic_cast<CGlossaristApp*>(AfxGetApp()); }

void CGlossaristApp::AnnounceStep(LPCTSTR lpszStep) {
    if (m_nDebugMode == 1) AfxMessageBox(lpszStep, MB_OK | MB_ICONINFORMATION);
}

BOOL CGlossaristApp::InitInstance() {
    {
        CTessalyData settings;
        m_nDebugMode = static_cast<int>(settings.GetDebugMode());
    }
    AnnounceStep("Init Instance Begin");
    AnnounceStep("Setting Registry Key");
    SetRegistryKey("Veltrane");
    // Dialogs host the steno outline control through the window layer itself, the database
    // layer has no engine versions and the program uses no COM: these steps have nothing to do
    // here but are announced as they run.
    AnnounceStep("Enabling control container");
    AnnounceStep("Setting DAO Version");
    AnnounceStep("CoInitialize");
    AnnounceStep("Standard Initialization");
    AnnounceStep("Setting MRU");
    LoadStdProfileSettings(10);
    // The folders the suite writes into (the user folder for logs and command files, the
    // transcripts folder), on a first run.
    TessEnsureSuiteFolders(FALSE);
    AnnounceStep("Setting up Frame, Windows and Views");
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CGlossaristDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CGlossaristView)));
    // The desktop's file associations belong to the installed package, not to each start.
    AnnounceStep("Enabling DDE Execute Open");
    AnnounceStep("Processing command line information");
    CGlossaristCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    m_bNoFormat = cmdInfo.m_bNoFormat;
    AnnounceStep("Dispatching command line information");
    if (!ProcessShellCommand(cmdInfo)) return FALSE;
    if (m_pMainWnd) m_pMainWnd->DragAcceptFiles();
    return TRUE;
}

int CGlossaristApp::ExitInstance() { return CWinApp::ExitInstance(); }

BOOL CGlossaristApp::GetCheckFormatOnOpen() {
    if (m_bNoFormat) return FALSE;
    return GetProfileInt(kSection, "CheckFormatOnOpen", 1) != 0;
}

void CGlossaristApp::SetCheckFormatOnOpen(BOOL bCheck) { WriteProfileInt(kSection, "CheckFormatOnOpen", bCheck ? 1 : 0); }

void CGlossaristApp::OnAppAbout() {
    CAboutDlg dlg;
    dlg.DoModal();
}

// ---- About -----------------------------------------------------------------------------------

namespace {

const CDialogTemplateRegistration g_about(IDD_ABOUTBOX,
    CDialogTemplate("About Glossarist", 235, 84)
        .LText("Glossarist", -1, 10, 8, 150, 8)
        .LText("Tessaly dictionary maintenance", -1, 10, 19, 150, 8)
        .LText("System Version:", -1, 10, 36, 60, 8)
        .LText("", IDC_ABOUT_VERSION, 74, 36, 90, 8)
        .LText("Tessaly Build:", -1, 10, 51, 60, 8)
        .Edit(IDC_ABOUT_BUILD, 74, 49, 90, 12, ES_READONLY | ES_AUTOHSCROLL)
        .DefPushButton("OK", IDOK, 178, 7, 50, 14, WS_GROUP));

}  // namespace

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent) {}

BOOL CAboutDlg::OnInitDialog() {
    m_strSystemVersion = "TY-4";
    m_strBuild = "2023.06.006";
    return CDialog::OnInitDialog();
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_VERSION, m_strSystemVersion);
    DDX_Text(pDX, IDC_ABOUT_BUILD, m_strBuild);
}
