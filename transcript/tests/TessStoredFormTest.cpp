/*
 * Pins the exact bytes of stored lines, groups, pages and headers, and checks that older layouts
 * still load. Expected bytes are put together by hand, compared with what Serialize writes, then
 * loaded again, and the readers return how many bytes were left over. The version passed to
 * Serialize picks the layout on load: two bytes per slot in the old versions tested, three from
 * 121, and 14 from 1000 in streams but not in archives. A byte 0xEE after a record stands for its
 * successor and shows whether a load stopped at the right place.
 */
#include "LineText.h"
#include "StoredBytes.h"
#include "model/TessStringGroup.h"

#include "afx/clock.h"

#include <gtest/gtest.h>

namespace
{

// "a", command S 0x01020304, "b"; a in font 1, b edited; paragraph start, style 5.
CTessString SampleLine()
{
    CTessString line;
    line.Append(CTessChar('a', 1, 0));
    line.AppendCommand('S', 0x01020304);
    line.Append(CTessChar('b', 0, 1));
    line.SetParagraph(1, 5);
    return line;
}

// The line header is three 32-bit values: 5 slots (two characters and three for the command), 2
// characters of text, and the paragraph word with start bit and style 5.
Bytes SampleHeader()
{
    Bytes b;
    Put32(b, 5);
    Put32(b, 2);
    Put32(b, 0x80000005u);
    return b;
}

// The three-byte slot form of SampleLine: 15 bytes.
Bytes SampleSlots3()
{
    Bytes b;
    // A slot is character, font, edited mark. The command begins with character 0 and its letter
    // in the font place; its parameter fills the next two slots low byte first, as 4, 3, 2 and 1,
    // 0, 0.
    Put(b, {'a', 1, 0, 0, 'S', 0, 4, 3, 2, 1, 0, 0, 'b', 0, 1});
    return b;
}

Bytes Int(uint32_t v)
{
    Bytes b;
    Put32(b, v);
    return b;
}

void ExpectSample(const CTessString& line, int numbered)
{
    // 16909060 is 0x01020304 in decimal.
    EXPECT_EQ(Describe(line), "a[S16909060]b");
    EXPECT_EQ(line.GetLength(), 5);
    EXPECT_EQ(line.GetTextLength(), 2);
    EXPECT_EQ(line[0].GetFontID(), 1);
    // The index operator counts text columns, so 1 names b although b sits in slot 4.
    EXPECT_EQ(line[1].IsEdited(), 1);
    EXPECT_EQ(line.GetParagraphWord(), 0x80000005u);
    EXPECT_EQ(line.IsNumberedParagraph(), numbered);
    // A loaded line has room for its 5 slots and 25 spare ones.
    EXPECT_EQ(line.GetCapacity(), 30);
}

TEST(TessStoredLine, StreamFormAt220)
{
    const Bytes golden = Cat({SampleHeader(), SampleSlots3(), Int(0)});
    // 12 bytes of header, 15 of slots and 4 for the numbered flag.
    ASSERT_EQ(golden.size(), 31u);
    const CTessString line = SampleLine();
    EXPECT_EQ(WriteToStream([&](IStream* s) { CTessString(line).Serialize(s, 220, 1); }), golden);

    CTessString back;
    EXPECT_EQ(ReadFromStream(golden, [&](IStream* s) { back.Serialize(s, 220, 0); }), 0);
    ExpectSample(back, 0);
}

TEST(TessStoredLine, NumberedFlagIsReadFrom171On)
{
    struct Case
    {
        int version;
        bool hasFlag;
    };
    // 170 and 171 sit on either side of the change. 121 and 999 are the ends of the three-byte
    // range in streams, since 120 has two bytes per slot and 1000 has full records.
    for (const Case c : {Case{121, false}, Case{170, false}, Case{171, true}, Case{220, true}, Case{999, true}})
    {
        Bytes bytes = Cat({SampleHeader(), SampleSlots3()});
        if (c.hasFlag)
            Put32(bytes, 1);
        bytes.push_back(0xEE); // the next record
        CTessString back;
        // Exactly one byte must remain. A load that expected the flag too early would run into
        // 0xEE, and one that missed it would leave 5.
        EXPECT_EQ(ReadFromStream(bytes, [&](IStream* s) { back.Serialize(s, c.version, 0); }), 1) << c.version;
        ExpectSample(back, c.hasFlag ? 1 : 0);
        CTessString fromArchive;
        EXPECT_EQ(ReadFromArchive(bytes, [&](CArchive& ar) { fromArchive.Serialize(ar, c.version); }), 1)
            << c.version;
        ExpectSample(fromArchive, c.hasFlag ? 1 : 0);
    }
}

// A full slot takes 14 bytes: character, font and edited mark, then a 4-byte character id, a
// 2-byte user id, a 4-byte time and the transmitted mark. Numbers are stored low byte first, so
// 0x0A, 0, 0, 0 is id 10.
TEST(TessStoredLine, FullRecordsAt1000KeepIdsTimesAndMarks)
{
    Bytes golden = SampleHeader();
    Put(golden, {'a', 1, 0, 0x0A, 0, 0, 0, 2, 0, 0x44, 0x33, 0x22, 0x11, 1});
    Put(golden, {0, 'S', 0, 0x0B, 0, 0, 0, 2, 0, 0x44, 0x33, 0x22, 0x11, 0});
    // The two parameter slots also take 14 bytes each, but hold the parameter in the first four
    // and zeros after it.
    Put(golden, {4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Put(golden, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Put(golden, {'b', 0, 1, 0x0C, 0, 0, 0, 2, 0, 0x45, 0x33, 0x22, 0x11, 0});
    Put32(golden, 1);
    ASSERT_EQ(golden.size(), 12u + 70u + 4u);

    CTessString line;
    EXPECT_EQ(ReadFromStream(golden, [&](IStream* s) { line.Serialize(s, 1000, 0); }), 0);
    ExpectSample(line, 1);
    EXPECT_EQ(line[0].GetUniqueID().GetCharID(), 10ul);
    EXPECT_EQ(line[0].GetUniqueID().GetUserID(), 2);
    EXPECT_EQ(line[0].Time().GetTime(), 0x11223344);
    EXPECT_EQ(line[0].GetTransmitted(), 1);
    EXPECT_EQ(line[1].GetUniqueID().GetCharID(), 12ul);
    EXPECT_EQ(line[1].Time().GetTime(), 0x11223345);
    // GetAtCommand takes a slot index, so 1 is the command here, while line[1] above was b.
    EXPECT_EQ(line.GetAtCommand(1).GetUniqueID().GetCharID(), 11ul);

    // Version 1001 stores the same bytes as 1000.
    EXPECT_EQ(WriteToStream([&](IStream* s) { line.Serialize(s, 1001, 1); }), golden);
    // The older form keeps only three bytes per slot.
    EXPECT_EQ(WriteToStream([&](IStream* s) { line.Serialize(s, 220, 1); }),
              Cat({SampleHeader(), SampleSlots3(), Int(1)}));

    const CTessString copy(line);
    CTessString again;
    ReadFromStream(WriteToStream([&](IStream* s) { CTessString(copy).Serialize(s, 1000, 1); }),
                   [&](IStream* s) { again.Serialize(s, 1000, 0); });
    // The copy constructor drops the numbered flag, so the reloaded line has 0 where the first has
    // 1. IsSame still holds because it does not look at that flag.
    EXPECT_TRUE(again.IsSame(line));
}

TEST(TessStoredLine, ThreeByteFormGetsFreshIdsAndTheCurrentTime)
{
    CManualClock clock(0x5000);
    // The scope is declared after the clock it points to, so it is destroyed first.
    CClockScope scope(&clock);
    const CTessString line = SampleLine();
    CTessString back;
    // The line was built at 0x5000. Moving the clock before the load tells a time stamped on
    // loading from one carried over.
    clock.SetNow(0x6000);
    ReadFromStream(WriteToStream([&](IStream* s) { CTessString(line).Serialize(s, 220, 1); }),
                   [&](IStream* s) { back.Serialize(s, 220, 0); });
    EXPECT_EQ(back[0].Time().GetTime(), 0x6000);
    EXPECT_NE(back[0].GetUniqueID().GetCharID(), line[0].GetUniqueID().GetCharID());
    // Text, fonts and marks agree, but the ids and times do not, and IsSame takes these into
    // account.
    EXPECT_FALSE(back.IsSame(line));
}

TEST(TessStoredLine, Version120HoldsTwoBytesPerSlotAndNoFlag)
{
    Bytes golden;
    Put32(golden, 4);
    Put32(golden, 1);
    Put32(golden, 0);
    // Each slot is character and font only: 'x' in font 2, then character 0 with K. The parameter
    // 7 fills two slots of two bytes, so its 4 bytes have no padding.
    Put(golden, {'x', 2, 0, 'K', 7, 0, 0, 0});
    ASSERT_EQ(golden.size(), 12u + 2u + 2u + 4u);
    Bytes withNext = golden;
    withNext.push_back(0xEE);

    CTessString fromStream;
    EXPECT_EQ(ReadFromStream(withNext, [&](IStream* s) { fromStream.Serialize(s, 120, 0); }), 1);
    EXPECT_EQ(Describe(fromStream), "x[K7]");
    EXPECT_EQ(fromStream[0].GetFontID(), 2);
    EXPECT_EQ(fromStream[0].IsEdited(), 0);

    CTessString fromArchive;
    EXPECT_EQ(ReadFromArchive(withNext, [&](CArchive& ar) { fromArchive.Serialize(ar, 120); }), 1);
    EXPECT_EQ(Describe(fromArchive), "x[K7]");

    // Storing always writes the current form.
    Bytes current;
    Put32(current, 4);
    Put32(current, 1);
    Put32(current, 0);
    // The same four slots now take 12 bytes, with an edited mark in each whole slot and two
    // padding bytes after the parameter. The flag follows, although version 120 was asked for.
    Put(current, {'x', 2, 0, 0, 'K', 0, 7, 0, 0, 0, 0, 0});
    Put32(current, 0);
    EXPECT_EQ(WriteToStream([&](IStream* s) { fromStream.Serialize(s, 120, 1); }), current);
    EXPECT_EQ(WriteToArchive([&](CArchive& ar) { fromStream.Serialize(ar, 120); }), current);
}

TEST(TessStoredLine, ArchiveFormIsTheThreeByteFormAtEveryVersion)
{
    const Bytes golden = Cat({SampleHeader(), SampleSlots3(), Int(0)});
    // Archives keep three bytes per slot even at 1000 and 1001, where a stream would hold full
    // records.
    for (int version : {121, 220, 1000, 1001})
    {
        EXPECT_EQ(WriteToArchive([&](CArchive& ar) { CTessString(SampleLine()).Serialize(ar, version); }), golden)
            << version;
        CTessString back;
        // Before 171 the numbered flag is not part of the record.
        EXPECT_EQ(ReadFromArchive(golden, [&](CArchive& ar) { back.Serialize(ar, version); }), version >= 171 ? 0 : 4)
            << version;
        ExpectSample(back, 0);
    }
}

// A whole command needs three slots. Here the header promises two, so the slot marked S cannot be
// followed by a parameter; it counts in the length but is not found as a command, and reading a
// parameter there would leave the array.
TEST(TessStoredLine, CommandInTheLastTwoPlacesIsAPlainSlot)
{
    // Slot count 2: a command slot with no room for its parameter.
    Bytes bytes;
    Put32(bytes, 2);
    Put32(bytes, 1);
    Put32(bytes, 0);
    Put(bytes, {'a', 0, 0, 0, 'S', 0});
    Put32(bytes, 0);
    CTessString line;
    EXPECT_EQ(ReadFromStream(bytes, [&](IStream* s) { line.Serialize(s, 220, 0); }), 0);
    EXPECT_EQ(line.GetLength(), 2);
    EXPECT_EQ(line.ToCString(), CString("a"));
    EXPECT_EQ(line.FindNextCommand('*', -1), -1);
    // Column 1 lies after the stray slot, at the end of the line, and that is where b goes in
    // below.
    EXPECT_EQ(line.CPtoAP(1), 2);
    line.Insert(1, CTessChar('b', 0, 0));
    EXPECT_EQ(line.GetTextLength(), 2);
    // An empty line still takes 12 bytes of header and 4 of flag.
    EXPECT_EQ(WriteToStream([&](IStream* s) { CTessString(MakeLine("")).Serialize(s, 220, 1); }).size(), 16u);
}

// The last argument of Serialize is the number of leading lines to store blank when writing. With
// 3, the lines "xyz" lose their text but keep start mark and style, so paragraphs and line numbers
// stay in place.
TEST(TessStoredGroup, BlankLinesKeepTheirParagraphWords)
{
    CTessStringGroup group;
    for (int i = 0; i < 4; ++i)
    {
        CTessString line(i == 3 ? "d" : "xyz", 0);
        line.SetParaPropID(static_cast<short>(10 + i));
        line.SetParagraph(i == 0, static_cast<short>(10 + i));
        group.InsertLine(i, line);
    }
    Bytes golden;
    Put32(golden, 4);
    // Each blank record is 0 slots, 0 characters, the paragraph word and flag 0. 0x8000000A is a
    // start with style 10.
    for (uint32_t word : {0x8000000Au, 11u, 12u})
    {
        Put32(golden, 0);
        Put32(golden, 0);
        Put32(golden, word);
        Put32(golden, 0);
    }
    Put32(golden, 1);
    Put32(golden, 1);
    Put32(golden, 13);
    Put(golden, {'d', 0, 0});
    Put32(golden, 0);
    EXPECT_EQ(WriteToStream([&](IStream* s) { group.Serialize(s, 220, 1, 3); }), golden);

    CTessStringGroup back;
    // The old line shows that loading replaces the contents instead of adding to them.
    back.InsertLine(0, CTessString("old", 0));
    // The 99 has no effect on load: four lines arrive and the last still has its text.
    EXPECT_EQ(ReadFromStream(golden, [&](IStream* s) { back.Serialize(s, 220, 0, 99); }), 0);
    ASSERT_EQ(back.GetNumLines(), 4);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back.GetLine(i).GetLength(), 0);
        EXPECT_EQ(back.GetLine(i).GetCapacity(), 25);
        EXPECT_EQ(back.GetParaPropID(i), 10 + i);
    }
    EXPECT_EQ(back.IsParagraph(0), 1);
    EXPECT_EQ(back.GetLine(3).ToCString(), CString("d"));
}

// A page is its line count, the line records, then page break and page style.
Bytes PageBytesV220()
{
    Bytes b;
    Put32(b, 1);
    b = Cat({b, SampleHeader(), SampleSlots3(), Int(0)});
    Put32(b, 1); // page break
    Put32(b, 3); // page style
    return b;
}

TEST(TessStoredPage, StreamAndArchiveForms)
{
    CTessPage page;
    page.InsertLine(0, SampleLine());
    page.SetPageBreak(1);
    page.SetPagePropID(3);
    const Bytes golden = PageBytesV220();
    EXPECT_EQ(WriteToStream([&](IStream* s) { page.Serialize(s, 220, 1, 0); }), golden);
    EXPECT_EQ(WriteToArchive([&](CArchive& ar) { page.Serialize(ar, 220); }), golden);

    CTessPage back;
    EXPECT_EQ(ReadFromStream(golden, [&](IStream* s) { back.Serialize(s, 220, 0, 0); }), 0);
    EXPECT_EQ(back.IsPageBreak(), 1);
    EXPECT_EQ(back.GetPagePropID(), 3);
    ExpectSample(back.GetLine(0), 0);

    CTessPage fromArchive;
    EXPECT_EQ(ReadFromArchive(golden, [&](CArchive& ar) { fromArchive.Serialize(ar, 220); }), 0);
    EXPECT_EQ(fromArchive.GetPagePropID(), 3);
}

TEST(TessStoredPage, Version5ArchiveCarriesTwoDroppedValues)
{
    Bytes bytes;
    Put32(bytes, 1);
    Put32(bytes, 2);
    Put32(bytes, 2);
    Put32(bytes, 0);
    Put(bytes, {'a', 0, 'b', 0});
    Put32(bytes, 0); // page break
    Put32(bytes, 7); // page style
    Put32(bytes, 0xAAAAAAAAu);
    Put32(bytes, 0xBBBBBBBBu);
    bytes.push_back(0xEE);
    for (int version : {5, 6})
    {
        CTessPage page;
        const long long left = ReadFromArchive(bytes, [&](CArchive& ar) { page.Serialize(ar, version); });
        // Version 5 reads the two extra values and drops them, leaving the marker byte. Version 6
        // does not expect them, so their 8 bytes and the marker remain.
        EXPECT_EQ(left, version == 5 ? 1 : 9) << version;
        EXPECT_EQ(page.GetPagePropID(), 7);
        EXPECT_EQ(page.GetLine(0).ToCString(), CString("ab"));
    }
}

TEST(TessStoredHeader, IdFromArchiveVersion8On)
{
    CTessHeader header;
    header.GetDsgRef().InsertLine(0, CTessString("h", 0));
    header.SetID(9);
    Bytes group;
    Put32(group, 1);
    Put32(group, 1);
    Put32(group, 1);
    Put32(group, 0);
    Put(group, {'h', 0, 0});
    Put32(group, 0);
    // A header is stored as its group of lines followed by the id.
    const Bytes golden = Cat({group, Int(9)});
    EXPECT_EQ(WriteToStream([&](IStream* s) { header.Serialize(s, 220, 1); }), golden);
    EXPECT_EQ(WriteToArchive([&](CArchive& ar) { header.Serialize(ar, 220); }), golden);

    CTessHeader back;
    EXPECT_EQ(ReadFromStream(golden, [&](IStream* s) { back.Serialize(s, 220, 0); }), 0);
    EXPECT_EQ(back.GetID(), 9);
    EXPECT_EQ(back.GetDsgRef().GetLine(0).ToCString(), CString("h"));

    // Version 7: two bytes per slot and no id.
    Bytes old;
    Put32(old, 1);
    Put32(old, 1);
    Put32(old, 1);
    Put32(old, 0);
    Put(old, {'h', 0});
    CTessHeader v7;
    EXPECT_EQ(ReadFromArchive(old, [&](CArchive& ar) { v7.Serialize(ar, 7); }), 0);
    // With no id in the record, the new header keeps its initial 0.
    EXPECT_EQ(v7.GetID(), 0);
    EXPECT_EQ(v7.GetDsgRef().GetLine(0).ToCString(), CString("h"));
}

} // namespace
