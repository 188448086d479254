#pragma once
// The lesson browser: the open lesson's transcript text page by page, read-only, the main view
// of the trainer's frame (the pane "Browser"). It draws the page column (line numbers, page
// rules, time stamps, the page header), moves a caret and a selection, keeps the steno views on
// the strokes under the caret (hints 1003 and 1004), and plays the lesson audio from the caret
// through its own media thread, highlighting the lines being dictated.
#include "AudioIndexEntry.h"
#include "StenoWindowLinkHints.h"
#include "TranscriptView.h"
#include "time/Time32.h"

#include <memory>
#include <vector>

class CHalvetteDoc;
class CTessMediaThread;

// Commands of the browser beyond the frame's caret commands.
constexpr UINT ID_BROWSER_CLEAR_SELECTION = 32819;
constexpr UINT ID_BROWSER_NEXT_WORD = 32822;
constexpr UINT ID_BROWSER_PREV_WORD = 32823;
constexpr UINT ID_BROWSER_SELECT_NEXT_WORD = 32834;
constexpr UINT ID_BROWSER_SELECT_PREV_WORD = 32835;
constexpr UINT ID_BROWSER_SCROLL_DOWN = 32846;
constexpr UINT ID_BROWSER_SCROLL_UP = 32847;
constexpr UINT ID_BROWSER_SCROLL_BEGIN = 32848;
constexpr UINT ID_BROWSER_SCROLL_END = 32849;
constexpr UINT ID_BROWSER_NEXT_COMMENT = 33831;
constexpr UINT ID_BROWSER_COPY = 57634;
constexpr UINT ID_BROWSER_SAVE_AS = 57604;
// Find and go-to.
constexpr UINT ID_BROWSER_FIND_ALL = 57636;
constexpr UINT ID_BROWSER_FIND = 32929;
constexpr UINT ID_BROWSER_FIND_NEXT = 32930;
constexpr UINT ID_BROWSER_FIND_PREVIOUS = 32931;
constexpr UINT ID_BROWSER_FIND_AGAIN = 32812;
constexpr UINT ID_BROWSER_FIND_IN_CONTEXT = 32933;
constexpr UINT ID_BROWSER_FIND_TIME = 32817;
constexpr UINT ID_BROWSER_GO_TO_PAGE = 32879;
// Bookmarks, paragraph fonts, the audio index.
constexpr UINT ID_BROWSER_ADD_BOOKMARK = 33800;
constexpr UINT ID_BROWSER_NEXT_BOOKMARK = 33801;
constexpr UINT ID_BROWSER_PREVIOUS_BOOKMARK = 33802;
constexpr UINT ID_BROWSER_LIST_BOOKMARKS = 33803;
constexpr UINT ID_BROWSER_PARA_FONT_3 = 33804;
constexpr UINT ID_BROWSER_PARA_FONT_0 = 33805;
constexpr UINT ID_BROWSER_PARA_FONT_1 = 33806;
constexpr UINT ID_BROWSER_PARA_FONT_2 = 33807;
constexpr UINT ID_BROWSER_OPEN_AUDIO_INDEX = 32938;
constexpr UINT ID_BROWSER_ADD_AUDIO_INDEX = 32939;
// The media thread's status reports (wParam the status, lParam its value).
constexpr UINT WM_BROWSER_MEDIA_STATUS = 0x8061;
constexpr UINT BROWSER_TIMER_DRAG = 136;
constexpr UINT BROWSER_TIMER_REPLAY = 20481;
constexpr UINT BROWSER_TIMER_FOLLOW = 20482;

class CTranscriptBrowserView : public CTranscriptView
{
    DECLARE_DYNCREATE(CTranscriptBrowserView)
public:
    CTranscriptBrowserView();
    ~CTranscriptBrowserView() override;

    CHalvetteDoc* GetHalvetteDoc() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void DoCaretPageDown() override;
    void DoCaretPageUp() override;
    char GetNextCharToDraw(CDC* pDC, CDocPosition& pos, int x, int y) override;
    int OverrideDrawingColor(COLORREF& cr) override;

    // The marked-text colour (the steno views' marked strokes), set by the frame.
    void SetMarkedColor(COLORREF cr)
    {
        m_crHighlight = cr;
        Invalidate(FALSE);
    }
    COLORREF GetMarkedColor() const { return m_crHighlight; }

    // "Num: %s  Pg: %d/%d  Col: %d" of the caret.
    CString GetStatusText();
    CString GetZoomText() const;
    void SetShowHeader(int bShow);
    void SetShowTimestamps(int bShow);
    int GetShowHeader() const { return m_bShowHeader; }
    int GetShowTimestamps() const { return m_bShowTimestamps; }
    void CenterOnPosition(CDocPosition pos);

    // The page column and the text of the lines that fit rcClient (device units) on a context
    // prepared by OnPrepareDC; OnDraw calls it on its memory bitmap.
    void DrawPage(CDC* pDC, const CRect& rcClient);
    // The time-stamp text beside the line of pos, in the page style's format.
    CString GetTimeStampText(CDocPosition pos);
    static CString FormatTimeStamp(const CTime32& time, int nFormat);

    // Links with the steno views.
    void SendStenoWindowLink();
    void GetSelectedStrokeRange(int& nFirst, int& nLast, int& nCurrent, int bFallback);
    void SelectStrokeRange(int nFirst, int nLast);

    // Caret movement (the plain commands); each ends with the caret scrolled into view and
    // SendStenoWindowLink.
    void OnCaretCommand(UINT nID);
    void OnSelectCommand(UINT nID);
    void OnClearSelection();
    void OnScrollCommand(UINT nID);

    // ---- lesson audio ----
    // Creates the media thread on first use and asks it to open the lesson's ".dm" or ".wav";
    // FALSE without a thread or without a media file.
    BOOL OpenMediaFile();
    void PlayFromCaret();
    void RestartPlayback();
    void OnAudioListen();
    void OnAudioStop();
    void PauseAudio();
    void StopAudio();
    void OnAudioIndexPlay();
    void SetPlaybackSpeed(int nSpeed);
    int GetPlaybackSpeed() const { return m_nPlaybackSpeed; }
    void SpeedUp();
    void SlowDown();
    void SetNormalSpeed();
    BOOL IsAudioPlaying() const;
    BOOL IsAudioPaused() const;
    BOOL CanPauseAudio() const;
    BOOL CanStop() const { return TRUE; }
    // The highlight around the stroke dictated at nElapsedMs, centred in the view.
    void FollowAudio(UINT nElapsedMs);
    void OnPlaybackEnded();
    void ApplyLessonAudioOptions();
    // Stops the media thread from reporting to this view and the frame, and ends it (bounded).
    void EndMediaThread();
    LRESULT OnMediaStatus(WPARAM wParam, LPARAM lParam);
    static double SpeedFactor(int nSpeed);
    // The media path beside the lesson ("%s\\%s.dm", else "%s\\%s.wav"), empty when none exists.
    CString FindMediaFile() const;
    CTessMediaThread* GetMediaThread() const { return m_pMediaThread.get(); }

    CDocPosition GetPlaybackPosition() const { return m_posPlayback; }
    void SetIndexEndTime(const CTime32& t) { m_timeIndexEnd = t; }
    // The status text, and (the frame's status bar being hidden) a message to the student.
    void NotifyStudent(const CString& text);
    // TRUE when a lesson with text is open; otherwise the student is told there is nothing to
    // search.
    BOOL HasLessonToSearch();
    // TRUE when the lesson has its audio beside it; otherwise the student is told why Listen
    // plays nothing.
    BOOL HasAudioToPlay();
    // The stroke spoken at a recording position (ms): by the strokes' running times, or
    // nStrokeMs a stroke when they carry none.
    int StrokeAtElapsed(UINT nElapsedMs, unsigned nStrokeMs);
    void OnFollowTimer();
    void NotifyMediaError(int nError);
    CString m_strLastMediaNotice;
    static constexpr UINT kFollowPeriod = 50;

    // ---- find and go-to (TranscriptBrowserFind.cpp) ----
    void OnFindAll();
    void OnFind();
    void OnFindNext();
    void OnFindPrevious();
    void OnFindAgain();
    void OnFindInContext();
    void OnFindTime();
    void OnGoToPage();
    // The selected text; without a selection the word at the caret is selected and taken.
    CString GetProposedFindText();
    // Every place of text from the start of the lesson, in order.
    int CollectFindAllHits(const CString& text, int bMatchCase, int bWholeWords,
                           CArray<CDocPosition, const CDocPosition&>& hits);
    // Places of primary with context within nLines lines, one a line.
    int CollectContextHits(const CString& primary, const CString& context, int nLines, int bMatchCase,
                           int bWholeWords, CArray<CDocPosition, const CDocPosition&>& hits);
    // The stroke Find Time goes to: the first of the hour, then of the minute, then the second.
    static int FindStrokeByTime(CTranscriptDoc* pDoc, int nHour, int nMinute, int nSecond);
    CString m_strLastFind;
    int m_bMatchCase = 0;
    int m_bWholeWords = 0;
    int m_nFindDirection = 1;
    int m_nContextLines = 3;

    // ---- bookmarks, paragraph fonts, audio index (TranscriptBrowserBookmarks.cpp) ----
    void OnAddBookmark();
    void OnNextBookmark();
    void OnPreviousBookmark();
    void OnListBookmarks();
    void OnParagraphFont(UINT nID);
    static short ParagraphStyleOfCommand(UINT nID);
    void OnOpenAudioIndex();
    void OnAddToAudioIndex();
    int GetAudioIndexCount() const;
    CAudioIndexEntry FindAudioIndexEntry(const CString& strName) const;
    void RemoveAudioIndexEntry(const CString& strName);
    BOOL SaveAudioIndex();
    void LoadAudioIndex();
    // "AudioIndex"/"Audio Index Path" (the transcripts folder by default), ending in a separator.
    static CString GetAudioIndexFolder();
    CString GetAudioIndexPath() const;
    CAudioIndexArray m_arrAudioIndex;

    // Handlers (public for the frame's forwarding and the tests).
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnUpdateSaveAs(CCmdUI* pCmdUI);

    // ---- copy, zoom, fitting and wrapping (TranscriptBrowserEdit.cpp) ----
    // Copy: the selection as "Rich Text Format" and as text (CR LF, tabs, spaces for the marks).
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnFileSaveAs();
    void OnNextComment();
    // The zooms Zoom In and Zoom Out step between.
    static constexpr int kMinZoom = 50;
    static constexpr int kMaxZoom = 400;
    // The zooms the view draws at, which the fit to the window and the stored setting may reach.
    static constexpr int kMinDrawnZoom = 10;
    static constexpr int kMaxDrawnZoom = 1000;
    static int BoundedZoom(int nZoom)
    {
        return nZoom < kMinDrawnZoom ? kMinDrawnZoom : nZoom > kMaxDrawnZoom ? kMaxDrawnZoom : nZoom;
    }
    void ZoomIn();
    void ZoomOut();
    void ZoomNormal();
    void ToggleAutoZoom();
    void ToggleAutoWrap();
    int IsAutoZoom() const { return m_bAutoZoom; }
    int IsAutoWrap() const { return m_bAutoWrap; }
    void ApplyAutoFit();
    int GetWidestLine() const { return m_nWidestLine; }
    // Measures every line of the lesson (device units) into the widest-line width.
    void MeasureWidestLine();
    // The width of pos's line in device units as drawn at the current zoom.
    int GetLineWidth(CDC* pDC, CDocPosition pos);
    // Re-wraps the lesson to the pane; the second form wraps to nWidth device units on a
    // prepared context. Words move between lines only: the text, its paragraphs and the
    // character under the caret stay as they were.
    void WrapAllPages();
    void WrapAllPages(CDC* pDC, int nWidth);
    // Reads the lesson again from its file (undoing a wrap).
    BOOL ReloadLesson();
    CString GetSelectedText(int nMax);
    CString GetSelectedTextExact(int nMax);
    void SelectWordAtCaret();
    void GetStrokeRangeExact(int& nFirst, int& nLast);
    void SnapSelectionToStrokes();
    CString GetStrokeSnappedText(int bKeepFinalSpace);
    void MoveCaretRight();
    BOOL IsHighlightOutOfView();
    void SaveMarkingColor();
    void SetPreviewContext(int bThree);
    int GetPreviewLines() const { return m_nPreviewLines; }
    CString ReplaceFolderWithLessonFolder(const CString& strPath);

    // ---- printing (TranscriptBrowserPrint.cpp) ----
    // The print commands; each first checks the lesson's printing permission.
    void PrintLesson();
    void PreviewLesson();
    void PrintFromCaretPage();
    void PrintInContext();
    void PrintCapitals();
    void PrintReduced();
    void PreviewReduced();
    void PrintLanReduced();
    void PreviewLanReduced();
    void PrintNoteLayout();
    void PreviewNoteLayout();
    void PrintLessonIndex();
    void PreviewLessonIndex();
    void PrintLessonAndIndex();
    // FALSE (after "Printing for this document has been disabled") without the permission.
    BOOL CheckPrintPermission(unsigned int nMask);
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void PrintTranscriptPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC) override;
    void PrintLogicalReducedPage(CDC* pDC, int nPage, CDC* pAttribDC, int nCell, int bFront) override;
    void PrintContextPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC) override;
    // An ordinary page of another document printed through this view.
    void PrintTranscriptPageOf(CTranscriptDoc* pDoc, CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC);
    int GetPrintedExtent(CDC* pDC, CDocPosition pos, int nCount, int bTrim);
    // The places the context print lists ("... Page 3, Line 12 ..."), with the running index.
    CStringArray m_arrContext;
    int m_nContextIndex = 0;
    // The frames drawn around reduced cells of the last print, in twips (for checks).
    CArray<CRect, const CRect&> m_arrCellFrames;
    // The cells of the last print that held pages (nothing of a page is drawn outside them).
    CArray<CRect, const CRect&> m_arrCells;

protected:
    void OnDraw(CDC* pDC) override;
    // Makes the media thread (tests make a recording one).
    virtual std::shared_ptr<CTessMediaThread> CreateMediaThread();

    // Caret helpers.
    void AfterCaretMove();
    void MoveCaretLines(int nLines);
    void MoveCaretNextStroke();
    void MoveCaretPrevStroke();
    void MoveCaretNextWord();
    void MoveCaretPrevWord();
    // The position a page below or above pos (lines summed to the client height).
    CDocPosition PageDownFrom(CDocPosition pos);
    CDocPosition PageUpFrom(CDocPosition pos);
    void ScrollLines(int nLines);
    void UpdateCurrentStrokeMark();
    void CenterOnPlaybackLine();
    void HitTest(CPoint point, CDocPosition& out);
    void DragStep(CPoint point);
    int ClientHeightLogical();
    void ShowStatusText(const CString& text);
    static void Order(CDocPosition& a, CDocPosition& b);
    BOOL FindFromCaret(int bForward, int bCaretAtStartBackward);
    void OnFindNextPrevious(int bForward);
    // The bookmark command at or before pos (pos moves to its line); page -1 and nSlot -1 when none.
    CDocPosition BookmarkCommandPos(CDocPosition& pos, int& nSlot);
    void GoToBookmark(const CDocPosition& pos);

    DECLARE_MESSAGE_MAP()

    // Own members.
    CDocPosition m_posPlayback;
    int m_bDragging = 0;
    CTime32 m_timeIndexEnd;
    int m_nPlaybackSpeed = 50;
    int m_bIndexPlay = 0;
    // The strokes' running times, read once for each document and stroke count.
    const void* m_pTimedDoc = nullptr;
    int m_nTimedStrokeCount = -1;
    bool m_bStrokesTimed = false;
    std::vector<DWORD> m_elapsedOfStroke;
    int m_bShowHeader = 0;
    int m_nPreviewLines = 3;
    int m_nWheelAccumulator = 0;
    std::shared_ptr<CTessMediaThread> m_pMediaThread;
    int m_bCommentColor = 0;
    CPoint m_ptDragLast;
    int m_bShowTimestamps = 0;
    int m_bAutoZoom = 1;
    int m_nWidestLine = 0;
    int m_bAutoWrap = 0;
};
