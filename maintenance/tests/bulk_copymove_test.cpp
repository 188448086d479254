// Copy To and Move To Another Dictionary: the eleven selection kinds, literal word texts, the
// move's ".old" copy and its deletes, and the start of the second instance.
#include "bulk/BulkSupport.h"
#include "bulk/CopyMoveDlg.h"
#include "dialogs/DuplicateEntryDlg.h"
#include "gloss_fixture.h"

#include <algorithm>
#include <fstream>
#include <set>

using namespace gloss;

namespace {

// Every entry a kind may choose or must leave; English order puts "#1" on the top row.
const std::vector<Entry> kEntries = {
    {"KAT", "cat", 0, 1, 5},
    {"KAT/TPAOD", "cat food"},
    {"-T/KAT", "the cat"},
    {"AEU/KAT/SAT", "a cat sat"},
    {"KAT/HROG", "catalog", 0, 1, 2},
    {"TKOG", "Dog", CTranFlags::flagMarked, 1, 1},
    {"KWOET", "say \"hi\""},
    {"WHAOEU", "why?"},
    {"STAR", "a*b"},
    {"PWRABG", "[a|b]"},
    {"PWR-BG", "[x"},
    {"TPHUPL", "No. 5"},
    {"TPHUB", "#1"},
    {"-G", "ing", CTranFlags::flagSuffix},
    {"UPB", "un", CTranFlags::flagPrefix},
    {"SKWRAOURS", "jurisdiction"},
    {"PHRAEUPB/TEUF", "plaintiffs"},
    {"STPH", "so"},
    {"KAT/-D/TKOG", "kd dog"},
    {"KAT/-D/-T", "kdt"},
};

using Texts = std::set<std::string>;

// Reads a dictionary straight from its file, so a check sees what was stored and not what the list
// shows. Being a set, the result hides order and repeated texts; tests that care about the number
// of entries also check the status text or the entry count.
Texts EnglishOf(const std::string& path) {
    Texts out;
    CDictionary db;
    db.Open(path.c_str(), FALSE, FALSE, "");
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    // An empty dictionary skips the move and the loop and gives an empty set, as the case with
    // neither flag expects.
    if (!rs->IsEmpty()) rs->MoveFirst();
    while (!rs->IsEOF()) {
        out.insert(std::string(rs->GetEnglish().GetString()));
        rs->MoveNext();
    }
    // The record is closed before the dictionary it was opened from.
    db.CloseDictRecord(rs);
    db.Close();
    return out;
}

// The fixture puts a recorder in the place of the program starter, so a test can see what would
// have been started without a second instance running. Run pairs a command with the dialog it
// opens.
class CopyMoveTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        // Marks written into a test dictionary must still be there once it is open, since the
        // marked kind and the kind the dialog opens with depend on them.
        WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
        // Returning TRUE makes the command believe the start succeeded. The function holds this
        // fixture's address, so it must not outlive the test.
        GlossaristSetStarter([this](const CString& program, const std::vector<CString>& args) {
            m_started.push_back({program, args});
            return TRUE;
        });
    }
    void TearDown() override {
        // The recorder goes first, before the fixture it points to is torn down.
        GlossaristSetStarter(nullptr);
        GlossTest::TearDown();
    }

    // Runs Copy (or Move) with the dialog set up by setup, into target; the kind the dialog
    // opened with is kept in m_openedKind.
    void Run(UINT command, const std::string& target, const std::function<void(CCopyMoveDlg&)>& setup) {
        // Everything is set up before Command, which does not return until the dialog has closed
        // and the copying is done. The target is asked for after the dialog, so its answer waits
        // in the queue until then.
        m_ui.QueueFile(target.c_str());
        DriveModal([this, setup](CDialog* d) {
            auto* dlg = dynamic_cast<CCopyMoveDlg*>(d);
            // Inside the lambda a failed ASSERT leaves only the lambda, not the test.
            ASSERT_NE(dlg, nullptr);
            // Read before setup runs, because setup usually overwrites the kind.
            m_openedKind = dlg->m_nKind;
            setup(*dlg);
            // Setup changes members only. OK reads the controls back into the members, so without
            // this transfer the old control values would overwrite what setup chose.
            dlg->UpdateData(FALSE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(command);
    }

    struct Started {
        CString program;
        std::vector<CString> args;
    };
    std::vector<Started> m_started;
    // Until a first dialog has opened this matches no kind, so a run that never reached its dialog
    // is noticed.
    int m_openedKind = -1;
};

}  // namespace

// All cases copy from one open source, each into a new target of its own. The target then holds
// exactly what the kind selected, and no duplicate question can come from an earlier case.
TEST_F(CopyMoveTest, EachKindCopiesItsEntries) {
    using K = CCopyMoveDlg;
    struct Case {
        const char* name;
        std::function<void(CCopyMoveDlg&)> setup;
        Texts expected;
    };
    // Makes the setup for cases that need nothing but the kind.
    auto kind = [](int k) { return [k](CCopyMoveDlg& d) { d.m_nKind = k; }; };
    const std::vector<Case> cases = {
        {"selected entry", kind(K::kindSelected), {"#1"}},
        {"marked", kind(K::kindMarked), {"Dog"}},
        {"conflicts",
         [](CCopyMoveDlg& d) {
             // An opening bracket alone is no conflict: "[a|b]" is chosen and "[x" is left.
             d.m_nKind = K::kindContaining;
             d.m_bConflicts = 1;
         },
         {"[a|b]"}},
        {"numbers",
         [](CCopyMoveDlg& d) {
             d.m_nKind = K::kindContaining;
             d.m_bNumbers = 1;
         },
         {"No. 5", "#1"}},
        {"phrases and proper names",
         [](CCopyMoveDlg& d) {
             // Checked boxes add up: "cat food" comes in as a phrase and "Dog" as a proper name,
             // though neither fits the other box.
             d.m_nKind = K::kindContaining;
             d.m_bPhrases = 1;
             d.m_bProperNames = 1;
         },
         {"cat food", "the cat", "a cat sat", "say \"hi\"", "No. 5", "kd dog", "Dog"}},
        {"briefs longer than 8",
         [](CCopyMoveDlg& d) {
             // The limit itself is excluded and only single strokes count. "say "hi"" has exactly
             // 8 characters and stays out, and "plaintiffs" has 10 but is written in two strokes,
             // which leaves "jurisdiction".
             d.m_nKind = K::kindBriefs;
             d.m_nLetterCount = 8;
         },
         {"jurisdiction"}},
        {"briefs equal to 3",
         [](CCopyMoveDlg& d) {
             // Every character counts, not just letters, so "a*b" has length 3. "kdt" has it too
             // but takes three strokes.
             d.m_nKind = K::kindBriefs;
             d.m_nBriefCompare = K::briefEqual;
             d.m_nLetterCount = 3;
         },
         {"cat", "Dog", "a*b", "ing"}},
        {"partial steno",
         [](CCopyMoveDlg& d) {
             // The stroke may stand first, in the middle or last: KAT/HROG, AEU/KAT/SAT and -T/KAT
             // are all chosen, and so is KAT alone.
             d.m_nKind = K::kindPartialSteno;
             d.m_strPartialSteno = "KAT";
         },
         {"cat", "cat food", "the cat", "a cat sat", "catalog", "kd dog", "kdt"}},
        {"any of this steno only",
         [](CCopyMoveDlg& d) {
             // Every other outline holds at least one key besides S, T, P and H, so only "so"
             // remains.
             d.m_nKind = K::kindAnySteno;
             d.m_strAnySteno = "STPH";
         },
         {"so"}},
        {"whole word",
         [](CCopyMoveDlg& d) {
             // "catalog" is left out because the text runs on into more letters; "the cat" and "a
             // cat sat" have the word on its own.
             d.m_nKind = K::kindWords;
             d.m_nWordMatch = K::wordWhole;
             d.m_strWordText = "cat";
         },
         {"cat", "cat food", "the cat", "a cat sat"}},
        {"begin with",
         [](CCopyMoveDlg& d) {
             // Here the text need not end at a word boundary, so "catalog" is chosen, while "the
             // cat" does not start with it.
             d.m_nKind = K::kindWords;
             d.m_nWordMatch = K::wordBegin;
             d.m_strWordText = "cat";
         },
         {"cat", "cat food", "catalog"}},
        {"end with",
         [](CCopyMoveDlg& d) {
             d.m_nKind = K::kindWords;
             d.m_nWordMatch = K::wordEnd;
             d.m_strWordText = "cat";
         },
         {"cat", "the cat"}},
        {"count at least 2",
         [](CCopyMoveDlg& d) {
             // The count is the last number of an entry: 5 for "cat", 2 for "catalog" and 1 for
             // "Dog". The bound is included, so 2 qualifies, and entries given no count stay out.
             d.m_nKind = K::kindTranCount;
             d.m_nCountCompare = K::countGreaterEqual;
             d.m_nCountValue = 2;
         },
         {"cat", "catalog"}},
        {"count equal to 1",
         [](CCopyMoveDlg& d) {
             d.m_nKind = K::kindTranCount;
             d.m_nCountCompare = K::countEqual;
             d.m_nCountValue = 1;
         },
         {"Dog"}},
        {"prefix",
         [](CCopyMoveDlg& d) {
             // Only the checked flag selects, so "ing" with its suffix flag stays. With no flag
             // checked, as in the next case, nothing is chosen, yet the copy still completes with
             // a count of 0.
             d.m_nKind = K::kindFlags;
             d.m_bPrefix = 1;
         },
         {"un"}},
        {"neither flag", kind(K::kindFlags), {}},
        {"ends with stroke",
         [](CCopyMoveDlg& d) {
             // This kind skips single strokes: "Dog" is TKOG alone and stays, while KAT/-D/TKOG
             // ends with that stroke and is taken.
             d.m_nKind = K::kindMultiStroke;
             d.m_strStroke = "TKOG";
         },
         {"kd dog"}},
        {"contains stroke",
         [](CCopyMoveDlg& d) {
             // Unlike the partial steno case with the same stroke, "cat" is missing here, because
             // KAT alone is not a multiple stroke outline.
             d.m_nKind = K::kindMultiStroke;
             d.m_nStrokeMatch = K::strokeContain;
             d.m_strStroke = "KAT";
         },
         {"cat food", "the cat", "a cat sat", "catalog", "kd dog", "kdt"}},
        {"no vowel single", kind(K::kindNoVowels), {"so", "ing", "[x"}},
        {"no vowel second",
         [](CCopyMoveDlg& d) {
             // The named position must be the only one without a vowel. In KAT/-D/TKOG just the
             // second stroke lacks one; KAT/-D/-T lacks one in the third as well and belongs to
             // the next case.
             d.m_nKind = K::kindNoVowels;
             d.m_nVowelPosition = K::vowelsSecond;
         },
         {"kd dog"}},
        {"no vowel second and third",
         [](CCopyMoveDlg& d) {
             d.m_nKind = K::kindNoVowels;
             d.m_nVowelPosition = K::vowelsSecondThird;
         },
         {"kdt"}},
    };
    MakeDictionary(Path("Source.dct"), kEntries);
    ASSERT_TRUE(StartOn(Path("Source.dct")));
    Paint();
    int n = 0;
    for (const Case& c : cases) {
        const std::string target = Path(("Target" + std::to_string(n++) + ".dct").c_str());
        Run(ID_EDIT_COPY_TO, target, c.setup);
        EXPECT_EQ(m_openedKind, K::kindMarked) << c.name;  // the dictionary holds a marked entry
        EXPECT_EQ(EnglishOf(target), c.expected) << c.name;
        CString status;
        // The number comes from the expected set, which works because no two chosen entries share
        // an English text. It also catches an entry copied twice, which the set would hide.
        status.Format("Copied %d entries", static_cast<int>(c.expected.size()));
        EXPECT_EQ(StatusText(), status) << c.name;
    }
    // Copying leaves the source as it was and starts no second instance unasked.
    EXPECT_EQ(EnglishOf(Path("Source.dct")).size(), kEntries.size());
    EXPECT_TRUE(m_started.empty());
}

// These characters have a meaning in a Like pattern or a quoted string, so each must be matched as
// itself. Taken as a pattern, "#" stands for any digit and would also find "No. 5"; literally it
// finds only "#1". An unclosed "[" must likewise find both texts that contain it.
TEST_F(CopyMoveTest, WordTextsMatchLiterally) {
    struct Case {
        const char* text;
        Texts expected;
    } cases[] = {
        {"?", {"why?"}},     {"*", {"a*b"}},         {"[", {"[a|b]", "[x"}},
        {"#", {"#1"}},       {"\"", {"say \"hi\""}}, {"[a|", {"[a|b]"}},
    };
    MakeDictionary(Path("Source.dct"), kEntries);
    ASSERT_TRUE(StartOn(Path("Source.dct")));
    Paint();
    int n = 0;
    for (const Case& c : cases) {
        const std::string target = Path(("Words" + std::to_string(n++) + ".dct").c_str());
        // Capturing the loop variable by reference is fine, because Run returns only after the
        // dialog has used it.
        Run(ID_EDIT_COPY_TO, target, [&](CCopyMoveDlg& d) {
            d.m_nKind = CCopyMoveDlg::kindWords;
            d.m_nWordMatch = CCopyMoveDlg::wordContain;
            d.m_strWordText = c.text;
        });
        EXPECT_EQ(EnglishOf(target), c.expected) << c.text;
    }
}

TEST_F(CopyMoveTest, MoveOfMarkedEntriesKeepsOldCopyAndDeletesOnlyWrittenEntries) {
    MakeDictionary(Path("Main.dct"), {{"KAT", "cat", CTranFlags::flagMarked},
                                      {"TKOG", "dog", CTranFlags::flagMarked},
                                      {"PWEUG", "big", CTranFlags::flagMarked},
                                      {"HAT", "hat"}});
    // The target holds "dog" already under another text: the user keeps it, so "dog" stays.
    MakeDictionary(Path("Other.dct"), {{"TKOG", "doggy"}});
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    Paint();
    // The counts are established before the move, so the checks at the end show that the deletes
    // adjusted them.
    rs()->CountEntries();
    ASSERT_EQ(rs()->GetMarkedCount(), 3);
    // The duplicate question for "dog": Keep the target's entry.
    int asked = 0;
    // A timer can still be pending when the test ends. The flag is shared, so such a late call can
    // read it and return before it touches asked, which is a local of the test and gone by then.
    auto alive = std::make_shared<bool>(true);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [alive, poll, &asked]() {
        if (!*alive) return;
        // The duplicate question opens in the middle of the move, while Command has not yet
        // returned, so it is watched for by timer. The cast leaves the Copy and Move dialog alone,
        // which Run drives.
        if (auto* d = dynamic_cast<CDuplicateEntryDlg*>(CDialog::GetRunningModal())) {
            ++asked;
            d->m_nChoice = 1;
            // Ending the dialog directly skips the transfer that OK would do from the controls, so
            // the choice set above is kept.
            d->EndDialog(IDOK);
        }
        // A single shot fires once, so each call arms the next.
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(5, *poll);
    Run(ID_EDIT_MOVE_TO, Path("Other.dct"), [](CCopyMoveDlg& d) { d.m_nKind = CCopyMoveDlg::kindMarked; });
    // The ".old" copy holds every entry as it was before the move.
    EXPECT_EQ(EnglishOf(Path("Main.old")), (Texts{"cat", "dog", "big", "hat"}));
    const Texts target = EnglishOf(Path("Other.dct"));
    EXPECT_TRUE(target.count("cat") && target.count("big"));
    const Texts left = EnglishOf(Path("Main.dct"));
    EXPECT_FALSE(left.count("cat") || left.count("big"));
    EXPECT_TRUE(left.count("hat"));
    *alive = false;
    EXPECT_EQ(asked, 1);
    // The target kept its own text, so "dog" was not written there and stays.
    EXPECT_TRUE(left.count("dog"));
    EXPECT_TRUE(target.count("doggy") && !target.count("dog"));
    // The number is that of the chosen entries, "dog" included, though only "cat" and "big" were
    // deleted.
    EXPECT_EQ(StatusText(), "Moved 3 entries");
    // The list's counts follow the deletes.
    EXPECT_EQ(rs()->GetEntryCount(), 2);
    // Four entries less two leaves two, and three marked less two leaves one: "dog", still marked.
    EXPECT_EQ(rs()->GetMarkedCount(), 1);
}

TEST_F(CopyMoveTest, OpenOnCompletionStartsTheProgramOnTheTarget) {
    MakeDictionary(Path("Source.dct"), {{"KAT", "cat"}, {"TKOG", "dog"}});
    ASSERT_TRUE(StartOn(Path("Source.dct")));
    Paint();
    Run(ID_EDIT_COPY_TO, Path("New.dct"), [](CCopyMoveDlg& d) {
        // With no marked entry the dialog falls back to the selected entry, here "cat" on the top
        // row.
        EXPECT_EQ(d.m_nKind, CCopyMoveDlg::kindSelected);  // nothing is marked
        d.m_bOpenOnCompletion = 1;
    });
    // A target that did not exist is created and receives the entry.
    EXPECT_EQ(EnglishOf(Path("New.dct")), (Texts{"cat"}));
    // ASSERT, because the lines below index the first element.
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0].program, GlossaristProgramPath());
    // A full path, so the start does not depend on the current folder or a search path.
    EXPECT_EQ(m_started[0].program.Left(1), "/");
    ASSERT_EQ(m_started[0].args.size(), 2u);
    EXPECT_EQ(m_started[0].args[0], CString(Path("New.dct").c_str()));
    EXPECT_EQ(m_started[0].args[1], "/NOFORMAT");
    // The check is remembered for the next run.
    Run(ID_EDIT_COPY_TO, Path("New2.dct"), [](CCopyMoveDlg& d) {
        // The box comes up checked from the run before. It is cleared again, so this second copy
        // must add no start and the count stays at 1.
        EXPECT_EQ(d.m_bOpenOnCompletion, 1);
        d.m_bOpenOnCompletion = 0;
    });
    EXPECT_EQ(m_started.size(), 1u);
}

TEST_F(CopyMoveTest, CopyOrMoveToItselfIsRefusedWhateverTheSpelling) {
    MakeDictionary(Path("Source.dct"), {{"KAT", "cat", CTranFlags::flagMarked}});
    ASSERT_TRUE(StartOn(Path("Source.dct")));
    Paint();
    for (UINT command : {ID_EDIT_COPY_TO, ID_EDIT_MOVE_TO}) {
        // Without this, the message left by the copy could satisfy the check for the move.
        m_ui.Clear();
        // "/./" names the same file in different characters, so comparing the two paths as plain
        // text would miss it.
        Run(command, m_dir + "/./Source.dct", [](CCopyMoveDlg&) {});
        EXPECT_TRUE(m_ui.LastMessage().Find("to itself") >= 0) << m_ui.LastMessage();
    }
    EXPECT_EQ(EnglishOf(Path("Source.dct")), (Texts{"cat"}));
}

TEST_F(CopyMoveTest, MoveWithoutBackupAsksFirst) {
    // A name without an extension has no ".old" path, so the move cannot make its copy and has to
    // ask.
    MakeDictionary(Path("Plain"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("Plain")));
    Paint();
    m_ui.QueueAnswer(IDNO);
    // Run is not used, since it would queue a target. The No comes before the target is asked for,
    // so no file request may appear.
    DriveModal([](CDialog* d) { d->SendMessage(WM_COMMAND, IDOK, 0); });
    Command(ID_EDIT_MOVE_TO);
    EXPECT_EQ(m_ui.LastMessage(),
              "The current dictionary could not be backed up.  Do you wish to move the entries anyway?");
    EXPECT_EQ(StatusText(), "Move operation aborted by user.");
    EXPECT_TRUE(m_ui.FileRequests().empty());
    EXPECT_EQ(EnglishOf(Path("Plain")), (Texts{"cat"}));
}

TEST_F(CopyMoveTest, DialogEnablesTheChosenKindsControls) {
    MakeDictionary(Path("Source.dct"), {{"KAT", "cat"}});
    ASSERT_TRUE(StartOn(Path("Source.dct")));
    Paint();
    DriveModal([](CDialog* d) {
        auto click = [d](int id) {
            // Setting the button sends no notification, so the click is sent by hand to make the
            // dialog update its controls. The range spans eleven buttons, one for each kind.
            d->CheckRadioButton(IDC_COPY_KIND_FIRST, IDC_COPY_KIND_FIRST + 10, id);
            d->SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED), 0);
        };
        auto enabled = [d](int id) { return d->GetDlgItem(id)->IsWindowEnabled() != FALSE; };
        // Nothing is marked, so the dialog opens on the selected entry, which needs no further
        // input: the other kinds' controls are off and OK is on.
        EXPECT_FALSE(enabled(IDC_COPY_PHRASES));
        EXPECT_FALSE(enabled(IDC_COPY_WORD_TEXT));
        EXPECT_TRUE(enabled(IDOK));
        click(IDC_COPY_KIND_FIRST + CCopyMoveDlg::kindContaining);
        EXPECT_TRUE(enabled(IDC_COPY_PHRASES));
        EXPECT_FALSE(enabled(IDOK));  // no box checked yet
        d->CheckDlgButton(IDC_COPY_NUMBERS, 1);
        d->SendMessage(WM_COMMAND, MAKELONG(IDC_COPY_NUMBERS, BN_CLICKED), 0);
        EXPECT_TRUE(enabled(IDOK));
        click(IDC_COPY_KIND_FIRST + CCopyMoveDlg::kindWords);
        EXPECT_FALSE(enabled(IDC_COPY_PHRASES));
        EXPECT_TRUE(enabled(IDC_COPY_WORD_TEXT));
        EXPECT_TRUE(enabled(IDC_COPY_WORD_MATCH));
        EXPECT_TRUE(enabled(IDOK));
        d->EndDialog(IDCANCEL);
    });
    Command(ID_EDIT_MOVE_TO);
    // Cancel ends the command before anything is copied.
    EXPECT_FALSE(AfxFileExists(Path("Source.old").c_str()));
    EXPECT_TRUE(m_ui.FileRequests().empty());
}

TEST(GlossaristStarterTest, StartsTheProgramWithItsArgumentsAndNoShell) {
    const std::string dir = tesstest::NewDir("starter");
    // A name a shell would split or expand arrives as one argument.
    const std::string made = dir + "/a b;$(echo x)";
    ASSERT_TRUE(GlossaristStartProgram("/usr/bin/touch", {CString(made.c_str())}));
    // The program runs on its own after the start returns, so the file may appear a little later.
    EXPECT_TRUE(SpinUntil([&] { return AfxFileExists(made.c_str()) != FALSE; }));
    EXPECT_FALSE(AfxFileExists((dir + "/x").c_str()));
    // A program that does not exist is reported by the start itself.
    EXPECT_FALSE(GlossaristStartProgram((dir + "/missing").c_str(), {}));
}

// Only a dot after the last separator, slash or backslash, begins an extension, and of several
// dots the last one counts. With no extension the result is empty, which leads the move to ask
// before going on without a copy.
TEST(GlossaristOldPathTest, ReplacesTheFileNamesExtensionOnly) {
    EXPECT_EQ(GlossaristOldPath("/d/Court.dct"), "/d/Court.old");
    EXPECT_EQ(GlossaristOldPath("/d/my.court.dct"), "/d/my.court.old");
    EXPECT_EQ(GlossaristOldPath("/d.v2/Court"), "");
    EXPECT_EQ(GlossaristOldPath("C:\\d.v2\\Court"), "");
}

// In English order the matches are three neighbours at the top and "the cat" at the end. Deleting
// must therefore not skip the row that moves up into a deleted one's place, and must go on past
// "dog" and "hat" to the last match.
TEST_F(CopyMoveTest, MoveByStrokeDeletesEveryMatchFromTheList) {
    MakeDictionary(Path("Main.dct"), {{"KAT", "cat"},
                                      {"KAT/HROG", "catalog"},
                                      {"-T/KAT", "the cat"},
                                      {"TKOG", "dog"},
                                      {"KAT/TPAOD", "cat food"},
                                      {"HAT", "hat"}});
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    Paint();
    rs()->CountEntries();
    Run(ID_EDIT_MOVE_TO, Path("Cats.dct"), [](CCopyMoveDlg& d) {
        d.m_nKind = CCopyMoveDlg::kindPartialSteno;
        d.m_strPartialSteno = "KAT";
    });
    EXPECT_EQ(EnglishOf(Path("Cats.dct")), (Texts{"cat", "catalog", "the cat", "cat food"}));
    EXPECT_EQ(EnglishOf(Path("Main.dct")), (Texts{"dog", "hat"}));
    EXPECT_EQ(rs()->GetEntryCount(), 2);
    EXPECT_EQ(StatusText(), "Moved 4 entries");
    // The rows at the top were deleted, so the list must now begin with the first entry left.
    EXPECT_EQ(TopText(), "dog");
}
