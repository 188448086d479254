// The Search menu through the running program: Go to English and Go to Steno, the search
// dialogs, Search Next (F3) and the English fields' Insert Special Character.
#include "gloss_fixture.h"
#include "search/SearchDialogs.h"
#include "widgets/SpecialChars.h"

using namespace gloss;

namespace {

class SearchTest : public GlossTest {
protected:
    // In English order: "a cat", "bird", "cat", "cats", "dog", "of".
    void OpenAnimals() {
        MakeDictionary(Path("Animals.dct"), {{"KAT", "cat"},
                                             {"KATS", "cats"},
                                             {"AEU/KAT", "a cat"},
                                             {"PWEURD", "bird", CTranFlags::flagProperName},
                                             {"TKOG", "dog", CTranFlags::flagProperName | CTranFlags::flagMarked},
                                             {"-F", "of", CTranFlags::flagSuffix}});
        WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
        ASSERT_TRUE(StartOn(Path("Animals.dct")));
        Paint();
        ASSERT_EQ(TopText(), "a cat");
    }
    void SearchEnglish(const char* text, int direction = 1, int wholeWords = 0) {
        RunDialog<CSearchEnglishDlg>(ID_SEARCH_ENGLISH, [=](CSearchEnglishDlg& d) {
            d.m_strEnglish = text;
            d.m_nDirection = direction;
            d.m_bWholeWords = wholeWords;
        });
    }
    void F3() {
        frame()->TranslateAccelerator(VK_F3, FVIRTKEY);
        QApplication::processEvents();
    }
    // The hit is shown as the top and selected row, the scroll box in the middle.
    void ExpectShown(const char* english) {
        EXPECT_EQ(TopText(), english);
        EXPECT_EQ(view()->m_nSel, 0);
        EXPECT_EQ(view()->GetVScrollBoxPos(), 2);
    }
};

TEST_F(SearchTest, SearchEnglishStartsOnTheSelectedEntryAndF3KeepsTheLastHit) {
    OpenAnimals();
    SearchEnglish("cat");
    ExpectShown("a cat");  // the selected entry itself
    EXPECT_TRUE(m_ui.Messages().empty());
    F3();
    ExpectShown("cat");
    F3();
    ExpectShown("cats");
    F3();
    EXPECT_EQ(m_ui.LastMessage(), "\"cat\" was not found");
    EXPECT_EQ(TopText(), "cats");
    F3();  // the same search again: the same message, the same hit on screen
    EXPECT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_EQ(TopText(), "cats");
    // Whole words, from the selected row (the third) on.
    Key(Qt::Key_Home);
    ClickRow(2);
    SearchEnglish("cat", 1, 1);
    ExpectShown("cat");
    F3();
    EXPECT_EQ(TopText(), "cat");  // "cats" is no whole word "cat"
    EXPECT_EQ(m_ui.Messages().size(), 3u);
}

TEST_F(SearchTest, SearchEnglishTextsThatFindNothing) {
    OpenAnimals();
    for (const char* text : {"", "*", "**", "c%t", "c_t", "zebra"}) {
        m_ui.Clear();
        SearchEnglish(text);
        EXPECT_EQ(m_ui.LastMessage(), CString("\"") + text + "\" was not found") << text;
        EXPECT_EQ(TopText(), "a cat");
    }
    // The Part's wildcards: the pieces between "*" in order.
    SearchEnglish("b*d");
    ExpectShown("bird");
}

TEST_F(SearchTest, UpwardsFromTheFirstEntry) {
    OpenAnimals();
    SearchEnglish("a cat", 0);  // the dialog's search examines the entry it starts on
    ExpectShown("a cat");
    m_ui.Clear();
    F3();  // there is nothing before the first entry
    EXPECT_EQ(m_ui.LastMessage(), "\"a cat\" was not found");
    ClickRow(4);
    SearchEnglish("cat", 0);
    ExpectShown("cats");
    F3();
    ExpectShown("cat");
}

TEST_F(SearchTest, SearchFlagsMatchesTheWholeFlagWord) {
    OpenAnimals();
    RunDialog<CSearchFlagsDlg>(ID_SEARCH_FLAGS, [](CSearchFlagsDlg&) {});
    EXPECT_EQ(m_ui.LastMessage(), "The specified flags were not found");
    // "dog" has the marked bit as well: only "bird" carries exactly Proper Name.
    RunDialog<CSearchFlagsDlg>(ID_SEARCH_FLAGS, [](CSearchFlagsDlg& d) { d.m_bProperName = 1; });
    ExpectShown("bird");
    m_ui.Clear();
    F3();
    EXPECT_EQ(m_ui.LastMessage(), "The specified flags were not found");
    // The dialog opens with the boxes of the last search.
    bool properName = false;
    DriveModal([&properName](CDialog* d) {
        properName = dynamic_cast<CSearchFlagsDlg*>(d)->m_bProperName != 0;
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Command(ID_SEARCH_FLAGS);
    EXPECT_TRUE(properName);
}

TEST_F(SearchTest, StenoSearches) {
    OpenAnimals();
    // Search Steno: the outline as a run of strokes.
    RunDialog<CSearchStenoDlg>(ID_SEARCH_STENO, [](CSearchStenoDlg& d) { d.m_strSteno = "KAT"; });
    ExpectShown("a cat");
    F3();
    ExpectShown("cat");
    F3();
    EXPECT_EQ(m_ui.LastMessage(), "\"KA-T\" was not found");
    // Partial steno: the first stroke's keys only; the message names the whole outline.
    m_ui.Clear();
    RunDialog<CSearchStenoDlg>(ID_SEARCH_PARTIAL_STENO, [](CSearchStenoDlg& d) { d.m_strSteno = "-S/TKOG"; });
    ExpectShown("cats");
    F3();
    EXPECT_EQ(m_ui.LastMessage(), "\"-S/TKO-G\" was not found");
    // Advanced: an empty "Strokes Without" excludes nothing.
    m_ui.Clear();
    Key(Qt::Key_Home);
    RunDialog<CSearchStenoAdvDlg>(ID_SEARCH_ADVANCED_STENO, [](CSearchStenoAdvDlg& d) { d.m_strWith = "K"; });
    ExpectShown("a cat");
    EXPECT_TRUE(m_ui.Messages().empty());
    RunDialog<CSearchStenoAdvDlg>(ID_SEARCH_ADVANCED_STENO, [](CSearchStenoAdvDlg& d) {
        d.m_strWith = "KA";
        d.m_strWithout = "-S";
    });
    ExpectShown("a cat");
    F3();
    ExpectShown("cat");  // "cats" holds -S
    F3();
    EXPECT_EQ(m_ui.LastMessage(), "The specified steno was not found");
    // Both fields empty: not found at once.
    m_ui.Clear();
    RunDialog<CSearchStenoAdvDlg>(ID_SEARCH_ADVANCED_STENO, [](CSearchStenoAdvDlg&) {});
    EXPECT_EQ(m_ui.LastMessage(), "The specified steno was not found");
}

TEST_F(SearchTest, F3RepeatsNothingBeforeASearchOrAfterGoTo) {
    OpenAnimals();
    F3();
    EXPECT_TRUE(m_ui.Messages().empty());
    SearchEnglish("dog");
    ExpectShown("dog");
    RunDialog<CStenoDlg>(ID_SEARCH_GOTO_STENO, [](CStenoDlg& d) { d.m_strSteno = "KAT"; });
    const CString top = TopText();
    F3();
    EXPECT_EQ(m_ui.Messages().size(), 0u);
    EXPECT_EQ(TopText(), top);
}

TEST_F(SearchTest, SearchAfterTheDictionaryWasClosedCannotLocateItsStart) {
    OpenAnimals();
    SearchEnglish("cat");
    Command(ID_FILE_CLOSE);
    ASSERT_TRUE(Open(Path("Animals.dct")));
    m_ui.Clear();
    F3();
    EXPECT_EQ(m_ui.LastMessage(), "Could not locate starting record for search");
}

TEST_F(SearchTest, GoToEnglishAndSteno) {
    MakeDictionary(Path("Go.dct"), {{"KAT", "cat"}, {"TKOG", "dog"}, {"PWEURD/-S", "birds"}, {"-F", "of"}});
    ASSERT_TRUE(StartOn(Path("Go.dct")));
    Paint();
    RunDialog<CEnglishDlg>(ID_SEARCH_GOTO_ENGLISH, [](CEnglishDlg& d) { d.m_strText = "CA"; });
    ExpectShown("cat");
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndEnglish);
    // Beyond every entry: English order from the old top row.
    RunDialog<CEnglishDlg>(ID_SEARCH_GOTO_ENGLISH, [](CEnglishDlg& d) { d.m_strText = "zzz"; });
    EXPECT_EQ(TopText(), "cat");
    // A first stroke of a two-stroke outline, with no one-stroke entry of it.
    RunDialog<CStenoDlg>(ID_SEARCH_GOTO_STENO, [](CStenoDlg& d) { d.m_strSteno = "PWEURD"; });
    ExpectShown("birds");
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndSteno);
    EXPECT_EQ(view()->m_nSearchKind, 0);
}

TEST_F(SearchTest, GoToEnglishTakesAtMost127Characters) {
    MakeDictionary(Path("Go.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("Go.dct")));
    UINT limit = 0;
    bool stillOpen = false;
    DriveModal([&](CDialog* d) {
        limit = dynamic_cast<CEdit*>(d->GetDlgItem(IDC_GOTO_ENGLISH_TEXT))->GetLimitText();
        d->SetDlgItemText(IDC_GOTO_ENGLISH_TEXT, CString('x', 128));
        d->SendMessage(WM_COMMAND, IDOK, 0);
        stillOpen = CDialog::GetRunningModal() == d && d->IsWindowVisible();
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Command(ID_SEARCH_GOTO_ENGLISH);
    EXPECT_EQ(limit, 127u);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_ui.LastMessage(), "Please enter no more than 127 characters.");
}

TEST(EnglishFields, InsertOverCaret) {
    const struct {
        const char* text;
        int start, end;
        const char* expected;
    } cases[] = {
        {"cafe", 3, 3, "caf\xe9"},    // no selection: the character after the caret goes
        {"cafe", 4, 4, "cafe\xe9"},   // at the end: appended
        {"naive", 1, 3, "n\xe9ve"},   // a selection is replaced
        {"", 0, 0, "\xe9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlossaristInsertOverCaret(c.text, c.start, c.end, "\xe9"), c.expected) << c.text;
}

TEST_F(SearchTest, InsertSpecialCharacterInTheSearchField) {
    OpenAnimals();
    CString text;
    int caret = -1;
    ModalScript script({
        [](CDialog* d) {
            auto* dlg = dynamic_cast<CSearchEnglishDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            d->SetDlgItemText(IDC_SEARCH_ENGLISH_TEXT, "cafe");
            dynamic_cast<CEdit*>(d->GetDlgItem(IDC_SEARCH_ENGLISH_TEXT))->SetSel(3, 3);
            dlg->PostMessage(WM_COMMAND, ID_ENGLISH_SPECIAL_CHAR, 0);
        },
        [](CDialog* d) {
            auto* list = dynamic_cast<CListBox*>(d->GetDlgItem(IDC_SPECIAL_CHARS_LIST));
            ASSERT_NE(list, nullptr);
            list->SetCurSel(0xE9 - 0xA1);
            d->SendMessage(WM_COMMAND, IDOK, 0);
        },
    });
    QTimer::singleShot(300, [&text, &caret]() {
        CDialog* d = CDialog::GetRunningModal();
        ASSERT_NE(d, nullptr);
        d->GetDlgItemText(IDC_SEARCH_ENGLISH_TEXT, text);
        int end = 0;
        dynamic_cast<CEdit*>(d->GetDlgItem(IDC_SEARCH_ENGLISH_TEXT))->GetSel(caret, end);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Command(ID_SEARCH_ENGLISH);
    EXPECT_EQ(script.Used(), 2u);
    EXPECT_EQ(text, "caf\xe9");
    EXPECT_EQ(caret, 4);
}

}  // namespace
