#pragma once
// The steno tape view: the strokes of a transcript one a line, each of the 24 keys in its own
// fixed column, drawn in twips (MM_TWIPS, y upward), with a selection, a current stroke and a
// stroke counter. It follows the browser through hints 1003/1004, scrolls by keys, commands and
// the wheel, and prints the lesson's strokes (or every lesson of a folder) after its pages.
// Indexes are steno-track numbers unless a name says raw; the derived views replace the track.
#include "FileNameSeries.h"
#include "SearchDlgs.h"
#include "afxwin.h"
#include "model/TranscriptDoc.h"
#include "steno/Steno.h"
#include "ui/print.h"

class CTranscriptStenoView : public CView
{
    DECLARE_DYNCREATE(CTranscriptStenoView)
public:
    // The counter under the strokes: "Stroke 3 of 10", or "No strokes" for an empty track.
    static CString StrokeCounterText(int nCurrent, int nCount);
    CTranscriptStenoView();
    ~CTranscriptStenoView() override;

    CTranscriptDoc* GetDocument() const { return static_cast<CTranscriptDoc*>(m_pDocument); }

    // ---- framework view ----
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

    // ---- the view's own operations (the derived views replace most) ----
    virtual CSteno GetStenoRange(int nFirst, int nLast);
    virtual void SendSelectionLink();
    virtual CTime32 GetSelectionTime();
    virtual void GoToTime(int nHour, int nMinute, int nSecond);
    virtual CSteno GetSelectedSteno();
    virtual int GetStrokeCount();
    virtual int GetSelectionLength();
    virtual void SetCurrentToEnd() { m_nCurrent = m_nSelEnd; }
    virtual void MoveCurrent(int n) { m_nCurrent += n; }
    virtual void SetEndToStart() { m_nSelEnd = m_nSelStart; }
    virtual void MoveEnd(int n) { m_nSelEnd += n; }
    virtual int ShiftSelection(int n);
    virtual int GetSelStart() { return m_nSelStart; }
    virtual int GetSelEnd() { return m_nSelEnd; }
    virtual int GetCurrent() { return m_nCurrent; }
    virtual void SetCurrent(int n) { m_nCurrent = n; }
    virtual void SetSelStart(int n) { m_nSelStart = n; }
    virtual void SetSelEnd(int n) { m_nSelEnd = n; }
    virtual void SetTimeStroke(int n) { m_nTimeStroke = n; }
    virtual void SetStartToCurrent() { m_nSelStart = m_nCurrent; }
    virtual void SetEndToCurrent() { m_nSelEnd = m_nCurrent; }
    virtual void SetTimeToCurrent() { m_nTimeStroke = m_nCurrent; }
    virtual void DecrementCurrent() { --m_nCurrent; }
    virtual void MoveUp(int n);
    virtual void MoveDown(int n);
    virtual void ExtendDown();
    virtual void ExtendUp();
    virtual int IsStrokeInOutline(int /*i*/) { return 1; }
    virtual int IsStrokeVisible(int /*i*/) { return 1; }
    virtual int OffsetStroke(int nStart, int n) { return nStart + n; }
    virtual int CountStrokes(int nFirst, int nLast);
    virtual int GetPrintFirst() { return 1; }
    virtual int GetPrintLast() { return GetStrokeCount(); }
    virtual void ResetSelection();
    virtual void GoToLastStroke();
    virtual void ApplyStenoLink(CObject* pHint);
    virtual void OnDocumentReloaded() {}
    virtual void SetSelectionLength(int n);
    virtual void LineUp() { MoveUp(1); }
    virtual void LineDown() { MoveDown(1); }
    virtual void PageDown();
    virtual void PageUp();
    virtual void SelectUp() { ExtendUp(); }
    virtual void SelectDown() { ExtendDown(); }

    // ---- printing (File menu commands routed by the frame) ----
    void PrintCurrentLesson();
    void PreviewCurrentLesson();
    void PrintLessonsInFolder();

    // ---- fonts and columns ----
    // The spaced text of every key but the number bar, in the view's layout.
    CString GetKeyRow() const;
    // The device width of the steno column (the key row in the view font, plus 15 pixels);
    // 230 without a window.
    int CalcStenoColumnWidth();
    // Chooses the font height whose key row fills nWidth pixels less the margin; returns the
    // resulting device column width. Always ends: the height stays within kMinFontHeight ..
    // kMaxFontHeight and each step moves it by 10.
    int FitFontToWidth(int nWidth);
    static constexpr int kMinFontHeight = 10;
    static constexpr int kMaxFontHeight = 14400;
    int GetStenoColumnWidth() const { return m_nStenoColumnWidthDevice; }
    int GetStenoColumnWidthLogical() const { return m_nStenoColumnWidth; }
    int GetKeyCharWidth() const { return m_nKeyCharWidth; }

    int GetFontSize() const { return m_nFontHeight; }
    void SetFontSize(int nHeight) { m_nFontHeight = nHeight; }
    int GetVSpacing() const { return m_nVSpacing; }
    void SetVSpacing(int nSpacing) { m_nVSpacing = nSpacing; }
    CString GetFontName() const { return m_strFontFace; }
    int IsFontBold() const { return m_nFontWeight > 400; }
    // Weight 800 or 400, saved as "StenoWindow"/"FontWeight"; the face as "StenoWindow"/"Font".
    void SetFontBold(int bBold);
    void SetFontName(const CString& strFace);
    // The raw steno column, saved as "GeneralOptions"/"ShowRawSteno".
    int GetShowRawSteno() const { return m_bShowRawSteno; }
    void SetShowRawSteno(int bShow);

    void SetShowTimeHeader(int bShow) { m_bShowTimeHeader = bShow; }
    int GetShowTimeHeader() const { return m_bShowTimeHeader; }
    // Recorded for the frame: the stroke index and the shown flag.
    void SetShownState(int nIndex, int bShown)
    {
        m_nShownIndex = nIndex;
        m_bShownState = bShown;
    }
    int GetShownIndex() const { return m_nShownIndex; }

    // Whether the time of day of t is before hh:mm:ss (GoToTime stops at the first stroke that
    // is not).
    static bool IsBeforeTimeOfDay(const CTime32& t, int nHour, int nMinute, int nSecond);

    // The first line of the steno-track tape: from the selection and the current stroke, kept
    // within the track (nVisible lines shown).
    static int CalcTapeFirstLine(int nStart, int nEnd, int nCurrent, int nCount, int nVisible);

    int GetFirstLine() const { return m_nFirstLine; }
    int GetVisibleLineCount() const { return m_nVisibleLines; }
    int GetStrokesDrawn() const { return m_nStrokesDrawn; }
    int GetTimeStroke() const { return m_nTimeStroke; }
    int GetStenoPageCount() const { return m_nStenoPages; }
    int GetStrokesPerPage() const { return m_nStrokesPerPage; }
    const CSortableFileNameSeriesArray& GetLessonsToPrint() const { return m_lessonsToPrint; }
    // The window that shows the print's progress and takes its Cancel (made at the first print).
    CPrintStatusDlg& GetPrintStatusDlg() { return m_printStatusDlg; }
    // Shows the status window with a document's title (item 201), then the page being printed
    // (item 204), repainted at once: the print loop does not return to the event loop.
    void ShowPrintStatus(const CString& strTitle);
    void ShowPrintStatusPage(UINT nPage);

    // The view's own shown flag, which the frame sets together with its own.
    int m_bShown = 0;

protected:
    // The widest single character of the key row in the font selected into pDC.
    int GetKeyCharWidth(CDC* pDC) const;
    void MakeViewFont(CFont& font, int nHeight) const;
    // Draws one stroke's spaced text, one character a key column.
    void DrawKeys(CDC* pDC, const CString& strSpaced, int y, int nCharWidth) const;
    // The background of the view: the window colour with the focus, else light grey.
    COLORREF ViewBackground() const;
    // Whether the track shown is the raw track (raw steno on and not empty).
    bool ShowsRawTrack();
    void DrawSteno(CDC* pDC, int y, const CRect& rc, int nHeaderHeight);
    void DrawRawSteno(CDC* pDC, int y, const CRect& rc, int nHeaderHeight);
    int Clamp(int n);

    // Printing.
    void AddPrintFont();
    void DoPrint(BOOL bPreview);
    // FALSE when a page failed (ends the whole job).
    BOOL PrintLessons(CDC* pDC, CPrintInfo* pInfo);
    BOOL PrintDocument(CDC* pDC, CPrintInfo* pInfo);
    // Pending messages (Cancel, repaints) and idle work between two printed pages.
    void PumpBetweenPages();
    void CalcPrintPages(CDC* pDC, CPrintInfo* pInfo);
    void PrintPageHeader(CDC* pDC, CPrintInfo* pInfo);
    void PrintStenoPage(CDC* pDC, CPrintInfo* pInfo, int nPage);
    // The spaced text of stroke i as printed: from the raw track when raw steno is shown.
    virtual CString GetPrintStrokeText(int i);
    int TranscriptPages();

    CString m_strPrintFolder;
    CSortableFileNameSeriesArray m_lessonsToPrint;
    CPrintStatusDlg m_printStatusDlg{this};
    int m_bPrintStop = 0;
    int m_bPrintCancel = 0;
    int m_nStenoPages = 0;
    int m_nFirstLine = 0;
    int m_nFirstRawLine = 0;
    int m_nVisibleLines = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = -1;
    int m_nCurrent = 0;
    int m_nTimeStroke = 0;
    int m_bHadFocus = 0;
    int m_nShownIndex = 0;
    int m_bShownState = 0;
    int m_bPrintLessonName = 1;
    int m_bPrintTimes = 0;
    int m_nExtraLeftMargin = 0;
    int m_nTopMargin = 180;
    int m_nBottomMargin = 180;
    int m_bPrintPageNumber = 1;
    short m_nPrintColumns = 2;
    short m_bPrintHeaderFooter = 0;
    int m_nNextPrintStroke = 0;
    int m_nPrintLineHeight = 0;
    int m_nLinesPerPage = 0;
    int m_nStrokesPerPage = 0;
    int m_nPrintFirst = 1;
    int m_nPrintLast = 0;
    CString m_strTimeFormat;
    int m_nPrintFontID = -1;
    int m_nStrokesDrawn = 0;
    int m_nFontHeight = -240;
    int m_nVSpacing = 500;
    int m_nFontWeight = 400;
    int m_nKeyCharWidth = 0;
    int m_nStenoColumnWidth = 230;
    int m_nStenoColumnWidthDevice = 230;
    CString m_strFontFace = "MS Sans Serif";
    int m_bShowRawSteno = 1;
    int m_bShowTimeHeader = 1;
    short m_nStenoLayout = 0;
    int m_nWheelRemainder = 0;
    int m_nScreenLineHeight = 0;
    int m_nFirstLinePos = 0;
    // The document printed at the moment (the view's own, or a lesson of the print folder).
    CTranscriptDoc* m_pPrintDoc = nullptr;
    int m_bPreviewing = 0;

    DECLARE_MESSAGE_MAP()
    void OnCmdLineDown() { LineDown(); }
    void OnCmdLineUp() { LineUp(); }
    void OnCmdPageDown() { PageDown(); }
    void OnCmdPageUp() { PageUp(); }
    void OnCmdSelectDown() { SelectDown(); }
    void OnCmdSelectUp() { SelectUp(); }
};

// Strings of the tape view.
constexpr UINT IDS_NO_LESSONS_TO_PRINT = 61474;

// Commands of the tape view besides the frame's caret commands.
constexpr UINT ID_STENO_LINE_DOWN = 32884;
constexpr UINT ID_STENO_LINE_UP = 32885;
constexpr UINT ID_STENO_SELECT_DOWN = 32886;
constexpr UINT ID_STENO_SELECT_UP = 32887;
constexpr UINT ID_STENO_SHOW_VIEW = 32814;
constexpr UINT ID_STENO_RESTORE_VIEWS = 33926;
