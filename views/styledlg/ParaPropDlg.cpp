/*
 * Edits paragraph styles and moves their values between the document, a CTessParaProp and the
 * dialog fields. Margins, indents and tabs are twips in the style but hundredths of an inch in the
 * fields, so each crossing goes through the conversion helpers. CPickParaPropDlg lists the styles
 * in document order, so a row number doubles as a style id, and it gives CParaPropDlg a separate
 * CTessParaProp that it stores only after IDOK. Tab edits change that object at once, while
 * DefaultAll writes straight into the document and is not undone by cancelling.
 */
#include "ParaPropDlg.h"

#include "model/TranscriptDoc.h"

#include <cstdlib>

namespace {

const CDialogTemplate& ParaPropTemplate()
{
    // The static is built on the first call and lives until exit, so the returned reference stays
    // valid. WS_GROUP on Single and again on Center bounds the radio group that DDX_Radio reads.
    static const CDialogTemplate t =
        CDialogTemplate("Format Paragraph", 330, 214)
            .LText("&Name", -1, 7, 9, 40, 8)
            .Edit(IDC_PP_NAME, 50, 7, 140, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .GroupBox("Indents (inches)", -1, 7, 26, 183, 78)
            .LText("&Left Margin", -1, 14, 41, 60, 8)
            .OleControl(CRulerbox::kClassID, IDC_PP_LEFT_MARGIN, 100, 38, 80, 14)
            .LText("&Right Margin", -1, 14, 59, 60, 8)
            .OleControl(CRulerbox::kClassID, IDC_PP_RIGHT_MARGIN, 100, 56, 80, 14)
            .LText("&First Line Indent", -1, 14, 77, 80, 8)
            .OleControl(CRulerbox::kClassID, IDC_PP_INDENT, 100, 74, 80, 14)
            .CheckBox("Han&ging Indent", IDC_PP_HANGING, 100, 90, 80, 10, WS_TABSTOP)
            .GroupBox("Spacing", -1, 196, 26, 127, 40)
            .RadioButton("&Single", IDC_PP_SINGLE, 204, 39, 50, 10, WS_GROUP | WS_TABSTOP)
            .RadioButton("&Double", IDC_PP_DOUBLE, 204, 51, 50, 10)
            .CheckBox("&Center", IDC_PP_CENTER, 204, 74, 60, 10, WS_GROUP | WS_TABSTOP)
            .PushButton("&Font", IDC_PP_FONT, 270, 72, 53, 14)
            .LText("Style Change Text", -1, 7, 112, 80, 8)
            .Edit(IDC_PP_STYLE_CHANGE, 90, 110, 80, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .PushButton("B", IDC_PP_BOLD, 173, 110, 17, 13)
            .LText("Continuation Text", -1, 7, 130, 80, 8)
            .Edit(IDC_PP_CONTINUATION, 90, 128, 100, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .LText("Default Punctuation", -1, 7, 148, 80, 8)
            .Edit(IDC_PP_DEFAULT_PUNCT, 90, 146, 30, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .GroupBox("Tab Stops (inches)", -1, 196, 92, 127, 92)
            .OleControl(CRulerbox::kClassID, IDC_PP_TAB_POS, 203, 106, 56, 14)
            .PushButton("&Add  -->", IDC_PP_ADD_TAB, 203, 126, 56, 14)
            .PushButton("<-- D&elete", IDC_PP_DELETE_TAB, 203, 144, 56, 14)
            .ListBox(IDC_PP_TAB_LIST, 264, 106, 52, 72, WS_VSCROLL | WS_BORDER | WS_TABSTOP)
            .PushButton("Defa&ult", IDC_PP_DEFAULT, 7, 192, 60, 14)
            .DefPushButton("OK", IDOK, 209, 192, 54, 14)
            .PushButton("Cancel", IDCANCEL, 269, 192, 54, 14);
    return t;
}

const CDialogTemplate& PickParaPropTemplate()
{
    // The list has no LBS_SORT: its handlers use the selected row as a style id, which sorting
    // would break.
    static const CDialogTemplate t = CDialogTemplate("Select Paragraph Style", 196, 130)
                                         .ListBox(IDC_PP_STYLE_LIST, 7, 7, 120, 116,
                                                  WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY)
                                         .DefPushButton("OK", IDOK, 134, 7, 55, 14)
                                         .PushButton("Cancel", IDCANCEL, 134, 25, 55, 14)
                                         .PushButton("&Add Style", IDC_PP_ADD_STYLE, 134, 55, 55, 14)
                                         .PushButton("&Edit Style", IDC_PP_EDIT_STYLE, 134, 73, 55, 14)
                                         .PushButton("&Delete Style", IDC_PP_DELETE_STYLE, 134, 91, 55, 14);
    return t;
}

// Namespace-scope objects, so both templates are registered during static initialisation, before a
// dialog asks for its id.
const CDialogTemplateRegistration kParaPropRegistration(IDD_TESS_PARA_PROP, ParaPropTemplate());
const CDialogTemplateRegistration kPickRegistration(IDD_TESS_PICK_PARA_PROP, PickParaPropTemplate());

// Rounds halves away from zero, with the product held in 64 bits so that it cannot overflow. nDiv
// must be positive. For 7 * 144 / 10 the product 1008 plus 5 gives 1013, hence 101; for -7 the
// half is subtracted and the result is -101.
int RoundedMulDiv(int n, int nMul, int nDiv)
{
    const long long p = static_cast<long long>(n) * nMul;
    const long long half = nDiv / 2;
    return static_cast<int>(p >= 0 ? (p + half) / nDiv : (p - half) / nDiv);
}

// CPickParaPropDlg refuses to delete styles with these names. TessDeleteParaProp does not consult
// the list, so its callers must check first.
const char* const kBuiltInStyles[] = {"Answer", "Question", "Colloquy", "Paragraph", "Header",
                                      "Footer", "Index", "Index Title", "By", "Default"};

}  // namespace

// The Rulerbox exchanges a 16-bit value.
void DDX_TessInches(CDataExchange* pDX, CRulerbox& box, int& value)
{
    // Loading narrows the value to short, so hundredths have to stay within -32768 to 32767.
    if (pDX->m_bSaveAndValidate)
        value = box.GetInches();
    else
        box.SetInches(static_cast<short>(value));
}

// Wraps the whole text when it holds no marker, otherwise strips every marker, even one in the
// middle. "Q." becomes "{B}Q.{B}" and the next call gives "Q." back.
CString TessToggleBold(CString text)
{
    if (text.Find("{B}") < 0)
        return "{B}" + text + "{B}";
    text.Replace("{B}", "");
    return text;
}

void TessDeleteParaProp(CTranscriptDoc* pDoc, short nID)
{
    CDocPosition first(0, 0, 0);
    // The id must be read before the deletion, because later ids shift. A first line that uses the
    // doomed style is moved to style 2 so that it does not refer to a removed entry.
    const short lineID = pDoc->GetLineParaPropID(first);
    if (lineID == nID)
        pDoc->SetParagraphStyle(first, 2, true);
    // With style 10 deleted, a first line on style 12 is set to 11, while one on style 5 needs no
    // correction.
    pDoc->DeleteParaProp(nID);
    // The line keeps its style: ids above the deleted one move down with the array.
    if (lineID > nID)
        pDoc->SetParaPropID(first, static_cast<short>(lineID - 1));
}

// One inch is 100 hundredths or 1440 twips, so 125 becomes 1800. A value that starts in hundredths
// survives the trip to twips and back, but not the reverse: 100 twips shows as 7 and returns as
// 101.
int TessHundredthsToTwips(int nHundredths) { return RoundedMulDiv(nHundredths, 144, 10); }
int TessTwipsToHundredths(int nTwips) { return RoundedMulDiv(nTwips, 10, 144); }

// Produces the list form that TessParseTabText reads back: 720 twips is 50 hundredths and gives
// 0.50 with a leading space and a closing inch mark.
CString TessTabText(int nTwips)
{
    const int h = TessTwipsToHundredths(nTwips);
    CString s;
    s.Format("%2d.%02d\"", h / 100, h % 100);
    return s;
}

// Relies on strtol skipping leading spaces and stopping at the inch mark, so 1.25 yields 1 * 100 +
// 25 = 125. The fraction must have two digits, as TessTabText writes it, since 1.5 would be read
// as 105. Text without a dot counts as whole inches.
int TessParseTabText(const CString& strText)
{
    const int dot = strText.Find('.');
    const CString whole = dot < 0 ? strText : strText.Left(dot);
    const CString frac = dot < 0 ? CString() : strText.Mid(dot + 1);
    return static_cast<int>(std::strtol(whole, nullptr, 10) * 100 + std::strtol(frac, nullptr, 10));
}

// The comparison is exact and case-sensitive, so "default" does not count as built in.
bool TessIsBuiltInStyleName(const CString& strName)
{
    for (const char* name : kBuiltInStyles)
        if (strName == name)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CParaPropDlg, CDialog)
    ON_BN_CLICKED(IDC_PP_ADD_TAB, &CParaPropDlg::OnBtnAddTab)
    ON_BN_CLICKED(IDC_PP_DELETE_TAB, &CParaPropDlg::OnBtnDeleteTab)
    ON_BN_CLICKED(IDC_PP_FONT, &CParaPropDlg::OnBtnFont)
    ON_BN_CLICKED(IDC_PP_DEFAULT, &CParaPropDlg::OnButtonDefault)
    ON_BN_CLICKED(IDC_PP_BOLD, &CParaPropDlg::OnBnClickedButtonBold)
END_MESSAGE_MAP()

CParaPropDlg::CParaPropDlg(CTessParaProp& prop, CTranscriptDoc* pDoc, CWnd* pParent)
    : CDialog(IDD_TESS_PARA_PROP, pParent), m_bCenter(0), m_nIndent(0), m_nLeftMargin(0), m_nRightMargin(0),
      m_nTabPos(0), m_bHangingIndent(0), m_nSpacing(0), m_nFontID(255), m_bEditName(1), m_pParaProp(&prop),
      m_pDoc(pDoc)
{
}

void CParaPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The controls have to be attached before the DDX_TessInches calls below, which work on the
    // Rulerbox objects rather than on control ids.
    DDX_Control(pDX, IDC_PP_DEFAULT, m_btnDefault);
    DDX_Control(pDX, IDC_PP_TAB_LIST, m_lstTabs);
    DDX_Control(pDX, IDC_PP_NAME, m_edtName);
    DDX_Control(pDX, IDC_PP_LEFT_MARGIN, m_rbLeft);
    DDX_Control(pDX, IDC_PP_RIGHT_MARGIN, m_rbRight);
    DDX_Control(pDX, IDC_PP_INDENT, m_rbIndent);
    DDX_Control(pDX, IDC_PP_TAB_POS, m_rbTabPos);
    DDX_Text(pDX, IDC_PP_NAME, m_strName);
    DDX_Check(pDX, IDC_PP_CENTER, m_bCenter);
    DDX_TessInches(pDX, m_rbIndent, m_nIndent);
    DDX_TessInches(pDX, m_rbLeft, m_nLeftMargin);
    DDX_TessInches(pDX, m_rbRight, m_nRightMargin);
    DDX_TessInches(pDX, m_rbTabPos, m_nTabPos);
    DDX_Text(pDX, IDC_PP_STYLE_CHANGE, m_strStyleChangeText);
    // Each DDV call must directly follow the DDX call of its field, so that a failure returns the
    // focus there. The bold markers count towards the limit: a pair takes 6 of the 25 characters
    // and leaves 19 for the text.
    DDV_MaxChars(pDX, m_strStyleChangeText, 25);
    DDX_Text(pDX, IDC_PP_CONTINUATION, m_strContinuationText);
    DDV_MaxChars(pDX, m_strContinuationText, 25);
    DDX_Text(pDX, IDC_PP_DEFAULT_PUNCT, m_strDefaultPunctText);
    DDV_MaxChars(pDX, m_strDefaultPunctText, 3);
    DDX_Check(pDX, IDC_PP_HANGING, m_bHangingIndent);
    // Holds the index of the chosen button, 0 for single and 1 for double, which is one less than
    // the style's spacing value.
    DDX_Radio(pDX, IDC_PP_SINGLE, m_nSpacing);
}

BOOL CParaPropDlg::OnInitDialog()
{
    // The members are filled before CDialog::OnInitDialog, because that call transfers them to the
    // controls. Work on the controls themselves has to wait until after it, when they are
    // attached.
    const CTessParaProp& p = *m_pParaProp;
    m_strName = p.GetName();
    m_nLeftMargin = TessTwipsToHundredths(p.GetLeftMargin());
    m_nRightMargin = TessTwipsToHundredths(p.GetRightMargin());
    const int indent = p.GetFirstLineIndent();  // 0 for a centred style
    // The sign of the stored indent is split off into the hanging check box: -360 twips shows as
    // 25 hundredths with the box ticked.
    m_nIndent = TessTwipsToHundredths(std::abs(indent));
    m_bHangingIndent = indent < 0 ? 1 : 0;
    // A spacing outside 1 to 2 is shown as single, and OnOk would then store it as 1.
    m_nSpacing = p.GetSpacing() >= 1 && p.GetSpacing() <= 2 ? p.GetSpacing() - 1 : 0;
    m_bCenter = p.GetJustify() == CTessParaProp::JustifyCenter ? 1 : 0;
    m_strStyleChangeText = p.GetStyleChangeText(1);
    m_strContinuationText = p.GetContinuationText();
    m_strDefaultPunctText = p.GetDefaultPunctText();
    CDialog::OnInitDialog();
    if (!m_bEditName)
    {
        m_edtName.SetReadOnly(TRUE);
        m_edtName.ModifyStyle(WS_TABSTOP, 0);
    }
    UpdateTabList();
    // The caption follows the name test in OnButtonDefault, where this style spreads its values
    // instead of fetching them.
    if (p.GetName() == "Default")
        m_btnDefault.SetWindowText("Defa&ult All");
    return TRUE;
}

// Rows are added in tab index order, and OnBtnDeleteTab depends on that when it passes the
// selected row to RemoveTab.
void CParaPropDlg::UpdateTabList()
{
    m_lstTabs.ResetContent();
    for (int i = 0; i < m_pParaProp->GetNumTabs(); ++i)
        m_lstTabs.AddString(TessTabText(m_pParaProp->GetTab(i)));
}

void CParaPropDlg::OnBnClickedButtonBold()
{
    UpdateData(TRUE);
    m_strStyleChangeText = TessToggleBold(m_strStyleChangeText);
    UpdateData(FALSE);
}

// Changes the caller's CTessParaProp immediately, without waiting for OnOk, so a caller that wants
// cancelling to discard tab edits must pass a copy.
void CParaPropDlg::OnBtnAddTab()
{
    if (!UpdateData(TRUE))
        return;
    m_pParaProp->SetTab(TessHundredthsToTwips(m_nTabPos));
    UpdateTabList();
    // The other fields were read by UpdateData(TRUE) above, so writing everything back resets the
    // tab position without losing typed text.
    m_nTabPos = 0;
    UpdateData(FALSE);
}

void CParaPropDlg::OnBtnDeleteTab()
{
    const int sel = m_lstTabs.GetCurSel();
    if (sel < 0 || sel >= m_pParaProp->GetNumTabs())
        return;
    m_pParaProp->RemoveTab(sel);
    UpdateTabList();
}

void CParaPropDlg::OnBtnFont()
{
    CString title;
    title.Format("(%s) Font", static_cast<LPCTSTR>(m_strName));
    // The choice is only held here until OnOk or DefaultAll applies it. The value 255 means that
    // both leave fonts alone.
    m_nFontID = m_pDoc->GetNewFont(m_pParaProp->GetFontID(), this, title);
}

void CParaPropDlg::OnOk()
{
    if (!UpdateData(TRUE))
        return;
    CTessParaProp& p = *m_pParaProp;
    p.SetName(m_strName);
    p.SetLeftMargin(TessHundredthsToTwips(m_nLeftMargin));
    p.SetRightMargin(TessHundredthsToTwips(m_nRightMargin));
    // Puts the sign back that OnInitDialog removed: 25 with the hanging box ticked is stored as
    // -360 twips.
    p.SetFirstLineIndent(TessHundredthsToTwips(m_bHangingIndent ? -m_nIndent : m_nIndent));
    p.SetSpacing(m_nSpacing + 1);
    p.SetJustify(m_bCenter ? CTessParaProp::JustifyCenter : CTessParaProp::JustifyLeft);
    if (m_nFontID != 255 && m_nFontID != p.GetFontID())
    {
        // A style already in the document also has its font changed there, under the id found by
        // name. An id below 0 skips that step and only the CTessParaProp receives the font.
        const short id = m_pDoc->GetParaPropID(p.GetName());
        if (id >= 0)
            m_pDoc->ChangeParagraphDefaultFont(id, m_nFontID, 0);
        p.SetFontID(m_nFontID);
    }
    p.SetStyleChangeText(m_strStyleChangeText);
    p.SetContinuationText(m_strContinuationText);
    p.SetDefaultPunctText(m_strDefaultPunctText);
    EndDialog(IDOK);
}

void CParaPropDlg::OnButtonDefault()
{
    if (m_pParaProp->GetName() == "Default")
    {
        DefaultAll();
        return;
    }
    // The name is compared again after the lookup, so values are taken only from a style really
    // called "Default".
    const short id = m_pDoc->GetParaPropID("Default");
    if (id < 0 || m_pDoc->GetParaProp(id).GetName() != "Default")
        return;
    const CTessParaProp def = m_pDoc->GetParaProp(id);
    // Reads the fields first so that typed values the default does not replace survive the
    // UpdateData(FALSE) at the end.
    UpdateData(TRUE);
    // Zero or empty in the default style means "not set" and keeps the current value. Centring and
    // font have no such state and are always taken over. Name, spacing and default punctuation are
    // not copied.
    if (def.GetLeftMargin() > 0)
        m_nLeftMargin = TessTwipsToHundredths(def.GetLeftMargin());
    if (def.GetRightMargin() > 0)
        m_nRightMargin = TessTwipsToHundredths(def.GetRightMargin());
    if (def.GetFirstLineIndent() != 0)
    {
        m_nIndent = TessTwipsToHundredths(std::abs(def.GetFirstLineIndent()));
        m_bHangingIndent = def.GetFirstLineIndent() < 0 ? 1 : 0;
    }
    m_bCenter = def.GetJustify() == CTessParaProp::JustifyCenter ? 1 : 0;
    m_nFontID = def.GetFontID();
    if (!def.GetStyleChangeText(1).IsEmpty())
        m_strStyleChangeText = def.GetStyleChangeText(1);
    if (!def.GetContinuationText().IsEmpty())
        m_strContinuationText = def.GetContinuationText();
    if (def.GetNumTabs() > 0)
    {
        // Tabs are replaced as a set, not merged, and copied in exact twips. They go directly into
        // the style because the list box is rebuilt from it.
        m_pParaProp->ResetTabs();
        for (int i = 0; i < def.GetNumTabs(); ++i)
            m_pParaProp->SetTab(def.GetTab(i));
        UpdateTabList();
    }
    UpdateData(FALSE);
}

// Applies what the dialog shows now, including edits not yet saved to the default style, to every
// style not named "Default".
void CParaPropDlg::DefaultAll()
{
    if (AfxMessageBox("This will change values for all other paragraph types.\nDo you want to continue?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Validation comes before the loop, so a rejected field leaves all styles unchanged.
    if (!UpdateData(TRUE))
        return;
    for (short i = 0; i < m_pDoc->GetNumParaProps(); ++i)
    {
        // Works on a copy that SetParaProp stores at the end of the pass, so each change has to be
        // made on p to last.
        CTessParaProp p = m_pDoc->GetParaProp(i);
        if (p.GetName() == "Default")
            continue;
        // As in OnButtonDefault, zero or empty leaves the target's own value: a left margin of 0
        // changes nothing, while 100 sets 1440 twips everywhere.
        if (m_nLeftMargin > 0)
            p.SetLeftMargin(TessHundredthsToTwips(m_nLeftMargin));
        if (m_nRightMargin > 0)
            p.SetRightMargin(TessHundredthsToTwips(m_nRightMargin));
        if (m_nIndent != 0)
            p.SetFirstLineIndent(TessHundredthsToTwips(m_bHangingIndent ? -m_nIndent : m_nIndent));
        p.SetJustify(m_bCenter ? CTessParaProp::JustifyCenter : CTessParaProp::JustifyLeft);
        if (m_nFontID != 255 && m_nFontID != p.GetFontID())
        {
            m_pDoc->ChangeParagraphDefaultFont(i, m_nFontID, 0);
            // Needed besides the document call above, because storing p below would otherwise put
            // the old font id back.
            p.SetFontID(m_nFontID);
        }
        if (!m_strStyleChangeText.IsEmpty())
            p.SetStyleChangeText(m_strStyleChangeText);
        if (!m_strContinuationText.IsEmpty())
            p.SetContinuationText(m_strContinuationText);
        if (m_lstTabs.GetCount() > 0)
        {
            p.ResetTabs();
            for (int t = 0; t < m_lstTabs.GetCount(); ++t)
            {
                CString text;
                m_lstTabs.GetText(t, text);
                // Tabs come from the list text and are therefore rounded to hundredths: a tab at
                // 725 twips is listed as 0.50 and arrives here as 720.
                p.SetTab(TessHundredthsToTwips(TessParseTabText(text)));
            }
        }
        p.SetModifiedTime(CTime32::GetTickCount());
        m_pDoc->SetParaProp(i, p);
    }
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPickParaPropDlg, CDialog)
    ON_BN_CLICKED(IDC_PP_ADD_STYLE, &CPickParaPropDlg::OnBtnAddParaprop)
    ON_BN_CLICKED(IDC_PP_EDIT_STYLE, &CPickParaPropDlg::OnBtnEditParaprop)
    ON_BN_CLICKED(IDC_PP_DELETE_STYLE, &CPickParaPropDlg::OnBtnDeleteParaprop)
END_MESSAGE_MAP()

CPickParaPropDlg::CPickParaPropDlg(CTranscriptDoc* pDoc, CWnd* pParent, int bEditMode)
    : CDialog(IDD_TESS_PICK_PARA_PROP, pParent), m_nParaPropNum(0), m_bEditMode(bEditMode), m_pDoc(pDoc),
      m_bMajorChange(0)
{
}

void CPickParaPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_PP_ADD_STYLE, m_btnAdd);
    DDX_Control(pDX, IDC_PP_EDIT_STYLE, m_btnEdit);
    DDX_Control(pDX, IDC_PP_DELETE_STYLE, m_btnDelete);
    DDX_Control(pDX, IDC_PP_STYLE_LIST, m_lstStyles);
    DDX_LBString(pDX, IDC_PP_STYLE_LIST, m_strStyle);
}

// Clears the selection as well, so callers that want a row selected must set it afterwards.
void CPickParaPropDlg::UpdateStyleList()
{
    m_lstStyles.ResetContent();
    for (short i = 0; i < m_pDoc->GetNumParaProps(); ++i)
        m_lstStyles.AddString(m_pDoc->GetParaProp(i).GetName());
}

BOOL CPickParaPropDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateStyleList();
    // An id outside the document's range falls back to row 2, the same style TessDeleteParaProp
    // uses as replacement.
    m_lstStyles.SetCurSel(m_nParaPropNum >= 0 && m_nParaPropNum < m_pDoc->GetNumParaProps() ? m_nParaPropNum : 2);
    // Edit mode turns the picker into a manager: add, edit and delete appear, Cancel goes away and
    // OK reads Close, since changes are stored as they are made.
    const BOOL manage = m_bEditMode != 0;
    for (CButton* b : {&m_btnAdd, &m_btnEdit, &m_btnDelete})
    {
        b->EnableWindow(manage);
        b->ShowWindow(manage ? SW_SHOW : SW_HIDE);
    }
    m_btnCancel.EnableWindow(!manage);
    m_btnCancel.ShowWindow(manage ? SW_HIDE : SW_SHOW);
    m_btnOK.SetWindowText(manage ? "&Close" : "OK");
    // Has to follow the loop, which enables all three buttons. Styles can be deleted only while
    // the document is empty.
    m_btnDelete.EnableWindow(manage && m_pDoc->IsEmpty());
    return TRUE;
}

void CPickParaPropDlg::OnBtnAddParaprop()
{
    CTessParaProp prop;
    CParaPropDlg dlg(prop, m_pDoc, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The name is checked after the dialog has closed, so a duplicate discards the new style with
    // everything entered for it.
    if (m_pDoc->GetParaPropID(prop.GetName()) >= 0)
    {
        AfxMessageBox("A style with that name already exists.", MB_OK);
        return;
    }
    const short id = m_pDoc->AddParaProp(prop);
    UpdateStyleList();
    // Uses the id returned by AddParaProp as the row of the new style.
    m_lstStyles.SetCurSel(id);
}

void CPickParaPropDlg::OnBtnEditParaprop()
{
    const int sel = m_lstStyles.GetCurSel();
    if (sel < 0 || sel >= m_pDoc->GetNumParaProps())
        return;
    CTessParaProp prop = m_pDoc->GetParaProp(static_cast<short>(sel));
    CParaPropDlg dlg(prop, m_pDoc, this);
    // With the name locked, OnOk's lookup by name refers to the style being edited, and built-in
    // names cannot be changed here.
    dlg.SetEditName(0);
    if (dlg.DoModal() != IDOK)
        return;
    // The edited copy reaches the document only after IDOK. Adding and deleting leave
    // m_bMajorChange untouched.
    m_pDoc->SetParaProp(static_cast<short>(sel), prop);
    m_bMajorChange = 1;
    UpdateStyleList();
    m_lstStyles.SetCurSel(sel);
}

void CPickParaPropDlg::OnBtnDeleteParaprop()
{
    // Repeats the condition that disables the button, so the handler holds the rule by itself.
    if (!m_pDoc->IsEmpty())
        return;
    // Fetches the selected row's text into m_strStyle, which the name check and the lookup below
    // use.
    UpdateData(TRUE);
    if (TessIsBuiltInStyleName(m_strStyle))
    {
        AfxMessageBox("You can only delete user defined styles.", MB_OK);
        return;
    }
    const short id = m_pDoc->GetParaPropID(m_strStyle);
    if (id < 0)
        return;
    TessDeleteParaProp(m_pDoc, id);
    UpdateStyleList();
}

BOOL CPickParaPropDlg::PreTranslateMessage(MSG* pMsg)
{
    constexpr UINT kKeyFirst = 0x0100, kKeyLast = 0x0109;
    // The range spans the keyboard messages, and 27 is Escape. Handling it here closes the dialog
    // in edit mode too, where Cancel is disabled; styles already stored stay changed.
    if (pMsg->message >= kKeyFirst && pMsg->message <= kKeyLast && pMsg->wParam == 27)
    {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
