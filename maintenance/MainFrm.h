#pragma once
// The main frame: its menus, the tool bar and status bar, the placement kept between runs and
// Always on Top.
#include "afx/profile.h"
#include "afxwin.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    // During a long run (LongRun.h) the close waits for its end, which it brings about, and
    // commands other than Exit are not run.
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnViewAlwaysOnTop();
    void OnUpdateViewAlwaysOnTop(CCmdUI* pCmdUI);

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    BOOL m_bAlwaysOnTop = FALSE;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void BuildMenus();
    void RestorePlacement();
};

// The images of the tool bar's buttons (18 by 15 pixels each, side by side), drawn in code.
QImage GlossaristToolBarImages();
