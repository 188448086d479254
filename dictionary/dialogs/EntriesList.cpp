/*
 * Lets the user prune a list of generated outlines, and collects up to eight shadow strokes in a
 * second dialog. Lines gathered by Add before the list opens are shown sorted by length; deletions
 * touch only the list box, and OnOK copies what is left back to m_arrEntries, where GetEntries
 * finds it once the window is gone. PreTranslateMessage maps keys to commands through
 * AcceleratorCommand. The shadows dialog turns its texts into m_Shadows on each saving exchange.
 */
#include "dialogs/EntriesList.h"

#include "WordhoardRes.h"
#include "afx/profile.h"

#include <algorithm>
#include <cstring>

namespace wordhoard {
const int kShadowControlIds[8] = {IDC_AE_SHADOW1, IDC_AE_SHADOW2, IDC_AE_SHADOW3, IDC_AE_SHADOW4,
                                  IDC_AE_SHADOW5, IDC_AE_SHADOW6, IDC_AE_SHADOW7, IDC_AE_SHADOW8};

// Each box contributes a stroke, an empty one for an empty text, so position n in the result
// belongs to texts[n]. All eight pointers must be valid.
CSteno ShadowsFromTexts(CString* const texts[8], short nLayout) {
    CSteno shadows;
    for (int n = 0; n < 8; ++n) {
        CStroke stroke;
        if (!texts[n]->IsEmpty()) stroke.SetString(*texts[n], nLayout);
        shadows.Append(stroke);
    }
    return shadows;
}
}  // namespace wordhoard

namespace {

constexpr const char* kPlacementSection = "DictionaryRapidBuild";
constexpr const char* kPlacementKey = "WindowKREntriesList";

const CDialogTemplateRegistration g_list(
    IDD_ENTRIES_LIST, CDialogTemplate("Misstroke Entries", 216, 210)
                          .ListBox(IDC_EL_LIST, 7, 7, 146, 196,
                                   LBS_EXTENDEDSEL | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP)
                          .DefPushButton("O&K", IDOK, 159, 7, 50, 14)
                          .PushButton("Cancel", IDCANCEL, 159, 24, 50, 14)
                          .PushButton("&Delete", IDC_EL_DELETE, 159, 48, 50, 14));

CDialogTemplate ShadowsTemplate() {
    CDialogTemplate t("Shadows/Drops", 221, 118);
    t.Font("MS Shell Dlg", 8);
    t.LText("Shadows/Drops", -1, 7, 7, 100, 8);
    const char* labels[] = {"&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8"};
    for (int n = 0; n < 8; ++n) {
        // Two rows of four: n = 5 gives column 1 and row 1, so x = 7 + 53 = 60 and y = 20 + 36 =
        // 56.
        const int col = n % 4, row = n / 4;
        const int x = 7 + col * 53, y = 20 + row * 36;
        t.LText(labels[n], -1, x, y, 10, 8);
        t.OleControl(CChordpad::kClassID, wordhoard::kShadowControlIds[n], x, y + 9, 48, 22, WS_TABSTOP,
                     {{"MaxStrokes", "1"}, {"BorderStyle", "3"}});
    }
    t.DefPushButton("OK", IDOK, 110, 97, 50, 14);
    t.PushButton("Cancel", IDCANCEL, 164, 97, 50, 14);
    return t;
}
const CDialogTemplateRegistration g_shadows(IDD_ADD_ENTRY_SHADOWS, ShadowsTemplate());

}  // namespace

// ---- CKREntriesList ----

BEGIN_MESSAGE_MAP(CKREntriesList, CDialog)
    ON_BN_CLICKED(IDC_EL_DELETE, &CKREntriesList::OnBtnDelete)
    ON_COMMAND(ID_EL_DELETE, &CKREntriesList::OnDelete)
    ON_COMMAND(ID_EL_MOVE_UP, &CKREntriesList::OnMoveUp)
    ON_COMMAND(ID_EL_MOVE_DOWN, &CKREntriesList::OnMoveDown)
    ON_COMMAND(ID_EL_ENTER, &CKREntriesList::OnEnter)
    ON_COMMAND(ID_EL_TAB, &CKREntriesList::OnTab)
    ON_COMMAND(ID_EL_SHIFT_TAB, &CKREntriesList::OnShiftTab)
END_MESSAGE_MAP()

CKREntriesList::CKREntriesList(CWnd* pParent) : CDialog(IDD_ENTRIES_LIST, pParent) { m_arrEntries.SetSize(0, 50); }

CKREntriesList::~CKREntriesList() = default;

// Keeps the first of equal lines and drops later ones; m_held is the set of lines already taken.
// It doesn't touch the list box, so lines have to be added before the dialog opens.
void CKREntriesList::Add(CString strLine) {
    if (!m_held.insert(strLine.GetString()).second) return;
    m_arrEntries.Add(strLine);
    m_nMaxLen = std::max(m_nMaxLen, strLine.GetLength());
}

void CKREntriesList::GetEntries(CStringArray& arrEntries) const {
    arrEntries.RemoveAll();
    for (int i = 0; i < m_arrEntries.GetSize(); ++i) arrEntries.Add(m_arrEntries[i]);
}

// Maps a key to a command ID, or 0 to leave it to the dialog. Ctrl rules out every command, and
// Alt is decided before Shift is looked at. Plain letters work as commands because nothing in this
// dialog takes typed text: 'D' deletes, 'I' and 'M' go up and down.
UINT CKREntriesList::AcceleratorCommand(UINT vk, BOOL bCtrl, BOOL bShift, BOOL bAlt) {
    if (bCtrl) return 0;
    if (bAlt) return vk == 'D' ? ID_EL_DELETE : vk == 'K' ? UINT(IDOK) : 0;
    switch (vk) {
    case 'D':
    case VK_DELETE: return bShift ? 0 : ID_EL_DELETE;
    case 'I':
    case VK_UP: return bShift ? 0 : ID_EL_MOVE_UP;
    case 'M':
    case VK_DOWN: return bShift ? 0 : ID_EL_MOVE_DOWN;
    case VK_ESCAPE: return bShift ? 0 : UINT(IDCANCEL);
    case VK_RETURN: return bShift ? 0 : ID_EL_ENTER;
    case VK_TAB: return bShift ? ID_EL_SHIFT_TAB : ID_EL_TAB;
    default: return 0;
    }
}

void CKREntriesList::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EL_LIST, m_List);
}

// Restores the saved position but keeps the present size: a saved left of 100 and a current width
// of 300 make the right edge 400. Without a stored value the dialog stays where it was created.
void CKREntriesList::OnCreate() {
    LPBYTE data = nullptr;
    UINT bytes = 0;
    if (!AfxGetAppProfile()->GetProfileBinary(kPlacementSection, kPlacementKey, &data, &bytes)) return;
    // A stored block of another size can't be a WINDOWPLACEMENT and is skipped.
    if (bytes == sizeof(WINDOWPLACEMENT)) {
        WINDOWPLACEMENT wp;
        std::memcpy(&wp, data, sizeof wp);
        WINDOWPLACEMENT now{};
        now.length = sizeof now;
        GetWindowPlacement(&now);
        // Shows the window normally even if the saved state was minimized or maximized.
        wp.showCmd = SW_SHOW;
        const CRect current(now.rcNormalPosition);
        wp.rcNormalPosition.right = wp.rcNormalPosition.left + current.Width();
        wp.rcNormalPosition.bottom = wp.rcNormalPosition.top + current.Height();
        const CRect screen = AfxGetVirtualScreenRect();
        // The position is applied only if the whole window fits inside these bounds; otherwise the
        // dialog keeps its default place.
        if (wp.rcNormalPosition.left >= 0 && wp.rcNormalPosition.top >= 0 &&
            wp.rcNormalPosition.bottom < screen.Height() && wp.rcNormalPosition.right < screen.Width())
            SetWindowPlacement(&wp);
    }
    // GetProfileBinary allocates the buffer and leaves it to the caller, so it is freed whether or
    // not it was used.
    delete[] data;
}

BOOL CKREntriesList::OnInitDialog() {
    CDialog::OnInitDialog();
    OnCreate();
    SortEntriesByLength();
    if (m_List.GetCount() > 0) m_List.SetSel(0, TRUE), m_List.SetCaretIndex(0);
    // Any non-zero value turns on the key handling in PreTranslateMessage; until then keys go to
    // the dialog unchanged.
    m_hAccel = 1;
    return TRUE;
}

// Refills the list box with the shortest outlines first and leaves out empty lines. The stable
// sort keeps lines of equal length in the order they were added: "AB", "A", "CD" becomes "A",
// "AB", "CD". The template sets no LBS_SORT, so AddString keeps this order. m_arrEntries itself is
// not reordered.
void CKREntriesList::SortEntriesByLength() {
    std::vector<CString> lines;
    for (int i = 0; i < m_arrEntries.GetSize(); ++i)
        if (!m_arrEntries[i].IsEmpty()) lines.push_back(m_arrEntries[i]);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CString& a, const CString& b) { return a.GetLength() < b.GetLength(); });
    m_List.ResetContent();
    for (const CString& line : lines) m_List.AddString(line);
}

BOOL CKREntriesList::PreTranslateMessage(MSG* pMsg) {
    // Alt combinations arrive as WM_SYSKEYDOWN, so both messages are needed for Alt+D and Alt+K.
    if (m_hAccel && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
        const UINT cmd = AcceleratorCommand(static_cast<UINT>(pMsg->wParam), GetKeyState(VK_CONTROL) < 0,
                                            GetKeyState(VK_SHIFT) < 0,
                                            pMsg->message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0);
        // OK and Cancel have no entries in the message map and are called directly; the other
        // commands are routed through it.
        if (cmd == IDOK) {
            OnOK();
            return TRUE;
        }
        if (cmd == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
        if (cmd != 0) {
            OnCmdMsg(cmd, CN_COMMAND, nullptr, nullptr);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CKREntriesList::OnBtnDelete() {
    const int count = m_List.GetSelCount();
    if (count <= 0) return;
    std::vector<int> sel(static_cast<std::size_t>(count));
    m_List.GetSelItems(count, sel.data());
    std::sort(sel.begin(), sel.end());
    // Deletes from the highest index down, because each deletion shifts the lines below it and
    // would make the remaining indexes wrong.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) m_List.DeleteString(static_cast<UINT>(*it));
    const int n = m_List.GetCount();
    if (n == 0) return;
    const int at = std::min(sel.front(), n - 1);
    m_List.SetSel(-1, FALSE);
    m_List.SetSel(at, TRUE);
    m_List.SetCaretIndex(at);
}

// Moves the selection, not the entry: the order of the lines stays the same. At the top, or with
// no focused line, nothing happens.
void CKREntriesList::OnMoveUp() {
    const int focused = m_List.GetCaretIndex();
    if (focused <= 0) return;
    m_List.SetSel(focused, FALSE);
    m_List.SetSel(focused - 1, TRUE);
    m_List.SetCaretIndex(focused - 1);
}

void CKREntriesList::OnMoveDown() {
    const int focused = m_List.GetCaretIndex();
    if (focused < 0 || focused >= m_List.GetCount() - 1) return;
    m_List.SetSel(focused, FALSE);
    m_List.SetSel(focused + 1, TRUE);
    m_List.SetCaretIndex(focused + 1);
}

void CKREntriesList::OnShiftTab() {
    // The previous control: step forward around the ring to the one before this.
    CWnd* focus = GetFocus();
    // NextDlgCtrl really moves the focus, so prev trails one step behind it. From OK the focus
    // passes Cancel, Delete and the list before it is back at OK; prev is then the list, which
    // gets the focus. The guard ends the walk after 16 steps if the start is never met again.
    CWnd* start = focus;
    CWnd* prev = focus;
    for (int guard = 0; guard < 16; ++guard) {
        NextDlgCtrl();
        CWnd* now = GetFocus();
        if (now == start || now == nullptr) break;
        prev = now;
    }
    if (prev) GotoDlgCtrl(prev);
}

// The lines are copied while the list box still exists, since GetEntries is called after the
// dialog has closed. m_held is rebuilt with them, so a deleted line could be added again. Cancel
// skips this and leaves the collected lines as they were.
void CKREntriesList::OnOK() {
    m_arrEntries.RemoveAll();
    m_held.clear();
    for (int i = 0; i < m_List.GetCount(); ++i) {
        CString line;
        m_List.GetText(i, line);
        m_arrEntries.Add(line);
        m_held.insert(line.GetString());
    }
    CDialog::OnOK();
}

// Saves the placement that OnCreate reads back. It has to be fetched while the window exists,
// hence ahead of the base call, and GetWindowPlacement requires length to be set.
void CKREntriesList::OnDestroy() {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (GetSafeHwnd() && GetWindowPlacement(&wp))
        AfxGetAppProfile()->WriteProfileBinary(kPlacementSection, kPlacementKey, reinterpret_cast<LPBYTE>(&wp),
                                               sizeof wp);
    CDialog::OnDestroy();
}

// ---- CAddEntryShadowsDlg ----

BEGIN_MESSAGE_MAP(CAddEntryShadowsDlg, CDialog)
END_MESSAGE_MAP()

CAddEntryShadowsDlg::CAddEntryShadowsDlg(int nStenoLayout, CWnd* pParent)
    : CDialog(IDD_ADD_ENTRY_SHADOWS, pParent), m_nStenoLayout(static_cast<short>(nStenoLayout)) {}

// Takes the box number, 1 to 8, not an index; other values would read outside the array.
CString* CAddEntryShadowsDlg::ShadowText(int n) {
    CString* texts[] = {&m_strShadow1, &m_strShadow2, &m_strShadow3, &m_strShadow4,
                        &m_strShadow5, &m_strShadow6, &m_strShadow7, &m_strShadow8};
    return texts[n - 1];
}

BOOL CAddEntryShadowsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CChordpad* controls[] = {&m_ctlShadow1, &m_ctlShadow2, &m_ctlShadow3, &m_ctlShadow4,
                             &m_ctlShadow5, &m_ctlShadow6, &m_ctlShadow7, &m_ctlShadow8};
    // The controls are attached by the base call above, so the layout and the limit of one stroke
    // can be set only now.
    for (CChordpad* c : controls) {
        c->SetStenoKeyboardLayout(m_nStenoLayout);
        c->SetMaxStrokes(1);
    }
    return TRUE;
}

void CAddEntryShadowsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    CChordpad* controls[] = {&m_ctlShadow1, &m_ctlShadow2, &m_ctlShadow3, &m_ctlShadow4,
                             &m_ctlShadow5, &m_ctlShadow6, &m_ctlShadow7, &m_ctlShadow8};
    for (int n = 0; n < 8; ++n) {
        DDX_Control(pDX, wordhoard::kShadowControlIds[n], *controls[n]);
        DDX_OCText(pDX, wordhoard::kShadowControlIds[n], 2, *ShadowText(n + 1));
    }
    // The strokes are built only when saving, after all eight texts have been read; an exchange
    // towards the controls leaves m_Shadows alone.
    if (pDX->m_bSaveAndValidate) {
        CString* texts[8];
        for (int n = 0; n < 8; ++n) texts[n] = ShadowText(n + 1);
        m_Shadows = wordhoard::ShadowsFromTexts(texts, m_nStenoLayout);
    }
}
