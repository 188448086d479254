// ShellExecute's "open": what reaches the installed opener, and the error results.
#include "ui/shell.h"

#include "tess_test.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct RecordingOpener : IShellOpener
{
    std::vector<CString> files;
    BOOL bResult = TRUE;
    BOOL OpenFile(const CString&, const CString& strFile, const CString&, int) override
    {
        files.push_back(strFile);
        return bResult;
    }
};

INT_PTR Open(LPCTSTR verb, LPCTSTR file, LPCTSTR dir = nullptr)
{
    return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, verb, file, nullptr, dir, SW_SHOWNORMAL));
}

}  // namespace

TEST(ShellExecute, OpenReachesTheOpenerOrSaysWhyNot)
{
    RecordingOpener opener;
    CShellOpenerScope scope(&opener);
    const std::string dir = tesstest::NewDir("shell");
    tesstest::WriteFile(dir + "/page.html", "<html></html>");
    const CString windowsForm = CString(dir.c_str()) + "\\page.html";

    EXPECT_GT(Open("open", windowsForm), 32);
    EXPECT_GT(Open(nullptr, "page.html", dir.c_str()), 32);
    ASSERT_EQ(opener.files.size(), 2u);
    EXPECT_EQ(opener.files[0], CString((dir + "/page.html").c_str()));
    EXPECT_EQ(opener.files[1], CString((dir + "/page.html").c_str()));

    const struct
    {
        const char* verb;
        std::string file;
        BOOL opens;
        INT_PTR result;
        size_t asked;  // calls that reached the opener
    } cases[] = {
        {"open", dir + "/missing.html", TRUE, SE_ERR_FNF, 0},
        {"print", dir + "/page.html", TRUE, SE_ERR_NOASSOC, 0},
        {"open", "", TRUE, SE_ERR_FNF, 0},
        {"open", dir + "/page.html", FALSE, SE_ERR_NOASSOC, 1},  // no program for it
    };
    for (const auto& c : cases) {
        opener.files.clear();
        opener.bResult = c.opens;
        EXPECT_EQ(Open(c.verb, c.file.c_str()), c.result) << c.verb << " " << c.file;
        EXPECT_EQ(opener.files.size(), c.asked) << c.verb << " " << c.file;
    }
}

TEST(ShellExecute, ExploreShowsAFolderOnly)
{
    RecordingOpener opener;
    CShellOpenerScope scope(&opener);
    const std::string dir = tesstest::NewDir("explore");
    tesstest::WriteFile(dir + "/page.html", "<html></html>");
    EXPECT_GT(Open("explore", dir.c_str()), 32);
    EXPECT_EQ(Open("explore", (dir + "/page.html").c_str()), SE_ERR_NOASSOC);
    ASSERT_EQ(opener.files.size(), 1u);
    EXPECT_EQ(opener.files[0], CString(dir.c_str()));
}

TEST(ShellExecute, TheDesktopOpenerFailsWhenItsProgramSaysSo)
{
    // The desktop's opener is xdg-open as found on the path: here one of the test's own, which
    // keeps what it was asked and ends with the status given.
    const std::string bin = tesstest::NewDir("opener");
    const std::string asked = bin + "/asked";
    const std::string file = tesstest::NewDir("opened") + "/Guide of mine.pdf";
    tesstest::WriteFile(file, "%PDF-1.4");
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + saved).c_str(), 1);
    for (const int status : {4, 3, 0}) {
        SCOPED_TRACE(status);
        tesstest::WriteFile(bin + "/xdg-open",
                            "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + asked + "'\nexit " + std::to_string(status) + "\n");
        chmod((bin + "/xdg-open").c_str(), 0755);
        const INT_PTR result = Open("open", file.c_str());
        if (status == 0)
            EXPECT_GT(result, 32);
        else
            EXPECT_EQ(result, SE_ERR_NOASSOC);
        // The file reached it as one word: its file URL.
        EXPECT_EQ(tesstest::ReadFile(asked),
                  QUrl::fromLocalFile(QString::fromStdString(file)).toEncoded().toStdString() + "\n");
    }
    setenv("PATH", saved.c_str(), 1);
}

TEST(StartProgram, AnAbsoluteProgramGetsItsArgumentsAsTheyAre)
{
    // The real starter: the argument reaches the program as one word, with its blanks, quotes and
    // shell characters untouched (no shell reads it).
    const std::string dir = tesstest::NewDir("start");
    const std::string name = dir + "/a b; touch injected \"q\" $(touch x).txt";
    ASSERT_TRUE(AfxStartProgram("/usr/bin/touch", {CString(name.c_str())}, dir.c_str()));
    for (int i = 0; i < 500 && access(name.c_str(), F_OK) != 0; ++i)
        usleep(10000);
    EXPECT_EQ(access(name.c_str(), F_OK), 0);
    // Run in that folder, a shell would have made these.
    EXPECT_NE(access((dir + "/injected").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/x").c_str(), F_OK), 0);
}

TEST(StartProgram, OnlyAnExecutableFileByAbsolutePathIsStarted)
{
    CRecordingShell shell;
    CRecordingShellScope scope(&shell);
    const std::string dir = tesstest::NewDir("start-refused");
    tesstest::WriteFile(dir + "/plain", "data");
    const struct
    {
        std::string program;
        bool started;
    } cases[] = {
        {"touch", false},              // not absolute: never looked up on PATH
        {"bin/touch", false},
        {dir + "/plain", false},       // not executable
        {dir, false},                  // a folder
        {dir + "/missing", false},
        {"/usr/bin/touch", true},
    };
    for (const auto& c : cases) {
        shell.Clear();
        EXPECT_EQ(AfxStartProgram(c.program.c_str(), {CString("x")}) != FALSE, c.started) << c.program;
        EXPECT_EQ(shell.Starts().size(), c.started ? 1u : 0u) << c.program;
    }
    ASSERT_EQ(shell.Starts().size(), 1u);
    EXPECT_EQ(shell.Starts()[0].args, (std::vector<CString>{CString("x")}));
}
