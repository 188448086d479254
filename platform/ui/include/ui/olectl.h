#pragma once
// Controls made by class identifier: the control module (its class factories, type library,
// strings, dialog templates and profile), the control class with its dispatch interface, events,
// persistent properties and drawing through CDC, and property pages shown as dialogs.
#include "afx/profile.h"
#include "ui/dialog.h"
#include "ui/disp.h"

#include <atomic>
#include <map>
#include <memory>

class COleControl;
class COleControlModule;
class COlePropertyPage;

// ---- class factories and modules ------------------------------------------------------------

// Makes objects of one class. Factories are constant data of their module, so they exist
// before any code of the module runs.
class COleObjectFactory
{
public:
    using CreateFn = CCmdTarget* (*)();
    constexpr COleObjectFactory(const CLSID& clsid, LPCTSTR lpszProgID, CreateFn pfnCreate)
        : m_clsid(clsid), m_lpszProgID(lpszProgID), m_pfnCreate(pfnCreate)
    {
    }
    const CLSID& GetClassID() const { return m_clsid; }
    LPCTSTR GetProgID() const { return m_lpszProgID; }
    CCmdTarget* CreateInstance() const { return m_pfnCreate(); }

private:
    CLSID m_clsid;
    LPCTSTR m_lpszProgID;
    CreateFn m_pfnCreate;
};

#define DECLARE_OLECREATE_EX(class_name)    \
public:                                     \
    static const COleObjectFactory factory; \
    static const GUID guid;

#define IMPLEMENT_OLECREATE_EX(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)          \
    const GUID class_name::guid{l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                                 \
    constinit const COleObjectFactory class_name::factory(GUID{l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}},  \
                                                          external_name,                                      \
                                                          []() -> CCmdTarget* { return new class_name; });

// Threading models of a registered class.
constexpr int afxRegApartmentThreading = 1;

// Status bits of a control as its container reads them.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x00000001;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x00000010;
constexpr DWORD OLEMISC_INSIDEOUT = 0x00000080;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x00000100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x00020000;

// What the module registers of one class.
struct AFX_OLE_CLASS_REGISTRATION
{
    const COleObjectFactory* pFactory;
    UINT nUserTypeNameID;  // string of the module: the class's user type name
    BOOL bControl;         // a control (else a property page)
    DWORD dwMiscStatus;
    int nThreading;
    WORD wTypeLibMajor;    // type library version the control is registered with
    WORD wTypeLibMinor;
};

// The registration of a class as the process knows it.
struct AFX_OLE_CLASS_INFO
{
    COleControlModule* pModule;
    AFX_OLE_CLASS_REGISTRATION reg;
    CString strUserTypeName;
    GUID typeLibID;
};

// The registered class of a class identifier or program identifier; FALSE when none is.
BOOL AfxOleGetClassInfo(REFCLSID clsid, AFX_OLE_CLASS_INFO* pInfo);
HRESULT CLSIDFromProgID(LPCTSTR lpszProgID, CLSID* pclsid);
// Makes an object of a registered class (REGDB_E_CLASSNOTREG when the class is not registered).
// The caller owns the object.
HRESULT AfxOleCreateInstance(REFCLSID clsid, CCmdTarget** ppObject);

// One module of controls (one shared library): its factories, type library, string table,
// dialog templates and application profile. The module registers itself when it is loaded, as
// an installed control module is registered; UnregisterServer takes its classes out of the
// process's class table until RegisterServer puts them back.
class COleControlModule
{
public:
    COleControlModule(LPCTSTR lpszModuleName, const AFX_TYPELIB_DESC* pTypeLib,
                      std::vector<AFX_OLE_CLASS_REGISTRATION> classes);
    virtual ~COleControlModule();
    COleControlModule(const COleControlModule&) = delete;
    COleControlModule& operator=(const COleControlModule&) = delete;

    // Runs once, before the module's first object is made.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    BOOL EnsureInitialized();

    LPCTSTR GetModuleName() const { return m_strName; }
    const AFX_TYPELIB_DESC* GetTypeLib() const { return m_pTypeLib; }
    // The module's profile: SetRegistryKey and the profile name as an application's.
    CAppProfile& GetProfile() { return m_profile; }
    void SetRegistryKey(LPCTSTR lpszRegistryKey) { m_profile.SetRegistryKey(lpszRegistryKey); }
    void SetProfileName(LPCTSTR lpszProfileName) { m_profile.SetProfileName(lpszProfileName); }
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);

    // The module's own resources (ids of one module do not meet those of another).
    CString LoadString(UINT nID) const;
    void RegisterDialogTemplate(UINT nIDTemplate, const CDialogTemplate& tmpl);
    const CDialogTemplate* FindDialogTemplate(UINT nIDTemplate) const;

    // The self-registration entry points of the module.
    HRESULT RegisterServer();
    HRESULT UnregisterServer();
    HRESULT GetClassObject(REFCLSID clsid, const COleObjectFactory** ppFactory) const;
    HRESULT CanUnloadNow() const;

    // Objects of the module alive now.
    void LockObject() { ++m_nObjects; }
    void UnlockObject() { --m_nObjects; }
    LONG GetObjectCount() const { return m_nObjects; }
    const std::vector<AFX_OLE_CLASS_REGISTRATION>& GetClasses() const { return m_classes; }

private:
    CString m_strName;
    const AFX_TYPELIB_DESC* m_pTypeLib;
    std::vector<AFX_OLE_CLASS_REGISTRATION> m_classes;
    std::map<UINT, CDialogTemplate> m_templates;
    CAppProfile m_profile;
    std::atomic<LONG> m_nObjects{0};
    int m_nInitState = 0;  // 0 not yet, 1 done, -1 failed
};

// The self-registration entry points of a module, defined in the module's own namespace:
// DllRegisterServer, DllUnregisterServer, DllGetClassObject and DllCanUnloadNow.
#define IMPLEMENT_OLECTL_ENTRY_POINTS(theModule)                                                  \
    HRESULT DllRegisterServer() { return (theModule).RegisterServer(); }                           \
    HRESULT DllUnregisterServer() { return (theModule).UnregisterServer(); }                       \
    HRESULT DllGetClassObject(REFCLSID rclsid, const COleObjectFactory** ppFactory)                \
    {                                                                                              \
        return (theModule).GetClassObject(rclsid, ppFactory);                                      \
    }                                                                                              \
    HRESULT DllCanUnloadNow() { return (theModule).CanUnloadNow(); }

// ---- persistent properties ------------------------------------------------------------------

// Stored properties of a control: names and their values as text.
using COlePropertyBag = AFX_CONTROL_PROPERTIES;

// One exchange of a control's persistent properties: loading them from a bag, resetting them
// to their defaults, or saving them into a bag.
class CPropExchange
{
public:
    enum Mode { Load, Reset, Save };
    CPropExchange(Mode mode, COlePropertyBag* pBag) : m_mode(mode), m_pBag(pBag) {}
    BOOL IsLoading() const { return m_mode != Save; }
    Mode GetMode() const { return m_mode; }
    DWORD GetVersion() const { return m_dwVersion; }
    // The stored text of a property (FALSE when the bag has none, and always when resetting).
    BOOL GetStored(LPCTSTR lpszPropName, CString& strValue) const;
    void Store(LPCTSTR lpszPropName, const CString& strValue);

    DWORD m_dwVersion = 0;

private:
    Mode m_mode;
    COlePropertyBag* m_pBag;
};

// A stored value that is missing or does not convert gives the default.
BOOL PX_Short(CPropExchange* pPX, LPCTSTR pszPropName, short& sValue, short sDefault);
BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, long& lValue, long lDefault);
BOOL PX_Bool(CPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault);
BOOL PX_String(CPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, LPCTSTR lpszDefault);
// The version of the stored properties ("_Version"); loading takes the stored one, or the default.
void ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault);

// ---- controls -------------------------------------------------------------------------------

constexpr LONG OLEIVERB_PROPERTIES = -7;

// The host of a control, told of its events.
class IControlEventSink
{
public:
    virtual ~IControlEventSink() = default;
    virtual void OnControlEvent(DISPID dispid, const std::vector<COleVariant>& params) = 0;
};

struct AFX_EVENTMAP_ENTRY
{
    const char* lpszName;
    DISPID dispid;
    const char* lpszParams;  // VTS_ bytes
};

struct AFX_EVENTMAP
{
    const AFX_EVENTMAP* (*pfnGetBaseMap)();
    std::vector<AFX_EVENTMAP_ENTRY> entries;
};

#define DECLARE_EVENT_MAP()                     \
protected:                                      \
    static const AFX_EVENTMAP* GetThisEventMap(); \
    const AFX_EVENTMAP* GetEventMap() const override;

#define BEGIN_EVENT_MAP(theClass, baseClass)               \
    const AFX_EVENTMAP* theClass::GetEventMap() const      \
    {                                                      \
        return GetThisEventMap();                          \
    }                                                      \
    const AFX_EVENTMAP* theClass::GetThisEventMap()        \
    {                                                      \
        using TheBaseClass = baseClass;                    \
        static const AFX_EVENTMAP eventMap{&TheBaseClass::GetThisEventMap, {

#define END_EVENT_MAP() \
        }};             \
        return &eventMap; \
    }

#define EVENT_CUSTOM_ID(pszName, dispid, pfnFire, vtsParams) AFX_EVENTMAP_ENTRY{pszName, dispid, vtsParams},

// A control: a window of ours with a dispatch interface, events, persistent properties and a
// drawing through CDC. The control's own window lives inside the site window of its host.
class COleControl : public CWnd, public IDispatch
{
    DECLARE_DYNAMIC(COleControl)
public:
    explicit COleControl(COleControlModule& module);
    ~COleControl() override;

    COleControlModule& GetModule() const { return m_module; }

    // IDispatch.
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetIDsOfNames(LPCTSTR lpszName, DISPID* pDispID) override;
    HRESULT Invoke(DISPID dispid, WORD wFlags, const std::vector<COleVariant>& args, COleVariant* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    // The registered type library of the control (TYPE_E_LIBNOTREGISTERED without one).
    virtual HRESULT GetTypeLib(LCID lcid, const AFX_TYPELIB_DESC** ppTypeLib);
    virtual const AFX_DISPMAP* GetDispatchMap() const;
    static const AFX_DISPMAP* GetThisDispatchMap();
    virtual const AFX_EVENTMAP* GetEventMap() const;
    static const AFX_EVENTMAP* GetThisEventMap();

    // What the container reads of the class.
    virtual void GetClassID(CLSID* pclsid) const = 0;
    virtual UINT GetUserTypeNameID() const = 0;
    virtual DWORD GetMiscStatus() const { return 0; }
    // The control's property pages (nullptr and 0 for none).
    virtual const CLSID* GetPropPageIDs(ULONG& cPropPages) const;

    // Persistent properties: a new control resets them, a stored one loads them.
    virtual void DoPropExchange(CPropExchange* pPX);
    virtual void OnResetState();
    void InitNew();
    void Load(const COlePropertyBag& bag);
    void Save(COlePropertyBag& bag);
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    BOOL IsModified() const { return m_bModified; }

    // Drawing: the paint of the control's window draws with OnDraw on the client rectangle.
    virtual void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid);
    void InvalidateControl(LPCRECT lpRect = nullptr);
    void OnPaint() override;

    // Stock properties.
    BOOL GetEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL bEnabled);
    virtual void OnEnabledChanged();
    virtual void OnBorderStyleChanged();

    // Events go to the host's sink.
    void FireEvent(DISPID dispid, const std::vector<COleVariant>& params = {});
    void SetEventSink(IControlEventSink* pSink) { m_pEventSink = pSink; }

    // Verbs: the properties verb shows the property pages in a modal frame.
    virtual HRESULT DoVerb(LONG iVerb);
    virtual BOOL OnProperties();
    virtual HRESULT OnActivateInPlace(BOOL bUIActivate, LPMSG pMsg);
    BOOL IsUIActive() const { return m_bUIActive; }

    // Fail a dispatch call with the scripting host's code and text.
    [[noreturn]] void ThrowError(SCODE sc, LPCTSTR lpszDescription = nullptr);
    [[noreturn]] void GetNotSupported();
    [[noreturn]] void SetNotSupported();

    // The control's own window inside a parent widget (pixels).
    BOOL CreateControlWindow(QWidget* pParent, const CRect& rc, DWORD dwStyle);
    // WM_ENABLE: wParam the new state.
    virtual void OnEnable(BOOL bEnable);
    // A click activates the control and gives it the focus.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    COleControlModule& m_module;
    BOOL m_bModified = FALSE;
    BOOL m_bEnabled = TRUE;
    BOOL m_bUIActive = FALSE;
    IControlEventSink* m_pEventSink = nullptr;
};

constexpr UINT WM_ENABLE = 0x000A;

// ---- property pages -------------------------------------------------------------------------

// A property page: a dialog of the control's module whose data exchange reads the properties
// of its objects by name (DDP_ before DDX_) and writes them back on Apply (DDP_PostProcessing).
class COlePropertyPage : public CDialog
{
    DECLARE_DYNAMIC(COlePropertyPage)
public:
    COlePropertyPage(COleControlModule& module, UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override;

    COleControlModule& GetModule() const { return m_module; }
    void SetObjects(std::vector<IDispatch*> objects) { m_objects = std::move(objects); }
    const std::vector<IDispatch*>& GetObjects() const { return m_objects; }
    CString GetCaption() const;
    // The page's window inside a frame.
    BOOL CreatePage(CWnd* pFrame);
    // Writes the page's values into its objects; FALSE (and the page stays) when a value is refused.
    BOOL Apply();
    // Enter and Escape in a page act on its frame.
    void OnOK() override;
    void OnCancel() override;

    // Property access by name on every object (get: the first object).
    BOOL GetPropValue(LPCTSTR lpszPropName, VARTYPE vt, COleVariant& value);
    BOOL SetPropValue(LPCTSTR lpszPropName, const COleVariant& value);

    // DDP bindings kept for the post-processing of one save.
    struct Binding {
        CString name;
        std::function<COleVariant()> value;
    };
    std::vector<Binding> m_bindings;

private:
    COleControlModule& m_module;
    UINT m_nIDCaption;
    std::vector<IDispatch*> m_objects;
};

void DDP_Text(CDataExchange* pDX, int nIDC, int& member, LPCTSTR pszPropName);
void DDP_Text(CDataExchange* pDX, int nIDC, short& member, LPCTSTR pszPropName);
void DDP_Text(CDataExchange* pDX, int nIDC, CString& member, LPCTSTR pszPropName);
void DDP_Radio(CDataExchange* pDX, int nIDC, int& member, LPCTSTR pszPropName);
void DDP_Check(CDataExchange* pDX, int nIDC, int& member, LPCTSTR pszPropName);
// Saving: writes the bound values into the page's objects.
void DDP_PostProcessing(CDataExchange* pDX);

// The modal frame of property pages: a page per tab (QTabWidget "PropertyPages"), OK, Cancel
// and Apply. OK and Apply write every page into the objects; a refused value keeps the frame.
class COlePropertyFrame : public CDialog
{
    DECLARE_DYNAMIC(COlePropertyFrame)
public:
    COlePropertyFrame(LPCTSTR lpszCaption, std::vector<std::unique_ptr<COlePropertyPage>> pages, CWnd* pParent);
    ~COlePropertyFrame() override;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    COlePropertyPage* GetPage(int i) const { return m_pages.at(static_cast<size_t>(i)).get(); }
    BOOL Apply();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnApplyNow();

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::unique_ptr<COlePropertyPage>> m_pages;
    CDialogTemplate m_template;
    CRect m_rcTabs;  // in dialog units
};

// Shows the frame for the objects with the pages made by class identifier. IDOK when the pages
// were applied, IDCANCEL otherwise, -1 when a page could not be made.
INT_PTR AfxOleShowPropertyFrame(CWnd* pParent, LPCTSTR lpszCaption, const std::vector<IDispatch*>& objects,
                                const CLSID* pPageIDs, ULONG cPages);
