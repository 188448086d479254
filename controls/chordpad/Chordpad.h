#pragma once
// The host's wrapper of the steno outline control: dialogs that place the control by its class
// identifier bind one of these to it (DDX_Control) and call its properties by number.
// Linking this library registers the control, so a dialog template can hold it.
#include "ui/occ.h"

class CChordpad : public COleControlWrapper
{
    DECLARE_DYNAMIC(CChordpad)
public:
    // The class identifier as dialog templates name it.
    static constexpr const char* kClassID = "{1E6DC143-416D-11D0-A786-000000000000}";
    static const CLSID clsid;

    BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                const AFX_CONTROL_PROPERTIES* pProperties = nullptr);

    // Dispatch id 1: the number of stroke slots.
    short GetMaxStrokes();
    void SetMaxStrokes(short nNewValue);
    // Dispatch id 2: the outline's display text.
    CString GetSteno();
    void SetSteno(LPCTSTR lpszNewValue);
    // Dispatch id 3: the bank typed letters go to, 1 left, 2 right.
    short GetEditSide();
    void SetEditSide(short nNewValue);
    // Dispatch id 4 (put only): the GrandJean layout on or off.
    void SetGrandJean(BOOL bNewValue);
    // Dispatch id 5: the banks the user may edit (bit 0 left, bit 1 right).
    void SetValidSides(short nSides);
    // Dispatch id 6 (put only): the steno layout code, 0 Normal, 1 GrandJean, 2 German.
    void SetStenoKeyboardLayout(short nNewValue);
    short GetBorderStyle();
    void SetBorderStyle(short nNewValue);
    void AboutBox();
};
