// The browser's bookmark, paragraph font and audio index commands, and the lesson's ".adx" file.
#include "AudioIndexDlg.h"
#include "HalvetteDoc.h"
#include "KRBookmarksDlg.h"
#include "KRGeneralDlg.h"
#include "SearchDlgs.h"
#include "TranscriptBrowserView.h"
#include "TranscriptViewFrame.h"
#include "afx/path.h"
#include "afx/profile.h"
#include "settings/FirstRun.h"
#include "settings/TessalyData.h"

namespace {

// Applies to the text proposed from the selection, to the description stored and to the one shown
// in the list.
constexpr int kMaxBookmarkDescription = 60;

}  // namespace

// ---- bookmarks -----------------------------------------------------------------------------------

void CTranscriptBrowserView::OnAddBookmark()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->IsEmpty())
        return;
    const bool bSelection = IsSelection() != 0;
    CDocPosition selStart = m_posSelStart, selEnd = m_posSelEnd;
    // Orders copies, so a selection made backwards keeps its direction in the view.
    Order(selStart, selEnd);
    CString proposed;
    int nChars = 0;
    if (bSelection) {
        proposed = pDoc->GetText(selStart, selEnd).Left(kMaxBookmarkDescription);
        nChars = pDoc->GetNumChars(selStart, selEnd);
    }
    CKRGeneralDlg dlg(this);
    dlg.m_strTitle = "Add a Bookmark";
    dlg.m_strPrompt = "Description";
    dlg.m_strText = proposed;
    if (dlg.DoModal() != IDOK)
        return;
    const CDocPosition marked = bSelection ? selEnd : m_posCaret;
    // Set only after the dialog was confirmed; cancelling leaves the lesson unmodified.
    pDoc->SetModifiedFlag(TRUE);
    const CString description = dlg.m_strText.Left(kMaxBookmarkDescription);
    // The time of the stroke at or after the mark; else of the last stroke before it.
    int nFirst = -1, nCount = 0;
    pDoc->FindStenoLinkInfo(marked, 1, nFirst, nCount);
    if (nFirst < 0)
        pDoc->FindStenoLinkInfo(marked, 0, nFirst, nCount);
    CTime32 time;
    // With no stroke on either side of the mark, the bookmark keeps a default time.
    if (nFirst >= 0 && nFirst < pDoc->GetNumStrokes())
        time = pDoc->GetStroke(nFirst).GetTimeStamp();
    const int nID = pDoc->AddBookmark(description, time);
    // A bookmark has two parts: the entry with description and time in the document's list, and a
    // 'K' command in the text that carries the entry's number. OnListBookmarks reads that number
    // back to find the description.
    pDoc->LineInsertCommand(m_posCaret, 'K', nID);
    pDoc->SetBookmarkCharsSelected(nID, nChars);
    if (auto* frame = dynamic_cast<CTranscriptViewFrame*>(GetParentFrame()))
        frame->SetBookmarkCaretPos(marked);
    Invalidate(FALSE);
}

// Looks for a bookmark from pos towards the beginning. The search may move pos, and nSlot belongs
// to the line pos is on afterwards; the result is the same place with the command slot turned into
// a character column. When none is found, nSlot is negative and the returned position is not
// valid.
CDocPosition CTranscriptBrowserView::BookmarkCommandPos(CDocPosition& pos, int& nSlot)
{
    CTranscriptDoc* pDoc = GetDocument();
    nSlot = pDoc->FindBookmarkPos(pos);
    if (nSlot < 0)
        return CDocPosition(-1, -1, -1);
    CDocPosition at = pos;
    at.Col() = pDoc->LineAPtoCP(pos, nSlot);
    return at;
}

void CTranscriptBrowserView::GoToBookmark(const CDocPosition& pos)
{
    m_posCaret = m_posSelStart = m_posSelEnd = pos;
    ScrollIntoView(m_posCaret, 0);
    // Keeps the steno views on the same stroke as the new caret.
    SendStenoWindowLink();
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnNextBookmark()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->IsEmpty())
        return;
    CDocPosition start = m_posCaret;
    // One character on from the caret, so a bookmark the caret already stands on is not found
    // again.
    pDoc->MovePosDownChars(start, 1, 0);
    CDocPosition pos;
    pDoc->MovePosEndOfDoc(pos);
    bool bAny = false, bFound = false;
    CDocPosition candidate;
    for (;;) {
        int nSlot = -1;
        const CDocPosition at = BookmarkCommandPos(pos, nSlot);
        if (nSlot < 0)
            break;
        bAny = true;
        if (at >= start) {
            candidate = at;
            bFound = true;
        } else {
            break;  // every earlier one lies before the start too
        }
        pos = at;
        // Steps off the bookmark just handled. The walk ends at the beginning of the document, and
        // also if the step did not really go back, which would otherwise find the same bookmark
        // for ever.
        if (pDoc->MovePosUpChars(pos, 1, 0) <= 0 || !(pos < at))
            break;
    }
    // The walk starts at the end of the document, so finding nothing at all means there are no
    // bookmarks, while finding only earlier ones gets the other message.
    if (!bAny)
        NotifyStudent("No bookmarks Found.");
    else if (!bFound)
        NotifyStudent("No bookmark was found beyond this point.");
    else
        GoToBookmark(candidate);
}

void CTranscriptBrowserView::OnPreviousBookmark()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->IsEmpty())
        return;
    CDocPosition pos = m_posCaret;
    // Starts one character before the caret, so repeated commands go on to earlier bookmarks
    // instead of staying on the same one.
    if (pDoc->MovePosUpChars(pos, 1, 0) <= 0) {
        NotifyStudent("No previous bookmark was found.");
        return;
    }
    int nSlot = -1;
    const CDocPosition at = BookmarkCommandPos(pos, nSlot);
    if (nSlot < 0)
        NotifyStudent("No previous bookmark was found.");
    else
        GoToBookmark(at);
}

void CTranscriptBrowserView::OnListBookmarks()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->IsEmpty())
        return;
    CKRBookmarksDlg dlg(pDoc, this);
    CDocPosition pos;
    // The same backward walk as in OnNextBookmark, so entries reach the dialog from the last
    // bookmark to the first.
    pDoc->MovePosEndOfDoc(pos);
    int nAdded = 0;
    for (;;) {
        int nSlot = -1;
        const CDocPosition at = BookmarkCommandPos(pos, nSlot);
        if (nSlot < 0)
            break;
        // Must be read before pos is set to the character position below, as the slot number goes
        // with pos as the search left it. A negative number refers to no entry and is left out.
        const long nID = pDoc->LineGetCommandParam(pos, nSlot);
        if (nID >= 0) {
            dlg.AddBookmark(static_cast<int>(nID), at, pDoc->GetBookmark(static_cast<int>(nID)).Left(kMaxBookmarkDescription));
            ++nAdded;
        }
        pos = at;
        if (pDoc->MovePosUpChars(pos, 1, 0) <= 0 || !(pos < at))
            break;
    }
    if (nAdded == 0) {
        NotifyStudent("No bookmarks Found.");
        return;
    }
    if (dlg.DoModal() != IDOK)
        return;
    CDocPosition chosen = dlg.m_posGoTo;
    if (pDoc->IsPosValid(chosen)) {
        m_posCaret = m_posSelStart = m_posSelEnd = chosen;
        ScrollIntoView(m_posCaret, 0);
        Invalidate(FALSE);
    }
}

// ---- paragraph fonts -----------------------------------------------------------------------------

short CTranscriptBrowserView::ParagraphStyleOfCommand(UINT nID)
{
    switch (nID) {
    case ID_BROWSER_PARA_FONT_3: return 3;
    case ID_BROWSER_PARA_FONT_0: return 0;
    case ID_BROWSER_PARA_FONT_1: return 1;
    case ID_BROWSER_PARA_FONT_2: return 2;
    default: return -1;
    }
}

void CTranscriptBrowserView::OnParagraphFont(UINT nID)
{
    CTranscriptDoc* pDoc = GetDocument();
    const short nStyle = ParagraphStyleOfCommand(nID);
    if (pDoc == nullptr || nStyle < 0)
        return;
    CTessParaProp prop = pDoc->GetParaProp(nStyle);
    const BYTE byFont = pDoc->GetNewFont(prop.GetFontID(), this, prop.GetName() + " Font");
    // A result of 255 means that no font was chosen, and nothing is changed.
    if (byFont == 255)
        return;
    pDoc->ChangeParagraphDefaultFont(nStyle, byFont, 0);
    // Read again because the call above may have changed the stored style; writing back the
    // earlier copy could undo that.
    prop = pDoc->GetParaProp(nStyle);
    prop.SetFontID(byFont);
    pDoc->SetParaProp(nStyle, prop);
    // The lesson keeps its new font when it is saved.
    pDoc->SetModifiedFlag(TRUE);
    // The lesson is also written as the default template, so the font choice goes beyond this one
    // lesson.
    const CString templatePath = CTessalyData(0x2001F).GetTranscriptDir() + "\\Default.dtm";
    // The transcripts folder is made on first use (a folder that cannot be made is told once).
    if (TessEnsureFolderOf(templatePath) && !pDoc->OnSaveDocument(templatePath))
        AfxMessageBox("The default template could not be saved.");
    CalcCurrentFont();
    Invalidate(FALSE);
}

// ---- audio index ---------------------------------------------------------------------------------

int CTranscriptBrowserView::GetAudioIndexCount() const { return static_cast<int>(m_arrAudioIndex.GetSize()); }

// Returns a copy, so changing it does not change the index. A name that is not found gives a
// default entry; callers tell the two apart by comparing the name.
CAudioIndexEntry CTranscriptBrowserView::FindAudioIndexEntry(const CString& strName) const
{
    for (INT_PTR i = 0; i < m_arrAudioIndex.GetSize(); ++i)
        if (m_arrAudioIndex[i].GetName() == strName)
            return m_arrAudioIndex[i];
    return CAudioIndexEntry();
}

void CTranscriptBrowserView::RemoveAudioIndexEntry(const CString& strName)
{
    // Runs from the end because RemoveAt moves the later entries down; every entry of that name
    // goes. The file is not written here.
    for (INT_PTR i = m_arrAudioIndex.GetSize() - 1; i >= 0; --i)
        if (m_arrAudioIndex[i].GetName() == strName)
            m_arrAudioIndex.RemoveAt(i);
}

CString CTranscriptBrowserView::GetAudioIndexFolder()
{
    CString folder = AfxGetAppProfile()->GetProfileString("AudioIndex", "Audio Index Path",
                                                          CTessalyData(0x2001F).GetTranscriptDir());
    // The result ends in a separator in every case, so a file name can be added directly.
    if (folder.IsEmpty() || (folder.Right(1) != "\\" && folder.Right(1) != "/"))
        folder += "\\";
    return folder;
}

CString CTranscriptBrowserView::GetAudioIndexPath() const
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return CString();
    CString title = pDoc->GetTitle();
    // Only the last extension is dropped: "Unit 3/4.trn" becomes "Unit 3/4" and then, with the
    // separator replaced, "Unit 3_4.adx" in the index folder. An empty result means that no index
    // file can be named, which SaveAudioIndex reports and LoadAudioIndex passes over.
    const int dot = title.ReverseFind('.');
    if (dot >= 0)
        title = title.Left(dot);
    // The title names a file in the index folder, never a path.
    title.Replace('/', '_');
    title.Replace('\\', '_');
    if (title.IsEmpty() || title == "." || title == "..")
        return CString();
    return GetAudioIndexFolder() + title + ".adx";
}

BOOL CTranscriptBrowserView::SaveAudioIndex()
{
    const CString path = GetAudioIndexPath();
    const CString folder = GetAudioIndexFolder();
    // The order counts: the folder is created before the file is written, and neither is tried
    // without a path. The whole index is written each time.
    if (path.IsEmpty() || !AfxCreateFolders(folder) || !WriteAudioIndexFile(path, m_arrAudioIndex)) {
        AfxMessageBox("Error saving audio index.");
        return FALSE;
    }
    return TRUE;
}

void CTranscriptBrowserView::LoadAudioIndex()
{
    const CString path = GetAudioIndexPath();
    if (path.IsEmpty())
        return;
    // Reading adds to the entries already held and does not clear them, so the message counts only
    // the new ones. Entries read before the early end are kept.
    const INT_PTR nBefore = m_arrAudioIndex.GetSize();
    if (ReadAudioIndexFile(path, m_arrAudioIndex) == AudioIndexRead::truncated) {
        CString text;
        text.Format("The audio index \"%s\" ends early; %d entries were read.", static_cast<const char*>(path),
                    static_cast<int>(m_arrAudioIndex.GetSize() - nBefore));
        AfxMessageBox(text);
    }
}

void CTranscriptBrowserView::OnOpenAudioIndex()
{
    CAudioIndexDlg dlg(this);
    dlg.DoModal();
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnAddToAudioIndex()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    const CString text = GetProposedFindText();
    CDocPosition start = m_posSelStart, end = m_posSelEnd;
    // The selected text only decides whether there is something to add; the entry itself holds the
    // two positions and a name the user types.
    if (text.IsEmpty() || !pDoc->IsPosValid(start) || !pDoc->IsPosValid(end))
        return;
    Order(start, end);
    CAudioIndexEntry entry(CString(), start, end);
    bool bDuplicate = false;
    // Asks until a free name is given. Cancel leaves at any time; an empty name leaves too, except
    // after a duplicate, when the question is put again.
    for (;;) {
        CInputDlg dlg(this);
        dlg.m_strCaption = "Add Audio Index Entry";
        dlg.m_strPrompt = "Name";
        if (dlg.DoModal() != IDOK)
            return;
        if (dlg.m_strText.IsEmpty()) {
            if (bDuplicate)
                continue;
            return;
        }
        if (GetAudioIndexCount() > 0 && FindAudioIndexEntry(dlg.m_strText).GetName() == dlg.m_strText) {
            AfxMessageBox("That name has already been used.  Please pick another name.");
            bDuplicate = true;
            continue;
        }
        entry.SetName(dlg.m_strText);
        break;
    }
    // Saved at once. If the saving fails, SaveAudioIndex tells the user and the entry stays in the
    // index in memory.
    m_arrAudioIndex.Add(entry);
    SaveAudioIndex();
}
