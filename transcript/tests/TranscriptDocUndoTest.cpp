// The undo stack and the saving and restoring of text around a deletion.
#include "EditFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

TEST(DocUndoStack, KeepsTheNewestFiveHundred)
{
    CEditDoc doc;
    CUndoNode top;
    EXPECT_FALSE(doc.IsUndoAvailable());
    top.m_nValue = 77;
    EXPECT_EQ(doc.PopUndo(top), 0);
    EXPECT_EQ(top.m_nValue, 77);  // untouched

    CTessStringGroup text;
    text.InsertLine(0, MakeLine("abc"));
    // Numbers 0 to 500 make one push more than the stack holds, so number 0 falls off the bottom
    // and 500 is on top. The negated number in m_nExtra would show the two fields being swapped.
    for (int i = 0; i < 501; ++i)
    {
        CDocPosition pos = P(i, 1, 2);
        CUndoNode node(1, pos, text, i);
        node.m_nExtra = -i;
        doc.PushUndo(node);
    }
    EXPECT_EQ(doc.m_UndoStack.GetSize(), 500);
    EXPECT_EQ(doc.m_UndoStack[0].m_nValue, 1);  // the first one pushed is gone
    ASSERT_EQ(doc.PopUndo(top), 1);
    EXPECT_EQ(top.m_nType, 1);
    EXPECT_EQ(top.m_nValue, 500);
    EXPECT_EQ(top.m_nExtra, -500);
    EXPECT_EQ(top.m_Position, P(500, 1, 2));
    EXPECT_EQ(Describe(top.m_Text.GetLine(0)), "abc");
    EXPECT_EQ(doc.m_UndoStack.GetSize(), 499);
    doc.ClearUndo();
    EXPECT_FALSE(doc.IsUndoAvailable());
}

TEST(DocUndoText, SavesRangesAsLines)
{
    CEditDoc doc;
    // The link [K3] takes no column of its own: c is column 2, and the first line is 5 characters
    // long. A range that starts at column 2 leaves the link out, and one that runs from 1 to 3
    // includes it.
    doc.SetPages({{{"ab[K3]cd ", 0}, {"ef<"}, {"gh ", 3}}, {{"ij<"}}});
    const struct
    {
        CDocPosition from, to;
        const char* lines;
    } cases[] = {
        // A range that ends at column 0 ends at the end of the line before.
        {P(0, 0, 2), P(0, 1, 0), "#0cd "},
        {P(0, 0, 1), P(0, 0, 3), "#0b[K3]c"},
        {P(0, 0, 3), P(1, 0, 1), "#0d  / -0ef< / #3gh  / -3i"},
        {P(0, 1, 1), P(0, 1, 1), ""},  // empty range: nothing
        {P(0, 1, 2), P(0, 1, 1), ""},  // reversed: nothing
    };
    for (const auto& c : cases)
    {
        CTessStringGroup group;
        doc.GetUndoText(c.from, c.to, group);
        std::string out;
        for (int i = 0; i < group.GetNumLines(); ++i)
        {
            const CTessString& line = group.GetLine(i);
            // A # marks a line that opens a paragraph and a - one that continues it, followed by
            // the style number. The continuation lines ef< and ij< show the styles 0 and 3 of
            // their paragraphs.
            out += (i ? " / " : "") + std::string(line.IsParagraph() ? "#" : "-") + std::to_string(line.GetParaPropID()) +
                   Describe(line);
        }
        EXPECT_EQ(out, c.lines) << PosText(c.from) << " " << PosText(c.to);
    }
    CDocPosition inside = P(0, 0, 5), end = P(1, 0, 3), past = P(0, 0, 6), missing = P(3, 0, 0);
    // A column equal to the text length is still a position: 5 is valid on the first line and 6 is
    // not.
    EXPECT_TRUE(doc.IsUndoPosValid(inside));
    EXPECT_TRUE(doc.IsUndoPosValid(end));
    EXPECT_FALSE(doc.IsUndoPosValid(past));
    EXPECT_FALSE(doc.IsUndoPosValid(missing));
    CTessStringGroup group;
    EXPECT_THROW(doc.GetUndoText(P(0, 0, 0), missing, group), CInvalidArgException);
}

// Paragraph starts as offsets into the document's text.
std::set<size_t> ParagraphStarts(CTranscriptDoc& doc)
{
    std::set<size_t> starts;
    size_t offset = 0;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(CDocPosition(p, l, 0));
            if (line.IsParagraph())
                starts.insert(offset);
            // Only text lengths are added up, so the offsets stay the same when the same text is
            // broken into lines at other places.
            offset += line.GetTextLength();
        }
    return starts;
}

std::vector<CDocPosition> ValidPositions(CTranscriptDoc& doc)
{
    std::vector<CDocPosition> out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            for (int c = 0; c <= doc.CopyLine(CDocPosition(p, l, 0)).GetTextLength(); ++c)
            {
                CDocPosition pos(p, l, c);
                if (doc.IsPosValid(pos))
                    out.push_back(pos);
            }
    return out;
}

// Saves a random range, deletes it and puts it back, 300 times on a fresh document. The result is
// compared as flat text and paragraph offsets with a model that is not edited, because putting
// text back may break the lines differently.
TEST(DocUndoText, DeleteAndPutBackRestoresTextAndParagraphs)
{
    const std::vector<std::vector<FixtureLine>> pages = {
        {{"Q.>Where were ", 3}, {"you on the [S5]night of<"}, {"A.>At home, ", 0}, {"with my sister.<"}},
        {{"Q.>Alone? <", 3}, {"A.>Yes.<", 0}, {"", 2}, {"MR. ROE: [K1]Objection.<", 1}},
        {{"Q.>And then?", 3}},
    };
    CEditDoc model;
    model.SetPages(pages);
    const std::string text = FlatText(model);
    const std::set<size_t> starts = ParagraphStarts(model);
    const std::vector<CDocPosition> positions = ValidPositions(model);
    ASSERT_GT(positions.size(), 100u);

    // A fixed seed makes a failing range come up again on the next run.
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<size_t> pick(0, positions.size() - 1);
    for (int round = 0; round < 300; ++round)
    {
        CDocPosition from = positions[pick(rng)], to = positions[pick(rng)];
        if (to < from)
            std::swap(from, to);
        CEditDoc doc;
        doc.SetPages(pages);
        CTessStringGroup saved;
        // The range has to be saved before DeleteChars removes it.
        doc.GetUndoText(from, to, saved);
        doc.DeleteChars(from, to, 0);
        // InsertUndoText moves the position it is given, and from is still needed for the failure
        // text.
        CDocPosition at = from;
        doc.InsertUndoText(at, saved);
        const std::string where = PosText(from) + " - " + PosText(to);
        ASSERT_EQ(FlatText(doc), text) << where;
        ASSERT_EQ(ParagraphStarts(doc), starts) << where << "\n" << Lines(doc);
    }
}

TEST(DocUndoText, PutBackAtALineStartAndInsideALine)
{
    CEditDoc doc;
    doc.SetPages({{{"abc ", 0}, {"def<"}, {"ghi", 3}}});
    CTessStringGroup group;
    group.InsertLine(0, MakeLine("XY "));
    group.GetLine(0).SetParagraph(1, 1);
    group.InsertLine(1, MakeLine("Z<"));
    CDocPosition at = P(0, 1, 0);
    doc.InsertUndoText(at, group);
    EXPECT_EQ(Lines(doc), "#0abc  / #1XY  / -0Z< / #0def< / #3ghi");
    EXPECT_EQ(at, P(0, 3, 0));

    group.RemoveAllLines();
    group.InsertLine(0, MakeLine("12"));
    at = P(0, 4, 1);
    // Inside ghi the saved text joins the g before it, and the rest, hi, becomes a line of its
    // own, where the position ends up.
    doc.InsertUndoText(at, group);
    // The paragraph takes the style of the saved text.
    EXPECT_EQ(Lines(doc), "#0abc  / #1XY  / -0Z< / #0def< / #0g12 / -0hi");
    EXPECT_EQ(at, P(0, 5, 0));

    CTessStringGroup empty;
    at = P(0, 0, 1);
    doc.InsertUndoText(at, empty);
    EXPECT_EQ(at, P(0, 0, 1));
}

}  // namespace
