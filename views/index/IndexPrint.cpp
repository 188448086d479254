#include "TranscriptView.h"
#include "index/IndexDlg.h"

#include "afx/profile.h"
#include "model/TessString.h"
#include "storage/TranscriptIndexer.h"
#include "ui/print.h"
#include "ui/printer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr const char* kSection = "PrintIndex";

int ProfileInt(const char* section, const char* key, int nDefault)
{
    return static_cast<int>(AfxGetAppProfile()->GetProfileInt(section, key, nDefault));
}

// A stored index font (exactly one 60-byte LOGFONT), else "Courier New" 12 point of the weight.
LOGFONT IndexFont(const char* key, int nWeight)
{
    LOGFONT lf{};
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    const BOOL ok = AfxGetAppProfile()->GetProfileBinary(kSection, key, &pData, &nBytes);
    std::unique_ptr<BYTE[]> owned(pData);
    if (ok && nBytes == sizeof(LOGFONT))
    {
        std::memcpy(&lf, pData, sizeof(LOGFONT));
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        return lf;
    }
    lf.lfHeight = -240;
    lf.lfWeight = nWeight;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = FF_MODERN;
    std::strncpy(lf.lfFaceName, "Courier New", LF_FACESIZE - 1);
    return lf;
}

CSize LogicalSize(CDC* pDC, int cx, int cy)
{
    CSize size(cx, cy);
    pDC->DPtoLP(&size);
    return CSize(std::abs(static_cast<int>(size.cx)), std::abs(static_cast<int>(size.cy)));
}

int TextWidth(CDC* pDC, const CString& text)
{
    return text.IsEmpty() ? 0 : static_cast<int>(pDC->GetTextExtent(text, text.GetLength()).cx);
}

}  // namespace

int CTranscriptView::CalcLastTranscriptPage()
{
    CTranscriptDoc* pDoc = GetDocument();
    int n = 0;
    for (int p = 0; p < pDoc->GetNumPages(); ++p)
    {
        const int nNew = pDoc->GetPageProp(p).GetNewPageNumber();
        n = nNew >= 0 ? nNew : n + 1;
    }
    return n;
}

// The index commands' common steps; FALSE when the dialog was cancelled or nothing to index.
static BOOL PrepareIndexJob(CTranscriptView& view, int nKind)
{
    CTranscriptDoc* pDoc = view.GetDocument();
    if (!pDoc || pDoc->IsEmpty() || !view.m_pIndexer)
        return FALSE;
    view.m_nLastTranscriptPage = view.CalcLastTranscriptPage();
    view.m_pIndexer->SetDocument(pDoc);
    CIndexDlg dlg(pDoc, view.m_pIndexer, nullptr);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    view.m_nPrintKind = nKind;
    view.m_bUseTranFooter = dlg.m_bUseTranFooter;
    return TRUE;
}

void CTranscriptView::OnPrintIndex()
{
    if (PrepareIndexJob(*this, 2))
        OnFilePrint();
}

void CTranscriptView::OnPreviewIndex()
{
    if (PrepareIndexJob(*this, 2))
        OnFilePrintPreview();
}

void CTranscriptView::OnPrintTranscriptAndIndex()
{
    if (PrepareIndexJob(*this, 8))
        OnFilePrint();
}

void CTranscriptView::PrintMultiIndex(int)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc || !m_pIndexer)
        return;
    CIndexDlg dlg(pDoc, m_pIndexer, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    m_nPrintKind = 2;
    m_bUseTranFooter = dlg.m_bUseTranFooter;
    m_bMultiIndex = 1;
    try
    {
        OnFilePrint();
    }
    catch (...)
    {
        m_bMultiIndex = 0;
        throw;
    }
    m_bMultiIndex = 0;
}

void CTranscriptView::IndexTranscript(CString strPath)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc || !m_pIndexer)
        return;
    if (pDoc->IsEmpty())
    {
        if (!pDoc->OpenRegularStorage(strPath))
            return;
        FitPagesToPrintedRows(pDoc);
        m_pIndexer->SetDocument(pDoc);
        m_pIndexer->CreateIndex("");
        m_nIndexPageOffset = pDoc->GetNumPages();
        return;
    }
    auto other = std::make_unique<CTranscriptDoc>();
    if (!other->OpenRegularStorage(strPath))
        return;
    // The positions name the pages the transcript prints on.
    FitPagesToPrintedRows(other.get());
    m_pIndexer->IndexTranscript(other.get(), m_nIndexPageOffset);
    m_nIndexPageOffset += other->GetNumPages();
}

BOOL CTranscriptView::BeginIndexWalk()
{
    m_indexWords.clear();
    m_indexWalk = TessIndexWalk();
    m_indexPageStarts.clear();
    m_bIndexPagesComplete = false;
    if (!m_pIndexer || !m_pIndexer->GotoFirstWord())
        return FALSE;
    CString word, places;
    while (m_pIndexer->GetNextWord(word, places))
        if (!word.IsEmpty())
            m_indexWords.emplace_back(word, places);
    return m_indexWords.empty() ? FALSE : TRUE;
}

int CTranscriptView::IndexPageOfSheet(UINT nSheet) const
{
    const int nOffset = m_nPrintKind == 8 && GetDocument() ? GetDocument()->GetNumPages() : 0;
    return std::max(1, static_cast<int>(nSheet) - nOffset);
}

void CTranscriptView::SeekIndexPage(int nPage, CDC* pAttribDC)
{
    if (m_indexPageStarts.empty())
        m_indexPageStarts.push_back(TessIndexWalk());
    const int nOffset = m_nPrintKind == 8 && GetDocument() ? GetDocument()->GetNumPages() : 0;
    while (static_cast<int>(m_indexPageStarts.size()) < nPage && !m_bIndexPagesComplete)
    {
        const TessIndexWalk start = m_indexPageStarts.back();
        m_indexWalk = start;
        const UINT nSheet = static_cast<UINT>(m_indexPageStarts.size() + nOffset);
        const BOOL bMore = LayIndexPage(pAttribDC, pAttribDC, nSheet, false);
        // A page that takes nothing (no room for a row) would never end the walk.
        const bool bMoved = m_indexWalk.nNext != start.nNext || m_indexWalk.nPlacesAt != start.nPlacesAt ||
                            m_indexWalk.nWordAt != start.nWordAt || m_indexWalk.strCarryWord != start.strCarryWord;
        if (!bMore || !bMoved)
            m_bIndexPagesComplete = true;
        else
            m_indexPageStarts.push_back(m_indexWalk);
    }
    if (nPage >= 1 && nPage <= static_cast<int>(m_indexPageStarts.size()))
        m_indexWalk = m_indexPageStarts[static_cast<size_t>(nPage - 1)];
    else
    {
        // Past the last page: nothing is left to print.
        m_indexWalk = TessIndexWalk();
        m_indexWalk.nNext = m_indexWords.size();
    }
}

int CTranscriptView::CountIndexPages(CDC* pAttribDC)
{
    if (m_indexWords.empty())
        return 0;
    const TessIndexWalk keep = m_indexWalk;
    SeekIndexPage(std::numeric_limits<int>::max(), pAttribDC);
    m_indexWalk = keep;
    return static_cast<int>(m_indexPageStarts.size());
}

void CTranscriptView::PrintIndexPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC, int bSkip)
{
    if (!GetDocument() || !m_pIndexer)
        return;
    const bool bPreview = pInfo && pInfo->m_bPreview;
    // Printing numbers the page from the logical page counter; preview and printing alike start
    // the page where its words start, however the pages before it were walked.
    UINT nCurPage = pInfo ? pInfo->m_nCurPage : static_cast<UINT>(m_nLogicalPage + 1);
    if (pInfo && !bPreview)
        nCurPage = pInfo->m_nCurPage = static_cast<UINT>(m_nLogicalPage + 1);
    if (!bSkip)
        SeekIndexPage(IndexPageOfSheet(nCurPage), pAttribDC);
    if (!LayIndexPage(pDC, pAttribDC, nCurPage, !bSkip) && pInfo)
    {
        pInfo->m_bContinuePrinting = FALSE;
        if (!bPreview)
            pInfo->SetMaxPage(0xFFFF);
    }
}

BOOL CTranscriptView::LayIndexPage(CDC* pDC, CDC* pAttribDC, UINT nCurPage, bool bDraw)
{
    CTranscriptDoc* pDoc = GetDocument();
    TessIndexWalk& walk = m_indexWalk;
    const auto wordsRemain = [&] {
        return walk.nNext < m_indexWords.size() || walk.nPlacesAt >= 0 || walk.nWordAt >= 0 ||
               !walk.strCarryWord.IsEmpty();
    };

    // 1. Layout settings.
    const int gutter = ProfileInt(kSection, "Gutter", 360);
    const int gutterType = ProfileInt(kSection, "GutterType", 0);
    const CTessStringGroup header = pDoc->GetIndexHeader();
    const int bPrintHeadings = ProfileInt(kSection, "PrintHeadings", 1);
    // Two to four columns; a stored value outside the dialog's choices is brought into them.
    const int columns = std::clamp(ProfileInt(kSection, "Columns", 0) + 2, 2, 4);

    // 3. Margins, the gutter on the front's or the back's side.
    int L = ProfileInt(kSection, "LeftMargin", 360);
    int R = ProfileInt(kSection, "RightMargin", 360);
    int T = ProfileInt(kSection, "TopMargin", 720);
    int B = ProfileInt(kSection, "BottomMargin", 720);
    const bool bDuplex = ProfileInt("GeneralOptions", "AllowDuplexPrinting", 0) != 0 && m_nDuplexMode != 0;
    const bool bFront = !bDuplex || (nCurPage % 2) == 1;
    if (gutterType == 0)
        (bFront ? L : R) += gutter;
    else
        (bFront ? T : B) += gutter;

    // 4. The printable area and the paper's unprintable edges.
    const CSize size = LogicalSize(pAttribDC, pAttribDC->GetDeviceCaps(HORZRES), pAttribDC->GetDeviceCaps(VERTRES));
    const int W = static_cast<int>(size.cx);
    const int H = static_cast<int>(size.cy);
    const CSize off = LogicalSize(pAttribDC, pAttribDC->GetDeviceCaps(PHYSICALOFFSETX),
                                  pAttribDC->GetDeviceCaps(PHYSICALOFFSETY));
    const int offX = static_cast<int>(off.cx);
    const int offY = static_cast<int>(off.cy);
    const int PW = pDoc->GetPageWidth();
    const int PH = pDoc->GetPageHeight();
    L = std::max(0, L - offX);
    T = std::max(0, T - offY);
    R = std::max(0, offX - PW + W + R);
    if (R < PW - offX - W)
        R += 15;
    B = std::max(0, offY - PH + H + B);

    // 5. Fonts.
    const LOGFONT lfWord = IndexFont("WordFont", FW_BOLD);
    const LOGFONT lfPosition = IndexFont("PositionFont", FW_NORMAL);
    LOGFONT lfHeading = lfWord;
    lfHeading.lfHeight = lfWord.lfHeight + lfWord.lfHeight / 2;
    CFont fontWord, fontPosition, fontHeading;
    fontWord.CreateFontIndirect(&lfWord);
    fontPosition.CreateFontIndirect(&lfPosition);
    fontHeading.CreateFontIndirect(&lfHeading);
    CFont* pOldFont = pDC->SelectObject(&fontWord);
    struct RestoreFont
    {
        CDC* pDC;
        CFont* pFont;
        ~RestoreFont() { pDC->SelectObject(pFont); }
    } restoreFont{pDC, pOldFont};
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int lineH = static_cast<int>(tm.tmHeight + tm.tmExternalLeading);
    if (lineH <= 0)
        return FALSE;  // no line fits: nothing more can be printed

    // The page number, where the page's style puts it; under a header it would print over, it
    // goes below the header's last line.
    const CTessPageProp page = pDoc->GetIndexPageProp();
    const bool bNumber = page.GetShowPageNumbers() != 0;
    CTessFont numberFont;
    int numberY = page.GetPageNumberYPos();
    if (bNumber)
    {
        const int nFontID = page.GetPageNumberFontID() < pDoc->GetNumFonts() ? page.GetPageNumberFontID() : 0;
        numberFont = pDoc->GetFont(static_cast<BYTE>(nFontID));
        numberFont.SetSpacing(0);
    }

    // 6. - 9. Columns, header, frame, rows.
    const int colW = (W - R - (L + 40)) / columns;
    const int textW = std::max(1, colW - 360);
    const int headerTop = std::clamp(ProfileInt(kSection, "HeaderTop", 288), 0, std::max(0, H));
    if (header.GetNumLines() > 0)
    {
        // The header pushes the page headings, the frame and the columns down below its last
        // line (and that line's descenders), so none of them print over it.
        const int nHeader = MeasureReducedHeader(pAttribDC, header, W - R - (L + 40), 4, pDoc->GetIndexHeaderCenter());
        const int headerBottom = headerTop + nHeader;
        if (bNumber)
        {
            numberFont.Select(pDC, m_bColor);
            TEXTMETRIC ntm{};
            pDC->GetTextMetrics(&ntm);
            pDC->SelectObject(&fontWord);
            const int ascent = static_cast<int>(ntm.tmAscent), descent = static_cast<int>(ntm.tmDescent);
            if (numberY - ascent < headerBottom && numberY + descent > headerTop)
            {
                numberY = headerBottom + ascent + lineH / 6;
                T = std::max(T, numberY + descent + lineH / 6);
            }
        }
        const int nBelow = headerBottom + lineH / 3;
        if (T < nBelow)
            T = nBelow;
        if (bDraw)
            PrintReducedHeader(pDC, L + 40, -headerTop, header, W - R - (L + 40), 4, pDoc->GetIndexHeaderCenter());
    }
    if (bDraw)
    {
        CPen pen(PS_SOLID, 10, RGB(0, 0, 0));
        CPen* pOldPen = pDC->SelectObject(&pen);
        CBrush brush;
        brush.CreateStockObject(NULL_BRUSH);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        const int top = -(T + 2 * lineH);
        const int bottom = -(H - B);
        pDC->Rectangle(L, top, W - R, bottom);
        for (int i = 1; i < columns; ++i)
        {
            pDC->MoveTo(L + 40 + i * colW, top);
            pDC->LineTo(L + 40 + i * colW, bottom);
        }
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    }
    const int rows = (H - T - B) / lineH;

    // Characters' widths in the word and the position font, measured once a page each: a row's
    // run is added up from them and then measured once as a whole, so a row costs what it holds.
    using CharWidths = std::array<int, 256>;
    CharWidths wordWidths, placeWidths;
    wordWidths.fill(-1);
    placeWidths.fill(-1);
    const auto charWidth = [&](CharWidths& cw, char c) {
        int& w = cw[static_cast<unsigned char>(c)];
        if (w < 0)
            w = static_cast<int>(pDC->GetTextExtent(&c, 1).cx);
        return w;
    };
    const auto runWidth = [&](const CString& text, int at, int n) {
        return n <= 0 ? 0 : static_cast<int>(pDC->GetTextExtent(text.GetString() + at, n).cx);
    };
    // The longest start of text[at..] no wider than room, at least one character (in the font
    // selected, whose widths cw holds).
    const auto fitChars = [&](CharWidths& cw, const CString& text, int at, int room) {
        int n = 0, x = 0;
        const int len = text.GetLength();
        while (at + n < len)
        {
            const int w = charWidth(cw, text[at + n]);
            if (n > 0 && x + w > room)
                break;
            x += w;
            ++n;
        }
        while (n > 1 && runWidth(text, at, n) > room)
            --n;
        return n;
    };
    // How much of places[at..] fits in room, broken after a ")" (0 when not even one place does).
    const auto fitPlaces = [&](const CString& text, int at, int room) {
        const int len = text.GetLength();
        int n = 0, x = 0, i = at;
        while (i < len)
        {
            x += charWidth(placeWidths, text[i]);
            if (x > room)
                break;
            if (text[i++] == ')')
                n = i - at;
        }
        if (i >= len && x <= room)
            n = len - at;
        while (n > 0 && runWidth(text, at, n) > room)
        {
            const int cut = text.Left(at + n - 1).ReverseFind(')');
            n = cut >= at ? cut + 1 - at : 0;
        }
        return n;
    };

    // 10. The words, column by column.
    CString strFirstWord;
    CString strWord = walk.strLastWord;
    for (int col = 0; col < columns && wordsRemain(); ++col)
    {
        if (rows <= 2)
            continue;
        int row = 2;
        int yOff = 3 * lineH;
        const int x0 = col == 0 ? L + 40 : L + 80 + col * colW;
        int y = -(T + yOff);
        const auto headingBlock = [&](const CString& word) {
            if (bDraw)
            {
                const int xr = x0 + colW - 360 + (col == 0 ? 320 : 280);
                if (row > 2)
                {
                    pDC->MoveTo(x0, y + lineH / 2);
                    pDC->LineTo(xr, y + lineH / 2);
                }
                pDC->MoveTo(x0, y - lineH);
                pDC->LineTo(xr, y - lineH);
                const char letter[2] = {static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))), 0};
                pDC->SelectObject(&fontHeading);
                pDC->TextOut(x0 + (colW - 360) / 2, y - lineH + lineH / 4, letter, 1);
            }
            row += 2;
            yOff += 2 * lineH;
            y = -(T + yOff);
        };
        // The word from at on, as much as the row holds; the width it takes with its gap when
        // the rest of it fits, else -1 (the rest goes on the next rows).
        const auto printWord = [&](const CString& word, int at) -> int {
            pDC->SelectObject(&fontWord);
            const int n = fitChars(wordWidths, word, at, textW);
            if (bDraw)
                pDC->TextOut(x0, y, word.GetString() + at, n);
            if (at + n < word.GetLength())
            {
                walk.nWordAt = at + n;
                return -1;
            }
            walk.nWordAt = -1;
            return runWidth(word, at, n) + 180;
        };
        bool bColumnEnds = false;
        for (; row < rows && !bColumnEnds && wordsRemain(); ++row, yOff += lineH)
        {
            y = -(T + yOff);
            int wW = 0;
            if (walk.nWordAt >= 0)
            {
                // The rest of a word wider than the column.
                wW = printWord(m_indexWords[walk.nOpen].first, walk.nWordAt);
            }
            else if (!walk.strCarryWord.IsEmpty())
            {
                const CString word = walk.strCarryWord;
                if (col == 0)
                    strFirstWord = word;
                headingBlock(word);
                walk.strLastWord = word;
                strWord = word;
                walk.strCarryWord.Empty();
                wW = printWord(word, 0);
            }
            else if (walk.nPlacesAt < 0)
            {
                const CString& word = m_indexWords[walk.nNext].first;
                const bool bDue = walk.strLastWord.IsEmpty() ||
                                  std::toupper(static_cast<unsigned char>(walk.strLastWord[0])) !=
                                      std::toupper(static_cast<unsigned char>(word[0]));
                walk.nOpen = walk.nNext++;
                walk.nPlacesAt = 0;
                if (bDue && row >= rows - 2)
                {
                    // Too low for its heading: the word opens the next column.
                    walk.strCarryWord = word;
                    strWord = walk.strLastWord;
                    bColumnEnds = true;
                    break;
                }
                if (bDue)
                    headingBlock(word);
                walk.strLastWord = word;
                strWord = word;
                if (strFirstWord.IsEmpty())
                    strFirstWord = word;
                wW = printWord(word, 0);
            }
            if (wW < 0 || walk.nPlacesAt < 0)
                continue;  // the word goes on over the next row

            // The places that fit beside the word, broken after a ")"; what is left goes on the
            // next rows. Where not one fits beside the word they start on the next row; a place
            // wider than a whole row is broken where the row ends.
            pDC->SelectObject(&fontPosition);
            const CString& places = m_indexWords[walk.nOpen].second;
            int n = fitPlaces(places, walk.nPlacesAt, textW - wW);
            if (n == 0 && wW > 0)
                continue;
            if (n == 0)
                n = fitChars(placeWidths, places, walk.nPlacesAt, textW);
            if (bDraw)
                pDC->TextOut(x0 + wW, y, places.GetString() + walk.nPlacesAt, n);
            walk.nPlacesAt += n;
            if (walk.nPlacesAt >= places.GetLength())
                walk.nPlacesAt = -1;
        }
    }

    // 11. First and last word of the page.
    pDC->SelectObject(&fontWord);
    if (bPrintHeadings && bDraw)
    {
        pDC->TextOut(L + 40, -(T + lineH), strFirstWord);
        pDC->TextOut(L + 120 + (columns - 1) * colW, -(T + lineH), strWord);
    }

    // 12. Footer: the index footer, or the transcript's in the stored footer font.
    CTessStringGroup footer = pDoc->GetIndexFooter();
    if (m_bUseTranFooter || footer.GetNumLines() == 0)
    {
        footer = pDoc->GetFooter();
        const int nFont = ProfileInt(kSection, "Footer Font ID", 0);
        footer.SetFontIDAll(static_cast<BYTE>(nFont >= 0 && nFont < pDoc->GetNumFonts() ? nFont : 0));
    }
    if (bDraw && footer.GetNumLines() > 0)
        PrintReducedHeader(pDC, L + 40, -ProfileInt(kSection, "FooterTop", 15120), footer, W - R - (L + 40), 5,
                           pDoc->GetIndexFooterCenter());

    // 13. Page number.
    if (bDraw && bNumber)
    {
        CString text;
        if (!page.GetPageNumText().IsEmpty())
            text = page.GetPageNumPrefix() + page.GetPageNumText();
        else if (page.GetNewPageNumber() >= 0)
            text.Format("%s%d", page.GetPageNumPrefix().GetString(),
                        page.GetNewPageNumber() + static_cast<int>(nCurPage) - 1);
        else if (m_nPrintKind == 8)
            text.Format("%s%d", page.GetPageNumPrefix().GetString(), static_cast<int>(nCurPage));
        else
            text.Format("%s%d", page.GetPageNumPrefix().GetString(),
                        m_nLastTranscriptPage + static_cast<int>(nCurPage));
        int x = page.GetPageNumberXPos();
        if (page.GetPageNumberXPosFrom() == 0)
        {
            pDC->SelectObject(&fontWord);
            x = L + (W - R - L) / 2 + (gutterType == 0 ? gutter : 0) - TextWidth(pDC, text) / 2;
        }
        numberFont.Select(pDC, m_bColor);
        numberFont.TextOutA(pDC, x, -numberY, text, m_bColor);
    }
    return wordsRemain() ? TRUE : FALSE;
}
