// For the gallery and the benchmarks: a sample transcript (question and answer lines with a
// bird cage, a redaction and colour) and a view that paints the lines that fit its window as a
// deriving view does: from the top-of-view line down, each line's rectangle ending on its
// baseline, the x origin half an inch left of the left margin.
#pragma once

#include "TranscriptView.h"

#include "model/TessChar.h"
#include "model/TessPageProp.h"
#include "model/TessString.h"

#include <algorithm>
#include <cstdlib>
#include <string>

class CSampleTranscriptDoc : public CTranscriptDoc
{
public:
    // nPages pages of 25 lines; page nMarkedPage (none when negative or past the end) holds a
    // caged range and a redacted range across lines.
    explicit CSampleTranscriptDoc(int nPages = 2, int nMarkedPage = 0)
    {
        m_bAutoDelete = FALSE;
        CTessFont plain;
        AddFont(plain);
        CTessFont speaker;  // font 1: bold blue speaker labels
        speaker.SetWeight(FW_BOLD);
        speaker.SetTextColor(RGB(0, 0, 160));
        AddFont(speaker);
        AddParaStyles();
        m_bUseCharPerInch = 0;
        static const char* const kLines[] = {
            "Q.  Would you state your name for the record, please?",
            "A.  Marta Ellison Quade.",
            "Q.  And where were you on the evening of March 3rd?",
            "A.  At the warehouse on Delmore Street, until about nine.",
            "Q.  Who else was there with you at that time?",
            "A.  The night manager and a driver [unclear].",
            "Q.  Did you see the shipment arrive?",
            "A.  Yes.  It came in two trucks, a little after eight.",
        };
        for (int p = 0; p < nPages; ++p)
        {
            CTessPage page;
            for (int l = 0; l < 25; ++l)
            {
                CTessString line;
                const std::string text = kLines[(p * 25 + l) % 8];
                for (size_t i = 0; i < text.size(); ++i)
                    line.Append(CTessChar(text[i], i < 2 ? 1 : 0, 0));
                line.Append(CTessChar(' ', 0, 0));
                line.SetParagraph(1, 0);
                page.InsertLine(page.GetNumLines(), line);
            }
            m_Pages.Add(page);
        }
        const int p = nMarkedPage;
        if (p >= 0 && p < nPages)
        {
            // A redaction from line 3 column 26 to line 4 column 12.
            LineInsertCommand(CDocPosition(p, 4, 12), 'N', 0);
            LineInsertCommand(CDocPosition(p, 3, 26), 'N', 1);
            CheckForPossibleRedaction();
            // A bird cage over lines 5 to 6, its note in the right 15% of the text width.
            const int id = AddBirdCage(85, "Name: ask counsel.");
            CDocPosition from(p, 5, 4), to(p, 6, 10);
            BracketSelection(from, to, id);
        }
    }
};

class CSampleTranscriptView : public CTranscriptView
{
public:
    explicit CSampleTranscriptView(CTranscriptDoc* pDoc) { m_pDocument = pDoc; }
    ~CSampleTranscriptView() override { m_pDocument = nullptr; }

    // Paints every line that fits rectClient (device units) on a prepared context.
    void PaintLines(CDC* pDC, const CRect& rectClient)
    {
        CTranscriptView::OnDraw(pDC);
        CTranscriptDoc* pDoc = GetDocument();
        CRect rc = rectClient;
        pDC->DPtoLP(&rc);
        const int x = -ScaleNumber(pDoc->GetPrintPageLeftMargin(m_posTop) - 720) - m_nHScroll;
        int y = -m_nHeaderHeight;
        CDocPosition pos = m_posTop;
        pos.Col() = 0;
        while (y > rc.bottom)
        {
            const int h = GetScaledLineHeight(pos);
            if (h <= 0)
                break;
            DrawScaledLine(pDC, pos, CRect(rc.left, y, rc.right, y - h), x);
            m_posBottom = pos;
            y -= h;
            if (!pDoc->MovePosDownLines(pos, 1))
                break;
        }
    }

    // A logical page in a cell of a reduced sheet, as a deriving view prints one: the cell's
    // frame, then each line under its number in the reduced font.
    void PrintLogicalReducedPage(CDC* pDC, int nPage, CDC* pAttribDC, int nCell, int bFront) override
    {
        CRect cell;
        CSize sizePage;
        int nLeft = 0, nRight = 0;
        GetReducedPageDimensions(pAttribDC, nCell, bFront, cell, sizePage, nLeft, nRight);
        CBrush hollow;
        hollow.CreateStockObject(NULL_BRUSH);
        CBrush* pOldBrush = pDC->SelectObject(&hollow);
        pDC->Rectangle(cell.left, cell.top, cell.right, cell.bottom);
        pDC->SelectObject(pOldBrush);
        CTranscriptDoc* pDoc = GetDocument();
        const int nLines = pDoc->GetPageNumLines(nPage);
        const int pitch = (cell.top - cell.bottom) / (std::max(nLines, 1) + 2);
        CTessFont number = pDoc->GetFont(m_nReducedFontID);
        for (int l = 0; l < nLines; ++l)
        {
            const int y = cell.top - (l + 2) * pitch;
            CString strNumber;
            strNumber.Format("%d", l + 1);
            CFont* pOld = number.Select(pDC, 0);
            number.TextOutA(pDC, cell.left + 80, y, strNumber, 0);
            pDC->SelectObject(pOld);
            DrawReducedLine(pDC, CDocPosition(nPage, l, 0), CRect(cell.left, y + pitch, cell.right, y),
                            cell.left + 420, cell.Width() - 480);
        }
    }

    // Prints transcript page m_nCurPage of the job: its lines from an inch below the top of
    // the printable area down, the x origin at the paper's left edge.
    void PrintTranscriptPage(CDC* pDC, CPrintInfo* pInfo, CDC* pAttribDC) override
    {
        CTranscriptDoc* pDoc = GetDocument();
        const int page = static_cast<int>(pInfo->m_nCurPage) - 1;
        if (pDoc == nullptr || page < 0 || page >= pDoc->GetNumPages())
            return;
        CSize offset(pAttribDC->GetDeviceCaps(PHYSICALOFFSETX), 0);
        pAttribDC->DPtoLP(&offset);
        CDocPosition pos(page, 0, 0);
        InitDrawingRedaction(pos);
        int y = -1440;
        for (int line = 0; line < pDoc->GetPageNumLines(page); ++line)
        {
            pos = CDocPosition(page, line, 0);
            const int h = GetScaledLineHeight(pos);
            if (h <= 0)
                break;
            DrawPrintedLine(pDC, pos, CRect(0, y, pInfo->m_rectDraw.right, y - h), -std::abs(offset.cx));
            y -= h;
        }
    }

protected:
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        PaintLines(pDC, rc);
        // The caret a deriving view would show.
        if (m_bHasFocus && !GetCaretRect().IsRectEmpty())
        {
            CRect caret = GetCaretRect();
            pDC->DPtoLP(&caret);
            pDC->InvertRect(&caret);
        }
    }
};
