// One transcript line: visible characters and three-slot commands in reading order.
//
// A column counts visible characters only ("CP"); an array index counts slots,
// each command three ("AP"). The commands between characters c-1 and c belong to
// column c; text inserted at column c goes after them.
#pragma once

#include "model/ChangeLog.h"
#include "model/TessChar.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CTessString
{
public:
    CTessString();
    explicit CTessString(int nCapacity);
    CTessString(const char* pszText, unsigned char byFontID);
    CTessString(const CString& strText, unsigned char byFontID);
    CTessString(const CTessString& other);
    // Moves take every field over, the numbered flag and iterators included.
    CTessString(CTessString&& other) noexcept;
    virtual ~CTessString();
    CTessString& operator=(CTessString&& other) noexcept;

    CTessString& operator=(const CTessString& other);
    CTessString operator=(const char* pszText);
    void TransferFrom(CTessString& other);
    CTessString operator+(const CTessString& other) const;
    CTessString operator+=(CTessString other);

    void Set(const char* pszText, unsigned char byFontID);
    void Set(const CString& strText, unsigned char byFontID);
    void Empty();

    // Sizes and paragraph word
    int GetLength() const { return m_nLength; }
    int GetTextLength() const { return m_nTextLength; }
    int IsEmpty() const { return m_nLength == 0; }
    int GetCapacity() const { return m_nCapacity; }
    short GetParaPropID() const { return static_cast<short>(m_dwParagraph & 0xFFFF); }
    void SetParaPropID(short nID);
    int IsParagraph() const { return (m_dwParagraph & 0x80000000u) ? 1 : 0; }
    void SetParagraph(int bParagraph, short nID);
    uint32_t GetParagraphWord() const { return m_dwParagraph; }
    void SetParagraphWord(uint32_t dw) { m_dwParagraph = dw; }
    int IsNumberedParagraph() const { return m_bNumbered; }
    void SetNumbered(int bNumbered) { m_bNumbered = bNumbered; }

    // Columns and slots
    int CPtoAP(int nCol) const;
    int APtoCP(int nIndex) const;
    int GetFirstCharAfterCommandPos(int nIndex) const { return APtoCP(nIndex); }

    // Characters
    CTessChar operator[](int nCol) const;
    void SetTessChar(int nCol, const CTessChar& ch);
    int GetTessCharTransmitted(int nCol) const;
    void SetTessCharTransmitted(int nCol, int nTransmitted);
    CTessChar GetLastChar() const;
    operator CString() const { return ToCString(); }
    CString ToCString() const;

    // Editing
    void Append(const CTessChar& ch);
    void Append(const CTessString& other);
    void Insert(int nCol, const CTessChar& ch);
    void Insert(int nCol, const CTessString& other);
    int InsertAfterCommand(int nCmdIndex, const CTessString& other);
    int DeleteChars(int nCol, int nCount);
    void DeleteCharsFromBeg(int nCount);
    void DeleteCharsFromEnd(int nCount);
    void TruncateAt(int nCol);
    CTessString Left(int nCount) const;
    CTessString Right(int nCount) const;

    // Commands (indexes are array indexes of command slots)
    void AppendCommand(char cLetter, long nParam);
    void InsertCommand(int nCol, char cLetter, long nParam);
    // A command at the array index: 0, the slot count, or the first slot of a character or a
    // command; any other index throws CInvalidArgException.
    void InsertCommandAt(int nIndex, char cLetter, long nParam);
    void AppendStenoLink(int nFirst, int nCount);
    void InsertStenoLink(int nCol, int nFirst, int nCount);
    void AppendTranSourceLink(int nFirst, int nCount);
    void InsertTranSourceLink(int nCol, int nFirst, int nCount);
    long GetCommandParam(int nIndex) const;
    void SetCommandParam(int nIndex, int nValue);
    void GetStenoLink(int nIndex, int& nLow, int& nHigh) const;
    void GetTranSourceLink(int nIndex, int& nLow, int& nHigh) const;
    void SetStenoLink(int nIndex, int nFirst, int nCount);
    void SetTranSourceLink(int nIndex, int nFirst, int nCount);
    CTessChar GetAtCommand(int nIndex) const;
    void DeleteCommand(int nIndex);
    void DeleteAllCommands(char cLetter);
    void IncrementCommandParams(char cLetter, int nDelta);
    int FindNextCommand(char cLetter, int nCol) const;
    int FindNextCommand(char cLetter, long nParam, int nCol) const;
    int GetNextCommandID(char cLetter, int nIndex) const;
    int GetNextCommandID(char cLetter, long nParam, int nIndex) const;
    int FindPrevCommand(char cLetter, int nCol) const;
    int FindPrevCommand(char cLetter, long nParam, int nCol) const;
    int GetPrevCommandID(char cLetter, int nIndex) const;
    // The parameters of the commands of the letter that start in [nFrom, nTo), in order.
    void CollectCommandParams(char cLetter, int nFrom, int nTo, std::vector<long>& out) const;

    // Raw slots, for code that rebuilds a line slot for slot: SetSlots replaces every slot (the
    // paragraph word and numbered flag stay) and counts the characters again.
    const CTessChar* GetSlots() const { return m_pChars.get(); }
    void SetSlots(const CTessChar* pSlots, int nCount);

    // Every change to a line's slots gives it a new stamp from one counter; a cache built from
    // lines is current while none of them carries a later stamp (and, with the counter itself
    // unchanged, without looking at them).
    uint64_t GetStamp() const { return m_nStamp; }
    static uint64_t CurrentStamp() { return s_nStamps.load(std::memory_order_relaxed); }
    static uint64_t NextStamp() { return s_nStamps.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The cell of the group holding the line (ChangeLog.h): every change of this line writes its
    // new stamp there too. A copy starts without one; a line moved to a new place (an array that
    // grows) writes to the same cell.
    void SetChangeCell(const std::shared_ptr<CChangeCell>& pCell) const { m_pChangeCell = pCell; }

    // Character iterator
    void ResetIterator() { m_nIterator = -1; }
    CTessChar GetFirstChar();
    CTessChar GetNextChar();
    int GetNextCharOrCommand(CTessChar& out, int& nCmdIndex, int bStopAtCommands);
    int GetIteratorCol() const;
    int GetNextCharRedactionChange(int& nParam) const;
    int GetNextCharTranSource() const;
    int GetNextCharTranSourceLinkStroke() const;

    // Fonts
    int GetFontIDs(unsigned char* pBuffer);
    void SetFontIDs(const unsigned char* pBuffer, int nCount);
    void SetFontID(int nCol, unsigned char byFontID);

    int IsSame(const CTessString& other) const;

    void TraceLine() const;
    void TraceLineSize() const {}

    // Word-level operations
    int FindFirstBreakPos() const;
    int FindLastBreakPos() const;
    int FindChar(int nCol, char c, int bMatchCase, int bForward) const;
    int FindOneOf(int nCol, const CString& strSet) const;
    int FindTextA(int nCol, const CString& strText, int bMatchCase, int bForward) const;
    void ToLower(int nCol);
    void ToUpper(int nCol);
    void ChangeDefaultFont(unsigned char byFontID, bool bRenewTime);
    void ResetFont(unsigned char byFontID);
    int IsWhitespace();

    // Stored forms. Reads throw CArchiveException on a short or inconsistent
    // record and leave the line unchanged; failed stream writes throw too.
    void Serialize(IStream* pStream, int nVersion, int bStoring);
    void Serialize(CArchive& ar, int nVersion);
    void SerializeBlankLine(IStream* pStream);

    // "Break On Hyphen" source; the default reads the application profile.
    typedef int (*BreakOnHyphenFn)();
    static void SetBreakOnHyphenSource(BreakOnHyphenFn fn);

protected:
    // More than 50 slots and more than the slots in use to spare: a line that grew by half again
    // is not shrunk at its next deletion.
    int IsArrayOverSized() const { return m_nLength + 50 < m_nCapacity && m_nLength < m_nCapacity - m_nLength; }
    void CopyChars(CTessChar* pDest) const;
    void Delete(int nCol, int nCount);
    void ReSize(int nNewCapacity);
    void ShrinkIfOverSized();

    int IsSpecialSpace(int nCol) const;
    int IsTooShort(int nCol) const;
    int IsInStitchedWord(int nCol) const;
    int IsAcceptedBreak(const CString& strText, int nCol) const;
    // The same on the line's text t (ToCString), so that a search for breaks takes the text and
    // the "Break On Hyphen" setting once.
    static int IsAcceptedBreak(const CString& t, int nCol, bool bBreakOnHyphen);
    static int IsSpecialSpace(const CString& t, int nCol);
    static int IsTooShort(const CString& t, int nCol);
    static int IsInStitchedWord(const CString& t, int nCol);

    static CTessChar m_dcharNoChar;

private:
    // Index of the slot holding the character at the column, or -1.
    int CharSlot(int nCol) const;
    bool IsCommandAt(int nIndex) const;
    void CheckCommandIndex(int nIndex) const;
    void CheckColumn(int nCol, bool bAllowEnd) const;
    void InsertSlots(int nIndex, const CTessChar* pSrc, int nCount, int nGrowExtra);
    void RemoveSlots(int nFrom, int nTo);
    void PlaceCommand(int nIndex, char cLetter, long nParam);
    int MatchCommand(int nIndex, char cLetter, long nParam, bool bTestParam) const;
    int FindCommand(int nFrom, int nMaxStart, char cLetter, long nParam, bool bTestParam, bool bLast) const;
    void ReadSlots(class CTessRecordReader& rd, int nVersion, int nSlots, bool bArchive);
    void ReadRecord(class CTessRecordReader& rd, int nVersion, bool bArchive);
    int CountVisibleSlots() const;
    // Notes an R or N command the iterator steps over.
    void NoteCommand(int nIndex);
    void WriteSlots3(class CTessRecordWriter& wr) const;

    void Touch()
    {
        m_nStamp = NextStamp();
        if (m_pChangeCell)
            m_pChangeCell->Write(m_nStamp);
    }
    // As Touch, for a change that leaves every slot before nSlot as it was: a walk's place at or
    // before nSlot stays known.
    void TouchFrom(int nSlot);
    uint64_t m_nStamp = 0;
    static std::atomic<uint64_t> s_nStamps;
    mutable std::shared_ptr<CChangeCell> m_pChangeCell;

    // Places that walks from the start of the line reached: nCol visible characters stand before
    // slot nSlot, a slot that the walk (a character one slot, a command three) reaches from slot
    // 0. Known while m_nPlaceStamp is the line's stamp. A walk towards a later column or slot
    // resumes from the nearest place before its goal and leaves its own goal there, so that a pass
    // over a line in order costs the line's length, not its square; two places serve a pass
    // that also looks ahead (the text up to the next steno link).
    struct SPlace
    {
        int nCol = -1;  // -1: none
        int nSlot = 0;
    };
    // The nearest known place at or before the column (bByCol) or the slot; -1 when none, nCol
    // and nSlot then 0.
    int FindPlace(int nGoal, bool bByCol, int& nCol, long long& nSlot) const;
    // Keeps a place in the entry a walk started from (-1: the one not kept last).
    void NotePlace(int nEntry, int nCol, long long nSlot) const;
    // The slots a line of nNeed slots is given when it must grow: the need and the extra asked
    // for, and at least half again what it has, so that a line built by appends is copied a
    // bounded number of times per slot.
    int GrownCapacity(long long nNeed, int nExtra) const;
    mutable uint64_t m_nPlaceStamp = 0;
    mutable SPlace m_Places[2];
    mutable int m_nPlaceLast = 0;

    int m_nTextLength;
    std::unique_ptr<CTessChar[]> m_pChars;
    int m_nLength;
    int m_nCapacity;
    uint32_t m_dwParagraph;
    int m_nIterator;
    int m_nTranSource;
    int m_nRedaction;
    int m_bNumbered;
};
