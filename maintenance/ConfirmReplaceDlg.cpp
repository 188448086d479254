/*
 * Shows one pending replacement and hands the edited text and flags back through public members.
 * The steno, the old and new English and both flag words must be filled in before the dialog
 * opens: OnInitDialog joins the old values into one display line, and DoDataExchange moves the new
 * ones between members and controls. Yes and No both record their answer and leave through OnOK,
 * which reads the controls back. Cancel ends the dialog without reading them.
 */
#include "ConfirmReplaceDlg.h"

#include "afx/profile.h"
#include "tran/TranFlags.h"

namespace {

const CDialogTemplateRegistration g_template(
    IDD_CONFIRM_REPLACE,
    CDialogTemplate("Replace Entry", 300, 168)
        .LText("Replace entry?", -1, 7, 7, 200, 8)
        .LText("Current Entry", -1, 7, 21, 100, 8)
        .Edit(IDC_CONFIRM_CURRENT, 7, 31, 286, 12, ES_READONLY | ES_AUTOHSCROLL)
        .LText("New &Entry", -1, 7, 48, 100, 8)
        .Edit(IDC_CONFIRM_NEW, 7, 58, 286, 12, ES_AUTOHSCROLL | WS_TABSTOP)
        .GroupBox("&Flags", -1, 7, 75, 286, 50)
        .CheckBox("&Prefix", IDC_FLAG_PREFIX, 14, 87, 66, 10, WS_TABSTOP)
        .CheckBox("S&uffix", IDC_FLAG_SUFFIX, 84, 87, 66, 10, WS_TABSTOP)
        .CheckBox("&Capitalize Next", IDC_FLAG_CAPNEXT, 154, 87, 70, 10, WS_TABSTOP)
        .CheckBox("Attach &Letters", IDC_FLAG_ATTACH_LETTERS, 226, 87, 64, 10, WS_TABSTOP)
        .CheckBox("Attach Numbe&rs", IDC_FLAG_ATTACH_NUMBERS, 14, 105, 68, 10, WS_TABSTOP)
        .CheckBox("Dou&ble Last", IDC_FLAG_DOUBLE_LAST, 84, 105, 66, 10, WS_TABSTOP)
        .CheckBox("&Or Ending", IDC_FLAG_OR_ENDING, 154, 105, 66, 10, WS_TABSTOP)
        .CheckBox("Proper Na&me", IDC_FLAG_PROPER_NAME, 226, 105, 64, 10, WS_TABSTOP)
        .CheckBox("Start with focus on New Entry text", IDC_CONFIRM_START_FOCUS, 7, 131, 180, 10, WS_TABSTOP)
        .DefPushButton("&Yes", IDYES, 135, 147, 50, 14, WS_TABSTOP)
        .PushButton("&No", IDNO, 189, 147, 50, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 243, 147, 50, 14, WS_TABSTOP));

const int kFlagBoxes[] = {IDC_FLAG_PREFIX,         IDC_FLAG_SUFFIX,      IDC_FLAG_CAPNEXT,    IDC_FLAG_ATTACH_LETTERS,
                          IDC_FLAG_ATTACH_NUMBERS, IDC_FLAG_DOUBLE_LAST, IDC_FLAG_OR_ENDING, IDC_FLAG_PROPER_NAME};

}  // namespace

// Yes and No need entries here because the framework routes only IDOK and IDCANCEL to virtual
// handlers.
BEGIN_MESSAGE_MAP(CConfirmReplaceDlg, CDialog)
    ON_BN_CLICKED(IDYES, &CConfirmReplaceDlg::OnYes)
    ON_BN_CLICKED(IDNO, &CConfirmReplaceDlg::OnNo)
END_MESSAGE_MAP()

CConfirmReplaceDlg::CConfirmReplaceDlg(CWnd* pParent) : CDialog(IDD_CONFIRM_REPLACE, pParent) {}

unsigned short CConfirmReplaceDlg::FlagOfBox(int nID)
{
    // Each box owns one bit of the high byte, and an unknown ID gives 0, which tests and sets
    // nothing.
    switch (nID) {
    case IDC_FLAG_PROPER_NAME: return 0x0100;
    case IDC_FLAG_OR_ENDING: return 0x0200;
    case IDC_FLAG_DOUBLE_LAST: return 0x0400;
    case IDC_FLAG_ATTACH_NUMBERS: return 0x0800;
    case IDC_FLAG_ATTACH_LETTERS: return 0x1000;
    case IDC_FLAG_CAPNEXT: return 0x2000;
    case IDC_FLAG_PREFIX: return 0x4000;
    case IDC_FLAG_SUFFIX: return 0x8000;
    default: return 0;
    }
}

BOOL CConfirmReplaceDlg::OnInitDialog()
{
    m_bStartFocus = static_cast<int>(AfxGetAppProfile()->GetProfileInt("ConfirmReplace", "StartingFocus", 0));
    // Built before the base call, because CDialog::OnInitDialog runs DoDataExchange, which copies
    // m_strCurrent into the read-only box.
    m_strCurrent = m_strSteno + "\t" + m_strOldEnglish + "\t" + CTranFlags(m_nOldFlags).GetStrDisplay();
    CDialog::OnInitDialog();
    if (m_bStartFocus && m_editNew.GetSafeHwnd()) {
        m_editNew.SetFocus();
        // FALSE tells the dialog manager that the focus is already placed; TRUE would let it
        // choose the control itself.
        return FALSE;
    }
    return TRUE;
}

void CConfirmReplaceDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFIRM_NEW, m_editNew);
    DDX_Text(pDX, IDC_CONFIRM_CURRENT, m_strCurrent);
    DDX_Text(pDX, IDC_CONFIRM_NEW, m_strNewEnglish);
    for (int id : kFlagBoxes) {
        // Bits outside the eight boxes survive a save: with 0x4001 and Prefix unchecked, the word
        // becomes 0x0001.
        int on = (m_nNewFlags & FlagOfBox(id)) ? 1 : 0;
        DDX_Check(pDX, id, on);
        if (pDX->m_bSaveAndValidate)
            m_nNewFlags = static_cast<unsigned short>(on ? (m_nNewFlags | FlagOfBox(id)) : (m_nNewFlags & ~FlagOfBox(id)));
    }
    DDX_Check(pDX, IDC_CONFIRM_START_FOCUS, m_bStartFocus);
}

void CConfirmReplaceDlg::OnYes()
{
    m_nResult = IDYES;
    OnOK();
}

void CConfirmReplaceDlg::OnNo()
{
    m_nResult = IDNO;
    OnOK();
}

void CConfirmReplaceDlg::OnOK()
{
    // A failed exchange keeps the dialog open and leaves the profile unwritten. No passes here
    // too, so it also saves the focus choice.
    if (!UpdateData(TRUE))
        return;
    AfxGetAppProfile()->WriteProfileInt("ConfirmReplace", "StartingFocus", m_bStartFocus);
    // If neither button handler ran, m_nResult still holds its initial IDCANCEL, and the dialog
    // then ends as Yes.
    EndDialog(m_nResult == IDCANCEL ? IDYES : m_nResult);
}

void CConfirmReplaceDlg::OnCancel()
{
    m_nResult = IDCANCEL;
    EndDialog(IDCANCEL);
}
