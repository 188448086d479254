#pragma once
// Progress of a command that walks many entries: once the walk has run a quarter of a second it
// shows the status window with Cancel (modal to the program, as the import's is) and lets events
// through only at the window's refreshes, so short walks show nothing and long ones can be
// stopped.
#include "LongRun.h"
#include "io/RtfDictClient.h"

#include <chrono>
#include <optional>

class CWalkProgress {
public:
    // pParent null: no window (and no cancel). Within a walk that has a window, the steps and
    // the cancel are that walk's.
    CWalkProgress(CWnd* pParent, const CString& strText);
    ~CWalkProgress();
    CWalkProgress(const CWalkProgress&) = delete;
    CWalkProgress& operator=(const CWalkProgress&) = delete;

    // One entry more; FALSE once the user has cancelled.
    BOOL Step();
    BOOL IsCancelled() const { return m_pDelegate ? m_pDelegate->IsCancelled() : m_dlg.IsCancelled(); }
    BOOL IsShown() const { return m_pDelegate ? m_pDelegate->IsShown() : m_dlg.GetSafeHwnd() != nullptr; }
    // The operation text the shown window says.
    CString GetShownText() const;

    // The walk in progress (for its Cancel button), or null.
    static CWalkProgress* Running() { return s_pRunning; }
    void Cancel();
    // How long a walk runs before its window shows (tests set 0).
    static void SetShowAfter(std::chrono::milliseconds after) { s_showAfter = after; }

private:
    void Show();

    CImportStatusDlg m_dlg;
    CWnd* m_pParent;
    CString m_strText;
    std::chrono::steady_clock::time_point m_start;
    int m_nSteps = 0;
    int m_nShownCount = 0;
    CWalkProgress* m_pOuter;
    CWalkProgress* m_pDelegate = nullptr;
    std::optional<CGlossaristLongRun> m_run;
    static inline CWalkProgress* s_pRunning = nullptr;
    static inline std::chrono::milliseconds s_showAfter{250};
};
