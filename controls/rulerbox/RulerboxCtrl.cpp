/*
 * Implements an edit control for a length held as two integers, whole inches and hundredths, with
 * one of them under edit at a time. Keys arrive through PreTranslateMessage, which changes the
 * part chosen by m_bEditFraction, wraps both parts into 0..99 and asks for a repaint. The Inches
 * property joins and splits the same two parts at a factor of 100. OnPaint picks the edge from the
 * focus, calls OnDraw and then inverts the rectangle OnDraw has just measured, so the drawing must
 * come before the inversion.
 */
#include "rulerbox/RulerboxCtrl.h"
#include "rulerbox/Resource.h"
#include "rulerbox/RulerboxApp.h"
#include "rulerbox/RulerboxPropPage.h"

#include "ui/frame.h"
#include "ui/syscolor.h"

IMPLEMENT_DYNAMIC(CRulerboxCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CRulerboxCtrl, "Rulerbox.RulerboxCtrl.1", 0x2CF8309D, 0xE15D, 0x11D2, 0xBB, 0x56, 0, 0, 0, 0,
                       0, 0)

BEGIN_DISPATCH_MAP(CRulerboxCtrl, COleControl)
    DISP_PROPERTY_EX_ID(CRulerboxCtrl, "Inches", dispidInches, GetInches, SetInches, VT_I2)
    DISP_FUNCTION_ID(CRulerboxCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

CRulerboxCtrl::CRulerboxCtrl() : COleControl(Rulerbox::GetApp()), m_nEdgeKind(EDGE_SUNKEN)
{
    GetModule().EnsureInitialized();
}

CRulerboxCtrl::~CRulerboxCtrl() = default;

HRESULT CRulerboxCtrl::GetTypeLib(LCID lcid, const AFX_TYPELIB_DESC** ppTypeLib)
{
    return LoadRegTypeLib(Rulerbox::typeLib.libid, Rulerbox::wVerMajor, Rulerbox::wVerMinor, lcid, ppTypeLib);
}

void CRulerboxCtrl::GetClassID(CLSID* pclsid) const
{
    *pclsid = guid;
}

UINT CRulerboxCtrl::GetUserTypeNameID() const
{
    return IDS_RULERBOX;
}

DWORD CRulerboxCtrl::GetMiscStatus() const
{
    return OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
           OLEMISC_RECOMPOSEONRESIZE;
}

const CLSID* CRulerboxCtrl::GetPropPageIDs(ULONG& cPropPages) const
{
    // Static, because the caller gets a pointer that must outlive this call; the count below has
    // to match the array's length.
    static const CLSID pages[] = {CRulerboxPropPage::guid};
    cPropPages = 1;
    return pages;
}

void CRulerboxCtrl::DoPropExchange(CPropExchange* pPX)
{
    // MAKELONG takes the low word first, so the minor version comes before the major: 1.0 becomes
    // 0x00010000.
    ExchangeVersion(pPX, MAKELONG(Rulerbox::wVerMinor, Rulerbox::wVerMajor));
    COleControl::DoPropExchange(pPX);
}

// ---- dispatch interface ---------------------------------------------------------------------

short CRulerboxCtrl::GetInches()
{
    // Joining undoes the split in SetInches exactly, since both division and remainder go toward
    // zero: -150 is held as -1 and -50 and comes back as -150. After a key edit the most it can be
    // is 9999.
    return static_cast<short>(m_nWhole * 100 + m_nHundredths);
}

void CRulerboxCtrl::SetInches(short nNewValue)
{
    // Kept as given (a negative value as two negative parts) until the next key edit.
    m_nWhole = nNewValue / 100;
    m_nHundredths = nNewValue % 100;
    SetModifiedFlag();
    m_bEditFraction = 0;
    InvalidateControl();
}

void CRulerboxCtrl::AboutBox()
{
    CDialog dlg;
    if (dlg.InitModalIndirect(GetModule().FindDialogTemplate(IDD_ABOUTBOX_RULERBOX), this))
        dlg.DoModal();
}

// ---- keys -----------------------------------------------------------------------------------

void CRulerboxCtrl::BoundParts()
{
    // Both parts are wrapped, not just the edited one, and nothing carries between them: 99 + 1
    // gives 0, 0 - 1 gives 99, and a whole part of 100 set by the host drops to 0 even when the
    // hundredths were edited.
    for (int* part : {&m_nWhole, &m_nHundredths}) {
        *part %= 100;
        if (*part < 0)
            *part = 99;
    }
}

BOOL CRulerboxCtrl::PreTranslateMessage(MSG* pMsg)
{
    // TRUE tells the caller the message is used up; whatever the control does not handle goes to
    // the base class. Numeral keys pass through here as WM_KEYDOWN and take effect at their
    // WM_CHAR.
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
        case VK_LEFT:
        case VK_RIGHT:
            m_bEditFraction = !m_bEditFraction;
            break;
        case VK_HOME:
            m_bEditFraction = 0;
            break;
        case VK_END:
            m_bEditFraction = 1;
            break;
        case VK_UP:
            ++EditedPart();
            BoundParts();
            break;
        case VK_DOWN:
            --EditedPart();
            BoundParts();
            break;
        case VK_BACK:
            EditedPart() /= 10;
            BoundParts();
            break;
        case VK_INSERT:
        case VK_DELETE:
            return TRUE;
        default:
            return COleControl::PreTranslateMessage(pMsg);
        }
        InvalidateControl();
        return TRUE;
    }
    if (pMsg->message == WM_CHAR) {
        const UINT c = static_cast<UINT>(pMsg->wParam);
        if (c == ' ' || c == '.') {
            m_bEditFraction = !m_bEditFraction;
        } else if (c >= '0' && c <= '9') {
            // The last two numerals typed remain.
            EditedPart() = EditedPart() * 10 + static_cast<int>(c - '0');
            // With 12 held, a 3 makes 123, which is cut to 23.
            BoundParts();
        } else {
            return COleControl::PreTranslateMessage(pMsg);
        }
        InvalidateControl();
        return TRUE;
    }
    return COleControl::PreTranslateMessage(pMsg);
}

// ---- window ---------------------------------------------------------------------------------

void CRulerboxCtrl::OnSetFocus(CWnd* pOldWnd)
{
    COleControl::OnSetFocus(pOldWnd);
    m_bEditFraction = 0;
    OnActivateInPlace(TRUE, nullptr);
    InvalidateControl();
}

void CRulerboxCtrl::OnKillFocus(CWnd* pNewWnd)
{
    COleControl::OnKillFocus(pNewWnd);
    // The edge and the inverted part both depend on the focus, so they must be drawn again.
    InvalidateControl();
}

void CRulerboxCtrl::OnEnable(BOOL bEnable)
{
    // OnDraw takes its colours from this property, not from the window's own state.
    SetEnabled(bEnable);
}

CString CRulerboxCtrl::GetDisplayText() const
{
    CString text;
    text.Format("%d.%02d\"", m_nWhole, m_nHundredths);
    return text;
}

void CRulerboxCtrl::OnPaint()
{
    CPaintDC dc(this);
    QWidget* w = GetWidget();
    const bool focused = w && w->hasFocus();
    m_nEdgeKind = focused ? EDGE_BUMP : EDGE_SUNKEN;
    CRect rc;
    GetClientRect(&rc);
    OnDraw(&dc, rc, rc);
    if (focused)
        dc.InvertRect(&m_rcHighlight);
}

void CRulerboxCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    const BOOL enabled = GetEnabled();
    CBrush brush(GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    pdc->SetBkColor(GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    pdc->SetTextColor(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    CFont font;
    font.CreatePointFont(80, "MS Sans Serif");
    CFont* pOldFont = pdc->SelectObject(&font);

    CRect rc = rcBounds;
    pdc->FillRect(&rc, &brush);
    pdc->DrawEdge(&rc, static_cast<UINT>(m_nEdgeKind), BF_RECT);
    rc.DeflateRect(4, 4);
    // Top, bottom and one side stay as set here; the branches below replace the rest.
    m_rcHighlight = rc;
    pdc->TextOut(rc.left, rc.top, GetDisplayText());

    CString part;
    if (!m_bEditFraction) {
        part.Format("%d", m_nWhole);
        m_rcHighlight.right = rc.left + pdc->GetTextExtent(part).cx;
    } else {
        // The prefix up to the point gives the left side and the text without the inch mark the
        // right. At 6 pixels a character, "12." and "12.05" from 4 give 22 and 34.
        part.Format("%d.", m_nWhole);
        m_rcHighlight.left = rc.left + pdc->GetTextExtent(part).cx;
        part.Format("%d.%02d", m_nWhole, m_nHundredths);
        m_rcHighlight.right = rc.left + pdc->GetTextExtent(part).cx;
    }
    // The local font must be out of the device context before it is destroyed.
    pdc->SelectObject(pOldFont);
}
