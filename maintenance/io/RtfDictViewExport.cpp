#include "io/RtfDictViewExport.h"

#include "GlossaristRes.h"
#include "GlossaristView.h"

CRtfDictViewExport::CRtfDictViewExport(CGlossaristView* pView, CDictRecord* pRecord)
    : m_statusDlg(100, pView), m_pView(pView), m_pRecord(pRecord ? pRecord : pView ? pView->GetDictRecord() : nullptr) {}

CRtfDictViewExport::~CRtfDictViewExport() = default;

void CRtfDictViewExport::Document() {
    while (!m_pRecord->IsEOF()) {
        Section();
        m_pRecord->MoveNext();
    }
}

void CRtfDictViewExport::Section() {
    CRtfDictExport::Section();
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
            // The whole walk is one read of the file.
            const CDaoReadRun read(m_pRecord->m_pDatabase);
            const CDictRecord::CEntryWalk walk(m_pRecord);
            if (!m_pRecord->IsEmpty()) m_pRecord->MoveFirst();
            if (WriteWholeFile(strPath) == resultCannotOpen) problem = "RTF export unable to open destination file";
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
    if (m_statusDlg.GetSafeHwnd()) m_statusDlg.DestroyWindow();
    if (!problem.IsEmpty()) AfxMessageBox(problem, MB_ICONSTOP);
    return m_nResult;
}
