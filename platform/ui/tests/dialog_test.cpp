/*
 * Exercises the dialog classes end to end: loading members into controls, validating and saving on
 * OK, cancelling, keyboard mnemonics, modeless use and the font dialog. One probe dialog, built
 * from a template registered under a numeric id, serves most tests. For a modal run, a test first
 * queues its steps with Drive and then calls DoModal, whose event loop runs them; the steps must
 * end by closing the dialog, or DoModal would not return. Message boxes go to a scripted UI
 * installed for the scope of the test, so their texts can be checked afterwards.
 */
#include "afxwin.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_PROBE = 60001;
constexpr int IDC_NAME = 1001;
constexpr int IDC_COUNT = 1002;
constexpr int IDC_RATE = 1003;
constexpr int IDC_FLAG = 1004;
// The three radio ids must stay consecutive and in this order, because GetCheckedRadioButton is
// given IDC_R0 and IDC_R2 as the ends of a range.
constexpr int IDC_R0 = 1005;
constexpr int IDC_R1 = 1006;
constexpr int IDC_R2 = 1007;
constexpr int IDC_OTHER = 1008;
constexpr int IDC_KIND = 1009;
constexpr int IDC_WORDS = 1010;
constexpr int IDC_ADD = 1011;
constexpr int IDC_SIZE = 1012;

// Being a namespace-scope object, this registers the template before any test runs. WS_GROUP on
// IDC_R0 opens the radio group and WS_GROUP on IDC_OTHER ends it, so the group holds exactly three
// buttons and its index runs from 0 to 2.
const CDialogTemplateRegistration g_probe(
    IDD_PROBE, CDialogTemplate("Probe", 200, 160)
                   .Edit(IDC_NAME, 5, 5, 80, 12)
                   .Edit(IDC_COUNT, 5, 20, 40, 12)
                   .Edit(IDC_RATE, 5, 35, 40, 12)
                   .CheckBox("&Flag", IDC_FLAG, 5, 50, 60, 10)
                   .RadioButton("Zero", IDC_R0, 5, 62, 40, 10, WS_GROUP)
                   .RadioButton("One", IDC_R1, 5, 74, 40, 10)
                   .RadioButton("Two", IDC_R2, 5, 86, 40, 10)
                   .CheckBox("Other", IDC_OTHER, 5, 98, 60, 10, WS_GROUP)
                   .ComboBox(IDC_KIND, 100, 5, 80, 60, CBS_DROPDOWNLIST)
                   .ListBox(IDC_WORDS, 100, 25, 80, 60, LBS_SORT)
                   .PushButton("&Add", IDC_ADD, 100, 90, 40, 14)
                   .Edit(IDC_SIZE, 5, 110, 40, 12)
                   .DefPushButton("OK", IDOK, 100, 140, 40, 14)
                   .PushButton("Cancel", IDCANCEL, 145, 140, 40, 14));

// Probe dialog with one member per kind of exchange. The starting values pass every check in
// DoDataExchange, so a test that changes a single field knows which check will refuse it.
class CProbeDlg : public CDialog
{
public:
    CProbeDlg() : CDialog(IDD_PROBE) {}
    CString m_name = "caf\xE9";
    int m_count = 3;
    double m_rate = 1.5;
    int m_flag = 1;
    int m_radio = 2;
    int m_kind = 1;
    // Must name the same entry as m_kind, since both are exchanged with one combo box: index 1 is
    // "beta".
    CString m_kindText = "beta";
    UINT m_size = 7;
    int adds = 0;
    int inits = 0;
    CListBox m_words;

    // The order around the base call matters. The combo needs its strings first, because the base
    // call runs the exchange that selects index 1. The list is filled afterwards, because m_words
    // is attached to its control only by DDX_Control in that same exchange.
    BOOL OnInitDialog() override
    {
        ++inits;
        auto* kind = static_cast<CComboBox*>(GetDlgItem(IDC_KIND));
        kind->AddString("alpha");
        kind->AddString("beta");
        kind->AddString("gamma");
        CDialog::OnInitDialog();
        m_words.AddString("pear");
        m_words.AddString("Apple");
        m_words.AddString("fig");
        return TRUE;
    }
    // Runs in both directions: members to controls at start, controls to members on OK. Each DDV
    // check directly follows the DDX line of its own field, and the first failure ends the pass,
    // so the order of lines decides which message appears when several fields are bad.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 0, 10);
        DDX_Text(pDX, IDC_RATE, m_rate);
        DDV_MinMaxDouble(pDX, m_rate, 0.5, 2.5);
        DDX_Check(pDX, IDC_FLAG, m_flag);
        // Only the first button of the group is named; the member is the zero-based position in
        // the group, so 2 stands for IDC_R2.
        DDX_Radio(pDX, IDC_R0, m_radio);
        DDX_CBIndex(pDX, IDC_KIND, m_kind);
        DDX_CBString(pDX, IDC_KIND, m_kindText);
        DDX_Control(pDX, IDC_WORDS, m_words);
        DDX_Text(pDX, IDC_SIZE, m_size);
    }
    void OnAdd() { ++adds; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeDlg, CDialog)
    ON_BN_CLICKED(IDC_ADD, &CProbeDlg::OnAdd)
END_MESSAGE_MAP()

// Runs steps inside the dialog's event loop once it is up.
void Drive(std::function<void(CDialog*)> steps)
{
    // The zero timer fires only once an event loop runs, so this is called before DoModal. The
    // steps are copied into the timer's lambda, but what they capture by reference must outlive
    // the modal loop; locals of the test do, as DoModal is called from the same function.
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

// The cast gives null for a missing id or a control that is not a button. ASSERT_NE then leaves
// only this helper, and the caller's steps carry on.
void Click(CDialog* dlg, int id)
{
    auto* b = dynamic_cast<CButton*>(dlg->GetDlgItem(id));
    ASSERT_NE(b, nullptr) << id;
    b->Click();
}

}  // namespace

TEST(Dialogs, InitialisationLoadsEveryExchange)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CProbeDlg dlg;
    CString name, count, rate;
    // The value -1 marks a result that was never read, so the checks below fail if the steps did
    // not run.
    int flag = -1, r0 = -1, r2 = -1, kindSel = -1, words = -1;
    CString firstWord;
    Drive([&](CDialog* d) {
        d->GetDlgItemText(IDC_NAME, name);
        d->GetDlgItemText(IDC_COUNT, count);
        d->GetDlgItemText(IDC_RATE, rate);
        flag = static_cast<int>(d->IsDlgButtonChecked(IDC_FLAG));
        r0 = static_cast<int>(d->IsDlgButtonChecked(IDC_R0));
        r2 = static_cast<int>(d->IsDlgButtonChecked(IDC_R2));
        kindSel = static_cast<CComboBox*>(d->GetDlgItem(IDC_KIND))->GetCurSel();
        auto* list = static_cast<CListBox*>(d->GetDlgItem(IDC_WORDS));
        words = list->GetCount();
        list->GetText(0, firstWord);
        // The edit shows the text through the code-page conversion.
        EXPECT_EQ(qobject_cast<QLineEdit*>(d->GetDlgItem(IDC_NAME)->GetWidget())->text(),
                  QString::fromUtf8("caf\xC3\xA9"));
        // Closes the dialog so that DoModal returns. Control values have to be read before this,
        // since the windows are gone afterwards.
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(name, CString("caf\xE9"));
    EXPECT_EQ(count, CString("3"));
    EXPECT_EQ(rate, CString("1.5"));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(r2, 1);
    EXPECT_EQ(kindSel, 1);
    EXPECT_EQ(words, 3);
    EXPECT_EQ(firstWord, CString("Apple"));  // sorted without case
    EXPECT_TRUE(ui.Messages().empty());
    // The C++ objects outlive their windows: after DoModal both the dialog and the attached list
    // box have no handle.
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.m_words.GetSafeHwnd(), nullptr);
}

TEST(Dialogs, RangeRefusalShowsTheFrameworkMessageAndKeepsTheDialogOpen)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CProbeDlg dlg;
    struct Step { const char* count; const char* rate; const char* name; const char* size; const char* message; };
    // Each row has one bad field and otherwise valid ones, so its message can come from one check
    // only. For example "11" parses as an integer but exceeds 10, while "4x" and the empty string
    // fail before the range is looked at.
    const Step refused[] = {
        {"11", "1", "a", "1", "Please enter an integer between 0 and 10."},
        {"-1", "1", "a", "1", "Please enter an integer between 0 and 10."},
        {"4x", "1", "a", "1", "Please enter an integer."},
        {"", "1", "a", "1", "Please enter an integer."},
        {"4", "abc", "a", "1", "Please enter a number."},
        {"4", "3", "a", "1", "Please enter a number between 0.5 and 2.5."},
        {"4", "1", "123456789", "1", "Please enter no more than 8 characters."},
        {"4", "1", "a", "-2", "Please enter a positive integer."},
    };
    std::vector<bool> stillOpen;
    Drive([&](CDialog* d) {
        for (const Step& s : refused) {
            d->SetDlgItemText(IDC_COUNT, s.count);
            d->SetDlgItemText(IDC_RATE, s.rate);
            d->SetDlgItemText(IDC_NAME, s.name);
            d->SetDlgItemText(IDC_SIZE, s.size);
            Click(d, IDOK);
            stillOpen.push_back(d->IsWindowVisible() != FALSE);
        }
        // Accepted values at the edges: 10 and 2.5 are the inclusive upper limits, 0 is allowed
        // for the unsigned field, and spaces around the number are ignored.
        d->SetDlgItemText(IDC_COUNT, " 10 ");
        d->SetDlgItemText(IDC_RATE, "2.5");
        d->SetDlgItemText(IDC_NAME, "word");
        d->SetDlgItemText(IDC_SIZE, "0");
        d->CheckDlgButton(IDC_FLAG, BST_UNCHECKED);
        Click(d, IDC_R0);
        static_cast<CComboBox*>(d->GetDlgItem(IDC_KIND))->SetCurSel(2);
        Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(stillOpen, std::vector<bool>(std::size(refused), true));
    const auto messages = ui.Messages();
    // Equal counts show that a refusal gives one message and that the final, accepted OK gives
    // none.
    ASSERT_EQ(messages.size(), std::size(refused));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].text, CString(refused[i].message)) << i;
        EXPECT_EQ(messages[i].type, MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(dlg.m_count, 10);
    EXPECT_DOUBLE_EQ(dlg.m_rate, 2.5);
    EXPECT_EQ(dlg.m_name, CString("word"));
    EXPECT_EQ(dlg.m_size, 0u);
    EXPECT_EQ(dlg.m_flag, 0);
    EXPECT_EQ(dlg.m_radio, 0);
    EXPECT_EQ(dlg.m_kind, 2);
    EXPECT_EQ(dlg.m_kindText, CString("gamma"));
}

TEST(Dialogs, ButtonsRouteByIdAndEscapeCancels)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CProbeDlg dlg;
    Drive([&](CDialog* d) {
        Click(d, IDC_ADD);
        Click(d, IDC_ADD);
        // Radio buttons of one group exclude each other; the next group is separate.
        Click(d, IDC_R1);
        EXPECT_EQ(d->GetCheckedRadioButton(IDC_R0, IDC_R2), IDC_R1);
        Click(d, IDC_OTHER);
        EXPECT_EQ(d->GetCheckedRadioButton(IDC_R0, IDC_R2), IDC_R1);
        static_cast<QDialog*>(d->GetWidget())->reject();  // what Escape does
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.adds, 2);
    EXPECT_EQ(dlg.m_radio, 2);  // cancelled: members untouched
}

TEST(Dialogs, ButtonMnemonicsActAtOnceSoThatTheNextKeySeesTheirResult)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CProbeDlg dlg;
    dlg.m_flag = 0;
    Drive([&](CDialog* d) {
        // sendEvent delivers straight to the receiver without the event queue, so a key's effect
        // must be complete when this returns. The receiver is looked up anew for each key, because
        // an earlier key may move the focus.
        auto key = [&](int k, Qt::KeyboardModifiers mods, const QString& text) {
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : d->GetWidget();
            QKeyEvent press(QEvent::KeyPress, k, mods, text);
            QApplication::sendEvent(to, &press);
            QKeyEvent release(QEvent::KeyRelease, k, mods, text);
            QApplication::sendEvent(to, &release);
        };
        // Lets activation and focus settle first, so that the keys reach a widget inside the
        // dialog.
        d->GetWidget()->activateWindow();
        QApplication::processEvents();
        // No event is processed between the keys, as when they come in one burst.
        key(Qt::Key_A, Qt::AltModifier, "a");
        EXPECT_EQ(dlg.adds, 1);
        key(Qt::Key_F, Qt::AltModifier, "f");
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_FLAG), 1u);
        // Return presses the default button, OK. The save reads the check box just switched on,
        // which is why m_flag goes from 0 to 1.
        key(Qt::Key_Return, Qt::NoModifier, "\r");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.adds, 1);
    EXPECT_EQ(dlg.m_flag, 1);
}

// Ending the dialog from within OnInitDialog still hands its code, 77, to DoModal, with no queued
// steps needed. An id with no registered template makes DoModal return -1.
TEST(Dialogs, EndDialogDuringInitialisationAndMissingTemplate)
{
    class CQuick : public CDialog
    {
    public:
        CQuick() : CDialog(IDD_PROBE) {}
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            EndDialog(77);
            return TRUE;
        }
    } quick;
    EXPECT_EQ(quick.DoModal(), 77);

    CDialog missing(59999);
    EXPECT_EQ(missing.DoModal(), -1);
}

// There is no modal loop here, so the test acts directly and SendMessage handles OK before it
// returns. A refused OK (12 is above 10) leaves the window showing; an accepted one saves and
// hides it, and the window itself lasts until DestroyWindow.
TEST(Dialogs, ModelessDialogLivesUntilDestroyed)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CProbeDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_PROBE));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_FALSE(dlg.IsModal());
    dlg.SetDlgItemText(IDC_COUNT, "12");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(ui.LastMessage(), CString("Please enter an integer between 0 and 10."));
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.SetDlgItemText(IDC_COUNT, "5");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.m_count, 5);
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

// The face box shows the installed substitute for the stored name, while the result keeps the
// stored name as long as the face is not changed. Sizes are in tenths of a point outside the
// dialog and whole points inside: 100 shows as "10", and typing "20" gives 200.
TEST(Dialogs, FontDialogShowsAStoredFaceAsItsTwinAndTheSampleFollows)
{
    CFont start;
    start.CreatePointFont(100, "Courier");
    LOGFONT lf{};
    start.GetLogFont(&lf);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_FORCEFONTEXIST | CF_INITTOLOGFONTSTRUCT);
    CString face, size;
    QFont first, changed;
    Drive([&](CDialog* d) {
        d->GetDlgItemText(AFX_IDC_FONT_FACE, face);
        d->GetDlgItemText(AFX_IDC_FONT_SIZE, size);
        QWidget* sample = d->GetDlgItem(AFX_IDC_FONT_SAMPLE)->GetWidget();
        first = sample->font();
        // As the user types and chooses (the program's own changes do not notify).
        qobject_cast<QComboBox*>(d->GetDlgItem(AFX_IDC_FONT_SIZE)->GetWidget())->setEditText("20");
        qobject_cast<QComboBox*>(d->GetDlgItem(AFX_IDC_FONT_STYLE)->GetWidget())->setCurrentIndex(2);
        // Read while the dialog is still open, to show that the sample follows the edits at once
        // and not only after OK.
        changed = sample->font();
        Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(face, AfxInstalledFontFace("Courier"));
    EXPECT_EQ(size, CString("10"));
    EXPECT_EQ(first.pixelSize(), -lf.lfHeight);
    EXPECT_GT(changed.pixelSize(), first.pixelSize());
    EXPECT_TRUE(changed.bold());
    // The twin kept: the stored name comes back.
    EXPECT_EQ(dlg.GetFaceName(), CString("Courier"));
    EXPECT_EQ(dlg.GetSize(), 200);
    EXPECT_TRUE(dlg.IsBold());
}
