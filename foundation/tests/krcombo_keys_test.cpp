/*
 * Exercises the keys that change the case of a combo box's text, without a window. The handler
 * reads and writes the text, the selection and its timer through the host interface, which a fake
 * fulfils here. A key press returns TRUE when the handler has used it up and FALSE when it should
 * go on to the box. Shift taps work differently: they are counted on release, and the text changes
 * only when the timer fires.
 */
#include "textrules/KRComboBoxKeys.h"

#include <gtest/gtest.h>

namespace {

// Timers never fire by themselves; a test calls OnTimer. Each start adds an entry, so a timer
// started twice without a stop in between would show up twice in the list.
struct FakeHost : IKRComboHost {
    CString text;
    DWORD sel = 0;
    std::vector<UINT_PTR> running;
    CString GetEditText() override { return text; }
    void SetEditText(const CString& t) override { text = t; }
    DWORD GetEditSelection() override { return sel; }
    void SetEditSelection(DWORD s) override { sel = s; }
    void StartTimer(UINT_PTR id, UINT) override { running.push_back(id); }
    void StopTimer(UINT_PTR id) override { std::erase(running, id); }
};

TEST(KRComboKeys, AllKeysAreOffAfterConstruction) {
    FakeHost host;
    host.text = "hello";
    CKRComboBoxKeys keys(host);
    for (UINT vk : {VK_F6, VK_F7, VK_F8}) EXPECT_FALSE(keys.OnKeyDown(vk, FALSE));
    for (UINT vk : {UINT('6'), UINT('7'), UINT('8'), VK_SHIFT}) EXPECT_FALSE(keys.OnKeyDown(vk, TRUE));
    EXPECT_FALSE(keys.OnKeyUp(VK_SHIFT));
    EXPECT_EQ(host.text, "hello");
}

TEST(KRComboKeys, FunctionKeysRecase) {
    FakeHost host;
    CKRComboBoxKeys keys(host);
    keys.EnableF6CapFirstLetter(1);
    keys.EnableF7CapFirstLetters(1);
    keys.EnableF8CapAllLetters(1);
    // Each key toggles. F8 lowers a text that is all capitals but keeps a lone "I" after the
    // start. F7 leaves small words such as "the" and "of" low, even at the start, keeps "NASA",
    // and looks past a leading bracket or quote for the letter to change. An empty text stays
    // empty, yet the key still counts as used.
    struct { UINT vk; const char* before; const char* after; } cases[] = {
        {VK_F8, "hello world", "HELLO WORLD"},
        {VK_F8, "HELLO WORLD", "hello world"},
        {VK_F8, "I THINK I CAN", "i think I can"},
        {VK_F7, "the cat of the house", "the Cat of the House"},
        {VK_F7, "The Cat", "the cat"},
        {VK_F7, "NASA is here", "NASA is Here"},
        {VK_F7, "(big cat)", "(Big Cat)"},
        {VK_F7, "\"Big Cat\"", "\"big cat\""},
        {VK_F6, "hello", "Hello"},
        {VK_F6, "Hello", "hello"},
        {VK_F6, "", ""},
    };
    for (const auto& c : cases) {
        host.text = c.before;
        host.sel = MAKELONG(2, 4);
        EXPECT_TRUE(keys.OnKeyDown(c.vk, FALSE));
        EXPECT_EQ(host.text, c.after) << c.before;
        EXPECT_EQ(host.sel, MAKELONG(2, 4)) << "selection kept";
    }
}

TEST(KRComboKeys, CtrlNumberAndCtrlShift) {
    FakeHost host;
    CKRComboBoxKeys keys(host);
    keys.EnableCtrl6CapFirstLetter(1);
    keys.EnableCtrlShiftCap(1);
    host.text = "steno";
    EXPECT_TRUE(keys.OnKeyDown('6', TRUE));
    EXPECT_EQ(host.text, "Steno");
    EXPECT_FALSE(keys.OnKeyDown('6', FALSE));  // without Ctrl the key is typed
    EXPECT_FALSE(keys.OnKeyDown('7', TRUE));   // its switch is off
    // An empty selection at 2 puts the caret before the "e" of "Steno", and that letter is the one
    // raised.
    host.sel = MAKELONG(2, 2);
    EXPECT_TRUE(keys.OnKeyDown(VK_SHIFT, TRUE));
    EXPECT_EQ(host.text, "StEno");
    EXPECT_EQ(host.sel, MAKELONG(2, 2));
}

TEST(KRComboKeys, ShiftTapsCountUntilTheTimerFires) {
    FakeHost host;
    CKRComboBoxKeys keys(host);
    keys.EnableShiftCap(1);
    auto tap = [&] {
        EXPECT_FALSE(keys.OnKeyDown(VK_SHIFT, FALSE));
        EXPECT_TRUE(keys.OnKeyUp(VK_SHIFT));
    };
    host.text = "the cat";
    tap();
    tap();
    // Two taps leave a single running timer, which therefore stands for the whole series.
    ASSERT_EQ(host.running, std::vector<UINT_PTR>{CKRComboBoxKeys::kShiftTimerId});
    // The number of taps picks the change: one acts on the first letter, two on the first letters
    // of words, three on all letters.
    keys.OnTimer(CKRComboBoxKeys::kShiftTimerId);
    EXPECT_EQ(host.text, "the Cat");
    EXPECT_TRUE(host.running.empty());

    // A letter typed between the taps cancels them.
    host.text = "word";
    tap();
    EXPECT_FALSE(keys.OnKeyDown('X', FALSE));
    EXPECT_TRUE(host.running.empty());
    // The count is gone, so this release is not taken, and the timer call that follows finds
    // nothing to do.
    EXPECT_FALSE(keys.OnKeyUp(VK_SHIFT));
    keys.OnTimer(CKRComboBoxKeys::kShiftTimerId);
    EXPECT_EQ(host.text, "word");

    host.text = "one";
    tap();
    keys.OnTimer(CKRComboBoxKeys::kShiftTimerId);
    EXPECT_EQ(host.text, "One");
    host.text = "loud";
    tap();
    tap();
    tap();
    keys.OnTimer(CKRComboBoxKeys::kShiftTimerId);
    EXPECT_EQ(host.text, "LOUD");
}

}  // namespace
