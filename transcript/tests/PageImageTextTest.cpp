// Page-image text: transcript lines, header lines and footer lines in fixed-width columns, time
// stamps, the page range and the small writers of rows, page numbers, headers, footers and page
// ends.
#include "PageImageFixture.h"

#include "ui/fontmetrics.h"

#include <gtest/gtest.h>

namespace
{

// Page, line and column all count from 0.
CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

// The length is passed on, so a zero byte inside the text does not shorten the result.
std::string S(const CString& s)
{
    return std::string(s.GetString(), s.GetLength());
}

// The count must not be negative: converted to an unsigned size it would be huge, and the string
// constructor would throw.
std::string Spaces(int n)
{
    return std::string(n, ' ');
}

// The default page style leaves 12240 - 2 x 1440 = 9360 twips between the margins: 58 columns
// of the default font's 160 twips.
struct PageImageText : ::testing::Test
{
    CPageImageDoc doc;
    // Declared before the scope that takes its address, so that it is still there when the scope
    // ends.
    CFixedFontMetricsSource metrics;
    CFontMetricsSourceScope scope{&metrics};

    // The line at (0, 0) converted with the document's settings; style 2 unless the line says.
    std::string Line(const std::string& text, bool paragraph = true, int colWidth = 160)
    {
        // For a continuation line the text goes on the second row without a style of its own. It
        // then belongs to the paragraph begun by "first" and is laid out with the continuation
        // indent of style 2.
        if (paragraph)
            doc.SetPages({{{text, 2}}});
        else
            doc.SetPages({{{"first", 2}, {text}}});
        return S(doc.GetLineTextSpaced(P(0, paragraph ? 0 : 1, 0), colWidth, 1, 1));
    }
};

TEST_F(PageImageText, LineConversionTable)
{
    const struct
    {
        const char* what;
        // Left and indent are in twips. Justify 0 is left, 1 is centred.
        int left, indent, justify;
        std::initializer_list<int> tabs;
        std::string text;
        bool paragraph;
        std::string out;
    } cases[] = {
        // Tabs without stops move half an inch (720 twips: 4.5 columns, rounded up).
        {"tab", 0, 0, 0, {}, "Q.>When", true, "Q." + Spaces(5) + "When"},
        {"trailing tab", 0, 0, 0, {}, "Q.>", true, "Q."},
        {"tab stop", 0, 0, 0, {1440}, "A>b", true, "A" + Spaces(8) + "b"},
        {"two tabs", 0, 0, 0, {1440}, "A>>b", true, "A" + Spaces(13) + "b"},
        {"two trailing tabs", 0, 0, 0, {1440}, "A>>", true, "A"},
        {"new-line marker", 0, 0, 0, {}, "end.<", true, "end."},
        {"hard space", 0, 0, 0, {}, "Mr.^Smith", true, "Mr. Smith"},
        // Indentation in columns, rounded up.
        {"first-line indent", 720, 720, 0, {}, "text", true, Spaces(9) + "text"},
        {"continuation", 720, 720, 0, {}, "text", false, Spaces(5) + "text"},
        {"hanging first line", 1440, -720, 0, {}, "text", true, Spaces(9) + "text"},
        {"hanging continuation", 1440, -720, 0, {}, "text", false, Spaces(14) + "text"},
        // Centred lines: the middle of 58 columns; a tab is one space there.
        {"centred", 0, 720, 1, {}, "ABCD", true, Spaces(27) + "ABCD"},
        {"centred tab", 0, 0, 1, {}, "A>B", true, Spaces(27) + "A B"},
        {"centred full line", 320, 0, 1, {}, std::string(60, 'x'), true, Spaces(2) + std::string(60, 'x')},
        {"only commands", 720, 0, 0, {}, "[K1]", true, Spaces(5)},
    };
    // Positions are reckoned in twips and then rounded up to columns. "Q.>When" has 2 x 160 = 320
    // twips before the tab; 720 more make 1040, or 6.5 columns, so the word starts in column 7. A
    // negative indent leaves the first line at the left value (1440 twips, 9 columns) and moves
    // the continuation 720 twips further, to 13.5 and so 14. Centred lines ignore the first-line
    // indent: (58 - 4) / 2 = 27. A line too long to centre falls back to its left indent.
    for (const auto& c : cases)
    {
        doc.Style(2, c.left, c.indent, c.justify, c.tabs);
        EXPECT_EQ(Line(c.text, c.paragraph), c.out) << c.what;
    }
}

TEST_F(PageImageText, TabsAsTheyStandWithoutExpansion)
{
    doc.Style(2, 0, 0, 0);
    // With the conversion off a tab is one character like any other, and a trailing one is kept,
    // where the table above drops it. Centring then counts it as one column: (58 - 3) / 2 gives
    // 27, rounded down.
    doc.m_bAsciiCharConversion = 0;
    EXPECT_EQ(Line("Q.>When>"), "Q.>When>");
    doc.Style(2, 0, 0, 1);
    EXPECT_EQ(Line("A>B"), Spaces(27) + "A>B");
    doc.SetPages({{{"a>b", 2}}});
    EXPECT_EQ(doc.CountAsciiChars(P(0, 0, 3), 160), 3);
}

// The hard space is hidden like a letter, so "cd^ef" gives five signs, while the commands that
// switch the redaction on and off give none. With the redact argument at 0 the same line is
// written in full.
TEST_F(PageImageText, RedactionWritesOneHashPerCharacter)
{
    doc.Style(2, 0, 0, 0);
    const struct
    {
        std::vector<FixtureLine> lines;
        int line;
        int redact;
        std::string out;
    } cases[] = {
        {{{"ab [N1]cd^ef[N0] gh", 2}}, 0, 1, "ab ##### gh"},
        {{{"ab [N1]cd^ef[N0] gh", 2}}, 0, 0, "ab cd ef gh"},
        {{{"[N1]ab[N0] c", 2}}, 0, 1, "## c"},
        // A redaction carried over from the line above.
        {{{"x [N1]ab", 2}, {"cd[N0] e"}}, 1, 1, "## e"},
        {{{"x [N1]ab", 2}, {"cd[N0] e"}}, 0, 1, "x ##"},
    };
    for (const auto& c : cases)
    {
        // The whole page is set although one line is converted, because the state at the start of
        // a line depends on the lines above it.
        doc.SetPages({c.lines});
        EXPECT_EQ(S(doc.GetLineTextSpaced(P(0, c.line, 0), 160, c.redact, 1)), c.out) << c.lines[0].text;
    }
}

TEST_F(PageImageText, SuperscriptDigits)
{
    doc.Style(2, 0, 0, 0);
    CTessFont super;
    super.SetSuperscript(1);
    const BYTE id = doc.AddFont(super);
    doc.SetPages({{{"x", 2}}});
    CDocPosition at = P(0, 0, 1);
    for (char c : std::string("12345"))
    {
        // The column is moved on after each insertion; without that the digits would end up in
        // reverse order.
        doc.InsertChar(at, CTessChar(c, id, 0));
        ++at.Col();
    }
    // Latin-1 has single characters for superscript 1, 2 and 3 at these codes but none for 4 and
    // 5, which stay plain digits. The literal is split because "4" and "5" are hexadecimal digits
    // and would otherwise be read as part of the last escape.
    EXPECT_EQ(S(doc.GetLineTextSpaced(P(0, 0, 0), 160, 1, 1)), "x\xB9\xB2\xB3" "45");
    EXPECT_EQ(S(doc.GetLineTextSpaced(P(0, 0, 0), 160, 1, 0)), "x12345");
    // Digits in an ordinary font stay, and so does a character in a font that does not exist.
    EXPECT_EQ(doc.ConvertSuperscriptToAscii(CTessChar('2', 0, 0), 1), '2');
    // An unknown font ID is tolerated here, whereas GetAsciiColumnWidth throws for one.
    EXPECT_EQ(doc.ConvertSuperscriptToAscii(CTessChar('2', 200, 0), 1), '2');
}

TEST_F(PageImageText, QuestionNumbersTakeFourColumnsOfTheIndent)
{
    // 720 twips are 4.5 columns, rounded up to 5. The number field "7   " uses four of them and
    // leaves one blank before "Q.".
    doc.Style(3, 0, 720, 0);
    doc.Style(0, 0, 0, 0);
    doc.m_bNumberQuestions = 1;
    doc.m_dwStartingQuestionNum = 7;
    doc.SetPages({{{"Q.>Where?", 3}, {"A.>Home.", 0}, {"Q.>When?", 3}}});
    EXPECT_EQ(S(doc.GetLineTextSpaced(P(0, 0, 0), 160, 1, 1)), "7   " + Spaces(1) + "Q." + Spaces(5) + "Where?");
    EXPECT_EQ(S(doc.GetLineTextSpaced(P(0, 1, 0), 160, 1, 1)), "A." + Spaces(5) + "Home.");
    // The answer between them does not count, so the second question gets 8. The number is worked
    // out from the starting number and the questions above the line.
    EXPECT_EQ(S(doc.GetLineTextSpaced(P(0, 2, 0), 160, 1, 1)), "8   " + Spaces(1) + "Q." + Spaces(5) + "When?");
    // An indent below four columns is kept whole after the number.
    doc.Style(3, 0, 320, 0);
    // 320 twips are two columns, fewer than the number field takes, so they follow it in full: six
    // columns stand before "Q." instead of five.
    EXPECT_EQ(S(doc.GetLineTextSpaced(P(0, 0, 0), 160, 1, 1)), "7   " + Spaces(2) + "Q." + Spaces(5) + "Where?");
    doc.m_bNumberQuestions = 0;
    EXPECT_EQ(S(doc.GetLineTextSpaced(P(0, 0, 0), 160, 1, 1)), Spaces(2) + "Q." + Spaces(5) + "Where?");
}

TEST_F(PageImageText, ColumnCountsAndWidths)
{
    doc.Style(2, 0, 0, 0, {1440});
    doc.SetPages({{{"ab>cd>e", 2}}});
    const struct
    {
        int col, count;
    } cases[] = {{0, 0}, {2, 2}, {3, 9}, {5, 11}, {6, 16}, {7, 17}};
    // The count is the column at which the character would be printed. The first tab runs to the
    // stop at 1440 twips, column 9. The second has no stop left: 11 columns are 1760 twips, plus
    // 720 makes 2480, or 15.5, rounded up to 16.
    for (const auto& c : cases)
        EXPECT_EQ(doc.CountAsciiChars(P(0, 0, c.col), 160), c.count) << c.col;

    // A font's spacing is its width; without one the device measures it (half the em here).
    CTessFont measured;
    measured.SetSpacing(0);
    measured.SetHeight(-240);
    const BYTE id = doc.AddFont(measured);
    CRecordingDC dc;
    EXPECT_EQ(doc.GetAsciiColumnWidth(&dc, 0), 160);
    EXPECT_EQ(doc.GetAsciiColumnWidth(&dc, id), 120);
    EXPECT_EQ(doc.GetAsciiColumnWidth(nullptr, id), 120);  // a device taken for the call
    // The call that was handed a device took none of its own, and the one without a device gave
    // back what it took. A difference between the two counts would mean a leaked device.
    EXPECT_EQ(metrics.m_nAcquired, 1);
    EXPECT_EQ(metrics.m_nReleased, 1);
    // The number of fonts is the first index past the end.
    EXPECT_THROW(doc.GetAsciiColumnWidth(&dc, static_cast<BYTE>(doc.GetNumFonts())), CInvalidArgException);

    // The device form measures the line's paragraph font.
    doc.Style(2, 720, 0, 0);
    CTessParaProp style = doc.GetParaProp(2);
    style.SetFontID(id);
    doc.SetParaProp(2, style);
    doc.SetPages({{{"x", 2}}});
    // The paragraph font is 120 twips wide, so the indent of 720 gives six columns. With the
    // default width of 160 it would be five.
    EXPECT_EQ(S(doc.GetLineTextSpaced(&dc, P(0, 0, 0), 1, 1)), Spaces(6) + "x");
}

// At one twip a column the layout can be read off directly: an indent of 8 gives 8 blanks and a
// tab of 720 gives 720. Widths of 0 and below must give the same result, both in the text and in
// the count, as no position can be divided by them.
TEST_F(PageImageText, ColumnWidthZeroCountsAsOne)
{
    doc.Style(2, 8, 0, 0);
    doc.SetPages({{{"a>b", 2}}});
    const CString one = doc.GetLineTextSpaced(P(0, 0, 0), 1, 1, 1);
    EXPECT_EQ(S(one), Spaces(8) + "a" + Spaces(720) + "b");
    EXPECT_EQ(doc.GetLineTextSpaced(P(0, 0, 0), 0, 1, 1), one);
    EXPECT_EQ(doc.GetLineTextSpaced(P(0, 0, 0), -5, 1, 1), one);
    EXPECT_EQ(doc.CountAsciiChars(P(0, 0, 2), 0), doc.CountAsciiChars(P(0, 0, 2), 1));
}

TEST_F(PageImageText, InvalidIndexesThrow)
{
    doc.SetPages({{{"a", 2}}});
    EXPECT_THROW(doc.GetLineTextSpaced(P(0, 3, 0), 160, 1, 1), CInvalidArgException);
    EXPECT_THROW(doc.GetLineTextSpaced(P(4, 0, 0), 160, 1, 1), CInvalidArgException);
    // A line may be stored with a style that does not exist; the error comes only when the line is
    // converted.
    doc.SetPages({{{"a", 90}}});
    EXPECT_THROW(doc.GetLineTextSpaced(P(0, 0, 0), 160, 1, 1), CInvalidArgException);
    EXPECT_THROW(Written([&](CArchive& ar) { doc.ArchiveAsciiPageNumber(ar, 5); }), CInvalidArgException);
}

// Three bracketed lines share one text column, found from the longest of them. "one  " counts as
// 3, "three" as 5 and "a>b" as 6, so the text starts at 6 + 5 = 11 in each row. The last row
// prints 7 columns and therefore gets only 4 blanks.
TEST_F(PageImageText, BirdCageTextStandsBesideTheLongestLine)
{
    doc.Style(2, 0, 0, 0);
    // Starts from an empty list, so that the only entry is the one added below.
    doc.m_BirdCages.RemoveAll();
    doc.SetPages({{{"before", 2}, {"one  "}, {"three"}, {"a>b"}, {"after"}}});
    const int id = doc.AddBirdCage(0, "note");
    CDocPosition s = P(0, 1, 0), e = P(0, 3, 2);
    ASSERT_EQ(doc.BracketSelection(s, e, id), 1);
    int percent = -1, column = 0;
    CString text;
    EXPECT_EQ(doc.GetBirdCageAsciiText(P(0, 2, 0), 58, 160, percent, column, text), id);
    // Each line is measured up to its last character that is not blank: "a>b" reaches column 6
    // before its last letter.
    EXPECT_EQ(column, 5 + 6);
    EXPECT_EQ(percent, 0);
    std::vector<std::string> rows;
    for (int l = 0; l < 5; ++l)
        rows.push_back(S(doc.GetLineTextSpaced(P(0, l, 0), 160, 1, 1)));
    int pct = 0;
    CString cage[3];
    for (int l = 1; l <= 3; ++l)
        doc.GetBirdCageLineText(P(0, l, 0), 58, 1, pct, cage[l - 1]);
    EXPECT_EQ(rows[0], "before");
    EXPECT_EQ(rows[1], "one" + Spaces(8) + S(cage[0]));
    EXPECT_EQ(rows[2], "three" + Spaces(6) + S(cage[1]));
    EXPECT_EQ(rows[3], "a" + Spaces(5) + "b" + Spaces(4) + S(cage[2]));
    EXPECT_EQ(rows[4], "after");
    // If all three pieces were empty, the row checks above would still hold with nothing but
    // blanks, so at least one must have text.
    EXPECT_NE(S(cage[0]) + S(cage[1]) + S(cage[2]), "");
}

TEST_F(PageImageText, TimeStampFormats)
{
    doc.SetPages({{{"thirteen", 2}, {"nine"}, {"none"}}});
    doc.LinkStroke(P(0, 0, 0), At(13, 5, 9));
    doc.LinkStroke(P(0, 1, 0), At(9, 5, 9));
    const struct
    {
        int format;
        const char* afternoon;
        const char* morning;
        int width;
    } cases[] = {
        {0, "01:05:09p", "09:05:09a", 9}, {1, "01:05p", "09:05a", 6}, {2, "13:05:09", "09:05:09", 8},
        {3, "13:05", "09:05", 5},         {4, "01:05:09", "09:05:09", 8}, {5, "01:05", "09:05", 5},
    };
    // The width must equal the length of the stamp in both the morning and the afternoon, as the
    // columns after it depend on that. Formats 4 and 5 use the twelve-hour clock without a letter,
    // so 13:05 and 1:05 at night look the same.
    for (const auto& c : cases)
    {
        CString stamp;
        EXPECT_TRUE(doc.GetAsciiTimeStamp(P(0, 0, 0), c.format, stamp));
        EXPECT_EQ(S(stamp), c.afternoon);
        EXPECT_TRUE(doc.GetAsciiTimeStamp(P(0, 1, 0), c.format, stamp));
        EXPECT_EQ(S(stamp), c.morning);
        EXPECT_EQ(CTranscriptDoc::GetAsciiTimeStampWidth(c.format), c.width);
    }
    // Filled beforehand to show that a failed call empties the string instead of leaving the old
    // stamp in it.
    CString stamp = "x";
    EXPECT_FALSE(doc.GetAsciiTimeStamp(P(0, 0, 0), 6, stamp));
    EXPECT_EQ(S(stamp), "");
    EXPECT_EQ(CTranscriptDoc::GetAsciiTimeStampWidth(6), 0);
    EXPECT_EQ(CTranscriptDoc::GetAsciiTimeStampWidth(-1), 0);
    // No link from the line on, or a link past the steno record: no stamp.
    EXPECT_FALSE(doc.GetAsciiTimeStamp(P(0, 2, 0), 0, stamp));
    // Has to come after the check above, which needs the line without a link.
    doc.LineInsertStenoLink(P(0, 2, 0), 40, 1);
    EXPECT_FALSE(doc.GetAsciiTimeStamp(P(0, 2, 0), 0, stamp));
}

// The ranges hold printed numbers, not page indexes: index 1 prints 2 and so falls within 2 to 3.
// Both ends belong to a range. With the switch off, the list is not consulted.
TEST_F(PageImageText, PageRangeByPrintedNumber)
{
    doc.SetPages({{{"1", 2}}, {{"2", 2}}, {{"3", 2}}, {{"4", 2}}});
    EXPECT_EQ(doc.IsInAsciiPageRange(3), 1);  // no range in use
    doc.m_bAsciiPageRange = 1;
    EXPECT_EQ(doc.IsInAsciiPageRange(0), 0);  // an empty range list holds nothing
    doc.m_PageRanges.Add(tagPAGERANGE{2, 3});
    doc.m_PageRanges.Add(tagPAGERANGE{4, 4});
    const int expected[] = {0, 1, 1, 1};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(doc.IsInAsciiPageRange(p), expected[p]) << p;
    // A printed number that is not a number reads as 0.
    CTessPageProp lettered = doc.GetPageProp(0);
    lettered.SetPageNumText("iv");
    doc.SetPageProp(0, lettered);
    doc.m_PageRanges.Add(tagPAGERANGE{0, 0});
    // As "iv" reads as 0, neither 2 to 3 nor 4 to 4 holds the page any longer; only the range just
    // added lets it in.
    EXPECT_EQ(doc.IsInAsciiPageRange(2), 1);
}

TEST_F(PageImageText, PageEndsAndPageNumbers)
{
    doc.SetPages({{{"a", 2}}, {{"b", 2}}});
    const struct
    {
        int formFeed, ownLine;
        std::string out;
    } ends[] = {{0, 0, "\r\n"}, {0, 1, "\r\n"}, {1, 0, "\r\n\f"}, {1, 1, "\r\n\f\r\n"}};
    // Without a form feed the own-line setting changes nothing. With one, it adds a line break
    // after the form feed, so the next page's first row starts on a new line.
    for (const auto& e : ends)
    {
        doc.m_bFormFeedAtEndOfPage = e.formFeed;
        doc.m_bFormFeedOnOwnLine = e.ownLine;
        EXPECT_EQ(Written([&](CArchive& ar) { doc.ArchiveAsciiEndOfPage(ar); }), e.out);
    }

    const struct
    {
        int show, x, keep;
        std::string out;
    } numbers[] = {
        {1, 10080, 0, Spaces(63) + "2\r\n\r\n"},
        {1, 0, 0, "2\r\n\r\n"},
        {1, -400, 0, "2\r\n\r\n"},
        {1, 20000, 0, Spaces(70) + "2\r\n\r\n"},
        {0, 10080, 1, "\r\n\r\n"},
        {0, 10080, 0, ""},
    };
    // 10080 twips are 63 columns of 160. A negative position is taken as column 0, and 20000
    // twips, which would be column 125, are held at 70. A hidden number still writes its two line
    // breaks if the keep flag is set, so the text below stays at the same height; otherwise
    // nothing is written.
    for (const auto& n : numbers)
    {
        CTessPageProp prop = doc.GetPageProp(1);
        prop.SetShowPageNumbers(n.show);
        prop.SetPageNumberXPos(n.x);
        doc.SetPageProp(0, prop);
        doc.m_bAsciiPageNumbers = n.keep;
        EXPECT_EQ(Written([&](CArchive& ar) { doc.ArchiveAsciiPageNumber(ar, 1); }), n.out) << n.x;
    }
    // A row writer stops at an embedded zero byte and adds nothing.
    EXPECT_EQ(Written([&](CArchive& ar) { doc.ArchiveAsciiLine(ar, CString("ab\0cd", 5)); }), "ab");
}

// Header and footer lines: 9360 twips are 650 hundredths of an inch, 72 cells of pitch 9.
TEST_F(PageImageText, HeaderAndFooterLines)
{
    // Styles 4, 5 and 6 are left, centred and right, so the table can choose the alignment by the
    // style number.
    doc.Style(4, 0, 0, 0, {1440});
    doc.Style(5, 0, 0, 1);
    doc.Style(6, 0, 0, 2);
    auto line = [](const char* text, short style) {
        CTessString l = MakeLine(text);
        l.SetParagraph(1, style);
        return l;
    };
    doc.SetPages({{{"text", 2}}});
    const struct
    {
        const char* text;
        short style;
        int indent;
        std::string out;
    } cases[] = {
        // A tab with no stop after it moves 720 twips (column 19 to 24); the stop at 1440 twips is
        // 100 hundredths of an inch, column 11.
        {"CASE>NAME", 4, 15, Spaces(15) + "CASE" + Spaces(5) + "NAME" + Spaces(16)},
        {"A>B", 4, 0, "A" + Spaces(10) + "B" + Spaces(44 - 12)},
        {"A^B<", 4, 2, "  A B" + Spaces(39)},
        {"TITLE", 5, 15, Spaces(41) + "TITLE"},
        {"A>B", 5, 0, Spaces(34) + "A B" + Spaces(7)},
        {"PAGE", 6, 15, Spaces(68) + "PAGE"},
    };
    // Left lines are filled with blanks to 44 columns. A centred line stands midway between the
    // indent and column 72: for TITLE 15 + (72 - 15 - 5) / 2 = 41. A right line ends at column 72
    // whatever its indent, so PAGE starts at 68. Tabs in a centred line become one blank.
    for (const auto& c : cases)
        EXPECT_EQ(S(doc.GetTessStringTextSpaced(line(c.text, c.style), P(0, 0, 0), 9, c.indent)), c.out) << c.text;
    EXPECT_THROW(doc.GetTessStringTextSpaced(line("x", 70), P(0, 0, 0), 9, 0), CInvalidArgException);
}

TEST_F(PageImageText, HeaderGroupsAndFooterWriters)
{
    doc.Style(4, 0, 0, 0);
    CTessStringGroup header;
    for (const char* t : {"FIRST", "SECOND"})
    {
        CTessString l = MakeLine(t);
        l.SetParagraph(1, 4);
        header.InsertLine(header.GetNumLines(), l);
    }
    const int id = doc.AddHeader(header);
    doc.SetPages({{{"before", 2}}, {{"text", 2}}});
    doc.SetHeaderID(P(1, 0, 0), id);
    // The text must not be longer than 44 characters, since the number of blanks would become
    // negative.
    auto pad = [](const std::string& s) { return s + Spaces(static_cast<int>(44 - s.size())); };

    EXPECT_EQ(Written([&](CArchive& ar) { doc.ArchiveAsciiHeader(ar, 0, 3); }), "");
    // The third argument is the indent in columns. Each header row ends with a line break and an
    // empty row closes the header, whereas the footer below has no break after its last row.
    EXPECT_EQ(Written([&](CArchive& ar) { doc.ArchiveAsciiHeader(ar, 1, 3); }),
              pad("   FIRST") + "\r\n" + pad("   SECOND") + "\r\n\r\n");
    // The header as the first text row instead.
    EXPECT_EQ(S(doc.GetHeaderTextSpaced(P(1, 0, 0), 160)), pad("FIRST"));
    EXPECT_EQ(S(doc.GetHeaderTextSpaced(P(0, 0, 0), 160)), "");
    CTessPageProp prop = doc.GetPageProp(1);
    prop.SetHeaderOnLine1(1);
    doc.SetPageProp(0, prop);
    // With the header moved to the first text row this writer must stay silent, or the header
    // would be printed twice.
    EXPECT_EQ(Written([&](CArchive& ar) { doc.ArchiveAsciiHeader(ar, 1, 3); }), "");

    for (const char* t : {"CERTIFIED", "COPY"})
    {
        CTessString l = MakeLine(t);
        l.SetParagraph(1, 4);
        doc.m_Footer.InsertLine(doc.m_Footer.GetNumLines(), l);
    }
    EXPECT_EQ(Written([&](CArchive& ar) { doc.ArchiveAsciiFooter(ar, 1, 2); }), pad("  CERTIFIED") + "\r\n" + pad("  COPY"));
    prop.SetShowFooter(0);
    doc.SetPageProp(0, prop);
    EXPECT_EQ(Written([&](CArchive& ar) { doc.ArchiveAsciiFooter(ar, 1, 2); }), "");
}

TEST_F(PageImageText, HeaderTextNeedsFiveStyles)
{
    doc.SetPages({{{"a", 0}}});
    // Header text uses the style at index 4. Cutting the list to four styles leaves 0 to 3, and
    // both forms of the call have to throw instead of reading past the end.
    doc.m_ParaProps.SetSize(4);
    CRecordingDC dc;
    EXPECT_THROW(doc.GetHeaderTextSpaced(&dc, P(0, 0, 0)), CInvalidArgException);
    EXPECT_THROW(doc.GetHeaderTextSpaced(P(0, 0, 0), 160), CInvalidArgException);
}

}  // namespace
