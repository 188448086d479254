// "Caret Size": a trackbar from thin to thick giving caret widths 29, 39, ... 79.
#pragma once

#include "afxwin.h"
#include "ui/controls.h"
#include "ui/dialog.h"

constexpr UINT IDD_TESS_CARET_SIZE = 993;
constexpr int IDC_TESS_CARET_SLIDER = 1193;

class CCaretSizeDlg : public CDialog
{
public:
    CCaretSizeDlg(int nWidth, CWnd* pParent = nullptr);

    int m_nWidth;
    CSliderCtrl m_slider;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
