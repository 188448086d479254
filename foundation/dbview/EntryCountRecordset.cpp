#include "dbview/EntryCountRecordset.h"

IMPLEMENT_DYNAMIC(CEntryCountRecordset, CDaoRecordset)

CEntryCountRecordset::CEntryCountRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {}

void CEntryCountRecordset::CountEntries() {
    if (m_bCounted) return;
    m_nEntryCount = 0;
    m_nMarkedCount = 0;
    if (!IsEmpty()) {
        CDaoRecordset::MoveFirst();
        while (!IsEOF()) {
            ++m_nEntryCount;
            if (IsMarked()) ++m_nMarkedCount;
            CDaoRecordset::MoveNext();
        }
    }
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
        --m_nEntryCount;
        if (marked) --m_nMarkedCount;
        return;
    }
    CDaoRecordset::Delete();
}

void CEntryCountRecordset::MoveFirst() {
    CDaoRecordset::MoveFirst();
    if (m_bCounted) m_nCurrentRow = 0;
}

void CEntryCountRecordset::MoveLast() {
    CDaoRecordset::MoveLast();
    if (m_bCounted) m_nCurrentRow = m_nEntryCount - 1;
}

// From before the start the next row is the first; from past the end the previous row is the
// last, whatever the index said.
void CEntryCountRecordset::MoveNext() {
    const bool fromStart = IsBOF() != FALSE;
    CDaoRecordset::MoveNext();
    if (!m_bCounted) return;
    if (fromStart) {
        m_nCurrentRow = 0;
    } else if (m_nCurrentRow < m_nEntryCount - 1) {
        ++m_nCurrentRow;
    }
}

void CEntryCountRecordset::MovePrev() {
    const bool fromEnd = IsEOF() != FALSE;
    CDaoRecordset::MovePrev();
    if (!m_bCounted) return;
    if (fromEnd) {
        m_nCurrentRow = m_nEntryCount - 1;
    } else if (m_nCurrentRow > 0) {
        --m_nCurrentRow;
    }
}
