/*
 * Paints a document's strokes as a steno tape, one stroke to a line with its keys in fixed
 * columns, and keeps a selection on that tape. Moves from commands, keys and the wheel change the
 * shared selection indices, send them to the other views as a hint and ask for a repaint. A link
 * hint arriving through OnUpdate changes the same indices but is not sent on. OnDraw samples the
 * focus, then paints either the steno track or the raw track. Painting also records how many
 * strokes and lines fitted, and paging and link handling rely on those figures from the last
 * paint.
 */
#include "TranscriptStenoView.h"

#include "StenoWindowLinkHints.h"
#include "afx/profile.h"
#include "afx/strres.h"
#include "settings/TessalyData.h"
#include "stroke/Stroke.h"
#include "ui/syscolor.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CTranscriptStenoView, CView)

BEGIN_MESSAGE_MAP(CTranscriptStenoView, CView)
    ON_COMMAND(32824, &CTranscriptStenoView::OnCmdLineDown)
    ON_COMMAND(ID_STENO_LINE_DOWN, &CTranscriptStenoView::OnCmdLineDown)
    ON_COMMAND(32825, &CTranscriptStenoView::OnCmdLineUp)
    ON_COMMAND(ID_STENO_LINE_UP, &CTranscriptStenoView::OnCmdLineUp)
    ON_COMMAND(32829, &CTranscriptStenoView::OnCmdPageDown)
    ON_COMMAND(32828, &CTranscriptStenoView::OnCmdPageUp)
    ON_COMMAND(32836, &CTranscriptStenoView::OnCmdSelectDown)
    ON_COMMAND(ID_STENO_SELECT_DOWN, &CTranscriptStenoView::OnCmdSelectDown)
    ON_COMMAND(32837, &CTranscriptStenoView::OnCmdSelectUp)
    ON_COMMAND(ID_STENO_SELECT_UP, &CTranscriptStenoView::OnCmdSelectUp)
    // The shell's print verb ("/p", "/pt" on the command line): the lesson on the printer named.
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CTranscriptStenoView::PrintCurrentLesson)
    // Print in its preview.
    ON_COMMAND(ID_FILE_PRINT, &CTranscriptStenoView::PrintCurrentLesson)
END_MESSAGE_MAP()

namespace {

// GetKeyRow turns this into the full row, whose length sets the number of key columns.
const char* const kAllKeys = "@STKPWHRAO*EUFRPBLGTSDZ";
const char* const kSection = "StenoWindow";

const AFX_STRING_RESOURCE kTapeStrings[] = {
    {IDS_NO_LESSONS_TO_PRINT, "No lessons to print in the selected folder."},
};
const CStringTableRegistrar g_tapeStrings(AFX_APP_MODULE, kTapeStrings);

}  // namespace

CTranscriptStenoView::CTranscriptStenoView()
{
    CAppProfile* profile = AfxGetAppProfile();
    m_nFontHeight = static_cast<int>(profile->GetProfileInt(kSection, "FontSize", -240));
    m_strTimeFormat = profile->GetProfileString(kSection, "TimeFormat", "%I:%M:%S %p");
    m_bShowRawSteno = static_cast<int>(profile->GetProfileInt("GeneralOptions", "ShowRawSteno", 1));
    CTessalyData data(0x2001F);
    // The layout must be known before the next line, because GetKeyRow formats the row with it.
    m_nStenoLayout = data.GetStenoKeyboardLayout();
    // A provisional width, replaced by a measured one at the first paint; the max guards the
    // division against an empty row.
    m_nKeyCharWidth = 215 / std::max(1, GetKeyRow().GetLength());
}

CTranscriptStenoView::~CTranscriptStenoView()
{
    AfxGetAppProfile()->WriteProfileString(kSection, "TimeFormat", m_strTimeFormat);
}

CString CTranscriptStenoView::GetKeyRow() const
{
    // A stroke with every key of kAllKeys pressed gives the row with no blanks left by unpressed
    // keys, so its length counts the columns and its letters can be measured for the widest.
    CStroke all;
    CString keys(kAllKeys);
    all.SetString(keys, m_nStenoLayout);
    return all.GetStrSpaced(m_nStenoLayout);
}

// ---- settings ------------------------------------------------------------------------------

// ---- track queries ---------------------------------------------------------------------------

bool CTranscriptStenoView::ShowsRawTrack()
{
    CTranscriptDoc* doc = GetDocument();
    // The option alone is not enough: a document without raw strokes falls back to the steno
    // track. DrawRawSteno relies on the null check made here.
    return doc != nullptr && m_bShowRawSteno && doc->GetNumRawStrokes() > 0;
}

int CTranscriptStenoView::GetStrokeCount()
{
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr)
        return 0;
    return ShowsRawTrack() ? doc->GetNumRawStrokes() : doc->GetNumStrokes();
}

int CTranscriptStenoView::Clamp(int n)
{
    // The inner max keeps the upper bound at 0 for an empty track, where count - 1 would be -1 and
    // std::clamp would get bounds in the wrong order. The qualified call pins the count to this
    // class, even where a derived class has its own.
    return std::clamp(n, 0, std::max(0, CTranscriptStenoView::GetStrokeCount() - 1));
}

CSteno CTranscriptStenoView::GetStenoRange(int nFirst, int nLast)
{
    CSteno steno;
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr)
        return steno;
    // Both ends are limited to the steno track, so with 4 strokes a request for -2 to 10 yields
    // strokes 0 to 3. A range whose end lies before its start yields an empty steno, which is how
    // a cleared selection (0 to -1) comes out.
    nFirst = std::max(0, nFirst);
    nLast = std::min(nLast, doc->GetNumStrokes() - 1);
    for (int i = nFirst; i <= nLast; ++i)
        steno.Append(doc->GetStroke(i));
    return steno;
}

CSteno CTranscriptStenoView::GetSelectedSteno()
{
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr || doc->GetNumStrokes() == 0 || m_nSelStart < 0)
        return CSteno();
    return GetStenoRange(m_nSelStart, m_nSelEnd);
}

CTime32 CTranscriptStenoView::GetSelectionTime()
{
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr || m_nSelStart < 0 || m_nSelStart >= doc->GetNumStrokes())
        return CTime32::GetTickCount();
    return doc->GetStroke(m_nSelStart).GetTimeStamp();
}

int CTranscriptStenoView::GetSelectionLength()
{
    // Both ends count, so 3 to 5 is three strokes; the absolute value gives the same for 5 to 3.
    return std::abs(m_nSelEnd - m_nSelStart) + 1;
}

int CTranscriptStenoView::ShiftSelection(int n)
{
    // The shift is all or nothing. With 6 strokes and 2 to 4 selected, a shift of 1 gives 3 to 5,
    // while a shift of 2 would end at 6 and is refused with 0. Nothing is repainted or sent to
    // other views here.
    if (m_nSelStart + n >= 0 && m_nSelEnd + n < CTranscriptStenoView::GetStrokeCount()) {
        m_nSelStart += n;
        m_nSelEnd += n;
        m_nCurrent += n;
        return 1;
    }
    return 0;
}

int CTranscriptStenoView::CountStrokes(int nFirst, int nLast)
{
    // On an empty track this makes nLast -1, which the next test turns into a count of 0.
    nLast = std::min(nLast, GetStrokeCount() - 1);
    if (nFirst < 0 || nLast < 0 || nLast < nFirst)
        return 0;
    int n = 0;
    for (int i = nFirst; i <= nLast; ++i)
        if (IsStrokeVisible(i))
            ++n;
    return n;
}

// ---- selection and movement ----------------------------------------------------------------------

void CTranscriptStenoView::SendSelectionLink()
{
    CTranscriptDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    // The hint can live on the stack because UpdateAllViews calls the views before it returns; a
    // view must not keep the pointer. Passing this as the sender leaves the present view out of
    // the round.
    CHintUpdateEditWindowLink hint(m_nSelStart, m_nSelEnd, m_nCurrent);
    doc->UpdateAllViews(this, WREN_HINT_EDIT_WINDOW_LINK, &hint);
}

void CTranscriptStenoView::MoveUp(int n)
{
    // A move drops any extended selection and leaves the one stroke reached. Clamp stops it at the
    // ends of the track, so a large n lands on the first stroke.
    m_nCurrent = Clamp(m_nCurrent - n);
    m_nSelStart = m_nSelEnd = m_nTimeStroke = m_nCurrent;
    SendSelectionLink();
    Invalidate(FALSE);
}

void CTranscriptStenoView::MoveDown(int n)
{
    m_nCurrent = Clamp(m_nCurrent + n);
    m_nSelStart = m_nSelEnd = m_nTimeStroke = m_nCurrent;
    SendSelectionLink();
    Invalidate(FALSE);
}

void CTranscriptStenoView::ExtendDown()
{
    // The end of the selection on which the current stroke sits is the one that moves; the other
    // stays as the anchor. From 5 to 5 the selection grows to 5 to 6; with 3 to 6 and the current
    // stroke at 3 it shrinks to 4 to 6. The old position must be taken before the move to tell the
    // cases apart.
    const int old = m_nCurrent;
    m_nCurrent = Clamp(m_nCurrent + 1);
    if (old == m_nSelEnd)
        m_nSelEnd = m_nCurrent;
    else
        m_nSelStart = m_nCurrent;
    m_nTimeStroke = m_nCurrent;
    SendSelectionLink();
    Invalidate(FALSE);
}

void CTranscriptStenoView::ExtendUp()
{
    const int old = m_nCurrent;
    m_nCurrent = Clamp(m_nCurrent - 1);
    // The mirror of ExtendDown, testing the start first so that a single stroke grows upwards: 5
    // to 5 becomes 4 to 5, while 3 to 6 with the current stroke at 6 shrinks to 3 to 5.
    if (old == m_nSelStart)
        m_nSelStart = m_nCurrent;
    else
        m_nSelEnd = m_nCurrent;
    m_nTimeStroke = m_nCurrent;
    SendSelectionLink();
    Invalidate(FALSE);
}

void CTranscriptStenoView::PageDown()
{
    // A page is the number of strokes the last paint drew; the minimum of 1 keeps the command
    // moving when it drew none.
    MoveDown(std::max(1, m_nStrokesDrawn));
}

void CTranscriptStenoView::PageUp()
{
    MoveUp(std::max(1, m_nStrokesDrawn));
}

void CTranscriptStenoView::ResetSelection()
{
    m_nSelStart = m_nSelEnd = m_nCurrent = m_nTimeStroke = 0;
}

void CTranscriptStenoView::GoToLastStroke()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->PostMessage(WM_COMMAND, ID_STENO_SHOW_VIEW, 0);
    CTranscriptDoc* doc = GetDocument();
    const int last = doc ? std::max(0, doc->GetNumStrokes() - 1) : 0;
    m_nSelStart = m_nSelEnd = m_nCurrent = m_nTimeStroke = last;
    // Puts the last stroke on the bottom line: with last = 49 and 20 visible lines the tape starts
    // at 30. DrawSteno works the first line out again from the selection when it paints.
    m_nFirstLine = std::max(0, last - std::max(0, m_nVisibleLines - 1));
    SendSelectionLink();
    Invalidate(FALSE);
}

void CTranscriptStenoView::ApplyStenoLink(CObject* pHint)
{
    // A hint of another type, or none, gives null here and takes the branch that clears the
    // selection. SendSelectionLink is deliberately absent from this method: answering a link with
    // a link would set the views updating each other in turn.
    auto* link = dynamic_cast<CHintUpdateStenoWindowLink*>(pHint);
    if (link != nullptr && link->m_nFirst >= 0 && link->m_nLast >= 0) {
        const bool same = link->m_nFirst == m_nSelStart && link->m_nLast == m_nSelEnd;
        const bool inView = link->m_nCurrent >= m_nFirstLine && link->m_nCurrent < m_nFirstLine + m_nVisibleLines;
        // The repaint is skipped only when the range is unchanged and its current stroke already
        // lies among the visible lines.
        if (same && inView)
            return;
        m_nSelStart = link->m_nFirst;
        m_nSelEnd = link->m_nLast;
        m_nCurrent = m_nTimeStroke = link->m_nCurrent;
    } else {
        // An end before the start marks an empty selection: the paint loops test i >= 0 and i <=
        // -1, which no stroke meets.
        m_nSelStart = 0;
        m_nSelEnd = -1;
        m_nTimeStroke = 0;
        m_nFirstLine = std::max(0, CTranscriptStenoView::GetStrokeCount() - m_nVisibleLines);
    }
    Invalidate(FALSE);
}

void CTranscriptStenoView::SetSelectionLength(int n)
{
    // This only lengthens. With stroke 4 alone selected, n = 3 gives 4 to 6, while a selection
    // already longer than n keeps its length. The limit to the track follows, so near its end
    // fewer than n strokes may be selected.
    if (GetSelectionLength() < n)
        m_nSelEnd = m_nSelStart + n - 1;
    m_nSelEnd = std::min(m_nSelEnd, CTranscriptStenoView::GetStrokeCount() - 1);
    m_nCurrent = m_nSelEnd;
    SendSelectionLink();
    Invalidate(FALSE);
}

void CTranscriptStenoView::GoToTime(int nHour, int nMinute, int nSecond)
{
    CTranscriptDoc* doc = GetDocument();
    const int count = doc ? doc->GetNumStrokes() : 0;
    int i = 0;
    // Walks from the start to the first stroke at or after the given time of day, so it relies on
    // the times rising along the track.
    while (i < count && IsBeforeTimeOfDay(doc->GetStroke(i).GetTimeStamp(), nHour, nMinute, nSecond))
        ++i;
    m_nSelStart = m_nSelEnd = m_nCurrent = m_nTimeStroke = i;
    SendSelectionLink();
    Invalidate(FALSE);
}

bool CTranscriptStenoView::IsBeforeTimeOfDay(const CTime32& t, int nHour, int nMinute, int nSecond)
{
    // Compares seconds since midnight and ignores the date: 1:02:03 becomes 3723. An equal time
    // does not count as before.
    const int have = (t.GetHour() * 60 + t.GetMinute()) * 60 + t.GetSecond();
    return have < (nHour * 60 + nMinute) * 60 + nSecond;
}

// ---- framework messages ------------------------------------------------------------------------

void CTranscriptStenoView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    switch (lHint) {
    case 1000:
    case 1013:
    case 1014:
        Invalidate(FALSE);
        break;
    // These hints are swallowed on purpose. Letting them reach the default would call
    // CView::OnUpdate, which invalidates the whole view.
    case 1001:
    case 1002:
    case 1004:
    case 1005:
    case 1006:
    case 1008:
    case 1009:
    case 1012:
    case 1025:
        break;
    case 1003:
        ApplyStenoLink(pHint);
        break;
    case 1007:
        OnDocumentReloaded();
        break;
    case 1010:
        GoToLastStroke();
        break;
    case 1011:
        ResetSelection();
        break;
    default:
        CView::OnUpdate(pSender, lHint, pHint);
        break;
    }
}

void CTranscriptStenoView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    // Focus changes both the background and the way the selection is marked, so the whole tape
    // needs painting again.
    Invalidate(FALSE);
}

void CTranscriptStenoView::OnKillFocus(CWnd* pNewWnd)
{
    CView::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

void CTranscriptStenoView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Case matters: small i and m move by a line and the capitals by a page, but small s extends
    // the selection down and capital S extends it up.
    switch (nChar) {
    case 'i':
        LineUp();
        return;
    case 'm':
        LineDown();
        return;
    case 'I':
        PageUp();
        return;
    case 'M':
        PageDown();
        return;
    case 'S':
        SelectUp();
        return;
    case 's':
        SelectDown();
        return;
    default:
        CView::OnChar(nChar, nRepCnt, nFlags);
    }
}

BOOL CTranscriptStenoView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Fine-grained wheels send less than a full step of 120 at a time, so the rest is carried
    // over: three deltas of 40 make one step. Each full step moves the selection by the system's
    // number of lines, not just the scroll position.
    m_nWheelRemainder += zDelta;
    int lines = QApplication::wheelScrollLines();
    if (lines <= 0)
        lines = 3;
    while (m_nWheelRemainder >= 120) {
        MoveUp(lines);
        m_nWheelRemainder -= 120;
    }
    while (m_nWheelRemainder <= -120) {
        MoveDown(lines);
        m_nWheelRemainder += 120;
    }
    return TRUE;
}

// ---- painting ----------------------------------------------------------------------------------

void CTranscriptStenoView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    // In MM_TWIPS a unit is 1/1440 inch and y grows upwards, which is why the drawing code
    // subtracts the line height to go down and finds rc.top greater than rc.bottom.
    pDC->SetMapMode(MM_TWIPS);
    // This has to follow the base call, which sets m_bContinuePrinting itself. Preview keeps the
    // base's value; real printing goes on until a stop or cancel flag is set.
    if (pInfo != nullptr && !pInfo->m_bPreview)
        pInfo->m_bContinuePrinting = !m_bPrintStop && !m_bPrintCancel;
}

COLORREF CTranscriptStenoView::ViewBackground() const
{
    // Uses the focus state sampled by OnDraw, so the background and the selection marks of one
    // paint agree.
    return m_bHadFocus ? GetSysColor(COLOR_WINDOW) : RGB(224, 224, 224);
}

void CTranscriptStenoView::MakeViewFont(CFont& font, int nHeight) const
{
    font.CreateFont(nHeight, 0, 0, 0, m_nFontWeight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, m_strFontFace);
}

void CTranscriptStenoView::DrawKeys(CDC* pDC, const CString& strSpaced, int y, int nCharWidth) const
{
    // Letters are placed one by one, so the keys line up between strokes even in a proportional
    // font. With a width of 100 the letter at index 3 starts at 305; blanks are skipped but still
    // take up their column.
    for (int k = 0; k < strSpaced.GetLength(); ++k) {
        if (strSpaced[k] != ' ')
            pDC->TextOut(5 + k * nCharWidth, y, strSpaced.Mid(k, 1));
    }
}

int CTranscriptStenoView::CalcTapeFirstLine(int nStart, int nEnd, int nCurrent, int nCount, int nVisible)
{
    // Leaves about 40 percent of the spare lines above the selection. With stroke 50 of 100
    // selected and 20 visible lines, trunc(0.4 * 20) = 8 and the tape starts at 42.
    int first = nStart - static_cast<int>(std::trunc(0.4 * (nStart + nVisible - nEnd)));
    if (nCount - nVisible < first)
        first = nCount - nVisible;
    // This must come after the limit at the end of the track, since a track shorter than the
    // window makes count - visible negative.
    if (first < 0)
        first = 0;
    // The current stroke has the last word: when it lies outside the window just chosen, as in a
    // selection longer than the window, the tape follows it instead of the start.
    if (nCurrent < first)
        first = nCurrent;
    else if (nCurrent >= first + nVisible)
        first = nCurrent - nVisible;
    return std::max(0, first);
}

void CTranscriptStenoView::OnDraw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    // Converts the client area to twips, which the fonts, line heights and positions below are
    // measured in.
    pDC->DPtoLP(&rc);
    m_bHadFocus = CWnd::GetFocus() == this;
    const COLORREF back = ViewBackground();
    pDC->FillSolidRect(&rc, back);
    pDC->SetBkColor(back);
    pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    int y = rc.top;
    int header = 0;
    if (m_bShowTimeHeader) {
        CFont font;
        // The time is drawn at one and a half times the tape's size: a height of -240 gives -360.
        MakeViewFont(font, m_nFontHeight * 3 / 2);
        CFont* old = pDC->SelectObject(&font);
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        CTranscriptDoc* doc = GetDocument();
        // The header's height is reserved below even when there is no such stroke, so the tape
        // does not jump when the time disappears.
        if (doc != nullptr && m_nTimeStroke >= 0 && m_nTimeStroke < doc->GetNumStrokes())
            pDC->TextOut(50, rc.top, doc->GetPrintStrokeTime(m_nTimeStroke).Format(m_strTimeFormat));
        pDC->SelectObject(old);
        header = tm.tmHeight + tm.tmExternalLeading + m_nVSpacing;
        y = rc.top - header - 50;
    }
    if (ShowsRawTrack())
        DrawRawSteno(pDC, y, rc, header);
    else
        DrawSteno(pDC, y, rc, header);
}

void CTranscriptStenoView::DrawSteno(CDC* pDC, int y, const CRect& rc, int nHeaderHeight)
{
    CTranscriptDoc* doc = GetDocument();
    CFont font;
    MakeViewFont(font, m_nFontHeight);
    CFont* oldFont = pDC->SelectObject(&font);
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    CPen* oldPen = pDC->SelectObject(&pen);
    // Measured with the tape font already selected, since the extents depend on it.
    m_nKeyCharWidth = GetKeyCharWidth(pDC);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    // At least 1, because L divides the height below and is the step that ends the drawing loop.
    const int L = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading) + m_nVSpacing);
    m_nScreenLineHeight = L;
    m_nFirstLinePos = y;
    pDC->MoveTo(rc.left, y + L / 4);
    pDC->LineTo(rc.right, y + L / 4);
    const int count = doc ? doc->GetNumStrokes() : 0;
    // Takes off the header and the counter area: for a height of 6000, L = 240 and no header,
    // (6000 - 240) / 240 - 2 gives 22 lines.
    m_nVisibleLines = std::max(0, (std::abs(rc.bottom - rc.top) - L - nHeaderHeight) / L - 2);
    m_nFirstLine = CalcTapeFirstLine(m_nSelStart, m_nSelEnd, m_nCurrent, count, m_nVisibleLines);
    const int lo = m_nSelStart, hi = m_nSelEnd;
    int i = m_nFirstLine;
    // Stops two lines short of the bottom edge to leave room for the rule and the stroke counter.
    for (; i < count && y > rc.bottom + 2 * L; ++i) {
        DrawKeys(pDC, doc->GetStroke(i).GetStrSpaced(m_nStenoLayout), y, m_nKeyCharWidth);
        if (m_nSelStart >= 0 && i >= lo && i <= hi) {
            CRect mark(5, y + 50, rc.right - 5, y - L + 50);
            // Inverting comes after the keys are drawn, so it reverses text and background
            // together; without focus, lines above and below mark the stroke instead.
            if (m_bHadFocus) {
                pDC->InvertRect(&mark);
            } else {
                pDC->MoveTo(mark.left, mark.top);
                pDC->LineTo(mark.right, mark.top);
                pDC->MoveTo(mark.left, mark.bottom);
                pDC->LineTo(mark.right, mark.bottom);
            }
        }
        y -= L;
    }
    m_nStrokesDrawn = i - m_nFirstLine;
    pDC->MoveTo(rc.left, rc.bottom + L + L / 4);
    pDC->LineTo(rc.right, rc.bottom + L + L / 4);
    pDC->TextOut(100, rc.bottom + L, StrokeCounterText(m_nSelStart, count));
    // The old pen and font go back before the local ones are destroyed at the end of the method; a
    // GDI object must not be deleted while selected.
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
}

CString CTranscriptStenoView::StrokeCounterText(int nCurrent, int nCount)
{
    // Must precede the clamp, whose bounds 1 and nCount would be reversed for an empty track.
    // Otherwise the index is shown counting from 1: index 4 of 10 reads "Stroke 5 of 10", and -1
    // reads "Stroke 1 of 10".
    if (nCount <= 0)
        return "No strokes";
    CString counter;
    counter.Format("Stroke %d of %d", std::clamp(nCurrent + 1, 1, nCount), nCount);
    return counter;
}

void CTranscriptStenoView::DrawRawSteno(CDC* pDC, int y, const CRect& rc, int nHeaderHeight)
{
    CTranscriptDoc* doc = GetDocument();
    CFont font;
    MakeViewFont(font, m_nFontHeight);
    CFont* oldFont = pDC->SelectObject(&font);
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    CPen* oldPen = pDC->SelectObject(&pen);
    m_nKeyCharWidth = GetKeyCharWidth(pDC);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int L = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading) + m_nVSpacing);
    m_nScreenLineHeight = L;
    m_nFirstLinePos = y;
    pDC->MoveTo(rc.left, y + L / 4);
    pDC->LineTo(rc.right, y + L / 4);
    const int rawCount = doc->GetNumRawStrokes();
    const int stenoCount = doc->GetNumStrokes();
    // The selection is held in steno stroke numbers, so it is translated to raw numbers for
    // scrolling; a number outside the steno track gives -1.
    auto raw = [&](int n) { return n >= 0 && n < stenoCount ? doc->GetRawStrokeNumByStrokeNum(n) : -1; };
    const int rawStart = raw(m_nSelStart), rawEnd = raw(m_nSelEnd), rawCurrent = raw(m_nCurrent);
    m_nVisibleLines = std::max(0, (std::abs(rc.bottom - rc.top) - L - nHeaderHeight) / L - 2);
    m_nFirstRawLine = CalcTapeFirstLine(rawStart, rawEnd, std::max(0, rawCurrent), rawCount, m_nVisibleLines);
    // The next steno stroke whose raw stroke is still to come.
    int s = 0;
    // Skips the steno strokes above the first line drawn. This and the loop below walk the two
    // tracks side by side and rely on raw numbers rising with the stroke number.
    while (s < stenoCount && raw(s) < m_nFirstRawLine)
        ++s;
    const int lo = m_nSelStart, hi = m_nSelEnd;
    int j = m_nFirstRawLine;
    for (; j < rawCount && y > rc.bottom + 2 * L; ++j) {
        // If steno strokes 0, 1 and 2 come from raw strokes 0, 2 and 3, raw stroke 1 matches none
        // and is drawn grey, while s waits at 1 until j reaches 2.
        const bool linked = s < stenoCount && raw(s) == j;
        pDC->SetTextColor(linked ? GetSysColor(COLOR_WINDOWTEXT) : RGB(192, 192, 192));
        DrawKeys(pDC, doc->GetRawStroke(j).GetStrSpaced(m_nStenoLayout), y, m_nKeyCharWidth);
        if (linked) {
            // The test uses the steno index s, not the raw index j, so grey strokes inside the
            // selected stretch stay unmarked.
            if (m_nSelStart >= 0 && s >= lo && s <= hi) {
                CRect mark(5, y + 50, rc.right - 5, y - L + 50);
                if (m_bHadFocus) {
                    pDC->InvertRect(&mark);
                } else {
                    pDC->MoveTo(mark.left, mark.top);
                    pDC->LineTo(mark.right, mark.top);
                    pDC->MoveTo(mark.left, mark.bottom);
                    pDC->LineTo(mark.right, mark.bottom);
                }
            }
            ++s;
        }
        y -= L;
    }
    // The last stroke may have left the text grey, so the colour is set back before the counter is
    // drawn.
    pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    m_nStrokesDrawn = j - m_nFirstRawLine;
    pDC->MoveTo(rc.left, rc.bottom + L + L / 4);
    pDC->LineTo(rc.right, rc.bottom + L + L / 4);
    pDC->TextOut(100, rc.bottom + L, StrokeCounterText(rawStart, rawCount));
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
}

// ---- fonts and column widths -----------------------------------------------------------------------

int CTranscriptStenoView::GetKeyCharWidth(CDC* pDC) const
{
    const CString row = GetKeyRow();
    // The widest letter sets the width of every column, so no key overlaps its neighbour. The
    // caller must have selected the view font into pDC.
    int widest = 0;
    for (int i = 0; i < row.GetLength(); ++i)
        widest = std::max(widest, static_cast<int>(pDC->GetTextExtent(row.Mid(i, 1)).cx));
    return widest;
}

int CTranscriptStenoView::CalcStenoColumnWidth()
{
    const int rowLength = std::max(1, GetKeyRow().GetLength());
    // Without a window there is nothing to measure with, so a fixed column is assumed: 230 less
    // the margin of 15 leaves 215 for the keys, or 9 each in a row of 23.
    if (GetSafeHwnd() == nullptr) {
        m_nStenoColumnWidth = m_nStenoColumnWidthDevice = 230;
        m_nKeyCharWidth = 215 / rowLength;
        return m_nStenoColumnWidthDevice;
    }
    CClientDC dc(this);
    // A CClientDC made by hand does not pass through OnPrepareDC by itself; without this call it
    // would measure in pixels instead of twips.
    OnPrepareDC(&dc);
    CFont font;
    MakeViewFont(font, m_nFontHeight);
    CFont* old = dc.SelectObject(&font);
    m_nKeyCharWidth = GetKeyCharWidth(&dc);
    dc.SelectObject(old);
    CSize size(rowLength * m_nKeyCharWidth, 0);
    dc.LPtoDP(&size);
    m_nStenoColumnWidthDevice = static_cast<int>(std::abs(size.cx)) + 15;
    // The margin of 15 was added in pixels, so the logical width is converted back from the total
    // to describe the same column.
    CSize back(m_nStenoColumnWidthDevice, 0);
    dc.DPtoLP(&back);
    m_nStenoColumnWidth = static_cast<int>(std::abs(back.cx));
    return m_nStenoColumnWidthDevice;
}

int CTranscriptStenoView::FitFontToWidth(int nWidth)
{
    m_nStenoColumnWidth = m_nStenoColumnWidthDevice = 230;
    if (GetSafeHwnd() == nullptr)
        return m_nStenoColumnWidthDevice;
    const int rowLength = std::max(1, GetKeyRow().GetLength());
    CClientDC dc(this);
    OnPrepareDC(&dc);
    // The 15 pixel margin is taken off before the conversion, matching what is added to the result
    // at the end.
    CSize target(std::max(0, nWidth - 15), 0);
    dc.DPtoLP(&target);
    const int W = static_cast<int>(std::abs(target.cx));
    // Heights are negative (character height); the magnitude stays within the bounds.
    int magnitude = std::clamp(W / rowLength / 10 * 10, kMinFontHeight, kMaxFontHeight);
    auto measure = [&](int m) {
        CFont font;
        MakeViewFont(font, -m);
        CFont* old = dc.SelectObject(&font);
        const int w = GetKeyCharWidth(&dc);
        dc.SelectObject(old);
        return w;
    };
    int charWidth = measure(magnitude);
    // Smaller while the row is too wide (every step shrinks, down to the smallest size, since a
    // step of 10 twips often leaves the pixel width as it was); then larger while it is too
    // narrow, stopping at the largest size or as soon as the character width no longer changes.
    while (rowLength * charWidth > W && magnitude - 10 >= kMinFontHeight) {
        magnitude -= 10;
        charWidth = measure(magnitude);
    }
    while (rowLength * charWidth < W && magnitude + 10 <= kMaxFontHeight) {
        const int next = measure(magnitude + 10);
        // The larger size is measured before it is accepted, so growing never takes the row beyond
        // W.
        if (next == charWidth || rowLength * next > W)
            break;
        magnitude += 10;
        charWidth = next;
    }
    m_nFontHeight = -magnitude;
    m_nKeyCharWidth = charWidth;
    CSize size(rowLength * charWidth, 0);
    dc.LPtoDP(&size);
    m_nStenoColumnWidthDevice = static_cast<int>(std::abs(size.cx)) + 15;
    CSize back(m_nStenoColumnWidthDevice, 0);
    dc.DPtoLP(&back);
    m_nStenoColumnWidth = static_cast<int>(std::abs(back.cx));
    return m_nStenoColumnWidthDevice;
}

void CTranscriptStenoView::SetFontBold(int bBold)
{
    m_nFontWeight = bBold ? 800 : 400;
    AfxGetAppProfile()->WriteProfileInt("StenoWindow", "FontWeight", m_nFontWeight);
    // The setting is stored even before the window exists; only the repaint needs a window handle.
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTranscriptStenoView::SetFontName(const CString& strFace)
{
    m_strFontFace = strFace;
    AfxGetAppProfile()->WriteProfileString("StenoWindow", "Font", strFace);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTranscriptStenoView::SetShowRawSteno(int bShow)
{
    // Stored as 1 or 0 whatever non-zero value comes in. The next paint picks the track afresh
    // through ShowsRawTrack, so nothing else needs switching here.
    m_bShowRawSteno = bShow ? 1 : 0;
    AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "ShowRawSteno", m_bShowRawSteno);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}
