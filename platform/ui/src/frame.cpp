/*
 * Carries the document, view and frame classes on Qt widgets, from opening a file to running
 * commands and closing the window. A template's OpenDocumentFile makes the document and its frame,
 * the frame makes the view from the create context, and InitialUpdateFrame then fills and shows
 * them. Commands from menus, shortcuts and tool bars reach the frame, which offers them to the
 * active view, that view's document, itself and last the application. The application object and
 * the list of templates are shared through two globals, which the document hooks use too. Frames
 * and views delete themselves once their windows are gone.
 */
#include "ui/frame.h"
#include "ui/bars.h"
#include "ui/dialog.h"
#include "ui/print.h"
#include "ui/qtui.h"
#include "ui/text.h"

#include "afx/profile.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QResizeEvent>
#include <QStatusBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Set by the CWinApp constructor and cleared by the destructor of the same object, so code that
// may run outside that span tests it for null.
CWinApp* g_pApp = nullptr;
// The live templates, entered by their constructor and taken out by their destructor; the list
// does not own them.
std::vector<CDocTemplate*> g_templates;

CFrameWnd* FrameOfView(CView* pView)
{
    return pView ? pView->GetParentFrame() : nullptr;
}

void HookUpdateView(CView* pView, CView* pSender, LPARAM lHint, CObject* pHint)
{
    pView->OnUpdate(pSender, lHint, pHint);
}

// Collects the frames in view order, one entry per frame: two views in one frame and a third in
// another give two frames. Views without a frame are passed over.
std::vector<CFrameWnd*> FramesOf(CDocument* pDoc)
{
    std::vector<CFrameWnd*> frames;
    POSITION pos = pDoc->GetFirstViewPosition();
    while (pos) {
        CFrameWnd* f = FrameOfView(pDoc->GetNextView(pos));
        if (f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    }
    return frames;
}

void HookTitleChanged(CDocument* pDoc)
{
    for (CFrameWnd* f : FramesOf(pDoc))
        f->OnUpdateFrameTitle(TRUE);
}

// The list of frames is complete before the first one is destroyed. Destroying a frame makes its
// views leave the document, which would upset a walk over the document's views.
void HookCloseFrames(CDocument* pDoc)
{
    for (CFrameWnd* f : FramesOf(pDoc))
        f->DestroyWindow();
}

// The document does not say which template holds it, so all of them are told; CSingleDocTemplate
// ignores a document that is not its own.
void HookDocumentGone(CDocument* pDoc)
{
    for (CDocTemplate* t : g_templates)
        t->RemoveDocument(pDoc);
}

void HookAddToRecentFileList(LPCTSTR lpszPathName)
{
    if (g_pApp)
        g_pApp->AddToRecentFileList(lpszPathName);
}

// The constructor of one static object registers the hooks while the program's statics are
// initialized. Document code then reaches views, frames, templates and the application through
// these pointers alone.
struct HookInstaller
{
    HookInstaller()
    {
        AFX_DOCUMENT_HOOKS hooks;
        hooks.pfnUpdateView = &HookUpdateView;
        hooks.pfnTitleChanged = &HookTitleChanged;
        hooks.pfnCloseFrames = &HookCloseFrames;
        hooks.pfnDocumentGone = &HookDocumentGone;
        hooks.pfnAddToRecentFileList = &HookAddToRecentFileList;
        AfxSetDocumentHooks(hooks);
    }
} g_hookInstaller;

// Enables, checks and renames a menu action.
class CActionCmdUI : public CCmdUI
{
public:
    explicit CActionCmdUI(QAction* a) : m_action(a) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_action->setEnabled(bOn != FALSE);
    }
    void SetCheck(int nCheck) override
    {
        // An action has to be checkable before it can show a check. Any nonzero state, such as 2,
        // shows as a plain check.
        m_action->setCheckable(true);
        m_action->setChecked(nCheck != 0);
    }
    void SetText(LPCTSTR lpszText) override { m_action->setText(ToQt(lpszText ? lpszText : "")); }

private:
    QAction* m_action;
};

// Records the state an update handler gives (for accelerators).
class CStateCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        enabled = bOn;
    }
    // Stays TRUE unless the update calls Enable with FALSE, so a handler that says nothing about
    // the state leaves the command usable.
    BOOL enabled = TRUE;
};

// Letters, digits and function keys run without gaps in both key sets, so an offset maps them: 'C'
// is 2 past 'A' and gives Qt::Key_A + 2. The result 0 means there is no mapping, and
// SetAccelerators makes no shortcut for such a key.
int QtKeyOf(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

}  // namespace

CWinApp* AfxGetApp()
{
    return g_pApp;
}

// Null before there is an application, before it has a main window, and again once the main frame
// is destroyed.
CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

// ---- menus ------------------------------------------------------------------------------------

namespace {

bool IsRecentFileAction(QAction* a)
{
    const QVariant id = a->property("afxID");
    return id.isValid() && id.toUInt() >= ID_FILE_MRU_FIRST && id.toUInt() <= ID_FILE_MRU_LAST;
}

// The menu's recent-file items stand for the application's list: one item per path, or a
// disabled "Recent File" while the list is empty. The items are updated in place: an open menu
// keeps its actions (the lit item, the keyboard's place in it) while idle updates run.
void ExpandRecentFiles(QMenu* pMenu)
{
    const QList<QAction*> actions = pMenu->actions();
    std::vector<QAction*> items;
    QAction* before = nullptr;
    // Finds the first unbroken run of recent-file items and the action right behind it, which is
    // where new items are inserted. If the run ends the menu, before stays null and insertAction
    // appends.
    for (int i = 0; i < actions.size(); ++i) {
        if (IsRecentFileAction(actions[i])) {
            items.push_back(actions[i]);
        } else if (!items.empty()) {
            before = actions[i];
            break;
        }
    }
    if (items.empty())
        return;
    CRecentFileList* list = g_pApp ? g_pApp->m_pRecentFileList : nullptr;
    // Capped at the size of the ID range, so an item's ID cannot run into the commands that
    // follow.
    const int n = list ? std::min<int>(list->GetSize(), static_cast<int>(ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1)) : 0;
    struct Wanted
    {
        QString text;
        UINT id;
    };
    std::vector<Wanted> wanted;
    // An empty list still wants one item. The run is found by its IDs, so a menu left without any
    // would have no place to put the paths that come later.
    if (n == 0)
        wanted.push_back({QStringLiteral("Recent File"), ID_FILE_MRU_FILE1});
    for (int i = 0; i < n; ++i)
        wanted.push_back({ToQt(list->GetMenuText(i)), ID_FILE_MRU_FIRST + static_cast<UINT>(i)});
    // Slot i reuses the item already there or gets a new one. With one item and three paths, the
    // first is rewritten and two are inserted in front of the same action, which keeps them in
    // list order.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        QAction* a = i < items.size() ? items[i] : nullptr;
        if (a == nullptr) {
            a = new QAction(pMenu);
            pMenu->insertAction(before, a);
        }
        if (a->text() != wanted[i].text)
            a->setText(wanted[i].text);
        if (a->property("afxID").toUInt() != wanted[i].id)
            a->setProperty("afxID", static_cast<uint>(wanted[i].id));
        // Only disabling is done here. Once the list has paths, OnUpdateRecentFileMenu enables the
        // item again in the update pass that follows.
        if (n == 0 && a->isEnabled())
            a->setEnabled(false);
    }
    // Surplus items leave the menu at once but are deleted later from the event loop, since the
    // menu may be open and still busy with them.
    for (std::size_t i = wanted.size(); i < items.size(); ++i) {
        pMenu->removeAction(items[i]);
        items[i]->deleteLater();
    }
}

}  // namespace

// Runs the update handlers for the actions of a menu or tool bar. Submenus go through
// AfxUpdateMenuCommands, which calls back here, so a whole menu tree is covered by one call.
void AfxUpdateActionCommands(QWidget* pOwner, CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (pOwner == nullptr || pTarget == nullptr)
        return;
    // Counts only the items that are updated: separators, submenus and drawn items do not use up
    // an index.
    int index = 0;
    for (QAction* a : pOwner->actions()) {
        if (a->menu()) {
            AfxUpdateMenuCommands(a->menu(), pTarget, bDisableIfNoHandler);
            continue;
        }
        const QVariant id = a->property("afxID");
        // A tool bar item drawn by the program has no command to update.
        if (!id.isValid() || a->property("afxDrawn").toBool())
            continue;
        CActionCmdUI ui(a);
        ui.m_nID = id.toUInt();
        ui.m_nIndex = static_cast<UINT>(index++);
        ui.DoUpdate(pTarget, bDisableIfNoHandler);
    }
}

void AfxUpdateMenuCommands(QMenu* pMenu, CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (pMenu == nullptr || pTarget == nullptr)
        return;
    // Has to come first, so that items just added or renumbered are updated in the same pass.
    ExpandRecentFiles(pMenu);
    AfxUpdateActionCommands(pMenu, pTarget, bDisableIfNoHandler);
}

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    delete m_menu;
}

// One popup per object: a second call fails and leaves the first menu alone. The other methods
// report failure or nothing while there is no popup.
BOOL CMenu::CreatePopupMenu()
{
    if (m_menu)
        return FALSE;
    m_menu = new QMenu;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    if (!m_menu)
        return FALSE;
    // Tested before the other flags, so a separator's ID and text are ignored.
    if (nFlags & MF_SEPARATOR) {
        m_menu->addSeparator();
        return TRUE;
    }
    QString text = ToQt(lpszNewItem ? lpszNewItem : "");
    text.replace(QLatin1Char('\t'), QStringLiteral("\t"));
    if (nFlags & MF_POPUP) {
        // With MF_POPUP the ID argument holds a CMenu pointer. Qt's addMenu does not take
        // ownership, so that object has to live as long as the submenu is to appear.
        auto* sub = reinterpret_cast<CMenu*>(nIDNewItem);
        if (sub == nullptr || sub->m_menu == nullptr)
            return FALSE;
        sub->m_menu->setTitle(text);
        m_menu->addMenu(sub->m_menu);
        return TRUE;
    }
    QAction* a = m_menu->addAction(text);
    a->setProperty("afxID", static_cast<uint>(nIDNewItem));
    a->setEnabled((nFlags & (MF_GRAYED | MF_DISABLED)) == 0);
    if (nFlags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return TRUE;
}

UINT CMenu::GetMenuItemCount() const
{
    return m_menu ? static_cast<UINT>(m_menu->actions().size()) : 0;
}

// A position out of range and a separator both give 0, the latter because it carries no afxID. A
// submenu gives -1 as an unsigned value, so compare with static_cast<UINT>(-1).
UINT CMenu::GetMenuItemID(int nPos) const
{
    if (!m_menu || nPos < 0 || nPos >= m_menu->actions().size())
        return 0;
    QAction* a = m_menu->actions().at(nPos);
    if (a->menu())
        return static_cast<UINT>(-1);
    return a->property("afxID").toUInt();
}

QAction* CMenu::FindAction(UINT nID) const
{
    if (!m_menu)
        return nullptr;
    // Looks first among the actions the menu owns as Qt children, at any depth, then among those
    // that are only listed in it. The isValid test matters for ID 0, which would otherwise match a
    // separator.
    for (QAction* a : m_menu->findChildren<QAction*>())
        if (a->property("afxID").isValid() && a->property("afxID").toUInt() == nID)
            return a;
    for (QAction* a : m_menu->actions())
        if (a->property("afxID").isValid() && a->property("afxID").toUInt() == nID)
            return a;
    return nullptr;
}

// Returns the state before the change, 0 or MF_GRAYED, or -1 if the item does not exist. A later
// update pass may set the item differently.
BOOL CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    QAction* a = FindAction(nIDEnableItem);
    if (!a)
        return static_cast<BOOL>(-1);
    const BOOL was = a->isEnabled() ? 0 : MF_GRAYED;
    a->setEnabled((nEnable & (MF_GRAYED | MF_DISABLED)) == 0);
    return was;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    QAction* a = FindAction(nIDCheckItem);
    if (!a)
        return static_cast<UINT>(-1);
    // Read before the item is changed, because the caller gets the earlier state back.
    const UINT was = a->isChecked() ? MF_CHECKED : 0;
    a->setCheckable(true);
    a->setChecked((nCheck & MF_CHECKED) != 0);
    return was;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    if (!m_menu)
        return FALSE;
    // A dialog's own menu is not a frame's: an item without a handler there stays enabled (the
    // dialog acts on the command it gets back), update handlers still run.
    AfxUpdateMenuCommands(m_menu, pWnd, dynamic_cast<CDialog*>(pWnd) == nullptr);
    // Blocks until the menu closes; the result is null when the user dismisses it without a
    // choice.
    QAction* chosen = m_menu->exec(QPoint(x, y));
    if (chosen == nullptr || !chosen->property("afxID").isValid())
        return 0;
    const UINT id = chosen->property("afxID").toUInt();
    // The caller either gets the ID to act on itself or has the command posted to pWnd, not both.
    // A posted command runs only after this call has returned to the message loop.
    if (nFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(id);
    if (pWnd)
        pWnd->PostMessage(WM_COMMAND, id, 0);
    return TRUE;
}

// ---- the frame's window -------------------------------------------------------------------

// The client area of a frame that lays out its views itself: every resize runs the frame's
// RecalcLayout (the frame is looked up by handle, so a frame being destroyed is left alone).
class CAfxClientArea : public QWidget
{
public:
    CAfxClientArea(HWND hFrame, QWidget* parent) : QWidget(parent), m_hFrame(hFrame) {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_hFrame)))
            f->RecalcLayout();
    }

private:
    HWND m_hFrame;
};

// The top-level Qt window of a frame. It holds a bare pointer to the frame, which
// CFrameWnd::OnDestroy clears because the widget may outlive the frame object.
class CAfxFrameWidget : public QMainWindow
{
public:
    explicit CAfxFrameWidget(CFrameWnd* pFrame) : m_pFrame(pFrame) {}
    void AfxRelease() { m_pFrame = nullptr; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Close && m_pFrame) {
            // Qt must not close the window by itself: the frame decides in OnClose, and a document
            // may refuse. The frame may be gone when the send returns, so nothing here is used
            // after it.
            e->ignore();
            m_pFrame->SendMessage(WM_CLOSE, 0, 0);
            return true;
        }
        if (e->type() == QEvent::DragEnter && m_pFrame && acceptDrops()) {
            auto* d = static_cast<QDragEnterEvent*>(e);
            // A drag is accepted here only when it holds at least one local file; one with web
            // addresses alone goes on to the default handling.
            if (!DroppedFiles(d->mimeData()).empty()) {
                d->acceptProposedAction();
                return true;
            }
        }
        if (e->type() == QEvent::Drop && m_pFrame && acceptDrops()) {
            auto* d = static_cast<QDropEvent*>(e);
            const std::vector<CString> files = DroppedFiles(d->mimeData());
            if (!files.empty()) {
                // Accepted before the files are opened, as opening them can take long or bring up
                // questions.
                d->acceptProposedAction();
                m_pFrame->OnDropFiles(files);
                return true;
            }
        }
        AfxForwardEvent(m_pFrame, this, e);
        return QMainWindow::event(e);
    }

    // Local files of a drop, as suite paths.
    static std::vector<CString> DroppedFiles(const QMimeData* data)
    {
        std::vector<CString> files;
        if (data == nullptr)
            return files;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files.push_back(AfxPathFromFs(url.toLocalFile().toStdString()));
        return files;
    }

private:
    CFrameWnd* m_pFrame;
};

// ---- CView --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::CView() = default;

// Reached with a document still set only if OnDestroy has not run. The pointer is cleared before
// RemoveView, so the view already counts as detached if that call comes back to it.
CView::~CView()
{
    if (m_pDocument) {
        CDocument* doc = m_pDocument;
        m_pDocument = nullptr;
        doc->RemoveView(this);
    }
}

// Climbs from the parent upward, so a view nested in other windows, a splitter for example, still
// finds the nearest enclosing frame. Null if there is none.
CFrameWnd* CView::GetParentFrame() const
{
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            return f;
    return nullptr;
}

BOOL CView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext)
{
    CWnd* host = pParentWnd;
    CRect rc(rect);
    if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rc, host, nID))
        return FALSE;
    // Lets the view take the keyboard by click as well as by Tab.
    m_widget->setFocusPolicy(Qt::StrongFocus);
    // The view joins the document only once its window exists, so a failed Create leaves no entry
    // in the document's list.
    if (pContext && pContext->m_pCurrentDoc) {
        m_pDocument = pContext->m_pCurrentDoc;
        m_pDocument->AddView(this);
    }
    return TRUE;
}

// Passes neither sender nor hint, which the default OnUpdate answers with a repaint.
// InitialUpdateFrame calls it again when the same frame gets another file.
void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

// The default ignores the hint and repaints the whole view; a view that can redraw less overrides
// it.
void CView::OnUpdate(CView* pSender, LPARAM, CObject*)
{
    (void)pSender;
    Invalidate(TRUE);
}

void CView::OnDraw(CDC*) {}

// For the screen pInfo is null and nothing happens. In printing, an unknown last page lets page 1
// through and stops at page 2, so a longer document needs its page count set or an override.
void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Without a known page count only page 1 prints.
    if (pInfo)
        pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

// Acts only for the view being activated; losing the active state does not move the focus.
void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    // The active view takes the keyboard.
    if (bActivate && pActivateView == this && m_widget)
        SetFocus();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // The background is erased with the window colour first, as the view's class brush does.
    dc.FillRect(&dc.m_rcPaint, GetSysColorBrush(COLOR_WINDOW));
    // Called after the erase and before OnDraw, so an origin or mapping mode set by an override
    // applies to the drawing but not to the fill of the paint rectangle.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnDestroy()
{
    // The frame must forget the view, or commands would still be routed to it. No notification is
    // sent, since it would activate or deactivate a view that is being destroyed.
    if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this)
        f->SetActiveView(nullptr, FALSE);
    if (m_pDocument) {
        CDocument* doc = m_pDocument;
        m_pDocument = nullptr;
        doc->RemoveView(this);
    }
}

// A view owns itself once it has a window, so it must come from new and must not be used after it
// is destroyed.
void CView::PostNcDestroy()
{
    delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Puts the previous ID back on return: if the handler of command 10 sends command 20,
    // m_nCurrentCommand is 10 again after the inner call.
    struct Restore {
        UINT& r;
        UINT v;
        ~Restore() { r = v; }
    } restore{m_nCurrentCommand, m_nCurrentCommand};
    // With pHandlerInfo the caller only asks whether a handler exists, as PrintShellFile does, so
    // the current command stays as it was.
    if (nCode == CN_COMMAND && pHandlerInfo == nullptr)
        m_nCurrentCommand = nID;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The document is asked only after the view and its base classes have declined.
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CFrameWnd ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheckCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(static_cast<int>(0x80000000), static_cast<int>(0x80000000), 0, 0);

CFrameWnd::CFrameWnd() = default;

// The flag tells CDocTemplate::CreateNewFrame that the frame has already deleted itself, so it is
// not deleted twice.
CFrameWnd::~CFrameWnd()
{
    if (m_pDeletedFlag)
        *m_pDeletedFlag = true;
    if (g_pApp && g_pApp->m_pMainWnd == this)
        g_pApp->m_pMainWnd = nullptr;
}

// Null before the window is made, after the widget is gone, and when the frame's widget is not a
// QMainWindow; callers test for all three.
QMainWindow* CFrameWnd::GetMainWindow() const
{
    return qobject_cast<QMainWindow*>(m_widget.data());
}

// Makes the widget, places it, then runs OnCreate, which builds the views. The window class,
// parent, menu name and extended style are not used.
BOOL CFrameWnd::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd*, LPCTSTR, DWORD,
                       CCreateContext* pContext)
{
    if (m_widget)
        return FALSE;
    auto* w = new CAfxFrameWidget(this);
    m_dwStyle = dwStyle;
    m_bOwnsWidget = TRUE;
    AttachWidget(w);
    if (lpszWindowName)
        w->setWindowTitle(ToQt(lpszWindowName));
    // This value in rect.left is the mark of rectDefault. Any other rectangle is used as given,
    // but at least 1 by 1, so an inverted or empty one still makes a window.
    if (rect.left != static_cast<LONG>(0x80000000)) {
        w->move(rect.left, rect.top);
        w->resize(std::max<LONG>(1, rect.right - rect.left), std::max<LONG>(1, rect.bottom - rect.top));
    } else {
        // The default size, inside the work area at any scale: where 800 x 600 with a frame
        // does not fit, the window rectangle is the work area (the frame comes off it once the
        // window manager has framed the window).
        const CRect area = AfxGetWorkArea(CRect(0, 0, 800, 600));
        constexpr int kFrameAllowanceX = 16, kFrameAllowanceY = 48;
        // With the allowance the window needs 816 x 648. A work area of 1024 x 640 is too low for
        // that and goes to the fitting branch; an empty work area tells nothing, so the plain size
        // is kept.
        if (area.IsRectEmpty() || (800 + kFrameAllowanceX <= area.Width() && 600 + kFrameAllowanceY <= area.Height())) {
            w->resize(800, 600);
        } else {
            const CRect fit = AfxFitToWorkArea(CRect(area.left, area.top, area.left + 800 + kFrameAllowanceX,
                                                     area.top + 600 + kFrameAllowanceY));
            w->resize(800, 600);
            CWnd::MoveWindow(fit.left, fit.top, fit.Width(), fit.Height());
        }
    }
    // statusBar() makes the bar on first use. The user interface object keeps hold of it until
    // OnDestroy takes it back.
    if (auto* qtui = dynamic_cast<CQtUserInterface*>(AfxGetUI()))
        qtui->SetStatusBar(w->statusBar());
    // Carries the create context to OnCreate through lpCreateParams, the way a native window gets
    // it.
    CREATESTRUCT cs;
    cs.lpCreateParams = pContext;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.x = w->x();
    cs.y = w->y();
    cs.cx = w->width();
    cs.cy = w->height();
    // Valid only while OnCreate runs. The context belongs to the caller, in CreateNewFrame a local
    // variable, so the pointer must not stay behind.
    m_pCreateContext = pContext;
    const int created = OnCreate(&cs);
    m_pCreateContext = nullptr;
    // Destroying the window ends in PostNcDestroy, which deletes this frame. No member may be
    // touched after it, hence the immediate return.
    if (created == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Shown last, so the user does not see a frame without its views.
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

// Returns 0 to go on and -1 to make Create give up. An override has to call this one, or make the
// views itself.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct ? lpCreateStruct->lpCreateParams : nullptr);
    return OnCreateClient(pContext) ? 0 : -1;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    CString resource;
    if (nIDResource != 0 && resource.LoadString(nIDResource)) {
        // Only the text before the first line break is the title: "Editor\nText" gives "Editor".
        // An empty first part falls back to the application's title below.
        const int cut = resource.Find('\n');
        m_strTitle = cut < 0 ? resource : resource.Left(cut);
    }
    if (m_strTitle.IsEmpty())
        m_strTitle = AfxGetAppTitle();
    // WS_VISIBLE is taken out because InitialUpdateFrame shows the frame, after the views have had
    // their first update.
    return Create(nullptr, m_strTitle, dwDefaultStyle & ~WS_VISIBLE, rectDefault, pParentWnd, nullptr, 0, pContext);
}

// A context without a view class is no error: the frame is then made without a view.
BOOL CFrameWnd::OnCreateClient(CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return nullptr;
    CObject* obj = pContext->m_pNewViewClass->CreateObject();
    // CreateObject can return null or an object of another class; the latter is deleted here
    // because nobody else holds it.
    auto* pView = dynamic_cast<CView*>(obj);
    if (pView == nullptr) {
        delete obj;
        return nullptr;
    }
    QMainWindow* mw = GetMainWindow();
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, nID, pContext)) {
        delete pView;
        return nullptr;
    }
    // With an own client area the view becomes its child and waits for RecalcLayout. Otherwise the
    // first view fills the window as central widget, and further views are left to whoever lays
    // them out.
    if (m_pClientArea) {
        AdoptPaneWindow(pView);
    } else if (mw && mw->centralWidget() == nullptr) {
        mw->setCentralWidget(pView->GetWidget());
    }
    return pView;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* first = nullptr;
    if (pDoc) {
        POSITION pos = pDoc->GetFirstViewPosition();
        while (pos) {
            CView* v = pDoc->GetNextView(pos);
            // A document can have views in several frames; only those of this frame get their
            // first update here.
            if (v->GetParentFrame() == this) {
                if (!first)
                    first = v;
                v->OnInitialUpdate();
            }
        }
    }
    // Comes after the updates, so the view is activated with its content in place. An active view
    // chosen earlier is kept.
    if (m_pActiveView == nullptr && first)
        SetActiveView(first);
    // The title takes its document from the active view, so this has to follow SetActiveView.
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        ShowWindow(SW_SHOW);
        // Shown as the system shows a new main window: active, with its view taking the keys.
        if (QWidget* w = m_widget; w && w->isWindow())
            w->activateWindow();
        // Needed although OnActivateView sets the focus: that ran before the window was shown, or
        // not at all if the view was already active.
        if (m_pActiveView)
            m_pActiveView->SetFocus();
    }
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pActiveView;
    if (old == pViewNew)
        return;
    // Stored before anyone is told, so a handler that asks the frame gets the new view. The old
    // view then hears of it first, the new one second; either may be null.
    m_pActiveView = pViewNew;
    if (bNotify) {
        if (old)
            old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew)
            pViewNew->OnActivateView(TRUE, pViewNew, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

// A document "Letter" in the application "Editor" gives "Letter - Editor". Without a titled
// document, or with bAddToTitle FALSE, the application's part stands alone.
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    QWidget* w = m_widget;
    if (!w)
        return;
    const CString app = m_strTitle.IsEmpty() ? AfxGetAppTitle() : m_strTitle;
    CDocument* doc = GetActiveDocument();
    if (bAddToTitle && doc && !doc->GetTitle().IsEmpty())
        w->setWindowTitle(ToQt(doc->GetTitle() + " - " + app));
    else
        w->setWindowTitle(ToQt(app));
}

// The message has no time limit and stays until another replaces it; null shows an empty text.
void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    if (QMainWindow* mw = GetMainWindow())
        mw->statusBar()->showMessage(ToQt(lpszText ? lpszText : ""));
}

// Does nothing here, as Qt lays out a plain frame. A frame with its own pane layout overrides it
// and is called on every resize.
void CFrameWnd::RecalcLayout(BOOL) {}

// Needs the window, and has to be called before the first view is made, for instance in an
// OnCreateClient override. setCentralWidget replaces the central widget and disposes of the
// earlier one, which would be a view's widget.
void CFrameWnd::EnableOwnPaneLayout()
{
    QMainWindow* mw = GetMainWindow();
    if (mw == nullptr || m_pClientArea)
        return;
    auto* area = new CAfxClientArea(GetSafeHwnd(), mw);
    mw->setCentralWidget(area);
    m_pClientArea = area;
}

void CFrameWnd::AdoptPaneWindow(CWnd* pWnd)
{
    QWidget* w = pWnd ? pWnd->GetWidget() : nullptr;
    if (w == nullptr || m_pClientArea == nullptr || w->parentWidget() == m_pClientArea)
        return;
    // Placed by the frame's RecalcLayout; shown as its style says.
    const bool visible = (pWnd->GetStyle() & WS_VISIBLE) != 0;
    // Qt hides a widget when it gets a new parent, so the visibility is set again afterwards.
    w->setParent(m_pClientArea);
    w->setVisible(visible);
}

// Answers only the query for the free area; other requests return with nothing moved. Qt keeps
// tool bars and the status bar outside the central widget, so the size of that widget is what the
// bars leave over.
void CFrameWnd::RepositionBars(UINT, UINT, UINT, UINT nFlag, LPRECT lpRectParam, LPCRECT, BOOL)
{
    if (nFlag != reposQuery || lpRectParam == nullptr)
        return;
    QWidget* area = m_pClientArea;
    if (area == nullptr) {
        QMainWindow* mw = GetMainWindow();
        area = mw ? mw->centralWidget() : nullptr;
    }
    if (area == nullptr) {
        *lpRectParam = CRect(0, 0, 0, 0);
        return;
    }
    // The views of an own pane layout are children of the area: its own rectangle.
    *lpRectParam = CRect(0, 0, area->width(), area->height());
}

// A key typed in a dialog has that dialog as its top-level window and is refused, so the frame's
// accelerators do not act on it.
BOOL CFrameWnd::IsOwnWindowMessage(const MSG* pMsg) const
{
    QWidget* own = m_widget;
    if (pMsg == nullptr || own == nullptr)
        return FALSE;
    CWnd* target = CWnd::FromHandle(pMsg->hwnd);
    QWidget* w = target ? target->GetWidget() : nullptr;
    return w != nullptr && w->window() == own ? TRUE : FALSE;
}

// Accelerators are handled either here or by the Qt shortcuts made in SetAccelerators.
// m_bAccelInPreTranslate chooses, and using both would run a command twice.
BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (m_bAccelInPreTranslate && pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
        IsOwnWindowMessage(pMsg)) {
        // Key messages carry virtual key codes, so only table entries with FVIRTKEY can match
        // here. Ctrl+S gives FVIRTKEY | FCONTROL.
        BYTE mods = FVIRTKEY;
        if (GetKeyState(VK_SHIFT) < 0)
            mods |= FSHIFT;
        if (GetKeyState(VK_CONTROL) < 0)
            mods |= FCONTROL;
        if (GetKeyState(VK_MENU) < 0)
            mods |= FALT;
        if (TranslateAccelerator(static_cast<UINT>(pMsg->wParam), mods))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// The order decides who wins: the active view with its document, then the frame, then the
// application. Update handlers and queries for a handler take the same way.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return g_pApp != nullptr && g_pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Run from the application's idle work, so enabling, checks and indicators follow the program's
// state without being told. A menu is also updated just before it opens.
void CFrameWnd::UpdateCommandUI()
{
    for (auto& m : m_menus)
        AfxUpdateMenuCommands(m->GetQMenu(), this, m_bAutoMenuEnable);
    for (CControlBar* bar : m_controlBars)
        bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    if (QMainWindow* mw = GetMainWindow())
        mw->setDockOptions(dwDockStyle & CBRS_ALIGN_ANY ? QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks
                                                         : QMainWindow::DockOptions());
}

// Accepts tool bars only. The bar goes to the bottom when its style names the bottom and not the
// top; every other style, left, right or all sides included, ends at the top.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT)
{
    auto* bar = dynamic_cast<CToolBar*>(pBar);
    QMainWindow* mw = GetMainWindow();
    if (bar == nullptr || mw == nullptr || bar->GetToolBar() == nullptr)
        return;
    const DWORD style = bar->GetBarStyle();
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (style & CBRS_ALIGN_BOTTOM && !(style & CBRS_ALIGN_TOP))
        area = Qt::BottomToolBarArea;
    mw->addToolBar(area, bar->GetToolBar());
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (pBar)
        pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* bar : m_controlBars)
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    return nullptr;
}

// The list does not own its bars and takes each just once. A bar has to be removed before it is
// destroyed, since UpdateCommandUI and GetControlBar use the pointers without further checks.
void CFrameWnd::AfxAddControlBar(CControlBar* pBar)
{
    if (pBar && std::find(m_controlBars.begin(), m_controlBars.end(), pBar) == m_controlBars.end())
        m_controlBars.push_back(pBar);
}

void CFrameWnd::AfxRemoveControlBar(CControlBar* pBar)
{
    m_controlBars.erase(std::remove(m_controlBars.begin(), m_controlBars.end(), pBar), m_controlBars.end());
}

// Turns the bar's visibility over; FALSE means the frame has no bar with this ID.
BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    if (bar == nullptr)
        return FALSE;
    ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (bar == nullptr) {
        // Lets another target answer for an ID in the range that has no bar in this frame.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    UINT vk = 0;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: vk = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: vk = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: vk = VK_SCROLL; break;
    default: pCmdUI->ContinueRouting(); return;
    }
    // The enabled state stands for the lock: the indicator is enabled while the key is locked on.
    pCmdUI->Enable(AfxIsKeyLockOn(vk));
}

// Opens the files in the order they were dropped. With a CSingleDocTemplate each one takes the
// place of the one before, after the usual question about changes.
void CFrameWnd::OnDropFiles(const std::vector<CString>& paths)
{
    if (g_pApp == nullptr)
        return;
    for (const CString& path : paths)
        g_pApp->OpenDocumentFile(path);
}

// The frame owns the menu through m_menus, so the caller may use the returned pointer but must not
// delete it.
CMenu* CFrameWnd::AddMenu(LPCTSTR lpszTitle)
{
    QMainWindow* mw = GetMainWindow();
    if (!mw)
        return nullptr;
    auto menu = std::make_unique<CMenu>();
    menu->CreatePopupMenu();
    QMenu* qm = menu->GetQMenu();
    qm->setTitle(ToQt(lpszTitle ? lpszTitle : ""));
    mw->menuBar()->addMenu(qm);
    // Brings the items up to date at the last moment, whatever has happened since the last idle
    // pass. The menu is also the connection's context, so the captured frame pointer is not used
    // once the menu is deleted.
    QObject::connect(qm, &QMenu::aboutToShow, qm, [this, qm]() { AfxUpdateMenuCommands(qm, this, m_bAutoMenuEnable); });
    // Posted: the command runs once the menu is done with the click or key, so it may destroy
    // the frame and its menus (File > Exit).
    QObject::connect(qm, &QMenu::triggered, qm, [this](QAction* a) {
        if (a->property("afxID").isValid())
            PostMessage(WM_COMMAND, a->property("afxID").toUInt(), 0);
    });
    m_menus.push_back(std::move(menu));
    return m_menus.back().get();
}

// Replaces the whole table; shortcuts of the earlier one are deleted first, so a key does not fire
// twice. Call it after the window exists: without a window the table is kept but no shortcuts are
// made.
void CFrameWnd::SetAccelerators(const ACCEL* pTable, int nCount)
{
    for (QObject* s : m_shortcuts)
        delete s;
    m_shortcuts.clear();
    // A negative count is taken as 0 and clears the table.
    m_accelerators.assign(pTable, pTable + std::max(0, nCount));
    QWidget* w = m_widget;
    if (!w || m_bAccelInPreTranslate)
        return;
    for (const ACCEL& a : m_accelerators) {
        // An entry without FVIRTKEY holds a character. It is changed to upper case because Qt's
        // codes for letters are those of the capitals: 'a' becomes 65, the value of Qt::Key_A.
        int key = (a.fVirt & FVIRTKEY) ? QtKeyOf(a.key) : static_cast<int>(QChar(static_cast<char16_t>(a.key)).toUpper().unicode());
        if (key == 0)
            continue;
        int mods = 0;
        if (a.fVirt & FSHIFT)
            mods |= Qt::SHIFT;
        if (a.fVirt & FCONTROL)
            mods |= Qt::CTRL;
        if (a.fVirt & FALT)
            mods |= Qt::ALT;
        auto* sc = new QShortcut(QKeySequence(key | mods), w);
        sc->setContext(Qt::WindowShortcut);
        // Copied, since the loop's reference points into m_accelerators and would not last until
        // the shortcut fires.
        const WORD vk = a.key;
        const BYTE fv = a.fVirt;
        QObject::connect(sc, &QShortcut::activated, w, [this, vk, fv]() { TranslateAccelerator(vk, fv); });
        m_shortcuts.push_back(sc);
    }
}

BOOL CFrameWnd::TranslateAccelerator(UINT nVirtKey, BYTE fModifiers)
{
    const BYTE mask = FVIRTKEY | FSHIFT | FCONTROL | FALT;
    for (const ACCEL& a : m_accelerators) {
        // The modifiers must match exactly, so an entry for Ctrl+S does not answer Ctrl+Shift+S.
        // The mask drops other flag bits an entry may hold.
        if (a.key != nVirtKey || (a.fVirt & mask) != (fModifiers & mask))
            continue;
        CStateCmdUI ui;
        ui.m_nID = a.cmd;
        // Asks the update handler at this moment, because the state shown in the menu may be older
        // than the last change.
        ui.DoUpdate(this, m_bAutoMenuEnable);
        // The first matching entry decides: if its command is disabled, later entries for the same
        // key are not tried and the key is free for other use.
        if (!ui.enabled)
            return FALSE;
        // The 1 in the high word marks the command as coming from an accelerator; menu commands
        // carry 0.
        SendMessage(WM_COMMAND, MAKELONG(a.cmd, 1), 0);
        return TRUE;
    }
    return FALSE;
}

// The active view's document may keep the window open by refusing. Without such a document the
// frame closes unasked.
void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame())
        return;
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // From here on commands no longer reach a view that is about to go.
    m_pActiveView = nullptr;
    if (auto* qtui = dynamic_cast<CQtUserInterface*>(AfxGetUI()); qtui && GetMainWindow())
        qtui->SetStatusBar(nullptr);
    if (auto* fw = dynamic_cast<CAfxFrameWidget*>(m_widget.data()))
        fw->AfxRelease();
    // The end of the main window ends the program: quit makes exec return in CWinApp::Run. The
    // pointer is cleared first, so AfxGetMainWnd does not hand out a frame that is being
    // destroyed.
    if (g_pApp && g_pApp->m_pMainWnd == this) {
        g_pApp->m_pMainWnd = nullptr;
        QCoreApplication::quit();
    }
}

void CFrameWnd::OnSize(UINT, int, int)
{
    RecalcLayout();
}

// A frame owns itself once it has a window, so it must come from new. CDocTemplate::CreateNewFrame
// uses m_pDeletedFlag to learn whether this has happened.
void CFrameWnd::PostNcDestroy()
{
    delete this;
}

// ---- document templates --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    g_templates.push_back(this);
    CString name, ext;
    // The filter name "Text Files" with the extension ".txt" gives the filter "Text Files|*.txt||"
    // and the default extension "txt"; "txt" without the dot gives the same. If either string is
    // missing, both members stay as they are until SetFileTypes.
    if (GetDocString(name, filterName) && GetDocString(ext, filterExt)) {
        const CString pattern = ext[0] == '.' ? "*" + ext : "*." + ext;
        m_strFilter = name + "|" + pattern + "||";
        m_strDefExt = ext[0] == '.' ? ext.Mid(1) : ext;
    }
}

// The resource string is a list of fields divided by line breaks. For index 2 in "A\nB\nC" the
// loop skips two breaks and the result is "C". A missing field and an empty one both give FALSE.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    CString resource;
    if (!resource.LoadString(m_nIDResource))
        return FALSE;
    int start = 0;
    for (int i = 0; i < static_cast<int>(index); ++i) {
        start = resource.Find('\n', start);
        if (start < 0)
            return FALSE;
        ++start;
    }
    const int end = resource.Find('\n', start);
    rString = end < 0 ? resource.Mid(start) : resource.Mid(start, end - start);
    return !rString.IsEmpty();
}

CDocTemplate::~CDocTemplate()
{
    g_templates.erase(std::remove(g_templates.begin(), g_templates.end(), this), g_templates.end());
}

// The base class keeps no documents; a derived template overrides both to hold its own.
void CDocTemplate::AddDocument(CDocument*) {}
void CDocTemplate::RemoveDocument(CDocument*) {}

void CDocTemplate::SetFileTypes(LPCTSTR lpszFilter, LPCTSTR lpszDefExt)
{
    m_strFilter = lpszFilter;
    m_strDefExt = lpszDefExt;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (m_pDocClass == nullptr)
        return nullptr;
    CObject* obj = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(obj);
    if (doc == nullptr) {
        delete obj;
        return nullptr;
    }
    // The document gets its file types before the template takes it in, so they are there from its
    // first use.
    doc->SetFileTypes(m_strFilter, m_strDefExt);
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // Lives only during this call; LoadFrame passes it down to the view's Create, which picks the
    // document out of it.
    CCreateContext ctx;
    ctx.m_pCurrentFrame = pOther;
    ctx.m_pCurrentDoc = pDoc;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pNewDocTemplate = this;
    CObject* obj = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(obj);
    if (frame == nullptr) {
        delete obj;
        return nullptr;
    }
    // The frame's destructor sets this local variable, which is the only way to tell after a
    // failure whether the pointer is still good.
    bool deleted = false;
    frame->m_pDeletedFlag = &deleted;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) {
        // A frame whose window was made has deleted itself when it was destroyed.
        if (!deleted)
            delete frame;
        return nullptr;
    }
    // The variable goes out of scope on return, so the frame must not keep its address.
    frame->m_pDeletedFlag = nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Stops at the first document that refuses, so those behind it are not asked.
BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos)
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // GetNextDoc moves the position on before the document is closed, so the walk does not need a
    // document that may have deleted itself.
    POSITION pos = GetFirstDocPosition();
    while (pos)
        GetNextDoc(pos)->OnCloseDocument();
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) {
        CDocument* doc = m_pOnlyDoc;
        // Cleared before the close, so RemoveDocument finds nothing left to do when the document
        // reports that it is gone.
        m_pOnlyDoc = nullptr;
        doc->OnCloseDocument();
    }
}

// The position is only a token: 1 stands for the one document, null for the end. GetNextDoc sets
// it to null, so a walk takes one step at most.
POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<INT_PTR>(1)) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

// Loads a file, or starts a new document when the path is null, in the one document this template
// holds. The document and frame are made on the first call and used again afterwards. Null is
// returned when the user or the document stops the operation.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        // Asked before anything changes, so a refusal leaves the open document as it was.
        if (!doc->SaveModified())
            return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        if (pos)
            frame = doc->GetNextView(pos)->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (doc == nullptr)
            return nullptr;
        created = true;
        const BOOL autoDelete = doc->m_bAutoDelete;
        // A frame that fails halfway takes its view off the document again. With automatic
        // deletion off, the document survives that and is deleted just once, below; the earlier
        // setting returns in either case.
        doc->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (frame == nullptr) {
            delete doc;
            return nullptr;
        }
    }
    if (lpszPathName == nullptr) {
        doc->SetTitle("Untitled");
        if (!doc->OnNewDocument()) {
            // Only a frame made by this call is destroyed; a window that was already open stays.
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        // Kept to tell, after a failed load, whether the document had already given up its old
        // file.
        const CString oldPath = doc->GetPathName();
        BOOL ok;
        {
            // The block ends the wait cursor as soon as the load returns.
            CWaitCursor wait;
            ok = doc->OnOpenDocument(lpszPathName);
        }
        if (!ok) {
            if (created) {
                frame->DestroyWindow();
            } else {
                if (doc->GetPathName() != oldPath) {
                    // The failed load emptied the document: make it a new one.
                    doc->SetTitle("Untitled");
                    doc->OnNewDocument();
                }
                doc->UpdateAllViews(nullptr);
            }
            return nullptr;
        }
        doc->SetPathName(lpszPathName);
    }
    // Set before the first update, so view code that calls AfxGetMainWnd there already gets this
    // frame. A main window set earlier keeps its place.
    if (created && g_pApp && g_pApp->m_pMainWnd == nullptr)
        g_pApp->m_pMainWnd = frame;
    if (frame)
        InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

// ---- CWinApp --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
    ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
    ON_COMMAND_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CWinApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    g_pApp = this;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        // Points into m_strAppName, so it has to be set again if that string is ever changed.
        m_pszAppName = m_strAppName.GetString();
        AfxSetAppTitle(m_strAppName);
        AfxGetAppProfile()->SetAppName(m_strAppName);
    }
}

CWinApp::~CWinApp()
{
    // The application owns the templates. Deleting one closes its document, which can still reach
    // the application and its recent-file list through the hooks, so those two go afterwards.
    for (CDocTemplate* t : m_templates)
        delete t;
    m_templates.clear();
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    // The recent-file list is written once, as the program ends.
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    return 0;
}

int CWinApp::Run()
{
    // Without a Qt application there is no loop to run, but ExitInstance still does its work.
    if (QCoreApplication::instance() == nullptr)
        return ExitInstance();
    // Idle work runs when the queue has emptied after a message that makes it due (not at every
    // wake of the loop), and again with a higher count while OnIdle asks for more.
    LONG idleCount = 0;
    bool more = false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection idle = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(),
        [this, &idleCount, &more, dispatcher]() {
            // A due message starts the count again at 0. If OnIdle(0) returns TRUE, the count
            // becomes 1 and wakeUp sends the loop round once more to OnIdle(1); after a FALSE
            // nothing runs until the next message that makes idle work due.
            if (AfxTakeIdleDue())
                idleCount = 0;
            else if (!more)
                return;
            more = OnIdle(idleCount) != FALSE;
            if (more) {
                ++idleCount;
                dispatcher->wakeUp();
            } else {
                idleCount = 0;
            }
        });
    // Without a main window the loop is not entered, as the quit that ends it comes from that
    // window's OnDestroy.
    if (m_pMainWnd)
        QCoreApplication::exec();
    // The handler refers to local variables of this function, so it must be gone before the
    // function returns.
    QObject::disconnect(idle);
    return ExitInstance();
}

// Updates menus and bars on the first call of a round only. FALSE says that no more idle work is
// wanted.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount == 0)
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
            frame->UpdateCommandUI();
    return FALSE;
}

void CWinApp::SetCommandLineArgs(int argc, char** argv)
{
    m_args.clear();
    // Starts at 1 because argv[0] names the program.
    for (int i = 1; i < argc; ++i)
        if (argv[i])
            m_args.emplace_back(argv[i]);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    AfxParseCommandLine(rCmdInfo, m_args);
}

// The print commands return FALSE even after a successful print, the MFC sign for the program to
// end and not go on to Run. OnFileNew returns nothing, so its success is read from the main
// window.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        PrintShellFile(rCmdInfo);
        return FALSE;
    default:
        return FALSE;
    }
}

void CWinApp::PrintShellFile(CCommandLineInfo& rCmdInfo)
{
    if (m_templates.empty())
        return;
    // Opened without showing the frame, which still becomes the main window if there was none, so
    // the print command below has a target.
    CDocument* pDoc = m_templates.front()->OpenDocumentFile(rCmdInfo.m_strFileName, FALSE);
    if (pDoc == nullptr)
        return;  // the open has told the user why
    if (m_pMainWnd) {
        // The command line is within reach of the print handler only while the command runs; the
        // earlier pointer comes back afterwards.
        CCommandLineInfo* pPrev = std::exchange(m_pCmdInfo, &rCmdInfo);
        AFX_CMDHANDLERINFO info;
        // Passing info only asks whether someone on the command route would handle the command. It
        // is sent in the next step, and without a handler the failure is reported.
        if (m_pMainWnd->OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, &info))
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        else
            AfxReportPrintFailure(nullptr);  // nothing here prints this document without a dialog
        m_pCmdInfo = pPrev;
    }
    pDoc->OnCloseDocument();
}

// A size of 0 means no recent-file list at all, and every user of the pointer allows for that.
// Larger sizes are cut to the number of IDs set aside for the menu.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    const UINT count = std::min<UINT>(nMaxMRU, ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1);
    m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", static_cast<int>(count));
    m_pRecentFileList->ReadList();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    if (m_pRecentFileList == nullptr)
        return;
    // The first ID of the range stands for entry 0, the third for entry 2. An ID below the range
    // turns negative and is refused.
    const int index = static_cast<int>(nID - ID_FILE_MRU_FIRST);
    if (index < 0 || index >= m_pRecentFileList->GetSize())
        return;
    // A copy, because opening a file can reorder the list under the index.
    const CString path = (*m_pRecentFileList)[index];
    if (OpenDocumentFile(path) == nullptr) {
        // The list may have changed while the open ran: remove the path itself.
        for (int i = 0; i < m_pRecentFileList->GetSize(); ++i)
            if ((*m_pRecentFileList)[i] == path) {
                m_pRecentFileList->Remove(i);
                break;
            }
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    const int index = static_cast<int>(pCmdUI->m_nID - ID_FILE_MRU_FIRST);
    pCmdUI->Enable(m_pRecentFileList != nullptr && index < m_pRecentFileList->GetSize());
}

// Hands the template over: the destructor deletes it, so it must come from new. The first one
// added serves New, Open and the command line.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        m_templates.push_back(pTemplate);
}

// A position is the index plus 1, which leaves null free to mean the end.
POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    // With two templates, position 1 returns entry 0 and moves on to 2, then 2 returns entry 1 and
    // becomes null. A null position or one outside the list throws, so test it before each call.
    const INT_PTR i = reinterpret_cast<INT_PTR>(pos) - 1;
    if (pos == nullptr || i < 0 || i >= static_cast<INT_PTR>(m_templates.size()))
        AfxThrowInvalidArgException();
    pos = i + 1 < static_cast<INT_PTR>(m_templates.size()) ? reinterpret_cast<POSITION>(i + 2) : nullptr;
    return m_templates[static_cast<size_t>(i)];
}

// The first template opens every file, whatever its extension.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(lpszFileName);
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CFileDialogRequest req;
    req.bOpen = TRUE;
    req.dwFlags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // The dialog's filter and default extension come from the same template that OpenDocumentFile
    // will use.
    if (!m_templates.empty()) {
        req.strFilter = m_templates.front()->GetFilter();
        req.strDefExt = m_templates.front()->GetDefExt();
    }
    CFileDialogResult result;
    // A cancelled dialog changes nothing, and only the first chosen path is opened.
    if (AfxGetUI()->FileDialog(req, result) && !result.paths.empty())
        OpenDocumentFile(result.paths.front());
}

// Takes the same way as the window's close box, so the document can still refuse.
void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
}

// The first refusal ends the walk with FALSE, and the caller should then not close anything.
BOOL CWinApp::SaveAllModified()
{
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

// This and the profile functions below pass straight on to the one application profile, which the
// constructor has given the application's name.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    AfxGetAppProfile()->SetRegistryKey(lpszRegistryKey);
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    return AfxGetAppProfile()->GetProfileInt(lpszSection, lpszEntry, nDefault);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    return AfxGetAppProfile()->GetProfileString(lpszSection, lpszEntry, lpszDefault);
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    return AfxGetAppProfile()->GetProfileBinary(lpszSection, lpszEntry, ppData, pBytes);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    return AfxGetAppProfile()->WriteProfileInt(lpszSection, lpszEntry, nValue);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    return AfxGetAppProfile()->WriteProfileString(lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    return AfxGetAppProfile()->WriteProfileBinary(lpszSection, lpszEntry, pData, nBytes);
}

// The last stop for a command routed by a frame: only the application's own message map is
// searched.
BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
