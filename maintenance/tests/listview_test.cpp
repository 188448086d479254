// The list view's display: header and rows in the chosen order, colours of marked rows, the
// entry-number column, the nine orders and the header clicks, the remembered position, and a
// screenshot of the list.
#include "tess_test_paths.h"
#include "gloss_fixture.h"

#include <QDir>
#include <QImage>
#include <QPalette>

#include <algorithm>

using namespace gloss;

namespace {

// Within each of the modified, count, created and translated columns the values are all different,
// so every order by one of them has a single first entry. Only dog is marked, and only fish has
// another flag.
const std::vector<Entry> kAnimals = {
    // steno, english, flags, modified, count, created, translated
    {"KAT", "cat", 0, 5, 7, 3, 9},
    {"TKOG", "dog", CTranFlags::flagMarked, 2, 1, 8, 4},
    {"PWEURD", "bird", 0, 9, 4, 1, 2},
    {"TPEURB", "fish", CTranFlags::flagSuffix, 7, 9, 6, 0},
    {"HORS", "horse", 0, 1, 3, 9, 7},
};

// These tests mostly judge the display by the text operations the view issues, with their
// positions and colours, instead of by pixels.
class ListViewTest : public GlossTest {
protected:
    // OnDraw is called directly on a recording device context, so the result reflects the view's
    // state at this moment and needs no paint event. The operations come back in drawing order.
    std::vector<CDrawOp> Draw() {
        CRecordingDC dc;
        view()->OnDraw(&dc);
        return dc.TextOps();
    }
    // Matches the whole text and returns the first hit, or nullptr. The pointer leads into the
    // caller's vector and is dead once that vector is assigned again.
    static const CDrawOp* FindText(const std::vector<CDrawOp>& ops, const char* text) {
        for (const CDrawOp& op : ops)
            if (op.text == text) return &op;
        return nullptr;
    }
};

}  // namespace

TEST_F(ListViewTest, HeaderAndRowsInEnglishOrder) {
    MakeDictionary(Path("Animals.dct"), kAnimals);
    // Set before the start because marks are otherwise cleared when the dictionary is opened.
    WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
    ASSERT_TRUE(StartOn(Path("Animals.dct")));
    const std::vector<CDrawOp> ops = Draw();
    std::vector<CString> texts;
    for (const CDrawOp& op : ops) texts.push_back(op.text);
    // Header labels, then one row per entry: outline, text, flags.
    const std::vector<CString> expected = {"STENO", "ENGLISH", "FLAGS", "PW-EURD", "bird",    "",     "KA-T",  "cat",
                                           "",      "TKO-G",   "dog",   "",        "TP-EURB", "fish", "S ",    "HO-RS",
                                           "horse", ""};
    // Three labels and five rows of three cells make 18 operations, and their order counts. The
    // mark on dog does not appear in its FLAGS cell, which stays empty; the suffix flag of fish
    // shows as "S ".
    EXPECT_EQ(texts, expected);
    // Rows go down the page one row height apart, below the header.
    const CDrawOp* bird = FindText(ops, "bird");
    const CDrawOp* cat = FindText(ops, "cat");
    ASSERT_TRUE(bird && cat);
    // bird and cat are neighbours in English order, so their distance is exactly one row.
    EXPECT_EQ(cat->logical.top - bird->logical.top, view()->m_nRowHeight);
    EXPECT_EQ(bird->logical.top, view()->m_nHeaderHeight + 3);
    // STENO and ENGLISH share what the fixed columns leave; STENO text starts 3 pixels in.
    EXPECT_EQ(FindText(ops, "KA-T")->logical.left, 3);
    EXPECT_EQ(FindText(ops, "ENGLISH")->logical.left, cat->logical.left);
}

TEST_F(ListViewTest, MarkedRowsAreDrawnInTheHighlightColours) {
    MakeDictionary(Path("Animals.dct"), kAnimals);
    // With the default setting the mark on dog would be gone before the first drawing, and there
    // would be no highlighted row to look at.
    WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
    ASSERT_TRUE(StartOn(Path("Animals.dct")));
    const std::vector<CDrawOp> ops = Draw();
    const CDrawOp* dog = FindText(ops, "dog");  // marked
    const CDrawOp* cat = FindText(ops, "cat");
    ASSERT_TRUE(dog && cat);
    EXPECT_EQ(dog->bkColor, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(dog->textColor, GetSysColor(COLOR_HIGHLIGHTTEXT));
    // In OPAQUE mode the background colour is really painted behind the text; in transparent mode
    // bkColor would have no visible effect.
    EXPECT_EQ(dog->bkMode, OPAQUE);
    EXPECT_EQ(cat->bkColor, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(cat->textColor, GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(ListViewTest, MarksAreClearedOnOpenUnlessSwitchedOff) {
    MakeDictionary(Path("Animals.dct"), kAnimals);
    ASSERT_TRUE(StartOn(Path("Animals.dct")));
    // No profile value is written here, so the default applies. Only the mark goes: fish keeps its
    // suffix flag.
    EXPECT_FALSE(FlagsOf("dog").GetMarked());
    EXPECT_TRUE(FlagsOf("fish").GetSuffix());
}

TEST_F(ListViewTest, TheEntryNumberColumnCountsFromOneWhateverTheOrder) {
    MakeDictionary(Path("Animals.dct"), kAnimals);
    WriteProfileInt("MainView", "ShowEntryNumbers", 1);
    WriteProfileInt("MainView", "ShowDate", 1);
    ASSERT_TRUE(StartOn(Path("Animals.dct")));
    ASSERT_TRUE(rs()->m_bCounted);
    std::vector<CDrawOp> ops = Draw();
    ASSERT_NE(FindText(ops, "#"), nullptr);
    ASSERT_NE(FindText(ops, "MODIFIED"), nullptr);
    const CDrawOp* one = FindText(ops, "1");
    const CDrawOp* five = FindText(ops, "5");
    ASSERT_TRUE(one && five);
    EXPECT_EQ(one->logical.left, 3);
    // In English order bird is first, so number 1 must stand on its row.
    EXPECT_EQ(one->logical.top, FindText(ops, "bird")->logical.top);
    // bird has 9 in the modified column of kAnimals. Using the same %x format for the expected
    // text keeps the check independent of the locale's date style.
    EXPECT_NE(FindText(ops, DayTime(9).Format("%x")), nullptr);  // bird's modified date
    Command(ID_ORDER_STENO);
    // This assignment invalidates one and five, which point into the old vector, so "1" is looked
    // up afresh below.
    ops = Draw();
    // Number 1 is still on the first row after the order changed: it counts positions and does not
    // belong to an entry.
    EXPECT_EQ(FindText(ops, "1")->logical.top, view()->m_nHeaderHeight + 3);
}

TEST_F(ListViewTest, EachOrderPutsItsFirstEntryOnTop) {
    MakeDictionary(Path("Animals.dct"), kAnimals);
    ASSERT_TRUE(StartOn(Path("Animals.dct")));
    // The first entry in outline order, read on a recordset of its own.
    CString firstSteno;
    {
        // A separate recordset leaves the view's position and index alone. It is closed again
        // before the first order command runs.
        CDictRecord* own = doc()->m_dictionary.OpenDictRecord(dbOpenTable);
        own->MoveFirst();
        firstSteno = own->GetEnglish();
        doc()->m_dictionary.CloseDictRecord(own);
    }
    // The expected tops follow from kAnimals: horse has modified 1 and bird 9, bird has created 1
    // and horse 9, fish has translated 0 and cat 9, and fish has the highest count, 9.
    const struct {
        UINT id;
        CString top;
    } orders[] = {
        {ID_ORDER_STENO, firstSteno},
        {ID_ORDER_ENGLISH, "bird"},
        {ID_ORDER_TRAN_COUNT, "fish"},          // the highest count first
        {ID_ORDER_MODIFIED_OLDEST, "horse"},
        {ID_ORDER_MODIFIED_NEWEST, "bird"},
        {ID_ORDER_CREATED_OLDEST, "bird"},
        {ID_ORDER_CREATED_NEWEST, "horse"},
        {ID_ORDER_TRANSLATED_OLDEST, "fish"},   // never translated sorts first
        {ID_ORDER_TRANSLATED_NEWEST, "cat"},
    };
    // Choosing the current order does not move the list, so each case first switches to another
    // one: ENGLISH, or STENO when ENGLISH itself is tested.
    for (const auto& o : orders) {
        // Start each from a page moved down, so going to the top is seen.
        Command(o.id == ID_ORDER_ENGLISH ? ID_ORDER_STENO : ID_ORDER_ENGLISH);
        Paint();
        // Takes the selection off row 0, so that finding it there afterwards proves the command
        // reset it.
        Key(Qt::Key_Down);
        Command(o.id);
        Paint();
        EXPECT_EQ(TopText(), o.top) << o.id;
        EXPECT_EQ(view()->m_nSel, 0) << o.id;
        EXPECT_EQ(view()->m_nTopRow, 0) << o.id;
        EXPECT_TRUE(Checked(o.id)) << o.id;
        EXPECT_EQ(rs()->GetCurrentIndex(), CString(CGlossaristView::OrderIndexOf(o.id))) << o.id;
    }
}

TEST_F(ListViewTest, ChoosingTheCurrentOrderDoesNotMoveTheList) {
    MakeDictionary(Path("Many.dct"), NumberedEntries(60));
    ASSERT_TRUE(StartOn(Path("Many.dct")));
    Paint();
    Key(Qt::Key_PageDown);
    Paint();
    const CString top = TopText();
    // If PageDown had not moved the list, the final comparison would pass without showing
    // anything.
    ASSERT_NE(top, CString("W0000"));
    // The list already opens in English order, so this command asks for the order in force.
    Command(ID_ORDER_ENGLISH);
    Paint();
    EXPECT_EQ(TopText(), top);
}

TEST_F(ListViewTest, HeaderClicksChooseOrders) {
    MakeDictionary(Path("Animals.dct"), kAnimals);
    WriteProfileInt("MainView", "ShowDate", 1);
    ASSERT_TRUE(StartOn(Path("Animals.dct")));
    Paint();
    CGlossaristView* v = view();
    // Clicks on the edge of a label are ignored, so the test aims at the centre.
    const auto middle = [](const CRect& rc) { return (rc.left + rc.right) / 2; };
    v->OnHeaderLButtonDown(middle(v->m_rcHeaderSteno));
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndSteno);
    Paint();
    // The first click on MODIFIED gives newest first; further clicks switch between oldest and
    // newest first.
    v->OnHeaderLButtonDown(middle(v->m_rcHeaderModified));
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndDateDesc);
    Paint();
    v->OnHeaderLButtonDown(middle(v->m_rcHeaderModified));
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndDateAsc);
    Paint();
    v->OnHeaderLButtonDown(middle(v->m_rcHeaderModified));
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndDateDesc);
    // FLAGS and the edges of a label do nothing.
    Paint();
    // The index is the descending date here, so a wrongly accepted click on ENGLISH would show as
    // a change.
    const CString index = rs()->GetCurrentIndex();
    v->OnHeaderLButtonDown(v->m_rcHeaderEnglish.right + 5);
    v->OnHeaderLButtonDown(v->m_rcHeaderEnglish.left);
    EXPECT_EQ(rs()->GetCurrentIndex(), index);
    // A real click in the header band reaches the same place.
    Paint();
    QWidget* w = v->GetWidget();
    // The y of 4 lies inside the header band. Sending a mouse event to the widget also tests the
    // way from the widget to the header handler, which the direct calls above skip.
    const QPointF at(middle(v->m_rcHeaderEnglish), 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndEnglish);
}

TEST_F(ListViewTest, ANarrowWindowKeepsTheFixedColumns) {
    MakeDictionary(Path("Animals.dct"), kAnimals);
    ASSERT_TRUE(StartOn(Path("Animals.dct")));
    // 60 pixels is less than the fixed columns need, so nothing remains to be shared by the other
    // two.
    frame()->GetWidget()->resize(60, 400);
    QApplication::processEvents();
    const std::vector<CDrawOp> ops = Draw();
    const CDrawOp* flags = FindText(ops, "FLAGS");
    ASSERT_NE(flags, nullptr);
    CRect client;
    view()->GetClientRect(&client);
    // FLAGS keeps its width from the right edge; STENO and ENGLISH have nothing left.
    EXPECT_LT(flags->logical.left, client.right);
    // The leftover width has to stop at 0; a negative one would give rectangles with left and
    // right swapped.
    EXPECT_EQ(view()->m_rcHeaderSteno.Width(), 0);
    EXPECT_EQ(view()->m_rcHeaderEnglish.Width(), 0);
}

TEST_F(ListViewTest, TheSelectedEntryIsTheTopRowAfterCloseAndReopen) {
    // With 200 entries there is room for a page down and three more rows, which puts the selection
    // well away from both the start and the top row.
    MakeDictionary(Path("A.dct"), NumberedEntries(200));
    MakeDictionary(Path("B.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("A.dct")));
    Paint();
    Key(Qt::Key_PageDown);
    Paint();
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Down);
    Paint();
    const CString selected = SelectedText();
    ASSERT_EQ(selected.Left(1), CString("W"));
    // The selection must differ from the top row, or remembering only the page's top would be
    // enough to pass.
    ASSERT_NE(selected, TopText());
    // Another dictionary through the framework, then back through the recent-file list.
    ASSERT_TRUE(Open(Path("B.dct")));
    EXPECT_EQ(TopText(), CString("cat"));
    // B.dct was opened last and is entry 0 of the recent-file list, so A.dct is entry 1 and its
    // command is ID_FILE_MRU_FILE1 + 1.
    ASSERT_EQ((*m_app->m_pRecentFileList)[1], CString(Path("A.dct").c_str()));
    Command(ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(doc()->GetPathName(), CString(Path("A.dct").c_str()));
    // The entry itself comes back, not the old page: it was on row 3 before and is now on row 0.
    EXPECT_EQ(TopText(), selected);
    EXPECT_EQ(view()->m_nSel, 0);
    // The mark of the remembered entry was taken back.
    EXPECT_FALSE(FlagsOf(selected).GetLastSelected());
}

TEST_F(ListViewTest, OfSeveralEntriesWithTheSameEnglishTheOneClosedOnComesBack) {
    // The three "cat" entries differ only in their outlines, so the English text cannot tell which
    // one was selected.
    MakeDictionary(Path("A.dct"), {{"KAT", "cat"}, {"KA*T", "cat"}, {"KAEUT", "cat"}, {"TKOG", "dog"}, {"PWEUFRD", "bird"}});
    MakeDictionary(Path("B.dct"), {{"TPEURB", "fish"}});
    ASSERT_TRUE(StartOn(Path("A.dct")));
    Command(ID_ORDER_ENGLISH);
    Paint();
    // bird, cat, cat, cat, dog: the third "cat" (the fourth row).
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Down);
    Paint();
    // Goes to the bookmark of the top row and moves down from there, so row counts from the top of
    // the page. It shifts the recordset's current record, and past the last entry it returns
    // "<eof>" instead of reading a field.
    auto stenoAt = [&](int row) {
        CDictRecord* set = rs();
        set->SetBookmark(view()->m_varTop);
        if (row > 0) set->Move(row);
        return set->IsEOF() ? CString("<eof>") : set->GetSteno().GetStrDisplay(0);
    };
    ASSERT_EQ(SelectedText(), CString("cat"));
    const CString chosen = stenoAt(view()->m_nSel);
    // Makes sure the selection is not the entry that a plain search for "cat" from the start would
    // find.
    ASSERT_NE(chosen, stenoAt(1));  // not the first "cat"
    // Another dictionary and back through the recent-file list, then a new start.
    ASSERT_TRUE(Open(Path("B.dct")));
    Command(ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(doc()->GetPathName(), CString(Path("A.dct").c_str()));
    Paint();
    // The outline is read at the selected row, so the entry may stand anywhere on the page.
    EXPECT_EQ(stenoAt(view()->m_nSel), chosen);
    Stop();
    // After Stop the position has to come from something that outlasts the run, not from the view
    // that was open before.
    ASSERT_TRUE(StartOn(Path("A.dct")));
    Paint();
    EXPECT_EQ(stenoAt(view()->m_nSel), chosen) << "first cat: " << stenoAt(1).GetString();
}

TEST_F(ListViewTest, ClosedAndEmptyDictionariesSayWhy) {
    MakeDictionary(Path("Empty.dct"), {});
    ASSERT_TRUE(Start({}));
    std::vector<CDrawOp> ops = Draw();
    // The message is the only text drawn: no header labels appear without an open table.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].text, CString("Table is not open"));
    ASSERT_TRUE(Open(Path("Empty.dct")));
    ops = Draw();
    // An open table without entries also drops the header and shows its own message.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].text, CString("Table is empty"));
}

TEST_F(ListViewTest, ScreenshotOfTheList) {
    std::vector<Entry> entries = NumberedEntries(40);
    // Entry 2 is the marked row measured at the end; entries 3 and 6 put combined flags into the
    // picture.
    entries[2].flags = CTranFlags::flagMarked;
    entries[3].flags = CTranFlags::flagMarked | CTranFlags::flagPrefix;
    entries[6].flags = CTranFlags::flagSuffix | CTranFlags::flagCapitalizeNext;
    MakeDictionary(Path("Shown.dct"), entries);
    WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
    WriteProfileInt("MainView", "ShowEntryNumbers", 1);
    WriteProfileInt("MainView", "ShowDate", 1);
    ASSERT_TRUE(StartOn(Path("Shown.dct")));
    frame()->GetWidget()->resize(760, 420);
    QApplication::processEvents();
    // Two steps down bring the selection from row 0 to row 2, on top of the marked entry.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Paint();
    const QImage shot = view()->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The image cannot be saved into a folder that does not exist; mkpath also succeeds when it is
    // already there.
    QDir().mkpath(QString::fromStdString(TESS_TEST_OUTPUT));
    const QString file = QString::fromStdString(TESS_TEST_OUTPUT + "/listview.png");
    ASSERT_TRUE(shot.save(file));
    // The selection bar over the marked row inverts the highlight colour.
    const int y = view()->m_nHeaderHeight + 3 + 2 * view()->m_nRowHeight + view()->m_nRowHeight / 2;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Each channel is taken from 255, so a highlight of (0, 120, 215) becomes (255, 135, 40).
    const QRgb inverted = qRgb(255 - GetRValue(highlight), 255 - GetGValue(highlight), 255 - GetBValue(highlight));
    // Close to the right edge of the ENGLISH column, beyond the short entry text, so the sample
    // hits background and not a letter.
    const int x = view()->m_rcHeaderEnglish.right - 4;
    // The mask removes the alpha byte, leaving only red, green and blue to compare.
    EXPECT_EQ(shot.pixel(x, y) & 0xFFFFFF, inverted & 0xFFFFFF);
}
