// The settings of the multi-up sheets (reduced, landscaped reduced and note layouts): font,
// page order, margins, gutter, header and footer areas and lines, shown on a schematic page;
// and the header / footer editor dialog they open.
#pragma once

#include "afxwin.h"
#include "hfedit/TessRichEditCtrl.h"
#include "model/TessStringGroup.h"
#include "print/SchematicPagePreviewWnd.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CTranscriptDoc;

constexpr UINT IDD_TESS_PRINT_REDUCED = 983;
constexpr UINT IDD_TESS_REDUCED_HEADER_FOOTER = 987;

constexpr int IDC_TESS_PR_LEFT = 13700;
constexpr int IDC_TESS_PR_RIGHT = 13701;
constexpr int IDC_TESS_HF_EDITOR = 13713;
constexpr int IDC_TESS_HF_LABEL = 13714;
constexpr int IDC_TESS_PR_ACROSS = 13727;
constexpr int IDC_TESS_PR_DOWN = 13728;
constexpr int IDC_TESS_PR_GUTTER_SIDE = 13729;
constexpr int IDC_TESS_PR_GUTTER_TOP = 13730;
constexpr int IDC_TESS_PR_FOOTER_BOTTOM = 13741;
constexpr int IDC_TESS_PR_HEADER_BOTTOM = 13742;
constexpr int IDC_TESS_PR_FOOTER_TOP = 13743;
constexpr int IDC_TESS_PR_HEADER_TOP = 13744;
constexpr int IDC_TESS_PR_FOOTER_CENTER = 13745;
constexpr int IDC_TESS_PR_HEADER_CENTER = 13746;
constexpr int IDC_TESS_PR_EDIT_FOOTER = 13747;
constexpr int IDC_TESS_PR_EDIT_HEADER = 13748;
constexpr int IDC_TESS_PR_FOOTER_FONT = 13749;
constexpr int IDC_TESS_PR_HEADER_FONT = 13750;
constexpr int IDC_TESS_PR_FONT = 13763;
constexpr int IDC_TESS_PR_TOP = 13770;
constexpr int IDC_TESS_PR_BOTTOM = 13771;
constexpr int IDC_TESS_PR_GUTTER = 13772;
constexpr int IDC_TESS_PR_REDUCED_HEADER = 13774;
constexpr int IDC_TESS_PR_USE_TRAN_FOOTER = 13775;
constexpr int IDC_TESS_PR_PREVIEW = 13779;
constexpr int IDC_TESS_PR_NOTE_LINES = 13782;
constexpr int IDC_TESS_PR_NOTE_COMMENTS = 13783;

// The font choices of the reduced and note layouts (15) and of the landscaped layout (12), in
// the order their index is stored.
int TessReducedFontChoiceCount(bool bLandscaped);
CString TessReducedFontChoice(bool bLandscaped, int nIndex);

class CPrintReducedDlg : public CDialog
{
public:
    CPrintReducedDlg(CString strCaption, CTranscriptDoc* pDoc, int bNoteLayout, CWnd* pParent = nullptr);
    ~CPrintReducedDlg() override;

    CSchematicPagePreviewWnd m_wndPreview;
    CComboBox m_cbFont;
    CButton m_btnPrintDown;
    CButton m_btnPrintAcross;
    int m_nTopMargin = 0;
    int m_nBottomMargin = 0;
    int m_nLeftMargin = 0;
    int m_nRightMargin = 0;
    int m_nGutter = 0;
    int m_nPageOrder = 1;
    int m_nGutterType = 0;
    short m_nFooterBottom = 0;
    short m_nHeaderBottom = 0;
    short m_nFooterTop = 0;
    short m_nHeaderTop = 0;
    int m_bFooterCenter = 0;
    int m_bHeaderCenter = 0;
    int m_bPrintReducedHeader = 0;
    int m_nFontIndex = 7;
    int m_bUseTranFooter = 0;
    CButton m_btnEditFooter;
    int m_bNoteLines = 1;
    int m_bNoteComments = 1;
    CButton m_btnNoteLines;
    CButton m_btnNoteComments;
    int m_bPortrait = 1;
    CTranscriptDoc* m_pDoc;
    CString m_strCaption;
    BYTE m_nHeaderFontID = 0;
    BYTE m_nFooterFontID = 0;
    CTessStringGroup m_header;
    CTessStringGroup m_footer;
    CFont m_font;
    int m_bNoteLayout;
    unsigned int m_nTimer = 0;

    // The landscaped keys and fonts serve this dialog ("Landscaped" in its caption).
    bool IsLandscaped() const { return m_strCaption.Find("Landscaped") >= 0; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnEditHeader();
    void OnEditFooter();
    void OnHeaderFont();
    void OnFooterFont();
    void OnUseTranFooter();
    DECLARE_MESSAGE_MAP()

private:
    // The fields to the schematic page, in inches.
    void PassValuesToPreview();
    // The header or footer font id: the first character's, else the profile's stored font.
    BYTE FontIDOf(const CTessStringGroup& lines, LPCTSTR lpszKey);
    void EditLines(int nKind);
};

class CReducedHeaderFooterDlg : public CDialog
{
public:
    CReducedHeaderFooterDlg(int nKind, int nParaPropID, CWnd* pParent = nullptr);

    void SetLines(CTessStringGroup lines, CTranscriptDoc* pDoc);
    void SetTextSize(int nTextLength, int nTextHeight);

    CString m_strLabel;
    CTessRichEditCtrl* m_pEditor = nullptr;
    int m_nKind;
    CTessStringGroup m_lines;
    CTranscriptDoc* m_pDoc = nullptr;
    int m_nTextHeight = 0;
    int m_nTextLength = 0;
    int m_nParaPropID;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Widens the dialog until the editor holds the whole text box.
    void FitEditorToText();

private:
    CTessRichEditCtrl m_editor;
};
