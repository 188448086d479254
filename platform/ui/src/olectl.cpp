/*
 * Implements controls, their property pages and the process-wide table of classes they are made
 * from. A COleControlModule enters its classes when constructed; AfxOleCreateInstance looks one
 * up, initializes the module on first use and asks the factory for the object. A control's state
 * passes through DoPropExchange and a CPropExchange over a bag of name and text pairs, while
 * Invoke reaches its members by the dispatch map. AfxOleShowPropertyFrame puts pages into a tabbed
 * dialog; they read from the first object and write to all of them. Controls and pages count
 * themselves in their module for CanUnloadNow.
 */
#include "ui/olectl.h"
#include "ui/dc.h"
#include "ui/text.h"

#include "afx/strres.h"

#include <QEvent>
#include <QTabWidget>

#include <cstdio>
#include <mutex>

// ---- the class table of the process ---------------------------------------------------------

namespace {

// pModule names the module that made the entry. It settles conflicts between modules and tells
// which entries go when a module is destroyed.
struct ClassEntry {
    COleControlModule* pModule;
    AFX_OLE_CLASS_REGISTRATION reg;
};

// Guards Classes(). It is not recursive, so code that holds it must not call a function that takes
// it again, such as AfxOleGetClassInfo.
std::mutex g_classMutex;
std::map<CLSID, ClassEntry>& Classes()
{
    // Built on first use, so a module constructed during static initialization finds it ready. As
    // the map is then complete before that module's constructor ends, it is also destroyed after a
    // static module, whose destructor still needs it.
    static std::map<CLSID, ClassEntry> classes;
    return classes;
}

}  // namespace

BOOL AfxOleGetClassInfo(REFCLSID clsid, AFX_OLE_CLASS_INFO* pInfo)
{
    // The entry is copied under the lock and the module is asked for its string and type library
    // after the lock is released, so these calls do not run with the table locked.
    ClassEntry entry;
    {
        std::lock_guard<std::mutex> lock(g_classMutex);
        auto it = Classes().find(clsid);
        if (it == Classes().end())
            return FALSE;
        entry = it->second;
    }
    // A null pInfo makes this a plain test for registration.
    if (pInfo) {
        pInfo->pModule = entry.pModule;
        pInfo->reg = entry.reg;
        pInfo->strUserTypeName = entry.pModule->LoadString(entry.reg.nUserTypeNameID);
        const AFX_TYPELIB_DESC* lib = entry.pModule->GetTypeLib();
        pInfo->typeLibID = lib ? lib->libid : GUID_NULL;
    }
    return TRUE;
}

HRESULT CLSIDFromProgID(LPCTSTR lpszProgID, CLSID* pclsid)
{
    if (pclsid == nullptr)
        return E_POINTER;
    *pclsid = GUID_NULL;
    if (lpszProgID == nullptr)
        return CO_E_CLASSSTRING;
    // The table is keyed by class identifier, so a program identifier needs a walk through it.
    // Case is ignored, and of two equal names the first in key order wins.
    std::lock_guard<std::mutex> lock(g_classMutex);
    for (const auto& [clsid, entry] : Classes())
        if (CString(entry.reg.pFactory->GetProgID()).CompareNoCase(lpszProgID) == 0) {
            *pclsid = clsid;
            return S_OK;
        }
    return CO_E_CLASSSTRING;
}

HRESULT AfxOleCreateInstance(REFCLSID clsid, CCmdTarget** ppObject)
{
    if (ppObject == nullptr)
        return E_POINTER;
    *ppObject = nullptr;
    AFX_OLE_CLASS_INFO info;
    if (!AfxOleGetClassInfo(clsid, &info))
        return REGDB_E_CLASSNOTREG;
    // A module sets itself up when its first object is wanted, not when it registers. If that
    // fails, no object is made.
    if (!info.pModule->EnsureInitialized())
        return E_FAIL;
    *ppObject = info.reg.pFactory->CreateInstance();
    return *ppObject ? S_OK : E_OUTOFMEMORY;
}

// ---- modules --------------------------------------------------------------------------------

COleControlModule::COleControlModule(LPCTSTR lpszModuleName, const AFX_TYPELIB_DESC* pTypeLib,
                                     std::vector<AFX_OLE_CLASS_REGISTRATION> classes)
    : m_strName(lpszModuleName), m_pTypeLib(pTypeLib), m_classes(std::move(classes))
{
    // Loading the module installs it.
    const HRESULT hr = RegisterServer();
    // A constructor has no result to return, so a failure is only reported; the module object
    // lives on without its classes in the table.
    if (FAILED(hr))
        std::fprintf(stderr, "%s: registration failed (0x%08X)\n", m_strName.GetString(), static_cast<unsigned>(hr));
}

COleControlModule::~COleControlModule()
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    // Entries are chosen by owner, so a class that another module holds stays. erase gives the
    // next iterator, as the erased one is no longer valid.
    for (auto it = Classes().begin(); it != Classes().end();)
        it = it->second.pModule == this ? Classes().erase(it) : std::next(it);
}

BOOL COleControlModule::InitInstance()
{
    return TRUE;
}

int COleControlModule::ExitInstance()
{
    return 0;
}

BOOL COleControlModule::EnsureInitialized()
{
    // 0 means not tried, 1 initialized, -1 failed. A failure is kept, so InitInstance runs once
    // and later calls just repeat its outcome.
    if (m_nInitState == 0)
        m_nInitState = InitInstance() ? 1 : -1;
    return m_nInitState == 1;
}

CString COleControlModule::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    return m_profile.GetProfileString(lpszSection, lpszEntry, lpszDefault);
}

CString COleControlModule::LoadString(UINT nID) const
{
    CString s;
    AfxLoadModuleString(m_strName, nID, s);
    return s;
}

void COleControlModule::RegisterDialogTemplate(UINT nIDTemplate, const CDialogTemplate& tmpl)
{
    m_templates[nIDTemplate] = tmpl;
}

const CDialogTemplate* COleControlModule::FindDialogTemplate(UINT nIDTemplate) const
{
    auto it = m_templates.find(nIDTemplate);
    return it == m_templates.end() ? nullptr : &it->second;
}

HRESULT COleControlModule::RegisterServer()
{
    if (m_pTypeLib && FAILED(AfxOleRegisterTypeLib(m_pTypeLib)))
        return SELFREG_E_TYPELIB;
    std::lock_guard<std::mutex> lock(g_classMutex);
    // A class identifier claimed by another module is a conflict; nothing is registered then.
    for (const AFX_OLE_CLASS_REGISTRATION& reg : m_classes) {
        // An entry of this same module is no conflict, so registering twice is allowed and simply
        // overwrites. All classes are checked before the first is written.
        auto it = Classes().find(reg.pFactory->GetClassID());
        if (it != Classes().end() && it->second.pModule != this)
            return SELFREG_E_CLASS;
    }
    for (const AFX_OLE_CLASS_REGISTRATION& reg : m_classes)
        Classes()[reg.pFactory->GetClassID()] = ClassEntry{this, reg};
    return S_OK;
}

HRESULT COleControlModule::UnregisterServer()
{
    HRESULT hr = S_OK;
    if (m_pTypeLib) {
        // The version the module's controls are registered with.
        WORD major = m_pTypeLib->wVerMajor, minor = m_pTypeLib->wVerMinor;
        // With several controls the last one's version counts; without a control the library's own
        // version stays in use.
        for (const AFX_OLE_CLASS_REGISTRATION& reg : m_classes)
            if (reg.bControl) {
                major = reg.wTypeLibMajor;
                minor = reg.wTypeLibMinor;
            }
        if (FAILED(AfxOleUnregisterTypeLib(m_pTypeLib->libid, major, minor)))
            hr = SELFREG_E_TYPELIB;
    }
    std::lock_guard<std::mutex> lock(g_classMutex);
    for (const AFX_OLE_CLASS_REGISTRATION& reg : m_classes) {
        auto it = Classes().find(reg.pFactory->GetClassID());
        // A class that is gone or belongs to another module is left alone, and the rest are still
        // removed. The first error is the one returned.
        if (it == Classes().end() || it->second.pModule != this) {
            if (hr == S_OK)
                hr = SELFREG_E_CLASS;
            continue;
        }
        Classes().erase(it);
    }
    return hr;
}

HRESULT COleControlModule::GetClassObject(REFCLSID clsid, const COleObjectFactory** ppFactory) const
{
    if (ppFactory == nullptr)
        return E_POINTER;
    *ppFactory = nullptr;
    for (const AFX_OLE_CLASS_REGISTRATION& reg : m_classes)
        if (reg.pFactory->GetClassID() == clsid) {
            *ppFactory = reg.pFactory;
            return S_OK;
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT COleControlModule::CanUnloadNow() const
{
    // The count is raised and lowered by the constructors and destructors of controls and pages,
    // so S_OK means that none of them is alive.
    return m_nObjects == 0 ? S_OK : S_FALSE;
}

// ---- persistent properties ------------------------------------------------------------------

BOOL CPropExchange::GetStored(LPCTSTR lpszPropName, CString& strValue) const
{
    // In any mode but Load nothing is found, so a loading exchange in Reset mode falls back to the
    // defaults. strValue is left untouched on FALSE.
    if (m_mode != Load || m_pBag == nullptr)
        return FALSE;
    for (const auto& [name, value] : *m_pBag)
        if (name.CompareNoCase(lpszPropName) == 0) {
            strValue = value;
            return TRUE;
        }
    return FALSE;
}

void CPropExchange::Store(LPCTSTR lpszPropName, const CString& strValue)
{
    if (m_mode != Save || m_pBag == nullptr)
        return;
    // Names are unique without regard to case: saving again under another spelling replaces the
    // value and keeps the first spelling and position.
    for (auto& [name, value] : *m_pBag)
        if (name.CompareNoCase(lpszPropName) == 0) {
            value = strValue;
            return;
        }
    m_pBag->emplace_back(lpszPropName, strValue);
}

namespace {
// Saving stores the value as text; loading takes the stored text brought to the type, or the
// default when there is none or it does not convert.
template <class T>
BOOL ExchangeNumber(CPropExchange* pPX, LPCTSTR pszPropName, T& value, T def, VARTYPE vt)
{
    if (!pPX->IsLoading()) {
        // Numbers as decimal text; a boolean as -1 or 0.
        CString text;
        // For VT_BOOL any nonzero value becomes 1 and is negated, so 5 is stored as -1 and 0 as 0.
        // A short of 42 is stored as 42.
        text.Format("%ld", vt == VT_BOOL ? -static_cast<long>(value != 0) : static_cast<long>(value));
        pPX->Store(pszPropName, text);
        return TRUE;
    }
    CString stored;
    COleVariant v;
    // A text such as abc for a VT_I2 fails to convert and counts as absent. The caller gets def
    // and TRUE, so damaged data does not stop the loading.
    const bool ok = pPX->GetStored(pszPropName, stored) && SUCCEEDED(AfxCoerceVariant(COleVariant(stored), vt, v));
    value = ok ? afxdisp::FromVariant<T>(v) : def;
    return TRUE;
}
}  // namespace

BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue, short sDefault)
{
    return ExchangeNumber(pPX, pszPropName, sValue, sDefault, VT_I2);
}

BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue, long lDefault)
{
    return ExchangeNumber(pPX, pszPropName, lValue, lDefault, VT_I4);
}

BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault)
{
    return ExchangeNumber(pPX, pszPropName, bValue, bDefault, VT_BOOL);
}

BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, LPCTSTR lpszDefault)
{
    if (!pPX->IsLoading()) {
        pPX->Store(pszPropName, strValue);
        return TRUE;
    }
    // GetStored writes strValue only when it finds the name. A null default gives an empty string.
    if (!pPX->GetStored(pszPropName, strValue))
        strValue = lpszDefault ? lpszDefault : "";
    return TRUE;
}

void ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault)
{
    // Saving writes the default as the current version. Loading takes the stored one, or the
    // default for a bag without it, and leaves it in m_dwVersion for the exchanges that follow. So
    // 0x00010002 is stored as 65538.
    long version = static_cast<long>(dwVersionDefault);
    PX_Long(pPX, "_Version", version, static_cast<long>(dwVersionDefault));
    pPX->m_dwVersion = static_cast<DWORD>(version);
}

// ---- the control's window -------------------------------------------------------------------

namespace {
// The host widget of a control: as the window layer's, plus WM_ENABLE when its enabled state
// changes (also through its site or dialog).
class CAfxOleControlWidget : public CAfxHostWidget
{
public:
    CAfxOleControlWidget(CWnd* pWnd, QWidget* parent) : CAfxHostWidget(pWnd, parent) {}

protected:
    bool event(QEvent* e) override
    {
        // Qt sends this event also when a parent's state changes, so disabling the site reaches
        // the control as WM_ENABLE with 0. The CWnd may already be detached, hence the test.
        if (e->type() == QEvent::EnabledChange)
            if (CWnd* p = CWnd::FromWidget(this))
                AfxCallWndProc(p, WM_ENABLE, isEnabled() ? TRUE : FALSE, 0);
        return CAfxHostWidget::event(e);
    }
};
}  // namespace

// ---- controls -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COleControl, CWnd)

COleControl::COleControl(COleControlModule& module) : m_module(module)
{
    // Counts the control in its module until the end of the destructor.
    m_module.LockObject();
}

COleControl::~COleControl()
{
    // The window must go while the CWnd part still exists. The module is released last, since it
    // has to outlive the control's use of it.
    if (m_widget)
        DestroyWindow();
    m_module.UnlockObject();
}

const AFX_DISPMAP* COleControl::GetThisDispatchMap()
{
    // An empty map, so a class that adds no members of its own still has a table to search.
    static const AFX_DISPMAP map{nullptr, {}};
    return &map;
}

const AFX_DISPMAP* COleControl::GetDispatchMap() const
{
    return GetThisDispatchMap();
}

const AFX_EVENTMAP* COleControl::GetThisEventMap()
{
    static const AFX_EVENTMAP map{nullptr, {}};
    return &map;
}

const AFX_EVENTMAP* COleControl::GetEventMap() const
{
    return GetThisEventMap();
}

HRESULT COleControl::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo == nullptr)
        return E_POINTER;
    *pctinfo = m_module.GetTypeLib() ? 1 : 0;
    return S_OK;
}

HRESULT COleControl::GetTypeLib(LCID lcid, const AFX_TYPELIB_DESC** ppTypeLib)
{
    // Asks the registered libraries for the module's identifier and version rather than handing
    // out lib directly, so an unregistered library is not found.
    const AFX_TYPELIB_DESC* lib = m_module.GetTypeLib();
    if (lib == nullptr) {
        if (ppTypeLib)
            *ppTypeLib = nullptr;
        return TYPE_E_LIBNOTREGISTERED;
    }
    return LoadRegTypeLib(lib->libid, lib->wVerMajor, lib->wVerMinor, lcid, ppTypeLib);
}

HRESULT COleControl::GetIDsOfNames(LPCTSTR lpszName, DISPID* pDispID)
{
    if (pDispID == nullptr)
        return E_POINTER;
    *pDispID = DISPID_UNKNOWN;
    // The type library names the interface's members when there is one; else the table does.
    const AFX_TYPELIB_DESC* lib = nullptr;
    // Once the library is found its answer is final: a name it lacks is unknown even if the
    // dispatch map has it. The map serves only when no library can be loaded.
    if (SUCCEEDED(GetTypeLib(0x409, &lib)) && lib) {
        if (const AFX_TYPELIB_MEMBER* m = lib->FindMember(lpszName)) {
            *pDispID = m->dispid;
            return S_OK;
        }
        return DISP_E_UNKNOWNNAME;
    }
    if (const AFX_DISPMAP_ENTRY* e = AfxFindDispatchEntry(GetDispatchMap(), lpszName)) {
        *pDispID = e->dispid;
        return S_OK;
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT COleControl::Invoke(DISPID dispid, WORD wFlags, const std::vector<COleVariant>& args,
                            COleVariant* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    return AfxDispatchInvoke(this, GetDispatchMap(), m_module.GetModuleName(), dispid, wFlags, args, pVarResult,
                             pExcepInfo, puArgErr);
}

const CLSID* COleControl::GetPropPageIDs(ULONG& cPropPages) const
{
    cPropPages = 0;
    return nullptr;
}

void COleControl::DoPropExchange(CPropExchange*) {}

void COleControl::OnResetState()
{
    // With no bag there is nothing stored to find, so the same DoPropExchange that loads and saves
    // also sets the defaults, and they are written down in one place.
    CPropExchange px(CPropExchange::Reset, nullptr);
    DoPropExchange(&px);
}

void COleControl::InitNew()
{
    OnResetState();
    // The exchange may have marked the control as changed; a fresh state counts as unmodified.
    SetModifiedFlag(FALSE);
}

void COleControl::Load(const COlePropertyBag& bag)
{
    // CPropExchange takes a bag it may write to, so it works on a copy and the caller's const bag
    // stays as it is.
    COlePropertyBag copy = bag;
    CPropExchange px(CPropExchange::Load, &copy);
    DoPropExchange(&px);
    SetModifiedFlag(FALSE);
}

void COleControl::Save(COlePropertyBag& bag)
{
    CPropExchange px(CPropExchange::Save, &bag);
    DoPropExchange(&px);
}

void COleControl::OnDraw(CDC*, const CRect&, const CRect&) {}

void COleControl::InvalidateControl(LPCRECT lpRect)
{
    if (lpRect)
        InvalidateRect(lpRect);
    else
        Invalidate();
}

void COleControl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // The whole client area is passed both as bounds and as the part to redraw, so OnDraw paints
    // everything each time.
    OnDraw(&dc, rc, rc);
}

void COleControl::SetEnabled(BOOL bEnabled)
{
    // Any nonzero value is brought to TRUE, as the comparison below would otherwise see 2 and TRUE
    // as different.
    bEnabled = bEnabled ? TRUE : FALSE;
    if (m_bEnabled == bEnabled)
        return;
    // The member is set before the window. setEnabled sends WM_ENABLE at once, and an OnEnable
    // that calls SetEnabled again then finds the state equal and returns, which ends the
    // recursion.
    m_bEnabled = bEnabled;
    SetModifiedFlag();
    // Called from WM_ENABLE the window already has this state.
    if (QWidget* w = m_widget; w && w->isEnabled() != (bEnabled != 0))
        w->setEnabled(bEnabled != 0);
    OnEnabledChanged();
}

void COleControl::OnEnabledChanged()
{
    InvalidateControl();
}

void COleControl::OnBorderStyleChanged()
{
    InvalidateControl();
}

void COleControl::OnEnable(BOOL) {}

void COleControl::OnLButtonDown(UINT, CPoint)
{
    // The control is made UI-active before it asks for the focus, so focus handling already sees
    // m_bUIActive set.
    OnActivateInPlace(TRUE, nullptr);
    if (QWidget* w = m_widget; w && !w->hasFocus())
        w->setFocus(Qt::MouseFocusReason);
}

void COleControl::FireEvent(DISPID dispid, const std::vector<COleVariant>& params)
{
    // Without a sink, as during loading or destruction in a site, the event is lost and not kept
    // for later.
    if (m_pEventSink)
        m_pEventSink->OnControlEvent(dispid, params);
}

HRESULT COleControl::DoVerb(LONG iVerb)
{
    if (iVerb == OLEIVERB_PROPERTIES)
        return OnProperties() ? S_OK : E_FAIL;
    return E_NOTIMPL;
}

BOOL COleControl::OnProperties()
{
    ULONG n = 0;
    const CLSID* pages = GetPropPageIDs(n);
    CString caption = m_module.LoadString(GetUserTypeNameID());
    caption += " Properties";
    // Only -1 means that the frame could not be shown. Cancel gives IDCANCEL, which is not
    // negative, so closing the frame that way still counts as success.
    return AfxOleShowPropertyFrame(GetTopLevelParent(), caption, {this}, pages, n) >= 0;
}

HRESULT COleControl::OnActivateInPlace(BOOL bUIActivate, LPMSG)
{
    m_bUIActive = bUIActivate;
    return S_OK;
}

void COleControl::ThrowError(SCODE sc, LPCTSTR lpszDescription)
{
    // Thrown from a property or method, this carries sc as the error.
    COleDispatchException x(lpszDescription, 0, 0);
    x.m_scError = sc;
    throw x;
}

void COleControl::GetNotSupported()
{
    ThrowError(CTL_E_GETNOTSUPPORTED, "Property is write-only.");
}

void COleControl::SetNotSupported()
{
    ThrowError(CTL_E_SETNOTSUPPORTED, "Property is read-only.");
}

BOOL COleControl::CreateControlWindow(QWidget* pParent, const CRect& rc, DWORD dwStyle)
{
    // A control has one window at a time; a second call changes nothing.
    if (m_widget)
        return FALSE;
    auto* w = new CAfxOleControlWidget(this, pParent);
    m_dwStyle = dwStyle;
    // The flag and the style are in place before AttachWidget connects the two objects.
    m_bOwnsWidget = TRUE;
    AttachWidget(w);
    w->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
    // Without WS_TABSTOP a click still gives the focus, but the Tab key passes the control by.
    w->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    w->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (dwStyle & WS_DISABLED)
        w->setEnabled(false);
    // Taken from the widget and not from dwStyle, because a disabled parent also disables the
    // child.
    m_bEnabled = w->isEnabled() ? TRUE : FALSE;
    // Shown last, so the window does not appear before its place and state are set.
    w->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

LRESULT COleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_ENABLE goes to OnEnable and ends here; the base class does not see it.
    if (message == WM_ENABLE) {
        OnEnable(wParam ? TRUE : FALSE);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- property pages -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COlePropertyPage, CDialog)

COlePropertyPage::COlePropertyPage(COleControlModule& module, UINT idDlg, UINT idCaption)
    : m_module(module), m_nIDCaption(idCaption)
{
    m_nIDTemplate = idDlg;
    m_module.LockObject();
}

COlePropertyPage::~COlePropertyPage()
{
    if (m_widget)
        DestroyWindow();
    m_module.UnlockObject();
}

CString COlePropertyPage::GetCaption() const
{
    return m_module.LoadString(m_nIDCaption);
}

BOOL COlePropertyPage::CreatePage(CWnd* pFrame)
{
    const CDialogTemplate* tmpl = m_module.FindDialogTemplate(m_nIDTemplate);
    // The template must come from the page's own module, and a page that already has a window is
    // not created twice.
    if (tmpl == nullptr || pFrame == nullptr || m_widget)
        return FALSE;
    m_pTemplate = tmpl;
    m_pParentWnd = pFrame;
    if (!CreateDialogWindow(pFrame))
        return FALSE;
    // A page is a child of its frame, not a window of its own.
    m_widget->setParent(pFrame->GetWidget(), Qt::Widget);
    // Runs after the window has been moved under the frame, so the page is initialized in its
    // final place.
    OnInitDialog();
    return TRUE;
}

BOOL COlePropertyPage::Apply()
{
    // The list is emptied before and after. A pass that stops before DDP_PostProcessing leaves
    // bindings behind, and they would otherwise be written with the next one.
    m_bindings.clear();
    const BOOL ok = UpdateData(TRUE);
    m_bindings.clear();
    return ok;
}

void COlePropertyPage::OnOK()
{
    // A page has no result of its own, so Enter or Escape pressed in it acts as the frame's OK or
    // Cancel button.
    if (CWnd* frame = m_pParentWnd)
        frame->SendMessage(WM_COMMAND, IDOK, 0);
}

void COlePropertyPage::OnCancel()
{
    if (CWnd* frame = m_pParentWnd)
        frame->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

BOOL COlePropertyPage::GetPropValue(LPCTSTR lpszPropName, VARTYPE vt, COleVariant& value)
{
    // With several objects the page shows the values of the first; differences in the others are
    // not visible.
    if (m_objects.empty() || m_objects.front() == nullptr)
        return FALSE;
    IDispatch* obj = m_objects.front();
    DISPID id = DISPID_UNKNOWN;
    COleVariant result;
    EXCEPINFO info;
    UINT argErr = 0;
    if (FAILED(obj->GetIDsOfNames(lpszPropName, &id)) ||
        FAILED(obj->Invoke(id, DISPATCH_PROPERTYGET, {}, &result, &info, &argErr)))
        return FALSE;
    return SUCCEEDED(AfxCoerceVariant(result, vt, value));
}

BOOL COlePropertyPage::SetPropValue(LPCTSTR lpszPropName, const COleVariant& value)
{
    // Objects are written in order and the first failure ends the loop, so those before it keep
    // the new value. An empty list succeeds.
    for (IDispatch* obj : m_objects) {
        DISPID id = DISPID_UNKNOWN;
        EXCEPINFO info;
        UINT argErr = 0;
        // An object without such a property fails silently; only a refused write shows a message.
        if (obj == nullptr || FAILED(obj->GetIDsOfNames(lpszPropName, &id)))
            return FALSE;
        const HRESULT hr = obj->Invoke(id, DISPATCH_PROPERTYPUT, {value}, nullptr, &info, &argErr);
        // The control explained the refusal itself, for instance through ThrowError, so its own
        // text is shown instead of the general one.
        if (hr == DISP_E_EXCEPTION) {
            AfxMessageBox(info.bstrDescription, MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (FAILED(hr)) {
            CString text;
            text.Format("The property %s could not be set.", lpszPropName);
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    return TRUE;
}

namespace {
COlePropertyPage* PageOf(CDataExchange* pDX)
{
    // The DDP functions work only in the exchange of a property page; for any other dialog this
    // throws.
    auto* page = dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd);
    if (page == nullptr)
        AfxThrowNotSupportedException();
    return page;
}

template <class T>
void BindNumber(CDataExchange* pDX, int nIDC, T& member, LPCTSTR pszPropName, VARTYPE vt)
{
    COlePropertyPage* page = PageOf(pDX);
    pDX->PrepareCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        COleVariant v;
        // If the property cannot be read, the member keeps its value and the control on the page
        // shows that.
        if (page->GetPropValue(pszPropName, vt, v))
            member = afxdisp::FromVariant<T>(v);
    } else {
        // Nothing is written yet. The lambda holds a reference and reads the member when
        // DDP_PostProcessing calls it, so it sees the value that a DDX call after this one has
        // stored. The member must live until then.
        page->m_bindings.push_back({pszPropName, [&member, vt]() { return afxdisp::ToVariant(member, vt); }});
    }
}
}  // namespace

void DDP_Text(CDataExchange* pDX, int nIDC, int& member, LPCTSTR pszPropName)
{
    BindNumber(pDX, nIDC, member, pszPropName, VT_I4);
}

void DDP_Text(CDataExchange* pDX, int nIDC, short& member, LPCTSTR pszPropName)
{
    BindNumber(pDX, nIDC, member, pszPropName, VT_I2);
}

void DDP_Text(CDataExchange* pDX, int nIDC, CString& member, LPCTSTR pszPropName)
{
    BindNumber(pDX, nIDC, member, pszPropName, VT_BSTR);
}

void DDP_Radio(CDataExchange* pDX, int nIDC, int& member, LPCTSTR pszPropName)
{
    // The radio button's index travels as a plain number, so the property must use the same
    // numbering as the group.
    BindNumber(pDX, nIDC, member, pszPropName, VT_I4);
}

void DDP_Check(CDataExchange* pDX, int nIDC, int& member, LPCTSTR pszPropName)
{
    BindNumber(pDX, nIDC, member, pszPropName, VT_I4);
}

void DDP_PostProcessing(CDataExchange* pDX)
{
    // Belongs at the end of the page's data exchange, once all members are filled. Loading has no
    // bindings to write.
    if (!pDX->m_bSaveAndValidate)
        return;
    COlePropertyPage* page = PageOf(pDX);
    std::vector<COlePropertyPage::Binding> bindings;
    // The list is taken out of the page first, so it is empty even if a write fails halfway or
    // runs the exchange again.
    bindings.swap(page->m_bindings);
    for (const COlePropertyPage::Binding& b : bindings)
        if (!page->SetPropValue(b.name, b.value()))
            pDX->Fail();
}

// ---- the property frame ---------------------------------------------------------------------

namespace {
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int kTabsID = 0x3020;
}  // namespace

IMPLEMENT_DYNAMIC(COlePropertyFrame, CDialog)

BEGIN_MESSAGE_MAP(COlePropertyFrame, CDialog)
    ON_BN_CLICKED(ID_APPLY_NOW, &COlePropertyFrame::OnApplyNow)
END_MESSAGE_MAP()

COlePropertyFrame::COlePropertyFrame(LPCTSTR lpszCaption, std::vector<std::unique_ptr<COlePropertyPage>> pages,
                                     CWnd* pParent)
    : m_pages(std::move(pages))
{
    // Room for the largest page, the tabs above it and the buttons below.
    int cx = 0, cy = 0;
    // A page whose template is not found adds nothing to the size; AfxOleShowPropertyFrame has
    // already refused such pages.
    for (const auto& page : m_pages)
        if (const CDialogTemplate* t = page->GetModule().FindDialogTemplate(page->GetTemplateID())) {
            cx = std::max<int>(cx, t->m_size.cx);
            cy = std::max<int>(cy, t->m_size.cy);
        }
    cx = std::max(cx, 150);
    // For a largest page of 200 by 100 the tabs are 118 high and the buttons start at 7 + 118 + 7
    // = 132, which makes a frame of 214 by 153. The buttons, 50 wide in steps of 55, then stand at
    // 49, 104 and 159.
    const int tabsTop = 7, tabsHeight = cy + 18, buttonsTop = tabsTop + tabsHeight + 7;
    m_template = CDialogTemplate(lpszCaption, cx + 14, buttonsTop + 21);
    m_template.DefPushButton("OK", IDOK, cx + 14 - 3 * 55, buttonsTop, 50, 14)
        .PushButton("Cancel", IDCANCEL, cx + 14 - 2 * 55, buttonsTop, 50, 14)
        .PushButton("&Apply", ID_APPLY_NOW, cx + 14 - 55, buttonsTop, 50, 14);
    m_rcTabs = CRect(7, tabsTop, 7 + cx, tabsTop + tabsHeight);  // dialog units
    // The base class gets a pointer to the template, so it is a member and not a local.
    InitModalIndirect(&m_template, pParent);
}

COlePropertyFrame::~COlePropertyFrame()
{
    // The pages' windows go with the frame's.
    for (auto& page : m_pages)
        page->DestroyWindow();
}

BOOL COlePropertyFrame::OnInitDialog()
{
    auto* tabs = new QTabWidget(m_widget);
    tabs->setObjectName("PropertyPages");
    // The font behind the dialog units is known only once the window exists, so the conversion
    // waits until here.
    const CRect rcTabs = AfxDialogUnitsToPixels(m_rcTabs, GetDialogBaseUnits());
    tabs->setGeometry(rcTabs.left, rcTabs.top, rcTabs.Width(), rcTabs.Height());
    for (auto& page : m_pages) {
        // One page that cannot be created closes the whole frame with IDCANCEL, rather than
        // showing it incomplete.
        if (!page->CreatePage(this)) {
            EndDialog(IDCANCEL);
            return TRUE;
        }
        tabs->addTab(page->GetWidget(), ToQt(page->GetCaption()));
    }
    tabs->show();
    // Called after the pages are in their tabs, so the base class finds the frame's windows
    // complete.
    return CDialog::OnInitDialog();
}

BOOL COlePropertyFrame::Apply()
{
    // The first page that fails stops the rest. Pages before it have already written their values,
    // and nothing is taken back.
    for (auto& page : m_pages)
        if (!page->Apply())
            return FALSE;
    return TRUE;
}

void COlePropertyFrame::OnOK()
{
    // On failure the frame stays open, so the input can be corrected.
    if (Apply())
        EndDialog(IDOK);
}

void COlePropertyFrame::OnApplyNow()
{
    Apply();
}

INT_PTR AfxOleShowPropertyFrame(CWnd* pParent, LPCTSTR lpszCaption, const std::vector<IDispatch*>& objects,
                                const CLSID* pPageIDs, ULONG cPages)
{
    // Everything is checked before a window appears. An early return of -1 also deletes the pages
    // already made, as the vector owns them.
    std::vector<std::unique_ptr<COlePropertyPage>> pages;
    for (ULONG i = 0; i < cPages; ++i) {
        CCmdTarget* obj = nullptr;
        if (FAILED(AfxOleCreateInstance(pPageIDs[i], &obj)))
            return -1;
        // Holds the object while it is tested, so one that is no page, or has no template, is
        // deleted on return. After release the vector takes it over.
        std::unique_ptr<CCmdTarget> owned(obj);
        auto* page = dynamic_cast<COlePropertyPage*>(obj);
        if (page == nullptr || page->GetModule().FindDialogTemplate(page->GetTemplateID()) == nullptr)
            return -1;
        owned.release();
        page->SetObjects(objects);
        pages.emplace_back(page);
    }
    // The pages move into the frame and die with it when this function returns; the objects are
    // only borrowed and must outlive the modal loop.
    COlePropertyFrame frame(lpszCaption, std::move(pages), pParent);
    return frame.DoModal();
}
