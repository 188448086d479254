#pragma once
// Long operations that let events through while they work (the import, the walks of search,
// replace and trim, the bulk and care runs). While one is in force no other command of the
// program runs; a close of the main window asked meanwhile (File > Exit, its close box) cancels
// the operations in force and closes the window once the handler that started them has returned.
#include "afxwin.h"

#include <functional>

class CGlossaristLongRun {
public:
    // cancel stops the operation at its next step; empty: it cannot be stopped (a close waits
    // for its end).
    explicit CGlossaristLongRun(std::function<void()> cancel = {});
    ~CGlossaristLongRun();
    CGlossaristLongRun(const CGlossaristLongRun&) = delete;
    CGlossaristLongRun& operator=(const CGlossaristLongRun&) = delete;

    static BOOL InForce();
    // Asked by the main window before it closes: TRUE when the close must wait (a long run is in
    // force or a handler of the program's windows is running); the runs in force are cancelled
    // and WM_CLOSE is posted to pFrame once the last handler has returned.
    static BOOL DeferClose(CWnd* pFrame);
    static BOOL IsClosePending();

private:
    std::function<void()> m_cancel;
    CGlossaristLongRun* m_pOuter;
};

// Marks a handler of the program's windows on the stack (the list view's messages): a close
// deferred meanwhile is carried out when the outermost handler returns.
class CGlossaristHandlerScope {
public:
    CGlossaristHandlerScope();
    ~CGlossaristHandlerScope();
    CGlossaristHandlerScope(const CGlossaristHandlerScope&) = delete;
    CGlossaristHandlerScope& operator=(const CGlossaristHandlerScope&) = delete;
};
