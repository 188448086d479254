#pragma once
// The trainer's main frame: three views on the one lesson document (the browser or the theory
// view on the left, the practice column on the right, laid out by the frame itself), the tool
// bar, a status bar that stays hidden, the key translation and accelerators, command routing,
// the window placement kept between runs, Always On Top and the programs and documents started
// from it.
#include "FtpOpenDlg.h"
#include "TranscriptViewFrame.h"
#include "afx/profile.h"
#include "afxwin.h"
#include "catalogue/StenoStreamManager.h"
#include "stroke/Stroke.h"
#include "WaveVisualizationHandler.h"

#include <atomic>

#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>

class CTranscriptBrowserView;
class CCorvanaStenoView;
class CPracticeStenoView;
class CHalvetteDoc;
class CStenoStream;
class CMixer;

namespace wrenfield {

class CMainFrame : public CTranscriptViewFrame, public ILessonHost
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnCreateClient(CCreateContext* pContext) override;
    void OnClose() override;
    void OnDestroy() override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL TranslateKeystroke(MSG* pMsg, CWnd* pWnd) override;
    CTranscriptView* GetEditWindow() override;
    virtual int GetPracticeColumnWidth();
    // Own handlers, then the families' registered commands, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CHalvetteDoc* GetHalvetteDoc() const;
    CTranscriptBrowserView* GetBrowserView() const { return m_pBrowserView; }
    CCorvanaStenoView* GetTheoryView() const { return m_pTheoryView; }
    CPracticeStenoView* GetPracticeView() const { return m_pPracticeView; }
    // The ends of lesson downloads (download-all, or one lesson) this window has handled.
    int GetDownloadEndsHandled() const { return m_nDownloadEnds; }

    // Showing the views.
    void ShowBrowser();
    void ShowTheory(int bTranslations);
    void TogglePractice();
    int CountShownPanes() const;
    void OnToggleViews();
    void ToggleFocusTheory();
    void ActivateEditWindow();
    void OnToggleFocus();
    void OnBookmarkMode();
    void RestoreViewsAfterPreview();

    void OnAlwaysOnTop();
    void OnToggleToolBarPosition();
    void OnCorvanaDictionary();
    void OnQuickStartGuide();
    void LaunchExhibits();
    void OnOpenNextFile();
    void OnOpenPreviousFile();
    void OnAutoReplay();
    // What Save User Outlines does once its options are chosen: the practice strokes saved with
    // the extension ("rtf" or "stn") and, with bClear, cleared from the practice view, but only
    // after a file was written. TRUE when one was.
    BOOL SaveUserOutlines(const CString& strExtension, BOOL bClear);
    void ReadTonelockOptions();
    void WriteTonelockOptions();
    void ReadPauseStroke();
    void SavePauseStroke();

    // The lesson picker's host: a lesson opened as a document, the local lesson file dialog.
    BOOL OpenLessonFile(const CString& strPath) override;
    void BrowseForLesson() override;
    // The download manager's progress: the finished lesson list starts automatic download.
    LRESULT OnFtpProgress(WPARAM wParam, LPARAM lParam);

    // The queries of the theory view that the browser asks through the frame.
    BOOL CanReadComments();

    // Realtime practice (RealtimePractice.cpp): the steno source polled on timer 85.
    void StartRealtime();
    void StopRealtime();
    BOOL IsRealtimeOpen() const;
    void PollWriter();
    void OnRealtimeStroke(const CStroke& stroke);
    void OnStenoSource();
    void OnTimer(UINT_PTR nIDEvent) override;
    // A stroke queued by the source wakes the frame at once: a waiter thread posts
    // WM_WREN_STROKE_READY; the 250 ms poll stays as the fallback.
    LRESULT OnStrokeReady(WPARAM, LPARAM);
    // Once, when the open source has ended or failed: the reason, realtime closed and offered again.
    void OnRealtimeEnded(int nCode);
    // Makes the source of a writer type: the stream manager's when empty.
    std::function<CStenoStream*(long)> m_pfnNewStream;

    // The compact view (CompactView.cpp).
    void OnCompactView();
    void DestroyCompactView();

    // Audio speed, level and volume (AudioSpeedLevel.cpp).
    void AttachMediaThread(CTessMediaThread* pThread);
    void ResetPlaybackSpeed();
    void OnAudioFaster();
    void OnAudioSlower();
    void VolumeUp();
    void VolumeDown();
    // The volume popup (VolumePopup.cpp): shown for kVolumePopupTime ms after each volume step.
    static constexpr UINT_PTR kVolumePopupTimer = 102;
    static constexpr UINT kVolumePopupTime = 1300;
    void ShowVolumePopup(int nFirst, int nSecond);
    void DestroyVolumePopup();
    void OnVolumePopupTimer();
    // The trainer's volume and the default output's on a 0 to 100 scale.
    void ShowVolumeLevels();
    // From the media threads: the latest level and whether the meter shows.
    void SetAudioLevel(int nLevel);
    void SetMeterOn(int bOn);
    LRESULT OnAudioLevel(WPARAM, LPARAM);
    void DrawSpeedDisplay(CDC* pDC, const CRect& rcItem);
    void DrawLevelMeter(CDC* pDC, const CRect& rcItem);
    // The logo (ToolBarLogo.cpp): drawn on the bar right of the meter, only with the bar at the top.
    void LoadLogo();
    BOOL DrawLogo(CDC* pDC, const CRect& rcDrawn);
    CImageList m_logoImages;
    int m_nLogoWidth = 0;
    CWaveVisualizationHandler m_levelHandler;

    CTranscriptBrowserView* m_pBrowserView = nullptr;
    CWnd* m_pGlossaryDlg = nullptr;
    CWnd* m_pVolumeDlg = nullptr;
    CPracticeStenoView* m_pPracticeView = nullptr;
    int m_bPracticeShown = 0;
    int m_bPracticeCreated = 0;
    CWnd* m_pCompactView = nullptr;
    CCorvanaStenoView* m_pTheoryView = nullptr;
    int m_bTheoryShown = 0;
    int m_bTheoryCreated = 0;
    int m_bBrowserShown = 1;
    int m_bAlwaysOnTop = 0;
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CStenoStreamManager m_streamManager;
    CStenoStream* m_pStream = nullptr;
    std::atomic<int> m_nLevel{0};
    std::atomic<int> m_bMeterOn{0};
    CStroke m_pauseStroke;
    short m_nStenoLayout = 0;
    int m_nRepeatTime = 3;
    int m_bResetReplay = 0;
    int m_bResetSpeed = 1;
    int m_bAutoReplay = 1;
    int m_bAutoPlay = 0;
    int m_bScrollCaret = 1;
    int m_nStrokeMilliseconds = 400;
    int m_bToolBarTop = 0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void BuildMenus();
    void RestorePlacement();
    void SavePlacement();
    void ApplyToolBarStyle();
    void ShowPane(CWnd* pView, int bShown);
    void WriteShownFlags();
    // The active view becomes pView, gets the focus and repaints.
    void Activate(CView* pView);
    void SetUpdate(UINT nID, CCmdUI* pCmdUI);

    void StartStrokeWaiter();
    void StopStrokeWaiter();
    std::thread m_strokeWaiter;
    std::mutex m_waiterMutex;
    std::condition_variable m_waiterWake;
    bool m_bWaiterStop = false;
    bool m_bStrokePosted = false;
    int m_bDownloadFailureTold = 0;
    int m_bDownloadRunning = 0;
    int m_nDownloadEnds = 0;

    int m_bInToggleFocusTheory = 0;
    int m_bTheoryShownForVisit = -1;  // -1: not decided yet
};

// The images of the tool bar's buttons, drawn in code (one 16 by 15 cell a button).
QImage WrenfieldToolBarImages();
// The tool bar's logo on the light grey 0xC0C0C0 that its mask leaves out.
QImage WrenfieldLogoImage();

}  // namespace wrenfield

using wrenfield::CMainFrame;
