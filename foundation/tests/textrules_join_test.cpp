/*
 * Checks how CStringRules joins two pieces of text: where the blank goes, which punctuation or
 * letters merge, and how the end of a text is classified. The joining rules edit their arguments
 * in place, so cases compare either the two halves or their sum. Process-wide switches steer some
 * of the rules, and tests that set them hold a SwitchGuard so the next test starts unchanged.
 */
#include "textrules/StringRules.h"

#include <gtest/gtest.h>

namespace {

// On the first piece, the prefix flag suppresses the blank that would follow: "pre" and "view"
// become "preview".
CTranFlags Flags(bool prefix = false, bool suffix = false) {
    CTranFlags f;
    f.SetPrefix(prefix);
    f.SetSuffix(suffix);
    return f;
}

// Restores the process-wide switches after a test that changes them.
struct SwitchGuard {
    // These initialisers read the current values, so the guard must be declared before the first
    // setter call. The destructor then also covers an early return.
    int spaceInFront = CStringRules::GetSpaceInFront();
    int quotes = CStringRules::GetPeriodCommaInsideQuotes();
    int paren = CStringRules::GetPeriodCommaInsideParen();
    int qquotes = CStringRules::GetQuestionMarkInsideQuotes();
    ~SwitchGuard() {
        CStringRules::SetSpaceInFront(spaceInFront);
        CStringRules::SetPeriodCommaInsideQuotes(quotes);
        CStringRules::SetPeriodCommaInsideParen(paren);
        CStringRules::SetQuestionMarkInsideQuotes(qquotes);
    }
};

TEST(TextJoin, ConcatSpacingAndForcedJoins) {
    CStringRules rules;
    SwitchGuard guard;
    CStringRules::SetSpaceInFront(0);
    EXPECT_EQ(rules.Concat(Flags(), "the", Flags(), "cat"), "the cat");
    EXPECT_EQ(rules.Concat(Flags(true), "pre", Flags(), "view"), "preview");
    // The tildes force the join and disappear together with the blanks beside them.
    EXPECT_EQ(rules.Concat(Flags(), "word ~", Flags(), "~ more"), "wordmore");
    EXPECT_EQ(rules.Concat(Flags(), "word", Flags(), "{k"), "word{k");
    // A second blank after sentence-ending punctuation that already has one.
    EXPECT_EQ(rules.Concat(Flags(), "end. ", Flags(), "Next"), "end.  Next");
    EXPECT_EQ(rules.Concat(Flags(), "end.  ", Flags(), "Next"), "end.  Next");

    CString first = "a", second = "b";
    // The switch decides which half receives the blank: 1 puts it before second, 0 after first.
    CStringRules::SetSpaceInFront(1);
    rules.ApplyConcatRules(Flags(), first, Flags(), second, "");
    EXPECT_EQ(first, "a");
    EXPECT_EQ(second, " b");
    CStringRules::SetSpaceInFront(0);
    // The call above turned second into " b", so both strings are reset before the other setting
    // is tried.
    first = "a";
    second = "b";
    rules.ApplyConcatRules(Flags(), first, Flags(), second, "");
    EXPECT_EQ(first, "a ");
    EXPECT_EQ(second, "b");
}

// The using declaration makes the rule public here, so it can be tested without the spacing step.
struct CJoinRules : CStringRules {
    using CStringRules::ApplyAddStringRules;
};

// Only the sum is compared, so a rule may trim either half. In "said," plus "." the comma gives
// way, and "taxi" plus "ing" keeps one i.
TEST(TextJoin, PunctuationMerging) {
    CJoinRules rules;
    struct { const char* first; const char* second; const char* joined; } cases[] = {
        {"etc.", ".", "etc."},     // the abbreviation's period serves
        {"etc.", ",", "etc.,"},    // a comma after an abbreviation stays
        {"--", "--word", "--word"},
        {"well-", ",", "well-,"},  // a single hyphen stays
        {"word--", ".", "word."},  // a dash goes as a pair
        {"Hello.", ".", "Hello."},
        {"said,", ".", "said."},
        {"call", "less", "calless"},
        {"taxi", "ing", "taxing"},
        {"TAXI", "ING", "TAXING"},  // letters compare without case
        {"FULL", "LY", "FULLY"},
        {"\"Stop.\"", ".", "\"Stop.\""},
        {"", ".", "."},
    };
    for (const auto& c : cases) {
        CString first = c.first, second = c.second;
        rules.ApplyAddStringRules(first, second);
        EXPECT_EQ(first + second, c.joined) << c.first << " + " << c.second;
    }
}

// With the quotes switch on, the closing quote leaves first and lands behind the period in second;
// with it off, the order stays.
TEST(TextJoin, PunctuationMovesInsideClosingMarks) {
    CStringRules rules;
    SwitchGuard guard;
    CStringRules::SetPeriodCommaInsideQuotes(1);
    CString first = "he said \"no\"", second = ".", third;
    rules.ApplyMovePuncRules(first, second, third);
    EXPECT_EQ(first, "he said \"no");
    EXPECT_EQ(second, ".\"");
    CStringRules::SetPeriodCommaInsideQuotes(0);
    first = "he said \"no\"";
    second = ".";
    rules.ApplyMovePuncRules(first, second, third);
    EXPECT_EQ(first + second, "he said \"no\".");
    CStringRules::SetPeriodCommaInsideParen(1);
    first = "(see above)";
    second = ",";
    rules.ApplyMovePuncRules(first, second, third);
    EXPECT_EQ(first + second, "(see above,)");
    EXPECT_EQ(CStringRules::IsPostPunctChar(')', "."), 1);
    // The question mark switch is not set in this test, so the expected value is read from it.
    EXPECT_EQ(CStringRules::IsPostPunctChar('"', "?"), CStringRules::GetQuestionMarkInsideQuotes());
    EXPECT_EQ(CStringRules::IsPostPunctChar('"', "!"), 1);
    EXPECT_EQ(CStringRules::IsPostPunctChar('x', "."), 0);
}

// The whole last word has to fit: "banana" ends in a but is no article, 12345 has too many digits
// for a year, and 123:30 too many for an hour.
TEST(TextJoin, LookBackTests) {
    struct { const char* text; int aan, abbr, date, time; } cases[] = {
        {"a", 1, 0, 0, 0},
        {"saw a", 1, 0, 0, 0},
        {"saw [A|an]", 1, 0, 0, 0},
        {"banana", 0, 0, 0, 0},
        {"Mr.", 0, 1, 0, 0},
        {"see Dr.", 0, 1, 0, 0},
        {"the U.S.", 0, 1, 0, 0},
        {"J.", 0, 1, 0, 0},
        {"end.", 0, 0, 0, 0},
        {"in 1999", 0, 0, 1, 0},
        {"12345", 0, 0, 0, 0},
        {"9:30", 0, 0, 0, 1},
        {"at 10:45", 0, 0, 0, 1},
        {"123:30", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CStringRules::LastIsAAn(c.text), c.aan);
        EXPECT_EQ(CStringRules::LastIsAbbreviation(c.text), c.abbr);
        EXPECT_EQ(CStringRules::LastIsDate(c.text), c.date);
        EXPECT_EQ(CStringRules::LastIsTime(c.text), c.time);
    }
    EXPECT_EQ(CStringRules::PrevIsTime("9:30", 3), 1);
    // Index 3 is the blank after "No.", and what follows it decides: a digit makes "No." an
    // abbreviation, a letter does not.
    EXPECT_EQ(CStringRules::PrevIsAbbreviation("No. 5", 3), 1);
    EXPECT_EQ(CStringRules::PrevIsAbbreviation("No. x", 3), 0);
}

// CapFirst passes over the blank and the ^ and > marks to reach the first letter, then raises it
// for 1 or lowers it for 0.
TEST(TextJoin, CapitalisationHelpers) {
    CString t = " ^>word";
    CStringRules::CapFirst(t, 1, 0);
    EXPECT_EQ(t, " ^>Word");
    CStringRules::CapFirst(t, 0, 0);
    EXPECT_EQ(t, " ^>word");
    CString mc = "mcdonald";
    // With 1, the c of a leading Mc stays lower case. "jmcx" shows that mc inside a word gets no
    // such treatment.
    CStringRules::MakeUpper(mc, 1);
    EXPECT_EQ(mc, "McDONALD");
    CString inner = "jmcx";
    CStringRules::MakeUpper(inner, 1);
    EXPECT_EQ(inner, "JMCX");
    CString plain = "mcdonald";
    CStringRules::MakeUpper(plain, 0);
    EXPECT_EQ(plain, "MCDONALD");
}

}  // namespace
