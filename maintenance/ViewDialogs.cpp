/*
 * Defines the layouts of three small dialogs in code and moves values between their controls and
 * their public members. The templates are registered by static objects when the program starts, so
 * each constructor only has to name its ID. A caller sets the members, calls DoModal and reads
 * them back after IDOK; DoDataExchange does the transfer in both directions.
 */
#include "ViewDialogs.h"

#include "GlossaristRes.h"

namespace {

const CDialogTemplateRegistration g_layout(IDD_LAYOUT,
    CDialogTemplate("Steno Keyboard Layout", 186, 62)
        .LText("&Layout:", -1, 7, 9, 40, 8)
        .ComboBox(IDC_LAYOUT_LIST, 50, 7, 129, 60, CBS_DROPDOWNLIST | WS_VSCROLL)
        .DefPushButton("OK", IDOK, 75, 41, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 129, 41, 50, 14));

// The two columns of the key help: each key, a row of dots, what it does.
const char* const kKeys[][2] = {
    {"Ctrl+O", "Open"},          {"S", "Goto Steno"},           {"Shift+S", "Search Steno"},
    {"F", "Goto English"},       {"Shift+F", "Search English"}, {"F3", "Search Next"},
    {"Ctrl+P", "Toggle Prefix"}, {"Ctrl+U", "Toggle Suffix"},   {"Ctrl+C", "Toggle Capitalize Next"},
    {"Ctrl+N", "Toggle Attach Numbers"}, {"Ctrl+L", "Toggle Attach Letters"}, {"Ctrl+Space", "Delete Ending Spaces"},
};

CDialogTemplate KeyHelpTemplate() {
    CDialogTemplate t("Keyboard Accelerators", 330, 120);
    const int rows = 6;
    for (int i = 0; i < 12; ++i) {
        // Fills the left column first. Entry 7 gives column 1 and row 1, so x is 170 and y is 24.
        // The loop bound of 12 and the 6 rows must be changed along with the table.
        const int column = i / rows;
        const int x = 10 + column * 160;
        const int y = 10 + (i % rows) * 14;
        t.LText(kKeys[i][0], -1, x, y, 44, 8);
        t.LText("..........", -1, x + 44, y, 24, 8);
        t.LText(kKeys[i][1], -1, x + 70, y, 86, 8);
    }
    t.DefPushButton("Close", IDOK, 140, 99, 50, 14);
    return t;
}
const CDialogTemplateRegistration g_keyHelp(IDD_KEY_HELP, KeyHelpTemplate());

const CDialogTemplateRegistration g_proofread(IDD_PROOFREAD,
    CDialogTemplate("Start Proofread Mode", 250, 118)
        .LText("Proofread mode automatically scrolls through your entries on a timer.\n"
               "You can press ESC at any time to stop it.", -1, 7, 7, 236, 18)
        .LText("Proofread Timer (in milliseconds, 1000 milliseconds is one second)", -1, 7, 32, 236, 8)
        .Edit(IDC_PROOFREAD_DURATION, 7, 43, 70, 14, ES_AUTOHSCROLL | ES_NUMBER)
        .RadioButton("Start at the &top", IDC_PROOFREAD_TOP, 7, 64, 150, 10, WS_GROUP | WS_TABSTOP)
        .RadioButton("Start &where you are now", IDC_PROOFREAD_HERE, 7, 77, 150, 10)
        .DefPushButton("OK", IDOK, 139, 97, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 193, 97, 50, 14));

}  // namespace

// ---- Steno Keyboard Layout ------------------------------------------------------------------------

CLayoutDlg::CLayoutDlg(CWnd* pParent) : CDialog(IDD_LAYOUT, pParent) {}

void CLayoutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LAYOUT_LIST, m_list);
    // The names are added once, on the first load, and must be there before DDX_CBIndex can select
    // one. Their order defines the layout numbers.
    if (!pDX->m_bSaveAndValidate && m_list.GetCount() == 0) {
        m_list.AddString("Standard");
        m_list.AddString("Grand-Jean");
        m_list.AddString("German");
    }
    DDX_CBIndex(pDX, IDC_LAYOUT_LIST, m_nLayout);
}

// ---- Keyboard Accelerators ---------------------------------------------------------------------

CKeyHelpDlg::CKeyHelpDlg(CWnd* pParent) : CDialog(IDD_KEY_HELP, pParent) {}

// ---- Start Proofread Mode ----------------------------------------------------------------------

CProofreadDlg::CProofreadDlg(CWnd* pParent) : CDialog(IDD_PROOFREAD, pParent) {}

BOOL CProofreadDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The font is a member because SetFont does not copy it: it has to live as long as the edit
    // control uses it.
    m_font.CreateFont(15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    if (CWnd* edit = GetDlgItem(IDC_PROOFREAD_DURATION)) edit->SetFont(&m_font);
    return TRUE;
}

void CProofreadDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PROOFREAD_DURATION, m_nDuration);
    // Must directly follow the exchange of its own field, since a failed check returns the focus
    // to the control exchanged last. Entering 99 is refused and keeps the dialog open.
    DDV_MinMaxInt(pDX, m_nDuration, 100, 10000);
    // Gives the position within the radio group, which WS_GROUP starts at the first button: 0 for
    // top, 1 for here.
    DDX_Radio(pDX, IDC_PROOFREAD_TOP, m_nStart);
}
