#pragma once
// The RTF/CRE export of the open dictionary: every entry of the list view's recordset, in the
// list's order, through the suite's RTF/CRE dictionary writer, with a status window.
#include "StatusDlg.h"
#include "rtfdict/RtfDictExport.h"

#include <unordered_set>
#include <vector>

class CDaoReadRun;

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
    // One walk of the recordset from its current entry, writing each entry not written yet.
    void WriteRows();

    CDictRecord* m_pRecord;
    const CDaoReadRun* m_pRun = nullptr;
    // The rows written, by identity: while no other program has written, a list; once one has,
    // a set, so that an entry met again (an edit moved it ahead of the walk) is written once.
    std::vector<long long> m_written;
    std::unordered_set<long long> m_writtenSet;
    bool m_bChecking = false;
};
