// Text editing: inserting and deleting characters, lines and pages, paragraphs.
#include "model/TranscriptDoc.h"

void CTranscriptDoc::DeletePage(int)
{
    AfxThrowNotSupportedException();
}

int CTranscriptDoc::DeleteChars(CDocPosition, CDocPosition, int)
{
    AfxThrowNotSupportedException();
}

int CTranscriptDoc::DeleteChars(CDocPosition, int, int)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::DeleteLine(CDocPosition&)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::DemoteLine(int)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::InsertBlankLine(CDocPosition)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::InsertBlankPage(int)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::InsertChar(CDocPosition&, CTessChar)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::InsertLine(CDocPosition&, CTessString&)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::PromoteLine(int)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::CreateParagraph(CDocPosition, const CTessChar*)
{
    AfxThrowNotSupportedException();
}
