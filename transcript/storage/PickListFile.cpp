// The speaker pick list and its profile file.
#include "model/PickListFile.h"

#include "afx/inifile.h"
#include "settings/TessalyData.h"

#include <algorithm>

namespace {

// Names every list offers, added at the end when a file lacks them.
const char* const kDefaultChoices[] = {"THE DEFENDANT", "THE WITNESS", "THE DEPONENT", "THE COURT"};

// More entries than this in a file's count is damage, not a list.
constexpr int kMaxChoices = 10000;

// Builds a numbered profile key: "SeatingChart%d" with 3 gives "SeatingChart3".
CString Key(const char* pszFormat, int i)
{
    CString key;
    key.Format(pszFormat, i);
    return key;
}

CString Number(long n)
{
    CString text;
    text.Format("%d", static_cast<int>(n));
    return text;
}

CString UserFile(const CString& strFileName)
{
    CTessalyData data(KEY_READ | KEY_WRITE);
    return data.GetUserDir() + "\\" + strFileName;
}

// A negative coordinate stays as it is whatever the move, and any other stops at zero: 10 moved by
// -25 gives 0, while -1 moved by 25 stays -1.
int MoveCoordinate(int value, int delta)
{
    if (value < 0)
        return value;
    return std::max(0, value + delta);
}

}  // namespace

// --- CSpeaker -------------------------------------------------------------------------------------

void CSpeaker::MoveSeatingChartX(int dx)
{
    m_nSeatingChartX = MoveCoordinate(m_nSeatingChartX, dx);
}

void CSpeaker::MoveSeatingChartY(int dy)
{
    m_nSeatingChartY = MoveCoordinate(m_nSeatingChartY, dy);
}

void CSpeaker::MoveSeatingChartPos(CPoint delta)
{
    MoveSeatingChartX(delta.x);
    MoveSeatingChartY(delta.y);
}

// Entry i lies under the bare number as its name key, with its visibility and colour under keys
// ending in the same number. The seating position is not part of the profile and is left untouched
// here.
void CSpeaker::ReadProfile(CString strFile, CString strSection, int i)
{
    // The buffer bounds the name: a longer one is cut to 255 characters and its terminator.
    char name[256] = {};
    GetPrivateProfileString(strSection, Key("%d", i), "", name, sizeof name, strFile);
    m_strName = name;
    m_bSeatingChartVisible = static_cast<int>(GetPrivateProfileInt(strSection, Key("SeatingChart%d", i), 0, strFile));
    m_crSeatingChart = GetPrivateProfileInt(strSection, Key("SeatingChartColor%d", i), 0, strFile);
}

void CSpeaker::SaveProfile(CString strFile, CString strSection, int i) const
{
    WritePrivateProfileString(strSection, Key("%d", i), m_strName, strFile);
    WritePrivateProfileString(strSection, Key("SeatingChart%d", i), Number(m_bSeatingChartVisible), strFile);
    WritePrivateProfileString(strSection, Key("SeatingChartColor%d", i), Number(static_cast<long>(m_crSeatingChart)),
                              strFile);
}

// --- CPickListFile --------------------------------------------------------------------------------

CSpeaker& CPickListFile::Checked(int n)
{
    // The list setters that take an index come through here, so a bad index throws before anything
    // changes or the modified flag is set.
    if (n < 0 || n >= GetNumChoices())
        AfxThrowInvalidArgException();
    return m_Speakers[n];
}

const CSpeaker& CPickListFile::Checked(int n) const
{
    if (n < 0 || n >= GetNumChoices())
        AfxThrowInvalidArgException();
    return m_Speakers[n];
}

void CPickListFile::ReadInChoices(CString strFileName, CString strSection)
{
    // File and section are remembered, because SaveChanges takes no arguments and writes back to
    // the same place.
    m_strProfileFile = UserFile(strFileName);
    m_strSection = strSection;
    m_bModified = 0;
    m_Speakers.RemoveAll();

    const int order = static_cast<int>(GetPrivateProfileInt(m_strSection, "Order", 0, m_strProfileFile));
    // A cursor outside the ring (a damaged file) starts the ring again.
    m_nOrder = order >= 0 && order < RingSize ? order : 0;
    char last[256] = {};
    GetPrivateProfileString(m_strSection, "Last Used", "", last, sizeof last, m_strProfileFile);
    m_strLastUsed = last;
    // A negative count reads as an empty list, and 20000 reads as 10000 entries.
    const int count = std::clamp(static_cast<int>(GetPrivateProfileInt(m_strSection, "Count", 0, m_strProfileFile)),
                                 0, kMaxChoices);
    // One object serves for the whole loop: ReadProfile overwrites name, visibility and colour
    // each time, and the other fields keep their constructed values.
    CSpeaker speaker;
    for (int i = 0; i < count; ++i)
    {
        speaker.ReadProfile(m_strProfileFile, m_strSection, i);
        m_Speakers.Add(speaker);
    }
    // The match is exact, case included. An added name marks the list modified, so the next
    // SaveChanges writes the completed list to the file.
    for (const char* name : kDefaultChoices)
        if (FindChoice(CString(name)) < 0)
        {
            m_Speakers.Add(CSpeaker(CString(name)));
            m_bModified = 1;
        }
}

void CPickListFile::SaveChanges()
{
    // An unmodified list costs no file access. After the list has shrunk, higher numbered keys may
    // remain in the file; the Count written here keeps ReadInChoices from reading them.
    if (m_bModified)
    {
        WritePrivateProfileString(m_strSection, "Order", Number(m_nOrder), m_strProfileFile);
        WritePrivateProfileString(m_strSection, "Last Used", m_strLastUsed, m_strProfileFile);
        WritePrivateProfileString(m_strSection, "Count", Number(GetNumChoices()), m_strProfileFile);
        for (int i = 0; i < GetNumChoices(); ++i)
            m_Speakers[i].SaveProfile(m_strProfileFile, m_strSection, i);
    }
    m_bModified = 0;
}

// Writes the cleared cursor and name to the file at once, whatever the modified flag says. An
// empty argument keeps the file or section already set, and with either still unset only the
// members change.
void CPickListFile::ResetOrder(CString strFileName, CString strSection)
{
    m_nOrder = 0;
    m_strLastUsed.Empty();
    if (!strFileName.IsEmpty())
        m_strProfileFile = UserFile(strFileName);
    if (!strSection.IsEmpty())
        m_strSection = strSection;
    if (!m_strProfileFile.IsEmpty() && !m_strSection.IsEmpty())
    {
        WritePrivateProfileString(m_strSection, "Order", "0", m_strProfileFile);
        WritePrivateProfileString(m_strSection, "Last Used", "", m_strProfileFile);
    }
}

void CPickListFile::SetChoice(int n, CString strName)
{
    Checked(n).m_strName = strName;
    m_bModified = 1;
}

void CPickListFile::SetSpeaker(int n, CSpeaker speaker)
{
    Checked(n) = speaker;
    m_bModified = 1;
}

// Puts the new name at the ring cursor and moves the cursor on. With the cursor at 5 and three
// names in the list, the name goes in at 3, the end; the index used is returned.
int CPickListFile::AddNewChoice(CString strName)
{
    // The cursor never lies past the end of a shorter list.
    const int at = std::min<int>(m_nOrder, GetNumChoices());
    m_Speakers.InsertAt(at, CSpeaker(strName));
    AdvanceOrder();
    m_bModified = 1;
    return at;
}

void CPickListFile::DeleteChoice(int n)
{
    // Called for its range check alone, before the cursor moves.
    Checked(n);
    // Entries behind the deleted one move down, so the cursor follows its entry: cursor 4 with
    // entry 2 deleted becomes 3. Deleting at or after the cursor leaves it alone.
    if (n < m_nOrder)
        m_nOrder = std::max(0, m_nOrder - 1);
    m_Speakers.RemoveAt(n);
    m_bModified = 1;
}

void CPickListFile::RemoveAll()
{
    if (!m_Speakers.IsEmpty())
        m_bModified = 1;
    m_Speakers.RemoveAll();
}

int CPickListFile::FindChoice(CString strName) const
{
    for (int i = 0; i < GetNumChoices(); ++i)
        if (m_Speakers[i].m_strName == strName)
            return i;
    return -1;
}

// The search begins after nStart, wraps round and tries nStart last: with five names and nStart 2
// the order is 3, 4, 0, 1, 2. With -1 the first loop covers the whole list. An empty prefix
// matches every name, so it steps to the next one.
int CPickListFile::FindChoice(int nStart, CString strPrefix) const
{
    const int n = GetNumChoices();
    const int len = strPrefix.GetLength();
    const auto matches = [&](int i) { return m_Speakers[i].m_strName.Left(len) == strPrefix; };
    for (int i = std::max(nStart + 1, 0); i < n; ++i)
        if (matches(i))
            return i;
    for (int i = 0; i <= nStart && i < n; ++i)
        if (matches(i))
            return i;
    return -1;
}

void CPickListFile::SetLastUsed(int n)
{
    if (n >= 0 && n < GetNumChoices())
    {
        m_strLastUsed = m_Speakers[n].m_strName;
        m_bModified = 1;
    }
    // Entries before the cursor stay where they are, and only the last used name changes. With the
    // cursor at 2, using entry 5 puts it at 2 and shifts entries 2 to 4 up by one.
    if (n < 0 || n < m_nOrder || m_nOrder >= GetNumChoices())
        return;
    // Taken as a copy, since RemoveAt destroys the element a reference would name. As n is not
    // below the cursor, the cursor is still a valid place to insert after the removal.
    const CSpeaker moved = Checked(n);
    m_Speakers.RemoveAt(n);
    m_Speakers.InsertAt(m_nOrder, moved);
    AdvanceOrder();
    m_bModified = 1;
}

void CPickListFile::SetSeatingChartColor(int n, unsigned long cr)
{
    Checked(n).SetSeatingChartColor(cr);
    m_bModified = 1;
}

void CPickListFile::SetSeatingChartVisible(int n, int b)
{
    CSpeaker& s = Checked(n);
    // Setting the same visibility again must not lose the position the speaker already has on the
    // chart.
    if (s.m_bSeatingChartVisible == b)
        return;
    s.m_bSeatingChartVisible = b;
    s.ResetSeatingChartPos();
    m_bModified = 1;
}

void CPickListFile::ResetSeatingChartPositions()
{
    // The modified flag stays as it was: SaveProfile writes no positions, so there is nothing new
    // to save.
    for (CSpeaker& s : m_Speakers)
        s.ResetSeatingChartPos();
}
