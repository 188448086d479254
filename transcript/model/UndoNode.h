// One record of the undo stack: the kind of edit, two values of the caller's, the saved text and
// where the edit happened.
#pragma once

#include "model/DocPosition.h"
#include "model/TessStringGroup.h"

class CUndoNode
{
public:
    CUndoNode() = default;
    CUndoNode(int nType, CDocPosition& pos, CTessStringGroup& text, int nValue)
        : m_nType(nType), m_nValue(nValue), m_Text(text), m_Position(pos)
    {
    }
    CUndoNode(int nType, CDocPosition& pos, int nExtra, int nValue)
        : m_nType(nType), m_nValue(nValue), m_Position(pos), m_nExtra(nExtra)
    {
    }
    CUndoNode(const CUndoNode& other) = default;
    CUndoNode& operator=(const CUndoNode& other) = default;
    CUndoNode(CUndoNode&& other) noexcept = default;
    CUndoNode& operator=(CUndoNode&& other) noexcept = default;
    virtual ~CUndoNode() = default;

    int32_t m_nType = 0;
    int32_t m_nValue = 0;
    CTessStringGroup m_Text;
    CDocPosition m_Position;
    int32_t m_nExtra = 0;
};
