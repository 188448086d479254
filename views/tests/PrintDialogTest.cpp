// The typed page list: its checks, its expansion with the ranges cut to the document, the print
// dialog that stays open until the list passes, and the duplex question.
#include "TessPrintDlg.h"

#include "ui/controls.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <climits>

namespace {

using Check = TessPageListCheck;

TEST(PageList, ChecksTable)
{
    struct Case
    {
        const char* text;
        Check want;
        const char* stored;
    } cases[] = {
        {"1,3,5-12", Check::Valid, "1,3,5-12"},
        {" 1-3 ", Check::Valid, "1-3"},  // trimmed, and kept trimmed
        {"5-3", Check::Backwards, "5-3"},  // descending alone: nothing to print
        {"5-3,9-7", Check::Backwards, "5-3,9-7"},
        {"2-2,5-3,4", Check::Valid, "2-2,5-3,4"},  // a descending piece among pages
        {"1,", Check::Valid, "1,"},      // a trailing comma adds no piece
        {",4", Check::Valid, ",4"},      // a leading comma makes the rest one piece
        {"99999999999999999999", Check::Valid, "99999999999999999999"},  // saturates, no overflow
        {"", Check::Blank, ""},
        {"   ", Check::Blank, ""},
        {"1, 3", Check::InvalidCharacters, "1, 3"},
        {"1;3", Check::InvalidCharacters, "1;3"},
        {"a", Check::InvalidCharacters, "a"},
        {"0", Check::InvalidRange, "0"},
        {"3-0", Check::InvalidRange, "3-0"},
        {"-5", Check::InvalidRange, "-5"},
        {"5-", Check::InvalidRange, "5-"},
        {"1,,2", Check::InvalidRange, "1,,2"},
        {"2,0", Check::InvalidRange, "2,0"},
        {"--1", Check::InvalidRange, "--1"},
    };
    for (const Case& c : cases)
    {
        CString text = c.text;
        EXPECT_EQ(TessCheckPageList(text), c.want) << c.text;
        EXPECT_EQ(text, CString(c.stored)) << c.text;
    }
    EXPECT_EQ(TessPageListMessage(Check::Blank), CString("Blank Input for Page Range!"));
    EXPECT_TRUE(TessPageListMessage(Check::InvalidRange).Find("0 (Zero) is not a valid Page Number") > 0);
    EXPECT_TRUE(TessPageListMessage(Check::InvalidCharacters).Find("Invalid Characters for Page Range.") == 0);
    // A backward range is told as that, not as a page 0.
    EXPECT_EQ(TessPageListMessage(Check::Backwards).Find("0 (Zero)"), -1);
    EXPECT_NE(TessPageListMessage(Check::Backwards).Find("for example 3-5"), -1);
}

TEST(PageList, ExpansionCutsRangesToTheDocument)
{
    struct Case
    {
        const char* text;
        int last;
        std::vector<int> want;
    } cases[] = {
        {"1,3,5-7", 10, {1, 3, 5, 6, 7}},
        {"9,2", 10, {9, 2}},         // the order typed
        {"2,2", 10, {2, 2}},         // a page named twice prints twice
        {"8-20", 10, {8, 9, 10}},    // cut to the last page
        {"1-4000000000", 3, {1, 2, 3}},
        {"1-99999999999999999999", 2, {1, 2}},
        {"20-30", 10, {}},           // wholly past the end
        {"5-3", 10, {}},             // descending: nothing
        {"1-5", 0, {}},              // no pages
    };
    for (const Case& c : cases)
        EXPECT_EQ(TessExpandPageList(c.text, c.last), c.want) << c.text;
    const auto ranges = TessParsePageRanges("4-2,7,1-99999999999");
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].nFirst, 4);
    EXPECT_EQ(ranges[0].nLast, 2);
    EXPECT_EQ(ranges[1].nFirst, 7);
    EXPECT_EQ(ranges[1].nLast, 7);
    EXPECT_EQ(ranges[2].nLast, INT_MAX);
}

CPrintDialogRequest Pages(const char* text)
{
    CPrintDialogRequest answer;
    answer.dwFlags = PD_PAGENUMS;
    answer.strPageRanges = text;
    answer.nFromPage = 1;
    answer.nToPage = 1;
    return answer;
}

TEST(TessPrintDlg, StaysOpenUntilTheListPasses)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    ui.QueuePrint(Pages("0"));
    ui.QueuePrint(Pages(" 2-4 "));
    CTessPrintDlg dlg(FALSE, PD_PAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE);
    dlg.SetPageRange("1-9");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPageRange(), CString("2-4"));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, TessPageListMessage(Check::InvalidRange));
    EXPECT_EQ(ui.PrintRequests().size(), 2u);

    // Cancel prints nothing; choosing all pages keeps the list given beforehand.
    ui.Clear();
    ui.QueuePrintCancel();
    CTessPrintDlg cancelled(FALSE, PD_PAGENUMS);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    CPrintDialogRequest all;
    all.dwFlags = PD_ALLPAGES;
    ui.QueuePrint(all);
    CTessPrintDlg whole(FALSE, PD_PAGENUMS);
    whole.SetPageRange("1-12");
    EXPECT_EQ(whole.DoModal(), IDOK);
    EXPECT_EQ(whole.GetPageRange(), CString("1-12"));
    EXPECT_TRUE(ui.Messages().empty());

    // A page past the end is refused by name, not left out; a range running past the end is cut.
    ui.Clear();
    ui.QueuePrint(Pages("9,50,2"));
    ui.QueuePrint(Pages("13-14,60,1"));
    ui.QueuePrint(Pages("8-20"));
    CTessPrintDlg past(FALSE, PD_PAGENUMS);
    past.m_nDocumentPages = 12;
    EXPECT_EQ(past.DoModal(), IDOK);
    EXPECT_EQ(past.GetPageRange(), CString("8-20"));
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].text, CString("Page 50 is past the end of this document, which has 12 pages."));
    EXPECT_EQ(ui.Messages()[1].text, CString("Pages 13-14, 60 are past the end of this document, which has 12 pages."));
}

TEST(PrintDuplexOperationDlg, RadioIndexInAndOut)
{
    struct Case
    {
        int preset;
        int click;
        int want;
    } cases[] = {{1, IDC_TESS_DUPLEX_BACKS, 2}, {0, -1, 0}, {-1, IDC_TESS_DUPLEX_FRONTS, 1}};
    for (const Case& c : cases)
    {
        CPrintDuplexOperationDlg dlg;
        EXPECT_EQ(dlg.m_nDuplexMode, -1);
        dlg.m_nDuplexMode = c.preset;
        QTimer::singleShot(0, [&]() {
            CDialog* d = CDialog::GetRunningModal();
            ASSERT_NE(d, nullptr);
            if (c.preset >= 0)
            {
                const int shown = c.preset == 0 ? IDC_TESS_DUPLEX_NONE
                                  : c.preset == 1 ? IDC_TESS_DUPLEX_FRONTS
                                                  : IDC_TESS_DUPLEX_BACKS;
                EXPECT_EQ(dynamic_cast<CButton*>(d->GetDlgItem(shown))->GetCheck(), 1);
            }
            if (c.click > 0)
            {
                for (int id : {IDC_TESS_DUPLEX_NONE, IDC_TESS_DUPLEX_FRONTS, IDC_TESS_DUPLEX_BACKS})
                    dynamic_cast<CButton*>(d->GetDlgItem(id))->SetCheck(id == c.click);
            }
            d->OnOK();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nDuplexMode, c.want);
    }
}

}  // namespace
