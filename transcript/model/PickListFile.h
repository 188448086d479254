// The speaker pick list of a transcript: the names offered while editing, recently used ones in
// a ring of nine places at the front, each with a place on a seating chart. The list is kept in
// one section of a profile file in the user's data folder.
#pragma once

#include "afx.h"
#include "afx/geometry.h"

class CSpeaker
{
public:
    CSpeaker() = default;
    explicit CSpeaker(const CString& strName) : m_strName(strName) {}
    CSpeaker(const CSpeaker& other) = default;
    CSpeaker& operator=(const CSpeaker& other) = default;

    CString GetName() const { return m_strName; }
    void SetName(CString strName) { m_strName = strName; }
    int GetSeatingChartVisible() const { return m_bSeatingChartVisible; }
    void SetSeatingChartVisible(int b) { m_bSeatingChartVisible = b; }
    int GetSeatingChartX() const { return m_nSeatingChartX; }
    void SetSeatingChartX(int x) { m_nSeatingChartX = x; }
    int GetSeatingChartY() const { return m_nSeatingChartY; }
    void SetSeatingChartY(int y) { m_nSeatingChartY = y; }
    CPoint GetSeatingChartPos() const { return CPoint(m_nSeatingChartX, m_nSeatingChartY); }
    void SetSeatingChartPos(CPoint pt)
    {
        m_nSeatingChartX = pt.x;
        m_nSeatingChartY = pt.y;
    }
    unsigned long GetSeatingChartColor() const { return m_crSeatingChart; }
    void SetSeatingChartColor(unsigned long cr) { m_crSeatingChart = static_cast<COLORREF>(cr); }
    // A placed coordinate moves and stops at 0; one not placed (-1) stays so.
    void MoveSeatingChartX(int dx);
    void MoveSeatingChartY(int dy);
    void MoveSeatingChartPos(CPoint delta);
    void ResetSeatingChartPos() { m_nSeatingChartX = m_nSeatingChartY = -1; }

    // The entry's keys for index i: its name, "SeatingChart%d" and "SeatingChartColor%d".
    void ReadProfile(CString strFile, CString strSection, int i);
    void SaveProfile(CString strFile, CString strSection, int i) const;

    CString m_strName;
    int32_t m_bSeatingChartVisible = 0;
    int32_t m_nSeatingChartX = -1;
    int32_t m_nSeatingChartY = -1;
    COLORREF m_crSeatingChart = 0;
};

class CPickListFile
{
public:
    // Places of the ring of recently used names.
    static constexpr int RingSize = 9;

    CPickListFile() = default;
    virtual ~CPickListFile() = default;
    CPickListFile(const CPickListFile&) = delete;
    CPickListFile& operator=(const CPickListFile&) = delete;

    // Copies every field.
    void Copy(const CPickListFile& other)
    {
        m_strLastUsed = other.m_strLastUsed;
        m_nOrder = other.m_nOrder;
        m_Speakers.Copy(other.m_Speakers);
        m_strProfileFile = other.m_strProfileFile;
        m_strSection = other.m_strSection;
        m_bModified = other.m_bModified;
    }

    // Reads the list from the file of that name in the user data folder and adds the default
    // names it lacks.
    void ReadInChoices(CString strFileName, CString strSection);
    // Writes the list back when it changed.
    void SaveChanges();
    // Starts the ring again (in the file too when it names one).
    void ResetOrder(CString strFileName, CString strSection);

    int GetNumChoices() const { return static_cast<int>(m_Speakers.GetSize()); }
    int GetOrder() const { return m_Speakers.IsEmpty() ? 0 : m_nOrder; }
    CString GetLastUsed() const { return m_strLastUsed; }
    CString GetChoice(int n) const { return Checked(n).m_strName; }
    CSpeaker GetSpeaker(int n) const { return Checked(n); }
    void SetChoice(int n, CString strName);
    void SetSpeaker(int n, CSpeaker speaker);
    int AddNewChoice(CString strName);
    void DeleteChoice(int n);
    void RemoveAll();
    int FindChoice(CString strName) const;
    // The next entry after nStart whose name begins with the prefix, wrapping round; -1: none.
    int FindChoice(int nStart, CString strPrefix) const;
    void SetLastUsed(int n);
    int IsModified() const { return m_bModified; }
    CString GetProfileFile() const { return m_strProfileFile; }
    CString GetSection() const { return m_strSection; }

    int GetSeatingChartVisible(int n) const { return Checked(n).m_bSeatingChartVisible; }
    int GetSeatingChartX(int n) const { return Checked(n).m_nSeatingChartX; }
    int GetSeatingChartY(int n) const { return Checked(n).m_nSeatingChartY; }
    CPoint GetSeatingChartPos(int n) const { return Checked(n).GetSeatingChartPos(); }
    unsigned long GetSeatingChartColor(int n) const { return Checked(n).m_crSeatingChart; }
    void SetSeatingChartX(int n, int x) { Checked(n).m_nSeatingChartX = x; }
    void SetSeatingChartY(int n, int y) { Checked(n).m_nSeatingChartY = y; }
    void SetSeatingChartPos(int n, CPoint pt) { Checked(n).SetSeatingChartPos(pt); }
    void MoveSeatingChartX(int n, int dx) { Checked(n).MoveSeatingChartX(dx); }
    void MoveSeatingChartY(int n, int dy) { Checked(n).MoveSeatingChartY(dy); }
    void MoveSeatingChartPos(int n, CPoint delta) { Checked(n).MoveSeatingChartPos(delta); }
    void SetSeatingChartColor(int n, unsigned long cr);
    void SetSeatingChartVisible(int n, int b);
    void ResetSeatingChartPositions();

protected:
    CSpeaker& Checked(int n);
    const CSpeaker& Checked(int n) const;
    void AdvanceOrder() { m_nOrder = (m_nOrder + 1) % RingSize; }

    CString m_strLastUsed;
    // The ring cursor, 0 .. 8.
    int32_t m_nOrder = 0;
    CArray<CSpeaker, const CSpeaker&> m_Speakers;
    CString m_strProfileFile;
    CString m_strSection;
    int32_t m_bModified = 0;
};
