/*
 * Draws the lesson text on screen and turns keys, mouse and scroll bars into caret, selection and
 * scroll moves. Painting starts at m_posTop and records the last line drawn in m_posBottom, which
 * scrolling and dragging then use as the window's lower edge. Caret and selection are document
 * positions, so a handler changes them, scrolls them into view and invalidates, and the next paint
 * shows the result. Caret moves also send the strokes under the caret or selection to the other
 * views of the document, and a hint coming back selects the text of given strokes. Profile
 * settings for zoom, time stamps and preview lines are read at construction.
 */
#include "TranscriptBrowserView.h"
#include "layout/PageFit.h"

#include "HalvetteDoc.h"
#include "MainFrm.h"
#include "WrenfieldRes.h"
#include "afx/profile.h"
#include "media/TessMediaThread.h"
#include "model/TessPageProp.h"
#include "model/TessStringGroup.h"
#include "ui/frame.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <deque>

// The range entries below hand the command ID itself to one handler, so the IDs of a range must
// stay consecutive. OnSelectCommand also relies on a fixed distance between the caret IDs and the
// selecting ones.
IMPLEMENT_DYNCREATE(CTranscriptBrowserView, CTranscriptView)

BEGIN_MESSAGE_MAP(CTranscriptBrowserView, CTranscriptView)
ON_COMMAND_RANGE(ID_CARET_DOWN, ID_CARET_CTRL_PAGE_UP, &CTranscriptBrowserView::OnCaretCommand)
ON_COMMAND_RANGE(ID_BROWSER_NEXT_WORD, ID_BROWSER_PREV_WORD, &CTranscriptBrowserView::OnCaretCommand)
ON_COMMAND_RANGE(ID_BROWSER_SELECT_NEXT_WORD, ID_SELECT_CTRL_PAGE_UP, &CTranscriptBrowserView::OnSelectCommand)
ON_COMMAND(ID_BROWSER_CLEAR_SELECTION, &CTranscriptBrowserView::OnClearSelection)
ON_COMMAND_RANGE(ID_BROWSER_SCROLL_DOWN, ID_BROWSER_SCROLL_END, &CTranscriptBrowserView::OnScrollCommand)
ON_MESSAGE(WM_BROWSER_MEDIA_STATUS, &CTranscriptBrowserView::OnMediaStatus)
ON_UPDATE_COMMAND_UI(ID_BROWSER_SAVE_AS, &CTranscriptBrowserView::OnUpdateSaveAs)
// Print in a preview: the kind previewed, with the settings chosen for it.
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
END_MESSAGE_MAP()

namespace {

int ProfileInt(const char* section, const char* entry, int nDefault)
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(section, entry, nDefault));
}

// Null when the main window is missing or of another class, so callers test the result before
// sending it a command.
CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

int WheelLines()
{
    // The desktop's lines per notch are not readable here; Windows' default.
    return 3;
}

// Compares the column too, unlike LineCmp, because OnSelectCommand and GetSelectedStrokeRange use
// it to tell which end of a selection the caret stands on.
bool SamePos(const CDocPosition& a, const CDocPosition& b)
{
    return a.Page() == b.Page() && a.Line() == b.Line() && a.Col() == b.Col();
}

}  // namespace

CTranscriptBrowserView::CTranscriptBrowserView()
{
    m_nPreviewLines = ProfileInt("Preview", "Lines", 3);
    m_bShowTimestamps = ProfileInt("Timestamps", "Show", 0);
    m_nZoom = BoundedZoom(ProfileInt("Settings", "Zoom", 100));
    m_bAutoZoom = ProfileInt("Settings", "Auto Zoom", 1) != 0;
    // Automatic zoom wins over automatic wrap: wrap is read from the profile only when zoom is
    // off, so m_bAutoZoom must be set before this line.
    m_bAutoWrap = !m_bAutoZoom && ProfileInt("Settings", "Auto Wrap", 0) != 0;
    m_nHScroll = 0;
    m_nHScrollMax = 0;
    m_crMarking = static_cast<COLORREF>(ProfileInt("Edit Window", "Marking Color", 64250));
    m_crHighlight = RGB(192, 220, 243);
}

CTranscriptBrowserView::~CTranscriptBrowserView()
{
    // The preview line count is stored when the view goes away, while the header and time stamp
    // switches are stored as soon as they change.
    AfxGetAppProfile()->WriteProfileInt("Preview", "Lines", m_nPreviewLines);
    if (m_pMediaThread) {
        if (m_pMediaThread->IsPaused())
            m_pMediaThread->Pause();
        m_pMediaThread->Stop();
        EndMediaThread();
    }
}

// Null when there is no document or it is of another class.
CHalvetteDoc* CTranscriptBrowserView::GetHalvetteDoc() const
{
    return dynamic_cast<CHalvetteDoc*>(m_pDocument);
}

void CTranscriptBrowserView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CTranscriptView::OnPrepareDC(pDC, pInfo);
}

void CTranscriptBrowserView::OnInitialUpdate()
{
    m_posTop = CDocPosition(0, 0, 0);
    m_posCaret = CDocPosition(0, 0, 0);
    m_posSelStart = m_posSelEnd = m_posCaret;
    CTranscriptView::OnInitialUpdate();
    if (QWidget* w = GetWidget())
        w->setCursor(Qt::IBeamCursor);
    ShowScrollBar(SB_VERT, TRUE);
    CalcCurrentFont();
}

// Hints from the document and the other views arrive here as numbers. Those with a case of their
// own do just that work, and the rest go to the base class and force a repaint.
void CTranscriptBrowserView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    CTranscriptDoc* pDoc = GetDocument();
    switch (lHint) {
    case 1000:
        CalcCurrentFont();
        Invalidate(FALSE);
        break;
    // These hints need nothing from this view. Listing them keeps them away from the default
    // branch, which would pass them to the base class and repaint.
    case 1001: case 1002: case 1003: case 1006: case 1009: case 1010: case 1012: case 1025:
        break;
    case WREN_HINT_EDIT_WINDOW_LINK:
        // The cast guards against a hint object of another type, which is then ignored.
        if (auto* link = dynamic_cast<CHintUpdateEditWindowLink*>(pHint))
            SelectStrokeRange(link->m_nFirst, link->m_nLast);
        break;
    case 1005:
        ScrollIntoView(m_posCaret, 0);
        SendStenoWindowLink();
        break;
    case 1007: {
        // A lesson written with longer pages is shown and printed in the pages of its style.
        FitPagesToPrintedRows(pDoc);
        // The pages have just been refitted, so positions and the audio index are rebuilt from
        // here on. The caret goes to the start before the strokes are sent and the font is worked
        // out, since both are taken from it.
        m_arrAudioIndex.RemoveAll();
        LoadAudioIndex();
        m_posTop = m_posCaret = m_posSelStart = m_posSelEnd = CDocPosition(0, 0, 0);
        m_posPlayback.Reset();
        m_posMarkStart.Reset();
        m_posMarkEnd.Reset();
        SendStenoWindowLink();
        CalcCurrentFont();
        ScrollIntoView(m_posCaret, 0);
        MeasureWidestLine();
        ApplyAutoFit();
        ApplyLessonAudioOptions();
        if (pDoc) {
            const CString folder = pDoc->GetPathNameFolder(), name = pDoc->GetPathNameShort();
            // The last lesson is remembered only when it has both a folder and a name, so a
            // document without a path leaves the stored history alone.
            if (!folder.IsEmpty() && !name.IsEmpty()) {
                AfxGetAppProfile()->WriteProfileString("History", "Last Folder", folder);
                AfxGetAppProfile()->WriteProfileString("History", "Last File", name);
            }
        }
        Invalidate(FALSE);
        break;
    }
    case 1008:
        // Here the view writes to the document: the caret is handed over as the last edit
        // position.
        if (pDoc)
            pDoc->SetLastEditPosition(m_posCaret);
        break;
    // Drops what refers to the old content: audio index, media thread, caret, selection, playback
    // and marks. m_posBottom is reset as well, because scrolling reads it before the next paint
    // sets it again.
    case 1011:
        m_arrAudioIndex.RemoveAll();
        if (m_pMediaThread)
            EndMediaThread();
        m_posCaret = m_posTop = m_posBottom = m_posSelStart = m_posSelEnd = CDocPosition(0, 0, 0);
        m_posPlayback.Reset();
        m_posMarkStart.Reset();
        m_posMarkEnd.Reset();
        Invalidate(FALSE);
        break;
    case 1013:
        CalcCurrentFont();
        break;
    default:
        // Hint 0 is the general update that says nothing about what changed, so the old positions
        // cannot be relied on and go back to the start.
        if (lHint == 0) {
            m_posTop = m_posCaret = m_posSelStart = m_posSelEnd = CDocPosition(0, 0, 0);
        }
        CTranscriptView::OnUpdate(pSender, lHint, pHint);
        Invalidate(FALSE);
        break;
    }
}

// ---- drawing -------------------------------------------------------------------------------------

void CTranscriptBrowserView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    // The page is painted into a bitmap and copied over in one step, so the cleared background
    // does not flicker.
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(pDC) || !bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height())) {
        // Without a memory context or bitmap the page is painted straight to the window.
        OnPrepareDC(pDC);
        DrawPage(pDC, client);
        return;
    }
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    mem.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    OnPrepareDC(&mem);
    DrawPage(&mem, client);
    // Drawing used the logical units set by OnPrepareDC, but the copy is given the client size in
    // pixels, so both contexts go back to MM_TEXT first.
    mem.SetMapMode(MM_TEXT);
    pDC->SetMapMode(MM_TEXT);
    pDC->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, as it was declared later, and GDI cannot
    // delete a bitmap that is still selected.
    mem.SelectObject(oldBitmap);
}

// Finds the text of the stroke at the caret and stores it in m_posHighStart and m_posHighEnd. The
// next 'S' command from the caret gives the end and the stroke number. With a selection, an
// invalid caret or no such command the stored range stays as it was. The document must exist,
// which DrawPage checks before the call.
void CTranscriptBrowserView::UpdateCurrentStrokeMark()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (IsSelection() || !pDoc->IsPosValid(m_posCaret))
        return;
    CDocPosition end = m_posCaret;
    const int slot = pDoc->FindNextCommandById(end, 'S', -1);
    if (slot < 0)
        return;
    int first = -1, count = 0;
    pDoc->LineGetStenoLink(end, slot, first, count);
    CDocPosition start = end;
    // An 'R' command before that link gives the start, provided it names the same stroke.
    const int rslot = pDoc->FindPrevCommandById(start, 'R', slot);
    int stroke = -1, high = 0;
    if (rslot >= 0)
        pDoc->LineGetTranSourceLink(start, rslot, stroke, high);
    // Otherwise the start is the previous steno link. The search begins one column back, where
    // there is one, so that it does not begin on the link that marks the end. If nothing is found,
    // start equals end and the range is empty.
    if (rslot < 0 || stroke != first) {
        start = end;
        if (start.Col() > 0)
            --start.Col();
        if (pDoc->FindStenoLinkPos(start, 0) < 0)
            start = end;
    }
    // Blanks are trimmed at both ends so the mark covers the word itself. The loop stops at start
    // or at column 0, which keeps the column before end from going negative.
    pDoc->MovePosNextWhileWhitespace(start);
    while (start < end) {
        CDocPosition prev = end;
        if (prev.Col() == 0 || !pDoc->GetTessChar(CDocPosition(prev.Page(), prev.Line(), prev.Col() - 1)).IsWhitespace())
            break;
        --end.Col();
    }
    m_posHighStart = start;
    m_posHighEnd = end;
}

// Formats 0 and 1 are 12-hour times with a letter added, 4 and 5 the same without it, 2 and 3 are
// 24-hour. For 14:05:09, format 0 gives "02:05:09p" and format 3 gives "14:05". An unknown format
// yields the fixed text "0:0:1".
CString CTranscriptBrowserView::FormatTimeStamp(const CTime32& time, int nFormat)
{
    CString s;
    switch (nFormat) {
    case 0:
    case 1:
        s = time.Format(nFormat == 0 ? "%I:%M:%S" : "%I:%M");
        if (s.IsEmpty())
            return "0:0:2";
        s += time.GetHour() < 12 ? "a" : "p";
        return s;
    case 2: return time.Format("%H:%M:%S");
    case 3: return time.Format("%H:%M");
    case 4: return time.Format("%I:%M:%S");
    case 5: return time.Format("%I:%M");
    default: return "0:0:1";
    }
}

// The time belongs to the stroke found by searching from the start of the line, and the page's
// style chooses the format. A line with no link, or a stroke number outside the document's range,
// gives "0:0:0".
CString CTranscriptBrowserView::GetTimeStampText(CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    pos.Col() = 0;
    int first = -1, count = 0;
    if (pDoc->FindStenoLinkInfo(pos, 1, first, count) < 0 || first < 0 || first >= pDoc->GetNumStrokes())
        return "0:0:0";
    return FormatTimeStamp(pDoc->GetPrintStrokeTime(first), pDoc->GetPageProp(pos.Page()).GetTimeStampFormat());
}

// Paints downwards from m_posTop in logical units whose y grows more negative down the page, so
// "below" means a smaller y throughout. It also sets m_posBottom, m_nHeaderHeight and the scroll
// bar ranges, on which the scroll and drag handlers depend.
void CTranscriptBrowserView::DrawPage(CDC* pDC, const CRect& rcClient)
{
    CTranscriptView::OnDraw(pDC);
    m_bCommentColor = 0;
    m_nHeaderHeight = 0;
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetNumPages() <= 0)
        return;
    CRect rc = rcClient;
    pDC->DPtoLP(&rc);
    // The top line must exist; an empty line is a line like any other.
    auto lineExists = [pDoc](const CDocPosition& p) {
        // Only page and line are checked.
        return p.Page() >= 0 && p.Page() < pDoc->GetNumPages() && p.Line() >= 0 &&
               p.Line() < pDoc->GetPageNumLines(p.Page());
    };
    CDocPosition pos = m_posTop;
    pos.Col() = 0;
    // The top line can vanish when the text changes, so the nearest valid position is tried before
    // giving up.
    if (!lineExists(pos)) {
        pDoc->MovePosClosestValid(pos);
        pos.Col() = 0;
        if (!lineExists(pos))
            return;
    }
    UpdateCurrentStrokeMark();

    const int stampShift = m_bShowTimestamps ? ScaleNumber(1215) : 0;
    // Every font selected here lives until the context has its own font back.
    std::deque<CTessFont> fonts;
    // The font the context came with is kept from the first selection only. Later selections
    // return one of the fonts made here, which must not be what is put back at the end.
    CFont* oldFont = nullptr;
    auto keepFont = [&](const CTessFont& font) -> CTessFont* {
        // A deque keeps its elements in place when more are added at the end, so the pointers
        // returned here stay good. A vector could move them while one is selected.
        fonts.push_back(font);
        return &fonts.back();
    };
    auto selectFont = [&](CTessFont* font) {
        CFont* old = font->Select(pDC, m_bColor);
        if (oldFont == nullptr)
            oldFont = old;
        pDC->SetTextColor(font->GetTextColor());
    };

    // The page header above the text.
    int y = 0;
    CTessPageProp page = pDoc->GetPageProp(pos.Page());
    if (m_bShowHeader) {
        // The header is the one in force at the end of the page, so a header set further down the
        // page already shows at its top.
        CDocPosition pageEnd = pos;
        pDoc->MovePosEndOfPage(pageEnd);
        const int id = pDoc->GetHeaderID(pageEnd);
        if (id >= 0) {
            CTessStringGroup header = pDoc->GetHeader(id);
            const int n = header.GetNumLines();
            const int lineH = std::max(1, GetScaledLineHeight(pos));
            CTessFont* font = keepFont(pDoc->GetFont(page.GetLineNumberFontID()));
            ScaleFont(*font);
            selectFont(font);
            const int x = ScaleNumber(720) + stampShift - m_nHScroll;
            for (int i = 0; i < n; ++i) {
                const CString text = header.GetLine(i).ToCString();
                pDC->TextOut(x, -(i + 1) * lineH, text);
            }
            // The rule runs half a line below the last header line, and the text begins half a
            // line below the rule. With two header lines of 240, they stand at -240 and -480, the
            // rule at -600 and the text starts at -720.
            const int ruleY = -(n * lineH + lineH / 2);
            CPen pen(PS_SOLID, ScaleNumber(50), page.GetBorderColor());
            CPen* old = pDC->SelectObject(&pen);
            pDC->MoveTo(x, ruleY);
            pDC->LineTo(x + ScaleNumber(pDoc->GetPageMarginWidth(pos)), ruleY);
            pDC->SelectObject(old);
            m_nHeaderHeight = (n + 1) * lineH;
            y = -m_nHeaderHeight;
        }
    }

    bool caretShown = false;
    // Counts half lines, two to a numbered line. The top line may lie in the middle of a page, so
    // its count comes from the document; later pages start again from 0.
    int counter = pDoc->GetPrintLineNumber(pos);
    int currentPage = pos.Page();
    CPen solid(PS_SOLID, 1, RGB(0, 0, 0));
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    // The page style's line-number and time-stamp fonts, made again at each page.
    CTessFont* numberFont = nullptr;
    CTessFont* stampFont = nullptr;
    auto pageFonts = [&]() {
        numberFont = keepFont(pDoc->GetFont(page.GetLineNumberFontID()));
        ScaleFont(*numberFont);
        stampFont = keepFont(pDoc->GetFont(page.GetTimeStampFontID()));
        stampFont->SetHeight(ScaleNumber(200));
    };
    pageFonts();
    // A line is drawn if its top is above the window's lower edge, so the last one may be cut off,
    // and m_posBottom can name a line that is not wholly visible.
    while (y > rc.bottom) {
        if (pos.Page() != currentPage) {
            currentPage = pos.Page();
            page = pDoc->GetPageProp(pos.Page());
            pageFonts();
            counter = 0;
        }
        const int rowHeight = GetScaledRowHeight(pos.Page());
        const int h = GetScaledLineHeight(pos);
        // A height of zero would divide by zero below or keep y from moving, and the loop would
        // not end.
        if (h <= 0 || rowHeight <= 0)
            break;
        // A taller line takes several rows, and the count goes up once per row. A line twice the
        // row height takes two, so a double-spaced text starting at count 0 shows 1, 2, 3 on
        // successive lines.
        const int rows = std::max(1, h / rowHeight);
        for (int r = 0; r < rows; ++r) {
            const int rowTop = y - r * rowHeight;
            const int baseline = rowTop - rowHeight;
            // Count 0 is the first row of a page: a solid line for a page break, a dotted one
            // otherwise.
            if (counter == 0) {
                CPen* old = pDC->SelectObject(pDoc->IsPageBreak(pos.Page()) ? &solid : &dotted);
                pDC->MoveTo(rc.left, rowTop - ScaleNumber(5));
                pDC->LineTo(rc.right, rowTop - ScaleNumber(5));
                pDC->SelectObject(old);
            }
            // Even counts carry the number: 0 gives 1, 2 gives 2, 48 gives 25. Odd counts are the
            // half lines between and stay blank.
            if (counter % 2 == 0) {
                selectFont(numberFont);
                CString number;
                number.Format("  %2d", counter / 2 + 1);
                pDC->TextOut((m_bShowTimestamps ? ScaleNumber(1215) : 15) - m_nHScroll, baseline, number);
            }
            if (m_bShowTimestamps) {
                const int where = page.GetTimeStampWhere();
                // The page style chooses where stamps go: 0 on the numbered rows, 1 on the first
                // row of a paragraph's line, 2 on the first row of the page's first line.
                const bool stamp = (where == 0 && counter % 2 == 0) || (where == 1 && r == 0 && pDoc->IsParagraph(pos)) ||
                                   (where == 2 && r == 0 && pos.Line() == 0);
                if (stamp) {
                    selectFont(stampFont);
                    pDC->TextOut(15 - m_nHScroll, baseline, GetTimeStampText(pos));
                }
            }
            ++counter;
        }
        // The page's own left margin is taken off here, and stampShift makes room for the time
        // column. HitTest has to undo the same shift, so the 1215 must agree in both.
        const int x = ScaleNumber(720 - pDoc->GetPrintPageLeftMargin(pos)) + stampShift - m_nHScroll;
        DrawScaledLine(pDC, pos, CRect(rc.left, y, rc.right, y - rowHeight), x);
        caretShown = caretShown || pos.LineCmp(m_posCaret) == 0;
        m_posBottom = pos;
        y -= rows * rowHeight;
        if (pDoc->MovePosDownLines(pos, 1) != 1)
            break;
        pos.Col() = 0;
    }
    if (oldFont)
        pDC->SelectObject(oldFont);
    // The caret where the base placed it on its line, while the view has the focus.
    if (caretShown && m_bHasFocus && !m_bPrinting && !GetCaretRect().IsRectEmpty()) {
        // The rectangle is in device units and must be converted first. Inverting comes after the
        // text, since the caret is made by reversing the pixels already there.
        CRect caret = GetCaretRect();
        pDC->DPtoLP(&caret);
        pDC->InvertRect(&caret);
    }

    // Scroll bars.
    if (GetSafeHwnd()) {
        // The vertical range counts document lines and leaves out those on screen: with 100 lines
        // and 30 drawn it runs from 0 to 70. OnVScroll reads the thumb position in the same unit.
        const int drawn = pDoc->GetDocLineNumber(m_posBottom) - pDoc->GetDocLineNumber(m_posTop) + 1;
        SetScrollRange(SB_VERT, 0, std::max(0, pDoc->GetDocTotalLines() - drawn), FALSE);
        SetScrollPos(SB_VERT, pDoc->GetDocLineNumber(m_posTop), TRUE);
        const int pageWidth = ScaleNumber(pDoc->GetPageWidth()) + stampShift;
        if (m_bAutoWrap || pageWidth <= rc.right) {
            SetScrollRange(SB_HORZ, 0, 0, TRUE);
            m_nHScrollMax = 0;
            m_nHScroll = 0;
        } else {
            // The horizontal range is the part of the page that does not fit. The offset is
            // clamped again because zoom or window size may have reduced it since the last scroll.
            m_nHScrollMax = pageWidth - rc.right;
            m_nHScroll = std::clamp(m_nHScroll, 0, m_nHScrollMax);
            SetScrollRange(SB_HORZ, 0, m_nHScrollMax, FALSE);
            SetScrollPos(SB_HORZ, m_nHScroll, TRUE);
        }
    }
}

// Watches for the point where text from strokes with a comment begins or ends, so that such text
// is drawn in its own colour. Printing and the end of the line (0) pass straight through.
char CTranscriptBrowserView::GetNextCharToDraw(CDC* pDC, CDocPosition& pos, int x, int y)
{
    const char c = CTranscriptView::GetNextCharToDraw(pDC, pos, x, y);
    if (m_bPrinting || c == 0)
        return c;
    CTranscriptDoc* pDoc = GetDocument();
    CDocPosition at = pos;
    const int stroke = pDoc->LineGetNextCharTranSourceLinkStroke(at);
    int commented = 0;
    if (stroke >= 0) {
        // Comments are kept by raw stroke, so the stroke number is converted first and checked
        // against the raw range before it is used as an index.
        const int raw = pDoc->GetRawStrokeNumByStrokeNum(stroke);
        if (raw >= 0 && raw < pDoc->GetNumRawStrokes())
            commented = pDoc->GetRawTranInfo(raw).GetComment().IsEmpty() ? 0 : 1;
    }
    if (commented != m_bCommentColor) {
        // The characters gathered so far must be drawn before the flag changes, because
        // OverrideDrawingColor reads the flag and would give them the colour of the text that
        // follows.
        DrawScaledLineBuffer(pDC, x, y);
        m_bCommentColor = commented;
    }
    return c;
}

// Returns 1 with the colour replaced when the view decides it. Comment blue applies on screen
// only; printed text keeps the base class's choice.
int CTranscriptBrowserView::OverrideDrawingColor(COLORREF& cr)
{
    if (m_bCommentColor && !m_bPrinting) {
        cr = RGB(0, 0, 255);
        return 1;
    }
    return CTranscriptView::OverrideDrawingColor(cr);
}

void CTranscriptBrowserView::OnUpdateSaveAs(CCmdUI* pCmdUI)
{
    // Saving under another name is a right the lesson may withhold.
    CTranscriptDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc != nullptr && pDoc->IsAllowed(16));
}

// ---- simple queries ------------------------------------------------------------------------------

CString CTranscriptBrowserView::GetStatusText()
{
    CTranscriptDoc* pDoc = GetDocument();
    CString s;
    if (pDoc == nullptr)
        return s;
    // Shows the printed page number, which may differ from the position in the document, next to
    // the page counted from 1. Column and page are stored from 0, hence the + 1.
    s.Format("Num: %s  Pg: %d/%d  Col: %d", pDoc->GetPrintPageNumber(m_posCaret.Page()).GetString(), m_posCaret.Page() + 1,
             pDoc->GetNumPages(), m_posCaret.Col() + 1);
    return s;
}

CString CTranscriptBrowserView::GetZoomText() const
{
    CString s;
    s.Format("%d%%", m_nZoom);
    return s;
}

void CTranscriptBrowserView::SetShowHeader(int bShow)
{
    m_bShowHeader = bShow;
    AfxGetAppProfile()->WriteProfileInt("Header", "Show", bShow);
    Invalidate(FALSE);
}

// The switch is written at once to the same profile entry the constructor reads, so the next view
// starts with it.
void CTranscriptBrowserView::SetShowTimestamps(int bShow)
{
    m_bShowTimestamps = bShow;
    AfxGetAppProfile()->WriteProfileInt("Timestamps", "Show", bShow);
    Invalidate(FALSE);
}

// The window height in the units of GetScaledLineHeight, so that the two can be compared. The y
// axis points the other way in those units, hence the absolute value.
int CTranscriptBrowserView::ClientHeightLogical()
{
    CRect rc;
    GetClientRect(&rc);
    // MM_TWIPS at the screen's resolution.
    CClientDC dc(this);
    OnPrepareDC(&dc);
    dc.DPtoLP(&rc);
    return std::abs(static_cast<int>(rc.bottom - rc.top));
}

// Walks up from the line, adding heights until half the window is filled. With half at 1000 and
// lines of 240, four steps up give 1200, which is too much, so one step back leaves three lines
// above. A line taller than half the window becomes the top line itself, and the document's start
// ends the walk early.
void CTranscriptBrowserView::CenterOnPosition(CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->IsPosValid(pos))
        return;
    const int half = ClientHeightLogical() / 2;
    CDocPosition top = pos;
    top.Col() = 0;
    int sum = GetScaledLineHeight(top);
    while (sum < half) {
        if (pDoc->MovePosUpLines(top, 1) != 1)
            break;
        sum += GetScaledLineHeight(top);
    }
    if (sum > half && !(top.Page() == pos.Page() && top.Line() == pos.Line()))
        pDoc->MovePosDownLines(top, 1);
    m_posTop = top;
    Invalidate(FALSE);
}

// Puts the text both in the status line and in a message box, which waits for an answer. An empty
// text clears the status line without a box.
void CTranscriptBrowserView::NotifyStudent(const CString& text)
{
    ShowStatusText(text);
    // The trainer keeps its status bar hidden: what the student must know comes as a message.
    if (!text.IsEmpty())
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CTranscriptBrowserView::ShowStatusText(const CString& text)
{
    // The owner is asked first and the parent frame second; with neither the text is dropped.
    CWnd* owner = GetOwner();
    auto* frame = dynamic_cast<CFrameWnd*>(owner);
    if (frame == nullptr)
        frame = GetParentFrame();
    if (frame)
        frame->SetMessageText(text);
}

// ---- links with the steno views ------------------------------------------------------------------

void CTranscriptBrowserView::GetSelectedStrokeRange(int& nFirst, int& nLast, int& nCurrent, int bFallback)
{
    // Gives the first, last and current stroke for the caret or selection. nFirst below 0 means
    // that no link was found, and the other two then carry no stroke. The document must not be
    // null.
    CTranscriptDoc* pDoc = GetDocument();
    int count = 0;
    auto at = [&](CDocPosition p, int& first, int& cnt) {
        first = -1;
        cnt = 0;
        pDoc->FindStenoLinkInfo(p, 1, first, cnt);
        // Some positions have no link in the first direction, such as text after the last stroke.
        // With bFallback the other direction is tried.
        if (first < 0 && bFallback)
            pDoc->FindStenoLinkInfo(p, 0, first, cnt);
    };
    if (!IsSelection()) {
        at(m_posCaret, nFirst, count);
        // The last stroke is inclusive: first 12 with a count of 3 gives 14.
        nLast = nFirst + count - 1;
        nCurrent = nLast;
        return;
    }
    at(m_posSelStart, nFirst, count);
    // The end of a selection lies behind its last character, so the last stroke is looked up one
    // character earlier. Otherwise the stroke that follows the selection could be counted in.
    CDocPosition before = m_posSelEnd;
    pDoc->MovePosUpChars(before, 1, 0);
    int lastFirst = -1, lastCount = 0;
    at(before, lastFirst, lastCount);
    nLast = lastFirst + lastCount - 1;
    nCurrent = SamePos(m_posCaret, m_posSelStart) ? nFirst : nLast;
}

void CTranscriptBrowserView::SendStenoWindowLink()
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    int first = -1, last = -1, current = -1;
    GetSelectedStrokeRange(first, last, current, 1);
    // The hint lives on the stack, which is enough because UpdateAllViews calls the views before
    // it returns. Passing this leaves the sending view out.
    CHintUpdateStenoWindowLink hint(first, last, current);
    pDoc->UpdateAllViews(this, WREN_HINT_STENO_WINDOW_LINK, &hint);
}

// Places caret and selection on the text of a stroke range sent by another view. It does not call
// SendStenoWindowLink, so the two views do not answer each other in turn. An unknown first stroke
// leaves everything unchanged.
void CTranscriptBrowserView::SelectStrokeRange(int nFirst, int nLast)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    // A negative nLast means that there is no second end, so it must not be swapped into nFirst.
    if (nLast >= 0 && nLast < nFirst)
        std::swap(nFirst, nLast);
    CDocPosition caret = pDoc->FindStenoLink(nFirst);
    if (!pDoc->IsPosValid(caret))
        return;
    CDocPosition src = caret;
    int stroke = -1, count = 0;
    // The text starts at the source link if that names the same stroke. Otherwise the steno link
    // before it is taken as the start.
    if (pDoc->FindTranSourceLinkInfoEx(src, 0, stroke, count) < 0 || stroke != nFirst) {
        CDocPosition link = caret;
        if (pDoc->FindStenoLinkPos(link, 0) >= 0)
            caret = link;
    } else {
        caret = src;
    }
    pDoc->MovePosNextWhileWhitespace(caret);
    m_posCaret = caret;
    if (nLast < 0 || nFirst >= nLast) {
        m_posSelStart = m_posSelEnd = m_posCaret;
    } else {
        CDocPosition end = pDoc->FindStenoLink(nLast);
        // One character further, since the selection's end is exclusive.
        pDoc->MovePosDownChars(end, 1, 0);
        m_posSelStart = m_posCaret;
        m_posSelEnd = end;
        Order(m_posSelStart, m_posSelEnd);
    }
    ScrollIntoView(m_posCaret, 0);
    Invalidate(FALSE);
}

// ---- caret commands ------------------------------------------------------------------------------

void CTranscriptBrowserView::Order(CDocPosition& a, CDocPosition& b)
{
    if (b < a)
        std::swap(a, b);
}

// The common ending of a caret move: the font at the new place, the scroll, and the stroke link to
// the other views. Callers set the selection first, because the link is built from it.
void CTranscriptBrowserView::AfterCaretMove()
{
    CalcCurrentFont();
    ScrollIntoView(m_posCaret, 0);
    SendStenoWindowLink();
}

// Moves by lines and keeps the caret's horizontal place by measured width instead of by column,
// since characters differ in width. If no line could be moved, the caret stays where it is.
void CTranscriptBrowserView::MoveCaretLines(int nLines)
{
    CTranscriptDoc* pDoc = GetDocument();
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CDocPosition pos = m_posCaret;
    const int target = GetScaledExtentLength(&dc, pos, pos.Col(), 0) + pDoc->GetLineParaProp(pos).GetLeftMargin();
    const int moved = nLines > 0 ? pDoc->MovePosDownLines(pos, nLines) : pDoc->MovePosUpLines(pos, -nLines);
    if (moved == 0)
        return;
    const int want = target - pDoc->GetLineParaProp(pos).GetLeftMargin();
    const int length = pDoc->GetLineTextLength(pos);
    int best = 0, bestDist = -1;
    // Tries each column of the new line, the end included, and keeps the nearest. For a wanted
    // place of 500 and columns at 450 and 560 the distances are 50 and 60, so the first wins; on a
    // tie the left one stays.
    for (int c = 0; c <= length; ++c) {
        const int d = std::abs(GetScaledExtentLength(&dc, pos, c, 0) - want);
        if (bestDist < 0 || d < bestDist) {
            best = c;
            bestDist = d;
        }
    }
    pos.Col() = best;
    m_posCaret = pos;
}

void CTranscriptBrowserView::MoveCaretNextStroke()
{
    CTranscriptDoc* pDoc = GetDocument();
    CDocPosition pos = m_posCaret;
    if (pDoc->FindStenoLinkPos(pos, 1) < 0)
        return;
    pDoc->MovePosNextWhileWhitespace(pos);
    m_posCaret = pos;
}

void CTranscriptBrowserView::MoveCaretPrevStroke()
{
    CTranscriptDoc* pDoc = GetDocument();
    CDocPosition pos = m_posCaret;
    // Two links are needed: the first one found at or before the caret, then the 'S' command
    // before it. If either is missing, the caret does not move.
    const int slot = pDoc->FindStenoLinkPos(pos, 0);
    if (slot < 0)
        return;
    if (pDoc->FindPrevCommandById(pos, 'S', slot) < 0)
        return;
    pDoc->MovePosNextWhileWhitespace(pos);
    m_posCaret = pos;
}

void CTranscriptBrowserView::MoveCaretNextWord()
{
    CTranscriptDoc* pDoc = GetDocument();
    CDocPosition pos = m_posCaret;
    // At the end of a line the next word is the start of the line below, and on the last line it
    // is the end of the document. A word move therefore stops once at each line end it reaches.
    if (!pDoc->IsPosValid(pos) || pos.Col() >= pDoc->GetLineTextLength(pos)) {
        CDocPosition next = pos;
        next.Col() = 0;
        if (pDoc->MovePosDownLines(next, 1) == 1) {
            next.Col() = 0;
            m_posCaret = next;
        } else {
            pDoc->MovePosEndOfDoc(m_posCaret);
        }
        return;
    }
    // Past the word (to a delimiter), then past the delimiters.
    while (pos.Col() < pDoc->GetLineTextLength(pos) && !pDoc->GetTessChar(pos).IsWordDelimeter())
        ++pos.Col();
    while (pos.Col() < pDoc->GetLineTextLength(pos) && pDoc->GetTessChar(pos).IsWordDelimeter())
        ++pos.Col();
    m_posCaret = pos;
}

void CTranscriptBrowserView::MoveCaretPrevWord()
{
    CTranscriptDoc* pDoc = GetDocument();
    CDocPosition pos = m_posCaret;
    if (!pDoc->IsPosValid(pos))
        pDoc->MovePosUpChars(pos, 1, 0);
    // charBefore reads the column before the caret, so column 0 must first step back to the line
    // above. At the document's start there is nothing to step to and the move ends.
    if (pos.Col() == 0) {
        if (pDoc->MovePosUpChars(pos, 1, 0) == 0) {
            m_posCaret = pos;
            return;
        }
    }
    auto charBefore = [&](const CDocPosition& p) {
        return pDoc->GetTessChar(CDocPosition(p.Page(), p.Line(), p.Col() - 1));
    };
    while (pos.Col() > 0 && charBefore(pos).IsWordDelimeter())
        --pos.Col();
    while (pos.Col() > 0 && !charBefore(pos).IsWordDelimeter())
        --pos.Col();
    if (pos.Col() < pDoc->GetLineTextLength(pos) && pDoc->GetTessChar(pos).IsWordDelimeter())
        ++pos.Col();
    m_posCaret = pos;
}

// Adds line heights until the window is full and steps back if the last line went over. With a
// height of 1000 and lines of 240, four steps reach 1200 and one back leaves a move of three
// lines. At the document's end it returns the last line reached.
CDocPosition CTranscriptBrowserView::PageDownFrom(CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    const int height = ClientHeightLogical();
    int sum = GetScaledLineHeight(pos);
    while (sum < height) {
        if (pDoc->MovePosDownLines(pos, 1) != 1)
            return pos;
        sum += GetScaledLineHeight(pos);
    }
    if (sum > height)
        pDoc->MovePosUpLines(pos, 1);
    return pos;
}

CDocPosition CTranscriptBrowserView::PageUpFrom(CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    const int height = ClientHeightLogical();
    int sum = GetScaledLineHeight(pos);
    while (sum < height) {
        if (pDoc->MovePosUpLines(pos, 1) != 1)
            return pos;
        sum += GetScaledLineHeight(pos);
    }
    if (sum > height)
        pDoc->MovePosDownLines(pos, 1);
    return pos;
}

void CTranscriptBrowserView::DoCaretPageDown()
{
    m_posCaret = PageDownFrom(m_posCaret);
    ScrollIntoView(m_posCaret, 0);
}

void CTranscriptBrowserView::DoCaretPageUp()
{
    m_posCaret = PageUpFrom(m_posCaret);
    ScrollIntoView(m_posCaret, 0);
}

void CTranscriptBrowserView::OnCaretCommand(UINT nID)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetNumPages() <= 0)
        return;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (nID) {
    case ID_CARET_DOWN: MoveCaretLines(1); break;
    case ID_CARET_UP: MoveCaretLines(-1); break;
    case ID_CARET_LEFT:
        // With Ctrl held the left and right keys open another lesson file. They return at once, so
        // no caret or selection work is done on a document that may just have been replaced.
        if (ctrl) {
            if (CMainFrame* f = MainFrame())
                f->OnOpenPreviousFile();
            return;
        }
        MoveCaretPrevStroke();
        break;
    case ID_CARET_RIGHT:
        if (ctrl) {
            if (CMainFrame* f = MainFrame())
                f->OnOpenNextFile();
            return;
        }
        MoveCaretNextStroke();
        break;
    case ID_CARET_PAGE_UP: DoCaretPageUp(); break;
    case ID_CARET_PAGE_DOWN: DoCaretPageDown(); break;
    case ID_CARET_END: pDoc->MovePosEndOfLine(m_posCaret); break;
    case ID_CARET_HOME: pDoc->MovePosBegOfLine(m_posCaret); break;
    case ID_CARET_CTRL_PAGE_DOWN: pDoc->MovePosEndOfDoc(m_posCaret); break;
    case ID_CARET_CTRL_PAGE_UP: pDoc->MovePosBegOfDoc(m_posCaret); break;
    case ID_BROWSER_NEXT_WORD: MoveCaretNextWord(); break;
    case ID_BROWSER_PREV_WORD: MoveCaretPrevWord(); break;
    default: return;
    }
    // A plain caret move drops the selection, and this must precede AfterCaretMove, which sends
    // the strokes of whatever is selected.
    m_posSelStart = m_posSelEnd = m_posCaret;
    AfterCaretMove();
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnSelectCommand(UINT nID)
{
    // Each selecting command sits 12 after its plain one (the word commands too).
    const UINT plain = nID - 12;
    // The old ends are kept here because OnCaretCommand collapses the selection on its way.
    // Without a selection both ends start at the caret.
    const CDocPosition oldCaret = m_posCaret;
    CDocPosition start = m_posSelStart, end = m_posSelEnd;
    const bool had = IsSelection() != 0;
    if (!had)
        start = end = oldCaret;
    OnCaretCommand(plain);
    if (GetKeyState(VK_CONTROL) < 0 && (plain == ID_CARET_LEFT || plain == ID_CARET_RIGHT))
        return;
    // The end on which the caret stood follows it, the other stays. With 5 to 9 selected and the
    // caret at 9, a move to 7 gives 5 to 7. If the caret passes the fixed end, Order puts the two
    // in sequence again.
    if (SamePos(start, oldCaret))
        start = m_posCaret;
    else
        end = m_posCaret;
    Order(start, end);
    m_posSelStart = start;
    m_posSelEnd = end;
    // Sent again, since the move above already sent the strokes of the bare caret.
    SendStenoWindowLink();
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnClearSelection()
{
    m_posSelStart = m_posSelEnd = m_posCaret;
    Invalidate(FALSE);
}

// Moves the top line only and leaves the caret alone; a negative count goes up. Callers make sure
// that there is a document.
void CTranscriptBrowserView::ScrollLines(int nLines)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (nLines > 0)
        pDoc->MovePosDownLines(m_posTop, nLines);
    else
        pDoc->MovePosUpLines(m_posTop, -nLines);
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnScrollCommand(UINT nID)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetNumPages() <= 0)
        return;
    CDocPosition pos;
    switch (nID) {
    case ID_BROWSER_SCROLL_DOWN: ScrollLines(WheelLines()); break;
    case ID_BROWSER_SCROLL_UP: ScrollLines(-WheelLines()); break;
    case ID_BROWSER_SCROLL_BEGIN: pDoc->MovePosBegOfDoc(pos); ScrollIntoView(pos, 0); break;
    case ID_BROWSER_SCROLL_END: pDoc->MovePosEndOfDoc(pos); ScrollIntoView(pos, 0); break;
    default: break;
    }
}

void CTranscriptBrowserView::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc && pDoc->GetNumPages() > 0) {
        switch (nSBCode) {
        case SB_LINEUP: ScrollLines(-1); break;
        case SB_LINEDOWN: {
            // Scrolling down a line is allowed only while a line follows the last one drawn, so
            // the text does not run up out of the window at the document's end.
            CDocPosition below = m_posBottom;
            if (pDoc->MovePosDownLines(below, 1) == 1)
                ScrollLines(1);
            break;
        }
        case SB_PAGEUP: ScrollIntoView(PageUpFrom(m_posTop), 0); break;
        case SB_PAGEDOWN: ScrollIntoView(PageDownFrom(m_posBottom), 0); break;
        case SB_THUMBPOSITION:
        // nPos is a document line number, the unit in which DrawPage set the range.
        case SB_THUMBTRACK: pDoc->SetPosToDocLine(m_posTop, static_cast<int>(nPos)); Invalidate(FALSE); break;
        default: break;
        }
    }
    CTranscriptView::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CTranscriptBrowserView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    const int step = ScaleNumber(144);
    switch (nSBCode) {
    case SB_LINELEFT:
    case SB_PAGELEFT: m_nHScroll = std::max(0, m_nHScroll - step); break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT: m_nHScroll = std::min(m_nHScrollMax, m_nHScroll + step); break;
    case SB_THUMBPOSITION:
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // does not permit.
    case SB_THUMBTRACK: m_nHScroll = std::clamp(static_cast<int>(nPos), 0, std::max(0, m_nHScrollMax)); break;
    case SB_LEFT: m_nHScroll = 0; break;
    case SB_RIGHT: m_nHScroll = m_nHScrollMax; break;
    default: break;
    }
    Invalidate(FALSE);
    CTranscriptView::OnHScroll(nSBCode, nPos, pScrollBar);
}

BOOL CTranscriptBrowserView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetNumPages() <= 0)
        return TRUE;
    // Fine wheels and touch pads send parts of a notch, so the amounts are added up until a full
    // 120 is reached. Three deltas of 50 make 150: one notch is scrolled and 30 is kept.
    m_nWheelAccumulator += zDelta;
    const int lines = WheelLines();
    while (m_nWheelAccumulator >= 120) {
        pDoc->MovePosUpLines(m_posTop, lines);
        m_nWheelAccumulator -= 120;
    }
    while (m_nWheelAccumulator <= -120) {
        pDoc->MovePosDownLines(m_posTop, lines);
        m_nWheelAccumulator += 120;
    }
    Invalidate(FALSE);
    return TRUE;
}

// ---- mouse ---------------------------------------------------------------------------------------

void CTranscriptBrowserView::HitTest(CPoint point, CDocPosition& out)
{
    if (m_bShowTimestamps) {
        // The text column stands 1215 twips further right.
        CClientDC dc(this);
        OnPrepareDC(&dc);
        // Converting a second point at the origin and taking the difference removes the context's
        // offset, leaving the plain width of the time column in pixels.
        CPoint shift(ScaleNumber(1215), 0), origin(0, 0);
        dc.LPtoDP(&shift);
        dc.LPtoDP(&origin);
        point.x -= shift.x - origin.x;
    }
    PointToScaledDocPos(point, out);
}

void CTranscriptBrowserView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetNumPages() <= 0)
        return;
    // The widget keeps the mouse while the button is held.
    m_bDragging = 1;
    HitTest(point, m_posCaret);
    // The caret is the fixed end of the drag that starts here. DragStep leaves it in place, and
    // only the button's release moves it.
    m_posSelStart = m_posSelEnd = m_posCaret;
    CalcCurrentFont();
    SendStenoWindowLink();
    Invalidate(FALSE);
    CTranscriptView::OnLButtonDown(nFlags, point);
}

// Selects from the fixed caret to the point under the mouse, in either direction. The point is
// kept so that the timer can repeat the step while the mouse is still.
void CTranscriptBrowserView::DragStep(CPoint point)
{
    m_ptDragLast = point;
    CDocPosition hit;
    HitTest(point, hit);
    CDocPosition start = m_posCaret, end = hit;
    Order(start, end);
    const bool changed = !SamePos(start, m_posSelStart) || !SamePos(end, m_posSelEnd);
    m_posSelStart = start;
    m_posSelEnd = end;
    // Outside the lines on screen the view scrolls and sets a timer, whose step comes back here,
    // so scrolling goes on until the button is released or the point lies inside again.
    if (hit.LineCmp(m_posTop) < 0 || hit.LineCmp(m_posBottom) > 0) {
        ScrollIntoView(hit, 0);
        SetTimer(BROWSER_TIMER_DRAG, 100);
    }
    if (changed)
        Invalidate(FALSE);
}

void CTranscriptBrowserView::OnMouseMove(UINT nFlags, CPoint point)
{
    // A real mouse move replaces the pending timer step.
    KillTimer(BROWSER_TIMER_DRAG);
    if (m_bDragging)
        DragStep(point);
    CTranscriptView::OnMouseMove(nFlags, point);
}

void CTranscriptBrowserView::OnLButtonUp(UINT nFlags, CPoint point)
{
    KillTimer(BROWSER_TIMER_DRAG);
    if (m_bDragging) {
        CDocPosition hit;
        HitTest(point, hit);
        CDocPosition start = m_posCaret, end = hit;
        Order(start, end);
        m_posSelStart = start;
        m_posSelEnd = end;
        // The caret goes to the release point before the strokes are sent, because
        // GetSelectedStrokeRange reports the first stroke as current if the caret is at the
        // selection's start and the last one otherwise.
        m_posCaret = hit;
        CalcCurrentFont();
        Invalidate(FALSE);
        SendStenoWindowLink();
    }
    m_bDragging = 0;
    CTranscriptView::OnLButtonUp(nFlags, point);
}

void CTranscriptBrowserView::OnRButtonDown(UINT nFlags, CPoint point)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc && pDoc->GetNumPages() > 0) {
        HitTest(point, m_posCaret);
        // A right click inside the selection, its edges included, keeps it, so the context menu's
        // Copy still has something to work on. A click outside collapses it to the caret.
        if (m_posCaret < m_posSelStart || m_posSelEnd < m_posCaret)
            m_posSelStart = m_posSelEnd = m_posCaret;
        CalcCurrentFont();
        SendStenoWindowLink();
        Invalidate(FALSE);
    }
    CTranscriptView::OnRButtonDown(nFlags, point);
}

void CTranscriptBrowserView::OnContextMenu(CWnd*, CPoint pos)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, ID_BROWSER_COPY, "&Copy");
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, AfxGetMainWnd() ? AfxGetMainWnd() : this);
}

void CTranscriptBrowserView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CMainFrame* frame = MainFrame();
    // Space arrives as the same character with or without Shift, so the key state has to tell the
    // two commands apart.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (nChar == VK_RETURN || (nChar == VK_SPACE && shift)) {
        if (frame)
            frame->SendMessage(WM_COMMAND, ID_THEORY_READ_COMMENTS, 0);
    } else if (nChar == VK_SPACE) {
        if (frame)
            frame->SendMessage(WM_COMMAND, ID_BROWSER_NEXT_COMMENT, 0);
    }
    CTranscriptView::OnChar(nChar, nRepCnt, nFlags);
}

// The caret is part of the painted page and shows only while the view has the focus, so gaining or
// losing it needs a repaint.
void CTranscriptBrowserView::OnSetFocus(CWnd* pOldWnd)
{
    CTranscriptView::OnSetFocus(pOldWnd);
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnKillFocus(CWnd* pNewWnd)
{
    CTranscriptView::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

void CTranscriptBrowserView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == BROWSER_TIMER_DRAG) {
        // The drag timer works one step at a time: it is stopped here, and DragStep sets it again
        // if the point is still outside the lines on screen.
        KillTimer(BROWSER_TIMER_DRAG);
        if (m_bDragging)
            DragStep(m_ptDragLast);
        return;
    }
    if (nIDEvent == BROWSER_TIMER_FOLLOW) {
        OnFollowTimer();
        return;
    }
    if (nIDEvent == BROWSER_TIMER_REPLAY) {
        // Stopped before playback starts, so the replay happens once per setting of the timer.
        KillTimer(BROWSER_TIMER_REPLAY);
        PlayFromCaret();
        return;
    }
    CTranscriptView::OnTimer(nIDEvent);
}
