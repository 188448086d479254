// The Add Entry dialog's spelling check of the translation and the checked tag texts.
#include "dialogs/AddEntryDlg.h"

#include "WordhoardRes.h"
#include "dialogs/SpellWords.h"
#include "spell/SpellChecker.h"

namespace wordhoard {

// Text with a brace or a tilde is skipped, as is text with a closing bracket somewhere after the
// first opening one. "a [b] c" is skipped, but "a] b [c" is checked, because the search for ']'
// starts behind '['.
BOOL SkipsSpellCheck(const CString& text) {
    if (text.Find('{') >= 0 || text.Find('~') >= 0) return TRUE;
    const int open = text.Find('[');
    return open >= 0 && text.Find(']', open + 1) >= 0;
}

// Checks the words between spaces one by one and returns 0 if the user stops, else 1. lastResult
// is overwritten for each word, so the caller gets the result of the final one.
int SpellCheckWords(CSpellChecker& checker, CString& text, int& lastResult) {
    CString work = text;
    work.Replace('^', ' ');
    int p = -1;
    do {
        const int s = p + 1;
        p = work.Find(' ', s);
        const CString prefix = work.Left(s);
        const CString word = p < 0 ? work.Mid(s) : work.Mid(s, p - s);
        const CString rest = p < 0 ? CString() : work.Mid(p);
        CString suggestion;
        lastResult = checker.CheckWord(word, suggestion, 1);
        if (lastResult & 1) {
            CString replacement = suggestion;
            switch (checker.ShowSuggestionDlg(word, replacement, nullptr, 0, 0, 0)) {
            case 0:
                text = prefix + replacement + rest;
                work = text;
                // Moves p back onto the space behind the word. In "teh cat" p is 3; replacing
                // "teh" by "that" makes it 4, so the next word starts at 5 and the replacement is
                // not checked again.
                if (p >= 0) p += replacement.GetLength() - word.GetLength();
                break;
            case 1: checker.Ignore(word); break;
            case 2: checker.Add(word); break;
            // Stopping keeps the replacements already made in text.
            case -1: return 0;
            default: break;
            }
        }
    } while (p >= 0);
    return 1;
}

}  // namespace wordhoard

void CAddEntryDlg::OnButtonSpellCheck() {
    UpdateData(TRUE);
    SpellCheck();
}

int CAddEntryDlg::SpellCheck() {
    // Taken before the exchange, which overwrites the member with the box's text. The caller's
    // value is what gets checked, so the button handler exchanges first.
    const CString work = m_strTranslation;
    CSpellChecker checker;
    UpdateData(TRUE);
    int start = 0, end = 0;
    GetTranEditSel(start, end);
    if (wordhoard::SkipsSpellCheck(work)) return 1;
    int last = 0;
    m_strTranslation = work;
    if (!wordhoard::SpellCheckWords(checker, m_strTranslation, last)) {
        GotoDlgCtrl(&m_cbTranslation);
        return 0;
    }
    // The two arrays run in parallel: a tag and its edit box share an index. The order differs
    // from that of ETag, so i itself is not a tag number.
    const int order[] = {tagS, tagZ, tagG, tagD, tagR, tagGS, tagRS, tagGZ, tagRZ};
    const int edits[] = {IDC_AE_EDIT_S, IDC_AE_EDIT_Z, IDC_AE_EDIT_G, IDC_AE_EDIT_D, IDC_AE_EDIT_R,
                         IDC_AE_EDIT_GS, IDC_AE_EDIT_RS, IDC_AE_EDIT_GZ, IDC_AE_EDIT_RZ};
    for (int i = 0; i < 9; ++i) {
        if (!TagCheck(order[i])) continue;
        if (!wordhoard::SpellCheckWords(checker, TagText(order[i]), last)) {
            if (CWnd* box = GetDlgItem(edits[i])) GotoDlgCtrl(box);
            return 0;
        }
    }
    // Shows the corrected texts; the selection saved at the start is set again afterwards because
    // rewriting the box loses it.
    UpdateData(FALSE);
    SetTranSel(start, end);
    if (m_bTwin) {
        if (checker.GetConfirm()) AfxMessageBox("Spellcheck is complete!", MB_OK);
    } else if (last == 0 && m_lblSpelling.GetSafeHwnd()) {
        m_lblSpelling.ShowWindow(SW_SHOW);
    }
    return 1;
}
