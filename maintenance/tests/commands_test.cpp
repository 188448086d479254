// The list view's command table and its own commands: enable rules, the families' registry,
// File New, Open and Close, marking, the bookmark, Entry Count, the switches, the font and the
// layout, proofreading and the status dialog.
#include "StatusDlg.h"

#include <chrono>
#include <thread>
#include "ViewDialogs.h"
#include "gloss_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <map>

using namespace gloss;

namespace {

// An older dictionary: four columns, outline and text indexes only.
void MakeOlderDictionary(const std::string& path) {
    // The fields and both indexes are added to the definition first; Append at the end is what
    // puts the finished table into the database. The field arrays are only pointed to by the index
    // descriptions, so they must live until CreateIndex has been called.
    CDaoDatabase db;
    db.Create(path.c_str());
    CDaoTableDef td(&db);
    td.Create("Dictionary");
    td.CreateField("Steno", dbText, 255);
    td.CreateField("English", dbText, 255);
    td.CreateField("Flags", dbInteger, 2);
    td.CreateField("Date", dbInteger, 2);
    CDaoIndexFieldInfo steno[] = {{"Steno", FALSE}};
    CDaoIndexInfo ix;
    ix.m_strName = "StenoIndex";
    ix.m_pFieldInfos = steno;
    ix.m_nFields = 1;
    ix.m_bPrimary = TRUE;
    td.CreateIndex(ix);
    CDaoIndexFieldInfo english[] = {{"English", FALSE}};
    CDaoIndexInfo ex;
    ex.m_strName = "EnglishIndex";
    ex.m_pFieldInfos = english;
    ex.m_nFields = 1;
    td.CreateIndex(ex);
    td.Append();
}

class CommandsTest : public GlossTest {
protected:
    // Reads the stored setting through a profile object of its own, so a test sees what was really
    // written and not what the view holds in memory. The default of -1 tells a missing entry from
    // a stored 0.
    int ProfileInt(const char* entry, int def = -1) {
        CAppProfile profile;
        profile.SetRegistryKey("Veltrane");
        profile.SetProfileName("Dictionary Maintenance");
        return static_cast<int>(profile.GetProfileInt("MainView", entry, def));
    }
    // Counts by reading every record, as a check on the count the recordset keeps itself. It moves
    // the shared recordset and leaves it past the last entry.
    int MarkedCount() {
        CDictRecord* set = rs();
        int n = 0;
        set->MoveFirst();
        while (!set->IsEOF()) {
            if (set->GetFlags().GetMarked()) ++n;
            set->MoveNext();
        }
        return n;
    }
};

}  // namespace

TEST_F(CommandsTest, EnableRulesFollowTheDictionary) {
    MakeDictionary(Path("Full.dct"), {{"KAT", "cat"}});
    MakeDictionary(Path("Empty.dct"), {});
    ASSERT_TRUE(Start({}));
    // Without a dictionary: "always" commands only.
    EXPECT_TRUE(Enabled(ID_FILE_NEW));
    EXPECT_TRUE(Enabled(ID_VIEW_HEADER));
    EXPECT_FALSE(Enabled(ID_EDIT_MARK_ALL));
    // Commands that work on entries are off until a dictionary is open. Import is stricter and
    // goes through three states here: off without a dictionary, off with one that has entries, on
    // with one that is open and empty.
    EXPECT_FALSE(Enabled(ID_ORDER_STENO));
    EXPECT_FALSE(Enabled(ID_VIEW_PROOFREAD));
    EXPECT_FALSE(Enabled(ID_FILE_IMPORT_RTF));
    ASSERT_TRUE(Open(Path("Full.dct")));
    EXPECT_TRUE(Enabled(ID_EDIT_MARK_ALL));
    EXPECT_TRUE(Enabled(ID_ORDER_STENO));
    // English is the order a dictionary opens in, so that item carries the check before any order
    // command has run.
    EXPECT_TRUE(Checked(ID_ORDER_ENGLISH));
    EXPECT_FALSE(Checked(ID_ORDER_STENO));
    EXPECT_FALSE(Enabled(ID_FILE_IMPORT_RTF));  // open with entries
    ASSERT_TRUE(Open(Path("Empty.dct")));
    EXPECT_TRUE(Enabled(ID_FILE_IMPORT_RTF));
}

TEST_F(CommandsTest, DisabledCommandsDoNotRun) {
    MakeDictionary(Path("Full.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(Start({}));
    // R-LIFT needs an open dictionary: without one its item is disabled.
    EXPECT_FALSE(Enabled(ID_TOOLS_RLIFT));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_SETUP));  // the framework's own
    // Running it anyway (a key of the list) does nothing.
    EXPECT_FALSE(view()->RunCommand(ID_TOOLS_RLIFT));
    // The same command becomes available once a dictionary is open, which shows that the refusal
    // above came from the missing dictionary.
    ASSERT_TRUE(Open(Path("Full.dct")));
    EXPECT_TRUE(Enabled(ID_TOOLS_RLIFT));
}

TEST_F(CommandsTest, FileNewCreatesAndOpensAnEmptyDictionary) {
    MakeDictionary(Path("Old.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("Old.dct")));
    // The answer must be queued before the command, which asks for the file while it runs.
    m_ui.QueueFile(Path("Fresh.dct").c_str());
    Command(ID_FILE_NEW);
    const auto requests = m_ui.FileRequests();
    // Stops the test here if no file was asked for, since the next lines index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].bOpen);
    EXPECT_EQ(requests[0].strFilter, CString("Dictionaries (*.dct)|*.dct||"));
    EXPECT_EQ(requests[0].strInitialDir, CTessalyData().GetDictionaryDir());
    // Choosing an existing file for a new dictionary must bring up the overwrite question.
    EXPECT_TRUE(requests[0].dwFlags & OFN_OVERWRITEPROMPT);
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_EQ(doc()->GetPathName(), CString(Path("Fresh.dct").c_str()));
    EXPECT_EQ(doc()->GetTitle(), CString("Fresh.dct"));
    EXPECT_TRUE(rs()->IsEmpty());
    // The new file goes to the front of the recent list, ahead of the one opened at the start.
    EXPECT_EQ((*m_app->m_pRecentFileList)[0], CString(Path("Fresh.dct").c_str()));
    EXPECT_TRUE(Enabled(ID_FILE_IMPORT_RTF));
}

TEST_F(CommandsTest, FileOpenAndClose) {
    // The entry is stored with its mark set, so that the unmarking on open has something to clear.
    MakeDictionary(Path("A.dct"), {{"KAT", "cat", CTranFlags::flagMarked}});
    ASSERT_TRUE(Start({}));
    m_ui.QueueFile(Path("A.dct").c_str());
    Command(ID_FILE_OPEN);
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_EQ(doc()->GetTitle(), CString("A.dct"));
    EXPECT_EQ(TopText(), CString("cat"));
    EXPECT_FALSE(FlagsOf("cat").GetMarked());  // unmarked on open
    Command(ID_FILE_CLOSE);
    EXPECT_FALSE(doc()->IsDictionaryOpen());
    // Closing must also make the view let go of its recordset, not only close the document.
    EXPECT_EQ(view()->m_pSet, nullptr);
    EXPECT_EQ(doc()->GetPathName(), CString());
    // A file that cannot be opened: the messages, an empty title, no list.
    tesstest::WriteFile(Path("Bad.dct"), "not a database");
    // Drops earlier messages, so that the one checked below comes from this attempt.
    m_ui.Clear();
    m_ui.QueueFile(Path("Bad.dct").c_str());
    Command(ID_FILE_OPEN);
    EXPECT_FALSE(doc()->IsDictionaryOpen());
    EXPECT_EQ(doc()->GetTitle(), CString());
    EXPECT_EQ(m_ui.LastMessage(), CString("The dictionary was not found"));
}

TEST_F(CommandsTest, UnmarkAllTestsTheMarkBitExactly) {
    // Flags words whose other bits would fool arithmetic on a signed value.
    // (Bit 6, the remembered position, is left out: the start takes it back.)
    MakeDictionary(Path("Flags.dct"), {{"KAT", "cat", 0x0080},
                                       {"TKOG", "dog", 0xFF3F},
                                       {"PWEURD", "bird", 0x8080},
                                       {"TPEURB", "fish", 0x7F00},
                                       {"HORS", "horse", 0xFFBF},
                                       {"KOU", "cow", 0x0100}});
    // Must be written before the start: with the switch at its default, opening would clear the
    // marks and leave nothing to test.
    WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
    ASSERT_TRUE(StartOn(Path("Flags.dct")));
    // The caller owns this recordset. It is a separate one from the view's, and is closed before
    // the unmark command changes the same entries.
    std::unique_ptr<CDictRecord> marked(view()->GetMarkedRecordset());
    ASSERT_NE(marked, nullptr);
    std::vector<CString> texts;
    while (!marked->IsEOF()) {
        texts.push_back(marked->GetEnglish());
        marked->MoveNext();
    }
    marked->Close();
    // Sorted because the test is about which entries are marked, not the order they come in.
    std::sort(texts.begin(), texts.end());
    // Only words with 0x0080 set qualify. 0xFF3F for "dog" has nearly all the high bits but not
    // that one, while 0xFFBF for "horse" does have it.
    EXPECT_EQ(texts, (std::vector<CString>{"bird", "cat", "horse"}));
    Command(ID_EDIT_UNMARK_ALL);
    // Unmarking clears 0x0080 and nothing else: 0x8080 becomes 0x8000 and 0xFFBF becomes 0xFF3F,
    // while the words that were not marked stay as they were.
    EXPECT_EQ(FlagsOf("cat").GetUShort(), 0x0000);
    EXPECT_EQ(FlagsOf("dog").GetUShort(), 0xFF3F);
    EXPECT_EQ(FlagsOf("bird").GetUShort(), 0x8000);
    EXPECT_EQ(FlagsOf("fish").GetUShort(), 0x7F00);
    EXPECT_EQ(FlagsOf("horse").GetUShort(), 0xFF3F);
    EXPECT_EQ(FlagsOf("cow").GetUShort(), 0x0100);
}

TEST_F(CommandsTest, MarkAllAndTheMarkCountsFollow) {
    MakeDictionary(Path("Many.dct"), NumberedEntries(30));
    // With entry numbers shown the recordset keeps counts, which the assertion below makes sure of
    // before the kept mark count is compared.
    WriteProfileInt("MainView", "ShowEntryNumbers", 1);
    ASSERT_TRUE(StartOn(Path("Many.dct")));
    ASSERT_TRUE(rs()->m_bCounted);
    Command(ID_EDIT_MARK_ALL);
    // The walk over the records and the kept count are checked side by side, since a bulk change
    // could update one and miss the other.
    EXPECT_EQ(MarkedCount(), 30);
    EXPECT_EQ(rs()->GetMarkedCount(), 30);
    Command(ID_EDIT_UNMARK_ALL);
    EXPECT_EQ(MarkedCount(), 0);
    EXPECT_EQ(rs()->GetMarkedCount(), 0);
    // Mark / Unmark Entry toggles the selected entry and keeps the count.
    Paint();
    Command(ID_EDIT_MARK_ENTRY);
    // One out of thirty: the toggle must reach the selected entry only, and raise the kept count
    // by the same one.
    EXPECT_EQ(MarkedCount(), 1);
    EXPECT_EQ(rs()->GetMarkedCount(), 1);
}

TEST_F(CommandsTest, BookmarkReturnsToTheEntryAndItsOrder) {
    MakeDictionary(Path("Many.dct"), NumberedEntries(60));
    ASSERT_TRUE(StartOn(Path("Many.dct")));
    Paint();
    // Nothing stored yet.
    Command(ID_EDIT_GOTO_BOOKMARK);
    EXPECT_EQ(m_ui.LastMessage(), CString("The Bookmark was invalid"));
    // The bookmark is set in an order other than the default, so that returning to it has to
    // restore the order as well as the entry.
    Command(ID_ORDER_MODIFIED_NEWEST);
    Paint();
    // Moves off the first row, so that landing on the start of the list cannot pass for finding
    // the entry.
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Down);
    const CString marked = SelectedText();
    Command(ID_EDIT_SET_BOOKMARK);
    // The property holds the outline, a comma and the name of the index. The last 14 characters
    // are the comma and the 13 letters of DateDescIndex.
    EXPECT_EQ(doc()->m_dictionary.GetProperty("Bookmark1", CString()).Right(14), CString(",DateDescIndex"));
    Command(ID_ORDER_ENGLISH);
    Paint();
    // The earlier failure left a message behind, and the check below wants none at all.
    m_ui.Clear();
    Command(ID_EDIT_GOTO_BOOKMARK);
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndDateDesc);
    // The entry comes back as the top row and is selected there, not at the row it had when the
    // bookmark was set.
    EXPECT_EQ(TopText(), marked);
    EXPECT_EQ(view()->m_nSel, 0);
    // An outline no longer there: the order stays and the user is told.
    doc()->m_dictionary.SetProperty("Bookmark1", "STKPWHR,StenoIndex");
    Command(ID_EDIT_GOTO_BOOKMARK);
    EXPECT_EQ(m_ui.LastMessage(), CString("The Bookmark was invalid"));
    // The bad bookmark named StenoIndex, yet the list is still in date order: a failed search must
    // not leave the order switched.
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndDateDesc);
    // A bookmark with an index but no outline is refused in the same way.
    doc()->m_dictionary.SetProperty("Bookmark1", ",EnglishIndex");
    Command(ID_EDIT_GOTO_BOOKMARK);
    EXPECT_EQ(m_ui.LastMessage(), CString("The Bookmark was invalid"));
}

TEST_F(CommandsTest, EntryCount) {
    MakeDictionary(Path("Many.dct"), NumberedEntries(37));
    MakeDictionary(Path("Empty.dct"), {});
    ASSERT_TRUE(StartOn(Path("Many.dct")));
    Command(ID_TOOLS_ENTRY_COUNT);
    // Makes sure there is a message before its caption is read from the end of the list.
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.LastMessage(), CString("Entry Count = 37"));
    EXPECT_EQ(m_ui.Messages().back().caption, CString("Dictionary Maintenance"));
    ASSERT_TRUE(Open(Path("Empty.dct")));
    // Counting an empty dictionary has to report 0 and not fail for want of a first record.
    Command(ID_TOOLS_ENTRY_COUNT);
    EXPECT_EQ(m_ui.LastMessage(), CString("Entry Count = 0"));
}

TEST_F(CommandsTest, SwitchesFlipAndAreWrittenAtOnce) {
    MakeDictionary(Path("A.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("A.dct")));
    // The third value is the state without any stored setting. Each command is run once, so each
    // setting must end at the opposite of it.
    const struct {
        UINT id;
        const char* entry;
        int before;
    } switches[] = {
        {ID_VIEW_HEADER, "ShowHeader", 1},         {ID_VIEW_ENTRY_NUMBERS, "ShowEntryNumbers", 0},
        {ID_VIEW_TRAN_COUNT, "ShowTranCount", 0},  {ID_VIEW_MODIFIED, "ShowDate", 0},
        {ID_VIEW_CREATED, "ShowCreatedDate", 0},   {ID_VIEW_TRANSLATED, "ShowTranslatedDate", 0},
        {ID_VIEW_AUTO_PAGE_DOWN, "SpecialDownScrolling", 0}, {ID_EDIT_UNMARK_ON_OPEN, "UnmarkAllOnOpen", 1},
    };
    for (const auto& s : switches) {
        EXPECT_EQ(Checked(s.id), s.before != 0) << s.entry;
        Command(s.id);
        // Read back straight after the command, while the view is still open, so a setting saved
        // only on closing would fail here.
        EXPECT_EQ(ProfileInt(s.entry), s.before ? 0 : 1) << s.entry;
        EXPECT_EQ(Checked(s.id), s.before == 0) << s.entry;
    }
    // The suite's spelling switch and the checker's confirmation.
    const int spell = CTessalyData().GetSpellCheckDictEntry();
    Command(ID_TOOLS_SPELL_CHECKER);
    EXPECT_EQ(CTessalyData().GetSpellCheckDictEntry(), spell == 0 ? 1 : 0);
    EXPECT_EQ(Checked(ID_TOOLS_SPELL_CHECKER), spell == 0);
    EXPECT_FALSE(Checked(ID_TOOLS_SPELL_CONFIRM));
    Command(ID_TOOLS_SPELL_CONFIRM);
    EXPECT_TRUE(Checked(ID_TOOLS_SPELL_CONFIRM));
    CAppProfile profile;
    profile.SetRegistryKey("Veltrane");
    profile.SetProfileName("Dictionary Maintenance");
    EXPECT_EQ(profile.GetProfileInt("SpellChecker", "Confirm", 0), 1u);
    // A new view reads what was written.
    Stop();
    ASSERT_TRUE(StartOn(Path("A.dct")));
    // These are the opposites of the defaults in the table, so they can only have come from the
    // stored settings.
    EXPECT_FALSE(view()->m_bShowHeader);
    EXPECT_TRUE(view()->m_bShowTranslatedDate);
    EXPECT_FALSE(view()->m_bUnmarkAllOnOpen);
}

TEST_F(CommandsTest, AnOlderDictionaryIsToldWhatItLacks) {
    // Without the format update's own dialogs: this test stands in for them.
    GlossaristViewHooks& hooks = GlossaristHooks();
    // The hooks are shared by the whole program, so both are kept here and put back at the end for
    // the tests that follow.
    const auto prompt = hooks.pfnPromptFormatUpdate;
    const auto offer = hooks.pfnOfferFormatUpdate;
    hooks.pfnPromptFormatUpdate = nullptr;
    hooks.pfnOfferFormatUpdate = nullptr;
    MakeOlderDictionary(Path("Old.dct"));
    ASSERT_TRUE(StartOn(Path("Old.dct")));
    ASSERT_TRUE(doc()->DictionaryNeedsUpdate());
    Command(ID_ORDER_MODIFIED_NEWEST);
    // The index for this order is not in the older file, so the list stays in English order and
    // the user gets the message.
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndEnglish);
    EXPECT_EQ(m_ui.LastMessage(), CString("This dictionary needs updated to support this feature."));
    Command(ID_ORDER_TRAN_COUNT);
    EXPECT_EQ(m_ui.LastMessage(), CString("This dictionary does not support translated counts."));
    Command(ID_VIEW_CREATED);
    // The column needs a date field that the older table does not have, so the switch must not
    // stay on.
    EXPECT_FALSE(view()->m_bShowCreatedDate);
    // With the update there, the question is asked and No changes nothing.
    int offered = 0;
    // Stands in for the update and reports success without changing the file. It refers to the
    // local counter, so it must be taken out again before the test ends.
    hooks.pfnOfferFormatUpdate = [&offered](CGlossaristView&) {
        ++offered;
        return TRUE;
    };
    m_ui.QueueAnswer(IDNO);
    Command(ID_VIEW_TRANSLATED);
    // The question comes before the update, so No must end the command before the hook is called.
    EXPECT_EQ(offered, 0);
    EXPECT_FALSE(view()->m_bShowTranslatedDate);
    // The mask leaves only the button set, so an icon in the same value does not matter.
    EXPECT_EQ(m_ui.Messages().back().type & MB_TYPEMASK, MB_YESNO);
    m_ui.QueueAnswer(IDYES);
    Command(ID_VIEW_TRANSLATED);
    EXPECT_EQ(offered, 1);
    // After a Yes and a successful update the command carries on and turns the column on, without
    // having to be chosen again.
    EXPECT_TRUE(view()->m_bShowTranslatedDate);
    hooks.pfnPromptFormatUpdate = prompt;
    hooks.pfnOfferFormatUpdate = offer;
}

TEST_F(CommandsTest, FontIsChosenAndKept) {
    MakeDictionary(Path("A.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("A.dct")));
    // The dialog as it opens on the list's font, then what the user types into it.
    struct Shown {
        CString face, size, style;
        bool effects = true;
    } shown;
    // Opens the font dialog, notes what it shows first, then types the given values and presses
    // OK. A null text or a negative style leaves that field as it opened. The handler is set up
    // before the command because the command does not return until the dialog closes; its
    // arguments are therefore copied, while the results go back by reference.
    auto choose = [&](const char* face, const char* size, int style) {
        DriveModal([&shown, face, size, style](CDialog* d) {
            auto* dlg = dynamic_cast<CFontDialog*>(d);
            ASSERT_NE(dlg, nullptr);
            dlg->GetDlgItemText(AFX_IDC_FONT_FACE, shown.face);
            dlg->GetDlgItemText(AFX_IDC_FONT_SIZE, shown.size);
            auto* styles = static_cast<CComboBox*>(dlg->GetDlgItem(AFX_IDC_FONT_STYLE));
            styles->GetLBText(styles->GetCurSel(), shown.style);
            shown.effects = dlg->GetDlgItem(AFX_IDC_FONT_UNDERLINE)->IsWindowEnabled() != FALSE;
            if (face) dlg->SetDlgItemText(AFX_IDC_FONT_FACE, face);
            if (size) dlg->SetDlgItemText(AFX_IDC_FONT_SIZE, size);
            if (style >= 0) styles->SetCurSel(style);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(ID_VIEW_FONT);
    };
    // OK without a change: the stored face is shown as its installed twin and kept by name.
    choose(nullptr, nullptr, -1);
    EXPECT_EQ(shown.face, AfxInstalledFontFace("Courier"));
    EXPECT_EQ(shown.size, CString("10"));
    EXPECT_EQ(shown.style, CString("Regular"));
    EXPECT_FALSE(shown.effects);
    // The size is stored in tenths of a point, so 10 points are kept as 100 and 12 points as 120.
    EXPECT_EQ(ProfileInt("FontSize"), 100);
    EXPECT_EQ(ProfileInt("FontIsBold"), 0);
    EXPECT_EQ(AfxGetAppProfile()->GetProfileString("MainView", "FontName", ""), CString("Courier"));
    LOGFONT now{};
    view()->m_font.GetLogFont(&now);
    // The font keeps the stored name even though the dialog showed the installed face that stands
    // in for it, so OK without a change does not rename the setting.
    EXPECT_EQ(AfxLogFontFaceName(now), CString("Courier"));
    // A negative height measures the characters without the internal leading. At 96 dots per inch
    // 10 points are 10 * 96 / 72 = 13.3, so 13; the 12 points further down give 16.
    EXPECT_EQ(now.lfHeight, -13);

    // A face that does not exist is refused and the dialog stays; the next OK takes the choice.
    m_ui.Clear();
    DriveModal([](CDialog* d) {
        d->SetDlgItemText(AFX_IDC_FONT_FACE, "No Such Face");
        d->SendMessage(WM_COMMAND, IDOK, 0);
        // OK with an unknown face must come back with the dialog still up, so the same handler can
        // correct the name and try again.
        EXPECT_TRUE(d->IsWindowVisible());
        d->SetDlgItemText(AFX_IDC_FONT_FACE, "DejaVu Sans");
        d->SetDlgItemText(AFX_IDC_FONT_SIZE, "12");
        // The fourth style in the list is Bold Italic, which is why both settings are expected to
        // be 1 below.
        static_cast<CComboBox*>(d->GetDlgItem(AFX_IDC_FONT_STYLE))->SetCurSel(3);
        d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Command(ID_VIEW_FONT);
    EXPECT_EQ(m_ui.LastMessage(), "There is no font with that name.\nChoose a font from the list of fonts.");
    EXPECT_EQ(ProfileInt("FontSize"), 120);
    EXPECT_EQ(ProfileInt("FontIsBold"), 1);
    EXPECT_EQ(ProfileInt("FontIsItalic"), 1);
    view()->m_font.GetLogFont(&now);
    EXPECT_EQ(AfxLogFontFaceName(now), CString("DejaVu Sans"));
    Stop();
    // A new view has to build its font from the stored settings alone.
    ASSERT_TRUE(StartOn(Path("A.dct")));
    view()->m_font.GetLogFont(&now);
    EXPECT_EQ(AfxLogFontFaceName(now), CString("DejaVu Sans"));
    EXPECT_EQ(now.lfWeight, FW_BOLD);
    EXPECT_EQ(now.lfItalic, 1);
    EXPECT_EQ(now.lfHeight, -16);
    // It opens on that font again.
    choose(nullptr, nullptr, -1);
    EXPECT_EQ(shown.face, CString("DejaVu Sans"));
    EXPECT_EQ(shown.size, CString("12"));
    EXPECT_EQ(shown.style, CString("Bold Italic"));
    // Opening and accepting the dialog unchanged must not shift the size through rounding between
    // points and pixels.
    EXPECT_EQ(ProfileInt("FontSize"), 120);
}

TEST_F(CommandsTest, StenoLayoutIsStoredForTheSuite) {
    MakeDictionary(Path("A.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("A.dct")));
    std::vector<CString> choices;
    DriveModal([&](CDialog* dlg) {
        auto* list = dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_LAYOUT_LIST));
        ASSERT_NE(list, nullptr);
        // The list is read before a choice is made, because its order matters: the position chosen
        // is the number that gets stored, so "German" is 2.
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetLBText(i, text);
            choices.push_back(text);
        }
        EXPECT_EQ(list->GetCurSel(), 0);
        list->SetCurSel(2);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Command(ID_VIEW_STENO_LAYOUT);
    EXPECT_EQ(choices, (std::vector<CString>{"Standard", "Grand-Jean", "German"}));
    EXPECT_EQ(view()->m_nStenoLayout, 2);
    // Stored for the suite as well as in the view, so both have to hold the same number.
    EXPECT_EQ(CTessalyData().GetStenoKeyboardLayout(), 2);
}

TEST_F(CommandsTest, KeyHelpListsTheKeys) {
    ASSERT_TRUE(Start({}));
    CString caption;
    bool hasSuffix = false;
    DriveModal([&](CDialog* dlg) {
        dlg->GetWindowText(caption);
        // Goes through all child objects and looks for a text property, so the test does not
        // depend on the kind of widget that shows the key names. A widget without that property
        // gives an empty text and is passed over.
        for (QObject* o : dlg->GetWidget()->findChildren<QObject*>())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->property("text").toString() == "Toggle Suffix")
                hasSuffix = true;
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Command(ID_HELP_KEYBOARD);
    EXPECT_EQ(caption, CString("Keyboard Accelerators"));
    EXPECT_TRUE(hasSuffix);
}

TEST_F(CommandsTest, ProofreadScrollsOnEachTickAndEscStops) {
    MakeDictionary(Path("Many.dct"), NumberedEntries(60));
    ASSERT_TRUE(StartOn(Path("Many.dct")));
    Paint();
    // Leaves the top of the list first, otherwise a start at the top could not be told from a
    // start at the current place.
    Key(Qt::Key_PageDown);
    Paint();
    EXPECT_EQ(MenuText(ID_VIEW_PROOFREAD), CString("Start Proofread Mode..."));
    DriveModal([](CDialog* dlg) {
        dlg->SetDlgItemText(IDC_PROOFREAD_DURATION, "250");
        // Both buttons are set by hand, since checking one from code does not clear the other.
        dlg->CheckDlgButton(IDC_PROOFREAD_HERE, BST_UNCHECKED);
        dlg->CheckDlgButton(IDC_PROOFREAD_TOP, BST_CHECKED);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Command(ID_VIEW_PROOFREAD);
    ASSERT_EQ(view()->m_nProofreadTimer, ID_TIMER_PROOFREAD);
    EXPECT_EQ(view()->m_nProofreadDuration, 250);
    EXPECT_EQ(ProfileInt("ProofreadDuration"), 250);
    EXPECT_EQ(ProfileInt("ProofreadStart"), 0);
    EXPECT_EQ(StatusText(), CString("PROOFREAD MODE:  Press ESC to stop."));
    // The same menu item starts and stops the mode, so its text has to follow the state.
    EXPECT_EQ(MenuText(ID_VIEW_PROOFREAD), CString("Stop Proofread Mode"));
    Paint();
    EXPECT_EQ(TopText(), CString("W0000"));  // started at the top
    // The tick is called directly, so that each row of scrolling can be checked without waiting
    // for the clock.
    view()->OnTimer(ID_TIMER_PROOFREAD);
    Paint();
    EXPECT_EQ(TopText(), CString("W0001"));
    view()->OnTimer(ID_TIMER_PROOFREAD);
    Paint();
    EXPECT_EQ(TopText(), CString("W0002"));
    EXPECT_EQ(view()->m_nProofreadTimer, ID_TIMER_PROOFREAD);
    Key(Qt::Key_Escape);
    EXPECT_EQ(view()->m_nProofreadTimer, 0u);
    EXPECT_EQ(StatusText(), CString("Ready"));
    // Esc with the mode already off must leave the timer at zero.
    Key(Qt::Key_Escape);
    EXPECT_EQ(view()->m_nProofreadTimer, 0u);
    // The real timer ticks too.
    DriveModal([](CDialog* dlg) {
        dlg->SetDlgItemText(IDC_PROOFREAD_DURATION, "100");
        dlg->CheckDlgButton(IDC_PROOFREAD_TOP, BST_UNCHECKED);
        dlg->CheckDlgButton(IDC_PROOFREAD_HERE, BST_CHECKED);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Command(ID_VIEW_PROOFREAD);
    // W0004 lies beyond W0002, where the first run stopped, so with no direct call to OnTimer here
    // only real ticks can bring it to the top.
    EXPECT_TRUE(SpinUntil([&] { return TopText() == "W0004"; }));
    // Stops the mode by its own command this time, not by Esc.
    Command(ID_VIEW_PROOFREAD);
    EXPECT_EQ(view()->m_nProofreadTimer, 0u);
}

TEST_F(CommandsTest, ProofreadDurationIsCheckedByTheDialog) {
    const struct {
        const char* text;
        // The values on both sides of each limit: 100 and 10000 themselves are accepted, 99 and
        // 10001 are not.
        bool accepted;
    } cases[] = {{"99", false}, {"100", true}, {"10000", true}, {"10001", false}};
    for (const auto& c : cases) {
        CProofreadDlg dlg;
        // An empty message list is what tells the handler below that the value was accepted, so it
        // is cleared for each case.
        m_ui.Clear();
        DriveModal([&](CDialog* d) {
            d->SetDlgItemText(IDC_PROOFREAD_DURATION, c.text);
            d->SendMessage(WM_COMMAND, IDOK, 0);
            // A refused value keeps the dialog open, with the framework's message.
            if (!m_ui.Messages().empty()) d->EndDialog(IDCANCEL);
        });
        const INT_PTR result = dlg.DoModal();
        // A refused value ends in the Cancel given by the handler, so IDOK comes back only when
        // the dialog closed by itself.
        EXPECT_EQ(result == IDOK, c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(m_ui.LastMessage(), CString("Please enter an integer between 100 and 10000.")) << c.text;
        }
    }
}

TEST_F(CommandsTest, StatusDialogRefreshesEveryHundredEntriesAtMostTenTimesASecond) {
    CStatusDlg walk99(100, nullptr);
    ASSERT_TRUE(walk99.Create(nullptr));
    walk99.SetOperationText("Merging");
    walk99.ShowWindow(SW_SHOW);
    // One step short of the first refresh. Even the operation text is still missing, because it is
    // shown along with the count and not when it is set.
    for (int i = 0; i < 99; ++i) walk99.Step(1);
    EXPECT_EQ(walk99.GetDlgItemInt(IDC_STATUS_COUNT), 0u);
    CString text;
    walk99.GetDlgItemText(IDC_STATUS_TEXT, text);
    EXPECT_EQ(text, CString());
    walk99.DestroyWindow();

    CStatusDlg walk250(100, nullptr);
    ASSERT_TRUE(walk250.Create(nullptr));
    walk250.SetOperationText("Importing");
    walk250.ShowWindow(SW_SHOW);
    std::vector<int> shown;
    // Steps one at a time and notes the shown count only when it differs from the last one, which
    // leaves a list of the refreshes that really reached the window.
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) {
            walk250.Step(1);
            const int now = static_cast<int>(walk250.GetDlgItemInt(IDC_STATUS_COUNT));
            if (shown.empty() || shown.back() != now) shown.push_back(now);
        }
    };
    // The first hundred show at once; the next within the same tenth of a second do not.
    steps(250);
    EXPECT_EQ(shown, (std::vector<int>{0, 100}));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    steps(100);
    // The walk now stands at 350. 200 came too soon after 100 and was passed over for good; 300
    // came after the pause and was shown. A skipped refresh is not made up later, the count just
    // jumps.
    EXPECT_EQ(shown, (std::vector<int>{0, 100, 300}));
    walk250.GetDlgItemText(IDC_STATUS_TEXT, text);
    EXPECT_EQ(text, CString("Importing"));
    walk250.DestroyWindow();
}

TEST_F(CommandsTest, TheContextMenuOffersTheListCommands) {
    MakeDictionary(Path("A.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("A.dct")));
    Paint();
    QStringList items;
    // The menu runs its own loop inside OnContextMenu, so the look at it has to be scheduled
    // before that call.
    QTimer::singleShot(50, [&items]() {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        for (QAction* a : popup->actions())
            if (!a->isSeparator()) items << a->text() + (a->isEnabled() ? "" : " (off)");
        // Without this the call that opened the menu would not return.
        popup->close();
    });
    view()->OnContextMenu(view(), CPoint(100, 100));
    // A disabled item would carry " (off)", so this list checks that each command is enabled as
    // well as its name and place.
    EXPECT_EQ(items, (QStringList{"&Add Entry", "&Delete Entry", "&Modify Entry",
                                  "Mark / Unmark Entry", "Order &Steno", "Order &English",
                                  "Order &Created Descending", "S&et Bookmark", "G&oto Bookmark", "Mo&ve To...",
                                  "Copy To..."}));
}

TEST_F(CommandsTest, NoTwoItemsOfAMenuShareAnAccessKey) {
    MakeDictionary(Path("Full.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("Full.dct")));
    auto* bar = frame()->GetWidget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    int menus = 0;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr) continue;
        ++menus;
        // A new map for each menu, since the same key may be used again in another one.
        std::map<QChar, QString> keys;
        for (QAction* item : menu->actions()) {
            const QString text = item->text();
            // Stops one short of the end, because the character after the ampersand is read too.
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != '&') continue;
                // Two ampersands stand for a printed one and give no access key, so both are
                // skipped.
                if (text[i + 1] == '&') {
                    ++i;
                    continue;
                }
                // Access keys ignore case, so "&Add" and "&add" would clash on the same 'a'.
                const QChar key = text[i + 1].toLower();
                EXPECT_FALSE(keys.count(key)) << top->text().toStdString() << ": \"" << text.toStdString()
                                              << "\" and \"" << keys[key].toStdString() << "\"";
                keys[key] = text;
                // The first single ampersand decides the key; the rest of the text is not looked
                // at.
                break;
            }
        }
    }
    // Keeps the test from passing on a bar without menus, where the loop would have nothing to
    // compare.
    EXPECT_GT(menus, 3);
}
