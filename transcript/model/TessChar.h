// One character slot of a transcript line: code, font, identity and time.
#pragma once

#include "afx.h"
#include "time/Time32.h"

#include <atomic>
#include <cstdint>

class IStream;

#pragma pack(push, 1)
// Identifies a character by a running number together with the user who made it. Packing keeps it
// at 6 bytes; normal alignment would pad it to 8.
class CTessCharID
{
public:
    CTessCharID();
    explicit CTessCharID(unsigned short wUserID);
    explicit CTessCharID(unsigned long dwCharID);
    CTessCharID(unsigned long dwCharID, unsigned short wUserID);
    CTessCharID(const CTessCharID& other) = default;

    // Assignment takes over the identity and draws no new id, so afterwards both objects compare
    // equal.
    CTessCharID& operator=(const CTessCharID& other)
    {
        m_dwCharID = other.m_dwCharID;
        m_wUserID = other.m_wUserID;
        return *this;
    }
    CTessCharID& operator=(CTessCharID&& other) noexcept
    {
        m_dwCharID = other.m_dwCharID;
        m_wUserID = other.m_wUserID;
        return *this;
    }
    bool operator==(const CTessCharID& other) const
    {
        // Both parts must match, so the same number under two users means two different
        // characters.
        return m_dwCharID == other.m_dwCharID && m_wUserID == other.m_wUserID;
    }
    bool operator!=(const CTessCharID& other) const { return !(*this == other); }

    unsigned long GetCharID() const { return m_dwCharID; }
    void SetCharID(unsigned long dwCharID) { m_dwCharID = static_cast<uint32_t>(dwCharID); }
    unsigned short GetUserID() const { return m_wUserID; }
    void SetUserID(unsigned short wUserID) { m_wUserID = wUserID; }

    // Only the number decides; the user id may hold anything.
    bool IsNull() const { return m_dwCharID == 0xFFFFFFFFu; }
    // The user id stays, so two null ids of different users are not equal.
    void SetNull() { m_dwCharID = 0xFFFFFFFFu; }

    static unsigned short GetCurUserID() { return m_wCurUserID.load(std::memory_order_relaxed); }
    // Affects ids constructed later; existing ones keep the user they were given.
    static void SetCurUserID(unsigned short wUserID) { m_wCurUserID.store(wUserID, std::memory_order_relaxed); }

protected:
    // Hands out the running id; 0xFFFFFFFF (null) is never handed out: after the
    // top the counter restarts at 0, so 0 is given twice in a row.
    static unsigned long GetNextCharID();

    // Shared by all threads and starting at 0 in each run, so ids loaded from a record can
    // coincide with new ones.
    static std::atomic<uint32_t> m_dwNextCharID;
    static std::atomic<uint16_t> m_wCurUserID;

private:
    uint32_t m_dwCharID;
    uint16_t m_wUserID;
};
#pragma pack(pop)

// Stops the build if a new field or a lost pack setting changes the size.
static_assert(sizeof(CTessCharID) == 6, "CTessCharID is 6 bytes");

class CTessChar
{
public:
    // Bytes a stored form keeps of one character.
    struct TESSCHAR_SERIALIZATION_DATA
    {
        TESSCHAR_SERIALIZATION_DATA() : m_cChar(0), m_byFontID(0), m_byEdited(0) {}
        char m_cChar;
        unsigned char m_byFontID;
        unsigned char m_byEdited;
    };

    // Size of the complete record in its 14-byte stored form.
    static constexpr int RecordSize = 14;

    CTessChar();
    CTessChar(char c, unsigned char byFontID, unsigned char byEdited = 0);
    // A copy keeps id, time and transmitted state, and so equals its source.
    CTessChar(const CTessChar& other) = default;
    ~CTessChar() = default;

    CTessChar& operator=(const CTessChar& other) = default;
    CTessChar& operator=(char c);
    CTessChar& operator=(const TESSCHAR_SERIALIZATION_DATA& data);

    TESSCHAR_SERIALIZATION_DATA GetSerializationData() const;

    bool operator==(const CTessChar& other) const;
    bool operator!=(const CTessChar& other) const { return !(*this == other); }
    bool CompareIgnoringFontId(const CTessChar& other) const;
    bool CompareIgnoringUniqueIdAndTime(const CTessChar& other) const;

    // Lets a slot stand where a char is expected. Comparing a slot with a char literal looks at
    // the code alone, whereas comparing two slots goes through operator== and includes font, id
    // and time.
    operator char() const { return m_cChar; }
    char GetChar() const { return m_cChar; }
    unsigned char GetFontID() const { return m_byFontID; }
    // Returns the stored byte itself, which need not be 0 or 1.
    int IsEdited() const { return m_byEdited; }
    int GetTransmitted() const { return m_byTransmitted; }
    // Changes made through this reference alter the slot's identity directly; the const form
    // allows reading only.
    CTessCharID& GetUniqueID() { return m_UniqueID; }
    const CTessCharID& GetUniqueID() const { return m_UniqueID; }
    // The non-const form gives access to the stored time, the const form a copy of it.
    CTime32& Time() { return m_Time; }
    CTime32 Time() const { return m_Time; }

    // Unlike assignment from a char, this leaves the time as it was, but it too marks the slot as
    // not transmitted.
    void SetChar(char c)
    {
        m_cChar = c;
        m_byTransmitted = 0;
    }
    void SetFontID(unsigned char byFontID, bool bRenewTime);
    void SetEdited(unsigned char byEdited) { m_byEdited = byEdited; }
    // Keeps the low 8 bits: 256 is stored as 0 and -1 as 255.
    void SetTransmitted(int nTransmitted) { m_byTransmitted = static_cast<unsigned char>(nTransmitted & 0xFF); }
    void UpdateTime();

    void ToLower();
    void ToUpper();

    int IsCommand() const { return m_cChar == 0; }
    // Where char is signed, 0xFF is held as -1, and without the cast the comparison would never be
    // true.
    int IsEOL() const { return static_cast<unsigned char>(m_cChar) == 0xFF; }
    int IsHardSpace() const { return m_cChar == '^'; }
    int IsNewLine() const { return m_cChar == '<'; }
    int IsAsterisk() const { return m_cChar == '*'; }
    int IsAlpha() const;
    int IsLower() const;
    int IsUpper() const;
    int IsBreakChar() const { return InSet(m_strBreakChar); }
    int IsCapPunct() const { return InSet(m_strCapPunct); }
    int IsNonterminalPunct() const { return InSet(m_strNonterminalPunct); }
    int IsNumber() const { return InSet(m_strNumbers); }
    // '$' counts as a number character, so each character of "$1,200" passes.
    int IsNumberOrComma() const { return m_cChar == ',' || IsNumber(); }
    int IsPostPunct() const { return InSet(m_strPostPunct); }
    int IsPunct() const { return InSet(m_strPunct); }
    int IsTerminalPunct() const { return InSet(m_strTerminalPunct); }
    // Defined by exclusion: a character missing from the set, such as a letter, digit or '-',
    // passes.
    int IsTimeChar() const { return !InSet(m_strNonTimeChars); }
    // '<' is not whitespace here, though it is a word delimiter.
    int IsWhitespace() const { return InSet(m_strWhitespace); }
    int IsWordChar() const { return !InSet(m_strNonWordChars); }
    int IsWordDelimeter() const { return InSet(m_strWordDelimeter); }
    // '|' is in the non-word set, so it has to be admitted separately; the same holds for '#' in
    // the next test.
    int IsWordOrConflictChar() const { return IsWordChar() || m_cChar == '|'; }
    int IsTransposableChar() const { return IsWordOrConflictChar() || m_cChar == '#'; }
    // Answers 1 for a character in m_strIndexChars, so letters and digits give 0. For '^' the
    // caller's nHardSpaceAnswer is returned unchanged.
    int IsIndexChar(int bInNumber, int nHardSpaceAnswer) const;

    // Archive form: char, font id, then edited from version 121 on.
    void Serialize(CArchive& ar, int nVersion);
    // Stream form, same bytes. Short reads and failed writes throw CArchiveException.
    void Serialize(IStream* pStream, int nVersion, int bStoring);

    // Byte k of the 14-byte record: char, font id, edited, char id (4, LSB first),
    // user id (2), time (4), transmitted. Used for command parameters and the
    // full stored form of a line.
    unsigned char GetRecordByte(int k) const;
    // Sets the raw byte without renewing the time or clearing the transmitted state; k outside 0
    // to 13 throws.
    void SetRecordByte(int k, unsigned char b);
    void StoreRecord(unsigned char* pOut) const;
    // pIn must point to at least RecordSize readable bytes, as no length is checked.
    void LoadRecord(const unsigned char* pIn);

    // The 32-bit value kept in the first four record bytes (a command's parameter slot).
    int32_t GetParamBytes() const;
    // Overwrites character, font and edited flag together, so it fits only a slot whose four bytes
    // serve as a parameter.
    void SetParamBytes(int32_t nParam);

protected:
    // Compares exact character codes, so case matters.
    int InSet(const CString& set) const;

    static const CString m_strBreakChar;
    static const CString m_strCapPunct;
    static const CString m_strIndexChars;
    static const CString m_strNonTimeChars;
    static const CString m_strNonWordChars;
    static const CString m_strNonterminalPunct;
    static const CString m_strNumbers;
    static const CString m_strPostPunct;
    static const CString m_strPunct;
    static const CString m_strTerminalPunct;
    static const CString m_strWhitespace;
    static const CString m_strWordDelimeter;

private:
    // 0 marks a command and 0xFF the end of a line; other codes are text or layout signs such as
    // '^' and '<'.
    char m_cChar;
    unsigned char m_byFontID;
    unsigned char m_byEdited;
    CTessCharID m_UniqueID;
    // Set from a tick count, so it serves to compare moments and is not a calendar date.
    CTime32 m_Time;
    // Goes back to 0 when the character is replaced through SetChar or assignment from a char;
    // changes of font or case leave it.
    unsigned char m_byTransmitted;
};

typedef CTessChar::TESSCHAR_SERIALIZATION_DATA TESSCHAR_SERIALIZATION_DATA;
