#include "TranscriptView.h"
#include "index/IndexDlg.h"

#include "afx/profile.h"
#include "model/TessString.h"
#include "storage/TranscriptIndexer.h"
#include "ui/print.h"
#include "ui/printer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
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

void CTranscriptView::PrintIndexPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC, int bSkip)
{
    CTranscriptDoc* pDoc = GetDocument();
    if (!pDoc || !m_pIndexer)
        return;
    const bool bPreview = pInfo && pInfo->m_bPreview;
    const bool bDraw = !bSkip;

    // 1. Layout settings.
    const int gutter = ProfileInt(kSection, "Gutter", 360);
    const int gutterType = ProfileInt(kSection, "GutterType", 0);
    const CTessStringGroup header = pDoc->GetIndexHeader();
    const int bPrintHeadings = ProfileInt(kSection, "PrintHeadings", 1);
    // Two to four columns; a stored value outside the dialog's choices is brought into them.
    const int columns = std::clamp(ProfileInt(kSection, "Columns", 0) + 2, 2, 4);

    // 2. The page: printing numbers it from the logical page counter; preview walks the pages
    // before the one shown again, so it shows what printing would.
    UINT nCurPage = pInfo ? pInfo->m_nCurPage : static_cast<UINT>(m_nLogicalPage + 1);
    if (pInfo && !bPreview)
        nCurPage = pInfo->m_nCurPage = static_cast<UINT>(m_nLogicalPage + 1);
    if (bPreview && bDraw)
    {
        m_strIndexLastWord.Empty();
        m_strIndexPositions.Empty();
        m_strIndexCarryWord.Empty();
        m_pIndexer->GotoFirstWord();
        const BOOL bContinue = pInfo->m_bContinuePrinting;
        for (UINT k = 1; k < nCurPage; ++k)
        {
            pInfo->m_nCurPage = k;
            PrintIndexPage(pAttribDC, pInfo, pAttribDC, 1);
        }
        pInfo->m_nCurPage = nCurPage;
        pInfo->m_bContinuePrinting = bContinue;
    }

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
    CSize off;
    if (bPreview)
    {
        CDC printer;
        if (AfxCreatePrinterDC(printer))
        {
            printer.SetMapMode(MM_TWIPS);
            off = LogicalSize(&printer, printer.GetDeviceCaps(PHYSICALOFFSETX), printer.GetDeviceCaps(PHYSICALOFFSETY));
        }
    }
    else
        off = LogicalSize(pAttribDC, pAttribDC->GetDeviceCaps(PHYSICALOFFSETX),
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
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int lineH = static_cast<int>(tm.tmHeight + tm.tmExternalLeading);
    if (lineH <= 0)
    {
        // No line fits: nothing more can be printed.
        if (pInfo)
            pInfo->m_bContinuePrinting = FALSE;
        pDC->SelectObject(pOldFont);
        return;
    }

    // 6. - 9. Columns, header, frame, rows.
    const int colW = (W - R - (L + 40)) / columns;
    const int textW = colW - 360;
    const int headerTop = std::clamp(ProfileInt(kSection, "HeaderTop", 288), 0, std::max(0, H));
    if (header.GetNumLines() > 0)
    {
        // The header pushes the page headings, the frame and the columns down below its last
        // line (and that line's descenders), so none of them print over it.
        const int nHeader = MeasureReducedHeader(pAttribDC, header, W - R - (L + 40), 4, pDoc->GetIndexHeaderCenter());
        const int nBelow = headerTop + nHeader + lineH / 3;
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

    // 10. The words, column by column.
    CString strFirstWord;
    CString strWord = m_strIndexLastWord;
    bool bWordsOver = false;
    const auto continuing = [&] { return !pInfo || pInfo->m_bContinuePrinting; };
    for (int col = 0; col < columns && continuing() && !bWordsOver; ++col)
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
        const auto printWord = [&](const CString& word) -> int {
            pDC->SelectObject(&fontWord);
            if (bDraw)
                pDC->TextOut(x0, y, word);
            return TextWidth(pDC, word) + 180;
        };
        bool bColumnEnds = false;
        while (row < rows && !bColumnEnds)
        {
            y = -(T + yOff);
            int wW = 0;
            if (m_strIndexPositions.IsEmpty())
            {
                CString word, places;
                if (!m_pIndexer->GetNextWord(word, places) || word.IsEmpty())
                {
                    if (pInfo)
                    {
                        pInfo->m_bContinuePrinting = FALSE;
                        if (!bPreview)
                            pInfo->SetMaxPage(0xFFFF);
                    }
                    bWordsOver = true;
                    break;
                }
                m_strIndexPositions = places;
                const bool bDue = m_strIndexLastWord.IsEmpty() ||
                                  std::toupper(static_cast<unsigned char>(m_strIndexLastWord[0])) !=
                                      std::toupper(static_cast<unsigned char>(word[0]));
                if (bDue && row >= rows - 2)
                {
                    // Too low for its heading: the word opens the next column.
                    m_strIndexCarryWord = word;
                    strWord = m_strIndexLastWord;
                    bColumnEnds = true;
                    break;
                }
                if (bDue)
                    headingBlock(word);
                m_strIndexLastWord = word;
                strWord = word;
                if (strFirstWord.IsEmpty())
                    strFirstWord = word;
                wW = printWord(word);
            }
            else if (!m_strIndexCarryWord.IsEmpty())
            {
                const CString word = m_strIndexCarryWord;
                if (col == 0)
                    strFirstWord = word;
                headingBlock(word);
                m_strIndexLastWord = word;
                strWord = word;
                wW = printWord(word);
                m_strIndexCarryWord.Empty();
            }

            // The positions that fit beside the word (or on a row of their own), broken after
            // a ")"; what is left goes on the next row.
            pDC->SelectObject(&fontPosition);
            const int avail = textW - wW;
            const CString& text = m_strIndexPositions;
            CString shown;
            const CString whole = text.Right(1) == ")" ? text.Left(text.GetLength() - 1) : text;
            if (TextWidth(pDC, whole) < avail)
                shown = text;
            else
            {
                for (int end = text.Find(')'); end >= 0; end = text.Find(')', end + 1))
                {
                    const CString part = text.Left(end + 1);
                    if (TextWidth(pDC, part) > avail)
                        break;
                    shown = part;
                }
            }
            if (shown.IsEmpty())
                m_strIndexPositions.Empty();  // nothing fits: the positions are dropped
            else
            {
                if (bDraw)
                    pDC->TextOut(x0 + wW, y, shown);
                m_strIndexPositions = m_strIndexPositions.Mid(shown.GetLength());
            }
            ++row;
            yOff += lineH;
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
    const CTessPageProp page = pDoc->GetIndexPageProp();
    if (bDraw && page.GetShowPageNumbers())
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
        const int nFontID = page.GetPageNumberFontID() < pDoc->GetNumFonts() ? page.GetPageNumberFontID() : 0;
        CTessFont font = pDoc->GetFont(static_cast<BYTE>(nFontID));
        font.SetSpacing(0);
        font.Select(pDC, m_bColor);
        font.TextOutA(pDC, x, -page.GetPageNumberYPos(), text, m_bColor);
    }

    // 14.
    pDC->SelectObject(pOldFont);
}
