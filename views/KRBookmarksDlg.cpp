/*
 * Lists a document's bookmarks in a grid, previews the text around the selected one, and can
 * delete, print or jump to it. Callers fill three parallel arrays through AddBookmark before the
 * dialog opens; OnInitDialog copies them into the grid, last added first, and from then on
 * positions are read back from the grid's cell text. The preview and the printout both fetch their
 * lines through GetText and share m_nLinesCount. Deletions and the history setting reach the
 * document at once, while the display settings go to the profile when the dialog ends. The jump
 * target is left in m_posGoTo.
 */
#include "KRBookmarksDlg.h"

#include "model/TranscriptDoc.h"
#include "afx/profile.h"
#include "ui/print.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kMinLines = 1;
constexpr int kMaxLines = 30;

const CDialogTemplate& BookmarksTemplate()
{
    // Static, because InitModalIndirect is handed its address and the dialog uses it after this
    // function returns. The lines edit has to stay directly before the spin button: UDS_AUTOBUDDY
    // takes the preceding control as the buddy.
    static const CDialogTemplate t =
        CDialogTemplate("Bookmarks", 402, 283)
            .ListCtrl(IDC_TESS_BMK_GRID, 7, 7, 335, 163, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS)
            .DefPushButton("&Close", IDCANCEL, 345, 7, 50, 14)
            .PushButton("&Go To", IDOK, 345, 27, 50, 14)
            .PushButton("&Delete", IDC_TESS_BMK_DELETE, 345, 47, 50, 14)
            .PushButton("&Print", IDC_TESS_BMK_PRINT, 345, 155, 50, 14)
            .CheckBox("Enable preview", IDC_TESS_BMK_ENABLE_PREVIEW, 7, 177, 66, 10, WS_TABSTOP)
            .CheckBox("Print bookmark preview", IDC_TESS_BMK_PRINT_PREVIEW, 76, 177, 94, 10, WS_TABSTOP)
            .LText("Text lines visible:", -1, 173, 178, 64, 8)
            .Edit(IDC_TESS_BMK_LINES, 239, 175, 38, 13, ES_READONLY)
            .Control(AfxControlKind::SpinButton, "Spin1", IDC_TESS_BMK_LINES_SPIN, 277, 175, 11, 13,
                     UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_AUTOBUDDY)
            .CheckBox("Keep History", IDC_TESS_BMK_KEEP_HISTORY, 306, 177, 60, 10, WS_TABSTOP)
            .Edit(IDC_TESS_BMK_PREVIEW, 7, 195, 335, 81, ES_MULTILINE | ES_READONLY | WS_VSCROLL);
    return t;
}
// Held by the library rather than registered: 243 is taken by another library's dialog in
// programs that link both.

const char* const kSection = "Bookmarks";
// Serves both as the name of the print job and as the title on the first page.
const char* const kTitle = "Tessaly Bookmarks";

// Print layout, logical twips (y negative downwards).
constexpr int kLeft = 1440;
constexpr int kTitleY = -1440;
constexpr int kHeaderY = -2016;
constexpr int kFirstRowY = -2592;
constexpr int kRowStep = 288;
// Measured from the page origin, not from the x passed to DrawTabbed.
constexpr int kTabStops[] = {6120, 6800, 7600};
constexpr int kPreviewX = 1640;
constexpr int kRuleX1 = 1440;
constexpr int kRuleX2 = 1490;
constexpr int kBlockGap = 144;
// Rows are 288 twips apart, so without preview lines the first page holds 41 of them: (14400 -
// 2592) / 288. Later pages start at kHeaderY and hold (14400 - 2016) / 288 = 43.
constexpr int kPageBottom = -14400;

// Tab-separated fields at the tab stops (the first at x).
void DrawTabbed(CDC* pDC, int x, int y, const CString& text)
{
    int nField = 0;
    int nStart = 0;
    // The test is <= so that a trailing tab still yields its empty last field; an empty text gives
    // one empty field and ends.
    while (nStart <= text.GetLength()) {
        int nTab = text.Find('\t', nStart);
        if (nTab < 0)
            nTab = text.GetLength();
        // Field 0 goes to x, fields 1 to 3 to 6120, 6800 and 7600; further fields would be drawn
        // over each other at 7600.
        const int fx = nField == 0 ? x : kTabStops[std::min(nField - 1, 2)];
        pDC->TextOut(fx, y, text.Mid(nStart, nTab - nStart));
        ++nField;
        nStart = nTab + 1;
    }
}

}  // namespace

// Go To and Close have no entry here: they carry IDOK and IDCANCEL and so arrive at OnOK and
// OnCancel.
BEGIN_MESSAGE_MAP(CKRBookmarksDlg, CDialog)
ON_BN_CLICKED(IDC_TESS_BMK_DELETE, &CKRBookmarksDlg::OnButtonDelete)
ON_BN_CLICKED(IDC_TESS_BMK_PRINT, &CKRBookmarksDlg::OnButtonPrint)
ON_BN_CLICKED(IDC_TESS_BMK_ENABLE_PREVIEW, &CKRBookmarksDlg::OnEnableTextPreview)
ON_BN_CLICKED(IDC_TESS_BMK_PRINT_PREVIEW, &CKRBookmarksDlg::OnPrintBookmarkPreview)
ON_BN_CLICKED(IDC_TESS_BMK_KEEP_HISTORY, &CKRBookmarksDlg::OnBnClickedCheckKeepHistory)
ON_EN_CHANGE(IDC_TESS_BMK_LINES, &CKRBookmarksDlg::OnLinesCountEdited)
END_MESSAGE_MAP()

CKRBookmarksDlg::CKRBookmarksDlg(CTranscriptDoc* pDoc, CWnd* pParent)
    : m_pDoc(pDoc)
{
    InitModalIndirect(&BookmarksTemplate(), pParent);
}

// The three arrays share one index per bookmark, so they must grow and shrink together. The grid
// is filled only in OnInitDialog; a bookmark added later gets no row.
void CKRBookmarksDlg::AddBookmark(int nID, CDocPosition pos, CString strDescription)
{
    m_arrPositions.Add(pos);
    m_arrIDs.Add(static_cast<UINT>(nID));
    m_arrDescriptions.Add(strDescription);
}

CDocPosition CKRBookmarksDlg::GetBookmarkPosition(int nID) const
{
    for (INT_PTR i = 0; i < m_arrIDs.GetSize(); ++i)
        if (static_cast<int>(m_arrIDs[i]) == nID)
            return m_arrPositions[i];
    // Page -1 marks an unknown ID, so callers need to test the page before using the position.
    return CDocPosition(-1, 0, 0);
}

void CKRBookmarksDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TESS_BMK_PREVIEW, m_ctlPreview);
    DDX_Control(pDX, IDC_TESS_BMK_LINES, m_ctlLinesCount);
    DDX_Control(pDX, IDC_TESS_BMK_LINES_SPIN, m_ctlLinesSpin);
    DDX_Control(pDX, IDC_TESS_BMK_PRINT_PREVIEW, m_btnPrintPreview);
    DDX_Control(pDX, IDC_TESS_BMK_ENABLE_PREVIEW, m_btnEnablePreview);
    DDX_Control(pDX, IDC_TESS_BMK_GRID, m_grid);
    DDX_Control(pDX, IDC_TESS_BMK_KEEP_HISTORY, m_btnKeepHistory);
}

BOOL CKRBookmarksDlg::OnInitDialog()
{
    // Binds the control members through DoDataExchange, so it has to come before the first use of
    // m_grid.
    CDialog::OnInitDialog();
    m_grid.InsertColumn(0, "Description", LVCFMT_LEFT, 300);
    m_grid.InsertColumn(1, "Page", LVCFMT_LEFT, 60);
    m_grid.InsertColumn(2, "Line", LVCFMT_LEFT, 50);
    m_grid.InsertColumn(3, "Column", LVCFMT_LEFT, 60);
    const int n = static_cast<int>(m_arrIDs.GetSize());
    // The page numbers counted in page order, each on from the one before.
    std::vector<int> byPage(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        byPage[static_cast<size_t>(i)] = i;
    // Sorts indices rather than the bookmarks, since the arrays must keep their order. Positions
    // on pages 7, 2 and 5 are visited as 1, 2, 0, which lets the shared walk move forward only,
    // and each result is stored under its original index.
    std::stable_sort(byPage.begin(), byPage.end(),
                     [this](int a, int b) { return m_arrPositions[a].Page() < m_arrPositions[b].Page(); });
    std::vector<CString> pages(static_cast<size_t>(n));
    CTranscriptDoc::CPrintPageWalk walk;
    for (const int i : byPage)
        pages[static_cast<size_t>(i)] = m_pDoc->GetPrintPageNumber(m_arrPositions[i].Page(), walk);
    for (int r = 1; r <= n; ++r) {
        // Row r shows array index n - r: with three bookmarks, row 1 shows index 2. OnButtonDelete
        // relies on the same formula.
        const int i = n - r;
        const CDocPosition& pos = m_arrPositions[i];
        CString line, col;
        // CDocPosition counts lines and columns from 0, the grid from 1; RowPosition and OnOK
        // subtract the 1 again.
        line.Format("%d", pos.Line() + 1);
        col.Format("%d", pos.Col() + 1);
        m_grid.InsertItem(r - 1, m_arrDescriptions[i]);
        m_grid.SetItemText(r - 1, 1, pages[static_cast<size_t>(i)]);
        m_grid.SetItemText(r - 1, 2, line);
        m_grid.SetItemText(r - 1, 3, col);
    }
    // Connected after the rows are in, so filling the grid does not refresh the preview. With tree
    // as the context object the connection ends when the tree is destroyed.
    if (auto* tree = qobject_cast<QTreeWidget*>(m_grid.GetWidget()))
        QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                         [this](QTreeWidgetItem*, QTreeWidgetItem*) { OnSelChangeMsflexgridBookmark(); });

    m_bKeepHistory = m_pDoc->GetKeepBookmarkHistory() ? 1 : 0;
    m_btnKeepHistory.SetCheck(m_bKeepHistory);
    m_btnKeepHistory.ShowWindow(m_pDoc->HasBookmarkHistory() ? SW_SHOW : SW_HIDE);

    CAppProfile* pApp = AfxGetAppProfile();
    // A stored value outside the range is pulled in: 99 becomes 30, 0 becomes 1.
    m_nLinesCount = std::clamp(static_cast<int>(pApp->GetProfileInt(kSection, "Lines Count", 1)), kMinLines, kMaxLines);
    m_bPreviewEnabled = pApp->GetProfileInt(kSection, "Preview Enabled", 1) ? 1 : 0;
    m_bPrintPreview = pApp->GetProfileInt(kSection, "Print Bookmarks Preview", 1) ? 1 : 0;
    // The check box has to be set before the branch below, because OnEnableTextPreview reads its
    // state back into m_bPreviewEnabled.
    m_btnEnablePreview.SetCheck(m_bPreviewEnabled);
    m_btnPrintPreview.SetCheck(m_bPrintPreview);
    if (m_bPreviewEnabled)
        m_ctlPreview.ShowWindow(SW_SHOW);
    else
        OnEnableTextPreview();

    m_ctlLinesSpin.SetRange32(kMinLines, kMaxLines);
    ShowLinesCount();
    OnSelChangeMsflexgridBookmark();
    return TRUE;
}

// Rows are numbered from 1 here and in GetCell, and 0 means that nothing is selected; the list
// control itself counts from 0.
int CKRBookmarksDlg::GetCurrentRow() const
{
    const int nItem = m_grid.GetNextItem(-1, LVNI_SELECTED);
    return nItem < 0 ? 0 : nItem + 1;
}

CString CKRBookmarksDlg::GetCell(int nRow, int nCol) const
{
    return m_grid.GetItemText(nRow - 1, nCol);
}

// Rebuilds the position from the displayed print page and line. The column is dropped because the
// preview and the printout work on whole lines; OnOK builds its own position to keep it.
CDocPosition CKRBookmarksDlg::RowPosition(int nRow) const
{
    return CDocPosition(m_pDoc->GetPageFromPrintPage(GetCell(nRow, 1)), std::atoi(GetCell(nRow, 2)) - 1, 0);
}

// Gets the line nOffset lines away from pos, crossing page boundaries. It returns 0 and leaves
// text untouched when that runs off either end of the document. pos is a copy, so the caller's
// position stays put.
int CKRBookmarksDlg::GetText(CDocPosition pos, int nOffset, CString& text)
{
    const int nPages = m_pDoc->GetNumPages();
    if (pos.Page() < 0 || pos.Page() >= nPages)
        return 0;
    pos.Line() += nOffset;
    while (pos.Line() < 0) {
        if (--pos.Page() < 0)
            return 0;
        pos.Line() += m_pDoc->GetPageNumLines(pos.Page());
    }
    while (pos.Line() >= m_pDoc->GetPageNumLines(pos.Page())) {
        pos.Line() -= m_pDoc->GetPageNumLines(pos.Page());
        if (++pos.Page() >= nPages)
            return 0;
    }
    pos.Col() = 0;
    text = m_pDoc->LineGetText(pos);
    return 1;
}

void CKRBookmarksDlg::OnSelChangeMsflexgridBookmark()
{
    if (!m_bPreviewEnabled || m_ctlPreview.GetSafeHwnd() == nullptr)
        return;
    m_strPreview.Empty();
    m_nPreviewLineStart = -1;
    m_nPreviewLineLength = 0;
    const int nRow = GetCurrentRow();
    if (nRow >= 1) {
        const CDocPosition pos = RowPosition(nRow);
        // Up to 2 * m_nLinesCount + 1 lines; those beyond the document's ends are skipped, so the
        // bookmarked line is not always in the middle and its start has to be recorded.
        for (int l = -m_nLinesCount; l <= m_nLinesCount; ++l) {
            CString text;
            if (!GetText(pos, l, text))
                continue;
            if (l == 0) {
                // A character offset into the joined text, newlines included: after two lines of
                // 10 and 12 characters it is 24. The cursor below uses it as a document position,
                // where a line break also takes one place.
                m_nPreviewLineStart = m_strPreview.GetLength();
                m_nPreviewLineLength = text.GetLength();
            }
            m_strPreview += text + "\n";
        }
    }
    m_ctlPreview.SetWindowText(m_strPreview);
    // The bookmarked line in blue, the rest black.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_ctlPreview.GetWidget())) {
        QTextCursor cursor(edit->document());
        // Everything goes black first, so that only the range coloured afterwards stands out.
        cursor.select(QTextCursor::Document);
        QTextCharFormat black;
        black.setForeground(Qt::black);
        black.setFontStrikeOut(false);
        cursor.mergeCharFormat(black);
        if (m_nPreviewLineStart >= 0) {
            cursor.setPosition(m_nPreviewLineStart);
            cursor.setPosition(m_nPreviewLineStart + m_nPreviewLineLength, QTextCursor::KeepAnchor);
            QTextCharFormat blue;
            blue.setForeground(QColor(0, 0, 255));
            blue.setFontStrikeOut(false);
            cursor.mergeCharFormat(blue);
        }
    }
    m_ctlPreview.SetSel(0, 0);
}

void CKRBookmarksDlg::ShowLinesCount()
{
    CString s;
    s.Format("%d", m_nLinesCount);
    // Setting the spin position and the edit text can both raise the edit's change notification;
    // the flag makes OnLinesCountEdited ignore them.
    m_bShowingCount = true;
    m_ctlLinesSpin.SetPos(m_nLinesCount);
    m_ctlLinesCount.SetWindowText(s);
    m_bShowingCount = false;
}

void CKRBookmarksDlg::ChangeLinesCount(int nDelta)
{
    m_nLinesCount = std::clamp(m_nLinesCount + nDelta, kMinLines, kMaxLines);
    ShowLinesCount();
    OnSelChangeMsflexgridBookmark();
}

void CKRBookmarksDlg::OnLinesCountEdited()
{
    // The up-down control writes its position into the edit.
    if (m_bShowingCount || m_ctlLinesCount.GetSafeHwnd() == nullptr)
        return;
    CString s;
    m_ctlLinesCount.GetWindowText(s);
    // Text that is not a number reads as 0 and so counts as 1. Only m_nLinesCount is corrected;
    // the edit is not rewritten.
    const int n = std::clamp(std::atoi(s), kMinLines, kMaxLines);
    if (n == m_nLinesCount)
        return;
    m_nLinesCount = n;
    OnSelChangeMsflexgridBookmark();
}

void CKRBookmarksDlg::OnEnableTextPreview()
{
    m_bPreviewEnabled = m_btnEnablePreview.GetCheck() ? 1 : 0;
    CRect rcPreview, rcDlg;
    m_ctlPreview.GetWindowRect(&rcPreview);
    GetWindowRect(&rcDlg);
    // Taken before the preview is shown or hidden: the dialog is resized only when visibility
    // really changes, so repeated calls do not add or remove the height twice.
    const bool bShown = m_ctlPreview.IsWindowVisible() != FALSE;
    if (m_bPreviewEnabled) {
        // The preview is not refreshed while it is off, so its text may belong to an earlier
        // selection and is rebuilt before it is shown.
        OnSelChangeMsflexgridBookmark();
        m_ctlPreview.ShowWindow(SW_SHOW);
        if (!bShown)
            SetWindowPos(nullptr, rcDlg.left, rcDlg.top, rcDlg.Width(), rcDlg.Height() + rcPreview.Height(),
                         SWP_NOZORDER | SWP_SHOWWINDOW);
    } else {
        m_ctlPreview.ShowWindow(SW_HIDE);
        if (bShown)
            SetWindowPos(nullptr, rcDlg.left, rcDlg.top, rcDlg.Width(), rcDlg.Height() - rcPreview.Height(),
                         SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

void CKRBookmarksDlg::OnPrintBookmarkPreview()
{
    // Only recorded here; PrintList reads it when the list is next printed.
    m_bPrintPreview = m_btnPrintPreview.GetCheck() ? 1 : 0;
}

void CKRBookmarksDlg::OnBnClickedCheckKeepHistory()
{
    m_bKeepHistory = m_btnKeepHistory.GetCheck() ? 1 : 0;
    m_pDoc->SetKeepBookmarkHistory(m_bKeepHistory);
}

void CKRBookmarksDlg::OnButtonDelete()
{
    const int nRow = GetCurrentRow();
    const int n = static_cast<int>(m_arrIDs.GetSize());
    if (nRow < 1 || nRow > n)
        return;
    // Has to be computed with the count from before the removal: of five bookmarks, row 2 is index
    // 3. Afterwards row 2 is index 2 of four, so the n - r rule still holds.
    const int i = n - nRow;
    // Takes effect in the document immediately; closing the dialog does not bring the bookmark
    // back. The ID must be read before its array entry goes.
    m_pDoc->DeleteBookmark(static_cast<int>(m_arrIDs[i]));
    m_arrIDs.RemoveAt(i);
    m_arrPositions.RemoveAt(i);
    m_arrDescriptions.RemoveAt(i);
    m_grid.DeleteItem(nRow - 1);
    OnSelChangeMsflexgridBookmark();
}

void CKRBookmarksDlg::WriteProfile()
{
    CAppProfile* pApp = AfxGetAppProfile();
    pApp->WriteProfileInt(kSection, "Lines Count", m_nLinesCount);
    pApp->WriteProfileInt(kSection, "Preview Enabled", m_bPreviewEnabled);
    pApp->WriteProfileInt(kSection, "Print Bookmarks Preview", m_bPrintPreview);
}

void CKRBookmarksDlg::OnOK()
{
    const int nRow = GetCurrentRow();
    if (nRow >= 1)
        m_posGoTo = CDocPosition(m_pDoc->GetPageFromPrintPage(GetCell(nRow, 1)), std::atoi(GetCell(nRow, 2)) - 1,
                                 std::atoi(GetCell(nRow, 3)) - 1);
    else
        m_posGoTo = CDocPosition(-1, 0, 0);
    WriteProfile();
    EndDialog(IDOK);
}

void CKRBookmarksDlg::OnCancel()
{
    // Close also lands here, so changed display settings are kept even without a jump.
    WriteProfile();
    EndDialog(IDCANCEL);
}

void CKRBookmarksDlg::OnButtonPrint()
{
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_RETURNDC, this);
    if (dlg.DoModal() != IDOK || dlg.GetPrinterDC() == nullptr)
        return;
    CDC dc;
    if (!dc.Attach(dlg.GetPrinterDC()))
        return;
    PrintList(&dc);
    dc.Detach();
}

void CKRBookmarksDlg::PrintList(CDC* pDC)
{
    if (pDC->StartDoc(kTitle) <= 0)
        return;
    CFont font, underlined;
    font.CreatePointFont(120, "Arial", pDC);
    LOGFONT lf = font.GetLogFontRef();
    lf.lfUnderline = TRUE;
    underlined.CreateFontIndirect(&lf);
    const CString header = "Description\tPage\tLine\tCol";

    // Run for each page, since the coordinates below are only valid in MM_TWIPS.
    auto startPage = [&]() {
        pDC->StartPage();
        pDC->SetMapMode(MM_TWIPS);
        pDC->SetTextColor(RGB(0, 0, 0));
    };
    startPage();
    CFont* pOldFont = pDC->SelectObject(&font);
    pDC->TextOut(kLeft, kTitleY, CString(kTitle));
    pDC->SelectObject(&underlined);
    DrawTabbed(pDC, kLeft, kHeaderY, header);
    pDC->SelectObject(&font);
    CPen pen;
    CPen* pOldPen = nullptr;
    if (m_bPrintPreview) {
        pen.CreatePen(PS_SOLID, 10, RGB(0, 0, 0));
        pOldPen = pDC->SelectObject(&pen);
    }
    // A page ends once y reaches the bottom and more rows follow (with or without preview
    // lines); the next starts below a repeated header.
    auto breakPage = [&](int& y) {
        pDC->EndPage();
        startPage();
        pDC->SelectObject(&underlined);
        DrawTabbed(pDC, kLeft, kTitleY, header);
        pDC->SelectObject(&font);
        if (m_bPrintPreview)
            pDC->SelectObject(&pen);
        // Later pages have no title: the header takes its place and the rows start where the first
        // page had its header.
        y = kHeaderY;
    };

    int y = kFirstRowY;
    const int nRows = m_grid.GetItemCount();
    for (int r = 1; r <= nRows; ++r) {
        // No page is started after the last row, so exactly 41 rows without preview lines do not
        // produce a second page holding only a header.
        const bool bLast = r == nRows;
        DrawTabbed(pDC, kLeft, y, GetCell(r, 0) + "\t" + GetCell(r, 1) + "\t" + GetCell(r, 2) + "\t" + GetCell(r, 3));
        y -= kRowStep;
        if (m_bPrintPreview) {
            const CDocPosition pos = RowPosition(r);
            for (int l = -m_nLinesCount; l <= m_nLinesCount; ++l) {
                CString text;
                if (!GetText(pos, l, text))
                    continue;
                pDC->TextOut(kPreviewX, y, text);
                // Two vertical rules, 50 twips apart, mark the preview block. Each piece is one
                // row step long, so the pieces of successive lines join up.
                pDC->MoveTo(kRuleX1, y);
                pDC->LineTo(kRuleX1, y - kRowStep);
                pDC->MoveTo(kRuleX2, y);
                pDC->LineTo(kRuleX2, y - kRowStep);
                y -= kRowStep;
                // Tested after each preview line as well, since one bookmark can bring up to 61 of
                // them; y is passed by reference and continues at the top of the new page.
                if (y <= kPageBottom && !bLast)
                    breakPage(y);
            }
            y -= kBlockGap;
        }
        if (y <= kPageBottom && !bLast)
            breakPage(y);
    }
    pDC->EndPage();
    // The original pen and font go back before the local ones are destroyed, as GDI objects must
    // not be deleted while selected. pOldPen stays null when no preview lines are printed.
    if (pOldPen)
        pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldFont);
    pDC->EndDoc();
}
