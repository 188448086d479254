/*
 * Exercises the widgets directly and, for the dialogs, by working their controls as a user would.
 * A modal call blocks, so Drive() queues the steps first and they run from inside the dialog's own
 * event loop; results are gathered in locals and checked once the call returns. Tests that use the
 * application profile go through Profile(), which names it first. Because that store is shared by
 * the whole process, such tests write the values they depend on or use a section of their own.
 */
#include "widgets/AutoCompleteOptions.h"
#include "widgets/ColorButton.h"
#include "widgets/DetailsFileDialog.h"
#include "widgets/SpecialChars.h"

#include "afx/inifile.h"
#include "afx/profile.h"
#include "tess_test.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The profile of this test program: a key of the throwaway registry.
CAppProfile* Profile()
{
    static const bool once = [] {
        AfxGetAppProfile()->SetAppName("Widget Tests");
        AfxGetAppProfile()->SetRegistryKey("Veltrane");
        return true;
    }();
    (void)once;
    return AfxGetAppProfile();
}

// Must be called before the modal call it serves: the zero timer cannot fire until an event loop
// runs, and that is the loop of the dialog. The steps are copied into the timer, but locals they
// capture by reference have to outlive the modal call.
void Drive(std::function<void(CDialog*)> steps)
{
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

// The cast gives null both for a missing id and for a control of another kind. The ASSERT returns
// from Click only, so the caller's steps go on after a failure.
void Click(CDialog* dlg, int id)
{
    auto* b = dynamic_cast<CButton*>(dlg->GetDlgItem(id));
    ASSERT_NE(b, nullptr) << id;
    b->Click();
}

CListBox* List(CDialog* dlg, int id)
{
    return dynamic_cast<CListBox*>(dlg->GetDlgItem(id));
}

std::vector<CString> Items(const CAutoCompleteOptions& o)
{
    std::vector<CString> v;
    for (int i = 0; i < o.GetNumItems(); ++i)
        v.push_back(o.GetItem(i));
    return v;
}

}  // namespace

// ---- auto-complete options -------------------------------------------------------------------

TEST(AutoCompleteOptions, NewObjectAndHistoryEditing)
{
    CAutoCompleteOptions o;
    EXPECT_EQ(o.GetEnabled(), 0);
    EXPECT_EQ(o.GetLoadHistory(), 0);
    EXPECT_EQ(o.GetNumChars(), 4);
    EXPECT_EQ(o.GetNumItems(), 0);
    EXPECT_THROW(o.GetItem(0), CInvalidArgException);

    for (const char* w : {"a", "b", "dup", "c", "d", "dup"})
        o.AddItem(w);
    // Whatever copies of "dup" the list holds, InsertItem leaves one and puts it at the front:
    // five words remain.
    o.InsertItem("dup");
    EXPECT_EQ(Items(o), (std::vector<CString>{"dup", "a", "b", "c", "d"}));
    o.InsertItem("");
    EXPECT_EQ(o.GetNumItems(), 5);
    o.InsertItem("Dup");  // exact comparison: a different word
    EXPECT_EQ(o.FindItem("Dup"), 0);
    EXPECT_EQ(o.FindItem("dup"), 1);
    EXPECT_EQ(o.FindItem("zzz"), -1);
    EXPECT_THROW(o.GetItem(6), CInvalidArgException);
    EXPECT_THROW(o.GetItem(-1), CInvalidArgException);
    CStringArray more;
    more.Add("x");
    more.Add("x");
    // Unlike InsertItem, appending keeps duplicates: 6 items and two times "x" make 8.
    o.AppendItems(more);
    EXPECT_EQ(o.GetNumItems(), 8);
    o.ClearItems();
    EXPECT_EQ(o.GetNumItems(), 0);
}

TEST(AutoCompleteOptions, ReadIniDefaultsFollowAutoComplete)
{
    const std::string dir = tesstest::NewDir("ac");
    const std::string ini = dir + "/History.ini";
    // No Load History value is given, so it is expected to take the value of Auto Complete: 1
    // here, 0 in the second half. Num Chars falls back to 4.
    tesstest::WriteFile(ini, "[Words]\r\nAuto Complete=1\r\n");
    CAutoCompleteOptions o;
    o.Read(ini.c_str(), "Words");
    EXPECT_EQ(o.GetEnabled(), 1);
    EXPECT_EQ(o.GetLoadHistory(), 1);
    EXPECT_EQ(o.GetNumChars(), 4);
    EXPECT_EQ(o.GetNumItems(), 0);

    // Items: empty ones are skipped, duplicates stay, each read up to 255 characters.
    const std::string longWord(300, 'w');
    // Count=5 with entry 1 empty leaves four items, and the later ones move up: list index 2 is
    // entry 3 of the file.
    tesstest::WriteFile(ini, "[Words]\r\nAuto Complete=0\r\nNum Chars=2\r\nCount=5\r\n0=one\r\n1=\r\n2=two\r\n3=one\r\n4=" +
                                 longWord + "\r\n");
    o.Read(ini.c_str(), "Words");
    EXPECT_EQ(o.GetEnabled(), 0);
    EXPECT_EQ(o.GetLoadHistory(), 0);
    EXPECT_EQ(o.GetNumChars(), 2);
    ASSERT_EQ(o.GetNumItems(), 4);
    EXPECT_EQ(Items(o)[0], CString("one"));
    EXPECT_EQ(Items(o)[2], CString("one"));
    EXPECT_EQ(Items(o)[3].GetLength(), 255);
}

TEST(AutoCompleteOptions, SaveWritesTheSectionWithAtMostFiftyItems)
{
    const std::string dir = tesstest::NewDir("ac");
    const std::string ini = dir + "/History.ini";

    CAutoCompleteOptions none;
    EXPECT_EQ(none.Save(), 0);  // no file or section yet
    EXPECT_TRUE(tesstest::ReadFile(ini).empty());

    CAutoCompleteOptions o;
    // Read is also what tells the object its file and section, which Save uses; the file need not
    // exist yet.
    o.Read(ini.c_str(), "Add Entry");
    o.SetEnabled(1);
    o.SetLoadHistory(1);
    o.SetNumChars(3);
    for (int i = 0; i < 60; ++i)
        o.AddItem(CString(("word" + std::to_string(i)).c_str()));
    EXPECT_EQ(o.Save(), 1);

    // Compared byte for byte, so the order counts too: the items come first, then Count and the
    // settings.
    std::string expected = "[Add Entry]\r\n";
    for (int i = 0; i < 50; ++i)
        expected += std::to_string(i) + "=word" + std::to_string(i) + "\r\n";
    expected += "Count=50\r\nLoad History=1\r\nAuto Complete=1\r\nNum Chars=3\r\n";
    EXPECT_EQ(tesstest::ReadFile(ini), expected);

    // Other values of the section stay.
    tesstest::WriteFile(ini, "[Add Entry]\r\nKeep=me\r\nCount=9\r\n");
    CAutoCompleteOptions p;
    // Count=9 promises entries the section lacks; they yield no items, so one added word makes the
    // saved Count 1.
    p.Read(ini.c_str(), "Add Entry");
    p.AddItem("only");
    ASSERT_EQ(p.Save(), 1);
    EXPECT_EQ(AfxGetPrivateProfileString("Add Entry", "Keep", "", ini.c_str()), CString("me"));
    EXPECT_EQ(GetPrivateProfileInt("Add Entry", "Count", -1, ini.c_str()), 1u);
}

TEST(AutoCompleteOptions, ProfileFormSkipsEmptyAndDuplicateItems)
{
    Profile();
    CAutoCompleteOptions fresh;
    // A section with nothing stored turns both switches on, while a newly built object has them
    // off.
    fresh.ReadRegistry("AutoCompleteFresh");
    EXPECT_EQ(fresh.GetEnabled(), 1);
    EXPECT_EQ(fresh.GetLoadHistory(), 1);
    EXPECT_EQ(fresh.GetNumChars(), 4);

    CAutoCompleteOptions unnamed;
    EXPECT_EQ(unnamed.SaveRegistry(), 0);

    CAppProfile* profile = Profile();
    // Of the four entries the empty one and the second "alpha" are dropped, leaving two. The ini
    // form, by contrast, keeps duplicates.
    profile->WriteProfileInt("AutoCompleteTest", "Count", 4);
    profile->WriteProfileString("AutoCompleteTest", "0", "alpha");
    profile->WriteProfileString("AutoCompleteTest", "1", "");
    profile->WriteProfileString("AutoCompleteTest", "2", "alpha");
    profile->WriteProfileString("AutoCompleteTest", "3", "beta");
    profile->WriteProfileInt("AutoCompleteTest", "Auto Complete", 0);
    CAutoCompleteOptions o;
    o.ReadRegistry("AutoCompleteTest");
    EXPECT_EQ(o.GetEnabled(), 0);
    EXPECT_EQ(o.GetLoadHistory(), 0);
    EXPECT_EQ(Items(o), (std::vector<CString>{"alpha", "beta"}));

    o.InsertItem("gamma");
    o.SetNumChars(6);
    ASSERT_EQ(o.SaveRegistry(), 1);
    EXPECT_EQ(profile->GetProfileInt("AutoCompleteTest", "Count", -1), 3u);
    EXPECT_EQ(profile->GetProfileInt("AutoCompleteTest", "Num Chars", -1), 6u);
    EXPECT_EQ(profile->GetProfileString("AutoCompleteTest", "0", ""), CString("gamma"));
    CAutoCompleteOptions again;
    again.ReadRegistry("AutoCompleteTest");
    EXPECT_EQ(Items(again), (std::vector<CString>{"gamma", "alpha", "beta"}));
}

TEST(AutoCompleteDialog, EditsTheHistoryAndRefusesANumberOutOfRange)
{
    // The scope puts the scripted UI in place for the length of the test, so the message box of
    // the refused OK is recorded in it and can be checked afterwards.
    CScriptedUI ui;
    CUIScope scope(&ui);
    CAutoCompleteOptions o;
    o.AddItem("first");
    o.AddItem("second");
    o.SetEnabled(1);
    std::vector<CString> shown;
    Drive([&](CDialog* d) {
        CListBox* list = List(d, IDC_AC_LIST);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i) {
            CString s;
            list->GetText(i, s);
            shown.push_back(s);
        }
        EXPECT_TRUE(d->GetDlgItem(IDC_AC_NUM_CHARS)->IsWindowVisible());
        d->SetDlgItemText(IDC_AC_WORD, "newest");
        Click(d, IDC_AC_ADD);
        CString word;
        d->GetDlgItemText(IDC_AC_WORD, word);
        EXPECT_TRUE(word.IsEmpty());
        Click(d, IDC_AC_ADD);  // empty word: nothing added
        EXPECT_EQ(list->GetCount(), 3);
        // The new word went to the front, so the list is "newest", "first", "second"; deleting
        // index 1 moves "second" from 2 to 1.
        list->SetCurSel(1);  // "first"
        Click(d, IDC_AC_DELETE);
        EXPECT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetCurSel(), 1);  // "second" now stands there
        // One above the limit: OK is refused and the dialog stays open. The limit itself, 10, is
        // then accepted.
        d->SetDlgItemText(IDC_AC_NUM_CHARS, "11");
        Click(d, IDOK);
        EXPECT_TRUE(d->IsWindowVisible());
        d->SetDlgItemText(IDC_AC_NUM_CHARS, "10");
        d->CheckDlgButton(IDC_AC_LOAD_HISTORY, BST_CHECKED);
        Click(d, IDOK);
    });
    EXPECT_EQ(o.DoModalDialog(FALSE), IDOK);
    EXPECT_EQ(shown, (std::vector<CString>{"first", "second"}));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, CString("Please enter an integer between 0 and 10."));
    EXPECT_EQ(Items(o), (std::vector<CString>{"newest", "second"}));
    EXPECT_EQ(o.GetNumChars(), 10);
    EXPECT_EQ(o.GetLoadHistory(), 1);
    EXPECT_EQ(o.GetEnabled(), 1);
}

TEST(AutoCompleteDialog, CancelKeepsEverythingEvenAfterARefusedOk)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CAutoCompleteOptions o;
    o.AddItem("kept");
    Drive([&](CDialog* d) {
        d->SetDlgItemText(IDC_AC_WORD, "dropped");
        Click(d, IDC_AC_ADD);
        d->SetDlgItemText(IDC_AC_NUM_CHARS, "99");
        // Refused because of the 99, so the dialog is still there for Cancel. Had this OK already
        // copied the list into the object, "dropped" would show up in the check below.
        Click(d, IDOK);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(o.DoModalDialog(FALSE), IDCANCEL);
    EXPECT_EQ(Items(o), (std::vector<CString>{"kept"}));
    EXPECT_EQ(o.GetNumChars(), 4);
}

TEST(AutoCompleteDialog, HideSettingsLeavesOnlyTheHistoryPart)
{
    CAutoCompleteOptions o;
    struct Seen { int id; bool visible; };
    std::vector<Seen> seen;
    Drive([&](CDialog* d) {
        // The order of these ids matches expected[] below, which is compared by index.
        for (int id : {IDC_AC_LOAD_HISTORY, IDC_AC_ENABLE, IDC_AC_AFTER_LABEL, IDC_AC_NUM_CHARS, IDC_AC_CHARS_LABEL,
                       IDC_AC_WORD, IDC_AC_ADD, IDC_AC_DELETE, IDC_AC_LIST})
            seen.push_back({id, d->GetDlgItem(id)->IsWindowVisible() != FALSE});
        Click(d, IDCANCEL);
    });
    o.DoModalDialog(TRUE);
    ASSERT_EQ(seen.size(), 9u);
    const bool expected[] = {true, false, false, false, false, true, true, true, true};
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].visible, expected[i]) << seen[i].id;
}

// ---- special characters ------------------------------------------------------------------------

TEST(SpecialChars, ListsNinetyFiveCharactersAndRemembersTheChoice)
{
    CAppProfile* profile = Profile();
    // Sets the stored index, so the first dialog opens on entry 0 whatever an earlier run or test
    // left there.
    profile->WriteProfileInt("GeneralOptions", "Last Special Char", 0);

    int count = 0, firstSel = -1;
    CString first, last;
    Drive([&](CDialog* d) {
        CListBox* list = List(d, IDC_SPECIAL_CHARS_LIST);
        count = list->GetCount();
        firstSel = list->GetCurSel();
        list->GetText(0, first);
        list->GetText(count - 1, last);
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(CKRSpecialChars::GetSpecialChar().IsEmpty());
    // From 0xA1 to 0xFF inclusive is 255 - 161 + 1 = 95 characters.
    EXPECT_EQ(count, 95);
    EXPECT_EQ(firstSel, 0);
    EXPECT_EQ(first, CString("\xA1"));
    EXPECT_EQ(last, CString("\xFF"));
    EXPECT_EQ(profile->GetProfileInt("GeneralOptions", "Last Special Char", -1), 0u);

    CString picked;
    Drive([&](CDialog* d) {
        CListBox* list = List(d, IDC_SPECIAL_CHARS_LIST);
        list->SetCurSel(72);
        list->GetText(72, picked);
        Click(d, IDOK);
    });
    const CString chosen = CKRSpecialChars::GetSpecialChar();
    EXPECT_EQ(chosen.GetLength(), 1);
    EXPECT_EQ(chosen, picked);
    EXPECT_EQ(profile->GetProfileInt("GeneralOptions", "Last Special Char", -1), 72u);

    int again = -1;
    Drive([&](CDialog* d) {
        again = List(d, IDC_SPECIAL_CHARS_LIST)->GetCurSel();
        Click(d, IDCANCEL);
    });
    CKRSpecialChars::GetSpecialChar();
    EXPECT_EQ(again, 72);
}

// ---- colour button -------------------------------------------------------------------------------

TEST(ColorButton, FillsWithItsColourAndFramesWhenFocused)
{
    CDialog host;
    ASSERT_TRUE(host.Create(0));
    CColorButton button;
    ASSERT_TRUE(button.Create("", BS_OWNERDRAW | WS_VISIBLE, CRect(0, 0, 20, 12), &host, 700));
    button.m_color = RGB(0, 128, 0);

    for (const bool focused : {false, true}) {
        QImage img(20, 12, QImage::Format_RGB32);
        // White is neither the button's colour nor the frame's, so a pixel left unpainted fails
        // the checks.
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read. The button lets go of
            // it first, so it is not left with a pointer to a destroyed painter.
            QPainter painter(&img);
            button.AfxSetPaintPainter(&painter);
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_BUTTON;
            dis.CtlID = 700;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = focused ? ODS_FOCUS : 0;
            dis.rcItem = CRect(0, 0, 20, 12);
            button.DrawItem(&dis);
            button.AfxSetPaintPainter(nullptr);
        }
        // The centre keeps the fill in both states; (0, 0) and (19, 11) are opposite corners of
        // the 20 by 12 area, where the focus frame shows in black.
        EXPECT_EQ(img.pixel(10, 6), qRgb(0, 128, 0));
        EXPECT_EQ(img.pixel(0, 0), focused ? qRgb(0, 0, 0) : qRgb(0, 128, 0)) << focused;
        EXPECT_EQ(img.pixel(19, 11), focused ? qRgb(0, 0, 0) : qRgb(0, 128, 0)) << focused;
    }

    // Painted by the window itself, through the owner.
    const QImage grabbed = button.GetWidget()->grab().toImage();
    EXPECT_EQ(grabbed.pixel(10, 6), qRgb(0, 128, 0));

    CColorButton unset;
    EXPECT_EQ(unset.m_color, COLORBUTTON_UNSET);
    host.DestroyWindow();
}

// ---- details file dialog ----------------------------------------------------------------------------

namespace {

// Keeps the file choice open, as a user looking at it would, until stop() says so (or a
// generous limit passes).
class CSlowUI : public CScriptedUI
{
public:
    BOOL FileDialog(const CFileDialogRequest& request, CFileDialogResult& result) override
    {
        QElapsedTimer t;
        t.start();
        // Pumping events here lets the dialog's retry timer fire while the choice is pending;
        // slices of at most 10 ms let stop() be asked often.
        while (t.elapsed() < 20000 && !stop())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return CScriptedUI::FileDialog(request, result);
    }
    // By default this waits out the whole limit, so a test sets its own condition before DoModal.
    std::function<bool()> stop = [] { return false; };
};

// Replaces both ways of switching the view with counters that fail a set number of times: failOld
// = 2 makes calls 1 and 2 return 0 and call 3 return 1.
class CProbeDetails : public CDetailsFileDialog
{
public:
    CProbeDetails() : CDetailsFileDialog(TRUE) {}
    int failNew = 0;
    int failOld = 0;
    int newCalls = 0;
    int oldCalls = 0;
    bool succeeded = false;

protected:
    int NewSetListView(UINT nViewMode) override
    {
        EXPECT_EQ(nViewMode, 4u);
        ++newCalls;
        if (newCalls <= failNew)
            return 0;
        succeeded = true;
        return 1;
    }
    int OldSetListView(LISTVIEWCMD cmd) override
    {
        EXPECT_EQ(cmd, 0x702C);
        ++oldCalls;
        if (oldCalls <= failOld)
            return 0;
        succeeded = true;
        return 1;
    }
};

}  // namespace

TEST(DetailsFileDialog, RetriesEveryHundredMillisecondsUntilOneWaySucceeds)
{
    CSlowUI ui;
    CUIScope scope(&ui);
    ui.QueueFile("/tmp/chosen.dct");
    CProbeDetails dlg;
    // 100 is more than the tries made here, so the newer way keeps failing and success has to come
    // from the older one.
    dlg.failNew = 100;
    dlg.failOld = 2;
    int callsAtSuccess = -1;
    QElapsedTimer sinceSuccess;
    // The first call that sees the success notes the count and starts the clock. The clock is read
    // only once callsAtSuccess is set, since && stops before it otherwise.
    ui.stop = [&]() {
        if (dlg.succeeded && callsAtSuccess < 0) {
            callsAtSuccess = dlg.newCalls;
            sinceSuccess.start();
        }
        // Several more timer periods after the success, to see that no retry follows.
        return callsAtSuccess >= 0 && sinceSuccess.elapsed() > 400;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString("/tmp/chosen.dct"));
    EXPECT_EQ(dlg.oldCalls, 3);        // the older way succeeded on its third try
    EXPECT_EQ(dlg.newCalls, 3);        // each try asked the newer way first
    EXPECT_EQ(callsAtSuccess, 3);      // and nothing ran after the success
    EXPECT_EQ(dlg.GetTimerID(), 0u);

    CProbeDetails quick;
    ui.QueueFile("/tmp/other.dct");
    // Replaced because the first condition watches dlg. Here the newer way succeeds at once, so
    // the older one is not asked.
    ui.stop = [&]() { return quick.succeeded; };
    EXPECT_EQ(quick.DoModal(), IDOK);
    EXPECT_EQ(quick.newCalls, 1);
    EXPECT_EQ(quick.oldCalls, 0);
}
