// The suite's web page: the style sheet's bytes and its keeping, escaping, the page lines with
// and without comments, and the failures that leave files as they were.
#include "webpage/WebPage.h"

#include "afx/ui_service.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct WebPageTest : ::testing::Test
{
    // A folder for the test's own files, so that pages and style sheets of different tests do not
    // meet.
    std::string dir = tesstest::NewDir("webpage");
    CScriptedUI ui;
    // Has to be declared after ui, whose address it takes: members are built in this order and
    // destroyed in reverse, so ui outlives the scope that refers to it.
    CUIScope scope{&ui};
};

}  // namespace

TEST_F(WebPageTest, StyleSheetIsWrittenOnceAndAnEditedOneIsKept)
{
    // The CSS folder is not made beforehand; the call creates it along with the file.
    ASSERT_TRUE(CTessWebPage::WriteStyleSheet(dir.c_str()));
    const std::string css = tesstest::ReadFile(dir + "/CSS/Corvana.css");
    EXPECT_EQ(css,
              ".Wrenfield-table {\r\n\tborder: 1px solid black;\r\n\tborder-collapse: collapse;\r\n"
              "\tfont-family: Sans-Serif;\r\n}\r\n\r\n"
              ".Wrenfield-th {\r\n\ttext-align: center;\r\n}\r\n\r\n"
              ".Wrenfield-tr {\r\n\tborder: none;\r\n}\r\n\r\n"
              ".Wrenfield-tr-new-group {\r\n\tborder-top: 1px solid black;\r\n\tborder-collapse: collapse;\r\n}\r\n\r\n"
              ".Wrenfield-td {\r\n\tborder-left: 1px solid black;\r\n\tborder-right: 1px solid black;\r\n"
              "\tborder-collapse: collapse;\r\n\tpadding: 10px;\r\n}\r\n\r\n"
              ".stroke-steno {\r\n\tfont-family: \"Courier New\", monospace;\r\n\tfont-weight: bold;\r\n}\r\n\r\n");
    tesstest::WriteFile(dir + "/CSS/Corvana.css", "/* mine */\r\n");
    // An existing style sheet counts as success and is not opened for writing, so a user's own
    // changes survive the next export.
    ASSERT_TRUE(CTessWebPage::WriteStyleSheet(dir.c_str()));
    EXPECT_EQ(tesstest::ReadFile(dir + "/CSS/Corvana.css"), "/* mine */\r\n");
    // Neither writing the file nor keeping it shows the user a message.
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(WebPageTest, StyleSheetFailuresNameThePath)
{
    // A file where the folder should be: the folder cannot be made.
    tesstest::WriteFile(dir + "/CSS", "x");
    EXPECT_FALSE(CTessWebPage::WriteStyleSheet(dir.c_str()));
    EXPECT_EQ(ui.LastMessage(), CString("Error creating folder\n") + (dir + "/CSS").c_str());
    // A folder in which no file can be made.
    std::filesystem::remove(dir + "/CSS");
    // The link gives a folder that exists, so the folder step succeeds, but /proc takes no new
    // files. That brings the call to its second failure, with a message of its own. This needs a
    // Linux system.
    std::filesystem::create_directory_symlink("/proc", dir + "/CSS");
    EXPECT_FALSE(CTessWebPage::WriteStyleSheet(dir.c_str()));
    EXPECT_EQ(ui.LastMessage(), CString("Error creating CSS file\n") + (dir + "/CSS/Corvana.css").c_str());
}

TEST_F(WebPageTest, TextsAreEscapedBeforeBlanksBecomeNbsp)
{
    // Each row holds the input, the result of Escape and the result of StenoText. The second also
    // turns each blank into a non-breaking one, so that a browser does not merge two blanks into
    // one.
    const struct
    {
        const char* in;
        const char* text;
        const char* steno;
    } cases[] = {
        {"plain", "plain", "plain"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;", "&lt;b&gt;bold&lt;/b&gt;"},
        {"a & b \"q\"", "a &amp; b &quot;q&quot;", "a&nbsp;&amp;&nbsp;b&nbsp;&quot;q&quot;"},
        {"&nbsp;", "&amp;nbsp;", "&amp;nbsp;"},
        {"S  T", "S  T", "S&nbsp;&nbsp;T"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTessWebPage::Escape(c.in), CString(c.text)) << c.in;
        EXPECT_EQ(CTessWebPage::StenoText(c.in), CString(c.steno)) << c.in;
    }
    // Each blank becomes a hyphen of its own, so two blanks give two hyphens.
    EXPECT_EQ(CTessWebPage::PageFileName("My  Words"), CString("My--Words.html"));
    EXPECT_EQ(CTessWebPage::PageFileName("Lesson"), CString("Lesson.html"));
}

TEST_F(WebPageTest, PageLinesWithCommentsAndRowSpans)
{
    const std::string path = dir + "/Lesson-1.html";
    CTessWebPage page;
    ASSERT_TRUE(page.Create(path.c_str()));
    // The title is escaped in both places where it appears, and the number becomes the colspan of
    // the heading, which has to match the columns of the rows below.
    page.Head("Lesson 1 <draft>", 3);
    // TRUE starts a new group, which gets the row class that draws a line above it.
    page.RowStart(TRUE);
    page.StenoCell("S  K");
    page.TranslationCell("");
    // The comment spans two rows, so the next row must not add a comment cell; a further one would
    // land in a fourth column.
    page.CommentCell("two strokes", 2);
    page.RowEnd();
    page.RowStart(FALSE);
    page.StenoCell("A");
    page.TranslationCell("ask");
    page.RowEnd();
    page.RowStart(TRUE);
    page.StenoCell("T");
    page.TranslationCell("it");
    // A span of one row is written without a rowspan attribute.
    page.CommentCell("one", 1);
    page.RowEnd();
    // Nothing is in place until the page is finished.
    EXPECT_FALSE(std::filesystem::exists(path));
    // Finish writes the closing tags and only then puts the page under its real name.
    ASSERT_TRUE(page.Finish());
    EXPECT_EQ(tesstest::ReadFile(path),
              "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>Lesson 1 &lt;draft&gt;</title>\r\n"
              "<link rel=\"stylesheet\" href=\"CSS\\Corvana.css\">\r\n</head>\r\n<body>\r\n"
              "<table class=\"Wrenfield-table\">\r\n<tr class=\"Wrenfield-tr\">\r\n"
              "<th colspan=\"3\" class=\"Wrenfield-th\">Lesson 1 &lt;draft&gt;</th>\r\n</tr>\r\n"
              "<tr class=\"Wrenfield-tr-new-group\">\r\n"
              "<td class=\"Wrenfield-td stroke-steno\">S&nbsp;&nbsp;K</td>\r\n"
              "<td class=\"Wrenfield-td stroke-translation\"></td>\r\n"
              "<td rowspan=\"2\" class=\"Wrenfield-td\">two strokes</td>\r\n</tr>\r\n"
              "<tr class=\"Wrenfield-tr\">\r\n<td class=\"Wrenfield-td stroke-steno\">A</td>\r\n"
              "<td class=\"Wrenfield-td stroke-translation\">ask</td>\r\n</tr>\r\n"
              "<tr class=\"Wrenfield-tr-new-group\">\r\n<td class=\"Wrenfield-td stroke-steno\">T</td>\r\n"
              "<td class=\"Wrenfield-td stroke-translation\">it</td>\r\n"
              "<td class=\"Wrenfield-td\">one</td>\r\n</tr>\r\n"
              "</table>\r\n</body>\r\n</html>\r\n");
}

TEST_F(WebPageTest, FailuresKeepTheOldPage)
{
    // No folder: the page cannot be created.
    const std::string missing = dir + "/none/Page.html";
    CTessWebPage page;
    // Create does not make the missing folder; it returns false and the message names the full
    // path.
    EXPECT_FALSE(page.Create(missing.c_str()));
    EXPECT_EQ(ui.LastMessage(), CString("Error creating HTML file\n") + missing.c_str());
    // An unfinished page leaves the old one as it was.
    const std::string path = dir + "/Page.html";
    tesstest::WriteFile(path, "old");
    {
        CTessWebPage unfinished;
        ASSERT_TRUE(unfinished.Create(path.c_str()));
        // The block ends without Finish, so the destructor runs on a page that was begun but not
        // completed.
        unfinished.Head("New", 2);
    }
    EXPECT_EQ(tesstest::ReadFile(path), "old");
    // A folder in the page's place: the finished page cannot replace it, and says so.
    const std::string blocked = dir + "/Blocked.html";
    // The inner folder keeps the blocking one from being empty, and the last check uses it to show
    // that nothing was removed to make room.
    std::filesystem::create_directories(blocked + "/inner");
    CTessWebPage refused;
    ASSERT_TRUE(refused.Create(blocked.c_str()));
    refused.Head("Blocked", 2);
    // Create succeeds here although the target is blocked, because the real name comes into play
    // only in Finish.
    EXPECT_FALSE(refused.Finish());
    // Only the start of the message is compared, as more text may follow the path.
    EXPECT_TRUE(ui.LastMessage().Find(CString("Error writing HTML file\n") + blocked.c_str()) == 0) << ui.LastMessage().GetString();
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inner"));
}
