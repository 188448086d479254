#pragma once
// The RTF/CRE export of the open dictionary: every entry of the list view's recordset, in the
// list's order, through the suite's RTF/CRE dictionary writer, with a status window.
#include "StatusDlg.h"
#include "rtfdict/RtfDictExport.h"

class CGlossaristView;
class CDictRecord;

class CRtfDictViewExport : public CRtfDictExport {
public:
    // pView's document recordset is written; without a view (pRecord given) no window is shown.
    explicit CRtfDictViewExport(CGlossaristView* pView, CDictRecord* pRecord = nullptr);
    ~CRtfDictViewExport() override;

    void Document() override;
    // Writes the whole file; the file it replaces stays as it was until the new one is complete.
    // Problems are told to the user; m_nResult is 0 when written.
    int ExportToFile(CString strPath) override;
    void Section() override;
    CString GetEnglish() override;
    CSteno GetSteno() override;
    CTranFlags GetFlags() override;
    CTime32 GetDate() override;
    BOOL GetStoredEntry(StoredEntry& entry) override;

    CStatusDlg m_statusDlg;
    CGlossaristView* m_pView;

private:
    CDictRecord* m_pRecord;
};
