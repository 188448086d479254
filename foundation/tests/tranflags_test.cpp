/*
 * Checks CTranFlags, a 16-bit word of translation flags with a getter and a setter for each named
 * bit. A table pairs each accessor with its mask, and one test runs through it to show that the
 * accessors touch their own bit alone. The others cover the display text, the signed reading of
 * the word, and adding, removing and comparing whole sets of flags.
 */
#include "tran/TranFlags.h"

#include <gtest/gtest.h>

namespace {

// Pointers to members let a single loop call any pair of accessors; a new flag needs just another
// row in the table below.
struct Flag {
    const char* name;
    unsigned short mask;
    int (CTranFlags::*get)() const;
    void (CTranFlags::*set)(int);
};

const Flag kFlags[] = {
    {"LastSelected", 0x0040, &CTranFlags::GetLastSelected, &CTranFlags::SetLastSelected},
    {"Marked", 0x0080, &CTranFlags::GetMarked, &CTranFlags::SetMarked},
    {"ProperName", 0x0100, &CTranFlags::GetProperName, &CTranFlags::SetProperName},
    {"OrEnding", 0x0200, &CTranFlags::GetOrEnding, &CTranFlags::SetOrEnding},
    {"DoubleLast", 0x0400, &CTranFlags::GetDoubleLast, &CTranFlags::SetDoubleLast},
    {"AttachNumbers", 0x0800, &CTranFlags::GetAttachNumbers, &CTranFlags::SetAttachNumbers},
    {"AttachLetters", 0x1000, &CTranFlags::GetAttachLetters, &CTranFlags::SetAttachLetters},
    {"CapitalizeNext", 0x2000, &CTranFlags::GetCapitalizeNext, &CTranFlags::SetCapitalizeNext},
    {"Prefix", 0x4000, &CTranFlags::GetPrefix, &CTranFlags::SetPrefix},
    {"Suffix", 0x8000, &CTranFlags::GetSuffix, &CTranFlags::SetSuffix},
};

TEST(CTranFlags, EveryAccessorOwnsItsBit) {
    for (const Flag& f : kFlags) {
        SCOPED_TRACE(f.name);
        CTranFlags flags;
        (flags.*f.set)(2);  // any nonzero value sets the flag
        EXPECT_EQ(flags.GetUShort(), f.mask);
        EXPECT_EQ((flags.*f.get)(), 1);
        (flags.*f.set)(0);
        EXPECT_EQ(flags.GetUShort(), 0);

        // Starting from a full word shows that clearing one flag leaves the other fifteen bits
        // set, which the check from an empty word cannot show.
        CTranFlags all(0xFFFF);
        (all.*f.set)(0);
        EXPECT_EQ(all.GetUShort(), static_cast<unsigned short>(~f.mask));
        EXPECT_EQ((all.*f.get)(), 0);
    }
}

TEST(CTranFlags, DisplayCodes) {
    struct Case {
        unsigned short flags;
        const char* text;
    };
    // The codes come in a fixed order. Most are followed by a blank, but "Or" and "Pr" are not, so
    // 0x0300 gives "OrPr".
    const Case cases[] = {
        {0x0000, ""},
        {0x00FF, ""},  // marked, last selected and bits 0-5 are not shown
        {0xC000, "P S "},
        {0x0300, "OrPr"},
        {0x2000, "C "},
        {0x1C00, "L N D "},
        {0xFFFF, "P S C L N D OrPr"},
    };
    for (const Case& c : cases) EXPECT_EQ(CTranFlags(c.flags).GetStrDisplay(), c.text) << std::hex << c.flags;
}

TEST(CTranFlags, SignedAndUnsignedWord) {
    CTranFlags suffix;
    suffix.SetSuffix(1);
    // The suffix flag is the top bit, so the same word reads as -32768 when signed and 32768 when
    // unsigned.
    EXPECT_EQ(suffix.GetSigned(), -32768);
    EXPECT_EQ(suffix.GetUShort(), 32768);
    EXPECT_EQ(CTranFlags(0x4001).GetSigned(), 0x4001);
}

TEST(CTranFlags, AddRemoveClear) {
    CTranFlags f(0x0105);  // proper name and two carried bits
    const CTranFlags change(0x4104);
    f.Add(change);
    EXPECT_EQ(f.GetUShort(), 0x4105);
    // Remove clears every bit named in the argument, including those that were set before Add:
    // 0x4105 without 0x4104 leaves 0x0001.
    f.Remove(change);
    EXPECT_EQ(f.GetUShort(), 0x0001);  // bits set before and not in the argument stay
    EXPECT_FALSE(f.IsEmpty());
    f.Clear();
    EXPECT_TRUE(f.IsEmpty());

    CTranFlags a(0x1234), b;
    b = static_cast<unsigned short>(0x1234);
    EXPECT_TRUE(a == b);
    b = CTranFlags(0x1235);
    EXPECT_FALSE(a == b);
}

}  // namespace
