/*
 * Shows a searchable glossary in a modeless dialog, filled once from the theory dictionary when
 * the dialog is created. Loading splits each entry's text into a term, which goes to the list, and
 * a comment, which joins the strokes in a parallel details array, so a list row number is also the
 * index of its details. Typing restarts a timer whose expiry selects the first matching row, while
 * Enter searches at once. Arrow and page keys move the list selection even while the focus stays
 * in the search box. Cancelling only hides the window, and destroying it saves its position and
 * last search.
 */
#include "GlossaryDlg.h"

#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "settings/TessalyData.h"

#include "afx/file.h"
#include "afx/path.h"
#include "afx/profile.h"
#include "afx/ui_service.h"

#include <QWidget>

#include <algorithm>
#include <sys/stat.h>

namespace {

const char kSection[] = "DownloadDlg";
const char kDefaultSearch[] = "quenby";

// The list has no LBS_SORT, so AddString appends; sorting here would break the match between rows
// and m_arrDetails.
const CDialogTemplateRegistration g_glossary(IDD_GLOSSARY,
    CDialogTemplate("Corvana Glossary", 300, 250)
        .LText("&Search [Alt+S]", -1, 7, 9, 60, 10)
        .Edit(IDC_GLOSSARY_SEARCH, 70, 7, 223, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .ListBox(IDC_GLOSSARY_LIST, 7, 26, 286, 150, LBS_USETABSTOPS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP)
        .Edit(IDC_GLOSSARY_DETAILS, 7, 182, 286, 61,
              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP));

}  // namespace

BEGIN_MESSAGE_MAP(CGlossaryDlg, CDialogEx)
    ON_EN_CHANGE(IDC_GLOSSARY_SEARCH, &CGlossaryDlg::OnSearchChange)
    ON_LBN_SELCHANGE(IDC_GLOSSARY_LIST, &CGlossaryDlg::OnListSelChange)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CGlossaryDlg::CGlossaryDlg(CWnd* pParent) : CDialogEx(IDD_GLOSSARY, pParent) {}

BOOL CGlossaryDlg::Create(CWnd* pParent) { return CDialogEx::Create(IDD_GLOSSARY, pParent); }

CString CGlossaryDlg::GetGlossaryPath() { return CTessalyData(0x2001F).GetWrenfieldTranscriptDir() + "\\THE Corvana.dct"; }

// Cuts the first "{J...}" out of the text and returns both parts trimmed. For "cat {Jnoun}" start
// is 4 and end is 10, so the comment is the 4 characters from index 6, "noun", and the English is
// "cat". Text without the marker is all English.
void CGlossaryDlg::SplitComment(const CString& strText, CString& strEnglish, CString& strComment)
{
    strEnglish = strText;
    strComment.Empty();
    const int start = strText.Find("{J");
    if (start < 0) {
        strEnglish.Trim();
        return;
    }
    int end = strText.Find('}', start + 2);
    if (end >= 0)
        strComment = strText.Mid(start + 2, end - start - 2);
    else {
        // Puts the end on the last character, so the Mid(end + 1) below adds nothing after the
        // marker.
        end = strText.GetLength() - 1;  // no "}": the comment runs to the end
        strComment = strText.Mid(start + 2);
    }
    strComment.Trim();
    strEnglish = strText.Left(start) + strText.Mid(end + 1);
    strEnglish.Trim();
}

void CGlossaryDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GLOSSARY_LIST, m_list);
    DDX_Text(pDX, IDC_GLOSSARY_SEARCH, m_strSearch);
    DDX_Text(pDX, IDC_GLOSSARY_DETAILS, m_strDetails);
}

BOOL CGlossaryDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The controls only borrow the font, so it is a member and lives as long as they do.
    m_font.CreateFont(15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    GetDlgItem(IDC_GLOSSARY_SEARCH)->SetFont(&m_font);
    GetDlgItem(IDC_GLOSSARY_DETAILS)->SetFont(&m_font);
    m_list.SetFont(&m_font);
    const int tab = 160;
    m_list.SetTabStops(tab);

    {
        CWaitCursor wait;
        LoadGlossary();
    }

    CAppProfile* profile = AfxGetAppProfile();
    const int left = static_cast<int>(profile->GetProfileInt(kSection, "Left", -1));
    const int top = static_cast<int>(profile->GetProfileInt(kSection, "Top", -1));
    // The default of -1 stands for no stored position and leaves the dialog where it was created.
    if (left >= 0 && top >= 0) {
        CRect rc;
        GetWindowRect(&rc);
        // Only the corner is restored; the size stays that of the template.
        const CRect placed(left, top, left + rc.Width(), top + rc.Height());
        if (AfxFitsVirtualScreen(placed))
            MoveWindow(&placed);
    }

    m_strSearch = profile->GetProfileString(kSection, "Last Search", kDefaultSearch);
    // The default above covers a missing value, this one a value stored empty.
    if (m_strSearch.IsEmpty())
        m_strSearch = kDefaultSearch;
    SetDlgItemText(IDC_GLOSSARY_SEARCH, m_strSearch);
    KillTimer(GLOSSARY_TIMER_SEARCH);  // setting the text is no typing
    SelectFirstMatch();
    static_cast<CEdit*>(GetDlgItem(IDC_GLOSSARY_SEARCH))->SetSel(0, -1);
    return TRUE;
}

void CGlossaryDlg::LoadGlossary()
{
    m_list.ResetContent();
    m_arrDetails.RemoveAll();
    const CString path = GetGlossaryPath();
    // Why the list stays empty, told when the glossary is shown (a read error is told here).
    m_strEmptyReason = "There is no theory dictionary in the lessons folder, so the glossary is empty:\n" +
                       AfxNormalizePath(path);
    // The file comes from the school's server: a missing or empty one gives an empty list, and
    // it is read only, defensively, never changed.
    struct stat st;
    if (AfxStat(AfxNormalizePath(path), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return;
    // From here on the file exists, so an empty list has another cause. Show() uses the text only
    // while the list has no rows.
    m_strEmptyReason = "The theory dictionary holds no entries, so the glossary is empty:\n" + AfxNormalizePath(path);
    CDictionary dict;
    dict.SetDefensive(TRUE);
    CDictRecord* rs = nullptr;
    try {
        dict.Open(path, FALSE, TRUE, CDictionary::GetPasswordConnect());
        rs = dict.OpenDictRecord(dbOpenTable);
        if (rs) {
            // The list takes its order from this index, so it is set before moving to the first
            // record.
            rs->SetCurrentIndex(CDictRecord::m_strIndEnglish);
            if (!rs->IsEOF())
                rs->MoveFirst();
            while (!rs->IsEOF()) {
                CString english, comment;
                SplitComment(rs->GetEnglish(), english, comment);
                // An entry that is nothing but a comment has no term to list. Both adds stay
                // inside this test so that rows and details keep the same count.
                if (!english.IsEmpty()) {
                    m_list.AddString(english);
                    m_arrDetails.Add(rs->GetSteno().GetStrDisplay(0) + "\r\n\r\n" + comment);
                }
                rs->MoveNext();
            }
        }
    } catch (CDaoException& e) {
        // What was read so far stays listed.
        e.ReportError();
        // The error has just been reported; clearing the reason keeps Show() from adding a second
        // message.
        m_strEmptyReason.Empty();
    } catch (CException& e) {
        e.ReportError();
        m_strEmptyReason.Empty();
    }
    // Runs after success and failure alike, closing the record set before its dictionary. A
    // failure to close is dropped, as the rows are already in the list.
    try {
        if (rs)
            dict.CloseDictRecord(rs);
        if (dict.IsOpen())
            dict.Close();
    } catch (CException&) {
    }
}

void CGlossaryDlg::SelectFirstMatch()
{
    GetDlgItemText(IDC_GLOSSARY_SEARCH, m_strSearch);
    if (m_strSearch.IsEmpty())
        return;
    // FindString compares the beginning of each row without regard to case, and -1 starts it at
    // the top. No match leaves the selection and details as they were.
    const int row = m_list.FindString(-1, m_strSearch);
    if (row < 0)
        return;
    m_list.SetCurSel(row);
    // Keeps one row of context above the match: for row 12 the list starts at row 11.
    m_list.SetTopIndex(row > 0 ? row - 1 : 0);
    ShowDetails(row);
}

void CGlossaryDlg::ShowDetails(int nRow)
{
    // Also catches the -1 that GetCurSel gives when nothing is selected.
    if (nRow < 0 || nRow >= m_arrDetails.GetSize())
        return;
    m_strDetails = m_arrDetails[nRow];
    SetDlgItemText(IDC_GLOSSARY_DETAILS, m_strDetails);
}

void CGlossaryDlg::Show()
{
    ShowWindow(SW_SHOW);
    CEdit* search = static_cast<CEdit*>(GetDlgItem(IDC_GLOSSARY_SEARCH));
    search->SetSel(0, -1);
    search->SetFocus();
    if (m_list.GetCount() == 0 && !m_strEmptyReason.IsEmpty())
        AfxMessageBox(m_strEmptyReason, MB_OK | MB_ICONINFORMATION);
}

// Setting a timer that is already running restarts it, so the search waits until one second has
// passed since the last change.
void CGlossaryDlg::OnSearchChange() { SetTimer(GLOSSARY_TIMER_SEARCH, 1000); }

void CGlossaryDlg::OnListSelChange() { ShowDetails(m_list.GetCurSel()); }

void CGlossaryDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != GLOSSARY_TIMER_SEARCH) {
        CDialogEx::OnTimer(nIDEvent);
        return;
    }
    // A window timer repeats until it is killed, and one search per pause is enough.
    KillTimer(GLOSSARY_TIMER_SEARCH);
    SelectFirstMatch();
}

BOOL CGlossaryDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        CWnd* search = GetDlgItem(IDC_GLOSSARY_SEARCH);
        CWnd* focus = CWnd::GetFocus();
        const bool inSearch = focus && search && focus->m_hWnd == search->m_hWnd;
        const bool inList = focus && focus->m_hWnd == m_list.m_hWnd;
        switch (pMsg->wParam) {
        case VK_RETURN:
            if (inSearch) {
                KillTimer(GLOSSARY_TIMER_SEARCH);
                SelectFirstMatch();
            }
            return TRUE;  // the dialog never closes on Enter
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
            // The keys move the list while the focus stays in the edit box, so typing can go on.
            // Elsewhere they take their normal course.
            if (inSearch) {
                MoveSelection(static_cast<UINT>(pMsg->wParam));
                return TRUE;
            }
            break;
        case 'I':
        case 'M':
            if (inList) {
                MoveSelection(pMsg->wParam == 'I' ? VK_PRIOR : VK_NEXT);
                return TRUE;
            }
            break;
        default:
            break;
        }
    }
    return CDialogEx::PreTranslateMessage(pMsg);
}

// Estimates a page as the visible rows less one, so a row of the old page stays in view. With a
// height of 300 and a font height of 16, a row is 18 and the page 16 - 1 = 15. Without a widget it
// is 10.
int CGlossaryDlg::RowsPerPage() const
{
    const QWidget* w = m_list.GetWidget();
    const int row = w ? w->fontMetrics().height() + 2 : 16;
    return w ? std::max(1, w->height() / std::max(1, row) - 1) : 10;
}

void CGlossaryDlg::MoveSelection(UINT nKey)
{
    const int count = m_list.GetCount();
    if (count == 0)
        return;
    int row = m_list.GetCurSel();
    const int page = RowsPerPage();
    switch (nKey) {
    case VK_UP: row = row < 0 ? 0 : row - 1; break;
    case VK_DOWN: row = row < 0 ? 0 : row + 1; break;
    case VK_PRIOR: row = row < 0 ? 0 : row - page; break;
    case VK_NEXT: row = row < 0 ? 0 : row + page; break;
    default: return;
    }
    // Stops at either end instead of wrapping: with 40 rows, row 35 plus a page of 15 gives 50,
    // cut to 39.
    row = std::clamp(row, 0, count - 1);
    m_list.SetCurSel(row);
    // SetCurSel sends no LBN_SELCHANGE, so the details are updated here.
    ShowDetails(row);
}

// Hiding keeps the loaded list, search text and selection for the next Show().
void CGlossaryDlg::OnCancel() { ShowWindow(SW_HIDE); }

// Reads the position and search text while the window and its controls still exist, then calls the
// base class. An empty search is not written, so the earlier one stays stored.
void CGlossaryDlg::OnDestroy()
{
    CAppProfile* profile = AfxGetAppProfile();
    CRect rc;
    GetWindowRect(&rc);
    profile->WriteProfileInt(kSection, "Left", rc.left);
    profile->WriteProfileInt(kSection, "Top", rc.top);
    GetDlgItemText(IDC_GLOSSARY_SEARCH, m_strSearch);
    if (!m_strSearch.IsEmpty())
        profile->WriteProfileString(kSection, "Last Search", m_strSearch);
    CDialogEx::OnDestroy();
}
