/*
 * Pins down how CStroke packs steno keys into a 32-bit word and how the layout codes sort those
 * keys into left, vowel and right groups. Bits 0 to 23 are keys; bits 24 to 31 are carried along
 * without counting as keys. Strokes come from Keys(), SetUINT() or raw bytes, and the resulting
 * word, count or 1/0 answer is compared with a fixed expectation. The last test instead compares
 * layout codes with each other on random strokes. Tests share only constants and helpers, so they
 * can run in any order.
 */
#include "stroke/Stroke.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

namespace {

// The layout changes how key bits are grouped, not where they are stored: bit 12 is the asterisk
// under kNormal but a left consonant under kGrandJean.
constexpr short kNormal = 0, kGrandJean = 1, kGerman = 2;

// Order and repeats do not matter because the bits are ORed: Keys({3, 14, 19}) is 0x8 | 0x4000 |
// 0x80000 = 0x84008. Numbers must lie in 0 to 31, since a shift outside the word's width is
// undefined.
CStroke Keys(std::initializer_list<int> bits) {
    CStroke s;
    UINT w = 0;
    for (int b : bits) w |= 1u << b;
    s.SetUINT(w);
    return s;
}

// Ties a getter and setter to the bit they must share, as member pointers, so one loop can
// exercise them all. The name only labels failures.
struct Accessor {
    const char* name;
    int bit;
    int (CStroke::*get)() const;
    void (CStroke::*set)(int);
};

// Covers bits 0 to 23 without gaps. Rows go byte by byte from the lowest, and from the top bit
// down inside a byte, which is why bit 15 follows bit 0.
const Accessor kAccessors[] = {
    {"Mark", 7, &CStroke::GetMark, &CStroke::SetMark},
    {"NumberBar", 6, &CStroke::GetNumberBar, &CStroke::SetNumberBar},
    {"LS", 5, &CStroke::GetLS, &CStroke::SetLS},
    {"LT", 4, &CStroke::GetLT, &CStroke::SetLT},
    {"LK", 3, &CStroke::GetLK, &CStroke::SetLK},
    {"LP", 2, &CStroke::GetLP, &CStroke::SetLP},
    {"LW", 1, &CStroke::GetLW, &CStroke::SetLW},
    {"LH", 0, &CStroke::GetLH, &CStroke::SetLH},
    {"LR", 15, &CStroke::GetLR, &CStroke::SetLR},
    {"A", 14, &CStroke::GetA, &CStroke::SetA},
    {"O", 13, &CStroke::GetO, &CStroke::SetO},
    {"Asterisk", 12, &CStroke::GetAsterisk, &CStroke::SetAsterisk},
    {"E", 11, &CStroke::GetE, &CStroke::SetE},
    {"U", 10, &CStroke::GetU, &CStroke::SetU},
    {"RF", 9, &CStroke::GetRF, &CStroke::SetRF},
    {"RR", 8, &CStroke::GetRR, &CStroke::SetRR},
    {"RP", 23, &CStroke::GetRP, &CStroke::SetRP},
    {"RB", 22, &CStroke::GetRB, &CStroke::SetRB},
    {"RL", 21, &CStroke::GetRL, &CStroke::SetRL},
    {"RG", 20, &CStroke::GetRG, &CStroke::SetRG},
    {"RT", 19, &CStroke::GetRT, &CStroke::SetRT},
    {"RS", 18, &CStroke::GetRS, &CStroke::SetRS},
    {"RD", 17, &CStroke::GetRD, &CStroke::SetRD},
    {"RZ", 16, &CStroke::GetRZ, &CStroke::SetRZ},
};

// Each setter runs on a blank word and on a full one, which catches both setting and clearing of a
// neighbour's bit.
TEST(CStroke, EveryAccessorOwnsItsBit) {
    for (const Accessor& a : kAccessors) {
        SCOPED_TRACE(a.name);
        const UINT mask = 1u << a.bit;
        CStroke s;
        (s.*a.set)(1);
        EXPECT_EQ(s.GetUINT(), mask);
        EXPECT_EQ((s.*a.get)(), 1);
        (s.*a.set)(2);  // only bit 0 of the argument counts
        // The call with 1 left the bit on, so 2 (binary 10) has to clear it. A setter that took
        // any non-zero argument as 1 would fail here.
        EXPECT_EQ(s.GetUINT(), 0u);
        (s.*a.set)(3);
        EXPECT_EQ(s.GetUINT(), mask);

        CStroke full;
        full.SetUINT(0xFFFFFFFFu);
        (full.*a.set)(0);
        EXPECT_EQ(full.GetUINT(), ~mask);
        EXPECT_EQ((full.*a.get)(), 0);
    }
}

TEST(CStroke, ConstructionAndCopy) {
    const CStroke blank;
    EXPECT_EQ(blank.GetUINT(), 0u);
    EXPECT_EQ(blank.GetTimeStamp().GetTime(), 0);
    EXPECT_EQ(blank.GetElapsed(), 0u);

    // The first four bytes load lowest first: 0x80 fills bits 0 to 7, 0x01 bits 8 to 15, 0x02 bits
    // 16 to 23 and 0xA5 the top byte. The fifth, 0xEE, must not reach the word.
    const unsigned char bytes[] = {0x80, 0x01, 0x02, 0xA5, 0xEE};
    const CStroke fromBytes(bytes);
    EXPECT_EQ(fromBytes.GetUINT(), 0xA5020180u);
    EXPECT_EQ(fromBytes.GetMark(), 1);
    EXPECT_EQ(fromBytes.GetRR(), 1);
    EXPECT_EQ(fromBytes.GetRD(), 1);

    CStroke s = Keys({3, 14, 19});
    s.SetTimeStamp(CTime32(123));
    s.SetElapsed(456);
    CStroke copy(s);
    CStroke assigned;
    assigned = s;
    // Both ways of copying must carry the times as well as the keys. Since operator== ignores
    // times, comparing with it would not notice their loss.
    for (const CStroke* c : {&copy, &assigned}) {
        EXPECT_EQ(c->GetUINT(), s.GetUINT());
        EXPECT_EQ(c->GetTimeStamp().GetTime(), 123);
        EXPECT_EQ(c->GetElapsed(), 456u);
    }
}

TEST(CStroke, EmptyInvertAndHighBits) {
    CStroke s;
    s.SetUINT(0xA5000000u);
    EXPECT_TRUE(s.IsEmpty());  // bits 24-31 are no keys
    s.Invert();
    // Only the low 24 bits flip, from 0x000000 to 0xFFFFFF, while 0xA5 stays put; a second call
    // therefore restores the starting word.
    EXPECT_EQ(s.GetUINT(), 0xA5FFFFFFu);
    s.Invert();
    EXPECT_EQ(s.GetUINT(), 0xA5000000u);

    CStroke keys = Keys({0, 12, 23});
    keys.Invert();
    keys.Invert();
    EXPECT_EQ(keys.GetUINT(), Keys({0, 12, 23}).GetUINT());
    keys.Empty();
    EXPECT_EQ(keys.GetUINT(), 0u);
}

// Equality compares the whole word, so a stroke that IsEmpty() accepts can still differ from a
// blank one through its top byte.
TEST(CStroke, EqualityIgnoresTimesButNotHighBits) {
    CStroke a = Keys({5, 14}), b = Keys({5, 14});
    a.SetTimeStamp(CTime32(1));
    b.SetTimeStamp(CTime32(99));
    b.SetElapsed(7);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.SetUINT(b.GetUINT() | 0x01000000u);
    EXPECT_TRUE(a != b);
}

// The argument's keys must be a subset of the stroke's: {3, 19} fits in {3, 14, 19}, but {3, 18}
// fails on bit 18. A stroke without keys fits trivially.
TEST(CStroke, ContainsPartialLooksAtKeyBytes) {
    const CStroke kat = Keys({3, 14, 19});
    EXPECT_TRUE(kat.ContainsPartial(CStroke()));
    EXPECT_TRUE(kat.ContainsPartial(Keys({3, 19})));
    EXPECT_TRUE(kat.ContainsPartial(kat));
    EXPECT_FALSE(kat.ContainsPartial(Keys({3, 18})));
    CStroke highOnly;
    highOnly.SetUINT(0xFF000000u);
    EXPECT_TRUE(kat.ContainsPartial(highOnly));
}

// The caller supplies the result object, and only its low three bytes are replaced. The 0x5A top
// byte must survive both calls.
TEST(CStroke, BeginningAndEndingTouchOnlyKeyBytes) {
    CStroke all;
    all.SetUINT(0x00FFFFFFu);
    struct Case {
        short layout;
        UINT beginning, ending;
    };
    // The two masks of a row are disjoint and together make 0x00FFFFFF, so a split loses no key.
    // The Normal beginning is bits 0 to 7 plus bit 15; GrandJean adds bits 11 to 14, turning 0x80
    // into 0xF8.
    const Case cases[] = {
        {kNormal, 0x000080FFu, 0x00FF7F00u},
        {kGerman, 0x000080FFu, 0x00FF7F00u},
        {kGrandJean, 0x0000F8FFu, 0x00FF0700u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        CStroke result;
        result.SetUINT(0x5A000000u);
        result.SetTimeStamp(CTime32(42));
        all.GetBeginning(result, c.layout);
        EXPECT_EQ(result.GetUINT(), 0x5A000000u | c.beginning);
        EXPECT_EQ(result.GetTimeStamp().GetTime(), 42);
        // The key bytes start full here, so GetEnding must clear what lies outside the ending and
        // cannot merely OR its part in.
        result.SetUINT(0x5A000000u | 0x00FFFFFFu);
        all.GetEnding(result, c.layout);
        EXPECT_EQ(result.GetUINT(), 0x5A000000u | c.ending);
    }
}

// Under Normal, one vowel or the pair E U is short, and the other combinations listed are long. No
// row expects both answers to be 1.
TEST(CStroke, VowelTests) {
    struct Case {
        short layout;
        CStroke stroke;
        int shortVowel, longVowel;
    };
    const Case cases[] = {
        {kNormal, Keys({14}), 1, 0},             // A
        {kNormal, Keys({13}), 1, 0},             // O
        {kNormal, Keys({11}), 1, 0},             // E
        {kNormal, Keys({10}), 1, 0},             // U
        {kNormal, Keys({11, 10}), 1, 0},         // E U
        {kNormal, Keys({11, 10, 5, 19}), 1, 0},  // other keys do not matter
        {kNormal, Keys({14, 13}), 0, 1},         // A O
        {kNormal, Keys({14, 10}), 0, 1},         // A U
        {kNormal, Keys({13, 11}), 0, 1},         // O E
        {kNormal, Keys({14, 13, 11, 10}), 0, 1},
        {kNormal, Keys({5, 12, 19}), 0, 0},      // no vowel
        {kGerman, Keys({11, 10}), 1, 0},
        {kGerman, Keys({14, 11}), 0, 1},
        {kGrandJean, Keys({10}), 0, 1},          // bit 10 alone: long only
        {kGrandJean, Keys({8}), 1, 0},
        {kGrandJean, Keys({23, 10, 11}), 1, 0},  // bits 10 and 11 do not count for short
        {kGrandJean, Keys({8, 9}), 0, 1},
        {kGrandJean, Keys({14, 13, 11}), 0, 0},  // A O E of the other layouts are no vowels here
    };
    for (const Case& c : cases) {
        // The layout is written before std::hex takes effect and so stays decimal.
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " keys " << std::hex << c.stroke.GetUINT());
        EXPECT_EQ(c.stroke.HasShortVowel(c.layout), c.shortVowel);
        EXPECT_EQ(c.stroke.HasLongVowel(c.layout), c.longVowel);
    }
}

// The three answers do not partition the keys: under GrandJean, bit 15 raises two of them and bit
// 22 none.
TEST(CStroke, ConsonantAndAsteriskTests) {
    struct Case {
        short layout;
        CStroke stroke;
        int left, right, asterisk;
    };
    const Case cases[] = {
        {kNormal, Keys({6}), 1, 0, 0},       // number bar alone
        {kNormal, Keys({7}), 1, 0, 0},       // mark alone
        {kNormal, Keys({15}), 1, 0, 0},      // R-
        {kNormal, Keys({14, 11}), 0, 0, 0},  // vowels only
        {kNormal, Keys({9}), 0, 1, 0},
        {kNormal, Keys({19}), 0, 1, 0},
        {kNormal, Keys({12}), 0, 0, 1},
        {kGerman, Keys({19}), 0, 0, 0},      // bit 19 is no right consonant in German
        {kGerman, Keys({19, 16}), 0, 1, 0},
        {kGrandJean, Keys({11}), 1, 0, 0},
        {kGrandJean, Keys({15}), 1, 0, 1},   // the GrandJean asterisk
        {kGrandJean, Keys({12}), 1, 0, 0},
        {kGrandJean, Keys({8, 9}), 0, 0, 0},
        {kGrandJean, Keys({22}), 0, 0, 0},
        {kGrandJean, Keys({21}), 0, 1, 0},
        {kGrandJean, Keys({16}), 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " keys " << std::hex << c.stroke.GetUINT());
        EXPECT_EQ(c.stroke.HasLeftConsonant(c.layout), c.left);
        EXPECT_EQ(c.stroke.HasRightConsonant(c.layout), c.right);
        EXPECT_EQ(c.stroke.HasAsterisk(c.layout), c.asterisk);
    }
}

TEST(CStroke, LeftAndRightCounts) {
    // S- T- R- A O * E U -F -T -Z
    const CStroke s = Keys({5, 4, 15, 14, 13, 12, 11, 10, 9, 19, 16});
    // S- T- R- give 3; the flag adds the vowels A O for 5. Bit 12 is left out under Normal.
    EXPECT_EQ(s.GetLeftCount(kNormal, 0), 3);
    EXPECT_EQ(s.GetLeftCount(kNormal, 1), 5);
    EXPECT_EQ(s.GetLeftCount(kGrandJean, 0), 4);  // bit 12 counts whatever the flag
    EXPECT_EQ(s.GetLeftCount(kGrandJean, 1), 6);
    // -F -T -Z give 3, and E U raise that to 5 when the flag is set.
    EXPECT_EQ(s.GetRightCount(kNormal, 0), 3);
    EXPECT_EQ(s.GetRightCount(kNormal, 1), 5);
    EXPECT_EQ(s.GetRightCount(kGerman, 1), 5);
    EXPECT_EQ(s.GetRightCount(kGrandJean, 1), 4);  // U only
}

// A one-sided bank needs the other side to be clear and its own count to reach the minimum.
// IsBothBanks drops the first demand but keeps the limits on vowels and the asterisk.
TEST(CStroke, BankTests) {
    struct Case {
        short layout;
        CStroke stroke;
        int vowels;
        int leftMin, rightMin;
        int left, right, both;
    };
    // Minimums are inclusive, and allowed vowels count toward them: {19, 11} reaches 2 on the
    // right only through E.
    const Case cases[] = {
        {kNormal, Keys({5, 14}), 0, 1, 1, 0, 0, 0},     // S- A, vowels not allowed
        {kNormal, Keys({5, 14}), 1, 1, 0, 1, 0, 1},     // S- A, vowels allowed
        {kNormal, Keys({5, 14}), 1, 3, 0, 0, 0, 0},     // count 2 below the minimum
        {kNormal, Keys({5, 4, 15}), 0, 3, 0, 1, 0, 1},
        {kNormal, Keys({5, 19}), 0, 1, 1, 0, 0, 1},     // a right key rules out the left bank
        {kNormal, Keys({5, 12}), 1, 1, 0, 0, 0, 0},     // the asterisk rules out both
        {kNormal, Keys({19, 18}), 0, 0, 2, 0, 1, 1},
        {kNormal, Keys({19, 11}), 0, 0, 1, 0, 0, 0},    // E needs vowels allowed
        {kNormal, Keys({19, 11}), 1, 0, 2, 0, 1, 1},
        {kNormal, Keys({19, 10}), 0, 0, 1, 0, 0, 0},    // U likewise
        {kNormal, Keys({19, 13}), 1, 0, 1, 0, 0, 1},    // O is on the left: no right bank
        {kNormal, Keys({}), 0, 0, 0, 1, 1, 1},
        {kGrandJean, Keys({12}), 0, 1, 0, 1, 0, 1},     // bit 12 counts on the left
        {kGrandJean, Keys({19, 11}), 0, 0, 1, 0, 1, 1}, // bit 11 is ignored on the right
        {kGrandJean, Keys({19, 10}), 0, 0, 1, 0, 0, 0},
        {kGrandJean, Keys({19, 10}), 1, 0, 2, 0, 1, 1},
        {kGerman, Keys({5, 14}), 0, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " keys " << std::hex << c.stroke.GetUINT()
                                        << " vowels " << c.vowels);
        EXPECT_EQ(c.stroke.IsLeftBank(c.layout, c.vowels, c.leftMin), c.left);
        EXPECT_EQ(c.stroke.IsRightBank(c.layout, c.vowels, c.rightMin), c.right);
        EXPECT_EQ(c.stroke.IsBothBanks(c.layout, c.vowels, c.leftMin, c.rightMin), c.both);
    }
}

// Every layout code other than 1 and 2 is the Normal layout.
TEST(CStroke, UnknownLayoutCodesActAsNormal) {
    // The fixed seed repeats the same words on each run, so a failure can be reproduced.
    std::mt19937 rng(20240701);
    for (int i = 0; i < 500; ++i) {
        CStroke s;
        s.SetUINT(rng());
        for (const short layout : {short(7), short(3), short(-1), short(1000)}) {
            // Both results start blank and go through the same calls, so GetEnding meets equal old
            // content in each.
            CStroke a, b;
            s.GetBeginning(a, kNormal);
            s.GetBeginning(b, layout);
            // ASSERT stops at the first mismatch; EXPECT could repeat one broken rule for hundreds
            // of strokes.
            ASSERT_EQ(a.GetUINT(), b.GetUINT());
            s.GetEnding(a, kNormal);
            s.GetEnding(b, layout);
            ASSERT_EQ(a.GetUINT(), b.GetUINT());
            ASSERT_EQ(s.HasAsterisk(kNormal), s.HasAsterisk(layout));
            ASSERT_EQ(s.HasLeftConsonant(kNormal), s.HasLeftConsonant(layout));
            ASSERT_EQ(s.HasRightConsonant(kNormal), s.HasRightConsonant(layout));
            ASSERT_EQ(s.HasShortVowel(kNormal), s.HasShortVowel(layout));
            ASSERT_EQ(s.HasLongVowel(kNormal), s.HasLongVowel(layout));
            for (int flag : {0, 1}) {
                ASSERT_EQ(s.GetLeftCount(kNormal, flag), s.GetLeftCount(layout, flag));
                ASSERT_EQ(s.GetRightCount(kNormal, flag), s.GetRightCount(layout, flag));
                ASSERT_EQ(s.IsLeftBank(kNormal, flag, 1), s.IsLeftBank(layout, flag, 1));
                ASSERT_EQ(s.IsRightBank(kNormal, flag, 1), s.IsRightBank(layout, flag, 1));
                ASSERT_EQ(s.IsBothBanks(kNormal, flag, 1, 1), s.IsBothBanks(layout, flag, 1, 1));
            }
        }
    }
}

}  // namespace
