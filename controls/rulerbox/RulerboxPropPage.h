#pragma once
// The measurement control's property page (it has no fields of its own).
#include "ui/olectl.h"

class CRulerboxPropPage : public COlePropertyPage
{
    DECLARE_DYNAMIC(CRulerboxPropPage)
    DECLARE_OLECREATE_EX(CRulerboxPropPage)
public:
    CRulerboxPropPage();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
