/*
 * Describes the measurement control's module to the framework and registers it when the program
 * loads. The strings and the type library are set up first, and the module object at the end then
 * hands them to its base together with the class factories. Hosts afterwards find the control by
 * its class identifier and reach its members by the dispatch ids listed here.
 */
#include "rulerbox/RulerboxApp.h"
#include "rulerbox/Resource.h"
#include "rulerbox/RulerboxCtrl.h"
#include "rulerbox/RulerboxPropPage.h"

#include "afx/strres.h"

namespace {

const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_RULERBOX, "Rulerbox Control"},
    {IDS_RULERBOX_PPG, "Rulerbox Property Page"},
    {IDS_RULERBOX_PPG_CAPTION, "General"},
};
const CStringTableRegistrar g_strings("Rulerbox", kStrings);

}  // namespace

namespace Rulerbox {

// The ids must agree with the wrapper: CRulerbox reads the length as id 1, and its clsid equals
// the class identifier near the end of this table. The event interface is empty, so the control
// declares no events to its host.
const AFX_TYPELIB_DESC typeLib{
    {0x2CF8309A, 0xE15D, 0x11D2, {0xBB, 0x56, 0, 0, 0, 0, 0, 0}},
    "RulerboxLib",
    1,
    0,
    0x409,
    "Rulerbox ActiveX Control module",
    "Rulerbox.hlp",
    {{0x2CF8309B, 0xE15D, 0x11D2, {0xBB, 0x56, 0, 0, 0, 0, 0, 0}},
     "_DRulerbox",
     "Dispatch interface for Rulerbox Control",
     {{"Inches", 1, {}}, {"AboutBox", DISPID_ABOUTBOX, {}}}},
    {{0x2CF8309C, 0xE15D, 0x11D2, {0xBB, 0x56, 0, 0, 0, 0, 0, 0}},
     "_DRulerboxEvents",
     "Event interface for Rulerbox Control",
     {}},
    {0x2CF8309D, 0xE15D, 0x11D2, {0xBB, 0x56, 0, 0, 0, 0, 0, 0}},
    "Rulerbox",
    "Rulerbox Control",
};

}  // namespace Rulerbox

namespace {
// The flags combine to 0x100 + 0x20000 + 0x80 + 0x10 + 0x1 = 0x20191.
constexpr DWORD kMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

// Defined after the type library: loading the module registers both.
CRulerboxApp g_app;
}  // namespace

CRulerboxApp::CRulerboxApp()
    : COleControlModule("Rulerbox", &Rulerbox::typeLib,
                        {{&CRulerboxCtrl::factory, IDS_RULERBOX, TRUE, kMiscStatus, afxRegApartmentThreading,
                          Rulerbox::wVerMajor, Rulerbox::wVerMinor},
                         {&CRulerboxPropPage::factory, IDS_RULERBOX_PPG, FALSE, 0, afxRegApartmentThreading, 0, 0}})
{
    // Both templates are registered here, so they exist as soon as the module object does. The
    // property page's template has a size but no controls.
    RegisterDialogTemplate(IDD_ABOUTBOX_RULERBOX,
                           CDialogTemplate("About Rulerbox Control", 180, 52)
                               .LText("Rulerbox Control, Version 1.0", -1, 10, 10, 160, 10)
                               .DefPushButton("OK", IDOK, 65, 30, 50, 14, WS_GROUP));
    RegisterDialogTemplate(IDD_PROPPAGE_RULERBOX, CDialogTemplate("", 250, 62));
}

namespace Rulerbox {

CRulerboxApp& GetApp()
{
    return g_app;
}

IMPLEMENT_OLECTL_ENTRY_POINTS(g_app)

}  // namespace Rulerbox
