/*
 * Adds, edits and deletes dictionary entries for the main view, which reaches these functions
 * through the hooks registered below. A delete first asks if the option says so, then opens the
 * deleted-entries dictionary, and copies an entry there before removing it; without that
 * dictionary the user decides whether to go on. The commands share the view's top-row bookmark,
 * top-row number and selection, and must mend them when a change moves or removes rows. The
 * confirmation dialog and the Confirm Deletes command set the same option, which is kept in the
 * view and written to the profile.
 */
#include "EntryEdit.h"

#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "afx/profile.h"
#include "afx/strres.h"
#include "bulk/BulkSupport.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "settings/TessalyData.h"

#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace {

const char* const kSection = "MainView";

const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_DELETE_MARKED_ERROR, "There was an error trying to delete the marked records."},
    {IDS_DELETE_NO_BACKUP,
     "Unable to backup the entry or entries before deleting them.\nDo you still wish to delete them?"},
    {IDS_DELETE_MARKED_READ_ERROR, "There was an error retrieving the marked entries to delete."},
    {IDS_DELETE_SELECTED_CAPTION, "Delete Selected Entry"},
    {IDS_DELETE_SELECTED_TEXT, "Delete the selected entry.\nAre you sure?"},
    {IDS_DELETE_MARKED_CAPTION, "Delete All Marked Entries"},
    {IDS_DELETE_MARKED_TEXT, "Delete all marked entries.\nAre you sure?"},
    {IDS_DELETE_SELECTED_ERROR, "There was an error trying to delete the selected entry."},
};
const CStringTableRegistrar g_strings(AFX_APP_MODULE, kStrings);

const CDialogTemplateRegistration g_template(IDD_DEL_CONFIRM,
    CDialogTemplate("Delete Selected Entry", 230, 92)
        .LText("", IDC_DEL_CONFIRM_ICON, 7, 7, 36, 36)
        .LText("", IDC_DEL_CONFIRM_TEXT, 50, 12, 170, 26)
        .CheckBox("&Do not show this dialog again.", IDC_DEL_CONFIRM_DONT_SHOW, 50, 50, 170, 10, WS_TABSTOP)
        .DefPushButton("&Yes", IDYES, 62, 70, 50, 14, WS_GROUP | WS_TABSTOP)
        .PushButton("&No", IDNO, 118, 70, 50, 14, WS_TABSTOP));

CString Text(UINT nID) {
    CString text;
    text.LoadString(nID);
    return text;
}

// Confirm Deletes: the question is asked, and whatever the answer its box sets the option.
BOOL ConfirmDelete(CGlossaristView& view, int nKind) {
    // nKind is 0 for the selected entry and 1 for all marked entries; it picks the dialog's texts
    // and icon.
    CDelConfirmDlg dlg(nKind, &view);
    const INT_PTR answer = dlg.DoModal();
    // The box has the opposite sense to the option: ticked means stop asking. Callers come here
    // only while the option is on, so an unticked box leaves it as it was.
    view.m_bConfirmDelete = dlg.m_bDontShowAgain ? FALSE : TRUE;
    AfxGetAppProfile()->WriteProfileInt(kSection, "ConfirmDelete", view.m_bConfirmDelete ? 1 : 0);
    // Closing the dialog in any way other than "Yes" counts as a refusal.
    return answer == IDYES;
}

// The history dictionary's recordset for the Add Entry dialog; nullptr without it.
struct HistoryRecord {
    // A history dictionary that is closed or can't be read leaves m_rs null, and the entry dialogs
    // are then run without history.
    explicit HistoryRecord(CGlossaristView& view) : m_db(view.m_historyDictionary) {
        if (!m_db.IsOpen()) return;
        try {
            m_rs = m_db.OpenDictRecord(dbOpenTable);
        } catch (const CDaoException&) {
            m_rs = nullptr;
        }
    }
    // Only the recordset is closed. The database is the view's own, held by reference, and stays
    // open for the next command.
    ~HistoryRecord() {
        try {
            m_db.CloseDictRecord(m_rs);
        } catch (const CDaoException&) {
        }
    }
    CDictionary& m_db;
    CDictRecord* m_rs = nullptr;
};

// The deleted-entries dictionary of one delete command.
struct DeletedDictionary {
    // A null m_rs is the sign that no backup can be made; the delete functions test it before they
    // touch an entry.
    DeletedDictionary() { m_rs = GlossaristOpenDeletedDictionary(m_db); }
    ~DeletedDictionary() { Close(); }
    // DeleteMarkedEntries calls this itself and the destructor calls it again, hence the IsOpen
    // test and the pointer dropped after an error. The recordset goes before its database.
    void Close() {
        try {
            m_db.CloseDictRecord(m_rs);
        } catch (const CDaoException&) {
            m_rs = nullptr;
        }
        try {
            if (m_db.IsOpen()) m_db.Close();
        } catch (const CDaoException&) {
        }
    }
    CDictionary m_db;
    CDictRecord* m_rs = nullptr;
};

// No backup: the user may delete anyway (TRUE) or stop.
BOOL DeleteWithoutBackup(CGlossaristView& view) {
    if (AfxMessageBox(Text(IDS_DELETE_NO_BACKUP), MB_YESNO | MB_ICONQUESTION) == IDYES) return TRUE;
    // DeleteMarkedEntries has already put progress texts in the status bar by now, so a refusal
    // has to reset it.
    view.SetStatusText("Ready");
    return FALSE;
}

void Add(CGlossaristView& view) {
    CDictRecord* rs = view.GetDictRecord();
    if (rs == nullptr) return;
    // Noted before the dialog runs, because the new entry may be the first one in the dictionary
    // and the view then has no top row to keep.
    const BOOL hadTop = view.m_varTop.vt != VT_EMPTY && !rs->IsEmpty();
    HistoryRecord history(view);
    try {
        if (rs->DoModalDlgAddEntry(&view, history.m_rs) == IDOK) {
            // If the count can't be read it stays 0, which is treated below like a short list.
            long count = 0;
            try {
                count = rs->GetRecordCount();
            } catch (const CDaoException&) {
            }
            // The view goes back to the first entry when it had no top row or when the entries
            // don't fill a page. With 20 rows a page, 12 entries reset the top so that the new one
            // is in sight, while 500 leave the view where it was.
            if ((!hadTop || count < view.m_nRowsPerPage) && !rs->IsEmpty()) {
                rs->MoveFirst();
                view.m_varTop = rs->GetBookmark();
                view.m_nTopRow = 0;
                view.m_nSel = 0;
            }
        }
    } catch (const CDaoException&) {
    }
    view.Invalidate(TRUE);
}

void Edit(CGlossaristView& view) {
    CDictRecord* rs = view.GetDictRecord();
    if (rs == nullptr || rs->IsEmpty() || !view.PositionOnSelected()) return;
    HistoryRecord history(view);
    try {
        if (rs->DoModalDlgEditEntry(&view, history.m_rs) == IDOK) {
            // An edit can move the entry within the order, which changes the number of the top row
            // though its bookmark stays. GetEntryNumber works on the current record, so the cursor
            // goes to the top row and then back to the edited entry.
            const COleVariant edited = rs->GetBookmark();
            rs->SetBookmark(view.m_varTop);
            view.m_nTopRow = static_cast<int>(rs->GetEntryNumber(TRUE));
            rs->SetBookmark(edited);
        }
    } catch (const CDaoException&) {
    }
    view.Invalidate(TRUE);
}

// Relies on Delete having checked that there is a recordset and that it is not empty.
void DeleteSelected(CGlossaristView& view) {
    CDictRecord* rs = view.GetDictRecord();
    DeletedDictionary backup;
    if (backup.m_rs == nullptr && !DeleteWithoutBackup(view)) return;
    try {
        if (!view.PositionOnSelected()) return;
        const COleVariant selected = rs->GetBookmark();
        // Only when the selection is on row 0 does the top bookmark name the entry about to go;
        // otherwise it stays valid. With entries A, B, C, deleting A makes B the top. If C is the
        // top, MoveNext runs off the end, so B takes over and the row number drops by one. A sole
        // entry leaves an empty bookmark and row 0.
        if (view.m_nSel == 0) {
            // The top row goes: the next entry takes its place, or the one before the last.
            rs->MoveNext();
            if (!rs->IsEOF()) {
                view.m_varTop = rs->GetBookmark();
            } else {
                rs->SetBookmark(selected);
                rs->MovePrev();
                if (!rs->IsBOF()) {
                    view.m_varTop = rs->GetBookmark();
                    if (view.m_nTopRow > 0) --view.m_nTopRow;
                } else {
                    view.m_varTop = COleVariant();
                    view.m_nTopRow = 0;
                }
            }
            // The search for a new top row moved the cursor; without this the wrong entry would be
            // backed up and deleted.
            rs->SetBookmark(selected);
        }
        // An entry is deleted only once its copy is kept.
        if (backup.m_rs && !GlossaristBackUpEntry(*backup.m_rs, *rs)) AfxThrowDaoException(-1, E_FAIL);
        rs->Delete();
        // After a delete the cursor still stands on the removed record, which can't be read, so it
        // is moved to one that exists.
        if (!rs->IsEmpty()) rs->MoveFirst();
    } catch (const CDaoException&) {
        AfxMessageBox(Text(IDS_DELETE_SELECTED_ERROR), MB_OK | MB_ICONEXCLAMATION);
    }
    view.Invalidate(TRUE);
}

void Delete(CGlossaristView& view, BOOL bAsk) {
    CDictRecord* rs = view.GetDictRecord();
    if (rs == nullptr || rs->IsEmpty()) return;
    // With bAsk FALSE the question is left out whatever the option says.
    if (bAsk && view.m_bConfirmDelete && !ConfirmDelete(view, 0)) return;
    DeleteSelected(view);
}

// The first unmarked entry from the top row's towards the beginning, else towards the end;
// an empty bookmark when every entry is marked.
COleVariant FirstUnmarkedNearTop(CGlossaristView& view, CDictRecord& rs) {
    // The top row is tested first in both passes. If A is unmarked and B and C are marked with C
    // on top, the backward pass returns A. If all three are marked it runs off the beginning, and
    // the second pass starts again at C and goes on to D.
    for (const BOOL back : {TRUE, FALSE}) {
        rs.SetBookmark(view.m_varTop);
        while (!rs.IsEOF() && !rs.IsBOF()) {
            if (!rs.IsMarked()) return rs.GetBookmark();
            if (back)
                rs.MovePrev();
            else
                rs.MoveNext();
        }
    }
    return COleVariant();
}

void DeleteMarkedEntries(CGlossaristView& view) {
    CDictRecord* rs = view.GetDictRecord();
    view.SetStatusText("Finding unmarked entry to display first");
    COleVariant top;
    try {
        // Chosen before anything is deleted: an unmarked entry outlives the deletes, so its
        // bookmark can still be used at the end. After an error top stays empty and the first
        // entry is shown instead.
        if (view.m_varTop.vt != VT_EMPTY) top = FirstUnmarkedNearTop(view, *rs);
    } catch (const CDaoException&) {
    }

    view.SetStatusText("Opening deleted dictionary");
    DeletedDictionary backup;
    if (backup.m_rs == nullptr && !DeleteWithoutBackup(view)) return;

    view.SetStatusText("Getting all marked entries");
    // A second recordset, separate from the one on show and owned here, so walking and deleting
    // leaves the view's cursor alone.
    std::unique_ptr<CDictRecord> marked(view.GetMarkedRecordset());
    if (!marked) {
        AfxMessageBox(Text(IDS_DELETE_MARKED_READ_ERROR), MB_OK | MB_ICONEXCLAMATION);
        view.SetStatusText("Ready");
        return;
    }

    int deleted = 0;
    {
        CWaitCursor wait;
        // Backups are committed before the deletes they guard.
        CGlossaristBatch batch({rs->m_pDatabase ? rs->m_pDatabase->m_pWorkspace : nullptr,
                                backup.m_rs ? backup.m_db.m_pWorkspace : nullptr});
        try {
            CString text;
            while (!marked->IsEOF()) {
                if (marked->IsMarked()) {
                    const CString steno = marked->GetSteno().GetStrDisplay(view.m_nStenoLayout);
                    const CString english = marked->GetEnglish();
                    text.Format("Backing up marked entry: %s %s", steno.GetString(), english.GetString());
                    view.SetStatusText(text);
                    // A failed copy jumps to the catch before Delete is reached. The loop ends
                    // there, so this entry and the marked ones after it are kept.
                    if (backup.m_rs && !GlossaristBackUpEntry(*backup.m_rs, *marked))
                        AfxThrowDaoException(-1, E_FAIL);
                    text.Format("Deleting marked entry: %s %s", steno.GetString(), english.GetString());
                    view.SetStatusText(text);
                    marked->Delete();
                    // Raised only after Delete has returned, so the number holds for the counts
                    // and the final message even when the loop ends early.
                    ++deleted;
                    batch.Step();
                }
                // Needed after a delete as well, since the cursor stays on the removed record
                // until it is moved.
                marked->MoveNext();
            }
            view.SetStatusText("Done deleting marked entries");
        } catch (const CDaoException&) {
            AfxMessageBox(Text(IDS_DELETE_MARKED_ERROR), MB_OK | MB_ICONEXCLAMATION);
        }
        // Reached after an error too, because the catch above does not leave the block.
        batch.Finish();
        // The shown recordset's kept counts lose what went through the other one.
        if (rs->m_bCounted) {
            // Each deleted entry was also a marked one, so both counts fall by the same number:
            // 500 entries with 30 marked become 470 and 0 when all 30 are gone. Neither goes below
            // zero.
            rs->m_nEntryCount = std::max(0, rs->m_nEntryCount - deleted);
            rs->m_nMarkedCount = std::max(0, rs->m_nMarkedCount - deleted);
        }
        try {
            marked->Close();
        } catch (const CDaoException&) {
        }
        view.SetStatusText("Closing backup dictionary");
        backup.Close();
    }
    CString done;
    done.Format("Successfully deleted %d marked entries", deleted);
    view.SetStatusText(done);
    // The old top row may be among the deleted entries, so the view's position is cleared first.
    // If a call below fails before a new top is found, no bookmark of a removed entry is left
    // behind.
    view.m_nSel = 0;
    view.m_varTop = COleVariant();
    view.m_nTopRow = 0;
    try {
        if (!rs->IsEmpty()) {
            rs->MoveFirst();
            if (top.vt != VT_EMPTY) {
                rs->SetBookmark(top);
                view.m_varTop = top;
                view.m_nTopRow = static_cast<int>(rs->GetEntryNumber(TRUE));
                // Puts the cursor back on the top entry in case taking its number has moved it.
                rs->SetBookmark(top);
            } else {
                view.m_varTop = rs->GetBookmark();
            }
        }
    } catch (const CDaoException&) {
    }
    view.Invalidate(TRUE);
}

void DeleteMarked(CGlossaristView& view, BOOL bAsk) {
    CDictRecord* rs = view.GetDictRecord();
    if (rs == nullptr || rs->IsEmpty()) return;
    {
        // Opened only to learn whether there is anything to delete, and closed with this block
        // before the question is asked. With no marked entries, or if the recordset can't be had,
        // the command ends without a word.
        std::unique_ptr<CDictRecord> marked(view.GetMarkedRecordset());
        if (!marked || marked->IsEOF()) return;
    }
    if (bAsk && view.m_bConfirmDelete && !ConfirmDelete(view, 1)) return;
    DeleteMarkedEntries(view);
}

void OnConfirmDeletes(CGlossaristView& view) {
    view.m_bConfirmDelete = view.m_bConfirmDelete ? FALSE : TRUE;
    AfxGetAppProfile()->WriteProfileInt(kSection, "ConfirmDelete", view.m_bConfirmDelete ? 1 : 0);
}

const CGlossaristHookRegistration g_hooks([](GlossaristViewHooks& hooks) {
    hooks.pfnAdd = &Add;
    hooks.pfnEdit = &Edit;
    hooks.pfnDelete = &Delete;
    hooks.pfnDeleteMarked = &DeleteMarked;
});

// The second function ticks the menu item from the same option that the command switches, so a
// change made through the confirmation dialog shows there too.
const CGlossaristCommandRegistration g_commands{
    {ID_EDIT_CONFIRM_DELETES, &OnConfirmDeletes,
     [](CGlossaristView& view, CCmdUI* ui) { ui->SetCheck(view.m_bConfirmDelete ? 1 : 0); }},
};

}  // namespace

// ---- the confirmation ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDelConfirmDlg, CDialog)
    ON_BN_CLICKED(IDYES, &CDelConfirmDlg::OnYes)
    ON_BN_CLICKED(IDNO, &CDelConfirmDlg::OnNo)
END_MESSAGE_MAP()

CDelConfirmDlg::CDelConfirmDlg(int nKind, CWnd* pParent) : CDialog(IDD_DEL_CONFIRM, pParent), m_nKind(nKind) {}

BOOL CDelConfirmDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // One template serves both questions; its caption is that of the single delete, so caption,
    // text and icon are set here for each kind.
    const BOOL marked = m_nKind == 1;
    SetWindowText(Text(marked ? IDS_DELETE_MARKED_CAPTION : IDS_DELETE_SELECTED_CAPTION));
    SetDlgItemText(IDC_DEL_CONFIRM_TEXT, Text(marked ? IDS_DELETE_MARKED_TEXT : IDS_DELETE_SELECTED_TEXT));
    if (CWnd* icon = GetDlgItem(IDC_DEL_CONFIRM_ICON)) {
        if (auto* label = qobject_cast<QLabel*>(icon->GetWidget())) {
            const QStyle* style = label->style();
            const QIcon picture =
                style->standardIcon(marked ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxQuestion);
            // The smaller side of the label is used for a square picture, so the icon fits
            // whichever way the label is longer.
            const int side = std::min(label->width(), label->height());
            label->setPixmap(picture.pixmap(side, side));
            label->setAlignment(Qt::AlignCenter);
        }
    }
    // The question's answer has the focus: Space does not tick "Do not show this dialog again".
    GotoDlgCtrl(GetDlgItem(IDYES));
    // FALSE tells the framework that the focus has been set. TRUE would hand it to the first tab
    // stop, which is the check box.
    return FALSE;
}

void CDelConfirmDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DEL_CONFIRM_DONT_SHOW, m_bDontShowAgain);
}

// The base class reads the controls only for OK, and this button sends IDYES, so the box has to be
// read here before the dialog ends.
void CDelConfirmDlg::OnYes() {
    UpdateData(TRUE);
    EndDialog(IDYES);
}

void CDelConfirmDlg::OnNo() {
    // Read for "No" as well, which is what lets ConfirmDelete store the option after a refusal.
    UpdateData(TRUE);
    EndDialog(IDNO);
}

// ---- the deleted-entries dictionary ------------------------------------------------------------------

CDictRecord* GlossaristOpenDeletedDictionary(CDictionary& db) {
    CTessalyData settings;
    const CString folder = settings.GetDictionaryDir();
    const CString path = folder + "\\_deleted.dct";
    try {
        db.Open(path, FALSE, FALSE, "");
    } catch (const CDaoException&) {
    }
    // Whether the database is open decides, not which call failed: if the first attempt did not
    // open it, the folder and a new dictionary are made, and only if that fails too is there no
    // backup.
    if (!db.IsOpen()) {
        try {
            AfxCreateFolders(folder);
            db.Create(path);
        } catch (const CDaoException&) {
        }
    }
    if (!db.IsOpen()) return nullptr;
    try {
        return db.OpenDictRecord(dbOpenTable);
    } catch (const CDaoException&) {
        // The database itself may still be open here. It belongs to the caller, and
        // DeletedDictionary closes it.
        return nullptr;
    }
}

BOOL GlossaristBackUpEntry(CDictRecord& backup, CDictRecord& rs) {
    // One reading of the clock fills both time arguments, so the copy carries the time of the
    // deletion, while its other values come from the entry. The callers turn a FALSE result into
    // an exception so that the entry is not deleted.
    const CTime32 now = CTime32::GetTickCount();
    return backup.AddEntry(rs.GetSteno(), rs.GetEnglish(), rs.GetFlags(), now, dupReplace, rs.GetTranCount(), now);
}
