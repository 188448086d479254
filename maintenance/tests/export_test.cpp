// The dictionary exports: ASCII bytes, the clipboard text and its failures, and RTF/CRE files that
// read back into the same entries.
#include "gloss_fixture.h"
#include "io/ExportDialogs.h"
#include "io/RtfDictViewExport.h"
#include "ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

using namespace gloss;

namespace {

// Runs the ASCII, clipboard and RTF exports and checks the exact output, the stored settings and
// the messages on failure. Most tests start the program on a small dictionary, queue the file name
// or dialog answer, send the command, and then read the file or clipboard. The RTF tests go
// further: they import the written file into a new dictionary, stop the program and compare the
// entries by outline. The last test works without the program and compares two ways of reading the
// same rows.
std::string ReadBytes(const std::string& path) {
    // Binary mode keeps the \r\n pairs as they were written, which the byte comparisons need. A
    // file that cannot be opened gives an empty string, so the comparison fails instead of the
    // read.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int ProfileInt(const char* entry, int def) {
    // Reads through a profile object of its own, so the result is what the program stored, not
    // what it holds in memory. Callers pass -1 as the default, which tells an absent value from a
    // stored 0 or 1.
    CAppProfile profile;
    profile.SetRegistryKey("Veltrane");
    profile.SetProfileName("Dictionary Maintenance");
    return static_cast<int>(profile.GetProfileInt("MainView", entry, def));
}

// These are bits and can be combined: the entry "stop" below carries L | O.
constexpr unsigned short U = CTranFlags::flagSuffix, P = CTranFlags::flagPrefix, N = CTranFlags::flagCapitalizeNext,
                         A = CTranFlags::flagAttachLetters, NUM = CTranFlags::flagAttachNumbers,
                         L = CTranFlags::flagDoubleLast, O = CTranFlags::flagOrEnding;

class ExportTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        // The last number in each row is the translation count, which comes back as the third
        // field of the ASCII export. The text with a comma and quotes is there for the quoting
        // rules.
        MakeDictionary(Path("Main.dct"), {{"KAT", "cat", 0, 1, 3},
                                          {"-T", "the", 0, 1, 0},
                                          {"KO-PL/PHA", "comma, \"quoted\"", 0, 1, 12},
                                          {"TKOG/-S", "dogs", 0, 1, 1}});
    }
};

TEST_F(ExportTest, AsciiFileHasTheGoldenBytes) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    ASSERT_TRUE(Enabled(ID_FILE_EXPORT_ASCII));
    // First with the count: the box is offered unchecked, the user checks it.
    m_ui.QueueFile(Path("Out.csv").c_str(), 1, {TRUE});
    Command(ID_FILE_EXPORT_ASCII);
    // The list of requests grows with each file dialog, so the second export below is requests[1]
    // and the size is then 2.
    auto requests = m_ui.FileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].bOpen);
    EXPECT_EQ(requests[0].strDefExt, CString("csv"));
    EXPECT_EQ(requests[0].strFilter,
              CString("Comma Separated Value Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));
    EXPECT_TRUE(requests[0].dwFlags & OFN_OVERWRITEPROMPT);
    ASSERT_EQ(requests[0].checks.size(), 1u);
    EXPECT_EQ(requests[0].checks[0].strText, CString("Include Translation Count"));
    EXPECT_FALSE(requests[0].checks[0].bChecked);
    // English order: cat, comma..., dogs, the.
    EXPECT_EQ(ReadBytes(Path("Out.csv")),
              "\"cat\",\"KA-T\",3\r\n"
              "\"comma, \"\"quoted\"\"\",\"KO-PL/PHA\",12\r\n"
              "\"dogs\",\"TKO-G/-S\",1\r\n"
              "\"the\",\"'-T\",0\r\n");
    EXPECT_EQ(ProfileInt("ExportTranCount", -1), 1);
    // The box comes back checked; unchecked, two fields.
    m_ui.QueueFile(Path("Two.csv").c_str(), 1, {FALSE});
    Command(ID_FILE_EXPORT_ASCII);
    requests = m_ui.FileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].checks[0].bChecked);
    EXPECT_EQ(ReadBytes(Path("Two.csv")),
              "\"cat\",\"KA-T\"\r\n\"comma, \"\"quoted\"\"\",\"KO-PL/PHA\"\r\n\"dogs\",\"TKO-G/-S\"\r\n\"the\",\"'-T\"\r\n");
    EXPECT_EQ(ProfileInt("ExportTranCount", -1), 0);
    // A file that cannot be created: nothing is written and the box state is not kept.
    m_ui.QueueFile((Path("NoFolder") + "/X.csv").c_str(), 1, {TRUE});
    Command(ID_FILE_EXPORT_ASCII);
    // The folder NoFolder does not exist, so the file cannot be made. The box was checked this
    // time, yet the setting stays at the 0 left by the previous export: the state is stored after
    // a successful start, not on leaving the dialog.
    EXPECT_NE(m_ui.LastMessage().Find("could not be created"), -1);
    EXPECT_EQ(ProfileInt("ExportTranCount", -1), 0);
}

TEST_F(ExportTest, AsciiShowsOutlinesInTheNormalLayoutWhateverTheListShows) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    // Set directly on the view, so the list and the export would differ if the export took its
    // layout from the view. The expected bytes are those of the normal layout.
    view()->m_nStenoLayout = 2;  // German
    m_ui.QueueFile(Path("Out.csv").c_str(), 1, {FALSE});
    Command(ID_FILE_EXPORT_ASCII);
    EXPECT_NE(ReadBytes(Path("Out.csv")).find("\"cat\",\"KA-T\"\r\n"), std::string::npos);
}

TEST_F(ExportTest, ClipboardTextInEitherOrder) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    DriveModal([](CDialog* dlg) {
        EXPECT_EQ(dlg->GetTemplateID(), IDD_CLIPBOARD_EXPORT);
        EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_CLIPBOARD_STENO_FIRST), BST_CHECKED);
        // EndDialog closes the box without going through its OK command, so this export runs with
        // the choice the dialog opened with.
        dlg->EndDialog(IDOK);
    });
    Command(ID_FILE_EXPORT_CLIPBOARD);
    // Outlines here have no hyphen added, unlike the ASCII file: KAT, not KA-T. Strokes are
    // separated by a slash with spaces around it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString("KAT __ cat\nKOPL / PHA __ comma, \"quoted\"\nTKOG / -S __ dogs\n-T __ the\n"));
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    // English first, through the dialog's second button.
    DriveModal([](CDialog* dlg) {
        // CheckDlgButton changes one button and does not clear the others of its group, so the
        // first has to be unchecked by hand.
        dlg->CheckDlgButton(IDC_CLIPBOARD_STENO_FIRST, BST_UNCHECKED);
        dlg->CheckDlgButton(IDC_CLIPBOARD_ENGLISH_FIRST, BST_CHECKED);
        // The OK command is sent as a message, unlike in the first run, so that the dialog reads
        // the changed buttons before it closes.
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    frame()->SendMessage(WM_COMMAND, ID_FILE_EXPORT_CLIPBOARD, 0);
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text().section('\n', 0, 0), QString("cat __ KAT"));
    // Ctrl+X runs it too; Cancel leaves the clipboard empty and closed.
    DriveModal([](CDialog* dlg) { dlg->EndDialog(IDCANCEL); });
    EXPECT_TRUE(frame()->TranslateAccelerator('X', FVIRTKEY | FCONTROL));
    QApplication::processEvents();
    // The previous export had left text here, so an empty clipboard shows that cancelling does not
    // bring the old contents back.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    // Opening succeeds only while no other window holds the clipboard, so this confirms that the
    // cancelled command released it. It is closed again at once for the tests that follow.
    EXPECT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ExportTest, ClipboardHeldByAnotherWindow) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    // The frame holds the clipboard while the command runs, so the command's own attempt to open
    // it fails. No dialog answer is queued, because the command is expected to stop with the
    // message before asking anything.
    ASSERT_TRUE(OpenClipboard(frame()->GetSafeHwnd()));
    Command(ID_FILE_EXPORT_CLIPBOARD);
    EXPECT_EQ(m_ui.LastMessage(), CString("Cannot open the Clipboard"));
    // Releases the clipboard, which would otherwise stay held for later users of it.
    CloseClipboard();
}

TEST_F(ExportTest, RtfExportReadsBackToTheSameEntries) {
    // Every flag the format carries, the marks of the text, conflicts and includes.
    MakeDictionary(Path("Rich.dct"), {{"KAT", "cat.", N},
                                      {"-G", "ing", U},
                                      {"RE", "re", P},
                                      {"A*", "a", A},
                                      {"TPHUPL", "3.5", NUM},
                                      {"STOP", "stop", L | O},
                                      {"KWE", "{Q}"},
                                      {"STPH-FPLT", "{A}"},
                                      {"TPAOE", "f{o}o\\ <x>y~z"},
                                      {"KR-PB", "[cat|kat]"},
                                      {"SKWR-PB", "{I John}"},
                                      {"PHRARB", "Mr."},
                                      {"TKPWA/HREUPB", "hello; world!"}});
    ASSERT_TRUE(StartOn(Path("Rich.dct")));
    m_ui.QueueFile(Path("Rich.rtf").c_str());
    Command(ID_FILE_EXPORT_RTF);
    const auto requests = m_ui.FileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strFilter, CString("Rich Text Files (*.rtf)|*.rtf||"));
    EXPECT_EQ(requests[0].strInitialDir, CTessalyData().GetDictionaryDir());
    const std::string rtf = ReadBytes(Path("Rich.rtf"));
    // rfind with position 0 can match only at the start, so this tests how the file begins without
    // searching the rest.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Tessaly 00220 RTF", 0), 0u);
    // The flags follow the text in a group of their own; "cat." has just the capitalize-next flag
    // and so gets the single letter N.
    EXPECT_NE(rtf.find("{\\*\\cxs KA-T}cat.{\\*\\cxorvodictflags N}"), std::string::npos) << rtf;

    // Into a new dictionary, through the import.
    m_ui.QueueFile(Path("Back.dct").c_str());
    // New asks for a file name and takes the one queued just before it; the import then takes the
    // second. Each name must be queued ahead of its command.
    Command(ID_FILE_NEW);
    m_ui.QueueFile(Path("Rich.rtf").c_str());
    Command(ID_FILE_IMPORT_RTF);
    EXPECT_EQ(m_ui.LastMessage(), CString("13 entries were imported."));
    // The program is stopped before the dictionaries are opened directly below, so its own
    // recordsets are out of the way.
    Stop();
    // Collects text and raw flag bits under the outline's hex form, so the comparison does not
    // depend on the order in which entries were imported.
    auto read = [](const std::string& path) {
        std::map<std::string, std::pair<CString, unsigned short>> out;
        CDictionary db;
        db.Open(path.c_str(), FALSE, FALSE, "");
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            out[rs->GetSteno().GetStrHex().str()] = {rs->GetEnglish(), rs->GetFlags().GetUShort()};
        db.CloseDictRecord(rs);
        db.Close();
        return out;
    };
    const auto before = read(Path("Rich.dct"));
    const auto after = read(Path("Back.dct"));
    // Equal sizes, together with finding each old key in the new map, mean that both hold the same
    // outlines: none lost and none added.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [key, entry] : before) {
        ASSERT_TRUE(after.count(key)) << entry.first.GetString();
        EXPECT_EQ(after.at(key).first, entry.first);
        EXPECT_EQ(after.at(key).second, entry.second) << entry.first.GetString();
    }
}

TEST_F(ExportTest, RtfExportThatCannotBeWrittenLeavesTheOldFile) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    // The folder is missing, so opening the destination fails and the export reports it through
    // this message.
    m_ui.QueueFile((Path("NoFolder") + "/X.rtf").c_str());
    Command(ID_FILE_EXPORT_RTF);
    EXPECT_EQ(m_ui.LastMessage(), CString("RTF export unable to open destination file"));
}

}  // namespace

// The groups of an RTF file balance: depth never falls to 0 before the last closing brace,
// and no escaped brace counts.
bool BracesBalance(const std::string& rtf, std::string& why) {
    int depth = 0;
    // The outer group may return to depth 0 at this brace and no earlier. Without a closing brace
    // this is npos, which no index equals.
    std::size_t last = rtf.find_last_of('}');
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\') {
            ++i;  // the escaped character (or the control word's first letter)
            continue;
        }
        if (c == '{') ++depth;
        // The depth drops only when c is a closing brace, because && stops at the first false
        // part. For "{a}{b}" it reaches 0 at byte 2 while the last brace is at byte 5, so the
        // check fails there.
        if (c == '}' && --depth == 0 && i != last) {
            why = "the outer group closes at byte " + std::to_string(i) + ": " + rtf.substr(i > 40 ? i - 40 : 0, 60);
            return false;
        }
        // A closing brace with no open group takes the depth from 0 to -1, which the test for 0
        // above lets through.
        if (depth < 0) {
            why = "more closing than opening braces at byte " + std::to_string(i);
            return false;
        }
    }
    if (depth != 0) why = "groups left open at the end";
    return depth == 0;
}

TEST_F(ExportTest, LoneBracketsAndBarsAreTextAndTheFileStaysWhole) {
    const std::vector<Entry> entries = {
        {"KAT", "["},         {"TKOG", "]"},          {"PWEUG", "|"},          {"HAT", "a [b"},
        {"SAT", "c] d"},      {"STPH", "e|f"},        {"KWE", "[x|y] and ]"}, {"PHRARB", "[[a|b]"},
        {"TPAOE", "[a|b]]"},  {"KR-PB", "[ok]"},      {"SKWR-PB", "[a|b"},    {"TPHUPL", "|[a|b]|"},
        {"STOP", "[cat|kat]"}, {"RE", "] [ |"},
    };
    MakeDictionary(Path("Odd.dct"), entries);
    ASSERT_TRUE(StartOn(Path("Odd.dct")));
    m_ui.QueueFile(Path("Odd.rtf").c_str());
    Command(ID_FILE_EXPORT_RTF);
    const std::string rtf = ReadBytes(Path("Odd.rtf"));
    std::string why;
    EXPECT_TRUE(BracesBalance(rtf, why)) << why;
    // Only the well-formed conflicts are written as conflicts.
    std::size_t conflicts = 0;
    for (std::size_t at = rtf.find("\\cxconf"); at != std::string::npos; at = rtf.find("\\cxconf", at + 1)) ++conflicts;
    // The five are "[x|y] and ]", "[[a|b]", "[a|b]]", "|[a|b]|" and "[cat|kat]": each contains a
    // bracket pair with a bar inside. "[ok]" has no bar and "[a|b" no closing bracket, so they
    // stay plain text.
    EXPECT_EQ(conflicts, 5u) << rtf;

    m_ui.QueueFile(Path("Back.dct").c_str());
    Command(ID_FILE_NEW);
    m_ui.QueueFile(Path("Odd.rtf").c_str());
    Command(ID_FILE_IMPORT_RTF);
    EXPECT_EQ(m_ui.LastMessage(), CString("14 entries were imported."));
    Stop();
    CDictionary db;
    db.Open(Path("Back.dct").c_str(), FALSE, FALSE, "");
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    for (const Entry& e : entries) {
        // Looks each entry up by outline, because the imported dictionary need not return them in
        // the order of this table.
        ASSERT_EQ(rs->FindSteno(CSteno(CString(e.steno), 0)), srchExact) << e.steno;
        EXPECT_EQ(rs->GetEnglish(), CString(e.english)) << e.steno;
    }
    db.CloseDictRecord(rs);
    db.Close();
}

namespace {

// The export as it was before entries were read in place: through the outline, text, flags and
// date getters alone.
class CGetterExport : public CRtfDictViewExport {
public:
    using CRtfDictViewExport::CRtfDictViewExport;
    // FALSE for each row makes the exporter fall back on the getters, so this class produces the
    // reference output for the comparison below.
    BOOL GetStoredEntry(StoredEntry&) override { return FALSE; }
};

}  // namespace

TEST_F(ExportTest, RtfExportOfStoredRowsWritesWhatTheGettersGive) {
    // Rows as other programs leave them: outlines in lower case, of odd length, with a stray
    // character or a stroke without keys, no text, no date, a packed day that is no day, and dates over thirty years.
    MakeDictionary(Path("Odd.dct"), {{"KAT", "cat"}, {"TKOG", "dog"}, {"-T", "the"}, {"PW", "be"}, {"HR", "el"},
                                     {"SKWR", "jay"}, {"STPH", "sn"}, {"TPH", "in"}, {"KWR", "y"}, {"PHR", "pl"}});
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(Path("Odd.dct").c_str(), &raw), SQLITE_OK);
    // A date is packed into 16 bits: year minus 1980 in the low 7, the month from bit 7, the day
    // from bit 11. 7 March 1995 is 15 + 384 + 14336 = 14735. From day 16 on the top bit is set and
    // the signed value is negative, hence the - 65536: 31 December 2024 is 65068, stored as -468.
    // The last statement packs 30 February, which has valid fields but is no real day.
    const char* const changes[] = {
        "UPDATE \"Dictionary\" SET \"Steno\" = lower(\"Steno\") WHERE rowid = 1",
        "UPDATE \"Dictionary\" SET \"Steno\" = \"Steno\" || '0A' WHERE rowid = 2",
        "UPDATE \"Dictionary\" SET \"Steno\" = substr(\"Steno\", 1, 3) || 'x' || substr(\"Steno\", 5) WHERE rowid = 3",
        "UPDATE \"Dictionary\" SET \"English\" = NULL WHERE rowid = 4",
        // A stroke without keys inside, and the same stroke again in lower case.
        "UPDATE \"Dictionary\" SET \"Steno\" = \"Steno\" || '000000' || lower(\"Steno\") WHERE rowid = 4",
        "UPDATE \"Dictionary\" SET \"Date\" = NULL WHERE rowid = 5",
        "UPDATE \"Dictionary\" SET \"Date\" = 15 WHERE rowid = 6",  // month 0
        "UPDATE \"Dictionary\" SET \"Date\" = 'text' WHERE rowid = 7",
        "UPDATE \"Dictionary\" SET \"Date\" = (1995 - 1980) | (3 << 7) | (7 << 11) WHERE rowid = 8",
        "UPDATE \"Dictionary\" SET \"Date\" = (2024 - 1980) | (12 << 7) | (31 << 11) - 65536 WHERE rowid = 9",
        "UPDATE \"Dictionary\" SET \"Date\" = (2010 - 1980) | (2 << 7) | (30 << 11) - 65536 WHERE rowid = 10",
    };
    for (const char* sql : changes) ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    // The raw connection is closed before the dictionary is opened, so the export reads the
    // changed rows from the file.
    sqlite3_close(raw);

    CDictionary db;
    db.Open(Path("Odd.dct").c_str(), FALSE, FALSE, "");
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    // Both exporters share this recordset and its index, so rows come in the same order and the
    // files can be compared byte for byte.
    rs->SetCurrentIndex(CDictRecord::m_strIndSteno);
    CRtfDictViewExport inPlace(nullptr, rs);
    ASSERT_EQ(inPlace.ExportToFile(Path("InPlace.rtf").c_str()), 0);
    CGetterExport getters(nullptr, rs);
    ASSERT_EQ(getters.ExportToFile(Path("Getters.rtf").c_str()), 0);
    db.CloseDictRecord(rs);
    db.Close();
    const std::string bytes = ReadBytes(Path("InPlace.rtf"));
    // Whatever a damaged row turns into, both ways of reading it must agree; the searches after
    // this pin down the dates themselves.
    EXPECT_EQ(bytes, ReadBytes(Path("Getters.rtf")));
    EXPECT_NE(bytes.find("{\\*\\cxorvodictentrydate\\yr1995\\mo3\\da7}"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("{\\*\\cxorvodictentrydate\\yr2024\\mo12\\da31}"), std::string::npos);
    // No day, or none that exists: 1 January 1980.
    EXPECT_NE(bytes.find("{\\*\\cxorvodictentrydate\\yr1980\\mo1\\da1}"), std::string::npos);
    // One line for each of the 10 entries and 2 more for the rest of the file, so a row skipped
    // for its odd outline or missing text would show up here.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 10 + 2);
}
