// Printing the dictionary list: the typed entry ranges, the criteria selections, the Print
// Options dialog, and printed and previewed pages read back from the PDF and the preview.
#include "gloss_fixture.h"
#include "print/EntrySelectionDialog.h"
#include "tess_pdf_printer.h"

#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

using namespace gloss;

namespace {

// A printer that writes PDF: 300 dpi Letter with a quarter inch it cannot print on.
using tesstest::PdfPrinter;

// pdftotext's text of every page, in drawing order.
std::vector<std::string> PdfPages(const std::string& pdf) {
    std::vector<std::string> pages;
    const std::string cmd = "pdftotext -q -raw '" + pdf + "' - 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    std::size_t start = 0;
    for (std::size_t ff; (ff = out.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(out.substr(start, ff - start));
    return pages;
}

// The "W0000"-style translations of a page, in order.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    const std::regex word("W[0-9]{4}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

std::vector<std::string> Numbered(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
        char w[16];
        std::snprintf(w, sizeof w, "W%04d", i);
        out.push_back(w);
    }
    return out;
}

constexpr unsigned short U = CTranFlags::flagSuffix, N = CTranFlags::flagCapitalizeNext,
                         P = CTranFlags::flagPrefix, PN = CTranFlags::flagProperName;

class PrintListTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        m_pdf = Path("list.pdf");
        m_printer.strOutput = m_pdf.c_str();
        AfxSetPrinterSource(&m_printer);
    }
    void TearDown() override {
        GlossTest::TearDown();
        AfxSetPrinterSource(nullptr);
    }
    // What the print walk selects, in order.
    std::vector<std::string> Selected() {
        std::vector<std::string> out;
        CGlossaristView* v = view();
        v->FirstPrintEntry();
        while (v->m_pPrintSet && !v->m_pPrintSet->IsEOF() && !v->m_pPrintSet->IsEmpty()) {
            out.push_back(v->m_pPrintSet->GetEnglish().GetString());
            v->NextPrintEntry();
        }
        return out;
    }
    // Runs Print Options with the choices the steps make.
    void PrintOptions(std::function<void(CEntrySelectionDialog&)> steps) {
        DriveModal([steps](CDialog* d) {
            auto* dlg = dynamic_cast<CEntrySelectionDialog*>(d);
            ASSERT_NE(dlg, nullptr);
            steps(*dlg);
        });
        Command(ID_FILE_PRINT_OPTIONS);
    }
    // Chooses a mode as a click on its radio button would.
    static void ChooseMode(CDialog& d, int nID) {
        for (int id : {IDC_PRINT_ALL, IDC_PRINT_BY_NUMBERS, IDC_PRINT_BY_CRITERIA}) d.CheckDlgButton(id, id == nID);
        d.SendMessage(WM_COMMAND, MAKELONG(nID, BN_CLICKED), 0);
    }
    void ChooseRanges(const char* ranges) {
        PrintOptions([ranges](CEntrySelectionDialog& d) {
            ChooseMode(d, IDC_PRINT_BY_NUMBERS);
            d.SetDlgItemText(IDC_PRINT_RANGES, ranges);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
    }
    // The lines a page holds on the test printer, from a preview of the open dictionary.
    int LinesPerPage() {
        Command(ID_FILE_PRINT_PREVIEW);
        CPreviewView* preview = CPreviewView::GetActive();
        EXPECT_NE(preview, nullptr);
        if (preview) preview->OnPreviewClose();
        return view()->m_nPrintLines;
    }
    PdfPrinter m_printer;
    std::string m_pdf;
};

}  // namespace

TEST(PrintRanges, TheCheckOfTypedRanges) {
    const struct {
        const char* text;
        BOOL valid;
    } cases[] = {{"1,3,5-12", TRUE}, {"7", TRUE},   {"1,,3", TRUE}, {"1-3-5", TRUE}, {"12-5", TRUE},
                 {"a", FALSE},       {"1,", FALSE}, {",1", FALSE},  {"", FALSE},     {"1 2", FALSE},
                 {"-1", FALSE},      {"1;2", FALSE}};
    for (const auto& c : cases) EXPECT_EQ(CEntrySelectionDialog::CheckRanges(c.text), c.valid) << c.text;
}

TEST(PrintRanges, MatchingNumbersAgainstRanges) {
    const struct {
        const char* ranges;
        long number;
        BOOL match;
    } cases[] = {
        {"1,3,5-12", 1, TRUE},  {"1,3,5-12", 2, FALSE}, {"1,3,5-12", 3, TRUE}, {"1,3,5-12", 5, TRUE},
        {"1,3,5-12", 12, TRUE}, {"1,3,5-12", 13, FALSE}, {"12-5", 7, FALSE},   {"7", 7, TRUE},
        {"1,,3", 2, FALSE},     {"1,,3", 3, TRUE},       {"1,,3", 0, TRUE},     // an empty piece is 0
        {"1-3-5", 3, TRUE},     {"1-3-5", 4, FALSE},     {" 4", 4, TRUE},       {"-5-3", 1, TRUE},
        // Figures beyond a long stay at its end, so a huge upper bound takes everything after.
        {"2-99999999999999999999", 2147483647L, TRUE}, {"99999999999999999999", 5, FALSE},
        {"99999999999999999999-1", 1, FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGlossaristView::MatchEntryRanges(c.ranges, c.number), c.match) << c.ranges << " " << c.number;
}

TEST_F(PrintListTest, EntryRangesSelectByTheListsNumbers) {
    MakeDictionary(Path("N.dct"), NumberedEntries(20));
    ASSERT_TRUE(StartOn(Path("N.dct")));
    EXPECT_EQ(view()->m_nPrintMode, 0);
    EXPECT_EQ(Selected(), Numbered(0, 19));
    const struct {
        const char* ranges;
        std::vector<std::string> selected;
    } cases[] = {
        {"1,3,5-12", [] {
             std::vector<std::string> v{"W0000", "W0002"};
             for (auto& w : Numbered(4, 11)) v.push_back(w);
             return v;
         }()},
        {"12-5", {}},
        {"7", {"W0006"}},
        {"1-3-5", Numbered(0, 2)},
        {"19-99999999999999999999", Numbered(18, 19)},
    };
    for (const auto& c : cases) {
        ChooseRanges(c.ranges);
        EXPECT_EQ(view()->m_nPrintMode, 1) << c.ranges;
        EXPECT_EQ(view()->m_strPrintRanges, CString(c.ranges));
        EXPECT_EQ(Selected(), c.selected) << c.ranges;
    }
    // Back to all entries: the typed ranges are dropped.
    PrintOptions([](CEntrySelectionDialog& d) {
        EXPECT_EQ(d.m_nPrintMode, 1);
        ChooseMode(d, IDC_PRINT_ALL);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(view()->m_strPrintRanges, CString());
    EXPECT_EQ(Selected().size(), 20u);
}

TEST_F(PrintListTest, CriteriaSelectThroughBoundValues) {
    MakeDictionary(Path("C.dct"), {{"KAT", "cat"},
                                   {"TKOG", "dog"},
                                   {"KOFT", "[a|b]"},
                                   {"-S", "s", U},
                                   {"-G", "ing", static_cast<unsigned short>(U | N)},
                                   {"PRE", "pre", P},
                                   {"STAR", "a*b?c"},
                                   {"ABC", "abc"},
                                   {"SAEU", "say \"hi\""},
                                   {"SKWRAO*EU", "Zed", PN},
                                   {"KWOET", "it's' OR 1=1 --"}});
    ASSERT_TRUE(StartOn(Path("C.dct")));
    using S = std::vector<std::string>;
    const struct {
        const char* name;
        const char *from, *to, *containing;
        int conflicts, prefix, suffix, capitalize, proper;
        S selected;
    } cases[] = {
        {"nothing chosen", "", "", "", 0, 0, 0, 0, 0,
         {"[a|b]", "a*b?c", "abc", "cat", "dog", "ing", "it's' OR 1=1 --", "pre", "s", "say \"hi\"", "Zed"}},
        {"from and to", "d", "p", "", 0, 0, 0, 0, 0, {"dog", "ing", "it's' OR 1=1 --"}},
        {"wildcards are literal", "", "", "*b?", 0, 0, 0, 0, 0, {"a*b?c"}},
        {"a quote", "", "", "\"hi\"", 0, 0, 0, 0, 0, {"say \"hi\""}},
        {"a quote that would end SQL text", "", "", "' OR 1=1", 0, 0, 0, 0, 0, {"it's' OR 1=1 --"}},
        {"conflicts", "", "", "", 1, 0, 0, 0, 0, {"[a|b]"}},
        {"suffix alone is exactly the suffix", "", "", "", 0, 0, 1, 0, 0, {"s"}},
        {"suffix and capitalize", "", "", "", 0, 0, 1, 1, 0, {"ing"}},
        {"prefix", "", "", "", 0, 1, 0, 0, 0, {"pre"}},
        {"proper name", "", "", "", 0, 0, 0, 0, 1, {"Zed"}},
        {"text and range together", "a", "", "b", 0, 0, 0, 0, 0, {"a*b?c", "abc"}},
    };
    for (const auto& c : cases) {
        PrintOptions([&c](CEntrySelectionDialog& d) {
            ChooseMode(d, IDC_PRINT_BY_CRITERIA);
            d.SetDlgItemText(IDC_PRINT_FROM, c.from);
            d.SetDlgItemText(IDC_PRINT_TO, c.to);
            d.SetDlgItemText(IDC_PRINT_CONTAINING, c.containing);
            d.CheckDlgButton(IDC_PRINT_CONFLICTS, c.conflicts);
            d.CheckDlgButton(IDC_PRINT_PREFIX, c.prefix);
            d.CheckDlgButton(IDC_PRINT_SUFFIX, c.suffix);
            d.CheckDlgButton(IDC_PRINT_CAPITALIZE, c.capitalize);
            d.CheckDlgButton(IDC_PRINT_PROPER_NAME, c.proper);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(view()->m_nPrintMode, 2) << c.name;
        EXPECT_NE(view()->m_pPrintSet, view()->GetDictRecord()) << c.name;
        S got = Selected();
        std::sort(got.begin(), got.end());
        S want = c.selected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.name;
    }
    // Opening a dictionary puts the options back to all entries.
    ASSERT_TRUE(Open(Path("C.dct")));
    EXPECT_EQ(view()->m_nPrintMode, 0);
    EXPECT_EQ(view()->m_pPrintSet, view()->GetDictRecord());
    EXPECT_EQ(Selected().size(), 11u);
}

TEST_F(PrintListTest, OptionsDialogEnablesItsModeAndRefusesBadRanges) {
    MakeDictionary(Path("N.dct"), NumberedEntries(5));
    ASSERT_TRUE(StartOn(Path("N.dct")));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_OPTIONS));
    bool stayed = false;
    PrintOptions([&stayed, this](CEntrySelectionDialog& d) {
        auto enabled = [&d](int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_PRINT_ALL));
        EXPECT_FALSE(enabled(IDC_PRINT_RANGES));
        EXPECT_FALSE(enabled(IDC_PRINT_CONTAINING));
        EXPECT_FALSE(enabled(IDC_PRINT_SUFFIX));
        ChooseMode(d, IDC_PRINT_BY_CRITERIA);
        EXPECT_FALSE(enabled(IDC_PRINT_RANGES));
        EXPECT_TRUE(enabled(IDC_PRINT_FROM));
        EXPECT_TRUE(enabled(IDC_PRINT_PROPER_NAME));
        ChooseMode(d, IDC_PRINT_BY_NUMBERS);
        EXPECT_TRUE(enabled(IDC_PRINT_RANGES));
        EXPECT_FALSE(enabled(IDC_PRINT_CONFLICTS));
        d.SetDlgItemText(IDC_PRINT_RANGES, "1,");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        stayed = CDialog::GetRunningModal() == &d;
        EXPECT_EQ(m_ui.LastMessage(), CString("You need to enter a valid entry number or range of entry numbers."));
        d.SetDlgItemText(IDC_PRINT_RANGES, "2-3");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(view()->m_nPrintMode, 1);
    EXPECT_EQ(Selected(), Numbered(1, 2));
    // The dialog opens again in the chosen mode, with its controls enabled by it.
    PrintOptions([](CEntrySelectionDialog& d) {
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_PRINT_BY_NUMBERS));
        EXPECT_TRUE(d.GetDlgItem(IDC_PRINT_RANGES)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDC_PRINT_FROM)->IsWindowEnabled());
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(view()->m_strPrintRanges, CString("2-3"));
}

TEST_F(PrintListTest, TwoPageSelectionPrintsAndPreviewsTwoPages) {
    MakeDictionary(Path("Big.dct"), NumberedEntries(200));
    ASSERT_TRUE(StartOn(Path("Big.dct")));
    const int lines = LinesPerPage();
    ASSERT_GT(lines, 10);
    ASSERT_LT(lines + 5, 200);
    // Entries 3 to lines + 5: a page and four rows.
    CString ranges;
    ranges.Format("3-%d", lines + 5);
    ChooseRanges(ranges);
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT);
    EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.LastMessage().GetString();
    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("Page 1"), std::string::npos);
    EXPECT_NE(pages[0].find("Big.dct"), std::string::npos);
    EXPECT_NE(pages[1].find("Page 2"), std::string::npos);
    EXPECT_EQ(Words(pages[0]), Numbered(2, lines + 1));
    EXPECT_EQ(Words(pages[1]), Numbered(lines + 2, lines + 4));
    // The "#" column is off: no entry number follows a translation.
    EXPECT_FALSE(std::regex_search(pages[0], std::regex("W0002\\s+3(\\s|$)"))) << pages[0];

    // Preview: the same two pages, drawn offscreen.
    Command(ID_FILE_PRINT_PREVIEW);
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetPrintInfo()->GetMaxPage(), 2u);
    EXPECT_EQ(preview->GetPageText(), CString("Page 1"));
    EXPECT_TRUE(preview->CanNext());
    auto darkRows = [](const QImage& image) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
        }
        return rows;
    };
    const QImage first = preview->RenderPage(1, 1100);
    const QImage second = preview->RenderPage(2, 1100);
    EXPECT_GT(darkRows(first), darkRows(second) * 3);
    EXPECT_GT(darkRows(second), 0);
    preview->OnNextPage();
    EXPECT_EQ(preview->GetPageText(), CString("Page 2"));
    EXPECT_FALSE(preview->CanNext());
    preview->OnPreviewClose();
}

TEST_F(PrintListTest, OneFullPageShowsAHeaderPageInPreviewButPrintsOne) {
    MakeDictionary(Path("Big.dct"), NumberedEntries(200));
    WriteProfileInt("MainView", "ShowEntryNumbers", 1);
    ASSERT_TRUE(StartOn(Path("Big.dct")));
    const int lines = LinesPerPage();
    CString ranges;
    ranges.Format("1-%d", lines);
    ChooseRanges(ranges);
    Command(ID_FILE_PRINT_PREVIEW);
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetPrintInfo()->GetMaxPage(), 2u);
    preview->OnPreviewClose();
    m_ui.QueuePrint(CPrintDialogRequest());
    Command(ID_FILE_PRINT);
    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Words(pages[0]), Numbered(0, lines - 1));
    // The "#" column: the entry numbers follow their rows.
    EXPECT_NE(pages[0].find("W0000"), std::string::npos);
    EXPECT_TRUE(std::regex_search(pages[0], std::regex("W0004\\s+5(\\s|$)"))) << pages[0];
}

TEST_F(PrintListTest, WithoutADictionaryOnlyTheHeaderPrints) {
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(Enabled(ID_FILE_PRINT));
    EXPECT_FALSE(Enabled(ID_FILE_PRINT_OPTIONS));
    // Run anyway (Print from a preview of nothing): one page with its header.
    m_ui.QueuePrint(CPrintDialogRequest());
    view()->OnFilePrint();
    const auto pages = PdfPages(m_pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Page 1"), std::string::npos);
}
