/*
 * Implements a character slot that carries its own identity and time, so that two slots with the
 * same letter can still be told apart. New slots draw an id from a process-wide atomic counter and
 * take the current user id, while copies keep the identity they were copied from. Character
 * classes are looked up in fixed sets of characters. A slot is stored either as a short form of
 * character, font and edited flag, or as a 14-byte record that also holds identity, time and
 * transmitted state.
 */
#include "model/TessChar.h"

#include "model/RecordIO.h"

#include <cctype>

std::atomic<uint32_t> CTessCharID::m_dwNextCharID{0};
std::atomic<uint16_t> CTessCharID::m_wCurUserID{0};

unsigned long CTessCharID::GetNextCharID()
{
    uint32_t cur = m_dwNextCharID.load(std::memory_order_relaxed);
    for (;;)
    {
        // With the counter at 7, the caller gets 7 and the counter becomes 8. At the null value
        // both the id and the new counter are 0.
        const uint32_t next = (cur == 0xFFFFFFFFu) ? 0u : cur + 1u;
        const uint32_t handed = (cur == 0xFFFFFFFFu) ? 0u : cur;
        // If another thread moved the counter first, the exchange loads its new value into cur and
        // the loop works out both numbers again. Relaxed order is enough, as no other data is
        // published through the counter.
        if (m_dwNextCharID.compare_exchange_weak(cur, next, std::memory_order_relaxed))
            return handed;
    }
}

CTessCharID::CTessCharID()
    : m_dwCharID(static_cast<uint32_t>(GetNextCharID())), m_wUserID(GetCurUserID())
{
}

// The argument's type selects the meaning: an unsigned short is a user id and draws a new
// character id, while an unsigned long is the character id itself and leaves the counter alone.
CTessCharID::CTessCharID(unsigned short wUserID)
    : m_dwCharID(static_cast<uint32_t>(GetNextCharID())), m_wUserID(wUserID)
{
}

CTessCharID::CTessCharID(unsigned long dwCharID)
    : m_dwCharID(static_cast<uint32_t>(dwCharID)), m_wUserID(GetCurUserID())
{
}

CTessCharID::CTessCharID(unsigned long dwCharID, unsigned short wUserID)
    : m_dwCharID(static_cast<uint32_t>(dwCharID)), m_wUserID(wUserID)
{
}

// ---------------------------------------------------------------------------

const CString CTessChar::m_strBreakChar(" <>-");
const CString CTessChar::m_strCapPunct(".!?:");
// Neither '^' nor '*' nor '-' is in this set; IsIndexChar settles '^' before it looks here.
const CString CTessChar::m_strIndexChars(" _<>.,\"?!:;@#%(){}+=|\\`\xFF&");
const CString CTessChar::m_strNonTimeChars(" _<>.,\"?!:;@#%^*(){}+=|\\`\xFF");
// The characters of m_strNonTimeChars plus '-', so a hyphen can belong to a time but not to a
// word.
const CString CTessChar::m_strNonWordChars(" _<>.,\"?!:;@#%^*(){}+=|\\`-\xFF");
const CString CTessChar::m_strNonterminalPunct(",;");
const CString CTessChar::m_strNumbers("0123456789$");
const CString CTessChar::m_strPostPunct("\"')");
// The union of m_strTerminalPunct and m_strNonterminalPunct; a change to one of those belongs here
// too.
const CString CTessChar::m_strPunct(".!?:-,;");
const CString CTessChar::m_strTerminalPunct(".!?:-");
const CString CTessChar::m_strWhitespace(" >^");
const CString CTessChar::m_strWordDelimeter(" ^<>");

// The character code 0 makes a default slot answer IsCommand with true. Each construction uses up
// an id.
CTessChar::CTessChar()
    : m_cChar(0), m_byFontID(0), m_byEdited(0), m_UniqueID(), m_Time(CTime32::GetTickCount()),
      m_byTransmitted(0)
{
}

CTessChar::CTessChar(char c, unsigned char byFontID, unsigned char byEdited)
    : m_cChar(c), m_byFontID(byFontID), m_byEdited(byEdited), m_UniqueID(),
      m_Time(CTime32::GetTickCount()), m_byTransmitted(0)
{
}

// Replaces the character in place: font, edited flag and unique id stay, while the time is renewed
// and the slot counts as not transmitted.
CTessChar& CTessChar::operator=(char c)
{
    m_cChar = c;
    m_Time = CTime32::GetTickCount();
    m_byTransmitted = 0;
    return *this;
}

CTessChar& CTessChar::operator=(const TESSCHAR_SERIALIZATION_DATA& data)
{
    m_cChar = data.m_cChar;
    m_byFontID = data.m_byFontID;
    m_byEdited = data.m_byEdited;
    // The short form holds no time or identity, so the time is taken now and the slot keeps the id
    // it had.
    m_Time = CTime32::GetTickCount();
    m_byTransmitted = 0;
    return *this;
}

CTessChar::TESSCHAR_SERIALIZATION_DATA CTessChar::GetSerializationData() const
{
    TESSCHAR_SERIALIZATION_DATA d;
    d.m_cChar = m_cChar;
    d.m_byFontID = m_byFontID;
    d.m_byEdited = m_byEdited;
    return d;
}

bool CTessChar::operator==(const CTessChar& other) const
{
    // The edited flag and transmitted state are left out, so slots that differ only in those are
    // equal.
    return m_cChar == other.m_cChar && m_byFontID == other.m_byFontID &&
           m_UniqueID == other.m_UniqueID && m_Time.GetTime() == other.m_Time.GetTime();
}

bool CTessChar::CompareIgnoringFontId(const CTessChar& other) const
{
    return m_cChar == other.m_cChar && m_UniqueID == other.m_UniqueID &&
           m_Time.GetTime() == other.m_Time.GetTime();
}

bool CTessChar::CompareIgnoringUniqueIdAndTime(const CTessChar& other) const
{
    // Suits slots that were built separately, whose ids and times would differ even for the same
    // text.
    return m_cChar == other.m_cChar && m_byFontID == other.m_byFontID;
}

void CTessChar::SetFontID(unsigned char byFontID, bool bRenewTime)
{
    m_byFontID = byFontID;
    if (bRenewTime)
        m_Time = CTime32::GetTickCount();
}

void CTessChar::UpdateTime()
{
    m_Time = CTime32::GetTickCount();
}

void CTessChar::ToLower()
{
    // The cast matters: a negative char passed to tolower is undefined behaviour. Time and
    // transmitted state do not change.
    m_cChar = static_cast<char>(std::tolower(static_cast<unsigned char>(m_cChar)));
}

void CTessChar::ToUpper()
{
    m_cChar = static_cast<char>(std::toupper(static_cast<unsigned char>(m_cChar)));
}

int CTessChar::IsAlpha() const
{
    return std::isalpha(static_cast<unsigned char>(m_cChar)) ? 1 : 0;
}

int CTessChar::IsLower() const
{
    return TessIsLowerChar(m_cChar) ? 1 : 0;
}

int CTessChar::IsUpper() const
{
    return TessIsUpperChar(m_cChar) ? 1 : 0;
}

int CTessChar::InSet(const CString& set) const
{
    return set.Find(m_cChar) >= 0 ? 1 : 0;
}

int CTessChar::IsIndexChar(int bInNumber, int nHardSpaceAnswer) const
{
    // Inside a number these three answer 0 as digits do, so "1,200" is not split at its comma;
    // elsewhere they are found in the set and answer 1.
    if (bInNumber && (m_cChar == ',' || m_cChar == '.' || m_cChar == ':'))
        return 0;
    if (m_cChar == '^')
        return nHardSpaceAnswer;
    return InSet(m_strIndexChars);
}

unsigned char CTessChar::GetRecordByte(int k) const
{
    const uint32_t id = m_UniqueID.GetCharID();
    const uint16_t user = m_UniqueID.GetUserID();
    const uint32_t t = static_cast<uint32_t>(m_Time.GetTime());
    switch (k)
    {
    case 0: return static_cast<unsigned char>(m_cChar);
    case 1: return m_byFontID;
    case 2: return m_byEdited;
    // The lowest byte comes first whatever the machine's byte order: id 0x11223344 gives 0x44 for
    // k 3 and 0x11 for k 6.
    case 3: case 4: case 5: case 6: return static_cast<unsigned char>(id >> (8 * (k - 3)));
    case 7: case 8: return static_cast<unsigned char>(user >> (8 * (k - 7)));
    case 9: case 10: case 11: case 12: return static_cast<unsigned char>(t >> (8 * (k - 9)));
    case 13: return m_byTransmitted;
    default: AfxThrowInvalidArgException();
    }
    return 0;
}

void CTessChar::SetRecordByte(int k, unsigned char b)
{
    auto setByte = [b](uint32_t v, int shift) {
        // Clears one byte and puts b in its place: 0x11223344 with b 0xAA and shift 8 becomes
        // 0x1122AA44.
        return (v & ~(0xFFu << shift)) | (static_cast<uint32_t>(b) << shift);
    };
    switch (k)
    {
    case 0: m_cChar = static_cast<char>(b); break;
    case 1: m_byFontID = b; break;
    case 2: m_byEdited = b; break;
    case 3: case 4: case 5: case 6:
        m_UniqueID.SetCharID(setByte(static_cast<uint32_t>(m_UniqueID.GetCharID()), 8 * (k - 3)));
        break;
    case 7: case 8:
        m_UniqueID.SetUserID(static_cast<uint16_t>(setByte(m_UniqueID.GetUserID(), 8 * (k - 7))));
        break;
    case 9: case 10: case 11: case 12:
        m_Time = CTime32(static_cast<LONG>((
            setByte(static_cast<uint32_t>(m_Time.GetTime()), 8 * (k - 9)))));
        break;
    case 13: m_byTransmitted = b; break;
    default: AfxThrowInvalidArgException();
    }
}

void CTessChar::StoreRecord(unsigned char* pOut) const
{
    // pOut must have room for RecordSize bytes.
    for (int k = 0; k < RecordSize; ++k)
        pOut[k] = GetRecordByte(k);
}

void CTessChar::LoadRecord(const unsigned char* pIn)
{
    // Must use the same offsets as GetRecordByte. The stored time and transmitted state are
    // restored as they are, not renewed.
    m_cChar = static_cast<char>(pIn[0]);
    m_byFontID = pIn[1];
    m_byEdited = pIn[2];
    m_UniqueID.SetCharID(AfxGetLE32(pIn + 3));
    m_UniqueID.SetUserID(static_cast<uint16_t>(pIn[7] | (pIn[8] << 8)));
    m_Time = CTime32(static_cast<LONG>((AfxGetLE32(pIn + 9))));
    m_byTransmitted = pIn[13];
}

int32_t CTessChar::GetParamBytes() const
{
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint32_t>(GetRecordByte(k)) << (8 * k);
    return static_cast<int32_t>(v);
}

void CTessChar::SetParamBytes(int32_t nParam)
{
    const uint32_t v = static_cast<uint32_t>(nParam);
    // The fourth byte falls in the lowest byte of the character id: 0x01020304 sets character 4,
    // font 3, edited 2 and low id byte 1. The slot's identity therefore changes with the
    // parameter.
    for (int k = 0; k < 4; ++k)
        SetRecordByte(k, static_cast<unsigned char>(v >> (8 * k)));
}

void CTessChar::Serialize(CArchive& ar, int nVersion)
{
    if (ar.IsStoring())
    {
        ar << static_cast<BYTE>(m_cChar) << m_byFontID << m_byEdited;
        return;
    }
    BYTE c = 0, f = 0, e = 0;
    ar >> c >> f;
    // Data before version 121 has two bytes per character; reading a third would take the next
    // character's first byte. The edited flag then keeps its present value.
    if (nVersion >= 121)
        ar >> e;
    m_cChar = static_cast<char>(c);
    m_byFontID = f;
    if (nVersion >= 121)
        m_byEdited = e;
}

void CTessChar::Serialize(IStream* pStream, int nVersion, int bStoring)
{
    if (bStoring)
    {
        const unsigned char c = static_cast<unsigned char>(m_cChar);
        TessStreamWrite(pStream, &c, 1);
        TessStreamWrite(pStream, &m_byFontID, 1);
        TessStreamWrite(pStream, &m_byEdited, 1);
        return;
    }
    unsigned char c = 0, f = 0, e = 0;
    TessStreamRead(pStream, &c, 1);
    TessStreamRead(pStream, &f, 1);
    if (nVersion >= 121)
        TessStreamRead(pStream, &e, 1);
    // Fields are set only after all reads succeeded, so a short stream throws and leaves the slot
    // unchanged.
    m_cChar = static_cast<char>(c);
    m_byFontID = f;
    if (nVersion >= 121)
        m_byEdited = e;
}
