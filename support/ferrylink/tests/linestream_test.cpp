// The listing's line stream at its bounds, fed in the blocks a connection may bring.
#include "../src/LineStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nsFTP::CLineStream;

// Numbers run from 0, and a line with a one-digit number and the default end takes 8 bytes, so
// Lines(5) is 40 bytes long. The cut offsets and byte limits in the cases rest on that.
std::string Lines(int n, const char* end = "\r\n") {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + end;
    return s;
}

// Feeds the text in blocks cut at the given offsets; false when a block was refused.
bool Feed(CLineStream& stream, const std::string& text, std::vector<std::size_t> cuts) {
    // Cuts are offsets from the start of the text and must ascend, since to - from is unsigned.
    // The end of the text is added here, so an empty list sends everything as one block.
    cuts.push_back(text.size());
    std::size_t from = 0;
    for (std::size_t to : cuts) {
        if (!stream.Write(reinterpret_cast<const unsigned char*>(text.data()) + from, to - from)) return false;
        from = to;
    }
    return true;
}

// Meant for after the feeding: a last line without an end is handed out too, unless the stream was
// cut.
std::vector<std::string> Drain(CLineStream& stream) {
    std::vector<std::string> out;
    std::string line;
    while (stream.GetNextLine(line)) out.push_back(line);
    return out;
}

// Reaching the limit is no cut; data past it is. With 5 lines allowed, 40 bytes are taken however
// they are split, while a sixth line is refused even when it opens a new block, and the five
// before it stay readable.
TEST(LineStream, TheLastLineKeptEndingABlockIsNoCut) {
    const std::string five = Lines(5), six = Lines(6);
    const std::size_t afterFive = five.size();
    const struct {
        const char* what;
        std::string text;
        std::vector<std::size_t> cuts;
        bool taken;
        bool cut;
        std::size_t lines;
    } cases[] = {
        {"four lines", Lines(4), {}, true, false, 4},
        {"five lines in one block", five, {}, true, false, 5},
        {"five lines, the block ending with the fifth", five, {afterFive - 1}, true, false, 5},
        {"five lines, a block after each", five, {7, 14, 21, 28}, true, false, 5},
        {"six lines in one block", six, {}, false, true, 5},
        {"six lines, a block ending with the fifth", six, {afterFive}, false, true, 5},
        {"six lines, the sixth begun in the fifth's block", six, {afterFive + 2}, false, true, 5},
        {"five lines, the last without an end", five.substr(0, afterFive - 2), {}, true, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLineStream stream(100, 5);
        EXPECT_EQ(Feed(stream, c.text, c.cuts), c.taken);
        EXPECT_EQ(stream.Cut(), c.cut);
        if (c.cut) {
            EXPECT_EQ(stream.CutBy(), "it has more than 5 lines");
        }
        const auto lines = Drain(stream);
        ASSERT_EQ(lines.size(), c.lines);
        // The line end's "\r" stays for the parser; the last line is whole.
        EXPECT_EQ(lines.back(), c.what == std::string("five lines, the last without an end") ? "line 4"
                                                                                            : "line " + std::to_string(c.lines - 1) + "\r");
    }
}

TEST(LineStream, EveryBoundCutsAndKeepsTheWholeLinesBefore) {
    // SIZE_MAX leaves a bound out, so each case meets one alone. The byte limit is 24 + 4 = 28,
    // which falls inside the fourth line, so nothing of that line may come out.
    const struct {
        const char* what;
        std::string text;
        std::size_t maxRun, maxBytes;
        const char* why;
    } cases[] = {
        {"a line running on", Lines(3) + std::string(500, 'x'), 200, SIZE_MAX,
         "the server sent a line longer than 200 bytes"},
        {"too many bytes", Lines(3) + "line 3 is cut", SIZE_MAX, Lines(3).size() + 4,
         "the server sent more than 28 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLineStream stream(100, 1000, c.maxRun, c.maxBytes);
        EXPECT_FALSE(Feed(stream, c.text, {}));
        EXPECT_EQ(stream.CutBy(), c.why);
        EXPECT_EQ(Drain(stream), (std::vector<std::string>{"line 0\r", "line 1\r", "line 2\r"}));
    }
    // Cut from outside (a time limit): the line in progress goes.
    CLineStream stream(100, 1000);
    EXPECT_TRUE(Feed(stream, Lines(2) + "half a li", {}));
    stream.CutAt("it took too long");
    // This block would complete the line, but a cut is final: the write is refused and the first
    // reason stays.
    EXPECT_FALSE(stream.Write(reinterpret_cast<const unsigned char*>("ne\r\n"), 4));
    EXPECT_EQ(Drain(stream), (std::vector<std::string>{"line 0\r", "line 1\r"}));
    EXPECT_EQ(stream.CutBy(), "it took too long");
}

TEST(LineStream, LongLinesAreDroppedWholeAndCounted) {
    CLineStream stream(10, 1000);
    // The limit is 10 bytes a line. The cuts at 20 and 30 both fall within the 40 y's, so a line
    // spread over three blocks must count once. The 11 z's never get a line end and still count as
    // the second long line.
    const std::string text = "short\n" + std::string(40, 'y') + "\nafter\n" + std::string(11, 'z');
    EXPECT_TRUE(Feed(stream, text, {3, 20, 30}));
    EXPECT_EQ(Drain(stream), (std::vector<std::string>{"short", "after"}));
    EXPECT_EQ(stream.LongLines(), 2u);
    EXPECT_EQ(stream.Lines(), 2u);
}

}  // namespace
