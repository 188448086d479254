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

LRESULT CMainFrame::OnFtpProgress(WPARAM wParam, LPARAM /*lParam*/)
{
    if (static_cast<int>(wParam) == CFtpManager::codeListEnd)
        if (CRavelinApp* app = RavelinApp())
            app->StartAutoDownload();
    return 0;
}

}  // namespace wrenfield
