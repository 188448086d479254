// The main frame: its commands through the router (effect and update state), Toggle Views, the
// layout of the three panes on resize, bookmark mode, the placement, the key translation before
// the accelerators, and the programs and documents it starts.
#include "wren_fixture.h"

#include "database/Dictionary.h"

#include "WrenfieldCommands.h"
#include "afx/shellfolders.h"
#include "settings/TessalyData.h"
#include "ui/placement.h"

#include <QTimer>
#include <QToolBar>

using namespace wren;

namespace {

class FrameTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        ASSERT_TRUE(Start({Lesson("Lesson 4.cvx")}));
        frame()->GetWidget()->resize(1200, 800);
        QApplication::processEvents();
    }
    // What shows: B browser, T theory with translations, t theory without, P practice.
    std::string Panes()
    {
        CMainFrame* f = frame();
        std::string s;
        if (f->m_bBrowserShown)
            s += "B";
        if (f->m_bTheoryShown)
            s += f->GetTheoryView()->GetShowTranslations() ? "T" : "t";
        if (f->m_bPracticeShown)
            s += "P";
        // The windows follow the flags.
        EXPECT_EQ(f->GetBrowserView()->IsWindowVisible() != FALSE, f->m_bBrowserShown != 0) << s;
        EXPECT_EQ(f->GetTheoryView()->IsWindowVisible() != FALSE, f->m_bTheoryShown != 0) << s;
        EXPECT_EQ(f->GetPracticeView()->IsWindowVisible() != FALSE, f->m_bPracticeShown != 0) << s;
        return s;
    }
    int ProfileInt(const char* section, const char* entry, int def = -12345)
    {
        return static_cast<int>(Profile().GetProfileInt(section, entry, def));
    }
    static CRect Geometry(CWnd* w)
    {
        const QRect r = w->GetWidget()->geometry();
        return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
};

TEST_F(FrameTest, ToggleViewsCycles)
{
    EXPECT_EQ(Panes(), "B");
    const char* const expected[] = {"TP", "tP", "BP", "T", "t", "B", "TP"};
    for (const char* e : expected) {
        Command(ID_VIEW_TOGGLE_VIEWS);
        EXPECT_EQ(Panes(), e);
        EXPECT_EQ(ProfileInt("Edit Window", "ShowWindow"), frame()->m_bBrowserShown);
        EXPECT_EQ(ProfileInt("StenoWindow", "ShowWindow"), frame()->m_bTheoryShown);
    }
}

TEST_F(FrameTest, CommandsAndTheirUpdateState)
{
    CMainFrame* f = frame();
    struct Case
    {
        UINT id;
        std::function<bool()> effect;  // true once the command has acted
        bool checkedAfter;
    };
    const Case cases[] = {
        {ID_VIEW_ALWAYS_ON_TOP_TRAINER, [&] { return f->IsTopMost() != FALSE; }, true},
        {ID_AUDIO_AUTO_REPLAY, [&] { return ProfileInt("Tonelock Options", "Auto Replay") == 0; }, false},
        {ID_VIEW_TOGGLE_TOOLBAR_POSITION,
         [&] {
             return ProfileInt("ToolBar", "AlignTop") == 1 &&
                    f->GetMainWindow()->toolBarArea(f->m_wndToolBar.GetToolBar()) == Qt::TopToolBarArea;
         },
         false},
        {ID_TOOLS_ADMIN_MODE, [&] { return f->GetTheoryView()->IsAdminMode() != 0; }, true},
        {ID_TOOLS_SHOW_EXPORT_MESSAGES, [&] { return ProfileInt("StenoWindow", "Show Export Message") == 0; }, false},
        {ID_TOOLS_PLAY_EXPORT_SOUNDS, [&] { return ProfileInt("StenoWindow", "Play Export Sound") == 0; }, false},
        {ID_VIEW_BOOKMARK_MODE, [&] { return f->IsBookmarkMode() != 0; }, true},
        {ID_VIEW_SHOW_THEORY_PLAIN, [&] { return Panes() == "t"; }, true},
        {ID_VIEW_SHOW_THEORY_TRANSLATIONS, [&] { return Panes() == "T"; }, true},
        {ID_VIEW_TOGGLE_PRACTICE, [&] { return Panes() == "TP"; }, true},
        {ID_VIEW_SHOW_BROWSER, [&] { return Panes() == "BP"; }, true},
    };
    // Before: the defaults (auto replay on, tool bar at the left, export notices on).
    EXPECT_TRUE(Update(ID_AUDIO_AUTO_REPLAY).checked);
    EXPECT_TRUE(Update(ID_TOOLS_SHOW_EXPORT_MESSAGES).checked);
    EXPECT_EQ(f->GetMainWindow()->toolBarArea(f->m_wndToolBar.GetToolBar()), Qt::LeftToolBarArea);
    EXPECT_TRUE(Update(ID_VIEW_SHOW_BROWSER).checked);
    for (const Case& c : cases) {
        const UpdateState before = Update(c.id);
        EXPECT_TRUE(before.enabled) << c.id;
        EXPECT_FALSE(c.effect()) << c.id;
        Command(c.id);
        EXPECT_TRUE(c.effect()) << c.id;
        EXPECT_EQ(Update(c.id).checked, c.checkedAfter) << c.id;
    }
    // The theory view's plain form is disabled only without the theory view; realtime's text
    // follows the source, and the item waits for realtime practice.
    const UpdateState realtime = Update(ID_REALTIME_START);
    EXPECT_EQ(realtime.text, CString("&Start Realtime"));
    // The families of realtime practice, the compact view, audio and the save options are here.
    for (UINT id : {ID_REALTIME_START, ID_REALTIME_SOURCE, ID_VIEW_COMPACT, ID_AUDIO_LISTEN, ID_AUDIO_FASTER,
                    ID_FILE_SAVE_USER_OUTLINES})
        EXPECT_TRUE(Update(id).enabled) << id;
    EXPECT_TRUE(Update(ID_FILE_OPEN).enabled);
    EXPECT_TRUE(Update(ID_APP_ABOUT).enabled);
}

TEST_F(FrameTest, ARegisteredFamilyCommandIsRoutedAndUpdated)
{
    static int runs = 0;
    static const CWrenfieldCommandRegistration reg{
        {ID_AUDIO_VOLUME, [](CMainFrame&) { ++runs; }, [](CMainFrame&, CCmdUI* ui) { ui->SetCheck(1); }}};
    EXPECT_TRUE(Update(ID_AUDIO_VOLUME).enabled);
    EXPECT_TRUE(Update(ID_AUDIO_VOLUME).checked);
    Command(ID_AUDIO_VOLUME);
    EXPECT_EQ(runs, 1);
}

TEST_F(FrameTest, LayoutFollowsTheWindowWidth)
{
    CMainFrame* f = frame();
    Command(ID_VIEW_TOGGLE_PRACTICE);
    ASSERT_EQ(Panes(), "BP");
    int lastFont = 0;
    for (int width : {1200, 780, 1500}) {
        f->GetWidget()->resize(width, 700);
        QApplication::processEvents();
        CRect area;
        f->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &area);
        ASSERT_GT(area.Width(), 0);
        // The theory font fits a third of the width, the practice view takes it, and the
        // profile holds it after every layout.
        const int font = f->GetTheoryView()->GetFontSize();
        EXPECT_EQ(f->GetPracticeView()->GetFontSize(), font);
        EXPECT_EQ(ProfileInt("StenoWindow", "FontSize"), font) << width;
        EXPECT_NE(font, lastFont) << width;
        lastFont = font;
        const int w = f->GetPracticeView()->CalcStenoColumnWidth();
        EXPECT_LE(w, area.Width() / 3 + 15) << width;
        EXPECT_EQ(Geometry(f->GetPracticeView()), CRect(area.right - w, area.top, area.right, area.bottom)) << width;
        EXPECT_EQ(Geometry(f->GetBrowserView()), CRect(area.left, area.top, area.right - w, area.bottom)) << width;
    }
    // Without the practice column the left view takes the whole width.
    Command(ID_VIEW_TOGGLE_PRACTICE);
    CRect area;
    f->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &area);
    EXPECT_EQ(Geometry(f->GetBrowserView()), area);
}

TEST_F(FrameTest, PracticeAndBookmarkMode)
{
    CMainFrame* f = frame();
    // The practice view alone stays shown when asked to hide.
    f->m_bBrowserShown = 0;
    f->m_bPracticeShown = 1;
    f->TogglePractice();
    EXPECT_EQ(f->m_bPracticeShown, 1);
    f->m_bBrowserShown = 1;
    f->TogglePractice();
    EXPECT_EQ(f->m_bPracticeShown, 0);
    // Showing the practice view leaves bookmark mode; bookmark mode hides the practice view.
    Command(ID_VIEW_BOOKMARK_MODE);
    ASSERT_TRUE(f->IsBookmarkMode());
    EXPECT_EQ(ProfileInt("BookmarksWindow", "BookmarksWindow"), 1);
    Command(ID_VIEW_TOGGLE_PRACTICE);
    EXPECT_FALSE(f->IsBookmarkMode());
    EXPECT_EQ(f->m_bPracticeShown, 1);
    Command(ID_VIEW_BOOKMARK_MODE);
    EXPECT_TRUE(f->IsBookmarkMode());
    EXPECT_EQ(f->m_bPracticeShown, 0);
}

TEST_F(FrameTest, ArrowKeysBecomeCaretCommandsAndLettersRunAccelerators)
{
    // The caret commands reach the browser: Ctrl+PageDown goes to the end of the lesson, and
    // Shift+Left then selects the last stroke.
    CTranscriptBrowserView* view = frame()->GetBrowserView();
    QWidget* browser = view->GetWidget();
    Key(browser, Qt::Key_Down);
    Key(browser, Qt::Key_PageDown, Qt::ControlModifier);
    QApplication::processEvents();
    CDocPosition end;
    doc()->MovePosEndOfDoc(end);
    EXPECT_EQ(view->m_posCaret.Col(), end.Col());
    EXPECT_FALSE(view->IsSelection());
    Key(browser, Qt::Key_Left, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(view->IsSelection());
    // "V" is an accelerator: Toggle Views.
    Key(browser, Qt::Key_V, Qt::NoModifier, "v");
    QApplication::processEvents();
    EXPECT_EQ(Panes(), "TP");
    // In a dialog above the frame the same key is the dialog's.
    QTimer::singleShot(0, [&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        Key(dlg->GetWidget(), Qt::Key_V, Qt::NoModifier, "v");
        dlg->EndDialog(IDOK);
    });
    Command(ID_APP_ABOUT);
    EXPECT_EQ(Panes(), "TP");
}

TEST_F(FrameTest, TheMaintenanceProgramAndTheGuideAreStartedSafely)
{
    const CString lessons = AfxNormalizePath(CTessalyData(0x2001F).GetWrenfieldTranscriptDir());
    std::string folder;
    ASSERT_TRUE(AfxPathToFs(lessons, folder));
    // No theory dictionary yet: the student is asked; No starts nothing.
    m_ui.QueueAnswer(IDNO);
    Command(ID_TOOLS_CORVANA_DICTIONARY);
    EXPECT_TRUE(m_shell.Starts().empty());
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].text.Find("No theory dictionary is installed"), -1);
    EXPECT_FALSE(AfxFileExists(lessons + "/THE Corvana.dct"));
    // Yes makes an empty one (the lessons folder too), then the maintenance program opens it.
    m_ui.QueueAnswer(IDYES);
    Command(ID_TOOLS_CORVANA_DICTIONARY);
    std::vector<CRecordingShell::Started> starts = m_shell.Starts();
    ASSERT_EQ(starts.size(), 1u);
    // The sibling program by its absolute path, the dictionary as one argument, no shell.
    EXPECT_EQ(starts[0].program, AfxPathFromFs(QCoreApplication::applicationDirPath().toStdString()) + "/Glossarist");
    EXPECT_EQ(starts[0].args, (std::vector<CString>{lessons + "/THE Corvana.dct"}));
    {
        CDictionary dict;
        dict.Open(lessons + "/THE Corvana.dct", FALSE, TRUE, "");
        EXPECT_TRUE(dict.IsOpen());
    }
    // Once it is there, no question.
    m_ui.Clear();
    Command(ID_TOOLS_CORVANA_DICTIONARY);
    EXPECT_EQ(m_shell.Starts().size(), 2u);
    EXPECT_TRUE(m_ui.Messages().empty());

    // The guide: a message while neither the lessons folder nor the program's folder has it,
    // the desktop's viewer on the shipped one, and a school's own in the lessons folder first.
    Command(ID_HELP_QUICK_START);
    EXPECT_TRUE(m_shell.Opens().empty());
    EXPECT_NE(m_ui.LastMessage().Find("quick start guide"), -1);
    tesstest::WriteFile(m_shipped + "/Wrenfield Quick Start Guide.pdf", "%PDF-1.4\n");
    Command(ID_HELP_QUICK_START);
    ASSERT_EQ(m_shell.Opens().size(), 1u);
    EXPECT_EQ(m_shell.Opens()[0].file, AfxPathFromFs(m_shipped) + "/Wrenfield Quick Start Guide.pdf");
    tesstest::WriteFile(folder + "/Wrenfield Quick Start Guide.pdf", "%PDF-1.4\n");
    Command(ID_HELP_QUICK_START);
    ASSERT_EQ(m_shell.Opens().size(), 2u);
    EXPECT_EQ(m_shell.Opens()[1].file, lessons + "/Wrenfield Quick Start Guide.pdf");
}

TEST_F(FrameTest, ExhibitsOpenOnlyARegularPdf)
{
    CHalvetteDoc* d = doc();
    tesstest::Run({"mkdir", "-p", Path("trap.pdf")});
    tesstest::WriteFile(Path("tool.sh"), "#!/bin/sh\n");
    struct Case
    {
        std::string stored;    // the exhibits path stored with the lesson ("": none)
        std::string beside;    // a file made beside the lesson first ("": none)
        std::string opened;    // what the desktop gets ("": nothing)
        bool asked;            // the Open dialog came up
    } cases[] = {
        {"", "", "", true},                                            // none anywhere: asked
        {Path("tool.sh"), "", "", true},                               // not a PDF: never opened
        {Path("trap.pdf"), "", "", true},                              // a folder named .pdf
        {"/elsewhere/Lesson 4.pdf", "Lesson 4.pdf", Path("Lesson 4.pdf"), false},  // found beside
        {"", "", Path("Lesson 4.pdf"), false},                         // the default name
    };
    for (const Case& c : cases) {
        m_shell.Clear();
        m_ui.Clear();
        if (!c.beside.empty())
            tesstest::WriteFile(Path(c.beside), "%PDF-1.4\n");
        d->SetExhibitsPathName(c.stored.c_str());
        Command(ID_VIEW_LAUNCH_EXHIBITS);
        EXPECT_EQ(m_ui.FileRequests().size(), c.asked ? 1u : 0u) << c.stored;
        if (c.opened.empty()) {
            EXPECT_TRUE(m_shell.Opens().empty()) << c.stored;
        } else {
            ASSERT_EQ(m_shell.Opens().size(), 1u) << c.stored;
            EXPECT_EQ(m_shell.Opens()[0].file, AfxNormalizePath(c.opened.c_str())) << c.stored;
        }
    }
    // A file chosen in the dialog is stored with the lesson.
    tesstest::WriteFile(Path("chosen.pdf"), "%PDF-1.4\n");
    d->SetExhibitsPathName(Path("tool.sh").c_str());
    tesstest::Run({"rm", "-f", Path("Lesson 4.pdf")});
    m_ui.QueueFile(Path("chosen.pdf").c_str());
    Command(ID_VIEW_LAUNCH_EXHIBITS);
    EXPECT_EQ(d->GetExhibitsPathName(), CString(Path("chosen.pdf").c_str()));
    EXPECT_TRUE(d->IsModified());
    ASSERT_FALSE(m_ui.FileRequests().empty());
    EXPECT_EQ(m_ui.FileRequests().back().strTitle, CString("Choose an Exhibits File"));
    EXPECT_EQ(m_ui.FileRequests().back().strFilter, CString("Adobe PDF Files (*.pdf)|*.pdf||"));
}

TEST_F(FrameTest, SavePracticeStrokesCommands)
{
    doc()->AddPracticeStroke(CStroke());
    for (UINT id : {ID_FILE_SAVE_PRACTICE_RTF, ID_FILE_SAVE_PRACTICE_STN}) {
        const std::string out = Path(id == ID_FILE_SAVE_PRACTICE_RTF ? "strokes.rtf" : "strokes.stn");
        m_ui.QueueFile(out.c_str());
        Command(id);
        EXPECT_FALSE(tesstest::ReadFile(out).empty()) << id;
    }
}

TEST_F(FrameTest, FocusMovesBetweenTheShownPanes)
{
    CMainFrame* f = frame();
    auto active = [&] { return f->GetActiveView(); };
    // From the browser, a visit to the theory view shows it; going back hides it again.
    ASSERT_EQ(active(), f->GetBrowserView());
    Command(ID_VIEW_TOGGLE_FOCUS_THEORY);
    EXPECT_EQ(active(), f->GetTheoryView());
    EXPECT_EQ(Panes(), "BT");
    EXPECT_EQ(ProfileInt("StenoWindow", "ShowWindow"), 1);
    Command(ID_VIEW_TOGGLE_FOCUS_THEORY);
    EXPECT_EQ(active(), f->GetBrowserView());
    EXPECT_EQ(Panes(), "B");
    EXPECT_EQ(ProfileInt("StenoWindow", "ShowWindow"), 0);

    // Toggle Focus (T, Tab) goes round the shown panes only.
    Command(ID_VIEW_TOGGLE_FOCUS);
    EXPECT_EQ(active(), f->GetBrowserView());  // nothing else is shown
    Command(ID_VIEW_TOGGLE_PRACTICE);
    Command(ID_VIEW_TOGGLE_FOCUS);
    EXPECT_EQ(active(), f->GetPracticeView());
    Command(ID_VIEW_TOGGLE_FOCUS);
    EXPECT_EQ(active(), f->GetBrowserView());
    Command(ID_VIEW_ACTIVATE_EDIT_WINDOW);
    EXPECT_EQ(active(), f->GetBrowserView());

    // After a print preview the panes come back as the flags say.
    f->GetPracticeView()->ShowWindow(SW_HIDE);
    f->GetBrowserView()->ShowWindow(SW_HIDE);
    Command(ID_RESTORE_VIEWS_AFTER_PREVIEW);
    EXPECT_EQ(Panes(), "BP");
    EXPECT_EQ(active(), f->GetBrowserView());
}

TEST_F(FrameTest, ClearingAfterSavingOnlyFollowsAWrittenFile)
{
    CMainFrame* f = frame();
    for (int i = 0; i < 3; ++i)
        doc()->AddPracticeStroke(CStroke());
    const struct
    {
        std::string chosen;  // "": the dialog is cancelled
        bool written;
        int left;            // practice strokes afterwards
    } cases[] = {
        {"", false, 3},
        {Path("no/such/folder/x.stn"), false, 3},  // the write fails: nothing is lost
        {Path("kept.stn"), true, 0},
    };
    for (const auto& c : cases) {
        m_ui.Clear();
        if (!c.chosen.empty())
            m_ui.QueueFile(c.chosen.c_str());
        EXPECT_EQ(f->SaveUserOutlines("stn", TRUE) != FALSE, c.written) << c.chosen;
        EXPECT_EQ(doc()->GetPracticeStrokeCount(), c.left) << c.chosen;
    }
    EXPECT_EQ(tesstest::ReadFile(Path("kept.stn")).size(), 24u);
}

class PlacementTest : public WrenTest
{
};

TEST_F(PlacementTest, AMaximisedFrameReopensMaximised)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.rcNormalPosition = CRect(40, 50, 840, 650);
    BYTE bytes[WINDOWPLACEMENT_STORED_SIZE];
    AfxPlacementToBytes(wp, bytes);
    Profile().WriteProfileBinary("MainWindow", "Placement", bytes, sizeof bytes);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SpinUntil([&] { return frame()->IsZoomed() != FALSE; }));
    Stop();
    BYTE* data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(Profile().GetProfileBinary("MainWindow", "Placement", &data, &size));
    ASSERT_EQ(size, 44u);
    WINDOWPLACEMENT stored{};
    EXPECT_TRUE(AfxPlacementFromBytes(data, size, stored));
    delete[] data;
    EXPECT_EQ(stored.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(stored.rcNormalPosition.right - stored.rcNormalPosition.left, 800);
}

}  // namespace
