#pragma once
// The measurement control's module: its application object, type library and entry points.
#include "ui/olectl.h"

class CRulerboxApp : public COleControlModule
{
public:
    CRulerboxApp();
};

namespace Rulerbox {

// The module's one application object.
CRulerboxApp& GetApp();
extern const AFX_TYPELIB_DESC typeLib;
constexpr WORD wVerMajor = 1;
constexpr WORD wVerMinor = 0;

// Self-registration: the type library, then every class of the module. S_OK, SELFREG_E_TYPELIB
// or SELFREG_E_CLASS.
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
HRESULT DllGetClassObject(REFCLSID rclsid, const COleObjectFactory** ppFactory);
HRESULT DllCanUnloadNow();

}  // namespace Rulerbox
