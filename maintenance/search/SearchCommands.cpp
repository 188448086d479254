// The Search menu's finding commands: Go to English and Go to Steno (index seeks), the five
// search dialogs and Search Next (entry-by-entry walks through the document's finders).
#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "SearchDialogs.h"

namespace {

// Calls a command method without parameters through a member pointer, so the table entries below
// differ only in their id and their method.
void Run(CGlossaristView& view, void (CGlossaristView::*command)()) { (view.*command)(); }

const CGlossaristCommandRegistration g_commands{
    {ID_SEARCH_GOTO_ENGLISH, [](CGlossaristView& v) { Run(v, &CGlossaristView::OnGotoEnglish); }, nullptr},
    {ID_SEARCH_GOTO_STENO, [](CGlossaristView& v) { Run(v, &CGlossaristView::OnGotoSteno); }, nullptr},
    {ID_SEARCH_ENGLISH, [](CGlossaristView& v) { Run(v, &CGlossaristView::OnSearchEnglish); }, nullptr},
    {ID_SEARCH_STENO, [](CGlossaristView& v) { Run(v, &CGlossaristView::OnSearchSteno); }, nullptr},
    {ID_SEARCH_PARTIAL_STENO, [](CGlossaristView& v) { Run(v, &CGlossaristView::OnSearchPartialSteno); }, nullptr},
    {ID_SEARCH_ADVANCED_STENO, [](CGlossaristView& v) { Run(v, &CGlossaristView::OnSearchAdvancedSteno); },
     nullptr},
    {ID_SEARCH_FLAGS, [](CGlossaristView& v) { Run(v, &CGlossaristView::OnSearchFlags); }, nullptr},
    {ID_SEARCH_NEXT, [](CGlossaristView& v) { Run(v, &CGlossaristView::OnSearchNext); }, nullptr},
};

// A closed dictionary takes its bookmarks with it: the next Search Next of a kept search then
// cannot locate its start. The rest of the search state lives as long as the view.
const CGlossaristHookRegistration g_hooks([](GlossaristViewHooks& hooks) {
    // A default COleVariant is VT_EMPTY, the same state the replace run tests for before it goes
    // back to this bookmark.
    hooks.pfnResetSearch = [](CGlossaristView& view) { view.m_varSearchPos = COleVariant(); };
});

// Puts the searched text in quotes, so a search for cat reports "cat" was not found.
CString NotFound(const CString& what) {
    CString text;
    text.Format("\"%s\" was not found", what.GetString());
    return text;
}

}  // namespace

// The frame above the view shows the text; a view without a parent frame falls back to the
// application object.
void CGlossaristView::SetStatusText(LPCTSTR lpszText) {
    CFrameWnd* frame = GetParentFrame();
    if (frame)
        frame->SetMessageText(lpszText);
    else
        AfxGetUI()->SetStatusText(lpszText);
}

// Makes the recordset's current entry the top row. nEntry must be that entry's number in the
// current index: the bookmark is taken from the recordset while the number is stored as given, so
// a caller positioned elsewhere would pair one entry's number with another's bookmark.
void CGlossaristView::ShowEntryAtTop(long nEntry) {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    m_nTopRow = static_cast<int>(nEntry);
    m_varTop = rs->GetBookmark();
    m_nSel = 0;
    HostSetVScrollPos(2);
    Invalidate(TRUE);
}

// Needed after a change of index, because the same entry stands at another place in another order.
// Without a top bookmark, or on a database error, the old number stays. On success the recordset
// is left on the top entry.
void CGlossaristView::RenumberTopRow() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr || m_varTop.IsEmpty()) return;
    try {
        rs->SetBookmark(m_varTop);
        m_nTopRow = static_cast<int>(rs->GetEntryNumber(FALSE));
    } catch (const CDaoException&) {
    }
}

// ---- Go to English, Go to Steno ---------------------------------------------------------------------

void CGlossaristView::OnGotoEnglish() {
    CWaitCursor wait;
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    CEnglishDlg dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // Kind 0 gives Search Next nothing to repeat. It is set once OK is pressed, even if the seek
    // then finds nothing.
    m_nSearchKind = 0;
    try {
        // The index must be current before the seek. It is not put back afterwards, which is why a
        // miss has to renumber the top row as well.
        rs->SetCurrentIndex(CDictRecord::m_strIndEnglish);
        const ESrchStat found = rs->FindEnglish(dlg.m_strText);
        if (found == srchExact || found == srchNext) {
            // ShowEntryAtTop takes its bookmark from the current position, so the hit is saved
            // before the count and made current again after it, wherever the count leaves the
            // recordset.
            const COleVariant hit = rs->GetBookmark();
            const long entry = rs->GetEntryNumber(TRUE);
            rs->SetBookmark(hit);
            ShowEntryAtTop(entry);
        } else {
            RenumberTopRow();  // the list keeps its top entry, now in this order
        }
    } catch (const CDaoException&) {
    }
    Invalidate(TRUE);
}

// Takes the same course as Go to English, but in the steno index and with the typed text first
// parsed into strokes by the view's keyboard layout.
void CGlossaristView::OnGotoSteno() {
    CWaitCursor wait;
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    CStenoDlg dlg(this);
    if (dlg.DoModal() != IDOK) return;
    m_nSearchKind = 0;
    CSteno steno;
    steno.SetString(dlg.m_strSteno, m_nStenoLayout);
    try {
        rs->SetCurrentIndex(CDictRecord::m_strIndSteno);
        const ESrchStat found = rs->FindSteno(steno);
        // srchPartial counts as a hit here, where Go to English accepts srchNext; any other result
        // keeps the top entry and only renumbers it.
        if (found == srchExact || found == srchPartial) {
            const COleVariant hit = rs->GetBookmark();
            const long entry = rs->GetEntryNumber(TRUE);
            rs->SetBookmark(hit);
            ShowEntryAtTop(entry);
        } else {
            RenumberTopRow();  // the list keeps its top entry, now in this order
        }
    } catch (const CDaoException&) {
    }
    Invalidate(TRUE);
}

// ---- the search dialogs ------------------------------------------------------------------------------

namespace {

// After a search dialog's OK: the search starts on the selected entry. FALSE (and the user told)
// when the list has no entry to start from.
BOOL StartOnSelected(CGlossaristView& view) {
    // This also makes the selected entry current, so the bookmark taken below belongs to it.
    if (!view.PositionOnSelected()) {
        AfxMessageBox("The dictionary has no entries to search.", MB_OK);
        return FALSE;
    }
    try {
        view.m_varSearchPos = view.GetDictRecord()->GetBookmark();
    } catch (const CDaoException&) {
        return FALSE;
    }
    // Works once: the first OnSearchNext clears it and examines the selected entry itself instead
    // of stepping past it.
    view.m_bSearchFromPos = 1;
    return TRUE;
}

}  // namespace

// The search state is stored only after OK and a valid start, so a cancelled dialog or an empty
// dictionary leaves the previous kind and text for Search Next.
void CGlossaristView::OnSearchEnglish() {
    if (GetDictRecord() == nullptr) return;
    CSearchEnglishDlg dlg(this);
    dlg.m_strEnglish = m_strSearchEnglish;
    dlg.m_bCase = m_bSearchCase;
    dlg.m_bWholeWords = m_bSearchWholeWords;
    dlg.m_nDirection = m_nSearchDirection;
    if (dlg.DoModal() != IDOK || !StartOnSelected(*this)) return;
    m_nSearchDirection = dlg.m_nDirection;
    m_strSearchEnglish = dlg.m_strEnglish;
    m_bSearchCase = dlg.m_bCase ? 1 : 0;
    m_bSearchWholeWords = dlg.m_bWholeWords ? 1 : 0;
    m_nSearchKind = 1;
    OnSearchNext();
}

// The field opens with m_stenoSearch, which the partial search and Replace Steno write too, so it
// can show an outline typed there.
void CGlossaristView::OnSearchSteno() {
    if (GetDictRecord() == nullptr) return;
    CSearchStenoDlg dlg(this);
    dlg.m_strSteno = m_stenoSearch.GetStrDisplay(m_nStenoLayout);
    dlg.m_nDirection = m_nSearchDirection;
    if (dlg.DoModal() != IDOK || !StartOnSelected(*this)) return;
    m_nSearchDirection = dlg.m_nDirection;
    m_nSearchKind = 2;
    m_stenoSearch.SetString(dlg.m_strSteno, m_nStenoLayout);
    OnSearchNext();
}

// Uses the same dialog as the outline search but does not offer the kept outline. Kind 3 makes
// OnSearchNext look only at the first stroke typed.
void CGlossaristView::OnSearchPartialSteno() {
    if (GetDictRecord() == nullptr) return;
    CSearchStenoDlg dlg(this);
    dlg.m_nDirection = m_nSearchDirection;
    if (dlg.DoModal() != IDOK || !StartOnSelected(*this)) return;
    m_nSearchDirection = dlg.m_nDirection;
    m_nSearchKind = 3;
    m_stenoSearch.SetString(dlg.m_strSteno, m_nStenoLayout);
    OnSearchNext();
}

// The two strokes have their own members, shared with Replace Partial Steno, so m_stenoSearch is
// left alone.
void CGlossaristView::OnSearchAdvancedSteno() {
    if (GetDictRecord() == nullptr) return;
    CSearchStenoAdvDlg dlg(this);
    dlg.m_nDirection = m_nSearchDirection;
    if (dlg.DoModal() != IDOK || !StartOnSelected(*this)) return;
    m_nSearchDirection = dlg.m_nDirection;
    m_nSearchKind = 4;
    m_stenoWith.SetString(dlg.m_strWith, m_nStenoLayout);
    m_stenoWithout.SetString(dlg.m_strWithout, m_nStenoLayout);
    OnSearchNext();
}

void CGlossaristView::OnSearchFlags() {
    if (GetDictRecord() == nullptr) return;
    CSearchFlagsDlg dlg(this);
    dlg.SetFlags(m_wSearchFlags);
    dlg.m_nDirection = m_nSearchDirection;
    if (dlg.DoModal() != IDOK || !StartOnSelected(*this)) return;
    m_nSearchDirection = dlg.m_nDirection;
    m_nSearchKind = 5;
    // The old high byte is dropped and the low byte kept, which relies on the boxes' bits lying in
    // the high byte: 0x1203 with 0x4000 from the dialog gives 0x4003.
    m_wSearchFlags = static_cast<WORD>((m_wSearchFlags & 0x00FF) | dlg.GetFlags());
    OnSearchNext();
}

// ---- Search Next ---------------------------------------------------------------------------------------

void CGlossaristView::OnSearchNext() {
    CDictRecord* rs = GetDictRecord();
    CGlossaristDoc* doc = GetDocument();
    // Before any search, and after Go to English or Go to Steno, there is nothing to repeat.
    if (rs == nullptr || doc == nullptr || m_nSearchKind == 0) return;
    // 0 is the Up button, the first of its radio group; other values walk forward.
    const BOOL forward = m_nSearchDirection != 0;
    try {
        rs->SetBookmark(m_varSearchPos);
        // A repeat must step off the last hit or it would find it again: after a hit on entry 5 it
        // resumes at 6 going down, at 4 going up.
        if (m_bSearchFromPos)
            m_bSearchFromPos = 0;
        else if (forward)
            rs->MoveNext();
        else
            rs->MovePrev();
    } catch (const CDaoException&) {
        AfxMessageBox("Could not locate starting record for search", MB_OK);
        return;
    }
    CWaitCursor wait;
    BOOL found = FALSE;
    CString notFound;
    try {
        switch (m_nSearchKind) {
            case 1:
                notFound = NotFound(m_strSearchEnglish);
                // The text and stroke finders return a position, so 0 is a hit at the very start
                // and only a negative value is a miss.
                found = doc->SearchEnglishText(m_strSearchEnglish, m_bSearchCase, m_bSearchWholeWords, forward, TRUE) >= 0;
                break;
            case 2:
                notFound = NotFound(m_stenoSearch.GetStrDisplay(m_nStenoLayout));
                found = doc->SearchPartialSteno(m_stenoSearch, forward) >= 0;
                break;
            case 3:
                notFound = NotFound(m_stenoSearch.GetStrDisplay(m_nStenoLayout));
                // The count comes first because an empty outline has no stroke 0 to read. The
                // empty second stroke excludes nothing.
                found = m_stenoSearch.GetStrokeCount() > 0 &&
                        doc->SearchStrokeAny(m_stenoSearch[0], CStroke(), forward, FALSE) >= 0;
                break;
            case 4: {
                // An empty field requires, or excludes, nothing; with both empty there is nothing
                // to look for.
                notFound = "The specified steno was not found";
                const BOOL with = m_stenoWith.GetStrokeCount() > 0;
                const BOOL without = m_stenoWithout.GetStrokeCount() > 0;
                found = (with || without) &&
                        doc->SearchStrokeAny(with ? m_stenoWith[0] : CStroke(), without ? m_stenoWithout[0] : CStroke(),
                                             forward, FALSE) >= 0;
                break;
            }
            case 5:
                notFound = "The specified flags were not found";
                // This finder's result is tested as a truth value, not as a position like the
                // others.
                found = doc->SearchFlags(CTranFlags(m_wSearchFlags), forward) != 0;
                break;
            default: return;
        }
        if (found) {
            const long entry = rs->GetEntryNumber(FALSE);
            ShowEntryAtTop(entry);
            // ShowEntryAtTop has just stored the hit's bookmark in m_varTop; from here the next
            // search goes on. After a miss the old position stays.
            m_varSearchPos = m_varTop;
        }
    } catch (const CDaoException&) {
        // A database error during the walk ends in the same message as a miss.
        found = FALSE;
    }
    // A walk the user cancelled has not shown that the text is absent, so nothing is reported.
    if (!found && !doc->m_bWalkCancelled) AfxMessageBox(notFound, MB_OK);
}
