// Hostile input for the RTF reader: random and mutated files, deep nesting, huge counts.
// Run again under the sanitizers (test names beginning with "Hostile").
#include "rtf_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using rtftest::CRecordingClient;

namespace {

// Scans every token and checks what must hold for any input; false on the first breach.
::testing::AssertionResult ScanHolds(const std::string& bytes)
{
    // The bytes go in as a vector with its length, so NUL bytes inside the input are kept.
    CMemFile file(std::vector<BYTE>(bytes.begin(), bytes.end()));
    CRtfScanner scanner(file);
    if (scanner.Start() != 0)
        return ::testing::AssertionFailure() << "start failed";
    unsigned long nLastOffset = 0;
    // Each round looks at the front token and then consumes it, until the end token comes. The
    // checks between hold for any input, well formed or not.
    size_t nTokens = 0;
    for (;;) {
        CRtfToken* t = scanner.GetToken(0);
        if (t->GetType() == RTFTOKEN_END)
            break;
        // However long a run of text or a control word is, one token holds at most kTokenChars
        // characters.
        if (t->GetLength() < 0 || t->GetLength() > CRtfScanner::kTokenChars)
            return ::testing::AssertionFailure() << "token length " << t->GetLength();
        // Offsets may repeat or equal the input's size, but they never go back.
        if (t->GetStreamOffset() < nLastOffset || t->GetStreamOffset() > bytes.size())
            return ::testing::AssertionFailure() << "offset " << t->GetStreamOffset();
        // Binary and text tokens may be empty; a token of another type has to hold something.
        if (t->GetType() != RTFTOKEN_BINARY && t->GetType() != RTFTOKEN_TEXT && t->GetLength() == 0)
            return ::testing::AssertionFailure() << "empty token of id " << t->GetType();
        nLastOffset = t->GetStreamOffset();
        (void)t->GetCtrlWord();
        (void)t->GetNumParm();
        // This bounds the loop as well: a scanner that stopped advancing would fail here instead
        // of hanging the test. For 4 bytes of input the sixth token fails.
        if (++nTokens > bytes.size() + 1)
            return ::testing::AssertionFailure() << "more tokens than bytes";
        if (scanner.ConsumeToken(0) != 0)
            return ::testing::AssertionFailure() << "consume failed";
    }
    // Reaching the end token is not enough; the scanner must have read every byte, also after an
    // unclosed group or a binary count larger than the data.
    if (scanner.GetCharCount() != bytes.size())
        return ::testing::AssertionFailure() << "read " << scanner.GetCharCount() << " of " << bytes.size();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ParseHolds(const std::string& bytes)
{
    CMemFile file(std::vector<BYTE>(bytes.begin(), bytes.end()));
    CRecordingClient client;
    // Without recording no trace is kept, while the client still counts calls, depth and the
    // longest text.
    client.m_bRecord = false;
    CRtfParser parser(file, &client);
    const long r = parser.Run(false);
    // Malformed RTF is no error to the parser: with a client that refuses nothing, every input has
    // to give 0.
    if (r != 0)
        return ::testing::AssertionFailure() << "run gave " << r;
    if (client.m_nLongestText > CRtfScanner::kTokenChars)
        return ::testing::AssertionFailure() << "text of " << client.m_nLongestText;
    return ::testing::AssertionSuccess();
}

// Repeated characters are drawn more often: the backslash stands here three times among 45
// characters, so about one in 15 drawn starts a control word or escape.
const std::string kAlphabet = "\\\\\\{{}}'''-0123456789abcdefxyzABCFGZ \t\r\n*|~:_";

// Pieces at the edges of the syntax: escapes cut short or without hex digits, binary counts that
// are negative or exceed the data, and numbers too large for 32 bits.
const char* const kSnippets[] = {
    "{", "}", "\\", "\\'", "\\'4", "\\'zz", "\\*", "{\\*\\", "\\bin", "\\bin3 ", "\\bin99999999999 ",
    "\\bin2147483647", "\\bin-1 ", "\\cxs ", "\\cxt12:00", "\\fs-", "\\fs99999999999999999999",
    "\\\r\n", "\t", "\\par", "\\\\", "\\{", "\\}", "\\-5", "\xff\x00\x80",
};

// Builds a well-formed dictionary, so that mutations start from input which gets past the first
// few tokens. The generator is passed by reference and its draws continue in the caller's
// sequence.
std::string DictionarySeed(std::mt19937& rng, int nEntries)
{
    static const char* const steno[] = {"KAT", "TKOG", "STPH-FPL", "PWRAO*UPB", "-GS", "TPHAO*EUT"};
    static const char* const text[] = {"cat", "dog", "caf\\'e9", "{\\cxp. }", "a\\\\b", "\\tab x"};
    std::string s = "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Tessaly}{\\stylesheet{\\s0 Normal;}}\r\n";
    for (int i = 0; i < nEntries; ++i) {
        s += "{\\*\\cxs ";
        s += steno[rng() % 6];
        s += "}";
        s += text[rng() % 6];
        if (rng() % 4 == 0)
            s += "{\\*\\cxcomment note}";
        s += "\\par\r\n";
    }
    s += "}";
    return s;
}

// Takes the text by value and applies one to eight edits in turn, each to the result of the one
// before.
std::string Mutate(std::string s, std::mt19937& rng)
{
    const int nEdits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < nEdits; ++e) {
        // The position may equal the size, which insert, erase and resize accept as the end of the
        // string.
        const size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 6) {
        case 0:  // flip a byte
            // An earlier truncation can leave nothing to change, and the remainder brings a
            // position at the end back into the string.
            if (!s.empty())
                s[pos % s.size()] = static_cast<char>(rng());
            break;
        case 1:  // insert a snippet
            s.insert(pos, kSnippets[rng() % (sizeof kSnippets / sizeof kSnippets[0])]);
            break;
        case 2:  // delete a range
            s.erase(pos, rng() % 40);
            break;
        case 3:  // truncate
            s.resize(pos);
            break;
        case 4:  // repeat a range
            if (pos < s.size()) {
                // The part is copied out first, since the insertions shift the text it came from.
                // Up to 49 copies of up to 30 characters are added.
                const std::string part = s.substr(pos, 1 + rng() % 30);
                for (int k = static_cast<int>(rng() % 50); k > 0; --k)
                    s.insert(pos, part);
            }
            break;
        default:  // a long run of one character
            // With 200 to 599 characters, many runs are longer than one text token can hold.
            s.insert(pos, std::string(200 + rng() % 400, kAlphabet[rng() % kAlphabet.size()]));
            break;
        }
    }
    return s;
}

TEST(HostileRtf, RandomInputs)
{
    // The fixed seed gives the same inputs on each run, so the number in a failure message
    // identifies the input. It depends on all draws before it, so the loop can't be started in the
    // middle.
    std::mt19937 rng(20240513);
    for (int i = 0; i < 1500; ++i) {
        const size_t n = rng() % 2000;
        std::string s(n, '\0');
        // Every fourth input is made of arbitrary bytes, the others of characters that matter to
        // RTF.
        const bool bBytes = i % 4 == 0;
        for (char& c : s)
            c = bBytes ? static_cast<char>(rng()) : kAlphabet[rng() % kAlphabet.size()];
        ASSERT_TRUE(ScanHolds(s)) << "input " << i;
        ASSERT_TRUE(ParseHolds(s)) << "input " << i;
    }
}

TEST(HostileRtf, MutatedDictionaries)
{
    std::mt19937 rng(77);
    for (int i = 0; i < 2000; ++i) {
        const std::string s = Mutate(DictionarySeed(rng, 1 + static_cast<int>(rng() % 30)), rng);
        ASSERT_TRUE(ScanHolds(s)) << "input " << i;
        ASSERT_TRUE(ParseHolds(s)) << "input " << i;
    }
}

TEST(HostileRtf, DeepNestingNeedsNoParserMemory)
{
    const std::string deep = std::string(1000000, '{').append("x").append(1000000, '}');
    CMemFile file(std::vector<BYTE>(deep.begin(), deep.end()));
    CRecordingClient client;
    client.m_bRecord = false;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 0);
    // One call for each of the 2,000,000 braces, one for the text, and the start and stop calls. A
    // parser that recursed for each group would risk its stack here.
    EXPECT_EQ(client.m_nCalls, 2000000 + 1 + 2);
    EXPECT_EQ(client.m_nDepth, 0);
}

TEST(HostileRtf, ClientDepthLimitEndsTheRun)
{
    const std::string deep(100000, '{');
    CMemFile file(std::vector<BYTE>(deep.begin(), deep.end()));
    CRecordingClient client;
    client.m_bRecord = false;
    client.m_nMaxDepth = 1000;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 1);
    // The client counts the group before it refuses it: the 1001st push passes the limit of 1000,
    // its result 1 ends the run, and the remaining braces are not delivered.
    EXPECT_EQ(client.m_nDepth, 1001);
}

TEST(HostileRtf, UnclosedSkippedGroupReachesTheEnd)
{
    // The unknown starred word drops its whole group, here with 500,000 more groups open inside.
    // Neither the group's push nor the text at its end reaches the client, and the end of data
    // gives a normal stop.
    const std::string s = "a{\\*\\unknown " + std::string(500000, '{') + "text";
    CMemFile file(std::vector<BYTE>(s.begin(), s.end()));
    CRecordingClient client;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 0);
    EXPECT_EQ(client.Trace(), "start|text [a]|stop");
}

TEST(HostileRtf, HugeBinaryCountEndsAtEndOfData)
{
    // The last count is 2 to the power 32, which cut to 32 bits would be 0. The braces and \par
    // after it would then be parsed and appear in the trace.
    for (const std::string count : {"2147483647", "99999999999999", "4294967296"}) {
        const std::string s = "{a\\bin" + count + " {{{\\par}}}";
        ASSERT_TRUE(ScanHolds(s));
        CMemFile file(std::vector<BYTE>(s.begin(), s.end()));
        CRecordingClient client;
        CRtfParser parser(file, &client);
        EXPECT_EQ(parser.Run(false), 0);
        EXPECT_EQ(client.Trace(), "start|push|text [a]|stop") << count;
    }
}

TEST(HostileRtf, HugeControlWordIsOneUnknownToken)
{
    // The word is far longer than a token, yet its excess letters and digits must not come out as
    // text. The blank that ends it is dropped, so the second text is y alone.
    const std::string s = "x\\" + std::string(1000000, 'q') + std::string(100000, '7') + " y";
    ASSERT_TRUE(ScanHolds(s));
    CMemFile file(std::vector<BYTE>(s.begin(), s.end()));
    CRecordingClient client;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 0);
    EXPECT_EQ(client.Trace(), "start|text [x]|text [y]|stop");
}

}  // namespace
