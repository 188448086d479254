/*
 * Turns the keys written in misstroke fields into variants of an outline. CollectKeys flattens the
 * fields into (position, bit) pairs, and Walk visits the non-empty subsets of that list, toggling
 * keys in one working copy of the outline. Counting uses the same list, so its figure agrees with
 * the limit check.
 */
#include "build/Misstrokes.h"

#include <utility>
#include <vector>

namespace {

// Key-word bits in steno order, number bar to -Z; the mark (bit 7) is left out.
constexpr int kStenoOrderBits[] = {6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                                   10, 9, 8, 23, 22, 21, 20, 19, 18, 17, 16};

// (stroke position, key bit) of every key to toggle, in walk order.
std::vector<std::pair<int, int>> CollectKeys(const CSteno& outline, const CSteno& misstrokes) {
    std::vector<std::pair<int, int>> keys;
    const int n = std::min(outline.GetStrokeCount(), misstrokes.GetStrokeCount());
    for (int i = 0; i < n; ++i) {
        const UINT word = misstrokes[i].GetUINT();
        for (int bit : kStenoOrderBits)
            if (word & (1u << bit)) keys.emplace_back(i, bit);
    }
    return keys;
}

struct Walk {
    const std::vector<std::pair<int, int>>& keys;
    short layout;
    const std::function<void(const CString&)>& add;
    CSteno current;
    std::vector<bool> visited;
    int count = 0;

    void Toggle(int j) {
        CStroke& s = current[keys[j].first];
        s.SetUINT(s.GetUINT() ^ (1u << keys[j].second));
    }

    // Bit j of mask stands for keys[j] being toggled. With two keys the walk gives 01, 11, 10;
    // from 10 the set 11 is found visited and skipped.
    void From(unsigned mask) {
        for (int j = 0; j < static_cast<int>(keys.size()); ++j) {
            const unsigned next = mask | (1u << j);
            if (next == mask || visited[next]) continue;
            visited[next] = true;
            Toggle(j);
            add(current.GetStrDisplay(layout));
            ++count;
            From(next);
            // XOR undoes itself, so current matches mask again before the next key is tried.
            Toggle(j);
        }
    }
};

}  // namespace

int CountMisstrokeKeys(const CSteno& outline, const CSteno& misstrokes) {
    return static_cast<int>(CollectKeys(outline, misstrokes).size());
}

int GenerateMisstrokes(const CSteno& outline, const CSteno& misstrokes, short layout,
                       const std::function<void(const CString&)>& add) {
    const auto keys = CollectKeys(outline, misstrokes);
    // Checked before Walk allocates its 2^n flags.
    if (static_cast<int>(keys.size()) > kMisstrokeMaxKeys) return -1;
    Walk walk{keys, layout, add, outline, std::vector<bool>(size_t{1} << keys.size()), 0};
    walk.From(0);
    return walk.count;
}
