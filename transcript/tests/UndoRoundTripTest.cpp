// Deleting a range and putting the saved text back gives the document it took, as its stored form
// shows byte for byte; deleting the same range again gives what the first deletion gave; and a
// deletion keeps every redaction paired.
#include "EditFixture.h"
#include "StorageFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace stgfile;

namespace
{

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

class CUndoDoc : public CFixtureDoc
{
public:
    CUndoDoc()
    {
        AddDefaultFont();
        AddParaStyles();
    }
    // The document's own copy constructor.
    CUndoDoc(const CUndoDoc& other) : CFixtureDoc(static_cast<const CTranscriptDoc&>(other)) {}
    using CTranscriptDoc::m_BirdCages;
    using CTranscriptDoc::m_Bookmarks;

    BYTE Bold()
    {
        CTessFont font = GetFont(0);
        font.SetWeight(700);
        return AddFont(font);
    }
    // Gives the characters of [from, to) the font.
    void Paint(CDocPosition from, CDocPosition to, BYTE font)
    {
        while (from < to)
        {
            SetFontID(from, font);
            if (MovePosDownChars(from, 1, 1) != 1)
                break;
        }
    }
};

// The stored form of the document, stream by stream; the full form keeps every character's id
// and time.
std::map<std::string, Bytes> Stored(CTranscriptDoc& doc, const std::string& path, bool bFullChars = true)
{
    EXPECT_EQ(1, doc.SaveRegularStorage(path.c_str(), bFullChars, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    return Streams(path);
}

// The first stream that differs, or "".
std::string FirstDifference(const std::map<std::string, Bytes>& a, const std::map<std::string, Bytes>& b)
{
    for (const auto& [name, bytes] : a)
    {
        const auto it = b.find(name);
        if (it == b.end())
            return name + " (missing)";
        if (it->second != bytes)
            return name;
    }
    return a.size() == b.size() ? "" : "(extra stream)";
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

// Whether each character, known by its id, is redacted.
std::map<unsigned long, int> RedactedById(CTranscriptDoc& doc)
{
    std::map<unsigned long, int> out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            for (int c = 0; c < doc.CopyLine(CDocPosition(p, l, 0)).GetTextLength(); ++c)
            {
                CDocPosition pos(p, l, c);
                out[doc.GetTessChar(pos).GetUniqueID().GetCharID()] = doc.IsPosRedacted(pos);
            }
    return out;
}

// Testimony over three pages: fonts, every paragraph style, steno and source links, a witness and
// an examination, a bookmark, two bird cages (one inside the other), two redactions and a page
// that starts with a page break.
void Testimony(CUndoDoc& doc)
{
    doc.AddPageProp(CTessPageProp());
    doc.SetPages({
        {{"[W0][E0]Q.>Where were[S1] you[R2] on[S3] the ", 3}, {"night of[S4] June 4?<"}, {"A.>I[S5] never saw[S6] him, ", 0},
         {"I was at[K0] home.[S7]<"}},
        {{"Q.>Alone?[S8] <", 3}, {"A.>Yes, with my sister.<", 0}, {"", 2}, {"MR. ROE:[S9] Objection.<", 1}},
        {{"Q.>And[S10] then?<", 3}, {"A.>I went to bed.", 0}},
    });
    doc.m_Pages[2].SetPageBreak(1);
    doc.AddWitness("JANE ROE");
    doc.AddExamination(CKRExamination());
    doc.AddBookmark("home", CTime32(1700000001));
    const BYTE bold = doc.Bold();
    doc.Paint(P(0, 2, 5), P(0, 2, 10), bold);   // "never"
    doc.Paint(P(1, 3, 0), P(1, 3, 8), bold);    // "MR. ROE:"
    CDocPosition cs = P(0, 2, 3), ce = P(1, 0, 5);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(30, "he said"));
    cs = P(0, 3, 0);
    ce = P(0, 3, 9);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(20, "inner"));
    doc.AddRedaction(P(0, 0, 17), P(0, 1, 5));
    doc.AddRedaction(P(1, 1, 8), P(1, 1, 19));
}

// Short lines, empty lines and an empty paragraph, commands at line ends and starts, a paragraph
// with no break before the next one, a page of its own for one line, adjoining redactions.
void Ragged(CUndoDoc& doc)
{
    doc.SetPages({
        {{"[S1]ab[S2]", 2}, {""}, {"cd<[S3]"}, {"ef", 1}},
        {{"[K0]gh ", 3}, {"ij[S4]<"}},
        {{"", 0}, {"kl mn<[R5]", 0}},
    });
    doc.AddBookmark("start", CTime32(1700000002));
    const BYTE bold = doc.Bold();
    doc.Paint(P(0, 0, 1), P(1, 0, 2), bold);
    CDocPosition cs = P(0, 2, 1), ce = P(1, 1, 1);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(50, "cage"));
    doc.AddRedaction(P(0, 0, 1), P(0, 3, 1));
    doc.AddRedaction(P(0, 3, 1), P(2, 1, 2));
}

TEST(UndoRoundTrip, DeleteThenUndoGivesBackTheStoredFormAndRedoTheFirstDeletion)
{
    const std::string dir = tesstest::NewDir("undo-round-trip");
    const struct
    {
        const char* name;
        std::function<void(CUndoDoc&)> build;
        int rounds;
    } fixtures[] = {{"testimony", Testimony, 300}, {"ragged", Ragged, 200}};
    for (const auto& f : fixtures)
    {
        CUndoDoc model;
        f.build(model);
        CUndoDoc same(model);
        const auto original = Stored(model, dir + "/original.trn");
        ASSERT_EQ(FirstDifference(original, Stored(same, dir + "/copy.trn")), "") << f.name;
        const std::map<unsigned long, int> redacted = RedactedById(model);
        ASSERT_GT(std::count_if(redacted.begin(), redacted.end(), [](const auto& r) { return r.second; }), 5);

        const std::vector<CDocPosition> positions = ValidPositions(model);
        std::mt19937 rng(20261217);
        std::uniform_int_distribution<size_t> pick(0, positions.size() - 1);
        int restored = 0;
        for (int round = 0; round < f.rounds; ++round)
        {
            CDocPosition from = positions[pick(rng)], to = positions[pick(rng)];
            if (to < from)
                std::swap(from, to);
            if (from == to)
                continue;
            const std::string where = std::string(f.name) + " " + PosText(from) + " - " + PosText(to);
            CUndoDoc doc(model);
            CTessStringGroup saved;
            doc.GetUndoText(from, to, saved);
            doc.DeleteChars(from, to, 1);
            const auto deleted = Stored(doc, dir + "/deleted.trn", false);
            const std::string deletedLines = Lines(doc);
            // Every character left keeps its redaction.
            for (const auto& [id, state] : RedactedById(doc))
                ASSERT_EQ(state, redacted.at(id)) << where << "\n" << Lines(doc);

            CUndoNode node(1, from, saved, 0);
            doc.PushUndo(node);
            CUndoNode top;
            ASSERT_EQ(doc.PopUndo(top), 1);
            CDocPosition at = top.m_Position;
            doc.InsertUndoText(at, top.m_Text);
            ASSERT_EQ(FirstDifference(original, Stored(doc, dir + "/undone.trn")), "") << where << "\n" << Lines(doc);
            ASSERT_EQ(FlatText(doc), FlatText(model)) << where;

            // A command the deletion moves is a new slot with an id of its own, so the two
            // deletions compare in the ordinary stored form.
            doc.DeleteChars(from, to, 1);
            const auto redone = Stored(doc, dir + "/redone.trn", false);
            ASSERT_EQ(FirstDifference(deleted, redone), "")
                << where << "\n" << deletedLines << "\n" << Lines(doc);
            ++restored;
        }
        EXPECT_GT(restored, f.rounds / 2) << f.name;
    }
}

TEST(UndoRoundTrip, ParagraphJoinKeepsTheCharactersFonts)
{
    CUndoDoc doc;
    doc.SetPages({{{"Q.>Did you ", 3}, {"see him?<"}, {"A.>I never saw him.", 0}}});
    const BYTE bold = doc.Bold();
    doc.Paint(P(0, 2, 5), P(0, 2, 10), bold);
    // Deleting the break joins the answer to the question.
    EXPECT_EQ(doc.DeleteChars(P(0, 1, 8), 1, 0), 1);
    EXPECT_EQ(Lines(doc), "#3Q.>Did you  / -3see him? / -3A.>I never saw him.");
    std::string fonts;
    for (int c = 0; c < doc.CopyLine(P(0, 2, 0)).GetTextLength(); ++c)
        fonts += doc.GetTessChar(P(0, 2, c)).GetFontID() == bold ? 'B' : '.';
    EXPECT_EQ(fonts, ".....BBBBB.........");
}

TEST(UndoRoundTrip, AGroupNotSavedHereIsInsertedAsLines)
{
    // Put back somewhere else than its deletion left the text, a saved group goes in as lines.
    CUndoDoc doc;
    doc.SetPages({{{"abc ", 0}, {"def<"}, {"ghi", 3}}});
    CTessStringGroup saved;
    doc.GetUndoText(P(0, 0, 1), P(0, 0, 3), saved);
    ASSERT_TRUE(saved.GetUndoImage());
    CDocPosition at = P(0, 2, 1);
    doc.InsertUndoText(at, saved);
    EXPECT_EQ(Lines(doc), "#0abc  / -0def< / #0gbc / -0hi");
}

// Redactions over "abcdefghij" and "klmnop": d..g and l..n.
TEST(Redaction, DeletionKeepsEveryRangePaired)
{
    const struct
    {
        const char* what;
        CDocPosition from, to;
        const char* redacted;  // each remaining character, 'x' when redacted
    } cases[] = {
        {"nothing", P(0, 0, 0), P(0, 0, 0), "...xxxx... / .xxx.."},
        {"the start", P(0, 0, 2), P(0, 0, 5), "..xx... / .xxx.."},
        {"the end", P(0, 0, 5), P(0, 0, 9), "...xx. / .xxx.."},
        {"inside", P(0, 0, 4), P(0, 0, 6), "...xx... / .xxx.."},
        {"across", P(0, 0, 2), P(0, 0, 9), "... / .xxx.."},
        {"exactly the range", P(0, 0, 3), P(0, 0, 7), "...... / .xxx.."},
        {"an end and the next start", P(0, 0, 5), P(0, 1, 2), "...xx / xx.."},
        {"the end and a line", P(0, 0, 5), P(0, 1, 0), "...xx / .xxx.."},
    };
    for (const auto& c : cases)
    {
        CUndoDoc doc;
        doc.SetPages({{{"abcdefghij", 0}, {"klmnop", 1}}});
        doc.AddRedaction(P(0, 0, 3), P(0, 0, 7));
        doc.AddRedaction(P(0, 1, 1), P(0, 1, 4));
        if (c.from < c.to)
            doc.DeleteChars(c.from, c.to, 0);
        std::string out;
        for (int l = 0; l < doc.GetPageNumLines(0); ++l)
        {
            const int n = doc.CopyLine(P(0, l, 0)).GetTextLength();
            if (n == 0)
                continue;
            if (!out.empty())
                out += " / ";
            for (int col = 0; col < n; ++col)
            {
                CDocPosition pos = P(0, l, col);
                out += doc.IsPosRedacted(pos) ? 'x' : '.';
            }
        }
        EXPECT_EQ(out, c.redacted) << c.what << ": " << Lines(doc);
    }
}

}  // namespace
