#pragma once
// The outline control's property page: border style and the number of stroke slots.
#include "ui/olectl.h"

class CChordpadPropPage : public COlePropertyPage
{
    DECLARE_DYNAMIC(CChordpadPropPage)
    DECLARE_OLECREATE_EX(CChordpadPropPage)
public:
    CChordpadPropPage();

    int m_nBorderStyle = 3;
    int m_nMaxStrokes = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
