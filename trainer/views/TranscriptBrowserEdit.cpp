// The lesson browser's copy, Save As, zoom, fitting and re-wrapping, and the selection helpers
// other commands use.
#include "TranscriptBrowserView.h"

#include "HalvetteDoc.h"
#include "afx/file.h"
#include "afx/profile.h"
#include "afx/ui_service.h"
#include "model/TessChar.h"
#include "model/TessParaProp.h"
#include "storage/RtfExportTranscript.h"
#include "ui/clipboard.h"
#include "ui/frame.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Shared by GetLineWidth, which measures no more characters than this, and
// CLessonWrapper::TooWide, which takes any longer line as too wide. Both must use the same value,
// or the unmeasured tail of a long line could pass as fitting.
constexpr int kMaxMeasured = 500;
constexpr int kScrollBarWidth = 16;

void WriteSetting(const char* entry, int value)
{
    AfxGetAppProfile()->WriteProfileInt("Settings", entry, value);
}

// Copies n bytes into a new movable global block, the kind SetClipboardData takes. The caller owns
// the handle until the clipboard accepts it; null means the allocation failed.
HGLOBAL BlockOf(const void* data, std::size_t n)
{
    // At least one byte is asked for, because a movable block of size zero comes back discarded
    // and cannot be locked.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, std::max<std::size_t>(n, 1));
    if (h == nullptr)
        return nullptr;
    if (void* p = GlobalLock(h)) {
        if (n > 0)
            std::memcpy(p, data, n);
        GlobalUnlock(h);
    }
    return h;
}

// Orders by page, then line, then column, and is strict: equal positions are not before each
// other. GetSelectedTextExact relies on that to stop exactly at the end position.
bool Before(const CDocPosition& a, const CDocPosition& b)
{
    if (a.Page() != b.Page())
        return a.Page() < b.Page();
    if (a.Line() != b.Line())
        return a.Line() < b.Line();
    return a.Col() < b.Col();
}

// The caret as the number of text characters before it, so that it can be found again on the
// same character after words moved between lines.
long long CharOffset(CTranscriptDoc* doc, const CDocPosition& pos)
{
    long long n = 0;
    for (int p = 0; p < doc->GetNumPages(); ++p) {
        const int lines = doc->GetPageNumLines(p);
        for (int l = 0; l < lines; ++l) {
            const int len = doc->LineGetTextLength(CDocPosition(p, l, 0));
            if (p == pos.Page() && l == pos.Line())
                return n + std::clamp(pos.Col(), 0, len);
            n += len;
        }
    }
    return n;
}

CDocPosition PosOfOffset(CTranscriptDoc* doc, long long off)
{
    CDocPosition last(0, 0, 0);
    for (int p = 0; p < doc->GetNumPages(); ++p) {
        const int lines = doc->GetPageNumLines(p);
        for (int l = 0; l < lines; ++l) {
            const int len = doc->LineGetTextLength(CDocPosition(p, l, 0));
            // The strict comparison sends an offset that falls on a line's end to column 0 of the
            // next line that has text; empty lines are passed over. Only an offset at or beyond
            // the lesson's length ends up at the end of the last line.
            if (off < len)
                return CDocPosition(p, l, static_cast<int>(off));
            off -= len;
            last = CDocPosition(p, l, len);
        }
    }
    return last;
}

}  // namespace

// ---- copy and save ------------------------------------------------------------------------------

void CTranscriptBrowserView::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    CTranscriptDoc* pDoc = GetDocument();
    // The menu state ignores the selection; OnEditCopy checks for one itself and does nothing
    // without it.
    pCmdUI->Enable(pDoc != nullptr && pDoc->IsAllowed(8));
}

void CTranscriptBrowserView::OnEditCopy()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !pDoc->IsAllowed(8) || !IsSelection())
        return;
    // Works on copies, so putting the ends in order does not change the view's own selection.
    CDocPosition from = m_posSelStart, to = m_posSelEnd;
    Order(from, to);

    CMemFile rtf;
    CRtfExportTranscript(pDoc, CRtfExportTranscript::ModeCopy).SaveBlock(&rtf, from, to, 0);

    // The exact text has no line ends of its own, so the marks translated below are the only
    // source of line breaks in the plain version: "a<b>c^d" becomes "a", a new line, "b", a tab
    // and "c d".
    CString text = GetSelectedTextExact(-1);
    CString plain;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '<')
            plain += "\r\n";
        else if (c == '>')
            plain += '\t';
        else if (c == '^')
            plain += ' ';
        else
            plain += c;
    }

    // Windows returns the same format number to every program that registers this name, so it is
    // looked up once and kept. Both versions of the text are complete before the clipboard is
    // opened; if opening fails, its old contents stay.
    static const UINT cfRtf = RegisterClipboardFormat("Rich Text Format");
    if (!::OpenClipboard(GetSafeHwnd()))
        return;
    ::EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the block and it must not be freed here;
    // after a failure it still belongs to this code and has to be released.
    if (HGLOBAL h = BlockOf(rtf.Data().data(), rtf.Data().size()))
        if (SetClipboardData(cfRtf, h) == nullptr)
            GlobalFree(h);
    // The extra byte carries the terminating zero, which is how readers of CF_TEXT find the end of
    // the text.
    if (HGLOBAL h = BlockOf(plain.GetString(), static_cast<std::size_t>(plain.GetLength()) + 1))
        if (SetClipboardData(CF_TEXT, h) == nullptr)
            GlobalFree(h);
    ::CloseClipboard();
}

void CTranscriptBrowserView::OnFileSaveAs()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !pDoc->IsAllowed(16))
        return;
    pDoc->DoFileSaveAs(CString());
}

// ---- selection helpers --------------------------------------------------------------------------

CString CTranscriptBrowserView::GetSelectedTextExact(int nMax)
{
    CTranscriptDoc* pDoc = GetDocument();
    CString out;
    if (pDoc == nullptr || !IsSelection())
        return out;
    CDocPosition pos = m_posSelStart, end = m_posSelEnd;
    Order(pos, end);
    while (Before(pos, end) && (nMax < 0 || out.GetLength() < nMax)) {
        if (!pDoc->LineExists(pos))
            break;
        if (pos.Col() < pDoc->LineGetTextLength(pos)) {
            out += pDoc->GetTessChar(pos).GetChar();
            ++pos.Col();
            continue;
        }
        // A line end contributes nothing.
        if (!pDoc->MovePosDownLines(pos, 1))
            break;
        // The column still holds the length of the line just finished; without the reset the start
        // of the next line would be skipped.
        pos.Col() = 0;
    }
    return out;
}

// Unlike GetSelectedTextExact this can change the view: with nothing selected it selects the word
// at the caret, which also moves the caret to that word's end.
CString CTranscriptBrowserView::GetSelectedText(int nMax)
{
    if (!IsSelection())
        SelectWordAtCaret();
    return GetSelectedTextExact(nMax);
}

void CTranscriptBrowserView::SelectWordAtCaret()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !pDoc->LineExists(m_posCaret))
        return;
    const int len = pDoc->LineGetTextLength(m_posCaret);
    if (len == 0)
        return;
    auto word = [&](int col) { return pDoc->GetTessChar(CDocPosition(m_posCaret.Page(), m_posCaret.Line(), col)).IsWordChar(); };
    // A caret after the last character is treated as being on it, so a word at the line's end can
    // still be picked.
    int s = std::clamp(m_posCaret.Col(), 0, len - 1);
    // From a gap the search goes left first: in "the cat" with the caret on the space, s goes to
    // 2, then back to 0, and "the" is selected.
    while (s > 0 && !word(s))
        --s;
    while (s > 0 && word(s - 1))
        --s;
    // Reached with no word character only at column 0. One step right is tried, so " cat" selects
    // "cat", but two leading spaces leave nothing to select.
    if (!word(s) && s < len - 1)
        ++s;
    int e = s;
    while (e < len && word(e))
        ++e;
    m_posSelStart = CDocPosition(m_posCaret.Page(), m_posCaret.Line(), s);
    m_posSelEnd = CDocPosition(m_posCaret.Page(), m_posCaret.Line(), e);
    // An empty range means no word was found, so the selection collapses onto the caret instead of
    // keeping a stale one.
    if (e <= s || !pDoc->IsPosValid(m_posSelStart)) {
        m_posSelStart = m_posSelEnd = m_posCaret;
    } else {
        m_posCaret = m_posSelEnd;
    }
    SendStenoWindowLink();
    Invalidate(FALSE);
}

void CTranscriptBrowserView::GetStrokeRangeExact(int& nFirst, int& nLast)
{
    int nCurrent = -1;
    GetSelectedStrokeRange(nFirst, nLast, nCurrent, 0);
}

// Replaces both ends of the selection with positions taken from the stroke links. When no link is
// found for the start, the selection collapses to the caret; when only the end has none, the end
// stays where it was.
void CTranscriptBrowserView::SnapSelectionToStrokes()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    const bool hadSelection = IsSelection() != 0;
    CDocPosition start = m_posSelStart, end = m_posSelEnd;
    Order(start, end);
    int first = 0, count = 0;
    // The lookup gets a copy by reference, and whatever position it leaves there becomes the new
    // start. The end is handled the same way, which is why b is set back to end on failure.
    CDocPosition a = start;
    if (pDoc->FindTranSourceLinkInfoEx(a, 0, first, count) < 0) {
        m_posSelStart = m_posSelEnd = m_posCaret;
        Invalidate(FALSE);
        return;
    }
    CDocPosition b = end;
    int f2 = 0, c2 = 0;
    if (pDoc->FindTranSourceLinkInfoEx(b, 1, f2, c2) < 0)
        b = end;
    // A position at a line's end moves to column 0 of the following line, so that the selection
    // starts at the text itself and not at the break before it. On the last line it stays put.
    auto toNextLine = [&](CDocPosition& p) {
        if (pDoc->LineExists(p) && p.Col() >= pDoc->LineGetTextLength(p)) {
            CDocPosition n = p;
            if (pDoc->MovePosDownLines(n, 1)) {
                n.Col() = 0;
                p = n;
            }
        }
    };
    toNextLine(a);
    toNextLine(b);
    m_posSelStart = a;
    m_posSelEnd = b;
    // With no selection beforehand the caret goes to the start of the snapped text; otherwise it
    // goes to the end.
    m_posCaret = hadSelection ? m_posSelEnd : m_posSelStart;
    Invalidate(FALSE);
}

// Has the side effect of SnapSelectionToStrokes: the view's selection and caret move, not just the
// returned text.
CString CTranscriptBrowserView::GetStrokeSnappedText(int bKeepFinalSpace)
{
    SnapSelectionToStrokes();
    CString text = GetSelectedTextExact(-1);
    if (!bKeepFinalSpace)
        text.TrimRight(' ');
    return text;
}

void CTranscriptBrowserView::MoveCaretRight()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    pDoc->MovePosDownChars(m_posCaret, 1, 0);
    m_posSelStart = m_posSelEnd = m_posCaret;
    CalcCurrentFont();
    ScrollIntoView(m_posCaret, 0);
    SendStenoWindowLink();
}

BOOL CTranscriptBrowserView::IsHighlightOutOfView()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !pDoc->IsPosValid(m_posHighStart) || !pDoc->IsPosValid(m_posHighEnd))
        return TRUE;
    // One end outside the visible range is enough; a highlight that is only partly visible counts
    // as out of view.
    return Before(m_posHighStart, m_posTop) || Before(m_posBottom, m_posHighEnd) ? TRUE : FALSE;
}

void CTranscriptBrowserView::SaveMarkingColor()
{
    AfxGetAppProfile()->WriteProfileInt("Edit Window", "Marking Color", static_cast<int>(m_crMarking));
}

void CTranscriptBrowserView::SetPreviewContext(int bThree)
{
    m_nPreviewLines = bThree ? 3 : 1;
    Invalidate(FALSE);
}

// Keeps the file name and swaps its folder: for a lesson "C:\Lessons\one.x", the path
// "D:\Audio\two.wav" becomes "C:\Lessons\two.wav". A forward slash is looked for only when the
// path has no backslash. If either path has no separator, strPath comes back unchanged.
CString CTranscriptBrowserView::ReplaceFolderWithLessonFolder(const CString& strPath)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return strPath;
    const CString lesson = pDoc->GetPathName();
    const int a = lesson.ReverseFind('\\') >= 0 ? lesson.ReverseFind('\\') : lesson.ReverseFind('/');
    const int b = strPath.ReverseFind('\\') >= 0 ? strPath.ReverseFind('\\') : strPath.ReverseFind('/');
    if (a < 0 || b < 0)
        return strPath;
    return lesson.Left(a + 1) + strPath.Mid(b + 1);
}

void CTranscriptBrowserView::OnNextComment()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    CWaitCursor wait;
    CDocPosition pos = m_posCaret;
    int first = 0, count = 0;
    // Each pass should reach another stroke link, so one more pass than there are strokes is
    // enough, and the loop ends even if the links do not advance.
    const int bound = pDoc->GetNumStrokes() + 1;
    for (int guard = 0; guard < bound; ++guard) {
        CDocPosition link = pos;
        // A link before the search position would mean going backwards, so it ends the search; the
        // caret has not been touched at that point.
        if (pDoc->FindTranSourceLinkInfoEx(link, 1, first, count) < 0 || link < pos)
            return;
        const int raw = pDoc->GetRawStrokeNumByStrokeNum(first);
        // A comment at the caret itself is passed over; otherwise repeating the command would stay
        // on the same one.
        if (link != m_posCaret && raw >= 0 && raw < pDoc->GetNumRawStrokes() &&
            !pDoc->GetRawTranInfo(raw).GetComment().IsEmpty()) {
            m_posCaret = m_posSelStart = m_posSelEnd = link;
            SendStenoWindowLink();
            ScrollIntoView(m_posCaret, 0);
            SetFocus();
            return;
        }
        pos = link;
        if (!pDoc->MovePosDownChars(pos, 1, 0))
            return;
    }
}

// ---- zoom and fitting ---------------------------------------------------------------------------

void CTranscriptBrowserView::ZoomIn()
{
    if (m_nZoom + 10 > kMaxZoom)
        return;
    const int old = m_nZoom;
    // Integer division brings the zoom onto a multiple of ten: 100 goes to 110, while 87, as
    // automatic fitting may leave it, goes to 97 and then 90.
    m_nZoom = (m_nZoom + 10) / 10 * 10;
    // The horizontal scroll grows in proportion, keeping the same text at the left edge: 200 at
    // 100 percent becomes 220 at 110.
    m_nHScroll = old > 0 ? MulDiv(m_nHScroll, m_nZoom, old) : 0;
    // Wrapping depends on pixel widths, which the new zoom has changed, so the lines must be
    // broken again. WrapAllPages redraws by itself.
    if (m_bAutoWrap)
        WrapAllPages();
    else
        Invalidate(FALSE);
    WriteSetting("Zoom", m_nZoom);
}

void CTranscriptBrowserView::ZoomOut()
{
    if (m_nZoom - 10 < kMinZoom)
        return;
    // Rounds down after subtracting, so 87 goes to 77 and then 70.
    m_nZoom = (m_nZoom - 10) / 10 * 10;
    if (m_bAutoWrap)
        WrapAllPages();
    else
        Invalidate(FALSE);
    WriteSetting("Zoom", m_nZoom);
}

void CTranscriptBrowserView::ZoomNormal()
{
    if (m_nZoom == 100)
        return;
    m_nZoom = 100;
    if (m_bAutoWrap)
        WrapAllPages();
    else
        Invalidate(FALSE);
    WriteSetting("Zoom", m_nZoom);
}

// Gives the line's right edge in device pixels, the unit of the client width it is compared with.
// The device context must already have been through OnPrepareDC, since LPtoDP uses its mapping.
// pos is a copy, so resetting the column does not affect the caller.
int CTranscriptBrowserView::GetLineWidth(CDC* pDC, CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || !pDoc->LineExists(pos))
        return 0;
    pos.Col() = 0;
    const int len = std::min(pDoc->LineGetTextLength(pos), kMaxMeasured);
    const int start = m_bShowTimestamps ? 1935 : 720;
    // The extent counts from the page's left edge; the pane starts 720 twips (1935 with time
    // stamps) left of the text.
    const int extent = GetScaledExtentLength(pDC, pos, len, TRUE);
    const int logical = extent - ScaleNumber(pDoc->GetPrintPageLeftMargin(pos)) + ScaleNumber(start);
    CSize size(std::max(0, logical), 0);
    pDC->LPtoDP(&size);
    return std::abs(static_cast<int>(size.cx));
}

// Visits every line of the lesson, so it runs after a reload or a wrap; a zoom made by
// ApplyAutoFit scales the stored result instead.
void CTranscriptBrowserView::MeasureWidestLine()
{
    CTranscriptDoc* pDoc = GetDocument();
    m_nWidestLine = 0;
    if (pDoc == nullptr || GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(this);
    OnPrepareDC(&dc, nullptr);
    for (int p = 0; p < pDoc->GetNumPages(); ++p)
        for (int l = 0; l < pDoc->GetPageNumLines(p); ++l)
            m_nWidestLine = std::max(m_nWidestLine, GetLineWidth(&dc, CDocPosition(p, l, 0)));
}

// Automatic zoom is tested first and wins; wrapping is done only when it is off. The zoom branch
// needs a width from MeasureWidestLine and does nothing while that is 0.
void CTranscriptBrowserView::ApplyAutoFit()
{
    if (m_bAutoZoom) {
        if (m_nWidestLine > 0) {
            CRect rc;
            GetClientRect(&rc);
            // The widest line was measured at the zoom in force then.
            const int old = std::max(1, m_nZoom);
            // The width the line would have at 100 percent. Measured as 800 at zoom 80 it is 1000;
            // a 600 pixel client area then gives zoom 60, and the stored width becomes 800 * 60 /
            // 80 = 600.
            const long long base = static_cast<long long>(m_nWidestLine) * 100 / old;
            if (base > 0) {
                // The limit is applied while the value is still 64 bits wide, so a very short
                // widest line cannot overflow the conversion to int.
                m_nZoom = BoundedZoom(static_cast<int>(
                    std::min<long long>(static_cast<long long>(rc.Width()) * 100 / base, kMaxDrawnZoom)));
                // The widest line at the new zoom, without measuring the lesson again.
                m_nWidestLine = static_cast<int>(std::min<long long>(static_cast<long long>(m_nWidestLine) * m_nZoom / old, INT_MAX));
            }
            Invalidate(FALSE);
        }
    } else if (m_bAutoWrap) {
        WrapAllPages();
    }
}

void CTranscriptBrowserView::ToggleAutoZoom()
{
    m_bAutoZoom = !m_bAutoZoom;
    WriteSetting("Auto Zoom", m_bAutoZoom);
    // Switching off leaves the zoom at the fitted value.
    if (!m_bAutoZoom)
        return;
    const int wasWrapping = m_bAutoWrap;
    m_bAutoWrap = 0;
    WriteSetting("Auto Wrap", 0);
    // Wrapping has moved words in the document itself, so the original lines come back only by
    // loading the lesson again. That also measures the widest line anew, which ApplyAutoFit needs
    // next.
    if (wasWrapping)
        ReloadLesson();
    ApplyAutoFit();
    Invalidate(FALSE);
}

void CTranscriptBrowserView::ToggleAutoWrap()
{
    m_bAutoWrap = !m_bAutoWrap;
    WriteSetting("Auto Wrap", m_bAutoWrap);
    if (!m_bAutoWrap) {
        ReloadLesson();
        return;
    }
    // The two modes exclude each other. Automatic zoom has to be cleared before ApplyAutoFit,
    // which would otherwise zoom instead of wrapping.
    m_bAutoZoom = 0;
    WriteSetting("Auto Zoom", 0);
    ApplyAutoFit();
    Invalidate(FALSE);
}

BOOL CTranscriptBrowserView::ReloadLesson()
{
    CHalvetteDoc* pDoc = GetHalvetteDoc();
    if (pDoc == nullptr || pDoc->GetPathName().IsEmpty())
        return FALSE;
    CWaitCursor wait;
    const BOOL ok = pDoc->OpenCorvanaStorage(pDoc->GetPathName());
    MeasureWidestLine();
    // The reloaded lesson can have different lines from the wrapped one, so the caret and the top
    // position may point at places that no longer exist. These repairs are made whether or not the
    // load succeeded.
    if (!pDoc->IsPosValid(m_posCaret))
        pDoc->MovePosClosestValid(m_posCaret);
    m_posSelStart = m_posSelEnd = m_posCaret;
    if (!pDoc->IsPosValid(m_posTop))
        m_posTop = CDocPosition(0, 0, 0);
    Invalidate(FALSE);
    return ok;
}

// ---- re-wrapping --------------------------------------------------------------------------------

namespace {

// The wrap of one lesson to a width: words move between the lines of a paragraph, lines move
// between pages; no character is added or removed.
class CLessonWrapper
{
public:
    CLessonWrapper(CTranscriptBrowserView& view, CTranscriptDoc& doc, CDC* pDC, int nWidth)
        : m_view(view), m_doc(doc), m_pDC(pDC), m_nWidth(nWidth)
    {
    }

    // Wraps page p from top to bottom. A line that is cut passes its overflow to the next line,
    // which is filled up from the lines below it; a line that fits is filled itself. Line l + 1 is
    // then examined in turn, so an overflow travels down the page and, through FitPage, onto the
    // next.
    void WrapPage(int p)
    {
        FitPage(p);
        // Every step either moves characters forward through the lesson or ends a line, so the
        // bounds below are never reached on a sound document; they keep a damaged one finite.
        long long guard = 0;
        const long long limit = 64LL * (TotalChars() + 64);
        int l = 0;
        for (;;) {
            while (p < m_doc.GetNumPages() && l < m_doc.GetPageNumLines(p) && ++guard < limit) {
                CDocPosition pos(p, l, 0);
                if (WrapLine(pos)) {
                    CDocPosition next(p, l + 1, 0);
                    if (m_doc.LineExists(next))
                        FillLine(next);
                    // The cut may have added a line, so surplus lines go to the next page before
                    // the walk continues.
                    FitPage(p);
                } else {
                    FillLine(pos);
                }
                ++l;
            }
            if (p >= m_doc.GetNumPages() || guard >= limit)
                return;
            const int before = m_doc.GetPageNumLines(p);
            // Lines fetched from the next page sit at the end of this one, starting at the index
            // the walk has reached. They are not wrapped yet, so the inner loop resumes there.
            if (FillPage(p) > 0 && l >= before && l < m_doc.GetPageNumLines(p))
                continue;
            FitPage(p);
            return;
        }
    }

private:
    long long TotalChars()
    {
        long long n = 0;
        for (int p = 0; p < m_doc.GetNumPages(); ++p)
            for (int l = 0; l < m_doc.GetPageNumLines(p); ++l)
                n += m_doc.LineGetTextLength(CDocPosition(p, l, 0));
        return n;
    }

    int Width(const CDocPosition& pos) { return m_view.GetLineWidth(m_pDC, pos); }

    bool TooWide(const CDocPosition& pos)
    {
        // Only the first 500 characters are measured: a longer line is always cut.
        return m_doc.LineGetTextLength(pos) > kMaxMeasured || Width(pos) > m_nWidth;
    }

    // The length of the line's last word with the breaks after it, or 0 when the line is one
    // word (a word is never split).
    int LastWordLength(const CDocPosition& pos)
    {
        // For "the big cat " the length is 12, the trailing space is passed to 11, the word begins
        // at 8, and the result is 4. For "cat " the word begins at 0, so the result is 0 and
        // cutting stops.
        const CTessString& line = m_doc.CopyLine(pos);
        const int len = line.GetTextLength();
        int e = len;
        while (e > 0 && line[e - 1].IsBreakChar())
            --e;
        int b = e;
        while (b > 0 && !line[b - 1].IsBreakChar())
            --b;
        return b > 0 ? len - b : 0;
    }

    // The line's first word with the breaks after it.
    int FirstWordLength(const CDocPosition& pos)
    {
        const CTessString& line = m_doc.CopyLine(pos);
        const int len = line.GetTextLength();
        // Gives 4 for "the big". A line that starts with a break yields just those leading breaks,
        // so only an empty line gives 0 and a caller taking pieces always makes progress.
        int i = 0;
        while (i < len && !line[i].IsBreakChar())
            ++i;
        while (i < len && line[i].IsBreakChar())
            ++i;
        return i;
    }

    CTessString CutEnd(const CDocPosition& pos, int n)
    {
        CTessString piece = m_doc.CopyLine(pos).Right(n);
        m_doc.LineDeleteCharsFromEnd(pos, n);
        return piece;
    }

    // Cuts words off the end until the line fits or is a single word, and puts them on a new line
    // directly below. Returns false when nothing was cut.
    bool WrapLine(const CDocPosition& pos)
    {
        CTessString carry;
        while (TooWide(pos)) {
            const int n = LastWordLength(pos);
            if (n <= 0)
                break;
            CTessString piece = CutEnd(pos, n);
            // Words come off last first, so each new piece goes in front of those already cut:
            // "dd", then "cc " before it, gives "cc dd".
            piece.Append(carry);
            carry = piece;
        }
        if (carry.GetTextLength() == 0 && carry.GetLength() == 0)
            return false;
        // The new line continues the same paragraph: it takes the style but is not marked as a
        // start, so FillLine may later join it.
        carry.SetParagraph(0, m_doc.GetLineParaPropID(const_cast<CDocPosition&>(pos)));
        CDocPosition at(pos.Page(), pos.Line() + 1, 0);
        m_doc.InsertLine(at, carry);
        return true;
    }

    // Pulls text up from the lines below, within the same page and paragraph. It takes one word
    // too many and then gives back what does not fit, so true means words were handled, not that
    // the line ended up different.
    bool FillLine(const CDocPosition& pos)
    {
        bool moved = false;
        // Empty lines after it join it; a paragraph start they held passes on.
        for (;;) {
            CDocPosition next = pos;
            if (!m_doc.MovePosDownLines(next, 1) || next.Page() != pos.Page())
                break;
            if (m_doc.CopyLine(next).GetLength() != 0)
                break;
            const int wasParagraph = m_doc.CopyLine(next).IsParagraph();
            const short style = m_doc.GetLineParaPropID(next);
            m_doc.DeleteLine(next);
            // Deleting the empty line would lose its paragraph start, so the mark and style go to
            // the line now in its place. That line begins a paragraph, so nothing more may be
            // joined.
            if (wasParagraph) {
                CDocPosition after = next;
                if (m_doc.LineExists(after))
                    m_doc.LineSetParagraph(after, 1, style);
                return moved;
            }
        }
        CDocPosition next = pos;
        if (!m_doc.MovePosDownLines(next, 1) || next.Page() != pos.Page() || m_doc.CopyLine(next).IsParagraph())
            return moved;
        // With "one two " above "three four", the word "three " is appended and the line measured
        // again; if it is now too wide, the loop below cuts "three " off and puts it back in front
        // of "four".
        while (!TooWide(pos)) {
            if (!m_doc.LineExists(next) || m_doc.CopyLine(next).GetTextLength() == 0)
                break;
            const int n = FirstWordLength(next);
            CTessString piece = m_doc.CopyLine(next).Left(n);
            m_doc.LineDeleteCharsFromBeg(next, n);
            CDocPosition p = pos;
            m_doc.LineAppendString(p, piece);
            moved = true;
            if (m_doc.CopyLine(next).GetTextLength() == 0 && m_doc.CopyLine(next).GetLength() == 0) {
                m_doc.DeleteLine(next);
                // The deletion shifts the lines below, so the next line is looked up again from
                // pos, with the same page and paragraph checks as before.
                next = pos;
                if (!m_doc.MovePosDownLines(next, 1) || next.Page() != pos.Page() || m_doc.CopyLine(next).IsParagraph())
                    break;
            }
        }
        if (!TooWide(pos))
            return moved;
        CTessString carry;
        while (TooWide(pos)) {
            const int n = LastWordLength(pos);
            if (n <= 0)
                break;
            CTessString piece = CutEnd(pos, n);
            piece.Append(carry);
            carry = piece;
        }
        if (carry.GetLength() == 0)
            return moved;
        CDocPosition after = pos;
        const bool nextExists = m_doc.MovePosDownLines(after, 1) && after.Page() == pos.Page();
        // The leftover words must not be put into another paragraph or another page, so without a
        // suitable next line they get a line of their own.
        if (!nextExists || m_doc.CopyLine(after).IsParagraph() || !m_doc.LineExists(after)) {
            carry.SetParagraph(0, m_doc.GetLineParaPropID(const_cast<CDocPosition&>(pos)));
            CDocPosition at(pos.Page(), pos.Line() + 1, 0);
            m_doc.InsertLine(at, carry);
        } else {
            after.Col() = 0;
            m_doc.LineInsertString(after, carry);
        }
        return true;
    }

    // Twice the lines per page, the scale on which GetNumPrintLines is compared: a 25-line page
    // has a limit of 50. The lower bound of 1 keeps the limit above zero.
    int Limit(int p) { return 2 * std::max(1, m_doc.GetPageProp(p).GetLinesPerPage()); }

    int FitPage(int p)
    {
        const int limit = Limit(p);
        int excess = m_doc.GetNumPrintLines(p) - limit;
        // More than a whole page too much: with a limit of 50, 120 print lines leave an excess of
        // 70, so a fresh page is inserted to receive it. Its page break is cleared because
        // FillPage does not draw lines across one.
        if (excess > limit) {
            m_doc.InsertBlankPage(p + 1);
            m_doc.SetPageBreak(p + 1, 0);
        }
        int moved = 0;
        // The last remaining line is never moved off, so a page with one oversized line is not
        // emptied.
        while (excess > 0 && m_doc.GetPageNumLines(p) > 1) {
            CDocPosition last(p, m_doc.GetPageNumLines(p) - 1, 0);
            // A last line with spacing 2 that is over by only 1 is allowed to stay.
            if (excess == 1 && m_doc.GetLineParaProp(last).GetSpacing() == 2)
                break;
            m_doc.DemoteLine(p);
            ++moved;
            excess = m_doc.GetNumPrintLines(p) - limit;
        }
        return moved;
    }

    int FillPage(int p)
    {
        if (p >= m_doc.GetNumPages() - 1)
            return 0;
        const int limit = Limit(p);
        int moved = 0;
        // Stops at a page break, which keeps the following page separate. The last line fetched
        // may go past the limit; WrapPage calls FitPage afterwards to correct that.
        while (p + 1 < m_doc.GetNumPages() && !m_doc.IsPageBreak(p + 1) && m_doc.GetNumPrintLines(p) < limit) {
            // An empty page has no line to give. Deleting it brings the page after it to p + 1, so
            // the conditions are checked again.
            if (m_doc.GetPageNumLines(p + 1) == 0) {
                m_doc.DeletePage(p + 1);
                continue;
            }
            m_doc.PromoteLine(p + 1);
            ++moved;
            if (m_doc.GetPageNumLines(p + 1) == 0)
                m_doc.DeletePage(p + 1);
        }
        return moved;
    }

    CTranscriptBrowserView& m_view;
    CTranscriptDoc& m_doc;
    CDC* m_pDC;
    int m_nWidth;
};

}  // namespace

void CTranscriptBrowserView::WrapAllPages()
{
    if (GetDocument() == nullptr || GetSafeHwnd() == nullptr)
        return;
    CRect rc;
    GetClientRect(&rc);
    CClientDC dc(this);
    OnPrepareDC(&dc, nullptr);
    // The scroll bar's width is left free, and a very narrow window still gives a width of at
    // least 1.
    WrapAllPages(&dc, std::max(1, rc.Width() - kScrollBarWidth));
}

void CTranscriptBrowserView::WrapAllPages(CDC* pDC, int nWidth)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    CWaitCursor wait;
    // Line and column mean nothing once words have moved, so the positions are held as character
    // counts, which wrapping does not change. They must be taken before the first page is wrapped.
    const long long caret = CharOffset(pDoc, m_posCaret);
    const long long selStart = CharOffset(pDoc, m_posSelStart);
    const long long selEnd = CharOffset(pDoc, m_posSelEnd);
    const bool hadSelection = IsSelection() != 0;
    CLessonWrapper wrapper(*this, *pDoc, pDC, nWidth);
    // The page count is read on each pass because wrapping inserts and deletes pages as it goes.
    for (int p = 0; p < pDoc->GetNumPages(); ++p) {
        wrapper.WrapPage(p);
        CString text;
        text.Format("Formatting Page %d", p + 1);
        ShowStatusText(text);
    }
    ShowStatusText("");
    m_posCaret = PosOfOffset(pDoc, caret);
    if (hadSelection) {
        m_posSelStart = PosOfOffset(pDoc, selStart);
        m_posSelEnd = PosOfOffset(pDoc, selEnd);
    } else {
        m_posSelStart = m_posSelEnd = m_posCaret;
    }
    if (!pDoc->IsPosValid(m_posTop))
        m_posTop = CDocPosition(0, 0, 0);
    if (!pDoc->IsPosValid(m_posBottom))
        m_posBottom = m_posTop;
    if (!pDoc->IsPosValid(m_posCaret))
        pDoc->MovePosClosestValid(m_posCaret);
    // The stored width belongs to the old lines, so it is measured again for later fitting.
    MeasureWidestLine();
    ScrollIntoView(m_posCaret, 0);
    Invalidate(FALSE);
}
