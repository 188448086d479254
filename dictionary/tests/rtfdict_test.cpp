/*
 * Checks the RTF dictionary writer in two ways: against exact expected bytes, and by parsing its
 * output back and comparing entries. CListExport feeds a list to the exporter through overridden
 * getters, which read the entry at m_current, and sends the output to a memory file or to disk.
 * CDictionaryReader is the other half: the parser calls it for groups, control words and text, and
 * it rebuilds the entries from those calls. Fixture supplies texts that need escapes or special
 * marks, and the file tests take them from writer to reader.
 */
#include "dict_fixture.h"

#include "afx/ui_service.h"
#include "rtf/RtfControlWords.h"
#include "rtf/RtfParser.h"
#include "rtfdict/RtfDictExport.h"

#include <string>
#include <vector>

namespace {

// The tests fill this by position in braces, so moving a field changes the meaning of those lists.
struct Entry {
    CString steno;  // Normal layout text
    CString english;
    unsigned short flags;
    CTime32 date;
};

// Writes a list of entries; ExportToFile writes a whole file or appends, as the two programs'
// exporters do.
class CListExport : public CRtfDictExport {
public:
    explicit CListExport(std::vector<Entry> entries, bool append = false) : m_entries(std::move(entries)), m_append(append) {}
    void Document() override {
        // Section writes one entry and takes its parts from the getters below, so m_current must
        // be set before each call. An empty list writes nothing here, which leaves a file with
        // only its header and closing brace.
        for (m_current = 0; m_current < m_entries.size(); ++m_current) Section();
    }
    int ExportToFile(CString strPath) override { return m_append ? AppendToFile(strPath) : WriteWholeFile(strPath); }
    CString GetEnglish() override { return m_entries[m_current].english; }
    CSteno GetSteno() override { return CSteno(m_entries[m_current].steno, 0); }
    CTranFlags GetFlags() override { return CTranFlags(m_entries[m_current].flags); }
    CTime32 GetDate() override { return m_entries[m_current].date; }

    // The bytes one part writes, from a fresh line.
    template <class Part>
    std::string Bytes(const Entry& e, Part part) {
        // The list given to the constructor is replaced by this one entry and not put back, so a
        // writer used here no longer holds its original entries.
        m_entries = {e};
        m_current = 0;
        CMemFile mem;
        m_pOutputFile = &mem;
        // Each call starts from the same column and delimiter state. The tests reuse one writer
        // for many cases, and a column left over from the case before could change the bytes.
        m_bNoDelimiter = TRUE;
        m_nOutputColumn = 1;
        (this->*part)();
        // The memory file ends with this function, so the member must not keep pointing at it.
        m_pOutputFile = nullptr;
        return std::string(mem.Data().begin(), mem.Data().end());
    }
    // A whole file of the entries.
    std::string FileBytes() {
        CMemFile mem;
        m_pOutputFile = &mem;
        File();
        m_pOutputFile = nullptr;
        return std::string(mem.Data().begin(), mem.Data().end());
    }
    using CRtfDictExport::WriteEnglish;
    using CRtfDictExport::WriteSteno;
    // An entry as the writer's single control words put it, each through OutputKeyword and
    // OutputKeyParam (the base writer's own line breaking), from the given column.
    std::string WordByWord(const Entry& e, int column) {
        m_entries = {e};
        m_current = 0;
        CMemFile mem;
        m_pOutputFile = &mem;
        m_bNoDelimiter = TRUE;
        m_nOutputColumn = column;
        // This is the reference for Parts. Only the outline and date groups are put out word by
        // word; the translation goes through WriteEnglish in both, so comparing the two says
        // nothing about WriteEnglish itself.
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyword(szRTFCW_cxs, kIgnorable);
        OutputEscaped(GetSteno().GetStrRtf(m_nStenoLayout));
        OutputKeyword(szRTFGROUPEND);
        WriteEnglish();
        OutputKeyword(szRTFGROUPBEGIN);
        OutputKeyword(szRTFCW_cxorvodictentrydate, kIgnorable);
        Date(e.date);
        OutputKeyword(szRTFGROUPEND);
        m_pOutputFile = nullptr;
        return std::string(mem.Data().begin(), mem.Data().end());
    }
    // The same through WriteSteno, WriteEnglish and WriteDate.
    std::string Parts(const Entry& e, int column) {
        m_entries = {e};
        m_current = 0;
        CMemFile mem;
        m_pOutputFile = &mem;
        m_bNoDelimiter = TRUE;
        // The starting state is the same as in WordByWord, so a difference in the bytes comes from
        // how the groups are written.
        m_nOutputColumn = column;
        WriteSteno();
        WriteEnglish();
        WriteDate();
        m_pOutputFile = nullptr;
        return std::string(mem.Data().begin(), mem.Data().end());
    }

private:
    std::vector<Entry> m_entries;
    std::size_t m_current = 0;
    bool m_append;
};

const Entry kKat{"KAT", "[cat|kat]", 0x2000, Day(2024, 5, 17)};

// An empty list gives the header alone, and its last brace closes the rtf1 group. Section begins
// with its line break and does not end with one, so a file's final brace follows the last entry
// directly. The outline given as KAT is written KA-T, and flag 0x2000 becomes the letter N.
TEST(RtfDictExport, HeaderAndEntryMatchTheirGoldenBytes) {
    CListExport writer({});
    EXPECT_EQ(writer.FileBytes(),
              "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Tessaly 00220 RTF by Veltrane, Inc.}\\deff0\r\n"
              "{\\fonttbl {\\f0\\fmodern Courier New;}}{\\stylesheet{\\s0 Normal;}{\\s1 Question;}{\\s2 Answer;}\r\n"
              "{\\s3 Colloquy;}}{\\*\\cxtranopt\\numbar}}");
    // Lines break only between groups: an entry is one line, however far it runs.
    EXPECT_EQ(writer.Bytes(kKat, &CListExport::Section),
              "\r\n{\\*\\cxs KA-T}{\\cxconf [{\\cxc cat}|{\\cxc kat}]}{\\*\\cxorvodictflags N}{\\*\\cxorvodictentrydate"
              "\\yr2024\\mo5\\da17}");
}

TEST(RtfDictExport, TranslationMarksAndEscapes) {
    const struct {
        const char* text;
        unsigned short flags;
        const char* bytes;
    } cases[] = {
        {"cat", 0, "cat"},
        {"{Q}", 0x8000, "\\par\\s1{\\cxa Q}"},  // Suffix is suppressed by {Q}
        {"{A}", 0x4000, "\\par\\s2{\\cxa A}"},  // and Prefix by a question or answer
        {"{C}", 0x4000, "\\par\\s3\\cxds"},
        {"{P}x", 0, "\\par x"},
        {"ing", 0x8000, "\\cxds ing"},
        {"un", 0x4000, "un\\cxds"},
        {"abc", 0x1000, "{\\cxfing abc}"},
        {"a<b>c", 0, "a\\par b\\tab c"},
        {"~", 0, "\\cxorvods"},
        {"a\\b", 0, "a\\\\b"},
        {"ab}", 0, "ab\\}"},
        {"{X}", 0, "\\{X\\}"},
        {"x{", 0, "x\\{"},
        {"{I name}hello", 0, "\\cxinc0 namehello"},
        {"{I a\\b{c}x", 0, "\\cxinc0 a\\\\b\\{cx"},  // the name is escaped too
        {"{I unclosed", 0, "\\cxinc0 unclosed"},
        {"{I}", 0, "\\{I\\}"},
    };
    // One writer serves all rows, which works because Bytes resets the entry, column and delimiter
    // state each time.
    CListExport writer({});
    for (const auto& c : cases) {
        EXPECT_EQ(writer.Bytes({"KAT", c.text, c.flags, Day(2024, 1, 1)}, &CListExport::WriteEnglish), c.bytes)
            << c.text;
    }
}

TEST(RtfDictExport, FlagsAndLongTexts) {
    CListExport writer({});
    // Five of these flags give the five characters LONA1, while 0x100 and 0x80 add nothing. The
    // next case confirms it: those two with 0x4000 and 0x8000 write no flags group at all.
    const std::string all = writer.Bytes({"KAT", "x", 0x400 | 0x200 | 0x2000 | 0x1000 | 0x800 | 0x100 | 0x80, Day(2024, 1, 1)},
                                         &CListExport::Section);
    EXPECT_NE(all.find("{\\*\\cxorvodictflags LONA1}"), std::string::npos);
    const std::string none = writer.Bytes({"KAT", "x", 0x100 | 0x80 | 0x4000 | 0x8000, Day(2024, 1, 1)}, &CListExport::Section);
    EXPECT_EQ(none.find("cxorvodictflags"), std::string::npos);

    // A long text stays on the entry's one line.
    CString words;
    for (int i = 0; i < 40; ++i) words += "word ";
    const std::string text = writer.Bytes({"KAT", words, 0, Day(2024, 1, 1)}, &CListExport::Section);
    // Searching from the end finds the break at position 0, so it is the only one, although the
    // text is 40 * 5 = 200 characters long.
    EXPECT_EQ(text.rfind("\r\n"), 0u);
    EXPECT_NE(text.find(std::string(words.GetString())), std::string::npos);
}

// Reads an RTF dictionary back: groups, outlines, texts (\par and \tab as "<" and ">"), dates.
class CDictionaryReader : public CRtfParserClient {
public:
    enum { destText = 0, destSteno = 1, destDate = 2, destFlags = 3 };
    // The handlers treat a special character other than codePar as a tab, and a property that is
    // neither year nor month as a day. A word added to the table therefore needs a branch there
    // too.
    enum { codePar = 1, codeTab = 2, codeYear = 10, codeMonth = 11, codeDay = 12 };
    CDictionaryReader()
        : m_table(RtfBuildTransTbl({
              {szRTFCW_cxs, 0, RTFKIND_DESTINATION, destSteno},
              {szRTFCW_cxorvodictentrydate, 0, RTFKIND_DESTINATION, destDate},
              {szRTFCW_cxorvodictflags, 0, RTFKIND_DESTINATION, destFlags},
              {szRTFCW_par, 0, RTFKIND_SPECIALCHAR, codePar},
              {szRTFCW_tab, 0, RTFKIND_SPECIALCHAR, codeTab},
              {szRTFCW_yr, 0, RTFKIND_PROPERTY, codeYear},
              {szRTFCW_mo, 0, RTFKIND_PROPERTY, codeMonth},
              {szRTFCW_da, 0, RTFKIND_PROPERTY, codeDay},
          })) {}
    // An entry without a flags or date group keeps the empty string or the zeros.
    struct Read {
        std::string steno, english, flags;
        int year = 0, month = 0, day = 0;
    };
    // A new group inherits the current destination, so the nested choice groups of a conflict
    // still count as translation text. The depth and the size of m_stack change together and stay
    // equal.
    long PushState() override {
        m_stack.push_back(m_dest);
        ++m_depth;
        m_maxDepth = std::max(m_maxDepth, m_depth);
        return 0;
    }
    long PopState() override {
        // A closing brace with no open group is noted instead of popped, so the depth never falls
        // below zero and the tests learn of it through Balanced.
        if (m_stack.empty()) {
            m_unbalanced = true;
            return 0;
        }
        // Restoring the saved destination is what ends an outline, flags or date group: after
        // {\*\cxs KA-T} the next text is translation again.
        m_dest = m_stack.back();
        m_stack.pop_back();
        --m_depth;
        return 0;
    }
    // Text outside the file's group (after its closing brace) is no part of it.
    long OutputSpecialChar(int nCode) override {
        if (m_dest == destText && !entries.empty() && m_depth > 0) entries.back().english += nCode == codePar ? '<' : '>';
        return 0;
    }
    long OutputSpecialControl(int) override { return 0; }
    long OutputText(const char* text, bool) override {
        // These two branches need an entry to exist already. SetDest adds one when an outline
        // group opens, and the writer puts the flags group after the outline. Appending lets one
        // text arrive in several pieces.
        if (m_dest == destSteno) entries.back().steno += text;
        if (m_dest == destFlags) entries.back().flags += text;
        // Header text, such as a font name, comes before the first entry, and white space after
        // the file's last brace comes at depth 0. Both are dropped here.
        if (m_dest == destText && !entries.empty() && m_depth > 0) entries.back().english += text;
        return 0;
    }
    long OutputProperty(int nCode, int nValue) override {
        // A number met before the first outline has no entry to go to.
        if (entries.empty()) return 0;
        (nCode == codeYear ? entries.back().year : nCode == codeMonth ? entries.back().month : entries.back().day) = nValue;
        return 0;
    }
    // An outline group starts a new entry, and the translation, flags and date that follow belong
    // to it until the next outline group. The size of entries is thus the number of outline groups
    // met.
    void SetDest(int nCode) override {
        m_dest = nCode;
        if (nCode == destSteno) entries.emplace_back();
    }
    int GetDest() override { return m_dest; }
    RTFTransTblEntry* GetTransTbl() override { return m_table.data(); }
    int GetTransTblEntries() override { return static_cast<int>(m_table.size()); }

    // Both conditions are needed: "{a" leaves a depth of 1, while "a}" ends at depth 0 but sets
    // m_unbalanced.
    bool Balanced() const { return !m_unbalanced && m_depth == 0; }
    std::vector<Read> entries;

private:
    std::vector<RTFTransTblEntry> m_table;
    std::vector<int> m_stack;
    int m_dest = destText;
    int m_depth = 0;
    int m_maxDepth = 0;
    bool m_unbalanced = false;
};

CDictionaryReader ReadBack(const std::string& path) {
    CDictionaryReader reader;
    CFile file(path.c_str(), CFile::modeRead);
    CRtfParser parser(file, &reader);
    // EXPECT is used because ASSERT needs a function that returns void. The reader is returned
    // even after a failed parse, so callers assert the number of entries before they index them.
    EXPECT_EQ(parser.Run(false), 0);
    return reader;
}

// Tests pick entries by position, 0 to 4 in the whole-file test and 0 to 2 in the append test, so
// new entries belong at the end.
std::vector<Entry> Fixture() {
    return {
        {"KAT", "cat", 0, Day(2024, 5, 17)},
        {"KAT/TKOG", "[catalogue|cat dog]", 0x2000, Day(2023, 1, 2)},
        {"PHOUS", "a\\b{c}d", 0, Day(2022, 12, 31)},
        {"HORS", "line<next>tab", 0x1000, Day(2021, 7, 4)},
        {"STKPW", "{braced} and } and {", 0x400, Day(1999, 2, 28)},
        {"TPH", "{I Smith}hello", 0, Day(2010, 10, 10)},
        {"SKWR", "{Q}", 0x8000, Day(2011, 11, 11)},
        {"-D", "ed", 0x8000, Day(2012, 12, 12)},
    };
}

TEST(RtfDictExport, WholeFileParsesBackWithEveryEntry) {
    const std::string path = tesstest::NewDir("rtfdict") + "/Export.rtf";
    CListExport writer(Fixture());
    EXPECT_EQ(writer.ExportToFile(path.c_str()), 0);
    const std::string bytes = tesstest::ReadFile(path);
    EXPECT_EQ(bytes.rfind("{\\rtf1\\ansi", 0), 0u);
    EXPECT_EQ(bytes.back(), '}');
    const CDictionaryReader reader = ReadBack(path);
    EXPECT_TRUE(reader.Balanced());
    const std::vector<Entry> want = Fixture();
    ASSERT_EQ(reader.entries.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].steno.GetString());
        // Outlines are compared in their RTF form, since the file holds KA-T where the fixture
        // says KAT.
        EXPECT_EQ(reader.entries[i].steno, CSteno(want[i].steno, 0).GetStrRtf(0).str());
        EXPECT_EQ(reader.entries[i].year, want[i].date.GetYear());
        EXPECT_EQ(reader.entries[i].month, want[i].date.GetMonth());
        EXPECT_EQ(reader.entries[i].day, want[i].date.GetDay());
    }
    // Special characters come back as they were written.
    EXPECT_EQ(reader.entries[0].english, "cat");
    // The file wraps the conflict and each choice in groups of their own. On reading, the groups
    // disappear and the brackets and bar remain as text.
    EXPECT_EQ(reader.entries[1].english, "[catalogue|cat dog]");
    EXPECT_EQ(reader.entries[1].flags, "N");
    EXPECT_EQ(reader.entries[2].english, "a\\b{c}d");
    EXPECT_EQ(reader.entries[3].english, "line<next>tab");
    // Braces in a text are escaped in the file, so they come back as characters and do not upset
    // the balance checked above.
    EXPECT_EQ(reader.entries[4].english, "{braced} and } and {");
}

TEST(RtfDictExport, GroupsBreakAtTheLineEndAsSingleWordsDo) {
    // Texts of every length put the entry-date group at every column around the line end, and
    // starting columns do the same for the outline group.
    CListExport writer({});
    // The 11 columns and 76 lengths make 836 cases. Columns 74 to 82 put the outline group around
    // the line end, while from column 1 the growing text carries the date group across it.
    for (int column : {1, 60, 74, 75, 76, 77, 78, 79, 80, 81, 82}) {
        for (int length = 0; length <= 75; ++length) {
            const Entry e{"KAT/TKOG", CString(std::string(static_cast<std::size_t>(length), 'a').c_str()),
                          static_cast<unsigned short>(length % 3 ? 0 : 0x2000), Day(2024, 5, 17)};
            EXPECT_EQ(writer.Parts(e, column), writer.WordByWord(e, column)) << column << " " << length;
        }
    }
}

TEST(RtfDictExport, EveryEntryIsOneLineWhateverItsLength) {
    // Long texts with blanks and slashes, long conflicts and outlines that bring a group's "{"
    // to the line end: no line is broken inside an entry, so a reader that takes the file line
    // by line gets each entry whole.
    std::vector<Entry> entries;
    CString words, slashes, conflict = "[";
    // After 30 rounds words has 150 characters, slashes 210 and the finished conflict 421, all far
    // longer than a line of about 80.
    for (int k = 0; k < 30; ++k) {
        words += "word ";
        slashes += "and/or ";
        conflict += CString(k ? "|" : "") + "choice number";
    }
    conflict += "]";
    entries.push_back({"KAT", words, 0, Day(2024, 5, 17)});
    entries.push_back({"KAT/TKOG", slashes, 0x2000 | 0x1000, Day(2001, 1, 2)});
    entries.push_back({"PHOUS", conflict, 0, Day(1995, 3, 4)});
    CString outline;
    for (int k = 0; k < 12; ++k) outline += CString(k ? "/" : "") + "STKPWHR";
    entries.push_back({outline, "{Q}question text that runs on and on past the end of the line {I name}x", 0x400,
                       Day(2010, 10, 10)});
    // Each of the 25 pads moves the groups after the text one column further, so they start at 25
    // neighbouring columns.
    for (int pad = 60; pad <= 84; ++pad)
        entries.push_back({"TPH", CString(std::string(static_cast<std::size_t>(pad), 'a').c_str()) + " [x|y] tail",
                           0x200, Day(2012, 1, 1)});
    const std::string path = tesstest::NewDir("rtflines") + "/Export.rtf";
    CListExport writer(entries);
    EXPECT_EQ(writer.ExportToFile(path.c_str()), 0);
    const std::string bytes = tesstest::ReadFile(path);
    // The first pattern is a break straight after a group's opening brace; the second is a line
    // that starts with the remainder of such a group.
    EXPECT_EQ(bytes.find("{\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\r\n\\*"), std::string::npos);
    // After the header every line is one entry: it opens with the outline group and holds
    // the whole translation and the date group.
    std::vector<std::string> lines;
    // When no further break is found, the rest of the file becomes the last line and at is set to
    // the end, which stops the loop.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? bytes.size() : end + 2;
    }
    std::size_t entryLines = 0;
    for (const std::string& line : lines) {
        // Header lines are skipped. An entry broken before its date group fails the check below,
        // and the count after the loop catches one that does not start its own line.
        if (line.rfind("{\\*\\cxs ", 0) != 0) continue;
        ++entryLines;
        EXPECT_NE(line.find("{\\*\\cxorvodictentrydate\\yr"), std::string::npos) << line;
    }
    EXPECT_EQ(entryLines, entries.size());
    const CDictionaryReader reader = ReadBack(path);
    EXPECT_TRUE(reader.Balanced());
    ASSERT_EQ(reader.entries.size(), entries.size());
    EXPECT_EQ(reader.entries[0].english, std::string(words.GetString()));
    EXPECT_EQ(reader.entries[1].english, std::string(slashes.GetString()));
    EXPECT_EQ(reader.entries[2].english, std::string(conflict.GetString()));
    EXPECT_EQ(reader.entries[3].steno, CSteno(outline, 0).GetStrRtf(0).str());
}

TEST(RtfDictExport, BufferedFileHoldsTheBytesOfPieceByPieceWrites) {
    // Enough entries for several blocks of the writer's buffer, with long outlines and texts.
    std::vector<Entry> entries;
    const char* strokes[] = {"KAT", "TKOG", "STKPWHR", "-FRPBLGTSDZ", "PHOUS", "A*EU"};
    for (int i = 0; i < 3000; ++i) {
        CString steno, english;
        // Outlines run from 1 to 13 strokes and texts from 0 to 16 pieces, with a {Q} in the
        // middle of some. Days stay within 1 to 28, so each is valid in any month.
        for (int k = 0; k <= i % 13; ++k) steno += CString(k ? "/" : "") + strokes[(i + k) % 6];
        for (int k = 0; k < i % 17; ++k) english += (i % 5 == 0 && k == 3) ? "{Q} x" : "word ";
        entries.push_back({steno, english, static_cast<unsigned short>((i % 4) * 0x1000), Day(2000 + i % 25, 1 + i % 12, 1 + i % 28)});
    }
    const std::string path = tesstest::NewDir("rtfblocks") + "/Export.rtf";
    CListExport writer(entries);
    EXPECT_EQ(writer.ExportToFile(path.c_str()), 0);
    const std::string bytes = tesstest::ReadFile(path);
    // This guards the test's own premise: with 196608 bytes or fewer, the comparison below might
    // no longer span several blocks.
    EXPECT_GT(bytes.size(), 3u * 65536);
    // A second writer sends the same entries to memory, so the disk path is compared with output
    // that did not pass through it.
    EXPECT_EQ(bytes, CListExport(entries).FileBytes());
}

TEST(RtfDictExport, AppendingAddsBeforeTheClosingBrace) {
    CScriptedUI ui;
    CUIScope scope(&ui);
    const std::string dir = tesstest::NewDir("rtfappend");
    const std::string path = dir + "/User.rtf";
    // A missing file is written whole.
    CListExport first({Fixture()[0]}, true);
    EXPECT_EQ(first.ExportToFile(path.c_str()), 0);
    // White space after the closing brace is passed over and kept.
    tesstest::WriteFile(path, tesstest::ReadFile(path) + "\r\n \t\r\n");
    CListExport second({Fixture()[2]}, true);
    EXPECT_EQ(second.ExportToFile(path.c_str()), 0);
    const std::string bytes = tesstest::ReadFile(path);
    // The seven characters are the closing brace and the six of white space added above.
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "}\r\n \t\r\n");
    const CDictionaryReader reader = ReadBack(path);
    EXPECT_TRUE(reader.Balanced());
    ASSERT_EQ(reader.entries.size(), 2u);
    // This also shows where the entry went: translation text written after the closing brace would
    // be at depth 0, and the reader would have dropped it.
    EXPECT_EQ(reader.entries[1].english, "a\\b{c}d");
    EXPECT_TRUE(ui.Messages().empty());

    // A file that does not end with a closing brace is left alone, and the user is told.
    const std::string other = dir + "/NotRtf.txt";
    // The contents cover text without a brace, an empty file and white space alone, where the
    // backward search for a brace runs out of file.
    for (const char* content : {"plain text\r\n", "", "   \r\n"}) {
        tesstest::WriteFile(other, content);
        CListExport third({Fixture()[1]}, true);
        EXPECT_EQ(third.ExportToFile(other.c_str()), CRtfDictExport::resultNotRtf);
        EXPECT_EQ(third.m_nResult, CRtfDictExport::resultNotRtf);
        EXPECT_EQ(tesstest::ReadFile(other), content);
    }
    // Each of the three refusals gives one message. The count is taken before the next export, so
    // that one cannot affect it.
    EXPECT_EQ(ui.Messages().size(), 3u);
    EXPECT_NE(ui.LastMessage().Find("closing brace"), -1);

    // A destination that can be neither opened nor created.
    CListExport fourth({Fixture()[1]}, true);
    // The parent folder does not exist and the exporter does not create it.
    EXPECT_EQ(fourth.ExportToFile((dir + "/missing/folder/x.rtf").c_str()), CRtfDictExport::resultCannotOpen);
}

}  // namespace

TEST(RtfDictExport, StrokeFormsOfEveryLengthAreWrittenTheSameWhenMetAgain) {
    // Forms of one to twenty-odd characters, each outline written twice: the same both times.
    const char* const outlines[] = {"S", "KAT", "STKPWHR", "STKPWHR-FRPB", "STKPWHRAOEUFRPB", "STKPWHRAO*EUFRPBLGTSDZ",
                                    "#STKPWHRAO*EUFRPBLGTSDZ", "-Z", "#T", "KAT/STKPWHRAO*EUFRPBLGTSDZ/KAT/-Z"};
    // Both rounds must use this one writer, so that anything it remembers about a stroke in the
    // first round is in use in the second. KAT also occurs twice within the last outline.
    CListExport writer({});
    for (int round = 0; round < 2; ++round) {
        for (const char* outline : outlines) {
            const CSteno steno(outline, 0);
            EXPECT_EQ(writer.Bytes({outline, "x", 0, Day(2024, 1, 1)}, &CListExport::WriteSteno),
                      "{\\*\\cxs " + steno.GetStrRtf(0).str() + "}")
                << outline << " round " << round;
        }
    }
}
