/*
 * Shows a grid of buttons and reports which one was picked, by click or by a bare letter key. Both
 * routes end in Pick: the message map leads clicks there through the small handlers, and
 * PreTranslateMessage leads keys there through CodeOfKey. The caller reads m_nQuickEntry after the
 * dialog has closed; nothing is applied to a translation here.
 */
#include "dialogs/QuickEntryList.h"

#include "WordhoardRes.h"

namespace {

CDialogTemplate QuickEntryTemplate() {
    CDialogTemplate t("Quick Entry List", 305, 70);
    const struct {
        const char* caption;
        int id;
    } rows[3][5] = {{{"&Colloquy", IDC_QE_COLLOQUY},
                     {"&Answer", IDC_QE_ANSWER},
                     {"&Question", IDC_QE_QUESTION},
                     {"B&y", IDC_QE_BY},
                     {"&Paren", IDC_QE_PAREN}},
                    {{"&Bold", IDC_QE_BOLD},
                     {"&Italics", IDC_QE_ITALICS},
                     {"&Underline", IDC_QE_UNDERLINE},
                     {"Subscrip&t", IDC_QE_SUBSCRIPT},
                     {"Supe&rscript", IDC_QE_SUPERSCRIPT}},
                    {{"&Special Char", IDC_QE_SPECIAL_CHAR}, {"Boo&kmark", IDC_QE_BOOKMARK}, {}, {}, {"Cancel", IDCANCEL}}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            // The {} cells have a null caption and leave a gap, which keeps Cancel in the last
            // column.
            if (!rows[r][c].caption) continue;
            // Columns are 59 units apart and rows 19, so Cancel (r = 2, c = 4) starts at 243, 45
            // and ends at 293, 59, inside the 305 by 70 dialog.
            const int x = 7 + c * 59, y = 7 + r * 19;
            if (r == 0 && c == 0)
                t.DefPushButton(rows[r][c].caption, rows[r][c].id, x, y, 50, 14);
            else
                t.PushButton(rows[r][c].caption, rows[r][c].id, x, y, 50, 14);
        }
    return t;
}
// Built during static initialization, under the id the constructor passes to CDialog.
const CDialogTemplateRegistration g_template(IDD_QUICK_ENTRY_LIST, QuickEntryTemplate());

}  // namespace

// Cancel needs no line here, as CDialog handles IDCANCEL; m_nQuickEntry then keeps its -1.
BEGIN_MESSAGE_MAP(CKRQuickEntryList, CDialog)
    ON_BN_CLICKED(IDC_QE_COLLOQUY, &CKRQuickEntryList::OnColloquy)
    ON_BN_CLICKED(IDC_QE_ANSWER, &CKRQuickEntryList::OnAnswer)
    ON_BN_CLICKED(IDC_QE_QUESTION, &CKRQuickEntryList::OnQuestion)
    ON_BN_CLICKED(IDC_QE_BY, &CKRQuickEntryList::OnBy)
    ON_BN_CLICKED(IDC_QE_PAREN, &CKRQuickEntryList::OnParen)
    ON_BN_CLICKED(IDC_QE_BOLD, &CKRQuickEntryList::OnBold)
    ON_BN_CLICKED(IDC_QE_ITALICS, &CKRQuickEntryList::OnItalic)
    ON_BN_CLICKED(IDC_QE_UNDERLINE, &CKRQuickEntryList::OnUnderline)
    ON_BN_CLICKED(IDC_QE_SUBSCRIPT, &CKRQuickEntryList::OnSubscript)
    ON_BN_CLICKED(IDC_QE_SUPERSCRIPT, &CKRQuickEntryList::OnSuperscript)
    ON_BN_CLICKED(IDC_QE_SPECIAL_CHAR, &CKRQuickEntryList::OnSpecialChar)
    ON_BN_CLICKED(IDC_QE_BOOKMARK, &CKRQuickEntryList::OnBookmark)
END_MESSAGE_MAP()

CKRQuickEntryList::CKRQuickEntryList(CWnd* pParent) : CDialog(IDD_QUICK_ENTRY_LIST, pParent) {}

// Virtual-key codes of letters equal their capitals, so Shift and Caps Lock make no difference.
// The letters must stay in step with the "&" mnemonics in the template's captions.
int CKRQuickEntryList::CodeOfKey(UINT vk) {
    switch (vk) {
    case 'C': return qeColloquy;
    case 'A': return qeAnswer;
    case 'Q': return qeQuestion;
    case 'Y': return qeBy;
    case 'P': return qeParen;
    case 'B': return qeBold;
    case 'I': return qeItalic;
    case 'U': return qeUnderline;
    case 'T': return qeSubscript;
    case 'R': return qeSuperscript;
    case 'S': return qeSpecialChar;
    case 'K': return qeBookmark;
    default: return -1;
    }
}

// The code is stored before OnOK closes the dialog, so it is in place when the caller sees IDOK.
void CKRQuickEntryList::Pick(int nCode) {
    m_nQuickEntry = nCode;
    CDialog::OnOK();
}

void CKRQuickEntryList::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CKRQuickEntryList::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        const int code = CodeOfKey(static_cast<UINT>(pMsg->wParam));
        // Code 0 is a real item (Colloquy), so the test is for >= 0.
        if (code >= 0) {
            Pick(code);
            return TRUE;  // the dialog has ended; the key goes no further
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CKRQuickEntryList::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}
