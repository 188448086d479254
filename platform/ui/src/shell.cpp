#include "ui/shell.h"

#include "afx/file.h"
#include "afx/path.h"

#include "frameextents.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QProcess>
#include <QStringList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// How long the desktop's opener may take to show the file before it counts as failed, when it
// neither ends nor shows a window.
constexpr int kOpenerWaitMs = 10000;

// The process and every process it started, from /proc.
std::set<long> ProcessTree(pid_t root)
{
    std::map<long, std::vector<long>> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The field after the command's closing parenthesis and the state is the parent.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        long parent = 0;
        if (fields >> state >> parent)
            children[parent].push_back(std::stol(name));
    }
    std::set<long> tree{static_cast<long>(root)};
    std::vector<long> todo{static_cast<long>(root)};
    while (!todo.empty()) {
        const long p = todo.back();
        todo.pop_back();
        for (long c : children[p])
            if (tree.insert(c).second)
                todo.push_back(c);
    }
    return tree;
}

// The desktop's program for the file: xdg-open, found on PATH and run without a shell. It has
// opened the file when it ends with status 0 or when a window of it (or of a program it started)
// comes up; it failed when it ends with another status, or shows nothing within the wait. Where
// there is no xdg-open, Qt's own desktop services are asked.
struct CDesktopOpener : IShellOpener
{
    BOOL OpenFile(const CString&, const CString& strFile, const CString&, int) override
    {
        std::string fsPath;
        if (!AfxPathToFs(strFile, fsPath))
            return FALSE;
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(fsPath))) ? TRUE : FALSE;
        const std::string program = opener.toStdString();
        // The file goes as a file URL, as the desktop's services give it.
        const std::string url = QUrl::fromLocalFile(QString::fromStdString(fsPath)).toEncoded().toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return FALSE;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        BOOL opened = FALSE;
        bool decided = false, ended = false;
        QElapsedTimer waited;
        waited.start();
        while (!decided) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid || done < 0) {
                ended = decided = true;
                // Reaped elsewhere (done < 0): nothing tells, so it is taken at its word.
                opened = done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? TRUE : FALSE;
                break;
            }
            const std::optional<std::vector<long>> shown = afxframe::ClientWindowProcesses();
            if (shown) {
                const std::set<long> tree = ProcessTree(pid);
                for (long p : *shown)
                    if (tree.count(p) != 0) {
                        opened = TRUE;
                        decided = true;
                    }
            }
            if (!decided && waited.elapsed() >= kOpenerWaitMs) {
                // Where the windows cannot be seen, an opener still at work is taken at its word.
                opened = shown ? FALSE : TRUE;
                decided = true;
            }
            if (!decided) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
                usleep(20000);
            }
        }
        QGuiApplication::restoreOverrideCursor();
        // The opener goes on (it runs the viewer): it is reaped when it ends.
        if (!ended)
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
        return opened;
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
    CString verb = lpOperation != nullptr ? CString(lpOperation) : CString("open");
    const bool explore = verb.CompareNoCase("explore") == 0;
    if (verb.CompareNoCase("open") != 0 && !explore)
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
    // "explore" shows a folder: the desktop's program for folders opens it.
    if (explore) {
        if (!S_ISDIR(st.st_mode))
            return Result(SE_ERR_NOASSOC);
        verb = "open";
    }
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

