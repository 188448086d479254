/*
 * Exercises the SSCE spelling API end to end: sessions, word lists kept as text files, word checks
 * and suggestions. The fixture points the engine at a small main dictionary and opens a session in
 * a directory of its own, so each fixture test starts from defaults and reads the lexicon file
 * back to compare it byte for byte. The main dictionary, the auto-correct switch and the minimum
 * suggestion depth are set without a session id, so a test that changes one of them puts it back.
 * Two further tests stand outside the fixture: one runs against an installed English dictionary,
 * the other feeds generated bytes to the lexicon loader.
 */
#include "tess_test_paths.h"
#include "spell/SpellEngine.h"

#include "tess_test.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds one open session and one directory per test. The engine's ids share a return type with its
// error codes, and a negative value means failure, hence the ASSERT_GE checks on ids throughout.
class SpellEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before SSCE_OpenSession, which refuses to open a session when the main
        // dictionary can't be loaded.
        TessSpellSetMainDictionary((TESS_TEST_DATA + "/fixture.aff").c_str(), (TESS_TEST_DATA + "/fixture.dic").c_str());
        dir = tesstest::NewDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        sid = SSCE_OpenSession();
        ASSERT_GE(sid, 0);
    }
    void TearDown() override {
        // TearDown also runs after a fatal assertion in SetUp, when sid holds an error code or
        // still its initial -1, so there is nothing to close.
        if (sid >= 0) SSCE_CloseSession(sid);
    }
    std::string Path(const char* name) const { return dir + "/" + name; }
    // Leaves the new lexicon open in sid and returns its id, or an error code if the file exists
    // or can't be written.
    SSCE_S16 Create(const char* name) { return SSCE_CreateLex(sid, Path(name).c_str(), SSCE_AMER_ENGLISH_LANG); }

    std::string dir;
    SSCE_S16 sid = -1;
};

// Cuts a run of zero-ended strings into a vector. The bytes argument must count the final zero:
// "of\0the\0" is 7 bytes, i goes 0, 3, 7, and the result is "of" and "the".
std::vector<std::string> Split(const char* buf, int bytes) {
    std::vector<std::string> out;
    for (int i = 0; i < bytes;) {
        std::string s(buf + i);
        i += static_cast<int>(s.size()) + 1;
        out.push_back(s);
    }
    return out;
}

TEST_F(SpellEngine, SessionsAndOptions) {
    // An id that no open call returned must give an error code from every entry point tried here.
    EXPECT_EQ(SSCE_CloseSession(1234), SSCE_BAD_SESSION_ID_ERR);
    EXPECT_EQ(SSCE_CheckWord(1234, "the", nullptr, 0), SSCE_BAD_SESSION_ID_ERR);
    EXPECT_EQ(SSCE_OpenLex(1234, Path("x.tlx").c_str(), 0), SSCE_BAD_SESSION_ID_ERR);

    EXPECT_EQ(SSCE_GetOption(sid, SSCE_CASE_SENSITIVE_OPT), 1);
    // SSCE_SetOption returns the value it replaces, so 1 here is the default read on the line
    // before.
    EXPECT_EQ(SSCE_SetOption(sid, SSCE_CASE_SENSITIVE_OPT, 0), 1);
    EXPECT_EQ(SSCE_GetOption(sid, SSCE_CASE_SENSITIVE_OPT), 0);
    // Options belong to the session.
    SSCE_S16 other = SSCE_OpenSession();
    ASSERT_GE(other, 0);
    EXPECT_NE(other, sid);
    EXPECT_EQ(SSCE_GetOption(other, SSCE_CASE_SENSITIVE_OPT), 1);
    SSCE_CloseSession(other);

    SSCE_S16 prevDepth = SSCE_SetMinSuggestDepth(250);
    // The depth is capped at 100, so asking for 250 stores 100. The setter hands back the earlier
    // value, which is used to restore it for later tests.
    EXPECT_EQ(SSCE_GetMinSuggestDepth(), 100);
    SSCE_SetMinSuggestDepth(prevDepth);
}

TEST_F(SpellEngine, MissingMainDictionaryRefusesSession) {
    // Neither path exists. The failure shows up when a session is opened, not when the paths are
    // set.
    TessSpellSetMainDictionary(Path("none.aff").c_str(), Path("none.dic").c_str());
    EXPECT_EQ(SSCE_OpenSession(), SSCE_MAIN_LEX_ERR);
    TessSpellSetMainDictionary((TESS_TEST_DATA + "/fixture.aff").c_str(), (TESS_TEST_DATA + "/fixture.dic").c_str());
}

TEST_F(SpellEngine, LexiconFilesAreCreatedWrittenAndReadBack) {
    EXPECT_EQ(SSCE_OpenLex(sid, Path("user.tlx").c_str(), 0), SSCE_FILE_NOT_FOUND_ERR);
    SSCE_S16 lex = Create("user.tlx");
    ASSERT_GE(lex, 0);
    // A new lexicon is an empty file, with no header.
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "");
    EXPECT_EQ(Create("user.tlx"), SSCE_FILE_EXISTS_ERR) << "an existing lexicon is never replaced";

    EXPECT_EQ(SSCE_AddToLex(sid, lex, "Tessaly", SSCE_IGNORE_ACTION, nullptr), 0);
    EXPECT_EQ(SSCE_AddToLex(sid, lex, "teh", SSCE_AUTO_CHANGE_ACTION, "the"), 0);
    EXPECT_EQ(SSCE_AddToLex(sid, lex, "recieve", SSCE_CONDITIONAL_CHANGE_PRESERVE_CASE_ACTION, "receive"), 0);
    EXPECT_EQ(SSCE_AddToLex(sid, lex, "Tessaly", SSCE_IGNORE_ACTION, nullptr), SSCE_DUPLICATE_WORD_ERR);
    // One entry per line in order of adding: word, tab, action letter, then a tab and the other
    // word if the action has one. The refused duplicate left no second line.
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "Tessaly\ti\nteh\ta\tthe\nrecieve\tC\treceive\n");

    EXPECT_EQ(SSCE_DelFromLex(sid, lex, "teh"), 0);
    EXPECT_EQ(SSCE_DelFromLex(sid, lex, "teh"), SSCE_WORD_NOT_FOUND_ERR);
    // Deleting removes just that line and keeps the order of the rest; the failed second delete
    // changed nothing.
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "Tessaly\ti\nrecieve\tC\treceive\n");

    // Another session that opens the file meanwhile (under another spelling of its path) sees
    // the same entries.
    SSCE_S16 other = SSCE_OpenSession();
    // The path ends in two backslashes before the name, so the engine has to accept backslashes as
    // separators and fold repeated ones to reach the same file.
    SSCE_S16 lex2 = SSCE_OpenLex(other, (dir + "\\\\user.tlx").c_str(), 0);
    ASSERT_GE(lex2, 0);
    char otherWord[64];
    // The return value is the entry's action letter, here the capital C of the case-preserving
    // conditional change; 0 means no such word.
    EXPECT_EQ(SSCE_FindLexWord(other, lex2, "recieve", otherWord, sizeof otherWord), 'C');
    EXPECT_STREQ(otherWord, "receive");
    EXPECT_EQ(SSCE_FindLexWord(other, lex2, "nothing", otherWord, sizeof otherWord), 0);
    // A failed look-up empties the caller's buffer, so the earlier "receive" must not linger.
    EXPECT_STREQ(otherWord, "");
    SSCE_CloseSession(other);

    SSCE_S32 size = -1;
    SSCE_S16 format = 0, lang = 0;
    ASSERT_EQ(SSCE_GetLexInfo(sid, lex, &size, &format, &lang), 0);
    // The listing has the file's layout with a zero in place of each line feed. The length is
    // passed explicitly because the text contains zeros: 10 bytes for the first entry and 18 for
    // the second make 28.
    const std::string listing("Tessaly\ti\0recieve\tC\treceive\0", 28);
    EXPECT_EQ(size, static_cast<SSCE_S32>(listing.size()));
    std::vector<char> buf(size);
    EXPECT_EQ(SSCE_GetLex(sid, lex, buf.data(), size), size);
    EXPECT_EQ(std::string(buf.data(), size), listing);
    // With 27 bytes the second entry lacks one byte, so it is left out whole and only the 10 bytes
    // of the first are returned.
    EXPECT_EQ(SSCE_GetLex(sid, lex, buf.data(), size - 1), 10) << "only whole entries";

    // Clearing empties the file but leaves the lexicon open, which is why the first close below
    // still succeeds and only the second reports a bad id.
    EXPECT_EQ(SSCE_ClearLex(sid, lex), 0);
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "");
    EXPECT_EQ(SSCE_CloseLex(sid, lex), 0);
    EXPECT_EQ(SSCE_CloseLex(sid, lex), SSCE_BAD_LEX_ID_ERR);
}

TEST_F(SpellEngine, TwoSessionsOnOneFileLoseNoAddition) {
    SSCE_S16 a = Create("user.tlx");
    SSCE_S16 other = SSCE_OpenSession();
    // Opens the same file through a backslash path, so both sessions must end up working on one
    // set of entries.
    SSCE_S16 b = SSCE_OpenLex(other, (dir + "\\user.tlx").c_str(), 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(SSCE_AddToLex(sid, a, "first", 'i', nullptr), 0);
    EXPECT_EQ(SSCE_AddToLex(other, b, "second", 'i', nullptr), 0);
    // If each session wrote back only what it had loaded itself, the second addition would erase
    // "first".
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "first\ti\nsecond\ti\n");
    // The first session accepts the word added through the second one without reopening the
    // lexicon.
    EXPECT_EQ(SSCE_CheckWord(sid, "second", nullptr, 0), SSCE_OK_RSLT);
    SSCE_CloseSession(other);
}

TEST_F(SpellEngine, ChangesByAnotherProgramAreKept) {
    SSCE_S16 lex = Create("user.tlx");
    ASSERT_EQ(SSCE_AddToLex(sid, lex, "first", 'i', nullptr), 0);
    // Another program (its own copy of the lexicon) adds words meanwhile.
    tesstest::WriteFile(Path("user.tlx"), "first\ti\nsecond\ti\nthird\ti\n");
    // The session had only added "first" itself, so keeping the other two lines means the file's
    // current content is taken in before the new entry is written.
    EXPECT_EQ(SSCE_AddToLex(sid, lex, "fourth", 'i', nullptr), 0);
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "first\ti\nsecond\ti\nthird\ti\nfourth\ti\n");
    // Deletes a word this session never added; it can be found because the outside changes were
    // taken in.
    EXPECT_EQ(SSCE_DelFromLex(sid, lex, "second"), 0);
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "first\ti\nthird\ti\nfourth\ti\n");
    EXPECT_EQ(SSCE_CheckWord(sid, "third", nullptr, 0), SSCE_OK_RSLT);
    // A file damaged meanwhile is not overwritten.
    tesstest::WriteFile(Path("user.tlx"), "first\tz\n");
    // The action letter z is unknown, so the current content can't be read as a lexicon and the
    // addition is refused instead of replacing the file.
    EXPECT_EQ(SSCE_AddToLex(sid, lex, "fifth", 'i', nullptr), SSCE_LEX_FORMAT_ERR);
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "first\tz\n");
}

TEST_F(SpellEngine, BadEntriesAreRefused) {
    SSCE_S16 lex = Create("user.tlx");
    // A 64-character word is too long to add. The string must outlive the table below, which keeps
    // only a pointer to its text.
    const std::string longWord(64, 'x');
    struct Case { const char* word; SSCE_S16 action; const char* other; SSCE_S16 rc; };
    // Tab and line feed separate fields and entries in the file, so neither may occur inside a
    // word or its replacement. A change action also needs a non-empty replacement, and an unknown
    // action is reported as a bad argument, not a bad word.
    const Case cases[] = {
        {"", 'i', nullptr, SSCE_INVALID_WORD_ERR},
        {"tab\there", 'i', nullptr, SSCE_INVALID_WORD_ERR},
        {"line\nbreak", 'i', nullptr, SSCE_INVALID_WORD_ERR},
        {longWord.c_str(), 'i', nullptr, SSCE_INVALID_WORD_ERR},
        {"word", 'a', "", SSCE_INVALID_WORD_ERR},
        {"word", 'a', "bad\tother", SSCE_INVALID_WORD_ERR},
        {"word", 'q', nullptr, SSCE_INVALID_ARG_ERR},
    };
    for (const Case& c : cases) EXPECT_EQ(SSCE_AddToLex(sid, lex, c.word, c.action, c.other), c.rc) << c.word;
    // None of the refused entries may have reached the file.
    EXPECT_EQ(tesstest::ReadFile(Path("user.tlx")), "");
}

TEST_F(SpellEngine, UnusableLexiconFilesGiveErrorCodes) {
    tesstest::WriteFile(Path("badaction.tlx"), "word\tz\n");
    tesstest::WriteFile(Path("emptyword.tlx"), "\ti\n");
    // The length 8 is given so that the embedded zero and what follows it are written; a plain
    // literal would end at "wo".
    tesstest::WriteFile(Path("nul.tlx"), std::string("wo\0rd\ti\n", 8));
    // Four fields, one more than the longest valid line.
    tesstest::WriteFile(Path("extra.tlx"), "a\tc\tb\tc\n");
    ::mkdir(Path("folder.tlx").c_str(), 0700);
    EXPECT_EQ(SSCE_OpenLex(sid, Path("badaction.tlx").c_str(), 0), SSCE_LEX_FORMAT_ERR);
    EXPECT_EQ(SSCE_OpenLex(sid, Path("emptyword.tlx").c_str(), 0), SSCE_LEX_FORMAT_ERR);
    EXPECT_EQ(SSCE_OpenLex(sid, Path("nul.tlx").c_str(), 0), SSCE_LEX_FORMAT_ERR);
    EXPECT_EQ(SSCE_OpenLex(sid, Path("extra.tlx").c_str(), 0), SSCE_LEX_FORMAT_ERR);
    // A directory exists at that path but can't be read as a file, so the code differs from that
    // of a missing path.
    EXPECT_EQ(SSCE_OpenLex(sid, Path("folder.tlx").c_str(), 0), SSCE_FILE_READ_ERR);
    EXPECT_EQ(SSCE_OpenLex(sid, Path("nofolder/user.tlx").c_str(), 0), SSCE_FILE_NOT_FOUND_ERR);
    // Creating in a missing folder is a write error, whereas opening there is file not found.
    EXPECT_EQ(SSCE_CreateLex(sid, Path("nofolder/user.tlx").c_str(), SSCE_AMER_ENGLISH_LANG), SSCE_FILE_WRITE_ERR);

    // Lines end in LF or CR LF; a word alone is an ignore entry.
    tesstest::WriteFile(Path("hand.tlx"), "alpha\r\n\nbeta\te\r\n");
    // The text also has an empty line between the two entries, which is skipped and not taken for
    // an entry without a word.
    SSCE_S16 lex = SSCE_OpenLex(sid, Path("hand.tlx").c_str(), 0);
    ASSERT_GE(lex, 0);
    char other[8];
    EXPECT_EQ(SSCE_FindLexWord(sid, lex, "alpha", other, sizeof other), 'i');
    EXPECT_EQ(SSCE_FindLexWord(sid, lex, "beta", other, sizeof other), 'e');

    // The superuser can read a file whatever its mode bits say, so the locked case would not fail
    // for root.
    if (::geteuid() != 0) {
        tesstest::WriteFile(Path("locked.tlx"), "word\ti\n");
        ::chmod(Path("locked.tlx").c_str(), 0);
        EXPECT_EQ(SSCE_OpenLex(sid, Path("locked.tlx").c_str(), 0), SSCE_FILE_READ_ERR);
    }
}

// A change must reach the file before it counts: when writing fails, the entries in memory stay in
// step with the last good file.
TEST_F(SpellEngine, FailedWriteLeavesFileAndEntriesAsTheyWere) {
    ::mkdir(Path("sub").c_str(), 0700);
    SSCE_S16 lex = Create("sub/user.tlx");
    ASSERT_EQ(SSCE_AddToLex(sid, lex, "kept", 'i', nullptr), 0);
    // The lexicon's folder goes away: no write can succeed.
    ASSERT_EQ(::rename(Path("sub").c_str(), Path("moved").c_str()), 0);
    EXPECT_EQ(SSCE_AddToLex(sid, lex, "lost", 'i', nullptr), SSCE_FILE_WRITE_ERR);
    EXPECT_EQ(SSCE_DelFromLex(sid, lex, "kept"), SSCE_FILE_WRITE_ERR);
    EXPECT_EQ(SSCE_ClearLex(sid, lex), SSCE_FILE_WRITE_ERR);
    char other[8];
    // The refused addition must not be found, and below, the refused delete and clear must not
    // have dropped "kept".
    EXPECT_EQ(SSCE_FindLexWord(sid, lex, "lost", other, sizeof other), 0);
    EXPECT_EQ(SSCE_FindLexWord(sid, lex, "kept", other, sizeof other), 'i');
    EXPECT_EQ(tesstest::ReadFile(Path("moved/user.tlx")), "kept\ti\n");
}

TEST_F(SpellEngine, TextsAreCutToTheCallersBuffers) {
    // A file may hold a replacement longer than the 64-byte buffers callers pass, so the cut has
    // to happen when text is copied out.
    const std::string longOther(100, 'y');
    tesstest::WriteFile(Path("long.tlx"), "qqq\ta\t" + longOther + "\n");
    SSCE_S16 lex = SSCE_OpenLex(sid, Path("long.tlx").c_str(), 0);
    ASSERT_GE(lex, 0);

    // Larger than the 64 bytes passed as its size; the last 16 bytes keep their '#' filling and
    // reveal any write past the limit.
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(SSCE_FindLexWord(sid, lex, "qqq", buf, 64), 'a');
    // 63 characters plus the ending zero fill the 64 bytes exactly.
    EXPECT_EQ(std::strlen(buf), 63u);
    for (int i = 64; i < 80; ++i) EXPECT_EQ(buf[i], '#') << i;

    std::memset(buf, '#', sizeof buf);
    // The replacement from a word check is copied out under the same limit as a look-up.
    EXPECT_EQ(SSCE_CheckWord(sid, "qqq", buf, 64), SSCE_MISSPELLED_WORD_RSLT | SSCE_AUTO_CHANGE_WORD_RSLT);
    EXPECT_EQ(std::string(buf), std::string(63, 'y'));
    for (int i = 64; i < 80; ++i) EXPECT_EQ(buf[i], '#') << i;
}

TEST_F(SpellEngine, CheckWordFollowsOptionsAndLexicons) {
    // A setOpt of 0 leaves the session at its defaults; otherwise that one option is switched on.
    struct Case { SSCE_U32 setOpt; const char* word; SSCE_S16 result; const char* repl; };
    // The case rows hang together: "THE" passes as a full-capitals form, while "tHE" matches no
    // usual form. "Qwzx" counts as capped but "QwZx" does not, since it has a capital further in,
    // and "QWZX" is not mixed case. For several words the uncapped flag is still reported, as in
    // "paris hello", but no replacement is given.
    const Case cases[] = {
        {0, "the", SSCE_OK_RSLT, ""},
        {0, "The", SSCE_OK_RSLT, ""},
        {0, "THE", SSCE_OK_RSLT, ""},
        {0, "cats", SSCE_OK_RSLT, ""},
        {0, "teh", SSCE_MISSPELLED_WORD_RSLT, ""},
        {0, "paris", SSCE_MISSPELLED_WORD_RSLT | SSCE_UNCAPPED_WORD_RSLT, "Paris"},
        {0, "nasa", SSCE_MISSPELLED_WORD_RSLT | SSCE_UNCAPPED_WORD_RSLT, "NASA"},
        {0, "tHE", SSCE_MISSPELLED_WORD_RSLT, ""},
        {0, "caf\xE9", SSCE_OK_RSLT, ""},            // Windows-1252 e acute
        {0, "x2y", SSCE_OK_RSLT, ""},                // words with figures are ignored by default
        {0, "--", SSCE_OK_RSLT, ""},
        {0, "hello  world", SSCE_OK_RSLT, ""},      // several words: each is checked
        {0, "hello wrld", SSCE_MISSPELLED_WORD_RSLT, ""},
        {0, "paris hello", SSCE_MISSPELLED_WORD_RSLT | SSCE_UNCAPPED_WORD_RSLT, ""},
        {SSCE_IGNORE_ALL_CAPS_WORD_OPT, "QWZX", SSCE_OK_RSLT, ""},
        {SSCE_IGNORE_CAPPED_WORD_OPT, "Qwzx", SSCE_OK_RSLT, ""},
        {SSCE_IGNORE_CAPPED_WORD_OPT, "QwZx", SSCE_MISSPELLED_WORD_RSLT, ""},
        {SSCE_IGNORE_MIXED_CASE_OPT, "QwZx", SSCE_OK_RSLT, ""},
        {SSCE_IGNORE_MIXED_CASE_OPT, "QWZX", SSCE_MISSPELLED_WORD_RSLT, ""},
    };
    for (const Case& c : cases) {
        // A fresh session per row keeps an option set for one case from affecting the next.
        SSCE_S16 s = SSCE_OpenSession();
        if (c.setOpt) SSCE_SetOption(s, c.setOpt, 1);
        // Starting from "junk" proves that the engine itself empties the buffer when it has no
        // replacement.
        char repl[64] = "junk";
        EXPECT_EQ(SSCE_CheckWord(s, c.word, repl, sizeof repl), c.result) << c.word;
        EXPECT_STREQ(repl, c.repl) << c.word;
        SSCE_CloseSession(s);
    }

    // Without case sensitivity any case passes; without ignoring figures they are checked.
    SSCE_SetOption(sid, SSCE_CASE_SENSITIVE_OPT, 0);
    SSCE_SetOption(sid, SSCE_IGNORE_MIXED_DIGITS_OPT, 0);
    EXPECT_EQ(SSCE_CheckWord(sid, "paris", nullptr, 0), SSCE_OK_RSLT);
    EXPECT_EQ(SSCE_CheckWord(sid, "x2y", nullptr, 0), SSCE_MISSPELLED_WORD_RSLT);
    // The lexicon checks below depend on case again: "zOrk" has to fail.
    SSCE_SetOption(sid, SSCE_CASE_SENSITIVE_OPT, 1);

    tesstest::WriteFile(Path("mine.tlx"), "zork\ti\nworld\te\nteh\tA\tthe\nhte\tc\tthe\n");
    ASSERT_GE(SSCE_OpenLex(sid, Path("mine.tlx").c_str(), 0), 0);
    char repl[64];
    // A lower-case entry also covers its capitalised and all-capitals forms, but not odd mixtures
    // such as "zOrk".
    EXPECT_EQ(SSCE_CheckWord(sid, "zork", repl, sizeof repl), SSCE_OK_RSLT);
    EXPECT_EQ(SSCE_CheckWord(sid, "Zork", repl, sizeof repl), SSCE_OK_RSLT);
    EXPECT_EQ(SSCE_CheckWord(sid, "ZORK", repl, sizeof repl), SSCE_OK_RSLT);
    EXPECT_EQ(SSCE_CheckWord(sid, "zOrk", repl, sizeof repl), SSCE_MISSPELLED_WORD_RSLT);
    // The main dictionary accepts "world", as the table above shows, so the exclude entry has to
    // win over it.
    EXPECT_EQ(SSCE_CheckWord(sid, "world", repl, sizeof repl), SSCE_MISSPELLED_WORD_RSLT | SSCE_EXCLUDED_WORD_RSLT);
    // The capital A action fits the replacement to the case of the checked word, so "Teh" gives
    // "The". The small c action further down returns the stored text unchanged, so "Hte" gives
    // "the".
    EXPECT_EQ(SSCE_CheckWord(sid, "Teh", repl, sizeof repl), SSCE_MISSPELLED_WORD_RSLT | SSCE_AUTO_CHANGE_WORD_RSLT);
    EXPECT_STREQ(repl, "The");
    EXPECT_EQ(SSCE_CheckWord(sid, "Hte", repl, sizeof repl), SSCE_MISSPELLED_WORD_RSLT | SSCE_CONDITIONALLY_CHANGE_WORD_RSLT);
    EXPECT_STREQ(repl, "the");

    // With auto-correct off an auto-change entry is passed over.
    SSCE_S16 prev = SSCE_SetAutoCorrect(0);
    EXPECT_EQ(SSCE_CheckWord(sid, "teh", repl, sizeof repl), SSCE_MISSPELLED_WORD_RSLT);
    // The switch takes no session id, so leaving it off would change the results of later tests.
    SSCE_SetAutoCorrect(prev);
}

TEST_F(SpellEngine, SuggestionsComeAsZeroEndedListWithScores) {
    char buf[512];
    SSCE_S16 scores[16];
    SSCE_S16 n = SSCE_Suggest(sid, "recieve", 50, buf, sizeof buf, scores, 16);
    ASSERT_GE(n, 1);
    int bytes = 0;
    // The return value counts suggestions, not bytes, so the used length is found by stepping over
    // n strings and their zeros.
    for (int i = 0; i < n; ++i) bytes += static_cast<int>(std::strlen(buf + bytes)) + 1;
    std::vector<std::string> list = Split(buf, bytes);
    EXPECT_EQ(list[0], "receive");
    for (int i = 0; i < n; ++i) {
        EXPECT_GT(scores[i], 0);
        EXPECT_LE(scores[i], 100);
        if (i > 0) {
            // Scores run from best to worst; equal neighbours are allowed.
            EXPECT_LE(scores[i], scores[i - 1]);
        }
    }

    // Split words: on by default; off drops them.
    n = SSCE_Suggest(sid, "ofthe", 50, buf, sizeof buf, scores, 16);
    std::vector<std::string> split;
    // Walks the list in place: at moves past each string and its zero, and n says when to stop.
    for (int i = 0, at = 0; i < n; ++i) { split.emplace_back(buf + at); at += static_cast<int>(split.back().size()) + 1; }
    EXPECT_NE(std::find(split.begin(), split.end(), "of the"), split.end());
    SSCE_SetOption(sid, SSCE_SPLIT_WORDS_OPT, 0);
    n = SSCE_Suggest(sid, "ofthe", 50, buf, sizeof buf, scores, 16);
    for (int i = 0, at = 0; i < n; ++i) { std::string s(buf + at); at += static_cast<int>(s.size()) + 1; EXPECT_EQ(s.find(' '), std::string::npos) << s; }

    // Phonetic: "fone" is two letters from "phone".
    SSCE_SetOption(sid, SSCE_TYPOGRAPHICAL_SUGGESTIONS_OPT, 0);
    // With typographical suggestions off, and split words already off, nothing is left to offer
    // "phone"; the phonetic option has to be switched on for that.
    EXPECT_EQ(SSCE_Suggest(sid, "fone", 50, buf, sizeof buf, scores, 16), 0);
    SSCE_SetOption(sid, SSCE_PHONETIC_SUGGESTIONS_OPT, 1);
    ASSERT_GE(SSCE_Suggest(sid, "fone", 50, buf, sizeof buf, scores, 16), 1);
    EXPECT_STREQ(buf, "phone");

    // A change entry comes first; room for one suggestion gives only it.
    tesstest::WriteFile(Path("mine.tlx"), "fone\tc\tphone\nfine\ti\n");
    ASSERT_GE(SSCE_OpenLex(sid, Path("mine.tlx").c_str(), 0), 0);
    SSCE_SetOption(sid, SSCE_TYPOGRAPHICAL_SUGGESTIONS_OPT, 1);
    n = SSCE_Suggest(sid, "fone", 50, buf, sizeof buf, scores, 16);
    ASSERT_GE(n, 2);
    EXPECT_STREQ(buf, "phone");
    // The replacement from a change entry gets the top score, which keeps it ahead of the "fine"
    // found by spelling.
    EXPECT_EQ(scores[0], 100);
    std::vector<std::string> all;
    for (int i = 0, at = 0; i < n; ++i) { all.emplace_back(buf + at); at += static_cast<int>(all.back().size()) + 1; }
    EXPECT_NE(std::find(all.begin(), all.end(), "fine"), all.end()) << "a lexicon word one letter away";

    std::memset(buf, '#', sizeof buf);
    // "phone" and its zero take 6 of the 7 bytes, so "fine" can't follow and the count drops to 1.
    // The byte just past the stated size must keep its filling.
    EXPECT_EQ(SSCE_Suggest(sid, "fone", 50, buf, 7, scores, 16), 1);
    EXPECT_EQ(buf[7], '#');
    // The number of score slots limits the list as well, even with ample room for text.
    EXPECT_EQ(SSCE_Suggest(sid, "fone", 50, buf, sizeof buf, scores, 1), 1);
    EXPECT_EQ(SSCE_Suggest(sid, "", 50, buf, sizeof buf, scores, 16), SSCE_INVALID_WORD_ERR);
}

}  // namespace

// Needs no fixture: it opens its own session on the system's dictionary and is skipped where that
// isn't installed.
TEST(SpellEngineSystemDictionary, EnglishDictionaryChecksAndSuggests) {
    if (::access("/usr/share/hunspell/en_US.dic", R_OK) != 0) GTEST_SKIP() << "en_US not installed";
    TessSpellSetMainDictionary("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    SSCE_S16 sid = SSCE_OpenSession();
    ASSERT_GE(sid, 0);
    EXPECT_EQ(SSCE_CheckWord(sid, "receive", nullptr, 0), SSCE_OK_RSLT);
    EXPECT_EQ(SSCE_CheckWord(sid, "don\x92t", nullptr, 0), SSCE_OK_RSLT);  // typographic apostrophe
    // Masks out the misspelled bit, which has the value 1, so that other result flags don't
    // matter.
    EXPECT_EQ(SSCE_CheckWord(sid, "recieve", nullptr, 0) & SSCE_MISSPELLED_WORD_RSLT, 1);
    char buf[300];
    SSCE_S16 scores[10];
    ASSERT_GE(SSCE_Suggest(sid, "recieve", 50, buf, sizeof buf, scores, 10), 1);
    EXPECT_STREQ(buf, "receive");
    SSCE_CloseSession(sid);
    // Puts the small dictionary back, because the setting outlives this session.
    TessSpellSetMainDictionary((TESS_TEST_DATA + "/fixture.aff").c_str(), (TESS_TEST_DATA + "/fixture.dic").c_str());
}

// Damaged and hostile lexicon files: every open either succeeds or gives an error code, and
// what does load answers look-ups within the caller's buffers.
TEST(HostileLexicon, RandomBytesNeverBreakTheEngine) {
    TessSpellSetMainDictionary((TESS_TEST_DATA + "/fixture.aff").c_str(), (TESS_TEST_DATA + "/fixture.dic").c_str());
    const std::string dir = tesstest::NewDir("hostile");
    SSCE_S16 sid = SSCE_OpenSession();
    ASSERT_GE(sid, 0);
    // A fixed seed makes every run produce the same files, so a failing round can be repeated.
    unsigned seed = 12345;
    // A linear congruential generator; unsigned arithmetic wraps by definition, and bits 16 to 23
    // are used because the low bits of such a generator repeat quickly.
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0xFF; };
    // Weighted towards separators, line ends, zeros and action letters, so that some inputs come
    // close to valid entries instead of failing at once.
    const char alphabet[] = {'\t', '\n', '\r', '\0', 'a', 'A', 'c', 'C', 'i', 'e', 'x', ' ', '\xE9', '\x92'};
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const int len = static_cast<int>(next() % 200);
        // About two bytes in three come from the alphabet and the rest can have any value. A
        // length of 0 is possible too and gives an empty file.
        for (int i = 0; i < len; ++i) bytes += next() % 3 ? alphabet[next() % sizeof alphabet] : static_cast<char>(next());
        const std::string path = dir + "/h" + std::to_string(round) + ".tlx";
        tesstest::WriteFile(path, bytes);
        SSCE_S16 lex = SSCE_OpenLex(sid, path.c_str(), 0);
        if (lex < 0) {
            // A file that exists and can be read may fail only for its format; any other code is
            // an error here.
            EXPECT_TRUE(lex == SSCE_LEX_FORMAT_ERR) << round;
            continue;
        }
        SSCE_S32 size = 0;
        ASSERT_EQ(SSCE_GetLexInfo(sid, lex, &size, nullptr, nullptr), 0);
        // The extra byte gives the vector storage even when the lexicon has no entries and size is
        // 0.
        std::vector<char> buf(static_cast<std::size_t>(size) + 1);
        EXPECT_EQ(SSCE_GetLex(sid, lex, buf.data(), size), size);
        char repl[64];
        char small[4];
        for (const char* w : {"a", "x", "ax", "\xE9"}) {
            SSCE_CheckWord(sid, w, repl, sizeof repl);
            SSCE_FindLexWord(sid, lex, w, small, sizeof small);
            // small is never initialised, so this also requires the look-up to write an ending
            // zero when the word isn't found.
            EXPECT_LT(std::strlen(small), sizeof small);
        }
        // Closing each lexicon keeps its entries from piling up in the session over the 200
        // rounds.
        SSCE_CloseLex(sid, lex);
    }
    SSCE_CloseSession(sid);
}
