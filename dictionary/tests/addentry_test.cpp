/*
 * Follows an added entry from the typed outline to the stored records: generating misstroke
 * variants, choosing among them in a list, deriving tagged forms, validating the fields and
 * keeping the history of translations. The small dialogs are tested alone first, then the Add
 * Entry dialog runs over a real dictionary. Scripts are queued before each modal call and run
 * inside its event loop, calling handlers directly where a user would click or leave a field. What
 * counts in the end is read back from the recordset or the history file after the dialog has
 * closed.
 */
#include "dict_fixture.h"

#include "WordhoardRes.h"
#include "afx/inifile.h"
#include "afx/ui_service.h"
#include "dialogs/AddEntryDlg.h"
#include "dialogs/AddEntryOptions.h"
#include "dialogs/EntriesList.h"
#include "dialogs/Misstrokes.h"
#include "dialogs/QuickEntryList.h"
#include "settings/TessalyData.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Must be called before the modal call it is meant for, as DoModal blocks and only its event loop
// lets the timer fire.
void Then(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

// Leads from a control id to the Qt widget, where focus, visibility and the enabled state can be
// checked. A missing dialog or control gives null.
QWidget* Item(CWnd* dlg, int id) {
    CWnd* p = dlg ? dlg->GetDlgItem(id) : nullptr;
    return p ? p->GetWidget() : nullptr;
}

// Both events are delivered before this returns, so a press that closes a dialog has taken effect
// by the next line.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Gathers the variants in the order the generator reports them, so that a test can pin the order
// as well as the set. Leaving out extend allows the outline to grow by further strokes.
std::vector<CString> Variants(const char* outline, std::vector<const char*> shadows, BOOL extend = TRUE) {
    CSteno s;
    // Each text becomes one stroke, empty ones included, because the position of a shadow decides
    // which stroke of the outline it changes.
    for (const char* t : shadows) s.Append(CStroke(CString(t), 0));
    std::vector<CString> out;
    wordhoard::GenerateMisstrokes(Steno(outline), s, 0, extend, [&](const CString& v) { out.push_back(v); });
    return out;
}

// A shadow key is added to a stroke that lacks it and taken out of one that has it. Two keys give
// three non-empty combinations: S on TK gives STK, S and K give ST, and K alone gives T.
TEST(Misstrokes, WalkOrderAndDroppedRepeats) {
    // S- added, then K- removed as well, then K- removed alone; ST reached again is dropped.
    EXPECT_EQ(Variants("TK", {"SK", "", "", "", "", "", "", ""}), (std::vector<CString>{"STK", "ST", "T"}));
    // A key of shadow 2 on a one-stroke outline makes a second stroke.
    EXPECT_EQ(Variants("KAT", {"", "-S"}), (std::vector<CString>{"KA-T/-S"}));
    // Without lengthening (the twin dialogs) shadows past the outline are ignored.
    EXPECT_TRUE(Variants("KAT", {"", "-S"}, FALSE).empty());
    // The same key in shadows 2 and 3 gives one text twice; the list keeps it once.
    CKREntriesList list;
    // Three combinations arise here. The key of shadow 3 alone gives "KAT/-S" again, since the
    // empty second stroke drops out.
    for (const CString& v : Variants("KAT", {"", "-S", "-S"})) list.Add(v);
    EXPECT_EQ(list.GetCount(), 2);  // "KAT/-S" and "KAT/-S/-S"
}

TEST(Misstrokes, SixteenKeysEachSetOnceSeventeenRefused) {
    // 16 keys: every non-empty subset once (65535 variants, all distinct here).
    std::size_t n = 0;
    CSteno shadows;
    // Sixteen keys in one stroke give 2^16 - 1 = 65535 combinations, the largest number of keys
    // this test sees accepted.
    shadows.Append(CStroke(CString("STKPWHRAO*EUFRPB"), 0));
    ASSERT_EQ(wordhoard::CountShadowKeys(Steno("TKOG"), shadows, TRUE), 16);
    EXPECT_TRUE(wordhoard::GenerateMisstrokes(Steno("TKOG"), shadows, 0, TRUE, [&](const CString&) { ++n; }));
    EXPECT_EQ(n, 65535u);
    // The extra stroke lies past the one-stroke outline but counts because lengthening is on,
    // which makes 17 keys. The refusal comes before the first variant, so the callback is never
    // reached.
    shadows.Append(CStroke(CString("-Z"), 0));
    n = 0;
    EXPECT_FALSE(wordhoard::GenerateMisstrokes(Steno("TKOG"), shadows, 0, TRUE, [&](const CString&) { ++n; }));
    EXPECT_EQ(n, 0u);
}

TEST(QuickEntryList, LetterKeysPickAndCancelLeavesMinusOne) {
    {
        CKRQuickEntryList dlg;
        Then([] {
            CDialog* running = CDialog::GetRunningModal();
            ASSERT_NE(running, nullptr);
            // With the focus on Cancel the letter goes to a button and not to the dialog, and it
            // must still be taken as a pick.
            Item(running, IDCANCEL)->setFocus();
            Key(Item(running, IDCANCEL), Qt::Key_Q);  // Q on Cancel still picks Question
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nQuickEntry, qeQuestion);
    }
    {
        CKRQuickEntryList dlg;
        Then([] { CDialog::GetRunningModal()->OnCancel(); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // -1 stands for no pick, the same value CodeOfKey gives for a letter without an entry.
        EXPECT_EQ(dlg.m_nQuickEntry, -1);
    }
    EXPECT_EQ(CKRQuickEntryList::CodeOfKey('B'), qeBold);
    EXPECT_EQ(CKRQuickEntryList::CodeOfKey('D'), -1);
}

TEST(EntriesList, SortedByLengthDeleteAndMoveTheSelection) {
    CKREntriesList list;
    // "KAT" is added twice and kept once, which leaves four lines. Shorter lines come first, and
    // here the two of equal length keep the order of adding, so "TKAT" stands before "SKAT".
    for (const char* line : {"STKAT", "TKAT", "KAT", "SKAT", "KAT"}) list.Add(line);
    Then([&] {
        CDialog* running = CDialog::GetRunningModal();
        ASSERT_NE(running, nullptr);
        auto* dlg = static_cast<CKREntriesList*>(running);
        ASSERT_EQ(dlg->m_List.GetCount(), 4);
        CString first;
        dlg->m_List.GetText(0, first);
        EXPECT_EQ(first, "KAT");
        // The first line is selected when the list opens, and the key steps below start from
        // there.
        EXPECT_EQ(dlg->m_List.GetSel(0), 1);
        Key(dlg->m_List.GetWidget(), Qt::Key_Down);  // moves the selection, not the line
        EXPECT_EQ(dlg->m_List.GetSel(1), 1);
        EXPECT_EQ(dlg->m_List.GetSel(0), 0);
        Key(dlg->m_List.GetWidget(), Qt::Key_D);  // deletes "TKAT"; "SKAT" takes its place
        ASSERT_EQ(dlg->m_List.GetCount(), 3);
        EXPECT_EQ(dlg->m_List.GetSel(1), 1);
        Key(dlg->m_List.GetWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(list.DoModal(), IDOK);
    CStringArray kept;
    // The entries can still be read after the dialog has closed, and deleted lines are missing
    // from them.
    list.GetEntries(kept);
    ASSERT_EQ(kept.GetSize(), 3);
    EXPECT_EQ(kept[0], "KAT");
    EXPECT_EQ(kept[1], "SKAT");
    EXPECT_EQ(kept[2], "STKAT");
}

// ---- the Add Entry dialog over a real dictionary ----

class AddEntryTest : public DictTest {
protected:
    void SetUp() override {
        DictTest::SetUp();
        CTessalyData data;
        data.SetDictionaryDir(m_dir.c_str());
        // Spell checking is off so that OnOK does not run into a spelling prompt, which this
        // fixture has no answers for.
        data.SetSpellCheckDictEntry(0);
        data.SetHistoryDictEntry(1);
        data.SetShadowDupDictEntry(2);
        data.SetStartingTextDictEntry(1);
    }
    // The history lies in the dictionary directory, which SetUp points to m_dir, so tests can
    // write the file beforehand and read it afterwards.
    std::string HistoryPath() const { return m_dir + "/History.ini"; }
    CScriptedUI ui;
    // Declared after ui, whose address it holds, so that it is destroyed first.
    CUIScope scope{&ui};
};

// The dialog as a test drives it: the outline typed and left, the translation set.
void Fill(CAddEntryDlg& dlg, const char* steno, const char* translation) {
    dlg.m_ctlSteno.SetSteno(steno);
    // Setting the outline from code moves no focus, so the handler for leaving the field is called
    // here to let the dialog react to the new outline.
    dlg.OnKillFocusChordpadCtrl();
    dlg.m_cbTranslation.SetWindowText(translation);
    dlg.UpdateData(TRUE);
}

TEST_F(AddEntryTest, FlagsAndTagsWriteTheirEntries) {
    auto& rs = Records();
    CAddEntryDlg dlg(true, nullptr, &rs);
    // Lives outside the script because the texts are compared after the dialog has closed.
    CString texts[CAddEntryDlg::tagCount];
    Then([&] {
        Fill(dlg, "TEFT", "test");
        dlg.CheckDlgButton(IDC_AE_DOUBLE_LAST, BST_CHECKED);
        dlg.CheckDlgButton(IDC_AE_OR_ENDING, BST_CHECKED);
        // CheckDlgButton only sets the box; calling the handler stands for the rest of a click.
        // The same pairing is used for the tag boxes below.
        dlg.OnFlagOrEnding();  // checks tag R
        EXPECT_TRUE(dlg.m_bTagR);
        EXPECT_FALSE(dlg.m_strTagR.IsEmpty());
        dlg.CheckDlgButton(IDC_AE_CHECK_S, BST_CHECKED);
        dlg.OnCheckTagS();
        dlg.CheckDlgButton(IDC_AE_CHECK_D, BST_CHECKED);
        dlg.OnCheckTagD();
        dlg.CheckDlgButton(IDC_AE_CHECK_GS, BST_CHECKED);
        dlg.OnCheckTagGS();
        EXPECT_TRUE(Item(&dlg, IDC_AE_EDIT_S)->isEnabled());
        EXPECT_FALSE(Item(&dlg, IDC_AE_EDIT_Z)->isEnabled());
        // The tag texts are copied while the dialog is open and before OnOK, so the records are
        // compared with what the form showed.
        for (int t = 0; t < CAddEntryDlg::tagCount; ++t) texts[t] = dlg.TagText(t);
        dlg.OnOK();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const unsigned short dl = CTranFlags::flagDoubleLast, ore = CTranFlags::flagOrEnding;
    const struct {
        const char* steno;
        CString text;
        unsigned short flags;
    } expected[] = {
        {"TEFT", "test", static_cast<unsigned short>(dl | ore)},  // main: both kept
        {"TEFTS", texts[CAddEntryDlg::tagS], ore},                // S: -T in the last stroke keeps OR
        {"TEFTD", texts[CAddEntryDlg::tagD], 0},                  // the other tags never have it
        {"TEFRT", texts[CAddEntryDlg::tagR], 0},
        {"TEFGTS", texts[CAddEntryDlg::tagGS], 0},  // GS on a text not ending in d: -G and -S
    };
    for (const auto& e : expected) {
        ASSERT_EQ(rs.FindSteno(Steno(e.steno)), srchExact) << e.steno;
        EXPECT_EQ(rs.GetEnglish(), e.text) << e.steno;
        EXPECT_EQ(rs.GetFlags().GetUShort(), e.flags) << e.steno;
    }
    // The main entry and the four ticked tags.
    EXPECT_EQ(Count(), 5);
}

TEST_F(AddEntryTest, TagTextsFromThePlainTranslationAndGsByText) {
    auto& rs = Records();
    CAddEntryDlg dlg(true, nullptr, &rs);
    Then([&] {
        // The group in braces is left out when the tag text is formed, so the D form is built on
        // "plead" alone.
        Fill(dlg, "PHRAOED", "plead{P BY}");
        dlg.CheckDlgButton(IDC_AE_CHECK_D, BST_CHECKED);
        dlg.OnCheckTagD();
        EXPECT_EQ(dlg.m_strTagD, "pleaded");
        dlg.CheckDlgButton(IDC_AE_DOUBLE_LAST, BST_CHECKED);
        dlg.OnUpdateEditTranslation();  // from the whole translation now
        EXPECT_NE(dlg.m_strTagD, "pleaded");
        dlg.OnCancel();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Count(), 0);
    // The text decides which keys are added, not the outline. "plead" ends in d, so PHRAOED gains
    // -G and -Z, while the call below, whose text does not, gains -G and -S.
    EXPECT_EQ(CAddEntryDlg::TaggedOutline(Steno("PHRAOED"), CAddEntryDlg::tagGS, "plead"), Steno("PHRAOEGDZ"));
    EXPECT_EQ(CAddEntryDlg::TaggedOutline(Steno("PHRAOED"), CAddEntryDlg::tagGS, ""), Steno("PHRAOEGSD"));
}

TEST_F(AddEntryTest, MisstrokeListOkAddsVariantsCancelAddsNothing) {
    auto& rs = Records();
    {
        CAddEntryDlg dlg(true, nullptr, &rs);
        Then([&] {
            Fill(dlg, "TK", "the");
            // SK on the outline TK gives the three variants STK, ST and T.
            dlg.m_ctlShadow1.SetSteno("SK");
            dlg.UpdateData(TRUE);
            Then([] {
                auto* list = static_cast<CKREntriesList*>(CDialog::GetRunningModal());
                ASSERT_EQ(list->m_List.GetCount(), 3);
                list->OnCancel();
            });
            dlg.OnOK();  // the list is cancelled: nothing, not even the main entry
            EXPECT_EQ(Count(), 0);
            Then([] {
                auto* list = static_cast<CKREntriesList*>(CDialog::GetRunningModal());
                // An index of -1 addresses all lines, which clears the selection so that the
                // delete below takes only the line chosen next.
                list->m_List.SetSel(-1, FALSE);
                // Sorted by length the lines are T, ST and STK, so index 2 is the longest.
                list->m_List.SetSel(2, TRUE);  // "STK"
                list->OnBtnDelete();
                list->OnEnter();
            });
            // The list is built anew for the second OnOK, with all three variants, as if the
            // cancelled round had not happened.
            dlg.OnOK();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_EQ(TextOf("TK"), "the");
    EXPECT_EQ(TextOf("T"), "the");
    EXPECT_EQ(TextOf("ST"), "the");
    EXPECT_EQ(TextOf("STK"), "<none>");
    // The main entry TK and the two variants left in the list.
    EXPECT_EQ(Count(), 3);
}

TEST_F(AddEntryTest, ValidationMessagesKeepTheDialogOpen) {
    auto& rs = Records();
    CAddEntryDlg dlg(true, nullptr, &rs);
    Then([&] {
        Fill(dlg, "", "word");
        dlg.OnOK();
        EXPECT_EQ(ui.LastMessage(), "The steno field is blank");
        Fill(dlg, "WORD", "");
        // The answer is queued before OnOK because the question is answered inside that call. A
        // blank translation can be accepted, unlike a blank outline, so the refusal has to come
        // from the user.
        ui.QueueAnswer(IDCANCEL);
        dlg.OnOK();
        EXPECT_EQ(ui.LastMessage(), "The translation field is blank\nAccept entry anyway?");
        EXPECT_EQ(Count(), 0);
        // Too many shadow keys: refused with a message before anything is generated.
        Fill(dlg, "TKOG", "dog");
        // Sixteen keys here and one in the second shadow make the 17 named in the message.
        dlg.m_ctlShadow1.SetSteno("STKPWHRAO*EUFRPB");
        dlg.m_ctlShadow2.SetSteno("-Z");
        dlg.OnOK();
        EXPECT_EQ(ui.LastMessage(), wordhoard::TooManyShadowKeysMessage(17));
        EXPECT_EQ(Count(), 0);
        dlg.OnCancel();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(AddEntryTest, AddAndClearStartsOverAndEditRewritesWithCheckBoxBitsOnly) {
    auto& rs = Records();
    // The prefix bit has a check box in the dialog and the marked bit has not, which is what the
    // rewrite at the end tells apart.
    ASSERT_EQ(Add("KAT", "cat", CTranFlags::flagMarked | CTranFlags::flagPrefix), 1);
    {
        CAddEntryDlg dlg(true, nullptr, &rs);
        Then([&] {
            EXPECT_EQ(dlg.GetWidget()->windowTitle(), "Add Entry   [ Main.dct ]");
            Fill(dlg, "TKOG", "dog");
            dlg.CheckDlgButton(IDC_AE_CHECK_S, BST_CHECKED);
            dlg.OnCheckTagS();
            // Writes the entry and its tagged form at once but keeps the dialog open, so the
            // cancel that follows does not take them back.
            dlg.OnBtnAddAndClear();
            EXPECT_EQ(dlg.m_strTranslation, "");
            EXPECT_EQ(dlg.m_strSteno, "");
            EXPECT_FALSE(Item(&dlg, IDC_AE_EDIT_S)->isEnabled());
            EXPECT_EQ(dlg.m_ctlSteno.GetEditSide(), 1);
            dlg.OnCancel();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(TextOf("TKOG"), "dog");
    EXPECT_EQ(TextOf("TKOGS"), "dogs");
    // Puts the recordset on the entry to edit; the dialog opened with false takes its starting
    // values from the current record.
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    {
        CAddEntryDlg dlg(false, nullptr, &rs);
        Then([&] {
            EXPECT_EQ(dlg.GetWidget()->windowTitle(), "Edit Entry   [ Main.dct ]");
            EXPECT_FALSE(Item(&dlg, IDC_AE_ADD_CLEAR)->isVisible());
            EXPECT_EQ(dlg.m_strTranslation, "cat");
            EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_AE_PREFIX));
            dlg.m_cbTranslation.SetWindowText("kitty");
            dlg.OnOK();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(rs.GetEnglish(), "kitty");
    EXPECT_EQ(rs.GetFlags().GetUShort(), CTranFlags::flagPrefix);  // the marked bit is gone
}

TEST_F(AddEntryTest, HistoryIniReadAndWrittenAsByHand) {
    {
        // The inner block closes the stream, so the file is complete before the dialog reads it.
        std::ofstream f(HistoryPath());
        f << "[Add Entry History]\r\nAuto Complete=1\r\nLoad History=1\r\nNum Chars=3\r\nCount=2\r\n0=second\r\n1=first\r\n";
    }
    auto& rs = Records();
    CAddEntryDlg dlg(true, nullptr, &rs);
    Then([&] {
        ASSERT_EQ(dlg.m_cbTranslation.GetCount(), 2);
        CString item;
        dlg.m_cbTranslation.GetLBText(0, item);
        EXPECT_EQ(item, "second");
        EXPECT_EQ(dlg.m_pOptions->GetNumChars(), 3);
        // The new translation goes to the front, so the two old items move from 0 and 1 to 1 and 2
        // and the count becomes 3.
        Fill(dlg, "THUD", "third");
        dlg.OnOK();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::ifstream in(HistoryPath());
    std::stringstream all;
    all << in.rdbuf();
    // The whole file is compared, so the order of the keys, the section name and the line ends
    // count too.
    EXPECT_EQ(all.str(),
              "[Add Entry History]\r\nAuto Complete=1\r\nLoad History=1\r\nNum Chars=3\r\nCount=3\r\n0=third\r\n"
              "1=second\r\n2=first\r\n");
}

TEST_F(AddEntryTest, HistoryKeepsFiftyAndARefusedOptionsOkChangesNothing) {
    CAddEntryAutoComplete options;
    options.Read(HistoryPath().c_str(), CAddEntryAutoComplete::kHistorySection);
    options.SetLoadHistory(1);
    // All sixty different items stay in memory; the limit of fifty applies when the list is saved,
    // as the count in the file and the final check show.
    for (int i = 0; i < 60; ++i) {
        CString item;
        item.Format("item %d", i);
        options.AddItem(item);
    }
    options.Save();
    EXPECT_EQ(GetPrivateProfileInt(CAddEntryAutoComplete::kHistorySection, "Count", 0, HistoryPath().c_str()), 50u);
    Then([&] {
        auto* dlg = static_cast<CAddEntryOptionsDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        // Empties the list in the dialog only. The options take over the dialog's values on an
        // accepted OK, so after a refusal and a cancel they still hold their sixty items.
        dlg->m_lbHistory.ResetContent();
        dlg->SetDlgItemText(IDC_AO_NUM_CHARS, "11");
        dlg->OnOK();  // refused: 0 to 10
        EXPECT_EQ(ui.LastMessage(), "Please enter an integer between 0 and 10.");
        dlg->OnCancel();
    });
    EXPECT_EQ(options.DoModalDialog(0), IDCANCEL);
    EXPECT_EQ(options.GetNumItems(), 60);
    EXPECT_EQ(options.GetNumChars(), 4);
}

TEST_F(AddEntryTest, APictureOfTheFilledDialog) {
    auto& rs = Records();
    CAddEntryDlg dlg(true, nullptr, &rs);
    const std::string png = m_dir + "/add-entry.png";
    Then([&] {
        Fill(dlg, "TEFT", "test");
        dlg.CheckDlgButton(IDC_AE_CHECK_S, BST_CHECKED);
        dlg.OnCheckTagS();
        dlg.m_ctlShadow1.SetSteno("S");
        // The picture is taken inside the script, while the dialog is open and filled.
        dlg.GetWidget()->grab().save(QString::fromStdString(png));
        dlg.OnCancel();
    });
    dlg.DoModal();
    std::ifstream f(png, std::ios::binary);
    // Only the presence of the file is checked, not how the picture looks.
    EXPECT_TRUE(f.good());
    EXPECT_EQ(Count(), 0);
}

}  // namespace

namespace {

TEST_F(AddEntryTest, PresetFormCopiesTheChoicesBack) {
    auto& rs = Records();
    CSteno steno = Steno("OBGS");
    CString text = "objection";
    CTranFlags flags = 0;
    // This local hides the fixture's member of the same name inside the test; the scripted UI
    // stays in force.
    int scope = 1;
    // The recordset creates the dialog itself, so the script has to find it as the running modal
    // dialog.
    Then([] {
        auto* dlg = dynamic_cast<CAddEntryDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(Item(dlg, IDC_AE_SCOPE_HERE)->isVisible());
        EXPECT_EQ(dlg->m_strTranslation, "objection");
        // Setting one box from code does not clear the other, so both scope boxes are set by hand.
        dlg->CheckDlgButton(IDC_AE_SCOPE_WHOLE, BST_CHECKED);
        dlg->CheckDlgButton(IDC_AE_SCOPE_HERE, BST_UNCHECKED);
        dlg->CheckDlgButton(IDC_AE_CAP_NEXT, BST_CHECKED);
        dlg->OnOK();
    });
    // The call changes the caller's variables: the scope comes back as 2 for the whole-dictionary
    // box and the flags hold the box ticked in the form. The entry is stored as well.
    EXPECT_EQ(rs.DoModalDlgAddEntry(nullptr, steno, text, flags, scope, nullptr), IDOK);
    EXPECT_EQ(scope, 2);
    EXPECT_EQ(flags.GetUShort(), CTranFlags::flagCapitalizeNext);
    EXPECT_EQ(TextOf("OBGS"), "objection");
}

}  // namespace
