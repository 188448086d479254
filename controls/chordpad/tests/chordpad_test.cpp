/*
 * Tests the outline control inside a real dialog and on its own: typed keys, mouse clicks,
 * dispatch calls, data exchange, registration, painting and modal dialogs. The fixture creates,
 * activates and destroys a host dialog around each of its tests. Tests send Qt events straight to
 * the control's widget, then read the result through the wrapper, the control object or grabbed
 * pixels. The letter tables are static and shared by the controls, so a test that changes the
 * layout or the registry must put layout 0 back or rely on the next host dialog to do it.
 */
#include "tess_test_paths.h"
#include "chordpad/Chordpad.h"
#include "chordpad/ChordpadApp.h"
#include "chordpad/ChordpadCtrl.h"
#include "chordpad/ChordpadPropPage.h"
#include "chordpad/Resource.h"

#include "afx/registry.h"
#include "afxwin.h"
#include "ui/syscolor.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

constexpr UINT IDD_HOST = 61001;
constexpr int IDC_STENO = 11103;
constexpr int IDC_WORD = 1001;
constexpr int IDC_SHADOW = 11081;

// A namespace-scope object, so the template is registered before any test creates the dialog. The
// two controls differ in their stored MaxStrokes: 21 slots give the main one rows to move through,
// while 1 slot in a box 16 units high gives the one-row case that the scrolling test needs.
const CDialogTemplateRegistration g_host(
    IDD_HOST, CDialogTemplate("Host", 280, 160)
                  .LText("&Steno", -1, 5, 5, 40, 8)
                  .OleControl(CChordpad::kClassID, IDC_STENO, 5, 15, 160, 110, WS_TABSTOP,
                              {{"MaxStrokes", "21"}, {"BorderStyle", "3"}})
                  .Edit(IDC_WORD, 175, 15, 80, 12)
                  .OleControl(CChordpad::kClassID, IDC_SHADOW, 175, 35, 100, 16, WS_TABSTOP,
                              {{"MaxStrokes", "1"}, {"BorderStyle", "3"}})
                  .DefPushButton("OK", IDOK, 170, 140, 50, 14)
                  .PushButton("Cancel", IDCANCEL, 225, 140, 50, 14));

// A host as the suite's dialogs are: the outline bound to a wrapper and a string, read back
// when the control loses the focus.
class CHostDlg : public CDialog
{
public:
    CHostDlg() : CDialog(IDD_HOST) {}
    CString m_strSteno;
    CString m_strShadow;
    CChordpad m_ctlSteno;
    CChordpad m_ctlShadow;
    short m_nLayout = 0;
    int m_nKillFocus = 0;
    // A copy taken inside the event handler. A later data exchange may overwrite m_strSteno, but
    // this still shows what the host could read at the moment the focus left.
    CString m_strAtKillFocus;

    // The base call comes first because it runs the data exchange that binds the two wrappers;
    // before that they have no control to talk to. Setting the layout here also reloads the shared
    // letter tables, so a host created after a GrandJean or German case starts again from
    // m_nLayout, which is 0 unless a test changes it.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_ctlSteno.SetStenoKeyboardLayout(m_nLayout);
        m_ctlShadow.SetStenoKeyboardLayout(m_nLayout);
        return TRUE;
    }
    // The DDX_Control lines bind the wrappers, and the text lines then exchange property 2, the
    // outline, with the strings. On the first pass both strings are empty, so the exchange clears
    // the outline a new control starts with.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_STENO, m_ctlSteno);
        DDX_Control(pDX, IDC_SHADOW, m_ctlShadow);
        DDX_OCText(pDX, IDC_STENO, 2, m_strSteno);
        DDX_OCText(pDX, IDC_SHADOW, 2, m_strShadow);
    }
    // UpdateData(TRUE) pulls the outline out of the control before the copy is made; in the other
    // order the copy would hold the text of the previous exchange.
    void OnKillFocusChordpadCtrl()
    {
        UpdateData(TRUE);
        ++m_nKillFocus;
        m_strAtKillFocus = m_strSteno;
    }
    // Reaches past the wrapper to the control object in the same process, for state the dispatch
    // interface does not give, such as the caret's stroke or the top row. Gives null when the item
    // has no control site or holds another kind of control, so callers rely on a successfully
    // created dialog.
    CChordpadCtrl* Ctrl(int id = IDC_STENO)
    {
        COleControlSite* site = AfxGetControlSite(GetDlgItem(id));
        return site ? dynamic_cast<CChordpadCtrl*>(site->GetControl()) : nullptr;
    }

    DECLARE_EVENTSINK_MAP()
};

// Event 1 is mapped for the main control only. The shadow control is left out on purpose of the
// kill-focus test, which checks that its focus changes do not raise the counter.
BEGIN_EVENTSINK_MAP(CHostDlg, CDialog)
    ON_EVENT(CHostDlg, IDC_STENO, 1, &CHostDlg::OnKillFocusChordpadCtrl, VTS_NONE)
END_EVENTSINK_MAP()

std::filesystem::path OutputDir()
{
    const auto dir = std::filesystem::path(TESS_TEST_OUTPUT);
    std::filesystem::create_directories(dir);
    return dir;
}

// sendEvent delivers synchronously and does not take ownership, so the events can live on the
// stack and the control has handled both by the time this returns.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Types a sequence of keys: letters ("b", Shift as "B"), characters ("#", "3", "."), and named
// keys in angle brackets ("<Space>", "<S-Space>", "<Left>", "<BS>" ...), separated by blanks.
void Type(QWidget* w, const std::string& keys)
{
    // Lookup below uses at(), so a misspelt key name in a test throws instead of being silently
    // skipped.
    static const std::map<std::string, int> named = {
        {"Space", Qt::Key_Space}, {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},   {"PgUp", Qt::Key_PageUp},   {"PgDn", Qt::Key_PageDown}, {"Home", Qt::Key_Home},
        {"End", Qt::Key_End},     {"Ins", Qt::Key_Insert},    {"Del", Qt::Key_Delete},  {"BS", Qt::Key_Backspace},
    };
    std::istringstream in(keys);
    std::string tok;
    while (in >> tok) {
        // The length check lets a lone "<" through as an ordinary character. For "<S-Space>" the
        // brackets are cut to "S-Space", the prefix sets Shift, and "Space" is looked up.
        if (tok.size() > 2 && tok.front() == '<') {
            std::string name = tok.substr(1, tok.size() - 2);
            Qt::KeyboardModifiers mods = Qt::NoModifier;
            if (name.rfind("S-", 0) == 0) {
                mods = Qt::ShiftModifier;
                name = name.substr(2);
            }
            const int key = named.at(name);
            // Space carries its character as a real key press would; the other named keys produce
            // no text.
            SendKey(w, key, mods, key == Qt::Key_Space ? QString(" ") : QString());
            continue;
        }
        // Only the first character of a token counts, so letters must be separated by blanks:
        // "kat" would type just k. A capital sends the same key code as the small letter plus
        // Shift, so "B" is Key_A + 1 with Shift.
        const char c = tok[0];
        if (c >= 'a' && c <= 'z')
            SendKey(w, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
        else if (c >= 'A' && c <= 'Z')
            SendKey(w, Qt::Key_A + (c - 'A'), Qt::ShiftModifier, QString(QChar(c)));
        else if (c >= '0' && c <= '9')
            SendKey(w, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
        else
            SendKey(w, QChar(c).unicode(), c == '#' || c == '@' || c == '*' || c == '?' ? Qt::ShiftModifier : Qt::NoModifier,
                    QString(QChar(c)));
    }
}

// The outline's display text of steno written in a layout (for comparing what was typed).
CString Display(const char* steno, short layout)
{
    // Parsing and printing again brings the expected steno into the form the control returns, so
    // tests can write outlines plainly and still compare strings exactly.
    return CSteno(CString(steno), layout).GetStrDisplay(layout);
}

// Shows the window and makes it the active one, so that focus changes are delivered.
void Activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    // Activation may arrive through the event queue; draining it here means later SetFocus calls
    // act on an active window.
    QApplication::processEvents();
}

// The dialog is modeless, so SetUp returns and the test drives it directly. gtest builds a new
// fixture object for each test, which gives each one fresh controls and counters.
struct ChordpadHost : ::testing::Test {
    CHostDlg dlg;
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(IDD_HOST));
        Activate(dlg.GetWidget());
    }
    void TearDown() override { dlg.DestroyWindow(); }
    QWidget* Keys(int id = IDC_STENO) { return dlg.Ctrl(id)->GetWidget(); }
};

// ---- keys -----------------------------------------------------------------------------------

struct KeyCase {
    // Also becomes the gtest case name after its other characters turn into underscores, so two
    // entries must not differ only in punctuation.
    const char* name;
    short layout;
    short validSides;  // 0: as created (both)
    // Put through the Steno property before the keys are typed, with the caret on stroke 0.
    const char* initial;
    const char* keys;
    const char* expected;  // steno in the case's layout
    // Counted from 0, while editSide is 1 for the left bank and 2 for the right.
    int curStroke;
    int editSide;
};

// Expected values include the caret, since a key may move it as well as toggle keys. For "t
// <Space> t <Space> t" the first t sets left T on stroke 0, Space moves to the right bank where t
// sets -T, and the next Space moves to the left bank of stroke 1, where t sets T: "T-T/T", stroke
// 1, side 1. In "KAT/-T/TKOG" the backspace empties the middle stroke, so its slot closes and the
// caret falls back to the right bank of stroke 0.
const KeyCase kKeyCases[] = {
    {"letter twice switches its keys back off", 0, 0, "", "b b", "", 0, 1},
    {"a word across both banks", 0, 0, "", "s t a r t", "START", 0, 2},
    {"shift vowel adds the long vowel's keys", 0, 0, "", "I", "AOEU", 0, 2},
    {"a second shift vowel removes nothing", 0, 0, "", "I I", "AOEU", 0, 2},
    {"vowel without shift toggles and moves right", 0, 0, "", "e t", "-ET", 0, 2},
    {"shifted consonant goes to the right bank", 0, 0, "", "p B", "P-B", 0, 2},
    {"H on the right bank returns left", 0, 0, "", "a h", "HA", 0, 1},
    {"only the right bank: H toggles the empty right entry", 0, 2, "", "h", "", 0, 2},
    {"only the right bank: Home still selects the left", 0, 2, "", "h <Home>", "", 0, 1},
    {"Q and shift Q", 0, 0, "", "q <Space> <Space> Q", "KW/STKPWHR", 1, 1},
    {"5 needs both banks", 0, 1, "", "5", "", 0, 1},
    {"3 gives the number bar with P-", 0, 1, "", "3", "#P", 0, 1},
    {"9 on both banks goes right", 0, 0, "", "9", "#-T", 0, 2},
    {"number bar, mark and star", 0, 0, "", "# @ *", "@#*", 0, 2},
    {"period toggles -FPLT", 0, 0, "", ".", "-FPLT", 0, 2},
    {"period twice toggles back", 0, 0, "", ". .", "", 0, 2},
    {"comma and question", 0, 0, "", ", ?", "STPH-RBGS", 0, 1},
    {"space: right bank, then next stroke", 0, 0, "", "t <Space> t <Space> t", "T-T/T", 1, 1},
    {"shift space goes back to the right bank", 0, 0, "", "t <Space> <Space> <S-Space> t", "T-T", 0, 2},
    {"arrows move as space does", 0, 0, "", "t <Right> <Right> k <Left> <Left> s", "ST/K", 0, 1},
    {"up at the first stroke stays", 0, 0, "KAT/TKOG", "<Up>", "KAT/TKOG", 0, 1},
    {"down then up", 0, 0, "KAT/TKOG", "<Down> <Down> <Up>", "KAT/TKOG", 1, 1},
    {"backspace drops the last key", 0, 0, "KAT", "<BS>", "KA", 0, 2},
    {"backspace on -T removes the slot", 0, 0, "KAT/-T/TKOG", "<Down> <BS>", "KAT/TKOG", 0, 2},
    {"backspace to a left-only stroke returns left", 0, 0, "TK", "<Space> <BS>", "T", 0, 1},
    {"insert opens a slot", 0, 0, "KAT/TKOG", "<Down> <Ins> s", "KAT/S/TKOG", 1, 1},
    {"delete closes a slot", 0, 0, "KAT/TKOG/PWEUG", "<Down> <Del>", "KAT/PWEUG", 1, 1},
    {"end goes to the last used stroke, right bank", 0, 0, "KAT/TKOG", "<End> s", "KAT/TKOGS", 1, 2},
    {"home goes to the first stroke, left bank", 0, 0, "KAT/TKOG", "<End> <Home> s", "SKAT/TKOG", 0, 1},
    {"page down stops at the last used stroke", 0, 0, "KAT/TKOG", "<PgDn>", "KAT/TKOG", 1, 1},
    {"page up returns to the top", 0, 0, "KAT/TKOG", "<PgDn> <PgUp>", "KAT/TKOG", 0, 1},
    {"German letters", 2, 0, "", "b <Space> b", "B-B", 0, 2},
    {"GrandJean letters", 1, 0, "", "b", "P*", 0, 1},
    {"GrandJean star toggles the ninth key on the left", 1, 0, "", "<Space> *", "*", 0, 1},
    {"GrandJean leaves the number bar key alone", 1, 0, "", "# 3", "", 0, 1},
};

class ChordpadKeys : public ChordpadHost, public ::testing::WithParamInterface<KeyCase> {};

// Runs one table row. The layout is set before the initial outline so that the outline is put
// under the layout the case names.
TEST_P(ChordpadKeys, TypedKeysGiveTheOutline)
{
    const KeyCase& c = GetParam();
    dlg.m_ctlSteno.SetStenoKeyboardLayout(c.layout);
    if (c.validSides)
        dlg.m_ctlSteno.SetValidSides(c.validSides);
    dlg.m_ctlSteno.SetSteno(c.initial);
    CChordpadCtrl* ctrl = dlg.Ctrl();
    // Putting properties marks the control modified, so the flag is cleared after the setup;
    // otherwise the last check would see the puts and not the keys.
    ctrl->SetModifiedFlag(FALSE);
    Type(Keys(), c.keys);
    EXPECT_EQ(dlg.m_ctlSteno.GetSteno(), Display(c.expected, c.layout));
    EXPECT_EQ(ctrl->GetCurStroke(), c.curStroke);
    EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), c.editSide);
    // Inserting, deleting and backspacing shift strokes between slots, but the number of slots
    // stays at MaxStrokes.
    EXPECT_EQ(ctrl->GetOutline().GetStrokeCount(), 21);
    EXPECT_FALSE(ctrl->IsModified()) << "keys never mark the control modified";
}

// gtest accepts only letters, digits and underscores in parameter names, so "Q and shift Q"
// becomes "Q_and_shift_Q". The cast keeps isalnum defined for characters with a negative value.
INSTANTIATE_TEST_SUITE_P(Table, ChordpadKeys, ::testing::ValuesIn(kKeyCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// With 3 slots, two Downs reach stroke 2 on the left bank and Space moves to its right bank. The
// next Space has no stroke 3 to go to, so it returns to the left bank of stroke 0 and scrolls to
// the top.
TEST_F(ChordpadHost, NextPositionWrapsAtTheLastSlot)
{
    dlg.m_ctlSteno.SetMaxStrokes(3);
    dlg.m_ctlSteno.SetSteno("KAT/TKOG/PWEUG");
    Type(Keys(), "<Down> <Down> <Space>");
    CChordpadCtrl* ctrl = dlg.Ctrl();
    EXPECT_EQ(ctrl->GetCurStroke(), 2);
    EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), 2);
    Type(Keys(), "<Space>");
    EXPECT_EQ(ctrl->GetCurStroke(), 0);
    EXPECT_EQ(ctrl->GetTopStroke(), 0);
    EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), 1);
    // Down at the last slot stays there; insert with the last slot used changes nothing.
    Type(Keys(), "<Down> <Down> <Down> <Ins>");
    EXPECT_EQ(ctrl->GetCurStroke(), 2);
    EXPECT_EQ(dlg.m_ctlSteno.GetSteno(), Display("KAT/TKOG/PWEUG", 0));
}

TEST_F(ChordpadHost, ScrollingKeepsTheCaretInView)
{
    // The shadow control shows one row: moving down scrolls it a row at a time.
    CChordpadCtrl* ctrl = dlg.Ctrl(IDC_SHADOW);
    // The number of visible rows is read only after a paint, since the rows depend on the font and
    // the size drawn into.
    ctrl->SendMessage(WM_PAINT);
    ctrl->GetWidget()->repaint();
    ASSERT_EQ(ctrl->GetVisibleRows(), 1);
    dlg.m_ctlShadow.SetMaxStrokes(5);
    // With one row the top stroke must equal the caret's stroke: two Downs give 2 and 2, and one
    // Up gives 1 and 1.
    Type(Keys(IDC_SHADOW), "<Down> <Down>");
    EXPECT_EQ(ctrl->GetCurStroke(), 2);
    EXPECT_EQ(ctrl->GetTopStroke(), 2);
    Type(Keys(IDC_SHADOW), "<Up>");
    EXPECT_EQ(ctrl->GetTopStroke(), 1);
    // End above the rows shown brings the last used stroke into view.
    dlg.m_ctlShadow.SetSteno("KAT");
    // Putting "KAT" leaves the caret on stroke 1, so three Downs reach slot 4, the last of five.
    // End then goes to the last used stroke, which is 0, and the view must scroll up to show it.
    Type(Keys(IDC_SHADOW), "<Down> <Down> <Down> <End>");
    EXPECT_EQ(ctrl->GetCurStroke(), 0);
    EXPECT_EQ(ctrl->GetTopStroke(), 0);
}

TEST_F(ChordpadHost, LetterTablesComeFromTheRegistryAndAreShared)
{
    // An entry that is present is used as it stands, an empty one makes the letter do nothing.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Veltrane\\ChordpadControl\\Keys", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // sizeof counts the terminating null, as REG_SZ data should, so the empty entry is stored as
    // one byte and is present rather than missing.
    const char empty[] = "";
    const char tk[] = "TK";
    RegSetValueEx(key, "Left_B", 0, REG_SZ, reinterpret_cast<const BYTE*>(empty), sizeof empty);
    RegSetValueEx(key, "Left_V", 0, REG_SZ, reinterpret_cast<const BYTE*>(tk), sizeof tk);
    RegCloseKey(key);

    // The values must be in the registry before this call, because the tables are read when the
    // layout is set and not at each key press.
    dlg.m_ctlSteno.SetStenoKeyboardLayout(0);  // reloads the tables
    dlg.m_ctlSteno.SetSteno("");
    Type(Keys(), "b v");
    EXPECT_EQ(dlg.m_ctlSteno.GetSteno(), "TK");

    // A layout change in one control changes the tables of every control.
    dlg.m_ctlSteno.SetGrandJean(TRUE);
    // The table is indexed from 'A', so G is entry 6. The steno control made the change, yet the
    // shadow control types from the same entry below.
    EXPECT_EQ(CChordpadCtrl::s_leftKeys['G' - 'A'], "K*");
    dlg.m_ctlShadow.SetSteno("");
    Type(Keys(IDC_SHADOW), "g");
    // The other control reads the new entry in its own layout.
    CStroke expected(CString("K*"), CStroke::layoutNormal);
    EXPECT_EQ(dlg.Ctrl(IDC_SHADOW)->GetOutline()[0].GetUINT(), expected.GetUINT());

    // The key goes first and the reload second; reloading earlier would read the test's entries
    // again and leave them in the static tables for later tests. The checks since the key was
    // written are EXPECTs, so a failed one still reaches this cleanup.
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Veltrane\\ChordpadControl\\Keys"), ERROR_SUCCESS);
    dlg.m_ctlSteno.SetStenoKeyboardLayout(0);
    EXPECT_EQ(CChordpadCtrl::s_leftKeys['B' - 'A'], "PW");
}

// Clicks are placed from the control's own split and row height, so the test holds for whatever
// font metrics the paint used.
TEST_F(ChordpadHost, MouseSelectsStrokeAndBank)
{
    dlg.m_ctlSteno.SetSteno("KAT/TKOG");
    CChordpadCtrl* ctrl = dlg.Ctrl();
    QWidget* w = ctrl->GetWidget();
    w->repaint();
    const CRect caret = ctrl->GetCaretRect();
    const int h = caret.Height();
    ASSERT_GT(h, 0);
    auto click = [&](int x, int y) {
        // The event holds both a local and a global position; the second is mapped from the first
        // so that they agree.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &r);
    };
    // Rows start 2 pixels down, so y = h + 4 lies 2 pixels into row 1, and 5 pixels right of the
    // split is in the right bank. The second click, at y = 3 and left of the split, goes back to
    // row 0 and the left bank.
    click(ctrl->GetSplitX() + 5, 3 + h + 1);
    EXPECT_EQ(ctrl->GetCurStroke(), 1);
    EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), 2);
    click(ctrl->GetSplitX() - 5, 3);
    EXPECT_EQ(ctrl->GetCurStroke(), 0);
    EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), 1);

    // With fewer slots than rows, a click below the last slot selects nothing.
    dlg.m_ctlSteno.SetMaxStrokes(2);
    w->repaint();
    // Row 2 must be on screen but have no slot, or the click below would not test the empty area.
    // With 2 slots the valid rows are 0 and 1.
    ASSERT_GT(ctrl->GetVisibleRows(), 2);
    click(5, 3 + 2 * h + 1);
    EXPECT_EQ(ctrl->GetCurStroke(), 0);
    // The typed s shows that the ignored click also left the bank alone: Down goes to stroke 1 and
    // s lands on its left side, turning TKOG into STKOG.
    Type(w, "<Down> s");
    EXPECT_EQ(dlg.m_ctlSteno.GetSteno(), Display("KAT/STKOG", 0));
}

// ---- dispatch interface ---------------------------------------------------------------------

TEST_F(ChordpadHost, FreshControlHoldsEveryKeyThenEmptySlots)
{
    CChordpadCtrl* ctrl = dlg.Ctrl();
    // The host's data exchange put "" already; a control nobody set shows every key.
    CChordpadCtrl fresh;
    fresh.InitNew();
    ASSERT_EQ(fresh.GetOutline().GetStrokeCount(), 21);
    // The mask leaves just the key bits, so other bits in the stroke's value cannot affect the
    // comparison.
    EXPECT_EQ(fresh.GetOutline()[0].GetUINT() & CStroke::kKeyMask, CStroke::kKeyMask);
    for (int i = 1; i < 21; ++i)
        EXPECT_TRUE(fresh.GetOutline()[i].IsEmpty()) << i;
    EXPECT_EQ(fresh.GetSteno(), CStroke(CString("@#STKPWHR-AO*EUFRPBLGTSDZ"), 0).GetStrCompressed(0));
    EXPECT_EQ(ctrl->GetOutline().GetStrokeCount(), 21);
    EXPECT_EQ(dlg.Ctrl(IDC_SHADOW)->GetOutline().GetStrokeCount(), 1) << "stored MaxStrokes 1";
}

TEST_F(ChordpadHost, PropertiesThroughTheDispatchTable)
{
    CChordpadCtrl* ctrl = dlg.Ctrl();
    IDispatch* disp = ctrl;
    COleVariant result;
    EXCEPINFO info;
    // Starts at a value no one-argument call would report, so that a later 0 shows the call wrote
    // it.
    UINT argErr = 99;

    ASSERT_EQ(disp->Invoke(2, DISPATCH_PROPERTYPUT, {COleVariant("KAT/TKOG")}, nullptr, &info, &argErr), S_OK);
    ASSERT_EQ(disp->Invoke(2, DISPATCH_PROPERTYGET, {}, &result, &info, &argErr), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(result.GetString(), Display("KAT/TKOG", 0));
    EXPECT_TRUE(ctrl->IsModified());

    // Setting the outline keeps the caret; setting MaxStrokes puts it on stroke 0.
    Type(Keys(), "<Down>");
    ASSERT_EQ(disp->Invoke(2, DISPATCH_PROPERTYPUT, {COleVariant("PWEUG")}, nullptr, &info, &argErr), S_OK);
    EXPECT_EQ(ctrl->GetCurStroke(), 1);
    ASSERT_EQ(disp->Invoke(1, DISPATCH_PROPERTYPUT, {COleVariant(short(30))}, nullptr, &info, &argErr), S_OK);
    EXPECT_EQ(ctrl->GetCurStroke(), 0);
    EXPECT_EQ(ctrl->GetOutline().GetStrokeCount(), 30);

    // MaxStrokes stays within 1..99 whatever the host puts.
    struct {
        COleVariant put;
        short stored;
    } const clamps[] = {{COleVariant(short(0)), 1}, {COleVariant(short(-5)), 1}, {COleVariant(500L), 99}, {COleVariant("7"), 7}};
    for (const auto& c : clamps) {
        ASSERT_EQ(disp->Invoke(1, DISPATCH_PROPERTYPUT, {c.put}, nullptr, &info, &argErr), S_OK);
        EXPECT_EQ(dlg.m_ctlSteno.GetMaxStrokes(), c.stored);
        EXPECT_EQ(ctrl->GetOutline().GetStrokeCount(), c.stored);
        EXPECT_EQ(ctrl->GetCurStroke(), 0);
    }

    // EditSide is stored as given.
    dlg.m_ctlSteno.SetEditSide(2);
    EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), 2);
    dlg.m_ctlSteno.SetValidSides(2);
    EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), 2);
    // Allowing both banks again puts the edit side back to 1, although 2 would still be valid.
    // Restricting to the right bank above kept it at 2.
    dlg.m_ctlSteno.SetValidSides(3);
    EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), 1);

    // The border style.
    dlg.m_ctlSteno.SetBorderStyle(1);
    EXPECT_EQ(dlg.m_ctlSteno.GetBorderStyle(), 1);
}

TEST_F(ChordpadHost, DispatchErrors)
{
    IDispatch* disp = dlg.Ctrl();
    COleVariant result;
    EXCEPINFO info;
    UINT argErr = 99;
    // GrandJean and StenoKeyboardLayout are put-only.
    for (DISPID id : {4, 6}) {
        // Cleared on each pass, so the second property cannot pass on the error details left by
        // the first.
        info = EXCEPINFO();
        EXPECT_EQ(disp->Invoke(id, DISPATCH_PROPERTYGET, {}, &result, &info, &argErr), DISP_E_EXCEPTION) << id;
        EXPECT_EQ(info.scode, CTL_E_GETNOTSUPPORTED);
        EXPECT_EQ(info.bstrDescription, "Property is write-only.");
        EXPECT_EQ(info.bstrSource, "Chordpad");
    }
    EXPECT_EQ(disp->Invoke(77, DISPATCH_PROPERTYGET, {}, &result, &info, &argErr), DISP_E_MEMBERNOTFOUND);
    // Id 5 is a method that takes an argument: calling it with none is a wrong count, while
    // reading it as a property finds no such member.
    EXPECT_EQ(disp->Invoke(5, DISPATCH_METHOD, {}, nullptr, &info, &argErr), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(disp->Invoke(5, DISPATCH_PROPERTYGET, {}, &result, &info, &argErr), DISP_E_MEMBERNOTFOUND);
    // "many" has no numeric value, so conversion fails and argErr names argument 0. 70000 is a
    // number but exceeds 32767, the largest short, and gives an overflow instead.
    EXPECT_EQ(disp->Invoke(1, DISPATCH_PROPERTYPUT, {COleVariant("many")}, nullptr, &info, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(disp->Invoke(1, DISPATCH_PROPERTYPUT, {COleVariant(70000L)}, nullptr, &info, &argErr), DISP_E_OVERFLOW);
    EXPECT_EQ(dlg.m_ctlSteno.GetMaxStrokes(), 21) << "refused puts change nothing";

    // The host's wrapper sees the control's error as a dispatch exception.
    try {
        dlg.m_ctlSteno.GetProperty(6, VT_I2);
        ADD_FAILURE() << "no exception";
    } catch (COleDispatchException& e) {
        EXPECT_EQ(e.m_scError, CTL_E_GETNOTSUPPORTED);
    }

    // Names come from the type library, which does not list StenoKeyboardLayout.
    UINT count = 0;
    EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    DISPID id = 0;
    EXPECT_EQ(disp->GetIDsOfNames("steno", &id), S_OK);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(disp->GetIDsOfNames("SetValidSides", &id), S_OK);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(disp->GetIDsOfNames("StenoKeyboardLayout", &id), DISP_E_UNKNOWNNAME);
}

// ---- hosting --------------------------------------------------------------------------------

TEST_F(ChordpadHost, KillFocusReachesTheHostWithTheTypedOutline)
{
    QWidget* keys = Keys();
    dlg.m_ctlSteno.SetFocus();
    Type(keys, "k a t <Space> t k o g");
    // Typing alone must not notify the host; the count rises only when the focus moves to the edit
    // box.
    EXPECT_EQ(dlg.m_nKillFocus, 0);
    dlg.GetDlgItem(IDC_WORD)->SetFocus();
    EXPECT_EQ(dlg.m_nKillFocus, 1);
    EXPECT_EQ(dlg.m_strAtKillFocus, Display("KAT/TKOG", 0));
    EXPECT_EQ(dlg.m_strSteno, Display("KAT/TKOG", 0));

    // Data exchange puts the dialog's outline into the control.
    dlg.m_strSteno = "PWEUG";
    dlg.m_strShadow = "S";
    dlg.UpdateData(FALSE);
    EXPECT_EQ(dlg.m_ctlSteno.GetSteno(), Display("PWEUG", 0));
    EXPECT_EQ(dlg.m_ctlShadow.GetSteno(), "S");
    // The shadow control has no handler: its focus changes reach nobody.
    dlg.GetDlgItem(IDC_SHADOW)->SetFocus();
    dlg.GetDlgItem(IDC_WORD)->SetFocus();
    EXPECT_EQ(dlg.m_nKillFocus, 1);
}

// A plain TEST and not a fixture test, because a living host dialog would hold a control and keep
// DllCanUnloadNow at S_FALSE.
TEST(ChordpadModule, RegistrationAndClassObjects)
{
    AFX_OLE_CLASS_INFO info;
    ASSERT_TRUE(AfxOleGetClassInfo(CChordpad::clsid, &info));
    EXPECT_EQ(info.strUserTypeName, "Chordpad Control");
    EXPECT_EQ(info.reg.dwMiscStatus, 0x20191u);
    EXPECT_EQ(info.reg.nThreading, afxRegApartmentThreading);
    EXPECT_EQ(info.reg.wTypeLibMajor, 1);
    EXPECT_EQ(info.reg.wTypeLibMinor, 1);
    ASSERT_TRUE(AfxOleGetClassInfo(CChordpadPropPage::guid, &info));
    EXPECT_EQ(info.strUserTypeName, "Chordpad Property Page");
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("Chordpad.ChordpadCtrl.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CChordpad::clsid);
    EXPECT_EQ(AfxStringFromGUID(clsid), CChordpad::kClassID);

    const COleObjectFactory* factory = nullptr;
    EXPECT_EQ(Chordpad::DllGetClassObject(CChordpadPropPage::guid, &factory), S_OK);
    EXPECT_EQ(factory, &CChordpadPropPage::factory);
    EXPECT_EQ(Chordpad::DllGetClassObject(GUID{1, 2, 3, {}}, &factory), CLASS_E_CLASSNOTAVAILABLE);

    // Unregistered, a dialog holding the control is not created; registered again, it is.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Chordpad::DllCanUnloadNow(), S_OK);
    ASSERT_EQ(Chordpad::DllUnregisterServer(), S_OK);
    // The second call fails because the first already removed the type library's registration.
    EXPECT_EQ(Chordpad::DllUnregisterServer(), SELFREG_E_TYPELIB);
    {
        CHostDlg dlg;
        EXPECT_FALSE(dlg.Create(IDD_HOST));
    }
    // Registration belongs to the whole process, so it must be restored here or later tests could
    // not create the host dialog.
    ASSERT_EQ(Chordpad::DllRegisterServer(), S_OK);
    {
        CHostDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_HOST));
        EXPECT_EQ(Chordpad::DllCanUnloadNow(), S_FALSE);
        dlg.DestroyWindow();
    }
    // Destroying the window may leave its deletion in the queue, so the queue is run before the
    // module is asked again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Chordpad::DllCanUnloadNow(), S_OK);
}

// ---- drawing --------------------------------------------------------------------------------

TEST(ChordpadDraw, RowsCaretAndSplitWhereTheLayoutPutsThem)
{
    CChordpadCtrl ctrl;
    ctrl.InitNew();
    ctrl.SetSteno("KAT/TKOG");
    CRecordingDC dc;
    ctrl.OnDraw(&dc, CRect(0, 0, 300, 80), CRect(0, 0, 300, 80));
    // Fixed metrics: the 10-point font is 13 pixels, characters 7 wide; rows 13 + 4 high.
    const int w = 7, h = 17;
    const auto texts = dc.TextOps();
    // The 4 pixels are the top and bottom margins: 76 / 17 leaves 4 whole rows. Empty slots are
    // drawn too, so 4 texts are expected for 2 strokes.
    ASSERT_EQ(texts.size(), 4u);  // (80 - 4) / 17 rows
    EXPECT_EQ(ctrl.GetVisibleRows(), 4);
    const char* rows[] = {"KAT", "TKOG", "", ""};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].text, CStroke(CString(rows[i]), 0).GetStrSpaced(0)) << i;
        EXPECT_EQ(texts[i].logical.left, 2);
        EXPECT_EQ(texts[i].logical.top, 2 + i * h);
    }
    // The left bank takes 9 columns, so the split is at 2 + 63 = 65 and the right bank runs on to
    // column 24, at 2 + 168 = 170.
    EXPECT_EQ(ctrl.GetSplitX(), 2 + 9 * w);
    EXPECT_EQ(ctrl.GetCaretRect(), CRect(2, 2, 2 + 9 * w, 2 + h));
    // The right bank of stroke 1.
    ctrl.SetEditSide(2);
    MSG down{};
    down.message = WM_KEYDOWN;
    down.wParam = VK_DOWN;
    // Without a window the key goes in through message translation. Down moves to row 1 and keeps
    // the right bank, so the next draw puts the caret from x 65 to 170 and y 19 to 36.
    EXPECT_TRUE(ctrl.PreTranslateMessage(&down));
    dc.Clear();
    ctrl.OnDraw(&dc, CRect(0, 0, 300, 80), CRect(0, 0, 300, 80));
    EXPECT_EQ(ctrl.GetCaretRect(), CRect(2 + 9 * w, 2 + h, 2 + 24 * w, 2 + 2 * h));

    // One slot in a one-row control: no extra 4 pixels.
    EXCEPINFO info;
    UINT argErr = 0;
    // Put through Invoke because this control has no host and so no wrapper.
    ASSERT_EQ(ctrl.Invoke(1, DISPATCH_PROPERTYPUT, {COleVariant(short(1))}, nullptr, &info, &argErr), S_OK);
    dc.Clear();
    ctrl.OnDraw(&dc, CRect(0, 0, 300, 17), CRect(0, 0, 300, 17));
    EXPECT_EQ(ctrl.GetCaretRect().Height(), 13);
    // GrandJean splits after 13 columns.
    ctrl.SetStenoKeyboardLayout(1);
    // Drawn again before the split is read, so that the new layout's 13 columns count: 2 + 91 =
    // 93.
    ctrl.OnDraw(&dc, CRect(0, 0, 300, 17), CRect(0, 0, 300, 17));
    EXPECT_EQ(ctrl.GetSplitX(), 2 + 13 * w);
    // The tables are static and outlive this control, so layout 0 is restored for whatever runs
    // next.
    ctrl.SetStenoKeyboardLayout(0);
}

TEST_F(ChordpadHost, PictureShowsTheTypedKeysInTheirColumns)
{
    CChordpadCtrl* ctrl = dlg.Ctrl();
    QWidget* w = ctrl->GetWidget();
    dlg.m_ctlSteno.SetFocus();
    // A moves the caret to the right bank, so the next t gives -T. The closing Up returns from
    // stroke 1 to the first row and keeps the right bank, where the caret is checked at the end.
    Type(w, "k a t <Space> t k o g <Up>");
    const QImage image = w->grab().toImage();
    ASSERT_TRUE(image.save(QString::fromStdString((OutputDir() / "chordpad_typed.png").string())));

    // The spaced form puts K in column 4, A in column 9 and -T in column 20 of the first row.
    const int cell = (ctrl->GetSplitX() - 2) / 9;
    const int rowTop = 2, rowBottom = 2 + ctrl->GetCaretRect().Height();
    ASSERT_GT(cell, 3);
    const COLORREF back = GetSysColor(COLOR_WINDOW);
    // Looks for a pixel that differs from the background, skipping one pixel at each edge of the
    // cell so that the focus rectangle and a neighbour's edge do not count. With 7-pixel cells,
    // column 4 is searched from x = 31 to 35.
    auto inked = [&](int col) {
        for (int y = rowTop + 1; y < rowBottom - 1; ++y)  // inside the focus rectangle
            for (int x = 2 + col * cell + 1; x < 2 + (col + 1) * cell - 1; ++x) {
                const QRgb p = image.pixel(x, y);
                // QRgb and COLORREF order their bytes differently, so the pixel is rebuilt with
                // RGB before it is compared.
                if (RGB(qRed(p), qGreen(p), qBlue(p)) != back)
                    return true;
            }
        return false;
    };
    for (int col = 0; col < 24; ++col)
        EXPECT_EQ(inked(col), col == 4 || col == 9 || col == 20) << "column " << col;
    // The focus rectangle sits on the right bank of the first row.
    EXPECT_EQ(ctrl->GetCaretRect(), CRect(ctrl->GetSplitX(), 2, 2 + 24 * cell, rowBottom));
}

TEST_F(ChordpadHost, ADisabledBoxIsDrawnDisabled)
{
    CChordpadCtrl* ctrl = dlg.Ctrl();
    QWidget* w = ctrl->GetWidget();
    Type(w, "k a t");
    auto inside = [&](const QImage& image, QPoint p) {
        const QRgb c = image.pixel(p);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    // A point of the background, away from the text of the first row.
    const QPoint background(w->width() - 6, w->height() - 4);
    EXPECT_EQ(inside(w->grab().toImage(), background), GetSysColor(COLOR_WINDOW));
    dlg.GetDlgItem(IDC_STENO)->EnableWindow(FALSE);
    const QImage disabled = w->grab().toImage();
    EXPECT_EQ(inside(disabled, background), GetSysColor(COLOR_BTNFACE));
    // The strokes are still shown, no longer in the window-text colour (inside the border).
    bool inked = false, black = false;
    // Starting 3 pixels in keeps the border out of the search; its colours could otherwise pass
    // for text or for black.
    for (int y = 3; y < disabled.height() - 3; ++y)
        for (int x = 3; x < disabled.width() - 3; ++x) {
            const COLORREF c = inside(disabled, QPoint(x, y));
            inked = inked || c != GetSysColor(COLOR_BTNFACE);
            black = black || c == GetSysColor(COLOR_WINDOWTEXT);
        }
    EXPECT_TRUE(inked);
    EXPECT_FALSE(black);
    dlg.GetDlgItem(IDC_STENO)->EnableWindow(TRUE);
    EXPECT_EQ(inside(w->grab().toImage(), background), GetSysColor(COLOR_WINDOW));
}

// ---- property page and about box ------------------------------------------------------------

void Drive(std::function<void(CDialog*)> steps)
{
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

TEST_F(ChordpadHost, PropertyPageEditsBorderAndSlots)
{
    // The scripted interface takes the place of message boxes while the scope lives, so the range
    // message can be read and does not wait for a user.
    CScriptedUI ui;
    CUIScope scope(&ui);
    // A failed ASSERT inside the steps leaves only the lambda, so this flag shows the test body
    // that the page was really reached.
    bool sawPage = false;
    Drive([&](CDialog* d) {
        auto* frame = dynamic_cast<COlePropertyFrame*>(d);
        ASSERT_NE(frame, nullptr);
        COlePropertyPage* page = frame->GetPage(0);
        EXPECT_EQ(page->GetCaption(), "General");
        CString text;
        page->GetDlgItemText(IDC_MAXSTROKES, text);
        EXPECT_EQ(text, "21");
        EXPECT_TRUE(page->IsDlgButtonChecked(IDC_SUNKEN));
        sawPage = true;
        // Out of range: the framework's message, and the frame stays.
        page->SetDlgItemText(IDC_MAXSTROKES, "0");
        // SendMessage returns after the command is handled, so the refusal and the frame that is
        // still running can be checked at once. The second IDOK, with 5, applies the page and
        // closes it.
        frame->SendMessage(WM_COMMAND, IDOK);
        EXPECT_EQ(ui.LastMessage(), "Please enter an integer between 1 and 99.");
        EXPECT_EQ(CDialog::GetRunningModal(), frame);
        page->SetDlgItemText(IDC_MAXSTROKES, "5");
        page->CheckRadioButton(IDC_BUMP, IDC_SUNKEN, IDC_RAISED);
        frame->SendMessage(WM_COMMAND, IDOK);
    });
    // Blocks until the steps close the frame, so the checks after it see the applied values: 5
    // slots, and border style 2 for the raised choice.
    ASSERT_EQ(dlg.Ctrl()->DoVerb(OLEIVERB_PROPERTIES), S_OK);
    EXPECT_TRUE(sawPage);
    EXPECT_EQ(dlg.m_ctlSteno.GetMaxStrokes(), 5);
    EXPECT_EQ(dlg.m_ctlSteno.GetBorderStyle(), 2);
    EXPECT_EQ(dlg.Ctrl()->GetOutline().GetStrokeCount(), 5);
}

TEST_F(ChordpadHost, AboutBox)
{
    CString caption, text;
    Drive([&](CDialog* d) {
        // The texts are copied out before IDOK, because the dialog's controls are no longer there
        // for the test body to ask.
        d->GetWindowText(caption);
        d->GetDlgItemText(-1, text);
        d->SendMessage(WM_COMMAND, IDOK);
    });
    dlg.m_ctlSteno.AboutBox();
    EXPECT_EQ(caption, "About Chordpad Control");
    EXPECT_EQ(text, "Chordpad Control, Version 1.2");
}

}  // namespace
