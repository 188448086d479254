// The font dialog of a transcript font: the common font dialog with sub- and superscript, an
// underline style and the characters per inch.
#pragma once

#include "ui/fontdialog.h"

class CTessFontDlg : public CFontDialog
{
public:
    enum
    {
        IDD = 767,
        IDC_CPI = 11501,
        IDC_UNDERLINE_STYLE = 11502,
        IDC_SUBSCRIPT = 1042,
        IDC_SUPERSCRIPT = 1043,
    };

    explicit CTessFontDlg(LOGFONT* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                          CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);

    CString m_strCaption;
    double m_dCPI = 0.0;
    int m_nUnderlineStyle = 1;  // 1 solid, 2 dotted, 3 double
    int m_bSubscript = 0;
    int m_bSuperscript = 0;

private:
    double m_dInitialPoints = 0.0;  // the size the dialog opened with
    double m_dInitialCPI = 0.0;
    double m_dFollowedCPI = 0.0;    // the value the CPI box was last given by the size
    CString m_strFollowedCPI;       // and its text there

protected:
    BOOL OnInitDialog() override;
    // The characters per inch follow the size: a larger size gets proportionally fewer, so the
    // characters keep their room (unless the CPI box was typed in).
    void OnSizeChanged();
    void OnOK() override;
    void OnSubscript();
    void OnSuperscript();
    void OnUnderline();

    DECLARE_MESSAGE_MAP()
};
