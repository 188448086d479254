// The word-processor RTF writer.
#include "storage/DocExportTranscript.h"

#include "model/TranscriptDoc.h"
#include "rtf/RtfControlWords.h"
#include "steno/Steno.h"

#include "afx/ui_service.h"

#include <cstdlib>

// The mode matters when steno is written: RTF_EXPORT_NORMAL also writes text that no steno link
// covers, namely a range without links and the text after the last link. Other modes leave that
// out.
CDocExportTranscript::CDocExportTranscript(CTranscriptDoc* pDoc) : CDocExportTranscript(pDoc, RTF_EXPORT_NORMAL) {}

CDocExportTranscript::CDocExportTranscript(CTranscriptDoc* pDoc, RTF_EXPORT_MODES nMode)
    : CRtfExportTranscript(pDoc, nMode)
{
}

CDocExportTranscript::~CDocExportTranscript() = default;

// ---------------------------------------------------------------------------------------------
// Table entries

void CDocExportTranscript::OutputTableName(const CString& strName)
{
    OutputText(strName);
}

int CDocExportTranscript::StyleFirstIndent(const CTessParaProp& style) const
{
    return style.GetFirstLineIndent();
}

// ---------------------------------------------------------------------------------------------
// Body

long CDocExportTranscript::FontSize(long nHeight) const
{
    // The \fs keyword counts half points. With the divisor of 12 that Document sets, a height of
    // -288 gives 24, which is 12 point. The sign is dropped because a LOGFONT height may be
    // negative, and the divisor must be set before the first call.
    return std::labs(nHeight / m_nFontSizeDivisor);
}

CTessString& CDocExportTranscript::Line(const CDocPosition& pos)
{
    return m_pDoc->GetLine(pos);
}

// Valid IDs run from 0 to GetNumPageProps() - 1; anything else throws instead of reaching the
// document.
const CTessPageProp CDocExportTranscript::PageStyle(int nID)
{
    if (nID < 0 || nID >= m_pDoc->GetNumPageProps())
        AfxThrowInvalidArgException();
    return m_pDoc->GetPagePropFromID(nID);
}

// Writes the body in three steps: the opening page, paragraph and font settings, then the text
// with or without steno groups, then a closing paragraph mark if one is needed. The flags reset
// here carry the state between WriteText calls, since with steno the text is written in many short
// stretches. The checks that throw in this method come before its first keyword.
void CDocExportTranscript::Document()
{
    m_nFontSizeDivisor = 12;
    m_bParaHandling = TRUE;
    m_bTextWritten = FALSE;
    m_bFirstLine = TRUE;
    m_bSectWritten = FALSE;
    m_bFooterWritten = FALSE;

    CDocPosition p = m_posStart;
    if (p.Page() < 0 || p.Page() >= m_pDoc->GetNumPages())
        AfxThrowInvalidArgException();
    // The three current IDs (page style, paragraph style, font) record what the output has in
    // force, so the Switch methods run only on a change. They must match what the opening below
    // writes.
    m_nCurPageProp = m_pDoc->GetPagePropID(p.Page());
    const CTessPageProp s = m_pDoc->GetPageProp(p.Page());
    // The paragraph and font come from the first line there is: a page may hold no lines. With
    // no line at all (nothing to write but the opening), the first style and font.
    SkipBlankPages(p);
    // True when SkipBlankPages found no line to stop at: the position is at the top of a page that
    // has no lines.
    const bool bNoLines = p.Line() == 0 && p.Col() == 0 && m_pDoc->GetPageNumLines(p.Page()) == 0;
    if (!bNoLines && !m_pDoc->LineExists(p))
        AfxThrowInvalidArgException();
    m_nCurParaProp = bNoLines ? 0 : m_pDoc->GetLineParaPropID(p);
    if (m_nCurParaProp < 0 || m_nCurParaProp >= m_pDoc->GetNumParaProps())
        AfxThrowInvalidArgException();
    const CTessParaProp r = m_pDoc->GetParaProp(m_nCurParaProp);
    m_nCurFont = bNoLines ? 0 : Line(p)[p.Col()].GetFontID();
    LOGFONT lf{};
    m_pDoc->GetFont(m_nCurFont).GetLogFont(&lf);
    const int nPrintHeight = m_pDoc->GetPrintPageHeight();
    m_nPrintPageHeight = nPrintHeight;
    const int h = s.GetPrintLineHeight(nPrintHeight);

    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyParam(szRTFCW_cxnoflines, s.GetLinesPerPage());
    OutputKeyParam(szRTFCW_cxlinex, s.GetLineNumberPos());
    OutputKeyParam(szRTFCW_cxtimex, s.GetTimeStampXPos());
    OutputKeyParam(szRTFCW_cxnofstrokes, m_pDoc->GetNumStrokes(m_posStart, m_posEnd));
    OutputKeyword(szRTFGROUPEND);
    OutputKeyParam(szRTFCW_paperw, m_pDoc->GetPageWidth());
    // Only the written paper height changes from 15840 to 16840. The line height above and
    // m_nPrintPageHeight keep the document's own value, so the line spacing is unaffected.
    OutputKeyParam(szRTFCW_paperh, nPrintHeight == 15840 ? 16840 : nPrintHeight);
    OutputKeyParam(szRTFCW_marglsxn, s.GetPageLeftMargin());
    OutputKeyParam(szRTFCW_margrsxn, s.GetPageRightMargin());
    OutputKeyParam(szRTFCW_margtsxn, s.GetTextTop());
    OutputKeyParam(szRTFCW_margbsxn, s.GetTextBottom());
    OutputKeyParam(szRTFCW_guttersxn, s.GetPageGutter());
    if (s.GetPageGutter() != 0)
        OutputKeyword(szRTFCW_margmirror);
    OutputKeyParam(szRTFCW_s, m_nCurParaProp);
    // The paragraph's spacing multiplies the height of one printed line: spacing 2 with a line
    // height of 480 gives 960.
    m_nLineSpacing = r.GetSpacing() * h;
    OutputKeyParam(szRTFCW_sl, m_nLineSpacing);
    // The document's font ID is translated to its number in the RTF font table, and below to its
    // colour number, so both maps must be filled before this method runs.
    OutputKeyParam(szRTFCW_f, static_cast<long>(m_nFontMap[m_nCurFont]));
    OutputKeyParam(szRTFCW_fs, FontSize(lf.lfHeight));
    OutputKeyParam(szRTFCW_cf, static_cast<long>(m_nColorMap[m_nCurFont]));
    if (lf.lfItalic)
        OutputKeyword(szRTFCW_i);
    // Bold means a weight of exactly 700; a font with weight 600 is written as regular.
    if (lf.lfWeight == 700)
        OutputKeyword(szRTFCW_b);
    if (lf.lfUnderline)
        OutputKeyword(szRTFCW_ul);
    if (lf.lfStrikeOut)
        OutputKeyword(szRTFCW_strike);

    // Working copies: WriteText and FindStenoLinkPos move the positions they are given.
    CDocPosition from = m_posStart;
    CDocPosition next = m_posStart;
    if (!m_bSteno)
    {
        WriteText(from, m_posEnd);
    }
    else
    {
        // Moves next to the link it finds and returns that link's slot on the line; a negative
        // slot means there is none.
        int nSlot = m_pDoc->FindStenoLinkPos(next, 1);
        if (nSlot < 0 || next > m_posEnd)
        {
            if (m_nMode == RTF_EXPORT_NORMAL)
            {
                CDocPosition end = m_posEnd;
                WriteText(from, end);
            }
        }
        else
        {
            int nFirst = 0, nCount = 0;
            m_pDoc->LineGetStenoLink(next, nSlot, nFirst, nCount);
            // Starting from the first link's own stroke keeps WriteSteno from treating the strokes
            // before it as a gap to be filled.
            m_nLastStroke = nFirst;
            m_timeLast = m_pDoc->GetStroke(nFirst).GetTimeStamp();
            OutputKeyword(szRTFGROUPBEGIN);
            OutputKeyword(szRTFCW_cxt, kIgnorable);
            // The first time is written in full, because later groups name only the parts that
            // changed since m_timeLast.
            OutputText(m_timeLast.Format("%H:%M:%S:0"));
            OutputKeyword(szRTFGROUPEND);
            for (;;)
            {
                // Each round writes a link's strokes and then the text up to that link's position,
                // so the steno group stands before its text. WriteText moves from forward, and the
                // next round continues there.
                WriteSteno(nFirst, nCount);
                WriteText(from, next);
                nSlot = m_pDoc->FindStenoLinkPos(next, 1);
                if (nSlot < 0 || next > m_posEnd)
                    break;
                Line(next).GetStenoLink(nSlot, nFirst, nCount);
                // Strokes are numbered from 0, so a link that starts at or past the count has no
                // stroke to take a time from.
                if (nFirst < m_pDoc->GetNumStrokes())
                    WriteTime(nFirst);
            }
            if (m_nMode == RTF_EXPORT_NORMAL)
            {
                m_pDoc->MovePosEndOfDoc(next);
                WriteText(from, next);
            }
        }
    }
    // A word processor takes the last paragraph's mark for the end of the document: a final
    // mark of the transcript is followed by an empty last paragraph, which a reader drops again.
    if (m_bWholeDocument && EndsWithParagraphMark())
        OutputKeyword(szRTFCW_par);
    m_strMessage = "Ready";
    SetMessageText();
}

// pszOpen must open exactly one brace, which is closed at the end. \par stands between lines and
// once after the last, so a group without lines still yields one empty paragraph.
void CDocExportTranscript::WriteHeaderFooterLines(const char* pszOpen, CTessStringGroup& lines, CDocPosition& pos)
{
    OutputKeyword(pszOpen);
    for (int n = 0; n < lines.GetNumLines(); ++n)
    {
        if (n > 0)
            OutputKeyword(szRTFCW_par);
        CTessString& line = lines.GetLine(n);
        // The string keeps its own reading position, so it is rewound before the walk; a character
        // of 0 marks the end.
        line.ResetIterator();
        for (CTessChar c = line.GetFirstChar(); c.GetChar() != 0; c = line.GetNextChar())
            WriteDocChar(c.GetChar(), pos, pos);
    }
    OutputKeyword(szRTFCW_par);
    OutputKeyword(szRTFGROUPEND);
}

// Called once per page top. A new page number of -1 means the page sets none: it only writes
// \pgncont, and only when the page before did set one. Otherwise the count is brought up to this
// page and written as a restart.
void CDocExportTranscript::WritePageNumbering(int nPage)
{
    const CTessPageProp p = m_pDoc->GetPageProp(nPage);
    if (p.GetNewPageNumber() == -1)
    {
        if (nPage > 0 && m_pDoc->GetPageProp(nPage - 1).GetNewPageNumber() != -1)
            OutputKeyword(szRTFCW_pgncont);
    }
    else
    {
        // The count goes on from the page it reached last, not from the first page.
        if (nPage < m_nNumberedPage)
        {
            // An earlier page than the one reached last cannot be counted from the stored state,
            // so the count starts again at page 0.
            m_nNumberedPage = -1;
            m_nPageNumber = 0;
        }
        // Pages with a page number text of their own are not counted. With new numbers 5, -1 and
        // 9, where the third page has such a text, the count goes 5, 6 and stays 6, so \pgnstarts
        // gets 6 on the third page. Pages that took the other branch are caught up here.
        for (int i = m_nNumberedPage + 1; i <= nPage; ++i)
        {
            const CTessPageProp q = m_pDoc->GetPageProp(i);
            if (!q.GetPageNumText().IsEmpty())
                continue;
            if (q.GetNewPageNumber() < 0)
                ++m_nPageNumber;
            else
                m_nPageNumber = q.GetNewPageNumber();
        }
        m_nNumberedPage = nPage;
        OutputKeyword(szRTFCW_pgnrestart);
        OutputKeyParam(szRTFCW_pgnstarts, m_nPageNumber);
    }
    OutputKeyParam(szRTFCW_cxpagenum, p.GetShowPageNumbers());
    const CRect rc = p.GetBorderRect();
    // RTF measures this position from the right. With a border from 1000 to 9000, a position of
    // 8000 and a right margin of 500, a value of 1 gives 9000 - 8000 + 500 = 1500; otherwise half
    // the border's width is used, 4000 + 500 = 4500.
    const long x = (p.GetPageNumberXPosFrom() == 1 ? rc.right - p.GetPageNumberXPos() : (rc.right - rc.left) / 2) +
                   p.GetPageRightMargin();
    OutputKeyParam(szRTFCW_pgnx, x);
    OutputKeyParam(szRTFCW_pgny, p.GetPageNumberYPos());
}

// Builds the page border as a drawn rectangle, followed by a \shprslt drawing for readers that do
// not know \shp. The braces balance only across the joined pieces: a opens one and b two, the
// property text closes \shpinst, and c closes the rest, so the pieces cannot be changed singly.
// With a page width of 12240 and margins of 1440, w is 12240 + 100 - 2880 = 9460.
CString CDocExportTranscript::BorderShape(const CTessPageProp& prop) const
{
    const CRect rc = prop.GetBorderRect();
    const int w = m_pDoc->GetPageWidth() + 100 - prop.GetPageLeftMargin() - prop.GetPageRightMargin();
    const int hb = rc.bottom - rc.top + 20;
    CString a, b, c;
    a.Format("{\\fs%d\\lang1024\\langfe1024\\noproof ", 20);
    b.Format("{\\shp{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpfhdr0\\shpbxcolumn\\shpbxignore"
             "\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz3\\shplid1028",
             -100, -20, w, hb);
    c.Format("{\\shprslt{\\*\\do\\dobxcolumn\\dobypara\\dodhgt8192\\dprect\\dpx%d\\dpy%d\\dpxsize%d\\dpysize%d"
             "\\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb255\\dpfillbgcr255\\dpfillbgcg255\\dpfillbgcb255"
             "\\dpfillpat0\\dplinew15\\dplinecor0\\dplinecog0\\dplinecob0}}}}",
             -100, -20, w, hb);
    return a + b +
           "{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}"
           "{\\sp{\\sn fFilled}{\\sv 0}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}" +
           c;
}

void CDocExportTranscript::WritePageStart(CDocPosition& pos)
{
    m_nFontSizeDivisor = 12;
    const int nPage = pos.Page();
    const int nStyle = m_pDoc->GetPagePropID(nPage);
    const CTessPageProp s = PageStyle(nStyle);

    CDocPosition pageEnd = pos;
    m_pDoc->MovePosEndOfPage(pageEnd);
    // The header is looked up at the end of the page, so the one in force there is used, not the
    // one at the page's first line.
    const int nHeader = m_pDoc->GetHeaderID(pageEnd);
    if (nHeader != -1)
    {
        CTessStringGroup lines = m_pDoc->GetHeader(nHeader);
        WriteHeaderFooterLines("{\\header \\pard\\plain \\qc", lines, pos);
    }
    // Written once per document: in RTF a section without a footer of its own takes over the
    // previous one.
    if (!m_bFooterWritten && s.GetShowFooter())
    {
        CTessStringGroup lines = m_pDoc->GetFooter();
        WriteHeaderFooterLines("{\\footer \\pard\\plain \\qc", lines, pos);
        m_bFooterWritten = TRUE;
    }
    WritePageNumbering(nPage);
    if (s.GetShowBorder())
        OutputKeyword(BorderShape(s));
    OutputKeyword(s.GetShowLineNumbers() ? "\\linemod1\\linex0" : "\\linemod0\\linex0");
    if (nStyle != m_nCurPageProp)
        SwitchPageStyles(nStyle);
    // After a \sect the new section already starts the page; a \page as well would leave a blank
    // one.
    if (!m_bSectWritten && m_pDoc->IsPageBreak(nPage))
        OutputKeyword(szRTFCW_page);
    m_strMessage.Format("RTF Saving page:%d", nPage + 1);
    SetMessageText();
    // Tells WriteText that the coming line has no line above it on this page, so it needs no \par
    // in front unless it starts a paragraph.
    m_bFirstLine = TRUE;
}

// Writes the characters from from up to, but not including, to and moves from along. Each
// transcript line ends in its own \par, so the line breaks of the transcript survive in the word
// processor. A line ending in the mark '<' gets its \par later, at the start of the next line,
// from a \sect or at the end of this method; m_bTextWritten makes sure that it is written once,
// even across calls.
void CDocExportTranscript::WriteText(CDocPosition& from, CDocPosition& to)
{
    // Stays 0 when the range is empty, so no closing \par is written for it.
    char cLast = 0;
    BOOL bAutoOpen = FALSE;
    CDocPosition autoLast;
    SkipBlankPages(from);
    while (from < to)
    {
        if (from.Line() == 0 && from.Col() == 0)
            WritePageStart(from);

        const int bLineStart = from.Col() == 0;
        // m_bParaHandling is off right after a \sect, which has ended the paragraph itself.
        if (bLineStart && m_bParaHandling)
        {
            if (m_pDoc->IsParagraph(from) && !m_pDoc->IsPosFirstChar(from))
            {
                if (m_bTextWritten)
                {
                    OutputKeyword(szRTFCW_par);
                    m_bTextWritten = FALSE;
                }
            }
            else if (!m_bFirstLine && m_bTextWritten)
            {
                OutputKeyword(szRTFCW_par);
                m_bTextWritten = FALSE;
            }
            m_bFirstLine = FALSE;
        }
        short nLineStyle = 0;
        if (bLineStart)
        {
            const CTessParaProp style = m_pDoc->GetLineParaProp(from);
            // \fi counts from the left margin, while the print indent counts from the page edge:
            // 2160 with a margin of 1440 gives 720. Justification 1 takes no indent, as it would
            // shift the line.
            if (style.GetJustify() == 1)
                OutputKeyParam(szRTFCW_fi, 0);
            else
                OutputKeyParam(szRTFCW_fi, m_pDoc->GetPrintLineIndent(from) -
                                                m_pDoc->GetPageProp(from.Page()).GetPageLeftMargin());
            nLineStyle = m_pDoc->GetLineParaPropID(from);
            if (nLineStyle != m_nCurParaProp)
                SwitchParagraphStyles(nLineStyle);
        }

        CTessString& line = Line(from);
        const CTessChar ch = line[from.Col()];
        const char c = ch.GetChar();
        cLast = c;
        CDocPosition next = from;
        if (m_pDoc->MovePosDownChars(next, 1, 0) != 1)
            next = to;
        // A stretch that ends exactly at a page top gets no \sect, as nothing of that page follows
        // in this call.
        const BOOL bNextPageStart = next.Line() == 0 && next.Col() == 0 && next != to;

        // A paragraph mark that closes a page is replaced by the \sect, which ends the paragraph
        // too.
        if (bNextPageStart && c == '<')
        {
            OutputKeyword(szRTFCW_sect);
            m_bSectWritten = TRUE;
            m_bParaHandling = FALSE;
        }
        else
        {
            if (ch.GetFontID() != m_nCurFont)
                SwitchFonts(ch.GetFontID());
            // A line of style 0 or 3 that begins with the style's change text gets that text
            // wrapped in a \cxa group, which marks it as inserted automatically. For a text of
            // three characters the group covers columns 0 to 2 and closes as soon as from has
            // passed column 2.
            if (bLineStart && (nLineStyle == 0 || nLineStyle == 3) && nLineStyle < m_pDoc->GetNumParaProps())
            {
                const CString strAuto = m_pDoc->GetParaProp(nLineStyle).GetStyleChangeText(0);
                if (!strAuto.IsEmpty() && line.Left(strAuto.GetLength()).ToCString() == strAuto)
                {
                    OutputKeyword(szRTFGROUPBEGIN);
                    OutputKeyword(szRTFCW_cxa);
                    bAutoOpen = TRUE;
                    autoLast = from;
                    autoLast.Col() = strAuto.GetLength() - 1;
                }
            }
            WriteDocChar(c, from, to);
            // Set for '<' too, although WriteDocChar writes nothing for it: a line holding just
            // the mark still needs its \par.
            m_bTextWritten = TRUE;
            // A line that does not end in '<' is closed at once. Clearing the flag keeps the next
            // line's start from adding a second \par.
            if (from.Col() == m_pDoc->GetLineTextLength(from) - 1 && line.GetLastChar().GetChar() != '<')
            {
                OutputKeyword(szRTFCW_par);
                m_bTextWritten = FALSE;
            }
            if (bNextPageStart)
            {
                OutputKeyword(szRTFCW_sect);
                m_bSectWritten = TRUE;
                m_bParaHandling = FALSE;
            }
            else
            {
                m_bSectWritten = FALSE;
                m_bParaHandling = TRUE;
            }
        }
        // At the end of the document the position cannot advance, so it is set to the end of the
        // range, which stops the loop.
        if (m_pDoc->MovePosDownChars(from, 1, 0) != 1)
            from = to;
        if (bAutoOpen && autoLast < from)
        {
            OutputKeyword(szRTFGROUPEND);
            bAutoOpen = FALSE;
        }
    }
    // The range may end inside the automatic text; the brace is closed here so that groups stay
    // balanced. The next call starts past column 0 and does not open it again.
    if (bAutoOpen)
        OutputKeyword(szRTFGROUPEND);
    if (cLast == '<')
    {
        // The mark is written here once: the next line's paragraph start writes no other.
        OutputKeyword(szRTFCW_par);
        m_bTextWritten = FALSE;
    }
}

// Searches backwards over empty lines and pages for the last line with text. It looks at the whole
// document, not at m_posEnd, so its answer fits only a whole-document export. Without any text it
// returns false.
bool CDocExportTranscript::EndsWithParagraphMark()
{
    for (int page = m_pDoc->GetNumPages() - 1; page >= 0; --page)
        for (int line = m_pDoc->GetPageNumLines(page) - 1; line >= 0; --line)
        {
            CDocPosition pos(page, line, 0);
            const int len = m_pDoc->GetLineTextLength(pos);
            if (len > 0)
                return Line(pos)[len - 1].GetChar() == '<';
        }
    return false;
}

// Translates one transcript character. '<' writes nothing because WriteText handles paragraph
// ends, '^' becomes the non-breaking space, and braces and backslashes are escaped, as they would
// otherwise be read as RTF syntax.
void CDocExportTranscript::WriteDocChar(char c, CDocPosition& pos, CDocPosition&)
{
    switch (c)
    {
    case '-':
        OutputKeyword(szRTFCW_emdash);
        break;
    case '<':
        break;
    case '>':
    {
        // '>' is a tab, except between two periods, where it becomes a space: ".>.>." is written
        // as ". . .". The neighbours are read through copies, so the caller's position stays put,
        // and the tests for existing lines and columns come before the character is read.
        CDocPosition before = pos, after = pos;
        const bool bBefore = m_pDoc->MovePosUpChars(before, 1, 0) == 1 && before != pos &&
                             m_pDoc->LineExists(before) && Line(before)[before.Col()].GetChar() == '.';
        const bool bAfter = m_pDoc->MovePosDownChars(after, 1, 0) == 1 && m_pDoc->LineExists(after) &&
                            after.Col() < m_pDoc->GetLineTextLength(after) &&
                            Line(after)[after.Col()].GetChar() == '.';
        if (bBefore && bAfter)
            OutputText(" ");
        else
            OutputKeyword(szRTFCW_tab);
        break;
    }
    case '^':
        OutputText("\\~");
        break;
    case '{':
        OutputText("\\{");
        break;
    case '}':
        OutputText("\\}");
        break;
    case '\\':
        OutputText("\\\\");
        break;
    default:
        OutputText(CString(c));
        break;
    }
}

// Writes only the values that differ between the style in force and the new one, as unchanged
// settings stay valid in the output. m_nCurPageProp is updated last, since the comparison needs
// the old style.
void CDocExportTranscript::SwitchPageStyles(int nStyle)
{
    const CTessPageProp o = PageStyle(m_nCurPageProp);
    const CTessPageProp n = PageStyle(nStyle);
    if (o.GetPageLeftMargin() != n.GetPageLeftMargin())
        OutputKeyParam(szRTFCW_marglsxn, n.GetPageLeftMargin());
    if (o.GetPageRightMargin() != n.GetPageRightMargin())
        OutputKeyParam(szRTFCW_margrsxn, n.GetPageRightMargin());
    if (o.GetTextTop() != n.GetTextTop())
        OutputKeyParam(szRTFCW_margtsxn, n.GetTextTop());
    if (o.GetTextBottom() != n.GetTextBottom())
        OutputKeyParam(szRTFCW_margbsxn, n.GetTextBottom());
    if (o.GetPageGutter() != n.GetPageGutter())
        OutputKeyParam(szRTFCW_guttersxn, n.GetPageGutter());
    if (o.GetHeaderTop() != n.GetHeaderTop())
        OutputKeyParam(szRTFCW_headery, n.GetHeaderTop());
    if (o.GetFooterTop() != n.GetFooterTop())
        OutputKeyParam(szRTFCW_footery, n.GetFooterTop());
    const int nPrintHeight = m_pDoc->GetPrintPageHeight();
    const int hn = n.GetPrintLineHeight(nPrintHeight);
    // A negative \sl asks for exactly this height, where a positive one sets a minimum.
    if (o.GetPrintLineHeight(nPrintHeight) != hn)
        OutputKeyParam(szRTFCW_sl, -hn);
    if (o.GetShowLineNumbers() != n.GetShowLineNumbers())
        OutputKeyParam(szRTFCW_cxlinenum, n.GetShowLineNumbers());
    m_nCurPageProp = nStyle;
}

void CDocExportTranscript::WriteSteno(int nFirst, int nCount)
{
    // With the last stroke at 7 and a link starting at 10, strokes 8 and 9 are written first in a
    // group of their own (10 - 1 - 7 = 2). No stroke between two links is lost this way.
    if (m_nLastStroke < nFirst - 1)
    {
        // The strokes between the last one written and this link carry no text of their own.
        const CSteno between = m_pDoc->GetSteno(m_nLastStroke + 1, nFirst - 1 - m_nLastStroke);
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyword(szRTFCW_cxs, kIgnorable);
        OutputText(between.GetStrRtf(m_nStenoLayout));
        OutputKeyword(szRTFGROUPEND);
    }
    const CSteno steno = m_pDoc->GetSteno(nFirst, nCount);
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxs, kIgnorable);
    OutputText(steno.GetStrRtf(m_nStenoLayout));
    OutputKeyword(szRTFGROUPEND);
    // The last stroke covered, not the next one: a link of 2 strokes from 10 leaves 11 here.
    m_nLastStroke = nFirst + nCount - 1;
}

// Always the plain time group: the hour, minute or second that changed, or an empty group.
void CDocExportTranscript::WriteTime(int nStroke)
{
    const CTime32 t = m_pDoc->GetStroke(nStroke).GetTimeStamp();
    // A time that is equal or earlier writes nothing and leaves m_timeLast alone, so the written
    // times never run backwards.
    if ((t - m_timeLast).GetTotalSeconds() < 1)
        return;
    // From 10:15:07, a stroke at 10:15:42 writes "42:0", the next at 10:16:01 writes "16:01:0",
    // and one at 11:00:00 writes all parts. The pointer stays null when whole days have passed and
    // the clock reads the same, which gives the empty group.
    const char* pszFormat = nullptr;
    if (t.GetHour() != m_timeLast.GetHour())
        pszFormat = "%H:%M:%S:0";
    else if (t.GetMinute() != m_timeLast.GetMinute())
        pszFormat = "%M:%S:0";
    else if (t.GetSecond() != m_timeLast.GetSecond())
        pszFormat = "%S:0";
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxt, kIgnorable);
    if (pszFormat)
        OutputText(t.Format(pszFormat));
    OutputKeyword(szRTFGROUPEND);
    m_timeLast = t;
}

void CDocExportTranscript::SetMessageText()
{
    AfxGetUI()->SetStatusText(m_strMessage);
}
