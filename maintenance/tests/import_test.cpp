// RTF/CRE dictionary import: the rules of the reader on hand-written files, files of other
// writers, damaged and foreign files, and the command with its account, cancel and undo.
#include "afx/clock.h"
#include "gloss_fixture.h"
#include "io/ImportRtf.h"
#include "io/RtfDictClient.h"

#include <QAbstractButton>
#include <QWidget>

#include <map>
#include <random>

using namespace gloss;

namespace {

// One entry as the tests compare it. A default Got has no flags, so a missing entry has to be told
// apart by other means; E does that with a value of its own.
struct Got {
    CString text;
    unsigned short flags = 0;
    CTime32 date;
};

// Every entry of a dictionary by its outline's RTF form.
std::map<std::string, Got> ReadAll(CDictRecord* rs) {
    // Keys are the outlines as GetStrRtf(0) writes them, so a lookup has to use the same spelling,
    // which Key produces. If two records gave the same key, the later one would replace the
    // earlier in the map and the size checks would come out short.
    std::map<std::string, Got> out;
    // An empty dictionary has no first record to move to, so the answer is an empty map. The
    // refused and cancelled imports rely on this path.
    if (rs->IsEmpty()) return out;
    rs->MoveFirst();
    while (!rs->IsEOF()) {
        out[rs->GetSteno().GetStrRtf(0).str()] = {rs->GetEnglish(), rs->GetFlags().GetUShort(), rs->GetDate()};
        rs->MoveNext();
    }
    return out;
}

// Reads the entries back from the file itself through a connection of its own. The command tests
// call it after Stop, when the program has let go of the dictionary, so it shows what was really
// stored.
std::map<std::string, Got> ReadFile(const std::string& path) {
    CDictionary db;
    db.Open(path.c_str(), FALSE, FALSE, "");
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    auto out = ReadAll(rs);
    db.CloseDictRecord(rs);
    db.Close();
    return out;
}

// The entry whose outline reads as rtf in the RTF form.
std::string Key(const char* rtf) {
    // The outline goes through CSteno and back so that a test may write it in a spelling other
    // than the one GetStrRtf gives. The result of SetRtf is not looked at here; the display lambda
    // in FilesOfOtherWriters does check it.
    CSteno s;
    s.SetRtf(rtf, 0);
    return s.GetStrRtf(0).str();
}
// Returns a reference into got, or to the static none, so the map must outlive the use of the
// result. A missing outline gives "<missing>" with flags 0xFFFF, which makes the comparison fail
// with a readable value instead of ending the test.
const Got& E(const std::map<std::string, Got>& got, const char* rtf) {
    static const Got none{"<missing>", 0xFFFF, CTime32()};
    auto it = got.find(Key(rtf));
    return it == got.end() ? none : it->second;
}
bool Has(const std::map<std::string, Got>& got, const char* rtf) { return got.count(Key(rtf)) != 0; }

// Short names for the flag bits, so that an expected combination reads as a sum: N | P is
// capitalize next together with prefix. Zero means that no flag is set.
constexpr unsigned short U = CTranFlags::flagSuffix, P = CTranFlags::flagPrefix, N = CTranFlags::flagCapitalizeNext,
                         A = CTranFlags::flagAttachLetters, NUM = CTranFlags::flagAttachNumbers,
                         L = CTranFlags::flagDoubleLast, O = CTranFlags::flagOrEnding;

// The header of a file from another system. Its outermost brace stays open: Body closes it, and
// the tests of damaged files leave it open on purpose. The style numbers 1, 2 and 3 given here are
// the ones that the \s1, \s2 and \s3 entries refer to.
const char* const kHead = "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Courtline 7 RTF}"
                          "{\\stylesheet{\\s0 Normal;}{\\s1 Question;}{\\s2 Answer;}{\\s3 Colloquy;}}\r\n";
// Differs from kHead in the \cxsystem text alone, so a different result for the same entries comes
// from the importer recognizing the writer.
const char* const kOwnHead = "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Tessaly 00220 RTF by Veltrane, Inc.}"
                             "{\\stylesheet{\\s0 Normal;}{\\s1 Question;}{\\s2 Answer;}{\\s3 Colloquy;}}\r\n";

// Adds the brace that ends the group opened by the head. Without it the importer would see a file
// cut short.
std::string Body(const char* head, const std::string& entries) { return head + entries + "}\r\n"; }

// Runs the importer directly, without the program's window or command. Import may be called
// several times in a test: each call works on a new dictionary, but m_result holds the account of
// the last call, so it has to be checked before the next one.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProfile();
        m_dir = tesstest::NewDir("gloss-import");
    }
    // Imports the bytes into a new dictionary and returns its entries.
    std::map<std::string, Got> Import(const std::string& rtf) {
        // The counter gives D0.dct, D1.dct and so on, so a second import in the same test starts
        // from an empty dictionary and cannot meet the outlines of the first as repeats.
        const std::string path = m_dir + "/D" + std::to_string(m_n++) + ".dct";
        CDictionary db;
        db.Create(path.c_str());
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        // The length is passed explicitly, so a zero byte among the random ones in FilesEndCleanly
        // is part of the input and does not end it.
        CMemFile file(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<UINT>(rtf.size()));
        m_result = GlossaristImportRtf(rs, file, "Test.rtf", nullptr);
        // The entries are copied out while the record is still open; the map holds its own strings
        // and remains valid after the dictionary is closed.
        auto out = ReadAll(rs);
        db.CloseDictRecord(rs);
        db.Close();
        return out;
    }
    std::string m_dir;
    int m_n = 0;
    RtfImportResult m_result;
    CScriptedUI m_ui;
    // Takes the address of m_ui, so it must be declared after it: members are built in this order
    // and destroyed in reverse, which ends the scope before the service it points to.
    CUIScope m_scope{&m_ui};
};

TEST_F(ImportTest, FlagLettersAddTheWordEndingVariants) {
    // The letters name the endings to add: S asks for -S and also -Z where the outline allows it,
    // while G, D and R ask for one variant each. The 1 and the L give no variant; they set a flag
    // on the entry itself.
    const auto got = Import(Body(kHead,
                                 "{\\*\\cxs KAT}cat{\\*\\cxorvodictflags S}\r\n"
                                 "{\\*\\cxs WAUFP}watch{\\*\\cxorvodictflags SGDR1}\r\n"
                                 "{\\*\\cxs STOP}stop{\\*\\cxorvodictflags LG}\r\n"
                                 "{\\*\\cxs TKOG}dog\r\n"));
    ASSERT_EQ(m_result.outcome, RtfImportResult::imported) << m_result.strMessage.GetString();
    // KAT ends in -T: -S but no -Z.
    ASSERT_TRUE(Has(got, "KAT") && Has(got, "KATS"));
    EXPECT_EQ(E(got, "KATS").text, CString("cats"));
    EXPECT_FALSE(Has(got, "KATZ"));
    // WAUFP: -S, -Z, -G, -D, -R, all without attach numbers.
    EXPECT_EQ(E(got, "WAUFP").flags, NUM);
    for (const char* v : {"WAUFPS", "WAUFPZ", "WAUFPG", "WAUFPD", "WAUFRP"}) EXPECT_TRUE(Has(got, v)) << v;
    EXPECT_EQ(E(got, "WAUFPS").text, CString("watches"));
    EXPECT_EQ(E(got, "WAUFPS").flags, 0);
    EXPECT_EQ(E(got, "WAUFPG").text, CString("watching"));
    EXPECT_EQ(E(got, "WAUFPD").text, CString("watched"));
    EXPECT_EQ(E(got, "WAUFRP").text, CString("watcher"));
    EXPECT_EQ(E(got, "WAUFRP").flags, 0);
    // Double last doubles the last letter for the ending, and the variant does not keep it.
    EXPECT_EQ(E(got, "STOP").flags, L);
    EXPECT_EQ(E(got, "STOPG").text, CString("stopping"));
    EXPECT_EQ(E(got, "STOPG").flags, 0);
    EXPECT_EQ(E(got, "TKOG").text, CString("dog"));
    // Four entries of the file and seven variants: one for KAT, five for WAUFP and one for STOP.
    // TKOG has no flag letters and adds none.
    EXPECT_EQ(got.size(), 11u);
    EXPECT_EQ(m_result.tally.nEntries, 4);
    EXPECT_EQ(m_result.tally.nVariants, 7);
}

TEST_F(ImportTest, PunctuationGivesFlagsInFilesOfOtherSystems) {
    // The text in the file, the text expected in the dictionary and the flags expected with it.
    // The ^ and the flags are separate results: "hello;" gains the ^ with no flag, and "," gains a
    // flag with no ^.
    struct Case {
        const char* text;
        const char* stored;
        unsigned short flags;
    } cases[] = {
        {"Mr.", "Mr.^", N | P},     {"etc.", "etc.", 0},       {"3.5", "3.5", NUM},   {"?", "?^", U | N},
        {",", ",", U},              {"cat.", "cat.^", N},      {"U.S.", "U.S.", 0},   {"a.", "a.", 0},
        {"hello;", "hello;^", 0},   {"wow!", "wow!^", N},      {"note:", "note:^", N}, {"$10", "$10", NUM},
        {"so,? then", "so, then", 0}, {"so,?x", "so, x", 0},   {"plain", "plain", 0},
    };
    std::string body;
    std::vector<std::string> outlines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // One-stroke outlines of their own: S, T, K ... with a vowel.
        const char* const lefts[] = {"S", "T", "K", "P", "W", "H", "R", "ST", "SK", "SP", "SW", "SH", "SR", "TK", "TP"};
        // The case number picks the left-hand keys, so this list must be at least as long as
        // cases; both have 15 items now. Case 0 becomes SA and case 3 becomes PA, which the checks
        // on own rely on, so a reordering of the cases must carry over to them.
        outlines.push_back(std::string(lefts[i]) + "A");
        body += "{\\*\\cxs " + outlines.back() + "}" + cases[i].text + "\r\n";
    }
    const auto got = Import(Body(kHead, body));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Looks the outline up as written, without Key. That works because these outlines are
        // already in the form that GetStrRtf gives.
        ASSERT_TRUE(got.count(outlines[i])) << cases[i].text;
        EXPECT_EQ(E(got, outlines[i].c_str()).text, CString(cases[i].stored)) << cases[i].text;
        EXPECT_EQ(E(got, outlines[i].c_str()).flags, cases[i].flags) << cases[i].text;
    }
    // The same file written by this suite keeps every translation as read.
    const auto own = Import(Body(kOwnHead, body));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(E(own, outlines[i].c_str()).flags, 0) << cases[i].text;
    EXPECT_EQ(E(own, "SA").text, CString("Mr."));
    EXPECT_EQ(E(own, "PA").text, CString("?"));
    // A shorter system name and no \cxdict or style sheet: the file still counts as this suite's
    // own, so the full stops bring neither a ^ nor a flag.
    const auto tagged = Import(Body("{\\rtf1\\ansi{\\*\\cxsystem Tessaly RTF}", "{\\*\\cxs SA}Mr.{\\*\\cxs TA}cat."));
    EXPECT_EQ(E(tagged, "SA").text, CString("Mr."));
    EXPECT_EQ(E(tagged, "TA").flags, 0);
}

TEST_F(ImportTest, ControlWordsOfTheEntryBody) {
    const auto got = Import(Body(kHead,
                                 "{\\*\\cxs TKA*RB}a\\emdash b\\~c\\tab d\\ldblquote e\\rquote\r\n"
                                 "{\\*\\cxs KWE}\\par\\s1{\\cxa Q}\r\n"
                                 "{\\*\\cxs STPH-FPLT}\\par\\s2{\\cxa A}\r\n"
                                 "{\\*\\cxs KHRO}\\par\\s3 \r\n"
                                 "{\\*\\cxs TK-LS}\\cxorvods\r\n"
                                 "{\\*\\cxs -G}\\cxds ing\r\n"
                                 "{\\*\\cxs RE}re\\cxds\r\n"
                                 "{\\*\\cxs A*}{\\cxfing a}\r\n"
                                 "{\\*\\cxs TPHR-RB}{\\cxp .}\r\n"
                                 "{\\*\\cxs SKWR-PB}\\cxinc0 John\r\n"
                                 "{\\*\\cxs TPAOE}f\\{o\\}o\\\\\r\n"
                                 "{\\*\\cxs KR-PB}{\\cxconf [{\\cxc cat}|{\\cxc kat}]}\r\n"));
    // The dash, hard space and tab become the characters -, _ and >, and the quotes become plain
    // ones. The space after a control word such as \emdash ends the word and is not text, so
    // "a\emdash b" gives "a-b".
    EXPECT_EQ(E(got, "TKA*RB").text, CString("a-b_c>d\"e'"));
    EXPECT_EQ(E(got, "KWE").text, CString("{Q}"));
    EXPECT_EQ(E(got, "STPH-FPLT").text, CString("{A}"));
    EXPECT_EQ(E(got, "KHRO").text, CString("{C}"));
    EXPECT_EQ(E(got, "TK-LS").text, CString("~"));
    EXPECT_EQ(E(got, "-G").text, CString("ing"));
    // The place of \cxds decides the flag: before the text, as in "\cxds ing", it makes a suffix,
    // and after it, as in "re\cxds", a prefix.
    EXPECT_EQ(E(got, "-G").flags, U);
    EXPECT_EQ(E(got, "RE").text, CString("re"));
    EXPECT_EQ(E(got, "RE").flags, P);
    EXPECT_EQ(E(got, "A*").text, CString("a"));
    EXPECT_EQ(E(got, "A*").flags, A);
    EXPECT_EQ(E(got, "TPHR-RB").text, CString(".^"));
    EXPECT_EQ(E(got, "TPHR-RB").flags, U | N | NUM);  // "." is made of number characters too
    EXPECT_EQ(E(got, "SKWR-PB").text, CString("{I John}"));
    EXPECT_EQ(E(got, "TPAOE").text, CString("f{o}o\\"));
    EXPECT_EQ(E(got, "KR-PB").text, CString("[cat|kat]"));
}

TEST_F(ImportTest, StyleSheetNamesTheQuestionStyle) {
    // The head is written out because kHead brings its own style sheet. Here Question is style 5
    // and style 1 is an ordinary one, so the importer must go by the style's name: \s5 gives {Q},
    // while \s1, a question under kHead, gives a plain "<".
    const auto got = Import(std::string("{\\rtf1\\ansi\\cxdict{\\stylesheet{\\s0 Normal;}{\\s5 Question;}{\\s1 Body;}}") +
                            "{\\*\\cxs KWE}\\par\\s5 {\\*\\cxs TPHO}\\par\\s1 }");
    EXPECT_EQ(E(got, "KWE").text, CString("{Q}"));
    EXPECT_EQ(E(got, "TPHO").text, CString("<"));
}

TEST_F(ImportTest, EntryDatesAndTheImportTime) {
    // The time of day is not midnight on purpose: TKOG, which has no date of its own, is expected
    // at 00:00:00 on 31 January, so the import time is cut down to its day. The clock must be in
    // place before Import runs and must outlive the scope that points to it.
    CManualClock clock(CTime32(2026, 1, 31, 15, 30, 0, -1).GetTime());
    CClockScope scope(&clock);
    const auto got = Import(Body(kHead,
                                 "{\\*\\cxs KAT}cat{\\*\\cxorvodictentrydate\\yr2020\\mo5\\da4}\r\n"
                                 "{\\*\\cxs TKOG}dog\r\n"
                                 "{\\*\\cxs PEUG}pig{\\*\\cxorvodictentrydate\\yr2020\\mo2\\dy15}\r\n"
                                 "{\\*\\cxs KOU}cow{\\*\\cxorvodictentrydate\\yr2020\\mo2\\da30}\r\n"));
    EXPECT_EQ(E(got, "KAT").date, CTime32(2020, 5, 4, 0, 0, 0, -1));
    EXPECT_EQ(E(got, "TKOG").date, CTime32(2026, 1, 31, 0, 0, 0, -1));
    // The import began on the 31st: a February date is still its own day.
    EXPECT_EQ(E(got, "PEUG").date, CTime32(2020, 2, 15, 0, 0, 0, -1));
    // A day the month does not have leaves the entry dated by the import.
    EXPECT_EQ(E(got, "KOU").date, CTime32(2026, 1, 31, 0, 0, 0, -1));
}

TEST_F(ImportTest, FilesOfOtherWriters) {
    // LF line ends, a header of another order, entries over several lines, groups of other
    // systems inside entries, number-bar and multi-stroke steno.
    const std::string file =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\n"
        "{\\*\\cxsystem Brevis RTF 3.1}\\cxdict{\\*\\cxrev100}{\\colortbl;\\red0\\green0\\blue0;}\n"
        "{\\*\\cxs KAT/-S}\ncats{\\*\\cxsvatdictflags N}{\\*\\cxsvatdictentrydate\\yr2016\\mo1\\da2}\n"
        "{\\*\\cxs #T-}\n1{\\*\\cxunknowngroup {\\nested x} y}\n"
        "{\\*\\cxs 1-9}\n1\n9\n"
        "{\\*\\cxs STKPWHR/AO*EU/-FRPBLGTSDZ}long\none\n"
        "{\\*\\cxs KAT/-S}kitties\n"
        "}\n";
    const auto got = Import(file);
    ASSERT_EQ(m_result.outcome, RtfImportResult::imported);
    // Brevis files replace a repeated outline instead of making a conflict.
    EXPECT_EQ(E(got, "KAT/-S").text, CString("kitties"));
    EXPECT_EQ(E(got, "KAT/-S").flags, 0);
    // Unlike Key, this also checks that the outline was read without error, since the number-bar
    // forms are themselves under test. Import's map is then searched with at, which throws when
    // the outline is missing.
    auto display = [](const char* rtf) {
        CSteno s;
        EXPECT_EQ(s.SetRtf(rtf, 0), 0) << rtf;
        return s.GetStrRtf(0).str();
    };
    EXPECT_EQ(got.at(display("#T-")).text, CString("1"));
    EXPECT_EQ(got.at(display("1-9")).text, CString("19"));
    // A line end inside an entry is dropped without leaving a space, so "long" and "one" join, as
    // do the 1 and the 9 above.
    EXPECT_EQ(E(got, "STKPWHR/AO*EU/-FRPBLGTSDZ").text, CString("longone"));
    // Five entries are in the file, but KAT/-S is there twice. The replacement is still counted as
    // a conflict, although no bracketed choice is made of it.
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(m_result.tally.nConflicts, 1);
    EXPECT_NE(m_result.strMessage.Find("replaced the earlier entry"), -1) << m_result.strMessage.GetString();
}

TEST_F(ImportTest, RepeatedOutlinesBecomeConflicts) {
    // The third KAT brings a text that the conflict already holds, so it counts as a repeat and
    // does not lengthen the choice. The second HOG is a repeat as well, yet its S is still acted
    // on: it asks for HOGS, finds the outline taken and is counted in nVariantsTaken.
    const auto got = Import(Body(kHead,
                                 "{\\*\\cxs KAT}cat\r\n{\\*\\cxs KAT}kat\r\n{\\*\\cxs KAT}cat\r\n"
                                 "{\\*\\cxs TKOG}dog{\\*\\cxorvodictflags S}\r\n{\\*\\cxs TKOGS}hounds\r\n"
                                 "{\\*\\cxs HOG}hog\r\n{\\*\\cxs HOGS}hogs\r\n{\\*\\cxs HOG}hog{\\*\\cxorvodictflags S}\r\n"));
    EXPECT_EQ(E(got, "KAT").text, CString("[cat|kat]"));
    // A variant made earlier meets an entry of the file: the file's entry joins it.
    EXPECT_EQ(E(got, "TKOGS").text, CString("[dogs|hounds]"));
    // A variant never overwrites an entry.
    EXPECT_EQ(E(got, "HOGS").text, CString("hogs"));
    // The two conflicts are "kat" joining "cat" and "hounds" joining the variant "dogs".
    EXPECT_EQ(m_result.tally.nConflicts, 2);
    EXPECT_EQ(m_result.tally.nRepeats, 2);
    EXPECT_EQ(m_result.tally.nVariantsTaken, 1);
    EXPECT_NE(m_result.strMessage.Find("1 word-ending variant was not added"), -1) << m_result.strMessage.GetString();
}

TEST_F(ImportTest, EntriesThatCannotBeTakenAreCountedAndNamed) {
    std::string longText(300, 'x');
    std::string longSteno = "KAT";
    // Makes an outline of 51 strokes. They are all readable, so the entry is refused for its
    // length and not as bad steno.
    for (int i = 0; i < 50; ++i) longSteno += "/KAT";
    const auto got = Import(Body(kHead, "{\\*\\cxs KAT}cat\r\n{\\*\\cxs KAT/XQZ}bad\r\n{\\*\\cxs }empty\r\n"
                                        "{\\*\\cxs TKOG}" + longText + "\r\n{\\*\\cxs " + longSteno + "}long\r\n"
                                        "{\\*\\cxs PEUG}pig\r\n"));
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(Has(got, "KAT") && Has(got, "PEUG"));
    // Two of the skipped entries begin with the stroke KAT. The text is still "cat", so an outline
    // that fails part of the way through does not store its readable beginning.
    EXPECT_EQ(E(got, "KAT").text, CString("cat"));
    const auto& t = m_result.tally;
    EXPECT_EQ(t.nBadSteno, 1);
    EXPECT_EQ(t.nNoSteno, 1);
    EXPECT_EQ(t.nLongText, 1);
    EXPECT_EQ(t.nLongSteno, 1);
    EXPECT_EQ(m_result.nIcon, MB_ICONEXCLAMATION);
    const CString& m = m_result.strMessage;
    EXPECT_NE(m.Find("2 entries were imported."), -1) << m.GetString();
    EXPECT_NE(m.Find("4 entries were skipped:"), -1) << m.GetString();
    EXPECT_NE(m.Find("\"KAT/XQZ\""), -1) << m.GetString();
    EXPECT_NE(m.Find("longer than 255 characters"), -1) << m.GetString();
}

TEST_F(ImportTest, ForeignAndDamagedFiles) {
    EXPECT_TRUE(Import("KAT,cat\r\nTKOG,dog\r\n").empty());
    // There are two kinds of refusal: notRtf for bytes that do not begin as RTF, and noEntries for
    // the letter below, which is proper RTF but holds no dictionary entry. Neither adds anything.
    EXPECT_EQ(m_result.outcome, RtfImportResult::notRtf);
    EXPECT_NE(m_result.strMessage.Find("is not an RTF/CRE dictionary"), -1);

    EXPECT_TRUE(Import("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Dear Sir,\\par}").empty());
    EXPECT_EQ(m_result.outcome, RtfImportResult::noEntries);

    // Cut short inside an entry: the whole entries before it are kept, the cut one is left out,
    // and the account names it.
    for (const char* tail : {"{\\*\\cxs PEUG}pi{\\*\\cxorvodict", "{\\*\\cxs PEUG}pi", "{\\*\\cxs PEU"}) {
        // Built from kHead without Body, whose closing brace would hide the cut.
        const auto cut = Import(std::string(kHead) + "{\\*\\cxs KAT}cat\r\n{\\*\\cxs TKOG}dog\r\n" + tail);
        EXPECT_EQ(m_result.outcome, RtfImportResult::imported) << tail;
        EXPECT_TRUE(m_result.bDamaged) << tail;
        EXPECT_EQ(cut.size(), 2u) << tail;
        EXPECT_TRUE(Has(cut, "KAT") && Has(cut, "TKOG")) << tail;
        EXPECT_NE(m_result.strMessage.Find("is damaged"), -1) << m_result.strMessage.GetString();
        EXPECT_NE(m_result.strMessage.Find("cut short, was left out"), -1) << m_result.strMessage.GetString();
        EXPECT_NE(m_result.strMessage.Find("PEU"), -1) << m_result.strMessage.GetString();
    }
}

// Adds nothing to ImportTest; it gives the test below a suite name of its own, by which it can be
// run or left out separately.
class HostileImportTest : public ImportTest {};

TEST_F(HostileImportTest, FilesEndCleanly) {
    // Groups nested without end, and random bytes after a valid header.
    std::string deep = std::string(kHead) + "{\\*\\cxs KAT}cat{\\*\\cxs TKOG}dog" + std::string(200000, '{');
    const auto got = Import(deep);
    EXPECT_TRUE(m_result.bDamaged);
    EXPECT_TRUE(Has(got, "KAT"));
    EXPECT_FALSE(Has(got, "TKOG"));
    // A fixed seed gives the same junk on each run, so a failure can be repeated; the round number
    // in the message tells which of the 20 inputs it was.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        std::string junk = kHead;
        // Pieces of RTF that lead the reader into its less usual paths: a style number too large
        // for 32 bits, \bin announcing raw bytes, a negative year, and \' followed by characters
        // that are not hexadecimal.
        const char pieces[][16] = {"{", "}", "\\cxs ", "\\*", "\\'", "\\par", "\\s99999999999", "KAT", "/", "\\bin5 ",
                                   "{\\*\\cxs ", "\\cxds", "\\cxinc", "\\yr-5", "\\'zz", "\0"};
        for (int i = 0; i < 2000; ++i) {
            // About one step in three adds a single random byte and the others a whole piece, so
            // the junk holds enough real control words to get past the first character of a group.
            if (rng() % 3 == 0)
                junk += static_cast<char>(rng() % 256);
            else
                junk += pieces[rng() % std::size(pieces)];
        }
        Import(junk);
        // Random input may or may not yield entries, so any outcome but failed is accepted.
        EXPECT_NE(m_result.outcome, RtfImportResult::failed) << round << m_result.strMessage.GetString() << m_ui.LastMessage().GetString();
    }
}

// ---- the command ----------------------------------------------------------------------------

class ImportCommandTest : public GlossTest {
protected:
    void WriteFile(const std::string& path, const std::string& bytes) {
        // Binary mode keeps the \r\n of the test data as it is on every platform.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

TEST_F(ImportCommandTest, ImportsIntoTheEmptyDictionaryAndGivesAnAccount) {
    MakeDictionary(Path("Empty.dct"), {});
    WriteFile(Path("In.rtf"), Body(kHead, "{\\*\\cxs KAT}cat{\\*\\cxorvodictflags S}\r\n{\\*\\cxs TKOG}dog\r\n"));
    ASSERT_TRUE(StartOn(Path("Empty.dct")));
    ASSERT_TRUE(Enabled(ID_FILE_IMPORT_RTF));
    // The answer to the file dialog must be queued before the command runs, because the command
    // asks for the file and finishes within Command.
    m_ui.QueueFile(Path("In.rtf").c_str());
    Command(ID_FILE_IMPORT_RTF);
    const auto requests = m_ui.FileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].bOpen);
    EXPECT_EQ(requests[0].strFilter, CString("Rich Text Files (*.rtf)|*.rtf||"));
    EXPECT_EQ(requests[0].strDefExt, CString("rtf"));
    EXPECT_TRUE(requests[0].dwFlags & OFN_FILEMUSTEXIST);
    EXPECT_EQ(requests[0].strInitialDir, CTessalyData().GetDictionaryDir());
    EXPECT_EQ(m_ui.LastMessage(), CString("2 entries were imported, and 1 word-ending variant added."));
    // The view lays out its page while painting, so TopText needs this to see the imported
    // entries.
    Paint();
    EXPECT_EQ(TopText(), CString("cat"));
    EXPECT_FALSE(Enabled(ID_FILE_IMPORT_RTF));  // it has entries now
    EXPECT_TRUE(Enabled(ID_FILE_EXPORT_RTF));
    // Run anyway, the handler does nothing: no file is asked for.
    GlossaristOnImportRtf(*view());
    EXPECT_EQ(m_ui.FileRequests().size(), 1u);
    // Closes the program first, so that ReadFile sees the finished file: KAT, its variant KATS and
    // TKOG.
    Stop();
    EXPECT_EQ(ReadFile(Path("Empty.dct")).size(), 3u);
}

TEST_F(ImportCommandTest, ACancelledImportLeavesTheDictionaryAsItWas) {
    MakeDictionary(Path("Empty.dct"), {});
    std::string body;
    // The 2,000 outlines are all different, as NumberedEntries can form 3,080 before one repeats.
    // The number gives the import enough work for its status window to appear and be cancelled.
    for (const Entry& e : NumberedEntries(2000)) body += std::string("{\\*\\cxs ") + e.steno + "}" + e.english + "\r\n";
    WriteFile(Path("Big.rtf"), Body(kHead, body));
    ASSERT_TRUE(StartOn(Path("Empty.dct")));
    Paint();
    m_ui.QueueFile(Path("Big.rtf").c_str());
    // The user presses Cancel in the status window as soon as it shows its first count.
    bool pressed = false;
    // Command does not return until the import is over, so the click has to come from a timer that
    // fires while the import handles events. The interval of 0 lets it look at every chance.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Once Cancel has been pressed, later ticks pass over every window, so the button is
            // clicked one time at most.
            if (pressed || !w->isVisible() || w->windowTitle() != "Operation Status") continue;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->text() == "Cancel") {
                    b->click();
                    pressed = true;
                }
        }
    });
    poll.start(0);
    Command(ID_FILE_IMPORT_RTF);
    poll.stop();
    // If this fails, the import ended before the button was found, and the checks below say
    // nothing about cancelling.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(m_ui.LastMessage(), CString("The import was cancelled. The dictionary is as it was before the import."));
    EXPECT_TRUE(rs()->IsEmpty());
    EXPECT_TRUE(Enabled(ID_FILE_IMPORT_RTF));
    Stop();
    // The check on rs() above covers the open dictionary; this one shows that no part of the
    // cancelled import reached the file.
    EXPECT_TRUE(ReadFile(Path("Empty.dct")).empty());
}

TEST_F(ImportCommandTest, AFileThatIsNoDictionaryIsRefused) {
    MakeDictionary(Path("Empty.dct"), {});
    WriteFile(Path("Notes.rtf"), "These are my notes.\r\n");
    ASSERT_TRUE(StartOn(Path("Empty.dct")));
    m_ui.QueueFile(Path("Notes.rtf").c_str());
    Command(ID_FILE_IMPORT_RTF);
    EXPECT_EQ(m_ui.LastMessage(),
              CString("Notes.rtf is not an RTF/CRE dictionary: it does not begin with \"{\\rtf\". Nothing was imported."));
    // The refusal comes before anything is written, so the dictionary that was open is still
    // empty.
    EXPECT_TRUE(rs()->IsEmpty());
}

}  // namespace
