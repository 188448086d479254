// The automated cleanup's text rules on the examples they were made for.
#include "care/CleanupRules.h"

#include <gtest/gtest.h>

namespace {

// Bits of the entry's flags word. The table compares that word whole, so kSuffix \| kCap has to
// come out as exactly 0xA000, and a rule that sets one bit too many fails its row.
constexpr unsigned short kAttach = 0x0800, kCap = 0x2000, kPrefix = 0x4000, kSuffix = 0x8000;

struct RuleCase {
    const char* name;
    bool (*rule)(CCleanupEntry&);
    const char* before;
    unsigned short flagsBefore;
    const char* after;
    unsigned short flagsAfter;
    bool changed;
};

bool Question(CCleanupEntry& e) { return CleanupParagraphMark(e, 'Q'); }
bool Answer(CCleanupEntry& e) { return CleanupParagraphMark(e, 'A'); }

// Each row runs one rule alone. In the rows with changed false, text and flags are the same before
// and after. A change of flags alone also counts as a change: "12:00" keeps its text but drops
// 0x0800, and the rule must return true.
const RuleCase kRuleCases[] = {
    {"question mark with blanks", &Question, "Q.  Did you", 0, "{Q}Did you", kSuffix, true},
    {"question mark alone", &Question, "Q.", 0, "{Q}", kSuffix | kPrefix | kCap, true},
    {"answer inside", &Answer, "yes A. no", 0, "yes {A}no", 0, true},
    {"no question mark", &Question, "Quiet", 0, "Quiet", 0, false},
    {"ending full stop", &CleanupEnding, "Yes.", 0, "Yes.^", kCap, true},
    {"ending short word", &CleanupEnding, "Go.", 0, "Go.^", kCap, true},
    {"two characters", &CleanupEnding, "I.", 0, "I.", 0, false},
    {"abbreviation", &CleanupEnding, "Mr.", 0, "Mr.", 0, false},
    {"ending blank becomes caret", &CleanupEnding, "Why? ", 0, "Why?^", kCap, true},
    {"already ended", &CleanupEnding, "Done.^", kCap, "Done.^", kCap, false},
    {"abbreviation keeps its blank", &CleanupMidEntry, "No. 5", 0, "No. 5", 0, false},
    {"mid full stop", &CleanupMidEntry, "end. next", 0, "end.^Next", 0, true},
    {"mid question", &CleanupMidEntry, "why? because", 0, "why?^Because", 0, true},
    {"paragraph capital", &CleanupParagraphCapitals, "{A}yes", 0, "{A}Yes", 0, true},
    {"other braces", &CleanupParagraphCapitals, "{X}yes", 0, "{X}yes", 0, false},
    {"colloquy", &CleanupColloquy, "MR. SMITH:", 0, "{C}MR. SMITH:", kSuffix | kCap, true},
    {"colloquy once", &CleanupColloquy, "{C}MR. SMITH:", kSuffix | kCap, "{C}MR. SMITH:", kSuffix | kCap, false},
    {"squished comma", &CleanupSquishedCommas, "red,green", 0, "red, green", 0, true},
    {"number comma", &CleanupSquishedCommas, "1,000", 0, "1,000", 0, false},
    {"leading blanks", &CleanupTrimBeginning, "  \tcat", 0, "cat", 0, true},
    {"leading tab only", &CleanupTrimBeginning, "\tcat", 0, "\tcat", 0, false},
    {"trailing blanks", &CleanupTrimEnding, "cat \t ", 0, "cat", 0, true},
    {"attach numbers trailing", &CleanupTrimAttach, "at ", kAttach, "at", kAttach, true},
    {"trailing without attach", &CleanupTrimAttach, "at ", 0, "at ", 0, false},
    {"time loses attach numbers", &CleanupDateTimeAttach, "12:00", kAttach, "12:00", 0, true},
    {"year loses attach numbers", &CleanupDateTimeAttach, "1999", kAttach, "1999", 0, true},
    {"word keeps attach numbers", &CleanupDateTimeAttach, "number", kAttach, "number", kAttach, false},
};

TEST(CleanupRules, EachRuleOnItsExamples) {
    for (const RuleCase& c : kRuleCases) {
        // A fresh entry for each row, because the rule edits it in place and nothing may carry
        // over to the next row.
        CCleanupEntry e{c.before, c.flagsBefore};
        // The rule runs inside this comparison, so it must stay ahead of the two below, which look
        // at what it left behind.
        EXPECT_EQ(c.changed, c.rule(e)) << c.name;
        EXPECT_EQ(CString(c.after), e.english) << c.name;
        EXPECT_EQ(c.flagsAfter, e.flags) << c.name;
    }
}

TEST(CleanupRules, RulesRunInOrderAndOnlyWhenSwitchedOn) {
    bool all[kCleanupRuleCount];
    std::fill(std::begin(all), std::end(all), true);
    // One text that needs several rules at once. The leading blank goes, "Q.  " becomes "{Q}", and
    // only then is there a brace for the capital rule to find, giving "{Q}Did". The "? y" in the
    // middle becomes "?^Y", the comma gets its blank and the last blank is dropped.
    CCleanupEntry e{" Q.  did you go? yes,sir ", 0};
    EXPECT_TRUE(CleanupApply(e, all));
    EXPECT_EQ(CString("{Q}Did you go?^Yes, sir"), e.english);
    // Only the suffix bit, set for "{Q}" at the start. The text ends in "sir" without a closing
    // mark, so the ending rule adds neither a caret nor kCap.
    EXPECT_EQ(kSuffix, e.flags);

    bool none[kCleanupRuleCount] = {};
    CCleanupEntry untouched{" Q.  did you go? ", 0};
    EXPECT_FALSE(CleanupApply(untouched, none));
    EXPECT_EQ(CString(" Q.  did you go? "), untouched.english);

    bool colloquyOnly[kCleanupRuleCount] = {};
    // The switches are indexed by the rule's own constant, so this turns on a single rule and
    // leaves the others off.
    colloquyOnly[kCleanupColloquy] = true;
    CCleanupEntry speaker{"MR. SMITH:", 0};
    EXPECT_TRUE(CleanupApply(speaker, colloquyOnly));
    EXPECT_EQ(CString("{C}MR. SMITH:"), speaker.english);
    // A second pass finds "{C}" already there and reports no change, so repeated cleanups do not
    // pile up marks.
    EXPECT_FALSE(CleanupApply(speaker, colloquyOnly));
}

}  // namespace

// ---- A run over a dictionary, confirming each change ----------------------------------------

#include "ConfirmReplaceDlg.h"
#include "care/CleanupDlg.h"
#include "gloss_fixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>

namespace gloss {
namespace {

class CleanupRunTest : public GlossTest {
protected:
    // Answers every "Replace Entry" dialog by the entry's old text, recording what it was asked.
    void AnswerConfirmations(std::function<int(CConfirmReplaceDlg&)> answer) {
        m_timer.setInterval(5);
        // The run blocks in the modal loop of each dialog, so the answer has to come from a timer
        // that fires inside that loop.
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto* dlg = dynamic_cast<CConfirmReplaceDlg*>(CDialog::GetRunningModal());
            // No confirmation is up at this moment; the next tick looks again.
            if (dlg == nullptr) return;
            // Recorded before the click, while the dialog still holds its texts.
            m_asked.push_back(dlg->m_strOldEnglish.GetString());
            const int button = answer(*dlg);
            // The real button is pressed, so the dialog's own handling takes over whatever the
            // answer function typed into it.
            qobject_cast<QAbstractButton*>(dlg->GetDlgItem(button)->GetWidget())->click();
        });
        m_timer.start();
    }
    QTimer m_timer;
    std::vector<std::string> m_asked;
};

TEST_F(CleanupRunTest, OnlyConfirmedChangesAreWritten) {
    const std::string path = Path("Main.dct");
    MakeDictionary(path, {{"KAT", "Yes."}, {"TKOG", "Q.  did you"}, {"PWEUFRD", "plain"}, {"TPHOE", "red,green"}});
    ASSERT_TRUE(StartOn(path));
    AnswerConfirmations([](CConfirmReplaceDlg& dlg) {
        if (dlg.m_strOldEnglish == "red,green") {
            // The user's own change in the dialog is what is written.
            qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_CONFIRM_NEW)->GetWidget())->setText("red, green!");
            return IDYES;
        }
        // Of the three entries asked about, "Yes." and "red,green" are accepted and the question
        // is refused, hence 4 read and 2 changed below.
        return dlg.m_strOldEnglish == "Yes." ? IDYES : IDNO;
    });
    CCleanupDlg dlg(doc(), 0);
    dlg.Run();
    m_timer.stop();
    EXPECT_EQ(3u, m_asked.size());  // "plain" needs no change
    EXPECT_EQ(CString("Done"), dlg.m_strBackup);
    EXPECT_EQ(CString("4"), dlg.m_strCount);
    EXPECT_EQ(CString("2"), dlg.m_strChanged);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("Main.old"))));
    // The flag is written along with the text: the ending rule added both the caret and 0x2000.
    EXPECT_EQ(CTranFlags(0x2000), FlagsOf("Yes.^"));
    EXPECT_EQ(CTranFlags(0), FlagsOf("red, green!"));
    EXPECT_EQ(CTranFlags(0), FlagsOf("Q.  did you"));  // No: left as it was
}

TEST_F(CleanupRunTest, CancelStopsTheRunWithNothingWritten) {
    const std::string path = Path("Main.dct");
    MakeDictionary(path, {{"KAT", "Yes."}, {"TKOG", "Go."}});
    ASSERT_TRUE(StartOn(path));
    AnswerConfirmations([](CConfirmReplaceDlg&) { return IDCANCEL; });
    CCleanupDlg dlg(doc(), 0);
    dlg.Run();
    m_timer.stop();
    // Both entries would need a change, so a single question shows that Cancel ended the whole run
    // and did not merely skip one entry.
    EXPECT_EQ(1u, m_asked.size());
    EXPECT_TRUE(dlg.m_strChanged.IsEmpty());
    EXPECT_EQ(CTranFlags(0), FlagsOf("Yes."));
    EXPECT_EQ(CTranFlags(0), FlagsOf("Go."));
}

}  // namespace
}  // namespace gloss
