/*
 * Checks how OLE controls are hosted: class identifiers and argument coercion on their own, then a
 * probe control created from a dialog template and in a plain window. Calls go from the host by
 * dispatch id through the control's dispatch map, and an event comes back through the dialog's
 * event sink map. Property values start as text in the template, pass through the control's
 * DoPropExchange and then meet the dialog's DoDataExchange. The module, string table and dialog
 * template are namespace-scope objects that the tests share.
 */
#include "afx/strres.h"
#include "afxwin.h"
#include "ui/occ.h"
#include "ui/olectl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// ---- class identifiers and conversions --------------------------------------------------------

TEST(Dispatch, ClassIdentifiers)
{
    CLSID id;
    ASSERT_EQ(CLSIDFromString("{1e6dc143-416d-11d0-a786-0000000000AB}", &id), S_OK);
    EXPECT_EQ(id.Data1, 0x1E6DC143u);
    EXPECT_EQ(id.Data2, 0x416D);
    EXPECT_EQ(id.Data3, 0x11D0);
    EXPECT_EQ(id.Data4[0], 0xA7);
    EXPECT_EQ(id.Data4[7], 0xAB);
    EXPECT_EQ(AfxStringFromGUID(id), "{1E6DC143-416D-11D0-A786-0000000000AB}");
    for (const char* bad : {"", "1E6DC143-416D-11D0-A786-000000000000", "{1E6DC143-416D-11D0-A786-00000000000}",
                            "{1E6DC143-416D-11D0-A786-00000000000G}", "{1E6DC143+416D-11D0-A786-000000000000}",
                            "{1E6DC143-416D-11D0-A786-000000000000}x"}) {
        // The id is dirtied on each pass, since the previous failure left it as GUID_NULL and the
        // check below would otherwise pass even if nothing were written.
        id.Data1 = 7;
        EXPECT_EQ(CLSIDFromString(bad, &id), CO_E_CLASSSTRING) << bad;
        EXPECT_EQ(id, GUID_NULL) << bad;
    }
}

TEST(Dispatch, ArgumentsAreBroughtToTheDeclaredType)
{
    // 70000 is above 32767, the largest VT_I2, so it overflows, while "twelve" is no number at all
    // and gives a type mismatch. A Boolean true is stored as -1, which is what VT_I4 shows. Null
    // is refused instead of turning into 0.
    struct {
        COleVariant in;
        VARTYPE vt;
        HRESULT hr;
        const char* text;  // the result as text, when it converts
    } const cases[] = {
        {COleVariant(1234L), VT_I2, S_OK, "1234"},
        {COleVariant(70000L), VT_I2, DISP_E_OVERFLOW, nullptr},
        {COleVariant("12"), VT_I2, S_OK, "12"},
        {COleVariant("twelve"), VT_I2, DISP_E_TYPEMISMATCH, nullptr},
        {COleVariant(short(5)), VT_BSTR, S_OK, "5"},
        {COleVariant(short(1), VT_BOOL), VT_I4, S_OK, "-1"},
        {COleVariant::Null(), VT_I2, DISP_E_TYPEMISMATCH, nullptr},
    };
    for (const auto& c : cases) {
        COleVariant out;
        EXPECT_EQ(AfxCoerceVariant(c.in, c.vt, out), c.hr) << c.in.vt << "->" << c.vt;
        if (c.text) {
            EXPECT_EQ(out.vt, c.vt);
            COleVariant text;
            ASSERT_EQ(AfxCoerceVariant(out, VT_BSTR, text), S_OK);
            EXPECT_EQ(text.GetString(), c.text);
        }
    }
}

// ---- a control of a test module ---------------------------------------------------------------

class CProbeModule : public COleControlModule
{
public:
    CProbeModule();
};

// Declared ahead because the control's constructor needs the module, while the module's
// constructor names the control's factory.
CProbeModule& ProbeModule();

// A control with a method of two parameters, a read-only property, a stored text property and
// an event with a parameter.
class CProbeCtrl : public COleControl
{
    DECLARE_OLECREATE_EX(CProbeCtrl)
public:
    CProbeCtrl() : COleControl(ProbeModule()) {}
    void GetClassID(CLSID* p) const override { *p = guid; }
    UINT GetUserTypeNameID() const override { return 1; }
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeVersion(pPX, 0x10000);
        // The last argument is the default, used when the stored text is missing or does not
        // convert. It differs from the member's initial value, so a count of 4 shows that the
        // exchange ran.
        PX_Short(pPX, "Count", m_nCount, 4);
        PX_String(pPX, "Caption", m_strCaption, "none");
        PX_Bool(pPX, "Flag", m_bFlag, TRUE);
    }
    // Returns n times the text length, so 3 and "abcd" give 12. The stored text and the event let
    // a test see both converted arguments.
    long Repeat(short n, LPCTSTR text)
    {
        m_strLast = text;
        FireEvent(7, {COleVariant(static_cast<long>(n))});
        return n * static_cast<long>(std::strlen(text));
    }
    short GetCount() { return m_nCount; }
    void SetCount(short n) { m_nCount = n; }
    BOOL GetFlag() { return m_bFlag; }
    void SetFlag(BOOL b) { m_bFlag = b; }
    short GetReadOnly() { return 42; }
    // Raises an error instead of returning, and the host receives it as a COleDispatchException
    // with CTL_E_SETNOTSUPPORTED.
    void SetReadOnly(short) { SetNotSupported(); }
    // Called through the dispatch map's notify entry when a host sets Caption; assigning
    // m_strCaption directly does not count.
    void OnCaptionChanged() { ++m_nCaptionChanges; }

    short m_nCount = 0;
    CString m_strCaption;
    BOOL m_bFlag = FALSE;
    CString m_strLast;
    int m_nCaptionChanges = 0;

protected:
    DECLARE_DISPATCH_MAP()
};

// Written out as text, these numbers are the class id in the dialog template below: 3, 4 become
// 0304 and 5 to 10 become 05060708090A.
IMPLEMENT_OLECREATE_EX(CProbeCtrl, "Probe.ProbeCtrl.1", 0x5A5A0001, 0x1, 0x2, 3, 4, 5, 6, 7, 8, 9, 10)

BEGIN_DISPATCH_MAP(CProbeCtrl, COleControl)
    DISP_FUNCTION_ID(CProbeCtrl, "Repeat", 1, Repeat, VT_I4, VTS_I2 VTS_BSTR)
    DISP_PROPERTY_EX_ID(CProbeCtrl, "Count", 2, GetCount, SetCount, VT_I2)
    DISP_PROPERTY_EX_ID(CProbeCtrl, "Flag", 3, GetFlag, SetFlag, VT_BOOL)
    DISP_PROPERTY_EX_ID(CProbeCtrl, "ReadOnly", 4, GetReadOnly, SetReadOnly, VT_I2)
    DISP_PROPERTY_NOTIFY_ID(CProbeCtrl, "Caption", 5, m_strCaption, OnCaptionChanged, VT_BSTR)
END_DISPATCH_MAP()

const AFX_STRING_RESOURCE kProbeStrings[] = {{1, "Probe Control"}};
const CStringTableRegistrar g_probeStrings("Probe", kProbeStrings);

CProbeModule::CProbeModule()
    : COleControlModule("Probe", nullptr, {{&CProbeCtrl::factory, 1, TRUE, 0, afxRegApartmentThreading, 0, 0}})
{
}

CProbeModule g_probeModule;
CProbeModule& ProbeModule()
{
    return g_probeModule;
}

constexpr UINT IDD_PROBE_HOST = 61301;
constexpr int IDC_PROBE = 3001;

// The stored values are text whatever the property's type. "many" is no Boolean, so Flag falls
// back to its default of TRUE.
const CDialogTemplateRegistration g_probeHost(
    IDD_PROBE_HOST, CDialogTemplate("Probe host", 150, 60)
                        .OleControl("{5A5A0001-0001-0002-0304-05060708090A}", IDC_PROBE, 5, 5, 100, 20, WS_TABSTOP,
                                    {{"Count", "9"}, {"Caption", "stored"}, {"Flag", "many"}}));

class CProbeHost : public CDialog
{
public:
    CProbeHost() : CDialog(IDD_PROBE_HOST) {}
    short m_nCount = 0;
    int m_nCountInt = 0;
    BOOL m_bFlag = FALSE;
    CString m_strCaption;
    std::vector<long> m_events;
    int m_nOther = 0;
    COlePropertyBag m_stored;  // the control's properties before the first exchange
    // Starts TRUE so that a FALSE afterwards must come from OnInitDialog.
    BOOL m_bModifiedAtInit = TRUE;

    BOOL OnInitDialog() override
    {
        // Saved before the base call, whose data exchange writes the dialog's still empty members
        // into the control and would replace 9 and "stored".
        Ctrl()->Save(m_stored);
        m_bModifiedAtInit = Ctrl()->IsModified();
        return CDialog::OnInitDialog();
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        // Both this and the next line bind property 2. When writing to the control the int goes
        // last and decides the final value, so a caller must set both members alike.
        DDX_OCShort(pDX, IDC_PROBE, 2, m_nCount);
        DDX_OCInt(pDX, IDC_PROBE, 2, m_nCountInt);
        DDX_OCBool(pDX, IDC_PROBE, 3, m_bFlag);
        DDX_OCText(pDX, IDC_PROBE, 5, m_strCaption);
    }
    void OnRepeated(long n) { m_events.push_back(n); }
    void OnOther() { ++m_nOther; }
    // Call it while the dialog's window exists, since it goes through the control's site; the cast
    // relies on IDC_PROBE being a CProbeCtrl.
    CProbeCtrl* Ctrl() { return static_cast<CProbeCtrl*>(AfxGetControlSite(GetDlgItem(IDC_PROBE))->GetControl()); }

    DECLARE_EVENTSINK_MAP()
};

// Event 8 is listed first though the probe never fires it, so m_nOther staying 0 shows that
// entries are matched by id and not by position.
BEGIN_EVENTSINK_MAP(CProbeHost, CDialog)
    ON_EVENT(CProbeHost, IDC_PROBE, 8, &CProbeHost::OnOther, VTS_NONE)
    ON_EVENT(CProbeHost, IDC_PROBE, 7, &CProbeHost::OnRepeated, VTS_I4)
END_EVENTSINK_MAP()

TEST(HostedControl, StoredPropertiesMethodsAndEvents)
{
    CProbeHost dlg;
    ASSERT_TRUE(dlg.Create(IDD_PROBE_HOST));
    CProbeCtrl* ctrl = dlg.Ctrl();
    // Stored values; a value that does not convert gives the default.
    EXPECT_EQ(dlg.m_stored,
              (COlePropertyBag{{"_Version", "65536"}, {"Count", "9"}, {"Caption", "stored"}, {"Flag", "-1"}}));
    EXPECT_FALSE(dlg.m_bModifiedAtInit);

    COleControlWrapper host;
    ASSERT_TRUE(host.SubclassDlgItem(IDC_PROBE, &dlg));
    // A method with two parameters, converted to their types; its event reaches the host.
    COleVariant r = host.InvokeHelper(1, DISPATCH_METHOD, VT_I4, {COleVariant("3"), COleVariant("abcd")});
    EXPECT_EQ(r.lVal, 12);
    EXPECT_EQ(ctrl->m_strLast, "abcd");
    EXPECT_EQ(dlg.m_events, std::vector<long>{3});
    EXPECT_EQ(dlg.m_nOther, 0);
    // A refused call raises the control's error in the host.
    try {
        host.SetProperty(4, COleVariant(short(1)));
        ADD_FAILURE() << "no exception";
    } catch (COleDispatchException& e) {
        EXPECT_EQ(e.m_scError, CTL_E_SETNOTSUPPORTED);
        EXPECT_EQ(e.m_strDescription, "Property is read-only.");
        EXPECT_EQ(e.m_strSource, "Probe");
    }
    // Repeat takes two arguments and gets one. This failure is a status code in a COleException,
    // not an error raised by the control.
    try {
        host.InvokeHelper(1, DISPATCH_METHOD, VT_I4, {COleVariant(short(1))});
        ADD_FAILURE() << "no exception";
    } catch (COleException& e) {
        EXPECT_EQ(e.m_sc, DISP_E_BADPARAMCOUNT);
    }

    // Data exchange both ways, and a change notification.
    ctrl->m_nCount = 9;
    ctrl->m_bFlag = TRUE;
    ctrl->m_strCaption = "shown";
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nCount, 9);
    EXPECT_EQ(dlg.m_nCountInt, 9);
    EXPECT_TRUE(dlg.m_bFlag);
    EXPECT_EQ(dlg.m_strCaption, "shown");
    // Cleared so that the count covers the one exchange below and not the one made while the
    // dialog opened.
    ctrl->m_nCaptionChanges = 0;
    dlg.m_nCountInt = 11;
    dlg.m_nCount = 11;
    dlg.m_bFlag = FALSE;
    dlg.m_strCaption = "new";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(ctrl->m_nCount, 11);
    EXPECT_FALSE(ctrl->m_bFlag);
    EXPECT_EQ(ctrl->m_strCaption, "new");
    EXPECT_EQ(ctrl->m_nCaptionChanges, 1);

    COlePropertyBag bag;
    ctrl->Save(bag);
    EXPECT_EQ(bag, (COlePropertyBag{{"_Version", "65536"}, {"Count", "11"}, {"Caption", "new"}, {"Flag", "0"}}));
    host.Detach();
    dlg.DestroyWindow();
}

// A class registered as a control whose factory makes something else.
constinit const COleObjectFactory g_notAControl(GUID{0x5A5A0002, 1, 2, {}}, "Probe.NotAControl.1",
                                                []() -> CCmdTarget* { return new CCmdTarget; });

TEST(HostedControl, ADialogWhoseControlCannotBeMadeIsNotCreated)
{
    // The class id is registered, but its factory returns a plain CCmdTarget, so an object is made
    // that cannot serve as a control.
    COleControlModule module("Broken", nullptr, {{&g_notAControl, 1, TRUE, 0, afxRegApartmentThreading, 0, 0}});
    CDialogTemplate tmpl("Broken host", 100, 40);
    tmpl.Edit(10, 5, 5, 40, 12).OleControl("{5A5A0002-0001-0002-0000-000000000000}", 11, 5, 20, 40, 12);
    CDialog dlg;
    EXPECT_FALSE(dlg.CreateIndirect(&tmpl));
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    CDialog modal;
    // Storing the template succeeds even for a broken control; the failure shows up as -1 from
    // DoModal, where the window is made.
    ASSERT_TRUE(modal.InitModalIndirect(&tmpl));
    EXPECT_EQ(modal.DoModal(), -1);
    // Not registered at all.
    tmpl.m_items.back().strClassID = "{5A5A0003-0001-0002-0000-000000000000}";
    EXPECT_FALSE(dlg.CreateIndirect(&tmpl));
}

TEST(HostedControl, MadeInAPlainWindowAndRegistrationConflicts)
{
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    COleControlWrapper w;
    ASSERT_TRUE(w.CreateControl(CProbeCtrl::guid, nullptr, WS_VISIBLE, CRect(10, 10, 110, 40), &parent, 77));
    EXPECT_EQ(parent.GetDlgItem(77), &w);
    EXPECT_EQ(w.GetProperty(2, VT_I2).iVal, 4) << "a new control takes its defaults";
    EXPECT_EQ(w.GetControlSite()->GetControl()->GetWidget()->size(), QSize(100, 30));

    // A second module claiming the class is refused, and the first one keeps it.
    COleControlModule other("Other", nullptr, {{&CProbeCtrl::factory, 1, TRUE, 0, afxRegApartmentThreading, 0, 0}});
    EXPECT_EQ(other.RegisterServer(), SELFREG_E_CLASS);
    AFX_OLE_CLASS_INFO info;
    ASSERT_TRUE(AfxOleGetClassInfo(CProbeCtrl::guid, &info));
    EXPECT_EQ(info.pModule, &ProbeModule());
    EXPECT_EQ(info.strUserTypeName, "Probe Control");
    // Without a type library, names come from the dispatch table.
    DISPID id = 0;
    // Lower case finds "Caption", so the lookup ignores case.
    EXPECT_EQ(w.GetControlSite()->GetDispatch()->GetIDsOfNames("caption", &id), S_OK);
    EXPECT_EQ(id, 5);
    // Starts at 9 so that the 0 must have been written by the call.
    UINT n = 9;
    w.GetControlSite()->GetDispatch()->GetTypeInfoCount(&n);
    EXPECT_EQ(n, 0u);
    w.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
