// Legal items: witnesses, objections, exhibits, examinations and index items, their records and
// the commands that tie them to the text.
#include "model/RecordIds.h"
#include "model/TranscriptDoc.h"

namespace {

// Maintains five lists of legal records and keeps them in step with the text, where a command
// letter with the record's id as its parameter marks the place: W, O, E, X and I. Adding a record
// gives it a fresh id and returns it; placing the command is a separate step, which FindNextExam
// does itself for the examinations it creates. Deleting takes out both the record and its
// commands. The position look-ups go the other way, from an id to the line that holds its command.
template <class TYPE, class ARG_TYPE>
int NextID(const CArray<TYPE, ARG_TYPE>& list)
{
    return TessNextRecordID(list, [](const TYPE& r) { return r.GetID(); });
}

// Index of the first record with the id, -1 when none has it.
template <class TYPE, class ARG_TYPE>
int IndexOfID(const CArray<TYPE, ARG_TYPE>& list, int nID)
{
    // Records are matched by id and not by place, since deleting or sorting changes the index of a
    // record but not its id.
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i].GetID() == nID)
            return static_cast<int>(i);
    return -1;
}

template <class TYPE, class ARG_TYPE>
void RemoveID(CArray<TYPE, ARG_TYPE>& list, int nID)
{
    // Goes from the end so that a removal does not shift an entry still to be tested; duplicates
    // of the id go as well.
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
        if (list[i].GetID() == nID)
            list.RemoveAt(i);
}

// Copies every field of the examination but the page number, which out keeps.
void CopyExamination(const CKRExamination& from, CKRExamination& out)
{
    out.SetID(from.GetID());
    out.SetBy(from.GetBy());
    out.SetText(from.GetText());
    out.SetType(from.GetType());
    out.SetWitnessName(from.GetWitnessName());
}

// Text from index a up to index b (exclusive); empty when the range is empty.
CString Between(const CString& s, int a, int b)
{
    return b > a ? s.Mid(a, b - a) : CString();
}

}  // namespace

// --- Adding ------------------------------------------------------------------------------------

int CTranscriptDoc::AddWitness(CString strName)
{
    CKRWitness w;
    w.SetName(strName);
    // The id has to be set before Add, because the array stores a copy of the record.
    w.SetID(NextID(m_Witnesses));
    m_Witnesses.Add(w);
    SetModifiedFlag();
    return w.GetID();
}

int CTranscriptDoc::AddObjection(CString strName)
{
    CKRObjection o;
    o.SetName(strName);
    o.SetID(NextID(m_Objections));
    m_Objections.Add(o);
    SetModifiedFlag();
    return o.GetID();
}

int CTranscriptDoc::AddExhibit(CKRExhibit exhibit)
{
    // Replaces whatever id the caller filled in. The parameter is a copy, so the caller learns the
    // new id from the return value only.
    exhibit.SetID(NextID(m_Exhibits));
    m_Exhibits.Add(exhibit);
    SetModifiedFlag();
    return exhibit.GetID();
}

int CTranscriptDoc::AddExamination(CKRExamination examination)
{
    examination.SetID(NextID(m_Examinations));
    m_Examinations.Add(examination);
    SetModifiedFlag();
    return examination.GetID();
}

int CTranscriptDoc::AddIndexItem(CKRIndexItem item)
{
    item.SetID(NextID(m_IndexItems));
    m_IndexItems.Add(item);
    SetModifiedFlag();
    return item.GetID();
}

// --- Reading -----------------------------------------------------------------------------------

CString CTranscriptDoc::GetWitness(int nID)
{
    const int i = IndexOfID(m_Witnesses, nID);
    // An unknown id reads as an empty name, which looks the same as a witness stored without one.
    return i < 0 ? CString() : m_Witnesses[i].GetName();
}

CString CTranscriptDoc::GetObjection(int nID)
{
    const int i = IndexOfID(m_Objections, nID);
    return i < 0 ? CString() : m_Objections[i].GetName();
}

int CTranscriptDoc::GetExhibit(int nID, CKRExhibit& out)
{
    const int i = IndexOfID(m_Exhibits, nID);
    // On failure out keeps its former content, so the caller has to test the result.
    if (i < 0)
        return 0;
    out = m_Exhibits[i];
    return 1;
}

int CTranscriptDoc::GetExhibitByIndex(int nIndex, CKRExhibit& out)
{
    if (nIndex < 0 || nIndex >= GetExhibitCount())
        return 0;
    out = m_Exhibits[nIndex];
    return 1;
}

int CTranscriptDoc::GetExaminationByID(int nID, CKRExamination& out)
{
    const int i = IndexOfID(m_Examinations, nID);
    if (i < 0)
        return 0;
    CopyExamination(m_Examinations[i], out);
    return 1;
}

int CTranscriptDoc::GetExaminationByIndex(int nIndex, CKRExamination& out)
{
    if (nIndex < 0 || nIndex >= GetExaminationCount())
        return 0;
    CopyExamination(m_Examinations[nIndex], out);
    return 1;
}

void CTranscriptDoc::GetIndexItem(int nID, CKRIndexItem& out)
{
    // Nothing reports a missing id: out then stays as it was. Should two items share the id, the
    // last one wins, unlike IndexOfID, which takes the first.
    for (const CKRIndexItem& item : m_IndexItems)
        if (item.GetID() == nID)
            out = item;
}

// --- Changing ----------------------------------------------------------------------------------

int CTranscriptDoc::SetWitness(int nID, CString strName)
{
    // The document counts as modified even when the id turns out to be unknown and 0 is returned.
    SetModifiedFlag();
    const int i = IndexOfID(m_Witnesses, nID);
    if (i < 0)
        return 0;
    m_Witnesses[i].SetName(strName);
    return 1;
}

int CTranscriptDoc::SetObjection(int nID, CString strName)
{
    SetModifiedFlag();
    const int i = IndexOfID(m_Objections, nID);
    if (i < 0)
        return 0;
    m_Objections[i].SetName(strName);
    return 1;
}

int CTranscriptDoc::SetExhibit(int nID, CKRExhibit exhibit)
{
    SetModifiedFlag();
    const int i = IndexOfID(m_Exhibits, nID);
    if (i < 0)
        return 0;
    // Fields are copied one by one so that the record keeps its own id, which the commands in the
    // text refer to.
    CKRExhibit& e = m_Exhibits[i];
    e.SetWhose(exhibit.GetWhose());
    e.SetDescription(exhibit.GetDescription());
    e.SetNumber(exhibit.GetNumber());
    e.SetType(exhibit.GetType());
    return 1;
}

int CTranscriptDoc::SetExamination(int nID, CKRExamination examination)
{
    SetModifiedFlag();
    const int i = IndexOfID(m_Examinations, nID);
    if (i < 0)
        return 0;
    // The id and the page number of the stored record are left alone; the values in the argument
    // are ignored.
    CKRExamination& x = m_Examinations[i];
    x.SetBy(examination.GetBy());
    x.SetText(examination.GetText());
    x.SetType(examination.GetType());
    x.SetWitnessName(examination.GetWitnessName());
    return 1;
}

int CTranscriptDoc::SetIndexItem(int nID, CKRIndexItem item)
{
    SetModifiedFlag();
    const int i = IndexOfID(m_IndexItems, nID);
    if (i < 0)
        return 0;
    m_IndexItems[i].SetIndexItemID(item.GetIndexItemID());
    m_IndexItems[i].SetType(item.GetType());
    return 1;
}

// --- Deleting ----------------------------------------------------------------------------------

void CTranscriptDoc::DeleteWitness(int nID)
{
    SetModifiedFlag();
    RemoveID(m_Witnesses, nID);
    // Without this the text would keep commands that name a record no longer in the list.
    DeleteCommandsWithID('W', nID);
}

void CTranscriptDoc::DeleteObjection(int nID)
{
    SetModifiedFlag();
    RemoveID(m_Objections, nID);
    DeleteCommandsWithID('O', nID);
}

void CTranscriptDoc::DeleteExamination(int nID)
{
    SetModifiedFlag();
    RemoveID(m_Examinations, nID);
    DeleteCommandsWithID('X', nID);
}

void CTranscriptDoc::DeleteIndexItem(int nID)
{
    SetModifiedFlag();
    RemoveID(m_IndexItems, nID);
    DeleteCommandsWithID('I', nID);
}

void CTranscriptDoc::DeleteExhibit(int nID)
{
    SetModifiedFlag();
    RemoveID(m_Exhibits, nID);
    DeleteCommandsWithID('E', nID);
}

void CTranscriptDoc::DeleteAllExaminations()
{
    SetModifiedFlag();
    m_Examinations.RemoveAll();
    // Goes by letter alone, so "X" commands whose record was already missing disappear too.
    DeleteAllCommands('X');
}

void CTranscriptDoc::DeleteIndexItems(int nType)
{
    SetModifiedFlag();
    CDocPosition pos;
    if (GetEndOfText(pos))
    {
        // The commands have to go before the records: a command holds only an id, and its type can
        // be looked up only while the item is still in the list.
        int index = FindPrevCommandById(pos, 'I', -1);
        while (index != -1)
        {
            // A command whose item no longer exists is left alone.
            const int id = static_cast<int>(LineGetCommandParam(pos, index));
            bool ofType = false;
            for (const CKRIndexItem& item : m_IndexItems)
                if (item.GetID() == id)
                    ofType = item.GetType() == nType;
            if (ofType)
                LineDeleteCommand(pos, index);
            // The search continues backwards from the old index, so deleting the command there
            // does not disturb the ones still to be visited.
            index = FindPrevCommandById(pos, 'I', index);
        }
    }
    for (INT_PTR i = m_IndexItems.GetSize() - 1; i >= 0; --i)
        if (m_IndexItems[i].GetType() == nType)
            m_IndexItems.RemoveAt(i);
}

// --- Finding in the text -----------------------------------------------------------------------

namespace {

// Every command of the letter from the end of the document backwards, each line's from its last
// to its first; the first one carrying the id gives the line. Page -1 when none does.
CDocPosition FindLineOfID(CTranscriptDoc& doc, char cLetter, int nID)
{
    CDocPosition pos(0, 0, 0);
    doc.MovePosEndOfDoc(pos);
    if (!doc.LineExists(pos))
        return CDocPosition(-1, 0, 0);
    // Starting behind the last character lets commands at the very end of the last line be found
    // as well.
    pos.Col() = doc.GetLineTextLength(pos);
    int index = doc.FindPrevCommandById(pos, cLetter, -1);
    while (index != -1)
    {
        if (doc.LineGetCommandParam(pos, index) == nID)
            return pos;
        index = doc.FindPrevCommandById(pos, cLetter, index);
    }
    return CDocPosition(-1, 0, 0);
}

}  // namespace

CDocPosition CTranscriptDoc::GetObjectionPos(int nID)
{
    return FindLineOfID(*this, 'O', nID);
}

CDocPosition CTranscriptDoc::GetExaminationPos(int nID)
{
    return FindLineOfID(*this, 'X', nID);
}

CDocPosition CTranscriptDoc::GetExhibitPos(int nID)
{
    return FindLineOfID(*this, 'E', nID);
}

int CTranscriptDoc::FindNextObjection(CDocPosition& pos)
{
    // Only the first line is searched from the column of pos; the lines below start at -1 to cover
    // the whole line. The result is the objection's id, not the command index, and pos is left on
    // the line of the command.
    int index = GetLine(pos).FindNextCommand('O', pos.Col());
    while (index < 0)
    {
        if (MovePosDownLines(pos, 1) != 1)
            return -1;
        index = GetLine(pos).FindNextCommand('O', -1);
    }
    return static_cast<int>(LineGetCommandParam(pos, index));
}

int CTranscriptDoc::FindNextExhibit(CDocPosition& pos, int& nIndex)
{
    for (;;)
    {
        const int index = GetLine(pos).GetNextCommandID('E', nIndex);
        if (index >= 0)
        {
            // The caller hands this index back on the next call to get the following exhibit,
            // which may stand on the same line.
            nIndex = index;
            return static_cast<int>(LineGetCommandParam(pos, index));
        }
        if (MovePosDownLines(pos, 1) != 1)
            return -1;
        // The index belonged to the line just left, so the new line is searched from before its
        // first entry.
        nIndex = -3;
    }
}

void CTranscriptDoc::GetExhibitIDArray(CDocPosition pos, CArray<int, int&>& ids)
{
    int index = FindExhibitPos(pos);
    while (index >= 0)
    {
        // The array is declared with int& as its argument type, so Add needs a variable and not a
        // temporary. Ids are appended behind what the array already holds, in backward order along
        // the line.
        int id = static_cast<int>(LineGetCommandParam(pos, index));
        ids.Add(id);
        index = GetLine(pos).GetPrevCommandID('E', index);
    }
}

int CTranscriptDoc::FindNextExam(CDocPosition& pos, CKRExamination* pExamination, int& bCreated)
{
    if (!pExamination)
        AfxThrowInvalidArgException();
    // The return value tells whether a heading was found, and bCreated whether a record was made.
    // A heading without a witness or an examiner gives 1 with bCreated 0, so a caller can go on
    // searching.
    bCreated = 0;
    pos = FindTextA(pos, "EXAMINATION", 1, 0, 1);
    if (!IsPosValid(pos))
        return 0;
    const CString heading = LineGetText(pos);
    const int k = heading.Find("EXAMINATION");

    const int witness = GetWitnessID(pos);
    if (witness < 0)
        return 1;
    pExamination->SetWitnessName(GetWitness(witness));
    // The type is what stands before the word: "DIRECT EXAMINATION" has k = 7, and Left(6) gives
    // "DIRECT" without the space. A negative k means the document search matched something that
    // the exact search in the plain text does not.
    if (k < 0)
        pExamination->SetType(CString());
    else if (k == 0)
        pExamination->SetType("DEPOSITION");
    else
        pExamination->SetType(heading.Left(k - 1));

    // The examiner's line: the first one below the heading that names who examines.
    static const char* const kMarkers[] = {"BY ", "By ", "BY^", "By^"};
    // A second position walks down, because pos must stay on the heading, where the command is
    // inserted later.
    CDocPosition line(pos);
    int marker = -1;
    while (marker < 0)
    {
        if (MovePosDownLines(line, 1) != 1)
            return 1;
        const CTessString& l = GetLine(line);
        for (const char* m : kMarkers)
            if ((marker = l.FindTextA(0, m, 1, 1)) >= 0)
                break;
    }
    const CString text = LineGetText(line);
    int t = text.Find("BY ");
    if (t < 0)
        t = text.Find("BY^");
    const int colon = text.Find(':');
    // In "BY MS. ROE:" t is 0 and the colon is at 10, so the seven characters from 3 on give "MS.
    // ROE". Without a colon the last period ends the name.
    if (t >= 0)
        pExamination->SetBy(colon >= 0 ? Between(text, t + 3, colon) : Between(text, t + 3, text.ReverseFind('.')));
    else if (colon >= 0)
        pExamination->SetBy(Between(text, marker + 3, colon));  // "By " or a marker spaced by '>'
    else
        return 1;

    // The list stores a copy, so the new id is also written to the caller's object and into the
    // command that ties the heading to the record.
    const int id = AddExamination(*pExamination);
    pExamination->SetID(id);
    GetLine(pos).InsertCommand(-1, 'X', id);
    bCreated = 1;
    return 1;
}

void CTranscriptDoc::SortExaminations()
{
    // Indexes passed to GetExaminationByIndex may name other records after this; ids stay valid.
    m_Examinations.Sort();
}
