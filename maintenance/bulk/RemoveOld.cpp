// Remove Old: every entry dated on or before a chosen day is deleted, after the ".old" copy.
#include "BulkSupport.h"
#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "RemoveDlgs.h"
#include "StatusDlg.h"

namespace {

// The space between the label, which ends at 15, and the buttons, which begin at 41, is left for
// the date picker that OnInitDialog creates at 20 to 34.
const CDialogTemplateRegistration g_template(IDD_GET_DATE,
    CDialogTemplate("Remove entries not used since", 186, 62)
        .LText("Remove all entries dated on or before:", -1, 7, 7, 172, 8)
        .DefPushButton("O&K", IDOK, 75, 41, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 129, 41, 50, 14));

// Writes to the frame's message line if the view has a parent frame, otherwise to the
// application's status text.
void Status(CGlossaristView& view, LPCTSTR text) {
    if (CFrameWnd* frame = view.GetParentFrame())
        frame->SetMessageText(text);
    else
        AfxGetUI()->SetStatusText(text);
}

const CGlossaristCommandRegistration g_commands{
    {ID_EDIT_REMOVE_OLD, &GlossaristRemoveOld, nullptr},
};

}  // namespace

CGetDateDlg::CGetDateDlg(CWnd* pParent) : CDialog(IDD_GET_DATE, pParent) {}

BOOL CGetDateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect rc(7, 20, 179, 34);
    // The rectangle is given in dialog units, like the template, and must be converted to pixels
    // before Create. Its width, 179 - 7 = 172, matches the label above.
    MapDialogRect(&rc);
    m_picker.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, rc, this, IDC_GET_DATE_PICKER);
    SYSTEMTIME st{};
    if (m_date.GetAsSystemTime(st)) m_picker.SetTime(&st);
    m_picker.SetFocus();
    // FALSE tells the dialog manager to leave the focus on the picker, where it was just set.
    return FALSE;
}

// An invalid picker date becomes -1 and the dialog still ends with IDOK, so the caller has to test
// m_date and not just the result of DoModal.
void CGetDateDlg::OnOK() {
    SYSTEMTIME st{};
    m_date = m_picker.GetTime(&st) == GDT_VALID ? CTime32(st) : CTime32(-1);
    EndDialog(IDOK);
}

// Asks for the day, confirms it, makes the copy and then deletes in one batch. Leaving at any
// point before the batch changes no entry.
void GlossaristRemoveOld(CGlossaristView& view) {
    CDictRecord* rs = view.GetDictRecord();
    CGlossaristDoc* doc = view.GetDocument();
    if (rs == nullptr || doc == nullptr) return;
    CGetDateDlg dateDlg(&view);
    if (dateDlg.DoModal() != IDOK) return;
    const CTime32 chosen = dateDlg.m_date;
    // A day the 32-bit time cannot hold comes back as -1.
    const CString day = chosen.GetTime() == -1 ? CString() : chosen.Format("%x");
    if (day.IsEmpty()) {
        AfxMessageBox("The date you entered is invalid.\nPlease try again.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString question;
    question.Format("All entries dated %s and earlier will be deleted", day.GetString());
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;

    // The safety copy comes first, as for every bulk change.
    Status(view, "Backing up dictionary...");
    // Held outside the block so that the wait cursor is gone before the question about a failed
    // copy appears.
    BOOL copied;
    {
        CWaitCursor wait;
        copied = GlossaristMakeOldCopy(doc->GetPathName());
    }
    if (copied) {
        Status(view, "Dictionary backup complete.");
    } else if (AfxMessageBox("The current dictionary could not be backed up.  Do you wish to remove the entries anyway?",
                             MB_YESNO | MB_ICONQUESTION) != IDYES) {
        Status(view, "Ready");
        return;
    }

    CStatusDlg status(100, nullptr);
    status.Create(&view);
    status.SetOperationText("Checking date...");
    status.ShowWindow(SW_SHOW);
    {
        CWaitCursor wait;
        CDaoWorkspace* space = rs->m_pDatabase ? rs->m_pDatabase->m_pWorkspace : nullptr;
        // Plain members that a rollback leaves alone; they are saved for the failure path.
        const int entryCount = rs->m_nEntryCount, markedCount = rs->m_nMarkedCount;
        const BOOL counted = rs->m_bCounted;
        // One transaction: a run that fails removes nothing.
        CGlossaristBatch batch({space}, 0);
        CString failure;
        try {
            if (!rs->IsEmpty()) rs->MoveFirst();
            while (!rs->IsEOF() && !rs->IsBOF()) {
                // The chosen time itself is included. As the deleted record stays current until
                // the next move, the same MoveNext serves deleted and kept entries.
                if (rs->GetDate() <= chosen) rs->Delete();
                rs->MoveNext();
                // The status window's repaint may repaint the list under it.
                if (!GlossaristKeepingPlace(*rs, [&] { status.Step(1); })) break;
            }
            // The deletions become permanent only here; an error text in failure leads to the
            // recovery below.
            if (!batch.Finish()) failure = batch.GetError();
        } catch (const CDaoException& e) {
            batch.Rollback();
            failure = e.GetErrorMessage();
        }
        // The record set still reflects the undone deletions, so it is read again and its counters
        // are put back before the message. An error of the requery is ignored in favour of the
        // first one.
        if (!failure.IsEmpty()) {
            try {
                rs->Requery();
            } catch (const CDaoException&) {
            }
            rs->m_nEntryCount = entryCount;
            rs->m_nMarkedCount = markedCount;
            rs->m_bCounted = counted;
            CString text;
            text.Format("The old entries could not be removed: %s\nNothing was removed; the dictionary is as it was.",
                        failure.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    status.DestroyWindow();
    GlossaristShowFirstRow(view);
}
