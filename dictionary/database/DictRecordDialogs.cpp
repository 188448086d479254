// The recordset's Add Entry dialog calls.
#include "database/DictRecord.h"

#include "dialogs/AddEntryDlg.h"

// Runs the Add Entry dialog modally on this recordset and returns its result; the constructor's
// first argument selects adding (true) or editing (false). One overload also carries preset values
// in and out.
int CDictRecord::DoModalDlgAddEntry(CWnd* pParent, CDictRecord* pHistory) {
    CAddEntryDlg dlg(true, pParent, this, nullptr, pHistory);
    return static_cast<int>(dlg.DoModal());
}

int CDictRecord::DoModalDlgAddEntry(CWnd* pParent, CSteno& steno, CString& strEnglish, CTranFlags& flags,
                                    int& nScope, CDictRecord* pHistory) {
    CAddEntryDlg dlg(true, pParent, this, nullptr, pHistory);
    dlg.SetSteno(steno);
    dlg.m_strTranslation = strEnglish;
    dlg.m_Flags = flags;
    dlg.m_nScope = nScope;
    const int result = static_cast<int>(dlg.DoModal());
    // Only IDOK copies the four values back; after any other result the caller's variables keep
    // what they held before the call.
    if (result == IDOK) {
        steno = dlg.GetSteno();
        strEnglish = dlg.m_strTranslation;
        flags = dlg.m_Flags;
        nScope = dlg.m_nScope;
    }
    return result;
}

int CDictRecord::DoModalDlgEditEntry(CWnd* pParent, CDictRecord* pHistory) {
    CAddEntryDlg dlg(false, pParent, this, nullptr, pHistory);
    return static_cast<int>(dlg.DoModal());
}
