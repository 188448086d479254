// Undo of a deletion after later edits: the document after undo is the document with only the
// later edits made (fonts, redactions, bird cages, commands), and no deletion ever shows a
// redacted character, wherever the redaction boundaries stand (line starts included).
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

class CLaterDoc : public CFixtureDoc
{
public:
    CLaterDoc()
    {
        AddDefaultFont();
        AddParaStyles();
    }
    CLaterDoc(const CLaterDoc& other) : CFixtureDoc(static_cast<const CTranscriptDoc&>(other)) {}
    using CTranscriptDoc::m_BirdCages;

    BYTE Styled(long nWeight, BYTE bItalic)
    {
        CTessFont font = GetFont(0);
        font.SetWeight(nWeight);
        font.SetItalic(bItalic);
        return AddFont(font);
    }
    void Paint(CDocPosition from, CDocPosition to, BYTE font)
    {
        while (from < to)
        {
            SetFontID(from, font);
            if (MovePosDownChars(from, 1, 1) != 1)
                break;
        }
    }
    // The position of the character with the id, or an invalid position.
    CDocPosition Find(unsigned long nID)
    {
        for (int p = 0; p < GetNumPages(); ++p)
            for (int l = 0; l < GetPageNumLines(p); ++l)
                for (int c = 0; c < CopyLine(P(p, l, 0)).GetTextLength(); ++c)
                    if (GetTessChar(P(p, l, c)).GetUniqueID().GetCharID() == nID)
                        return P(p, l, c);
        return P(-1, -1, -1);
    }
};

// Every character in reading order: id, character, font, time.
std::string Chars(CTranscriptDoc& doc)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(P(p, l, 0));
            for (int c = 0; c < line.GetTextLength(); ++c)
            {
                const CTessChar ch = line[c];
                out += std::to_string(ch.GetUniqueID().GetCharID()) + ch.GetChar() + std::to_string(ch.GetFontID()) + "@" +
                       std::to_string(ch.Time().GetTime()) + " ";
            }
            out += "/";
        }
    return out;
}

std::map<unsigned long, int> RedactedById(CTranscriptDoc& doc)
{
    std::map<unsigned long, int> out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            for (int c = 0; c < doc.CopyLine(P(p, l, 0)).GetTextLength(); ++c)
            {
                CDocPosition pos = P(p, l, c);
                out[doc.GetTessChar(pos).GetUniqueID().GetCharID()] = doc.IsPosRedacted(pos);
            }
    return out;
}

std::map<std::string, Bytes> Stored(CTranscriptDoc& doc, const std::string& path)
{
    EXPECT_EQ(1, doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    return Streams(path);
}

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

std::vector<CDocPosition> InsertPositions(CTranscriptDoc& doc)
{
    std::vector<CDocPosition> out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            for (int c = 0; c <= doc.CopyLine(P(p, l, 0)).GetTextLength(); ++c)
            {
                CDocPosition pos = P(p, l, c);
                if (doc.IsPosValid(pos))
                    out.push_back(pos);
            }
    return out;
}

std::vector<unsigned long> CharIds(CTranscriptDoc& doc)
{
    std::vector<unsigned long> out;
    for (const auto& [id, state] : RedactedById(doc))
        out.push_back(id);
    return out;
}

// Testimony with fonts and styles, commands at line starts and ends, two nested cages, and
// redactions whose boundaries stand at line starts, at line ends and inside lines.
void LineStarts(CLaterDoc& doc)
{
    doc.AddPageProp(CTessPageProp());
    doc.SetPages({
        {{"[W0]Q.>Where were[S1] you on ", 3}, {"the night of June 4?<"}, {"A.>I never saw[S2] him, ", 0},
         {"I was at[K0] home.<"}, {"Q.>Alone?<", 3}},
        {{"A.>Yes, with[S3] my sister.<", 0}, {"", 2}, {"MR. ROE:[S4] Objection.<", 1}, {"Q.>And then?<", 3}},
        {{"A.>I went to bed.", 0}},
    });
    doc.m_Pages[1].SetPageBreak(1);
    doc.AddWitness("JANE ROE");
    doc.AddBookmark("home", CTime32(1700000001));
    const BYTE bold = doc.Styled(700, 0), italic = doc.Styled(400, 1);
    doc.Paint(P(0, 2, 5), P(0, 2, 10), bold);
    doc.Paint(P(1, 2, 0), P(1, 2, 8), italic);
    CDocPosition cs = P(0, 2, 3), ce = P(1, 0, 5);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(30, "he said"));
    cs = P(0, 3, 0);
    ce = P(0, 3, 9);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(20, "inner"));
    doc.AddRedaction(P(0, 1, 0), P(0, 2, 0));    // a whole line, both boundaries at line starts
    doc.AddRedaction(P(0, 3, 0), P(0, 3, 8));    // from a line start
    doc.AddRedaction(P(1, 0, 3), P(1, 2, 0));    // up to a line start, across an empty line
    doc.AddRedaction(P(1, 3, 0), P(2, 0, 0));    // up to the start of the next page
}

// Short and empty lines, commands in front of line starts, redactions that meet.
void Ragged(CLaterDoc& doc)
{
    doc.SetPages({
        {{"[S1]ab[S2]", 2}, {""}, {"cd<[S3]"}, {"ef", 1}},
        {{"[K0]gh ", 3}, {"ij[S4]<"}},
        {{"", 0}, {"kl mn<[R5]", 0}},
    });
    doc.AddBookmark("start", CTime32(1700000002));
    const BYTE bold = doc.Styled(700, 0);
    doc.Paint(P(0, 0, 1), P(1, 0, 2), bold);
    CDocPosition cs = P(0, 2, 1), ce = P(1, 1, 1);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(50, "cage"));
    doc.AddRedaction(P(0, 0, 0), P(0, 2, 0));
    doc.AddRedaction(P(0, 2, 0), P(1, 0, 0));
    doc.AddRedaction(P(1, 1, 0), P(2, 1, 2));
}

enum class Edit
{
    Font,
    Redaction,
    Cage,
    Command,
    Count
};

// The later edit over the characters with ids a and b (a before b), as a user would make it in
// either document.
// A font is given to characters (those the user selected: the ids in painted).
void ApplyEdit(CLaterDoc& doc, Edit kind, unsigned long a, unsigned long b, const std::vector<unsigned long>& painted)
{
    CDocPosition from = doc.Find(a), to = doc.Find(b);
    ASSERT_TRUE(doc.IsPosValid(from) && doc.IsPosValid(to));
    switch (kind)
    {
    case Edit::Font:
    {
        const BYTE font = doc.Styled(400, 1);
        for (unsigned long id : painted)
        {
            CDocPosition at = doc.Find(id);
            doc.SetFontID(at, font);
        }
        break;
    }
    case Edit::Redaction:
        doc.AddRedaction(from, to);
        break;
    case Edit::Cage:
        doc.BracketSelection(from, to, doc.AddBirdCage(40, "later"));
        break;
    case Edit::Command:
        doc.LineInsertCommand(from, 'K', 0);
        break;
    default:
        break;
    }
}

TEST(UndoLaterEdits, UndoKeepsEveryLaterEditAndOnlyThem)
{
    const std::string dir = tesstest::NewDir("undo-later-edits");
    const struct
    {
        const char* name;
        std::function<void(CLaterDoc&)> build;
        int rounds;
    } fixtures[] = {{"line starts", LineStarts, 400}, {"ragged", Ragged, 250}};
    for (const auto& f : fixtures)
    {
        CLaterDoc model;
        f.build(model);
        const std::map<unsigned long, int> redacted = RedactedById(model);
        ASSERT_GT(std::count_if(redacted.begin(), redacted.end(), [](const auto& r) { return r.second; }), 5);
        const std::vector<CDocPosition> positions = InsertPositions(model);
        std::mt19937 rng(20261218);
        std::uniform_int_distribution<size_t> pick(0, positions.size() - 1);
        int checked = 0;
        for (int round = 0; round < f.rounds; ++round)
        {
            CDocPosition from = positions[pick(rng)], to = positions[pick(rng)];
            if (to < from)
                std::swap(from, to);
            if (from == to)
                continue;
            const Edit kind = static_cast<Edit>(round % static_cast<int>(Edit::Count));
            CLaterDoc doc(model);
            CTessStringGroup saved;
            doc.GetUndoText(from, to, saved);
            doc.DeleteChars(from, to, 1);
            const std::string where = std::string(f.name) + " " + PosText(from) + " - " + PosText(to) + " edit " +
                                      std::to_string(static_cast<int>(kind));
            for (const auto& [id, state] : RedactedById(doc))
                ASSERT_EQ(state, redacted.at(id)) << where << "\n" << Lines(doc);

            // Two characters the deletion left, for the later edit.
            std::vector<unsigned long> ids, painted;
            {
                std::vector<std::pair<CDocPosition, unsigned long>> left;
                for (unsigned long id : CharIds(doc))
                    left.emplace_back(doc.Find(id), id);
                std::sort(left.begin(), left.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
                if (left.size() < 2)
                    continue;
                std::uniform_int_distribution<size_t> at(0, left.size() - 2);
                size_t i = at(rng), j = at(rng);
                if (j < i)
                    std::swap(i, j);
                j = std::min(j + 1, left.size() - 1);
                ids = {left[i].second, left[j].second};
                for (size_t k = i; k < j; ++k)
                    painted.push_back(left[k].second);
            }
            ApplyEdit(doc, kind, ids[0], ids[1], painted);
            CLaterDoc expected(model);
            ApplyEdit(expected, kind, ids[0], ids[1], painted);
            // A new cage around others takes their place: an edit that depends on what the
            // deletion took is not the same edit in both documents.
            if (kind == Edit::Cage && expected.m_BirdCages.GetSize() != model.m_BirdCages.GetSize() + 1)
                continue;

            CUndoNode node(1, from, saved, 0);
            doc.PushUndo(node);
            CUndoNode top;
            ASSERT_EQ(doc.PopUndo(top), 1);
            CDocPosition at = top.m_Position;
            doc.InsertUndoText(at, top.m_Text);
            ASSERT_EQ(Chars(doc), Chars(expected)) << where << "\n" << Lines(doc) << "\n" << Lines(expected);
            ASSERT_EQ(FirstDifference(Stored(expected, dir + "/expected.trn"), Stored(doc, dir + "/undone.trn")), "")
                << where << "\n" << Lines(doc) << "\n" << Lines(expected);
            ASSERT_EQ(RedactedById(doc), RedactedById(expected)) << where;
            if (kind == Edit::Cage)
            {
                int nLayout = 0;
                CString strText;
                for (int k = 0; k < expected.m_BirdCages.GetSize(); ++k)
                    EXPECT_EQ(doc.GetBirdCage(expected.m_BirdCages[k].m_nID, nLayout, strText), 1) << where;
            }
            ++checked;
        }
        EXPECT_GT(checked, f.rounds / 2) << f.name;
    }
}

// Every deletion of a small document with redaction boundaries at line starts and line ends
// keeps each remaining character's redaction.
TEST(Redaction, NoDeletionShowsARedactedCharacter)
{
    CLaterDoc model;
    model.SetPages({{{"abc ", 0}, {"def<"}, {"ghi ", 1}, {"jk<"}}, {{"lmn ", 0}, {"op"}}});
    model.AddRedaction(P(0, 1, 0), P(0, 2, 0));
    model.AddRedaction(P(0, 2, 2), P(0, 3, 0));
    model.AddRedaction(P(0, 3, 3), P(1, 1, 0));
    const std::map<unsigned long, int> redacted = RedactedById(model);
    const std::vector<CDocPosition> positions = InsertPositions(model);
    int n = 0;
    for (size_t i = 0; i < positions.size(); ++i)
        for (size_t j = i + 1; j < positions.size(); ++j)
            for (int touch : {0, 1})
            {
                CLaterDoc doc(model);
                doc.DeleteChars(positions[i], positions[j], touch);
                for (const auto& [id, state] : RedactedById(doc))
                    ASSERT_EQ(state, redacted.at(id)) << PosText(positions[i]) << " - " << PosText(positions[j]) << "\n"
                                                      << Lines(doc);
                ++n;
            }
    EXPECT_GT(n, 400);
}

}  // namespace
