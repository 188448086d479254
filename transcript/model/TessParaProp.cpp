/*
 * Builds, copies, edits, compares and stores a paragraph style. The tab stops sit in a fixed array
 * whose first m_nNumTabs entries count; SetTab keeps that part ascending, and the binary searches
 * in SetTab and GetNextTab depend on it. Both Serialize methods share Store and ReadRecord, which
 * take the fields in the same order and treat archive and stream differently for the modified
 * time. Loading fills a separate object and hands it to CopyFrom once the record has been read
 * whole.
 */
#include "model/TessParaProp.h"

#include "model/RecordIO.h"

#include <algorithm>

namespace {

// Archive version from which the three texts are stored; stream version with the modified time.
constexpr int kVersionTexts = 46;
constexpr int kVersionModifiedTime = 1000;

}  // namespace

CTessParaProp::CTessParaProp()
    : m_nFirstLineIndent(0),
      m_nLeftMargin(0),
      m_nRightMargin(0),
      m_nSpacing(2),
      m_nJustify(JustifyLeft),
      m_nNumTabs(0),
      m_byFontID(0),
      m_nTabs{},
      m_bUserDefined(1),
      m_ModifiedTime(CTime32::GetTickCount())
{
}

CTessParaProp::CTessParaProp(const CTessParaProp& other) : m_nTabs{}
{
    CopyFrom(other);
}

CTessParaProp CTessParaProp::operator=(const CTessParaProp& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CTessParaProp::~CTessParaProp() = default;

void CTessParaProp::CopyFrom(const CTessParaProp& o)
{
    m_strName = o.m_strName;
    m_nFirstLineIndent = o.m_nFirstLineIndent;
    m_nLeftMargin = o.m_nLeftMargin;
    m_nRightMargin = o.m_nRightMargin;
    m_nSpacing = o.m_nSpacing;
    m_nJustify = o.m_nJustify;
    m_nNumTabs = o.m_nNumTabs;
    m_byFontID = o.m_byFontID;
    // Entries past the copied count keep their old values, so code that reads the array must stop
    // at m_nNumTabs.
    std::copy(o.m_nTabs, o.m_nTabs + m_nNumTabs, m_nTabs);
    m_strStyleChangeText = o.m_strStyleChangeText;
    m_strContinuationText = o.m_strContinuationText;
    m_strDefaultPunctText = o.m_strDefaultPunctText;
    m_bUserDefined = o.m_bUserDefined;
    m_ModifiedTime = o.m_ModifiedTime;
}

int CTessParaProp::GetTab(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nNumTabs)
        AfxThrowInvalidArgException();
    return m_nTabs[nIndex];
}

int CTessParaProp::SetTab(int nPosition)
{
    if (m_nNumTabs == 0)
    {
        m_nTabs[0] = nPosition;
        m_nNumTabs = 1;
        return 1;
    }
    int* const end = m_nTabs + m_nNumTabs;
    int* const at = std::lower_bound(m_nTabs, end, nPosition);
    if (at != end && *at == nPosition)
        return 1;
    // The duplicate test comes first, so a stop that is already there still gives 1 when the array
    // is full.
    if (m_nNumTabs == MaxTabs)
        return 0;
    // Moves the higher stops up one place, from the back because the ranges overlap. With 720 and
    // 2160 stored, adding 1440 moves 2160 to index 2 and writes 1440 at index 1.
    std::copy_backward(at, end, end + 1);
    *at = nPosition;
    ++m_nNumTabs;
    return 0;
}

void CTessParaProp::RemoveTab(int nIndex)
{
    // An index outside the stops in use is ignored here, while GetTab throws for it.
    if (nIndex < 0 || nIndex >= m_nNumTabs)
        return;
    std::copy(m_nTabs + nIndex + 1, m_nTabs + m_nNumTabs, m_nTabs + nIndex);
    --m_nNumTabs;
}

int CTessParaProp::IsTab(int nPosition) const
{
    return std::find(m_nTabs, m_nTabs + m_nNumTabs, nPosition) != m_nTabs + m_nNumTabs ? 1 : 0;
}

int CTessParaProp::GetNextTab(int nPosition) const
{
    const int* const end = m_nTabs + m_nNumTabs;
    // Looks for a stop strictly past the position, so standing on a stop leads to the following
    // one: with 720 and 1440, position 720 gives 1440 and position 1440 gives 1440 + 720 = 2160.
    const int* const at = std::upper_bound(m_nTabs, end, nPosition);
    return at != end ? *at : nPosition + 720;
}

CString CTessParaProp::GetStyleChangeText(int bRaw) const
{
    if (bRaw || m_strStyleChangeText.Find('{') < 0)
        return m_strStyleChangeText;
    CString out;
    const int n = m_strStyleChangeText.GetLength();
    for (int i = 0; i < n; ++i)
    {
        const char c = m_strStyleChangeText[i];
        if (c == '{')
        {
            // "a{b}c" comes out as "ac". A group without a closing brace drops the rest of the
            // text, so "ab{cd" comes out as "ab".
            const int close = m_strStyleChangeText.Find('}', i + 1);
            if (close < 0)
                break;
            i = close;
            continue;
        }
        out += c;
    }
    return out;
}

int CTessParaProp::IsIndexParagraph() const
{
    return m_strName == "Exhibit Index" || m_strName == "Objection Index" || m_strName == "Examination Index";
}

int CTessParaProp::IsSameNoName(const CTessParaProp& o) const
{
    // The tab counts are compared before the arrays, so std::equal runs over the same number of
    // stops in both styles.
    return m_byFontID == o.m_byFontID && m_nFirstLineIndent == o.m_nFirstLineIndent && m_nJustify == o.m_nJustify &&
           m_nLeftMargin == o.m_nLeftMargin && m_nRightMargin == o.m_nRightMargin && m_nSpacing == o.m_nSpacing &&
           m_nNumTabs == o.m_nNumTabs && m_strContinuationText == o.m_strContinuationText &&
           m_strDefaultPunctText == o.m_strDefaultPunctText && m_strStyleChangeText == o.m_strStyleChangeText &&
           std::equal(m_nTabs, m_nTabs + m_nNumTabs, o.m_nTabs);
}

// ---------------------------------------------------------------------------
// Stored records

void CTessParaProp::Store(CTessRecordWriter& wr, int nVersion, bool bArchive) const
{
    // The record has no field tags, so this order and these widths must stay in step with
    // ReadRecord.
    wr.WriteString(m_strName);
    wr.WriteInt32(m_nFirstLineIndent);
    wr.WriteInt32(m_nLeftMargin);
    wr.WriteInt32(m_nRightMargin);
    wr.WriteInt32(m_nSpacing);
    wr.WriteInt32(m_nJustify);
    wr.WriteByte(m_byFontID);
    wr.WriteInt32(m_nNumTabs);
    for (int i = 0; i < m_nNumTabs; ++i)
        wr.WriteInt32(m_nTabs[i]);
    wr.WriteString(m_strStyleChangeText);
    wr.WriteString(m_strContinuationText);
    wr.WriteString(m_strDefaultPunctText);
    if (!bArchive && nVersion >= kVersionModifiedTime)
        wr.WriteInt32(m_ModifiedTime.GetTime());
}

CTessParaProp CTessParaProp::ReadRecord(CTessRecordReader& rd, int nVersion, bool bArchive) const
{
    // Starts from the present style, so whatever the record does not carry keeps its value: the
    // user-defined flag, the modified time in an archive, and the three texts in an archive before
    // version 46.
    CTessParaProp r(*this);
    r.m_strName = rd.ReadString();
    r.m_nFirstLineIndent = rd.ReadInt32();
    r.m_nLeftMargin = rd.ReadInt32();
    r.m_nRightMargin = rd.ReadInt32();
    r.m_nSpacing = rd.ReadInt32();
    r.m_nJustify = rd.ReadInt32();
    r.m_byFontID = rd.ReadByte();
    const int32_t nTabs = rd.ReadInt32();
    // The record has room for 30 stops; more cannot be a record of ours.
    if (nTabs < 0 || nTabs > MaxTabs)
        TessThrowBadRecord();
    for (int i = 0; i < nTabs; ++i)
        r.m_nTabs[i] = rd.ReadInt32();
    r.m_nNumTabs = nTabs;
    if (!bArchive || nVersion >= kVersionTexts)
    {
        r.m_strStyleChangeText = rd.ReadString();
        r.m_strContinuationText = rd.ReadString();
        r.m_strDefaultPunctText = rd.ReadString();
    }
    // A stream record older than version 1000 has no modified time, so the style takes the current
    // CTime32::GetTickCount() value instead.
    if (!bArchive)
        r.m_ModifiedTime = nVersion >= kVersionModifiedTime ? CTime32(rd.ReadInt32()) : CTime32::GetTickCount();
    return r;
}

void CTessParaProp::Serialize(CArchive& ar, int nVersion)
{
    if (ar.IsStoring())
    {
        CTessArchiveWriter wr(ar);
        Store(wr, nVersion, true);
        return;
    }
    CTessArchiveReader rd(ar);
    CopyFrom(ReadRecord(rd, nVersion, true));
}

void CTessParaProp::Serialize(IStream* pStream, int nVersion, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        Store(wr, nVersion, false);
        return;
    }
    CTessStreamReader rd(pStream);
    CopyFrom(ReadRecord(rd, nVersion, false));
}
