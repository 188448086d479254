// Lists the misstroke variants of a two-stroke outline for 12 and 16 keys in the misstroke
// fields, as rapid building does before it shows them; reports the time beside a floor measured
// in the same run: the same outlines formed by counting through the key sets, with no walk.
#include "build/Misstrokes.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void Run(const char* fields, int nKeys) {
    const CSteno outline(CString("KAT/HRO"), 0);
    const CSteno misstrokes(CString(fields), 0);
    std::unordered_set<std::string> held;  // the entries list's own duplicate check
    auto t0 = Clock::now();
    const int n = GenerateMisstrokes(outline, misstrokes, 0, [&](const CString& s) { held.insert(s.GetString()); });
    auto t1 = Clock::now();

    // Floor: every key set in counting order, toggled from scratch.
    std::vector<std::pair<int, UINT>> keys;
    for (int i = 0; i < 2; ++i)
        for (int bit = 0; bit < 24; ++bit)
            if (misstrokes[i].GetUINT() & (1u << bit)) keys.emplace_back(i, 1u << bit);
    std::unordered_set<std::string> floorHeld;
    auto f0 = Clock::now();
    for (unsigned mask = 1; mask < (1u << keys.size()); ++mask) {
        CSteno o = outline;
        for (size_t j = 0; j < keys.size(); ++j)
            if (mask & (1u << j)) o[keys[j].first].SetUINT(o[keys[j].first].GetUINT() ^ keys[j].second);
        floorHeld.insert(o.GetStrDisplay(0).GetString());
    }
    auto f1 = Clock::now();
    std::printf("%2d keys: %6d variants in %8.2f ms; floor %8.2f ms; ratio %.2f\n", nKeys, n, Ms(t0, t1), Ms(f0, f1),
                Ms(t0, t1) / Ms(f0, f1));
}
}  // namespace

int main() {
    Run("STKPWH/-FRPBLG", 12);
    Run("STKPWH/-FRPBLGTSDZ", 16);
    return 0;
}
