// The search and input dialogs on the offscreen platform: their range checks, OK in Find in
// Context, the results window's context pane and position, the special-character key, the time
// picker and the print status box.
#include "SearchDlgs.h"
#include "afx/profile.h"
#include "afx/registry.h"
#include "afx/ui_service.h"
#include "modal_driver.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <string>

using namespace wren;

namespace {

// m_scope is declared after m_ui because it takes its address; members are destroyed in reverse
// order, so the scope ends while m_ui still exists. Messages the dialogs show can then be read
// back from m_ui.
class SearchDlgsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A null key removes the whole section, so a pane state or window position saved by one
        // test cannot reach the next.
        for (const char* section : {"Context", "Result Dialog"})
            m_profile.WriteProfileString(section, nullptr, nullptr);
    }
    CAppProfile& m_profile = *AfxGetAppProfile();
    CScriptedUI m_ui;
    CUIScope m_scope{&m_ui};
};

// Runs dlg; fill types the value; says whether OK closed it and which message was shown.
template <class T>
std::pair<bool, CString> TryOK(T& dlg, int nID, const std::string& value, CScriptedUI& ui)
{
    bool closed = false;
    const size_t before = ui.Messages().size();
    // The handler is registered first because DoModal does not return until the dialog closes.
    OnModal<T>([&](T& d) {
        Type(d, nID, value.c_str());
        d.OnOK();
        // A dialog that refused its value is still running and visible here. It must be ended by
        // hand, or DoModal would not return.
        closed = CDialog::GetRunningModal() != &d || d.GetSafeHwnd() == nullptr || !d.GetWidget()->isVisible();
        if (!closed)
            d.EndDialog(IDCANCEL);
    });
    const INT_PTR result = dlg.DoModal();
    // The result of DoModal has the last word: a refused dialog was ended with IDCANCEL, so only
    // an accepted one gives IDOK.
    closed = result == IDOK;
    // Only a message added during this run counts; with none added the text is empty, and back()
    // is not called on an empty list.
    return {closed, ui.Messages().size() > before ? ui.Messages().back().text : CString()};
}

TEST_F(SearchDlgsTest, RangeChecks)
{
    // The dialogs differ in type, so each row hides its own behind a std::function and builds it
    // when run. The rows sit on both sides of each upper limit: 20 and 21 lines, 99 and 100 lines,
    // 40 and 41 characters. The Find in Context rows fill both words, leaving the number of lines
    // as the one thing under test.
    struct Case
    {
        std::function<std::pair<bool, CString>()> run;
        bool accepted;
        const char* message;
    } cases[] = {
        {[&] { CFindTextDlg d(0); return TryOK(d, IDC_FIND_CONTEXT_LINES, "20", m_ui); }, true, ""},
        {[&] { CFindTextDlg d(0); return TryOK(d, IDC_FIND_CONTEXT_LINES, "21", m_ui); }, false,
         "Please enter an integer between 0 and 20."},
        {[&] { CFindTextDlg d(0); return TryOK(d, IDC_FIND_CONTEXT_LINES, "-1", m_ui); }, false,
         "Please enter an integer between 0 and 20."},
        {[&] { CBooleanFindDlg d; d.m_strPrimary = "a"; d.m_strContext = "b"; return TryOK(d, IDC_BOOL_LINES, "99", m_ui); },
         true, ""},
        {[&] { CBooleanFindDlg d; d.m_strPrimary = "a"; d.m_strContext = "b"; return TryOK(d, IDC_BOOL_LINES, "100", m_ui); },
         false, "Please enter an integer between 0 and 99."},
        {[&] { CInputDlg d; return TryOK(d, IDC_INPUT_TEXT, std::string(40, 'x'), m_ui); }, true, ""},
        {[&] { CInputDlg d; return TryOK(d, IDC_INPUT_TEXT, std::string(41, 'x'), m_ui); }, false,
         "Please enter no more than 40 characters."},
    };
    // The rows have no names, so the index tells which one failed.
    int i = 0;
    for (const Case& c : cases) {
        const auto [accepted, message] = c.run();
        EXPECT_EQ(accepted, c.accepted) << i;
        EXPECT_EQ(message, CString(c.message)) << i;
        ++i;
    }
}

TEST_F(SearchDlgsTest, FindInContextEnablesOKWhileBothWordsAreGiven)
{
    // The same dialog goes through the rows in order, each retyping both boxes. The row with both
    // words must stay last, since OK is pressed on what it leaves behind.
    struct Case
    {
        const char* primary;
        const char* context;
        bool enabled;
    } cases[] = {{"", "", false}, {"cat", "", false}, {"", "dog", false}, {"cat", "dog", true}};
    std::vector<bool> seen;
    bool atStart = true;
    OnModal<CBooleanFindDlg>([&](CBooleanFindDlg& d) {
        // Read before anything is typed, to check the state the dialog opens with.
        atStart = d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
        for (const Case& c : cases) {
            Type(d, IDC_BOOL_PRIMARY, c.primary);
            Type(d, IDC_BOOL_CONTEXT, c.context);
            seen.push_back(d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE);
        }
        d.OnOK();
    });
    CBooleanFindDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(atStart);
    // If the handler did not run, seen is empty; stopping here keeps the loop below within both
    // arrays.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], cases[i].enabled) << cases[i].primary << "/" << cases[i].context;
    EXPECT_EQ(dlg.m_strPrimary, CString("cat"));
    EXPECT_EQ(dlg.m_strContext, CString("dog"));
}

TEST_F(SearchDlgsTest, ResultsContextPaneWidthAndPositionAreKept)
{
    int widthAtStart = 0, toggled = 0, back = 0;
    CString label;
    OnModal<CKRFindResultDlg>([&](CKRFindResultDlg& d) {
        CRect rc;
        d.GetWindowRect(&rc);
        widthAtStart = rc.Width();
        // The section was cleared, so the window opens wide and this one toggle makes it narrow
        // and stores Show as 0.
        d.OnToggleContext();
        d.GetWindowRect(&rc);
        toggled = rc.Width();
        d.GetDlgItem(IDC_RESULT_TOGGLE)->GetWindowText(label);
        d.GetWindowRect(&rc);
        // Only the corner moves, to (40, 50); the size is passed on unchanged, so the narrow width
        // survives the move.
        d.MoveWindow(CRect(40, 50, 40 + rc.Width(), 50 + rc.Height()));
        QApplication::processEvents();
        // The handler is called directly, so the stored position does not hang on the platform
        // sending a move event.
        d.OnMove(40, 50);
        d.EndDialog(IDCANCEL);
    });
    CKRFindResultDlg first;
    first.DoModal();
    EXPECT_GT(widthAtStart, CKRFindResultDlg::kNarrowWidth);
    EXPECT_EQ(toggled, CKRFindResultDlg::kNarrowWidth);
    EXPECT_EQ(label, CString("Show C&ontext >>"));
    // The default is the opposite of the expected value, so a missing entry fails the check.
    EXPECT_EQ(m_profile.GetProfileInt("Context", "Show", 1), 0u);

    // Reopened: narrow, where it was left; the toggle widens it to 467.
    CRect reopened;
    // The second window is a new object and shares no members with the first; the width and
    // position it opens with must have been stored outside it.
    OnModal<CKRFindResultDlg>([&](CKRFindResultDlg& d) {
        d.GetWindowRect(&reopened);
        d.OnToggleContext();
        CRect rc;
        d.GetWindowRect(&rc);
        back = rc.Width();
        d.GetDlgItem(IDC_RESULT_TOGGLE)->GetWindowText(label);
        d.EndDialog(IDCANCEL);
    });
    CKRFindResultDlg second;
    second.DoModal();
    EXPECT_EQ(reopened.Width(), CKRFindResultDlg::kNarrowWidth);
    // Where it was left, give or take the window frame the platform adds around it.
    EXPECT_NEAR(reopened.left, 40, 4);
    EXPECT_NEAR(reopened.top, 50, 4);
    // The default of -1 lies outside the accepted 36 to 44, so an entry that was not written fails
    // too.
    EXPECT_NEAR(static_cast<int>(m_profile.GetProfileInt("Result Dialog", "x", -1)), 40, 4);
    EXPECT_EQ(back, CKRFindResultDlg::kWideWidth);
    EXPECT_EQ(label, CString("<< Hide C&ontext"));
    EXPECT_EQ(m_profile.GetProfileInt("Context", "Show", 0), 1u);
}

// Answers the request for a special character with a fixed string, so the key can be tested
// without a second dialog opening.
class SpecialFindDlg : public CFindTextDlg
{
public:
    SpecialFindDlg() : CFindTextDlg(1) {}
    CString m_strChoice;

protected:
    CString ChooseSpecialChar() override { return m_strChoice; }
};

TEST_F(SearchDlgsTest, CtrlSInsertsTheSpecialCharacterAtTheCaret)
{
    // With "abcd" and the caret at 2, one character goes in and the caret moves to 3. With 1 to 3
    // selected, "bc" gives way to it and the caret ends at 2. The literals are split after \xA7
    // because c and d are hex digits and would be read as part of the escape.
    struct Case
    {
        const char* choice;
        int selStart, selEnd;
        const char* want;
        int caret;
    } cases[] = {
        {"\xA7", 2, 2, "ab\xA7" "cd", 3},  // inserted, nothing removed
        {"\xA7", 1, 3, "a\xA7" "d", 2},    // replaces the selection
        {"", 2, 2, "abcd", 2},             // cancelled: nothing
    };
    for (const Case& c : cases) {
        CString text;
        int caret = -1, end = -1;
        OnModal<SpecialFindDlg>([&](SpecialFindDlg& d) {
            d.m_strChoice = c.choice;
            auto* edit = static_cast<CEdit*>(d.GetDlgItem(IDC_FIND_TEXT));
            edit->SetWindowText("abcd");
            edit->SetSel(c.selStart, c.selEnd);
            QWidget* w = edit->GetWidget();
            // Ctrl+S carries the control character 0x13 as its text, and the expected strings show
            // that it must not end up in the box. sendEvent delivers at once, so the result can be
            // read straight after the release.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13");
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier, "\x13");
            QApplication::sendEvent(w, &release);
            edit->GetWindowText(text);
            edit->GetSel(caret, end);
            d.EndDialog(IDCANCEL);
        });
        SpecialFindDlg dlg;
        dlg.DoModal();
        EXPECT_EQ(text, CString(c.want)) << c.want;
        EXPECT_EQ(caret, c.caret) << c.want;
    }
}

TEST_F(SearchDlgsTest, FindTimeCarriesItsTimeThroughThePicker)
{
    const CTime32 when(2026, 3, 14, 15, 9, 26);
    CTime32 shown;
    OnModal<CFindTimeDlg>([&](CFindTimeDlg& d) {
        SYSTEMTIME st{};
        d.m_picker.GetTime(&st);
        // Rebuilt as one time value, so a single comparison covers the date and the time of day.
        shown = CTime32(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
        // Just the hour and minute change: 15:09:26 becomes 09:05:26, and the seconds must come
        // back untouched.
        st.wHour = 9;
        st.wMinute = 5;
        d.m_picker.SetTime(&st);
        d.OnOK();
    });
    CFindTimeDlg dlg;
    dlg.m_time = when;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown.GetTime(), when.GetTime());
    EXPECT_EQ(dlg.m_time.GetHour(), 9);
    EXPECT_EQ(dlg.m_time.GetMinute(), 5);
    EXPECT_EQ(dlg.m_time.GetSecond(), 26);
}

TEST_F(SearchDlgsTest, PrintStatusCancelAsksTheOwnerToStop)
{
    // The dialog gets a pointer to this int and sets it to 1 on Cancel, so it has to outlive the
    // dialog.
    int cancel = 0;
    OnModal<CPrintStatusDlg>([&](CPrintStatusDlg& d) {
        d.SetStatus("Printing page");
        d.SetCount("3");
        d.OnCancel();
    });
    CPrintStatusDlg dlg;
    dlg.SetOwner(&cancel);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(cancel, 1);
}

}  // namespace
