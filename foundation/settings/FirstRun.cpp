/*
 * Creates the folders the suite writes into and tells the user about one that cannot be made.
 * TessEnsureSuiteFolders takes the paths from the settings and hands each to TessEnsureFolder;
 * g_told, guarded by its mutex, keeps the same failure from being shown twice.
 */
#include "settings/FirstRun.h"

#include "afx/file.h"
#include "afx/path.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex g_toldMutex;
std::set<std::string> g_told;  // folders already reported this run

bool FirstTimeTold(const CString& strFolder)
{
    std::lock_guard<std::mutex> lock(g_toldMutex);
    // insert reports true only for a new name; spellings that normalize alike count as one folder.
    return g_told.insert(std::string(AfxNormalizePath(strFolder).GetString())).second;
}

}  // namespace

CString TessFolderFailureText(const CString& strFolder, int nErrno)
{
    CString s;
    s.Format("The folder could not be created:\n%s\n%s", AfxNormalizePath(strFolder).GetString(),
             nErrno ? std::strerror(nErrno) : "");
    return s;
}

BOOL TessEnsureFolder(const CString& strFolder, BOOL bTell)
{
    if (strFolder.IsEmpty())
        return FALSE;
    if (AfxIsFolder(strFolder))
        return TRUE;
    errno = 0;
    if (AfxCreateFolders(strFolder))
        return TRUE;
    // errno was cleared above, so a value here comes from the attempt. Without one, a file already
    // using the name is given as the reason.
    const int nErrno = errno ? errno : (AfxFileExists(strFolder) ? EEXIST : 0);
    // bTell is tested first, so a silent failure does not use up the folder's one message.
    if (bTell && FirstTimeTold(strFolder))
        AfxMessageBox(TessFolderFailureText(strFolder, nErrno), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL TessEnsureFolderOf(const CString& strPath, BOOL bTell)
{
    return TessEnsureFolder(AfxFolderOfPath(strPath), bTell);
}

BOOL TessEnsureSuiteFolders(BOOL bLessons)
{
    CString user, transcripts, lessons;
    {
        CTessalyData data(KEY_READ | KEY_WRITE);
        user = data.GetUserDir();
        transcripts = data.GetTranscriptDir();
        if (bLessons)
            lessons = data.GetWrenfieldTranscriptDir();
    }
    BOOL bAll = TessEnsureFolder(user);
    // The call stands before bAll, so this folder is tried even after the first one failed.
    bAll = TessEnsureFolder(transcripts) && bAll;
    if (bLessons)
        bAll = TessEnsureFolder(lessons) && bAll;
    return bAll;
}
