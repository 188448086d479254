#include "TessPrintDlg.h"

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CTessPrintDlg, CPrintDialog)

namespace {
// atoi with saturation: optional sign, then digits; anything else ends the number.
int PageNumber(const char* p, const char* end)
{
    bool bNegative = false;
    if (p < end && (*p == '-' || *p == '+'))
        bNegative = *p++ == '-';
    long long v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        v = std::min<long long>(v * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
    if (bNegative)
        return static_cast<int>(std::max<long long>(-v, INT_MIN));
    return static_cast<int>(std::min<long long>(v, INT_MAX));
}

// Cuts the list at every comma: a comma at the very start makes the whole rest one piece, a
// trailing comma adds no piece, two commas in a row give an empty piece.
template <class Piece>
void ForEachPiece(const CString& strList, Piece piece)
{
    const char* p = strList.GetString();
    const char* end = p + strList.GetLength();
    if (p < end && *p == ',')
    {
        piece(p + 1, end);
        return;
    }
    while (p < end)
    {
        const char* comma = std::find(p, end, ',');
        piece(p, comma);
        if (comma == end)
            break;
        p = comma + 1;
    }
}

TessPageRange PieceRange(const char* p, const char* end)
{
    const char* dash = std::find(p, end, '-');
    if (dash == end || dash == p)
    {
        const int v = PageNumber(p, end);
        return {v, v};
    }
    return {PageNumber(p, dash), PageNumber(dash + 1, end)};
}
}  // namespace

TessPageListCheck TessCheckPageList(CString& strList)
{
    strList.Trim();
    if (strList.IsEmpty())
        return TessPageListCheck::Blank;
    for (int i = 0; i < strList.GetLength(); ++i)
    {
        const char c = strList[i];
        if (!((c >= '0' && c <= '9') || c == ',' || c == '-'))
            return TessPageListCheck::InvalidCharacters;
    }
    bool bValid = true;
    bool bAnyPage = false;
    ForEachPiece(strList, [&](const char* p, const char* end) {
        const TessPageRange r = PieceRange(p, end);
        if (r.nFirst <= 0 || r.nLast <= 0)
            bValid = false;
        if (r.nFirst <= r.nLast)
            bAnyPage = true;
    });
    if (!bValid)
        return TessPageListCheck::InvalidRange;
    // A list of nothing but descending ranges ("5-3") would print nothing at all.
    return bAnyPage ? TessPageListCheck::Valid : TessPageListCheck::Backwards;
}

CString TessPageListMessage(TessPageListCheck check)
{
    switch (check)
    {
    case TessPageListCheck::Blank:
        return "Blank Input for Page Range!";
    case TessPageListCheck::InvalidCharacters:
        return "Invalid Characters for Page Range.\n Enter Page numbers and/or Page Ranges Seperated by commas. "
               "For Example, 1,3,5-12";
    case TessPageListCheck::InvalidRange:
        return "Invalid Page Range.\n Enter Page numbers and/or Page Ranges Seperated by commas. For Example, "
               "1,3,5-12 \n 0 (Zero) is not a valid Page Number";
    case TessPageListCheck::Backwards:
        return "Invalid Page Range.\n A range runs from its first page up to its last, for example 3-5; backward "
               "ranges alone print nothing.";
    case TessPageListCheck::Valid:
        break;
    }
    return CString();
}

std::vector<TessPageRange> TessParsePageRanges(const CString& strList)
{
    std::vector<TessPageRange> ranges;
    ForEachPiece(strList, [&](const char* p, const char* end) { ranges.push_back(PieceRange(p, end)); });
    return ranges;
}

std::vector<int> TessExpandPageList(const CString& strList, int nLastPage)
{
    std::vector<int> pages;
    if (nLastPage < 1)
        return pages;
    for (const TessPageRange& r : TessParsePageRanges(strList))
    {
        if (r.nFirst > r.nLast || r.nLast < 1 || r.nFirst > nLastPage)
            continue;
        const int nFirst = std::max(r.nFirst, 1);
        const int nLast = std::min(r.nLast, nLastPage);
        for (int page = nFirst; page <= nLast; ++page)
            pages.push_back(page);
    }
    return pages;
}

// ---------------------------------------------------------------------------

CTessPrintDlg::CTessPrintDlg(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CPrintDialog(bPrintSetupOnly, dwFlags, pParentWnd)
{
}

BOOL CTessPrintDlg::CheckPageRanges(CString& strRanges)
{
    const TessPageListCheck check = TessCheckPageList(strRanges);
    if (check != TessPageListCheck::Valid)
    {
        AfxMessageBox(TessPageListMessage(check), MB_OK, 0);
        return FALSE;
    }
    // A list that names no page of the document would print nothing at all.
    if (m_nDocumentPages > 0 && TessExpandPageList(strRanges, m_nDocumentPages).empty())
    {
        CString text;
        text.Format("There is nothing to print: \"%s\" names no page of this document, which has %d page%s.",
                    strRanges.GetString(), m_nDocumentPages, m_nDocumentPages == 1 ? "" : "s");
        AfxMessageBox(text, MB_OK, 0);
        return FALSE;
    }
    // A page past the end would be left out without a word (and on a multi-up sheet the pages
    // after it would move up a cell); a range that runs past the end is cut there.
    if (m_nDocumentPages > 0)
    {
        CString past;
        int nPast = 0;
        for (const TessPageRange& r : TessParsePageRanges(strRanges))
        {
            if (r.nFirst > r.nLast || r.nFirst <= m_nDocumentPages)
                continue;
            CString piece;
            if (r.nFirst == r.nLast)
                piece.Format("%d", r.nFirst);
            else
                piece.Format("%d-%d", r.nFirst, r.nLast);
            past += (nPast++ ? ", " : "") + piece;
        }
        if (nPast > 0)
        {
            const bool bOne = nPast == 1 && past.Find('-') < 0;
            CString text;
            text.Format("%s %s %s past the end of this document, which has %d page%s.", bOne ? "Page" : "Pages",
                        past.GetString(), bOne ? "is" : "are", m_nDocumentPages, m_nDocumentPages == 1 ? "" : "s");
            AfxMessageBox(text, MB_OK, 0);
            return FALSE;
        }
    }
    return TRUE;
}

CString CTessPrintDlg::GetPageNote(const CString& strRanges)
{
    return m_pageNoteFor ? m_pageNoteFor(strRanges) : m_strPageNote;
}

BOOL CTessPrintDlg::CheckPageRange()
{
    return CheckPageRanges(m_strPageRange);
}

INT_PTR CTessPrintDlg::DoModal()
{
    while (true)
    {
        // The dialog shows the list given beforehand (or the one typed last time round).
        m_strPageRanges = m_strPageRange;
        const INT_PTR nResult = CPrintDialog::DoModal();
        if (nResult != IDOK)
            return nResult;
        // The typed list counts only when the user chose pages; otherwise the list given
        // beforehand stands.
        if (!PrintRange())
            return IDOK;
        m_strPageRange = m_strPageRanges;
        // The dialog checks the list while it is open; a service that could not is asked again.
        if (m_bPageRangesChecked || CheckPageRange())
            return IDOK;
    }
}

// ---------------------------------------------------------------------------

namespace {
const CDialogTemplate& DuplexTemplate()
{
    static const CDialogTemplate t = CDialogTemplate("Duplex Printing", 130, 82)
                                         .RadioButton("&None", IDC_TESS_DUPLEX_NONE, 14, 10, 100, 12,
                                                      WS_GROUP | WS_TABSTOP)
                                         .RadioButton("Print &Fronts", IDC_TESS_DUPLEX_FRONTS, 14, 26, 100, 12)
                                         .RadioButton("Print &Backs", IDC_TESS_DUPLEX_BACKS, 14, 42, 100, 12)
                                         .DefPushButton("O&K", IDOK, 40, 62, 50, 14, WS_GROUP);
    return t;
}
const CDialogTemplateRegistration kDuplexRegistration(IDD_TESS_DUPLEX, DuplexTemplate());
}  // namespace

CPrintDuplexOperationDlg::CPrintDuplexOperationDlg(CWnd* pParent) : CDialog(IDD_TESS_DUPLEX, pParent) {}

void CPrintDuplexOperationDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_TESS_DUPLEX_NONE, m_nDuplexMode);
}
