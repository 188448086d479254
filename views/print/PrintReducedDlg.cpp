/*
 * Runs the setup dialog for reduced and landscaped printing and the smaller dialog that edits its
 * header or footer text. The constructor loads settings from the profile and the header and footer
 * from the document; after that the dialog works on its own members, which data exchange keeps in
 * step with the controls. A timer repeatedly pulls the controls into those members and redraws a
 * page preview from them. Only OK writes the settings to the profile and hands the header and
 * footer back to the document. Lengths are twips in the profile, hundredths of an inch in the
 * dialog and inches in the preview.
 */
#include "print/PrintReducedDlg.h"

#include "model/TessFont.h"
#include "model/TessParaProp.h"
#include "model/TranscriptDoc.h"
#include "rulerbox/Rulerbox.h"
#include "styledlg/ParaPropDlg.h"

#include "afx/profile.h"
#include "ui/font.h"
#include "ui/occ.h"

#include <memory>

namespace {

constexpr const char* kTessaly = "Tessaly";
constexpr const char* kReducedPrinting = "Reduced Printing";
// Property of the ruler control that DDX_OCInt and DDX_OCShort read and write; the members
// exchanged through it hold hundredths of an inch.
constexpr DISPID kInches = 1;
constexpr UINT_PTR kPreviewTimer = 1;

// The profile stores the position in this table, not the text, so inserting, removing or
// reordering entries changes what a saved choice means. The default index 7 is "Courier New 8"
// here.
const char* const kReducedFonts[] = {"Arial 10",       "Arial 9",        "Arial 8",       "Arial Narrow 11",
                                     "Arial Narrow 10", "Arial Narrow 9", "Courier New 9", "Courier New 8",
                                     "Courier New 7",   "Small Fonts 9",  "Small Fonts 8", "Small Fonts 7",
                                     "Verdana 9",       "Verdana 8",      "Verdana 7"};
// A separate table with its own saved index; it has 12 entries against 15 in the reduced one, so
// an index valid there may be out of range here. The default index 7 is "Courier New 11".
const char* const kLandscapedFonts[] = {"Arial 14",        "Arial 13",        "Arial 12",       "Arial Narrow 16",
                                        "Arial Narrow 15", "Arial Narrow 14", "Courier New 12", "Courier New 11",
                                        "Courier New 10",  "Verdana 11",      "Verdana 10",     "Verdana 9"};

// Builds the template once, on the first call, and returns a reference that stays valid until the
// program ends. WS_GROUP on the first radio button of a pair starts the run that DDX_Radio numbers
// from 0, so the order of the buttons fixes the stored values: Across 0, Down 1; Side 0, Top 1.
// The blank IDC_TESS_PR_PREVIEW text only reserves the place and size of the preview window.
const CDialogTemplate& PrintReducedTemplate()
{
    const char* kRuler = CRulerbox::kClassID;
    static const CDialogTemplate t =
        CDialogTemplate("Print Reduced Transcript", 334, 246)
            .LText("Transcript Font", -1, 7, 9, 60, 8)
            .ComboBox(IDC_TESS_PR_FONT, 70, 7, 120, 90, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
            .RadioButton("Print &Across", IDC_TESS_PR_ACROSS, 7, 25, 70, 10, WS_GROUP | WS_TABSTOP)
            .RadioButton("Print &Down", IDC_TESS_PR_DOWN, 90, 25, 70, 10)
            .GroupBox("&Margins", -1, 7, 39, 183, 48)
            .LText("Top", -1, 14, 54, 24, 8)
            .OleControl(kRuler, IDC_TESS_PR_TOP, 40, 51, 50, 14)
            .LText("Bottom", -1, 98, 54, 30, 8)
            .OleControl(kRuler, IDC_TESS_PR_BOTTOM, 132, 51, 50, 14)
            .LText("Left", -1, 14, 70, 24, 8)
            .OleControl(kRuler, IDC_TESS_PR_LEFT, 40, 67, 50, 14)
            .LText("Right", -1, 98, 70, 30, 8)
            .OleControl(kRuler, IDC_TESS_PR_RIGHT, 132, 67, 50, 14)
            .GroupBox("&Gutter", -1, 7, 91, 183, 28)
            .OleControl(kRuler, IDC_TESS_PR_GUTTER, 14, 101, 50, 14)
            .RadioButton("&Side", IDC_TESS_PR_GUTTER_SIDE, 80, 103, 40, 10, WS_GROUP | WS_TABSTOP)
            .RadioButton("T&op", IDC_TESS_PR_GUTTER_TOP, 128, 103, 40, 10)
            .GroupBox("&Header", -1, 7, 123, 183, 46)
            .LText("Top", -1, 14, 138, 24, 8)
            .OleControl(kRuler, IDC_TESS_PR_HEADER_TOP, 40, 135, 50, 14)
            .LText("Bottom", -1, 98, 138, 30, 8)
            .OleControl(kRuler, IDC_TESS_PR_HEADER_BOTTOM, 132, 135, 50, 14)
            .CheckBox("&Centered", IDC_TESS_PR_HEADER_CENTER, 14, 153, 52, 10, WS_GROUP | WS_TABSTOP)
            .PushButton("&Edit Header", IDC_TESS_PR_EDIT_HEADER, 70, 151, 56, 14, WS_TABSTOP)
            .PushButton("Fo&nt", IDC_TESS_PR_HEADER_FONT, 132, 151, 50, 14, WS_TABSTOP)
            .GroupBox("&Footer", -1, 7, 173, 183, 46)
            .LText("Top", -1, 14, 188, 24, 8)
            .OleControl(kRuler, IDC_TESS_PR_FOOTER_TOP, 40, 185, 50, 14)
            .LText("Bottom", -1, 98, 188, 30, 8)
            .OleControl(kRuler, IDC_TESS_PR_FOOTER_BOTTOM, 132, 185, 50, 14)
            .CheckBox("Cente&red", IDC_TESS_PR_FOOTER_CENTER, 14, 203, 52, 10, WS_GROUP | WS_TABSTOP)
            .PushButton("Ed&it Footer", IDC_TESS_PR_EDIT_FOOTER, 70, 201, 56, 14, WS_TABSTOP)
            .PushButton("Fon&t", IDC_TESS_PR_FOOTER_FONT, 132, 201, 50, 14, WS_TABSTOP)
            .CheckBox("Transcript headers on reduced  pages", IDC_TESS_PR_REDUCED_HEADER, 7, 224, 183, 10,
                      WS_TABSTOP)
            .CheckBox("Use transcript footer", IDC_TESS_PR_USE_TRAN_FOOTER, 200, 196, 127, 10, WS_TABSTOP)
            .LText("", IDC_TESS_PR_PREVIEW, 200, 7, 127, 150)
            .CheckBox("Print lines for notes", IDC_TESS_PR_NOTE_LINES, 200, 162, 127, 10, WS_TABSTOP)
            .CheckBox("Print bookmarks/comments", IDC_TESS_PR_NOTE_COMMENTS, 200, 176, 127, 10, WS_TABSTOP)
            .DefPushButton("OK", IDOK, 200, 224, 60, 14, WS_TABSTOP)
            .PushButton("Cancel", IDCANCEL, 267, 224, 60, 14, WS_TABSTOP);
    return t;
}

// Shared by the header and the footer. The label, the title and the real editor, which takes the
// place of the blank IDC_TESS_HF_EDITOR text, are supplied in OnInitDialog.
const CDialogTemplate& HeaderFooterTemplate()
{
    static const CDialogTemplate t = CDialogTemplate("Header / Footer", 330, 132)
                                         .LText("", IDC_TESS_HF_LABEL, 7, 7, 200, 8)
                                         .LText("", IDC_TESS_HF_EDITOR, 7, 18, 316, 86)
                                         .DefPushButton("O&K", IDOK, 206, 111, 55, 14, WS_TABSTOP)
                                         .PushButton("Cancel", IDCANCEL, 268, 111, 55, 14, WS_TABSTOP);
    return t;
}

// These objects register the templates during static initialization, before a dialog can be
// constructed with either ID.
const CDialogTemplateRegistration kReducedRegistration(IDD_TESS_PRINT_REDUCED, PrintReducedTemplate());
const CDialogTemplateRegistration kHeaderFooterRegistration(IDD_TESS_REDUCED_HEADER_FOOTER, HeaderFooterTemplate());

int ProfileInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    // GetProfileInt returns an unsigned value; the cast gives a stored negative number its sign
    // back.
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(lpszSection, lpszKey, nDefault));
}

void WriteInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nValue)
{
    AfxGetAppProfile()->WriteProfileInt(lpszSection, lpszKey, nValue);
}

// A length read from the profile (twips), in hundredths; the landscaped key defaults to the
// reduced one's value.
int ReadLength(bool bLandscaped, LPCTSTR lpszReduced, LPCTSTR lpszLandscaped, int nDefault)
{
    int nTwips = ProfileInt(kTessaly, lpszReduced, nDefault);
    // The value just read serves as the default, so a landscaped layout that was never saved
    // starts from the reduced settings. With neither key present, a default of 360 twips comes
    // back as 25 and 720 as 50.
    if (bLandscaped)
        nTwips = ProfileInt(kTessaly, lpszLandscaped, nTwips);
    return TessTwipsToHundredths(nTwips);
}

// Takes the font of the very first character to stand for the whole group. 255 means there is no
// character to ask, either because the group has no lines or because its first line is empty, even
// if later lines have text.
BYTE FirstFontID(const CTessStringGroup& lines)
{
    if (lines.GetNumLines() == 0 || lines.GetLine(0).GetLength() == 0)
        return 255;
    return lines.GetLine(0)[0].GetFontID();
}

}  // namespace

int TessReducedFontChoiceCount(bool bLandscaped)
{
    return bLandscaped ? static_cast<int>(std::size(kLandscapedFonts)) : static_cast<int>(std::size(kReducedFonts));
}

CString TessReducedFontChoice(bool bLandscaped, int nIndex)
{
    // An index of -1 or one equal to the count yields an empty string instead of reading past the
    // table.
    if (nIndex < 0 || nIndex >= TessReducedFontChoiceCount(bLandscaped))
        return CString();
    return bLandscaped ? kLandscapedFonts[nIndex] : kReducedFonts[nIndex];
}

BEGIN_MESSAGE_MAP(CPrintReducedDlg, CDialog)
    ON_BN_CLICKED(IDC_TESS_PR_EDIT_FOOTER, &CPrintReducedDlg::OnEditFooter)
    ON_BN_CLICKED(IDC_TESS_PR_EDIT_HEADER, &CPrintReducedDlg::OnEditHeader)
    ON_BN_CLICKED(IDC_TESS_PR_FOOTER_FONT, &CPrintReducedDlg::OnFooterFont)
    ON_BN_CLICKED(IDC_TESS_PR_HEADER_FONT, &CPrintReducedDlg::OnHeaderFont)
    ON_BN_CLICKED(IDC_TESS_PR_USE_TRAN_FOOTER, &CPrintReducedDlg::OnUseTranFooter)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CPrintReducedDlg::CPrintReducedDlg(CString strCaption, CTranscriptDoc* pDoc, int bNoteLayout, CWnd* pParent)
    : CDialog(IDD_TESS_PRINT_REDUCED, pParent), m_pDoc(pDoc), m_strCaption(strCaption), m_bNoteLayout(bNoteLayout)
{
    const bool bLand = IsLandscaped();
    // Exchanged as a radio index, so the default 1 selects Print Down. This setting and the two
    // note settings have one key for both orientations.
    m_nPageOrder = ProfileInt(kTessaly, "Reduced Page Order", 1);
    m_bNoteLines = ProfileInt(kTessaly, "MargentLines", 1);
    m_bNoteComments = ProfileInt(kTessaly, "MargentNotes", 1);
    m_nLeftMargin = ReadLength(bLand, "Reduced Left Margin", "Landscaped Left Margin", 360);
    m_nRightMargin = ReadLength(bLand, "Reduced Right Margin", "Landscaped Right Margin", 360);
    m_nTopMargin = ReadLength(bLand, "Reduced Top Margin", "Landscaped Top Margin", 720);
    m_nBottomMargin = ReadLength(bLand, "Reduced Bottom Margin", "Landscaped Bottom Margin", 720);
    m_nGutter = ReadLength(bLand, "Reduced Gutter", "Landscaped Gutter", 360);
    m_nGutterType = ProfileInt(kTessaly, "Reduced Gutter Type", 0);
    // Same fallback as in ReadLength: the reduced gutter type applies until a landscaped one has
    // been saved.
    if (bLand)
        m_nGutterType = ProfileInt(kTessaly, "Landscaped Gutter Type", m_nGutterType);
    // The header and footer positions are shorts because they are exchanged with DDX_OCShort. The
    // conversion comes before the narrowing: the largest default, 15552 twips, is 1080 by then.
    m_nHeaderTop = static_cast<short>(ReadLength(bLand, "Reduced Header Top", "Landscaped Header Top", 288));
    m_nHeaderBottom = static_cast<short>(ReadLength(bLand, "Reduced Header Bottom", "Landscaped Header Bottom", 720));
    m_nFooterTop = static_cast<short>(ReadLength(bLand, "Reduced Footer Top", "Landscaped Footer Top", 15120));
    m_nFooterBottom = static_cast<short>(ReadLength(bLand, "Reduced Footer Bottom", "Landscaped Footer Bottom", 15552));
    // Here the orientation picks the section and the key stays the same, unlike the lengths, so
    // the landscaped setting does not fall back to the reduced one.
    m_bUseTranFooter = ProfileInt(bLand ? "Landscaped Reduced" : "Reduced", "Use Tran Footer", 0);
    m_bPrintReducedHeader = ProfileInt(kTessaly, "Print Reduced Header", 0);
    // Without a document the profile settings can still be shown and saved, but the header and
    // footer stay empty. The return must come before the code below, which uses m_pDoc unchecked.
    if (m_pDoc == nullptr)
        return;

    m_bHeaderCenter = m_pDoc->GetReducedHeaderCenter();
    m_bFooterCenter = m_pDoc->GetReducedFooterCenter();
    m_header = m_pDoc->GetReducedHeader();
    m_footer = m_pDoc->GetReducedFooter();
    // The text must be fetched before this, since its own font takes precedence over the one saved
    // in the profile. The IDs must in turn be known before the remembered header is rebuilt below.
    m_nHeaderFontID = FontIDOf(m_header, bLand ? "Landscaped Header Font" : "Reduced Header Font");
    m_nFooterFontID = FontIDOf(m_footer, bLand ? "Landscaped Footer Font" : "Reduced Footer Font");

    if (m_header.GetNumLines() == 0)
    {
        // The header remembered from the last OK, in the header font; empty lines are dropped
        // and the others kept in order.
        CTessParaProp style;
        style.SetFontID(m_nHeaderFontID);
        style.SetJustify(m_bHeaderCenter ? CTessParaProp::JustifyCenter : CTessParaProp::JustifyLeft);
        // The paragraph style has to be in the document first, because the lines refer to it by
        // the ID returned here.
        const short nStyle = m_pDoc->AddParaProp(style);
        // The count limits which keys are read, so numbered lines left over from an earlier,
        // longer header are ignored. With no count saved the loop does not run.
        const int n = ProfileInt(kReducedPrinting, "Last Header Lines", 0);
        for (int i = 0; i < n; ++i)
        {
            CString key;
            key.Format("Last Header Line %d", i);
            const CString text = AfxGetAppProfile()->GetProfileString(kReducedPrinting, key, "");
            if (text.IsEmpty())
                continue;
            CTessString line(text, m_nHeaderFontID);
            line.SetParagraph(1, nStyle);
            m_header.InsertLine(m_header.GetNumLines(), line);
        }
        m_header.SetFontIDAll(m_nHeaderFontID);
    }
}

CPrintReducedDlg::~CPrintReducedDlg() = default;

// Picks the font for a header or footer: the one its text already uses, else the one saved under
// lpszKey, which is added to the document to obtain an ID. If nothing usable is saved the result
// is 0. Needs a document whenever a saved font is found.
BYTE CPrintReducedDlg::FontIDOf(const CTessStringGroup& lines, LPCTSTR lpszKey)
{
    const BYTE nFirst = FirstFontID(lines);
    if (nFirst != 255)
        return nFirst;
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    BYTE nID = 0;
    if (AfxGetAppProfile()->GetProfileBinary(kReducedPrinting, lpszKey, &pData, &nBytes))
    {
        // GetProfileBinary allocates the buffer with new[] and leaves it to the caller, so it is
        // taken over at once and freed on every path.
        std::unique_ptr<BYTE[]> data(pData);
        LOGFONT lf;
        // A block of any other length was not written in the format OnOK uses and is ignored,
        // leaving ID 0.
        if (nBytes == LOGFONT_STORED_SIZE && AfxLogFontFromBytes(data.get(), nBytes, lf))
        {
            CTessFont font;
            font.SetLogFont(&lf);
            nID = m_pDoc->AddFont(font);
        }
    }
    return nID;
}

// Runs in both directions: from members to controls on UpdateData(FALSE), back on
// UpdateData(TRUE). The DDX_Control calls attach the control members the first time through, which
// happens inside CDialog::OnInitDialog, so those members cannot be used before that call.
void CPrintReducedDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TESS_PR_FONT, m_cbFont);
    DDX_Control(pDX, IDC_TESS_PR_DOWN, m_btnPrintDown);
    DDX_Control(pDX, IDC_TESS_PR_ACROSS, m_btnPrintAcross);
    DDX_Control(pDX, IDC_TESS_PR_EDIT_FOOTER, m_btnEditFooter);
    DDX_Control(pDX, IDC_TESS_PR_NOTE_LINES, m_btnNoteLines);
    DDX_Control(pDX, IDC_TESS_PR_NOTE_COMMENTS, m_btnNoteComments);
    DDX_OCInt(pDX, IDC_TESS_PR_TOP, kInches, m_nTopMargin);
    DDX_OCInt(pDX, IDC_TESS_PR_BOTTOM, kInches, m_nBottomMargin);
    DDX_OCInt(pDX, IDC_TESS_PR_LEFT, kInches, m_nLeftMargin);
    DDX_OCInt(pDX, IDC_TESS_PR_RIGHT, kInches, m_nRightMargin);
    DDX_OCInt(pDX, IDC_TESS_PR_GUTTER, kInches, m_nGutter);
    DDX_Radio(pDX, IDC_TESS_PR_ACROSS, m_nPageOrder);
    DDX_Radio(pDX, IDC_TESS_PR_GUTTER_SIDE, m_nGutterType);
    DDX_OCShort(pDX, IDC_TESS_PR_FOOTER_BOTTOM, kInches, m_nFooterBottom);
    DDX_OCShort(pDX, IDC_TESS_PR_HEADER_BOTTOM, kInches, m_nHeaderBottom);
    DDX_OCShort(pDX, IDC_TESS_PR_FOOTER_TOP, kInches, m_nFooterTop);
    DDX_OCShort(pDX, IDC_TESS_PR_HEADER_TOP, kInches, m_nHeaderTop);
    DDX_Check(pDX, IDC_TESS_PR_FOOTER_CENTER, m_bFooterCenter);
    DDX_Check(pDX, IDC_TESS_PR_HEADER_CENTER, m_bHeaderCenter);
    DDX_Check(pDX, IDC_TESS_PR_REDUCED_HEADER, m_bPrintReducedHeader);
    DDX_CBIndex(pDX, IDC_TESS_PR_FONT, m_nFontIndex);
    DDX_Check(pDX, IDC_TESS_PR_USE_TRAN_FOOTER, m_bUseTranFooter);
    DDX_Check(pDX, IDC_TESS_PR_NOTE_LINES, m_bNoteLines);
    DDX_Check(pDX, IDC_TESS_PR_NOTE_COMMENTS, m_bNoteComments);
}

BOOL CPrintReducedDlg::OnInitDialog()
{
    // Must come first: it attaches m_cbFont and the button members used below.
    CDialog::OnInitDialog();
    m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_cbFont.SetFont(&m_font, TRUE);
    SetWindowText(m_strCaption);
    const bool bLand = IsLandscaped();
    if (bLand || m_bNoteLayout)
    {
        // The page order applies to neither of these layouts, so its buttons are hidden; their
        // value is still exchanged and saved.
        m_btnPrintAcross.ShowWindow(SW_HIDE);
        m_btnPrintDown.ShowWindow(SW_HIDE);
    }
    m_cbFont.ResetContent();
    for (int i = 0; i < TessReducedFontChoiceCount(bLand); ++i)
        m_cbFont.AddString(TessReducedFontChoice(bLand, i));
    // Read only now because the combo box must hold its entries before an index can be selected.
    // The UpdateData that follows makes the selection; PassValuesToPreview reads the controls
    // back, so running it earlier would replace the index with the combo box's empty selection.
    m_nFontIndex = ProfileInt(kReducedPrinting, bLand ? "Landscaped Font" : "Reduced Font", 7);
    UpdateData(FALSE);

    // The preview window has to exist before it is given flags and measurements, and it needs both
    // before its first drawing.
    m_wndPreview.CreateInPlaceOf(IDC_TESS_PR_PREVIEW, this);
    m_wndPreview.m_bPortrait = m_bPortrait;
    m_wndPreview.m_bShowMargins = m_wndPreview.m_bShowGutter = m_wndPreview.m_bShowHeader = 1;
    m_wndPreview.m_bShowFooter = m_wndPreview.m_bShowTextLines = 1;
    PassValuesToPreview();
    m_wndPreview.Init();
    m_wndPreview.Refresh();
    m_wndPreview.Invalidate(TRUE);
    // Twice a second the preview is brought up to date, so the rulers and the gutter buttons need
    // no change handlers of their own.
    m_nTimer = static_cast<unsigned int>(SetTimer(kPreviewTimer, 500));

    m_btnEditFooter.EnableWindow(m_bUseTranFooter == 0);
    m_btnNoteLines.EnableWindow(m_bNoteLayout != 0);
    m_btnNoteComments.EnableWindow(m_bNoteLayout != 0);
    return TRUE;
}

// Reads the controls first, so the members follow what the user has entered even before OK. The
// division turns hundredths into inches: 25 becomes 0.25. The gutter type is a choice, not a
// length, and is passed unscaled.
void CPrintReducedDlg::PassValuesToPreview()
{
    UpdateData(TRUE);
    m_wndPreview.m_fLeftMargin = m_nLeftMargin / 100.0f;
    m_wndPreview.m_fRightMargin = m_nRightMargin / 100.0f;
    m_wndPreview.m_fTopMargin = m_nTopMargin / 100.0f;
    m_wndPreview.m_fBottomMargin = m_nBottomMargin / 100.0f;
    m_wndPreview.m_fGutter = m_nGutter / 100.0f;
    m_wndPreview.m_fHeaderTop = m_nHeaderTop / 100.0f;
    m_wndPreview.m_fHeaderBottom = m_nHeaderBottom / 100.0f;
    m_wndPreview.m_fFooterTop = m_nFooterTop / 100.0f;
    m_wndPreview.m_fFooterBottom = m_nFooterBottom / 100.0f;
    m_wndPreview.m_nGutterType = m_nGutterType;
}

void CPrintReducedDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kPreviewTimer)
    {
        PassValuesToPreview();
        m_wndPreview.Refresh();
        m_wndPreview.Invalidate(TRUE);
    }
    CDialog::OnTimer(nIDEvent);
}

void CPrintReducedDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kPreviewTimer);
}

void CPrintReducedDlg::OnUseTranFooter()
{
    // The check box state reaches m_bUseTranFooter only through this exchange; without it the
    // button would follow the old state. Edit Footer is available only while the transcript's
    // footer is not used.
    UpdateData(TRUE);
    m_btnEditFooter.EnableWindow(m_bUseTranFooter == 0);
}

// Edits the header (nKind 0) or the footer (nKind 1) in a modal dialog. It adds a paragraph style
// to the document carrying the current font and centering, works out the size of the text box from
// the page settings, and takes over the edited lines only if the user accepts. The style exists
// for the length of the edit and is then deleted.
void CPrintReducedDlg::EditLines(int nKind)
{
    if (m_pDoc == nullptr)
        return;
    // The centering, margins and gutter below must be what the controls show now, not what they
    // were at the last timer tick.
    UpdateData(TRUE);
    const bool bHeader = nKind == 0;
    CTessParaProp style;
    style.SetName(bHeader ? "Reduced Header" : "Reduced Footer");
    style.SetFontID(bHeader ? m_nHeaderFontID : m_nFooterFontID);
    style.SetJustify((bHeader ? m_bHeaderCenter : m_bFooterCenter) ? CTessParaProp::JustifyCenter
                                                                   : CTessParaProp::JustifyLeft);
    const short nStyle = m_pDoc->AddParaProp(style);
    // A reference, so the assignment after OK changes the dialog's own header or footer. The
    // document receives it later, in OnOK.
    CTessStringGroup& lines = bHeader ? m_header : m_footer;
    if (bHeader)
        for (int i = 0; i < lines.GetNumLines(); ++i)
            lines.SetParaPropID(i, nStyle);
    // Width of the text box in twips. A side gutter takes width away, a top gutter does not. On a
    // page 12240 twips wide with margins of 25 and a side gutter of 25, this is 12240 - 360 - 360
    // - 360 = 11160.
    int nLength = m_pDoc->GetPageWidth() - TessHundredthsToTwips(m_nLeftMargin) - TessHundredthsToTwips(m_nRightMargin);
    if (m_nGutterType == 0)
        nLength -= TessHundredthsToTwips(m_nGutter);
    // The distance between the top and bottom positions; with the defaults both header and footer
    // come to 432 twips (720 - 288 and 15552 - 15120).
    const int nHeight = bHeader ? TessHundredthsToTwips(m_nHeaderBottom) - TessHundredthsToTwips(m_nHeaderTop)
                                : TessHundredthsToTwips(m_nFooterBottom) - TessHundredthsToTwips(m_nFooterTop);
    CReducedHeaderFooterDlg dlg(nKind, nStyle, this);
    // The lines and the size must be set before DoModal, because the dialog's OnInitDialog passes
    // them to the editor.
    dlg.SetLines(lines, m_pDoc);
    dlg.SetTextSize(nLength, nHeight);
    if (dlg.DoModal() == IDOK)
        lines = dlg.m_lines;
    // Deletes the style only if its ID still lies within the document's table.
    if (nStyle >= 0 && nStyle < m_pDoc->GetNumParaProps())
        m_pDoc->DeleteParaProp(nStyle);
}

void CPrintReducedDlg::OnEditHeader()
{
    EditLines(0);
}

void CPrintReducedDlg::OnEditFooter()
{
    EditLines(1);
}

void CPrintReducedDlg::OnHeaderFont()
{
    if (m_pDoc == nullptr)
        return;
    // 255 means that no font was chosen; the old font then stays. Otherwise the new ID is kept for
    // later edits and applied to all existing header text.
    const BYTE nID = m_pDoc->GetNewFont(m_nHeaderFontID, this, "(Reduced Header) Font");
    if (nID == 255)
        return;
    m_nHeaderFontID = nID;
    m_header.SetFontIDAll(nID);
}

void CPrintReducedDlg::OnFooterFont()
{
    if (m_pDoc == nullptr)
        return;
    const BYTE nID = m_pDoc->GetNewFont(m_nFooterFontID, this, "(Reduced Footer) Font");
    if (nID == 255)
        return;
    m_nFooterFontID = nID;
    m_footer.SetFontIDAll(nID);
}

void CPrintReducedDlg::OnOK()
{
    // If a control's value is rejected the dialog stays open and nothing has been written.
    if (!UpdateData(TRUE))
        return;
    const bool bLand = IsLandscaped();
    WriteInt(kTessaly, "Reduced Page Order", m_nPageOrder);
    WriteInt(kTessaly, "MargentLines", m_bNoteLines);
    WriteInt(kTessaly, "MargentNotes", m_bNoteComments);
    // Writes only the key of the current orientation. Once a landscaped length is saved, it no
    // longer follows the reduced one that ReadLength falls back to.
    auto writeLength = [&](LPCTSTR lpszReduced, LPCTSTR lpszLandscaped, int nHundredths) {
        WriteInt(kTessaly, bLand ? lpszLandscaped : lpszReduced, TessHundredthsToTwips(nHundredths));
    };
    writeLength("Reduced Left Margin", "Landscaped Left Margin", m_nLeftMargin);
    writeLength("Reduced Right Margin", "Landscaped Right Margin", m_nRightMargin);
    writeLength("Reduced Top Margin", "Landscaped Top Margin", m_nTopMargin);
    writeLength("Reduced Bottom Margin", "Landscaped Bottom Margin", m_nBottomMargin);
    writeLength("Reduced Gutter", "Landscaped Gutter", m_nGutter);
    WriteInt(kTessaly, bLand ? "Landscaped Gutter Type" : "Reduced Gutter Type", m_nGutterType);
    writeLength("Reduced Header Top", "Landscaped Header Top", m_nHeaderTop);
    writeLength("Reduced Header Bottom", "Landscaped Header Bottom", m_nHeaderBottom);
    writeLength("Reduced Footer Top", "Landscaped Footer Top", m_nFooterTop);
    writeLength("Reduced Footer Bottom", "Landscaped Footer Bottom", m_nFooterBottom);
    WriteInt(bLand ? "Landscaped Reduced" : "Reduced", "Use Tran Footer", m_bUseTranFooter);
    WriteInt(kTessaly, "Print Reduced Header", m_bPrintReducedHeader);
    WriteInt(kReducedPrinting, bLand ? "Landscaped Font" : "Reduced Font", m_nFontIndex);
    // An empty header leaves the remembered one in the profile as it was. Otherwise the count is
    // saved with the lines, so after going from three lines to two, the old third key remains but
    // is not read.
    if (m_header.GetNumLines() > 0)
    {
        WriteInt(kReducedPrinting, "Last Header Lines", m_header.GetNumLines());
        for (int i = 0; i < m_header.GetNumLines(); ++i)
        {
            CString key;
            key.Format("Last Header Line %d", i);
            AfxGetAppProfile()->WriteProfileString(kReducedPrinting, key, m_header.GetLine(i).ToCString());
        }
    }
    if (m_pDoc)
    {
        m_pDoc->SetReducedHeaderCenter(m_bHeaderCenter);
        m_pDoc->SetReducedFooterCenter(m_bFooterCenter);
        m_pDoc->SetReducedHeader(m_header);
        m_pDoc->SetReducedFooter(m_footer);
        // Stores the font's description rather than its ID, since an ID has meaning only within
        // one document. The fixed size is the one FontIDOf checks when it reads the font back.
        auto writeFont = [&](LPCTSTR lpszKey, BYTE nID) {
            LOGFONT lf;
            m_pDoc->GetFont(nID).GetLogFont(&lf);
            BYTE bytes[LOGFONT_STORED_SIZE];
            AfxLogFontToBytes(lf, bytes);
            AfxGetAppProfile()->WriteProfileBinary(kReducedPrinting, lpszKey, bytes, LOGFONT_STORED_SIZE);
        };
        writeFont(bLand ? "Landscaped Header Font" : "Reduced Header Font", m_nHeaderFontID);
        writeFont(bLand ? "Landscaped Footer Font" : "Reduced Footer Font", m_nFooterFontID);
        WriteInt(kReducedPrinting, bLand ? "Landscaped Footer Font ID" : "Reduced Footer Font ID", m_nFooterFontID);
    }
    // Comes last because it closes the dialog.
    CDialog::OnOK();
}

// ---------------------------------------------------------------------------

CReducedHeaderFooterDlg::CReducedHeaderFooterDlg(int nKind, int nParaPropID, CWnd* pParent)
    : CDialog(IDD_TESS_REDUCED_HEADER_FOOTER, pParent), m_nKind(nKind), m_nParaPropID(nParaPropID)
{
}

// Takes a copy of the lines, so editing does not touch the caller's group; the caller picks up
// m_lines after OK. The document is only pointed to and must outlive the dialog.
void CReducedHeaderFooterDlg::SetLines(CTessStringGroup lines, CTranscriptDoc* pDoc)
{
    m_lines = lines;
    m_pDoc = pDoc;
}

// Both sizes are in twips. The length also decides how far FitEditorToText widens the dialog.
void CReducedHeaderFooterDlg::SetTextSize(int nTextLength, int nTextHeight)
{
    m_nTextLength = nTextLength;
    m_nTextHeight = nTextHeight;
}

void CReducedHeaderFooterDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TESS_HF_LABEL, m_strLabel);
    // The exchange made by CDialog::OnInitDialog happens before the editor exists and handles only
    // the label. If the editor could not be created, m_lines keeps the text it was given.
    if (m_pEditor == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        m_lines = m_pEditor->GetData();
    else
        m_pEditor->SetData(m_lines);
}

BOOL CReducedHeaderFooterDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* pPlaceholder = GetDlgItem(IDC_TESS_HF_EDITOR))
    {
        CRect rect;
        // The placeholder's rectangle has to be taken, in client coordinates, before the window is
        // destroyed; the editor then takes over both its place and its control ID. m_pEditor is
        // set only on success, and the rest of the class tests it to see whether there is an
        // editor.
        pPlaceholder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pPlaceholder->DestroyWindow();
        if (m_editor.Create(rect, this, IDC_TESS_HF_EDITOR))
            m_pEditor = &m_editor;
    }
    // The document is set before the lines are loaded, as their font and style IDs refer to it.
    if (m_pEditor)
        m_pEditor->SetDoc(m_pDoc);
    if (m_nKind == 0)
    {
        m_strLabel = "&Header";
        SetWindowText("Edit Reduced Header");
    }
    else
    {
        m_strLabel = "&Footer";
        SetWindowText("Edit Reduced Footer");
    }
    if (m_pEditor)
    {
        m_pEditor->SetTextHeight(m_nTextHeight);
        m_pEditor->SetTextLength(m_nTextLength);
        m_pEditor->SetDefParaPropID(static_cast<short>(m_nParaPropID));
        FitEditorToText();
    }
    // Second exchange, now with the editor present and set up: it shows the label chosen above and
    // loads m_lines into the editor.
    UpdateData(FALSE);
    // The header or footer is what is typed here.
    if (m_pEditor) {
        m_editor.SetFocus();
        // FALSE tells the dialog manager that the focus has already been set; TRUE would move it
        // to the first control with a tab stop.
        return FALSE;
    }
    return TRUE;
}

void CReducedHeaderFooterDlg::FitEditorToText()
{
    // The editor shows the text box at its printed width: the dialog widens to hold it (up to
    // a width that fits a screen; wider boxes scroll), the buttons keeping their corner.
    CRect editor;
    m_editor.GetWindowRect(&editor);
    ScreenToClient(&editor);
    CClientDC dc(&m_editor);
    CSize need(m_nTextLength + 2 * 500 + 300, 0);  // the box, its margins and a scroll bar
    // The mapping mode must be set before the conversion, so that LPtoDP reads the size as twips.
    // A box of 11160 twips needs 12460 with the extras, about 831 pixels at 96 dots per inch.
    dc.SetMapMode(MM_TWIPS);
    dc.LPtoDP(&need);
    const int nWanted = std::min(std::abs(static_cast<int>(need.cx)), 1400);
    const int nGrow = nWanted - editor.Width();
    // The dialog only ever widens; a narrow text box leaves the template's layout as it is.
    if (nGrow <= 0)
        return;
    m_editor.MoveWindow(editor.left, editor.top, editor.Width() + nGrow, editor.Height());
    // Both buttons move right by the amount the window grows, which keeps their distance from its
    // right edge.
    for (const int nID : {IDOK, IDCANCEL})
        if (CWnd* pButton = GetDlgItem(nID))
        {
            CRect r;
            pButton->GetWindowRect(&r);
            ScreenToClient(&r);
            pButton->MoveWindow(r.left + nGrow, r.top, r.Width(), r.Height());
        }
    CRect window;
    GetWindowRect(&window);
    // Width and height are those of the whole window, frame included, so adding nGrow widens the
    // client area by the same amount. The position and the stacking order stay as they are.
    SetWindowPos(nullptr, 0, 0, window.Width() + nGrow, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
}
