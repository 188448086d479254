#pragma once
// The trainer's application object: the single-document template of the lesson document, the
// main frame and the browser view, the start-up choice, the lesson series (next and previous
// lesson of a folder), the recent-file filter, the local lesson file dialog and the About box.
#include "afxwin.h"

class CRavelinApp : public CWinApp
{
public:
    CRavelinApp();
    ~CRavelinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Only existing ".cvx" files join the recent-file list.
    void AddToRecentFileList(LPCTSTR lpszPathName) override;
    // The lesson after (before) the named one in the folder's series order; an empty folder
    // stands for the last lesson of the history. A lesson that does not open is skipped. TRUE
    // when a lesson opened.
    BOOL OpenNextFile(CString strFolder, CString strName);
    BOOL OpenPreviousFile(CString strFolder, CString strName);
    // The start-up choice: 0 the last lesson, 1 the lesson after it, anything else nothing.
    void RunStartupChoice();
    BOOL OpenLastLesson();
    // File Open.
    void OnFileOpen();
    // The Open dialog for lesson files.
    void BrowseLocalLesson(CWnd* pParent);
    void OnAppAbout();
    // Sets the orientation of the current printer's settings for the next print (the lesson
    // browser before printing); nothing without a printer.
    void SetPrinterOrientation(BOOL bLandscape);

    int m_nStartup = 0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Opens the lesson at folder\name; FALSE (the framework having said why) when it does not open.
    BOOL OpenLessonAt(const CString& strFolder, const CString& strName);
};

// The running program's application object, or nullptr.
CRavelinApp* RavelinApp();

namespace wrenfield {

class CAboutDlg : public CDialog
{
public:
    explicit CAboutDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strSystemVersion;
    CString m_strBuild;
};

}  // namespace wrenfield
