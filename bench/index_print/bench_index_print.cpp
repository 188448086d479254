// Print Lesson Index of a 500-page lesson (written by the suite's lesson writer from paragraphs
// of a 3,000-word vocabulary of Zipf frequencies, numbers and names among them, about 95,000
// words), through the view's real print job into a PDF: the index made, its pages counted and
// every page printed. Beside it a floor in the same run: a plain builder over the same words of
// the same lines (an ordered map of word to its pages and lines) that prints each word and its
// places in rows of two columns, in the same fonts, with QPainter into a QPdfWriter. The job is
// also timed on half the lesson, to show it grows with the words and no faster, and Print Lesson
// and Its Index is timed beside it. Prints the median of the rounds, each goal, and met or missed.
//
// bench_index_print [rounds] [pages]
#include "HalvetteDoc.h"
#include "SampleLesson.h"
#include "TranscriptBrowserView.h"

#include "afx/ui_service.h"
#include "storage/TranscriptIndexer.h"
#include "ui/printer.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a)
{
    return std::chrono::duration<double>(Clock::now() - a).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct CPdfPrinter : IPrinterSource
{
    CString strOutput;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Bench PDF printer";
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 600;
        out.sizePaper = CSize(5100, 6600);
        out.rectMargins = CRect(150, 150, 150, 150);
        out.strOutput = strOutput;
        return TRUE;
    }
};

class CBenchBrowser : public CTranscriptBrowserView
{
public:
    explicit CBenchBrowser(CDocument* pDoc) { m_pDocument = pDoc; }
    ~CBenchBrowser() override { m_pDocument = nullptr; }
};

// Paragraphs of a lesson: words drawn from a vocabulary by Zipf's law, a name or a figure now
// and then, sentences of 6 to 25 words.
std::vector<CString> Paragraphs(int nWords)
{
    std::mt19937 rng(92);
    const char* const syllables[] = {"ta", "ren", "mo", "li", "sha", "ver", "con", "ex", "pla", "dis",
                                     "tion", "ble", "ing", "ment", "ous", "er", "ly", "nal", "ward", "ist"};
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int s = 0; s < n; ++s)
            w += syllables[rng() % 20];
        vocabulary.push_back(w);
    }
    std::vector<double> weights;
    for (int i = 0; i < 3000; ++i)
        weights.push_back(1.0 / (i + 1));
    std::discrete_distribution<int> zipf(weights.begin(), weights.end());
    const char* const names[] = {"Smith", "Alvarez", "Okafor", "Lindqvist", "Marchetti", "Nakamura"};
    std::vector<CString> out;
    std::string paragraph;
    int inSentence = 0, sentence = 6 + static_cast<int>(rng() % 20);
    for (int i = 0; i < nWords; ++i) {
        std::string w;
        const unsigned r = rng() % 100;
        if (r < 2)
            w = names[rng() % 6];
        else if (r < 4)
            w = std::to_string(1990 + rng() % 35);
        else
            w = vocabulary[static_cast<size_t>(zipf(rng))];
        if (inSentence == 0)
            w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        paragraph += (paragraph.empty() ? "" : " ") + w;
        if (++inSentence == sentence) {
            paragraph += ".";
            inSentence = 0;
            sentence = 6 + static_cast<int>(rng() % 20);
            if (rng() % 3 == 0) {
                out.emplace_back(paragraph.c_str());
                paragraph.clear();
            }
        }
    }
    if (!paragraph.empty())
        out.emplace_back(paragraph.c_str());
    return out;
}

// The index job as the user runs it: the view's print of kind 2 (the index) or 8 (the lesson
// and its index) into a PDF.
double PrintIndex(CTranscriptDoc& doc, CScriptedUI& ui, int& nSheets, int nKind = 2)
{
    CBenchBrowser view(&doc);
    view.m_pIndexer->SetDocument(&doc);
    view.m_nPrintKind = nKind;
    CPrintDialogRequest all;
    all.dwFlags = PD_ALLPAGES;
    ui.QueuePrint(all);
    const auto t = Clock::now();
    view.OnFilePrint();
    const double s = Seconds(t);
    nSheets = view.m_nJobPages;
    return s;
}

// The floor: the same words into an ordered map, their rows printed with QPainter.
double PlainIndex(CTranscriptDoc& doc, const QString& pdf, int& nSheets)
{
    const auto t = Clock::now();
    std::map<std::string, std::string> index;
    for (int p = 0; p < doc.GetNumPages(); ++p) {
        const std::string label = doc.GetPrintPageNumber(p).str();
        for (int l = 0; l < doc.GetPageNumLines(p); ++l) {
            const std::string text = doc.LineGetText(CDocPosition(p, l, 0)).str() + " ";
            std::string word, last;
            for (char c : text) {
                if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'' || c == '-') {
                    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    continue;
                }
                if (word.size() > 2 && word.find_first_of("0123456789") == std::string::npos && word != last)
                    index[word] += "(" + label + ":" + std::to_string(l + 1) + ")";
                last = word;
                word.clear();
            }
        }
    }
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setResolution(600);
    QPainter painter(&writer);
    QFont bold("Courier New"), plain("Courier New");
    bold.setPointSize(12);
    bold.setBold(true);
    plain.setPointSize(12);
    const QFontMetrics fmBold(bold, &writer), fmPlain(plain, &writer);
    const int lineH = fmBold.height();
    const int colW = (writer.width() - 600) / 2, textW = colW - 250;
    const int rows = (writer.height() - 1200) / lineH;
    int col = 0, row = 0;
    nSheets = 1;
    const auto nextRow = [&] {
        if (++row < rows)
            return;
        row = 0;
        if (++col < 2)
            return;
        col = 0;
        writer.newPage();
        ++nSheets;
    };
    for (const auto& [word, places] : index) {
        const int x0 = 300 + col * colW;
        painter.setFont(bold);
        painter.drawText(x0, 600 + (row + 1) * lineH, QString::fromStdString(word));
        int x = fmBold.horizontalAdvance(QString::fromStdString(word)) + 100;
        painter.setFont(plain);
        std::size_t at = 0;
        while (at < places.size()) {
            std::size_t end = at, w = 0;
            while (end < places.size()) {
                const std::size_t close = places.find(')', end) + 1;
                const int pw = fmPlain.horizontalAdvance(QString::fromStdString(places.substr(end, close - end)));
                if (x + static_cast<int>(w) + pw > textW && end > at)
                    break;
                w += static_cast<std::size_t>(pw);
                end = close;
            }
            painter.drawText(300 + col * colW + x, 600 + (row + 1) * lineH,
                             QString::fromStdString(places.substr(at, end - at)));
            at = end;
            x = 0;
            nextRow();
        }
    }
    painter.end();
    return Seconds(t);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/bench_index_print.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string registry = std::string(folder) + "/registry.reg";
    setenv("TESSALY_REGISTRY", registry.c_str(), 1);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int nWantedPages = argc > 2 ? std::max(10, std::atoi(argv[2])) : 500;
    CPdfPrinter printer;
    printer.strOutput = CString(folder) + "/index.pdf";
    CPrinterSourceScope printerScope(&printer);
    CScriptedUI ui;
    CUIScope uiScope(&ui);

    // A lesson of the pages asked for, and one of half as many words.
    struct Lesson
    {
        CHalvetteDoc doc;
        long nWords = 0;
    };
    const auto write = [&](int nWords, const char* name, Lesson& lesson) {
        const CString path = CString(folder) + "/" + name;
        const std::vector<CString> paragraphs = Paragraphs(nWords);
        if (!WriteSampleLesson(path, paragraphs) || !lesson.doc.OpenCorvanaStorage(path))
            return false;
        lesson.doc.m_bAutoDelete = FALSE;
        lesson.nWords = nWords;
        return true;
    };
    // About 190 words a page of 25 lines.
    Lesson full, half;
    if (!write(nWantedPages * 190, "Full.cvx", full) || !write(nWantedPages * 95, "Half.cvx", half)) {
        std::fprintf(stderr, "the lessons could not be written\n");
        return 1;
    }
    std::printf("lesson of %d pages, %ld words (and one of %d pages, %ld words); median of %d rounds\n",
                full.doc.GetNumPages(), full.nWords, half.doc.GetNumPages(), half.nWords, rounds);

    std::vector<double> job, jobHalf, plain, both;
    int nSheets = 0, nHalfSheets = 0, nPlainSheets = 0, nBothSheets = 0;
    for (int r = 0; r < rounds; ++r) {
        job.push_back(PrintIndex(full.doc, ui, nSheets));
        jobHalf.push_back(PrintIndex(half.doc, ui, nHalfSheets));
        plain.push_back(PlainIndex(full.doc, QString(folder) + "/plain.pdf", nPlainSheets));
        both.push_back(PrintIndex(full.doc, ui, nBothSheets, 8));
    }
    if (!ui.Messages().empty())
        std::printf("  the job said: %s\n", ui.Messages().front().text.GetString());
    const double tJob = Median(job), tHalf = Median(jobHalf), tPlain = Median(plain);
    std::printf("  Print Lesson Index: %.3f s for %d sheets; floor (plain map and QPainter): %.3f s for %d sheets\n",
                tJob, nSheets, tPlain, nPlainSheets);
    std::printf("  Print Lesson and Its Index (no goal): %.3f s for %d sheets\n", Median(both), nBothSheets);
    const double ratio = tPlain > 0 ? tJob / tPlain : 0;
    std::printf("  goal: within 3x of the floor: %.2fx, %s\n", ratio, ratio <= 3.0 ? "met" : "missed");
    const double growth = tHalf > 0 ? tJob / tHalf : 0;
    std::printf("  goal: linear in the words (twice the words at most 2.5x the time): %.2fx (%.3f s for half), %s\n",
                growth, tHalf, growth <= 2.5 ? "met" : "missed");
    full.doc.OnCloseDocument();
    half.doc.OnCloseDocument();
    return 0;
}
