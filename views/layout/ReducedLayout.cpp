/*
 * Prints and previews a transcript several pages to the sheet. A print or preview command runs the
 * settings dialog, stores the chosen font and print kind in the view and then starts the ordinary
 * print or preview. For a sheet, PlaceLogicalPages works out which pages fall on it and hands them
 * to cells, whose rectangles come from GetReducedPageDimensions in logical units, with y falling
 * below zero down the sheet. GetReducedRows breaks a line into printed rows and DrawReducedLine
 * draws one; both must treat fonts, tabs and marks alike, or the breaks will not match the
 * drawing.
 */
#include "layout/ReducedLayout.h"

#include "TranscriptView.h"
#include "hfedit/TessRichEditCtrl.h"
#include "print/PrintReducedDlg.h"

#include "afx/profile.h"
#include "model/TessString.h"
#include "textrules/StringRules.h"
#include "ui/print.h"

#include <algorithm>
#include <string>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kSection = "Tessaly";
constexpr int kMaxReducedMargin = 14400;

int ProfileInt(const char* section, const char* entry, int nDefault)
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(section, entry, nDefault));
}

// A row's position is the font index the dialog hands to SetReducedFont, so inserting or moving
// rows changes which font an index means. Heights are negative: -140 is smaller than -200.
const TessReducedFontSpec kReducedFonts[] = {
    {"Arial", -200},        {"Arial", -180},        {"Arial", -160},        {"Arial Narrow", -220},
    {"Arial Narrow", -200}, {"Arial Narrow", -180}, {"Courier New", -180},  {"Courier New", -160},
    {"Courier New", -140},  {"Small Fonts", -180},  {"Small Fonts", -160},  {"Small Fonts", -140},
    {"Verdana", -180},      {"Verdana", -160},      {"Verdana", -140}};
const TessReducedFontSpec kLandscapedFonts[] = {
    {"Arial", -280},        {"Arial", -260},        {"Arial", -240},       {"Arial Narrow", -320},
    {"Arial Narrow", -300}, {"Arial Narrow", -280}, {"Courier New", -240}, {"Courier New", -220},
    {"Courier New", -200},  {"Verdana", -220},      {"Verdana", -200},     {"Verdana", -180}};
const TessReducedFontSpec kMargentFonts[] = {
    {"Arial", -180},        {"Arial", -160},        {"Arial", -140},       {"Arial Narrow", -200},
    {"Arial Narrow", -180}, {"Arial Narrow", -160}, {"Arial Narrow", -140}, {"Courier New", -140},
    {"Small Fonts", -140}};

// A size from device to logical units, made positive.
CSize LogicalSize(CDC* pDC, int cx, int cy)
{
    CSize size(cx, cy);
    pDC->DPtoLP(&size);
    // Where the y axis points up, the conversion gives a negative height, so both sides lose their
    // sign here.
    return CSize(std::abs(static_cast<int>(size.cx)), std::abs(static_cast<int>(size.cy)));
}

// The line's text as the reduced drawing sees it: escaped '>' '<' '^' as themselves.
char ShownChar(char ch)
{
    switch (ch)
    {
    case 17: return '>';
    case 18: return '<';
    case 19: return '^';
    default: return ch;
    }
}

}  // namespace

// Print kinds other than landscaped and margent fall through to the reduced table. An index
// outside the table returns FALSE and leaves out as it was.
BOOL TessGetReducedFontChoice(int nKind, int nIndex, TessReducedFontSpec& out)
{
    const TessReducedFontSpec* table = kReducedFonts;
    int n = static_cast<int>(std::size(kReducedFonts));
    if (nKind == TESS_PRINT_LAN_REDUCED)
    {
        table = kLandscapedFonts;
        n = static_cast<int>(std::size(kLandscapedFonts));
    }
    else if (nKind == TESS_PRINT_MARGENT)
    {
        table = kMargentFonts;
        n = static_cast<int>(std::size(kMargentFonts));
    }
    if (nIndex < 0 || nIndex >= n)
        return FALSE;
    out = table[nIndex];
    return TRUE;
}

// Must pick its table by the same tests as TessGetReducedFontChoice, or an index below this count
// could be refused there.
int TessGetReducedFontChoiceCount(int nKind)
{
    if (nKind == TESS_PRINT_LAN_REDUCED)
        return static_cast<int>(std::size(kLandscapedFonts));
    if (nKind == TESS_PRINT_MARGENT)
        return static_cast<int>(std::size(kMargentFonts));
    return static_cast<int>(std::size(kReducedFonts));
}

// The whole characters that fit to the right of nPercent of the width, less two for the ") " in
// front of the text. With 60 percent, a width of 5000 and characters of 120, the room is 2000 -
// 240 = 1760, which gives 14 columns. Zero means no room.
int TessReducedCageColumns(int nPercent, int nWidth, int nCharWidth)
{
    if (nCharWidth <= 0)
        return 0;
    const double room = (100 - nPercent) / 100.0 * nWidth - 2.0 * nCharWidth;
    const double c = room / nCharWidth;
    // Tested while still a double, because casting a value beyond the int range is undefined.
    if (!(c >= 1.0) || c > INT_MAX)
        return 0;
    return static_cast<int>(c);
}

namespace {

// Lays the cage text into rows of c characters. Only the characters at [from, from + count) of
// the laid-out text are appended to out, so a long text over a wide row costs no more memory
// than the part wanted; the answer is the laid-out text's whole length.
long long LayCageText(CString strText, int c, long long from, long long count, std::string& out)
{
    // Has to go before the loop below, which would drop the first CR of this sequence and take the
    // remaining CR LF for a real line break.
    strText.Replace("\r\r\n", "");
    // Line breaks become '\n' (one for each CR LF pair); a stray CR or LF is dropped.
    std::string s;
    const std::string in = strText.GetString();
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] == '\r')
        {
            if (i + 1 < in.size() && in[i + 1] == '\n')
            {
                s += '\n';
                ++i;
            }
        }
        else if (in[i] != '\n')
            s += in[i];
    }
    long long pos = 0;
    // Callers pass LLONG_MAX as count to ask for the whole text; the test keeps from + count from
    // overflowing.
    const long long to = count > LLONG_MAX - from ? LLONG_MAX : from + count;
    // n characters at pos: spaces, or the text at p.
    const auto put = [&](const char* p, long long n) {
        // Clips the piece to the wanted window. With a window of 20 to 30, pos 18 and n 5, a is 20
        // and b is 23, so the piece's last three characters are appended.
        const long long a = std::max(pos, from);
        const long long b = std::min(pos + n, to);
        for (long long i = a; i < b; ++i)
            out += p ? p[i - pos] : ' ';
        // Moves on even when nothing was appended, so the returned length covers the whole text
        // and a count of 0 simply measures it.
        pos += n;
    };
    // The column reached in the current row. It may equal c, meaning the row is full and the next
    // one not yet begun; the branches below rely on telling that apart from 0.
    long long k = 0;
    size_t i = 0;
    while (i < s.size())
    {
        const char first = s[i];
        // Takes one token from i to j: a run of spaces, a run of line breaks, or a word.
        size_t j = i;
        if (first == ' ' || first == '\n')
            while (j < s.size() && s[j] == first)
                ++j;
        else
            while (j < s.size() && s[j] != ' ' && s[j] != '\n')
                ++j;
        const long long len = static_cast<long long>(j - i);
        if (first == ' ')
        {
            // A single space that falls just after a full row is dropped, so the next row starts
            // with its word and not with a blank.
            if (len == 1 && k == c)
                k = 0;
            else
            {
                put(nullptr, len);
                k += len;
                // A sum of exactly c, from a run no longer than c, is left alone so that the row
                // still counts as full.
                if (len > c || k > c)
                    k %= c;
            }
        }
        else if (first == '\n')
        {
            // The first break fills the rest of the row and each further one adds a blank row.
            // With c 10, k 4 and two breaks, 16 spaces go out: 6 to end the row and 10 for the
            // empty one. A break after a full row adds nothing.
            const long long pad = len * c - k;  // len pairs of CR LF
            if (pad > 0)
                put(nullptr, pad);
            k = 0;
        }
        else if (len > c)
        {
            // A word longer than a row cannot be kept whole, so it starts where the text stands
            // and runs on over the row ends. With c 10, k 4 and 13 letters, the column afterwards
            // is 17 % 10 = 7.
            put(s.data() + i, len);
            k = (k + len) % c;
        }
        else if (k + len > c)
        {
            // The word moves to a new row as a whole, and spaces fill the old one. With c 10, k 7
            // and 5 letters, 3 spaces go out and k becomes 5.
            if (k < c)
                put(nullptr, c - k);
            put(s.data() + i, len);
            k = len;
        }
        else
        {
            put(s.data() + i, len);
            k += len;
        }
        i = j;
    }
    return pos;
}

}  // namespace

// Gives the whole laid-out text without row separators: row r starts at character r * nColumns,
// which is how TessReducedCageLineText cuts it up.
CString TessLayoutReducedCageText(CString strText, int nColumns)
{
    std::string out;
    LayCageText(strText, std::max(1, nColumns), 0, LLONG_MAX, out);
    return CString(out.c_str());
}

// The text printed beside line nLine, counted from 1, of a cage region, with the cage centred over
// the region's lines. The layout runs twice: once to learn the length, which the centring needs,
// and once to collect just the wanted row.
CString TessReducedCageRowText(const CString& strText, int nColumns, int nRegionLines, int nLine)
{
    CString result(") ");
    if (nColumns < 1)
        return result;
    std::string none;
    const long long total = LayCageText(strText, nColumns, 0, 0, none);
    const long long rows = total / nColumns;
    const long long offset = nRegionLines > rows ? (nRegionLines - rows) / 2 : 0;
    const long long row = nLine - 1 - offset;
    // Lines above or below the centred text still get the bracket, so it runs down the whole
    // region.
    if (row < 0 || row * nColumns >= total)
        return result;
    std::string part;
    LayCageText(strText, nColumns, row * nColumns, nColumns, part);
    return result + CString(part.c_str());
}

// Follows the same centring as TessReducedCageRowText, but cuts the row out of a text that
// TessLayoutReducedCageText has already laid out with the same nColumns.
CString TessReducedCageLineText(const CString& strLaidOut, int nColumns, int nRegionLines, int nLine)
{
    CString result(") ");
    if (nColumns < 1)
        return result;
    const int rows = strLaidOut.GetLength() / nColumns;
    const int offset = nRegionLines > rows ? (nRegionLines - rows) / 2 : 0;
    const int row = nLine - 1 - offset;
    if (row < 0)
        return result;
    // The product is taken in 64 bits, since a large row times a wide column count can pass the
    // int range before the length test refuses it.
    const long long start = static_cast<long long>(row) * nColumns;
    if (start >= strLaidOut.GetLength())
        return result;
    return result + strLaidOut.Mid(static_cast<int>(start), nColumns);
}

// ---------------------------------------------------------------------------------------------
// Fonts and sheets

BOOL CTranscriptView::SetReducedFont(int nKind, int nIndex)
{
    // The choice is looked up before anything is changed, so a refused index leaves the view's
    // present font ID in place.
    TessReducedFontSpec choice{};
    if (!TessGetReducedFontChoice(nKind, nIndex, choice))
        return FALSE;
    CTessFont font;
    font.MakeDefaultFont();
    font.SetFaceName(choice.pszFace);
    font.SetHeight(choice.nHeight);
    m_nReducedFontID = GetDocument()->AddFont(font);
    return TRUE;
}

// The settings dialog of a multi-up command; on OK the view takes its choices and the font.
static BOOL RunReducedDialog(CTranscriptView& view, const char* pszCaption, int nKind)
{
    CPrintReducedDlg dlg(pszCaption, view.GetDocument(), nKind == TESS_PRINT_MARGENT ? 1 : 0, nullptr);
    dlg.m_bPortrait = nKind == TESS_PRINT_LAN_REDUCED ? 0 : 1;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Reached only after OK, so a cancelled dialog leaves the view's earlier settings standing.
    view.m_bUseTranFooter = dlg.m_bUseTranFooter;
    view.m_bNoteLines = dlg.m_bNoteLines;
    view.m_bNoteComments = dlg.m_bNoteComments;
    view.SetReducedFont(nKind, dlg.m_nFontIndex);
    // Must be set before the caller starts the print or preview, because GetReducedPageDimensions
    // chooses its setting names by this kind.
    view.m_nPrintKind = nKind;
    return TRUE;
}

// The six commands differ in caption, print kind and whether they go on to print or to preview; a
// cancelled dialog ends them without either.
void CTranscriptView::OnPrintReduced()
{
    if (RunReducedDialog(*this, "Print Reduced Transcript", TESS_PRINT_REDUCED))
        OnFilePrint();
}

void CTranscriptView::OnPreviewReduced()
{
    if (RunReducedDialog(*this, "Preview Reduced Transcript", TESS_PRINT_REDUCED))
        OnFilePrintPreview();
}

void CTranscriptView::OnPrintLanReduced()
{
    if (RunReducedDialog(*this, "Print Landscaped Reduced Transcript", TESS_PRINT_LAN_REDUCED))
        OnFilePrint();
}

void CTranscriptView::OnPreviewLanReduced()
{
    if (RunReducedDialog(*this, "Preview Landscaped Reduced Transcript", TESS_PRINT_LAN_REDUCED))
        OnFilePrintPreview();
}

void CTranscriptView::OnPrintMargent()
{
    if (RunReducedDialog(*this, "Print Margent Transcript", TESS_PRINT_MARGENT))
        OnFilePrint();
}

void CTranscriptView::OnPreviewMargent()
{
    if (RunReducedDialog(*this, "Preview Margent Transcript", TESS_PRINT_MARGENT))
        OnFilePrintPreview();
}

int CTranscriptView::IsReducedFrontSheet(UINT nSheet) const
{
    // With duplex printing off, every sheet counts as a front. With it on, odd sheets are fronts
    // and even ones backs, which moves the gutter to the opposite side.
    return ProfileInt("GeneralOptions", "AllowDuplexPrinting", 0) == 0 || (nSheet % 2) == 1 ? 1 : 0;
}

// Gives the rectangle of a cell on the printable area. Cells 1 and 2 are the upper quarters, 3 and
// 4 the lower ones, 5 and 6 the left and right halves. Another nCell leaves rect untouched, but
// sizePage and the margins are still set.
void CTranscriptView::GetReducedPageDimensions(CDC* pAttribDC, int nCell, int bFront, CRect& rect, CSize& sizePage,
                                               int& nLeftMargin, int& nRightMargin)
{
    const CSize size = LogicalSize(pAttribDC, pAttribDC->GetDeviceCaps(HORZRES), pAttribDC->GetDeviceCaps(VERTRES));
    const int W = static_cast<int>(size.cx);
    const int H = static_cast<int>(size.cy);

    // Margent printing has no settings of its own here and shares the "Reduced " ones.
    const CString prefix = m_nPrintKind == TESS_PRINT_LAN_REDUCED ? "Landscaped " : "Reduced ";
    // Margins and gutter of at most 10 inches each (the sums below stay in range).
    auto length = [&](const char* key, int nDefault) {
        return std::clamp(ProfileInt(kSection, prefix + key, nDefault), 0, kMaxReducedMargin);
    };
    int left = length("Left Margin", 360);
    int right = length("Right Margin", 360);
    int top = length("Top Margin", 720);
    int bottom = length("Bottom Margin", 720);
    const int gutter = length("Gutter", 360);
    const int gutterType = ProfileInt(kSection, prefix + "Gutter Type", 0);
    // Type 0 binds at the side and the other types at the top. The back of a sheet takes the
    // gutter on the opposite edge, so that it lies over the front's.
    if (gutterType == 0)
        (bFront ? left : right) += gutter;
    else
        (bFront ? top : bottom) += gutter;

    // The settings measure from the paper's edge, while drawing starts at the printable area's
    // corner. The unprintable offset is therefore taken off the left and top margins, down to 0.
    const CSize off =
        LogicalSize(pAttribDC, pAttribDC->GetDeviceCaps(PHYSICALOFFSETX), pAttribDC->GetDeviceCaps(PHYSICALOFFSETY));
    const int offX = static_cast<int>(off.cx);
    const int offY = static_cast<int>(off.cy);
    left = std::max(0, left - offX);
    top = std::max(0, top - offY);

    CTranscriptDoc* pDoc = GetDocument();
    int P = pDoc->GetPageWidth();
    int Q = pDoc->GetPageHeight();
    // Cells 5 and 6 lie on a sheet turned sideways, so the document's page width and height change
    // places before they are compared with the printable size.
    const bool bHalves = nCell == 5 || nCell == 6;
    if (bHalves)
        std::swap(P, Q);
    // The cap at a quarter of the int range leaves room for the sums that follow; a negative
    // margin becomes 0.
    auto inRange = [](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, INT_MAX / 4)); };
    // Takes the unprintable strip at the right off the margin. With paper 12240 wide, a printable
    // width of 11520, an offset of 360 and a margin of 360, the result is 11520 - 12240 + 360 +
    // 360 = 0.
    right = inRange(static_cast<long long>(W) - P + right + offX);
    bottom = inRange(static_cast<long long>(H) - Q + offY + bottom);
    const long long strip = static_cast<long long>(P) - W - offX;
    if (!bHalves && right < strip)
        right += 15;
    if (bHalves && bottom < strip)
        bottom += 15;

    // Margins wider than the sheet leave empty cells, never cells turned inside out.
    const int halfW = std::max(0, (W - left - right) / 2);
    // The height is halved for cells 1 to 4; cells 5 and 6 use the full height between the
    // margins.
    const int halfH = std::max(0, (H - top - bottom) / 2);
    // The 15 units taken off at inner edges leave a gap of 30 between neighbours. With a printable
    // width of 11520 and no margins, cell 1 ends at 5745 and cell 2 begins at 5775.
    switch (nCell)
    {
    case 1: rect.SetRect(left, -top, left + halfW - 15, -top - halfH + 15); break;
    case 2: rect.SetRect(left + halfW + 15, -top, W - right, -top - halfH + 15); break;
    case 3: rect.SetRect(left, -top - halfH - 15, left + halfW - 15, bottom - H); break;
    case 4: rect.SetRect(left + halfW + 15, -top - halfH - 15, W - right, bottom - H); break;
    case 5: rect.SetRect(left, -top, left + halfW - 15, bottom - H); break;
    case 6: rect.SetRect(left + halfW + 15, -top, W - right, bottom - H); break;
    default: break;
    }
    if (nCell >= 1 && nCell <= 6)
    {
        // Margins that leave no room give an empty cell on the sheet, never one beyond it.
        rect.left = std::clamp(static_cast<int>(rect.left), 0, W);
        // Uses the left edge already clamped as its lower bound, so the order matters: std::clamp
        // needs a low bound no greater than the high one. The bottom edge depends on the clamped
        // top in the same way.
        rect.right = std::clamp(static_cast<int>(rect.right), static_cast<int>(rect.left), std::max(W, 0));
        rect.top = std::clamp(static_cast<int>(rect.top), -H, 0);
        rect.bottom = std::clamp(static_cast<int>(rect.bottom), std::min(-H, 0), static_cast<int>(rect.top));
    }
    // This is the whole printable area, not the cell, and the right margin given back is the one
    // already reduced by the unprintable strip.
    sizePage = size;
    nLeftMargin = left;
    nRightMargin = right;
}

namespace {

// Pages a sheet and the cells they go to, by print kind.
struct SheetCells
{
    int nPages;
    // Cell numbers as GetReducedPageDimensions takes them, in the order in which the pages fill
    // them. Entries from nPages on are padding and are not read.
    int cells[4];
};

}  // namespace

// Finds the pages that belong on the current sheet and prints them into their cells. The after
// callback runs once a page has been printed, so a cell left empty at the end of the transcript
// gets no call.
static void PlaceLogicalPages(CTranscriptView& view, CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC, const SheetCells& s,
                              const std::function<void(int nCell, int bFront)>& after)
{
    const int sheet = static_cast<int>(pInfo->m_nCurPage);
    const int bFront = view.IsReducedFrontSheet(pInfo->m_nCurPage);
    const int nPages = view.GetDocument()->GetNumPages();
    for (int i = 0; i < s.nPages; ++i)
    {
        // Sheets count from 1 and indexes from 0. At four pages a sheet, sheet 3 covers indexes 8
        // to 11.
        const long long index = i + static_cast<long long>(s.nPages) * (sheet - 1);
        int page = -1;
        // A preview takes the index itself as the page, up to the view's range end. Printing looks
        // it up in the list of chosen pages, whose entries count from 1, hence the - 1.
        if (pInfo->m_bPreview)
        {
            if (index >= 0 && index < view.m_nRangeTo)
                page = static_cast<int>(index);
        }
        else if (index >= 0 && index < view.m_arrLogicalPages.GetSize())
            page = view.m_arrLogicalPages[static_cast<INT_PTR>(index)] - 1;
        // A page the document does not have is not handed to the page printer.
        if (page < 0 || page >= nPages)
            continue;
        view.PrintLogicalReducedPage(pDC, page, pAttribDC, s.cells[i], bFront);
        if (after)
            after(s.cells[i], bFront);
    }
}

void CTranscriptView::PrintReducedPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC)
{
    const bool bDown = ProfileInt(kSection, "Reduced Page Order", 1) != 0;
    // Cells are numbered across the sheet, so 1, 3, 2, 4 fills the left column downwards before
    // the right one, and 1, 2, 3, 4 fills row by row. The first is the default.
    const SheetCells s = bDown ? SheetCells{4, {1, 3, 2, 4}} : SheetCells{4, {1, 2, 3, 4}};
    PlaceLogicalPages(*this, pDC, pInfo, pAttribDC, s, nullptr);
}

void CTranscriptView::PrintLanReducedPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC)
{
    PlaceLogicalPages(*this, pDC, pInfo, pAttribDC, SheetCells{2, {5, 6, 0, 0}}, nullptr);
}

void CTranscriptView::PrintMargentPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC)
{
    // The pages take the two left quarters, 1 and 3. The cell to the right of each, nCell + 1,
    // stays free for notes and gets ruled lines if those were asked for.
    PlaceLogicalPages(*this, pDC, pInfo, pAttribDC, SheetCells{2, {1, 3, 0, 0}}, [&](int nCell, int bFront) {
        if (m_bNoteLines)
            PrintMargentLines(pDC, pInfo, pAttribDC, nCell + 1, bFront);
    });
}

void CTranscriptView::PrintMargentLines(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC, int nCell, int bFront)
{
    const CTessPageProp page = GetDocument()->GetPageProp(static_cast<int>(pInfo->m_nCurPage) - 1);
    CRect rect;
    CSize size;
    int nLeft = 0, nRight = 0;
    GetReducedPageDimensions(pAttribDC, nCell, bFront, rect, size, nLeft, nRight);
    // The start line counts as rows too, so the ruled lines are spaced like rows of a page that
    // begins that far down.
    const int rows = page.GetLinesPerPage() + page.GetTextStartLine();
    if (rows <= 0 || page.GetLinesPerPage() <= 0)
        return;
    // Negative, because the bottom lies below the top. With a top of 0, a bottom of -6000 and 30
    // rows, the pitch is -200 and the first line is drawn at -300, one and a half rows down.
    const int pitch = (rect.bottom - rect.top) / rows;
    int y = rect.top + pitch + pitch / 2;
    for (int i = 0; i < page.GetLinesPerPage(); ++i, y += pitch)
    {
        pDC->MoveTo(rect.left, y);
        pDC->LineTo(rect.right, y);
    }
}

// ---------------------------------------------------------------------------------------------
// Lines

int CTranscriptView::GetNextReducedTab(CTessParaProp style, int x, int nWidth, int nPageWidth)
{
    for (int i = 0; i < style.GetNumTabs(); ++i)
    {
        // Tab stops are kept in page units and scaled to the cell. A stop at 1440 on a page 12240
        // wide becomes 647 in a cell 5500 wide.
        const int stop = MulDiv(style.GetTab(i), nWidth, nPageWidth);
        if (stop > x)
            return stop;
    }
    // Past the last stop a tab still moves on by a fixed step, so text after it does not land on
    // the text before it.
    return x + 300;
}

// The print font after the view's scale. Heights are negative, so adding 20 makes the font
// smaller: -200 at a scale of 80 is -160, and -140 for the smaller form. The step comes after the
// scaling and is itself not scaled.
CTessFont CTranscriptView::GetReducedFont(int bSmaller)
{
    CTessFont font = GetDocument()->GetFont(m_nReducedFontID);
    if (m_nReducedScale != 100)
        font.SetHeight(static_cast<int>(static_cast<long long>(font.GetHeight()) * m_nReducedScale / 100));
    if (bSmaller)
        font.SetHeight(font.GetHeight() + 20);
    return font;
}

// Measures text in the reduced font, reading the marks as it goes: '<' takes no room, '^' counts
// as a space and '>' as a fixed 360, since no line position is known here to find a real tab stop.
// A null character ends the text before nLength.
CSize CTranscriptView::GetReducedExtentSize(CDC* pDC, const char* pszText, int nLength, int bSmaller)
{
    CTessFont font = GetReducedFont(bSmaller);
    CFont* pOld = font.Select(pDC, m_bColor);
    char buf[DrawBufSize];
    int nBuf = 0;
    long long width = 0;
    int height = 0;
    auto measure = [&] {
        const CSize seg = pDC->GetTextExtent(buf, nBuf);
        width += seg.cx;
        height = static_cast<int>(seg.cy);
        nBuf = 0;
    };
    for (int i = 0; i < nLength && pszText[i] != 0; ++i)
    {
        const char ch = pszText[i];
        if (ch == '>')
        {
            measure();
            width += 360;
            continue;
        }
        if (ch == '<')
            continue;
        // A long text is measured in pieces that fit the buffer, and their widths are added up.
        if (nBuf >= DrawBufSize - 1)
            measure();
        // The marks were tested on the stored character before this conversion, so an escaped '>'
        // or '<' is measured as a visible character and not taken for a mark.
        buf[nBuf++] = ch == '^' ? ' ' : ShownChar(ch);
    }
    measure();
    pDC->SelectObject(pOld);
    return CSize(static_cast<int>(std::min<long long>(width, INT_MAX)), height);
}

CSize CTranscriptView::GetReducedExtentSize(CDC* pDC, CString strText, int bSmaller)
{
    return GetReducedExtentSize(pDC, strText.GetString(), strText.GetLength(), bSmaller);
}

int CTranscriptView::GetReducedExtentLength(CDC* pDC, CString strText, int bSmaller)
{
    return static_cast<int>(GetReducedExtentSize(pDC, strText, bSmaller).cx);
}

namespace {

// What one line's reduced drawing takes from its paragraph: the font one point smaller for a
// paragraph of spacing 1 or a line without a lower-case letter.
bool ReducedSmaller(const CTessParaProp& style, const CString& strLine)
{
    if (style.GetSpacing() == 1)
        return true;
    // An empty line, or one with just capitals, digits and signs, finds no lower-case letter and
    // so gets the smaller font.
    for (int i = 0; i < strLine.GetLength(); ++i)
        if (CStringRules::IsLower(strLine[i]))
            return false;
    return true;
}

// The bird cage of the line that starts at lineStart (found from its start, else from its end);
// -1 without one.
int LineBirdCage(CTranscriptDoc* pDoc, const CDocPosition& lineStart, CDocPosition& start, CDocPosition& end)
{
    int nID = pDoc->GetBracketsRegion(lineStart, start, end);
    if (nID < 0)
    {
        CDocPosition lineEnd = lineStart;
        pDoc->MovePosEndOfLine(lineEnd);
        nID = pDoc->GetBracketsRegion(lineEnd, start, end);
    }
    return nID;
}

}  // namespace

int CTranscriptView::GetReducedCutOff(CDocPosition pos, int nWidth)
{
    // A line in a bird cage ends before the cage's text.
    CTranscriptDoc* pDoc = GetDocument();
    pDoc->MovePosBegOfLine(pos);
    CDocPosition start, end;
    const int nID = LineBirdCage(pDoc, pos, start, end);
    int nPercent = 0;
    CString strCage;
    // The order matters: GetBirdCage is asked only once a region was found, and nPercent is read
    // only after that call has filled it. A share outside 1 to 99 leaves the line its full width.
    if (nID < 0 || pDoc->GetBirdCage(nID, nPercent, strCage) < 0 || nPercent <= 0 || nPercent >= 100)
        return nWidth;
    // The line stops 60 units short of the cage text, but keeps at least a quarter of the width.
    // At 60 percent of 5000 the cut-off is 2940; at 10 percent it is 1250 instead of 440.
    return std::max(nWidth / 4, static_cast<int>(nPercent / 100.0 * nWidth) - 60);
}

// Breaks a line into the rows it takes in a cell nWidth wide. The measuring has to follow
// DrawReducedLine in fonts, tabs and marks, since the rows found here are later drawn there. A
// line that does not exist gives no rows.
std::vector<CTranscriptView::PrintedRow> CTranscriptView::GetReducedRows(CDC* pDC, CDocPosition pos, int nWidth)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc->LineExists(pos))
        return {};
    pDoc->MovePosBegOfLine(pos);
    CTessParaProp style = pDoc->GetLineParaProp(pos);
    const CTessPageProp page = pDoc->GetPageProp(pos.Page());
    const std::vector<TessRowChar> chars = TessRowChars(pDoc->CopyLine(pos));
    const bool bSmaller = ReducedSmaller(style, pDoc->LineGetText(pos));
    const CTessFont reduced = GetReducedFont(bSmaller ? 1 : 0);
    const bool bCentred = style.GetJustify() == CTessParaProp::JustifyCenter;
    const int nPageWidth = std::max(1, pDoc->GetPageWidth());
    int nLineLeft = 0, nPageLeft = 0;
    pDoc->GetPrintExtentInfo(pos, nLineLeft, nPageLeft, style);
    const int nIndent = style.GetFirstLineIndent();
    // With a hanging indent, continuation rows line up under the indented text: a left margin of
    // 1440 and a first-line indent of -720 put them at 2160 from nPageLeft.
    const int nContLeft = nPageLeft + style.GetLeftMargin() + (!bCentred && nIndent < 0 ? -nIndent : 0);
    // Scales the start from page units to the cell. Centred lines pass 0 for both starts.
    const int nFirst = bCentred ? 0 : MulDiv(nLineLeft - page.GetPageLeftMargin(), nWidth, nPageWidth);
    const int nCont = bCentred ? 0 : MulDiv(nContLeft - page.GetPageLeftMargin(), nWidth, nPageWidth);

    CFont* pOldFont = nullptr;
    // The font ID now selected in pDC, with 255 for none yet. It lives outside the lambda so that
    // repeated measuring does not select the same font again.
    BYTE bySelected = 255;
    CTessFont f;
    // Returns where the characters from from up to to end when they begin at x0. The start
    // position is needed because the width of a tab depends on where it begins.
    auto measure = [&](int from, int to, long long x0) -> long long {
        long long x = x0;
        std::string run;
        auto flush = [&] {
            if (!run.empty())
                x += pDC->GetTextExtent(run.data(), static_cast<int>(run.size())).cx;
            run.clear();
        };
        for (int i = from; i < to; ++i)
        {
            const TessRowChar& c = chars[static_cast<size_t>(i)];
            if (c.ch == '<')
                continue;
            if ((c.ch == '>' || c.ch == '\t') && !bCentred)
            {
                flush();
                x = GetNextReducedTab(style, static_cast<int>(std::clamp<long long>(x, INT_MIN, INT_MAX)), nWidth,
                                      nPageWidth);
                continue;
            }
            if (c.font != bySelected)
            {
                // What has been gathered belongs to the old font and must be measured before the
                // new one is selected.
                flush();
                const CTessFont& charFont = pDoc->GetFont(c.font);
                f = reduced;
                f.SetWeight(charFont.GetWeight());
                f.SetItalic(charFont.GetItalic());
                f.SetStrikeOut(charFont.GetStrikeOut());
                f.SetUnderlineStyle(charFont.GetUnderlineStyle());
                f.SetSubscript(charFont.IsSubscript());
                f.SetSuperscript(charFont.IsSuperscript());
                CFont* pOld = f.Select(pDC, m_bColor);
                // Just the first font replaced is the DC's own; later calls give back fonts
                // selected here, which must not be restored at the end.
                if (pOldFont == nullptr)
                    pOldFont = pOld;
                bySelected = c.font;
            }
            run += (c.ch == '>' || c.ch == '\t' || c.ch == '^') ? ' ' : ShownChar(c.ch);
        }
        flush();
        return x;
    };
    std::vector<PrintedRow> rows = TessBreakRows(chars, measure, nFirst, nCont, GetReducedCutOff(pos, nWidth), bCentred);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    return rows;
}

// Draws one row from GetReducedRows by handing its range and start to DrawReducedLine through
// members of the view.
void CTranscriptView::DrawReducedRow(CDC* pDC, CDocPosition pos, CRect rect, int x0, int nWidth, const PrintedRow& row)
{
    m_nRowFrom = row.nFrom;
    // A row that ends before it starts is drawn as an empty one.
    m_nRowTo = std::max(row.nFrom, row.nTo);
    m_nRowStartX = row.nStartX;
    // Returns the view to whole-line drawing on any way out, exceptions included. A leftover
    // m_nRowTo would make the next whole line draw as a row, since DrawReducedLine takes 0 or more
    // to mean that.
    struct Restore
    {
        CTranscriptView& v;
        ~Restore() { v.m_nRowTo = -1; v.m_nRowFrom = 0; }
    } restore{*this};
    DrawReducedLine(pDC, pos, rect, x0, nWidth);
}

// Draws a whole line or the row set by DrawReducedRow, with its baseline position taken from the
// bottom of rect. Text is gathered into runs and written out when the font or redaction changes,
// at a tab, when the buffer is full and at the end.
void CTranscriptView::DrawReducedLine(CDC* pDC, CDocPosition pos, CRect rect, int x0, int nWidth)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc->LineExists(pos))
        return;
    pDoc->MovePosBegOfLine(pos);
    const CDocPosition lineStart = pos;
    const int y = rect.bottom;
    const CTessParaProp style = pDoc->GetLineParaProp(pos);
    const CTessPageProp page = pDoc->GetPageProp(pos.Page());
    const CString strLine = pDoc->LineGetText(pos);

    const bool bSpacing1 = style.GetSpacing() == 1;
    const bool bSmaller = ReducedSmaller(style, strLine);
    CTessFont reduced = GetReducedFont(bSmaller ? 1 : 0);

    const bool bCentred = style.GetJustify() == CTessParaProp::JustifyCenter;
    // A row of a line that goes on over several rows, or the whole line.
    const bool bRow = m_nRowTo >= 0;
    // A row brings its start from the breaking. A centred line takes half the space left over:
    // text 1800 wide in a cell of 5000 starts at 1600. Other lines scale their page indent to the
    // cell.
    int x = bRow       ? m_nRowStartX
            : bCentred ? (nWidth - GetReducedExtentLength(pDC, strLine, bSpacing1 ? 1 : 0)) / 2
                       : MulDiv(pDoc->GetPrintLineIndent(pos) - page.GetPageLeftMargin(), nWidth, pDoc->GetPageWidth());
    x += x0;

    // Runs of one font and one redaction state, gathered in the drawing buffer.
    m_nDrawBufCount = 0;
    BYTE byRunFont = 255;
    int bRedacted = pDoc->IsPosRedacted(pos) ? 1 : 0;
    // Writes out the gathered run and moves x to its end, so whatever follows continues from
    // there.
    auto flush = [&](bool bLast) {
        if (m_nDrawBufCount <= 0 || byRunFont == 255)
        {
            m_nDrawBufCount = 0;
            return;
        }
        const CTessFont& charFont = pDoc->GetFont(byRunFont);
        CTessFont f = reduced;
        f.SetWeight(charFont.GetWeight());
        f.SetItalic(charFont.GetItalic());
        f.SetStrikeOut(charFont.GetStrikeOut());
        f.SetUnderlineStyle(charFont.GetUnderlineStyle());
        f.SetSubscript(charFont.IsSubscript());
        f.SetSuperscript(charFont.IsSuperscript());
        // At the end of the drawing, trailing spaces go, so that an underline does not run on past
        // the text.
        if (bLast && f.GetUnderlineStyle() != CTessFont::UnderlineNone)
            while (m_nDrawBufCount > 0 && m_szDrawBuf[m_nDrawBufCount - 1] == ' ')
                --m_nDrawBufCount;
        m_szDrawBuf[m_nDrawBufCount] = 0;
        if (bRedacted)
        {
            // A redacted run is measured but not written: a black box takes its place, reaching up
            // from y by the text's height, and x moves on by the measured width.
            const CSize ext = GetReducedExtentSize(pDC, m_szDrawBuf, m_nDrawBufCount, bSmaller ? 1 : 0);
            pDC->FillSolidRect(x, y + static_cast<int>(ext.cy), static_cast<int>(ext.cx),
                               -static_cast<int>(ext.cy), 0x00000000);
            x += static_cast<int>(ext.cx);
        }
        else if (m_nDrawBufCount > 0)
        {
            CFont* pOld = f.Select(pDC, m_bColor);
            x += f.TextOutA(pDC, x, y, m_szDrawBuf, m_nDrawBufCount, m_bColor);
            pDC->SelectObject(pOld);
        }
        m_nDrawBufCount = 0;
    };

    pDoc->LineResetIterator(pos);
    CTessChar tc;
    int nCount = 0;
    for (;;)
    {
        // Without a row, the count of characters read is limited, marks included. A row is limited
        // by its own end instead.
        if (!bRow && nCount >= DrawBufSize - 1)
            break;
        if (bRow && nCount >= m_nRowTo)
            break;
        int nCmd = -1;
        pDoc->LineGetNextChar(pos, tc, nCmd, 0);
        int nParam = 0;
        // Asked after the character is fetched but before it joins the buffer, so the flush still
        // writes the earlier characters in their own state.
        if (pDoc->LineGetNextCharRedactionChange(pos, nParam) && nParam != bRedacted)
        {
            flush(false);
            bRedacted = nParam;
        }
        if (tc.IsCommand() || tc.GetChar() == 0)
            break;
        ++nCount;
        // The characters before the row only bring the state up to date.
        if (bRow && nCount <= m_nRowFrom)
            continue;
        // Leaves one place free for the null that flush puts after the run.
        if (m_nDrawBufCount >= DrawBufSize - 1)
            flush(false);
        const char ch = tc.GetChar();
        if (tc.GetFontID() != byRunFont)
        {
            flush(false);
            byRunFont = tc.GetFontID();
        }
        if (ch == '<')
            continue;
        if (ch == '>' || ch == '\t')
        {
            if (bCentred)
                m_szDrawBuf[m_nDrawBufCount++] = ' ';
            else
            {
                flush(false);
                // The flush comes first because it moves x to the end of the text before the tab.
                // Stops count from the cell's left edge, so x0 is taken off for the search and
                // added back.
                x = x0 + GetNextReducedTab(style, x - x0, nWidth, pDoc->GetPageWidth());
            }
            continue;
        }
        m_szDrawBuf[m_nDrawBufCount++] = ch == '^' ? ' ' : ShownChar(ch);
    }
    flush(true);
    // The cage text goes beside the line's first row; continuation rows stop here, or it would be
    // printed again next to each of them.
    if (bRow && m_nRowFrom > 0)
        return;

    // The bird cage's text beside the line.
    CDocPosition start, end;
    const int nID = LineBirdCage(pDoc, lineStart, start, end);
    if (nID < 0)
        return;
    int nPercent = 0;
    CString strCage;
    if (pDoc->GetBirdCage(nID, nPercent, strCage) < 0)
        return;
    CDocPosition first = lineStart;
    // The spacing of the font at the line's first character serves as the width of one cage
    // column.
    const int u = static_cast<int>(pDoc->GetFont(pDoc->LineGetFirstChar(first).GetFontID()).GetSpacing());
    const int c = TessReducedCageColumns(nPercent, nWidth, u);
    if (c < 1)
        return;
    // The region's line count and this line's place in it let the cage text be centred over the
    // region, one row beside each line.
    const int n = pDoc->GetNumLines(start, end);
    const int m = pDoc->GetNumLines(start, lineStart);
    const CString text = TessReducedCageRowText(strCage, c, n, m);
    CFont* pOld = reduced.Select(pDC, 0);
    // Starts at the cage's share of the width, 3000 at 60 percent of 5000, which leaves the 60
    // units that GetReducedCutOff keeps free.
    reduced.TextOutA(pDC, static_cast<int>(nPercent / 100.0 * nWidth + x0), y, text, 0);
    pDC->SelectObject(pOld);
}

// ---------------------------------------------------------------------------------------------
// Headers, footers, borders

void CTranscriptView::PrintHeader(CDC* pDC, int x, int y, int nTextLength, CTessStringGroup lines, int nAlignOffset,
                                  short nParaPropID)
{
    CTranscriptDoc* pDoc = GetDocument();
    // A numbered paragraph takes the font of the paragraph style passed in, so the style must
    // exist; otherwise the call throws before anything is drawn.
    if (lines.GetNumLines() > 0 && lines.GetLine(0).IsNumberedParagraph())
    {
        if (nParaPropID < 0 || nParaPropID >= pDoc->GetNumParaProps())
            AfxThrowInvalidArgException();
        lines.SetFontIDAll(pDoc->GetParaProp(nParaPropID).GetFontID());
    }
    CTessRichEditCtrl ctrl(nTextLength, nParaPropID);
    ctrl.SetDoc(pDoc);
    ctrl.SetData(lines);
    ctrl.SetUseColor(m_bColor);
    const int n = ctrl.GetData().GetNumLines();
    for (int i = 0; i < n; ++i)
    {
        // Here y comes in as the top of the block. It drops by the line's height before the
        // drawing, so DrawLine gets the lower edge of the line.
        y -= ctrl.GetLineHeight(pDC, i);
        ctrl.DrawLine(pDC, i, x, y, nAlignOffset, 1);
    }
}

// Finds the height the lines take at this width without drawing them. Its font, justification and
// style setup repeats that of PrintReducedHeader, and the two must change together, or the
// measured height will not fit what is printed.
int CTranscriptView::MeasureReducedHeader(CDC* pDC, CTessStringGroup lines, int nTextLength, int nParaPropID,
                                          int bCenter)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (lines.GetNumLines() == 0)
        return 0;
    CTessParaProp temp;
    temp.SetName("TEMP");
    BYTE byFont = 0;
    if (lines.GetLine(0).GetLength() > 0)
        byFont = lines.GetTessChar(0, 0).GetFontID();
    temp.SetFontID(byFont);
    temp.SetJustify(bCenter ? CTessParaProp::JustifyCenter : CTessParaProp::JustifyLeft);
    // The temporary style is added to the document itself, so it has to be removed on every way
    // out; that is why the work below sits in a try block.
    const short nTemp = pDoc->AddParaProp(temp);
    for (int i = 0; i < lines.GetNumLines(); ++i)
        lines.SetParaPropID(i, nTemp);
    long long nHeight = 0;
    try
    {
        // A style ID outside the document's range is passed over here, whereas PrintHeader throws
        // for one.
        if (lines.GetLine(0).IsNumberedParagraph() && nParaPropID >= 0 && nParaPropID < pDoc->GetNumParaProps())
            lines.SetFontIDAll(pDoc->GetParaProp(nParaPropID).GetFontID());
        CTessRichEditCtrl ctrl(nTextLength, static_cast<short>(nParaPropID));
        ctrl.SetDoc(pDoc);
        ctrl.SetData(lines);
        for (int i = 0; i < ctrl.GetData().GetNumLines(); ++i)
            nHeight += ctrl.GetLineHeight(pDC, i);
    }
    catch (...)
    {
        pDoc->DeleteParaProp(nTemp);
        throw;
    }
    pDoc->DeleteParaProp(nTemp);
    return static_cast<int>(std::min<long long>(nHeight, INT_MAX / 4));
}

// Prints the lines under a temporary style in the font of their first character, or font 0 if the
// first line is empty, centred or left-aligned as asked.
void CTranscriptView::PrintReducedHeader(CDC* pDC, int x, int y, CTessStringGroup lines, int nTextLength,
                                         int nParaPropID, int bCenter)
{
    CTranscriptDoc* pDoc = GetDocument();
    CTessParaProp temp;
    temp.SetName("TEMP");
    BYTE byFont = 0;
    if (lines.GetNumLines() > 0 && lines.GetLine(0).GetLength() > 0)
        byFont = lines.GetTessChar(0, 0).GetFontID();
    temp.SetFontID(byFont);
    temp.SetJustify(bCenter ? CTessParaProp::JustifyCenter : CTessParaProp::JustifyLeft);
    const short nTemp = pDoc->AddParaProp(temp);
    for (int i = 0; i < lines.GetNumLines(); ++i)
        lines.SetParaPropID(i, nTemp);
    try
    {
        PrintHeader(pDC, x, y, nTextLength, lines, 0, static_cast<short>(nParaPropID));
    }
    catch (...)
    {
        // The style is taken out before the exception goes on, or a failed print would leave it
        // behind in the document.
        pDoc->DeleteParaProp(nTemp);
        throw;
    }
    pDoc->DeleteParaProp(nTemp);
}

void CTranscriptView::DrawPageBorder(CDC* pDC, CTessPageProp page, int bGutter, int nGutter, CPoint ptOrigin)
{
    if (!page.GetShowBorder())
        return;
    CPen pen(PS_SOLID, page.GetBorderWidth(), page.GetBorderColor());
    CPen* pOldPen = pDC->SelectObject(&pen);
    // A null brush keeps Rectangle from filling the box and covering the text inside it.
    CBrush brush;
    brush.CreateStockObject(NULL_BRUSH);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    const int nOldBk = pDC->SetBkMode(TRANSPARENT);
    const CRect border = page.GetBorderRect();
    const int g = bGutter ? nGutter : 0;
    // Border coordinates grow downwards while the drawing's y grows upwards, so x is measured from
    // the origin and y is subtracted from it. With an origin of 0, a border at left 720 and top
    // 720 and a gutter of 360 starts at 1080, -720.
    const int L = border.left - ptOrigin.x + g;
    const int R = border.right - ptOrigin.x + g;
    const int T = ptOrigin.y - border.top;
    const int B = ptOrigin.y - border.bottom;
    switch (page.GetBorderStyle())
    {
    case 1:
    {
        // Rounded corners: quarter ellipses of 720 x 720 (radius 360), clipped to the box.
        const int rx = std::min(360, std::abs(R - L) / 2);
        // Half the side is the most a corner may take; a box 500 high gets a radius of 250, so
        // that corners do not overlap.
        const int ry = std::min(360, std::abs(T - B) / 2);
        // The signs turn the corners inwards whichever of the two edges has the larger coordinate.
        const int sx = R >= L ? 1 : -1;
        const int sy = T >= B ? 1 : -1;
        std::vector<POINT> pts;
        // Adds nine points for a quarter turn from angle a0, 11.25 degrees apart.
        auto corner = [&](int cx, int cy, double a0) {
            for (int k = 0; k <= 8; ++k)
            {
                const double a = a0 + k * (M_PI / 2) / 8;
                pts.push_back(POINT{cx + static_cast<LONG>(std::lround(rx * std::cos(a))) * sx,
                                    cy + static_cast<LONG>(std::lround(ry * std::sin(a))) * sy});
            }
        };
        // The corners follow one another around the box, each starting at the angle where the last
        // one ended, so the lines joining them form the straight sides. Repeating the first point
        // closes the outline.
        corner(R - sx * rx, T - sy * ry, 0);
        corner(L + sx * rx, T - sy * ry, M_PI / 2);
        corner(L + sx * rx, B + sy * ry, M_PI);
        corner(R - sx * rx, B + sy * ry, 3 * M_PI / 2);
        pts.push_back(pts.front());
        pDC->Polyline(pts.data(), static_cast<int>(pts.size()));
        break;
    }
    case 2:
        // The style's inner line is not kept by the page style; its outer lines are drawn.
        pDC->MoveTo(L, T);
        pDC->LineTo(L, B);
        pDC->MoveTo(R, T);
        pDC->LineTo(R, B);
        break;
    default:
        pDC->Rectangle(L, T, R, B);
        break;
    }
    // The pen and brush are locals, so the old ones must be back in the DC before these are
    // destroyed.
    pDC->SetBkMode(nOldBk);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}
