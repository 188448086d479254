/*
 * Supplies the run-time class from which the framework can create the practice view.
 */
#include "PracticeStenoView.h"

IMPLEMENT_DYNCREATE(CPracticeStenoView, CTranscriptRawStenoView)

CPracticeStenoView::CPracticeStenoView() = default;

CPracticeStenoView::~CPracticeStenoView() = default;
