/*
 * Runs CCmdDatabase against files in the fixture's directory. A macro lives in two places, a row
 * in the "MacroNames" table of the command file and a stream of the same name in the macro file
 * beside it, so the tests look at both after adding, deleting and reopening. Errors show up as
 * return codes and as messages collected in m_ui, and many tests count those messages. Most stream
 * tests call MakeFile and then Open, because a database that has only been through Create has no
 * macro file open.
 */
#include "cmd_fixture.h"

#include "StgInterop.h"
#include "afx/path.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sorting makes the result independent of the order in which tables were created, so callers can
// compare it with a fixed list.
std::vector<CString> TableNames(CDaoDatabase& db) {
    std::vector<CString> out;
    for (short i = 0; i < db.GetTableDefCount(); ++i) {
        CDaoTableDefInfo info;
        db.GetTableDefInfo(i, info);
        out.push_back(info.m_strName);
    }
    std::sort(out.begin(), out.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return out;
}

// Lists the strings offered as first parameter of command 12, which are the macro names. They are
// not sorted here: the reopen test expects "Caps" before "Period" as the calls deliver them.
std::vector<CString> MacroNames(CCmdDatabase& db) {
    std::vector<CString> out;
    CString s;
    for (int more = db.GetCommands()->GetFirstParam1String(12, s); more; more = db.GetCommands()->GetNextParam1String(s))
        out.push_back(s);
    return out;
}

}  // namespace

TEST_F(CmdFileTest, MacroFileNameTakesTheLastThreeCharactersOff) {
    // The cut is by length and does not look for a dot. "rcm" gives way to "mac", but with
    // "cmds.rc" the last three characters are ".rc", so the dot goes too and "cmdsmac" remains.
    EXPECT_EQ(CCmdDatabase::MacroFileName("/u/Realtime Commands.rcm"), "/u/Realtime Commands.mac");
    EXPECT_EQ(CCmdDatabase::MacroFileName("/u/cmds.rc"), "/u/cmdsmac");
    EXPECT_EQ(CCmdDatabase::MacroFileName("C:\\Data\\abc"), "C:\\Data\\mac");

    // Opened for real: the macro file appears beside the command file under that name.
    const std::string path = m_dir + "/cmds.rc";
    {
        CCmdDatabase db;
        db.Create(path.c_str());
        db.Close();
        // Create leaves no macro file open, so the database is closed and opened again to bring
        // the macro file into play.
        db.Open(path.c_str());
        ASSERT_NE(db.GetCommands(), nullptr);
        db.Close();
    }
    EXPECT_FALSE(tesstest::ReadFile(m_dir + "/cmdsmac").empty());
}

TEST_F(CmdFileTest, TooShortACommandFileNameIsRefusedWithAMessage) {
    CCmdDatabase db;
    // The file name has only two characters, so cutting three would also take the slash and yield
    // m_dir + "mac", a file outside the directory. The last check of this test looks for exactly
    // that file.
    const std::string path = m_dir + "/ab";
    db.Create(path.c_str());
    EXPECT_FALSE(db.IsOpen());
    db.Open(path.c_str());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.GetCommands(), nullptr);
    // One message comes from Create and one from Open; each refuses the name by itself.
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_NE(m_ui.LastMessage().Find("too short"), -1) << m_ui.LastMessage().GetString();
    EXPECT_TRUE(tesstest::ReadFile(path).empty());
    EXPECT_TRUE(tesstest::ReadFile(m_dir + "mac").empty());
}

TEST_F(CmdFileTest, NewFileGetsMacroNamesAtOnceAndCommandsOnFirstUse) {
    CCmdDatabase db;
    db.Create(m_path.c_str());
    ASSERT_NE(db.GetCommands(), nullptr);
    EXPECT_EQ(TableNames(db), (std::vector<CString>{"MacroNames"}));
    // After Create no macro file is open.
    IStream* s = reinterpret_cast<IStream*>(1);
    // The pointer starts out non-null, so the null check that follows proves that the failing call
    // clears it.
    EXPECT_EQ(db.CreateMacroStream("M", s), STG_E_FILENOTFOUND);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(db.OpenMacroStream("M", s), STG_E_FILENOTFOUND);
    // Closing a null stream is answered with an error code, so a caller may pass on the result of
    // a failed open.
    EXPECT_EQ(db.CloseMacroStream(s), STG_E_FILENOTFOUND);
    // This call creates the "Commands" table. The table list before it holds "MacroNames" alone,
    // the one after it holds both.
    CCmdRecordset* rs = db.OpenCmdRecordset(dbOpenTable);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->GetCurrentIndex(), "IndSteno");
    EXPECT_EQ(TableNames(db), (std::vector<CString>{"Commands", "MacroNames"}));
    CDaoTableDef td(&db);
    td.Open("Commands");
    CDaoFieldInfo field;
    td.GetFieldInfo(0, field);
    EXPECT_EQ(field.m_strName, "Steno");
    EXPECT_EQ(field.m_nType, dbText);
    EXPECT_EQ(field.m_lSize, 6);
    CDaoIndexInfo index;
    td.GetIndexInfo("IndCommandParam1", index);
    ASSERT_EQ(index.m_nFields, 2);
    EXPECT_EQ(index.m_pFieldInfos[1].m_strName, "Param1");
    // Several strokes may lead to the same command and parameter, so this index has to allow
    // duplicates.
    EXPECT_FALSE(index.m_bUnique);
    td.Close();
    db.CloseCmdRecordset(rs);
    // CloseCmdRecordset takes the pointer by reference and nulls it, which keeps the caller from
    // using a closed recordset.
    EXPECT_EQ(rs, nullptr);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(CmdFileTest, OpeningAMissingFileReportsAndDoesNotThrow) {
    CCmdDatabase db;
    EXPECT_NO_THROW(db.Open((m_dir + "/missing.rcm").c_str()));
    EXPECT_EQ(db.GetCommands(), nullptr);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(m_ui.Messages().size(), 1u);
    // Without a catalogue the name lookup falls back to an empty string.
    EXPECT_EQ(db.GetCommandName(18), "");
}

TEST_F(CmdFileTest, MacrosSurviveCloseAndReopenAsHandAssembledRecords) {
    MakeFile();
    // Each record is four 32-bit fields, 16 bytes in all. 1005 is 0x3ED and is stored as ED 03 00
    // 00, so two records make the 32 bytes spelled out below.
    const std::string first = Records({{18, 1005, 0, 0}, {19, 1002, 1, 0}});
    const std::string second = Records({{0, 0x10001, 0, 0}});
    {
        CCmdDatabase db;
        db.Open(m_path.c_str());
        ASSERT_NE(db.GetCommands(), nullptr);
        AddMacro(db, "Caps", first);
        AddMacro(db, "Period", second);
        db.Close();
    }
    // The stream holds exactly the records: no header, no count, little-endian fields.
    EXPECT_EQ(first, std::string("\x12\0\0\0\xED\x03\0\0\0\0\0\0\0\0\0\0"
                                 "\x13\0\0\0\xEA\x03\0\0\x01\0\0\0\0\0\0\0",
                                 32));
    {
        CCmdDatabase db;
        db.Open(m_path.c_str());
        ASSERT_NE(db.GetCommands(), nullptr);
        EXPECT_EQ(MacroNames(db), (std::vector<CString>{"Caps", "Period"}));
        EXPECT_EQ(ReadMacro(db, "Caps"), first);
        EXPECT_EQ(ReadMacro(db, "Period"), second);
        // Numbers start at 1 and follow the order of adding, so the second macro has number 2.
        EXPECT_EQ(db.GetCommands()->GetMacroNumber("Period"), 2);
    }
    // An outside reader sees the same streams.
    EXPECT_EQ(stgtest::OlefileListing(m_macPath), stgtest::ListingLine("Caps", first) + stgtest::ListingLine("Period", second));
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(CmdFileTest, StreamsAreReplacedOpenedAndDeletedAsTheirRowsSay) {
    MakeFile();
    CCmdDatabase db;
    db.Open(m_path.c_str());
    ASSERT_NE(db.GetCommands(), nullptr);
    AddMacro(db, "Keep", Records({{1, 2, 3, 4}}));
    // Creating a stream of an existing name replaces it.
    IStream* s = nullptr;
    // Only the stream is replaced here, the row of "Keep" stays. The old 16 bytes must be gone and
    // the 32 new ones read back.
    ASSERT_EQ(db.CreateMacroStream("Keep", s), S_OK);
    const std::string again = Records({{5, 6, 7, 8}, {9, 10, 11, 12}});
    ULONG put = 0;
    ASSERT_EQ(s->Write(again.data(), static_cast<ULONG>(again.size()), &put), S_OK);
    EXPECT_EQ(db.CloseMacroStream(s), S_OK);
    EXPECT_EQ(ReadMacro(db, "Keep"), again);
    // A missing stream fails with the storage's own error.
    EXPECT_EQ(db.OpenMacroStream("Nothing", s), STG_E_FILENOTFOUND);
    EXPECT_EQ(s, nullptr);

    // A stream without a row is left by DeleteMacro; with a row both go.
    ASSERT_EQ(db.CreateMacroStream("Orphan", s), S_OK);
    EXPECT_EQ(db.CloseMacroStream(s), S_OK);
    // The stream was made without AddEntry, so DeleteMacro finds no row for it and leaves the
    // stream alone.
    db.DeleteMacro("Orphan");
    // ReadMacro tells an empty stream, "", from an absent one, "<missing>".
    EXPECT_EQ(ReadMacro(db, "Orphan"), "");
    db.DeleteMacro("Keep");
    EXPECT_EQ(ReadMacro(db, "Keep"), "<missing>");
    EXPECT_EQ(db.GetCommands()->GetMacroNumber("Keep"), -1);
    db.Close();
    EXPECT_EQ(stgtest::OlefileListing(m_macPath), stgtest::ListingLine("Orphan", ""));
}

TEST_F(CmdFileTest, MacroNamesThatCannotNameAStreamAreRefusedAtCreation) {
    MakeFile();
    CCmdDatabase db;
    db.Open(m_path.c_str());
    ASSERT_NE(db.GetCommands(), nullptr);
    CMacroNames* names = db.OpenMacroNames(dbOpenTable);
    // The first four names contain a character that compound file element names may not have; the
    // last has 32 characters, one above the limit of 31.
    for (const char* bad : {"a/b", "a\\b", "a:b", "Stop!", "a macro name of thirty-two chars"}) {
        m_ui.Clear();
        EXPECT_EQ(names->AddEntry(bad, 0, 0, 0), 0) << bad;
        IStream* s = nullptr;
        EXPECT_EQ(db.CreateMacroStream(bad, s), STG_E_INVALIDNAME) << bad;
        EXPECT_EQ(s, nullptr);
        // AddEntry and CreateMacroStream each report the bad name, hence two messages per round
        // after the Clear.
        ASSERT_EQ(m_ui.Messages().size(), 2u) << bad;
        EXPECT_NE(m_ui.LastMessage().Find(bad), -1) << m_ui.LastMessage().GetString();
    }
    EXPECT_EQ(names->AddEntry("a macro name of 31 characters..", 0, 0, 0), 1);
    db.CloseMacroNames(names);
}

TEST_F(CmdFileTest, MacroNamesFieldsFallBackWithoutACurrentRow) {
    CCmdDatabase db;
    db.Create(m_path.c_str());
    CMacroNames* names = db.OpenMacroNames(dbOpenTable);
    EXPECT_TRUE(names->IsEmpty());
    EXPECT_EQ(names->GetNumber(), -1);
    // The first parameter falls back to 0, while number and type fall back to -1, so a 0 here does
    // not tell whether there is a row.
    EXPECT_EQ(names->GetParam1(), 0);
    EXPECT_EQ(names->GetMacroName(), "");
    EXPECT_EQ(names->GetType(), -1);
    ASSERT_EQ(names->AddEntry("Named", 7, 8, 9), 1);
    CString name = "Named";
    ASSERT_EQ(names->FindName(name), 1);
    // The number is assigned by the table; AddEntry was given only the type and the two
    // parameters.
    EXPECT_EQ(names->GetNumber(), 1);
    EXPECT_EQ(names->GetType(), 7);
    EXPECT_EQ(names->GetParam1(), 8);
    EXPECT_EQ(names->GetParam2(), 9);
    EXPECT_EQ(names->AddEntry("Named", 0, 0, 0), 0);  // the name index is unique
    db.CloseMacroNames(names);
}

TEST_F(CmdFileTest, ADamagedMacroFileIsReportedAndLeftAsItIs) {
    MakeFile();
    const std::string damaged = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\x7F');
    tesstest::WriteFile(m_macPath, damaged);
    {
        CCmdDatabase db;
        db.Open(m_path.c_str());
        // Damage to the macro file does not keep the command file from opening.
        ASSERT_NE(db.GetCommands(), nullptr);
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_NE(m_ui.LastMessage().Find("Realtime Commands.mac"), -1) << m_ui.LastMessage().GetString();
        EXPECT_NE(m_ui.LastMessage().Find("cannot be used until"), -1);
        IStream* s = nullptr;
        EXPECT_EQ(db.OpenMacroStream("Any", s), STG_E_FILENOTFOUND);
        db.DeleteMacro("Any");
    }
    // Open, the failed stream open, DeleteMacro and the destructor must all have left the file
    // byte for byte as it was.
    EXPECT_EQ(tesstest::ReadFile(m_macPath), damaged);
}

TEST_F(CmdFileTest, TwoHoldersOfAMacroFileThatIsNotThereYetKeepBothHoldersMacros) {
    MakeFile();
    // The test depends on the macro file being absent when the first holder opens; MakeFile
    // creates only the command file.
    ASSERT_FALSE(access(m_macPath.c_str(), F_OK) == 0);
    const std::string mine = Records({{18, 1005, 0, 0}});
    const std::string theirs = Records({{19, 1002, 1, 0}, {0, 0x10001, 0, 0}});
    CCmdDatabase first;
    first.Open(m_path.c_str());
    ASSERT_NE(first.GetCommands(), nullptr);
    // A second program opens the same command file (the macro file is still missing for it
    // too), adds its macro and closes, before the first holder commits anything.
    const pid_t child = fork();
    // The child reports through its exit code, because a failed gtest assertion in its copy of the
    // process would not reach the parent.
    if (child == 0) {
        int rc = 1;
        {
            CCmdDatabase db;
            db.Open(m_path.c_str());
            CMacroNames* names = db.GetCommands() ? db.OpenMacroNames(dbOpenTable) : nullptr;
            IStream* s = nullptr;
            ULONG put = 0;
            if (names && names->AddEntry("Theirs", 0, 0, 0) == 1) {
                db.CloseMacroNames(names);
                if (db.CreateMacroStream("Theirs", s) == S_OK &&
                    s->Write(theirs.data(), static_cast<ULONG>(theirs.size()), &put) == S_OK &&
                    db.CloseMacroStream(s) == S_OK)
                    rc = 0;
            }
            db.Close();
        }
        // _exit ends the child without returning into the test runner, so the fixture's teardown
        // runs in the parent alone. The inner scope has already destroyed the database by then.
        _exit(rc);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(access(m_macPath.c_str(), F_OK) == 0);

    // The first holder's commit of its own macro, and its close, keep the other's macro.
    AddMacro(first, "Mine", mine);
    first.Close();
    // A fresh database reads what was committed to disk, not what the first holder has in memory.
    CCmdDatabase db;
    db.Open(m_path.c_str());
    ASSERT_NE(db.GetCommands(), nullptr);
    EXPECT_EQ(ReadMacro(db, "Theirs"), theirs);
    EXPECT_EQ(ReadMacro(db, "Mine"), mine);
    db.Close();

    // A bare close of a holder that wrote nothing keeps them too.
    CCmdDatabase idle;
    // Removing the macro file restores the starting state for the second half: idle opens while it
    // is missing, then writer creates it.
    AfxUnlink(m_macPath.c_str());
    idle.Open(m_path.c_str());
    {
        CCmdDatabase writer;
        writer.Open(m_path.c_str());
        AddMacro(writer, "Later", mine);
        writer.Close();
    }
    idle.Close();
    db.Open(m_path.c_str());
    EXPECT_EQ(ReadMacro(db, "Later"), mine);
    EXPECT_TRUE(m_ui.Messages().empty());
}
