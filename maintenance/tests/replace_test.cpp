// Replace English, Replace Steno and Replace Partial Steno through the running program.
#include "ConfirmReplaceDlg.h"
#include "gloss_fixture.h"
#include "search/SearchDialogs.h"

#include <algorithm>
#include <map>

using namespace gloss;

namespace {

class ReplaceTest : public GlossTest {
protected:
    void OpenWith(const std::vector<Entry>& entries) {
        MakeDictionary(Path("Main.dct"), entries);
        WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
        ASSERT_TRUE(StartOn(Path("Main.dct")));
        Paint();
    }
    // Every entry: display outline -> English text.
    std::map<std::string, std::string> Entries() {
        std::map<std::string, std::string> out;
        CDictRecord* set = rs();
        for (set->MoveFirst(); !set->IsEOF(); set->MoveNext())
            out[set->GetSteno().GetStrDisplay(0).str()] = set->GetEnglish().str();
        return out;
    }
    // An expectation keyed by outlines as typed.
    static std::map<std::string, std::string> Expect(std::initializer_list<std::pair<const char*, const char*>> items) {
        std::map<std::string, std::string> out;
        for (const auto& [steno, english] : items) out[CSteno(CString(steno), 0).GetStrDisplay(0).str()] = english;
        return out;
    }
    // The replace dialog's step: fields set, then OK.
    template <class D>
    static std::function<void(CDialog*)> Fill(std::function<void(D&)> setup) {
        return [setup](CDialog* d) {
            auto* dlg = dynamic_cast<D*>(d);
            ASSERT_NE(dlg, nullptr);
            setup(*dlg);
            dlg->UpdateData(FALSE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        };
    }
    // A Replace Entry step: what it was offered, then the button.
    std::function<void(CDialog*)> Answer(UINT nButton, const char* newText = nullptr) {
        return [this, nButton, newText](CDialog* d) {
            auto* dlg = dynamic_cast<CConfirmReplaceDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            CString current, proposed;
            d->GetDlgItemText(IDC_CONFIRM_CURRENT, current);
            d->GetDlgItemText(IDC_CONFIRM_NEW, proposed);
            m_offered.push_back((current + " -> " + proposed + " | top " + TopText()).str());
            if (newText) d->SetDlgItemText(IDC_CONFIRM_NEW, newText);
            d->SendMessage(WM_COMMAND, nButton, 0);
        };
    }
    bool Reported() {
        for (const auto& m : m_ui.Messages())
            if (m.text == "Replacement complete") return true;
        return false;
    }
    std::vector<std::string> m_offered;
};

TEST_F(ReplaceTest, ReplaceEnglishWithoutConfirmation) {
    OpenWith({{"KAT", "cat"}, {"KAT/KAT", "cat cat"}, {"TKOG", "dog"}, {"KA*T", "Cat"}});
    // A text by itself: each occurrence once, and the run ends.
    ModalScript same({Fill<CReplaceEnglishDlg>([](CReplaceEnglishDlg& d) {
        d.m_strSearch = "cat";
        d.m_strReplace = "cat";
        d.m_bCase = 1;
        d.m_bConfirm = 0;
    })});
    Command(ID_REPLACE_ENGLISH);
    EXPECT_EQ(StatusText(), "Replaced 3");
    EXPECT_TRUE(Reported());
    // An empty replacement removes every occurrence (case sensitivity off here).
    m_ui.Clear();
    ModalScript empty({Fill<CReplaceEnglishDlg>([](CReplaceEnglishDlg& d) {
        d.m_strSearch = "cat";
        d.m_strReplace = "";
        d.m_bConfirm = 0;
    })});
    Command(ID_REPLACE_ENGLISH);
    EXPECT_EQ(StatusText(), "Replaced 4");
    EXPECT_EQ(Entries(), Expect({{"KAT", ""}, {"KAT/KAT", " "}, {"TKOG", "dog"}, {"KA*T", ""}}));
    EXPECT_TRUE(Reported());
    // The list's order and the search state are what they were.
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndEnglish);
    EXPECT_EQ(view()->m_nSearchKind, 1);
}

TEST_F(ReplaceTest, ReplaceEnglishFlagsAndTheSqlCharacters) {
    OpenWith({{"PRE", "pre-", CTranFlags::flagProperName | CTranFlags::flagMarked},
              {"PERS", "50%", 0},
              {"PWU", "a_b", 0}});
    // A flag in both masks ends up set; the marked bit stays.
    ModalScript flags({Fill<CReplaceEnglishDlg>([](CReplaceEnglishDlg& d) {
        d.m_strSearch = "pre";
        d.m_strReplace = "pre";
        d.m_bConfirm = 0;
        d.m_bAdd[5] = 1;     // prefix
        d.m_bRemove[5] = 1;  // prefix
        d.m_bRemove[6] = 1;  // proper name
    })});
    Command(ID_REPLACE_ENGLISH);
    EXPECT_EQ(FlagsOf("pre-").GetUShort(), CTranFlags::flagPrefix | CTranFlags::flagMarked);
    // "%" and "_" are plain characters.
    for (const char* text : {"%", "_"}) {
        ModalScript plain({Fill<CReplaceEnglishDlg>([text](CReplaceEnglishDlg& d) {
            d.m_strSearch = text;
            d.m_strReplace = "#";
            d.m_bConfirm = 0;
        })});
        Command(ID_REPLACE_ENGLISH);
        EXPECT_EQ(StatusText(), "Replaced 1") << text;
    }
    EXPECT_EQ(Entries(), Expect({{"PRE", "pre-"}, {"PERS", "50#"}, {"PWU", "a#b"}}));
}

TEST_F(ReplaceTest, ReplaceEnglishOffersEachOccurrence) {
    OpenWith({{"TKOG", "dog"}, {"KAT/KAT", "cat cat"}, {"KATS", "cats"}});
    // The answers follow what is offered: the first "cat" of "cat cat" stays, the second is
    // replaced, and "cats" takes the user's own text.
    auto answer = [this](CDialog* d) {
        CString proposed;
        d->GetDlgItemText(IDC_CONFIRM_NEW, proposed);
        if (proposed == "kit cat")
            Answer(IDNO)(d);
        else if (proposed == "kits")
            Answer(IDYES, "kittens")(d);
        else
            Answer(IDYES)(d);
    };
    ModalScript script({
        Fill<CReplaceEnglishDlg>([](CReplaceEnglishDlg& d) {
            EXPECT_EQ(d.m_bConfirm, 1);  // confirmation is on at first
            d.m_strSearch = "cat";
            d.m_strReplace = "kit";
        }),
        answer, answer, answer,
    });
    Command(ID_REPLACE_ENGLISH);
    EXPECT_EQ(script.Used(), 4u);
    const CString none = CTranFlags().GetStrDisplay();
    const std::string two = (CSteno(CString("KAT/KAT"), 0).GetStrDisplay(0) + "\tcat cat\t" + none).str();
    const std::string one = (CSteno(CString("KATS"), 0).GetStrDisplay(0) + "\tcats\t" + none).str();
    // Each offer shows its entry at the top of the list; the second "cat" is offered after No.
    std::vector<std::string> offered = m_offered;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{two + " -> cat kit | top cat cat", two + " -> kit cat | top cat cat",
                                                 one + " -> kits | top cats"}));
    EXPECT_EQ(Entries(), Expect({{"TKOG", "dog"}, {"KAT/KAT", "cat kit"}, {"KATS", "kittens"}}));
    EXPECT_TRUE(Reported());
    EXPECT_EQ(StatusText(), "Replaced 2");
    // The last offered entry stays the top row.
    EXPECT_EQ(TopText(), m_offered.back().find("cats") != std::string::npos ? "kittens" : "cat kit");
}

TEST_F(ReplaceTest, ReplaceEnglishCancelKeepsWhatWasWrittenAndEndsSilently) {
    OpenWith({{"KAT/KAT/KAT", "cat cat cat"}, {"TKOG", "dog"}});
    ModalScript script({
        Fill<CReplaceEnglishDlg>([](CReplaceEnglishDlg& d) {
            d.m_strSearch = "cat";
            d.m_strReplace = "dog";
        }),
        Answer(IDYES),
        Answer(IDCANCEL),
    });
    Command(ID_REPLACE_ENGLISH);
    EXPECT_EQ(script.Used(), 3u);
    EXPECT_EQ(Entries(), Expect({{"KAT/KAT/KAT", "dog cat cat"}, {"TKOG", "dog"}}));
    EXPECT_FALSE(Reported());
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndEnglish);
}

TEST_F(ReplaceTest, ReplaceEnglishCancelNumbersTheRowsInTheOrderShownAgain) {
    // "aaa cat" is the first entry in English order and far down in outline order.
    std::vector<Entry> entries = NumberedEntries(60);
    entries.push_back({"WRAOEUT", "aaa cat"});
    OpenWith(entries);
    int offeredRow = -1;
    ModalScript script({
        Fill<CReplaceEnglishDlg>([](CReplaceEnglishDlg& d) {
            d.m_strSearch = "cat";
            d.m_strReplace = "dog";
        }),
        [&](CDialog* d) {
            offeredRow = view()->m_nTopRow;
            Answer(IDCANCEL)(d);
        },
    });
    Command(ID_REPLACE_ENGLISH);
    EXPECT_EQ(script.Used(), 2u);
    ASSERT_GT(offeredRow, 0);  // numbered in outline order while offered
    EXPECT_EQ(rs()->GetCurrentIndex(), CDictRecord::m_strIndEnglish);
    EXPECT_EQ(TopText(), "aaa cat");
    EXPECT_EQ(view()->m_nTopRow, 0);
}

TEST_F(ReplaceTest, ReplaceStenoSkipsAnOutlineThatIsTaken) {
    OpenWith({{"KAT", "cat"}, {"KAT/-S", "cats"}, {"KAT/-Z", "cats again"}, {"KA*T", "taken"}});
    ModalScript script({Fill<CReplaceStenoDlg>([](CReplaceStenoDlg& d) {
        d.m_strSearch = "KAT";
        d.m_strReplace = "KA*T";
        d.m_bConfirm = 0;
    })});
    Command(ID_REPLACE_STENO);
    EXPECT_EQ(StatusText(), "Replaced 2  Skipped 1");
    EXPECT_EQ(Entries(), Expect({{"KAT", "cat"}, {"KA*T/-S", "cats"}, {"KA*T/-Z", "cats again"}, {"KA*T", "taken"}}));
    EXPECT_TRUE(Reported());
    // A later Search Next looks for the outline replaced.
    EXPECT_EQ(view()->m_stenoSearch, CSteno(CString("KAT"), 0));
}

TEST_F(ReplaceTest, ReplaceStenoNoGoesOnAfterTheOfferedRun) {
    OpenWith({{"-S/-S/-S", "three"}, {"TKOG", "dog"}});
    m_ui.QueueAnswer(IDNO);
    m_ui.QueueAnswer(IDYES);
    m_ui.QueueAnswer(IDCANCEL);
    ModalScript script({Fill<CReplaceStenoDlg>([](CReplaceStenoDlg& d) {
        d.m_strSearch = "-S";
        d.m_strReplace = "";
    })});
    Command(ID_REPLACE_STENO);
    // No on the first run, Yes removes the second, Cancel on the third ends the run.
    EXPECT_EQ(Entries(), Expect({{"-S/-S", "three"}, {"TKOG", "dog"}}));
    int asked = 0;
    for (const auto& m : m_ui.Messages()) asked += m.text == "Replace Steno?";
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(Reported());
    EXPECT_EQ(StatusText(), "Replaced 1  Skipped 0");
}

TEST_F(ReplaceTest, ReplacePartialSteno) {
    OpenWith({{"KAT", "cat"}, {"KAT/-S", "cats"}, {"TKOG/KAT", "dog cat"}, {"-F", "of"}});
    // All four fields empty: every stroke is written as it was, and counted.
    ModalScript same({Fill<CKRReplacePartialSteno>([](CKRReplacePartialSteno& d) { d.m_bConfirm = 0; })});
    Command(ID_REPLACE_PARTIAL_STENO);
    EXPECT_EQ(StatusText(), "Replaced 6  Skipped 0");
    // Strokes with A get the asterisk and lose -T, in entries of several strokes only.
    ModalScript keys({Fill<CKRReplacePartialSteno>([](CKRReplacePartialSteno& d) {
        d.m_bConfirm = 0;
        d.m_strStrokesWith = "A";
        d.m_strStrokeWith = "*";
        d.m_strStrokeWithout = "-T";
        d.m_bMultipleOnly = 1;
    })});
    Command(ID_REPLACE_PARTIAL_STENO);
    EXPECT_EQ(StatusText(), "Replaced 2  Skipped 0");
    EXPECT_EQ(Entries(), Expect({{"KAT", "cat"}, {"KA*/-S", "cats"}, {"TKOG/KA*", "dog cat"}, {"-F", "of"}}));
    EXPECT_EQ(view()->m_stenoWith, CSteno(CString("A"), 0));
    EXPECT_EQ(view()->m_nSearchKind, 2);
}

}  // namespace
