// Help > Make Web Page: the page's bytes for a fixture dictionary, its style sheet, what a
// browser reads of it, and the cases in which nothing is opened.
#include "tess_test_paths.h"
#include "gloss_fixture.h"
#include "ui/shell.h"
#include "webpage/WebPage.h"

#include <filesystem>
#include <fstream>
#include <regex>

using namespace gloss;

namespace {

// Takes the place of the shell, so that a test starts no real program. It records each request and
// answers with bResult, which a test sets to FALSE to act as a machine on which nothing can show
// the page.
struct RecordingOpener : IShellOpener {
    std::vector<std::pair<CString, CString>> opened;  // verb, file
    BOOL bResult = TRUE;
    BOOL OpenFile(const CString& strVerb, const CString& strFile, const CString&, int) override {
        opened.emplace_back(strVerb, strFile);
        return bResult;
    }
};

std::string Golden(const char* name) { return tesstest::ReadFile(std::string(TESS_TEST_DATA) + "/web/" + name); }

class WebPageTest : public GlossTest {
protected:
    // The entries cover an outline of three strokes, a text full of markup characters and a suffix
    // flag. The blank in the dictionary's name shows up as a hyphen in the page's name,
    // My-Words.html.
    void SetUp() override {
        GlossTest::SetUp();
        MakeDictionary(Path("My Words.dct"), {{"KAT", "cat"},
                                              {"TKPWAOD/PHORPB/-G", "good morning"},
                                              {"PWOLD", "<b>bold</b> & \"so\""},
                                              {"-S", "s", CTranFlags::flagSuffix}});
    }
    RecordingOpener m_opener;
    // Declared after m_opener because it is given that object's address: members are destroyed in
    // reverse order, so the scope ends while the opener still exists.
    CShellOpenerScope m_openerScope{&m_opener};
};

}  // namespace

TEST_F(WebPageTest, PageMatchesTheGoldenFileAndIsOpened) {
    ASSERT_TRUE(StartOn(Path("My Words.dct")));
    EXPECT_TRUE(Enabled(ID_HELP_WEB_PAGE));
    Command(ID_HELP_WEB_PAGE);
    EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.LastMessage().GetString();
    const std::string page = Path("My-Words.html");
    const std::string bytes = tesstest::ReadFile(page);
    EXPECT_EQ(bytes, Golden("My-Words.html"));
    ASSERT_EQ(m_opener.opened.size(), 1u);
    EXPECT_EQ(m_opener.opened[0].first, CString("open"));
    EXPECT_EQ(m_opener.opened[0].second, CString(page.c_str()));
    EXPECT_EQ(tesstest::ReadFile(Path("CSS/Corvana.css")), CTessWebPage::StyleSheetText());
    // The list keeps its place.
    EXPECT_EQ(TopText(), CString("<b>bold</b> & \"so\""));
}

TEST_F(WebPageTest, SecondRunRewritesThePageAndKeepsAnEditedStyleSheet) {
    ASSERT_TRUE(StartOn(Path("My Words.dct")));
    Command(ID_HELP_WEB_PAGE);
    // Both files are changed between the runs. The style sheet must keep its edit, while the stale
    // page must be replaced.
    tesstest::WriteFile(Path("CSS/Corvana.css"), "td { color: red; }\r\n");
    tesstest::WriteFile(Path("My-Words.html"), "stale");
    // The list in steno order: the page follows it.
    Command(ID_ORDER_STENO);
    Command(ID_HELP_WEB_PAGE);
    EXPECT_EQ(tesstest::ReadFile(Path("CSS/Corvana.css")), "td { color: red; }\r\n");
    const std::string bytes = tesstest::ReadFile(Path("My-Words.html"));
    std::vector<std::string> translations;
    // The capture stops at the next "<". This works because a "<" in an entry's text is escaped on
    // the page, which is also why the expected texts go through Escape. One match per record is
    // expected, even for the entry with three strokes.
    const std::regex cell("stroke-translation\">([^<]*)</td>");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), cell); it != std::sregex_iterator(); ++it)
        translations.push_back((*it)[1]);
    CDictRecord* set = rs();
    std::vector<std::string> expected;
    set->MoveFirst();
    while (!set->IsEOF()) {
        expected.push_back(CTessWebPage::Escape(set->GetEnglish()).GetString());
        set->MoveNext();
    }
    EXPECT_EQ(translations, expected);
    EXPECT_EQ(m_opener.opened.size(), 2u);
}

TEST_F(WebPageTest, WithoutADictionaryOrAProgramToShowIt) {
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Enabled(ID_HELP_WEB_PAGE));
    Command(ID_HELP_WEB_PAGE);
    EXPECT_EQ(m_ui.LastMessage(), CString("Open a dictionary first: the web page lists the entries of the open dictionary."));
    EXPECT_TRUE(m_opener.opened.empty());
    // The page is written, but nothing can show it: the user hears where it is.
    ASSERT_TRUE(Open(Path("My Words.dct")));
    // Clears the earlier "Open a dictionary first" message, so that LastMessage below can only
    // come from the second command.
    m_ui.Clear();
    m_opener.bResult = FALSE;
    Command(ID_HELP_WEB_PAGE);
    EXPECT_TRUE(std::filesystem::exists(Path("My-Words.html")));
    EXPECT_EQ(m_ui.LastMessage(), CString("The web page was written to\n") + Path("My-Words.html").c_str() +
                                      "\nbut no program could be started to show it.");
}

TEST_F(WebPageTest, BrowserReadsOneRowPerStrokeAndMarkupAsText) {
    if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    ASSERT_TRUE(StartOn(Path("My Words.dct")));
    Command(ID_HELP_WEB_PAGE);
    const std::string profile = Path("chromium-profile");
    const std::string dom = Path("dom.html");
    // The browser gets a profile directory inside the test's own folder. std::system waits for the
    // command to end, so the dump is complete when it is read.
    const std::string cmd = "/usr/bin/chromium --headless --no-sandbox --disable-gpu --user-data-dir='" + profile +
                            "' --dump-dom 'file://" + Path("My-Words.html") + "' >'" + dom + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = tesstest::ReadFile(dom);
    // The header row and one row per stroke: 1 + 3 + 1 + 1.
    const std::regex row("<tr[ >]");
    // The four entries have 1, 3, 1 and 1 strokes, which makes six rows, and the header row is the
    // seventh.
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), row), std::sregex_iterator()), 7) << text;
    // The dump writes the parsed text out as HTML again: "<", ">" and "&" come back escaped, but
    // quotes inside text stay plain.
    EXPECT_NE(text.find("&lt;b&gt;bold&lt;/b&gt; &amp; \"so\""), std::string::npos) << text;
    EXPECT_EQ(text.find("<b>"), std::string::npos);
    EXPECT_NE(text.find("<th colspan=\"2\" class=\"Wrenfield-th\">My Words</th>"), std::string::npos);
}

TEST_F(WebPageTest, ADictionaryOpenedByARelativePathGetsItsPageBesideIt) {
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    const bool started = StartOn("My Words.dct");
    // The old directory is restored before the assertion, since a failed ASSERT leaves the test at
    // once and later tests would then run in the wrong directory. The path checked below must be
    // absolute, although a relative one was given.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(started);
    EXPECT_EQ(doc()->GetPathName(), CString(Path("My Words.dct").c_str()));
    Command(ID_HELP_WEB_PAGE);
    EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.LastMessage().GetString();
    EXPECT_EQ(tesstest::ReadFile(Path("My-Words.html")), Golden("My-Words.html"));
    EXPECT_TRUE(std::filesystem::exists(Path("CSS/Corvana.css")));
}
