// The header list: headers that apply from their "H" command on.
#include "model/RecordIds.h"
#include "model/TranscriptDoc.h"

// Stores header text under numeric ids that the "H" commands in the text refer to; deleting a
// header removes its commands too, so none is left naming it.
int CTranscriptDoc::AddHeader(CTessStringGroup lines)
{
    CTessHeader header;
    header.GetDsgRef() = lines;
    header.SetID(TessNextRecordID(m_Headers, [](const CTessHeader& h) { return h.GetID(); }));
    m_Headers.Add(header);
    SetModifiedFlag();
    return header.GetID();
}

CTessStringGroup CTranscriptDoc::GetHeader(int nID)
{
    for (const CTessHeader& h : m_Headers)
        if (h.GetID() == nID)
            return h.GetDsgRef();
    return CTessStringGroup();
}

void CTranscriptDoc::DeleteHeader(int nID)
{
    // Runs from the end because RemoveAt moves the later entries down.
    for (INT_PTR i = m_Headers.GetSize() - 1; i >= 0; --i)
        if (m_Headers[i].GetID() == nID)
            m_Headers.RemoveAt(i);
    DeleteCommandsWithID('H', nID);
    SetModifiedFlag();
}
