// A lesson named with "/pt" or "/p" on the command line: the trainer has no direct print
// command, so the start prints nothing, says so and ends.
#include "wren_fixture.h"

#include "ui/printer.h"

#include <filesystem>

using namespace wren;

namespace {

struct PdfPrinter : IPrinterSource
{
    CString strOutput;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Test PDF printer";
        out.nDpiX = out.nDpiY = 300;
        out.sizePaper = CSize(2550, 3300);
        out.rectMargins = CRect(75, 75, 75, 75);
        out.strOutput = strOutput;
        return TRUE;
    }
};

}  // namespace

TEST_F(WrenTest, PrintCommandsOnTheCommandLineEndTheStartWithTheMessage)
{
    const std::string lesson = Lesson("Lesson 1.cvx");
    const std::string pdf = Path("out.pdf");
    PdfPrinter printer;
    printer.strOutput = pdf.c_str();
    CPrinterSourceScope scope(&printer);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/pt", lesson, "Test PDF printer"}, std::vector<std::string>{"/p", lesson}}) {
        SCOPED_TRACE(args.front());
        m_ui.Clear();
        EXPECT_FALSE(Start(args));
        EXPECT_EQ(m_ui.LastMessage(), CString("Could not start print job."));
        EXPECT_FALSE(std::filesystem::exists(pdf));
        EXPECT_EQ(m_app->m_pMainWnd, nullptr);
        Stop();
    }
}
