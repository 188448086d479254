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

    // Always of the same length.
    CArray<CDocPosition, const CDocPosition&> m_Positions;
    CArray<CTessStringGroup, const CTessStringGroup&> m_Groups;
};
