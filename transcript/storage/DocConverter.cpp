// The office converter, run as "soffice --headless --convert-to" in a private work folder.
#include "storage/DocConverter.h"

#include "afx/file.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Converts a word-processor file by driving the office program as a child process and turns each
// failure into a CDocConverterException with a short message. Convert finds the program on PATH,
// builds a temporary work folder with a fresh profile and a renamed copy of the source, and hands
// the command line to Run. Run waits for the child with a time limit and reduces the outcome to a
// RunResult. Only a finished run with a non-empty output file reaches the destination, and the
// work folder is removed on success and on exceptions alike.
extern char** environ;

IMPLEMENT_DYNAMIC(CDocConverterException, CException)

BOOL CDocConverterException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const
{
    if (lpszError && nMaxError > 0)
    {
        // Keeps one place for the terminator: with nMaxError 10, at most 9 characters are copied
        // and the text is cut there.
        const size_t n = std::min<size_t>(static_cast<size_t>(m_strMessage.GetLength()), nMaxError - 1);
        memcpy(lpszError, m_strMessage.GetString(), n);
        lpszError[n] = '\0';
    }
    // TRUE comes back even when the buffer is null or has no room, and nothing is written then.
    return TRUE;
}

namespace
{
namespace fs = std::filesystem;

constexpr const char* kProgram = "soffice";
constexpr const char* kCannotCreate = "Can't create Word OLE Automation server.";
constexpr const char* kCannotOpen = "Can't open source file.";
constexpr const char* kUnknown = "Unknown exception.";

// The program's path on PATH, empty when it is not there.
std::string FindOnPath(const char* pszName)
{
    const char* pszPath = getenv("PATH");
    if (!pszPath)
        return {};
    std::string path = pszPath;
    size_t start = 0;
    // The <= lets an empty last entry count. For "/usr/bin:" the second pass starts at 9, the
    // length of the string, finds an empty entry and tries the current directory; start then
    // becomes 10 and the loop ends.
    while (start <= path.size())
    {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        std::string dir = path.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/" + pszName;
        struct stat st{};
        // A directory of that name can also pass the X_OK test, so the regular-file check is
        // needed as well.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// A work folder that is removed with everything in it when the conversion ends.
class CWorkFolder
{
public:
    CWorkFolder()
    {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string templ = (base / "tess-convert-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated
        // buffer. On failure m_path stays empty, which is what IsValid reports.
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            m_path = buf.data();
    }
    ~CWorkFolder()
    {
        if (!m_path.empty())
        {
            std::error_code ec;
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            fs::remove_all(m_path, ec);
        }
    }
    // A copy would delete the folder while the other object still uses it.
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;
    bool IsValid() const { return !m_path.empty(); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// A profile whose settings refuse to run any document macro.
bool WriteProfile(const fs::path& profile)
{
    std::error_code ec;
    fs::create_directories(profile / "user", ec);
    if (ec)
        return false;
    std::ofstream out(profile / "user" / "registrymodifications.xcu");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
           "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
           "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
           "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
           "</oor:items>\n";
    // A stream that failed to open or to write stays in its failed state, so this one test covers
    // the open, the write and the flush.
    return static_cast<bool>(out.flush());
}

std::string FileUrl(const fs::path& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string())
    {
        if (isalnum(c) || strchr("/-._~", c))
            url += static_cast<char>(c);
        else
        {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

bool StartsWithRtf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    in.read(head, 5);
    // A file that cannot be opened or has fewer than five bytes counts as not RTF.
    return in.gcount() == 5 && memcmp(head, "{\\rtf", 5) == 0;
}

enum class RunResult
{
    NotStarted,
    Failed,
    TimedOut,
    Finished,
};

// Runs argv with stdin from /dev/null and the output in the log file, in a process group of its
// own so that a time-out stops the office program and every helper it started.
RunResult Run(const std::vector<std::string>& args, const fs::path& log, int nTimeoutSeconds)
{
    // The pointers borrow the strings in args, which must stay unchanged until the spawn returns.
    // posix_spawn does not search PATH, so args[0] has to be a usable path already.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard error joins the log only because descriptor 1 was opened on it just before; the
    // actions run in the order they were added.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid, which is why kill(-pid) below
    // reaches the whole group.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return RunResult::NotStarted;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nTimeoutSeconds);
    bool bTimedOut = false;
    for (;;)
    {
        // The exited program stays unreaped until its group is stopped, so the group id cannot
        // have been given to anyone else when it is killed.
        siginfo_t info{};
        // With WNOHANG the call also returns 0 while the child is still running, and then si_pid
        // stays 0; hence the second test below. The exit is checked before the deadline, so a
        // child that has already ended is not counted as timed out.
        const int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid == pid)
            break;
        if (r < 0 && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            bTimedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Helpers the program left behind in its group go with it.
    kill(-pid, SIGKILL);
    int status = 0;
    // Reaps the child after either way out of the loop, repeating when a signal interrupts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (bTimedOut)
        return RunResult::TimedOut;
    // A child ended by a signal or with a nonzero exit code is Failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunResult::Finished : RunResult::Failed;
}
}  // namespace

int CDocConverter::IsAvailable()
{
    // Only looks for the program; it is not started, so a conversion can still fail.
    return FindOnPath(kProgram).empty() ? 0 : 1;
}

void CDocConverter::Convert(CString strSource, CString strDest, short nFormat)
{
    const std::string program = FindOnPath(kProgram);
    if (program.empty())
        throw CDocConverterException(kCannotCreate);

    CFile source;
    // Tests that the source can be read before any folder is made.
    if (!source.Open(strSource, CFile::modeRead | CFile::shareDenyNone))
        throw CDocConverterException(kCannotOpen);
    source.Close();

    CWorkFolder work;
    if (!work.IsValid() || !WriteProfile(work.Path() / "profile"))
        throw CDocConverterException(kCannotCreate);

    // The source goes in under a plain name, so its own name never reaches the command line.
    const fs::path sourcePath(strSource.GetString());
    // Content wins over the name: an RTF file called "a.doc" goes in as "in.rtf". Otherwise
    // "Report.DOCX" gives "in.docx", and a missing extension or one with other characters gives
    // "in.doc".
    std::string ext = StartsWithRtf(sourcePath) ? ".rtf" : sourcePath.extension().string();
    for (char& c : ext)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (ext.empty() || ext.find_first_not_of(".abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
        ext = ".doc";
    const fs::path input = work.Path() / ("in" + ext);
    std::error_code ec;
    fs::copy_file(sourcePath, input, ec);
    if (ec)
        throw CDocConverterException(kCannotOpen);

    // Every format other than FormatRtf produces a Word file.
    const char* pszFilter = nFormat == FormatRtf ? "rtf:Rich Text Format" : "doc:MS Word 97";
    const char* pszOutExt = nFormat == FormatRtf ? ".rtf" : ".doc";
    // A separate folder keeps the result apart from the input, since both can be called "in.doc".
    const fs::path outDir = work.Path() / "out";
    fs::create_directories(outDir, ec);
    const std::vector<std::string> args = {
        program,
        "-env:UserInstallation=" + FileUrl(work.Path() / "profile"),
        "--headless",
        "--invisible",
        "--norestore",
        "--nologo",
        "--nodefault",
        "--nolockcheck",
        "--convert-to",
        pszFilter,
        "--outdir",
        outDir.string(),
        input.string(),
    };
    const RunResult result = Run(args, work.Path() / "convert.log", m_nTimeoutSeconds);
    if (result == RunResult::NotStarted)
        throw CDocConverterException(kCannotCreate);
    if (result == RunResult::TimedOut)
    {
        CString strMessage;
        strMessage.Format(kTimedOut, m_nTimeoutSeconds);
        throw CDocConverterException(strMessage);
    }
    // The converter keeps the input's base name and changes the extension, so "in.docx" comes out
    // as "in.doc".
    const fs::path output = outDir / (std::string("in") + pszOutExt);
    std::vector<BYTE> data;
    if (result != RunResult::Finished || !fs::is_regular_file(output) ||
        !AfxReadWholeFile(output.string().c_str(), data) || data.empty())
        throw CDocConverterException(kUnknown);
    // The destination is first touched here, after the whole result is in memory, so any earlier
    // failure leaves an existing file as it was.
    if (!AfxWriteFileAtomic(strDest, data.data(), data.size()))
        throw CDocConverterException(kUnknown);
}
