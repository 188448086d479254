// The lesson browser paging through a 300-page lesson (12 lines a page, each word a stroke with
// its links), a full 1280x1024 screen drawn at each page through the browser's own drawing path
// (line numbers, page rules, the caret's stroke, the text), at zoom 100, then with time stamps.
// Beside it a floor: the same visible lines drawn as one plain TextOut a line in the same font on
// the same context, in the same run. Prints the median time per page and the ratio; a frame is
// 16 ms. Most of a page's time is the lesson font's fixed-pitch drawing (each character placed
// at its pitch), which the floor's plain TextOut does not do.
//
// bench_lesson_browser [runs]
#include "HalvetteDoc.h"
#include "SampleLesson.h"
#include "TranscriptBrowserView.h"

#include "ui/printer.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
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

class CBenchBrowser : public CTranscriptBrowserView
{
public:
    explicit CBenchBrowser(CDocument* pDoc) { m_pDocument = pDoc; }
    ~CBenchBrowser() override { m_pDocument = nullptr; }
};

// The floor: every line that fits, as one TextOut of its visible text in the paragraph font.
int PlainLines(CDC* pDC, CTranscriptView& view, CTranscriptDoc& doc, const CRect& client)
{
    int lines = 0;
    CRect rc = client;
    pDC->DPtoLP(&rc);
    CTessFont font = doc.GetFont(0);
    view.ScaleFont(font);
    CFont* pOld = font.Select(pDC, 1);
    CDocPosition pos = view.m_posTop;
    int y = 0;
    const int x = view.ScaleNumber(720);
    while (y > rc.bottom) {
        const int h = view.GetScaledLineHeight(pos);
        if (h <= 0)
            break;
        y -= h;
        pDC->TextOut(x, y, doc.LineGetText(pos));
        ++lines;
        if (doc.MovePosDownLines(pos, 1) != 1)
            break;
    }
    pDC->SelectObject(pOld);
    return lines;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/bench_lesson_browser.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string registry = std::string(folder) + "/registry.reg";
    setenv("TESSALY_REGISTRY", registry.c_str(), 1);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    CBenchPrinter printer;
    CPrinterSourceScope printerScope(&printer);

    constexpr int kPages = 300, kLinesPerPage = 12;
    static const char* const kLines[] = {"Welcome to the first lesson", "Listen to the reading then write",
                                         "Each word has its strokes", "Write slowly and evenly"};
    std::vector<CString> paragraphs;
    for (int i = 0; i < kPages * kLinesPerPage; ++i)
        paragraphs.emplace_back(kLines[i % 4]);
    const CString path = CString(folder) + "/Bench Lesson.cvx";
    if (!WriteSampleLesson(path, paragraphs)) {
        std::fprintf(stderr, "the lesson could not be written\n");
        return 1;
    }
    CHalvetteDoc doc;
    doc.m_bAutoDelete = FALSE;
    if (!doc.OpenCorvanaStorage(path)) {
        std::fprintf(stderr, "the lesson could not be read\n");
        return 1;
    }
    // Pages of 12 lines, moved off the front of the one page the writer makes.
    for (int p = 0; p < kPages - 1; ++p) {
        doc.InsertBlankPage(p);
        while (doc.GetPageNumLines(p) < kLinesPerPage && doc.GetPageNumLines(p + 1) > 1)
            doc.PromoteLine(p + 1);
    }

    CBenchBrowser view(&doc);
    const CRect client(0, 0, 1280, 1024);
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    view.OnPrepareDC(&dc);
    std::printf("%d pages, %d lines; %dx%d image; median of %d runs\n", doc.GetNumPages(), doc.GetDocTotalLines(),
                client.Width(), client.Height(), runs);
    for (int stamps : {0, 1}) {
        view.SetShowTimestamps(stamps);
        std::vector<double> pages, floors;
        int shown = 0, floorShown = 0;
        for (int r = 0; r < runs; ++r) {
            auto t = Clock::now();
            for (int p = 0; p < doc.GetNumPages(); ++p) {
                view.m_posTop = view.m_posCaret = view.m_posSelStart = view.m_posSelEnd = CDocPosition(p, 0, 0);
                image.fill(Qt::white);
                view.DrawPage(&dc, client);
                int lines = 1;
                for (CDocPosition at = view.m_posTop; at.LineCmp(view.m_posBottom) < 0 && doc.MovePosDownLines(at, 1) == 1;)
                    ++lines;
                shown = std::max(shown, lines);
            }
            pages.push_back(Ms(t) / doc.GetNumPages());
            t = Clock::now();
            for (int p = 0; p < doc.GetNumPages(); ++p) {
                view.m_posTop = CDocPosition(p, 0, 0);
                image.fill(Qt::white);
                floorShown = std::max(floorShown, PlainLines(&dc, view, doc, client));
            }
            floors.push_back(Ms(t) / doc.GetNumPages());
        }
        const double page = Median(pages), floor = Median(floors);
        std::printf("  time stamps %s (up to %d lines, floor %d): %.2f ms a page (a frame is 16 ms), floor %.2f ms, "
                    "ratio %.1fx\n",
                    stamps ? "on " : "off", shown, floorShown, page, floor, page / floor);
    }
    dc.DeleteDC();
    if (const char* shot = std::getenv("BENCH_SHOT")) {
        // The page drawn last, as a picture (for a look at what was measured).
        QImage picture(client.Width(), client.Height(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        CDC pictureDC;
        pictureDC.AttachImage(&picture);
        view.OnPrepareDC(&pictureDC);
        view.m_posTop = CDocPosition(150, 0, 0);
        view.DrawPage(&pictureDC, client);
        pictureDC.DeleteDC();
        picture.save(shot);
    }
    doc.OnCloseDocument();
    return 0;
}
