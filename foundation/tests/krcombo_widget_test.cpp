/*
 * Drives the same case-changing keys through a real combo box in a dialog, with Qt key events sent
 * to its edit field. This covers what the fake host cannot: the way from a Qt event to the key
 * handler, typing of keys that are not taken, and a timer that fires from the event loop.
 */
#include "textrules/KRComboBox.h"

#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// sendEvent delivers before it returns and does not take over the event, so a local object is
// enough and the text can be checked straight after.
void Send(QWidget* w, QEvent::Type type, int key, const QString& text = QString(),
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(w, &e);
}

void Press(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(w, QEvent::KeyPress, key, text, mods);
    Send(w, QEvent::KeyRelease, key, text, mods);
}

struct ComboInDialog : ::testing::Test {
    CDialog dlg;
    CKRComboBox combo;
    QWidget* edit = nullptr;
    void SetUp() override {
        ASSERT_TRUE(dlg.Create(0));
        ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 200, 24), &dlg, 40));
        auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
        ASSERT_NE(box, nullptr);
        // Key events must go to the inner edit field, not to the box. CBS_DROPDOWN makes the box
        // editable; lineEdit() gives null for one that is not.
        edit = box->lineEdit();
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override { dlg.DestroyWindow(); }
    CString Text() {
        CString t;
        combo.GetWindowText(t);
        return t;
    }
};

TEST_F(ComboInDialog, KeysAreOffUntilADialogSwitchesThemOn) {
    combo.SetWindowText("hello world");
    Press(edit, Qt::Key_F8);
    EXPECT_EQ(Text(), "hello world");
    combo.EnableF8CapAllLetters(1);
    Press(edit, Qt::Key_F8);
    EXPECT_EQ(Text(), "HELLO WORLD");
    combo.EnableF7CapFirstLetters(1);
    combo.SetWindowText("the cat of the house");
    Press(edit, Qt::Key_F7);
    EXPECT_EQ(Text(), "the Cat of the House");
}

TEST_F(ComboInDialog, CtrlNumbersAndCtrlShiftKeepTheSelection) {
    combo.EnableCtrl6CapFirstLetter(1);
    combo.EnableCtrlShiftCap(1);
    combo.SetWindowText("steno");
    Send(edit, QEvent::KeyPress, Qt::Key_Control, QString(), Qt::ControlModifier);
    Press(edit, Qt::Key_6, "6", Qt::ControlModifier);
    EXPECT_EQ(Text(), "Steno");
    combo.SetEditSel(2, 2);
    Press(edit, Qt::Key_Shift, QString(), Qt::ControlModifier | Qt::ShiftModifier);
    Send(edit, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(Text(), "StEno");
    EXPECT_EQ(combo.GetEditSel(), MAKELONG(2, 2));
    // Ctrl released while the box did not see it: a plain 6 is typed, not taken as Ctrl+6.
    Send(edit, QEvent::KeyPress, Qt::Key_Control, QString(), Qt::ControlModifier);
    // The event itself carries no Ctrl, and that outweighs the press sent before it. The caret is
    // still at 2, so the 6 lands between "St" and "Eno".
    Press(edit, Qt::Key_6, "6");
    EXPECT_EQ(Text(), "St6Eno");
}

TEST_F(ComboInDialog, TwoShiftTapsWithinTheTimerGiveTitleCase) {
    combo.EnableShiftCap(1);
    combo.SetWindowText("the cat");
    Press(edit, Qt::Key_Shift);
    Press(edit, Qt::Key_Shift);
    EXPECT_EQ(Text(), "the cat");  // nothing until the 500 ms timer fires
    // The timer needs a running event loop, so the loop below pumps events, with a limit of 5
    // seconds so that a timer that never fires fails the test instead of hanging it. The clock
    // starts after the taps, hence a lower bound well under 500 ms.
    QElapsedTimer clock;
    clock.start();
    while (Text() == "the cat" && !clock.hasExpired(5000)) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Text(), "the Cat");
    EXPECT_GE(clock.elapsed(), 300);
}

}  // namespace
