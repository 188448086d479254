#pragma once
// The host's wrapper of the measurement control: dialogs that place the control by its class
// identifier bind one of these to it (DDX_Control) and exchange the length through dispatch id
// 1. Linking this library registers the control, so a dialog template can hold it.
#include "ui/occ.h"

class CRulerbox : public COleControlWrapper
{
    DECLARE_DYNAMIC(CRulerbox)
public:
    // The class identifier as dialog templates name it.
    static constexpr const char* kClassID = "{2CF8309D-E15D-11D2-BB56-000000000000}";
    static const CLSID clsid;

    BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Dispatch id 1: the length in hundredths of an inch.
    short GetInches();
    void SetInches(short nNewValue);
    void AboutBox();
};
