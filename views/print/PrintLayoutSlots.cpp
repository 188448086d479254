// The sheet layouts that the print loop dispatches to for the multi-up kinds (1, 3, 5) and the
// word index (2, 8). They belong to the layout code of the reduced, landscaped, note and index
// sheets; until it is in the library these sheets print without content (the watermark only).
// Delete this file when the layouts are added.
#include "TranscriptView.h"

void CTranscriptView::PrintReducedPage(CDC*, CPrintInfo*, CDC*) {}
void CTranscriptView::PrintLanReducedPage(CDC*, CPrintInfo*, CDC*) {}
void CTranscriptView::PrintMargentPage(CDC*, CPrintInfo*, CDC*) {}
void CTranscriptView::PrintIndexPage(CDC*, CPrintInfo*, CDC*, int) {}
