/*
 * Plays the user's part against the spelling, spacing and punctuation prompts, the lexicon editor
 * and the options form by calling the handlers that keys, buttons and moves would reach. A prompt
 * test sets the texts first, then calls BeginRun and OnInitDialog, sends its input and reads back
 * the end code and the resulting text. Window positions travel through the application profile,
 * which the shared fixture clears before each test. The lexicon tests open real files in a fresh
 * folder, so the editor's lists can be compared with the engine and with the bytes on disk. One
 * test joins the parts by letting the spell checker run a prompt whose button opens the editor.
 */
#include "spell_test_support.h"

#include <vector>

namespace {

using spelltest::UserFolderTest;

class SpellPrompts : public UserFolderTest {
protected:
    // A prompt 300 wide and 200 high on a screen of 1920 by 1080; the limits in the position tests
    // follow from these four numbers.
    static CPromptGeometry Screen() { return CPromptGeometry{300, 200, 1920, 1080}; }
    CAppProfile* Profile() { return AfxGetAppProfile(); }
    int ProfileInt(const char* section, const char* entry) {
        // The default -99 marks an entry that does not exist. It cannot be confused with a saved
        // coordinate of 0, so tests can tell "never written" from "written as zero".
        return static_cast<int>(Profile()->GetProfileInt(section, entry, -99));
    }
};

// Twelve words are more than the nine digits can number, so the list has both numbered and
// unnumbered items.
std::vector<CString> Twelve() {
    std::vector<CString> s;
    for (const char* w : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"})
        s.emplace_back(w);
    return s;
}

TEST_F(SpellPrompts, SpellingListIsNumberedAndHiddenButtonsPick) {
    std::vector<CString> words = Twelve();
    CCorrectSpellingPrompt p;
    p.SetSuggestions(words.data(), 12);
    p.SetWord("thre");
    p.BeginRun(FALSE);
    p.OnInitDialog(Screen());
    const std::vector<CString>& items = p.GetListItems();
    // The size is asserted, not just expected, because the lines below index up to 11.
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0], "1\tone");
    EXPECT_EQ(items[8], "9\tnine");
    // Numbers stop at nine, since a mnemonic is a single digit. Later items keep the leading tab
    // without a number.
    EXPECT_EQ(items[9], "\tten");
    EXPECT_EQ(items[11], "\ttwelve");
    EXPECT_EQ(p.GetListSelection(), 0);
    // The edit starts with the first suggestion, not with the misspelt word given to SetWord.
    EXPECT_EQ(p.GetReplacementEdit().text, "one");
    EXPECT_TRUE(p.IsDefault(CCorrectSpellingPrompt::ctlReplace));

    // Selecting copies the suggestion; the hidden "&3" picks the third and replaces.
    p.OnSuggestionSelected(10);
    // The index counts from 0, so 10 is the eleventh word. An index of -1 means no selection and
    // empties the edit.
    EXPECT_EQ(p.GetReplacementEdit().text, "eleven");
    p.OnSuggestionSelected(-1);
    EXPECT_EQ(p.GetReplacementEdit().text, "");
    // The digit works from the whole list and not from the current selection, which was just
    // cleared. '3' selects index 2, copies "three" and ends the run in one step.
    EXPECT_TRUE(p.OnMnemonic('3'));
    EXPECT_FALSE(p.IsRunning());
    EXPECT_EQ(p.GetEndCode(), CCorrectSpellingPrompt::kEndChoice);
    EXPECT_EQ(p.GetAction(), CCorrectSpellingPrompt::actionReplace);
    EXPECT_EQ(p.GetReplacement(), "three");
    EXPECT_EQ(p.GetListSelection(), 2);
}

TEST_F(SpellPrompts, SpellingNumberBeyondTheListDoesNothing) {
    std::vector<CString> words = {"only"};
    CCorrectSpellingPrompt p;
    p.SetSuggestions(words.data(), 1);
    p.BeginRun(FALSE);
    p.OnInitDialog(Screen());
    // With one suggestion there is no second item, so the key is reported as not handled and the
    // prompt stays open.
    EXPECT_FALSE(p.OnMnemonic('2'));
    EXPECT_TRUE(p.IsRunning());
}

TEST_F(SpellPrompts, SpellingWithoutLexiconChanges) {
    CCorrectSpellingPrompt p;
    p.SetWord("zork");
    // Set before OnInitDialog, which is followed at once by the checks on the enabled state.
    p.SetNoLexiconChanges(TRUE);
    p.BeginRun(FALSE);
    p.OnInitDialog(Screen());
    EXPECT_FALSE(p.IsEnabled(CCorrectSpellingPrompt::ctlAdd));
    EXPECT_FALSE(p.IsEnabled(CCorrectSpellingPrompt::ctlIgnore));
    EXPECT_FALSE(p.IsEnabled(CCorrectSpellingPrompt::ctlRemember));
    EXPECT_FALSE(p.OnMnemonic('a'));
    EXPECT_FALSE(p.OnMnemonic('i'));
    // A button handler can be reached without the mnemonic, so it has to respect the disabled
    // state by itself.
    p.OnButton(CCorrectSpellingPrompt::ctlAdd);
    EXPECT_TRUE(p.IsRunning()) << "Add by key does nothing";
    EXPECT_EQ(p.GetListItems().size(), 0u);
    // No suggestions were set, so the edit is empty and does not fall back to "zork". Enter below
    // still ends with the replace action.
    EXPECT_EQ(p.GetReplacementEdit().text, "");
    // Enter with Replace as default button replaces.
    p.OnEnter();
    EXPECT_EQ(p.GetEndCode(), 1);
    EXPECT_EQ(p.GetAction(), CCorrectSpellingPrompt::actionReplace);
}

TEST_F(SpellPrompts, SpellingReplacementKeys) {
    std::vector<CString> words = {"receive"};
    CCorrectSpellingPrompt p;
    p.SetSuggestions(words.data(), 1);
    int picks = 0;
    // The first call returns one character, the byte E9 (e with acute accent in Latin-1). Later
    // calls return an empty string, which is how a picker reports that nothing was chosen.
    p.SetSpecialCharPicker([&] { return ++picks == 1 ? CString("\xE9") : CString(); });
    p.BeginRun(FALSE);
    p.OnInitDialog(Screen());

    // Backspace without a selection goes to the edit; with one it drops the last character.
    EXPECT_FALSE(p.OnReplacementKey(VK_BACK, FALSE));
    CEditState e;
    e.text = "receive";
    e.nSelStart = 0;
    e.nSelEnd = 3;
    p.OnReplacementEdited(e);
    // The selected part "rec" is not what goes. The text loses its final character, 7 characters
    // become 6, and the selection collapses to a caret at the end, position 6.
    EXPECT_TRUE(p.OnReplacementKey(VK_BACK, FALSE));
    EXPECT_EQ(p.GetReplacementEdit().text, "receiv");
    EXPECT_EQ(p.GetReplacementEdit().nSelStart, 6);
    EXPECT_EQ(p.GetReplacementEdit().nSelEnd, 6);

    // Ctrl+S: the chosen character takes the place of the character after the caret.
    e.text = "cafe";
    e.nSelStart = e.nSelEnd = 3;
    p.OnReplacementEdited(e);
    // With the caret at 3 in "cafe" the "e" behind it is overwritten, so the length stays 4 and
    // the caret moves behind the new character.
    EXPECT_TRUE(p.OnReplacementKey('S', TRUE));
    EXPECT_EQ(p.GetReplacementEdit().text, "caf\xE9");
    EXPECT_EQ(p.GetReplacementEdit().nSelStart, 4);
    // Cancelled picker: nothing changes.
    EXPECT_TRUE(p.OnReplacementKey('S', TRUE));
    EXPECT_EQ(p.GetReplacementEdit().text, "caf\xE9");
}

TEST_F(SpellPrompts, SpecialCharacterOverASelection) {
    CCorrectSpellingPrompt p;
    p.SetSpecialCharPicker([] { return CString("\xB0"); });
    p.BeginRun(FALSE);
    p.OnInitDialog(Screen());
    CEditState e;
    e.text = "90 deg";
    e.nSelStart = 3;
    e.nSelEnd = 6;
    p.OnReplacementEdited(e);
    // A selection is replaced as a whole: "deg" at 3 to 6 becomes one character, and the caret
    // lands at 3 + 1 = 4.
    EXPECT_TRUE(p.OnReplacementKey('S', TRUE));
    EXPECT_EQ(p.GetReplacementEdit().text, "90 \xB0");
    EXPECT_EQ(p.GetReplacementEdit().nSelStart, 4);
}

TEST_F(SpellPrompts, SpellingRemembersItsPosition) {
    struct Case {
        int x, y;
        BOOL moves;
    };
    // A saved place is used when neither coordinate is negative and the prompt ends before the
    // screen does: x + 300 < 1920 and y + 200 < 1080. The second case is the largest that fits,
    // with 879 + 200 = 1079.
    const Case cases[] = {
        {100, 50, TRUE},
        {1619, 879, TRUE},    // 1619 + 300 = 1919, inside
        {1620, 50, FALSE},    // right edge reached
        {100, 880, FALSE},    // bottom edge reached
        {-1, 50, FALSE},
        {0, 0, TRUE},
    };
    for (const Case& c : cases) {
        // The profile is written before the prompt is created, so the prompt finds the case's
        // values whenever it reads them.
        Profile()->WriteProfileInt("Tessaly", "Suggestion X", c.x);
        Profile()->WriteProfileInt("Tessaly", "Suggestion Y", c.y);
        CCorrectSpellingPrompt p;
        p.BeginRun(FALSE);
        p.OnInitDialog(Screen());
        int x = 0, y = 0;
        EXPECT_EQ(p.GetStartPosition(x, y), c.moves) << c.x << "," << c.y;
        // The coordinates are compared only for a usable place; after FALSE the test makes no
        // demand on them.
        if (c.moves) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
    // Moves after the initialisation are saved.
    CCorrectSpellingPrompt p;
    p.OnMoved(5, 6);  // during initialisation: not saved
    // The last case of the loop left 0 in the profile. Finding 0 here, and not 5, shows that the
    // early move was not written.
    EXPECT_EQ(ProfileInt("Tessaly", "Suggestion X"), 0);
    p.BeginRun(FALSE);
    p.OnInitDialog(Screen());
    p.OnMoved(321, 123);
    EXPECT_EQ(ProfileInt("Tessaly", "Suggestion X"), 321);
    EXPECT_EQ(ProfileInt("Tessaly", "Suggestion Y"), 123);
}

TEST_F(SpellPrompts, SpacingShowsSpacesAsHash) {
    CCorrectSpacingPrompt p;
    // Old text first, then the new one. Both are shown with "#" for each space, which makes their
    // number visible.
    p.SetTexts(".  ", ". ");
    p.BeginRun(FALSE);
    p.OnInitDialog(Screen());
    EXPECT_EQ(p.GetOldEdit(), ".##");
    EXPECT_EQ(p.GetNewEdit().text, ".#");

    // Typed spaces turn into "#" at once, the caret stays.
    CEditState typed;
    typed.text = ". ## ";
    typed.nSelStart = typed.nSelEnd = 2;
    // Each space becomes exactly one "#", so ". ## " turns into ".####" with the same five
    // characters and the caret position 2 remains valid.
    p.OnNewSpacingUpdated(typed);
    EXPECT_EQ(p.GetNewEdit().text, ".####");
    EXPECT_EQ(p.GetNewEdit().nSelStart, 2);
    // Backspace over a selection drops the last character.
    typed.text = ".####";
    typed.nSelStart = 1;
    typed.nSelEnd = 3;
    p.OnNewSpacingUpdated(typed);
    // Same rule as in the spelling prompt: the selection from 1 to 3 only triggers the deletion,
    // the last character is removed and the caret goes to the new end, 4.
    EXPECT_TRUE(p.OnNewSpacingKey(VK_BACK, FALSE));
    EXPECT_EQ(p.GetNewEdit().text, ".###");
    EXPECT_EQ(p.GetNewEdit().nSelStart, 4);

    EXPECT_TRUE(p.OnMnemonic('r'));
    EXPECT_EQ(p.GetEndCode(), CCorrectSpacingPrompt::kEndReplace);
    // Replacing turns the "#" signs back into spaces, so ".###" is returned as a full stop and
    // three spaces. The old spacing comes back as it was given.
    EXPECT_EQ(p.GetNewSpacing(), ".   ");
    EXPECT_EQ(p.GetOldSpacing(), ".  ");
}

TEST_F(SpellPrompts, SpacingEnterSkipsAndPositionIsKept) {
    Profile()->WriteProfileInt("Tessaly", "Spacing X", 10);
    Profile()->WriteProfileInt("Tessaly", "Spacing Y", 20);
    CCorrectSpacingPrompt p;
    p.SetTexts("  ", "  ");
    // This run is modeless; position handling and end codes are expected to work in the same way.
    p.BeginRun(TRUE);
    p.OnInitDialog(Screen());
    int x, y;
    EXPECT_TRUE(p.GetStartPosition(x, y));
    EXPECT_EQ(x, 10);
    p.OnMoved(40, 50);
    // The spacing prompt writes its place with the move itself, while it is still running. The
    // punctuation prompt further down waits until it ends.
    EXPECT_EQ(ProfileInt("Tessaly", "Spacing X"), 40);
    EXPECT_EQ(ProfileInt("Tessaly", "Spacing Y"), 50);
    EXPECT_EQ(ProfileInt("Tessaly", "Suggestion X"), -99) << "the spelling prompt's place is its own";
    p.OnEnter();
    EXPECT_EQ(p.GetEndCode(), CCorrectSpacingPrompt::kEndSkip);
    // The conversion back to spaces belongs to replacing. After a skip the new spacing is still in
    // its display form, so a caller must look at the end code before using it.
    EXPECT_EQ(p.GetNewSpacing(), "##");
}

TEST_F(SpellPrompts, PunctuationKeysAndButtons) {
    struct Case {
        UINT key;
        const char* text;
    };
    // Keys are matched by virtual key code alone, with no Shift state passed in: '1' gives "!" and
    // VK_OEM_2 gives "?". The dash comes with its marker and a trailing space.
    const Case keys[] = {{'1', "!"}, {VK_OEM_1, ":"}, {VK_OEM_MINUS, "^-- "}, {VK_OEM_PERIOD, "."}, {VK_OEM_2, "?"}};
    for (const Case& c : keys) {
        CPunctuationPrompt p;
        // A start text that is none of the marks, so the final comparison proves that the key
        // replaced it.
        p.SetText("x");
        p.BeginRun(FALSE);
        p.OnInitDialog(Screen());
        // A key without a mark must leave the prompt open.
        p.OnKeyUp('A');
        EXPECT_TRUE(p.IsRunning());
        p.OnKeyUp(c.key);
        EXPECT_EQ(p.GetEndCode(), CPunctuationPrompt::kEndChosen);
        EXPECT_EQ(p.GetText(), c.text);
    }
    const CPunctuationPrompt::Mark marks[] = {CPunctuationPrompt::markPeriod, CPunctuationPrompt::markQuestion,
                                              CPunctuationPrompt::markDash, CPunctuationPrompt::markColon,
                                              CPunctuationPrompt::markExclamation};
    // Runs parallel to marks; the two arrays and the bound 5 in the loop must be changed together.
    const char* texts[] = {".", "?", "^-- ", ":", "!"};
    for (int i = 0; i < 5; ++i) {
        CPunctuationPrompt p;
        p.BeginRun(FALSE);
        p.OnInitDialog(Screen());
        p.OnMark(marks[i]);
        EXPECT_EQ(p.GetText(), texts[i]);
        // The plain number is compared here, so renumbering the end codes fails this test even if
        // the constants stay consistent.
        EXPECT_EQ(p.GetEndCode(), 6);
    }

    CPunctuationPrompt d;
    d.SetText(",");
    d.BeginRun(FALSE);
    d.OnInitDialog(Screen());
    EXPECT_EQ(d.GetEditText(), ",");
    d.SetEditText(";");
    // This mnemonic ends the prompt with what stands in the edit, so the changed ";" is returned
    // and not the original ",".
    EXPECT_TRUE(d.OnMnemonic('d'));
    EXPECT_EQ(d.GetEndCode(), 6);
    EXPECT_EQ(d.GetText(), ";");

    CPunctuationPrompt s;
    s.SetText(",");
    s.BeginRun(FALSE);
    s.OnInitDialog(Screen());
    s.SetEditText("changed");
    // Enter skips, and skipping drops the edit: the text remains the "," from SetText although the
    // edit says "changed".
    s.OnEnter();
    EXPECT_EQ(s.GetEndCode(), 7);
    EXPECT_EQ(s.GetText(), ",");

    CPunctuationPrompt q;
    q.BeginRun(FALSE);
    q.OnInitDialog(Screen());
    q.OnCancel();
    EXPECT_EQ(q.GetEndCode(), 2);
}

TEST_F(SpellPrompts, PunctuationSavesItsPlaceWhenItEnds) {
    Profile()->WriteProfileInt("PunctuationDlg", "Left", 2000);  // beyond the screen: ignored
    Profile()->WriteProfileInt("PunctuationDlg", "Top", 10);
    CPunctuationPrompt p;
    p.BeginRun(TRUE);
    p.OnInitDialog(Screen());
    int x, y;
    // 2000 lies beyond the width of 1920, so the pair is rejected even though Top alone would be
    // usable.
    EXPECT_FALSE(p.GetStartPosition(x, y));
    p.OnMoved(70, 80);
    EXPECT_EQ(ProfileInt("PunctuationDlg", "Left"), 2000) << "moves are saved only at the end";
    // Ending the prompt writes the last reported place, 70 and 80, over the rejected one.
    p.OnSkip();
    EXPECT_EQ(ProfileInt("PunctuationDlg", "Left"), 70);
    EXPECT_EQ(ProfileInt("PunctuationDlg", "Top"), 80);
    EXPECT_EQ(ProfileInt("Tessaly", "Suggestion X"), -99);

    // Ending without any reported place keeps the saved one.
    CPunctuationPrompt still;
    still.BeginRun(FALSE);
    still.OnInitDialog(CPromptGeometry{});
    still.OnCancel();
    EXPECT_EQ(ProfileInt("PunctuationDlg", "Left"), 70);
    EXPECT_EQ(ProfileInt("PunctuationDlg", "Top"), 80);
}

// Opens two lexicons in an engine session and leaves four of the editor's six slots closed. The
// first lexicon is empty; the second has one word for each of four different action letters.
class LexiconEditorTest : public UserFolderTest {
protected:
    void SetUp() override {
        // The base set-up comes first because Path needs the new folder and the session should
        // start on the fixture dictionary.
        UserFolderTest::SetUp();
        tesstest::WriteFile(Path("a.tlx"), "");
        // One entry per line: word, action letter and, for change actions, the other word,
        // separated by tabs. The order is deliberately not alphabetical, so that sorting shows.
        tesstest::WriteFile(Path("b.tlx"), "zeta\ti\nAlpha\ta\talpha\nmid\te\nbeta\tC\tBeta\n");
        sid = SSCE_OpenSession();
        ids[0] = SSCE_OpenLex(sid, Path("a.tlx").c_str(), 0);
        ids[1] = SSCE_OpenLex(sid, Path("b.tlx").c_str(), 0);
        // An id of -1 stands for a lexicon that is not open; the editor still lists its name.
        for (int i = 2; i < 6; ++i) ids[i] = -1;
    }
    void TearDown() override {
        // The session is closed before the base class resets the main dictionary.
        SSCE_CloseSession(sid);
        UserFolderTest::TearDown();
    }
    SSCE_S16 sid = -1;
    short ids[6];
    CString names[6] = {"a.tlx", "b.tlx", "c.tlx", "d.tlx", "e.tlx", "f.tlx"};
};

TEST_F(LexiconEditorTest, EmptyLexiconDisablesTheButtons) {
    CLexiconEditor e(sid, ids, names);
    CScriptedUI ui;
    CUIScope scope(&ui);
    e.OnInitDialog();
    EXPECT_EQ(e.GetLexiconList().size(), 6u);
    EXPECT_EQ(e.GetLexiconSelection(), 0);
    EXPECT_TRUE(e.GetWords().empty());
    EXPECT_EQ(e.GetCorrectSpelling(), "");
    EXPECT_EQ(e.GetActionIndex(), 0);
    EXPECT_FALSE(e.IsAddEnabled());
    EXPECT_FALSE(e.IsApplyEnabled());
    EXPECT_FALSE(e.IsDeleteEnabled());
    // Every wait state the editor entered while loading must have been left again.
    EXPECT_EQ(ui.WaitDepth(), 0);
    // A lexicon that is not open behaves as an empty one.
    e.OnLexiconSelected(4);
    EXPECT_TRUE(e.GetWords().empty());
    EXPECT_FALSE(e.IsAddEnabled());
}

TEST_F(LexiconEditorTest, WordsAreSortedAndShowTheirAction) {
    CLexiconEditor e(sid, ids, names);
    e.OnInitDialog();
    e.OnLexiconSelected(1);
    // The list is sorted, while the file has zeta first. Selecting a lexicon also selects its
    // first word and fills in that word's action and other spelling.
    EXPECT_EQ(e.GetWords(), (std::vector<CString>{"Alpha", "beta", "mid", "zeta"}));
    EXPECT_EQ(e.GetWordSelection(), 0);
    EXPECT_EQ(e.GetCorrectSpelling(), "alpha");
    EXPECT_STREQ(CLexiconEditor::kActionNames[e.GetActionIndex()], "Auto change using corrected case");
    EXPECT_TRUE(e.IsApplyEnabled());
    EXPECT_FALSE(e.IsAddEnabled());

    // Row by row these are the letters C, e and i of the fixture file. Exclude and Ignore have no
    // other word, so the field must be emptied when moving on from "Beta".
    const struct {
        int index;
        const char* action;
        const char* other;
    } rows[] = {{1, "Conditionally change using original case", "Beta"}, {2, "Exclude", ""}, {3, "Ignore", ""}};
    for (const auto& r : rows) {
        e.OnWordSelected(r.index);
        EXPECT_STREQ(CLexiconEditor::kActionNames[e.GetActionIndex()], r.action);
        EXPECT_EQ(e.GetCorrectSpelling(), r.other);
    }
    // Typing a word that is not there offers Add only.
    e.OnWordEdited("new");
    EXPECT_TRUE(e.IsAddEnabled());
    EXPECT_FALSE(e.IsApplyEnabled());
    EXPECT_FALSE(e.IsDeleteEnabled());
    EXPECT_EQ(e.GetCorrectSpelling(), "");
    e.OnWordEdited("");
    EXPECT_FALSE(e.IsAddEnabled());
}

TEST_F(LexiconEditorTest, AddApplyDelete) {
    CLexiconEditor e(sid, ids, names);
    e.OnInitDialog();
    e.OnLexiconSelected(1);

    // The word has to be entered first: editing it to something unknown clears the correct
    // spelling, which would wipe out a value set earlier.
    e.OnWordEdited("teh");
    e.SetActionIndex(0);
    e.SetCorrectSpelling("the");
    e.OnAdd();
    EXPECT_EQ(e.GetWords(), (std::vector<CString>{"Alpha", "beta", "mid", "teh", "zeta"}));
    EXPECT_TRUE(e.IsApplyEnabled());
    // Adding writes the file at once. The new entry goes to the end and the old lines keep their
    // order; only the editor's list is sorted.
    EXPECT_EQ(tesstest::ReadFile(Path("b.tlx")), "zeta\ti\nAlpha\ta\talpha\nmid\te\nbeta\tC\tBeta\nteh\ta\tthe\n");

    e.OnWordSelected(2);  // mid
    e.SetActionIndex(4);  // Ignore
    e.OnApply();
    EXPECT_STREQ(CLexiconEditor::kActionNames[e.GetActionIndex()], "Ignore");
    char other[64];
    // The lookup returns the action letter and copies the other word into the buffer; for a
    // missing word it returns 0.
    EXPECT_EQ(SSCE_FindLexWord(sid, ids[1], "mid", other, sizeof other), 'i');

    // A change that the engine refuses (a change action with no other word) keeps the entry.
    CScriptedUI ui;
    CUIScope scope(&ui);
    e.OnWordSelected(0);  // Alpha -> alpha
    e.SetCorrectSpelling("");
    e.OnApply();
    EXPECT_EQ(SSCE_FindLexWord(sid, ids[1], "Alpha", other, sizeof other), 'a');
    EXPECT_STREQ(other, "alpha");
    EXPECT_EQ(ui.LastMessage(), "The entry could not be changed.");
    // After the refusal the field is filled from the entry again, so the editor does not show a
    // change that was not made.
    EXPECT_EQ(e.GetCorrectSpelling(), "alpha");

    e.OnWordSelected(4);  // zeta
    e.OnDelete();
    EXPECT_EQ(e.GetWords(), (std::vector<CString>{"Alpha", "beta", "mid", "teh"}));
    EXPECT_EQ(SSCE_FindLexWord(sid, ids[1], "zeta", other, sizeof other), 0);
    // The deleted word is now treated like a typed word that is not in the list: it can be added
    // again but not deleted.
    EXPECT_TRUE(e.IsAddEnabled());
    EXPECT_FALSE(e.IsDeleteEnabled());
}

TEST_F(LexiconEditorTest, IgnoreEntryOfTheUserLexiconThroughTheChecker) {
    // The file must exist before the checker opens its lexicons.
    tesstest::WriteFile(Path("user.tlx"), "Tessaly\ti\n");
    CSpellChecker checker;
    spelltest::ScriptedHost host;
    CString action;
    // Runs inside the button handler of the spelling prompt, so action is already filled when
    // ShowSuggestionDlg returns.
    host.lexicons = [&](CLexiconEditor& ed) {
        ed.OnLexiconSelected(2);
        EXPECT_EQ(ed.GetLexiconList()[2], "user.tlx");
        action = CLexiconEditor::kActionNames[ed.GetActionIndex()];
        return IDOK;
    };
    AfxSetSpellPromptHost(&host);
    // The Lexicons button of the spelling prompt opens the editor.
    host.spelling = [](CCorrectSpellingPrompt& p) {
        p.OnButton(CCorrectSpellingPrompt::ctlLexicons);
        // Opening the editor must not end the prompt. The script then has to cancel it itself,
        // because the host fails the test if a script leaves its prompt open.
        EXPECT_TRUE(p.IsRunning());
        p.OnCancel();
    };
    CString r;
    EXPECT_EQ(checker.ShowSuggestionDlg("Tesaly", r), -1);
    EXPECT_EQ(action, "Ignore");
    // One run for the spelling prompt and one for the editor opened from it.
    EXPECT_EQ(host.runs, 2);
}

TEST(SpellOptionsFormTest, PageRangeAndSlider) {
    CScriptedUI ui;
    CUIScope scope(&ui);
    CSpellOptionsForm f;
    EXPECT_EQ(f.m_bReportMissingPunc, 1);
    EXPECT_EQ(f.m_nStartingPage, 3);
    // Set before OnInitDialog, which takes the slider position from it.
    f.m_nMinSuggestDepth = 70;
    f.OnInitDialog();
    EXPECT_EQ(f.m_nSliderMin, 0);
    EXPECT_EQ(f.m_nSliderMax, 100);
    EXPECT_EQ(f.m_nSliderPos, 70);
    // Surrounding blanks are accepted. Text that is no number and a number outside 1 to 100 get
    // different messages, and the limits themselves are valid.
    const struct {
        const char* page;
        BOOL ok;
        const char* message;
    } cases[] = {{"1", TRUE, ""}, {"100", TRUE, ""}, {" 42 ", TRUE, ""},
                 {"0", FALSE, "Please enter an integer between 1 and 100."},
                 {"101", FALSE, "Please enter an integer between 1 and 100."},
                 {"x", FALSE, "Please enter an integer."}, {"", FALSE, "Please enter an integer."}};
    for (const auto& c : cases) {
        // Without clearing, a message from an earlier case would still be there when a valid page
        // expects none.
        ui.Clear();
        EXPECT_EQ(f.OnOK(30, c.page), c.ok) << c.page;
        EXPECT_EQ(ui.LastMessage(), c.message) << c.page;
    }
    EXPECT_EQ(f.m_nMinSuggestDepth, 30);
    // The last accepted page was " 42 "; the four refused calls after it left the value alone.
    EXPECT_EQ(f.m_nStartingPage, 42);
}

}  // namespace
