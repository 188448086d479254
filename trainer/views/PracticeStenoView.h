#pragma once
// The practice view: the student's practice strokes from the live writer, in a column at the
// right of the frame (the pane "PracticeSteno").
#include "TranscriptRawStenoView.h"

class CPracticeStenoView : public CTranscriptRawStenoView
{
    DECLARE_DYNCREATE(CPracticeStenoView)
public:
    CPracticeStenoView();
    ~CPracticeStenoView() override;
};
