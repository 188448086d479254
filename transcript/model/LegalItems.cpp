/*
 * Stores and loads the legal item records and gives examinations their sorting order. Every
 * Serialize ignores the format level and uses one fixed field order, so a field added to a record
 * would make stored ones unreadable unless the level were tested. Loading goes through locals or a
 * temporary record, and the members change only after the last read. Sorting runs from Sort
 * through Compare to GetLastNameFirst, which rebuilds the sorting name at each comparison.
 */
#include "model/LegalItems.h"

#include "model/RecordIO.h"

#include <algorithm>

// --- Witnesses and objections ----------------------------------------------------------------

namespace {

// The record of a witness and of an objection: the name, then the id.
void SerializeNameAndID(IStream* pStream, int bStoring, CString& strName, int& nID)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteText(strName);
        wr.WriteInt32(nID);
        return;
    }
    // Both values are held in locals until the id has been read, so a record cut off after the
    // name changes neither member.
    CTessStreamReader rd(pStream);
    CString name = rd.ReadText();
    const int id = rd.ReadInt32();
    strName = name;
    nID = id;
}

}  // namespace

CKRWitness::CKRWitness() : m_nID(0) {}
CKRWitness::~CKRWitness() = default;

void CKRWitness::Serialize(IStream* pStream, int /*nVersion*/, int bStoring)
{
    SerializeNameAndID(pStream, bStoring, m_strName, m_nID);
}

CKRObjection::CKRObjection() : m_nID(0) {}
CKRObjection::~CKRObjection() = default;

void CKRObjection::Serialize(IStream* pStream, int /*nVersion*/, int bStoring)
{
    SerializeNameAndID(pStream, bStoring, m_strName, m_nID);
}

// --- Exhibits --------------------------------------------------------------------------------

CKRExhibit::CKRExhibit() : m_nID(0), m_nType(0) {}

// The id stays 0 until SetID or a load gives one.
CKRExhibit::CKRExhibit(CString strWhose, CString strNumber, CString strDescription, int nType)
    : m_nID(0), m_strDescription(strDescription), m_strWhose(strWhose), m_strNumber(strNumber), m_nType(nType)
{
}

CKRExhibit::~CKRExhibit() = default;

void CKRExhibit::Serialize(IStream* pStream, int /*nVersion*/, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_nID);
        wr.WriteText(m_strWhose);
        wr.WriteText(m_strNumber);
        wr.WriteText(m_strDescription);
        wr.WriteInt32(m_nType);
        return;
    }
    CTessStreamReader rd(pStream);
    // A blank record will do here because all five fields are read; a new field that is not stored
    // would be reset by the assignment below.
    CKRExhibit r;
    r.m_nID = rd.ReadInt32();
    r.m_strWhose = rd.ReadText();
    r.m_strNumber = rd.ReadText();
    r.m_strDescription = rd.ReadText();
    r.m_nType = rd.ReadInt32();
    *this = r;
}

// --- Examinations ----------------------------------------------------------------------------

CKRExamination::CKRExamination() : m_nID(0), m_nPageNum(0) {}

// The page number starts at 0 and has to be set before sorting by page means anything.
CKRExamination::CKRExamination(CString strWitnessName, CString strType, CString strBy, CString strText)
    : m_nID(0), m_strBy(strBy), m_strText(strText), m_strType(strType), m_strWitnessName(strWitnessName), m_nPageNum(0)
{
}

CKRExamination::~CKRExamination() = default;

CString CKRExamination::GetWitnessName(int bLastNameFirst) const
{
    return bLastNameFirst ? GetLastNameFirst() : m_strWitnessName;
}

// Splits at the last space and moves a known leading title to the end. "DR. JOHN SMITH" gives last
// "SMITH" and first "DR. JOHN"; the title is cut off, and the result is "SMITH, JOHN -- DR.".
CString CKRExamination::GetLastNameFirst() const
{
    const CString& name = m_strWitnessName;
    const int lastSpace = name.ReverseFind(' ');
    // A name of one word, or an empty one, has nothing to turn round.
    if (lastSpace < 0)
        return name;
    const CString last = name.Mid(lastSpace + 1);
    CString first = name.Left(lastSpace);
    CString title;
    const int d = first.Find(' ');
    // A title counts only when another word follows it before the last name: "DR. SMITH" has no
    // space left in "DR." and becomes "SMITH, DR.".
    if (d > 0)
    {
        const CString word = first.Left(d);
        // Matched without case but with the full stop, so "DR" stays part of the first name. The
        // title keeps the spelling it has in the name.
        for (const char* known : {"DR.", "DEPUTY", "DETECTIVE", "OFFICER"})
            if (word.CompareNoCase(known) == 0)
            {
                first = first.Mid(d + 1);
                title = " -- " + word;
                break;
            }
    }
    return last + ", " + first + title;
}

int CKRExamination::Compare(const CKRExamination& other) const
{
    // The moved title takes part in the comparison, so "SMITH, JOHN" comes before "SMITH, JOHN --
    // DR." whatever their pages.
    const int c = GetLastNameFirst().CompareNoCase(other.GetLastNameFirst());
    if (c != 0)
        return c;
    if (m_nPageNum < other.m_nPageNum)
        return -1;
    return m_nPageNum > other.m_nPageNum ? 1 : 0;
}

void CKRExamination::Serialize(IStream* pStream, int /*nVersion*/, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_nID);
        wr.WriteText(m_strWitnessName);
        wr.WriteText(m_strType);
        wr.WriteText(m_strBy);
        wr.WriteText(m_strText);
        return;
    }
    CTessStreamReader rd(pStream);
    // Copied from this record, unlike the exhibit's blank one, so that the page number, which is
    // not in the stream, survives the load.
    CKRExamination r(*this);
    r.m_nID = rd.ReadInt32();
    r.m_strWitnessName = rd.ReadText();
    r.m_strType = rd.ReadText();
    r.m_strBy = rd.ReadText();
    r.m_strText = rd.ReadText();
    *this = r;
}

void CSortableExamArray::Sort()
{
    // Whole records change places, so an index into the array taken before the sort may name
    // another examination afterwards. The test must stay a strict "less than", as the library's
    // sort requires: with "<= 0", equal records would each claim to come first.
    std::stable_sort(m_v.begin(), m_v.end(),
                     [](const CKRExamination& a, const CKRExamination& b) { return a.Compare(b) < 0; });
}

// --- Index items -----------------------------------------------------------------------------

CKRIndexItem::CKRIndexItem() : m_nID(0), m_nType(-1), m_nIndexItemID(0) {}
// The type and item id are taken unchecked, and the item's own id stays 0 until it is set.
CKRIndexItem::CKRIndexItem(int nType, int nIndexItemID) : m_nID(0), m_nType(nType), m_nIndexItemID(nIndexItemID) {}
CKRIndexItem::~CKRIndexItem() = default;

void CKRIndexItem::Serialize(IStream* pStream, int /*nVersion*/, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_nID);
        wr.WriteInt32(m_nType);
        wr.WriteInt32(m_nIndexItemID);
        return;
    }
    CTessStreamReader rd(pStream);
    // Three separate statements fix the order of the reads; as arguments of one call they could
    // run in any order.
    const int id = rd.ReadInt32();
    const int type = rd.ReadInt32();
    const int item = rd.ReadInt32();
    m_nID = id;
    m_nType = type;
    m_nIndexItemID = item;
}
