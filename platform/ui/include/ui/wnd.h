#pragma once
// CWnd over a Qt widget: window handles, messages (sent, posted from any thread, registered),
// timers by id, commands from controls, control access by id, geometry and placement.
#include "afx.h"
#include "afx/cmdtarget.h"
#include "afx/geometry.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QKeyEvent;
class QPainter;
class QTimer;
class CDC;
class CFont;

struct HWND__;
using HWND = HWND__*;

// The header of a WM_NOTIFY notification (lParam).
struct NMHDR
{
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;
// Common notification codes.
constexpr UINT NM_FIRST = 0u;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12u;

struct HDC__;
using HDC = HDC__*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using LPINT = int*;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// WM_SIZE kinds.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_RESTORE = 0xF120;
constexpr UINT SC_CLOSE = 0xF060;

// Button check states.
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;

// Owner drawing.
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    UINT_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// The 44-byte window placement record stored in settings.
struct WINDOWPLACEMENT
{
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44, "placement record is 44 bytes");

// WM_GETMINMAXINFO: sizes a window may take (window rectangles, frame included).
constexpr UINT WM_GETMINMAXINFO = 0x0024;
struct MINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr int WHEEL_DELTA = 120;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;

// A keyboard message as the message loop hands it to PreTranslateMessage.
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// The state of a key now: the high bit (negative value) while it is down. Knows the Shift,
// Control and Alt keys (VK_SHIFT 0x10, VK_CONTROL 0x11, VK_MENU 0x12).
SHORT GetKeyState(int nVirtKey);
// The virtual key of a Qt key code (0 when it has none); a shifted symbol gives the key that
// types it on the US layout ('6' for "^").
UINT AfxVirtualKeyOfQtKey(int qtKey);
// The virtual key of a physical key from its X key code: the digit row and the punctuation keys,
// with bLetters also the letter keys by their US places; 0 for any other key.
UINT AfxVirtualKeyOfXKeyCode(quint32 nKeyCode, bool bLetters);
// The virtual key that a key event stands for: the physical key where the platform numbers keys
// as X does, else the Qt key code. The character comes in its own WM_CHAR.
UINT AfxVirtualKeyOfKeyEvent(const QKeyEvent* e);

// Scroll bars of a window and their notification codes (LOWORD of WM_HSCROLL/WM_VSCROLL).
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

// A message id unique to the process for a name (names compare without case); 0xC000..0xFFFF.
UINT RegisterWindowMessage(LPCTSTR lpszString);

// Safe from any thread: queues the message to the user-interface thread. FALSE when the window
// is gone; a message whose window is destroyed before it is delivered is dropped.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Idle work (CWinApp::OnIdle) is due after input, a posted message, a window's timer or an
// activation. AfxKickIdle makes it due; AfxTakeIdleDue answers whether it is and clears it.
void AfxKickIdle();
BOOL AfxTakeIdleDue();
// From the user-interface thread: runs the window procedure now; from another thread: waits
// until the user-interface thread has run it. 0 when the window is gone.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);
class CWnd;
// Runs one message through pWnd->WindowProc; every message the framework delivers (sent, posted,
// timers, input, paint, control notifications, menu and accelerator commands) comes this way. A
// framework exception that escapes a handler is reported through the message-box service with
// its text (a CUserException silently: the user has been told), the message counts as handled
// and the program goes on.
LRESULT AfxCallWndProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The virtual screen (all monitors).
CRect AfxGetVirtualScreenRect();
// TRUE when left and top are not negative and the rectangle ends left of the right edge and
// above the bottom edge of the virtual screen.
BOOL AfxFitsVirtualScreen(const RECT& rc);
// Pulls a rectangle inside the virtual screen: a negative left or top becomes 0 (size kept),
// the size is capped to the screen, and a rectangle past the right or bottom edge is moved back.
CRect AfxClampToVirtualScreen(const RECT& rc);
// The work area (the screen less panels and docks) of the screen holding most of the rectangle,
// else of the primary screen.
CRect AfxGetWorkArea(const RECT& rc);
// A window rectangle pulled inside that work area: the size capped to it, then moved in.
CRect AfxFitToWorkArea(const RECT& rc);
// What the frame of a top-level window adds to its client area, width and height; before the
// window manager framed the window, the frame it is expected to get.
CSize AfxWindowFrameSize(const QWidget* pWindow);
// The window a dialog or message box belongs to when its code names none: the dialog running
// modally, else the active window, else the main window (visible windows only); nullptr when
// there is none. except is never the answer (the dialog being made).
QWidget* AfxDefaultOwnerWidget(const QWidget* except = nullptr);

class CWnd : public CCmdTarget
{
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    QWidget* GetWidget() const { return m_widget.data(); }
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromWidget(QWidget* pWidget);

    // Takes over a widget (created elsewhere) as this window.
    BOOL Attach(QWidget* pWidget);
    QWidget* Detach();
    // A plain child window.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID);
    // Binds the control nID of pParent to this object (its messages then come here first).
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    virtual BOOL DestroyWindow();
    // Opens the clipboard for this window (ui/clipboard.h).
    BOOL OpenClipboard();

    // Messages. Worker threads keep the handle and use ::PostMessage(hWnd, ...): the object
    // itself may go away on the user-interface thread at any time.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: control notifications and commands by id. A control's notification goes to
    // the control's own object first (OnChildNotify), then to this window's table.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: the same for notifications with an NMHDR; *pResult is the message's result.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notification of this control that its parent hands back to it (ON_CONTROL_REFLECT,
    // ON_NOTIFY_REFLECT): TRUE when the parent is not to handle it too. Reached the same way
    // however the control was attached (Create, SubclassDlgItem, DDX_Control).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    LRESULT Default();
    // Keyboard messages and mouse-button presses pass every window of ours from the focused one up to the top before the
    // focused control sees them (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_CHAR); TRUE consumes.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Timers: WM_TIMER with the id every nElapse ms until KillTimer. Setting a running id restarts it.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Text.
    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    int GetWindowText(LPTSTR lpszString, int nMaxCount) const;
    int GetWindowTextLength() const;

    // Geometry (screen coordinates for window rectangles, parent client coordinates for moves).
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // pWndInsertAfter &wndTopMost puts a top-level window in the band above the others,
    // &wndNoTopMost takes it out; other values leave the band as it is.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;
    // TRUE while the window stays in the topmost band.
    BOOL IsTopMost() const;
    // Files dropped on the window arrive as OnDropFiles (frames open them).
    void DragAcceptFiles(BOOL bAccept = TRUE);
    void ScreenToClient(LPPOINT lpPoint) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPRECT lpRect) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);

    // State.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    void RedrawWindow() { Invalidate(); UpdateWindow(); }
    DWORD GetStyle() const { return m_dwStyle; }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const { return m_pFont; }

    // Family.
    CWnd* GetParent() const;
    CWnd* GetOwner() const { return GetParent(); }
    int GetDlgCtrlID() const { return m_nID; }
    int SetDlgCtrlID(int nID);
    CWnd* GetDlgItem(int nID) const;
    CWnd* GetTopLevelParent() const;

    // Controls by id.
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Through the message-box service; the caption defaults to the program's title.
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Drawing outside a paint: inside this window's paint it draws on the window, elsewhere
    // into a scratch bitmap of the window's size (measuring works, nothing shows).
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);

    // The window's own scroll bars (windows of ours created with WS_VSCROLL / WS_HSCROLL). As
    // with the system's, a bar moves only when the program sets its position; the user's
    // actions arrive as WM_VSCROLL / WM_HSCROLL.
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    QWidget* GetScrollBarWidget(int nBar) const;

    // Handlers the window procedure calls.
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnPaint();
    virtual void OnSize(UINT nType, int cx, int cy);
    // Before a resizable window is shown and whenever it is resized: the sizes it may take.
    virtual void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    virtual void OnMove(int x, int y);
    virtual void OnClose();
    virtual void OnDestroy();
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    // The context menu request (right button, or the menu key): pos in screen coordinates,
    // (-1, -1) from the keyboard.
    virtual void OnContextMenu(CWnd* pWnd, CPoint pos);
    // WM_SYSCOMMAND: SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE and SC_CLOSE act on the window.
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    // zDelta: multiples of WHEEL_DELTA, positive away from the user; pt in screen coordinates.
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // Called once the window is gone (frames and views delete themselves here).
    virtual void PostNcDestroy();

    // The painter of the paint in progress (the host widget sets it), or nullptr.
    QPainter* GetPaintPainter() const { return m_pPaintPainter; }

    // Window-layer internals used by the host widgets and controls.
    void AfxSetPaintPainter(QPainter* p) { m_pPaintPainter = p; }
    void AfxSetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    void AfxSetID(int nID) { m_nID = nID; }
    void AfxAdoptChild(std::unique_ptr<CWnd> pChild);
    void AfxWidgetGone();
    BOOL AfxIsDestroying() const { return m_bDestroying; }

protected:
    // Binds this object to its widget and gives it a handle.
    void AttachWidget(QWidget* pWidget);
    // The wrapper class for an unclaimed child control.
    static std::unique_ptr<CWnd> MakeWrapperFor(QWidget* pWidget);

    QPointer<QWidget> m_widget;
    DWORD m_dwStyle = 0;
    int m_nID = 0;
    CFont* m_pFont = nullptr;
    BOOL m_bOwnsWidget = FALSE;
    BOOL m_bDestroying = FALSE;

private:
    // The placement markers wndTopMost and wndNoTopMost: no window, no message pump.
    struct SentinelTag {};
    explicit CWnd(SentinelTag) {}
    // Stops and frees this object's timers while its widget lives on without it.
    void ReleaseTimers();

    QPainter* m_pPaintPainter = nullptr;
    std::map<UINT_PTR, QTimer*> m_timers;
    std::vector<std::unique_ptr<CWnd>> m_children;  // wrappers of unclaimed controls
    QMetaObject::Connection m_destroyedConnection;
};

// Host widget for windows of our own: forwards paint, timers, size, move, close, keys and mice
// to the CWnd.
class QScrollBar;
class CAfxHostWidget : public QWidget
{
public:
    explicit CAfxHostWidget(CWnd* pWnd, QWidget* parent = nullptr);
    void AfxRelease() { m_pWnd = nullptr; }
    // The window's scroll bar (made on first use), docked at the right or bottom edge.
    QScrollBar* Bar(int nBar, bool create);
    // The area not covered by visible scroll bars.
    QRect ClientArea() const;
    void LayoutBars();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    CWnd* m_pWnd;
    QScrollBar* m_bars[2] = {nullptr, nullptr};
};

// Shared event forwarding of the host widgets (frames, dialogs, views); FALSE when not handled.
bool AfxForwardEvent(CWnd* pWnd, QWidget* pWidget, QEvent* e);
