// A frame that lays out several views itself: the client area between the bars, the layout on
// every resize, accelerators after the frame's own key handling, a tool bar that moves between
// sides, and tool bar items the program paints.
#include "afxwin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT IDR_PANES_BAR = 60301;
constexpr UINT ID_PANES_ONE = 60311;
constexpr UINT ID_PANES_DRAWN = 60312;
constexpr UINT ID_PANES_KEY = 60313;

class CPaneView : public CView
{
public:
    void OnDraw(CDC*) override {}
};

class CPanesFrame : public CFrameWnd
{
public:
    BOOL OnCreateClient(CCreateContext*) override
    {
        EnableOwnPaneLayout();
        for (CPaneView*& v : views) {
            v = new CPaneView;
            if (!v->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
                return FALSE;
            AdoptPaneWindow(v);
        }
        return TRUE;
    }
    // The left view takes two thirds, the right one the rest.
    void RecalcLayout(BOOL bNotify = TRUE) override
    {
        CFrameWnd::RecalcLayout(bNotify);
        ++layouts;
        if (views[1] == nullptr)
            return;
        CRect rc;
        RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rc);
        const int split = rc.left + rc.Width() * 2 / 3;
        views[0]->MoveWindow(rc.left, rc.top, split - rc.left, rc.Height());
        views[1]->MoveWindow(split, rc.top, rc.right - split, rc.Height());
    }
    // Down is the frame's own key; everything else goes on to the accelerators.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DOWN && IsOwnWindowMessage(pMsg)) {
            ++downs;
            return TRUE;
        }
        return CFrameWnd::PreTranslateMessage(pMsg);
    }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nCode == CN_COMMAND && pHandlerInfo == nullptr && (nID == ID_PANES_KEY || nID == ID_PANES_ONE)) {
            commands.push_back(nID);
            return TRUE;
        }
        if (nCode == CN_COMMAND && pHandlerInfo != nullptr && (nID == ID_PANES_KEY || nID == ID_PANES_ONE))
            return TRUE;
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    CPaneView* views[2] = {nullptr, nullptr};
    int layouts = 0;
    int downs = 0;
    std::vector<UINT> commands;
};

CRect Geometry(CWnd* w)
{
    const QRect r = w->GetWidget()->geometry();
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

TEST(OwnPaneLayout, ViewsShareTheClientAreaAndFollowItsSize)
{
    CToolBarResource res;
    res.sizeButton = CSize(16, 15);
    res.commands = {ID_PANES_ONE, ID_PANES_DRAWN};
    res.images = QImage(32, 15, QImage::Format_ARGB32);
    res.images.fill(Qt::gray);
    AfxRegisterToolBar(IDR_PANES_BAR, res);

    auto* frame = new CPanesFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Panes", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame) && bar.LoadToolBar(IDR_PANES_BAR));
    const ACCEL keys[] = {{FVIRTKEY, 'K', static_cast<WORD>(ID_PANES_KEY)}};
    frame->SetAcceleratorsInPreTranslate(TRUE);
    frame->SetAccelerators(keys, 1);

    for (int width : {600, 900}) {
        frame->GetWidget()->resize(width, 400);
        QApplication::processEvents();
        CRect rc;
        frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rc);
        EXPECT_GT(rc.Width(), 0);
        EXPECT_LT(rc.Height(), 400);  // the bar takes its part
        const int split = rc.left + rc.Width() * 2 / 3;
        EXPECT_EQ(Geometry(frame->views[0]), CRect(rc.left, rc.top, split, rc.bottom)) << width;
        EXPECT_EQ(Geometry(frame->views[1]), CRect(split, rc.top, rc.right, rc.bottom)) << width;
    }
    EXPECT_GE(frame->layouts, 2);

    // The bar moves to the left when its style says so, and the area narrows.
    CRect before;
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &before);
    bar.SetBarStyle(CBRS_ALIGN_LEFT | CBRS_TOOLTIPS);
    QApplication::processEvents();
    EXPECT_EQ(frame->GetMainWindow()->toolBarArea(bar.GetToolBar()), Qt::LeftToolBarArea);
    CRect after;
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &after);
    EXPECT_LT(after.Width(), before.Width());
    EXPECT_GT(after.Height(), before.Height());

    // The frame's own key first; a letter then runs its accelerator.
    QWidget* view = frame->views[0]->GetWidget();
    Key(view, Qt::Key_Down);
    Key(view, Qt::Key_K, "k");
    QApplication::processEvents();
    EXPECT_EQ(frame->downs, 1);
    EXPECT_EQ(frame->commands, (std::vector<UINT>{ID_PANES_KEY}));

    // A drawn item paints what the program draws and carries no command.
    ASSERT_TRUE(bar.SetItemPainter(ID_PANES_DRAWN, 40, [](CDC* pDC, const CRect& rc) {
        pDC->FillSolidRect(&rc, RGB(200, 0, 0));
    }));
    QApplication::processEvents();
    const int index = bar.CommandToIndex(ID_PANES_DRAWN);
    ASSERT_EQ(index, 1);
    CRect item;
    bar.GetItemRect(index, &item);
    EXPECT_EQ(item.Width(), 40);
    QWidget* drawn = bar.GetToolBar()->widgetForAction(bar.GetToolBar()->actions().at(index));
    ASSERT_NE(drawn, nullptr);
    const QImage shot = drawn->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(200, 0, 0));
    frame->UpdateCommandUI();
    EXPECT_TRUE(drawn->isEnabled());  // no handler, yet not greyed: it is not a command
    EXPECT_EQ(bar.GetItemID(index), ID_PANES_DRAWN);

    frame->DestroyWindow();
    QApplication::processEvents();
}

}  // namespace
