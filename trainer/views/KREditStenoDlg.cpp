/*
 * Lets the user edit one stroke in a steno control, or enter a new one and choose on which side of
 * the current outline it goes. The caller sets the members before the dialog runs, data exchange
 * carries them to the controls and back, and OnOK accepts only a text that is not blank.
 */
#include "KREditStenoDlg.h"

#include "ui/dialog.h"

namespace {

CDialogTemplate EditStenoTemplate()
{
    CDialogTemplate t("Edit Steno", 200, 86);
    t.Style(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.OleControl(CChordpad::kClassID, IDC_EDIT_STENO_OUTLINE, 7, 7, 128, 40, WS_TABSTOP,
                 {{"MaxStrokes", "1"}, {"BorderStyle", "3"}});
    t.DefPushButton("OK", IDOK, 143, 7, 50, 14);
    t.PushButton("Cancel", IDCANCEL, 143, 25, 50, 14);
    // WS_GROUP starts the radio group here and the next button joins it, so DDX_Radio yields 0 for
    // before and 1 for after.
    t.RadioButton("Insert &Before Current Outline", IDC_INSERT_BEFORE, 7, 54, 150, 10,
                  BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    t.RadioButton("Insert &After Current Outline", IDC_INSERT_AFTER, 7, 68, 150, 10, BS_AUTORADIOBUTTON);
    return t;
}

const CDialogTemplateRegistration g_editStenoDlg(IDD_EDIT_STENO, EditStenoTemplate());

}  // namespace

CKREditStenoDlg::CKREditStenoDlg(int bInsertMode, CWnd* pParent)
    : CDialog(IDD_EDIT_STENO, pParent), m_bInsertMode(bInsertMode)
{
}

BOOL CKREditStenoDlg::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_ctlSteno; the control cannot be used
    // before it.
    CDialog::OnInitDialog();
    m_ctlSteno.SetMaxStrokes(1);
    m_ctlSteno.SetStenoKeyboardLayout(m_nStenoLayout);
    m_ctlSteno.SetSteno(m_strSteno);
    if (m_bInsertMode) {
        SetWindowText("Insert Steno");
    } else {
        for (UINT id : {IDC_INSERT_BEFORE, IDC_INSERT_AFTER})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
        // Without the choice the dialog ends below the outline, with the margin it has at the left.
        if (CWnd* outline = GetDlgItem(IDC_EDIT_STENO_OUTLINE)) {
            CRect rcOutline, rcClient, rcWindow;
            outline->GetWindowRect(&rcOutline);
            ScreenToClient(&rcOutline);
            GetClientRect(&rcClient);
            GetWindowRect(&rcWindow);
            // In pixels: a client height of 140 with the outline ending at 76 and starting 11 from
            // the left leaves 53 to cut off. The window loses the same amount, since its caption
            // and borders stay as they are.
            const int spare = rcClient.Height() - (rcOutline.bottom + rcOutline.left);
            if (spare > 0)
                SetWindowPos(nullptr, 0, 0, rcWindow.Width(), rcWindow.Height() - spare,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    m_ctlSteno.SetFocus();
    return FALSE;
}

void CKREditStenoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT_STENO_OUTLINE, m_ctlSteno);
    DDX_OCText(pDX, IDC_EDIT_STENO_OUTLINE, 2, m_strSteno);
    DDX_Radio(pDX, IDC_INSERT_BEFORE, m_nInsertAfter);
}

void CKREditStenoDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strSteno.Trim();
    if (m_strSteno.IsEmpty())
        return;
    // CDialog::OnOK would exchange the data again and overwrite the trimmed text.
    EndDialog(IDOK);
}
