#include "ui/shell.h"

#include "afx/file.h"
#include "afx/path.h"

#include "ui/text.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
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

// ---- starting programs ------------------------------------------------------------------------

namespace {

struct CDetachedStarter : IProgramStarter
{
    BOOL StartProgram(const CString& strProgram, const std::vector<CString>& args, const CString& strDirectory) override
    {
        std::string program, folder;
        if (!AfxPathToFs(strProgram, program))
            return FALSE;
        if (!strDirectory.IsEmpty() && !AfxPathToFs(AfxNormalizePath(strDirectory), folder))
            return FALSE;
        QStringList list;
        for (const CString& a : args)
            list << ToQt(a);
        // QProcess runs the program itself (fork and exec with this vector): no shell.
        return QProcess::startDetached(QString::fromStdString(program), list, QString::fromStdString(folder)) ? TRUE
                                                                                                              : FALSE;
    }
};

CDetachedStarter g_detachedStarter;
std::atomic<IProgramStarter*> g_starter{nullptr};

}  // namespace

IProgramStarter* AfxGetProgramStarter()
{
    IProgramStarter* starter = g_starter.load();
    return starter != nullptr ? starter : &g_detachedStarter;
}

void AfxSetProgramStarter(IProgramStarter* pStarter)
{
    g_starter.store(pStarter);
}

BOOL AfxStartProgram(LPCTSTR lpszProgram, const std::vector<CString>& args, LPCTSTR lpszDirectory)
{
    if (lpszProgram == nullptr)
        return FALSE;
    const CString program = AfxNormalizePath(lpszProgram);
    if (program.IsEmpty() || program[0] != '/')
        return FALSE;
    struct stat st;
    if (AfxStat(program, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) == 0)
        return FALSE;
    return AfxGetProgramStarter()->StartProgram(program, args, lpszDirectory ? CString(lpszDirectory) : CString());
}

BOOL CRecordingShell::OpenFile(const CString& strVerb, const CString& strFile, const CString& strParameters, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_opens.push_back({strVerb, strFile, strParameters});
    return m_bSucceed;
}

BOOL CRecordingShell::StartProgram(const CString& strProgram, const std::vector<CString>& args,
                                   const CString& strDirectory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_starts.push_back({strProgram, args, strDirectory});
    return m_bSucceed;
}

std::vector<CRecordingShell::Opened> CRecordingShell::Opens() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opens;
}

std::vector<CRecordingShell::Started> CRecordingShell::Starts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_starts;
}

void CRecordingShell::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_opens.clear();
    m_starts.clear();
}

