#include "TranscriptStenoView.h"

#include "afx/profile.h"
#include "settings/TessalyData.h"
#include "stroke/Stroke.h"
#include "ui/syscolor.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CTranscriptStenoView, CView)

namespace {
const char* const kAllKeys = "@STKPWHRAO*EUFRPBLGTSDZ";
}

CTranscriptStenoView::CTranscriptStenoView()
{
    m_nFontHeight = static_cast<int>(AfxGetAppProfile()->GetProfileInt("StenoWindow", "FontSize", -240));
    CTessalyData data(0x2001F);
    m_nStenoLayout = data.GetStenoKeyboardLayout();
    m_nKeyCharWidth = 215 / std::max(1, GetKeyRow().GetLength());
}

CTranscriptStenoView::~CTranscriptStenoView() = default;

CString CTranscriptStenoView::GetKeyRow() const
{
    CStroke all;
    CString keys(kAllKeys);
    all.SetString(keys, m_nStenoLayout);
    return all.GetStrSpaced(m_nStenoLayout);
}

void CTranscriptStenoView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    pDC->SetMapMode(MM_TWIPS);
}

void CTranscriptStenoView::OnDraw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->DPtoLP(&rc);
    const bool focused = CWnd::GetFocus() == this;
    pDC->FillSolidRect(&rc, focused ? GetSysColor(COLOR_WINDOW) : RGB(224, 224, 224));
}

void CTranscriptStenoView::MakeViewFont(CFont& font, int nHeight) const
{
    font.CreateFont(nHeight, 0, 0, 0, m_nFontWeight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, m_strFontFace);
}

int CTranscriptStenoView::GetKeyCharWidth(CDC* pDC) const
{
    const CString row = GetKeyRow();
    int widest = 0;
    for (int i = 0; i < row.GetLength(); ++i)
        widest = std::max(widest, static_cast<int>(pDC->GetTextExtent(row.Mid(i, 1)).cx));
    return widest;
}

int CTranscriptStenoView::CalcStenoColumnWidth()
{
    const int rowLength = std::max(1, GetKeyRow().GetLength());
    if (GetSafeHwnd() == nullptr) {
        m_nStenoColumnWidth = m_nStenoColumnWidthDevice = 230;
        m_nKeyCharWidth = 215 / rowLength;
        return m_nStenoColumnWidthDevice;
    }
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CFont font;
    MakeViewFont(font, m_nFontHeight);
    CFont* old = dc.SelectObject(&font);
    m_nKeyCharWidth = GetKeyCharWidth(&dc);
    dc.SelectObject(old);
    CSize size(rowLength * m_nKeyCharWidth, 0);
    dc.LPtoDP(&size);
    m_nStenoColumnWidthDevice = static_cast<int>(std::abs(size.cx)) + 15;
    CSize back(m_nStenoColumnWidthDevice, 0);
    dc.DPtoLP(&back);
    m_nStenoColumnWidth = static_cast<int>(std::abs(back.cx));
    return m_nStenoColumnWidthDevice;
}

int CTranscriptStenoView::FitFontToWidth(int nWidth)
{
    m_nStenoColumnWidth = m_nStenoColumnWidthDevice = 230;
    if (GetSafeHwnd() == nullptr)
        return m_nStenoColumnWidthDevice;
    const int rowLength = std::max(1, GetKeyRow().GetLength());
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CSize target(std::max(0, nWidth - 15), 0);
    dc.DPtoLP(&target);
    const int W = static_cast<int>(std::abs(target.cx));
    int height = -(W / rowLength / 10 * 10);
    auto measure = [&](int h) {
        CFont font;
        MakeViewFont(font, h);
        CFont* old = dc.SelectObject(&font);
        const int w = GetKeyCharWidth(&dc);
        dc.SelectObject(old);
        return w;
    };
    int charWidth = measure(height);
    // Smaller while the row is too wide, larger while it is too narrow; either stops as soon as
    // the character width no longer changes (a font size the system cannot give).
    while (rowLength * charWidth > W && height < -10) {
        const int next = measure(height + 10);
        height += 10;
        if (next == charWidth)
            break;
        charWidth = next;
    }
    while (rowLength * charWidth < W) {
        const int next = measure(height - 10);
        if (next == charWidth || rowLength * next > W)
            break;
        height -= 10;
        charWidth = next;
    }
    m_nFontHeight = height;
    m_nKeyCharWidth = charWidth;
    CSize size(rowLength * charWidth, 0);
    dc.LPtoDP(&size);
    m_nStenoColumnWidthDevice = static_cast<int>(std::abs(size.cx)) + 15;
    CSize back(m_nStenoColumnWidthDevice, 0);
    dc.DPtoLP(&back);
    m_nStenoColumnWidth = static_cast<int>(std::abs(back.cx));
    return m_nStenoColumnWidthDevice;
}

void CTranscriptStenoView::SetFontBold(int bBold)
{
    m_nFontWeight = bBold ? 800 : 400;
    AfxGetAppProfile()->WriteProfileInt("StenoWindow", "FontWeight", m_nFontWeight);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTranscriptStenoView::SetFontName(const CString& strFace)
{
    m_strFontFace = strFace;
    AfxGetAppProfile()->WriteProfileString("StenoWindow", "Font", strFace);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTranscriptStenoView::SetShowRawSteno(int bShow)
{
    m_bShowRawSteno = bShow ? 1 : 0;
    AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "ShowRawSteno", m_bShowRawSteno);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}
