/*
 * Checks the table that ties key names to key codes and command names to command codes. The
 * built-in commands fill indexes 0 to 391, with names from the table itself, the library's strings
 * or the program's strings; macros are appended behind them and have a numbering of their own that
 * starts at 0. A binding carries modifiers, a key code, a command code and a parameter, and the
 * table turns it into the text of a list line. Lookups by name or code give -1 when nothing
 * matches, while an index out of range throws.
 */
#include "keyboard/KeyboardTable.h"

#include "afx/exceptions.h"
#include "afx/strres.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Command keys have one entry more than quick keys: Esc, at index 75. That is why index 75 is good
// for a command key but throws for a quick key, and why the quick key search does not find Esc.
TEST(KeyboardTable, SizesAndBuiltInEntries) {
    CKeyboardTable t;
    EXPECT_EQ(76, t.GetNumCmdKeys());
    EXPECT_EQ(75, t.GetNumQuickKeys());
    EXPECT_EQ(392, t.GetNumCommands());
    EXPECT_EQ(392, t.GetOrigSize());

    const struct {
        int index;
        const char* name;
        int code;
    } keys[] = {{0, "A", 65}, {25, "Z", 90}, {26, "0", 48}, {35, "9", 57}, {36, "F1", 112}, {47, "F12", 123},
                {48, "Back Space", 8}, {64, ";  :", 186}, {67, "`  ~", 192}, {69, "\\  |", 220}, {71, "'  \"", 222},
                {74, "-  _", 189}, {75, "Esc", 27}};
    for (const auto& k : keys) {
        EXPECT_EQ(CString(k.name), t.GetCmdKeyName(k.index)) << k.index;
        EXPECT_EQ(k.code, t.GetCmdKeyCode(k.index)) << k.index;
    }
    EXPECT_EQ(CString("-  _"), t.GetQuickKeyName(74));
    EXPECT_EQ(-1, t.FindQuickKeyName("Esc"));
    EXPECT_EQ(75, t.FindCmdKeyName("Esc"));

    const struct {
        int index;
        const char* name;
        int code;
    } commands[] = {{0, "Dictionary Entry  1", 32888},
                    {9, "Dictionary Entry 10", 32897},
                    {10, "Dictionary Entry List", 32813},
                    {11, "Bold Text", 32772},
                    {51, "Find", 57636},
                    {57, "Open File", 57601},
                    {391, "Paste Plain Text", 33404}};
    for (const auto& c : commands) {
        EXPECT_EQ(CString(c.name), t.GetCommandName(c.index)) << c.index;
        EXPECT_EQ(c.code, t.GetCommandCode(c.index)) << c.index;
    }
    // Names that come from the library's string resources.
    const struct {
        const char* name;
        int code;
    } fromStrings[] = {{"Redact Selection", 33276},        {"Redaction Toggle Blackout", 33273},
                       {"Seating Chart Font", 33284},       {"Save As TY-3 Transcript", 33324},
                       {"Global Replacements Add", 33345},  {"Foot Pedal Options", 33361},
                       {"Steno Toggle Highlight", 33396},   {"Show/Hide Writer Emulator", 33400}};
    for (const auto& s : fromStrings) {
        const int i = t.FindCommandName(s.name);
        // Ends the test on a missing name before -1 can be used as an index.
        ASSERT_GE(i, 0) << s.name;
        EXPECT_EQ(s.code, t.GetCommandCode(i));
    }
    // The three entries named by the program's strings stand just before this one, empty here.
    const int query = t.FindCommandName("Dictionary Query One Key Off");
    // The checks below step back three places from this entry, so it must not stand nearer to the
    // start.
    ASSERT_GE(query, 3);
    EXPECT_EQ(103, t.GetCommandCode(query - 3));
    EXPECT_EQ(101, t.GetCommandCode(query - 2));
    EXPECT_EQ(102, t.GetCommandCode(query - 1));
    // An entry without a name keeps its place and its code, so it can still be found by code.
    EXPECT_EQ(CString(""), t.GetCommandName(query - 2));
    EXPECT_EQ(query - 3, t.FindCommandCode(103));

    EXPECT_EQ(11, t.FindCommandName("Bold Text"));
    EXPECT_EQ(-1, t.FindCommandName("bold text"));
    EXPECT_EQ(-1, t.FindCommandCode(1));
    // The valid indexes run from 0 to 391; the count itself is the first one refused.
    EXPECT_THROW(t.GetCommandName(392), CInvalidArgException);
    EXPECT_THROW(t.GetCmdKeyCode(-1), CInvalidArgException);
    EXPECT_THROW(t.GetQuickKeyName(75), CInvalidArgException);
}

TEST(KeyboardTable, ProgramStringsNameTheirEntries) {
    const AFX_STRING_RESOURCE app[] = {{101, "Program Command One"}};
    AfxRegisterStrings(AFX_APP_MODULE, app);
    CKeyboardTable t;
    // The strings are withdrawn as soon as the table is built, so the names checked below must
    // have been fetched during construction and kept.
    AfxUnregisterStrings(AFX_APP_MODULE);
    EXPECT_EQ(CString("Program Command One"), t.GetCommandName(t.FindCommandCode(101)));
    EXPECT_EQ(392, t.GetNumCommands());

    t.AddCommand(40000, 777);  // no such string: nothing added
    EXPECT_EQ(392, t.GetNumCommands());
    // With a code alone, the name is found from that code. The built-in part already holds 33276,
    // yet the command is added again, at index 392.
    t.AddCommand(33276);
    EXPECT_EQ(CString("Redact Selection"), t.GetCommandName(392));
}

TEST(KeyboardTable, Macros) {
    CKeyboardTable t;
    // While there are no macros, a macro binding is shown as a plain unknown code. Once some
    // exist, a parameter past the last one gives "ERROR" instead, as the binding with parameter 2
    // shows.
    EXPECT_EQ(CString("#32777:Command"), t.GetCommandName(CKeyboardCommand(0, 65, 0, CKeyboardCommand::kMacroCode, 0)));
    t.AddMacro("Bold Text");
    t.AddMacro("Second");
    EXPECT_EQ(394, t.GetNumCommands());
    EXPECT_EQ(392, t.GetOrigSize());
    EXPECT_EQ(1, t.FindMacroName("Second"));
    // The macro shares its name with built-in command 11; the search looks at macros only and
    // gives 0. Renaming further down likewise leaves command 11 alone.
    EXPECT_EQ(0, t.FindMacroName("Bold Text"));
    EXPECT_EQ(-1, t.FindMacroName("Underline Text"));

    const CKeyboardCommand second(0, 65, 0, CKeyboardCommand::kMacroCode, 1);
    EXPECT_EQ(CString("Second"), t.GetCommandName(second));
    const CKeyboardCommand third(0, 65, 0, CKeyboardCommand::kMacroCode, 2);
    EXPECT_EQ(CString("ERROR"), t.GetCommandName(third));
    EXPECT_EQ(CString("ERROR"), t.GetListString(third));

    t.RenameMacro("Bold Text", "Renamed");
    EXPECT_EQ(CString("Bold Text"), t.GetCommandName(11));
    EXPECT_EQ(0, t.FindMacroName("Renamed"));

    // With two macros only 0 and 1 are valid; other numbers are ignored without an exception.
    t.DeleteMacro(-1);
    t.DeleteMacro(2);
    EXPECT_EQ(394, t.GetNumCommands());
    // Later macros move down by one, so "Second" goes from 1 to 0, and a macro number stored in a
    // binding no longer points at the same macro.
    t.DeleteMacro(0);
    EXPECT_EQ(0, t.FindMacroName("Second"));
    t.AddMacro("x");
    t.RemoveAllMacros();
    EXPECT_EQ(392, t.GetNumCommands());
    EXPECT_EQ(CString("Paste Plain Text"), t.GetCommandName(391));
}

TEST(KeyboardTable, ListTexts) {
    CKeyboardTable t;
    // A line is the command name, a tab, the modifiers in the fixed order Alt, Ctrl, Shift, Space,
    // and the key name. 0x3C has four bits set and yields all four modifiers. A key code or
    // command code that the table lacks gets a substitute text.
    const struct {
        CKeyboardCommand binding;
        const char* text;
    } cases[] = {
        {CKeyboardCommand(CKeyboardCommand::modCtrl | CKeyboardCommand::modShift, 116, 0, 32772), "Bold Text\tCtrl + Shift + F5"},
        {CKeyboardCommand(0x3C, 27, 0, 57643), "Undo\tAlt + Ctrl + Shift + Space + Esc"},
        {CKeyboardCommand(0, 0, 0, 32772), "Bold Text\tUnknown Key"},
        {CKeyboardCommand(0, 65, 0, 12345), "#12345:Command\tA"},
        {CKeyboardCommand(CKeyboardCommand::modSpace, 222, 0, 57634), "Copy\tSpace + '  \""},
    };
    for (const auto& c : cases) EXPECT_EQ(CString(c.text), t.GetListString(c.binding)) << c.text;

    CKeyboardCommand copy(1, 2, 3, 4, 5);
    CKeyboardCommand other;
    other = copy;
    EXPECT_EQ(3, other.m_wExtra);
    EXPECT_EQ(5, other.m_wParam);
}

TEST(KeyboardTable, LongNamesStayInsideTheirFields) {
    CKeyboardTable t;
    // Names are cut to 49 characters both when added and when renamed, so the lookups here use the
    // cut name, which is the one stored.
    const std::string longName(80, 'm');
    t.AddMacro(longName.c_str());
    EXPECT_EQ(CString(longName.substr(0, 49)), t.GetCommandName(392));
    EXPECT_EQ(0, t.FindMacroName(longName.substr(0, 49).c_str()));
    t.RenameMacro(longName.substr(0, 49).c_str(), std::string(60, 'r').c_str());
    EXPECT_EQ(49, t.GetCommandName(392).GetLength());
}

}  // namespace
