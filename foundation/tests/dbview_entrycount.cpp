#include "dbview_fixture.h"

TEST(DbViewEntryCount, CountsOnceAndFollowsMovesAndDeletes) {
    const std::string dir = tesstest::NewDir("entrycount");
    CDaoDatabase db;
    MakeRows(db, dir + "/d.dct", 6, {1, 4});
    CRowsRecordset rs(&db);
    rs.OpenRows();
    EXPECT_EQ(rs.GetEntryCount(), 0);
    rs.CountEntries();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetEntryCount(), 6);
    EXPECT_EQ(rs.GetMarkedCount(), 2);
    EXPECT_EQ(rs.GetRecordCount(), 6);

    rs.MoveFirst();
    EXPECT_EQ(rs.m_nCurrentRow, 0);
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.m_nCurrentRow, 2);
    rs.MoveLast();
    EXPECT_EQ(rs.m_nCurrentRow, 5);
    rs.MoveNext();  // past the end: the index stays on the last row
    EXPECT_EQ(rs.m_nCurrentRow, 5);
    rs.MovePrev();  // back from past the end is the last row again
    EXPECT_EQ(rs.m_nCurrentRow, 5);
    EXPECT_EQ(rs.Steno(), "R05");
    rs.MovePrev();
    EXPECT_EQ(rs.m_nCurrentRow, 4);
    EXPECT_EQ(rs.Steno(), "R04");
    rs.MoveFirst();
    rs.MovePrev();  // before the start, and forward again to the first row
    rs.MoveNext();
    EXPECT_EQ(rs.m_nCurrentRow, 0);
    EXPECT_EQ(rs.Steno(), "R00");
    rs.Move(4);

    rs.Delete();  // a marked row
    EXPECT_EQ(rs.GetEntryCount(), 5);
    EXPECT_EQ(rs.GetMarkedCount(), 1);
    EXPECT_EQ(rs.GetRecordCount(), 5);
    rs.MoveFirst();
    rs.Delete();  // unmarked
    EXPECT_EQ(rs.GetMarkedCount(), 1);
    // A delete that fails leaves the counts as they were.
    EXPECT_THROW(rs.Delete(), CDaoException);
    EXPECT_EQ(rs.GetEntryCount(), 4);

    // Counting again does nothing once counted.
    rs.CountEntries();
    EXPECT_EQ(rs.GetEntryCount(), 4);
    while (true) {
        rs.MoveFirst();
        rs.Delete();
        if (rs.GetEntryCount() == 0) break;
    }
    EXPECT_EQ(rs.GetRecordCount(), 0);  // the base's count once the counted rows are gone
    rs.AddNew();
    rs.SetFieldValue("Steno", "NEW");
    rs.Update();
    EXPECT_EQ(rs.GetRecordCount(), 1);
}

TEST(DbViewEntryCount, EmptyRecordsetCountsZero) {
    const std::string dir = tesstest::NewDir("entrycount-empty");
    CDaoDatabase db;
    MakeRows(db, dir + "/d.dct", 0);
    CRowsRecordset rs(&db);
    rs.OpenRows();
    EXPECT_TRUE(rs.IsEmpty());
    rs.CountEntries();
    EXPECT_TRUE(rs.m_bCounted);
    EXPECT_EQ(rs.GetEntryCount(), 0);
    EXPECT_EQ(rs.GetRecordCount(), 0);
}

TEST(DbViewEntryCount, TheRowNumberHoldsAfterJumps) {
    const std::string dir = tesstest::NewDir("entrycount-jumps");
    CDaoDatabase db;
    MakeRows(db, dir + "/d.dct", 40);
    CRowsRecordset rs(&db);
    rs.OpenRows();
    rs.CountEntries();
    std::vector<COleVariant> marks;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) marks.push_back(rs.GetBookmark());
    // A bookmark, then counted moves from there.
    rs.SetBookmark(marks[31]);
    EXPECT_EQ(rs.GetCurrentRowNumber(), 31);
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.GetCurrentRowNumber(), 33);
    rs.MovePrev();
    EXPECT_EQ(rs.m_nCurrentRow, 32);
    // Back to a row whose number is known, then counted moves from there.
    rs.SetBookmarkOfRow(marks[7], 7);
    EXPECT_EQ(rs.Steno(), CString("R07"));
    rs.MoveNext();
    EXPECT_EQ(rs.GetCurrentRowNumber(), 8);
    rs.SetBookmarkOfRow(marks[31], 31);
    rs.MoveNext();
    EXPECT_EQ(rs.GetCurrentRowNumber(), 32);
    // A move the counter does not follow, a seek, a delete before the row.
    rs.Move(-20);
    EXPECT_EQ(rs.GetCurrentRowNumber(), 12);
    COleVariant key("R25");
    ASSERT_TRUE(rs.Seek("=", &key));
    EXPECT_EQ(rs.GetCurrentRowNumber(), 25);
    rs.SetBookmark(marks[3]);
    rs.Delete();
    rs.SetBookmark(marks[25]);
    EXPECT_EQ(rs.GetCurrentRowNumber(), 24);
    rs.MoveLast();
    EXPECT_EQ(rs.GetCurrentRowNumber(), 38);
}
