// Saves a day of testimony (1,000 pages of 25 lines, both stroke tracks with one stroke per
// word) as a transcript compound file and opens it again, and reports both times beside a floor
// measured in the same run: the file's own bytes written with the same atomic replace (temporary
// file, fsync, rename) and read back whole.
#include "model/TranscriptDoc.h"

#include "afxwin.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPageLines = 25;

class CBenchDoc : public CTranscriptDoc {
public:
    // The documents here are local variables, so they must not delete themselves.
    CBenchDoc() { m_bAutoDelete = FALSE; }

    // nPages pages of question and answer text; one stroke of each track per word.
    void Fill(int nPages) {
        // This table and the next run in parallel: one index picks a word and its stroke. Both
        // hold 16 entries, the range of the draw below, so an entry added to one needs a partner
        // in the other and a new modulus.
        const char* const words[] = {"the", "witness", "said", "that", "court", "objection", "exhibit",
                                     "record", "counsel", "a", "I", "in", "of", "yes", "no", "sustained"};
        const char* const strokes[] = {"-T", "WEUTS", "SED", "THA", "KOURT", "OBGS", "EBGS",
                                       "RORD", "KOUPBL", "AEU", "EU", "TPH", "-F", "KWRES", "TPHO", "SUS"};
        // A fixed seed gives the same pages for the same nPages, so runs of the program can be
        // compared.
        std::mt19937 rng(36);
        AddParaStyles();
        CTessFont font;
        AddFont(font);
        LONG stamp = 1700000000;
        for (int p = 0; p < nPages; ++p) {
            CTessPage page;
            for (int l = 0; l < kPageLines; ++l) {
                CTessString line;
                if (l % 4 == 0) line.SetParagraph(1, static_cast<short>(l % 8 == 0 ? 1 : 2));
                // The length is tested before each word, so a line ends on a whole word and may
                // run past 56.
                while (line.GetTextLength() < 56) {
                    const unsigned w = rng() % 16;
                    CStroke stroke{CString(strokes[w]), 0};
                    // The integer division lets three strokes in a row share a second. 1700000000
                    // / 3 is 566666666 with remainder 2, so the first stroke has that second to
                    // itself and the next three get 566666667.
                    stroke.SetTimeStamp(CTime32(stamp++ / 3));
                    CDocTranInfo info(stroke, CTranFlags(0));
                    // Taken before either Add, so the size is the index this stroke is about to
                    // get. The two tracks grow in step, which makes one number right for both: the
                    // first stroke gets 0 in each.
                    info.SetRawStenoRef(static_cast<int>(m_StenoInfo.GetSize()));
                    CDocTranInfo raw = info;
                    // The copy brought along the reference just set on info; it is reset here, and
                    // the raw entry points back through its steno link instead.
                    raw.SetRawStenoRef(-1);
                    raw.SetStenoLink(static_cast<int>(m_StenoInfo.GetSize()));
                    raw.SetState(CDocTranInfo::StateTranslated);
                    m_StenoInfo.Add(info);
                    m_RawStenoInfo.Add(raw);
                    // By now the stroke has been added, so its index is the size less one. Bit 24
                    // is set above it, which keeps the two apart while indexes stay below
                    // 16,777,216: stroke 5 gives 16,777,221. The command goes in ahead of the
                    // letters of its word.
                    line.AppendCommand('S', static_cast<long>(m_StenoInfo.GetSize() - 1) | (1L << 24));
                    for (const char* c = words[w]; *c; ++c) line.Append(CTessChar(*c, 0, 0));
                    line.Append(CTessChar(' ', 0, 0));
                }
                page.InsertLine(page.GetNumLines(), line);
            }
            m_Pages.Add(page);
        }
    }
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// CPU time of this thread: a busy machine's scheduling stalls do not count in it.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    const int nPages = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    char dirTemplate[] = "/tmp/bench_trn_XXXXXX";
    // mkdtemp fills in the X's in place and returns the same array, so the template must be
    // writable and live as long as dir is used.
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) return 1;
    const std::string path = std::string(dir) + "/day.trn";
    const std::string copy = std::string(dir) + "/copy.bin";

    CBenchDoc doc;
    doc.Fill(nPages);

    // Each figure starts far above any real time, so the first run replaces it and std::min then
    // keeps the fastest.
    double save = 1e9, open = 1e9, floorWrite = 1e9, floorRead = 1e9;
    double saveCpu = 1e9, openCpu = 1e9, floorWriteCpu = 1e9, floorReadCpu = 1e9;
    // Declared outside the loop because the report needs the file's size after the last run.
    std::vector<BYTE> bytes;
    int pagesBack = 0, strokesBack = 0;
    for (int run = 0; run < 3; ++run) {
        auto t0 = Clock::now();
        double c0 = ThreadSeconds();
        if (!doc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr)) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        save = std::min(save, Seconds(t0, Clock::now()));
        saveCpu = std::min(saveCpu, ThreadSeconds() - c0);

        // A new document for each run, built before the clock starts, so the open fills an empty
        // one and its construction is not timed.
        CBenchDoc back;
        t0 = Clock::now();
        c0 = ThreadSeconds();
        if (!back.OpenRegularStorage(path.c_str())) {
            std::fprintf(stderr, "the open failed\n");
            return 1;
        }
        open = std::min(open, Seconds(t0, Clock::now()));
        openCpu = std::min(openCpu, ThreadSeconds() - c0);
        // Copied out because back is destroyed at the end of the run; the check after the loop
        // therefore sees the last run's counts.
        pagesBack = back.GetNumPages();
        strokesBack = back.GetNumStrokes();

        // Floor: the same bytes through the same atomic replace, and read back whole.
        AfxReadWholeFile(path.c_str(), bytes);
        // The clock starts only after the saved file has been read into bytes, so the floor times
        // the write alone.
        t0 = Clock::now();
        c0 = ThreadSeconds();
        if (!AfxWriteFileAtomic(copy.c_str(), bytes.data(), bytes.size())) return 1;
        floorWrite = std::min(floorWrite, Seconds(t0, Clock::now()));
        floorWriteCpu = std::min(floorWriteCpu, ThreadSeconds() - c0);
        std::vector<BYTE> again;
        t0 = Clock::now();
        c0 = ThreadSeconds();
        AfxReadWholeFile(copy.c_str(), again);
        floorRead = std::min(floorRead, Seconds(t0, Clock::now()));
        floorReadCpu = std::min(floorReadCpu, ThreadSeconds() - c0);
    }
    // Compares the counts of pages and strokes, not their contents.
    if (pagesBack != nPages || strokesBack != doc.GetNumStrokes()) {
        std::fprintf(stderr, "the file did not read back whole\n");
        return 1;
    }
    // rmdir removes only an empty directory, so both files go first.
    unlink(path.c_str());
    unlink(copy.c_str());
    rmdir(dir);

    std::printf("transcript               %d pages, %d lines, %d strokes in each track, file %.1f MB\n", nPages,
                nPages * kPageLines, doc.GetNumStrokes(), static_cast<double>(bytes.size()) / 1e6);
    std::printf("save (best of 3)         %.3f s   floor (atomic write of the bytes) %.3f s   ratio %.1fx\n", save,
                floorWrite, save / floorWrite);
    std::printf("open (best of 3)         %.3f s   floor (read of the bytes)         %.3f s   ratio %.1fx\n", open,
                floorRead, open / floorRead);
    // Time spent waiting for the disk in fsync counts in the elapsed figures above but not in
    // these, so a large gap between the two points to waiting rather than work.
    std::printf("save, this thread's CPU  %.3f s   floor %.3f s\n", saveCpu, floorWriteCpu);
    std::printf("open, this thread's CPU  %.3f s   floor %.3f s\n", openCpu, floorReadCpu);
    return 0;
}
