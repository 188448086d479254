#include "ui/shell.h"

#include "afx/file.h"
#include "afx/path.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <string>

#include <sys/stat.h>

namespace {

// The desktop's program for the file (xdg-open and its kin, started without a shell).
struct CDesktopOpener : IShellOpener
{
    BOOL OpenFile(const CString&, const CString& strFile, const CString&, int) override
    {
        std::string fsPath;
        if (!AfxPathToFs(strFile, fsPath))
            return FALSE;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(fsPath))) ? TRUE : FALSE;
    }
};

CDesktopOpener g_desktopOpener;
std::atomic<IShellOpener*> g_opener{nullptr};

HINSTANCE Result(INT_PTR code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

}  // namespace

IShellOpener* AfxGetShellOpener()
{
    IShellOpener* opener = g_opener.load();
    return opener != nullptr ? opener : &g_desktopOpener;
}

void AfxSetShellOpener(IShellOpener* pOpener)
{
    g_opener.store(pOpener);
}

HINSTANCE ShellExecute(HWND, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory,
                       int nShowCmd)
{
    const CString verb = lpOperation != nullptr ? CString(lpOperation) : CString("open");
    if (verb.CompareNoCase("open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (lpFile == nullptr || *lpFile == 0)
        return Result(SE_ERR_FNF);
    CString file(lpFile);
    const bool bAbsolute = file[0] == '/' || file[0] == '\\';
    if (!bAbsolute && lpDirectory != nullptr && *lpDirectory != 0) {
        CString folder(lpDirectory);
        if (folder.Right(1) != "/" && folder.Right(1) != "\\")
            folder += "/";
        file = folder + file;
    }
    struct stat st;
    if (AfxStat(file, &st) != 0)
        return Result(errno == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_FNF);
    if (!AfxGetShellOpener()->OpenFile(verb, AfxNormalizePath(file), lpParameters ? CString(lpParameters) : CString(),
                                       nShowCmd))
        return Result(SE_ERR_NOASSOC);
    return Result(42);
}
