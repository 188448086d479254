// Test helpers for embedded commands: a fixture document that opens the command members and
// describes its whole text back.
#pragma once

#include "DocFixture.h"

#include <string>
#include <vector>

class CCommandDoc : public CFixtureDoc
{
public:
    using CTranscriptDoc::CheckForPossibleRedaction;
    using CTranscriptDoc::FindExaminationPos;
    using CTranscriptDoc::FindIndexItemPos;
    using CTranscriptDoc::m_bRedaction;
    using CTranscriptDoc::m_Bookmarks;
    using CTranscriptDoc::m_Exhibits;
    using CTranscriptDoc::m_Headers;
    using CTranscriptDoc::m_IndexItems;
    using CTranscriptDoc::m_Objections;

    // One page whose lines are all paragraphs of style 0 unless a line starts with '+', which
    // continues the paragraph above.
    void SetLines(const std::vector<std::string>& lines)
    {
        std::vector<FixtureLine> page;
        for (const std::string& l : lines)
        {
            if (!l.empty() && l[0] == '+')
                page.push_back({l.substr(1)});
            else
                page.push_back({l, 0});
        }
        SetPages({page});
    }

    // Every line of the document in LineText.h form, pages one after the other.
    std::vector<std::string> Text()
    {
        std::vector<std::string> out;
        for (int p = 0; p < m_Pages.GetSize(); ++p)
            for (int l = 0; l < m_Pages[p].GetNumLines(); ++l)
                out.push_back(Describe(m_Pages[p].GetLine(l)));
        return out;
    }
};

using TextLines = std::vector<std::string>;
