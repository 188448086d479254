/*
 * Runs the cleanup rules over the open dictionary from a modal dialog, one record at a time. Run
 * drives it: Backup copies the file, a first pass counts the records, and a second calls
 * ProcessEntry on each, which hands a copy of the text to CleanupApply and writes back an accepted
 * result. LetMessagesRun handles waiting events between records so that clicks still arrive;
 * m_bBusy tells the handlers that a run is going on, and m_bStop carries their stop request to the
 * loops.
 */
#include "care/CleanupDlg.h"

#include "ConfirmReplaceDlg.h"
#include "GlossaristCommands.h"
#include "LongRun.h"
#include "GlossaristDoc.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"

#include "afx/file.h"
#include "dao/daoexception.h"

#include <QCoreApplication>

#include <vector>

namespace {

// Close carries IDCANCEL, so its click arrives at OnCancel, which during a run asks for a stop
// instead of closing.
const CDialogTemplateRegistration g_template(
    IDD_CLEANUP,
    CDialogTemplate("Automated Cleanup", 300, 262)
        .ListBox(IDC_CLEANUP_RULES, 7, 7, 286, 144, WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT)
        .LText("", IDC_CLEANUP_DESCRIPTION, 7, 155, 286, 24, SS_NOPREFIX)
        .LText("Backing up dictionary", -1, 7, 186, 100, 8)
        .Edit(IDC_CLEANUP_BACKUP, 110, 184, 80, 12, ES_READONLY)
        .LText("Counting entries", -1, 7, 201, 100, 8)
        .Edit(IDC_CLEANUP_COUNT, 110, 199, 80, 12, ES_READONLY)
        .LText("Processing entry", -1, 7, 216, 100, 8)
        .Edit(IDC_CLEANUP_PROCESS, 110, 214, 80, 12, ES_READONLY)
        .LText("Entries changed", -1, 7, 231, 100, 8)
        .Edit(IDC_CLEANUP_CHANGED, 110, 229, 80, 12, ES_READONLY)
        .DefPushButton("Start Cleanup", IDC_CLEANUP_START, 203, 184, 90, 14, WS_TABSTOP)
        .PushButton("Close", IDCANCEL, 203, 241, 90, 14, WS_TABSTOP));

struct Item {
    const char* text;
    const char* description;
};

// The order is fixed by ECleanupRule: item 0 is the confirmation switch and item r + 1 belongs to
// rule r. kCleanupQuestion is 2, so its text is item 3; a row moved here alone would label the
// wrong rule.
const Item kItems[CCleanupDlg::kItemCount] = {
    {"Confirm Replacements", ""},
    {"Trim Beginning Spaces", "Remove beginning spaces from entries."},
    {"Trim Ending Spaces", "Remove spaces from the end of entries."},
    {"Insert Question Paragraphs", "Replace occurrences of Q.  with {Q}"},
    {"Insert Answer Paragraphs", "Replace occurrences of A.  with {A}"},
    {"Ending Punctuation", "If the entry ends in . ? or : then add a ^ and set the Capitalize Next flag."},
    {"Mid Entry Punctuation", "Add a ^ after any . or ? and capitalize the next letter if there is one."},
    {"Date/Time Attach Numbers", "Remove the Attach Numbers flag on any entries like 12:00 or 1999."},
    {"Mid Entry Paragraphs", "Capitalize the first word after paragraphs.  For example {A}yes will become {A}Yes."},
    {"Trim Attach Numbers", "Remove ending spaces from entries with Attach Numbers flag."},
    {"Insert Colloquy Paragraphs", "Add {C} to the beginning of all text entries that end in :"},
    {"Squished Commas", "Add a space after commas immediately followed by a letter"},
};

// Copies a file to a new one beside the target that replaces it only when complete.
bool CopyWhole(const CString& from, const CString& to)
{
    try {
        // Sharing is left open because the dictionary is still open in the program while it is
        // copied.
        CFile src(from, CFile::modeRead | CFile::shareDenyNone);
        CAtomicFile dst;
        if (!dst.Open(to, CFile::modeCreate | CFile::modeWrite))
            return false;
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const UINT n = src.Read(buffer.data(), static_cast<UINT>(buffer.size()));
            if (n == 0)
                break;
            dst.Write(buffer.data(), n);
        }
        // Reached only after the last block is written; an exception from Read or Write skips it,
        // and the caller gets false.
        dst.Commit();
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CCleanupDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_CLEANUP_RULES, &CCleanupDlg::OnRuleSelected)
    ON_BN_CLICKED(IDC_CLEANUP_START, &CCleanupDlg::OnStart)
END_MESSAGE_MAP()

CCleanupDlg::CCleanupDlg(CGlossaristDoc* pDoc, short nStenoLayout, CWnd* pParent)
    : CDialog(IDD_CLEANUP, pParent), m_nStenoLayout(nStenoLayout), m_pDoc(pDoc)
{
}

const char* CCleanupDlg::ItemText(int nItem) { return nItem >= 0 && nItem < kItemCount ? kItems[nItem].text : ""; }

const char* CCleanupDlg::ItemDescription(int nItem)
{
    return nItem >= 0 && nItem < kItemCount ? kItems[nItem].description : "";
}

BOOL CCleanupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_CLEANUP_RULES, this);
    m_btnClose.SubclassDlgItem(IDCANCEL, this);
    m_btnStart.SubclassDlgItem(IDC_CLEANUP_START, this);
    // The font is a member because SetFont does not take ownership: it must live as long as the
    // controls that use it.
    m_boldFont.CreateFont(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Arial");
    m_list.SetFont(&m_boldFont);
    if (CWnd* text = GetDlgItem(IDC_CLEANUP_DESCRIPTION))
        text->SetFont(&m_boldFont);
    // The list box has no sort style, so AddString appends and list index i stays equal to the
    // index in kItems.
    for (int i = 0; i < kItemCount; ++i) {
        m_list.AddString(kItems[i].text);
        m_list.SetCheck(i, 1);
    }
    return TRUE;
}

void CCleanupDlg::OnRuleSelected()
{
    // With nothing selected GetCurSel gives -1, for which ItemDescription returns an empty string.
    m_strDescription = ItemDescription(m_list.GetCurSel());
    SetDlgItemText(IDC_CLEANUP_DESCRIPTION, m_strDescription);
}

void CCleanupDlg::OnCancel()
{
    if (m_bBusy) {
        // Run is still on the call stack here, so the dialog must not close under it; the loops
        // see the flag before their next record.
        m_bStop = 1;
        return;
    }
    CDialog::OnCancel();
}

void CCleanupDlg::OnOK()
{
    if (!m_bBusy)
        CDialog::OnOK();
}

void CCleanupDlg::OnStart() { Run(); }

void CCleanupDlg::ShowCounters()
{
    SetDlgItemText(IDC_CLEANUP_BACKUP, m_strBackup);
    SetDlgItemText(IDC_CLEANUP_COUNT, m_strCount);
    SetDlgItemText(IDC_CLEANUP_PROCESS, m_strProcess);
    SetDlgItemText(IDC_CLEANUP_CHANGED, m_strChanged);
}

void CCleanupDlg::LetMessagesRun()
{
    // User input is included, so handlers of this dialog can run in the middle of Run.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // OnIdle returns nonzero while it wants another turn; the limit of 16 keeps idle work from
    // holding up the cleanup.
    if (CWinApp* app = AfxGetApp())
        for (LONG n = 0; n < 16 && app->OnIdle(n); ++n) {
        }
}

bool CCleanupDlg::Backup()
{
    if (m_pDoc == nullptr) {
        AfxMessageBox("No document");
        m_strBackup = "ERROR";
        return false;
    }
    const CString path = m_pDoc->GetPathName();
    const int dot = path.ReverseFind('.');
    CString name = path;
    name.Replace('\\', '/');
    // The last dot must lie in the file name. In "C:/my.dir/book" the dot is at 5 and the last
    // slash at 9, so the path is refused. Replacing the slashes keeps the length, so positions in
    // name and path agree.
    if (dot < 0 || dot < name.ReverseFind('/')) {
        CString text;
        text.Format("Bad path: %s", path.GetString());
        AfxMessageBox(text);
        m_strBackup = "ERROR";
        return false;
    }
    const CString old = path.Left(dot) + ".old";
    if (!CopyWhole(path, old)) {
        CString text;
        text.Format("Could not copy:\n%s\n%s", path.GetString(), old.GetString());
        AfxMessageBox(text);
        m_strBackup = "ERROR";
        return false;
    }
    m_strBackup = "Done";
    // Set only on success, so a second Start in the same dialog makes no new copy and the ".old"
    // file keeps the text from before the first run.
    m_bBackedUp = 1;
    return true;
}

// Needs m_pWalk to stand on a record. The return value only says whether to go on; a record left
// as it was gives true with changed false.
bool CCleanupDlg::ProcessEntry(bool& changed)
{
    changed = false;
    CDictRecord* rs = m_pWalk;
    bool on[kCleanupRuleCount];
    // Without a list window every rule is on, and so is confirmation.
    for (int r = 0; r < kCleanupRuleCount; ++r)
        on[r] = !m_list.GetSafeHwnd() || m_list.GetCheck(r + 1) == 1;
    const bool confirm = !m_list.GetSafeHwnd() || m_list.GetCheck(0) == 1;
    const CString english = rs->GetEnglish();
    const unsigned short flags = rs->GetFlags().GetUShort();
    CCleanupEntry e{english, flags};
    if (!CleanupApply(e, on))
        return true;
    if (confirm) {
        CConfirmReplaceDlg dlg(this);
        dlg.m_strSteno = rs->GetSteno().GetStrDisplay(m_nStenoLayout);
        dlg.m_strOldEnglish = english;
        dlg.m_strNewEnglish = e.english;
        dlg.m_nOldFlags = flags;
        dlg.m_nNewFlags = e.flags;
        // Cancel ends the whole run, No skips this record, and any other answer takes the text and
        // flags back from the dialog.
        const INT_PTR answer = dlg.DoModal();
        if (answer == IDCANCEL)
            return false;
        if (answer == IDNO)
            return true;
        e.english = dlg.m_strNewEnglish;
        e.flags = dlg.m_nNewFlags;
    }
    // The new values go in between Edit and Update; until then the rules have worked only on the
    // copy in e.
    rs->Edit();
    rs->SetEnglish(e.english);
    rs->SetFlags(CTranFlags(e.flags));
    rs->Update();
    changed = true;
    return true;
}

void CCleanupDlg::Run()
{
    m_strCount.Empty();
    m_strProcess.Empty();
    m_strChanged.Empty();
    m_bStop = 0;
    if (m_btnStart.GetSafeHwnd())
        m_btnStart.EnableWindow(FALSE);
    if (m_btnClose.GetSafeHwnd())
        m_btnClose.SetWindowText("Stop Cleanup");
    m_bBusy = 1;
    const CGlossaristLongRun longRun([this] { m_bStop = 1; });
    // Every way out after m_bBusy is set must pass through here, or OnCancel and OnOK would go on
    // refusing to close the dialog.
    auto finish = [&] {
        ShowCounters();
        m_bBusy = 0;
        if (m_btnStart.GetSafeHwnd())
            m_btnStart.EnableWindow(TRUE);
        if (m_btnClose.GetSafeHwnd())
            m_btnClose.SetWindowText("Close");
    };
    if (!m_bBackedUp && !Backup()) {
        finish();
        return;
    }
    ShowCounters();
    // The walk has a recordset of its own in outline order: a changed text moves its entry within
    // the English order, where a walk would pass some entries twice and others never.
    CDictRecord* rs = nullptr;
    try {
        if (m_pDoc->IsDictionaryOpen())
            rs = m_pDoc->m_dictionary.OpenDictRecord(dbOpenTable);
    } catch (CDaoException&) {
        rs = nullptr;
    }
    if (rs == nullptr) {
        m_strCount = "ERROR";
        finish();
        return;
    }
    m_pWalk = rs;
    try {
        int counted = 0;
        // Both ends at once mean an empty recordset, on which MoveFirst would fail.
        if (!(rs->IsBOF() && rs->IsEOF())) {
            LetMessagesRun();
            rs->MoveFirst();
            while (!rs->IsEOF() && !m_bStop) {
                rs->MoveNext();
                m_strCount.Format("%d", ++counted);
                SetDlgItemText(IDC_CLEANUP_COUNT, m_strCount);
                LetMessagesRun();
            }
        }
        // A stop during the count skips the changes altogether.
        if (!m_bStop && counted > 0) {
            int number = 0, changedCount = 0;
            rs->MoveFirst();
            while (!rs->IsEOF() && !m_bStop) {
                m_strProcess.Format("%d", ++number);
                SetDlgItemText(IDC_CLEANUP_PROCESS, m_strProcess);
                bool changed = false;
                // Records updated before a cancel stay changed; nothing is rolled back.
                if (!ProcessEntry(changed))
                    break;
                if (changed) {
                    m_strChanged.Format("%d", ++changedCount);
                    SetDlgItemText(IDC_CLEANUP_CHANGED, m_strChanged);
                }
                LetMessagesRun();
                rs->MoveNext();
            }
        }
    } catch (CDaoException& e) {
        e.ReportError();
    }
    // Cleared before the recordset is closed, so the member never points at a closed one.
    m_pWalk = nullptr;
    try {
        // A failure to close is swallowed so that finish still runs.
        m_pDoc->m_dictionary.CloseDictRecord(rs);
    } catch (CDaoException&) {
    }
    finish();
}

namespace {

const CGlossaristCommandRegistration g_cleanup{
    {ID_TOOLS_CLEANUP,
     [](CGlossaristView& v) {
         CGlossaristDoc* doc = v.GetDocument();
         if (doc == nullptr || !doc->IsDictionaryOpen())
             return;
         CCleanupDlg dlg(doc, v.m_nStenoLayout, nullptr);
         dlg.DoModal();
         v.Invalidate();
     },
     nullptr},
};

}  // namespace
