#pragma once
// The hints that keep the browser and the steno views of one lesson on the same strokes: three
// stroke numbers in steno-track numbering (selection start, selection end, current stroke).
#include "afx.h"

#include <cstdint>

// Hint 1003: from the browser to the steno views after every caret or selection change.
constexpr LPARAM WREN_HINT_STENO_WINDOW_LINK = 1003;
// Hint 1004: from the steno views (and find by time) to the browser.
constexpr LPARAM WREN_HINT_EDIT_WINDOW_LINK = 1004;

class CHintUpdateStenoWindowLink : public CObject
{
public:
    CHintUpdateStenoWindowLink(std::int32_t nFirst = -1, std::int32_t nLast = -1, std::int32_t nCurrent = -1)
        : m_nFirst(nFirst), m_nLast(nLast), m_nCurrent(nCurrent)
    {
    }
    std::int32_t m_nFirst;
    std::int32_t m_nLast;
    std::int32_t m_nCurrent;
};

class CHintUpdateEditWindowLink : public CObject
{
public:
    CHintUpdateEditWindowLink(std::int32_t nFirst = -1, std::int32_t nLast = -1, std::int32_t nCurrent = -1)
        : m_nFirst(nFirst), m_nLast(nLast), m_nCurrent(nCurrent)
    {
    }
    std::int32_t m_nFirst;
    std::int32_t m_nLast;
    std::int32_t m_nCurrent;
};
