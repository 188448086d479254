// Series order of lesson names: the table of comparisons, sorting a folder's names, and names
// whose comparison is not consistent still sort to a permutation of themselves.
#include "FileNameSeries.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(SeriesOrder, Comparisons)
{
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Lesson 2.cvx", "Lesson 10.cvx", -1},
        {"Lesson 9.cvx", "Lesson 10.cvx", -1},
        {"Lesson 10.cvx", "Lesson 10.cvx", 0},
        {"lesson 3.cvx", "LESSON 3.cvx", 0},   // the stem ignores case
        {"Lesson 03.cvx", "Lesson 3.cvx", 0},  // padded numbers are equal
        {"Lesson 3.cvx", "Lesson 3.CVX", 0},   // so does the extension
        {"Lesson 3.adx", "Lesson 3.cvx", -1},
        {"Alpha 9.cvx", "Beta 1.cvx", -1},
        // No number: the names compare as text ("Lesson" against "Lesson 1").
        {"Lesson.cvx", "Lesson 1.cvx", -1},
        {"Unit 10a.cvx", "Unit 9.cvx", -1},    // "Unit 10a" against "Unit 9" as text
        {"README", "Lesson 1.cvx", -1},        // no dot: three empty parts
        {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareFileNameSeries(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(CompareFileNameSeries(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
    }
    CString prefix, number, ext;
    SplitFileNameSeries("Lesson 12.cvx", prefix, number, ext);
    EXPECT_EQ(prefix, CString("Lesson "));
    EXPECT_EQ(number, CString("12"));
    EXPECT_EQ(ext, CString(".cvx"));
}

TEST(SeriesOrder, FolderSortsInNumericOrderAcrossCase)
{
    const std::string dir = tesstest::NewDir("series");
    const std::vector<std::string> names = {"Lesson 10.cvx", "lesson 2.cvx", "Lesson 1.cvx", "LESSON 11.cvx",
                                            "Lesson 9.cvx", "Lesson 12.cvx", "Lesson 3.cvx", "notes.txt"};
    for (const std::string& n : names)
        tesstest::WriteFile(dir + "/" + n, "x");
    CSortableFileNameSeriesArray lessons;
    lessons.AddMatchingFiles(CString((dir + "\\*.cvx").c_str()));
    lessons.Sort();
    std::vector<std::string> got;
    for (int i = 0; i < lessons.GetSize(); ++i)
        got.push_back(lessons[i].GetString());
    EXPECT_EQ(got, (std::vector<std::string>{"Lesson 1.cvx", "lesson 2.cvx", "Lesson 3.cvx", "Lesson 9.cvx",
                                             "Lesson 10.cvx", "LESSON 11.cvx", "Lesson 12.cvx"}));
    EXPECT_EQ(lessons.FindNoCase("LESSON 9.CVX"), 3);
    EXPECT_EQ(lessons.FindNoCase("Lesson 4.cvx"), -1);
}

TEST(SeriesOrder, InconsistentNamesKeepEveryNameOnce)
{
    // Numbered names and names whose dot follows a letter: the comparison is not transitive
    // among them. The sort ends and keeps each name once.
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i) {
        names.push_back("Unit " + std::to_string(i) + ".cvx");
        names.push_back("Unit " + std::to_string(i) + "a.cvx");
        names.push_back("Unit" + std::to_string(i % 7) + "b.cvx");
    }
    std::reverse(names.begin(), names.end());
    CSortableFileNameSeriesArray lessons;
    for (const std::string& n : names)
        lessons.Add(CString(n.c_str()));
    lessons.Sort();
    std::vector<std::string> got;
    for (int i = 0; i < lessons.GetSize(); ++i)
        got.push_back(lessons[i].GetString());
    std::vector<std::string> a = got, b = names;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    CSortableFileNameSeriesArray empty;
    empty.Sort();
    EXPECT_EQ(empty.GetSize(), 0);
}

}  // namespace
