// The speaker pick list: its profile file, the ring of recently used names, the seating chart.
#include "model/PickListFile.h"

#include "settings/TessalyData.h"
#include "tess_test.h"

#include <gtest/gtest.h>

namespace
{

struct PickListTest : ::testing::Test
{
    std::string dir;
    // Each test gets a new folder as its user folder. The list is given a bare file name and looks
    // for it there, so tests neither see each other's files nor touch real settings.
    void SetUp() override
    {
        dir = tesstest::NewDir("user");
        CTessalyData data(KEY_READ | KEY_WRITE);
        data.SetUserDir(dir.c_str());
    }
    // Joins the names in list order, so that one comparison checks both the content and the order.
    std::string Names(const CPickListFile& list)
    {
        std::string out;
        for (int i = 0; i < list.GetNumChoices(); ++i)
            out += std::string(i ? "," : "") + list.GetChoice(i).GetString();
        return out;
    }
};

TEST_F(PickListTest, FileWithoutTheSectionGivesTheDefaultNames)
{
    CPickListFile list;
    list.ReadInChoices("Speakers.ini", "Job 1");
    EXPECT_EQ(Names(list), "THE DEFENDANT,THE WITNESS,THE DEPONENT,THE COURT");
    EXPECT_EQ(list.GetOrder(), 0);
    // The default names are not in the file yet, so the list counts as changed and a later save
    // would write them.
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(list.GetSpeaker(0).GetSeatingChartX(), -1);
}

TEST_F(PickListTest, SavedFileMatchesItsTextAndReadsBack)
{
    tesstest::WriteFile(dir + "/Speakers.ini", "[Other]\r\nCount=1\r\n0=NOBODY\r\n");
    CPickListFile list;
    list.ReadInChoices("Speakers.ini", "Job 1");
    // Takes out the default names that the read added, since the file has no section for this job.
    list.RemoveAll();
    list.AddNewChoice("MR. SMITH");
    list.AddNewChoice("THE COURT");
    list.SetSeatingChartVisible(1, 1);
    list.SetSeatingChartColor(1, 0x0000FF);
    list.SetLastUsed(1);
    list.SaveChanges();
    EXPECT_FALSE(list.IsModified());
    // The save adds its section and leaves the other one as it was. Names that are not on the
    // chart get their two entries as well, with 0. The colour 0x0000FF is written in decimal as
    // 255.
    EXPECT_EQ(tesstest::ReadFile(dir + "/Speakers.ini"),
              "[Other]\r\nCount=1\r\n0=NOBODY\r\n"
              "[Job 1]\r\n"
              "Order=2\r\n"
              "Last Used=THE COURT\r\n"
              "Count=2\r\n"
              "0=MR. SMITH\r\n"
              "SeatingChart0=0\r\n"
              "SeatingChartColor0=0\r\n"
              "1=THE COURT\r\n"
              "SeatingChart1=1\r\n"
              "SeatingChartColor1=255\r\n");

    // Unchanged: nothing is written.
    tesstest::WriteFile(dir + "/Speakers.ini", "");
    // The file was emptied just before, so even a rewrite of identical content would show.
    list.SaveChanges();
    EXPECT_EQ(tesstest::ReadFile(dir + "/Speakers.ini"), "");
    tesstest::WriteFile(dir + "/Speakers.ini",
                        "[Job 1]\r\nOrder=2\r\nLast Used=THE COURT\r\nCount=2\r\n0=MR. SMITH\r\n1=THE COURT\r\n"
                        "SeatingChart1=1\r\nSeatingChartColor1=255\r\n");
    CPickListFile back;
    back.ReadInChoices("Speakers.ini", "Job 1");
    // Default names missing from the file are added after the stored ones. THE COURT is already
    // there and does not appear twice.
    EXPECT_EQ(Names(back), "MR. SMITH,THE COURT,THE DEFENDANT,THE WITNESS,THE DEPONENT");
    EXPECT_EQ(back.GetOrder(), 2);
    EXPECT_EQ(back.GetLastUsed(), "THE COURT");
    EXPECT_EQ(back.GetSeatingChartVisible(1), 1);
    EXPECT_EQ(back.GetSeatingChartColor(1), 255u);

    back.ResetOrder("", "");
    EXPECT_EQ(back.GetOrder(), 0);
    EXPECT_EQ(back.GetLastUsed(), "");
    // The reset reaches the file at once, without a call to SaveChanges.
    EXPECT_NE(tesstest::ReadFile(dir + "/Speakers.ini").find("Order=0\r\nLast Used=\r\n"), std::string::npos);
}

TEST_F(PickListTest, RingOfRecentlyUsedNames)
{
    CPickListFile list;
    std::vector<int> at;
    for (int i = 1; i <= 10; ++i)
        at.push_back(list.AddNewChoice(CString(std::to_string(i).c_str())));
    // The cursor runs through nine places and then returns to 0. The tenth name is inserted there
    // and pushes the others back, so no name is lost and the list grows to ten.
    EXPECT_EQ(at, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(list.GetOrder(), 1);
    EXPECT_EQ(Names(list), "10,1,2,3,4,5,6,7,8,9");

    // Using a name behind the cursor moves it to the cursor; one before it only becomes last used.
    list.SetLastUsed(5);
    EXPECT_EQ(Names(list), "10,5,1,2,3,4,6,7,8,9");
    EXPECT_EQ(list.GetOrder(), 2);
    EXPECT_EQ(list.GetLastUsed(), "5");
    list.SetLastUsed(0);
    EXPECT_EQ(Names(list), "10,5,1,2,3,4,6,7,8,9");
    EXPECT_EQ(list.GetLastUsed(), "10");
    // -1 stands for no choice and is ignored, while an index equal to the count throws.
    list.SetLastUsed(-1);
    EXPECT_EQ(list.GetLastUsed(), "10");
    EXPECT_THROW(list.SetLastUsed(10), CInvalidArgException);

    list.DeleteChoice(0);
    // The deleted name stood before the cursor, which moves back by one to keep pointing at the
    // same name.
    EXPECT_EQ(list.GetOrder(), 1);
    EXPECT_THROW(list.DeleteChoice(9), CInvalidArgException);

    CPickListFile names;
    for (const char* n : {"THE DEFENDANT", "THE WITNESS", "THE DEPONENT", "THE COURT", "MR. JONES"})
        names.AddNewChoice(n);
    // The search compares the beginning of the name and starts after the given index, so index 2,
    // itself a match, is passed over. The form with a name alone respects upper and lower case.
    EXPECT_EQ(names.FindChoice(2, "THE"), 3);
    EXPECT_EQ(names.FindChoice(3, "THE"), 0) << "wraps round";
    EXPECT_EQ(names.FindChoice(0, "MS."), -1);
    EXPECT_EQ(names.FindChoice("THE COURT"), 3);
    EXPECT_EQ(names.FindChoice("the court"), -1);

    CPickListFile empty;
    EXPECT_EQ(empty.GetOrder(), 0);
}

TEST_F(PickListTest, SeatingChart)
{
    CPickListFile list;
    list.AddNewChoice("A");
    list.AddNewChoice("B");
    // Adding names marks the list as changed. Saving clears the mark, so the checks below see only
    // what the chart calls do.
    list.SaveChanges();
    list.SetSeatingChartPos(0, CPoint(20, 30));
    EXPECT_FALSE(list.IsModified()) << "positions are not stored in the file";
    const struct
    {
        int n;
        int dx;
        int x;
    } moves[] = {{0, -50, 0}, {0, 15, 15}, {1, 40, -1}};
    // Starting from 20, a move by -50 stops at 0 and the next one gives 15. The second name has no
    // position yet, and a move leaves its -1 alone.
    for (const auto& m : moves)
    {
        list.MoveSeatingChartX(m.n, m.dx);
        EXPECT_EQ(list.GetSeatingChartX(m.n), m.x) << m.n << " " << m.dx;
    }
    list.MoveSeatingChartPos(0, CPoint(5, -100));
    EXPECT_EQ(list.GetSeatingChartPos(0).x, 20);
    EXPECT_EQ(list.GetSeatingChartPos(0).y, 0);

    list.SetSeatingChartVisible(0, 0);
    EXPECT_FALSE(list.IsModified()) << "the same value";
    EXPECT_EQ(list.GetSeatingChartX(0), 20);
    // A real change of visibility marks the list as changed and discards the position, so both
    // coordinates return to -1. Setting the same value again, as above, keeps them.
    list.SetSeatingChartVisible(0, 1);
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(list.GetSeatingChartX(0), -1);
    EXPECT_EQ(list.GetSeatingChartY(0), -1);
    EXPECT_THROW(list.GetSeatingChartX(2), CInvalidArgException);
}

}  // namespace
