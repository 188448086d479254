// The transcript view on a 10,000-page transcript (250,000 lines), drawn into a 1280x1024 image
// through the real drawing path: a full screen at zoom 100 and at zoom 200, and a page scroll
// (the top moved a page on through ScrollIntoView's arithmetic, then the screen drawn again),
// near the end of the transcript. Three times: with no redaction or cage at all, with them on the
// page drawn, and on page 1 only, where whether the paint starts inside a redaction depends on a
// command 9,988 pages before it.
// Each beside a floor: the same visible lines drawn as one plain TextOut a line in the same
// font on the same context, in the same run. Goal: the screen with the redaction on page 1 within
// 1.5x of the same screen without any. Prints medians and ratios; a frame is 16 ms.
//
// bench_transcript_view [runs]
#include "SampleTranscriptView.h"

#include "ui/printer.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The floor: every line that fits, as one TextOut of its visible text in the paragraph font.
void PlainLines(CDC* pDC, CTranscriptView& view, CTranscriptDoc& doc, const CRect& client)
{
    CRect rc = client;
    pDC->DPtoLP(&rc);
    CTessFont font = doc.GetFont(0);
    view.ScaleFont(font);
    CFont* pOld = font.Select(pDC, 1);
    CDocPosition pos = view.m_posTop;
    int y = 0;
    const int x = view.ScaleNumber(doc.GetPrintLineIndent(pos) - doc.GetPrintPageLeftMargin(pos) + 720);
    while (y > rc.bottom)
    {
        const int h = view.GetScaledLineHeight(pos);
        y -= h;
        pDC->TextOut(x, y, doc.LineGetText(pos));
        if (!doc.MovePosDownLines(pos, 1))
            break;
    }
    pDC->SelectObject(pOld);
}

// A letter-size printer, as a reporter's machine has; without one the document asks the
// system for a printer on every line height.
struct CBenchPrinter : IPrinterSource
{
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Bench printer";
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 600;
        out.sizePaper = CSize(5100, 6600);
        return TRUE;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    CBenchPrinter printer;
    CPrinterSourceScope printerScope(&printer);

    constexpr int kPages = 10000, kTop = kPages - 12;  // its lines as on page 500 (the marks fit)
    double unmarked = 0, markedFirst = 0;
    for (int marked : {-1, kTop, 0})
    {
        CSampleTranscriptDoc doc(kPages, marked);
        CSampleTranscriptView view(&doc);
        const CRect client(0, 0, 1280, 1024);
        QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
        CDC dc;
        dc.AttachImage(&image);
        view.OnPrepareDC(&dc);
        view.m_posSelStart = CDocPosition(kTop, 3, 4);
        view.m_posSelEnd = CDocPosition(kTop, 5, 10);

        std::printf("%d pages, %d lines, marks on page %d (0: none); screen at page %d; %dx%d image; median of %d runs\n",
                    kPages, doc.GetDocTotalLines(), marked + 1, kTop + 1, client.Width(), client.Height(), runs);
        for (int zoom : {100, 200})
        {
            view.m_nZoom = zoom;
            std::vector<double> full, floor, scroll;
            int shown = 0;
            for (int r = 0; r < runs; ++r)
            {
                view.m_posTop = CDocPosition(kTop, 0, 0);
                image.fill(Qt::white);
                auto t = Clock::now();
                view.PaintLines(&dc, client);
                full.push_back(Ms(t));
                shown = doc.GetNumLines(view.m_posTop, view.m_posBottom) + 1;

                image.fill(Qt::white);
                t = Clock::now();
                PlainLines(&dc, view, doc, client);
                floor.push_back(Ms(t));

                // A page on: the target is 25 lines below the bottom line.
                CDocPosition target = view.m_posBottom;
                doc.MovePosDownLines(target, 25);
                image.fill(Qt::white);
                t = Clock::now();
                view.ScrollPositionIntoView(&dc, client, target);
                view.PaintLines(&dc, client);
                scroll.push_back(Ms(t));
            }
            const double f = Median(floor);
            std::printf("  zoom %3d (%2d lines): full screen %6.2f ms, page scroll %6.2f ms, floor %6.2f ms, "
                        "ratios %.1fx and %.1fx\n",
                        zoom, shown, Median(full), Median(scroll), f, Median(full) / f, Median(scroll) / f);
            if (zoom == 100 && marked == -1)
                unmarked = Median(full);
            if (zoom == 100 && marked == 0)
                markedFirst = Median(full);
        }
        dc.DeleteDC();
    }
    const double ratio = unmarked > 0 ? markedFirst / unmarked : 0;
    std::printf("screen at page %d with a redaction on page 1: %.2f ms, without: %.2f ms, %.2fx "
                "(goal: within 1.5x) %s\n",
                kTop + 1, markedFirst, unmarked, ratio, ratio <= 1.5 ? "met" : "missed");
    return 0;
}
