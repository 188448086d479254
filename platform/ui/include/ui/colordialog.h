#pragma once
// The colour dialog, shown through the user-interface service so that tests answer it.
#include "ui/dialog.h"

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR
{
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    COLORREF rgbResult = 0;
    DWORD Flags = 0;
};

class CColorDialog : public CDialog
{
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    // IDOK with the colour chosen, IDCANCEL with the colour unchanged.
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }

    CHOOSECOLOR m_cc;
};
