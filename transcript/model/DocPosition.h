// A character place in a transcript: page, line and visible column.
#pragma once

#include "afx.h"

class IStream;

// A value of three integers, none of them range-checked here: negative or too large numbers are
// kept, compared and stored as they are.
class CDocPosition : public CObject
{
public:
    CDocPosition(int nPage = 0, int nLine = 0, int nCol = 0) : m_nPage(nPage), m_nLine(nLine), m_nCol(nCol) {}
    // The base is built afresh because the framework's CObject does not allow copying. A field
    // added to the class must be added by hand here, in operator=, in operator== and in Compare.
    CDocPosition(const CDocPosition& other) : CObject(), m_nPage(other.m_nPage), m_nLine(other.m_nLine), m_nCol(other.m_nCol) {}
    virtual ~CDocPosition() {}

    CDocPosition& operator=(const CDocPosition& other)
    {
        m_nPage = other.m_nPage;
        m_nLine = other.m_nLine;
        m_nCol = other.m_nCol;
        return *this;
    }

    // Hands out the field itself, so a caller can assign through it; the const form returns a
    // copy.
    int& Page() { return m_nPage; }
    int Page() const { return m_nPage; }
    int& Line() { return m_nLine; }
    int Line() const { return m_nLine; }
    int& Col() { return m_nCol; }
    int Col() const { return m_nCol; }

    int operator==(const CDocPosition& other) const
    {
        return m_nPage == other.m_nPage && m_nLine == other.m_nLine && m_nCol == other.m_nCol;
    }
    int operator!=(const CDocPosition& other) const { return !(*this == other); }
    // The four orderings rest on Compare and so agree with each other.
    int operator<(const CDocPosition& other) const { return Compare(other.m_nPage, other.m_nLine, other.m_nCol) < 0; }
    int operator<=(const CDocPosition& other) const { return Compare(other.m_nPage, other.m_nLine, other.m_nCol) <= 0; }
    int operator>(const CDocPosition& other) const { return Compare(other.m_nPage, other.m_nLine, other.m_nCol) > 0; }
    int operator>=(const CDocPosition& other) const { return Compare(other.m_nPage, other.m_nLine, other.m_nCol) >= 0; }

    int Compare(int nPage, int nLine, int nCol) const;
    int LineCmp(const CDocPosition& other) const;
    void Reset() { m_nPage = m_nLine = m_nCol = 0; }

    // Three little-endian int32: page, line, col. Reads throw CArchiveException
    // when short and leave the position unchanged.
    void Serialize(IStream* pStream, int bStoring);
    void Serialize(CArchive& ar) override;

protected:
    int m_nPage;
    int m_nLine;
    int m_nCol;
};
