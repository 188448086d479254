// The document options as a user runs them: the dialog filled from the document, and what the
// document holds after OK or Cancel.
#include "DocFixture.h"
#include "storage/DocDialogs.h"

#include "afx/ui_service.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace
{

using D = CKRDocOptionsDlg;

// Makes the stored audio path accessible, so a test can set it directly and read exactly what the
// dialog left in it.
class COptionsDoc : public CFixtureDoc
{
public:
    using CTranscriptDoc::m_strMediaPathName;
};

// Runs the options dialog with act driving it once it shows.
void RunOptions(COptionsDoc& doc, std::function<void(CDialog*)> act)
{
    // Without this flag, a call that returned without opening a dialog would skip every check in
    // act and still pass.
    bool ran = false;
    QTimer::singleShot(0, qApp, [&] {
        CDialog* d = CDialog::GetRunningModal();
        ASSERT_NE(d, nullptr);
        ran = true;
        // The callback must finish by clicking IDOK or IDCANCEL, since EditDocOptions returns only
        // once the dialog has closed.
        act(d);
    });
    doc.EditDocOptions(CDocPosition(0, 0, 0));
    EXPECT_TRUE(ran);
}

QWidget* Item(CDialog* d, int id)
{
    return d->GetDlgItem(id)->GetWidget();
}

void Click(CDialog* d, int id)
{
    qobject_cast<QAbstractButton*>(Item(d, id))->click();
}

std::string Text(CDialog* d, int id)
{
    return qobject_cast<QLineEdit*>(Item(d, id))->text().toStdString();
}

void SetText(CDialog* d, int id, const char* text)
{
    qobject_cast<QLineEdit*>(Item(d, id))->setText(text);
}

// Members are built in this order and destroyed in reverse: ui outlives the scope that points to
// it, and the view goes before the document.
struct DocOptions : ::testing::Test
{
    CScriptedUI ui;
    CUIScope scope{&ui};
    std::string dir = tesstest::NewDir("docoptions");
    COptionsDoc doc;
    CHintRecorder view;

    void SetUp() override
    {
        doc.AddParaStyles();
        // The audio file beside the transcript is looked for in this directory under the same base
        // name, here smith.dm.
        doc.SetPathName((dir + "/smith.trn").c_str(), FALSE);
        // The steps above may mark the document as changed; clearing the flag lets a test tell a
        // change made by the dialog.
        doc.SetModifiedFlag(FALSE);
        doc.AddView(&view);
    }
    // The view is destroyed before the document, so it is detached first and the document keeps no
    // pointer to it.
    void TearDown() override { doc.RemoveView(&view); }
};

TEST_F(DocOptions, AudioFileIsShownOnlyWhenItIsNotBesideTheTranscript)
{
    // A directory other than the transcript's, with a real file in it, because a stored path is
    // shown only if its file exists.
    const std::string elsewhere = tesstest::NewDir("docoptions-audio") + "/day1.dm";
    tesstest::WriteFile(elsewhere, "dm");
    // An empty stored path shows nothing whether or not smith.dm exists, so a file beside the
    // transcript is never displayed as a set location.
    const struct
    {
        std::string stored;
        bool besideExists;
        std::string shown;
        bool checked;
    } cases[] = {
        {"", false, "", false},
        {"", true, "", false},
        {elsewhere, false, elsewhere, true},
        // A stored path whose file is gone falls back to the file beside the transcript.
        {dir + "/gone/day2.dm", false, "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        if (c.besideExists)
            tesstest::WriteFile(dir + "/smith.dm", "dm");
        doc.m_strMediaPathName = c.stored.c_str();
        RunOptions(doc, [&](CDialog* d) {
            EXPECT_EQ(Text(d, D::IDC_AUDIO_FILE), c.shown);
            EXPECT_EQ(d->IsDlgButtonChecked(D::IDC_SET_AUDIO) != 0, c.checked);
            Click(d, IDOK);
        });
        // Confirming keeps a path shown and checked; anything else stores none.
        EXPECT_EQ(doc.m_strMediaPathName.GetString(), c.checked ? c.stored : std::string());
        // Removing the file gives the next row a clean directory; in rows that didn't create it
        // the call just fails and the result is ignored.
        std::remove((dir + "/smith.dm").c_str());
    }
}

TEST_F(DocOptions, PermissionBitsFollowTheCheckBoxes)
{
    // Printing is bit 1, reduced printing 2, index 4 and copying 8, and each click flips one bit.
    // Copying and index together take 12 from 0xFFFF, giving 0xFFF3; reduced printing adds 2 to
    // 0x1235, giving 0x1237. The upper twelve bits must come through unchanged. In the first row
    // reduced printing keeps its bit although printing is switched off.
    const struct
    {
        WORD before;
        std::vector<int> click;
        WORD after;
    } cases[] = {
        {0xFFFF, {D::IDC_ALLOW_PRINTING}, 0xFFFE},
        {0xFFFF, {D::IDC_ALLOW_COPYING, D::IDC_ALLOW_INDEX}, 0xFFF3},
        {0x1230, {D::IDC_ALLOW_PRINTING, D::IDC_ALLOW_REDUCED, D::IDC_ALLOW_INDEX, D::IDC_ALLOW_COPYING}, 0x123F},
        {0x1235, {D::IDC_ALLOW_REDUCED}, 0x1237},
    };
    for (const auto& c : cases)
    {
        doc.m_wViewerPermissions = c.before;
        RunOptions(doc, [&](CDialog* d) {
            EXPECT_EQ(d->IsDlgButtonChecked(D::IDC_ALLOW_PRINTING) != 0, (c.before & 1) != 0);
            EXPECT_EQ(d->IsDlgButtonChecked(D::IDC_ALLOW_REDUCED) != 0, (c.before & 2) != 0);
            EXPECT_EQ(d->IsDlgButtonChecked(D::IDC_ALLOW_INDEX) != 0, (c.before & 4) != 0);
            EXPECT_EQ(d->IsDlgButtonChecked(D::IDC_ALLOW_COPYING) != 0, (c.before & 8) != 0);
            for (int id : c.click)
                Click(d, id);
            Click(d, IDOK);
        });
        EXPECT_EQ(doc.GetViewerPermissions(), c.after) << std::hex << c.before;
    }
    doc.m_wViewerPermissions = 0xFFFF;
    RunOptions(doc, [](CDialog* d) {
        Click(d, D::IDC_ALLOW_PRINTING);
        Click(d, IDOK);
    });
    // IsAllowed takes the bit itself, not its index. Switching printing off clears 1 and leaves 2
    // set, so the two permissions are answered separately.
    EXPECT_FALSE(doc.IsAllowed(1));
    EXPECT_TRUE(doc.IsAllowed(2));
}

TEST_F(DocOptions, EachSpacingChoiceSetsItsSettings)
{
    // Characters per line sets both flags, not just its own, so perInch alone can't tell the first
    // two choices apart. Font spacing clears both.
    const struct
    {
        int choice;
        const char* cpi;
        const char* cpl;
        int perLine, perInch;
    } cases[] = {
        {D::WidthCharsPerInch, "12", "64", 0, 1},
        {D::WidthCharsPerLine, "10", "64", 1, 1},
        {D::WidthFontSpacing, "12", "64", 0, 0},
    };
    // Indexed by the width mode, so the order must match the values of WidthCharsPerInch,
    // WidthCharsPerLine and WidthFontSpacing, starting at 0.
    const int ids[] = {D::IDC_USE_CPI, D::IDC_USE_CPL, D::IDC_USE_FONT_SPACING};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.choice);
        // The previous row changed these settings, so each row goes back to characters per inch at
        // 9.0, a value that no row types in.
        doc.SetUseCharPerLine(FALSE);
        doc.SetUseCharPerInch(TRUE);
        doc.SetDefaultCPI(9.0, TRUE);
        const double cpiBefore = doc.GetDefaultCPI(), cplBefore = doc.GetDefaultCPL();
        // The setters above may mark the document and notify the view, so both records are cleared
        // just before the dialog runs.
        doc.SetModifiedFlag(FALSE);
        view.hints.clear();
        RunOptions(doc, [&](CDialog* d) {
            EXPECT_TRUE(d->IsDlgButtonChecked(D::IDC_USE_CPI)) << "the document uses characters per inch";
            Click(d, ids[c.choice]);
            // Both counts are typed in for every choice, including font spacing, where they must
            // have no effect on the document.
            SetText(d, D::IDC_CPI, c.cpi);
            SetText(d, D::IDC_CPL, c.cpl);
            Click(d, IDOK);
        });
        EXPECT_EQ(doc.IsUsingCharPerLine(), c.perLine);
        EXPECT_EQ(doc.IsUsingCharPerInch(), c.perInch);
        if (c.choice == D::WidthCharsPerInch)
        {
            EXPECT_DOUBLE_EQ(doc.GetDefaultCPI(), 12.0);
            // The two counts are tied together: setting one recalculates the other, so the value
            // 64 typed for the unused count isn't checked as such.
            EXPECT_NE(doc.GetDefaultCPL(), cplBefore) << "characters per line follow";
        }
        else if (c.choice == D::WidthCharsPerLine)
        {
            EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), 64.0);
            EXPECT_NE(doc.GetDefaultCPI(), cpiBefore) << "characters per inch follow";
        }
        else
        {
            // With font spacing chosen, the typed 12 and 64 are ignored and both counts keep their
            // values from before the dialog.
            EXPECT_DOUBLE_EQ(doc.GetDefaultCPI(), cpiBefore);
            EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), cplBefore);
        }
        EXPECT_TRUE(doc.IsModified());
        // Several settings may change in one OK, but the view gets a single layout hint.
        ASSERT_EQ(view.hints.size(), 1u);
        EXPECT_EQ(view.hints[0].hint, CTranscriptDoc::HintLayoutChanged);
    }

    // A document that uses characters per line opens on that choice; one using neither on fonts.
    doc.SetUseCharPerLine(TRUE);
    RunOptions(doc, [](CDialog* d) {
        EXPECT_TRUE(d->IsDlgButtonChecked(D::IDC_USE_CPL));
        Click(d, IDCANCEL);
    });
    doc.SetUseCharPerLine(FALSE);
    // With both flags off, neither count is in use, which is the state that font spacing stands
    // for.
    doc.SetUseCharPerInch(FALSE);
    RunOptions(doc, [](CDialog* d) {
        EXPECT_TRUE(d->IsDlgButtonChecked(D::IDC_USE_FONT_SPACING));
        Click(d, IDCANCEL);
    });
}

TEST_F(DocOptions, ExhibitsAndQuestionNumbersAreWrittenBack)
{
    doc.SetExhibitsPathName("/cases/exhibits.pdf");
    doc.SetStartingNum(5);
    RunOptions(doc, [](CDialog* d) {
        EXPECT_EQ(Text(d, D::IDC_EXHIBITS_FILE), "/cases/exhibits.pdf");
        EXPECT_EQ(Text(d, D::IDC_STARTING_NUMBER), "5");
        // The path is typed straight into the edit, so it reaches the document without the browse
        // button.
        SetText(d, D::IDC_EXHIBITS_FILE, "/cases/day2.pdf");
        // Numbering is switched on first, as a user would have to do, because the starting number
        // is read-only until then.
        Click(d, D::IDC_SHOW_QUESTION_NUMBERS);
        SetText(d, D::IDC_STARTING_NUMBER, "40");
        Click(d, IDOK);
    });
    EXPECT_EQ(doc.GetExhibitsPathName(), "/cases/day2.pdf");
    EXPECT_EQ(doc.IsNumberQuestions(), 1);
    EXPECT_EQ(doc.GetStartingNum(), 40u);
}

TEST_F(DocOptions, CancelLeavesTheDocumentUntouched)
{
    // The file has to exist: only then does the dialog open with the audio box checked, so that
    // the click below unchecks it.
    const std::string elsewhere = tesstest::NewDir("docoptions-cancel") + "/day1.dm";
    tesstest::WriteFile(elsewhere, "dm");
    doc.m_strMediaPathName = elsewhere.c_str();
    const double cpi = doc.GetDefaultCPI(), cpl = doc.GetDefaultCPL();
    // Each group of options is changed before Cancel: spacing, permissions, audio, exhibits and
    // numbering. A value written too early would show up in one of the checks below.
    RunOptions(doc, [](CDialog* d) {
        Click(d, D::IDC_USE_FONT_SPACING);
        Click(d, D::IDC_ALLOW_PRINTING);
        Click(d, D::IDC_SET_AUDIO);
        SetText(d, D::IDC_EXHIBITS_FILE, "/cases/other.pdf");
        Click(d, D::IDC_SHOW_QUESTION_NUMBERS);
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(doc.IsModified());
    // The change mark for auto-save is kept apart from the modified flag, so it is checked on its
    // own.
    EXPECT_EQ(doc.IsModifiedSinceAutoSave(), 0);
    // No hint means that the views weren't asked to lay out again for a cancelled dialog.
    EXPECT_TRUE(view.hints.empty());
    EXPECT_EQ(doc.IsUsingCharPerInch(), 1);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPI(), cpi);
    EXPECT_DOUBLE_EQ(doc.GetDefaultCPL(), cpl);
    // A new document starts with all sixteen permission bits set, and the click on printing must
    // not have cleared the lowest.
    EXPECT_EQ(doc.GetViewerPermissions(), 0xFFFF);
    EXPECT_EQ(doc.m_strMediaPathName.GetString(), elsewhere);
    EXPECT_EQ(doc.GetExhibitsPathName(), "");
    EXPECT_EQ(doc.IsNumberQuestions(), 0);
}

}  // namespace
