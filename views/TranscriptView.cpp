/*
 * Draws transcript lines on a device context and measures them by the same rules. For each line,
 * DrawScaledLine resets the pen, font and iterator, places the caret rectangle, pulls characters
 * one by one into a run buffer, adds the birdcage text and last inverts the selection. A run is
 * flushed whenever the font, colour or background is about to change, and the flush moves the pen.
 * The birdcage, redaction and range flags outlive a line, so InitDrawing and InitDrawingRedaction
 * come first and lines follow in document order. Printing uses the same path with zoom off, after
 * GetPrintedRows has broken a long line into rows.
 */
#include "TranscriptView.h"

#include "afx/profile.h"
#include "model/TessChar.h"
#include "model/TessPageProp.h"
#include "model/TessString.h"
#include "storage/TranscriptIndexer.h"

#include <algorithm>
#include <cctype>
#include <climits>

IMPLEMENT_DYNCREATE(CTranscriptView, CView)

namespace {
constexpr const char* kSection = "Tessaly";
constexpr const char* kWatermarkSection = "User Watermark";
constexpr WCHAR kFrancSign = 0x20A3;
constexpr COLORREF kBlack = 0x00000000;
// A COLORREF is laid out as 0x00BBGGRR, so the low byte is red.
constexpr COLORREF kBirdCageRed = 0x000000FF;

int ProfileInt(const char* section, const char* entry, int nDefault)
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(section, entry, nDefault));
}
}  // namespace

CTranscriptView::CTranscriptView()
{
    // The view owns the indexer; the destructor deletes it.
    m_pIndexer = new CTranscriptIndexer(nullptr);
    m_bDrawFrancSymbol = ProfileInt(kSection, "Draw Franc Symbol", 0);
    m_nCaretWidth = ProfileInt(kSection, "Caret Width", 29);
    ReadUserWatermarkSettings();
}

CTranscriptView::~CTranscriptView()
{
    delete m_pIndexer;
}

void CTranscriptView::ReadUserWatermarkSettings()
{
    CAppProfile* pProfile = AfxGetAppProfile();
    m_bPrintWatermark = ProfileInt(kWatermarkSection, "Print User Watermark", 0);
    m_strWatermarkText = pProfile->GetProfileString(kWatermarkSection, "Text", "");
    // Each setting is an entry of its list in the watermark dialog; anything else is the default.
    auto entry = [](int v, int nLast, int nDefault) { return v >= 0 && v <= nLast ? v : nDefault; };
    // A stored size of 7 fails the test against 4 and becomes 2, so later code can use these
    // values as list indexes without checking again.
    m_nWatermarkSize = entry(ProfileInt(kWatermarkSection, "Size", 2), 4, 2);
    m_nWatermarkShade = entry(ProfileInt(kWatermarkSection, "Shade", 2), 4, 2);
    m_nWatermarkOrientation = entry(ProfileInt(kWatermarkSection, "Orientation", 3), 3, 3);
}

// ---------------------------------------------------------------------------
// Framework overrides

void CTranscriptView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    // In MM_TWIPS y grows upwards. That is why the fills below start at a top edge of y plus a
    // height and take a negative height.
    pDC->SetMapMode(MM_TWIPS);
    // The y given to text output is the baseline, so runs of different font sizes on one line
    // stand level.
    pDC->SetTextAlign(TA_BASELINE);
    pDC->SetBkMode(TRANSPARENT);
}

void CTranscriptView::OnDraw(CDC*)
{
    InitDrawing();
    // Characters only report changes of redaction, so the state at the top line has to be looked
    // up; a redaction may have begun above it.
    InitDrawingRedaction(m_posTop);
}

void CTranscriptView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    m_bHasFocus = 1;
}

void CTranscriptView::OnKillFocus(CWnd* pNewWnd)
{
    CView::OnKillFocus(pNewWnd);
    m_bHasFocus = 0;
}

// ---------------------------------------------------------------------------
// Zoom and fonts

int CTranscriptView::ScaleNumber(int v) const
{
    // Printing works in unscaled units whatever the zoom on screen, so everything that goes
    // through this method follows m_bPrinting.
    if (m_bPrinting)
        return v;
    // Rounded to nearest, halves away from zero.
    const long long p = static_cast<long long>(v) * m_nZoom;
    // Integer division cuts towards zero, so the 50 takes the sign of the product: 29 at zoom 150
    // gives 4350, then 4400 / 100 = 44, and -29 gives -44.
    const long long q = (p >= 0 ? p + 50 : p - 50) / 100;
    return static_cast<int>(std::clamp<long long>(q, INT_MIN, INT_MAX));
}

// The height is changed in place, so callers scale a fresh copy of the document's font once. A
// second call on the same object would apply the zoom twice.
void CTranscriptView::ScaleFont(CTessFont& font) const
{
    // SetHeight marks the cached font for rebuilding and normalises the height.
    font.SetHeight(ScaleNumber(static_cast<int>(font.GetHeight())));
}

// Text still waiting in the buffer would come out in the new font, so it must be flushed before
// this is called.
void CTranscriptView::SetScaledDrawingFont(CDC* pDC, BYTE byFontID)
{
    m_nDrawFontID = byFontID;
    m_fontDraw = GetDocument()->GetFont(byFontID);
    ScaleFont(m_fontDraw);
    m_fontDraw.Select(pDC, m_bColor);
}

// Tests only whether the two ends differ, not which comes first; InvertScaledSelection takes start
// as the earlier one.
int CTranscriptView::IsSelection() const
{
    return m_posSelStart.Page() != m_posSelEnd.Page() || m_posSelStart.Line() != m_posSelEnd.Line() ||
                   m_posSelStart.Col() != m_posSelEnd.Col()
               ? 1
               : 0;
}

void CTranscriptView::SetDrawFrancSymbol(int bDraw)
{
    m_bDrawFrancSymbol = bDraw;
    AfxGetAppProfile()->WriteProfileInt(kSection, "Draw Franc Symbol", bDraw);
}

// ---------------------------------------------------------------------------
// Per-paint state

void CTranscriptView::InitDrawing()
{
    m_bInBirdCage = 0;
    m_bInBookmarkSel = 0;
    m_bInMarking = 0;
    m_bInHighlight = 0;
    // Without a main window, or with one that is not a host, the cast gives null and bookmark mode
    // is off.
    auto* pHost = dynamic_cast<ITranscriptViewHost*>(AfxGetMainWnd());
    m_bBookmarkMode = pHost ? pHost->IsBookmarkMode() : 0;
}

// pos is a copy, so moving it to the start of the line leaves the caller's position alone. When
// the line does not exist the redaction flag keeps its value.
void CTranscriptView::InitDrawingRedaction(CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    // An empty line counts too: a redaction may run across it.
    if (pDoc && pDoc->LineExists(pos))
    {
        pDoc->MovePosBegOfLine(pos);
        m_bInRedaction = pDoc->IsPosRedacted(pos) ? 1 : 0;
    }
}

void CTranscriptView::UpdateBookmarkView()
{
    // A null sender means that no view is left out of the update, this one included.
    if (CTranscriptDoc* pDoc = GetDocument())
        pDoc->UpdateAllViews(nullptr, TESS_HINT_BOOKMARK_VIEW);
}

// ---------------------------------------------------------------------------
// Measuring

int CTranscriptView::GetNextScaledTab(const CTessParaProp& style, int x) const
{
    // Takes the first stop strictly beyond x, so the stops must be in ascending order and a pen
    // standing on a stop moves to the next. At zoom 50, stops 1440 and 2880 become 720 and 1440: x
    // 720 gives 1440, and x 1500, past the last, gives 1500 + 360 = 1860.
    const int n = std::min(style.GetNumTabs(), CTessParaProp::MaxTabs);
    const int* pTabs = style.GetTabArrayPtr();
    for (int i = 0; i < n; ++i)
    {
        const int t = ScaleNumber(pTabs[i]);
        if (x < t)
            return t;
    }
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(x) + ScaleNumber(720), INT_MIN, INT_MAX));
}

int CTranscriptView::GetScaledSpaceToCenter(CDocPosition pos, CDC* pDC)
{
    // The extent includes the line's start, so the result is what must be added to that start.
    // With a start of 1000, text 4000 wide and a cut-off of 9000 it is (9000 - 5000) / 2 = 2000:
    // the text runs from 3000 to 7000. A line longer than the cut-off gives a negative shift.
    return (ScaleNumber(GetDocument()->GetPrintLineCutOff(pos)) - GetScaledExtentLength(pDC, pos, -1, 0)) / 2;
}

// Answers the x where the first nCount characters end, not their width: the line's start is
// included, centring is not. A negative nCount means the whole line, no characters give the start
// itself, and a missing line throws.
int CTranscriptView::GetScaledExtentLength(CDC* pDC, CDocPosition pos, int nCount, int bTrimBreaks)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc->LineExists(pos))
        AfxThrowInvalidArgException();
    CTessParaProp style = pDoc->GetLineParaProp(pos);
    // The loop below walks this copy's own iterator. DrawScaledCaret measures after
    // InitDrawScaledLine has reset the document's iterator and before DrawScaledChars reads from
    // it, so measuring must not advance that one.
    CTessString line = pDoc->CopyLine(pos);

    int nStart = 0, nTabOrigin = 0;
    pDoc->GetPrintExtentInfo(pos, nStart, nTabOrigin, style);
    nStart = ScaleNumber(nStart);
    nTabOrigin = ScaleNumber(nTabOrigin);
    // Summed wide and cut to the int range: extreme widths and tab stops must not wrap round.
    long long x = nStart;
    auto result = [&x]() { return static_cast<int>(std::clamp<long long>(x, INT_MIN, INT_MAX)); };
    // The run's x from the tab origin, as the tab search takes it.
    auto fromOrigin = [&x, &nTabOrigin]() {
        return static_cast<int>(std::clamp<long long>(x - nTabOrigin, INT_MIN, INT_MAX));
    };

    // The visible characters measured (at most 500), gathered from the copy.
    struct Measured
    {
        char ch;
        BYTE font;
        bool brk;
    };
    Measured chars[DrawBufSize];
    int nLength = 0;
    {
        line.ResetIterator();
        CTessChar& c = m_charScratch;
        int nCmd = -1;
        while (nLength < DrawBufSize - 1)
        {
            line.GetNextCharOrCommand(c, nCmd, 0);
            if (c.IsCommand() || c.GetChar() == 0)
                break;
            chars[nLength++] = {c.GetChar(), c.GetFontID(), c.IsBreakChar() != 0};
        }
    }
    int n = nCount < 0 ? nLength : std::min(nCount, nLength);
    n = std::min(n, DrawBufSize - 1);
    // Break characters at the end are left out of the width on request, except a hyphen, which
    // shows on the page.
    if (bTrimBreaks)
        while (n > 0 && chars[n - 1].brk && chars[n - 1].ch != '-')
            --n;
    if (n == 0)
        return nStart;

    const bool bCentred = style.GetJustify() == CTessParaProp::JustifyCenter;
    auto isTab = [](char ch) { return ch == '>' || ch == '\t'; };
    // In the text '>' is a tab, '<' takes no room and '^' is a space, so codes 17, 18 and 19 carry
    // the literal characters. GetPrintedRows and DrawScaledChars hold the same mapping; if one
    // differs, caret, selection and row breaks drift from the drawn text.
    auto shown = [](char ch) -> char {
        switch (ch)
        {
        case 17: return '>';
        case 18: return '<';
        case 19: return '^';
        case '^': return ' ';
        default: return ch;
        }
    };

    if (pDoc->IsUsingCharPerInch())
    {
        // One cell width, from the paragraph's font, serves the whole line even where characters
        // use other fonts, just as m_nCellWidth does in drawing.
        const int nCell = ScaleNumber(static_cast<int>(pDoc->GetFont(style.GetFontID()).GetSpacing()));
        for (int i = 0; i < n; ++i)
        {
            const char ch = chars[i].ch;
            // Stops count from the tab origin, not from 0: with origin 1000 and a stop at 720, x
            // 1500 is 500 from the origin and moves to 1720. In a centred line a tab is one plain
            // cell.
            if (isTab(ch))
                x = bCentred ? x + nCell : static_cast<long long>(GetNextScaledTab(style, fromOrigin())) + nTabOrigin;
            else if (ch != '<')
                x += nCell;
        }
        return result();
    }

    // Runs of one font measured together; a stack buffer, so a run waiting to be drawn is safe.
    char buf[DrawBufSize + 1];
    int nBuf = 0;
    CTessFont font = pDoc->GetFont(chars[0].font);
    BYTE byRunFont = chars[0].font;
    ScaleFont(font);
    // Kept so that the context gets its former font back; the one selected here belongs to a local
    // that ends with this method.
    CFont* pOldFont = font.Select(pDC, m_bColor);
    auto measure = [&] {
        if (nBuf > 0)
            x += static_cast<long long>(pDC->GetTextExtent(buf, nBuf).cx);
        nBuf = 0;
    };
    for (int i = 0; i < n; ++i)
    {
        const char ch = chars[i].ch;
        if (isTab(ch))
        {
            if (bCentred)
                buf[nBuf++] = ' ';
            else
            {
                measure();
                x = static_cast<long long>(GetNextScaledTab(style, fromOrigin())) + nTabOrigin;
            }
            continue;
        }
        if (chars[i].font != byRunFont)
        {
            // The waiting run has to be measured while its own font is still selected.
            measure();
            byRunFont = chars[i].font;
            font = pDoc->GetFont(byRunFont);
            ScaleFont(font);
            font.Select(pDC, m_bColor);
        }
        if (ch != '<')
            buf[nBuf++] = shown(ch);
    }
    measure();
    pDC->SelectObject(pOldFont);
    return result();
}

// ---------------------------------------------------------------------------
// Drawing a line

void CTranscriptView::DrawScaledLine(CDC* pDC, CDocPosition pos, CRect rect, int x)
{
    const int y = rect.bottom;
    // Must come first: the later steps rely on the start x, font and cell width set here, and pos,
    // one copy passed on by reference, is moved to the start of the line.
    InitDrawScaledLine(pDC, pos);
    DrawScaledCaret(pDC, pos, x, y);
    DrawScaledChars(pDC, pos, x, y);
    // The birdcage text belongs to the line, not to each row, so it is drawn with a whole line or
    // with the row that starts at character 0.
    if (m_nRowTo < 0 || m_nRowFrom == 0)
        DrawScaledBirdcage(pDC, pos, x, y);
    // Comes last because it inverts pixels that are already drawn.
    InvertScaledSelection(pDC, pos, x, rect);
}

void CTranscriptView::DrawPrintedLine(CDC* pDC, CDocPosition pos, CRect rect, int x)
{
    m_bPrinting = 1;
    try
    {
        DrawScaledLine(pDC, pos, rect, x);
    }
    catch (...)
    {
        // The flag is cleared on a throw too; left set, later screen painting would ignore the
        // zoom.
        m_bPrinting = 0;
        throw;
    }
    m_bPrinting = 0;
}

// Hands TessBreakRows a callback that measures any stretch of the line from a given x, and gets
// back the rows that DrawPrintedRow draws one at a time. A missing line gives no rows.
std::vector<CTranscriptView::PrintedRow> CTranscriptView::GetPrintedRows(CDC* pDC, CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc->LineExists(pos))
        return {};
    pos.Col() = 0;
    const int wasPrinting = m_bPrinting;
    // GetNextScaledTab scales its stops, and the rest of the arithmetic here is unscaled. At zoom
    // 50 a stop at 1440 would count as 720 without this flag.
    m_bPrinting = 1;
    struct Restore
    {
        int& r;
        int v;
        ~Restore() { r = v; }
    } restore{m_bPrinting, wasPrinting};

    CTessParaProp style = pDoc->GetLineParaProp(pos);
    const std::vector<TessRowChar> chars = TessRowChars(pDoc->CopyLine(pos));
    int nLineLeft = 0, nPageLeft = 0;
    pDoc->GetPrintExtentInfo(pos, nLineLeft, nPageLeft, style);
    const bool bCentred = style.GetJustify() == CTessParaProp::JustifyCenter;
    // A continuation row starts where a continuation line of the paragraph would.
    const int nIndent = style.GetFirstLineIndent();
    // A hanging indent pushes continuation rows in: page left 1440, margin 720 and indent -360
    // give 2520. A positive indent concerns the first row only, so the result is then 2160.
    const int nContLeft = nPageLeft + style.GetLeftMargin() + (!bCentred && nIndent < 0 ? -nIndent : 0);
    const bool bCpi = pDoc->IsUsingCharPerInch() != 0;
    const int nCell = static_cast<int>(pDoc->GetFont(style.GetFontID()).GetSpacing());
    auto isTab = [](char ch) { return ch == '>' || ch == '\t'; };

    // The x after characters [from, to) drawn from x0, as DrawScaledChars draws them.
    CFont* pOldFont = nullptr;
    // 255 means that no font is selected yet, so the first character measured by its font selects
    // it; this relies on no character having that id.
    BYTE bySelected = 255;
    CTessFont font;
    auto select = [&](BYTE id) {
        font = pDoc->GetFont(id);
        CFont* pOld = font.Select(pDC, m_bColor);
        // Only the first Select answers the caller's font; later ones answer fonts selected here.
        if (pOldFont == nullptr)
            pOldFont = pOld;
        bySelected = id;
    };
    // Takes and answers an absolute x rather than a width, because a tab's width depends on where
    // the stretch begins.
    auto measure = [&](int from, int to, long long x0) -> long long {
        long long x = x0;
        std::string run;
        auto flush = [&] {
            if (!run.empty())
                x += pDC->GetTextExtent(run.data(), static_cast<int>(run.size())).cx;
            run.clear();
        };
        for (int i = from; i < to; ++i)
        {
            const TessRowChar& c = chars[static_cast<size_t>(i)];
            if (isTab(c.ch) && !bCentred)
            {
                flush();
                x = nPageLeft +
                    GetNextScaledTab(style, static_cast<int>(std::clamp<long long>(x - nPageLeft, INT_MIN, INT_MAX)));
                continue;
            }
            // Skipped before the cell test, so it takes no cell either.
            if (c.ch == '<')
                continue;
            if (bCpi)
            {
                x += nCell;
                continue;
            }
            if (c.font != bySelected)
            {
                flush();
                select(c.font);
            }
            switch (c.ch)
            {
            case 17: run += '>'; break;
            case 18: run += '<'; break;
            case 19: run += '^'; break;
            case '^': run += ' '; break;
            default: run += isTab(c.ch) ? ' ' : c.ch; break;
            }
        }
        flush();
        return x;
    };
    std::vector<PrintedRow> rows =
        TessBreakRows(chars, measure, nLineLeft, nContLeft, pDoc->GetPrintLineCutOff(pos), bCentred);
    // Null when no font was needed, as with fixed cells, where text is measured by counting.
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    return rows;
}

void CTranscriptView::DrawPrintedRow(CDC* pDC, CDocPosition pos, CRect rect, int x, const PrintedRow& row)
{
    m_nRowFrom = row.nFrom;
    // A negative m_nRowTo means a whole line, so an end before the start is raised to the start:
    // an empty row stays a row and draws nothing.
    m_nRowTo = std::max(row.nFrom, row.nTo);
    m_nRowStartX = row.nStartX;
    struct Restore
    {
        CTranscriptView& v;
        // Back to whole-line drawing even when drawing throws. The start x may stay, since it is
        // read only while a row is set.
        ~Restore() { v.m_nRowTo = -1; v.m_nRowFrom = 0; }
    } restore{*this};
    DrawPrintedLine(pDC, pos, rect, x);
}

void CTranscriptView::InitDrawScaledLine(CDC* pDC, CDocPosition& pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    pDoc->MovePosBegOfLine(pos);
    const CTessParaProp style = pDoc->GetLineParaProp(pos);
    if (m_nRowTo >= 0)
        m_nLineStartX = m_nRowStartX;
    else
    {
        m_nLineStartX = ScaleNumber(pDoc->GetPrintLineIndent(pos));
        if (style.GetJustify() == CTessParaProp::JustifyCenter)
            m_nLineStartX += GetScaledSpaceToCenter(pos, pDC);
    }
    pDoc->LineResetIterator(pos);
    // The pen is relative to the line's origin x, which is added only at output.
    m_nDrawX = m_nLineStartX;
    m_nDrawBufCount = 0;
    SetScaledDrawingFont(pDC, style.GetFontID());
    // Set once per line and left alone by font changes, so the cells keep one grid across fonts.
    m_nCellWidth = ScaleNumber(static_cast<int>(m_fontDraw.GetSpacing()));
}

// Reads one character and brings font, ranges and redaction up to date for it. Each change first
// flushes the buffer, which holds only earlier characters, so these come out in their old look.
// Answers 0 at the end of the line or at a command.
char CTranscriptView::GetNextCharToDraw(CDC* pDC, CDocPosition& pos, int x, int y)
{
    CTranscriptDoc* pDoc = GetDocument();
    CTessChar& tc = m_charScratch;
    int nCmd = -1;
    pDoc->LineGetNextChar(pos, tc, nCmd, 0);
    char ch = tc.IsCommand() ? 0 : tc.GetChar();
    // toupper is undefined for negative values, hence the cast for characters above 127.
    if (m_bPrinting && m_nPrintKind == 6)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (ch != 0)
    {
        ChangeScaledDrawingFont(pDC, x, y, tc.GetFontID());
        DrawScaledBookmarkSelection(pDC, pos, x, y);
        DrawScaledMarking(pDC, pos, x, y);
        DrawScaledHighlight(pDC, pos, x, y);
    }
    // Also runs at the end of the line, so a redaction change reported there carries over to the
    // next line.
    ChangeDrawingRedaction(pDC, pos, x, y);
    return ch;
}

void CTranscriptView::ChangeScaledDrawingFont(CDC* pDC, int x, int y, BYTE byFontID)
{
    if (byFontID == m_nDrawFontID)
        return;
    DrawScaledLineBuffer(pDC, x, y);
    SetScaledDrawingFont(pDC, byFontID);
}

void CTranscriptView::ChangeRangeState(CDC* pDC, CDocPosition& pos, int x, int y, const CDocPosition& start,
                                       const CDocPosition& end, int& bInside)
{
    // The range includes its start and excludes its end: from column 3 to 5, columns 3 and 4 are
    // inside. Equal ends mark nothing.
    const int bNow = bInside ? (pos < start || pos >= end ? 0 : 1) : (start <= pos && pos < end ? 1 : 0);
    if (bNow == bInside)
        return;
    DrawScaledLineBuffer(pDC, x, y);
    bInside = bNow;
}

void CTranscriptView::DrawScaledBookmarkSelection(CDC* pDC, CDocPosition& pos, int x, int y)
{
    // Bookmark selection, marking and highlight are screen aids; printing leaves their flags
    // untouched.
    if (m_bPrinting || !m_bBookmarkMode)
        return;
    ChangeRangeState(pDC, pos, x, y, m_posBookmarkStart, m_posBookmarkEnd, m_bInBookmarkSel);
}

void CTranscriptView::DrawScaledMarking(CDC* pDC, CDocPosition& pos, int x, int y)
{
    if (m_bPrinting)
        return;
    ChangeRangeState(pDC, pos, x, y, m_posMarkStart, m_posMarkEnd, m_bInMarking);
}

void CTranscriptView::DrawScaledHighlight(CDC* pDC, CDocPosition& pos, int x, int y)
{
    if (m_bPrinting)
        return;
    ChangeRangeState(pDC, pos, x, y, m_posHighStart, m_posHighEnd, m_bInHighlight);
}

void CTranscriptView::ChangeDrawingRedaction(CDC* pDC, CDocPosition& pos, int x, int y)
{
    int nParam = 0;
    // FALSE means that nothing changes at this character, and the current state goes on.
    if (!GetDocument()->LineGetNextCharRedactionChange(pos, nParam))
        return;
    if (nParam == m_bInRedaction)
        return;
    DrawScaledLineBuffer(pDC, x, y);
    m_bInRedaction = nParam;
}

void CTranscriptView::AppendToDrawingBuffer(CDC*, int, int, char c)
{
    // A character that does not fit is dropped, so DrawScaledChars stops or flushes before the
    // buffer overruns.
    if (m_nDrawBufCount <= DrawBufSize - 1)
        m_szDrawBuf[m_nDrawBufCount++] = c;
}

void CTranscriptView::DrawScaledChars(CDC* pDC, CDocPosition& pos, int x, int y)
{
    char ch = GetNextCharToDraw(pDC, pos, x, y);
    // A row of the line: the characters before it only bring the drawing state up to date,
    // those after it are left for the next row.
    const bool bRow = m_nRowTo >= 0;
    // The buffer is empty here, so the flushes made on a state change draw nothing. The brackets
    // are followed by hand because the birdcage state is otherwise set only where characters are
    // drawn.
    for (int nCol = 0; ch != 0 && bRow && nCol < m_nRowFrom; ++nCol)
    {
        if (ch == '[')
            m_bInBirdCage = 1;
        else if (ch == ']')
            m_bInBirdCage = 0;
        ch = GetNextCharToDraw(pDC, pos, x, y);
    }
    int nCol = bRow ? m_nRowFrom : 0;
    while (ch != 0 && (!bRow || nCol < m_nRowTo))
    {
        // A full buffer is drawn and the run goes on (a row is never cut at 500 characters).
        if (!bRow && m_nDrawBufCount > DrawBufSize - 1)
            break;
        if (bRow && m_nDrawBufCount >= DrawBufSize - 1)
            DrawScaledLineBuffer(pDC, x, y);
        // Counts every character read, undrawn '<' included, since row limits are indexes into the
        // line's characters.
        ++nCol;
        switch (ch)
        {
        case '\t':
        case '>':
            DrawScaledTab(pDC, pos, x, y);
            break;
        case 17:
            AppendToDrawingBuffer(pDC, x, y, '>');
            break;
        case 18:
            AppendToDrawingBuffer(pDC, x, y, '<');
            break;
        case 19:
            AppendToDrawingBuffer(pDC, x, y, '^');
            break;
        case '^':
            AppendToDrawingBuffer(pDC, x, y, ' ');
            break;
        case '<':
            break;
        case '[':
            // Flushing before '[' and after ']' puts both brackets in the birdcage colour: in
            // "a[b]c", "a" and "c" keep the font's colour and "[b]" is one red run.
            DrawScaledLineBuffer(pDC, x, y);
            m_bInBirdCage = 1;
            AppendToDrawingBuffer(pDC, x, y, '[');
            break;
        case ']':
            AppendToDrawingBuffer(pDC, x, y, ']');
            DrawScaledLineBuffer(pDC, x, y);
            m_bInBirdCage = 0;
            break;
        case '$':
            if (m_bDrawFrancSymbol)
            {
                DrawScaledLineBuffer(pDC, x, y);
                DrawScaledFrancSymbol(pDC, x, y);
            }
            else
                AppendToDrawingBuffer(pDC, x, y, '$');
            break;
        default:
            AppendToDrawingBuffer(pDC, x, y, ch);
            break;
        }
        ch = GetNextCharToDraw(pDC, pos, x, y);
    }
    // Must precede the last flush, as it works on the text still in the buffer.
    RemoveInvalidCharsFromScaledLineBuffer();
    DrawScaledLineBuffer(pDC, x, y);
}

void CTranscriptView::DrawScaledTab(CDC* pDC, CDocPosition& pos, int x, int y)
{
    CTranscriptDoc* pDoc = GetDocument();
    const CTessParaProp style = pDoc->GetLineParaProp(pos);
    const int nLeft = ScaleNumber(pDoc->GetPageProp(pos.Page()).GetPageLeftMargin());
    if (style.GetJustify() == CTessParaProp::JustifyCenter)
    {
        AppendToDrawingBuffer(pDC, x, y, ' ');
        return;
    }
    // Waiting text is placed at the pen, so it has to be drawn before the tab moves the pen.
    DrawScaledLineBuffer(pDC, x, y);
    m_nDrawX = nLeft + GetNextScaledTab(style, m_nDrawX - nLeft);
}

void CTranscriptView::RemoveInvalidCharsFromScaledLineBuffer()
{
    // With an underlined font, trailing spaces would show as a line running on past the text;
    // other fonts keep them.
    const unsigned char style = GetDocument()->GetFont(m_nDrawFontID).GetUnderlineStyle();
    if (style < CTessFont::UnderlineSolid || style > CTessFont::UnderlineDouble)
        return;
    while (m_nDrawBufCount > 0 && m_szDrawBuf[m_nDrawBufCount - 1] == ' ')
        --m_nDrawBufCount;
}

// Draws one run, narrow or wide, at the pen and moves the pen past it. Every piece of the line's
// own text goes through here, so redaction and colour overrides are decided in this one place.
void CTranscriptView::FlushText(CDC* pDC, int x, int y, const char* pszText, int nCount, const WCHAR* pszWide)
{
    // m_fontDraw serves the following runs too, so its text colour is put back at the end. The
    // background needs no such care: each flush sets it anew.
    const COLORREF crKept = m_fontDraw.GetTextColor();
    COLORREF cr = crKept;
    if (OverrideDrawingColor(cr))
        m_fontDraw.SetTextColor(cr);
    COLORREF crBack = 0;
    const bool bBack = OverrideDrawingBackground(crBack) != 0;
    if (bBack)
        m_fontDraw.SetBkColor(crBack);
    else
        m_fontDraw.SetBkTransparent(1);

    const bool bCpi = GetDocument()->IsUsingCharPerInch() != 0;
    if (m_bInRedaction)
    {
        m_fontDraw.Select(pDC, m_bColor);
        const CSize size = pszWide ? pDC->GetTextExtentW(pszWide, nCount) : pDC->GetTextExtent(pszText, nCount);
        const int w = bCpi ? m_nCellWidth * nCount : static_cast<int>(size.cx);
        const int h = static_cast<int>(size.cy);
        // A redacted run is only measured; its characters are never output. The bar stands on the
        // baseline: with y -1000 and h 240 it covers -760 down to -1000.
        pDC->FillSolidRect(x + m_nDrawX, y + h, w, -h, m_fontDraw.GetTextColor());
        m_nDrawX += w;
    }
    else if (bCpi)
    {
        if (bBack)
        {
            // A glyph's own background is narrower than its cell: one band under all the cells.
            m_fontDraw.Select(pDC, m_bColor);
            TEXTMETRIC tm{};
            pDC->GetTextMetrics(&tm);
            // With an ascent of 200 and a descent of 50 the band starts at y + 200 and is 250
            // high, ending at y - 50.
            pDC->FillSolidRect(x + m_nDrawX, y + static_cast<int>(tm.tmAscent), m_nCellWidth * nCount,
                               -static_cast<int>(tm.tmAscent + tm.tmDescent), crBack);
        }
        // Characters go out one at a time so that each starts on its cell, whatever the width of
        // its glyph.
        for (int i = 0; i < nCount; ++i)
        {
            if (pszWide)
                m_fontDraw.TextOutW(pDC, x + m_nDrawX, y, pszWide + i, 1, m_bColor);
            else
                m_fontDraw.TextOutA(pDC, x + m_nDrawX, y, pszText + i, 1, m_bColor);
            m_nDrawX += m_nCellWidth;
        }
    }
    else
        m_nDrawX += pszWide ? m_fontDraw.TextOutW(pDC, x + m_nDrawX, y, pszWide, nCount, m_bColor)
                            : m_fontDraw.TextOutA(pDC, x + m_nDrawX, y, pszText, nCount, m_bColor);
    // The franc sign comes through here without using the buffer, so its caller flushes first;
    // otherwise the waiting text would be lost at this point.
    m_nDrawBufCount = 0;
    m_fontDraw.SetTextColor(crKept);
}

void CTranscriptView::DrawScaledLineBuffer(CDC* pDC, int x, int y)
{
    // Nothing happens on an empty buffer, so callers can flush without checking.
    if (m_nDrawBufCount <= 0)
        return;
    m_szDrawBuf[m_nDrawBufCount] = 0;
    FlushText(pDC, x, y, m_szDrawBuf, m_nDrawBufCount, nullptr);
}

void CTranscriptView::DrawScaledFrancSymbol(CDC* pDC, int x, int y)
{
    const WCHAR sign[2] = {kFrancSign, 0};
    FlushText(pDC, x, y, nullptr, 1, sign);
}

int CTranscriptView::OverrideDrawingColor(COLORREF& cr)
{
    // Redaction is tested before the birdcage, so brackets inside a redacted passage are black
    // too.
    if (m_bInRedaction)
    {
        cr = kBlack;
        return 1;
    }
    if (m_bInBirdCage)
    {
        // On a print without colour the birdcage keeps the font's own colour.
        if (m_bPrinting && !m_bColor)
            return 0;
        cr = kBirdCageRed;
        return 1;
    }
    return 0;
}

int CTranscriptView::OverrideDrawingBackground(COLORREF& cr)
{
    // Where ranges overlap the bookmark selection wins, then the marking, then the highlight.
    // Without a host the bookmark takes the marking colour.
    if (m_bInBookmarkSel)
    {
        auto* pHost = dynamic_cast<ITranscriptViewHost*>(AfxGetMainWnd());
        cr = pHost ? pHost->GetBookmarkGroupColor() : m_crMarking;
        return 1;
    }
    if (m_bInMarking)
    {
        cr = m_crMarking;
        return 1;
    }
    if (m_bInHighlight)
    {
        cr = m_crHighlight;
        return 1;
    }
    return 0;
}

void CTranscriptView::DrawScaledBirdcage(CDC* pDC, CDocPosition& pos, int x, int y)
{
    CTranscriptDoc* pDoc = GetDocument();
    const CTessPageProp page = pDoc->GetPageProp(pos.Page());
    const int w = ScaleNumber(pDoc->GetPageMarginWidth(pos));
    int nPercent = 0;
    CString strText;
    const bool bCpi = pDoc->IsUsingCharPerInch() != 0;
    const int r = bCpi ? pDoc->GetBirdCageLineText(pos, w, m_nCellWidth, nPercent, strText)
                       : pDoc->GetBirdCageLineText(pos, w, pDC, nPercent, strText);
    if (r < 0)
        return;
    // Measures back from the inner edge of the right margin. With page width 12240, right margin
    // 1440, w 1000 and nPercent 40, it is 12240 - 600 - 1440 = 10200, plus x.
    int tx = x + ScaleNumber(pDoc->GetPageWidth()) - (100 - nPercent) * w / 100 -
             ScaleNumber(page.GetPageRightMargin());
    // The last run may have left a background colour in m_fontDraw, which would show behind this
    // text.
    m_fontDraw.SetBkTransparent(1);
    if (bCpi)
    {
        for (int i = 0; i < strText.GetLength(); ++i, tx += m_nCellWidth)
            m_fontDraw.TextOutA(pDC, tx, y, strText.GetString() + i, 1, 0);
    }
    else
        m_fontDraw.TextOutA(pDC, tx, y, strText, 0);
}

// ---------------------------------------------------------------------------
// Caret and selection

int CTranscriptView::GetScaledCaretWidth()
{
    // The stored width is used as it is; zoom does not change it.
    return m_nCaretWidth;
}

int CTranscriptView::GetScaledCaretHeight(CDC* pDC)
{
    CTranscriptDoc* pDoc = GetDocument();
    CDocPosition p = m_posCaret;
    pDoc->MovePosUpChars(p, 1, 1);
    // With text at that position the height comes from the font selected in the context, which
    // InitDrawScaledLine set to the paragraph's. Otherwise, as on an empty line, the scaled print
    // line height is used.
    if (p.Col() < pDoc->GetLineTextLength(p))
    {
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        return static_cast<int>(tm.tmHeight - tm.tmInternalLeading);
    }
    return ScaleNumber(pDoc->GetPageProp(m_posCaret.Page()).GetPrintLineHeight(pDoc->GetPrintPageHeight()));
}

int CTranscriptView::ShouldDrawCaret(CDocPosition& pos)
{
    return !m_bPrinting && m_bHasFocus && pos.Page() == m_posCaret.Page() && pos.Line() == m_posCaret.Line() ? 1
                                                                                                            : 0;
}

// Draws nothing; it only works out m_rectCaret in device units.
void CTranscriptView::DrawScaledCaret(CDC* pDC, CDocPosition& pos, int x, int y)
{
    if (!ShouldDrawCaret(pos))
        return;
    const int w = GetScaledCaretWidth();
    const int h = GetScaledCaretHeight(pDC);
    // The extent already includes the line's start, so only the centring is added to it.
    int cx = x + GetScaledExtentLength(pDC, m_posCaret, m_posCaret.Col(), 0);
    if (GetDocument()->GetLineParaProp(pos).GetJustify() == CTessParaProp::JustifyCenter)
        cx += GetScaledSpaceToCenter(pos, pDC);
    // x is the line's origin in the view, horizontal scroll already taken off.
    const int cy = y + h;
    POINT pt{cx, cy};
    pDC->LPtoDP(&pt);
    SIZE size{w, h};
    pDC->LPtoDP(&size);
    // Logical y grows upwards and device y downwards, so the converted height comes out negative;
    // abs makes the rectangle extend down from its top.
    m_rectCaret = CRect(pt.x, pt.y, pt.x + std::abs(static_cast<int>(size.cx)),
                        pt.y + std::abs(static_cast<int>(size.cy)));
}

void CTranscriptView::InvertScaledSelection(CDC* pDC, CDocPosition& pos, int x, CRect rect)
{
    if (m_bPrinting || !IsSelection())
        return;
    if (pos.LineCmp(m_posSelStart) < 0 || pos.LineCmp(m_posSelEnd) > 0)
        return;
    // rect.bottom is the baseline, and lowering it by 100 makes the inverted band reach below it.
    rect.bottom -= 100;
    const bool bCentred = GetDocument()->GetLineParaProp(pos).GetJustify() == CTessParaProp::JustifyCenter;
    const int nCentre = bCentred ? GetScaledSpaceToCenter(pos, pDC) : 0;
    auto invert = [&](int left, int right) {
        const CRect r(left, rect.top, right, rect.bottom);
        pDC->InvertRect(&r);
    };
    const int nWhole = GetScaledExtentLength(pDC, pos, -1, 0) + nCentre;
    // Inverting twice restores the pixels, so the whole line is inverted first and the unselected
    // ends once more. On a line from 0 to 1000 with the selection from 300 to 700, inverting 0 to
    // 300 and 700 to 1000 again leaves just the middle. m_nLineStartX already holds the centring,
    // the extents do not.
    invert(x + m_nLineStartX, x + nWhole);
    if (pos.LineCmp(m_posSelStart) == 0)
        invert(x + m_nLineStartX, x + GetScaledExtentLength(pDC, pos, m_posSelStart.Col(), 0) + nCentre);
    if (pos.LineCmp(m_posSelEnd) == 0)
        invert(x + GetScaledExtentLength(pDC, pos, m_posSelEnd.Col(), 0) + nCentre, x + nWhole);
}
