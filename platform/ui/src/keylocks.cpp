// The lock-key indicators of the X server's keyboard. Kept apart: the X headers define macros
// (None, Bool, KeyPress ...) that other sources must not see.
#include "ui/bars.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

namespace {
// Each reading is a round trip to the X server: read once after a key event may have changed
// the locks, not at every idle turn (the reply would wake the event loop again).
struct CLockCache {
    bool valid[3] = {false, false, false};
    BOOL on[3] = {FALSE, FALSE, FALSE};
};
CLockCache g_locks;

BOOL ReadLock(const char* name)
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = app ? app->display() : nullptr;
    if (display == nullptr)
        return FALSE;
    const Atom atom = XInternAtom(display, name, True);
    Bool on = False;
    if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return FALSE;
    return on ? TRUE : FALSE;
}
}  // namespace

void AfxKeyLocksMayHaveChanged()
{
    g_locks = CLockCache{};
}

BOOL AfxIsKeyLockOn(UINT nVirtKey)
{
    int i = 0;
    const char* name = nullptr;
    switch (nVirtKey) {
    case VK_CAPITAL: i = 0, name = "Caps Lock"; break;
    case VK_NUMLOCK: i = 1, name = "Num Lock"; break;
    case VK_SCROLL: i = 2, name = "Scroll Lock"; break;
    default: return FALSE;
    }
    if (!g_locks.valid[i]) {
        g_locks.on[i] = ReadLock(name);
        g_locks.valid[i] = true;
    }
    return g_locks.on[i];
}
