// Help > Keyboard Keys: every key of the trainer's window with what it does, and the Realtime
// menu's command that shows the writer emulator's window again once it was hidden.
#include "KeyHelpDlg.h"

#include "MainFrm.h"
#include "WrenfieldCommands.h"
#include "WrenfieldRes.h"
#include "stream/StenoStream.h"

namespace {

// Each row is only a pair of strings and holds no command ID, so a change to what a key does has
// to be made here as well.
const WrenfieldKey kKeys[] = {
    {"O", "Open / Download a lesson"},
    {"Ctrl+Left, Ctrl+Right", "Open the previous / next lesson"},
    {"Ctrl+P", "Print the current lesson"},
    {"Ctrl+Shift+P", "Print the lesson's pages"},
    {"Ctrl+F2", "Preview the lesson's pages"},
    {"Ctrl+Shift+Y", "Print the caret's page"},
    {"Ctrl+Shift+K", "Print the lesson in capitals"},
    {"Ctrl+F", "Find"},
    {"F3", "Find next"},
    {"Shift+F3", "Find previous"},
    {"Ctrl+G", "Go to page and line"},
    {"L", "Listen (start or stop the lesson audio)"},
    {"Shift+L", "Stop the lesson audio"},
    {"F", "Faster"},
    {"S", "Slower"},
    {"N", "Neutral speed"},
    {"Ctrl+U", "Trainer volume up"},
    {"Ctrl+D", "Trainer volume down"},
    {"V", "Toggle views"},
    {"T, Tab", "Toggle focus"},
    {"C", "Read comments"},
    {"Space", "Next comment or explanation"},
    {"E", "Play the explanation"},
    {"R", "Record an explanation (admin mode)"},
    {"X", "Export outline"},
    {"G", "Corvana dictionary"},
    {"I, J, K, M", "Caret up, left, right, down"},
    {"Arrows, Home, End, Page Up, Page Down", "Move the caret"},
    {"Shift with a caret key", "Select"},
    {"Ctrl+Page Up, Ctrl+Page Down", "Start / end of the lesson"},
};

// The layout is symmetrical: the list spans 7 + 286 of the 300 width, leaving 7 on the right, and
// the button at 125 with width 50 leaves 125 on each side. A change of the dialog's size means
// moving both controls.
CDialogTemplate KeyHelpTemplate()
{
    CDialogTemplate t("Keyboard Keys", 300, 230);
    t.Style(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.ListCtrl(IDC_WRENFIELD_KEY_LIST, 7, 7, 286, 196, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP);
    // Using IDOK lets the base dialog's own OK handling close the window, so the class needs no
    // handler for it.
    t.DefPushButton("Close", IDOK, 125, 209, 50, 14, WS_TABSTOP);
    return t;
}
const CDialogTemplateRegistration g_keyHelpDlg(IDD_WRENFIELD_KEY_HELP, KeyHelpTemplate());

// Gives the frame's stream only when it is the emulator, and null for no stream or another kind.
// The menu command and its enabling both ask here, so they cannot disagree.
CStenoStream* OpenEmulator(CMainFrame& f)
{
    CStenoStream* s = f.m_pStream;
    return s != nullptr && s->GetID() == kStenoStreamEmulatorId ? s : nullptr;
}

const CWrenfieldCommandRegistration g_keyHelpCommands{
    {ID_HELP_KEYBOARD_KEYS,
     [](CMainFrame& f) {
         CWrenfieldKeyHelpDlg dlg(&f);
         dlg.DoModal();
     },
     nullptr},
    {ID_REALTIME_SHOW_EMULATOR,
     [](CMainFrame& f) {
         if (CStenoStream* s = OpenEmulator(f))
             s->ToggleWriterEmulatorDialog();
     },
     [](CMainFrame& f, CCmdUI* ui) { ui->Enable(OpenEmulator(f) != nullptr); }},
};

}  // namespace

// The pointer is to a static table that the caller must not free; valid indexes run from 0 to
// nCount - 1.
const WrenfieldKey* WrenfieldKeys(int& nCount)
{
    nCount = static_cast<int>(std::size(kKeys));
    return kKeys;
}

CWrenfieldKeyHelpDlg::CWrenfieldKeyHelpDlg(CWnd* pParent) : CDialog(IDD_WRENFIELD_KEY_HELP, pParent)
{
}

void CWrenfieldKeyHelpDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WRENFIELD_KEY_LIST, m_list);
}

BOOL CWrenfieldKeyHelpDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_list to its control; adding columns
    // before it would act on a list without a window.
    CDialog::OnInitDialog();
    CListCtrl* list = &m_list;
    list->InsertColumn(0, "Key", LVCFMT_LEFT, 170);
    list->InsertColumn(1, "Does", LVCFMT_LEFT, 225);
    int count = 0;
    const WrenfieldKey* keys = WrenfieldKeys(count);
    for (int i = 0; i < count; ++i) {
        // The text of column 0 goes in with the item; column 1 can only be set afterwards, on the
        // row that InsertItem returned.
        const int row = list->InsertItem(i, keys[i].key);
        list->SetItemText(row, 1, keys[i].does);
    }
    return TRUE;
}
