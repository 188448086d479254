// Commands that walk every entry: a long walk shows the status window with Cancel, and a cancel
// ends it as the command's own stop (a search quietly, a Trim All undone).
#include "gloss_fixture.h"
#include "search/SearchDialogs.h"
#include "search/WalkProgress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

using namespace gloss;

namespace {

class WalkProgressTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        CWalkProgress::SetShowAfter(std::chrono::milliseconds(0));  // every walk counts as long
    }
    void TearDown() override {
        CWalkProgress::SetShowAfter(std::chrono::milliseconds(250));
        GlossTest::TearDown();
    }
    void StartOnMany(std::vector<Entry> entries) {
        MakeDictionary(Path("Many.dct"), entries);
        WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
        ASSERT_TRUE(StartOn(Path("Many.dct")));
        Paint();
    }
    // Presses Cancel in the first walk that shows its window; shownText keeps what it said.
    void CancelTheWalk(CString& shownText) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &shownText] {
            CWalkProgress* walk = CWalkProgress::Running();
            if (walk == nullptr || !walk->IsShown()) return;
            shownText = walk->GetShownText();
            walk->Cancel();
            m_timer.stop();
        });
        m_timer.start();
    }
    // Entries with a blank before and after the text, for Trim All.
    static std::vector<Entry> Padded(int n, std::vector<std::string>& texts) {
        std::vector<Entry> entries = NumberedEntries(n);
        texts.reserve(entries.size());
        for (Entry& e : entries) {
            texts.push_back(std::string(" ") + e.english + " ");
            e.english = texts.back().c_str();
        }
        return entries;
    }
    int CountPadded() {
        int n = 0;
        CDictRecord* set = rs();
        for (set->MoveFirst(); !set->IsEOF(); set->MoveNext()) n += set->GetEnglish()[0] == ' ';
        return n;
    }
    // Runs step once in the first walk that shows its window (then stops looking).
    void OnceShown(std::function<void(CWalkProgress&)> step) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, step] {
            CWalkProgress* walk = CWalkProgress::Running();
            if (walk == nullptr || !walk->IsShown()) return;
            m_timer.stop();
            step(*walk);
        });
        m_timer.start();
    }
    QTimer m_timer;
};

}  // namespace

TEST_F(WalkProgressTest, CancelledSearchSaysNothingAndLeavesTheListAsItWas) {
    StartOnMany(NumberedEntries(60));
    const CString top = TopText();
    CString shown;
    CancelTheWalk(shown);
    RunDialog<CSearchEnglishDlg>(ID_SEARCH_ENGLISH, [](CSearchEnglishDlg& d) { d.m_strEnglish = "zebra"; });
    EXPECT_FALSE(m_timer.isActive()) << "no walk showed its window";
    EXPECT_EQ(shown, "Searching...");
    EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.LastMessage().GetString();  // no "not found"
    EXPECT_EQ(TopText(), top);
    EXPECT_EQ(CWalkProgress::Running(), nullptr);

    // The same search left to run to its end says so.
    RunDialog<CSearchEnglishDlg>(ID_SEARCH_ENGLISH, [](CSearchEnglishDlg& d) { d.m_strEnglish = "zebra"; });
    EXPECT_EQ(m_ui.LastMessage(), "\"zebra\" was not found");
}

TEST_F(WalkProgressTest, CancelledTrimAllWritesNothing) {
    std::vector<Entry> entries = NumberedEntries(60);
    std::vector<std::string> padded;
    padded.reserve(entries.size());
    for (Entry& e : entries) {
        padded.push_back(std::string(" ") + e.english + " ");
        e.english = padded.back().c_str();
    }
    StartOnMany(entries);
    CString shown;
    CancelTheWalk(shown);
    Key(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
    EXPECT_FALSE(m_timer.isActive()) << "the walk did not show its window";
    EXPECT_EQ(shown, "Trimming...");
    int trimmed = 0;
    CDictRecord* set = rs();
    for (set->MoveFirst(); !set->IsEOF(); set->MoveNext()) trimmed += set->GetEnglish()[0] != ' ';
    EXPECT_EQ(trimmed, 0);

    // Run to its end, it trims every entry.
    m_timer.disconnect();
    Key(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
    int padded_left = 0;
    for (set->MoveFirst(); !set->IsEOF(); set->MoveNext()) padded_left += set->GetEnglish()[0] == ' ';
    EXPECT_EQ(padded_left, 0);
}

TEST_F(WalkProgressTest, ReturnInTheShownWindowLeavesTheWalkRunningWithItsWindow) {
    std::vector<std::string> texts;
    StartOnMany(Padded(60, texts));
    bool stillShown = false, commandsRan = false;
    OnceShown([&](CWalkProgress&) {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, "\r");
            QApplication::sendEvent(box, &press);
        }
        // A command reaching the program meanwhile does not run: Close would take the dictionary.
        frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
        commandsRan = doc() == nullptr || !doc()->IsDictionaryOpen();
        stillShown = box->isVisible() && CWalkProgress::Running() != nullptr && !CWalkProgress::Running()->IsCancelled();
    });
    Key(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
    EXPECT_FALSE(m_timer.isActive()) << "the walk did not show its window";
    EXPECT_TRUE(stillShown);
    EXPECT_FALSE(commandsRan);
    EXPECT_EQ(CountPadded(), 0);  // it ran to its end
    EXPECT_EQ(CWalkProgress::Running(), nullptr);
}

TEST_F(WalkProgressTest, ExitDuringAWalkCancelsItAndThenEndsTheProgram) {
    std::vector<std::string> texts;
    StartOnMany(Padded(60, texts));
    bool closedUnderTheWalk = true;
    OnceShown([&](CWalkProgress&) {
        frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
        closedUnderTheWalk = frame() == nullptr;
    });
    Key(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
    EXPECT_FALSE(m_timer.isActive()) << "the walk did not show its window";
    EXPECT_FALSE(closedUnderTheWalk);
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(CountPadded(), 60);  // the cancelled Trim All was undone
    // The close comes once the key's handler has returned.
    for (int i = 0; i < 20 && frame() != nullptr; ++i) QApplication::processEvents();
    EXPECT_EQ(frame(), nullptr) << "the program did not close after the walk";
    CDictionary db;
    db.Open(Path("Many.dct").c_str());
    CDictRecord* set = db.OpenDictRecord(dbOpenTable);
    int padded = 0, count = 0;
    for (set->MoveFirst(); !set->IsEOF(); set->MoveNext(), ++count) padded += set->GetEnglish()[0] == ' ';
    db.CloseDictRecord(set);
    db.Close();
    EXPECT_EQ(count, 60);
    EXPECT_EQ(padded, 60);
}
