// The lesson browser's print kinds on the desktop, from a brand-new home: the lesson's pages, the
// caret's page and the capitals printed through their File menu entries and the real print
// dialog into PDF files, read back with pdftotext; the index header edited with Backspace and
// Delete in the header editor, Enter typed at once after the editor's mnemonic; the print
// preview over a main window kept on top.
#include "desktop.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace desk;

namespace {

// The text of each page of a PDF (pdftotext, pages split at their form feeds).
std::vector<std::string> PdfPages(const std::string& pdf) {
    std::string out;
    if (FILE* p = ::popen(("pdftotext -q -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t ff; (ff = out.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(out.substr(start, ff - start));
    return pages;
}

// The line tokens ("row017", or "ROW017" in capitals) of the text, in order.
std::vector<int> Rows(const std::string& text, const std::string& prefix = "row") {
    std::vector<int> rows;
    const std::regex token(prefix + "([0-9]{3})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it)
        rows.push_back(std::stoi((*it)[1]));
    return rows;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

class PrintKindsOnDesktop : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        // A home of its own, as a student's first day; the Daily Pointers would take the keys.
        home = NewDir("print-home");
        QuietTrainerTips(home + "/registry.reg");
        const std::string text = home + "/paragraphs.txt";
        {
            std::ofstream out(text);
            const char* words[] = {"the", "cat", "sat", "on", "a", "mat", "and", "then", "ran", "home"};
            for (int i = 1; i <= 60; ++i) {
                char row[8];
                std::snprintf(row, sizeof row, "row%03d", i);
                out << row << ' ' << words[i % 10] << ' ' << words[(i + 3) % 10] << ' ' << words[(i + 7) % 10]
                    << ".\n\n";
            }
        }
        const std::vector<std::string> env = {"HOME=" + home, "TESSALY_REGISTRY=" + home + "/registry.reg"};
        lesson = home + "/Lesson 1.cvx";
        Program make;
        make.key = "wrenfield-sample";
        make.env = env;
        ASSERT_TRUE(make.Start({"--no-audio", "--paragraphs", text, lesson}));
        ASSERT_EQ(make.Wait(), 0);
        trainer.key = "wrenfield";
        trainer.env = env;
        ASSERT_TRUE(trainer.Start({lesson}));
        main = Window("Lesson 1.cvx - Wrenfield");
        ASSERT_NE(main, 0u) << "no trainer window";
        WaitUntilAtRest(main);
    }
    void TearDown() override { trainer.Kill(); }

    // The trainer's framed client window whose title holds part, once it is there; 0 after ms.
    unsigned long Window(const std::string& part, int ms = 10000) {
        unsigned long found = 0;
        WaitUntil(
            [&] {
                for (unsigned long w : ClientWindowsOf(trainer.pid))
                    if (TitleOf(w).find(part) != std::string::npos && FrameExtents(w).size() == 4) found = w;
                return found != 0;
            },
            ms);
        return found;
    }
    bool Shown(unsigned long window) {
        const std::vector<unsigned long> now = ClientWindowsOf(trainer.pid);
        return std::find(now.begin(), now.end(), window) != now.end();
    }
    // A File menu entry by its mnemonic.
    void FileMenu(const char* entry) {
        PressKey("f", kAlt);
        WaitUntil([] { return !OpenPopups().empty(); }, 3000);
        PressKey(entry);
    }
    // In the open print dialog: the PDF printer (the last of the printers), the file typed into
    // the File field, Enter; then waits for the dialog to close and the file to be written whole.
    bool PrintToPdf(const std::string& pdf) {
        const unsigned long dialog = Window("Print");
        if (dialog == 0) return false;
        WaitUntilAtRest(dialog);
        std::filesystem::remove(pdf);
        PressKey("n", kAlt);
        PressKey("End");
        PressKey("f", kAlt);
        TypeText(pdf);
        PressKey("Return");
        if (!WaitUntil([&] { return !Shown(dialog); })) return false;
        return WaitUntil([&] { return !PdfPages(pdf).empty(); });
    }

    std::string home, lesson;
    Program trainer;
    unsigned long main = 0;
};

}  // namespace

TEST_F(PrintKindsOnDesktop, PagesCaretsPageAndCapitalsPrintFromTheirMenuEntries) {
    // File > Print Lesson Pages: the 60 lines, each once, in order, on pages of 25.
    const std::string pages = home + "/pages.pdf";
    FileMenu("g");
    ASSERT_TRUE(PrintToPdf(pages)) << "File > Print Lesson Pages printed nothing";
    const std::vector<std::string> sheets = PdfPages(pages);
    ASSERT_EQ(sheets.size(), 3u);
    std::string all;
    for (const std::string& s : sheets) all += s;
    EXPECT_EQ(Rows(all), Range(1, 60));

    // File > Print Caret's Page Only: the caret is on the first page; its lines alone.
    const std::string caret = home + "/caret.pdf";
    FileMenu("y");
    ASSERT_TRUE(PrintToPdf(caret)) << "File > Print Caret's Page Only printed nothing";
    const std::vector<std::string> one = PdfPages(caret);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(Rows(one[0]), Rows(sheets[0]));

    // File > Print Lesson in Block Capitals: the same lines in capitals.
    const std::string capitals = home + "/capitals.pdf";
    FileMenu("k");
    ASSERT_TRUE(PrintToPdf(capitals)) << "File > Print Lesson in Block Capitals printed nothing";
    std::string upper;
    for (const std::string& s : PdfPages(capitals)) upper += s;
    EXPECT_EQ(Rows(upper, "ROW"), Range(1, 60));
    EXPECT_TRUE(Rows(upper).empty()) << "lower case left in the capitals";

    // Its key, Ctrl+Shift+P, opens the same print dialog.
    PressKey("p", kCtrl | kShift);
    const unsigned long dialog = Window("Print");
    ASSERT_NE(dialog, 0u) << "Ctrl+Shift+P opened no print dialog";
    WaitUntilAtRest(dialog);
    PressKey("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !Shown(dialog); }));
}

TEST_F(PrintKindsOnDesktop, BackspaceAndDeleteEditTheIndexHeaderAndEnterStaysInTheEditor) {
    FileMenu("i");
    const unsigned long index = Window("Create Index");
    ASSERT_NE(index, 0u) << "File > Print Lesson Index opened no Create Index dialog";
    WaitUntilAtRest(index);
    // Edit Header, and Enter at once: it goes to the editor, which stays open over the dialog.
    PressKey("e", kAlt);
    PressKey("Return");
    const unsigned long editor = Window("Edit Reduced Header");
    ASSERT_NE(editor, 0u) << "Alt+E opened no header editor";
    WaitUntilAtRest(editor);
    EXPECT_TRUE(Shown(index)) << "Enter closed the Create Index dialog";
    TypeText("HEADERXY");
    PressKey("BackSpace");  // the Y before the caret
    PressKey("Left");
    PressKey("Delete");  // the X after it
    PressKey("k", kAlt);
    ASSERT_TRUE(WaitUntil([&] { return !Shown(editor); })) << "OK left the editor open";
    ASSERT_TRUE(Shown(index));
    PressKey("Return");
    const std::string pdf = home + "/index.pdf";
    ASSERT_TRUE(PrintToPdf(pdf)) << "the index printed nothing";
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_FALSE(pages.empty());
    // The header as edited, above the index; no box characters from the keys.
    EXPECT_NE(pages[0].find("HEADER"), std::string::npos) << pages[0].substr(0, 200);
    EXPECT_EQ(pages[0].find("HEADERX"), std::string::npos) << pages[0].substr(0, 200);
    EXPECT_EQ(pages[0].find("HEADERY"), std::string::npos) << pages[0].substr(0, 200);
    EXPECT_EQ(pages[0].find("\xE2\x96"), std::string::npos) << "box characters in the header";
    EXPECT_NE(pages[0].find("(1:1)"), std::string::npos) << "no places in the index";
}

TEST_F(PrintKindsOnDesktop, ThePreviewStandsAboveAMainWindowKeptOnTop) {
    PressKey("v", kAlt);
    PressKey("a");
    ASSERT_TRUE(WaitUntil([&] { return IsKeptAbove(main); })) << "the main window is not kept on top";
    PressKey("F2", kCtrl);
    const unsigned long preview = Window(" - Print Preview");
    ASSERT_NE(preview, 0u) << "Ctrl+F2 opened no preview";
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<unsigned long> order = StackingOrder();
        const auto m = std::find(order.begin(), order.end(), main);
        const auto p = std::find(order.begin(), order.end(), preview);
        return m != order.end() && p != order.end() && p > m;
    })) << "the preview is below the main window kept on top";
    PressKey("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !Shown(preview); }));
}
