// The Add Entry dialog's translation editing aids: selection tracking, keys, markers, the quick
// entry list, special characters, the popup menu, auto-complete, conflicts, writer commands.
#include "dialogs/AddEntryDlg.h"

#include "CmdDatabase.h"
#include "Commands.h"
#include "WordhoardRes.h"
#include "dialogs/DlgEntry.h"
#include "dialogs/EditConflictDlg.h"
#include "dialogs/EntryText.h"
#include "dialogs/QuickEntryList.h"
#include "settings/FirstRun.h"
#include "settings/TessalyData.h"
#include "afx/file.h"
#include "afx/path.h"
#include "ui/frame.h"
#include "widgets/SpecialChars.h"

#include <QComboBox>
#include <QLineEdit>

BOOL CAddEntryDlg::IsTranslationFocus() const {
    CWnd* focus = GetFocus();
    return focus != nullptr && focus == &m_cbTranslation;
}

void CAddEntryDlg::SetTranSel(int nStart, int nEnd) {
    // Without a window the call does nothing. An end of -1 reaches to the end of the text, so (0,
    // -1) selects everything.
    if (m_cbTranslation.GetSafeHwnd()) m_cbTranslation.SetEditSel(nStart, nEnd);
}

void CAddEntryDlg::CloseTranslationList() {
    if (m_cbTranslation.GetDroppedState()) m_cbTranslation.ShowDropDown(FALSE);
}

void CAddEntryDlg::GetTranEditSel(int& nStart, int& nEnd) {
    const DWORD sel = m_cbTranslation.GetSafeHwnd() ? m_cbTranslation.GetEditSel() : 0;
    // The selection comes packed, start in the low word and end in the high word. 0 means either
    // no window or a caret at the very start; in both cases the selection remembered by
    // PreTranslateMessage is used.
    if (sel != 0) {
        nStart = LOWORD(sel);
        nEnd = HIWORD(sel);
    } else {
        nStart = m_nSelStart;
        nEnd = m_nSelEnd;
    }
}

void CAddEntryDlg::InsertMarker(const char* pszMarker) {
    // Typed text is only in the control until this call brings it into m_strTranslation; editing
    // the member first would lose it. The text is written back before the caret is set, since
    // rewriting it disturbs the selection.
    UpdateData(TRUE);
    int start = 0, end = 0;
    GetTranEditSel(start, end);
    const CString marker(pszMarker);
    const int caret = wordhoard::InsertAtSelection(m_strTranslation, start, end, marker);
    // The flags follow from where the marker ends up: at the start it turns the suffix on, at the
    // end the prefix and capitalise-next. A text that is nothing but the marker gets all three.
    if (m_strTranslation.Left(marker.GetLength()) == marker) m_bSuffix = 1;
    if (m_strTranslation.Right(marker.GetLength()) == marker) m_bPrefix = 1, m_bCapNext = 1;
    // Raises the whole translation, not just the marker. The length stays the same, so the caret
    // position still fits.
    if (marker == "{P BY}") m_strTranslation.MakeUpper();
    UpdateData(FALSE);
    SetTranSel(caret, caret);
}

void CAddEntryDlg::Wrap(const char* pszMarker) {
    UpdateData(TRUE);
    int start = 0, end = 0;
    GetTranEditSel(start, end);
    wordhoard::WrapSelection(m_strTranslation, start, end, pszMarker);
    UpdateData(FALSE);
    SetTranSel(start, end);
}

void CAddEntryDlg::MakeColloquy() {
    UpdateData(TRUE);
    // Works on the whole text and ignores the selection, unlike the marker methods.
    wordhoard::MakeColloquyText(m_strTranslation);
    m_bCapNext = 1;
    m_bSuffix = 1;
    UpdateData(FALSE);
    // The focus moves to the outline field only while that is still blank; the translation is
    // selected either way.
    if (m_strSteno.IsEmpty()) GotoDlgCtrl(&m_ctlSteno);
    SetTranSel(0, -1);
}

void CAddEntryDlg::InsertQuickEntry(CString strText) {
    UpdateData(TRUE);
    int start = 0, end = 0;
    GetTranEditSel(start, end);
    const int caret = wordhoard::InsertAtSelection(m_strTranslation, start, end, strText);
    UpdateData(FALSE);
    // Unlike InsertMarker this leaves the flags alone and moves the focus to the translation. The
    // caret comes last, because a focus change may alter the selection.
    GotoDlgCtrl(&m_cbTranslation);
    SetTranSel(caret, caret);
}

void CAddEntryDlg::OnButtonEditList() {
    CKRQuickEntryList list(this);
    if (list.DoModal() != IDOK) return;
    GotoDlgCtrl(&m_cbTranslation);
    // The list dialog had the focus, so the remembered selection is put back before the chosen
    // action runs; the insertions read it through GetTranEditSel.
    SetTranSel(m_nSelStart, m_nSelEnd);
    switch (list.m_nQuickEntry) {
    case qeColloquy: MakeColloquy(); break;
    case qeAnswer: InsertAnswer(); break;
    case qeQuestion: InsertQuestion(); break;
    case qeBy: InsertBy(); break;
    case qeParen: InsertParen(); break;
    case qeBold: MakeBold(); break;
    case qeItalic: MakeItalic(); break;
    case qeUnderline: MakeUnderline(); break;
    case qeSubscript: MakeSubscript(); break;
    case qeSuperscript: MakeSuperscript(); break;
    case qeSpecialChar: OnSpecialChar(); break;
    case qeBookmark: InsertQuickEntry("{K}"); break;
    default: break;
    }
}

void CAddEntryDlg::OnSpecialChar() {
    const CString chosen = CKRSpecialChars::GetSpecialChar();
    // Nothing is inserted when no character was chosen or the remembered selection is negative or
    // reversed.
    if (chosen.IsEmpty() || m_nSelStart < 0 || m_nSelStart > m_nSelEnd) return;
    UpdateData(TRUE);
    // The text may be shorter than when the selection was remembered: a start of 8 in a text of 5
    // characters becomes 5.
    const int start = std::min(m_nSelStart, m_strTranslation.GetLength());
    const int end = std::min(m_nSelEnd, m_strTranslation.GetLength());
    if (end > start) m_strTranslation.Delete(start, end - start);
    m_strTranslation.Insert(start, chosen);
    UpdateData(FALSE);
    // The remembered selection collapses behind the insertion point, so a later insertion that
    // falls back on it continues from there.
    m_nSelStart = m_nSelEnd = start + 1;
    GotoDlgCtrl(&m_cbTranslation);
    SetTranSel(m_nSelStart, m_nSelEnd);
}

namespace {
QLineEdit* EditOf(CWnd& combo) {
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    // Null when the widget is missing, is no QComboBox or is a combo box that cannot be edited;
    // copy, cut and paste then do nothing.
    return box ? box->lineEdit() : nullptr;
}
}  // namespace

void CAddEntryDlg::OnEditCopy() {
    if (QLineEdit* e = EditOf(m_cbTranslation)) e->copy();
}

void CAddEntryDlg::OnEditCut() {
    if (QLineEdit* e = EditOf(m_cbTranslation)) e->cut();
}

void CAddEntryDlg::OnEditPaste() {
    if (QLineEdit* e = EditOf(m_cbTranslation)) e->paste();
}

void CAddEntryDlg::OnEditSelectAll() { SetTranSel(0, -1); }

void CAddEntryDlg::ShowPopupMenu(CPoint point) {
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING, ID_ENTRY_SPECIAL_CHAR, "&Insert Special Character");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_ENTRY_CUT, "C&ut");
    menu.AppendMenu(MF_STRING, ID_ENTRY_COPY, "&Copy");
    menu.AppendMenu(MF_STRING, ID_ENTRY_PASTE, "&Paste");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_ENTRY_SELECT_ALL, "Select &All");
    CRect rc;
    m_cbTranslation.GetWindowRect(&rc);
    // The menu wants screen coordinates, so the click's offset is added to the box's corner: a box
    // at 200 clicked at 15 gives 215. The chosen command goes to this dialog.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, rc.left + point.x, rc.top + point.y, this);
}

void CAddEntryDlg::OnEditChangeTran() {
    // The text and selection changes further down can raise this notification again; the flag
    // stops the nested call.
    if (m_bInEditChange) return;
    if (m_lblSpelling.GetSafeHwnd()) m_lblSpelling.ShowWindow(SW_HIDE);
    // m_bTyping is set by PreTranslateMessage at each key it handles and cleared again by
    // Backspace and Delete, so deleting text does not bring the completion straight back.
    if (!m_pOptions || !m_bTyping || !m_pOptions->GetEnabled()) return;
    CString text;
    m_cbTranslation.GetWindowText(text);
    const DWORD sel = m_cbTranslation.GetEditSel();
    if (text.GetLength() < m_pOptions->GetNumChars()) return;
    m_bInEditChange = true;
    const int count = m_cbTranslation.GetCount();
    int previous = -1;
    BOOL stopped = FALSE;
    for (int step = 0; step < count && !stopped; ++step) {
        // The next item after the previous find that begins with the text, ignoring case.
        int found = -1;
        // Starts just after the previous find and wraps round: with 5 items and previous 2 the
        // order is 3, 4, 0, 1, 2. The initial -1 makes the first search begin at item 0.
        for (int k = 1; k <= count; ++k) {
            const int i = (previous + k) % count;
            CString item;
            m_cbTranslation.GetLBText(i, item);
            if (item.Left(text.GetLength()).CompareNoCase(text) == 0) {
                found = i;
                break;
            }
        }
        // A find at or before the previous one means the search has wrapped and every candidate
        // was seen.
        if (found < 0 || (previous >= 0 && found <= previous)) break;
        CString item;
        m_cbTranslation.GetLBText(found, item);
        // The search ignores case but acceptance does not. Typing "Smi" passes over "smith" and
        // settles on "Smithson"; an item equal to the text needs no completion, so the list
        // closes.
        if (item == text) {
            CloseTranslationList();
            m_cbTranslation.SetEditSel(LOWORD(sel), LOWORD(sel));
            stopped = TRUE;
        } else if (item.Left(text.GetLength()) == text) {
            if (!m_cbTranslation.GetDroppedState()) m_cbTranslation.ShowDropDown(TRUE);
            m_cbTranslation.SetCurSel(found);
            // Selecting an item puts its text into the edit field, so the typed text is written
            // back.
            m_cbTranslation.SetWindowText(text);
            m_cbTranslation.SetEditSel(text.GetLength(), -1);
            stopped = TRUE;
        }
        previous = found;
    }
    if (!stopped) {
        CloseTranslationList();
        // Dropping the list selection clears the edit field too, so text and caret are restored
        // after it.
        m_cbTranslation.SetCurSel(-1);
        m_cbTranslation.SetWindowText(text);
        m_cbTranslation.SetEditSel(LOWORD(sel), LOWORD(sel));
    }
    m_bInEditChange = false;
}

void CAddEntryDlg::OnBtnEditconflict() {
    UpdateData(TRUE);
    CEditConflictDlg dlg(nullptr);
    // The conflict dialog edits its own text; the translation changes only on OK.
    dlg.SetConflict(m_strTranslation);
    if (dlg.DoModal() == IDOK) {
        m_strTranslation = dlg.GetConflict();
        UpdateData(FALSE);
    }
    GotoDlgCtrl(&m_cbTranslation);
}

void CAddEntryDlg::OnButtonQEntry() {
    const CString path = CTessalyData().GetCommandsFile();
    // A new installation has no command file yet: an empty one is made (in the user folder,
    // made on first use), and the built-in catalogue shows.
    if (!AfxFileExists(path)) {
        if (!TessEnsureFolderOf(path)) return;
        try {
            CCmdDatabase created;
            created.Create(path);
            // Closed here because the file is opened afresh below, by the same path an existing
            // file takes.
            created.Close();
        } catch (const CException& e) {
            AfxMessageBox("The command file could not be created:\n" + AfxNormalizePath(path) + "\n" +
                              e.GetErrorMessage(),
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    CCmdDatabase db;
    db.Open(path);
    CCommands* commands = db.GetCommands();
    if (commands) {
        CDlgEntry dlg(&db, nullptr);
        if (dlg.DoModal() == IDOK) {
            const CString keyword = commands->GetCommandString(dlg.m_nCommand, 1);
            UpdateData(TRUE);
            CString param;
            // These two keywords ask for the parameter with a last argument of 0, the others with
            // 1.
            if (keyword == "KBDCOMMAND" || keyword == "MACRORUN")
                param = commands->GetParam1String(dlg.m_nCommand, dlg.m_nParam, 0);
            else
                param = commands->GetParam1String(dlg.m_nCommand, dlg.m_nParam, 1);
            // An empty parameter is written as 0: keyword "MACRORUN" gives "{@MACRORUN(0)}", and
            // with parameter "12" it gives "{@MACRORUN(12)}".
            const CString text = "{@" + keyword + "(" + (param.IsEmpty() ? CString("0") : param) + ")}";
            GotoDlgCtrl(&m_cbTranslation);
            SetTranSel(m_nSelStart, m_nSelEnd);
            InsertQuickEntry(text);
            UpdateData(FALSE);
        }
    }
    db.Close();
}

// TRUE means the key is used up; FALSE lets it go on to the control. The cases edit
// m_strTranslation, loaded once before the switch, and caretToEnd writes it back.
BOOL CAddEntryDlg::HandleKey(UINT vk, BOOL shift, BOOL ctrl) {
    int start = 0, end = 0;
    const DWORD sel = m_cbTranslation.GetEditSel();
    start = LOWORD(sel);
    end = HIWORD(sel);
    const BOOL selection = start != end;
    UpdateData(TRUE);
    auto caretToEnd = [this] {
        UpdateData(FALSE);
        const int len = m_strTranslation.GetLength();
        SetTranSel(len, len);
    };
    switch (vk) {
    case VK_RETURN:
        if (shift) {
            if (!selection) return FALSE;
            CloseTranslationList();
            SetTranSel(0, 0);
            return TRUE;
        }
        // In a twin dialog Ctrl+Enter falls through to the tests below and acts like plain Enter.
        if (ctrl && !m_bTwin) {
            OnBtnAddAndClear();
            return TRUE;
        }
        // Enter works in stages: with a selection it only moves the caret to the end, with the
        // list open it closes the list, and otherwise it confirms the dialog.
        if (selection) {
            CloseTranslationList();
            SetTranSel(m_strTranslation.GetLength(), m_strTranslation.GetLength());
            return TRUE;
        }
        if (m_cbTranslation.GetDroppedState())
            CloseTranslationList();
        else
            OnOK();
        return TRUE;
    case VK_BACK: {
        m_bTyping = 0;
        // Read before the list is closed, because the choice below depends on whether it was open.
        const BOOL dropped = m_cbTranslation.GetDroppedState();
        CloseTranslationList();
        if (IsTranslationFocus() && selection) {
            if (dropped)
                m_strTranslation = m_strTranslation.Left(start);
            else if (!m_strTranslation.IsEmpty())
                m_strTranslation.Delete(m_strTranslation.GetLength() - 1);
            caretToEnd();
            return TRUE;
        }
        return FALSE;
    }
    case VK_DELETE:
        m_bTyping = 0;
        if (m_cbTranslation.GetDroppedState()) {
            CloseTranslationList();
            // The list is closed and the selection put back first; the control then does the
            // deleting itself, as FALSE is returned.
            SetTranSel(start, end);
        }
        return FALSE;
    case VK_SPACE:
        if (shift && selection) {
            // Applies to the whole translation; the selection only decides whether the key has
            // this meaning.
            m_strTranslation = wordhoard::ReplaceBlanks(m_strTranslation, "");
            caretToEnd();
            return TRUE;
        }
        if (!shift && selection && !m_cbTranslation.GetDroppedState()) {
            m_strTranslation += " ";
            caretToEnd();
            return TRUE;
        }
        return FALSE;
    case '6':
        if (shift && selection) {
            m_strTranslation = wordhoard::ReplaceBlanks(m_strTranslation, "^");
            caretToEnd();
            return TRUE;
        }
        // Leaves the switch instead of returning, so Ctrl+6 still reaches the marker keys below.
        break;
    case wordhoard::kVkMinus:
        if (selection) {
            m_strTranslation = wordhoard::ReplaceBlanks(m_strTranslation, "-");
            caretToEnd();
            return TRUE;
        }
        return FALSE;
    case VK_F4: OnButtonQEntry(); return TRUE;
    case VK_F5: OnButtonEditList(); return TRUE;
    case VK_F9:
        UpdateData(TRUE);
        SpellCheck();
        return TRUE;
    default: break;
    }
    if (!ctrl) return FALSE;
    // Ctrl with 4, 5 or 9 does the same as F4, F5 or F9; any other Ctrl key is left to
    // RunMarkerKey, whose answer decides whether it is used up.
    switch (vk) {
    case '4': OnButtonQEntry(); return TRUE;
    case '5': OnButtonEditList(); return TRUE;
    case '9':
        UpdateData(TRUE);
        SpellCheck();
        return TRUE;
    default: return wordhoard::RunMarkerKey(*this, vk);
    }
}

BOOL CAddEntryDlg::PreTranslateMessage(MSG* pMsg) {
    // Keys and clicks of a dialog opened above this one are not this dialog's.
    CWnd* target = CWnd::FromHandle(pMsg->hwnd);
    if (target == nullptr || target->GetTopLevelParent() != this) return CDialog::PreTranslateMessage(pMsg);
    const BOOL onTranslation = m_cbTranslation.GetSafeHwnd() && pMsg->hwnd == m_cbTranslation.GetSafeHwnd();
    if (onTranslation && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_LBUTTONDOWN ||
                          pMsg->message == WM_LBUTTONUP)) {
        // Taken before the message is dispatched, so this is the selection as it stood before the
        // key or click. The insertions fall back on it once a dialog or another control has had
        // the focus.
        const DWORD sel = m_cbTranslation.GetEditSel();
        m_nSelStart = LOWORD(sel);
        m_nSelEnd = HIWORD(sel);
    }
    // The extended keyboard interface: Down drops the list.
    if (pMsg->message == WM_KEYDOWN && onTranslation && pMsg->wParam == VK_DOWN && !m_cbTranslation.GetDroppedState() &&
        m_cbTranslation.GetCount() > 0) {
        m_cbTranslation.ShowDropDown(TRUE);
        return TRUE;
    }
    if (pMsg->message == WM_RBUTTONDOWN && onTranslation) {
        // The casts to short keep the sign: a coordinate word of 0xFFFB is -5, not 65531.
        ShowPopupMenu(CPoint(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))));
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd != GetSafeHwnd()) {
        // Set before HandleKey runs, so that Backspace and Delete can clear it again for the same
        // key press.
        m_bTyping = 1;
        // GetKeyState is negative while the key is held down.
        const BOOL shift = GetKeyState(VK_SHIFT) < 0;
        const BOOL ctrl = GetKeyState(VK_CONTROL) < 0;
        if (HandleKey(static_cast<UINT>(pMsg->wParam), shift, ctrl)) return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
