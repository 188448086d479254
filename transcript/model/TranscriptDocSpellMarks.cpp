// Auto-corrections and batch-spell marks: working lists of the open document, anchored by "A"
// and "T" commands. Changing single records does not mark the document modified.
#include "model/RecordIds.h"
#include "model/TranscriptDoc.h"

namespace {

// Keeps two lists of records, auto-corrections and batch-spell marks, and hands out an ID for each
// record added. Auto-corrections are read by index and batch-spell marks by ID, through one shared
// lookup. Deleting marks also deletes the commands that anchor them in the text, so records and
// anchors go together.
CBatchSpell* FindBatchSpell(CArray<CBatchSpell, const CBatchSpell&>& list, int nID)
{
    for (CBatchSpell& b : list)
        if (b.m_nID == nID)
            return &b;
    return nullptr;
}

}  // namespace

int CTranscriptDoc::AddAutoCorrect(CString strOriginal, CString strCorrection)
{
    CAutoCorrect a;
    a.m_strOriginal = strOriginal;
    a.m_strCorrection = strCorrection;
    // The ID is worked out from the records already in the list, so this has to come before Add.
    a.m_nID = TessNextRecordID(m_AutoCorrects, [](const CAutoCorrect& r) { return r.m_nID; });
    m_AutoCorrects.Add(a);
    return a.m_nID;
}

int CTranscriptDoc::GetAutoCorrectIdByIndex(int nIndex)
{
    return nIndex >= 0 && nIndex < GetAutoCorrectCount() ? m_AutoCorrects[nIndex].m_nID : -1;
}

CString CTranscriptDoc::GetAutoCorrectOriginalByIndex(int nIndex)
{
    return nIndex >= 0 && nIndex < GetAutoCorrectCount() ? m_AutoCorrects[nIndex].m_strOriginal : CString();
}

CString CTranscriptDoc::GetAutoCorrectCorrectionByIndex(int nIndex)
{
    return nIndex >= 0 && nIndex < GetAutoCorrectCount() ? m_AutoCorrects[nIndex].m_strCorrection : CString();
}

void CTranscriptDoc::DeleteAllAutoCorrects()
{
    SetModifiedFlag();
    m_AutoCorrects.RemoveAll();
    DeleteAllCommands('A');
}

int CTranscriptDoc::AddBatchSpell(CString strWord, int nErrorType, CString strOther)
{
    CBatchSpell b;
    b.m_strWord = strWord;
    b.m_nErrorType = nErrorType;
    b.m_strOther = strOther;
    b.m_nID = TessNextRecordID(m_BatchSpells, [](const CBatchSpell& r) { return r.m_nID; });
    m_BatchSpells.Add(b);
    return b.m_nID;
}

CString CTranscriptDoc::GetBatchSpell(int nID)
{
    const CBatchSpell* b = FindBatchSpell(m_BatchSpells, nID);
    return b ? b->m_strWord : CString();
}

int CTranscriptDoc::GetBatchSpellErrType(int nID)
{
    const CBatchSpell* b = FindBatchSpell(m_BatchSpells, nID);
    // An unknown ID gives -1 here, while the two text getters give an empty string.
    return b ? b->m_nErrorType : -1;
}

CString CTranscriptDoc::GetBatchSpellOther(int nID)
{
    const CBatchSpell* b = FindBatchSpell(m_BatchSpells, nID);
    return b ? b->m_strOther : CString();
}

int CTranscriptDoc::SetBatchSpell(int nID, CString strWord, int nErrorType, CString strOther)
{
    CBatchSpell* b = FindBatchSpell(m_BatchSpells, nID);
    if (!b)
        return 0;
    b->m_strWord = strWord;
    b->m_nErrorType = nErrorType;
    b->m_strOther = strOther;
    return 1;
}

void CTranscriptDoc::DeleteBatchSpell(int nID)
{
    // Going from the end keeps RemoveAt from shifting records still to be looked at, and removes
    // every record with this ID.
    for (INT_PTR i = m_BatchSpells.GetSize() - 1; i >= 0; --i)
        if (m_BatchSpells[i].m_nID == nID)
            m_BatchSpells.RemoveAt(i);
    DeleteCommandsWithID('T', nID);
}

void CTranscriptDoc::DeleteAllBatchSpells()
{
    SetModifiedFlag();
    m_BatchSpells.RemoveAll();
    DeleteAllCommands('T');
}
