#include "LongRun.h"

namespace {

CGlossaristLongRun* g_pInnermost = nullptr;
int g_nHandlers = 0;
bool g_bClosePending = false;
HWND g_hCloseFrame = nullptr;

void CloseWhenIdle() {
    if (!g_bClosePending || g_nHandlers > 0 || g_pInnermost != nullptr) return;
    g_bClosePending = false;
    const HWND frame = g_hCloseFrame;
    g_hCloseFrame = nullptr;
    // Posted: the close runs from the program's own loop, with no handler of ours beneath it.
    if (frame != nullptr) ::PostMessage(frame, WM_CLOSE, 0, 0);
}

}  // namespace

CGlossaristLongRun::CGlossaristLongRun(std::function<void()> cancel)
    : m_cancel(std::move(cancel)), m_pOuter(g_pInnermost) {
    g_pInnermost = this;
    // A close asked before this run began stops it at its first step.
    if (g_bClosePending && m_cancel) m_cancel();
}

CGlossaristLongRun::~CGlossaristLongRun() {
    g_pInnermost = m_pOuter;
    CloseWhenIdle();
}

BOOL CGlossaristLongRun::InForce() { return g_pInnermost != nullptr; }

BOOL CGlossaristLongRun::IsClosePending() { return g_bClosePending; }

BOOL CGlossaristLongRun::DeferClose(CWnd* pFrame) {
    if (g_pInnermost == nullptr && g_nHandlers == 0) return FALSE;
    g_bClosePending = true;
    g_hCloseFrame = pFrame ? pFrame->GetSafeHwnd() : nullptr;
    for (CGlossaristLongRun* run = g_pInnermost; run != nullptr; run = run->m_pOuter)
        if (run->m_cancel) run->m_cancel();
    return TRUE;
}

CGlossaristHandlerScope::CGlossaristHandlerScope() { ++g_nHandlers; }

CGlossaristHandlerScope::~CGlossaristHandlerScope() {
    --g_nHandlers;
    CloseWhenIdle();
}
