#include "TranscriptRawStenoView.h"

#include "afx/profile.h"

IMPLEMENT_DYNCREATE(CTranscriptRawStenoView, CTranscriptStenoView)

CTranscriptRawStenoView::CTranscriptRawStenoView()
{
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    for (COLORREF& cr : m_crKind)
        cr = text;
    m_crKind[kDeleted] = RGB(127, 127, 127);
    m_crKind[kCut] = RGB(127, 127, 127);
}

CTranscriptRawStenoView::~CTranscriptRawStenoView() = default;

namespace {
const char* const kKindNames[] = {"Regular", "Command", "Deleted", "Cut", "Pasted", "Edited", "Inserted"};
}

void CTranscriptRawStenoView::SetKindVisible(int nKind, int bVisible)
{
    if (nKind < 0 || nKind >= kStenoKinds)
        return;
    m_bVisible[nKind] = bVisible ? 1 : 0;
    AfxGetAppProfile()->WriteProfileInt("StenoWindow", CString(kKindNames[nKind]) + "Visible", m_bVisible[nKind]);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTranscriptRawStenoView::SetKindColor(int nKind, COLORREF cr)
{
    if (nKind < 0 || nKind >= kStenoKinds)
        return;
    m_crKind[nKind] = cr;
    AfxGetAppProfile()->WriteProfileInt("StenoWindow", CString(kKindNames[nKind]) + "Color2", static_cast<int>(cr));
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTranscriptRawStenoView::SetMarkedSecondaryColor(COLORREF cr)
{
    m_crMarkedSecondary = cr;
    AfxGetAppProfile()->WriteProfileInt("StenoWindow", "MarkedSecondaryColor2", static_cast<int>(cr));
    if (GetSafeHwnd())
        Invalidate(FALSE);
}
