// The lesson web page from the theory view: golden bytes, what a browser makes of it (rows and
// row spans, markup shown as text), the style sheet kept once edited, and the page opened.
#include "theory_fixture.h"

#include "tess_test_paths.h"

#include <filesystem>
#include <regex>

using namespace wren;

namespace {

class TheoryWebPageTest : public TheoryTest
{
protected:
    void SetUp() override
    {
        TheoryTest::SetUp();
        // The second stroke of "everything" is cut (hidden); the last raw stroke was taken back.
        ASSERT_TRUE(Open({{"The ", {"-T"}}, {"everything ", {"EFR", "!S", "THEUPBG"}}, {"a<b ", {"AEU", "~*"}}},
                         true, {{0, "Start here"}, {1, "Two strokes shown"}, {4, "Say \"x\" & <y>"}},
                         "My Lesson 1.cvx"));
    }
    std::string Page() const { return Path("My-Lesson-1.html"); }
};

TEST_F(TheoryWebPageTest, PagesMatchTheirGoldenFiles)
{
    struct Case
    {
        UINT command;
        const char* golden;
    } cases[] = {
        {ID_THEORY_MAKE_WEB_PAGE, "My-Lesson-1.html"},
        {ID_THEORY_MAKE_WEB_PAGE_COMMENTS, "My-Lesson-1-comments.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        m_shell.Clear();
        Command(c.command);
        EXPECT_EQ(tesstest::ReadFile(TESS_TEST_DATA + "/theory/" + c.golden), tesstest::ReadFile(Page()));
        ASSERT_EQ(1u, m_shell.Opens().size());
        EXPECT_EQ(CString("open"), m_shell.Opens()[0].verb);
        EXPECT_EQ(AfxNormalizePath(Page().c_str()), AfxNormalizePath(m_shell.Opens()[0].file));
    }
    EXPECT_EQ(tesstest::ReadFile(TESS_TEST_DATA + "/theory/Corvana.css"), tesstest::ReadFile(Path("CSS/Corvana.css")));
}

TEST_F(TheoryWebPageTest, APageOrAFolderTheDesktopCannotShowIsTold)
{
    // The desktop's opener starts nothing: each command says so once, naming what it wrote.
    m_shell.m_bSucceed = FALSE;
    const struct
    {
        UINT command;
        const char* message;
        std::string named;
    } cases[] = {
        {ID_THEORY_MAKE_WEB_PAGE, "The web page was written, but it could not be opened:\n", Page()},
        {ID_TOOLS_OPEN_EXPORT_FOLDER, "The export folder could not be opened:\n", m_dir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const size_t before = m_ui.Messages().size();
        Command(c.command);
        ASSERT_EQ(m_ui.Messages().size(), before + 1);
        EXPECT_EQ(m_ui.Messages().back().text,
                  CString(c.message) + AfxNormalizePath(CString(c.named.c_str())));
    }
}

TEST_F(TheoryWebPageTest, AnEditedStyleSheetIsKept)
{
    Command(ID_THEORY_MAKE_WEB_PAGE);
    tesstest::WriteFile(Path("CSS/Corvana.css"), ".Wrenfield-table { color: red; }\r\n");
    Command(ID_THEORY_MAKE_WEB_PAGE_COMMENTS);
    EXPECT_EQ(".Wrenfield-table { color: red; }\r\n", tesstest::ReadFile(Path("CSS/Corvana.css")));
}

TEST_F(TheoryWebPageTest, ABrowserShowsTheRowsSpansAndTextAsWritten)
{
    if (!std::filesystem::exists("/usr/bin/chromium"))
        GTEST_SKIP() << "chromium is not installed";
    Command(ID_THEORY_MAKE_WEB_PAGE_COMMENTS);
    std::string dom;
    ASSERT_EQ(0, tesstest::Run({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                "--user-data-dir=" + Path("chromium-profile"), "--dump-dom", "file://" + Page()},
                               &dom));
    // The header row and one row for each shown stroke (the cut stroke has none).
    const std::regex row("<tr class=\"Wrenfield-tr");
    EXPECT_EQ(6, std::distance(std::sregex_iterator(dom.begin(), dom.end(), row), std::sregex_iterator())) << dom;
    EXPECT_NE(dom.find("<td rowspan=\"2\" class=\"Wrenfield-td\">Two strokes shown</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td class=\"Wrenfield-td\">Start here</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("a&lt;b</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("Say \"x\" &amp; &lt;y&gt;"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<y>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<th colspan=\"3\" class=\"Wrenfield-th\">My Lesson 1</th>"), std::string::npos) << dom;
}

}  // namespace
