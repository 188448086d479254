/*
 * Helper code for work that changes many dictionary records: a backup copy made beforehand, writes
 * grouped into transactions, and the view's place and event queue looked after meanwhile. Failures
 * come back as FALSE, an empty path or a message text, and file and DAO exceptions met in copying
 * and committing are caught here. A batch opens its transactions when constructed, is told of
 * progress through Step and must end with Finish, since its destructor rolls back whatever is
 * still open. Starting another program goes through one shared, replaceable function, with a
 * double fork as the default.
 */
#include "BulkSupport.h"

#include "GlossaristView.h"
#include "afx/path.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

extern char** environ;

namespace {

// ReverseFind gives -1 for a missing character, so the larger result is the last separator of
// either kind, or -1 when the path has none.
int LastSeparator(const CString& path) {
    const int back = path.ReverseFind('\\');
    const int slash = path.ReverseFind('/');
    return back > slash ? back : slash;
}

GlossaristStarter& Starter() {
    static GlossaristStarter starter;
    return starter;
}

// Starts the program detached (a child that starts it and leaves at once, so the program is
// never a zombie of ours and outlives us); only fork, exec and write run between fork and exec.
// A pipe closed by the exec tells whether the program started.
BOOL SpawnDetached(const CString& strProgram, const std::vector<CString>& args) {
    std::vector<std::string> fsArgs;
    std::string program;
    if (!AfxPathToFs(strProgram, program)) return FALSE;
    fsArgs.push_back(program);
    for (const CString& a : args) {
        std::string fs;
        if (!AfxPathToFs(a, fs)) return FALSE;
        fsArgs.push_back(fs);
    }
    // The pointers refer into the strings of fsArgs, which must not grow or change from here on.
    // The closing null is the end mark execve requires.
    std::vector<char*> argv;
    for (std::string& a : fsArgs) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return FALSE;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return FALSE;
    }
    if (child == 0) {
        close(fds[0]);
        // A new session detaches the program from our terminal, so a hangup or Ctrl+C there
        // doesn't reach it.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execve(argv[0], argv.data(), environ);
            const int err = errno;
            ssize_t ignored = write(fds[1], &err, sizeof err);
            (void)ignored;
            // _exit skips the exit handlers and stdio flushing, which would otherwise run a second
            // time on state copied from the parent.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    // The parent's own write end has to go before the read below, or that read would never see end
    // of file after a successful exec.
    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    // End of file (n is 0) means exec closed the pipe; a failed exec delivers an errno instead.
    // The exit status is needed too, because a failed second fork also closes the pipe without
    // writing.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

}  // namespace

// A dot counts only after the last separator: "C:\a\main.mdb" gives "C:\a\main.old", while
// "C:\a.b\main" gives an empty string, which callers must treat as no backup name.
CString GlossaristOldPath(const CString& strPath) {
    const int dot = strPath.ReverseFind('.');
    if (dot < 0 || dot < LastSeparator(strPath)) return CString();
    return strPath.Left(dot) + ".old";
}

BOOL GlossaristMakeOldCopy(const CString& strPath, CString* pOldPath, CString* pError) {
    const CString oldPath = GlossaristOldPath(strPath);
    if (pOldPath) *pOldPath = oldPath;
    if (oldPath.IsEmpty()) {
        if (pError) *pError = "The path has no extension.";
        return FALSE;
    }
    try {
        CFile source;
        CFileException error;
        if (!source.Open(strPath, CFile::modeRead | CFile::shareDenyNone, &error)) {
            if (pError) *pError = error.GetErrorMessage();
            return FALSE;
        }
        CAtomicFile target;
        if (!target.Open(oldPath, CFile::modeCreate | CFile::modeWrite, &error)) {
            if (pError) *pError = error.GetErrorMessage();
            return FALSE;
        }
        // Copies in blocks of 1 MiB, so memory use doesn't grow with the file; a 2.5 MiB file
        // takes three filled reads and a fourth that returns 0.
        std::vector<BYTE> block(1 << 20);
        for (;;) {
            const UINT n = source.Read(block.data(), static_cast<UINT>(block.size()));
            if (n == 0) break;
            target.Write(block.data(), n);
        }
        target.Commit();
    } catch (const CException& e) {
        if (pError) *pError = e.GetErrorMessage();
        return FALSE;
    }
    return TRUE;
}

CString GlossaristWriteFailure(const CString& strPath, const CDaoException& e) {
    CString reason;
    std::string fs;
    if (AfxPathToFs(AfxNormalizePath(strPath), fs)) {
        const std::size_t slash = fs.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : fs.substr(0, slash));
        // The folder is tested before the file, as an unwritable folder stops the journal even
        // when the file itself is writable. ENOENT is passed over, leaving the exception's own
        // text to explain a missing path.
        if (access(folder.c_str(), W_OK) != 0 && errno != ENOENT)
            reason = "this user may not write in its folder (the dictionary's journal is made there).";
        else if (access(fs.c_str(), W_OK) != 0 && errno != ENOENT)
            reason = "the file is read-only.";
    }
    if (reason.IsEmpty()) reason = e.GetErrorMessage();
    CString text;
    text.Format("The dictionary\n%s\ncannot be written: %s", strPath.GetString(), reason.GetString());
    return text;
}

BOOL GlossaristSameFile(const CString& strPath1, const CString& strPath2) {
    std::string a, b;
    if (!AfxPathToFs(strPath1, a) || !AfxPathToFs(strPath2, b)) return FALSE;
    std::error_code ec;
    // Compares the files themselves, not the spelling of the paths, so a link and its target
    // match. FALSE can also mean that the comparison failed, for example on a missing file.
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

void GlossaristPumpMessages() {
    // Handlers run inside this call, so the caller's window or data may have changed when it
    // returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (CWinApp* app = AfxGetApp()) {
        LONG idle = 0;
        while (app->OnIdle(idle++)) {
        }
    }
}

BOOL GlossaristKeepingPlace(CDaoRecordset& rs, const std::function<void()>& work) {
    const bool onRow = !rs.IsEOF() && !rs.IsBOF();
    COleVariant here;
    if (onRow) here = rs.GetBookmark();
    work();
    // With no current row at the start there is nothing to return to, and the recordset stays
    // where the work left it. An exception from the work also skips the repositioning.
    if (!onRow) return FALSE;
    rs.SetBookmark(here);
    return TRUE;
}

void GlossaristShowFirstRow(CGlossaristView& view) {
    // A walk that deleted the last entry leaves the recordset past its end, not empty: the
    // first row is looked for again.
    BOOL any = FALSE;
    if (CDictRecord* rs = view.GetDictRecord()) {
        try {
            rs->MoveFirst();
            any = !rs->IsEOF();
        } catch (const CDaoException&) {
        }
    }
    if (any) {
        view.Top();
    } else {
        view.m_varTop = COleVariant();
        view.m_nTopRow = 0;
        view.m_nSel = 0;
    }
    view.Invalidate();
}

// ---- batched transactions ------------------------------------------------------------------

CGlossaristBatch::CGlossaristBatch(std::vector<CDaoWorkspace*> workspaces, int nEvery)
    : m_workspaces(std::move(workspaces)), m_nEvery(nEvery) {
    Begin();
}

CGlossaristBatch::~CGlossaristBatch() { Rollback(); }

void CGlossaristBatch::Begin() {
    for (CDaoWorkspace* ws : m_workspaces) {
        if (ws == nullptr) continue;
        try {
            ws->BeginTrans();
            // Only workspaces whose transaction really began are recorded, so commit and rollback
            // never touch the others.
            m_open.push_back(ws);
        } catch (const CDaoException&) {
            // Without a transaction every write commits on its own: slower, never lost.
        }
    }
}

// Commits in reverse order of opening. With A and B open, a failure on B rolls back both; a
// failure on A comes after B is committed, so the outcome is partly. The failing workspace is
// still in m_open at that point, which lets Rollback reach it.
BOOL CGlossaristBatch::CommitOpen() {
    BOOL anyCommitted = FALSE;
    while (!m_open.empty()) {
        CDaoWorkspace* ws = m_open.back();
        try {
            ws->CommitTrans();
        } catch (const CDaoException& e) {
            if (!m_bFailed) m_strError = e.GetErrorMessage();
            m_bFailed = TRUE;
            m_outcome = anyCommitted || m_bCommittedEarlier ? outcomePartly : outcomeRolledBack;
            Rollback();
            return FALSE;
        }
        m_open.pop_back();
        anyCommitted = TRUE;
    }
    return TRUE;
}

BOOL CGlossaristBatch::Finish() {
    CommitOpen();
    m_nSteps = 0;
    if (!m_bFailed) m_outcome = outcomeCommitted;
    return !m_bFailed;
}

void CGlossaristBatch::Rollback() {
    while (!m_open.empty()) {
        CDaoWorkspace* ws = m_open.back();
        // Removed before the rollback is tried, so the loop ends even if that throws.
        m_open.pop_back();
        try {
            if (ws->GetTransactionLevel() > 0) ws->Rollback();
        } catch (const CDaoException&) {
        }
    }
    m_nSteps = 0;
}

void CGlossaristBatch::Step() {
    // With m_nEvery at 500, calls 1 to 499 only count and the 500th commits and reopens. Zero or
    // less keeps the whole run in one transaction until Finish.
    if (m_nEvery <= 0 || ++m_nSteps < m_nEvery) return;
    // Work committed at an earlier step stays: a later failure makes the run a partial one.
    if (CommitOpen()) m_bCommittedEarlier = TRUE;
    m_nSteps = 0;
    Begin();
}

// ---- the second instance -------------------------------------------------------------------

void GlossaristSetStarter(GlossaristStarter starter) { Starter() = std::move(starter); }

CString GlossaristProgramPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return CString();
    return AfxPathFromFs(self.string());
}

BOOL GlossaristStartProgram(const CString& strProgram, const std::vector<CString>& args) {
    // An installed starter replaces the fork entirely and its result is returned as is; an empty
    // one restores the default.
    if (Starter()) return Starter()(strProgram, args);
    return SpawnDetached(strProgram, args);
}
