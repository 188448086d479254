/*
 * Drives combo boxes, list boxes, edits, list controls and spin buttons through their Qt widgets
 * and checks what the Windows-style calls report. The fixture tests share a host dialog made
 * afresh for each test, while the others that need windows create their own dialog. Small
 * subclasses write down the messages passing through PreTranslateMessage or OnCommand, and the
 * tests compare that record with the expected one. Key and mouse events go through sendEvent and
 * are handled before it returns; posted commands run only when the test calls processEvents.
 */
#include "afxwin.h"

#include <gtest/gtest.h>

namespace {
struct ControlsFixture : ::testing::Test
{
    CDialog host;
    // If the dialog can't be created, the fatal assertion keeps the test body from running.
    // Controls are locals of the body, so they are gone before TearDown destroys their parent.
    void SetUp() override { ASSERT_TRUE(host.Create(0)); }
    void TearDown() override { host.DestroyWindow(); }
};
}  // namespace

TEST_F(ControlsFixture, SortedListsFindAndSelectWithoutCase)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWN | CBS_SORT | WS_VISIBLE, CRect(0, 0, 100, 20), &host, 10));
    for (const char* s : {"pear", "Apple", "fig", "apple"})
        combo.AddString(s);
    std::vector<CString> order;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString s;
        combo.GetLBText(i, s);
        order.push_back(s);
    }
    // The two spellings of apple are equal without case, and the one added first stays first. The
    // indices used below follow from this order: Apple 0, apple 1, fig 2, pear 3.
    EXPECT_EQ(order, (std::vector<CString>{"Apple", "apple", "fig", "pear"}));
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);  // adding selects nothing
    EXPECT_EQ(combo.FindStringExact(-1, "FIG"), 2);
    // The search begins after index 2, so it tries pear at 3 before it comes round to Apple at 0.
    EXPECT_EQ(combo.FindString(2, "ap"), 0);  // the search wraps around
    EXPECT_EQ(combo.SelectString(-1, "pe"), 3);
    // SelectString does more than set the index: the found string also becomes the text of the
    // edit part.
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString("pear"));
    combo.SetItemData(1, 77);
    EXPECT_EQ(combo.GetItemData(1), 77u);
    EXPECT_EQ(combo.DeleteString(9), CB_ERR);
    combo.SetEditSel(1, 3);
    // The start of the selection is in the low word and its end in the high word.
    EXPECT_EQ(combo.GetEditSel(), MAKELONG(1, 3));

    CScriptedUI ui;
    CUIScope scope(&ui);
    // The answer has to be queued before the call. MessageBox then returns it without waiting for
    // a user, and the null caption is replaced by the application title.
    ui.QueueAnswer(IDNO);
    EXPECT_EQ(combo.MessageBox("Replace?", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(ui.Messages().back().caption, AfxGetAppTitle());

    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 30, 100, 90), &host, 11));
    list.AddString("b");
    list.AddString("a");
    EXPECT_EQ(list.InsertString(0, "top"), 0);
    CString first;
    list.GetText(0, first);
    EXPECT_EQ(first, CString("top"));  // unsorted: kept where put
    // LB_ERR is the normal result here, since -1 clears the selection; it doesn't mean that the
    // call failed.
    EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    // The result is the number of strings left, 3 - 1 = 2. It only happens to equal the index that
    // was deleted.
    EXPECT_EQ(list.DeleteString(2), 2);
    EXPECT_EQ(list.GetText(5, first), LB_ERR);
}

TEST_F(ControlsFixture, EditSelectionAndListControlRows)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &host, 20));
    edit.SetWindowText("Court reporter");
    edit.SetSel(0, 5);
    int a = -1, b = -1;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 5);
    edit.ReplaceSel("Steno");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("Steno reporter"));
    edit.SetLimitText(3);
    edit.SetWindowText("longer than three");  // the program's text is not cut
    EXPECT_EQ(edit.GetWindowTextLength(), 17);

    CListCtrl rows;
    ASSERT_TRUE(rows.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 30, 200, 120), &host, 21));
    EXPECT_EQ(rows.InsertColumn(0, "Outline", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(rows.InsertColumn(1, "Text", LVCFMT_LEFT, 80), 1);
    EXPECT_EQ(rows.InsertItem(0, "KAT"), 0);
    EXPECT_TRUE(rows.SetItemText(0, 1, "cat"));
    // Inserting at row 0 pushes KAT and its "cat" cell down to row 1, where the checks below look
    // for them.
    EXPECT_EQ(rows.InsertItem(0, "TKOG"), 0);
    rows.SetItemText(0, 1, "dog");
    EXPECT_EQ(rows.GetItemCount(), 2);
    EXPECT_EQ(rows.GetItemText(1, 1), CString("cat"));
    EXPECT_FALSE(rows.SetItemText(5, 0, "x"));
    // Starting from -1 makes the search include row 0.
    EXPECT_EQ(rows.GetNextItem(-1, LVNI_SELECTED), -1);
    // The last argument is the mask of state bits to change, the one before it their new values.
    // Without the bit in the mask the row would stay unselected.
    rows.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(rows.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(rows.GetSelectedCount(), 1);
    // A column put in front moves the cells right.
    rows.InsertColumn(0, "No.", LVCFMT_RIGHT, 30);
    EXPECT_EQ(rows.GetItemText(1, 1), CString("KAT"));
    EXPECT_EQ(rows.GetItemText(1, 2), CString("cat"));
    EXPECT_TRUE(rows.DeleteItem(0));
    EXPECT_EQ(rows.GetItemCount(), 1);
}

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Records a message before deciding whether to consume it, so seen also holds the ones that go no
// further. Returning TRUE stops the message before the dialog's turn and before the widget acts on
// it.
class CKeyEdit : public CEdit
{
public:
    std::vector<std::pair<UINT, WPARAM>> seen;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        seen.emplace_back(pMsg->message, pMsg->wParam);
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1 + 5)
            return TRUE;  // F6 is ours
        if (pMsg->message == WM_CHAR && pMsg->wParam == 'x')
            return TRUE;
        return FALSE;
    }
};

class CKeyDialog : public CDialog
{
public:
    // Whole messages are kept, because the test also checks which window they are addressed to.
    std::vector<MSG> seen;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        seen.push_back(*pMsg);
        return FALSE;
    }
};

// Sends a press and a release straight to the widget, so it needs neither focus nor a visible
// window. Both events can live on the stack because sendEvent doesn't keep them.
void Press(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

}  // namespace

TEST(PreTranslate, KeysPassTheFocusedControlThenItsDialog)
{
    CKeyDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    CKeyEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &dlg, 30));
    QWidget* line = edit.GetWidget();

    Press(line, Qt::Key_A, "a");
    Press(line, Qt::Key_F6, QString());
    Press(line, Qt::Key_X, "x");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("a"));  // F6 and 'x' were consumed before the edit saw them

    // A key with text gives down, character and up; F6 has no text and so no WM_CHAR. Consuming
    // F6's key down doesn't suppress its key up, and consuming only the WM_CHAR of X is enough to
    // keep the letter out of the edit.
    const std::vector<std::pair<UINT, WPARAM>> expectedEdit = {
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, VK_F1 + 5}, {WM_KEYUP, VK_F1 + 5},
        {WM_KEYDOWN, 'X'}, {WM_CHAR, 'x'}, {WM_KEYUP, 'X'}};
    EXPECT_EQ(edit.seen, expectedEdit);
    // The dialog sees what the edit let through, addressed to the edit.
    ASSERT_EQ(dlg.seen.size(), 6u);
    // Of the edit's 8 messages, the F6 key down and the 'x' character are missing here. That
    // leaves A down, 'a', A up, F6 up, X down and X up, so index 3 is the F6 release.
    EXPECT_EQ(dlg.seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(dlg.seen[0].hwnd, edit.GetSafeHwnd());
    EXPECT_EQ(dlg.seen[1].message, WM_CHAR);
    EXPECT_EQ(dlg.seen[3].wParam, static_cast<WPARAM>(VK_F1 + 5));
    EXPECT_EQ(dlg.seen[3].message, WM_KEYUP);

    // A key the edit ignores travels on to the dialog's widget, but is walked only once.
    dlg.seen.clear();
    edit.seen.clear();
    Press(line, Qt::Key_F5, QString());
    // The two records hold different types, a pair and an MSG, so the caller passes in how to read
    // the message number.
    auto downs = [](const auto& v, auto get) {
        return std::count_if(v.begin(), v.end(), [&](const auto& m) { return get(m) == WM_KEYDOWN; });
    };
    EXPECT_EQ(downs(edit.seen, [](const std::pair<UINT, WPARAM>& m) { return m.first; }), 1);
    EXPECT_EQ(downs(dlg.seen, [](const MSG& m) { return m.message; }), 1);
    dlg.DestroyWindow();
}

TEST_F(ControlsFixture, SpinButtonStepsItsBuddyWithinTheRange)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_NUMBER, CRect(0, 0, 60, 20), &host, 20));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS, CRect(60, 0, 75, 20), &host, 21));
    // UDS_AUTOBUDDY takes the window created just before the spin button, so the edit has to be
    // created first.
    EXPECT_EQ(spin.GetBuddy(), &edit);
    spin.SetRange(0, 1000);
    // SetPos returns the previous position, 0, and UDS_SETBUDDYINT writes the new one into the
    // edit.
    EXPECT_EQ(spin.SetPos(998), 0);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("998"));
    // 998 + 5 would be 1003, so the position is held at 1000.
    spin.Spin(5);  // stops at the top without UDS_WRAP
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString("1000"));
    edit.SetWindowText("41");  // typed: read back from the buddy
    EXPECT_EQ(spin.GetPos(), 41);
    // The step starts from the typed 41, not from the 1000 set before it, and gives 39.
    spin.Spin(-2);
    EXPECT_EQ(spin.GetPos(), 39);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // UDS_ARROWKEYS makes the spin button act on arrow keys pressed in its buddy: 39 becomes 40.
    QApplication::sendEvent(edit.GetWidget(), &up);  // the Up key in the buddy
    EXPECT_EQ(spin.GetPos(), 40);
    int lo = -1, hi = -1;
    spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1000);
    EXPECT_NE(dynamic_cast<CSpinButtonCtrl*>(host.GetDlgItem(21)), nullptr);
}

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>

namespace {

// Records each key message with the Shift and Ctrl states it was sent with.
class CKeyRecorder : public CEdit
{
public:
    struct Seen {
        UINT message;
        WPARAM wParam;
        bool shift, ctrl;
        // Lets EXPECT_EQ compare whole vectors of records.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // The key states are read while the message is being handled, because they must match that
        // message. GetKeyState is negative while a key is down. Key releases are left out of the
        // record.
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR)
            seen.push_back({pMsg->message, pMsg->wParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
        return FALSE;
    }
};

}  // namespace

TEST(PreTranslate, KeyDownCarriesThePhysicalKeyAndTheCharacterComesApart)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    CKeyRecorder edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &dlg, 30));
    // key is what Qt reports after Shift has been applied, while vk is the key that was struck.
    // Shift+6 arrives as Key_AsciiCircum with the text "^", but its key down must carry '6' and
    // only the WM_CHAR '^'.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        WPARAM vk;
        int ch;  // the WM_CHAR that follows, 0 for none
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // Text alone doesn't decide whether a WM_CHAR follows: Escape brings "\x1b" and expects none,
    // while Return and Tab without modifiers expect theirs. The shifted characters are placed as
    // on a US keyboard.
    const Case cases[] = {
        {Qt::Key_6, none, "6", '6', '6'},
        {Qt::Key_AsciiCircum, shift, "^", '6', '^'},
        {Qt::Key_Exclam, shift, "!", '1', '!'},
        {Qt::Key_ParenRight, shift, ")", '0', ')'},
        {Qt::Key_0, ctrl, "", '0', 0},
        {Qt::Key_Minus, none, "-", 0xBD, '-'},
        {Qt::Key_Underscore, shift, "_", 0xBD, '_'},
        {Qt::Key_Minus, ctrl, "", 0xBD, 0},
        {Qt::Key_Space, none, " ", VK_SPACE, ' '},
        {Qt::Key_Space, shift, " ", VK_SPACE, ' '},
        {Qt::Key_Space, ctrl, "", VK_SPACE, 0},
        {Qt::Key_F5, none, "", VK_F5, 0},
        {Qt::Key_F9, shift, "", VK_F9, 0},
        {Qt::Key_F4, ctrl, "", VK_F4, 0},
        {Qt::Key_Left, none, "", VK_LEFT, 0},
        {Qt::Key_Up, shift, "", VK_UP, 0},
        {Qt::Key_Right, ctrl, "", VK_RIGHT, 0},
        {Qt::Key_Down, none, "", VK_DOWN, 0},
        {Qt::Key_Return, none, "\r", VK_RETURN, '\r'},
        {Qt::Key_Enter, ctrl, "", VK_RETURN, 0},
        {Qt::Key_Escape, none, "\x1b", VK_ESCAPE, 0},
        {Qt::Key_Tab, none, "\t", VK_TAB, '\t'},
        {Qt::Key_Backtab, shift, "", VK_TAB, 0},
        {Qt::Key_Tab, ctrl, "", VK_TAB, 0},
    };
    for (const Case& c : cases) {
        edit.seen.clear();
        QKeyEvent down(QEvent::KeyPress, c.key, c.mods, QString::fromLatin1(c.text));
        QApplication::sendEvent(edit.GetWidget(), &down);
        // No real key is held during the test, so the recorded Shift and Ctrl states can only come
        // from the event's own modifiers.
        const bool s = (c.mods & Qt::ShiftModifier) != 0, k = (c.mods & Qt::ControlModifier) != 0;
        std::vector<CKeyRecorder::Seen> expected{{WM_KEYDOWN, c.vk, s, k}};
        if (c.ch != 0)
            expected.push_back({WM_CHAR, static_cast<WPARAM>(c.ch), s, k});
        EXPECT_EQ(edit.seen, expected) << "Qt key 0x" << std::hex << c.key << " modifiers 0x" << c.mods.toInt();
    }
    dlg.DestroyWindow();
}

TEST(PreTranslate, XKeyCodesNameThePhysicalKey)
{
    // X key codes are the evdev codes plus 8.
    const struct {
        quint32 code;
        // vk is the result with the second argument false, withLetters with it true. Code 24 gives
        // 0 in the first case and 'Q' in the second; digits and punctuation give the same in both.
        // 0 means that the code names no key here, as for 7, which lies below the offset of 8.
        UINT vk, withLetters;
    } cases[] = {
        {10, '1', '1'},    {15, '6', '6'},   {19, '0', '0'},   {20, 0xBD, 0xBD}, {21, 0xBB, 0xBB},
        {59, 0xBC, 0xBC},  {61, 0xBF, 0xBF}, {24, 0, 'Q'},     {38, 0, 'A'},     {58, 0, 'M'},
        {9, 0, 0},  // Esc: known by its Qt key
        {65, 0, 0}, {0, 0, 0}, {7, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AfxVirtualKeyOfXKeyCode(c.code, false), c.vk) << c.code;
        EXPECT_EQ(AfxVirtualKeyOfXKeyCode(c.code, true), c.withLetters) << c.code;
    }
}

namespace {
// Reads the list's selection when it says the selection changed.
class CSelDialog : public CDialog
{
public:
    std::vector<int> seen;
    CListBox* list = nullptr;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The notification code is in the high word of wParam. Reading the selection inside the
        // handler shows whether it had already moved: a notification sent too early would record
        // the old index. list stays null until the test sets it, hence the check.
        if (HIWORD(wParam) == LBN_SELCHANGE && list)
            seen.push_back(list->GetCurSel());
        return CDialog::OnCommand(wParam, lParam);
    }
};

void Click(QWidget* w, QPoint at)
{
    // The last button argument is the state after the event, so the left button is in it for the
    // press and no button for the release.
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
}  // namespace

TEST(ListBoxNotify, SelectionChangeIsSentAfterTheSelectionMovedByMouseOrKey)
{
    CSelDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    CListBox list;
    // A list box tells its parent about selection changes only with LBS_NOTIFY.
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 120, 120), &dlg, 40));
    dlg.list = &list;
    for (const char* s : {"one", "two", "three", "four"})
        list.AddString(s);
    list.SetCurSel(0);
    EXPECT_TRUE(dlg.seen.empty());  // the program's own change is not told
    dlg.GetWidget()->show();
    auto* w = qobject_cast<QListWidget*>(list.GetWidget());
    ASSERT_NE(w, nullptr);
    // Item views take mouse events on their viewport, and visualItemRect is in viewport
    // coordinates, so the click goes there and not to w.
    Click(w->viewport(), w->visualItemRect(w->item(2)).center());
    EXPECT_EQ(dlg.seen, std::vector<int>{2});
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The key goes to the list widget itself and moves the selection from 2 to 3, which adds one
    // more notification.
    QApplication::sendEvent(w, &down);
    EXPECT_EQ(dlg.seen, (std::vector<int>{2, 3}));
    dlg.DestroyWindow();
}

TEST(ComboBoxDropped, TypingGoesOnInTheEditWhileTheListIsDropped)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 150, 120), &dlg, 50));
    for (const char* s : {"test", "testing", "toast"})
        combo.AddString(s);
    dlg.GetWidget()->show();
    combo.SetWindowText("te");
    // Puts the caret behind "te", so that the letters typed later are appended.
    combo.SetEditSel(2, 2);
    combo.ShowDropDown(TRUE);
    ASSERT_TRUE(combo.GetDroppedState());
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(box, nullptr);
    // Keys reach the dropped list (it holds the keyboard); the letters go on to the edit.
    QWidget* list = box->view();
    for (const char* t : {"s", "t"}) {
        // Qt's letter keys are numbered in sequence from Key_A: for "s" the offset is 18, which
        // gives Key_S.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (t[0] - 'a'), Qt::NoModifier, QString::fromLatin1(t));
        QApplication::sendEvent(list, &press);
    }
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString("test"));
    EXPECT_TRUE(combo.GetDroppedState());
    // Esc closes the list and keeps what was typed.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &esc);
    // Runs whatever Esc left in the queue, so a late change to the edit's text would show in the
    // check below.
    QApplication::processEvents();
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString("test"));
    dlg.DestroyWindow();
}

namespace {

// Posts a command from its key handler, as a frame's key translation does, and records the Ctrl
// state that the command's handler sees.
class CPostingEdit : public CEdit
{
public:
    std::vector<bool> ctrlSeen;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // PostMessage only queues the command, so OnCommand runs later, from processEvents.
        // Returning FALSE afterwards lets the key itself carry on as usual.
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RIGHT)
            PostMessage(WM_COMMAND, 4242, 0);
        return FALSE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The command number is in the low word of wParam; other commands go on to CEdit.
        if (LOWORD(wParam) == 4242) {
            ctrlSeen.push_back(GetKeyState(VK_CONTROL) < 0);
            return TRUE;
        }
        return CEdit::OnCommand(wParam, lParam);
    }
};

}  // namespace

TEST(PreTranslate, APostedMessageSeesTheModifiersOfTheKeyThatPostedIt)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    CPostingEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &dlg, 31));
    // A quick typist: Ctrl+Right, then the next key without Ctrl, all before the posted command runs.
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::NoModifier)}) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, mods);
        QApplication::sendEvent(edit.GetWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, mods);
        QApplication::sendEvent(edit.GetWidget(), &up);
        // The Ctrl release and the next key arrive after the command was posted but before it
        // runs. A handler that saw only the latest keyboard state would record false in both
        // passes; the expected true in the first needs the state kept with the posted message.
        QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(edit.GetWidget(), &ctrlUp);
        QKeyEvent next(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(edit.GetWidget(), &next);
        // The posted command runs here, once in each pass. The second pass, without Ctrl, shows
        // that the state from the first doesn't linger.
        QApplication::processEvents();
    }
    EXPECT_EQ(edit.ctrlSeen, (std::vector<bool>{true, false}));
    // Posted outside any key event, it sees the keyboard as it is.
    edit.PostMessage(WM_COMMAND, 4242, 0);
    QApplication::processEvents();
    EXPECT_EQ(edit.ctrlSeen, (std::vector<bool>{true, false, false}));
}
