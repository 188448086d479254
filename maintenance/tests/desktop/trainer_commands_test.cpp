// The trainer's find, go-to, bookmark and print commands on the desktop, from a new home: each
// reached by its menu entry (through the menu bar's mnemonics) and, where it has one, by its key,
// typed as real X input, and each seen doing its job.
#include "desktop.h"

#include <QApplication>
#include <QClipboard>

using namespace desk;

namespace {

class TrainerCommandsOnDesktop : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        const std::string dir = NewDir("lessons");
        Program make;
        make.key = "wrenfield-sample";
        ASSERT_TRUE(make.Start({"--no-audio", dir + "/Lesson 1.cvx"}));
        ASSERT_EQ(make.Wait(), 0);
        trainer.key = "wrenfield";
        ASSERT_TRUE(trainer.Start({dir + "/Lesson 1.cvx"}));
        main = Window("Lesson 1.cvx - Wrenfield");
        ASSERT_NE(main, 0u) << "no trainer window";
        WaitUntilAtRest(main);
    }
    void TearDown() override { trainer.Kill(); }

    // The trainer's client window whose title starts with prefix (or holds it, with bAnywhere),
    // once it is framed; 0 after ms.
    unsigned long Window(const std::string& prefix, int ms = 10000, bool bAnywhere = false) {
        unsigned long found = 0;
        WaitUntil(
            [&] {
                for (unsigned long w : ClientWindowsOf(trainer.pid))
                    if ((bAnywhere ? TitleOf(w).find(prefix) != std::string::npos : TitleOf(w).rfind(prefix, 0) == 0) &&
                        FrameExtents(w).size() == 4) {
                        found = w;
                        return true;
                    }
                return false;
            },
            ms);
        return found;
    }
    bool Gone(unsigned long window, int ms = 5000) {
        return WaitUntil(
            [&] {
                for (unsigned long w : ClientWindowsOf(trainer.pid))
                    if (w == window) return false;
                return true;
            },
            ms);
    }
    // Opens a dialog and waits until it has the keyboard.
    unsigned long Opened(const std::string& title) {
        const unsigned long w = Window(title);
        if (w != 0) WaitUntilAtRest(w);
        return w;
    }
    // The menu bar's menu by its mnemonic, then the entry by its own.
    void Menu(const char* menu, const char* entry) {
        PressKey(menu, kAlt);
        WaitUntil([] { return !OpenPopups().empty(); }, 3000);
        PressKey(entry);
    }
    // What the focused edit field of the open dialog holds (through the clipboard).
    std::string FieldText() {
        QApplication::clipboard()->clear();
        PressKey("a", kCtrl);
        PressKey("c", kCtrl);
        std::string text;
        WaitUntil(
            [&] {
                text = QApplication::clipboard()->text().toStdString();
                return !text.empty();
            },
            3000);
        return text;
    }

    Program trainer;
    unsigned long main = 0;
};

}  // namespace

TEST_F(TrainerCommandsOnDesktop, FindByCtrlFFindAllByItsMenuEntryAndFindNextByF3) {
    // Ctrl+F: the Find Text dialog; the found word becomes the selection, which Add Bookmark
    // proposes as the bookmark's description.
    PressKey("f", kCtrl);
    ASSERT_NE(Opened("Find Text"), 0u) << "Ctrl+F opened no Find Text dialog";
    TypeText("practice");
    PressKey("Return");
    ASSERT_TRUE(Gone(Window("Find Text", 10)));
    Menu("s", "b");
    ASSERT_NE(Opened("Add a Bookmark"), 0u);
    EXPECT_EQ(FieldText(), "practice");
    PressKey("Escape");
    ASSERT_TRUE(Gone(Window("Add a Bookmark", 10)));

    // Search > Find All: every place of the word in the results dialog; a word not there is said so.
    Menu("s", "a");
    ASSERT_NE(Opened("Find Text"), 0u) << "Search > Find All opened no dialog";
    TypeText("lesson");
    PressKey("Return");
    const unsigned long results = Opened("Find Results");
    ASSERT_NE(results, 0u) << "no Find Results for a word of the lesson";
    PressKey("Escape");
    ASSERT_TRUE(Gone(results));
    Menu("s", "a");
    ASSERT_NE(Opened("Find Text"), 0u);
    TypeText("zebra");
    PressKey("Return");
    const unsigned long told = Opened("Wrenfield");
    EXPECT_NE(told, 0u) << "a word not in the lesson gave no message";
    PressKey("Return");
    Gone(told);

    // F3 finds the next place of the last word searched for.
    Menu("s", "a");
    ASSERT_NE(Opened("Find Text"), 0u);
    TypeText("theory");
    PressKey("Return");
    const unsigned long again = Opened("Find Results");
    ASSERT_NE(again, 0u);
    PressKey("Escape");
    Gone(again);
    PressKey("F3");
    Menu("s", "b");
    ASSERT_NE(Opened("Add a Bookmark"), 0u);
    EXPECT_EQ(FieldText(), "theory");
    PressKey("Escape");
}

TEST_F(TrainerCommandsOnDesktop, GoToPageAndLineByCtrlGAndByItsMenuEntry) {
    // The page field opens selected: typing replaces it (page 1 stays page 1, not 11).
    PressKey("g", kCtrl);
    unsigned long dlg = Opened("Go To Page/Line");
    ASSERT_NE(dlg, 0u) << "Ctrl+G opened no Go To dialog";
    TypeText("1");
    PressKey("Tab");
    TypeText("2");
    PressKey("Return");
    EXPECT_TRUE(Gone(dlg)) << "a valid page and line did not close the dialog";
    EXPECT_EQ(Window("Wrenfield", 500), 0u) << "page 1, line 2 was refused";

    // Search > Go To Page and Line: a page the lesson does not have is refused with a message.
    Menu("s", "g");
    dlg = Opened("Go To Page/Line");
    ASSERT_NE(dlg, 0u) << "Search > Go To opened no dialog";
    TypeText("99");
    PressKey("Return");
    const unsigned long told = Opened("Wrenfield");
    ASSERT_NE(told, 0u) << "page 99 gave no message";
    PressKey("Return");
}

TEST_F(TrainerCommandsOnDesktop, AddBookmarkByItsMenuEntryThenListIt) {
    Menu("s", "b");
    const unsigned long add = Opened("Add a Bookmark");
    ASSERT_NE(add, 0u) << "Search > Add Bookmark opened no dialog";
    PressKey("a", kCtrl);
    TypeText("first mark");
    PressKey("Return");
    ASSERT_TRUE(Gone(add));
    // The list has the bookmark (it opens only when the lesson has one).
    Menu("s", "l");
    const unsigned long list = Opened("Bookmarks");
    ASSERT_NE(list, 0u) << "the bookmark added is not listed";
    PressKey("Escape");
    EXPECT_TRUE(Gone(list));
}

TEST_F(TrainerCommandsOnDesktop, PreviewOfTheLessonIndexFromTheFileMenu) {
    Menu("f", "d");
    const unsigned long index = Opened("Create Index");
    ASSERT_NE(index, 0u) << "File > Preview Lesson Index opened no Create Index dialog";
    PressKey("Return");
    const unsigned long preview = Window(" - Print Preview", 10000, true);
    EXPECT_NE(preview, 0u) << "no print preview of the index";
    if (preview) {
        WaitUntilAtRest(preview);
        PressKey("Escape");
    }
}

TEST_F(TrainerCommandsOnDesktop, TheMainWindowComesBackWhereItWasAfterTheCompactView) {
    const Rect before = ClientRect(main);
    const auto shown = [&] {
        for (unsigned long w : ClientWindowsOf(trainer.pid))
            if (w == main) return true;
        return false;
    };
    Menu("v", "c");
    // The compact view stands in for the main window until it is closed.
    ASSERT_TRUE(WaitUntil([&] { return !shown(); })) << "the main window stayed";
    PressKey("Escape");
    ASSERT_TRUE(WaitUntil(shown)) << "the main window did not come back";
    WaitUntilAtRest(main);
    const Rect after = ClientRect(main);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}
