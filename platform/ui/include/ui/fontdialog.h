#pragma once
// The common font dialog: face, style, size, effects and colour of a LOGFONT. The layout is a
// template of our own (AFX_IDD_FONTDIALOG); a derived dialog may name a template of its own
// that holds the same controls (AfxAddFontDialogControls) and more.
#include "ui/dc.h"
#include "ui/dialog.h"

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;
constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_ANSIONLY = 0x00000400;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;

// Control ids of the font dialog layout.
constexpr int AFX_IDC_FONT_FACE = 1136;
constexpr int AFX_IDC_FONT_STYLE = 1137;
constexpr int AFX_IDC_FONT_SIZE = 1138;
constexpr int AFX_IDC_FONT_COLOR = 1139;
constexpr int AFX_IDC_FONT_STRIKEOUT = 1040;
constexpr int AFX_IDC_FONT_UNDERLINE = 1041;
constexpr int AFX_IDC_FONT_SAMPLE = 1092;
constexpr UINT AFX_IDD_FONTDIALOG = 1543;

struct CHOOSEFONT
{
    CDC* hDC = nullptr;           // printer context (CF_PRINTERFONTS)
    LOGFONT* lpLogFont = nullptr; // initial font and, after OK, the chosen one
    int iPointSize = 0;           // tenths of a point, after OK
    DWORD Flags = 0;
    COLORREF rgbColors = 0;       // text colour (CF_EFFECTS)
    UINT nTemplateID = 0;         // the template used with CF_ENABLETEMPLATE
};

// The standard controls of a layout 250 x 146 dialog units large; a wider effects group leaves
// room for more effects, the sample moving right with it.
CDialogTemplate& AfxAddFontDialogControls(CDialogTemplate& tmpl, int nEffectsWidth = 98);

class CCommonDialog : public CDialog
{
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd = nullptr);
    CCommonDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}
};

class CFontDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CFontDialog)
public:
    // lplfInitial's height is in screen pixels (negative: character height), as on screen.
    explicit CFontDialog(LOGFONT* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);

    INT_PTR DoModal() override;
    void GetCurrentFont(LOGFONT* lplf) const;
    CString GetFaceName() const;
    int GetSize() const;  // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }

    CHOOSEFONT m_cf;
    LOGFONT m_lf;

protected:
    BOOL OnInitDialog() override;
    // Takes the choices into m_lf and m_cf; refuses (with a message) a size that is no number.
    void OnOK() override;
    // Screen pixels per inch, the unit of the LOGFONT heights.
    static int ScreenDpiY();

private:
    // The initial face, and the installed face the dialog shows for it (its metric twin when
    // the face itself is not installed); choosing the shown face keeps the initial name.
    CString m_strInitialFace;
    CString m_strShownFace;
    CString m_strShownSize;
};
