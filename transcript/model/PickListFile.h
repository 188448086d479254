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

protected:
    CString m_strLastUsed;
    // The ring cursor, 0 .. 8.
    int32_t m_nOrder = 0;
    CArray<CSpeaker, const CSpeaker&> m_Speakers;
    CString m_strProfileFile;
    CString m_strSection;
    int32_t m_bModified = 0;
};
