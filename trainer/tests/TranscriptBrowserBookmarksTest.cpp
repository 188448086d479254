// Bookmarks added, stepped through and listed, and a paragraph style's font, on a real lesson in
// the running trainer.
#include "wren_fixture.h"

#include "KRBookmarksDlg.h"
#include "KRGeneralDlg.h"
#include "model/TessFontDlg.h"
#include "modal_driver.h"
#include "settings/TessalyData.h"
#include "ui/printer.h"

#include <QComboBox>
#include <QImage>
#include <QMainWindow>
#include <QStatusBar>

#include <filesystem>

using namespace wren;

namespace {

// Each test writes a sample lesson, starts the trainer on it, places the caret straight in the
// view, sends a menu command and then reads the document and the view. Open has to run first,
// because view is null until then. A dialog's answer is registered before the command that opens
// the dialog, since the command returns only once the dialog is closed.
class BrowserBookmarksTest : public WrenTest
{
protected:
    // ASSERT macros work only in a function returning void, so Open hands its result over through
    // view instead of returning it.
    void Open(const std::vector<CString>& paragraphs, const SampleLessonOptions& options = SampleLessonOptions())
    {
        const std::string path = Path("Marks.cvx");
        ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), paragraphs, options));
        ASSERT_TRUE(Start({path}));
        view = frame()->GetBrowserView();
        ASSERT_NE(view, nullptr);
    }
    // All three positions become the same point on page 0, so the selection is empty as well as
    // the caret moved.
    void Caret(int line, int col) { view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, line, col); }
    // Add Bookmark, answering the description dialog with text (nullptr: keep the proposal).
    CString AddBookmark(const char* text = nullptr)
    {
        CString proposed;
        OnModal<CKRGeneralDlg>([&](CKRGeneralDlg& dlg) {
            // The proposal is read before anything is typed, because Type writes into the same
            // edit box.
            dlg.GetDlgItem(IDC_TESS_GENERAL_EDIT)->GetWindowText(proposed);
            if (text)
                Type(dlg, IDC_TESS_GENERAL_EDIT, text);
            dlg.OnOK();
        });
        // The handler runs inside this call and fills proposed by reference, so the value is
        // complete when it is returned below.
        Command(ID_BROWSER_ADD_BOOKMARK);
        return proposed;
    }
    QString Status() const
    {
        // A widget that is not a QMainWindow gives an empty string, so a caller's text comparison
        // fails instead of the test crashing on a null pointer.
        auto* mw = qobject_cast<QMainWindow*>(frame()->GetWidget());
        return mw ? mw->statusBar()->currentMessage() : QString();
    }
    CTranscriptBrowserView* view = nullptr;
};

TEST_F(BrowserBookmarksTest, ASeventyCharacterSelectionGivesASixtyCharacterDescription)
{
    // The first paragraph on one line of 76 characters.
    SampleLessonOptions oneLine;
    oneLine.bLinesAtPageWidth = false;
    Open({"abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi end.", "Second line."}, oneLine);
    view->m_posSelStart = CDocPosition(0, 0, 0);
    // Seven groups of ten characters, "abcdefghi " each, fill columns 0 to 69; the end position 70
    // is just past them.
    view->m_posSelEnd = view->m_posCaret = CDocPosition(0, 0, 70);
    const CString proposed = AddBookmark();
    EXPECT_EQ(proposed.GetLength(), 60);
    ASSERT_EQ(doc()->GetBookmarkCount(), 1);
    // Six of the seven groups remain, 6 * 10 = 60, and the last space is kept: the cut counts
    // characters and does not trim.
    EXPECT_EQ(doc()->GetBookmark(0), CString("abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi "));
    EXPECT_EQ(doc()->GetBookmark(0).GetLength(), 60);
    // The selected-character count stays the whole selection's.
    EXPECT_EQ(doc()->GetBookmarkCharsSelected(0), 70);
    // A typed description is cut the same way; the command sits at the caret.
    Caret(1, 3);
    // Seventy digits are typed, so ten of them must be dropped.
    AddBookmark("0123456789012345678901234567890123456789012345678901234567890123456789");
    EXPECT_EQ(doc()->GetBookmark(1).GetLength(), 60);
    CDocPosition at(0, 1, 3);
    // The search gets a position at the caret's old place. A negative slot means no bookmark
    // command was found, and the calls below need a valid one.
    const int slot = doc()->FindBookmarkPos(at);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(at.Line(), 1);
    EXPECT_EQ(doc()->LineAPtoCP(at, slot), 3);
    // The command's parameter equals the index under which GetBookmark returned this description
    // above, which ties the place in the text to its entry in the list.
    EXPECT_EQ(doc()->LineGetCommandParam(at, slot), 1);
    EXPECT_TRUE(doc()->IsModified());
}

TEST_F(BrowserBookmarksTest, NextAndPreviousWithTheirStatusTexts)
{
    Open({"One two three.", "Four five six.", "Seven eight nine.", "Ten eleven."});
    EXPECT_FALSE(Update(ID_BROWSER_NEXT_BOOKMARK).enabled);
    Command(ID_BROWSER_NEXT_BOOKMARK);  // disabled: nothing
    // The handler is called directly because the disabled command does not reach it, and only the
    // handler gives the text for a lesson without bookmarks.
    view->OnNextBookmark();
    EXPECT_EQ(Status().toStdString(), "No bookmarks Found.");
    Caret(1, 5);
    AddBookmark("B1");
    Caret(2, 6);
    AddBookmark("B2");
    EXPECT_TRUE(Update(ID_BROWSER_NEXT_BOOKMARK).enabled);

    // Each row sets its own caret, so no row depends on where the one before it ended. The
    // bookmarks stand at (1,5) and (2,6); a row that stays must have a status text, while nullptr
    // marks a row that moves and whose status is not read.
    struct Step
    {
        UINT command;
        int line, col;          // the caret before
        int wantLine, wantCol;  // after (-1: stays)
        const char* status;
    } steps[] = {
        {ID_BROWSER_NEXT_BOOKMARK, 0, 0, 1, 5, nullptr},
        {ID_BROWSER_NEXT_BOOKMARK, 1, 5, 2, 6, nullptr},  // on a bookmark: the following one
        {ID_BROWSER_NEXT_BOOKMARK, 2, 6, -1, -1, "No bookmark was found beyond this point."},
        {ID_BROWSER_PREVIOUS_BOOKMARK, 3, 2, 2, 6, nullptr},
        {ID_BROWSER_PREVIOUS_BOOKMARK, 2, 6, 1, 5, nullptr},
        {ID_BROWSER_PREVIOUS_BOOKMARK, 1, 5, -1, -1, "No previous bookmark was found."},
    };
    // Counting starts after the setup, so a message shown by the direct call above is not charged
    // to the first step.
    size_t messages = m_ui.Messages().size();
    for (const Step& s : steps) {
        Caret(s.line, s.col);
        // The status text is cleared so that one left by an earlier step cannot satisfy the check
        // below.
        frame()->SetMessageText("");
        Command(s.command);
        // messages still holds the count from the end of the previous step. It is refreshed on the
        // next line, and the difference is what this command added.
        const size_t before = messages;
        messages = m_ui.Messages().size();
        if (s.wantLine < 0) {
            EXPECT_EQ(view->m_posCaret, CDocPosition(0, s.line, s.col)) << s.status;
            EXPECT_EQ(Status().toStdString(), s.status);
            // The status bar is hidden: the student is told in a message, once.
            ASSERT_EQ(messages, before + 1) << s.status;
            EXPECT_EQ(m_ui.Messages().back().text.GetString(), std::string(s.status));
        } else {
            EXPECT_EQ(view->m_posCaret, CDocPosition(0, s.wantLine, s.wantCol)) << s.line << "," << s.col;
            // A step that finds its bookmark must not show a message.
            EXPECT_EQ(messages, before) << s.line << "," << s.col;
        }
    }
}

TEST_F(BrowserBookmarksTest, ListFromLastToFirstAndGoToTheChosenOne)
{
    Open({"One two three.", "Four five six.", "Seven eight nine."});
    Caret(0, 4);
    AddBookmark("first");
    Caret(2, 6);
    AddBookmark("second");
    std::vector<CString> descriptions;
    OnModal<CKRBookmarksDlg>([&](CKRBookmarksDlg& dlg) {
        for (INT_PTR i = 0; i < dlg.m_arrDescriptions.GetSize(); ++i)
            descriptions.push_back(dlg.m_arrDescriptions[i]);
        // Index 0 here is the bookmark nearest the start, "first" at (0,4), although the list
        // shows "second" in its top row. The caret check at the end depends on this difference.
        dlg.m_posGoTo = dlg.GetBookmarkPosition(0);
        dlg.EndDialog(IDOK);
    });
    // The caret starts away from both bookmarks, so reaching (0,4) can only come from the position
    // chosen in the dialog.
    Caret(1, 1);
    Command(ID_BROWSER_LIST_BOOKMARKS);
    EXPECT_EQ(descriptions, (std::vector<CString>{"second", "first"}));
    EXPECT_EQ(view->m_posCaret, CDocPosition(0, 0, 4));
}

// Stands in for a real printer, so the page measurements do not depend on the machine the test
// runs on.
struct TestPrinter : IPrinterSource
{
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.nPaperSize = DMPAPER_LETTER;
        out.nDpiX = out.nDpiY = 600;
        // At 600 dots per inch, 5100 by 6600 dots is 8.5 by 11 inches, which agrees with the
        // letter size given above.
        out.sizePaper = CSize(5100, 6600);
        return TRUE;
    }
};

TEST_F(BrowserBookmarksTest, AParagraphFontChangesTheStyleAndTheDefaultTemplate)
{
    TestPrinter printer;
    // The scope is given a pointer to printer, so printer is declared first and is destroyed after
    // it.
    CPrinterSourceScope printerScope(&printer);
    const std::string transcripts = Path("transcripts");
    std::filesystem::create_directories(transcripts);
    // The folder is set before the lesson opens and lies under the test's own path, so Default.dtm
    // is looked for there and not in a user's folder.
    CTessalyData(0x2001F).SetTranscriptDir(transcripts.c_str());
    Open({"One two three.", "Four five six."});
    // A style refers to its font by ID, so a changed ID shows that paragraph style 0 now uses
    // another font.
    const BYTE before = doc()->GetParaProp(0).GetFontID();
    CString caption;
    OnModal<CTessFontDlg>([&](CTessFontDlg& dlg) {
        dlg.GetWindowText(caption);
        dlg.SetDlgItemText(AFX_IDC_FONT_SIZE, "19");
        static_cast<CButton*>(dlg.GetDlgItem(IDOK))->Click();
    });
    Command(ID_BROWSER_PARA_FONT_0);
    EXPECT_EQ(caption, doc()->GetParaProp(0).GetName() + " Font");
    const BYTE after = doc()->GetParaProp(0).GetFontID();
    EXPECT_NE(after, before);
    EXPECT_TRUE(std::filesystem::exists(transcripts + "/Default.dtm"));

    // Cancel changes nothing.
    OnModal<CTessFontDlg>([&](CTessFontDlg& dlg) { static_cast<CButton*>(dlg.GetDlgItem(IDCANCEL))->Click(); });
    // The comparison is with after, the ID the accepted dialog left, and not with the ID the
    // lesson started with.
    Command(ID_BROWSER_PARA_FONT_0);
    EXPECT_EQ(doc()->GetParaProp(0).GetFontID(), after);
}

}  // namespace

namespace {

// The columns of an image that hold ink (dark pixels), as runs of neighbouring columns.
std::vector<std::pair<int, int>> InkRuns(const QImage& image, int top, int bottom)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // The loop runs one column past the image. No ink is found there, so a run that touches the
    // right edge is closed like the others.
    for (int x = 0; x <= image.width(); ++x) {
        bool ink = false;
        // The test on x keeps that extra pass from reading a pixel outside the image. The rows run
        // from top up to but not including bottom, clamped to the image.
        for (int y = std::max(0, top); x < image.width() && y < std::min(bottom, image.height()) && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = x;
        if (!ink && start >= 0) {
            // Both ends are inclusive: ink in columns 3, 4 and 5 gives the pair (3, 5).
            runs.emplace_back(start, x - 1);
            start = -1;
        }
    }
    return runs;
}

// The rows of an image that hold ink, as runs.
std::vector<std::pair<int, int>> InkRows(const QImage& image, int left)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // One row past the bottom is visited, so a band that reaches the last row is closed too.
    for (int y = 0; y <= image.height(); ++y) {
        bool ink = false;
        for (int x = left; y < image.height() && x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            runs.emplace_back(start, y - 1);
            start = -1;
        }
    }
    return runs;
}

// An m or a w covers an unbroken run of columns, so the seven letters give seven runs as long as
// they stand apart. Two letters that touched would merge into one run and lower the count.
TEST_F(BrowserBookmarksTest, ALargerParagraphFontKeepsItsLettersApart)
{
    TestPrinter printer;
    CPrinterSourceScope printerScope(&printer);
    const std::string transcripts = Path("transcripts");
    std::filesystem::create_directories(transcripts);
    CTessalyData(0x2001F).SetTranscriptDir(transcripts.c_str());
    Open({"Intro.", "mwmwmwm"});
    // The caret and the selection away from the word looked at.
    Caret(0, 0);
    CDocPosition word(0, 1, 0);
    const short style = doc()->GetLineParaPropID(word);
    const UINT commands[] = {ID_BROWSER_PARA_FONT_0, ID_BROWSER_PARA_FONT_1, ID_BROWSER_PARA_FONT_2,
                             ID_BROWSER_PARA_FONT_3};
    // The style is used below as an index into four commands, so it has to lie between 0 and 3.
    ASSERT_TRUE(style >= 0 && style <= 3) << style;
    CString cpi;
    OnModal<CTessFontDlg>([&](CTessFontDlg& dlg) {
        // The size typed into the size box, as the user does.
        if (auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(AFX_IDC_FONT_SIZE)->GetWidget()))
            combo->setEditText("20");
        // The value is read while the dialog still exists; it serves only the failure trace.
        dlg.GetDlgItemText(CTessFontDlg::IDC_CPI, cpi);
        static_cast<CButton*>(dlg.GetDlgItem(IDOK))->Click();
    });
    Command(commands[style]);
    const CTessFont& font = doc()->GetFont(doc()->GetLineParaProp(word).GetFontID());
    SCOPED_TRACE(testing::Message() << "CPI shown " << cpi.GetString() << ", spacing " << font.GetSpacing()
                                    << ", height " << font.GetHeight());
    QWidget* w = view->GetWidget();
    w->resize(1200, 500);
    // The pending resize events are handled before the picture is taken, so the view is drawn at
    // its new size.
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    image.save(QString::fromStdString(Path("large-font.png")));
    // The word's line: the second band of ink right of the line numbers.
    const std::vector<std::pair<int, int>> rows = InkRows(image, 0);
    ASSERT_GE(rows.size(), 2u);
    // InkRows returns an inclusive last row while InkRuns takes an exclusive bottom, hence the +
    // 1.
    const std::vector<std::pair<int, int>> letters = InkRuns(image, rows[1].first, rows[1].second + 1);
    // The line number, then each letter apart from its neighbours.
    std::string seen;
    for (const auto& r : letters)
        seen += std::to_string(r.first) + "-" + std::to_string(r.second) + " ";
    EXPECT_EQ(letters.size(), 1u + 7u) << seen;
}

}  // namespace
