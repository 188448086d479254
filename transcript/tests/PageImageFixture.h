// Test helpers for the page-image text: a document with the built-in styles, one page style, the
// interchange settings opened, and strokes with wall-clock times.
#pragma once

#include "EditFixture.h"

#include "afx/archive.h"
#include "afx/file.h"

#include <initializer_list>
#include <string>

class CPageImageDoc : public CEditDoc
{
public:
    CPageImageDoc()
    {
        m_PageProps.Add(CTessPageProp());
        m_bRedaction = 1;
    }
    using CTranscriptDoc::m_bAsciiCharConversion;
    using CTranscriptDoc::m_bAsciiPageNumbers;
    using CTranscriptDoc::m_bAsciiPageRange;
    using CTranscriptDoc::m_bCapsPageImage;
    using CTranscriptDoc::m_bFormFeedAtEndOfPage;
    using CTranscriptDoc::m_bFormFeedOnOwnLine;
    using CTranscriptDoc::m_bLineTextFlag1;
    using CTranscriptDoc::m_bLineTextFlag2;
    using CTranscriptDoc::m_bNumberQuestions;
    using CTranscriptDoc::m_bRedaction;
    using CTranscriptDoc::m_Footer;
    using CTranscriptDoc::m_Headers;
    using CTranscriptDoc::m_nHFExportSwitch1;
    using CTranscriptDoc::m_nHFExportSwitch3;
    using CTranscriptDoc::m_nPageImageLeftPadding;
    using CTranscriptDoc::m_PageRanges;

    // Paragraph style id: margins and indent in twips, justification, tab stops.
    void Style(short id, int left, int indent, int justify, std::initializer_list<int> tabs = {}, int spacing = 1)
    {
        CTessParaProp s = GetParaProp(id);
        s.SetLeftMargin(left);
        s.SetFirstLineIndent(indent);
        s.SetJustify(justify);
        s.SetSpacing(spacing);
        s.SetFontID(0);
        s.ResetTabs();
        for (int t : tabs)
            s.SetTab(t);
        SetParaProp(id, s);
    }
    // A stroke at the wall-clock second t linked to the start of the line at pos.
    void LinkStroke(CDocPosition pos, long t)
    {
        CStroke stroke;
        stroke.SetTimeStamp(CTime32(t));
        const int n = GetNumStrokes();
        InsertStroke(n, stroke);
        LineInsertStenoLink(pos, n, 1);
    }
};

// Runs a writer on a storing archive in memory and answers the bytes it wrote.
template <typename Fn>
std::string Written(Fn fn)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fn(ar);
        ar.Close();
    }
    const std::vector<BYTE> bytes = file.Detach();
    return std::string(bytes.begin(), bytes.end());
}

inline constexpr long At(int h, int m, int s)
{
    return h * 3600L + m * 60L + s;
}
