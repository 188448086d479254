// Positions paired with line groups, kept by a document beside its headers.
#pragma once

#include "model/DocPosition.h"
#include "model/TessStringGroup.h"

class CKRHeaderIndex
{
public:
    CKRHeaderIndex() = default;
    CKRHeaderIndex(const CKRHeaderIndex& other) = default;
    CKRHeaderIndex& operator=(const CKRHeaderIndex& other) = default;
    virtual ~CKRHeaderIndex() = default;

    void Add(CDocPosition position, CTessStringGroup lines)
    {
        m_Positions.Add(position);
        m_Groups.Add(lines);
    }
    // Throws CInvalidArgException for an index outside the entries.
    void GetAt(int nIndex, CDocPosition& position, CTessStringGroup& lines) const
    {
        position = m_Positions.GetAt(nIndex);
        lines = m_Groups.GetAt(nIndex);
    }
    // Later entries move up; an index past the end grows both arrays. A negative index throws
    // CInvalidArgException.
    void InsertAt(int nIndex, CDocPosition position, CTessStringGroup lines)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        m_Positions.InsertAt(nIndex, position);
        m_Groups.InsertAt(nIndex, lines);
    }

    // Always of the same length.
    CArray<CDocPosition, const CDocPosition&> m_Positions;
    CArray<CTessStringGroup, const CTessStringGroup&> m_Groups;
};
