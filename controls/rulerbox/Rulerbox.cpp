/*
 * Carries the host's calls to the control through its container: creation goes by class
 * identifier, the length travels as a 16-bit value under property 1, and the about box is a method
 * call.
 */
#include "rulerbox/Rulerbox.h"

IMPLEMENT_DYNAMIC(CRulerbox, COleControlWrapper)

const CLSID CRulerbox::clsid{0x2CF8309D, 0xE15D, 0x11D2, {0xBB, 0x56, 0, 0, 0, 0, 0, 0}};

BOOL CRulerbox::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

short CRulerbox::GetInches()
{
    return GetProperty(1, VT_I2).iVal;
}

void CRulerbox::SetInches(short nNewValue)
{
    SetProperty(1, COleVariant(nNewValue));
}

void CRulerbox::AboutBox()
{
    InvokeHelper(DISPID_ABOUTBOX, DISPATCH_METHOD, VT_EMPTY);
}
