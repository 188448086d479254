/*
 * Shows and stores the settings of a printed word index through two modal dialogs. The main one
 * fills its members from the profile and the document, partly in its constructor and partly in
 * OnInitDialog, and DoDataExchange then moves them to and from the controls. A half-second timer
 * repeats the read from the controls to keep the page preview current. OnOK writes the result to
 * the profile, the document and the indexer. Lengths are hundredths of an inch in the members but
 * twips (1440 to the inch) in the profile. The excluded-words dialog edits only its own list box
 * until its OK replaces the indexer's list.
 */
#include "index/IndexDlg.h"

#include "KRGeneralDlg.h"
#include "index/PageNumDlg.h"
#include "print/PrintReducedDlg.h"
#include "styledlg/ParaPropDlg.h"

#include "afx/profile.h"
#include "model/TessFont.h"
#include "model/TranscriptDoc.h"
#include "storage/TranscriptIndexer.h"
#include "ui/fontdialog.h"
#include "ui/printer.h"

#include <climits>
#include <cstring>
#include <memory>

namespace {

// Section of the application profile that every read and write here goes through; with another
// name, settings already stored would no longer be found.
constexpr const char* kSection = "PrintIndex";
constexpr UINT_PTR kPreviewTimer = 1;
// Font dialog choices the window layer's dialog does not name (it offers scalable fonts only).
constexpr DWORD kFontWysiwyg = 0x00008000;
constexpr DWORD kFontScalableOnly = 0x00020000;

// Control order matters as well as position. WS_GROUP on "Side" and on "2" starts a radio group,
// and the next control with WS_GROUP ("Centered", "Word Font") ends it; DDX_Radio relies on these
// bounds to turn a group into an index. The word case combo has no CBS_SORT, so its indexes follow
// the order in which strings are added.
const CDialogTemplate& IndexTemplate()
{
    static const CDialogTemplate t =
        CDialogTemplate("Create Index", 460, 242)
            .GroupBox("&Margins", -1, 7, 7, 160, 54)
            .LText("Left", -1, 14, 22, 28, 8)
            .OleControl(CRulerbox::kClassID, IDC_IX_LEFT, 42, 19, 40, 14)
            .LText("Right", -1, 88, 22, 28, 8)
            .OleControl(CRulerbox::kClassID, IDC_IX_RIGHT, 118, 19, 40, 14)
            .LText("Top", -1, 14, 41, 28, 8)
            .OleControl(CRulerbox::kClassID, IDC_IX_TOP, 42, 38, 40, 14)
            .LText("Bottom", -1, 88, 41, 28, 8)
            .OleControl(CRulerbox::kClassID, IDC_IX_BOTTOM, 118, 38, 40, 14)
            .GroupBox("&Gutter", -1, 7, 65, 160, 32)
            .OleControl(CRulerbox::kClassID, IDC_IX_GUTTER, 14, 77, 40, 14)
            .RadioButton("&Side", IDC_IX_GUTTER_SIDE, 66, 79, 40, 10, WS_GROUP | WS_TABSTOP)
            .RadioButton("T&op", IDC_IX_GUTTER_TOP, 110, 79, 40, 10)
            .GroupBox("&Header", -1, 7, 101, 160, 54)
            .LText("Top", -1, 14, 116, 28, 8)
            .OleControl(CRulerbox::kClassID, IDC_IX_HEADER_TOP, 42, 113, 40, 14)
            .LText("Bottom", -1, 88, 116, 28, 8)
            .OleControl(CRulerbox::kClassID, IDC_IX_HEADER_BOTTOM, 118, 113, 40, 14)
            .CheckBox("&Centered", IDC_IX_HEADER_CENTER, 14, 136, 48, 10, WS_TABSTOP | WS_GROUP)
            .PushButton("&Edit Header", IDC_IX_EDIT_HEADER, 64, 134, 52, 14)
            .PushButton("Fo&nt", IDC_IX_HEADER_FONT, 120, 134, 40, 14)
            .GroupBox("&Footer", -1, 7, 159, 160, 70)
            .LText("Top", -1, 14, 174, 28, 8)
            .OleControl(CRulerbox::kClassID, IDC_IX_FOOTER_TOP, 42, 171, 40, 14)
            .LText("Bottom", -1, 88, 174, 28, 8)
            .OleControl(CRulerbox::kClassID, IDC_IX_FOOTER_BOTTOM, 118, 171, 40, 14)
            .CheckBox("Cente&red", IDC_IX_FOOTER_CENTER, 14, 194, 48, 10, WS_TABSTOP | WS_GROUP)
            .PushButton("Ed&it Footer", IDC_IX_EDIT_FOOTER, 64, 192, 52, 14)
            .PushButton("Fon&t", IDC_IX_FOOTER_FONT, 120, 192, 40, 14)
            .CheckBox("Use transcript footer", IDC_IX_USE_TRAN_FOOTER, 14, 212, 100, 10, WS_TABSTOP)
            .GroupBox("Columns", -1, 175, 7, 110, 28)
            .RadioButton("2", IDC_IX_COLUMNS_2, 183, 19, 24, 10, WS_GROUP | WS_TABSTOP)
            .RadioButton("3", IDC_IX_COLUMNS_3, 215, 19, 24, 10)
            .RadioButton("4", IDC_IX_COLUMNS_4, 247, 19, 24, 10)
            .PushButton("&Word Font", IDC_IX_WORD_FONT, 175, 41, 60, 14, WS_GROUP)
            .PushButton("&Position Font", IDC_IX_POSITION_FONT, 240, 41, 60, 14)
            .LText("Print Words &Using", -1, 175, 63, 64, 8)
            .ComboBox(IDC_IX_WORD_CASE, 240, 61, 78, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
            .CheckBox("Exclude Num&bers", IDC_IX_EXCLUDE_NUMBERS, 175, 80, 80, 10, WS_TABSTOP)
            .CheckBox("&Print Headings", IDC_IX_PRINT_HEADINGS, 175, 93, 80, 10, WS_TABSTOP)
            .CheckBox("Keep words separated by hardspaces together", IDC_IX_HARDSPACE, 175, 106, 172, 10,
                      WS_TABSTOP)
            .LText("Exclu&de Pages", -1, 175, 124, 56, 8)
            .Edit(IDC_IX_EXCLUDE_PAGES, 232, 122, 86, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .LText("1,3,9-11 means skip pages one, three, and nine through eleven", -1, 175, 139, 172, 18)
            .PushButton("E&xclude Words", IDC_IX_EXCLUDE_WORDS, 175, 161, 64, 14)
            .PushButton("P&age Numbers", IDC_IX_PAGE_NUMBERS, 244, 161, 64, 14)
            .LText("", IDC_IX_PREVIEW, 352, 7, 101, 168)
            .DefPushButton("OK", IDOK, 348, 221, 50, 14)
            .PushButton("Cancel", IDCANCEL, 403, 221, 50, 14);
    return t;
}

// LBS_SORT keeps the words alphabetical whatever order they are added in, so they also go back to
// the indexer in that order.
const CDialogTemplate& ExcludedWordsTemplate()
{
    static const CDialogTemplate t = CDialogTemplate("Excluded Words", 186, 150)
                                         .ListBox(IDC_XW_LIST, 7, 7, 110, 136,
                                                  WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_SORT | LBS_NOTIFY)
                                         .DefPushButton("OK", IDOK, 126, 7, 53, 14)
                                         .PushButton("Cancel", IDCANCEL, 126, 25, 53, 14)
                                         .PushButton("&Add", IDC_XW_ADD, 126, 55, 53, 14)
                                         .PushButton("&Delete", IDC_XW_DELETE, 126, 73, 53, 14);
    return t;
}

// Both objects are constructed during start-up, before a dialog is created by its id. The
// templates are function-local statics, built on the first call, so this does not depend on the
// order of other static objects.
const CDialogTemplateRegistration kIndexRegistration(IDD_TESS_CREATE_INDEX, IndexTemplate());
const CDialogTemplateRegistration kExcludedRegistration(IDD_TESS_EXCLUDED_WORDS, ExcludedWordsTemplate());

int ProfileInt(const char* key, int nDefault)
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, key, nDefault));
}

void WriteInt(const char* key, int n) { AfxGetAppProfile()->WriteProfileInt(kSection, key, n); }

// Reads a length in twips and returns hundredths of an inch: 720 twips is half an inch and gives
// 50, 15120 gives 1050. The default is in twips too. The result is clamped to the range of short,
// because a plain cast of a huge stored number would wrap to an unrelated length.
short Hundredths(const char* key, int nDefaultTwips)
{
    const int h = TessTwipsToHundredths(ProfileInt(key, nDefaultTwips));
    return static_cast<short>(h < SHRT_MIN ? SHRT_MIN : h > SHRT_MAX ? SHRT_MAX : h);
}

// Counterpart of Hundredths: 25 goes out as 360 twips. Both must keep the same unit, or lengths
// would change each time the dialog is confirmed.
void WriteTwips(const char* key, short nHundredths) { WriteInt(key, TessHundredthsToTwips(nHundredths)); }

// A stored LOGFONT: exactly 60 bytes, else none.
bool ReadFont(const char* key, LOGFONT& out)
{
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    const BOOL ok = AfxGetAppProfile()->GetProfileBinary(kSection, key, &pData, &nBytes);
    // GetProfileBinary hands over an array made with new[], so it gets an owner before the size
    // check; the early return then frees it as well. A null pointer is fine here.
    std::unique_ptr<BYTE[]> owned(pData);
    // On failure out is left as it was, which lets callers fall back to their own default.
    if (!ok || nBytes != sizeof(LOGFONT))
        return false;
    std::memcpy(&out, pData, sizeof(LOGFONT));
    // Stored bytes need not contain a terminator, so the last character of the face name is forced
    // to zero before the name is used as a string.
    out.lfFaceName[LF_FACESIZE - 1] = 0;
    return true;
}

void WriteFont(const char* key, const LOGFONT& lf)
{
    // WriteProfileBinary takes a non-const pointer, hence the local copy of the const argument.
    LOGFONT copy = lf;
    AfxGetAppProfile()->WriteProfileBinary(kSection, key, reinterpret_cast<LPBYTE>(&copy), sizeof(LOGFONT));
}

// Follows the direction of the other DDX calls: control to member when saving, member to control
// when loading. It works on the box object itself, so the box must already be attached by
// DDX_Control. No range is checked.
void DDX_Hundredths(CDataExchange* pDX, CRulerbox& box, short& value)
{
    if (pDX->m_bSaveAndValidate)
        value = box.GetInches();
    else
        box.SetInches(value);
}

}  // namespace

LOGFONT CIndexDlg::DefaultFont(int nWeight)
{
    LOGFONT lf{};
    // 160 twips are 8 points, at 20 twips to the point. The negative sign asks for character
    // height rather than cell height. This is not a pixel height; ChooseFont converts before
    // showing it.
    lf.lfHeight = -160;
    lf.lfWeight = nWeight;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = FF_MODERN;
    // Copies at most LF_FACESIZE - 1 characters into a zeroed structure, so the name stays
    // terminated.
    std::strncpy(lf.lfFaceName, "Courier New", LF_FACESIZE - 1);
    return lf;
}

BEGIN_MESSAGE_MAP(CIndexDlg, CDialog)
    ON_BN_CLICKED(IDC_IX_WORD_FONT, &CIndexDlg::OnBtnWordFont)
    ON_BN_CLICKED(IDC_IX_POSITION_FONT, &CIndexDlg::OnBtnPositionFont)
    ON_BN_CLICKED(IDC_IX_EXCLUDE_WORDS, &CIndexDlg::OnBtnExcludeWords)
    ON_BN_CLICKED(IDC_IX_PAGE_NUMBERS, &CIndexDlg::OnBtnPageNumbers)
    ON_BN_CLICKED(IDC_IX_EDIT_HEADER, &CIndexDlg::OnBtnEditHeader)
    ON_BN_CLICKED(IDC_IX_EDIT_FOOTER, &CIndexDlg::OnBtnEditFooter)
    ON_BN_CLICKED(IDC_IX_HEADER_FONT, &CIndexDlg::OnBtnHeaderFont)
    ON_BN_CLICKED(IDC_IX_FOOTER_FONT, &CIndexDlg::OnBtnFooterFont)
    ON_BN_CLICKED(IDC_IX_USE_TRAN_FOOTER, &CIndexDlg::OnUseTranFooter)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CIndexDlg::CIndexDlg(CTranscriptDoc* pDoc, CTranscriptIndexer* pIndexer, CWnd* pParent)
    : CDialog(IDD_TESS_CREATE_INDEX, pParent), m_pDoc(pDoc), m_pIndexer(pIndexer), m_pWordFont(new LOGFONT),
      m_pPositionFont(new LOGFONT)
{
    // The values loaded here can still be changed by a caller between construction and DoModal.
    // Those loaded in OnInitDialog cannot, since they are overwritten when the window opens.
    m_nGutter = Hundredths("Gutter", 360);
    m_nGutterType = ProfileInt("GutterType", 0);
    // The LOGFONT comes from new without initial values, so one of the two branches has to fill it
    // before anything reads it.
    if (!ReadFont("WordFont", *m_pWordFont))
        *m_pWordFont = DefaultFont(FW_BOLD);
    m_crWordColor = static_cast<COLORREF>(ProfileInt("WordColor", 0));
    if (!ReadFont("PositionFont", *m_pPositionFont))
        *m_pPositionFont = DefaultFont(FW_NORMAL);
    m_crPositionColor = static_cast<COLORREF>(ProfileInt("PositionColor", 0));
    // This is the index of the radio button, not the number of columns: 0, 1 and 2 stand for 2, 3
    // and 4 columns.
    m_nColumns = ProfileInt("Columns", 0);
    m_bUseTranFooter = ProfileInt("UseTranFooter", 0);
}

CIndexDlg::~CIndexDlg()
{
    // The dialog owns both font structures, so pointers to them must not be kept beyond its
    // lifetime.
    delete m_pWordFont;
    delete m_pPositionFont;
}

void CIndexDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The controls are attached first because the DDX_Hundredths calls below use the box objects
    // directly. Later passes find them attached already and only move values.
    DDX_Control(pDX, IDC_IX_EXCLUDE_PAGES, m_edtExcludePages);
    DDX_Control(pDX, IDC_IX_EDIT_FOOTER, m_btnEditFooter);
    DDX_Control(pDX, IDC_IX_LEFT, m_rbLeft);
    DDX_Control(pDX, IDC_IX_RIGHT, m_rbRight);
    DDX_Control(pDX, IDC_IX_TOP, m_rbTop);
    DDX_Control(pDX, IDC_IX_BOTTOM, m_rbBottom);
    DDX_Control(pDX, IDC_IX_GUTTER, m_rbGutter);
    DDX_Control(pDX, IDC_IX_HEADER_TOP, m_rbHeaderTop);
    DDX_Control(pDX, IDC_IX_HEADER_BOTTOM, m_rbHeaderBottom);
    DDX_Control(pDX, IDC_IX_FOOTER_TOP, m_rbFooterTop);
    DDX_Control(pDX, IDC_IX_FOOTER_BOTTOM, m_rbFooterBottom);
    DDX_Hundredths(pDX, m_rbGutter, m_nGutter);
    DDX_Radio(pDX, IDC_IX_COLUMNS_2, m_nColumns);
    DDX_Text(pDX, IDC_IX_EXCLUDE_PAGES, m_strExcludePages);
    DDX_Hundredths(pDX, m_rbBottom, m_nBottomMargin);
    DDX_Hundredths(pDX, m_rbLeft, m_nLeftMargin);
    DDX_Hundredths(pDX, m_rbRight, m_nRightMargin);
    DDX_Hundredths(pDX, m_rbTop, m_nTopMargin);
    DDX_Radio(pDX, IDC_IX_GUTTER_SIDE, m_nGutterType);
    DDX_Check(pDX, IDC_IX_FOOTER_CENTER, m_bFooterCenter);
    DDX_Check(pDX, IDC_IX_HEADER_CENTER, m_bHeaderCenter);
    DDX_Hundredths(pDX, m_rbFooterBottom, m_nFooterBottom);
    DDX_Hundredths(pDX, m_rbHeaderBottom, m_nHeaderBottom);
    DDX_Hundredths(pDX, m_rbFooterTop, m_nFooterTop);
    DDX_Hundredths(pDX, m_rbHeaderTop, m_nHeaderTop);
    DDX_CBIndex(pDX, IDC_IX_WORD_CASE, m_nWordCase);
    DDX_Check(pDX, IDC_IX_EXCLUDE_NUMBERS, m_bExcludeNumbers);
    DDX_Check(pDX, IDC_IX_PRINT_HEADINGS, m_bPrintHeadings);
    DDX_Check(pDX, IDC_IX_USE_TRAN_FOOTER, m_bUseTranFooter);
    DDX_Check(pDX, IDC_IX_HARDSPACE, m_bHardspace);
}

// Without text in the group, and with no document or no stored font, the result is id 0. A stored
// font is added to the document as soon as the dialog opens, not when it is confirmed.
BYTE CIndexDlg::InitialFontID(const CTessStringGroup& group, const char* pszProfileKey)
{
    if (group.GetNumLines() > 0 && group.GetLine(0).GetLength() > 0)
        return group.GetTessChar(0, 0).GetFontID();
    LOGFONT lf{};
    if (!m_pDoc || !ReadFont(pszProfileKey, lf))
        return 0;
    CTessFont font;
    // Gives the font a complete default state before the stored LOGFONT replaces that part of it.
    font.MakeDefaultFont();
    font.SetLogFont(&lf);
    return m_pDoc->AddFont(font);
}

BOOL CIndexDlg::OnInitDialog()
{
    // Everything down to the font ids has to be set before CDialog::OnInitDialog, which loads the
    // controls from the members. Defaults are in twips: side margins of 0.25 inch, top and bottom
    // margins of 0.5 inch, a header from 0.2 to 0.5 inch and a footer from 10.5 to 10.8 inches.
    m_nLeftMargin = Hundredths("LeftMargin", 360);
    m_nRightMargin = Hundredths("RightMargin", 360);
    m_nTopMargin = Hundredths("TopMargin", 720);
    m_nBottomMargin = Hundredths("BottomMargin", 720);
    m_nHeaderTop = Hundredths("HeaderTop", 288);
    m_nHeaderBottom = Hundredths("HeaderBottom", 720);
    m_nFooterTop = Hundredths("FooterTop", 15120);
    m_nFooterBottom = Hundredths("FooterBottom", 15552);
    m_bExcludeNumbers = ProfileInt("ExcludeNumbers", 1);
    m_nWordCase = ProfileInt("WordCase", 0);
    m_bPrintHeadings = ProfileInt("PrintHeadings", 1);
    m_bHardspace = ProfileInt("Hardspace", 1);
    if (m_pDoc)
    {
        // The dialog edits its own copies of header and footer; OnOK hands them back, so Cancel
        // leaves the document's text as it was.
        m_header = m_pDoc->GetIndexHeader();
        m_footer = m_pDoc->GetIndexFooter();
        m_bHeaderCenter = m_pDoc->GetIndexHeaderCenter() ? 1 : 0;
        m_bFooterCenter = m_pDoc->GetIndexFooterCenter() ? 1 : 0;
    }
    // Needs the header and footer copied above, as the font of their first character takes
    // precedence over the stored one.
    m_nHeaderFontID = InitialFontID(m_header, "HeaderFont");
    m_nFooterFontID = InitialFontID(m_footer, "FooterFont");

    CDialog::OnInitDialog();
    // The combo is still empty when the base class loads the controls, so the index cannot take
    // effect there. It is selected here once the strings exist, and before UpdatePreview reads the
    // controls back; otherwise m_nWordCase would become -1. A stored index outside 0 to 2 selects
    // "Lowercase".
    if (CWnd* pCase = GetDlgItem(IDC_IX_WORD_CASE))
    {
        auto* pCombo = static_cast<CComboBox*>(pCase);
        pCombo->ResetContent();
        pCombo->AddString("Lowercase");
        pCombo->AddString("Uppercase");
        pCombo->AddString("First Occurence");
        pCombo->SetCurSel(m_nWordCase >= 0 && m_nWordCase <= 2 ? m_nWordCase : 0);
    }
    m_wndPreview.CreateInPlaceOf(IDC_IX_PREVIEW, this);
    // The display flags and, through UpdatePreview, the measurements are in place before Init and
    // Refresh, so the first picture already shows the stored layout.
    m_wndPreview.m_bShowMargins = m_wndPreview.m_bShowGutter = m_wndPreview.m_bShowHeader = 1;
    m_wndPreview.m_bShowFooter = m_wndPreview.m_bShowTextLines = 1;
    UpdatePreview();
    m_wndPreview.Init();
    m_wndPreview.Refresh();
    m_wndPreview.Invalidate(TRUE);
    // The message map has no handler for changes in the ruler boxes, so the preview follows them
    // by polling twice a second.
    m_nTimer = SetTimer(kPreviewTimer, 500, nullptr);
    m_btnEditFooter.EnableWindow(m_bUseTranFooter ? FALSE : TRUE);
    return TRUE;
}

// Reads all controls into the members, then passes the layout to the preview in inches, 25
// becoming 0.25. The members therefore change while the user is still editing, even if the dialog
// is cancelled later. Nothing is redrawn here; the caller has to call Refresh and Invalidate.
void CIndexDlg::UpdatePreview()
{
    UpdateData(TRUE);
    m_wndPreview.m_fLeftMargin = m_nLeftMargin / 100.0f;
    m_wndPreview.m_fRightMargin = m_nRightMargin / 100.0f;
    m_wndPreview.m_fTopMargin = m_nTopMargin / 100.0f;
    m_wndPreview.m_fBottomMargin = m_nBottomMargin / 100.0f;
    m_wndPreview.m_fGutter = m_nGutter / 100.0f;
    m_wndPreview.m_nGutterType = m_nGutterType;
    m_wndPreview.m_fHeaderTop = m_nHeaderTop / 100.0f;
    m_wndPreview.m_fHeaderBottom = m_nHeaderBottom / 100.0f;
    m_wndPreview.m_fFooterTop = m_nFooterTop / 100.0f;
    m_wndPreview.m_fFooterBottom = m_nFooterBottom / 100.0f;
}

void CIndexDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Other timer ids only go on to the base class. WM_TIMER also arrives while a nested modal
    // dialog is open, so the members can be refreshed during that time.
    if (nIDEvent == kPreviewTimer)
    {
        UpdatePreview();
        m_wndPreview.Refresh();
        m_wndPreview.Invalidate(TRUE);
    }
    CDialog::OnTimer(nIDEvent);
}

void CIndexDlg::OnDestroy()
{
    // The timer is stopped while the window handle still exists. Clearing the id keeps a repeated
    // call from killing it twice.
    if (m_nTimer)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    CDialog::OnDestroy();
}

void CIndexDlg::OnUseTranFooter()
{
    // The click changes only the check box, so its state must be read into m_bUseTranFooter before
    // the button is switched.
    UpdateData(TRUE);
    m_btnEditFooter.EnableWindow(m_bUseTranFooter ? FALSE : TRUE);
}

void CIndexDlg::ChooseFont(LOGFONT& lf, COLORREF& cr)
{
    CClientDC screen(this);
    // The lower bound of 1 keeps the divisor of the second MulDiv from being zero.
    const int dpi = std::max(1, screen.GetDeviceCaps(LOGPIXELSY));
    LOGFONT shown = lf;
    // The font dialog works in pixels, the stored font in twips. At 96 dpi, -160 * 96 / 1440 is
    // -10.67, which MulDiv rounds to -11.
    shown.lfHeight = MulDiv(lf.lfHeight, dpi, 1440);
    CDC printer;
    const BOOL bPrinter = AfxCreatePrinterDC(printer);
    // The printer DC is passed only if one could be created; otherwise the dialog gets none. It is
    // declared before the dialog so that it outlives it.
    CFontDialog dlg(&shown,
                    CF_BOTH | CF_EFFECTS | kFontWysiwyg | kFontScalableOnly | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT,
                    bPrinter ? &printer : nullptr, this);
    dlg.m_cf.rgbColors = cr;
    // Cancel returns before lf and cr are touched, so font and colour change together or not at
    // all.
    if (dlg.DoModal() != IDOK)
        return;
    LOGFONT chosen{};
    dlg.GetCurrentFont(&chosen);
    // Uses the same dpi as the way in: -11 pixels at 96 dpi become -165 twips, so heights there
    // move in steps of 15 twips.
    chosen.lfHeight = MulDiv(chosen.lfHeight, 1440, dpi);
    lf = chosen;
    cr = dlg.GetColor();
}

// This and the next handler change only the members; the profile gets the fonts and colours in
// OnOK.
void CIndexDlg::OnBtnWordFont() { ChooseFont(*m_pWordFont, m_crWordColor); }
void CIndexDlg::OnBtnPositionFont() { ChooseFont(*m_pPositionFont, m_crPositionColor); }

void CIndexDlg::OnBtnHeaderFont()
{
    if (!m_pDoc)
        return;
    const BYTE byFont = m_pDoc->GetNewFont(m_nHeaderFontID, this, "(Index Header) Font");
    // The value 255 means that no font was picked, so it can never be taken as a font id here.
    if (byFont == 255)
        return;
    m_nHeaderFontID = byFont;
    // The new font replaces the fonts of all characters in the header, including those set one by
    // one in the editor. The id is kept separately so that a header without text has a font too.
    m_header.SetFontIDAll(byFont);
}

void CIndexDlg::OnBtnFooterFont()
{
    if (!m_pDoc)
        return;
    const BYTE byFont = m_pDoc->GetNewFont(m_nFooterFontID, this, "(Index Footer) Font");
    if (byFont == 255)
        return;
    m_nFooterFontID = byFont;
    m_footer.SetFontIDAll(byFont);
}

void CIndexDlg::OnBtnEditHeader()
{
    // EditGroup depends on current margins, gutter and centering, which may have been typed since
    // the last timer tick.
    UpdateData(TRUE);
    EditGroup(m_header, 0, m_nHeaderFontID, m_bHeaderCenter, m_nHeaderTop, m_nHeaderBottom);
}

void CIndexDlg::OnBtnEditFooter()
{
    UpdateData(TRUE);
    EditGroup(m_footer, 1, m_nFooterFontID, m_bFooterCenter, m_nFooterTop, m_nFooterBottom);
}

void CIndexDlg::EditGroup(CTessStringGroup& group, int nKind, BYTE byFont, int bCenter, int nTop, int nBottom)
{
    if (!m_pDoc)
        return;
    // The editor needs a paragraph style in the document, so one is added for the length of the
    // call and deleted on both ways out.
    CTessParaProp style;
    style.SetName(nKind == 0 ? "Index Header" : "Index Footer");
    style.SetFontID(byFont);
    style.SetJustify(bCenter ? CTessParaProp::JustifyCenter : CTessParaProp::JustifyLeft);
    const short nStyle = m_pDoc->AddParaProp(style);
    // Usable line width in twips. A page 12240 wide with margins and side gutter of 360 each
    // leaves 11160. A top gutter (type 1) takes no width, so it is not subtracted.
    int nLength = m_pDoc->GetPageWidth() - TessHundredthsToTwips(m_nLeftMargin) - TessHundredthsToTwips(m_nRightMargin);
    if (m_nGutterType == 0)
        nLength -= TessHundredthsToTwips(m_nGutter);
    // Both edges are measured downwards from the same origin, so the height is bottom minus top:
    // with the default footer, 15552 - 15120 = 432 twips.
    const int nHeight = TessHundredthsToTwips(static_cast<short>(nBottom)) - TessHundredthsToTwips(static_cast<short>(nTop));
    try
    {
        CReducedHeaderFooterDlg dlg(nKind, nStyle, this);
        dlg.SetLines(group, m_pDoc);
        dlg.SetTextSize(nLength, nHeight);
        // The edited lines replace the group only on OK. The dialog is destroyed at the end of the
        // try block, before the style it uses is deleted.
        if (dlg.DoModal() == IDOK)
            group = dlg.m_lines;
    }
    catch (...)
    {
        // An exception must not leave the temporary style in the document, so it is removed before
        // the exception travels on.
        m_pDoc->DeleteParaProp(nStyle);
        throw;
    }
    m_pDoc->DeleteParaProp(nStyle);
}

void CIndexDlg::OnBtnPageNumbers()
{
    if (!m_pDoc)
        return;
    // The page number dialog edits a copy, which reaches the document on that dialog's own OK.
    // Such a change therefore stays even if the index dialog is cancelled afterwards.
    CTessPageProp copy = m_pDoc->GetIndexPageProp();
    CKRPageNumDlg dlg(&copy, m_pDoc, this);
    dlg.m_bHideApplyTo = 1;
    if (dlg.DoModal() == IDOK)
        m_pDoc->SetIndexPageProp(copy);
}

void CIndexDlg::OnBtnExcludeWords()
{
    if (!m_pIndexer)
        return;
    CExcludedWordsDlg dlg(m_pIndexer, this);
    // The result is not needed, because the dialog updates the indexer itself in its OnOK.
    dlg.DoModal();
}

void CIndexDlg::AddExcludedPages(const CString& strText, CTranscriptDoc* pDoc, CTranscriptIndexer* pIndexer)
{
    if (!pDoc || !pIndexer)
        return;
    int start = 0;
    // The <= lets the text after the last comma through even if it is empty; the pass then moves
    // start beyond the length and the loop ends. "1,3,9-11" has length 8: the parts start at 0, 2
    // and 4, and start ends at 9. Empty parts, as in "1,,3", are skipped.
    while (start <= strText.GetLength())
    {
        int comma = strText.Find(',', start);
        if (comma < 0)
            comma = strText.GetLength();
        CString part = strText.Mid(start, comma - start);
        start = comma + 1;
        part.Trim(" ");
        if (part.IsEmpty())
            continue;
        // The first dash splits a range, so "9-11" gives the labels "9" and "11". A part without a
        // dash is one label, added if the document can map it to a page.
        const int dash = part.Find('-');
        if (dash >= 0)
        {
            const int first = pDoc->GetPageFromPrintPage(part.Left(dash));
            const int last = pDoc->GetPageFromPrintPage(part.Mid(dash + 1));
            // A negative page marks an unknown label. If either end is unknown, or the range is
            // reversed or has equal ends, nothing is added.
            if (first >= 0 && first < last)
            {
                // One walk object serves the whole range, which is run through in ascending page
                // order. The indexer receives each page's printed label, not its position in the
                // document.
                CTranscriptDoc::CPrintPageWalk numbers;
                for (int p = first; p <= last; ++p)
                    pIndexer->AddExcludedPage(pDoc->GetPrintPageNumber(p, numbers));
            }
        }
        else if (pDoc->GetPageFromPrintPage(part) >= 0)
            pIndexer->AddExcludedPage(part);
    }
}

void CIndexDlg::OnOK()
{
    // If validation fails, the dialog stays open and nothing has been stored yet.
    if (!UpdateData(TRUE))
        return;
    WriteTwips("HeaderTop", m_nHeaderTop);
    WriteTwips("HeaderBottom", m_nHeaderBottom);
    WriteTwips("FooterTop", m_nFooterTop);
    WriteTwips("FooterBottom", m_nFooterBottom);
    WriteTwips("Gutter", m_nGutter);
    WriteInt("GutterType", m_nGutterType);
    WriteFont("WordFont", *m_pWordFont);
    WriteFont("PositionFont", *m_pPositionFont);
    WriteInt("WordColor", static_cast<int>(m_crWordColor));
    WriteInt("PositionColor", static_cast<int>(m_crPositionColor));
    WriteInt("Columns", m_nColumns);
    WriteTwips("LeftMargin", m_nLeftMargin);
    WriteTwips("TopMargin", m_nTopMargin);
    WriteTwips("RightMargin", m_nRightMargin);
    WriteTwips("BottomMargin", m_nBottomMargin);
    CAppProfile* pProfile = AfxGetAppProfile();
    if (m_pDoc)
    {
        // Taken from the document, where the page number dialog has already put its changes, so
        // the profile receives the settings now in force.
        const CTessPageProp page = m_pDoc->GetIndexPageProp();
        WriteInt("PrintPageNumbers", page.GetShowPageNumbers());
        pProfile->WriteProfileString(kSection, "PageNumPrefix", page.GetPageNumPrefix());
        pProfile->WriteProfileString(kSection, "PageNumText", page.GetPageNumText());
        WriteInt("NewPageNumber", page.GetNewPageNumber());
        WriteInt("XPosFrom", page.GetPageNumberXPosFrom());
        WriteInt("XPos", page.GetPageNumberXPos());
        WriteInt("FontID", page.GetPageNumberFontID());
        WriteInt("YPos", page.GetPageNumberYPos());
    }
    WriteInt("UseTranFooter", m_bUseTranFooter);
    if (m_pDoc)
    {
        // Pages named here are added to those the indexer already excludes; none are removed.
        AddExcludedPages(m_strExcludePages, m_pDoc, m_pIndexer);
        m_pDoc->SetIndexHeader(m_header);
        m_pDoc->SetIndexFooter(m_footer);
        m_pDoc->SetIndexHeaderCenter(m_bHeaderCenter);
        m_pDoc->SetIndexFooterCenter(m_bFooterCenter);
        LOGFONT lf{};
        // A font id has meaning only within its document, so the profile stores the full LOGFONT.
        // InitialFontID turns it back into an id for a document whose header or footer has no
        // text.
        m_pDoc->GetFont(m_nHeaderFontID).GetLogFont(&lf);
        WriteFont("HeaderFont", lf);
        m_pDoc->GetFont(m_nFooterFontID).GetLogFont(&lf);
        WriteFont("FooterFont", lf);
        WriteInt("Footer Font ID", m_nFooterFontID);
    }
    WriteInt("PrintHeadings", m_bPrintHeadings);
    WriteInt("ExcludeNumbers", m_bExcludeNumbers);
    WriteInt("WordCase", m_nWordCase);
    WriteInt("Hardspace", m_bHardspace);
    if (m_pIndexer)
    {
        m_pIndexer->SetExcludeNumbers(m_bExcludeNumbers);
        m_pIndexer->SetWordCase(m_nWordCase);
        m_pIndexer->SetHardspace(m_bHardspace);
    }
    // The controls were already read at the top, so the dialog is closed directly instead of
    // through CDialog::OnOK, which would read them again.
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExcludedWordsDlg, CDialog)
    ON_BN_CLICKED(IDC_XW_ADD, &CExcludedWordsDlg::OnBtnAdd)
    ON_BN_CLICKED(IDC_XW_DELETE, &CExcludedWordsDlg::OnBtnDelete)
END_MESSAGE_MAP()

CExcludedWordsDlg::CExcludedWordsDlg(CTranscriptIndexer* pIndexer, CWnd* pParent)
    : CDialog(IDD_TESS_EXCLUDED_WORDS, pParent), m_pIndexer(pIndexer)
{
}

void CExcludedWordsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_XW_LIST, m_lstWords);
}

BOOL CExcludedWordsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The font is a member because a control does not own the font it is given; it must live as
    // long as the list box. The test avoids creating it again if the dialog is shown a second
    // time.
    if (!m_font.IsCreated())
        m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    m_lstWords.SetFont(&m_font);
    if (m_pIndexer)
        for (int i = 0; i < m_pIndexer->GetExclusionCount(); ++i)
            m_lstWords.AddString(m_pIndexer->GetExclusion(i));
    return TRUE;
}

void CExcludedWordsDlg::AddWord(CString strWord)
{
    if (strWord.IsEmpty())
        return;
    // The argument is a copy, so the caller's string keeps its case. Adding "The" when "the" is
    // listed does nothing. Spaces are not trimmed, so they count as part of the word.
    strWord.MakeLower();
    if (m_lstWords.FindStringExact(-1, strWord) >= 0)
        return;
    m_lstWords.AddString(strWord);
}

void CExcludedWordsDlg::OnBtnAdd()
{
    CKRGeneralDlg dlg(this);
    dlg.m_strTitle = "Add Exclusion";
    dlg.m_strPrompt = "Word to exclude";
    if (dlg.DoModal() == IDOK)
        AddWord(dlg.m_strText);
}

void CExcludedWordsDlg::OnBtnDelete()
{
    const int sel = m_lstWords.GetCurSel();
    // GetCurSel gives -1 when nothing is selected. Only the list box changes here; the indexer
    // loses the word on OK.
    if (sel >= 0)
        m_lstWords.DeleteString(static_cast<UINT>(sel));
}

void CExcludedWordsDlg::OnOK()
{
    if (m_pIndexer)
    {
        // Clearing first is what makes deletions take effect, since the loop can only add. An
        // empty list box thus leaves no exclusions.
        m_pIndexer->ClearExclusions();
        for (int i = 0; i < m_lstWords.GetCount(); ++i)
        {
            CString word;
            m_lstWords.GetText(i, word);
            m_pIndexer->AddExclusion(word);
        }
        // Called once, after the loop, so that the complete list is written. Cancel never gets
        // here and leaves the indexer's words unchanged.
        m_pIndexer->WriteExclusions();
    }
    CDialog::OnOK();
}
