#pragma once
// The benchmarks' realistic corpus: the dictionary that ships with Plover (Debian package
// "plover", an open steno engine), written to RTF/CRE by Plover's own writer and grown to the
// size asked for (make_corpus.py beside this file). Made once per size into BENCH_CORPUS_DIR
// (default build/bench-corpus) and kept.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

constexpr int kPloverEntries = 147422;  // Plover's own dictionary, less two entries Windows-1252 cannot hold
inline const char* const kPloverDictionary = "/usr/share/plover/assets/main.json";

// The corpus file of n entries, or an empty path with the reason in why.
inline std::string PloverCorpus(int n, std::string& why) {
    struct stat st{};
    if (stat(kPloverDictionary, &st) != 0) {
        why = "Plover's dictionary is not installed (Debian package plover)";
        return {};
    }
    const char* dirEnv = std::getenv("BENCH_CORPUS_DIR");
    const std::string dir = dirEnv ? dirEnv : BENCH_CORPUS_DEFAULT_DIR;
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/plover-" + std::to_string(n) + ".rtf";
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    const std::string part = path + ".part";
    std::string python = "/usr/bin/python3", script = BENCH_MAKE_CORPUS, count = std::to_string(n), out = part;
    char* argv[] = {python.data(), script.data(), count.data(), out.data(), nullptr};
    std::printf("making the corpus of %d entries with Plover's writer: %s\n", n, path.c_str());
    std::fflush(stdout);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0 || rename(part.c_str(), path.c_str()) != 0) {
        unlink(part.c_str());
        why = "make_corpus.py could not write " + path;
        return {};
    }
    return path;
}

// The entries of an RTF/CRE file written one a line: outline (RTF form) and the rest of the line.
inline std::vector<std::pair<std::string, std::string>> CorpusEntries(const std::string& rtf) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string group = "{\\*\\cxs ";
    for (std::size_t at = rtf.find(group); at != std::string::npos; at = rtf.find(group, at)) {
        const std::size_t from = at + group.size(), close = rtf.find('}', from);
        if (close == std::string::npos) break;
        std::size_t end = rtf.find_first_of("\r\n", close);
        if (end == std::string::npos) end = rtf.size();
        out.emplace_back(rtf.substr(from, close - from), rtf.substr(close + 1, end - close - 1));
        at = close;
    }
    return out;
}

}  // namespace bench
