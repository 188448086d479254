/*
 * Edits the paragraph styles of a transcript document. Choosing a style loads it through
 * UpdateParaPropControls into the members and from there into the controls. Apply and OK go the
 * other way: UpdateData reads the controls, then SaveParaProp runs one step per property on a copy
 * of the style and stores the copy if a step has set m_bChanged. m_nCurStyle is both the row in
 * the style list and the index in the document, so the two must stay in the same order. New Style
 * and Delete Style act on the document at once, without waiting for OK.
 */
#include "MultiParaPropDlg.h"

#include "model/TranscriptDoc.h"

#include "afx/strres.h"

#include <cstdlib>
#include <vector>

namespace {

// The style list goes without LBS_SORT, because its rows have to match the document's style
// indexes. The tab list may sort, as its stops are found by their text.
const CDialogTemplate& MultiParaPropTemplate()
{
    static const CDialogTemplate t =
        CDialogTemplate("Format Paragraph", 455, 214)
            .LText("Styles", -1, 7, 7, 110, 8)
            .ListBox(IDC_PP_STYLE_LIST, 7, 18, 110, 168, WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY)
            .PushButton("&New Style", IDC_PP_ADD_STYLE, 7, 192, 53, 14)
            .PushButton("&Delete Style", IDC_PP_DELETE_STYLE, 64, 192, 53, 14)
            .LText("&Name", -1, 132, 9, 40, 8)
            .Edit(IDC_PP_NAME, 175, 7, 140, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .GroupBox("Indents (inches)", -1, 132, 26, 183, 78)
            .LText("&Left Margin", -1, 139, 41, 60, 8)
            .OleControl(CRulerbox::kClassID, IDC_PP_LEFT_MARGIN, 225, 38, 80, 14)
            .LText("&Right Margin", -1, 139, 59, 60, 8)
            .OleControl(CRulerbox::kClassID, IDC_PP_RIGHT_MARGIN, 225, 56, 80, 14)
            .LText("&First Line Indent", -1, 139, 77, 80, 8)
            .OleControl(CRulerbox::kClassID, IDC_PP_INDENT, 225, 74, 80, 14)
            .CheckBox("Han&ging Indent", IDC_PP_HANGING, 225, 90, 80, 10, WS_TABSTOP)
            .GroupBox("Spacing", -1, 321, 26, 127, 40)
            .RadioButton("&Single Spaced", IDC_PP_SINGLE, 329, 37, 70, 10, WS_GROUP | WS_TABSTOP)
            .RadioButton("&Double Spaced", IDC_PP_DOUBLE, 329, 50, 70, 10)
            .CheckBox("&Center", IDC_PP_CENTER, 329, 74, 55, 10, WS_GROUP | WS_TABSTOP)
            .PushButton("&Font", IDC_PP_FONT, 395, 72, 53, 14)
            .LText("Style Change Text", -1, 132, 112, 80, 8)
            .Edit(IDC_PP_STYLE_CHANGE, 215, 110, 80, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .PushButton("B", IDC_PP_BOLD, 298, 110, 17, 13)
            .LText("Continuation Text", -1, 132, 130, 80, 8)
            .Edit(IDC_PP_CONTINUATION, 215, 128, 100, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .LText("Default Punctuation", -1, 132, 148, 80, 8)
            .Edit(IDC_PP_DEFAULT_PUNCT, 215, 146, 30, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .GroupBox("Tab Stops (inches)", -1, 321, 92, 127, 92)
            .OleControl(CRulerbox::kClassID, IDC_PP_MULTI_TAB_POS, 328, 106, 56, 14)
            .PushButton("&Add  -->", IDC_PP_ADD_TAB, 328, 126, 56, 14)
            .PushButton("<-- D&elete", IDC_PP_DELETE_TAB, 328, 144, 56, 14)
            .ListBox(IDC_PP_TAB_LIST, 389, 106, 52, 72, WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_SORT)
            .PushButton("Defa&ult", IDC_PP_DEFAULT, 132, 192, 60, 14)
            .PushButton("&Apply", IDC_PP_APPLY, 274, 192, 54, 14)
            .DefPushButton("OK", IDOK, 334, 192, 54, 14)
            .PushButton("Cancel", IDCANCEL, 394, 192, 54, 14);
    return t;
}

const CDialogTemplateRegistration kMultiRegistration(IDD_TESS_MULTI_PARA_PROP, MultiParaPropTemplate());

// Registered under the same module name that PageloomString loads from; the two must agree.
const AFX_STRING_RESOURCE kStrings[] = {
    {IDS_TESS_STYLE_NAME_EXISTS, "A style with that name already exists."},
    {IDS_TESS_DEFAULT_ALL_QUESTION, "This will change values for all other paragraph types.\nDo you want to continue?"},
};
const CStringTableRegistrar kStringRegistration("Pageloom", kStrings);

// Also the name by which OnBnClickedBtnAddParaProp finds a new style that has not been renamed
// yet.
const char* const kNewStyleName = "New Paragraph Style";

}  // namespace

IMPLEMENT_DYNAMIC(CMultiParaPropDlg, CDialog)

BEGIN_MESSAGE_MAP(CMultiParaPropDlg, CDialog)
    ON_BN_CLICKED(IDC_PP_ADD_STYLE, &CMultiParaPropDlg::OnBnClickedBtnAddParaProp)
    ON_LBN_SELCHANGE(IDC_PP_STYLE_LIST, &CMultiParaPropDlg::OnLbnSelChangeListParaProps)
    ON_BN_CLICKED(IDC_PP_FONT, &CMultiParaPropDlg::OnBnClickedBtnFont)
    ON_BN_CLICKED(IDC_PP_DEFAULT, &CMultiParaPropDlg::OnBnClickedButtonDefault)
    ON_BN_CLICKED(IDC_PP_ADD_TAB, &CMultiParaPropDlg::OnBnClickedBtnAddTab)
    ON_BN_CLICKED(IDC_PP_DELETE_TAB, &CMultiParaPropDlg::OnBnClickedBtnDeleteTab)
    ON_BN_CLICKED(IDC_PP_DELETE_STYLE, &CMultiParaPropDlg::OnBnClickedDeleteParaProp)
    ON_BN_CLICKED(IDC_PP_BOLD, &CMultiParaPropDlg::OnBnClickedButtonBold)
    ON_BN_CLICKED(IDC_PP_APPLY, &CMultiParaPropDlg::OnBnClickedButtonApply)
END_MESSAGE_MAP()

CMultiParaPropDlg::CMultiParaPropDlg(CTranscriptDoc* pDoc, short nStyle, CWnd* pParent)
    : CDialog(IDD_TESS_MULTI_PARA_PROP, pParent), m_pDoc(pDoc), m_nCurStyle(nStyle), m_nIndent(0),
      m_bHangingIndent(0), m_nLeftMargin(0), m_nRightMargin(0), m_nSpacing(0), m_bCenter(0), m_nFontID(255),
      m_nTabPos(0), m_bChanged(0)
{
}

CString CMultiParaPropDlg::PageloomString(UINT nID) const
{
    CString s;
    AfxLoadModuleString("Pageloom", nID, s);
    return s;
}

// The DDX_Control calls come first because the inch fields are exchanged through the attached
// ruler box members. Margins, indent and tab position are held in hundredths of an inch. Each
// DDV_MaxChars has to follow the DDX_Text of its own field directly, since a failed check puts the
// focus on the control exchanged last.
void CMultiParaPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PP_STYLE_LIST, m_lstStyles);
    DDX_Control(pDX, IDC_PP_DELETE_STYLE, m_btnDeleteStyle);
    DDX_Control(pDX, IDC_PP_NAME, m_edtName);
    DDX_Control(pDX, IDC_PP_TAB_LIST, m_lstTabs);
    DDX_Control(pDX, IDC_PP_LEFT_MARGIN, m_rbLeft);
    DDX_Control(pDX, IDC_PP_RIGHT_MARGIN, m_rbRight);
    DDX_Control(pDX, IDC_PP_INDENT, m_rbIndent);
    DDX_Control(pDX, IDC_PP_MULTI_TAB_POS, m_rbTabPos);
    DDX_LBString(pDX, IDC_PP_STYLE_LIST, m_strStyle);
    DDX_TessInches(pDX, m_rbIndent, m_nIndent);
    DDX_Check(pDX, IDC_PP_HANGING, m_bHangingIndent);
    DDX_TessInches(pDX, m_rbLeft, m_nLeftMargin);
    DDX_TessInches(pDX, m_rbRight, m_nRightMargin);
    DDX_Text(pDX, IDC_PP_NAME, m_strName);
    DDX_Radio(pDX, IDC_PP_SINGLE, m_nSpacing);
    DDX_Check(pDX, IDC_PP_CENTER, m_bCenter);
    DDX_Text(pDX, IDC_PP_STYLE_CHANGE, m_strStyleChangeText);
    DDV_MaxChars(pDX, m_strStyleChangeText, 25);
    DDX_Text(pDX, IDC_PP_CONTINUATION, m_strContinuationText);
    DDV_MaxChars(pDX, m_strContinuationText, 25);
    DDX_Text(pDX, IDC_PP_DEFAULT_PUNCT, m_strDefaultPunctText);
    DDV_MaxChars(pDX, m_strDefaultPunctText, 3);
    DDX_TessInches(pDX, m_rbTabPos, m_nTabPos);
}

BOOL CMultiParaPropDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnDeleteStyle.EnableWindow(m_pDoc->IsEmpty());
    UpdateStyleList();
    // An index outside the document's styles falls back to style 2, so the document is expected to
    // hold at least three styles.
    if (m_nCurStyle < 0 || m_nCurStyle >= m_pDoc->GetNumParaProps())
        m_nCurStyle = 2;
    m_lstStyles.SetCurSel(m_nCurStyle);
    UpdateParaPropControls(m_nCurStyle, 0);
    return TRUE;
}

// Adds the names in document order, which makes each row number equal to the style's index.
void CMultiParaPropDlg::UpdateStyleList()
{
    m_lstStyles.ResetContent();
    for (short i = 0; i < m_pDoc->GetNumParaProps(); ++i)
        m_lstStyles.AddString(m_pDoc->GetParaProp(i).GetName());
}

// Loads a style into the members and shows them; nothing is written to the document. With
// bFromDefault set, the name, the default punctuation and the state of the Delete button stay
// those of the current style, so another style's values can be tried on it without renaming it.
void CMultiParaPropDlg::UpdateParaPropControls(short nStyle, int bFromDefault)
{
    const CTessParaProp p = m_pDoc->GetParaProp(nStyle);
    const int indent = p.GetFirstLineIndent();  // 0 for a centred style
    // The sign of the indent is split off into the check box: -720 twips, half an inch to the
    // left, shows as 50 hundredths with Hanging Indent ticked. SaveParaPropIndent puts the two
    // together again.
    m_nIndent = TessTwipsToHundredths(std::abs(indent));
    m_bHangingIndent = indent < 0 ? 1 : 0;
    m_nLeftMargin = TessTwipsToHundredths(p.GetLeftMargin());
    m_nRightMargin = TessTwipsToHundredths(p.GetRightMargin());
    // Spacing 1 and 2 become radio positions 0 and 1; any other value shows as single spaced.
    m_nSpacing = p.GetSpacing() >= 1 && p.GetSpacing() <= 2 ? p.GetSpacing() - 1 : 0;
    m_bCenter = p.GetJustify() == CTessParaProp::JustifyCenter ? 1 : 0;
    m_nFontID = p.GetFontID();
    m_strStyleChangeText = p.GetStyleChangeText(1);
    m_strContinuationText = p.GetContinuationText();
    m_lstTabs.ResetContent();
    for (int i = 0; i < p.GetNumTabs(); ++i)
        m_lstTabs.AddString(TessTabText(p.GetTab(i)));
    if (!bFromDefault)
    {
        m_strName = p.GetName();
        m_strDefaultPunctText = p.GetDefaultPunctText();
        const BOOL user = p.IsUserDefined() != 0;
        m_edtName.SetReadOnly(!user);
        // Only a user's style of an empty document may go: nothing else can refer to it.
        m_btnDeleteStyle.EnableWindow(user && m_pDoc->IsEmpty());
    }
    // The list keeps its selection through the exchange.
    const int sel = m_lstStyles.GetCurSel();
    // DDX_LBString selects the row by the text in m_strStyle, so an old name left there would move
    // the selection away from the current style.
    if (sel >= 0)
        m_lstStyles.GetText(sel, m_strStyle);
    UpdateData(FALSE);
}

// Field edits not yet stored by Apply or OK are replaced by the values of the newly chosen style.
void CMultiParaPropDlg::OnLbnSelChangeListParaProps()
{
    UpdateData(TRUE);
    const int sel = m_lstStyles.GetCurSel();
    if (sel < 0 || sel >= m_pDoc->GetNumParaProps())
        return;
    m_nCurStyle = static_cast<short>(sel);
    UpdateParaPropControls(m_nCurStyle, 0);
}

// A style that still has the new style name is selected again instead of adding a second one.
// Otherwise the new style starts as a copy of the current style as stored in the document, not as
// typed in the fields. It is marked as the user's own, which makes its name editable.
void CMultiParaPropDlg::OnBnClickedBtnAddParaProp()
{
    short id = m_pDoc->FindParaPropID(kNewStyleName);
    if (id < 0)
    {
        CTessParaProp copy = m_pDoc->GetParaProp(m_nCurStyle);
        copy.SetName(kNewStyleName);
        copy.SetUserDefined(1);
        id = m_pDoc->AddParaProp(copy);
        // Inserted at the returned id, so that the row and the style index still agree.
        m_lstStyles.InsertString(id, kNewStyleName);
    }
    m_nCurStyle = id;
    m_lstStyles.SetCurSel(id);
    UpdateParaPropControls(id, 0);
    m_edtName.SetFocus();
    // The whole name is selected so that typing replaces it.
    m_edtName.SetSel(0, -1);
}

void CMultiParaPropDlg::OnBnClickedDeleteParaProp()
{
    if (!m_pDoc->IsEmpty() || m_nCurStyle < 0 || m_nCurStyle >= m_pDoc->GetNumParaProps())
        return;
    const int sel = m_nCurStyle;
    TessDeleteParaProp(m_pDoc, m_nCurStyle);
    m_lstStyles.DeleteString(static_cast<UINT>(sel));
    const int count = m_lstStyles.GetCount();
    if (count > 0)
    {
        // The style that moves up into the freed row is selected, or the new last one: of five
        // styles, deleting row 1 selects row 1 again, while deleting row 4 leaves four and selects
        // row 3.
        const int next = sel < count ? sel : count - 1;
        m_lstStyles.SetCurSel(next);
        m_nCurStyle = static_cast<short>(next);
    }
    else
    {
        m_nCurStyle = 2;
        UpdateStyleList();
        m_lstStyles.SetCurSel(m_nCurStyle);
    }
    UpdateParaPropControls(m_nCurStyle, 0);
}

// The new stop goes into the list alone; SaveParaPropTabs carries it to the style later. The
// position is turned into twips and back into text first, so a duplicate is found by comparing
// texts of the same form. The closing UpdateData shows the cleared position and leaves the other
// fields as typed, because they have just been read.
void CMultiParaPropDlg::OnBnClickedBtnAddTab()
{
    if (!UpdateData(TRUE))
        return;
    const CString text = TessTabText(TessHundredthsToTwips(m_nTabPos));
    if (m_lstTabs.FindStringExact(-1, text) < 0)
        m_lstTabs.AddString(text);
    m_nTabPos = 0;
    UpdateData(FALSE);
}

void CMultiParaPropDlg::OnBnClickedBtnDeleteTab()
{
    const int sel = m_lstTabs.GetCurSel();
    if (sel < 0)
        return;
    m_lstTabs.DeleteString(static_cast<UINT>(sel));
    // The selection stays on the same row, or on the new last one, so repeated clicks remove one
    // stop after another.
    const int count = m_lstTabs.GetCount();
    if (count > 0)
        m_lstTabs.SetCurSel(sel < count ? sel : count - 1);
}

void CMultiParaPropDlg::OnBnClickedButtonBold()
{
    // The fields are read first because UpdateData(FALSE) writes all of them back, and members not
    // refreshed would overwrite what the user has typed.
    UpdateData(TRUE);
    m_strStyleChangeText = TessToggleBold(m_strStyleChangeText);
    UpdateData(FALSE);
}

// The title takes the name straight from its field, so it shows what is typed without checking the
// other fields. The chosen font waits in m_nFontID until SaveParaPropFont passes it on.
void CMultiParaPropDlg::OnBnClickedBtnFont()
{
    CString name;
    GetDlgItemText(IDC_PP_NAME, name);
    CString title;
    title.Format("(%s) Font", static_cast<LPCTSTR>(name));
    m_nFontID = m_pDoc->GetNewFont(m_pDoc->GetParaProp(m_nCurStyle).GetFontID(), this, title);
}

void CMultiParaPropDlg::OnBnClickedButtonApply()
{
    if (!UpdateData(TRUE))
        return;
    SaveParaProp(m_nCurStyle, 0);
}

void CMultiParaPropDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A refused name keeps the dialog open with the fields as typed.
    if (!SaveParaProp(m_nCurStyle, 0))
        return;
    // Ends the dialog directly, as the exchange that the base class would do has already been done
    // above.
    EndDialog(IDOK);
}

// Does one of two jobs, depending on the name in the field. For any style but "Default" it loads
// the values of "Default" into the fields, where they wait for Apply or OK. For "Default" itself
// it asks first and then writes the fields to the other styles.
void CMultiParaPropDlg::OnBnClickedButtonDefault()
{
    if (!UpdateData(TRUE))
        return;
    if (m_strName != "Default")
    {
        const short def = m_pDoc->GetParaPropID("Default");
        // The name is compared as well, so the id of some other style is not taken for "Default".
        if (def >= 0 && m_pDoc->GetParaProp(def).GetName() == "Default")
            UpdateParaPropControls(def, 1);
        return;
    }
    if (AfxMessageBox(PageloomString(IDS_TESS_DEFAULT_ALL_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Each pass saves the same field values to another style. "Default" is refused by
    // SaveParaPropName, so its own edits still need Apply or OK.
    for (short i = 0; i < m_pDoc->GetNumParaProps(); ++i)
        SaveParaProp(i, 1);
}

// Returns 0 when the name step refuses and 1 otherwise, even if nothing has changed. The name
// comes first because SaveParaPropFont changes the document directly, and a refused name must
// leave it untouched. m_bChanged is cleared for each style, so in a bulk save one style's change
// does not cause the next to be stored.
int CMultiParaPropDlg::SaveParaProp(short nStyle, int bAll)
{
    CTessParaProp copy = m_pDoc->GetParaProp(nStyle);
    m_bChanged = 0;
    if (!SaveParaPropName(copy, nStyle, bAll))
        return 0;
    SaveParaPropLeftMargin(copy, bAll);
    SaveParaPropRightMargin(copy, bAll);
    SaveParaPropIndent(copy, bAll);
    SaveParaPropSpacing(copy, bAll);
    SaveParaPropCenter(copy, bAll);
    SaveParaPropFont(copy, nStyle);
    SaveParaPropStyleChangeText(copy, bAll);
    SaveParaPropContinuationText(copy, bAll);
    SaveParaPropDefaultPunctText(copy, bAll);
    SaveParaPropTabs(copy, bAll);
    if (m_bChanged)
    {
        m_pDoc->SetParaProp(nStyle, copy);
        m_pDoc->UpdateAllViews(nullptr, TESS_HINT_PARA_PROP_CHANGED, nullptr);
    }
    return 1;
}

// In a bulk save names are never changed, and returning 0 for "Default" leaves that style out. For
// a single style, a name that belongs to another style is refused with a message.
int CMultiParaPropDlg::SaveParaPropName(CTessParaProp& prop, short nStyle, int bAll)
{
    if (bAll)
        return prop.GetName() == "Default" ? 0 : 1;
    if (m_strName == prop.GetName())
        return 1;
    const short other = m_pDoc->FindParaPropID(m_strName);
    if (other >= 0 && other != nStyle)
    {
        AfxMessageBox(PageloomString(IDS_TESS_STYLE_NAME_EXISTS), MB_OK);
        return 0;
    }
    prop.SetName(m_strName);
    // A list box row cannot be renamed in place, so it is deleted and inserted at the same index.
    // Deleting it loses the selection, which is then set again.
    m_lstStyles.DeleteString(static_cast<UINT>(nStyle));
    m_lstStyles.InsertString(nStyle, m_strName);
    m_lstStyles.SetCurSel(nStyle);
    m_bChanged = 1;
    return 1;
}

// A bulk save skips a margin of 0, so it never clears one: if the field holds 0, a style with a
// left margin of 720 twips keeps it. Saving a single style does store 0. The right margin follows
// the same rule.
void CMultiParaPropDlg::SaveParaPropLeftMargin(CTessParaProp& prop, int bAll)
{
    if (bAll && m_nLeftMargin <= 0)
        return;
    const int twips = TessHundredthsToTwips(m_nLeftMargin);
    if (twips != prop.GetLeftMargin())
    {
        prop.SetLeftMargin(twips);
        m_bChanged = 1;
    }
}

void CMultiParaPropDlg::SaveParaPropRightMargin(CTessParaProp& prop, int bAll)
{
    if (bAll && m_nRightMargin <= 0)
        return;
    const int twips = TessHundredthsToTwips(m_nRightMargin);
    if (twips != prop.GetRightMargin())
    {
        prop.SetRightMargin(twips);
        m_bChanged = 1;
    }
}

void CMultiParaPropDlg::SaveParaPropIndent(CTessParaProp& prop, int bAll)
{
    if (bAll && m_nIndent == 0)
        return;
    // A hanging indent is stored as a negative value, so 50 hundredths with the box ticked gives
    // -720 twips.
    const int twips = TessHundredthsToTwips(m_bHangingIndent ? -m_nIndent : m_nIndent);
    if (twips != prop.GetFirstLineIndent())
    {
        prop.SetFirstLineIndent(twips);
        m_bChanged = 1;
    }
}

void CMultiParaPropDlg::SaveParaPropSpacing(CTessParaProp& prop, int bAll)
{
    if (bAll)
        return;
    // The radio position counts from 0 and the stored spacing from 1. A bulk save leaves each
    // style's spacing alone.
    if (m_nSpacing + 1 != prop.GetSpacing())
    {
        prop.SetSpacing(m_nSpacing + 1);
        m_bChanged = 1;
    }
}

void CMultiParaPropDlg::SaveParaPropCenter(CTessParaProp& prop, int bAll)
{
    if (bAll)
        return;
    // Only the centred state is edited here: a right-justified style stays so unless centred.
    const bool centred = prop.GetJustify() == CTessParaProp::JustifyCenter;
    if ((m_bCenter != 0) != centred)
    {
        // Clearing the box on a centred style makes it left-justified.
        prop.SetJustify(m_bCenter ? CTessParaProp::JustifyCenter : CTessParaProp::JustifyLeft);
        m_bChanged = 1;
    }
}

// Takes no bAll, so a bulk save gives the font to the other styles too. The value 255, set by the
// constructor, means that no font has been loaded or chosen.
void CMultiParaPropDlg::SaveParaPropFont(CTessParaProp& prop, short nStyle)
{
    if (m_nFontID == 255 || m_nFontID == prop.GetFontID())
        return;
    m_pDoc->ChangeParagraphDefaultFont(nStyle, m_nFontID, 0);
    // The copy needs the new id as well, or SaveParaProp would put the old font back when it
    // stores the copy.
    prop.SetFontID(m_nFontID);
    m_bChanged = 1;
}

// An empty field is skipped in a bulk save but clears the text when a single style is saved. The
// comparison uses GetStyleChangeText(1), the same form that UpdateParaPropControls put into the
// field. The continuation text follows the same rule for empty fields.
void CMultiParaPropDlg::SaveParaPropStyleChangeText(CTessParaProp& prop, int bAll)
{
    if (bAll && m_strStyleChangeText.IsEmpty())
        return;
    if (m_strStyleChangeText != prop.GetStyleChangeText(1))
    {
        prop.SetStyleChangeText(m_strStyleChangeText);
        m_bChanged = 1;
    }
}

void CMultiParaPropDlg::SaveParaPropContinuationText(CTessParaProp& prop, int bAll)
{
    if (bAll && m_strContinuationText.IsEmpty())
        return;
    if (m_strContinuationText != prop.GetContinuationText())
    {
        prop.SetContinuationText(m_strContinuationText);
        m_bChanged = 1;
    }
}

// Left out of a bulk save, just as UpdateParaPropControls does not load it from "Default": each
// style keeps its own punctuation.
void CMultiParaPropDlg::SaveParaPropDefaultPunctText(CTessParaProp& prop, int bAll)
{
    if (bAll)
        return;
    if (m_strDefaultPunctText != prop.GetDefaultPunctText())
    {
        prop.SetDefaultPunctText(m_strDefaultPunctText);
        m_bChanged = 1;
    }
}

// The list box holds the stops as text, so they are parsed back into twips before they are
// compared with the style's. An empty list removes the stops of a single style but is skipped in a
// bulk save.
void CMultiParaPropDlg::SaveParaPropTabs(CTessParaProp& prop, int bAll)
{
    const int count = m_lstTabs.GetCount();
    if (bAll && count == 0)
        return;
    std::vector<int> stops;
    for (int i = 0; i < count; ++i)
    {
        CString text;
        m_lstTabs.GetText(i, text);
        stops.push_back(TessHundredthsToTwips(TessParseTabText(text)));
    }
    // Comparing the counts first keeps the loop from asking for a stop the style does not have.
    bool same = static_cast<int>(stops.size()) == prop.GetNumTabs();
    for (int i = 0; same && i < count; ++i)
        same = stops[static_cast<size_t>(i)] == prop.GetTab(i);
    if (same)
        return;
    // The old stops are cleared first, since adding the new ones alone would leave those the user
    // has deleted.
    prop.ResetTabs();
    for (int stop : stops)
        prop.SetTab(stop);
    m_bChanged = 1;
}
