/*
 * Checks the CStringRules helpers that handle several translations of one stroke and the marks
 * inside a translation text. Conflicts are written as "[a|b]"; the tests build such texts, add to
 * them, pick one alternative out and search them. The join test ties TheoryConcat to Concat: the
 * "~" that the first puts between two texts is consumed by the second.
 */
#include "textrules/StringRules.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTheory, TheoryJoinMarksConsonantJoins) {
    CStringRules rules;
    CTranFlags none, suffix;
    suffix.SetSuffix(1);
    // The mark goes in where a consonant meets a consonant, as t and n do here. A vowel at the
    // join, or a suffix flag, leaves it out.
    EXPECT_EQ(rules.TheoryConcat(none, "cat", "nip"), "cat~nip");
    EXPECT_EQ(rules.TheoryConcat(none, "cat", "egory"), "category");
    EXPECT_EQ(rules.TheoryConcat(suffix, "cat", "nip"), "catnip");
    // The mark is a forced join when the texts are joined as entries.
    EXPECT_EQ(rules.Concat(none, "cat~", none, "nip"), "catnip");
}

TEST(TextTheory, ConflictTexts) {
    // Empty parts are dropped, and a single remaining text gets no brackets.
    EXPECT_EQ(CStringRules::MakeConflictString("", "x", "", "y", ""), "[x|y]");
    EXPECT_EQ(CStringRules::MakeConflictString("", "", "c", "", ""), "c");
    EXPECT_EQ(CStringRules::MakeConflictString("", "", "", "", ""), "");
    EXPECT_EQ(CStringRules::MakeConflictString("a", "b", "c", "d", "e"), "[a|b|c|d|e]");
    EXPECT_EQ(CStringRules::AddStringToConflict("[a|b]", "c"), "[a|b|c]");
    EXPECT_EQ(CStringRules::AddStringToConflict("a", "b"), "[a|b]");
    // Text already in brackets is opened up and extended, so brackets never nest in these results.
    EXPECT_EQ(CStringRules::AddStringToConflict("[STK]", "x"), "[STK|x]");
    EXPECT_EQ(CStringRules::AddStringToConflict("", "x"), "x");

    const char* conflict = "[a|b|c]";
    // Choices count from 0. Past the last one the result is empty, while -1 returns the first
    // piece with its bracket still on.
    struct { int n; const char* text; } choices[] = {{0, "a"}, {1, "b"}, {2, "c"}, {3, ""}, {-1, "[a"}};
    for (const auto& c : choices) EXPECT_EQ(CStringRules::GetTextFromConflict(conflict, c.n), c.text) << c.n;
    EXPECT_EQ(CStringRules::GetTextFromConflict("plain", 0), "plain");

    EXPECT_EQ(CStringRules::FindConflictTextExact("[Cat|dog]", "cat"), 1);
    // An alternative must match as a whole, ignoring case. The result is 1 or 0, not the position:
    // "dog" stands second and still gives 1.
    EXPECT_EQ(CStringRules::FindConflictTextExact("[cats|dog]", "cat"), 0);
    EXPECT_EQ(CStringRules::FindConflictTextExact("[cats|dog]", "dog"), 1);
    EXPECT_EQ(CStringRules::FindConflictTextExact("Cat", "cat"), 1);
    // Brackets without a bar mean an untranslated stroke; a bar makes the text a conflict.
    EXPECT_EQ(CStringRules::IsUntranslate("[STKPWHR]"), 1);
    EXPECT_EQ(CStringRules::IsUntranslate("[a|b]"), 0);
    EXPECT_EQ(CStringRules::IsConflict("[a|b]"), 1);
}

TEST(TextTheory, MarkersAndComments) {
    CString para = "{<}Next", qa = " {Q}Did you", late = "abcd{Q}";
    EXPECT_EQ(CStringRules::FirstIsNewParagraph(para), 1);
    EXPECT_EQ(CStringRules::FirstIsQAorC(qa), 1);
    // A marker counts only at the front of the text, where a leading blank is allowed.
    EXPECT_EQ(CStringRules::FirstIsQAorC(late), 0);
    // The blanks before the comment go with it, and the comment needs no closing brace.
    EXPECT_EQ(CStringRules::WithoutJotterComments("translation  {Jcheck this"), "translation");
    EXPECT_EQ(CStringRules::WithoutJotterComments("no comment"), "no comment");
}

}  // namespace
