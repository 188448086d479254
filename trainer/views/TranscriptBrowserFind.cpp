// The browser's find and go-to commands: Find, Find All, Find Next and Previous, Find Again,
// Find in Context, Find Time and Go To Page.
#include "HalvetteDoc.h"
#include "SearchDlgs.h"
#include "StenoWindowLinkHints.h"
#include "TranscriptBrowserView.h"
#include "afx/profile.h"

namespace {

void Tell(const char* text) { AfxMessageBox(text, MB_OK); }

}  // namespace

// Offers the selection as search text or, without one, the word around the caret. In that case the
// word also becomes the selection and stays selected even if the dialog is cancelled. An empty
// result lets OnFind and OnFindAll fall back on the last text searched for.
CString CTranscriptBrowserView::GetProposedFindText()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return CString();
    if (!IsSelection()) {
        CDocPosition start = m_posCaret, end = m_posCaret;
        if (!pDoc->IsPosValid(start))
            return CString();
        pDoc->MovePosBegOfWord(start);
        pDoc->MovePosEndOfWord(end);
        if (end <= start)
            return CString();
        m_posSelStart = start;
        m_posSelEnd = end;
        Invalidate(FALSE);
    }
    // The ends are ordered in copies, so the view's selection keeps its direction.
    CDocPosition a = m_posSelStart, b = m_posSelEnd;
    Order(a, b);
    return pDoc->GetText(a, b);
}

// Searches forward from the start of the lesson and appends each hit. The array is not cleared and
// the result is its full size, so the count is right only if the caller passes an empty array.
int CTranscriptBrowserView::CollectFindAllHits(const CString& text, int bMatchCase, int bWholeWords,
                                               CArray<CDocPosition, const CDocPosition&>& hits)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || text.IsEmpty())
        return 0;
    CDocPosition pos;
    pDoc->MovePosBegOfDoc(pos);
    for (;;) {
        CDocPosition hit = pDoc->FindTextA(pos, text, bMatchCase, bWholeWords, 1);
        if (!pDoc->IsPosValid(hit))
            break;
        hits.Add(hit);
        pos = hit;
        // The next search starts a whole text length further on, so hits do not overlap: "aa" in
        // "aaaa" is found twice, not three times. If the position cannot advance the loop ends, as
        // it would otherwise find the same hit forever.
        if (pDoc->MovePosDownChars(pos, text.GetLength(), 0) <= 0)
            break;
    }
    return static_cast<int>(hits.GetSize());
}

// For each hit of the primary text, looks for the context text from there forwards and backwards,
// and keeps the hit when either lies at most nLines lines away. Like CollectFindAllHits it appends
// to hits and returns the array's whole size.
int CTranscriptBrowserView::CollectContextHits(const CString& primary, const CString& context, int nLines,
                                               int bMatchCase, int bWholeWords,
                                               CArray<CDocPosition, const CDocPosition&>& hits)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || primary.IsEmpty() || context.IsEmpty())
        return 0;
    CDocPosition pos;
    pDoc->MovePosBegOfDoc(pos);
    for (;;) {
        CDocPosition hit = pDoc->FindTextA(pos, primary, bMatchCase, bWholeWords, 1);
        if (!pDoc->IsPosValid(hit))
            break;
        for (int bForward : {1, 0}) {
            // One search per direction is enough: if the first context found that way is too far
            // off, a later one is no nearer.
            CDocPosition near = pDoc->FindTextA(hit, context, bMatchCase, bWholeWords, bForward);
            if (!pDoc->IsPosValid(near))
                continue;
            // GetNumLines counts both ends' lines: the same line is 1, 0 lines apart.
            const int nApart = pDoc->GetNumLines(hit, near) - 1;
            if (nApart > nLines)
                continue;
            bool bListed = false;
            // The list holds one entry per line. This covers a hit with context on both sides as
            // well as several hits on the same line, of which the first is kept.
            for (INT_PTR i = 0; i < hits.GetSize() && !bListed; ++i)
                bListed = hits[i].LineCmp(hit) == 0;
            if (!bListed)
                hits.Add(hit);
        }
        pos = hit;
        if (pDoc->MovePosDownChars(pos, primary.GetLength(), 0) <= 0)
            break;
    }
    return static_cast<int>(hits.GetSize());
}

// Besides informing the student, this guarantees a document: the find commands use GetDocument's
// result without a null check of their own once this has returned TRUE.
BOOL CTranscriptBrowserView::HasLessonToSearch()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc != nullptr && !pDoc->IsEmpty())
        return TRUE;
    NotifyStudent("There is no lesson to search: open a lesson first (File > Open / Download...).");
    return FALSE;
}

void CTranscriptBrowserView::OnFindAll()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!HasLessonToSearch())
        return;
    CFindTextDlg dlg(0, this);
    dlg.m_strFind = GetProposedFindText();
    if (dlg.m_strFind.IsEmpty())
        dlg.m_strFind = m_strLastFind;
    dlg.m_bMatchCase = m_bMatchCase;
    dlg.m_bWholeWords = m_bWholeWords;
    dlg.m_nDirection = 1;
    dlg.m_nContextLines = m_nContextLines;
    if (dlg.DoModal() != IDOK)
        return;
    // The choices are stored before the text is checked, so they survive an empty search. The
    // empty text is stored too, and Find Next will then ask for text.
    m_bMatchCase = dlg.m_bMatchCase;
    m_bWholeWords = dlg.m_bWholeWords;
    m_strLastFind = dlg.m_strFind;
    m_nContextLines = dlg.m_nContextLines;
    if (m_strLastFind.IsEmpty()) {
        Tell("Must Enter Text");
        return;
    }
    CKRFindResultDlg results(this);
    results.m_strSearch = m_strLastFind;
    results.m_pDoc = pDoc;
    results.m_nContextLines = m_nContextLines;
    results.m_pView = this;
    // The hits go straight into the dialog's own array, which is new and therefore empty, as the
    // count requires.
    if (CollectFindAllHits(m_strLastFind, m_bMatchCase, m_bWholeWords, results.m_arrHits) == 0) {
        Tell("Text Not Found");
        return;
    }
    results.DoModal();
    Invalidate(FALSE);
}

// The common step of the find commands: searches for m_strLastFind from the caret and selects the
// hit. The caller must have made sure of a document and a text, and does the scrolling and
// redrawing. On failure caret and selection stay as they were.
BOOL CTranscriptBrowserView::FindFromCaret(int bForward, int bCaretAtStartBackward)
{
    CTranscriptDoc* pDoc = GetDocument();
    CDocPosition hit = pDoc->FindTextA(m_posCaret, m_strLastFind, m_bMatchCase, m_bWholeWords, bForward);
    if (!pDoc->IsPosValid(hit))
        return FALSE;
    CDocPosition end = hit;
    pDoc->MovePosDownChars(end, m_strLastFind.GetLength(), 0);
    m_posSelStart = hit;
    m_posSelEnd = end;
    // The caret is also where the next search begins. Going forward it is placed after the hit;
    // going backward with the flag set it is placed before it, so that repeating the command moves
    // on.
    m_posCaret = (!bForward && bCaretAtStartBackward) ? hit : end;
    return TRUE;
}

void CTranscriptBrowserView::OnFind()
{
    if (!HasLessonToSearch())
        return;
    CFindTextDlg dlg(1, this);
    dlg.m_strFind = GetProposedFindText();
    if (dlg.m_strFind.IsEmpty())
        dlg.m_strFind = m_strLastFind;
    dlg.m_bMatchCase = m_bMatchCase;
    dlg.m_nDirection = m_nFindDirection;
    dlg.m_bWholeWords = m_bWholeWords;
    dlg.m_nContextLines = m_nContextLines;
    if (dlg.DoModal() != IDOK)
        return;
    m_bMatchCase = dlg.m_bMatchCase;
    m_bWholeWords = dlg.m_bWholeWords;
    // Any direction other than 0 is stored as 1, so the member holds just the two values passed on
    // as bForward.
    m_nFindDirection = dlg.m_nDirection == 0 ? 0 : 1;
    m_strLastFind = dlg.m_strFind;
    if (m_strLastFind.IsEmpty()) {
        Tell("Must Enter Text");
        return;
    }
    if (!FindFromCaret(m_nFindDirection, TRUE))
        return;
    CenterOnPosition(m_posCaret);
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnFindNextPrevious(int bForward)
{
    if (!HasLessonToSearch())
        return;
    if (m_strLastFind.IsEmpty()) {
        Tell("Must Enter Text");
        return;
    }
    // Remembered so that OnFindAgain continues in the direction last used.
    m_nFindDirection = bForward;
    if (!FindFromCaret(bForward, TRUE))
        return;
    CenterOnPosition(m_posCaret);
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnFindNext() { OnFindNextPrevious(1); }

void CTranscriptBrowserView::OnFindPrevious() { OnFindNextPrevious(0); }

void CTranscriptBrowserView::OnFindAgain()
{
    CTranscriptDoc* pDoc = GetDocument();
    // The order of the tests matters: FindFromCaret uses the document without checking it, so it
    // must come after the null test.
    if (pDoc == nullptr || m_strLastFind.IsEmpty() || !FindFromCaret(m_nFindDirection, TRUE)) {
        m_posMarkStart.Reset();
        m_posMarkEnd.Reset();
        Invalidate(FALSE);
        Tell("The text was not found");
        return;
    }
    SendStenoWindowLink();
    CenterOnPosition(m_posCaret);
    // The highlight runs from the caret over the text's length, onto the next line when the text
    // is longer than what the caret's line holds after the caret.
    m_posMarkStart = m_posMarkEnd = m_posCaret;
    const int nLength = m_strLastFind.GetLength();
    const int nRemaining = pDoc->GetLineTextLength(m_posCaret) - m_posCaret.Col();
    if (nLength > nRemaining) {
        CDocPosition next = m_posCaret;
        next.Col() = 0;
        if (pDoc->MovePosDownLines(next, 1) == 1) {
            next.Col() = nLength - nRemaining - 1;
            m_posMarkEnd = next;
        } else {
            pDoc->MovePosEndOfLine(m_posMarkEnd);
        }
    } else {
        m_posMarkEnd.Col() += nLength;
    }
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnFindInContext()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!HasLessonToSearch())
        return;
    CAppProfile* profile = AfxGetAppProfile();
    CBooleanFindDlg dlg(this);
    dlg.m_strPrimary = GetProposedFindText();
    // The line distance comes from the profile, 3 when none is stored, and is written back after
    // OK. The case and whole-word choices apply to this search alone and are not copied to the
    // view.
    dlg.m_nLines = static_cast<int>(profile->GetProfileInt("Searching", "Boolean Lines", 3));
    dlg.m_bMatchCase = m_bMatchCase;
    dlg.m_bWholeWords = m_bWholeWords;
    if (dlg.DoModal() != IDOK)
        return;
    profile->WriteProfileInt("Searching", "Boolean Lines", dlg.m_nLines);
    CKRFindResultDlg results(this);
    AfxGetUI()->BeginWaitCursor();
    CollectContextHits(dlg.m_strPrimary, dlg.m_strContext, dlg.m_nLines, dlg.m_bMatchCase, dlg.m_bWholeWords,
                       results.m_arrHits);
    // The wait cursor ends before the message box or the result dialog appears, as both wait for
    // the user.
    AfxGetUI()->EndWaitCursor();
    if (results.m_arrHits.GetSize() == 0) {
        Tell("Text Not Found");
        return;
    }
    results.m_nContextLines = dlg.m_nLines;
    results.m_strSearch = dlg.m_strPrimary;
    results.m_pDoc = pDoc;
    results.m_pView = this;
    results.DoModal();
    Invalidate(FALSE);
}

// Returns the index of the first stroke at or after the time within the given hour, or the number
// of strokes when no stroke has that hour. It reads forward and expects times to rise. With
// strokes at 10:05:10, 10:05:40 and 10:07:02, a search for 10:05:20 gives index 1.
int CTranscriptBrowserView::FindStrokeByTime(CTranscriptDoc* pDoc, int nHour, int nMinute, int nSecond)
{
    const int n = pDoc->GetNumStrokes();
    int i = 0;
    while (i < n && pDoc->GetStroke(i).GetTimeStamp().GetHour() != nHour)
        ++i;
    if (i >= n)
        return n;
    while (i < n && pDoc->GetStroke(i).GetTimeStamp().GetMinute() < nMinute)
        ++i;
    // Seconds count only when the minute itself was found. For 10:06:30 in that example the scan
    // stops at 10:07:02, which is already later, and its seconds must not be compared.
    if (i < n && pDoc->GetStroke(i).GetTimeStamp().GetMinute() == nMinute) {
        while (i < n && pDoc->GetStroke(i).GetTimeStamp().GetSecond() < nSecond)
            ++i;
    }
    return i;
}

void CTranscriptBrowserView::OnFindTime()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    // Starts at -1 so that a lookup that sets nothing can be recognised; stroke 0 then supplies
    // the time first shown in the dialog.
    int nFirst = -1, nCount = 0;
    pDoc->FindStenoLinkInfo(m_posCaret, 1, nFirst, nCount);
    if (nFirst < 0)
        nFirst = 0;
    CFindTimeDlg dlg(this);
    // A lesson without strokes has no stroke 0 to read, hence the range check.
    dlg.m_time = nFirst < pDoc->GetNumStrokes() ? pDoc->GetStroke(nFirst).GetTimeStamp() : CTime32::GetTickCount();
    if (dlg.DoModal() != IDOK)
        return;
    const int i = FindStrokeByTime(pDoc, dlg.m_time.GetHour(), dlg.m_time.GetMinute(), dlg.m_time.GetSecond());
    if (i >= pDoc->GetNumStrokes()) {
        // Past the last stroke: the end of the lesson (there is no stroke i to select).
        pDoc->MovePosEndOfDoc(m_posCaret);
        m_posSelStart = m_posSelEnd = m_posCaret;
        ScrollIntoView(m_posCaret, 0);
        Invalidate(FALSE);
        return;
    }
    // The view sends itself the link hint with the stroke as first, last and current, so the move
    // is made by the OnUpdate code that handles such hints.
    CHintUpdateEditWindowLink hint(i, i, i);
    OnUpdate(this, WREN_HINT_EDIT_WINDOW_LINK, &hint);
}

void CTranscriptBrowserView::OnGoToPage()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    CFindPageDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.m_nPage < 1 || dlg.m_nLine < 1) {
        Tell("Page and Line Numbers must be greater than zero");
        return;
    }
    CString wanted;
    wanted.Format("%d", dlg.m_nPage);
    // The number typed is the printed page number, which need not equal the page's index; a
    // negative result means that no page carries it.
    const int nPage = pDoc->GetPageFromPrintPage(wanted);
    if (nPage < 0) {
        Tell("Invalid page number");
        return;
    }
    const CTessPageProp prop = pDoc->GetPageProp(nPage);
    if (dlg.m_nLine > prop.GetLinesPerPage()) {
        Tell("Invalid Line Number");
        return;
    }
    CDocPosition pos(nPage, dlg.m_nLine - prop.GetTextStartLine(), 0);
    // A line the page does not hold ends on the page's last line.
    if (!pDoc->IsPosValid(pos)) {
        const int nLines = pDoc->GetPageNumLines(nPage);
        pos = CDocPosition(nPage, nLines > 0 ? std::min(std::max(pos.Line(), 0), nLines - 1) : 0, 0);
    }
    m_posCaret = m_posSelStart = m_posSelEnd = pos;
    ScrollIntoView(m_posCaret, 0);
    SendStenoWindowLink();
    Invalidate(FALSE);
}
