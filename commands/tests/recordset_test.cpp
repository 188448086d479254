/*
 * Tests how CCmdRecordset adds rows, treats a stroke that already exists and reads fields when
 * there is no current row. A duplicate is settled by the action passed in or, with CMD_DUP_ASK, by
 * a message box whose answer the tests queue beforehand. The getters read the current row, so
 * tests seek the stroke first and then compare the whole row as one value.
 */
#include "cmd_fixture.h"

namespace {

// Holds the five fields of a row as plain values, so that a comparison covers all of them and
// stays valid when the recordset moves.
struct Row {
    CString steno;
    long command, param1, param2, param3;
    bool operator==(const Row& o) const {
        return steno == o.steno && command == o.command && param1 == o.param1 && param2 == o.param2 && param3 == o.param3;
    }
};

// gtest uses this to print both rows when a comparison fails; it is found because it shares the
// namespace of Row.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.steno.GetString() << " " << r.command << " " << r.param1 << " " << r.param2 << " " << r.param3;
}

// Takes the stroke in its hex form. It reads the current row, so the caller has to seek first.
Row Current(CCmdRecordset& rs) {
    return {rs.GetSteno().GetStrHex(), rs.GetCommand(), rs.GetParam1(), rs.GetParam2(), rs.GetParam3()};
}

}  // namespace

// Starts each test with exactly one row, "KAP" with command 18 and parameter 1005, added without a
// question.
class CmdRecordsetTest : public CmdRowsTest {
protected:
    void SetUp() override {
        CmdRowsTest::SetUp();
        m_kap = CSteno(CString("KAP"), 0);
        ASSERT_EQ(m_rs->AddEntry(m_kap, 18, 1005, 0, 0, CMD_DUP_ASK), 1);
        ASSERT_TRUE(m_ui.Messages().empty());
    }

    // Seeks anew each time, because AddEntry may have left the recordset elsewhere. Afterwards the
    // "KAP" row is current.
    Row Stored() {
        EXPECT_EQ(m_rs->FindSteno(m_kap), 1);
        return Current(*m_rs);
    }

    CSteno m_kap;
};

TEST_F(CmdRecordsetTest, ADuplicateStrokeAsksWhetherToReplace) {
    const Row original{m_kap.GetStrHex(), 18, 1005, 0, 0};
    EXPECT_EQ(Stored(), original);
    const CString steno = m_kap.GetStrDisplay(0);
    // The existing row's command comes first and the new one second; 1005 and 1002 appear by name,
    // as "Last Word" and "On".
    const CString question = "Replace existing command:\n\n" + steno + " Cap First Letter Last Word\n\nwith this one:\n\n" +
                             steno + " Caps Lock On";

    struct Case {
        int answer;
        int result;
        Row after;
    };
    // No keeps the row; Cancel gives 0; Yes writes all five fields.
    for (const Case& c : {Case{IDNO, 1, original}, Case{IDCANCEL, 0, original},
                          Case{IDYES, 1, Row{m_kap.GetStrHex(), 19, 1002, 1, 7}}}) {
        m_ui.Clear();
        // The answer must be queued before AddEntry, which asks for it during the call.
        m_ui.QueueAnswer(c.answer);
        EXPECT_EQ(m_rs->AddEntry(m_kap, 19, 1002, 1, 7, CMD_DUP_ASK), c.result) << c.answer;
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_EQ(m_ui.Messages()[0].text, question);
        EXPECT_EQ(m_ui.Messages()[0].type, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_EQ(Stored(), c.after) << c.answer;
    }
    // Even the Yes case rewrites the existing row, so the count stays at 1.
    EXPECT_EQ(m_rs->GetRecordCount(), 1);
}

TEST_F(CmdRecordsetTest, GivenActionsDecideWithoutAsking) {
    EXPECT_EQ(m_rs->AddEntry(m_kap, 19, 1002, 0, 0, CMD_DUP_KEEP), 1);
    // With action 3 AddEntry returns 0 and writes nothing. Keeping the row returns 1, so the
    // result tells these two cases apart although both leave the row unchanged.
    EXPECT_EQ(m_rs->AddEntry(m_kap, 19, 1002, 0, 0, 3), 0);
    EXPECT_EQ(Stored(), (Row{m_kap.GetStrHex(), 18, 1005, 0, 0}));
    EXPECT_EQ(m_rs->AddEntry(m_kap, 19, 1002, 0, 0, CMD_DUP_REPLACE), 1);
    EXPECT_EQ(Stored(), (Row{m_kap.GetStrHex(), 19, 1002, 0, 0}));
    EXPECT_TRUE(m_ui.Messages().empty());
    // The current index is the one the caller had.
    m_rs->SetCurrentIndex("IndCommandParam1");
    EXPECT_EQ(m_rs->AddEntry(m_kap, 20, 1004, 0, 0, CMD_DUP_REPLACE), 1);
    // The duplicate is found by stroke although another index was selected, and that index is
    // selected again afterwards.
    EXPECT_EQ(m_rs->GetCurrentIndex(), "IndCommandParam1");
}

TEST_F(CmdRecordsetTest, SingleStrokeFlagAndFallBacks) {
    CStroke tip(CString("TKPW"), 0);
    CStroke none(CString("SKWR"), 0);
    CSteno tipOutline(tip);
    ASSERT_EQ(m_rs->AddEntry(tipOutline, 8, 0, 3, 0, CMD_DUP_ASK), 1);
    // Any non-zero value counts as set, and the result is 1, not the stored 3.
    EXPECT_EQ(m_rs->IsSingleStrokeCommand(tip), 1);       // "Param2" 3
    EXPECT_EQ(m_rs->IsSingleStrokeCommand(m_kap[0]), 0);  // "Param2" 0
    EXPECT_EQ(m_rs->IsSingleStrokeCommand(none), 0);      // no row
    // The missed seek left no current row: the getters fall back.
    EXPECT_EQ(m_rs->GetCommand(), -1);
    EXPECT_EQ(m_rs->GetParam3(), -1);
    EXPECT_TRUE(m_rs->GetSteno().IsEmpty());
    EXPECT_EQ(m_rs->IsSingleStrokeCommand(), 0);
    // These two names come from the numbers passed in, so they work without a current row.
    EXPECT_EQ(m_rs->GetCommandName(18), "Cap First Letter");
    EXPECT_EQ(m_rs->GetParam1Name(18, 1006), "Last Word Only");
}
