// The RTF branch of the document's archive: the RTF/CRE writer on store, the reader on load.
#include "model/TranscriptDoc.h"
#include "storage/RtfExportTranscript.h"
#include "storage/RtfTranscriptClient.h"

void CTranscriptDoc::ArchiveRTF(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // A failed write goes to the caller, which reports it and keeps the file it replaces.
        CRtfExportTranscript writer(this);
        writer.Archive(ar, IsRtfCreSave());
        return;
    }

    // The reader needs a line to insert at.
    if (GetNumPages() == 0)
        InsertBlankPage(0);
    if (GetPageNumLines(0) == 0)
        InsertBlankLine(CDocPosition(0, 0, 0));

    const int bRealtime = m_bRealtime;
    m_bRealtime = 0;
    struct CRestore
    {
        int32_t& flag;
        int value;
        ~CRestore() { flag = value; }
    } restore{m_bRealtime, bRealtime};

    CRtfTranscriptClient reader(this, 1);
    m_nLastStenoLinkPos = reader.GetCurrentStenoLinkPos();
    CFile* pFile = ar.GetFile();
    if (!pFile)
        AfxThrowInvalidArgException();
    {
        CRtfParser parser(*pFile, &reader);
        parser.Run(IsRtfCreRead() != 0);
    }
    m_nLastStenoLinkPos = reader.GetCurrentStenoLinkPos();
}
