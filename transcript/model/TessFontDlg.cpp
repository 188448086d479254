/*
 * Extends the common font dialog with sub- and superscript, an underline style and a
 * characters-per-inch box. The caller sets the public members before the dialog opens,
 * OnInitDialog puts them into the controls, and OnOK reads the pitch and underline style back; the
 * script switches are updated at each click. While the dialog is open, a new font size rescales
 * the pitch from the values it opened with. That stops once the box's text differs from what the
 * dialog last wrote there.
 */
#include "model/TessFontDlg.h"

#include <QComboBox>

#include <cmath>
#include <cstdlib>

namespace {

// The size the size box names, in points; 0 when it names none.
double PointsOf(const CString& strSize)
{
    // The whole trimmed text must be a number: " 12 " gives 12, while "12pt", an empty box and
    // 1639 give 0.
    CString text = strSize;
    text.Trim();
    char* end = nullptr;
    const double points = std::strtod(text.GetString(), &end);
    return !text.IsEmpty() && end != nullptr && *end == '\0' && points > 0 && points <= 1638 ? points : 0.0;
}

// The typed-in test compares the box with text made here, so text the dialog puts into the CPI box
// must come from this function.
CString CpiText(double dCPI)
{
    CString text;
    text.Format("%3.1f", dCPI);
    return text;
}

CDialogTemplate TessFontTemplate()
{
    // The effects group is wide enough for a second column: sub- and superscript.
    CDialogTemplate t("Font", 250, 146);
    AfxAddFontDialogControls(t, 124)
        .CheckBox("Su&bscript", CTessFontDlg::IDC_SUBSCRIPT, 67, 48, 60, 10)
        .CheckBox("Su&perscript", CTessFontDlg::IDC_SUPERSCRIPT, 67, 60, 60, 10)
        .LText("U&nderline Style", 1094, 136, 40, 75, 9)
        .ComboBox(CTessFontDlg::IDC_UNDERLINE_STYLE, 136, 50, 75, 60, CBS_DROPDOWNLIST | WS_TABSTOP)
        .LText("CP&I", 1095, 136, 68, 40, 9)
        .Edit(CTessFontDlg::IDC_CPI, 136, 78, 40, 12, WS_TABSTOP);
    return t;
}

// Ties the template to IDD, the number the constructor puts into m_cf.nTemplateID.
const CDialogTemplateRegistration g_tessFontDlg(CTessFontDlg::IDD, TessFontTemplate());

// The order carries meaning: index + 1 is the style number kept in m_nUnderlineStyle.
const char* const kUnderlineStyles[] = {"Solid", "Dotted", "Double"};

}  // namespace

BEGIN_MESSAGE_MAP(CTessFontDlg, CFontDialog)
ON_BN_CLICKED(CTessFontDlg::IDC_SUBSCRIPT, &CTessFontDlg::OnSubscript)
ON_BN_CLICKED(CTessFontDlg::IDC_SUPERSCRIPT, &CTessFontDlg::OnSuperscript)
ON_BN_CLICKED(AFX_IDC_FONT_UNDERLINE, &CTessFontDlg::OnUnderline)
END_MESSAGE_MAP()

CTessFontDlg::CTessFontDlg(LOGFONT* lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CFontDialog(lplfInitial, dwFlags, pdcPrinter, pParentWnd)
{
    // Without this flag the common dialog disregards nTemplateID; the caller's flags are kept.
    m_cf.Flags |= CF_ENABLETEMPLATE;
    m_cf.nTemplateID = IDD;
}

BOOL CTessFontDlg::OnInitDialog()
{
    CFontDialog::OnInitDialog();
    // These starting values and m_dInitialPoints must be in place before the size box is
    // connected, because OnSizeChanged computes from them.
    m_dInitialCPI = m_dFollowedCPI = m_dCPI;
    m_strFollowedCPI = CpiText(m_dCPI);
    SetDlgItemText(IDC_CPI, m_strFollowedCPI);
    CString size;
    GetDlgItemText(AFX_IDC_FONT_SIZE, size);
    m_dInitialPoints = PointsOf(size);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(AFX_IDC_FONT_SIZE)->GetWidget()))
    {
        // The dialog's widget is the context object, so the connection ends with it. One change
        // may raise both signals; the second run arrives at the same pitch.
        QObject::connect(combo, &QComboBox::currentTextChanged, GetWidget(), [this] { OnSizeChanged(); });
        QObject::connect(combo, &QComboBox::editTextChanged, GetWidget(), [this] { OnSizeChanged(); });
    }
    // The two effects exclude each other; if the caller set both, subscript wins.
    if (m_bSubscript && m_bSuperscript)
        m_bSuperscript = 0;
    CheckDlgButton(IDC_SUBSCRIPT, m_bSubscript ? 1 : 0);
    CheckDlgButton(IDC_SUPERSCRIPT, m_bSuperscript ? 1 : 0);
    CheckDlgButton(AFX_IDC_FONT_UNDERLINE, m_nUnderlineStyle ? 1 : 0);
    auto* styles = static_cast<CComboBox*>(GetDlgItem(IDC_UNDERLINE_STYLE));
    for (const char* s : kUnderlineStyles)
        styles->AddString(s);
    // Styles 1, 2 and 3 select entries 0, 1 and 2; other values, 0 included, show Solid.
    styles->SetCurSel(m_nUnderlineStyle == 2 ? 1 : m_nUnderlineStyle == 3 ? 2 : 0);
    styles->EnableWindow(m_nUnderlineStyle ? TRUE : FALSE);
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    return TRUE;
}

void CTessFontDlg::OnSizeChanged()
{
    CString cpi, size;
    GetDlgItemText(IDC_CPI, cpi);
    GetDlgItemText(AFX_IDC_FONT_SIZE, size);
    const double points = PointsOf(size);
    // A pitch the user typed stays; without a pitch (0: none) or a size there is nothing to follow.
    if (cpi != m_strFollowedCPI || m_dInitialCPI <= 0 || m_dInitialPoints <= 0 || points <= 0)
        return;
    // Scaling from the opening pair, not from the last result, keeps errors from adding up. Opened
    // with 10 at 12 points, 16 points gives 10 * 12 / 16 = 7.5, and going back to 12 gives 10
    // again.
    m_dFollowedCPI = m_dInitialCPI * m_dInitialPoints / points;
    m_strFollowedCPI = CpiText(m_dFollowedCPI);
    SetDlgItemText(IDC_CPI, m_strFollowedCPI);
}

void CTessFontDlg::OnSubscript()
{
    // Unchecking the other box has to go along with clearing its member, since the members are
    // what the caller reads.
    m_bSubscript = IsDlgButtonChecked(IDC_SUBSCRIPT) ? 1 : 0;
    if (m_bSubscript && IsDlgButtonChecked(IDC_SUPERSCRIPT))
    {
        CheckDlgButton(IDC_SUPERSCRIPT, 0);
        m_bSuperscript = 0;
    }
}

void CTessFontDlg::OnSuperscript()
{
    m_bSuperscript = IsDlgButtonChecked(IDC_SUPERSCRIPT) ? 1 : 0;
    if (m_bSuperscript && IsDlgButtonChecked(IDC_SUBSCRIPT))
    {
        CheckDlgButton(IDC_SUBSCRIPT, 0);
        m_bSubscript = 0;
    }
}

void CTessFontDlg::OnUnderline()
{
    GetDlgItem(IDC_UNDERLINE_STYLE)->EnableWindow(IsDlgButtonChecked(AFX_IDC_FONT_UNDERLINE) ? TRUE : FALSE);
}

// If 10 per inch at 12 points follows the size to 14, the box shows 8.6 but m_dCPI gets 8.571.
// Typed text goes through atof, so text that is no number gives 0, meaning no pitch.
void CTessFontDlg::OnOK()
{
    CString cpi;
    GetDlgItemText(IDC_CPI, cpi);
    // The pitch the size gave is kept exactly (the box shows it rounded).
    m_dCPI = cpi == m_strFollowedCPI ? m_dFollowedCPI : std::atof(cpi.GetString());
    // The style is taken from the list even when the underline box is clear, so a nonzero
    // m_nUnderlineStyle alone does not say that the text is underlined.
    CString style;
    GetDlgItemText(IDC_UNDERLINE_STYLE, style);
    for (int i = 0; i < 3; ++i)
        if (style == kUnderlineStyles[i])
            m_nUnderlineStyle = i + 1;
    CFontDialog::OnOK();
}
