/*
 * Walks, searches and edits the rows of one table, in the order of an index or a sort with rowid
 * as the last tie-breaker. A step is served from a window of rows read earlier while the
 * generation is unchanged; otherwise Fetch turns the current row's key into a few range queries
 * run by RunLevel, CheckAdvance tests their order and Land installs the result. The current row
 * lives in cur, and pos tells whether it may be used. AddNew or Edit must come before SetValue and
 * Update; Update writes, raises the generation and drops the window.
 */
#include "internal.h"

#include <optional>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessdao {

namespace {
constexpr int kPage = 64;   // rows read at once on a walk
constexpr int kFirstPage = 8;  // after a jump: most jumps are followed by a few moves or none

// FNV-1a over the name with ASCII letters in lower case, so a bookmark still fits when the same
// table is opened under another case. Each char goes through BYTE, or bytes above 127 could be
// sign-extended and change the hash.
std::uint32_t NameHash(const CString& name) {
    std::uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) {
        const char c = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
        h = (h ^ static_cast<BYTE>(c)) * 16777619u;
    }
    return h;
}
// A key column as stored: storedType is its sqlite3_column_type, taken before any conversion;
// the bytes of a text column read as text come from its value, already read.
void ReadKeyCell(sqlite3_stmt* st, int col, int storedType, const COleVariant& value, KeyCell& k) {
    k.isInt = false;
    k.i = 0;
    k.d = 0;
    switch (storedType) {
        case SQLITE_NULL:
            k.cls = KeyCell::kNull;
            k.bytes.clear();
            break;
        case SQLITE_INTEGER:
            k.cls = KeyCell::kNumber;
            // Integers stay integers: as doubles, values beyond 2^53 could come out equal though
            // they differ, and two different keys would look tied.
            k.isInt = true;
            k.i = sqlite3_column_int64(st, col);
            k.bytes.clear();
            break;
        case SQLITE_FLOAT:
            k.cls = KeyCell::kNumber;
            k.d = sqlite3_column_double(st, col);
            k.bytes.clear();
            break;
        case SQLITE_TEXT: {
            k.cls = KeyCell::kText;
            if (value.vt == VT_BSTR) {
                k.bytes.assign(value.GetString().str());
            } else {
                // The text is fetched before its length, because sqlite3_column_bytes measures the
                // form the column was last converted to.
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
                k.bytes.assign(p ? p : "", p ? static_cast<std::size_t>(sqlite3_column_bytes(st, col)) : 0);
            }
            break;
        }
        default: {
            k.cls = KeyCell::kBlob;
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, col));
            k.bytes.assign(p ? p : "", p ? static_cast<std::size_t>(sqlite3_column_bytes(st, col)) : 0);
            break;
        }
    }
}

int Sign(long double a, long double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The engine's NOCASE collation: ASCII letters folded, compared up to the shorter length (and up
// to a NUL in the first), then by length.
int NoCase(const std::string& a, const std::string& b) {
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = fold(static_cast<unsigned char>(a[i]));
        const int cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb || a[i] == 0) return ca - cb;
    }
    return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

// The engine's comparison of two stored values: Null, then numbers, then text, then blobs.
int CompareCell(const KeyCell& a, const KeyCell& b, bool nocase) {
    if (a.cls != b.cls) return a.cls < b.cls ? -1 : 1;
    switch (a.cls) {
        case KeyCell::kNull: return 0;
        case KeyCell::kNumber:
            if (a.isInt && b.isInt) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
            return Sign(a.isInt ? static_cast<long double>(a.i) : a.d, b.isInt ? static_cast<long double>(b.i) : b.d);
        case KeyCell::kText:
            if (nocase) return NoCase(a.bytes, b.bytes);
            [[fallthrough]];
        default: {
            const std::size_t n = std::min(a.bytes.size(), b.bytes.size());
            const int c = n ? std::memcmp(a.bytes.data(), b.bytes.data(), n) : 0;
            if (c) return c < 0 ? -1 : 1;
            return static_cast<int>(a.bytes.size() > b.bytes.size()) - static_cast<int>(a.bytes.size() < b.bytes.size());
        }
    }
}

}  // namespace

Cursor::Cursor(CDaoDatabase* db, const TableDef& t, int tp, bool ro) : database(db), table(t), type(tp), readOnly(ro) {}

Connection* Cursor::conn() const {
    Connection* c = database ? database->GetConnection() : nullptr;
    if (!c) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    return c;
}

int Cursor::FieldIndex(const char* name) const {
    const int i = table.FindField(name ? name : "");
    if (i < 0) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, name);
    return i;
}

// A negative index means plain rowid order. The current row stays current, but its key cells
// belong to the old order: cur.keyed goes false so that StepTo reads the row again, and the window
// and look-ahead row are dropped for the same reason.
void Cursor::SetIndex(int index) {
    currentIndex = index;
    order.clear();
    ignoreNullsSql.clear();
    uniqueOrder = false;
    if (index >= 0) {
        const IndexDef& ix = table.indexes[static_cast<std::size_t>(index)];
        uniqueOrder = ix.Has(kIdxUnique);
        for (const auto& f : ix.fields) order.push_back({f.col, f.desc});
        if (ix.Has(kIdxIgnoreNulls)) {
            // Rows whose key is all Null are not in such an index.
            ignoreNullsSql = " AND NOT (";
            for (std::size_t i = 0; i < ix.fields.size(); ++i)
                ignoreNullsSql += (i ? " AND " : "") + Quote(table.fields[static_cast<std::size_t>(ix.fields[i].col)].name) + " IS NULL";
            ignoreNullsSql += ")";
        }
    }
    UpdateReadFields();
    window.clear();
    cur.keyed = false;
    hasAhead = false;
}

void Cursor::SetFieldsToRead(const std::vector<int>& fields) {
    for (int f : fields)
        if (f < 0 || f >= static_cast<int>(table.fields.size())) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND);
    fieldsToRead = fields;
    UpdateReadFields();
    // Rows read before are whole; the window goes, so that what is read next follows the set.
    window.clear();
    hasAhead = false;
}

// Order columns are read even when not asked for, since KeyOf and the key cells need them. The new
// readsGen makes SelectHead rebuild its text and lets GetValue see that a partial row was read
// under another set.
void Cursor::UpdateReadFields() {
    readsField.assign(table.fields.size(), fieldsToRead.empty());
    for (int f : fieldsToRead) readsField[static_cast<std::size_t>(f)] = true;
    for (const auto& o : order) readsField[static_cast<std::size_t>(o.col)] = true;
    narrow = std::find(readsField.begin(), readsField.end(), false) != readsField.end();
    ++readsGen;
}

void Cursor::SetSort(const CDaoSort& sort) {
    order.clear();
    // A sort says nothing about duplicates, so rowid has to break the ties.
    uniqueOrder = false;
    for (const auto& k : sort.GetKeys()) {
        const int i = table.FindField(k.field);
        if (i < 0) AfxThrowDaoError(DAOERR_UNKNOWN_FIELD_IN_EXPRESSION, k.field);
        order.push_back({i, k.descending});
    }
    UpdateReadFields();
    window.clear();
    cur.keyed = false;
    hasAhead = false;
}

const std::string& Cursor::QuotedField(std::size_t i) const {
    if (quotedFields.size() != table.fields.size()) {
        quotedFields.clear();
        for (const auto& f : table.fields) quotedFields.push_back(Quote(f.name));
    }
    return quotedFields[i];
}

// The text is rebuilt only when something that shapes it changed. A field left out is selected as
// NULL, so field i is still found in column i + 1, and WHERE 1 lets the conditions added later all
// begin with AND.
const std::string& Cursor::SelectHead() const {
    if (headMade && headNarrow == narrow && headReadsGen == readsGen && headFilter == filter.sql &&
        headNulls == ignoreNullsSql)
        return head;
    std::string s = "SELECT rowid";
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        if (!narrow || readsField[i])
            s.append(", ").append(QuotedField(i));
        else
            s.append(", NULL");
    }
    s += " FROM " + Quote(table.name) + " WHERE 1";
    if (!filter.sql.empty()) s += " AND (" + filter.sql + ")";
    s += ignoreNullsSql;
    head = std::move(s);
    headNarrow = narrow;
    headReadsGen = readsGen;
    headFilter = filter.sql;
    headNulls = ignoreNullsSql;
    headMade = true;
    return head;
}

std::vector<COleVariant> Cursor::KeyOf(const Row& r) const {
    std::vector<COleVariant> k;
    for (const auto& o : order) k.push_back(r.vals[static_cast<std::size_t>(o.col)]);
    return k;
}

// One level of a keyed search: the rows whose first eqCount order columns equal the anchor's,
// narrowed by piece on the next column (or on rowid), in traversal order.
void Cursor::RunLevel(const std::vector<COleVariant>& anchor, int eqCount, const std::string& piece,
                      const COleVariant* pieceVal, int orderFrom, bool rowidLevel, bool forward, int limit,
                      std::vector<Row>& out, sqlite3_int64 rowidVal) {
    Connection* c = conn();
    const std::string& head = SelectHead();
    // Worked example: order a, then b descending, walking forward from a = 5, b = 3. With eqCount
    // 1 and the piece on b, the text ends in AND a = ? AND b < ? ORDER BY b DESC, rowid LIMIT ?.
    // Columns before orderFrom are held equal, so sorting on them is left out.
    std::string& sql = levelSql;
    sql.reserve(head.size() + 160);
    sql.assign(head);
    for (int i = 0; i < eqCount; ++i) {
        const std::string& col = QuotedField(static_cast<std::size_t>(order[static_cast<std::size_t>(i)].col));
        // In SQL an = does not match Null, so a Null key part is tested with IS NULL; it has no
        // placeholder, and the binding below skips it too.
        sql.append(" AND ").append(col).append(anchor[static_cast<std::size_t>(i)].IsNull() ? " IS NULL" : " = ?");
    }
    sql += piece;
    sql += " ORDER BY ";
    if (!rowidLevel) {
        for (std::size_t i = static_cast<std::size_t>(orderFrom); i < order.size(); ++i) {
            // Walking backward flips the direction of each order column: an ascending one gives
            // false != true, so DESC. Rowid ascends on a forward walk even after a descending
            // column, and CompareRows follows the same rule.
            const bool desc = order[i].desc != !forward;
            sql.append(QuotedField(static_cast<std::size_t>(order[i].col))).append(desc ? " DESC, " : ", ");
        }
    }
    sql += forward ? "rowid LIMIT ?" : "rowid DESC LIMIT ?";
    Stmt st(c->Prepare(sql));
    // The values must be bound in the order their marks stand in the text: filter, equal columns,
    // piece, rowid, limit.
    int b = 1;
    for (const auto& v : filter.binds) BindValue(st, b++, v);
    for (int i = 0; i < eqCount; ++i)
        if (!anchor[static_cast<std::size_t>(i)].IsNull()) BindValue(st, b++, anchor[static_cast<std::size_t>(i)]);
    if (pieceVal) BindValue(st, b++, *pieceVal);
    if (rowidLevel) sqlite3_bind_int64(st, b++, rowidVal);
    sqlite3_bind_int(st, b, limit);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Rows of an earlier window lend their storage, so a walk allocates nothing per row.
        if (spare.empty()) {
            out.emplace_back();
        } else {
            out.push_back(std::move(spare.back()));
            spare.pop_back();
        }
        ReadRowFrom(st, out.back(), narrow);
    }
    if (rc != SQLITE_DONE) c->Fail(rc, table.name);
}

// A row from a statement selecting rowid and then every field, into the storage r holds.
void Cursor::ReadRowFrom(sqlite3_stmt* st, Row& r, bool narrowed) const {
    r.rowid = sqlite3_column_int64(st, 0);
    const std::size_t n = table.fields.size();
    r.vals.resize(n);
    storedTypes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (narrowed && !readsField[i]) {  // selected as Null
            storedTypes[i] = SQLITE_NULL;
            if (!r.vals[i].IsNull()) r.vals[i] = COleVariant::Null();
            continue;
        }
        const int col = static_cast<int>(i) + 1;
        // The type is asked before the value is read: once a read converts the column,
        // sqlite3_column_type no longer tells what was stored.
        storedTypes[i] = sqlite3_column_type(st, col);
        ReadValueInto(st, col, table.fields[i].type, storedTypes[i], r.vals[i]);
    }
    r.key.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto c = static_cast<std::size_t>(order[i].col);
        ReadKeyCell(st, order[i].col + 1, storedTypes[c], r.vals[c], r.key[i]);
    }
    r.keyed = true;
    r.partial = narrowed;
    r.readsGen = readsGen;
}

// Negative means a comes before b on the walk. In descending order 7 against 3 compares as 1, is
// flipped to -1, and so 7 comes first. Rowid settles equal keys and is not flipped by a descending
// column, only by walking backward.
int Cursor::CompareRows(const Row& a, const Row& b, bool forward) const {
    int c = 0;
    for (std::size_t i = 0; c == 0 && i < order.size() && i < a.key.size() && i < b.key.size(); ++i) {
        c = CompareCell(a.key[i], b.key[i], IsTextType(table.fields[static_cast<std::size_t>(order[i].col)].type));
        if (order[i].desc) c = -c;
    }
    if (c == 0) c = a.rowid < b.rowid ? -1 : (a.rowid > b.rowid ? 1 : 0);
    return forward ? c : -c;
}

void Cursor::CheckAdvance(const Row* anchor, const std::vector<Row>& rows, bool forward) const {
    // Strictly after is required, from the anchor on: two different rows differ at least in rowid,
    // so a result of 0 is a repeat.
    const Row* prev = anchor;
    for (const Row& r : rows) {
        // A damaged b-tree can hand rows back out of order; a walk on them would never end.
        if (prev && CompareRows(*prev, r, forward) >= 0) AfxThrowDaoError(DAOERR_DATABASE_DAMAGED, table.name);
        prev = &r;
    }
}

// Runs a read and, on damage, puts the cursor at the end before passing the exception on, so a
// caller that loops until the end stops. Other errors are passed on with pos untouched.
template <class F> void Cursor::Stopping(F&& step) {
    try {
        step();
    } catch (const CDaoException& e) {
        if (e.m_pErrorInfo->m_lErrorCode == DAOERR_DATABASE_DAMAGED) {
            window.clear();
            pos = kEOF;
        }
        throw;
    }
}

// Up to limit rows from the anchor (key values of the first order columns, then optionally the
// rowid) in traversal order. Each level is one index range, so every call is a few searches.
std::vector<Row> Cursor::Fetch(const std::vector<COleVariant>* anchor, bool hasRowid, sqlite3_int64 rowid,
                               bool forward, bool inclusive, int limit, bool lookahead, int skipAbove) {
    hasAhead = false;
    // The extra row becomes ahead, which tells the next fetch where to begin: a page of 8 asks for
    // 9.
    const int want = limit + (lookahead ? 1 : 0);
    std::vector<Row> out;
    out.reserve(static_cast<std::size_t>(want));
    Connection* c = conn();
    int top = -1;
    if (anchor) {
        const int j = static_cast<int>(anchor->size());
        // In a unique order no other row shares a whole key without Nulls: no rowid level.
        bool shared = !uniqueOrder || j < static_cast<int>(order.size());
        for (const auto& v : *anchor) shared = shared || v.IsNull();
        // Example: order a, b, with anchor a = 5, b = 3 and rowid 9, gives top = 2. Going forward,
        // level 2 reads a = 5, b = 3, rowid > 9; level 1 reads a = 5, b > 3; level 0 reads a > 5.
        // Together they cover what follows the anchor, without overlap. In a unique order top is
        // 1, unless the key holds a Null, which a unique index lets repeat.
        top = j + (hasRowid && shared ? 1 : 0) - 1;
    }
    // A fetch of one statement (no anchor, or one range of the first key column toward greater
    // values, as a seek on a unique index) is one read of the engine by itself; more statements
    // read under one transaction, so they see one state of the file.
    const bool single = !anchor || (top == 0 && order.size() >= 1 && !(*anchor)[0].IsNull() &&
                                    (!order[0].desc) == forward);
    // The held read may be broken only here, before the first statement: broken between two
    // levels, they would read two states of the file. It also has to come before the scope, which
    // checks whether a transaction is open.
    c->YieldHeldRead();
    std::optional<Connection::ReadScope> scope;
    if (!single) scope.emplace(c);
    // The levels from top down to 0, until want rows are there.
    auto run = [&](int top) {
        if (!anchor) {
            RunLevel({}, 0, "", nullptr, 0, false, forward, want, out);
            return;
        }
        const int j = static_cast<int>(anchor->size());
        for (int lev = top; lev >= 0 && static_cast<int>(out.size()) < want; --lev) {
            const bool last = lev == top;
            // Only the deepest level can hold rows equal to the whole anchor, so only there does
            // inclusive apply; the levels above begin strictly past it.
            const bool incl = last && inclusive;
            const int remaining = want - static_cast<int>(out.size());
            if (lev == j) {  // rowid level
                const std::string op = forward ? (incl ? " AND rowid >= ?" : " AND rowid > ?")
                                               : (incl ? " AND rowid <= ?" : " AND rowid < ?");
                RunLevel(*anchor, j, op, nullptr, j, true, forward, remaining, out, rowid);
                continue;
            }
            const OrderCol& oc = order[static_cast<std::size_t>(lev)];
            const FieldDef& f = table.fields[static_cast<std::size_t>(oc.col)];
            const std::string& col = QuotedField(static_cast<std::size_t>(oc.col));
            const COleVariant& v = (*anchor)[static_cast<std::size_t>(lev)];
            const bool towardGreater = (!oc.desc) == forward;
            // Null sorts below every value.
            struct Piece {
                std::string sql;
                const COleVariant* val;
            };
            static const COleVariant kTextLow("");
            static const COleVariant kNumLow(-HUGE_VAL);
            // Toward greater values from a Null, the rows that follow are those with a value. A
            // comparison against the low bound leaves Nulls out, since comparing Null is not true,
            // and can still be searched as a range of an index.
            const COleVariant* low = IsTextType(f.type) ? &kTextLow : &kNumLow;
            std::vector<Piece> pieces;
            if (towardGreater) {
                if (!v.IsNull()) pieces.push_back({" AND " + col + (incl ? " >= ?" : " > ?"), &v});
                else if (incl) pieces.push_back({"", nullptr});
                else pieces.push_back({" AND " + col + " >= ?", low});
            } else {
                // Going down, the lesser values come first and the Nulls last, so two pieces are
                // run in that order. Strictly past a Null there is nothing lower: pieces stays
                // empty and the next level up goes on.
                if (!v.IsNull()) {
                    pieces.push_back({" AND " + col + (incl ? " <= ?" : " < ?"), &v});
                    pieces.push_back({" AND " + col + " IS NULL", nullptr});
                } else if (incl) {
                    pieces.push_back({" AND " + col + " IS NULL", nullptr});
                }
            }
            for (const auto& p : pieces) {
                const int rem = want - static_cast<int>(out.size());
                if (rem <= 0) break;
                RunLevel(*anchor, lev, p.sql, p.val, lev, false, forward, rem, out);
            }
        }
    };
    // When the look-ahead row showed where the key next changes, the deeper levels can hold no
    // rows. With the current key 5, 3 and ahead 5, 4 they differ at position 1, so the fetch
    // starts at level 1 and saves the rowid search.
    if (anchor && skipAbove >= 0 && skipAbove < top && !inclusive) {
        run(skipAbove);
        // The first statement began the read: another connection's change since ahead was read
        // shows in the file's version, and then every level is asked.
        if (c->FileVersion() != aheadVersion) {
            // What was read may lack rows added in the skipped levels, so it is dropped, its
            // storage kept, and the fetch repeated within the same transaction.
            for (Row& r : out) spare.push_back(std::move(r));
            out.clear();
            run(top);
        }
    } else {
        run(top);
    }
    c->NoteHeldVersion();
    if (lookahead && static_cast<int>(out.size()) > limit) {
        std::swap(ahead, out.back());
        spare.push_back(std::move(out.back()));
        out.pop_back();
        // Out of order (a damaged file), it tells nothing: CheckAdvance sees to the rows.
        hasAhead = CompareRows(out.back(), ahead, forward) < 0;
        // These stamps limit the use of ahead to a step from this very row, in this direction, at
        // this generation; AheadLevel tests them, and Fetch tests the file version once its read
        // has begun.
        aheadForward = forward;
        aheadAfter = out.back().rowid;
        aheadGen = c->Generation();
        aheadVersion = c->FileVersion();
    }
    return out;
}

// Gives the first order column in which the current and the look-ahead row differ, or -1 when
// ahead does not apply. With equal keys it gives order.size(), the rowid level, and Fetch skips
// nothing.
int Cursor::AheadLevel(bool forward) const {
    if (!hasAhead || aheadForward != forward || aheadAfter != cur.rowid || !cur.keyed || !ahead.keyed ||
        aheadGen != conn()->Generation() || cur.key.size() != order.size() || ahead.key.size() != order.size())
        return -1;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (CompareCell(cur.key[i], ahead.key[i], IsTextType(table.fields[static_cast<std::size_t>(order[i].col)].type)) != 0)
            return static_cast<int>(i);
    return static_cast<int>(order.size());
}

bool Cursor::ReadRow(sqlite3_int64 rowid, Row& out) {
    Connection* c = conn();
    std::string sql = "SELECT rowid";
    for (const auto& f : table.fields) sql += ", " + Quote(f.name);
    sql += " FROM " + Quote(table.name) + " WHERE rowid = ?";
    Stmt st(c->Prepare(sql));
    sqlite3_bind_int64(st, 1, rowid);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) c->Fail(rc, table.name);
    ReadRowFrom(st, out);
    return true;
}

// The rows must not be empty, or winPos would point nowhere. The window is kept in forward order:
// a backward fetch giving 9, 8, 7 is turned into 7, 8, 9 and the cursor lands on 9 at winPos 2.
void Cursor::Land(std::vector<Row>&& rows, bool forward) {
    if (!forward) std::reverse(rows.begin(), rows.end());
    for (Row& r : window) spare.push_back(std::move(r));
    window = std::move(rows);
    winPos = forward ? 0 : static_cast<int>(window.size()) - 1;
    // The current row lives in cur while it is current; its place in the window keeps its rowid
    // (and the storage of the row that was current, for a later read).
    Row& landed = window[static_cast<std::size_t>(winPos)];
    std::swap(cur, landed);
    landed.rowid = cur.rowid;
    winGen = conn()->Generation();
    curGen = winGen;
    pos = kRow;
    empty = false;
}

void Cursor::Jumped() {
    nextPage = kFirstPage;
    hasAhead = false;
}

// Like First, but finding no rows is no error here: it sets empty, which keeps Prev from looking
// for a last row.
void Cursor::Start() {
    Jumped();
    DropEdit();
    std::vector<Row> rows;
    Stopping([&] {
        rows = Fetch(nullptr, false, 0, true, false, 16, true);
        CheckAdvance(nullptr, rows, true);
    });
    if (rows.empty()) {
        window.clear();
        pos = kEOF;
        empty = true;
        return;
    }
    Land(std::move(rows), true);
}

void Cursor::First() { Edge(true); }
void Cursor::Last() { Edge(false); }

void Cursor::Edge(bool first) {
    Jumped();
    DropEdit();
    std::vector<Row> rows;
    Stopping([&] {
        rows = Fetch(nullptr, false, 0, first, false, 16, true);
        CheckAdvance(nullptr, rows, first);
    });
    if (rows.empty()) {
        window.clear();
        pos = kEOF;
        empty = true;
        AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
    }
    Land(std::move(rows), first);
}

// Tries the window first. The generation and rowid tests make sure it still describes the place of
// cur; if they fail, or the step leaves the window, a fetch from the current key follows.
void Cursor::StepTo(bool forward) {
    const std::uint64_t gen = conn()->Generation();
    if (pos == kRow && !window.empty() && gen == winGen && winPos >= 0 && winPos < static_cast<int>(window.size()) &&
        window[static_cast<std::size_t>(winPos)].rowid == cur.rowid) {
        const int next = winPos + (forward ? 1 : -1);
        if (next >= 0 && next < static_cast<int>(window.size())) {
            // Unchanged since it was read (same generation): back into its place, and on.
            window[static_cast<std::size_t>(winPos)] = std::move(cur);
            winPos = next;
            cur = std::move(window[static_cast<std::size_t>(winPos)]);
            curGen = gen;
            return;
        }
    }
    std::vector<Row> rows;
    Stopping([&] {
        if (!cur.keyed) {
            // The order changed under the current row: read it again for its stored key.
            Row r;
            // If the row is gone, the values still in cur serve as the starting point. cur.keyed
            // stays false, and CheckAdvance then gets no anchor, as the key cells do not fit the
            // new order.
            if (ReadRow(cur.rowid, r)) {
                cur = std::move(r);
                curGen = gen;
            }
        }
        const std::vector<COleVariant> key = KeyOf(cur);
        rows = Fetch(&key, true, cur.rowid, forward, false, nextPage, true, AheadLevel(forward));
        CheckAdvance(cur.keyed ? &cur : nullptr, rows, forward);
    });
    // Steady walking doubles the page, 8, 16, 32, 64, and stays there; Jumped sets it back to 8,
    // so a lone move after a jump reads little.
    nextPage = std::min(kPage, nextPage * 2);
    if (rows.empty()) {
        window.clear();
        pos = forward ? kEOF : kBOF;
        return;
    }
    Land(std::move(rows), forward);
}

void Cursor::Next() {
    DropEdit();
    // A deleted row still has its values in cur, so a step from it goes to its old neighbour.
    switch (pos) {
        case kRow:
        case kDeleted: StepTo(true); break;
        case kBOF:
            if (empty) AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
            Start();
            if (empty) AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
            break;
        default: AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
    }
}

void Cursor::Prev() {
    DropEdit();
    switch (pos) {
        case kRow:
        case kDeleted: StepTo(false); break;
        case kEOF:
            if (empty) AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
            Last();
            break;
        default: AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
    }
}

// Zero does not move but checks that the current row still exists and drops a pending edit.
// Otherwise it goes step by step and stops at the edge: with two rows after the current one,
// Move(5) ends at kEOF on the third step.
void Cursor::Move(long n) {
    if (n == 0) {
        Current();
        DropEdit();
        return;
    }
    if (pos != kRow && pos != kDeleted) AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
    DropEdit();
    const bool forward = n > 0;
    for (long i = 0; i < std::labs(n); ++i) {
        StepTo(forward);
        if (pos != kRow) break;
    }
}

// Finds by the leading columns of the current index; fewer keys than index fields are allowed. On
// an ascending index over a and b, > with the single key 5 therefore passes all rows with a = 5. A
// pending edit is dropped even when nothing is found.
bool Cursor::SeekKeys(const char* op, const std::vector<COleVariant>& keysIn) {
    if (type != dbOpenTable) AfxThrowDaoError(DAOERR_NOT_SUPPORTED);
    if (currentIndex < 0) AfxThrowDaoError(DAOERR_INDEX_WITHOUT_CURRENT);
    const IndexDef& ix = table.indexes[static_cast<std::size_t>(currentIndex)];
    if (keysIn.empty() || keysIn.size() > ix.fields.size()) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    DropEdit();
    Jumped();
    std::vector<COleVariant> keys;
    for (std::size_t i = 0; i < keysIn.size(); ++i) {
        try {
            keys.push_back(ConvertForField(keysIn[i], table.fields[static_cast<std::size_t>(ix.fields[i].col)], false));
        } catch (const CDaoException&) {
            AfxThrowDaoError(3464);
        }
    }
    const std::string o = op ? op : "";
    std::vector<Row> rows;
    if (o == "=") {
        RunLevel(keys, static_cast<int>(keys.size()), "", nullptr, static_cast<int>(keys.size()), false, true, 1,
                 rows);
    } else if (o == ">=" || o == ">") {
        rows = Fetch(&keys, false, 0, true, o == ">=", 1);
    } else if (o == "<=" || o == "<") {
        rows = Fetch(&keys, false, 0, false, o == "<=", 1);
    } else {
        AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    }
    if (rows.empty()) {
        window.clear();
        // After a failed search there is no current row: Next, Prev and Move throw until a method
        // such as First sets a position.
        pos = kNone;
        return false;
    }
    // The equal run is consecutive in index order too, so it serves as the window.
    Land(std::move(rows), o[0] != '<');
    return true;
}

// The row is read before the position changes, so a missing rowid leaves the cursor where it was.
// With the window gone, the next step fetches from the row's own key.
void Cursor::GotoRowid(sqlite3_int64 rowid) {
    Jumped();
    DropEdit();
    Row r;
    if (!ReadRow(rowid, r)) AfxThrowDaoError(DAOERR_RECORD_DELETED);
    cur = std::move(r);
    curGen = conn()->Generation();
    window.clear();
    pos = kRow;
    empty = false;
}

// For a table cursor the filter is left out of the count, so one figure stored under the table's
// name serves all such cursors on the connection. Other types count with their filter on each
// call.
long Cursor::Count() {
    Connection* c = conn();
    if (type == dbOpenTable) return c->CachedCount(table.name.GetString(), [this]() { return CountRows(); });
    return CountRows();
}

long Cursor::CountRows() {
    Connection* c = conn();
    std::string sql = "SELECT count(*) FROM " + Quote(table.name) + " WHERE 1";
    if (type != dbOpenTable && !filter.sql.empty()) sql += " AND (" + filter.sql + ")";
    Stmt st(c->Prepare(sql));
    int b = 1;
    if (type != dbOpenTable)
        for (const auto& v : filter.binds) BindValue(st, b++, v);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) c->Fail(rc, table.name);
    return static_cast<long>(sqlite3_column_int64(st, 0));
}

// Rows before the current one in the current order: level by level, those equal to it on the
// first lev order columns and before it on the next (Null sorts below every value), then the
// rows equal on the whole key with a smaller rowid. Each count is one index range.
long Cursor::Position() {
    if (pos != kRow) return -1;
    Current();
    if (!cur.keyed) {
        Row r;
        if (!ReadRow(cur.rowid, r)) return -1;
        cur = std::move(r);
        curGen = conn()->Generation();
    }
    Connection* c = conn();
    Connection::ReadScope scope(c);
    const std::vector<COleVariant> key = KeyOf(cur);
    bool shared = !uniqueOrder;
    for (const auto& v : key) shared = shared || v.IsNull();
    // Example: ascending order on a, current a = 5. Counted are a < 5, a IS NULL, and a = 5 with a
    // smaller rowid; 3, 1 and 2 rows give 6, a position that starts at 0.
    long before = 0;
    auto count = [&](std::size_t eqCount, const std::string& piece, const COleVariant* val, bool rowidBind) {
        std::string sql = "SELECT count(*) FROM " + Quote(table.name) + " WHERE 1";
        if (!filter.sql.empty()) sql += " AND (" + filter.sql + ")";
        sql += ignoreNullsSql;
        for (std::size_t i = 0; i < eqCount; ++i) {
            const std::string col = Quote(table.fields[static_cast<std::size_t>(order[i].col)].name);
            sql += key[i].IsNull() ? " AND " + col + " IS NULL" : " AND " + col + " = ?";
        }
        sql += piece;
        Stmt st(c->Prepare(sql));
        int b = 1;
        for (const auto& v : filter.binds) BindValue(st, b++, v);
        for (std::size_t i = 0; i < eqCount; ++i)
            if (!key[i].IsNull()) BindValue(st, b++, key[i]);
        if (val) BindValue(st, b++, *val);
        if (rowidBind) sqlite3_bind_int64(st, b++, cur.rowid);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) c->Fail(rc, table.name);
        before += static_cast<long>(sqlite3_column_int64(st, 0));
    };
    for (std::size_t lev = 0; lev < order.size(); ++lev) {
        const std::string col = Quote(table.fields[static_cast<std::size_t>(order[lev].col)].name);
        const COleVariant& v = key[lev];
        if (!order[lev].desc) {
            // Null sorts lowest, so in ascending order nothing precedes it at this level; in
            // descending order the rows with a value do, hence the IS NOT NULL below.
            if (v.IsNull()) continue;
            count(lev, " AND " + col + " < ?", &v, false);
            count(lev, " AND " + col + " IS NULL", nullptr, false);
        } else if (v.IsNull()) {
            count(lev, " AND " + col + " IS NOT NULL", nullptr, false);
        } else {
            count(lev, " AND " + col + " > ?", &v, false);
        }
    }
    // In a unique order without Nulls no other row can share the whole key, and this count is
    // saved.
    if (shared || order.empty()) count(order.size(), " AND rowid < ?", nullptr, true);
    return before;
}

// The row is read again only when the generation moved on. A row found missing turns pos to
// kDeleted. The reference points at cur, so its content changes with the next move or refresh.
const Row& Cursor::Current() {
    if (pos == kDeleted) AfxThrowDaoError(DAOERR_RECORD_DELETED);
    if (pos != kRow) AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
    const std::uint64_t gen = conn()->Generation();
    if (gen != curGen) {
        Row r;
        if (!ReadRow(cur.rowid, r)) {
            pos = kDeleted;
            AfxThrowDaoError(DAOERR_RECORD_DELETED);
        }
        cur = std::move(r);
        curGen = gen;
    }
    return cur;
}

const Row& Cursor::CurrentWhole() {
    Current();
    if (cur.partial) {
        Row r;
        if (!ReadRow(cur.rowid, r)) {
            pos = kDeleted;
            AfxThrowDaoError(DAOERR_RECORD_DELETED);
        }
        // The fields not read are filled in where they are: the values (and texts) of the others,
        // which a caller may hold, stay as they were.
        const bool sameSet = cur.readsGen == readsGen;
        for (std::size_t i = 0; i < cur.vals.size() && i < r.vals.size(); ++i)
            if (!sameSet || !readsField[i]) cur.vals[i] = std::move(r.vals[i]);
        cur.partial = false;
    }
    return cur;
}

void Cursor::RequireEditable() const {
    if (readOnly || type == dbOpenSnapshot || type == dbOpenForwardOnly) AfxThrowDaoError(DAOERR_READ_ONLY);
    conn()->RequireWritable();
}

void Cursor::AddNew() {
    RequireEditable();
    // Every value Null, keeping the storage of the last row's values for the next.
    editVals.resize(table.fields.size());
    for (COleVariant& v : editVals) {
        v.Clear();
        v.vt = VT_NULL;
    }
    dirty.assign(table.fields.size(), false);
    editMode = dbEditAdd;
}

void Cursor::Edit() {
    RequireEditable();
    DropEdit();
    // The whole row is needed: Update tests required fields in editVals, and one left out of the
    // read set would look Null there.
    editVals = CurrentWhole().vals;
    dirty.assign(table.fields.size(), false);
    editMode = dbEditInProgress;
}

void Cursor::SetValue(int col, const COleVariant& v) {
    if (col < 0 || col >= static_cast<int>(table.fields.size())) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND);
    if (editMode == dbEditNone) AfxThrowDaoError(DAOERR_UPDATE_WITHOUT_EDIT);
    const FieldDef& f = table.fields[static_cast<std::size_t>(col)];
    if (f.attrs & dbAutoIncrField) AfxThrowDaoError(DAOERR_FIELD_NOT_UPDATABLE, f.name);
    ConvertForFieldInto(v, f, true, editVals[static_cast<std::size_t>(col)]);
    dirty[static_cast<std::size_t>(col)] = true;
}

// During an edit the pending values are returned, also for fields not yet set. Otherwise a field
// outside the read set makes the row whole first, so the caller gets the stored value and not the
// Null that stands in for it.
const COleVariant& Cursor::GetValue(int col) {
    if (col < 0 || col >= static_cast<int>(table.fields.size())) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND);
    if (editMode != dbEditNone) return editVals[static_cast<std::size_t>(col)];
    const Row& r = Current();
    if (r.partial && (r.readsGen != readsGen || !readsField[static_cast<std::size_t>(col)]))
        return CurrentWhole().vals[static_cast<std::size_t>(col)];
    return r.vals[static_cast<std::size_t>(col)];
}

void Cursor::Update() {
    if (editMode == dbEditNone) AfxThrowDaoError(DAOERR_UPDATE_WITHOUT_EDIT);
    RequireEditable();
    Connection* c = conn();
    const bool adding = editMode == dbEditAdd;
    // These tests come before the write, so a refusal leaves the edit open for the caller to
    // correct and try again.
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const FieldDef& f = table.fields[i];
        const COleVariant& v = editVals[i];
        if (f.attrs & dbAutoIncrField) continue;
        if (f.required && v.IsNull()) AfxThrowDaoError(DAOERR_NULL_IN_REQUIRED_FIELD, f.name);
        if (IsTextType(f.type) && !f.allowZero && v.vt == VT_BSTR && v.GetString().IsEmpty())
            AfxThrowDaoError(DAOERR_ZERO_LENGTH, f.name);
    }
    for (const auto& ix : table.indexes) {
        if (!ix.Has(kIdxRequired)) continue;
        for (const auto& fld : ix.fields) {
            const FieldDef& f = table.fields[static_cast<std::size_t>(fld.col)];
            if ((f.attrs & dbAutoIncrField) && adding) continue;
            if (editVals[static_cast<std::size_t>(fld.col)].IsNull()) AfxThrowDaoError(DAOERR_NULL_IN_INDEX);
        }
    }
    sqlite3_int64 rowid = 0;
    if (adding) {
        if (insertSql.empty()) {  // the same statement for every row added through this cursor
            std::string cols, marks;
            for (std::size_t i = 0; i < table.fields.size(); ++i) {
                if (table.fields[i].attrs & dbAutoIncrField) continue;
                cols += (insertCols.empty() ? "" : ", ") + Quote(table.fields[i].name);
                marks += insertCols.empty() ? "?" : ", ?";
                insertCols.push_back(i);
            }
            insertSql = insertCols.empty() ? "INSERT INTO " + Quote(table.name) + " DEFAULT VALUES"
                                           : "INSERT INTO " + Quote(table.name) + "(" + cols + ") VALUES(" + marks + ")";
        }
        Stmt st(c->Prepare(insertSql));
        int b = 1;
        for (std::size_t i : insertCols) BindValue(st, b++, editVals[i], true);  // reset with st, before they change
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) c->Fail(rc, table.name);
        rowid = sqlite3_last_insert_rowid(c->db);
    } else {
        rowid = cur.rowid;
        std::string sets;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            // Only fields set since Edit are written; with none, no statement runs, but the cursor
            // is refreshed as after a write.
            if (!dirty[i]) continue;
            sets += (which.empty() ? "" : ", ") + Quote(table.fields[i].name) + " = ?";
            which.push_back(i);
        }
        if (!which.empty()) {
            Stmt st(c->Prepare("UPDATE " + Quote(table.name) + " SET " + sets + " WHERE rowid = ?"));
            int b = 1;
            for (std::size_t i : which) BindValue(st, b++, editVals[i], true);
            sqlite3_bind_int64(st, b, rowid);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE) c->Fail(rc, table.name);
            // No row changed means the row was removed since it was read; the edit has nowhere to
            // go and is dropped.
            if (sqlite3_changes(c->db) == 0) {
                DropEdit();
                pos = kDeleted;
                AfxThrowDaoError(DAOERR_RECORD_DELETED);
            }
        }
    }
    c->Bump();
    editMode = dbEditNone;
    hasLastModified = true;
    lastModified = rowid;
    window.clear();
    // After an insert the cursor stays on its former row, and lastModified holds the new rowid;
    // only a cursor marked empty moves to the new one.
    if (!adding || empty) {
        Row r;
        if (ReadRow(rowid, r)) {
            cur = std::move(r);
            curGen = c->Generation();
            pos = kRow;
            empty = false;
        }
    }
}

void Cursor::CancelUpdate() {
    if (editMode == dbEditNone) AfxThrowDaoError(DAOERR_UPDATE_WITHOUT_EDIT);
    editMode = dbEditNone;
}

void Cursor::Delete() {
    RequireEditable();
    DropEdit();
    const Row& r = Current();
    Connection* c = conn();
    Stmt st(c->Prepare("DELETE FROM " + Quote(table.name) + " WHERE rowid = ?"));
    sqlite3_bind_int64(st, 1, r.rowid);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) c->Fail(rc, table.name);
    const bool gone = sqlite3_changes(c->db) > 0;
    c->Bump();
    window.clear();
    // cur keeps its values, from which Next and Prev find the neighbours. The state is set before
    // the throw, since the row is gone in both cases.
    pos = kDeleted;
    if (!gone) AfxThrowDaoError(DAOERR_RECORD_DELETED);
}

// Twelve bytes: the rowid, lowest byte first, then the hash of the table name. Rowid 258 begins 2,
// 1, 0. Shifting instead of copying memory gives the same bytes whatever the machine's byte order.
COleVariant Cursor::Bookmark(sqlite3_int64 rowid) const {
    BYTE b[12];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<BYTE>(static_cast<std::uint64_t>(rowid) >> (8 * i));
    const std::uint32_t h = NameHash(table.name);
    for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<BYTE>(h >> (8 * i));
    return COleVariant(b, sizeof b);
}

// The type and length are tested before bytes are indexed, and a hash that differs from this
// table's is refused. Whether the row still exists is not tested here; GotoRowid does that.
sqlite3_int64 Cursor::RowidFromBookmark(const COleVariant& v) const {
    if (v.vt != (VT_ARRAY | VT_UI1) || v.GetBytes().size() != 12) AfxThrowDaoError(DAOERR_BAD_BOOKMARK);
    const auto& b = v.GetBytes();
    std::uint32_t h = 0;
    for (int i = 0; i < 4; ++i) h |= static_cast<std::uint32_t>(b[8 + static_cast<std::size_t>(i)]) << (8 * i);
    if (h != NameHash(table.name)) AfxThrowDaoError(DAOERR_BAD_BOOKMARK);
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r |= static_cast<std::uint64_t>(b[static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<sqlite3_int64>(r);
}

}  // namespace tessdao
