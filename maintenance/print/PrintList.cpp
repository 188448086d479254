// Printing the dictionary list: Print, Print Preview and Print Options. A page is a header line
// with the title and the page number, then one row per selected entry (outline, translation,
// flags and, with the "#" column shown, the entry number), in 0.01 inch units.
#include "GlossaristCommands.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "print/EntrySelectionDialog.h"

#include <climits>
#include <cstdlib>
#include <string_view>

namespace {

// The page geometry of a printer context, the list font selected into it.
struct PrintLayout {
    int nWidth = 0;   // W, the printable width
    int nRow = 1;     // R, font height plus external leading
    int nLines = 1;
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
    // A font taller than the page still prints one row a page.
    layout.nLines = std::max(1, std::abs(height) / layout.nRow - 2);
    view.m_nPrintRowHeight = layout.nRow;
    view.m_nPrintLines = layout.nLines;
    return layout;
}

void EndPrintLayout(CGlossaristView& view, CDC* pDC) {
    if (view.m_pOldPrintFont != nullptr) pDC->SelectObject(view.m_pOldPrintFont);
    view.m_pOldPrintFont = nullptr;
}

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
    long nCount = 0;
    if (m_pPrintSet != nullptr) {
        try {
            FirstPrintEntry();
            while (!m_pPrintSet->IsEOF() && !m_pPrintSet->IsEmpty()) {
                ++nCount;
                NextPrintEntry();
            }
        } catch (const CDaoException&) {
            // The pages found so far; printing stops where the error comes back.
        }
    }
    pInfo->SetMaxPage(static_cast<UINT>(std::min<long>(nCount / layout.nLines + 1, 0xFFFE)));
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
    const int W = layout.nWidth;
    BOOL bEnd = m_pPrintSet == nullptr;
    if (!bEnd) {
        try {
            FirstPrintEntry();
            SkipPrintEntries(static_cast<int>(pInfo->m_nCurPage - 1) * layout.nLines);
        } catch (const CDaoException&) {
            ReleasePrintSet();
            m_pPrintSet = GetDictRecord();
            bEnd = TRUE;
        }
    }
    CGlossaristDoc* doc = GetDocument();
    pDC->TextOut(150, -4 * R, doc ? doc->GetTitle() : CString());
    CString page;
    page.Format("Page %ld", static_cast<long>(pInfo->m_nCurPage));
    pDC->TextOut(500, -4 * R, page);

    const BOOL bNumbers = IsEntryNumberColumnShown();
    const int d = bNumbers ? 8 : 7;
    const int stenoRight = 3 * W / d, englishRight = 6 * W / d, flagsRight = bNumbers ? 7 * W / d : W;
    auto cell = [&](int left, int right, int y, const CString& text) {
        const CRect rect(left, y, right, y - R);
        pDC->ExtTextOut(left, y, ETO_CLIPPED | ETO_OPAQUE, &rect, text);
    };
    int nRows = 0;
    int y = -6 * R;
    while (!bEnd && !m_pPrintSet->IsEOF() && nRows < layout.nLines && pInfo->m_bContinuePrinting) {
        cell(100, stenoRight, y, m_pPrintSet->GetSteno().GetStrDisplay(m_nStenoLayout));
        cell(stenoRight, englishRight, y, m_pPrintSet->GetEnglish());
        cell(englishRight, flagsRight, y, m_pPrintSet->GetFlags().GetStrDisplay());
        if (bNumbers) {
            CString number;
            number.Format("%ld", m_pPrintSet->GetEntryNumber(0) + 1);
            cell(flagsRight, W, y, number);
        }
        ++nRows;
        y -= R;
        try {
            NextPrintEntry();
        } catch (const CDaoException&) {
            bEnd = TRUE;
        }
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
