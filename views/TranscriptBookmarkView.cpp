/*
 * Draws the bookmark descriptions of a transcript beside their lines and lets the user edit them
 * in place. The caret is a document line, m_posCaret, plus a column in its description,
 * m_nCaretCol. Key and mouse handlers look up the line's 'K' command, whose parameter is the
 * bookmark id, change the document, then call SetUpCurrentBookmark to renew the highlight in the
 * transcript view. Painting starts from that view's top line and scale, which keeps both windows
 * level. Bookmark groups live in the registry and are mirrored in m_arrGroups, loaded by the
 * constructor.
 */
#include "TranscriptBookmarkView.h"

#include "TranscriptView.h"
#include "TranscriptViewFrame.h"

#include "afx/profile.h"
#include "afx/registry.h"
#include "model/TessChar.h"
#include "model/TessFont.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "model/TranscriptDoc.h"
#include "ui/print.h"
#include "ui/syscolor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

IMPLEMENT_DYNCREATE(CTranscriptBookmarkView, CView)

namespace {

constexpr const char* kParentKey = "Software\\Veltrane\\Foliodesk";
constexpr const char* kGroupsSubKey = "BmkGroups";
constexpr const char* kSection = "StenoWindow";
constexpr int kCaretWidth = 29;
constexpr int kPaneDrop = 50;       // the pane's lines stand this much lower than the view's
// In twips, like the other drawing measures here: 1440 to the inch, so one step is a tenth of an
// inch.
constexpr int kScrollStep = 144;
constexpr int kWrapLookahead = 10;  // lines below a description that its wrapped rows may cover
constexpr LONG kGroupNotFound = 13; // ERROR_INVALID_DATA

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

CString GroupValueName(int nID)
{
    CString s;
    // The id in hexadecimal is the value's name, so 26 is stored as "1A"; TessParseBookmarkGroup
    // reads it back the same way.
    s.Format("%X", static_cast<unsigned>(nID));
    return s;
}

CString GroupValueData(COLORREF cr, const CString& strName)
{
    CString s;
    // The colour must fill all eight digits, because the parser takes up to eight and a name may
    // begin with hexadecimal letters. Unpadded, colour FF with "Default" would be "FFDefault" and
    // read back as colour FFDEFA, name "ult".
    s.Format("%08X%s", static_cast<unsigned>(cr), strName.GetString());
    return s;
}

LONG WriteGroupValue(HKEY hKey, int nID, COLORREF cr, const CString& strName)
{
    const CString data = GroupValueData(cr, strName);
    return RegSetValueEx(hKey, GroupValueName(nID), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.GetString()),
                         static_cast<DWORD>(data.GetLength() + 1));
}

int ProfileInt(const char* entry, int nDefault)
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(kSection, entry, nDefault));
}

}  // namespace

// Reads what GroupValueName and GroupValueData write. It fails only when the value name has no
// hexadecimal digit, and then leaves out untouched; empty data still succeeds, with colour 0 and
// an empty name. The data is read by its length, since registry strings need not end in a null.
BOOL TessParseBookmarkGroup(const char* pszValueName, const BYTE* pData, DWORD cbData, CKRBookmarkGroup& out)
{
    // "%X": leading blanks, an optional sign, then hexadecimal digits (at most 8 are taken).
    const char* p = pszValueName ? pszValueName : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    // The prefix is skipped only if a digit follows it; otherwise "0x" reads as 0 and stops at the
    // "x".
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
        p += 2;
    unsigned id = 0;
    int nDigits = 0;
    for (; HexDigit(*p) >= 0; ++p)
        if (nDigits < 8)
        {
            id = id * 16 + static_cast<unsigned>(HexDigit(*p));
            ++nDigits;
        }
    if (nDigits == 0)
        return FALSE;
    // Negated as unsigned, which cannot overflow: "-1" gives FFFFFFFF and so -1.
    out.nID = static_cast<int>(bNegative ? 0u - id : id);

    // "%8X%[ -~]" bounded by the data: up to eight colour digits, then the printable run.
    const char* d = reinterpret_cast<const char*>(pData);
    DWORD i = 0;
    while (i < cbData && (d[i] == ' ' || d[i] == '\t'))
        ++i;
    unsigned cr = 0;
    for (int n = 0; n < 8 && i < cbData && HexDigit(d[i]) >= 0; ++n, ++i)
        cr = cr * 16 + static_cast<unsigned>(HexDigit(d[i]));
    out.crColor = cr;
    const DWORD start = i;
    while (i < cbData && d[i] >= ' ' && d[i] <= '~')
        ++i;
    out.strName = CString(d + start, static_cast<int>(i - start));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------

CTranscriptBookmarkView::CTranscriptBookmarkView()
{
    LoadBookmarkGroups();
    m_crBackground = static_cast<COLORREF>(ProfileInt("Background Color", static_cast<int>(GetSysColor(COLOR_WINDOW))));
    m_nFontSize = ProfileInt("FontSize", -240);
    m_nVSpacing = ProfileInt("VerticalSpacing", 100);
}

CTranscriptBookmarkView::~CTranscriptBookmarkView()
{
    // The frame's pointer is cleared only while it still names this pane, so a pane that has taken
    // its place keeps its entry.
    if (m_pParent && m_pParent->m_pBookmarkView == this)
    {
        m_pParent->m_pBookmarkView = nullptr;
        m_pParent->m_bBookmarkViewCreated = 0;
    }
    m_pParent = nullptr;
}

// ---- groups ---------------------------------------------------------------------------------

void CTranscriptBookmarkView::LoadBookmarkGroups()
{
    // Runs once, from the constructor: it appends to m_arrGroups without emptying it, so a second
    // call would list the groups twice. If a key cannot be opened the list stays empty and
    // GetCurrentBookmarkBgColor falls back to m_crBackground.
    m_nLastGroupID = 0;
    // The key and its parent are created when missing, so a first start stores the default group.
    HKEY hParent = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kParentKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hParent, nullptr) !=
        ERROR_SUCCESS)
        return;
    HKEY hKey = nullptr;
    const LONG rc = RegCreateKeyEx(hParent, kGroupsSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
    RegCloseKey(hParent);
    if (rc != ERROR_SUCCESS)
        return;

    bool bHaveDefault = false;
    std::vector<BYTE> data(256);
    for (DWORD index = 0;; ++index)
    {
        char name[256];
        // RegEnumValue overwrites both sizes with what it returned, so they are set afresh on each
        // pass, and the name size again before the retry.
        DWORD cchName = sizeof name;
        DWORD cbData = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG r = RegEnumValue(hKey, index, name, &cchName, nullptr, &type, data.data(), &cbData);
        // This error also reports a name too long for its buffer. Only a cbData above the buffer's
        // size shows that growing the data buffer will help.
        if (r == ERROR_MORE_DATA && cbData > data.size())
        {
            // A value longer than the buffer: read it whole rather than stop the list there.
            data.resize(cbData);
            cchName = sizeof name;
            r = RegEnumValue(hKey, index, name, &cchName, nullptr, &type, data.data(), &cbData);
        }
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS)
            continue;  // a value name too long to be a group id
        CKRBookmarkGroup group;
        if (!TessParseBookmarkGroup(name, data.data(), cbData, group))
            continue;
        // The highest id is tracked, not the count, so gaps do no harm: with 0, 2 and 5 stored,
        // the next new group gets 6.
        m_nLastGroupID = std::max(m_nLastGroupID, group.nID);
        if (group.nID == 0)
            bHaveDefault = true;
        m_arrGroups.Add(group);
    }
    // Group 0 is the one looked up when no bookmark is current, so it is added if missing, and
    // listed only once it has been stored.
    if (!bHaveDefault && WriteGroupValue(hKey, 0, TESS_BMK_DEFAULT_GROUP_COLOR, "Default") == ERROR_SUCCESS)
    {
        CKRBookmarkGroup group;
        group.nID = 0;
        group.crColor = TESS_BMK_DEFAULT_GROUP_COLOR;
        group.strName = "Default";
        m_arrGroups.InsertAt(0, group);
    }
    RegCloseKey(hKey);
}

LONG CTranscriptBookmarkView::AddBookmarkGroup(CString strName, COLORREF crColor)
{
    HKEY hKey = nullptr;
    LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, TESS_BMK_GROUPS_KEY, 0, KEY_WRITE, &hKey);
    if (rc != ERROR_SUCCESS)
        return rc;
    const int nID = m_nLastGroupID + 1;
    // The registry is written first. On failure neither the list nor m_nLastGroupID changes, so
    // the same id is tried next time and the caller gets the Windows error code.
    rc = WriteGroupValue(hKey, nID, crColor, strName);
    if (rc == ERROR_SUCCESS)
    {
        m_nLastGroupID = nID;
        CKRBookmarkGroup group;
        group.nID = nID;
        group.crColor = crColor;
        group.strName = strName;
        m_arrGroups.Add(group);
    }
    RegCloseKey(hKey);
    return rc;
}

// Removes at most one entry, and does nothing for an unknown id. Bookmarks that still name the
// group are then shown with m_crBackground. Deleting group 0 lasts until the next load, which
// stores the default again.
void CTranscriptBookmarkView::DeleteBookmarkGroup(int nID)
{
    for (INT_PTR i = m_arrGroups.GetSize() - 1; i >= 0; --i)
        if (m_arrGroups[i].nID == nID)
        {
            m_arrGroups.RemoveAt(i);
            HKEY hKey = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, TESS_BMK_GROUPS_KEY, 0, KEY_WRITE, &hKey) == ERROR_SUCCESS)
            {
                RegDeleteValue(hKey, GroupValueName(nID));
                RegCloseKey(hKey);
            }
            return;
        }
}

LONG CTranscriptBookmarkView::SetBookmarkGroupColor(int nID, COLORREF crColor)
{
    INT_PTR i = m_arrGroups.GetSize() - 1;
    while (i >= 0 && m_arrGroups[i].nID != nID)
        --i;
    if (i < 0)
        return kGroupNotFound;
    HKEY hKey = nullptr;
    LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, TESS_BMK_GROUPS_KEY, 0, KEY_WRITE, &hKey);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Colour and name share one registry string, so the name from the list has to be written again
    // with the new colour.
    rc = WriteGroupValue(hKey, nID, crColor, m_arrGroups[i].strName);
    if (rc == ERROR_SUCCESS)
        m_arrGroups[i].crColor = crColor;
    RegCloseKey(hKey);
    return rc;
}

COLORREF CTranscriptBookmarkView::GetCurrentBookmarkBgColor()
{
    // Group 0 stands in when no bookmark is current; m_crBackground is used only if the group is
    // not in the list.
    int nGroup = 0;
    if (m_nCurBookmark >= 0)
        if (CTranscriptDoc* pDoc = GetDocument())
            nGroup = pDoc->GetBookmarkGroup(m_nCurBookmark);
    for (INT_PTR i = m_arrGroups.GetSize() - 1; i >= 0; --i)
        if (m_arrGroups[i].nID == nGroup)
            return m_arrGroups[i].crColor;
    return m_crBackground;
}

// ---- profile values -------------------------------------------------------------------------

void CTranscriptBookmarkView::SetBGColor(COLORREF cr)
{
    m_crBackground = cr;
    AfxGetAppProfile()->WriteProfileInt(kSection, "Background Color", static_cast<int>(cr));
    Invalidate(TRUE);
}

void CTranscriptBookmarkView::SetFontSize(int n)
{
    m_nFontSize = n;
    AfxGetAppProfile()->WriteProfileInt(kSection, "FontSize", n);
}

void CTranscriptBookmarkView::SetVSpacing(int n)
{
    m_nVSpacing = n;
    AfxGetAppProfile()->WriteProfileInt(kSection, "VerticalSpacing", n);
}

// ---- document and view ----------------------------------------------------------------------

CTranscriptView* CTranscriptBookmarkView::GetEditWindow() const
{
    return m_pParent ? m_pParent->GetEditWindow() : nullptr;
}

CTranscriptDoc* CTranscriptBookmarkView::GetDocument() const
{
    // The pane's own document comes first, then the one shown in the transcript view. Either may
    // be absent, so callers must be ready for null.
    if (auto* pDoc = dynamic_cast<CTranscriptDoc*>(m_pDocument))
        return pDoc;
    CTranscriptView* pView = GetEditWindow();
    return pView ? pView->GetDocument() : nullptr;
}

int CTranscriptBookmarkView::FindBookmarkCommand(CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->LineExists(pos))
        return -1;
    // The first "K" command of the line, slot 0 included.
    return pDoc->LineFindNextCommand(pos, 'K', -1);
}

// Callers must test nID, not the text: -1 means no bookmark on the line, while an empty string
// with an id of 0 or more is a bookmark whose description is empty.
CString CTranscriptBookmarkView::LineDescription(CDocPosition pos, int& nID)
{
    nID = -1;
    const int index = FindBookmarkCommand(pos);
    if (index < 0)
        return CString();
    CTranscriptDoc* pDoc = GetDocument();
    const int id = static_cast<int>(pDoc->LineGetCommandParam(pos, index));
    if (id < 0)
        return CString();
    nID = id;
    return pDoc->GetBookmark(id);
}

int CTranscriptBookmarkView::LineCellWidth(CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    const CTessChar first = pDoc->LineGetFirstChar(pos);
    const int w = static_cast<int>(pDoc->GetFont(first.GetFontID()).GetSpacing());
    // At least 1, so that columns still map to distinct positions if the font reports no width.
    // The document pointer is not tested here; the caller does that first.
    return w > 0 ? w : 1;
}

void CTranscriptBookmarkView::RepaintView()
{
    if (CTranscriptView* pView = GetEditWindow())
        pView->Invalidate(TRUE);
}

void CTranscriptBookmarkView::SetBookmarkCaretPos(CDocPosition pos)
{
    m_posCaret = pos;
    SetUpCurrentBookmark();
}

void CTranscriptBookmarkView::SetUpCurrentBookmark()
{
    CTranscriptDoc* pDoc = GetDocument();
    CTranscriptView* pView = GetEditWindow();
    // Without a document, a view or any text, the previous bookmark and highlight stay as they
    // were.
    if (!pDoc || !pView || pDoc->IsEmpty())
        return;
    m_nCurBookmark = -1;
    const int index = FindBookmarkCommand(m_posCaret);
    const int id = index < 0 ? -1 : static_cast<int>(pDoc->LineGetCommandParam(m_posCaret, index));
    if (id < 0)
    {
        CDocPosition end;
        pDoc->MovePosEndOfDoc(end);
        // Both ends at the same place make the range empty, which removes the highlight.
        pView->m_posBookmarkStart = end;
        pView->m_posBookmarkEnd = end;
    }
    else
    {
        m_nCurBookmark = id;
        CDocPosition end = m_posCaret;
        // The highlight ends at the command's column and starts as many characters earlier as the
        // bookmark has stored: with the command at column 12 and 5 characters, it starts five
        // characters back. The index must be turned into a column first, because commands are
        // counted separately from text.
        end.Col() = pDoc->LineAPtoCP(m_posCaret, index);
        CDocPosition start = end;
        pDoc->MovePosUpChars(start, pDoc->GetBookmarkCharsSelected(id), 0);
        pView->m_posBookmarkStart = start;
        pView->m_posBookmarkEnd = end;
    }
    // Also when the selection went away, so that it disappears from the view.
    pView->Invalidate(TRUE);
}

// ---- framework ------------------------------------------------------------------------------

BOOL CTranscriptBookmarkView::IsExtraDrawingMode() const
{
    return !m_bHasFocus && m_nHScroll == 0;
}

void CTranscriptBookmarkView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    // In this mode y grows upwards, so everything below the top edge has a negative y. The class
    // also calls this directly on its own device contexts to get the same units.
    pDC->SetMapMode(MM_TWIPS);
    // Set after the base call, which may end printing after the first page when the page count is
    // unknown.
    if (pInfo)
        pInfo->m_bContinuePrinting = TRUE;
}

void CTranscriptBookmarkView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (lHint == TESS_HINT_BOOKMARK_VIEW)
        Invalidate(TRUE);
    else
        CView::OnUpdate(pSender, lHint, pHint);
}

void CTranscriptBookmarkView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    m_bHasFocus = TRUE;
    // Focus changes the whole layout, not just the caret: the caret's line is written unwrapped,
    // and other descriptions stop wrapping above it.
    Invalidate(TRUE);
}

void CTranscriptBookmarkView::OnKillFocus(CWnd* pNewWnd)
{
    CView::OnKillFocus(pNewWnd);
    m_bHasFocus = FALSE;
    Invalidate(TRUE);
}

int CTranscriptBookmarkView::ClientWidthLogical()
{
    CRect rc;
    GetClientRect(&rc);
    CDC* pDC = GetDC();
    if (!pDC)
        return rc.Width() * 15;
    // GetDC returns a context in pixels, so the mapping has to be set before converting. The
    // fallback above assumes 96 dots per inch, where a pixel is 15 twips.
    OnPrepareDC(pDC);
    pDC->DPtoLP(&rc);
    ReleaseDC(pDC);
    return std::abs(rc.Width());
}

void CTranscriptBookmarkView::SetHScroll(int n)
{
    // The limit comes from the last OnDraw. The inner max keeps the bounds in order, which clamp
    // requires.
    m_nHScroll = std::clamp(n, 0, std::max(0, m_nHScrollMax));
    if (m_hWnd)
        SetScrollPos(SB_HORZ, m_nHScroll);
}

void CTranscriptBookmarkView::ScrollCaretToMiddle(int w, const CString&)
{
    // With column 40, cells of 144 and a client width of 3000, this gives 5760 - 1500 = 4260; a
    // caret in the left half gives 0 or less and so no scrolling.
    const int n = m_nCaretCol * w - ClientWidthLogical() / 2;
    SetHScroll(n < 1 ? 0 : n);
}

// ---- painting -------------------------------------------------------------------------------

int CTranscriptBookmarkView::BitmapWidth()
{
    // Room for 60 cells of the widest font, and a tenth more.
    int c = 1;
    if (CTranscriptDoc* pDoc = GetDocument())
        for (int i = 0; i < pDoc->GetNumFonts(); ++i)
            c = std::max(c, static_cast<int>(pDoc->GetFont(static_cast<BYTE>(i)).GetSpacing()));
    // A widest cell of 144 gives 144 * 60 * 1.1 = 9504. Since c starts at 1, the result is at
    // least 66 even without a document.
    return static_cast<int>(c * 60 * 1.1);
}

int CTranscriptBookmarkView::PaintBookmarkLines(CDC* pDC, const CRect& rectClient)
{
    // Emptied first, so that an early return or a caret line out of sight leaves no old rectangle
    // for OnDraw to invert.
    m_rectCaret.SetRectEmpty();
    CTranscriptView* pView = GetEditWindow();
    CTranscriptDoc* pDoc = GetDocument();
    if (!pView || !pDoc)
        return 0;
    const int nBitmapWidth = BitmapWidth();
    if (pDoc->IsEmpty())
        return nBitmapWidth;

    CRect rc = rectClient;
    pDC->DPtoLP(&rc);
    rc.NormalizeRect();  // MM_TWIPS: top is the larger y
    // A client area 400 pixels high at 96 dots per inch runs from 0 down to -6000; after
    // normalising, -6000 is in rc.top, so that member is the lower edge.
    const int clientBottom = rc.top;
    const int clientWidth = rc.Width();

    CDocPosition top = pView->m_posTop;
    pDoc->MovePosClosestValid(top);
    const int lineHeight = pView->ScaleNumber(
        pDoc->GetPageProp(top.Page()).GetPrintLineHeight(pDoc->GetPrintPageHeight()));
    // With no height y would never fall, and the loop would walk on to the end of the document.
    if (lineHeight <= 0)
        return nBitmapWidth;

    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    int y = -pView->m_nHeaderHeight - kPaneDrop;
    CDocPosition pos = top;
    // y is the bottom of the line drawn last and falls as the loop goes on. Running up to one line
    // height past the lower edge lets a partly visible line still be drawn.
    for (bool bPassedEnd = false; y > clientBottom - lineHeight && !bPassedEnd;)
    {
        const CTessChar first = pDoc->LineGetFirstChar(pos);
        CTessFont font = pDoc->GetFont(first.GetFontID());
        const int afh = std::abs(static_cast<int>(font.GetHeight()));
        // A line takes its spacing in unit lines; its description stands on the line's bottom,
        // as the view's text stands on its baseline.
        y -= std::max(1, pDoc->GetLineParaProp(pos).GetSpacing()) * lineHeight;
        // Text is placed by its top, and up is positive: a bottom of -590 and a height of 240 put
        // the top at -350.
        const int ty = y + afh;
        const bool bCaretLine = pos.Page() == m_posCaret.Page() && pos.Line() == m_posCaret.Line();
        int nID = -1;
        const CString strDesc = LineDescription(pos, nID);
        const int w = std::max(1, static_cast<int>(font.GetSpacing()));
        if (nID >= 0 && !strDesc.IsEmpty())
        {
            CFont* pOld = font.Select(pDC, 1);
            if (!font.IsBkTransparent())
            {
                pDC->SetBkMode(OPAQUE);
                pDC->SetBkColor(font.GetBkColor());
            }
            const int len = strDesc.GetLength();
            // A scrolled pane and the caret's line are written as one unwrapped row, so a column
            // maps straight to an x. The scroll offset is not applied here, because OnDraw applies
            // it when copying the bitmap. Characters go out one at a time to keep the columns
            // equal.
            if (m_nHScroll != 0 || (m_bHasFocus && bCaretLine))
            {
                for (int i = 0; i < len; ++i)
                    pDC->TextOut(i * w, ty, strDesc.GetString() + i, 1);
            }
            else
            {
                // Characters per row: a width of 3000 with cells of 144 gives 20. The minimum of 1
                // prevents a division by zero below.
                const int p = std::max(1, clientWidth / w);
                // How far down the rows may go: this line's own height, then the following
                // lines without a bookmark, up to the top of the next description's text.
                int limit = y;
                CDocPosition next = pos;
                for (int n = 1; n <= kWrapLookahead; ++n)
                {
                    if (pDoc->MovePosDownLines(next, 1) != 1)
                        break;
                    // The caret's line is kept free even without a bookmark, so wrapped text does
                    // not run over the place being typed in.
                    if (m_bHasFocus && next.Page() == m_posCaret.Page() && next.Line() == m_posCaret.Line())
                        break;
                    int nNextID = -1;
                    LineDescription(next, nNextID);
                    const int nextHeight = std::max(1, pDoc->GetLineParaProp(next).GetSpacing()) * lineHeight;
                    if (nNextID >= 0)
                    {
                        const CTessChar nf = pDoc->LineGetFirstChar(next);
                        limit -= nextHeight - std::abs(static_cast<int>(pDoc->GetFont(nf.GetFontID()).GetHeight()));
                        break;
                    }
                    limit -= nextHeight;
                }
                for (int i = 0; i < len; ++i)
                {
                    const int row = i / p, col = i % p;
                    const int rowTop = ty - row * afh;
                    // Three cells before the row's end, with more than three characters left, the
                    // next row is tested; if its bottom would pass the limit, dots fill the row.
                    // With 20 cells, ty -350, height 240 and limit -830, row 1 ends exactly at
                    // -830 and fits, but row 2 would end at -1070. A text of 50 characters thus
                    // shows 37 and three dots.
                    if (col == p - 3 && len - i > 3 && rowTop - 2 * afh < limit)
                    {
                        for (int k = col; k < p; ++k)
                            pDC->TextOut(k * w, rowTop, ".", 1);
                        break;
                    }
                    pDC->TextOut(col * w, rowTop, strDesc.GetString() + i, 1);
                }
            }
            pDC->SetBkMode(TRANSPARENT);
            pDC->SelectObject(pOld);
        }
        if (bCaretLine && m_bHasFocus)
        {
            const int len = nID >= 0 ? strDesc.GetLength() : 0;
            // The column is capped at the text's length, and 0 on a line without a bookmark. The
            // scroll offset is subtracted here, unlike for the text, because OnDraw inverts this
            // rectangle on the window after the copy.
            const int x = std::min(m_nCaretCol, len) * w - m_nHScroll;
            CRect caret(x, ty, x + kCaretWidth, ty - afh);
            pDC->LPtoDP(&caret);
            caret.NormalizeRect();
            m_rectCaret = caret;
        }
        if (pDoc->MovePosDownLines(pos, 1) != 1)
            bPassedEnd = true;
    }
    pDC->SetBkMode(oldMode);
    return nBitmapWidth;
}

void CTranscriptBookmarkView::OnDraw(CDC* pDC)
{
    if (!GetEditWindow() || !GetDocument())
        return;
    // Without focus descriptions are shown wrapped from their start, so the scroll position is
    // dropped before painting.
    if (!m_bHasFocus)
        m_nHScroll = 0;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty())
        return;

    CDC mem;
    mem.CreateCompatibleDC(pDC);
    OnPrepareDC(&mem);
    const int nBitmapWidth = BitmapWidth();
    CSize size(nBitmapWidth, 0);
    mem.LPtoDP(&size);
    // Never narrower than the window, so the copy below has pixels for its full width when
    // unscrolled.
    const int bmpWidth = std::max<int>(std::abs(size.cx), rcClient.Width());
    CBitmap bitmap;
    // Made to match pDC, not mem: a new memory context holds a monochrome bitmap, and one matching
    // it would lose the colours.
    bitmap.CreateCompatibleBitmap(pDC, bmpWidth, rcClient.Height());
    CBitmap* pOldBitmap = mem.SelectObject(&bitmap);
    CRect all(0, 0, bmpWidth, rcClient.Height());
    mem.DPtoLP(&all);
    all.NormalizeRect();
    mem.FillSolidRect(&all, GetSysColor(COLOR_WINDOW));
    PaintBookmarkLines(&mem, rcClient);

    CRect rcLogical = rcClient;
    mem.DPtoLP(&rcLogical);
    // A bitmap of 9504 in a window of 3000 can scroll by 6504. The position is clamped again
    // because the window may have grown since it was set.
    m_nHScrollMax = std::max(0, nBitmapWidth - std::abs(rcLogical.Width()));
    m_nHScroll = std::clamp(m_nHScroll, 0, m_nHScrollMax);
    CSize scroll(m_nHScroll, 0);
    // Converted while mem is still in twips; after the switch to MM_TEXT the offset would be taken
    // as pixels.
    mem.LPtoDP(&scroll);

    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    mem.SetMapMode(MM_TEXT);
    pDC->BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &mem, std::abs(scroll.cx), 0, SRCCOPY);
    if (!m_rectCaret.IsRectEmpty())
        pDC->InvertRect(&m_rectCaret);
    pDC->RestoreDC(saved);
    // A bitmap cannot be deleted while selected, and it is destroyed before mem, so the old one
    // has to go back first.
    mem.SelectObject(pOldBitmap);

    SetScrollRange(SB_HORZ, 0, m_nHScrollMax, TRUE);
    SetScrollPos(SB_HORZ, m_nHScroll, TRUE);
}

// ---- keys, typing, mouse, scrolling ---------------------------------------------------------

BOOL CTranscriptBookmarkView::PreTranslateMessage(MSG* pMsg)
{
    // Tab types a space here instead of moving the focus on.
    if (pMsg->message == WM_CHAR && pMsg->wParam == '\t')
    {
        OnChar('\t', 1, 0);
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN)
        switch (pMsg->wParam)
        {
        case VK_BACK:
        case VK_RETURN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_DELETE:
            // Handled here, before the base class can offer these keys to the frame's
            // accelerators. Returning TRUE also suppresses the characters that Backspace and Enter
            // would otherwise send to OnChar.
            OnKeyDown(static_cast<UINT>(pMsg->wParam), 1, 0);
            return TRUE;
        default:
            break;
        }
    return CView::PreTranslateMessage(pMsg);
}

void CTranscriptBookmarkView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CTranscriptDoc* pDoc = GetDocument();
    CTranscriptView* pView = GetEditWindow();
    if (!pDoc || !pView || pDoc->IsEmpty())
        return;
    int nID = -1;
    CString strDesc = LineDescription(m_posCaret, nID);
    const int w = LineCellWidth(m_posCaret);
    const int len = strDesc.GetLength();
    auto caretX = [&] { return m_nCaretCol * w - m_nHScroll; };
    // Returns true when the last character has gone. The empty text is not stored; the caller
    // drops the whole bookmark instead.
    auto deleteAt = [&](int nIndex) {
        strDesc.Delete(nIndex, 1);
        if (!strDesc.IsEmpty())
            pDoc->SetBookmark(nID, strDesc);
        return strDesc.IsEmpty();
    };
    auto dropBookmark = [&] {
        pDoc->DeleteBookmark(nID);
        // Runs after the deletion, so that the lookup sees the line without this bookmark and
        // clears the highlight.
        SetUpCurrentBookmark();
        pDoc->SetModifiedFlag();
        RepaintView();
    };
    auto moveLines = [&](bool bDown) {
        if (bDown)
            pDoc->MovePosDownLines(m_posCaret, 1);
        else
            pDoc->MovePosUpLines(m_posCaret, 1);
        m_nCaretCol = 0;
        SetHScroll(0);
        // The caret has already moved, so the transcript view follows it to the new line before
        // the highlight is set.
        pView->ScrollIntoView(m_posCaret, 0);
        SetUpCurrentBookmark();
        Invalidate(TRUE);
    };
    auto movePages = [&](bool bDown) {
        m_nCaretCol = 0;
        if (bDown)
            pDoc->MovePosDownPages(m_posCaret, 1);
        else
            pDoc->MovePosUpPages(m_posCaret, 1);
        SetHScroll(0);
        Invalidate(TRUE);
        if (bDown)
            pView->DoCaretPageDown();
        else
            pView->DoCaretPageUp();
        SetUpCurrentBookmark();
    };
    auto left = [&] {
        m_nCaretCol = std::max(0, m_nCaretCol - 1);
        // Measured after the step. With the column going from 10 to 9, cells of 144 and a scroll
        // of 1296, the caret would sit at 0, so the pane scrolls back to 1152.
        if (caretX() < w)
            SetHScroll(m_nHScroll - w);
        Invalidate(TRUE);
    };

    switch (nChar)
    {
    case VK_BACK:
        if (nID >= 0 && len > 0 && m_nCaretCol > 0)
        {
            // The character before the caret goes, so the index is one less. The left step below
            // follows in any case, so Backspace with nothing to delete still moves the caret.
            if (deleteAt(std::min(m_nCaretCol, len) - 1))
            {
                if (caretX() < w)
                    SetHScroll(m_nHScroll - w);
                dropBookmark();
            }
            Invalidate(TRUE);
        }
        left();
        break;
    case VK_LEFT:
        left();
        break;
    case VK_RIGHT:
        // The caret may stand one place after the last character, where typing appends.
        m_nCaretCol = std::min(m_nCaretCol + 1, len);
        if (caretX() > ClientWidthLogical() - w)
            SetHScroll(m_nHScroll + w);
        Invalidate(TRUE);
        break;
    case VK_HOME:
        m_nCaretCol = 0;
        SetHScroll(0);
        Invalidate(TRUE);
        break;
    case VK_END:
        m_nCaretCol = len;
        ScrollCaretToMiddle(w, strDesc);
        Invalidate(TRUE);
        break;
    case VK_UP:
        moveLines(false);
        break;
    case VK_DOWN:
    case VK_RETURN:
        moveLines(true);
        break;
    case VK_PRIOR:
        movePages(false);
        break;
    case VK_NEXT:
        movePages(true);
        break;
    case VK_DELETE:
        if (nID >= 0 && m_nCaretCol >= 0 && m_nCaretCol < len)
        {
            if (deleteAt(m_nCaretCol))
                dropBookmark();
            Invalidate(TRUE);
        }
        break;
    default:
        ScrollCaretToMiddle(w, strDesc);
        CView::OnKeyDown(nChar, nRepCnt, nFlags);
        break;
    }
}

void CTranscriptBookmarkView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CTranscriptDoc* pDoc = GetDocument();
    CTranscriptView* pView = GetEditWindow();
    // A tab counts as a space, which lets it pass the test for control characters below.
    const unsigned char ch = static_cast<unsigned char>(nChar == '\t' ? ' ' : nChar);
    // Control characters (Backspace, Enter, Escape, Ctrl combinations) and the double quote
    // are not typed.
    if (pDoc && pView && !pDoc->IsEmpty() && pDoc->LineExists(m_posCaret) && ch >= ' ' && ch != '"' && ch != 0x7F)
    {
        int nID = -1;
        CString strDesc = LineDescription(m_posCaret, nID);
        bool bChanged = false;
        if (nID >= 0)
        {
            // At the length limit the character is dropped, and neither the document nor its
            // modified flag is touched.
            if (strDesc.GetLength() < TESS_BMK_MAX_DESCRIPTION)
            {
                m_nCaretCol = std::clamp(m_nCaretCol, 0, strDesc.GetLength());
                strDesc.Insert(m_nCaretCol, static_cast<char>(ch));
                ++m_nCaretCol;
                pDoc->SetBookmark(nID, strDesc);
                bChanged = true;
            }
        }
        else
        {
            CTime32 time(0);
            int nFirst = -1, nCount = 0;
            // The search is repeated with 1 only if the one with 0 fails. If no stroke is found
            // the bookmark keeps time 0.
            if (pDoc->FindStenoLinkInfo(m_posCaret, 0, nFirst, nCount) < 0)
                pDoc->FindStenoLinkInfo(m_posCaret, 1, nFirst, nCount);
            if (nFirst >= 0)
                time = pDoc->GetStroke(nFirst).GetTimeStamp();
            const int id = pDoc->AddBookmark(CString(static_cast<char>(ch)), time);
            CDocPosition at = m_posCaret;
            // The command must go in within the line's text, so a column past its end is pulled
            // back to the end.
            at.Col() = std::clamp(at.Col(), 0, pDoc->LineGetTextLength(at));
            pDoc->LineInsertCommand(at, 'K', id);
            // The line's full text length is stored, and SetUpCurrentBookmark later counts that
            // many characters back from the command to find where the highlight starts.
            pDoc->SetBookmarkCharsSelected(id, pDoc->LineGetTextLength(at));
            pView->m_posSelStart = pView->m_posSelEnd;
            SetHScroll(0);
            m_nCaretCol = 1;
            bChanged = true;
        }
        if (bChanged)
        {
            Invalidate(TRUE);
            // Comes after the command has been inserted or the text stored, since it reads the
            // line again to find the current bookmark.
            SetUpCurrentBookmark();
            pDoc->SetModifiedFlag();
            RepaintView();
        }
    }
    CView::OnChar(nChar, nRepCnt, nFlags);
}

void CTranscriptBookmarkView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CTranscriptView* pView = GetEditWindow();
    CTranscriptDoc* pDoc = GetDocument();
    if (!pView || !pDoc)
        return;
    // The pane's lines stand level with the transcript view's, so that view can turn a point in
    // the pane into a document line.
    pView->PointToScaledDocPos(point, m_posCaret);
    SetUpCurrentBookmark();
    int nID = -1;
    const CString strDesc = pDoc->IsEmpty() ? CString() : LineDescription(m_posCaret, nID);
    int w = 1;
    if (pDoc->LineExists(m_posCaret))
    {
        const BYTE font = pDoc->GetLineParaProp(m_posCaret).GetFontID();
        w = std::max(1, static_cast<int>(pDoc->GetFont(font).GetSpacing()));
    }
    if (CDC* pDC = GetDC())
    {
        OnPrepareDC(pDC);
        CPoint logical = point;
        pDC->DPtoLP(&logical);
        ReleaseDC(pDC);
        // The division rounds down, so a click anywhere in a cell selects its column: x 500 with
        // cells of 144 and no scroll gives 3. A click past the description lands at its end, and
        // on a line without a bookmark at 0.
        m_nCaretCol = std::clamp((m_nHScroll + logical.x) / w, 0, strDesc.GetLength());
    }
    Invalidate(TRUE);
    RepaintView();
    CView::OnLButtonDown(nFlags, point);
}

void CTranscriptBookmarkView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    int n = m_nHScroll;
    switch (nSBCode)
    {
    case SB_LINELEFT:
    case SB_PAGELEFT: n = std::max(0, m_nHScroll - kScrollStep); break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT: n = std::min(m_nHScrollMax, m_nHScroll + kScrollStep); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: n = std::clamp(static_cast<int>(nPos), 0, m_nHScrollMax); break;
    case SB_LEFT: n = 0; break;
    case SB_RIGHT: n = m_nHScrollMax; break;
    default: break;
    }
    if (n != m_nHScroll)
    {
        // The bar itself is not moved here; the repaint does that, since OnDraw sets its range and
        // position.
        m_nHScroll = n;
        Invalidate(TRUE);
    }
    CView::OnHScroll(nSBCode, nPos, pScrollBar);
}
