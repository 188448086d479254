#pragma once
// A recordset that counts its rows (and the rows a derived class calls marked) once, then keeps
// the counts and the current row's index in step with moves and deletes.
#include "afxdao.h"

class CEntryCountRecordset : public CDaoRecordset {
    DECLARE_DYNAMIC(CEntryCountRecordset)
public:
    explicit CEntryCountRecordset(CDaoDatabase* pDatabase);

    void Delete() override;
    long GetRecordCount() override;
    void MoveFirst() override;
    void MoveLast() override;
    void MovePrev() override;
    void MoveNext() override;
    virtual int IsMarked() { return 0; }

    // Walks every row once; does nothing once counted. Leaves the recordset at its end.
    void CountEntries();
    int GetEntryCount() const { return m_nEntryCount; }
    int GetMarkedCount() const { return m_nMarkedCount; }
    BOOL IsEmpty() const { return IsEOF() && IsBOF(); }

    int m_nEntryCount = 0;
    BOOL m_bCounted = FALSE;
    int m_nCurrentRow = 0;
    int m_nMarkedCount = 0;
};
