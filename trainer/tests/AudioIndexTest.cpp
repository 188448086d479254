// The audio index: the ".adx" bytes as written and read, damaged files, the browser's add and
// reload of a lesson's index, and the index dialog.
#include "wren_fixture.h"

#include "AudioIndexDlg.h"
#include "AudioIndexEntry.h"
#include "SearchDlgs.h"
#include "modal_driver.h"

#include <fstream>
#include <iterator>

using namespace wren;

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector, not an error, so a caller checks the size
// before it indexes the bytes.
Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// trunc drops what the file held before, so a shorter replacement leaves no old tail behind it.
void WriteBytes(const std::string& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Appends v as four bytes, lowest first: 300 becomes 2C 01 00 00. The cast to unsigned comes
// before the shift, so negative values give their two's complement bytes.
void Put32(Bytes& b, int v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * i)));
}

// The start position and then the end position, three numbers each: 24 bytes that follow the name
// in an entry.
void PutPositions(Bytes& b, int p, int l, int c, int p2, int l2, int c2)
{
    for (int v : {p, l, c, p2, l2, c2})
        Put32(b, v);
}

CAudioIndexArray Entries(std::initializer_list<CAudioIndexEntry> list)
{
    CAudioIndexArray a;
    for (const CAudioIndexEntry& e : list)
        a.Add(e);
    return a;
}

// Builds the expected file by hand instead of reading it back, so a writer and a reader that share
// the same mistake cannot pass. An entry is a name with its length in front, then the positions;
// the entry count leads the file.
TEST(AudioIndexFile, BytesAsWritten)
{
    const std::string dir = tesstest::NewDir("adx");
    struct Case
    {
        int nameLength;
        // Lengths up to 254 take one byte. 0xFF marks the longer form, so 255 itself already needs
        // it: the marker, then the length in two bytes, low byte first. 300 is 0x012C, hence 2C
        // 01.
        Bytes prefix;
    } cases[] = {
        {40, {40}},
        {254, {254}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/n.adx";
        const CString name(std::string(static_cast<size_t>(c.nameLength), 'n').c_str());
        ASSERT_TRUE(WriteAudioIndexFile(path.c_str(), Entries({{name, {1, 2, 3}, {4, 5, 6}}})));
        Bytes want;
        Put32(want, 1);
        want.insert(want.end(), c.prefix.begin(), c.prefix.end());
        want.insert(want.end(), static_cast<size_t>(c.nameLength), 'n');
        PutPositions(want, 1, 2, 3, 4, 5, 6);
        EXPECT_EQ(ReadBytes(path), want) << c.nameLength;
    }
    const std::string empty = dir + "/empty.adx";
    ASSERT_TRUE(WriteAudioIndexFile(empty.c_str(), CAudioIndexArray()));
    // An index without entries is still a file: the four bytes of a zero count.
    EXPECT_EQ(ReadBytes(empty), (Bytes{0, 0, 0, 0}));
    CAudioIndexArray back;
    EXPECT_EQ(ReadAudioIndexFile(empty.c_str(), back), AudioIndexRead::ok);
    EXPECT_EQ(back.GetSize(), 0);
    // A file that is not there has a result of its own, apart from an empty index that reads as
    // ok.
    EXPECT_EQ(ReadAudioIndexFile((dir + "/none.adx").c_str(), back), AudioIndexRead::missing);
}

TEST(AudioIndexFile, ReadsBothStringFormsAndRoundTrips)
{
    const std::string dir = tesstest::NewDir("adx");
    // A 16-bit-character name, then an 8-bit one.
    Bytes b;
    Put32(b, 2);
    // FF FE FF announces 16-bit characters. The 3 after it counts characters, not bytes, so six
    // bytes of text follow, each character low byte first.
    for (int x : {0xFF, 0xFE, 0xFF, 0x03, int('a'), 0, int('b'), 0, int('c'), 0})
        b.push_back(static_cast<unsigned char>(x));
    PutPositions(b, 0, 1, 2, 0, 1, 9);
    b.push_back(2);
    b.push_back('x');
    b.push_back('y');
    PutPositions(b, 3, 4, 5, 6, 7, 8);
    const std::string path = dir + "/wide.adx";
    WriteBytes(path, b);
    CAudioIndexArray back;
    ASSERT_EQ(ReadAudioIndexFile(path.c_str(), back), AudioIndexRead::ok);
    // The size is asserted, not just expected, because the lines below index the array.
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[0].GetName(), CString("abc"));
    EXPECT_EQ(back[0].GetEndPos(), CDocPosition(0, 1, 9));
    EXPECT_EQ(back[1].GetName(), CString("xy"));
    EXPECT_EQ(back[1].GetStartPos(), CDocPosition(3, 4, 5));

    // Written again in 8-bit form, read back equal.
    const std::string again = dir + "/again.adx";
    ASSERT_TRUE(WriteAudioIndexFile(again.c_str(), back));
    CAudioIndexArray twice;
    ASSERT_EQ(ReadAudioIndexFile(again.c_str(), twice), AudioIndexRead::ok);
    ASSERT_EQ(twice.GetSize(), 2);
    EXPECT_EQ(twice[0].GetName(), CString("abc"));
    EXPECT_EQ(twice[1].GetEndPos(), CDocPosition(6, 7, 8));
}

// Runs the program on a one-line lesson with the index folder set in the profile. The tests go
// through the browser's commands and then look at the view's array, the messages shown and the
// file on disk.
class AudioIndexTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        // Four levels that nothing in the fixture creates; saving the first entry has to make
        // them.
        m_indexDir = Path("idx/a/b/c");
        Profile().WriteProfileString("AudioIndex", "Audio Index Path", m_indexDir.c_str());
        m_lesson = Lesson("Indexed Lesson.cvx", "Alpha beta gamma delta epsilon.");
    }
    void Open()
    {
        // Fetches the view anew at each start, since a pointer from before a Stop belongs to a
        // browser that has gone.
        ASSERT_TRUE(Start({m_lesson}));
        view = frame()->GetBrowserView();
        ASSERT_NE(view, nullptr);
    }
    // Add to the audio index over the word at col, answering the naming dialog with names.
    void Add(int col, std::vector<const char*> names)
    {
        // Caret and both ends of the selection fall together, so nothing is selected and the
        // command has to find the word itself: column 6 gives "beta", columns 6 to 10.
        view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = CDocPosition(0, 0, col);
        // Shared because the answers are used up across several dialog handlers, each of which
        // holds its own copy of the pointer.
        auto answers = std::make_shared<std::vector<const char*>>(names);
        auto step = std::make_shared<std::function<void()>>();
        *step = [this, answers, step]() {
            OnModal<CInputDlg>([this, answers, step](CInputDlg& dlg) {
                captions.push_back(dlg.GetWidget()->windowTitle().toStdString());
                Type(dlg, IDC_INPUT_TEXT, answers->front());
                answers->erase(answers->begin());
                // The next handler is set up before OnOK, since a refused name brings up another
                // dialog. The function holds a pointer to itself, so clearing it after the last
                // answer also lets its memory go.
                if (answers->empty())
                    *step = nullptr;  // the last answer: no dialog follows
                else
                    (*step)();
                dlg.OnOK();
            });
        };
        (*step)();
        Command(ID_BROWSER_ADD_AUDIO_INDEX);
    }
    std::vector<CString> Names() const
    {
        std::vector<CString> out;
        for (INT_PTR i = 0; i < view->m_arrAudioIndex.GetSize(); ++i)
            out.push_back(view->m_arrAudioIndex[i].GetName());
        return out;
    }
    std::string m_indexDir, m_lesson;
    std::vector<std::string> captions;
    CTranscriptBrowserView* view = nullptr;
};

TEST_F(AudioIndexTest, AddedEntriesAreSavedInTheMissingFolderAndComeBackWithTheLesson)
{
    Open();
    EXPECT_FALSE(Update(ID_BROWSER_OPEN_AUDIO_INDEX).enabled);
    Add(0, {"First"});
    // A duplicate is refused until another name is given; a case variant is a new name.
    Add(6, {"First", "", "first"});
    ASSERT_EQ(Names(), (std::vector<CString>{"First", "first"}));
    std::vector<CString> messages;
    for (const auto& m : m_ui.Messages())
        messages.push_back(m.text);
    // One message for three answers: the repeated "First" is told, while the empty name adds
    // nothing and says nothing.
    EXPECT_EQ(messages, (std::vector<CString>{"That name has already been used.  Please pick another name."}));
    EXPECT_EQ(captions.front(), "Add Audio Index Entry");
    EXPECT_TRUE(Update(ID_BROWSER_OPEN_AUDIO_INDEX).enabled);
    const CAudioIndexEntry second = view->FindAudioIndexEntry("first");
    EXPECT_EQ(second.GetStartPos(), CDocPosition(0, 0, 6));
    EXPECT_EQ(doc()->GetText(second.GetStartPos(), second.GetEndPos()), CString("beta"));

    const std::string file = m_indexDir + "/Indexed Lesson.adx";
    const Bytes bytes = ReadBytes(file);
    // Guards the index below, since a missing file reads as no bytes.
    ASSERT_GE(bytes.size(), 4u);
    // The low byte of the entry count.
    EXPECT_EQ(bytes[0], 2);

    // After a full stop and start the entries can come from the file alone, not from the old
    // view's array.
    Stop();
    Open();
    EXPECT_EQ(Names(), (std::vector<CString>{"First", "first"}));
    EXPECT_EQ(view->FindAudioIndexEntry("first").GetEndPos(), second.GetEndPos());
}

TEST_F(AudioIndexTest, ACutFileIsReportedAndKeepsItsFirstEntries)
{
    Open();
    Add(0, {"One"});
    Add(6, {"Two"});
    Stop();
    const std::string file = m_indexDir + "/Indexed Lesson.adx";
    Bytes bytes = ReadBytes(file);
    // "Two" takes 28 bytes: one for the length, three for the name and 24 for the positions.
    // Losing five cuts into its end position, so the entry is dropped whole, while "One" before it
    // is complete and stays.
    bytes.resize(bytes.size() - 5);
    WriteBytes(file, bytes);
    Open();
    EXPECT_EQ(Names(), (std::vector<CString>{"One"}));
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_NE(m_ui.Messages().back().text.Find("ends early; 1 entries were read"), -1);
}

TEST_F(AudioIndexTest, AFolderThatCannotBeMadeSaysSoAndKeepsTheEntry)
{
    // A file where a folder of the path should be.
    std::ofstream(Path("idx")) << "x";
    Open();
    Add(0, {"Kept"});
    // The entry stays in the view's array even though saving it failed.
    EXPECT_EQ(Names(), (std::vector<CString>{"Kept"}));
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.Messages().back().text, CString("Error saving audio index."));
}

TEST_F(AudioIndexTest, DialogSelectsDeletesAndIgnoresAnOffScreenPosition)
{
    // A saved position far to the right of any screen; the dialog has to come up nearer than that.
    Profile().WriteProfileInt("Audio Index", "Spacing X", 100000);
    Profile().WriteProfileInt("Audio Index", "Spacing Y", 10);
    Open();
    // Put straight into the array, unsorted, with one name twice and one passage that the one-line
    // lesson does not have. Nothing is on disk until the dialog saves.
    view->m_arrAudioIndex.Add(CAudioIndexEntry("Beta", {0, 0, 6}, {0, 0, 10}));
    view->m_arrAudioIndex.Add(CAudioIndexEntry("alpha", {0, 0, 0}, {0, 0, 5}));
    view->m_arrAudioIndex.Add(CAudioIndexEntry("Beta", {0, 0, 11}, {0, 0, 16}));
    view->m_arrAudioIndex.Add(CAudioIndexEntry("gone", {7, 0, 0}, {7, 0, 3}));
    std::vector<CString> listed;
    CRect placed;
    OnModal<CAudioIndexDlg>([&](CAudioIndexDlg& dlg) {
        for (int i = 0; i < dlg.m_list.GetCount(); ++i) {
            CString s;
            dlg.m_list.GetText(i, s);
            listed.push_back(s);
        }
        dlg.GetWindowRect(&placed);
        // "Beta": the first entry of that name is selected in the browser.
        dlg.m_list.SetCurSel(dlg.m_list.FindStringExact(-1, "Beta"));
        // In MFC SetCurSel sends no selection notice, so the handler is called directly after it.
        dlg.OnSelChangeList();
        EXPECT_EQ(view->m_posSelStart, CDocPosition(0, 0, 6));
        EXPECT_EQ(view->m_posCaret, CDocPosition(0, 0, 6));
        EXPECT_EQ(view->m_posSelEnd, CDocPosition(0, 0, 10));
        // An entry whose passage is no longer in the lesson leaves the selection.
        dlg.m_list.SetCurSel(dlg.m_list.FindStringExact(-1, "gone"));
        dlg.OnSelChangeList();
        EXPECT_EQ(view->m_posSelStart, CDocPosition(0, 0, 6));
        // Del removes both entries named "Beta".
        dlg.m_list.SetCurSel(dlg.m_list.FindStringExact(-1, "Beta"));
        dlg.OnDelete();
        // No row is left looking chosen: the next click on any row is a choice.
        EXPECT_EQ(dlg.m_list.GetCurSel(), LB_ERR);
        dlg.EndDialog(IDCANCEL);
    });
    // Returns once the handler above has ended the dialog, so the captured list and rectangle are
    // filled from here on.
    Command(ID_BROWSER_OPEN_AUDIO_INDEX);
    // Sorted without regard to case: by character code "Beta" would come before "alpha".
    EXPECT_EQ(listed, (std::vector<CString>{"alpha", "Beta", "Beta", "gone"}));
    EXPECT_LT(placed.left, 100000);
    EXPECT_EQ(Names(), (std::vector<CString>{"alpha", "gone"}));
    CAudioIndexArray saved;
    // Deleting saves by itself: the file holds the two remaining entries although no entry was
    // added by the command.
    ASSERT_EQ(ReadAudioIndexFile((m_indexDir + "/Indexed Lesson.adx").c_str(), saved), AudioIndexRead::ok);
    EXPECT_EQ(saved.GetSize(), 2);
}

}  // namespace
