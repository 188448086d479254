// The list view's command table and the commands that belong to the view itself: File New,
// Open and Close, the options and column switches, the nine orders, the bookmark, marking,
// Entry Count, the spelling switches, the font, the steno layout and the key help.
#include "GlossaristApp.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "LongRun.h"
#include "ViewDialogs.h"
#include "settings/TessalyData.h"

// The orders use the range macros even where a range holds a single ID, because OnOrder takes the
// ID as its argument and one handler can then serve them all. Commands that have no entry here can
// still run through the command table that OnCmdMsg consults after this map.
BEGIN_MESSAGE_MAP(CGlossaristView, CViewTable)
    ON_COMMAND(ID_FILE_NEW, &CGlossaristView::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CGlossaristView::OnFileOpen)
    ON_COMMAND(ID_FILE_CLOSE, &CGlossaristView::OnFileClose)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
    ON_COMMAND(ID_EDIT_ADD_ENTRY, &CGlossaristView::OnEditAddEntry)
    ON_COMMAND(ID_EDIT_MODIFY_ENTRY, &CGlossaristView::OnEditModifyEntry)
    ON_COMMAND(ID_EDIT_DELETE_ENTRY, &CGlossaristView::OnEditDeleteEntry)
    ON_COMMAND(ID_EDIT_DELETE_MARKED, &CGlossaristView::OnEditDeleteMarked)
    ON_COMMAND(ID_EDIT_MARK_ENTRY, &CGlossaristView::OnEditMarkEntry)
    ON_COMMAND(ID_EDIT_MARK_ALL, &CGlossaristView::OnEditMarkAll)
    ON_COMMAND(ID_EDIT_UNMARK_ALL, &CGlossaristView::OnEditUnmarkAll)
    ON_COMMAND(ID_EDIT_UNMARK_ON_OPEN, &CGlossaristView::OnEditUnmarkOnOpen)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNMARK_ON_OPEN, &CGlossaristView::OnUpdateEditUnmarkOnOpen)
    ON_COMMAND(ID_EDIT_SET_BOOKMARK, &CGlossaristView::OnEditSetBookmark)
    ON_COMMAND(ID_EDIT_GOTO_BOOKMARK, &CGlossaristView::OnEditGotoBookmark)
    ON_COMMAND(ID_TOOLS_ENTRY_COUNT, &CGlossaristView::OnToolsEntryCount)
    ON_COMMAND(ID_TOOLS_CHECK_FORMAT_ON_OPEN, &CGlossaristView::OnToolsCheckFormatOnOpen)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_CHECK_FORMAT_ON_OPEN, &CGlossaristView::OnUpdateToolsCheckFormatOnOpen)
    ON_COMMAND(ID_TOOLS_SPELL_CHECKER, &CGlossaristView::OnToolsSpellChecker)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_SPELL_CHECKER, &CGlossaristView::OnUpdateToolsSpellChecker)
    ON_COMMAND(ID_TOOLS_SPELL_CONFIRM, &CGlossaristView::OnToolsSpellConfirm)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_SPELL_CONFIRM, &CGlossaristView::OnUpdateToolsSpellConfirm)
    ON_COMMAND(ID_VIEW_AUTO_PAGE_DOWN, &CGlossaristView::OnViewAutoPageDown)
    ON_UPDATE_COMMAND_UI(ID_VIEW_AUTO_PAGE_DOWN, &CGlossaristView::OnUpdateViewAutoPageDown)
    ON_COMMAND(ID_VIEW_HEADER, &CGlossaristView::OnViewHeader)
    ON_UPDATE_COMMAND_UI(ID_VIEW_HEADER, &CGlossaristView::OnUpdateViewHeader)
    ON_COMMAND(ID_VIEW_ENTRY_NUMBERS, &CGlossaristView::OnViewEntryNumbers)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ENTRY_NUMBERS, &CGlossaristView::OnUpdateViewEntryNumbers)
    ON_COMMAND(ID_VIEW_TRAN_COUNT, &CGlossaristView::OnViewTranCount)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TRAN_COUNT, &CGlossaristView::OnUpdateViewTranCount)
    ON_COMMAND(ID_VIEW_MODIFIED, &CGlossaristView::OnViewModified)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MODIFIED, &CGlossaristView::OnUpdateViewModified)
    ON_COMMAND(ID_VIEW_CREATED, &CGlossaristView::OnViewCreated)
    ON_UPDATE_COMMAND_UI(ID_VIEW_CREATED, &CGlossaristView::OnUpdateViewCreated)
    ON_COMMAND(ID_VIEW_TRANSLATED, &CGlossaristView::OnViewTranslated)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TRANSLATED, &CGlossaristView::OnUpdateViewTranslated)
    ON_COMMAND_RANGE(ID_ORDER_STENO, ID_ORDER_ENGLISH, &CGlossaristView::OnOrder)
    ON_COMMAND_RANGE(ID_ORDER_TRAN_COUNT, ID_ORDER_TRAN_COUNT, &CGlossaristView::OnOrder)
    ON_COMMAND_RANGE(ID_ORDER_MODIFIED_OLDEST, ID_ORDER_MODIFIED_NEWEST, &CGlossaristView::OnOrder)
    ON_COMMAND_RANGE(ID_ORDER_CREATED_OLDEST, ID_ORDER_CREATED_NEWEST, &CGlossaristView::OnOrder)
    ON_COMMAND_RANGE(ID_ORDER_TRANSLATED_NEWEST, ID_ORDER_TRANSLATED_NEWEST, &CGlossaristView::OnOrder)
    ON_COMMAND_RANGE(ID_ORDER_TRANSLATED_OLDEST, ID_ORDER_TRANSLATED_OLDEST, &CGlossaristView::OnOrder)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ORDER_STENO, ID_ORDER_ENGLISH, &CGlossaristView::OnUpdateOrder)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ORDER_TRAN_COUNT, ID_ORDER_TRAN_COUNT, &CGlossaristView::OnUpdateOrder)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ORDER_MODIFIED_OLDEST, ID_ORDER_MODIFIED_NEWEST, &CGlossaristView::OnUpdateOrder)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ORDER_CREATED_OLDEST, ID_ORDER_CREATED_NEWEST, &CGlossaristView::OnUpdateOrder)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ORDER_TRANSLATED_NEWEST, ID_ORDER_TRANSLATED_NEWEST, &CGlossaristView::OnUpdateOrder)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ORDER_TRANSLATED_OLDEST, ID_ORDER_TRANSLATED_OLDEST, &CGlossaristView::OnUpdateOrder)
    ON_COMMAND(ID_VIEW_FONT, &CGlossaristView::OnViewFont)
    ON_COMMAND(ID_VIEW_STENO_LAYOUT, &CGlossaristView::OnViewStenoLayout)
    ON_COMMAND(ID_VIEW_PROOFREAD, &CGlossaristView::OnViewProofread)
    ON_UPDATE_COMMAND_UI(ID_VIEW_PROOFREAD, &CGlossaristView::OnUpdateViewProofread)
    ON_COMMAND(ID_HELP_KEYBOARD, &CGlossaristView::OnHelpKeyboard)
    ON_WM_TIMER()
    ON_MESSAGE(WM_GLOSS_AFTER_OPEN, &CGlossaristView::OnAfterOpen)
END_MESSAGE_MAP()

namespace {

const char* const kSection = "MainView";
const char* const kFilter = "Dictionaries (*.dct)|*.dct||";
// The dictionary property that holds the bookmark as one text, the steno, a comma and the index
// name. It is stored with the dictionary and not in the profile, so each dictionary has its own.
const char* const kBookmark = "Bookmark1";
const char* const kBookmarkInvalid = "The Bookmark was invalid";

// Records what an update handler decides.
class CEnableState : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        CCmdUI::Enable(bOn);
        m_bEnabled = bOn;
    }
    // Starts as TRUE, so an update handler that sets only a check mark or a text leaves the
    // command runnable.
    BOOL m_bEnabled = TRUE;
};

}  // namespace

// ---- routing -------------------------------------------------------------------------------------

BOOL CGlossaristView::RuleHolds(EGlossaristRule rule) const {
    switch (rule) {
        case EGlossaristRule::always: return TRUE;
        case EGlossaristRule::open: return IsDictionaryOpen();
        case EGlossaristRule::openWithEntries: return IsDictionaryWithEntries();
        case EGlossaristRule::openWithoutEntries: return IsDictionaryOpen() && !IsDictionaryWithEntries();
    }
    // Reached only by a value outside the enumerators above; a command with such a rule stays
    // disabled.
    return FALSE;
}

// Tells whether a command has something to run, without running it. The four entry commands are
// decided by their hooks before the message map is asked: the map has handlers for them in any
// case, so it would answer yes even while the hook behind a handler is null.
BOOL CGlossaristView::HasCommandHandler(UINT nID) {
    const GlossaristViewHooks& hooks = GlossaristHooks();
    switch (nID) {
        case ID_EDIT_ADD_ENTRY: return hooks.pfnAdd != nullptr;
        case ID_EDIT_MODIFY_ENTRY: return hooks.pfnEdit != nullptr;
        case ID_EDIT_DELETE_ENTRY: return hooks.pfnDelete != nullptr;
        case ID_EDIT_DELETE_MARKED: return hooks.pfnDeleteMarked != nullptr;
        case ID_OPEN_ONLY_1:
        case ID_OPEN_ONLY_2: return TRUE;  // enabled while open, with nothing to run
        default: break;
    }
    // Passing a handler info makes the base report a handler instead of calling it. With a null
    // pointer here, this question would carry out the command.
    AFX_CMDHANDLERINFO info;
    if (CViewTable::OnCmdMsg(nID, CN_COMMAND, nullptr, &info)) return TRUE;
    const GlossaristCommand* c = GlossaristFindCommand(nID);
    return c != nullptr && c->pfnRun != nullptr;
}

// Routes a command in two passes: the update pass sets the state of a menu item, the command pass
// runs it. IDs that have a rule get their enabled state from the rule table; IDs without one
// follow the usual message map routing.
BOOL CGlossaristView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    const GlossaristCommandRule* rule = GlossaristFindRule(nID);
    if (rule != nullptr && nCode == CN_UPDATE_COMMAND_UI && pHandlerInfo == nullptr) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        if (!HasCommandHandler(nID)) {
            // Its family is not there yet: the item stays disabled.
            ui->Enable(FALSE);
            return TRUE;
        }
        // The rule's answer is set first. The update handlers in the message map and in the
        // command table run after it, so they can add check marks and texts and can still change
        // the enabled state.
        ui->Enable(RuleHolds(rule->rule));
        CViewTable::OnCmdMsg(nID, nCode, pExtra, nullptr);  // check marks and texts
        if (const GlossaristCommand* c = GlossaristFindCommand(nID); c && c->pfnUpdate) c->pfnUpdate(*this, ui);
        return TRUE;
    }
    // No other command runs while a long run lets events through (its own dialogs are windows
    // of their own).
    if (nCode == CN_COMMAND && pHandlerInfo == nullptr && CGlossaristLongRun::InForce()) return TRUE;
    // The message map comes first; the command table below serves only IDs that the map does not
    // handle. An ID needs a rule as well as a table entry to be run from there.
    if (CViewTable::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (rule != nullptr && nCode == CN_COMMAND) {
        const GlossaristCommand* c = GlossaristFindCommand(nID);
        if (c && c->pfnRun) {
            // A caller that passes a handler info is only asking who would handle the command, so
            // it gets the target and nothing is run.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            c->pfnRun(*this);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CGlossaristView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A named object lives until the base call has returned, so the scope spans the whole handling
    // of the message. An unnamed temporary would end at its own semicolon, before the message is
    // handled.
    const CGlossaristHandlerScope handler;
    return CViewTable::WindowProc(message, wParam, lParam);
}

// Runs a command as a menu choice would, for callers such as the letter keys in
// PreTranslateMessage. It first sends the update pass and gives up with FALSE if the command comes
// out disabled, so a key cannot get past a rule that greys the menu item.
BOOL CGlossaristView::RunCommand(UINT nID) {
    CEnableState state;
    // The ID must be set before DoUpdate, which uses it to route the update.
    state.m_nID = nID;
    if (!state.DoUpdate(this, TRUE) || !state.m_bEnabled) return FALSE;
    return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

// ---- File ----------------------------------------------------------------------------------------

void CGlossaristView::OnFileNew() {
    CTessalyData settings;
    // Kept in a local variable because lpstrInitialDir takes a pointer to the text, which has to
    // stay valid until DoModal returns.
    const CString folder = settings.GetDictionaryDir();
    CFileDialog dlg(FALSE, "dct", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kFilter, this);
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK) return;
    CGlossaristDoc* doc = GetDocument();
    doc->SetTitle(dlg.GetFileName());
    doc->OpenDictionary(dlg.GetPathName(), TRUE);
    // The selection is a row on the page, not an entry number; 0 is the top row.
    m_nSel = 0;
    TakeRecordset();
    Invalidate();
}

void CGlossaristView::OnFileOpen() {
    CTessalyData settings;
    const CString folder = settings.GetDictionaryDir();
    CFileDialog dlg(TRUE, "dct", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter, this);
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() != IDOK) return;
    CGlossaristDoc* doc = GetDocument();
    // The old dictionary is closed only after the user has confirmed a file, so cancelling the
    // dialog leaves it open and on view.
    doc->CloseDictionary();
    // Cleared before the new open, which can fail: the pointer belongs to the dictionary just
    // closed, and the repaint on the failure path must not read through it.
    m_pSet = nullptr;
    // When the open fails, the former dictionary is not brought back: the view is left with no
    // dictionary and an empty title.
    if (!doc->OpenDictionary(dlg.GetPathName(), FALSE)) {
        doc->SetTitle("");
        Invalidate();
        return;
    }
    doc->SetTitle(dlg.GetFileName());
    ShowOpenedDictionary();
}

void CGlossaristView::OnFileClose() {
    CGlossaristDoc* doc = GetDocument();
    doc->CloseDictionary();
    doc->OnNewDocument();
    doc->SetTitle("Untitled");
    // UpdateAllViews skips the view that is passed as the sender, so this view drops its own
    // recordset pointer and repaints itself below.
    doc->UpdateAllViews(this, 0);
    m_pSet = nullptr;
    if (GlossaristHooks().pfnResetSearch) GlossaristHooks().pfnResetSearch(*this);
    Invalidate();
}

// ---- Edit: marking and the bookmark --------------------------------------------------------------

void CGlossaristView::OnEditMarkEntry() { MarkSelected(); }

void CGlossaristView::OnEditUnmarkAll() { UnmarkAll(); }

// Like the other switches kept in members, this flips the member and writes it as 0 or 1 at once,
// so the stored option and the member stay in step and nothing has to be saved on closing.
void CGlossaristView::OnEditUnmarkOnOpen() {
    m_bUnmarkAllOnOpen = !m_bUnmarkAllOnOpen;
    WriteOption("UnmarkAllOnOpen", m_bUnmarkAllOnOpen ? 1 : 0);
}

void CGlossaristView::OnUpdateEditUnmarkOnOpen(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bUnmarkAllOnOpen ? 1 : 0); }

// Stores the selected entry by its steno and the current order by its index name, so that going to
// the bookmark brings back both the entry and the order it was seen in.
void CGlossaristView::OnEditSetBookmark() {
    CDictRecord* rs = GetDictRecord();
    // The recordset can stand on any entry after a paint or a command, so it has to be moved to
    // the selected row before the steno is read.
    if (rs == nullptr || !PositionOnSelected()) return;
    CString text;
    // OnEditGotoBookmark cuts this text at the first comma, so the steno has to come first and
    // must not contain a comma itself.
    text.Format("%s,%s", rs->GetSteno().GetStrDisplay(m_nStenoLayout).GetString(),
                rs->GetCurrentIndex().GetString());
    GetDocument()->m_dictionary.SetProperty(kBookmark, text);
}

// Looks up the stored steno, switches to the stored order and makes the entry the top, selected
// row. A text that cannot be split, a steno that cannot be read or found, and a DAO error all end
// in the same message.
void CGlossaristView::OnEditGotoBookmark() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    // The default text has no comma, so a dictionary without a bookmark takes the same path as one
    // with a malformed bookmark.
    const CString text = GetDocument()->m_dictionary.GetProperty(kBookmark, CString("NOTFOUND"));
    const int comma = text.Find(',');
    // Find gives -1 without a comma and 0 when the text begins with one, which would mean an empty
    // steno; both are refused.
    if (comma <= 0) {
        AfxMessageBox(kBookmarkInvalid);
        return;
    }
    // Remembered so that a failed attempt can return to the order the user had.
    const CString oldIndex = rs->GetCurrentIndex();
    try {
        CSteno steno;
        const bool parsed = steno.SetString(text.Left(comma), m_nStenoLayout) == 0 && !steno.IsEmpty();
        // Only an exact match counts. If the entry has been deleted since, a near neighbour is not
        // accepted in its place.
        if (parsed && rs->FindSteno(steno) == srchExact) {
            // The DAO bookmark carries the entry across the change of index: the position is taken
            // in the old order and restored in the new one, where the same entry usually has
            // another row number.
            const COleVariant found = rs->GetBookmark();
            rs->SetCurrentIndex(text.Mid(comma + 1));
            rs->SetBookmark(found);
            m_varTop = found;
            m_nTopRow = static_cast<int>(rs->GetEntryNumber(TRUE));
            // Positions once more after the entry number was asked for, so the recordset ends on
            // the bookmarked entry whatever that call did to its position.
            rs->SetBookmark(found);
            m_nSel = 0;
            Invalidate();
            return;
        }
    } catch (const CDaoException&) {
    }
    // Restoring the order gets its own try block, because a second DAO error here must not keep
    // the user from seeing the message below.
    try {
        rs->SetCurrentIndex(oldIndex);
    } catch (const CDaoException&) {
    }
    Invalidate();
    AfxMessageBox(kBookmarkInvalid);
}

// ---- Tools ---------------------------------------------------------------------------------------

void CGlossaristView::OnToolsEntryCount() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    long count = 0;
    {
        // The inner block ends the wait cursor before the message box appears.
        CWaitCursor wait;
        try {
            // MoveFirst throws on an empty DAO recordset, so an empty dictionary skips the walk
            // and is reported as 0.
            if (!rs->IsEmpty()) {
                rs->MoveFirst();
                while (!rs->IsEOF()) {
                    ++count;
                    rs->MoveNext();
                }
            }
        } catch (const CDaoException&) {
        }
    }
    CString text;
    text.Format("Entry Count = %ld", count);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CGlossaristView::OnToolsCheckFormatOnOpen() {
    m_bCheckFormatOnOpen = !m_bCheckFormatOnOpen;
    // With an application object the new value is handed to it; only without one does the view
    // write the option itself.
    if (CGlossaristApp* app = GlossaristApp())
        app->SetCheckFormatOnOpen(m_bCheckFormatOnOpen);
    else
        WriteOption("CheckFormatOnOpen", m_bCheckFormatOnOpen ? 1 : 0);
}

void CGlossaristView::OnUpdateToolsCheckFormatOnOpen(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bCheckFormatOnOpen ? 1 : 0); }

void CGlossaristView::OnToolsSpellChecker() {
    CTessalyData settings;
    // The value lives in the shared settings and has no copy in the view, so it is read afresh for
    // each toggle and each check mark. Any nonzero value counts as on and turns to 0.
    settings.SetSpellCheckDictEntry(settings.GetSpellCheckDictEntry() == 0 ? 1 : 0);
}

void CGlossaristView::OnUpdateToolsSpellChecker(CCmdUI* pCmdUI) {
    CTessalyData settings;
    pCmdUI->SetCheck(settings.GetSpellCheckDictEntry() != 0 ? 1 : 0);
}

// The spelling checker's confirmation option is its profile value "SpellChecker"/"Confirm",
// read and written here without starting a spelling session.
void CGlossaristView::OnToolsSpellConfirm() {
    CAppProfile* p = AfxGetAppProfile();
    // A missing value reads as 0, that is off, so the first toggle writes 1. The update handler
    // uses the same default, which keeps the check mark in agreement.
    p->WriteProfileInt("SpellChecker", "Confirm", p->GetProfileInt("SpellChecker", "Confirm", 0) ? 0 : 1);
}

void CGlossaristView::OnUpdateToolsSpellConfirm(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(AfxGetAppProfile()->GetProfileInt("SpellChecker", "Confirm", 0) ? 1 : 0);
}

// ---- View: switches and columns ------------------------------------------------------------------

void CGlossaristView::OnViewAutoPageDown() {
    // LineDown reads this switch at each key press. Nothing on the page depends on it, so no
    // repaint is needed.
    m_bSpecialDownScrolling = !m_bSpecialDownScrolling;
    WriteOption("SpecialDownScrolling", m_bSpecialDownScrolling ? 1 : 0);
}

void CGlossaristView::OnUpdateViewAutoPageDown(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bSpecialDownScrolling ? 1 : 0); }

void CGlossaristView::OnViewHeader() {
    m_bShowHeader = !m_bShowHeader;
    WriteOption("ShowHeader", m_bShowHeader ? 1 : 0);
    Invalidate();
}

void CGlossaristView::OnUpdateViewHeader(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowHeader ? 1 : 0); }

void CGlossaristView::OnViewEntryNumbers() {
    m_bShowEntryNumbers = !m_bShowEntryNumbers;
    WriteOption("ShowEntryNumbers", m_bShowEntryNumbers ? 1 : 0);
    // The count is made only when the numbers are being turned on and there are entries to number;
    // turning them off just repaints.
    if (m_bShowEntryNumbers && IsDictionaryWithEntries()) {
        CountEntriesWithStatus();
        // The recordset is fetched again after the count, and Top then starts the page from the
        // first entry, a position whose number is known.
        m_pSet = GetDictRecord();
        Top();
    }
    Invalidate();
}

void CGlossaristView::OnUpdateViewEntryNumbers(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowEntryNumbers ? 1 : 0); }

void CGlossaristView::OnViewTranCount() {
    m_bShowTranCount = !m_bShowTranCount;
    WriteOption("ShowTranCount", m_bShowTranCount ? 1 : 0);
    Invalidate();
}

void CGlossaristView::OnUpdateViewTranCount(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowTranCount ? 1 : 0); }

void CGlossaristView::OnViewModified() {
    m_bShowDate = !m_bShowDate;
    WriteOption("ShowDate", m_bShowDate ? 1 : 0);
    Invalidate();
}

void CGlossaristView::OnUpdateViewModified(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowDate ? 1 : 0); }

void CGlossaristView::OnViewCreated() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    // A dictionary in an older format lacks this field. If the offered update does not go through,
    // the handler returns before the switch flips, so neither the column nor the stored option
    // changes.
    if (!rs->HasCreatedDate() && !OfferFormatUpdate(IDS_NEEDS_UPDATE)) return;
    m_bShowCreatedDate = !m_bShowCreatedDate;
    WriteOption("ShowCreatedDate", m_bShowCreatedDate ? 1 : 0);
    Invalidate();
}

void CGlossaristView::OnUpdateViewCreated(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowCreatedDate ? 1 : 0); }

void CGlossaristView::OnViewTranslated() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    // The offer is made only when the field is missing, because the second test is skipped as soon
    // as the first one fails.
    if (!rs->HasTranslatedDate() && !OfferFormatUpdate(IDS_NEEDS_UPDATE)) return;
    m_bShowTranslatedDate = !m_bShowTranslatedDate;
    WriteOption("ShowTranslatedDate", m_bShowTranslatedDate ? 1 : 0);
    Invalidate();
}

void CGlossaristView::OnUpdateViewTranslated(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowTranslatedDate ? 1 : 0); }

// ---- View: the orders ------------------------------------------------------------------------------

const char* CGlossaristView::OrderIndexOf(UINT nID) {
    switch (nID) {
        case ID_ORDER_STENO: return CDictRecord::m_strIndSteno;
        case ID_ORDER_ENGLISH: return CDictRecord::m_strIndEnglish;
        case ID_ORDER_TRAN_COUNT: return CDictRecord::m_strIndTranCount;
        case ID_ORDER_MODIFIED_OLDEST: return CDictRecord::m_strIndDateAsc;
        case ID_ORDER_MODIFIED_NEWEST: return CDictRecord::m_strIndDateDesc;
        case ID_ORDER_CREATED_OLDEST: return CDictRecord::m_strIndCreationDateAsc;
        case ID_ORDER_CREATED_NEWEST: return CDictRecord::m_strIndCreationDateDesc;
        case ID_ORDER_TRANSLATED_OLDEST: return CDictRecord::m_strIndTranDateAsc;
        case ID_ORDER_TRANSLATED_NEWEST: return CDictRecord::m_strIndTranDateDesc;
        default: return nullptr;
    }
}

void CGlossaristView::ApplyOrder(UINT nID) {
    CDictRecord* rs = GetDictRecord();
    const char* index = OrderIndexOf(nID);
    // Choosing the order already in force does nothing, so the list keeps its place and does not
    // jump to the top.
    if (rs == nullptr || index == nullptr || rs->GetCurrentIndex() == index) return;
    try {
        rs->SetCurrentIndex(index);
    } catch (const CDaoException&) {
        // An older dictionary without the newer indexes: the update is offered instead, and the
        // order is not applied afterwards (the user chooses it again).
        if (nID != ID_ORDER_STENO && nID != ID_ORDER_ENGLISH)
            OfferFormatUpdate(nID == ID_ORDER_TRAN_COUNT ? IDS_NO_TRAN_COUNT : IDS_NEEDS_UPDATE);
        Invalidate();
        return;
    }
    // Set before Top, which then fills the page from this recordset. The page has to start again
    // because a row number from the old order points to a different entry in the new one.
    m_pSet = rs;
    try {
        Top();
    } catch (const CDaoException&) {
    }
    Invalidate();
}

void CGlossaristView::OnOrder(UINT nID) { ApplyOrder(nID); }

void CGlossaristView::OnUpdateOrder(CCmdUI* pCmdUI) {
    CDictRecord* rs = GetDictRecord();
    const char* index = OrderIndexOf(pCmdUI->m_nID);
    // The check mark follows the index the recordset really uses, not the last command chosen, so
    // an order that could not be applied is not shown as chosen.
    pCmdUI->SetCheck(rs && index && rs->GetCurrentIndex() == index ? 1 : 0);
}

// ---- View: font and layout; Help ---------------------------------------------------------------

void CGlossaristView::OnViewFont() {
    LOGFONT lf{};
    // The current list font fills lf, and CF_INITTOLOGFONTSTRUCT makes the dialog open with it
    // selected.
    m_font.GetLogFont(&lf);
    // Screen fonts of the ANSI set that exist, no script choice, no effects.
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_ANSIONLY | CF_FORCEFONTEXIST | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT,
                    nullptr, this);
    if (dlg.DoModal() != IDOK) return;
    dlg.GetCurrentFont(&lf);
    MakeListFont(lf);
    Invalidate();
    // GetSize gives tenths of a point, so a 10 point font is stored as 100.
    WriteOption("FontSize", dlg.GetSize());
    // Only the exact weight FW_BOLD, 700, is stored as bold; other weights are stored as 0.
    WriteOption("FontIsBold", lf.lfWeight == FW_BOLD ? 1 : 0);
    WriteOption("FontIsItalic", lf.lfItalic ? 1 : 0);
    AfxGetAppProfile()->WriteProfileString(kSection, "FontName", AfxLogFontFaceName(lf));
}

void CGlossaristView::OnViewStenoLayout() {
    CLayoutDlg dlg(this);
    dlg.m_nLayout = m_nStenoLayout;
    if (dlg.DoModal() != IDOK) return;
    m_nStenoLayout = static_cast<short>(dlg.m_nLayout);
    CTessalyData settings;
    // The layout is kept in the member and in the shared settings. The stenos are displayed
    // according to it, so the list is redrawn afterwards.
    settings.SetStenoKeyboardLayout(static_cast<WORD>(m_nStenoLayout));
    Invalidate();
}

void CGlossaristView::OnHelpKeyboard() {
    CKeyHelpDlg dlg(this);
    dlg.DoModal();
}

// ---- the window ------------------------------------------------------------------------------------

void CGlossaristView::OnDestroy() {
    // The hook runs first, while the dictionary is still open and the view complete, so its code
    // can still use both.
    if (GlossaristHooks().pfnDestroying) GlossaristHooks().pfnDestroying(*this);
    if (m_nProofreadTimer != 0) {
        // The timer stops before the dictionary is closed, because a tick scrolls through the
        // recordset.
        KillTimer(m_nProofreadTimer);
        m_nProofreadTimer = 0;
    }
    if (CGlossaristDoc* doc = GetDocument()) {
        // Closing comes before the base handler, while the view still has its window and its
        // document.
        doc->CloseDictionary();
        doc->OnNewDocument();
        m_pSet = nullptr;
    }
    CViewTable::OnDestroy();
}
