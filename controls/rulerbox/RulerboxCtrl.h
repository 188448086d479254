#pragma once
// The measurement edit control: a length in inches and hundredths, one part edited at a time.
#include "ui/dc.h"
#include "ui/olectl.h"

class CRulerboxCtrl : public COleControl
{
    DECLARE_DYNAMIC(CRulerboxCtrl)
    DECLARE_OLECREATE_EX(CRulerboxCtrl)
public:
    CRulerboxCtrl();
    ~CRulerboxCtrl() override;

    enum { dispidInches = 1 };

    // Framework overrides.
    HRESULT GetTypeLib(LCID lcid, const AFX_TYPELIB_DESC** ppTypeLib) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    void GetClassID(CLSID* pclsid) const override;
    UINT GetUserTypeNameID() const override;
    DWORD GetMiscStatus() const override;
    const CLSID* GetPropPageIDs(ULONG& cPropPages) const override;

    // The dispatch interface: hundredths of an inch.
    short GetInches();
    void SetInches(short nNewValue);
    void AboutBox();

    // The parts as edited and drawn.
    int GetWhole() const { return m_nWhole; }
    int GetHundredths() const { return m_nHundredths; }
    BOOL IsEditingFraction() const { return m_bEditFraction; }
    CRect GetHighlightRect() const { return m_rcHighlight; }
    // The text shown: whole inches, point, two places and the inch mark.
    CString GetDisplayText() const;

protected:
    void OnPaint() override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnEnable(BOOL bEnable) override;

    DECLARE_DISPATCH_MAP()

private:
    int& EditedPart() { return m_bEditFraction ? m_nHundredths : m_nWhole; }
    // Each part into 0..99 (a negative remainder becomes 99).
    void BoundParts();

    int m_nWhole = 0;
    int m_nHundredths = 0;
    int m_bEditFraction = 0;
    int m_nEdgeKind;
    CRect m_rcHighlight;
};
