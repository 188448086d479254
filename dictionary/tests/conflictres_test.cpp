/*
 * Checks the stored rules that choose between translations of one outline by the words to its left
 * and right. A search looks for a rule with both words first; only without one does it go by the
 * left word, and then by the right word. Rows come from AddEntry, which merges repeats, or from
 * Put, which can also write rules that contradict each other. The tests read both the result code
 * and the choice handed back.
 */
#include "dict_fixture.h"

#include "database/ConflictResRec.h"

namespace {

class ConflictRulesTest : public DictTest {
protected:
    // Opened on first use and kept for the test. Opening again after a close relies on m_rules
    // being null by then.
    CKRConflictResRec& Rules() {
        if (!m_rules) m_rules = m_db.OpenConflictResRec(dbOpenTable);
        return *m_rules;
    }
    void TearDown() override {
        // The recordset belongs to m_db, so it is closed before the base fixture takes the
        // database down.
        m_db.CloseConflictResRec(m_rules);
        DictTest::TearDown();
    }
    // A row written directly, so several rules of one outline can be set up.
    void Put(const char* steno, int choice, const char* left, const char* right, long uses) {
        auto& r = Rules();
        r.AddNew();
        r.SetSteno(Steno(steno));
        r.SetChoice(choice);
        r.SetEnglish(CString("choice"));
        r.SetLeftWord(left);
        r.SetRightWord(right);
        r.SetUseCount(uses);
        r.SetLastUsed(Day(2020, 1, 1));
        r.Update();
    }
    // The first two numbers are the least uses asked of a partial and of an exact match, and the
    // outline is fixed.
    int Find(int partial, int exact, const char* left, const char* right, int& choice) {
        return Rules().FindConflict(partial, exact, Steno("THR"), left, right, choice);
    }
    CKRConflictResRec* m_rules = nullptr;
};

TEST_F(ConflictRulesTest, StoredRuleDecidesItsContextAndCountsItsUse) {
    auto& r = Rules();
    EXPECT_EQ(r.IsEmpty(), 1);
    ASSERT_EQ(r.AddEntry(Steno("THR"), 2, "their", "over", "house"), 1);
    EXPECT_EQ(r.IsEmpty(), 0);
    int choice = -1;
    EXPECT_EQ(Find(0, 0, "over", "house", choice), srchExact);
    EXPECT_EQ(choice, 2);
    // Storing the rule left the count at 0; finding it added one.
    EXPECT_EQ(r.GetUseCount(), 1);
    EXPECT_EQ(r.GetLastUsed(), Day(CTime32::GetTickCount().GetYear(), CTime32::GetTickCount().GetMonth(),
                                   CTime32::GetTickCount().GetDay()));
    EXPECT_EQ(r.GetEnglish(), "their");
    EXPECT_EQ(r.GetSteno().GetStrHex(), Steno("THR").GetStrHex());

    // Storing the same rule again counts one use; another context of the outline is a rule of
    // its own.
    ASSERT_EQ(r.AddEntry(Steno("THR"), 2, "their", "over", "house"), 1);
    ASSERT_EQ(r.AddEntry(Steno("THR"), 1, "there", "over", "yonder"), 1);
    EXPECT_EQ(r.GetRecordCount(), 2);
    choice = -1;
    EXPECT_EQ(Find(0, 0, "over", "yonder", choice), srchExact);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(Find(0, 0, "over", "house", choice), srchExact);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(r.GetUseCount(), 3);  // stored twice, used twice

    // Both words are needed.
    EXPECT_EQ(r.AddEntry(Steno("THR"), 1, "there", "", "house"), 0);
    EXPECT_EQ(r.AddEntry(Steno("THR"), 1, "there", "over", ""), 0);
    EXPECT_EQ(r.GetRecordCount(), 2);
}

TEST_F(ConflictRulesTest, ExactRulesNeedTheirMinimumAndAgreement) {
    Put("THR", 1, "over", "house", 1);
    int choice = -1;
    EXPECT_EQ(Find(0, 2, "over", "house", choice), srchNotFound);  // used once, two needed
    // The choice is filled in even though the rule was not used often enough to decide.
    EXPECT_EQ(choice, 1);
    Put("THR", 2, "up", "hill", 5);  // would decide a partial search, which is not made
    EXPECT_EQ(Find(0, 2, "over", "house", choice), srchNotFound);
    Put("THR", 2, "over", "house", 9);  // the same context with another choice: ambiguous
    EXPECT_EQ(Find(0, 0, "over", "house", choice), srchNotFound);
}

TEST_F(ConflictRulesTest, PartialRulesAddUpWhenTheyAgree) {
    const struct {
        const char* what;
        int secondChoice;
        int minimum;
        int result;
    } cases[] = {
        {"agreeing, enough uses", 1, 3, srchPartial},
        {"agreeing, too few uses", 1, 4, srchNotFound},
        {"disagreeing", 2, 0, srchNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& r = Rules();
        // Rows of the previous case would add to the sums. Each pass moves to the first row again,
        // because a deleted row is no longer a current one.
        while (r.CDaoRecordset::GetRecordCount() > 0) {
            r.MoveFirst();
            r.Delete();
        }
        Put("THR", 1, "over", "house", 1);
        // Agreeing rules add up their uses: 1 + 2 = 3 meets a minimum of 3 and misses 4.
        Put("THR", c.secondChoice, "over", "barn", 2);
        Put("THR", 2, "under", "sky", 5);
        int choice = -1;
        EXPECT_EQ(Find(c.minimum, 0, "over", "field", choice), c.result);
        EXPECT_EQ(choice, 1);
    }
    // By the right word when no rule has the left word.
    int choice = -1;
    EXPECT_EQ(Find(0, 0, "beneath", "sky", choice), srchPartial);
    EXPECT_EQ(choice, 2);
    // The rule was stored with 5 uses, and the one successful search by its right word added one.
    EXPECT_EQ(Rules().GetUseCount(), 6);
    EXPECT_EQ(Find(0, 0, "beneath", "sea", choice), srchNotFound);
}

TEST_F(ConflictRulesTest, MissingPartialIndexesAreMadeOnFirstNeed) {
    Rules();
    // The table is closed here so that its indexes can be deleted.
    m_db.CloseConflictResRec(m_rules);
    {
        // A table from before the partial indexes.
        CDaoTableDef td(&m_db);
        td.Open(CKRConflictResRec::m_strName.GetString());
        td.DeleteIndex("LeftPartial");
        td.DeleteIndex("RightPartial");
    }
    // Reopening makes the database start from the table as it now is, without the two indexes.
    m_db.Close();
    m_db.Open(m_path.c_str());
    Put("THR", 1, "over", "house", 1);
    int choice = -1;
    // This search needs the left-word index and the next one the right-word index, so both have to
    // be made.
    EXPECT_EQ(Find(0, 0, "over", "barn", choice), srchPartial);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(Find(0, 0, "below", "house", choice), srchPartial);
    CDaoTableDef td(&m_db);
    td.Open(CKRConflictResRec::m_strName.GetString());
    EXPECT_EQ(td.GetIndexCount(), 4);
    CDaoIndexInfo info;
    td.GetIndexInfo("RightPartial", info);
    EXPECT_TRUE(info.m_bRequired);
    EXPECT_FALSE(info.m_bUnique);
    ASSERT_EQ(info.m_nFields, 2);
    EXPECT_EQ(info.m_pFieldInfos[1].m_strName, "Right Word");
}

}  // namespace
