// The undo stack, and the two halves of text undo: saving a range as lines and putting it back.
#include "model/TranscriptDoc.h"

#include "model/UndoImage.h"

#include <algorithm>
#include <functional>
#include <string>

void CTranscriptDoc::PushUndo(CUndoNode& node)
{
    while (m_UndoStack.GetSize() >= MaxUndo)
        m_UndoStack.RemoveAt(0);
    m_UndoStack.Add(node);
}

int CTranscriptDoc::PopUndo(CUndoNode& node)
{
    if (m_UndoStack.IsEmpty())
        return 0;
    const int nLast = static_cast<int>(m_UndoStack.GetSize()) - 1;
    node = m_UndoStack[nLast];
    m_UndoStack.RemoveAt(nLast);
    return 1;
}

void CTranscriptDoc::ClearUndo()
{
    m_UndoStack.RemoveAll();
}

int CTranscriptDoc::IsUndoAvailable()
{
    return m_UndoStack.IsEmpty() ? 0 : 1;
}

int CTranscriptDoc::IsUndoPosValid(CDocPosition& pos)
{
    if (pos.Page() < 0 || pos.Page() >= GetNumPages())
        return 0;
    const CTessPage& page = m_Pages[pos.Page()];
    if (pos.Line() < 0 || pos.Line() >= page.GetNumLines())
        return 0;
    return pos.Col() >= 0 && pos.Col() <= page.GetLine(pos.Line()).GetTextLength() ? 1 : 0;
}

namespace
{

// The line after (page, line), across pages; false at the end of the document.
bool NextLine(CTranscriptDoc& doc, int& nPage, int& nLine)
{
    int p = nPage, l = nLine + 1;
    while (p < doc.GetNumPages() && l >= doc.GetPageNumLines(p))
    {
        ++p;
        l = 0;
    }
    if (p >= doc.GetNumPages())
        return false;
    nPage = p;
    nLine = l;
    return true;
}

bool PrevLine(CTranscriptDoc& doc, int& nPage, int& nLine)
{
    int p = nPage, l = nLine - 1;
    while (l < 0)
    {
        if (--p < 0)
            return false;
        l = doc.GetPageNumLines(p) - 1;
    }
    nPage = p;
    nLine = l;
    return true;
}

void HashMix(std::size_t& h, std::size_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

std::size_t HashLine(const CTessString& line)
{
    std::size_t h = std::hash<std::string>()(std::string(line.ToCString().GetString()));
    HashMix(h, static_cast<std::size_t>(line.GetLength()));
    HashMix(h, line.GetParagraphWord());
    return h;
}

std::size_t HashGroup(const CTessStringGroup& group)
{
    std::size_t h = static_cast<std::size_t>(group.GetNumLines());
    for (int i = 0; i < group.GetNumLines(); ++i)
        HashMix(h, HashLine(group.GetLine(i)));
    return h;
}

} // namespace

void CTranscriptDoc::GetUndoText(CDocPosition from, CDocPosition to, CTessStringGroup& text)
{
    CheckedLinePage(from);
    CheckedLinePage(to);
    // An empty range saves nothing: a saved empty line would split a line when put back.
    if (!(from < to))
        return;
    const CDocPosition rangeEnd = to;
    int n = GetNumLines(from, to);
    if (to.Col() == 0)
    {
        --n;
        MovePosUpLines(to, 1);
        to.Col() = GetLineTextLength(to);
    }
    if (n < 1)
        return;
    const int nBase = text.GetNumLines();
    // What a deletion of the range removes from a line: the characters before nCol with the
    // commands between them. The commands in front of the character at nCol, and those in
    // front of the line's first character (past the range's first line), stay in the text,
    // so they are not saved either and a restore does not double them.
    const auto lastPart = [](const CTessString& line, int nCol, int nFrom) {
        CTessString part;
        if (nCol > 0)
        {
            part = line.Left(nCol - 1);
            part.Append(line[nCol - 1]);
        }
        part.DeleteCharsFromBeg(std::clamp(nFrom, 0, part.GetTextLength()));
        part.SetParaPropID(line.GetParaPropID());
        part.SetParagraph(line.IsParagraph(), line.GetParaPropID());
        part.SetNumbered(line.IsNumberedParagraph());
        return part;
    };
    if (n == 1)
        text.InsertLine(nBase, lastPart(GetLine(to), to.Col(), from.Col()));
    else
    {
        CTessString first;
        first = GetLine(from);
        first.DeleteCharsFromBeg(std::clamp(from.Col(), 0, first.GetTextLength()));
        text.InsertLine(nBase, first);
        CDocPosition walk = from;
        for (int i = 1; i < n - 1; ++i)
        {
            MovePosDownLines(walk, 1);
            CTessString middle;
            middle = GetLine(walk);
            middle.DeleteCharsFromBeg(0);
            text.InsertLine(nBase + i, middle);
        }
        text.InsertLine(nBase + n - 1, lastPart(GetLine(to), to.Col(), 0));
    }
    // A group that holds more than this range cannot go back in one piece.
    if (nBase > 0)
        text.SetUndoImage(nullptr);
    else
    {
        std::shared_ptr<const CUndoImage> image = MakeUndoImage(from, to, rangeEnd, text);
        m_pPendingUndo = image;
        text.SetUndoImage(std::move(image));
    }
}

std::shared_ptr<const CUndoImage> CTranscriptDoc::MakeUndoImage(const CDocPosition& from, const CDocPosition& last,
                                                                 const CDocPosition& rangeEnd,
                                                                 const CTessStringGroup& text)
{
    auto image = std::make_shared<CUndoImage>();
    image->from = from;
    image->nPages = GetNumPages();
    image->nGroup = HashGroup(text);
    image->cages.assign(m_BirdCages.begin(), m_BirdCages.end());
    image->bracketStart = m_BracketRegionStart;
    image->bracketEnd = m_BracketRegionEnd;
    const auto before = [](int p1, int l1, int p2, int l2) { return p1 < p2 || (p1 == p2 && l1 < l2); };

    // First line: the start of the paragraph the range starts in (a join restyles all of it), or
    // the line of the character before the range (a bracket that would enclose nothing goes).
    int nFirstPage = from.Page(), nFirstLine = from.Line();
    for (;;)
    {
        CDocPosition at(nFirstPage, nFirstLine, 0);
        if (IsParagraph(at) || !PrevLine(*this, nFirstPage, nFirstLine))
            break;
    }
    CDocPosition charBefore = from;
    if (MovePosUpChars(charBefore, 1, 0) == 1 && before(charBefore.Page(), charBefore.Line(), nFirstPage, nFirstLine))
    {
        nFirstPage = charBefore.Page();
        nFirstLine = charBefore.Line();
    }
    // Last line: the end of the paragraph that follows the range's last line (the deletion may
    // join it), and at least the line of the first character after the range (a bracket moves
    // there); with no character after the range, the end of the document.
    int nLastPage = last.Page(), nLastLine = last.Line();
    {
        int p = last.Page(), l = last.Line();
        if (NextLine(*this, p, l))
        {
            nLastPage = p;
            nLastLine = l;
            int np = p, nl = l;
            for (;;)
            {
                if (!NextLine(*this, np, nl))
                    break;
                CDocPosition at(np, nl, 0);
                if (IsParagraph(at))
                    break;
                nLastPage = np;
                nLastLine = nl;
            }
        }
        p = rangeEnd.Page();
        l = rangeEnd.Line();
        bool bFound = rangeEnd.Col() < m_Pages[p].GetLine(l).GetTextLength();
        while (!bFound && NextLine(*this, p, l))
            bFound = m_Pages[p].GetLine(l).GetTextLength() > 0;
        if (before(nLastPage, nLastLine, p, l))
        {
            nLastPage = p;
            nLastLine = l;
        }
    }

    std::size_t h = 0;
    int p = nFirstPage, l = nFirstLine;
    for (;;)
    {
        if (image->spans.empty() || image->spans.back().nPage != p)
            image->spans.push_back({p, l, 0, GetPageNumLines(p), m_Pages[p].IsPageBreak()});
        ++image->spans.back().nLines;
        const CTessString& line = m_Pages[p].GetLine(l);
        image->lines.push_back(line);
        // The text the deletion leaves on this line.
        const CString strText = line.ToCString();
        CString strLeft;
        const CDocPosition here(p, l, 0);
        if (here.LineCmp(from) < 0 || here.LineCmp(last) > 0)
            strLeft = strText;
        else
        {
            if (here.LineCmp(from) == 0)
                strLeft = strText.Left(from.Col());
            if (here.LineCmp(last) == 0)
                strLeft += strText.Mid(last.Col());
        }
        HashMix(h, std::hash<std::string>()(std::string(strLeft.GetString())));
        HashMix(h, 0x5a5a);
        if (p == nLastPage && l == nLastLine)
            break;
        NextLine(*this, p, l);
    }
    image->nTextAfterDelete = h;
    image->nChars = GetNumChars(from, rangeEnd);
    image->after = CDocPosition(last.Page(), last.Line(), m_Pages[last.Page()].GetLine(last.Line()).GetTextLength());
    int ap = last.Page(), al = last.Line();
    if (NextLine(*this, ap, al))
        image->after = CDocPosition(ap, al, 0);
    return image;
}

void CTranscriptDoc::CaptureUndoAfterDelete(const CDocPosition& pos, int nCount)
{
    const std::shared_ptr<const CUndoImage> image = m_pPendingUndo.lock();
    m_pPendingUndo.reset();
    if (!image || image->bCaptured || pos != image->from || nCount != image->nChars || GetNumPages() != image->nPages)
        return;
    for (const CUndoImage::PageSpan& span : image->spans)
        if (m_Pages[span.nPage].GetNumLines() != span.nPageLines)
            return;
    // The image is shared by the saved group and never changed after this.
    CUndoImage& w = const_cast<CUndoImage&>(*image);
    w.deleted.clear();
    w.deletedBreaks.clear();
    for (const CUndoImage::PageSpan& span : image->spans)
    {
        for (int i = 0; i < span.nLines; ++i)
            w.deleted.push_back(m_Pages[span.nPage].GetLine(span.nFirstLine + i));
        w.deletedBreaks.push_back(m_Pages[span.nPage].IsPageBreak());
    }
    w.deletedCages.assign(m_BirdCages.begin(), m_BirdCages.end());
    w.bCaptured = true;
    m_LiveUndoImages.erase(std::remove_if(m_LiveUndoImages.begin(), m_LiveUndoImages.end(),
                                          [](const std::weak_ptr<const CUndoImage>& p) { return p.expired(); }),
                           m_LiveUndoImages.end());
    m_LiveUndoImages.push_back(image);
}

CUndoAnchor CTranscriptDoc::MakeUndoAnchor(CDocPosition at)
{
    CUndoAnchor a;
    a.pos = at;
    a.bChar = at.Col() >= 0 && at.Col() < GetLineTextLength(at);
    if (a.bChar)
        a.id = GetLine(at)[at.Col()].GetUniqueID();
    return a;
}

void CTranscriptDoc::NoteLaterEdit(const std::function<void(const CUndoImage&)>& note)
{
    if (m_nDeleteDepth > 0 || m_bRestoringUndo)
        return;
    for (auto it = m_LiveUndoImages.begin(); it != m_LiveUndoImages.end();)
    {
        if (const std::shared_ptr<const CUndoImage> image = it->lock())
        {
            note(*image);
            ++it;
        }
        else
            it = m_LiveUndoImages.erase(it);
    }
}

namespace
{

constexpr uint32_t kParagraphStart = 0x80000000u, kParagraphStyle = 0xFFFFu;

bool SlotEq(const CTessChar& a, const CTessChar& b)
{
    return a == b && a.IsEdited() == b.IsEdited() && a.GetTransmitted() == b.GetTransmitted();
}

using Command = std::vector<CTessChar>;

bool CommandEq(const Command& a, const Command& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SlotEq(a[i], b[i]))
            return false;
    return true;
}

// A line as its characters and, before each of them and after the last, the commands there.
struct Runs
{
    std::vector<CTessChar> chars;
    std::vector<std::vector<Command>> runs;  // chars.size() + 1
};

Runs Split(const CTessString& line)
{
    Runs r;
    r.runs.emplace_back();
    const CTessChar* p = line.GetSlots();
    const int n = line.GetLength();
    for (int i = 0; i < n;)
    {
        if (p[i].IsCommand())
        {
            const int k = std::min(3, n - i);
            r.runs.back().emplace_back(p + i, p + i + k);
            i += k;
        }
        else
        {
            r.chars.push_back(p[i]);
            r.runs.emplace_back();
            ++i;
        }
    }
    return r;
}

// Pairs of a longest common subsequence of two command lists: match[i] = index in b, or -1.
std::vector<int> Match(const std::vector<const Command*>& a, const std::vector<const Command*>& b)
{
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> t(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            t[i][j] = CommandEq(*a[i], *b[j]) ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    std::vector<int> match(n, -1);
    for (size_t i = 0, j = 0; i < n && j < m;)
    {
        if (CommandEq(*a[i], *b[j]))
        {
            match[i] = static_cast<int>(j);
            ++i;
            ++j;
        }
        else if (t[i + 1][j] >= t[i][j + 1])
            ++i;
        else
            ++j;
    }
    return match;
}

// One item of a saved line between two of its characters that stay: a command, or a character
// the deletion took.
struct Item
{
    bool bChar = false;
    Command cells;
    bool bRemoved = false;
};

// The saved character with the fields a later edit changed (after against now) carried over.
CTessChar MergeChar(const CTessChar& saved, const CTessChar& after, const CTessChar& now)
{
    if (SlotEq(after, now))
        return saved;
    CTessChar out = saved;
    if (after.GetFontID() != now.GetFontID())
        out.SetFontID(now.GetFontID(), false);
    if (after.IsEdited() != now.IsEdited())
        out.SetEdited(static_cast<unsigned char>(now.IsEdited()));
    if (after.GetTransmitted() != now.GetTransmitted())
        out.SetTransmitted(now.GetTransmitted());
    if (!(after.GetUniqueID() == now.GetUniqueID()))
        out.GetUniqueID() = now.GetUniqueID();
    if (after.Time().GetTime() != now.Time().GetTime())
        out.Time() = now.Time();
    return out;
}

// The saved items with the commands a later edit removed taken out and those it added put in:
// an added command goes in front of the saved counterpart of the command that follows it, or
// last (in front of the character that follows).
// With bKeepRedaction the saved "N" commands stay as they are and later ones are not taken
// over (the noted redaction edits are made again afterwards).
bool IsRedactionCommand(const Command& cmd)
{
    return !cmd.empty() && cmd[0].GetFontID() == 'N';
}

void MergeRun(std::vector<Item>& items, const std::vector<Command>& after, const std::vector<Command>& now,
              bool bKeepRedaction)
{
    if (after.size() == now.size() &&
        std::equal(after.begin(), after.end(), now.begin(), [](const Command& a, const Command& b) { return CommandEq(a, b); }))
        return;
    std::vector<const Command*> a, c, saved;
    std::vector<size_t> savedAt;
    for (const Command& x : after)
        if (!bKeepRedaction || !IsRedactionCommand(x))
            a.push_back(&x);
    for (const Command& x : now)
        if (!bKeepRedaction || !IsRedactionCommand(x))
            c.push_back(&x);
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].bChar)
        {
            saved.push_back(&items[i].cells);
            savedAt.push_back(i);
        }
    const std::vector<int> toSaved = Match(a, saved);
    const std::vector<int> toNow = Match(a, c);
    std::vector<int> fromNow(c.size(), -1);
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (toNow[i] >= 0)
            fromNow[static_cast<size_t>(toNow[i])] = static_cast<int>(i);
        else if (toSaved[i] >= 0)
            items[savedAt[static_cast<size_t>(toSaved[i])]].bRemoved = true;
    }
    // Insertions, from the last: each in front of the item that follows it.
    size_t insertAt = items.size();
    for (size_t j = c.size(); j-- > 0;)
    {
        const int i = fromNow[j];
        if (i >= 0)
        {
            if (toSaved[static_cast<size_t>(i)] >= 0)
                insertAt = savedAt[static_cast<size_t>(toSaved[static_cast<size_t>(i)])];
            continue;
        }
        Item added;
        added.cells = *c[j];
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(insertAt), added);
        for (size_t& k : savedAt)
            if (k >= insertAt)
                ++k;
    }
}

// The saved line with the later edits (after against now) carried over; false when the visible
// text changed since the deletion or the line does not hold what the deletion left. The style is
// left as saved: bStyleChanged tells whether a later edit restyled the line while it held text
// (the caller gives that style to the paragraph the line belongs to once restored).
bool MergeLine(const CTessString& saved, const CTessString& after, const CTessString& now, int nDeletedAt,
               bool bKeepRedaction, CTessString& out, bool& bStyleChanged, int& nShift)
{
    const Runs b = Split(saved), a = Split(after), c = Split(now);
    const int na = static_cast<int>(a.chars.size()), nb = static_cast<int>(b.chars.size());
    if (static_cast<int>(c.chars.size()) != na || nb < na || nDeletedAt < 0 || nDeletedAt > na)
        return false;
    for (int i = 0; i < na; ++i)
        if (a.chars[static_cast<size_t>(i)].GetChar() != c.chars[static_cast<size_t>(i)].GetChar())
            return false;
    const int d = nb - na;
    nShift = d;
    const auto toSaved = [&](int i) { return i < nDeletedAt ? i : i + d; };
    std::vector<CTessChar> cells;
    for (int k = 0; k <= na; ++k)
    {
        // The saved items between the saved characters around run k.
        const int lo = k == 0 ? -1 : toSaved(k - 1), hi = k == na ? nb : toSaved(k);
        std::vector<Item> items;
        for (int i = lo + 1; i <= hi; ++i)
        {
            for (const Command& cmd : b.runs[static_cast<size_t>(i)])
                items.push_back({false, cmd, false});
            if (i < hi)
                items.push_back({true, Command{b.chars[static_cast<size_t>(i)]}, false});
        }
        MergeRun(items, a.runs[static_cast<size_t>(k)], c.runs[static_cast<size_t>(k)], bKeepRedaction);
        for (const Item& it : items)
            if (!it.bRemoved)
                cells.insert(cells.end(), it.cells.begin(), it.cells.end());
        if (k < na)
            cells.push_back(MergeChar(b.chars[static_cast<size_t>(hi)], a.chars[static_cast<size_t>(k)],
                                      c.chars[static_cast<size_t>(k)]));
    }
    out = saved;
    out.SetSlots(cells.data(), static_cast<int>(cells.size()));
    // The paragraph word: the start flag and the bits beside the style each as a later edit left
    // them, else as saved. A join makes the lines it reaches continuation lines of the first
    // paragraph in its style, so a restored line keeps its own start and style unless changed since.
    const uint32_t sw = saved.GetParagraphWord(), aw = after.GetParagraphWord(), nw = now.GetParagraphWord();
    uint32_t w = sw;
    for (const uint32_t mask : {kParagraphStart, ~(kParagraphStart | kParagraphStyle)})
        if ((aw & mask) != (nw & mask))
            w = (w & ~mask) | (nw & mask);
    out.SetParagraphWord(w);
    bStyleChanged = (aw & kParagraphStyle) != (nw & kParagraphStyle) && after.GetTextLength() > 0;
    if (after.IsNumberedParagraph() != now.IsNumberedParagraph())
        out.SetNumbered(now.IsNumberedParagraph());
    return true;
}

} // namespace

namespace
{

template <class List>
const CBirdCage* FindCage(const List& list, uint64_t nIdentity)
{
    for (const CBirdCage& c : list)
        if (c.m_nIdentity == nIdentity)
            return &c;
    return nullptr;
}

bool HasCageID(const std::vector<const CBirdCage*>& list, int nID)
{
    return std::any_of(list.begin(), list.end(), [nID](const CBirdCage* c) { return c->m_nID == nID; });
}

} // namespace

bool CTranscriptDoc::RestoreUndoImage(CDocPosition& pos, const CTessStringGroup& text)
{
    const std::shared_ptr<const CUndoImage>& image = text.GetUndoImage();
    if (!image || !image->bCaptured || pos != image->from || GetNumPages() != image->nPages ||
        HashGroup(text) != image->nGroup)
        return false;
    // The cages, told apart by identity: those the deletion took come back with the text; those
    // it left that were removed since stay removed, and their commands in the saved text go.
    // A cage the deletion cut short was seen by the later edits: whether one removed it stands.
    // Every cage of before the deletion that is there after the restore (taken, or left and
    // still there) comes back whole, so none may cross a cage added since.
    std::vector<const CBirdCage*> taken, gone, returning;
    for (const CBirdCage& saved : image->cages)
    {
        if (!FindCage(image->deletedCages, saved.m_nIdentity))
            taken.push_back(&saved);
        else if (!FindCage(m_BirdCages, saved.m_nIdentity))
            gone.push_back(&saved);
        else
            returning.push_back(&saved);
    }
    returning.insert(returning.end(), taken.begin(), taken.end());
    // Redactions: the saved lines keep their own "N" commands and the redactions noted since
    // are made again over them, as they were made (a range unites with the ranges it meets, so
    // the union is found again where the saved text has ranges the deletion took).
    bool bReplay = true;
    std::vector<CTessString> merged;
    std::vector<char> restyled;
    std::vector<short> styles;
    std::vector<int> shiftAt, shift;  // per line: the first saved character the deletion took, and how many
    const auto mergeAll = [&]() {
        merged.clear();
        restyled.clear();
        styles.clear();
        shiftAt.clear();
        shift.clear();
        size_t k = 0;
        for (const CUndoImage::PageSpan& span : image->spans)
        {
            if (span.nPage >= GetNumPages() || m_Pages[span.nPage].GetNumLines() != span.nPageLines)
                return false;
            for (int i = 0; i < span.nLines; ++i, ++k)
            {
                const int nLine = span.nFirstLine + i;
                const bool bFirst = span.nPage == image->from.Page() && nLine == image->from.Line();
                const CTessString& now = m_Pages[span.nPage].GetLine(nLine);
                merged.emplace_back();
                bool bRestyled = false;
                int nShift = 0;
                const int nAt = bFirst ? image->from.Col() : 0;
                if (!MergeLine(image->lines[k], image->deleted[k], now, nAt, bReplay, merged.back(), bRestyled, nShift))
                    return false;
                restyled.push_back(bRestyled);
                styles.push_back(now.GetParaPropID());
                shiftAt.push_back(nAt);
                shift.push_back(nShift);
            }
        }
        return true;
    };
    if (!mergeAll())
        return false;

    // A cage added since under the id of one the restore brings back, or of one removed since,
    // takes a free id of its own while the lines merge, so that its commands are not taken for
    // the other's. Afterwards it keeps a removed cage's id (the id it would have had anyway); the
    // id of a returning cage goes back to that cage and it takes the next free id.
    struct Renamed
    {
        uint64_t nIdentity;
        int nOriginal;
        bool bKeep;
    };
    std::vector<Renamed> renamed;
    {
        int nFree = 0;
        for (int i = 0; i < m_BirdCages.GetSize(); ++i)
            nFree = std::max(nFree, m_BirdCages[i].m_nID + 1);
        for (const CBirdCage& c : image->cages)
            nFree = std::max(nFree, c.m_nID + 1);
        for (const CBirdCage& c : image->deletedCages)
            nFree = std::max(nFree, c.m_nID + 1);
        for (int i = 0; i < m_BirdCages.GetSize(); ++i)
        {
            CBirdCage& c = m_BirdCages[i];
            if (FindCage(image->cages, c.m_nIdentity))
                continue;
            const bool bTaken = HasCageID(taken, c.m_nID), bGone = HasCageID(gone, c.m_nID);
            if (!bTaken && !bGone)
                continue;
            renamed.push_back({c.m_nIdentity, c.m_nID, bGone});
            RenameCageCommands(c.m_nID, nFree);
            c.m_nID = nFree++;
        }
    }
    const auto renameBack = [&](bool bFinal) {
        for (const Renamed& r : renamed)
        {
            int k = -1;
            for (int i = 0; i < m_BirdCages.GetSize() && k < 0; ++i)
                if (m_BirdCages[i].m_nIdentity == r.nIdentity)
                    k = i;
            if (k < 0)
                continue;
            int nID = r.nOriginal;
            if (bFinal && !r.bKeep)
            {
                nID = 0;
                for (int i = 0; i < m_BirdCages.GetSize(); ++i)
                    if (i != k)
                        nID = std::max(nID, m_BirdCages[i].m_nID + 1);
            }
            RenameCageCommands(m_BirdCages[k].m_nID, nID);
            m_BirdCages[k].m_nID = nID;
        }
    };
    if (!renamed.empty() && !mergeAll())
    {
        renameBack(false);
        return false;
    }
    // Where each noted redaction lies once the text is back; a place that is gone since leaves the
    // later redactions as the lines show them.
    std::vector<std::pair<CDocPosition, CDocPosition>> replays;
    for (const CUndoImage::RedactionEdit& e : image->redactionEdits)
    {
        CDocPosition first, end;
        if (!e.bRemoveAll && (!ResolveUndoAnchor(e.first, *image, merged, shiftAt, shift, first) ||
                              !ResolveUndoAnchor(e.end, *image, merged, shiftAt, shift, end)))
        {
            bReplay = false;
            break;
        }
        replays.emplace_back(e.bRemoveAll ? CDocPosition(-1, -1, -1) : first, end);
    }
    std::vector<std::pair<CDocPosition, CDocPosition>> removals;
    if (!taken.empty())
        for (const CUndoImage::CageRemoval& r : image->cageRemovals)
        {
            CDocPosition from, to;
            if (ResolveUndoAnchor(r.from, *image, merged, shiftAt, shift, from) &&
                ResolveUndoAnchor(r.to, *image, merged, shiftAt, shift, to))
                removals.emplace_back(from, to);
        }
    if (!bReplay)
    {
        replays.clear();
        if (!mergeAll())
        {
            renameBack(false);
            return false;
        }
    }
    // The commands of the cages removed since, wherever the saved text still holds them.
    if (!gone.empty())
        for (CTessString& line : merged)
            for (int i = line.GetNextCommandID('C', -1); i >= 0;)
            {
                if (HasCageID(gone, static_cast<int>(line.GetCommandParam(i))))
                {
                    line.DeleteCommand(i);
                    i = line.GetNextCommandID('C', i - 3);
                }
                else
                    i = line.GetNextCommandID('C', i);
            }
    // Each restored paragraph in the style a later edit gave one of its lines that held text
    // (the lines that edit was made on), else in its own; when that edit gave the paragraph the
    // style's font, the restored characters take it too.
    for (size_t i = 0; i < merged.size();)
    {
        size_t j = i + 1;
        while (j < merged.size() && !merged[j].IsParagraph())
            ++j;
        for (size_t k = i; k < j; ++k)
            if (restyled[k])
            {
                for (size_t m = i; m < j; ++m)
                    merged[m].SetParaPropID(styles[k]);
                int nFont = -1;
                for (const CUndoImage::StyleFont& f : image->styleFonts)
                    for (int n : f.lines)
                        if (static_cast<size_t>(n) >= i && static_cast<size_t>(n) < j &&
                            image->deleted[static_cast<size_t>(n)].GetTextLength() > 0)
                            nFont = f.byFont;
                if (nFont >= 0)
                    for (size_t m = i; m < j; ++m)
                        for (int c = shiftAt[m]; c < shiftAt[m] + shift[m]; ++c)
                            merged[m].SetFontID(c, static_cast<unsigned char>(nFont));
                break;
            }
        i = j;
    }

    // What the screen shows hidden before the undo stays hidden after it.
    const std::vector<std::vector<char>> hidden = ImageRedactionStates(*image);
    size_t k = 0;
    for (size_t s = 0; s < image->spans.size(); ++s)
    {
        const CUndoImage::PageSpan& span = image->spans[s];
        CTessPage& page = m_Pages[span.nPage];
        for (int i = 0; i < span.nLines; ++i)
            page.GetLine(span.nFirstLine + i) = std::move(merged[k++]);
        if (page.IsPageBreak() == image->deletedBreaks[s])
            page.SetPageBreak(span.bPageBreak);
    }
    RestoreUndoCages(*image);
    renameBack(true);
    DropCagesReplacedSince(*image, returning);
    DropCagesRemovedSince(removals, taken);
    {
        // The edits made again here are not later edits of any other image.
        struct RestoringScope
        {
            bool& b;
            explicit RestoringScope(bool& flag) : b(flag) { b = true; }
            ~RestoringScope() { b = false; }
        } restoring(m_bRestoringUndo);
        for (const auto& [first, end] : replays)
        {
            if (first.Page() < 0)
                DeleteAllRedaction();
            else
                AddRedaction(first, end);
        }
        const std::vector<std::vector<char>> shown = ImageRedactionStates(*image);
        k = 0;
        for (const CUndoImage::PageSpan& span : image->spans)
            for (int i = 0; i < span.nLines; ++i, ++k)
                for (size_t c = 0; c < hidden[k].size(); ++c)
                {
                    const int nCol = static_cast<int>(c) < shiftAt[k] ? static_cast<int>(c) : static_cast<int>(c) + shift[k];
                    if (hidden[k][c] && static_cast<size_t>(nCol) < shown[k].size() && !shown[k][static_cast<size_t>(nCol)])
                        AddRedaction(CDocPosition(span.nPage, span.nFirstLine + i, nCol),
                                     CDocPosition(span.nPage, span.nFirstLine + i, nCol + 1));
                }
    }
    m_BracketRegionStart = image->bracketStart;
    m_BracketRegionEnd = image->bracketEnd;
    pos = image->after;
    return true;
}

bool CTranscriptDoc::ResolveUndoAnchor(const CUndoAnchor& anchor, const CUndoImage& image,
                                       const std::vector<CTessString>& merged, const std::vector<int>& shiftAt,
                                       const std::vector<int>& shift, CDocPosition& out)
{
    CDocPosition at = anchor.pos;
    if (!LineExists(at))
        return false;
    // On a line of the image the characters the restore brings back come in at the deletion.
    size_t k = 0;
    for (const CUndoImage::PageSpan& span : image.spans)
    {
        if (span.nPage == at.Page() && at.Line() >= span.nFirstLine && at.Line() < span.nFirstLine + span.nLines)
        {
            k += static_cast<size_t>(at.Line() - span.nFirstLine);
            const CTessString& line = merged[k];
            const int nCol = at.Col() < shiftAt[k] ? at.Col() : at.Col() + shift[k];
            if (anchor.bChar ? nCol >= line.GetTextLength() || line[nCol].GetUniqueID() != anchor.id
                             : nCol != line.GetTextLength())
                return false;
            out = CDocPosition(at.Page(), at.Line(), nCol);
            return true;
        }
        k += static_cast<size_t>(span.nLines);
    }
    const CTessString& line = m_Pages[at.Page()].GetLine(at.Line());
    if (!anchor.bChar)
    {
        out = CDocPosition(at.Page(), at.Line(), line.GetTextLength());
        return true;
    }
    if (at.Col() < line.GetTextLength() && line[at.Col()].GetUniqueID() == anchor.id)
    {
        out = at;
        return true;
    }
    return false;
}

std::vector<std::vector<char>> CTranscriptDoc::ImageRedactionStates(const CUndoImage& image)
{
    std::vector<std::vector<char>> out;
    std::vector<std::vector<long>> before;
    if (image.spans.empty())
        return out;
    const CUndoImage::PageSpan& head = image.spans.front();
    const CUndoImage::PageSpan& tail = image.spans.back();
    const int nTailLine = tail.nFirstLine + tail.nLines - 1;
    long nLast = NearestRedactionParam(CDocPosition(head.nPage, head.nFirstLine, 0), true);
    long nNext = NearestRedactionParam(
        CDocPosition(tail.nPage, nTailLine, m_Pages[tail.nPage].GetLine(nTailLine).GetTextLength()), false);
    // Forward: the nearest "N" in front of each character; backward: the nearest after it.
    for (const CUndoImage::PageSpan& span : image.spans)
        for (int i = 0; i < span.nLines; ++i)
        {
            const CTessString& line = m_Pages[span.nPage].GetLine(span.nFirstLine + i);
            const CTessChar* p = line.GetSlots();
            before.emplace_back();
            for (int j = 0; j < line.GetLength();)
            {
                if (p[j].IsCommand())
                {
                    if (p[j].GetFontID() == 'N' && j + 3 <= line.GetLength())
                        nLast = p[j + 1].GetParamBytes();
                    j += 3;
                }
                else
                {
                    before.back().push_back(nLast);
                    ++j;
                }
            }
        }
    out.resize(before.size());
    size_t k = before.size();
    for (size_t s = image.spans.size(); s-- > 0;)
    {
        const CUndoImage::PageSpan& span = image.spans[s];
        for (int i = span.nLines; i-- > 0;)
        {
            --k;
            const CTessString& line = m_Pages[span.nPage].GetLine(span.nFirstLine + i);
            const CTessChar* p = line.GetSlots();
            std::vector<char>& states = out[k];
            states.assign(before[k].size(), 0);
            // The slots from the end: commands are whole three-slot groups from the line's start.
            std::vector<int> starts;
            for (int j = 0; j < line.GetLength();)
            {
                starts.push_back(j);
                j += p[j].IsCommand() ? 3 : 1;
            }
            size_t c = before[k].size();
            for (size_t n = starts.size(); n-- > 0;)
            {
                const int j = starts[n];
                if (p[j].IsCommand())
                {
                    if (p[j].GetFontID() == 'N' && j + 3 <= line.GetLength())
                        nNext = p[j + 1].GetParamBytes();
                }
                else
                {
                    --c;
                    states[c] = m_bRedaction && before[k][c] == 1 && nNext == 0 ? 1 : 0;
                }
            }
        }
    }
    return out;
}

void CTranscriptDoc::RenameCageCommands(int nFrom, int nTo)
{
    if (nFrom == nTo)
        return;
    for (int p = 0; p < GetNumPages(); ++p)
        for (int l = 0; l < m_Pages[p].GetNumLines(); ++l)
        {
            CTessString& line = m_Pages[p].GetLine(l);
            for (int i = line.GetNextCommandID('C', -1); i >= 0; i = line.GetNextCommandID('C', i))
                if (line.GetCommandParam(i) == nFrom)
                    line.SetCommandParam(i, nTo);
        }
}

void CTranscriptDoc::DropCagesReplacedSince(const CUndoImage& image, const std::vector<const CBirdCage*>& returning)
{
    // A returning cage that lies inside a cage added since, or crosses one, goes with its
    // commands: that cage would have replaced it (or been refused), and cages never cross. A
    // cage the deletion cut short counts too: it comes back whole.
    std::vector<uint64_t> added;
    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
        if (!FindCage(image.cages, m_BirdCages[i].m_nIdentity))
            added.push_back(m_BirdCages[i].m_nIdentity);
    if (returning.empty() || added.empty())
        return;
    UpdateBracketPositions();
    const auto at = [this](uint64_t nIdentity) -> const CBirdCage* { return FindCage(m_BirdCages, nIdentity); };
    for (const CBirdCage* t : returning)
    {
        const CBirdCage* back = at(t->m_nIdentity);
        if (!back)
            continue;
        for (uint64_t a : added)
        {
            const CBirdCage* later = at(a);
            if (!later)
                continue;
            const CDocPosition s = back->m_Start, e = back->m_End, s2 = later->m_Start, e2 = later->m_End;
            const bool bInside = s2 < s && e < e2;
            const bool bCrossing = (s < s2 && s2 < e && e < e2) || (s2 < s && s < e2 && e2 < e);
            if (bInside || bCrossing)
            {
                RemoveCageWithCommands(back->m_nID);
                break;
            }
        }
    }
}

void CTranscriptDoc::DropCagesRemovedSince(const std::vector<std::pair<CDocPosition, CDocPosition>>& ranges,
                                           const std::vector<const CBirdCage*>& taken)
{
    if (ranges.empty() || taken.empty())
        return;
    UpdateBracketPositions();
    const auto isTaken = [&taken](const CBirdCage& c) {
        return std::any_of(taken.begin(), taken.end(), [&c](const CBirdCage* t) { return t->m_nIdentity == c.m_nIdentity; });
    };
    for (const auto& [from, to] : ranges)
    {
        // The cages the removal takes (the one holding from, the one holding to, every one with a
        // boundary on the lines from from's up to to), of those the deletion took.
        std::vector<int> ids;
        const auto holding = [&](const CDocPosition& pos) {
            for (int i = 0; i < m_BirdCages.GetSize(); ++i)
            {
                const CBirdCage& c = m_BirdCages[i];
                if (std::find(ids.begin(), ids.end(), c.m_nID) == ids.end() && BracketColumnPos(c.m_Start) <= pos &&
                    pos <= BracketColumnPos(c.m_End))
                {
                    ids.push_back(c.m_nID);
                    return;
                }
            }
        };
        holding(from);
        holding(to);
        CDocPosition walk = from;
        for (;;)
        {
            const CTessString& line = GetLine(walk);
            for (int i = line.GetNextCommandID('C', -1); i >= 0; i = line.GetNextCommandID('C', i))
                ids.push_back(static_cast<int>(line.GetCommandParam(i)));
            if (MovePosDownLines(walk, 1) != 1 || !(walk < to))
                break;
        }
        for (int nID : ids)
        {
            const int k = GetBirdCagePos(nID);
            if (k >= 0 && isTaken(m_BirdCages[k]))
                RemoveCageWithCommands(nID);
        }
    }
}

void CTranscriptDoc::RestoreUndoCages(const CUndoImage& image)
{
    // By identity: the cages the deletion took come back, those changed since keep the change,
    // those added since stay (after the saved ones, as they were added), those removed since
    // stay gone.
    std::vector<CBirdCage> now(m_BirdCages.begin(), m_BirdCages.end());
    std::vector<CBirdCage> out;
    for (const CBirdCage& saved : image.cages)
    {
        const CBirdCage* after = FindCage(image.deletedCages, saved.m_nIdentity);
        const CBirdCage* current = FindCage(now, saved.m_nIdentity);
        if (!after)
        {
            out.push_back(saved);
            continue;
        }
        if (!current)
            continue;
        CBirdCage c = saved;
        c.m_nID = current->m_nID;
        if (after->m_nLayoutCount != current->m_nLayoutCount || after->m_strText != current->m_strText)
        {
            c.m_nLayoutCount = current->m_nLayoutCount;
            c.m_strText = current->m_strText;
        }
        out.push_back(c);
    }
    for (const CBirdCage& c : now)
        if (!FindCage(image.cages, c.m_nIdentity))
            out.push_back(c);
    m_BirdCages.RemoveAll();
    for (CBirdCage& c : out)
    {
        c.m_Start = CDocPosition(-1, -1, -1);
        c.m_End = CDocPosition(-1, -1, -1);
        m_BirdCages.Add(c);
    }
}

void CTranscriptDoc::InsertUndoText(CDocPosition& pos, CTessStringGroup& text)
{
    const int nLines = text.GetNumLines();
    if (nLines == 0)
        return;
    CheckedLinePage(pos);
    // Text saved from this document goes back exactly onto what its deletion left.
    if (RestoreUndoImage(pos, text))
        return;
    // Otherwise the lines are inserted; every character keeps its own font.
    const CTessString& first = text.GetLine(0);
    if (pos.Col() > 0)
    {
        CTessString& line = GetLine(pos);
        if (pos.Col() > line.GetTextLength())
            AfxThrowInvalidArgException();
        CTessString rest = line.Right(line.GetTextLength() - pos.Col());
        rest.SetParagraphWord(line.GetParagraphWord());
        line.TruncateAt(pos.Col());
        line.Append(first);
        SetParagraphStyle(pos, first.GetParaPropID(), false);
        ++pos.Line();
        pos.Col() = 0;
        m_Pages[pos.Page()].InsertLine(pos.Line(), rest);
    }
    else
    {
        m_Pages[pos.Page()].InsertLine(pos.Line(), first);
        ++pos.Line();
    }
    for (int i = 1; i < nLines; ++i)
    {
        m_Pages[pos.Page()].InsertLine(pos.Line(), text.GetLine(i));
        ++pos.Line();
    }
    pos.Col() = 0;
    // The text that follows: a paragraph of its own after a break, else the text's paragraph.
    // A deletion leaves the lines it emptied in place, so the text that follows can stand
    // after empty lines; those continue the paragraph as well.
    const CTessString& last = text.GetLine(nLines - 1);
    const bool bBreak = last.GetLastChar().GetChar() == '<';
    CDocPosition follow = pos;
    for (;;)
    {
        if (!bBreak)
            LineSetParagraph(follow, 0, LineGetParaPropID(follow));
        if (GetLineTextLength(follow) > 0)
            break;
        CDocPosition next = follow;
        if (MovePosDownLines(next, 1) != 1)
            break;
        follow = next;
    }
    if (bBreak)
        LineSetParagraph(follow, 1, LineGetParaPropID(follow));
    else
        SetParagraphStyle(follow, last.GetParaPropID(), false);
}
