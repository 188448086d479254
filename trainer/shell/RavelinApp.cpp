/*
 * Starts the trainer and picks the lessons it shows. InitInstance registers the document template,
 * creates the main frame through a shell command and then hands over to the start-up choice, which
 * may open a lesson, starts the lesson listing of the download manager and shows the tips last.
 * Next, previous and last lesson all work from the folder and file name kept under "History" in
 * the profile, and end in OpenDocumentFile. The download manager sends its progress to one owner
 * window at a time, so start-up, File Open and exit each set that owner anew.
 */
#include "RavelinApp.h"

#include "FileNameSeries.h"
#include "FirstRunFiles.h"
#include "HalvetteDoc.h"
#include "MainFrm.h"
#include "TipDlg.h"
#include "TranscriptBrowserView.h"
#include "WrenfieldRes.h"
#include "afx/path.h"
#include "afx/strres.h"
#include "settings/TessalyData.h"
#include "ui/filedialog.h"
#include "ui/printer.h"

#include <utility>

#include <sys/stat.h>

// New and Print Setup go straight to the framework's handlers. Open is routed to the class's own
// OnFileOpen, because lessons can come from the download manager as well as from disk.
BEGIN_MESSAGE_MAP(CRavelinApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CRavelinApp::OnAppAbout)
    ON_COMMAND(ID_FILE_OPEN, &CRavelinApp::OnFileOpen)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
    ON_COMMAND(ID_VIEW_DAILY_POINTERS, &CRavelinApp::ShowTips)
END_MESSAGE_MAP()

namespace {

// The first entry is the document template string, and the framework reads its newline-separated
// fields by position: window title, document name, new-file name, filter text, extension, registry
// type id and type name. The empty second field must stay, or the later ones shift and ".cvx" is
// no longer taken as the extension.
const AFX_STRING_RESOURCE kStrings[] = {
    {IDR_WRENFIELD, "Wrenfield\n\nTranscript\nTranscript Files (*.cvx)\n.cvx\nHalvette.Transcript\nTranscript"},
    {IDS_WRENFIELD_TITLE, "Wrenfield"},
    {IDS_START_REALTIME, "&Start Realtime"},
    {IDS_STOP_REALTIME, "&Stop Realtime"},
    {IDS_ERROR_OPENING_FILE, "There was an error opening the file."},
    // The hidden status bar's panes, sized by these texts.
    {ID_WRENFIELD_STATUS_ZOOM, "Zoom 100%"},
    {ID_WRENFIELD_STATUS_POSITION, "Page 9999 Line 99"},
    // Prompts of the tool bar's buttons: the message-pane text, then the tip.
    {ID_FILE_OPEN, "Open or download a lesson\nOpen / Download"},
    {ID_FILE_OPEN_PREVIOUS, "Open the previous lesson of the series\nPrevious Lesson"},
    {ID_FILE_OPEN_NEXT, "Open the next lesson of the series\nNext Lesson"},
    {ID_AUDIO_LISTEN, "Play the lesson audio from the caret\nListen"},
    {ID_AUDIO_SPEED_DISPLAY, "The playback speed\nSpeed"},
    {ID_AUDIO_FASTER, "Play the audio faster\nFaster"},
    {ID_AUDIO_SLOWER, "Play the audio slower\nSlower"},
    {ID_AUDIO_NEUTRAL, "Play the audio at its own speed\nNeutral Speed"},
    {ID_VIEW_TOGGLE_VIEWS, "Show the next arrangement of the lesson, theory and practice panes\nToggle Views"},
    {ID_VIEW_COMPACT, "Switch to the compact view\nCompact View"},
    {ID_AUDIO_AUTO_REPLAY, "Repeat the audio automatically\nRepeat Audio"},
    {ID_AUDIO_LEVEL_METER, "The audio level\nLevel"},
};
// Being at namespace scope, this is constructed during static initialisation, so the strings are
// registered before InitInstance builds the template that needs them.
const CStringTableRegistrar g_strings(AFX_APP_MODULE, kStrings);

const char* const kHistory = "History";

// Only a regular file counts: a folder that happens to be named "x.cvx" gives false.
bool FileExists(const CString& path)
{
    struct stat st;
    return AfxStat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// An empty path gives false, which lets callers pass a missing profile value without checking it
// first.
bool FolderExists(const CString& path)
{
    struct stat st;
    return !path.IsEmpty() && AfxStat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

CRavelinApp::CRavelinApp() : CWinApp("Wrenfield") {}

CRavelinApp::~CRavelinApp() = default;

CRavelinApp* RavelinApp()
{
    return dynamic_cast<CRavelinApp*>(AfxGetApp());
}

BOOL CRavelinApp::InitInstance()
{
    // Dialogs host the steno outline control through the window layer itself, and the
    // desktop's file associations belong to the installed package: those start-up steps have
    // nothing to do here.
    SetRegistryKey("Veltrane");
    // This has to follow SetRegistryKey, since the recent-file list, here up to ten entries, is
    // read from the place that key selects.
    LoadStdProfileSettings(10);
    AddDocTemplate(new CSingleDocTemplate(IDR_WRENFIELD, RUNTIME_CLASS(CHalvetteDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CTranscriptBrowserView)));
    // The folders the trainer writes into and the tips transcript, on a first run.
    wrenfield::PrepareFirstRun();
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    const bool bOpenLesson = cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen;
    // The result of the later OpenDocumentFile call is not checked, so a failed open leaves the
    // blank lesson in the frame and start-up goes on.
    if (bOpenLesson) {
        // The frame comes first, on a blank lesson: a lesson that cannot be opened is told to
        // the student and the trainer stays open so another one can be picked.
        CCommandLineInfo blank;
        blank.m_nShellCommand = CCommandLineInfo::FileNew;
        if (!ProcessShellCommand(blank))
            return FALSE;
    } else if (!ProcessShellCommand(cmdInfo)) {
        return FALSE;
    }
    if (m_pMainWnd == nullptr)
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles();
    if (bOpenLesson)
        OpenDocumentFile(cmdInfo.m_strFileName);
    // A lesson named on the command line has been opened: the choice of a lesson is for a plain
    // start.
    RunStartupChoice(cmdInfo.m_nShellCommand != CCommandLineInfo::FileOpen);
    return TRUE;
}

int CRavelinApp::ExitInstance()
{
    // Detaches the manager from the frame, so that no progress is addressed to a window that is
    // gone by the time the application exits.
    m_ftpManager.SetOwner(nullptr);
    return CWinApp::ExitInstance();
}

void CRavelinApp::RunStartupChoice(BOOL bChooseLesson)
{
    if (bChooseLesson) {
        // With the value 1 and "L02.cvx" as the last lesson, the two empty arguments make
        // OpenNextFile read the history and try "L03.cvx". If nothing opens, the blank lesson
        // stays.
        if (m_nStartup == 0)
            OpenLastLesson();
        else if (m_nStartup == 1)
            OpenNextFile(CString(), CString());
    }
    m_ftpManager.ReadAutoDownload();
    // The owner is set before the listing starts, so progress from the listing already has a
    // window to go to.
    m_ftpManager.SetOwner(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, WM_FTP_PROGRESS);
    m_ftpManager.StartListing();
    ShowTipsAtStartup();
}

void CRavelinApp::StartAutoDownload()
{
    // Does nothing until the listing is done, and nothing while one or all lessons are being
    // downloaded, so repeated calls do not start a second run.
    if (m_ftpManager.m_bAutoDownload && m_ftpManager.m_bListDone && !m_ftpManager.m_bDownloadingAll &&
        !m_ftpManager.m_bDownloadingOne)
        m_ftpManager.StartDownloadAll();
}

void CRavelinApp::ShowTips()
{
    ShowDailyPointers(m_pMainWnd, m_ftpManager);
}

void CRavelinApp::ShowTipsAtStartup()
{
    // Without a tips file the dialog would have nothing to show.
    if (CTipDlg::IsShownAtStartup() && FileExists(CTipDlg::GetTipsPath()))
        ShowTips();
}

BOOL CRavelinApp::OpenLastLesson()
{
    const CString folder = GetProfileString(kHistory, "Last Folder", "");
    if (folder.IsEmpty())
        return FALSE;
    const CString name = GetProfileString(kHistory, "Last File", "");
    if (name.IsEmpty())
        return FALSE;
    // A lesson moved or deleted since the last session ends here with FALSE, without an attempt to
    // open it.
    const CString path = folder + "\\" + name;
    if (!FileExists(path))
        return FALSE;
    return OpenDocumentFile(path) != nullptr;
}

void CRavelinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (lpszPathName == nullptr)
        return;
    const CString path(lpszPathName);
    // The text after the last dot is compared without regard to case, so "A.CVX" passes. For
    // "C:\a.b\lesson" that text is "b\lesson", which is rejected like a path with no dot.
    const int dot = path.ReverseFind('.');
    if (dot < 0 || path.Mid(dot + 1).CompareNoCase("cvx") != 0 || !FileExists(path))
        return;
    CWinApp::AddToRecentFileList(lpszPathName);
}

BOOL CRavelinApp::OpenLessonAt(const CString& strFolder, const CString& strName)
{
    return OpenDocumentFile(strFolder + "\\" + strName) != nullptr;
}

BOOL CRavelinApp::OpenNextFile(CString strFolder, CString strName)
{
    // The parameters are taken by value because they are replaced here. An empty folder discards
    // the name passed in as well, so folder and name always come from the same source.
    if (strFolder.IsEmpty()) {
        strFolder = GetProfileString(kHistory, "Last Folder", "");
        if (strFolder.IsEmpty())
            return FALSE;
        strName = GetProfileString(kHistory, "Last File", "");
    }
    CSortableFileNameSeriesArray lessons;
    lessons.AddMatchingFiles(strFolder + "\\*.cvx");
    lessons.Sort();
    if (lessons.GetSize() == 0)
        return FALSE;
    // Without a name the search starts at the first lesson. In a sorted list of three, a name
    // found at 1 starts it at 2, and one found at 2 starts it at 3, where the loop ends at once
    // and the result is FALSE.
    int index = 0;
    if (!strName.IsEmpty())
        index = lessons.FindNoCase(strName) + 1;
    for (; index >= 0 && index < static_cast<int>(lessons.GetSize()); ++index)
        if (OpenLessonAt(strFolder, lessons[index]))
            return TRUE;
    return FALSE;
}

BOOL CRavelinApp::OpenPreviousFile(CString strFolder, CString strName)
{
    if (strFolder.IsEmpty()) {
        strFolder = GetProfileString(kHistory, "Last Folder", "");
        if (strFolder.IsEmpty())
            return FALSE;
        strName = GetProfileString(kHistory, "Last File", "");
    }
    CSortableFileNameSeriesArray lessons;
    lessons.AddMatchingFiles(strFolder + "\\*.cvx");
    lessons.Sort();
    if (lessons.GetSize() == 0)
        return FALSE;
    // Mirrors OpenNextFile: no name starts at the last lesson, a name found at 2 starts at 1, and
    // the first lesson gives -1, so nothing is opened.
    int index = strName.IsEmpty() ? static_cast<int>(lessons.GetSize()) - 1 : lessons.FindNoCase(strName) - 1;
    for (; index >= 0; --index)
        if (OpenLessonAt(strFolder, lessons[index]))
            return TRUE;
    return FALSE;
}

void CRavelinApp::OnFileOpen()
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (frame == nullptr) {
        BrowseLocalLesson(m_pMainWnd);
        return;
    }
    // The picker belongs to the compact view when that has a live window, otherwise to the frame.
    CWnd* parent = frame->m_pCompactView && frame->m_pCompactView->GetSafeHwnd() ? frame->m_pCompactView : frame;
    FtpOpenLesson(m_ftpManager, parent, *frame);
    // The picker took the manager's messages while it was open; they go back to the frame.
    m_ftpManager.SetOwner(frame->GetSafeHwnd(), WM_FTP_PROGRESS);
}

void CRavelinApp::BrowseLocalLesson(CWnd* pParent)
{
    CFileDialog dlg(TRUE, ".cvx", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "Corvana Transcripts (*.cvx)|*.cvx|All Files (*.*)|*.*||", pParent);
    // The starting folder is the first that exists of the history's folder, the trial folder and
    // the transcript folder. If none does, the string is emptied and the dialog chooses for
    // itself.
    CString folder = GetProfileString(kHistory, "Last Folder", "");
    if (!FolderExists(folder)) {
        CTessalyData data(0x2001F);
        folder = data.GetWrenfieldTrialDir();
        if (!FolderExists(folder))
            folder = data.GetWrenfieldTranscriptDir();
        if (!FolderExists(folder))
            folder.Empty();
    }
    // The structure holds only a pointer into the string, so folder must stay alive and unchanged
    // until DoModal returns.
    if (!folder.IsEmpty())
        dlg.m_ofn.lpstrInitialDir = folder;
    dlg.m_ofn.nFilterIndex = 0;
    if (dlg.DoModal() != IDOK)
        return;
    OpenDocumentFile(dlg.GetPathName());
}

void CRavelinApp::SetPrinterOrientation(BOOL bLandscape)
{
    AFX_PRINTER_DEFAULTS printer;
    if (!AfxGetPrinterDeviceDefaults(printer))
        return;
    const short orientation = bLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The sides are swapped only when the orientation really changes: 2100 x 2970 portrait becomes
    // 2970 x 2100 landscape, and a second landscape call leaves that as it is.
    if (printer.nOrientation != orientation) {
        // The paper is measured in the orientation it is printed in.
        std::swap(printer.sizePaper.cx, printer.sizePaper.cy);
        printer.nOrientation = orientation;
    }
    AfxSelectPrinter(printer);
}

void CRavelinApp::OnAppAbout()
{
    wrenfield::CAboutDlg dlg;
    dlg.DoModal();
}

// ---- About -------------------------------------------------------------------------------------

namespace wrenfield {

namespace {
// Registers the dialog's layout under its id during static initialisation, so the CAboutDlg
// constructor needs nothing but the id.
const CDialogTemplateRegistration g_about(IDD_WRENFIELD_ABOUT,
    CDialogTemplate("About Wrenfield", 235, 84)
        .LText("Wrenfield", -1, 10, 8, 150, 8)
        .LText("The steno theory course trainer", -1, 10, 19, 150, 8)
        .LText("System Version:", -1, 10, 36, 60, 8)
        .LText("", IDC_WRENFIELD_ABOUT_VERSION, 74, 36, 90, 8)
        .LText("Wrenfield build:", -1, 10, 51, 60, 8)
        .Edit(IDC_WRENFIELD_ABOUT_BUILD, 74, 49, 90, 12, ES_READONLY | ES_AUTOHSCROLL)
        .DefPushButton("OK", IDOK, 178, 7, 50, 14, WS_GROUP));
}  // namespace

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD_WRENFIELD_ABOUT, pParent) {}

BOOL CAboutDlg::OnInitDialog()
{
    // Both texts must be set before the base call, which runs DoDataExchange to copy the members
    // into the controls. Set afterwards, they would not appear.
    m_strSystemVersion = "TY-4";
    m_strBuild = "2023.06.006";
    return CDialog::OnInitDialog();
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WRENFIELD_ABOUT_VERSION, m_strSystemVersion);
    DDX_Text(pDX, IDC_WRENFIELD_ABOUT_BUILD, m_strBuild);
}

}  // namespace wrenfield
