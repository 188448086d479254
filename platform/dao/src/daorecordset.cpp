/*
 * Implements the public recordset as a thin layer over a Cursor, which does the moving, reading,
 * seeking and writing. Open resolves the source to a table, prepares a cursor with the filter and
 * sort, and stores it in m_pCursor; until then, and again after Close, calls that need a cursor
 * fail in CheckOpen. Requery keeps the cursor but refreshes its table definition and conditions.
 * Many methods end in TESSDAO_CATCH, so that library exceptions leave them as framework ones.
 */
#include "internal.h"

#include <cctype>
#include <string>

using namespace tessdao;

IMPLEMENT_DYNAMIC(CDaoRecordset, CObject)

CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CDaoRecordset::~CDaoRecordset() = default;

// A recordset also counts as closed once its database has been closed, even though the cursor
// object still exists. Each use of m_pCursor relies on this check, or on IsOpen, having run first.
void CDaoRecordset::CheckOpen() const {
    if (!m_pCursor || !m_pDatabase || !m_pDatabase->IsOpen()) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
}

namespace {

// The table a recordset source names: a table name, or the plain query "SELECT * FROM name"
// (the name bare, in brackets or in double quotes). Anything else is not taken.
CString SourceTable(const char* source) {
    std::string s = source ? source : "";
    auto trim = [](std::string& t) {
        while (!t.empty() && (t.back() == ' ' || t.back() == ';')) t.pop_back();
        while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    };
    trim(s);
    // The prefix "SELECT * FROM " is exactly 14 characters long, so a match also guarantees that
    // the substr(14) below is in range. For example, "select * from [Order Lines];" loses its
    // semicolon, matches in upper case and yields Order Lines.
    std::string head = s.substr(0, 14);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head != "SELECT * FROM ") {
        // Other text that starts with SELECT is refused as unsupported instead of being looked up
        // as a table. This includes "SELECT * FROM" with no name, because trimming has cut it to
        // 13 characters.
        if (s.size() >= 6 && EqualNoCase(CString(s.substr(0, 6)), "SELECT")) AfxThrowDaoError(DAOERR_NOT_SUPPORTED);
        return CString(s);
    }
    // Whatever follows the prefix is taken as the name, a WHERE clause included; it is then up to
    // the table lookup in Open to reject it.
    std::string name = s.substr(14);
    trim(name);
    // The length test keeps a lone quote character from being taken as both the opening and the
    // closing one.
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') || (name.front() == '"' && name.back() == '"')))
        name = name.substr(1, name.size() - 2);
    return CString(name);
}

}  // namespace

void CDaoRecordset::Open(int nOpenType, LPCTSTR lpszSQL, int nOptions) try {
    if (!m_pDatabase || !m_pDatabase->IsOpen()) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    // An open recordset has to be closed before it can be opened again; the existing cursor is
    // left untouched.
    if (m_pCursor) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    if (nOpenType != dbOpenTable && nOpenType != dbOpenDynaset && nOpenType != dbOpenSnapshot &&
        nOpenType != dbOpenForwardOnly)
        AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    Connection* c = m_pDatabase->GetConnection();
    const CString source = SourceTable(lpszSQL);
    TableDef* t = c->FindTable(source);
    if (!t) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, source);
    // A table-type recordset is ordered by an index and gets neither filter nor sort, so these are
    // refused here instead of being silently ignored.
    if (nOpenType == dbOpenTable && (!m_filter.IsEmpty() || !m_sort.IsEmpty())) AfxThrowDaoError(DAOERR_NOT_SUPPORTED);
    auto cur = std::make_unique<Cursor>(m_pDatabase, *t, nOpenType, (nOptions & dbReadOnly) != 0);
    if (nOpenType != dbOpenTable) {
        // The filter is compiled against the cursor's own copy of the table definition, before
        // Start looks for the first row.
        cur->filter = CompileFilter(m_filter, cur->table);
        cur->SetSort(m_sort);
    }
    cur->Start();
    // The cursor is handed over only after Start has succeeded. If any earlier step throws, the
    // local pointer frees it and the recordset remains closed.
    m_pCursor = std::move(cur);
    m_nOpenType = nOpenType;
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::Open(CDaoTableDef* pTableDef, int nOpenType, int nOptions) {
    if (!pTableDef || !pTableDef->IsOpen()) AfxThrowDaoException(AFX_DAO_ERROR_OBJECT_NOT_OPEN);
    // The table definition's database is adopted only when the recordset has none. Otherwise the
    // table is looked up by name in the recordset's own database.
    if (!m_pDatabase) m_pDatabase = pTableDef->m_pDatabase;
    const CString name = pTableDef->GetName();
    Open(nOpenType, name, nOptions);
}

// Drops the cursor along with its position and any pending edit. The database, filter and sort are
// left as they are, so the recordset can be opened again, and closing twice does no harm.
void CDaoRecordset::Close() {
    m_pCursor.reset();
    m_nOpenType = 0;
}

void CDaoRecordset::Requery() try {
    CheckOpen();
    Connection* c = m_pDatabase->GetConnection();
    // The table is looked up again by name because its definition may have changed, or the table
    // may be gone, since the cursor took its copy.
    TableDef* t = c->FindTable(m_pCursor->table.name);
    if (!t) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, m_pCursor->table.name);
    // The index is remembered by name before the definition is replaced, since currentIndex is
    // only a position in the old index list and might denote another index in the new one.
    const CString index = GetCurrentIndex();
    m_pCursor->table = *t;
    if (m_nOpenType == dbOpenTable) {
        // If the index no longer exists, the lookup gives a negative number and the recordset goes
        // on without an index.
        m_pCursor->SetIndex(index.IsEmpty() ? -1 : t->FindIndex(index));
    } else {
        // Compiling again also picks up changes made to m_filter and m_sort since Open or the last
        // Requery.
        m_pCursor->filter = CompileFilter(m_filter, m_pCursor->table);
        m_pCursor->SetSort(m_sort);
    }
    m_pCursor->Start();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

BOOL CDaoRecordset::IsOpen() const { return m_pCursor != nullptr && m_pDatabase && m_pDatabase->IsOpen(); }

// An empty set reports both BOF and EOF, whatever pos says, so testing both is the way to
// recognise a set without rows.
BOOL CDaoRecordset::IsBOF() const {
    CheckOpen();
    return m_pCursor->empty || m_pCursor->pos == Cursor::kBOF;
}

BOOL CDaoRecordset::IsEOF() const {
    CheckOpen();
    return m_pCursor->empty || m_pCursor->pos == Cursor::kEOF;
}

// Reads the cursor's recorded position state and does not look in the file.
BOOL CDaoRecordset::IsDeleted() const {
    CheckOpen();
    return m_pCursor->pos == Cursor::kDeleted;
}

BOOL CDaoRecordset::CanUpdate() const {
    // IsOpen comes first so that a closed recordset answers FALSE instead of throwing, and so that
    // the pointers used after it are valid. Snapshots and forward-only recordsets are not
    // updatable, even on a writable database.
    return IsOpen() && m_pDatabase->CanUpdate() && !m_pCursor->readOnly &&
           (m_nOpenType == dbOpenTable || m_nOpenType == dbOpenDynaset);
}

short CDaoRecordset::GetEditMode() const {
    CheckOpen();
    return static_cast<short>(m_pCursor->editMode);
}

CString CDaoRecordset::GetName() const {
    CheckOpen();
    return m_pCursor->table.name;
}

void CDaoRecordset::Delete() try {
    CheckOpen();
    m_pCursor->Delete();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

long CDaoRecordset::GetRecordCount() try {
    CheckOpen();
    return m_pCursor->Count();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::MoveFirst() try {
    CheckOpen();
    m_pCursor->First();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::MoveLast() try {
    CheckOpen();
    m_pCursor->Last();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::MovePrev() try {
    CheckOpen();
    m_pCursor->Prev();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::MoveNext() try {
    CheckOpen();
    m_pCursor->Next();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::Move(long lRows) try {
    CheckOpen();
    m_pCursor->Move(lRows);
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::AddNew() {
    CheckOpen();
    m_pCursor->AddNew();
}

void CDaoRecordset::Edit() try {
    CheckOpen();
    m_pCursor->Edit();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::Update() try {
    CheckOpen();
    m_pCursor->Update();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::CancelUpdate() {
    CheckOpen();
    m_pCursor->CancelUpdate();
}

// Selects the index that orders a table-type recordset. A null or empty name selects none, passed
// on as -1.
void CDaoRecordset::SetCurrentIndex(LPCTSTR lpszIndex) try {
    CheckOpen();
    if (m_nOpenType != dbOpenTable) AfxThrowDaoError(DAOERR_NOT_SUPPORTED);
    const CString name = lpszIndex ? lpszIndex : "";
    int i = -1;
    if (!name.IsEmpty()) {
        i = m_pCursor->table.FindIndex(name);
        // An unknown name throws before anything has been changed, so the previous index and a
        // pending edit survive the failure.
        if (i < 0) AfxThrowDaoError(DAOERR_NOT_AN_INDEX, name);
    }
    // A pending AddNew or Edit is abandoned without being written once the index name has been
    // accepted.
    m_pCursor->editMode = dbEditNone;
    m_pCursor->SetIndex(i);
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

CString CDaoRecordset::GetCurrentIndex() const {
    CheckOpen();
    const int i = m_pCursor->currentIndex;
    // No index gives an empty string, which Requery turns back into -1.
    return i < 0 ? CString() : m_pCursor->table.indexes[static_cast<std::size_t>(i)].name;
}

BOOL CDaoRecordset::Seek(LPCTSTR lpszComparison, COleVariant* pKey1, COleVariant* pKey2, COleVariant* pKey3) try {
    CheckOpen();
    std::vector<COleVariant> keys;
    for (COleVariant* p : {pKey1, pKey2, pKey3}) {
        // The keys must be given from the left: the first null pointer ends the list, so with
        // pKey1 and pKey3 set but pKey2 null only pKey1 is used.
        if (!p) break;
        keys.push_back(*p);
    }
    return m_pCursor->SeekKeys(lpszComparison, keys) ? TRUE : FALSE;
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

BOOL CDaoRecordset::Seek(LPCTSTR lpszComparison, COleVariant* pKeyArray, WORD nKeys) try {
    CheckOpen();
    if (!pKeyArray) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
    // Copies nKeys elements, so the array must hold at least that many. Unlike the overload above,
    // this one has no limit of three keys.
    std::vector<COleVariant> keys(pKeyArray, pKeyArray + nKeys);
    return m_pCursor->SeekKeys(lpszComparison, keys) ? TRUE : FALSE;
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

COleVariant CDaoRecordset::GetBookmark() const try {
    CheckOpen();
    // Current raises an error when there is no current row, so a bookmark is made only for a row
    // the cursor stands on.
    return m_pCursor->Bookmark(m_pCursor->Current().rowid);
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

long long CDaoRecordset::GetRowId() const try {
    CheckOpen();
    return m_pCursor->Current().rowid;
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

long CDaoRecordset::GetAbsolutePosition() try {
    CheckOpen();
    // Asks for the number of rows before the current one: 0 on the first row, and -1 when there is
    // no current row.
    return m_pCursor->Position();
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::SetBookmark(const COleVariant& varBookmark) try {
    CheckOpen();
    m_pCursor->GotoRowid(m_pCursor->RowidFromBookmark(varBookmark));
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

COleVariant CDaoRecordset::GetLastModifiedBookmark() const {
    CheckOpen();
    // The flag is needed because lastModified starts as 0, which by itself does not show whether a
    // row has been written.
    if (!m_pCursor->hasLastModified) AfxThrowDaoError(DAOERR_NO_CURRENT_RECORD);
    return m_pCursor->Bookmark(m_pCursor->lastModified);
}

short CDaoRecordset::GetFieldCount() const {
    CheckOpen();
    return static_cast<short>(m_pCursor->table.fields.size());
}

void CDaoRecordset::GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD) const {
    CheckOpen();
    FillFieldInfo(m_pCursor->table, nIndex, fieldinfo);
}

void CDaoRecordset::GetFieldInfo(LPCTSTR lpszName, CDaoFieldInfo& fieldinfo, DWORD) const {
    CheckOpen();
    // The name is resolved to a position first, and an unknown field fails there. The unnamed
    // DWORD is not used, so it has no effect on what is filled in.
    FillFieldInfo(m_pCursor->table, m_pCursor->FieldIndex(lpszName), fieldinfo);
}

short CDaoRecordset::GetIndexCount() const {
    CheckOpen();
    return static_cast<short>(m_pCursor->table.indexes.size());
}

void CDaoRecordset::GetIndexInfo(int nIndex, CDaoIndexInfo& indexinfo, DWORD) const {
    CheckOpen();
    FillIndexInfo(m_pCursor->table, nIndex, indexinfo);
}

void CDaoRecordset::GetIndexInfo(LPCTSTR lpszName, CDaoIndexInfo& indexinfo, DWORD) const {
    CheckOpen();
    const int i = m_pCursor->table.FindIndex(lpszName ? lpszName : "");
    // A null name was searched for as an empty one. Here the null goes on to AfxThrowDaoError,
    // which shortens the message to "Item not found in this collection."
    if (i < 0) AfxThrowDaoError(DAOERR_ITEM_NOT_FOUND, lpszName);
    FillIndexInfo(m_pCursor->table, i, indexinfo);
}

void CDaoRecordset::GetFieldValue(LPCTSTR lpszName, COleVariant& varValue) const { varValue = GetFieldValue(lpszName); }
void CDaoRecordset::GetFieldValue(int nIndex, COleVariant& varValue) const { varValue = GetFieldValue(nIndex); }

// Returns a copy, which stays valid after the recordset moves; GetFieldValueRef avoids that copy.
COleVariant CDaoRecordset::GetFieldValue(LPCTSTR lpszName) const try {
    CheckOpen();
    return m_pCursor->GetValue(m_pCursor->FieldIndex(lpszName));
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

COleVariant CDaoRecordset::GetFieldValue(int nIndex) const try {
    CheckOpen();
    return m_pCursor->GetValue(nIndex);
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

const COleVariant& CDaoRecordset::GetFieldValueRef(int nIndex) const try {
    // The reference points at the cursor's value, so it must not be kept across a move, a change,
    // or Close, which destroys the cursor.
    CheckOpen();
    return m_pCursor->GetValue(nIndex);
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::SetFieldsToRead(const std::vector<int>& fields) try {
    // The choice is held by the cursor, so it can be made only after Open, and a later Open starts
    // again with every field.
    CheckOpen();
    m_pCursor->SetFieldsToRead(fields);
} TESSDAO_CATCH(m_pDatabase ? m_pDatabase->GetName().GetString() : nullptr)

void CDaoRecordset::SetFieldValue(LPCTSTR lpszName, const COleVariant& varValue) {
    CheckOpen();
    m_pCursor->SetValue(m_pCursor->FieldIndex(lpszName), varValue);
}

void CDaoRecordset::SetFieldValue(int nIndex, const COleVariant& varValue) {
    CheckOpen();
    m_pCursor->SetValue(nIndex, varValue);
}

void CDaoRecordset::SetFieldValue(LPCTSTR lpszName, LPCTSTR lpszValue) {
    // A null pointer stores an empty string, not a Null value; SetFieldValueNull is the call for
    // Null.
    SetFieldValue(lpszName, COleVariant(lpszValue ? lpszValue : ""));
}

void CDaoRecordset::SetFieldValue(int nIndex, LPCTSTR lpszValue) {
    SetFieldValue(nIndex, COleVariant(lpszValue ? lpszValue : ""));
}

void CDaoRecordset::SetFieldValueNull(LPCTSTR lpszName) { SetFieldValue(lpszName, COleVariant::Null()); }
void CDaoRecordset::SetFieldValueNull(int nIndex) { SetFieldValue(nIndex, COleVariant::Null()); }

// Goes through GetFieldValue, so an unknown field or a missing current row raises an error instead
// of counting as Null.
BOOL CDaoRecordset::IsFieldNull(LPCTSTR lpszName) const { return GetFieldValue(lpszName).IsNull(); }
BOOL CDaoRecordset::IsFieldNull(int nIndex) const { return GetFieldValue(nIndex).IsNull(); }
