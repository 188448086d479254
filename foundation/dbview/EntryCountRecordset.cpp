/*
 * Keeps a row count, a marked count and a current row number beside a DAO recordset, so that a
 * view need not ask the engine for them after each step. CountEntries must run first; until then
 * moves only pass through to the base class. After that, a row number is trusted only while the
 * bookmark stored by KeepRow still matches the current row, and otherwise GetCurrentRowNumber asks
 * again.
 */
#include "dbview/EntryCountRecordset.h"

IMPLEMENT_DYNAMIC(CEntryCountRecordset, CDaoRecordset)

CEntryCountRecordset::CEntryCountRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {}

void CEntryCountRecordset::CountEntries() {
    if (m_bCounted) return;
    m_nEntryCount = 0;
    m_nMarkedCount = 0;
    if (!IsEmpty()) {
        // The base class moves are called directly, so the walk neither takes a bookmark per row
        // nor touches m_nCurrentRow.
        CDaoRecordset::MoveFirst();
        while (!IsEOF()) {
            ++m_nEntryCount;
            if (IsMarked()) ++m_nMarkedCount;
            CDaoRecordset::MoveNext();
        }
    }
    // Set last: if a move throws midway, the next call starts again from zero.
    m_bCounted = TRUE;
}

long CEntryCountRecordset::GetRecordCount() {
    if (m_bCounted && m_nEntryCount > 0) return m_nEntryCount;
    return CDaoRecordset::GetRecordCount();
}

void CEntryCountRecordset::Delete() {
    if (m_bCounted && m_nEntryCount > 0) {
        // Read the mark before the row goes; a failed delete puts the counts back.
        const bool marked = IsMarked() != 0 && m_nMarkedCount > 0;
        CDaoRecordset::Delete();
        // Reached only when the base call did not throw.
        --m_nEntryCount;
        if (marked) --m_nMarkedCount;
        m_bRowKept = FALSE;
        return;
    }
    CDaoRecordset::Delete();
    m_bRowKept = FALSE;
}

void CEntryCountRecordset::KeepRow(bool bKnown) {
    m_bRowKept = bKnown && !IsEOF() && !IsBOF() && !IsDeleted();
    if (!m_bRowKept) return;
    // A bookmark exists only on a real row, hence the checks before it. For a table-type recordset
    // the index is stored too, because another index gives the same row another number.
    m_varKeptRow = GetBookmark();
    m_strKeptIndex = GetType() == dbOpenTable ? GetCurrentIndex() : CString();
}

bool CEntryCountRecordset::KeptRowIsCurrent() const {
    if (IsEOF() || IsBOF() || IsDeleted()) return false;
    return GetBookmark() == m_varKeptRow && (GetType() != dbOpenTable || GetCurrentIndex() == m_strKeptIndex);
}

long CEntryCountRecordset::GetCurrentRowNumber(bool bAsk) {
    if (IsEOF() || IsBOF() || IsDeleted()) return m_bCounted ? m_nCurrentRow : -1;
    if (!bAsk && m_bRowKept && KeptRowIsCurrent()) return m_nCurrentRow;
    const long n = GetAbsolutePosition();
    // A negative answer is no position, so the last number is returned but not kept as known.
    if (n < 0) return m_nCurrentRow;
    m_nCurrentRow = static_cast<int>(n);
    KeepRow(true);
    return n;
}

void CEntryCountRecordset::SetBookmarkOfRow(const COleVariant& varBookmark, long nRow) {
    // Dropped before the jump, so that a throwing SetBookmark leaves no stale number behind.
    m_bRowKept = FALSE;
    SetBookmark(varBookmark);
    if (!m_bCounted || nRow < 0 || nRow >= m_nEntryCount) return;
    m_nCurrentRow = static_cast<int>(nRow);
    KeepRow(true);
}

void CEntryCountRecordset::Update() {
    CDaoRecordset::Update();
    m_bRowKept = FALSE;  // an added row or a changed key moves the numbers
}

void CEntryCountRecordset::Requery() {
    m_bRowKept = FALSE;
    CDaoRecordset::Requery();
}

void CEntryCountRecordset::MoveFirst() {
    CDaoRecordset::MoveFirst();
    if (m_bCounted) m_nCurrentRow = 0;
    KeepRow(m_bCounted);
}

void CEntryCountRecordset::MoveLast() {
    CDaoRecordset::MoveLast();
    if (m_bCounted) m_nCurrentRow = m_nEntryCount - 1;
    KeepRow(m_bCounted);
}

// From before the start the next row is the first; from past the end the previous row is the
// last, whatever the index said.
void CEntryCountRecordset::MoveNext() {
    const bool fromStart = IsBOF() != FALSE;
    // Both states must be read before the move, as afterwards the current row is a different one.
    const bool known = m_bRowKept && KeptRowIsCurrent();
    CDaoRecordset::MoveNext();
    if (!m_bCounted) {
        m_bRowKept = FALSE;
        return;
    }
    if (fromStart) {
        m_nCurrentRow = 0;
    } else if (m_nCurrentRow < m_nEntryCount - 1) {
        // Stops at the last index: with 10 rows, stepping past row 9 leaves 9, and MovePrev from
        // the end sets 9 again.
        ++m_nCurrentRow;
    }
    KeepRow(fromStart || known);
}

void CEntryCountRecordset::MovePrev() {
    const bool fromEnd = IsEOF() != FALSE;
    const bool known = m_bRowKept && KeptRowIsCurrent();
    CDaoRecordset::MovePrev();
    if (!m_bCounted) {
        m_bRowKept = FALSE;
        return;
    }
    if (fromEnd) {
        m_nCurrentRow = m_nEntryCount - 1;
    } else if (m_nCurrentRow > 0) {
        --m_nCurrentRow;
    }
    KeepRow(fromEnd || known);
}
