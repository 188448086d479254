#pragma once
// The frame the X window manager puts around a top-level window (_NET_FRAME_EXTENTS), read from
// the X server itself. Qt's own frame margins are cached between its move and resize events and,
// while the window manager has not set the extents yet, guessed from the window tree (a window
// not yet reparented gives nonsense there): the window layer reads the extents here instead.
#include <QMargins>

#include <optional>
#include <vector>

class QWidget;

namespace afxframe {

// TRUE on X11 under a window manager that tells the frame's extents.
bool Known();

// The extents on the window's own X window; none while the window manager has not set them (or
// the window has no X window yet).
std::optional<QMargins> Read(const QWidget* pWindow);

// The extents the window manager would give a window like this one (its window type, decoration
// and size hints), asked of it before any such window is mapped; none when it does not answer
// within the wait. Asked with a window of its own, so the window asked for is not created early.
std::optional<QMargins> Ask(const QWidget* pWindow, int nWaitMs);

// Called (later, from the event loop) for a window of this program whose extents the window
// manager set or changed; installed once.
void WatchChanges(void (*pfnChanged)(QWidget* pWindow));

// The process ids (_NET_WM_PID) of the client windows the window manager lists now, of every
// program; none where no window manager on X11 lists them.
std::optional<std::vector<long>> ClientWindowProcesses();

}  // namespace afxframe
