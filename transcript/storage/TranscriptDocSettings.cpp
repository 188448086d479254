// Header records, the footer's fonts and the page-style fields copied into every page style.
#include "model/TranscriptDoc.h"

// Replaces the lines of the first header record with this ID and returns 1. An unknown ID returns
// 0: no record is added and the modified flag is not set.
int CTranscriptDoc::SetHeader(int nID, CTessStringGroup lines)
{
    for (CTessHeader& h : m_Headers)
        if (h.GetID() == nID)
        {
            h.GetDsgRef() = lines;
            SetModifiedFlag(TRUE);
            return 1;
        }
    return 0;
}

// Each footer line takes the font of its own paragraph style, so lines of different styles can end
// up with different fonts.
void CTranscriptDoc::SetFooterDefaultFonts()
{
    for (int i = 0; i < m_Footer.GetNumLines(); ++i)
    {
        CTessString& line = m_Footer.GetLine(i);
        const short nStyle = line.GetParaPropID();
        // The style ID is used directly as an index below, so it is checked first: with 3 styles,
        // 0 to 2 pass, while -1 and 3 throw. Lines before the failing one keep their reset font.
        if (nStyle < 0 || nStyle >= GetNumParaProps())
            AfxThrowInvalidArgException();
        line.ResetFont(m_ParaProps[nStyle].GetFontID());
    }
}

// Overwrites the border fields in every page style and leaves the other fields alone. Like the
// page-style setters below, it neither sets the modified flag nor updates the views itself.
void CTranscriptDoc::SetTranscriptBorder(CTessPageProp& prop)
{
    for (CTessPageProp& s : m_PageProps)
    {
        s.SetBorderColor(prop.GetBorderColor());
        s.SetBorderRect(prop.GetBorderRect());
        s.SetBorderStyle(prop.GetBorderStyle());
        s.SetBorderWidth(prop.GetBorderWidth());
        s.SetShowBorder(prop.GetShowBorder());
    }
}

// Only positions and the footer's show flag are copied; the header records that SetHeader changes
// are not touched.
void CTranscriptDoc::SetTranscriptHeadersFooters(CTessPageProp& prop)
{
    for (CTessPageProp& s : m_PageProps)
    {
        s.SetShowFooter(prop.GetShowFooter());
        s.SetFooterBottom(prop.GetFooterBottom());
        s.SetFooterTop(prop.GetFooterTop());
        s.SetHeaderBottom(prop.GetHeaderBottom());
        s.SetHeaderTop(prop.GetHeaderTop());
    }
}

// Besides the numbering, this overwrites the lines per page and the text start line of every
// style.
void CTranscriptDoc::SetTranscriptLineNums(CTessPageProp& prop)
{
    for (CTessPageProp& s : m_PageProps)
    {
        // The font is copied as an ID, so it must be one that is valid in this document.
        s.SetLineNumberFontID(prop.GetLineNumberFontID());
        s.SetLineNumberPos(prop.GetLineNumberPos());
        s.SetLinesPerPage(prop.GetLinesPerPage());
        s.SetWitnessLines(prop.GetWitnessLines());
        s.SetShowLineNumbers(prop.GetShowLineNumbers());
        s.SetTextStartLine(prop.GetTextStartLine());
        s.SetHeaderOnLine1(prop.IsHeaderOnLine1());
        s.SetSkipLines(prop.GetSkipLines());
    }
}

void CTranscriptDoc::SetTranscriptMargins(CTessPageProp& prop)
{
    for (CTessPageProp& s : m_PageProps)
    {
        s.SetPageGutter(prop.GetPageGutter());
        s.SetPageLeftMargin(prop.GetPageLeftMargin());
        s.SetPageRightMargin(prop.GetPageRightMargin());
        s.SetTextBottom(prop.GetTextBottom());
        s.SetTextTop(prop.GetTextTop());
    }
}

// The prefix is copied too, so prefixes that differed between page styles become the same.
void CTranscriptDoc::SetTranscriptPageNums(CTessPageProp& prop)
{
    for (CTessPageProp& s : m_PageProps)
    {
        s.SetPageNumberFontID(prop.GetPageNumberFontID());
        s.SetPageNumberXPos(prop.GetPageNumberXPos());
        s.SetPageNumberXPosFrom(prop.GetPageNumberXPosFrom());
        s.SetPageNumberYPos(prop.GetPageNumberYPos());
        s.SetShowPageNumbers(prop.GetShowPageNumbers());
        s.SetPageNumPrefix(prop.GetPageNumPrefix());
    }
}
