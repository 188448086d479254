/*
 * Hosts control objects inside Qt windows and carries traffic both ways between them and the
 * surrounding dialog. CreateSiteWidget builds a widget whose COleControlSite creates the control,
 * gives it its properties and then its window; dialog creation and wrapper creation both end
 * there. Property access runs inward, from the wrappers or the DDX_OC functions through
 * InvokeHelper to the control's Invoke. Events run outward, from the control through the sink to
 * the nearest enclosing CWnd as CN_EVENT, and AfxDispatchEventSink matches an event to its
 * handler. A window leads to its site by a dynamic property that holds a raw pointer.
 */
#include "ui/occ.h"
#include "ui/olectl.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {

const char* const kSiteProperty = "afxOleSite";

// The window of a hosted control in its dialog: it carries the control id and owns the site,
// which owns the control; the control's own window fills it.
class CAfxControlSiteWidget : public QWidget
{
public:
    CAfxControlSiteWidget(QWidget* parent, int nID) : QWidget(parent), m_site(std::make_unique<COleControlSite>(this, nID))
    {
        // AfxGetControlSite reads this pointer back from a plain QWidget, so code that holds only
        // the window can reach the site.
        setProperty(kSiteProperty, QVariant::fromValue(static_cast<void*>(m_site.get())));
    }
    ~CAfxControlSiteWidget() override
    {
        // The property goes first, so a lookup during the teardown finds no site. The site is then
        // destroyed while this widget still exists, because the control destroys its own child
        // window on the way out.
        setProperty(kSiteProperty, QVariant());
        m_site.reset();
    }
    COleControlSite* Site() const { return m_site.get(); }

protected:
    bool event(QEvent* e) override
    {
        // The control's window is fitted by hand, as no layout does it. A resize can arrive before
        // CreateControl has made the control or after m_site was reset, hence the test of each
        // pointer on the way.
        if (e->type() == QEvent::Resize)
            if (COleControl* ctrl = m_site ? m_site->GetControl() : nullptr)
                if (QWidget* w = ctrl->GetWidget())
                    w->setGeometry(0, 0, width(), height());
        return QWidget::event(e);
    }

private:
    std::unique_ptr<COleControlSite> m_site;
};

// Returns a widget that holds a finished control, or nullptr after deleting the half-made one. The
// position is left to the caller.
QWidget* CreateSiteWidget(REFCLSID clsid, DWORD dwStyle, const AFX_CONTROL_PROPERTIES* pProperties, QWidget* pParent,
                          int nID)
{
    auto* w = new CAfxControlSiteWidget(pParent, nID);
    w->setProperty("afxID", nID);
    w->setProperty("afxStyle", static_cast<uint>(dwStyle));
    const HRESULT hr = w->Site()->CreateControl(clsid, dwStyle, pProperties);
    if (FAILED(hr)) {
        std::fprintf(stderr, "The control %s could not be made (0x%08X).\n", AfxStringFromGUID(clsid).GetString(),
                     static_cast<unsigned>(hr));
        delete w;
        return nullptr;
    }
    if (QWidget* inner = w->Site()->GetControl()->GetWidget())
        w->setFocusProxy(inner);
    // Disabling and hiding act on the site, and Qt passes both down to the child window. That is
    // why CreateControl makes the control itself enabled and visible whatever dwStyle says.
    w->setEnabled((dwStyle & WS_DISABLED) == 0);
    // A widget without a parent would open as a window of its own, so it stays hidden even with
    // WS_VISIBLE.
    w->setVisible(pParent != nullptr && (dwStyle & WS_VISIBLE) != 0);
    return w;
}

}  // namespace

// ---- the site -------------------------------------------------------------------------------

class COleControlSite::CEventSink : public IControlEventSink
{
public:
    // The site owns this sink through m_pSink, so the raw back pointer does not outlive its
    // target.
    explicit CEventSink(COleControlSite* pSite) : m_pSite(pSite) {}
    void OnControlEvent(DISPID dispid, const std::vector<COleVariant>& params) override { m_pSite->OnEvent(dispid, params); }

private:
    COleControlSite* m_pSite;
};

COleControlSite::COleControlSite(QWidget* pSiteWidget, int nID)
    : m_pSiteWidget(pSiteWidget), m_nID(nID), m_pSink(std::make_unique<CEventSink>(this))
{
}

COleControlSite::~COleControlSite()
{
    // The control is cut off from the sink before it is destroyed, so an event fired during its
    // destruction does not reach a site that is going away.
    if (m_pCtrl)
        m_pCtrl->SetEventSink(nullptr);
    m_pCtrl.reset();
}

HRESULT COleControlSite::CreateControl(REFCLSID clsid, DWORD dwStyle, const AFX_CONTROL_PROPERTIES* pProperties)
{
    // A site takes one control in its life; a second call would replace an object whose window and
    // events are already connected.
    if (m_pCtrl)
        return E_FAIL;
    CCmdTarget* obj = nullptr;
    const HRESULT hr = AfxOleCreateInstance(clsid, &obj);
    if (FAILED(hr))
        return hr;
    // The class table also holds classes that are not controls, such as property pages. Such an
    // object has no other owner yet and is deleted here.
    auto* ctrl = dynamic_cast<COleControl*>(obj);
    if (ctrl == nullptr) {
        delete obj;
        return E_NOINTERFACE;
    }
    m_pCtrl.reset(ctrl);
    // An empty bag counts as no bag: the control then starts from its defaults. Either way its
    // state is set before its window exists.
    if (pProperties && !pProperties->empty())
        ctrl->Load(*pProperties);
    else
        ctrl->InitNew();
    // The sink is connected only after the properties are in, so events fired while loading do not
    // reach the host.
    ctrl->SetEventSink(m_pSink.get());
    const CRect rc(0, 0, m_pSiteWidget->width(), m_pSiteWidget->height());
    // For a style with WS_DISABLED and without WS_VISIBLE the control still gets an enabled,
    // visible window; the site widget carries the real state. On failure the site is empty again.
    if (!ctrl->CreateControlWindow(m_pSiteWidget, rc, (dwStyle & ~WS_DISABLED) | WS_VISIBLE)) {
        m_pCtrl.reset();
        return E_FAIL;
    }
    return S_OK;
}

IDispatch* COleControlSite::GetDispatch() const
{
    return m_pCtrl.get();
}

COleVariant COleControlSite::InvokeHelper(DISPID dispid, WORD wFlags, VARTYPE vtRet, const std::vector<COleVariant>& params)
{
    if (!m_pCtrl)
        AfxThrowOleException(E_FAIL);
    COleVariant result;
    EXCEPINFO info;
    UINT argErr = 0;
    const HRESULT hr = m_pCtrl->Invoke(dispid, wFlags, params, &result, &info, &argErr);
    // An exception raised inside the control travels as EXCEPINFO and is rebuilt here, so the
    // caller can catch it with its description, source and code. Other failures carry only the
    // HRESULT.
    if (hr == DISP_E_EXCEPTION) {
        COleDispatchException x(info.bstrDescription, 0, info.wCode);
        x.m_scError = info.scode;
        x.m_strSource = info.bstrSource;
        throw x;
    }
    if (FAILED(hr))
        AfxThrowOleException(hr);
    // VT_EMPTY means that the caller wants no result, as SetProperty does; whatever came back is
    // dropped.
    if (vtRet == VT_EMPTY)
        return COleVariant();
    COleVariant out;
    const HRESULT hrType = AfxCoerceVariant(result, vtRet, out);
    if (FAILED(hrType))
        AfxThrowOleException(hrType);
    return out;
}

COleVariant COleControlSite::GetProperty(DISPID dispid, VARTYPE vtProp)
{
    return InvokeHelper(dispid, DISPATCH_PROPERTYGET, vtProp);
}

void COleControlSite::SetProperty(DISPID dispid, const COleVariant& value)
{
    InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, {value});
}

// The walk starts at the parent, so the site widget itself is not taken for the host. Without a
// host the event is dropped.
void COleControlSite::OnEvent(DISPID dispid, const std::vector<COleVariant>& params)
{
    // The host: the nearest window of ours that contains the site.
    for (QWidget* p = m_pSiteWidget->parentWidget(); p; p = p->parentWidget())
        if (CWnd* host = CWnd::FromWidget(p)) {
            // The event only points at the caller's params; a handler that needs them after
            // OnCmdMsg returns must copy them.
            AFX_EVENT ev{dispid, &params};
            host->OnCmdMsg(static_cast<UINT>(m_nID), CN_EVENT, &ev, nullptr);
            return;
        }
}

COleControlSite* AfxGetControlSite(const CWnd* pWnd)
{
    QWidget* w = pWnd ? pWnd->GetWidget() : nullptr;
    if (w == nullptr)
        return nullptr;
    // A widget that is no site has no such property and gives an invalid QVariant, hence nullptr
    // rather than a bad cast.
    const QVariant v = w->property(kSiteProperty);
    return v.isValid() ? static_cast<COleControlSite*>(v.value<void*>()) : nullptr;
}

BOOL AfxIsOleControlRegistered(const CString& strClassID)
{
    CLSID clsid;
    AFX_OLE_CLASS_INFO info;
    return SUCCEEDED(CLSIDFromString(strClassID, &clsid)) && AfxOleGetClassInfo(clsid, &info) && info.reg.bControl;
}

QWidget* AfxCreateOleControlWidget(const CString& strClassID, DWORD dwStyle, const AFX_CONTROL_PROPERTIES& properties,
                                   QWidget* pParent, int nID)
{
    CLSID clsid;
    if (FAILED(CLSIDFromString(strClassID, &clsid))) {
        std::fprintf(stderr, "Not a class identifier: %s\n", strClassID.GetString());
        return nullptr;
    }
    return CreateSiteWidget(clsid, dwStyle, &properties, pParent, nID);
}

// ---- wrappers -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COleControlWrapper, CWnd)

BOOL COleControlWrapper::CreateControl(REFCLSID clsid, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                                       UINT nID, const AFX_CONTROL_PROPERTIES* pProperties)
{
    // The wrapper needs a parent that already has a window, and must not have one itself.
    if (pParentWnd == nullptr || pParentWnd->GetWidget() == nullptr || m_widget)
        return FALSE;
    QWidget* w = CreateSiteWidget(clsid, dwStyle, pProperties, pParentWnd->GetWidget(), static_cast<int>(nID));
    if (w == nullptr)
        return FALSE;
    // RECT holds edges while Qt wants a size: left 10, right 110, top 20, bottom 70 gives 100 by
    // 50.
    w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_dwStyle = dwStyle;
    m_nID = static_cast<int>(nID);
    m_bOwnsWidget = TRUE;
    AttachWidget(w);
    return TRUE;
}

namespace {
// Turns a missing site into an OLE exception, so the wrapper's calls fail the same way before
// creation as with an empty site.
COleControlSite& SiteOf(const COleControlWrapper* p)
{
    COleControlSite* site = p->GetControlSite();
    if (site == nullptr)
        AfxThrowOleException(E_FAIL);
    return *site;
}
}  // namespace

COleVariant COleControlWrapper::InvokeHelper(DISPID dispid, WORD wFlags, VARTYPE vtRet,
                                             const std::vector<COleVariant>& params) const
{
    return SiteOf(this).InvokeHelper(dispid, wFlags, vtRet, params);
}

COleVariant COleControlWrapper::GetProperty(DISPID dispid, VARTYPE vtProp) const
{
    return SiteOf(this).GetProperty(dispid, vtProp);
}

void COleControlWrapper::SetProperty(DISPID dispid, const COleVariant& value) const
{
    SiteOf(this).SetProperty(dispid, value);
}

// ---- data exchange --------------------------------------------------------------------------

namespace {
COleControlSite& PrepareOleCtrl(CDataExchange* pDX, int nIDC)
{
    COleControlSite* site = AfxGetControlSite(pDX->PrepareCtrl(nIDC));
    if (site == nullptr)
        AfxThrowNotSupportedException();
    return *site;
}
}  // namespace

namespace {
// Saving reads the property from the control into value, loading writes value to the control. vt
// is the type on the control's side, and T the type of the dialog's member.
template <class T>
void ExchangeProperty(CDataExchange* pDX, int nIDC, DISPID dispid, T& value, VARTYPE vt)
{
    COleControlSite& site = PrepareOleCtrl(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
        value = afxdisp::FromVariant<T>(site.GetProperty(dispid, vt));
    else
        site.SetProperty(dispid, afxdisp::ToVariant(value, vt));
}
}  // namespace

void DDX_OCText(CDataExchange* pDX, int nIDC, DISPID dispid, CString& value)
{
    ExchangeProperty(pDX, nIDC, dispid, value, VT_BSTR);
}

void DDX_OCShort(CDataExchange* pDX, int nIDC, DISPID dispid, short& value)
{
    ExchangeProperty(pDX, nIDC, dispid, value, VT_I2);
}

void DDX_OCInt(CDataExchange* pDX, int nIDC, DISPID dispid, int& value)
{
    ExchangeProperty(pDX, nIDC, dispid, value, VT_I4);
}

void DDX_OCBool(CDataExchange* pDX, int nIDC, DISPID dispid, BOOL& value)
{
    ExchangeProperty(pDX, nIDC, dispid, value, VT_BOOL);
}

// ---- event sinks ----------------------------------------------------------------------------

BOOL AfxDispatchEventSink(CCmdTarget* pTarget, const AFX_EVENTSINKMAP* pMap, UINT nCtrlID, void* pExtra)
{
    const auto* ev = static_cast<const AFX_EVENT*>(pExtra);
    if (pMap == nullptr || ev == nullptr || ev->m_pParams == nullptr)
        return FALSE;
    // The first entry with this control id and dispid decides. If its parameters do not fit, the
    // result is FALSE and later entries are not tried.
    for (const AFX_EVENTSINKMAP_ENTRY& e : pMap->entries) {
        if (e.nCtrlID != nCtrlID || e.dispid != ev->m_dispid)
            continue;
        const std::vector<COleVariant>& params = *ev->m_pParams;
        // e.params holds one character per parameter, each a VARTYPE. Bytes 8 and 3 ask for a
        // VT_BSTR and a VT_I4, so the event must bring exactly two values.
        if (params.size() != static_cast<size_t>(e.params.GetLength()))
            return FALSE;
        // The values are converted into a second vector, as the event's own are const, and the
        // handler runs only when the last one has converted.
        std::vector<COleVariant> coerced(params.size());
        for (size_t i = 0; i < params.size(); ++i)
            if (FAILED(AfxCoerceVariant(params[i], static_cast<BYTE>(e.params[static_cast<int>(i)]), coerced[i])))
                return FALSE;
        e.handler(pTarget, coerced);
        return TRUE;
    }
    return FALSE;
}
