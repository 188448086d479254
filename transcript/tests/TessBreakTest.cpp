/*
 * Checks where a line of text may be broken and how a group of lines gives up the part before its
 * first break or behind its last. The fixture feeds the hyphen option from a global variable,
 * while the profile test installs no source, so there the option comes from the application
 * profile.
 */
#include "LineText.h"
#include "model/TessStringGroup.h"

#include "afx/profile.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

int g_breakOnHyphen = 1;
int BreakOnHyphen()
{
    return g_breakOnHyphen;
}

class TessBreaks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HyphenOptionOff leaves the variable at 0, so each test starts again from 1.
        g_breakOnHyphen = 1;
        CTessString::SetBreakOnHyphenSource(&BreakOnHyphen);
    }
    // The source is static and outlives the fixture; TessBreakProfile needs it null to reach the
    // profile.
    void TearDown() override { CTessString::SetBreakOnHyphenSource(nullptr); }
};

struct BreakCase
{
    const char* text;
    int first;
    int last;
};

TEST_F(TessBreaks, FirstAndLastBreakPositions)
{
    // A position is the index of the last character of a break: the spaces at 2 and 3 in "ab  cd"
    // give 3 from both ends.
    const std::vector<BreakCase> cases = {
        {"ab  cd", 3, 3},
        {"ab cd ef ", 2, 5},         // a trailing run is not taken by the last break
        {"abcdef", -1, -1},
        {"Mr. Smith", -1, -1},       // title: the space is not a break
        {"Mrs. Smith", -1, -1},
        {"see Dr. Who", 3, 3},
        {"at 10 a.m. today", 2, 10}, // the space before a.m. is special, after it is not
        {"twenty-one", 6, 6},
        {"1990-2000", -1, -1},       // a number before the hyphen
        {"C-A-T", -1, -1},           // letter-by-letter word
        {"[re-enter", -1, -1},       // inside a bracketed word
        {"two-way", 3, 3},
        {"to-do", -1, -1},           // too short before the hyphen
        {"a<b", 1, 1},
        {"a>b>c", 1, 3},
        {"a^b", -1, -1},             // hard space never breaks
        {"  ab", 1, 1},
        {"", -1, -1},
    };
    for (const auto& c : cases)
    {
        const CTessString line(c.text, 0);
        EXPECT_EQ(line.FindFirstBreakPos(), c.first) << '"' << c.text << '"';
        EXPECT_EQ(line.FindLastBreakPos(), c.last) << '"' << c.text << '"';
    }
}

TEST_F(TessBreaks, CommandsAreSteppedOver)
{
    const CTessString line = MakeLine("ab[S1] [R2]cd");
    EXPECT_EQ(line.FindFirstBreakPos(), 2);
    EXPECT_EQ(line.FindLastBreakPos(), 2);
}

TEST_F(TessBreaks, HyphenOptionOff)
{
    g_breakOnHyphen = 0;
    EXPECT_EQ(CTessString("twenty-one", 0).FindFirstBreakPos(), -1);
    EXPECT_EQ(CTessString("long-winded speech", 0).FindFirstBreakPos(), 11);
}

TEST(TessBreakProfile, HyphenOptionIsReadFromTheApplicationProfile)
{
    CAppProfile* profile = AfxGetAppProfile();
    profile->SetAppName("Wrenfield");
    profile->SetRegistryKey("Veltrane");
    const CTessString line("twenty-one", 0);
    EXPECT_EQ(line.FindFirstBreakPos(), 6); // absent: on
    ASSERT_TRUE(profile->WriteProfileInt("GeneralOptions", "Break On Hyphen", 0));
    // The same line object is searched after each write, so an option value cached in it would
    // fail here.
    EXPECT_EQ(line.FindFirstBreakPos(), -1);
    ASSERT_TRUE(profile->WriteProfileInt("GeneralOptions", "Break On Hyphen", 1));
    EXPECT_EQ(line.FindFirstBreakPos(), 6);
    // A null string deletes the entry, so later tests find no stored value.
    profile->WriteProfileString("GeneralOptions", "Break On Hyphen", nullptr);
}

TEST_F(TessBreaks, ReflowLengths)
{
    CTessStringGroup group;
    group.InsertLine(0, CTessString("abcdef", 0));
    group.InsertLine(1, CTessString("ab cd  ef", 0));
    group.InsertLine(2, CTessString("", 0));
    EXPECT_EQ(group.GetShortenBegLength(0), 6);
    EXPECT_EQ(group.GetShortenEndLength(0), 1);
    EXPECT_EQ(group.GetShortenBegLength(1), 3);
    EXPECT_EQ(group.GetShortenEndLength(1), 2);
    EXPECT_EQ(group.GetShortenBegLength(2), 0);
    EXPECT_EQ(group.ShortenBeg(1).ToCString(), CString("ab "));
    EXPECT_EQ(group.GetLine(1).ToCString(), CString("cd  ef"));
    EXPECT_EQ(group.ShortenEnd(1).ToCString(), CString("ef"));
    EXPECT_EQ(group.GetLine(1).ToCString(), CString("cd  "));
    CTessString out;
    group.ShortenEnd(0, out);
    EXPECT_EQ(out.ToCString(), CString("f"));
    EXPECT_THROW(group.ShortenBeg(3), CInvalidArgException);
}

} // namespace
