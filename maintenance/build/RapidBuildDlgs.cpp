/*
 * Runs the dialogs of rapid dictionary entry: the main one pairs words from a list with stroked
 * outlines, the others set control strokes, jump to a word and choose the writer. Strokes arrive
 * as WM_RAPID_STROKE messages; the main dialog edits the focused field with them or, on a control
 * stroke, calls OnAdd, which stores the entry and moves on through NextWord. LoadWordList fills
 * the word list, and the go-to dialog changes the position in it directly. UpdateData must bring
 * typed text into the members before they are used, and show them again after a change.
 */
#include "build/RapidBuildDlgs.h"

#include "GlossaristDoc.h"
#include "GlossaristView.h"
#include "build/Misstrokes.h"
#include "dao/daoexception.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "dialogs/EntriesList.h"
#include "settings/TessalyData.h"

#include "afx/file.h"
#include "afx/path.h"
#include "afx/profile.h"
#include "ui/filedialog.h"
#include "ui/occ.h"
#include "ui/placement.h"

#include <QApplication>
#include <QWidget>

#include <cstring>

namespace {

using rapid::kSection;

// Profile value names, one per window. RestorePlacement and SavePlacement must be given the same
// one, or the position is not found again.
constexpr const char* kPlacementMain = "WindowDictionaryRapidBuild";
constexpr const char* kPlacementGoTo = "WindowGoToWord";
constexpr const char* kPlacementOptions = "WindowStenoOptions";
// A word-list line holds at most this many characters; the rest of a longer line is dropped.
constexpr int kMaxWordLength = 1023;

// These property sets are used while the templates below are built at start-up. Statics of one
// file are initialised in the order of their definition, so they must stay above the
// registrations.
const AFX_CONTROL_PROPERTIES kOutline{{"BorderStyle", "3"}};
const AFX_CONTROL_PROPERTIES kOneStroke{{"MaxStrokes", "1"}, {"BorderStyle", "3"}};

// The eight control strokes in the options dialog's field order.
const RapidStrokeKey* const kOptionKeys[8] = {&rapid::kWord, &rapid::kOutline, &rapid::kNext, &rapid::kPrev,
                                              &rapid::kUp,   &rapid::kDown,    &rapid::kEnter, &rapid::kBackspace};
// Parallel to kOptionKeys and kOptionLabels: index i means the same stroke in all three and in
// m_strStroke. OnOptions and the checks in CStenoOptionsDlg::OnOK use these indexes as plain
// numbers, so a reordering must reach them too.
const int kOptionIds[8] = {IDC_RAPID_WORD_STROKE, IDC_RAPID_OUTLINE_STROKE, IDC_RAPID_NEXT_STROKE,
                           IDC_RAPID_PREV_STROKE, IDC_RAPID_UP_STROKE,      IDC_RAPID_DOWN_STROKE,
                           IDC_RAPID_ENTER_STROKE, IDC_RAPID_BACKSPACE_STROKE};
const char* const kOptionLabels[8] = {"&New word steno command", "New &outline steno command", "Ne&xt field",
                                      "&Previous field", "&Up arrow", "&Down arrow", "&ENTER", "&Backspace"};

CDialogTemplate RapidBuildTemplate()
{
    // The outline field is three rows high: an outline of up to three strokes shows whole.
    CDialogTemplate t("Dictionary R-LIFT", 330, 300);
    t.LText("&Word", -1, 7, 7, 100, 8)
        .Edit(IDC_RAPID_WORD, 7, 17, 200, 16, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .LText("&Steno", -1, 7, 38, 100, 8)
        .OleControl(CChordpad::kClassID, IDC_RAPID_STENO, 7, 48, 200, 54, WS_TABSTOP, kOutline)
        .LText("Shadows/Drops", IDC_RAPID_MISSTROKE_LABEL, 7, 108, 100, 8);
    // The numbers and fields get consecutive ids from their FIRST id, because OnInitDialog and
    // DoDataExchange reach them as FIRST + i. Rows are 20 units apart: the eighth starts at 119 +
    // 140 = 259 and ends at 275, inside the height of 300.
    static const char* const numbers[8] = {"&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8"};
    for (int i = 0; i < 8; ++i) {
        const int y = 119 + 20 * i;
        t.LText(numbers[i], IDC_RAPID_MISSTROKE_NUMBER_FIRST + i, 7, y + 3, 10, 8)
            .OleControl(CChordpad::kClassID, IDC_RAPID_MISSTROKE_FIRST + i, 20, y, 187, 16, WS_TABSTOP, kOneStroke);
    }
    t.DefPushButton("&Choose word list", IDC_RAPID_CHOOSE, 220, 7, 103, 14, WS_TABSTOP)
        .PushButton("&Go to word", IDC_RAPID_GOTO_BTN, 220, 25, 103, 14, WS_TABSTOP)
        .PushButton("&Options", IDC_RAPID_OPTIONS_BTN, 220, 43, 103, 14, WS_TABSTOP)
        .PushButton("Cance&l", IDCANCEL, 220, 61, 103, 14, WS_TABSTOP)
        .PushButton("&Add", IDC_RAPID_ADD, 220, 79, 103, 14, WS_TABSTOP);
    // Here the stroke ids belong to static texts that show the current control strokes; in the
    // options dialog the same ids are input fields. Each id must stand at the index of its label.
    const int valueIds[8] = {IDC_RAPID_WORD_STROKE, IDC_RAPID_OUTLINE_STROKE, IDC_RAPID_NEXT_STROKE,
                             IDC_RAPID_PREV_STROKE, IDC_RAPID_UP_STROKE,      IDC_RAPID_DOWN_STROKE,
                             IDC_RAPID_ENTER_STROKE, IDC_RAPID_BACKSPACE_STROKE};
    const char* const labels[8] = {"&New word steno command", "New &outline steno command", "Ne&xt field",
                                   "&Previous field", "&Up arrow", "&Down arrow", "&ENTER", "&Backspace"};
    for (int i = 0; i < 8; ++i) {
        const int y = 100 + 19 * i;
        t.LText(labels[i], -1, 220, y, 103, 8).LText("", valueIds[i], 228, y + 9, 95, 8);
    }
    return t;
}

CDialogTemplate OptionsTemplate()
{
    CDialogTemplate t("Options", 246, 190);
    for (int i = 0; i < 8; ++i) {
        // The last row starts at 7 + 133 = 140 and ends at 156, clear of the buttons at 169.
        const int y = 7 + 19 * i;
        t.LText(kOptionLabels[i], -1, 7, y + 3, 105, 8)
            .OleControl(CChordpad::kClassID, kOptionIds[i], 115, y, 124, 16, WS_TABSTOP, kOneStroke);
    }
    t.DefPushButton("&OK", IDOK, 7, 169, 60, 14, WS_TABSTOP)
        .PushButton("&Cancel", IDCANCEL, 72, 169, 60, 14, WS_TABSTOP)
        .PushButton("Default &values", IDC_RAPID_DEFAULTS, 169, 169, 70, 14, WS_TABSTOP);
    return t;
}

// Each registration is a static object, so the template is in place before a dialog with that id
// can be opened by a command.
const CDialogTemplateRegistration g_rapid(IDD_RAPID_BUILD, RapidBuildTemplate());
const CDialogTemplateRegistration g_options(IDD_RAPID_OPTIONS, OptionsTemplate());
// The list box is given no LBS_SORT style: its rows must keep the order of m_words, since
// CGoToWordDlg uses a row number as a word index.
const CDialogTemplateRegistration g_goto(
    IDD_RAPID_GOTO_WORD,
    CDialogTemplate("Go to Word", 186, 170)
        .LText("&Find a word starting with:", -1, 7, 7, 120, 8)
        .Edit(IDC_RAPID_GOTO_TEXT, 7, 17, 120, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .PushButton("&Search", IDC_RAPID_GOTO_SEARCH, 132, 17, 47, 14, WS_TABSTOP)
        .LText("&Word list:", -1, 7, 37, 120, 8)
        .ListBox(IDC_RAPID_GOTO_LIST, 7, 47, 120, 116, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP)
        .DefPushButton("OK", IDOK, 132, 47, 47, 14, WS_TABSTOP)
        .PushButton("&Cancel", IDCANCEL, 132, 65, 47, 14, WS_TABSTOP));
const CDialogTemplateRegistration g_source(
    IDD_RAPID_SOURCE,
    CDialogTemplate("Steno Source", 200, 110)
        .LText("&Source", -1, 7, 9, 50, 8)
        .ComboBox(IDC_RAPID_SOURCE, 60, 7, 133, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .LText("&Port", -1, 7, 27, 50, 8)
        .ComboBox(IDC_RAPID_PORT, 60, 25, 60, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .LText("Translation Timer", -1, 7, 45, 60, 8)
        .Edit(IDC_RAPID_TIMER, 70, 43, 50, 14, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP)
        .LText("The value is in miliseconds.  A value of zero disables the timer.", -1, 7, 62, 186, 20)
        .DefPushButton("OK", IDOK, 88, 89, 50, 14, WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 143, 89, 50, 14, WS_TABSTOP));

// The window's position as the profile keeps it (44 bytes), shown; only inside the screen.
void RestorePlacement(CWnd* pWnd, const char* key)
{
    BYTE* data = nullptr;
    UINT size = 0;
    if (!AfxGetAppProfile()->GetProfileBinary(kSection, key, &data, &size))
        return;
    WINDOWPLACEMENT wp{};
    const BOOL ok = AfxPlacementFromBytes(data, size, wp);
    // The profile hands over a new[] buffer that the caller owns; it is freed before the result is
    // tested, so both paths release it.
    delete[] data;
    if (!ok)
        return;
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    pWnd->GetWindowPlacement(&now);
    const CRect current(now.rcNormalPosition);
    // The stored show state is overridden, so a window that was minimised when its position was
    // saved still opens visibly.
    wp.showCmd = SW_SHOW;
    // Only the stored top left corner is used; the size stays that of the template. A stored left
    // of 100 and a present width of 500 give a right edge of 600, whatever width was saved.
    wp.rcNormalPosition.right = wp.rcNormalPosition.left + current.Width();
    wp.rcNormalPosition.bottom = wp.rcNormalPosition.top + current.Height();
    // A position that no longer fits, for example after a screen was removed, is dropped, and the
    // window stays where it was created.
    if (AfxFitsVirtualScreen(wp.rcNormalPosition))
        pWnd->SetWindowPlacement(&wp);
}

// Must run while the window still exists, which is why the OnDestroy handlers call it before the
// base class. Without a window handle nothing is written and the earlier position stays stored.
void SavePlacement(CWnd* pWnd, const char* key)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!pWnd->GetSafeHwnd() || !pWnd->GetWindowPlacement(&wp))
        return;
    BYTE bytes[WINDOWPLACEMENT_STORED_SIZE];
    AfxPlacementToBytes(wp, bytes);
    AfxGetAppProfile()->WriteProfileBinary(kSection, key, bytes, sizeof bytes);
}

// The id of pDlg's control among ids that holds the focus (0: none of them).
int FocusedAmong(const CWnd* pDlg, int nFirst, int nLast)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return 0;
    for (int id = nFirst; id <= nLast; ++id) {
        CWnd* ctl = pDlg->GetDlgItem(id);
        QWidget* w = ctl ? ctl->GetWidget() : nullptr;
        // The focus may sit on a widget inside the control, so a control also counts when it is an
        // ancestor of the focused widget.
        if (w && (w == focus || w->isAncestorOf(focus)))
            return id;
    }
    return 0;
}

// Gives a raw key word the compressed text form in which control strokes are kept in the profile
// and compared by PollRapidBuildSource.
CString StrokeText(WPARAM wParam, short layout)
{
    CStroke stroke;
    stroke.SetUINT(static_cast<UINT>(wParam));
    return stroke.GetStrCompressed(layout);
}

}  // namespace

// Reads the profile at each call and keeps no copy, so a control stroke changed in the options
// takes effect at the next poll. A key that was never written gives its default text.
CString rapid::ReadStroke(const RapidStrokeKey& key)
{
    return AfxGetAppProfile()->GetProfileString(kSection, key.key, key.defaultText);
}

// Clamps the stored interval to 0 to 10000 ms: -5 gives 0, 20000 gives 10000, and a missing value
// gives 50. Zero means no polling.
int rapid::ReadTranslationTimer()
{
    const int ms = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "Translation Timer", 50));
    return ms < 0 ? 0 : (ms > 10000 ? 10000 : ms);
}

// --- CDictionaryRapidBuildDlg ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDictionaryRapidBuildDlg, CDialog)
    ON_BN_CLICKED(IDC_RAPID_ADD, &CDictionaryRapidBuildDlg::OnAdd)
    ON_BN_CLICKED(IDC_RAPID_CHOOSE, &CDictionaryRapidBuildDlg::OnChooseWordList)
    ON_BN_CLICKED(IDC_RAPID_GOTO_BTN, &CDictionaryRapidBuildDlg::OnGoToWord)
    ON_BN_CLICKED(IDC_RAPID_OPTIONS_BTN, &CDictionaryRapidBuildDlg::OnOptions)
    ON_MESSAGE(WM_RAPID_STROKE, &CDictionaryRapidBuildDlg::OnStroke)
END_MESSAGE_MAP()

CDictionaryRapidBuildDlg::CDictionaryRapidBuildDlg(CGlossaristView* pView, int bShadows, CWnd* pParent)
    : CDialog(IDD_RAPID_BUILD, pParent)
{
    // Without a view there is no record: OnAdd then stores nothing and IsWordPresent answers
    // FALSE. The record is borrowed from the view and not deleted here.
    m_pRecord = pView ? pView->GetDictRecord() : nullptr;
    m_bShadows = bShadows;
    // Comes after m_bShadows is set, because ResetFields reads it to decide whether the misstroke
    // fields are cleared.
    ResetFields();
    m_nLayout = CTessalyData().GetStenoKeyboardLayout();
}

CDictionaryRapidBuildDlg::~CDictionaryRapidBuildDlg()
{
    // OnAdd normally deletes the list itself and sets the pointer to null; this takes care of one
    // still held when an exception left the listing early.
    delete m_pEntriesList;
}

// Also called by LoadWordList, so loading a new list clears the outline and the misstroke fields
// along with the old words. It changes members only; the caller shows the result with
// UpdateData(FALSE).
void CDictionaryRapidBuildDlg::ResetFields()
{
    m_bKeepWord = 0;
    m_strWord.Empty();
    m_strSteno.Empty();
    if (m_bShadows) {
        m_misstrokes.Empty();
        for (CString& s : m_strMisstroke)
            s.Empty();
    }
    m_words.RemoveAll();
    m_nWordIndex = 0;
}

void CDictionaryRapidBuildDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RAPID_WORD, m_ctlWord);
    DDX_Control(pDX, IDC_RAPID_STENO, m_ctlSteno);
    for (int i = 0; i < 8; ++i)
        DDX_Control(pDX, IDC_RAPID_MISSTROKE_FIRST + i, m_ctlMisstroke[i]);
    DDX_Text(pDX, IDC_RAPID_WORD, m_strWord);
    DDX_OCText(pDX, IDC_RAPID_STENO, 2, m_strSteno);
    // These are static texts, yet UpdateData(TRUE) reads them back into the members like typed
    // fields. A changed control stroke must therefore be shown with UpdateData(FALSE) before the
    // next UpdateData(TRUE), or the old text replaces it.
    DDX_Text(pDX, IDC_RAPID_WORD_STROKE, m_strWordStroke);
    DDX_Text(pDX, IDC_RAPID_OUTLINE_STROKE, m_strOutlineStroke);
    DDX_Text(pDX, IDC_RAPID_NEXT_STROKE, m_strNextStroke);
    DDX_Text(pDX, IDC_RAPID_PREV_STROKE, m_strPrevStroke);
    DDX_Text(pDX, IDC_RAPID_DOWN_STROKE, m_strDownStroke);
    DDX_Text(pDX, IDC_RAPID_UP_STROKE, m_strUpStroke);
    DDX_Text(pDX, IDC_RAPID_ENTER_STROKE, m_strEnterStroke);
    DDX_Text(pDX, IDC_RAPID_BACKSPACE_STROKE, m_strBackspaceStroke);
    for (int i = 0; i < 8; ++i)
        DDX_OCText(pDX, IDC_RAPID_MISSTROKE_FIRST + i, 2, m_strMisstroke[i]);
    if (pDX->m_bSaveAndValidate) {
        // Rebuilt from the eight texts on each save. A blank field appends an empty stroke instead
        // of being skipped, so that field i + 1 stays matched with stroke i of the outline: a key
        // in field 2 alone must toggle in the second stroke, not the first.
        m_misstrokes.Empty();
        for (const CString& text : m_strMisstroke) {
            CStroke stroke;
            if (!text.IsEmpty())
                stroke.SetString(text, m_nLayout);
            m_misstrokes.Append(stroke);
        }
    }
}

BOOL CDictionaryRapidBuildDlg::OnInitDialog()
{
    // The base class runs the first data exchange, which attaches m_ctlSteno, m_ctlWord and the
    // misstroke controls; they can't be used before this call.
    CDialog::OnInitDialog();
    RestorePlacement(this, kPlacementMain);
    m_ctlSteno.SetStenoKeyboardLayout(m_nLayout);
    for (int i = 0; i < 8; ++i) {
        if (m_bShadows) {
            m_ctlMisstroke[i].SetStenoKeyboardLayout(m_nLayout);
            m_ctlMisstroke[i].SetMaxStrokes(1);
        } else {
            // Without shadows the fields stay attached, because DoDataExchange handles all eight
            // in both modes; they are merely hidden with their numbers.
            m_ctlMisstroke[i].ShowWindow(SW_HIDE);
            if (CWnd* label = GetDlgItem(IDC_RAPID_MISSTROKE_NUMBER_FIRST + i))
                label->ShowWindow(SW_HIDE);
        }
    }
    if (!m_bShadows)
        if (CWnd* label = GetDlgItem(IDC_RAPID_MISSTROKE_LABEL))
            label->ShowWindow(SW_HIDE);
    // The Add button is hidden as well. Adding is driven by the writer: OnStroke calls OnAdd
    // directly for the new word and new outline strokes.
    if (CWnd* add = GetDlgItem(IDC_RAPID_ADD))
        add->ShowWindow(SW_HIDE);
    // The font is a member because the edit control only refers to it; it has to live as long as
    // the control does.
    m_font.CreateFont(-15, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_ctlWord.SetFont(&m_font);

    m_strWordStroke = rapid::ReadStroke(rapid::kWord);
    m_strOutlineStroke = rapid::ReadStroke(rapid::kOutline);
    m_strNextStroke = rapid::ReadStroke(rapid::kNext);
    m_strPrevStroke = rapid::ReadStroke(rapid::kPrev);
    m_strDownStroke = rapid::ReadStroke(rapid::kDown);
    m_strUpStroke = rapid::ReadStroke(rapid::kUp);
    m_strEnterStroke = rapid::ReadStroke(rapid::kEnter);
    m_strBackspaceStroke = rapid::ReadStroke(rapid::kBackspace);
    CAppProfile* profile = AfxGetAppProfile();
    m_strDefaultPath =
        profile->GetProfileString(kSection, "DefaultPath", CTessalyData().GetUserDir() + "\\RapidBuild\\Category");
    m_strLastFilePath = profile->GetProfileString(kSection, "LastFilePath", "");
    if (!m_strLastFilePath.IsEmpty()) {
        LoadWordList(m_strLastFilePath);
        // The index is read after LoadWordList, whose ResetFields would set it back to 0. If the
        // list has become shorter and the index lies outside it, the word field stays empty.
        m_nWordIndex = static_cast<int>(profile->GetProfileInt(kSection, "WordIndex", 0));
        if (m_nWordIndex >= 0 && m_nWordIndex < m_words.GetSize())
            m_strWord = m_words[m_nWordIndex];
    }
    FocusOutline();
    UpdateData(FALSE);
    return FALSE;  // the focus was set
}

void CDictionaryRapidBuildDlg::OnDestroy()
{
    SavePlacement(this, kPlacementMain);
    // With no list chosen, neither value is written. The path and the index are stored as a pair,
    // so that the next session resumes at the same word of the same list.
    if (!m_strLastFilePath.IsEmpty()) {
        AfxGetAppProfile()->WriteProfileString(kSection, "LastFilePath", m_strLastFilePath);
        AfxGetAppProfile()->WriteProfileInt(kSection, "WordIndex", m_nWordIndex);
    }
    CDialog::OnDestroy();
}

void CDictionaryRapidBuildDlg::FocusOutline()
{
    if (m_ctlSteno.GetSafeHwnd())
        m_ctlSteno.SetFocus();
}

// Depends on the ids of the word field, the outline field and the eight misstroke fields lying
// within this range; 0 means the focus is elsewhere, such as on a button.
int CDictionaryRapidBuildDlg::FocusedControlId() const
{
    return FocusedAmong(this, IDC_RAPID_WORD, IDC_RAPID_MISSTROKE_FIRST + 7);
}

// Receives the strokes that PollRapidBuildSource does not turn into key presses itself. Next,
// previous, up, down and Enter are handled there, so this method deals with the two adding
// strokes, Backspace and ordinary strokes.
LRESULT CDictionaryRapidBuildDlg::OnStroke(WPARAM wParam, LPARAM)
{
    CStroke stroke;
    stroke.SetUINT(static_cast<UINT>(wParam));
    const CString text = stroke.GetStrCompressed(m_nLayout);
    // Strokes are compared as compressed text in the current layout, the form in which the
    // settings hold them. The outline stroke is tested first and wins if both commands are set to
    // the same stroke.
    if (text == m_strOutlineStroke) {
        // Tells OnAdd not to call NextWord after storing, so that a further outline can be given
        // for the same word. It is set for this one call; the new word stroke runs OnAdd with the
        // flag at 0.
        m_bKeepWord = 1;
        OnAdd();
        m_bKeepWord = 0;
        FocusOutline();
    } else if (text == m_strWordStroke) {
        OnAdd();
        FocusOutline();
    } else {
        const int id = FocusedControlId();
        // Covers the result 0 as well as the word field, which relies on the outline field having
        // the higher id. No UpdateData follows, so what is being typed stays untouched.
        if (id < IDC_RAPID_STENO)
            return 0;  // no field, or the word field: the stroke is ignored
        // Typed changes in the fields are kept.
        UpdateData(TRUE);
        const bool backspace = text == m_strBackspaceStroke;
        if (id == IDC_RAPID_STENO) {
            // The outline is parsed from the text, changed by one stroke and formatted again, so
            // typed and stroked parts mix freely. Backspace on an outline of three strokes leaves
            // the first two.
            CSteno outline;
            if (!m_strSteno.IsEmpty())
                outline.SetString(m_strSteno, m_nLayout);
            if (backspace)
                outline.RemoveTail(1);
            else
                outline.Append(stroke);
            m_strSteno = outline.GetStrDisplay(m_nLayout);
        } else {
            // A misstroke field holds one stroke: a new stroke replaces the old one, and Backspace
            // blanks the field. The subtraction needs each focusable control above the outline
            // field in the id range to be a misstroke field, or the index is wrong.
            m_strMisstroke[id - IDC_RAPID_MISSTROKE_FIRST] = backspace ? CString() : text;
        }
    }
    UpdateData(FALSE);
    return 0;
}

// Needs m_misstrokes as the UpdateData(TRUE) in OnAdd has just filled it. With an outline of two
// strokes, a key in field 3 (p = 2) gives FALSE: there is no third stroke to toggle it in, and
// GenerateMisstrokes would pass over it.
BOOL CDictionaryRapidBuildDlg::CheckMisstrokeFields()
{
    CSteno outline;
    if (!m_strSteno.IsEmpty())
        outline.SetString(m_strSteno, m_nLayout);
    for (int p = outline.GetStrokeCount(); p <= 4; ++p)
        if (p < m_misstrokes.GetStrokeCount() && !m_misstrokes[p].IsEmpty())
            return FALSE;
    return TRUE;
}

// Fills m_pEntriesList, which the caller must have created, with one line per variant. FALSE means
// the key limit was exceeded; the user has then been told, and no line has been added.
BOOL CDictionaryRapidBuildDlg::AddShadowsDrops(const CSteno& outline, const CSteno& misstrokes)
{
    CKREntriesList* list = m_pEntriesList;
    const int n = GenerateMisstrokes(outline, misstrokes, m_nLayout, [list](const CString& line) { list->Add(line); });
    if (n < 0) {
        CString text;
        text.Format("The misstroke fields hold %d keys; at most %d can be listed.",
                    CountMisstrokeKeys(outline, misstrokes), kMisstrokeMaxKeys);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// Works in a fixed order: read the fields, settle a blank word, check the misstrokes, then store.
// Each early return before the storing leaves the outline as it is, so the user can correct it and
// stroke again.
void CDictionaryRapidBuildDlg::OnAdd()
{
    if (!UpdateData(TRUE))
        return;
    if (m_strWord.IsEmpty() &&
        AfxMessageBox("The word field must not be blank!\nAdd entry anyway?", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (m_bShadows && !CheckMisstrokeFields()) {
        AfxMessageBox("The misstroke entries are invalid!", MB_OK | MB_ICONEXCLAMATION);
        m_ctlMisstroke[0].SetFocus();
        return;
    }
    // A blank outline skips the current word: nothing is stored and the next word is shown.
    if (m_strSteno.IsEmpty()) {
        NextWord();
        UpdateData(FALSE);
        return;
    }
    if (!m_pRecord)
        return;
    CSteno outline;
    outline.SetString(m_strSteno, m_nLayout);
    // With shadows on but no misstroke key given, the list dialog is left out and the plain
    // outline is stored directly.
    bool anyMisstroke = false;
    for (int i = 0; i < m_misstrokes.GetStrokeCount(); ++i)
        anyMisstroke = anyMisstroke || !m_misstrokes[i].IsEmpty();
    try {
        if (m_bShadows && anyMisstroke) {
            m_pEntriesList = new CKREntriesList(this);
            BOOL listed;
            {
                CWaitCursor wait;
                listed = AddShadowsDrops(outline, m_misstrokes);
            }
            const bool kept = listed && m_pEntriesList->DoModal() == IDOK;
            CStringArray lines;
            // The lines are copied out before the dialog object that holds them is deleted.
            if (kept)
                m_pEntriesList->GetEntries(lines);
            delete m_pEntriesList;
            m_pEntriesList = nullptr;
            if (!kept)
                return;  // nothing is added; the fields keep their contents
            for (int i = 0; i < lines.GetSize(); ++i) {
                const CTime32 now = CTime32::GetTickCount();
                // The lines are display text made with m_nLayout, so they must be parsed with the
                // same layout. Each variant gets the same word as the outline itself.
                m_pRecord->AddEntry(CSteno(lines[i], m_nLayout), m_strWord, CTranFlags(), now, dupKeep, 0, now);
            }
        }
        // Reached with or without variants: the outline as stroked is stored last, after the user
        // has accepted the list. Duplicates are treated differently here, with dupAsk instead of
        // the dupKeep used for variants.
        const CTime32 now = CTime32::GetTickCount();
        m_pRecord->AddEntry(outline, m_strWord, CTranFlags(), now, dupAsk, 0, now);
    } catch (CDaoException& e) {
        e.ReportError();
    }
    // m_bKeepWord is set by OnStroke for the new outline stroke. The outline and misstroke fields
    // are cleared either way, ready for the next outline.
    if (!m_bKeepWord)
        NextWord();
    m_strSteno.Empty();
    if (m_bShadows)
        for (CString& s : m_strMisstroke)
            s.Empty();
    UpdateData(FALSE);
}

// Searches the record that the view shares, so its index and position are put back afterwards. An
// empty word, a missing record or a database error all count as not present.
BOOL CDictionaryRapidBuildDlg::IsWordPresent(const CString& strWord)
{
    if (!m_pRecord || strWord.IsEmpty())
        return FALSE;
    BOOL found = FALSE;
    try {
        const CString index = m_pRecord->GetCurrentIndex();
        // A bookmark exists only on a current record; past either end there is none to take, and
        // none is restored.
        const bool positioned = !m_pRecord->IsEOF() && !m_pRecord->IsBOF();
        const COleVariant where = positioned ? m_pRecord->GetBookmark() : COleVariant();
        m_pRecord->SetCurrentIndex(CDictRecord::m_strIndEnglish);
        found = m_pRecord->FindEnglish(strWord) == srchExact;
        // The index goes back before the bookmark, so that switching it can't undo the restored
        // position.
        m_pRecord->SetCurrentIndex(index);
        if (positioned)
            m_pRecord->SetBookmark(where);
    } catch (CDaoException&) {
        return FALSE;
    }
    return found;
}

// Changes members only; the callers show the new word with UpdateData(FALSE). That the word is
// already in the dictionary is just reported: it stays in the field and can be given another
// outline.
void CDictionaryRapidBuildDlg::NextWord()
{
    // With five words the last index is 4, and 4 >= 4 ends the list. An empty list gives 0 >= -1
    // and ends here too. The index does not move, so a further call reports the end again.
    if (m_nWordIndex >= m_words.GetSize() - 1) {
        AfxMessageBox("No more words are in the Lift dictionary file!", MB_OK | MB_ICONINFORMATION);
        m_strWord.Empty();
        return;
    }
    ++m_nWordIndex;
    m_strWord = m_words[m_nWordIndex];
    if (IsWordPresent(m_strWord))
        AfxMessageBox("This word from the selected file is already present in dictionary!", MB_OK | MB_ICONINFORMATION);
}

// Chooses the reader by the extension, in any letter case. A path with no dot or with another
// extension changes nothing, and the words already loaded stay.
void CDictionaryRapidBuildDlg::LoadWordList(CString strPath)
{
    const int dot = strPath.ReverseFind('.');
    if (dot < 0)
        return;
    const CString ext = strPath.Mid(dot + 1);
    if (ext.CompareNoCase("dct") == 0) {
        CDictionary db;
        try {
            db.Open(strPath, FALSE, FALSE, "");
        } catch (CDaoException&) {
            AfxMessageBox("The dictionary was not found", MB_OK | MB_ICONEXCLAMATION);
            // Returns before ResetFields, so a dictionary that can't be opened leaves the present
            // list in place.
            return;
        }
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        if (rs) {
            ResetFields();
            try {
                // Reading by the English index puts the words in that index's order rather than in
                // the order they were entered. Entries with no English text are left out.
                rs->SetCurrentIndex(CDictRecord::m_strIndEnglish);
                if (!rs->IsEOF())
                    rs->MoveFirst();
                while (!rs->IsEOF() && !rs->IsBOF()) {
                    const CString english = rs->GetEnglish();
                    if (!english.IsEmpty())
                        m_words.Add(english);
                    rs->MoveNext();
                }
            } catch (CDaoException&) {
                // What was read stays.
            }
            // The record set is closed before its database.
            db.CloseDictRecord(rs);
        }
        db.Close();
    } else if (ext.CompareNoCase("txt") == 0) {
        ResetFields();
        CFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
            return;
        // The unfinished line lives outside the read loop, so a word split between two blocks of
        // 4096 bytes is joined again.
        CString line;
        char buffer[4096];
        try {
            for (;;) {
                const UINT got = file.Read(buffer, sizeof buffer);
                for (UINT i = 0; i < got; ++i) {
                    const char c = buffer[i];
                    if (c == '\n') {
                        // Removes the carriage return of a CR LF line end. A line holding nothing
                        // else becomes empty and is skipped, as blank lines are.
                        if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r')
                            line = line.Left(line.GetLength() - 1);
                        if (!line.IsEmpty())
                            m_words.Add(line);
                        line.Empty();
                    } else if (c != '\0' && line.GetLength() < kMaxWordLength) {
                        line += c;
                    }
                }
                if (got == 0)
                    break;
            }
        } catch (const CException&) {
            // A read failure ends the list.
        }
        // The last line may have no line feed to complete it in the loop, so it is finished here
        // in the same way.
        if (!line.IsEmpty() && line[line.GetLength() - 1] == '\r')
            line = line.Left(line.GetLength() - 1);
        if (!line.IsEmpty())
            m_words.Add(line);
        // Abort closes the file without throwing, which matters because a read may have failed
        // just before and no handler surrounds this line.
        file.Abort();
    }
}

void CDictionaryRapidBuildDlg::OnChooseWordList()
{
    // The folder is created if needed, so that the file dialog has an existing place to start in.
    if (!AfxIsFolder(m_strDefaultPath))
        AfxCreateFolders(m_strDefaultPath);
    CFileDialog dlg(TRUE, ".dct", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING,
                    "Existing Dictionary (*.dct)|*.dct|Word List (*.txt)|*.txt||", this);
    dlg.m_ofn.lpstrInitialDir = m_strDefaultPath;
    if (dlg.DoModal() != IDOK)
        return;
    m_strLastFilePath = dlg.GetPathName();
    LoadWordList(m_strLastFilePath);
    m_strWord = m_words.GetSize() > 0 ? m_words[0] : CString();
    // The word is shown before the presence check, so the user sees which word the message is
    // about.
    UpdateData(FALSE);
    if (IsWordPresent(m_strWord))
        AfxMessageBox("This word from the selected file is already present in dictionary!", MB_OK | MB_ICONINFORMATION);
    FocusOutline();
}

void CDictionaryRapidBuildDlg::OnGoToWord()
{
    if (m_words.GetSize() == 0) {
        AfxMessageBox("Word list must be opened before this action!", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The dialog gets this object and writes the chosen word and index straight into it, then
    // refreshes the fields. That is why its result isn't looked at here.
    CGoToWordDlg dlg(this);
    dlg.DoModal();
}

void CDictionaryRapidBuildDlg::OnOptions()
{
    // Takes in what is typed in the word and outline fields; the UpdateData(FALSE) at the end
    // would otherwise overwrite it with older member values.
    UpdateData(TRUE);
    CStenoOptionsDlg dlg(this);
    if (dlg.DoModal() == IDOK) {
        // The indexes follow kOptionKeys, where up (4) comes before down (5). On Cancel the
        // strokes shown in this dialog stay as they were.
        m_strWordStroke = dlg.m_strStroke[0];
        m_strOutlineStroke = dlg.m_strStroke[1];
        m_strNextStroke = dlg.m_strStroke[2];
        m_strPrevStroke = dlg.m_strStroke[3];
        m_strUpStroke = dlg.m_strStroke[4];
        m_strDownStroke = dlg.m_strStroke[5];
        m_strEnterStroke = dlg.m_strStroke[6];
        m_strBackspaceStroke = dlg.m_strStroke[7];
    }
    UpdateData(FALSE);
}

// --- CStenoOptionsDlg -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStenoOptionsDlg, CDialog)
    ON_BN_CLICKED(IDC_RAPID_DEFAULTS, &CStenoOptionsDlg::OnDefaults)
    ON_MESSAGE(WM_RAPID_STROKE, &CStenoOptionsDlg::OnStroke)
END_MESSAGE_MAP()

CStenoOptionsDlg::CStenoOptionsDlg(CWnd* pParent) : CDialog(IDD_RAPID_OPTIONS, pParent)
{
    m_nLayout = CTessalyData().GetStenoKeyboardLayout();
}

void CStenoOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 8; ++i) {
        DDX_Control(pDX, kOptionIds[i], m_ctlStroke[i]);
        DDX_OCText(pDX, kOptionIds[i], 2, m_strStroke[i]);
    }
}

BOOL CStenoOptionsDlg::OnInitDialog()
{
    // The strokes are read before the base class call, whose data exchange places them in the
    // controls.
    for (int i = 0; i < 8; ++i)
        m_strStroke[i] = rapid::ReadStroke(*kOptionKeys[i]);
    CDialog::OnInitDialog();
    RestorePlacement(this, kPlacementOptions);
    for (CChordpad& pad : m_ctlStroke)
        pad.SetStenoKeyboardLayout(m_nLayout);
    // The texts are set once more now that each control knows the keyboard layout.
    UpdateData(FALSE);
    return TRUE;
}

void CStenoOptionsDlg::OnDestroy()
{
    SavePlacement(this, kPlacementOptions);
    CDialog::OnDestroy();
}

// Puts the defaults into the fields only; they reach the profile when OnOK accepts them.
void CStenoOptionsDlg::OnDefaults()
{
    for (int i = 0; i < 8; ++i)
        m_strStroke[i] = kOptionKeys[i]->defaultText;
    UpdateData(FALSE);
}

// Puts a stroke from the writer into the focused field. During polling, a stroke now set for next,
// previous, up, down or Enter does not arrive here, because PollRapidBuildSource turns it into a
// key press first; such a stroke has to be typed.
LRESULT CStenoOptionsDlg::OnStroke(WPARAM wParam, LPARAM)
{
    // With the focus on a button this is 0, which matches no field, and the stroke is ignored.
    const int id = FocusedAmong(this, IDC_RAPID_WORD_STROKE, IDC_RAPID_BACKSPACE_STROKE);
    for (int i = 0; i < 8; ++i) {
        if (kOptionIds[i] != id)
            continue;
        UpdateData(TRUE);
        m_strStroke[i] = StrokeText(wParam, CTessalyData().GetStenoKeyboardLayout());
        // Stored at once, and PollRapidBuildSource reads the settings again on each poll, so the
        // new stroke is in force from then on.
        AfxGetAppProfile()->WriteProfileString(kSection, kOptionKeys[i]->key, m_strStroke[i]);
        UpdateData(FALSE);
    }
    return 0;
}

void CStenoOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The order of this table decides which blank field is reported first: if fields 0 and 1 are
    // both blank, the message is about the new outline stroke. The field numbers index m_strStroke
    // and m_ctlStroke.
    static const struct {
        int field;
        const char* message;
    } kChecks[] = {
        {1, "The new outline stroke field is blank"}, {0, "The new word stroke field is blank"},
        {2, "The next field stroke field is blank"},  {3, "The previous field stroke field is blank"},
        {5, "The down arrow stroke field is blank"},  {4, "The up arrow stroke field is blank"},
        {6, "The ENTER stroke field is blank"},       {7, "The Backspace field stroke field is blank"},
    };
    for (const auto& c : kChecks) {
        if (m_strStroke[c.field].IsEmpty()) {
            AfxMessageBox(c.message, MB_OK | MB_ICONEXCLAMATION);
            m_ctlStroke[c.field].SetFocus();
            return;
        }
    }
    // Reached once all eight strokes have passed the check, so a blank field stops the writing of
    // the whole set.
    for (int i = 0; i < 8; ++i)
        AfxGetAppProfile()->WriteProfileString(kSection, kOptionKeys[i]->key, m_strStroke[i]);
    EndDialog(IDOK);
}

// --- CGoToWordDlg ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGoToWordDlg, CDialog)
    ON_BN_CLICKED(IDC_RAPID_GOTO_SEARCH, &CGoToWordDlg::OnSearch)
    ON_LBN_SELCHANGE(IDC_RAPID_GOTO_LIST, &CGoToWordDlg::OnSelChange)
END_MESSAGE_MAP()

CGoToWordDlg::CGoToWordDlg(CDictionaryRapidBuildDlg* pParent) : CDialog(IDD_RAPID_GOTO_WORD, pParent), m_pRapid(pParent)
{
}

BOOL CGoToWordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    RestorePlacement(this, kPlacementGoTo);
    m_ctlList.SubclassDlgItem(IDC_RAPID_GOTO_LIST, this);
    // Rows are added in list order, so row i is word i. The rest of this class depends on it.
    for (int i = 0; i < m_pRapid->m_words.GetSize(); ++i)
        m_ctlList.AddString(m_pRapid->m_words[i]);
    if (m_ctlList.GetCount() > 0 && m_pRapid->m_nWordIndex >= 0 && m_pRapid->m_nWordIndex < m_ctlList.GetCount()) {
        // Starts at the main dialog's current word. The found row and text are set alongside,
        // because selecting by code sends no selection message to OnSelChange.
        m_ctlList.SetCurSel(m_pRapid->m_nWordIndex);
        m_nFoundRow = m_pRapid->m_nWordIndex;
        m_strFound = m_pRapid->m_words[m_nFoundRow];
    }
    if (CWnd* edit = GetDlgItem(IDC_RAPID_GOTO_TEXT))
        edit->SetFocus();
    // FALSE keeps the focus set on the search text; TRUE would let the dialog move it to the first
    // control.
    return FALSE;
}

void CGoToWordDlg::OnDestroy()
{
    SavePlacement(this, kPlacementGoTo);
    CDialog::OnDestroy();
}

// Finds the first word from the top that begins with the typed text. Upper and lower case count as
// different: "ca" finds "cat" but not "Cat". Each search starts again at row 0, so the same text
// finds the same row.
void CGoToWordDlg::OnSearch()
{
    CString typed;
    GetDlgItemText(IDC_RAPID_GOTO_TEXT, typed);
    if (typed.IsEmpty()) {
        AfxMessageBox("Entered word must not be empty!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    for (int i = 0; i < m_ctlList.GetCount(); ++i) {
        CString word;
        m_ctlList.GetText(i, word);
        // The length is compared first, so that memcmp does not read past the end of a shorter
        // word.
        if (word.GetLength() >= typed.GetLength() && std::memcmp(word.GetString(), typed.GetString(), typed.GetLength()) == 0) {
            m_ctlList.SetCurSel(i);
            // The whole word replaces the typed beginning, and the found row is noted as a click
            // in the list would do.
            SetDlgItemText(IDC_RAPID_GOTO_TEXT, word);
            m_nFoundRow = i;
            m_strFound = word;
            m_ctlList.SetFocus();
            return;
        }
    }
    AfxMessageBox("Entered word was not found!", MB_OK | MB_ICONEXCLAMATION);
    // Forgets the earlier find, so that OnOK can't fall back on a word from a previous search.
    m_nFoundRow = -1;
    m_strFound.Empty();
}

void CGoToWordDlg::OnSelChange()
{
    const int row = m_ctlList.GetCurSel();
    if (row < 0)
        return;
    m_nFoundRow = row;
    m_ctlList.GetText(row, m_strFound);
    SetDlgItemText(IDC_RAPID_GOTO_TEXT, m_strFound);
}

// The row selected in the list comes first; the last found word serves when nothing is selected.
// With neither, the main dialog's word and index stay unchanged.
void CGoToWordDlg::OnOK()
{
    const int row = m_ctlList.GetCurSel();
    if (row >= 0) {
        // Index and word are changed together: after row 7 is taken, NextWord goes on with
        // m_words[8].
        m_pRapid->m_nWordIndex = row;
        m_ctlList.GetText(row, m_pRapid->m_strWord);
    } else if (m_nFoundRow >= 0 && !m_strFound.IsEmpty()) {
        m_pRapid->m_nWordIndex = m_nFoundRow;
        m_pRapid->m_strWord = m_strFound;
    }
    if (m_pRapid->GetSafeHwnd())
        m_pRapid->UpdateData(FALSE);
    EndDialog(IDOK);
}

// --- CStenoSourceDlg ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStenoSourceDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_RAPID_SOURCE, &CStenoSourceDlg::OnSelChangeSource)
END_MESSAGE_MAP()

CStenoSourceDlg::CStenoSourceDlg(CWnd* pParent) : CDialog(IDD_RAPID_SOURCE, pParent)
{
}

void CStenoSourceDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_RAPID_SOURCE, m_strSource);
    DDX_CBIndex(pDX, IDC_RAPID_PORT, m_nPort);
    DDX_Text(pDX, IDC_RAPID_TIMER, m_nTimer);
    // Must directly follow the timer's DDX_Text, since the check applies to the control exchanged
    // last. A value outside 0 to 10000 makes UpdateData(TRUE) fail, and OnOK then keeps the dialog
    // open.
    DDV_MinMaxInt(pDX, m_nTimer, 0, 10000);
}

BOOL CStenoSourceDlg::OnInitDialog()
{
    CAppProfile* profile = AfxGetAppProfile();
    // Both lists are filled before the base class call, whose data exchange selects the source by
    // its name and the port by its row. The counts are tested so that entries already present
    // aren't added twice.
    auto* ports = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RAPID_PORT));
    auto* sources = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RAPID_SOURCE));
    if (ports && ports->GetCount() == 0)
        for (int n = 1; n <= 9; ++n) {
            CString name;
            name.Format("COM%d", n);
            ports->AddString(name);
        }
    if (sources && sources->GetCount() == 0)
        for (int i = 0; i < m_manager.GetTotalStreams(); ++i) {
            const long id = m_manager.GetIndexID(i);
            // Only sources that deliver strokes in real time are offered.
            if (m_manager.IsRealtime(id))
                sources->AddString(m_manager.GetName(id));
        }
    // The profile counts ports from 1, the list from 0: a stored 3 becomes row 2, which reads
    // COM3. A value outside COM1 to COM9 falls back to the first row.
    m_nPort = static_cast<int>(profile->GetProfileInt("Writer", "Port", 1)) - 1;
    if (m_nPort < 0 || m_nPort > 8)
        m_nPort = 0;
    m_strSource = m_manager.GetName(static_cast<long>(profile->GetProfileInt("Writer", "Type", 2)));
    m_nTimer = static_cast<int>(profile->GetProfileInt(rapid::kSection, "Translation Timer", 50));
    CDialog::OnInitDialog();
    // Called by hand because the selection made by the data exchange sends no message; the port
    // list would otherwise not match the source shown at the start.
    OnSelChangeSource();
    return TRUE;
}

void CStenoSourceDlg::OnSelChangeSource()
{
    CString name;
    if (auto* sources = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RAPID_SOURCE))) {
        // Asks the list for its selected row rather than using m_strSource, which still holds the
        // name from the last data exchange.
        const int row = sources->GetCurSel();
        if (row >= 0)
            sources->GetLBText(row, name);
    }
    if (CWnd* ports = GetDlgItem(IDC_RAPID_PORT))
        ports->EnableWindow(m_manager.IsPortNeeded(m_manager.GetID(name)) ? TRUE : FALSE);
}

void CStenoSourceDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CAppProfile* profile = AfxGetAppProfile();
    const long id = m_manager.GetID(m_strSource);
    // A name the manager does not know gives a negative id; the stored source type is then left as
    // it was, while port and timer are still written.
    if (id >= 0)
        profile->WriteProfileInt("Writer", "Type", static_cast<int>(id));
    // Turns the row back into the port number, the reverse of the step in OnInitDialog: row 2 is
    // stored as 3.
    profile->WriteProfileInt("Writer", "Port", m_nPort + 1);
    profile->WriteProfileInt(rapid::kSection, "Translation Timer", m_nTimer);
    EndDialog(IDOK);
}
