// Steno links between the text and the steno track.
#include "TrackFixture.h"

#include <gtest/gtest.h>

namespace
{

// Page 0: "The" (strokes 0), " witness" (strokes 1-2) on line 0; " said" (stroke 4) on line 1.
// Page 1: " more" (stroke 5) with no source link of its own. Stroke 3 has no text.
struct LinkDoc : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so RewritingLinks can change this document
    // without affecting the others.
    CTrackDoc doc;
    void SetUp() override
    {
        doc.AddParaStyles();
        // An 'R' link stands before its translation and an 'S' link after it, each giving the
        // first stroke and the number of strokes: 1, 2 covers strokes 1 and 2.
        doc.SetPages({{{Link('R', 0, 1) + "The" + Link('S', 0, 1) + Link('R', 1, 2) + " witness" + Link('S', 1, 2), 0},
                       {Link('R', 4, 1) + " said" + Link('S', 4, 1)}},
                      {{" more" + Link('S', 5, 1)}}});
        // Strokes 2, 3 and 4 share the time 110 on purpose; TimestampOfALink counts on that tie.
        doc.SetSteno({{"-T", 0, 100}, {"WEUT", 1, 104}, {"TPES", 2, 110}, {"KAT", 3, 110}, {"SED", 4, 110},
                      {"PHOR", 5, 120}});
        // Gives both time stamps of a stroke the same value, so the expected times hold for either
        // one.
        for (int i = 0; i < doc.GetNumStrokes(); ++i)
            doc.m_StenoInfo[i].SetStrokeTimeStamp(doc.m_StenoInfo[i].GetMediaSyncTimeStamp());
    }
    static CDocPosition P(int p, int l, int c) { return CDocPosition(p, l, c); }
    // The text of the translation that ends with the 'S' link at the position.
    std::string TranslationBefore(CDocPosition pos)
    {
        CDocPosition start;
        if (!doc.FindPrevTranslation(start, pos, -1))
            return "<none>";
        // The end position is exclusive: " witness" fills columns 3 to 10, so position 11, where
        // its 'S' link stands, returns the whole word.
        return doc.GetText(start, pos).GetString();
    }
};

TEST_F(LinkDoc, StrokeToText)
{
    const struct
    {
        int stroke;
        // A column of -1 means no match. The exact search matches only a link's first stroke, so
        // stroke 1 is found and stroke 2 is not.
        CDocPosition link, exact;
    } cases[] = {
        {0, P(0, 0, 2), P(0, 0, 2)},     // the last character of "The"
        {1, P(0, 0, 10), P(0, 0, 10)},   // ... of " witness"
        {2, P(0, 0, 10), P(0, 0, -1)},   // inside a link: only the covering search finds it
        {3, P(0, 1, 4), P(0, 1, -1)},    // in a gap: the later link's text
        {4, P(0, 1, 4), P(0, 1, 4)},
        {5, P(1, 0, 4), P(1, 0, 4)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(doc.FindStenoLink(c.stroke), c.link) << c.stroke;
        const CDocPosition exact = doc.FindStenoLinkExactMatch(c.stroke);
        // On a miss only the column is compared; the page and line are left unchecked.
        EXPECT_EQ(exact.Col(), c.exact.Col()) << c.stroke;
        if (c.exact.Col() >= 0)
        {
            EXPECT_EQ(exact, c.exact) << c.stroke;
        }
    }
    // Stroke 9 lies beyond the last link, so there is no later link to fall back on as there is
    // for stroke 3.
    EXPECT_EQ(doc.FindStenoLink(9).Col(), -1);

    CTrackDoc plain;
    plain.AddParaStyles();
    plain.SetPages({{{"no links here", 0}}, {{"nor here"}}});
    EXPECT_EQ(plain.FindStenoLink(0).Col(), -1);
    EXPECT_EQ(plain.FindStenoLinkExactMatch(0).Col(), -1);
}

TEST_F(LinkDoc, TextToStroke)
{
    int first = 0, count = 0;
    CDocPosition pos = P(0, 0, 4);
    EXPECT_GE(doc.FindStenoLinkInfoEx(pos, 1, first, count), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 2);
    // The position returned is the insert position after the last character, column 11, while
    // FindStenoLink reports the character itself, column 10.
    EXPECT_EQ(pos, P(0, 0, 11));
    EXPECT_GE(doc.FindStenoLinkInfo(P(0, 0, 4), 0, first, count), 0);
    EXPECT_EQ(first, 0) << "backward from inside the second translation";
    EXPECT_LT(doc.FindStenoLinkInfo(P(0, 0, 40), 1, first, count), 0) << "not an insert position";
    EXPECT_EQ(first, -1);

    pos = P(0, 1, 2);
    EXPECT_GE(doc.FindTranSourceLinkInfoEx(pos, 0, first, count), 0);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(pos, P(0, 1, 0));

    pos = P(1, 0, 5);
    EXPECT_LT(doc.FindTranSourceLinkPos(pos, 1), 0);
    EXPECT_EQ(pos, P(1, 0, 5)) << "none forward: the end of the document";
    pos = P(0, 0, 0);
    EXPECT_LT(doc.FindStenoLinkPos(pos, 0), 0);
    EXPECT_EQ(pos, P(0, 0, 0));

    // Counts: a count of 128 or more reads back negative.
    CTrackDoc wide;
    wide.AddParaStyles();
    wide.SetPages({{{"ab" + Link('S', 5, 3) + "cd" + Link('S', 9, 130), 0}}});
    EXPECT_GE(wide.FindStenoLinkInfo(P(0, 0, 0), 1, first, count), 0);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(count, 3);
    // Column 3 is past the first link, which stands at column 2, so the search goes on to the
    // second.
    EXPECT_GE(wide.FindStenoLinkInfo(P(0, 0, 3), 1, first, count), 0);
    EXPECT_EQ(first, 9);
    EXPECT_EQ(count, 130 - 256);

    // Strokes 0 to 3 come before stroke 4 of " said"; stroke 3 counts although it has no text.
    EXPECT_EQ(doc.GetNumStrokes(P(0, 0, 0), P(0, 1, 0)), 4);
    EXPECT_EQ(doc.GetNumStrokes(P(0, 0, 0), P(1, 0, 5)), 6) << "no later link: the track's count";
}

TEST_F(LinkDoc, TimestampOfALink)
{
    CTime32 time;
    int same = 0;
    CDocPosition pos = P(0, 1, 0);
    EXPECT_GE(doc.FindStenoLinkTimestamp(pos, 1, time, same), 0);
    EXPECT_EQ(time.GetTime(), 110);
    EXPECT_EQ(same, 2) << "strokes 2 and 3 share the time of stroke 4";
    EXPECT_EQ(pos, P(0, 1, 5));

    // Reset so that the 2 from the first call cannot carry over into this result.
    same = 0;
    pos = P(0, 0, 0);
    EXPECT_GE(doc.FindStenoLinkTimestamp(pos, 1, time, same), 0);
    EXPECT_EQ(time.GetTime(), 100);
    EXPECT_EQ(same, 0);
}

TEST_F(LinkDoc, PreviousTranslation)
{
    EXPECT_EQ(TranslationBefore(P(0, 0, 11)), " witness");
    EXPECT_EQ(TranslationBefore(P(0, 0, 3)), "The");
    EXPECT_EQ(TranslationBefore(P(0, 1, 5)), " said");
    EXPECT_EQ(TranslationBefore(P(1, 0, 5)), " more") << "no source link: after the link before it";
    // Column 2 is still in front of the first 'S' link, at column 3, so no translation ends there.
    EXPECT_EQ(TranslationBefore(P(0, 0, 2)), "<none>");
}

TEST_F(LinkDoc, RewritingLinks)
{
    // Neither position is on the link to be changed: the 'S' link is found ahead at column 5, the
    // 'R' link behind at column 0. Both end up naming strokes 3 and 4, as first stroke 3 and count
    // 2.
    doc.SetStenoLink(P(0, 1, 0), 3, 4);
    doc.SetTranSourceLink(P(0, 1, 3), 3, 2, -1);
    EXPECT_EQ(Describe(doc.GetLine(P(0, 1, 0))), Link('R', 3, 2) + " said" + Link('S', 3, 2));
    EXPECT_EQ(doc.FindStenoLinkExactMatch(3), P(0, 1, 4));

    // A source link found on an earlier line is rewritten where it stands.
    doc.SetTranSourceLink(P(1, 0, 2), 7, 1, -1);
    // Only the 'R' link changes; the 'S' link of the same translation keeps 3, 2, so the two may
    // name different strokes.
    EXPECT_EQ(Describe(doc.GetLine(P(0, 1, 0))), Link('R', 7, 1) + " said" + Link('S', 3, 2));
    EXPECT_EQ(Describe(doc.GetLine(P(1, 0, 0))), " more" + Link('S', 5, 1));
}

}  // namespace
