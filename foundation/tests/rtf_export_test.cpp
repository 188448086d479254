// Bytes written by the RTF writer base, against hand-written expectations.
#include "rtf/RtfControlWords.h"
#include "rtf/RtfExport.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Checks the exact bytes CRtfExport writes. CTestWriter exposes the output column and lets a test
// supply the Header and Document bodies as callbacks, each of which does nothing when unset. Most
// cases run a few output calls on a new writer over a memory file and compare the whole result, so
// a changed blank or line break shows up. The writer carries two things from call to call, the
// current column and whether a separator is due after a control word, so the order of calls in a
// case is part of what it tests.
class CTestWriter : public CRtfExport {
public:
    explicit CTestWriter(CFile* pFile) { m_pOutputFile = pFile; }
    void Header() override
    {
        if (header)
            header(*this);
    }
    void Document() override
    {
        if (document)
            document(*this);
    }
    int Column() const { return m_nOutputColumn; }

    std::function<void(CTestWriter&)> header;
    std::function<void(CTestWriter&)> document;
};

// Each call gets a new file and writer, so a case starts at column 1 with no separator due. The
// file is declared before the writer that points to it and so is destroyed after it.
std::string Written(const std::function<void(CTestWriter&)>& fn)
{
    CMemFile file;
    CTestWriter w(&file);
    fn(w);
    return std::string(file.Data().begin(), file.Data().end());
}

// Columns count from 1: after 79 characters the next one goes to column 80, after 80 to column 81.
// The two strings sit on either side of the line limit.
const std::string A79(79, 'a');
const std::string A80(80, 'a');

// The name becomes part of the test's name, so it must be unique in the list and hold only letters
// and digits.
struct WriteCase {
    const char* name;
    std::function<void(CTestWriter&)> fn;
    std::string bytes;
};

class RtfExportBytes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(RtfExportBytes, MatchGolden)
{
    EXPECT_EQ(Written(GetParam().fn), GetParam().bytes);
}

// Two limits meet here. A keyword, or a blank or slash in text, moves to a new line from column 81
// on. The separator after a control word turns from a blank into a line end at column 80 already:
// 76 characters and \b leave column 79 and give a blank, 77 leave column 80 and give CR LF. Text
// with no place to break runs on, as the 300-character word does.
INSTANTIATE_TEST_SUITE_P(
    Rules, RtfExportBytes,
    ::testing::Values(
        WriteCase{"BlankAfterOpenBrace", [](CTestWriter& w) { w.OutputKeyword("{"); w.OutputText("abc"); }, "{ abc"},
        WriteCase{"NoBlankAfterCloseBrace", [](CTestWriter& w) { w.OutputKeyword("}"); w.OutputText("x"); }, "}x"},
        WriteCase{"TextFollowsTextDirectly", [](CTestWriter& w) { w.OutputText("ab"); w.OutputText("cd"); }, "abcd"},
        WriteCase{"KeywordsRunTogether",
                  [](CTestWriter& w) {
                      w.OutputKeyword("\\par");
                      w.OutputKeyword("\\pard");
                      w.OutputText("x");
                  },
                  "\\par\\pard x"},
        WriteCase{"Parameters",
                  [](CTestWriter& w) {
                      // A zero is left out after \cxa but written after \cxs, as the last call
                      // shows.
                      w.OutputKeyParam("\\cxa", 0);
                      w.OutputKeyParam("\\cxa", 3);
                      w.OutputKeyParam("\\fi", -360);
                      w.OutputKeyParam("\\cxs", 0);
                      w.OutputText("t");
                  },
                  "\\cxa\\cxa3\\fi-360\\cxs0 t"},
        WriteCase{"Flags",
                  [](CTestWriter& w) {
                      // The flags combine as bits: 1 puts \* before the keyword, 2 puts \v there,
                      // and 3 gives both with \* first.
                      w.OutputKeyword("\\cxs", 1);
                      w.OutputKeyword("\\b", 2);
                      w.OutputKeyParam("\\fs", 20, 3);
                  },
                  "\\*\\cxs\\v\\b\\*\\v\\fs20"},
        WriteCase{"KeywordAtColumn80StaysOnLine",
                  [](CTestWriter& w) { w.OutputText(A79); w.OutputKeyword("\\par"); }, A79 + "\\par"},
        WriteCase{"KeywordAtColumn81StartsLine",
                  [](CTestWriter& w) { w.OutputText(A80); w.OutputKeyword("\\par"); }, A80 + "\r\n\\par"},
        WriteCase{"FlaggedKeywordStartsLineBeforeItsMark",
                  [](CTestWriter& w) { w.OutputText(A80); w.OutputKeyword("\\cxs", 1); }, A80 + "\r\n\\*\\cxs"},
        WriteCase{"SeparatorBlankBelowColumn80",
                  [](CTestWriter& w) { w.OutputText(std::string(76, 'a')); w.OutputKeyword("\\b"); w.OutputText("x"); },
                  std::string(76, 'a') + "\\b x"},
        WriteCase{"SeparatorLineBreakAtColumn80",
                  [](CTestWriter& w) { w.OutputText(std::string(77, 'a')); w.OutputKeyword("\\b"); w.OutputText("x"); },
                  std::string(77, 'a') + "\\b\r\nx"},
        WriteCase{"SeparatorLineBreakPastColumn80",
                  [](CTestWriter& w) { w.OutputText(std::string(78, 'a')); w.OutputKeyword("\\b"); w.OutputText("x"); },
                  std::string(78, 'a') + "\\b\r\nx"},
        WriteCase{"TextBreaksBeforeBlank",
                  [](CTestWriter& w) { w.OutputText(A80 + " bb/cc dd"); }, A80 + "\r\n bb/cc dd"},
        WriteCase{"TextBreaksBeforeSlash",
                  [](CTestWriter& w) { w.OutputText(A80 + "a/x y"); }, A80 + "a\r\n/x y"},
        WriteCase{"TextDoesNotBreakAtColumn80",
                  [](CTestWriter& w) { w.OutputText(A79 + " x"); }, A79 + " x"},
        WriteCase{"LongWordStaysOnOneLine",
                  [](CTestWriter& w) { w.OutputText(std::string(300, 'w')); w.OutputKeyword("}"); },
                  std::string(300, 'w') + "\r\n}"},
        // A text's own line end starts the count again; a group the text holds, and the blank
        // that ends a control word, are never broken.
        WriteCase{"LineEndInTextStartsTheCount",
                  [](CTestWriter& w) { w.OutputText(A80 + "\r\n{\\*\\cxt 53:0}"); w.OutputText(" a b"); },
                  A80 + "\r\n{\\*\\cxt 53:0} a b"},
        WriteCase{"GroupInTextNotBroken",
                  [](CTestWriter& w) { w.OutputText(A80 + "{\\*\\cxt 10:15:30:0 / x} y"); },
                  A80 + "{\\*\\cxt 10:15:30:0 / x}\r\n y"},
        WriteCase{"BlankEndingControlWordNotBroken",
                  [](CTestWriter& w) { w.OutputText(A80 + "\\par x\\{ y"); }, A80 + "\\par x\\{\r\n y"},
        WriteCase{"Cxrev", [](CTestWriter& w) { w.Cxrev(); w.OutputText("x"); }, "{\\*\\cxrev100}x"},
        WriteCase{"WholeFile",
                  [](CTestWriter& w) {
                      // The callbacks write no outer braces; File puts them around what Header and
                      // Document produce.
                      w.header = [](CTestWriter& h) { h.OutputKeyParam(szRTFCW_rtf, 1); h.Cxrev(); };
                      w.document = [](CTestWriter& d) { d.OutputText("Hi"); d.OutputKeyword(szRTFCW_par); };
                      w.File();
                  },
                  "{\\rtf1{\\*\\cxrev100}Hi\\par}"},
        WriteCase{"CreatimAsText",
                  [](CTestWriter& w) {
                      // The open control word shows that Creatim writes its group as text: a blank
                      // comes before the brace, where a brace written as a keyword would follow
                      // \par directly.
                      w.OutputKeyword(szRTFCW_par);
                      // Creatim keeps two digits of the year and pads with zeros, so 2005 gives
                      // yr05. Date writes the full year and no padding, and leaves a separator
                      // due.
                      w.Creatim(CTime32(2024, 5, 13, 10, 30, 0));
                  },
                  "\\par {\\creatim\\yr24\\mo05\\da13}"},
        WriteCase{"CreatimBefore2000", [](CTestWriter& w) { w.Creatim(CTime32(1999, 12, 31, 23, 0, 0)); },
                  "{\\creatim\\yr99\\mo12\\da31}"},
        WriteCase{"CreatimAfter2000", [](CTestWriter& w) { w.Creatim(CTime32(2005, 1, 2, 0, 0, 0)); },
                  "{\\creatim\\yr05\\mo01\\da02}"},
        WriteCase{"Date", [](CTestWriter& w) { w.Date(CTime32(2024, 5, 13, 10, 30, 0)); w.OutputText("x"); },
                  "\\yr2024\\mo5\\da13 x"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Marks, separators and line breaks that the writer adds itself count too. The last step goes from
// column 97 to a new line, where the brace takes column 1 and leaves 2.
TEST(RtfExport, ColumnCountsWhatIsWritten)
{
    CMemFile file;
    CTestWriter w(&file);
    EXPECT_EQ(w.Column(), 1);
    w.OutputKeyword("\\cxs", 1);  // "\*\cxs"
    EXPECT_EQ(w.Column(), 7);
    w.OutputKeyParam("\\fi", -360);
    EXPECT_EQ(w.Column(), 14);
    w.OutputText("ab");  // blank + ab
    EXPECT_EQ(w.Column(), 17);
    w.OutputText(A80);
    EXPECT_EQ(w.Column(), 97);
    w.OutputKeyword("}");  // new line first
    EXPECT_EQ(w.Column(), 2);
}

TEST(RtfExport, CopyCarriesColumnAndSeparatorState)
{
    CMemFile file;
    CTestWriter a(&file);
    a.OutputText(A79);
    // 79 characters and the two of \b lead to column 82, past the limit, so the separator due is a
    // line end.
    a.OutputKeyword("\\b");  // column 82, a separator is due
    CTestWriter b(nullptr);
    // The cast assigns the base part alone: the file, the column and the separator state. b had no
    // file before, and its text now reaches the file of a.
    static_cast<CRtfExport&>(b) = a;
    EXPECT_EQ(b.Column(), 82);
    b.OutputText("x");
    // Writing through b changed the shared file but not the state of a, so c still owes its own
    // separator and writes a second CR LF.
    CTestWriter c(a);  // a itself is still at column 82 before text
    c.OutputText("y");
    EXPECT_EQ(std::string(file.Data().begin(), file.Data().end()), A79 + "\\b\r\nx\r\ny");
}

TEST(RtfExport, SystemString)
{
    CMemFile file;
    CTestWriter w(&file);
    EXPECT_STREQ(w.GetSystemString(), "Tessaly 00220 RTF by Veltrane, Inc.");
}

TEST(RtfExport, WritingWithoutFileOrToAReadOnlyFileFails)
{
    // A missing file is reported as an invalid argument, by keywords and text alike. A file that
    // refuses the write gives the file's own exception, in the second half.
    CTestWriter none(nullptr);
    EXPECT_THROW(none.OutputKeyword("{"), CInvalidArgException);
    EXPECT_THROW(none.OutputText("x"), CInvalidArgException);

    const std::string path = tesstest::NewDir("rtfexport") + "/out.rtf";
    // The file is opened for reading without modeCreate, so it has to exist first.
    tesstest::WriteFile(path, "");
    CFile file(path.c_str(), CFile::modeRead);
    CTestWriter w(&file);
    EXPECT_THROW(w.OutputKeyword("{"), CFileException);
}

TEST(RtfExport, WritesARealFile)
{
    const std::string path = tesstest::NewDir("rtfexport2") + "/dict.rtf";
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CTestWriter w(&file);
        w.header = [](CTestWriter& h) { h.OutputKeyParam(szRTFCW_rtf, 1); h.OutputKeyword(szRTFCW_ansi); };
        w.document = [](CTestWriter& d) {
            d.OutputKeyword(szRTFGROUPBEGIN);
            // kIgnorable puts the \* mark before the word, so a reader that doesn't know the
            // destination can skip the group.
            d.OutputKeyword(szRTFCW_cxs, CRtfExport::kIgnorable);
            d.OutputText("KAT");
            d.OutputKeyword(szRTFGROUPEND);
            d.OutputText("cat");
            d.OutputKeyword(szRTFCW_par);
        };
        w.File();
        // The file is closed before its bytes are read back by path below.
        file.Close();
    }
    EXPECT_EQ(tesstest::ReadFile(path), "{\\rtf1\\ansi{\\*\\cxs KAT}cat\\par}");
}

}  // namespace
