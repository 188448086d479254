// The multi-style "Format Paragraph" dialog offscreen on a transcript with the built-in styles:
// switching styles, applying, new and renamed styles, deleting, the tab list and "Defa&ult".
#include "ViewFixture.h"
#include "styledlg/MultiParaPropDlg.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <vector>

namespace {

// A view that keeps the hints its document sends.
class CHintView : public CView
{
public:
    // CView declares OnDraw as pure virtual, so the class needs an empty body before it can be
    // instantiated.
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(lHint); }
    std::vector<LPARAM> hints;
};

// Members are destroyed in reverse order, so scope goes before the ui it points to. The view is
// attached only between SetUp and TearDown, which takes it off the document before either is
// destroyed.
struct MultiDlg : ::testing::Test
{
    CViewDoc doc;
    CScriptedUI ui;
    CUIScope scope{&ui};
    CHintView view;
    void SetUp() override { doc.AddView(&view); }
    void TearDown() override { doc.RemoveView(&view); }
    // ASSERT_ macros cannot be used in a function that returns a value, so an unknown name is
    // reported here and the test carries on with the negative ID.
    short ID(const char* name)
    {
        const short id = doc.GetParaPropID(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // Runs the dialog with the steps and cancels it afterwards (unless a step closed it).
    INT_PTR Run(CMultiParaPropDlg& dlg, std::function<void(CMultiParaPropDlg&)> steps)
    {
        // DoModal blocks, so the steps are queued first and run once its event loop turns. The
        // function object is copied into the timer's lambda; dlg may be captured by reference
        // because it outlives DoModal.
        QTimer::singleShot(0, [&dlg, steps] {
            steps(dlg);
            // After a step has closed the dialog there is no window left, and the result that step
            // gave must stand.
            if (dlg.GetSafeHwnd())
                dlg.EndDialog(IDCANCEL);
        });
        return dlg.DoModal();
    }
    // Selecting an entry from code sends no selection-change notification, so the handler is
    // called by hand. The style ID serves directly as the list index, which holds only while the
    // list keeps the order of the document's style table.
    static void Select(CMultiParaPropDlg& d, short id)
    {
        d.m_lstStyles.SetCurSel(id);
        d.OnLbnSelChangeListParaProps();
    }
};

TEST_F(MultiDlg, SwitchingDropsUnsavedFieldsAndApplyStoresTwipsWithOneHint)
{
    const short question = ID("Question"), colloquy = ID("Colloquy");
    const CTessParaProp before = doc.GetParaProp(question);
    CMultiParaPropDlg dlg(&doc, question);
    Run(dlg, [&](CMultiParaPropDlg& d) {
        EXPECT_EQ(d.m_strName, CString("Question"));
        EXPECT_EQ(d.m_lstStyles.GetCurSel(), question);
        // Changing a member leaves the control as it was until UpdateData(FALSE) copies it there,
        // which is how these steps imitate typing.
        d.m_nLeftMargin = 75;
        d.UpdateData(FALSE);
        Select(d, colloquy);  // the typed margin of Question is dropped
        EXPECT_EQ(d.m_nCurStyle, colloquy);
        EXPECT_EQ(d.m_strName, CString("Colloquy"));
        EXPECT_TRUE(view.hints.empty());
        // Reads all controls into the members first, so that the UpdateData(FALSE) below writes
        // back current values beside the three changed ones.
        d.UpdateData(TRUE);
        d.m_nLeftMargin = 50;
        d.m_nIndent = 25;
        d.m_bHangingIndent = 1;
        d.UpdateData(FALSE);
        d.OnBnClickedButtonApply();
        EXPECT_EQ(view.hints, (std::vector<LPARAM>{TESS_HINT_PARA_PROP_CHANGED}));
        d.OnBnClickedButtonApply();  // nothing changed: no further hint
        EXPECT_EQ(view.hints.size(), 1u);
    });
    EXPECT_TRUE(doc.GetParaProp(question).IsSameNoName(before));
    // The fields hold hundredths of an inch and the style holds twips: 50 x 1440 / 100 = 720. The
    // hanging indent of 25 becomes 360 twips and is stored negative.
    EXPECT_EQ(doc.GetParaProp(colloquy).GetLeftMargin(), 720);
    EXPECT_EQ(doc.GetParaProp(colloquy).GetFirstLineIndent(), -360);
}

TEST_F(MultiDlg, NewStyleIsAUserCopyThatCanBeRenamedButNotToATakenName)
{
    const short question = ID("Question");
    const int count = doc.GetNumParaProps();
    CMultiParaPropDlg dlg(&doc, question);
    // Starts as TRUE so that the check after the dialog fails if the steps never ran.
    BOOL deleteEnabledForBuiltIn = TRUE;
    Run(dlg, [&](CMultiParaPropDlg& d) {
        deleteEnabledForBuiltIn = d.m_btnDeleteStyle.IsWindowEnabled();
        d.OnBnClickedBtnAddParaProp();
        d.OnBnClickedBtnAddParaProp();  // the same style again, not a second one
        EXPECT_EQ(doc.GetNumParaProps(), count + 1);
        const short added = ID("New Paragraph Style");
        EXPECT_EQ(d.m_nCurStyle, added);
        EXPECT_EQ(d.m_lstStyles.GetCurSel(), added);
        EXPECT_TRUE(doc.GetParaProp(added).IsUserDefined());
        EXPECT_EQ(doc.GetParaProp(added).GetFirstLineIndent(), doc.GetParaProp(question).GetFirstLineIndent());

        d.UpdateData(TRUE);
        // Differs from the built-in "Colloquy" only in case, so the refusal shows that the clash
        // check ignores case.
        d.m_strName = "colloquy";
        d.UpdateData(FALSE);
        d.OnOK();  // refused: the dialog stays open
        EXPECT_EQ(ui.LastMessage(), CString("A style with that name already exists."));
        EXPECT_TRUE(d.GetSafeHwnd() != nullptr);
        d.m_strName = "Witness Intro";
        d.UpdateData(FALSE);
        d.OnOK();
    });
    EXPECT_FALSE(deleteEnabledForBuiltIn);
    const short renamed = doc.GetParaPropID("Witness Intro");
    ASSERT_GE(renamed, 0);
    // The rename changes the added style in place: the old name is gone and the table is still
    // just one entry longer than at the start.
    EXPECT_EQ(doc.GetParaPropID("New Paragraph Style"), -1);
    EXPECT_EQ(doc.GetNumParaProps(), count + 1);
}

TEST_F(MultiDlg, DeletingTheFirstLinesStyleFallsBackToStyleTwoAndTheNextEntryBecomesCurrent)
{
    // A single page with one empty line still counts as an empty document, yet gives the test a
    // line that can carry a style.
    SetViewPages(doc, {{""}});
    CTessParaProp a, b;
    a.SetName("Mine A");
    a.SetUserDefined(1);
    b.SetName("Mine B");
    b.SetUserDefined(1);
    // B is added right after A, so deleting A moves B down into A's ID. A line that refers to B
    // has to be renumbered with it, or it would point past its style.
    const short idA = doc.AddParaProp(a);
    const short idB = doc.AddParaProp(b);
    ASSERT_TRUE(doc.IsEmpty());
    CDocPosition first(0, 0, 0);
    doc.SetParagraphStyle(first, idB, false);
    CMultiParaPropDlg dlg(&doc, idA);
    Run(dlg, [&](CMultiParaPropDlg& d) {
        EXPECT_TRUE(d.m_btnDeleteStyle.IsWindowEnabled());
        d.OnBnClickedDeleteParaProp();  // A goes; the line keeps B, one place lower
        EXPECT_EQ(doc.GetLineParaPropID(first), idA);
        EXPECT_EQ(doc.GetParaProp(idA).GetName(), CString("Mine B"));
        EXPECT_EQ(d.m_nCurStyle, idA);
        EXPECT_EQ(d.m_strName, CString("Mine B"));
        d.OnBnClickedDeleteParaProp();  // B goes: the line falls back to style 2
        EXPECT_EQ(doc.GetLineParaPropID(first), 2);
        // The list must shrink together with the style table, because list positions are used as
        // style IDs.
        EXPECT_EQ(d.m_lstStyles.GetCount(), doc.GetNumParaProps());
    });
    EXPECT_EQ(doc.GetParaPropID("Mine A"), -1);
    EXPECT_EQ(doc.GetParaPropID("Mine B"), -1);
}

TEST_F(MultiDlg, TabListTakesEachStopOnceAndApplyReplacesTheStops)
{
    const short question = ID("Question");
    CMultiParaPropDlg dlg(&doc, question);
    Run(dlg, [&](CMultiParaPropDlg& d) {
        const int had = d.m_lstTabs.GetCount();
        // The third value repeats the first, so three clicks add two entries. The repeat comes
        // last, which shows that the position field returns to 0 even when no stop is added.
        for (int h : {150, 50, 150})
        {
            d.m_nTabPos = h;
            d.UpdateData(FALSE);
            d.OnBnClickedBtnAddTab();
        }
        EXPECT_EQ(d.m_lstTabs.GetCount(), had + 2);
        EXPECT_EQ(d.m_nTabPos, 0);
        CString text;
        d.m_lstTabs.GetText(0, text);
        // The leading space keeps text order in step with numeric order: without it "10.00" would
        // sort before "2.00".
        EXPECT_EQ(text, CString(" 0.50\""));  // sorted as text
        d.m_lstTabs.SetCurSel(0);
        d.OnBnClickedBtnDeleteTab();
        EXPECT_EQ(d.m_lstTabs.GetCurSel(), 0);  // the entry now at that place
        d.OnOK();
    });
    const CTessParaProp p = doc.GetParaProp(question);
    std::vector<int> stops;
    for (int i = 0; i < p.GetNumTabs(); ++i)
        stops.push_back(p.GetTab(i));
    // 1.50 inches is 2160 twips and was kept; 0.50 inches is 720 twips and was deleted from the
    // list before OK stored the stops.
    EXPECT_NE(std::find(stops.begin(), stops.end(), 2160), stops.end());
    EXPECT_EQ(std::find(stops.begin(), stops.end(), 720), stops.end());
}

TEST_F(MultiDlg, DefaultFillsFromDefaultAndDefaultAllRewritesEveryOtherStyle)
{
    const short def = ID("Default"), colloquy = ID("Colloquy"), question = ID("Question");
    CTessParaProp d0 = doc.GetParaProp(def);
    // Set in the document before the dialog opens, so that 1440 twips must show up as 100
    // hundredths when Question takes its fields from Default.
    d0.SetLeftMargin(1440);
    doc.SetParaProp(def, d0);
    // Spacing and punctuation are noted because rewriting all styles must leave these two alone.
    const int spacingBefore = doc.GetParaProp(colloquy).GetSpacing();
    const CString punctBefore = doc.GetParaProp(colloquy).GetDefaultPunctText();
    CMultiParaPropDlg dlg(&doc, question);
    Run(dlg, [&](CMultiParaPropDlg& d) {
        d.OnBnClickedButtonDefault();  // fields from Default, name kept
        EXPECT_EQ(d.m_nLeftMargin, 100);
        EXPECT_EQ(d.m_strName, CString("Question"));

        // With Default itself selected the same button works the other way: after a confirmation
        // it copies the fields on screen into the other styles.
        Select(d, def);
        d.UpdateData(TRUE);
        d.m_nIndent = 50;
        d.m_bHangingIndent = 1;
        // Emptied so that exactly one stop, 100 hundredths or 1440 twips, is there to be copied.
        d.m_lstTabs.ResetContent();
        d.m_nTabPos = 100;
        d.UpdateData(FALSE);
        d.OnBnClickedBtnAddTab();
        // The answer has to be queued before the click, since the question is asked and answered
        // inside the handler.
        ui.QueueAnswer(IDNO);
        d.OnBnClickedButtonDefault();
        EXPECT_EQ(ui.LastMessage(),
                  CString("This will change values for all other paragraph types.\nDo you want to continue?"));
        // -720 is the hanging indent of 50 hundredths typed above; it must not reach another style
        // after a "No".
        EXPECT_NE(doc.GetParaProp(colloquy).GetFirstLineIndent(), -720);
        ui.QueueAnswer(IDYES);
        d.OnBnClickedButtonDefault();
    });
    for (short i = 0; i < doc.GetNumParaProps(); ++i)
    {
        const CTessParaProp p = doc.GetParaProp(i);
        if (i == def)
        {
            EXPECT_EQ(p.GetLeftMargin(), 1440);
            // Run cancels the dialog, so the indent typed for Default is lost, while its margin of
            // 1440 was already in the document.
            EXPECT_NE(p.GetFirstLineIndent(), -720);  // saved only by Apply or OK
            continue;
        }
        // The indent is not checked for centred styles; their margin and tab stop are checked like
        // the others'.
        if (p.GetJustify() != CTessParaProp::JustifyCenter) {
            EXPECT_EQ(p.GetFirstLineIndent(), -720) << p.GetName();
        }
        EXPECT_EQ(p.GetLeftMargin(), 1440) << p.GetName();
        ASSERT_EQ(p.GetNumTabs(), 1) << p.GetName();
        EXPECT_EQ(p.GetTab(0), 1440) << p.GetName();
    }
    EXPECT_EQ(doc.GetParaProp(colloquy).GetSpacing(), spacingBefore);
    EXPECT_EQ(doc.GetParaProp(colloquy).GetDefaultPunctText(), punctBefore);
}

}  // namespace
