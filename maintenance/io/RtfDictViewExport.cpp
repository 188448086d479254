/*
 * Walks a dictionary recordset and hands each row to the base class writer once, even when another
 * program changes the dictionary meanwhile. ExportToFile prepares the status window, the read run
 * and the recordset position, then starts the base class's whole-file write. Document starts from
 * whatever row is current, so that positioning has to come first. The getters take no row
 * argument: they read the recordset's current row, which WriteRows alone advances.
 */
#include "io/RtfDictViewExport.h"

#include "GlossaristRes.h"
#include "GlossaristView.h"

// An explicit pRecord wins over the view's recordset. With neither, m_pRecord stays null, and
// ExportToFile returns resultCannotOpen before touching it.
CRtfDictViewExport::CRtfDictViewExport(CGlossaristView* pView, CDictRecord* pRecord)
    : m_statusDlg(100, pView), m_pView(pView), m_pRecord(pRecord ? pRecord : pView ? pView->GetDictRecord() : nullptr) {}

CRtfDictViewExport::~CRtfDictViewExport() = default;

void CRtfDictViewExport::Document() {
    m_written.clear();
    m_writtenSet.clear();
    m_bChecking = false;
    WriteRows();
    // Another program wrote during the walk: an entry its edit moved behind the walk was not
    // met. Walks from the start take what was not written, until one sees no other write.
    for (int again = 0; again < 3 && m_bChecking; ++again) {
        // The count is taken before the walk starts, so a write that lands during the walk makes
        // the two counts differ and brings another pass, up to three. m_pRun is non-null here
        // because m_bChecking is set only when it is.
        const unsigned long before = m_pRun->GetOtherWrites();
        if (m_pRecord->IsEmpty()) break;
        m_pRecord->MoveFirst();
        WriteRows();
        if (m_pRun->GetOtherWrites() == before) break;
    }
}

void CRtfDictViewExport::WriteRows() {
    const unsigned long quiet = m_pRun ? m_pRun->GetOtherWrites() : 0;
    while (!m_pRecord->IsEOF()) {
        // Rows go to the cheap list until the write count moves; then the list becomes a set and
        // stays one for the later passes. With rows 7, 8 and 9 written, meeting 8 again makes
        // insert report false, so it is skipped.
        if (!m_bChecking && m_pRun != nullptr && m_pRun->GetOtherWrites() != quiet) {
            m_writtenSet.insert(m_written.begin(), m_written.end());
            m_written.clear();
            m_bChecking = true;
        }
        const long long row = m_pRecord->GetRowId();
        if (!m_bChecking) {
            m_written.push_back(row);
            Section();
        } else if (m_writtenSet.insert(row).second) {
            Section();
        }
        m_pRecord->MoveNext();
    }
}

void CRtfDictViewExport::Section() {
    CRtfDictExport::Section();
    // Steps once per row written, so rows skipped on a repeat walk don't advance the count.
    m_statusDlg.Step(1);
}

CString CRtfDictViewExport::GetEnglish() { return m_pRecord->GetEnglish(); }
CSteno CRtfDictViewExport::GetSteno() { return m_pRecord->GetSteno(); }
CTranFlags CRtfDictViewExport::GetFlags() { return m_pRecord->GetFlags(); }
CTime32 CRtfDictViewExport::GetDate() { return m_pRecord->GetDate(); }

BOOL CRtfDictViewExport::GetStoredEntry(StoredEntry& entry) {
    entry.hex = m_pRecord->GetStenoHex().view();
    entry.english = m_pRecord->GetEnglishText().view();
    entry.flags = m_pRecord->GetFlags();
    entry.hasPackedDate = m_pRecord->GetPackedDate(entry.packedDate) != FALSE;
    return TRUE;
}

int CRtfDictViewExport::ExportToFile(CString strPath) {
    if (m_pRecord == nullptr) return m_nResult = resultCannotOpen;
    if (m_pView != nullptr && m_statusDlg.Create(m_pView)) {
        m_statusDlg.SetOperationText("Exporting RTF Dictionary...");
        m_statusDlg.SetDlgItemText(IDC_STATUS_TEXT, "Exporting RTF Dictionary...");
        m_statusDlg.ShowWindow(SW_SHOW);
        m_statusDlg.UpdateWindow();
    }
    CString problem;
    {
        CWaitCursor wait;
        try {
            // The walk reads the file a few times a second, not once every few rows; another
            // program's write gets in between (see Document).
            const CDaoReadRun read(m_pRecord->m_pDatabase);
            m_pRun = &read;
            const CDictRecord::CEntryWalk walk(m_pRecord);
            if (!m_pRecord->IsEmpty()) m_pRecord->MoveFirst();
            const int result = WriteWholeFile(strPath);
            if (result == resultCannotOpen) problem = "RTF export unable to open destination file";
        } catch (const CFileException& e) {
            problem.Format("The RTF export could not write %s (%s). A file that was there before is unchanged.",
                           strPath.GetString(), e.GetErrorMessage().GetString());
            m_nResult = resultCannotOpen;
        } catch (const CDaoException& e) {
            problem.Format("The RTF export stopped: %s A file that was there before is unchanged.",
                           e.GetErrorMessage().GetString());
            m_nResult = resultCannotOpen;
        }
    }
    // The read run was local to the block above, so the pointer to it must not outlive that block.
    m_pRun = nullptr;
    if (m_statusDlg.GetSafeHwnd()) m_statusDlg.DestroyWindow();
    if (!problem.IsEmpty()) AfxMessageBox(problem, MB_ICONSTOP);
    return m_nResult;
}
