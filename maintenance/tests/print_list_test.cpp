// Printing the dictionary list: the typed entry ranges, the criteria selections, the Print
// Options dialog, and printed and previewed pages read back from the PDF and the preview; cells
// wider than their columns on the rows below, every word once and inside its sheet and cell.
#include "gloss_fixture.h"
#include "print/EntrySelectionDialog.h"
#include "tess_pdf_printer.h"
#include "tess_pdf_text.h"
#include "tess_test_paths.h"

#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

using namespace gloss;

namespace {

// A printer that writes PDF: 300 dpi Letter with a quarter inch it cannot print on.
using tesstest::PdfPrinter;

// pdftotext's text of every page, in drawing order.
std::vector<std::string> PdfPages(const std::string& pdf) { return tesstest::PdfPageTexts(pdf); }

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

// A selection of exactly one page: the preview ends with it, as the print does.
TEST_F(PrintListTest, OneFullPagePrintsAndPreviewsOnePage) {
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
    EXPECT_EQ(preview->GetPrintInfo()->GetMaxPage(), 1u);
    EXPECT_FALSE(preview->CanNext());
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

// ---- long cells: the rows below, every word once, inside its sheet and cell ----------------------

namespace {

// Word w of entry e's translation: every word of the dictionary its own.
std::string Token(int e, int w) {
    char text[16];
    std::snprintf(text, sizeof text, "t%03dw%03d", e, w);
    return text;
}

// Entries of four kinds in turn: ordinary (one word, one stroke), a translation as long as a
// dictionary keeps (255 characters), an outline of 25 strokes, both long with flags.
struct LongDictionary {
    std::vector<std::string> steno, english;
    std::vector<Entry> entries;
    explicit LongDictionary(int n) {
        const char* const left[] = {"S", "T", "K", "P", "W", "H", "R", "ST", "SK", "SP", "SW", "SH", "SR", "TK"};
        const char* const vowels[] = {"A", "O", "E", "U", "AO", "AE", "AU", "OE", "OU", "EU"};
        const char* const strokes[] = {"STKPWHRAO*EUFRPBLGTSDZ", "KAT", "TKOG", "-S", "PWRAOEUPBLG", "TPHOPBT"};
        const unsigned short flags[] = {P, static_cast<unsigned short>(U | N), PN};
        for (int e = 0; e < n; ++e) {
            const int kind = e % 4;
            std::string outline = std::string(left[e % 14]) + vowels[e / 14 % 10];
            if (kind >= 2)
                for (int s = 0; s < 24; ++s) outline += std::string("/") + strokes[(e + s) % 6];
            std::string text;
            for (int w = 0; w < (kind % 2 ? 28 : 1); ++w) text += (w ? " " : "") + Token(e, w);
            steno.push_back(outline);
            english.push_back(text);
        }
        for (int e = 0; e < n; ++e)
            entries.push_back({steno[static_cast<size_t>(e)].c_str(), english[static_cast<size_t>(e)].c_str(),
                               e % 4 == 3 ? flags[e / 4 % 3] : static_cast<unsigned short>(0)});
    }
};

// An entry as the list shows it.
struct ListedEntry {
    int id = -1;  // the entry's number in the translation's tokens
    std::string steno, english, flags, number;
};

// An entry as it printed: its rows (page, row) and the words of each of its cells, in order.
struct PrintedEntry {
    int id = -1;
    std::vector<std::pair<int, int>> rows;
    std::array<std::vector<std::string>, 4> cells;
};

int TokenEntry(const std::string& word) { return std::stoi(word.substr(1, 3)); }

// The list printed on the test printer: Letter, a quarter inch it cannot print on, 0.01 inch
// units from the printable area's top left.
struct ListSheets {
    static constexpr double kMargin = 18.0, kPt = 0.72;
    static constexpr int kWidth = 800;  // W: the printable width
    std::vector<tesstest::PdfPage> pages;
    std::vector<PrintedEntry> entries;
    std::vector<int> rowsUsed;  // entry rows of each page
    std::vector<std::string> problems;

    // Reads the PDF; rowHeight is R, numbers whether the "#" column prints. The first entry's
    // row, the top row of the first sheet, gives the rows; the words above it are the header.
    ListSheets(const std::string& pdf, int rowHeight, bool numbers, const std::string& title) {
        pages = tesstest::ReadPdf(pdf);
        const int d = numbers ? 8 : 7;
        const std::vector<int> edges{100, 3 * kWidth / d, 6 * kWidth / d, numbers ? 7 * kWidth / d : kWidth, kWidth};
        const int nCells = numbers ? 4 : 3;
        const double row = rowHeight * kPt;
        auto x = [](int units) { return kMargin + units * kPt; };
        double top = 0;
        for (const tesstest::PdfPage& page : pages)
            for (const tesstest::Word& w : page.words)
                if (top == 0 && w.text.size() == 8 && w.text[0] == 't' && w.text.substr(4) == "w000") top = w.yMin;
        std::map<std::pair<int, int>, std::array<std::vector<const tesstest::Word*>, 4>> byRow;
        std::string titleText;  // the title without its blanks (a word longer than a row is broken)
        for (char c : title)
            if (c != ' ') titleText += c;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const tesstest::PdfPage& page = pages[p];
            std::vector<const tesstest::Word*> header;
            rowsUsed.push_back(0);
            for (const tesstest::Word& w : page.words) {
                auto fail = [&](const char* what) {
                    problems.push_back("page " + std::to_string(p + 1) + ": \"" + w.text + "\" " + what);
                };
                // On the printable area of the sheet.
                if (w.xMin < kMargin - 0.5 || w.xMax > page.width - kMargin + 0.5 || w.yMin < kMargin - 0.5 ||
                    w.yMax > page.height - kMargin + 0.5)
                    fail("is off the printable area");
                const long r = std::lround((w.yMin - top) / row);
                if (r < 0) {
                    header.push_back(&w);
                    continue;
                }
                rowsUsed.back() = std::max(rowsUsed.back(), static_cast<int>(r) + 1);
                int c = 0;
                while (c + 1 < nCells && w.xMin >= x(edges[static_cast<size_t>(c) + 1]) - 0.5) ++c;
                const auto column = static_cast<size_t>(c);
                if (w.xMin < x(edges[column]) - 0.5 || w.xMax > x(edges[column + 1]) + 0.5)
                    fail("is outside its column");
                byRow[{static_cast<int>(p), static_cast<int>(r)}][static_cast<size_t>(c)].push_back(&w);
            }
            // The header: the title in reading order, "Page" and the page's number once.
            std::sort(header.begin(), header.end(), [row](auto* a, auto* b) {
                const long ra = std::lround(a->yMin / row), rb = std::lround(b->yMin / row);
                return ra != rb ? ra < rb : a->xMin < b->xMin;
            });
            std::string text;
            std::vector<std::string> number;
            for (std::size_t i = 0; i < header.size(); ++i) {
                if (header[i]->text == "Page" && i + 1 < header.size()) number = {"Page", header[++i]->text};
                else text += header[i]->text;
            }
            if (text != titleText || number != std::vector<std::string>{"Page", std::to_string(p + 1)})
                problems.push_back("page " + std::to_string(p + 1) + ": the header is not its own");
        }
        // Rows in order; an entry starts on the row where the first word of its translation is.
        for (auto& [at, cells] : byRow) {
            for (auto& cell : cells)
                std::sort(cell.begin(), cell.end(), [](auto* a, auto* b) { return a->xMin < b->xMin; });
            const auto& english = cells[1];
            if (!english.empty() && english.front()->text.size() == 8 && english.front()->text.substr(4) == "w000") {
                entries.emplace_back();
                entries.back().id = TokenEntry(english.front()->text);
            } else if (entries.empty()) {
                problems.push_back("a row before the first entry");
                continue;
            }
            PrintedEntry& e = entries.back();
            if (!e.rows.empty() && e.rows.back().first == at.first && e.rows.back().second + 1 != at.second)
                problems.push_back("entry " + std::to_string(e.id) + " has a gap between its rows");
            e.rows.push_back(at);
            for (std::size_t c = 0; c < 4; ++c)
                for (const tesstest::Word* w : cells[c]) e.cells[c].push_back(w->text);
        }
    }
    // Every page but the last full enough that its next page's first entry did not fit on it; an
    // entry on one page unless it is taller than a page, which starts a page.
    void CheckPages(int lines) {
        std::vector<int> firstOfPage(rowsUsed.size(), -1);  // index of the entry at the page's top
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const PrintedEntry& e = entries[i];
            const int rows = static_cast<int>(e.rows.size());
            const bool onePage = e.rows.front().first == e.rows.back().first;
            if (rows <= lines && !onePage) problems.push_back("entry " + std::to_string(e.id) + " is split");
            if (rows > lines && e.rows.front().second != 0)
                problems.push_back("tall entry " + std::to_string(e.id) + " does not start a page");
            for (const auto& [page, row] : e.rows) {
                int& first = firstOfPage[static_cast<size_t>(page)];
                if (row == 0 && first < 0) first = static_cast<int>(i);
            }
        }
        for (std::size_t p = 0; p < rowsUsed.size(); ++p) {
            if (rowsUsed[p] > lines) problems.push_back("page " + std::to_string(p + 1) + " has too many rows");
            if (p == 0 || firstOfPage[p] < 0) continue;
            const PrintedEntry& e = entries[static_cast<size_t>(firstOfPage[p])];
            const bool continued = e.rows.front().first < static_cast<int>(p);
            const int rows = static_cast<int>(e.rows.size());
            if (continued ? rowsUsed[p - 1] != lines : rowsUsed[p - 1] + std::min(rows, lines) <= lines)
                problems.push_back("page " + std::to_string(p) + " ends with room left");
        }
    }
};

class LongCellsPrintTest : public PrintListTest {
protected:
    // The entries in the order the list and the print walk have them.
    std::vector<ListedEntry> Listed() {
        std::vector<ListedEntry> out;
        CGlossaristView* v = view();
        v->FirstPrintEntry();
        while (v->m_pPrintSet && !v->m_pPrintSet->IsEOF() && !v->m_pPrintSet->IsEmpty()) {
            ListedEntry e;
            e.steno = v->m_pPrintSet->GetSteno().GetStrDisplay(v->m_nStenoLayout).GetString();
            e.english = v->m_pPrintSet->GetEnglish().GetString();
            e.flags = v->m_pPrintSet->GetFlags().GetStrDisplay().GetString();
            e.number = std::to_string(v->m_pPrintSet->GetEntryNumber(0) + 1);
            e.id = TokenEntry(e.english);
            out.push_back(e);
            v->NextPrintEntry();
        }
        return out;
    }
    // Prints pages from to to (0: all) and reads the sheets back.
    ListSheets Print(bool numbers, const std::string& title, int from = 0, int to = 0) {
        std::filesystem::remove(m_pdf);
        CPrintDialogRequest answer;
        if (from > 0) {
            answer.dwFlags = PD_PAGENUMS;
            answer.nFromPage = static_cast<WORD>(from);
            answer.nToPage = static_cast<WORD>(to);
        }
        m_ui.QueuePrint(answer);
        Command(ID_FILE_PRINT);
        EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.LastMessage().GetString();
        // The sheets beside the other test output, to be looked at.
        std::filesystem::create_directories(TESS_TEST_OUTPUT);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::copy_file(m_pdf,
                                   TESS_TEST_OUTPUT + "/" + name + (numbers ? "-numbers" : "") +
                                       (from > 0 ? "-part" : "") + ".pdf",
                                   std::filesystem::copy_options::overwrite_existing);
        return ListSheets(m_pdf, view()->m_nPrintRowHeight, numbers, title);
    }
    // The rows of an image with a dark pixel, from row `from` on.
    static int DarkRows(const QImage& image, int from = 0) {
        int rows = 0;
        for (int y = from; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
        return rows;
    }
    // Every entry printed once, in the list's order, each cell whole and in order.
    static void ExpectEveryWordOnce(const ListSheets& sheets, const std::vector<ListedEntry>& listed, bool numbers) {
        ASSERT_EQ(sheets.entries.size(), listed.size());
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const ListedEntry& want = listed[i];
            const PrintedEntry& got = sheets.entries[i];
            SCOPED_TRACE("entry " + std::to_string(want.id));
            ASSERT_EQ(got.id, want.id);
            std::string outline;
            for (const std::string& piece : got.cells[0]) outline += piece;
            EXPECT_EQ(outline, want.steno);
            std::string english;
            for (const std::string& w : got.cells[1]) english += (english.empty() ? "" : " ") + w;
            EXPECT_EQ(english, want.english);
            std::vector<std::string> flags;
            for (std::size_t at = want.flags.find_first_not_of(' '); at != std::string::npos;) {
                const std::size_t end = std::min(want.flags.find(' ', at), want.flags.size());
                flags.push_back(want.flags.substr(at, end - at));
                at = want.flags.find_first_not_of(' ', end);
            }
            EXPECT_EQ(got.cells[2], flags);
            // The entry number once, on the entry's first row.
            if (numbers) EXPECT_EQ(got.cells[3], std::vector<std::string>{want.number});
            else EXPECT_TRUE(got.cells[3].empty());
        }
    }
};

}  // namespace

TEST_F(LongCellsPrintTest, CellsWiderThanTheirColumnsGoOnOverTheRowsBelow) {
    const LongDictionary dict(40);
    MakeDictionary(Path("Long.dct"), dict.entries);
    for (const bool numbers : {false, true}) {
        SCOPED_TRACE(numbers ? "with the # column" : "without the # column");
        WriteProfileInt("MainView", "ShowEntryNumbers", numbers);
        ASSERT_TRUE(StartOn(Path("Long.dct")));
        const std::vector<ListedEntry> listed = Listed();
        ASSERT_EQ(listed.size(), 40u);
        ListSheets all = Print(numbers, "Long.dct");
        const int lines = view()->m_nPrintLines;
        all.CheckPages(lines);
        EXPECT_EQ(all.problems, std::vector<std::string>{});
        ExpectEveryWordOnce(all, listed, numbers);
        ASSERT_EQ(all.entries.size(), listed.size());
        // Ordinary entries take one row each, long cells more.
        for (const PrintedEntry& e : all.entries) EXPECT_EQ(e.rows.size() == 1, e.id % 4 == 0) << e.id;
        const int nPages = static_cast<int>(all.pages.size());
        ASSERT_GE(nPages, 3);

        // The preview has the pages the print has, the last with its rows.
        Command(ID_FILE_PRINT_PREVIEW);
        CPreviewView* preview = CPreviewView::GetActive();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetPrintInfo()->GetMaxPage(), static_cast<UINT>(nPages));
        const double firstRow = ListSheets::kMargin + 5.5 * view()->m_nPrintRowHeight * ListSheets::kPt;
        const QImage last = preview->RenderPage(static_cast<UINT>(nPages), 1100);
        EXPECT_GT(DarkRows(last, static_cast<int>(firstRow * 1100 / 792)), 0);
        preview->OnPreviewClose();

        // Page ranges: the pages as the whole print has them, in the middle and at the end.
        for (const auto& [from, to] : {std::pair{2, 3}, std::pair{nPages, nPages}}) {
            SCOPED_TRACE("pages " + std::to_string(from) + "-" + std::to_string(to));
            const ListSheets part = Print(numbers, "Long.dct", from, to);
            ASSERT_EQ(part.pages.size(), static_cast<std::size_t>(to - from + 1));
            for (int p = from; p <= to; ++p) {
                const auto& got = part.pages[static_cast<size_t>(p - from)].words;
                const auto& want = all.pages[static_cast<size_t>(p - 1)].words;
                ASSERT_EQ(got.size(), want.size());
                for (std::size_t w = 0; w < got.size(); ++w) {
                    EXPECT_EQ(got[w].text, want[w].text);
                    EXPECT_NEAR(got[w].yMin, want[w].yMin, 0.01);
                }
            }
        }
        Stop();
    }
}

// A selection by criteria (a recordset of its own, in the order the database gives) pages the same.
TEST_F(LongCellsPrintTest, ASelectionByCriteriaPagesItsRows) {
    const LongDictionary dict(40);
    MakeDictionary(Path("Long.dct"), dict.entries);
    WriteProfileInt("MainView", "ShowEntryNumbers", 1);
    ASSERT_TRUE(StartOn(Path("Long.dct")));
    PrintOptions([](CEntrySelectionDialog& d) {
        ChooseMode(d, IDC_PRINT_BY_CRITERIA);
        d.SetDlgItemText(IDC_PRINT_FROM, "t013");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_NE(view()->m_pPrintSet, view()->GetDictRecord());
    const std::vector<ListedEntry> listed = Listed();
    ASSERT_EQ(listed.size(), 27u);
    ListSheets all = Print(true, "Long.dct");
    all.CheckPages(view()->m_nPrintLines);
    EXPECT_EQ(all.problems, std::vector<std::string>{});
    ExpectEveryWordOnce(all, listed, true);
    EXPECT_GE(all.pages.size(), 3u);
    Command(ID_FILE_PRINT_PREVIEW);
    CPreviewView* preview = CPreviewView::GetActive();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetPrintInfo()->GetMaxPage(), static_cast<UINT>(all.pages.size()));
    preview->OnPreviewClose();
}

// A large list font: entries taller than a page go on over the pages after it, the rows of a
// page end on its printable area, and a title longer than its room takes the rows below it.
TEST_F(LongCellsPrintTest, ALargeFontTakesEntriesOverPagesAndKeepsItsRowsOnTheSheet) {
    const LongDictionary dict(5);
    const char* const title = "Reporter's main dictionary 2024.dct";
    MakeDictionary(Path(title), dict.entries);
    WriteProfileInt("MainView", "FontSize", 480);
    ASSERT_TRUE(StartOn(Path(title)));
    const std::vector<ListedEntry> listed = Listed();
    ListSheets all = Print(false, title);
    const int lines = view()->m_nPrintLines;
    EXPECT_GT(lines, 1);
    all.CheckPages(lines);
    EXPECT_EQ(all.problems, std::vector<std::string>{});
    ExpectEveryWordOnce(all, listed, false);
    ASSERT_EQ(all.entries.size(), 5u);
    std::size_t tall = 0;
    for (const PrintedEntry& e : all.entries) tall += e.rows.size() > static_cast<std::size_t>(lines);
    EXPECT_EQ(tall, 3u);
}
