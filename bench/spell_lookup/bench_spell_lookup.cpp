// Looks up a word list through the suite's spelling look-up (the shared look-up session used
// without a live checker, and a live checker's session) and reports the time per word beside a
// plain hunspell spell() call on the same words with the same dictionary, as a ratio.
#include "settings/TessalyData.h"
#include "spell/SpellChecker.h"

#include "afx/codepage.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAff = "/usr/share/hunspell/en_US.aff";
constexpr const char* kDic = "/usr/share/hunspell/en_US.dic";

// Stems of the dictionary (every step-th), with one word in ten misspelled by a changed letter.
std::vector<std::string> WordList(std::size_t count) {
    std::ifstream in(kDic);
    std::string line;
    std::getline(in, line);  // entry count
    std::vector<std::string> stems;
    while (std::getline(in, line)) {
        const std::string word = line.substr(0, line.find('/'));
        if (!word.empty() && word.size() < 40) stems.push_back(word);
    }
    std::vector<std::string> out;
    if (stems.empty()) return out;
    const std::size_t step = std::max<std::size_t>(1, stems.size() / count);
    std::mt19937 rng(11);
    for (std::size_t i = 0; i < stems.size() && out.size() < count; i += step) {
        std::string w = stems[i];
        if (rng() % 10 == 0 && w.size() > 3) w[w.size() / 2] = static_cast<char>('a' + rng() % 26);
        out.push_back(w);
    }
    return out;
}

template <class F>
double MicrosPerWord(std::size_t words, F&& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    return us / static_cast<double>(words);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    // The suite's settings and lexicons go to a folder of the run's own, not the user's.
    const char* tmp = std::getenv("TMPDIR");
    const fs::path home = fs::path(tmp ? tmp : "/tmp") / "tessaly-bench" / "spell-home";
    fs::remove_all(home);
    fs::create_directories(home / "config");
    fs::create_directories(home / "Documents");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("TESSALY_REGISTRY", (home / "registry.reg").c_str(), 1);
    CTessalyData().SetUserDir((home / "user").c_str());
    fs::create_directories(home / "user");

    const std::vector<std::string> utf8 = WordList(count);
    std::vector<CString> words;  // the same words as the suite holds them (Windows-1252)
    std::vector<std::string> plainWords;
    for (const std::string& w : utf8) {
        std::string cp;
        if (!Afx1252FromUtf8(w, cp)) continue;
        words.emplace_back(cp.c_str());
        plainWords.push_back(w);
    }
    if (words.empty()) {
        std::fprintf(stderr, "no word list: %s is missing\n", kDic);
        return 1;
    }

    long sinkPlain = 0, sinkLookup = 0, sinkChecker = 0;
    Hunspell plain(kAff, kDic);
    CSpellChecker::LookupWord("warm");  // the look-up session opens once
    std::unique_ptr<CSpellChecker> checker;
    CString repl;
    // The three runs take turns in every round, so that a busy machine slows them alike; the
    // best round of each counts.
    double floor = 1e30, lookup = 1e30, live = 1e30;
    for (int r = 0; r < rounds; ++r) {
        floor = std::min(floor, MicrosPerWord(plainWords.size(), [&] {
            for (const std::string& w : plainWords) sinkPlain += plain.spell(w) ? 1 : 0;
        }));
        checker.reset();  // the look-up without a live checker uses the shared session
        lookup = std::min(lookup, MicrosPerWord(words.size(), [&] {
            for (const CString& w : words) sinkLookup += (CSpellChecker::LookupWord(w, 0) & 1) ? 0 : 1;
        }));
        checker = std::make_unique<CSpellChecker>();
        live = std::min(live, MicrosPerWord(words.size(), [&] {
            for (const CString& w : words) sinkChecker += (checker->CheckWord(w, repl) & 1) ? 0 : 1;
        }));
    }
    checker.reset();

    std::printf("words %zu, accepted: hunspell %ld, look-up %ld, checker %ld (per round x%d)\n", words.size(),
                sinkPlain / rounds, sinkLookup / rounds, sinkChecker / rounds, rounds);
    std::printf("%-40s suite %8.3f us   plain hunspell %8.3f us   ratio %5.2f\n", "look-up without a checker (per word)",
                lookup, floor, lookup / floor);
    std::printf("%-40s suite %8.3f us   plain hunspell %8.3f us   ratio %5.2f\n", "check in a live checker (per word)",
                live, floor, live / floor);
    return 0;
}
