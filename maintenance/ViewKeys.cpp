// The list view's keys, paging, marking, the flag and caret keys, trimming and the context menu.
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "search/WalkProgress.h"

#include <algorithm>

namespace {

constexpr UINT kVkShift = 0x10;
constexpr UINT kVkControl = 0x11;

// GetKeyState sets the high bit of a short while the key is down, which makes the value negative.
bool KeyDown(UINT vk) { return GetKeyState(static_cast<int>(vk)) < 0; }

// The flag that Ctrl and a letter toggle.
WORD FlagOfKey(UINT key) {
    // The caller passes only the five letters it has matched itself, so the default branch stands
    // for N.
    switch (key) {
        case 'P': return CTranFlags::flagPrefix;
        case 'U': return CTranFlags::flagSuffix;
        case 'C': return CTranFlags::flagCapitalizeNext;
        case 'L': return CTranFlags::flagAttachLetters;
        default: return CTranFlags::flagAttachNumbers;  // N
    }
}

// Runs a walk over every entry inside one transaction (one write to the disk, not one per
// entry), showing its progress over pParent when it runs long; what was written before an error
// is kept. A cancel undoes the walk's writes and returns FALSE.
template <class Step>
BOOL WalkAllEntries(CDictRecord* rs, Step step, CWnd* pParent, const char* pszText) {
    // A recordset without a database or workspace is walked without a transaction; its writes then
    // take effect one by one and a cancel cannot undo them.
    CDaoWorkspace* workspace = rs->m_pDatabase ? rs->m_pDatabase->m_pWorkspace : nullptr;
    bool inTransaction = false;
    CWalkProgress progress(pParent, pszText);
    try {
        if (workspace) {
            workspace->BeginTrans();
            // Set only after BeginTrans has succeeded, so an error thrown by BeginTrans itself
            // does not lead to a commit of a transaction that was never opened.
            inTransaction = true;
        }
        rs->MoveFirst();
        while (!rs->IsEOF()) {
            step();
            if (!progress.Step()) {
                if (inTransaction) workspace->Rollback();
                return FALSE;
            }
            rs->MoveNext();
        }
    } catch (const CDaoException&) {
        try {
            // An error between Edit and Update leaves the record in edit mode. The half-made
            // change is dropped first, so that the commit below keeps only finished entries.
            if (rs->GetEditMode() != dbEditNone) rs->CancelUpdate();
        } catch (const CDaoException&) {
        }
        if (inTransaction) {
            try {
                workspace->CommitTrans();
            } catch (const CDaoException&) {
            }
        }
        // The inner handlers have ended by now, so this passes on the error that stopped the walk,
        // not one from the cleanup.
        throw;
    }
    if (inTransaction) workspace->CommitTrans();
    return TRUE;
}

}  // namespace

// Sees the keys before they are translated or dispatched. Returning TRUE consumes a key; those
// that leave the switch by break go on to the base class.
BOOL CGlossaristView::PreTranslateMessage(MSG* pMsg) {
    // Shift+6 arrives as the character "^" where the layout types one with that key.
    if (pMsg->message == WM_CHAR && pMsg->wParam == '^') {
        ToggleCaret();
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN) {
        const UINT key = static_cast<UINT>(pMsg->wParam);
        const bool ctrl = KeyDown(kVkControl);
        const bool shift = KeyDown(kVkShift);
        switch (key) {
            case VK_ESCAPE:
                if (m_nProofreadTimer != 0) StopProofread();
                break;  // the base sees it too
            case 'F':
                if (!ctrl) {
                    // Goes through RunCommand, so the key does nothing while the command is
                    // disabled.
                    RunCommand(shift ? ID_SEARCH_ENGLISH : ID_SEARCH_GOTO_ENGLISH);
                    return TRUE;
                }
                break;
            case 'S':
                if (!ctrl) {
                    RunCommand(shift ? ID_SEARCH_STENO : ID_SEARCH_GOTO_STENO);
                    return TRUE;
                }
                break;
            case 'M':
                if (ctrl) {
                    MarkSelected();
                    return TRUE;
                }
                break;
            case 'P':
            case 'U':
            case 'C':
            case 'L':
            case 'N':
                if (ctrl) {
                    ToggleSelectedFlag(FlagOfKey(key));
                    return TRUE;
                }
                break;
            case '6':
                // Consuming the key here also stops its translation, so no '^' character follows
                // and the caret is not toggled twice.
                if (shift && !ctrl) {
                    ToggleCaret();
                    return TRUE;
                }
                break;
            case VK_DELETE:
                if (shift) {
                    // Shift+Delete asks before deleting; with Ctrl held as well, it does not ask.
                    DeleteMarked(ctrl ? FALSE : TRUE);
                    return TRUE;
                }
                break;
            case VK_SPACE:
                if (ctrl) {
                    TrimAllEnglish();
                    return TRUE;
                }
                break;
            default: break;
        }
    }
    return CViewTable::PreTranslateMessage(pMsg);
}

// ---- paging --------------------------------------------------------------------------------------

void CGlossaristView::PageDown() {
    if (!IsRecordsetValid() || IsRecordsetEmpty()) return;
    if (m_nSel == 0) {
        CViewTable::PageDown();
        return;
    }
    const int oldTop = m_nTopRow;
    const int oldSel = m_nSel;
    Scroll(m_nSel);
    // Keeps the same entry selected however far the list moved. With top 100 and row 5 selected, a
    // full scroll gives top 105 and row 0; if the end of the list allows only 3 rows, top is 103
    // and the row is 2.
    m_nSel = std::clamp(oldTop + oldSel - m_nTopRow, 0, std::max(0, m_nRowsPerPage - 1));
    Invalidate(FALSE);
}

void CGlossaristView::LineDown() {
    if (m_bSpecialDownScrolling && IsRecordsetValid() && !IsRecordsetEmpty() && m_nSel >= m_nRowsPerPage - 1) {
        const int oldTop = m_nTopRow;
        Scroll(m_nRowsPerPage - 1);
        // Selects the entry below the old bottom row. With 20 rows and top 40, the last row shows
        // entry 59; scrolling by 19 makes 59 the top, and 40 + 20 - 59 selects row 1, entry 60.
        m_nSel = std::clamp(oldTop + m_nRowsPerPage - m_nTopRow, 0, std::max(0, m_nRowsPerPage - 1));
        Invalidate(FALSE);
        return;
    }
    CViewTable::LineDown();
}

// ---- mouse and arrows ----------------------------------------------------------------------------

void CGlossaristView::PreMouseSelection() {
    // Runs before the click changes the selection, so the anchor is the row selected until then;
    // PostMouseSelection marks from there to the clicked row, upwards or downwards.
    if (KeyDown(kVkShift)) m_nAnchorRow = m_nSel;
}

void CGlossaristView::PostMouseSelection() {
    if (KeyDown(kVkShift))
        MarkRows(std::min(m_nAnchorRow, m_nSel), std::max(m_nAnchorRow, m_nSel));
    else if (KeyDown(kVkControl))
        MarkSelected();
}

void CGlossaristView::PreUpArrow() {
    // Toggles the entry being left, before the selection moves, so holding Ctrl or Shift while
    // pressing the arrow marks a run of entries.
    if (KeyDown(kVkControl) || KeyDown(kVkShift)) MarkSelected();
}

void CGlossaristView::PreDownArrow() {
    if (KeyDown(kVkControl) || KeyDown(kVkShift)) MarkSelected();
}

// ---- marking -----------------------------------------------------------------------------------

void CGlossaristView::MarkSelected() {
    CDictRecord* rs = GetDictRecord();
    if (rs && PositionOnSelected()) rs->EditMarked(rs->IsMarked() ? FALSE : TRUE);
    Invalidate(FALSE);
}

void CGlossaristView::MarkRows(int nFirstRow, int nLastRow) {
    CDictRecord* rs = GetDictRecord();
    // Rows are counted from the bookmark of the top row, so without one there is nothing to start
    // from.
    if (rs == nullptr || rs->IsEmpty() || m_varTop.vt == VT_EMPTY) return;
    try {
        rs->SetBookmark(m_varTop);
        if (nFirstRow > 0) rs->Move(nFirstRow);
        if (!rs->IsEOF()) {
            // The first row decides for the whole range: if it is marked, all rows are unmarked,
            // otherwise all are marked. A mixed range therefore ends up uniform instead of having
            // each row flipped.
            const BOOL mark = rs->IsMarked() ? FALSE : TRUE;
            for (int row = nFirstRow; row <= nLastRow && !rs->IsEOF(); ++row) {
                if (!rs->EditMarked(mark)) break;
                rs->MoveNext();
            }
        }
    } catch (const CDaoException&) {
    }
    Invalidate(FALSE);
}

// ---- the flag keys, the caret key and trimming ---------------------------------------------------

void CGlossaristView::ToggleSelectedFlag(WORD wFlagBit) {
    CDictRecord* rs = GetDictRecord();
    if (rs && PositionOnSelected()) {
        // Exclusive or flips the one bit and leaves the entry's other flags as they are.
        const CTranFlags flags(static_cast<unsigned short>(rs->GetFlags().GetUShort() ^ wFlagBit));
        WriteEntry(rs, [&] { rs->SetFlags(flags); });
    }
    Invalidate(FALSE);
}

void CGlossaristView::ToggleCaret() {
    CDictRecord* rs = GetDictRecord();
    if (rs && PositionOnSelected()) {
        CString text = rs->GetEnglish();
        // Only a caret at the very end counts: "the^" becomes "the", and "the" becomes "the^". An
        // empty text gets a lone caret.
        if (!text.IsEmpty() && text[text.GetLength() - 1] == '^')
            text = text.Left(text.GetLength() - 1);
        else
            text += '^';
        WriteEntry(rs, [&] { rs->SetEnglish(text); });
    }
    Invalidate(FALSE);
}

void CGlossaristView::TrimAllEnglish() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr || rs->IsEmpty()) return;
    CWaitCursor wait;
    // The walk runs on a recordset of its own in outline order: a trimmed text moves its entry
    // within the English order, and a walk in that order would pass some entries twice and
    // others never.
    CDictionary& dictionary = GetDocument()->m_dictionary;
    CDictRecord* walk = nullptr;
    try {
        walk = dictionary.OpenDictRecord(dbOpenTable);
        // Only the entries whose text changes are written.
        WalkAllEntries(walk, [walk]() {
            const CString& stored = walk->GetFieldValueRef(CDictRecord::colEnglish).GetString();
            CString text = stored;
            text.Trim();
            // Trim can only remove characters, so equal lengths mean an unchanged text and no
            // comparison of the contents is needed.
            if (text.GetLength() == stored.GetLength()) return;
            walk->Edit();
            walk->SetEnglish(text);
            walk->Update();
        }, this, "Trimming...");
    } catch (const CDaoException&) {
    }
    try {
        // Reached whether the walk finished, was cancelled or failed, so the extra recordset does
        // not stay open.
        dictionary.CloseDictRecord(walk);
    } catch (const CDaoException&) {
    }
    Invalidate(FALSE);
}

void CGlossaristView::OnEditMarkAll() {
    CDictRecord* rs = GetDictRecord();
    if (rs == nullptr) return;
    if (!rs->IsEmpty()) {
        CWaitCursor wait;
        try {
            const BOOL marked = WalkAllEntries(rs, [rs]() {
                CTranFlags flags = rs->GetFlags();
                if (flags.GetMarked()) return;  // marked already: nothing to write
                flags.SetMarked(1);
                rs->Edit();
                rs->SetFlags(flags);
                rs->Update();
            }, this, "Marking...");
            // Every entry is marked now: the shown recordset's marked count follows.
            if (marked && rs->m_bCounted) rs->m_nMarkedCount = rs->m_nEntryCount;
        } catch (const CDaoException&) {
            AfxMessageBox("There was an error marking all entries.");
        }
    }
    Invalidate(FALSE);
}

// ---- entry add, edit and delete (their family sets the hooks) ------------------------------------

void CGlossaristView::Add() {
    // While the hook is null the command does nothing. The same holds for the other three entry
    // commands below.
    if (GlossaristHooks().pfnAdd) GlossaristHooks().pfnAdd(*this);
}

void CGlossaristView::Edit() {
    if (GlossaristHooks().pfnEdit) GlossaristHooks().pfnEdit(*this);
}

void CGlossaristView::Delete(int bAsk) {
    if (GlossaristHooks().pfnDelete) GlossaristHooks().pfnDelete(*this, bAsk ? TRUE : FALSE);
}

void CGlossaristView::DeleteMarked(BOOL bAsk) {
    if (GlossaristHooks().pfnDeleteMarked) GlossaristHooks().pfnDeleteMarked(*this, bAsk);
}

// ---- the context menu ----------------------------------------------------------------------------

void CGlossaristView::OnContextMenu(CWnd*, CPoint pos) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_EDIT_ADD_ENTRY, "&Add Entry");
    menu.AppendMenu(MF_STRING, ID_EDIT_DELETE_ENTRY, "&Delete Entry");
    menu.AppendMenu(MF_STRING, ID_EDIT_MODIFY_ENTRY, "&Modify Entry");
    menu.AppendMenu(MF_STRING, ID_EDIT_MARK_ENTRY, "Mark / Unmark Entry");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_ORDER_STENO, "Order &Steno");
    menu.AppendMenu(MF_STRING, ID_ORDER_ENGLISH, "Order &English");
    menu.AppendMenu(MF_STRING, ID_ORDER_CREATED_NEWEST, "Order &Created Descending");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_EDIT_SET_BOOKMARK, "S&et Bookmark");
    menu.AppendMenu(MF_STRING, ID_EDIT_GOTO_BOOKMARK, "G&oto Bookmark");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_EDIT_MOVE_TO, "Mo&ve To...");
    menu.AppendMenu(MF_STRING, ID_EDIT_COPY_TO, "Copy To...");
    if (pos.x == -1 && pos.y == -1) {
        // From the keyboard: at the selected row.
        CRect rc = m_rectSel;
        // TrackPopupMenu expects screen coordinates, while the selected row is kept in client
        // ones. The conversion works on a copy, so m_rectSel stays as it was.
        ClientToScreen(&rc);
        pos = CPoint(rc.left + 8, rc.bottom);
    }
    // The view is the menu's owner, so the chosen item comes back to it as an ordinary command and
    // is routed by OnCmdMsg.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, this);
}
