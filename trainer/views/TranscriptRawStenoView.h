#pragma once
// The raw steno view: the steno tape of the raw-steno track, the base of the theory and
// practice views; it keeps the colours of the raw stroke states.
#include "TranscriptStenoView.h"

class CTranscriptRawStenoView : public CTranscriptStenoView
{
    DECLARE_DYNCREATE(CTranscriptRawStenoView)
public:
    CTranscriptRawStenoView();
    ~CTranscriptRawStenoView() override;

    // The selection background, which the frame also gives the browser as its marking colour.
    COLORREF GetMarkedColor() const { return m_crMarked; }
    void SetMarkedColor(COLORREF cr) { m_crMarked = cr; }

protected:
    COLORREF m_crMarked = RGB(192, 220, 243);
    COLORREF m_crMarkedSecondary = RGB(127, 255, 127);
};
