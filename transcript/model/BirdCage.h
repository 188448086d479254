// A bird cage: a bracketed region of the text (two "C" commands carrying its id) with a text
// of its own laid out beside the region's lines.
#pragma once

#include "afx.h"
#include "model/DocPosition.h"

#include <cstdint>

class IStream;

class CBirdCage
{
public:
    CBirdCage() = default;
    CBirdCage(const CBirdCage& other) = default;
    CBirdCage& operator=(const CBirdCage& other) = default;
    virtual ~CBirdCage() = default;

    void Serialize(IStream* pStream, int nVersion, int bStoring);

    int32_t m_nID = 0;
    // Percentage of the line width left to the transcript's own text.
    int32_t m_nLayoutCount = 0;
    // Page, line and slot index of the opening and closing commands; (-1, -1, -1) when unset.
    CDocPosition m_Start{-1, -1, -1};
    CDocPosition m_End{-1, -1, -1};
    CString m_strText;
    // Which cage this is: a cage removed and another given its id later are two cages (undo
    // tells them apart). Never stored; a copy keeps it, a new or read record takes a new one.
    uint64_t m_nIdentity = NewIdentity();

    static uint64_t NewIdentity();
};
