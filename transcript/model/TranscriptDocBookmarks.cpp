// Bookmarks: the records of the bookmark list and their "K" commands.
#include "model/RecordIds.h"
#include "model/TranscriptDoc.h"

namespace {

// Keeps the bookmark list, whose records are matched to "K" commands in the text by id. Adding a
// bookmark makes a record and returns its id, but places no command. Lookups go through this
// linear search, which returns the first match or null; the pointer refers into the array and
// holds only until records are added or removed. DeleteBookmark and DeleteAllBookmarks take
// commands along with the records, while RemoveAllBookmarks clears the records alone.
CKRBookmark* FindBookmark(CArray<CKRBookmark, const CKRBookmark&>& list, int nID)
{
    for (CKRBookmark& b : list)
        if (b.GetID() == nID)
            return &b;
    return nullptr;
}

}  // namespace

int CTranscriptDoc::AddBookmark(CString strDescription)
{
    // A bookmark added without a time gets the stamp 0, which differs from the -1 that
    // GetBookmarkTimeStamp returns for an unknown id.
    return AddBookmark(strDescription, CTime32(0));
}

int CTranscriptDoc::AddBookmark(CString strDescription, CTime32 time)
{
    CKRBookmark b;
    b.SetDescription(strDescription);
    b.SetTimeStamp(time.GetTime());
    // The id is worked out before b joins the list, so its own unset id can't affect the result.
    b.SetID(TessNextRecordID(m_Bookmarks, [](const CKRBookmark& r) { return r.GetID(); }));
    m_Bookmarks.Add(b);
    SetModifiedFlag();
    return b.GetID();
}

CString CTranscriptDoc::GetBookmark(int nID)
{
    const CKRBookmark* b = FindBookmark(m_Bookmarks, nID);
    return b ? b->GetDescription() : CString();
}

CTime32 CTranscriptDoc::GetBookmarkTimeStamp(int nID)
{
    const CKRBookmark* b = FindBookmark(m_Bookmarks, nID);
    return b ? CTime32(b->GetTimeStamp()) : CTime32(-1);
}

int CTranscriptDoc::GetBookmarkGroup(int nID)
{
    const CKRBookmark* b = FindBookmark(m_Bookmarks, nID);
    return b ? b->GetGroup() : 0;
}

int CTranscriptDoc::GetBookmarkCharsSelected(int nID)
{
    const CKRBookmark* b = FindBookmark(m_Bookmarks, nID);
    return b ? b->GetCharsSelected() : 0;
}

// The document is marked modified even if the id is unknown and 0 is returned.
int CTranscriptDoc::SetBookmark(int nID, CString strDescription)
{
    SetModifiedFlag();
    CKRBookmark* b = FindBookmark(m_Bookmarks, nID);
    if (!b)
        return 0;
    b->SetDescription(strDescription);
    return 1;
}

int CTranscriptDoc::SetBookmark(int nID, CString strDescription, CTime32 time)
{
    SetModifiedFlag();
    CKRBookmark* b = FindBookmark(m_Bookmarks, nID);
    if (!b)
        return 0;
    b->SetDescription(strDescription);
    b->SetTimeStamp(time.GetTime());
    return 1;
}

// Sets the count on each record with this id and, unlike SetBookmark, doesn't mark the document
// modified.
void CTranscriptDoc::SetBookmarkCharsSelected(int nID, int nCount)
{
    for (CKRBookmark& b : m_Bookmarks)
        if (b.GetID() == nID)
            b.SetCharsSelected(nCount);
}

void CTranscriptDoc::DeleteBookmark(int nID)
{
    // Going backwards, RemoveAt doesn't move records still to be checked, so duplicates of the id
    // go as well.
    for (INT_PTR i = m_Bookmarks.GetSize() - 1; i >= 0; --i)
        if (m_Bookmarks[i].GetID() == nID)
            m_Bookmarks.RemoveAt(i);
    DeleteCommandsWithID('K', nID);
    SetModifiedFlag();
}

void CTranscriptDoc::DeleteAllBookmarks()
{
    // Commands and records go together from the end of the text; once the last record is gone
    // the walk stops, and "K" commands nearer the start whose ids have no record stay.
    CDocPosition pos;
    if (GetEndOfText(pos))
    {
        int index = FindPrevCommandById(pos, 'K', -1);
        while (index != -1)
        {
            // The id has to be read before the command is deleted, since it is stored in the
            // command.
            const int id = static_cast<int>(LineGetCommandParam(pos, index));
            LineDeleteCommand(pos, index);
            for (INT_PTR i = 0; i < m_Bookmarks.GetSize(); ++i)
                if (m_Bookmarks[i].GetID() == id)
                {
                    m_Bookmarks.RemoveAt(i);
                    break;
                }
            if (m_Bookmarks.IsEmpty())
                break;
            index = FindPrevCommandById(pos, 'K', index);
        }
    }
    m_Bookmarks.RemoveAll();
    SetModifiedFlag();
}

// Leaves the text and the modified flag untouched, unlike DeleteAllBookmarks.
void CTranscriptDoc::RemoveAllBookmarks()
{
    m_Bookmarks.RemoveAll();
}

int CTranscriptDoc::FindLastBookmark(CDocPosition&)
{
    return 0;
}
