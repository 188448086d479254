// The word-processor RTF reader: RTF written by a word processor into a transcript. Headers and
// footers become the transcript's, the word processor's section structure makes no extra page
// breaks, and exact line spacing maps to single or double spacing.
#pragma once

#include "model/DocPosition.h"
#include "model/TessFont.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "model/TessString.h"
#include "rtf/RtfParser.h"
#include "storage/ParaStyleIndex.h"
#include "storage/RtfTranscriptClient.h"
#include "steno/Steno.h"
#include "time/Time32.h"

#include <vector>

class CTranscriptDoc;
class CRtfScanner;

// One formatting state, one per open group.
class CDocTranscriptClientState
{
public:
    CDocTranscriptClientState() = default;
    CDocTranscriptClientState(const CDocTranscriptClientState& other) = default;
    virtual ~CDocTranscriptClientState();

    // Setters that invalidate the resolved ids when the value changes.
    void SetPageValue(int (CTessPageProp::*get)() const, void (CTessPageProp::*set)(int), int n);
    void SetParaValue(int (CTessParaProp::*get)() const, void (CTessParaProp::*set)(int), int n);
    void SetFontHeight(long n);
    void SetFontWeight(long n);
    void SetFontItalic(BYTE n);
    void SetFontStrikeOut(BYTE n);
    void SetFontUnderline(unsigned char n);
    void SetFontColor(COLORREF c);
    void SetFontSpacing(long n);
    void SetFontFace(int nFamily, int nPitch, const CString& strFace);

    // Lazily resolved document ids.
    unsigned char GetFontID();
    int GetPagePropID();
    short GetParaPropID();

    unsigned char m_byFontID = 255;
    short m_nParaPropID = -1;
    int m_nPagePropID = -1;
    int m_nDest = 9;
    CDocTranscriptClientState* m_pPrev = nullptr;
    CTessPageProp m_PageProp;
    CTessParaProp m_ParaProp;
    CTessFont m_Font;
    BOOL m_bParagraphCreated = TRUE;
    BOOL m_bSectionBreakPending = TRUE;
    CTranscriptDoc* m_pDoc = nullptr;
    CParaStyleIndex* m_pStyles = nullptr;  // the client's
};

class CDocTranscriptClient : public CRtfParserClient
{
public:
    using CRtfFont = CRtfTranscriptClient::CRtfFont;  // one row of the file's font table

    explicit CDocTranscriptClient(CTranscriptDoc* pDoc);
    ~CDocTranscriptClient() override;
    CDocTranscriptClient(const CDocTranscriptClient&) = delete;
    CDocTranscriptClient& operator=(const CDocTranscriptClient&) = delete;

    long PopState() override;
    long PushState() override;
    CString GetErrorText(long nCode) override;
    long OutputSpecialChar(int nCode) override;
    long OutputSpecialControl(int nCode) override;
    long OutputText(const char* pszText, bool bAppend) override;
    long OutputProperty(int nCode, int nValue) override;
    void SetDest(int nCode) override;
    int GetDest() override;
    RTFTransTblEntry* GetTransTbl() override;
    int GetTransTblEntries() override;

    void SetScanner(CRtfScanner* pScanner) { m_pScanner = pScanner; }
    int GetCurrentStenoLinkPos() const { return m_nStenoLinkPos; }
    void SetCurrentStenoLinkPos(int n) { m_nStenoLinkPos = n; }
    CDocPosition GetCurrentPos() const { return m_InsertPos; }
    int GetCharsOut() const { return m_nCharsOut; }
    int IsParagraphLast() const { return m_bParagraphLast; }
    // A time group's text: "h:m:s:f", "m:s:f" or "s:f".
    void SetCurrentTime(const char* pszText);

protected:
    void SetMessageText();
    void Refresh();
    void ShowPage();
    // Token i of the scanner's queue (0 the word being handled).
    int QueuedType(int i) const;
    void ClearSectionPending();
    // Paragraph and page marks of the body.
    void DoPar();
    void DoPard();
    void DoPageBreak();
    void DoSectd();
    // At the end of the file: an empty last paragraph after a mark goes.
    void DropEmptyLastParagraph();
    void StyleParagraph(bool bRtfCall);
    // Header and footer text (destinations 7 and 6).
    void HeaderFooterText(const CTessString& text);
    void HeaderFooterPar();
    void StenoText(const char* pszText, bool bAppend);
    void InsertPendingLink(bool bMoveToLineEnd);
    void SetSpacing(int n);

    CString m_strStatus;
    CTranscriptDoc* m_pDoc;
    CParaStyleIndex m_Styles;
    CDocTranscriptClientState* m_pState = nullptr;
    CDocPosition m_InsertPos;
    int m_nStenoLinkPos = 0;
    CSteno m_CurSteno;
    BOOL m_bLinkPending = FALSE;
    int m_nStrokeBase = 0;
    CTime32 m_CurTime;
    int m_nStyleKind = 3;
    int m_nStyleNumber = 0;  // style sheet number of the entry being read
    std::vector<WORD> m_ParaStyleMap;
    std::vector<WORD> m_PageStyleMap;
    std::vector<BYTE> m_CharStyleMap;
    std::vector<DWORD> m_ColorTable;
    std::vector<CRtfFont> m_FontTable;
    int m_nDefaultTop = 1440;
    int m_nDefaultBottom = 1440;
    int m_nDefaultLeft = 1800;
    int m_nDefaultRight = 1800;
    int m_nDefaultGutter = 0;
    BOOL m_bCenterTabPending = FALSE;
    DWORD m_dwColor = 0;
    int m_nCharsOut = 0;
    int m_nCharsSinceRefresh = 0;
    BOOL m_bParagraphLast = FALSE;
    BOOL m_bFooterTaken = FALSE;
    BOOL m_bFirstSection = TRUE;
    CDocPosition m_LastHeaderPos;
    CDocPosition m_LastFooterPos{0, 0, -1};
    int m_nCurHeaderID = -1;
    CRtfScanner* m_pScanner = nullptr;
    std::vector<CString> m_SpacedStyles;
    short m_nStenoLayout = 0;
    static constexpr int kMaxDepth = 512;
    int m_nDepth = 0;       // states below the outermost one
    int m_nExtraDepth = 0;  // groups past kMaxDepth
};
