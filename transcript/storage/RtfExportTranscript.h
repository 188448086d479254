// Writes a transcript, or a range of it, as RTF: in the RTF/CRE dialect with steno and time
// groups beside the text, or as plain RTF for word processors. Both share the header (document
// information, generator groups, font, colour and style tables) and the opening layout.
#pragma once

#include "afx.h"
#include "model/DocPosition.h"
#include "rtf/RtfExport.h"
#include "time/Time32.h"

class CTranscriptDoc;
class CTessParaProp;
class CTessString;

class CRtfExportTranscript : public CRtfExport
{
public:
    // Mode 1 (the trainer's copy command) ends a body written with steno where the last link
    // stands; mode 0 writes on to the end of the document.
    enum RTF_EXPORT_MODES
    {
        ModeDocument = 0,
        ModeCopy = 1,
    };

    explicit CRtfExportTranscript(CTranscriptDoc* pDoc);
    CRtfExportTranscript(CTranscriptDoc* pDoc, RTF_EXPORT_MODES nMode);
    CRtfExportTranscript(const CRtfExportTranscript& other) = default;
    CRtfExportTranscript& operator=(const CRtfExportTranscript& other) = default;
    ~CRtfExportTranscript() override;

    void Document() override;
    void Header() override;
    virtual void Colortbl();
    virtual void Stylesheet();
    virtual void Fonttbl();
    virtual void SwitchFonts(unsigned char byFont);
    virtual void SwitchParagraphStyles(short nStyle);
    virtual void SwitchPageStyles(int nStyle);
    // Writes from up to, not including, to and leaves from at to.
    virtual void WriteText(CDocPosition& from, CDocPosition& to);
    // Entered with from at a "["; leaves from on the closing "]" (or at to).
    virtual void WriteUntranOrConflict(CDocPosition& from, CDocPosition& to);
    virtual void WriteSteno(int nFirst, int nCount);
    virtual void WriteTime(int nStroke);
    virtual void SetMessageText();

    void SetMode(RTF_EXPORT_MODES nMode) { m_nMode = nMode; }
    // The whole document; nCre nonzero writes RTF/CRE with steno and time groups.
    void Archive(CArchive& ar, int nCre);
    // The range from .. to; the dialect stays as constructed (plain) unless Archive set it.
    void SaveBlock(CFile* pFile, CDocPosition from, CDocPosition to, int bSteno);

protected:
    void CreInfo();
    void WriteTimeCre(int nStroke);
    void WriteTimeRtf(int nStroke);
    // Runs File with the output going to pFile through a block buffer.
    void WriteFile(CFile* pFile);
    // Text with backslash and braces escaped.
    void OutputEscaped(const CString& strText);
    // A font or style name in the font table and style sheet; escaped here.
    virtual void OutputTableName(const CString& strName);
    // The "\fi" of a style sheet entry; none for a centred style here.
    virtual int StyleFirstIndent(const CTessParaProp& style) const;
    // The font height as the "\fs" parameter.
    virtual long FontSize(long nHeight) const;
    static const char* AlignmentWord(int nJustify);
    // A plain character is gathered into one text item with its neighbours; the bytes written
    // are those of one text item per character.
    void PutChar(char c);
    void FlushChars();
    // The page and paragraph style switches need the printed half-line height of a page style.
    int PrintLineHeight(int nPageStyle);
    // From the end of a line to the start of the next, so that from never rests on a line end
    // that is not the end of the document.
    void Normalize(CDocPosition& pos);
    bool OnlyBlankPagesBefore(const CDocPosition& pos) const;
    // From a page's start over the pages without lines that follow, up to the last page.
    void SkipBlankPages(CDocPosition& pos) const;
    // The time text of the first field that differs from the last time written; empty when
    // hour, minute and second are all equal.
    CString TimeText(CTime32 t) const;
    void CloseAutoText();
    // The strokes after the last one written up to, not including, nEnd: strokes that wrote no
    // text, in groups of one time each.
    void WriteStrokesWithoutText(int nEnd);
    // After the whole body: a last line left empty after a paragraph mark gets its paragraph
    // style, so that a reader opens it (a bare final "\par" only ends the line before).
    void WriteEmptyLastLine();
    // Whether the "<" at pos, the last character of its line, ends the text or is followed by a
    // line that starts a paragraph: its "\par" goes out at the mark itself (before a "\page"
    // that starts the next page, which is how word processors read a break between paragraphs).
    bool MarkEndsParagraph(CDocPosition pos);

public:
    CTranscriptDoc* m_pDoc;
    DWORD m_nFontMap[256];
    int m_nFontCount;
    DWORD m_nColorMap[256];
    int m_nColorCount;
    int m_nCurPageProp;
    short m_nCurParaProp;
    unsigned char m_nCurFont;
    CTime32 m_timeLast;
    int m_nLineSpacing;
    int m_nLastStroke;
    CString m_strMessage;
    CDocPosition m_posStart;
    CDocPosition m_posEnd;
    BOOL m_bSteno;
    short m_nStenoLayout;
    RTF_EXPORT_MODES m_nMode;
    BOOL m_bCre;

protected:
    CString m_strPending;           // plain characters not yet written
    BOOL m_bAutoTextOpen = FALSE;   // a "{\cxa" group around a paragraph's automatic text
    CDocPosition m_posAutoTextLast; // the last character of that text
    int m_nPrintPageHeight = 0;     // the printed page height, taken once per file
    BOOL m_bWholeDocument = FALSE;  // Archive: the range is the whole document
    BOOL m_bMarkWritten = FALSE;    // the "\par" of the mark before the next line is written
};
