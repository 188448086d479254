// Undo of a deletion after later edits: the document after undo is the document with only the
// later edits made (fonts, redactions over and across others, bird cages added and removed,
// commands, paragraph styles), every cage command has its cage, and no deletion, edit or undo
// ever shows a redacted character, wherever the boundaries stand (line starts included).
#include "EditFixture.h"
#include "StorageFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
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

// Question and answer paragraphs of their own styles, cages that begin at a line start and end
// at a line end (nested, and one beside the other), redactions that end a line or a page.
void Testimony(CLaterDoc& doc)
{
    doc.SetPages({
        {{"Q.>Did you see[S1] the car?<", 3}, {"A.>It was red, ", 0}, {"and fast.<"}, {"Q.>Who drove?<", 3},
         {"A.>My brother[S2] drove it ", 0}, {"to town.<"}},
        {{"MR. LEE:>Objection, ", 1}, {"leading.<"}, {"Q.>Go on.<", 3}, {"A.>We stopped[K0].<", 0}},
    });
    doc.AddBookmark("stop", CTime32(1700000003));
    const BYTE bold = doc.Styled(700, 0);
    doc.Paint(P(0, 1, 3), P(0, 2, 4), bold);
    CDocPosition cs = P(0, 1, 0), ce = P(0, 2, 10);  // a line start to a line end
    doc.BracketSelection(cs, ce, doc.AddBirdCage(40, "outer"));
    cs = P(0, 2, 0);
    ce = P(0, 2, 3);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(25, "inner"));
    cs = P(0, 4, 3);
    ce = P(0, 5, 8);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(30, "beside"));
    cs = P(1, 2, 0);
    ce = P(1, 3, 3);
    doc.BracketSelection(cs, ce, doc.AddBirdCage(35, "last"));
    doc.AddRedaction(P(0, 1, 8), P(0, 2, 0));   // to a line end
    doc.AddRedaction(P(0, 4, 10), P(0, 5, 4));
    doc.AddRedaction(P(1, 0, 9), P(1, 1, 0));   // to the end of a line that ends a paragraph
    doc.AddRedaction(P(1, 3, 3), P(1, 3, 15));  // to the end of the document
}

enum class Edit
{
    Font,
    Redaction,
    CageAdd,
    CageRemove,
    Command,
    Style,
    Count
};

// The later edit over the characters with ids a and b (a before b), as a user makes it: a font
// for the characters in painted, a redaction or a cage from a to b, the cages touched from a to
// b removed, a bookmark command at a, or a style for the paragraphs holding the characters in
// styled (the characters of the paragraph at a, in the document the edit is first made in).
struct EditArgs
{
    Edit kind = Edit::Font;
    unsigned long a = 0, b = 0;
    std::vector<unsigned long> painted, styled;
    short nStyle = 0;
    bool bStyleFont = false;  // the style's font for the characters too
};

// What an edit did: its result and the cages it removed.
struct EditResult
{
    int nResult = 1;
    std::set<uint64_t> removedCages;
};

std::set<uint64_t> CageIdentities(const CLaterDoc& doc)
{
    std::set<uint64_t> out;
    for (int k = 0; k < doc.m_BirdCages.GetSize(); ++k)
        out.insert(doc.m_BirdCages[k].m_nIdentity);
    return out;
}

EditResult ApplyEdit(CLaterDoc& doc, const EditArgs& e)
{
    EditResult r;
    const std::set<uint64_t> before = CageIdentities(doc);
    CDocPosition from = doc.Find(e.a), to = doc.Find(e.b);
    EXPECT_TRUE(doc.IsPosValid(from) && doc.IsPosValid(to));
    switch (e.kind)
    {
    case Edit::Font:
    {
        const BYTE font = doc.Styled(400, 1);
        for (unsigned long id : e.painted)
        {
            CDocPosition at = doc.Find(id);
            doc.SetFontID(at, font);
        }
        break;
    }
    case Edit::Redaction:
        doc.AddRedaction(from, to);
        break;
    case Edit::CageAdd:
        r.nResult = doc.BracketSelection(from, to, doc.AddBirdCage(45, "later"));
        break;
    case Edit::CageRemove:
        doc.UnBracketSelection(from, to);
        break;
    case Edit::Command:
        doc.LineInsertCommand(from, 'K', 0);
        break;
    case Edit::Style:
        for (unsigned long id : e.styled)
            doc.SetParagraphStyle(doc.Find(id), e.nStyle, e.bStyleFont);
        break;
    default:
        break;
    }
    doc.UpdateBracketPositions();
    for (uint64_t c : before)
        if (!CageIdentities(doc).count(c))
            r.removedCages.insert(c);
    return r;
}

// The ids of the characters of the paragraph that holds the position.
std::vector<unsigned long> ParagraphIds(CLaterDoc& doc, CDocPosition pos)
{
    pos.Col() = 0;
    while (!doc.IsParagraph(pos) && doc.MovePosUpLines(pos, 1) == 1)
    {
    }
    std::vector<unsigned long> out;
    do
    {
        const CTessString line = doc.CopyLine(pos);
        for (int c = 0; c < line.GetTextLength(); ++c)
            out.push_back(line[c].GetUniqueID().GetCharID());
    } while (doc.MovePosDownLines(pos, 1) == 1 && !doc.IsParagraph(pos));
    return out;
}

// Every "C" command names a cage, and every cage has exactly two, its start before its end.
std::string CageProblems(CLaterDoc& doc)
{
    std::map<long, std::vector<CDocPosition>> commands;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(P(p, l, 0));
            for (int i = line.GetNextCommandID('C', -1); i >= 0; i = line.GetNextCommandID('C', i))
                commands[line.GetCommandParam(i)].push_back(P(p, l, i));
        }
    std::string out;
    for (const auto& [id, at] : commands)
    {
        int nLayout = 0;
        CString strText;
        if (!doc.GetBirdCage(static_cast<int>(id), nLayout, strText))
            out += "stray C" + std::to_string(id) + " ";
        else if (at.size() != 2)
            out += "C" + std::to_string(id) + " has " + std::to_string(at.size()) + " ";
    }
    for (int k = 0; k < doc.m_BirdCages.GetSize(); ++k)
        if (!commands.count(doc.m_BirdCages[k].m_nID))
            out += "cage " + std::to_string(doc.m_BirdCages[k].m_nID) + " without commands ";
    return out;
}

// TESS_UNDO_ROUNDS multiplies the rounds and TESS_UNDO_SEED changes the seed, for longer runs.
int FromEnvironment(const char* name, int nDefault)
{
    const char* p = std::getenv(name);
    return p && std::atoi(p) > 0 ? std::atoi(p) : nDefault;
}

TEST(UndoLaterEdits, UndoKeepsEveryLaterEditAndOnlyThem)
{
    const std::string dir = tesstest::NewDir("undo-later-edits");
    const int nScale = FromEnvironment("TESS_UNDO_ROUNDS", 1);
    const struct
    {
        const char* name;
        std::function<void(CLaterDoc&)> build;
        int rounds;
    } fixtures[] = {{"line starts", LineStarts, 160}, {"ragged", Ragged, 100}, {"testimony", Testimony, 160}};
    std::map<int, int> checkedByKind, skippedByKind;
    for (const auto& f : fixtures)
    {
        CLaterDoc model;
        f.build(model);
        ASSERT_EQ(CageProblems(model), "") << f.name;
        const std::map<unsigned long, int> redacted = RedactedById(model);
        ASSERT_GT(std::count_if(redacted.begin(), redacted.end(), [](const auto& r) { return r.second; }), 5);
        const std::vector<CDocPosition> positions = InsertPositions(model);
        std::mt19937 rng(static_cast<unsigned>(FromEnvironment("TESS_UNDO_SEED", 20261218)));
        std::uniform_int_distribution<size_t> pick(0, positions.size() - 1);
        for (int round = 0; round < f.rounds * nScale; ++round)
        {
            CDocPosition from = positions[pick(rng)], to = positions[pick(rng)];
            if (to < from)
                std::swap(from, to);
            if (from == to)
                continue;
            EditArgs e;
            e.kind = static_cast<Edit>(round % static_cast<int>(Edit::Count));
            CLaterDoc doc(model);
            CTessStringGroup saved;
            doc.GetUndoText(from, to, saved);
            doc.DeleteChars(from, to, 1);
            const std::string where = std::string(f.name) + " round " + std::to_string(round) + " " + PosText(from) +
                                      " - " + PosText(to) + " edit " + std::to_string(static_cast<int>(e.kind));
            for (const auto& [id, state] : RedactedById(doc))
                ASSERT_EQ(state, redacted.at(id)) << where << "\n" << Lines(doc);

            // Two characters the deletion left, for the later edit.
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
                e.a = left[i].second;
                e.b = left[j].second;
                for (size_t k = i; k < j; ++k)
                    e.painted.push_back(left[k].second);
            }
            // A style the paragraph does not have (one it has changes nothing to undo).
            {
                CDocPosition at = doc.Find(e.a);
                const short nHas = doc.GetLineParaPropID(at);
                e.nStyle = static_cast<short>(std::uniform_int_distribution<int>(0, 2)(rng));
                if (e.nStyle >= nHas)
                    ++e.nStyle;
            }
            e.styled = ParagraphIds(doc, doc.Find(e.a));
            e.bStyleFont = (round / static_cast<int>(Edit::Count)) % 2 == 1;

            const std::map<unsigned long, int> beforeEdit = RedactedById(doc);
            const std::string edited = Lines(doc);
            const std::set<uint64_t> left = CageIdentities(doc);
            const EditResult done = ApplyEdit(doc, e);
            CLaterDoc expected(model);
            const std::map<unsigned long, int> expectedBefore = RedactedById(expected);
            const EditResult wanted = ApplyEdit(expected, e);
            ASSERT_EQ(CageProblems(doc), "") << where << "\n" << Lines(doc);
            // A redaction only ever adds: what was redacted stays so, and the range is.
            for (auto* pair : {&doc, &expected})
            {
                const std::map<unsigned long, int>& was = pair == &doc ? beforeEdit : expectedBefore;
                for (const auto& [id, state] : RedactedById(*pair))
                    ASSERT_GE(state, was.at(id)) << where << (pair == &doc ? " deleted " : " expected ") << e.a << " "
                                                 << e.b << "\n" << edited << "\n" << Lines(*pair);
                if (e.kind == Edit::Redaction)
                    for (unsigned long id : e.painted)
                    {
                        CDocPosition at = pair->Find(id);
                        ASSERT_EQ(pair->IsPosRedacted(at), 1) << where << " id " << id << "\n" << Lines(*pair);
                    }
            }

            CUndoNode node(1, from, saved, 0);
            doc.PushUndo(node);
            CUndoNode top;
            ASSERT_EQ(doc.PopUndo(top), 1);
            const std::map<unsigned long, int> beforeUndo = RedactedById(doc);
            const std::string undone = Lines(doc);
            CDocPosition at = top.m_Position;
            doc.InsertUndoText(at, top.m_Text);
            ASSERT_EQ(CageProblems(doc), "") << where << "\n" << Lines(doc);
            // No character shown before the undo is hidden by it, and none hidden is shown.
            const std::map<unsigned long, int> afterUndo = RedactedById(doc);
            for (const auto& [id, state] : beforeUndo)
                ASSERT_EQ(afterUndo.at(id), state) << where << " id " << id << "\n" << Lines(model) << "\n" << undone
                                                   << "\n" << Lines(doc);

            // An edit that depends on what the deletion took is not the same edit in both
            // documents: a cage refused in one only (it crosses a cage the deletion took), or a
            // cage the deletion cut short taken by the edit in one only (the user saw it short).
            const auto seen = [&left](const std::set<uint64_t>& removed) {
                std::set<uint64_t> out;
                for (uint64_t c : removed)
                    if (left.count(c))
                        out.insert(c);
                return out;
            };
            const bool bSame = done.nResult == wanted.nResult && seen(done.removedCages) == seen(wanted.removedCages);
            if (!bSame)
            {
                ++skippedByKind[static_cast<int>(e.kind)];
                continue;
            }
            ASSERT_EQ(Chars(doc), Chars(expected)) << where << "\n" << Lines(doc) << "\n" << Lines(expected);
            ASSERT_EQ(Lines(doc), Lines(expected)) << where;
            ASSERT_EQ(FirstDifference(Stored(expected, dir + "/expected.trn"), Stored(doc, dir + "/undone.trn")), "")
                << where << "\n" << Lines(doc) << "\n" << Lines(expected);
            ASSERT_EQ(afterUndo, RedactedById(expected)) << where;
            ++checkedByKind[static_cast<int>(e.kind)];
        }
    }
    for (int k = 0; k < static_cast<int>(Edit::Count); ++k)
    {
        // Nearly every round is the same edit in both documents.
        EXPECT_GT(checkedByKind[k], 8 * skippedByKind[k]) << "edit " << k;
        std::printf("edit %d: %d rounds compared, %d not the same edit\n", k, checkedByKind[k], skippedByKind[k]);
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

// The parameters of every "N" command in reading order.
std::string RedactionCommands(CTranscriptDoc& doc)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(P(p, l, 0));
            for (int i = line.GetNextCommandID('N', -1); i >= 0; i = line.GetNextCommandID('N', i))
                out += std::to_string(line.GetCommandParam(i));
        }
    return out;
}

// A redaction over, inside or across others redacts exactly the union, as one range where they
// overlap; one that only meets another stays a range of its own; every boundary pairs.
TEST(Redaction, AddedOverInsideOrAcrossOthersRedactsTheUnion)
{
    const struct
    {
        const char* name;
        CDocPosition from, to;
        const char* commands;
    } shapes[] = {
        // Before each: [5, 15) on the first line, and from column 20 to column 3 of the next.
        {"inside", P(0, 0, 8), P(0, 0, 11), "1010"},
        {"around", P(0, 0, 2), P(0, 0, 18), "1010"},
        {"across the start", P(0, 0, 2), P(0, 0, 8), "1010"},
        {"across the end", P(0, 0, 12), P(0, 0, 18), "1010"},
        {"the same", P(0, 0, 5), P(0, 0, 15), "1010"},
        {"over both", P(0, 0, 10), P(0, 1, 1), "10"},
        {"meeting the end", P(0, 0, 15), P(0, 0, 18), "101010"},
        {"meeting the start", P(0, 0, 2), P(0, 0, 5), "101010"},
        {"from a line end", P(0, 0, 26), P(0, 1, 6), "1010"},
        {"to a line start", P(0, 0, 17), P(0, 1, 0), "1010"},
        {"backwards", P(0, 0, 18), P(0, 0, 12), "1010"},
        {"empty", P(0, 0, 7), P(0, 0, 7), "1010"},
    };
    for (const auto& shape : shapes)
    {
        CLaterDoc doc;
        doc.SetPages({{{"abcdefghijklmnopqrstuvwxyz", 0}, {"0123456789"}}});
        doc.AddRedaction(P(0, 0, 5), P(0, 0, 15));
        doc.AddRedaction(P(0, 0, 20), P(0, 1, 3));
        std::set<std::pair<int, int>> want;
        for (int c = 5; c < 15; ++c)
            want.insert({0, c});
        for (int c = 20; c < 26; ++c)
            want.insert({0, c});
        for (int c = 0; c < 3; ++c)
            want.insert({1, c});
        CDocPosition from = shape.from, to = shape.to;
        if (to < from)
            std::swap(from, to);
        for (CDocPosition at = from; at < to;)
        {
            if (at.Col() < doc.GetLineTextLength(at))
                want.insert({at.Line(), at.Col()});
            if (++at.Col() > doc.GetLineTextLength(at))
                at = P(0, at.Line() + 1, 0);
        }
        doc.AddRedaction(shape.from, shape.to);
        std::set<std::pair<int, int>> got;
        for (int l = 0; l < 2; ++l)
            for (int c = 0; c < doc.CopyLine(P(0, l, 0)).GetTextLength(); ++c)
            {
                CDocPosition at = P(0, l, c);
                if (doc.IsPosRedacted(at))
                    got.insert({l, c});
            }
        EXPECT_EQ(got, want) << shape.name << "\n" << Lines(doc);
        EXPECT_EQ(RedactionCommands(doc), shape.commands) << shape.name << "\n" << Lines(doc);
    }
}

// The cage a deletion cut into and a later edit removed (or a cage around it replaced) does not
// come back with the undo: no command without its cage, and a later cage pairs only with its own.
TEST(UndoLaterEdits, ACageRemovedOrReplacedSinceTheDeletionStaysGone)
{
    for (const bool bReplace : {false, true})
    {
        CLaterDoc doc;
        doc.SetPages({{{"The quick brown fox jumps over the lazy dog.<", 0}, {"It was late.<", 3}}});
        CDocPosition s = P(0, 0, 4), e = P(0, 0, 19);
        ASSERT_EQ(doc.BracketSelection(s, e, doc.AddBirdCage(30, "fox")), 1);
        CTessStringGroup saved;
        doc.GetUndoText(P(0, 0, 2), P(0, 0, 8), saved);  // takes the cage's start
        doc.DeleteChars(P(0, 0, 2), P(0, 0, 8), 1);
        ASSERT_EQ(doc.m_BirdCages.GetSize(), 1);
        if (bReplace)
        {
            CDocPosition around = P(0, 0, 0), end = P(0, 0, 38);
            ASSERT_EQ(doc.BracketSelection(around, end, doc.AddBirdCage(40, "around")), 1);
        }
        else
        {
            CDocPosition from = P(0, 0, 5), to = P(0, 0, 6);
            doc.UnBracketSelection(from, to);
        }
        CDocPosition at = P(0, 0, 2);
        doc.InsertUndoText(at, saved);
        EXPECT_EQ(CageProblems(doc), "") << Lines(doc);
        EXPECT_EQ(doc.m_BirdCages.GetSize(), bReplace ? 1 : 0) << Lines(doc);
        EXPECT_EQ(FlatText(doc), "The quick brown fox jumps over the lazy dog.<It was late.<");
        // A cage added now takes the freed id and pairs with its own commands only.
        s = P(0, 1, 0);
        e = P(0, 1, 6);
        const int nID = doc.AddBirdCage(20, "late");
        ASSERT_EQ(doc.BracketSelection(s, e, nID), 1);
        EXPECT_EQ(CageProblems(doc), "") << Lines(doc);
        CDocPosition cs, ce;
        EXPECT_EQ(doc.GetBracketsRegion(P(0, 1, 3), cs, ce), nID);
        EXPECT_EQ(cs.Line(), 1) << Lines(doc);
    }
}

// A deletion that joins four question and answer paragraphs into two, a style given to the
// joined paragraph, then undo: the four paragraphs come back, each line with its own start, the
// restored ones in their own styles and the lines the style was given to in that style.
TEST(UndoLaterEdits, RestoredParagraphsKeepTheirStartsAndStyles)
{
    for (const bool bFont : {false, true})
    {
        CLaterDoc doc;
        doc.SetPages({{{"Q.>One?<", 3}, {"A.>Two.<", 0}, {"Q.>Three?<", 3}, {"A.>Four.<", 0}, {"Q.>Five?<", 3}}});
        CTessStringGroup saved;
        doc.GetUndoText(P(0, 0, 4), P(0, 3, 3), saved);
        doc.DeleteChars(P(0, 0, 4), P(0, 3, 3), 1);
        ASSERT_EQ(Lines(doc), "#3Q.>O / -3 / -3 / -3Four.< / #3Q.>Five?<");
        CTessParaProp colloquy = doc.GetParaProp(1);
        colloquy.SetFontID(doc.Styled(700, 0));
        doc.SetParaProp(1, colloquy);
        doc.SetParagraphStyle(P(0, 0, 0), 1, bFont);
        CDocPosition at = P(0, 0, 4);
        doc.InsertUndoText(at, saved);
        EXPECT_EQ(Lines(doc), "#1Q.>One?< / #0A.>Two.< / #3Q.>Three?< / #1A.>Four.< / #3Q.>Five?<");
        // With the style's font, the text that comes back into a restyled paragraph has it too.
        const BYTE byStyled = doc.GetParaProp(1).GetFontID();
        ASSERT_NE(byStyled, 0);
        for (const auto& [line, restyled] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {3, true}})
        {
            const CTessString text = doc.CopyLine(P(0, line, 0));
            for (int c = 0; c < text.GetTextLength(); ++c)
                EXPECT_EQ(text[c].GetFontID(), bFont && restyled ? byStyled : 0)
                    << "line " << line << " column " << c;
        }
    }
}

}  // namespace
