// The word-processor RTF writer: a transcript as plain RTF that keeps its page and line layout.
// Every transcript line is one paragraph and every page one section; headers, the footer, page
// numbering, line numbering and the page border are set per section. The header, the tables and
// the font and paragraph style switches are those of the transcript writer.
#pragma once

#include "storage/RtfExportTranscript.h"

class CTessPageProp;
class CTessStringGroup;

class CDocExportTranscript : public CRtfExportTranscript
{
public:
    static constexpr RTF_EXPORT_MODES RTF_EXPORT_NORMAL = ModeDocument;
    static constexpr RTF_EXPORT_MODES RTF_EXPORT_BLOCK = ModeCopy;  // a steno body ends at its last link

    explicit CDocExportTranscript(CTranscriptDoc* pDoc);
    CDocExportTranscript(CTranscriptDoc* pDoc, RTF_EXPORT_MODES nMode);
    CDocExportTranscript(const CDocExportTranscript& other) = default;
    CDocExportTranscript& operator=(const CDocExportTranscript& other) = default;
    ~CDocExportTranscript() override;

    void Document() override;
    void SwitchPageStyles(int nStyle) override;
    void WriteText(CDocPosition& from, CDocPosition& to) override;
    void WriteSteno(int nFirst, int nCount) override;
    void WriteTime(int nStroke) override;
    void SetMessageText() override;
    virtual void WriteDocChar(char c, CDocPosition& pos, CDocPosition& end);

    // The rectangle shape drawn around the text of a page style with a border.
    CString BorderShape(const CTessPageProp& prop) const;

protected:
    // Font and style names go out as they are, and every style keeps its first-line indent.
    void OutputTableName(const CString& strName) override;
    int StyleFirstIndent(const CTessParaProp& style) const override;
    long FontSize(long nHeight) const override;

    void WriteHeaderFooterLines(const char* pszOpen, CTessStringGroup& lines, CDocPosition& pos);
    void WritePageNumbering(int nPage);
    void WritePageStart(CDocPosition& pos);
    const CTessPageProp PageStyle(int nID);
    CTessString& Line(const CDocPosition& pos);
    // Whether the last character of the text is a paragraph mark.
    bool EndsWithParagraphMark();

    int m_nFontSizeDivisor = 12;

    // Paragraph and section state of the body, kept across the calls of one output.
    BOOL m_bParaHandling = TRUE;
    BOOL m_bTextWritten = FALSE;
    BOOL m_bFirstLine = TRUE;
    BOOL m_bSectWritten = FALSE;
    BOOL m_bFooterWritten = FALSE;
    // The page numbering counted through page m_nNumberedPage (-1: none yet).
    int m_nNumberedPage = -1;
    int m_nPageNumber = 0;
};
