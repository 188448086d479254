// The transcript view's print loop: page lists and ranges, the print kinds, duplex halves and
// the copies, over the framework's printer contexts.
#include "TranscriptView.h"
#include "TessPrintDlg.h"
#include "layout/PageFit.h"

#include "afx/profile.h"
#include "storage/TranscriptIndexer.h"
#include "ui/frame.h"
#include "ui/print.h"
#include "ui/printer.h"
#include "ui/qtui.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

namespace {

// Stands for an open end: OnPrint sets it as the maximum page once a range is done, and the loop
// in OnFilePrint gives it special treatment when it works out its stop page.
constexpr UINT kUnknownPage = 0xFFFF;

ITranscriptViewHost* ViewHost()
{
    // Null when there is no main window or it does not implement the interface, so callers test
    // the result.
    return dynamic_cast<ITranscriptViewHost*>(AfxGetMainWnd());
}

// The page list the user typed when the dialog was asked for pages, else strAll.
CString DialogRangeText(const CPrintInfo* pInfo, const CString& strAll)
{
    // Both conditions are needed: the flags say that pages were chosen, and only a CTessPrintDlg
    // can hand over the typed list.
    const CPrintDialog* pPD = pInfo->m_pPD;
    if (pPD && (pPD->m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)) != 0)
        if (const auto* pTess = dynamic_cast<const CTessPrintDlg*>(pPD))
            return pTess->GetPageRange();
    return strAll;
}

CString AllPages(int nLast)
{
    CString text;
    // An empty document gives "1-0".
    text.Format("1-%d", nLast);
    return text;
}

int32_t RangeEnd(int v)
{
    // Negative ends become 0.
    return v < 0 ? 0 : v;
}

UINT ClampPage(UINT v, UINT nMin, UINT nMax)
{
    if (v < nMin)
        return nMin;
    // When nMax lies below nMin the minimum wins: ClampPage(5, 1, 0) returns 1.
    if (v > nMax)
        return std::max(nMin, nMax);
    return v;
}

}  // namespace

int CTranscriptView::GetLogicalPagesPerSheet() const
{
    // The kinds that return more than 1 here are listed again in BuildLogicalPageArray and
    // OnPreparePrinting, so a new multi-up kind has to be added there too.
    switch (m_nPrintKind)
    {
    case 1:
        return 4;
    case 3:
    case 5:
        return 2;
    default:
        return 1;
    }
}

int CTranscriptView::FitPagesToPrintedRows(CTranscriptDoc* pDoc)
{
    // A null pDoc means the view's own document. Another document can be fitted as well, but then
    // the view's caret, selection and visible range are left alone.
    CTranscriptDoc* pOwn = GetDocument();
    if (pDoc == nullptr)
        pDoc = pOwn;
    if (pDoc == nullptr)
        return 0;
    CDC dc;
    // Without a printer the rows cannot be measured, so the fit goes by the paragraph styles
    // alone.
    if (!AfxCreatePrinterDC(dc))
        return TessFitPagesToStyles(pDoc);
    dc.SetMapMode(MM_TWIPS);
    // The view's positions by line of the document: the fit moves whole lines between pages.
    CDocPosition* const kept[] = {&m_posCaret, &m_posSelStart, &m_posSelEnd, &m_posTop, &m_posBottom};
    // Page and line numbers shift when the fit moves lines, but a line's number within the
    // document does not. Positions that are not valid are marked -1 and not touched afterwards.
    int lines[std::size(kept)] = {};
    if (pDoc == pOwn)
        for (size_t i = 0; i < std::size(kept); ++i)
            lines[i] = pDoc->IsPosValid(*kept[i]) ? pDoc->GetDocLine(*kept[i]) : -1;
    // GetDocument and the view methods that use it work on m_pDocument, so it points to pDoc while
    // rows are measured. It has to be put back on every way out, including the exception path
    // below.
    CDocument* pKeep = m_pDocument;
    m_pDocument = pDoc;
    int nAdded = 0;
    try
    {
        nAdded = TessFitPagesToStyles(pDoc, [&](const CDocPosition& pos) {
            // A line's height is its spacing times the rows it prints on, each taken as at least
            // 1: double spacing on a line that wraps into three rows counts 6.
            CDocPosition at = pos;
            const int nSpacing = std::max(1, pDoc->GetLineSpacing(at));
            return nSpacing * static_cast<int>(std::max<size_t>(1, GetPrintedRows(&dc, pos).size()));
        });
    }
    catch (...)
    {
        m_pDocument = pKeep;
        throw;
    }
    m_pDocument = pKeep;
    if (nAdded > 0 && pDoc == pOwn)
        for (size_t i = 0; i < std::size(kept); ++i)
            if (lines[i] >= 0)
            {
                // The column is saved around the call and set again, so that only page and line
                // change.
                const int nCol = kept[i]->Col();
                pDoc->SetPosToDocLine(*kept[i], lines[i]);
                kept[i]->Col() = nCol;
            }
    return nAdded;
}

int CTranscriptView::BreakLinesAtPrintedRows(CTranscriptDoc* pDoc)
{
    if (pDoc == nullptr)
        return 0;
    // Without a document or a printer nothing is broken and the result is 0.
    CDC dc;
    if (!AfxCreatePrinterDC(dc))
        return 0;
    dc.SetMapMode(MM_TWIPS);
    CDocument* pKeep = m_pDocument;
    m_pDocument = pDoc;
    // Puts the view's document back on any exit, an exception included, since the measuring below
    // runs with pDoc in its place.
    struct Restore
    {
        CDocument*& r;
        CDocument* v;
        ~Restore() { r = v; }
    } restore{m_pDocument, pKeep};
    int nAdded = 0;
    for (int p = 0; p < pDoc->GetNumPages(); ++p)
        for (int l = 0; l < pDoc->GetPageNumLines(p); ++l)
        {
            CDocPosition pos(p, l, 0);
            const std::vector<PrintedRow> rows = GetPrintedRows(&dc, pos);
            if (rows.size() < 2)
                continue;
            const short nStyle = pDoc->GetLineParaPropID(pos);
            // The last row first: each goes into a line of its own after the line.
            for (size_t r = rows.size() - 1; r > 0; --r)
            {
                // Rows after r are already cut off, so the line now ends with row r. With rows
                // starting at 0, 40 and 75 in a line of 100 characters, the first turn moves the
                // last 25 and the second the last 35, leaving 40.
                CTessString piece = pDoc->CopyLine(pos).Right(pDoc->LineGetTextLength(pos) - rows[r].nFrom);
                pDoc->LineDeleteCharsFromEnd(pos, pDoc->LineGetTextLength(pos) - rows[r].nFrom);
                piece.SetParagraph(0, nStyle);
                // Each piece goes directly below the original line and pushes the earlier ones
                // down, so the rows end up in reading order.
                CDocPosition at(p, l + 1, 0);
                pDoc->InsertLine(at, piece);
                ++nAdded;
            }
            // Steps over the lines just inserted; they already fit, and the loop's own increment
            // then reaches the next original line.
            l += static_cast<int>(rows.size()) - 1;
        }
    return nAdded;
}

void CTranscriptView::ParseRange(CString strRange, CPageRangeArray* pRanges, CPrintInfo* pInfo)
{
    // The ranges are appended to pRanges. For the multi-up kinds the next call replaces them with
    // a range of sheets.
    for (const TessPageRange& r : TessParsePageRanges(strRange))
        pRanges->Add(tagPAGERANGE{RangeEnd(r.nFirst), RangeEnd(r.nLast)});
    BuildLogicalPageArray(pRanges, pInfo);
}

void CTranscriptView::BuildLogicalPageArray(CPageRangeArray* pRanges, CPrintInfo* pInfo)
{
    // Cleared before any return, so the list of an earlier job cannot leak into this one. A
    // preview leaves it empty and keeps the ranges as they are.
    m_arrLogicalPages.RemoveAll();
    if (pInfo && pInfo->m_bPreview)
        return;
    const int nPerSheet = GetLogicalPagesPerSheet();
    if (m_nPrintKind != 1 && m_nPrintKind != 3 && m_nPrintKind != 5)
        return;
    // Pages outside the document name no logical page (and a huge typed range costs nothing).
    const CTranscriptDoc* pDoc = GetDocument();
    const int nLast = pDoc ? pDoc->GetNumPages() : 0;
    for (INT_PTR i = 0; i < pRanges->GetSize(); ++i)
    {
        const tagPAGERANGE r = pRanges->GetAt(i);
        // Page 0 is raised to 1, the end is cut to the document, and a range whose end lies before
        // its start adds nothing.
        const int nFirst = std::max<int>(r.nFirstPage, 1);
        const int nTo = std::min<int>(r.nLastPage, nLast);
        for (int page = nFirst; page <= nTo; ++page)
            m_arrLogicalPages.Add(page);
    }
    // When no page is left the typed ranges stay in place.
    if (m_arrLogicalPages.GetSize() == 0)
        return;
    // Rounded up, so a partly filled last sheet counts. From here on the range counts sheets, not
    // transcript pages: "1-4,1-4" in a document of 4 pages lists 8 logical pages, which at two to
    // a sheet makes the range 1-4.
    const int32_t nSheets = static_cast<int32_t>((m_arrLogicalPages.GetSize() + nPerSheet - 1) / nPerSheet);
    pRanges->RemoveAll();
    pRanges->Add(tagPAGERANGE{1, nSheets});
}

BOOL CTranscriptView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // The order below matters. Pages are fitted first, then the index is built and counted, and
    // only then is the dialog made, because its page list depends on both counts. The chosen
    // ranges are read after the dialog closes, and the duplex question comes last.
    const int bAllowDuplex = static_cast<int>(AfxGetAppProfile()->GetProfileInt("GeneralOptions", "AllowDuplexPrinting", 0));
    CTranscriptDoc* pDoc = GetDocument();
    // Pages hold what they print (the document may have changed since it was laid out), so the
    // page numbers the dialog offers are those the sheets get.
    if (pDoc && m_nPrintKind != 7 && FitPagesToPrintedRows() > 0)
        pDoc->UpdateAllViews(nullptr);
    const int nPages = pDoc ? pDoc->GetNumPages() : 0;
    // The index is made before the dialog, so that the dialog offers the pages it takes; an
    // index without a word is said so, and the transcript's pages print instead.
    int nIndexPages = 0;
    if (m_nPrintKind == 2 || m_nPrintKind == 8)
    {
        // Without an indexer the index kinds cannot print at all.
        if (m_pIndexer == nullptr)
            return FALSE;
        {
            CWaitCursor wait;
            if (!m_bMultiIndex)
                m_pIndexer->CreateIndex("");
            if (BeginIndexWalk())
            {
                CDC dc;
                if (AfxCreatePrinterDC(dc))
                {
                    // The index is counted with the DC set up as for a printed page, but without a
                    // print info because no job exists yet.
                    OnPrepareDC(&dc, nullptr);
                    nIndexPages = CountIndexPages(&dc);
                }
                else
                    nIndexPages = std::max(1, nPages);
            }
        }
        // Zero means there was no index to walk or no page in it. A missing printer does not end
        // up here, as the count is then estimated from the transcript's pages and is at least 1.
        if (nIndexPages == 0)
        {
            const CString strEmpty = "No word of this transcript goes into its index (numbers and the excluded "
                                     "words and pages are left out): the index is empty.";
            if (m_nPrintKind == 8)
                AfxMessageBox(strEmpty + "\n\nThe transcript's pages print without it.", MB_OK | MB_ICONINFORMATION);
            else if (AfxMessageBox(strEmpty + (pInfo->m_bPreview ? "\n\nPreview the transcript's pages instead?"
                                                                  : "\n\nPrint the transcript's pages instead?"),
                                   MB_YESNO | MB_ICONQUESTION) != IDYES)
            {
                m_pIndexer->CloseIndex();
                return FALSE;
            }
            // The index is closed here and the kind becomes 0, so the rest of the method, and
            // later OnEndPrinting, treat the job as plain transcript pages.
            m_pIndexer->CloseIndex();
            m_nPrintKind = 0;
        }
    }

    auto* pDlg = new CTessPrintDlg(FALSE, PD_PAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE,
                                   nullptr);
    // A printer already chosen for the job (the command line's) stays with the new dialog.
    if (CPrintDialog* pOld = pInfo->m_pPD; pOld && pOld->m_pd.hDC)
    {
        // The handle is moved rather than copied, so the old dialog no longer holds it when it is
        // deleted below.
        pDlg->m_pd.hDC = std::exchange(pOld->m_pd.hDC, nullptr);
        pDlg->m_pd.devMode = pOld->m_pd.devMode;
        pDlg->m_pd.bDevMode = pOld->m_pd.bDevMode;
    }
    delete pInfo->m_pPD;
    pInfo->m_pPD = pDlg;
    CString strAll = AllPages(nPages);
    pDlg->SetPageRange(strAll);
    if (!pInfo->m_bDirect)
    {
        // For jobs that show the dialog, copies and collating are left to the loops in OnFilePrint
        // instead of the driver, with collating preset.
        pDlg->m_pd.Flags &= ~PD_USEDEVMODECOPIESANDCOLLATE;
        pDlg->m_pd.Flags |= PD_COLLATE;
    }
    pInfo->SetMinPage(1);
    // The pages a list may name: a context list (7) and the caret's page (4) have their own.
    const int nJobPages = m_nPrintKind == 2 ? nIndexPages : m_nPrintKind == 8 ? nPages + nIndexPages : nPages;
    // Kept for OnFilePrint, which uses it to recognise a range that reaches the last index page.
    m_nJobPages = nJobPages;
    if (m_nPrintKind != 4 && m_nPrintKind != 7)
        pDlg->m_nDocumentPages = nJobPages;
    // The page list counts transcript pages whatever a sheet holds; the note follows the list
    // as it is typed.
    if (const int nPerSheet = GetLogicalPagesPerSheet(); nPerSheet > 1 && nPages > 0)
    {
        // The counts are captured by value because the dialog keeps this function and calls it
        // after the block has ended.
        const auto note = [nPages, nPerSheet](const CString& strList) {
            CString list = strList;
            const int n = TessCheckPageList(list) == TessPageListCheck::Valid
                              ? static_cast<int>(TessExpandPageList(list, nPages).size())
                              : 0;
            CString text;
            if (n == 0)
            {
                text.Format("Page numbers count transcript pages, %d to a sheet.", nPerSheet);
                return text;
            }
            // Rounded up: 5 pages at 4 to a sheet are announced as 2 sheets.
            const int nSheets = (n + nPerSheet - 1) / nPerSheet;
            text.Format("Page numbers count transcript pages: %d %s on %d sheet%s, %d to a sheet.", n,
                        n == 1 ? "page prints" : "pages print", nSheets, nSheets == 1 ? "" : "s", nPerSheet);
            return text;
        };
        pDlg->m_strPageNote = note(AllPages(nPages));
        pDlg->m_pageNoteFor = note;
    }
    else if (m_nPrintKind == 8 && nPages > 0)
        pDlg->m_strPageNote.Format("Pages 1-%d are the transcript; the word index follows on pages %d-%d.", nPages,
                                   nPages + 1, nPages + nIndexPages);

    // Counted from 0, while print pages count from 1; hence the + 1 where a preview opens.
    const int nCaretPage = m_posCaret.Page();
    BOOL bResult = TRUE;
    bool bParse = false;
    switch (m_nPrintKind)
    {
    case 0:
    case 6:
    case 1:
    case 3:
    case 5:
    {
        const int nPerSheet = GetLogicalPagesPerSheet();
        // The maximum counts sheets: 10 pages at 4 to a sheet give 3.
        pInfo->SetMaxPage(static_cast<UINT>((nPages + nPerSheet - 1) / nPerSheet));
        if (pInfo->m_bPreview)
            pInfo->m_nCurPage = static_cast<UINT>(nCaretPage + 1);
        bResult = DoPreparePrinting(pInfo);
        bParse = true;
        break;
    }
    case 8:
    case 2:
        pInfo->SetMaxPage(static_cast<UINT>(nJobPages));
        if (pInfo->m_bPreview)
            pInfo->m_nCurPage = 1;
        // Replaces the transcript's range set above, so that the index pages are offered as well.
        strAll = AllPages(nJobPages);
        pDlg->SetPageRange(strAll);
        bResult = DoPreparePrinting(pInfo);
        bParse = true;
        break;
    case 4:
        pInfo->m_nCurPage = 1;
        bResult = DoPreparePrinting(pInfo);
        // The single page counts as already reached, and no page list is read for this kind.
        m_nLogicalPage = 1;
        break;
    default:
        break;
    }

    if (bParse && bResult)
    {
        CPageRangeArray ranges;
        ParseRange(DialogRangeText(pInfo, strAll), &ranges, pInfo);
        // The dialog was accepted but its text holds no range, so the job is ended by an exception
        // rather than by printing everything.
        if (ranges.GetSize() == 0)
            AfxThrowInvalidArgException();
        // Every sheet of the chosen logical pages prints, a page named twice too.
        if (m_arrLogicalPages.GetSize() > 0 && static_cast<UINT>(ranges[0].nLastPage) > pInfo->GetMaxPage())
            pInfo->SetMaxPage(static_cast<UINT>(ranges[0].nLastPage));
        // Only the first range is taken up here; OnFilePrint sets these fields again for each
        // range. The logical page is the number of pages already done, so a range from 5 begins
        // with 4.
        m_nRangeTo = static_cast<int>(ranges[0].nLastPage);
        m_nRangeFrom = static_cast<int>(ranges[0].nFirstPage);
        m_nLogicalPage = m_nRangeFrom - 1;
        if (pInfo->m_bPreview && (m_nPrintKind == 1 || m_nPrintKind == 3 || m_nPrintKind == 5))
            pInfo->m_nCurPage = static_cast<UINT>(nCaretPage / GetLogicalPagesPerSheet() + 1);
    }

    if (bResult && (m_nPrintKind == 2 || m_nPrintKind == 8))
    {
        // Counting the pages above used the walk, so it starts over for the job itself.
        m_indexWalk = TessIndexWalk();
        if (!pInfo->m_bPreview)
        {
            // The pages are laid out afresh on the printer chosen (the loop prints a range that
            // reaches the last page to the end of the words, however many pages it takes).
            m_indexPageStarts.clear();
            m_bIndexPagesComplete = false;
        }
    }

    // Mode 1 prints the fronts and mode 2 the backs. After a job of fronts the question opens on
    // the backs. Cancelling it cancels the job, and any job that is not asked falls back to mode
    // 0.
    if (bAllowDuplex && !pInfo->m_bPreview && m_nPrintKind != 4 && bResult)
    {
        CPrintDuplexOperationDlg dlg;
        dlg.m_nDuplexMode = m_nDuplexMode == 1 ? 2 : 0;
        if (dlg.DoModal() == IDOK)
            m_nDuplexMode = std::clamp(dlg.m_nDuplexMode, 0, 2);
        else
            bResult = FALSE;
    }
    else
        m_nDuplexMode = 0;
    return bResult;
}

void CTranscriptView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // Paired with RestoreBookmarkView in OnEndPrinting, so every start of printing must be
    // followed by that call, also when the job fails.
    if (!m_bMultiIndex)
        if (ITranscriptViewHost* pHost = ViewHost())
            pHost->SuspendBookmarkView();
    m_indexWalk = TessIndexWalk();
    InitDrawing();
    const bool bBacks = m_nDuplexMode == 2;
    const int nPages = GetDocument() ? GetDocument()->GetNumPages() : 0;
    switch (m_nPrintKind)
    {
    case 0:
    case 4:
    case 6:
        break;
    case 1:
    case 3:
    case 5:
        // The front of the first sheet is skipped; the end test counts sheets.
        if (bBacks)
            m_nLogicalPage += 1;
        break;
    case 2:
    case 8:
        if (bBacks && (m_nPrintKind == 2 || static_cast<int>(pInfo->m_nCurPage) > nPages))
        {
            // When backs are printed, the first index page belongs to a front already printed. It
            // is walked past here so that the first sheet starts with the second page. No page has
            // begun yet, so the DC has to be prepared first.
            OnPrepareDC(pDC, nullptr);
            PrintIndexPage(pDC, pInfo, pDC, 1);
            m_nLogicalPage += 1;
        }
        break;
    default:
        CView::OnBeginPrinting(pDC, pInfo);
        break;
    }
}

void CTranscriptView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    const CTranscriptDoc* pDoc = GetDocument();
    // The current page number is used as a transcript page only while it lies within the document;
    // index pages beyond it skip this.
    if (pDoc && pInfo->m_nCurPage >= 1 && static_cast<int>(pInfo->m_nCurPage) <= pDoc->GetNumPages())
        InitDrawingRedaction(CDocPosition(static_cast<int>(pInfo->m_nCurPage) - 1, 0, 0));
    // Printed before the content, so the text lies over it.
    PrintWatermark(pDC, pDC);
    OnPrintContent(pDC, pInfo, pDC);
    // Transcript pages (kinds 0 and 6) do not advance the logical page, so the end test would
    // stop a later range that ends below the first one's start ("9,2,3" would lose page 3).
    const bool bCountsPages = m_nPrintKind != 0 && m_nPrintKind != 6;
    // The logical page was advanced by OnPrintContent, so reaching the end of the range here means
    // that its last page has just been printed.
    if (bCountsPages && static_cast<unsigned>(m_nLogicalPage) >= static_cast<unsigned>(m_nRangeTo))
    {
        pInfo->m_bContinuePrinting = FALSE;
        if (!pInfo->m_bPreview)
            pInfo->SetMaxPage(kUnknownPage);
    }
}

void CTranscriptView::OnPrintContent(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC)
{
    // Fronts and backs share the caller's page loop by moving m_nCurPage an extra step: fronts
    // after printing, backs before. For range 1-5 the fronts are 1, 3 and 5 and the backs 2 and 4;
    // the next back would be 6, which is past the range and ends it.
    const bool bFronts = m_nDuplexMode == 1;
    const bool bBacks = m_nDuplexMode == 2;
    const int nPages = GetDocument() ? GetDocument()->GetNumPages() : 0;
    switch (m_nPrintKind)
    {
    case 0:
    case 6:
    case 1:
    case 3:
    case 5:
    {
        // Backs stop before passing the range being printed (and the document).
        UINT nLast = static_cast<UINT>(m_nRangeTo);
        // For plain transcript pages the range may reach past the document, so the maximum page
        // limits it too.
        if (m_nPrintKind == 0 || m_nPrintKind == 6)
            nLast = std::min(nLast, pInfo->GetMaxPage());
        if (bBacks)
        {
            ++pInfo->m_nCurPage;
            if (pInfo->m_nCurPage > nLast)
            {
                pInfo->m_bContinuePrinting = FALSE;
                return;
            }
        }
        if (m_nPrintKind == 1)
            PrintReducedPage(pDC, pInfo, pAttribDC);
        else if (m_nPrintKind == 3)
            PrintMargentPage(pDC, pInfo, pAttribDC);
        else if (m_nPrintKind == 5)
            PrintLanReducedPage(pDC, pInfo, pAttribDC);
        else
            PrintTranscriptPage(pDC, pInfo, pAttribDC);
        if (bFronts)
            ++pInfo->m_nCurPage;
        break;
    }
    case 2:
    case 8:
        // Kind 8 prints transcript pages up to nPages and index pages after them. In this part the
        // logical page moves along with m_nCurPage, so that the end test in OnPrint holds across
        // both.
        if (m_nPrintKind == 8 && static_cast<int>(pInfo->m_nCurPage) <= nPages)
        {
            if (bBacks)
            {
                ++pInfo->m_nCurPage;
                ++m_nLogicalPage;
            }
            // A back past the last transcript page has nothing to print on it.
            if (static_cast<int>(pInfo->m_nCurPage) <= nPages)
                PrintTranscriptPage(pDC, pInfo, pAttribDC);
            ++m_nLogicalPage;
            if (bFronts)
            {
                ++pInfo->m_nCurPage;
                ++m_nLogicalPage;
            }
            break;
        }
        PrintIndexPage(pDC, pInfo, pAttribDC, 0);
        if (m_nDuplexMode != 0)
        {
            // In duplex each sheet uses up two index pages, but only the first call prints this
            // pass's side. The second, with 1 as its last argument, takes the walk over the other
            // side, and the logical page advances by 2 to match.
            PrintIndexPage(pAttribDC, pInfo, pAttribDC, 1);
            m_nLogicalPage += 2;
        }
        else
            m_nLogicalPage += 1;
        break;
    case 4:
        pInfo->m_nCurPage = 1;
        PrintTranscriptPage(pDC, pInfo, pAttribDC);
        break;
    case 7:
        PrintContextPage(pDC, pInfo, pAttribDC);
        break;
    default:
        break;
    }
}

void CTranscriptView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // Closes the index and drops its words and page starts, so that the next job builds its own.
    // An index found empty was closed in OnPreparePrinting and its kind changed to 0, so it is not
    // closed twice.
    if ((m_nPrintKind == 2 || m_nPrintKind == 8) && m_pIndexer)
    {
        m_pIndexer->CloseIndex();
        m_indexWords.clear();
        m_indexPageStarts.clear();
        m_bIndexPagesComplete = false;
    }
    if (!m_bMultiIndex)
        if (ITranscriptViewHost* pHost = ViewHost())
            pHost->RestoreBookmarkView();
    CView::OnEndPrinting(pDC, pInfo);
}

void CTranscriptView::OnFilePrint()
{
    CPrintInfo printInfo;
    CWaitCursor wait;
    // Prepares the job, opens the document on the printer, prints every range with its copies and
    // then ends or aborts the document. Any return before OnBeginPrinting has nothing to undo;
    // after it, each way out must call OnEndPrinting and detach the DC.
    if (!AfxPrepareCommandLinePrinter(m_nCurrentCommand, &printInfo))
        return;
    // The direct command prints on the printer already chosen, without the dialog.
    printInfo.m_bDirect = m_bPrintDirect || m_nCurrentCommand == ID_FILE_PRINT_DIRECT;
    if (!OnPreparePrinting(&printInfo))
        return;
    CPrintDialog* pd = printInfo.m_pPD;
    if (pd->m_pd.hDC == nullptr)
    {
        AfxReportPrintFailure(nullptr);
        return;
    }

    // A printer that writes files and names none asks for the file now.
    CString strOutput;
    if (!AfxChoosePrintOutputFile(CDC::FromHandle(pd->m_pd.hDC), m_pDocument ? m_pDocument->GetTitle() : CString(),
                                  strOutput))
        return;

    CString strTitle;
    if (m_pDocument)
        strTitle = m_pDocument->GetTitle();
    else if (CWnd* pMain = AfxGetMainWnd())
        pMain->GetWindowText(strTitle);
    // Job names are cut to 31 characters.
    if (strTitle.GetLength() > 31)
        strTitle = strTitle.Left(31);
    DOCINFO docInfo;
    docInfo.cbSize = 20;
    docInfo.lpszDocName = strTitle;
    docInfo.lpszOutput = strOutput.IsEmpty() ? nullptr : strOutput.GetString();

    CDC dcPrint;
    // The handle still belongs to the print dialog. It is detached on every exit below, because
    // the CDC destructor would otherwise delete it.
    dcPrint.Attach(pd->m_pd.hDC);
    dcPrint.SetPrinting(TRUE);
    OnBeginPrinting(&dcPrint, &printInfo);
    CAfxPrintingDisablesMainWindow disabled;
    printInfo.m_nJobNumber = dcPrint.StartDoc(&docInfo);
    if (printInfo.m_nJobNumber == SP_ERROR)
    {
        disabled.Enable();
        // Undoes OnBeginPrinting although no page was printed: the index is closed and the
        // bookmark view comes back.
        OnEndPrinting(&dcPrint, &printInfo);
        AfxReportPrintFailure(&dcPrint);
        dcPrint.Detach();
        return;
    }

    const int nPages = GetDocument() ? GetDocument()->GetNumPages() : 0;
    // A context list has its own number of sheets, set by the deriving view.
    const bool bIndex = m_nPrintKind == 2 || m_nPrintKind == 8;
    // Used as the whole range when the dialog gave no page list; for the index kinds it includes
    // the index pages.
    const int nAll = bIndex ? m_nJobPages : m_nPrintKind == 7 ? static_cast<int>(printInfo.GetMaxPage()) : nPages;
    const CString strRange = DialogRangeText(&printInfo, AllPages(nAll));
    CPageRangeArray ranges;
    // Parsed again because OnPreparePrinting kept only the first range, while all of them print
    // here.
    ParseRange(strRange, &ranges, &printInfo);

    BOOL bError = FALSE;
    // A direct job keeps the flag that leaves copies to the driver, so the loops below must not
    // multiply them.
    if (printInfo.m_bDirect)
        pd->m_pd.nCopies = 1;
    const UINT nCopies = pd->m_pd.nCopies;
    const BOOL bCollate = (pd->m_pd.Flags & PD_COLLATE) != 0;
    CString strPageFormat;
    strPageFormat.LoadString(AFX_IDS_PRINTPAGENUM);

    // One printing of the current page; FALSE when the printer failed.
    auto printSheet = [&]() -> BOOL {
        // The printable area in pixels, turned into logical units under the mapping mode in force
        // at that moment.
        printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
        dcPrint.DPtoLP(&printInfo.m_rectDraw);
        if (dcPrint.StartPage() < 0)
            return FALSE;
        // The loops have already called this once to learn whether to go on; this second call sets
        // the DC up for the page that StartPage has just opened.
        OnPrepareDC(&dcPrint, &printInfo);
        OnPrint(&dcPrint, &printInfo);
        return dcPrint.EndPage() >= 0;
    };
    auto status = [&]() {
        CString text;
        text.Format(strPageFormat, printInfo.m_nCurPage);
        AfxGetUI()->SetStatusText(text);
    };

    for (INT_PTR r = 0; r < ranges.GetSize() && !bError; ++r)
    {
        m_nRangeTo = static_cast<int>(ranges[r].nLastPage);
        m_nRangeFrom = static_cast<int>(ranges[r].nFirstPage);
        // The previous range ended by clearing this, so without the reset nothing after the first
        // range would print.
        printInfo.m_bContinuePrinting = TRUE;
        const UINT nMin = printInfo.GetMinPage();
        UINT nMax = printInfo.GetMaxPage();
        // The index's pages were counted on the printer the dialog opened with: a range that
        // reaches the last of them goes on to the end of the words on the printer chosen.
        if (bIndex && ranges[r].nFirstPage <= ranges[r].nLastPage && ranges[r].nLastPage >= m_nJobPages)
        {
            // The end is left open, and the loop stops when m_bContinuePrinting is cleared instead
            // of at a page number. With 10 transcript and 4 estimated index pages, "12-14"
            // qualifies and "11-13" does not.
            m_nRangeTo = INT_MAX;
            nMax = kUnknownPage - 1;
            printInfo.SetMaxPage(nMax);
        }
        // Pages outside the limits are pulled to the nearest valid one, so "20-30" in a document
        // of 10 pages prints page 10.
        const UINT nFrom = ClampPage(static_cast<UINT>(ranges[r].nFirstPage), nMin, nMax);
        const UINT nTo = m_nRangeTo == INT_MAX ? nMax : ClampPage(static_cast<UINT>(ranges[r].nLastPage), nMin, nMax);
        // A later range of index pages counts its pages from its own first one.
        if (bIndex && r > 0)
            m_nLogicalPage = static_cast<int>(nFrom) - 1 + (m_nDuplexMode == 2 ? 1 : 0);
        const int nStep = nTo < nFrom ? -1 : 1;
        // The stop page is exclusive: range 2-5 stops at 6.
        const UINT nStop = nTo == kUnknownPage ? kUnknownPage : nTo + nStep;

        // Kind 1 prints in whole passes even when collating is off.
        if (!bCollate && m_nPrintKind != 1)
        {
            // Each page copy-count times in a row.
            for (printInfo.m_nCurPage = nFrom; printInfo.m_nCurPage < nStop && !bError; printInfo.m_nCurPage += nStep)
            {
                OnPrepareDC(&dcPrint, &printInfo);
                // Tested before StartPage, so the end of a range does not eject an empty sheet.
                if (!printInfo.m_bContinuePrinting)
                    break;
                status();
                for (UINT nCopy = 0; nCopy < nCopies && !bError; ++nCopy)
                    bError = !printSheet();
            }
        }
        else
        {
            // Whole passes over the range, one for each copy.
            for (UINT nPass = 0; nPass < nCopies && !bError; ++nPass)
            {
                // Each copy starts afresh, since the pass before may have ended by clearing this.
                printInfo.m_bContinuePrinting = TRUE;
                for (printInfo.m_nCurPage = nFrom; printInfo.m_nCurPage < nStop && !bError;
                     printInfo.m_nCurPage += nStep)
                {
                    OnPrepareDC(&dcPrint, &printInfo);
                    if (!printInfo.m_bContinuePrinting)
                        break;
                    status();
                    bError = !printSheet();
                }
            }
        }
    }
    // A failed page throws the whole document away; otherwise it is ended normally, and a failure
    // there is reported just the same.
    if (bError)
        dcPrint.AbortDoc();
    else if (dcPrint.EndDoc() < 0)
        bError = TRUE;
    AfxGetUI()->SetStatusText("");
    // The main window is usable again before a failure message can come up.
    disabled.Enable();
    OnEndPrinting(&dcPrint, &printInfo);
    if (bError)
        AfxReportPrintFailure(&dcPrint, AFX_IDP_PRINT_FAILED);
    // The failure report above still needs the DC, so the handle is released last.
    dcPrint.Detach();
}
