#pragma once
// The volume popup: two volumes on a 0 to 100 scale, each as a bold number beside its slider.
#include "afxwin.h"

constexpr UINT IDD_VOLUME_POPUP = 312;
constexpr int IDC_VOLUME_FIRST_TEXT = 1924;
constexpr int IDC_VOLUME_SECOND_TEXT = 1925;
constexpr int IDC_VOLUME_FIRST_SLIDER = 1926;
constexpr int IDC_VOLUME_SECOND_SLIDER = 1927;

class CVolumeDlg : public CDialog
{
public:
    explicit CVolumeDlg(CWnd* pParent = nullptr);

    BOOL Create(CWnd* pParent);
    // The first value goes to static 1924 and slider 1926, the second to 1925 and 1927.
    void SetVolumeValues(int nFirst, int nSecond);

    CSliderCtrl m_sliderFirst;
    CSliderCtrl m_sliderSecond;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CFont m_fontNumber;
};
