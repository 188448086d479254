// The framework's file overrides, the save and append commands and the interchange formats.
#include "model/TranscriptDoc.h"

void CTranscriptDoc::Serialize(CArchive&)
{
    AfxThrowNotSupportedException();
}

BOOL CTranscriptDoc::OnOpenDocument(LPCTSTR)
{
    AfxThrowNotSupportedException();
}

BOOL CTranscriptDoc::OnSaveDocument(LPCTSTR)
{
    AfxThrowNotSupportedException();
}

BOOL CTranscriptDoc::SaveModified()
{
    AfxThrowNotSupportedException();
}

int CTranscriptDoc::IsFileAlreadyOpen(CString)
{
    AfxThrowNotSupportedException();
}

CString CTranscriptDoc::GetMediaPathName()
{
    AfxThrowNotSupportedException();
}

CString CTranscriptDoc::GetMediaPathName(CString)
{
    AfxThrowNotSupportedException();
}

CString CTranscriptDoc::GetMediaPathName(CDocPosition)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::ClearDocument(int)
{
    AfxThrowNotSupportedException();
}
