#pragma once
// The steno outline edit control: a column of strokes, one a row in the spaced form, edited
// one stroke and one bank at a time from the computer keyboard.
#include "steno/Steno.h"
#include "ui/dc.h"
#include "ui/olectl.h"

class CChordpadCtrl : public COleControl
{
    DECLARE_DYNAMIC(CChordpadCtrl)
    DECLARE_OLECREATE_EX(CChordpadCtrl)
public:
    CChordpadCtrl();
    ~CChordpadCtrl() override;

    enum {
        dispidMaxStrokes = 1,
        dispidSteno = 2,
        dispidEditSide = 3,
        dispidGrandJean = 4,
        dispidSetValidSides = 5,
        dispidStenoKeyboardLayout = 6,
        eventidKillFocus = 1,
    };

    // Framework overrides.
    HRESULT GetTypeLib(LCID lcid, const AFX_TYPELIB_DESC** ppTypeLib) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnResetState() override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    void GetClassID(CLSID* pclsid) const override;
    void OnBorderStyleChanged() override;
    UINT GetUserTypeNameID() const override;
    DWORD GetMiscStatus() const override;
    const CLSID* GetPropPageIDs(ULONG& cPropPages) const override;

    // The dispatch interface.
    void OnMaxStrokesChanged();
    CString GetSteno();
    void SetSteno(LPCTSTR lpszNewValue);
    short GetEditSide();
    void SetEditSide(short nNewValue);
    BOOL GetGrandJean();
    void SetGrandJean(BOOL bNewValue);
    void SetValidSides(short nSides);
    short GetStenoKeyboardLayout();
    void SetStenoKeyboardLayout(short nNewValue);
    void AboutBox();
    void FireKillFocus() { FireEvent(eventidKillFocus); }

    // State as drawn and edited.
    int GetCurStroke() const { return m_nCurStroke; }
    int GetTopStroke() const { return m_nTopStroke; }
    int GetVisibleRows() const { return m_nVisibleRows; }
    int GetSplitX() const { return m_nSplitX; }
    CRect GetCaretRect() const { return m_rcCaret; }
    const CSteno& GetOutline() const { return m_steno; }
    short GetMaxStrokes() const { return m_nMaxStrokes; }

    // The letter tables of the process: steno text per letter for each bank.
    static CString s_leftKeys[26];
    static CString s_rightKeys[26];
    static constexpr const char* kKeysSection = "Keys";

protected:
    void OnPaint() override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    // Both letter tables from the registry section "Keys" with the defaults of a layout.
    static void LoadKeyTables(short nLayout);
    CStroke& CurStroke() { return m_steno[m_nCurStroke]; }
    bool BankValid(int nBank) const { return (m_nValidSides & nBank) != 0; }
    void SelectLeftIfValid();
    void SelectRightIfValid();
    void ToggleLetter(int nLetter);
    // Keys read in the Normal layout: switched off when all are on, else on.
    void ToggleNormalKeys(LPCTSTR lpszKeys);
    void NextPosition();
    void PreviousPosition();
    void Backspace();
    BOOL OnStenoKeyDown(UINT nVirtKey, bool bShift);
    BOOL OnStenoLetter(int nLetter, bool bShift);
    BOOL OnStenoChar(UINT nChar);
    void SetMaxStrokesClamped(short nMaxStrokes);

    int m_nSplitX = 0;
    int m_nValidSides = 3;
    CFont m_font;
    int m_nVisibleRows = 1;
    int m_nTopStroke = 0;
    CRect m_rcCaret;
    int m_nEditSide = 1;
    int m_nCurStroke = 0;
    short m_nLayout = 0;
    CSteno m_steno;
    short m_nMaxStrokes = 21;
    short m_nBorderStyle = 3;
};
