// The frame's side of the lesson download manager and the lesson picker.
#include "MainFrm.h"
#include "RavelinApp.h"

namespace wrenfield {

BOOL CMainFrame::OpenLessonFile(const CString& strPath)
{
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OpenDocumentFile(strPath) != nullptr;
}

void CMainFrame::BrowseForLesson()
{
    if (CRavelinApp* app = RavelinApp())
        app->BrowseLocalLesson(m_pCompactView && m_pCompactView->GetSafeHwnd() ? m_pCompactView : this);
}

LRESULT CMainFrame::OnFtpProgress(WPARAM wParam, LPARAM lParam)
{
    const int code = static_cast<int>(wParam);
    const int result = static_cast<int>(lParam);
    CRavelinApp* app = RavelinApp();
    if (code == CFtpManager::codeAllStart || code == CFtpManager::codeOneStart)
        m_bDownloadFailureTold = 0;
    if (code == CFtpManager::codeFileStart)
        m_bDownloadRunning = 1;
    if (code == CFtpManager::codeListEnd && app)
        app->StartAutoDownload();
    // A lesson download in the background that failed once a file had begun (a server out of
    // reach at start-up is for the lesson picker to say): told once, since no window of it is open.
    const bool failed = m_bDownloadRunning && result != CFtpManager::resultNone && result != CFtpManager::resultAborted &&
                        (code == CFtpManager::codeError || code == CFtpManager::codeAllEnd || code == CFtpManager::codeOneEnd);
    if (code == CFtpManager::codeAllEnd || code == CFtpManager::codeOneEnd)
        m_bDownloadRunning = 0;
    if (failed && app && !m_bDownloadFailureTold) {
        m_bDownloadFailureTold = 1;
        CString text = FtpResultText(app->m_ftpManager, result);
        if (text.IsEmpty())
            text = "The lesson download failed.";
        AfxMessageBox("The lessons could not be downloaded.\n\n" + text, MB_OK | MB_ICONEXCLAMATION);
    }
    return 0;
}

}  // namespace wrenfield
