// Test helpers for the editing tests: a document with the built-in styles and a compact
// description of its lines.
#pragma once

#include "DocFixture.h"

#include <string>

class CEditDoc : public CFixtureDoc
{
public:
    CEditDoc()
    {
        AddDefaultFont();
        AddParaStyles();
    }
    using CTranscriptDoc::m_BirdCages;
    using CTranscriptDoc::m_dwStartingQuestionNum;
    using CTranscriptDoc::m_nPageWidth;
};

// Every line as its text (LineText.h form), "#s" in front of a paragraph start of style s and
// "-s" in front of a continuation; lines joined by " / ", pages by " // ".
inline std::string Lines(CTranscriptDoc& doc)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
    {
        if (p > 0)
            out += " // ";
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(CDocPosition(p, l, 0));
            if (l > 0)
                out += " / ";
            out += (line.IsParagraph() ? "#" : "-") + std::to_string(line.GetParaPropID()) + Describe(line);
        }
    }
    return out;
}

// The visible text of the whole document.
inline std::string FlatText(CTranscriptDoc& doc)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            out += static_cast<const char*>(doc.CopyLine(CDocPosition(p, l, 0)).ToCString());
    return out;
}
