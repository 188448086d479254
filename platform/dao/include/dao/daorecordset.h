#pragma once
// Recordsets: table type (rows of one table in the order of its current index, with Seek)
// and dynaset type (the rows of one table that pass m_filter, in the order of m_sort).
// Rows are read in pages by keyed queries, so moves and seeks cost one index search.
#include "afx.h"
#include "dao/daodatabase.h"
#include "dao/daofilter.h"
#include "dao/olevariant.h"

#include <memory>
#include <vector>

constexpr long AFX_DAO_POS_UNKNOWN = -1;

namespace tessdao {
class Cursor;
}

class CDaoRecordset : public CObject {
    DECLARE_DYNAMIC(CDaoRecordset)
public:
    explicit CDaoRecordset(CDaoDatabase* pDatabase = nullptr);
    ~CDaoRecordset() override;
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    // lpszSQL is the table's name or "SELECT * FROM " and the name; any other query text is
    // refused (3251). For a dynaset, m_filter and m_sort choose and order the rows.
    virtual void Open(int nOpenType, LPCTSTR lpszSQL, int nOptions = 0);
    virtual void Open(CDaoTableDef* pTableDef, int nOpenType = dbOpenTable, int nOptions = 0);
    virtual void Close();
    // Reads the rows afresh (filter and sort included) and stands on the first.
    virtual void Requery();

    virtual void Delete();
    virtual long GetRecordCount();
    virtual void MoveFirst();
    virtual void MoveLast();
    virtual void MovePrev();
    virtual void MoveNext();
    virtual void Move(long lRows);
    virtual void AddNew();
    virtual void Edit();
    virtual void Update();
    virtual void CancelUpdate();

    BOOL IsOpen() const;
    BOOL IsBOF() const;
    BOOL IsEOF() const;
    BOOL IsDeleted() const;
    BOOL CanUpdate() const;
    BOOL CanAppend() const { return CanUpdate(); }
    BOOL CanBookmark() const { return IsOpen(); }
    BOOL CanTransact() const { return IsOpen(); }
    BOOL CanScroll() const { return IsOpen(); }
    BOOL CanRestart() const { return IsOpen(); }
    short GetEditMode() const;
    int GetType() const { return m_nOpenType; }
    CString GetName() const;

    // Table type only: the index that orders the rows (3800 for a name the table lacks).
    void SetCurrentIndex(LPCTSTR lpszIndex);
    CString GetCurrentIndex() const;
    // Finds the first row (for "<" and "<=" the last row) of the current index whose key
    // compares as asked with the given values, matched against the index's first fields.
    // Returns FALSE (no current row) when none does.
    BOOL Seek(LPCTSTR lpszComparison, COleVariant* pKey1, COleVariant* pKey2 = nullptr,
              COleVariant* pKey3 = nullptr);
    BOOL Seek(LPCTSTR lpszComparison, COleVariant* pKeyArray, WORD nKeys);

    // The current row's zero-based place in the current order (index, sort and filter), asked of
    // the engine; AFX_DAO_POS_UNKNOWN without a current row.
    long GetAbsolutePosition();
    COleVariant GetBookmark() const;
    // The current row's identity in its table (the number inside its bookmark): it stays with
    // the row through edits, and a deleted row's number is not given to another while the row
    // after it in the table is there.
    long long GetRowId() const;
    void SetBookmark(const COleVariant& varBookmark);
    COleVariant GetLastModifiedBookmark() const;

    short GetFieldCount() const;
    void GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    void GetFieldInfo(LPCTSTR lpszName, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    short GetIndexCount() const;
    void GetIndexInfo(int nIndex, CDaoIndexInfo& indexinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;
    void GetIndexInfo(LPCTSTR lpszName, CDaoIndexInfo& indexinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO) const;

    void GetFieldValue(LPCTSTR lpszName, COleVariant& varValue) const;
    void GetFieldValue(int nIndex, COleVariant& varValue) const;
    COleVariant GetFieldValue(LPCTSTR lpszName) const;
    COleVariant GetFieldValue(int nIndex) const;
    // The value without a copy, valid until the recordset moves, edits or updates.
    const COleVariant& GetFieldValueRef(int nIndex) const;
    // For a long walk that needs only some fields: the rows are read with those fields (and the
    // current order's) alone, and another field is read from the file when it is asked for.
    // Values are the same either way. An empty list reads every field again.
    void SetFieldsToRead(const std::vector<int>& fields);
    void SetFieldValue(LPCTSTR lpszName, const COleVariant& varValue);
    void SetFieldValue(int nIndex, const COleVariant& varValue);
    void SetFieldValue(LPCTSTR lpszName, LPCTSTR lpszValue);
    void SetFieldValue(int nIndex, LPCTSTR lpszValue);
    void SetFieldValue(LPCTSTR lpszName, const CString& strValue) { SetFieldValue(lpszName, COleVariant(strValue)); }
    void SetFieldValue(int nIndex, const CString& strValue) { SetFieldValue(nIndex, COleVariant(strValue)); }
    void SetFieldValueNull(LPCTSTR lpszName);
    void SetFieldValueNull(int nIndex);
    BOOL IsFieldNull(LPCTSTR lpszName) const;
    BOOL IsFieldNull(int nIndex) const;

    CDaoDatabase* m_pDatabase;
    CDaoFilter m_filter;  // dynaset rows
    CDaoSort m_sort;      // dynaset order (empty: the order rows were added)

private:
    void CheckOpen() const;
    std::unique_ptr<tessdao::Cursor> m_pCursor;
    int m_nOpenType = 0;
};
