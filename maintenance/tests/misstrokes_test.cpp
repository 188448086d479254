// The misstroke variants of rapid building: their lines, their order and the key bound.
#include <gtest/gtest.h>

#include "build/Misstrokes.h"

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Variants(const char* outline, std::vector<const char*> fields, int* pResult = nullptr) {
    CSteno misstrokes;
    for (const char* f : fields) misstrokes.Append(CStroke(CString(f), 0));
    std::vector<std::string> lines;
    const int n = GenerateMisstrokes(CSteno(CString(outline), 0), misstrokes, 0,
                                     [&](const CString& s) { lines.emplace_back(s.GetString()); });
    if (pResult) *pResult = n;
    return lines;
}

TEST(Misstrokes, VariantsInWalkOrder) {
    struct Case {
        const char* outline;
        std::vector<const char*> fields;
        std::vector<std::string> expected;
    } cases[] = {
        // Two shadows: -R, then -R with -S, then -S.
        {"KAT", {"-RS"}, {"KA-RT", "KA-RTS", "KA-TS"}},
        // A drop and a shadow in one stroke; the drop comes first in steno order.
        {"KAT", {"K-S"}, {"A-T", "A-TS", "KA-TS"}},
        // Second stroke only; an empty first field toggles nothing.
        {"KAT/-S", {"", "-Z"}, {"KA-T/-SZ"}},
        // Fields past the outline's strokes are ignored.
        {"KAT", {"", "-RS", "W"}, {}},
        // One key in each of two strokes: depth first over positions.
        {"KAT/TPH", {"-S", "-G"}, {"KA-TS/TPH", "KA-TS/TPH-G", "KA-T/TPH-G"}},
        // No misstroke keys at all.
        {"KAT", {"", "", "", "", "", "", "", ""}, {}},
    };
    for (const auto& c : cases) {
        int n = 0;
        EXPECT_EQ(Variants(c.outline, c.fields, &n), c.expected) << c.outline;
        EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.outline;
    }
}

TEST(Misstrokes, TwelveKeysGiveEveryVariantOnce) {
    int n = 0;
    const auto lines = Variants("KAT/HRO", {"STKPWH", "-FRPBLG"}, &n);
    ASSERT_EQ(n, 4095);
    ASSERT_EQ(lines.size(), 4095u);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
    EXPECT_EQ(lines.front(), "SKA-T/HRO");  // S- added first
    EXPECT_EQ(lines[1], "STKA-T/HRO");      // then, depth first, T-
    EXPECT_EQ(lines.back(), "KA-T/HRO-G");   // -G alone is reached last
}

TEST(Misstrokes, TooManyKeysAreRefused) {
    // Two full rows of keys: 17 keys; one less is still listed.
    int n = 0;
    EXPECT_TRUE(Variants("KAT/HRO", {"STKPWHR", "-FRPBLGTSDZ"}, &n).empty());
    EXPECT_EQ(n, -1);
    EXPECT_EQ(CountMisstrokeKeys(CSteno(CString("KAT/HRO"), 0), CSteno(CString("STKPWHR/-FRPBLGTSDZ"), 0)), 17);
    EXPECT_EQ(Variants("KAT/HRO", {"STKPWH", "-FRPBLGTSDZ"}, &n).size(), 65535u);
    EXPECT_EQ(n, 65535);
}

}  // namespace
