// The speaker pick list of a transcript: the names offered while editing, recently used ones in
// a ring of nine places at the front, each with a place on a seating chart.
#pragma once

#include "afx.h"

class CSpeaker
{
public:
    CSpeaker() = default;
    explicit CSpeaker(const CString& strName) : m_strName(strName) {}
    CSpeaker(const CSpeaker& other) = default;
    CSpeaker& operator=(const CSpeaker& other) = default;

    CString m_strName;
    int32_t m_bSeatingChartVisible = 0;
    int32_t m_nSeatingChartX = -1;
    int32_t m_nSeatingChartY = -1;
    COLORREF m_crSeatingChart = 0;
};

class CPickListFile
{
public:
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

    // The ring of recently used names (the first nine places), as the transcript's speaker
    // stream keeps it. An index outside the list throws CInvalidArgException.
    int GetNumChoices() const { return static_cast<int>(m_Speakers.GetSize()); }
    // The order cursor; 0 for an empty list.
    int GetOrder() const;
    CString GetChoice(int n) const;
    // Order 0, last used empty; a non-empty file name or section replaces the stored one, and
    // when both are then set "Order" and "Last Used" are written to the profile file.
    void ResetOrder(CString strFileName, CString strSection);
    // Inserts a new entry at the order cursor and moves the cursor; answers the index.
    int AddNewChoice(CString strName);
    // The first entry whose name equals strName exactly, or -1.
    int FindChoice(CString strName) const;
    // Entry n becomes last used and, when it lies at or after the cursor, moves to it.
    void SetLastUsed(int n);

protected:
    CString m_strLastUsed;
    // The ring cursor, 0 .. 8.
    int32_t m_nOrder = 0;
    CArray<CSpeaker, const CSpeaker&> m_Speakers;
    CString m_strProfileFile;
    CString m_strSection;
    int32_t m_bModified = 0;
};
