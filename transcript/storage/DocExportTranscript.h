// The word-processor RTF writer: a transcript as plain RTF that keeps its page and line layout.
// Every transcript line is one paragraph and every page one section; headers, the footer, page
// numbering, line numbering and the page border are set per section.
#pragma once

#include "model/DocPosition.h"
#include "rtf/RtfExport.h"
#include "time/Time32.h"

class CTranscriptDoc;
class CTessPageProp;
class CTessString;

class CDocExportTranscript : public CRtfExport
{
public:
    enum RTF_EXPORT_MODES
    {
        RTF_EXPORT_NORMAL = 0,
        RTF_EXPORT_BLOCK = 1,  // a steno body ends at its last link
    };

    explicit CDocExportTranscript(CTranscriptDoc* pDoc);
    CDocExportTranscript(CTranscriptDoc* pDoc, RTF_EXPORT_MODES nMode);
    CDocExportTranscript(const CDocExportTranscript& other) = default;
    CDocExportTranscript& operator=(const CDocExportTranscript& other) = default;
    ~CDocExportTranscript() override;

    void SetMode(RTF_EXPORT_MODES nMode) { m_nMode = nMode; }
    // The whole document to the archive's file; bCre is kept for the dialect flag and is 0 on
    // the word-processor road (no steno, no time groups).
    void Archive(CArchive& ar, int bCre);
    // The range from .. to (exclusive) to the file; bSteno adds steno and time groups.
    void SaveBlock(CFile* pFile, CDocPosition from, CDocPosition to, int bSteno);

    void Document() override;
    void Header() override;
    virtual void Colortbl();
    virtual void Stylesheet();
    virtual void Fonttbl();
    virtual void SwitchFonts(unsigned char byFont);
    virtual void SwitchParagraphStyles(short nStyle);
    virtual void SwitchPageStyles(int nStyle);
    virtual void WriteText(CDocPosition& from, CDocPosition& to);
    virtual void WriteSteno(int nFirst, int nCount);
    virtual void WriteTime(int nStroke);
    virtual void SetMessageText();
    virtual void WriteDocChar(char c, CDocPosition& pos, CDocPosition& end);

    // The rectangle shape drawn around the text of a page style with a border.
    CString BorderShape(const CTessPageProp& prop) const;

protected:
    void CreInfo();
    void GeneratorGroup();
    void WriteTimeRtf(int nStroke);
    void WriteHeaderFooterLines(const char* pszOpen, class CTessStringGroup& lines, CDocPosition& pos);
    void WritePageNumbering(int nPage);
    void WritePageStart(CDocPosition& pos);
    void WriteAlignment(int nJustify);
    // The font height as the "\fs" parameter.
    long FontSize(long nHeight) const;
    const CTessPageProp PageStyle(int nID);
    CTessString& Line(const CDocPosition& pos);

    CTranscriptDoc* m_pDoc;
    DWORD m_nFontMap[256] = {};
    int m_nFontCount = 0;
    DWORD m_nColorMap[256] = {};
    int m_nColorCount = 0;
    int m_nCurPageProp = 0;
    short m_nCurParaProp = 0;
    unsigned char m_nCurFont = 0;
    CTime32 m_timeLast;
    int m_nLineSpacing = 0;
    int m_nLastStroke = 0;
    CString m_strMessage;
    CDocPosition m_posStart;
    CDocPosition m_posEnd;
    BOOL m_bSteno = FALSE;
    short m_nStenoLayout = 0;
    RTF_EXPORT_MODES m_nMode = RTF_EXPORT_NORMAL;
    BOOL m_bCre = FALSE;
    int m_nFontSizeDivisor = 12;

    // Paragraph and section state of the body, kept across the calls of one output.
    BOOL m_bParaHandling = TRUE;
    BOOL m_bTextWritten = FALSE;
    BOOL m_bFirstLine = TRUE;
    BOOL m_bSectWritten = FALSE;
    BOOL m_bFooterWritten = FALSE;
};
