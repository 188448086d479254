/*
 * Turns key presses, key releases and one timer into four re-casing commands. The hot keys act at
 * once in OnKeyDown; Shift taps are counted in OnKeyUp and acted on when the timer runs out. Each
 * command goes through Recase(), which reads the host's text, changes it and puts it back.
 * m_nShiftTimer is both the timer's id and the sign that taps are being counted.
 */
#include "textrules/KRComboBoxKeys.h"

#include "textrules/StringRules.h"

namespace {
char ToggleCase(char c) { return (c >= 'a' && c <= 'z') ? AfxAsciiUpper(c) : AfxAsciiLower(c); }
}  // namespace

// The selection is put back afterwards because replacing the text may move the caret. It is saved
// before the change runs, which CapCursorLetter relies on to find the caret.
template <class Change>
void CKRComboBoxKeys::Recase(Change change) {
    CString text = m_host.GetEditText();
    if (text.IsEmpty()) return;
    SaveEditSel();
    change(text);
    m_host.SetEditText(text);
    RestoreEditSel();
}

void CKRComboBoxKeys::CapFirstLetter() {
    Recase([](CString& text) { text.SetAt(0, ToggleCase(text[0])); });
}

void CKRComboBoxKeys::CapCursorLetter() {
    Recase([this](CString& text) {
        const int caret = LOWORD(m_dwEditSel);
        if (caret < text.GetLength()) text.SetAt(caret, ToggleCase(text[caret]));
    });
}

void CKRComboBoxKeys::CapAllLetters() {
    Recase([](CString& text) {
        bool anyLower = false;
        for (int i = 0; i < text.GetLength(); ++i)
            if (CStringRules::IsLower(text[i])) anyLower = true;
        if (anyLower) {
            text.MakeUpper();
            return;
        }
        text.MakeLower();
        // "SO I AM" is lowered to "so i am"; the match at 2 puts the capital back at 3.
        int k = text.Find(" i ");
        if (k < 0) k = text.Find(" i'");
        if (k >= 0) text.SetAt(k + 1, 'I');
    });
}

void CKRComboBoxKeys::CapFirstLetters() {
    Recase([](CString& text) {
        CString word;
        bool lowering = false;
        for (int pos = 0, end; (end = CStringRules::GetNextWord(text, pos, word)) != -1; pos = end) {
            if (CStringRules::IsUpper(word[0]) && !IsCapException(word, 0)) lowering = true;
        }
        const int upper = lowering ? 0 : 1;
        for (int pos = 0, end; (end = CStringRules::GetNextWord(text, pos, word)) != -1; pos = end) {
            // The first word is changed at its own first letter, past any opening quote or parenthesis.
            const int from = pos == 0 ? end - word.GetLength() : pos;
            if (!IsCapException(word, upper)) CStringRules::CapFirst(text, upper, from);
        }
    });
}

int CKRComboBoxKeys::IsCapException(CString word, int capitalising) {
    if (capitalising) {
        for (const char* small : {"of", "for", "and", "the", "to", "a", "an", "but", "in", "by", "is", "was"})
            if (word == small) return 1;
        return 0;
    }
    return (word == "I" || word == "I'll" || CStringRules::IsAllUpper(word)) ? 1 : 0;
}

BOOL CKRComboBoxKeys::OnKeyDown(UINT vk, BOOL ctrlHeld) {
    // Comes before the tap counting, so Shift handled here together with Ctrl starts no timer.
    if (m_bCtrlShift && ctrlHeld && vk == VK_SHIFT) {
        CapCursorLetter();
        return TRUE;
    }
    if (m_bShift) {
        if (vk == VK_SHIFT) {
            if (!m_nShiftTimer) {
                m_nShiftTimer = kShiftTimerId;
                m_host.StartTimer(kShiftTimerId, kShiftTimerMs);
                m_nShiftTaps = 0;
            }
        } else if (m_nShiftTimer) {
            // Another key during the wait means Shift was used for typing, so the taps are
            // dropped.
            m_host.StopTimer(m_nShiftTimer);
            m_nShiftTimer = 0;
            m_nShiftTaps = 0;
        }
    }
    if (ctrlHeld) {
        if (vk == '6' && m_bCtrl6) return CapFirstLetter(), TRUE;
        if (vk == '7' && m_bCtrl7) return CapFirstLetters(), TRUE;
        if (vk == '8' && m_bCtrl8) return CapAllLetters(), TRUE;
    }
    if (vk == VK_F6 && m_bF6) return CapFirstLetter(), TRUE;
    if (vk == VK_F7 && m_bF7) return CapFirstLetters(), TRUE;
    if (vk == VK_F8 && m_bF8) return CapAllLetters(), TRUE;
    return FALSE;
}

BOOL CKRComboBoxKeys::OnKeyUp(UINT vk) {
    if (vk == VK_SHIFT && m_bShift && m_nShiftTimer) {
        ++m_nShiftTaps;
        return TRUE;
    }
    return FALSE;
}

void CKRComboBoxKeys::OnTimer(UINT_PTR id) {
    if (id != m_nShiftTimer || !m_nShiftTimer) return;
    m_host.StopTimer(m_nShiftTimer);
    m_nShiftTimer = 0;
    if (!m_bShift) return;
    // No taps, with Shift still held down, or more than three change nothing.
    switch (m_nShiftTaps) {
    case 1: CapFirstLetter(); break;
    case 2: CapFirstLetters(); break;
    case 3: CapAllLetters(); break;
    default: break;
    }
}
