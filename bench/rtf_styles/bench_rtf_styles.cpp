// Opens RTF files whose paragraphs each have a format of their own and no style name (every one
// becomes a new "RTF Style nnn"), and reports the time per paragraph beside two floors read in
// the same run: the time per paragraph of a 100-paragraph file of such formats, and that of a
// file of as many paragraphs that share one format. Linear work keeps both ratios near 1.
//
// usage: bench_rtf_styles [COUNT...]   (1000 10000 40000 by default)
#include "afx.h"
#include "model/TranscriptDoc.h"
#include "rtf/RtfParser.h"
#include "storage/RtfTranscriptClient.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CBenchDoc : public CTranscriptDoc
{
public:
    CBenchDoc()
    {
        m_bAutoDelete = FALSE;
        CTessFont font;
        AddFont(font);
        AddParaStyles();
        AddPageProp(CTessPageProp());
        CTessPage page;
        CTessString line;
        line.SetParagraph(1, 2);
        page.InsertLine(0, line);
        m_Pages.Add(page);
    }
};

// n paragraphs, 25 to a page, each with a left indent and a first-line indent no other paragraph
// has (or, bShared, all with the same ones, written with as many digits).
std::string UnnamedFormats(int n, bool bShared = false)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs24\n";
    for (int i = 0; i < n; ++i) {
        const int k = bShared ? 0 : i;
        rtf += std::string(i > 0 && i % 25 == 0 ? "\\page" : "") + "\\pard\\li" + std::to_string(20 * (k % 1000)) +
               "\\fi" + std::to_string(-(k / 1000)) + " Paragraph " + std::to_string(i) + " of the file.\\par\n";
    }
    return rtf + "}";
}

struct Run {
    double seconds = 0;
    int styles = 0;
};

Run Open(const std::string& rtf, int nRuns)
{
    Run best{1e30, 0};
    for (int r = 0; r < nRuns; ++r) {
        CBenchDoc doc;
        CMemFile f(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<UINT>(rtf.size()));
        const auto t0 = std::chrono::steady_clock::now();
        {
            CRtfTranscriptClient reader(&doc, 1);
            CRtfParser(f, &reader).Run(true);
        }
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        if (d.count() < best.seconds)
            best = {d.count(), doc.GetNumParaProps()};
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {1000, 10000, 40000};

    const int nFloor = 100;
    const Run floor = Open(UnnamedFormats(nFloor), 20);
    const double floorPer = floor.seconds / nFloor * 1e6;
    std::printf("%-28s %10.2f us per paragraph (floor), %d styles\n", "100 paragraphs", floorPer, floor.styles);
    for (const int n : counts) {
        const std::string rtf = UnnamedFormats(n);
        const int nRuns = n <= 10000 ? 3 : 1;
        const Run run = Open(rtf, nRuns);
        const Run shared = Open(UnnamedFormats(n, true), nRuns);
        const double per = run.seconds / n * 1e6;
        const double sharedPer = shared.seconds / n * 1e6;
        char label[64];
        std::snprintf(label, sizeof label, "%d paragraphs (%zu KB)", n, rtf.size() / 1024);
        std::printf("%-28s %10.2f us per paragraph   ratio to floor %.2f, %d styles, %.2f s\n", label, per,
                    per / floorPer, run.styles, run.seconds);
        std::printf("%-28s %10.2f us per paragraph   ratio of the formats to it %.2f\n", "  one shared format", sharedPer,
                    per / sharedPer);
    }
    return 0;
}
