// Rapid building's commands and writer poll in the list view.
#include "GlossaristCommands.h"
#include "GlossaristDoc.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "build/RapidBuildDlgs.h"

#include "afx/profile.h"
#include "stream/StenoStreamEnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A key press and release for the focused widget of this program, only while one of its windows
// is active; no key reaches another program.
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != active)
        focus = active;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focus, &release);
}

void PostToActiveWindow(UINT keys)
{
    CWnd* active = CWnd::FromWidget(QApplication::activeWindow());
    if (active && active->GetSafeHwnd())
        ::PostMessage(active->GetSafeHwnd(), WM_RAPID_STROKE, keys, 0);
}

void RunRapidBuild(CGlossaristView& view, int bShadows)
{
    if (!view.IsRecordsetValid() || view.OpenRapidBuildSource() != 1)
        return;
    {
        CDictionaryRapidBuildDlg dlg(&view, bShadows, nullptr);
        dlg.DoModal();
    }
    CDictRecord* rs = view.GetDictRecord();
    try {
        if (rs && rs->GetRecordCount() < view.m_nRowsPerPage) {
            rs->MoveFirst();
            if (!rs->IsEOF()) {
                view.m_varTop = rs->GetBookmark();
                view.m_nTopRow = 0;
            }
        }
    } catch (CDaoException&) {
    }
    view.Invalidate();
}

const CGlossaristCommandRegistration g_commands{
    {ID_TOOLS_RLIFT, [](CGlossaristView& v) { v.OnRapidBuild(); }, nullptr},
    {ID_TOOLS_RLIFT_SHADOW, [](CGlossaristView& v) { v.OnRapidBuildShadows(); }, nullptr},
    {ID_TOOLS_RLIFT_SOURCE, [](CGlossaristView& v) { v.OnRapidBuildSource(); }, nullptr},
};

const CGlossaristHookRegistration g_hooks([](GlossaristViewHooks& hooks) {
    hooks.pfnTimer = [](CGlossaristView& v, UINT_PTR nIDEvent) {
        if (nIDEvent == CGlossaristView::kRapidBuildTimer)
            v.PollRapidBuildSource();
    };
    hooks.pfnDestroying = [](CGlossaristView& v) { v.CloseRapidBuildSource(); };
});

}  // namespace

void CGlossaristView::OnRapidBuild()
{
    RunRapidBuild(*this, 0);
}

void CGlossaristView::OnRapidBuildShadows()
{
    RunRapidBuild(*this, 1);
}

void CGlossaristView::OnRapidBuildSource()
{
    CStenoSourceDlg dlg(nullptr);
    dlg.DoModal();
}

int CGlossaristView::OpenRapidBuildSource()
{
    if (m_pRapidBuildStream) {
        // The running source is reused. IsOpen stays set after a source ended by itself (a
        // lost line), so a polled source is asked first: one that ended is told, and opened
        // again when the user wants it.
        if (m_streamManager.IsRealtime(m_pRapidBuildStream->GetID()))
            PollRapidBuildSource();
        return m_pRapidBuildStream ? 1 : 0;
    }
    const long id = static_cast<long>(AfxGetAppProfile()->GetProfileInt("Writer", "Type", 2));
    m_pRapidBuildStream = m_streamManager.NewStenoStream(id);
    if (!m_pRapidBuildStream)
        return 0;
    const int result = m_pRapidBuildStream->Open();
    if (result == StenoStreamReady) {
        // A timer of 0 ms would spin; 0 means no polling.
        if (m_streamManager.IsRealtime(m_pRapidBuildStream->GetID()) && m_nTranslationTimer > 0) {
            SetTimer(kRapidBuildTimer, static_cast<UINT>(m_nTranslationTimer));
            m_bRapidBuildTimer = TRUE;
        }
        return 1;
    }
    m_bRapidBuildTimer = FALSE;
    AfxMessageBox(CStenoStream::GetErrorExplain(result), MB_OK | MB_ICONEXCLAMATION);
    m_streamManager.DeleteStenoStream(m_pRapidBuildStream);
    m_pRapidBuildStream = nullptr;
    return 0;
}

void CGlossaristView::PollRapidBuildSource()
{
    m_strNextField = rapid::ReadStroke(rapid::kNext);
    m_strPrevField = rapid::ReadStroke(rapid::kPrev);
    m_strMoveDown = rapid::ReadStroke(rapid::kDown);
    m_strMoveUp = rapid::ReadStroke(rapid::kUp);
    m_strEnter = rapid::ReadStroke(rapid::kEnter);
    m_strBackspace = rapid::ReadStroke(rapid::kBackspace);
    CStenoStream* const stream = m_pRapidBuildStream;
    // A key may open a dialog whose loop runs this timer again: the outer poll goes on alone.
    if (!stream || m_bPollingRapidBuild)
        return;
    m_bPollingRapidBuild = TRUE;
    const bool ended = TakeStenoStrokes(*stream, [this, stream](const CStroke& stroke) {
        const CString text = stroke.GetStrCompressed(m_nStenoLayout);
        if (text == m_strNextField)
            PressKey(Qt::Key_Tab);
        else if (text == m_strPrevField)
            PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        else if (text == m_strMoveDown)
            PressKey(Qt::Key_Down);
        else if (text == m_strMoveUp)
            PressKey(Qt::Key_Up);
        else if (text == m_strEnter)
            PressKey(Qt::Key_Return);
        else
            PostToActiveWindow(stroke.GetUINT());
        return m_pRapidBuildStream == stream;
    });
    m_bPollingRapidBuild = FALSE;
    if (ended && m_pRapidBuildStream == stream)
        OnRapidBuildSourceEnded();
}

void CGlossaristView::OnRapidBuildSourceEnded()
{
    const int code = m_pRapidBuildStream->GetLastStenoStreamError();
    // Closed and deleted before the user is asked, so that the end is told once.
    CloseRapidBuildSource();
    if (AskToStartStenoStreamAgain(code, "R-LIFT gets no more strokes from it. Start the writer again?"))
        OpenRapidBuildSource();
}

void CGlossaristView::CloseRapidBuildSource()
{
    if (m_bRapidBuildTimer)
        KillTimer(kRapidBuildTimer);
    m_bRapidBuildTimer = FALSE;
    if (m_pRapidBuildStream) {
        m_pRapidBuildStream->Close();
        m_streamManager.DeleteStenoStream(m_pRapidBuildStream);
        m_pRapidBuildStream = nullptr;
    }
}
