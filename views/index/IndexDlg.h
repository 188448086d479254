// "Create Index": the layout, fonts, exclusions, header and footer and page numbering of a
// printed word index (profile section "PrintIndex"; header, footer and the index page style in
// the document), and "Excluded Words", the list of words never indexed.
#pragma once

#include "afxwin.h"
#include "model/TessStringGroup.h"
#include "print/SchematicPagePreviewWnd.h"
#include "rulerbox/Rulerbox.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CTranscriptDoc;
class CTranscriptIndexer;

constexpr UINT IDD_TESS_CREATE_INDEX = 984;
constexpr UINT IDD_TESS_EXCLUDED_WORDS = 988;

constexpr int IDC_IX_LEFT = 13700;
constexpr int IDC_IX_RIGHT = 13701;
constexpr int IDC_IX_TOP = 13770;
constexpr int IDC_IX_BOTTOM = 13771;
constexpr int IDC_IX_GUTTER = 13772;
constexpr int IDC_IX_GUTTER_SIDE = 13729;
constexpr int IDC_IX_GUTTER_TOP = 13730;
constexpr int IDC_IX_WORD_FONT = 13731;
constexpr int IDC_IX_POSITION_FONT = 13732;
constexpr int IDC_IX_FOOTER_BOTTOM = 13741;
constexpr int IDC_IX_HEADER_BOTTOM = 13742;
constexpr int IDC_IX_FOOTER_TOP = 13743;
constexpr int IDC_IX_HEADER_TOP = 13744;
constexpr int IDC_IX_FOOTER_CENTER = 13745;
constexpr int IDC_IX_HEADER_CENTER = 13746;
constexpr int IDC_IX_EDIT_FOOTER = 13747;
constexpr int IDC_IX_EDIT_HEADER = 13748;
constexpr int IDC_IX_FOOTER_FONT = 13749;
constexpr int IDC_IX_HEADER_FONT = 13750;
constexpr int IDC_IX_COLUMNS_2 = 13754;
constexpr int IDC_IX_COLUMNS_3 = 13755;
constexpr int IDC_IX_COLUMNS_4 = 13756;
constexpr int IDC_IX_EXCLUDE_PAGES = 13757;
constexpr int IDC_IX_EXCLUDE_WORDS = 13759;
constexpr int IDC_IX_PAGE_NUMBERS = 13760;
constexpr int IDC_IX_EXCLUDE_NUMBERS = 13764;
constexpr int IDC_IX_WORD_CASE = 13765;
constexpr int IDC_IX_PRINT_HEADINGS = 13767;
constexpr int IDC_IX_HARDSPACE = 13769;
constexpr int IDC_IX_USE_TRAN_FOOTER = 13775;
constexpr int IDC_IX_PREVIEW = 13780;

constexpr int IDC_XW_ADD = 13725;
constexpr int IDC_XW_LIST = 13758;
constexpr int IDC_XW_DELETE = 13776;

// The stored index fonts: one 60-byte LOGFONT each.
static_assert(sizeof(LOGFONT) == 60, "the stored LOGFONT is 60 bytes");

class CIndexDlg : public CDialog
{
public:
    CIndexDlg(CTranscriptDoc* pDoc, CTranscriptIndexer* pIndexer, CWnd* pParent = nullptr);
    ~CIndexDlg() override;

    // Adds the pages an excluded-pages text names ("1,3,9-11": labels as printed, a range from
    // a label to a later one) to the indexer's excluded pages; labels the document does not
    // know are skipped.
    static void AddExcludedPages(const CString& strText, CTranscriptDoc* pDoc, CTranscriptIndexer* pIndexer);
    // The default index font: "Courier New", height -160 twips, weight 700 or 400.
    static LOGFONT DefaultFont(int nWeight);

    CSchematicPagePreviewWnd m_wndPreview;
    CEdit m_edtExcludePages;
    short m_nGutter = 0;
    int m_nColumns = 0;
    CString m_strExcludePages;
    short m_nBottomMargin = 0;
    short m_nLeftMargin = 0;
    short m_nRightMargin = 0;
    short m_nTopMargin = 0;
    int m_nGutterType = 0;
    int m_bFooterCenter = 0;
    int m_bHeaderCenter = 0;
    short m_nFooterBottom = 0;
    short m_nHeaderBottom = 0;
    short m_nFooterTop = 0;
    short m_nHeaderTop = 0;
    int m_nWordCase = 0;
    int m_bExcludeNumbers = 1;
    int m_bPrintHeadings = 1;
    int m_bUseTranFooter = 0;
    CButton m_btnEditFooter;
    int m_bHardspace = 1;
    CTranscriptDoc* m_pDoc;
    CTranscriptIndexer* m_pIndexer;
    BYTE m_nHeaderFontID = 0;
    BYTE m_nFooterFontID = 0;
    CTessStringGroup m_header;
    CTessStringGroup m_footer;
    LOGFONT* m_pWordFont;
    COLORREF m_crWordColor = 0;
    LOGFONT* m_pPositionFont;
    COLORREF m_crPositionColor = 0;
    UINT_PTR m_nTimer = 0;

    void OnBtnWordFont();
    void OnBtnPositionFont();
    void OnBtnExcludeWords();
    void OnBtnPageNumbers();
    void OnBtnEditHeader();
    void OnBtnEditFooter();
    void OnBtnHeaderFont();
    void OnBtnFooterFont();
    void OnUseTranFooter();
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    // A font chosen in the font dialog, heights in twips in and out.
    void ChooseFont(LOGFONT& lf, COLORREF& cr);
    // The header's (footer's) font id: its first character's, or the stored font added to the
    // document when the group has no text.
    BYTE InitialFontID(const CTessStringGroup& group, const char* pszProfileKey);
    void UpdatePreview();
    // Runs the header or footer editor on group with a temporary style of font byFont.
    void EditGroup(CTessStringGroup& group, int nKind, BYTE byFont, int bCenter, int nTop, int nBottom);

    CRulerbox m_rbLeft, m_rbRight, m_rbTop, m_rbBottom, m_rbGutter;
    CRulerbox m_rbHeaderTop, m_rbHeaderBottom, m_rbFooterTop, m_rbFooterBottom;
};

class CExcludedWordsDlg : public CDialog
{
public:
    CExcludedWordsDlg(CTranscriptIndexer* pIndexer, CWnd* pParent = nullptr);

    CListBox m_lstWords;
    CFont m_font;
    CTranscriptIndexer* m_pIndexer;

    void OnBtnAdd();
    void OnBtnDelete();
    // Adds a word as typed (lower-cased) unless the list holds it already.
    void AddWord(CString strWord);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};
