// The glossary: the comment split, the list read from a real protected dictionary in English
// order, the delayed search, the keys, what it keeps in the profile, and damaged files.
#include "wren_fixture.h"

#include "GlossaryDlg.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "settings/TessalyData.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include <sqlite3.h>

#include <filesystem>

using namespace wren;

namespace {

// Checks the glossary dialog from the outside, by starting the trainer, sending its menu command
// and reading the child controls back. WriteGlossary turns Entry pairs into a password-protected
// dictionary, and the fixture points the lessons folder at a directory of its own, where the
// dialog looks for that file. Tests that expect rows write the dictionary before Open, and call
// Stop before opening again so that the next Open starts a new run. The damaged-file tests put
// broken bytes or endless views in the dictionary's place and check what the dialog shows and how
// long it takes.
struct Entry
{
    const char* steno;
    const char* english;
};

// A protected dictionary as the school's server delivers it.
void WriteGlossary(const std::string& path, std::initializer_list<Entry> entries)
{
    {
        // The inner braces destroy maker before CDictionary opens the same path. The password goes
        // in joined to the locale string, and that is what makes the new file protected.
        CDaoDatabase maker;
        maker.Create(path.c_str(), CString(dbLangGeneral) + CDictionary::GetPasswordConnect());
    }
    CDictionary dict;
    dict.Open(path.c_str(), FALSE, FALSE, CDictionary::GetPasswordConnect());
    CDictRecord* rs = dict.OpenDictRecord(dbOpenTable);
    // Entries go in as the caller lists them, unsorted, so an ordered list in a test proves the
    // reading side did the ordering.
    for (const Entry& e : entries) {
        CSteno steno;
        steno.SetString(e.steno, 0);
        rs->AddEntry(steno, e.english, CTranFlags(), CTime32::GetTickCount(), dupAsk, 0, CTime32::GetTickCount());
    }
    // The record came from dict, so it is handed back before dict closes.
    dict.CloseDictRecord(rs);
    dict.Close();
}

// Expected strokes are formatted by CSteno from the same SetString call WriteGlossary uses, so the
// tests do not fix the display form themselves.
CString Display(const char* steno)
{
    CSteno s;
    s.SetString(steno, 0);
    return s.GetStrDisplay(0);
}

class GlossaryTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        m_lessons = tesstest::NewDir("glossary-lessons");
        // Has to name the same folder as GlossaryPath, or the dialog would look elsewhere and
        // every list would be empty.
        CTessalyData(0x2001F).SetWrenfieldTranscriptDir(m_lessons.c_str());
    }
    std::string GlossaryPath() const { return m_lessons + "/THE Corvana.dct"; }
    // Starts the trainer only when no frame is up, so a test can call it again after Stop. The
    // result is null when the start fails or the frame holds no glossary dialog, hence the ASSERT
    // after each call.
    CGlossaryDlg* Open()
    {
        if (!frame() && !Start({Lesson("Lesson 1.cvx")}))
            return nullptr;
        Command(ID_TOOLS_GLOSSARY);
        return dynamic_cast<CGlossaryDlg*>(frame()->m_pGlossaryDlg);
    }
    static QListWidget* List(CGlossaryDlg* d) { return qobject_cast<QListWidget*>(d->GetDlgItem(IDC_GLOSSARY_LIST)->GetWidget()); }
    static std::vector<std::string> Rows(CGlossaryDlg* d)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List(d)->count(); ++i)
            rows.push_back(List(d)->item(i)->text().toStdString());
        return rows;
    }
    // With no selection the result is an empty string, so a comparison with a row's text fails
    // instead of asking for row -1.
    static CString Selected(CGlossaryDlg* d)
    {
        auto* list = static_cast<CListBox*>(d->GetDlgItem(IDC_GLOSSARY_LIST));
        CString s;
        if (list->GetCurSel() >= 0)
            list->GetText(list->GetCurSel(), s);
        return s;
    }
    // The details box as shown, its line ends as the dialog keeps them.
    static CString Details(CGlossaryDlg* d)
    {
        CString s;
        d->GetDlgItemText(IDC_GLOSSARY_DETAILS, s);
        s.Replace("\r\n", "\n");
        CString kept = d->m_strDetails;
        kept.Replace("\r\n", "\n");
        // Trailing white space is left out of the comparison on both sides; a difference anywhere
        // else between the control and the dialog's own string fails the calling test.
        EXPECT_EQ(s.TrimRight(), CString(kept).TrimRight());
        // The stored string goes back with its line ends untouched, so callers expect "\r\n". An
        // entry without a comment gives its strokes followed by "\r\n\r\n", the blank line
        // included.
        return d->m_strDetails;
    }
    std::string m_lessons;
};

TEST(GlossarySplit, CommentGroupsComeOffTheEnglishText)
{
    // A group without a closing brace runs to the end of the text. Only the outer spaces are
    // trimmed: " left {J mid } right " loses the group but keeps the space on each side of it,
    // which leaves two between the words.
    struct Case
    {
        const char* text;
        const char* english;
        const char* comment;
    } const cases[] = {
        {"{J  the ending -ing } walking", "walking", "the ending -ing"},
        {"cat {J no closing brace", "cat", "no closing brace"},
        {"{J only a comment}", "", "only a comment"},
        {"plain words", "plain words", ""},
        {" left {J mid } right ", "left  right", "mid"},
        {"word {J", "word", ""},
    };
    for (const Case& c : cases) {
        CString english, comment;
        CGlossaryDlg::SplitComment(c.text, english, comment);
        EXPECT_EQ(english, CString(c.english)) << c.text;
        EXPECT_EQ(comment, CString(c.comment)) << c.text;
    }
}

TEST_F(GlossaryTest, AProtectedDictionaryListsInEnglishOrderAndOpensAtTheDefaultSearch)
{
    // Six entries give five rows: the one that is nothing but a comment has no English text left
    // after the split and is not listed.
    WriteGlossary(GlossaryPath(), {{"KAT", "cat"},
                                   {"KWEPB/PWEU", "quenby {J a name from the lessons}"},
                                   {"AEUPL", "aim"},
                                   {"TPHOPB", "{J only a comment}"},
                                   {"KWEPBZ", "quenbys"},
                                   {"TKOG", "dog"}});
    CGlossaryDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"aim", "cat", "dog", "quenby", "quenbys"}));
    // Nothing was typed, so this selection comes from the search the dialog starts with.
    EXPECT_EQ(Selected(dlg), CString("quenby"));
    EXPECT_EQ(Details(dlg), Display("KWEPB/PWEU") + "\r\n\r\na name from the lessons");
    EXPECT_TRUE(dlg->GetDlgItem(IDC_GLOSSARY_LIST)->GetWidget()->font().bold());
    EXPECT_TRUE(m_ui.Messages().empty());
    // The file was only read.
    CDictionary check;
    // Opens the file a second time while the dialog is still up, with the password it was made
    // with.
    check.Open(GlossaryPath().c_str(), FALSE, TRUE, CDictionary::GetPasswordConnect());
    EXPECT_TRUE(check.IsOpen());
}

TEST_F(GlossaryTest, TheSearchFollowsOnTheTimerAndEnterIsConsumed)
{
    WriteGlossary(GlossaryPath(), {{"KAT", "cat"}, {"KAPB", "can"}, {"TKOG", "dog"}, {"TKO*LG", "doggedly"}});
    CGlossaryDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const CString before = Selected(dlg);
    // Upper case on purpose: the row found is "dog", so the search ignores case.
    dlg->SetDlgItemText(IDC_GLOSSARY_SEARCH, "DOG");
    QApplication::processEvents();
    EXPECT_EQ(Selected(dlg), before);  // not before the timer fires
    // The timer message is sent by hand, so the test does not wait for the real delay. "doggedly"
    // begins with the same letters, but "dog" comes first in the order and wins.
    dlg->SendMessage(WM_TIMER, GLOSSARY_TIMER_SEARCH, 0);
    EXPECT_EQ(Selected(dlg), CString("dog"));
    EXPECT_EQ(Details(dlg), Display("TKOG") + "\r\n\r\n");

    // No row begins with it: the selection stays.
    dlg->SetDlgItemText(IDC_GLOSSARY_SEARCH, "zebra");
    dlg->SendMessage(WM_TIMER, GLOSSARY_TIMER_SEARCH, 0);
    EXPECT_EQ(Selected(dlg), CString("dog"));

    // Enter in the search box selects at once and never closes the dialog; Down moves the list.
    QWidget* search = dlg->GetDlgItem(IDC_GLOSSARY_SEARCH)->GetWidget();
    dlg->SetDlgItemText(IDC_GLOSSARY_SEARCH, "ca");
    dlg->GetDlgItem(IDC_GLOSSARY_SEARCH)->SetFocus();
    // No timer message is sent here, so the new selection can only come from the key. Both "can"
    // and "cat" begin with "ca", and the first in order is taken.
    Key(search, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Selected(dlg), CString("can"));
    EXPECT_TRUE(dlg->IsWindowVisible());
    Key(search, Qt::Key_Down);
    EXPECT_EQ(Selected(dlg), CString("cat"));
    EXPECT_EQ(Details(dlg), Display("KAT") + "\r\n\r\n");
    dlg->GetDlgItem(IDC_GLOSSARY_DETAILS)->SetFocus();
    // The search box still holds "ca". Had Enter in the details box run the search again, the
    // selection would have jumped back from "cat" to "can".
    Key(dlg->GetDlgItem(IDC_GLOSSARY_DETAILS)->GetWidget(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Selected(dlg), CString("cat"));

    // Closing the frame keeps the search for the next run.
    Stop();
    // What is kept is the typed text "ca", not the selected row "cat".
    EXPECT_EQ(Profile().GetProfileString("DownloadDlg", "Last Search", ""), CString("ca"));
    // The default of -1 makes a position that was never written fail the check.
    EXPECT_GE(static_cast<int>(Profile().GetProfileInt("DownloadDlg", "Left", -1)), 0);
}

TEST_F(GlossaryTest, AMissingFileOrAWrongPasswordLeavesTheListEmpty)
{
    CGlossaryDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(Rows(dlg).empty());
    // The empty list says why, once, naming the file looked for.
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    // Find returning 0 means the message begins with this text; the file name may stand anywhere
    // in it.
    EXPECT_EQ(m_ui.LastMessage().Find("There is no theory dictionary in the lessons folder"), 0)
        << m_ui.LastMessage().GetString();
    EXPECT_NE(m_ui.LastMessage().Find("THE Corvana.dct"), -1);
    Stop();

    WriteGlossary(GlossaryPath(), {{"KAT", "cat"}});
    // The file is written before this setting changes, so the new value cannot become the password
    // the file is made with.
    CTessalyData(0x2001F).SetDictionaryPassword("not the one");
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(Rows(dlg).empty());
    // The database's own report, and nothing more.
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    // The report must not show the password that was tried.
    EXPECT_EQ(m_ui.LastMessage().Find("not the one"), -1);
    EXPECT_EQ(m_ui.LastMessage().Find("glossary is empty"), -1);
    CTessalyData(0x2001F).SetDictionaryPassword(CString());
}

// Damaged files from the server: an error, never a crash, and the file left as it was.
class HostileGlossaryTest : public GlossaryTest
{
};

TEST_F(HostileGlossaryTest, DamagedFilesGiveAnErrorNeverACrash)
{
    WriteGlossary(GlossaryPath(), {{"KAT", "cat"}, {"TKOG", "dog"}, {"AEUPL", "aim"}});
    QFile good(GlossaryPath().c_str());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // The good bytes are kept in memory because every case below overwrites the file on disk.
    const QByteArray bytes = good.readAll();
    good.close();
    struct Case
    {
        const char* what;
        QByteArray content;
    };
    QByteArray pages = bytes;
    // The first 1024 bytes stay whole, so the file still starts like a database and the damage is
    // met later. After that every seventh byte is replaced: at 1024 the low byte of the offset is
    // 0 and 0xA5 is written, at 1031 it is 7 and 0xA2 is written.
    for (int i = 1024; i < pages.size(); i += 7)
        pages[i] = static_cast<char>(0xA5 ^ i);
    // The file is an SQLite database, whose header is 100 bytes long, so "header only" ends
    // exactly where the first page's content would begin.
    const Case cases[] = {
        {"garbage", QByteArray(4096, 'x')},
        {"header only", bytes.left(100)},
        {"cut short", bytes.left(bytes.size() / 2)},
        {"scrambled pages", pages},
    };
    for (const Case& c : cases) {
        QFile f(GlossaryPath().c_str());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        m_ui.Clear();
        CGlossaryDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr) << c.what;
        // Three is the number of entries in the good file. A damaged one may still give some of
        // them, so the check is an upper bound.
        EXPECT_LE(Rows(dlg).size(), 3u) << c.what;
        QFile after(GlossaryPath().c_str());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // Read back while the dialog is still open, so a repair or rewrite made on opening would
        // show.
        EXPECT_EQ(after.readAll(), c.content) << c.what;
        // Ends the run, so that the next case's Open starts the trainer again instead of reusing
        // this frame.
        Stop();
    }
}

}  // namespace

namespace {

// A glossary whose tables are swapped for views that never end: the damaged-file message, at
// once, never a frozen program.
TEST_F(HostileGlossaryTest, ARecursiveViewInPlaceOfATableIsADamagedFile)
{
    const struct
    {
        const char* what;
        const char* table;
    } cases[] = {{"the entries", "Dictionary"},
                 {"the layer's own table list", "__tessdao_tables"},
                 // Read before any check: only the statements' time bound ends it.
                 {"the layer's format and password record", "__tessdao_meta"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's file, so each dictionary is created from nothing. On the
        // first pass there is no file, and remove then just returns false.
        std::filesystem::remove(GlossaryPath());
        WriteGlossary(GlossaryPath(), {{"KAT", "cat"}, {"TKOG", "dog"}});
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(GlossaryPath().c_str(), &db));
        // The view keeps the table's columns and counts for ever.
        std::string columns;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + std::string(c.table) + "\")").c_str(), -1,
                                                &st, nullptr));
        // Column 1 of table_info is the column name. A table with columns A and B gives: n AS "A",
        // n AS "B". Queries that name the old columns therefore still compile against the view.
        while (sqlite3_step(st) == SQLITE_ROW)
            columns += std::string(columns.empty() ? "" : ", ") + "n AS \"" +
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + "\"";
        sqlite3_finalize(st);
        // table_info gives no rows for a table that does not exist, so a wrong name in the cases
        // stops here.
        ASSERT_FALSE(columns.empty());
        // The view takes the dropped table's name. Its recursive part has no end condition, so a
        // statement that reads it through never finishes by itself.
        const std::string sql = "PRAGMA writable_schema=OFF; DROP TABLE \"" + std::string(c.table) +
                                "\"; CREATE VIEW \"" + c.table +
                                "\" AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT " +
                                columns + " FROM r;";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
        sqlite3_close(db);

        // The trainer is started before the clock, so only the glossary command is timed.
        ASSERT_TRUE(Start({Lesson("Lesson 1.cvx")}));
        m_ui.Clear();
        QElapsedTimer t;
        t.start();
        Command(ID_TOOLS_GLOSSARY);
        const qint64 ms = t.elapsed();
        auto* dlg = dynamic_cast<CGlossaryDlg*>(frame()->m_pGlossaryDlg);
        ASSERT_NE(dlg, nullptr);
        // The time is looked at only once the command has returned: a slow opening fails here,
        // while one that never ends would hang the test.
        EXPECT_LT(ms, 2000) << "the glossary took " << ms << " ms";
        EXPECT_TRUE(Rows(dlg).empty());
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_NE(m_ui.Messages()[0].text.Find("damaged"), -1) << m_ui.Messages()[0].text;
        Stop();
    }
}

}  // namespace
