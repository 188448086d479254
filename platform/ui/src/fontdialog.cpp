/*
 * Runs the font-choice dialog: lays out its template, fills the controls from a LOGFONT, previews
 * changes and writes the choice back on OK. The constructor copies the caller's font into m_lf,
 * DoModal settles the template, and OnInitDialog fills the controls and connects them to
 * ShowSample. OnOK validates the text before changing m_lf and m_cf, which the getters then read.
 * The face and size first shown are remembered, so leaving them alone preserves the original
 * values even where the display differs from them.
 */
#include "ui/fontdialog.h"
#include "ui/font.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>

#include <cmath>
#include <cstdlib>

namespace {

struct NamedColor
{
    const char* name;
    COLORREF color;
};

// OnInitDialog finds the entry by exact color value, while OnOK finds it by name, so both must
// stay unique.
const NamedColor kColors[] = {
    {"Black", RGB(0, 0, 0)},         {"Maroon", RGB(128, 0, 0)},     {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},     {"Navy", RGB(0, 0, 128)},       {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},      {"Gray", RGB(128, 128, 128)},   {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},         {"Lime", RGB(0, 255, 0)},       {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},        {"Fuchsia", RGB(255, 0, 255)},  {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};
// Deliberately not a name in kColors: OnOK finds no match for it and so keeps the caller's color.
constexpr const char* kCustomColor = "Custom";

// The position is a code: 1 adds italic and 2 adds bold, making 3 both. OnInitDialog, ShowSample
// and OnOK rely on it, so the order must not change and the style list must stay unsorted.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// Suggestions only; the size box also accepts typed values.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

CDialogTemplate FontDialogTemplate()
{
    CDialogTemplate t("Font", 250, 146);
    AfxAddFontDialogControls(t);
    return t;
}

// Built during static initialization, so the template functions must not depend on globals of
// other source files being ready.
const CDialogTemplateRegistration g_fontDialog(AFX_IDD_FONTDIALOG, FontDialogTemplate());

// Sizes within 0.05 of a whole number lose their decimal: 11.98 becomes "12", while 10.5 stays
// "10.5".
CString SizeText(double points)
{
    CString s;
    if (std::fabs(points - std::round(points)) < 0.05)
        s.Format("%d", static_cast<int>(std::lround(points)));
    else
        s.Format("%.1f", points);
    return s;
}

// The sample drawn in the font the controls describe (a size that is no number leaves it).
void ShowSample(CWnd& dlg, int nDpi)
{
    CWnd* sample = dlg.GetDlgItem(AFX_IDC_FONT_SAMPLE);
    auto* styles = static_cast<CComboBox*>(dlg.GetDlgItem(AFX_IDC_FONT_STYLE));
    if (sample == nullptr || sample->GetWidget() == nullptr || styles == nullptr)
        return;
    CString face, size;
    dlg.GetDlgItemText(AFX_IDC_FONT_FACE, face);
    dlg.GetDlgItemText(AFX_IDC_FONT_SIZE, size);
    char* end = nullptr;
    const double points = std::strtod(size.Trim().GetString(), &end);
    // The whole text must be a number, so "12pt" is refused. Empty text yields 0 and fails the
    // positive test, which is written negated so that NaN fails as well. The limit of 200 applies
    // to the preview alone; OnOK accepts larger sizes, for which the sample keeps its last font.
    if (end == nullptr || *end != '\0' || !(points > 0) || points > 200)
        return;
    LOGFONT lf{};
    AfxSetLogFontFaceName(lf, face.Trim());
    lf.lfHeight = -static_cast<LONG>(std::lround(points * nDpi / 72.0));
    // With nothing selected the index is negative, which falls through to regular.
    const int style = styles->GetCurSel();
    lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style == 1 || style == 3 ? 1 : 0;
    lf.lfStrikeOut = dlg.IsDlgButtonChecked(AFX_IDC_FONT_STRIKEOUT) ? 1 : 0;
    lf.lfUnderline = dlg.IsDlgButtonChecked(AFX_IDC_FONT_UNDERLINE) ? 1 : 0;
    sample->GetWidget()->setFont(AfxQFontFromLogFont(lf));
}

}  // namespace

// Returns the same template, so a caller can append its own controls to the chain.
CDialogTemplate& AfxAddFontDialogControls(CDialogTemplate& t, int nEffectsWidth)
{
    // The sample box starts 5 units after the Effects group and moves with its width: a width of
    // 98 puts it at 110, in line with the style list. The other controls stay where they are.
    const int right = 7 + nEffectsWidth + 5;
    return t.LText("&Font:", 1088, 7, 7, 98, 9)
        .ComboBox(AFX_IDC_FONT_FACE, 7, 17, 98, 80, CBS_DROPDOWN | CBS_SORT | WS_TABSTOP)
        .LText("Font st&yle:", 1089, 110, 7, 64, 9)
        .ComboBox(AFX_IDC_FONT_STYLE, 110, 17, 64, 80, CBS_DROPDOWNLIST | WS_TABSTOP)
        .LText("&Size:", 1090, 179, 7, 32, 9)
        .ComboBox(AFX_IDC_FONT_SIZE, 179, 17, 32, 80, CBS_DROPDOWN | WS_TABSTOP)
        .DefPushButton("OK", IDOK, 218, 17, 28, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 218, 34, 28, 14, WS_GROUP)
        .GroupBox("Effects", 1072, 7, 36, nEffectsWidth, 72, WS_GROUP)
        .CheckBox("Strik&eout", AFX_IDC_FONT_STRIKEOUT, 13, 48, 49, 10, WS_TABSTOP | WS_GROUP)
        .CheckBox("&Underline", AFX_IDC_FONT_UNDERLINE, 13, 60, 51, 10)
        .LText("&Color:", 1091, 13, 74, 30, 9)
        .ComboBox(AFX_IDC_FONT_COLOR, 13, 84, 82, 100, CBS_DROPDOWNLIST | WS_TABSTOP)
        .GroupBox("Sample", 1073, right, 96, 101, 43, WS_GROUP)
        .LText("AaBbYyZz", AFX_IDC_FONT_SAMPLE, right + 8, 111, 84, 20);
}

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog(0, pParentWnd) {}

CFontDialog::CFontDialog(LOGFONT* lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(AFX_IDD_FONTDIALOG, pParentWnd), m_lf{}
{
    m_cf.Flags = dwFlags | (lplfInitial ? CF_INITTOLOGFONTSTRUCT : 0);
    m_cf.hDC = pdcPrinter;
    // Points at the dialog's own copy, so the caller's LOGFONT is not written; the result is
    // fetched with GetCurrentFont.
    m_cf.lpLogFont = &m_lf;
    if (lplfInitial)
        m_lf = *lplfInitial;
    else
    {
        // The default is 10 points: -13 at 96 pixels per inch.
        m_lf.lfHeight = -MulDiv(10, ScreenDpiY(), 72);
        m_lf.lfWeight = FW_NORMAL;
    }
}

int CFontDialog::ScreenDpiY()
{
    CDC screen;
    // Kept at 1 or more because OnInitDialog divides by it.
    return std::max(1, screen.GetDeviceCaps(LOGPIXELSY));
}

INT_PTR CFontDialog::DoModal()
{
    // Chosen here rather than in the constructor so that changes to m_cf made in between count. A
    // custom template needs both the flag and a nonzero id.
    m_nIDTemplate = (m_cf.Flags & CF_ENABLETEMPLATE) && m_cf.nTemplateID ? m_cf.nTemplateID : AFX_IDD_FONTDIALOG;
    return CCommonDialog::DoModal();
}

BOOL CFontDialog::OnInitDialog()
{
    CCommonDialog::OnInitDialog();
    auto* face = static_cast<CComboBox*>(GetDlgItem(AFX_IDC_FONT_FACE));
    auto* style = static_cast<CComboBox*>(GetDlgItem(AFX_IDC_FONT_STYLE));
    auto* size = static_cast<CComboBox*>(GetDlgItem(AFX_IDC_FONT_SIZE));
    auto* color = static_cast<CComboBox*>(GetDlgItem(AFX_IDC_FONT_COLOR));

    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        face->AddString(FromQt(family));
    m_strInitialFace = AfxLogFontFaceName(m_lf);
    m_strShownFace = m_strInitialFace;
    const CString twin = AfxInstalledFontFace(m_strInitialFace);
    if (!families.contains(ToQt(m_strInitialFace), Qt::CaseInsensitive) && twin != m_strInitialFace)
        m_strShownFace = twin;
    face->SetWindowText(m_strShownFace);

    for (const char* s : kStyles)
        style->AddString(s);
    // Semibold and heavier count as bold here, and OnOK then stores plain FW_BOLD for them.
    style->SetCurSel((m_lf.lfItalic ? 1 : 0) + (m_lf.lfWeight >= FW_SEMIBOLD ? 2 : 0));

    for (int points : kSizes)
        size->AddString(SizeText(points));
    // Whole points, as the height was made from them (10 points: 13 pixels at 96 per inch).
    const double points = std::max(1L, std::lround(std::abs(m_lf.lfHeight) * 72.0 / ScreenDpiY()));
    // Remembered because the rounding loses detail. At 96 per inch a height of -14 is 10.5 points
    // and shows as 11, which would convert back to -15; OnOK compares against this text to avoid
    // that.
    m_strShownSize = SizeText(points);
    size->SetWindowText(m_strShownSize);

    CheckDlgButton(AFX_IDC_FONT_STRIKEOUT, m_lf.lfStrikeOut ? 1 : 0);
    CheckDlgButton(AFX_IDC_FONT_UNDERLINE, m_lf.lfUnderline ? 1 : 0);
    int sel = -1;
    for (size_t i = 0; i < std::size(kColors); ++i)
    {
        color->AddString(kColors[i].name);
        if (kColors[i].color == m_cf.rgbColors)
            sel = static_cast<int>(i);
    }
    // The extra entry exists only when the current color is not in the table.
    if (sel < 0)
        sel = color->AddString(kCustomColor);
    color->SetCurSel(sel);
    // The controls are disabled, not removed, so OnOK still reads them and the initial effects and
    // color carry through.
    if (!(m_cf.Flags & CF_EFFECTS))
        for (int id : {AFX_IDC_FONT_STRIKEOUT, AFX_IDC_FONT_UNDERLINE, AFX_IDC_FONT_COLOR})
            GetDlgItem(id)->EnableWindow(FALSE);

    // The sample follows every change of the face, style, size and effects.
    const int dpi = ScreenDpiY();
    QWidget* dlgWidget = GetWidget();
    // Captures this, so the connections below use the dialog's widget as context: Qt drops them
    // when that widget is destroyed.
    auto follow = [this, dpi] { ShowSample(*this, dpi); };
    for (int id : {AFX_IDC_FONT_FACE, AFX_IDC_FONT_SIZE, AFX_IDC_FONT_STYLE})
        if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)->GetWidget())) {
            // One edit may raise both signals. That is harmless, since ShowSample rebuilds the
            // font from the controls each time.
            QObject::connect(combo, &QComboBox::currentTextChanged, dlgWidget, follow);
            QObject::connect(combo, &QComboBox::editTextChanged, dlgWidget, follow);
        }
    for (int id : {AFX_IDC_FONT_STRIKEOUT, AFX_IDC_FONT_UNDERLINE})
        if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(id)->GetWidget()))
            QObject::connect(box, &QAbstractButton::toggled, dlgWidget, follow);
    // The controls were filled before the connections existed, so the first preview has to be
    // drawn explicitly.
    follow();
    return TRUE;
}

// Both checks come before the first write to m_lf. A refusal shows a message and returns without
// calling the base class, leaving the stored font as it was.
void CFontDialog::OnOK()
{
    CString faceText, sizeText;
    GetDlgItemText(AFX_IDC_FONT_FACE, faceText);
    GetDlgItemText(AFX_IDC_FONT_SIZE, sizeText);
    faceText.Trim();
    sizeText.Trim();
    char* end = nullptr;
    const double points = std::strtod(sizeText.GetString(), &end);
    if (sizeText.IsEmpty() || end == nullptr || *end != '\0' || !(points > 0) || points > 1638)
    {
        AfxMessageBox("Size must be a number.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A face left as shown counts as known even if it is not installed, so CF_FORCEFONTEXIST does
    // not reject the font the dialog was opened with. Without that flag any name that is not empty
    // passes.
    const bool shownFace = !m_strShownFace.IsEmpty() && faceText.CompareNoCase(m_strShownFace) == 0;
    const bool known = shownFace || QFontDatabase::families().contains(ToQt(faceText), Qt::CaseInsensitive);
    if (faceText.IsEmpty() || ((m_cf.Flags & CF_FORCEFONTEXIST) && !known))
    {
        AfxMessageBox("There is no font with that name.\nChoose a font from the list of fonts.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int styleSel = static_cast<CComboBox*>(GetDlgItem(AFX_IDC_FONT_STYLE))->GetCurSel();
    AfxSetLogFontFaceName(m_lf, shownFace ? m_strInitialFace : faceText);
    // An unchanged size keeps the height it came with.
    if (sizeText != m_strShownSize || m_lf.lfHeight == 0)
        m_lf.lfHeight = -static_cast<LONG>(std::lround(points * ScreenDpiY() / 72.0));
    m_lf.lfWeight = styleSel >= 2 ? FW_BOLD : FW_NORMAL;
    m_lf.lfItalic = styleSel == 1 || styleSel == 3 ? 1 : 0;
    m_lf.lfStrikeOut = IsDlgButtonChecked(AFX_IDC_FONT_STRIKEOUT) ? 1 : 0;
    m_lf.lfUnderline = IsDlgButtonChecked(AFX_IDC_FONT_UNDERLINE) ? 1 : 0;
    // In tenths of a point, taken from the typed size rather than the pixel height: 10.5 gives
    // 105.
    m_cf.iPointSize = static_cast<int>(std::lround(points * 10));
    CString colorName;
    auto* color = static_cast<CComboBox*>(GetDlgItem(AFX_IDC_FONT_COLOR));
    if (color->GetCurSel() >= 0)
        color->GetLBText(color->GetCurSel(), colorName);
    // An empty name, left when nothing is selected, matches no entry, so rgbColors keeps its
    // value.
    for (const NamedColor& c : kColors)
        if (colorName == c.name)
            m_cf.rgbColors = c.color;
    CCommonDialog::OnOK();
}

// A null pointer is ignored. Until OnOK has succeeded this yields the initial font.
void CFontDialog::GetCurrentFont(LOGFONT* lplf) const
{
    if (lplf)
        *lplf = m_lf;
}

CString CFontDialog::GetFaceName() const
{
    return AfxLogFontFaceName(m_lf);
}

// In tenths of a point, as OnOK stores it.
int CFontDialog::GetSize() const
{
    return m_cf.iPointSize;
}
