/*
 * Checks ToQt and FromQt, which turn code page bytes into UTF-16 and back, on single bytes, the
 * whole byte range, unmappable characters, embedded NULs and empty text.
 */
#include "ui/text.h"

#include <gtest/gtest.h>

TEST(TextConversion, HighHalfOfTheCodePageMapsBothWays)
{
    struct Case { unsigned char byte; char16_t code; };
    const Case cases[] = {
        {0x41, u'A'},    {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x91, 0x2018},
        {0x92, 0x2019},  {0x96, 0x2013}, {0x97, 0x2014}, {0x99, 0x2122}, {0x9F, 0x0178},
        {0xA0, 0x00A0},  {0xA9, 0x00A9}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
        // Unassigned bytes keep their control code point, so they survive a round trip.
        {0x81, 0x0081},  {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
    };
    // Byte 0x80, for example, must become the one unit U+20AC and come back as 0x80.
    for (const Case& c : cases) {
        const char b = static_cast<char>(c.byte);
        const QString q = ToQt(CString(&b, 1));
        ASSERT_EQ(q.size(), 1) << int(c.byte);
        EXPECT_EQ(q.at(0).unicode(), c.code) << int(c.byte);
        const CString back = FromQt(q);
        ASSERT_EQ(back.GetLength(), 1);
        EXPECT_EQ(static_cast<unsigned char>(back[0]), c.byte);
    }
}

TEST(TextConversion, EveryByteRoundTrips)
{
    std::string all;
    // Starts at 1; the zero byte has its own test below.
    for (int i = 1; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const CString s(all);
    EXPECT_EQ(FromQt(ToQt(s)), s);
}

TEST(TextConversion, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // Greek alpha, a CJK character, and an emoji (one surrogate pair -> one '?').
    const QString q = QString::fromUtf8("a\xCE\xB1" "b\xE4\xB8\xAD" "c\xF0\x9F\x98\x80" "d");
    // The emoji takes two of q's eight UTF-16 units, so the result is seven characters long.
    EXPECT_EQ(FromQt(q), CString("a?b?c?d"));
}

TEST(TextConversion, EmbeddedNulAndEmptyText)
{
    EXPECT_TRUE(ToQt(CString()).isEmpty());
    EXPECT_TRUE(FromQt(QString()).IsEmpty());
    // The explicit length keeps all three bytes; counting up to the NUL would give 1.
    const CString withNul("a\0b", 3);
    EXPECT_EQ(ToQt(withNul).size(), 3);
    EXPECT_EQ(FromQt(ToQt(withNul)).GetLength(), 3);
}
