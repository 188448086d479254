#pragma once
// Hosting controls made by class identifier: the site window that holds a control in a dialog
// or window, the host-side calls of its dispatch interface, data exchange of its properties,
// and the event sink tables through which its events reach the host.
#include "ui/dialog.h"
#include "ui/disp.h"

class COleControl;

// The host's side of one control: it owns the control and hands its events to the window
// that contains it (as CN_EVENT through OnCmdMsg, with the site's control id).
class COleControlSite
{
public:
    COleControlSite(QWidget* pSiteWidget, int nID);
    ~COleControlSite();
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // Makes the control, loads its stored properties (or resets them when there are none) and
    // creates its window filling the site.
    HRESULT CreateControl(REFCLSID clsid, DWORD dwStyle, const AFX_CONTROL_PROPERTIES* pProperties);
    COleControl* GetControl() const { return m_pCtrl.get(); }
    IDispatch* GetDispatch() const;
    int GetID() const { return m_nID; }
    QWidget* GetSiteWidget() const { return m_pSiteWidget; }

    // Calls into the control. Failures raise COleDispatchException (the control refused, with
    // its code and text) or COleException.
    COleVariant InvokeHelper(DISPID dispid, WORD wFlags, VARTYPE vtRet, const std::vector<COleVariant>& params = {});
    COleVariant GetProperty(DISPID dispid, VARTYPE vtProp);
    void SetProperty(DISPID dispid, const COleVariant& value);

    // The control's events.
    void OnEvent(DISPID dispid, const std::vector<COleVariant>& params);

private:
    class CEventSink;
    QWidget* m_pSiteWidget;
    int m_nID;
    std::unique_ptr<COleControl> m_pCtrl;
    std::unique_ptr<CEventSink> m_pSink;
};

// The site of a hosted control's window (the window a dialog's GetDlgItem gives), or nullptr.
COleControlSite* AfxGetControlSite(const CWnd* pWnd);
// Whether a control class is registered now.
BOOL AfxIsOleControlRegistered(const CString& strClassID);
// The site window of a control of a dialog template (hook of the dialog layer); nullptr when
// the control cannot be made.
QWidget* AfxCreateOleControlWidget(const CString& strClassID, DWORD dwStyle, const AFX_CONTROL_PROPERTIES& properties,
                                   QWidget* pParent, int nID);

// The base of host-side wrapper classes: a window that holds a control and calls its members
// by number. Bind it to a template's control with DDX_Control, or make one with CreateControl.
class COleControlWrapper : public CWnd
{
    DECLARE_DYNAMIC(COleControlWrapper)
public:
    BOOL CreateControl(REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, const AFX_CONTROL_PROPERTIES* pProperties = nullptr);
    COleControlSite* GetControlSite() const { return AfxGetControlSite(this); }

    // As COleControlSite's; a window without a control raises COleException (E_FAIL).
    COleVariant InvokeHelper(DISPID dispid, WORD wFlags, VARTYPE vtRet, const std::vector<COleVariant>& params = {}) const;
    COleVariant GetProperty(DISPID dispid, VARTYPE vtProp) const;
    void SetProperty(DISPID dispid, const COleVariant& value) const;
};

// Data exchange of a hosted control's property (loading puts the value, saving gets it).
void DDX_OCText(CDataExchange* pDX, int nIDC, DISPID dispid, CString& value);
void DDX_OCShort(CDataExchange* pDX, int nIDC, DISPID dispid, short& value);
void DDX_OCInt(CDataExchange* pDX, int nIDC, DISPID dispid, int& value);
void DDX_OCBool(CDataExchange* pDX, int nIDC, DISPID dispid, BOOL& value);

// ---- event sinks ----------------------------------------------------------------------------

// The notification code of a control event in OnCmdMsg; pExtra is the AFX_EVENT.
constexpr int CN_EVENT = -2;

struct AFX_EVENT
{
    DISPID m_dispid;
    const std::vector<COleVariant>* m_pParams;
};

struct AFX_EVENTSINKMAP_ENTRY
{
    UINT nCtrlID;
    DISPID dispid;
    CString params;  // VTS_ bytes
    std::function<void(CCmdTarget*, const std::vector<COleVariant>&)> handler;
};

struct AFX_EVENTSINKMAP
{
    std::vector<AFX_EVENTSINKMAP_ENTRY> entries;
};

// Runs the handler of the event in the table; FALSE when the table has none (or the event's
// parameters do not convert to the handler's).
BOOL AfxDispatchEventSink(CCmdTarget* pTarget, const AFX_EVENTSINKMAP* pMap, UINT nCtrlID, void* pExtra);

namespace afxevent {
template <class T, class... A>
AFX_EVENTSINKMAP_ENTRY Sink(UINT nCtrlID, DISPID dispid, void (T::*pfn)(A...), const char* vtsParams)
{
    return {nCtrlID, dispid, CString(vtsParams), [pfn](CCmdTarget* p, const std::vector<COleVariant>& args) {
                afxdisp::CallWith(static_cast<T*>(p), pfn, VT_EMPTY, args, std::index_sequence_for<A...>{});
            }};
}
}  // namespace afxevent

// A host class with DECLARE_EVENTSINK_MAP gets an OnCmdMsg that runs its event handlers
// before its base class's routing.
#define DECLARE_EVENTSINK_MAP()                                                                      \
public:                                                                                              \
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;    \
                                                                                                     \
protected:                                                                                           \
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                      \
    BOOL theClass::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)       \
    {                                                                                                 \
        if (nCode == CN_EVENT && pHandlerInfo == nullptr &&                                           \
            AfxDispatchEventSink(this, GetThisEventSinkMap(), nID, pExtra))                           \
            return TRUE;                                                                              \
        return baseClass::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);                                 \
    }                                                                                                 \
    const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap()                                           \
    {                                                                                                 \
        static const AFX_EVENTSINKMAP eventSinkMap{{

#define END_EVENTSINK_MAP() \
        }};                 \
        return &eventSinkMap; \
    }

#define ON_EVENT(theClass, id, dispid, memberFxn, vtsParams) afxevent::Sink<theClass>((id), (dispid), memberFxn, vtsParams),
