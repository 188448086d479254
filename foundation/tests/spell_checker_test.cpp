/*
 * Runs CSpellChecker on the user folder supplied by the fixture and checks three things: the
 * answers callers get, the text of the lexicon files and the values kept in the profile.
 * Construction reads the profile and opens the lexicons, so a test prepares both before it builds
 * a checker. Prompts are answered by callbacks on a ScriptedHost, which run inside the Show, Edit
 * or SetOptions call and decide its result. Static look-ups are tried with and without a live
 * checker, because they use its session when there is one.
 */
#include "spell_test_support.h"

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>

namespace {

using spelltest::ScriptedHost;
using spelltest::UserFolderTest;

bool Exists(const std::string& p) { return std::filesystem::exists(p); }

class SpellChecker : public UserFolderTest {};

// With 8-byte pointers the sum is 8+4+64+4+64+6+20+22+8 = 200. The five 4-byte fields start at
// offset 150, which is not a multiple of 4, so natural alignment would add padding there and
// change the size.
TEST_F(SpellChecker, LayoutIsPacked) {
    // vptr, then the twelve fields without padding, then the table ids.
    EXPECT_EQ(sizeof(CSpellChecker),
              sizeof(void*) + 4 + 64 + 4 + 64 + 2 + 2 + 2 + 5 * 4 + 11 * 2 + sizeof(void*));
}

// Construction alone must create the eleven lexicon files, each of them empty, and fall back to
// the built-in default for each setting missing from the profile.
TEST_F(SpellChecker, FreshProfileAndEmptyUserFolder) {
    CSpellChecker checker;
    ASSERT_GE(checker.GetSessionId(), 0);
    for (const char* name : CSpellChecker::kLexiconNames) {
        // Adding 1 skips the first character of the table entry and leaves a bare file name such
        // as user.tlx, which can be joined to dir with a slash.
        EXPECT_TRUE(Exists(dir + "/" + (name + 1))) << name;
        EXPECT_EQ(tesstest::ReadFile(dir + "/" + (name + 1)), "");
    }
    EXPECT_EQ(checker.GetLexiconCount(), 11);
    EXPECT_GE(checker.GetUserLexId(), 0);
    EXPECT_GE(checker.GetIgnoreLexId(), 0);

    EXPECT_EQ(checker.GetCaseSensitive(), 1);
    EXPECT_EQ(checker.GetReportDoubled(), 1);
    EXPECT_EQ(checker.GetIgnoreNumbers(), 1);
    EXPECT_EQ(checker.GetSuggestSplitWords(), 1);
    EXPECT_EQ(checker.GetTypographicalSuggestions(), 1);
    EXPECT_EQ(checker.GetbAutoCorrect(), 1);
    EXPECT_EQ(checker.GetIgnoreAllCaps(), 0);
    EXPECT_EQ(checker.GetIgnoreCapitalized(), 0);
    EXPECT_EQ(checker.GetIgnoreMixedCase(), 0);
    EXPECT_EQ(checker.GetPhoneticSuggestions(), 0);
    // The depth is read through a call that takes no session id, unlike the options above, which
    // are asked of the checker.
    EXPECT_EQ(SSCE_GetMinSuggestDepth(), 50);
    EXPECT_EQ(checker.GetCheckSpaceErrors(), 0);
    EXPECT_EQ(checker.GetCheckDoubleQorA(), 1);
    EXPECT_EQ(checker.GetCheckMissingPunc(), 1);
    EXPECT_EQ(checker.GetStartingPuncPage(), 3);
    EXPECT_EQ(checker.GetConfirm(), 0);
}

TEST_F(SpellChecker, ProfileValuesReachTheEngine) {
    CAppProfile* p = AfxGetAppProfile();
    p->WriteProfileInt("SpellChecker", "CaseSensitive", 0);
    p->WriteProfileInt("SpellChecker", "IgnoreAllCapsWords", 1);
    p->WriteProfileInt("SpellChecker", "AutoCorrect", 0);
    p->WriteProfileInt("SpellChecker", "MinSuggestDepth", 80);
    p->WriteProfileInt("SpellChecker", "StartingPuncPage", 7);
    // The profile has to be filled before this line, since the checker picks the values up while
    // it is constructed. Each value written above differs from its default, so a setting that was
    // not read would show.
    CSpellChecker checker;
    EXPECT_EQ(checker.GetCaseSensitive(), 0);
    EXPECT_EQ(checker.GetIgnoreAllCaps(), 1);
    EXPECT_EQ(checker.GetbAutoCorrect(), 0);
    EXPECT_EQ(SSCE_GetMinSuggestDepth(), 80);
    EXPECT_EQ(checker.GetStartingPuncPage(), 7);
    CString r;
    EXPECT_EQ(checker.CheckWord("paris", r), 0) << "case does not count";
    checker.SetIgnoreAllCaps(0);
    EXPECT_EQ(checker.GetIgnoreAllCaps(), 0);
    // The setter stores the value in the profile as well as in the object. Reading it back with a
    // default of 0 makes a missing write fail the test.
    checker.SetConfirm(1);
    EXPECT_EQ(checker.GetConfirm(), 1);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "Confirm", 0)), 1);
}

TEST_F(SpellChecker, CheckAddAndIgnore) {
    {
        // The enclosing block destroys this checker before the next one is built on the same
        // folder, so what the second one knows has to come from the files.
        CSpellChecker checker;
        CString r = "old";
        EXPECT_EQ(checker.CheckWord("hello", r), 0);
        // An accepted word clears the replacement, so a caller never sees text left over from an
        // earlier check.
        EXPECT_EQ(r, "");
        // Bit 0 is the misspelled flag. Masking it keeps the test independent of other result bits
        // that may be set with it.
        EXPECT_EQ(checker.CheckWord("zork", r) & 1, 1);
        EXPECT_EQ(checker.CheckWord("hello,", r) & 1, 1);
        // A last argument of 1 strips punctuation from both ends before the look-up. Without it
        // the comma counts as part of the word and "hello," is a miss.
        EXPECT_EQ(checker.CheckWord("hello,", r, 1), 0);
        EXPECT_EQ(checker.CheckWord("?!hello.;:", r, 1), 0);

        checker.Add("zork");
        EXPECT_EQ(checker.CheckWord("zork", r), 0);
        // The lexicon is written as soon as a word is added, while the checker is still alive.
        // Each line holds the word, a tab, an action letter and a newline.
        EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "zork\ti\n");
        checker.Ignore("blorb");
        EXPECT_EQ(checker.CheckWord("blorb", r), 0);
        EXPECT_EQ(tesstest::ReadFile(Path("ignore.tlx")), "blorb\ti\n");
    }
    // The next checker keeps added words and empties the ignore lexicon.
    CSpellChecker next;
    CString r;
    EXPECT_EQ(next.CheckWord("zork", r), 0);
    EXPECT_EQ(next.CheckWord("blorb", r) & 1, 1);
    EXPECT_EQ(tesstest::ReadFile(Path("ignore.tlx")), "");
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "zork\ti\n");
}

TEST_F(SpellChecker, ReplacementComesFromTheEngineAndFitsItsField) {
    // The 90-letter replacement is longer than the checker's field. It comes back as 63 letters,
    // which leaves one byte of a 64-byte field for the terminator.
    tesstest::WriteFile(Path("correct.tlx"), "teh\ta\tthe\nqqq\ta\t" + std::string(90, 'y') + "\n");
    CSpellChecker checker;
    CString r;
    // An entry with a replacement sets two flags together, so a caller has to test bits and not
    // compare the result with a single code.
    EXPECT_EQ(checker.CheckWord("teh", r), SSCE_MISSPELLED_WORD_RSLT | SSCE_AUTO_CHANGE_WORD_RSLT);
    EXPECT_EQ(r, "the");
    checker.CheckWord("qqq", r);
    EXPECT_EQ(r, CString(std::string(63, 'y')));
}

TEST_F(SpellChecker, UnusableLexiconIsLeftOutAndTheRestMoveUp) {
    tesstest::WriteFile(Path("ssceam.tlx"), "bad\tz\n");       // not a lexicon
    ::mkdir(Path("correct.tlx").c_str(), 0700);                  // not a file
    tesstest::WriteFile(Path("user.tlx"), "mine\ti\n");
    tesstest::WriteFile(Path("sscele.tlx"), "theirs\ti\n");
    CSpellChecker checker;
    // Two of the eleven lexicons cannot be opened, which leaves 9. The missing ssceam.tlx comes
    // before user.tlx in the table, so the user lexicon no longer sits at its usual position.
    EXPECT_EQ(checker.GetLexiconCount(), 9);
    EXPECT_EQ(tesstest::ReadFile(Path("ssceam.tlx")), "bad\tz\n") << "a damaged file is left alone";
    CString r;
    EXPECT_EQ(checker.CheckWord("mine", r), 0);
    // Add has to reach user.tlx by the id it got on opening. A fixed table position would now
    // point at a different lexicon.
    checker.Add("more");
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "mine\ti\nmore\ti\n");

    // The lexicon editor shows each name with its own words.
    ScriptedHost host;
    std::vector<std::vector<CString>> seen;
    // The callback plays the user of the lexicon editor: it selects the rows in turn and keeps a
    // copy of the words shown for each, to be checked once the dialog has returned.
    host.lexicons = [&](CLexiconEditor& e) {
        for (int i = 0; i < CLexiconEditor::kLexicons; ++i) {
            e.OnLexiconSelected(i);
            seen.push_back(e.GetWords());
        }
        return IDOK;
    };
    AfxSetSpellPromptHost(&host);
    checker.EditLexicons(nullptr);
    // The editor offers six rows, fewer than the eleven lexicons the checker opens, so a row
    // number is not a table index.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_TRUE(seen[0].empty());
    EXPECT_TRUE(seen[1].empty());
    // Row 2 shows both the word that was in the file and the one added since. Its words still
    // belong to user.tlx although the open lexicons have shifted.
    EXPECT_EQ(seen[2], (std::vector<CString>{"mine", "more"}));
    EXPECT_TRUE(seen[3].empty());
    EXPECT_EQ(seen[4], (std::vector<CString>{"theirs"}));
}

TEST_F(SpellChecker, WithoutAnEngineNothingIsCheckedOrWritten) {
    // Both dictionary paths name files that do not exist, so the session cannot open. This must
    // come before the constructor, which opens it.
    TessSpellSetMainDictionary(Path("none.aff").c_str(), Path("none.dic").c_str());
    CSpellChecker checker;
    EXPECT_LT(checker.GetSessionId(), 0);
    CString r;
    // The exact value matters here: -1 also has bit 0 set, so a caller that only masks that bit
    // would take "no engine" for a misspelling.
    EXPECT_EQ(checker.CheckWord("hello", r), -1);
    // Without a session both calls return quietly and create no file, as the check on user.tlx
    // below confirms.
    checker.Add("zork");
    checker.Ignore("zork");
    CString out[5];
    EXPECT_EQ(checker.SuggestSpelling("helo", out, 5), 0);
    EXPECT_FALSE(Exists(Path("user.tlx")));
    EXPECT_EQ(CSpellChecker::LookupWord("hello"), -1);

    // The prompt still works with the caller's suggestions.
    ScriptedHost host;
    // Key '2' picks the second suggestion in the caller's list, which is given[1], "hello".
    host.spelling = [](CCorrectSpellingPrompt& p) { p.OnMnemonic('2'); };
    AfxSetSpellPromptHost(&host);
    CString given[2] = {"help", "hello"};
    EXPECT_EQ(checker.ShowSuggestionDlg("helo", r, given, 2), 0);
    EXPECT_EQ(r, "hello");
}

TEST_F(SpellChecker, DebugModeEightReportsEachLexicon) {
    CTessalyData().SetDebugMode(8);
    tesstest::WriteFile(Path("user.tlx"), "");
    // The scripted UI has to be in place before the checker is built, because the messages appear
    // during construction, one for each lexicon.
    CScriptedUI ui;
    CUIScope scope(&ui);
    CSpellChecker checker;
    auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 11u);
    CString expected;
    // The code reported is that of the failed open, even though a missing lexicon is then created
    // empty, as the fresh folder test shows.
    expected.Format("Opening lexicon: %s\\ssceam.tlx\nCode: %d", dir.c_str(), SSCE_FILE_NOT_FOUND_ERR);
    EXPECT_EQ(messages[0].text, expected);
    // "Opening lexicon: " is 17 characters long and the folder follows it, so the file name starts
    // at dir.size() + 17. Index 2 is the third lexicon in the table.
    EXPECT_EQ(messages[2].text.Find("\\user.tlx\nCode: "), static_cast<int>(dir.size()) + 17);
    EXPECT_EQ(messages[2].text.Find("Code: -"), -1) << "user.tlx existed and opened";
}

TEST_F(SpellChecker, SuggestionsInOrderAndBounded) {
    CSpellChecker checker;
    CString out[15];
    int n = checker.SuggestSpelling("recieve", out, 15);
    ASSERT_GE(n, 1);
    EXPECT_EQ(out[0], "receive");
    // The missing space is found because split-word suggestions are on by default. The position of
    // "of the" in the list is left open, so the loop searches all slots.
    EXPECT_EQ(checker.SuggestSpelling("ofthe", out, 15) > 0, true);
    bool split = false;
    for (int i = 0; i < 15; ++i) split = split || out[i] == "of the";
    EXPECT_TRUE(split);
    CString one[1];
    // The third argument limits both the slots written and the count returned: one slot gives 1
    // and a limit of 0 gives 0, even though the word has suggestions.
    EXPECT_EQ(checker.SuggestSpelling("recieve", one, 1), 1);
    EXPECT_EQ(checker.SuggestSpelling("recieve", one, 0), 0);
}

TEST_F(SpellChecker, SuggestionPromptAnswers) {
    CSpellChecker checker;
    ScriptedHost host;
    AfxSetSpellPromptHost(&host);

    // Each row pairs a mnemonic key with the code the prompt returns and the text left in the
    // caller's string. Answers other than Quit hand back the edit text, even those that replace
    // nothing.
    struct Case {
        char key;
        int result;
        const char* replacement;
    };
    // With no list passed the checker fetches one: "receive" first.
    const Case cases[] = {{'r', 0, "receive"}, {'i', 1, "receive"}, {'a', 2, "receive"},
                          {'s', 3, "receive"}, {'1', 0, "receive"}, {'q', -1, ""}};
    for (const Case& c : cases) {
        // The handler captures the loop variable by reference, which works because the prompt
        // calls it before ShowSuggestionDlg returns.
        host.spelling = [&](CCorrectSpellingPrompt& p) {
            EXPECT_EQ(p.GetWordEdit(), "recieve");
            EXPECT_TRUE(p.OnMnemonic(c.key)) << c.key;
        };
        // The stale text shows that the string is overwritten on each answer. Quit leaves it
        // empty.
        CString r = "stale";
        EXPECT_EQ(checker.ShowSuggestionDlg("recieve", r), c.result) << c.key;
        EXPECT_EQ(r, c.replacement) << c.key;
    }
    host.spelling = [](CCorrectSpellingPrompt& p) {
        CEditState e;
        e.SetText("typed");
        // The edit must be reported before the button is pressed, because the answer takes the
        // replacement text as it stands at that moment.
        p.OnReplacementEdited(e);
        p.OnButton(CCorrectSpellingPrompt::ctlReplaceAll);
    };
    CString r;
    EXPECT_EQ(checker.ShowSuggestionDlg("recieve", r), 4);
    EXPECT_EQ(r, "typed");

    // Quit with Remember Position ticked: -1, and the answer 1 is kept until the next choice.
    host.spelling = [](CCorrectSpellingPrompt& p) {
        p.OnButton(CCorrectSpellingPrompt::ctlRemember);
        p.OnCancel();
    };
    EXPECT_EQ(checker.ShowSuggestionDlg("recieve", r, nullptr, 0, 0, 1), -1);
    EXPECT_EQ(checker.GetRememberPosition(), 1);
    host.spelling = [](CCorrectSpellingPrompt& p) { p.OnButton(CCorrectSpellingPrompt::ctlSkip); };
    // Skip is chosen without ticking the box, so the remembered 1 falls back to 0.
    EXPECT_EQ(checker.ShowModelessSuggestionDlg("recieve", r), 3);
    EXPECT_TRUE(host.lastModeless);
    EXPECT_EQ(checker.GetRememberPosition(), 0);

    // Without a host installed the prompt answers Quit.
    AfxSetSpellPromptHost(nullptr);
    EXPECT_EQ(checker.ShowSuggestionDlg("recieve", r), -1);
}

TEST_F(SpellChecker, SpacingAndPunctuationPrompts) {
    CSpellChecker checker;
    ScriptedHost host;
    AfxSetSpellPromptHost(&host);

    // The second argument carries the proposed spacing in and the result out. Replace returns 6
    // and gives real blanks.
    host.spacing = [](CCorrectSpacingPrompt& p) { p.OnReplace(); };
    CString fresh = ".  ";
    EXPECT_EQ(checker.ShowSpacingDlg(". ", fresh), 6);
    EXPECT_EQ(fresh, ".  ");
    // Skip returns 7 and hands the text back as the prompt displays it, with '#' for each blank,
    // so ".  " becomes ".##". Callers should use the string only after a 6.
    host.spacing = [](CCorrectSpacingPrompt& p) { p.OnSkip(); };
    fresh = ".  ";
    EXPECT_EQ(checker.ShowModelessSpacingDlg(". ", fresh), 7);
    EXPECT_EQ(fresh, ".##");
    host.spacing = [](CCorrectSpacingPrompt& p) { p.OnCancel(); };
    fresh = "  ";
    EXPECT_EQ(checker.ShowSpacingDlg("   ", fresh), 2);
    EXPECT_EQ(fresh, "##");

    // The prompt acts when the key is released. The minus key replaces the text with "^-- " and
    // closes with 6 in one step.
    host.punctuation = [](CPunctuationPrompt& p) { p.OnKeyUp(VK_OEM_MINUS); };
    CString text = "x";
    EXPECT_EQ(checker.ShowPunctuationDlg(text), 6);
    EXPECT_EQ(text, "^-- ");
    host.punctuation = [](CPunctuationPrompt& p) { p.OnSkip(); };
    text = "as given";
    EXPECT_EQ(checker.ShowModelessPunctuationDlg(text), 7);
    EXPECT_EQ(text, "as given");
}

// A result of 1 accepts the spacing and copies it to the output unchanged; 0 means the output
// holds a correction. A full stop between "end" and "Then" needs two blanks, so both "." and ". "
// become ".  ", while three blanks between plain words lose just one per call.
TEST_F(SpellChecker, CheckSpaceTable) {
    struct Case {
        const char* spacing;
        const char* prev;
        const char* next;
        int result;
        const char* corrected;
    };
    const Case cases[] = {
        {".", "Mr", "Smith", 1, "."},          // abbreviation
        {".", "end", "Then", 0, ".  "},
        {". ", "end", "Then", 0, ".  "},
        {".  ", "end", "Then", 1, ".  "},
        {"   ", "plain", "words", 0, "  "},
        {"  ", "plain", "words", 0, " "},
        {" ", "plain", "words", 1, " "},
        {"", "plain", "words", 0, " "},
        {",,", "plain", "words", 0, ", "},
        {", ", "plain", "words", 1, ", "},
        {",", "1", "000", 1, ","},            // a figure before the comma waives the space
        {".", "12", "50", 1, "."},             // figures on both sides
        {" .", "page", "5", 1, " ."},
        {".", "No", "5", 1, "."},
        {".", "a", "Word", 1, "."},            // one-letter word
        {"?", "why", "Then", 0, "?  "},
        {"? ", "why", "Then", 0, "?  "},
        {" ?  ", "why", "Then", 0, "?  "},     // the space before the mark goes first
        {":", "as", "follows", 0, ":  "},
        {"-", "well", "known", 1, "-"},        // a hyphen wants no space
        {"--", "well", "then", 0, "-- "},
        {".\"", "end", "Then", 0, ".\"  "},
        {"\"", "said", "hello", 1, "\""},
        {"^", "plain", "words", 1, "^"},
        {"^^", "plain", "words", 0, "^"},
        {")", "plain", "words", 1, ")"},       // other characters waive the end check
    };
    CSpellChecker checker;
    for (const Case& c : cases) {
        // The junk text makes sure the output is filled in for accepted spacing too, not just for
        // corrected spacing.
        CString corrected = "junk";
        EXPECT_EQ(checker.CheckSpace(c.spacing, corrected, c.prev, c.next), c.result)
            << "'" << c.spacing << "' after " << c.prev;
        EXPECT_EQ(corrected, c.corrected) << "'" << c.spacing << "' after " << c.prev;
    }
    // One correction per call: the second call removes the next space.
    CString once, twice;
    checker.CheckSpace("   ", once, "a1", "b2");
    checker.CheckSpace(once, twice, "a1", "b2");
    EXPECT_EQ(twice, " ");
}

// Words are compared without regard to case, and the separator must be exactly one blank.
// Exceptions do match case: "that that" passes, but "That" after "that" is reported.
TEST_F(SpellChecker, DoubledWords) {
    CSpellChecker checker;
    struct Case {
        const char* word;
        const char* prev;
        const char* sep;
        int result;
    };
    const Case cases[] = {{"the", "The", " ", 1}, {"The", "the", " ", 1}, {"that", "that", " ", 0},
                          {"That", "that", " ", 1}, {"the", "the", "  ", 0}, {"the", "the", "^", 0},
                          {"the", "then", " ", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(checker.ShouldReportDoubled(c.word, c.prev, c.sep), c.result) << c.word << "|" << c.prev << "|" << c.sep;
    EXPECT_EQ(checker.IsDoubledException("that"), 1);
    EXPECT_EQ(checker.IsDoubledException("That"), 0);
    // The option is changed behind the checker's back, directly in the session. The next call must
    // notice, so the checker has to ask the engine and not a copy of its own.
    SSCE_SetOption(checker.GetSessionId(), SSCE_REPORT_DOUBLED_WORD_OPT, 0);
    EXPECT_EQ(checker.ShouldReportDoubled("the", "the", " "), 0);
}

TEST_F(SpellChecker, LookupHasNoSideEffects) {
    tesstest::WriteFile(Path("ignore.tlx"), "blorb\ti\n");
    tesstest::WriteFile(Path("user.tlx"), "zork\ti\n");
    // Look-ups strip the full stop without being asked, whereas CheckWord does so just when its
    // last argument says so.
    EXPECT_EQ(CSpellChecker::LookupWord("hello."), 0);
    EXPECT_EQ(CSpellChecker::LookupWord("zork") & 1, 0);
    EXPECT_EQ(CSpellChecker::LookupWord("blorb") & 1, 0);
    EXPECT_EQ(CSpellChecker::LookupWord("changable") & 1, 1);
    // This check has to come before the checker below is built, since constructing one empties the
    // ignore lexicon.
    EXPECT_EQ(tesstest::ReadFile(Path("ignore.tlx")), "blorb\ti\n") << "the ignore list stays";
    for (const char* name : CSpellChecker::kLexiconNames) {
        std::string n = name + 1;
        if (n != "ignore.tlx" && n != "user.tlx") {
            EXPECT_FALSE(Exists(dir + "/" + n)) << n;
        }
    }

    // While a checker lives, look-ups use its session: its added words count at once.
    CSpellChecker checker;
    checker.Add("frobnitz");
    EXPECT_EQ(CSpellChecker::LookupWord("frobnitz"), 0);
}

TEST_F(SpellChecker, LookupInAFreshFolderCreatesNothing) {
    EXPECT_EQ(CSpellChecker::LookupWord("hello"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // A folder chosen later is followed.
    std::string other = tesstest::NewDir("other");
    tesstest::WriteFile(other + "/user.tlx", "zork\ti\n");
    CTessalyData().SetUserDir(other.c_str());
    // The word is in the second folder's user lexicon and not in the first folder, so a result of
    // 0 shows that the earlier look-up did not tie later ones to its folder.
    EXPECT_EQ(CSpellChecker::LookupWord("zork"), 0);
}

TEST_F(SpellChecker, OptionsDialogAppliesAndSaves) {
    CSpellChecker checker;
    ScriptedHost host;
    AfxSetSpellPromptHost(&host);
    host.options = [](CSpellOptionsForm& f) {
        EXPECT_EQ(f.m_nSliderPos, 50);
        EXPECT_EQ(f.m_bCaseSensitive, 1);
        EXPECT_EQ(f.m_bReportMissingPunc, 1);
        f.m_bCaseSensitive = 0;
        f.m_bPhonetic = 1;
        f.m_bAutoCorrect = 0;
        f.m_bReportSpacing = 1;
        f.m_bConfirm = 1;
        // A page of 0 is outside 1 to 100: the form shows the message, returns false and stays
        // usable, so the second attempt with 12 can succeed.
        EXPECT_FALSE(f.OnOK(20, "0"));
        EXPECT_TRUE(f.OnOK(20, "12"));
        return IDOK;
    };
    CScriptedUI ui;
    CUIScope scope(&ui);
    checker.SetOptions(nullptr);
    EXPECT_EQ(ui.LastMessage(), "Please enter an integer between 1 and 100.");
    EXPECT_EQ(checker.GetCaseSensitive(), 0);
    EXPECT_EQ(checker.GetPhoneticSuggestions(), 1);
    // Engine options change at once, but the report values are read at construction. The new
    // spacing setting therefore shows up in the next checker and not in this one.
    EXPECT_EQ(checker.GetCheckSpaceErrors(), 0) << "the running checker keeps its report values";
    CAppProfile* p = AfxGetAppProfile();
    // A default of -1 tells a stored 0 from an entry that was never written.
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "CaseSensitive", -1)), 0);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "PhoneticSuggestions", -1)), 1);
    // The callback left this box alone, yet its value is stored: OK saves the whole form and not
    // just the changes.
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "SplitWords", -1)), 1);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "AutoCorrect", -1)), 0);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "MinSuggestDepth", -1)), 20);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "StartingPuncPage", -1)), 12);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "ReportSpaceErrors", -1)), 1);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "Confirm", -1)), 1);
    CSpellChecker next;
    EXPECT_EQ(next.GetCheckSpaceErrors(), 1);
    EXPECT_EQ(next.GetStartingPuncPage(), 12);

    // Cancel changes nothing.
    host.options = [](CSpellOptionsForm& f) { f.m_bCaseSensitive = 1; return IDCANCEL; };
    checker.SetOptions(nullptr);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "CaseSensitive", -1)), 0);
}

// With no session to ask, the form must be filled from the profile. Otherwise pressing OK would
// overwrite the saved IgnoreMixedCase of 1 with an unrelated value.
TEST_F(SpellChecker, OptionsWithoutAnEngineKeepTheSavedValues) {
    AfxGetAppProfile()->WriteProfileInt("SpellChecker", "IgnoreMixedCase", 1);
    TessSpellSetMainDictionary(Path("none.aff").c_str(), Path("none.dic").c_str());
    CSpellChecker checker;
    ScriptedHost host;
    AfxSetSpellPromptHost(&host);
    host.options = [](CSpellOptionsForm& f) {
        EXPECT_EQ(f.m_bIgnoreMixedCase, 1);
        EXPECT_EQ(f.m_bCaseSensitive, 1);
        f.OnOK(50, "3");
        return IDOK;
    };
    checker.SetOptions(nullptr);
    CAppProfile* p = AfxGetAppProfile();
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "IgnoreMixedCase", -1)), 1);
    EXPECT_EQ(static_cast<int>(p->GetProfileInt("SpellChecker", "CaseSensitive", -1)), 1);
}

}  // namespace
