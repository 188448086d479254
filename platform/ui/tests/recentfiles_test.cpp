// The recent-file list holds each file once, by its absolute path with "/" separators, whatever
// form the code or the command line named it in.
#include "ui/cmdline.h"

#include "afx/profile.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& dir) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

}  // namespace

TEST(RecentFileList, HoldsEachFileOnceByItsAbsoluteNativePath)
{
    const std::string dir = std::filesystem::weakly_canonical(tesstest::NewDir("recent")).string();
    const CString lesson = CString((dir + "/lessons/Lesson 2.cvx").c_str());
    WorkingFolder here(dir);
    CRecentFileList list(0, "Recent Test List", "File%d", 4);
    list.Add("lessons\\Lesson 2.cvx");  // built with "\" and relative
    list.Add(lesson);                     // the same file from the command line
    list.Add(CString(dir.c_str()) + "\\lessons\\Lesson 1.cvx");
    list.Add("./lessons/Lesson 2.cvx");
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], lesson);
    EXPECT_EQ(list[1], CString((dir + "/lessons/Lesson 1.cvx").c_str()));
    EXPECT_EQ(list.GetMenuText(0), "&1 " + lesson);

    // A list stored by an older run with both spellings reads back as one entry per file.
    AfxGetAppProfile()->WriteProfileString("Recent Test List", "File1", "/data/a\\Main.dct");
    AfxGetAppProfile()->WriteProfileString("Recent Test List", "File2", "/data/a/Main.dct");
    AfxGetAppProfile()->WriteProfileString("Recent Test List", "File3", "/data/b/Other.dct");
    AfxGetAppProfile()->WriteProfileString("Recent Test List", "File4", nullptr);
    list.ReadList();
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], "/data/a/Main.dct");
    EXPECT_EQ(list[1], "/data/b/Other.dct");
}
