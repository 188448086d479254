/*
 * Holds a line of text as an array of slots in which visible characters are mixed with commands of
 * three slots each. Callers mostly speak in columns, which count visible characters; CPtoAP and
 * APtoCP translate between columns and slots by walking the line. Two remembered places shorten
 * those walks, and they hold while m_nPlaceStamp equals m_nStamp, so an edit that moves slots has
 * to go through Touch or TouchFrom. m_nLength counts slots and m_nTextLength counts columns;
 * InsertSlots and RemoveSlots keep the first, and their callers must correct the second. The
 * iterator methods share m_nIterator and note commands passed on the way to a character, while the
 * word methods work on a plain copy made by ToCString.
 */
#include "model/TessString.h"

#include "model/RecordIO.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

// Returned by operator[] for a column past the end. It differs from the default CTessChar that the
// iterator methods return at the end, which the loops in this class recognise through IsCommand().
CTessChar CTessString::m_dcharNoChar(static_cast<char>(0xFF), 0, 0);

namespace
{
const unsigned char kLetterTranSource = 'R';
const unsigned char kLetterRedaction = 'N';

// Packs a link into 32 bits: the first value in the low 24 bits, the count in the top 8. First 5
// with count 2 gives 0x02000005. Higher bits of either value are cut off.
uint32_t PackLink(int nFirst, int nCount)
{
    return (static_cast<uint32_t>(nFirst) & 0xFFFFFFu) | (static_cast<uint32_t>(nCount) << 24);
}

void UnpackLink(uint32_t p, int& nLow, int& nHigh)
{
    nLow = static_cast<int>(p & 0xFFFFFFu);
    // The top byte is read back as signed, so a count packed as -1 returns as -1. Counts from -128
    // to 127 survive the round trip.
    nHigh = static_cast<int>(static_cast<signed char>(static_cast<unsigned char>(p >> 24)));
}

int DefaultBreakOnHyphen()
{
    return TessReadBreakOnHyphenProfile();
}

std::atomic<CTessString::BreakOnHyphenFn> g_breakOnHyphen{&DefaultBreakOnHyphen};
} // namespace

void CTessString::SetBreakOnHyphenSource(BreakOnHyphenFn fn)
{
    // A null function puts the profile setting back in charge.
    g_breakOnHyphen.store(fn ? fn : &DefaultBreakOnHyphen);
}

std::atomic<uint64_t> CTessString::s_nStamps{1};

// ---------------------------------------------------------------------------
// Construction

CTessString::CTessString()
    : m_nTextLength(0), m_nLength(0), m_nCapacity(0), m_dwParagraph(0), m_nIterator(-1),
      m_nTranSource(-1), m_nRedaction(-1), m_bNumbered(0)
{
}

// A capacity of 0 allocates nothing, so m_pChars can be null and other methods must test it before
// writing slots.
CTessString::CTessString(int nCapacity) : CTessString()
{
    if (nCapacity < 0)
        AfxThrowInvalidArgException();
    if (nCapacity > 0)
    {
        m_pChars.reset(new CTessChar[nCapacity]);
        m_nCapacity = nCapacity;
    }
}

CTessString::CTessString(const char* pszText, unsigned char byFontID) : CTessString()
{
    Set(pszText, byFontID);
}

CTessString::CTessString(const CString& strText, unsigned char byFontID) : CTessString()
{
    Set(strText, byFontID);
}

CTessString::CTessString(const CTessString& other) : CTessString()
{
    // The copy gets the same capacity as the source, but a source without slots leaves the new
    // line without an array, whatever its capacity. The iterator starts afresh.
    if (other.m_nLength > 0)
    {
        m_pChars.reset(new CTessChar[other.m_nCapacity]);
        m_nCapacity = other.m_nCapacity;
        other.CopyChars(m_pChars.get());
        m_nLength = other.m_nLength;
    }
    m_nTextLength = other.m_nTextLength;
    m_dwParagraph = other.m_dwParagraph;
}

CTessString::CTessString(CTessString&& other) noexcept : CTessString()
{
    // The change cell is taken over by move construction alone; TransferFrom leaves it out, so a
    // line that is move-assigned keeps its own.
    m_pChangeCell = other.m_pChangeCell;
    TransferFrom(other);
}

CTessString& CTessString::operator=(CTessString&& other) noexcept
{
    TransferFrom(other);
    return *this;
}

CTessString::~CTessString() = default;

CTessString& CTessString::operator=(const CTessString& other)
{
    if (this == &other)
        return *this;
    Touch();
    if (other.m_nLength == 0)
    {
        m_nLength = 0;
    }
    else
    {
        // An array that is large enough is reused. Otherwise the new one is allocated before the
        // old one is released, so a failed allocation leaves the old slots in place.
        if (!m_pChars || m_nCapacity < other.m_nLength)
        {
            std::unique_ptr<CTessChar[]> p(new CTessChar[other.m_nLength + 25]);
            m_pChars = std::move(p);
            m_nCapacity = other.m_nLength + 25;
        }
        other.CopyChars(m_pChars.get());
        m_nLength = other.m_nLength;
    }
    m_nTextLength = other.m_nTextLength;
    m_dwParagraph = other.m_dwParagraph;
    m_bNumbered = other.m_bNumbered;
    return *this;
}

CTessString CTessString::operator=(const char* pszText)
{
    Set(pszText, 0);
    return *this;
}

// Takes over the slot array and leaves the other line empty. Both lines are touched first because
// the remembered places of both describe arrays they no longer hold.
void CTessString::TransferFrom(CTessString& other)
{
    if (this == &other)
        return;
    Touch();
    other.Touch();
    m_pChars = std::move(other.m_pChars);
    m_nTextLength = other.m_nTextLength;
    m_nLength = other.m_nLength;
    m_nCapacity = other.m_nCapacity;
    m_dwParagraph = other.m_dwParagraph;
    m_nIterator = other.m_nIterator;
    m_nTranSource = other.m_nTranSource;
    m_nRedaction = other.m_nRedaction;
    m_bNumbered = other.m_bNumbered;
    other.m_pChars.reset();
    other.m_nTextLength = 0;
    other.m_nLength = 0;
    other.m_nCapacity = 0;
    other.m_dwParagraph = 0;
    other.m_bNumbered = 0;
}

CTessString CTessString::operator+(const CTessString& other) const
{
    CTessString result;
    // Added in 64 bits so that two long lines cannot overflow int before the test.
    const long long total = static_cast<long long>(m_nLength) + other.m_nLength + 25;
    if (total > INT_MAX)
        AfxThrowMemoryException();
    result.m_pChars.reset(new CTessChar[total]);
    result.m_nCapacity = static_cast<int>(total);
    CopyChars(result.m_pChars.get());
    other.CopyChars(result.m_pChars.get() + m_nLength);
    result.m_nLength = m_nLength + other.m_nLength;
    result.m_nTextLength = m_nTextLength + other.m_nTextLength;
    result.m_dwParagraph = m_dwParagraph;
    result.m_bNumbered = m_bNumbered;
    return result;
}

// The operand is taken by value, so adding a line to itself reads from a copy while this array
// grows.
CTessString CTessString::operator+=(CTessString other)
{
    TouchFrom(m_nLength);
    if (!m_pChars)
    {
        if (other.m_nLength > 0)
        {
            m_pChars.reset(new CTessChar[other.m_nLength]);
            m_nCapacity = other.m_nLength;
        }
    }
    else if (static_cast<long long>(m_nLength) + other.m_nLength > m_nCapacity)
    {
        ReSize(GrownCapacity(static_cast<long long>(m_nLength) + other.m_nLength, 25));
    }
    if (other.m_nLength > 0)
        other.CopyChars(m_pChars.get() + m_nLength);
    m_nLength += other.m_nLength;
    m_nTextLength += other.m_nTextLength;
    return *this;
}

void CTessString::Set(const char* pszText, unsigned char byFontID)
{
    // Replaces the slots but leaves the paragraph word alone. A null pointer counts as empty text,
    // and each new character gets the same font.
    Touch();
    const size_t len = pszText ? std::strlen(pszText) : 0;
    if (len > static_cast<size_t>(INT_MAX - 25))
        AfxThrowInvalidArgException();
    const int n = static_cast<int>(len);
    if (n > 0 && (!m_pChars || n > m_nCapacity))
    {
        std::unique_ptr<CTessChar[]> p(new CTessChar[n + 25]);
        m_pChars = std::move(p);
        m_nCapacity = n + 25;
    }
    for (int i = 0; i < n; ++i)
        m_pChars[i] = CTessChar(pszText[i], byFontID, 0);
    m_nLength = n;
    m_nTextLength = n;
}

void CTessString::Set(const CString& strText, unsigned char byFontID)
{
    Set(static_cast<const char*>(strText), byFontID);
}

void CTessString::Empty()
{
    // Releases the array, unlike assigning an empty line, which keeps it for reuse. The paragraph
    // word stays.
    Touch();
    m_pChars.reset();
    m_nTextLength = 0;
    m_nLength = 0;
    m_nCapacity = 0;
    m_nIterator = -1;
}

void CTessString::SetParaPropID(short nID)
{
    // The style ID lives in the low 16 bits. The cast to uint16_t keeps a negative ID from
    // spreading its sign into the upper bits.
    m_dwParagraph = (m_dwParagraph & 0xFFFF0000u) | static_cast<uint16_t>(nID);
}

void CTessString::SetParagraph(int bParagraph, short nID)
{
    // Bit 31 marks a paragraph and bits 16 to 30 are kept. Style 5 on an empty word gives
    // 0x80000005; switching the paragraph off gives 0x00000005, so the style ID outlasts the flag.
    if (bParagraph)
        m_dwParagraph = (m_dwParagraph & 0x7FFF0000u) | 0x80000000u | static_cast<uint16_t>(nID);
    else
        m_dwParagraph &= 0x7FFFFFFFu;
}

// ---------------------------------------------------------------------------
// Slots

void CTessString::CopyChars(CTessChar* pDest) const
{
    if (m_nLength > 0)
        std::copy(m_pChars.get(), m_pChars.get() + m_nLength, pDest);
}

// Changes the capacity without losing slots: a request below m_nLength is raised to it. Slot
// indexes stay the same, so the remembered places need no touch.
void CTessString::ReSize(int nNewCapacity)
{
    if (nNewCapacity < m_nLength)
        nNewCapacity = m_nLength;
    std::unique_ptr<CTessChar[]> p(nNewCapacity > 0 ? new CTessChar[nNewCapacity] : nullptr);
    CopyChars(p.get());
    m_pChars = std::move(p);
    m_nCapacity = nNewCapacity;
}

void CTessString::ShrinkIfOverSized()
{
    if (IsArrayOverSized())
        ReSize(m_nLength + 25);
}

// Marks the line as changed from nSlot on while saving the places that are still right. Whether
// they were current has to be read before Touch moves the stamp. A place at nSlot itself survives,
// since its column depends on the slots in front of it.
void CTessString::TouchFrom(int nSlot)
{
    const bool bKnown = m_nPlaceStamp == m_nStamp;
    Touch();
    if (!bKnown)
        return;
    for (SPlace& place : m_Places)
        if (place.nSlot > nSlot)
            place.nCol = -1;
    m_nPlaceStamp = m_nStamp;
}

// Picks the remembered place furthest along that does not pass the goal, measured in columns or
// slots. Without one it returns -1 with column 0 and slot 0, so the caller walks from the start of
// the line.
int CTessString::FindPlace(int nGoal, bool bByCol, int& nCol, long long& nSlot) const
{
    nCol = 0;
    nSlot = 0;
    if (m_nPlaceStamp != m_nStamp)
        return -1;
    int best = -1;
    for (int k = 0; k < 2; ++k)
    {
        const SPlace& place = m_Places[k];
        if (place.nCol < 0 || (bByCol ? place.nCol : place.nSlot) > nGoal)
            continue;
        if (best < 0 || place.nSlot > m_Places[best].nSlot)
            best = k;
    }
    if (best >= 0)
    {
        nCol = m_Places[best].nCol;
        nSlot = m_Places[best].nSlot;
    }
    return best;
}

// Remembers a column and its slot for later walks. The slot must be the start of a character or
// command, or the true end of the line, because later walks step on from it.
void CTessString::NotePlace(int nEntry, int nCol, long long nSlot) const
{
    if (nSlot < 0 || nSlot > m_nLength)
        return;
    if (m_nPlaceStamp != m_nStamp)
    {
        m_Places[0] = m_Places[1] = SPlace();
        m_nPlaceStamp = m_nStamp;
    }
    // A walk that started from a remembered place moves that place forward. A walk from the start
    // replaces the place that was not noted last, so two distant working positions can both stay
    // remembered.
    if (nEntry < 0)
        nEntry = 1 - m_nPlaceLast;
    m_Places[nEntry].nCol = nCol;
    m_Places[nEntry].nSlot = static_cast<int>(nSlot);
    m_nPlaceLast = nEntry;
}

int CTessString::GrownCapacity(long long nNeed, int nExtra) const
{
    // Grows by half or to the need plus the extra, whichever is more. Capacity 100 with need 101
    // and extra 25 compares 126 with 150 and gives 150, which keeps repeated appends from copying
    // the array each time.
    const long long n = std::max(nNeed + nExtra, static_cast<long long>(m_nCapacity) + m_nCapacity / 2);
    return static_cast<int>(std::min<long long>(n, INT_MAX));
}

// Opens a gap of nCount slots at nIndex and fills it from pSrc. With a null pSrc the gap keeps
// leftover slots that the caller must overwrite, as PlaceCommand does. The text length is left to
// the caller, since the slots may hold commands.
void CTessString::InsertSlots(int nIndex, const CTessChar* pSrc, int nCount, int nGrowExtra)
{
    TouchFrom(nIndex);
    if (nCount <= 0)
        return;
    if (nIndex < 0 || nIndex > m_nLength)
        AfxThrowInvalidArgException();
    const long long need = static_cast<long long>(m_nLength) + nCount;
    if (need + nGrowExtra > INT_MAX)
        AfxThrowMemoryException();
    if (!m_pChars || need > m_nCapacity)
        ReSize(GrownCapacity(need, nGrowExtra));
    CTessChar* p = m_pChars.get();
    // Copies from the back because the target overlaps the source at a higher address.
    std::copy_backward(p + nIndex, p + m_nLength, p + m_nLength + nCount);
    if (pSrc)
        std::copy(pSrc, pSrc + nCount, p + nIndex);
    m_nLength += nCount;
}

void CTessString::RemoveSlots(int nFrom, int nTo)
{
    // The range is clipped to the line, and an empty range removes nothing. Callers must pass
    // whole items, or the rest of a command would be read as characters, and must correct
    // m_nTextLength themselves.
    nFrom = std::max(0, nFrom);
    TouchFrom(nFrom);
    nTo = std::min(nTo, m_nLength);
    if (nTo <= nFrom)
        return;
    CTessChar* p = m_pChars.get();
    std::copy(p + nTo, p + m_nLength, p + nFrom);
    m_nLength -= nTo - nFrom;
}

// Gives the slot of the character at a column, past the commands in front of it. With "a", a
// command and "b" in slots 0, 1 to 3 and 4, column 1 steps to slot 1, skips to 4 and returns 4.
// The column equal to the text length lands behind trailing commands.
int CTessString::CPtoAP(int nCol) const
{
    if (nCol < 0)
        nCol = 0;
    const CTessChar* p = m_pChars.get();
    long long i = 0;
    int seen = 0;
    const int nEntry = FindPlace(nCol, true, seen, i);
    bool bCut = false;
    auto skipCommands = [&]() {
        while (i < m_nLength && p[i].IsCommand())
            i += 3;
        if (i > m_nLength)
        {
            i = m_nLength; // a command cut short by the end of the line
            bCut = true;
        }
    };
    // A remembered place may stand on a command, for example one noted by FindCommand, so the skip
    // is needed before the first step too.
    skipCommands();
    while (seen < nCol && i < m_nLength)
    {
        ++i;
        skipCommands();
        ++seen;
    }
    // After a cut command, i is not a true item boundary. TouchFrom would keep such a place
    // through an append, and later walks would start inside the command.
    if (!bCut)
        NotePlace(nEntry, seen, i);
    // Columns past the end go on counting, so the result is then at least m_nLength and callers
    // can test for that.
    i += nCol - seen;
    return static_cast<int>(std::min<long long>(i, INT_MAX));
}

// Counts the characters in front of a slot. An index on or inside a command gives the column of
// the character after it: with "a", a command and "b", slots 1 to 4 all give column 1.
int CTessString::APtoCP(int nIndex) const
{
    if (nIndex <= 0)
        return 0;
    const int limit = std::min(nIndex, m_nLength);
    long long i = 0;
    int cols = 0;
    const int nEntry = FindPlace(limit, false, cols, i);
    while (i < limit)
    {
        if (m_pChars[i].IsCommand())
            i += 3;
        else
        {
            ++i;
            ++cols;
        }
    }
    NotePlace(nEntry, cols, i);
    return cols;
}

int CTessString::CharSlot(int nCol) const
{
    if (nCol < 0)
        return -1;
    const int a = CPtoAP(nCol);
    return a < m_nLength ? a : -1;
}

// A slot cannot be judged by itself, because the second and third slots of a command are not items
// of their own. The walk from a known boundary shows whether nIndex is the start of an item, and
// the command must also fit whole into the line.
bool CTessString::IsCommandAt(int nIndex) const
{
    if (nIndex < 0 || nIndex + 3 > m_nLength)
        return false;
    long long i = 0;
    int col = 0;
    const int nEntry = FindPlace(nIndex, false, col, i);
    while (i < nIndex)
    {
        if (m_pChars[i].IsCommand())
            i += 3;
        else
        {
            ++i;
            ++col;
        }
    }
    NotePlace(nEntry, col, i);
    return i == nIndex && m_pChars[i].IsCommand();
}

void CTessString::CheckCommandIndex(int nIndex) const
{
    if (!IsCommandAt(nIndex))
        AfxThrowInvalidArgException();
}

// Throws for a column outside the line. Insertions pass bAllowEnd to accept the position behind
// the last character; with it false, a real character must stand at the column.
void CTessString::CheckColumn(int nCol, bool bAllowEnd) const
{
    if (nCol < 0 || nCol > m_nTextLength || (!bAllowEnd && nCol == m_nTextLength))
        AfxThrowInvalidArgException();
    if (!bAllowEnd && CharSlot(nCol) < 0)
        AfxThrowInvalidArgException();
}

// ---------------------------------------------------------------------------
// Characters

CTessChar CTessString::operator[](int nCol) const
{
    // CPtoAP raises a negative column to 0, so it reads the first character.
    const int a = CPtoAP(nCol);
    if (a >= m_nLength)
        return m_dcharNoChar;
    return m_pChars[a];
}

void CTessString::SetTessChar(int nCol, const CTessChar& ch)
{
    if (nCol < 0 || nCol >= m_nTextLength)
        AfxThrowInvalidArgException();
    const int a = CharSlot(nCol);
    if (a < 0)
        AfxThrowInvalidArgException();
    TouchFrom(a);
    m_pChars[a] = ch;
    m_pChars[a].UpdateTime();
}

int CTessString::GetTessCharTransmitted(int nCol) const
{
    const int a = CharSlot(nCol);
    return a < 0 ? 0 : m_pChars[a].GetTransmitted();
}

void CTessString::SetTessCharTransmitted(int nCol, int nTransmitted)
{
    const int a = CharSlot(nCol);
    if (a >= 0)
        m_pChars[a].SetTransmitted(nTransmitted);
}

CTessChar CTessString::GetLastChar() const
{
    // From the last known place when a character follows it, else from the start.
    for (int pass = 0; pass < 2; ++pass)
    {
        long long i = 0;
        int col = 0;
        const int nEntry = pass == 0 ? FindPlace(m_nLength, false, col, i) : -1;
        if (pass == 0 && nEntry < 0)
            continue;
        long long last = -1;
        int lastCol = 0;
        while (i < m_nLength)
        {
            if (m_pChars[i].IsCommand())
                i += 3;
            else
            {
                last = i++;
                lastCol = col++;
            }
        }
        if (last >= 0)
        {
            NotePlace(nEntry, lastCol, last);
            return m_pChars[last];
        }
        // With no column counted even from the start of the line there are no characters at all,
        // and the second pass is spared.
        if (col == 0)
            break;
    }
    return CTessChar();
}

CString CTessString::ToCString() const
{
    // Commands are left out, so an index into the result equals a column. The word and search
    // methods below rely on this.
    CString s;
    for (int i = 0; i < m_nLength;)
    {
        if (m_pChars[i].IsCommand())
            i += 3;
        else
            s += m_pChars[i++].GetChar();
    }
    return s;
}

// ---------------------------------------------------------------------------
// Editing

void CTessString::Append(const CTessChar& ch)
{
    // The edit lies at the end, so the remembered places stay usable.
    TouchFrom(m_nLength);
    if (m_nLength >= INT_MAX - 26)
        AfxThrowMemoryException();
    if (!m_pChars || m_nLength + 1 > m_nCapacity)
        ReSize(GrownCapacity(m_nLength + 1, 25));
    m_pChars[m_nLength++] = ch;
    ++m_nTextLength;
}

void CTessString::Append(const CTessString& other)
{
    TouchFrom(m_nLength);
    if (other.m_nLength == 0)
        return;
    // InsertSlots may replace the array it reads from, so a line appended to itself is copied
    // first.
    if (&other == this)
    {
        const CTessString copy(other);
        Append(copy);
        return;
    }
    InsertSlots(m_nLength, other.m_pChars.get(), other.m_nLength, 25);
    m_nTextLength += other.m_nTextLength;
}

void CTessString::Insert(int nCol, const CTessChar& ch)
{
    CheckColumn(nCol, true);
    // The new character goes between the commands in front of the column and the character there,
    // so those commands now precede the new one.
    const int a = CPtoAP(nCol);
    if (m_nLength >= INT_MAX - 25)
        AfxThrowMemoryException();
    if (!m_pChars || m_nLength >= m_nCapacity)
        ReSize(GrownCapacity(m_nLength + 1, 24));
    InsertSlots(a, &ch, 1, 25);
    ++m_nTextLength;
}

void CTessString::Insert(int nCol, const CTessString& other)
{
    if (other.m_nLength == 0)
        return;
    CheckColumn(nCol, true);
    if (&other == this)
    {
        const CTessString copy(other);
        Insert(nCol, copy);
        return;
    }
    InsertSlots(CPtoAP(nCol), other.m_pChars.get(), other.m_nLength, 25);
    m_nTextLength += other.m_nTextLength;
}

// Inserts directly behind a command, in front of any further commands at the same column, which
// Insert cannot do. An index of -3 stands for the start of the line, since -3 + 3 is slot 0.
// Returns 0 when nothing was inserted.
int CTessString::InsertAfterCommand(int nCmdIndex, const CTessString& other)
{
    if (other.m_nLength == 0 || nCmdIndex < -3 || nCmdIndex >= m_nLength)
        return 0;
    if (nCmdIndex > -3 && !IsCommandAt(nCmdIndex))
        return 0;
    if (&other == this)
    {
        const CTessString copy(other);
        return InsertAfterCommand(nCmdIndex, copy);
    }
    InsertSlots(nCmdIndex + 3, other.m_pChars.get(), other.m_nLength, 25);
    m_nTextLength += other.m_nTextLength;
    return 1;
}

int CTessString::DeleteChars(int nCol, int nCount)
{
    if (nCol < 0 || nCount < 0)
        AfxThrowInvalidArgException();
    if (nCol >= m_nTextLength)
        return 0;
    // A range running past the end becomes a cut, and the number really removed is returned: with
    // 10 characters, deleting 5 from column 7 removes 3.
    if (static_cast<long long>(nCol) + nCount > m_nTextLength)
    {
        const int removed = m_nTextLength - nCol;
        TruncateAt(nCol);
        return removed;
    }
    Delete(nCol, nCount);
    ShrinkIfOverSized();
    return nCount;
}

void CTessString::Delete(int nCol, int nCount)
{
    // For this method a count of zero or less means the rest of the line.
    if (nCount <= 0)
    {
        TruncateAt(nCol);
        return;
    }
    const int from = CPtoAP(nCol);
    if (from >= m_nLength)
        return;
    // Walk forward over the removed characters; the commands in front of the
    // first character after the range stay.
    int i = from;
    int removed = 0;
    int end = from;
    while (i < m_nLength && removed < nCount)
    {
        if (m_pChars[i].IsCommand())
            i += 3;
        else
        {
            ++i;
            ++removed;
            // The end moves on characters alone. Commands between two removed characters go with
            // them, while those in front of the first removed or the next kept character stay.
            end = i;
        }
    }
    RemoveSlots(from, end);
    m_nTextLength = std::max(0, m_nTextLength - nCount);
}

void CTessString::DeleteCharsFromBeg(int nCount)
{
    if (nCount < 0 || nCount > m_nTextLength)
        AfxThrowInvalidArgException();
    // CPtoAP steps past the commands in front of the first kept character, so these are removed as
    // well.
    RemoveSlots(0, std::min(CPtoAP(nCount), m_nLength));
    m_nTextLength = std::max(0, m_nTextLength - nCount);
    ShrinkIfOverSized();
}

void CTessString::DeleteCharsFromEnd(int nCount)
{
    if (nCount < 0)
        AfxThrowInvalidArgException();
    if (nCount < m_nTextLength)
    {
        // Commands in front of the first removed character are kept. When all characters go, the
        // branch below drops the commands too, whereas TruncateAt(0) keeps those in front of
        // column 0.
        const int nKeep = std::min(CPtoAP(m_nTextLength - nCount), m_nLength);
        TouchFrom(nKeep);
        m_nLength = nKeep;
        m_nTextLength -= nCount;
    }
    else
    {
        Touch();
        m_nLength = 0;
        m_nTextLength = 0;
    }
    ShrinkIfOverSized();
}

void CTessString::TruncateAt(int nCol)
{
    if (nCol < 0)
        nCol = 0;
    if (nCol > m_nTextLength)
        AfxThrowInvalidArgException();
    const int nKeep = std::min(CPtoAP(nCol), m_nLength);
    TouchFrom(nKeep);
    m_nLength = nKeep;
    m_nTextLength = nCol;
    ShrinkIfOverSized();
}

CTessString CTessString::Left(int nCount) const
{
    const int k = std::clamp(nCount, 0, m_nTextLength);
    // Takes the commands in front of column k as well. Right starts at the character behind them,
    // so Left(k) and Right of the remaining count share out the slots without overlap.
    const int nSlots = std::min(CPtoAP(k), m_nLength);
    CTessString result;
    if (nSlots > 0)
    {
        result.m_pChars.reset(new CTessChar[nSlots]);
        result.m_nCapacity = nSlots;
        std::copy(m_pChars.get(), m_pChars.get() + nSlots, result.m_pChars.get());
        result.m_nLength = nSlots;
    }
    result.m_nTextLength = k;
    // Carries over the low byte of the paragraph word, so the result is not marked as a paragraph.
    result.m_dwParagraph = m_dwParagraph & 0xFFu;
    return result;
}

CTessString CTessString::Right(int nCount) const
{
    const int k = std::clamp(nCount, 0, m_nTextLength);
    const int from = std::min(CPtoAP(m_nTextLength - k), m_nLength);
    const int nSlots = m_nLength - from;
    CTessString result;
    if (nSlots > 0)
    {
        result.m_pChars.reset(new CTessChar[nSlots]);
        result.m_nCapacity = nSlots;
        std::copy(m_pChars.get() + from, m_pChars.get() + m_nLength, result.m_pChars.get());
        result.m_nLength = nSlots;
    }
    result.m_nTextLength = k;
    result.m_dwParagraph = m_dwParagraph & 0xFFu;
    return result;
}

// ---------------------------------------------------------------------------
// Commands

void CTessString::PlaceCommand(int nIndex, char cLetter, long nParam)
{
    TouchFrom(nIndex);
    m_pChars[nIndex] = CTessChar(0, static_cast<unsigned char>(cLetter), 0);
    m_pChars[nIndex + 1].SetParamBytes(static_cast<int32_t>(nParam));
}

void CTessString::AppendCommand(char cLetter, long nParam)
{
    if (m_nLength >= INT_MAX - 28)
        AfxThrowMemoryException();
    // Room has to be made first, because PlaceCommand writes behind the current length. The text
    // length stays, since a command takes no column.
    if (!m_pChars || m_nLength + 3 > m_nCapacity)
        ReSize(GrownCapacity(m_nLength + 3, 25));
    PlaceCommand(m_nLength, cLetter, nParam);
    m_nLength += 3;
}

void CTessString::InsertCommand(int nCol, char cLetter, long nParam)
{
    // A negative column puts the command at slot 0, ahead of the commands already there; column 0
    // puts it behind them, right in front of the first character.
    int a = 0;
    if (nCol >= 0)
    {
        CheckColumn(nCol, true);
        a = CPtoAP(nCol);
    }
    if (m_nLength >= INT_MAX - 28)
        AfxThrowMemoryException();
    if (!m_pChars || m_nLength + 3 > m_nCapacity)
        ReSize(GrownCapacity(m_nLength + 3, 25));
    InsertSlots(a, nullptr, 3, 28);
    PlaceCommand(a, cLetter, nParam);
}

void CTessString::InsertCommandAt(int nIndex, char cLetter, long nParam)
{
    if (nIndex < 0 || nIndex > m_nLength)
        AfxThrowInvalidArgException();
    // Walks the items from the start to make sure nIndex is a boundary, so a command cannot be
    // inserted into the middle of another.
    int i = 0;
    while (i < nIndex)
        i += m_pChars[i].IsCommand() ? 3 : 1;
    if (i != nIndex)
        AfxThrowInvalidArgException();
    if (m_nLength >= INT_MAX - 28)
        AfxThrowMemoryException();
    InsertSlots(nIndex, nullptr, 3, 28);
    PlaceCommand(nIndex, cLetter, nParam);
}

void CTessString::AppendStenoLink(int nFirst, int nCount)
{
    // Letter S carries a steno link and letter R a transcript source link; both use the PackLink
    // layout.
    AppendCommand('S', static_cast<long>(static_cast<int32_t>(PackLink(nFirst, nCount))));
}

void CTessString::InsertStenoLink(int nCol, int nFirst, int nCount)
{
    InsertCommand(nCol, 'S', static_cast<long>(static_cast<int32_t>(PackLink(nFirst, nCount))));
}

void CTessString::AppendTranSourceLink(int nFirst, int nCount)
{
    AppendCommand('R', static_cast<long>(static_cast<int32_t>(PackLink(nFirst, nCount))));
}

void CTessString::InsertTranSourceLink(int nCol, int nFirst, int nCount)
{
    InsertCommand(nCol, 'R', static_cast<long>(static_cast<int32_t>(PackLink(nFirst, nCount))));
}

long CTessString::GetCommandParam(int nIndex) const
{
    CheckCommandIndex(nIndex);
    return m_pChars[nIndex + 1].GetParamBytes();
}

void CTessString::SetCommandParam(int nIndex, int nValue)
{
    TouchFrom(m_nLength);  // a parameter never moves a command
    CheckCommandIndex(nIndex);
    m_pChars[nIndex + 1].SetParamBytes(nValue);
}

void CTessString::GetStenoLink(int nIndex, int& nLow, int& nHigh) const
{
    UnpackLink(static_cast<uint32_t>(GetCommandParam(nIndex)), nLow, nHigh);
}

void CTessString::GetTranSourceLink(int nIndex, int& nLow, int& nHigh) const
{
    UnpackLink(static_cast<uint32_t>(GetCommandParam(nIndex)), nLow, nHigh);
}

void CTessString::SetStenoLink(int nIndex, int nFirst, int nCount)
{
    SetCommandParam(nIndex, static_cast<int32_t>(PackLink(nFirst, nCount)));
}

void CTessString::SetTranSourceLink(int nIndex, int nFirst, int nCount)
{
    SetCommandParam(nIndex, static_cast<int32_t>(PackLink(nFirst, nCount)));
}

CTessChar CTessString::GetAtCommand(int nIndex) const
{
    CheckCommandIndex(nIndex);
    return m_pChars[nIndex];
}

void CTessString::DeleteCommand(int nIndex)
{
    CheckCommandIndex(nIndex);
    RemoveSlots(nIndex, nIndex + 3);
}

void CTessString::DeleteAllCommands(char cLetter)
{
    // The letter is compared directly, so '*' is no wildcard here as it is in MatchCommand. After
    // a removal i stays, because the next item has moved into its place.
    Touch();
    const unsigned char letter = static_cast<unsigned char>(cLetter);
    int i = 0;
    while (i < m_nLength)
    {
        if (!m_pChars[i].IsCommand())
            ++i;
        else if (i + 3 <= m_nLength && m_pChars[i].GetFontID() == letter)
            RemoveSlots(i, i + 3);
        else
            i += 3;
    }
}

void CTessString::IncrementCommandParams(char cLetter, int nDelta)
{
    TouchFrom(m_nLength);  // parameters only
    for (int i = 0; i < m_nLength;)
    {
        if (!m_pChars[i].IsCommand())
        {
            ++i;
            continue;
        }
        if (i + 3 <= m_nLength && (cLetter == '*' || m_pChars[i].GetFontID() == static_cast<unsigned char>(cLetter)))
        {
            // Adds unsigned so that overflow wraps. For a packed link the low part moves:
            // 0x02000005 plus 3 gives 0x02000008, first value 8 with count 2, as long as the sum
            // stays within 24 bits.
            const uint32_t p = static_cast<uint32_t>(m_pChars[i + 1].GetParamBytes());
            m_pChars[i + 1].SetParamBytes(static_cast<int32_t>(p + static_cast<uint32_t>(nDelta)));
        }
        i += 3;
    }
}

int CTessString::MatchCommand(int nIndex, char cLetter, long nParam, bool bTestParam) const
{
    // '*' matches any letter, and a tested parameter of -1 matches any value, so a stored -1
    // cannot be searched for on its own.
    if (cLetter != '*' && m_pChars[nIndex].GetFontID() != static_cast<unsigned char>(cLetter))
        return 0;
    if (bTestParam && nParam != -1 &&
        m_pChars[nIndex + 1].GetParamBytes() != static_cast<int32_t>(nParam))
        return 0;
    return 1;
}

// First (or last) matching whole command whose start lies in [nFrom, nMaxStart].
int CTessString::FindCommand(int nFrom, int nMaxStart, char cLetter, long nParam, bool bTestParam,
                             bool bLast) const
{
    int found = -1, foundCol = 0;
    long long i = 0;
    int col = 0;
    // The nearest place at or before nFrom is enough as a start, since commands in front of nFrom
    // do not count. The column is tracked along the way so the command found can be remembered
    // with it.
    const int nEntry = FindPlace(nFrom, false, col, i);
    while (i < m_nLength)
    {
        if (!m_pChars[i].IsCommand())
        {
            ++i;
            ++col;
            continue;
        }
        if (i > nMaxStart)
            break;
        if (i >= nFrom && i + 3 <= m_nLength && MatchCommand(i, cLetter, nParam, bTestParam))
        {
            found = i;
            foundCol = col;
            if (!bLast)
                break;
        }
        i += 3;
    }
    if (found >= 0)
        NotePlace(nEntry, foundCol, found);
    return found;
}

int CTessString::FindNextCommand(char cLetter, int nCol) const
{
    // CPtoAP lands behind the commands in front of nCol, so the search misses those at that column
    // itself. A negative column starts at slot 0 and sees the leading commands too.
    return FindCommand(nCol < 0 ? 0 : CPtoAP(nCol), INT_MAX, cLetter, -1, false, false);
}

int CTessString::FindNextCommand(char cLetter, long nParam, int nCol) const
{
    return FindCommand(nCol < 0 ? 0 : CPtoAP(nCol), INT_MAX, cLetter, nParam, true, false);
}

void CTessString::CollectCommandParams(char cLetter, int nFrom, int nTo, std::vector<long>& out) const
{
    // Takes commands whose first slot lies from nFrom up to but not including nTo. Results are
    // added to out without clearing it.
    for (int i = 0; i < m_nLength && i < nTo;)
    {
        if (!m_pChars[i].IsCommand())
        {
            ++i;
            continue;
        }
        if (i >= nFrom && i + 3 <= m_nLength && MatchCommand(i, cLetter, -1, false))
            out.push_back(m_pChars[i + 1].GetParamBytes());
        i += 3;
    }
}

void CTessString::SetSlots(const CTessChar* pSlots, int nCount)
{
    // With the length at 0 the old slots are not carried along. pSlots must point outside this
    // line's array, which growing may release before the copy. The text length is counted
    // afterwards, because commands among the slots take no column.
    m_nLength = 0;
    m_nTextLength = 0;
    InsertSlots(0, pSlots, nCount, 25);
    m_nTextLength = CountVisibleSlots();
    ResetIterator();
}

int CTessString::GetNextCommandID(char cLetter, int nIndex) const
{
    // Starts behind the command at nIndex, so passing the last result steps through the matches.
    // The limit test keeps nIndex + 3 from overflowing.
    const int from = nIndex < 0 ? 0 : (nIndex > INT_MAX - 3 ? INT_MAX : nIndex + 3);
    return FindCommand(from, INT_MAX, cLetter, -1, false, false);
}

int CTessString::GetNextCommandID(char cLetter, long nParam, int nIndex) const
{
    const int from = nIndex < 0 ? 0 : (nIndex > INT_MAX - 3 ? INT_MAX : nIndex + 3);
    return FindCommand(from, INT_MAX, cLetter, nParam, true, false);
}

int CTessString::FindPrevCommand(char cLetter, int nCol) const
{
    // Without a column the last possible start is three slots before the end. With one, commands
    // directly in front of that character are included, in contrast to FindNextCommand.
    const int limit = nCol == -1 ? m_nLength - 3 : CPtoAP(nCol);
    return FindCommand(0, limit, cLetter, -1, false, true);
}

int CTessString::FindPrevCommand(char cLetter, long nParam, int nCol) const
{
    const int limit = nCol == -1 ? m_nLength - 3 : CPtoAP(nCol);
    return FindCommand(0, limit, cLetter, nParam, true, true);
}

int CTessString::GetPrevCommandID(char cLetter, int nIndex) const
{
    if (nIndex < 0)
        nIndex = m_nLength;
    // The latest start whose three slots end in front of nIndex.
    return FindCommand(0, nIndex - 3, cLetter, -1, false, true);
}

// ---------------------------------------------------------------------------
// Iterator

CTessChar CTessString::GetFirstChar()
{
    if (m_nTextLength <= 0)
        return CTessChar();
    // Steps over leading commands without noting them for the GetNextChar... queries.
    const int a = CPtoAP(0);
    if (a >= m_nLength)
        return CTessChar();
    m_nIterator = a;
    return m_pChars[a];
}

void CTessString::NoteCommand(int nIndex)
{
    // When several commands of a letter precede one character, the last one wins.
    const unsigned char letter = m_pChars[nIndex].GetFontID();
    if (letter == kLetterTranSource)
        m_nTranSource = nIndex;
    else if (letter == kLetterRedaction)
        m_nRedaction = nIndex;
}

CTessChar CTessString::GetNextChar()
{
    // Step over a whole command when the iterator stands on one.
    if (m_nIterator >= 0 && m_nIterator < m_nLength && m_pChars[m_nIterator].IsCommand())
        m_nIterator += 3;
    else
        ++m_nIterator;
    if (m_nIterator < 0)
        m_nIterator = 0;
    // The notes describe the commands passed in this step. With "a", an R command and "b", moving
    // on from "a" notes slot 1 and returns "b" from slot 4; GetNextCharTranSource then reads the
    // parameter in slot 2.
    m_nTranSource = -1;
    m_nRedaction = -1;
    while (m_nIterator < m_nLength)
    {
        const CTessChar& c = m_pChars[m_nIterator];
        if (!c.IsCommand())
            return c;
        if (m_nIterator + 3 <= m_nLength)
            NoteCommand(m_nIterator);
        m_nIterator += 3;
    }
    // Parks the iterator at the end, so further calls keep returning the default character.
    m_nIterator = m_nLength;
    return CTessChar();
}

// Like GetNextChar, but with bStopAtCommands it also halts on whole commands, returning 1 with the
// slot in nCmdIndex and leaving them out of the notes. At the end it returns 0 with a default
// character in out and leaves nCmdIndex unchanged.
int CTessString::GetNextCharOrCommand(CTessChar& out, int& nCmdIndex, int bStopAtCommands)
{
    if (m_nIterator < 0)
        m_nIterator = 0;
    else if (m_nIterator < m_nLength && m_pChars[m_nIterator].IsCommand())
        m_nIterator += 3;
    else
        ++m_nIterator;
    m_nTranSource = -1;
    m_nRedaction = -1;
    while (m_nIterator < m_nLength)
    {
        const CTessChar& c = m_pChars[m_nIterator];
        if (!c.IsCommand())
        {
            out = c;
            nCmdIndex = -1;
            return 0;
        }
        const bool whole = m_nIterator + 3 <= m_nLength;
        if (bStopAtCommands && whole)
        {
            out = c;
            nCmdIndex = m_nIterator;
            return 1;
        }
        if (whole)
            NoteCommand(m_nIterator);
        m_nIterator += 3;
    }
    m_nIterator = m_nLength;
    out = CTessChar();
    return 0;
}

int CTessString::GetIteratorCol() const
{
    if (m_nIterator < 0)
        return 0;
    if (m_nIterator >= m_nLength)
        return m_nTextLength;
    // On a command this is the column of the character behind it.
    return APtoCP(m_nIterator);
}

int CTessString::GetNextCharRedactionChange(int& nParam) const
{
    // nParam is written just when 1 is returned.
    if (m_nRedaction < 0 || m_nRedaction + 3 > m_nLength)
        return 0;
    nParam = m_pChars[m_nRedaction + 1].GetParamBytes();
    return 1;
}

int CTessString::GetNextCharTranSource() const
{
    // Without a source link in front of the current character the count is 0; the stroke query
    // below answers -1 instead.
    if (m_nTranSource < 0 || m_nTranSource + 3 > m_nLength)
        return 0;
    int low = 0, high = 0;
    UnpackLink(static_cast<uint32_t>(m_pChars[m_nTranSource + 1].GetParamBytes()), low, high);
    return high;
}

int CTessString::GetNextCharTranSourceLinkStroke() const
{
    if (m_nTranSource < 0 || m_nTranSource + 3 > m_nLength)
        return -1;
    int low = 0, high = 0;
    UnpackLink(static_cast<uint32_t>(m_pChars[m_nTranSource + 1].GetParamBytes()), low, high);
    return low;
}

// ---------------------------------------------------------------------------
// Fonts

int CTessString::GetFontIDs(unsigned char* pBuffer)
{
    // Writes one entry per run of equal fonts: fonts 1 1 2 2 1 give 1, 2, 1 and the result 3. The
    // buffer must have room for as many entries as there are characters, and at least one, as an
    // empty line writes a single 0.
    int n = 0;
    CTessChar c = GetFirstChar();
    if (c.IsCommand())
    {
        pBuffer[n++] = 0;
        return n;
    }
    unsigned char last = c.GetFontID();
    pBuffer[n++] = last;
    for (c = GetNextChar(); !c.IsCommand(); c = GetNextChar())
    {
        if (c.GetFontID() != last)
        {
            last = c.GetFontID();
            pBuffer[n++] = last;
        }
    }
    return n;
}

void CTessString::SetFontIDs(const unsigned char* pBuffer, int /*nCount*/)
{
    CTessChar c = GetFirstChar();
    if (c.IsCommand())
        return;
    // Replays a run list in the shape GetFontIDs produces. Runs are recognised by the old fonts,
    // read before the slot is overwritten: fonts 1 1 2 with buffer 5, 6 become 5 5 6. The buffer
    // needs an entry for each old run.
    int run = 0;
    unsigned char current = c.GetFontID();
    m_pChars[m_nIterator].SetFontID(pBuffer[run], false);
    for (c = GetNextChar(); !c.IsCommand(); c = GetNextChar())
    {
        if (c.GetFontID() != current)
        {
            current = c.GetFontID();
            ++run;
        }
        m_pChars[m_nIterator].SetFontID(pBuffer[run], false);
    }
}

void CTessString::SetFontID(int nCol, unsigned char byFontID)
{
    CheckColumn(nCol, false);
    m_pChars[CharSlot(nCol)].SetFontID(byFontID, false);
}

int CTessString::IsSame(const CTessString& other) const
{
    if (m_nLength != other.m_nLength)
        return 0;
    for (int i = 0; i < m_nLength; ++i)
        if (m_pChars[i] != other.m_pChars[i])
            return 0;
    return 1;
}

void CTessString::TraceLine() const
{
    CString strTrace;
    for (int i = 0; i < m_nLength;)
    {
        const CTessChar& c = m_pChars[i];
        CString strItem;
        if (c.IsCommand() && i + 3 <= m_nLength)
        {
            int low = 0, high = 0;
            UnpackLink(static_cast<uint32_t>(m_pChars[i + 1].GetParamBytes()), low, high);
            strItem.Format("%c-%d-%d", static_cast<char>(c.GetFontID()), low, high);
            i += 3;
        }
        else
        {
            strItem.Format("%c%d", c.GetChar(), c.GetTransmitted());
            ++i;
        }
        strTrace += strItem;
    }
    (void)strTrace;
}

// ---------------------------------------------------------------------------
// Word-level operations

int CTessString::IsSpecialSpace(int nCol) const
{
    return IsSpecialSpace(ToCString(), nCol);
}

int CTessString::IsSpecialSpace(const CString& t, int nCol)
{
    // The column is that of the space. In "Mr. Smith" the three characters before column 3 are
    // "Mr.", so a title stays with its name; in "at 9 a.m." the space at column 4 is followed by
    // "a.m.".
    if (nCol <= 2 || nCol > t.GetLength())
        return 0;
    const CString before3 = t.Mid(nCol - 3, 3);
    if (before3 == "Mr." || before3 == "Dr." || before3 == "Ms." || before3 == "St.")
        return 1;
    if (nCol >= 4 && t.Mid(nCol - 4, 4) == "Mrs.")
        return 1;
    if (t.GetLength() > nCol + 4)
    {
        const CString after = t.Mid(nCol + 1, 4);
        if (after == "a.m." || after == "p.m.")
            return 1;
    }
    return 0;
}

int CTessString::IsTooShort(int nCol) const
{
    return IsTooShort(ToCString(), nCol);
}

int CTessString::IsTooShort(const CString& t, int nCol)
{
    if (nCol <= 2)
        return 1;
    if (nCol == 3)
        return 0;
    // Looks for a word start within the four characters before the column. "well-known" passes,
    // while in "a re-read" the space at column 1 makes the part before the hyphen too short.
    for (int k = nCol - 1; k >= nCol - 4; --k)
    {
        if (k < t.GetLength())
        {
            const char c = t[k];
            if (c == ' ' || c == '^' || c == '>')
                return 1;
        }
    }
    return 0;
}

int CTessString::IsInStitchedWord(int nCol) const
{
    return IsInStitchedWord(ToCString(), nCol);
}

int CTessString::IsInStitchedWord(const CString& t, int nCol)
{
    const int len = t.GetLength();
    if (nCol < 0)
        return 0;
    // A hyphen two columns away on either side means spelled-out letters, as in "S-M-I", where the
    // hyphens at 1 and 3 each find the other.
    const bool afterInside = nCol + 2 < len;
    if (nCol <= 1 && afterInside)
        return t[nCol + 2] == '-' ? 1 : 0;
    if (nCol >= 2 && nCol - 2 < len && t[nCol - 2] == '-')
        return 1;
    if (afterInside && t[nCol + 2] == '-')
        return 1;
    return 0;
}

int CTessString::IsAcceptedBreak(const CString& t, int nCol) const
{
    // The hyphen setting is asked for just when the character is a hyphen, which spares the call
    // for other characters.
    return IsAcceptedBreak(t, nCol, t[nCol] == '-' && g_breakOnHyphen.load()());
}

int CTessString::IsAcceptedBreak(const CString& t, int nCol, bool bBreakOnHyphen)
{
    const char c = t[nCol];
    if (c == ' ')
        return IsSpecialSpace(t, nCol) ? 0 : 1;
    if (c == '<' || c == '>')
        return 1;
    if (c != '-')
        return 0;
    if (!bBreakOnHyphen)
        return 0;
    // Keeps numbers such as "555-1234" together. The test against 0 is needed because strchr also
    // finds the terminating null.
    if (nCol > 0 && t[nCol - 1] != 0 && std::strchr("0123456789$", t[nCol - 1]))
        return 0;
    if (IsInStitchedWord(t, nCol) || IsTooShort(t, nCol))
        return 0;
    // Searches back through the current word for an opening bracket, so a hyphen in "[re-read" is
    // no break.
    for (int k = nCol - 1; k >= 0; --k)
    {
        const char b = t[k];
        if (b == '[')
            return 0;
        if (b == ' ' || b == '<' || b == '>' || b == '-')
            break;
    }
    return 1;
}

int CTessString::FindFirstBreakPos() const
{
    const CString t = ToCString();
    // The setting is read once before the loop, so one answer holds for the whole line.
    const bool bHyphen = t.Find('-') >= 0 && g_breakOnHyphen.load()();
    int result = -1;
    bool inRun = false;
    for (int col = 0; col < t.GetLength(); ++col)
    {
        if (IsAcceptedBreak(t, col, bHyphen))
        {
            // Goes on to the end of the first run of breaks: "ab  cd" gives column 3, the second
            // space.
            result = col;
            inRun = true;
        }
        else if (inRun)
            break;
    }
    return result;
}

int CTessString::FindLastBreakPos() const
{
    const CString t = ToCString();
    const bool bHyphen = t.Find('-') >= 0 && g_breakOnHyphen.load()();
    int result = -1;
    int candidate = -1;
    bool prevAccepted = false;
    for (int col = 0; col < t.GetLength(); ++col)
    {
        if (IsAcceptedBreak(t, col, bHyphen))
        {
            candidate = col;
            prevAccepted = true;
        }
        else
        {
            // A run counts once something that is no break follows it, so trailing spaces are
            // passed over: "ab cd " gives column 2.
            if (prevAccepted)
                result = candidate;
            prevAccepted = false;
        }
    }
    return result;
}

int CTessString::FindChar(int nCol, char c, int bMatchCase, int bForward) const
{
    const CString t = ToCString();
    auto norm = [bMatchCase](char x) {
        return bMatchCase ? x : static_cast<char>(std::toupper(static_cast<unsigned char>(x)));
    };
    const char want = norm(c);
    if (bForward)
    {
        for (int k = std::max(nCol, 0); k < t.GetLength(); ++k)
            if (norm(t[k]) == want)
                return k;
        return -1;
    }
    // Backward search starts in front of nCol, while forward search includes nCol.
    for (int k = std::min(nCol, t.GetLength()) - 1; k >= 0; --k)
        if (norm(t[k]) == want)
            return k;
    return -1;
}

int CTessString::FindOneOf(int nCol, const CString& strSet) const
{
    const CString t = ToCString();
    for (int k = std::max(nCol, 0); k < t.GetLength(); ++k)
        if (strSet.Find(t[k]) >= 0)
            return k;
    return -1;
}

int CTessString::FindTextA(int nCol, const CString& strText, int bMatchCase, int bForward) const
{
    const int m = strText.GetLength();
    if (m == 0)
        return -1;
    const CString t = ToCString();
    auto norm = [bMatchCase](char x) {
        return bMatchCase ? x : static_cast<char>(std::toupper(static_cast<unsigned char>(x)));
    };
    auto searchFrom = [&](int from) {
        for (int s = std::max(from, 0); s <= t.GetLength() - m; ++s)
        {
            int k = 0;
            for (; k < m; ++k)
            {
                const char want = strText[k];
                const char have = t[s + k];
                if (norm(want) == norm(have))
                    continue;
                // A space in the search text also matches '>' in the line, but not the other way
                // round.
                if (want == ' ' && have == '>')
                    continue;
                break;
            }
            if (k == m)
                return s;
        }
        return -1;
    };
    if (bForward)
        return searchFrom(nCol);
    // Backward search repeats the forward one and keeps the last match starting before nCol.
    // Matches do not overlap: "aa" in "aaa" before column 3 gives 0, since the next attempt starts
    // at 2.
    int last = -1;
    int from = 0;
    for (;;)
    {
        const int found = searchFrom(from);
        if (found < 0 || found >= nCol)
            break;
        last = found;
        from = found + m;
    }
    return last;
}

void CTessString::ToLower(int nCol)
{
    // Throws for a column without a character, so CharSlot cannot return -1 in the line below.
    CheckColumn(nCol, false);
    m_pChars[CharSlot(nCol)].ToLower();
}

void CTessString::ToUpper(int nCol)
{
    CheckColumn(nCol, false);
    m_pChars[CharSlot(nCol)].ToUpper();
}

void CTessString::ChangeDefaultFont(unsigned char byFontID, bool bRenewTime)
{
    for (int i = 0; i < m_nLength;)
    {
        // Commands must be skipped, because their font ID field holds the command letter.
        if (m_pChars[i].IsCommand())
            i += 3;
        else
            m_pChars[i++].SetFontID(byFontID, bRenewTime);
    }
}

void CTessString::ResetFont(unsigned char byFontID)
{
    ChangeDefaultFont(byFontID, false);
}

int CTessString::IsWhitespace()
{
    // Moves the iterator, so an iteration under way is lost. A line without characters counts as
    // whitespace.
    for (CTessChar c = GetFirstChar(); !c.IsCommand(); c = GetNextChar())
    {
        const char ch = c.GetChar();
        if (ch != ' ' && ch != '>' && ch != '^' && ch != '<')
            return 0;
    }
    return 1;
}
