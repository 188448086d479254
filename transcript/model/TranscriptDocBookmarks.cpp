// Bookmarks.
#include "model/TranscriptDoc.h"

void CTranscriptDoc::DeleteBookmark(int)
{
    AfxThrowNotSupportedException();
}
