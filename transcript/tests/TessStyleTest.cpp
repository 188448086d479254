// Paragraph and page styles: values, derived values and stored records.
#include "StoredBytes.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"

#include "afx/clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace
{

// Builds the stream form of a text: a 32-bit count, then the characters without their closing
// zero. Text("c") is five bytes, a count of 1 and the letter.
Bytes Text(const char* s)
{
    Bytes b;
    const uint32_t n = static_cast<uint32_t>(std::strlen(s));
    Put32(b, n);
    b.insert(b.end(), s, s + n);
    return b;
}

// Builds the archive form of a text, whose count is a single byte, so ArText("c") is two bytes.
// The cast keeps only the low eight bits of the length, so this form suits short texts only.
Bytes ArText(const char* s)
{
    Bytes b;
    b.push_back(static_cast<BYTE>(std::strlen(s)));
    b.insert(b.end(), s, s + std::strlen(s));
    return b;
}

// Writes four bytes for each value. The cast to unsigned keeps the bit pattern, so -1 goes out as
// four FF bytes; the negative tab count further down depends on that.
Bytes Ints(std::initializer_list<int32_t> v)
{
    Bytes b;
    for (int32_t x : v)
        Put32(b, static_cast<uint32_t>(x));
    return b;
}

// --- Paragraph styles -------------------------------------------------------------------------

TEST(TessParaProp, Defaults)
{
    // The clock is fixed before the style is built because the constructor stamps the modified
    // time from it. Built first, the style would carry another time than 777000.
    CManualClock clock(777000);
    CClockScope scope(&clock);
    CTessParaProp p;
    EXPECT_EQ(p.GetName(), "");
    EXPECT_EQ(p.GetSpacing(), 2);
    EXPECT_EQ(p.GetJustify(), 0);
    EXPECT_EQ(p.GetNumTabs(), 0);
    EXPECT_EQ(p.GetFontID(), 0);
    EXPECT_EQ(p.IsUserDefined(), 1);
    EXPECT_EQ(p.GetModifiedTime().GetTime(), 777000);
}

TEST(TessParaProp, TabStops)
{
    CTessParaProp p;
    // The result is no success flag: 720 and 1000 return 0 and are stored all the same. In the
    // cases here it is 1 when no stored stop lies beyond the one given, and 0 when one does.
    EXPECT_EQ(p.SetTab(1440), 1);  // the first stop
    EXPECT_EQ(p.SetTab(720), 0);
    EXPECT_EQ(p.SetTab(1000), 0);  // between them
    EXPECT_EQ(p.SetTab(1440), 1);  // already there: nothing changes
    ASSERT_EQ(p.GetNumTabs(), 3);
    EXPECT_EQ(p.GetTab(0), 720);
    EXPECT_EQ(p.GetTab(1), 1000);
    EXPECT_EQ(p.GetTab(2), 1440);
    // The search is strict: a position that sits on a stop gets the stop after it, not itself.
    EXPECT_EQ(p.GetNextTab(1000), 1440);
    // Beyond the last stop the answer still advances. 1440 gives 2160, which is 720 further on,
    // though no such stop is stored.
    EXPECT_EQ(p.GetNextTab(1440), 2160);
    EXPECT_EQ(p.GetNextTab(0), 720);
    EXPECT_TRUE(p.IsTab(1000));
    EXPECT_FALSE(p.IsTab(1001));
    // The index counts the sorted stops, so 1 removes 1000 and 1440 moves down into its place.
    // Indexes outside the list are ignored here, whereas GetTab throws for them.
    p.RemoveTab(1);
    p.RemoveTab(5);
    p.RemoveTab(-1);
    EXPECT_EQ(p.GetNumTabs(), 2);
    EXPECT_EQ(p.GetTab(1), 1440);
    EXPECT_THROW(p.GetTab(2), CInvalidArgException);

    // A full list refuses a new stop silently.
    p.ResetTabs();
    // Fills the list with 100, 200 and so on up to 3000, which is 30 stops.
    for (int i = 0; i < CTessParaProp::MaxTabs; ++i)
        p.SetTab(100 * (i + 1));
    // A stop at 50 would sort to the front, so the first stop still being 100 shows that nothing
    // was inserted or pushed out.
    EXPECT_EQ(p.SetTab(50), 0);
    EXPECT_EQ(p.GetNumTabs(), 30);
    EXPECT_EQ(p.GetTab(0), 100);
    EXPECT_EQ(p.SetTab(3000), 1);
}

TEST(TessParaProp, TextsAndComparisons)
{
    CTessParaProp p;
    // Read without an argument, the text loses its brace groups, braces included; read with 1 it
    // comes back as it was set. The second text checks groups at the start and two in a row.
    p.SetStyleChangeText("Q.{x}>");
    EXPECT_EQ(p.GetStyleChangeText(), "Q.>");
    EXPECT_EQ(p.GetStyleChangeText(1), "Q.{x}>");
    p.SetStyleChangeText("{a}B{c}{d}E");
    EXPECT_EQ(p.GetStyleChangeText(), "BE");

    p.SetJustify(1);
    // The indent is stored although the getter reports 0 while justify is 1. Setting justify back
    // to 0 brings the 720 out again, so the getter masks the value and does not erase it.
    p.SetFirstLineIndent(720);
    EXPECT_EQ(p.GetFirstLineIndent(), 0);
    p.SetJustify(0);
    EXPECT_EQ(p.GetFirstLineIndent(), 720);

    for (const char* name : {"Exhibit Index", "Objection Index", "Examination Index"})
    {
        p.SetName(name);
        EXPECT_TRUE(p.IsIndexParagraph());
    }
    // The three index names are compared with regard to case, so the lower-case spelling is an
    // ordinary paragraph.
    p.SetName("exhibit index");
    EXPECT_FALSE(p.IsIndexParagraph());

    // The copy then differs in name, user-defined flag and modified time, and the comparison must
    // pass over all three. One extra tab stop is enough to make the styles differ.
    CTessParaProp q(p);
    q.SetName("Other");
    q.SetUserDefined(0);
    q.SetModifiedTime(CTime32(5));
    EXPECT_TRUE(p.IsSameNoName(q));
    q.SetTab(99);
    EXPECT_FALSE(p.IsSameNoName(q));
}

CTessParaProp SampleStyle()
{
    CTessParaProp p;
    p.SetName("Question");
    // With justify set to 1 below, GetFirstLineIndent would report 0 for this style, yet the
    // records carry the stored 720.
    p.SetFirstLineIndent(720);
    p.SetLeftMargin(10);
    p.SetRightMargin(20);
    p.SetSpacing(1);
    p.SetJustify(1);
    p.SetFontID(3);
    p.SetTab(1440);
    p.SetTab(2880);
    p.SetStyleChangeText("Q.>");
    p.SetContinuationText("c");
    p.SetDefaultPunctText("?");
    // Four different bytes, so a wrong byte order in the stored time would show.
    p.SetModifiedTime(CTime32(0x01020304));
    return p;
}

// Name, five integers, a one-byte font id, the tab count with its stops, then three texts: 9 + 20
// + 1 + 12 + 4 + 2 + 2 = 50 bytes. The modified time has no place in this form.
Bytes SampleStyleArchive()
{
    return Cat({ArText("Question"), Ints({720, 10, 20, 1, 1}), Bytes{3}, Ints({2, 1440, 2880}), ArText("Q.>"),
                ArText("c"), ArText("?")});
}

// Same field order as the archive form, but with four-byte text counts and the modified time as
// the last four bytes, 66 bytes in all. Other tests cut bytes off the end and rely on the time
// being there.
Bytes SampleStyleStream()
{
    return Cat({Text("Question"), Ints({720, 10, 20, 1, 1}), Bytes{3}, Ints({2, 1440, 2880}), Text("Q.>"), Text("c"),
                Text("?"), Ints({0x01020304})});
}

// The name needs its own check because IsSameNoName skips it. That comparison skips the modified
// time too, so the helper also serves archive records, and a test that cares about the time must
// check it separately.
void ExpectSampleStyle(const CTessParaProp& p)
{
    EXPECT_EQ(p.GetName(), "Question");
    EXPECT_TRUE(p.IsSameNoName(SampleStyle()));
}

TEST(TessParaProp, RecordsMatchHandAssembledBytes)
{
    CTessParaProp p = SampleStyle();
    EXPECT_EQ(WriteToArchive([&](CArchive& ar) { p.Serialize(ar, 220); }), SampleStyleArchive());
    // The last argument gives the direction: 1 writes the style and 0 reads into it. The archive
    // form takes no such argument.
    EXPECT_EQ(WriteToStream([&](IStream* s) { p.Serialize(s, 1001, 1); }), SampleStyleStream());

    CTessParaProp a;
    // Written at 220 but read at 46, the first version whose archive holds the three texts; 45 is
    // tried in the next test.
    EXPECT_EQ(ReadFromArchive(SampleStyleArchive(), [&](CArchive& ar) { a.Serialize(ar, 46); }), 0);
    ExpectSampleStyle(a);

    CTessParaProp s;
    // Written at 1001 but read at 1000, the first version whose stream holds the time.
    EXPECT_EQ(ReadFromStream(SampleStyleStream(), [&](IStream* st) { s.Serialize(st, 1000, 0); }), 0);
    ExpectSampleStyle(s);
    EXPECT_EQ(s.GetModifiedTime().GetTime(), 0x01020304);
}

TEST(TessParaProp, VersionGates)
{
    // Reading a stream without a stored time takes the time from the clock, so the clock has to be
    // fixed for the result to be known.
    CManualClock clock(4242);
    CClockScope scope(&clock);
    // Archive below 46: no texts; the receiving style keeps its own.
    const Bytes noTexts = Cat({ArText("Question"), Ints({720, 10, 20, 1, 1}), Bytes{3}, Ints({2, 1440, 2880})});
    CTessParaProp a;
    // Values that differ from the usual sample ones, so that texts left alone can be told from
    // texts cleared or read.
    a.SetStyleChangeText("keep");
    a.SetDefaultPunctText("!");
    EXPECT_EQ(ReadFromArchive(noTexts, [&](CArchive& ar) { a.Serialize(ar, 45); }), 0);
    EXPECT_EQ(a.GetStyleChangeText(), "keep");
    EXPECT_EQ(a.GetDefaultPunctText(), "!");
    EXPECT_EQ(a.GetTab(1), 2880);

    // Stream below 1000: no time; the style is stamped now.
    Bytes noTime = SampleStyleStream();
    // The time is the last field, so dropping four bytes gives exactly the older record. The same
    // bytes then serve as the expected output when writing at 220.
    noTime.erase(noTime.end() - 4, noTime.end());
    CTessParaProp s;
    EXPECT_EQ(ReadFromStream(noTime, [&](IStream* st) { s.Serialize(st, 220, 0); }), 0);
    EXPECT_EQ(s.GetModifiedTime().GetTime(), 4242);
    // and written below 1000 without it.
    CTessParaProp w = SampleStyle();
    EXPECT_EQ(WriteToStream([&](IStream* st) { w.Serialize(st, 220, 1); }), noTime);
}

TEST(HostileParaPropRecord, TooManyTabsAndLongTextsAreRefused)
{
    // Each refused record is read into a copy of this style, which must come out unchanged.
    const CTessParaProp before = SampleStyle();
    const Bytes stream = SampleStyleStream();
    const Bytes archive = SampleStyleArchive();
    // The first case supplies all 124 bytes of its 31 stops, one stop more than a style can hold.
    // In the text case the 0 is the tab count and 0x7FFFFFFF is the length claimed by the text
    // after it, of which one character exists.
    const struct
    {
        const char* what;
        Bytes bytes;
        bool archive;
    } cases[] = {
        {"31 tab stops", Cat({Text("x"), Ints({0, 0, 0, 1, 0}), Bytes{0}, Ints({31}), Bytes(31 * 4, 0)}), false},
        {"negative tab count", Cat({Text("x"), Ints({0, 0, 0, 1, 0}), Bytes{0}, Ints({-1})}), false},
        {"text past the end", Cat({Text("x"), Ints({0, 0, 0, 1, 0}), Bytes{0}, Ints({0, 0x7FFFFFFF}), Bytes{'a'}}), false},
        {"short", Bytes(stream.begin(), stream.end() - 1), false},
        {"archive tab count", Cat({ArText("x"), Ints({0, 0, 0, 1, 0}), Bytes{0}, Ints({1000})}), true},
        {"archive short", Bytes(archive.begin(), archive.end() - 1), true},
    };
    // The archive flag picks the reader, since the two forms differ in their text counts and a
    // record means something else in the other one.
    for (const auto& c : cases)
    {
        CTessParaProp p = before;
        if (c.archive)
            EXPECT_THROW(ReadFromArchive(c.bytes, [&](CArchive& ar) { p.Serialize(ar, 220); }), CArchiveException)
                << c.what;
        else
            EXPECT_THROW(ReadFromStream(c.bytes, [&](IStream* s) { p.Serialize(s, 1001, 0); }), CArchiveException)
                << c.what;
        // In several cases the name "x" and the integers are well formed and come before the bad
        // count. The style must still be the sample, so fields read before the failure may not
        // reach it.
        ExpectSampleStyle(p);
    }
}

// --- Page styles ------------------------------------------------------------------------------

TEST(TessPageProp, DerivedValues)
{
    CTessPageProp p;
    // The largest number of printed lines is twice the lines per page, 2 x 25 = 50.
    EXPECT_EQ(p.GetLinesPerPage(), 25);
    EXPECT_EQ(p.GetMaxPrintLines(), 50);
    EXPECT_EQ(p.GetHeaderHeight(), 720);
    EXPECT_EQ(p.GetFooterHeight(), 720);
    // The 12240 is what is left of 15840 after 3600 for the default margins, and 49 is one less
    // than the 50 printed lines. The quotient, 249.8, is cut down to 249.
    EXPECT_EQ(p.GetPrintLineHeight(15840), 249);  // 12240 / 49
    // At 3600 nothing is left to divide, and at 3000 the remainder is negative. Both give 0, never
    // a negative height.
    EXPECT_EQ(p.GetPrintLineHeight(3600), 0);
    EXPECT_EQ(p.GetPrintLineHeight(3000), 0);
    p.SetLinesPerPage(0);
    p.SetTextStartLine(1);  // one half line: 2 x 1 - 3 < 1
    EXPECT_EQ(p.GetPrintLineHeight(15840), 0);

    CTessPageProp s;
    s.SetSkipLines(5);
    for (int line : {5, 10, 15, 0})
        EXPECT_TRUE(s.ShouldShowLineNumber(line)) << line;
    EXPECT_FALSE(s.ShouldShowLineNumber(7));
    s.SetShowLineNumbers(0);
    EXPECT_FALSE(s.ShouldShowLineNumber(10));
    // A skip value below 1 is taken as 1: every line.
    for (int skip : {0, -3})
    {
        CTessPageProp z;
        z.SetSkipLines(skip);
        EXPECT_TRUE(z.ShouldShowLineNumber(7));
        // The correction is made only when deciding what to show; the stored value keeps what was
        // set.
        EXPECT_EQ(z.GetSkipLines(), skip);
    }
    EXPECT_FALSE(p.IsTextNumber());
    // Whether the page number is a text follows from the text itself: empty means no, anything
    // else yes.
    p.SetPageNumText("A-1");
    EXPECT_TRUE(p.IsTextNumber());
}

CTessPageProp SamplePage()
{
    CTessPageProp p;
    // A running number gives each plain integer its own value, so two swapped fields show up in a
    // record. A setter added or moved among these shifts all later values, and both byte lists
    // below must follow. Skip lines stay at the default because the page record does not carry
    // them.
    int v = 100;
    p.SetPageGutter(v++);
    p.SetPageLeftMargin(v++);
    p.SetPageRightMargin(v++);
    p.SetHeaderTop(v++);
    p.SetHeaderBottom(v++);
    p.SetTextTop(v++);
    p.SetTextBottom(v++);
    p.SetFooterTop(v++);
    p.SetFooterBottom(v++);
    p.SetLineNumberPos(v++);
    p.SetLinesPerPage(v++);
    p.SetShowLineNumbers(v++);
    p.SetLineNumberFontID(7);
    p.SetShowPageNumbers(v++);
    p.SetPageNumberYPos(v++);
    p.SetPageNumberXPos(v++);
    p.SetPageNumberXPosFrom(v++);
    p.SetNewPageNumber(v++);
    p.SetPageNumberFontID(8);
    p.SetShowBorder(v++);
    p.SetBorderWidth(v++);
    p.SetBorderRect(CRect(1, 2, 3, 4));
    p.SetBorderStyle(v++);
    p.SetBorderColor(0x00ABCDEF);
    p.SetShowTimeStamp(v++);
    p.SetTimeStampWhere(v++);
    p.SetTimeStampXPos(v++);
    p.SetTimeStampYPos(v++);
    p.SetTimeStampFormat(v++);
    p.SetTimeStampFontID(9);
    p.SetShowFooter(v++);
    p.SetWitnessLines(v++);
    p.SetHeaderOnLine1(v++);
    p.SetTextStartLine(v++);
    p.SetPageNumText("T");
    p.SetLineSpacing(v++);
    p.SetTimeStampLines(v++);
    p.SetPageNumPrefix("P-");
    return p;
}

// Values 100... in the order the setters above give them.
Bytes SamplePageArchive()
{
    // 103 and 104, the header top and bottom, are missing from this form. The time stamp's x
    // position, 122, comes before its y position, 123.
    return Cat({Ints({100, 101, 102, 105, 106, 107, 108, 109, 110, 111}), Bytes{7}, Ints({112, 113, 114, 115, 116}),
                Bytes{8}, Ints({117, 118, 1, 2, 3, 4, 119, 0x00ABCDEF, 120, 121, 122, 123, 124}), Bytes{9},
                Ints({125, 126, 127, 128}), ArText("T"), Ints({129, 130}), ArText("P-")});
}

// Differs from the archive form in three ways: the header edges 103 and 104 are present, the time
// stamp's y position 123 precedes its x position 122, and texts have four-byte counts.
Bytes SamplePageStream()
{
    return Cat({Ints({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}), Bytes{7},
                Ints({112, 113, 114, 115, 116}), Bytes{8},
                Ints({117, 118, 1, 2, 3, 4, 119, 0x00ABCDEF, 120, 121, 123, 122, 124}), Bytes{9},
                Ints({125, 126, 127, 128}), Text("T"), Ints({129, 130}), Text("P-")});
}

TEST(TessPageProp, RecordsMatchHandAssembledBytes)
{
    CTessPageProp p = SamplePage();
    EXPECT_EQ(WriteToArchive([&](CArchive& ar) { p.Serialize(ar, 220); }), SamplePageArchive());
    EXPECT_EQ(WriteToStream([&](IStream* s) { p.Serialize(s, 220, 1); }), SamplePageStream());

    CTessPageProp a;
    EXPECT_EQ(ReadFromArchive(SamplePageArchive(), [&](CArchive& ar) { a.Serialize(ar, 122); }), 0);
    CTessPageProp expectA = SamplePage();
    // The header edges are copied from the style just read, so the comparison covers only what the
    // archive holds. The check after it shows that the read left the header top at its default,
    // 1440.
    expectA.SetHeaderTop(a.GetHeaderTop());  // not in the archive record
    expectA.SetHeaderBottom(a.GetHeaderBottom());
    EXPECT_TRUE(a == expectA);
    EXPECT_EQ(a.GetHeaderTop(), 1440);

    CTessPageProp s;
    EXPECT_EQ(ReadFromStream(SamplePageStream(), [&](IStream* st) { s.Serialize(st, 220, 0); }), 0);
    EXPECT_TRUE(s == SamplePage());

    // Skip lines travel alone.
    CTessPageProp k;
    k.SetSkipLines(5);
    // Skip lines have a record of their own, a single 32-bit value, written and read by a separate
    // call.
    const Bytes skip = WriteToStream([&](IStream* st) { k.SerializeSkipLines(st, 1); });
    EXPECT_EQ(skip, Ints({5}));
    CTessPageProp back;
    ReadFromStream(skip, [&](IStream* st) { back.SerializeSkipLines(st, 0); });
    EXPECT_EQ(back.GetSkipLines(), 5);
}

TEST(TessPageProp, ArchiveVersionGates)
{
    // The 115 bytes used below are 10 integers, a font byte, 5 integers, a font byte, 13 integers
    // and a font byte: 28 x 4 + 3.
    const Bytes full = SamplePageArchive();
    // 115 bytes up to the time-stamp font id.
    const size_t kThroughFont = 115;
    // Version 5: nothing after the time stamp font id; show footer 1, witness lines 0.
    {
        CTessPageProp p;
        // Each preset differs from what the read should leave. Show footer and witness lines are
        // reset to fixed values when the record lacks them, while line spacing keeps the 33 it
        // had.
        p.SetShowFooter(0);
        p.SetWitnessLines(9);
        p.SetLineSpacing(33);
        EXPECT_EQ(ReadFromArchive(Bytes(full.begin(), full.begin() + kThroughFont),
                                  [&](CArchive& ar) { p.Serialize(ar, 5); }),
                  0);
        EXPECT_EQ(p.GetShowFooter(), 1);
        EXPECT_EQ(p.GetWitnessLines(), 0);
        EXPECT_EQ(p.GetLineSpacing(), 33);
        EXPECT_EQ(p.GetTimeStampFontID(), 9);
    }
    // Each gate reads exactly its bytes; below 87 the bottom bands are converted.
    const struct
    {
        // Most rows sit on either side of a version at which a field was added: witness lines at
        // 46, the two integers and the page number text at 78, line spacing at 86, time stamp
        // lines at 89 and the prefix at 122. The byte count grows by exactly those fields, so 85
        // adds 8 for the integers and 2 for "T". Where a field is missing, its default is
        // expected: 72, 5 or an empty prefix.
        int version;
        size_t bytes;
        int lineSpacing;
        int timeStampLines;
        const char* prefix;
    } gates[] = {
        {45, kThroughFont + 4, 72, 5, ""},
        {77, kThroughFont + 8, 72, 5, ""},
        {85, kThroughFont + 8 + 8 + 2, 72, 5, ""},
        {86, kThroughFont + 8 + 8 + 2 + 4, 129, 5, ""},
        {88, kThroughFont + 8 + 8 + 2 + 4, 129, 5, ""},
        {89, kThroughFont + 8 + 8 + 2 + 8, 129, 130, ""},
        {121, kThroughFont + 8 + 8 + 2 + 8, 129, 130, ""},
        {122, full.size(), 129, 130, "P-"},
    };
    for (const auto& g : gates)
    {
        CTessPageProp p;
        EXPECT_EQ(ReadFromArchive(Bytes(full.begin(), full.begin() + static_cast<long>(g.bytes)),
                                  [&](CArchive& ar) { p.Serialize(ar, g.version); }),
                  0)
            << g.version;
        EXPECT_EQ(p.GetLineSpacing(), g.lineSpacing) << g.version;
        EXPECT_EQ(p.GetTimeStampLines(), g.timeStampLines) << g.version;
        EXPECT_EQ(p.GetPageNumPrefix(), g.prefix) << g.version;
        EXPECT_EQ(p.GetWitnessLines(), g.version >= 46 ? 126 : 0) << g.version;
        // Old records measure these three edges from the top of a page 15840 high, so a stored 106
        // becomes 15734. The other edges are not converted.
        const bool converted = g.version < 87;
        EXPECT_EQ(p.GetTextBottom(), converted ? 15840 - 106 : 106) << g.version;
        EXPECT_EQ(p.GetFooterTop(), converted ? 15840 - 107 : 107) << g.version;
        EXPECT_EQ(p.GetFooterBottom(), converted ? 15840 - 108 : 108) << g.version;
        EXPECT_EQ(p.GetPageNumText(), g.version >= 78 ? "T" : "") << g.version;
    }
}

TEST(TessPageProp, TopMeasuredBottomsBecomeBottomMeasured)
{
    CTessPageProp p;
    // Far enough from the middle of the page that the two ways of measuring cannot be confused:
    // 15840 - 14400 = 1440.
    p.SetTextBottom(14400);
    const Bytes rec = WriteToArchive([&](CArchive& ar) { p.Serialize(ar, 220); });
    // Up to the line spacing: the empty prefix (1 byte) and the time stamp lines (4) cut off.
    const Bytes upTo86(rec.begin(), rec.end() - 5);
    // Both styles read the same bytes, so the version number alone accounts for the difference.
    CTessPageProp at86, at87;
    ReadFromArchive(upTo86, [&](CArchive& ar) { at86.Serialize(ar, 86); });
    ReadFromArchive(upTo86, [&](CArchive& ar) { at87.Serialize(ar, 87); });
    EXPECT_EQ(at86.GetTextBottom(), 1440);
    EXPECT_EQ(at87.GetTextBottom(), 14400);
}

TEST(HostilePageProp, ShortRecordsAndLongTextsChangeNothing)
{
    const CTessPageProp before = SamplePage();
    const Bytes stream = SamplePageStream();
    const Bytes archive = SamplePageArchive();
    Bytes longText = stream;
    // The page number text's count follows 34 32-bit fields and the three font bytes: make it huge.
    const size_t at = 4 * 34 + 3;
    // With the low byte first these four bytes make 0x7FFFFFFF, the largest positive 32-bit count,
    // so a reader that tests only for negative counts would not stop it.
    longText[at] = 0xFF;
    longText[at + 1] = 0xFF;
    longText[at + 2] = 0xFF;
    longText[at + 3] = 0x7F;
    for (const Bytes& bad : {Bytes(stream.begin(), stream.end() - 1), longText})
    {
        CTessPageProp p = before;
        EXPECT_THROW(ReadFromStream(bad, [&](IStream* s) { p.Serialize(s, 220, 0); }), CArchiveException);
        EXPECT_TRUE(p == before);
    }
    CTessPageProp p = before;
    // Fifty bytes are ten integers, the first font id, two more integers and one byte of the next,
    // so the record breaks off inside a number.
    EXPECT_THROW(ReadFromArchive(Bytes(archive.begin(), archive.begin() + 50),
                                 [&](CArchive& ar) { p.Serialize(ar, 220); }),
                 CArchiveException);
    EXPECT_TRUE(p == before);
}

TEST(HostilePageProp, LengthsNearTheIntLimitsFailTheReadInsteadOfOverflowing)
{
    const CTessPageProp before = SamplePage();
    // Archive records below version 87 measure the bottom bands from the top: 15840 - INT_MIN
    // does not fit an int.
    for (int stored : {INT_MIN, INT_MIN + 15839})
    {
        CTessPageProp bad;
        // The setter takes any value, and writing at 220 stores it unconverted. Cutting the last
        // five bytes makes a version 86 record, and the conversion on reading is what meets the
        // extreme value. INT_MIN + 15839 would become 2147483649, two more than an int holds.
        bad.SetTextBottom(stored);
        const Bytes rec = WriteToArchive([&](CArchive& ar) { bad.Serialize(ar, 220); });
        const Bytes upTo86(rec.begin(), rec.end() - 5);
        CTessPageProp p = before;
        EXPECT_THROW(ReadFromArchive(upTo86, [&](CArchive& ar) { p.Serialize(ar, 86); }), CArchiveException) << stored;
        EXPECT_TRUE(p == before);
    }
    // An extent past a million twips (about 700 inches) is refused; one at the bound is read.
    for (const auto& [stored, reads] : {std::pair{INT_MIN + 15841, false}, std::pair{15840 - 1000000, true},
                                        std::pair{15840 - 1000001, false}})
    {
        CTessPageProp edge;
        // INT_MIN + 15841 converts to exactly INT_MAX, which fits an int but is far past the
        // bound. The other two convert to 1000000 and 1000001, the last value accepted and the
        // first refused.
        edge.SetTextBottom(stored);
        const Bytes rec = WriteToArchive([&](CArchive& ar) { edge.Serialize(ar, 220); });
        CTessPageProp p = before;
        const Bytes upTo86(rec.begin(), rec.end() - 5);
        if (reads)
        {
            ReadFromArchive(upTo86, [&](CArchive& ar) { p.Serialize(ar, 86); });
            EXPECT_EQ(p.GetTextBottom(), 1000000);
        }
        else
        {
            EXPECT_THROW(ReadFromArchive(upTo86, [&](CArchive& ar) { p.Serialize(ar, 86); }), CArchiveException) << stored;
            EXPECT_TRUE(p == before);
        }
    }
    // Bands whose height does not fit an int, in the stream form of every version.
    const struct
    {
        // Header height is bottom minus top; footer height is top minus bottom, because the footer
        // is measured from the bottom of the page. INT_MAX - (-2) and INT_MIN - 1 therefore leave
        // the int range in opposite directions. In the fourth row both heights are exactly INT_MAX
        // and fit, yet the record must still be refused.
        int headerTop, headerBottom, footerTop, footerBottom;
        bool reads;
    } bands[] = {
        {INT_MIN, INT_MAX, 1440, 720, false},
        {1440, 2160, INT_MAX, -2, false},
        {1440, 2160, INT_MIN, 1, false},
        {-1, INT_MAX - 1, INT_MAX - 1, -1, false},
        {-1000000, 1000000, 1000000, -1000000, true},
    };
    for (const auto& b : bands)
    {
        CTessPageProp bad;
        bad.SetHeaderTop(b.headerTop);
        bad.SetHeaderBottom(b.headerBottom);
        bad.SetFooterTop(b.footerTop);
        bad.SetFooterBottom(b.footerBottom);
        // Only the stream form can carry these cases, since the archive form has no header edges.
        const Bytes rec = WriteToStream([&](IStream* st) { bad.Serialize(st, 220, 1); });
        CTessPageProp p = before;
        if (b.reads)
        {
            ReadFromStream(rec, [&](IStream* st) { p.Serialize(st, 220, 0); });
            // The bound applies to each edge and not to the height: edges at -1000000 and 1000000
            // are accepted and lie 2000000 apart.
            EXPECT_EQ(p.GetHeaderHeight(), 2000000);
            EXPECT_EQ(p.GetFooterHeight(), 2000000);
        }
        else
        {
            EXPECT_THROW(ReadFromStream(rec, [&](IStream* st) { p.Serialize(st, 220, 0); }), CArchiveException)
                << b.headerTop << " " << b.footerTop;
            EXPECT_TRUE(p == before);
        }
    }
}

}  // namespace
