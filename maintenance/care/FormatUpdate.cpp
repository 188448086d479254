// Update Dictionary Format: the lock check, the open prompt and the update itself.
#include "care/FormatUpdate.h"

#include "GlossaristApp.h"
#include "GlossaristRes.h"
#include "LongRun.h"
#include "GlossaristView.h"
#include "afx/path.h"
#include "afx/strres.h"

#include <QCoreApplication>

namespace {

const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_UPDATE_DONE, "Done"},
    {IDS_UPDATE_ERROR, "ERROR"},
    {IDS_UPDATE_OF, "%d of %d"},
    {IDS_UPDATE_CLOSE, "Close"},
    {IDS_UPDATE_CURRENT, "The format of this dictionary is already up to date."},
    {IDS_UPDATE_CHECK_FAILED, "An error occured while checking if the dictionary could be updated."},
};
const CStringTableRegistrar g_strings(AFX_APP_MODULE, kStrings);

// The index of a label is also the index of its step in RunUpdate and of its row in the dialog, so
// this array and the table of step functions must keep the same order and length.
const char* const kStepLabels[6] = {
    "Counting entries...",        "Creating updated dictionary...", "Updating entries...",
    "Closing dictionaries...",    "Backing up old dictionary...",   "Opening updated dictionary...",
};

// Row i pairs label 1251 + i with status text 1261 + i at height 10 + 13 * i. The last row, i = 5,
// starts at 75 and ends at 83, which leaves room above the button at 98.
CDialogTemplate StatusTemplate() {
    CDialogTemplate t("Update Dictionary Format", 230, 120);
    for (int i = 0; i < 6; ++i) {
        t.LText(kStepLabels[i], IDC_UPDATE_LABEL_FIRST + i, 10, 10 + i * 13, 120, 8);
        t.LText("", IDC_UPDATE_STATUS_FIRST + i, 134, 10 + i * 13, 86, 8);
    }
    t.DefPushButton("Cancel", IDCANCEL, 90, 98, 50, 14);
    return t;
}
const CDialogTemplateRegistration g_status(IDD_UPDATE_STATUS, StatusTemplate());

const CDialogTemplateRegistration g_yesNo(IDD_UPDATE_YESNO,
    CDialogTemplate("Update Dictionary Format", 230, 80)
        .LText("This dictionary's format is not up to date.\nDo you wish to update its format at this time?", -1,
               10, 10, 210, 20)
        .CheckBox("Do not show this dialog again", IDC_UPDATE_DONT_SHOW, 10, 38, 150, 10)
        .DefPushButton("Yes", IDOK, 60, 58, 50, 14, WS_GROUP)
        .PushButton("No", IDCANCEL, 120, 58, 50, 14));

// "Try Again" answers IDOK, so the loops in PrepareFormatUpdate go round again on IDOK and give up
// on any other result.
const CDialogTemplateRegistration g_locked(IDD_UPDATE_LOCKED,
    CDialogTemplate("Update Dictionary Format", 240, 74)
        .LText("This dictionary is in use by another program and can not be updated.  Try closing any other "
               "Tessaly programs such as Foliodesk.", -1, 10, 10, 220, 30)
        .DefPushButton("Try Again", IDOK, 65, 52, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 125, 52, 50, 14));

CString LoadText(UINT nID) {
    CString s;
    s.LoadString(nID);
    return s;
}

void RunUpdateDialog(CGlossaristView& view) {
    {
        // The inner block ends the dialog's life before the lines below: its destructor closes the
        // guard connection and releases the hold, and only then does the document take its shared
        // hold again.
        CUpdateStatusDlg dlg(view.GetDocument(), &view);
        dlg.DoModal();
    }
    // An update that ended early leaves the document open: other programs may share it again.
    if (view.GetDocument()->IsDictionaryOpen()) view.GetDocument()->m_dictionary.HoldShared();
}

void OnToolsUpdateFormat(CGlossaristView& view) {
    CGlossaristDoc* doc = view.GetDocument();
    if (!doc->IsDictionaryOpen()) return;
    // A dictionary in the current format gets a message here, whereas PromptOnOpen stays silent in
    // the same case.
    if (!doc->DictionaryNeedsUpdate()) {
        AfxMessageBox(IDS_UPDATE_CURRENT, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (view.PrepareFormatUpdate(doc)) RunUpdateDialog(view);
}

void PromptOnOpen(CGlossaristView& view) {
    CGlossaristDoc* doc = view.GetDocument();
    if (!view.m_bCheckFormatOnOpen || !doc->IsDictionaryOpen() || !doc->DictionaryNeedsUpdate()) return;
    CUpdateYesNoDlg dlg(&view);
    if (dlg.DoModal() == IDOK && view.PrepareFormatUpdate(doc)) RunUpdateDialog(view);
    // The box is read after either answer, and after the update if there was one. Ticking it
    // together with "Yes" therefore still updates this dictionary and turns the prompt off for
    // later opens.
    if (dlg.m_bDontShowAgain) {
        view.m_bCheckFormatOnOpen = FALSE;
        if (CGlossaristApp* app = dynamic_cast<CGlossaristApp*>(AfxGetApp())) app->SetCheckFormatOnOpen(FALSE);
    }
}

// TRUE means that the update dialog was run, not that the update succeeded; FALSE means that
// PrepareFormatUpdate failed or the user gave up waiting for the lock.
BOOL OfferUpdate(CGlossaristView& view) {
    if (!view.PrepareFormatUpdate(view.GetDocument())) return FALSE;
    RunUpdateDialog(view);
    return TRUE;
}

const CGlossaristCommandRegistration g_commands{
    {ID_TOOLS_UPDATE_FORMAT, &OnToolsUpdateFormat, nullptr},
};

const CGlossaristHookRegistration g_hooks([](GlossaristViewHooks& hooks) {
    hooks.pfnPromptFormatUpdate = &PromptOnOpen;
    hooks.pfnOfferFormatUpdate = &OfferUpdate;
});

}  // namespace

// The long loops of Count and Copy call this after each entry. Without it a click on Cancel would
// not reach OnCancel until the loop had ended. OnIdle is called with a rising count until it
// reports that no idle work is left.
void GlossaristPumpPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (CWinApp* app = AfxGetApp()) {
        LONG n = 0;
        while (app->OnIdle(n++)) {
        }
    }
}

CString GlossaristSwapExtension(const CString& strPath, LPCTSTR lpszExtension) {
    const int dot = strPath.ReverseFind('.');
    // Both kinds of separator are looked for, so that a "." in a folder name is not taken for an
    // extension. With "a.b/words" the dot is at 1 and the slash at 3, and the result is empty;
    // "a.b/words.dct" with ".new" gives "a.b/words.new".
    const int slash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    if (dot < 0 || dot < slash) return CString();
    return strPath.Left(dot) + lpszExtension;
}

// ---- the lock check ------------------------------------------------------------------------------

BOOL CGlossaristView::PrepareFormatUpdate(CGlossaristDoc* pDoc) {
    // The path is taken while the document is still open, as both the check and the reopening need
    // it after the close.
    const CString path = pDoc->GetPathName();
    pDoc->CloseDictionary();
    BOOL bFree = TRUE;
    // Each "Try Again" repeats the check. Cancel only clears bFree: the document was closed above
    // and must still be reopened below, so there is no return from inside this loop.
    while (CDictionary::IsHeldByAnotherProgram(path)) {
        CUpdateLockedDlg dlg(this);
        if (dlg.DoModal() != IDOK) {
            bFree = FALSE;
            break;
        }
    }
    if (pDoc->OpenDictionary(path, FALSE)) {
        pDoc->UpdateAllViews(nullptr, GLOSS_HINT_REOPENED);
        // From here to the end of the update no other program of the suite may open the file.
        while (bFree && !pDoc->m_dictionary.HoldExclusively()) {
            CUpdateLockedDlg dlg(this);
            if (dlg.DoModal() != IDOK) bFree = FALSE;
        }
        // TRUE promises the caller an open document whose dictionary is held exclusively. The
        // second loop is needed because another program may take the file between the check and
        // the reopening. After a Cancel the result is FALSE, but the dictionary stays open in the
        // view.
        return bFree;
    }
    // The reopening failed, so the document has no dictionary any more: the title is cleared and
    // the view repainted before the message appears.
    pDoc->SetTitle("");
    Invalidate();
    AfxMessageBox(IDS_UPDATE_CHECK_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// ---- the dialogs ------------------------------------------------------------------------------------

CUpdateLockedDlg::CUpdateLockedDlg(CWnd* pParent) : CDialog(IDD_UPDATE_LOCKED, pParent) {}

CUpdateYesNoDlg::CUpdateYesNoDlg(CWnd* pParent) : CDialog(IDD_UPDATE_YESNO, pParent) {}

void CUpdateYesNoDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_UPDATE_DONT_SHOW, m_bDontShowAgain);
}

// "No" carries IDCANCEL, and the base class ends the dialog on Cancel without reading the
// controls. Without this UpdateData a box ticked before "No" would be lost.
void CUpdateYesNoDlg::OnCancel() {
    UpdateData(TRUE);
    CDialog::OnCancel();
}

BOOL (*CUpdateStatusDlg::s_pfnBeforeSecondRename)() = nullptr;

BEGIN_MESSAGE_MAP(CUpdateStatusDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CUpdateStatusDlg::CUpdateStatusDlg(CGlossaristDoc* pDoc, CWnd* pParent)
    : CDialog(IDD_UPDATE_STATUS, pParent), m_pDoc(pDoc) {}

// Runs after every outcome, including a failed step that left the new dictionary or the guard
// open. Both helpers may already have run in CloseAll or BackUp, so they have to stand a second
// call.
CUpdateStatusDlg::~CUpdateStatusDlg() {
    CloseNew();
    ReleaseHolds();
}

void CUpdateStatusDlg::ReleaseHolds() {
    // The engine's connection goes first: closing the lock's descriptor after it keeps the
    // engine's own locks intact.
    try {
        if (m_guard.IsOpen()) m_guard.Close();
    } catch (const CDaoException&) {
    }
    m_hold.Release();
}

// The recordset is closed before the database it belongs to. Each has its own try block, so a
// failure with the recordset does not keep the database from being closed, and the dropped pointer
// keeps a later call from closing the same recordset again.
void CUpdateStatusDlg::CloseNew() {
    try {
        if (m_pNewRecord) m_newDictionary.CloseDictRecord(m_pNewRecord);
    } catch (const CDaoException&) {
        m_pNewRecord = nullptr;
    }
    try {
        if (m_newDictionary.IsOpen()) m_newDictionary.Close();
    } catch (const CDaoException&) {
    }
}

BOOL CUpdateStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The first label stays visible; ShowStep reveals the others as their steps begin.
    for (int i = 1; i < 6; ++i)
        if (CWnd* label = GetDlgItem(IDC_UPDATE_LABEL_FIRST + i)) label->ShowWindow(SW_HIDE);
    // The work starts from a timer because this method runs before the dialog is on the screen,
    // and RunUpdate does not return until the steps have ended.
    m_nTimer = SetTimer(ID_TIMER_UPDATE_START, 1000);
    return TRUE;
}

void CUpdateStatusDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != ID_TIMER_UPDATE_START || m_bRunning) return;
    // A window timer repeats until it is killed, and the steps pump messages while they run.
    // Killing it first, with m_bRunning as a second bar, keeps the update from being started again
    // inside itself.
    KillTimer(ID_TIMER_UPDATE_START);
    m_nTimer = 0;
    m_bRunning = 1;
    RunUpdate();
}

void CUpdateStatusDlg::OnOK() { OnCancel(); }

void CUpdateStatusDlg::OnCancel() {
    // The steps run further down the same call stack, so closing the dialog now would end it under
    // them. Only the flag is set; the loops see it after the current entry and RunUpdate closes
    // the dialog.
    if (m_bRunning) {
        m_bStop = 1;
        return;
    }
    CDialog::OnCancel();
}

void CUpdateStatusDlg::ShowStep(int nStep) {
    if (CWnd* label = GetDlgItem(IDC_UPDATE_LABEL_FIRST + nStep)) label->ShowWindow(SW_SHOW);
}

void CUpdateStatusDlg::SetStatus(int nStep, const CString& text) {
    m_strStatus[nStep] = text;
    SetDlgItemText(IDC_UPDATE_STATUS_FIRST + nStep, text);
}

void CUpdateStatusDlg::SetStatus(int nStep, UINT nID) { SetStatus(nStep, LoadText(nID)); }

void CUpdateStatusDlg::RunUpdate() {
    const CGlossaristLongRun longRun([this] { m_bStop = 1; });
    // The order matters: Copy shows the total found by Count and writes into the file made by
    // CreateNew, and CloseAll must let go of both files before BackUp renames them.
    BOOL (CUpdateStatusDlg::*const steps[6])() = {&CUpdateStatusDlg::Count,    &CUpdateStatusDlg::CreateNew,
                                                   &CUpdateStatusDlg::Copy,     &CUpdateStatusDlg::CloseAll,
                                                   &CUpdateStatusDlg::BackUp,   &CUpdateStatusDlg::Reopen};
    for (int i = 0; i < 6; ++i) {
        ShowStep(i);
        if (!(this->*steps[i])()) break;
    }
    // A stop closes the dialog at once. After an error or a full run it stays open, so that the
    // status texts can be read, and its button now says "Close".
    if (m_bStop) {
        m_bRunning = 0;
        EndDialog(IDCANCEL);
        return;
    }
    m_bRunning = 0;
    SetDlgItemText(IDCANCEL, LoadText(IDS_UPDATE_CLOSE));
}

BOOL CUpdateStatusDlg::Count() {
    // The recordset belongs to the document and is only borrowed here; CloseAll drops the pointer
    // before the document closes.
    m_pSource = m_pDoc->m_pDictRecord;
    if (m_pSource == nullptr) {
        SetStatus(0, IDS_UPDATE_ERROR);
        return FALSE;
    }
    m_nEntryCount = 0;
    try {
        if (!m_guard.IsOpen()) {
            const CString path = m_pDoc->GetPathName();
            try {
                m_guard.Open(path, FALSE, FALSE, "");
            } catch (const CDaoException& e) {
                // Only a bad-password error leads to the second attempt, with the dictionaries'
                // own connect string. Any other error goes on to the outer catch, which shows
                // "ERROR" and ends the update.
                if (e.GetErrorCode() != DAOERR_BAD_PASSWORD) throw;
                m_guard.Open(path, FALSE, FALSE, CDictionary::GetPasswordConnect());
            }
            // Taken before the first entry is counted, so the total still fits when Copy walks the
            // same entries.
            m_guard.LockOutWriters();
        }
        // MoveFirst fails on an empty recordset, hence the test. An empty dictionary is no error:
        // it shows "0" below and the update goes on.
        if (!m_pSource->IsEmpty()) {
            GlossaristPumpPending();
            m_pSource->MoveFirst();
            while (!m_pSource->IsEOF() && !m_bStop) {
                ++m_nEntryCount;
                m_pSource->MoveNext();
                CString text;
                text.Format("%d", m_nEntryCount);
                SetStatus(0, text);
                GlossaristPumpPending();
            }
        }
    } catch (const CDaoException&) {
        SetStatus(0, IDS_UPDATE_ERROR);
        return FALSE;
    }
    if (m_nEntryCount == 0) SetStatus(0, "0");
    return !m_bStop;
}

BOOL CUpdateStatusDlg::CreateNew() {
    // Both paths are kept in members because BackUp and Reopen need them after the document has
    // been closed.
    m_strDictPath = m_pDoc->GetPathName();
    m_strNewPath = GlossaristSwapExtension(m_strDictPath, ".new");
    if (m_strNewPath.IsEmpty()) {
        SetStatus(1, IDS_UPDATE_ERROR);
        return FALSE;
    }
    // A ".new" file left by an earlier run is removed, so that Create starts without one.
    AfxUnlink(m_strNewPath);
    try {
        m_newDictionary.Create(m_strNewPath);
    } catch (const CDaoException&) {
        SetStatus(1, IDS_UPDATE_ERROR);
        return FALSE;
    }
    SetStatus(1, IDS_UPDATE_DONE);
    return TRUE;
}

BOOL CUpdateStatusDlg::Copy() {
    try {
        m_pNewRecord = m_newDictionary.OpenDictRecord(dbOpenTable);
    } catch (const CDaoException&) {
        SetStatus(2, IDS_UPDATE_ERROR);
        return FALSE;
    }
    m_nCopiedCount = 0;
    try {
        if (!m_pSource->IsEmpty()) {
            GlossaristPumpPending();
            m_pSource->MoveFirst();
            while (!m_pSource->IsEOF() && !m_bStop) {
                m_pNewRecord->AddUpdatedEntry(m_pSource, dupReplace);
                // Counts source entries read, whatever AddUpdatedEntry did with each, so a full
                // run over 500 entries ends at "500 of 500".
                ++m_nCopiedCount;
                m_pSource->MoveNext();
                CString text;
                text.Format(LoadText(IDS_UPDATE_OF), m_nCopiedCount, m_nEntryCount);
                SetStatus(2, text);
                GlossaristPumpPending();
            }
        }
    } catch (const CDaoException&) {
        // A database error would leave the new dictionary short of entries: it is not used.
        SetStatus(2, IDS_UPDATE_ERROR);
        return FALSE;
    }
    return !m_bStop;
}

BOOL CUpdateStatusDlg::CloseAll() {
    CloseNew();
    m_pSource = nullptr;
    // The document's exclusive lock outlives its close, up to the renames.
    m_hold.Adopt(m_pDoc->m_dictionary.DetachHold());
    m_pDoc->CloseDictionary();
    SetStatus(3, IDS_UPDATE_DONE);
    return TRUE;
}

// For "words.dct" the first rename gives "words.old" and the second turns "words.new" into
// "words.dct". Each way out releases the holds before the document opens the file again, here or
// in Reopen.
BOOL CUpdateStatusDlg::BackUp() {
    const CString oldPath = GlossaristSwapExtension(m_strDictPath, ".old");
    if (oldPath.IsEmpty()) {
        SetStatus(4, IDS_UPDATE_ERROR);
        ReleaseHolds();
        m_pDoc->OpenDictionary(m_strDictPath, FALSE);
        return FALSE;
    }
    // The rename replaces an older ".old" copy in one step.
    if (AfxRename(m_strDictPath, oldPath) != 0) {
        SetStatus(4, IDS_UPDATE_ERROR);
        ReleaseHolds();
        if (m_pDoc->OpenDictionary(m_strDictPath, FALSE)) m_pDoc->UpdateAllViews(nullptr, GLOSS_HINT_REOPENED);
        return FALSE;
    }
    const BOOL bGo = s_pfnBeforeSecondRename ? s_pfnBeforeSecondRename() : TRUE;
    // Between the two renames no file lies at the dictionary's path. A FALSE from the hook skips
    // the second rename and takes the same way back as a real failure.
    if (!bGo || AfxRename(m_strNewPath, m_strDictPath) != 0) {
        // The previous file goes back, so a dictionary stays at its path.
        AfxRename(oldPath, m_strDictPath);
        SetStatus(4, IDS_UPDATE_ERROR);
        ReleaseHolds();
        if (m_pDoc->OpenDictionary(m_strDictPath, FALSE)) m_pDoc->UpdateAllViews(nullptr, GLOSS_HINT_REOPENED);
        return FALSE;
    }
    ReleaseHolds();
    SetStatus(4, IDS_UPDATE_DONE);
    return TRUE;
}

BOOL CUpdateStatusDlg::Reopen() {
    // The path is the old one, but the file there is now the new dictionary. If it can't be opened
    // the document stays closed, and RunUpdateDialog then takes no shared hold.
    if (!m_pDoc->OpenDictionary(m_strDictPath, FALSE)) {
        SetStatus(5, IDS_UPDATE_ERROR);
        return FALSE;
    }
    SetStatus(5, IDS_UPDATE_DONE);
    m_pDoc->UpdateAllViews(nullptr, GLOSS_HINT_REOPENED);
    return TRUE;
}
