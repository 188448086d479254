#pragma once
// The base main frame of a program that shows a transcript: bookmark mode (kept in the profile)
// and the two hooks a deriving frame fills, its key translation and its transcript view. The
// transcript view asks the application's main window for the bookmark mode while it paints.
#include "TranscriptView.h"
#include "afxwin.h"

class CTranscriptViewFrame : public CFrameWnd, public ITranscriptViewHost
{
    DECLARE_DYNCREATE(CTranscriptViewFrame)
protected:
    CTranscriptViewFrame();

public:
    ~CTranscriptViewFrame() override;

    // The framework's creation, then bookmark mode from "BookmarksWindow"/"BookmarksWindow".
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The base creates no view: the deriving frame makes its own. The bookmark pane's window is
    // not part of this frame (m_pBookmarkView stays null), so bookmark mode is a state only.
    BOOL OnCreateClient(CCreateContext* pContext) override;

    // Keys the deriving frame turns into commands for pWnd; the base handles none.
    virtual int TranslateKeystroke(MSG* pMsg, CWnd* pWnd);
    // The frame's transcript view; none in the base.
    virtual CTranscriptView* GetEditWindow();

    // Sets bookmark mode (bActivate: the pane takes the focus when it shows) and lays out.
    void EnableBookmarksMode(int bShow, bool bActivate);
    // Flips bookmark mode, applies it and writes it to the profile.
    void DoBookmarkMode();
    int IsBookmarkMode() const override { return m_bBookmarkMode; }
    COLORREF GetBookmarkGroupColor() const override { return m_crBookmarkGroup; }
    COLORREF GetCurrentBookmarkBgColor() const { return m_crBookmarkGroup; }
    CWnd* GetBookmarkWindow() const { return m_pBookmarkView; }
    int GetBookmarkWidth() const { return 250; }
    // In bookmark mode: the bookmark caret moves to the position.
    void SetBookmarkCaretPos(CDocPosition pos);
    CDocPosition GetBookmarkCaretPos() const { return m_posBookmarkCaret; }
    // Sends the document's views hint 1030 (the bookmark pane repaints) in bookmark mode.
    void UpdateBookmarkView();
    // Printing hides the pane and lays out; restoring shows it again by the mode.
    void SuspendBookmarkView();
    void RestoreBookmarkView();

protected:
    CWnd* m_pBookmarkView = nullptr;
    int m_bBookmarkMode = 0;
    int m_bBookmarkViewCreated = 0;
    CDocPosition m_posBookmarkCaret;
    // Group 0 "Default".
    COLORREF m_crBookmarkGroup = 0x00C8C8C8;
};
