// The transcript view's repaint after a typed character, on transcripts of 10,000 and 40,000
// pages (25 lines a page): a character typed into a line of the screen near the end of the
// transcript, then the screen (1280x1024, zoom 100) drawn again through the real drawing path.
// Each size twice: with a redaction (and a bird cage) on page 1, so that whether the screen starts
// inside a redaction depends on a command thousands of pages before it and on every page's
// commands after the change, and with none anywhere (the floor, in the same run). The typed
// character is taken out again between rounds, untimed. Goal: with the redaction within 1.5x
// of without it at each size. Prints the median of the rounds; a frame is 16 ms.
//
// bench_transcript_repaint [rounds]   (30 by default)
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

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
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

// Milliseconds of a typed character and the repaint after it, median of the rounds; the screen
// shows the pages from nTop on.
double TypeAndRepaint(int nPages, int nMarkedPage, int nTop, int nRounds, bool& bRedactedShown)
{
    CSampleTranscriptDoc doc(nPages, nMarkedPage);
    CSampleTranscriptView view(&doc);
    const CRect client(0, 0, 1280, 1024);
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    view.OnPrepareDC(&dc);
    view.m_posTop = CDocPosition(nTop, 0, 0);
    image.fill(Qt::white);
    view.PaintLines(&dc, client);  // the screen as it stood before the typing
    std::vector<double> times;
    const char* const typed = "abcdefghijklmnopqrstuvwxyz";
    for (int r = 0; r < nRounds; ++r)
    {
        CDocPosition at(nTop, 7, 12);
        image.fill(Qt::white);
        const auto t = Clock::now();
        doc.InsertChar(at, CTessChar(typed[r % 26], 0, 0));
        view.PaintLines(&dc, client);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        doc.DeleteChars(CDocPosition(nTop, 7, 12), 1, 0);
        // The line holding page 1's redaction, read now as a paint of that page would.
        CDocPosition inside(0, 3, 30);
        bRedactedShown = doc.IsPosRedacted(inside) != 0;
    }
    dc.DeleteDC();
    return Median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    CBenchPrinter printer;
    CPrinterSourceScope printerScope(&printer);

    for (int nPages : {10000, 40000})
    {
        const int nTop = nPages - 12;
        bool bPlain = false, bMarked = false;
        const double plain = TypeAndRepaint(nPages, -1, nTop, nRounds, bPlain);
        const double marked = TypeAndRepaint(nPages, 0, nTop, nRounds, bMarked);
        const double ratio = plain > 0 ? marked / plain : 0;
        const bool bMet = ratio <= 1.5 && bMarked && !bPlain;
        std::printf("%d pages, screen at page %d, a character typed then the screen drawn, median of %d rounds\n",
                    nPages, nTop + 1, nRounds);
        std::printf("  no redaction (floor)          %7.2f ms\n", plain);
        std::printf("  redaction on page 1           %7.2f ms   %.2fx (goal: within 1.5x) %s\n", marked, ratio,
                    bMet ? "met" : "missed");
        if (!bMarked || bPlain)
            std::printf("  the redaction on page 1 was not read right\n");
    }
    return 0;
}
