// Printing the dictionary list: Print, Print Preview and Print Options. A page is a header line
// with the title and the page number, then the rows of the selected entries (outline,
// translation, flags and, with the "#" column shown, the entry number), in 0.01 inch units. A
// cell (or a title) wider than its room continues on the rows below its first; pages are laid
// out by the rows their entries print on, once for the job.
#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "print/EntrySelectionDialog.h"
#include "printrows/PrintedRows.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// The rows of text within [left, right - gap): broken after a blank or after any of the breaks
// given, a run without them where the row ends.
std::vector<TessPrintedRow> CellRows(CDC* pDC, const CString& text, int left, int right, int gap,
                                     std::string_view breaks) {
    const std::string_view chars = text.view();
    const int cutOff = std::max(left + 1, right - gap);
    if (chars.empty() || left + pDC->GetTextExtent(text).cx <= cutOff)
        return {TessPrintedRow{0, static_cast<int>(chars.size()), left}};
    std::vector<TessRowChar> rowChars;
    rowChars.reserve(chars.size());
    for (char c : chars) rowChars.push_back({c, 0, c == ' ' || breaks.find(c) != std::string_view::npos});
    const auto measure = [&](int from, int to, long long x) {
        return x + pDC->GetTextExtent(chars.data() + from, to - from).cx;
    };
    return TessBreakRows(rowChars, measure, left, left, cutOff, false);
}

// The page geometry of a printer context, the list font selected into it.
struct PrintLayout {
    int nWidth = 0;     // W, the printable width
    int nRow = 1;       // R, font height plus external leading
    int nLines = 1;     // entry rows a page
    int nGap = 1;       // kept free at a cell's right (a third of a blank): columns never touch
    int nFirstRow = 6;  // the first entry row's top, in rows
    CString strTitle;
    std::vector<TessPrintedRow> titleRows;
};

PrintLayout BeginPrintLayout(CGlossaristView& view, CDC* pDC) {
    pDC->SetMapMode(MM_LOENGLISH);
    view.m_pOldPrintFont = view.m_font.IsCreated() ? pDC->SelectObject(&view.m_font) : nullptr;
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    CSize size(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    pDC->DPtoLP(&size);
    PrintLayout layout;
    layout.nWidth = std::abs(size.cx);
    const int height = std::abs(size.cy) - 200;
    layout.nRow = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
    layout.nGap = std::max(1, static_cast<int>(pDC->GetTextExtent(CString(" ")).cx) / 3);
    // The header's two cells, the title from 150 and the page number from 500 to the page's
    // right, each on more rows when it is wider than its cell (only with a large font or a long
    // title); the entries start as many rows lower. The page number's rows are those of the
    // widest number a job has.
    if (CGlossaristDoc* doc = view.GetDocument()) layout.strTitle = doc->GetTitle();
    layout.titleRows = CellRows(pDC, layout.strTitle, 150, 500, layout.nGap, "-");
    const std::size_t headerRows = std::max(
        layout.titleRows.size(), CellRows(pDC, CString("Page 65535"), 500, layout.nWidth, layout.nGap, "").size());
    const int extra = static_cast<int>(headerRows) - 1;
    layout.nFirstRow += extra;
    // A large font takes fewer rows, so that the last one still ends on the printable page; a
    // font taller than the page still prints one row a page.
    const int fitting = (std::abs(size.cy) - layout.nFirstRow * layout.nRow) / layout.nRow;
    layout.nLines = std::max(1, std::min(height / layout.nRow - 2 - extra, fitting));
    view.m_nPrintRowHeight = layout.nRow;
    view.m_nPrintLines = layout.nLines;
    return layout;
}

void EndPrintLayout(CGlossaristView& view, CDC* pDC) {
    if (view.m_pOldPrintFont != nullptr) pDC->SelectObject(view.m_pOldPrintFont);
    view.m_pOldPrintFont = nullptr;
}

// An entry's cells as they print, each with the rows its text breaks into within its column.
struct EntryCells {
    struct Cell {
        CString text;
        int left = 0;
        int right = 0;
        std::vector<TessPrintedRow> rows;
    };
    std::array<Cell, 4> cells;
    int nCells = 0;
    int nRows = 1;  // the rows of its tallest cell
};

// The current entry of the print walk in its columns.
EntryCells CurrentEntryCells(CGlossaristView& view, CDC* pDC, const PrintLayout& layout) {
    CDictRecord* set = view.m_pPrintSet;
    const int W = layout.nWidth;
    const BOOL bNumbers = view.IsEntryNumberColumnShown();
    const int d = bNumbers ? 8 : 7;
    const int stenoRight = 3 * W / d, englishRight = 6 * W / d, flagsRight = bNumbers ? 7 * W / d : W;
    EntryCells entry;
    auto add = [&](CString text, int left, int right, std::string_view breaks) {
        EntryCells::Cell& cell = entry.cells[static_cast<size_t>(entry.nCells++)];
        cell.text = std::move(text);
        cell.left = left;
        cell.right = right;
        cell.rows = CellRows(pDC, cell.text, left, right, layout.nGap, breaks);
        entry.nRows = std::max(entry.nRows, static_cast<int>(cell.rows.size()));
    };
    // An outline breaks after its strokes, a translation after its words and hyphens.
    add(set->GetSteno().GetStrDisplay(view.m_nStenoLayout), 100, stenoRight, "/");
    add(set->GetEnglish(), stenoRight, englishRight, "-/");
    add(set->GetFlags().GetStrDisplay(), englishRight, flagsRight, "");
    if (bNumbers) {
        CString number;
        number.Format("%ld", set->GetEntryNumber(0) + 1);
        add(number, flagsRight, W, "");
    }
    return entry;
}

// Where each page of the job starts: at an entry (its bookmark, its number in the print set and
// its place among the printed entries) and the first of its rows that the page prints.
struct PrintPageStart {
    COleVariant bookmark;
    long nEntryNumber = -1;
    long nOrdinal = 0;
    int nRow = 0;
};
struct PrintPages {
    std::vector<PrintPageStart> starts;
};

// A number as typed: blanks, an optional sign, then the leading figures (0 without any);
// beyond the range of a long it stays at the nearest end.
long ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX)) {
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<long>(value);
}

// A text that a Like pattern of the database layer matches literally.
CString LiteralPattern(const CString& text) {
    CString out;
    for (char c : text.view()) {
        if (c == '[' || c == '#' || c == '*' || c == '?') {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// The criteria of Print Options as one predicate; every typed text is a bound value or a
// literal part of a pattern.
CDaoFilter CriteriaFilter(const CGlossaristView& v) {
    CDaoFilter filter;
    bool any = false;
    auto add = [&](const CDaoFilter& part) {
        filter = any ? filter && part : part;
        any = true;
    };
    if (!v.m_strPrintFrom.IsEmpty()) add(CDaoFilter::Compare("English", ">=", COleVariant(v.m_strPrintFrom)));
    if (!v.m_strPrintTo.IsEmpty()) add(CDaoFilter::Compare("English", "<=", COleVariant(v.m_strPrintTo)));
    if (!v.m_strPrintContaining.IsEmpty())
        add(CDaoFilter::Like("English", "*" + LiteralPattern(v.m_strPrintContaining) + "*"));
    if (v.m_bPrintConflicts) add(CDaoFilter::Like("English", "[[]*]"));
    unsigned bits = 0;
    bool anyFlag = false;
    const struct {
        BOOL on;
        unsigned bit;
    } flags[] = {{v.m_bPrintPrefix, CTranFlags::flagPrefix},
                 {v.m_bPrintSuffix, CTranFlags::flagSuffix},
                 {v.m_bPrintCapitalize, CTranFlags::flagCapitalizeNext},
                 {v.m_bPrintAttachLetters, CTranFlags::flagAttachLetters},
                 {v.m_bPrintAttachNumbers, CTranFlags::flagAttachNumbers},
                 {v.m_bPrintDoubleLast, CTranFlags::flagDoubleLast},
                 {v.m_bPrintOrEnding, CTranFlags::flagOrEnding},
                 {v.m_bPrintProperName, CTranFlags::flagProperName}};
    for (const auto& f : flags) {
        if (!f.on) continue;
        bits |= f.bit;
        anyFlag = true;
    }
    if (anyFlag) add(CDaoFilter::Equal("Flags", COleVariant(static_cast<short>(static_cast<unsigned short>(bits)))));
    return filter;
}

}  // namespace

// ---- the selection ------------------------------------------------------------------------------

void CGlossaristView::ReleasePrintSet() {
    if (m_bPrintSetOwned && m_pPrintSet != nullptr) {
        try {
            if (m_pPrintSet->IsOpen()) m_pPrintSet->Close();
        } catch (const CDaoException&) {
        }
        delete m_pPrintSet;
    }
    m_pPrintSet = nullptr;
    m_bPrintSetOwned = FALSE;
}

void CGlossaristView::ResetPrintOptions() {
    ReleasePrintSet();
    m_nPrintMode = 0;
    m_pPrintSet = GetDictRecord();
    m_strPrintRanges.Empty();
}

BOOL CGlossaristView::MakePrintSelection() {
    ReleasePrintSet();
    CDictRecord* rs = GetDictRecord();
    m_pPrintSet = rs;
    if (rs == nullptr) return FALSE;
    try {
        m_pPrintSet = rs->GetSubRecord(CriteriaFilter(*this));
        m_bPrintSetOwned = TRUE;
        return TRUE;
    } catch (const CDaoException& e) {
        m_pPrintSet = rs;
        CString message;
        message.Format("The entries to print could not be chosen: %s All entries will print.",
                       e.GetErrorMessage().GetString());
        AfxMessageBox(message, MB_ICONSTOP);
        return FALSE;
    }
}

BOOL CGlossaristView::MatchEntryRanges(const CString& strRanges, long nNumber) {
    const std::string_view text = strRanges.view();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        const std::size_t hyphen = piece.size() > 1 ? piece.find('-', 1) : std::string_view::npos;
        if (hyphen != std::string_view::npos) {
            const long low = ReadNumber(piece.substr(0, hyphen));
            const long high = ReadNumber(piece.substr(hyphen + 1));
            if (nNumber >= low && nNumber <= high) return TRUE;
        } else if (ReadNumber(piece) == nNumber) {
            return TRUE;
        }
        start = end + 1;
    }
    return FALSE;
}

BOOL CGlossaristView::IsInPrintRange() {
    if (m_strPrintRanges.IsEmpty() || m_pPrintSet == nullptr || m_pPrintSet->IsEOF()) return TRUE;
    return MatchEntryRanges(m_strPrintRanges, m_pPrintSet->GetEntryNumber(0) + 1);
}

void CGlossaristView::FirstPrintEntry() {
    if (m_pPrintSet == nullptr) return;
    if (m_pPrintSet->IsEmpty()) return;
    // Entry numbers are kept by a counted recordset only.
    if (!m_pPrintSet->m_bCounted && (!m_strPrintRanges.IsEmpty() || IsEntryNumberColumnShown())) {
        if (m_pPrintSet == GetDictRecord())
            CountEntriesWithStatus();
        else
            m_pPrintSet->CountEntries();
    }
    m_pPrintSet->MoveFirst();
    while (!IsInPrintRange()) m_pPrintSet->MoveNext();
}

void CGlossaristView::NextPrintEntry() {
    if (m_pPrintSet == nullptr || m_pPrintSet->IsEOF()) return;
    m_pPrintSet->MoveNext();
    while (!IsInPrintRange()) m_pPrintSet->MoveNext();
}

void CGlossaristView::SkipPrintEntries(int n) {
    for (int i = 0; i < n; ++i) NextPrintEntry();
}

// ---- Print Options --------------------------------------------------------------------------------

void CGlossaristView::OnPrintOptions() {
    CEntrySelectionDialog dlg(this);
    dlg.m_nPrintMode = m_nPrintMode;
    dlg.m_strPrintRanges = m_strPrintRanges;
    dlg.m_strPrintFrom = m_strPrintFrom;
    dlg.m_strPrintTo = m_strPrintTo;
    dlg.m_strPrintContaining = m_strPrintContaining;
    dlg.m_bPrintConflicts = m_bPrintConflicts;
    dlg.m_bPrintPrefix = m_bPrintPrefix;
    dlg.m_bPrintSuffix = m_bPrintSuffix;
    dlg.m_bPrintCapitalize = m_bPrintCapitalize;
    dlg.m_bPrintAttachLetters = m_bPrintAttachLetters;
    dlg.m_bPrintAttachNumbers = m_bPrintAttachNumbers;
    dlg.m_bPrintDoubleLast = m_bPrintDoubleLast;
    dlg.m_bPrintOrEnding = m_bPrintOrEnding;
    dlg.m_bPrintProperName = m_bPrintProperName;
    if (dlg.DoModal() != IDOK) return;
    CWaitCursor wait;
    m_nPrintMode = dlg.m_nPrintMode;
    m_strPrintRanges = m_nPrintMode == CEntrySelectionDialog::modeNumbers ? dlg.m_strPrintRanges : CString();
    m_strPrintFrom = dlg.m_strPrintFrom;
    m_strPrintTo = dlg.m_strPrintTo;
    m_strPrintContaining = dlg.m_strPrintContaining;
    m_bPrintConflicts = dlg.m_bPrintConflicts;
    m_bPrintPrefix = dlg.m_bPrintPrefix;
    m_bPrintSuffix = dlg.m_bPrintSuffix;
    m_bPrintCapitalize = dlg.m_bPrintCapitalize;
    m_bPrintAttachLetters = dlg.m_bPrintAttachLetters;
    m_bPrintAttachNumbers = dlg.m_bPrintAttachNumbers;
    m_bPrintDoubleLast = dlg.m_bPrintDoubleLast;
    m_bPrintOrEnding = dlg.m_bPrintOrEnding;
    m_bPrintProperName = dlg.m_bPrintProperName;
    if (m_nPrintMode == CEntrySelectionDialog::modeCriteria) {
        MakePrintSelection();
    } else {
        ReleasePrintSet();
        m_pPrintSet = GetDictRecord();
    }
}

// ---- the framework's printing ------------------------------------------------------------------

BOOL CGlossaristView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CGlossaristView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    const PrintLayout layout = BeginPrintLayout(*this, pDC);
    if (m_pPrintSet == nullptr) {
        m_pPrintSet = GetDictRecord();
        m_bPrintSetOwned = FALSE;
    }
    // One walk over the selection: each entry's rows, and the pages they fill. An entry that
    // does not fit the rest of a page starts the next one; one taller than a page goes on over
    // the pages after it.
    std::vector<PrintPageStart>& starts = Extension<PrintPages>().starts;
    starts.clear();
    if (m_pPrintSet != nullptr) {
        try {
            FirstPrintEntry();
            const bool bNumbered = m_pPrintSet->m_bCounted != FALSE;
            int used = 0;
            for (long ordinal = 0; !m_pPrintSet->IsEOF() && !m_pPrintSet->IsEmpty(); ++ordinal) {
                const int rows = CurrentEntryCells(*this, pDC, layout).nRows;
                auto startPage = [&](int row) {
                    PrintPageStart start;
                    start.bookmark = m_pPrintSet->GetBookmark();
                    start.nEntryNumber = bNumbered ? m_pPrintSet->GetEntryNumber(0) : -1;
                    start.nOrdinal = ordinal;
                    start.nRow = row;
                    starts.push_back(std::move(start));
                    used = 0;
                };
                if (starts.empty() || (used > 0 && used + rows > layout.nLines)) startPage(0);
                int done = 0;  // its rows on earlier pages
                while (rows - done > layout.nLines - used) {
                    done += layout.nLines - used;
                    startPage(done);
                }
                used += rows - done;
                NextPrintEntry();
            }
        } catch (const CDaoException&) {
            // The pages found so far; printing stops where the error comes back.
        }
    }
    pInfo->SetMaxPage(static_cast<UINT>(std::clamp<std::size_t>(starts.size(), 1, 0xFFFE)));
    EndPrintLayout(*this, pDC);
}

void CGlossaristView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    if (pInfo != nullptr && pInfo->m_pPD != nullptr && pInfo->m_pPD->PrintRange()) {
        if (pInfo->m_nCurPage > static_cast<UINT>(pInfo->m_pPD->GetToPage())) {
            pInfo->m_bContinuePrinting = FALSE;
            return;
        }
        if (pInfo->m_nCurPage < static_cast<UINT>(pInfo->m_pPD->GetFromPage())) return;
    }
    CViewTable::OnPrepareDC(pDC, pInfo);
}

void CGlossaristView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    const PrintLayout layout = BeginPrintLayout(*this, pDC);
    const int R = layout.nRow;
    const std::vector<PrintPageStart>& starts = Extension<PrintPages>().starts;
    const std::size_t page = pInfo->m_nCurPage - 1;
    BOOL bEnd = m_pPrintSet == nullptr || page >= starts.size();
    if (!bEnd) {
        try {
            m_pPrintSet->SetBookmarkOfRow(starts[page].bookmark, starts[page].nEntryNumber);
        } catch (const CDaoException&) {
            ReleasePrintSet();
            m_pPrintSet = GetDictRecord();
            bEnd = TRUE;
        }
    }
    for (std::size_t r = 0; r < layout.titleRows.size(); ++r) {
        const TessPrintedRow& row = layout.titleRows[r];
        pDC->TextOut(150, -(4 + static_cast<int>(r)) * R, layout.strTitle.Mid(row.nFrom, row.nTo - row.nFrom));
    }
    CString number;
    number.Format("Page %ld", static_cast<long>(pInfo->m_nCurPage));
    const std::vector<TessPrintedRow> numberRows = CellRows(pDC, number, 500, layout.nWidth, layout.nGap, "");
    for (std::size_t r = 0; r < numberRows.size(); ++r) {
        const TessPrintedRow& row = numberRows[r];
        pDC->TextOut(500, -(4 + static_cast<int>(r)) * R, number.Mid(row.nFrom, row.nTo - row.nFrom));
    }

    // The page's rows: from its start to where the next page starts, a page of rows at most.
    const PrintPageStart* next = page + 1 < starts.size() ? &starts[page + 1] : nullptr;
    long ordinal = bEnd ? 0 : starts[page].nOrdinal;
    int nRows = 0;
    while (!bEnd && !m_pPrintSet->IsEOF() && nRows < layout.nLines && pInfo->m_bContinuePrinting) {
        const EntryCells entry = CurrentEntryCells(*this, pDC, layout);
        const int from = ordinal == starts[page].nOrdinal ? starts[page].nRow : 0;
        int to = std::min(entry.nRows, from + layout.nLines - nRows);
        if (next != nullptr && next->nOrdinal == ordinal) to = std::min(to, next->nRow);
        to = std::max(from, to);
        for (int c = 0; c < entry.nCells; ++c) {
            const EntryCells::Cell& cell = entry.cells[static_cast<size_t>(c)];
            const std::string_view text = cell.text.view();
            for (int r = from; r < std::min<int>(to, static_cast<int>(cell.rows.size())); ++r) {
                const TessPrintedRow& row = cell.rows[static_cast<size_t>(r)];
                const int y = -(layout.nFirstRow + nRows + r - from) * R;
                const CRect rect(cell.left, y, cell.right, y - R);
                pDC->ExtTextOut(row.nStartX, y, ETO_CLIPPED | ETO_OPAQUE, &rect,
                                CString(text.data() + row.nFrom, row.nTo - row.nFrom));
            }
        }
        nRows += to - from;
        if (to < entry.nRows) break;  // the entry goes on over the next page
        ++ordinal;
        try {
            NextPrintEntry();
        } catch (const CDaoException&) {
            bEnd = TRUE;
        }
        if (next != nullptr && next->nOrdinal == ordinal) break;
    }
    if (bEnd || m_pPrintSet->IsEOF()) {
        pInfo->m_bContinuePrinting = FALSE;
        if (!pInfo->m_bPreview) pInfo->SetMaxPage(0xFFFF);
    }
    EndPrintLayout(*this, pDC);
}

namespace {

const CGlossaristCommandRegistration g_print{
    {ID_FILE_PRINT, [](CGlossaristView& view) { view.OnFilePrint(); }, nullptr},
    {ID_FILE_PRINT_PREVIEW, [](CGlossaristView& view) { view.OnFilePrintPreview(); }, nullptr},
    {ID_FILE_PRINT_OPTIONS, [](CGlossaristView& view) { view.OnPrintOptions(); }, nullptr},
};

}  // namespace
