// Whether a character is redacted, over many pages and after every kind of change the document
// and its lines take: the answer is always what the nearest "N" commands around the character say.
#include "EditFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

class CRedactDoc : public CEditDoc
{
public:
    using CTranscriptDoc::m_Pages;
};

// Every character's state by the rule itself: the nearest "N" in front of it (a command standing
// directly in front of it counts) opens a range and the nearest after it closes one.
std::string Reference(CRedactDoc& doc)
{
    struct Cmd
    {
        int p, l, at;
        long param;
    };
    std::vector<Cmd> cmds;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString& line = doc.m_Pages[p].GetLine(l);
            for (int i = line.GetNextCommandID('N', -1); i >= 0; i = line.GetNextCommandID('N', i))
                cmds.push_back({p, l, i, line.GetCommandParam(i)});
        }
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString& line = doc.m_Pages[p].GetLine(l);
            for (int c = 0; c < line.GetTextLength(); ++c)
            {
                const auto key = std::make_tuple(p, l, line.CPtoAP(c));
                long prev = -1, next = -1;
                for (const Cmd& k : cmds)
                {
                    if (std::make_tuple(k.p, k.l, k.at) < key)
                        prev = k.param;
                    else if (next == -1)
                        next = k.param;
                }
                out += prev == 1 && next == 0 ? 'x' : '.';
            }
            out += '/';
        }
    return out;
}

std::string Answers(CRedactDoc& doc)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            for (int c = 0; c < doc.CopyLine(P(p, l, 0)).GetTextLength(); ++c)
            {
                CDocPosition pos = P(p, l, c);
                out += doc.IsPosRedacted(pos) ? 'x' : '.';
            }
            out += '/';
        }
    return out;
}

TEST(RedactionState, EveryAnswerFollowsTheNearestCommandsThroughEveryChange)
{
    std::mt19937 rng(84);
    CRedactDoc doc;
    std::vector<std::vector<FixtureLine>> pages;
    for (int p = 0; p < 30; ++p)
    {
        std::vector<FixtureLine> lines;
        for (int l = 0; l < 4; ++l)
            lines.push_back({"line " + std::to_string(p) + "." + std::to_string(l) + " text", l == 0 ? 2 : -1});
        pages.push_back(lines);
    }
    doc.SetPages(pages);
    doc.AddRedaction(P(0, 1, 0), P(0, 2, 3));
    const auto randomPos = [&] {
        const int p = static_cast<int>(rng() % static_cast<unsigned>(doc.GetNumPages()));
        const int n = doc.GetPageNumLines(p);
        if (n == 0)
            return P(p, -1, 0);
        const int l = static_cast<int>(rng() % static_cast<unsigned>(n));
        const int c = static_cast<int>(rng() % static_cast<unsigned>(doc.CopyLine(P(p, l, 0)).GetTextLength() + 1));
        return P(p, l, c);
    };
    for (int step = 0; step < 300; ++step)
    {
        CDocPosition a = randomPos(), b = randomPos();
        if (a.Line() < 0 || b.Line() < 0)
            continue;
        if (b < a)
            std::swap(a, b);
        switch (step % 8)
        {
        case 0:
            doc.AddRedaction(a, b);
            break;
        case 1:  // a lone boundary: ranges left unbalanced
            doc.LineInsertCommand(a, 'N', static_cast<long>(rng() % 2));
            break;
        case 2:
            if (a < b)
                doc.DeleteChars(a, b, 0);
            break;
        case 3:
            doc.InsertBlankPage(a.Page());
            break;
        case 4:
            if (doc.GetNumPages() > 2)
                doc.DeletePage(b.Page());
            break;
        case 5:
        {
            // A boundary turned round in place.
            CTessString& line = doc.m_Pages[a.Page()].GetLine(a.Line());
            const int i = line.GetNextCommandID('N', -1);
            if (i >= 0)
                line.SetCommandParam(i, 1 - static_cast<int>(line.GetCommandParam(i)));
            break;
        }
        case 6:
        {
            // A page's lines changed as a group: a line moved up to the page before.
            if (a.Page() > 0 && doc.GetPageNumLines(a.Page()) > 0)
                doc.PromoteLine(a.Page());
            break;
        }
        default:
            doc.InsertPlainText(a, "new words", 0);
            break;
        }
        // Each answer, asked twice: the second from what the first kept.
        const std::string expected = Reference(doc);
        ASSERT_EQ(Answers(doc), expected) << "step " << step;
        ASSERT_EQ(Answers(doc), expected) << "step " << step;
    }
}

}  // namespace
