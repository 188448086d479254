// The base main frame of a program that shows a transcript: owns the bookmark pane beside the
// transcript view, shows or hides it (bookmark mode, kept in the profile), and answers the view's
// questions about bookmark mode and the current bookmark's group colour.
#pragma once

#include "TranscriptView.h"
#include "hfedit/TessRichEditCtrl.h"
#include "afxwin.h"
#include "model/DocPosition.h"

class CTranscriptBookmarkView;

// The pane's control id.
constexpr UINT TESS_IDW_BOOKMARK_VIEW = 59651;

class CTranscriptViewFrame : public CFrameWnd, public ITranscriptViewHost, public ITessKeystrokeTranslator
{
    DECLARE_DYNCREATE(CTranscriptViewFrame)
protected:
    CTranscriptViewFrame();

public:
    ~CTranscriptViewFrame() override;

    // The framework's creation, then bookmark mode from the profile (the pane shown or hidden).
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // Creates the pane. The base creates no main view: a deriving frame creates its views
    // first and then calls this.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    BOOL OnCreateClient(CCreateContext* pContext) override;

    // The deriving frame turns keys into commands for the focused window (the header and
    // footer editor asks it through ITessKeystrokeTranslator); the base takes none.
    BOOL TranslateKeystroke(MSG* pMsg, CWnd* pWnd) override;
    // The transcript view; null in the base, and then nothing here touches a view.
    virtual CTranscriptView* GetEditWindow();

    void EnableBookmarksMode(int bShow, bool bActivate);
    void DoBookmarkMode();
    int IsBookmarkMode() const override { return m_bBookmarkMode; }
    CTranscriptBookmarkView* GetBookmarkWindow() const { return m_pBookmarkView; }
    // The pane's width for the deriving frame's layout.
    int GetBookmarkWidth() const { return 250; }
    COLORREF GetCurrentBookmarkBgColor();
    COLORREF GetBookmarkGroupColor() const override;
    void SetBookmarkCaretPos(CDocPosition pos);
    void UpdateBookmarkView();
    // Printing hides the pane for the length of a job.
    void SuspendBookmarkView();
    void RestoreBookmarkView();

    CTranscriptBookmarkView* m_pBookmarkView = nullptr;
    int m_bBookmarkMode = 0;
    int m_bBookmarkViewCreated = 0;

private:
    LPCREATESTRUCT m_pCreating = nullptr;
};
