/*
 * Pins down the command catalogue: the order and number of its names, lookups in both directions,
 * the parameter lists and the macro names taken from a command file. The fixed tables are tested
 * on a CCommands with a null database; only the macro test uses the fixture and a real file.
 * Enumerations share one protocol: a First call, then Next calls until one returns 0, with the
 * text handed back through the argument.
 */
#include "cmd_fixture.h"

namespace {

// Collects a whole parameter list in the catalogue's own order, without the sorting the dialogs
// apply; a command with no parameters gives an empty vector.
std::vector<CString> Choices(CCommands& commands, int code) {
    std::vector<CString> out;
    CString s;
    for (int more = commands.GetFirstParam1String(code, s); more; more = commands.GetNextParam1String(s)) out.push_back(s);
    return out;
}

}  // namespace

TEST(CommandCatalog, EnumeratesTheCommandsInCatalogueOrderAndEnds) {
    CCommands commands(nullptr);
    std::vector<CString> names;
    CString s;
    for (int more = commands.GetFirstCommandString(s); more; more = commands.GetNextCommandString(s)) names.push_back(s);
    ASSERT_EQ(names.size(), 126u);
    EXPECT_EQ(names[0], "Key Press");
    EXPECT_EQ(names[4], "Run Macro");
    // Position and code are independent: entry 4 has code 12, entry 19 has code 4 and entry 125
    // has code 127, so an index cannot serve as a code.
    EXPECT_EQ(commands.GetCommandValue(names[4]), 12);
    EXPECT_EQ(names[19], "Resolve Last Conflict");
    EXPECT_EQ(commands.GetCommandValue(names[19]), 4);
    EXPECT_EQ(names[125], "Remove Number Commas");
    EXPECT_EQ(commands.GetCommandValue(names[125]), 127);
    // Past the end, Next keeps returning 0 and leaves the caller's string as it was.
    s = "unchanged";
    EXPECT_EQ(commands.GetNextCommandString(s), 0);
    EXPECT_EQ(commands.GetNextCommandString(s), 0);
    EXPECT_EQ(s, "unchanged");
}

TEST(CommandCatalog, LooksUpNamesKeywordsAndDescriptions) {
    CCommands commands(nullptr);
    // Code 48 has no name and 110 no keyword; both lookups give an empty string. The second
    // argument picks the display name with 0 and the keyword with 1.
    EXPECT_EQ(commands.GetCommandString(48, 0), "");
    EXPECT_EQ(commands.GetCommandString(110, 1), "");
    EXPECT_EQ(commands.GetCommandString(18, 0), "Cap First Letter");
    EXPECT_EQ(commands.GetCommandString(18, 1), "CAPWORD");
    // Names are matched with case, and so are keywords below; a miss gives -1, because 0 is a real
    // code, that of Key Press.
    EXPECT_EQ(commands.GetCommandValue("key press"), -1);
    EXPECT_EQ(commands.GetCommandValue("Key Press"), 0);
    EXPECT_EQ(commands.GetCommandValueBySemantic("TONELOCKSTOPRECORD"), 70);
    EXPECT_EQ(commands.GetCommandValueBySemantic("capword"), -1);
    EXPECT_EQ(commands.GetDescriptionString(126),
              "Resolve the last conflict and make a job dictionary entry for the chosen text.");
    EXPECT_EQ(commands.GetDescriptionString(122),
              "Last Word:  Search for the first uncapitalized word preceding the last bookmark then capitalize it.\r\n\r\n"
              "Last Word Only: Capitalize the word immediately preceding the last bookmark.");
    EXPECT_EQ(commands.GetDescriptionString(0), "");
    EXPECT_EQ(commands.GetDescriptionString(48), "");
}

TEST(CommandCatalog, EachCommandEnumeratesItsOwnParameterTable) {
    CCommands commands(nullptr);
    struct Case {
        int code;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // Paired codes such as 0 and 77 or 4 and 126 are expected to offer lists with the same size
    // and ends. The padded " 1" matters to the sorted dialog lists: a blank sorts before digits,
    // so " 2" comes ahead of "10". Code 6 has no parameters, and the unknown code 999 gives the
    // same empty result.
    for (const Case& c : {Case{0, 120, "Left Click", "Punctation ~"}, Case{77, 120, "Left Click", "Punctation ~"},
                          Case{1, 3, "Alt", "Shift"}, Case{3, 2, "All", "Last Word"},
                          Case{4, 5, "Entry 1", "Entry 5"}, Case{126, 5, "Entry 1", "Entry 5"},
                          Case{5, 11, " 1", "Setup"}, Case{10, 2, "One Stroke", "Last Paragraph"},
                          Case{11, 11, "Dictionary  1", "List Current"}, Case{14, 12, "Dictionary  1", "List Current"},
                          Case{17, 5, "On", "Last Word + Cap"}, Case{20, 3, "On", "Toggle"},
                          Case{21, 3, "1st Space", "3rd Space"}, Case{123, 3, "1st Space", "3rd Space"},
                          Case{31, 5, "Colon only", "Colon plus 00"}, Case{42, 10, " 1", "10"},
                          Case{43, 40, " 1", "40"}, Case{44, 4, "Block", "Toggle"},
                          Case{71, 2, "12-3-45678-9", "12-34-56789"}, Case{76, 11, "Dictionary  1", "List Current"},
                          Case{103, 11, "Dictionary  1", "List Current"}, Case{104, 8, "1", "8"},
                          Case{109, 8, "1-Z", "U9"}, Case{116, 8, "1-Z", "U9"}, Case{118, 2, "Word", "Translation"},
                          Case{122, 2, "Last Word", "Last Word Only"}, Case{6, 0, "", ""}, Case{127, 0, "", ""},
                          Case{999, 0, "", ""}}) {
        const std::vector<CString> got = Choices(commands, c.code);
        // Ends the test before front() and back() could be called on an empty list.
        ASSERT_EQ(got.size(), c.count) << "code " << c.code;
        if (c.count) {
            EXPECT_EQ(got.front(), c.first) << "code " << c.code;
            EXPECT_EQ(got.back(), c.last) << "code " << c.code;
        }
    }
    // Both lists start with the same four entries, but only 18 adds "Last Word Only", so a
    // parameter has to be looked up within its command.
    EXPECT_EQ(Choices(commands, 19), (std::vector<CString>{"On", "Off", "Toggle", "Last Word"}));
    EXPECT_EQ(Choices(commands, 18), (std::vector<CString>{"On", "Off", "Toggle", "Last Word", "Last Word Only"}));
    CString out = "kept";
    EXPECT_EQ(commands.GetFirstParam1String(6, out), 0);
    EXPECT_EQ(out, "kept");
}

TEST(CommandCatalog, FindsParametersByValueNameAndKeyword) {
    CCommands commands(nullptr);
    // Values count from 0 while names count from 1: value 3 is " 4" with the keyword STOCK4.
    EXPECT_EQ(commands.GetParam1String(43, 3, 0), " 4");  // the first of the repeated values
    EXPECT_EQ(commands.GetParam1String(43, 3, 1), "STOCK4");
    EXPECT_EQ(commands.GetParam1String(118, 1007, 1), "WORD");
    // Value 1007 is known to command 118; asked for under 122 it gives an empty string.
    EXPECT_EQ(commands.GetParam1String(122, 1007, 0), "");
    EXPECT_EQ(commands.GetParam1String(0, 0x1000A, 1), "Punctation {");
    EXPECT_EQ(commands.GetParam1String(0, 0x10001, 1), ".");
    EXPECT_EQ(commands.GetParam1String(0, 13, 1), "RETURN");
    EXPECT_EQ(commands.GetParam1String(0, 33, 0), "Page Up");
    EXPECT_EQ(commands.GetParam1String(0, 40, 0), "Arrow Down");
    EXPECT_EQ(commands.GetParam1String(79, 123, 0), "F12");
    EXPECT_EQ(commands.GetParam1String(19, 1006, 0), "");  // Caps Lock has no "Last Word Only"
    EXPECT_EQ(commands.GetParam1String(18, 1006, 0), "Last Word Only");
    EXPECT_EQ(commands.GetParam1Value(18, "Last Word"), 1005);
    EXPECT_EQ(commands.GetParam1Value(18, "last word"), -1);
    EXPECT_EQ(commands.GetParam1Value(6, "On"), -1);
    EXPECT_EQ(commands.GetParam1ValueBySemantic(14, "ALLDICTS"), 1001);
    EXPECT_EQ(commands.GetParam1ValueBySemantic(0, "Punctation }"), 0x1000B);
    EXPECT_EQ(commands.GetParam1ValueBySemantic(0, "NUMPAD7"), 103);
}

TEST(CommandCatalog, KeyboardCommandTakesTheKeyCommandsOfTheKeyboardTable) {
    CCommands commands(nullptr);
    CKeyboardTable table;
    ASSERT_GT(table.GetNumCommands(), 1);
    const std::vector<CString> got = Choices(commands, 68);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(table.GetNumCommands()));
    EXPECT_EQ(got[0], table.GetCommandName(0));
    const CString name = table.GetCommandName(1);
    const int code = table.GetCommandCode(1);
    EXPECT_EQ(commands.GetParam1Value(68, name), code);
    // Compares with the entry the table itself finds for the code, which holds even if two entries
    // share one.
    EXPECT_EQ(commands.GetParam1String(68, code, 0), table.GetCommandName(table.FindCommandCode(static_cast<WORD>(code))));
    EXPECT_EQ(commands.GetParam1String(68, code, 1), commands.GetParam1String(68, code, 0));
    // The name stands in as keyword on output, but a lookup by keyword does not find it.
    EXPECT_EQ(commands.GetParam1ValueBySemantic(68, name), -1);
}

TEST_F(CmdFileTest, RunMacroTakesTheMacroNamesOfTheCommandFile) {
    CCmdDatabase db;
    db.Create(m_path.c_str());
    CCommands* commands = db.GetCommands();
    ASSERT_NE(commands, nullptr);
    CString out;
    EXPECT_EQ(commands->GetFirstParam1String(12, out), 0);  // no macros yet
    CMacroNames* names = db.OpenMacroNames(dbOpenTable);
    // Numbers follow the order of adding: Zulu 1, Alpha 2, Mike 3. Name order differs, so the
    // checks below can tell the two apart.
    ASSERT_EQ(names->AddEntry("Zulu", 0, 0, 0), 1);
    ASSERT_EQ(names->AddEntry("Alpha", 0, 0, 0), 1);
    ASSERT_EQ(names->AddEntry("Mike", 0, 0, 0), 1);
    db.CloseMacroNames(names);
    // A fresh catalogue lists them by number; after a name lookup, by name.
    db.Close();
    db.Open(m_path.c_str());
    commands = db.GetCommands();
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(Choices(*commands, 12), (std::vector<CString>{"Zulu", "Alpha", "Mike"}));
    // This lookup by name is what changes the order of the next listing; the numbers stay, so 3 is
    // still Mike.
    const long alpha = commands->GetParam1Value(12, "Alpha");
    EXPECT_EQ(alpha, 2);
    EXPECT_EQ(Choices(*commands, 12), (std::vector<CString>{"Alpha", "Mike", "Zulu"}));
    EXPECT_EQ(commands->GetParam1String(12, 3, 0), "Mike");
    EXPECT_EQ(commands->GetParam1String(12, 3, 1), "Mike");
    EXPECT_EQ(commands->GetParam1String(12, 9, 0), "");
    EXPECT_EQ(commands->GetParam1ValueBySemantic(12, "Zulu"), 1);
    EXPECT_EQ(commands->GetMacroNumber("Nobody"), -1);
    // The first delete returns 1, the second finds nothing and returns 0; the remaining names keep
    // their order.
    EXPECT_EQ(commands->DeleteMacroFromList("Mike"), 1);
    EXPECT_EQ(commands->DeleteMacroFromList("Mike"), 0);
    EXPECT_EQ(Choices(*commands, 12), (std::vector<CString>{"Alpha", "Zulu"}));
}
