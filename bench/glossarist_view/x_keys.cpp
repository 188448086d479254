/*
 * Sends fake key presses over an X connection of its own; focusing and pressing need XKeysOpen to
 * have succeeded, while XKeysSync waits on the caller's connection.
 */
#include "x_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {
Display* g_dpy = nullptr;
}

std::string XKeysOpen() {
    g_dpy = XOpenDisplay(nullptr);
    if (g_dpy == nullptr) return "cannot open the X display";
    int event = 0, error = 0, major = 0, minor = 0;
    // The display stays open on this failure, so XKeysClose is still due.
    if (!XTestQueryExtension(g_dpy, &event, &error, &major, &minor)) return "the X server has no XTest extension";
    return {};
}

void XKeysFocus(unsigned long window) {
    XSetInputFocus(g_dpy, static_cast<Window>(window), RevertToParent, CurrentTime);
    XSync(g_dpy, False);
}

void XKeysPress(const char* keysym) {
    const KeyCode code = XKeysymToKeycode(g_dpy, XStringToKeysym(keysym));
    XTestFakeKeyEvent(g_dpy, code, True, CurrentTime);
    // Without the release the server would keep the key down and repeat it.
    XTestFakeKeyEvent(g_dpy, code, False, CurrentTime);
    XFlush(g_dpy);
}

void XKeysSync(void* display) { XSync(static_cast<Display*>(display), False); }

void XKeysClose() {
    if (g_dpy) XCloseDisplay(g_dpy);
    // Null again, so a second close does nothing.
    g_dpy = nullptr;
}
