// The lesson browser's printing: its print commands with the lesson's printing permissions, and
// the three page layouts the base view's print loop calls (an ordinary page, one reduced cell,
// a context list).
#include "TranscriptBrowserView.h"

#include "RavelinApp.h"
#include "afx/profile.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "model/TessStringGroup.h"
#include "ui/print.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

CSize ToLogical(CDC* pDC, int cx, int cy)
{
    CSize s(cx, cy);
    pDC->DPtoLP(&s);
    return CSize(std::abs(static_cast<int>(s.cx)), std::abs(static_cast<int>(s.cy)));
}

// Half of what the printer cannot print on, in twips: page positions are measured from the
// paper's edge, the context's origin is the printable area's corner.
CSize PaperOffset(CDC* pAttribDC)
{
    const CSize off = ToLogical(pAttribDC, pAttribDC->GetDeviceCaps(PHYSICALOFFSETX), pAttribDC->GetDeviceCaps(PHYSICALOFFSETY));
    return off;
}

CRavelinApp* App()
{
    return dynamic_cast<CRavelinApp*>(AfxGetApp());
}

// The marks of transcript text as printed: a tab and a hard space as spaces, no paragraph mark.
CString ShownText(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '<')
            continue;
        out += (c == '>' || c == '^') ? ' ' : c;
    }
    return out;
}

// A text in rows no wider than nWidth on pDC's font: broken after a space, a word longer than a
// row where the row ends.
std::vector<CString> WrapToWidth(CDC* pDC, const CString& text, int nWidth)
{
    std::vector<CString> rows;
    int from = 0;
    const int n = text.GetLength();
    auto width = [&](int a, int b) { return static_cast<int>(pDC->GetTextExtent(text.Mid(a, b - a)).cx); };
    do {
        int end = -1;
        for (int e = from; e < n;) {
            int next = e;
            while (next < n && text[next] != ' ')
                ++next;
            int trimmed = next;
            while (next < n && text[next] == ' ')
                ++next;
            if (width(from, trimmed) > nWidth)
                break;
            end = next;
            e = next;
        }
        if (end < 0) {
            end = from + 1;
            while (end < n && width(from, end + 1) <= nWidth)
                ++end;
        }
        CString row = text.Mid(from, end - from);
        row.TrimRight();
        rows.push_back(row);
        from = end;
    } while (from < n);
    return rows;
}

int Rows(CTranscriptDoc* pDoc, CDocPosition& pos)
{
    return std::max(1, pDoc->GetLineSpacing(pos));
}

}  // namespace

BOOL CTranscriptBrowserView::CheckPrintPermission(unsigned int nMask)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return FALSE;
    if (nMask != 0 && !pDoc->IsAllowed(nMask)) {
        AfxMessageBox("Printing for this document has been disabled", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

void CTranscriptBrowserView::PrintLesson()
{
    if (!CheckPrintPermission(1))
        return;
    m_nPrintKind = 0;
    OnFilePrint();
}

void CTranscriptBrowserView::PreviewLesson()
{
    if (!CheckPrintPermission(1))
        return;
    m_nPrintKind = 0;
    OnFilePrintPreview();
}

void CTranscriptBrowserView::PrintFromCaretPage()
{
    if (!CheckPrintPermission(1))
        return;
    m_nPrintKind = 4;
    OnFilePrint();
}

void CTranscriptBrowserView::PrintCapitals()
{
    if (!CheckPrintPermission(1))
        return;
    m_nPrintKind = 6;
    OnFilePrint();
}

void CTranscriptBrowserView::PrintInContext()
{
    if (!CheckPrintPermission(0))
        return;
    m_nPrintKind = 7;
    m_nContextIndex = 0;
    OnFilePrint();
}

#define WREN_PRINT_COMMAND(name, mask, base) \
    void CTranscriptBrowserView::name()      \
    {                                        \
        if (CheckPrintPermission(mask))      \
            base();                          \
    }
WREN_PRINT_COMMAND(PrintReduced, 3, OnPrintReduced)
WREN_PRINT_COMMAND(PreviewReduced, 3, OnPreviewReduced)
WREN_PRINT_COMMAND(PrintLanReduced, 3, OnPrintLanReduced)
WREN_PRINT_COMMAND(PreviewLanReduced, 3, OnPreviewLanReduced)
WREN_PRINT_COMMAND(PrintNoteLayout, 3, OnPrintMargent)
WREN_PRINT_COMMAND(PreviewNoteLayout, 3, OnPreviewMargent)
WREN_PRINT_COMMAND(PrintLessonIndex, 5, OnPrintIndex)
WREN_PRINT_COMMAND(PreviewLessonIndex, 5, OnPreviewIndex)
WREN_PRINT_COMMAND(PrintLessonAndIndex, 5, OnPrintTranscriptAndIndex)
#undef WREN_PRINT_COMMAND

BOOL CTranscriptBrowserView::OnPreparePrinting(CPrintInfo* pInfo)
{
    if (m_nPrintKind == 5)
        if (CRavelinApp* app = App())
            app->SetPrinterOrientation(TRUE);
    if (m_nPrintKind != 7)
        return CTranscriptView::OnPreparePrinting(pInfo);
    // The context list: one sheet holds at least one place, and the layout ends the job after
    // its last place.
    if (m_arrContext.GetSize() == 0)
        return FALSE;
    if (!CTranscriptView::OnPreparePrinting(pInfo))
        return FALSE;
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(static_cast<UINT>(m_arrContext.GetSize()));
    pInfo->m_nCurPage = 1;
    m_nLogicalPage = 0;
    m_nContextIndex = 0;
    return DoPreparePrinting(pInfo);
}

void CTranscriptBrowserView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_nPrintKind == 5)
        if (CRavelinApp* app = App())
            app->SetPrinterOrientation(FALSE);
    CTranscriptView::OnEndPrinting(pDC, pInfo);
}

int CTranscriptBrowserView::GetPrintedExtent(CDC* pDC, CDocPosition pos, int nCount, int bTrim)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !pDoc->LineExists(pos))
        return 0;
    pos.Col() = 0;
    const int len = pDoc->LineGetTextLength(pos);
    const int n = std::min(nCount < 0 ? len : std::min(nCount, len), 500);
    const int wasPrinting = m_bPrinting;
    m_bPrinting = 1;
    const int x = GetScaledExtentLength(pDC, pos, n, bTrim);
    m_bPrinting = wasPrinting;
    return x;
}

void CTranscriptBrowserView::PrintTranscriptPageOf(CTranscriptDoc* pDoc, CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC)
{
    CDocument* own = m_pDocument;
    const int wasPrinting = m_bPrinting;
    m_pDocument = pDoc;
    m_bPrinting = 1;
    try {
        PrintTranscriptPage(pDC, pInfo, pAttribDC);
    } catch (...) {
        m_pDocument = own;
        m_bPrinting = wasPrinting;
        throw;
    }
    m_pDocument = own;
    m_bPrinting = wasPrinting;
}

void CTranscriptBrowserView::PrintTranscriptPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetNumPages() <= 0)
        return;
    const int sheet = static_cast<int>(pInfo->m_nCurPage);
    // Kind 4 prints the caret's page; the others the sheet's own page.
    const int nPage = m_nPrintKind == 4 ? m_posCaret.Page() : sheet - 1;
    if (nPage < 0 || nPage >= pDoc->GetNumPages())
        return;
    const CTessPageProp page = pDoc->GetPageProp(nPage);
    const CSize off = PaperOffset(pAttribDC);
    // Nothing is drawn past the printable area of the sheet (a line wider than the page stops
    // at its edge).
    const CSize printable = ToLogical(pAttribDC, pAttribDC->GetDeviceCaps(HORZRES), pAttribDC->GetDeviceCaps(VERTRES));
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(0, 0, printable.cx, -printable.cy);
    struct Restore
    {
        CDC* pDC;
        int n;
        ~Restore() { pDC->RestoreDC(n); }
    } restore{pDC, nSaved};
    const int gutter = (sheet % 2 == 1) ? page.GetPageGutter() : 0;
    const int left = page.GetPageLeftMargin() - off.cx + gutter;
    // A line's x positions are measured from the paper's left edge (its indent holds the left
    // margin).
    const int origin = left - page.GetPageLeftMargin();

    // Header in force at the end of the page.
    const int lines = pDoc->GetPageNumLines(nPage);
    CDocPosition pageEnd(nPage, 0, 0);
    pDoc->MovePosEndOfPage(pageEnd);
    const int headerID = pDoc->GetHeaderID(pageEnd);
    const CTessStringGroup header = pDoc->GetHeader(headerID);
    const int firstNumbered = std::max(1, page.GetTextStartLine());
    const int rowH = std::max(1, page.GetPrintLineHeight(pDoc->GetPrintPageHeight()));
    const int top = page.GetTextTop() - off.cy;
    const int margin = pDoc->GetPageMarginWidth(CDocPosition(nPage, 0, 0));
    if (header.GetNumLines() > 0) {
        if (page.IsHeaderOnLine1())
            PrintHeader(pDC, left, -(top + (2 * (firstNumbered - 1) + 2) * rowH), margin, header, 0, 4);
        else
            PrintHeader(pDC, left, -(page.GetHeaderTop() - off.cy), margin, header, 0, 4);
    }

    // Each line on the rows it needs: a line wider than the page goes on over the rows after it.
    std::vector<std::vector<PrintedRow>> printed(static_cast<size_t>(std::max(0, lines)));
    int nRows = 2 * (firstNumbered - 1);
    for (int l = 0; l < lines; ++l) {
        CDocPosition pos(nPage, l, 0);
        printed[static_cast<size_t>(l)] = GetPrintedRows(pDC, pos);
        nRows += Rows(pDoc, pos) * static_cast<int>(std::max<size_t>(1, printed[static_cast<size_t>(l)].size()));
    }
    // A page whose rows would run past the page's last line is drawn with its rows closer.
    const int nCapacity = 2 * (std::max(1, page.GetLinesPerPage()) + firstNumbered - 1) + 1;
    const long long pitch = nRows > nCapacity ? static_cast<long long>(rowH) * nCapacity : rowH;
    const int divisor = nRows > nCapacity ? nRows : 1;
    auto rowY = [&](int r) { return static_cast<int>(pitch * r / divisor); };

    int row = 2 * (firstNumbered - 1);
    for (int l = 0; l < lines; ++l) {
        CDocPosition pos(nPage, l, 0);
        const int spacing = Rows(pDoc, pos);
        if (pDoc->IsQuestionParagraph(pos)) {
            CString num;
            num.Format("%-4d", static_cast<int>(pDoc->GetQuestionNum(pos)));
            CFont* old = pDoc->GetFont(page.GetLineNumberFontID()).Select(pDC, 0);
            pDC->TextOut(page.GetPageLeftMargin() - off.cx + gutter, -(top + rowY(row + 2)), num);
            pDC->SelectObject(old);
        }
        for (const PrintedRow& r : printed[static_cast<size_t>(l)]) {
            const int baseline = -(top + rowY(row + 2));
            DrawPrintedRow(pDC, pos, CRect(left, -(top + rowY(row)), left + margin, baseline), origin, r);
            row += spacing;
        }
    }

    if (page.GetShowFooter()) {
        const CTessStringGroup footer = pDoc->GetFooter();
        if (footer.GetNumLines() > 0)
            PrintHeader(pDC, left, -(page.GetFooterTop() - off.cy), margin, footer, 0, 4);
    }
}

void CTranscriptBrowserView::PrintLogicalReducedPage(CDC* pDC, int nPage, CDC* pAttribDC, int nCell, int bFront)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || nPage < 0 || nPage >= pDoc->GetNumPages())
        return;
    CRect cell;
    CSize size;
    int nLeft = 0, nRight = 0;
    GetReducedPageDimensions(pAttribDC, nCell, bFront, cell, size, nLeft, nRight);
    const CTessPageProp page = pDoc->GetPageProp(nPage);
    const int firstNumbered = std::max(1, page.GetTextStartLine());
    const int lpp = std::max(1, page.GetLinesPerPage());

    // The frame around the cell's text, its left edge 75 twips left of the text.
    // Line numbers stand in a column at the cell's left; the frame goes round the text, its
    // left edge 75 twips left of the text.
    CFont* oldFont = pDoc->GetFont(m_nReducedFontID).Select(pDC, 0);
    const int numberWidth = page.GetShowLineNumbers() ? static_cast<int>(pDC->GetTextExtent("00", 2).cx) : 0;
    const int numberLeft = cell.left + 45;
    const int textLeft = page.GetShowLineNumbers() ? numberLeft + numberWidth + 60 + 75 : cell.left + 75;
    CRect frame(textLeft - 75, cell.top, cell.right, cell.bottom);
    m_arrCellFrames.Add(frame);
    m_arrCells.Add(cell);
    // The page stays inside its cell: what does not fit is cut at the cell's edge.
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(cell.left, cell.top, cell.right + 1, cell.bottom - 1);
    struct Restore
    {
        CDC* pDC;
        int n;
        ~Restore() { pDC->RestoreDC(n); }
    } restore{pDC, nSaved};
    CPen pen(PS_SOLID, 1, page.GetBorderColor());
    CPen* oldPen = pDC->SelectObject(&pen);
    CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(frame);
    pDC->SelectObject(oldPen);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        pDC->SelectObject(brush);
    const int textWidth = std::max(1, frame.right - textLeft - 45);
    const int frameHeight = std::abs(frame.Height());
    const int lineH = std::max(1, (frameHeight - 30) / (2 * (lpp + firstNumbered)));

    // Reduced header and footer groups in the cell's top and bottom areas.
    const CTessStringGroup rHeader = pDoc->GetReducedHeader();
    if (rHeader.GetNumLines() > 0)
        PrintReducedHeader(pDC, textLeft, frame.top + 15, rHeader, textWidth, 4, 0);
    const CTessStringGroup rFooter = pDoc->GetReducedFooter();
    if (rFooter.GetNumLines() > 0)
        PrintReducedHeader(pDC, textLeft, frame.bottom - 15, rFooter, textWidth, 5, 0);

    if (page.GetShowPageNumbers() && page.GetPageNumberYPos() < pDoc->GetPrintPageHeight() / 2) {
        const UINT align = pDC->SetTextAlign(TA_RIGHT | TA_BASELINE);
        pDC->TextOut(frame.right - 45, frame.top - 2 * lineH, pDoc->GetPrintPageNumber(nPage));
        pDC->SetTextAlign(align);
    }
    const int lines = pDoc->GetPageNumLines(nPage);
    // Each line on the rows it takes in the cell; a page whose rows would not fit prints in a
    // smaller reduced font, and the rows come closer when even the smallest does not fit.
    const int nCapacity = 2 * (lpp + firstNumbered) - 1;
    std::vector<std::vector<PrintedRow>> printed(static_cast<size_t>(std::max(0, lines)));
    struct Scale
    {
        int& r;
        int v;
        ~Scale() { r = v; }
    } scale{m_nReducedScale, m_nReducedScale};
    int nRows = 0;
    for (const int percent : {100, 90, 80, 70, 60, 50}) {
        m_nReducedScale = scale.v * percent / 100;
        nRows = 2 * (firstNumbered - 1);
        for (int l = 0; l < lines; ++l) {
            CDocPosition pos(nPage, l, 0);
            printed[static_cast<size_t>(l)] = GetReducedRows(pDC, pos, textWidth);
            nRows += Rows(pDoc, pos) * static_cast<int>(std::max<size_t>(1, printed[static_cast<size_t>(l)].size()));
        }
        if (nRows <= nCapacity)
            break;
    }
    const int divisor = nRows > nCapacity ? nRows : 1;
    const long long pitch = nRows > nCapacity ? static_cast<long long>(lineH) * nCapacity : lineH;
    auto rowBaseline = [&](int r) { return static_cast<int>(frame.top - 15 - pitch * (r + 2) / divisor); };
    CTessFont numberFont = GetReducedFont(0);
    numberFont.Select(pDC, 0);
    // Numbered lines count as the document counts them; a row that continues a line has none.
    auto lineNumber = [&](int counted, int r) {
        if (!page.GetShowLineNumbers() || counted % 2 != 0)
            return;
        CString n;
        n.Format("%2d", counted / 2 + 1);
        pDC->TextOut(numberLeft, rowBaseline(r), n);
    };
    int row = 0;      // rows on the cell
    int counted = 0;  // half lines as the document numbers them
    for (; counted / 2 + 1 < firstNumbered; counted += 2, row += 2)
        lineNumber(counted, row);
    for (int l = 0; l < lines; ++l) {
        CDocPosition pos(nPage, l, 0);
        const int spacing = Rows(pDoc, pos);
        lineNumber(counted, row);
        if (pDoc->IsQuestionParagraph(pos)) {
            CString num;
            num.Format("%-4d", static_cast<int>(pDoc->GetQuestionNum(pos)));
            pDC->TextOut(textLeft - 60, rowBaseline(row), num);
        }
        const int firstRow = row;
        for (const PrintedRow& r : printed[static_cast<size_t>(l)]) {
            const int y = rowBaseline(row);
            DrawReducedRow(pDC, pos, CRect(textLeft, y + 2 * lineH, frame.right, y), textLeft, textWidth, r);
            row += spacing;
        }
        counted += spacing;
        if (m_nPrintKind == 3 && m_bNoteComments) {
            // The note column beside the cell: the description of the line's bookmark, as much
            // of it as the column holds.
            const CTessString line = pDoc->CopyLine(pos);
            const int at = line.FindNextCommand('K', 0);
            if (at >= 0) {
                const CString note = ShownText(pDoc->GetBookmark(static_cast<int>(line.GetCommandParam(at))));
                if (!note.IsEmpty()) {
                    CRect notes;
                    CSize noteSize;
                    int noteLeft = 0, noteRight = 0;
                    GetReducedPageDimensions(pAttribDC, nCell + 1, bFront, notes, noteSize, noteLeft, noteRight);
                    const int room = notes.right - notes.left - 60;
                    int n = note.GetLength();
                    while (n > 0 && pDC->GetTextExtent(note.Left(n)).cx > room)
                        --n;
                    const int nNote = pDC->SaveDC();
                    pDC->SelectClipRgn(nullptr);
                    pDC->IntersectClipRect(notes.left, notes.top, notes.right, notes.bottom);
                    if (n > 0)
                        pDC->TextOut(notes.left + 30, rowBaseline(firstRow), note.Left(n));
                    pDC->RestoreDC(nNote);
                }
            }
        }
    }
    // Rows after the last line up to the page's length still get their numbers.
    for (; row < 2 * lpp; row += 2, counted += 2)
        lineNumber(counted, row);
    if (page.GetShowPageNumbers() && page.GetPageNumberYPos() >= pDoc->GetPrintPageHeight() / 2) {
        const UINT align = pDC->SetTextAlign(TA_RIGHT | TA_BASELINE);
        pDC->TextOut(frame.right - 45, rowBaseline(row), pDoc->GetPrintPageNumber(nPage));
        pDC->SetTextAlign(align);
    }
    pDC->SelectObject(oldFont);
}

void CTranscriptBrowserView::PrintContextPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || m_nContextIndex >= m_arrContext.GetSize()) {
        pInfo->m_bContinuePrinting = FALSE;
        m_nLogicalPage = std::max(m_nLogicalPage, m_nRangeTo);
        return;
    }
    CFont* old = pDoc->GetFont(0).Select(pDC, 0);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int textH = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
    const int printable = ToLogical(pAttribDC, pAttribDC->GetDeviceCaps(HORZRES), pAttribDC->GetDeviceCaps(VERTRES)).cy;
    const CSize area = ToLogical(pAttribDC, pAttribDC->GetDeviceCaps(HORZRES), pAttribDC->GetDeviceCaps(VERTRES));
    const int preview = m_nPreviewLines == 1 ? 1 : 3;
    // The rows of one place: its lines, each going on over further rows where it is wider than
    // the sheet.
    auto placeRows = [&](const CString& entry) {
        std::vector<CString> rows;
        // "... Page 3, Line 12": the printed page between "ge " and ",", the line after "ne ".
        const int g = entry.Find("ge ");
        const int comma = g >= 0 ? entry.Find(',', g) : -1;
        const int n = entry.Find("ne ");
        if (g < 0 || n < 0)
            return rows;
        CString pageText = comma > g ? entry.Mid(g + 3, comma - g - 3) : entry.Mid(g + 3);
        const int nLine = std::atoi(entry.Mid(n + 3).GetString());
        const int nPage = pDoc->GetPageFromPrintPage(pageText.Trim());
        if (nPage < 0 || nPage >= pDoc->GetNumPages())
            return rows;
        // The document line of that page whose rows reach the numbered line.
        CDocPosition pos(nPage, 0, 0);
        int sum = 0;
        for (int l = 0; l < pDoc->GetPageNumLines(nPage); ++l) {
            pos = CDocPosition(nPage, l, 0);
            sum += Rows(pDoc, pos);
            if ((sum + 1) / 2 >= nLine)
                break;
        }
        int count = preview;
        if (preview == 3) {
            CDocPosition prev = pos;
            if (pDoc->MovePosUpLines(prev, 1) == 1)
                pos = prev;
            else
                count = 2;
        }
        for (int i = 0; i < count; ++i) {
            if (!pDoc->LineExists(pos))
                break;
            for (const CString& row : WrapToWidth(pDC, ShownText(pDoc->LineGetText(pos)), area.cx - 200))
                rows.push_back(row);
            if (!pDoc->MovePosDownLines(pos, 1))
                break;
        }
        return rows;
    };
    int y = -2 * textH;
    bool printed = false;
    while (m_nContextIndex < m_arrContext.GetSize()) {
        const std::vector<CString> rows = placeRows(m_arrContext[m_nContextIndex]);
        const int entryH = (std::max<int>(preview, static_cast<int>(rows.size())) + 1) * textH;
        if (printed && -y + entryH > printable)
            break;
        ++m_nContextIndex;
        printed = true;
        int ly = y - textH;
        for (const CString& row : rows) {
            pDC->TextOut(100, ly, row);
            ly -= textH;
        }
        y -= entryH;
    }
    pDC->SelectObject(old);
    // After the last place the base view's end test stops the loop.
    if (m_nContextIndex >= m_arrContext.GetSize()) {
        pInfo->m_bContinuePrinting = FALSE;
        m_nLogicalPage = std::max(m_nLogicalPage, m_nRangeTo);
    }
}
