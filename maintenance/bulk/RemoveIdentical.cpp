// Remove Identical Entries: every entry that another dictionary holds with the same outline and
// the same text is deleted, after the ".old" copy, with live counters and a Cancel button.
#include "BulkSupport.h"
#include "GlossaristCommands.h"
#include "LongRun.h"
#include "GlossaristDoc.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "RemoveDlgs.h"
#include "afx/strres.h"
#include "settings/TessalyData.h"

namespace {

// The path box is read-only, so the path comes in through SetOtherPath, which also enables the
// initially disabled "Remove Entries". The closing button has the ID IDCANCEL and serves both as
// Close and, during a run, as Cancel; SetCloseText changes just its caption.
const CDialogTemplateRegistration g_template(IDD_REMOVE_ENTRIES,
    CDialogTemplate("Remove Identical Entries", 260, 196)
        .LText("This will remove all entries from the current dictionary that are also present in another "
               "dictionary.\n\nIf you wish to proceed select another dictionary below using the Browse button and "
               "then press Remove Entries.",
               -1, 7, 7, 246, 48)
        .Edit(IDC_REMOVE_PATH, 7, 60, 190, 13, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER)
        .PushButton("Browse...", IDC_REMOVE_BROWSE, 203, 59, 50, 14)
        .LText("Backing up dictionary", -1, 7, 86, 100, 8)
        .Edit(IDC_REMOVE_BACKUP, 110, 84, 70, 13, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER)
        .LText("Counting entries", -1, 7, 104, 100, 8)
        .Edit(IDC_REMOVE_COUNTING, 110, 102, 70, 13, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER)
        .LText("Processing entry", -1, 7, 122, 100, 8)
        .Edit(IDC_REMOVE_PROCESSING, 110, 120, 70, 13, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER)
        .LText("Entries removed", -1, 7, 140, 100, 8)
        .Edit(IDC_REMOVE_REMOVED, 110, 138, 70, 13, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER)
        .PushButton("Remove Entries", IDC_REMOVE_START, 142, 175, 56, 14, WS_DISABLED)
        .DefPushButton("Close", IDCANCEL, 203, 175, 50, 14));

const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_BULK_DONE, "Done"},
    {IDS_BULK_ERROR, "ERROR"},
    {IDS_BULK_CLOSE, "Close"},
    {IDS_BULK_CANCEL, "Cancel"},
};
const CStringTableRegistrar g_strings(AFX_APP_MODULE, kStrings);

CString Text(UINT nID) {
    CString s;
    s.LoadString(nID);
    return s;
}

CString Number(int n) {
    CString s;
    s.Format("%d", n);
    return s;
}

const CGlossaristCommandRegistration g_commands{
    {ID_EDIT_REMOVE_IDENTICAL, &GlossaristRemoveIdentical, nullptr},
};

}  // namespace

// The closing button needs no entry here, since CDialog already routes IDCANCEL to the virtual
// OnCancel.
BEGIN_MESSAGE_MAP(CRemoveEntriesDlg, CDialog)
    ON_BN_CLICKED(IDC_REMOVE_BROWSE, &CRemoveEntriesDlg::OnBrowse)
    ON_BN_CLICKED(IDC_REMOVE_START, &CRemoveEntriesDlg::OnRemoveEntries)
END_MESSAGE_MAP()

CRemoveEntriesDlg::CRemoveEntriesDlg(CGlossaristDoc* pDocument, CWnd* pParent)
    : CDialog(IDD_REMOVE_ENTRIES, pParent), m_pDocument(pDocument) {}

// A path set before the window existed was merely stored; passing it through SetOtherPath again
// fills the box and enables the button.
BOOL CRemoveEntriesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strOtherPath.IsEmpty()) SetOtherPath(m_strOtherPath);
    return TRUE;
}

// The text is stored in the member even without a window, so the steps can run and leave their
// results readable with no dialog on screen.
void CRemoveEntriesDlg::ShowCounter(int nID, CString& strValue, const CString& strText) {
    strValue = strText;
    if (GetSafeHwnd()) SetDlgItemText(nID, strText);
}

void CRemoveEntriesDlg::SetCloseText(UINT nID) {
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->SetWindowText(Text(nID));
}

// Without a window only the member is set, and OnInitDialog does the rest later.
void CRemoveEntriesDlg::SetOtherPath(const CString& strPath) {
    m_strOtherPath = strPath;
    if (!GetSafeHwnd()) return;
    SetDlgItemText(IDC_REMOVE_PATH, strPath);
    // Putting the caret at the end scrolls a long path so that the file name is visible rather
    // than the leading folders.
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_REMOVE_PATH))) edit->SetSel(strPath.GetLength(), strPath.GetLength());
    if (CWnd* start = GetDlgItem(IDC_REMOVE_START)) start->EnableWindow(TRUE);
}

void CRemoveEntriesDlg::OnBrowse() {
    CFileDialog dlg(TRUE, ".dct", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Dictionaries (*.dct)|*.dct||", this);
    CTessalyData settings;
    const CString folder = settings.GetDictionaryDir();
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() == IDOK) SetOtherPath(dlg.GetPathName());
}

// While a run is active the dialog must not close, because the loops still use its members. The
// request only sets m_bStop, which the loops test before each entry; once the run is over, the
// next press closes the dialog.
void CRemoveEntriesDlg::OnCancel() {
    if (m_bBusy) {
        m_bStop = 1;
        return;
    }
    CDialog::OnCancel();
}

// Runs backup, count and removal in that order, each only if the one before succeeded. The busy
// test is needed because the loops pump messages, so this handler could otherwise be entered again
// in the middle of a run.
void CRemoveEntriesDlg::OnRemoveEntries() {
    if (m_bBusy) return;
    CWnd* start = GetDlgItem(IDC_REMOVE_START);
    if (start) start->EnableWindow(FALSE);
    SetCloseText(IDS_BULK_CANCEL);
    if (m_pDocument && GlossaristSameFile(m_strOtherPath, m_pDocument->GetPathName())) {
        AfxMessageBox("You cannot remove a dictionary's entries against the dictionary itself.", MB_OK | MB_ICONSTOP);
        if (start) start->EnableWindow(TRUE);
        return;
    }
    m_bBusy = 1;
    m_bStop = 0;
    // Gives the long run a second way to ask for a stop, through the same flag that Cancel sets.
    // The object lives until this method returns, so it covers all three steps.
    const CGlossaristLongRun longRun([this] { m_bStop = 1; });
    // The flag is set only after a successful copy. A second run in the same dialog therefore
    // makes no new copy, and the ".old" file keeps the state from before the first removal.
    if (!m_bBackedUp && !BackupDictionary()) {
        m_bBusy = 0;
        SetCloseText(IDS_BULK_CLOSE);
        if (start) start->EnableWindow(TRUE);
        return;
    }
    // A count that failed or was stopped returns FALSE, so pressing Cancel while counting means
    // that nothing is deleted.
    if (CountEntries()) RemoveEntries();
    m_bBusy = 0;
    SetCloseText(IDS_BULK_CLOSE);
    if (start) start->EnableWindow(TRUE);
}

// Each failure shows its message, puts the error text in the backup counter and returns FALSE,
// which ends the run before any entry is touched. An empty result from GlossaristOldPath means
// that no name for the copy could be formed.
BOOL CRemoveEntriesDlg::BackupDictionary() {
    if (m_pDocument == nullptr) {
        AfxMessageBox("No document", MB_OK | MB_ICONEXCLAMATION);
        ShowCounter(IDC_REMOVE_BACKUP, m_strBackup, Text(IDS_BULK_ERROR));
        return FALSE;
    }
    const CString path = m_pDocument->GetPathName();
    const CString oldPath = GlossaristOldPath(path);
    if (oldPath.IsEmpty()) {
        CString text;
        text.Format("Bad path: %s", path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        ShowCounter(IDC_REMOVE_BACKUP, m_strBackup, Text(IDS_BULK_ERROR));
        return FALSE;
    }
    CWaitCursor wait;
    if (!GlossaristMakeOldCopy(path)) {
        CString text;
        text.Format("Could not copy:\n%s\n%s", path.GetString(), oldPath.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        ShowCounter(IDC_REMOVE_BACKUP, m_strBackup, Text(IDS_BULK_ERROR));
        return FALSE;
    }
    ShowCounter(IDC_REMOVE_BACKUP, m_strBackup, Text(IDS_BULK_DONE));
    m_bBackedUp = 1;
    return TRUE;
}

// Walks the whole record set and shows the number of moves made: three entries show 1, 2, 3. An
// empty dictionary skips the walk, leaves the counter as it was and still returns TRUE.
BOOL CRemoveEntriesDlg::CountEntries() {
    CDictRecord* rs = m_pDocument ? m_pDocument->m_pDictRecord : nullptr;
    if (rs == nullptr || !rs->IsOpen()) {
        ShowCounter(IDC_REMOVE_COUNTING, m_strCounting, Text(IDS_BULK_ERROR));
        return FALSE;
    }
    try {
        if (!rs->IsEmpty()) {
            // Pending messages are handled before MoveFirst, so a repaint that moves the record
            // set cannot disturb the start of the walk.
            GlossaristPumpMessages();
            rs->MoveFirst();
            int moves = 0;
            while (!rs->IsEOF() && !m_bStop) {
                rs->MoveNext();
                ShowCounter(IDC_REMOVE_COUNTING, m_strCounting, Number(++moves));
                // The list repaints while messages run: the walk keeps its own place.
                if (!GlossaristKeepingPlace(*rs, [] { GlossaristPumpMessages(); })) break;
            }
        }
    } catch (const CDaoException& e) {
        e.ReportError();
        ShowCounter(IDC_REMOVE_COUNTING, m_strCounting, Text(IDS_BULK_ERROR));
        return FALSE;
    }
    return !m_bStop;
}

// Walks the open dictionary and looks up each outline in the other one. The return value is FALSE
// if the other dictionary could not be opened or the deletions failed; a cancelled removal still
// returns TRUE.
BOOL CRemoveEntriesDlg::RemoveEntries() {
    CDictRecord* rs = m_pDocument ? m_pDocument->m_pDictRecord : nullptr;
    if (rs == nullptr) return FALSE;
    CDaoWorkspace otherSpace;
    CDictionary other;
    other.m_pWorkspace = &otherSpace;
    CDictRecord* theirs = nullptr;
    try {
        other.Open(m_strOtherPath, FALSE, FALSE, "");
        theirs = other.OpenDictRecord(dbOpenTable);
    } catch (const CDaoException& e) {
        e.ReportError();
    }
    // This one test covers both a failed open and a failed record set. In the second case the
    // dictionary itself is open and has to be closed here.
    if (theirs == nullptr) {
        ShowCounter(IDC_REMOVE_PROCESSING, m_strProcessing, Text(IDS_BULK_ERROR));
        if (other.IsOpen()) other.Close();
        return FALSE;
    }
    BOOL ok = TRUE;
    // Kept because a rollback does not reset these members; the failure path below puts them back.
    const int entryCount = rs->m_nEntryCount, markedCount = rs->m_nMarkedCount;
    const BOOL counted = rs->m_bCounted;
    {
        // One transaction: a run that fails removes nothing; a cancelled one keeps what it removed.
        CDaoWorkspace* space = rs->m_pDatabase ? rs->m_pDatabase->m_pWorkspace : nullptr;
        CGlossaristBatch batch({space}, 0);
        CString failure;
        try {
            int number = 0, removed = 0;
            if (!rs->IsEmpty()) rs->MoveFirst();
            while (!rs->IsEOF() && !rs->IsBOF() && !m_bStop) {
                ShowCounter(IDC_REMOVE_PROCESSING, m_strProcessing, Number(++number));
                const CSteno steno = rs->GetSteno();
                // The order matters: theirs->GetEnglish() reads the record on which FindSteno has
                // just landed, so it means something only after an exact match. An outline found
                // in both with "cat" here and "cats" there stays.
                if (theirs->FindSteno(steno) == srchExact && theirs->GetEnglish() == rs->GetEnglish()) {
                    rs->Delete();
                    ShowCounter(IDC_REMOVE_REMOVED, m_strRemoved, Number(++removed));
                }
                // A deleted DAO record remains current until the next move, so this single
                // MoveNext is right whether or not the entry was deleted.
                rs->MoveNext();
                if (!GlossaristKeepingPlace(*rs, [] { GlossaristPumpMessages(); })) break;
            }
            // A cancelled walk leaves the loop normally and arrives here too, which is how its
            // deletions are kept.
            if (!batch.Finish()) failure = batch.GetError();
        } catch (const CDaoException& e) {
            batch.Rollback();
            failure = e.GetErrorMessage();
        }
        // The deletions are undone, so the record set is read again, its counters are restored and
        // the removed counter goes back to 0, even if it had already reached 40.
        if (!failure.IsEmpty()) {
            try {
                rs->Requery();
            } catch (const CDaoException&) {
            }
            rs->m_nEntryCount = entryCount;
            rs->m_nMarkedCount = markedCount;
            rs->m_bCounted = counted;
            CString text;
            text.Format("The entries could not be removed: %s\nNothing was removed; the dictionary is as it was.",
                        failure.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            ShowCounter(IDC_REMOVE_PROCESSING, m_strProcessing, Text(IDS_BULK_ERROR));
            ShowCounter(IDC_REMOVE_REMOVED, m_strRemoved, Number(0));
            ok = FALSE;
        }
    }
    // Reached only after the batch has ended, and the record set is closed before its dictionary.
    // An error in closing does not change the result of the removal.
    try {
        other.CloseDictRecord(theirs);
        other.Close();
    } catch (const CDaoException&) {
    }
    return ok;
}

void GlossaristRemoveIdentical(CGlossaristView& view) {
    CRemoveEntriesDlg dlg(view.GetDocument(), nullptr);
    dlg.DoModal();
    // Done however the dialog ended, because the counting and removal walks move the view's own
    // record set.
    GlossaristShowFirstRow(view);
}
