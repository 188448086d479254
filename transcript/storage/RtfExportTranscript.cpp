/*
 * Writes a transcript, or a range of it, as RTF with steno extensions. Archive and SaveBlock set
 * the range and options, then WriteFile runs the export through a block buffer. Header fills the
 * font and colour maps that Document and the Switch methods need, so it must come before the body.
 * Document writes the opening state, then alternates steno groups with the text up to each link.
 * Members remember the font, styles, time and stroke last written, so later output gives only
 * changes. Plain characters wait in m_strPending, which must be flushed before a control word goes
 * out.
 */
#include "storage/RtfExportTranscript.h"

#include "model/TranscriptDoc.h"
#include "rtf/RtfControlWords.h"
#include "settings/TessalyData.h"
#include "steno/Steno.h"
#include "ui/frame.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>
#include <cstring>
#include <string>

namespace {

// Collects the writer's many small writes and passes them on in large blocks.
class CBlockWriter : public CFile
{
public:
    // The target is held by reference and must outlive the writer. Destruction writes nothing, so
    // the owner has to call Flush or Close to deliver the last partial block.
    explicit CBlockWriter(CFile& target) : m_target(target) { m_buffer.reserve(kBlock); }
    void Write(const void* lpBuf, UINT nCount) override
    {
        // A write that crosses the limit goes out whole with what was waiting: 65530 bytes held
        // and 10 more make one write of 65540.
        m_buffer.append(static_cast<const char*>(lpBuf), nCount);
        if (m_buffer.size() >= kBlock)
            Flush();
    }
    void Flush() override
    {
        if (m_buffer.empty())
            return;
        // The buffer is emptied only after the target took it. If this write throws, the bytes are
        // still here for the Flush in WriteFile's handler to try again.
        m_target.Write(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
        m_buffer.clear();
    }
    BOOL IsOpen() const override { return TRUE; }
    void Close() override { Flush(); }
    void Abort() override { m_buffer.clear(); }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    CFile& m_target;
    std::string m_buffer;
};

const char* FamilyWord(BYTE byPitchAndFamily)
{
    // The mask keeps the family bits and drops the pitch in the low ones: 0x22 becomes 0x20 and
    // gives the swiss word. An unknown family falls to fnil.
    switch (byPitchAndFamily & 0x78)
    {
    case 0x10:
        return szRTFCW_froman;
    case 0x20:
        return szRTFCW_fswiss;
    case 0x30:
        return szRTFCW_fmodern;
    case 0x40:
        return szRTFCW_fscript;
    case 0x50:
        return szRTFCW_fdecor;
    default:
        return szRTFCW_fnil;
    }
}

bool SameFace(const LOGFONT& a, const LOGFONT& b)
{
    // The comparison is bounded by the array size, as a face name may fill the array and leave no
    // terminator. Case counts.
    return std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

}  // namespace

CRtfExportTranscript::CRtfExportTranscript(CTranscriptDoc* pDoc) : CRtfExportTranscript(pDoc, ModeDocument) {}

CRtfExportTranscript::CRtfExportTranscript(CTranscriptDoc* pDoc, RTF_EXPORT_MODES nMode)
    : m_pDoc(pDoc),
      m_nFontMap{},
      m_nFontCount(0),
      m_nColorMap{},
      m_nColorCount(0),
      m_nCurPageProp(0),
      m_nCurParaProp(0),
      m_nCurFont(0),
      m_timeLast(0),
      m_nLineSpacing(0),
      m_nLastStroke(0),
      m_posStart(0, 0, 0),
      m_posEnd(0, 0, 0),
      m_bSteno(FALSE),
      m_nStenoLayout(0),
      m_nMode(nMode),
      m_bCre(FALSE)
{
    // The keyboard layout is read once here, so all steno of one export is spelled by the same
    // layout.
    CTessalyData settings;
    m_nStenoLayout = static_cast<short>(settings.GetStenoKeyboardLayout());
}

CRtfExportTranscript::~CRtfExportTranscript() = default;

// --- Entry points ----------------------------------------------------------------------------------

void CRtfExportTranscript::WriteFile(CFile* pFile)
{
    if (!pFile || !m_pDoc)
        AfxThrowInvalidArgException();
    CBlockWriter block(*pFile);
    // m_pOutputFile points at a local object, so both ways out of this method set it back to null
    // before the object goes.
    m_pOutputFile = &block;
    // Output state starts afresh on each call, so one exporter can write several times without a
    // pending character or an open group carrying over.
    m_bNoDelimiter = TRUE;
    m_nOutputColumn = 1;
    m_strPending.Empty();
    m_bAutoTextOpen = FALSE;
    m_bMarkWritten = FALSE;
    try
    {
        File();
        // Pending characters must reach the block buffer before the buffer is passed to the file,
        // or the last piece of text would stay behind.
        FlushChars();
        block.Flush();
    }
    catch (...)
    {
        // What was written before the failure stays in the file.
        try
        {
            // A second failure is swallowed here, so that the throw below passes on the first one,
            // which tells what went wrong.
            block.Flush();
        }
        catch (...)
        {
        }
        m_pOutputFile = nullptr;
        throw;
    }
    m_pOutputFile = nullptr;
}

void CRtfExportTranscript::Archive(CArchive& ar, int nCre)
{
    // One argument decides two things: how times are written (see WriteTime) and whether steno
    // goes out at all.
    m_bCre = nCre ? TRUE : FALSE;
    m_bSteno = m_bCre;
    m_posStart = CDocPosition(0, 0, 0);
    m_pDoc->MovePosBegOfDoc(m_posStart);
    // The whole text, its last character included: a final paragraph mark, where the end of the
    // document stops before it, too.
    m_posEnd = CDocPosition(0, 0, 0);
    m_pDoc->MovePosEndOfDoc(m_posEnd);
    if (m_pDoc->LineExists(m_posEnd) && m_posEnd.Col() < m_pDoc->GetLineTextLength(m_posEnd))
        m_posEnd.Col() = m_pDoc->GetLineTextLength(m_posEnd);
    m_bWholeDocument = TRUE;
    m_nLastStroke = 0;
    // The export writes straight to the archive's file, so what the archive still holds must go
    // first to keep the bytes in order.
    ar.Flush();
    WriteFile(ar.GetFile());
}

void CRtfExportTranscript::SaveBlock(CFile* pFile, CDocPosition from, CDocPosition to, int bSteno)
{
    m_bSteno = bSteno ? TRUE : FALSE;
    // With a range, Document leaves out the strokes after the last link and the empty last line,
    // which belong to a whole document only.
    m_bWholeDocument = FALSE;
    m_posStart = from;
    m_posEnd = to;
    WriteFile(pFile);
}

void CRtfExportTranscript::SetMessageText()
{
    // A main window that is missing or is not a frame makes the cast null, and the export goes on
    // without progress messages.
    if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pFrame->SetMessageText(m_strMessage);
}

// --- Output helpers --------------------------------------------------------------------------------

const char* CRtfExportTranscript::AlignmentWord(int nJustify)
{
    switch (nJustify)
    {
    case 1:
        return szRTFCW_qc;
    case 2:
        return szRTFCW_qr;
    case 3:
        return szRTFCW_qj;
    default:
        return szRTFCW_ql;
    }
}

void CRtfExportTranscript::OutputTableName(const CString& strName)
{
    OutputEscaped(strName);
}

int CRtfExportTranscript::StyleFirstIndent(const CTessParaProp& style) const
{
    // Justify value 1 is centred, as in AlignmentWord, and centred styles are written with no
    // first line indent.
    return style.GetJustify() == 1 ? 0 : style.GetFirstLineIndent();
}

long CRtfExportTranscript::FontSize(long nHeight) const
{
    // RTF counts font sizes in half points. A height of -240 gives 24, which is 12 points; the
    // sign is dropped and the division cuts any remainder.
    return std::labs(nHeight / 10);
}

void CRtfExportTranscript::PutChar(char c)
{
    // Only gathers the character. Code that writes a control word must call FlushChars first, or
    // this text would land behind the word instead of before it.
    m_strPending += c;
}

void CRtfExportTranscript::FlushChars()
{
    if (m_strPending.IsEmpty())
        return;
    // One text item of many characters writes exactly the bytes of one item per character.
    const CString s = m_strPending;
    m_strPending.Empty();
    OutputText(s);
}

// Puts a backslash before the three characters RTF reserves, so "a{b" goes out as "a\{b". It
// writes at once and does not pass through m_strPending.
void CRtfExportTranscript::OutputEscaped(const CString& strText)
{
    CString out;
    for (const char c : strText.view())
    {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    OutputText(out);
}

// --- Header ----------------------------------------------------------------------------------------

void CRtfExportTranscript::Header()
{
    OutputKeyParam(szRTFCW_rtf, 1);
    CreInfo();
    Cxrev();
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxsystem, kIgnorable);
    OutputText(GetSystemString());
    OutputKeyword(szRTFGROUPEND);
    OutputKeyword(szRTFCW_ansi);
    Cxrev();
    OutputKeyword(szRTFCW_cxtranscript);
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxsystem, kIgnorable);
    OutputText(GetSystemString());
    OutputKeyword(szRTFGROUPEND);
    // The default font is number 0, the number Fonttbl gives to the document's first font.
    OutputKeyParam(szRTFCW_deff, 0);
    // These two fill m_nFontMap and m_nColorMap. Document and SwitchFonts look fonts up there, so
    // a body written without them would use numbers that no table defines.
    Fonttbl();
    Colortbl();
    Stylesheet();
}

void CRtfExportTranscript::CreInfo()
{
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_info);
    // A copy, because the link search moves the position it is given and m_posStart is still
    // needed for the body.
    CDocPosition pos = m_posStart;
    const int nSlot = m_pDoc->FindStenoLinkPos(pos, 1);
    // The creation time is that of the first stroke linked inside the range. A link past the end,
    // or one with a stroke number out of bounds, leaves the time out.
    if (nSlot >= 0 && !(pos > m_posEnd))
    {
        int nFirst = -1, nCount = 0;
        m_pDoc->LineGetStenoLink(pos, nSlot, nFirst, nCount);
        if (nFirst >= 0 && nFirst < m_pDoc->GetNumStrokes())
            Creatim(m_pDoc->GetStroke(nFirst).GetTimeStamp());
    }
    CString s;
    // The page count has at least two digits: 7 pages are written as 07, 120 as 120.
    s.Format("{%s%.2d}", szRTFCW_nofpages, m_pDoc->GetNumPages());
    OutputText(s);
    OutputKeyword(szRTFGROUPEND);
}

// Writes each distinct face once and maps every document font to its table number. If fonts 0 and
// 2 share a face and font 1 differs, the map is 0, 1, 0 and the table has two entries.
void CRtfExportTranscript::Fonttbl()
{
    m_nFontCount = 0;
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_fonttbl);
    // Font ids are bytes, so 256 covers them all; the limit also keeps the loop inside lf.
    const int nFonts = std::min(m_pDoc->GetNumFonts(), 256);
    LOGFONT lf[256];
    for (int d = 0; d < nFonts; ++d)
    {
        m_pDoc->GetFont(static_cast<BYTE>(d)).GetLogFont(&lf[d]);
        int j = 0;
        // 0x7B compares the two pitch bits and the family bits and ignores the rest. Size, weight
        // and slant do not count, so fonts that differ only in those share an entry; SwitchFonts
        // writes such differences itself.
        for (; j < d; ++j)
            if (SameFace(lf[j], lf[d]) && (lf[j].lfPitchAndFamily & 0x7B) == (lf[d].lfPitchAndFamily & 0x7B))
                break;
        if (j < d)
        {
            m_nFontMap[d] = m_nFontMap[j];
            continue;
        }
        m_nFontMap[d] = static_cast<DWORD>(m_nFontCount);
        OutputKeyParam(szRTFCW_f, m_nFontCount);
        OutputKeyword(FamilyWord(lf[d].lfPitchAndFamily));
        OutputKeyParam(szRTFCW_fcharset, 0);
        // Pitch values 1 and 2 (fixed and variable) pass through, and anything else becomes 0, the
        // default.
        const int nPitch = lf[d].lfPitchAndFamily & 3;
        OutputKeyParam(szRTFCW_fprq, nPitch == 1 || nPitch == 2 ? nPitch : 0);
        // The length is measured within the array, so a face name that fills it without a
        // terminator is not read past its end.
        OutputTableName(CString(lf[d].lfFaceName, static_cast<int>(strnlen(lf[d].lfFaceName, LF_FACESIZE))));
        OutputText(";");
        ++m_nFontCount;
    }
    OutputKeyword(szRTFGROUPEND);
}

// Works like Fonttbl, with colours: black, red, black gives the map 0, 1, 0 and two entries. Table
// numbers start at 0 with the first font's own colour, with no empty automatic entry ahead of it.
void CRtfExportTranscript::Colortbl()
{
    m_nColorCount = 0;
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_colortbl);
    const int nFonts = std::min(m_pDoc->GetNumFonts(), 256);
    for (int i = 0; i < nFonts; ++i)
    {
        const COLORREF c = m_pDoc->GetFont(static_cast<BYTE>(i)).GetTextColor();
        int j = 0;
        for (; j < i; ++j)
            if (m_pDoc->GetFont(static_cast<BYTE>(j)).GetTextColor() == c)
                break;
        if (j < i)
        {
            m_nColorMap[i] = m_nColorMap[j];
            continue;
        }
        m_nColorMap[i] = static_cast<DWORD>(m_nColorCount);
        // A COLORREF has red in its lowest byte, then green, then blue, so 0x000000FF is pure red.
        OutputKeyParam(szRTFCW_red, c & 0xFF);
        OutputKeyParam(szRTFCW_green, (c >> 8) & 0xFF);
        OutputKeyParam(szRTFCW_blue, (c >> 16) & 0xFF);
        OutputText(";");
        ++m_nColorCount;
    }
    OutputKeyword(szRTFGROUPEND);
}

void CRtfExportTranscript::Stylesheet()
{
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_stylesheet);
    // Unlike fonts, styles are not merged: the number written is the document's own style id, so
    // the body can use ids as they are.
    for (int i = 0; i < m_pDoc->GetNumParaProps(); ++i)
    {
        const CTessParaProp style = m_pDoc->GetParaProp(static_cast<short>(i));
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyParam(szRTFCW_s, i);
        // The sheet knows two spacings only; any value but 1 is written as double. The exact line
        // height follows in the body.
        OutputKeyword(style.GetSpacing() == 1 ? szRTFCW_cxsingle : szRTFCW_cxdouble);
        OutputKeyParam(szRTFCW_fi, StyleFirstIndent(style));
        OutputKeyword(AlignmentWord(style.GetJustify()));
        OutputKeyParam(szRTFCW_li, style.GetLeftMargin());
        OutputKeyParam(szRTFCW_ri, style.GetRightMargin());
        for (int t = 0; t < style.GetNumTabs(); ++t)
            OutputKeyParam(szRTFCW_tx, style.GetTab(t));
        OutputTableName(style.GetName());
        OutputText(";");
        OutputKeyword(szRTFGROUPEND);
    }
    OutputKeyword(szRTFGROUPEND);
}

// --- Body ------------------------------------------------------------------------------------------

int CRtfExportTranscript::PrintLineHeight(int nPageStyle)
{
    // Relies on m_nPrintPageHeight, which Document sets before any text is written.
    return m_pDoc->GetPagePropFromID(nPageStyle).GetPrintLineHeight(m_nPrintPageHeight);
}

void CRtfExportTranscript::Document()
{
    // Opening properties.
    CDocPosition p = m_posStart;
    if (p.Page() < 0 || p.Page() >= m_pDoc->GetNumPages())
        AfxThrowInvalidArgException();
    // Taken from the page where the range starts, before blank pages are skipped. If the first
    // text stands on a page of another style, WriteText finds the difference there and switches.
    m_nCurPageProp = m_pDoc->GetPagePropID(p.Page());
    const CTessPageProp S = m_pDoc->GetPageProp(p.Page());
    // The paragraph and font come from the first line there is: a page may hold no lines. With
    // no line at all (nothing to write but the opening), the first style and font.
    SkipBlankPages(p);
    const bool bNoLines = p.Line() == 0 && p.Col() == 0 && m_pDoc->GetPageNumLines(p.Page()) == 0;
    if (!bNoLines && (p.Line() < 0 || p.Line() >= m_pDoc->GetPageNumLines(p.Page())))
        AfxThrowInvalidArgException();
    // Style 0 stands in when there is no line. The range check after it still throws if the
    // document has no paragraph styles at all.
    m_nCurParaProp = bNoLines ? 0 : m_pDoc->GetLineParaPropID(p);
    if (m_nCurParaProp < 0 || m_nCurParaProp >= m_pDoc->GetNumParaProps())
        AfxThrowInvalidArgException();
    const CTessParaProp R = m_pDoc->GetParaProp(m_nCurParaProp);
    m_nCurFont = bNoLines ? 0 : m_pDoc->GetLine(static_cast<const CDocPosition&>(p))[p.Col()].GetFontID();
    LOGFONT L;
    m_pDoc->GetFont(m_nCurFont).GetLogFont(&L);
    // Asked once: without a printer every question would go to the print system again.
    m_nPrintPageHeight = m_pDoc->GetPrintPageHeight();
    const int H = S.GetPrintLineHeight(m_nPrintPageHeight);

    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyParam(szRTFCW_cxnoflines, S.GetLinesPerPage());
    OutputKeyParam(szRTFCW_cxlinex, S.GetLineNumberPos());
    OutputKeyParam(szRTFCW_cxtimex, S.GetTimeStampXPos());
    OutputKeyParam(szRTFCW_cxnofstrokes, m_pDoc->GetNumStrokes(m_posStart, m_posEnd));
    OutputKeyword(szRTFGROUPEND);
    OutputKeyParam(szRTFCW_paperw, m_pDoc->GetPageWidth());
    OutputKeyParam(szRTFCW_paperh, m_pDoc->GetPageHeight());
    OutputKeyParam(szRTFCW_marglsxn, S.GetPageLeftMargin());
    OutputKeyParam(szRTFCW_margrsxn, S.GetPageRightMargin());
    OutputKeyParam(szRTFCW_margtsxn, S.GetTextTop());
    OutputKeyParam(szRTFCW_margbsxn, S.GetTextBottom());
    OutputKeyParam(szRTFCW_guttersxn, S.GetPageGutter());
    if (S.GetPageGutter() != 0)
        OutputKeyword(szRTFCW_margmirror);
    if (S.GetNewPageNumber() != -1)
        OutputKeyParam(szRTFCW_pgnstart, S.GetNewPageNumber());
    OutputKeyParam(szRTFCW_headery, S.GetHeaderTop());
    OutputKeyParam(szRTFCW_footery, S.GetFooterTop());
    // In RTF a negative value fixes the line height exactly. The positive one further down is the
    // paragraph's own spacing: height 240 with double spacing gives -240 here and 480 there.
    OutputKeyParam(szRTFCW_sl, -H);
    OutputKeyParam(szRTFCW_cxlinenum, S.GetShowLineNumbers());
    OutputKeyParam(szRTFCW_cxpagenum, S.GetShowPageNumbers());
    OutputKeyParam(szRTFCW_pgnx, S.GetPageNumberXPos());
    OutputKeyParam(szRTFCW_pgny, S.GetPageNumberYPos());
    // From here to the strike word the output states what the m_nCur members hold. WriteText
    // writes only differences from them, so a property missing here would stay missing until it
    // changed.
    OutputKeyParam(szRTFCW_s, m_nCurParaProp);
    m_nLineSpacing = R.GetSpacing() * H;
    OutputKeyParam(szRTFCW_sl, m_nLineSpacing);
    OutputKeyParam(szRTFCW_f, static_cast<long>(m_nFontMap[m_nCurFont]));
    OutputKeyParam(szRTFCW_fs, FontSize(L.lfHeight));
    OutputKeyParam(szRTFCW_cf, static_cast<long>(m_nColorMap[m_nCurFont]));
    if (L.lfItalic)
        OutputKeyword(szRTFCW_i);
    if (L.lfWeight == 700)
        OutputKeyword(szRTFCW_b);
    if (L.lfUnderline)
        OutputKeyword(szRTFCW_ul);
    if (L.lfStrikeOut)
        OutputKeyword(szRTFCW_strike);

    // The body.
    CDocPosition from = m_posStart;
    if (!m_bSteno)
    {
        WriteText(from, m_posEnd);
    }
    else
    {
        CDocPosition next = m_posStart;
        int nSlot = m_pDoc->FindStenoLinkPos(next, 1);
        bool bLinked = false;
        if (nSlot < 0 || next > m_posEnd)
        {
            // No link in the range: the whole range is left to the WriteText call after this
            // branch, and bLinked stays false, so no strokes are added at the end.
            next = m_posEnd;
        }
        else
        {
            bLinked = true;
            int nFirst = -1, nCount = 0;
            m_pDoc->LineGetStenoLink(next, nSlot, nFirst, nCount);
            // From the start of the document, the strokes before the first text go out too: the
            // links that stand before the first character (strokes that wrote no text), each in
            // a group of its own, and any strokes before them.
            CDocPosition docStart;
            m_pDoc->MovePosBegOfDoc(docStart);
            // True only when the range starts at the document's beginning. A range from the middle
            // must not bring in strokes that belong to earlier text.
            const bool bFromStart = !(docStart < m_posStart) && m_pDoc->LineExists(docStart);
            std::vector<std::pair<int, int>> leading;
            if (bFromStart)
            {
                const CTessString& line = m_pDoc->GetLine(static_cast<const CDocPosition&>(docStart));
                // Walks the steno links in the first line as long as they stand at character
                // position 0, and stops at the first one behind a character.
                for (int idx = line.FindNextCommand('S', -1); idx >= 0 && line.APtoCP(idx) == 0;
                     idx = line.GetNextCommandID('S', idx))
                {
                    int a = -1, n = 0;
                    line.GetStenoLink(idx, a, n);
                    if (a >= 0 && a < m_pDoc->GetNumStrokes())
                        leading.emplace_back(a, n);
                }
            }
            // From the document's start, writing begins at stroke 0. If the first link is to
            // stroke 3, m_nLastStroke becomes -1 and WriteSteno first sends out strokes 0 to 2.
            // Otherwise it begins at the link itself and earlier strokes are left out.
            const int nFrom = bFromStart && m_pDoc->GetNumStrokes() > 0 ? 0 : nFirst;
            m_nLastStroke = nFrom - 1;
            // The full time goes out once here and is remembered, so WriteTime adds nothing for
            // strokes of this same second and shortens the later ones.
            m_timeLast = m_pDoc->GetStroke(nFrom).GetTimeStamp();
            FlushChars();
            OutputKeyword(szRTFGROUPBEGIN);
            OutputKeyword(szRTFCW_cxt, kIgnorable);
            OutputText(m_timeLast.Format("%H:%M:%S:0"));
            OutputKeyword(szRTFGROUPEND);
            for (const auto& [a, n] : leading)
                WriteSteno(a, n);
            WriteSteno(nFirst, nCount);
            // Each steno group goes before the text up to its own link, in both dialects.
            for (;;)
            {
                // WriteText leaves from at next, so each round goes on where the last one stopped
                // while the search moves next to the following link.
                WriteText(from, next);
                nSlot = m_pDoc->FindStenoLinkPos(next, 1);
                if (nSlot >= 0 && !(next > m_posEnd))
                {
                    if (!m_pDoc->LineExists(next))
                        AfxThrowInvalidArgException();
                    m_pDoc->GetLine(static_cast<const CDocPosition&>(next)).GetStenoLink(nSlot, nFirst, nCount);
                    // A link with a stroke number outside the document writes no steno, but its
                    // text still goes out in the next round.
                    if (nFirst >= 0 && nFirst < m_pDoc->GetNumStrokes())
                        WriteSteno(nFirst, nCount);
                    continue;
                }
                // The text after the last link runs to the end of the range in mode 0.
                if (m_nMode == ModeDocument)
                    next = m_posEnd;
                break;
            }
        }
        if (m_nMode == ModeDocument)
            WriteText(from, next);
        // Strokes after the last translation that wrote no text go out after it.
        if (m_bWholeDocument && m_nMode == ModeDocument && bLinked)
        {
            // The group must close first, or the strokes that follow would fall inside the
            // automatic text.
            CloseAutoText();
            WriteStrokesWithoutText(m_pDoc->GetNumStrokes());
        }
    }
    CloseAutoText();
    if (m_bWholeDocument)
        WriteEmptyLastLine();
    FlushChars();
    m_strMessage = "Ready";
    SetMessageText();
}

void CRtfExportTranscript::SkipBlankPages(CDocPosition& pos) const
{
    // A page without lines holds nothing to write: the text goes on at the next page's first line.
    while (pos.Line() == 0 && pos.Col() == 0 && pos.Page() >= 0 && pos.Page() + 1 < m_pDoc->GetNumPages() &&
           m_pDoc->GetPageNumLines(pos.Page()) == 0)
        pos = CDocPosition(pos.Page() + 1, 0, 0);
}

// Whether every page before pos's page holds no lines, pos being a page's first place.
bool CRtfExportTranscript::OnlyBlankPagesBefore(const CDocPosition& pos) const
{
    if (pos.Line() != 0 || pos.Col() != 0)
        return false;
    // Stops at the first earlier page that has a line, so the answer is yes for the document's
    // first page too.
    for (int page = pos.Page() - 1; page >= 0; --page)
        if (m_pDoc->GetPageNumLines(page) > 0)
            return false;
    return true;
}

void CRtfExportTranscript::Normalize(CDocPosition& pos)
{
    // The end of one line and the start of the next are the same place in the text. Preferring the
    // start lets the column 0 tests in WriteText and MarkEndsParagraph notice a new line. The last
    // line has no next, so its end stays.
    SkipBlankPages(pos);
    if (m_pDoc->LineExists(pos) && pos.Col() >= m_pDoc->GetLineTextLength(pos) && !m_pDoc->IsPosLastLine(pos))
        m_pDoc->MovePosDownChars(pos, 0, 0);
}

void CRtfExportTranscript::CloseAutoText()
{
    if (!m_bAutoTextOpen)
        return;
    // Characters still pending belong inside the group and must precede its closing brace.
    FlushChars();
    OutputKeyword(szRTFGROUPEND);
    m_bAutoTextOpen = FALSE;
}

// Writes the characters from one position up to, but not including, the other, and on a normal
// return leaves from equal to to. It is called once per steno link and again by
// WriteUntranOrConflict for inner pieces, so what must survive between calls is kept in members.
void CRtfExportTranscript::WriteText(CDocPosition& from, CDocPosition& to)
{
    char cLast = 0;
    Normalize(from);
    while (from < to)
    {
        if (!m_pDoc->LineExists(from))
            AfxThrowInvalidArgException();
        const CTessString& line = m_pDoc->GetLine(static_cast<const CDocPosition&>(from));
        if (from.Col() >= line.GetTextLength())
            break;  // the end of the document
        const int nPage = from.Page();
        if (from.Line() == 0 && from.Col() == 0)
        {
            const int nPageStyle = m_pDoc->GetPagePropID(nPage);
            // The page style goes out before the page break, and before any paragraph switch,
            // whose spacing is worked out from the current page style.
            if (nPageStyle != m_nCurPageProp)
                SwitchPageStyles(nPageStyle);
            if (m_pDoc->IsPageBreak(nPage))
            {
                FlushChars();
                OutputKeyword(szRTFCW_page);
            }
            m_strMessage.Format("RTF Saving page:%d", nPage + 1);
            SetMessageText();
        }
        const short p = m_pDoc->GetLineParaPropID(from);
        if (from.Col() == 0)
        {
            // A paragraph's "\par" went out with the mark that ends the line before, if that
            // mark was written (it may belong to the steno group before this one).
            if (m_pDoc->IsParagraph(from) && !m_pDoc->IsPosFirstChar(from) && !OnlyBlankPagesBefore(from) &&
                !m_bMarkWritten)
            {
                FlushChars();
                OutputKeyword(szRTFCW_par);
            }
            // The flag excuses just one line start. If no further line is written it stays set,
            // and WriteEmptyLastLine reads it.
            m_bMarkWritten = FALSE;
            // The switch must follow the "\par": RTF applies paragraph properties to the whole
            // paragraph still open, so an earlier switch would restyle the one before.
            if (p != m_nCurParaProp)
                SwitchParagraphStyles(p);
        }
        const CTessChar c = line[from.Col()];
        if (c.GetFontID() != m_nCurFont)
            SwitchFonts(c.GetFontID());
        // Only lines of paragraph styles 0 and 3 are looked at, and only at their first character,
        // where the style's own text may stand as if typed. The open flag keeps a second group
        // from starting inside the first.
        if (from.Col() == 0 && (p == 0 || p == 3) && !m_bAutoTextOpen)
        {
            const CString strAuto = m_pDoc->GetParaProp(p).GetStyleChangeText(0);
            if (!strAuto.IsEmpty() && line.Left(strAuto.GetLength()).ToCString() == strAuto)
            {
                FlushChars();
                OutputKeyword(szRTFGROUPBEGIN);
                OutputKeyword(szRTFCW_cxa);
                m_bAutoTextOpen = TRUE;
                // The column of the last automatic character: a text of 5 covers columns 0 to 4.
                // The group closes once from passes it, perhaps in a later call, with steno groups
                // written in between.
                m_posAutoTextLast = CDocPosition(from.Page(), from.Line(), strAuto.GetLength() - 1);
            }
        }
        cLast = c.GetChar();
        // Some characters are codes in the document's text: "-" is a dash, "<" a paragraph mark,
        // ">" a tab, "^" a hard space and "[" opens an untranslate or a conflict. Anything not
        // listed is written as it is.
        switch (cLast)
        {
        case '-':
            FlushChars();
            OutputKeyword(szRTFCW_emdash);
            break;
        case '<':
            // The mark is written where it stands, inside the steno group of its translation;
            // a page break after it goes out at the next page's start.
            if (MarkEndsParagraph(from))
            {
                FlushChars();
                OutputKeyword(szRTFCW_par);
                m_bMarkWritten = TRUE;
            }
            break;
        case '>':
            FlushChars();
            OutputKeyword(szRTFCW_tab);
            break;
        case '[':
            // On return from stands on the closing bracket, at to, or still on this bracket if no
            // match was found. The common step below then moves past it.
            WriteUntranOrConflict(from, to);
            break;
        case '^':
            PutChar('\\');
            PutChar('~');
            break;
        case '{':
        case '}':
        case '\\':
            PutChar('\\');
            PutChar(cLast);
            break;
        default:
            PutChar(cLast);
            break;
        }
        // Needed because the bracket case may already have moved from to the end of the range; one
        // more step would leave the range.
        if (!(from < to))
        {
            from = to;
            break;
        }
        // No move means the end of the document, and setting from to to ends the loop.
        if (m_pDoc->MovePosDownChars(from, 1, 1) != 1)
            from = to;
        else
            Normalize(from);
        if (m_bAutoTextOpen && m_posAutoTextLast < from)
            CloseAutoText();
    }
    from = to;
}

bool CRtfExportTranscript::MarkEndsParagraph(CDocPosition pos)
{
    // The mark must be the line's last character: in a line of 6 that is column 5. A "<" anywhere
    // else writes nothing.
    if (!m_pDoc->LineExists(pos) || pos.Col() + 1 != m_pDoc->GetLineTextLength(pos))
        return false;
    CDocPosition next = pos;
    if (m_pDoc->MovePosDownChars(next, 1, 1) != 1)
        return true;  // the document's last mark
    Normalize(next);
    // The mark counts only if the next text starts a paragraph; before a line that merely
    // continues one it is left out.
    return next.Col() == 0 && m_pDoc->LineExists(next) && m_pDoc->IsParagraph(next);
}

// Writes the strokes after m_nLastStroke and before nEnd, one group for each run of equal times.
// With 4 written last and nEnd 9, and 5 and 6 sharing a time as do 7 and 8, two groups go out. If
// nEnd is not past the last stroke, nothing does.
void CRtfExportTranscript::WriteStrokesWithoutText(int nEnd)
{
    const int nStrokes = m_pDoc->GetNumStrokes();
    for (int a = std::max(m_nLastStroke + 1, 0); a < nEnd && a < nStrokes;)
    {
        int b = a;
        while (b + 1 < nEnd && b + 1 < nStrokes &&
               m_pDoc->GetStroke(b + 1).GetTimeStamp() == m_pDoc->GetStroke(a).GetTimeStamp())
            ++b;
        // The time comes before the group is built, so a reader knows it when it meets the
        // strokes.
        WriteTime(a);
        CSteno steno;
        for (int i = a; i <= b; ++i)
            steno.Append(m_pDoc->GetStroke(i));
        FlushChars();
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyword(szRTFCW_cxs, kIgnorable);
        OutputText(steno.GetStrRtf(m_nStenoLayout));
        OutputKeyword(szRTFGROUPEND);
        // Moved on with each group, so a later call never repeats these strokes.
        m_nLastStroke = b;
        a = b + 1;
    }
}

void CRtfExportTranscript::WriteEmptyLastLine()
{
    CDocPosition last(0, 0, 0);
    m_pDoc->MovePosEndOfDoc(last);
    // WriteText switches styles only on meeting a character, and an empty last line has none. When
    // the final mark was written and such a line follows it, its style is given here so that it is
    // not lost.
    if (!m_bMarkWritten || !m_pDoc->LineExists(last) || m_pDoc->GetLineTextLength(last) != 0 ||
        !m_pDoc->IsParagraph(last))
        return;
    const short p = m_pDoc->GetLineParaPropID(last);
    if (p < 0 || p >= m_pDoc->GetNumParaProps())
        return;
    SwitchParagraphStyles(p);
}

// Looks ahead from the "[" to tell two forms apart: if "]" comes first it is an untranslate, if
// "|" comes first a conflict. The inner text goes back through WriteText, so fonts, tabs and page
// breaks inside it are handled as elsewhere.
void CRtfExportTranscript::WriteUntranOrConflict(CDocPosition& from, CDocPosition& to)
{
    // The first "]" or "|" after the "[".
    const auto charAt = [this](CDocPosition& pos) -> char {
        // Zero stands for no character here and matches neither separator, so the scan moves on.
        if (!m_pDoc->LineExists(pos) || pos.Col() >= m_pDoc->GetLineTextLength(pos))
            return 0;
        return m_pDoc->GetLine(static_cast<const CDocPosition&>(pos))[pos.Col()].GetChar();
    };
    const auto step = [this](CDocPosition& pos) {
        if (m_pDoc->MovePosDownChars(pos, 1, 1) != 1)
            return false;
        Normalize(pos);
        return true;
    };
    CDocPosition scan = from;
    char cFound = 0;
    bool bMoved = step(scan);
    while (bMoved && scan < to)
    {
        const char c = charAt(scan);
        if (c == ']' || c == '|')
        {
            cFound = c;
            break;
        }
        bMoved = step(scan);
    }
    if (!cFound)
    {
        // With no separator before the end of the range the bracket is ordinary text, and from
        // stays on it.
        PutChar('[');
        return;
    }
    if (cFound == ']')
    {
        FlushChars();
        OutputKeyword(szRTFCW_cxun);
        PutChar('[');
        // A separate position starts after the "[", which is written by hand. For "[KWR]" at
        // column 0, inner runs over columns 1 to 3, and from ends on the "]" at column 4, already
        // written, for the caller to step over.
        CDocPosition inner = from;
        step(inner);
        WriteText(inner, scan);
        PutChar(']');
        from = scan;
        return;
    }

    // A conflict: "[" choices separated by "|" "]".
    FlushChars();
    // The conflict has an outer group and one group for each choice, with brackets and bars
    // outside the choices: "[to|two]" becomes {\cxconf [{\cxc to}|{\cxc two}]}. The exits of the
    // loop must leave both levels closed.
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxconf);
    PutChar('[');
    FlushChars();
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxc);
    step(from);
    scan = from;
    for (;;)
    {
        if (!(scan < to))
        {
            // The range ends inside the conflict: the last choice so far, and both groups close.
            WriteText(from, to);
            FlushChars();
            OutputKeyword(szRTFGROUPEND);
            OutputKeyword(szRTFGROUPEND);
            from = to;
            return;
        }
        const char c = charAt(scan);
        if (c == '|')
        {
            CDocPosition bar = scan;
            WriteText(from, bar);
            FlushChars();
            OutputKeyword(szRTFGROUPEND);
            PutChar('|');
            FlushChars();
            OutputKeyword(szRTFGROUPBEGIN);
            OutputKeyword(szRTFCW_cxc);
            from = scan;
            if (!step(from))
                from = to;
            // The character right after a "|" is never a separator.
            scan = from;
            // The scan resumes one character after the start of the choice: in "[a||b]" the second
            // bar belongs to the second choice, which is written as "|b".
            if (!step(scan))
                scan = to;
            continue;
        }
        if (c == ']')
        {
            CDocPosition close = scan;
            WriteText(from, close);
            FlushChars();
            OutputKeyword(szRTFGROUPEND);
            PutChar(']');
            break;
        }
        if (!step(scan))
            scan = to;
    }
    FlushChars();
    OutputKeyword(szRTFGROUPEND);
    // Left on the "]", which has been written, so that WriteText steps past it and does not write
    // it again.
    from = scan;
}

void CRtfExportTranscript::WriteSteno(int nFirst, int nCount)
{
    const int nStrokes = m_pDoc->GetNumStrokes();
    const auto group = [&](int a, int b) {  // strokes a .. b, inclusive
        CSteno steno;
        // Both ends are held to existing strokes, so a link that reaches past the last stroke
        // writes those there are.
        for (int i = std::max(a, 0); i <= b && i < nStrokes; ++i)
            steno.Append(m_pDoc->GetStroke(i));
        FlushChars();
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyword(szRTFCW_cxs, kIgnorable);
        OutputText(steno.GetStrRtf(m_nStenoLayout));
        OutputKeyword(szRTFGROUPEND);
    };
    // Strokes between the last one written and this link have no text of their own: they go out
    // in groups of one time each, each after its time.
    WriteStrokesWithoutText(nFirst);
    // The order matters: the earlier strokes go first with their own times, and only then is this
    // link's time compared with the last one written.
    WriteTime(nFirst);
    group(nFirst, nFirst + nCount - 1);
    // A link of 3 strokes from 5 covers 5 to 7, so the next stroke without text would be 8.
    m_nLastStroke = nFirst + nCount - 1;
    // A link of no strokes at stroke 0 gives -1. Raised to 0 in this dialect, it makes the next
    // search for strokes without text begin at 1.
    if (m_bCre && m_nLastStroke < 0)
        m_nLastStroke = 0;
}

// Gives the time from the largest unit that changed since m_timeLast. After 10:15:30, the time
// 10:15:42 gives "42:0", 10:16:05 gives "16:05:0" and 11:00:00 gives "11:00:00:0". Equal clock
// times, and times that cannot be converted, give an empty text.
CString CRtfExportTranscript::TimeText(CTime32 t) const
{
    const struct tm* pLast = m_timeLast.GetLocalTm();
    // No real clock value is -1, so without a usable last time the hour test differs and the full
    // time is written.
    int h0 = -1, m0 = -1, s0 = -1;
    if (pLast)
    {
        h0 = pLast->tm_hour;
        m0 = pLast->tm_min;
        s0 = pLast->tm_sec;
    }
    const struct tm* pNow = t.GetLocalTm();
    if (!pNow)
        return CString();
    if (pNow->tm_hour != h0)
        return t.Format("%H:%M:%S:0");
    if (pNow->tm_min != m0)
        return t.Format("%M:%S:0");
    if (pNow->tm_sec != s0)
        return t.Format("%S:0");
    return CString();
}

void CRtfExportTranscript::WriteTime(int nStroke)
{
    if (m_bCre)
        WriteTimeCre(nStroke);
    else
        WriteTimeRtf(nStroke);
}

void CRtfExportTranscript::WriteTimeCre(int nStroke)
{
    const CTime32 t = m_pDoc->GetStroke(nStroke).GetTimeStamp();
    // A time earlier than the last one is written too (strokes edited in later).
    if (t == m_timeLast || !t.GetLocalTm())
        return;
    const CString strTime = TimeText(t);
    // Two different times can show the same clock, as a day apart. Nothing is written then, yet
    // the new time is still remembered.
    if (!strTime.IsEmpty())
    {
        FlushChars();
        CString s;
        // The group is built whole, line break included, and sent as text instead of by keyword
        // calls, so its characters are exactly these.
        s.Format("\r\n{%s%s %s}", szRTFCS_OPTDEST, szRTFCW_cxt, static_cast<const char*>(strTime));
        OutputText(s);
    }
    m_timeLast = t;
}

void CRtfExportTranscript::WriteTimeRtf(int nStroke)
{
    const CTime32 t = m_pDoc->GetStroke(nStroke).GetTimeStamp();
    if (t == m_timeLast)
        return;
    const CString strTime = TimeText(t);
    FlushChars();
    OutputKeyword(szRTFGROUPBEGIN);
    OutputKeyword(szRTFCW_cxt, kIgnorable);
    // Unlike WriteTimeCre, a changed time always gets its group here, with no text in it when the
    // clock shows the same.
    if (!strTime.IsEmpty())
        OutputText(strTime);
    OutputKeyword(szRTFGROUPEND);
    m_timeLast = t;
}

// --- Switches --------------------------------------------------------------------------------------

void CRtfExportTranscript::SwitchFonts(unsigned char byFont)
{
    // Characters still pending were typed in the old font and must go out before its properties
    // change.
    FlushChars();
    LOGFONT o, n;
    CTessFont& fo = m_pDoc->GetFont(m_nCurFont);
    CTessFont& fn = m_pDoc->GetFont(byFont);
    fo.GetLogFont(&o);
    fn.GetLogFont(&n);
    // Table numbers are compared, not font ids: two document fonts may share one entry, and then
    // no font word is needed.
    if (m_nFontMap[m_nCurFont] != m_nFontMap[byFont])
        OutputKeyParam(szRTFCW_f, static_cast<long>(m_nFontMap[byFont]));
    if (o.lfHeight != n.lfHeight)
        OutputKeyParam(szRTFCW_fs, FontSize(n.lfHeight));
    if (m_nColorMap[m_nCurFont] != m_nColorMap[byFont])
        OutputKeyParam(szRTFCW_cf, static_cast<long>(m_nColorMap[byFont]));
    if (o.lfItalic != n.lfItalic)
    {
        if (n.lfItalic)
            OutputKeyword(szRTFCW_i);
        else
            OutputKeyParam(szRTFCW_i, 0);
    }
    if (o.lfWeight != n.lfWeight)
    {
        // Only a weight of exactly 700 is bold, as in the opening; a change to any other weight
        // turns bold off.
        if (n.lfWeight == 700)
            OutputKeyword(szRTFCW_b);
        else
            OutputKeyParam(szRTFCW_b, 0);
    }
    if (fo.GetUnderlineStyle() != fn.GetUnderlineStyle())
    {
        // Each word replaces the underline before it, so one is enough for any change. A style
        // outside 0 to 3 writes nothing.
        switch (fn.GetUnderlineStyle())
        {
        case 0:
            OutputKeyword(szRTFCW_ulnone);
            break;
        case 1:
            OutputKeyword(szRTFCW_ul);
            break;
        case 2:
            OutputKeyword(szRTFCW_uld);
            break;
        case 3:
            OutputKeyword(szRTFCW_uldb);
            break;
        default:
            break;
        }
    }
    if (o.lfStrikeOut != n.lfStrikeOut)
    {
        if (n.lfStrikeOut)
            OutputKeyword(szRTFCW_strike);
        else
            OutputKeyParam(szRTFCW_strike, 0);
    }
    m_nCurFont = byFont;
}

void CRtfExportTranscript::SwitchParagraphStyles(short nStyle)
{
    // The page style is checked as well, because the line height is taken from it.
    if (nStyle < 0 || nStyle >= m_pDoc->GetNumParaProps() || m_nCurPageProp < 0 ||
        m_nCurPageProp >= m_pDoc->GetNumPageProps())
        AfxThrowInvalidArgException();
    FlushChars();
    const CTessParaProp style = m_pDoc->GetParaProp(nStyle);
    // Indents, margins and tabs are not repeated here; they stand in the style sheet under this
    // number. Alignment and line spacing are written out.
    OutputKeyParam(szRTFCW_s, nStyle);
    OutputKeyword(AlignmentWord(style.GetJustify()));
    m_nCurParaProp = nStyle;
    const int nSpacing = style.GetSpacing() * PrintLineHeight(m_nCurPageProp);
    // The product is compared, not the style's spacing: on pages with a line height of 240,
    // changing from single to double writes 480, and styles of equal spacing write nothing.
    if (nSpacing != m_nLineSpacing)
    {
        OutputKeyParam(szRTFCW_sl, nSpacing);
        m_nLineSpacing = nSpacing;
    }
}

void CRtfExportTranscript::SwitchPageStyles(int nStyle)
{
    const int nStyles = m_pDoc->GetNumPageProps();
    if (m_nCurPageProp < 0 || m_nCurPageProp >= nStyles || nStyle < 0 || nStyle >= nStyles)
        AfxThrowInvalidArgException();
    FlushChars();
    const CTessPageProp O = m_pDoc->GetPagePropFromID(m_nCurPageProp);
    const CTessPageProp N = m_pDoc->GetPagePropFromID(nStyle);
    // Writes a property only where the two page styles differ, always with the new value.
    const auto changed = [this](const char* word, int a, int b) {
        if (a != b)
            OutputKeyParam(word, b);
    };
    changed(szRTFCW_marglsxn, O.GetPageLeftMargin(), N.GetPageLeftMargin());
    changed(szRTFCW_margrsxn, O.GetPageRightMargin(), N.GetPageRightMargin());
    changed(szRTFCW_margtsxn, O.GetTextTop(), N.GetTextTop());
    changed(szRTFCW_margbsxn, O.GetTextBottom(), N.GetTextBottom());
    changed(szRTFCW_guttersxn, O.GetPageGutter(), N.GetPageGutter());
    changed(szRTFCW_headery, O.GetHeaderTop(), N.GetHeaderTop());
    changed(szRTFCW_footery, O.GetFooterTop(), N.GetFooterTop());
    const auto restart = [&] {
        // A value of -1 means the style sets no page number. Any other is written even if the old
        // style had the same, since the count restarts with each switch to this style.
        if (N.GetNewPageNumber() != -1)
        {
            OutputKeyParam(szRTFCW_pgnstarts, N.GetNewPageNumber());
            OutputKeyword(szRTFCW_pgnrestart);
        }
    };
    restart();
    const int hO = O.GetPrintLineHeight(m_nPrintPageHeight), hN = N.GetPrintLineHeight(m_nPrintPageHeight);
    // Negative for an exact height, as in the opening. m_nLineSpacing is left alone, as it tracks
    // the paragraph's spacing.
    if (hO != hN)
        OutputKeyParam(szRTFCW_sl, -hN);
    changed(szRTFCW_cxlinenum, O.GetShowLineNumbers(), N.GetShowLineNumbers());
    changed(szRTFCW_cxpagenum, O.GetShowPageNumbers(), N.GetShowPageNumbers());
    restart();
    changed(szRTFCW_pgnx, O.GetPageNumberXPos(), N.GetPageNumberXPos());
    changed(szRTFCW_pgny, O.GetPageNumberYPos(), N.GetPageNumberYPos());
    // SwitchParagraphStyles takes its line height from this member, so paragraphs switched from
    // here on use the new page's height.
    m_nCurPageProp = nStyle;
}
