// The window manager's frame extents, read from the X server. Kept apart: the X headers define
// names other sources must not see.
#include "frameextents.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>

namespace afxframe {
namespace {

// Null means there is no application object yet or the platform plugin is not xcb; the public
// functions turn that into false, no value or an early return.
xcb_connection_t* Connection()
{
    if (qGuiApp == nullptr)
        return nullptr;
    // Asked once and kept. The check above must come first, or a call made before the application
    // exists would fix the answer too early.
    static const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!xcb)
        return nullptr;
    auto* app = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return app ? app->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Only the first screen's root is taken.
    return it.rem > 0 ? it.data->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create the name if nobody has used it, so a usable atom comes back
    // even before a window manager runs. xcb allocates replies with malloc, hence free as the
    // deleter.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

struct CAtoms {
    xcb_atom_t extents = XCB_ATOM_NONE;
    xcb_atom_t request = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
};

const CAtoms& Atoms(xcb_connection_t* c)
{
    // Costs three round trips on the first call, none later: an atom keeps its value as long as
    // the X server runs.
    static const CAtoms atoms{Atom(c, "_NET_FRAME_EXTENTS"), Atom(c, "_NET_REQUEST_FRAME_EXTENTS"),
                              Atom(c, "_NET_SUPPORTED")};
    return atoms;
}

// What the window manager says it supports, read again now and then while it does not (it may
// start after the program).
struct CSupport {
    bool extents = false;
    bool request = false;
};

// Once extents is seen as supported, the answer is final and the property is not read again. Until
// then it is read at most every 500 ms: after a read at 0 ms, a call at 300 ms gets the old answer
// and one at 600 ms reads again.
const CSupport& Support(xcb_connection_t* c)
{
    static CSupport support;
    static std::chrono::steady_clock::time_point last;
    // Lets the first call through whatever the clock shows, since last holds no real read time
    // yet.
    static bool read = false;
    const auto now = std::chrono::steady_clock::now();
    if (support.extents || (read && now - last < std::chrono::milliseconds(500)))
        return support;
    read = true;
    last = now;
    const CAtoms& atoms = Atoms(c);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, Root(c), atoms.supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        &std::free);
    // A property that is not set comes back with type none and format 0, fails here and leaves
    // both flags as they were.
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four.
        const int n = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < n; ++i) {
            support.extents = support.extents || list[i] == atoms.extents;
            support.request = support.request || list[i] == atoms.request;
        }
    }
    return support;
}

// Always a round trip to the server, past the cache. Read stores what it gets from here; Ask polls
// it.
std::optional<QMargins> ReadWindow(xcb_connection_t* c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, Atoms(c).extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    // Exactly four 32-bit values make 16 bytes; an unset or malformed property gives no value.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom; a frame wider than a screen is no frame.
    for (int i = 0; i < 4; ++i)
        if (v[i] > 4096)
            return std::nullopt;
    // QMargins takes left, top, right, bottom, so the middle two change places: 4, 6, 28, 5 in the
    // property becomes QMargins(4, 28, 6, 5).
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
}

// Extents read, by X window, until the window manager changes them.
std::unordered_map<xcb_window_t, QMargins>& Cache()
{
    // Read adds entries and CWatch removes them, so Read notices a changed frame only once
    // WatchChanges has installed the filter.
    static std::unordered_map<xcb_window_t, QMargins> cache;
    return cache;
}

// Looked up again when the timer fires, so the callback set last is the one called; null turns the
// calls off.
void (*g_pfnChanged)(QWidget*) = nullptr;

// Sees native events before Qt does, drops cached extents that no longer hold and schedules the
// callback. It returns false on every path, so Qt still handles each event.
class CWatch : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || message == nullptr)
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client; without the mask those would not match
        // the types below.
        const uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_DESTROY_NOTIFY) {
            // X window ids can be used again, and a leftover entry would give a later window the
            // old one's frame.
            Cache().erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(ev)->window);
            return false;
        }
        if (type != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* pn = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        xcb_connection_t* c = Connection();
        if (c == nullptr || pn->atom != Atoms(c).extents)
            return false;
        // Erased before the callback is scheduled, so a Read made from it fetches the new extents.
        Cache().erase(pn->window);
        // Qt takes the event in after this filter: the call comes once it has.
        QWidget* w = QWidget::find(static_cast<WId>(pn->window));
        if (w != nullptr && w->isWindow() && g_pfnChanged != nullptr) {
            // The widget may be destroyed before the timer fires; the guarded pointer is null by
            // then.
            QPointer<QWidget> target(w);
            QTimer::singleShot(0, w, [target] {
                if (target && g_pfnChanged)
                    g_pfnChanged(target);
            });
        }
        return false;
    }
};

}  // namespace

bool Known()
{
    xcb_connection_t* c = Connection();
    return c != nullptr && Support(c).extents;
}

std::optional<QMargins> Read(const QWidget* pWindow)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr || pWindow == nullptr)
        return std::nullopt;
    // internalWinId gives zero when there is no X window yet, where winId would create one.
    const auto window = static_cast<xcb_window_t>(pWindow->internalWinId());
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    auto& cache = Cache();
    if (auto it = cache.find(window); it != cache.end())
        return it->second;
    const std::optional<QMargins> m = ReadWindow(c, window);
    // A missing answer is not stored, so later calls keep asking until the window manager sets the
    // property.
    if (m)
        cache[window] = *m;
    return m;
}

// Blocks the calling thread for up to nWaitMs without running the event loop. With zero or less
// nothing is sent and no value comes back.
std::optional<QMargins> Ask(const QWidget* pWindow, int nWaitMs)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr || pWindow == nullptr || !Support(c).request)
        return std::nullopt;
    // A window of the same kind: its type, decoration and size hints are what the window manager
    // decorates by.
    QWidget probe(nullptr, pWindow->windowFlags());
    probe.setMinimumSize(pWindow->minimumSize());
    probe.setMaximumSize(pWindow->maximumSize());
    probe.resize(pWindow->size());
    // winId forces the X window into being without showing it; it goes away with probe on return.
    const auto window = static_cast<xcb_window_t>(probe.winId());
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = Atoms(c).request;
    using Clock = std::chrono::steady_clock;
    // With nWaitMs 250 the question goes out at about 0, 100 and 200 ms, with a read roughly every
    // 2 ms between.
    const auto until = Clock::now() + std::chrono::milliseconds(nWaitMs);
    std::optional<QMargins> m;
    // Asked again now and then: a window manager still starting can miss the question.
    for (auto next = Clock::now(); !m && Clock::now() < until;) {
        if (Clock::now() >= next) {
            // Window managers listen on the root window with these two masks, so the message goes
            // there and names the probe in its window field.
            xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&ev));
            // xcb only queues requests; flushing here gives the window manager the sleep below to
            // answer in.
            xcb_flush(c);
            next = Clock::now() + std::chrono::milliseconds(100);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // ReadWindow rather than Read, which keeps the short-lived probe out of the cache.
        m = ReadWindow(c, window);
    }
    return m;
}

// Each call replaces the callback, but the filter goes in once. A call made before the application
// exists only stores the callback, and a later call can still install the filter.
void WatchChanges(void (*pfnChanged)(QWidget*))
{
    static bool installed = false;
    g_pfnChanged = pfnChanged;
    if (installed || Connection() == nullptr || QCoreApplication::instance() == nullptr)
        return;
    installed = true;
    // Lives as long as the program: the application keeps no ownership of its filters.
    static CWatch* watch = new CWatch;
    QCoreApplication::instance()->installNativeEventFilter(watch);
}

// A process appears once for each of its listed windows, so ids can repeat. An empty vector means
// a list without usable ids, unlike no value, which means no list.
std::optional<std::vector<long>> ClientWindowProcesses()
{
    xcb_connection_t* c = Connection();
    if (c == nullptr)
        return std::nullopt;
    const auto property = [c](xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t count) {
        return std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, count), nullptr), &std::free);
    };
    static const xcb_atom_t clients = Atom(c, "_NET_CLIENT_LIST"), pidAtom = Atom(c, "_NET_WM_PID");
    const auto list = property(Root(c), clients, XCB_ATOM_WINDOW, 65536);
    if (!list || list->type != XCB_ATOM_WINDOW || list->format != 32)
        return std::nullopt;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int n = xcb_get_property_value_length(list.get()) / 4;
    std::vector<long> pids;
    for (int i = 0; i < n; ++i) {
        // One round trip per window. A window that has gone since the list was read, or that sets
        // no id, is skipped.
        const auto pid = property(windows[i], pidAtom, XCB_ATOM_CARDINAL, 1);
        if (pid && pid->type == XCB_ATOM_CARDINAL && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
            pids.push_back(static_cast<long>(*static_cast<const uint32_t*>(xcb_get_property_value(pid.get()))));
    }
    return pids;
}

}  // namespace afxframe
