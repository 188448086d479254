// Scan speed of the RTF reader over a large dictionary-shaped RTF file, beside two floors
// measured in the same run: a raw read of the file and a trivial loop over its bytes.
//
// usage: bench_rtf_scan [FILE.rtf]   (without a file, make_dict_rtf.py writes a 40 MB one)
#include "afx.h"
#include "rtf/RtfControlWords.h"
#include "rtf/RtfParser.h"
#include "rtf/RtfScanner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Times four passes over one RTF file and prints each as MB/s, with the scanner and the parser
// also given as a ratio to the byte loop. The file is the one named on the command line, or one
// that a forked Python script writes into a temporary directory, deleted at the end. Each pass
// opens the file anew inside its timed function, so opening counts towards every figure. The
// parser pass reports to a client that only tallies what it is told, which keeps the client's own
// cost low.
constexpr UINT kChunk = 64 * 1024;

// Keeps the fastest run, since other load on the machine can only add time. With nRuns of 0 the
// result stays 1e30.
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

// The table built here is never resized afterwards, so the pointer from GetTransTbl() holds for as
// long as the client lives.
class CCountingClient : public CRtfParserClient {
public:
    CCountingClient()
        : m_table(RtfBuildTransTbl({
              {szRTFCW_par, 0, RTFKIND_SPECIALCHAR, 1},
              {szRTFCW_tab, 0, RTFKIND_SPECIALCHAR, 2},
              {szRTFCW_cxs, 0, RTFKIND_DESTINATION, 3},
              {szRTFCW_cxp, 0, RTFKIND_DESTINATION, 4},
              {szRTFCW_cxcomment, 0, RTFKIND_DESTINATION, 5},
              {szRTFCW_yr, 0, RTFKIND_PROPERTY, 6},
              {szRTFCW_mo, 0, RTFKIND_PROPERTY, 7},
              {szRTFCW_da, 0, RTFKIND_PROPERTY, 8},
          }))
    {
    }
    long PushState() override { ++m_nGroups; return 0; }
    // The entries figure main() prints is the number of these calls.
    long OutputSpecialChar(int) override { ++m_nEntries; return 0; }
    long OutputSpecialControl(int) override { return 0; }
    long OutputText(const char* psz, bool) override
    {
        m_nTextBytes += std::char_traits<char>::length(psz);
        return 0;
    }
    // Adds up the values instead of counting calls: values 5 and 12 leave 17.
    long OutputProperty(int, int v) override { m_nProps += v; return 0; }
    void SetDest(int n) override { m_nDest = n; }
    int GetDest() override { return m_nDest; }
    RTFTransTblEntry* GetTransTbl() override { return m_table.data(); }
    int GetTransTblEntries() override { return static_cast<int>(m_table.size()); }

    std::vector<RTFTransTblEntry> m_table;
    long long m_nGroups = 0, m_nEntries = 0, m_nTextBytes = 0, m_nProps = 0;
    int m_nDest = 0;
};

bool MakeFile(const std::string& path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // execl() takes variable arguments, so the end marker needs the cast to be passed as a
        // pointer.
        execl("/usr/bin/python3", "python3", RTF_SCAN_SCRIPT, path.c_str(), "40", static_cast<char*>(nullptr));
        // Reached only if execl() failed. _exit() skips the exit handlers and stdio buffers
        // inherited from the parent, which would otherwise run or be flushed twice.
        _exit(127);
    }
    int status = 0;
    // A failed fork() gives -1 and stops at the first test, before waitpid() could wait for any
    // child.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string path;
    std::string made;
    if (argc > 1) {
        path = argv[1];
    } else {
        // mkdtemp() writes the final name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/bench_rtf_scan_XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("mkdtemp");
            return 1;
        }
        made = tmpl;
        path = made + "/dict.rtf";
        std::printf("writing a dictionary-shaped RTF file with %s\n", RTF_SCAN_SCRIPT);
        if (!MakeFile(path)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }

    CFileStatus st;
    if (!CFile::GetStatus(path.c_str(), st) || st.m_size == 0) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const double mb = static_cast<double>(st.m_size) / (1024.0 * 1024.0);
    std::vector<BYTE> buf(kChunk);

    // Takes the byte loop's result and is tested after the report, so the optimiser can't drop the
    // counting as unused. The sum is never negative, so that test never prints.
    long long nSink = 0;
    const double tRead = BestSeconds(3, [&] {
        CFile f(path.c_str(), CFile::modeRead);
        while (f.Read(buf.data(), kChunk) > 0) {
        }
    });
    const double tLoop = BestSeconds(3, [&] {
        CFile f(path.c_str(), CFile::modeRead);
        UINT n;
        long long nBackslashes = 0;
        while ((n = f.Read(buf.data(), kChunk)) > 0)
            for (UINT i = 0; i < n; ++i)
                nBackslashes += buf[i] == '\\';
        nSink += nBackslashes;
    });
    long long nTokens = 0;
    const double tScan = BestSeconds(3, [&] {
        CFile f(path.c_str(), CFile::modeRead);
        CRtfScanner scanner(f);
        scanner.Start();
        // Reset in each run, so the printed count is that of one pass and not of three; the end
        // token is left out.
        nTokens = 0;
        while (scanner.GetToken(0)->GetType() != RTFTOKEN_END) {
            ++nTokens;
            scanner.ConsumeToken(0);
        }
        scanner.Stop();
    });
    // Carries the entry count out of the timed function, where each run starts with a new client
    // at zero.
    CCountingClient last;
    const double tParse = BestSeconds(3, [&] {
        CFile f(path.c_str(), CFile::modeRead);
        CCountingClient client;
        CRtfParser parser(f, &client);
        if (parser.Run(false) != 0)
            std::fprintf(stderr, "parse failed\n");
        last.m_nEntries = client.m_nEntries;
    });

    std::printf("file: %s, %.1f MB, %lld tokens, %lld entries\n", path.c_str(), mb, nTokens, last.m_nEntries);
    std::printf("%-30s %9.1f MB/s\n", "raw read (floor)", mb / tRead);
    std::printf("%-30s %9.1f MB/s\n", "byte loop over read (floor)", mb / tLoop);
    // Both passes cover the same bytes, so the ratio of times is the ratio of speeds: 0.02 s for
    // the loop and 0.10 s for the scanner give 0.20.
    std::printf("%-30s %9.1f MB/s   ratio to byte loop %.2f\n", "scanner (all tokens)", mb / tScan, tLoop / tScan);
    std::printf("%-30s %9.1f MB/s   ratio to byte loop %.2f\n", "parser + counting client", mb / tParse,
                tLoop / tParse);
    if (nSink == -1)
        std::printf("\n");

    // Set only when the file was generated here, so a file named by the user is kept. The file
    // goes first because rmdir() removes only empty directories.
    if (!made.empty()) {
        CFile::Remove(path.c_str());
        rmdir(made.c_str());
    }
    return 0;
}
