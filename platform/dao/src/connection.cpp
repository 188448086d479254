/*
 * Wraps one SQLite connection: it hands out cached prepared statements, keeps stamps that tell
 * whether data changed, groups reads and writes into transactions, and loads the table definitions
 * stored in the file. Cursors borrow statements through Prepare and lean on two stamps, the
 * generation shared within the process and the file's own version. A held read is begun with
 * BeginHeldRead, broken now and then by YieldHeldRead, and ended before a write by
 * RequireWritable. ReadScope and Savepoint tie a transaction to a C++ scope, so an exception ends
 * it too.
 */
#include "internal.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tessdao {

Connection::~Connection() {
    for (auto& kv : m_cache) sqlite3_finalize(kv.second);
    m_cache.clear();
    if (db) sqlite3_close_v2(db);
}

// Statements are looked up by their exact SQL text, so the same text gives back the same statement
// object. The cache owns it: callers borrow the pointer, must not finalize it, and must have it
// reset before the text is used again.
sqlite3_stmt* Connection::Prepare(const std::string& sql) {
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                                      nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        Fail(rc);
    }
    if (m_cache.size() > 512) {
        for (auto& kv : m_cache) sqlite3_finalize(kv.second);
        m_cache.clear();
    }
    m_cache.emplace(sql, st);
    return st;
}

void Connection::Exec(const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
}

std::string FsPath(const CString& path) {
    std::string fs;
    if (!AfxPathToFs(path, fs)) throw CDaoException(DAOERR_INVALID_PATH, AfxRefusedPathMessage(path));
    return fs;
}

void RefuseUnusableName(const CString& path) { FsPath(path); }

// Connections to one file in this process end up with one generation counter, so a change counted
// through one is seen by the others. The map holds weak references: the counter dies with its last
// connection, and the next one to open the file puts its own in the slot.
void Connection::ShareGeneration() {
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<std::atomic<std::uint64_t>>> counters;
    std::lock_guard<std::mutex> guard(lock);
    char buf[PATH_MAX];
    const std::string fs = FsPath(path);
    // Resolving links and relative parts makes two spellings of one file share a key; when
    // realpath fails, as for a file that is not there, the converted path itself is the key.
    const std::string key = realpath(fs.c_str(), buf) ? buf : fs;
    auto& slot = counters[key];
    if (auto existing = slot.lock()) {
        gen = existing;
    } else {
        slot = gen;
    }
}

long Connection::CachedCount(const std::string& table, const std::function<long()>& count) {
    std::int64_t version = -1;
    {
        Stmt st(Prepare("PRAGMA data_version"));
        if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int64(st, 0);
    }
    CountEntry& e = m_counts[table];
    if (version >= 0 && e.gen == Generation() && e.dataVersion == version) return e.count;
    // The generation is noted before counting, so a change that lands while count runs leaves the
    // entry with an old stamp and the next call counts again.
    const std::uint64_t gen = Generation();
    e.count = count();
    e.gen = gen;
    e.dataVersion = version;
    return e.count;
}

unsigned int Connection::FileVersion() const {
    unsigned int v = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
    return v;
}

// Opens a transaction only when none is open; inside a caller's transaction or a held read the
// reads already share one state, and ending that is left to its owner.
Connection::ReadScope::ReadScope(Connection* c) : m_c(c) {
    if (sqlite3_get_autocommit(c->db)) {
        Stmt st(c->Prepare("BEGIN"));
        m_began = sqlite3_step(st) == SQLITE_DONE;
    }
}

Connection::ReadScope::~ReadScope() {
    if (m_began) {
        Stmt st(m_c->Prepare("COMMIT"));
        if (sqlite3_step(st) != SQLITE_DONE) sqlite3_exec(m_c->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// BEGIN fails if a transaction is already open; heldBegan is then false, so the later held-read
// calls leave that transaction alone.
void Connection::BeginHeldRead() {
    heldBegan = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    heldSince = std::chrono::steady_clock::now();
}

// Gives writers a gap: once the read has lasted kHeldReadSlice it is committed and begun again.
// The file may show a newer state afterwards, so this belongs between fetches, not inside one.
void Connection::YieldHeldRead() {
    if (!heldBegan) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - heldSince < kHeldReadSlice) return;
    // A statement still stepping keeps the file's read lock: the break waits for the next fetch.
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st != nullptr; st = sqlite3_next_stmt(db, st))
        if (sqlite3_stmt_busy(st)) return;
    // Taken while the old read still stands, so that NoteHeldVersion can tell whether another
    // connection wrote in the gap.
    const unsigned int version = FileVersion();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        heldSince = now;
        return;
    }
    heldVersion = version;
    heldRecheck = true;
    BeginHeldRead();
}

// Must run after a statement has read in the new transaction; before that the version is still the
// old one and a write in the gap would go unnoticed. heldRecheck limits the comparison to one per
// break.
void Connection::NoteHeldVersion() {
    if (!heldRecheck) return;
    heldRecheck = false;
    if (FileVersion() != heldVersion) ++heldOtherWrites;
}

void Connection::EndHeldRead() {
    if (!heldBegan) return;
    heldBegan = false;
    heldRecheck = false;
    // Nothing was written in it: the end of the read alone.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The held read is ended before a write, or the write would become part of that open transaction
// and wait for its COMMIT to take effect.
void Connection::RequireWritable() {
    if (readOnly) AfxThrowDaoError(DAOERR_READ_ONLY);
    EndHeldRead();
    if (TransactionLost()) AfxThrowDaoError(DAOERR_RESERVED);
}

TableDef* Connection::FindTable(const char* name) const {
    for (const auto& t : tables)
        if (EqualNoCase(t->name, name)) return t.get();
    return nullptr;
}

namespace {

CString Col(sqlite3_stmt* st, int i) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return CString(p ? p : "");
}

[[noreturn]] void Damaged(const CString& path) { AfxThrowDaoError(3049, path); }

}  // namespace

void Connection::BoundStatements(int ms) {
    boundMs = ms;
    if (ms <= 0) {
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        return;
    }
    // Each statement's clock starts when it begins to run.
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void*, void*) -> int {
            static_cast<Connection*>(ctx)->stmtStart = std::chrono::steady_clock::now();
            return 0;
        },
        this);
    sqlite3_progress_handler(
        db, 4000,
        [](void* ctx) -> int {
            const auto* c = static_cast<Connection*>(ctx);
            // Called about once per 4000 engine steps; returning 1 interrupts the statement. With
            // boundMs at 2000 it stops at the first call made more than two seconds after its
            // start.
            return std::chrono::steady_clock::now() - c->stmtStart > std::chrono::milliseconds(c->boundMs) ? 1 : 0;
        },
        this);
}

// Rebuilds tables from the definition tables, fields before indexes, because an index column is
// resolved to a position among the fields. Cursors use that position as a subscript without
// checking it, so an unknown name has to be stopped here as damage.
void Connection::LoadSchema() {
    tables.clear();
    // Every table the definitions name, and the definitions themselves, must be tables of the
    // file: a view (perhaps one that never ends) in their place makes the file damaged.
    {
        Stmt st(Prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?"));
        for (const char* meta : {kTablesTable, kFieldsTable, kIndexesTable, kIndexFieldsTable}) {
            sqlite3_bind_text(st, 1, meta, -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_ROW) Fail(rc, path);
            if (sqlite3_column_int(st, 0) != 1) Damaged(path);
            sqlite3_reset(st);
        }
    }
    {
        Stmt st(Prepare(std::string("SELECT name, attrs FROM ") + Quote(kTablesTable) + " ORDER BY rowid"));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto t = std::make_unique<TableDef>();
            t->name = Col(st, 0);
            t->attrs = static_cast<long>(sqlite3_column_int64(st, 1));
            tables.push_back(std::move(t));
        }
        Check(rc, path);
    }
    for (auto& t : tables) {
        try {
            ValidateName(t->name);
        } catch (const CDaoException&) {
            Damaged(path);
        }
        {
            Stmt st(Prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
            sqlite3_bind_text(st, 1, t->name, -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_ROW) Fail(rc, path);
            if (sqlite3_column_int(st, 0) != 1) Damaged(path);
        }
        {
            Stmt st(Prepare(std::string("SELECT name, type, size, attrs, required, allowzero FROM ") +
                            Quote(kFieldsTable) + " WHERE tbl = ? ORDER BY ord"));
            sqlite3_bind_text(st, 1, t->name, -1, SQLITE_TRANSIENT);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                FieldDef f;
                f.name = Col(st, 0);
                f.type = static_cast<short>(sqlite3_column_int(st, 1));
                f.size = static_cast<long>(sqlite3_column_int64(st, 2));
                f.attrs = static_cast<long>(sqlite3_column_int64(st, 3));
                f.required = sqlite3_column_int(st, 4) != 0;
                f.allowZero = sqlite3_column_int(st, 5) != 0;
                if (!IsKnownType(f.type)) Damaged(path);
                t->fields.push_back(f);
            }
            Check(rc, path);
        }
        // Runs parallel to t->indexes. Index columns are stored under the index's ord, which may
        // have gaps: with ords 0 and 2, indexes[1] must be looked up as idx 2.
        std::vector<int> idxOrd;
        {
            Stmt st(Prepare(std::string("SELECT ord, name, flags FROM ") + Quote(kIndexesTable) +
                            " WHERE tbl = ? ORDER BY ord"));
            sqlite3_bind_text(st, 1, t->name, -1, SQLITE_TRANSIENT);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                IndexDef ix;
                idxOrd.push_back(sqlite3_column_int(st, 0));
                ix.name = Col(st, 1);
                ix.flags = sqlite3_column_int(st, 2);
                t->indexes.push_back(ix);
            }
            Check(rc, path);
        }
        for (std::size_t i = 0; i < t->indexes.size(); ++i) {
            Stmt st(Prepare(std::string("SELECT field, descending FROM ") + Quote(kIndexFieldsTable) +
                            " WHERE tbl = ? AND idx = ? ORDER BY ord"));
            sqlite3_bind_text(st, 1, t->name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, idxOrd[i]);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                IndexFieldDef f;
                f.name = Col(st, 0);
                f.desc = sqlite3_column_int(st, 1) != 0;
                f.col = t->FindField(f.name);
                if (f.col < 0) Damaged(path);
                t->indexes[i].fields.push_back(f);
            }
            Check(rc, path);
            if (t->indexes[i].fields.empty()) Damaged(path);
        }
    }
}

Savepoint::Savepoint(Connection* c) : m_c(c) { m_c->Exec("SAVEPOINT tessdao_op"); }

// ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE after it. The bump
// makes rows read while the savepoint was open count as stale.
Savepoint::~Savepoint() {
    if (!m_done) {
        sqlite3_exec(m_c->db, "ROLLBACK TO tessdao_op", nullptr, nullptr, nullptr);
        sqlite3_exec(m_c->db, "RELEASE tessdao_op", nullptr, nullptr, nullptr);
        m_c->Bump();
    }
}

void Savepoint::Commit() {
    m_c->Exec("RELEASE tessdao_op");
    // Set only after RELEASE succeeded; if Exec throws, the destructor still rolls back.
    m_done = true;
    m_c->Bump();
}

void CreateMetaTables(Connection* c) {
    const std::string sql =
        std::string("CREATE TABLE ") + Quote(kMetaTable) + "(key TEXT NOT NULL PRIMARY KEY, value);" +
        "CREATE TABLE " + Quote(kTablesTable) + "(name TEXT NOT NULL COLLATE NOCASE PRIMARY KEY, attrs INTEGER NOT NULL);" +
        "CREATE TABLE " + Quote(kFieldsTable) +
        "(tbl TEXT NOT NULL COLLATE NOCASE, ord INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL,"
        " size INTEGER NOT NULL, attrs INTEGER NOT NULL, required INTEGER NOT NULL, allowzero INTEGER NOT NULL,"
        " PRIMARY KEY(tbl, ord));" +
        "CREATE TABLE " + Quote(kIndexesTable) +
        "(tbl TEXT NOT NULL COLLATE NOCASE, ord INTEGER NOT NULL, name TEXT NOT NULL, flags INTEGER NOT NULL,"
        " PRIMARY KEY(tbl, ord));" +
        "CREATE TABLE " + Quote(kIndexFieldsTable) +
        "(tbl TEXT NOT NULL COLLATE NOCASE, idx INTEGER NOT NULL, ord INTEGER NOT NULL, field TEXT NOT NULL,"
        " descending INTEGER NOT NULL, PRIMARY KEY(tbl, idx, ord));" +
        "INSERT INTO " + Quote(kMetaTable) + " VALUES('format', 1);";
    c->Exec(sql.c_str());
}

void ApplyPragmas(Connection* c) {
    // Short waits while opening, so a file held exclusively elsewhere is reported soon.
    sqlite3_busy_timeout(c->db, 250);
    sqlite3_extended_result_codes(c->db, 1);
    RegisterFunctions(c->db);
    // Rollback journal with full syncs: the main file is complete after every commit, so a
    // plain copy of it is a good copy.
    if (!c->readOnly) {
        sqlite3_exec(c->db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(c->db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // Room for the pages of a large dictionary (up to 256 MiB, the whole file of 600,000 entries,
    // taken only as pages are read), so that walks in index order and long transactions are not
    // held up by the engine re-reading or spilling pages.
    sqlite3_exec(c->db, "PRAGMA cache_size=-262144", nullptr, nullptr, nullptr);
}

}  // namespace tessdao
