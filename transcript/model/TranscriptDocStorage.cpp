// The framework's file overrides, the save and append commands and the interchange formats.
#include "model/TranscriptDoc.h"

void CTranscriptDoc::ArchiveRegular(CArchive&)
{
    AfxThrowNotSupportedException();
}

void CTranscriptDoc::ArchiveSteno(CArchive&)
{
    AfxThrowNotSupportedException();
}

BOOL CTranscriptDoc::DoFileSaveAs(CString)
{
    AfxThrowNotSupportedException();
}

int CTranscriptDoc::DoAutoSaveDoc(int)
{
    AfxThrowNotSupportedException();
}

#define TESS_DOC_COMMAND(name)               \
    void CTranscriptDoc::name()              \
    {                                        \
        AfxThrowNotSupportedException();     \
    }
TESS_DOC_COMMAND(ForceFileSave)
TESS_DOC_COMMAND(OnFileSaveAs)
TESS_DOC_COMMAND(OnFileSaveTemplate)
TESS_DOC_COMMAND(OnFileAppend)
TESS_DOC_COMMAND(OnFileSaveAmicus)
TESS_DOC_COMMAND(OnFileSaveAmicusZX)
TESS_DOC_COMMAND(OnFileSavePageImage)
TESS_DOC_COMMAND(OnFileSaveSpecialPageImage)
TESS_DOC_COMMAND(OnFileSaveHeadersFooters)
TESS_DOC_COMMAND(OnFileSaveSummation)
TESS_DOC_COMMAND(OnFileSaveCapPageImage)
TESS_DOC_COMMAND(OnFileSaveTy3)
TESS_DOC_COMMAND(OnFileSaveCRE)
TESS_DOC_COMMAND(OnFileSaveDoc)
TESS_DOC_COMMAND(OnFileSaveRTF)
#undef TESS_DOC_COMMAND
