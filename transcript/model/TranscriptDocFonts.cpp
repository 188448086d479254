// The font table: entries, look-ups, the font dialog and font changes in the text.
#include "model/TranscriptDoc.h"

#include "model/TessFontDlg.h"
#include "ui/printer.h"

#include <climits>
#include <cmath>

// Keeps the document's fonts in a table addressed by one-byte ids and moves text from one id to
// another. Characters carry a font id, so changing their font means giving them another id, while
// writing through the reference returned here changes the look of text already using that id. The
// dialog method and ChangeLineDefaultFont both pass new fonts to AddFont, which reuses an equal
// entry. NoFont is the answer for not found or failed, and so also the limit on the number of
// entries.
CTessFont& CTranscriptDoc::GetFont(BYTE byID)
{
    return m_Fonts[byID];
}

BYTE CTranscriptDoc::AddFont(CTessFont& font)
{
    // An equal entry answers even when the table is full; a new one needs a free entry.
    const BYTE found = FindFont(font);
    if (found != NoFont)
        return found;
    if (m_nNumFonts >= NoFont)
        return NoFont;
    m_Fonts[m_nNumFonts] = font;
    // The index of an entry is its id: with 3 fonts in the table the new one goes to index 3, 3 is
    // returned and the count becomes 4.
    return static_cast<BYTE>(m_nNumFonts++);
}

BYTE CTranscriptDoc::FindFont(CTessFont font)
{
    // The second bound keeps index NoFont from being returned as a hit, which callers would read
    // as not found.
    for (int i = 0; i < m_nNumFonts && i < NoFont; ++i)
        if (m_Fonts[i] == font)
            return static_cast<BYTE>(i);
    return NoFont;
}

BYTE CTranscriptDoc::GetNewFont(BYTE byID, CWnd* pParent, CString strCaption)
{
    // The dialog's choices go into a copy, so cancelling leaves the table entry as it was.
    CTessFont font = m_Fonts[byID];
    CDC screen;
    const int nScreenDpi = std::max(1, screen.GetDeviceCaps(LOGPIXELSY));
    LOGFONT lf;
    font.GetLogFont(&lf);
    lf.lfHeight = MulDiv(lf.lfHeight, nScreenDpi, 1440);

    CDC printer;
    if (!AfxCreatePrinterDC(printer))
    {
        AfxMessageBox("You need to select a printer before creating fonts");
        return NoFont;
    }
    // Twips are 1/1440 inch, so the average width measured below can be added to the spacing and
    // divided into 1440.
    printer.SetMapMode(MM_TWIPS);
    CFont* pOldFont = font.Select(&printer, 1);
    TEXTMETRIC tm;
    printer.GetTextMetrics(&tm);

    CTessFontDlg dlg(&lf, CF_SCREENFONTS | CF_PRINTERFONTS | CF_EFFECTS | CF_NOSCRIPTSEL, &printer, pParent);
    dlg.m_cf.rgbColors = font.GetTextColor();
    dlg.m_strCaption = strCaption;
    const bool bCPI = m_bUseCharPerInch != 0;
    if (font.GetSpacing() != 0)
    {
        // In characters-per-inch mode the spacing is the whole advance: 144 gives 1440 / 144 = 10.
        // Otherwise it is an extra on top of the average width: 24 + 120 = 144 also gives 10.
        const long advance = bCPI ? font.GetSpacing() : font.GetSpacing() + tm.tmAveCharWidth;
        dlg.m_dCPI = advance != 0 ? 1440.0 / advance : 0.0;
    }
    else
        dlg.m_dCPI = bCPI ? 9.0 : 0.0;
    dlg.m_nUnderlineStyle = font.GetUnderlineStyle();
    dlg.m_bSubscript = font.IsSubscript();
    dlg.m_bSuperscript = font.IsSuperscript();

    BYTE byResult = NoFont;
    if (dlg.DoModal() == IDOK)
    {
        LOGFONT chosen;
        dlg.GetCurrentFont(&chosen);
        chosen.lfHeight = MulDiv(chosen.lfHeight, 1440, nScreenDpi);
        const bool bUnderline = chosen.lfUnderline != 0;
        font.SetLogFont(&chosen);
        font.SetTextColor(dlg.GetColor());
        long nSpacing = 0;
        if (bCPI)
        {
            // A pitch that gives no usable advance counts as none given.
            const double advance = dlg.m_dCPI != 0 ? 1440.0 / dlg.m_dCPI : 0;
            // A pitch of 12 gives an advance of 120. The fallback 160 is 1440 / 9, the pitch the
            // dialog opens with in this mode when the font has no spacing.
            nSpacing = std::isfinite(advance) && advance != 0 && std::fabs(advance) < INT_MAX ? static_cast<long>(advance) : 160;
        }
        font.SetSpacing(nSpacing);
        font.SetUnderlineStyle(bUnderline ? static_cast<unsigned char>(dlg.m_nUnderlineStyle) : 0);
        font.SetSubscript(dlg.m_bSubscript);
        font.SetSuperscript(dlg.m_bSuperscript);
        byResult = AddFont(font);
    }
    printer.SelectObject(pOldFont);
    return byResult;
}

BYTE CTranscriptDoc::GetFontIDOfString(CString strText)
{
    CDocPosition pos(0, 0, 0);
    if (!LineExists(pos))
        return 0;
    for (;;)
    {
        const CDocPosition found = FindTextA(pos, strText, 1, 1, 1);
        if (found.Col() < 0)
            return 0;
        if (found.Col() == 0)
            return GetTessChar(found).GetFontID();
        // Going one column past the match keeps the search from finding the same one again: after
        // a hit at column 4 it resumes at 5.
        pos = found;
        ++pos.Col();
    }
}

void CTranscriptDoc::SetFontID(CDocPosition& pos, BYTE byID)
{
    CheckedLinePage(pos).SetFontID(pos.Line(), pos.Col(), byID);
}

void CTranscriptDoc::LineChangeDefaultFont(CDocPosition pos, BYTE byID, bool bRenewTime)
{
    GetLine(pos).ChangeDefaultFont(byID, bRenewTime);
}

void CTranscriptDoc::ChangeLineDefaultFont(CDocPosition pos, BYTE byNewID, BYTE byOldID)
{
    // The step at the end of the loop can carry pos on to the next line, so the starting line is
    // remembered to stop there.
    const int page = pos.Page();
    const int line = pos.Line();
    MovePosBegOfLine(pos);
    if (!PosExists(pos))
        return;
    for (;;)
    {
        const BYTE c = GetTessChar(pos).GetFontID();
        if (c == byOldID && c != byNewID)
            SetFontID(pos, byNewID);
        else if (c != byNewID)
        {
            // Keep the emphasis of the character's own font on top of the new one.
            CTessFont combined = m_Fonts[byNewID];
            const CTessFont& own = m_Fonts[c];
            bool bTaken = false;
            if (own.GetItalic() > combined.GetItalic())
            {
                combined.SetItalic(own.GetItalic());
                bTaken = true;
            }
            if (own.GetWeight() > combined.GetWeight())
            {
                combined.SetWeight(own.GetWeight());
                bTaken = true;
            }
            SetFontID(pos, bTaken ? AddFont(combined) : byNewID);
        }
        if (MovePosDownChars(pos, 1, 1) != 1 || pos.Page() != page || pos.Line() != line)
            break;
    }
}

void CTranscriptDoc::ChangeParagraphDefaultFont(short nStyleID, BYTE byFontID, int nFirstPage)
{
    if (nFirstPage < 0)
        AfxThrowInvalidArgException();
    for (int p = nFirstPage; p < GetNumPages(); ++p)
        m_Pages[p].ChangeParagraphDefaultFont(nStyleID, byFontID);
}
