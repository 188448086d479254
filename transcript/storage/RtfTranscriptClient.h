// Reads RTF, and RTF/CRE with its steno and time groups, into a transcript: a client of the
// shared RTF parser that keeps one formatting state per open group and edits the document at an
// insert position (text, paragraphs, pages, styles, the steno record and the steno links).
#pragma once

#include "afx.h"
#include "model/DocPosition.h"
#include "model/TessFont.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "rtf/RtfParser.h"
#include "steno/Steno.h"
#include "storage/ParaStyleIndex.h"
#include "time/Time32.h"

#include <vector>

class CTranscriptDoc;

// One formatting state: what a group has set up so far, and the document ids it resolved to.
class CRtfTranscriptClientState
{
public:
    CRtfTranscriptClientState() = default;
    CRtfTranscriptClientState(const CRtfTranscriptClientState& other) = default;
    virtual ~CRtfTranscriptClientState();

    unsigned char m_byFontID = 255;  // 255: not looked up yet
    short m_nParaPropID = -1;        // -1: not looked up yet
    int m_nPagePropID = -1;          // -1: not looked up yet
    int m_nDest = 9;                 // destination of the group (9: body text)
    CRtfTranscriptClientState* m_pPrev = nullptr;
    CTessPageProp m_PageProp;
    CTessParaProp m_ParaProp;
    CTessFont m_Font;
};

class CRtfTranscriptClient : public CRtfParserClient
{
public:
    // Mode 0 carries the file's page and paragraph styles into the document; mode 1 (include
    // files) keeps the document's.
    enum RTF_IMPORT_MODES
    {
        ImportStyles = 0,
        KeepStyles = 1,
    };

    // One row of the file's font table.
    struct CRtfFont
    {
        int nFamily = 0;  // 0, 16, 32, 48, 64 or 80
        int nPitch = 0;   // 0 default, 1 fixed, 2 variable
        char szFaceName[32] = {};
    };

    // Bounds on what a file can make the reader keep.
    static constexpr int MaxFonts = 4096;
    static constexpr int MaxStyles = 32767;
    static constexpr int MaxColors = 4096;
    static constexpr int MaxDepth = 512;

    explicit CRtfTranscriptClient(CTranscriptDoc* pDoc = nullptr, int bRtfParagraphStyling = 1);
    CRtfTranscriptClient(CTranscriptDoc* pDoc, RTF_IMPORT_MODES nMode, int bRtfParagraphStyling);
    CRtfTranscriptClient(const CRtfTranscriptClient&) = delete;
    CRtfTranscriptClient& operator=(const CRtfTranscriptClient&) = delete;
    ~CRtfTranscriptClient() override;

    long PopState() override;
    long PushState() override;
    CString GetErrorText(long nCode) override;
    long OutputSpecialChar(int nCode) override;
    long OutputSpecialControl(int nCode) override;
    long OutputText(const char* pszText, bool bAppend) override;
    long OutputProperty(int nCode, int nValue) override;
    void SetDest(int nDest) override;
    int GetDest() override;
    RTFTransTblEntry* GetTransTbl() override;
    int GetTransTblEntries() override;

    void SetMode(RTF_IMPORT_MODES nMode) { m_nMode = nMode; }
    void SetInsertPos(CDocPosition pos) { m_posInsert = pos; }
    CDocPosition GetCurrentPos() const { return m_posInsert; }
    void SetCurrentStenoLinkPos(int n) { m_nStenoLinkPos = n; }
    int GetCurrentStenoLinkPos() const { return m_nStenoLinkPos; }
    int GetCharsOut() const { return m_nCharsOut; }
    int IsParagraphLast() const { return m_bParagraphLast; }
    // The time given to the strokes that follow, from a time group's text.
    void SetCurrentTime(const char* pszText);
    CTime32 GetCurrentTime() const { return m_timeCurrent; }

protected:
    void SetMessageText();

private:
    // The ids of the innermost state, looked up or added on first use.
    unsigned char StateFontID();
    int StatePagePropID(int nPagesID);
    short StateParaPropID();
    // The paragraph at the insert position takes the state's paragraph style.
    void StyleParagraph(bool bRtfCall);
    void Refresh();
    void CountChars(int n);
    // A steno link for the current group at the insert position, when text followed it.
    void LinkPendingGroup();
    // At the end of the file: the last group is linked and counted.
    void FinishLastGroup();
    // At the end of a file read as a document: a bare final "\par" ends the last line and opens
    // none (what it opened goes, its links move behind the mark); a last line left empty after
    // a mark takes the paragraph style read for it.
    void FinishDocument();
    // Setters of the innermost state that drop its resolved id when the value changes.
    template <class T, class Get, class Set>
    void SetPage(Get get, Set set, T value);
    template <class T, class Get, class Set>
    void SetPara(Get get, Set set, T value);
    template <class T, class Get, class Set>
    void SetFont(Get get, Set set, T value);
    // A page setting that also changes the enclosing states, up to the first that has it.
    void SetPageUp(int (CTessPageProp::*get)() const, void (CTessPageProp::*set)(int), int n);
    void TakeParaStyle(int n);
    void TakePageStyle(int n);
    void TakeCharStyle(int n);
    void PushFontRow(int n);
    CRtfFont* FontRow(int n);
    bool Inactive() const { return m_nPhantomDepth > 0 || !m_pState; }

    RTF_IMPORT_MODES m_nMode = ImportStyles;
    CString m_strMessage;
    CTranscriptDoc* m_pDoc;
    CParaStyleIndex m_Styles;
    CRtfTranscriptClientState* m_pState = nullptr;
    CDocPosition m_posInsert;
    int m_nStenoLinkPos = 0;
    CSteno m_CurrentSteno;
    BOOL m_bLinkPending = FALSE;
    int m_nStrokeBase = 0;
    CTime32 m_timeCurrent;
    int m_nStyleKind = 0;
    std::vector<WORD> m_ParaStyleMap;
    std::vector<WORD> m_PageStyleMap;
    std::vector<BYTE> m_CharStyleMap;
    std::vector<DWORD> m_ColorTable;
    std::vector<CRtfFont> m_FontTable;
    int m_nDefTopMargin = 1440;
    int m_nDefBottomMargin = 1440;
    int m_nDefLeftMargin = 1800;
    int m_nDefRightMargin = 1800;
    int m_nDefGutter = 0;
    BOOL m_bCenterTabPending = FALSE;
    DWORD m_dwColor = 0;
    int m_nCharsOut = 0;
    int m_nCharsSinceRefresh = 0;
    BOOL m_bParagraphLast = FALSE;
    // The line at the insert position was opened by the last "\par", and no text or property
    // of the body came since.
    bool m_bBareParLast = false;
    short m_nStenoLayout = 0;
    int m_nYear = 0, m_nMonth = 0, m_nDay = 0;
    // Stroke times carry only the time of day: the days passed since the first one (a time far
    // earlier than the one before it is on the next day), and whether one was read.
    int m_nDaysOn = 0;
    bool m_bStrokeTimeRead = false;
    int m_bRtfParagraphStyling;
    // Style-sheet, font-table entry numbers the file is defining now.
    int m_nStyleNumber = 0;
    int m_nFontRow = -1;
    // Groups opened beyond MaxDepth: their content is dropped.
    int m_nPhantomDepth = 0;
    int m_nDepth = 0;
};
