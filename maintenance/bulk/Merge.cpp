// Merge Dictionary: every entry of another dictionary appended to the open one, duplicates
// settled by the chosen action, with the status window counting the entries.
#include "BulkSupport.h"
#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "MergeDlg.h"
#include "StatusDlg.h"
#include "settings/TessalyData.h"

#include <algorithm>

namespace {

// The five radio buttons carry consecutive IDs from IDC_DUP_FIRST, and GetAction relies on their
// order: moving a button means changing its switch too. WS_GROUP on the first radio button opens
// the group and WS_GROUP on OK ends it, which is what lets DDX_Radio treat the five as one choice.
const CDialogTemplateRegistration g_template(
    IDD_DUPLICATE_ACTION,
    CDialogTemplate("Duplicate Action", 186, 118)
        .CheckBox("&Transfer Translation Count", IDC_DUP_TRANSFER_COUNT, 7, 7, 120, 10)
        .GroupBox("When an outline is already in this dictionary", -1, 7, 22, 172, 72)
        .RadioButton("&Prompt for Action", IDC_DUP_FIRST + 0, 14, 34, 150, 10, WS_GROUP | WS_TABSTOP)
        .RadioButton("&Replace current entry", IDC_DUP_FIRST + 1, 14, 46, 150, 10)
        .RadioButton("&Keep current entry", IDC_DUP_FIRST + 2, 14, 58, 150, 10)
        .RadioButton("&Create Conflict", IDC_DUP_FIRST + 3, 14, 70, 150, 10)
        .RadioButton("&Delete current entry", IDC_DUP_FIRST + 4, 14, 82, 150, 10)
        .DefPushButton("OK", IDOK, 75, 99, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 129, 99, 50, 14));

// The dictionary merged from is only read: opened read-only, so nothing (not even a missing
// table) is ever made in it.
void OpenOther(CDictionary& other, const CString& path) {
    // Only a bad-password error leads to the second attempt, with the connect string from
    // GetPasswordConnect. Any other error, and any error of the second attempt, goes on to the
    // merge, which turns it into its failure message.
    try {
        other.Open(path, FALSE, TRUE, "");
    } catch (const CDaoException& e) {
        if (e.GetErrorCode() != DAOERR_BAD_PASSWORD) throw;
        other.Open(path, FALSE, TRUE, CDictionary::GetPasswordConnect());
    }
}

const CGlossaristCommandRegistration g_commands{
    {ID_FILE_MERGE, &GlossaristMergeDictionary, nullptr},
};

}  // namespace

CDuplicateActionDlg::CDuplicateActionDlg(CWnd* pParent) : CDialog(IDD_DUPLICATE_ACTION, pParent) {}

void CDuplicateActionDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DUP_TRANSFER_COUNT, m_bTransferCount);
    DDX_Radio(pDX, IDC_DUP_FIRST, m_nDuplicateChoice);
}

// DDX_Radio stores the zero-based position in the group, so the button IDC_DUP_FIRST + 1 gives 1
// and becomes dupReplace. The switch keeps the button order independent of the numeric values of
// the dup constants.
int CDuplicateActionDlg::GetAction() const {
    switch (m_nDuplicateChoice) {
        case 0: return dupAsk;
        case 1: return dupReplace;
        case 2: return dupKeep;
        case 3: return dupConflict;
        case 4: return dupDeleteOld;
        default: return dupKeep;
    }
}

// Asks for the file and the duplicate action, then appends entry by entry inside one batch. Errors
// are collected in failure instead of being shown at once, so that rollback, closing and removal
// of the status window are done before the message box appears.
void GlossaristMergeDictionary(CGlossaristView& view) {
    CFileDialog fileDlg(TRUE, ".dct", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Dictionaries (*.dct)|*.dct||",
                        nullptr);
    CDuplicateActionDlg actionDlg(nullptr);
    CStatusDlg status(100, nullptr);
    CDictRecord* rs = view.GetDictRecord();
    CGlossaristDoc* doc = view.GetDocument();
    if (rs == nullptr || doc == nullptr) return;

    CTessalyData settings;
    // The dialog structure keeps only a pointer into this string, so it has to be a named local
    // that lives until DoModal returns.
    const CString folder = settings.GetDictionaryDir();
    fileDlg.m_ofn.lpstrInitialDir = folder;
    if (fileDlg.DoModal() != IDOK) return;
    const CString path = fileDlg.GetPathName();
    if (GlossaristSameFile(path, doc->GetPathName())) {
        AfxMessageBox("You cannot append a dictionary to itself.", MB_OK | MB_ICONSTOP);
        return;
    }
    // Tested before the action dialog, so that the user is not asked for a choice that could not
    // be carried out.
    if (rs->m_pDatabase == nullptr || !rs->m_pDatabase->CanUpdate()) {
        AfxMessageBox("This dictionary is read-only, so nothing can be merged into it.", MB_OK | MB_ICONSTOP);
        return;
    }
    // The member starts at 0; this command offers the transfer of counts ticked.
    actionDlg.m_bTransferCount = 1;
    if (actionDlg.DoModal() != IDOK) return;

    CWaitCursor wait;
    status.Create(&view);
    status.SetOperationText("Merging Dictionary");
    status.ShowWindow(SW_SHOW);
    const int action = actionDlg.GetAction();
    // A rollback restores the database but not these members of the record set, so their values
    // are kept here for the failure path below.
    const int entryCount = rs->m_nEntryCount, markedCount = rs->m_nMarkedCount;
    const BOOL counted = rs->m_bCounted;

    // A workspace of its own keeps the other dictionary outside the transaction, which runs on the
    // open dictionary's workspace. It is declared before the dictionary that points to it, so it
    // is destroyed after it.
    CDaoWorkspace otherSpace;
    CDictionary other;
    other.m_pWorkspace = &otherSpace;
    CDictRecord* from = nullptr;
    CString failure;  // the one message of a failed merge
    {
        // One transaction: a merge that fails keeps none of its entries. The first entry this
        // dictionary refuses ends the merge.
        CDaoWorkspace* space = rs->m_pDatabase->m_pWorkspace;
        CGlossaristBatch batch({space}, 0);
        const CString nothing = "Nothing was merged; the dictionary is as it was.";
        // Decides which dictionary the outer handler blames. It is false just around the
        // AddEntryToDictionary call and true again before the source moves on.
        bool reading = true;  // the error came from the dictionary merged from
        try {
            try {
                OpenOther(other, path);
                from = other.OpenDictRecord(dbOpenTable);
            } catch (const CDaoException& e) {
                // A file without the table of entries is damaged or no dictionary; read-only, it
                // is left as it is.
                CString reason = e.GetErrorMessage();
                if (e.GetErrorCode() == DAOERR_READ_ONLY) reason = "it is damaged or is no dictionary (it holds no table of entries).";
                failure.Format("The dictionary\n%s\ncannot be read: %s\n%s", path.GetString(), reason.GetString(),
                               nothing.GetString());
                // A null source skips the loop, and the failure text already set leads to the
                // rollback below.
                from = nullptr;
            }
            if (from != nullptr) {
                // With this set, a refused write arrives as an exception that ends the loop. It
                // must be cleared on both ways out, after the loop and in the handler, because the
                // record set outlives the merge.
                rs->m_bThrowWriteErrors = TRUE;
                if (!from->IsEmpty()) from->MoveFirst();
                while (!from->IsEOF()) {
                    // A negative count is passed as 0: -1 becomes 0 while 12 stays 12. With the
                    // box unticked every entry is passed with 0.
                    const int count = actionDlg.m_bTransferCount ? std::max(from->GetTranCount(), 0) : 0;
                    reading = false;
                    doc->AddEntryToDictionary(from->GetSteno(), from->GetEnglish(), from->GetFlags(), from->GetDate(),
                                              action, count);
                    reading = true;
                    from->MoveNext();
                    status.Step(1);
                }
                rs->m_bThrowWriteErrors = FALSE;
                if (!batch.Finish())
                    failure.Format("The merged entries could not be saved: %s\n%s", batch.GetError().GetString(),
                                   nothing.GetString());
            }
            if (!failure.IsEmpty()) batch.Rollback();
        } catch (const CDaoException& e) {
            rs->m_bThrowWriteErrors = FALSE;
            batch.Rollback();
            if (reading)
                failure.Format("The dictionary\n%s\ncannot be read: %s\n%s", path.GetString(),
                               e.GetErrorMessage().GetString(), nothing.GetString());
            else
                failure.Format("%s\n%s", GlossaristWriteFailure(doc->GetPathName(), e).GetString(), nothing.GetString());
        }
    }
    // After the rollback the record set is read again and its counters are put back. An error of
    // the requery is dropped because the failure to report is already known.
    if (!failure.IsEmpty()) {
        try {
            rs->Requery();
        } catch (const CDaoException&) {
        }
        rs->m_nEntryCount = entryCount;
        rs->m_nMarkedCount = markedCount;
        rs->m_bCounted = counted;
    }
    // The record set is closed before its dictionary. An error here is swallowed so that the
    // status window still goes away and the outcome is still reported.
    try {
        if (from) other.CloseDictRecord(from);
        if (other.IsOpen()) other.Close();
    } catch (const CDaoException&) {
    }
    status.DestroyWindow();
    GlossaristShowFirstRow(view);
    if (!failure.IsEmpty()) {
        CString text;
        text.Format("The merge of\n%s\nfailed.\n%s", path.GetString(), failure.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}
