#pragma once
// Table building and table-definition caching shared by the dictionary and template databases.
#include "afxdao.h"

#include <initializer_list>

struct DictFieldSpec {
    const char* name;
    short type;
    long size;
};

struct DictIndexSpec {
    const char* name;
    std::initializer_list<CDaoIndexFieldInfo> fields;  // name, descending
    BOOL primary;
    BOOL unique;
    BOOL required;
    BOOL ignoreNulls;
};

using DictTableBuilder = void (*)(CDaoTableDef*, CDaoDatabase*);

// A column of the current row (valid until the recordset moves or changes); Null when the column
// is missing or there is no row to read.
const COleVariant& DictColumn(const CDaoRecordset& set, int nColumn);
// The text of a text value (as long as the value lives); empty for Null and every other type.
inline const CString& DictText(const COleVariant& value) {
    static const CString kEmpty;
    return value.vt == VT_BSTR ? value.GetString() : kEmpty;
}
// A text column value: Null for the empty text (text columns take no zero-length text).
inline COleVariant DictTextOrNull(const CString& text) { return text.IsEmpty() ? COleVariant::Null() : COleVariant(text); }
// Drops an edit or addition in progress; errors are ignored.
void DictCancelEdit(CDaoRecordset& set);

// Creates one index on a table definition (being built or appended).
void DictCreateIndex(CDaoTableDef* pTableDef, const DictIndexSpec& index);
// Defines a table with no attributes, its columns (attributes 0) and its indexes, in the
// order given, and appends it to the database.
void DictDefineTable(CDaoTableDef* pTableDef, const char* name, std::initializer_list<DictFieldSpec> fields,
                     std::initializer_list<DictIndexSpec> indexes);
// The cached definition of a table, opened on first use; a table the file lacks (3265) is built
// with build. Other errors reach the caller and leave the cache empty.
CDaoTableDef* DictTableDef(CDaoDatabase* pDatabase, CDaoTableDef*& pCache, const char* name, DictTableBuilder build);
// Closes and deletes a cached definition.
void DictReleaseTableDef(CDaoTableDef*& pCache);
// Opens a new recordset on a table definition with an index current; the recordset is deleted
// when either step fails.
template <class Recordset>
Recordset* DictOpenRecordset(Recordset* pSet, CDaoTableDef* pTableDef, int nOpenType, const char* index) {
    try {
        pSet->Open(pTableDef, nOpenType, 0);
        pSet->SetCurrentIndex(index);
    } catch (...) {
        delete pSet;
        throw;
    }
    return pSet;
}
// Closes (when open) and deletes a recordset and nulls the pointer; nothing for null.
template <class Recordset>
void DictCloseRecordset(Recordset*& pSet) {
    if (!pSet) return;
    if (pSet->IsOpen()) pSet->Close();
    delete pSet;
    pSet = nullptr;
}

// A file of length 0 where a database should be is removed and made again as a new, empty
// database (created, then closed), so that it opens as an empty one.
template <class Database>
void DictReplaceEmptyFile(Database& db, LPCTSTR lpszName) {
    CFileStatus status;
    if (!lpszName || !CFile::GetStatus(lpszName, status) || status.m_size != 0 ||
        (status.m_attribute & CFile::directory))
        return;
    try {
        CFile::Remove(lpszName);
    } catch (const CFileException&) {
        return;  // the open that follows reports the file
    }
    db.Create(lpszName);
    db.Close();
}
