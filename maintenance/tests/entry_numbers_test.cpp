// The "#" column after the commands that put an entry at the top of the list by a jump (search
// hits, replace offers, Go to Steno that finds nothing, the ASCII export): the number drawn is
// the entry's place in the list's current order, as a walk of that order counts it.
#include "ConfirmReplaceDlg.h"
#include "gloss_fixture.h"
#include "search/SearchDialogs.h"

using namespace gloss;

namespace {

constexpr int kEntries = 120;

class EntryNumbersTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        MakeDictionary(Path("Numbers.dct"), NumberedEntries(kEntries));
        WriteProfileInt("MainView", "ShowEntryNumbers", 1);
        WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
        ASSERT_TRUE(StartOn(Path("Numbers.dct")));
        ASSERT_TRUE(rs()->m_bCounted);
    }
    // The 1-based place of the entry with this text in the order of the index, counted on a
    // recordset of its own.
    long PlaceOf(const CString& english, const CString& index) {
        CDictRecord* own = doc()->m_dictionary.OpenDictRecord(dbOpenTable);
        own->SetCurrentIndex(index);
        long n = 0, found = -1;
        for (own->MoveFirst(); !own->IsEOF(); own->MoveNext()) {
            ++n;
            if (own->GetEnglish() == english) found = n;
        }
        doc()->m_dictionary.CloseDictRecord(own);
        return found;
    }
    // The texts drawn in the "#" column, top row first.
    std::vector<CString> Numbers() {
        CRecordingDC dc;
        view()->OnDraw(&dc);
        std::vector<CString> out;
        const int top = view()->m_nHeaderHeight + 3;
        for (const CDrawOp& op : dc.TextOps())
            if (op.logical.left == 3 && op.logical.top >= top) out.push_back(op.text);
        return out;
    }
    // The number on the top row and the number the top entry has in the current order.
    std::pair<CString, CString> Shown() {
        const std::vector<CString> numbers = Numbers();
        CString want;
        want.Format("%ld", PlaceOf(TopText(), rs()->GetCurrentIndex()));
        return {numbers.empty() ? CString("<none>") : numbers.front(), want};
    }
    // A dialog step: the fields, then OK.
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
};

}  // namespace

TEST_F(EntryNumbersTest, JumpsShowTheEntrysNumberInTheCurrentOrder) {
    // The steno text of an entry, for the steno searches.
    const std::vector<Entry> entries = NumberedEntries(kEntries);
    auto stenoOf = [&](int i) { return CString(entries[static_cast<size_t>(i)].steno); };
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"search English",
         [&] { RunDialog<CSearchEnglishDlg>(ID_SEARCH_ENGLISH, [](CSearchEnglishDlg& d) { d.m_strEnglish = "W0031"; }); }},
        {"search English, then F3 to the next hit",
         [&] {
             RunDialog<CSearchEnglishDlg>(ID_SEARCH_ENGLISH, [](CSearchEnglishDlg& d) {
                 d.m_strEnglish = "W009";
                 d.m_bWholeWords = 0;
             });
             frame()->TranslateAccelerator(VK_F3, FVIRTKEY);
             QApplication::processEvents();
         }},
        {"search steno", [&] {
             const CString steno = stenoOf(77);
             RunDialog<CSearchStenoDlg>(ID_SEARCH_STENO, [steno](CSearchStenoDlg& d) { d.m_strSteno = steno; });
         }},
        {"search English for the last entry", [&] {
             // The entry that comes last in this order.
             CDictRecord* own = doc()->m_dictionary.OpenDictRecord(dbOpenTable);
             own->SetCurrentIndex(rs()->GetCurrentIndex());
             own->MoveLast();
             const CString last = own->GetEnglish();
             doc()->m_dictionary.CloseDictRecord(own);
             RunDialog<CSearchEnglishDlg>(ID_SEARCH_ENGLISH, [last](CSearchEnglishDlg& d) {
                 d.m_strEnglish = last;
                 d.m_bWholeWords = 1;
             });
         }},
        {"Go to Steno that finds nothing", [&] {
             Key(Qt::Key_PageDown);
             Paint();
             RunDialog<CStenoDlg>(ID_SEARCH_GOTO_STENO, [](CStenoDlg& d) { d.m_strSteno = "STKPWHRAOEUFRPBLGTSDZ"; });
         }},
        {"Export ASCII", [&] {
             Key(Qt::Key_PageDown);
             Paint();
             m_ui.QueueFile(Path("Out.csv").c_str(), 1, {FALSE});
             Command(ID_FILE_EXPORT_ASCII);
         }},
    };
    for (UINT order : {ID_ORDER_STENO, ID_ORDER_ENGLISH}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (order == ID_ORDER_STENO ? " in steno order" : " in English order"));
            Command(order);
            Paint();
            // Start a page or two down, so a stale counter would show.
            Key(Qt::Key_PageDown);
            Key(Qt::Key_PageDown);
            Paint();
            m_ui.Clear();
            c.run();
            Paint();
            const auto [shown, want] = Shown();
            EXPECT_EQ(shown, want) << "top entry " << TopText().str();
            // The rows below count on from the top row, and no row is numbered past the end.
            const std::vector<CString> numbers = Numbers();
            for (size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(atol(numbers[i]), atol(numbers[0]) + static_cast<long>(i));
            if (!numbers.empty()) {
                EXPECT_LE(atol(numbers.back()), kEntries);
            }
        }
    }
}

TEST_F(EntryNumbersTest, ReplaceOffersShowTheEntrysNumberInEitherOrder) {
    for (UINT order : {ID_ORDER_STENO, ID_ORDER_ENGLISH}) {
        SCOPED_TRACE(order == ID_ORDER_STENO ? "steno order" : "English order");
        Command(order);
        Paint();
        Key(Qt::Key_PageDown);
        Paint();
        std::vector<std::pair<CString, CString>> offers;
        auto answer = [&](CDialog* d) {
            ASSERT_NE(dynamic_cast<CConfirmReplaceDlg*>(d), nullptr);
            Paint();
            offers.push_back(Shown());
            d->SendMessage(WM_COMMAND, IDNO, 0);
        };
        ModalScript script({
            Fill<CReplaceEnglishDlg>([](CReplaceEnglishDlg& d) {
                d.m_strSearch = "W005";
                d.m_strReplace = "X";
                d.m_bConfirm = 1;
            }),
            answer, answer, answer, answer, answer, answer, answer, answer, answer, answer,
        });
        Command(ID_REPLACE_ENGLISH);
        ASSERT_EQ(offers.size(), 10u);  // W0050 ... W0059, every one refused
        for (const auto& [shown, want] : offers) EXPECT_EQ(shown, want);
    }
}
