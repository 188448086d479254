/*
 * Splits a conflict text into five choices, lets the user edit each in its own box and joins them
 * again. SetConflict is called before the dialog runs and GetConflict after it. Both work on the
 * five string members, which the exchange links to the boxes. After Cancel the members still hold
 * what SetConflict stored, as no exchange back takes place.
 */
#include "dialogs/EditConflictDlg.h"

#include "WordhoardRes.h"

namespace {

const CDialogTemplateRegistration g_template(IDD_EDIT_CONFLICT,
                                             CDialogTemplate("Edit Conflict", 261, 109)
                                                 // 15 units: a line of the boxes' bold font with
                                                 // its descenders, inside the frame
                                                 .Edit(IDC_CONFLICT_CHOICE1, 7, 7, 247, 15, ES_AUTOHSCROLL)
                                                 .Edit(IDC_CONFLICT_CHOICE2, 7, 23, 247, 15, ES_AUTOHSCROLL)
                                                 .Edit(IDC_CONFLICT_CHOICE3, 7, 39, 247, 15, ES_AUTOHSCROLL)
                                                 .Edit(IDC_CONFLICT_CHOICE4, 7, 55, 247, 15, ES_AUTOHSCROLL)
                                                 .Edit(IDC_CONFLICT_CHOICE5, 7, 71, 247, 15, ES_AUTOHSCROLL)
                                                 .DefPushButton("O&K", IDOK, 148, 91, 50, 14)
                                                 .PushButton("Cancel", IDCANCEL, 204, 91, 50, 14));

}  // namespace

BEGIN_MESSAGE_MAP(CEditConflictDlg, CDialog)
END_MESSAGE_MAP()

CEditConflictDlg::CEditConflictDlg(CWnd* pParent) : CDialog(IDD_EDIT_CONFLICT, pParent) {}

// The index given to GetTextFromConflict starts at 0, so index 0 fills the first choice. All five
// members are overwritten, which clears out an earlier conflict.
void CEditConflictDlg::SetConflict(CString strText) {
    CString* choices[] = {&m_strChoice1, &m_strChoice2, &m_strChoice3, &m_strChoice4, &m_strChoice5};
    for (int n = 0; n < 5; ++n) *choices[n] = CStringRules::GetTextFromConflict(strText, n);
}

CString CEditConflictDlg::GetConflict() const {
    return CStringRules::MakeConflictString(m_strChoice1, m_strChoice2, m_strChoice3, m_strChoice4, m_strChoice5);
}

// Returns the number, from 2 to 5, of the first empty box after a filled first one, or 0 if there
// is no such box or the first is itself empty. With "there" and "their" filled, n is 1 at the
// third choice and the result is 3.
int CEditConflictDlg::FocusChoice() const {
    if (m_strChoice1.IsEmpty()) return 0;
    const CString* later[] = {&m_strChoice2, &m_strChoice3, &m_strChoice4, &m_strChoice5};
    for (int n = 0; n < 4; ++n)
        if (later[n]->IsEmpty()) return n + 2;
    return 0;
}

void CEditConflictDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFLICT_CHOICE5, m_edtChoice5);
    DDX_Control(pDX, IDC_CONFLICT_CHOICE3, m_edtChoice3);
    DDX_Control(pDX, IDC_CONFLICT_CHOICE2, m_edtChoice2);
    DDX_Control(pDX, IDC_CONFLICT_CHOICE1, m_edtChoice1);
    DDX_Control(pDX, IDC_CONFLICT_CHOICE4, m_edtChoice4);
    DDX_Text(pDX, IDC_CONFLICT_CHOICE1, m_strChoice1);
    DDX_Text(pDX, IDC_CONFLICT_CHOICE2, m_strChoice2);
    DDX_Text(pDX, IDC_CONFLICT_CHOICE3, m_strChoice3);
    DDX_Text(pDX, IDC_CONFLICT_CHOICE4, m_strChoice4);
    DDX_Text(pDX, IDC_CONFLICT_CHOICE5, m_strChoice5);
}

BOOL CEditConflictDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Kept as a member because the five boxes use the font's handle without owning it.
    m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    CEdit* boxes[] = {&m_edtChoice1, &m_edtChoice2, &m_edtChoice3, &m_edtChoice4, &m_edtChoice5};
    for (CEdit* box : boxes) box->SetFont(&m_font);
    const int focus = FocusChoice();
    // TRUE lets the dialog manager focus the first control, which is the first choice; this serves
    // both an empty conflict and a full one.
    if (focus == 0) return TRUE;
    // The box number counts from 1 and the array from 0. GotoDlgCtrl sets the focus itself, so
    // FALSE must be returned or the dialog manager would move it back to the first box.
    GotoDlgCtrl(boxes[focus - 1]);
    return FALSE;
}
