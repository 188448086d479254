// Joins a long stream of dictionary-shaped entries (words, suffixes, prefixes, punctuation) with
// the text rules and reports entries per second beside a plain concatenation of the same texts.
#include "textrules/StringRules.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {
struct Entry {
    CString text;
    CTranFlags flags;
};

// The generator has a fixed seed and the C++ standard defines its output, so each call with the
// same n builds the same stream.
std::vector<Entry> MakeStream(int n) {
    const char* words[] = {"the", "witness", "said", "that", "carry", "judge", "picnic", "run", "agree", "box",
                           "analysis", "real", "counsel", "objection", "exhibit", "court", "record", "a", "I"};
    const char* suffixes[] = {"s", "ing", "ed", "ment", "ly", "er", "able", "y"};
    const char* punct[] = {".", ",", "?", "--", ":"};
    std::mt19937 rng(7);
    std::vector<Entry> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Entry e;
        // The draw from 0 to 9 sets the mix: 0-5 gives a word (60%), 6-7 a suffix (20%), 8
        // punctuation (10%) and 9 the prefix (10%).
        const unsigned r = rng() % 10;
        if (r < 6) {
            e.text = words[rng() % (sizeof words / sizeof *words)];
        } else if (r < 8) {
            e.text = suffixes[rng() % (sizeof suffixes / sizeof *suffixes)];
            e.flags.SetSuffix(1);
        } else if (r < 9) {
            e.text = punct[rng() % (sizeof punct / sizeof *punct)];
            e.flags.SetSuffix(1);
        } else {
            e.text = "re";
            e.flags.SetPrefix(1);
        }
        out.push_back(e);
    }
    return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 300000;
    const std::vector<Entry> stream = MakeStream(n);

    // Floor: the same texts appended with a blank, no rules.
    auto t0 = std::chrono::steady_clock::now();
    std::string plain;
    for (const Entry& e : stream) {
        plain += ' ';
        plain += e.text.str();
    }
    const double floor = Seconds(t0);

    // Each entry is joined to the last word of the text so far, as a translator does.
    CStringRules rules;
    t0 = std::chrono::steady_clock::now();
    std::string joined;
    CString last;
    CTranFlags lastFlags;
    for (const Entry& e : stream) {
        // The rules get copies because last must keep its old length until the resize below has
        // cut it off.
        CString first = last, second = e.text;
        rules.ApplyConcatRules(lastFlags, first, e.flags, second, CString());
        // Relies on joined ending in exactly the text of last. With " carry" and last "carry", the
        // cut leaves one blank; if first and second came back as "carri" and "ed", joined would
        // end as " carried".
        joined.resize(joined.size() - static_cast<std::size_t>(last.GetLength()));
        joined += first.str();
        joined += second.str();
        // When second comes back empty, first is what now ends the text, so the next entry is
        // joined to that.
        last = second.IsEmpty() ? first : second;
        // Only the tail handed to the rules is capped: of 40 characters the last 32 stay in last
        // and the other 8 remain in joined, so last still matches the end of joined.
        if (last.GetLength() > 32) last = last.Right(32);
        joined.resize(joined.size() - static_cast<std::size_t>(last.GetLength()));
        joined += last.str();
        // This entry is the left side of the next join, so its flags go along with its text.
        lastFlags = e.flags;
    }
    const double rulesTime = Seconds(t0);

    std::printf("entries            %d\n", n);
    std::printf("text rules         %.0f entries/s (%.3f s, %zu bytes out)\n", n / rulesTime, rulesTime, joined.size());
    std::printf("plain append floor %.0f entries/s (%.3f s)\n", n / floor, floor);
    std::printf("ratio rules/floor  %.1fx slower\n", rulesTime / floor);
    return 0;
}
