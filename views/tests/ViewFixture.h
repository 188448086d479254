// Test helpers: a transcript with the built-in styles, a view over it that tests can reach
// into, a recording context prepared as the view prepares its own, and line builders.
#pragma once

#include "EditFixture.h"
#include "TranscriptView.h"

#include "model/TessPageProp.h"
#include "model/TessString.h"

#include <string>
#include <vector>

class CViewDoc : public CEditDoc
{
public:
    CViewDoc()
    {
        // One page style with round numbers: 1-inch margins on a letter page, 25 lines.
        CTessPageProp page = GetNumPageProps() > 0 ? GetPagePropFromID(0) : CTessPageProp();
        m_nPageWidth = 12240;
        page.SetPageLeftMargin(1440);
        page.SetPageRightMargin(1440);
        if (GetNumPageProps() == 0)
            AddPageProp(page);
        else
            SetPageProp(0, page);
    }
    using CTranscriptDoc::CheckForPossibleRedaction;
    using CTranscriptDoc::m_nPageWidth;
};

class CTestView : public CTranscriptView
{
public:
    explicit CTestView(CTranscriptDoc* pDoc) { m_pDocument = pDoc; }
    ~CTestView() override { m_pDocument = nullptr; }
    int m_bScrollLock = 0;
    int IsScrollLock() override { return m_bScrollLock; }
    using CTranscriptView::DrawScaledLineBuffer;
};

// A recording context in the view's mapping (96 dpi: 15 twips a pixel).
class CViewDC : public CRecordingDC
{
public:
    explicit CViewDC(CTranscriptView& view)
    {
        view.OnPrepareDC(this);
    }
};

// A line from a compact text: "{N1}" is the command N with parameter 1, "{f2}" switches to
// font 2 for the characters after it; every other character is taken as it is ("[" too).
inline CTessString ViewLine(const std::string& spec)
{
    CTessString line;
    unsigned char font = 0;
    for (size_t i = 0; i < spec.size(); ++i)
    {
        if (spec[i] == '{')
        {
            const size_t close = spec.find('}', i);
            const char letter = spec[i + 1];
            const long param = std::stol(spec.substr(i + 2, close - i - 2));
            if (letter == 'f')
                font = static_cast<unsigned char>(param);
            else
                line.AppendCommand(letter, param);
            i = close;
        }
        else
            line.Append(CTessChar(spec[i], font, 0));
    }
    return line;
}

// Fills the document with pages of lines (ViewLine form), every line a paragraph of style 0
// unless styles gives another.
inline void SetViewPages(CViewDoc& doc, const std::vector<std::vector<std::string>>& pages,
                         short style = 0)
{
    doc.m_Pages.RemoveAll();
    for (const auto& lines : pages)
    {
        CTessPage page;
        for (const std::string& text : lines)
        {
            CTessString line = ViewLine(text);
            line.SetParagraph(1, style);
            page.InsertLine(page.GetNumLines(), line);
        }
        doc.m_Pages.Add(page);
    }
    doc.CheckForPossibleRedaction();
}

inline std::vector<CDrawOp> Texts(const CRecordingDC& dc)
{
    return dc.TextOps();
}
