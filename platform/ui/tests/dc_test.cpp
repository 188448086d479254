#include "tess_test_paths.h"
#include "afxwin.h"

#include "tess_test.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

TEST(LogFont, StoredFormIsSixtyLittleEndianBytes)
{
    // Hand-assembled: height -20, width 0, escapement 900, orientation 900, weight 700, italic,
    // no underline, strike-out, charset 0, out precision 3, clip 2, quality 1, pitch/family 0x22,
    // face "Arial" padded with zeros (one stray byte after the terminator is kept).
    const unsigned char bytes[60] = {
        0xEC, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x84, 0x03, 0x00, 0x00, 0x84, 0x03, 0x00, 0x00,
        0xBC, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x02, 0x01, 0x22, 'A',  'r',  'i',  'a',
        'l',  0x00, 0x7A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    LOGFONT lf;
    ASSERT_TRUE(AfxLogFontFromBytes(bytes, 60, lf));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfOutPrecision, 3);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
    EXPECT_EQ(AfxLogFontFaceName(lf), CString("Arial"));
    BYTE out[60];
    AfxLogFontToBytes(lf, out);
    EXPECT_EQ(std::memcmp(out, bytes, 60), 0);

    LOGFONT untouched{};
    untouched.lfHeight = 5;
    EXPECT_FALSE(AfxLogFontFromBytes(bytes, 59, untouched));
    EXPECT_FALSE(AfxLogFontFromBytes(bytes, 61, untouched));
    EXPECT_EQ(untouched.lfHeight, 5);
}

TEST(LogFont, QtFontFollowsHeightWeightAndStyle)
{
    LOGFONT lf{};
    lf.lfHeight = -15;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    AfxSetLogFontFaceName(lf, "Arial");
    const QFont f = AfxQFontFromLogFont(lf);
    EXPECT_EQ(f.pixelSize(), 15);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_EQ(f.family(), QString("Arial"));

    // A positive height is the cell height: the character height is smaller or equal.
    lf.lfHeight = 15;
    EXPECT_LE(AfxQFontFromLogFont(lf).pixelSize(), 15);
    const LOGFONT back = AfxLogFontFromQFont(f);
    EXPECT_EQ(back.lfHeight, -15);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
}

TEST(RecordingDC, TwipsPutYUpwardAndTextOnItsBaseline)
{
    CRecordingDC dc(96);
    dc.SetMapMode(MM_TWIPS);
    // One inch right, half an inch down from the origin at the top left.
    CPoint p(1440, -720);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(96, 48));
    CPoint back(96, 48);
    dc.DPtoLP(&back);
    EXPECT_EQ(back, CPoint(1440, -720));

    // A 12-point font (240 twips): 16 device pixels, fixed metrics ascent 13, descent 3, width 8.
    CFont font;
    font.CreateFont(-240, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier New");
    dc.SelectObject(&font);
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    dc.TextOut(1440, -720, "Ab");
    dc.SetTextAlign(TA_TOP | TA_RIGHT);
    dc.TextOut(2880, -1440, "xyz");
    const auto ops = dc.TextOps();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].devicePoint, CPoint(96, 48));
    EXPECT_EQ(ops[0].device, CRect(96, 35, 112, 51));
    EXPECT_EQ(ops[0].fontDeviceHeight, 16);
    EXPECT_EQ(ops[0].fontFace, CString("Courier New"));
    EXPECT_EQ(ops[1].device, CRect(168, 96, 192, 112));

    // Extents and metrics come back in twips.
    EXPECT_EQ(dc.GetTextExtent("Ab"), CSize(240, 240));
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, 240);
    EXPECT_EQ(tm.tmAscent, 195);
    EXPECT_EQ(tm.tmDescent, 45);

    // A rectangle given with y upward is drawn between the same device rows.
    dc.Rectangle(0, 0, 1440, -1440);
    EXPECT_EQ(dc.m_ops.back().device, CRect(0, 0, 96, 96));
}

TEST(RecordingDC, TextModeOriginsAndSavedStates)
{
    CRecordingDC dc(96);
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    dc.SetViewportOrg(10, 20);
    dc.SetWindowOrg(5, 5);
    CPoint p(5, 5);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(10, 20));
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_LOENGLISH);
    dc.SetTextColor(RGB(255, 0, 0));
    EXPECT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_FALSE(dc.RestoreDC(saved));

    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(50, -200);
    CPoint q(10, 10);
    dc.LPtoDP(&q);
    EXPECT_EQ(q, CPoint(5, -20));
}

TEST(MemoryDC, DrawingIntoAnImageMakesAPicture)
{
    CDC screen;
    screen.AfxCreateScratch(1, 1);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 200, 100));
    CBitmap* old = mem.SelectObject(&bmp);
    ASSERT_NE(old, nullptr);

    const CRect all(0, 0, 200, 100);
    mem.FillSolidRect(&all, RGB(255, 255, 255));
    mem.SetMapMode(MM_TWIPS);
    // Blue box one inch wide, half an inch high, from (0.25in, 0.25in) with y upward.
    CBrush blue(RGB(0, 0, 255));
    CPen none(PS_NULL, 0, 0);
    mem.SelectObject(&blue);
    mem.SelectObject(&none);
    mem.Rectangle(360, -360, 1800, -1080);
    CFont font;
    font.CreateFont(-240, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    mem.SelectObject(&font);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(200, 0, 0));
    mem.SetTextAlign(TA_BASELINE);
    mem.TextOut(360, -1320, "Tessaly \xE9");
    mem.SetMapMode(MM_TEXT);

    // The box covers device (24,24)-(120,72).
    EXPECT_EQ(mem.GetPixel(30, 30), RGB(0, 0, 255));
    EXPECT_EQ(mem.GetPixel(118, 70), RGB(0, 0, 255));
    EXPECT_EQ(mem.GetPixel(125, 30), RGB(255, 255, 255));
    EXPECT_EQ(mem.GetPixel(10, 10), RGB(255, 255, 255));
    // Some red text above the baseline at 88 px.
    int red = 0;
    const QImage& img = bmp.GetImage();
    for (int y = 74; y < 88; ++y)
        for (int x = 24; x < 200; ++x)
            if (qRed(img.pixel(x, y)) > 150 && qBlue(img.pixel(x, y)) < 100)
                ++red;
    EXPECT_GT(red, 20);

    // Copy it onto a second bitmap through BitBlt.
    CDC mem2;
    mem2.CreateCompatibleDC(&screen);
    CBitmap bmp2;
    bmp2.CreateCompatibleBitmap(&screen, 200, 100);
    mem2.SelectObject(&bmp2);
    ASSERT_TRUE(mem2.BitBlt(0, 0, 200, 100, &mem, 0, 0, SRCCOPY));
    EXPECT_EQ(mem2.GetPixel(30, 30), RGB(0, 0, 255));

    mem.SelectObject(old);
    // Saved for a person to look at.
    const std::filesystem::path outDir = std::filesystem::path(TESS_TEST_OUTPUT);
    std::filesystem::create_directories(outDir);
    EXPECT_TRUE(bmp.GetImage().save(QString::fromStdString((outDir / "memory_dc_twips.png").string())));
}

TEST(MemoryDC, OutlineMetricsAndWideText)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&mem, 200, 60);
    CBitmap* old = mem.SelectObject(&bmp);
    LOGFONT lf{};
    lf.lfHeight = -40;
    AfxSetLogFontFaceName(lf, "DejaVu Sans");
    CFont font;
    font.CreateFontIndirect(&lf);
    mem.SelectObject(&font);
    // An outline font gives sub- and superscript sizes of its own, smaller than its em.
    OUTLINETEXTMETRIC otm;
    ASSERT_EQ(mem.GetOutlineTextMetrics(sizeof otm, &otm), sizeof otm);
    EXPECT_GT(otm.otmptSubscriptSize.y, 10);
    EXPECT_LT(otm.otmptSubscriptSize.y, 40);
    EXPECT_GT(otm.otmptSuperscriptOffset.y, 0);
    EXPECT_EQ(mem.GetOutlineTextMetrics(4, &otm), 0u);
    // UTF-16 text draws and measures like the same text in the code page.
    const char16_t wide[] = u"\u00e9t\u00e9";
    EXPECT_EQ(mem.GetTextExtentW(wide, 3).cx, mem.GetTextExtent("\xe9t\xe9").cx);
    EXPECT_TRUE(mem.TextOutW(5, 5, wide, 3));
    mem.SelectObject(old);
    int dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            dark += qGray(bmp.GetImage().pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);

    CRecordingDC rec;
    rec.SelectObject(&font);
    ASSERT_TRUE(rec.GetOutlineTextMetrics(sizeof otm, &otm));
    EXPECT_EQ(otm.otmptSubscriptSize.y, 28);  // 7/10 of the em
}

namespace {
struct FixedPrinter : IPrinterSource
{
    BOOL bPresent = TRUE;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        if (!bPresent)
            return FALSE;
        out.strName = "Test printer";
        out.nPaperSize = DMPAPER_LEGAL;
        out.nDpiX = out.nDpiY = 600;
        out.sizePaper = CSize(5100, 8400);
        return TRUE;
    }
};
}  // namespace

TEST(PrinterDC, MeasuresAtThePrinterResolution)
{
    FixedPrinter printer;
    CPrinterSourceScope scope(&printer);
    CDC dc;
    ASSERT_TRUE(AfxCreatePrinterDC(dc));
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALHEIGHT), 8400);
    EXPECT_TRUE(dc.IsPrinting());
    dc.SetMapMode(MM_TWIPS);
    LOGFONT lf{};
    lf.lfHeight = -240;  // 12 point in twips: 100 printer pixels
    AfxSetLogFontFaceName(lf, "DejaVu Sans Mono");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_GT(tm.tmAveCharWidth, 100);  // about 0.6 em in twips
    EXPECT_LT(tm.tmAveCharWidth, 200);
    AFX_PRINTER_DEFAULTS d;
    ASSERT_TRUE(AfxGetPrinterDeviceDefaults(d));
    EXPECT_EQ(d.nPaperSize, DMPAPER_LEGAL);

    printer.bPresent = FALSE;
    CDC none;
    EXPECT_FALSE(AfxCreatePrinterDC(none));
}
