#pragma once
// The theory view: the lesson's raw strokes, each stroke group beside the text it produced, the
// instructor's comments and spoken explanations (the pane "Steno"). Strokes are not edited here.
#include "TranscriptRawStenoView.h"
#include "steno/Steno.h"
#include "time/Time32.h"
#include "tran/TranFlags.h"

#include <memory>

class CTessMediaThread;
class CExportSound;

// Commands of the theory view.
constexpr UINT ID_THEORY_NEXT_COMMENT = 33831;
constexpr UINT ID_THEORY_MAKE_WEB_PAGE = 33918;
constexpr UINT ID_THEORY_MAKE_WEB_PAGE_COMMENTS = 33920;
// The explanation player's status reports.
constexpr UINT WM_THEORY_MEDIA_STATUS = 0x843A;

class CCorvanaStenoView : public CTranscriptRawStenoView
{
    DECLARE_DYNCREATE(CCorvanaStenoView)
public:
    CCorvanaStenoView();
    ~CCorvanaStenoView() override;

    // Instructor mode.
    void SetAdminMode(int bAdmin) { m_bAdminMode = bAdmin; }
    int IsAdminMode() const { return m_bAdminMode; }
    // Whether translations are shown beside the strokes (set by the frame when it shows the view).
    void SetShowTranslations(int bShow) { m_bShowTranslations = bShow; }
    int GetShowTranslations() const { return m_bShowTranslations; }

    // The export notices; each toggle writes both to "StenoWindow".
    int GetShowExportMessage() const { return m_bShowExportMessage; }
    int GetPlayExportSound() const { return m_bPlayExportSound; }
    void SetShowExportMessage(int bShow) { m_bShowExportMessage = bShow; }
    void SetPlayExportSound(int bPlay) { m_bPlayExportSound = bPlay; }
    void ToggleShowExportMessage();
    void TogglePlayExportSound();
    void SaveExportFlags();
    // Opens the lessons folder with the desktop's file manager.
    void OpenExportFolder();

    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void SetStrokeTextColor(CDC* pDC, int i) override;

    // ---- pairing of strokes with the lesson text ----
    // Writes each raw stroke's group (linked up .. linked down) and, on a group's last stroke,
    // the text the group produced.
    void PairStrokesWithText();
    // Raw index of the first / last stroke of a text link (steno-track first and count); -1 when
    // the link lies outside the raw track.
    int FirstRawOfLink(int nFirst, int nCount);
    int LastRawOfLink(int nFirst, int nCount);
    static CString CleanTranslation(CString strText);
    // The audio-comment flag of every stroke from whether its explanation file exists.
    void ScanExplanations();

    // ---- groups (of the raw current stroke) ----
    CString GetGroupTranslation();
    CTranFlags GetGroupFlags();
    CSteno GetGroupSteno();
    BOOL HasGroupComment(int i);
    BOOL IsGroupStart(int i);
    // The time stamp of the raw selection start, now when out of range.
    CTime32 GetSelectionTime();
    BOOL IsCurrentInTrack();
    int GetRawCurrent() const { return m_nRawCurrent; }
    // Makes stroke i current, start, end and time stroke.
    void SetRawCurrent(int i);
    short GetStenoLayout() const { return m_nStenoLayout; }

    // ---- comments and explanations ----
    void NextCommentOrExplanation();
    BOOL CanReadComments();
    void OnReadComments();
    // The explanation file of raw stroke i beside the lesson.
    CString GetExplanationPath(int i);
    void OnPlayExplanation();
    void OnRecordExplanation();
    BOOL CanPlayExplanation();
    // From the comments dialog, on the stroke it shows.
    void TogglePlayExplanation(int i);
    void ToggleRecordExplanation(int i);
    void DeleteExplanation(int i);
    CTessMediaThread* GetExplanationPlayer() const { return m_pPlayer.get(); }

    // Neighbouring lessons, only while Ctrl is held.
    virtual void OpenPreviousLesson();
    virtual void OpenNextLesson();
    // Strokes are not edited here.
    virtual BOOL CanEditOutline() { return FALSE; }
    virtual BOOL CanInsertOutline() { return FALSE; }

    // ---- outline export and web page ----
    void ExportOutline();
    BOOL AddOutlineToUserDictionary();
    CString GetExportStatusText() const { return m_strExportStatus; }
    int GetExportStatusStroke() const { return m_nExportStatusStroke; }
    // The lesson as an HTML page beside it, then opened; the style sheet when missing.
    BOOL ExportHtml(BOOL bWithComments);
    BOOL ExportHtmlStyleSheet();

    // The stroke colour: blue for a group with a comment.
    COLORREF GetStrokeTextColor(int i);

    // Raw records of the lesson, written back at once.
    CDocTranInfo GetTranInfo(int i);
    void SetTranInfo(int i, CDocTranInfo& info);

protected:
    BOOL ValidRaw(int i);
    int GetRawCount();
    // Text before a period-and-capital group on a period stroke and an asterisk stroke.
    void JoinPeriodStrokes(CString& strText, int nLast);
    // The stroke play and record act on: the stroke itself, or the group's stroke with an
    // explanation, else its first stroke.
    int ExplanationTarget(int i);
    // 0 play, 1 record.
    BOOL PreparePlayer(int i, int nMode);
    void DestroyPlayer();
    // The recording tried has ended (or did not start): the stroke is marked when the file holds
    // sound (its length in ms as the recording left it), and a file the try made that holds
    // none is deleted.
    void FinishRecording(long nRecordedMs);
    // The player's failures and warnings, told once for each try of play or record.
    void NotifyMediaError(int nError);
    void ShowMediaNotice(const CString& text);
    void ShowStatusText(const CString& text);

    void OnDestroy() override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    LRESULT OnMediaStatus(WPARAM wParam, LPARAM lParam);
    void OnNextComment() { NextCommentOrExplanation(); }
    void OnExportOutlineCmd() { ExportOutline(); }
    void OnCaretLeft() { OpenPreviousLesson(); }
    void OnCaretRight() { OpenNextLesson(); }
    void OnMakeWebPage();
    void OnMakeWebPageComments();
    void OnUpdateInTrack(CCmdUI* pCmdUI);
    void OnUpdatePlayExplanation(CCmdUI* pCmdUI);
    void OnUpdateRecordExplanation(CCmdUI* pCmdUI);
    void OnUpdateReadComments(CCmdUI* pCmdUI);

    int m_bAdminMode = 0;
    int m_bShowTranslations = 1;
    std::shared_ptr<CTessMediaThread> m_pPlayer;
    int m_nMediaTry = 0;           // what the player was last asked: 0 play, 1 record
    int m_nRecordTarget = -1;      // the stroke of the recording being made, -1 when none
    BOOL m_bRecordCreatedFile = FALSE;  // its file did not exist before the try
    BOOL m_bRecordStarted = FALSE;      // the player said it records
    CString m_strLastMediaNotice;
    std::unique_ptr<CExportSound> m_pExportSound;
    CString m_strExportStatus;
    int m_nExportStatusStroke = -1;
    int m_bShowExportMessage = 1;
    int m_bPlayExportSound = 1;

    DECLARE_MESSAGE_MAP()
};
