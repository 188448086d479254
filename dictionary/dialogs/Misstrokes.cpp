/*
 * Generates mistyped variants of an outline by walking through the subsets of its shadow keys.
 * KeysOf flattens the shadow strokes into one list, and a key's position in that list is its bit
 * number in the walk's sets. GenerateMisstrokes checks the count, lengthens the outline if asked,
 * and starts Walker, which hands over each variant as soon as it is made.
 */
#include "dialogs/Misstrokes.h"

#include <algorithm>
#include <vector>

namespace wordhoard {
namespace {

// Key bits in the order they are tried (steno order without the mark key).
constexpr int kToggleBits[] = {6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 23, 22, 21, 20, 19, 18, 17, 16};

// bit is a mask ready for use, not a bit number.
struct Key {
    int stroke;
    UINT bit;
};

int Positions(const CSteno& outline, const CSteno& shadows, BOOL bExtend) {
    const int s = shadows.GetStrokeCount();
    return bExtend ? s : std::min(s, outline.GetStrokeCount());
}

std::vector<Key> KeysOf(const CSteno& outline, const CSteno& shadows, BOOL bExtend) {
    std::vector<Key> keys;
    const int n = Positions(outline, shadows, bExtend);
    for (int i = 0; i < n; ++i)
        for (int bit : kToggleBits)
            if (shadows[i].GetUINT() & (1u << bit)) keys.push_back({i, 1u << bit});
    return keys;
}

struct Walker {
    const std::vector<Key>& keys;
    short layout;
    const std::function<void(const CString&)>& add;
    std::vector<bool> reached;  // by the set of keys still to toggle

    // With two keys, add receives first, first and second, then second; the last branch finds the
    // pair reached already. Each level takes one key out of remaining, so the depth stays within
    // the key count.
    void Walk(const CSteno& outline, unsigned remaining) {
        for (std::size_t j = 0; j < keys.size(); ++j) {
            const unsigned bit = 1u << j;
            if (!(remaining & bit)) continue;
            const unsigned rest = remaining & ~bit;
            // A set reached before gave this variant and all below it already.
            if (reached[rest]) continue;
            reached[rest] = true;
            CSteno variant = outline;
            CStroke& stroke = variant[keys[j].stroke];
            // The XOR removes a key the outline has and adds one it lacks, so shadows and drops
            // need no separate code.
            stroke.SetUINT(stroke.GetUINT() ^ keys[j].bit);
            add(variant.GetStrDisplay(layout));
            Walk(variant, rest);
        }
    }
};

}  // namespace

int CountShadowKeys(const CSteno& outline, const CSteno& shadows, BOOL bExtend) {
    return static_cast<int>(KeysOf(outline, shadows, bExtend).size());
}

BOOL GenerateMisstrokes(const CSteno& outline, const CSteno& shadows, short nLayout, BOOL bExtend,
                        const std::function<void(const CString&)>& add) {
    const std::vector<Key> keys = KeysOf(outline, shadows, bExtend);
    // Must come before the shift and the table below, whose size doubles with each key: 65536
    // flags for 16 keys.
    if (static_cast<int>(keys.size()) > kMaxShadowKeys) return FALSE;
    if (keys.empty()) return TRUE;
    CSteno start = outline;
    // Keys may now lie past the outline's last stroke, and Walk indexes the variant by them.
    if (bExtend)
        while (start.GetStrokeCount() < shadows.GetStrokeCount()) start.Append(CStroke());
    const unsigned all = (1u << keys.size()) - 1;
    Walker walker{keys, nLayout, add, std::vector<bool>(std::size_t(all) + 1, false)};
    walker.reached[all] = true;
    walker.Walk(start, all);
    return TRUE;
}

CString TooManyShadowKeysMessage(int nKeys) {
    CString text;
    text.Format("The shadows/drops hold %d keys; at most %d keys can be varied in one entry.", nKeys,
                kMaxShadowKeys);
    return text;
}

}  // namespace wordhoard
