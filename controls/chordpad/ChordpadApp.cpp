/*
 * Defines the one module object behind the control and its property page, together with what they
 * need before an instance exists: strings, type library, class entries and dialog templates. The
 * file-level objects are built in the order written, strings first, then the type library, then
 * the module, whose constructor takes the library's address and registers the templates.
 * InitInstance later names the profile from which the control reads its letter tables.
 */
#include "chordpad/ChordpadApp.h"
#include "chordpad/ChordpadCtrl.h"
#include "chordpad/ChordpadPropPage.h"
#include "chordpad/Resource.h"

#include "afx/strres.h"

namespace {

const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_CHORDPAD, "Chordpad Control"},
    {IDS_CHORDPAD_PPG, "Chordpad Property Page"},
    {IDS_CHORDPAD_PPG_CAPTION, "General"},
};
const CStringTableRegistrar g_strings("Chordpad", kStrings);

}  // namespace

namespace Chordpad {

// The coclass identifier near the end, 0x1E6DC143, is the one CChordpadCtrl is created under; both
// must change together.
const AFX_TYPELIB_DESC typeLib{
    {0x1E6DC140, 0x416D, 0x11D0, {0xA7, 0x86, 0, 0, 0, 0, 0, 0}},
    "ChordpadLib",
    1,
    0,
    0x409,
    "Chordpad OLE Control module",
    nullptr,
    {{0x1E6DC141, 0x416D, 0x11D0, {0xA7, 0x86, 0, 0, 0, 0, 0, 0}},
     "_DChordpad",
     "Dispatch interface for Chordpad Control",
     {{"MaxStrokes", 1, {}},
      {"Steno", 2, {}},
      {"EditSide", 3, {}},
      {"GrandJean", 4, {}},
      {"SetValidSides", 5, {"nSides"}},
      {"BorderStyle", DISPID_BORDERSTYLE, {}},
      {"AboutBox", DISPID_ABOUTBOX, {}}}},
    {{0x1E6DC142, 0x416D, 0x11D0, {0xA7, 0x86, 0, 0, 0, 0, 0, 0}},
     "_DChordpadEvents",
     "Event interface for Chordpad Control",
     {{"KillFocus", 1, {}}}},
    {0x1E6DC143, 0x416D, 0x11D0, {0xA7, 0x86, 0, 0, 0, 0, 0, 0}},
    "Chordpad",
    "Chordpad Control",
};

}  // namespace Chordpad

namespace {
constexpr DWORD kMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
// The flags are 0x1, 0x10, 0x80, 0x100 and 0x20000, which add up to 0x20191; an accidental change
// of the set stops the build.
static_assert(kMiscStatus == 0x20191);

// Defined after the type library: loading the module registers both.
CChordpadApp g_app;
}  // namespace

CChordpadApp::CChordpadApp()
    : COleControlModule("Chordpad", &Chordpad::typeLib,
                        {{&CChordpadCtrl::factory, IDS_CHORDPAD, TRUE, kMiscStatus, afxRegApartmentThreading,
                          Chordpad::wVerMajor, Chordpad::wVerMinor},
                         {&CChordpadPropPage::factory, IDS_CHORDPAD_PPG, FALSE, 0, afxRegApartmentThreading, 0, 0}})
{
    RegisterDialogTemplate(IDD_ABOUTBOX_CHORDPAD,
                           CDialogTemplate("About Chordpad Control", 180, 52)
                               .LText("Chordpad Control, Version 1.2", -1, 10, 10, 160, 10)
                               .DefPushButton("OK", IDOK, 65, 30, 50, 14, WS_GROUP));
    // The radio buttons form one group: WS_GROUP on Bump opens it and WS_GROUP on the text after
    // Sunken ends it. Their order gives the border style number, Bump 0 to Sunken 3.
    RegisterDialogTemplate(IDD_PROPPAGE_CHORDPAD,
                           CDialogTemplate("", 250, 62)
                               .GroupBox("Border Style", -1, 7, 4, 118, 52)
                               .RadioButton("Bump", IDC_BUMP, 16, 18, 48, 10, WS_GROUP | WS_TABSTOP)
                               .RadioButton("Etched", IDC_ETCHED, 16, 34, 48, 10)
                               .RadioButton("Raised", IDC_RAISED, 68, 18, 48, 10)
                               .RadioButton("Sunken", IDC_SUNKEN, 68, 34, 48, 10)
                               .LText("Maximum Strokes", -1, 136, 10, 70, 8, WS_GROUP)
                               .Edit(IDC_MAXSTROKES, 136, 22, 40, 12));
}

BOOL CChordpadApp::InitInstance()
{
    // A failed base start is passed on as FALSE before the profile is named.
    if (!COleControlModule::InitInstance())
        return FALSE;
    // The registry key first: it makes the profile name the application's.
    SetRegistryKey("Veltrane");
    // The control's LoadKeyTables reads its "Keys" section through the profile named here.
    SetProfileName("ChordpadControl");
    return TRUE;
}

int CChordpadApp::ExitInstance()
{
    return COleControlModule::ExitInstance();
}

namespace Chordpad {

CChordpadApp& GetApp()
{
    return g_app;
}

IMPLEMENT_OLECTL_ENTRY_POINTS(g_app)

}  // namespace Chordpad
