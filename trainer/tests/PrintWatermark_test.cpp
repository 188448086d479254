// The user watermark printed through the print dialog on portrait and landscaped A4 and Letter,
// in its large sizes and in every orientation, measured on the rendered sheet: wholly on it, and
// centred where it is meant to be.
#include "print_fixture.h"

#include <QImage>

#include <cmath>
#include <cstring>

using namespace wren;

namespace {

// The paper of a case: A4 or Letter at 300 dpi, portrait or landscaped, a quarter inch unprintable.
struct PaperPrinter : PdfPrinter
{
    short nPaper = DMPAPER_LETTER;
    bool bLandscape = false;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        PdfPrinter::GetDefaults(out);
        out.nPaperSize = nPaper;
        CSize size = nPaper == DMPAPER_A4 ? CSize(2480, 3508) : CSize(2550, 3300);
        if (bLandscape)
            size = CSize(size.cy, size.cx);
        out.sizePaper = size;
        out.nOrientation = bLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        return TRUE;
    }
};

// The box of the watermark's grey on the first sheet rendered at dpi dots an inch: pixels of
// that grey whose neighbours are all of it (the inside of its large letters; the lesson's small
// black text has no such inside).
struct Box
{
    int x0, y0, x1, y1, width, height;
};
Box GreyBox(const std::string& pdf, const std::string& base, int dpi)
{
    Shell("pdftoppm -q -r " + std::to_string(dpi) + " -gray -f 1 -l 1 -singlefile '" + pdf + "' '" + base + "'");
    QImage sheet(QString::fromStdString(base + ".pgm"));
    Box b{sheet.width(), sheet.height(), -1, -1, sheet.width(), sheet.height()};
    const auto grey = [&](int x, int y) {
        const int g = qGray(sheet.pixel(x, y));
        return g > 110 && g < 150;
    };
    for (int y = 1; y + 1 < sheet.height(); ++y)
        for (int x = 1; x + 1 < sheet.width(); ++x)
            if (grey(x, y) && grey(x - 1, y) && grey(x + 1, y) && grey(x, y - 1) && grey(x, y + 1)) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

class PrintWatermarkTest : public PrintToPdfTest
{
};

}  // namespace

TEST_F(PrintWatermarkTest, TheWatermarkFitsEverySheetAndStandsAtItsCentre)
{
    struct Paper
    {
        const char* name;
        short paper;
        bool landscape;
    } papers[] = {{"letter", DMPAPER_LETTER, false}, {"letter-landscaped", DMPAPER_LETTER, true},
                  {"a4", DMPAPER_A4, false},         {"a4-landscaped", DMPAPER_A4, true}};
    struct Look
    {
        int size, orientation;
        const char* text;
    } looks[] = {
        {3, 3, "DRAFT COPY"},          // Large, diagonal
        {4, 3, "DRAFT COPY"},          // Very Large, diagonal
        {4, 3, "CONFIDENTIAL DRAFT"},  // a longer text, Very Large
        {4, 1, "CONFIDENTIAL DRAFT"},  // across the middle
        {4, 0, "CONFIDENTIAL DRAFT"},  // across the top third
    };
    constexpr int dpi = 60;
    for (const Paper& paper : papers)
        for (const Look& look : looks) {
            const std::string name = std::string(paper.name) + "-" + std::to_string(look.size) + "-" +
                                     std::to_string(look.orientation) + "-" + std::to_string(std::strlen(look.text));
            SCOPED_TRACE(name);
            Profile profile;
            profile.WriteProfileInt("User Watermark", "Print User Watermark", 1);
            profile.WriteProfileString("User Watermark", "Text", look.text);
            profile.WriteProfileInt("User Watermark", "Orientation", look.orientation);
            profile.WriteProfileInt("User Watermark", "Size", look.size);
            profile.WriteProfileInt("User Watermark", "Shade", 2);
            PaperPrinter printer;
            printer.strOutput = m_pdf.c_str();
            printer.nPaper = paper.paper;
            printer.bLandscape = paper.landscape;
            AfxSetPrinterSource(&printer);
            const std::string path = Path("Watermarked.cvx");
            ASSERT_TRUE(WriteSampleLesson(CString(path.c_str()), {CString("A few words of the lesson.")}));
            ASSERT_TRUE(Start({path}));
            view = frame()->GetBrowserView();
            doc()->SetViewerPermissions(0xFFFF);
            Print([&] { view->PrintLesson(); });
            Stop();
            AfxSetPrinterSource(&m_printer);
            ASSERT_TRUE(std::filesystem::exists(m_pdf));
            Keep("watermark-" + name + ".pdf");
            const Box b = GreyBox(m_pdf, Path("sheet"), dpi);
            ASSERT_GE(b.x1, 0) << "no watermark on the sheet";
            // Landscaped paper prints landscaped.
            EXPECT_EQ(b.width > b.height, paper.landscape);
            // Wholly on the sheet.
            EXPECT_GT(b.x0, 1);
            EXPECT_GT(b.y0, 1);
            EXPECT_LT(b.x1, b.width - 2);
            EXPECT_LT(b.y1, b.height - 2);
            // Centred across the sheet within 0.15 in; the diagonal and the middle one down it
            // too, the top one in the sheet's upper third.
            const double tolerance = 0.15 * dpi;
            EXPECT_NEAR((b.x0 + b.x1) / 2.0, b.width / 2.0, tolerance);
            if (look.orientation == 0)  // a sixth down the printable area (a quarter inch in)
                EXPECT_NEAR((b.y0 + b.y1) / 2.0, 0.25 * dpi + (b.height - 0.5 * dpi) / 6.0, tolerance);
            else
                EXPECT_NEAR((b.y0 + b.y1) / 2.0, b.height / 2.0, tolerance);
            // Large: it spans most of the sheet one way (the diagonal both ways).
            if (look.orientation == 3) {
                EXPECT_GT(b.x1 - b.x0, b.width / 3) << b.x1 - b.x0;
                EXPECT_GT(b.y1 - b.y0, b.height / 3) << b.y1 - b.y0;
            } else {
                EXPECT_GT(b.x1 - b.x0, b.width / 2) << b.x1 - b.x0;
            }
        }
}
