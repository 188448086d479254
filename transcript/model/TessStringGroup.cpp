/*
 * Holds ordered lines of text and carries out their editing, splitting and binary storage; a page
 * adds a break flag and property ID, a header adds an ID. Edits to the array itself are stamped
 * through ListChanged, while edits inside one line are reported by that line through a change cell
 * shared with its group. GetChangeStamp hands the cell to the lines and merges both sources, and a
 * page rebuilds its command summary only when that stamp is later than the summary's. Moves take
 * the cell along with the lines. Reads go into temporaries first and are committed once complete.
 */
#include "model/TessStringGroup.h"

#include "model/RecordIO.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// Standard containers such as std::vector copy their elements on growth when the move constructor
// may throw, so losing noexcept here would quietly turn moves into deep copies of every line.
static_assert(std::is_nothrow_move_constructible_v<CTessPage> && std::is_nothrow_move_assignable_v<CTessPage>,
              "pages move when the page array grows");

CTessStringGroup::CTessStringGroup() : m_nGrowBy(-1)
{
}

// Starts with no cell and the default grow-by of -1; the assignment brings over the lines and the
// undo image, but not the other group's grow-by, stamps or cell.
CTessStringGroup::CTessStringGroup(const CTessStringGroup& other) : m_nGrowBy(-1)
{
    *this = other;
}

CTessStringGroup::CTessStringGroup(CTessStringGroup&& other) noexcept
    : m_nGrowBy(other.m_nGrowBy), m_pUndoImage(std::move(other.m_pUndoImage))
{
    TakeLinesOf(other);
}

CTessStringGroup::~CTessStringGroup()
{
    // Whoever still shares the cell sees a late stamp when the group goes away. A group that was
    // moved from has given up its cell, so its destruction reports nothing.
    if (m_pChangeCell)
        m_pChangeCell->Write(CTessString::NextStamp());
}

void CTessStringGroup::ListChanged()
{
    m_nStamp = CTessString::NextStamp();
    if (m_pChangeCell)
        m_pChangeCell->Write(m_nStamp);
}

void CTessStringGroup::TakeLinesOf(CTessStringGroup& other)
{
    m_Lines = std::move(other.m_Lines);
    // Makes the source empty whatever state the array's move assignment leaves it in.
    other.m_Lines.RemoveAll();
    if (other.m_pChangeCell)
    {
        // The lines keep writing to their cell: it comes along with them, and so do the stamps
        // they were last seen at. Where they were is noted for the document that had them.
        other.m_pChangeCell->NoteIndex();
        m_pChangeCell = std::move(other.m_pChangeCell);
        other.m_pChangeCell.reset();
        // Both stamps must travel together: their being equal is what says the lines already hold
        // this cell. The list stamp is kept rather than renewed, so a summary built from these
        // lines stays current after the move.
        m_nStamp = other.m_nStamp;
        m_nCellStamp = other.m_nCellStamp;
    }
    else
    {
        // Without a cell there is no record to carry over, so the lines count as changed now and
        // are given a cell at the next GetChangeStamp.
        ListChanged();
        m_nCellStamp = kNotGiven;
    }
    // The cell has already left the source, so this stamps only the emptied list and writes
    // nothing to the cell that moved.
    other.ListChanged();
    other.m_nCellStamp = kNotGiven;
}

CTessStringGroup& CTessStringGroup::operator=(CTessStringGroup&& other) noexcept
{
    if (this != &other)
    {
        // Has to come before TakeLinesOf, which may replace this group's cell: the loss of the old
        // lines is written to the old cell while it is still held.
        ListChanged();
        m_nGrowBy = other.m_nGrowBy;
        m_pUndoImage = std::move(other.m_pUndoImage);
        TakeLinesOf(other);
    }
    return *this;
}

CTessStringGroup& CTessStringGroup::operator=(const CTessStringGroup& other)
{
    ListChanged();
    if (this == &other)
        return *this;
    m_Lines.RemoveAll();
    // The grow-by is this group's own and is not copied, so a page keeps its setting when it is
    // assigned from a plain group.
    m_Lines.SetSize(other.GetNumLines(), m_nGrowBy);
    for (int i = 0; i < other.GetNumLines(); ++i)
        m_Lines[i] = other.m_Lines[i];
    m_pUndoImage = other.m_pUndoImage;
    return *this;
}

uint64_t CTessStringGroup::GetChangeStamp() const
{
    // Equal stamps mean the lines have been given the cell since the list last changed. Any
    // insertion, deletion or reload moves m_nStamp on, which brings the loop back for the lines
    // that joined.
    if (!m_pChangeCell || m_nCellStamp != m_nStamp)
    {
        if (!m_pChangeCell)
            m_pChangeCell = std::make_shared<CChangeCell>();
        for (const CTessString& line : m_Lines)
            line.SetChangeCell(m_pChangeCell);
        m_nCellStamp = m_nStamp;
    }
    // The cell may have been made after the last list change and so not know of it; hence the
    // later of the two. With a list stamp of 40 and a line changed at 52, the result is 52.
    return std::max(m_nStamp, m_pChangeCell->nStamp);
}

void CTessStringGroup::ClaimChangeCell(const std::shared_ptr<CChangeLog>& pLog, int nIndex) const
{
    if (!m_pChangeCell)
    {
        m_pChangeCell = std::make_shared<CChangeCell>();
        // The lines do not know the new cell yet. This value makes the next GetChangeStamp hand it
        // to them; until then only list changes reach it.
        m_nCellStamp = kNotGiven;
    }
    m_pChangeCell->pLog = pLog;
    m_pChangeCell->nIndex = nIndex;
    m_pChangeCell->nNotedEpoch = 0;
}

void CTessStringGroup::SetGrowBy(int nGrowBy)
{
    m_nGrowBy = nGrowBy;
    // Setting the size to its present value leaves the lines alone and only passes the new grow-by
    // to the array.
    m_Lines.SetSize(m_Lines.GetSize(), nGrowBy);
}

void CTessStringGroup::CheckLine(int n) const
{
    if (n < 0 || n >= GetNumLines())
        AfxThrowInvalidArgException();
}

CTessString& CTessStringGroup::GetLine(int n)
{
    CheckLine(n);
    return m_Lines[n];
}

const CTessString& CTessStringGroup::GetLine(int n) const
{
    CheckLine(n);
    return m_Lines[n];
}

CTessString CTessStringGroup::CopyLine(int n) const
{
    return GetLine(n);
}

int CTessStringGroup::GetTextLength(int n) const
{
    return GetLine(n).GetTextLength();
}

void CTessStringGroup::RemoveAllLines()
{
    ListChanged();
    m_Lines.RemoveAll();
    m_pUndoImage.reset();
}

void CTessStringGroup::DeleteLine(int n)
{
    // Stamped before the index is checked: a bad n still throws with the lines intact, and the
    // extra stamp costs at most a rebuild of what was derived from them.
    ListChanged();
    CheckLine(n);
    m_Lines.RemoveAt(n);
}

void CTessStringGroup::InsertLine(int n, const CTessString& line)
{
    ListChanged();
    if (n < 0)
        AfxThrowInvalidArgException();
    // Assignment, not the copy constructor, so the numbered flag comes along;
    // the copy is taken first because the line may live in this group.
    CTessString copy;
    copy = line;
    if (n >= GetNumLines())
    {
        while (GetNumLines() < n)
            m_Lines.Add(CTessString());
        m_Lines.Add(CTessString());
    }
    else
        m_Lines.InsertAt(n, CTessString());
    m_Lines[n].TransferFrom(copy);
}

void CTessStringGroup::InsertZeroLine(int n)
{
    ListChanged();
    InsertLine(n, CTessString());
}

void CTessStringGroup::InsertBlankLine(int n, short nStyleID)
{
    ListChanged();
    CTessString line;
    // The cast keeps the bits of a negative style: -1 is stored as 0xFFFF.
    line.SetParagraphWord(static_cast<uint16_t>(nStyleID));
    InsertLine(n, line);
}

void CTessStringGroup::Append(int n, const CTessString& line)
{
    GetLine(n).Append(line);
}

void CTessStringGroup::Insert(int n, int nCol, const CTessString& line)
{
    GetLine(n).Insert(nCol, line);
}

void CTessStringGroup::InsertChar(int n, int nCol, const CTessChar& ch)
{
    GetLine(n).Insert(nCol, ch);
}

int CTessStringGroup::DeleteChars(int n, int nCol, int nCount)
{
    return GetLine(n).DeleteChars(nCol, nCount);
}

CTessChar CTessStringGroup::GetTessChar(int n, int nCol) const
{
    return GetLine(n)[nCol];
}

void CTessStringGroup::SetTessChar(int n, int nCol, const CTessChar& ch)
{
    GetLine(n).SetTessChar(nCol, ch);
}

CTessChar CTessStringGroup::GetLastChar(int n) const
{
    return GetLine(n).GetLastChar();
}

void CTessStringGroup::SetFontID(int n, int nCol, unsigned char byFontID)
{
    GetLine(n).SetFontID(nCol, byFontID);
}

void CTessStringGroup::ChangeLineDefaultFontID(int n, unsigned char byFontID)
{
    GetLine(n).ChangeDefaultFont(byFontID, false);
}

CString CTessStringGroup::GetTextLeft(int n, int nCount) const
{
    return GetLine(n).Left(nCount).ToCString();
}

CString CTessStringGroup::GetTextRight(int n, int nCount) const
{
    return GetLine(n).Right(nCount).ToCString();
}

int CTessStringGroup::IsParagraph(int n) const
{
    // Out of range answers 0 instead of throwing, unlike GetLine, so callers can ask about a
    // neighbouring line without checking the bounds. GetParaPropID does likewise with -1.
    if (n < 0 || n >= GetNumLines())
        return 0;
    return m_Lines[n].IsParagraph();
}

int CTessStringGroup::GetParaPropID(int n) const
{
    if (n < 0 || n >= GetNumLines())
        return -1;
    return m_Lines[n].GetParaPropID();
}

void CTessStringGroup::SetParaPropID(int n, short nID)
{
    GetLine(n).SetParaPropID(nID);
}

void CTessStringGroup::SetParagraphID(int n, short nID)
{
    CheckLine(n);
    int first = n;
    while (first > 0 && !m_Lines[first].IsParagraph())
        --first;
    m_Lines[first].SetParaPropID(nID);
    for (int i = first + 1; i < GetNumLines() && !m_Lines[i].IsParagraph(); ++i)
        m_Lines[i].SetParaPropID(nID);
}

void CTessStringGroup::ChangeParagraphDefaultFont(short nStyleID, unsigned char byFontID)
{
    for (int i = 0; i < GetNumLines(); ++i)
        if (m_Lines[i].GetParaPropID() == nStyleID)
            m_Lines[i].ChangeDefaultFont(byFontID, false);
}

void CTessStringGroup::SetFontIDAll(unsigned char byFontID)
{
    for (int i = 0; i < GetNumLines(); ++i)
        m_Lines[i].ChangeDefaultFont(byFontID, false);
}

void CTessStringGroup::IncrementCommandParams(char cLetter, int nDelta)
{
    for (int i = 0; i < GetNumLines(); ++i)
        m_Lines[i].IncrementCommandParams(cLetter, nDelta);
}

void CTessStringGroup::CreateParagraph(int n, int nCol)
{
    CheckLine(n);
    CTessString& line = m_Lines[n];
    if (nCol < 0 || nCol > line.GetTextLength())
        AfxThrowInvalidArgException();
    const short style = line.GetParaPropID();
    // Nothing precedes the split point, so the line only needs to be marked as a paragraph start.
    // A line that is one already goes on below: its whole text moves down and an empty paragraph
    // is left above it.
    if (nCol == 0 && !line.IsParagraph())
    {
        line.SetParagraph(1, style);
        return;
    }
    // For a line of 10 characters split at 4, the tail holds the last 6. It is copied out before
    // the insertion below.
    CTessString tail = line.Right(line.GetTextLength() - nCol);
    tail.SetParagraph(1, style);
    InsertBlankLine(n + 1, style);
    m_Lines[n + 1] = tail;
    // Indexed afresh because the insertion can reallocate the array, after which the reference
    // taken above would dangle. Truncating comes last, once the tail is stored in its new line.
    m_Lines[n].TruncateAt(nCol);
}

int CTessStringGroup::GetShortenBegLength(int n) const
{
    const CTessString& line = GetLine(n);
    const int b = line.FindFirstBreakPos();
    // The break character goes with the piece: a first break at 4 gives 5. Without a break the
    // whole line is taken.
    return b >= 0 ? b + 1 : line.GetTextLength();
}

int CTessStringGroup::GetShortenEndLength(int n) const
{
    const CTessString& line = GetLine(n);
    const int b = line.FindLastBreakPos();
    if (b < 0)
        return 1;
    // Counts what follows the last break: length 10 with a break at 6 gives 3. A break in the last
    // position would give 0, so 1 is the minimum and the callers always ask for something; a line
    // with no break also gives 1.
    return std::max(line.GetTextLength() - b - 1, 1);
}

CTessString CTessStringGroup::ShortenBeg(int n)
{
    // This call also checks n, which is why the line can then be indexed directly.
    const int len = GetShortenBegLength(n);
    CTessString& line = m_Lines[n];
    CTessString piece = line.Left(len);
    line.DeleteCharsFromBeg(len);
    return piece;
}

CTessString CTessStringGroup::ShortenEnd(int n)
{
    CTessString piece;
    ShortenEnd(n, piece);
    return piece;
}

void CTessStringGroup::ShortenEnd(int n, CTessString& out)
{
    // The length is fixed before anything is cut, and the piece is copied out before its
    // characters are deleted.
    const int len = GetShortenEndLength(n);
    CTessString& line = m_Lines[n];
    out = line.Right(len);
    line.DeleteCharsFromEnd(len);
}

// ---------------------------------------------------------------------------
// Stored forms

void CTessStringGroup::ReadLines(CTessRecordReader& rd, int nVersion, bool bArchive)
{
    ListChanged();
    const int32_t count = rd.ReadInt32();
    if (count < 0)
        TessThrowBadRecord();
    // Every line record takes at least its 12-byte header.
    const long long left = rd.BytesLeft();
    // Rejects an impossible count before any line is read: 1000 lines need at least 12000 bytes.
    // The product is taken in 64 bits because a large count times 12 would overflow 32. A negative
    // remainder skips the test.
    if (left >= 0 && static_cast<long long>(count) * 12 > left)
        TessThrowBadRecord();
    // Lines collect here so that a throw halfway leaves m_Lines as it was; only the stamp has
    // moved on.
    CArray<CTessString, const CTessString&> lines;
    for (int32_t i = 0; i < count; ++i)
    {
        CTessString line;
        // The flag must match the real type of rd, since the casts below are unchecked.
        if (bArchive)
            line.Serialize(static_cast<CTessArchiveReader&>(rd).Archive(), nVersion);
        else
            line.Serialize(static_cast<CTessStreamReader&>(rd).Stream(), nVersion, 0);
        lines.Add(CTessString());
        lines[lines.GetSize() - 1].TransferFrom(line);
    }
    m_Lines.RemoveAll();
    m_Lines.SetSize(lines.GetSize(), m_nGrowBy);
    for (int i = 0; i < static_cast<int>(lines.GetSize()); ++i)
        m_Lines[i].TransferFrom(lines[i]);
}

void CTessStringGroup::Serialize(IStream* pStream, int nVersion, int bStoring, int nBlankCount)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(GetNumLines());
        for (int i = 0; i < GetNumLines(); ++i)
        {
            // The first nBlankCount lines are written in blank form but still count in the total
            // above, so the line positions survive a reload.
            if (i < nBlankCount)
                m_Lines[i].SerializeBlankLine(pStream);
            else
                m_Lines[i].Serialize(pStream, nVersion, 1);
        }
        return;
    }
    CTessStreamReader rd(pStream);
    ReadLines(rd, nVersion, false);
}

void CTessStringGroup::Serialize(CArchive& ar, int nVersion)
{
    if (ar.IsStoring())
    {
        CTessArchiveWriter wr(ar);
        wr.WriteInt32(GetNumLines());
        for (int i = 0; i < GetNumLines(); ++i)
            m_Lines[i].Serialize(ar, nVersion);
        return;
    }
    CTessArchiveReader rd(ar);
    ReadLines(rd, nVersion, true);
}

// ---------------------------------------------------------------------------

CTessPage::CTessPage() : m_bPageBreak(0), m_nPagePropID(0)
{
    SetGrowBy(66);
}

CTessPage::CTessPage(const CTessPage& other)
    : CTessStringGroup(), m_bPageBreak(other.m_bPageBreak), m_nPagePropID(other.m_nPagePropID)
{
    // Set before the assignment, because that sizes the array with this object's grow-by. Using
    // the base copy constructor instead would leave it at -1.
    SetGrowBy(66);
    CTessStringGroup::operator=(other);
}

// Reading other's fields after the base was moved is sound, as the base move touches only the base
// part. The summary can come along because the stamps that judge it arrive with the lines and
// their cell.
CTessPage::CTessPage(CTessPage&& other) noexcept
    : CTessStringGroup(std::move(other)), m_bPageBreak(other.m_bPageBreak), m_nPagePropID(other.m_nPagePropID),
      m_nSummaryStamp(other.m_nSummaryStamp), m_Summary(other.m_Summary)
{
}

CTessPage::~CTessPage() = default;

CTessPage& CTessPage::operator=(CTessPage&& other) noexcept
{
    if (this != &other)
    {
        CTessStringGroup::operator=(std::move(other));
        m_bPageBreak = other.m_bPageBreak;
        m_nPagePropID = other.m_nPagePropID;
        // Current while the stamps that came with the lines are not later.
        m_nSummaryStamp = other.m_nSummaryStamp;
        m_Summary = other.m_Summary;
    }
    return *this;
}

CTessPage& CTessPage::operator=(const CTessPage& other)
{
    if (this == &other)
        return *this;
    // The summary is not copied. The base assignment stamps the list anew, so an older summary
    // here is rebuilt when next asked for.
    CTessStringGroup::operator=(other);
    m_bPageBreak = other.m_bPageBreak;
    m_nPagePropID = other.m_nPagePropID;
    return *this;
}

const CTessPage::CCommandSummary& CTessPage::GetCommandSummary() const
{
    // The lines are given the group's cell before the summary is taken, so that every later
    // change of theirs is seen.
    const uint64_t nChanged = GetChangeStamp();
    // A stamp of 0 means no summary was ever taken. Equality still counts as current, since a
    // later change draws a new stamp.
    if (m_nSummaryStamp != 0 && nChanged <= m_nSummaryStamp)
        return m_Summary;
    m_nSummaryStamp = CTessString::CurrentStamp();
    m_Summary = CCommandSummary();
    std::vector<long> params;
    for (int i = 0; i < GetNumLines(); ++i)
    {
        const CTessString& line = m_Lines[i];
        params.clear();
        line.CollectCommandParams('N', 0, line.GetLength(), params);
        if (!params.empty())
        {
            // Lines are visited in order, so the first one with an "N" fixes nFirstN, while nLastN
            // is overwritten by each later one. Lines with parameters 3, 4 and then 7 give 3 and
            // 7.
            if (m_Summary.nFirstN == kNoCommand)
                m_Summary.nFirstN = params.front();
            m_Summary.nLastN = params.back();
        }
        params.clear();
        line.CollectCommandParams('H', 0, line.GetLength(), params);
        if (!params.empty())
            m_Summary.nLastH = params.back();
    }
    return m_Summary;
}

void CTessPage::Serialize(IStream* pStream, int nVersion, int bStoring, int nBlankCount)
{
    if (bStoring)
    {
        CTessStringGroup::Serialize(pStream, nVersion, 1, nBlankCount);
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_bPageBreak);
        wr.WriteInt32(m_nPagePropID);
        return;
    }
    CTessPage tmp;
    // The cast selects the base reader; called on the page itself, this would come back to this
    // method and recurse.
    static_cast<CTessStringGroup&>(tmp).Serialize(pStream, nVersion, 0, 0);
    CTessStreamReader rd(pStream);
    tmp.m_bPageBreak = rd.ReadInt32();
    tmp.m_nPagePropID = rd.ReadInt32();
    // The lines read are taken over, not copied: a day's transcript has tens of thousands.
    ListChanged();
    m_Lines = std::move(tmp.m_Lines);
    m_bPageBreak = tmp.m_bPageBreak;
    m_nPagePropID = tmp.m_nPagePropID;
}

void CTessPage::Serialize(CArchive& ar, int nVersion)
{
    if (ar.IsStoring())
    {
        CTessStringGroup::Serialize(ar, nVersion);
        CTessArchiveWriter wr(ar);
        wr.WriteInt32(m_bPageBreak);
        wr.WriteInt32(m_nPagePropID);
        return;
    }
    CTessPage tmp;
    static_cast<CTessStringGroup&>(tmp).Serialize(ar, nVersion);
    CTessArchiveReader rd(ar);
    tmp.m_bPageBreak = rd.ReadInt32();
    tmp.m_nPagePropID = rd.ReadInt32();
    // Archives up to version 5 carry two more integers here. They are read and dropped so that the
    // archive stands at the start of whatever follows.
    if (nVersion <= 5)
    {
        rd.ReadInt32();
        rd.ReadInt32();
    }
    *this = tmp;
}

// ---------------------------------------------------------------------------

CTessHeader::CTessHeader() : m_nID(0)
{
}

CTessHeader::CTessHeader(const CTessHeader& other) : m_Lines(other.m_Lines), m_nID(other.m_nID)
{
}

CTessHeader::CTessHeader(CTessHeader&& other) noexcept : m_Lines(std::move(other.m_Lines)), m_nID(other.m_nID)
{
}

CTessHeader::~CTessHeader() = default;

CTessHeader& CTessHeader::operator=(CTessHeader&& other) noexcept
{
    if (this != &other)
    {
        m_Lines = std::move(other.m_Lines);
        m_nID = other.m_nID;
    }
    return *this;
}

CTessHeader& CTessHeader::operator=(const CTessHeader& other)
{
    if (this == &other)
        return *this;
    m_Lines = other.m_Lines;
    m_nID = other.m_nID;
    return *this;
}

// Goes through the group's checked setter line by line; with no lines it does nothing.
void CTessHeader::SetParaPropID(short nID)
{
    for (int i = 0; i < m_Lines.GetNumLines(); ++i)
        m_Lines.SetParaPropID(i, nID);
}

void CTessHeader::Serialize(IStream* pStream, int nVersion, int bStoring)
{
    if (bStoring)
    {
        m_Lines.Serialize(pStream, nVersion, 1, 0);
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_nID);
        return;
    }
    // Lines and ID are both read before either member is assigned, so a throw between them cannot
    // pair new lines with an old ID.
    CTessStringGroup lines;
    lines.Serialize(pStream, nVersion, 0, 0);
    CTessStreamReader rd(pStream);
    const int id = rd.ReadInt32();
    m_Lines = lines;
    m_nID = id;
}

void CTessHeader::Serialize(CArchive& ar, int nVersion)
{
    if (ar.IsStoring())
    {
        m_Lines.Serialize(ar, nVersion);
        CTessArchiveWriter wr(ar);
        wr.WriteInt32(m_nID);
        return;
    }
    CTessStringGroup lines;
    lines.Serialize(ar, nVersion);
    int id = 0;
    // Archives before version 8 hold no ID, so it becomes 0 and nothing more is read. The stream
    // form has no such case and always carries one.
    if (nVersion >= 8)
    {
        CTessArchiveReader rd(ar);
        id = rd.ReadInt32();
    }
    m_Lines = lines;
    m_nID = id;
}
