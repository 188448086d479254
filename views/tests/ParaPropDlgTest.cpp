// The paragraph style dialogs offscreen, on a transcript with the built-in styles: the units
// shown, the hanging indent, "Defa&ult All", the picker's refusals and its Escape.
#include "ViewFixture.h"
#include "styledlg/ParaPropDlg.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

namespace {

// Queues steps for the dialog that is modal when the event loop next runs, so it must be called
// just before the call that opens the dialog. The steps are copied because the parameter is gone
// by then. Nothing here closes the dialog: the steps must do so, or DoModal does not return.
void Drive(std::function<void(CDialog*)> steps)
{
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

short StyleID(CTranscriptDoc& doc, const char* name)
{
    const short id = doc.GetParaPropID(name);
    EXPECT_GE(id, 0) << name;
    return id;
}

TEST(ParaPropUnits, HundredthsTwipsAndTabTexts)
{
    struct Case
    {
        int hundredths;
        // One hundredth of an inch is 14.4 twips, so 1 gives 14, and negative values keep their
        // sign.
        int twips;
    } toTwips[] = {{50, 720}, {1, 14}, {0, 0}, {-25, -360}, {100, 1440}};
    for (const Case& c : toTwips)
        EXPECT_EQ(TessHundredthsToTwips(c.hundredths), c.twips) << c.hundredths;
    struct Back
    {
        int twips;
        // Rounds to the nearest hundredth: 7 / 14.4 is 0.49 and gives 0, 8 / 14.4 is 0.56 and
        // gives 1. So 14 twips, which is what 1 hundredth is stored as, shows as 1 again.
        int hundredths;
    } toHundredths[] = {{14, 1}, {720, 50}, {7, 0}, {8, 1}, {-360, -25}};
    for (const Back& c : toHundredths)
        EXPECT_EQ(TessTwipsToHundredths(c.twips), c.hundredths) << c.twips;
    // Positions below ten inches are padded with a space to the width of two-digit ones.
    EXPECT_EQ(TessTabText(720), CString(" 0.50\""));
    EXPECT_EQ(TessTabText(1800), CString(" 1.25\""));
    EXPECT_EQ(TessParseTabText(" 1.25\""), 125);
    // Parsing gives hundredths, and the zero after the point counts: 12.05 is 1205, not 125.
    EXPECT_EQ(TessParseTabText("12.05\""), 1205);
    // The name is matched with its exact case.
    EXPECT_TRUE(TessIsBuiltInStyleName("Colloquy"));
    EXPECT_FALSE(TessIsBuiltInStyleName("colloquy"));
}

TEST(ParaPropDlg, ShowsHundredthsAndStoresTwipsWithHangingIndent)
{
    CViewDoc doc;
    CTessParaProp prop;
    prop.SetName("Mine");
    prop.SetLeftMargin(14);
    // A negative indent is shown as a positive number with the hanging flag set: -720 twips
    // appears as 50 and 1.
    prop.SetFirstLineIndent(-720);
    prop.SetStyleChangeText("Q.");
    CParaPropDlg dlg(prop, &doc);
    Drive([&](CDialog* d) {
        auto* p = static_cast<CParaPropDlg*>(d);
        p->UpdateData(TRUE);  // what the controls show
        EXPECT_EQ(p->m_nLeftMargin, 1);
        EXPECT_EQ(p->m_nIndent, 50);
        EXPECT_EQ(p->m_bHangingIndent, 1);
        p->OnBnClickedButtonBold();
        EXPECT_EQ(p->m_strStyleChangeText, CString("{B}Q.{B}"));
        // The button toggles: the first click wraps the text in {B} marks, the second takes them
        // off again.
        p->OnBnClickedButtonBold();
        EXPECT_EQ(p->m_strStyleChangeText, CString("Q."));
        p->m_nLeftMargin = 50;
        p->m_nIndent = 25;
        // The field is not the stored number: 1 here is saved as a spacing of 2.
        p->m_nSpacing = 1;
        p->m_nTabPos = 50;
        p->UpdateData(FALSE);
        p->OnBtnAddTab();
        p->m_nTabPos = 50;  // already there: no second stop
        p->UpdateData(FALSE);
        p->OnBtnAddTab();
        EXPECT_EQ(p->m_lstTabs.GetCount(), 1);
        CString text;
        p->m_lstTabs.GetText(0, text);
        EXPECT_EQ(text, CString(" 0.50\""));
        p->OnOk();
    });
    // The dialog writes its result into the caller's prop, so the checks below read prop once OK
    // has returned.
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(prop.GetLeftMargin(), 720);
    EXPECT_EQ(prop.GetFirstLineIndent(), -360);
    EXPECT_EQ(prop.GetSpacing(), 2);
    ASSERT_EQ(prop.GetNumTabs(), 1);
    EXPECT_EQ(prop.GetTab(0), 720);
    EXPECT_EQ(prop.GetStyleChangeText(1), CString("Q."));
}

TEST(ParaPropDlg, DefaultAllRewritesEveryOtherStyle)
{
    CViewDoc doc;
    CScriptedUI ui;
    CUIScope scope(&ui);
    const short def = StyleID(doc, "Default");
    const short colloquy = StyleID(doc, "Colloquy");
    CTessParaProp before = doc.GetParaProp(def);
    // A working copy of Default, name included, is what makes the button offer "Default All";
    // before stays untouched for the comparison at the end.
    CTessParaProp prop = before;
    CParaPropDlg dlg(prop, &doc);
    CString caption;
    Drive([&](CDialog* d) {
        auto* p = static_cast<CParaPropDlg*>(d);
        // The caption is fetched while the dialog is running, because its controls exist only
        // then.
        p->m_btnDefault.GetWindowText(caption);
        p->UpdateData(TRUE);
        p->m_nIndent = 50;
        p->m_bHangingIndent = 1;
        p->m_nTabPos = 100;
        p->UpdateData(FALSE);
        p->OnBtnAddTab();
        ui.QueueAnswer(IDNO);  // declined: nothing changes
        p->OnButtonDefault();
        EXPECT_NE(doc.GetParaProp(colloquy).GetFirstLineIndent(), -720);
        ui.QueueAnswer(IDYES);
        p->OnButtonDefault();
        // Cancelling shows that the other styles were rewritten at the confirmed click, without
        // waiting for OK.
        d->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(caption, CString("Defa&ult All"));
    for (short i = 0; i < doc.GetNumParaProps(); ++i)
    {
        const CTessParaProp p = doc.GetParaProp(i);
        if (i == def)
        {
            EXPECT_TRUE(p.IsSameNoName(before));  // saved only by OK
            continue;
        }
        if (p.GetJustify() != CTessParaProp::JustifyCenter)
        {
            EXPECT_EQ(p.GetFirstLineIndent(), -720) << p.GetName();
        }
        ASSERT_EQ(p.GetNumTabs(), 1) << p.GetName();
        EXPECT_EQ(p.GetTab(0), 1440) << p.GetName();
    }
}

TEST(PickParaPropDlg, RefusesBuiltInDeleteAndEscapeClosesManageMode)
{
    CViewDoc doc;
    CScriptedUI ui;
    CUIScope scope(&ui);
    SetViewPages(doc, {{""}});
    CTessParaProp mine;
    mine.SetName("Mine");
    const short mineID = doc.AddParaProp(mine);
    // Puts the only line into the style about to be deleted, so the deletion has to find it
    // another one.
    doc.SetParagraphStyle(CDocPosition(0, 0, 0), mineID, false);
    ASSERT_TRUE(doc.IsEmpty());
    const int count = doc.GetNumParaProps();

    // With 1 as the last argument the picker manages styles instead of choosing one: OK reads
    // "&Close" and Cancel is hidden.
    CPickParaPropDlg dlg(&doc, nullptr, 1);
    dlg.SetParaPropNum(StyleID(doc, "Colloquy"));
    CString ok;
    BOOL cancelVisible = TRUE;
    Drive([&](CDialog* d) {
        auto* p = static_cast<CPickParaPropDlg*>(d);
        p->m_btnOK.GetWindowText(ok);
        cancelVisible = p->m_btnCancel.IsWindowVisible();
        p->OnBtnDeleteParaprop();
        EXPECT_EQ(ui.LastMessage(), CString("You can only delete user defined styles."));
        EXPECT_EQ(doc.GetNumParaProps(), count);
        // The new style's ID is also its row in the list.
        p->m_lstStyles.SetCurSel(mineID);
        p->OnBtnDeleteParaprop();
        EXPECT_EQ(doc.GetNumParaProps(), count - 1);
        EXPECT_EQ(p->m_lstStyles.GetCount(), count - 1);
        MSG msg{};
        msg.message = 0x0100;  // key down
        // 27 is the Escape key. TRUE means the message was consumed, and handling it is what ends
        // the modal loop here, with IDCANCEL although no Cancel button is visible.
        msg.wParam = 27;
        EXPECT_TRUE(p->PreTranslateMessage(&msg));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(ok, CString("&Close"));
    EXPECT_FALSE(cancelVisible);
    EXPECT_EQ(doc.GetParaPropID("Mine"), -1);
    CDocPosition first(0, 0, 0);
    EXPECT_EQ(doc.GetLineParaPropID(first), 2);  // the line fell back to style 2
}

TEST(PickParaPropDlg, EditThenCancelStillReportsAMajorChangeAndPickReturnsTheName)
{
    CViewDoc doc;
    const short colloquy = StyleID(doc, "Colloquy");
    CPickParaPropDlg dlg(&doc, nullptr, 1);
    dlg.SetParaPropNum(colloquy);
    Drive([&](CDialog* d) {
        auto* p = static_cast<CPickParaPropDlg*>(d);
        // Queued before the edit click, because that click blocks in the inner dialog's own modal
        // loop; the inner steps then find that dialog as the running one.
        Drive([](CDialog* inner) {
            auto* e = static_cast<CParaPropDlg*>(inner);
            e->UpdateData(TRUE);
            e->m_nLeftMargin = 100;
            e->UpdateData(FALSE);
            e->OnOk();
        });
        p->OnBtnEditParaprop();
        // The edit was stored when the inner dialog was accepted, so cancelling the picker neither
        // undoes it nor clears the major change flag.
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(dlg.GetMajorChange());
    EXPECT_EQ(doc.GetParaProp(colloquy).GetLeftMargin(), 1440);

    CPickParaPropDlg pick(&doc);
    pick.SetParaPropNum(999);  // out of range: style 2
    Drive([](CDialog* d) { d->OnOK(); });
    ASSERT_EQ(pick.DoModal(), IDOK);
    EXPECT_EQ(pick.m_strStyle, doc.GetParaProp(2).GetName());
    // Choosing a style without editing any is no major change.
    EXPECT_FALSE(pick.GetMajorChange());
}

}  // namespace
