// Proofread mode: the list scrolls one row at a time on a timer until the end of the dictionary
// or until the user stops it (the command again, or Esc).
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "LongRun.h"
#include "ViewDialogs.h"

namespace {
const char* const kSection = "MainView";
}

void CGlossaristView::OnViewProofread() {
    if (m_nProofreadTimer != 0) {
        StopProofread();
        return;
    }
    CProofreadDlg dlg(this);
    dlg.m_nDuration = m_nProofreadDuration;
    dlg.m_nStart = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, "ProofreadStart", 1));
    if (dlg.DoModal() != IDOK) return;
    m_nProofreadDuration = dlg.m_nDuration;
    AfxGetAppProfile()->WriteProfileInt(kSection, "ProofreadDuration", m_nProofreadDuration);
    AfxGetAppProfile()->WriteProfileInt(kSection, "ProofreadStart", dlg.m_nStart);
    ShowStatusString(IDS_PROOFREAD_STATUS);
    if (dlg.m_nStart == 0) {
        m_pSet = GetDictRecord();
        try {
            Top();
        } catch (const CDaoException&) {
        }
    }
    m_nProofreadTimer = SetTimer(ID_TIMER_PROOFREAD, static_cast<UINT>(m_nProofreadDuration));
}

void CGlossaristView::OnUpdateViewProofread(CCmdUI* pCmdUI) {
    CString text;
    text.LoadString(m_nProofreadTimer != 0 ? IDS_PROOFREAD_STOP : IDS_PROOFREAD_START);
    pCmdUI->SetText(text);
}

void CGlossaristView::StopProofread() {
    if (m_nProofreadTimer != 0) KillTimer(m_nProofreadTimer);
    m_nProofreadTimer = 0;
    ShowStatusString(IDS_READY);
}

void CGlossaristView::ProofreadTick() {
    KillTimer(m_nProofreadTimer);
    CDictRecord* rs = GetDictRecord();
    // The recordset stands where the last paint or command left it: past the last entry, the
    // dictionary has been read to its end.
    if (rs == nullptr || rs->IsEOF()) {
        m_nProofreadTimer = 0;
        ShowStatusString(IDS_READY);
        return;
    }
    m_pSet = rs;
    try {
        Scroll(1);
    } catch (const CDaoException&) {
    }
    Invalidate(FALSE);
    m_nProofreadTimer = SetTimer(ID_TIMER_PROOFREAD, static_cast<UINT>(m_nProofreadDuration));
}

void CGlossaristView::OnTimer(UINT_PTR nIDEvent) {
    // A long run has the dictionary's recordset: proofreading and rapid building wait for it.
    if (CGlossaristLongRun::InForce()) return;
    if (m_nProofreadTimer != 0 && nIDEvent == m_nProofreadTimer)
        ProofreadTick();
    else if (GlossaristHooks().pfnTimer)
        GlossaristHooks().pfnTimer(*this, nIDEvent);
    CViewTable::OnTimer(nIDEvent);
}
