/*
 * Lets the user pick a character from a list and returns it as text. GetSpecialChar runs the
 * dialog; OnInitDialog fills the list and selects the position used last, and OnOK stores the new
 * position and leaves the text in m_strChar for the caller.
 */
#include "widgets/SpecialChars.h"

#include "afx/profile.h"

namespace {

const char* const kSection = "GeneralOptions";
const char* const kEntry = "Last Special Char";

const CDialogTemplateRegistration g_template(
    IDD_SPECIAL_CHARS, CDialogTemplate("Insert Special Character", 126, 142)
                           .LText("&Special Characters", -1, 7, 7, 80, 8)
                           .ListBox(IDC_SPECIAL_CHARS_LIST, 7, 18, 60, 117, LBS_SORT | LBS_NOTIFY | WS_VSCROLL)
                           .DefPushButton("O&K", IDOK, 72, 18, 48, 14)
                           .PushButton("Cancel", IDCANCEL, 72, 36, 48, 14));

}  // namespace

BEGIN_MESSAGE_MAP(CKRSpecialCharsDlg, CDialog)
END_MESSAGE_MAP()

CKRSpecialCharsDlg::CKRSpecialCharsDlg(CWnd* pParent) : CDialog(IDD_SPECIAL_CHARS, pParent) {}

CKRSpecialCharsDlg::~CKRSpecialCharsDlg() = default;

void CKRSpecialCharsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPECIAL_CHARS_LIST, m_list);
}

BOOL CKRSpecialCharsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_font.CreateFont(15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    m_list.SetFont(&m_font);
    // Gives 95 entries, 0xA1 to 0xFF. The list box sorts them, so a position does not tell the
    // code.
    for (int code = 0xA1; code <= 0xFF; ++code)
        m_list.AddString(CString(static_cast<char>(code)));
    // The stored number is a list position, not a character code; without an entry the first row
    // is selected.
    m_list.SetCurSel(static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, kEntry, 0)));
    return TRUE;
}

void CKRSpecialCharsDlg::OnOK()
{
    const int sel = m_list.GetCurSel();
    // The text is fetched before CDialog::OnOK ends the dialog, and stays empty without a
    // selection.
    m_strChar.Empty();
    if (sel >= 0)
        m_list.GetText(sel, m_strChar);
    AfxGetAppProfile()->WriteProfileInt(kSection, kEntry, sel);
    CDialog::OnOK();
}

CKRSpecialChars::~CKRSpecialChars() = default;

CString CKRSpecialChars::GetSpecialChar()
{
    CKRSpecialCharsDlg dlg(nullptr);
    if (dlg.DoModal() == IDOK)
        return dlg.m_strChar;
    return CString();
}
