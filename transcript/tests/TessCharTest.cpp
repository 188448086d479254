/*
 * Checks the transcript character and its id: how ids are handed out, which classes a character
 * belongs to, when its time moves, and how it is stored. Ids come from one static counter, and new
 * ids take their user from a static current user, so tests that depend on either set it first. The
 * time tests put a manual clock in place before they build a character, which makes the stamps
 * exact.
 */
#include "model/TessChar.h"

#include "afx/clock.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{

// Derives from the id class only to reach its static counter, so a test can place it just below
// the wrap.
struct CharIdCounter : CTessCharID
{
    static void SetNext(uint32_t v) { m_dwNextCharID.store(v); }
    static unsigned long Next() { return GetNextCharID(); }
};

TEST(TessCharID, WrapNeverHandsOutNullAndGivesZeroTwice)
{
    // The counter moves on by one for each id, and 0xFFFFFFFF is the null id. When the counter
    // stands there, 0 is handed out instead; the counter then wraps to 0 and hands out 0 again.
    // Ids are therefore not unique across the wrap.
    CharIdCounter::SetNext(0xFFFFFFFDu);
    EXPECT_EQ(CharIdCounter::Next(), 0xFFFFFFFDul);
    EXPECT_EQ(CharIdCounter::Next(), 0xFFFFFFFEul);
    EXPECT_EQ(CharIdCounter::Next(), 0ul); // counter stood at the null id
    EXPECT_EQ(CharIdCounter::Next(), 0ul);
    EXPECT_EQ(CharIdCounter::Next(), 1ul);

    CharIdCounter::SetNext(0xFFFFFFFEu);
    const CTessChar a('a', 0, 0);
    const CTessChar b('b', 0, 0);
    const CTessChar c('c', 0, 0);
    EXPECT_EQ(a.GetUniqueID().GetCharID(), 0xFFFFFFFEul);
    EXPECT_EQ(b.GetUniqueID().GetCharID(), 0ul);
    EXPECT_EQ(c.GetUniqueID().GetCharID(), 0ul);
    EXPECT_FALSE(b.GetUniqueID().IsNull());
}

TEST(TessCharID, ConcurrentCharactersGetDistinctIds)
{
    // 80000 ids starting at 1000 stay far below the wrap, where 0 would come twice and spoil the
    // count.
    CharIdCounter::SetNext(1000);
    const int kThreads = 4;
    const int kEach = 20000;
    std::vector<std::vector<unsigned long>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            // Each thread appends only to its own vector, so the vectors need no lock and the id
            // counter is what is under test. The set built after the joins drops duplicates, and
            // any repeated id makes it smaller than 80000.
            for (int i = 0; i < kEach; ++i)
                ids[t].push_back(CTessCharID().GetCharID());
        });
    for (auto& th : threads)
        th.join();
    std::set<unsigned long> all;
    for (const auto& v : ids)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(TessCharID, ConstructorsAndNull)
{
    CTessCharID::SetCurUserID(7);
    const CTessCharID fresh;
    EXPECT_EQ(fresh.GetUserID(), 7);
    const CTessCharID given(42ul);
    EXPECT_EQ(given.GetCharID(), 42ul);
    EXPECT_EQ(given.GetUserID(), 7);
    CTessCharID both(42ul, static_cast<unsigned short>(3));
    // Equality covers the user as well as the number: 42 of user 3 is not 42 of user 7.
    EXPECT_FALSE(both == given);
    both.SetUserID(7);
    EXPECT_TRUE(both == given);
    both.SetNull();
    EXPECT_TRUE(both.IsNull());
    // SetNull clears the number but leaves the user in place.
    EXPECT_EQ(both.GetUserID(), 7);
    // The current user is static, so it is put back to 0 for the tests that follow.
    CTessCharID::SetCurUserID(0);
}

TEST(TessChar, ClassTests)
{
    struct Case
    {
        char c;
        int word, time, punct, terminal, breakChar, white, delim, number;
    };
    // Neighbouring classes differ on purpose: '^' is white space and a delimiter but no break, '<'
    // is a break and a delimiter but not white space, and '-' may stand in a time while ':' may
    // not.
    const std::vector<Case> cases = {
        // c    word time punct term break white delim number
        {'a', 1, 1, 0, 0, 0, 0, 0, 0},   {'7', 1, 1, 0, 0, 0, 0, 0, 1},
        {'-', 0, 1, 1, 1, 1, 0, 0, 0},   {':', 0, 0, 1, 1, 0, 0, 0, 0},
        {'\'', 1, 1, 0, 0, 0, 0, 0, 0},  {' ', 0, 0, 0, 0, 1, 1, 1, 0},
        {'^', 0, 0, 0, 0, 0, 1, 1, 0},   {'>', 0, 0, 0, 0, 1, 1, 1, 0},
        {'<', 0, 0, 0, 0, 1, 0, 1, 0},   {'&', 1, 1, 0, 0, 0, 0, 0, 0},
        {',', 0, 0, 1, 0, 0, 0, 0, 0},   {'$', 1, 1, 0, 0, 0, 0, 0, 1},
        {'\xFF', 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& k : cases)
    {
        const CTessChar c(k.c, 0, 0);
        EXPECT_EQ(c.IsWordChar(), k.word) << k.c;
        EXPECT_EQ(c.IsTimeChar(), k.time) << k.c;
        EXPECT_EQ(c.IsPunct(), k.punct) << k.c;
        EXPECT_EQ(c.IsTerminalPunct(), k.terminal) << k.c;
        EXPECT_EQ(c.IsBreakChar(), k.breakChar) << k.c;
        EXPECT_EQ(c.IsWhitespace(), k.white) << k.c;
        EXPECT_EQ(c.IsWordDelimeter(), k.delim) << k.c;
        EXPECT_EQ(c.IsNumber(), k.number) << k.c;
    }
    EXPECT_EQ(CTessChar('|', 0, 0).IsWordOrConflictChar(), 1);
    EXPECT_EQ(CTessChar('#', 0, 0).IsTransposableChar(), 1);
    EXPECT_EQ(CTessChar('#', 0, 0).IsWordOrConflictChar(), 0);
    EXPECT_EQ(CTessChar(',', 0, 0).IsNumberOrComma(), 1);
    EXPECT_EQ(CTessChar('"', 0, 0).IsPostPunct(), 1);
    EXPECT_EQ(CTessChar('?', 0, 0).IsCapPunct(), 1);
    EXPECT_EQ(CTessChar(';', 0, 0).IsNonterminalPunct(), 1);
    EXPECT_EQ(CTessChar().IsCommand(), 1);
    EXPECT_EQ(CTessChar('\xFF', 0, 0).IsEOL(), 1);
}

TEST(TessChar, IndexSeparators)
{
    struct Case
    {
        char c;
        int inNumber;
        int hard;
        int expected;
    };
    // Comma, point and colon separate index words only outside a number. For '^' outside a number
    // the result is the hard argument itself, so 5 comes back as 5 and not as 1.
    const std::vector<Case> cases = {
        {',', 1, 0, 0}, {'.', 1, 0, 0}, {':', 1, 0, 0}, {',', 0, 0, 1}, {'.', 0, 0, 1}, {':', 0, 0, 1},
        {'^', 0, 5, 5}, {'^', 1, 0, 0}, {'-', 0, 0, 0}, {'&', 0, 0, 1}, {'*', 0, 0, 0}, {' ', 1, 0, 1},
        {'\xFF', 0, 0, 1}, {'\'', 0, 0, 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(CTessChar(k.c, 0, 0).IsIndexChar(k.inNumber, k.hard), k.expected) << k.c << k.inNumber;
}

TEST(TessChar, TimesOfSetCharAssignmentAndFont)
{
    CManualClock clock(5000);
    CClockScope scope(&clock);
    CTessChar c('a', 1, 0);
    c.SetTransmitted(1);
    EXPECT_EQ(c.Time().GetTime(), 5000);
    clock.SetNow(6000);
    c.SetChar('b');
    // SetChar clears the transmitted mark but keeps the old time, although the clock has moved on
    // to 6000.
    EXPECT_EQ(c.Time().GetTime(), 5000);
    EXPECT_EQ(c.GetTransmitted(), 0);
    c.SetTransmitted(0x101);
    // Bits above the low byte are not kept: 0x101 reads back as 1.
    EXPECT_EQ(c.GetTransmitted(), 1);
    // Assigning a plain char stamps the time even here, where the character is already 'b'.
    c = 'b';
    EXPECT_EQ(c.Time().GetTime(), 6000);
    EXPECT_EQ(c.GetTransmitted(), 0);
    clock.SetNow(7000);
    // The second argument decides whether a font change counts as a change in time.
    c.SetFontID(4, false);
    EXPECT_EQ(c.Time().GetTime(), 6000);
    c.SetFontID(5, true);
    EXPECT_EQ(c.Time().GetTime(), 7000);
    EXPECT_EQ(c.GetFontID(), 5);
}

TEST(TessChar, Comparisons)
{
    const CTessChar a('a', 1, 0);
    CTessChar sameButFont = a;
    sameButFont.SetFontID(2, false);
    EXPECT_FALSE(a == sameButFont);
    EXPECT_TRUE(a.CompareIgnoringFontId(sameButFont));
    // Built from the same values, but with an id of its own, which is enough to make it unequal.
    const CTessChar other('a', 1, 0);
    EXPECT_FALSE(a == other);
    EXPECT_TRUE(a.CompareIgnoringUniqueIdAndTime(other));
    // A copy keeps the id, and the edited and transmitted marks take no part in equality.
    CTessChar edited = a;
    edited.SetEdited(1);
    edited.SetTransmitted(1);
    EXPECT_TRUE(a == edited);
}

TEST(TessChar, StoredFormsKeepIdAndTime)
{
    CManualClock clock(5000);
    CClockScope scope(&clock);
    // Stream form.
    CTessChar c('x', 3, 1);
    CMemStream* out = new CMemStream;
    c.Serialize(out, 220, 1);
    // Three bytes per character from version 121 on: character, font, edited mark.
    EXPECT_EQ(out->Data(), (std::vector<BYTE>{'x', 3, 1}));

    CTessChar target('q', 9, 0);
    target.SetEdited(7);
    const unsigned long id = target.GetUniqueID().GetCharID();
    CMemStream* v120 = new CMemStream(std::vector<BYTE>{'y', 2});
    target.Serialize(v120, 120, 0);
    EXPECT_EQ(target.GetChar(), 'y');
    EXPECT_EQ(target.GetFontID(), 2);
    EXPECT_EQ(target.IsEdited(), 7); // two bytes per character up to 120
    EXPECT_EQ(target.GetUniqueID().GetCharID(), id);

    CMemStream* shortStream = new CMemStream(std::vector<BYTE>{'z', 2});
    // Version 121 needs a third byte that is not there. The character stays 'y' although 'z' could
    // be read, so nothing may be assigned until the whole record is in.
    EXPECT_THROW(target.Serialize(shortStream, 121, 0), CArchiveException);
    EXPECT_EQ(target.GetChar(), 'y');
    out->Release();
    v120->Release();
    shortStream->Release();

    // Archive form.
    CMemFile file;
    {
        // The inner block destroys the archive, which flushes its buffer into the file before the
        // file is rewound.
        CArchive ar(&file, CArchive::store);
        c.Serialize(ar, 220);
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    CTessChar back('q', 0, 0);
    back.Serialize(in, 221);
    EXPECT_EQ(back.GetChar(), 'x');
    EXPECT_EQ(back.GetFontID(), 3);
    EXPECT_EQ(back.IsEdited(), 1);
}

TEST(TessChar, ParameterBytesOverlayTheFirstFourRecordBytes)
{
    CTessChar slot('a', 1, 2);
    slot.GetUniqueID().SetCharID(0xAABBCCDDul);
    // The value lies over the record low byte first: 0x44 is the character, 0x33 the font, 0x22
    // the edited mark, and 0x11 replaces the low byte of the id. Setting parameters thus changes
    // the id of the slot, from 0xAABBCCDD to 0xAABBCC11.
    slot.SetParamBytes(0x11223344);
    EXPECT_EQ(slot.GetChar(), '\x44');
    EXPECT_EQ(slot.GetFontID(), 0x33);
    EXPECT_EQ(slot.IsEdited(), 0x22);
    EXPECT_EQ(slot.GetUniqueID().GetCharID(), 0xAABBCC11ul);
    EXPECT_EQ(slot.GetParamBytes(), 0x11223344);
}

} // namespace
