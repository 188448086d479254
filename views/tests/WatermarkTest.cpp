// The user watermark: settings read and saved, the dialog and its schematic page, and what a
// printed sheet carries (font height, grey, place) on a recording printer context.
#include "TranscriptView.h"
#include "print/Watermark.h"
#include "print/WatermarkDlg.h"

#include "ViewFixture.h"
#include "afx/profile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>

namespace {

void ClearWatermarkProfile()
{
    CAppProfile* p = AfxGetAppProfile();
    p->SetAppName("Pageloom Tests");
    p->SetRegistryKey("Veltrane");
    for (const char* key : {"Print User Watermark", "Text", "Size", "Shade", "Orientation"})
        p->WriteProfileString("User Watermark", key, nullptr);
}


}  // namespace

TEST(Watermark, DialogShowsDefaultsFollowsTypingAndSavesOnOK)
{
    ClearWatermarkProfile();
    CViewDoc doc;
    CTestView view(&doc);
    EXPECT_EQ(view.m_bPrintWatermark, 0);
    CString size, shade, orientation;
    CString shownBeforeTyping, shownAfterTyping;
    int shownFlag = -1;
    QTimer::singleShot(0, [&]() {
        auto* dlg = dynamic_cast<CWatermarkDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        dlg->m_cbSize.GetLBText(dlg->m_cbSize.GetCurSel(), size);
        dlg->m_cbShade.GetLBText(dlg->m_cbShade.GetCurSel(), shade);
        dlg->m_cbOrientation.GetLBText(dlg->m_cbOrientation.GetCurSel(), orientation);
        EXPECT_EQ(dlg->m_cbSize.GetCount(), 5);
        EXPECT_EQ(dlg->m_cbOrientation.GetCount(), 4);
        shownBeforeTyping = dlg->m_wndPreview.m_strWatermark;
        // Typing shows at once; the page shows the text though printing is switched off.
        dlg->m_edtText.SetWindowText("DRAFT");
        shownAfterTyping = dlg->m_wndPreview.m_strWatermark;
        shownFlag = dlg->m_wndPreview.m_bShowWatermark;
        // The user picks " Very Light".
        auto* box = qobject_cast<QComboBox*>(dlg->m_cbShade.GetWidget());
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(4);
        emit box->activated(4);
        EXPECT_EQ(dlg->m_wndPreview.m_nWatermarkShade, 4);
        dynamic_cast<CButton*>(dlg->GetDlgItem(IDC_TESS_WM_PRINT))->SetCheck(1);
        dlg->OnOK();
    });
    view.OnFileWatermark();
    EXPECT_EQ(size, CString(" Medium"));
    EXPECT_EQ(shade, CString(" Medium"));
    EXPECT_EQ(orientation, CString(" Diagonal"));
    EXPECT_EQ(shownBeforeTyping, CString(""));
    EXPECT_EQ(shownAfterTyping, CString("DRAFT"));
    EXPECT_EQ(shownFlag, 1);
    EXPECT_EQ(view.m_bPrintWatermark, 1);
    EXPECT_EQ(view.m_strWatermarkText, CString("DRAFT"));
    EXPECT_EQ(view.m_nWatermarkShade, 4);
    // Saved at once: a new view reads the settings back.
    CTestView next(&doc);
    EXPECT_EQ(next.m_bPrintWatermark, 1);
    EXPECT_EQ(next.m_strWatermarkText, CString("DRAFT"));
    EXPECT_EQ(next.m_nWatermarkShade, 4);
    EXPECT_EQ(next.m_nWatermarkOrientation, 3);

    // Cancel changes nothing.
    QTimer::singleShot(0, [&]() {
        auto* dlg = dynamic_cast<CWatermarkDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        dlg->m_edtText.SetWindowText("OTHER");
        dlg->OnCancel();
    });
    next.OnFileWatermark();
    EXPECT_EQ(next.m_strWatermarkText, CString("DRAFT"));
    ClearWatermarkProfile();
}

TEST(Watermark, PrintedSheetCarriesTheTextInItsGrey)
{
    ClearWatermarkProfile();
    CViewDoc doc;
    CTestView view(&doc);
    // 600 dpi Letter with a quarter inch unprintable: 8 x 10.5 inches printable.
    CRecordingDC dc(600, CSize(4800, 6300));
    view.OnPrepareDC(&dc);
    // Nothing without the settings, and nothing for an empty text.
    view.PrintWatermark(&dc, &dc);
    view.m_bPrintWatermark = 1;
    view.PrintWatermark(&dc, &dc);
    EXPECT_TRUE(dc.TextOps().empty());

    struct Case
    {
        int shade, size, orientation;
        COLORREF grey;
        LONG height;
    } cases[] = {
        {0, 4, 0, RGB(64, 64, 64), 0},  // 2880 would run off the sheet: made smaller
        {4, 0, 2, RGB(192, 192, 192), 576},
        {2, 2, 3, RGB(128, 128, 128), 1728},
    };
    view.m_strWatermarkText = "CONFIDENTIAL";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        dc.Clear();
        view.m_nWatermarkShade = c.shade;
        view.m_nWatermarkSize = c.size;
        view.m_nWatermarkOrientation = c.orientation;
        CFont font;
        ASSERT_TRUE(view.CreateUserWatermarkFont(&dc, font));
        CFont* old = dc.SelectObject(&font);
        if (c.height > 0)
        {
            EXPECT_EQ(font.GetLogFontRef().lfHeight, c.height);
        }
        else
        {
            // Across the sheet with a twentieth of it to spare on each side, and not much less.
            EXPECT_LT(font.GetLogFontRef().lfHeight, 2880);
            const LONG w = dc.GetTextExtent(view.m_strWatermarkText).cx;
            EXPECT_LE(w, 11520 * 9 / 10);
            EXPECT_GT(w, 11520 * 8 / 10);
        }
        const CRect want = TessWatermarkRect(c.orientation, CRect(0, 0, 11520, -15120),
                                             dc.GetTextExtent(view.m_strWatermarkText));
        EXPECT_EQ(view.GetUserWatermarkRect(&dc, &dc), want);
        dc.SelectObject(old);
        view.PrintWatermark(&dc, &dc);
        const auto texts = dc.TextOps();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, CString("CONFIDENTIAL"));
        EXPECT_EQ(texts[0].textColor, c.grey);
        EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));  // restored
    }
}
