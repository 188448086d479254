// Realtime append of strokes and text.
#include "model/TranscriptDoc.h"

void CTranscriptDoc::AppendText(CString&, int)
{
    AfxThrowNotSupportedException();
}
