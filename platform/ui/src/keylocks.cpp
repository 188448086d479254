// The lock-key indicators of the X server's keyboard. Kept apart: the X headers define macros
// (None, Bool, KeyPress ...) that other sources must not see.
#include "ui/bars.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

BOOL AfxIsKeyLockOn(UINT nVirtKey)
{
    const char* name = nullptr;
    switch (nVirtKey) {
    case VK_CAPITAL: name = "Caps Lock"; break;
    case VK_NUMLOCK: name = "Num Lock"; break;
    case VK_SCROLL: name = "Scroll Lock"; break;
    default: return FALSE;
    }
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
