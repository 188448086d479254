/*
 * Asks for one line of text and reshapes it by key. PreTranslateMessage sees the edit box's key
 * presses before the box does, and either handles them or passes them on. The handlers share one
 * cycle: UpdateData(TRUE) reads the box into m_strText, the text is changed there, and
 * SetWindowText writes it back. Whether text is selected decides what several keys do, so the
 * handlers take care where they leave the caret.
 */
#include "KRGeneralDlg.h"

#include "spell/SpellChecker.h"

#include <cctype>

namespace {

constexpr UINT kVkMinus = 0xBD;

const CDialogTemplate& GeneralTemplate()
{
    // Built on first call and kept in a function-local static, so the reference returned stays
    // valid for the registration below, whatever the order of static initialisation.
    static const CDialogTemplate t = CDialogTemplate("General", 262, 66)
                                         .LText("", IDC_TESS_GENERAL_PROMPT, 7, 7, 248, 10)
                                         .Edit(IDC_TESS_GENERAL_EDIT, 7, 19, 248, 16, WS_TABSTOP | ES_AUTOHSCROLL)
                                         .DefPushButton("O&K", IDOK, 72, 44, 50, 14)
                                         .PushButton("Cancel", IDCANCEL, 140, 44, 50, 14);
    return t;
}
const CDialogTemplateRegistration kRegistration(IDD_TESS_GENERAL, GeneralTemplate());

char ToggleCase(char c)
{
    // The character functions are undefined for negative values, and a plain char above 127 may be
    // negative, hence the cast. Digits and punctuation come back unchanged.
    const auto u = static_cast<unsigned char>(c);
    return std::islower(u) ? static_cast<char>(std::toupper(u)) : static_cast<char>(std::tolower(u));
}

char Shift(char c, bool bRaise)
{
    const auto u = static_cast<unsigned char>(c);
    return static_cast<char>(bRaise ? std::toupper(u) : std::tolower(u));
}

bool IsJoiningWord(const CString& w)
{
    // The comparison is exact and case-sensitive: "the" is a joining word, "The" is not.
    static const char* const kWords[] = {"of", "for", "and", "the", "to", "a", "an", "but", "in", "by", "is", "was"};
    for (const char* k : kWords)
        if (w == k)
            return true;
    return false;
}

}  // namespace

CKRGeneralDlg::CKRGeneralDlg(CWnd* pParent) : CDialog(IDD_TESS_GENERAL, pParent) {}

void CKRGeneralDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TESS_GENERAL_EDIT, m_edit);
    DDX_Text(pDX, IDC_TESS_GENERAL_EDIT, m_strText);
    DDX_Text(pDX, IDC_TESS_GENERAL_PROMPT, m_strPrompt);
}

BOOL CKRGeneralDlg::OnInitDialog()
{
    // The base call attaches m_edit and fills the box from m_strText, so the font and the
    // selection can be set only after it. m_font is a member because the control uses the font
    // without owning it.
    CDialog::OnInitDialog();
    if (!m_font.IsCreated())
        m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    m_edit.SetFont(&m_font, TRUE);
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
    m_edit.SetFocus();
    m_edit.SetSel(0, -1);
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
    return FALSE;
}

void CKRGeneralDlg::RefillCaretToEnd()
{
    m_edit.SetWindowText(m_strText);
    const int n = m_strText.GetLength();
    m_edit.SetSel(n, n);
}

// Returning TRUE swallows the key before it is translated, so no character message follows and the
// box types nothing itself. A key that breaks out of the switch reaches the box as usual.
BOOL CKRGeneralDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || m_edit.GetSafeHwnd() == nullptr || pMsg->hwnd != m_edit.GetSafeHwnd())
        return CDialog::PreTranslateMessage(pMsg);
    UpdateData(TRUE);
    int nStart = 0, nEnd = 0;
    m_edit.GetSel(nStart, nEnd);
    // Any non-empty selection counts, while the cases below change the whole of m_strText, not the
    // selected part.
    const bool bSelected = nStart != -1 && nStart != nEnd;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bCtrl = GetKeyState(VK_CONTROL) < 0;
    const UINT vk = static_cast<UINT>(pMsg->wParam);

    switch (vk) {
    case VK_RETURN:
        if (bShift) {
            if (!bSelected)
                break;
            m_edit.SetSel(0, 0);
            return TRUE;
        }
        // With text selected, Enter just drops the selection; the next Enter accepts. An empty box
        // cannot hold a selection, so there the first Enter closes the dialog.
        if (bSelected)
            RefillCaretToEnd();
        else
            OnOK();
        return TRUE;
    case VK_SPACE:
        if (!bSelected)
            break;
        if (bShift)
            m_strText.Remove(' ');
        else
            m_strText += ' ';
        RefillCaretToEnd();
        return TRUE;
    case VK_BACK:
        if (!bSelected)
            break;
        if (!m_strText.IsEmpty())
            m_strText.Delete(m_strText.GetLength() - 1);
        // The caret at the end leaves nothing selected, so the next key is ordinary editing: with
        // "ab cd" selected, Backspace gives "ab c" and the one after it is left to the edit box.
        RefillCaretToEnd();
        return TRUE;
    case '6':
        if (bShift && bSelected) {
            m_strText.Replace(' ', '^');
            RefillCaretToEnd();
            return TRUE;
        }
        if (bCtrl) {
            CapCurrentLetter();
            return TRUE;
        }
        break;
    case kVkMinus:
        if (!bSelected)
            break;
        m_strText.Replace(' ', '-');
        RefillCaretToEnd();
        return TRUE;
    case '7':
    case '8':
    case '9':
        // A digit without Ctrl must stay typeable, so it breaks out here; the function keys enter
        // below this test.
        if (!bCtrl)
            break;
        [[fallthrough]];
    case VK_F7:
    case VK_F8:
    case VK_F9:
        if (vk == '7' || vk == VK_F7)
            CapFirstLetters();
        else if (vk == '8' || vk == VK_F8)
            CapWholeEntry();
        else
            SpellCheck();
        return TRUE;
    case VK_F6:
        CapCurrentLetter();
        return TRUE;
    default: break;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CKRGeneralDlg::CapCurrentLetter()
{
    UpdateData(TRUE);
    int nStart = 0, nEnd = 0;
    m_edit.GetSel(nStart, nEnd);
    const int n = m_strText.GetLength();
    if (n > 0) {
        // A bare caret toggles the character to its right and does nothing at the end of the text.
        // A selection counts only if it covers the whole entry, and then toggles the first
        // character. The old selection is put back because SetWindowText resets it, so pressing
        // again undoes the change.
        if (nStart == nEnd && nStart >= 0 && nStart < n)
            m_strText.SetAt(nStart, ToggleCase(m_strText[nStart]));
        else if (nStart == 0 && nEnd == n)
            m_strText.SetAt(0, ToggleCase(m_strText[0]));
    }
    m_edit.SetWindowText(m_strText);
    m_edit.SetSel(nStart, nEnd);
}

CString CKRGeneralDlg::CapitaliseFirstLetters(const CString& text)
{
    CString s = text;
    const int n = s.GetLength();
    if (n == 0)
        return s;
    // Taken before the first character changes, since it sets the direction for the whole text.
    // "the cat in the hat" becomes "The Cat in the Hat"; run again, the leading "T" turns it back
    // into "the cat in the hat".
    const bool bRaise = std::islower(static_cast<unsigned char>(s[0])) != 0;
    s.SetAt(0, Shift(s[0], bRaise));
    for (int i = 0; i < n; ++i) {
        if (s[i] != ' ' || i + 1 >= n)
            continue;
        const int nWord = i + 1;
        const int nNextSpace = s.Find(' ', nWord);
        if (nNextSpace >= 0 && IsJoiningWord(s.Mid(nWord, nNextSpace - nWord)))
            continue;
        s.SetAt(nWord, Shift(s[nWord], bRaise));
    }
    return s;
}

void CKRGeneralDlg::CapFirstLetters()
{
    UpdateData(TRUE);
    m_strText = CapitaliseFirstLetters(m_strText);
    m_edit.SetWindowText(m_strText);
}

void CKRGeneralDlg::CapWholeEntry()
{
    UpdateData(TRUE);
    // The first two letters decide: "Smith" becomes "SMITH", then "smith", then "SMITH" again. A
    // single character is always raised.
    const bool bLower = m_strText.GetLength() > 1 && std::isupper(static_cast<unsigned char>(m_strText[0])) &&
                        std::isupper(static_cast<unsigned char>(m_strText[1]));
    if (bLower)
        m_strText.MakeLower();
    else
        m_strText.MakeUpper();
    m_edit.SetWindowText(m_strText);
}

int CKRGeneralDlg::SpellCheck()
{
    UpdateData(TRUE);
    // Hard spaces separate words for the check only; a replacement touches its word alone.
    CString words = m_strText;
    // One character replaces one, so offsets in words and m_strText agree. Splicing a replacement
    // into both keeps it so: in "wich^one", "which" moves nSpace from 4 to 5 and the next word
    // starts at 6.
    words.Replace('^', ' ');
    CSpellChecker checker;
    int nPos = 0;
    while (nPos <= words.GetLength()) {
        int nSpace = words.Find(' ', nPos);
        if (nSpace < 0)
            nSpace = words.GetLength();
        const CString word = words.Mid(nPos, nSpace - nPos);
        if (!word.IsEmpty()) {
            CString replacement;
            const int nCheck = checker.CheckWord(word, replacement, 1);
            if (nCheck > 0 && (nCheck & 1)) {
                CString chosen = replacement;
                switch (checker.ShowSuggestionDlg(word, chosen, nullptr, 0, 0, 0)) {
                case 0:
                    m_strText = m_strText.Left(nPos) + chosen + m_strText.Mid(nSpace);
                    words = words.Left(nPos) + chosen + words.Mid(nSpace);
                    nSpace = nPos + chosen.GetLength();
                    break;
                case 1: checker.Ignore(word); break;
                case 2: checker.Add(word); break;
                // Leaving here skips the final SetWindowText, so replacements made so far do not
                // reach the box, and the next UpdateData(TRUE) overwrites them in m_strText.
                case -1: m_edit.SetFocus(); return 0;
                default: break;
                }
            }
        }
        nPos = nSpace + 1;
    }
    m_edit.SetWindowText(m_strText);
    if (checker.GetConfirm())
        MessageBox("Spellcheck is complete!");
    return 1;
}
