// The print shell commands: "/p <file>" and "/pt <file> <printer> [<driver> [<port>]]" parsed
// from the command line, and a start-up that prints the file on the named printer (read back
// from the PDF the test's printer writes) or says that printer does not exist.
#include "afxwin.h"

#include "tess_pdf_text.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The arguments leave out the program name. The other members are the values expected in the
// parsed result, with "" for a part the command line did not give.
struct ParseCase {
    std::vector<const char*> args;
    int shellCommand;
    const char* file;
    const char* printer;
    const char* driver;
    const char* port;
};

}  // namespace

TEST(ShellPrintCommandLine, PrintAndPrintToTable)
{
    // The rows fix the rules of the parser. Switches take "/" or "-" in either case, and the file
    // may stand before the switch: in "a.txt /pt Q" the file is a.txt and Q the printer. Names
    // after the file count just for "/pt", and those beyond the port are dropped. An unknown
    // switch such as "/pq" leaves a plain file open.
    const ParseCase cases[] = {
        {{"/pt", "a.txt", "Office_Laser"}, CCommandLineInfo::FilePrintTo, "a.txt", "Office_Laser", "", ""},
        {{"/pt", "a.txt", "Office Laser", "drv", "/dev/usb/lp0"}, CCommandLineInfo::FilePrintTo, "a.txt",
         "Office Laser", "drv", "/dev/usb/lp0"},
        {{"-PT", "a.txt", "Q"}, CCommandLineInfo::FilePrintTo, "a.txt", "Q", "", ""},
        {{"a.txt", "/pt", "Q"}, CCommandLineInfo::FilePrintTo, "a.txt", "Q", "", ""},
        {{"/pt", "a.txt", "Q", "d", "p", "extra"}, CCommandLineInfo::FilePrintTo, "a.txt", "Q", "d", "p"},
        {{"/pt", "a.txt"}, CCommandLineInfo::FilePrintTo, "a.txt", "", "", ""},
        {{"/p", "a.txt"}, CCommandLineInfo::FilePrint, "a.txt", "", "", ""},
        {{"/P", "a.txt", "Q"}, CCommandLineInfo::FilePrint, "a.txt", "", "", ""},
        {{"a.txt"}, CCommandLineInfo::FileOpen, "a.txt", "", "", ""},
        {{"a.txt", "Q"}, CCommandLineInfo::FileOpen, "a.txt", "", "", ""},
        {{"/pq", "a.txt"}, CCommandLineInfo::FileOpen, "a.txt", "", "", ""},
        {{}, CCommandLineInfo::FileNew, "", "", "", ""},
    };
    for (const ParseCase& c : cases) {
        std::vector<CString> args;
        std::string label;
        for (const char* a : c.args) {
            args.emplace_back(a);
            // Joins the arguments into one text, so a failed check names the row it came from.
            label += std::string(a) + " ";
        }
        CCommandLineInfo info;
        AfxParseCommandLine(info, args);
        EXPECT_EQ(static_cast<int>(info.m_nShellCommand), c.shellCommand) << label;
        EXPECT_EQ(info.m_strFileName, CString(c.file)) << label;
        EXPECT_EQ(info.m_strPrinterName, CString(c.printer)) << label;
        EXPECT_EQ(info.m_strDriverName, CString(c.driver)) << label;
        EXPECT_EQ(info.m_strPortName, CString(c.port)) << label;
    }
}

namespace {

// pdftotext's text of every page.
std::vector<std::string> PdfPages(const std::string& pdf)
{
    // A PDF that was not written gives an empty list, so the caller's comparison fails with a
    // readable difference.
    std::vector<std::string> pages;
    if (!std::filesystem::exists(pdf))
        return pages;
    for (std::string page : tesstest::PdfPageTexts(pdf, "-layout")) {
        // The "-layout" text keeps positions on the page by means of blanks and newlines. They are
        // trimmed at both ends so that a page can be compared with its bare line.
        while (!page.empty() && (page.back() == '\n' || page.back() == ' '))
            page.pop_back();
        while (!page.empty() && (page.front() == '\n' || page.front() == ' '))
            page.erase(page.begin());
        pages.push_back(page);
    }
    return pages;
}

// Printers that write PDF files: the default one and others by name.
struct NamedPdfPrinters : IPrinterSource
{
    CString strDefaultOutput;
    std::map<CString, CString> named;  // printer name -> its PDF file

    static void Fill(AFX_PRINTER_DEFAULTS& out, const CString& strName, const CString& strOutput)
    {
        // Starts from a fresh structure, so nothing the caller had in it shows through in fields
        // not set here.
        out = AFX_PRINTER_DEFAULTS();
        out.strName = strName;
        out.nDpiX = out.nDpiY = 300;
        // At 300 dots per inch this is 8.5 by 11 inches, and the margins of 75 are a quarter of an
        // inch.
        out.sizePaper = CSize(2550, 3300);
        out.rectMargins = CRect(75, 75, 75, 75);
        out.strOutput = strOutput;
    }
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        Fill(out, "Default PDF", strDefaultOutput);
        return TRUE;
    }
    BOOL GetPrinter(const CString& strName, AFX_PRINTER_DEFAULTS& out) override
    {
        const auto it = named.find(strName);
        if (it == named.end())
            return IPrinterSource::GetPrinter(strName, out);
        Fill(out, it->first, it->second);
        return TRUE;
    }
};

// A text file, one page a line.
class CLinesDoc : public CDocument
{
    // Lets the document template create the object from its runtime class, which is how Start
    // names the document and view types.
    DECLARE_DYNCREATE(CLinesDoc)
public:
    std::vector<std::string> lines;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override
    {
        // Returning FALSE for a file that cannot be read is what makes the missing-file test stop
        // before printing.
        std::ifstream in(lpszPathName);
        if (!in)
            return FALSE;
        lines.clear();
        // A final newline adds no empty line, so the three-line test file gives three pages.
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return TRUE;
    }
    void DeleteContents() override { lines.clear(); }
};
IMPLEMENT_DYNCREATE(CLinesDoc, CDocument)

int g_nPrinted = 0;
// Set during printing and read afterwards, when the window and view may be gone, which is why it
// is kept outside them.
bool g_bShownWhilePrinting = false;

class CLinesView : public CView
{
    DECLARE_DYNCREATE(CLinesView)
public:
    CLinesDoc* Doc() const { return dynamic_cast<CLinesDoc*>(m_pDocument); }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        // The page count is set before DoPreparePrinting, so the job is prepared with the right
        // range: one page per line.
        pInfo->SetMaxPage(static_cast<UINT>(std::max<size_t>(1, Doc()->lines.size())));
        return DoPreparePrinting(pInfo);
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        // The base class goes first, and the mapping mode is set after it for the coordinates
        // OnPrint uses.
        CView::OnPrepareDC(pDC, pInfo);
        pDC->SetMapMode(MM_TWIPS);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        // OnPrint runs once for a page, so the counter is the number of pages printed.
        ++g_nPrinted;
        if (CWnd* main = AfxGetMainWnd(); main && main->IsWindowVisible())
            g_bShownWhilePrinting = true;
        LOGFONT lf{};
        // In MM_TWIPS a unit is 1/1440 inch, so 360 is a quarter inch or 18 points; the minus sign
        // asks for character height. As y grows upwards, the text position 720, -720 is half an
        // inch right and half an inch down.
        lf.lfHeight = -360;
        AfxSetLogFontFaceName(lf, "Liberation Sans");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = pDC->SelectObject(&font);
        pDC->TextOut(720, -720, CString(Doc()->lines.at(pInfo->m_nCurPage - 1).c_str()));
        // The old font is put back before the local font is destroyed, so the device context is
        // not left holding a deleted one.
        pDC->SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};
// The entry for ID_FILE_PRINT_DIRECT is what the print commands at start-up depend on: the derived
// view below, which lacks it, cannot be printed from the command line.
IMPLEMENT_DYNCREATE(CLinesView, CView)
BEGIN_MESSAGE_MAP(CLinesView, CView)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
END_MESSAGE_MAP()

// A view that only prints through the print dialog.
class CDialogOnlyView : public CLinesView
{
    DECLARE_DYNCREATE(CDialogOnlyView)
    DECLARE_MESSAGE_MAP()
};
// The message map names CView as its base, not CLinesView, so the lookup skips the direct-print
// entry of the C++ base class. Naming CLinesView here would make the view printable and defeat its
// test.
IMPLEMENT_DYNCREATE(CDialogOnlyView, CLinesView)
BEGIN_MESSAGE_MAP(CDialogOnlyView, CView)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
END_MESSAGE_MAP()

struct ShellPrintTest : ::testing::Test
{
    // The order of the members matters: the paths are built from dir, each scope follows the
    // object it points to, and app comes last so that it is created with the scopes in place.
    std::filesystem::path dir = tesstest::NewDir("shellprint");
    std::string defaultPdf = (dir / "default.pdf").string();
    std::string officePdf = (dir / "office.pdf").string();
    std::string text = (dir / "notes.txt").string();
    NamedPdfPrinters printers;
    CPrinterSourceScope printerScope{&printers};
    CScriptedUI ui;
    CUIScope uiScope{&ui};
    std::unique_ptr<CWinApp> app = std::make_unique<CWinApp>("Probe");

    void SetUp() override
    {
        // These globals outlive a test, so they are reset before the next one counts on them.
        g_nPrinted = 0;
        g_bShownWhilePrinting = false;
        printers.strDefaultOutput = defaultPdf.c_str();
        printers.named["Office Laser"] = officePdf.c_str();
        tesstest::WriteFile(text, "first page\nsecond page\nthird page\n");
    }
    void TearDown() override
    {
        // A window still open is destroyed while its application exists; the application then goes
        // before the printer and interface scopes do.
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app.reset();
    }
    // The application's start with these arguments; what ProcessShellCommand returned.
    BOOL Start(std::vector<std::string> args, CRuntimeClass* pViewClass = RUNTIME_CLASS(CLinesView))
    {
        app->AddDocTemplate(
            new CSingleDocTemplate(0x7E52, RUNTIME_CLASS(CLinesDoc), RUNTIME_CLASS(CFrameWnd), pViewClass));
        // SetCommandLineArgs takes arguments as main gets them, with the program name first. It is
        // inserted before the pointers are taken, since inserting moves the strings they point
        // into.
        args.insert(args.begin(), "probe");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        app->SetCommandLineArgs(static_cast<int>(argv.size()), argv.data());
        CCommandLineInfo info;
        app->ParseCommandLine(info);
        // The print commands return FALSE whether or not the job worked, as the program is to end
        // in both cases. The tests therefore judge success by the PDF files and messages.
        return app->ProcessShellCommand(info);
    }
    bool NoPdfs() const { return !std::filesystem::exists(defaultPdf) && !std::filesystem::exists(officePdf); }
};

}  // namespace

TEST_F(ShellPrintTest, PrintToPrintsEveryPageOnTheNamedPrinterAndEnds)
{
    // Driver and port are parsed but must not affect which printer is used; the name alone selects
    // it.
    EXPECT_FALSE(Start({"/pt", text, "Office Laser", "unused-driver", "unused-port"}));
    EXPECT_EQ(PdfPages(officePdf), (std::vector<std::string>{"first page", "second page", "third page"}));
    EXPECT_FALSE(std::filesystem::exists(defaultPdf));
    // No dialog, no message; the window never showed and the document is closed.
    EXPECT_TRUE(ui.PrintRequests().empty());
    EXPECT_TRUE(ui.FileRequests().empty());
    EXPECT_TRUE(ui.Messages().empty()) << ui.LastMessage().GetString();
    // One OnPrint call for each of the three lines.
    EXPECT_EQ(g_nPrinted, 3);
    EXPECT_FALSE(g_bShownWhilePrinting);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(app->m_pCmdInfo, nullptr);
    // The printer stays the one chosen before: the command line's is for that job only.
    AFX_PRINTER_DEFAULTS current;
    // Asks for the current printer after the job, to show that "Office Laser" did not replace the
    // default.
    ASSERT_TRUE(AfxGetPrinterDeviceDefaults(current));
    EXPECT_EQ(current.strName, CString("Default PDF"));
}

TEST_F(ShellPrintTest, PrintUsesTheCurrentPrinter)
{
    EXPECT_FALSE(Start({"/p", text}));
    // Without a printer name the job goes to the default printer's file, and the named printer's
    // file must not appear.
    EXPECT_EQ(PdfPages(defaultPdf), (std::vector<std::string>{"first page", "second page", "third page"}));
    EXPECT_FALSE(std::filesystem::exists(officePdf));
    EXPECT_TRUE(ui.PrintRequests().empty());
    EXPECT_TRUE(ui.Messages().empty()) << ui.LastMessage().GetString();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

TEST_F(ShellPrintTest, AnUnknownPrinterPrintsNothingAndSaysSo)
{
    for (const char* name : {"Nowhere", ""}) {
        SCOPED_TRACE(name);
        // Clears the messages of the previous name, so the count of 1 below holds for each round
        // by itself.
        ui.Clear();
        EXPECT_FALSE(Start({"/pt", text, name}));
        ASSERT_EQ(ui.Messages().size(), 1u);
        const CString message = ui.LastMessage();
        EXPECT_EQ(message.Find("Could not start print job."), 0) << message.GetString();
        // The two failures have different reasons: a name that no printer has, and an empty one.
        // Both stand on a second line under the same heading.
        const CString reason =
            *name ? CString("There is no printer named \"") + name + "\"." : CString("The command line names no printer.");
        EXPECT_EQ(message, CString("Could not start print job.\n") + reason);
        EXPECT_EQ(g_nPrinted, 0);
        EXPECT_TRUE(NoPdfs());
        EXPECT_TRUE(ui.PrintRequests().empty());
        EXPECT_EQ(app->m_pMainWnd, nullptr);
        // Start adds a document template to the application, so the next name gets a new one.
        app = std::make_unique<CWinApp>("Probe");
    }
}

TEST_F(ShellPrintTest, AViewThatCannotPrintDirectlySaysSo)
{
    EXPECT_FALSE(Start({"/pt", text, "Office Laser"}, RUNTIME_CLASS(CDialogOnlyView)));
    // Here the message is the heading alone, with no second line giving a reason.
    EXPECT_EQ(ui.LastMessage(), CString("Could not start print job."));
    EXPECT_TRUE(NoPdfs());
    EXPECT_TRUE(ui.PrintRequests().empty());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

TEST_F(ShellPrintTest, AFileThatCannotBeOpenedPrintsNothing)
{
    EXPECT_FALSE(Start({"/pt", (dir / "missing.txt").string(), "Office Laser"}));
    EXPECT_EQ(g_nPrinted, 0);
    EXPECT_TRUE(NoPdfs());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

TEST(ShellPrintSystemPrinters, NamesAreQueuesOrThePdfPrinter)
{
    // The system's printers: a queue nobody made is not there.
    CPrinterSourceScope system(nullptr);
    EXPECT_EQ(::CreateDC(nullptr, "tess-no-such-queue", nullptr, nullptr), nullptr);
    AFX_PRINTER_DEFAULTS d;
    EXPECT_FALSE(AfxGetNamedPrinterDefaults("tess-no-such-queue", d));

    // The PDF printer is known by its name; driver and port do not matter.
    const std::string pdf = tesstest::NewDir("shellprint-system") + "/out.pdf";
    // The third argument is the output, which for the PDF printer is the file to write.
    HDC h = ::CreateDC("any driver", AFX_PDF_PRINTER_NAME, pdf.c_str(), nullptr);
    ASSERT_NE(h, nullptr);
    {
        CDC dc;
        ASSERT_TRUE(dc.Attach(h));
        ASSERT_GT(dc.StartDoc("job"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        dc.TextOut(300, 300, CString("on the PDF printer"));
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
        // Gives the handle back before dc is destroyed, so that the DeleteDC call below is the one
        // that frees it.
        dc.Detach();
    }
    EXPECT_TRUE(::DeleteDC(h));
    // Reading the text back shows that the job reached the file, beyond the calls having reported
    // success.
    EXPECT_EQ(PdfPages(pdf), (std::vector<std::string>{"on the PDF printer"}));
}
