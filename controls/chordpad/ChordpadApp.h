#pragma once
// The outline control's module: its application object, type library and entry points.
#include "ui/olectl.h"

class CChordpadApp : public COleControlModule
{
public:
    CChordpadApp();
    // The module start; then the profile "ChordpadControl" under the registry key "Veltrane".
    BOOL InitInstance() override;
    int ExitInstance() override;
};

namespace Chordpad {

// The module's one application object.
CChordpadApp& GetApp();
extern const AFX_TYPELIB_DESC typeLib;
constexpr WORD wVerMajor = 1;
constexpr WORD wVerMinor = 1;

// Self-registration: the type library, then every class of the module. S_OK, SELFREG_E_TYPELIB
// or SELFREG_E_CLASS.
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
HRESULT DllGetClassObject(REFCLSID rclsid, const COleObjectFactory** ppFactory);
HRESULT DllCanUnloadNow();

}  // namespace Chordpad
