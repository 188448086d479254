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
    const bool began = m_bDownloadRunning != 0;
    if (code == CFtpManager::codeAllEnd || code == CFtpManager::codeOneEnd) {
        m_bDownloadRunning = 0;
        ++m_nDownloadEnds;
    }
    if (!app || m_bDownloadFailureTold || result == CFtpManager::resultAborted)
        return 0;
    CFtpManager& manager = app->m_ftpManager;
    // A background download-all (no window of it is open) that skipped files (those it never
    // began too, such as the lesson open here) or kept the student's own lessons beside the
    // server's: told once, in one message, with what arrived. A server out of reach at start-up
    // is for the lesson picker to say.
    if (code == CFtpManager::codeAllEnd) {
        const int got = manager.m_nDownloaded, skipped = manager.m_nSkipped, copies = manager.m_nServerCopies;
        if (result == CFtpManager::resultLogin || (result == CFtpManager::resultNone && skipped == 0 && copies == 0))
            return 0;
        m_bDownloadFailureTold = 1;
        CString head;
        if (got == 0)
            head = "The lessons could not be downloaded.";
        else if (skipped > 0)
            head.Format("%d %s downloaded; %d could not be.", got, got == 1 ? "file was" : "files were", skipped);
        else
            head.Format("%d %s downloaded from the lesson server.", got, got == 1 ? "file was" : "files were");
        CString text = head;
        const std::vector<CString> notices = manager.TakeNotices();
        for (const CString& n : notices)
            text += "\n\n" + n;
        if (notices.empty() && result != CFtpManager::resultNone)
            text += "\n\n" + FtpResultText(manager, result);
        AfxMessageBox(text, MB_OK | (skipped > 0 || got == 0 ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
        return 0;
    }
    const bool failed = began && result != CFtpManager::resultNone &&
                        (code == CFtpManager::codeError || code == CFtpManager::codeOneEnd);
    if (failed) {
        m_bDownloadFailureTold = 1;
        CString text = FtpResultText(manager, result);
        if (text.IsEmpty())
            text = "The lesson download failed.";
        AfxMessageBox("The lesson could not be downloaded.\n\n" + text, MB_OK | MB_ICONEXCLAMATION);
    }
    return 0;
}

}  // namespace wrenfield
