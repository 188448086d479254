// Start-up: the command line with "NOFORMAT", the start-up steps of debug mode, the main frame's
// bars, placement and Always on Top, and the About box.
#include "gloss_fixture.h"
#include "ui/placement.h"

#include <QMainWindow>
#include <QToolBar>

using namespace gloss;

namespace {

// One row of the table: the arguments without the program's own name, and what parsing must leave
// in the info object. An empty fileName means that no argument was taken as a path.
struct ParseCase {
    std::vector<const char*> args;
    bool noFormat;
    int shellCommand;
    const char* fileName;
};

}  // namespace

TEST(GlossaristCommandLine, NoFormatSwitchTable) {
    // The switch counts only in exact upper case and behind "/" or "-". In another case it is
    // ignored and does not become a file name, while a bare NOFORMAT does. A path such as
    // /home/ann/Main.dct also begins with "/", so the rows with it check that it is not swallowed
    // as a switch, whether it comes before or after the real one.
    const ParseCase cases[] = {
        {{"/NOFORMAT"}, true, CCommandLineInfo::FileNew, ""},
        {{"-NOFORMAT"}, true, CCommandLineInfo::FileNew, ""},
        {{"/noformat"}, false, CCommandLineInfo::FileNew, ""},
        {{"-NoFormat"}, false, CCommandLineInfo::FileNew, ""},
        {{"NOFORMAT"}, false, CCommandLineInfo::FileOpen, "NOFORMAT"},
        {{"/home/ann/Main.dct", "/NOFORMAT"}, true, CCommandLineInfo::FileOpen, "/home/ann/Main.dct"},
        {{"/NOFORMAT", "/home/ann/Main.dct"}, true, CCommandLineInfo::FileOpen, "/home/ann/Main.dct"},
        {{"Main.dct"}, false, CCommandLineInfo::FileOpen, "Main.dct"},
        {{}, false, CCommandLineInfo::FileNew, ""},
    };
    for (const ParseCase& c : cases) {
        std::vector<CString> args;
        for (const char* a : c.args) args.emplace_back(a);
        CGlossaristCommandLineInfo info;
        AfxParseCommandLine(info, args);
        // The last row has no arguments, and front() on an empty vector is undefined, so that row
        // gets a label of its own.
        const std::string label = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(info.m_bNoFormat != FALSE, c.noFormat) << label;
        EXPECT_EQ(static_cast<int>(info.m_nShellCommand), c.shellCommand) << label;
        EXPECT_EQ(info.m_strFileName, CString(c.fileName)) << label;
    }
}

TEST(GlossaristCommandLine, PathsComeFromTheFileSystemsBytes) {
    // A UTF-8 name on the command line becomes the suite's Windows-1252 path.
    CGlossaristCommandLineInfo info;
    // The two-byte UTF-8 sequences C3 A9 and C3 B4 must each shrink to one Windows-1252 byte, E9
    // and F4.
    AfxParseCommandLine(info, {CString("/tmp/D\xC3\xA9p\xC3\xB4t.dct")});
    EXPECT_EQ(info.m_strFileName, CString("/tmp/D\xE9p\xF4t.dct"));
}

class StartupTest : public GlossTest {};

TEST_F(StartupTest, NoFormatOpensTheDictionaryWithoutTheFormatCheck) {
    MakeDictionary(Path("Main.dct"), {{"KAT", "cat"}, {"TKOG", "dog"}});
    // The profile asks for the check, so the FALSE results below can come only from the switch.
    WriteProfileInt("MainView", "CheckFormatOnOpen", 1);
    ASSERT_TRUE(StartOn(Path("Main.dct"), {"/NOFORMAT"}));
    EXPECT_TRUE(m_app->m_bNoFormat);
    EXPECT_FALSE(m_app->GetCheckFormatOnOpen());
    EXPECT_FALSE(view()->m_bCheckFormatOnOpen);
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_EQ(doc()->GetPathName(), CString(Path("Main.dct").c_str()));
    EXPECT_FALSE(Checked(ID_TOOLS_CHECK_FORMAT_ON_OPEN));
}

TEST_F(StartupTest, WithoutTheSwitchTheProfileDecides) {
    MakeDictionary(Path("Main.dct"), {{"KAT", "cat"}});
    // Starting from 0 makes the first use of the command switch the check on, which the last two
    // expectations rely on.
    WriteProfileInt("MainView", "CheckFormatOnOpen", 0);
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    EXPECT_FALSE(view()->m_bCheckFormatOnOpen);
    Command(ID_TOOLS_CHECK_FORMAT_ON_OPEN);
    EXPECT_TRUE(m_app->GetCheckFormatOnOpen());
    EXPECT_TRUE(Checked(ID_TOOLS_CHECK_FORMAT_ON_OPEN));
}

TEST_F(StartupTest, DebugModeAnnouncesEveryStepInOrder) {
    // Debug mode has to be on before Start, because the messages are raised while the start-up
    // steps run.
    CTessalyData().SetDebugMode(1);
    ASSERT_TRUE(Start({}));
    std::vector<CString> texts;
    for (const auto& m : m_ui.Messages()) texts.push_back(m.text);
    const std::vector<CString> expected = {"Init Instance Begin",
                                           "Setting Registry Key",
                                           "Enabling control container",
                                           "Setting DAO Version",
                                           "CoInitialize",
                                           "Standard Initialization",
                                           "Setting MRU",
                                           "Setting up Frame, Windows and Views",
                                           "Enabling DDE Execute Open",
                                           "Processing command line information",
                                           "Dispatching command line information"};
    // Comparing whole vectors catches a missing, additional or swapped step, not just a wrong
    // text.
    EXPECT_EQ(texts, expected);
}

TEST_F(StartupTest, WithoutDebugModeNothingIsAnnounced) {
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_FALSE(doc()->IsDictionaryOpen());
}

TEST_F(StartupTest, ADictionaryThatCannotBeOpenedEndsTheStart) {
    // The file exists but holds plain text, so opening fails on its contents. The user still gets
    // the "not found" message, and the failed start leaves no main window behind.
    tesstest::WriteFile(Path("Broken.dct"), "this is not a dictionary");
    EXPECT_FALSE(StartOn(Path("Broken.dct")));
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.LastMessage(), CString("The dictionary was not found"));
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST_F(StartupTest, FrameHasItsToolBarStatusBarAndAccelerators) {
    ASSERT_TRUE(Start({}));
    // Separators are items too and take up an index, so the expected list has to include them at
    // their places.
    const std::vector<UINT> buttons = {ID_FILE_NEW, ID_FILE_OPEN, ID_SEPARATOR, ID_FILE_PRINT, ID_APP_ABOUT,
                                       ID_SEPARATOR, ID_EDIT_DELETE_ENTRY, ID_EDIT_ADD_ENTRY, ID_EDIT_MODIFY_ENTRY};
    // The count is asserted before the loop, which uses the tool bar's index to read the expected
    // vector and would run past its end if the bar had more items.
    ASSERT_EQ(frame()->m_wndToolBar.GetCount(), static_cast<int>(buttons.size()));
    for (int i = 0; i < frame()->m_wndToolBar.GetCount(); ++i)
        EXPECT_EQ(frame()->m_wndToolBar.GetItemID(i), buttons[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(frame()->m_wndToolBar.GetButtonTip(0), CString("New"));
    const std::vector<UINT> panes = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    ASSERT_EQ(frame()->m_wndStatusBar.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame()->m_wndStatusBar.GetItemID(i), panes[static_cast<size_t>(i)]);
    EXPECT_EQ(StatusText(), CString("Ready"));
    // Buttons follow their commands: printing waits for a dictionary.
    frame()->UpdateCommandUI();
    EXPECT_TRUE(frame()->m_wndToolBar.IsButtonEnabled(ID_FILE_NEW));
    EXPECT_TRUE(frame()->m_wndToolBar.IsButtonEnabled(ID_APP_ABOUT));
    EXPECT_FALSE(frame()->m_wndToolBar.IsButtonEnabled(ID_FILE_PRINT));
    // The title is the template's window title.
    EXPECT_TRUE(frame()->GetWidget()->windowTitle().endsWith(QStringLiteral("Tessaly Dictionary Maintenance")));
    // View > Toolbar hides and shows the bar.
    Command(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame()->m_wndToolBar.IsWindowVisible());
    EXPECT_FALSE(Checked(ID_VIEW_TOOLBAR));
    Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(Checked(ID_VIEW_TOOLBAR));
}

TEST_F(StartupTest, AMaximisedFrameReopensMaximisedWithItsNormalPlacement) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWMAXIMIZED;
    // The normal rectangle is 640 - 40 = 600 wide and 500 - 50 = 450 high. The width is what the
    // end of the test looks for.
    wp.rcNormalPosition = CRect(40, 50, 640, 500);
    BYTE bytes[WINDOWPLACEMENT_STORED_SIZE];
    AfxPlacementToBytes(wp, bytes);
    {
        // The settings must be in the profile before Start, under the same registry key and
        // profile name that the program uses. The inner block ends this object first.
        CAppProfile profile;
        profile.SetRegistryKey("Veltrane");
        profile.SetProfileName("Dictionary Maintenance");
        profile.WriteProfileBinary("MainWindow", "Placement", bytes, sizeof bytes);
    }
    ASSERT_TRUE(Start({}));
    // The window system may apply the maximised state only after Start has returned, so the test
    // waits for it instead of looking once.
    ASSERT_TRUE(SpinUntil([&] { return frame()->IsZoomed() != FALSE; }));
    WINDOWPLACEMENT now{};
    ASSERT_TRUE(frame()->GetWindowPlacement(&now));
    EXPECT_EQ(now.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // Closing stores the placement again: maximised, with the normal rectangle to restore.
    Stop();
    // GetProfileBinary allocates the buffer and leaves it to the caller, who frees it with
    // delete[]. That happens only after AfxPlacementFromBytes has read from it.
    BYTE* data = nullptr;
    UINT size = 0;
    CAppProfile profile;
    profile.SetRegistryKey("Veltrane");
    profile.SetProfileName("Dictionary Maintenance");
    ASSERT_TRUE(profile.GetProfileBinary("MainWindow", "Placement", &data, &size));
    WINDOWPLACEMENT stored{};
    EXPECT_TRUE(AfxPlacementFromBytes(data, size, stored));
    delete[] data;
    EXPECT_EQ(stored.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // Had the maximised size been stored as the normal rectangle, this width would not be 600.
    // Position and height are not compared.
    EXPECT_EQ(stored.rcNormalPosition.right - stored.rcNormalPosition.left, 600);
}

TEST_F(StartupTest, AlwaysOnTopTogglesAndIsOffAfterARestart) {
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(Checked(ID_VIEW_ALWAYS_ON_TOP));
    Command(ID_VIEW_ALWAYS_ON_TOP);
    EXPECT_TRUE(frame()->m_bAlwaysOnTop);
    EXPECT_TRUE(frame()->IsTopMost());
    EXPECT_TRUE(Checked(ID_VIEW_ALWAYS_ON_TOP));
    Command(ID_VIEW_ALWAYS_ON_TOP);
    EXPECT_FALSE(frame()->IsTopMost());
    // This third use switches the state on again, so the program stops while topmost. Without it
    // the checks after the restart would pass even if the state were kept.
    Command(ID_VIEW_ALWAYS_ON_TOP);
    Stop();
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(frame()->m_bAlwaysOnTop);
    EXPECT_FALSE(frame()->IsTopMost());
}

TEST_F(StartupTest, AboutShowsTheVersionTexts) {
    ASSERT_TRUE(Start({}));
    CString version, build, caption;
    // The handler has to be in place before the command is sent: About is modal, so Command
    // returns only when the dialog has ended. The texts are copied out while the dialog's controls
    // still exist, and EndDialog then lets the command finish.
    DriveModal([&](CDialog* dlg) {
        dlg->GetDlgItemText(IDC_ABOUT_VERSION, version);
        dlg->GetDlgItemText(IDC_ABOUT_BUILD, build);
        dlg->GetWindowText(caption);
        dlg->EndDialog(IDOK);
    });
    Command(ID_APP_ABOUT);
    EXPECT_EQ(caption, CString("About Glossarist"));
    EXPECT_EQ(version, CString("TY-4"));
    EXPECT_EQ(build, CString("2023.06.006"));
}

TEST_F(StartupTest, DroppedDictionariesAreOpened) {
    MakeDictionary(Path("Dropped.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(frame()->GetWidget()->acceptDrops());
    // The drop handler is called directly with a list of paths, so no real drag is needed. Pending
    // events are then processed before the result is checked.
    frame()->OnDropFiles({CString(Path("Dropped.dct").c_str())});
    QApplication::processEvents();
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_EQ(doc()->GetPathName(), CString(Path("Dropped.dct").c_str()));
    EXPECT_EQ(TopText(), CString("cat"));
}
