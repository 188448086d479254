#include "TranscriptRawStenoView.h"

IMPLEMENT_DYNCREATE(CTranscriptRawStenoView, CTranscriptStenoView)

CTranscriptRawStenoView::CTranscriptRawStenoView() = default;

CTranscriptRawStenoView::~CTranscriptRawStenoView() = default;
