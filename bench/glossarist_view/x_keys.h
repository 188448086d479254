#pragma once
// Real key presses through the X server (XTest), kept apart from Qt's headers: Xlib's macros
// (KeyPress, None, Bool) would clash with them.
#include <string>

// Opens the display named by DISPLAY; an empty string, or why XTest cannot be used.
std::string XKeysOpen();
// Gives the keyboard focus to a window of this process (its X window id).
void XKeysFocus(unsigned long window);
// Presses and releases the key of an X key symbol name ("Next" is Page Down); sent at once.
void XKeysPress(const char* keysym);
// Waits until the X server has handled every request on the given Xlib display (Qt's own).
void XKeysSync(void* display);
void XKeysClose();
