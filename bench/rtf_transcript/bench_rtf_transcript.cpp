// Writes a 1,000-page transcript as RTF/CRE and reads it back into a new document, beside the
// raw scan rate of the same bytes (scanner alone) measured in the same run.
//
// usage: bench_rtf_transcript [PAGES]   (1000 by default)
#include "afx.h"
#include "model/TranscriptDoc.h"
#include "rtf/RtfParser.h"
#include "rtf/RtfScanner.h"
#include "storage/RtfExportTranscript.h"
#include "storage/RtfTranscriptClient.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Fills a document with made-up testimony, then times writing it to memory as RTF/CRE and three
// ways of going through the bytes that came out: tokens alone, the parser with a client that
// ignores everything, and a full read into a new document. The write has to come first, as the
// other passes take its output as their input. Each figure is the fastest of three runs, and the
// ratios to the scan show how much the parser and then the document building add.
double BestSeconds(int nRuns, const std::function<void()>& fn)
{
    double best = 1e30;
    for (int i = 0; i < nRuns; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

class CBenchDoc : public CTranscriptDoc
{
public:
    // These documents are local variables, so their scope ends their life and they must not delete
    // themselves.
    CBenchDoc() { m_bAutoDelete = FALSE; }

    // A new transcript: one font, the built-in styles, one page style, one empty line.
    void MakeNew()
    {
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

    // Pages of 25 question and answer lines, each word a translation with its stroke.
    void Fill(int nPages)
    {
        // MakeNew() supplies the font, styles and page style; its one starting page is then
        // dropped so that the document ends up with exactly nPages pages.
        MakeNew();
        m_Pages.RemoveAll();
        static const char* const words[][2] = {
            {"the", "-T"}, {"witness", "WEUT"}, {"said", "SED"}, {"that", "THA"}, {"he", "E"},
            {"was", "WAS"}, {"there", "THR"}, {"on", "OPB"}, {"Tuesday", "TAOUZ"}, {"morning.", "PHORPBG"},
        };
        CTime32 t(2003, 4, 5, 9, 0, 0, -1);
        // Index of the next stroke in m_StenoInfo, running on across lines and pages. It starts at
        // 0, so Fill() needs a document that has no strokes yet.
        int nStroke = 0;
        for (int p = 0; p < nPages; ++p) {
            CTessPage page;
            for (int l = 0; l < 25; ++l) {
                const bool bQuestion = l % 2 == 0;
                CTessString line(bQuestion ? "Q.>" : "A.>", 0);
                line.SetParagraph(1, bQuestion ? 3 : 0);
                for (int w = 0; w < 10; ++w) {
                    const auto& word = words[(p + l + w) % 10];
                    CString text(word[0]);
                    if (w > 0)
                        text = " " + text;
                    line.Append(CTessString(text, 0));
                    CStroke stroke(CString(word[1]), 0);
                    stroke.SetTimeStamp(t);
                    // Steps after words 0, 3, 6 and 9, once the stroke is stamped. Word 0 has a
                    // time to itself, words 1 to 3 share the next, and a line moves the clock on
                    // by 4.
                    if (w % 3 == 0)
                        t += 1;
                    m_StenoInfo.Add(CDocTranInfo(stroke, CTranFlags(0)));
                    // Links the word just appended to the stroke just added; the two must advance
                    // together or words would point at the wrong strokes.
                    line.AppendStenoLink(nStroke++, 1);
                }
                line.Append(CTessChar('<', 0));
                page.InsertLine(page.GetNumLines(), line);
            }
            page.SetPageBreak(p > 0);
            m_Pages.Add(page);
        }
    }
};

// Has no control word table and discards all output, so its time beyond the scan is the parser's
// own work.
class CScanClient : public CRtfParserClient
{
public:
    long OutputSpecialChar(int) override { return 0; }
    long OutputSpecialControl(int) override { return 0; }
    long OutputText(const char*, bool) override { return 0; }
    long OutputProperty(int, int) override { return 0; }
    void SetDest(int) override {}
    int GetDest() override { return 0; }
    RTFTransTblEntry* GetTransTbl() override { return nullptr; }
    int GetTransTblEntries() override { return 0; }
};

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and becomes 1 page.
    const int nPages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    CBenchDoc src;
    src.Fill(nPages);

    CMemFile out;
    const double tWrite = BestSeconds(3, [&] {
        // Empties and rewinds the file so that every run writes one whole transcript from the
        // start.
        out.SetLength(0);
        out.Seek(0, CFile::begin);
        CArchive ar(&out, CArchive::store);
        CRtfExportTranscript writer(&src);
        writer.Archive(ar, 1);
        // Closing flushes what the archive still buffers, so that work is timed and the bytes are
        // complete when they are taken below.
        ar.Close();
    });
    const std::vector<BYTE> bytes = out.Data();
    const double mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);

    long long nTokens = 0;
    const double tScan = BestSeconds(3, [&] {
        CMemFile f(bytes);
        CRtfScanner scanner(f);
        scanner.Start();
        nTokens = 0;
        while (scanner.GetToken(0)->GetType() != RTFTOKEN_END) {
            ++nTokens;
            scanner.ConsumeToken(0);
        }
        scanner.Stop();
    });
    const double tParse = BestSeconds(3, [&] {
        CMemFile f(bytes);
        CScanClient client;
        CRtfParser(f, &client).Run(false);
    });
    int nLines = 0, nStrokes = 0;
    const double tRead = BestSeconds(3, [&] {
        CBenchDoc dst;
        // Setting up the empty document is part of the timed read, as is the line count below.
        dst.MakeNew();
        CMemFile f(bytes);
        {
            // The inner block destroys the reader before the document is counted.
            CRtfTranscriptClient reader(&dst, 1);
            CRtfParser(f, &reader).Run(true);
        }
        nLines = 0;
        for (int p = 0; p < dst.GetNumPages(); ++p)
            nLines += dst.GetPageNumLines(p);
        nStrokes = dst.GetNumStrokes();
    });

    // Gives the source's strokes beside those read back, so a loss would show. The default 1000
    // pages hold 25,000 lines and 250,000 strokes.
    std::printf("%d pages, %d strokes: %.1f MB of RTF/CRE, %lld tokens; read back %d lines, %d strokes\n", nPages,
                src.GetNumStrokes(), mb, nTokens, nLines, nStrokes);
    std::printf("%-34s %9.1f MB/s (floor)\n", "raw RTF scan (scanner alone)", mb / tScan);
    // A ratio of 0.50 means the pass took twice as long as the scan.
    std::printf("%-34s %9.1f MB/s   ratio to scan %.2f\n", "parser with an empty client", mb / tParse, tScan / tParse);
    std::printf("%-34s %9.1f MB/s   ratio to scan %.2f\n", "write (RTF/CRE writer)", mb / tWrite, tScan / tWrite);
    std::printf("%-34s %9.1f MB/s   ratio to scan %.2f\n", "read (transcript reader)", mb / tRead, tScan / tRead);
    return 0;
}
