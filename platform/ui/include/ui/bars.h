#pragma once
// Control bars of a frame: the tool bar (command buttons kept up to date by their update
// handlers, with tool tips and fly-by help in the message pane) and the status bar (the message
// pane and the key indicators).
#include "ui/wnd.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <vector>

class QToolBar;
class QLabel;
class CDC;
class CFrameWnd;

constexpr UINT ID_SEPARATOR = 0;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;
constexpr UINT ID_INDICATOR_EXT = 0xE700;
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;
constexpr UINT ID_INDICATOR_OVR = 0xE704;
constexpr UINT ID_INDICATOR_REC = 0xE705;
// The idle text of the message pane ("Ready").
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// Control-bar styles.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD TBSTYLE_FLAT = 0x0800;

// A tool bar resource: the button size in pixels, the command of each button (ID_SEPARATOR
// for a gap) and one image per command, side by side in one strip.
struct CToolBarResource
{
    CSize sizeButton;
    std::vector<UINT> commands;
    QImage images;
};
void AfxRegisterToolBar(UINT nIDResource, const CToolBarResource& resource);

class CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
public:
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    // A tool bar of a frame moves to the frame's side that the alignment bits name (top, left,
    // bottom, right) when they change.
    void SetBarStyle(DWORD dwStyle);
    void EnableDocking(DWORD dwDockStyle);
    // The items of the bar run their update handlers through the frame.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;

protected:
    DWORD m_dwBarStyle = 0;
    DWORD m_dwDockStyle = 0;
};

class CToolBar : public CControlBar
{
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, const RECT& rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // FALSE when no tool bar resource has the id.
    BOOL LoadToolBar(UINT nIDResource);
    int GetCount() const;
    UINT GetItemID(int nIndex) const;
    // The tip of a button: the text after "\n" in the command's string resource.
    CString GetButtonTip(int nIndex) const;
    // Presses a button as the user's click does (enabled buttons only); FALSE when disabled.
    BOOL PressButton(UINT nID);
    BOOL IsButtonEnabled(UINT nID) const;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    QToolBar* GetToolBar() const;

    // Custom-drawn items: the button of nID becomes an item nWidth pixels wide (the bar's button
    // height high) that sends no command and is painted by the caller through a device context
    // (client coordinates of the item). Its tip stays the command string's. FALSE when the bar
    // has no such button.
    using ItemPainter = std::function<void(CDC* pDC, const CRect& rcItem)>;
    BOOL SetItemPainter(UINT nID, int nWidth, ItemPainter painter);
    // Repaints a custom-drawn item.
    void InvalidateItem(UINT nID);
    // The item's rectangle in the bar's coordinates (empty when the bar has no such item).
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    int CommandToIndex(UINT nID) const;
    // Paints on the bar itself after its background and before its items, with the bar's client
    // rectangle; an empty painter removes it.
    void SetBarPainter(ItemPainter painter);
    // The bar's client rectangle (empty without a bar).
    void GetBarClientRect(LPRECT lpRect) const;

private:
    QPointer<QObject> m_pBarPainter;
};

class CStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = 0xE801);
    // ID_SEPARATOR is the message pane; other ids are indicators whose string resource is their
    // text ("CAP", "NUM", "SCRL"); an indicator's update handler shows (enabled) or blanks it.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    UINT GetItemID(int nIndex) const;
    // Text shown in a pane now (the message pane's current message for ID_SEPARATOR).
    CString GetPaneText(int nIndex) const;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    std::vector<UINT> m_ids;
    std::vector<CString> m_texts;
    std::vector<QLabel*> m_labels;
};

// Lock keys as the key indicators show them: VK_CAPITAL, VK_NUMLOCK, VK_SCROLL. Read from the
// X server's keyboard indicators once after each AfxKeyLocksMayHaveChanged (which the key events
// and activations call), else answered from that reading; FALSE where there is no X server.
BOOL AfxIsKeyLockOn(UINT nVirtKey);
void AfxKeyLocksMayHaveChanged();
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
