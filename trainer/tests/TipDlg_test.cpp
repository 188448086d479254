/*
 * Writes small tip transcripts into a fresh folder and opens the tip dialog on them, checking
 * which tips appear, in what order, and where the check boxes' state ends up. WriteTips comes
 * before Run when a test needs tips, because the dialog reads them from that file. Runs within one
 * test are not independent: each goes on after the last tip the one before it showed.
 */
#include "TipDlg.h"

#include "FtpManager.h"
#include "FtpTestSupport.h"
#include "model/TranscriptDoc.h"
#include "settings/TessalyData.h"

#include "afx/profile.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using ftptest::SpinUntil;

class TipDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tesstest::NewDir("tips");
        CTessalyData().SetWrenfieldTranscriptDir(dir.c_str());
        // Clears the whole section, so each test begins at the first tip and with the startup box
        // at its default.
        AfxGetAppProfile()->WriteProfileString("TipDlg", nullptr, nullptr);
    }
    // The tips transcript with these paragraphs ("<" ends one, "^" is a hard space).
    void WriteTips(const char* text) {
        CTranscriptDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        CDocPosition pos;
        doc.InsertText(pos, text, 0, 0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(doc.SaveRegularStorage(CTipDlg::GetTipsPath(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr), 1);
    }
    // Opens the dialog, reads the tip, presses Next Tip nNext times, and closes it: every tip shown.
    std::vector<std::string> Run(int nNext) {
        // Returns nNext + 1 tips: the one shown on opening and one for each press.
        CTipDlg dlg;
        EXPECT_TRUE(dlg.Create(IDD_TIP));
        std::vector<std::string> shown;
        auto take = [&] {
            CString text;
            dlg.GetDlgItemText(IDC_TIP_TEXT, text);
            text.Replace("\n", "\r\n");  // the box gives its lines back with "\n"
            EXPECT_EQ(text, dlg.m_strTip);
            shown.push_back(dlg.m_strTip.GetString());
        };
        take();
        for (int i = 0; i < nNext; ++i) {
            dlg.OnNextTip();
            take();
        }
        dlg.DestroyWindow();
        return shown;
    }
    std::string dir;
};

TEST_F(TipDlgTest, TipsFollowOneAnotherAcrossRunsAndComeRound) {
    // A single "<" is a line break inside a tip, while empty paragraphs separate tips; the runs of
    // five and of three each count as one gap.
    WriteTips("First tip line one<First^tip line two<<<<<Second tip<<<Third tip");
    const std::string first = "First tip line one\r\nFirst tip line two\r\n", second = "Second tip\r\n",
                      third = "Third tip\r\n";
    // This run stops on the second tip, so the next one opens on the third and then wraps to the
    // first.
    EXPECT_EQ(Run(1), (std::vector<std::string>{first, second}));
    EXPECT_EQ(Run(1), (std::vector<std::string>{third, first}));  // after the last, the first
    EXPECT_EQ(Run(0), (std::vector<std::string>{second}));
}

TEST_F(TipDlgTest, EmptyLinesAtTheEndStillComeRoundToTheFirstTip) {
    WriteTips("One<<Two<<<<");
    EXPECT_EQ(Run(3), (std::vector<std::string>{"One\r\n", "Two\r\n", "One\r\n", "Two\r\n"}));
}

TEST_F(TipDlgTest, WithoutATipsFileNothingIsShownOrSaved) {
    EXPECT_EQ(Run(2), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(AfxFileExists(CTipDlg::GetTipsPath()));
    WriteTips("<<<");  // only empty lines
    EXPECT_EQ(Run(1), (std::vector<std::string>{"", ""}));
}

TEST_F(TipDlgTest, CheckBoxesGoToTheProfileAndTheManager) {
    WriteTips("Tip");
    EXPECT_TRUE(CTipDlg::IsShownAtStartup());
    CFtpManager manager(CFtpManager::CServer{"", 21, "", dir.c_str()});
    manager.m_bAutoDownload = false;
    ftptest::CProgressSink main;
    ASSERT_TRUE(main.Make());
    bool sawBold = false;
    // Queued before ShowDailyPointers, which blocks while the dialog is up; the timer fires inside
    // the dialog's own event loop.
    QTimer::singleShot(10, [&] {
        auto* dlg = dynamic_cast<CTipDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->IsDlgButtonChecked(IDC_TIP_AUTODOWNLOAD));
        EXPECT_TRUE(dlg->IsDlgButtonChecked(IDC_TIP_STARTUP));
        sawBold = dlg->GetDlgItem(IDC_TIP_AUTODOWNLOAD)->GetWidget()->font().bold();
        dlg->CheckDlgButton(IDC_TIP_AUTODOWNLOAD, 1);
        dlg->CheckDlgButton(IDC_TIP_STARTUP, 0);
        // Closed with IDCANCEL, yet both boxes must still take effect.
        dlg->EndDialog(IDCANCEL);
    });
    ShowDailyPointers(&main, manager);
    EXPECT_TRUE(sawBold);
    EXPECT_TRUE(manager.m_bAutoDownload);
    EXPECT_FALSE(CTipDlg::IsShownAtStartup());
    // The default of -1 fails the check if no position was stored.
    EXPECT_GE(AfxGetAppProfile()->GetProfileInt("TipDlg", "Left", -1), 0);
}

}  // namespace
