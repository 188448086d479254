// Tokens of the RTF scanner and the shared control-word table.
#include "rtf/RtfControlWords.h"
#include "rtf/RtfParser.h"
#include "rtf/RtfScanner.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Holds copies of a token's values. The scanner in Scan is local to that function and gives out no
// token after Stop, so its pointers must not be kept.
struct Tok {
    int id;
    std::string text;
    int parm;
    unsigned long offset;
};

// Every token up to (not including) the end of data.
std::vector<Tok> Scan(const std::string& bytes, unsigned long* pCharCount = nullptr)
{
    // Built from the iterators, so zero bytes inside the input reach the scanner; the binary test
    // relies on this.
    CMemFile file(std::vector<BYTE>(bytes.begin(), bytes.end()));
    CRtfScanner scanner(file);
    std::vector<Tok> out;
    EXPECT_EQ(scanner.Start(), 0);
    // The limit turns a scanner that fails to reach the end token into a failed comparison instead
    // of a hanging test run.
    for (int guard = 0; guard < 100000; ++guard) {
        CRtfToken* t = scanner.GetToken(0);
        if (t->GetType() == RTFTOKEN_END)
            break;
        // The length is passed explicitly because binary tokens can hold zero bytes, where a plain
        // C string would be cut short.
        out.push_back({t->GetType(), std::string(t->GetBuffer(), static_cast<size_t>(t->GetLength())),
                       t->GetNumParm(), t->GetStreamOffset()});
        // GetToken only looks at the queue. Without this call the next round would see the same
        // token again.
        EXPECT_EQ(scanner.ConsumeToken(0), 0);
    }
    // Taken once the end token has been seen, so the count covers the whole input.
    if (pCharCount)
        *pCharCount = scanner.GetCharCount();
    scanner.Stop();
    return out;
}

// Joins the tokens as "id:text" with one blank between them. Blanks inside a text are not marked,
// so "5:a b" could also be read as two entries.
std::string Describe(const std::vector<Tok>& toks)
{
    std::string s;
    for (const Tok& t : toks) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(t.id) + ":" + t.text;
    }
    return s;
}

// Token ids written down from the table's order.
TEST(RtfControlWords, IdsFollowTablePositions)
{
    // An id is the word's position in the table plus 10: "\'" at position 0 gives 10, and "\~" at
    // position 733 gives 743. Inserting a word therefore shifts the id of each word after it, and
    // the numbers here have to follow.
    const struct {
        const char* word;
        int id;
    } cases[] = {
        {"\\'", 10}, {"\\*", 11}, {"\\-", 12}, {"\\:", 13}, {"\\_", 14}, {"\\ab", 15},
        {"\\b", 67}, {"\\bin", 80}, {"\\cxa", 161}, {"\\cxs", 202},
        {"\\cxsr", 205}, {"\\cxstit", 206}, {"\\cxorvodictentrydate", 207}, {"\\cxorvotrantim", 211},
        {"\\cxsystem", 212}, {"\\cxt", 213}, {"\\cxwit", 221},
        {"\\fs", 374}, {"\\par", 507}, {"\\pard", 508}, {"\\rtf", 637},
        {"\\tab", 681}, {"\\zwnj", 741}, {"\\|", 742}, {"\\~", 743},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RtfTokenId(c.word), c.id) << c.word;
        // Stops the test before a wrong id could index in front of the table.
        ASSERT_GE(c.id - 10, 0);
        EXPECT_STREQ(CRtfScanner::m_pTokenTbl[c.id - 10], c.word);
    }
    EXPECT_EQ(CRtfScanner::m_nTokenTblEntries, 734);
    EXPECT_EQ(RtfTokenId("\\PAR"), 0);       // case-sensitive
    EXPECT_EQ(RtfTokenId("\\pa"), 0);        // whole word only
    EXPECT_EQ(RtfTokenId("\\cxorvostyle"), 0);
    EXPECT_EQ(RtfTokenId(""), 0);
    EXPECT_EQ(RtfTokenId(nullptr), 0);
}

TEST(RtfControlWords, ConstantsNameTheirWords)
{
    // The expected strings count here, not the constants' names: szRTFCW_pgnlclt holds "\pgnlcltr"
    // and szRTFCW_pncfp holds "\pncf".
    EXPECT_STREQ(szRTFCW_par, "\\par");
    EXPECT_STREQ(szRTFCW_cxorvodictentrydate, "\\cxorvodictentrydate");
    EXPECT_STREQ(szRTFCW_pgnlclt, "\\pgnlcltr");
    EXPECT_STREQ(szRTFCW_pncfp, "\\pncf");
    EXPECT_STREQ(szRTFCS_HEX, "\\'");
    EXPECT_STREQ(szRTFCS_OPTDEST, "\\*");
    EXPECT_STREQ(szRTFCS_OPTHYPHEN, "\\-");
    EXPECT_STREQ(szRTFCS_INDEXSUBENTRY, "\\:");
    EXPECT_STREQ(szRTFCS_NONBRKHYPHEN, "\\_");
    EXPECT_STREQ(szRTFCS_FORMULA, "\\|");
    EXPECT_STREQ(szRTFCS_NONBRKSPACE, "\\~");
    EXPECT_STREQ(szRTFGROUPBEGIN, "{");
    EXPECT_STREQ(szRTFGROUPEND, "}");
    // These three constants exist, but their words have no table entry, so their id is 0 and a
    // translation table cannot be built from them.
    EXPECT_EQ(RtfTokenId(szRTFCW_cxorvoshowtime), 0);
    EXPECT_EQ(RtfTokenId(szRTFCW_cxorvostyle), 0);
    EXPECT_EQ(RtfTokenId(szRTFCW_cxorvotimefmt), 0);
}

TEST(RtfControlWords, LookupInOtherTables)
{
    const char* const words[] = {"\\b", "\\a", "\\c"};
    // LookupToken returns the bare position in the table it is given, or -1, without the 10 that
    // RtfTokenId adds.
    EXPECT_EQ(CRtfScanner::LookupToken("\\c", words, 3), 2);
    EXPECT_EQ(CRtfScanner::LookupToken("\\d", words, 3), -1);
    // The word's id is 209, so its position is 199.
    EXPECT_EQ(CRtfScanner::LookupToken("\\cxorvods", CRtfScanner::m_pTokenTbl, CRtfScanner::m_nTokenTblEntries),
              209 - 10);
}

TEST(RtfTransTbl, BuiltFromNamesSortedById)
{
    // The rows are given out of id order (681, 11, 207, 80) and must come back as 11, 80, 207,
    // 681, each with its own parameter, kind and code still attached.
    const auto table = RtfBuildTransTbl({
        {szRTFCW_tab, 0, RTFKIND_SPECIALCHAR, 1},
        {szRTFCS_OPTDEST, 0, RTFKIND_DESTINATION, 2},
        {szRTFCW_cxorvodictentrydate, 5, RTFKIND_PROPERTY, 3},
        {szRTFCW_bin, 0, RTFKIND_SPECIALCONTROL, 4},
    });
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].nTokenId, 11);
    EXPECT_EQ(table[0].nCode, 2);
    EXPECT_EQ(table[1].nTokenId, 80);
    EXPECT_EQ(table[2].nTokenId, 207);
    EXPECT_EQ(table[2].nDefaultParm, 5);
    EXPECT_EQ(table[2].nKind, RTFKIND_PROPERTY);
    EXPECT_EQ(table[3].nTokenId, 681);
    EXPECT_TRUE(RtfBuildTransTbl({}).empty());
}

TEST(RtfTransTbl, RefusesUnknownAndRepeatedWords)
{
    // A word without an id is refused with an exception, not skipped, so a mistake in a client's
    // table shows up as soon as the table is built.
    EXPECT_THROW(RtfBuildTransTbl({{szRTFCW_cxorvostyle, 0, 1, 1}}), CInvalidArgException);
    EXPECT_THROW(RtfBuildTransTbl({{"\\nosuchword", 0, 1, 1}}), CInvalidArgException);
    // The two rows differ in their code, yet the repeated word alone is enough for a refusal,
    // because one id could not select between them.
    EXPECT_THROW(RtfBuildTransTbl({{szRTFCW_par, 0, 1, 1}, {szRTFCW_par, 0, 1, 2}}), CInvalidArgException);
}

// One input and its expected tokens. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct ScanCase {
    const char* name;
    std::string rtf;
    std::string tokens;  // "id:text" separated by blanks
};

class RtfScannerTokens : public ::testing::TestWithParam<ScanCase> {};

TEST_P(RtfScannerTokens, AreAsExpected)
{
    unsigned long nCount = 0;
    EXPECT_EQ(Describe(Scan(GetParam().rtf, &nCount)), GetParam().tokens);
    EXPECT_EQ(nCount, GetParam().rtf.size());  // every byte read once
}

// Ids used below: 0 unknown, 1 binary, 5 text, 744 and 745 the braces. One blank after a control
// word belongs to the word and is dropped, so "\par x" leaves the text "x". Hex escapes are
// decoded into the text: "\'41b" becomes "Ab", as 0x41 is 'A'. When an escape breaks off inside
// text, the text before it comes out first and the broken part follows with id 0. The number after
// "\bin" says how many bytes are taken raw: "\bin2}}}" yields "}}" as data and only the third
// brace closes a group.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtfScannerTokens,
    ::testing::Values(
        ScanCase{"Braces", "{}", "744:{ 745:}"},
        ScanCase{"WordAndText", "\\par x", "507:\\par 5:x"},
        ScanCase{"WordEndsAtUpperCase", "\\parX", "507:\\par 5:X"},
        ScanCase{"NegativeParameter", "\\fs-20x", "374:\\fs-20 5:x"},
        ScanCase{"DashWithoutFigure", "\\fs-x", "0:\\fs- 5:x"},
        ScanCase{"CxtKeepsTimeAsText", "\\cxt12:00:00", "213:\\cxt 5:12:00:00"},
        ScanCase{"CxsTakesParameter", "\\cxs12", "202:\\cxs12"},
        ScanCase{"ControlSymbols", "\\*\\-\\:\\_\\|\\~", "11:\\* 12:\\- 13:\\: 14:\\_ 742:\\| 743:\\~"},
        ScanCase{"UnknownSymbols", "\\ \\!", "0:\\  0:\\!"},
        ScanCase{"BackslashBeforeFigure", "\\5a", "0:\\ 5:5a"},
        ScanCase{"BackslashBeforeUpperCase", "\\Ab", "0:\\ 5:Ab"},
        ScanCase{"LoneBackslashAtEnd", "abc\\", "5:abc 0:\\"},
        ScanCase{"EscapedBackslashStartsText", "\\\\a", "5:\\a"},
        ScanCase{"EscapedBraceStartsText", "\\{a\\}", "5:{a}"},
        ScanCase{"TabCharacter", "a\tb", "5:a 681:\t 5:b"},
        ScanCase{"EscapedCarriageReturn", "\\\r\n", "507:\\\r"},
        ScanCase{"HexAtStart", "\\'41b", "5:Ab"},
        ScanCase{"BadHexAtStart", "\\'zz", "0:\\' 5:zz"},
        ScanCase{"BadSecondHexAtStart", "\\'4z", "0:\\'4 5:z"},
        ScanCase{"BadHexKeepsTextBefore", "ab\\'zz", "5:ab 0:\\' 5:zz"},
        ScanCase{"BadSecondHexKeepsTextBefore", "ab\\'4}", "5:ab 0:\\'4 745:}"},
        ScanCase{"TruncatedHexKeepsTextBefore", "ab\\'4", "5:ab 0:\\'4"},
        ScanCase{"TextBreakAtWord", "ab\\par", "5:ab 507:\\par"},
        ScanCase{"Binary", "\\bin3 a{\\z", "80:\\bin3 1:a{\\ 5:z"},
        ScanCase{"BinaryRightAfterFigures", "\\bin2}}}", "80:\\bin2 1:}} 745:}"},
        ScanCase{"BinaryPastTheEnd", "\\bin50 ab", "80:\\bin50 1:ab"},
        ScanCase{"BinaryNegative", "\\bin-5 {", "80:\\bin-5 744:{"},
        ScanCase{"BinaryWithoutParameter", "\\bin {", "80:\\bin 744:{"}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(RtfScanner, ParametersSaturate)
{
    // Parameters are clamped to the range -INT_MAX to INT_MAX. The lower limit is not INT_MIN, so
    // a huge negative figure stays distinct from RTF_NO_PARAM, the result for a bare "\fs".
    const struct {
        std::string rtf;
        int parm;
    } cases[] = {
        {"\\fs2147483647", INT_MAX},
        {"\\fs2147483648", INT_MAX},
        {"\\fs99999999999999999999999", INT_MAX},
        {"\\fs-2147483647", -INT_MAX},
        {"\\fs-2147483648", -INT_MAX},  // never the "no parameter" value
        {"\\fs-99999999999999999999999", -INT_MAX},
        {"\\fs0", 0},
        {"\\fs", RTF_NO_PARAM},
    };
    for (const auto& c : cases) {
        const auto toks = Scan(c.rtf);
        // The checks below read toks[0], so a wrong number of tokens has to stop the test here.
        ASSERT_EQ(toks.size(), 1u) << c.rtf;
        EXPECT_EQ(toks[0].id, 374) << c.rtf;
        EXPECT_EQ(toks[0].parm, c.parm) << c.rtf;
    }
}

TEST(RtfScanner, StreamOffsets)
{
    const auto toks = Scan("{\\b x}\r\n\\par");
    ASSERT_EQ(toks.size(), 5u);
    // An offset marks where the scan for a token began, not always its first character. The blank
    // at 3 belongs to "\b", so "x" is at 4. The line end at 6 and 7 yields no token, so "\par"
    // reports 6 although its backslash is at 8.
    const unsigned long offsets[] = {0, 1, 4, 5, 6};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(toks[i].offset, offsets[i]) << i;
}

TEST(RtfScanner, LongTextSplitsAt254WithoutCuttingAnEscape)
{
    // 253 letters, then an escape that no longer fits: it opens the next token.
    const std::string rtf = std::string(253, 'a') + "\\'e9" + std::string(10, 'b');
    const auto toks = Scan(rtf);
    ASSERT_EQ(toks.size(), 2u);
    // A token holds 254 characters, so one place is left here, but the escape takes four bytes in
    // the stream. The token ends early and the next one starts at the backslash, offset 253.
    EXPECT_EQ(toks[0].text, std::string(253, 'a'));
    EXPECT_EQ(toks[1].text, "\xe9" + std::string(10, 'b'));
    EXPECT_EQ(toks[1].offset, 253u);

    const auto plain = Scan(std::string(700, 'q'));
    ASSERT_EQ(plain.size(), 3u);
    // 700 letters split as 254 + 254 + 192, and the last part starts at 508.
    EXPECT_EQ(plain[0].text.size(), 254u);
    EXPECT_EQ(plain[1].text.size(), 254u);
    EXPECT_EQ(plain[2].text.size(), 192u);
    EXPECT_EQ(plain[2].offset, 508u);
}

TEST(RtfScanner, LongBinarySplitsIntoTokens)
{
    // Multiplying by 7 and keeping the low byte runs through all 256 byte values, so the data
    // contains zeros, braces, backslashes and line ends. None of them may be interpreted inside
    // binary data.
    std::string data(600, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    const auto toks = Scan("\\bin600 " + data + "x");
    // The control word, three binary tokens (254 + 254 + 92 = 600) and the text after them.
    ASSERT_EQ(toks.size(), 5u);
    EXPECT_EQ(toks[1].id, RTFTOKEN_BINARY);
    EXPECT_EQ(toks[1].text.size(), 254u);
    EXPECT_EQ(toks[2].text.size(), 254u);
    EXPECT_EQ(toks[3].text.size(), 92u);
    EXPECT_EQ(toks[1].text + toks[2].text + toks[3].text, data);
    EXPECT_EQ(toks[4].text, "x");
}

TEST(RtfScanner, OverlongWordsStayOneUnknownToken)
{
    const std::string word = "\\" + std::string(25, 'a');
    // 26 characters fit into a token, so the unknown word keeps its full text and only the blank
    // after it is dropped.
    EXPECT_EQ(Describe(Scan(word + " x")), "0:" + word + " 5:x");

    // Longer than a token: the rest of the word is dropped, not turned into text.
    const std::string huge = "\\" + std::string(1000, 'k') + "123456 next";
    const auto toks = Scan(huge);
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(toks[0].id, RTFTOKEN_UNKNOWN);
    // The 254 characters include the backslash, so 253 of the 1000 letters are kept.
    EXPECT_EQ(toks[0].text.size(), 254u);
    // The remaining letters, the figures and the blank are read and thrown away; the next token
    // starts cleanly at "next".
    EXPECT_EQ(toks[1].text, "next");

    // A known word with a huge parameter keeps its id; the parameter saturates.
    const auto fs = Scan("\\fs" + std::string(400, '9') + "x");
    ASSERT_EQ(fs.size(), 2u);
    EXPECT_EQ(fs[0].id, 374);
    EXPECT_EQ(fs[0].parm, INT_MAX);
    // All 400 figures count as the parameter, even those that no longer fit into the token, so
    // none of them leaks into the text.
    EXPECT_EQ(fs[1].text, "x");
}

TEST(RtfScanner, ConsumeGroupStopsAtMatchingBraceOrEnd)
{
    CMemFile file(std::vector<BYTE>{'{', '{', 'a', '}', '\\', 'b', '}', 'z'});
    CRtfScanner scanner(file);
    ASSERT_EQ(scanner.Start(), 0);
    // Starting on the outer brace, the call counts nested groups: the "}" after "a" closes only
    // the inner one, and reading goes on to the second "}".
    EXPECT_EQ(scanner.ConsumeGroup(), 0);
    EXPECT_EQ(scanner.GetToken(0)->GetType(), RTFTOKEN_TEXT);
    EXPECT_STREQ(scanner.GetToken(0)->GetText(), "z");
    // Looking ahead to position 1 leaves "z" in position 0, as the next call shows.
    EXPECT_EQ(scanner.GetToken(1)->GetType(), RTFTOKEN_END);
    EXPECT_EQ(scanner.ConsumeGroup(), 0);  // not on a brace: one token
    EXPECT_EQ(scanner.GetToken(0)->GetType(), RTFTOKEN_END);
    // Consuming at the end of data still returns 0 and leaves the end token in place, so a loop
    // over groups has to test for that token itself.
    EXPECT_EQ(scanner.ConsumeGroup(), 0);
    EXPECT_EQ(scanner.GetToken(0)->GetType(), RTFTOKEN_END);
    // Positions 0 to 2 can be looked at, as the next test does; position 3 is refused with an
    // exception.
    EXPECT_THROW(scanner.GetToken(3), CInvalidArgException);
    scanner.Stop();
    EXPECT_EQ(scanner.GetToken(0), nullptr);
}

TEST(RtfScanner, ConsumeTokenAtLookaheadPosition)
{
    CMemFile file(std::vector<BYTE>{'{', '\\', '*', '\\', 'b', ' ', 'x', '}'});
    CRtfScanner scanner(file);
    ASSERT_EQ(scanner.Start(), 0);
    // Removing a token from the middle of the queue leaves the one before it alone and moves the
    // later ones up, so "\b" takes position 1.
    EXPECT_EQ(scanner.ConsumeToken(1), 0);  // drops "\*"
    EXPECT_EQ(scanner.GetToken(0)->GetType(), RTFTOKEN_GROUPBEGIN);
    EXPECT_EQ(scanner.GetToken(1)->GetType(), 67);
    EXPECT_EQ(scanner.GetToken(2)->GetType(), RTFTOKEN_TEXT);
    scanner.Stop();
}

TEST(RtfScanner, ErrorTexts)
{
    EXPECT_STREQ(CRtfScanner::GetErrorText(1), "The scanner encountered an error while reading the stream.");
    EXPECT_STREQ(CRtfScanner::GetErrorText(2), "The scanner's state machine incorrectly processed a state.");
    EXPECT_STREQ(CRtfScanner::GetErrorText(3), "Not enough memory to allocate the scanner's token(s).");
    EXPECT_STREQ(CRtfScanner::GetErrorText(4), "Not enough memory to allocate the scanner's token queue.");
    // A code without a text of its own gets a general message that contains the number.
    EXPECT_STREQ(CRtfScanner::GetErrorText(9), "Undefined Scanner Error (9)");
}

// A file whose first read succeeds in part and whose later reads throw, to bring a read error into
// the middle of a scan.
class CFailingFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    UINT Read(void* p, UINT n) override
    {
        if (m_nReads++ > 0)
            AfxThrowFileException(CFileException::genericException, 5);
        // At most four bytes are delivered, so the eight bytes of the test cannot arrive in one
        // read and the failing second read is reached.
        return CMemFile::Read(p, n < 4 ? n : 4);
    }
    int m_nReads = 0;
};

TEST(RtfScanner, ReadErrorEndsTheRunWithCodeOne)
{
    CScriptedUI ui;
    // Directs messages to the scripted UI while the parser runs, so the error text can be checked.
    // The UI is declared first and so outlives the scope that points to it.
    CUIScope scope(&ui);
    std::string bytes = "abcdefgh";
    // The file receives a bare pointer into bytes, which is a named variable so that it outlives
    // the file.
    CFailingFile file(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    // Each callback reports success and the translation table is empty, so the client cannot be
    // the source of a non-zero result from Run.
    class CClient : public CRtfParserClient {
    public:
        long OutputSpecialChar(int) override { return 0; }
        long OutputSpecialControl(int) override { return 0; }
        long OutputText(const char*, bool) override { return 0; }
        long OutputProperty(int, int) override { return 0; }
        void SetDest(int) override {}
        int GetDest() override { return 0; }
        RTFTransTblEntry* GetTransTbl() override { return nullptr; }
        int GetTransTblEntries() override { return 0; }
    } client;
    CRtfParser parser(file, &client);
    // The exception thrown by Read does not leave Run; it comes back as scanner error 1, whose
    // text is shown to the user.
    EXPECT_EQ(parser.Run(false), 1);
    EXPECT_STREQ(ui.LastMessage(), "The scanner encountered an error while reading the stream.");
}

TEST(RtfToken, Operations)
{
    CRtfToken t(6);
    // A token made with 6 takes five characters, which is what GetBufferSize reports.
    EXPECT_EQ(t.GetBufferSize(), 5);
    EXPECT_EQ(t.DiscardLastChar(), 1);
    EXPECT_EQ(t.DiscardFirstChar(), 1);
    char ch = 0;
    EXPECT_EQ(t.GetLastChar(ch), 1);
    // An empty token gives 1 for the other calls here but 2 for this one, which needs two
    // characters.
    EXPECT_EQ(t.DiscardNextToLastChar(), 2);
    for (char c : std::string("\\abc1"))
        EXPECT_EQ(t.AddChar(c), 0);
    // The sixth character is refused with 3 and the five stored ones stay unchanged.
    EXPECT_EQ(t.AddChar('x'), 3);
    EXPECT_FALSE(t.CanHoldChars(1));
    EXPECT_STREQ(t.GetText(), "\\abc1");
    // The same text is read three ways: the word without its figures, the figures as a number, and
    // the first two characters as a symbol.
    EXPECT_STREQ(t.GetCtrlWord(), "\\abc");
    EXPECT_EQ(t.GetNumParm(), 1);
    EXPECT_STREQ(t.GetCtrlSymbol(), "\\a");
    // Removes the "c" of "\abc1" and moves the last character up, which is how a character read
    // too far can be kept.
    EXPECT_EQ(t.DiscardNextToLastChar(), 0);
    EXPECT_STREQ(t.GetText(), "\\ab1");
    EXPECT_EQ(t.DiscardFirstChar(), 0);
    EXPECT_STREQ(t.GetText(), "ab1");
    EXPECT_EQ(t.GetLastChar(ch), 0);
    EXPECT_EQ(ch, '1');
    EXPECT_EQ(t.SetText("hello"), 0);
    EXPECT_EQ(t.GetType(), RTFTOKEN_TEXT);
    // Seven characters do not fit into five. The text is refused whole, not cut, and "hello"
    // remains.
    EXPECT_EQ(t.SetText("toolong"), 3);
    EXPECT_STREQ(t.GetText(), "hello");
    // Reset empties the token for reuse: the argument becomes its stream offset, the type falls
    // back to the end token and the parameter to "none".
    t.Reset(42);
    EXPECT_EQ(t.GetLength(), 0);
    EXPECT_EQ(t.GetType(), RTFTOKEN_END);
    EXPECT_EQ(t.GetStreamOffset(), 42u);
    EXPECT_EQ(t.GetNumParm(), RTF_NO_PARAM);
    EXPECT_STREQ(CRtfToken::GetErrorText(1), "There are no characters in the token buffer.");
    EXPECT_STREQ(CRtfToken::GetErrorText(3), "The token buffer is full.");
    EXPECT_STREQ(CRtfToken::GetErrorText(2), "Undefined Token Error (2)");
}

}  // namespace
