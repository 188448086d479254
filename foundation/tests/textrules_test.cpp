/*
 * Checks the base behaviour of CStringRules: whether two texts need a space between them, the
 * settings it reads from the application profile, its character classes and its small text
 * helpers. The fixture points the profile at a store of its own before a test constructs a Rules
 * object, because construction is what loads the space tables and switches. The tables belong to
 * the object, while the switches are static and shared by all objects, so the latest construction
 * or setter call decides them.
 */
#include "textrules/StringRules.h"

#include "afx/profile.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Opens the protected members to the tests.
class Rules : public CStringRules {
public:
    using CStringRules::BeginsWith;
    using CStringRules::EndsWith;
    using CStringRules::IsConsonant;
    using CStringRules::IsIn;
    using CStringRules::IsTerminalPunctuation;
    using CStringRules::IsVowel;
    using CStringRules::IsVowelOrY;
    using CStringRules::m_strSpaceTables;
    using CStringRules::SuffixIs;
};

class TextRulesTest : public ::testing::Test {
protected:
    // The store path and the profile names have to be set before the first Rules object is built,
    // since its constructor reads from there.
    void SetUp() override {
        m_path = tesstest::NewDir("rules") + "/store.reg";
        setenv("TESSALY_REGISTRY", m_path.c_str(), 1);
        AfxGetAppProfile()->SetAppName("RulesTest");
        AfxGetAppProfile()->SetRegistryKey("Veltrane");
    }
    // Points the variable away from this test's store, so that code running later does not go on
    // using it.
    void TearDown() override { setenv("TESSALY_REGISTRY", (tesstest::TempDir() + "/registry.reg").c_str(), 1); }
    std::string m_path;
};

CTranFlags Flags(bool prefix, bool suffix, bool letters, bool numbers) {
    CTranFlags f;
    f.SetPrefix(prefix);
    f.SetSuffix(suffix);
    f.SetAttachLetters(letters);
    f.SetAttachNumbers(numbers);
    return f;
}

TEST_F(TextRulesTest, DefaultSpacing) {
    Rules r;
    // Each value sets at most one of the four flags that take part in the spacing decision. The
    // flags of both texts count, so the order of a pair matters: plain then letters needs a space,
    // letters then letters does not.
    const CTranFlags plain, prefix = Flags(1, 0, 0, 0), suffix = Flags(0, 1, 0, 0), letters = Flags(0, 0, 1, 0),
                            numbers = Flags(0, 0, 0, 1);
    const struct {
        CTranFlags first, second;
        int space;
    } cases[] = {
        {plain, plain, 1},     {plain, suffix, 0},     {letters, suffix, 0}, {prefix, plain, 0},
        {prefix, letters, 0},  {prefix, numbers, 0},   {letters, letters, 0}, {plain, letters, 1},
        {numbers, numbers, 0}, {plain, numbers, 1},    {letters, numbers, 1}, {numbers, letters, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.space, r.IsSpaceNeeded(c.first, c.second)) << c.first.GetUShort() << " " << c.second.GetUShort();
    // The second text's flags choose the table and the first text's flags the position in it.
    // Prefix counts 1 and attach letters 4, so table 5 is for a second text with both. Positions 4
    // to 7 hold 0 because there the first text attaches letters too, and the odd positions hold 0
    // because the first text is a prefix.
    EXPECT_EQ(CString("1010000010100000"), r.m_strSpaceTables[5]);
}

TEST_F(TextRulesTest, TablesAndSwitchesComeFromTheProfile) {
    CAppProfile* p = AfxGetAppProfile();
    p->WriteProfileString("Translator", "SpaceTable0", "01");   // short: positions past it mean no space
    p->WriteProfileString("Translator", "SpaceTable4", "x1y");  // only "1" means a space
    p->WriteProfileInt("Translator", "UseRule1", 0);
    p->WriteProfileInt("Translator", "Question Mark Inside Paren", 1);
    Rules r;
    // Plain after plain reads position 0 of table 0, which is "0". A prefix in front reads
    // position 1, which is "1", and attached letters in front read position 4, past the end of
    // "01".
    EXPECT_EQ(0, r.IsSpaceNeeded(CTranFlags(), CTranFlags()));
    EXPECT_EQ(1, r.IsSpaceNeeded(Flags(1, 0, 0, 0), CTranFlags()));
    EXPECT_EQ(0, r.IsSpaceNeeded(Flags(0, 0, 1, 0), CTranFlags()));
    // Letters as the second text select table 4. Position 0 holds "x", which counts as no space; a
    // prefix in front reads position 1, the only "1" in that table.
    EXPECT_EQ(0, r.IsSpaceNeeded(CTranFlags(), Flags(0, 0, 1, 0)));
    EXPECT_EQ(1, r.IsSpaceNeeded(Flags(1, 0, 0, 0), Flags(0, 0, 1, 0)));
    EXPECT_EQ(0, CStringRules::GetUseRule1());
    EXPECT_EQ(1, CStringRules::GetQuestionMarkInsideParen());
    // This switch was not written to the profile, so it has its default of 1.
    EXPECT_EQ(1, CStringRules::GetUseErToOrRule());

    // A setter changes the static value and writes it to the profile at once. The fallback 7 in
    // the reads below would show up if the entry were missing.
    CStringRules::SetUseReplaceTed(0);
    CStringRules::SetSpaceInFront(1);
    EXPECT_EQ(0, CStringRules::GetUseReplaceTed());
    EXPECT_EQ(0u, p->GetProfileInt("Translator", "Use Replace ted", 7));
    EXPECT_EQ(1u, p->GetProfileInt("Translator", "Space in front", 7));

    // The last construction decides for all: back to the defaults with an empty section.
    p->WriteProfileString("Translator", nullptr, nullptr);
    // A null key with a null value removes the whole section, so this construction finds no
    // entries and falls back to the defaults.
    Rules fresh;
    // Both arrays must keep the same order, because a mismatch is reported only by its index.
    const int expected[] = {1, 0, 1, 1, 0, 0, 0, 0};
    const int got[] = {CStringRules::GetUseRule1(), CStringRules::GetSpaceInFront(), CStringRules::GetUseErToOrRule(),
                       CStringRules::GetUseReplaceTed(), CStringRules::GetPeriodCommaInsideQuotes(),
                       CStringRules::GetPeriodCommaInsideParen(), CStringRules::GetQuestionMarkInsideQuotes(),
                       CStringRules::GetQuestionMarkInsideParen()};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], got[i]) << i;

    // The tables travel with the copy: r still holds the short "01" it loaded earlier, although
    // fresh has since reset the shared switches.
    Rules copy(r);
    EXPECT_EQ(CString("01"), copy.m_strSpaceTables[0]);
    copy = fresh;
    EXPECT_EQ(CString("1010101010101010"), copy.m_strSpaceTables[0]);
}

TEST_F(TextRulesTest, CharacterClasses) {
    Rules r;
    // The letter y counts as a consonant here and is accepted as a vowel only by IsVowelOrY. A
    // digit also passes as a consonant.
    EXPECT_TRUE(r.IsConsonant('y'));
    EXPECT_TRUE(r.IsConsonant('3'));
    EXPECT_FALSE(r.IsConsonant('E'));
    EXPECT_FALSE(r.IsVowel('y'));
    EXPECT_TRUE(r.IsVowelOrY('Y'));
    for (char c : std::string("0123456789abcdefABCDEF")) EXPECT_TRUE(CStringRules::IsHexDigit(c)) << c;
    for (char c : std::string("gG -x")) EXPECT_FALSE(CStringRules::IsHexDigit(c)) << c;
    EXPECT_TRUE(CStringRules::IsUpper('Q'));
    // Accented letters from the upper half of the code page are neither upper nor lower case for
    // these checks.
    EXPECT_FALSE(CStringRules::IsUpper('\xC9'));
    EXPECT_FALSE(CStringRules::IsLower('\xE9'));
    EXPECT_TRUE(CStringRules::IsAllUpper("ABC 12"));
    // Text without any letter passes, since only a lower-case letter makes the answer false.
    EXPECT_TRUE(CStringRules::IsAllUpper("123"));
    EXPECT_FALSE(CStringRules::IsAllUpper("ABc"));
    EXPECT_TRUE(CStringRules::IsWordDelimeter('"'));
    EXPECT_FALSE(CStringRules::IsWordDelimeter('{'));
    EXPECT_TRUE(CStringRules::IsWordDelimeterEx('{'));
    EXPECT_FALSE(CStringRules::IsWhitespace('\0'));
    // The caret is treated as a space, which the trimming test below relies on as well.
    EXPECT_TRUE(CStringRules::IsSpace('^'));
    EXPECT_FALSE(CStringRules::IsSpace('<'));

    EXPECT_TRUE(CStringRules::IsTerminalPunctuation(':'));
    // The optional arguments change which marks count: with 1, 0 the hyphen is terminal and the
    // colon is not.
    EXPECT_FALSE(CStringRules::IsTerminalPunctuation(':', 1, 0));
    EXPECT_TRUE(CStringRules::IsTerminalPunctuation('-', 1, 0));
    EXPECT_FALSE(CStringRules::IsTerminalPunctuation('-', 0, 1));
    EXPECT_TRUE(CStringRules::IsTerminalPunctuation(CString("a."), 1, 0, 0));
    // A position past the end of the text gives false.
    EXPECT_FALSE(CStringRules::IsTerminalPunctuation(CString("a."), 2, 0, 0));
    EXPECT_TRUE(CStringRules::IsNonterminalPunctuation(CString("a;"), 1));
    EXPECT_FALSE(CStringRules::IsNonterminalPunctuation(CString("a;"), 5));
    CString quoted = "end.\"";
    // Position 4 is the closing quote, which counts because a period stands before it. The lone
    // quote further down has nothing before it and fails.
    EXPECT_TRUE(r.IsTerminalPunctuation(quoted, 4));
    CString lone = "'";
    EXPECT_FALSE(r.IsTerminalPunctuation(lone, 0));
    CString empty;
    EXPECT_FALSE(r.IsTerminalPunctuation(empty, 0));
}

TEST_F(TextRulesTest, TextHelpers) {
    Rules r;
    // The text has to start with the suffix, in either case, and the suffix must be followed by
    // the end, a blank or an opening brace. That is why "ings" fails and "ing{x}" passes.
    for (const char* t : {"ing", "ING", "ing more", "ing{x}"}) EXPECT_TRUE(r.SuffixIs(t, "ing")) << t;
    for (const char* t : {"ings", "in", "xing"}) EXPECT_FALSE(r.SuffixIs(t, "ing")) << t;
    EXPECT_TRUE(r.BeginsWith("Mrs. Smith", "mrs."));
    EXPECT_FALSE(r.BeginsWith("Mr", "mrs"));
    EXPECT_TRUE(Rules::EndsWith("Dr. Jones", "JONES"));

    CString s = " ^>< word <>^ ";
    // From the left, blanks, carets and ">" are removed, but "<" stops the trimming. From the
    // right "<" is removed as well, and TrimRight returns the number of characters taken off, here
    // the five after "word".
    CStringRules::TrimLeft(s);
    EXPECT_EQ(CString("< word <>^ "), s);
    EXPECT_EQ(5, CStringRules::TrimRight(s));
    EXPECT_EQ(CString("< word"), s);

    CString t = "a  ";
    // The result is the index of the last character that is not blank, or -1 for empty text.
    EXPECT_EQ(0, CStringRules::LastWordChar(t));
    CString none;
    EXPECT_EQ(-1, CStringRules::LastWordChar(none));
    CString u = "ab c ";
    EXPECT_EQ(3, CStringRules::LastWordChar(u));
    EXPECT_EQ(3, CStringRules::FirstWordChar(u, 2));
    // A start beyond the text comes back unchanged, and text with only blanks gives its length, so
    // a caller must compare the result with the length before using it as an index.
    EXPECT_EQ(9, CStringRules::FirstWordChar(u, 9));
    CString blanks = "  ";
    EXPECT_EQ(2, CStringRules::FirstWordChar(blanks, 0));

    CString word = "unchanged";
    // The return value is the index just past the word: "ab" fills positions 2 and 3, so the next
    // search starts at 4. When no word is left the result is -1 and the output text is not
    // touched.
    EXPECT_EQ(4, CStringRules::GetNextWord("  ab cd", 0, word));
    EXPECT_EQ(CString("ab"), word);
    EXPECT_EQ(2, CStringRules::GetNextWord("ab", 0, word));
    word = "unchanged";
    EXPECT_EQ(-1, CStringRules::GetNextWord("ab  ", 2, word));
    EXPECT_EQ(-1, CStringRules::GetNextWord("ab", 2, word));
    EXPECT_EQ(CString("unchanged"), word);

    // The extension starts after the last point, so the point in the folder name does no harm. The
    // folder keeps its closing backslash, and a path without a folder gives an empty short name.
    EXPECT_EQ(CString("dct"), CStringRules::GetFileExt("C:\\a.b\\file.dct"));
    EXPECT_EQ(CString(""), CStringRules::GetFileExt("noext"));
    EXPECT_EQ(CString("C:\\a.b\\"), CStringRules::GetFileFolder("C:\\a.b\\file.dct"));
    EXPECT_EQ(CString("file.dct"), CStringRules::GetFileShortName("C:\\a.b\\file.dct"));
    EXPECT_EQ(CString(""), CStringRules::GetFileShortName("file.dct"));

    EXPECT_TRUE(CStringRules::IsStitched("A-B-C"));
    // A closing hyphen breaks the pattern, whereas the form with periods ends in one.
    EXPECT_FALSE(CStringRules::IsStitched("A-B-"));
    EXPECT_TRUE(CStringRules::IsStitchedWithPeriods("A.B.C."));
    // Pins two positions of the shared abbreviation table, so inserting an entry ahead of them
    // fails here.
    EXPECT_EQ(CString("St."), CStringRules::m_strAbbreviations[17]);
    EXPECT_EQ(CString("al."), CStringRules::m_strAbbreviations[0]);
}

}  // namespace
