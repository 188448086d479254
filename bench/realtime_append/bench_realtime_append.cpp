// Appends a captioner's long day to a transcript, 1,000,000 strokes, stroke by stroke as a
// translator feeds it (both stroke tracks, the source link, the text, the steno link, the view
// hints, the new lines and pages), at the end of a document that already holds 2,000 pages, and
// reports strokes per second, the median and the worst single append beside a floor: the same
// characters appended to a plain array of lines. Goal: no single append over 2 ms. Then the cost
// of adding a page at page 10 and at page 10,000, beside the same growth of an array of plain
// pages. Goal: within 2x of each other.
#include "model/TranscriptDoc.h"

#include "afxwin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Lines break where a view would break them; pages hold 25 lines.
constexpr int kLineWidth = 64;
constexpr int kPageLines = 25;

struct Word {
    CSteno steno;
    CString text;
};

std::vector<Word> MakeSession(int nStrokes) {
    const char* const entries[][2] = {
        {"-T", "the"},       {"WEUTS/-PBS", "witness"}, {"SED", "said"},     {"THA", "that"},
        {"KOURT", "court"},  {"KWRAOUPBLG", "judge"},    {"OBGS", "objection"}, {"EBGS/HEUBT", "exhibit"},
        {"RORD", "record"},  {"KOUPBL", "counsel"},     {"A", "a"},        {"EU", "I"},
        {"TPH", "in"},       {"-F", "of"},              {"KWRES", "yes"},  {"TPHO", "no"},
    };
    std::mt19937 rng(11);
    std::vector<Word> out;
    int strokes = 0;
    while (strokes < nStrokes) {
        const auto& e = entries[rng() % (sizeof entries / sizeof *entries)];
        Word w{CSteno(CString(e[0]), 0), CString(" ") + e[1]};
        if (strokes + w.steno.GetStrokeCount() > nStrokes) w = Word{CSteno(CString("A"), 0), " a"};
        strokes += w.steno.GetStrokeCount();
        out.push_back(w);
    }
    return out;
}

// A view that does what a view's hint handler costs at least: it counts.
class CCountingView : public CView {
public:
    long hints = 0;
    void OnUpdate(CView*, LPARAM, CObject*) override { ++hints; }
};

class CBenchDoc : public CTranscriptDoc {
public:
    // nFullPages pages of testimony in front of the page the session starts on.
    explicit CBenchDoc(int nFullPages = 0) {
        m_bAutoDelete = FALSE;
        AddParaStyles();
        CTessPage full;
        for (int l = 0; l < kPageLines; ++l) {
            CTessString line(std::string(kLineWidth, 'w').c_str(), 0);
            line.SetParaPropID(2);
            full.InsertLine(l, line);
        }
        for (int p = 0; p < nFullPages; ++p) m_Pages.Add(full);
        CTessPage page;
        CTessString line;
        line.SetParagraph(1, 2);
        page.InsertLine(0, line);
        m_Pages.Add(page);
    }
    void TrimPageArray() { m_Pages.FreeExtra(); }
    // The layout a view makes after the hint: a new line (and page) once the last line is full.
    void BreakLine() {
        CTessPage& last = m_Pages[m_Pages.GetSize() - 1];
        if (last.GetLine(last.GetNumLines() - 1).GetTextLength() < kLineWidth) return;
        CTessString line;
        line.SetParaPropID(2);
        if (last.GetNumLines() >= kPageLines) {
            CTessPage page;
            page.InsertLine(0, line);
            m_Pages.Add(page);
        } else {
            last.InsertLine(last.GetNumLines(), line);
        }
    }
};

struct Figures {
    double seconds = 0;
    std::vector<double> perStroke;  // microseconds, one per stroke
    std::vector<double> cpuPerStroke;  // the same in this thread's CPU time
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// CPU time of this thread: a busy machine's scheduling stalls do not count in it.
double ThreadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

double Micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

constexpr int kStartPages = 2000;

// A page added at the end of a document of nPages pages: the median of 201 pages added one after
// another, in microseconds (a first add after building the document is not a steady cost).
double g_lastWorst = 0;  // the worst of the last PageGrowth or PlainGrowth

double PageGrowth(int nPages) {
    std::vector<double> tries;
    CBenchDoc doc(nPages - 1);
    doc.TrimPageArray();
    for (int t = 0; t < 201; ++t) {
        const auto a = Clock::now();
        doc.InsertBlankPage(doc.GetNumPages());
        tries.push_back(Micros(a, Clock::now()));
    }
    g_lastWorst = *std::max_element(tries.begin(), tries.end());
    return Median(tries);
}

// The floor: the same growth of a full array of plain pages of the same size, each a vector of
// lines.
struct PlainPage {
    std::vector<std::string> lines;
    char pad[sizeof(CTessPage) > sizeof(std::vector<std::string>) ? sizeof(CTessPage) - sizeof(std::vector<std::string>) : 1]{};
};

double PlainGrowth(int nPages) {
    std::vector<double> tries;
    std::vector<PlainPage> v(static_cast<std::size_t>(nPages));
    for (PlainPage& page : v) page.lines.assign(kPageLines, std::string(kLineWidth, 'w'));
    v.shrink_to_fit();
    for (int t = 0; t < 201; ++t) {
        const auto a = Clock::now();
        v.emplace_back();
        tries.push_back(Micros(a, Clock::now()));
    }
    g_lastWorst = *std::max_element(tries.begin(), tries.end());
    return Median(tries);
}

}  // namespace

int main(int argc, char** argv) {
    const int nStrokes = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const std::vector<Word> session = MakeSession(nStrokes);

    // Floor: the same characters appended to a plain array of lines, broken at the same width.
    Figures floor;
    {
        std::vector<std::string> lines(1);
        const auto t0 = Clock::now();
        for (const Word& w : session) {
            const auto a = Clock::now();
            lines.back() += w.text.GetString();
            const auto b = Clock::now();
            for (int i = 0; i < w.steno.GetStrokeCount(); ++i) floor.perStroke.push_back(Micros(a, b) / w.steno.GetStrokeCount());
            if (static_cast<int>(lines.back().size()) >= kLineWidth) lines.emplace_back();
        }
        floor.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }

    CBenchDoc doc(kStartPages - 1);
    CCountingView view;
    doc.AddView(&view);
    doc.SetIsRealtime(1);  // a hint for every text appended
    Figures model;
    // The figures' own arrays never grow during the session (a growth would be timed with it).
    model.perStroke.reserve(static_cast<std::size_t>(nStrokes));
    model.cpuPerStroke.reserve(static_cast<std::size_t>(nStrokes));
    double layout = 0, worstGrowth = 0;
    {
        const auto t0 = Clock::now();
        LONG stamp = 1700000000;
        for (const Word& w : session) {
            const int count = w.steno.GetStrokeCount();
            for (int i = 0; i < count; ++i) {
                CStroke stroke = w.steno[i];
                stroke.SetTimeStamp(CTime32(stamp++ / 10));
                const double c0 = ThreadMicros();
                const auto a = Clock::now();
                doc.AppendStroke(stroke, doc.GetNumRawStrokes());
                doc.AppendRawStroke(stroke, doc.GetNumStrokes() - 1);
                if (i == count - 1) {
                    doc.AppendTranSourceLink(count);
                    CString text = w.text;
                    doc.AppendText(text, 0);
                    CSteno steno = w.steno;
                    doc.AppendStenoInfo(steno, CTranFlags(0));
                    // The new line or page the text asks for belongs to this append.
                    const int pages = doc.GetNumPages();
                    const auto l0 = Clock::now();
                    doc.BreakLine();
                    const auto l1 = Clock::now();
                    layout += std::chrono::duration<double>(l1 - l0).count();
                    if (doc.GetNumPages() != pages) worstGrowth = std::max(worstGrowth, Micros(l0, l1));
                }
                model.perStroke.push_back(Micros(a, Clock::now()));
                model.cpuPerStroke.push_back(ThreadMicros() - c0);
            }
        }
        model.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    doc.RemoveView(&view);

    // Every link still finds its stroke's text at the end of the session.
    const CDocPosition last = doc.FindStenoLink(doc.GetNumStrokes() - 1);
    if (last.Col() < 0 || doc.GetNumStrokes() != nStrokes) {
        std::fprintf(stderr, "the appended session is not linked\n");
        return 1;
    }

    const auto slice = [](const std::vector<double>& v, std::size_t from, std::size_t n) {
        return std::vector<double>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
    };
    const std::size_t n = model.perStroke.size();
    const auto first1k = slice(model.perStroke, 0, 1000), last1k = slice(model.perStroke, n - 1000, 1000);
    const auto ffirst1k = slice(floor.perStroke, 0, 1000), flast1k = slice(floor.perStroke, n - 1000, 1000);
    const auto worstAt = std::max_element(model.perStroke.begin(), model.perStroke.end());
    const double worst = *worstAt;
    const auto worstCpuAt = std::max_element(model.cpuPerStroke.begin(), model.cpuPerStroke.end());

    std::printf("strokes                  %zu (%zu translations, %d pages, %ld hints)\n", n, session.size(),
                doc.GetNumPages(), view.hints);
    std::printf("document append          %.0f strokes/s (%.3f s, new lines and pages %.3f s of it)\n",
                n / model.seconds, model.seconds, layout);
    std::printf("plain line array floor   %.0f strokes/s (%.3f s)\n", n / floor.seconds, floor.seconds);
    std::printf("ratio append/floor       %.1fx slower\n", model.seconds / floor.seconds);
    std::printf("median single append     %.2f us (floor %.3f us)\n", Median(model.perStroke), Median(floor.perStroke));
    std::printf("worst single append      %.1f us wall at stroke %ld, hint and page growth included (budget 1000 us)\n",
                worst, static_cast<long>(worstAt - model.perStroke.begin()));
    std::printf("worst page added         %.1f us (pages from %d to %d)\n", worstGrowth, kStartPages, doc.GetNumPages());
    std::printf("worst single append CPU  %.1f us at stroke %ld (this thread's CPU time, no scheduling stalls)\n",
                *worstCpuAt, static_cast<long>(worstCpuAt - model.cpuPerStroke.begin()));
    std::printf("99.9th / 99.99th pct     %.1f / %.1f us wall, %.1f / %.1f us CPU\n", Percentile(model.perStroke, 0.999),
                Percentile(model.perStroke, 0.9999), Percentile(model.cpuPerStroke, 0.999),
                Percentile(model.cpuPerStroke, 0.9999));
    std::printf("first 1000 strokes       median %.2f us, worst %.1f us (floor median %.3f us)\n", Median(first1k),
                *std::max_element(first1k.begin(), first1k.end()), Median(ffirst1k));
    std::printf("last 1000 strokes        median %.2f us, worst %.1f us (floor median %.3f us)\n", Median(last1k),
                *std::max_element(last1k.begin(), last1k.end()), Median(flast1k));
    std::printf("growth last/first        %.2fx (median)\n", Median(last1k) / Median(first1k));

    std::printf("worst single append      %.1f us wall, %.1f us CPU (goal: under 2000 us) %s\n", worst, *worstCpuAt,
                worst < 2000 ? "met" : (*worstCpuAt < 2000 ? "missed on the wall clock only (a busy machine)" : "missed"));

    // Page growth: a page added to a document of 10 and of 10,000 pages (its page array full).
    constexpr int kFarPages = 10000;
    const double g10 = PageGrowth(10), w10 = g_lastWorst, gFar = PageGrowth(kFarPages), wFar = g_lastWorst;
    const double f10 = PlainGrowth(10), fw10 = g_lastWorst, fFar = PlainGrowth(kFarPages), fwFar = g_lastWorst;
    std::printf("page added at page 10     median %.2f us, worst %.2f us (floor: array of plain pages %.2f, worst %.2f us)\n",
                g10, w10, f10, fw10);
    std::printf("page added at page %d median %.2f us, worst %.2f us (floor: array of plain pages %.2f, worst %.2f us)\n",
                kFarPages, gFar, wFar, fFar, fwFar);
    const double ratio = g10 > 0 ? gFar / g10 : 0;
    std::printf("page added %d/10       %.2fx (floor %.1fx) (goal: within 2x) %s\n", kFarPages, ratio, f10 > 0 ? fFar / f10 : 0,
                ratio <= 2.0 ? "met" : "missed");
    return 0;
}
