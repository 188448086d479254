/*
 * Keeps recently used names in the first nine places of the list by means of a cursor that marks
 * where the next one goes. Adding a name inserts it at the cursor, and choosing one at or past the
 * cursor moves it there; both then advance the cursor. ResetOrder sends the cursor back to the
 * front without touching the entries.
 */
#include "model/PickListFile.h"

#include "afx/inifile.h"
#include "settings/TessalyData.h"

#include <algorithm>

namespace
{

// The cursor of the ring of nine most recently used places.
int NextOrder(int nOrder)
{
    // 7 gives 8, and 8 wraps to 0.
    return nOrder + 1 > 8 ? 0 : nOrder + 1;
}

}  // namespace

int CPickListFile::GetOrder() const
{
    return m_Speakers.GetSize() == 0 ? 0 : m_nOrder;
}

CString CPickListFile::GetChoice(int n) const
{
    if (n < 0 || n >= GetNumChoices())
        AfxThrowInvalidArgException();
    return m_Speakers[n].m_strName;
}

void CPickListFile::ResetOrder(CString strFileName, CString strSection)
{
    m_nOrder = 0;
    m_strLastUsed.Empty();
    if (!strFileName.IsEmpty())
        m_strProfileFile = CTessalyData(KEY_READ | KEY_WRITE).GetUserDir() + "\\" + strFileName;
    if (!strSection.IsEmpty())
        m_strSection = strSection;
    if (!m_strProfileFile.IsEmpty() && !m_strSection.IsEmpty())
    {
        WritePrivateProfileString(m_strSection, "Order", "0", m_strProfileFile);
        WritePrivateProfileString(m_strSection, "Last Used", "", m_strProfileFile);
    }
}

int CPickListFile::AddNewChoice(CString strName)
{
    // Limits the place to the end of the list: cursor 5 with three names inserts at 3 and leaves
    // the cursor at 4.
    const int nAt = std::min<int>(std::max(m_nOrder, 0), GetNumChoices());
    m_Speakers.InsertAt(nAt, CSpeaker(strName));
    m_nOrder = NextOrder(nAt);
    m_bModified = 1;
    return nAt;
}

int CPickListFile::FindChoice(CString strName) const
{
    for (int i = 0; i < GetNumChoices(); ++i)
        if (m_Speakers[i].m_strName == strName)
            return i;
    return -1;
}

void CPickListFile::SetLastUsed(int n)
{
    if (n < 0)
        return;
    if (n < GetNumChoices())
    {
        m_strLastUsed = m_Speakers[n].m_strName;
        m_bModified = 1;
    }
    if (n >= m_nOrder && m_nOrder < GetNumChoices())
    {
        if (n >= GetNumChoices())
            AfxThrowInvalidArgException();
        // Copied first, since RemoveAt destroys the element. With n 5 and cursor 2 the entry lands
        // at 2 and entries 2 to 4 shift up by one.
        const CSpeaker speaker = m_Speakers[n];
        m_Speakers.RemoveAt(n);
        m_Speakers.InsertAt(m_nOrder, speaker);
        m_nOrder = NextOrder(m_nOrder);
        m_bModified = 1;
    }
}
