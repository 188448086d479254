#pragma once
// The maintenance program's application object, its command line ("NOFORMAT" skips the
// dictionary-format check on open) and the About box.
#include "afxwin.h"

class CGlossaristCommandLineInfo : public CCommandLineInfo {
public:
    // "NOFORMAT" (exactly, after "/" or "-") sets m_bNoFormat; the rest is the framework's.
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;
    BOOL m_bNoFormat = FALSE;
};

class CGlossaristApp : public CWinApp {
public:
    CGlossaristApp();
    ~CGlossaristApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // FALSE for a run started with "NOFORMAT"; otherwise the profile's "CheckFormatOnOpen".
    BOOL GetCheckFormatOnOpen();
    void SetCheckFormatOnOpen(BOOL bCheck);

    void OnAppAbout();

    BOOL m_bNoFormat = FALSE;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // With "Debug Mode" 1, the text of the start-up step about to run.
    void AnnounceStep(LPCTSTR lpszStep);
    int m_nDebugMode = 0;
};

// The running program's application object, or nullptr.
CGlossaristApp* GlossaristApp();

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strSystemVersion;  // static 1065
    CString m_strBuild;          // read-only edit 1035
};
