/*
 * Builds and runs the dialog that chooses which entries a copy or move takes. DoDataExchange fills
 * the combo boxes and carries values between the controls and the members the caller reads after
 * DoModal. The number of the checked radio button, the kind, ties the parts together: it picks the
 * row of ControlsOfKind that tells which controls are enabled. Clicks read the buttons directly
 * through CheckedKind and UpdateOk, while OnOK first brings the members up to date, tests them
 * with CanAccept and then closes.
 */
#include "CopyMoveDlg.h"

#include "GlossaristRes.h"
#include "afx/profile.h"
#include "ui/occ.h"

namespace {

// The profile section that keeps the "Open" choice between uses; under another name the stored
// choice would not be found.
const char* const kSection = "MoveCopyDlg";

// The radio buttons have consecutive ids, so kind 3 is IDC_COPY_KIND_FIRST + 3; the kind numbers,
// the template and the message map all rely on it.
constexpr int kKind(int n) { return IDC_COPY_KIND_FIRST + n; }

// The order of the controls matters. WS_GROUP on the first radio button and on the first check box
// encloses the radio buttons in one group, which DDX_Radio needs to number them from 0 to 10.
CDialogTemplate CopyMoveTemplate() {
    // The pads take one stroke, which suits the search walk of the command: it uses the first
    // stroke alone.
    const AFX_CONTROL_PROPERTIES steno{{"MaxStrokes", "1"}, {"BorderStyle", "3"}};
    CDialogTemplate t("Copy To Another Dictionary", 344, 268);
    t.RadioButton("Selected &entry", kKind(0), 7, 7, 160, 10, WS_GROUP | WS_TABSTOP)
        .RadioButton("Marked entries", kKind(1), 7, 21, 160, 10)
        .RadioButton("Entrie&s that contain", kKind(2), 7, 35, 160, 10)
        .RadioButton("&Briefs:  Single Strokes with English", kKind(3), 7, 65, 140, 10)
        .RadioButton("Entries that contain this par&tial steno", kKind(4), 7, 85, 160, 10)
        .RadioButton("Entries that contain &any of this steno but not other steno", kKind(5), 7, 105, 240, 10)
        .RadioButton("&Words or phrases that ", kKind(6), 7, 139, 100, 10)
        .RadioButton("Entries with translation counts", kKind(7), 7, 157, 120, 10)
        .RadioButton("Entries with these flags", kKind(8), 7, 175, 100, 10)
        .RadioButton("Multi stroke entries that ", kKind(9), 7, 195, 100, 10)
        .RadioButton("Entries with no vowels ", kKind(10), 7, 215, 100, 10)
        .CheckBox("&Phrases", IDC_COPY_PHRASES, 19, 49, 50, 10, WS_GROUP)
        .CheckBox("&Numbers", IDC_COPY_NUMBERS, 73, 49, 50, 10)
        .CheckBox("&Conflicts", IDC_COPY_CONFLICTS, 127, 49, 50, 10)
        .CheckBox("P&roper Names", IDC_COPY_PROPER, 181, 49, 65, 10)
        .ComboBox(IDC_COPY_BRIEF_COMPARE, 150, 63, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL)
        .Edit(IDC_COPY_LETTERS, 225, 63, 30, 13, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER)
        .LText("letters.", IDC_COPY_LETTERS_LABEL, 259, 65, 40, 8)
        .OleControl(CChordpad::kClassID, IDC_COPY_PARTIAL_STENO, 170, 82, 160, 16, WS_TABSTOP, steno)
        .OleControl(CChordpad::kClassID, IDC_COPY_ANY_STENO, 19, 117, 160, 16, WS_TABSTOP, steno)
        .ComboBox(IDC_COPY_WORD_MATCH, 110, 137, 95, 60, CBS_DROPDOWNLIST | WS_VSCROLL)
        .Edit(IDC_COPY_WORD_TEXT, 210, 137, 120, 13, ES_AUTOHSCROLL | WS_BORDER)
        .ComboBox(IDC_COPY_COUNT_COMPARE, 130, 155, 115, 70, CBS_DROPDOWNLIST | WS_VSCROLL)
        .Edit(IDC_COPY_COUNT_VALUE, 250, 155, 40, 13, ES_AUTOHSCROLL | WS_BORDER)
        .CheckBox("Prefix", IDC_COPY_PREFIX, 110, 175, 45, 10)
        .CheckBox("Suffix", IDC_COPY_SUFFIX, 160, 175, 45, 10)
        .ComboBox(IDC_COPY_STROKE_MATCH, 110, 193, 100, 40, CBS_DROPDOWNLIST | WS_VSCROLL)
        .OleControl(CChordpad::kClassID, IDC_COPY_STROKE, 215, 192, 115, 16, WS_TABSTOP, steno)
        .ComboBox(IDC_COPY_VOWELS, 110, 213, 140, 50, CBS_DROPDOWNLIST | WS_VSCROLL)
        .CheckBox("Maintain translation counts", IDC_COPY_MAINTAIN_COUNTS, 7, 234, 120, 10)
        .CheckBox("Open dictionary on completion", IDC_COPY_OPEN, 135, 234, 130, 10)
        .DefPushButton("OK", IDOK, 232, 248, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 287, 248, 50, 14);
    return t;
}
const CDialogTemplateRegistration g_template(IDD_COPY_MOVE, CopyMoveTemplate());

// Leaves a filled box alone, because DoDataExchange runs both when the dialog opens and when it is
// read; without the test the items would be added a second time.
void FillCombo(CWnd* dlg, int nID, std::initializer_list<const char*> items) {
    auto* combo = dynamic_cast<CComboBox*>(dlg->GetDlgItem(nID));
    if (combo == nullptr || combo->GetCount() > 0) return;
    for (const char* item : items) combo->AddString(item);
}

}  // namespace

// The radio buttons share one handler, which finds the checked kind itself, and so do the four
// check boxes of the "contain" kind.
BEGIN_MESSAGE_MAP(CCopyMoveDlg, CDialog)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 0, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 1, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 2, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 3, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 4, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 5, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 6, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 7, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 8, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 9, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_KIND_FIRST + 10, &CCopyMoveDlg::OnKindClicked)
    ON_BN_CLICKED(IDC_COPY_PHRASES, &CCopyMoveDlg::OnContainsClicked)
    ON_BN_CLICKED(IDC_COPY_NUMBERS, &CCopyMoveDlg::OnContainsClicked)
    ON_BN_CLICKED(IDC_COPY_CONFLICTS, &CCopyMoveDlg::OnContainsClicked)
    ON_BN_CLICKED(IDC_COPY_PROPER, &CCopyMoveDlg::OnContainsClicked)
END_MESSAGE_MAP()

CCopyMoveDlg::CCopyMoveDlg(int nMode, CWnd* pParent) : CDialog(IDD_COPY_MOVE, pParent), m_nMode(nMode) {}

// Row n holds the controls that belong to kind n, so a new kind needs its row at the same place.
// The first two kinds have none. A number out of range gives the empty list.
const std::vector<int>& CCopyMoveDlg::ControlsOfKind(int nKind) {
    static const std::vector<int> kControls[kindCount] = {
        {},
        {},
        {IDC_COPY_PHRASES, IDC_COPY_NUMBERS, IDC_COPY_CONFLICTS, IDC_COPY_PROPER},
        {IDC_COPY_BRIEF_COMPARE, IDC_COPY_LETTERS, IDC_COPY_LETTERS_LABEL},
        {IDC_COPY_PARTIAL_STENO},
        {IDC_COPY_ANY_STENO},
        {IDC_COPY_WORD_MATCH, IDC_COPY_WORD_TEXT},
        {IDC_COPY_COUNT_COMPARE, IDC_COPY_COUNT_VALUE},
        {IDC_COPY_PREFIX, IDC_COPY_SUFFIX},
        {IDC_COPY_STROKE_MATCH, IDC_COPY_STROKE},
        {IDC_COPY_VOWELS},
    };
    static const std::vector<int> kNone;
    return nKind >= 0 && nKind < kindCount ? kControls[nKind] : kNone;
}

// "Entries that contain" needs at least one condition, since without one the selection would not
// be narrowed at all.
BOOL CCopyMoveDlg::CanAccept() const {
    if (m_nKind != kindContaining) return TRUE;
    return m_bPhrases || m_bNumbers || m_bConflicts || m_bProperNames;
}

void CCopyMoveDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COPY_PARTIAL_STENO, m_ctlPartialSteno);
    DDX_Control(pDX, IDC_COPY_ANY_STENO, m_ctlAnySteno);
    DDX_Control(pDX, IDC_COPY_STROKE, m_ctlStroke);
    // The items must be in place before the DDX_CBIndex calls below can select one. Their order
    // gives the index stored in the members, so changing it changes what a stored index selects.
    FillCombo(this, IDC_COPY_BRIEF_COMPARE, {"longer than", "equal to"});
    FillCombo(this, IDC_COPY_WORD_MATCH, {"begin with", "contain", "contain whole word", "end with"});
    FillCombo(this, IDC_COPY_COUNT_COMPARE, {"less than", "less than or equal to", "equal to",
                                             "greater than or equal to", "greater than"});
    FillCombo(this, IDC_COPY_STROKE_MATCH, {"end with this stroke", "contain this stroke"});
    FillCombo(this, IDC_COPY_VOWELS,
              {"in a single stroke", "in the second stroke", "in the second and third strokes"});
    // Stores the index of the checked button within its group, which equals the kind.
    DDX_Radio(pDX, kKind(0), m_nKind);
    DDX_Check(pDX, IDC_COPY_CONFLICTS, m_bConflicts);
    DDX_Check(pDX, IDC_COPY_NUMBERS, m_bNumbers);
    DDX_Check(pDX, IDC_COPY_PHRASES, m_bPhrases);
    DDX_Check(pDX, IDC_COPY_PROPER, m_bProperNames);
    DDX_Text(pDX, IDC_COPY_LETTERS, m_nLetterCount);
    DDX_OCText(pDX, IDC_COPY_PARTIAL_STENO, 2, m_strPartialSteno);
    DDX_OCText(pDX, IDC_COPY_ANY_STENO, 2, m_strAnySteno);
    DDX_Text(pDX, IDC_COPY_WORD_TEXT, m_strWordText);
    DDX_CBIndex(pDX, IDC_COPY_COUNT_COMPARE, m_nCountCompare);
    DDX_Text(pDX, IDC_COPY_COUNT_VALUE, m_nCountValue);
    DDX_Check(pDX, IDC_COPY_MAINTAIN_COUNTS, m_bMaintainCounts);
    DDX_Check(pDX, IDC_COPY_PREFIX, m_bPrefix);
    DDX_Check(pDX, IDC_COPY_SUFFIX, m_bSuffix);
    DDX_CBIndex(pDX, IDC_COPY_WORD_MATCH, m_nWordMatch);
    DDX_CBIndex(pDX, IDC_COPY_STROKE_MATCH, m_nStrokeMatch);
    DDX_OCText(pDX, IDC_COPY_STROKE, 2, m_strStroke);
    DDX_CBIndex(pDX, IDC_COPY_VOWELS, m_nVowelPosition);
    DDX_CBIndex(pDX, IDC_COPY_BRIEF_COMPARE, m_nBriefCompare);
    DDX_Check(pDX, IDC_COPY_OPEN, m_bOpenOnCompletion);
}

BOOL CCopyMoveDlg::OnInitDialog() {
    // Read before the base call, which loads the controls from the members; read later, the check
    // box would not show it.
    m_bOpenOnCompletion = AfxGetAppProfile()->GetProfileInt(kSection, "Open", 0) != 0 ? 1 : 0;
    CDialog::OnInitDialog();
    // The pads are attached by the data exchange of the base call, so their layout can be set only
    // after it.
    for (CChordpad* pad : {&m_ctlPartialSteno, &m_ctlAnySteno, &m_ctlStroke})
        if (pad->GetSafeHwnd()) pad->SetStenoKeyboardLayout(m_nStenoLayout);
    // The template carries the title of the copy command.
    if (m_nMode == 0) SetWindowText("Move To Another Dictionary");
    // Starts with the dependent controls disabled; a click on a radio button enables its own
    // through ShowKind. Kinds 0 and 1 have none, so they can be preselected without further work.
    for (int kind = 0; kind < kindCount; ++kind)
        for (int id : ControlsOfKind(kind))
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
    return TRUE;
}

// Asks the buttons, because m_nKind is not updated by a click but by the next data exchange; it
// serves as the answer when no button is checked.
int CCopyMoveDlg::CheckedKind() {
    for (int kind = 0; kind < kindCount; ++kind)
        if (IsDlgButtonChecked(kKind(kind))) return kind;
    return m_nKind;
}

// No control stands in two rows of the table, so a later kind in the loop cannot disable what an
// earlier one enabled.
void CCopyMoveDlg::ShowKind(int nKind) {
    for (int kind = 0; kind < kindCount; ++kind)
        for (int id : ControlsOfKind(kind))
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(kind == nKind);
    UpdateOk();
}

// The same rule as CanAccept, but read from the check boxes, whose members are still out of date
// while the user clicks.
void CCopyMoveDlg::UpdateOk() {
    const int kind = CheckedKind();
    BOOL ok = TRUE;
    if (kind == kindContaining)
        ok = IsDlgButtonChecked(IDC_COPY_PHRASES) || IsDlgButtonChecked(IDC_COPY_NUMBERS) ||
             IsDlgButtonChecked(IDC_COPY_CONFLICTS) || IsDlgButtonChecked(IDC_COPY_PROPER);
    if (CWnd* w = GetDlgItem(IDOK)) w->EnableWindow(ok);
}

void CCopyMoveDlg::OnKindClicked() { ShowKind(CheckedKind()); }

void CCopyMoveDlg::OnContainsClicked() { UpdateOk(); }

void CCopyMoveDlg::OnOK() {
    // A field that cannot be converted, such as letters in a number box, makes this FALSE and the
    // dialog stays open.
    if (!UpdateData(TRUE)) return;
    // Tests the fresh members again, so the rule holds even if OK arrives while its button state
    // is out of step.
    if (!CanAccept()) return;
    // Stored only on acceptance; Cancel leaves the earlier choice.
    AfxGetAppProfile()->WriteProfileInt(kSection, "Open", m_bOpenOnCompletion);
    EndDialog(IDOK);
}
