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
    void Update() override;
    void Requery() override;
    virtual int IsMarked() { return 0; }

    // Walks every row once; does nothing once counted. Leaves the recordset at its end.
    void CountEntries();
    int GetEntryCount() const { return m_nEntryCount; }
    int GetMarkedCount() const { return m_nMarkedCount; }
    BOOL IsEmpty() const { return IsEOF() && IsBOF(); }
    // The current row's zero-based number in the current order: the kept index while the row it
    // was kept for is current, otherwise (or with bAsk) asked of the recordset (after a jump by
    // bookmark or seek, a change of index, an update or a delete) and kept from then on. Past
    // either end: the kept index once counted, else -1.
    long GetCurrentRowNumber(bool bAsk = false);
    // Back to a row by its bookmark, with the number GetCurrentRowNumber gave it there (kept when
    // counted, so the engine is not asked again); the rows must be those it was given for.
    void SetBookmarkOfRow(const COleVariant& varBookmark, long nRow);

    int m_nEntryCount = 0;
    BOOL m_bCounted = FALSE;
    int m_nCurrentRow = 0;
    int m_nMarkedCount = 0;

private:
    // m_nCurrentRow holds for the row m_varKeptRow marks (it is set by a move from a known place).
    void KeepRow(bool bKnown);
    bool KeptRowIsCurrent() const;
    BOOL m_bRowKept = FALSE;
    COleVariant m_varKeptRow;
    CString m_strKeptIndex;
};
