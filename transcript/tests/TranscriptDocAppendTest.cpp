// Realtime append: strokes, translations and their links, the view hints and the lock, and the
// end-of-text tests.
#include "TrackFixture.h"

#include <gtest/gtest.h>

#include "textrules/StringRules.h"

#include <thread>

namespace
{

// A document as a new transcript starts: the built-in styles and one empty paragraph line.
struct AppendDoc : ::testing::Test
{
    CTrackDoc doc;
    void SetUp() override
    {
        // The styles come first because the page's line already names style 2.
        doc.AddParaStyles();
        doc.SetPages({{{"", 2}}});
    }
    // One paragraph line holding the text as it stands (brackets included).
    void SetText(const char* text)
    {
        doc.SetPages({{{"", 2}}});
        doc.GetLine(CDocPosition(0, 0, 0)).Append(CTessString(text, 0));
    }
    std::string Text() { return doc.GetText(CDocPosition(0, 0, 0), End()).GetString(); }
    CDocPosition End()
    {
        // Starts at the first character and lets the document move the position, so the result
        // fits however many pages and lines there are.
        CDocPosition end(0, 0, 0);
        doc.MovePosEndOfDoc(end);
        return end;
    }
    // One translation as a realtime translator writes it: each stroke to both tracks, then the
    // source link, the text and the steno link.
    void Translate(const char* outline, const char* text)
    {
        const CSteno steno{CString(outline), 0};
        for (int i = 0; i < steno.GetStrokeCount(); ++i)
        {
            // The steno record is given the index its raw stroke is about to get, and the raw
            // stroke then the index of the steno record just added. For the first stroke of an
            // empty document both are 0. Swapping the two calls would put both numbers off by one.
            doc.AppendStroke(steno[i], doc.GetNumRawStrokes());
            doc.AppendRawStroke(steno[i], doc.GetNumStrokes() - 1);
        }
        doc.AppendTranSourceLink(steno.GetStrokeCount());
        // AppendText may change the string it is given, so it gets a local one.
        CString s(text);
        doc.AppendText(s, 0);
        // AppendStenoInfo gets a copy so that the outline itself can stay const. The call comes
        // after the text because the steno link belongs behind the characters it covers.
        CSteno copy = steno;
        doc.AppendStenoInfo(copy, CTranFlags(0));
    }
};

// Records each hint and whether a second thread could take the document lock meanwhile.
class CLockProbe : public CView
{
public:
    // Keeps a reference only, so the document must outlive the probe.
    explicit CLockProbe(CTranscriptDoc& doc) : m_doc(doc) {}
    struct Seen
    {
        LPARAM hint;
        bool lockFree;
    };
    std::vector<Seen> seen;
    int Count(LPARAM hint) const
    {
        int n = 0;
        for (const Seen& s : seen)
            n += s.hint == hint;
        return n;
    }
    void OnUpdate(CView*, LPARAM lHint, CObject*) override
    {
        bool bFree = false;
        // The attempt is made from a second thread because a lock may let in the thread that
        // already holds it, which would hide that it is held.
        std::thread other([&] {
            if (m_doc.TryLock())
            {
                bFree = true;
                // Gives the lock back at once, on the thread that took it; otherwise the document
                // would stay locked after the probe.
                m_doc.Unlock();
            }
        });
        // The flag lives on this stack frame and is written by the other thread, so it may only be
        // read after the join.
        other.join();
        seen.push_back({lHint, bFree});
    }

private:
    CTranscriptDoc& m_doc;
};

TEST_F(AppendDoc, RealtimeRoadLeavesEveryLinkFindingItsTranslation)
{
    // The three translations put strokes 0 to 2 in both tracks, KAT becomes steno 3 and raw 3, and
    // the asterisk raw 4. Taking KAT back frees steno 3, so SED gets steno 3 but raw 5. That
    // leaves 4 strokes and 6 raw strokes.
    doc.SetIsRealtime(1);
    Translate("-T", "The");
    Translate("WEUT/TPES", " witness");
    // A stroke written and taken back with the asterisk.
    doc.AppendStroke(Steno("KAT"), doc.GetNumRawStrokes());
    doc.AppendRawStroke(Steno("KAT"), doc.GetNumStrokes() - 1);
    // The asterisk gets -1 because it is a raw stroke with no steno record of its own.
    doc.AppendRawStroke(Steno("*"), -1);
    doc.DeleteLastStroke(0);
    Translate("SED", " said");

    EXPECT_EQ(Text(), "The witness said");
    EXPECT_EQ(doc.GetNumStrokes(), 4);
    EXPECT_EQ(doc.GetNumRawStrokes(), 6);
    // The position is the number of the next stroke to link. Being equal to the stroke count, it
    // means no stroke waits for a link.
    EXPECT_EQ(doc.GetLastStenoLinkPos(), 4);
    EXPECT_TRUE(doc.GetUnlinkedSteno().IsEmpty());
    EXPECT_EQ(doc.GetRawStenoState(3), CDocTranInfo::StateTakenBack);
    EXPECT_EQ(doc.GetRawStenoState(4), CDocTranInfo::StateNoSteno);
    EXPECT_EQ(doc.GetRawStenoSource(4), CDocTranInfo::SourceWriter);

    // Indexed by stroke, not by translation: WEUT and TPES are two strokes of one outline, so both
    // must lead to the same text.
    const char* const expected[] = {"The", " witness", " witness", " said"};
    for (int stroke = 0; stroke < 4; ++stroke)
    {
        CDocPosition last = doc.FindStenoLink(stroke);
        ASSERT_GE(last.Col(), 0) << stroke;
        // From the link after that character back to the translation's start.
        CDocPosition link = last;
        int first = -1, count = 0;
        ASSERT_GE(doc.FindStenoLinkInfoEx(link, 1, first, count), 0);
        // The link covers the strokes from first up to, but not including, first + count. For the
        // witness outline, first 1 and count 2 take in strokes 1 and 2.
        EXPECT_LE(first, stroke);
        EXPECT_GT(first + count, stroke);
        CDocPosition start;
        ASSERT_TRUE(doc.FindPrevTranslation(start, link, -1)) << stroke;
        EXPECT_EQ(std::string(doc.GetText(start, link).GetString()), expected[stroke]) << stroke;
        // The steno record and its raw stroke agree.
        const int raw = doc.GetRawStrokeNumByStrokeNum(stroke);
        // The two numbers need not be equal: stroke 3 belongs to raw stroke 5, since raw strokes 3
        // and 4 hold the one taken back and the asterisk. The next check goes the opposite way and
        // must arrive at the same stroke.
        EXPECT_EQ(doc.GetRawStroke(raw), doc.GetStroke(stroke)) << stroke;
        EXPECT_EQ(doc.GetStrokeNumByRawStrokeNum(raw), stroke);
    }
    // Raw strokes 3 and 4 have no steno record, so the search falls back to the nearest earlier
    // one that has, raw 2 with steno 2.
    EXPECT_EQ(doc.GetStenoByRawSteno(4), 2) << "the asterisk lies in the run of the stroke before it";
}

TEST_F(AppendDoc, TextHintsAreBatchedOutsideRealtime)
{
    CHintRecorder view;
    doc.AddView(&view);
    CString abc("abc");
    // Twenty-six appends of three characters make 78 without a hint; the next one brings the total
    // to 81 and sends it.
    for (int i = 1; i <= 26; ++i)
    {
        // A fresh copy each time, because AppendText may alter its argument and the character
        // count would no longer be certain.
        CString s = abc;
        doc.AppendText(s, 0);
    }
    EXPECT_TRUE(view.hints.empty()) << "78 characters pending";
    CString s = abc;
    doc.AppendText(s, 0);
    ASSERT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintTextAppended);
    s = abc;
    doc.AppendText(s, 0);
    EXPECT_EQ(view.hints.size(), 1u) << "the counter starts again";

    doc.SetIsRealtime(1);
    for (int i = 0; i < 3; ++i)
    {
        s = "x";
        doc.AppendText(s, 0);
    }
    // One hint from the batch before and one for each of the three single characters.
    EXPECT_EQ(view.hints.size(), 4u) << "in realtime every append is sent";

    view.hints.clear();
    // The stroke starts with no raw reference. Appending the raw stroke with steno index 0 fills
    // it in, which the check on record 0 confirms.
    doc.AppendStroke(Steno("KAT"), -1);
    doc.AppendRawStroke(Steno("KAT"), 0);
    ASSERT_EQ(view.hints.size(), 1u) << "a raw stroke sends no hint";
    EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintStrokeChanged);
    EXPECT_EQ(doc.GetTranInfo(0).GetRawStenoRef(), 0);
    doc.DeleteLastStroke(1);
    EXPECT_EQ(view.hints.size(), 2u);
    doc.SetIsRealtime(0);
    // Appending a stroke sends its hint outside realtime as well, which brings the count from 2 to
    // 3; the removal after it adds nothing.
    doc.AppendStroke(Steno("KAT"), -1);
    doc.DeleteLastStroke(1);
    EXPECT_EQ(view.hints.size(), 3u) << "outside realtime taking a stroke back is not sent";
    doc.DeleteLastStroke(1);
    EXPECT_EQ(view.hints.size(), 3u) << "an empty track: nothing happens";
    // Each of the two strokes removed with argument 1 lowered the link position by one, though
    // neither had been linked. The call on the empty track did not lower it further.
    EXPECT_EQ(doc.GetLastStenoLinkPos(), -2);
    // The document belongs to the fixture and outlives this local view, so the view has to be
    // taken out before the test ends.
    doc.RemoveView(&view);
}

TEST_F(AppendDoc, StrokeHintsGoOutAfterTheLockAndTextHintsWithinIt)
{
    CLockProbe probe(doc);
    doc.AddView(&probe);
    doc.SetIsRealtime(1);
    Translate("-T", "The");
    Translate("WEUT/TPES", " witness");
    doc.DeleteLastStroke(1);
    // Three strokes appended and one taken back give four stroke hints, and the two translations
    // give two text hints.
    ASSERT_EQ(probe.Count(CTranscriptDoc::HintStrokeChanged), 4);
    ASSERT_EQ(probe.Count(CTranscriptDoc::HintTextAppended), 2);
    // A view may take the document lock from another thread during a stroke hint but not during a
    // text hint. A view that waited for such a thread within a text hint would hang.
    for (const auto& s : probe.seen)
        EXPECT_EQ(s.lockFree, s.hint == CTranscriptDoc::HintStrokeChanged) << s.hint;
    doc.RemoveView(&probe);
}

TEST_F(AppendDoc, AppendedTextTakesTheParagraphFont)
{
    // The underlined space after underlined text moves into the next text.
    CTessFont underlined = doc.GetFont(0);
    underlined.SetUnderlineStyle(CTessFont::UnderlineSolid);
    const BYTE u = doc.AddFont(underlined);
    doc.SetPages({{{"", 2}}});
    doc.GetLine(CDocPosition(0, 0, 0)).Append(CTessString("ab ", u));
    CString s("c");
    doc.AppendText(s, 0);
    // The caller's string comes back with the moved space in front. The document's text reads the
    // same as before; only the font of the space at column 2 has changed, from the underlined one
    // to the paragraph's.
    EXPECT_EQ(s, " c");
    EXPECT_EQ(Text(), "ab c");
    EXPECT_EQ(doc.GetTessChar(CDocPosition(0, 0, 2)).GetFontID(), doc.GetParaProp(2).GetFontID());

    // Italic and bold: a font made from the paragraph's, reused when it exists.
    CTessFont bold = doc.GetFont(doc.GetParaProp(2).GetFontID());
    bold.SetItalic(1);
    bold.SetWeight(700);
    const BYTE b = doc.AddFont(bold);
    // Counted after the bold italic font is added, so an unchanged count proves that the append
    // found that font and made no second one.
    const int fonts = doc.GetNumFonts();
    s = "d";
    // 24 is 8 and 16 together, the two bits asked for here.
    doc.AppendText(s, 24);
    EXPECT_EQ(s, "d");
    EXPECT_EQ(doc.GetTessChar(CDocPosition(0, 0, 4)).GetFontID(), b);
    EXPECT_EQ(doc.GetNumFonts(), fonts);
    s = "e";
    // No font with both properties was added beforehand, so the result is looked up through the
    // new character at column 5.
    doc.AppendText(s, 4 | 2);
    const CTessFont& e = doc.GetFont(doc.GetTessChar(CDocPosition(0, 0, 5)).GetFontID());
    EXPECT_EQ(e.GetUnderlineStyle(), CTessFont::UnderlineSolid);
    EXPECT_TRUE(e.IsSuperscript());

    // Has neither styles nor pages, so there is no line for the text.
    CTrackDoc empty;
    s = "x";
    EXPECT_THROW(empty.AppendText(s, 0), CInvalidArgException) << "no line to append to";
    EXPECT_TRUE(empty.TryLock()) << "the lock is released on the error";
    // Pairs with the successful TryLock in the check above.
    empty.Unlock();
}

TEST_F(AppendDoc, RawStrokesAndTakingStrokesBack)
{
    // A raw stroke without a steno index is kept in the raw track only; the steno track stays
    // empty.
    doc.AppendRawStroke(Steno("KAT"), -1);
    EXPECT_EQ(doc.GetRawStenoState(0), CDocTranInfo::StateNoSteno);
    EXPECT_EQ(doc.GetNumStrokes(), 0);
    // An index that names no steno record is treated like -1 and does not fail.
    doc.AppendRawStroke(Steno("KAT"), 3);
    EXPECT_EQ(doc.GetRawStenoState(1), CDocTranInfo::StateNoSteno) << "no steno record 3";

    // Three matched pairs and then an asterisk as raw stroke 3. The last stroke is steno 2, whose
    // raw run covers raw 2 and 3, so deleting it leaves two records in each track.
    doc.SetMatchedTracks({"A", "KAT", "TKOG"}, 100, 2);
    doc.m_RawStenoInfo.Add(CDocTranInfo(Steno("*"), CTranFlags(0)));
    doc.DeleteLastRawStroke();
    EXPECT_EQ(doc.GetNumStrokes(), 2);
    EXPECT_EQ(doc.GetNumRawStrokes(), 2) << "the raw run of the last stroke to the end";

    // With 0 the steno record goes while its raw stroke stays, marked as taken back. Appending the
    // same stroke again with raw reference 1 gives the undelete call a matching record, and the
    // mark returns to translated.
    doc.DeleteLastStroke(0);
    EXPECT_EQ(doc.GetRawStenoState(1), CDocTranInfo::StateTakenBack);
    doc.AppendStroke(Steno("KAT"), 1);
    doc.UndeleteMatchingRawStroke(1);
    EXPECT_EQ(doc.GetRawStenoState(1), CDocTranInfo::StateTranslated);

    // The translation flags go to the first stroke of the outline linked.
    doc.m_nLastStenoLinkPos = 1;
    // With the link position set to 1, a one-stroke outline covers stroke 1 only. The flags land
    // there and the position moves on to 2.
    CSteno one(Steno("KAT"));
    doc.AppendStenoInfo(one, CTranFlags(0x2000));
    EXPECT_EQ(doc.GetTranFlags(1), CTranFlags(0x2000));
    EXPECT_EQ(doc.GetLastStenoLinkPos(), 2);
}

TEST_F(AppendDoc, EndOfTextTests)
{
    const struct
    {
        // A digit before a trailing comma still counts, and so does a dollar sign at the end. A
        // comma with no digit before it does not, and neither does empty text.
        const char* text;
        int dollar;
    } dollars[] = {{"pay 5,", 1}, {"an end.", 0}, {"costs $", 1}, {"7", 1}, {",", 0}, {"", 0}};
    for (const auto& c : dollars)
    {
        doc.SetPages({{{c.text, 2}}});
        EXPECT_EQ(doc.LastIsDollar(), c.dollar) << c.text;
    }

    const struct
    {
        const char* text;
        // The column of the character asked about: 5 in "end. new" is the n. A quote between the
        // period and the space does not hide the end of the sentence, while a comma or dashes do
        // not end one.
        int col;
        int capped;
    } caps[] = {
        {"end. new", 5, 1}, {"end, new", 5, 0}, {"end-- new", 6, 0}, {"end.\" new", 6, 1},
        {"end new", 4, 0},  {"end new", 3, 0},
    };
    for (const auto& c : caps)
    {
        // The text goes on the second line of the paragraph, since a paragraph's first character
        // is capitalised regardless and would hide the rule under test.
        doc.SetPages({{{"Q.>", 3}, {c.text}}});
        CDocPosition pos(0, 1, c.col);
        EXPECT_EQ(doc.IsCharToBeCapped(pos), c.capped) << c.text;
    }
    doc.SetPages({{{"Q.>what", 3}}});
    CDocPosition pos(0, 0, 3);
    EXPECT_EQ(doc.IsCharToBeCapped(pos), 1) << "after the style's change text";
    pos = CDocPosition(0, 0, 0);
    EXPECT_EQ(doc.IsCharToBeCapped(pos), 1) << "a paragraph's first character";

    SetText("go [abc] [de|fg]");
    CDocPosition start, end;
    // The group with a bar inside is passed over although it comes last. The positions are those
    // of the brackets themselves: in "go [abc]" they are columns 3 and 7.
    ASSERT_EQ(doc.FindLastUntranslate(start, end), 1);
    EXPECT_EQ(start, CDocPosition(0, 0, 3));
    EXPECT_EQ(end, CDocPosition(0, 0, 7));
    SetText("go [de|fg]");
    EXPECT_EQ(doc.FindLastUntranslate(start, end), 0);

    doc.SetPages({{{"Q.>why", 3}}, {{"A.>because", 0}, {"more"}}, {{"So.", 1}}});
    CDocPosition q, a, col;
    ASSERT_EQ(doc.FindLastQ(q), 1);
    EXPECT_EQ(q, CDocPosition(0, 0, 0));
    // The answer runs over two lines, and the position returned is the start of the paragraph, not
    // its last line.
    ASSERT_EQ(doc.FindLastA(a), 1);
    EXPECT_EQ(a, CDocPosition(1, 0, 0));
    ASSERT_EQ(doc.FindLastC(col), 1);
    EXPECT_EQ(col, CDocPosition(2, 0, 0));
    // With no question left in the document the search returns 0.
    doc.SetPages({{{"A.>yes", 0}}});
    EXPECT_EQ(doc.FindLastQ(q), 0);
}

TEST_F(AppendDoc, LastWordCaseAndCharacterMarks)
{
    doc.SetPages({{{"say Hello", 2}}});
    // With 1 the whole word goes to capitals; with 0 only its first letter stays raised, so HELLO
    // goes back to Hello.
    doc.CapLastWordOnly(1);
    EXPECT_EQ(Text(), "say HELLO");
    doc.CapLastWordOnly(0);
    EXPECT_EQ(Text(), "say Hello");
    doc.SetPages({{{"word", 2}}});
    doc.CapLastWordOnly(0);
    EXPECT_EQ(Text(), "Word") << "a word that begins the document is raised too";

    doc.SetPages({{{"abc", 2}, {"de"}}});
    // Column 5 lies beyond the two characters of "de". Such a position reads as already
    // transmitted, and marking it is ignored.
    CDocPosition past(0, 1, 5);
    EXPECT_EQ(doc.GetTessCharTransmitted(past), 1);
    CDocPosition d(0, 1, 0);
    EXPECT_EQ(doc.GetTessCharTransmitted(d), 0);
    doc.SetTessCharTransmitted(d, 1);
    EXPECT_EQ(doc.GetTessCharTransmitted(d), 1);
    doc.SetTessCharTransmitted(past, 1);  // nothing there: nothing happens

    doc.GetLine(CDocPosition(0, 0, 0)).AppendCommand('K', 4);
    // Numbers the characters afresh from 0 across both lines: "abc" gets 0 to 2 and "de" gets 3
    // and 4. The command at the end of the first line uses up no number.
    doc.UpdateAllCharsTime();
    for (int i = 0; i < 5; ++i)
    {
        CDocPosition p(0, i < 3 ? 0 : 1, i < 3 ? i : i - 3);
        EXPECT_EQ(doc.GetTessChar(p).GetUniqueID().GetCharID(), static_cast<unsigned long>(i));
        EXPECT_GT(doc.GetTessChar(p).Time().GetTime(), 0);
    }
    EXPECT_EQ(Describe(doc.GetLine(CDocPosition(0, 0, 0))), "abc[K4]") << "commands keep their parameters";
    EXPECT_THROW(doc.UpdateCharTime(CDocPosition(0, 2, 0)), CInvalidArgException);
    CTrackDoc empty;
    EXPECT_THROW(empty.UpdateAllCharsTime(), CInvalidArgException);
}

}  // namespace

namespace
{

// The paragraph lines of the document, each line's text with its style when it starts one.
std::string Paragraphs(CTrackDoc& doc)
{
    // Each paragraph start is written as its style number in braces, and each line ends with a
    // bar, so "{3}Q.>is it |so?<|" is one paragraph on two lines. Page breaks leave no mark.
    std::string out;
    for (int page = 0; page < doc.GetNumPages(); ++page)
        for (int line = 0; line < doc.GetPageNumLines(page); ++line)
        {
            CDocPosition pos(page, line, 0);
            if (doc.IsParagraph(pos))
                out += "{" + std::to_string(doc.GetLineParaPropID(pos)) + "}";
            CDocPosition end(page, line, doc.GetLineTextLength(pos));
            out += doc.GetText(pos, end).GetString();
            out += "|";
        }
    return out;
}

TEST_F(AppendDoc, NewParagraphEndsTheLastSentence)
{
    // Staying in a style writes its continuation text and changing to it writes its change text:
    // style 2 begins empty after itself in the next test, but with ">" after style 3 in the table.
    // Style 3 therefore needs a continuation text here for the rows that stay in it.
    CTessParaProp question = doc.GetParaProp(3);
    question.SetContinuationText("Q.>");
    doc.SetParaProp(3, question);
    const struct
    {
        std::vector<FixtureLine> lines;
        int style;  // -1 keeps the current style
        const char* name;  // when set, the style is given by name
        // With 1 the new paragraph begins with its style's text, with 0 it begins empty; the first
        // two rows differ in nothing else.
        int insert;
        const char* expected;
    } cases[] = {
        // The trailing space and comma go, the style's own punctuation follows the word.
        {{{"Q.>is it so ,", 3}}, -1, nullptr, 1, "{3}Q.>is it so?<|{3}Q.>|"},
        {{{"Q.>is it so ,", 3}}, -1, nullptr, 0, "{3}Q.>is it so?<|{3}|"},
        {{{"Q.>is it so.", 3}}, 0, nullptr, 1, "{3}Q.>is it so.<|{0}A.>|"},
        {{{"he said no >", 2}}, 3, nullptr, 1, "{2}he said no.<|{3}Q.>|"},
        {{{"he said no<", 2}, {"", 2}}, 3, nullptr, 1, "{2}he said no.<|{2}<|{3}Q.>|"},
        // The paragraph of the last word decides, across lines of one paragraph.
        {{{"Q.>is it ", 3}, {"so"}}, -1, nullptr, 1, "{3}Q.>is it |so?<|{3}Q.>|"},
        // Nothing but whitespace and commas: all of it goes, no paragraph is added.
        {{{" , ", 2}}, 0, nullptr, 1, "{0}A.>|"},
        {{{"", 2}}, 3, nullptr, 1, "{3}Q.>|"},
        // A name no style has gives style 2.
        {{{"so it is", 3}}, -1, "No Such Style", 1, "{3}so it is?<|{2}>|"},
        {{{"so it is", 3}}, -1, "Answer", 1, "{3}so it is?<|{0}A.>|"},
    };
    for (const auto& c : cases)
    {
        doc.SetPages({c.lines});
        // The call has two overloads, one for a name and one for a number. The cast to short
        // selects the second.
        if (c.name)
            doc.AppendNewParagraph(CString(c.name), c.insert);
        else
            doc.AppendNewParagraph(static_cast<short>(c.style), c.insert);
        EXPECT_EQ(Paragraphs(doc), c.expected) << c.lines[0].text;
    }

    // Inside or after a closing parenthesis or quote, as the punctuation rules say.
    for (const bool quote : {false, true})
    {
        // Read from the rules in force instead of being fixed, so the test holds under either
        // setting. For a quote the line ends in no."< when the period belongs inside and in no".<
        // when it does not.
        const bool inside = quote ? CStringRules::GetPeriodCommaInsideQuotes() : CStringRules::GetPeriodCommaInsideParen();
        const std::string open = quote ? "\"" : "(", close = quote ? "\"" : ")";
        doc.SetPages({{{"he said " + open + "no" + close, 2}}});
        doc.AppendNewParagraph(static_cast<short>(3), 1);
        const std::string word = inside ? "no." + close : "no" + close + ".";
        EXPECT_EQ(Paragraphs(doc), "{2}he said " + open + word + "<|{3}Q.>|");
    }
}

TEST_F(AppendDoc, NewParagraphFlushesTextAndPullsTheAppendPositionBack)
{
    CHintRecorder view;
    doc.AddView(&view);
    doc.SetPages({{{"", 2}}});
    // Twelve characters, too few to send a hint outside realtime, so the text is still pending
    // when the paragraph is added.
    CString s("it is so ,  ");
    doc.AppendText(s, 0);
    // Placed at column 12, after the trailing spaces that are about to be cut. Left there it would
    // point past the text, so it must move to column 8, where "it is so" ends.
    doc.SetLastTranAppend(End());
    ASSERT_TRUE(view.hints.empty());
    // Flushing the pending text is what sends the one hint; the new punctuation sends none outside
    // realtime.
    doc.AppendNewParagraph(static_cast<short>(-1), 1);
    ASSERT_EQ(view.hints.size(), 1u) << "outside realtime only the flush";
    EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintTextAppended);
    EXPECT_EQ(doc.GetLastTranAppend(), CDocPosition(0, 0, 8)) << "just after the last word";
    EXPECT_EQ(Paragraphs(doc), "{2}it is so.<|{2}|");

    view.hints.clear();
    doc.SetIsRealtime(1);
    s = "more";
    doc.AppendText(s, 0);
    doc.AppendNewParagraph(static_cast<short>(3), 1);
    EXPECT_EQ(view.hints.size(), 3u) << "the text, the flush and the punctuation";
    EXPECT_EQ(Paragraphs(doc), "{2}it is so.<|{2}more.<|{3}Q.>|");
    doc.RemoveView(&view);
}

TEST_F(AppendDoc, StitchingTheLastWord)
{
    const struct
    {
        std::vector<FixtureLine> lines;
        // A member pointer, so one table can drive all three operations.
        void (CTranscriptDoc::*op)();
        const char* expected;
    } cases[] = {
        {{{"the cat.", 2}}, &CTranscriptDoc::StitchLastWord, "the c-a-t."},
        {{{"cat", 2}}, &CTranscriptDoc::StitchLastWord, "c-a-t"},
        {{{"the ", 2}, {"cat"}}, &CTranscriptDoc::StitchLastWord, "the c-a-t"},
        {{{"x", 2}}, &CTranscriptDoc::StitchLastWord, "x"},
        {{{"go. ", 2}}, &CTranscriptDoc::StitchLastWord, "g-o. "},
        {{{"see fbi", 2}}, &CTranscriptDoc::StitchLastWordWithPeriods, "see f.b.i."},
        {{{"fbi", 2}}, &CTranscriptDoc::StitchLastWordWithPeriods, "f.b.i."},
        {{{"fbi ", 2}}, &CTranscriptDoc::StitchLastWordWithPeriods, "fbi "},
        {{{"the c-a-t.", 2}}, &CTranscriptDoc::UnstitchLastWord, "the cat"},
        {{{"see f.b.i.", 2}}, &CTranscriptDoc::UnstitchLastWord, "see fbi"},
        {{{"-a-", 2}}, &CTranscriptDoc::UnstitchLastWord, "a"},
        {{{"well- ", 2}}, &CTranscriptDoc::UnstitchLastWord, "well- "},
    };
    // Hyphens go between letters, so a single letter stays as it is, whereas the period form puts
    // one after each letter, the last included. Unstitching "c-a-t." drops the closing period as
    // well. A trailing space leaves "fbi " and "well- " unchanged, though "go. " is still
    // stitched.
    for (const auto& c : cases)
    {
        doc.SetPages({c.lines});
        (doc.*c.op)();
        EXPECT_EQ(Text(), c.expected) << c.lines.back().text;
    }

    // Round trip keeps the word's own characters (ids and fonts) and gives the hyphens new ones.
    doc.SetPages({{{"the cat", 2}}});
    // Column 5 is the a of "cat". Stitching gives c-a-t, which moves that letter to column 6 and
    // puts the hyphens at 5 and 7; unstitching brings it back to 5 with the same id.
    const unsigned long a = doc.GetTessChar(CDocPosition(0, 0, 5)).GetUniqueID().GetCharID();
    doc.StitchLastWord();
    EXPECT_EQ(doc.GetTessChar(CDocPosition(0, 0, 6)).GetUniqueID().GetCharID(), a);
    EXPECT_NE(doc.GetTessChar(CDocPosition(0, 0, 5)).GetUniqueID().GetCharID(),
              doc.GetTessChar(CDocPosition(0, 0, 7)).GetUniqueID().GetCharID());
    doc.UnstitchLastWord();
    EXPECT_EQ(Text(), "the cat");
    EXPECT_EQ(doc.GetTessChar(CDocPosition(0, 0, 5)).GetUniqueID().GetCharID(), a);
}

}  // namespace
