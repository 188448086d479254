#pragma once
// What the bulk commands (copy and move to another dictionary, merge, remove old and identical
// entries) share: the ".old" safety copy of the open dictionary, the same-file test, letting
// pending window messages run inside a walk, batched transactions, and the start of a second
// program instance.
#include "afxdao.h"
#include "afxwin.h"

#include <functional>
#include <vector>

// The path of the ".old" copy: everything from the last "." of the file name replaced by
// ".old"; empty when the file name has no ".".
CString GlossaristOldPath(const CString& strPath);
// Copies the dictionary file to its ".old" path, replacing an older copy only once the new one
// is complete. FALSE when the path has no "." or the copy failed (*pError tells why).
BOOL GlossaristMakeOldCopy(const CString& strPath, CString* pOldPath = nullptr, CString* pError = nullptr);

// The text that names a dictionary a bulk command could not write and tells why: a folder
// this user may not write in (the database keeps its journal beside the file), a file that is
// read-only, or else the database's own message.
class CDaoException;
CString GlossaristWriteFailure(const CString& strPath, const CDaoException& e);

// Both paths name the same existing file (whatever their spelling).
BOOL GlossaristSameFile(const CString& strPath1, const CString& strPath2);

// Runs the window messages waiting now, then the application's idle processing.
void GlossaristPumpMessages();

// Runs work that may let the list view paint (which moves the list's recordset), then puts rs
// back on the entry it stood on. FALSE when rs stood past its last entry (and stays there).
BOOL GlossaristKeepingPlace(CDaoRecordset& rs, const std::function<void()>& work);

// After a bulk change: the list shows its first row, or nothing when no entry is left.
class CGlossaristView;
void GlossaristShowFirstRow(CGlossaristView& view);

// Groups the writes of a walk into transactions of its workspaces, so a walk over a large
// dictionary does not flush the disk once per entry. With nEvery 0 the whole walk is one
// transaction per workspace: all or nothing. With nEvery > 0 what is open is committed every so
// many steps. Finish commits the workspaces given later first (a move commits its target before
// the deletes from the source); a commit that fails rolls back that workspace and every one not
// yet committed, so a source never loses what its target failed to keep. Whatever is still open
// when the batch goes away is rolled back, never committed.
class CGlossaristBatch {
public:
    enum Outcome { outcomeCommitted, outcomeRolledBack, outcomePartly };

    explicit CGlossaristBatch(std::vector<CDaoWorkspace*> workspaces, int nEvery = 500);
    ~CGlossaristBatch();
    CGlossaristBatch(const CGlossaristBatch&) = delete;
    CGlossaristBatch& operator=(const CGlossaristBatch&) = delete;
    // One step done; with nEvery > 0 commits and begins again once nEvery steps are done.
    void Step();
    // Commits what is open; FALSE when a commit failed (now or at an earlier step).
    BOOL Finish();
    // Rolls back whatever is open.
    void Rollback();
    // After a failed Finish: outcomePartly when a workspace committed before another failed.
    Outcome GetOutcome() const { return m_outcome; }
    // The database's message for the first failure; empty without one.
    const CString& GetError() const { return m_strError; }

private:
    void Begin();
    BOOL CommitOpen();
    std::vector<CDaoWorkspace*> m_workspaces;
    std::vector<CDaoWorkspace*> m_open;
    int m_nEvery;
    int m_nSteps = 0;
    BOOL m_bFailed = FALSE;
    BOOL m_bCommittedEarlier = FALSE;
    Outcome m_outcome = outcomeCommitted;
    CString m_strError;
};

// Starts the program again with these arguments (no shell); the second instance runs on its
// own. Tests replace the starter to see program and arguments.
using GlossaristStarter = std::function<BOOL(const CString& strProgram, const std::vector<CString>& args)>;
void GlossaristSetStarter(GlossaristStarter starter);
// The program's own absolute path (the running executable).
CString GlossaristProgramPath();
// Starts strProgram with the arguments through the current starter.
BOOL GlossaristStartProgram(const CString& strProgram, const std::vector<CString>& args);
