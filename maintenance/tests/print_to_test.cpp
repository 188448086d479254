// Printing a dictionary from the command line: "/pt <dictionary> <printer>" prints the list on
// that printer and ends the start, "/p" on the current printer; a printer that does not exist
// prints nothing and says so.
#include "gloss_fixture.h"
#include "tess_pdf_text.h"

#include <cstdio>
#include <filesystem>
#include <regex>

using namespace gloss;

namespace {

// PDF printers: the current one, and "Office Laser" by name, each writing its own file.
struct NamedPdfPrinters : IPrinterSource {
    CString strDefaultOutput;
    CString strOfficeOutput;
    // Assigning a fresh AFX_PRINTER_DEFAULTS first means nothing the caller left in out survives.
    // The paper size is in dots: 2550 x 3300 at 300 dpi is 8.5 x 11 inches.
    static void Fill(AFX_PRINTER_DEFAULTS& out, const char* name, const CString& output) {
        out = AFX_PRINTER_DEFAULTS();
        out.strName = name;
        out.nDpiX = out.nDpiY = 300;
        out.sizePaper = CSize(2550, 3300);
        out.rectMargins = CRect(75, 75, 75, 75);
        out.strOutput = output;
    }
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override {
        Fill(out, "Test PDF printer", strDefaultOutput);
        return TRUE;
    }
    BOOL GetPrinter(const CString& strName, AFX_PRINTER_DEFAULTS& out) override {
        // Names other than "Office Laser" go to the base class, the path that the "Nowhere" test
        // relies on to get a refusal.
        if (strName != "Office Laser") return IPrinterSource::GetPrinter(strName, out);
        Fill(out, "Office Laser", strOfficeOutput);
        return TRUE;
    }
};

std::vector<std::string> PdfPages(const std::string& pdf) { return tesstest::PdfPageTexts(pdf); }

// Returns the matches in the order they stand in the text and keeps repeats, so comparing with
// kAllWords also catches a wrong order or an entry printed twice. Text without a match gives an
// empty vector.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    const std::regex word("W[0-9]{4}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

class PrintToTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        m_default = Path("default.pdf");
        m_office = Path("office.pdf");
        m_printers.strDefaultOutput = m_default.c_str();
        m_printers.strOfficeOutput = m_office.c_str();
        // Registers a pointer to the fixture's own member, so TearDown must unregister it before
        // the fixture is destroyed. The output paths are filled in before this.
        AfxSetPrinterSource(&m_printers);
        MakeDictionary(Path("Main.dct"), NumberedEntries(5));
    }
    void TearDown() override {
        GlossTest::TearDown();
        AfxSetPrinterSource(nullptr);
    }
    NamedPdfPrinters m_printers;
    std::string m_default, m_office;
};

const std::vector<std::string> kAllWords = {"W0000", "W0001", "W0002", "W0003", "W0004"};

}  // namespace

TEST_F(PrintToTest, PrintToPrintsTheListOnTheNamedPrinterAndEnds) {
    // Start returns false because the command line run ends there. The driver and port arguments
    // follow the printer name; the last test leaves them out.
    EXPECT_FALSE(Start({"/pt", Path("Main.dct"), "Office Laser", "unused-driver", "unused-port"}));
    const auto pages = PdfPages(m_office);
    // An ASSERT, since pages[0] below would be out of range if nothing was printed.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Main.dct"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Page 1"), std::string::npos) << pages[0];
    EXPECT_EQ(Words(pages[0]), kAllWords);
    // The current printer's file must be absent, which shows that the job went to the named
    // printer alone.
    EXPECT_FALSE(std::filesystem::exists(m_default));
    EXPECT_TRUE(m_ui.PrintRequests().empty());
    EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.LastMessage().GetString();
    // The dictionary was closed and no window is left.
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST_F(PrintToTest, PrintUsesTheCurrentPrinter) {
    EXPECT_FALSE(Start({"/p", Path("Main.dct")}));
    const auto pages = PdfPages(m_default);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Words(pages[0]), kAllWords);
    EXPECT_FALSE(std::filesystem::exists(m_office));
    EXPECT_TRUE(m_ui.PrintRequests().empty());
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST_F(PrintToTest, AnUnknownPrinterPrintsNothing) {
    // The result is false here as it is after a successful print, so only the message and the
    // absent files tell the failure apart.
    EXPECT_FALSE(Start({"/pt", Path("Main.dct"), "Nowhere"}));
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.LastMessage(), CString("Could not start print job.\nThere is no printer named \"Nowhere\"."));
    // Neither file may exist: an unknown name must not fall back to the current printer.
    EXPECT_FALSE(std::filesystem::exists(m_default));
    EXPECT_FALSE(std::filesystem::exists(m_office));
    EXPECT_TRUE(m_ui.PrintRequests().empty());
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}
