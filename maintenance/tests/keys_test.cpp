// The list view's keys and mouse: paging, marking by key, arrow and click, the flag keys, the
// caret key, trimming, and the keys that run commands.
#include "gloss_fixture.h"
#include "search/SearchDialogs.h"

#include <QStyleHints>

using namespace gloss;

namespace {

// Holds the ask argument the replacement hook last received: -1 until it runs, then 1 for TRUE or
// 0 for FALSE.
int g_deleteMarkedAsk = -1;

class KeysTest : public GlossTest {
protected:
    // The ASSERTs here return only from this helper, so after a failure the test body still goes
    // on. The tests click rows up to 6 and check entry 7, hence the demand for more than 8 rows on
    // a page.
    void StartOnMany(int n = 80) {
        MakeDictionary(Path("Many.dct"), NumberedEntries(n));
        ASSERT_TRUE(StartOn(Path("Many.dct")));
        Paint();
        ASSERT_GT(view()->m_nRowsPerPage, 8);
    }
    // Mid(1) drops the leading W, so "W0012" gives 12. A text without digits gives 0, which looks
    // the same as entry 0.
    int TopNumber() { return std::atoi(TopText().Mid(1)); }
    int SelectedNumber() { return std::atoi(SelectedText().Mid(1)); }
    // The name is padded to four digits: 3 becomes "W0003". The flags are looked up by entry, so a
    // row need not be on screen to be checked.
    bool Marked(int n) {
        CString name;
        name.Format("W%04d", n);
        return FlagsOf(name).GetMarked() != 0;
    }
};

}  // namespace

TEST_F(KeysTest, PageDownFromARowMakesThatEntryTheTopRow) {
    StartOnMany();
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Down);
    ASSERT_EQ(view()->m_nSel, 3);
    // The selection is on row 3, so entry 3 moves to row 0 and stays selected; only its place on
    // the page changes.
    Key(Qt::Key_PageDown);
    Paint();
    EXPECT_EQ(TopNumber(), 3);
    EXPECT_EQ(view()->m_nSel, 0);
    EXPECT_EQ(SelectedNumber(), 3);
    // From the top row it is the base's page: one page less one row.
    const int rows = view()->m_nRowsPerPage;
    Key(Qt::Key_PageDown);
    Paint();
    // The last row of the old page becomes the first of the new one. With 10 rows, entries 3 to 12
    // were shown and the next page starts at 12.
    EXPECT_EQ(TopNumber(), 3 + rows - 1);
    Key(Qt::Key_PageUp);
    Paint();
    EXPECT_EQ(TopNumber(), 3);
}

TEST_F(KeysTest, HomeEndAndTheLastPage) {
    StartOnMany(80);
    const int rows = view()->m_nRowsPerPage;
    Key(Qt::Key_End);
    Paint();
    // Entries run from 0 to 79, so with 20 rows the last full page shows 60 to 79.
    EXPECT_EQ(TopNumber(), 80 - rows);
    EXPECT_EQ(SelectedNumber(), 79);
    // Paging down from the last entry has nowhere to go and must leave the selection there.
    Key(Qt::Key_PageDown);
    Paint();
    EXPECT_EQ(SelectedNumber(), 79);
    Key(Qt::Key_Home);
    Paint();
    EXPECT_EQ(TopNumber(), 0);
    EXPECT_EQ(view()->m_nSel, 0);
}

TEST_F(KeysTest, AutoPageDownSelectsTheNextEntryOnTheNextPage) {
    StartOnMany();
    Command(ID_VIEW_AUTO_PAGE_DOWN);
    EXPECT_TRUE(view()->m_bSpecialDownScrolling);
    const int rows = view()->m_nRowsPerPage;
    // One press fewer than the rows brings the selection to the last row without scrolling, since
    // it starts on row 0.
    for (int i = 0; i < rows - 1; ++i) Key(Qt::Key_Down);
    ASSERT_EQ(view()->m_nSel, rows - 1);
    ASSERT_EQ(SelectedNumber(), rows - 1);
    Key(Qt::Key_Down);
    Paint();
    // The old last row is repeated on top and the selection lands below it. With 10 rows, entry 9
    // is on top and entry 10 is selected on row 1.
    EXPECT_EQ(TopNumber(), rows - 1);
    EXPECT_EQ(view()->m_nSel, 1);
    EXPECT_EQ(SelectedNumber(), rows);
    // Without the option, Down on the last row scrolls one row.
    Command(ID_VIEW_AUTO_PAGE_DOWN);
    // The selection starts on row 1, so the last row is reached two presses early and the
    // remaining presses scroll. With 10 rows, 8 presses reach row 9.
    for (int i = 0; i < rows; ++i) Key(Qt::Key_Down);
    Paint();
    EXPECT_EQ(view()->m_nSel, rows - 1);
}

TEST_F(KeysTest, ShiftClickMarksTheRowsLikeTheFirst) {
    StartOnMany();
    // Rows 3 and 5 are marked beforehand; row 2 (the anchor's entry) is not.
    ClickRow(3, Qt::ControlModifier);
    ClickRow(5, Qt::ControlModifier);
    ASSERT_TRUE(Marked(3));
    ASSERT_TRUE(Marked(5));
    // The plain click makes row 2 the anchor while it is still unmarked.
    ClickRow(2);
    ClickRow(6, Qt::ShiftModifier);
    // Toggling each row of the range would have cleared 3 and 5; all must end up marked. Both ends
    // belong to the range, and entries 1 and 7 show that it stops there.
    for (int n = 2; n <= 6; ++n) EXPECT_TRUE(Marked(n)) << n;
    EXPECT_FALSE(Marked(1));
    EXPECT_FALSE(Marked(7));
    EXPECT_EQ(view()->m_nSel, 6);
    // A plain click only moves the selection; Ctrl+click toggles one row.
    ClickRow(4);
    EXPECT_TRUE(Marked(4));
    ClickRow(4, Qt::ControlModifier);
    EXPECT_FALSE(Marked(4));
}

TEST_F(KeysTest, ShiftDownMarksOneEntryAfterAnother) {
    StartOnMany();
    // Each press marks the entry it leaves and then moves on, so the fifth press marks entry 4 and
    // stops on the unmarked entry 5.
    for (int i = 0; i < 5; ++i) Key(Qt::Key_Down, Qt::ShiftModifier);
    for (int n = 0; n < 5; ++n) EXPECT_TRUE(Marked(n)) << n;
    EXPECT_FALSE(Marked(5));
    EXPECT_EQ(SelectedNumber(), 5);
    // Ctrl+Up toggles the entry under the selection before moving up; Ctrl+M the one reached.
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(Marked(5));
    EXPECT_EQ(SelectedNumber(), 4);
    Key(Qt::Key_M, Qt::ControlModifier);
    // Entry 4 was marked by the Shift+Down run, so the toggle clears it.
    EXPECT_FALSE(Marked(4));
}

TEST_F(KeysTest, FlagKeysToggleOneBit) {
    StartOnMany();
    Key(Qt::Key_Down);
    const struct {
        int key;
        unsigned short bit;
    } keys[] = {{Qt::Key_P, CTranFlags::flagPrefix},         {Qt::Key_U, CTranFlags::flagSuffix},
                {Qt::Key_C, CTranFlags::flagCapitalizeNext}, {Qt::Key_L, CTranFlags::flagAttachLetters},
                {Qt::Key_N, CTranFlags::flagAttachNumbers}};
    for (const auto& k : keys) {
        Key(k.key, Qt::ControlModifier);
        // The whole flag word is compared, so a stray second bit fails too. The second press must
        // bring it back to 0, which also gives the next key a clean start.
        EXPECT_EQ(FlagsOf("W0001").GetUShort(), k.bit) << k.key;
        Key(k.key, Qt::ControlModifier);
        EXPECT_EQ(FlagsOf("W0001").GetUShort(), 0) << k.key;
    }
    // The keys are the view's: nothing else moved.
    EXPECT_EQ(view()->m_nSel, 1);
}

TEST_F(KeysTest, TheCaretKeyAddsOrRemovesAFinalCaret) {
    MakeDictionary(Path("Caret.dct"), {{"KAT", "^"}, {"TKOG", "dog"}});
    ASSERT_TRUE(StartOn(Path("Caret.dct")));
    Paint();
    ASSERT_EQ(TopText(), CString("^"));
    // The text is a lone caret, so removing it leaves an empty text and the entry stays on the top
    // row.
    Key(Qt::Key_6, Qt::ShiftModifier);
    EXPECT_EQ(TopText(), CString(""));
    // The layout's "^" arrives as a character: the same toggle.
    Key(Qt::Key_AsciiCircum, Qt::ShiftModifier, QStringLiteral("^"));
    EXPECT_EQ(TopText(), CString("^"));
    Key(Qt::Key_Down);
    Key(Qt::Key_6, Qt::ShiftModifier);
    EXPECT_EQ(RowText(1), CString("dog^"));
}

TEST_F(KeysTest, CtrlSpaceTrimsEveryEntry) {
    // The texts cover spaces on both sides, a trailing tab and one that needs no trimming.
    MakeDictionary(Path("Trim.dct"), {{"KAT", "  cat "}, {"TKOG", "dog"}, {"PWEURD", "bird\t"}});
    ASSERT_TRUE(StartOn(Path("Trim.dct")));
    Paint();
    Key(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
    CDictRecord* set = rs();
    set->MoveFirst();
    std::vector<CString> texts;
    while (!set->IsEOF()) {
        texts.push_back(set->GetEnglish());
        set->MoveNext();
    }
    // Sorting makes the comparison independent of the order in which the recordset returns the
    // entries.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<CString>{"bird", "cat", "dog"}));
}

TEST_F(KeysTest, KeysThatRunCommandsRunThemAndTypeNothing) {
    StartOnMany();
    // Each key opens its command's dialog, which is cancelled.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        UINT dialog;
    } cases[] = {
        {Qt::Key_S, Qt::NoModifier, "s", IDD_GOTO_STENO},
        {Qt::Key_F, Qt::NoModifier, "f", IDD_GOTO_ENGLISH},
        {Qt::Key_S, Qt::ShiftModifier, "S", IDD_SEARCH_STENO},
        {Qt::Key_F, Qt::ShiftModifier, "F", IDD_SEARCH_ENGLISH},
    };
    for (const auto& c : cases) {
        UINT opened = 0;
        // The handler has to be in place before the key is sent, because a modal dialog holds up
        // the caller until it is closed. It notes the dialog's template and then cancels it.
        DriveModal([&opened](CDialog* d) {
            opened = d->GetTemplateID();
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        Key(c.key, c.mods, QString::fromLatin1(c.text));
        QApplication::processEvents();
        // If no dialog came up, opened is still 0 and the check fails.
        EXPECT_EQ(opened, c.dialog) << c.text;
    }
    // Had a letter been taken as typing in the list, the selection or the page could have moved.
    EXPECT_EQ(view()->m_nSel, 0);
    EXPECT_EQ(TopNumber(), 0);
}

TEST_F(KeysTest, ShiftDeleteAsksForTheMarkedDelete) {
    GlossaristViewHooks& hooks = GlossaristHooks();
    // The hooks are reached by reference and outlive the test, so the old value is put back on the
    // last line. The checks in between are EXPECTs, since a failing ASSERT would return before
    // that.
    const auto saved = hooks.pfnDeleteMarked;
    hooks.pfnDeleteMarked = [](CGlossaristView&, BOOL ask) { g_deleteMarkedAsk = ask ? 1 : 0; };
    StartOnMany();
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(g_deleteMarkedAsk, 1);
    // Adding Ctrl runs the same hook without the question.
    Key(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(g_deleteMarkedAsk, 0);
    EXPECT_TRUE(Enabled(ID_EDIT_DELETE_MARKED));
    hooks.pfnDeleteMarked = nullptr;
    // The command's enabled state depends on the hook being set.
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE_MARKED));
    hooks.pfnDeleteMarked = saved;
}

TEST_F(KeysTest, TheMouseWheelScrollsByItsLines) {
    StartOnMany();
    QWidget* w = view()->GetWidget();
    const QPointF at(40, 40);
    // A wheel notch is 120 units, so -60 is half a notch downwards. The first event must not
    // scroll but must be remembered; the second completes -120 and scrolls by the system's line
    // count.
    QWheelEvent half(at, w->mapToGlobal(at), QPoint(), QPoint(0, -60), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &half);
    Paint();
    EXPECT_EQ(TopNumber(), 0);
    QApplication::sendEvent(w, &half);
    Paint();
    EXPECT_EQ(TopNumber(), QGuiApplication::styleHints()->wheelScrollLines());
}
