// The view frame and its bookmark pane: bookmark groups in the registry (first start, missing
// default group, values that parse only in part), bookmark mode kept in the profile, typing and
// deleting descriptions through real key events, and the pane's wrapped and cut descriptions.
#include "SampleViewFrame.h"
#include "TranscriptBookmarkView.h"
#include "TranscriptViewFrame.h"
#include "ViewFixture.h"

#include "afx/profile.h"
#include "afx/registry.h"
#include "afx/ui_service.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every test starts with a settings store of its own.
class RegistryScope
{
public:
    // The counter is static, so a second scope in the same process gets another directory and
    // starts with no stored groups. The scope has to exist before a pane is constructed, because
    // the pane loads its groups in its constructor.
    RegistryScope()
    {
        static int n = 0;
        m_path = tesstest::NewDir("bookmark-pane-" + std::to_string(++n)) + "/registry.reg";
        ::setenv("TESSALY_REGISTRY", m_path.c_str(), 1);
    }
    // Points the variable at the common file in the temp directory, not at the value it had
    // before, so an inner scope that ends does not bring back the store of an outer one.
    ~RegistryScope() { ::setenv("TESSALY_REGISTRY", (tesstest::TempDir() + "/registry.reg").c_str(), 1); }

private:
    std::string m_path;
};

// Stores the values in the order given, and the loading tests rely on that order: a store written
// as 1 then 0 loads as 1 then 0. An ASSERT that fails here returns only from this helper; the
// calling test runs on.
void WriteGroups(const std::vector<std::pair<std::string, std::string>>& values)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, TESS_BMK_GROUPS_KEY), ERROR_SUCCESS);
    // The size counts the terminating zero, as REG_SZ data requires: "000000FFRed" is 11
    // characters and is stored as 12 bytes.
    for (const auto& [name, data] : values)
        ASSERT_EQ(key.SetValue(name.c_str(), REG_SZ, data.c_str(), static_cast<ULONG>(data.size() + 1)), ERROR_SUCCESS);
}

// Reads the store directly, without the pane, so a test can compare what was written with what the
// pane holds in memory. A missing key gives an empty map. The map sorts by name, so stored order
// can't be checked here; that is done through Describe on a newly made pane.
std::map<std::string, std::string> ReadGroups()
{
    std::map<std::string, std::string> out;
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, TESS_BMK_GROUPS_KEY, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i)
    {
        char name[256];
        // RegEnumValue takes the buffer sizes in and overwrites them with the lengths found, so
        // both have to be set anew on each pass. Otherwise a short value would leave too little
        // room for the next one.
        DWORD cch = sizeof name, type = 0;
        std::vector<BYTE> data(4096);
        DWORD cb = static_cast<DWORD>(data.size());
        if (RegEnumValue(h, i, name, &cch, nullptr, &type, data.data(), &cb) != ERROR_SUCCESS)
            break;
        EXPECT_EQ(type, REG_SZ);
        EXPECT_TRUE(cb > 0 && data[cb - 1] == 0) << "stored with its terminating zero";
        // Leaves out the terminating zero. The test for cb equal to 0 keeps the subtraction from
        // wrapping round, since the EXPECT above reports a failure but does not stop the loop.
        out[name] = std::string(reinterpret_cast<char*>(data.data()), cb ? cb - 1 : 0);
    }
    RegCloseKey(h);
    return out;
}

// Writes the groups in array order as id:colour:name, separated by spaces, with the id in
// hexadecimal: group 10 reads "A:00112233:Ten". The order is part of the result, so a comparison
// also checks where the default group was placed.
std::string Describe(const CArray<CKRBookmarkGroup, const CKRBookmarkGroup&>& groups)
{
    std::string out;
    char buf[32];
    for (const CKRBookmarkGroup& g : groups)
    {
        std::snprintf(buf, sizeof buf, "%X:%08X:", static_cast<unsigned>(g.nID), static_cast<unsigned>(g.crColor));
        out += (out.empty() ? "" : " ") + std::string(buf) + g.strName.GetString();
    }
    return out;
}

TEST(BookmarkGroups, LoadingTable)
{
    // With the eight colour digits and the terminating zero this makes a value of 309 bytes, which
    // still has to load with its name whole.
    const std::string longName(300, 'n');
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> stored;  // nothing stored: no key at all
        std::string loaded;
        // The highest id among the loaded groups, in decimal, while the stored names are
        // hexadecimal: a value named "A" gives 10.
        int nLastID;
    } cases[] = {
        {"first start", {}, "0:00C8C8C8:Default", 0},
        {"groups 1 and 2 without the default", {{"1", "000000FFRed"}, {"2", "0000FF00Green"}},
         "0:00C8C8C8:Default 1:000000FF:Red 2:0000FF00:Green", 2},
        {"a stored default stays as the user set it", {{"0", "00ABCDEFMine"}, {"A", "00112233Ten"}},
         "0:00ABCDEF:Mine A:00112233:Ten", 10},
        {"short colour, name cut at the first unprintable character",
         {{"0", "00C8C8C8Default"}, {"3", "12Zed"}, {"4", "00FF0000Red\x01junk"}, {"5", "00FF00FF\tTab"}},
         "0:00C8C8C8:Default 3:00000012:Zed 4:00FF0000:Red 5:00FF00FF:", 5},
        {"a value longer than the buffer does not end the list",
         {{"1", "00000001" + longName}, {"0", "00010101Kept"}},
         "1:00000001:" + longName + " 0:00010101:Kept", 1},
        {"names that are no group id are passed over", {{"Zoo", "00000001Bad"}, {"0", "00000002Good"}},
         "0:00000002:Good", 0},
    };
    for (const Case& c : cases)
    {
        RegistryScope scope;
        // Creating the key would already differ from a first start, so the empty case skips the
        // helper altogether.
        if (!c.stored.empty())
            WriteGroups(c.stored);
        auto pane = std::make_unique<CTranscriptBookmarkView>();
        EXPECT_EQ(Describe(pane->GetBookmarkGroups()), c.loaded) << c.what;
        EXPECT_EQ(pane->GetLastGroupID(), c.nLastID) << c.what;
        // Group 0 has to be in the store after loading, whether it was there before or the pane
        // had to add it.
        EXPECT_EQ(ReadGroups().count("0"), 1u) << c.what;
    }
}

// Constructing the pane is enough to write the group; no window is created here. The stored form
// is eight colour digits followed by the name, with nothing between them.
TEST(BookmarkGroups, FirstStartWritesTheDefaultGroup)
{
    RegistryScope scope;
    CTranscriptBookmarkView pane;
    EXPECT_EQ(ReadGroups(), (std::map<std::string, std::string>{{"0", "00C8C8C8Default"}}));
    // No bookmark on the caret's line: group 0's colour.
    EXPECT_EQ(pane.GetCurrentBookmarkBgColor(), TESS_BMK_DEFAULT_GROUP_COLOR);
}

TEST(BookmarkGroups, AddRecolourDelete)
{
    RegistryScope scope;
    WriteGroups({{"1", "000000FFRed"}, {"2", "0000FF00Green"}});
    CTranscriptBookmarkView pane;
    EXPECT_EQ(pane.AddBookmarkGroup("Blue", 0x00FF0000), ERROR_SUCCESS);
    // A new group gets the highest id plus one: with 0, 1 and 2 present, Blue becomes 3.
    EXPECT_EQ(pane.GetLastGroupID(), 3);
    EXPECT_EQ(pane.SetBookmarkGroupColor(1, 0x00000080), ERROR_SUCCESS);
    // An id that is not there returns an error code instead of adding a group; the comparisons
    // below show that neither the list nor the store gained a 42.
    EXPECT_EQ(pane.SetBookmarkGroupColor(42, 0x00000080), 13);
    pane.DeleteBookmarkGroup(2);
    pane.DeleteBookmarkGroup(42);
    EXPECT_EQ(Describe(pane.GetBookmarkGroups()), "0:00C8C8C8:Default 1:00000080:Red 3:00FF0000:Blue");
    EXPECT_EQ(ReadGroups(), (std::map<std::string, std::string>{
                                {"0", "00C8C8C8Default"}, {"1", "00000080Red"}, {"3", "00FF0000Blue"}}));
    // A pane made afterwards sees the same groups, in the order they were first stored.
    CTranscriptBookmarkView again;
    // The first pane put the missing default at the front of its list in memory, but its value was
    // written after 1 and 2. Reading the store again therefore gives 1, 0, 3. Recolouring group 1
    // did not move it.
    EXPECT_EQ(Describe(again.GetBookmarkGroups()), "1:00000080:Red 0:00C8C8C8:Default 3:00FF0000:Blue");
    EXPECT_EQ(again.GetLastGroupID(), 3);
}

TEST(HostileBookmarkGroups, ParsingStaysInsideTheData)
{
    // Data without a terminating zero, exactly as long as given: nothing past it is read.
    struct Case
    {
        std::string data;
        unsigned cr;
        // A null pointer means that the expected name is all the data after the first eight
        // characters, here 248 times the letter x.
        const char* name;
    } cases[] = {
        {"", 0, ""},
        {"0", 0, ""},
        {"00C8C8C8", 0x00C8C8C8, ""},
        {"00C8C8C8" + std::string(248, 'x'), 0x00C8C8C8, nullptr},
        {"FFFFFFFFFFFF", 0xFFFFFFFF, "FFFF"},
        {"zz", 0, "zz"},
        {std::string("00000001\xff\xfe", 10), 1, ""},
    };
    for (const Case& c : cases)
    {
        // The vector holds exactly the bytes of the case, with no zero after them, so the parser
        // can stop only by the length passed in. Up to eight hexadecimal digits make the colour
        // and the rest is the name: twelve F's give FFFFFFFF and "FFFF", while "zz" gives colour 0
        // and keeps both letters as the name.
        std::vector<BYTE> bytes(c.data.begin(), c.data.end());
        CKRBookmarkGroup g;
        ASSERT_TRUE(TessParseBookmarkGroup("7", bytes.data(), static_cast<DWORD>(bytes.size()), g));
        EXPECT_EQ(g.nID, 7);
        EXPECT_EQ(g.crColor, c.cr) << c.data;
        EXPECT_EQ(std::string(g.strName.GetString()), c.name ? std::string(c.name) : c.data.substr(8)) << c.data;
    }
    CKRBookmarkGroup g;
    // The id comes from the value's name, and a name that does not start with a hexadecimal digit
    // is refused. The missing data is not the reason: the call with a long numeric name below
    // passes null data too and succeeds.
    EXPECT_FALSE(TessParseBookmarkGroup("", nullptr, 0, g));
    EXPECT_FALSE(TessParseBookmarkGroup("-", nullptr, 0, g));
    EXPECT_TRUE(TessParseBookmarkGroup("123456789ABC", nullptr, 0, g));  // digits past eight are dropped
    EXPECT_EQ(g.nID, 0x12345678);
}

// ---- the frame and the pane -----------------------------------------------------------------

void Press(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // sendEvent delivers the event before it returns, so a test can check the document right after
    // a key press without running the event loop.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Qt numbers its letter keys by the capital letters, so 'c' is sent as Key_A + 2. Other characters
// use their own code as the key, and the text of the event carries the character as typed.
void Type(QWidget* w, const std::string& text)
{
    for (char c : text)
        Press(w, c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : static_cast<int>(c), QString(QChar(c)));
}

// Fixture for tests that need a real frame. Members are built in the order declared, so the test's
// own settings store is in place before a frame can be opened. TearDown closes the frame before
// the members are destroyed, because the frame and its views hold pointers to doc.
class BookmarkPane : public ::testing::Test
{
protected:
    RegistryScope registry;
    CScriptedUI ui;
    CUIScope uiScope{&ui};
    CViewDoc doc;
    CSampleViewFrame* frame = nullptr;

    void SetUp() override
    {
        SetViewPages(doc, {{"First line here", "Second line of text", "Third one", "Fourth", "Fifth", "Sixth"}});
    }
    void TearDown() override { Close(); }
    void Open()
    {
        frame = new CSampleViewFrame(&doc);  // the frame deletes itself when its window goes
        ASSERT_TRUE(frame->CreateSample(CRect(0, 0, 900, 600)));
        frame->ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }
    // Clearing the pointer makes a second call do nothing, so a test may close and reopen the
    // frame itself and TearDown can still follow. Pointers taken from Pane() or GetEditWindow()
    // must not be used after this.
    void Close()
    {
        if (frame)
            frame->DestroyWindow();
        frame = nullptr;
    }
    CTranscriptBookmarkView* Pane() { return frame->GetBookmarkWindow(); }
    QWidget* PaneWidget() { return Pane()->GetWidget(); }
    // The bookmark ids on a line, in order.
    std::vector<int> Commands(int nLine)
    {
        std::vector<int> ids;
        const CTessString line = doc.CopyLine(CDocPosition(0, nLine, 0));
        // Starting at -1 lets a command on the line's first character be found; a negative index
        // ends the walk. The parameter of a 'K' command is the bookmark's id.
        for (int i = line.FindNextCommand('K', -1); i >= 0; i = line.GetNextCommandID('K', i))
            ids.push_back(static_cast<int>(line.GetCommandParam(i)));
        return ids;
    }
    // Shows the pane and puts its caret at the end of a line.
    void CaretAtEndOf(int nLine)
    {
        // DoBookmarkMode is a toggle, so calling it when the pane is already shown would hide it.
        if (!frame->IsBookmarkMode())
            frame->DoBookmarkMode();
        CDocPosition pos(0, nLine, 0);
        pos.Col() = doc.LineGetTextLength(pos);
        frame->SetBookmarkCaretPos(pos);
    }
};

// The second Open builds a new frame and pane against the same settings store, so the mode it
// starts in can only come from what the first one saved.
TEST_F(BookmarkPane, BookmarkModeIsKeptInTheProfile)
{
    Open();
    ASSERT_NE(Pane(), nullptr);
    EXPECT_EQ(frame->m_bBookmarkViewCreated, 1);
    EXPECT_EQ(Pane()->GetParentViewFrame(), frame);
    EXPECT_EQ(Pane()->GetDlgCtrlID(), static_cast<int>(TESS_IDW_BOOKMARK_VIEW));
    EXPECT_EQ(frame->IsBookmarkMode(), 0);
    EXPECT_FALSE(Pane()->IsWindowVisible());
    frame->DoBookmarkMode();
    EXPECT_EQ(frame->IsBookmarkMode(), 1);
    EXPECT_TRUE(Pane()->IsWindowVisible());
    EXPECT_EQ(frame->GetActiveView(), Pane());
    // The default passed is the opposite of the expected value, here and at the end of the test,
    // so a missing entry can't pass for a stored one.
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("BookmarksWindow", "BookmarksWindow", 0), 1u);
    frame->SuspendBookmarkView();
    EXPECT_FALSE(Pane()->IsWindowVisible());
    frame->RestoreBookmarkView();
    EXPECT_TRUE(Pane()->IsWindowVisible());
    Close();

    Open();  // the next start comes up in bookmark mode
    EXPECT_EQ(frame->IsBookmarkMode(), 1);
    EXPECT_TRUE(Pane()->IsWindowVisible());
    // Hiding the pane while it has the keyboard gives the keyboard back to the view.
    frame->SetActiveView(Pane());
    frame->DoBookmarkMode();
    EXPECT_FALSE(Pane()->IsWindowVisible());
    EXPECT_EQ(frame->GetActiveView(), frame->GetEditWindow());
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("BookmarksWindow", "BookmarksWindow", 1), 0u);
}

TEST_F(BookmarkPane, TypingOnALineWithoutABookmarkCreatesOne)
{
    Open();
    CaretAtEndOf(1);
    // Cleared after the caret is placed, so that the check below shows it was the typing that
    // marked the document as modified.
    doc.SetModifiedFlag(FALSE);
    Type(PaneWidget(), "E");
    ASSERT_EQ(doc.GetBookmarkCount(), 1);
    const int id = doc.GetBookmarks()[0].GetID();
    EXPECT_EQ(doc.GetBookmark(id), CString("E"));
    EXPECT_EQ(Commands(1), std::vector<int>{id});
    // A bookmark made by typing covers the whole text of its line, although the caret was at the
    // end of it.
    EXPECT_EQ(doc.GetBookmarkCharsSelected(id), doc.LineGetTextLength(CDocPosition(0, 1, 0)));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Pane()->GetCurrentBookmark(), id);
    EXPECT_EQ(Pane()->GetCaretCol(), 1);
    // The view shows the whole line as the bookmark's text.
    CTranscriptView* view = frame->GetEditWindow();
    EXPECT_EQ(view->m_posBookmarkStart, CDocPosition(0, 1, 0));
    EXPECT_EQ(view->m_posBookmarkEnd, CDocPosition(0, 1, doc.LineGetTextLength(CDocPosition(0, 1, 0))));

    // Tab types a space; Enter, Escape and the double quote type nothing.
    Press(PaneWidget(), Qt::Key_Tab, "\t");
    Press(PaneWidget(), Qt::Key_QuoteDbl, "\"");
    Press(PaneWidget(), Qt::Key_Escape, QString(QChar(27)));
    Type(PaneWidget(), "xhibit");
    EXPECT_EQ(doc.GetBookmark(id), CString("E xhibit"));
    // Home, then typing inserts at the caret.
    Press(PaneWidget(), Qt::Key_Home);
    Type(PaneWidget(), "A");
    EXPECT_EQ(doc.GetBookmark(id), CString("AE xhibit"));
    // Later keys change the text of the same bookmark; the line still carries one command and the
    // id is unchanged.
    EXPECT_EQ(Commands(1), std::vector<int>{id});
    EXPECT_EQ(doc.GetBookmarkCount(), 1);
}

TEST_F(BookmarkPane, ADescriptionTakesSixtyCharacters)
{
    Open();
    CaretAtEndOf(2);
    Type(PaneWidget(), std::string(60, 'a'));
    ASSERT_EQ(doc.GetBookmarkCount(), 1);
    const int id = doc.GetBookmarks()[0].GetID();
    EXPECT_EQ(doc.GetBookmark(id).GetLength(), 60);
    Type(PaneWidget(), "b");  // the 61st
    EXPECT_EQ(doc.GetBookmark(id), CString(std::string(60, 'a').c_str()));
    // The refused character does not move the caret either; it stays behind the sixtieth.
    EXPECT_EQ(Pane()->GetCaretCol(), 60);
}

// Traces the caret through "ok": it stands at 2, Left moves it to 1, Delete takes the "k" after it
// and Backspace the "o" before it. The description is then empty, and both the bookmark and its
// command on the line have to go.
TEST_F(BookmarkPane, DeletingTheLastCharacterDeletesTheBookmark)
{
    Open();
    CaretAtEndOf(3);
    Type(PaneWidget(), "ok");
    ASSERT_EQ(doc.GetBookmarkCount(), 1);
    const int id = doc.GetBookmarks()[0].GetID();
    Press(PaneWidget(), Qt::Key_Left);
    Press(PaneWidget(), Qt::Key_Delete);  // removes "k"
    EXPECT_EQ(doc.GetBookmark(id), CString("o"));
    Press(PaneWidget(), Qt::Key_Backspace);  // removes "o": the bookmark goes
    EXPECT_EQ(doc.GetBookmarkCount(), 0);
    EXPECT_TRUE(Commands(3).empty());
    EXPECT_EQ(Pane()->GetCurrentBookmark(), -1);
    CTranscriptView* view = frame->GetEditWindow();
    // Equal start and end mean that the view marks no text as belonging to a bookmark.
    EXPECT_EQ(view->m_posBookmarkStart, view->m_posBookmarkEnd);
    EXPECT_EQ(frame->GetCurrentBookmarkBgColor(), TESS_BMK_DEFAULT_GROUP_COLOR);

    // Arrows move the pane's caret between lines; a bookmark's group gives the colour.
    Type(PaneWidget(), "x");
    const int second = doc.GetBookmarks()[0].GetID();
    ASSERT_EQ(Pane()->AddBookmarkGroup("Exhibits", 0x0000FFFF), ERROR_SUCCESS);
    // Only the default group existed, so "Exhibits" was given id 1.
    doc.GetBookmarks()[0].SetGroup(1);
    EXPECT_EQ(frame->GetCurrentBookmarkBgColor(), 0x0000FFFFu);
    doc.GetBookmarks()[0].SetGroup(9);  // a group that is not there
    // Two fallbacks are kept apart here: a line without a bookmark uses the default group's
    // colour, while a bookmark whose group is unknown uses the pane's own background.
    EXPECT_EQ(frame->GetCurrentBookmarkBgColor(), Pane()->GetBGColor());
    Press(PaneWidget(), Qt::Key_Down);
    EXPECT_EQ(Pane()->GetBookmarkCaretPos().Line(), 4);
    EXPECT_EQ(Pane()->GetCurrentBookmark(), -1);
    Press(PaneWidget(), Qt::Key_Up);
    EXPECT_EQ(Pane()->GetCurrentBookmark(), second);
    // The caret was at column 1 after the "x"; moving down and up again brings it back to column
    // 0.
    EXPECT_EQ(Pane()->GetCaretCol(), 0);
}

TEST_F(BookmarkPane, TheCaretLineScrollsAndAClickPicksTheLine)
{
    const int first = doc.AddBookmark("Short");
    doc.LineInsertCommand(CDocPosition(0, 1, 0), 'K', first);
    Open();
    CaretAtEndOf(3);
    CTranscriptBookmarkView* pane = Pane();
    // The focus handlers are called directly, so the test does not depend on the window system
    // really granting the focus.
    pane->OnSetFocus(nullptr);
    pane->UpdateWindow();  // a paint sets the scroll range
    Type(PaneWidget(), std::string(60, 'w'));
    // Width of one character in twips. At 96 dpi a pixel is 15 twips, which is where the factors
    // of 15 in this test come from.
    const int w = static_cast<int>(doc.GetFont(0).GetSpacing());
    ASSERT_GT(pane->GetHScrollMax(), 0);
    EXPECT_EQ(pane->GetHScroll(), pane->GetHScrollMax());  // typing keeps the caret in view
    Press(PaneWidget(), Qt::Key_Home);
    EXPECT_EQ(pane->GetHScroll(), 0);
    EXPECT_EQ(pane->GetCaretCol(), 0);
    pane->OnHScroll(SB_LINERIGHT, 0, nullptr);
    EXPECT_EQ(pane->GetHScroll(), 144);
    pane->OnHScroll(SB_RIGHT, 0, nullptr);
    EXPECT_EQ(pane->GetHScroll(), pane->GetHScrollMax());
    // A thumb position far past the end is held at the scroll maximum.
    pane->OnHScroll(SB_THUMBTRACK, 100000, nullptr);
    EXPECT_EQ(pane->GetHScroll(), pane->GetHScrollMax());
    pane->OnHScroll(SB_LEFT, 0, nullptr);
    EXPECT_EQ(pane->GetHScroll(), 0);
    Press(PaneWidget(), Qt::Key_End);
    EXPECT_EQ(pane->GetCaretCol(), 60);
    // End centres the caret in the 250 pixel pane, as far as the range allows. If w were 144, the
    // caret would be at 8640 and the scroll position 8640 - 1875 = 6765, or the maximum if that is
    // smaller.
    EXPECT_EQ(pane->GetHScroll(), std::min(pane->GetHScrollMax(), 60 * w - 250 * 15 / 2));
    EXPECT_EQ(pane->GetScrollPos(SB_HORZ), pane->GetHScroll());
    // Without the focus the pane shows its lines from the left again.
    pane->OnKillFocus(nullptr);
    pane->UpdateWindow();
    EXPECT_EQ(pane->GetHScroll(), 0);

    // A click beside line 1 puts the caret on its bookmark, at the clicked column.
    CTranscriptView* view = frame->GetEditWindow();
    CDocPosition line0(0, 0, 0);
    const int h = view->GetScaledLineHeight(line0) / 15;  // device pixels at 96 dpi
    pane->OnLButtonDown(0, CPoint(2 * w / 15 + 1, h + h / 2));
    EXPECT_EQ(pane->GetBookmarkCaretPos().Line(), 1);
    EXPECT_EQ(pane->GetCurrentBookmark(), first);
    EXPECT_EQ(pane->GetCaretCol(), 2);
    EXPECT_EQ(view->m_posBookmarkEnd, CDocPosition(0, 1, 0));
}

// The rows of text a paint drew, top down, each as its characters left to right.
std::vector<std::string> Rows(const CRecordingDC& dc)
{
    // Logical y falls towards the bottom of the window, so the descending order puts the top row
    // first. Only operations with a single character are collected, so this relies on the pane
    // drawing its descriptions one character at a time.
    std::map<int, std::map<int, char>, std::greater<>> cells;
    for (const CDrawOp& op : dc.TextOps())
        if (op.text.GetLength() == 1)
            cells[op.logical.top][op.logical.left] = op.text[0];
    std::vector<std::string> rows;
    for (const auto& [y, row] : cells)
    {
        std::string s;
        for (const auto& [x, c] : row)
            s += c;
        rows.push_back(s);
    }
    return rows;
}

TEST_F(BookmarkPane, LongDescriptionsWrapAndAreCut)
{
    const std::string text = "Witness identifies the exhibit as the original ledger";
    const int first = doc.AddBookmark(text.c_str());
    doc.LineInsertCommand(CDocPosition(0, 0, 5), 'K', first);
    Open();
    frame->DoBookmarkMode();
    CTranscriptBookmarkView* pane = Pane();
    const CRect client(0, 0, 250, 400);
    // Characters that fit across the pane: 250 pixels are 3750 twips, so a spacing of 144 would
    // give 26 per row and the 53 characters of the text would need three rows.
    const int perRow = 250 * 15 / static_cast<int>(doc.GetFont(0).GetSpacing());

    // Not focused: wrapped below its line.
    pane->OnKillFocus(nullptr);
    CRecordingDC dc;
    pane->OnPrepareDC(&dc);
    pane->PaintBookmarkLines(&dc, client);
    std::vector<std::string> rows = Rows(dc);
    ASSERT_GE(rows.size(), 2u);
    std::string joined;
    for (const std::string& r : rows)
    {
        EXPECT_LE(static_cast<int>(r.size()), perRow);
        joined += r;
    }
    // Joining the rows gives back the exact text, so wrapping neither drops the space at a break
    // nor adds anything.
    EXPECT_EQ(joined, text);

    // The next line's bookmark cuts it with "...".
    const int second = doc.AddBookmark("Next");
    doc.LineInsertCommand(CDocPosition(0, 1, 0), 'K', second);
    dc.Clear();
    pane->PaintBookmarkLines(&dc, client);
    rows = Rows(dc);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back(), "Next");
    // The last row belongs to the second bookmark, so the cut description ends on the row before
    // it.
    const std::string& cut = rows[rows.size() - 2];
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    joined.clear();
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        joined += rows[i];
    // rfind with position 0 can match only at the start, so this checks that the rows without
    // their three dots are a beginning of the text.
    EXPECT_EQ(text.rfind(joined.substr(0, joined.size() - 3), 0), 0u);
    EXPECT_LT(joined.size(), text.size());

    // Focused with the caret on its line: one line, and the caret drawn on it.
    pane->SetBookmarkCaretPos(CDocPosition(0, 0, 0));
    pane->OnSetFocus(nullptr);
    dc.Clear();
    pane->PaintBookmarkLines(&dc, client);
    rows = Rows(dc);
    // One row for each bookmark: the focused line is not wrapped and is drawn to its full length,
    // even where it is wider than the pane.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], text);
    EXPECT_FALSE(pane->GetCaretRect().IsRectEmpty());
    EXPECT_EQ(pane->GetCaretRect().left, 0);
}

}  // namespace
