// Test helpers for the text readers: a document with the standard paragraph styles and distinct
// format fonts, and a reader run on the bytes of a file.
#pragma once

#include "DocFixture.h"
#include "tess_test.h"

#include "afx/ui_service.h"

#include <string>
#include <vector>

class CImportDoc : public CFixtureDoc
{
public:
    CImportDoc()
    {
        for (int i = 0; i < 8; ++i)
        {
            CTessFont f;
            f.SetSpacing(100 + i);  // distinct entries
            AddFont(f);
        }
        AddParaStyles();
        // answer, question, by-line, footer, header, text
        for (int i = 0; i < 6; ++i)
            m_byFormatFontIDs[i] = static_cast<BYTE>(i + 1);
    }
    using CTranscriptDoc::m_byFormatFontIDs;
    using CTranscriptDoc::m_Footer;
    using CTranscriptDoc::m_Headers;

    // Every page as lines: "P|" before a paragraph start, "-|" before a continuation; the
    // new-line marker is left out.
    std::vector<std::vector<std::string>> Pages()
    {
        std::vector<std::vector<std::string>> out;
        for (int p = 0; p < GetNumPages(); ++p)
        {
            std::vector<std::string> lines;
            for (int l = 0; l < GetPageNumLines(p); ++l)
            {
                CDocPosition pos(p, l, 0);
                std::string text = LineGetText(pos).str();
                if (!text.empty() && text.back() == '<')
                    text.pop_back();
                lines.push_back((IsParagraph(pos) ? "P|" : "-|") + text);
            }
            out.push_back(lines);
        }
        return out;
    }
    short Style(int page, int line)
    {
        CDocPosition pos(page, line, 0);
        return GetLineParaPropID(pos);
    }
    BYTE Font(int page, int line)
    {
        return GetLine(CDocPosition(page, line, 0)).GetFirstChar().GetFontID();
    }
};

// Runs a reader on a file holding the bytes.
template <class Reader>
void ReadBytes(CTranscriptDoc& doc, const std::string& bytes, Reader read, const char* name = "in.txt")
{
    const std::string path = tesstest::NewDir("import") + "/" + name;
    tesstest::WriteFile(path, bytes);
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    (doc.*read)(ar);
}

using PageLines = std::vector<std::vector<std::string>>;
