// Measuring, word wrap and line drawing of the header and footer editor.
#include "TessRichEditCtrl.h"

#include "model/TranscriptDoc.h"

#include <algorithm>
#include <cstdlib>

// Measures, wraps and draws the lines of the text model in twips, where y grows upward. LineStyle
// and the font ids of the characters feed GetLineHeight and GetLineLength; the wrap, the alignment
// offset, the caret and the selection rectangles are built on those two. WordWrapData moves text
// between the lines of m_data to fit them to m_nTextLength and takes the caret along. DrawLine
// then paints one line and records where the caret stands. A context has to go through OnPrepareDC
// before the measuring and drawing methods get it.
void CTessRichEditCtrl::ScrollToCaret(int nDirection)
{
    if (GetSafeHwnd() && m_data.GetNumLines() > 0)
        ScrollWindowToCaret(nDirection);
}

namespace {

// One font run of a line: consecutive visible characters of one font id.
struct Run
{
    BYTE font;
    CString text;
};

}  // namespace

void CTessRichEditCtrl::OnPrepareDC(CDC* pDC)
{
    pDC->SetMapMode(MM_TWIPS);
    pDC->SetTextAlign(TA_LEFT | TA_BASELINE);
}

std::unique_ptr<CDC> CTessRichEditCtrl::AcquireMeasureDC()
{
    std::unique_ptr<CDC> dc;
    if (GetSafeHwnd())
        dc = std::make_unique<CClientDC>(this);
    else
        dc = std::make_unique<CRecordingDC>();
    // Both kinds of context get the same mapping, so the wrap compares twips with twips whether or
    // not there is a window.
    OnPrepareDC(dc.get());
    return dc;
}

// Falls back to a default style when there is no document or the id is outside its table, so
// callers need no check of their own.
CTessParaProp CTessRichEditCtrl::LineStyle(int nLine)
{
    const short id = m_data.GetLine(nLine).GetParaPropID();
    if (m_pDoc && id >= 0 && id < m_pDoc->GetNumParaProps())
        return m_pDoc->GetParaProp(id);
    return CTessParaProp();
}

// The height is that of the tallest font run. The fonts come from the document, so m_pDoc must be
// set.
int CTessRichEditCtrl::GetLineHeight(CDC* pDC, int nLine)
{
    const CTessString& line = m_data.GetLine(nLine);
    const int len = line.GetTextLength();
    // An empty line has no character to take a font from, so its paragraph style supplies one.
    const BYTE first = len > 0 ? line[0].GetFontID() : LineStyle(nLine).GetFontID();
    CFont* prev = m_pDoc->GetFont(first).Select(pDC, m_bUseColor);
    int height = 0;
    if (len == 0)
    {
        // An empty string may measure as zero high; the font's own metrics then keep the blank
        // line from collapsing.
        height = std::abs(pDC->GetTextExtent(CString()).cy);
        if (height == 0)
        {
            TEXTMETRIC tm{};
            pDC->GetTextMetrics(&tm);
            height = std::abs(static_cast<int>(tm.tmHeight));
        }
    }
    int c = 0;
    while (c < len)
    {
        const BYTE font = line[c].GetFontID();
        CString text;
        while (c < len && line[c].GetFontID() == font)
            text += line[c++].GetChar();
        m_pDoc->GetFont(font).Select(pDC, m_bUseColor);
        height = std::max(height, static_cast<int>(std::abs(pDC->GetTextExtent(text).cy)));
    }
    // prev is the font found before the first Select; the ones selected in between need no
    // restoring.
    pDC->SelectObject(prev);
    return height;
}

// Gives the x position after the first nCount characters, counted from the line's start offset. It
// includes the first line indent, so with an indent of 720 column 0 is at 720, not 0. A negative
// or too large nCount means the whole line.
int CTessRichEditCtrl::GetLineLength(CDC* pDC, int nLine, int nCount)
{
    const CTessString& line = m_data.GetLine(nLine);
    const CTessParaProp style = LineStyle(nLine);
    const int len = line.GetTextLength();
    int pos = (line.IsParagraph() || nLine == 0) && style.GetJustify() != CTessParaProp::JustifyCenter
                  ? style.GetFirstLineIndent()
                  : 0;
    if (nCount < 0 || nCount > len)
        nCount = len;
    if (nCount == 0)
        return pos;
    CFont* prev = nullptr;
    bool selected = false;
    const auto measure = [&](BYTE font, const CString& text) {
        if (text.IsEmpty())
            return;
        CFont* old = m_pDoc->GetFont(font).Select(pDC, m_bUseColor);
        if (!selected)
        {
            // Only the first Select returns the caller's font; later ones return a font of this
            // line.
            prev = old;
            selected = true;
        }
        pos += std::abs(pDC->GetTextExtent(text).cx);
    };
    int c = 0;
    while (c < nCount)
    {
        const BYTE font = line[c].GetFontID();
        CString text;
        while (c < nCount && line[c].GetFontID() == font)
        {
            const char ch = line[c++].GetChar();
            if (ch == '>')
            {
                // The text before a tab has to be added first, because the next tab stop depends
                // on the position reached so far.
                measure(font, text);
                text.Empty();
                pos = style.GetNextTab(pos);
            }
            else
                text += ch;
        }
        measure(font, text);
    }
    if (selected)
        pDC->SelectObject(prev);
    return pos;
}

int CTessRichEditCtrl::GetTextHeight(CDC* pDC)
{
    int total = 0;
    for (int i = 0; i < m_data.GetNumLines(); ++i)
        total += GetLineHeight(pDC, i);
    return total;
}

int CTessRichEditCtrl::StartOffset(CDC* pDC, int nLine, int nXOffset)
{
    const int justify = LineStyle(nLine).GetJustify();
    if (justify == 1)
        return (m_nTextLength - GetLineLength(pDC, nLine, -1)) / 2 + nXOffset;
    if (justify == 2)
        return m_nTextLength + nXOffset - GetLineLength(pDC, nLine, -1);
    return 0;
}

void CTessRichEditCtrl::WordWrapData()
{
    if (!m_pDoc || m_data.GetNumLines() == 0 || m_bDeferWrap)
        return;
    std::unique_ptr<CDC> dc = AcquireMeasureDC();
    // The line count is read anew on each pass because the body deletes and inserts lines. Text
    // pushed down is therefore wrapped in its turn when the loop reaches it.
    for (int line = 0; line < m_data.GetNumLines(); ++line)
    {
        // Empty continuation lines go, also after a line that fills the box exactly.
        const auto dropEmpty = [&] {
            while (line + 1 < m_data.GetNumLines() && m_data.GetTextLength(line + 1) == 0 &&
                   !m_data.IsParagraph(line + 1))
            {
                if (m_nCaretLine == line + 1)
                {
                    m_nCaretLine = line;
                    m_nCaretCol = m_data.GetTextLength(line);
                }
                else if (m_nCaretLine > line + 1)
                    --m_nCaretLine;
                m_data.DeleteLine(line + 1);
            }
        };
        dropEmpty();
        // Pull words up from the following continuation lines while the line has room.
        while (GetLineLength(dc.get(), line, -1) < m_nTextLength)
        {
            dropEmpty();
            if (line + 1 >= m_data.GetNumLines() || m_data.IsParagraph(line + 1))
                break;
            const int oldLen = m_data.GetTextLength(line);
            const CTessString piece = m_data.ShortenBeg(line + 1);
            const int cut = piece.GetTextLength();
            m_data.Append(line, piece);
            if (m_nCaretLine == line + 1)
            {
                // With 10 characters on this line and 5 pulled up, a caret at column 2 below
                // becomes -3 and ends here at column 12. A caret at column 7 stays below, at
                // column 2.
                m_nCaretCol -= cut;
                if (m_nCaretCol < 0)
                {
                    m_nCaretLine = line;
                    m_nCaretCol += oldLen + cut;
                }
            }
            // Nothing moved, so another pass would be the same and the loop would not end.
            if (cut == 0)
                break;
        }
        // Push words down while the line is too wide; a line keeps at least one character, so a
        // box narrower than one glyph still ends.
        CTessString carry;
        bool cut = false;
        while (m_data.GetTextLength(line) > 1 && GetLineLength(dc.get(), line, -1) > m_nTextLength)
        {
            CTessString piece;
            m_data.ShortenEnd(line, piece);
            // Pieces come off the end, last one first, so each goes in front of those already
            // carried to keep the text in order.
            piece.Append(carry);
            carry = piece;
            cut = true;
        }
        if (!cut)
            continue;
        const int curLen = m_data.GetTextLength(line);
        // Carried text joins a following continuation line, but must not run into the next
        // paragraph; there it gets a line of its own with the same style.
        if (line + 1 < m_data.GetNumLines() && !m_data.IsParagraph(line + 1))
        {
            m_data.Insert(line + 1, 0, carry);
            if (m_nCaretLine == line + 1)
                m_nCaretCol += carry.GetTextLength();
        }
        else
        {
            m_data.InsertBlankLine(line + 1, m_data.GetLine(line).GetParaPropID());
            m_data.Insert(line + 1, 0, carry);
            if (m_nCaretLine > line)
                ++m_nCaretLine;
        }
        if (m_nCaretLine == line && m_nCaretCol > curLen)
        {
            m_nCaretLine = line + 1;
            m_nCaretCol -= curLen;
        }
    }
    m_nCaretLine = std::clamp(m_nCaretLine, 0, m_data.GetNumLines() - 1);
    const int len = m_data.GetTextLength(m_nCaretLine);
    // Only on the last line may the caret stand behind the final character, and not there either
    // if that is '<'. With 12 characters the column is at most 11 on other lines.
    if (m_nCaretCol >= len)
    {
        if (m_nCaretLine < m_data.GetNumLines() - 1)
            m_nCaretCol = std::max(len - 1, 0);
        else
            m_nCaretCol = len > 0 && m_data.GetLastChar(m_nCaretLine).GetChar() == '<' ? len - 1 : len;
    }
}

// y is the bottom of the line and y + height its top. With a selection, the start must lie before
// the end.
void CTessRichEditCtrl::DrawLine(CDC* pDC, int nLine, int x, int y, int nXOffset, int bNoSelection)
{
    const CTessString& line = m_data.GetLine(nLine);
    const CTessParaProp style = LineStyle(nLine);
    const int height = GetLineHeight(pDC, nLine);
    const int start = StartOffset(pDC, nLine, nXOffset);
    const int len = line.GetTextLength();
    if (m_bHasFocus && m_nCaretLine == nLine)
    {
        // The caret's device rectangle, shown by the window when painting ends.
        CPoint pt(x + start + GetLineLength(pDC, nLine, m_nCaretCol), y + height);
        // The caret is at least 250 twips high, and below at least 2 pixels wide, so it stays
        // visible beside small text and at low resolution.
        CPoint bottom(pt.x + 29, pt.y - std::max(250, height));
        pDC->LPtoDP(&pt);
        pDC->LPtoDP(&bottom);
        m_rcCaret = CRect(pt.x, pt.y, std::max(bottom.x, pt.x + 2), bottom.y);
        m_rcCaret.NormalizeRect();
    }
    if (len > 0)
    {
        int pen = x + start;
        // The same condition as in GetLineLength; if they differed, caret and selection would not
        // line up with the text.
        if ((line.IsParagraph() || nLine == 0) && style.GetJustify() != CTessParaProp::JustifyCenter)
            pen += style.GetFirstLineIndent();
        const bool cpi = m_pDoc->IsUsingCharPerInch() != 0;
        const auto draw = [&](BYTE font, const CString& text) {
            if (text.IsEmpty())
                return;
            // A copy, so that clearing the spacing leaves the document's font as it is.
            CTessFont f = m_pDoc->GetFont(font);
            if (cpi)
                f.SetSpacing(0);
            CFont* old = f.Select(pDC, m_bUseColor);
            pen += f.TextOutA(pDC, pen, y, text, m_bUseColor);
            pDC->SelectObject(old);
        };
        int c = 0;
        while (c < len)
        {
            const BYTE font = line[c].GetFontID();
            CString text;
            while (c < len && line[c].GetFontID() == font)
            {
                const char ch = line[c++].GetChar();
                if (ch == '<')
                    continue;
                if (ch == '>')
                {
                    draw(font, text);
                    text.Empty();
                    // Tab stops count from the line's start. With x 500, start 0 and the pen at
                    // 1200 the position is 700; a stop at 1440 puts the pen at 1940.
                    pen = style.GetNextTab(pen - x - start) + x + start;
                }
                else
                    text += ch == '^' ? ' ' : ch;
            }
            draw(font, text);
        }
    }
    if (!bNoSelection && IsTextSelected() && nLine >= m_nSelStartLine && nLine <= m_nSelEndLine)
    {
        const int left = x + start;
        CRect all(left, y, left + GetLineLength(pDC, nLine, -1), y + height);
        // Inverting twice restores the pixels, so the whole line is inverted first and the
        // unselected ends are then inverted back. For a line of 3000 selected from 600 to 1800,
        // the parts 0 to 600 and 1800 to 3000 return to normal.
        pDC->InvertRect(&all);
        if (nLine == m_nSelStartLine && m_nSelStartCol > 0)
        {
            CRect back(left, y, left + GetLineLength(pDC, nLine, m_nSelStartCol), y + height);
            pDC->InvertRect(&back);
        }
        if (nLine == m_nSelEndLine)
        {
            CRect back(left + GetLineLength(pDC, nLine, m_nSelEndCol), y, all.right, y + height);
            if (back.right > back.left)
                pDC->InvertRect(&back);
        }
    }
}
