#include "ui/wnd.h"
#include "ui/bars.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/text.h"

#include "frameextents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace {

// Handles of live windows. Written on the user-interface thread; read under the lock by
// posting threads.
std::mutex g_handleMutex;
std::unordered_map<std::uintptr_t, CWnd*> g_handles;
std::atomic<std::uintptr_t> g_nextHandle{0x1000};

HWND NewHandle()
{
    return reinterpret_cast<HWND>(g_nextHandle.fetch_add(4));
}

void RegisterHandle(HWND h, CWnd* p)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    g_handles[reinterpret_cast<std::uintptr_t>(h)] = p;
}

void UnregisterHandle(HWND h)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    g_handles.erase(reinterpret_cast<std::uintptr_t>(h));
}

CWnd* LookupHandle(HWND h)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_handles.end() ? nullptr : it->second;
}

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Modifier keys of the key event being handed out, for GetKeyState: like the system call, it
// answers the state at the time of the message being processed, not the keyboard's state now.
thread_local const Qt::KeyboardModifiers* t_pKeyEventModifiers = nullptr;

// GetKeyState answers the modifiers of this event while it is handed out.
struct CModifierScope {
    const Qt::KeyboardModifiers* prev;
    explicit CModifierScope(const Qt::KeyboardModifiers* m) : prev(t_pKeyEventModifiers) { t_pKeyEventModifiers = m; }
    ~CModifierScope() { t_pKeyEventModifiers = prev; }
    CModifierScope(const CModifierScope&) = delete;
    CModifierScope& operator=(const CModifierScope&) = delete;
};

class CPostedMessageEvent : public QEvent
{
public:
    CPostedMessageEvent(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(kPostedMessageEvent), hWnd(h), message(m), wParam(w), lParam(l) {}
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Posted while a key event was handed out: the modifiers of that event. The system hands a
    // posted message out before the input behind it, so its GetKeyState still sees them.
    bool bKeyModifiers = false;
    Qt::KeyboardModifiers keyModifiers;
};

// Receives posted messages on the user-interface thread and hands them to their window, if it
// still exists.
class CMessagePump : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kPostedMessageEvent)
            return QObject::event(e);
        auto* m = static_cast<CPostedMessageEvent*>(e);
        CWnd* pWnd = LookupHandle(m->hWnd);
        if (pWnd == nullptr)
            return true;
        if (m->bKeyModifiers) {
            CModifierScope scope(&m->keyModifiers);
            AfxCallWndProc(pWnd, m->message, m->wParam, m->lParam);
        } else {
            AfxCallWndProc(pWnd, m->message, m->wParam, m->lParam);
        }
        return true;
    }
};

std::atomic<CMessagePump*> g_pump{nullptr};

const char* const kWndProperty = "afxWnd";


// Idle work is due after a message of the kinds that make the system's message loop idle again:
// input, a posted message, a window's timer, activation; not after paints or the platform's own
// traffic, so an idle program sleeps.
std::atomic<bool> g_idleDue{true};

void MarkIdleDue(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::WindowActivate:
    case QEvent::ApplicationStateChange:
        // Lock keys may have changed: on a key here, or while another program had the keyboard.
        AfxKeyLocksMayHaveChanged();
        g_idleDue = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
    case QEvent::Drop:
        g_idleDue = true;
        break;
    default:
        if (t == kPostedMessageEvent)
            g_idleDue = true;
        break;
    }
}

// The combo box whose dropped list holds target, or nullptr.
QComboBox* DroppedCombo(QWidget* target)
{
    QWidget* popup = target->window();
    if (popup == nullptr || !(popup->windowType() == Qt::Popup))
        return nullptr;
    for (QWidget* w = popup->parentWidget(); w; w = w->parentWidget())
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->view() && combo->view()->window() == popup ? combo : nullptr;
    return nullptr;
}

// The edit of an editable combo box whose dropped list holds target, or nullptr.
QLineEdit* DroppedListEdit(QWidget* target)
{
    QComboBox* combo = DroppedCombo(target);
    return combo && combo->isEditable() ? combo->lineEdit() : nullptr;
}

// Enter and Escape in a dropped list are the list's own: Enter chooses the lit item (into the
// edit) and Escape closes the list, and neither reaches the dialog's keys or buttons. With Shift,
// Ctrl or Alt they stay the dialog's keys.
bool IsListOwnKey(const QKeyEvent* k)
{
    if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape;
}

// Keys that a dropped list keeps: moving in it, choosing, closing it.
bool IsDroppedListKey(const QKeyEvent* k)
{
    if (k->modifiers() & Qt::AltModifier)
        return true;
    switch (k->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_F4: return true;
    default: return false;
    }
}

// Hands keyboard events to PreTranslateMessage of our windows, focused one first.
class CKeyFilter : public QObject
{
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        MarkIdleDue(t);
        if (t == QEvent::MouseButtonPress)
            return MousePress(qobject_cast<QWidget*>(obj), static_cast<QMouseEvent*>(e));
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        auto* target = qobject_cast<QWidget*>(obj);
        if (target == nullptr)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (Propagated(e, target))
            return false;
        // A combo box's dropped list leaves the keyboard with its edit: typing goes on in the
        // edit (and through its dialog's keys), not into the list's type-ahead.
        if (QLineEdit* edit = DroppedListEdit(target); edit && !IsDroppedListKey(k)) {
            QKeyEvent copy(t, k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                           k->nativeModifiers(), k->text(), k->isAutoRepeat(), static_cast<quint16>(k->count()));
            QCoreApplication::sendEvent(edit, &copy);
            return true;
        }
        if (IsListOwnKey(k) && DroppedCombo(target) != nullptr)
            return false;
        const Qt::KeyboardModifiers mods = k->modifiers();
        CModifierScope scope(&mods);

        MSG msg{};
        msg.hwnd = HandleFor(target);
        msg.time = static_cast<DWORD>(k->timestamp());
        const QPoint pos = QCursor::pos();
        msg.pt = POINT{pos.x(), pos.y()};
        const UINT vk = AfxVirtualKeyOfKeyEvent(k);
        const bool alt = (k->modifiers() & Qt::AltModifier) != 0;
        if (t == QEvent::KeyPress) {
            if (vk != 0) {
                msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
                msg.wParam = vk;
                msg.lParam = 1 | (k->isAutoRepeat() ? (1 << 30) : 0);
                if (Walk(target, &msg))
                    return true;
            }
            const QString text = k->text();
            // A character the code page cannot hold makes no WM_CHAR (an edit refuses it).
            if (text.size() == 1 && AfxFitsWindows1252(text) &&
                (text.at(0).unicode() >= 0x20 || text.at(0) == QLatin1Char('\r') ||
                 text.at(0) == QLatin1Char('\b') || text.at(0) == QLatin1Char('\t'))) {
                msg.message = WM_CHAR;
                msg.wParam = static_cast<unsigned char>(AfxCharFromQt(text.at(0)));
                msg.lParam = 1;
                if (Walk(target, &msg))
                    return true;
            }
            return false;
        }
        if (vk == 0 || k->isAutoRepeat())
            return false;
        msg.message = alt ? WM_SYSKEYUP : WM_KEYUP;
        msg.wParam = vk;
        msg.lParam = static_cast<LPARAM>(1 | (1u << 30) | (1u << 31));
        return Walk(target, &msg);
    }

private:
    bool MousePress(QWidget* target, QMouseEvent* m)
    {
        if (target == nullptr || (m->button() != Qt::LeftButton && m->button() != Qt::RightButton))
            return false;
        if (Propagated(m, target))
            return false;
        MSG msg{};
        QWidget* owner = target;
        CWnd* wnd = nullptr;
        for (; owner; owner = owner->parentWidget())
            if ((wnd = WndFor(owner)) != nullptr)
                break;
        if (wnd == nullptr)
            return false;
        msg.hwnd = wnd->GetSafeHwnd();
        msg.message = m->button() == Qt::LeftButton ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        const QPoint global = m->globalPosition().toPoint();
        const QPoint client = owner->mapFromGlobal(global);
        UINT flags = m->button() == Qt::LeftButton ? MK_LBUTTON : MK_RBUTTON;
        if (m->modifiers() & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        if (m->modifiers() & Qt::ControlModifier)
            flags |= MK_CONTROL;
        msg.wParam = flags;
        msg.lParam = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.x()), static_cast<WORD>(client.y())));
        msg.time = static_cast<DWORD>(m->timestamp());
        msg.pt = POINT{global.x(), global.y()};
        const Qt::KeyboardModifiers mods = m->modifiers();
        CModifierScope scope(&mods);
        return Walk(target, &msg);
    }

    static CWnd* WndFor(QWidget* w)
    {
        if (CWnd* p = CWnd::FromWidget(w))
            return p;
        // An unclaimed control: its wrapper, made by its owner.
        const QVariant id = w->property("afxID");
        if (!id.isValid())
            return nullptr;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (CWnd* owner = CWnd::FromWidget(p))
                return owner->GetDlgItem(id.toInt());
        return nullptr;
    }
    static HWND HandleFor(QWidget* target)
    {
        for (QWidget* w = target; w; w = w->parentWidget())
            if (CWnd* p = WndFor(w))
                return p->GetSafeHwnd();
        return nullptr;
    }
    static bool Walk(QWidget* target, MSG* msg)
    {
        // Keys typed in a modal window stay with it: the windows it blocks (the main frame and
        // its single-key commands) never see them.
        const QWidget* modal = QApplication::activeModalWidget();
        for (QWidget* w = target; w; w = w->parentWidget()) {
            CWnd* p = CWnd::FromWidget(w);
            if (p && p->PreTranslateMessage(msg))
                return true;
            if (modal && w == modal)
                break;
        }
        return false;
    }
    // An event ignored by a widget is delivered again to its parents: walk it once, for the
    // widget that got it first.
    bool Propagated(const QEvent* e, QWidget* target)
    {
        if (e == m_lastEvent && m_lastReceiver && m_lastReceiver != target &&
            target->isAncestorOf(m_lastReceiver.data()))
            return true;
        m_lastEvent = e;
        m_lastReceiver = target;
        return false;
    }
    const QEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

void EnsurePump()
{
    if (g_pump.load() == nullptr && QCoreApplication::instance() != nullptr) {
        auto* pump = new CMessagePump;
        pump->moveToThread(QCoreApplication::instance()->thread());
        pump->setParent(QCoreApplication::instance());
        g_pump.store(pump);
        auto* keys = new CKeyFilter;
        keys->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(keys);
    }
}

bool OnGuiThread()
{
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

UINT RegisterWindowMessage(LPCTSTR lpszString)
{
    static std::mutex mutex;
    static std::map<CString, UINT> ids;
    if (lpszString == nullptr || *lpszString == 0)
        return 0;
    CString key(lpszString);
    key.MakeUpper();
    std::lock_guard<std::mutex> lock(mutex);
    auto it = ids.find(key);
    if (it != ids.end())
        return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(ids.size());
    if (id > 0xFFFF)
        return 0;
    ids[key] = id;
    return id;
}

void AfxKickIdle()
{
    g_idleDue = true;
}

BOOL AfxTakeIdleDue()
{
    return g_idleDue.exchange(false) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd)
{
    return hWnd != nullptr && LookupHandle(hWnd) != nullptr;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CMessagePump* pump = g_pump.load();
    if (pump == nullptr || !IsWindow(hWnd))
        return FALSE;
    auto* e = new CPostedMessageEvent(hWnd, message, wParam, lParam);
    if (t_pKeyEventModifiers) {
        e->bKeyModifiers = true;
        e->keyModifiers = *t_pKeyEventModifiers;
    }
    QCoreApplication::postEvent(pump, e);
    return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (OnGuiThread()) {
        CWnd* pWnd = LookupHandle(hWnd);
        return pWnd ? AfxCallWndProc(pWnd, message, wParam, lParam) : 0;
    }
    CMessagePump* pump = g_pump.load();
    if (pump == nullptr || !IsWindow(hWnd))
        return 0;
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        pump,
        [&]() {
            if (CWnd* pWnd = LookupHandle(hWnd))
                result = AfxCallWndProc(pWnd, message, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

LRESULT AfxCallWndProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return pWnd->WindowProc(message, wParam, lParam);
    } catch (const CUserException&) {
        // Thrown after the user was told.
    } catch (const CException& e) {
        e.ReportError(e.IsKindOf(RUNTIME_CLASS(CMemoryException)) ? MB_ICONEXCLAMATION : MB_ICONSTOP);
    }
    return message == WM_COMMAND ? TRUE : 0;
}

CRect AfxGetVirtualScreenRect()
{
    QRect all;
    for (QScreen* s : QGuiApplication::screens())
        all = all.united(s->geometry());
    if (all.isEmpty())
        return CRect(0, 0, 0, 0);
    return CRect(all.left(), all.top(), all.left() + all.width(), all.top() + all.height());
}

BOOL AfxFitsVirtualScreen(const RECT& rc)
{
    const CRect screen = AfxGetVirtualScreenRect();
    return rc.left >= 0 && rc.top >= 0 && rc.right < screen.right && rc.bottom < screen.bottom;
}

CRect AfxClampToVirtualScreen(const RECT& rcIn)
{
    const CRect screen = AfxGetVirtualScreenRect();
    CRect rc(rcIn);
    int w = std::min(rc.Width(), screen.Width());
    int h = std::min(rc.Height(), screen.Height());
    int x = std::max<LONG>(rc.left, 0);
    int y = std::max<LONG>(rc.top, 0);
    if (x + w > screen.right)
        x = std::max<LONG>(0, screen.right - w);
    if (y + h > screen.bottom)
        y = std::max<LONG>(0, screen.bottom - h);
    return CRect(x, y, x + w, y + h);
}

CRect AfxGetWorkArea(const RECT& rcIn)
{
    const QRect r(QPoint(rcIn.left, rcIn.top), QPoint(rcIn.right - 1, rcIn.bottom - 1));
    QScreen* best = nullptr;
    qint64 most = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(r);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = s;
        }
    }
    if (best == nullptr)
        best = QGuiApplication::primaryScreen();
    if (best == nullptr)
        return AfxGetVirtualScreenRect();
    const QRect a = best->availableGeometry();
    return CRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
}

CRect AfxFitToWorkArea(const RECT& rcIn)
{
    const CRect area = AfxGetWorkArea(rcIn);
    if (area.IsRectEmpty())
        return CRect(rcIn);
    const CRect rc(rcIn);
    const int w = std::min(rc.Width(), area.Width());
    const int h = std::min(rc.Height(), area.Height());
    const int x = std::clamp<int>(rc.left, area.left, area.right - w);
    const int y = std::clamp<int>(rc.top, area.top, area.bottom - h);
    return CRect(x, y, x + w, y + h);
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const CWnd CWnd::wndTopMost{CWnd::SentinelTag{}};
const CWnd CWnd::wndNoTopMost{CWnd::SentinelTag{}};

CWnd::CWnd()
{
    EnsurePump();
}

CWnd::~CWnd()
{
    // A widget that outlives this object must not lead back to it.
    if (QWidget* w = m_widget; w && FromWidget(w) == this)
        w->setProperty(kWndProperty, QVariant());
    if (m_hWnd != nullptr) {
        if (m_bOwnsWidget && m_widget) {
            DestroyWindow();
        } else {
            ReleaseTimers();
            AfxWidgetGone();
        }
    }
    QObject::disconnect(m_destroyedConnection);
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return LookupHandle(hWnd);
}

CWnd* CWnd::FromWidget(QWidget* pWidget)
{
    if (pWidget == nullptr)
        return nullptr;
    const QVariant v = pWidget->property(kWndProperty);
    return v.isValid() ? static_cast<CWnd*>(v.value<void*>()) : nullptr;
}

void CWnd::AttachWidget(QWidget* pWidget)
{
    EnsurePump();
    m_widget = pWidget;
    if (m_hWnd == nullptr)
        m_hWnd = NewHandle();
    RegisterHandle(m_hWnd, this);
    pWidget->setProperty(kWndProperty, QVariant::fromValue(static_cast<void*>(this)));
    QObject::disconnect(m_destroyedConnection);
    m_destroyedConnection = QObject::connect(pWidget, &QObject::destroyed, [this]() { AfxWidgetGone(); });
}

void CWnd::AfxWidgetGone()
{
    QObject::disconnect(m_destroyedConnection);
    for (auto& [id, timer] : m_timers)
        (void)id, (void)timer;  // owned by the widget
    m_timers.clear();
    if (m_hWnd != nullptr)
        UnregisterHandle(m_hWnd);
    m_hWnd = nullptr;
    m_widget = nullptr;
    m_children.clear();
}

BOOL CWnd::Attach(QWidget* pWidget)
{
    if (pWidget == nullptr || m_widget)
        return FALSE;
    AttachWidget(pWidget);
    return TRUE;
}

void CWnd::ReleaseTimers()
{
    // Only while the widget lives: its timers are its children.
    if (m_widget)
        for (auto& [id, timer] : m_timers) {
            (void)id;
            timer->stop();
            timer->deleteLater();
        }
    m_timers.clear();
}

QWidget* CWnd::Detach()
{
    QWidget* w = m_widget;
    if (w)
        w->setProperty(kWndProperty, QVariant());
    m_bOwnsWidget = FALSE;
    ReleaseTimers();
    AfxWidgetGone();
    return w;
}

BOOL CWnd::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (m_widget)
        return FALSE;
    auto* w = new CAfxHostWidget(this, pParentWnd ? pParentWnd->GetWidget() : nullptr);
    m_dwStyle = dwStyle;
    m_nID = static_cast<int>(nID);
    m_bOwnsWidget = TRUE;
    AttachWidget(w);
    w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (lpszWindowName)
        w->setWindowTitle(ToQt(lpszWindowName));
    w->setEnabled((dwStyle & WS_DISABLED) == 0);
    if (dwStyle & WS_VSCROLL)
        w->Bar(SB_VERT, true);
    if (dwStyle & WS_HSCROLL)
        w->Bar(SB_HORZ, true);
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr || m_widget)
        return FALSE;
    CWnd* pOld = pParent->GetDlgItem(static_cast<int>(nID));
    if (pOld == nullptr)
        return FALSE;
    QWidget* w = pOld->GetWidget();
    m_dwStyle = pOld->m_dwStyle;
    m_nID = pOld->m_nID;
    m_pFont = pOld->m_pFont;
    // The handle moves to this object; the old wrapper lets go of the widget.
    const HWND h = pOld->m_hWnd;
    QObject::disconnect(pOld->m_destroyedConnection);
    pOld->m_hWnd = nullptr;
    pOld->m_widget = nullptr;
    m_hWnd = h;
    AttachWidget(w);
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_widget || m_bDestroying)
        return FALSE;
    m_bDestroying = TRUE;
    AfxCallWndProc(this, WM_DESTROY, 0, 0);
    QWidget* w = m_widget;
    for (auto& [id, timer] : m_timers) {
        (void)id;
        timer->stop();
    }
    if (auto* host = dynamic_cast<CAfxHostWidget*>(w))
        host->AfxRelease();
    // Child windows of ours go first; wrappers of controls let go of their widgets.
    for (QWidget* k : w->findChildren<QWidget*>()) {
        CWnd* c = FromWidget(k);
        if (c == nullptr || c == this)
            continue;
        if (c->m_bOwnsWidget && !c->m_bDestroying)
            c->DestroyWindow();
        else if (FromWidget(k) == c) {
            k->setProperty(kWndProperty, QVariant());
            c->AfxWidgetGone();
        }
    }
    w->setProperty(kWndProperty, QVariant());
    const BOOL bOwned = m_bOwnsWidget;
    AfxWidgetGone();
    m_bOwnsWidget = FALSE;
    if (bOwned) {
        w->hide();
        w->deleteLater();
    }
    m_bDestroying = FALSE;
    PostNcDestroy();
    return TRUE;
}

void CWnd::PostNcDestroy() {}

void CWnd::AfxAdoptChild(std::unique_ptr<CWnd> pChild)
{
    m_children.push_back(std::move(pChild));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (OnGuiThread() || m_hWnd == nullptr)
        return AfxCallWndProc(this, message, wParam, lParam);
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam))
            return 0;
        return DefWindowProc(message, wParam, lParam);
    }
    if (message == WM_NOTIFY) {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
        return DefWindowProc(message, wParam, lParam);
    }
    if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message))
        return e->handler(this, 0, wParam, lParam, nullptr);
    switch (message) {
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))); return 0;
    case WM_MOVE: OnMove(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_DRAWITEM: OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return TRUE;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), 1, 0); return 0;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), 1, 0); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)))); return 0;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)))); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)))); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)))); return 0;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                            CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))));
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam), nullptr); return 0;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam), nullptr); return 0;
    case WM_SETFOCUS: OnSetFocus(nullptr); return 0;
    case WM_KILLFOCUS: OnKillFocus(nullptr); return 0;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)))); return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)),
                      CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))));
        return 0;
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;
    default: return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow();
    return 0;
}

LRESULT CWnd::Default()
{
    return 0;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

SHORT GetKeyState(int nVirtKey)
{
    const Qt::KeyboardModifiers mods =
        t_pKeyEventModifiers ? *t_pKeyEventModifiers : QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (nVirtKey) {
    case 0x10: down = (mods & Qt::ShiftModifier) != 0; break;
    case 0x11: down = (mods & Qt::ControlModifier) != 0; break;
    case 0x12: down = (mods & Qt::AltModifier) != 0; break;
    default: break;
    }
    return down ? static_cast<SHORT>(0x8000) : 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    const int nCode = HIWORD(wParam);
    if (lParam == 0)
        return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
    // A control's notification: the control's own object first, then this window's table.
    if (CWnd* pChild = FromHandle(reinterpret_cast<HWND>(lParam)); pChild && pChild != this &&
        pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
        return TRUE;
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    if (pHdr == nullptr)
        return FALSE;
    if (CWnd* pChild = FromHandle(pHdr->hwndFrom); pChild && pChild != this &&
        pChild->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    if (const AFX_MSGMAP_ENTRY* e = FindEntry(AFX_MSGMAP_ENTRY::NotifyHdr, pHdr->code, static_cast<UINT>(pHdr->idFrom))) {
        e->handler(this, static_cast<UINT>(pHdr->idFrom), 0, lParam, pResult);
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    UINT nCode = 0;
    if (message == WM_COMMAND)
        nCode = HIWORD(wParam);
    else if (message == WM_NOTIFY && lParam != 0)
        nCode = reinterpret_cast<NMHDR*>(lParam)->code;
    else
        return FALSE;
    const AFX_MSGMAP_ENTRY* e = FindEntry(AFX_MSGMAP_ENTRY::Reflect, message, nCode);
    if (e == nullptr)
        return FALSE;
    LRESULT unused = 0;
    return e->handler(this, nCode, wParam, lParam, pResult ? pResult : &unused) != 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    if (!m_widget)
        return 0;
    QTimer*& timer = m_timers[nIDEvent];
    if (timer == nullptr) {
        timer = new QTimer(m_widget);
        QObject::connect(timer, &QTimer::timeout, [this, nIDEvent]() {
            g_idleDue = true;
            if (m_timers.count(nIDEvent))
                AfxCallWndProc(this, WM_TIMER, static_cast<WPARAM>(nIDEvent), 0);
        });
    }
    timer->start(static_cast<int>(std::min<UINT>(nElapse, 0x7FFFFFFF)));
    return nIDEvent == 0 ? 1 : nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end())
        return FALSE;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
    return TRUE;
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    QWidget* w = m_widget;
    if (!w)
        return;
    const QString text = ToQt(lpszString ? lpszString : "");
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        pe->setPlainText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(text);
    } else
        w->setWindowTitle(text);
}

void CWnd::GetWindowText(CString& rString) const
{
    QWidget* w = m_widget;
    rString.Empty();
    if (!w)
        return;
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        text = e->text();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        text = pe->toPlainText();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        text = c->currentText();
    else
        text = w->windowTitle();
    rString = FromQt(text);
}

int CWnd::GetWindowText(LPTSTR lpszString, int nMaxCount) const
{
    if (lpszString == nullptr || nMaxCount <= 0)
        return 0;
    CString s;
    GetWindowText(s);
    const int n = std::min(s.GetLength(), nMaxCount - 1);
    std::memcpy(lpszString, s.GetString(), static_cast<size_t>(n));
    lpszString[n] = 0;
    return n;
}

int CWnd::GetWindowTextLength() const
{
    CString s;
    GetWindowText(s);
    return s.GetLength();
}

namespace {
// Resizes a window; one the user may not resize keeps a fixed size, the new one.
void ResizeWindow(QWidget* w, int cx, int cy)
{
    const QSize size(std::max(1, cx), std::max(1, cy));
    if (w->isWindow() && w->minimumSize() == w->maximumSize())
        w->setFixedSize(size);
    else
        w->resize(size);
}

// A window that gets no frame from the window manager.
bool IsUndecorated(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop ||
           (w->windowFlags() & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint));
}

// Windows the window manager decorates alike: by type, decoration hints, and whether the user
// may resize them (a fixed window has no resize handle).
quint64 FrameKind(const QWidget* w)
{
    const Qt::WindowFlags f =
        w->windowFlags() & (Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    return (static_cast<quint64>(f.toInt()) << 1) | (w->minimumSize() == w->maximumSize() ? 1 : 0);
}

// The frames the window manager gave (or said it would give) each kind of window, and the last
// one of any kind.
struct CSeenFrames {
    std::unordered_map<quint64, QMargins> byKind;
    std::unordered_map<quint64, bool> asked;
    std::optional<QMargins> last;
};
CSeenFrames& SeenFrames()
{
    static CSeenFrames seen;
    return seen;
}

// The frame a window not framed yet is expected to get: the one this kind of window got,
// else what the window manager says it would give it, else the last frame seen, else none.
QMargins ExpectedFrame(const QWidget* w)
{
    CSeenFrames& seen = SeenFrames();
    const quint64 kind = FrameKind(w);
    if (auto it = seen.byKind.find(kind); it != seen.byKind.end())
        return it->second;
    if (!seen.asked[kind]) {
        seen.asked[kind] = true;
        if (const std::optional<QMargins> m = afxframe::Ask(w, 500)) {
            seen.byKind[kind] = *m;
            return *m;
        }
    }
    return seen.last.value_or(QMargins());
}

void FrameChanged(QWidget* w);

// The frame around a top-level window. *pKnown: the window manager has framed the window and
// this is its frame; else the frame the window is expected to get.
QMargins WindowFrame(const QWidget* w, bool* pKnown)
{
    bool known = true;
    QMargins m;
    if (w->isWindow() && !IsUndecorated(w)) {
        if (afxframe::Known()) {
            afxframe::WatchChanges(&FrameChanged);
            if (const std::optional<QMargins> real = afxframe::Read(w)) {
                m = *real;
                // A maximised or full-screen window's frame is not the one a window of its kind
                // comes up with.
                if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
                    CSeenFrames& seen = SeenFrames();
                    seen.byKind[FrameKind(w)] = m;
                    seen.last = m;
                }
            } else {
                known = false;
                m = ExpectedFrame(w);
            }
        } else {
            // No window manager that tells its frames: Qt's own reading of the frame.
            const QRect f = w->frameGeometry(), g = w->geometry();
            m = QMargins(std::max(0, g.left() - f.left()), std::max(0, g.top() - f.top()),
                         std::max(0, f.right() - g.right()), std::max(0, f.bottom() - g.bottom()));
            known = !m.isNull() || w->testAttribute(Qt::WA_Mapped);
        }
    }
    if (pKnown)
        *pKnown = known;
    return m;
}

QSize FrameSize(const QMargins& m)
{
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

// A window rectangle (frame included) asked of a top-level window before the window manager
// had framed it: Qt sizes the client area, so the client area is made the rectangle less the
// frame expected, and once the real frame is known, less that one. A rectangle read from the
// window and given back leaves the window as it was.
class CFramedSizeRequest : public QObject
{
public:
    // keepWidth / keepHeight: that side was given back as the window reported it, so the client
    // keeps that side of the size it has (client).
    CFramedSizeRequest(QWidget* w, const QRect& rect, const QSize& client, bool keepWidth, bool keepHeight)
        : QObject(w), m_rect(rect), m_client(client), m_keepWidth(keepWidth), m_keepHeight(keepHeight)
    {
        w->installEventFilter(this);
    }
    const QRect& Rect() const { return m_rect; }
    bool KeepsWidth() const { return m_keepWidth; }
    bool KeepsHeight() const { return m_keepHeight; }
    static CFramedSizeRequest* Of(const QWidget* w)
    {
        if (w != nullptr)
            for (QObject* c : w->children())
                if (auto* r = dynamic_cast<CFramedSizeRequest*>(c))
                    return r;
        return nullptr;
    }
    static void Drop(QWidget* w)
    {
        if (CFramedSizeRequest* r = Of(w)) {
            w->removeEventFilter(r);
            r->setParent(nullptr);
            r->deleteLater();
        }
    }
    // Once the window is shown in its normal state and its frame is known, the client area is
    // made the rectangle less the frame and the request ends (this object goes).
    bool Apply(QWidget* w)
    {
        if (!w->isVisible() || (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            return false;
        bool known = false;
        const QSize frame = FrameSize(WindowFrame(w, &known));
        if (!known)
            return false;
        const QSize size(m_keepWidth ? m_client.width() : m_rect.width() - frame.width(),
                         m_keepHeight ? m_client.height() : m_rect.height() - frame.height());
        Drop(w);
        if (size != w->size())
            ResizeWindow(w, size.width(), size.height());
        return true;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (o == parent() && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::WindowStateChange))
            Apply(static_cast<QWidget*>(parent()));
        return false;
    }

private:
    QRect m_rect;
    QSize m_client;
    bool m_keepWidth = false;
    bool m_keepHeight = false;
};

// The window manager set or changed a window's frame, maybe with no move or resize of the
// window to tell Qt: Qt's own frame (its frame geometry and window position) is read again, and
// a rectangle asked before the frame was known is applied.
void FrameChanged(QWidget* w)
{
    if (!w->isVisible())
        return;
    if (QWindow* native = w->windowHandle()) {
        QMoveEvent moved(native->position(), native->position());
        QCoreApplication::sendEvent(native, &moved);
    }
    if (CFramedSizeRequest* r = CFramedSizeRequest::Of(w))
        r->Apply(w);
}

// Moves a top-level window's frame to x, y.
void MoveFramedWindow(QWidget* w, int x, int y)
{
    if (!w->testAttribute(Qt::WA_WState_Created) || w->windowHandle() == nullptr) {
        w->move(x, y);  // placed by its frame when it is shown
        return;
    }
    // Qt places the client area off the frame it last read, which may lag behind the window
    // manager's (or be none yet): the client area goes inside the frame it has or will have.
    const QMargins frame = WindowFrame(w, nullptr);
    const QPoint qtFrame = w->geometry().topLeft() - w->frameGeometry().topLeft();
    w->move(x + frame.left() - qtFrame.x(), y + frame.top() - qtFrame.y());
}

// Sizes a top-level window to a window rectangle of cx x cy at its position.
void SizeFramedWindow(QWidget* w, int cx, int cy)
{
    bool known = false;
    const QSize frame = FrameSize(WindowFrame(w, &known));
    if (!known) {
        // Not framed yet. The size the window reports now, given back, keeps it as it is (a
        // dialog moved to a stored position); another size is a window rectangle to apply.
        const CFramedSizeRequest* pending = CFramedSizeRequest::Of(w);
        const QSize reported = pending ? pending->Rect().size() : w->size() + frame;
        if (QSize(cx, cy) == reported)
            return;
        // A side given back as reported stays as it is (a dialog that only narrows itself).
        const bool keepWidth = cx == reported.width() && (pending ? pending->KeepsWidth() : true);
        const bool keepHeight = cy == reported.height() && (pending ? pending->KeepsHeight() : true);
        const QSize client(keepWidth ? w->width() : cx - frame.width(), keepHeight ? w->height() : cy - frame.height());
        CFramedSizeRequest::Drop(w);
        new CFramedSizeRequest(w, QRect(w->pos(), QSize(cx, cy)), client, keepWidth, keepHeight);
        ResizeWindow(w, client.width(), client.height());
        return;
    }
    CFramedSizeRequest::Drop(w);
    ResizeWindow(w, cx - frame.width(), cy - frame.height());
}

// The window rectangle of a top-level window, frame included. Before the window manager framed
// it: where it was placed, with the frame it is expected to get (or the rectangle asked).
QRect OuterRect(const QWidget* w)
{
    bool known = false;
    const QMargins frame = WindowFrame(w, &known);
    if (known)
        return w->geometry().marginsAdded(frame);
    // A window with an X window of its own has its client area where Qt placed it; one without
    // is placed by its frame once it is shown.
    const QPoint at = w->testAttribute(Qt::WA_WState_Created) && w->windowHandle() != nullptr
                          ? w->geometry().topLeft() - QPoint(frame.left(), frame.top())
                          : w->frameGeometry().topLeft();
    QRect g(at, w->size() + FrameSize(frame));
    if (const CFramedSizeRequest* r = CFramedSizeRequest::Of(w))
        g.setSize(r->Rect().size());
    return g;
}
}  // namespace

CSize AfxWindowFrameSize(const QWidget* pWindow)
{
    if (pWindow == nullptr || !pWindow->isWindow())
        return CSize(0, 0);
    const QSize s = FrameSize(WindowFrame(pWindow, nullptr));
    return CSize(s.width(), s.height());
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    QWidget* w = m_widget;
    if (!w) {
        *lpRect = CRect();
        return;
    }
    const QRect g = w->isWindow() ? OuterRect(w) : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *lpRect = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    QWidget* w = m_widget;
    if (auto* host = dynamic_cast<CAfxHostWidget*>(w)) {
        const QRect a = host->ClientArea();
        *lpRect = CRect(0, 0, a.width(), a.height());
        return;
    }
    *lpRect = w ? CRect(0, 0, w->width(), w->height()) : CRect();
}

QWidget* CWnd::GetScrollBarWidget(int nBar) const
{
    auto* host = dynamic_cast<CAfxHostWidget*>(m_widget.data());
    return host ? host->Bar(nBar, false) : nullptr;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL)
{
    auto* host = dynamic_cast<CAfxHostWidget*>(m_widget.data());
    QScrollBar* bar = host ? host->Bar(nBar, true) : nullptr;
    if (bar == nullptr)
        return 0;
    const int old = bar->property("afxPos").toInt();
    const int pos = std::clamp(nPos, bar->minimum(), bar->maximum());
    bar->setProperty("afxPos", pos);
    QSignalBlocker block(bar);
    bar->setSliderPosition(pos);
    bar->setValue(pos);
    return old;
}

int CWnd::GetScrollPos(int nBar) const
{
    auto* host = dynamic_cast<CAfxHostWidget*>(m_widget.data());
    QScrollBar* bar = host ? host->Bar(nBar, false) : nullptr;
    return bar ? bar->property("afxPos").toInt() : 0;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL)
{
    auto* host = dynamic_cast<CAfxHostWidget*>(m_widget.data());
    QScrollBar* bar = host ? host->Bar(nBar, true) : nullptr;
    if (bar == nullptr)
        return;
    QSignalBlocker block(bar);
    bar->setRange(std::min(nMinPos, nMaxPos), std::max(nMinPos, nMaxPos));
    const int pos = std::clamp(bar->property("afxPos").toInt(), bar->minimum(), bar->maximum());
    bar->setProperty("afxPos", pos);
    bar->setValue(pos);
    // A range of nothing hides the bar, as the system does.
    bar->setVisible(nMinPos != nMaxPos);
    host->LayoutBars();
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    auto* host = dynamic_cast<CAfxHostWidget*>(m_widget.data());
    QScrollBar* bar = host ? host->Bar(nBar, false) : nullptr;
    if (lpMinPos)
        *lpMinPos = bar ? bar->minimum() : 0;
    if (lpMaxPos)
        *lpMaxPos = bar ? bar->maximum() : 0;
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    auto* host = dynamic_cast<CAfxHostWidget*>(m_widget.data());
    if (host == nullptr)
        return;
    for (int b : {SB_HORZ, SB_VERT})
        if (nBar == SB_BOTH || static_cast<int>(nBar) == b)
            if (QScrollBar* bar = host->Bar(b, bShow != FALSE))
                bar->setVisible(bShow != FALSE);
    host->LayoutBars();
}


void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL)
{
    if (QWidget* w = m_widget) {
        if (w->isWindow()) {
            // The window rectangle includes the frame; Qt sizes the client area.
            MoveFramedWindow(w, x, y);
            SizeFramedWindow(w, nWidth, nHeight);
        } else {
            AfxSetControlGeometry(w, CRect(x, y, x + nWidth, y + nHeight));
        }
    }
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

namespace {

// Shows a window and leaves the keyboard where it is: the window is not activated and the
// window manager is asked not to give it the focus (a user time of 0 on the native window).
// A window shown later by a plain show is activated again as usual.
void ShowWithoutActivating(QWidget* w, bool bMinimized)
{
    const bool had = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (bMinimized)
        w->showMinimized();
    else
        w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, had);
}

}  // namespace

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    QWidget* w = m_widget;
    if (!w)
        return FALSE;
    if (w->isWindow() && (pWndInsertAfter == &wndTopMost || pWndInsertAfter == &wndNoTopMost)) {
        const bool on = pWndInsertAfter == &wndTopMost;
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
            const Qt::WindowFlags flags = w->windowFlags() ^ Qt::WindowStaysOnTopHint;
            if (QWindow* native = w->windowHandle()) {
                // The window keeps its system window: the new flags go to it directly (setting
                // them on the widget would destroy it and make another).
                w->overrideWindowFlags(flags);
                native->setFlags(flags);
            } else {
                w->setWindowFlags(flags);
            }
        }
    }
    if (!(nFlags & SWP_NOMOVE)) {
        if (w->isWindow())
            MoveFramedWindow(w, x, y);
        else
            w->move(x, y);
    }
    if (!(nFlags & SWP_NOSIZE)) {
        if (w->isWindow()) {
            SizeFramedWindow(w, cx, cy);
        } else {
            AfxSetControlGeometry(w, CRect(w->x(), w->y(), w->x() + cx, w->y() + cy));
        }
    }
    if ((nFlags & SWP_SHOWWINDOW) && (nFlags & SWP_NOACTIVATE))
        ShowWithoutActivating(w, false);
    else if (nFlags & SWP_SHOWWINDOW)
        w->show();
    if (nFlags & SWP_HIDEWINDOW)
        w->hide();
    return TRUE;
}

void CWnd::ScreenToClient(LPPOINT p) const
{
    if (QWidget* w = m_widget; w && p) {
        const QPoint q = w->mapFromGlobal(QPoint(p->x, p->y));
        p->x = q.x();
        p->y = q.y();
    }
}

void CWnd::ClientToScreen(LPPOINT p) const
{
    if (QWidget* w = m_widget; w && p) {
        const QPoint q = w->mapToGlobal(QPoint(p->x, p->y));
        p->x = q.x();
        p->y = q.y();
    }
}

void CWnd::ScreenToClient(LPRECT r) const
{
    if (!r)
        return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = CRect(a, b);
}

void CWnd::ClientToScreen(LPRECT r) const
{
    if (!r)
        return;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = CRect(a, b);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    QWidget* w = m_widget;
    if (!w)
        return;
    QRect area;
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetParent();
    if (owner && owner->GetWidget()) {
        const QWidget* o = owner->GetWidget();
        area = o->isWindow() ? OuterRect(o) : QRect(o->mapToGlobal(QPoint(0, 0)), o->size());
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    const QRect g = w->isWindow() ? OuterRect(w) : w->frameGeometry();
    const QPoint at = area.center() - QPoint(g.width() / 2, g.height() / 2);
    if (w->isWindow())
        MoveFramedWindow(w, at.x(), at.y());
    else
        w->move(at);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const
{
    QWidget* w = m_widget;
    if (!w || !p)
        return FALSE;
    std::memset(p, 0, sizeof *p);
    p->length = sizeof(WINDOWPLACEMENT);
    p->showCmd = w->isMinimized() ? SW_SHOWMINIMIZED : w->isMaximized() ? SW_SHOWMAXIMIZED
                                                     : w->isVisible() ? SW_SHOWNORMAL : SW_HIDE;
    QRect g = w->isWindow() ? OuterRect(w) : w->frameGeometry();
    if (const CFramedSizeRequest* r = CFramedSizeRequest::Of(w); r && (w->isMaximized() || w->isMinimized())) {
        // Asked before the window was framed and not yet applied: the rectangle asked.
        g = r->Rect();
    } else if (w->isMaximized() || w->isMinimized()) {
        // The normal geometry leaves out the frame: add it, so the rectangle is the frame's as
        // it is for a normal window (and a restart does not shrink the window).
        g = w->normalGeometry().marginsAdded(WindowFrame(w, nullptr));
    }
    p->rcNormalPosition = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    p->ptMinPosition = POINT{-1, -1};
    p->ptMaxPosition = POINT{-1, -1};
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p)
{
    QWidget* w = m_widget;
    if (!w || !p)
        return FALSE;
    CRect r(p->rcNormalPosition);
    // A top-level window comes back inside the work area of its screen, whatever the scale or
    // the screen it was stored on.
    if (w->isWindow() && r.Width() > 0 && r.Height() > 0)
        r = AfxFitToWorkArea(r);
    MoveWindow(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()));
    ShowWindow(static_cast<int>(p->showCmd));
    return TRUE;
}


BOOL CWnd::ShowWindow(int nCmdShow)
{
    QWidget* w = m_widget;
    if (!w)
        return FALSE;
    const BOOL wasVisible = w->isVisible();
    // A top-level window hidden and shown again comes back where it was (the window manager
    // would place it anew, and the stored placement would then be that place).
    if (w->isWindow()) {
        if (nCmdShow == SW_HIDE && wasVisible && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            w->setProperty("afxHiddenAt", w->geometry().topLeft());
        } else if (nCmdShow != SW_HIDE && !wasVisible && w->property("afxHiddenAt").isValid()) {
            // A position set on the native window is sent to the window manager as the
            // program's own, so the window is not placed anew.
            const QPoint at = w->property("afxHiddenAt").toPoint();
            w->setProperty("afxHiddenAt", QVariant());
            if (QWindow* native = w->windowHandle())
                native->setPosition(at);
        }
    }
    switch (nCmdShow) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: ShowWithoutActivating(w, false); break;
    case SW_SHOWMINNOACTIVE: ShowWithoutActivating(w, true); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: w->showMinimized(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: w->isWindow() ? w->showNormal() : w->show(); break;
    default: w->show(); break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    QWidget* w = m_widget;
    return w && w->isVisible();
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    QWidget* w = m_widget;
    if (!w)
        return FALSE;
    const BOOL wasDisabled = !w->isEnabled();
    w->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget* w = m_widget;
    return w && w->isEnabled();
}

BOOL CWnd::IsIconic() const
{
    QWidget* w = m_widget;
    return w && w->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    QWidget* w = m_widget;
    return w && w->isMaximized();
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (QWidget* w = m_widget)
        w->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (CWnd* p = FromWidget(w))
            return p;
    return nullptr;
}

void CWnd::Invalidate(BOOL)
{
    if (QWidget* w = m_widget)
        w->update();
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL)
{
    if (QWidget* w = m_widget) {
        if (lpRect)
            w->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
        else
            w->update();
    }
}

void CWnd::UpdateWindow()
{
    if (QWidget* w = m_widget)
        w->repaint();
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    const DWORD old = m_dwStyle;
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
    if (QWidget* w = m_widget) {
        if ((old ^ m_dwStyle) & WS_VISIBLE)
            w->setVisible((m_dwStyle & WS_VISIBLE) != 0);
        if ((old ^ m_dwStyle) & WS_DISABLED)
            w->setEnabled((m_dwStyle & WS_DISABLED) == 0);
    }
    return old != m_dwStyle;
}

void CWnd::SetFont(CFont* pFont, BOOL)
{
    m_pFont = pFont;
    if (QWidget* w = m_widget; w && pFont)
        w->setFont(pFont->GetQFont());
}

CWnd* CWnd::GetParent() const
{
    QWidget* w = m_widget;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (CWnd* pWnd = FromWidget(p))
            return pWnd;
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    QWidget* w = m_widget;
    return w ? FromWidget(w->window()) : nullptr;
}

int CWnd::SetDlgCtrlID(int nID)
{
    const int old = m_nID;
    m_nID = nID;
    if (QWidget* w = m_widget)
        w->setProperty("afxID", nID);
    return old;
}

std::unique_ptr<CWnd> CWnd::MakeWrapperFor(QWidget* w)
{
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return std::make_unique<CEdit>();
    if (qobject_cast<QAbstractButton*>(w))
        return std::make_unique<CButton>();
    if (qobject_cast<QComboBox*>(w))
        return std::make_unique<CComboBox>();
    if (qobject_cast<QListWidget*>(w))
        return std::make_unique<CListBox>();
    if (qobject_cast<QTreeWidget*>(w))
        return std::make_unique<CListCtrl>();
    if (qobject_cast<QLabel*>(w))
        return std::make_unique<CStatic>();
    if (w->property("afxSpin").toBool())
        return std::make_unique<CSpinButtonCtrl>();
    if (qobject_cast<QSlider*>(w))
        return std::make_unique<CSliderCtrl>();
    if (qobject_cast<QProgressBar*>(w))
        return std::make_unique<CProgressCtrl>();
    return std::make_unique<CWnd>();
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    QWidget* w = m_widget;
    if (!w)
        return nullptr;
    const QList<QWidget*> kids = w->findChildren<QWidget*>();
    for (QWidget* k : kids) {
        const QVariant id = k->property("afxID");
        if (!id.isValid() || id.toInt() != nID)
            continue;
        if (CWnd* p = FromWidget(k))
            return p;
        // An unclaimed control: a wrapper of the right class, kept with this window.
        std::unique_ptr<CWnd> wrapper = MakeWrapperFor(k);
        wrapper->m_nID = nID;
        wrapper->m_dwStyle = k->property("afxStyle").toUInt();
        wrapper->AttachWidget(k);
        CWnd* raw = wrapper.get();
        const_cast<CWnd*>(this)->m_children.push_back(std::move(wrapper));
        return raw;
    }
    return nullptr;
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* p = GetDlgItem(nID))
        p->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    if (CWnd* p = GetDlgItem(nID))
        p->GetWindowText(rString);
    return rString.GetLength();
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    s.Trim();
    bool ok = false;
    long long v = 0;
    if (!s.IsEmpty()) {
        char* end = nullptr;
        v = std::strtoll(s.GetString(), &end, 10);
        ok = end && *end == 0 && (bSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
    }
    if (lpTrans)
        *lpTrans = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    if (bSigned)
        s.Format("%d", static_cast<int>(nValue));
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDButton)))
        b->SetCheck(static_cast<int>(nCheck));
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDButton));
    return b ? static_cast<UINT>(b->GetCheck()) : 0;
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* p = GetDlgItem(nID);
    return p ? p->SendMessage(message, wParam, lParam) : 0;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return AfxGetUI()->MessageBox(lpszText ? lpszText : "", lpszCaption ? CString(lpszCaption) : AfxGetAppTitle(), nType);
}

CDC* CWnd::GetDC()
{
    QWidget* w = m_widget;
    if (m_pPaintPainter)
        return new CDC(m_pPaintPainter);
    auto* dc = new CDC;
    dc->AfxCreateScratch(w ? std::max(1, w->width()) : 1, w ? std::max(1, w->height()) : 1);
    return dc;
}

int CWnd::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}

void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnPaint() {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnMove(int, int) {}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {}
void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnDestroy() {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // Reflected to an owner-drawn button.
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(nIDCtl)))
        b->DrawItem(lpDrawItemStruct);
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnChar(UINT, UINT, UINT) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnVScroll(UINT, UINT, CWnd*) {}

void CWnd::OnContextMenu(CWnd*, CPoint) {}

void CWnd::OnSysCommand(UINT nID, LPARAM)
{
    switch (nID & 0xFFF0) {
    case SC_MAXIMIZE: ShowWindow(SW_MAXIMIZE); break;
    case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
    case SC_RESTORE: ShowWindow(SW_RESTORE); break;
    case SC_CLOSE: SendMessage(WM_CLOSE); break;
    default: break;
    }
}

BOOL CWnd::IsTopMost() const
{
    QWidget* w = m_widget;
    return w && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (QWidget* w = m_widget)
        w->setAcceptDrops(bAccept != FALSE);
}
void CWnd::OnHScroll(UINT, UINT, CWnd*) {}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }

// ---- host widget ---------------------------------------------------------------------------

namespace {
LPARAM PointParam(const QPoint& p)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
}

}  // namespace

UINT AfxVirtualKeyOfQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<UINT>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<UINT>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + static_cast<UINT>(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Shifted symbols: the key that types them on the US layout.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
    }
}

UINT AfxVirtualKeyOfXKeyCode(quint32 nKeyCode, bool bLetters)
{
    // X numbers a key by its evdev code plus 8.
    if (nKeyCode < 8)
        return 0;
    const quint32 evdev = nKeyCode - 8;
    if (evdev >= 2 && evdev <= 10)
        return '1' + (evdev - 2);
    switch (evdev) {
    case 11: return '0';
    case 12: return 0xBD;  // - _
    case 13: return 0xBB;  // = +
    case 26: return 0xDB;  // [ {
    case 27: return 0xDD;  // ] }
    case 39: return 0xBA;  // ; :
    case 40: return 0xDE;  // ' "
    case 41: return 0xC0;  // ` ~
    case 43: return 0xDC;  // backslash |
    case 51: return 0xBC;  // , <
    case 52: return 0xBE;  // . >
    case 53: return 0xBF;  // / ?
    case 86: return 0xE2;  // the key between left Shift and Z
    default: break;
    }
    if (!bLetters)
        return 0;
    static const char rows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const quint32 first[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r) {
        const quint32 n = static_cast<quint32>(std::strlen(rows[r]));
        if (evdev >= first[r] && evdev < first[r] + n)
            return static_cast<UINT>(rows[r][evdev - first[r]]);
    }
    return 0;
}

UINT AfxVirtualKeyOfKeyEvent(const QKeyEvent* e)
{
    if (e == nullptr)
        return 0;
    // The digit row and the punctuation keys are known by the physical key, so Shift+6 is '6'
    // whatever the layout types; on the offscreen and other platforms, by the US layout.
    static const bool xKeyCodes = [] {
        const QString name = QGuiApplication::platformName();
        return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
    }();
    const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
    if (xKeyCodes && !keypad)
        if (const UINT vk = AfxVirtualKeyOfXKeyCode(e->nativeScanCode(), false))
            return vk;
    if (const UINT vk = AfxVirtualKeyOfQtKey(e->key()))
        return vk;
    // A letter key of a layout without Latin letters: its place on the keyboard.
    return xKeyCodes && !keypad ? AfxVirtualKeyOfXKeyCode(e->nativeScanCode(), true) : 0;
}

bool AfxForwardEvent(CWnd* pWnd, QWidget* pWidget, QEvent* e)
{
    if (pWnd == nullptr)
        return false;
    switch (e->type()) {
    case QEvent::Resize: {
        auto* host = dynamic_cast<CAfxHostWidget*>(pWidget);
        const QSize s = host ? host->ClientArea().size() : pWidget->size();
        const UINT kind = pWidget->isMaximized() ? SIZE_MAXIMIZED : pWidget->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
        AfxCallWndProc(pWnd, WM_SIZE, kind, PointParam(QPoint(s.width(), s.height())));
        return false;
    }
    case QEvent::Move:
        AfxCallWndProc(pWnd, WM_MOVE, 0, PointParam(pWidget->pos()));
        return false;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (const UINT vk = AfxVirtualKeyOfKeyEvent(k))
            AfxCallWndProc(pWnd, WM_KEYDOWN, vk, 0);
        const QString t = k->text();
        if (t.size() == 1 && t.at(0).unicode() >= 0x20 && AfxFitsWindows1252(t))
            AfxCallWndProc(pWnd, WM_CHAR, static_cast<unsigned char>(AfxCharFromQt(t.at(0))), 0);
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        AfxCallWndProc(pWnd, m->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, PointParam(m->position().toPoint()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton)
            AfxCallWndProc(pWnd, WM_LBUTTONUP, 0, PointParam(m->position().toPoint()));
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        AfxCallWndProc(pWnd, WM_LBUTTONDBLCLK, 0, PointParam(m->position().toPoint()));
        return false;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        const int delta = w->angleDelta().y();
        if (delta == 0)
            return false;
        const QPoint g = w->globalPosition().toPoint();
        UINT flags = 0;
        if (w->modifiers() & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        if (w->modifiers() & Qt::ControlModifier)
            flags |= MK_CONTROL;
        AfxCallWndProc(pWnd, WM_MOUSEWHEEL, MAKELONG(static_cast<WORD>(flags), static_cast<WORD>(static_cast<SHORT>(delta))),
                         PointParam(g));
        return true;
    }
    case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(e);
        const QPoint g = c->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : c->globalPos();
        AfxCallWndProc(pWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), PointParam(g));
        return true;
    }
    case QEvent::FocusIn:
        AfxCallWndProc(pWnd, WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        AfxCallWndProc(pWnd, WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        AfxCallWndProc(pWnd, WM_MOUSEMOVE, 0, PointParam(m->position().toPoint()));
        return false;
    }
    default:
        return false;
    }
}

CAfxHostWidget::CAfxHostWidget(CWnd* pWnd, QWidget* parent) : QWidget(parent), m_pWnd(pWnd) {}

QScrollBar* CAfxHostWidget::Bar(int nBar, bool create)
{
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return nullptr;
    QScrollBar*& bar = m_bars[nBar];
    if (bar == nullptr && create) {
        bar = new QScrollBar(nBar == SB_VERT ? Qt::Vertical : Qt::Horizontal, this);
        bar->setRange(0, 100);
        // A bar set by range and position has no page: the thumb keeps the style's small
        // size, whatever the range (three positions must not look like one page of three).
        bar->setPageStep(0);
        bar->setProperty("afxPos", 0);
        const UINT message = nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar, message](int action) {
            UINT code = SB_ENDSCROLL;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: return;
            }
            const int track = bar->sliderPosition();
            if (m_pWnd)
                AfxCallWndProc(m_pWnd, message, MAKELONG(static_cast<WORD>(code), static_cast<WORD>(track)), 0);
            // The bar stays where the program put it.
            bar->setSliderPosition(bar->property("afxPos").toInt());
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, bar, message]() {
            const int track = bar->sliderPosition();
            if (m_pWnd) {
                AfxCallWndProc(m_pWnd, message, MAKELONG(static_cast<WORD>(SB_THUMBPOSITION), static_cast<WORD>(track)), 0);
                AfxCallWndProc(m_pWnd, message, MAKELONG(static_cast<WORD>(SB_ENDSCROLL), 0), 0);
            }
            bar->setSliderPosition(bar->property("afxPos").toInt());
        });
        bar->show();
        LayoutBars();
    }
    return bar;
}

QRect CAfxHostWidget::ClientArea() const
{
    int w = width(), h = height();
    if (m_bars[SB_VERT] && !m_bars[SB_VERT]->isHidden())
        w -= m_bars[SB_VERT]->sizeHint().width();
    if (m_bars[SB_HORZ] && !m_bars[SB_HORZ]->isHidden())
        h -= m_bars[SB_HORZ]->sizeHint().height();
    return QRect(0, 0, std::max(0, w), std::max(0, h));
}

void CAfxHostWidget::LayoutBars()
{
    const QRect client = ClientArea();
    if (QScrollBar* v = m_bars[SB_VERT])
        v->setGeometry(client.width(), 0, v->sizeHint().width(), client.height());
    if (QScrollBar* hb = m_bars[SB_HORZ])
        hb->setGeometry(0, client.height(), client.width(), hb->sizeHint().height());
}

bool CAfxHostWidget::event(QEvent* e)
{
    if (e->type() == QEvent::Resize)
        LayoutBars();
    if (e->type() == QEvent::Close && m_pWnd) {
        // The window decides: its OnClose destroys it by default.
        e->ignore();
        AfxCallWndProc(m_pWnd, WM_CLOSE, 0, 0);
        return true;
    }
    if (e->type() == QEvent::ContextMenu && m_pWnd) {
        // The window's own handler answers it; it does not travel on to the parent.
        AfxForwardEvent(m_pWnd, this, e);
        e->accept();
        return true;
    }
    AfxForwardEvent(m_pWnd, this, e);
    return QWidget::event(e);
}

void CAfxHostWidget::paintEvent(QPaintEvent*)
{
    if (!m_pWnd)
        return;
    QPainter painter(this);
    m_pWnd->AfxSetPaintPainter(&painter);
    AfxCallWndProc(m_pWnd, WM_PAINT, 0, 0);
    if (m_pWnd)
        m_pWnd->AfxSetPaintPainter(nullptr);
}
