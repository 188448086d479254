/*
 * Edits a block of styled text held in m_data as wrapped lines, with a caret and one selection.
 * Edits change m_data at the caret, rewrap with WordWrapData and then repaint; pasted text goes
 * through OnChar, so it follows the typing rules. Caret steps pass the position they left to
 * ExtendTo, which either drops the selection or moves one of its ends. The selection is kept in
 * order, start before end, with the end column exclusive. In the text itself '<' marks the end of
 * a paragraph and '^' a hard space.
 */
#include "TessRichEditCtrl.h"

#include "model/TranscriptDoc.h"
#include "styledlg/ParaPropDlg.h"
#include "ui/clipboard.h"

#include <algorithm>
#include <cstring>

// The default width of 9360 twips is 6.5 inches, at 1440 twips to the inch.
CTessRichEditCtrl::CTessRichEditCtrl() : CTessRichEditCtrl(9360, 4) {}

CTessRichEditCtrl::CTessRichEditCtrl(int nTextLength, int nParaPropID)
    : m_rcBitmap{0, 0, 0, 0}, m_rcClient{0, 0, 0, 0}, m_nMaxLineHeight(0), m_nLeftMargin(500), m_nTopMargin(200),
      m_bVScroll(0), m_bHScroll(0), m_nCaretCol(0), m_nCaretLine(0), m_nSelStartLine(0), m_nSelStartCol(0),
      m_nSelEndLine(0), m_nSelEndCol(0), m_nAnchorLine(0), m_nAnchorCol(0), m_bTracking(0), m_nTextHeight(1440),
      m_nTextLength(nTextLength), m_bOverstrike(0), m_nDefParaPropID(static_cast<short>(nParaPropID)), m_bUseColor(1),
      m_bHasFocus(0), m_nCurFontID(0), m_pDoc(nullptr)
{
    // Caret code indexes its line without checking that it exists, so there must be a line from
    // the start.
    m_data.InsertBlankLine(0, 0);
}

CTessRichEditCtrl::~CTessRichEditCtrl() = default;

void CTessRichEditCtrl::InvalidateIfWindow()
{
    // Setters can run before the window is created, when there is no handle to invalidate.
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTessRichEditCtrl::SetData(const CTessStringGroup& data)
{
    m_data = data;
    if (m_data.GetNumLines() == 0)
    {
        m_data.InsertBlankLine(0, m_nDefParaPropID);
        m_data.GetLine(0).SetParagraph(1, m_nDefParaPropID);
    }
}

void CTessRichEditCtrl::SetTextLength(int nTwips)
{
    m_nTextLength = nTwips;
    // Line breaks depend on the width, so the text is wrapped again before it is repainted.
    WordWrapData();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::SetTextHeight(int nTwips)
{
    m_nTextHeight = nTwips;
    WordWrapData();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::SetTextParaPropID(short nID, int bRedraw)
{
    for (int i = 0; i < m_data.GetNumLines(); ++i)
        m_data.SetParaPropID(i, nID);
    if (bRedraw)
        InvalidateIfWindow();
}

// --- Selection and caret ------------------------------------------------------------------------

void CTessRichEditCtrl::CheckSelectionOrder()
{
    // Lines are compared first and columns only within one line. Start (2,3) and end (1,5) become
    // start (1,5) and end (2,3): each column travels with its line.
    if (m_nSelStartLine > m_nSelEndLine)
    {
        std::swap(m_nSelStartLine, m_nSelEndLine);
        std::swap(m_nSelStartCol, m_nSelEndCol);
    }
    else if (m_nSelStartLine == m_nSelEndLine && m_nSelStartCol > m_nSelEndCol)
        std::swap(m_nSelStartCol, m_nSelEndCol);
}

// After a caret step from (nOldLine, nOldCol): without extend the selection goes; with it the
// end the caret stood at follows the caret (bEndFollows: the end when the caret stood at both).
void CTessRichEditCtrl::ExtendTo(int bExtend, int nOldLine, int nOldCol, bool bEndFollows)
{
    if (!bExtend)
    {
        ResetSelection();
        return;
    }
    // The first extending step begins with an empty selection at the old caret position, so both
    // ends match and bEndFollows decides which one moves.
    if (!IsTextSelected())
    {
        m_nSelStartLine = m_nSelEndLine = nOldLine;
        m_nSelStartCol = m_nSelEndCol = nOldCol;
    }
    const bool atStart = m_nSelStartLine == nOldLine && m_nSelStartCol == nOldCol;
    const bool atEnd = m_nSelEndLine == nOldLine && m_nSelEndCol == nOldCol;
    // A left step from (0,5) with nothing selected has both ends at (0,5) and bEndFollows false,
    // so the start moves to (0,4). A right step then finds the caret at the start only, and moves
    // the start back to (0,5), leaving the selection empty.
    const bool moveEnd = bEndFollows ? atEnd : !atStart;
    if (moveEnd)
    {
        m_nSelEndLine = m_nCaretLine;
        m_nSelEndCol = m_nCaretCol;
    }
    else
    {
        m_nSelStartLine = m_nCaretLine;
        m_nSelStartCol = m_nCaretCol;
    }
    // The moved end can pass the other. With (1,2) to (1,6) selected and the caret at the end, a
    // step up puts the end at (0,6), and the swap gives (0,6) to (1,2).
    CheckSelectionOrder();
}

int CTessRichEditCtrl::MoveCaretLeft(int bExtend)
{
    const int line = m_nCaretLine, col = m_nCaretCol;
    // The 0 returned at the start of the text is what ends the loops in the word steps.
    if (m_nCaretCol == 0 && m_nCaretLine == 0)
        return 0;
    if (--m_nCaretCol < 0)
    {
        --m_nCaretLine;
        // Lands on the last character, not after it, because the place after it is column 0 of the
        // line just left. A previous line of 10 characters gives column 9, an empty one 0.
        m_nCaretCol = std::max(m_data.GetTextLength(m_nCaretLine) - 1, 0);
    }
    ExtendTo(bExtend, line, col, false);
    if (m_nCaretCol >= m_data.GetTextLength(m_nCaretLine))
        MoveCaretEnd(bExtend);
    ScrollToCaret(0);
    return 1;
}

int CTessRichEditCtrl::MoveCaretRight(int bExtend)
{
    const int line = m_nCaretLine, col = m_nCaretCol;
    const int len = m_data.GetTextLength(m_nCaretLine);
    // Only the last line has a caret place after its last character. In a line of 10, a step from
    // column 9 goes to column 0 of the next line, or to column 10 if there is none.
    if (col + 1 < len)
        ++m_nCaretCol;
    else if (m_nCaretLine + 1 < m_data.GetNumLines())
    {
        ++m_nCaretLine;
        m_nCaretCol = 0;
    }
    else
    {
        if (col >= len)
            return 0;
        m_nCaretCol = len;
    }
    ExtendTo(bExtend, line, col, true);
    if (m_nCaretCol >= m_data.GetTextLength(m_nCaretLine))
        MoveCaretEnd(bExtend);
    ScrollToCaret(0);
    // Compared with the old position because MoveCaretEnd can undo the step: on a last line of 10
    // characters ending in '<', the caret goes from 9 to 10 and back to 9. The 0 then stops the
    // callers' loops.
    return line != m_nCaretLine || col != m_nCaretCol;
}

void CTessRichEditCtrl::MoveCaretUp(int bExtend)
{
    const int line = m_nCaretLine, col = m_nCaretCol;
    m_nCaretLine = std::max(m_nCaretLine - 1, 0);
    ExtendTo(bExtend, line, col, false);
    // The column is carried over from the old line, so a shorter line needs it pulled in: column
    // 12 becomes 7 on a line of 8 characters that is not the last. MoveCaretEnd also corrects the
    // selection end that ExtendTo has just set.
    if (m_nCaretCol >= m_data.GetTextLength(m_nCaretLine))
        MoveCaretEnd(bExtend);
    CalcCurrentFont();
    InvalidateIfWindow();
    ScrollToCaret(1);
}

void CTessRichEditCtrl::MoveCaretDown(int bExtend)
{
    const int line = m_nCaretLine, col = m_nCaretCol;
    m_nCaretLine = std::min(m_nCaretLine + 1, m_data.GetNumLines() - 1);
    ExtendTo(bExtend, line, col, true);
    if (m_nCaretCol >= m_data.GetTextLength(m_nCaretLine))
        MoveCaretEnd(bExtend);
    CalcCurrentFont();
    InvalidateIfWindow();
    ScrollToCaret(2);
}

void CTessRichEditCtrl::MoveCaretHome(int bExtend)
{
    const int line = m_nCaretLine, col = m_nCaretCol;
    m_nCaretCol = 0;
    ExtendTo(bExtend, line, col, true);
    ScrollToCaret(0);
    CalcCurrentFont();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::MoveCaretEnd(int bExtend)
{
    const int line = m_nCaretLine, col = m_nCaretCol;
    const int len = m_data.GetTextLength(m_nCaretLine);
    // For 8 characters the end is column 7 on any line but the last, since column 8 would be the
    // next line's start. On the last line it is 8, or 7 when the text ends in '<', so that typing
    // stays in front of the mark.
    if (m_nCaretLine < m_data.GetNumLines() - 1)
        m_nCaretCol = std::max(len - 1, 0);
    else
        m_nCaretCol = len > 0 && m_data.GetLastChar(m_nCaretLine).GetChar() == '<' ? len - 1 : len;
    // Without extend the call is made even if the caret has not moved, as the selection must still
    // go.
    if (line != m_nCaretLine || col != m_nCaretCol || !bExtend)
        ExtendTo(bExtend, line, col, true);
    ScrollToCaret(0);
    CalcCurrentFont();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::SelectAll()
{
    if (m_data.GetNumLines() == 0)
        return;
    m_nSelStartLine = m_nSelStartCol = 0;
    m_nSelEndLine = m_data.GetNumLines() - 1;
    m_nSelEndCol = m_data.GetTextLength(m_nSelEndLine);
    // The caret stands at the selection's start, so a following extending step moves the start and
    // keeps the end.
    m_nCaretLine = m_nCaretCol = 0;
    CalcCurrentFont();
    InvalidateIfWindow();
    ScrollToCaret(2);
}

bool CTessRichEditCtrl::AtTextEnd() const
{
    return m_nCaretLine == m_data.GetNumLines() - 1 && m_nCaretCol >= m_data.GetTextLength(m_nCaretLine);
}

CTessChar CTessRichEditCtrl::CharAtCaret() const
{
    if (m_nCaretCol < m_data.GetTextLength(m_nCaretLine))
        return m_data.GetTessChar(m_nCaretLine, m_nCaretCol);
    // Past the line's end a default character is returned, which lets callers test its kind
    // without a bounds check.
    return CTessChar();
}

// --- Typing and deleting --------------------------------------------------------------------------

void CTessRichEditCtrl::DeleteSelection()
{
    if (!IsTextSelected())
        return;
    const int startLine = m_nSelStartLine, startCol = m_nSelStartCol;
    // Deletion runs backwards from the selection's end, so the positions still to be visited do
    // not shift. The bounds are copied first because ResetSelection drops them.
    m_nCaretLine = m_nSelEndLine;
    m_nCaretCol = m_nSelEndCol;
    ResetSelection();
    while (m_nCaretLine > startLine || (m_nCaretLine == startLine && m_nCaretCol > startCol))
    {
        // Steps without touching the selection, which is already gone.
        if (--m_nCaretCol < 0)
        {
            --m_nCaretLine;
            m_nCaretCol = std::max(m_data.GetTextLength(m_nCaretLine) - 1, 0);
        }
        const int len = m_data.GetTextLength(m_nCaretLine);
        // Reaching a line's last character clears the next line's paragraph flag, so the wrap can
        // join the two. With "abc<" above "de" and (0,2) to (1,1) selected, 'd', '<' and 'c' go in
        // that order, leaving "ab" and "e" in one paragraph.
        if (m_nCaretCol >= len - 1 && m_nCaretLine + 1 < m_data.GetNumLines())
        {
            CTessString& next = m_data.GetLine(m_nCaretLine + 1);
            next.SetParagraph(0, next.GetParaPropID());
        }
        // An empty line has nothing to delete at column 0; the walk just passes over it.
        if (m_nCaretCol < len)
            m_data.DeleteChars(m_nCaretLine, m_nCaretCol, 1);
    }
    WordWrapData();
    ResetSelection();
    if (startLine < m_data.GetNumLines())
    {
        m_nCaretLine = startLine;
        m_nCaretCol = std::min(startCol, m_data.GetTextLength(startLine));
    }
    else
    {
        m_nCaretLine = m_data.GetNumLines() - 1;
        m_nCaretCol = m_data.GetTextLength(m_nCaretLine);
    }
}

void CTessRichEditCtrl::OnDeleteNextChar()
{
    // Selecting one character and deleting it lets DeleteSelection handle joined lines too. At the
    // end of the text nothing gets selected, and nothing is deleted.
    if (!IsTextSelected())
        MoveCaretRight(1);
    DeleteSelection();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::OnDeletePrevChar()
{
    if (!IsTextSelected())
        MoveCaretLeft(1);
    DeleteSelection();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::OnChar(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    // Backspace typed straight into the box (a host whose frame translates no keys) deletes;
    // no other control character is text of a header.
    if (nChar == 8)
    {
        OnDeletePrevChar();
        return;
    }
    if ((nChar & 0xFF) < 0x20 || (nChar & 0xFF) == 0x7F)
        return;
    // This character is the stored paragraph mark, so typing it has to split the line as well.
    if (nChar == '<')
    {
        OnInsertPageBreak();
        return;
    }
    if ((nChar & 0xFF) == 0)
        return;
    char c = static_cast<char>(nChar & 0xFF);
    // The whole code is compared, not its low byte: a pasted byte of that value arrives
    // sign-extended, does not match, and is stored unchanged.
    if (nChar == 191)
        c = '/';
    // Typing over a selection replaces just the selection; overstrike removes a character only
    // when nothing is selected.
    if (IsTextSelected())
        DeleteSelection();
    else if (m_bOverstrike)
        OnDeleteNextChar();
    m_data.InsertChar(m_nCaretLine, m_nCaretCol, CTessChar(c, m_nCurFontID, 0));
    ResetSelection();
    // The caret passes the new character before the wrap, while its line and column still fit the
    // unwrapped line.
    MoveCaretRight(0);
    WordWrapData();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::OnInsertHardSpace()
{
    if (IsTextSelected())
        DeleteSelection();
    else if (m_bOverstrike)
        OnDeleteNextChar();
    m_data.InsertChar(m_nCaretLine, m_nCaretCol, CTessChar('^', m_nCurFontID, 0));
    ResetSelection();
    MoveCaretRight(0);
    WordWrapData();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::OnInsertPageBreak()
{
    // A space at the caret is dropped, or it would become the first character of the new
    // paragraph.
    if (m_nCaretCol < m_data.GetTextLength(m_nCaretLine) && CharAtCaret().GetChar() == ' ')
        OnDeleteNextChar();
    m_data.InsertChar(m_nCaretLine, m_nCaretCol, CTessChar('<', m_nCurFontID, 0));
    // The split comes after the mark, which therefore stays as the last character of its own line:
    // "ab|cd" becomes "ab<" and "cd". The step right below then takes the caret to column 0 of the
    // line that follows.
    ++m_nCaretCol;
    m_data.CreateParagraph(m_nCaretLine, m_nCaretCol);
    ResetSelection();
    MoveCaretRight(0);
    WordWrapData();
    InvalidateIfWindow();
    ScrollToCaret(2);
}

// --- Word steps ---------------------------------------------------------------------------------

void CTessRichEditCtrl::OnCaretNextWord()
{
    // Runs to the end of the current kind of character, then over whitespace. In "one two" a caret
    // at 1 stops first at 3, then at 4.
    if (CharAtCaret().IsWordChar())
    {
        while (!AtTextEnd() && CharAtCaret().IsWordChar() && MoveCaretRight(0))
        {
        }
    }
    else
    {
        while (!AtTextEnd() && !CharAtCaret().IsWordChar() && MoveCaretRight(0))
        {
        }
    }
    while (!AtTextEnd() && CharAtCaret().IsWhitespace() && MoveCaretRight(0))
    {
    }
    CalcCurrentFont();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::OnCaretPrevWord()
{
    if (MoveCaretLeft(0))
    {
        while (CharAtCaret().IsWhitespace() && MoveCaretLeft(0))
        {
        }
        while (CharAtCaret().IsWordChar() && MoveCaretLeft(0))
        {
        }
        // The loop above stops one character before the word, so the caret steps right again: in
        // "one two" it goes from 7 back to 3, then to 4. At the start of the text it already
        // stands on the word's first letter and stays.
        if (CharAtCaret().IsWhitespace() || !CharAtCaret().IsWordChar())
            if (!(m_nCaretLine == 0 && m_nCaretCol == 0 && CharAtCaret().IsWordChar()))
                MoveCaretRight(0);
    }
    CalcCurrentFont();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::OnSelectNextWord()
{
    const bool had = IsTextSelected();
    // The bounds are kept in locals because the moves below do not extend and so drop the
    // selection; they are stored back at the end.
    int sL = had ? m_nSelStartLine : m_nCaretLine, sC = had ? m_nSelStartCol : m_nCaretCol;
    int eL = had ? m_nSelEndLine : m_nCaretLine, eC = had ? m_nSelEndCol : m_nCaretCol;
    const bool atStart = had && m_nCaretLine == sL && m_nCaretCol == sC;
    while (!AtTextEnd() && CharAtCaret().IsWhitespace() && MoveCaretRight(0))
    {
    }
    OnCaretNextWord();
    // Steps back over the whitespace that OnCaretNextWord skipped, so the selection ends with the
    // word. From 0 in "one two" the caret reaches 4, goes back to 2, then right to 3, selecting
    // "one".
    while ((m_nCaretLine > 0 || m_nCaretCol > 0) && !AtTextEnd())
    {
        const int l = m_nCaretLine, c = m_nCaretCol;
        MoveCaretLeft(0);
        if (!CharAtCaret().IsWhitespace())
        {
            MoveCaretRight(0);
            break;
        }
        (void)l;
        (void)c;
    }
    if (atStart)
    {
        sL = m_nCaretLine;
        sC = m_nCaretCol;
    }
    else
    {
        eL = m_nCaretLine;
        eC = m_nCaretCol;
    }
    m_nSelStartLine = sL;
    m_nSelStartCol = sC;
    m_nSelEndLine = eL;
    m_nSelEndCol = eC;
    CheckSelectionOrder();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::OnSelectPrevWord()
{
    const bool had = IsTextSelected();
    const int oldL = m_nCaretLine, oldC = m_nCaretCol;
    const bool atEnd = had && m_nSelEndLine == oldL && m_nSelEndCol == oldC;
    int sL = m_nSelStartLine, sC = m_nSelStartCol, eL = m_nSelEndLine, eC = m_nSelEndCol;
    OnCaretPrevWord();
    if (had)
    {
        // A caret at the selection's end shrinks it from there; otherwise the start moves back.
        // With no selection, it runs from the new caret to the old one.
        if (atEnd)
        {
            eL = m_nCaretLine;
            eC = m_nCaretCol;
        }
        else
        {
            sL = m_nCaretLine;
            sC = m_nCaretCol;
        }
    }
    else
    {
        sL = m_nCaretLine;
        sC = m_nCaretCol;
        eL = oldL;
        eC = oldC;
    }
    m_nSelStartLine = sL;
    m_nSelStartCol = sC;
    m_nSelEndLine = eL;
    m_nSelEndCol = eC;
    CheckSelectionOrder();
    InvalidateIfWindow();
}

// --- Fonts and styles ---------------------------------------------------------------------------

void CTessRichEditCtrl::CalcCurrentFont()
{
    // Typing continues in the font of the character before the caret, taken from the previous
    // line's last character at column 0, or from the first character at the very start. Empty text
    // has no character to ask, so the default paragraph style supplies the font; without a
    // document the current one stays.
    if (m_data.GetNumLines() == 1 && m_data.GetTextLength(0) == 0)
    {
        if (m_pDoc && m_nDefParaPropID >= 0 && m_nDefParaPropID < m_pDoc->GetNumParaProps())
            m_nCurFontID = m_pDoc->GetParaProp(m_nDefParaPropID).GetFontID();
        return;
    }
    if (m_nCaretCol > 0)
        m_nCurFontID = m_data.GetTessChar(m_nCaretLine, m_nCaretCol - 1).GetFontID();
    else if (m_nCaretLine > 0)
    {
        const int prev = m_nCaretLine - 1;
        if (m_data.GetTextLength(prev) > 0)
            m_nCurFontID = m_data.GetLastChar(prev).GetFontID();
    }
    else if (m_data.GetTextLength(0) > 0)
        m_nCurFontID = m_data.GetTessChar(0, 0).GetFontID();
}

void CTessRichEditCtrl::OnFormatCharacter()
{
    const BYTE id = m_pDoc->GetNewFont(m_nCurFontID, this, "Font");
    if (id != 255 && IsTextSelected())
    {
        for (int l = m_nSelStartLine; l <= m_nSelEndLine; ++l)
        {
            const int from = l == m_nSelStartLine ? m_nSelStartCol : 0;
            const int to = l == m_nSelEndLine ? m_nSelEndCol : m_data.GetTextLength(l);
            for (int c = from; c < to; ++c)
                m_data.SetFontID(l, c, id);
        }
        // Another font can change character widths, and with them the line breaks.
        WordWrapData();
        ResetSelection();
    }
    if (GetSafeHwnd())
        SetFocus();
    CalcCurrentFont();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::OnFormatParagraph()
{
    CPickParaPropDlg dlg(m_pDoc, this, 0);
    dlg.SetParaPropNum(m_data.GetParaPropID(m_nCaretLine));
    if (dlg.DoModal() == IDOK)
    {
        const short id = m_pDoc->GetParaPropID(dlg.m_strStyle);
        if (id >= 0)
        {
            m_data.SetParagraphID(m_nCaretLine, id);
            WordWrapData();
            InvalidateIfWindow();
        }
    }
    // Tested outside the OK branch, so the document's views hear of a major change even if the
    // dialog was cancelled.
    if (dlg.GetMajorChange())
        m_pDoc->UpdateAllViews(nullptr, 1009, nullptr);
}

// --- Clipboard ----------------------------------------------------------------------------------

CString CTessRichEditCtrl::GetSelectionText() const
{
    CString out;
    if (!IsTextSelected())
        return out;
    for (int l = m_nSelStartLine; l <= m_nSelEndLine; ++l)
    {
        const int from = l == m_nSelStartLine ? m_nSelStartCol : 0;
        const int to = l == m_nSelEndLine ? m_nSelEndCol : m_data.GetTextLength(l);
        for (int c = from; c < to; ++c)
        {
            const char ch = m_data.GetTessChar(l, c).GetChar();
            // Only paragraph marks become line breaks; lines that merely wrapped are run together.
            // PasteText turns each CR LF pair back into a mark.
            if (ch == '<')
                out += "\r\n";
            else
                out += ch;
        }
    }
    return out;
}

void CTessRichEditCtrl::Copy()
{
    if (!IsTextSelected())
        return;
    const CString text = GetSelectionText();
    const size_t bytes = static_cast<size_t>(text.GetLength()) + 1;
    // The size, terminator included, is rounded up to whole 4096-byte blocks: 4096 bytes stay
    // 4096, and 4097 become 8192.
    const size_t block = (bytes + 4095) / 4096 * 4096;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, block);
    if (!h)
        return;
    std::memcpy(GlobalLock(h), static_cast<LPCTSTR>(text), bytes);
    GlobalUnlock(h);
    if (!::OpenClipboard(GetSafeHwnd()))
    {
        GlobalFree(h);
        return;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_TEXT, h))
        GlobalFree(h);
    CloseClipboard();
}

void CTessRichEditCtrl::Cut()
{
    Copy();
    DeleteSelection();
    InvalidateIfWindow();
}

void CTessRichEditCtrl::Paste()
{
    if (!::OpenClipboard(GetSafeHwnd()))
        return;
    CString text;
    size_t n = 0;
    if (HGLOBAL h = GetClipboardData(CF_TEXT))
    {
        const char* p = static_cast<const char*>(GlobalLock(h));
        const size_t size = GlobalSize(h);
        // GlobalSize gives the size of the block, which can exceed the text: "hi" from Copy comes
        // in 4096 bytes. PasteText finds the real end at the terminator.
        n = std::min<size_t>(size, kPasteLimit);
        text = CString(p, static_cast<int>(n));
        GlobalUnlock(h);
    }
    CloseClipboard();
    if (n > 0)
        PasteText(text, static_cast<size_t>(text.GetLength()));
}

void CTessRichEditCtrl::PasteText(const char* pszText, size_t nBytes)
{
    nBytes = std::min<size_t>(nBytes, kPasteLimit);
    const size_t len = strnlen(pszText, nBytes);
    // Each character goes in as typed; wrapping once at the end gives the same lines.
    m_bDeferWrap = true;
    for (size_t i = 0; i < len; ++i)
    {
        // A CR LF pair makes one paragraph break, so "a\r\nb" gives two paragraphs. A lone CR or
        // LF reaches OnChar and is dropped there as a control character.
        if (pszText[i] == '\r' && i + 1 < len && pszText[i + 1] == '\n')
        {
            OnChar('<', 1, 0);
            ++i;
            continue;
        }
        // Sign-extended as the message carries it, so 191 stays itself.
        const UINT code = static_cast<UINT>(static_cast<int>(static_cast<signed char>(pszText[i])));
        OnChar(code, 1, 0);
    }
    // Cleared before the call below, so that this one wrap is not put off like those made for the
    // single characters.
    m_bDeferWrap = false;
    WordWrapData();
    InvalidateIfWindow();
}
