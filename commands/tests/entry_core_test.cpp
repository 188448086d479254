/*
 * Tests CEntryDlgCore, the logic of the command entry dialog, without a window. A core is filled
 * through its public fields or Preset, Init turns these into sorted lists and selections, and the
 * Choose and Click calls play the user. Accept copies the selections back into the fields, and
 * only then do AddTo or WriteTo store them in the recordset, so the order of these calls matters.
 */
#include "EntryDlgCore.h"
#include "cmd_fixture.h"

namespace {

// Gives -1 for a text that is not in the list. ChooseCommand takes -1 as no selection, so a
// misspelt name in a test clears the choice instead of failing at once.
int IndexOf(const std::vector<CString>& list, const char* text) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return static_cast<int>(i);
    return -1;
}

}  // namespace

using EntryCoreTest = CmdRowsTest;

TEST_F(EntryCoreTest, ANewEntryStartsOnCapFirstLetterWithItsChoicesSorted) {
    CEntryDlgCore core(m_db.GetCommands());
    core.Init();
    ASSERT_EQ(core.Commands().size(), 126u);
    EXPECT_EQ(core.Commands().front(), "Add Dictionary Entry");  // sorted, not in catalogue order
    EXPECT_EQ(core.Commands()[static_cast<std::size_t>(core.CommandSel())], "Cap First Letter");
    EXPECT_EQ(core.Functions(), (std::vector<CString>{"Last Word", "Last Word Only", "Off", "On", "Toggle"}));
    // Entry 0 is "Last Word" because the functions are sorted by name.
    EXPECT_EQ(core.FunctionSel(), 0);
    EXPECT_TRUE(core.FunctionEnabled());
    EXPECT_FALSE(core.SingleStroke());
    EXPECT_TRUE(core.SingleStrokeEnabled());
    EXPECT_EQ(core.Description(), "");
}

TEST_F(EntryCoreTest, AStoredParameterIsSelectedByItsName) {
    CEntryDlgCore core(m_db.GetCommands());
    // The fields must be set before Init, which looks up 1005 among the choices of command 18 and
    // finds "Last Word". A non-zero m_nParam2 checks the single stroke box.
    core.m_nCommand = 18;
    core.m_nParam1 = 1005;
    core.m_nParam2 = 1;
    core.Init();
    EXPECT_EQ(core.Functions()[static_cast<std::size_t>(core.FunctionSel())], "Last Word");
    EXPECT_TRUE(core.SingleStroke());
    // A value that is no choice selects the first entry.
    CEntryDlgCore other(m_db.GetCommands());
    other.m_nCommand = 122;
    other.m_nParam1 = 4;
    other.Init();
    // 4 matches no choice of command 122, so the selection falls back to entry 0.
    EXPECT_EQ(other.FunctionSel(), 0);
    EXPECT_EQ(other.Description(), m_db.GetCommands()->GetDescriptionString(122));
}

TEST_F(EntryCoreTest, CommandModeCommandsForceSingleStrokeAndGiveBackTheUsersChoice) {
    CEntryDlgCore core(m_db.GetCommands());
    core.Init();
    core.ClickSingleStroke(TRUE);
    core.ChooseCommand(IndexOf(core.Commands(), "Command Mode Toggle"));
    EXPECT_TRUE(core.SingleStroke());
    EXPECT_FALSE(core.SingleStrokeEnabled());
    EXPECT_FALSE(core.FunctionEnabled());
    EXPECT_TRUE(core.Functions().empty());
    core.ChooseCommand(IndexOf(core.Commands(), "Save"));
    EXPECT_TRUE(core.SingleStroke());  // the user's own choice was on
    core.ClickSingleStroke(FALSE);
    core.ChooseCommand(IndexOf(core.Commands(), "Command Mode Stick"));
    EXPECT_TRUE(core.SingleStroke());
    core.ChooseCommand(IndexOf(core.Commands(), "Dump"));
    // The user's last click was FALSE. The forced TRUE of "Command Mode Stick" was only shown and
    // did not overwrite that choice.
    EXPECT_FALSE(core.SingleStroke());
    EXPECT_EQ(core.Functions(), (std::vector<CString>{"All", "Last Word"}));
    // Entry 1 of "All" and "Last Word" is the latter, which Accept turns into 1005.
    core.ChooseFunction(1);
    core.Accept();
    EXPECT_EQ(core.m_nCommand, 3);
    EXPECT_EQ(core.m_nParam1, 1005);
    EXPECT_EQ(core.m_nParam2, 0);
}

TEST_F(EntryCoreTest, OkWithoutACommandStoresZeroes) {
    CEntryDlgCore core(m_db.GetCommands());
    core.Init();
    // Clears the selection, so Accept has no command to take numbers from and stores 0.
    core.ChooseCommand(-1);
    core.Accept();
    EXPECT_EQ(core.m_nCommand, 0);
    EXPECT_EQ(core.m_nParam1, 0);
}

TEST_F(EntryCoreTest, AddsAndRewritesRowsOfTheCommandsTable) {
    CEntryDlgCore add(m_db.GetCommands());
    add.Init();
    add.m_strSteno = "KAP";
    add.ChooseFunction(IndexOf(add.Functions(), "Toggle"));
    add.ClickSingleStroke(TRUE);
    add.Accept();
    EXPECT_EQ(add.AddTo(*m_rs, 0), 1);
    CSteno kap(CString("KAP"), 0);
    // The seek makes the new row current; the getters below read whichever row that is.
    ASSERT_EQ(m_rs->FindSteno(kap), 1);
    EXPECT_EQ(m_rs->GetCommand(), 18);
    EXPECT_EQ(m_rs->GetParam1(), 1004);
    EXPECT_EQ(m_rs->GetParam2(), 1);

    // Edited: the dialog starts from the row and writes it back, "Param3" as 0.
    m_rs->Edit();
    // A non-zero value is planted so that the later check for 0 proves that WriteTo resets the
    // field.
    m_rs->SetParam3(9);
    m_rs->Update();
    CEntryDlgCore edit(m_db.GetCommands());
    // Preset takes its values from the current row and also fixes which row WriteTo will change.
    edit.Preset(*m_rs, 0);
    EXPECT_EQ(edit.m_strSteno, kap.GetStrDisplay(0));
    edit.Init();
    EXPECT_EQ(edit.Functions()[static_cast<std::size_t>(edit.FunctionSel())], "Toggle");
    edit.ChooseCommand(IndexOf(edit.Commands(), "Caps Lock"));
    edit.Accept();
    m_rs->MoveFirst();  // the write goes to the preset row wherever the recordset stands
    EXPECT_EQ(edit.WriteTo(*m_rs, 0), 1);
    ASSERT_EQ(m_rs->FindSteno(kap), 1);
    EXPECT_EQ(m_rs->GetCommand(), 19);
    EXPECT_EQ(m_rs->GetParam1(), 1005);  // "Last Word", the first sorted choice of Caps Lock
    EXPECT_EQ(m_rs->GetParam3(), 0);

    // The same stroke added again: the question, then kept.
    m_ui.QueueAnswer(IDNO);
    // The first core still holds "KAP" with command 18. Answering No counts as success, 1, yet the
    // row keeps command 19.
    EXPECT_EQ(add.AddTo(*m_rs, 0), 1);
    EXPECT_EQ(m_ui.Messages().size(), 1u);
    ASSERT_EQ(m_rs->FindSteno(kap), 1);
    EXPECT_EQ(m_rs->GetCommand(), 19);
}
