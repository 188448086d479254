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

    // Whether raw stroke i is shown, by its state and the visibility flags; FALSE out of range.
    virtual BOOL IsStrokeVisible(int i);
    // The index reached from a over |n| visible strokes (forwards for n > 0, backwards for
    // n < 0); the last visible one reached when the track ends first; -1 when none is reached.
    int StepVisible(int a, int n);
    // The visible strokes from a to b inclusive, b limited to the last stroke.
    int CountStrokes(int a, int b);

    // Raw-track selection: start, end, current stroke and the stroke the time header shows.
    int m_nRawSelStart = 0;
    int m_nRawSelEnd = -1;
    int m_nRawCurrent = 0;
    int m_nRawTimeStroke = 0;
    // Visibility of the raw stroke states.
    int m_bRegularVisible = 1;
    int m_bCommandVisible = 1;
    int m_bDeletedVisible = 1;
    int m_bCutVisible = 0;
    int m_bPastedVisible = 1;
    int m_bEditedVisible = 1;
    int m_bInsertedVisible = 1;

protected:
    COLORREF m_crMarked = RGB(192, 220, 243);
    COLORREF m_crMarkedSecondary = RGB(127, 255, 127);
};
