// The RTF and RTF/CRE transcript writer: header order, shared table entries, the style sheet,
// escapes, untranslated and conflict groups, steno and time groups, and balanced output.
#include "RtfFixture.h"

#include <gtest/gtest.h>

namespace
{

// Two paragraphs of style 0 ("Answer") in one font.
struct WriterDoc : ::testing::Test
{
    // GoogleTest builds a new fixture object for each test, so fonts, styles and strokes added by
    // one test are not there in the next.
    CRtfDoc doc;
    std::string Plain() { return WriteDoc(doc, 0); }
    std::string Cre() { return WriteDoc(doc, 1); }
};

// Each piece is searched for from the end of the one before, so the pieces must stand in this
// order, while unlisted header text may stand between them.
TEST_F(WriterDoc, HeaderComesInItsOrder)
{
    doc.SetPages({{{"Hi", 2}}});
    for (const std::string& out : {Plain(), Cre()})
    {
        // The first piece is one unbroken string, so its info group must hold the page count
        // alone: no strokes are added here, and no creation date appears. StenoDoc, which has
        // strokes, expects a date.
        const std::vector<std::string> order = {
            "{\\rtf1{\\info {\\nofpages01}}{\\*\\cxrev100}{\\*\\cxsystem Tessaly 00220 RTF by Veltrane, Inc.}\\ansi"
            "{\\*\\cxrev100}\\cxtranscript{\\*\\cxsystem Tessaly 00220 RTF by Veltrane, Inc.}\\deff0{\\fonttbl",
            "{\\colortbl", "{\\stylesheet", "{\\cxnoflines", "\\paperw12240", "\\pgny", "\\s2", "Hi}"};
        size_t at = 0;
        for (const std::string& piece : order)
        {
            const size_t found = out.find(piece, at);
            // This must stop the test: with npos, the sum below would wrap round and the next
            // search would start at a meaningless place.
            ASSERT_NE(found, std::string::npos) << piece << "\n" << out;
            at = found + piece.size();
        }
        // The last piece ends with the closing brace, so equality here means that nothing follows
        // it.
        EXPECT_EQ(out.size(), at) << out;
        EXPECT_TRUE(Balanced(out));
    }
}

TEST_F(WriterDoc, FontsShareTableEntries)
{
    // Font 0: the default. Font 1: same face, larger, bold and red: same font entry, new colour.
    // Font 2: another face in red: a new font entry, the colour entry of font 1.
    CTessFont big = doc.GetFont(0);
    // RTF gives font sizes in half-points: a height of 480 comes out as \fs48, beside the default
    // font's \fs24.
    big.SetHeight(-480);
    big.SetWeight(700);
    big.SetTextColor(RGB(255, 0, 0));
    const BYTE b = doc.AddFont(big);
    CTessFont other = doc.GetFont(0);
    other.SetFaceName("Arial");
    other.SetFamily(0x20);
    other.SetPitch(2);
    other.SetTextColor(RGB(255, 0, 0));
    const BYTE o = doc.AddFont(other);
    // The document keeps three fonts with ids 0 to 2, although the file's font table below has two
    // entries. The ids are asserted because the characters of the line are built with them.
    ASSERT_EQ(1, b);
    ASSERT_EQ(2, o);
    CTessString line;
    line.Append(CTessChar('a', 0));
    line.Append(CTessChar('b', b));
    line.Append(CTessChar('c', o));
    line.Append(CTessChar('d', 0));
    line.SetParagraph(1, 2);
    doc.m_Pages[0].GetLine(0) = line;

    const std::string out = Plain();
    ASSERT_EQ("Courier New", std::string(doc.GetFont(0).GetFaceName()));
    EXPECT_NE(out.find("{\\fonttbl\\f0\\fmodern\\fcharset0\\fprq0 Courier New;\\f1\\fswiss\\fcharset0\\fprq2 Arial;}"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("{\\colortbl\\red0\\green0\\blue0 ;\\red255\\green0\\blue0 ;}"), std::string::npos) << out;
    // Switches name only what differs.
    EXPECT_NE(out.find("a\\fs48\\cf1\\b b\\f1\\fs24\\b0 c\\f0\\cf0 d}"), std::string::npos) << Body(out);
}

TEST_F(WriterDoc, StyleSheetEntries)
{
    // Starting from a copy of style 0 means that only the properties set below differ from it.
    CTessParaProp centred = doc.GetParaProp(0);
    centred.SetName("Centred");
    centred.SetJustify(1);
    centred.SetFirstLineIndent(720);
    centred.SetLeftMargin(100);
    centred.SetRightMargin(200);
    // The copy brings the tabs of style 0 with it; they are cleared so that the entry holds just
    // the two stops set here.
    centred.ResetTabs();
    centred.SetTab(1440);
    centred.SetTab(2880);
    centred.SetSpacing(1);
    // The expected entry is built from the returned id, so the test does not depend on how many
    // styles a new document has.
    const short id = doc.AddParaProp(centred);
    const std::string out = Plain();
    const std::string entry = "{\\s" + std::to_string(id) + "\\cxsingle\\fi0\\qc\\li100\\ri200\\tx1440\\tx2880 Centred;}";
    EXPECT_NE(out.find(entry), std::string::npos) << out;
    EXPECT_NE(out.find("{\\stylesheet{\\s0\\cxdouble"), std::string::npos) << out;
}

TEST_F(WriterDoc, CharactersAndEscapes)
{
    // In document text '-' is a dash, '>' a tab and '^' a hard space. A closed bracket pair is
    // untranslated steno, or a conflict once it holds a '|'. Only the first '|' separates the
    // choices, so "[A||B]" gives "A" and "|B". An unclosed "[KAT" stays plain text, but an
    // unclosed conflict must still have its groups closed.
    const struct
    {
        const char* text;
        const char* plain;  // the body after the opening properties, up to the closing brace
        // Equal to the plain form in each case, since these lines carry no steno links and the
        // document has no strokes.
        const char* cre;
    } cases[] = {
        {"a-b", "a\\emdash b}", "a\\emdash b}"},
        {"a>b", "a\\tab b}", "a\\tab b}"},
        {"a^b", "a\\~b}", "a\\~b}"},
        {"{x}", "\\{x\\}}", "\\{x\\}}"},
        {"a\\b", "a\\\\b}", "a\\\\b}"},
        // The empty last line after the mark keeps its style, so that a reader opens it.
        {"end<|", "end\\par\\s2\\ql}", "end\\par\\s2\\ql}"},
        {"[KAT", "[KAT}", "[KAT}"},
        {"[KAT]", "\\cxun [KAT]}", "\\cxun [KAT]}"},
        {"[A|B]", "{\\cxconf [{\\cxc A}|{\\cxc B}]}}", "{\\cxconf [{\\cxc A}|{\\cxc B}]}}"},
        {"[A||B]", "{\\cxconf [{\\cxc A}|{\\cxc |B}]}}", "{\\cxconf [{\\cxc A}|{\\cxc |B}]}}"},
        {"x[A|B", "x{\\cxconf [{\\cxc A}|{\\cxc B}}}", "x{\\cxconf [{\\cxc A}|{\\cxc B}}}"},
        {"x[A|", "x{\\cxconf [{\\cxc A}|{\\cxc}}}", "x{\\cxconf [{\\cxc A}|{\\cxc}}}"},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        // The final '|' of "end<|" is a marker for this test and is cut off, leaving "end<" and an
        // empty second line. The length check comes first because size() - 2 would wrap round on a
        // one-character text.
        if (text.size() > 1 && text.substr(text.size() - 2) == "<|")
            doc.SetRawLines({text.substr(0, text.size() - 1), ""});  // a paragraph just ended
        else
            doc.SetRawLines({text});
        const std::string plain = Plain(), cre = Cre();
        const std::string prefix = "\\pgny720\\s2\\sl";
        // Cuts the output after \cf0, the last of the opening properties. If the prefix or \cf0 is
        // not found, the whole output is returned, so the failed comparison shows it.
        auto body = [&](const std::string& out) {
            const size_t at = out.find(prefix);
            const size_t text = out.find("\\cf0", at);
            if (text == std::string::npos)
                return out;
            std::string rest = out.substr(text + 4);
            // A single space after a control word ends that word and is not text, so it is
            // dropped. None is there when the body starts with a brace or a backslash.
            return rest.substr(0, 1) == " " ? rest.substr(1) : rest;
        };
        EXPECT_EQ(c.plain, body(plain)) << c.text;
        EXPECT_EQ(c.cre, body(cre)) << c.text;
        EXPECT_TRUE(Balanced(plain)) << c.text;
        EXPECT_TRUE(Balanced(cre)) << c.text;
    }
}

TEST_F(WriterDoc, ParagraphsPagesAndAutomaticText)
{
    // Answer paragraphs carry "A.>" as automatic text; a page break; a question on it.
    doc.SetPages({{{"A.>yes<", 0}, {"more<", 2}}, {{"Q.>why<", 3}}});
    doc.SetPageBreak(1, 1);
    // Each mark writes its "\par", the one before the page break too (the "\page" then starts
    // the next page's paragraph); the last line's mark is the document's last character.
    const std::string body = Body(Plain());
    // Automatic text goes into a \cxa group with its tab inside. Line spacing, font, size and
    // colour are named once, in the opening properties, and the later paragraphs name only their
    // style and alignment.
    EXPECT_EQ("\\pgny720\\s0\\sl498\\f0\\fs24\\cf0{\\cxa A.\\tab}yes\\par\\s2\\ql more\\par\\page\\s3\\ql{\\cxa "
              "Q.\\tab}why\\par}",
              body);
}

TEST_F(WriterDoc, RangeEndingInsideAConflictClosesBothGroups)
{
    doc.SetRawLines({"say [KAT|CAT] now"});
    CMemFile file;
    CRtfExportTranscript writer(&doc, CRtfExportTranscript::ModeCopy);
    // The end column is exclusive: '[' is at column 4, '|' at 8 and 'C' at 9, so a range up to 10
    // takes in just the first letter of the second choice.
    writer.SaveBlock(&file, CDocPosition(0, 0, 0), CDocPosition(0, 0, 10), 0);
    const std::string out = Bytes(file);
    EXPECT_TRUE(Balanced(out)) << out;
    EXPECT_NE(out.find("say {\\cxconf [{\\cxc KAT}|{\\cxc C}}}"), std::string::npos) << out;
}

// A steno link after each translation's text, as the realtime translator places them.
struct StenoDoc : WriterDoc
{
    CTime32 t0{2003, 4, 5, 10, 15, 30, -1};
    void SetUp() override
    {
        doc.AddStroke("KAT", t0);
        doc.AddStroke("-S", t0);
        doc.AddStroke("TKOG", t0 + 1);       // one second later: seconds only
        doc.AddStroke("PHOUS", t0 + 61);     // a minute later
        doc.AddStroke("HORS", t0 + 3601);    // an hour later
        doc.AddStroke("SKWR", t0 + 3601);    // no link: between two links
        doc.AddStroke("KOU", t0 + 3601);     // less than a second later: no time group
        // Links name strokes by their index in the order added: the first covers strokes 0 and 1,
        // and index 5 is left out on purpose.
        doc.SetPages({{{"cats" + Link(0, 2) + " dog" + Link(2, 1) + " mouse" + Link(3, 1) + " horse" + Link(4, 1) +
                            " cow" + Link(6, 1) + "<",
                        2}}});
    }
};

TEST_F(StenoDoc, CreBodyPairsEachGroupWithItsText)
{
    const std::string out = Cre();
    EXPECT_TRUE(Balanced(out)) << out;
    EXPECT_NE(out.find("{\\creatim\\yr03\\mo04\\da05}"), std::string::npos) << out;
    // The count takes in the stroke without a link.
    EXPECT_NE(out.find("\\cxnofstrokes7}"), std::string::npos) << out;
    const std::string body = out.substr(out.find("{\\*\\cxt"));
    // A time group starts at the largest unit that changed: 10:15:31 after 10:15:30 is "31:0",
    // 10:16:31 is "16:31:0", and 11:15:31 is written in full. The unlinked SKWR gets a steno group
    // of its own ahead of the next linked one. In the steno, the hyphen stands after the left-hand
    // keys, A and O included, so KOU becomes KO-U.
    EXPECT_EQ("{\\*\\cxt 10:15:30:0}{\\*\\cxs KA-T/-S}cats{\\*\\cxt 31:0}{\\*\\cxs TKO-G} dog"
              "{\\*\\cxt 16:31:0}{\\*\\cxs PHO-US} mouse"
              "{\\*\\cxt 11:15:31:0}{\\*\\cxs HO-RS} horse{\\*\\cxs SKWR}{\\*\\cxs KO-U} cow\\par}",
              body);
}

TEST_F(StenoDoc, PlainBodyWithSteno)
{
    CMemFile file;
    CRtfExportTranscript writer(&doc);
    CDocPosition end;
    doc.MovePosEndOfDoc(end);
    writer.SaveBlock(&file, CDocPosition(0, 0, 0), end, 1);
    const std::string out = Bytes(file);
    EXPECT_TRUE(Balanced(out)) << out;
    const std::string body = out.substr(out.find("{\\*\\cxt"));
    // The same groups as in the RTF/CRE body, but the range ends before the last paragraph mark,
    // so no \par precedes the closing brace.
    EXPECT_EQ("{\\*\\cxt 10:15:30:0}{\\*\\cxs KA-T/-S}cats{\\*\\cxt 31:0}{\\*\\cxs TKO-G} dog"
              "{\\*\\cxt 16:31:0}{\\*\\cxs PHO-US} mouse{\\*\\cxt 11:15:31:0}{\\*\\cxs HO-RS} horse"
              "{\\*\\cxs SKWR}{\\*\\cxs KO-U} cow}",
              body);
}

TEST_F(StenoDoc, CopyModeWithoutStenoEqualsDocumentMode)
{
    CDocPosition end;
    doc.MovePosEndOfDoc(end);
    CMemFile a, b;
    CRtfExportTranscript(&doc).SaveBlock(&a, CDocPosition(0, 0, 0), end, 0);
    CRtfExportTranscript(&doc, CRtfExportTranscript::ModeCopy).SaveBlock(&b, CDocPosition(0, 0, 0), end, 0);
    EXPECT_EQ(Bytes(a), Bytes(b));
    // The space after \cxs matters: without it the search would also hit \cxsystem in the header
    // and \cxsingle in a style entry.
    EXPECT_EQ(std::string::npos, Bytes(a).find("\\cxs "));
}

}  // namespace

namespace
{

// A small transcript with every kind of item: two fonts, four styles, automatic texts, escapes,
// untranslated steno, a conflict, steno links with times, a page break.
struct GoldenDoc : ::testing::Test
{
    CRtfDoc doc;
    void SetUp() override
    {
        // Keeps the style sheet to styles 0 to 3, the entries spelled out in the expected strings.
        doc.m_ParaProps.SetSize(4);
        CTessFont bold = doc.GetFont(0);
        bold.SetWeight(700);
        bold.SetTextColor(RGB(0, 0, 128));
        // The answer line below uses font id 1 directly, so the set-up must not go on with another
        // id.
        ASSERT_EQ(1, doc.AddFont(bold));
        const CTime32 t0(2024, 5, 13, 9, 30, 0, -1);
        doc.AddStroke("TKEUD", t0);
        doc.AddStroke("U", t0);
        doc.AddStroke("SAOE", t0 + 2);
        doc.AddStroke("KAT", t0 + 5);
        doc.AddStroke("KWRE", t0 + 65);
        CTessString q("Q.>Did", 0);
        q.AppendStenoLink(0, 1);
        q.Append(CTessString(" you", 0));
        q.AppendStenoLink(1, 1);
        q.Append(CTessString(" see {it}?", 0));
        q.AppendStenoLink(2, 1);
        // The mark is added after the link, so it falls in the stretch of text that belongs to the
        // next linked stroke.
        q.Append(CTessChar('<', 0));
        q.SetParagraph(1, 3);
        CTessString a("A.>", 0);
        a.Append(CTessChar('Y', 1));
        a.Append(CTessString("es", 1));
        // Stroke 3 is passed over, which gives the output a stroke with a time but no text.
        a.AppendStenoLink(4, 1);
        a.Append(CTessString(" -- [KAT|CAT] and [TKOG] a\\b^c.", 0));
        a.SetParagraph(1, 0);
        CTessString end("", 0);
        end.SetParagraph(1, 2);
        doc.SetPages({{}, {}});
        doc.m_Pages[0].InsertLine(0, q);
        doc.m_Pages[1].InsertLine(0, a);
        doc.m_Pages[1].InsertLine(1, end);
        doc.SetPageBreak(1, 1);
    }
};

TEST_F(GoldenDoc, PlainDialect)
{
    // The line breaks are part of the expected output; an RTF reader skips them. The creation date
    // and the stroke count are there although this body holds no steno. After \b0 come two spaces:
    // the first ends the control word, the second is text.
    const std::string expected =
        "{\\rtf1{\\info {\\creatim\\yr24\\mo05\\da13}{\\nofpages02}}{\\*\\cxrev100}{\\*\\cxsystem Tessaly\r\n"
        " 00220 RTF by Veltrane, Inc.}\\ansi{\\*\\cxrev100}\\cxtranscript{\\*\\cxsystem Tessaly\r\n"
        " 00220 RTF by Veltrane, Inc.}\\deff0{\\fonttbl\\f0\\fmodern\\fcharset0\\fprq0 Courier New;\r\n"
        "}{\\colortbl\\red0\\green0\\blue0 ;\\red0\\green0\\blue128 ;}{\\stylesheet{\\s0\\cxdouble\\fi720\r\n"
        "\\ql\\li0\\ri0\\tx1440 Answer;}{\\s1\\cxdouble\\fi1440\\ql\\li0\\ri0\\tx1440 Colloquy;}{\\s2\r\n"
        "\\cxdouble\\fi0\\ql\\li0\\ri0\\tx1440 Paragraph;}{\\s3\\cxdouble\\fi720\\ql\\li0\\ri0\\tx1440\r\n"
        "Question;}}{\\cxnoflines25\\cxlinex720\\cxtimex720\\cxnofstrokes5}\\paperw12240\\paperh15840\r\n"
        "\\marglsxn1440\\margrsxn1440\\margtsxn2160\\margbsxn1440\\guttersxn0\\headery1440\\footery1440\r\n"
        "\\sl-249\\cxlinenum1\\cxpagenum1\\pgnx10080\\pgny720\\s3\\sl498\\f0\\fs24\\cf0{\\cxa Q.\\tab\r\n"
        "}Did you see \\{it\\}?\\par\\page\\s0\\ql{\\cxa A.\\tab}\\cf1\\b Yes\\cf0\\b0  \\emdash\\emdash\r\n"
        " {\\cxconf [{\\cxc KAT}|{\\cxc CAT}]} and \\cxun [TKOG] a\\\\b\\~c.}";
    EXPECT_EQ(expected, WriteDoc(doc, 0, true));
}

TEST_F(GoldenDoc, CreDialect)
{
    // A steno group stands where the text of the previous link ended. That is why the group of
    // KWRE, whose text is "Yes" on the next page, comes before \par and \page. The unlinked KAT
    // goes out just ahead of it with its own time, 05:0, and 09:31:05 then needs minutes too:
    // 31:05:0.
    const std::string expected =
        "{\\rtf1{\\info {\\creatim\\yr24\\mo05\\da13}{\\nofpages02}}{\\*\\cxrev100}{\\*\\cxsystem Tessaly\r\n"
        " 00220 RTF by Veltrane, Inc.}\\ansi{\\*\\cxrev100}\\cxtranscript{\\*\\cxsystem Tessaly\r\n"
        " 00220 RTF by Veltrane, Inc.}\\deff0{\\fonttbl\\f0\\fmodern\\fcharset0\\fprq0 Courier New;\r\n"
        "}{\\colortbl\\red0\\green0\\blue0 ;\\red0\\green0\\blue128 ;}{\\stylesheet{\\s0\\cxdouble\\fi720\r\n"
        "\\ql\\li0\\ri0\\tx1440 Answer;}{\\s1\\cxdouble\\fi1440\\ql\\li0\\ri0\\tx1440 Colloquy;}{\\s2\r\n"
        "\\cxdouble\\fi0\\ql\\li0\\ri0\\tx1440 Paragraph;}{\\s3\\cxdouble\\fi720\\ql\\li0\\ri0\\tx1440\r\n"
        "Question;}}{\\cxnoflines25\\cxlinex720\\cxtimex720\\cxnofstrokes5}\\paperw12240\\paperh15840\r\n"
        "\\marglsxn1440\\margrsxn1440\\margtsxn2160\\margbsxn1440\\guttersxn0\\headery1440\\footery1440\r\n"
        "\\sl-249\\cxlinenum1\\cxpagenum1\\pgnx10080\\pgny720\\s3\\sl498\\f0\\fs24\\cf0{\\*\\cxt 09:30:00:0\r\n"
        "}{\\*\\cxs TK-EUD}{\\cxa Q.\\tab}Did{\\*\\cxs -U} you\r\n"
        "{\\*\\cxt 02:0}{\\*\\cxs SAO-E} see \\{it\\}?\r\n"
        "{\\*\\cxt 05:0}{\\*\\cxs KA-T}\r\n"
        "{\\*\\cxt 31:05:0}{\\*\\cxs KWR-E}\\par\\page\\s0\\ql{\\cxa A.\\tab}\\cf1\\b Yes\\cf0\\b0  \\emdash\r\n"
        "\\emdash  {\\cxconf [{\\cxc KAT}|{\\cxc CAT}]} and \\cxun [TKOG] a\\\\b\\~c.}";
    EXPECT_EQ(expected, WriteDoc(doc, 1, true));
}

TEST_F(GoldenDoc, BothDialectsReadBack)
{
    for (const int bCre : {0, 1})
    {
        const std::string rtf = WriteDoc(doc, bCre, true);
        ASSERT_TRUE(Balanced(rtf));
        CRtfDoc back;
        ReadInto(back, rtf);
        EXPECT_EQ(FlatText(doc), FlatText(back)) << bCre;
        EXPECT_EQ(2, back.GetNumPages());
        // The plain form carries no steno, so no strokes come back from it.
        EXPECT_EQ(bCre ? doc.GetNumStrokes() : 0, back.GetNumStrokes());
        // Font 1 of the text: bold and navy.
        const CTessFont yes = back.GetFont(back.CopyLine(CDocPosition(1, 0, 0))[3].GetFontID());
        EXPECT_EQ(700, yes.GetWeight());
        EXPECT_EQ(RGB(0, 0, 128), yes.GetTextColor());
    }
}

}  // namespace
