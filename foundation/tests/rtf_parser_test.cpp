// Call traces of the RTF parser for small texts, with a client that records every callback.
#include "rtf_test_support.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rtftest::CRecordingClient;

namespace {

// Runs the RTF parser over small texts and compares the sequence of client calls with an expected
// trace. A recording client turns each callback into one entry, joined by bars, so a trace shows
// the order of the calls as well as their arguments. The parameterised cases cover input that runs
// to its end with result 0, and the tests after them cover failing callbacks, missing parts, error
// texts and the table lookup. Tests that expect a message install a scripted UI first and read the
// message from it.
CMemFile MemFile(const std::string& bytes)
{
    return CMemFile(std::vector<BYTE>(bytes.begin(), bytes.end()));
}

// Runs the text with a new client and returns its trace, start and stop included. The result of
// the run is stored only if the caller passes a place for it.
std::string TraceOf(const std::string& rtf, long* pResult = nullptr)
{
    CMemFile file = MemFile(rtf);
    CRecordingClient client;
    CRtfParser parser(file, &client);
    const long r = parser.Run(false);
    if (pResult)
        *pResult = r;
    return client.Trace();
}

// In a trace, push and pop are the start and end of a group, and text stands in brackets as
// delivered. A property shows its code and value, so \fs-20 gives "prop 101 -20".
struct TraceCase {
    const char* name;
    // A string with its own length, because NulBytesSplitText holds NUL bytes; that case passes
    // the length 10 to keep them.
    std::string rtf;
    std::string trace;  // between "start" and "stop"
};

class RtfParserTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(RtfParserTrace, GivesExpectedCalls)
{
    const TraceCase& c = GetParam();
    // Starts at a value no case expects, so a result that was never stored fails the check.
    long r = -1;
    const std::string trace = TraceOf(c.rtf, &r);
    EXPECT_EQ(r, 0);
    // A case without calls adds no bar of its own: empty input gives "start|stop".
    EXPECT_EQ(trace, "start" + (c.trace.empty() ? std::string() : "|" + c.trace) + "|stop");
}

// 600 characters arrive as texts of 254, 254 and 92.
const std::string kLong(600, 'x');

// What the client's table holds decides how a word is treated. An unknown word is dropped, but the
// text around it stays. After \* an unknown word drops the whole group, its push and pop included,
// whereas {\foo x} keeps them. A property without a number takes a default, 24 for \fs and 1 for
// \b. One blank after a word belongs to the word, so "\b  two" keeps the second. Bare line ends
// vanish and the text on both sides is joined, but an escaped line end counts as \par.
INSTANTIATE_TEST_SUITE_P(
    Texts, RtfParserTrace,
    ::testing::Values(
        TraceCase{"PlainText", "{\\rtf1 abc}", "push|prop 100 1|text [abc]|pop"},
        TraceCase{"EmptyInput", "", ""},
        TraceCase{"TextOutsideGroups", "hello world", "text [hello world]"},
        TraceCase{"PropertyParameters", "{\\fs-20 a\\fs b\\fs36\\b c}",
                  "push|prop 101 -20|text [a]|prop 101 24|text [b]|prop 101 36|prop 102 1|text [c]|pop"},
        TraceCase{"DelimiterBlankIsDropped", "\\b  two", "prop 102 1|text [ two]"},
        TraceCase{"UnknownWordsSkipped", "{\\rtf1\\ansi\\deff0\\foo12 x}", "push|prop 100 1|text [x]|pop"},
        TraceCase{"SkippedStarGroupWithUnknownWord",
                  "{\\rtf1{\\*\\unknownword {nested {deep}} \\par stuff}after}",
                  "push|prop 100 1|text [after]|pop"},
        TraceCase{"SkippedStarGroupWithTableWordTheClientLacks",
                  "{\\*\\fonttbl{\\f0 Courier;}}x", "text [x]"},
        TraceCase{"StarGroupTheClientKnows", "{\\*\\cxs KA-T}cat\\par",
                  "push|dest 200|text [KA-T]|pop|text [cat]|char 1"},
        TraceCase{"StarGroupWithKnownSpecialChar", "{\\*\\par x}", "push|char 1|text [x]|pop"},
        TraceCase{"PlainGroupWithUnknownWordIsNotSkipped", "{\\foo x}", "push|text [x]|pop"},
        TraceCase{"HexEscape", "caf\\'e9s \\'41", "text [caf\xe9s A]"},
        TraceCase{"HexEscapeUpperCase", "\\'C9t\\'E9", "text [\xc9t\xe9]"},
        TraceCase{"EscapedBackslashAndBraces", "a\\\\b a\\{b\\}c \\\\x", "text [a\\b a{b}c \\x]"},
        TraceCase{"TabCharacterAndTabWord", "a\tb\\tab c", "text [a]|char 2|text [b]|char 2|text [c]"},
        TraceCase{"EscapedLineEnds", "a\\\r\nb\\\nc\\\rd", "text [a]|char 1|text [b]|char 1|text [c]|char 1|text [d]"},
        TraceCase{"BareLineBreaksJoinText", "ab\r\ncd\nef", "text [abcdef]"},
        TraceCase{"LongTextRun", kLong,
                  "text [" + kLong.substr(0, 254) + "]|text [" + kLong.substr(254, 254) + "]|text [" +
                      kLong.substr(508) + "]"},
        TraceCase{"BinaryDataIsNotParsed", "{\\bin4 {\\}}ok}", "push|text [ok]|pop"},
        TraceCase{"BinaryZeroGivesNoData", "{\\bin0 {x}}", "push|push|text [x]|pop|pop"},
        TraceCase{"BinaryInsideSkippedGroup", "{\\*\\foo\\bin2 }}x}y", "text [y]"},
        TraceCase{"TimeAfterCxtIsText", "{\\*\\cxt12:00:00}", "push|dest 201|text [12:00:00]|pop"},
        TraceCase{"SpecialControl", "a\\emdash b", "text [a]|ctrl 300|text [b]"},
        TraceCase{"TruncatedInsideGroup", "{\\rtf1 {\\b abc", "push|prop 100 1|push|prop 102 1|text [abc]"},
        TraceCase{"TruncatedInsideSkippedGroup", "x{\\*\\foo {{{ never closed", "text [x]"},
        TraceCase{"TruncatedEscape", "ab\\'e", "text [ab]"},
        TraceCase{"UnbalancedClose", "}}a", "pop|pop|text [a]"},
        TraceCase{"NulBytesSplitText", std::string("a\\'00b\0c\0\0", 10) + "\\'00", "text [a]|text [b]|text [c]"}),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

TEST(RtfParser, RunFlagReachesOutputText)
{
    CMemFile file = MemFile("abc");
    CRecordingClient client;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(true), 0);
    // The plus sign is how the recording client shows that the flag given to Run was set; the
    // other tests pass false and have none.
    EXPECT_EQ(client.Trace(), "start|text +[abc]|stop");
}

TEST(RtfParser, SecondRunFindsNoScanner)
{
    // The scope directs messages to this UI while it lives, so a test can read them instead of
    // having them shown.
    CScriptedUI ui;
    CUIScope scope(&ui);
    CMemFile file = MemFile("{a}");
    CRecordingClient client;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 0);
    // The run gives up its scanner at the end, so a parser serves for one run and a new one is
    // needed to parse again.
    EXPECT_EQ(parser.GetScannerPtr(), nullptr);
    EXPECT_TRUE(ui.Messages().empty());
    // The first run's calls are cleared so that the empty trace below proves the second run called
    // nothing, not even start.
    client.m_trace.clear();
    EXPECT_EQ(parser.Run(false), 2);
    EXPECT_EQ(client.Trace(), "");
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_STREQ(ui.LastMessage(), "Not enough memory to allocate the parser's scanner.");
}

TEST(RtfParser, NoClient)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CMemFile file = MemFile("abc");
    CRtfParser parser(file, nullptr);
    // The missing client is found before any callback is tried and is reported as a message and as
    // result 1.
    EXPECT_EQ(parser.Run(false), 1);
    EXPECT_STREQ(ui.LastMessage(), "Not enough memory to allocate the parser's client.");
}

TEST(RtfParser, CallbackResultStopsTheRun)
{
    // Callbacks in order: start(1) push(2) prop(3) text(4) ...
    CMemFile file = MemFile("{\\rtf1 abc}def");
    CRecordingClient client;
    // The fourth callback is the text. Its result 77 becomes the result of the run, the closing
    // brace and "def" are not delivered, but stop is still called.
    client.m_nFailOn = 4;
    client.m_nFailResult = 77;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 77);
    EXPECT_EQ(client.Trace(), "start|push|prop 100 1|text [abc]|stop");
}

TEST(RtfParser, StartResultStopsBeforeAnyToken)
{
    CMemFile file = MemFile("{abc}");
    CRecordingClient client;
    // A start that fails is still followed by stop, so a client can release there what it set up
    // in start.
    client.m_nStartResult = 9;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 9);
    EXPECT_EQ(client.Trace(), "start|stop");
}

TEST(RtfParser, RowOfUnknownKindFails)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CMemFile file = MemFile("a\\line b");
    CRecordingClient client;
    // The row stays in the table, so the word is found, but its kind is one the parser doesn't
    // handle. Unlike a word without a row, which is skipped, this ends the run with an error.
    for (auto& row : client.m_table)
        if (row.nCode == rtftest::kCodeLine)
            row.nKind = 9;
    CRtfParser parser(file, &client);
    // The same number is returned and shown in the message, and stop is still called after the
    // failure.
    EXPECT_EQ(parser.Run(false), 5100);
    EXPECT_EQ(client.Trace(), "start|text [a]|stop");
    EXPECT_STREQ(ui.LastMessage(), "Undefined Scanner Error (5100)");
}

// A client with no table at all, a null pointer with a count of 0; the rest is the recording
// client's behaviour.
class CEmptyTableClient : public CRecordingClient {
public:
    RTFTransTblEntry* GetTransTbl() override { return nullptr; }
    int GetTransTblEntries() override { return 0; }
};

TEST(RtfParser, EmptyClientTableSkipsEveryWord)
{
    CMemFile file = MemFile("{\\rtf1\\par{\\*\\cxs KAT}a\\tab b}");
    CEmptyTableClient client;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 0);
    // The braces still give push and pop, but the starred group vanishes with its text. The
    // unknown \tab gives no call and yet separates the text into two.
    EXPECT_EQ(client.Trace(), "start|push|text [a]|text [b]|pop|stop");
}

TEST(RtfParser, ReadsARealFile)
{
    const std::string path = tesstest::NewDir("rtfparser") + "/dict.rtf";
    // The line ends after \par leave no trace, so the file can be broken into lines without adding
    // text to an entry.
    tesstest::WriteFile(path, "{\\rtf1\\ansi{\\*\\cxs KAT}cat\\par\r\n{\\*\\cxs TKOG}dog\\par\r\n}");
    CFile file(path.c_str(), CFile::modeRead);
    CRecordingClient client;
    CRtfParser parser(file, &client);
    EXPECT_EQ(parser.Run(false), 0);
    EXPECT_EQ(client.Trace(),
              "start|push|prop 100 1|push|dest 200|text [KAT]|pop|text [cat]|char 1|"
              "push|dest 200|text [TKOG]|pop|text [dog]|char 1|pop|stop");
}

TEST(RtfParser, ClientErrorTexts)
{
    CRecordingClient client;
    EXPECT_STREQ(client.GetErrorText(1), "Not enough memory to store character properties.");
    EXPECT_STREQ(client.GetErrorText(2), "Not enough memory to store document properties.");
    EXPECT_STREQ(client.GetErrorText(3), "Not enough memory to store paragraph properties.");
    // A number without a text of its own is put into a general message; the client and the parser
    // word theirs differently.
    EXPECT_STREQ(client.GetErrorText(42), "Undefined ParserClient Error (42)");
    EXPECT_STREQ(CRtfParser::GetErrorText(7), "Undefined Scanner Error (7)");
    CScriptedUI ui;
    CUIScope scope(&ui);
    client.HandleError(2);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_STREQ(ui.Messages()[0].text, "Not enough memory to store document properties.");
    // The mask leaves just the button choice, so an icon flag in the message type would not matter
    // here.
    EXPECT_EQ(ui.Messages()[0].type & MB_TYPEMASK, MB_OK);
}

TEST(RtfParser, LookupInClientTable)
{
    // The first field is the token searched for, in ascending order. The lookup returns the row's
    // index and not its code: token 681 gives 3, a token between two rows gives -1.
    const RTFTransTblEntry table[] = {{20, 0, 1, 1}, {80, 0, 1, 2}, {507, 0, 1, 3}, {681, 0, 1, 4}};
    EXPECT_EQ(CRtfParser::LookupToken(20, table, 4), 0);
    EXPECT_EQ(CRtfParser::LookupToken(681, table, 4), 3);
    EXPECT_EQ(CRtfParser::LookupToken(507, table, 4), 2);
    EXPECT_EQ(CRtfParser::LookupToken(21, table, 4), -1);
    EXPECT_EQ(CRtfParser::LookupToken(20, table, 0), -1);
    // A null table gives -1 even when the count claims four rows.
    EXPECT_EQ(CRtfParser::LookupToken(20, nullptr, 4), -1);
}

}  // namespace

namespace {

// Codes 5 and 8 both set the day, 36 the month and 65 the year, while the other two parts keep
// their values: from 13 May 2024, code 36 with 11 gives 13 November 2024. The time of day is
// cleared in each case.
TEST(RtfParserClient, SetTimeReplacesOneDatePartAtMidnight)
{
    // The test process runs with TZ=UTC.
    const struct {
        int code;
        int value;
        int year, month, day;
    } cases[] = {
        {5, 20, 2024, 5, 20},
        {8, 1, 2024, 5, 1},
        {36, 11, 2024, 11, 13},
        {65, 1999, 1999, 5, 13},
    };
    CRecordingClient client;
    for (const auto& c : cases) {
        // A new date for each case, since SetTime changes the one it is given.
        CTime32 date(2024, 5, 13, 15, 30, 45);
        client.SetTime(date, c.code, c.value);
        EXPECT_EQ(date.GetTime(), CTime32(c.year, c.month, c.day, 0, 0, 0).GetTime()) << c.code;
        EXPECT_EQ(date.GetHour() + date.GetMinute() + date.GetSecond(), 0) << c.code;
    }
    CTime32 date(2024, 5, 13, 15, 30, 45);
    const LONG before = date.GetTime();
    // A code that is none of these leaves the date alone, and its time of day is not cleared
    // either.
    client.SetTime(date, 7, 3);
    EXPECT_EQ(date.GetTime(), before);
}

}  // namespace
