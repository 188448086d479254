/*
 * Wraps the chord pad control in typed methods that go to it through OLE automation. Each getter
 * or setter names a property by its dispatch number and converts through a variant, while
 * SetValidSides and AboutBox are invoked as methods. Create has to succeed first, since it makes
 * the control these calls address.
 */
#include "chordpad/Chordpad.h"

IMPLEMENT_DYNAMIC(CChordpad, COleControlWrapper)

const CLSID CChordpad::clsid{0x1E6DC143, 0x416D, 0x11D0, {0xA7, 0x86, 0, 0, 0, 0, 0, 0}};

BOOL CChordpad::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       const AFX_CONTROL_PROPERTIES* pProperties)
{
    return CreateControl(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID, pProperties);
}

short CChordpad::GetMaxStrokes()
{
    return GetProperty(1, VT_I2).iVal;
}

void CChordpad::SetMaxStrokes(short nNewValue)
{
    SetProperty(1, COleVariant(nNewValue));
}

CString CChordpad::GetSteno()
{
    return GetProperty(2, VT_BSTR).GetString();
}

void CChordpad::SetSteno(LPCTSTR lpszNewValue)
{
    // A null pointer is turned into an empty text before the variant is built.
    SetProperty(2, COleVariant(lpszNewValue ? lpszNewValue : ""));
}

short CChordpad::GetEditSide()
{
    return GetProperty(3, VT_I2).iVal;
}

void CChordpad::SetEditSide(short nNewValue)
{
    SetProperty(3, COleVariant(nNewValue));
}

void CChordpad::SetGrandJean(BOOL bNewValue)
{
    // The type is given explicitly because BOOL is an int; the variant then carries a real
    // VT_BOOL.
    SetProperty(4, COleVariant(static_cast<long>(bNewValue), VT_BOOL));
}

void CChordpad::SetValidSides(short nSides)
{
    InvokeHelper(5, DISPATCH_METHOD, VT_EMPTY, {COleVariant(nSides)});
}

void CChordpad::SetStenoKeyboardLayout(short nNewValue)
{
    SetProperty(6, COleVariant(nNewValue));
}

short CChordpad::GetBorderStyle()
{
    return GetProperty(DISPID_BORDERSTYLE, VT_I2).iVal;
}

void CChordpad::SetBorderStyle(short nNewValue)
{
    SetProperty(DISPID_BORDERSTYLE, COleVariant(nNewValue));
}

void CChordpad::AboutBox()
{
    InvokeHelper(DISPID_ABOUTBOX, DISPATCH_METHOD, VT_EMPTY);
}
