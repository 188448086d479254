// The print dialog with a free page list ("1,3,5-12"), the page-list checks and their
// expansion, and the duplex question.
#pragma once

#include "afxwin.h"
#include "ui/dialog.h"
#include "ui/print.h"

#include <functional>
#include <vector>

constexpr UINT IDD_TESS_PRINT = 991;
constexpr int IDC_TESS_PAGE_RANGE = 13766;
constexpr UINT IDD_TESS_DUPLEX = 985;
constexpr int IDC_TESS_DUPLEX_NONE = 13739;
constexpr int IDC_TESS_DUPLEX_FRONTS = 13737;
constexpr int IDC_TESS_DUPLEX_BACKS = 13738;

// What a typed page list is.
enum class TessPageListCheck { Valid, Blank, InvalidCharacters, InvalidRange, Backwards };

// Trims the list in place and checks it: only digits, "," and "-", every piece a page number
// or a range of two page numbers above 0 (in either order; else InvalidRange), and at least one
// piece that names a page (a list of descending ranges alone prints nothing: Backwards).
TessPageListCheck TessCheckPageList(CString& strList);
// The message shown for a failed check (empty for Valid).
CString TessPageListMessage(TessPageListCheck check);
struct TessPageRange
{
    int nFirst;
    int nLast;
};
// The ranges of a list in the order typed: a piece "v" gives (v, v), a piece "a-b" gives (a, b)
// as typed (a descending range stays descending). Numbers saturate at the int range.
std::vector<TessPageRange> TessParsePageRanges(const CString& strList);
// The pages of a list in the order typed, each range cut to 1..nLastPage before it is expanded,
// so a huge typed range costs no more than the document's pages; a descending range or one
// wholly outside the document gives no page.
std::vector<int> TessExpandPageList(const CString& strList, int nLastPage);

class CTessPrintDlg : public CPrintDialog
{
    DECLARE_DYNAMIC(CTessPrintDlg)
public:
    CTessPrintDlg(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd = nullptr);

    // Shows the print dialog until the page list passes the checks or the user cancels.
    INT_PTR DoModal() override;
    CString GetPageRange() const { return m_strPageRange; }
    void SetPageRange(CString str) { m_strPageRange = str; }

    CString m_strPageRange;
    // The pages the list can name (0: not known); a list naming none of them is refused, and
    // so is one with a page (or a range's first page) past the last.
    int m_nDocumentPages = 0;
    // The note beside the list for a list as typed (not set: m_strPageNote stays).
    std::function<CString(const CString&)> m_pageNoteFor;
    CString GetPageNote(const CString& strRanges) override;

protected:
    // Checks the list; FALSE (after the message) keeps the dialog open.
    BOOL CheckPageRanges(CString& strRanges) override;
    BOOL CheckPageRange();
};

class CPrintDuplexOperationDlg : public CDialog
{
public:
    explicit CPrintDuplexOperationDlg(CWnd* pParent = nullptr);
    // 0 none, 1 fronts, 2 backs; -1 none chosen.
    int m_nDuplexMode = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
