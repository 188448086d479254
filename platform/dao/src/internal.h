#pragma once
// Shared internals of the database layer.
#include "afxdao.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

namespace tessdao {

struct FieldDef {
    CString name;
    short type = dbText;
    long size = 0;
    long attrs = 0;
    bool required = false;
    bool allowZero = false;
};

struct IndexFieldDef {
    CString name;
    bool desc = false;
    int col = -1;
};

enum : int { kIdxPrimary = 1, kIdxUnique = 2, kIdxClustered = 4, kIdxIgnoreNulls = 8, kIdxRequired = 16, kIdxForeign = 32 };

struct IndexDef {
    CString name;
    std::vector<IndexFieldDef> fields;
    int flags = 0;
    bool Has(int f) const { return (flags & f) != 0; }
};

struct TableDef {
    CString name;
    long attrs = 0;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    int FindField(const char* name) const;
    int FindIndex(const char* name) const;
};

// The file-system name of a database path (through AfxPathToFs); a name the code page cannot
// hold raises 3044 with the message that names the file.
std::string FsPath(const CString& path);
void RefuseUnusableName(const CString& path);

bool EqualNoCase(const char* a, const char* b);
// Checks a table, field or index name of ours; throws 3125 for a name that is not allowed.
void ValidateName(const char* name);
std::string Quote(const CString& ident);
std::string IndexSqlName(const CString& table, const CString& index);
bool IsTextType(short type);
bool IsKnownType(short type);

// Converts a caller's value to the stored form of a field; throws 3421, 3349 or 3163.
COleVariant ConvertForField(const COleVariant& v, const FieldDef& f, bool checkSize);
// The value converted for the field, written into out's own storage (no allocation when out
// already holds as much).
void ConvertForFieldInto(const COleVariant& v, const FieldDef& f, bool checkSize, COleVariant& out);
// held: v outlives the statement's next reset (a Stmt in the same scope), so it is not copied.
void BindValue(sqlite3_stmt* st, int idx, const COleVariant& v, bool held = false);
COleVariant ReadValue(sqlite3_stmt* st, int col, short type);
// The same into v, reusing the storage v holds; storedType is sqlite3_column_type of the column.
void ReadValueInto(sqlite3_stmt* st, int col, short type, int storedType, COleVariant& v);

[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, const char* item);

// Ends a function-try-block of the public interface: framework exceptions pass; anything else the
// engine's wrapper or the library raised on a damaged file becomes the database error 3049
// (memory exhaustion: CMemoryException), so no other exception leaves the layer.
#define TESSDAO_CATCH(item)                                                    \
    catch (const CException&) {                                                \
        throw;                                                                 \
    }                                                                          \
    catch (const std::bad_alloc&) {                                            \
        AfxThrowMemoryException();                                             \
    }                                                                          \
    catch (const std::exception&) {                                            \
        AfxThrowDaoError(DAOERR_DATABASE_DAMAGED, item);                       \
    }

// A prepared statement from the connection's cache; reset when it goes out of scope.
class Stmt {
public:
    explicit Stmt(sqlite3_stmt* st) : m_st(st) {}
    ~Stmt() {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* get() const { return m_st; }
    operator sqlite3_stmt*() const { return m_st; }  // NOLINT

private:
    sqlite3_stmt* m_st;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db = nullptr;
    CString path;
    bool readOnly = false;
    // Changes with every write and rollback through any connection of this process to the file.
    std::shared_ptr<std::atomic<std::uint64_t>> gen = std::make_shared<std::atomic<std::uint64_t>>(1);
    void ShareGeneration();  // joins the counter of other connections to the same file
    void Bump() { ++*gen; }
    int transLevel = 0;
    std::vector<std::unique_ptr<TableDef>> tables;
    // A file from elsewhere runs each statement under a time bound: a statement still running
    // after boundMs (from its first step) is interrupted and the file reported damaged.
    int boundMs = 0;
    std::chrono::steady_clock::time_point stmtStart{};
    void BoundStatements(int ms);

    sqlite3_stmt* Prepare(const std::string& sql);
    void Exec(const char* sql);
    // Changes whenever rows may have changed through this process. Changes by other processes
    // are seen from the next keyed read.
    std::uint64_t Generation() const { return *gen; }
    // The engine's count of changes to the file by any connection, this one's included, as of
    // the read transaction in force (SQLITE_FCNTL_DATA_VERSION).
    unsigned int FileVersion() const;
    // Runs the reads of one fetch under one read lock (outside a caller's transaction).
    class ReadScope {
    public:
        explicit ReadScope(Connection* c);
        ~ReadScope();
    private:
        Connection* m_c;
        bool m_began = false;
    };
    // A read held for a caller (CDaoReadRun): heldReads counts the runs in force, heldBegan says
    // whether the first of them began the engine's transaction. A write, or a transaction of the
    // caller's, ends it first (EndHeldRead), so that neither waits for the run's end.
    int heldReads = 0;
    bool heldBegan = false;
    void EndHeldRead();
    // A held read lasts at most kHeldReadSlice at a time: a fetch after that ends it and begins
    // another (when no statement of the connection is running), so that a writer waiting for
    // the file (with its busy time-out) commits in between. heldOtherWrites counts the times the
    // file was found changed by another connection after such a break.
    static constexpr std::chrono::milliseconds kHeldReadSlice{50};
    std::chrono::steady_clock::time_point heldSince{};
    unsigned int heldVersion = 0;
    bool heldRecheck = false;
    unsigned long heldOtherWrites = 0;
    void BeginHeldRead();
    void YieldHeldRead();
    void NoteHeldVersion();
    [[noreturn]] void Fail(int rc, const char* item = nullptr) { ThrowSqlite(db, rc, item); }
    void Check(int rc, const char* item = nullptr) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(rc, item);
    }
    void LoadSchema();
    TableDef* FindTable(const char* name) const;
    void RequireWritable();
    // The engine rolled back a caller's transaction by itself (disk full, I/O error): until the
    // caller rolls back too, writes would no longer belong to that transaction.
    bool TransactionLost() const { return transLevel > 0 && sqlite3_get_autocommit(db); }

    // The row count of a table as a table-type recordset sees it, kept until a change: one made
    // through this process (the generation) or committed by any other connection (SQLite's
    // data_version), as the engine the files come from keeps its tables' counts.
    long CachedCount(const std::string& table, const std::function<long()>& count);

private:
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
    struct CountEntry {
        std::uint64_t gen = 0;
        std::int64_t dataVersion = -1;
        long count = 0;
    };
    std::map<std::string, CountEntry> m_counts;
};

// A savepoint that rolls back unless committed.
class Savepoint {
public:
    explicit Savepoint(Connection* c);
    ~Savepoint();
    void Commit();

private:
    Connection* m_c;
    bool m_done = false;
};

// Meta tables of a database file.
extern const char* const kMetaTable;
extern const char* const kTablesTable;
extern const char* const kFieldsTable;
extern const char* const kIndexesTable;
extern const char* const kIndexFieldsTable;
extern const char* const kReservedPrefix;

void CreateMetaTables(Connection* c);
void RegisterFunctions(sqlite3* db);
void ApplyPragmas(Connection* c);

// Password helpers.
CString ConnectValue(const char* connect, const char* key, bool* found = nullptr);
CString ConnectWithoutPassword(const char* connect);
std::string MakePasswordRecord(const CString& password);
bool CheckPasswordRecord(const std::string& record, const CString& password);
std::vector<BYTE> Sha256(const BYTE* data, std::size_t size);

// Filters compiled to SQL with bound values.
struct CompiledFilter {
    std::string sql;  // empty: every row
    std::vector<COleVariant> binds;
};
CompiledFilter CompileFilter(const CDaoFilter& filter, const TableDef& table);
bool LikeMatch(const char* pattern, const char* text);
void FillFieldInfo(const TableDef& t, int i, CDaoFieldInfo& info);
void FillIndexInfo(const TableDef& t, int i, CDaoIndexInfo& info);

// One key column of a row as the engine stored it and orders it (not as the field's type reads
// it), so that the cursor can check the engine's order without a second opinion on conversions.
struct KeyCell {
    enum Class : unsigned char { kNull, kNumber, kText, kBlob };
    Class cls = kNull;
    bool isInt = false;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string bytes;
};

struct Row {
    sqlite3_int64 rowid = 0;
    std::vector<COleVariant> vals;
    std::vector<KeyCell> key;  // the cursor's order columns, as stored
    bool keyed = false;        // key belongs to the cursor's current order
    bool partial = false;      // read with the cursor's fields to read alone (the others Null)
    unsigned readsGen = 0;     // the cursor's readsGen when it was read so
};

struct OrderCol {
    int col;
    bool desc;
};

class Cursor {
public:
    Cursor(CDaoDatabase* db, const TableDef& table, int type, bool readOnly);

    Connection* conn() const;
    CDaoDatabase* database;
    TableDef table;
    int type;
    bool readOnly;
    int currentIndex = -1;
    std::vector<OrderCol> order;
    bool uniqueOrder = false;  // the order is a unique index
    CompiledFilter filter;
    std::string ignoreNullsSql;

    enum Pos { kRow, kBOF, kEOF, kNone, kDeleted };
    Pos pos = kBOF;
    bool empty = false;
    Row cur;
    std::uint64_t curGen = 0;

    std::vector<Row> window;
    std::vector<Row> spare;  // rows of earlier windows, whose storage the next reads reuse
    int winPos = -1;
    std::uint64_t winGen = 0;
    int nextPage = 8;
    void Jumped();

    // The row just past the window in the direction it was read, read with it: while nothing
    // changed, a step past the window's end knows which key levels hold nothing before it.
    Row ahead;
    bool hasAhead = false;
    bool aheadForward = true;
    sqlite3_int64 aheadAfter = 0;  // the rowid of the row it follows
    std::uint64_t aheadGen = 0;
    unsigned int aheadVersion = 0;
    // The first order column on which ahead differs from cur (order.size(): only the rowid), or
    // -1 when ahead does not follow cur in that direction or something changed since.
    int AheadLevel(bool forward) const;

    int editMode = dbEditNone;
    std::vector<COleVariant> editVals;
    std::vector<bool> dirty;
    bool hasLastModified = false;
    sqlite3_int64 lastModified = 0;

    void SetIndex(int index);
    void SetSort(const CDaoSort& sort);
    // The fields a walk reads (empty: all). The order's fields are always read; another field
    // of a row read without it is read from the file when it is asked for.
    void SetFieldsToRead(const std::vector<int>& fields);
    void Start();  // stands on the first row, or marks the set empty
    void First();
    void Last();
    // Moves to the first (or last) row in the current order; error 3021 when there is none.
    void Edge(bool first);
    void Next();
    void Prev();
    void Move(long n);
    bool SeekKeys(const char* op, const std::vector<COleVariant>& keys);
    void GotoRowid(sqlite3_int64 rowid);
    long Count();
    long CountRows();  // asks the engine
    long Position();   // rows before the current one in the current order; -1 without one

    const Row& Current();  // 3021 / 3167 when there is no current row
    void AddNew();
    void Edit();
    void SetValue(int col, const COleVariant& v);
    const COleVariant& GetValue(int col);  // valid until the cursor moves or changes
    void Update();
    void CancelUpdate();
    void Delete();

    int FieldIndex(const char* name) const;  // 3265 for a name the table lacks
    COleVariant Bookmark(sqlite3_int64 rowid) const;
    sqlite3_int64 RowidFromBookmark(const COleVariant& v) const;

private:
    // The statement's head (the fields read, the filter), made again only when what it is
    // made of changed; the fields' quoted names, made once.
    const std::string& SelectHead() const;
    const std::string& QuotedField(std::size_t i) const;
    mutable std::vector<std::string> quotedFields;
    mutable std::string head, headFilter, headNulls;
    mutable unsigned headReadsGen = 0;
    mutable bool headNarrow = false, headMade = false;
    std::string levelSql;  // the statement text of the level being read (its storage kept)
    // With lookahead, the row after the last one is kept in ahead. Levels above skipAbove are
    // known to be empty (from ahead), as long as the file's version is still aheadVersion.
    std::vector<Row> Fetch(const std::vector<COleVariant>* anchor, bool hasRowid, sqlite3_int64 rowid, bool forward,
                           bool inclusive, int limit, bool lookahead = false, int skipAbove = -1);
    void RunLevel(const std::vector<COleVariant>& anchor, int eqCount, const std::string& piece,
                  const COleVariant* pieceVal, int orderFrom, bool rowidLevel, bool forward, int limit,
                  std::vector<Row>& out, sqlite3_int64 rowidVal = 0);
    std::vector<COleVariant> KeyOf(const Row& r) const;
    bool ReadRow(sqlite3_int64 rowid, Row& out);
    // narrowed: st selects Null in place of the fields a walk does not read.
    void ReadRowFrom(sqlite3_stmt* st, Row& out, bool narrowed = false) const;
    // Sign of a against b in traversal order (forward: the order itself).
    int CompareRows(const Row& a, const Row& b, bool forward) const;
    // 3049 unless every row lies strictly past the one before it (the first: past *anchor).
    void CheckAdvance(const Row* anchor, const std::vector<Row>& rows, bool forward) const;
    // A walk over a damaged file stops: no current row, at the end.
    template <class F> void Stopping(F&& step);
    mutable std::vector<int> storedTypes;
    std::vector<int> fieldsToRead;  // as given; empty: every field
    std::vector<char> readsField;   // for each field: read by a walk (the order's included)
    bool narrow = false;            // some field is not read by a walk
    unsigned readsGen = 0;          // changes with readsField
    void UpdateReadFields();
    const Row& CurrentWhole();  // Current, with every field read
    std::string insertSql;  // Update's INSERT, made on the first row added
    std::vector<std::size_t> insertCols;  // ReadRowFrom's column types, kept for their storage
    void StepTo(bool forward);
    void RequireEditable() const;
    void DropEdit() { editMode = dbEditNone; }
    void Land(std::vector<Row>&& rows, bool forward);
};

}  // namespace tessdao
