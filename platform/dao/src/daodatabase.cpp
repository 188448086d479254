/*
 * Implements a DAO-style layer of workspace, database and table definition objects over SQLite. A
 * database object owns one connection, whose loaded schema the table definition methods look up
 * afresh by name; a schema change runs inside a savepoint, writes both the real SQL object and
 * rows in bookkeeping tables, and then reloads that schema. The workspace holds plain pointers to
 * its attached databases and moves their connections through nested transaction levels together.
 * Compacting and salvaging open the source exclusively, build a temporary file beside the
 * destination, sync it and only then give it the final name. A process-wide list of open paths,
 * guarded by a mutex, keeps an in-place compact off files that are in use here.
 */
#include "internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

using namespace tessdao;

IMPLEMENT_DYNAMIC(CDaoWorkspace, CObject)
IMPLEMENT_DYNAMIC(CDaoDatabase, CObject)
IMPLEMENT_DYNAMIC(CDaoTableDef, CObject)

CDaoIndexInfo::CDaoIndexInfo(const CDaoIndexInfo& o) { *this = o; }

// The field array is reached through a pointer that may refer to the object's own vector, so a
// memberwise copy would leave this object pointing into o's storage. The plain members are copied
// one by one and the fields go through SetFields, which sets the pointer anew.
CDaoIndexInfo& CDaoIndexInfo::operator=(const CDaoIndexInfo& o) {
    if (this == &o) return *this;
    m_strName = o.m_strName;
    m_bPrimary = o.m_bPrimary;
    m_bUnique = o.m_bUnique;
    m_bClustered = o.m_bClustered;
    m_bIgnoreNulls = o.m_bIgnoreNulls;
    m_bRequired = o.m_bRequired;
    m_bForeign = o.m_bForeign;
    m_lDistinctCount = o.m_lDistinctCount;
    // Read through the pointer and count rather than o.m_ownFields, because a caller may have
    // pointed m_pFieldInfos at an array of its own. A null pointer gives an empty list whatever
    // the count says.
    std::vector<CDaoIndexFieldInfo> fields;
    for (int i = 0; o.m_pFieldInfos && i < o.m_nFields; ++i) fields.push_back(o.m_pFieldInfos[i]);
    SetFields(fields);
    return *this;
}

// Keeps pointer, count and owned vector in step. The pointer is taken after the assignment, which
// may move the vector's storage; an empty list gives a null pointer and a count of 0. Changing
// m_ownFields anywhere else would leave the pointer stale.
void CDaoIndexInfo::SetFields(const std::vector<CDaoIndexFieldInfo>& fields) {
    m_ownFields = fields;
    m_pFieldInfos = m_ownFields.empty() ? nullptr : m_ownFields.data();
    m_nFields = static_cast<short>(m_ownFields.size());
}

// ---------------------------------------------------------------------------------------------
// Workspace

namespace {

// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialized. An unset hook tests false, and the callers check that before calling
// it, since calling an empty std::function throws.
std::function<void(const CString&)>& CompactHook() {
    static std::function<void(const CString&)> hook;
    return hook;
}

// Files open in this process, so a compact never replaces a file under an open database.
std::vector<std::string>& OpenFiles() {
    // Holds one entry per open database object, not per file: a path opened twice stands here
    // twice. Touch it only with OpenFilesLock held.
    static std::vector<std::string> files;
    return files;
}

std::mutex& OpenFilesLock() {
    static std::mutex lock;
    return lock;
}

// Compares exact strings, so the argument must come from CanonicalPath just as the entries do. The
// lock is released on return, so the answer describes that moment.
bool IsOpenHere(const std::string& canon) {
    std::lock_guard<std::mutex> guard(OpenFilesLock());
    return std::find(OpenFiles().begin(), OpenFiles().end(), canon) != OpenFiles().end();
}

void NoteOpen(const std::string& canon) {
    std::lock_guard<std::mutex> guard(OpenFilesLock());
    OpenFiles().push_back(canon);
}

// Removes a single entry, so a file opened by two database objects still counts as open after the
// first of them closes. A path that is not listed is ignored.
void NoteClosed(const std::string& canon) {
    std::lock_guard<std::mutex> guard(OpenFilesLock());
    auto& files = OpenFiles();
    auto it = std::find(files.begin(), files.end(), canon);
    if (it != files.end()) files.erase(it);
}

// The absolute file-system name of a path; the folder is resolved when the file does not exist
// yet.
std::string CanonicalPath(const CString& path) {
    // realpath also follows symbolic links, so two spellings of one existing file give the same
    // string. For a file not there yet only the folder is resolved: with "data/new.mdb", "data" is
    // resolved and "/new.mdb" is added; a bare "new.mdb" uses the current folder. When the folder
    // does not resolve either, the path comes back as it was given.
    const std::string p = FsPath(path);
    char buf[PATH_MAX];
    if (realpath(p.c_str(), buf)) return buf;
    const std::size_t slash = p.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    if (realpath(dir.c_str(), buf)) return std::string(buf) + "/" + base;
    return p;
}

// Gives false when stat fails for whatever reason, not just for a missing file, so callers that
// create a file still rely on an exclusive create or link to settle the matter.
bool FileExists(const CString& path) {
    struct stat st;
    return AfxStat(path, &st) == 0;
}

// "/a/b.mdb" gives "/a", "/b.mdb" gives "/" and "b.mdb" gives ".". The temporary files are put in
// this folder so that link and rename stay within one file system, where they work.
std::string FolderOf(const std::string& p) {
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

// Syncing a file makes its contents durable, while syncing its folder makes the name durable;
// publishing a new file needs both, in that order. A read-only descriptor is enough for fsync.
bool SyncPath(const std::string& path, bool directory) {
    const int fd = open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// The engine found the file damaged: a page that is no page of its kind, or a record whose
// sizes are past any the file could hold.
bool IsDamage(int rc) {
    // Extended SQLite codes carry the primary code in their low byte. SQLITE_CORRUPT_INDEX, for
    // example, is 779, and 779 & 0xFF is 11, which is SQLITE_CORRUPT; comparing the full code
    // would miss it.
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_TOOBIG;
}

// Removes a file of the compaction and the journal the engine may have left beside it.
void RemoveWithJournal(const std::string& path) {
    // The results are ignored because either file may be absent, which is the state wanted anyway.
    unlink(path.c_str());
    unlink((path + "-journal").c_str());
}

// The copy passes the engine's own check, holds the tables of the source and every row of
// each table whose count the source gave.
bool CopyIsSound(const std::string& path, const std::vector<std::pair<CString, sqlite3_int64>>& counts,
                 std::size_t nTables) {
    // The copy is opened again from disk with a connection of its own, read-only, so the check
    // sees what was written and cannot change it. An error raised as a CDaoException during the
    // check counts as a bad copy rather than going on to the caller.
    Connection check;
    check.path = AfxPathFromFs(path);
    if (sqlite3_open_v2(path.c_str(), &check.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
    try {
        std::vector<std::string> lines;
        {
            Stmt st(check.Prepare("PRAGMA integrity_check"));
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                lines.emplace_back(p ? p : "");
            }
            if (rc != SQLITE_DONE) return false;
        }
        if (lines.size() != 1 || lines[0] != "ok") return false;
        check.LoadSchema();
        if (check.tables.size() != nTables) return false;
        for (const auto& [table, n] : counts) {
            // The statement is run even when n is -1: the table must still be countable in the
            // copy, only the comparison is left out.
            Stmt st(check.Prepare("SELECT count(*) FROM " + Quote(table)));
            if (sqlite3_step(st) != SQLITE_ROW) return false;
            // A count the damaged source could not give (its index did not read) is not
            // compared: the copy was made by reading every row of the table without an error.
            if (n >= 0 && sqlite3_column_int64(st, 0) != n) return false;
        }
        return true;
    } catch (const CDaoException&) {
        return false;
    }
}

// The open database passes the engine's quick check.
bool SourceIsSound(sqlite3* db) {
    // Uses the raw API because a damaged file is an expected answer here, not an exception. A
    // failed prepare gives false at once.
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK;
    int rows = 0;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The first row must be "ok". A second row raises rows to 2 and ends the loop with false,
        // since a longer report means problems were found.
        ok = ++rows == 1 && p && std::strcmp(p, "ok") == 0;
    }
    sqlite3_finalize(st);
    // Both tests are needed: when a step fails before any row, ok is still true and only rc tells
    // of the error. Finalizing a null statement, as after a failed prepare, does nothing.
    return ok && rc == SQLITE_DONE;
}

}  // namespace

CDaoWorkspace::CDaoWorkspace() : m_strName("#Default Workspace#") {}

CDaoWorkspace::~CDaoWorkspace() {
    // The databases hold a plain pointer back to this workspace. Clearing it keeps their later
    // Close from calling Detach on an object that is gone; Close tests the pointer for null.
    for (CDaoDatabase* db : m_databases) db->m_pWorkspace = nullptr;
}

CDaoWorkspace* CDaoWorkspace::GetDefault() {
    // Created at the first call and kept until the process ends; a database constructed without a
    // workspace uses this one.
    static CDaoWorkspace ws;
    return &ws;
}

void CDaoWorkspace::Attach(CDaoDatabase* pDB) {
    // A database is listed at most once. A second entry would make the transaction loops visit its
    // connection twice.
    if (std::find(m_databases.begin(), m_databases.end(), pDB) == m_databases.end()) m_databases.push_back(pDB);
}

void CDaoWorkspace::Detach(CDaoDatabase* pDB) {
    m_databases.erase(std::remove(m_databases.begin(), m_databases.end(), pDB), m_databases.end());
}

void CDaoWorkspace::BeginTrans() try {
    // At most five levels may be open. Level 1 is a real SQLite transaction; levels 2 to 5 are
    // savepoints named tessdao_t2 to tessdao_t5, because SQLite does not nest BEGIN.
    if (m_nTransLevel >= 5) AfxThrowDaoError(DAOERR_TOO_MANY_TRANSACTIONS);
    const int level = m_nTransLevel + 1;
    std::vector<Connection*> done;
    try {
        for (CDaoDatabase* db : m_databases) {
            Connection* c = db->GetConnection();
            // Only connections at the workspace's own level take part. One that has not joined the
            // outer levels is passed over, so it is never given a savepoint whose enclosing
            // transaction it lacks.
            if (!c || c->transLevel != m_nTransLevel) continue;
            if (c->TransactionLost()) AfxThrowDaoError(DAOERR_RESERVED);
            if (level == 1) {
                // A held read is itself an open transaction, and BEGIN fails inside one, so the
                // read must end first.
                c->EndHeldRead();
                c->Exec("BEGIN");
            } else {
                c->Exec(("SAVEPOINT tessdao_t" + std::to_string(level)).c_str());
            }
            c->transLevel = level;
            // Recorded only once the statement has succeeded, so the handler below undoes exactly
            // the connections that were moved up.
            done.push_back(c);
        }
    } catch (...) {
        // The begin holds for all taking part or for none. Nothing has been written at the new
        // level yet, so releasing the fresh savepoint undoes it. sqlite3_exec is called directly
        // and its result ignored, so that the first error is the one rethrown.
        for (Connection* c : done) {
            sqlite3_exec(c->db, level == 1 ? "ROLLBACK" : ("RELEASE tessdao_t" + std::to_string(level)).c_str(),
                         nullptr, nullptr, nullptr);
            c->transLevel = level - 1;
        }
        throw;
    }
    m_nTransLevel = level;
} TESSDAO_CATCH(nullptr)

void CDaoWorkspace::CommitTrans() try {
    // Only the commit of level 1 makes the changes permanent. Releasing a deeper savepoint merges
    // its changes into the level around it, and a later rollback of that level still undoes them.
    if (m_nTransLevel == 0) AfxThrowDaoError(DAOERR_COMMIT_WITHOUT_BEGIN);
    const int level = m_nTransLevel;
    for (CDaoDatabase* db : m_databases) {
        Connection* c = db->GetConnection();
        if (!c || c->transLevel != level) continue;
        c->Exec(level == 1 ? "COMMIT" : ("RELEASE tessdao_t" + std::to_string(level)).c_str());
        // Lowered connection by connection, while the workspace's level drops only after the loop.
        // If one commit throws, those already committed no longer match the level, so a repeated
        // CommitTrans passes over them and tries the rest.
        c->transLevel = level - 1;
        c->Bump();
    }
    m_nTransLevel = level - 1;
} TESSDAO_CATCH(nullptr)

void CDaoWorkspace::Rollback() try {
    if (m_nTransLevel == 0) AfxThrowDaoError(DAOERR_COMMIT_WITHOUT_BEGIN);
    const int level = m_nTransLevel;
    for (CDaoDatabase* db : m_databases) {
        Connection* c = db->GetConnection();
        if (!c || c->transLevel != level) continue;
        if (level == 1) {
            // The result is ignored because SQLite may already have rolled the transaction back
            // itself after a serious error, and ROLLBACK then reports that none is active. The
            // level is lowered in either case.
            sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            const std::string sp = "tessdao_t" + std::to_string(level);
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; the RELEASE
            // after it takes it off, so the next BeginTrans at this level starts from a clean
            // stack.
            sqlite3_exec(c->db, ("ROLLBACK TO " + sp).c_str(), nullptr, nullptr, nullptr);
            sqlite3_exec(c->db, ("RELEASE " + sp).c_str(), nullptr, nullptr, nullptr);
        }
        c->transLevel = level - 1;
        c->Bump();
        c->LoadSchema();  // a rolled-back table definition is gone again
    }
    m_nTransLevel = level - 1;
} TESSDAO_CATCH(nullptr)

namespace {

// A statement of the salvage, finalized on every path.
struct SalvageStmt {
    // Starts null and returns to null before each prepare, so the object can be reused and the
    // destructor is harmless after a failure. It must not be copied: both copies would finalize
    // the same statement.
    sqlite3_stmt* st = nullptr;
    ~SalvageStmt() { sqlite3_finalize(st); }
    bool Prepare(sqlite3* db, const std::string& sql) {
        sqlite3_finalize(st);
        st = nullptr;
        return sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
    }
    operator sqlite3_stmt*() const { return st; }
};

// The index of that name belongs to the table.
bool IndexOfTable(sqlite3* db, const std::string& index, const std::string& table) {
    // Tells which indexes may be named in INDEXED BY for this table; SQLite rejects a statement
    // that names an index of another table. Any failure to read the schema counts as no.
    SalvageStmt st;
    if (!st.Prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ? AND tbl_name = ?")) return false;
    sqlite3_bind_text(st, 1, index.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, table.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(st) == SQLITE_ROW;
}

// Copies the rows of one table that still read into the same table of out. The walk goes in
// rowid order and only ever forward: a row that comes out of order (a damaged page) ends a
// run, a stretch that does not read is stepped over by steps that grow and then narrowed
// down to the first rowid that reads again, so the walk ends in time proportional to the
// table. Afterwards every rowid an index of the table still lists that the walk did not
// reach is read on its own. Returns the rows copied; whole is cleared when anything did not
// read or could not be written.
long CopyReadableRows(sqlite3* in, sqlite3* out, const std::string& table, bool& whole) {
    const std::string quoted = Quote(table.c_str());
    SalvageStmt range, point, write;
    // NOT INDEXED makes the engine read the table's own pages instead of answering from an index.
    // Column 0 is the rowid and the table's columns follow from 1. When either statement does not
    // prepare, as for a table without rowids, nothing is copied and the table counts as not whole.
    if (!range.Prepare(in, "SELECT rowid, * FROM " + quoted + " NOT INDEXED WHERE rowid >= ? ORDER BY rowid") ||
        !point.Prepare(in, "SELECT rowid, * FROM " + quoted + " NOT INDEXED WHERE rowid = ?")) {
        whole = false;
        return 0;
    }
    const int columns = sqlite3_column_count(range);
    // Builds the insert from the column names of the read. For columns a and b, columns is 3 and
    // the text becomes INSERT OR IGNORE INTO t(rowid, a, b) VALUES(?, ?, ?), apart from the
    // quoting. Writing the rowid explicitly keeps each row under its old number.
    std::string insert = "INSERT OR IGNORE INTO " + quoted + "(rowid";
    std::string values = "?";
    for (int i = 1; i < columns; ++i) {
        insert += ", " + Quote(sqlite3_column_name(range, i));
        values += ", ?";
    }
    insert += ") VALUES(" + values + ")";
    if (!write.Prepare(out, insert)) {
        whole = false;
        return 0;
    }
    long kept = 0;
    std::vector<sqlite3_int64> copied;  // rowids written, in increasing order from the walk
    auto copy = [&](sqlite3_stmt* row) {
        // Result columns count from 0 and parameters from 1, hence i + 1. Binding the value itself
        // keeps its storage type, so a null, blob or number arrives unchanged.
        for (int i = 0; i < columns; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(row, i));
        // A row that breaks a unique index is skipped by OR IGNORE and still steps to SQLITE_DONE.
        // Only the change count of 0 shows that it was not taken.
        const bool added = sqlite3_step(write) == SQLITE_DONE && sqlite3_changes(out) > 0;
        sqlite3_reset(write);
        if (!added) {
            whole = false;
            return;
        }
        ++kept;
        copied.push_back(sqlite3_column_int64(row, 0));
    };
    // A seek at rowid p reads: its first row (if any) lies at or after p.
    auto reads = [&](sqlite3_int64 p) {
        // Shares the range statement with the walk, so it resets the statement before and after,
        // and the walk must bind its start again; it does so at the top of each round. A row below
        // p counts as not reading.
        sqlite3_reset(range);
        sqlite3_bind_int64(range, 1, p);
        const int rc = sqlite3_step(range);
        const bool ok = rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_int64(range, 0) >= p);
        sqlite3_reset(range);
        return ok;
    };
    // Starts at the lowest possible value because rowids may be negative.
    sqlite3_int64 from = INT64_MIN;  // rows from this rowid on are read next
    for (bool end = false; !end;) {
        sqlite3_reset(range);
        sqlite3_bind_int64(range, 1, from);
        int rc;
        long run = 0;
        while ((rc = sqlite3_step(range)) == SQLITE_ROW) {
            const sqlite3_int64 id = sqlite3_column_int64(range, 0);
            if (id < from) break;  // out of order: the page it came from is damaged
            copy(range);
            ++run;
            // INT64_MAX is the last possible rowid, and id + 1 would overflow, so the walk ends
            // here instead of moving on.
            if (id == INT64_MAX) {
                end = true;
                break;
            }
            from = id + 1;
        }
        // SQLITE_DONE means the table was read to its end. Anything else, an error or a row out of
        // order, means that something did not read.
        if (end || rc == SQLITE_DONE) break;
        whole = false;
        // Each round either copies rows, and so moves from forward, or gets none and goes on to
        // the search below. That is why the loop cannot stay in one place.
        if (run > 0) continue;  // the seek just past the last good row tells whether it reads
        // The rowid from does not read: the next that does lies within a step that doubles.
        sqlite3_int64 bad = from, good = 0, step = 1;
        for (;;) {
            // The test comes before the addition, so bad + step cannot overflow. Once no room is
            // left above bad, the rest of the table is given up.
            if (bad > INT64_MAX - step) {
                end = true;
                break;
            }
            if (reads(bad + step)) {
                good = bad + step;
                break;
            }
            bad += step;
            // The step stops growing at 2^61. That is large enough to cross the whole rowid range
            // in a few more tries and keeps the doubling from overflowing.
            if (step < (sqlite3_int64{1} << 61)) step *= 2;
        }
        if (end) break;
        // Throughout this loop bad does not read and good does. It ends when they are neighbours,
        // so good is a rowid that reads directly after one that does not. Halving the difference
        // rather than the sum avoids overflow.
        while (good - bad > 1) {
            const sqlite3_int64 mid = bad + (good - bad) / 2;
            if (reads(mid))
                good = mid;
            else
                bad = mid;
        }
        from = good;
    }
    sqlite3_reset(range);
    // A table read whole needs no second pass, as an index could list nothing that the walk did
    // not see.
    if (whole) return kept;

    // The rowids the indexes of the table still list, read one by one where the walk missed them.
    std::vector<std::string> indexes;
    {
        SalvageStmt list;
        // No filter on the sql column here, so the indexes that SQLite makes itself for unique
        // constraints are used as well.
        if (list.Prepare(in, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?")) {
            sqlite3_bind_text(list, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(list) == SQLITE_ROW) {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
                if (p) indexes.emplace_back(p);
            }
        }
    }
    std::vector<sqlite3_int64> listed;
    for (const std::string& index : indexes) {
        SalvageStmt ids;
        // Index entries carry the rowid, so this query can be answered from the index without the
        // damaged table pages. An index that cannot serve the query is passed over; one that fails
        // partway still gives the rowids read up to there.
        if (!ids.Prepare(in, "SELECT rowid FROM " + quoted + " INDEXED BY " + Quote(index.c_str()))) continue;
        while (sqlite3_step(ids) == SQLITE_ROW) listed.push_back(sqlite3_column_int64(ids, 0));
    }
    // Several indexes usually list the same rows; sorting and removing duplicates means each
    // missing rowid is tried once.
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    // A separate sorted copy, because copy appends to copied while this loop is still searching.
    // binary_search needs the sorted order.
    std::vector<sqlite3_int64> done = copied;
    std::sort(done.begin(), done.end());
    for (const sqlite3_int64 id : listed) {
        if (std::binary_search(done.begin(), done.end(), id)) continue;
        sqlite3_reset(point);
        sqlite3_bind_int64(point, 1, id);
        // The rowid is compared again since a damaged page may return a different row from the one
        // asked for.
        if (sqlite3_step(point) == SQLITE_ROW && sqlite3_column_int64(point, 0) == id) copy(point);
    }
    sqlite3_reset(point);
    return kept;
}

// Writes a new database file at path with the schema of in (tables and indexes made first, so
// every index is built from the rows) and every row of its tables that reads; whole tells that
// every row read and was written. Gives the rows kept and lost per table. The file is left for
// the caller (removed when this throws).
std::vector<CDaoWorkspace::SalvageCount> RebuildRows(sqlite3* in, const std::string& tmp, const CString& dst,
                                                     bool& whole) {
    using SalvageCount = CDaoWorkspace::SalvageCount;
    whole = true;
    // The schema, which the salvage needs whole.
    struct Item {
        std::string type, name, sql;
    };
    std::vector<Item> schema;
    {
        sqlite3_stmt* st = nullptr;
        // Rows with no sql are indexes SQLite creates along with their table, and sqlite_ names
        // are reserved for the engine, so neither can be created by statement. The ! makes the
        // underscore literal, which LIKE would otherwise match with any character. The sort puts
        // indexes last and keeps creation order within each group.
        int rc = sqlite3_prepare_v2(in,
                                    "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT LIKE "
                                    "'sqlite!_%' ESCAPE '!' ORDER BY type = 'index', rowid",
                                    -1, &st, nullptr);
        auto text = [&](int i) {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return std::string(p ? p : "");
        };
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) schema.push_back({text(0), text(1), text(2)});
        sqlite3_finalize(st);
        // Lost rows can be counted and reported, but a schema read in part would drop whole tables
        // unnoticed, so it ends the rebuild.
        if (rc != SQLITE_DONE) AfxThrowDaoError(DAOERR_DATABASE_DAMAGED, dst);
    }

    struct Cleanup {
        std::string path;
        sqlite3* db = nullptr;
        bool keep = false;
        // Closes the handle before removing the file. A failed sqlite3_open_v2 normally leaves a
        // handle too, which is why the handle is stored here directly by the open call.
        ~Cleanup() {
            if (db) sqlite3_close(db);
            if (!keep) RemoveWithJournal(path);
        }
    } cleanup{tmp};
    if (sqlite3_open_v2(tmp.c_str(), &cleanup.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        AfxThrowDaoError(DAOERR_CANNOT_OPEN, dst);
    sqlite3* out = cleanup.db;
    RegisterFunctions(out);
    auto exec = [&](const std::string& sql) {
        if (sqlite3_exec(out, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ThrowSqlite(out, sqlite3_errcode(out), dst);
    };
    exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN");
    // Tables and their indexes first, so a row that breaks a unique index is not taken.
    for (const Item& item : schema)
        if (item.type == "table" || item.type == "index") exec(item.sql);
    std::vector<SalvageCount> result;
    for (const Item& item : schema) {
        if (item.type != "table") continue;
        SalvageCount n;
        n.m_strTable = item.name.c_str();
        // Kept per table, so damage in one table does not make the others count as incomplete;
        // whole gathers the result for all.
        bool tableWhole = true;
        n.m_nKept = CopyReadableRows(in, out, item.name, tableWhole);
        whole = whole && tableWhole;
        if (tableWhole)
            n.m_nLost = 0;
        else {
            // How many rows the table held: the largest count an index of it still gives (its
            // own pages do not all read), or the count of its pages when no index reads.
            sqlite3_int64 total = -1;
            std::vector<std::string> ways;
            for (const Item& index : schema)
                if (index.type == "index" && IndexOfTable(in, index.name, item.name))
                    ways.push_back(" INDEXED BY " + Quote(index.name.c_str()));
            ways.push_back(" NOT INDEXED");
            for (const std::string& way : ways) {
                // NOT INDEXED is the last entry and is used only when no index gave a count, since
                // scanning the damaged pages is the least likely to succeed.
                if (total >= 0 && way == " NOT INDEXED") break;
                SalvageStmt count;
                if (count.Prepare(in, "SELECT count(*) FROM " + Quote(item.name.c_str()) + way) &&
                    sqlite3_step(count) == SQLITE_ROW)
                    total = std::max(total, sqlite3_column_int64(count, 0));
            }
            // With 1000 entries counted and 990 rows kept, 10 are lost. If no count was had, or it
            // is smaller than the rows kept, the loss cannot be told and -1 is reported.
            n.m_nLost = total >= n.m_nKept ? static_cast<long>(total - n.m_nKept) : -1;
        }
        result.push_back(n);
    }
    // Triggers and views come after the rows. A trigger already in place would fire on each copied
    // row and change data that is merely being moved.
    for (const Item& item : schema)
        if (item.type != "table" && item.type != "index") exec(item.sql);
    exec("COMMIT");
    // Cleared before the close so the cleanup does not close the handle a second time. keep is set
    // only after the close has succeeded; until then any failure removes the file.
    cleanup.db = nullptr;
    if (sqlite3_close(out) != SQLITE_OK) AfxThrowDaoError(DAOERR_DISK_IO, dst);
    cleanup.keep = true;
    return result;
}

}  // namespace

void CDaoWorkspace::SetCompactCheckHook(std::function<void(const CString&)> hook) { CompactHook() = std::move(hook); }

void CDaoWorkspace::CompactDatabase(LPCTSTR lpszSrcName, LPCTSTR lpszDestName, LPCTSTR lpszLocale, int nOptions) {
    CompactDatabase(lpszSrcName, lpszDestName, lpszLocale, nOptions, nullptr);
}

void CDaoWorkspace::CompactDatabase(LPCTSTR lpszSrcName, LPCTSTR lpszDestName, LPCTSTR /*lpszLocale*/,
                                    int /*nOptions*/, LPCTSTR lpszPassword) try {
    const CString src = AfxNormalizePath(lpszSrcName ? lpszSrcName : "");
    const CString dst = AfxNormalizePath(lpszDestName ? lpszDestName : "");
    const std::string srcCanon = CanonicalPath(src);
    const std::string dstCanon = CanonicalPath(dst);
    // Compared by canonical name, so a relative path or a symbolic link to the source is
    // recognized as compacting in place rather than as an existing destination.
    const bool inPlace = srcCanon == dstCanon;
    if (!inPlace && FileExists(dst)) AfxThrowDaoError(DAOERR_DATABASE_EXISTS, dst);
    // Must come before source.Open, which enters this same path in the list itself.
    if (inPlace && IsOpenHere(srcCanon)) AfxThrowDaoError(DAOERR_FILE_IN_USE, src);

    CString connect;
    if (lpszPassword && *lpszPassword) connect = CString(";PWD=") + lpszPassword;
    CDaoDatabase source;
    // Exclusive and writable: no other connection can change the file while it is copied, checked
    // and replaced.
    source.Open(src, TRUE, FALSE, connect);
    Connection* c = source.GetConnection();

    std::random_device rd;
    char name[64];
    // Two 32-bit random numbers as 8 hex digits each make the name 25 characters long, well within
    // the buffer. The random part keeps two compacts in one folder from using the same file.
    std::snprintf(name, sizeof name, "/~tdc%08x%08x.tmp", static_cast<unsigned>(rd()), static_cast<unsigned>(rd()));
    const std::string tmp = FolderOf(dstCanon) + name;
    struct Cleanup {
        std::string path;
        bool keep = false;
        ~Cleanup() {
            if (!keep) RemoveWithJournal(path);
        }
    } cleanup{tmp};
    bool vacuumed = false;
    {
        // VACUUM INTO writes a defragmented copy and leaves the source untouched. The path is
        // bound as a parameter, so quotes in it need no escaping. The enclosing block finalizes
        // the statement before the counting starts.
        Stmt st(c->Prepare("VACUUM INTO ?"));
        sqlite3_bind_text(st, 1, tmp.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        vacuumed = rc == SQLITE_DONE;
        // A damaged file goes on to the repair below (also when the engine's error does not say
        // so but the file fails its check); anything else is the error it is.
        if (!vacuumed) {
            // A failed attempt may leave a partial file, which has to go whichever way the compact
            // continues. With a full disk, for example, the code is not damage and the source
            // passes its check, so the error is reported and no repair is tried.
            RemoveWithJournal(tmp);
            if (!IsDamage(rc) && SourceIsSound(c->db)) c->Fail(rc, dst);
        }
    }
    // The row count of every table, as far as the file gives them (a damaged table may not).
    std::vector<std::pair<CString, sqlite3_int64>> counts;
    // The table's own pages are counted first (an index may be what is damaged), then its
    // smallest index.
    for (const auto& t : c->tables) {
        // Stays -1 when neither way of counting gets past the damage, which tells CopyIsSound to
        // leave the comparison out. An error that is not damage, such as a failed lock, ends the
        // compact instead.
        sqlite3_int64 n = -1;
        for (const char* way : {" NOT INDEXED", ""}) {
            Stmt st(c->Prepare("SELECT count(*) FROM " + Quote(t->name) + way));
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                n = sqlite3_column_int64(st, 0);
                break;
            }
            if (!IsDamage(rc)) c->Fail(rc, src);
        }
        counts.emplace_back(t->name, n);
    }

    bool good = false;
    if (vacuumed) {
        // The hook runs after the copy is written and before it is checked, so whatever it does to
        // the file is still seen by CopyIsSound.
        if (CompactHook()) CompactHook()(AfxPathFromFs(tmp));
        good = CopyIsSound(tmp, counts, c->tables.size());
    }
    if (!good) {
        // The repair: a new file with the schema made first and every row copied in, so each
        // index is built again from the rows. When a row does not read the copy is not used
        // and the file is left as it was.
        RemoveWithJournal(tmp);
        // A rebuild that throws is treated like one that lost rows. The error the caller gets is
        // chosen below from the state of the source, not taken from this exception.
        bool whole = false;
        try {
            RebuildRows(c->db, tmp, dst, whole);
        } catch (const CDaoException&) {
            whole = false;
        }
        if (whole) {
            if (CompactHook()) CompactHook()(AfxPathFromFs(tmp));
            good = CopyIsSound(tmp, counts, c->tables.size());
        }
    }
    // 3049 tells that the source itself is damaged (and the repair would lose rows); a sound
    // source whose copy did not read back is a failed write.
    if (!good) AfxThrowDaoError(SourceIsSound(c->db) ? DAOERR_DISK_IO : DAOERR_DATABASE_DAMAGED, dst);
    // The contents must be on disk before the name points to them; otherwise a crash soon after
    // the rename could leave the final name on an incomplete file.
    if (!SyncPath(tmp, false)) AfxThrowDaoError(DAOERR_DISK_IO, dst);
    // The source stays open (and locked) until its copy has taken its place.
    if (inPlace) {
        // rename replaces the name in one step, so a reader finds either the old file or the new
        // one. The source's open descriptor still refers to the old file until it is closed.
        if (std::rename(tmp.c_str(), dstCanon.c_str()) != 0) AfxThrowDaoError(DAOERR_DISK_IO, dst);
    } else {
        // Never replaces a file that appeared meanwhile.
        if (link(tmp.c_str(), dstCanon.c_str()) != 0) {
            if (errno == EEXIST) AfxThrowDaoError(DAOERR_DATABASE_EXISTS, dst);
            AfxThrowDaoError(DAOERR_DISK_IO, dst);
        }
        unlink(tmp.c_str());
    }
    cleanup.keep = true;
    // The result is not checked: the copy is already in its place, and reporting failure now would
    // suggest that nothing had changed.
    SyncPath(FolderOf(dstCanon), true);
    source.Close();
} TESSDAO_CATCH(lpszSrcName)

std::vector<CDaoWorkspace::SalvageCount> CDaoWorkspace::SalvageDatabase(LPCTSTR lpszSrcName, LPCTSTR lpszDestName,
                                                                        LPCTSTR lpszPassword) try {
    const CString src = AfxNormalizePath(lpszSrcName ? lpszSrcName : "");
    const CString dst = AfxNormalizePath(lpszDestName ? lpszDestName : "");
    const std::string dstCanon = CanonicalPath(dst);
    // The destination must not exist, so a salvage can never write over its source. Unlike a
    // compact, it accepts the loss of rows and reports it per table.
    if (FileExists(dst)) AfxThrowDaoError(DAOERR_DATABASE_EXISTS, dst);
    CString connect;
    if (lpszPassword && *lpszPassword) connect = CString(";PWD=") + lpszPassword;
    CDaoDatabase source;
    source.Open(src, TRUE, FALSE, connect);
    // This handle belongs to source and must not be used after source.Close() below.
    sqlite3* in = source.GetConnection()->db;

    std::random_device rd;
    char name[64];
    std::snprintf(name, sizeof name, "/~tds%08x%08x.tmp", static_cast<unsigned>(rd()), static_cast<unsigned>(rd()));
    const std::string tmp = FolderOf(dstCanon) + name;
    struct Cleanup {
        std::string path;
        bool keep = false;
        ~Cleanup() {
            if (!keep) RemoveWithJournal(path);
        }
    } cleanup{tmp};
    bool whole = true;
    // whole is not tested here, as an incomplete result is a valid outcome; m_nKept and m_nLost in
    // the returned list tell the caller. A schema that does not read still throws.
    std::vector<SalvageCount> result = RebuildRows(in, tmp, dst, whole);
    // The source can be closed before the new file gets its name because it is not being replaced,
    // unlike in an in-place compact.
    source.Close();
    if (!SyncPath(tmp, false)) AfxThrowDaoError(DAOERR_DISK_IO, dst);
    if (link(tmp.c_str(), dstCanon.c_str()) != 0) {
        if (errno == EEXIST) AfxThrowDaoError(DAOERR_DATABASE_EXISTS, dst);
        AfxThrowDaoError(DAOERR_DISK_IO, dst);
    }
    unlink(tmp.c_str());
    cleanup.keep = true;
    SyncPath(FolderOf(dstCanon), true);
    return result;
} TESSDAO_CATCH(lpszSrcName)

// ---------------------------------------------------------------------------------------------
// Database

CDaoDatabase::CDaoDatabase(CDaoWorkspace* pWorkspace)
    : m_pWorkspace(pWorkspace ? pWorkspace : CDaoWorkspace::GetDefault()) {}

CDaoDatabase::~CDaoDatabase() {
    // An exception leaving a destructor would end the program, so errors on closing are dropped
    // here. Call Close directly to see them.
    try {
        Close();
    } catch (...) {
    }
}

namespace {

// The longest a statement on a file from elsewhere (or one opened only to read) may run.
constexpr int kForeignStatementMs = 1500;

// Both callers open without the create flag, so a missing file is an error and not a new database.
// The defensive settings and the time limit are applied before ApplyPragmas, the first step that
// works on the opened file, so they already hold at that point.
void OpenConnection(Connection* c, const CString& path, int flags, bool defensive = false) {
    // A connection, like its recordsets, is used by one thread at a time: no engine mutex.
    const int rc = sqlite3_open_v2(FsPath(path).c_str(), &c->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (!FileExists(path)) AfxThrowDaoError(DAOERR_FILE_NOT_FOUND, path);
        AfxThrowDaoError(DAOERR_CANNOT_OPEN, path);
    }
    if (defensive) {
        // A file from elsewhere: no writes to the schema or pages by SQL, no functions or
        // virtual tables run from its schema, no extensions.
        sqlite3_db_config(c->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(c->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(c->db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    }
    // A file from elsewhere or one only read: no statement may run for ever.
    if (defensive || (flags & SQLITE_OPEN_READONLY)) c->BoundStatements(kForeignStatementMs);
    ApplyPragmas(c);
    c->ShareGeneration();
}

}  // namespace

void CDaoDatabase::Create(LPCTSTR lpszName, LPCTSTR lpszLocale, int /*dwOptions*/) {
    if (IsOpen()) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    const CString path = AfxNormalizePath(lpszName ? lpszName : "");
    if (path.IsEmpty()) AfxThrowDaoError(DAOERR_INVALID_PATH, path);
    RefuseUnusableName(path);
    // O_EXCL claims the name in one step, so two callers creating the same file cannot both
    // succeed. SQLite accepts the resulting empty file as a new, empty database.
    const int fd = AfxOpen(path, O_CREAT | O_EXCL | O_WRONLY, 0666);
    if (fd < 0) {
        if (errno == EEXIST) AfxThrowDaoError(DAOERR_DATABASE_EXISTS, path);
        if (errno == ENOENT || errno == ENOTDIR) AfxThrowDaoError(DAOERR_INVALID_PATH, path);
        AfxThrowDaoError(DAOERR_CANNOT_OPEN, path);
    }
    // Closed before SQLite opens the file. POSIX file locks of a process are dropped when any of
    // its descriptors for that file is closed, so closing this one later would take SQLite's locks
    // away.
    close(fd);
    auto conn = std::make_unique<Connection>();
    conn->path = path;
    try {
        OpenConnection(conn.get(), path, SQLITE_OPEN_READWRITE);
        // The bookkeeping tables and the password record are written under one savepoint, so they
        // become part of the file together.
        Savepoint sp(conn.get());
        CreateMetaTables(conn.get());
        bool hasPwd = false;
        const CString pwd = ConnectValue(lpszLocale, "PWD", &hasPwd);
        if (hasPwd && !pwd.IsEmpty()) {
            Stmt st(conn->Prepare(std::string("INSERT INTO ") + Quote(kMetaTable) + " VALUES('password', ?)"));
            const std::string rec = MakePasswordRecord(pwd);
            sqlite3_bind_text(st, 1, rec.c_str(), -1, SQLITE_TRANSIENT);
            conn->Check(sqlite3_step(st));
        }
        sp.Commit();
        sqlite3_busy_timeout(conn->db, 1000);
    } catch (...) {
        // The connection is let go before its file is removed. The file was created by this call,
        // since an existing one was refused above, so deleting it loses nothing of the caller's.
        conn.reset();
        AfxUnlink(path);
        throw;
    }
    // The members are set only after all steps that build the file have succeeded, so a failed
    // build leaves this object closed as it was.
    m_pConn = std::move(conn);
    m_strName = lpszName;
    m_strConnect = ConnectWithoutPassword(lpszLocale);
    NoteOpen(CanonicalPath(path));
    if (m_pWorkspace) m_pWorkspace->Attach(this);
}

void CDaoDatabase::Open(LPCTSTR lpszName, BOOL bExclusive, BOOL bReadOnly, LPCTSTR lpszConnect) try {
    if (IsOpen()) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    const CString path = AfxNormalizePath(lpszName ? lpszName : "");
    struct stat stt;
    if (path.IsEmpty()) AfxThrowDaoError(DAOERR_FILE_NOT_FOUND, path);
    RefuseUnusableName(path);
    if (AfxStat(path, &stt) != 0) AfxThrowDaoError(DAOERR_FILE_NOT_FOUND, path);
    if (S_ISDIR(stt.st_mode)) AfxThrowDaoError(DAOERR_INVALID_PATH, path);
    auto conn = std::make_unique<Connection>();
    conn->path = path;
    conn->readOnly = bReadOnly != FALSE;
    OpenConnection(conn.get(), path, bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, m_bDefensive);
    // A write-protected file opens for reading only: every write is refused up front.
    if (sqlite3_db_readonly(conn->db, "main") == 1) conn->readOnly = true;
    if (bExclusive) {
        // This mode keeps locks after a transaction ends, but takes none by itself, so a
        // transaction is run at once to get them. A read-only connection cannot take the write
        // lock; it reads the schema instead and keeps the shared lock, which still stops others
        // from committing changes.
        sqlite3_exec(conn->db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        const int rc = sqlite3_exec(conn->db, bReadOnly ? "BEGIN; SELECT count(*) FROM sqlite_schema; COMMIT"
                                                         : "BEGIN EXCLUSIVE; COMMIT",
                                    nullptr, nullptr, nullptr);
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) AfxThrowDaoError(DAOERR_FILE_IN_USE, path);
        if (rc != SQLITE_OK) conn->Fail(rc, path);
    }
    {
        // The format and password check and the schema are read under one read lock.
        Connection::ReadScope read(conn.get());
        std::string password;
        bool hasPassword = false;
        {
            // The format record must be a table: a view in its place could run for ever.
            sqlite3_stmt* kind = nullptr;
            int rc = sqlite3_prepare_v2(conn->db, "SELECT type FROM sqlite_schema WHERE name = ?", -1, &kind, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_bind_text(kind, 1, kMetaTable, -1, SQLITE_STATIC);
                rc = sqlite3_step(kind);
                const char* type = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(kind, 0)) : nullptr;
                // Compared before the finalize, because the text pointer belongs to the statement.
                // No row at all is let through here: the query on the missing table below then
                // fails to prepare and reports an unrecognized format.
                const bool table = type != nullptr && std::strcmp(type, "table") == 0;
                sqlite3_finalize(kind);
                if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) AfxThrowDaoError(DAOERR_FILE_IN_USE, path);
                if (rc == SQLITE_ROW && !table) AfxThrowDaoError(3049, path);
            } else {
                sqlite3_finalize(kind);
                if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) AfxThrowDaoError(DAOERR_FILE_IN_USE, path);
                AfxThrowDaoError(DAOERR_UNRECOGNIZED_FORMAT, path);
            }
        }
        {
            sqlite3_stmt* raw = nullptr;
            int rc = sqlite3_prepare_v2(conn->db,
                                        (std::string("SELECT key, value FROM ") + Quote(kMetaTable)).c_str(), -1,
                                        &raw, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(raw);
                if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) AfxThrowDaoError(DAOERR_FILE_IN_USE, path);
                AfxThrowDaoError(DAOERR_UNRECOGNIZED_FORMAT, path);
            }
            bool format = false;
            // Reads to the end, because the rows come in no promised order and both the format and
            // the password record must have been seen before anything is decided.
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
                const char* k = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
                if (k && std::strcmp(k, "format") == 0) format = sqlite3_column_int(raw, 1) == 1;
                if (k && std::strcmp(k, "password") == 0) {
                    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
                    // Copied into a string since the column text is valid only until the next
                    // step.
                    password = v ? v : "";
                    hasPassword = true;
                }
            }
            sqlite3_finalize(raw);
            if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) AfxThrowDaoError(DAOERR_FILE_IN_USE, path);
            if (rc != SQLITE_DONE) conn->Fail(rc, path);
            if (!format) AfxThrowDaoError(DAOERR_UNRECOGNIZED_FORMAT, path);
        }
        // A file without a password record opens whatever PWD the caller gives. The check runs
        // before LoadSchema, so a wrong password ends the open without the schema being loaded.
        if (hasPassword && !CheckPasswordRecord(password, ConnectValue(lpszConnect, "PWD")))
            AfxThrowDaoError(DAOERR_BAD_PASSWORD);
        conn->LoadSchema();
    }
    // From here on a statement that meets another connection's lock waits up to 1000 ms before it
    // reports busy.
    sqlite3_busy_timeout(conn->db, 1000);
    m_pConn = std::move(conn);
    m_strName = lpszName;
    m_strConnect = ConnectWithoutPassword(lpszConnect);
    NoteOpen(CanonicalPath(path));
    if (m_pWorkspace) m_pWorkspace->Attach(this);
} TESSDAO_CATCH(lpszName)

void CDaoDatabase::Close() {
    // Closing twice does nothing, which the destructor relies on. The order matters: NoteClosed
    // needs the connection's path, so it comes before the reset. After an in-place compact the
    // path names a new file but still gives the same canonical string, so the entry is found.
    if (!m_pConn) return;
    if (m_pWorkspace) m_pWorkspace->Detach(this);
    NoteClosed(CanonicalPath(m_pConn->path));
    m_pConn.reset();
    m_strName.Empty();
    m_strConnect.Empty();
}

BOOL CDaoDatabase::CanUpdate() const { return m_pConn && !m_pConn->readOnly; }

CDaoReadRun::CDaoReadRun(CDaoDatabase* pDatabase)
    : m_pDatabase(pDatabase), m_pConn(pDatabase ? pDatabase->GetConnection() : nullptr) {
    // Runs may be nested on one connection. heldReads counts them, and only the outermost one
    // resets the write counter and starts the held read.
    Connection* c = m_pConn;
    if (!c) return;
    if (c->heldReads++ != 0) return;
    c->heldOtherWrites = 0;
    // Autocommit is off while a transaction is open. That transaction already governs the reads,
    // and starting another inside it would fail.
    if (sqlite3_get_autocommit(c->db)) c->BeginHeldRead();
}

unsigned long CDaoReadRun::GetOtherWrites() const {
    const Connection* c = m_pConn;
    // The stored pointer is compared with the database's current connection before it is followed,
    // because the database may have been closed since. The database object itself must outlive the
    // run.
    return c && m_pDatabase->GetConnection() == c ? c->heldOtherWrites : 0;
}

CDaoReadRun::~CDaoReadRun() {
    Connection* c = m_pConn;
    if (!c || m_pDatabase->GetConnection() != c) return;  // closed meanwhile
    // Only the last of the nested runs ends the read; ending it earlier would take the steady view
    // away from the outer ones.
    if (--c->heldReads == 0) c->EndHeldRead();
}

void CDaoDatabase::LockOutWriters() {
    Connection* c = m_pConn.get();
    if (!c) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    c->RequireWritable();
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. The transaction
    // is still open on return and does not count as a workspace level. Called inside an open
    // transaction it fails, as BEGIN does not nest.
    const int rc = sqlite3_exec(c->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) AfxThrowDaoError(DAOERR_FILE_IN_USE, m_strName);
    if (rc != SQLITE_OK) c->Fail(rc, m_strName);
}

namespace {

// The common entry check for methods that need an open database: it gives a connection that is
// never null, or throws.
Connection* Need(const CDaoDatabase* db) {
    if (!db || !db->GetConnection()) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    return db->GetConnection();
}

long CountRows(Connection* c, const CString& table) {
    // SQLite stores no row count, so this scans the table or one of its indexes and takes time in
    // proportion to the rows.
    Stmt st(c->Prepare("SELECT count(*) FROM " + Quote(table)));
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) c->Fail(rc, table);
    return static_cast<long>(sqlite3_column_int64(st, 0));
}

void FillTableInfo(Connection* c, const TableDef& t, CDaoTableDefInfo& info, DWORD opts) {
    info.m_strName = t.name;
    info.m_lAttributes = t.attrs;
    info.m_bUpdatable = !c->readOnly;
    // The count costs a scan, so it is made only when the caller asks for secondary information.
    // Otherwise 0 means not counted, not an empty table.
    info.m_lRecordCount = (opts & AFX_DAO_SECONDARY_INFO) ? CountRows(c, t.name) : 0;
}

}  // namespace

short CDaoDatabase::GetTableDefCount() { return static_cast<short>(Need(this)->tables.size()); }

void CDaoDatabase::GetTableDefInfo(int nIndex, CDaoTableDefInfo& info, DWORD dwInfoOptions) {
    Connection* c = Need(this);
    if (nIndex < 0 || nIndex >= static_cast<int>(c->tables.size())) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND);
    FillTableInfo(c, *c->tables[static_cast<std::size_t>(nIndex)], info, dwInfoOptions);
}

void CDaoDatabase::GetTableDefInfo(LPCTSTR lpszName, CDaoTableDefInfo& info, DWORD dwInfoOptions) {
    Connection* c = Need(this);
    TableDef* t = c->FindTable(lpszName ? lpszName : "");
    if (!t) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, lpszName);
    FillTableInfo(c, *t, info, dwInfoOptions);
}

namespace {

void DeleteMeta(Connection* c, const char* metaTable, const CString& table) {
    // The table list keeps the table's name in column name, the other bookkeeping tables in column
    // tbl. Finding no rows to delete is not an error.
    Stmt st(c->Prepare(std::string("DELETE FROM ") + Quote(metaTable) + " WHERE " +
                       (std::strcmp(metaTable, kTablesTable) == 0 ? "name" : "tbl") + " = ?"));
    sqlite3_bind_text(st, 1, table, -1, SQLITE_TRANSIENT);
    c->Check(sqlite3_step(st));
}

}  // namespace

void CDaoDatabase::DeleteTableDef(LPCTSTR lpszName) try {
    Connection* c = Need(this);
    c->RequireWritable();
    TableDef* t = c->FindTable(lpszName ? lpszName : "");
    if (!t) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, lpszName);
    // A copy, because t points into the loaded schema, which LoadSchema below builds again.
    const CString name = t->name;
    {
        Savepoint sp(c);
        // SQLite drops the table's indexes along with it, so only their bookkeeping rows remain to
        // be deleted.
        c->Exec(("DROP TABLE " + Quote(name)).c_str());
        for (const char* m : {kTablesTable, kFieldsTable, kIndexesTable, kIndexFieldsTable}) DeleteMeta(c, m, name);
        sp.Commit();
    }
    c->LoadSchema();
} TESSDAO_CATCH(m_strName.GetString())

// ---------------------------------------------------------------------------------------------
// Table definitions

struct CDaoTableDef::Pending {
    // Filled by CreateField and CreateIndex between Create and Append, and held in memory alone
    // until Append writes it. Its presence is what makes those methods work on the draft instead
    // of the file.
    TableDef def;
};

CDaoTableDef::CDaoTableDef(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}
// Defined here, where Pending is a complete type; the unique_ptr member cannot delete it from a
// place that knows only its name.
CDaoTableDef::~CDaoTableDef() = default;

namespace {

std::string ColumnSql(const FieldDef& f) {
    std::string s = Quote(f.name) + " ";
    // INTEGER PRIMARY KEY makes the column another name for the rowid, and AUTOINCREMENT keeps
    // used numbers from being given out again. SQLite accepts it with exactly this type name, so
    // the function returns before the type switch.
    if ((f.attrs & dbAutoIncrField) && f.type == dbLong) return s + "INTEGER PRIMARY KEY AUTOINCREMENT";
    // The SQL type fixes only storage and comparison; size, required and the exact type go to the
    // bookkeeping row. A text field City becomes City TEXT COLLATE NOCASE, so comparisons and
    // unique indexes ignore ASCII case. Types not named, such as dates and currency, are stored as
    // REAL.
    switch (f.type) {
        case dbText:
        case dbMemo: s += "TEXT COLLATE NOCASE"; break;
        case dbBoolean:
        case dbByte:
        case dbInteger:
        case dbLong: s += "INTEGER"; break;
        case dbBinary:
        case dbLongBinary: s += "BLOB"; break;
        default: s += "REAL"; break;
    }
    return s;
}

void CheckField(const TableDef& t, const FieldDef& f) {
    ValidateName(f.name);
    if (!IsKnownType(f.type)) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT, f.name);
    if (t.FindField(f.name) >= 0) AfxThrowDaoError(DAOERR_DUPLICATE_FIELD, f.name);
    if ((f.attrs & dbAutoIncrField) && f.type != dbLong) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT, f.name);
    // Each such field becomes the table's primary key in ColumnSql, and a table can have just one.
    if (f.attrs & dbAutoIncrField)
        for (const auto& g : t.fields)
            if (g.attrs & dbAutoIncrField) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT, f.name);
    if (f.type == dbText && (f.size < 0 || f.size > 255)) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT, f.name);
}

IndexDef MakeIndex(const TableDef& t, const CDaoIndexInfo& info) {
    ValidateName(info.m_strName);
    if (t.FindIndex(info.m_strName) >= 0) AfxThrowDaoError(DAOERR_OBJECT_EXISTS, info.m_strName);
    // An index takes 1 to 10 fields. The pointer is tested too, because the caller may have set
    // the count without an array.
    if (info.m_nFields < 1 || info.m_nFields > 10 || !info.m_pFieldInfos)
        AfxThrowDaoError(DAOERR_INVALID_ARGUMENT, info.m_strName);
    IndexDef ix;
    ix.name = info.m_strName;
    for (int i = 0; i < info.m_nFields; ++i) {
        IndexFieldDef f;
        // Fields are matched against the table as it stands, so in a new table the fields have to
        // be created before the indexes that use them. The stored name is the table's own
        // spelling, not the caller's.
        f.col = t.FindField(info.m_pFieldInfos[i].m_strName);
        if (f.col < 0) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, info.m_pFieldInfos[i].m_strName);
        f.name = t.fields[static_cast<std::size_t>(f.col)].name;
        f.desc = info.m_pFieldInfos[i].m_bDescending != FALSE;
        ix.fields.push_back(f);
    }
    if (info.m_bPrimary) {
        // A primary index is also unique and required, even when the caller set only m_bPrimary.
        // The loop then refuses a second primary index on the table.
        ix.flags |= kIdxPrimary | kIdxUnique | kIdxRequired;
        for (const auto& o : t.indexes)
            if (o.Has(kIdxPrimary)) AfxThrowDaoError(DAOERR_OBJECT_EXISTS, info.m_strName);
    }
    if (info.m_bUnique) ix.flags |= kIdxUnique;
    if (info.m_bClustered) ix.flags |= kIdxClustered;
    if (info.m_bIgnoreNulls) ix.flags |= kIdxIgnoreNulls;
    if (info.m_bRequired) ix.flags |= kIdxRequired;
    if (info.m_bForeign) ix.flags |= kIdxForeign;
    return ix;
}

std::string IndexSql(const TableDef& t, const IndexDef& ix) {
    // Index names need to be unique only within their table here, but SQLite keeps one namespace
    // for the whole file, so the SQL name is made from table and index name. A unique index on
    // City and Year descending gives CREATE UNIQUE INDEX ... ON t(City, Year DESC).
    std::string s = std::string("CREATE ") + (ix.Has(kIdxUnique) ? "UNIQUE " : "") + "INDEX " +
                    IndexSqlName(t.name, ix.name) + " ON " + Quote(t.name) + "(";
    for (std::size_t i = 0; i < ix.fields.size(); ++i) {
        if (i) s += ", ";
        s += Quote(ix.fields[i].name) + (ix.fields[i].desc ? " DESC" : "");
    }
    return s + ")";
}

void WriteFieldMeta(Connection* c, const TableDef& t, std::size_t ord) {
    // The field must already stand in t.fields, since ord is both its place there and the position
    // stored. The values are given without column names, so their order must match the columns of
    // the table.
    const FieldDef& f = t.fields[ord];
    Stmt st(c->Prepare(std::string("INSERT INTO ") + Quote(kFieldsTable) + " VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    sqlite3_bind_text(st, 1, t.name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(ord));
    sqlite3_bind_text(st, 3, f.name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, f.type);
    sqlite3_bind_int64(st, 5, f.size);
    sqlite3_bind_int64(st, 6, f.attrs);
    sqlite3_bind_int(st, 7, f.required ? 1 : 0);
    sqlite3_bind_int(st, 8, f.allowZero ? 1 : 0);
    c->Check(sqlite3_step(st));
}

void WriteIndexMeta(Connection* c, const TableDef& t, std::size_t ord) {
    // Writes one row for the index and one for each of its fields. Table name and ord tie them
    // together, so both sets must be written with the same ord.
    const IndexDef& ix = t.indexes[ord];
    {
        Stmt st(c->Prepare(std::string("INSERT INTO ") + Quote(kIndexesTable) + " VALUES(?, ?, ?, ?)"));
        sqlite3_bind_text(st, 1, t.name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(ord));
        sqlite3_bind_text(st, 3, ix.name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, ix.flags);
        c->Check(sqlite3_step(st));
    }
    for (std::size_t i = 0; i < ix.fields.size(); ++i) {
        Stmt st(c->Prepare(std::string("INSERT INTO ") + Quote(kIndexFieldsTable) + " VALUES(?, ?, ?, ?, ?)"));
        sqlite3_bind_text(st, 1, t.name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(ord));
        sqlite3_bind_int64(st, 3, static_cast<sqlite3_int64>(i));
        sqlite3_bind_text(st, 4, ix.fields[i].name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, ix.fields[i].desc ? 1 : 0);
        c->Check(sqlite3_step(st));
    }
}

}  // namespace

void CDaoTableDef::Create(LPCTSTR lpszName, long lAttributes, LPCTSTR, LPCTSTR) {
    Need(m_pDatabase);
    if (IsOpen()) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    ValidateName(lpszName);
    // Touches memory only; the file is unchanged until Append, and Close before that discards the
    // draft.
    m_pending = std::make_unique<Pending>();
    m_pending->def.name = lpszName;
    m_pending->def.attrs = lAttributes;
    m_bNew = true;
}

void CDaoTableDef::Open(LPCTSTR lpszName) try {
    Connection* c = Need(m_pDatabase);
    if (IsOpen()) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    TableDef* t = c->FindTable(lpszName ? lpszName : "");
    if (!t) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, lpszName);
    // Only the name is kept. A pointer to the definition would go stale when a schema change
    // reloads the tables, so each later call looks it up again.
    m_strName = t->name;
    m_bOpen = true;
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoTableDef::Append() try {
    Connection* c = Need(m_pDatabase);
    if (!m_bNew || !m_pending) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    c->RequireWritable();
    const TableDef& t = m_pending->def;
    if (c->FindTable(t.name)) AfxThrowDaoError(DAOERR_TABLE_EXISTS, t.name);
    if (t.fields.empty()) AfxThrowDaoError(DAOERR_NO_FIELDS);
    {
        // The table, its indexes and their bookkeeping rows are written under one savepoint, so
        // the file does not end up with a table whose fields are not described.
        Savepoint sp(c);
        std::string sql = "CREATE TABLE " + Quote(t.name) + "(";
        for (std::size_t i = 0; i < t.fields.size(); ++i) sql += (i ? ", " : "") + ColumnSql(t.fields[i]);
        sql += ")";
        c->Exec(sql.c_str());
        for (const auto& ix : t.indexes) c->Exec(IndexSql(t, ix).c_str());
        {
            Stmt st(c->Prepare(std::string("INSERT INTO ") + Quote(kTablesTable) + " VALUES(?, ?)"));
            sqlite3_bind_text(st, 1, t.name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, t.attrs);
            c->Check(sqlite3_step(st));
        }
        for (std::size_t i = 0; i < t.fields.size(); ++i) WriteFieldMeta(c, t, i);
        for (std::size_t i = 0; i < t.indexes.size(); ++i) WriteIndexMeta(c, t, i);
        sp.Commit();
    }
    // Follows the commit, so the loaded schema, and with it the lookups by name, includes the new
    // table.
    c->LoadSchema();
    // Taken before the reset below, because t refers into m_pending.
    m_strName = t.name;
    m_pending.reset();
    m_bNew = false;
    m_bOpen = true;
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoTableDef::Close() {
    m_pending.reset();
    m_bNew = false;
    m_bOpen = false;
    m_strName.Empty();
}

namespace {

// The definition being built, or the open table's.
const TableDef& Def(const CDaoTableDef* self, const CDaoDatabase* db, const CString& name, const TableDef* pending) {
    // A draft takes precedence and needs no connection. Otherwise the reference points into the
    // connection's loaded schema and holds only until that is loaded again. A table dropped
    // meanwhile is reported as not open.
    if (pending) return *pending;
    Connection* c = Need(db);
    TableDef* t = c->FindTable(name);
    if (!t || !self->IsOpen()) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    return *t;
}

void FillField(const FieldDef& f, int ord, CDaoFieldInfo& info) {
    info = CDaoFieldInfo();
    info.m_strName = f.name;
    info.m_nType = f.type;
    info.m_lSize = f.size;
    // Types of fixed width report their real size whatever was stored: a dbLong created with size
    // 0 reports 4. Text, memo and binary fields report the stored size.
    if (f.type == dbInteger) info.m_lSize = 2;
    if (f.type == dbLong || f.type == dbSingle) info.m_lSize = 4;
    if (f.type == dbDouble || f.type == dbDate || f.type == dbCurrency) info.m_lSize = 8;
    if (f.type == dbByte || f.type == dbBoolean) info.m_lSize = 1;
    info.m_lAttributes = f.attrs;
    info.m_nOrdinalPosition = static_cast<short>(ord);
    info.m_bRequired = f.required;
    info.m_bAllowZeroLength = f.allowZero;
}

void FillIndex(const IndexDef& ix, CDaoIndexInfo& info) {
    info.m_strName = ix.name;
    info.m_bPrimary = ix.Has(kIdxPrimary);
    info.m_bUnique = ix.Has(kIdxUnique);
    info.m_bClustered = ix.Has(kIdxClustered);
    info.m_bIgnoreNulls = ix.Has(kIdxIgnoreNulls);
    info.m_bRequired = ix.Has(kIdxRequired);
    info.m_bForeign = ix.Has(kIdxForeign);
    std::vector<CDaoIndexFieldInfo> fields;
    for (const auto& f : ix.fields) fields.push_back({f.name, f.desc});
    // SetFields copies the list into info, so the result stays valid after the table definition is
    // reloaded or closed.
    info.SetFields(fields);
}

}  // namespace

namespace tessdao {
void FillFieldInfo(const TableDef& t, int i, CDaoFieldInfo& info) {
    // Positions run from 0 to the field count less one. The overloads that look up by name end
    // here too, after turning the name into a position.
    if (i < 0 || i >= static_cast<int>(t.fields.size())) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND);
    FillField(t.fields[static_cast<std::size_t>(i)], i, info);
}
void FillIndexInfo(const TableDef& t, int i, CDaoIndexInfo& info) {
    if (i < 0 || i >= static_cast<int>(t.indexes.size())) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND);
    FillIndex(t.indexes[static_cast<std::size_t>(i)], info);
}
}  // namespace tessdao

void CDaoTableDef::CreateField(LPCTSTR lpszName, short nType, long lSize, long lAttributes) {
    CDaoFieldInfo info;
    info.m_strName = lpszName ? lpszName : "";
    info.m_nType = nType;
    info.m_lSize = lSize;
    info.m_lAttributes = lAttributes;
    CreateField(info);
}

void CDaoTableDef::CreateField(CDaoFieldInfo& fi) {
    FieldDef f;
    f.name = fi.m_strName;
    f.type = fi.m_nType;
    // A text field given no size, or a negative one, gets 50. Other types keep the number as it
    // was given.
    f.size = fi.m_nType == dbText ? (fi.m_lSize > 0 ? fi.m_lSize : 50) : fi.m_lSize;
    f.attrs = fi.m_lAttributes;
    f.required = fi.m_bRequired != FALSE;
    f.allowZero = fi.m_bAllowZeroLength != FALSE;
    if (m_pending) {
        CheckField(m_pending->def, f);
        m_pending->def.fields.push_back(f);
        return;
    }
    Connection* c = Need(m_pDatabase);
    if (!m_bOpen) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    c->RequireWritable();
    TableDef* t = c->FindTable(m_strName);
    if (!t) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, m_strName);
    CheckField(*t, f);
    // SQLite cannot add a primary key column to an existing table, and an autoincrement field is
    // one, so it can be made only in a new table.
    if (f.attrs & dbAutoIncrField) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT, f.name);
    {
        Savepoint sp(c);
        c->Exec(("ALTER TABLE " + Quote(t->name) + " ADD COLUMN " + ColumnSql(f)).c_str());
        // Added to the loaded definition first, because WriteFieldMeta reads the field from there.
        // If the write or the commit fails it is taken out again, so memory keeps matching the
        // file.
        t->fields.push_back(f);
        try {
            WriteFieldMeta(c, *t, t->fields.size() - 1);
            sp.Commit();
        } catch (...) {
            t->fields.pop_back();
            throw;
        }
    }
    c->LoadSchema();
}

void CDaoTableDef::CreateIndex(CDaoIndexInfo& indexinfo) {
    if (m_pending) {
        m_pending->def.indexes.push_back(MakeIndex(m_pending->def, indexinfo));
        return;
    }
    Connection* c = Need(m_pDatabase);
    if (!m_bOpen) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    c->RequireWritable();
    TableDef* t = c->FindTable(m_strName);
    if (!t) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, m_strName);
    IndexDef ix = MakeIndex(*t, indexinfo);
    {
        Savepoint sp(c);
        // SQLite builds the index from the rows already present, so a unique index over duplicate
        // values fails here, before the loaded definition is touched.
        c->Exec(IndexSql(*t, ix).c_str());
        t->indexes.push_back(ix);
        try {
            WriteIndexMeta(c, *t, t->indexes.size() - 1);
            sp.Commit();
        } catch (...) {
            t->indexes.pop_back();
            throw;
        }
    }
    c->LoadSchema();
}

void CDaoTableDef::DeleteIndex(LPCTSTR lpszName) try {
    if (m_pending) {
        auto& v = m_pending->def.indexes;
        const int i = m_pending->def.FindIndex(lpszName ? lpszName : "");
        if (i < 0) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, lpszName);
        v.erase(v.begin() + i);
        return;
    }
    Connection* c = Need(m_pDatabase);
    c->RequireWritable();
    TableDef* t = c->FindTable(m_strName);
    if (!t || !m_bOpen) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    const int i = t->FindIndex(lpszName ? lpszName : "");
    if (i < 0) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, lpszName);
    const CString table = t->name;
    // Copies of the name and the index, since the erase below removes the entry and LoadSchema
    // replaces the table it sits in.
    const IndexDef removed = t->indexes[static_cast<std::size_t>(i)];
    {
        Savepoint sp(c);
        c->Exec(("DROP INDEX " + IndexSqlName(table, removed.name)).c_str());
        // Indexes are stored by position, so removing one shifts those after it. All index rows of
        // the table are deleted and the remaining ones written again: with A, B and C at 0, 1 and
        // 2, deleting B leaves A at 0 and C at 1.
        DeleteMeta(c, kIndexesTable, table);
        DeleteMeta(c, kIndexFieldsTable, table);
        t->indexes.erase(t->indexes.begin() + i);
        for (std::size_t k = 0; k < t->indexes.size(); ++k) WriteIndexMeta(c, *t, k);
        sp.Commit();
    }
    c->LoadSchema();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

CString CDaoTableDef::GetName() const { return m_pending ? m_pending->def.name : m_strName; }

long CDaoTableDef::GetAttributes() const {
    return CurrentDef().attrs;
}

const TableDef& CDaoTableDef::CurrentDef() const {
    // Serves drafts and open tables alike, so the getters built on it also work before Append. Use
    // the reference at once; do not keep it across a schema change.
    return Def(this, m_pDatabase, m_strName, m_pending ? &m_pending->def : nullptr);
}

BOOL CDaoTableDef::CanUpdate() const { return m_pDatabase && m_pDatabase->CanUpdate(); }

short CDaoTableDef::GetFieldCount() const {
    return static_cast<short>(CurrentDef().fields.size());
}

void CDaoTableDef::GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD) const {
    FillFieldInfo(CurrentDef(), nIndex, fieldinfo);
}

void CDaoTableDef::GetFieldInfo(LPCTSTR lpszName, CDaoFieldInfo& fieldinfo, DWORD) const {
    const TableDef& t = CurrentDef();
    const int i = t.FindField(lpszName ? lpszName : "");
    if (i < 0) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, lpszName);
    FillFieldInfo(t, i, fieldinfo);
}

short CDaoTableDef::GetIndexCount() const {
    return static_cast<short>(CurrentDef().indexes.size());
}

void CDaoTableDef::GetIndexInfo(int nIndex, CDaoIndexInfo& indexinfo, DWORD) const {
    FillIndexInfo(CurrentDef(), nIndex, indexinfo);
}

void CDaoTableDef::GetIndexInfo(LPCTSTR lpszName, CDaoIndexInfo& indexinfo, DWORD) const {
    const TableDef& t = CurrentDef();
    const int i = t.FindIndex(lpszName ? lpszName : "");
    if (i < 0) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, lpszName);
    FillIndexInfo(t, i, indexinfo);
}

long CDaoTableDef::GetRecordCount() const try {
    // A draft has no table in the file yet, hence no rows. For an open table each call counts
    // anew, so the number is current but costs a scan.
    if (m_pending) return 0;
    Connection* c = Need(m_pDatabase);
    if (!m_bOpen) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    return CountRows(c, m_strName);
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)
