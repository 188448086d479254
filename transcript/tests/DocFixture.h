// Test helpers: a document whose tables a test fills directly, and a view that records hints.
#pragma once

#include "LineText.h"
#include "model/TranscriptDoc.h"

#include "afxwin.h"

#include <string>
#include <vector>

// One line of a fixture: its text (LineText.h form) and, when it starts a paragraph, the style.
struct FixtureLine
{
    std::string text;
    int paragraphStyle = -1;  // -1: continues the paragraph (and carries its style)
};

class CFixtureDoc : public CTranscriptDoc
{
public:
    CFixtureDoc() { m_bAutoDelete = FALSE; }
    // A copy through the document's own copy constructor.
    explicit CFixtureDoc(const CTranscriptDoc& other) : CTranscriptDoc(other) { m_bAutoDelete = FALSE; }

    void SetPages(const std::vector<std::vector<FixtureLine>>& pages)
    {
        m_Pages.RemoveAll();
        short style = 0;
        for (const auto& lines : pages)
        {
            CTessPage page;
            for (const FixtureLine& l : lines)
            {
                CTessString line = MakeLine(l.text);
                if (l.paragraphStyle >= 0)
                {
                    style = static_cast<short>(l.paragraphStyle);
                    line.SetParagraph(1, style);
                }
                else
                    line.SetParaPropID(style);
                page.InsertLine(page.GetNumLines(), line);
            }
            m_Pages.Add(page);
        }
    }
    void AddDefaultFont()
    {
        CTessFont f;
        AddFont(f);
    }

    using CTranscriptDoc::m_AutoCorrects;
    using CTranscriptDoc::m_BatchSpells;
    using CTranscriptDoc::m_Examinations;
    using CTranscriptDoc::m_Fonts;
    using CTranscriptDoc::m_nNumFonts;
    using CTranscriptDoc::m_Pages;
    using CTranscriptDoc::m_PageProps;
    using CTranscriptDoc::m_ParaProps;
    using CTranscriptDoc::m_StenoInfo;
    using CTranscriptDoc::m_UndoStack;
    using CTranscriptDoc::m_Witnesses;
    using CTranscriptDoc::m_wViewerPermissions;
    using CTranscriptDoc::m_bUseCharPerInch;
};

// Records the hints its document sends.
class CHintRecorder : public CView
{
public:
    struct Hint
    {
        LPARAM hint;
        int pageProp = -2;
        int page = -2;
    };
    std::vector<Hint> hints;
    void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override
    {
        Hint h{lHint};
        if (auto* p = dynamic_cast<CHintPageProp*>(pHint))
        {
            h.pageProp = p->m_nPagePropID;
            h.page = p->m_nPage;
        }
        hints.push_back(h);
    }
};

inline std::string PosText(const CDocPosition& p)
{
    return std::to_string(p.Page()) + "," + std::to_string(p.Line()) + "," + std::to_string(p.Col());
}

inline void PrintTo(const CDocPosition& p, std::ostream* os)
{
    *os << "(" << PosText(p) << ")";
}
