// Where a printed line breaks into rows: after whole words, a word longer than a row broken where
// the row ends, the first row at the line's indent and the others at the hanging one, centred
// rows centred; and a row costs what it holds, however long the line or its words.
#include "printrows/PrintedRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every character 10 wide, drawn from x.
struct Fixed
{
    std::vector<TessRowChar> chars;
    long long measured = 0;  // characters measured, all calls together
    explicit Fixed(const std::string& text)
    {
        for (char c : text)
            chars.push_back({c, 0, c == ' ' || c == '-' || c == '/'});
    }
    std::vector<TessPrintedRow> Rows(int first, int cont, int cutOff, bool centred = false)
    {
        return TessBreakRows(
            chars,
            [this](int from, int to, long long x) {
                measured += to - from;
                return x + 10LL * (to - from);
            },
            first, cont, cutOff, centred);
    }
    std::vector<std::string> Texts(const std::vector<TessPrintedRow>& rows) const
    {
        std::vector<std::string> out;
        for (const TessPrintedRow& r : rows) {
            std::string s;
            for (int i = r.nFrom; i < r.nTo; ++i)
                s += chars[static_cast<size_t>(i)].ch;
            out.push_back(s);
        }
        return out;
    }
};

}  // namespace

TEST(PrintedRows, LinesBreakAfterWordsAndLongWordsWhereTheRowEnds)
{
    struct Case
    {
        const char* text;
        int first, cont, cutOff;
        std::vector<std::string> rows;
    } cases[] = {
        {"", 0, 0, 100, {""}},
        {"short line", 0, 0, 100, {"short line"}},
        // Exactly the row's width, its trailing space not counted.
        {"abcde fghij ", 0, 0, 110, {"abcde fghij "}},
        {"one two three four", 0, 0, 90, {"one two ", "three ", "four"}},
        // Continuation rows start at the hanging indent: less room for them.
        {"aa bb cc dd ee", 0, 50, 90, {"aa bb cc ", "dd ", "ee"}},
        // A hyphen stays with its word, the row may break after it.
        {"well-known fact", 0, 0, 60, {"well-", "known ", "fact"}},
        // So does the slash after a stroke of an outline, and it counts in the row's width.
        {"KAT/TKOG/STPH", 0, 0, 85, {"KAT/", "TKOG/", "STPH"}},
        {"KAT/TKOG/STPH", 0, 0, 90, {"KAT/TKOG/", "STPH"}},
        // Words longer than a row: the most characters that fit, one at least.
        {"abcdefghijklmnopqrst", 0, 0, 70, {"abcdefg", "hijklmn", "opqrst"}},
        {"ab abcdefghijkl cd", 0, 0, 50, {"ab ", "abcde", "fghij", "kl cd"}},
        {"wide", 0, 0, 5, {"w", "i", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fixed line(c.text);
        const auto rows = line.Rows(c.first, c.cont, c.cutOff);
        EXPECT_EQ(line.Texts(rows), c.rows);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().nStartX, c.first);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].nStartX, c.cont);
            EXPECT_EQ(rows[r].nFrom, rows[r - 1].nTo);
        }
        EXPECT_EQ(rows.back().nTo, static_cast<int>(line.chars.size()));
    }
}

TEST(PrintedRows, CentredRowsAreCentredWithoutTheSpacesTheyEndOn)
{
    Fixed line("aaaa bbbb cccc");
    const auto rows = line.Rows(0, 0, 100, true);
    ASSERT_EQ(line.Texts(rows), (std::vector<std::string>{"aaaa bbbb ", "cccc"}));
    EXPECT_EQ(rows[0].nStartX, (100 - 90) / 2);
    EXPECT_EQ(rows[1].nStartX, (100 - 40) / 2);
}

// A day's worst case: a 40,000-character word and a line of 8,000 words. Measuring stays within a
// few times the characters the rows hold (doubling and halving per row), not the rest of the line
// per row.
TEST(PrintedRows, MeasuringALineCostsWhatItsRowsHold)
{
    for (const std::string& text : {std::string(40000, 'x'), [] {
                                        std::string s;
                                        for (int i = 0; i < 8000; ++i)
                                            s += "word ";
                                        return s;
                                    }()}) {
        Fixed line(text);
        const auto rows = line.Rows(0, 0, 800);
        std::size_t total = 0;
        for (const TessPrintedRow& r : rows) {
            EXPECT_LE((r.nTo - r.nFrom - 1) * 10, 800);
            total += static_cast<std::size_t>(r.nTo - r.nFrom);
        }
        EXPECT_EQ(total, text.size());
        EXPECT_LT(line.measured, 40LL * static_cast<long long>(text.size()));
    }
}
