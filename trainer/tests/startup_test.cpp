// Start-up in-process: the frame and its three views, the start-up choice over a folder of
// lessons, next and previous lesson, and the recent-file filter.
#include "wren_fixture.h"

#include "ui/printer.h"

using namespace wren;

namespace {

class StartupTest : public WrenTest
{
protected:
    // Lesson 1 .. Lesson 12 in the test's folder.
    void TwelveLessons()
    {
        for (int i = 1; i <= 12; ++i)
            Lesson("Lesson " + std::to_string(i) + ".cvx");
    }
    void History(const std::string& folder, const std::string& file)
    {
        Profile p;
        p.WriteProfileString("History", "Last Folder", folder.c_str());
        p.WriteProfileString("History", "Last File", file.c_str());
    }
};

TEST_F(StartupTest, TheFrameHasThreeViewsAndOnlyTheBrowserShows)
{
    const std::string lesson = Lesson("Lesson 4.cvx");
    ASSERT_TRUE(Start({lesson}));
    CMainFrame* f = frame();
    const struct
    {
        UINT id;
        CView* view;
        bool visible;
    } panes[] = {
        {0xE900, f->GetBrowserView(), true},
        {0xE901, f->GetTheoryView(), false},
        {0xE902, f->GetPracticeView(), false},
    };
    for (const auto& p : panes) {
        ASSERT_NE(p.view, nullptr) << p.id;
        EXPECT_EQ(static_cast<UINT>(p.view->GetDlgCtrlID()), p.id);
        EXPECT_EQ(p.view->IsWindowVisible() != FALSE, p.visible) << p.id;
        EXPECT_EQ(p.view->GetDocument(), doc()) << p.id;
    }
    EXPECT_EQ(f->GetActiveView(), f->GetBrowserView());
    EXPECT_EQ(f->GetEditWindow(), f->GetBrowserView());
    EXPECT_EQ(f->GetTheoryView()->GetShowTimeHeader(), 0);
    EXPECT_EQ(f->GetBrowserView()->GetMarkedColor(), f->GetTheoryView()->GetMarkedColor());
    EXPECT_EQ(Title(), CString("Lesson 4.cvx - Wrenfield"));
    EXPECT_EQ(doc()->GetMediaExtension(), CString(".wav"));
    // The status bar is made and hidden; the tool bar holds its twelve items.
    EXPECT_FALSE(f->m_wndStatusBar.IsWindowVisible());
    ASSERT_EQ(f->m_wndToolBar.GetCount(), 12);
    EXPECT_EQ(f->m_wndToolBar.GetItemID(0), ID_FILE_OPEN);
    EXPECT_EQ(f->m_wndToolBar.GetItemID(4), ID_AUDIO_SPEED_DISPLAY);
    EXPECT_EQ(f->m_wndToolBar.GetItemID(11), ID_AUDIO_LEVEL_METER);
    EXPECT_EQ(f->m_wndToolBar.GetButtonTip(2), CString("Next Lesson"));
}

TEST_F(StartupTest, StartupChoiceTable)
{
    TwelveLessons();
    const struct
    {
        int startup;
        const char* lastFile;  // nullptr: no history
        const char* opened;    // "" : nothing opened
    } cases[] = {
        {1, "Lesson 9.cvx", "Lesson 10.cvx"},  // the next of the series, not "Lesson 1x" by text
        {1, "Lesson 12.cvx", ""},              // no wrap-around
        {1, "Lesson 99.cvx", "Lesson 1.cvx"},  // not in the folder: the first lesson
        {1, nullptr, ""},
        {0, "Lesson 7.cvx", "Lesson 7.cvx"},
        {0, "Gone.cvx", ""},                   // a lesson that no longer exists is skipped
        {2, "Lesson 7.cvx", ""},
    };
    for (const auto& c : cases) {
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Veltrane\\Wrenfield");
        Profile().WriteProfileInt("Tonelock Options", "Startup", c.startup);
        if (c.lastFile)
            History(m_dir, c.lastFile);
        ASSERT_TRUE(Start());
        EXPECT_EQ(m_app->m_nStartup, c.startup);
        EXPECT_EQ(OpenedName(), CString(c.opened)) << c.startup << " " << (c.lastFile ? c.lastFile : "-");
        Stop();
    }
}

TEST_F(StartupTest, NextAndPreviousThroughTheFrame)
{
    TwelveLessons();
    ASSERT_TRUE(Start({Path("Lesson 9.cvx")}));
    const struct
    {
        UINT command;
        const char* opened;
    } steps[] = {
        {ID_FILE_OPEN_NEXT, "Lesson 10.cvx"}, {ID_FILE_OPEN_NEXT, "Lesson 11.cvx"},
        {ID_FILE_OPEN_NEXT, "Lesson 12.cvx"}, {ID_FILE_OPEN_NEXT, "Lesson 12.cvx"},  // the last: nothing
        {ID_FILE_OPEN_PREVIOUS, "Lesson 11.cvx"},
    };
    for (const auto& s : steps) {
        Command(s.command);
        EXPECT_EQ(OpenedName(), CString(s.opened)) << s.command;
    }
    ASSERT_TRUE(m_app->OpenDocumentFile(CString(Path("Lesson 1.cvx").c_str())));
    EXPECT_FALSE(m_app->OpenPreviousFile(CString(m_dir.c_str()), "Lesson 1.cvx"));
    // A current lesson that is not in the folder: next opens the first, previous nothing.
    EXPECT_FALSE(m_app->OpenPreviousFile(CString(m_dir.c_str()), "Other.cvx"));
    EXPECT_EQ(OpenedName(), CString("Lesson 1.cvx"));
    ASSERT_TRUE(m_app->OpenDocumentFile(CString(Path("Lesson 5.cvx").c_str())));
    EXPECT_TRUE(m_app->OpenNextFile(CString(m_dir.c_str()), "Other.cvx"));
    EXPECT_EQ(OpenedName(), CString("Lesson 1.cvx"));
    // A new document (no folder) goes on after the last lesson of the history.
    History(m_dir, "Lesson 3.cvx");
    m_app->OnFileNew();
    Command(ID_FILE_OPEN_NEXT);
    EXPECT_EQ(OpenedName(), CString("Lesson 4.cvx"));
}

TEST_F(StartupTest, ALessonThatDoesNotOpenIsSkipped)
{
    Lesson("Lesson 1.cvx");
    tesstest::WriteFile(Path("Lesson 2.cvx"), "not a lesson");
    Lesson("Lesson 3.cvx");
    ASSERT_TRUE(Start({Path("Lesson 1.cvx")}));
    m_ui.Clear();
    Command(ID_FILE_OPEN_NEXT);
    EXPECT_EQ(OpenedName(), CString("Lesson 3.cvx"));
    // The lesson passed over is told once.
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text.Find("This lesson file is damaged or is not a lesson"), 0);
    EXPECT_NE(m_ui.Messages()[0].text.Find("Lesson 2.cvx"), -1);
    // The practice strokes belong to the document object, not to a lesson.
    doc()->AddPracticeStroke(CStroke());
    Command(ID_FILE_OPEN_PREVIOUS);
    EXPECT_EQ(OpenedName(), CString("Lesson 1.cvx"));
    EXPECT_EQ(doc()->GetPracticeStrokeCount(), 1);
}

TEST_F(StartupTest, RecentFilesKeepOnlyExistingLessons)
{
    const std::string lesson = Lesson("Lesson 1.cvx");
    tesstest::WriteFile(Path("notes.txt"), "x");
    ASSERT_TRUE(Start());
    ASSERT_NE(m_app->m_pRecentFileList, nullptr);
    // An existing lesson; a file of another kind (dropped on the frame, say); a lesson path that
    // is not there; one whose extension passes in capitals but is not there either.
    for (const std::string& path : {lesson, Path("notes.txt"), Path("Missing.cvx"), Path("LESSON.CVX")})
        m_app->AddToRecentFileList(path.c_str());
    ASSERT_EQ(m_app->m_pRecentFileList->GetSize(), 1);
    EXPECT_EQ((*m_app->m_pRecentFileList)[0], CString(lesson.c_str()));
}

TEST_F(StartupTest, PrinterOrientationForTheNextPrint)
{
    ASSERT_TRUE(Start());
    AFX_PRINTER_DEFAULTS before;
    if (!AfxGetPrinterDeviceDefaults(before))
        GTEST_SKIP() << "no printer, not even the PDF printer";
    for (BOOL landscape : {TRUE, FALSE, TRUE}) {
        m_app->SetPrinterOrientation(landscape);
        AFX_PRINTER_DEFAULTS now;
        ASSERT_TRUE(AfxGetPrinterDeviceDefaults(now));
        EXPECT_EQ(now.nOrientation, landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        EXPECT_EQ(now.sizePaper.cx > now.sizePaper.cy, landscape != FALSE);
        EXPECT_EQ(now.strName, before.strName);
    }
    m_app->SetPrinterOrientation(FALSE);
}

}  // namespace
