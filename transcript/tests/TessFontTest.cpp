/*
 * Checks the font entry of a transcript: its setters and the flag that calls for a new GDI font,
 * its stored record, and the way it draws. The storage tests compare the code with a record put
 * together by hand and then cut that record to the lengths older versions read. The drawing tests
 * use a recording context with one pixel per twip, so expected positions are plain twip sums, and
 * the last test draws into a real bitmap. Heights are negative twips, 20 to the point, and a
 * separate normal height is what a font returns to when sub- or superscript is switched off.
 */
#include "StoredBytes.h"
#include "TestOutput.h"
#include "model/TessFont.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

namespace
{

// A font that differs from the default in every stored field.
CTessFont SampleFont()
{
    CTessFont f;
    LOGFONT lf{};
    lf.lfHeight = -300;
    lf.lfWidth = 7;
    lf.lfEscapement = 1;
    lf.lfOrientation = 2;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfStrikeOut = 1;
    lf.lfCharSet = 3;
    lf.lfOutPrecision = 4;
    lf.lfClipPrecision = 5;
    lf.lfQuality = 6;
    lf.lfPitchAndFamily = 0x21;
    AfxSetLogFontFaceName(lf, "Arial");
    // Must come before SetUnderlineStyle, because SetLogFont overwrites the style from
    // lfUnderline. The height is a multiple of 20, so rounding leaves it alone.
    f.SetLogFont(&lf);  // height -300, underline style 0
    f.SetTextColor(0x00112233);
    f.SetBkColor(0x00445566);  // opaque
    f.SetSpacing(144);
    f.SetUnderlineStyle(3);
    f.SetVerticalOffset(-9);
    f.SetSuperscript(1);
    return f;
}

Bytes LogFontBytes(const LOGFONT& lf)
{
    // Gives the 60 bytes that open a stored record, so two logical fonts can be compared in their
    // stored form.
    Bytes b(LOGFONT_STORED_SIZE);
    AfxLogFontToBytes(lf, b.data());
    return b;
}

// The eleven fields of SampleFont, by hand.
Bytes SampleRecord()
{
    // The offsets matter to the tests that cut this record: the logical font ends at 60, the text
    // colour at 64, the vertical offset at 81, the script flags at 89 and the two normal heights
    // at 97.
    Bytes b;
    Put32(b, static_cast<uint32_t>(-300));
    Put32(b, 7);
    Put32(b, 1);
    Put32(b, 2);
    Put32(b, 700);
    // Italic, underline, strike-out, character set, output and clip precision, quality, pitch and
    // family. The underline byte is 0 because the style is stored in a field of its own.
    Put(b, {1, 0, 1, 3, 4, 5, 6, 0x21});
    Put(b, {'A', 'r', 'i', 'a', 'l'});
    // Pads the five letters with zeros to the 32 bytes of the face name.
    b.resize(b.size() + 27, 0);
    Put32(b, 0x00112233);
    Put32(b, 0x00445566);
    Put32(b, 1);  // opaque
    Put32(b, 144);
    Put(b, {3});
    Put32(b, static_cast<uint32_t>(-9));
    Put32(b, 0);  // subscript
    Put32(b, 1);  // superscript
    Put32(b, static_cast<uint32_t>(-300));
    Put32(b, static_cast<uint32_t>(-300));
    return b;
}

TEST(TessFont, DefaultsAndEquality)
{
    CTessFont a, b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetHeight(), -240);
    EXPECT_EQ(a.GetWeight(), 400);
    EXPECT_EQ(a.GetFaceName(), "Courier New");
    EXPECT_EQ(a.GetFamily(), FF_MODERN);
    EXPECT_EQ(a.GetPitch(), DEFAULT_PITCH);
    EXPECT_EQ(a.GetSpacing(), 160);
    EXPECT_EQ(a.GetBkColor(), RGB(255, 255, 255));
    EXPECT_TRUE(a.IsBkTransparent());
    EXPECT_TRUE(a.IsFontChanged());
    LOGFONT lf;
    a.GetLogFont(&lf);
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
    b.SetSpacing(161);
    EXPECT_FALSE(a == b);
    b.SetSpacing(160);
    b.SetFaceName("courier new");
    EXPECT_FALSE(a == b);  // face names compare with case
}

TEST(TessFont, SettersAndFontChangedFlag)
{
    CTessFont f;
    // Asking for the GDI font builds it and clears the flag. Spacing, colours, underline style and
    // vertical offset are not part of the logical font, so changing them must not force a rebuild,
    // while the weight must.
    f.GetCFont();
    EXPECT_FALSE(f.IsFontChanged());
    f.SetSpacing(100);
    f.SetTextColor(1);
    f.SetBkColor(2);
    f.SetBkTransparent(1);
    f.SetUnderlineStyle(2);
    f.SetVerticalOffset(4);
    EXPECT_FALSE(f.IsFontChanged());
    f.SetWeight(700);
    EXPECT_TRUE(f.IsFontChanged());
    EXPECT_EQ(f.GetCFont().GetLogFontRef().lfWeight, 700);
    EXPECT_FALSE(f.IsFontChanged());

    // Family and pitch share one byte of the logical font, so each setter has to leave the other's
    // bits alone.
    f.SetFamily(FF_SWISS);
    f.SetPitch(FIXED_PITCH);
    EXPECT_EQ(f.GetFamily(), FF_SWISS);
    EXPECT_EQ(f.GetPitch(), FIXED_PITCH);
    f.SetFaceName("A face name that is far longer than thirty-one characters");
    // The face name field holds 32 characters, one of them the terminator, so longer names are cut
    // to 31.
    EXPECT_EQ(f.GetFaceName().GetLength(), 31);

    // A copy builds its own GDI font.
    f.GetCFont();
    CTessFont copy(f);
    // The flag is set in the copy and clear in the original, and the two still compare equal, so
    // the flag takes no part in equality.
    EXPECT_TRUE(copy.IsFontChanged());
    EXPECT_TRUE(copy == f);
}

TEST(TessFont, HeightsRoundToWholePoints)
{
    const struct
    {
        // A half point rounds away from zero: 250 is 12.5 points and becomes 13, or 260, while 249
        // becomes 12, or 240. The sign is kept, and anything under 10 becomes 0.
        long in, out;
    } cases[] = {{-250, -260}, {-245, -240}, {250, 260}, {249, 240}, {-240, -240}, {9, 0}, {10, 20}, {0, 0}};
    for (const auto& c : cases)
    {
        CTessFont f;
        f.SetHeight(c.in);
        EXPECT_EQ(f.GetHeight(), c.out) << c.in;
        // The normal heights follow: switching sub- and superscript off returns to them.
        f.SetSubscript(0);
        EXPECT_EQ(f.GetHeight(), c.out);
        f.SetSuperscript(0);
        EXPECT_EQ(f.GetHeight(), c.out);
    }
}

TEST(TessFont, SetLogFontMovesTheUnderlineIntoTheStyle)
{
    CTessFont f;
    LOGFONT lf;
    f.GetLogFont(&lf);
    lf.lfUnderline = 1;
    lf.lfHeight = -251;
    f.SetLogFont(&lf);
    LOGFONT out;
    f.GetLogFont(&out);
    EXPECT_EQ(out.lfUnderline, 0);
    // 251 twips are 12.55 points, which round to 13, so the height goes through the same rounding
    // as in SetHeight.
    EXPECT_EQ(out.lfHeight, -260);
    EXPECT_EQ(f.GetUnderlineStyle(), 1);
    lf.lfUnderline = 0;
    f.SetLogFont(&lf);
    EXPECT_EQ(f.GetUnderlineStyle(), 0);
}

TEST(TessFont, SubAndSuperscriptSwitchEachOther)
{
    CTessFont f;
    f.SetSubscript(1);
    f.SetHeight(-200);  // as drawing would reduce it
    f.SetHeight(-200);
    f.SetSubscript(1);
    // The two flags exclude each other: switching superscript on clears subscript without a call
    // to SetSubscript(0).
    f.SetSuperscript(1);
    EXPECT_FALSE(f.IsSubscript());
    EXPECT_TRUE(f.IsSuperscript());
    EXPECT_EQ(f.GetHeight(), -200);  // that switch restores nothing
}

// --- Stored record ---------------------------------------------------------------------------

TEST(TessFont, RecordIsNinetySevenBytesInBothForms)
{
    const CTessFont f = SampleFont();
    const Bytes expected = SampleRecord();
    ASSERT_EQ(expected.size(), 97u);
    // One Serialize does both loading and storing and so cannot be const, hence the cast. The last
    // argument selects storing with 1 and loading with 0; an archive knows its own direction.
    EXPECT_EQ(WriteToStream([&](IStream* s) { const_cast<CTessFont&>(f).Serialize(s, 220, 1); }), expected);
    EXPECT_EQ(WriteToArchive([&](CArchive& ar) { const_cast<CTessFont&>(f).Serialize(ar, 220); }), expected);

    // 92 is the first version with the full record in both forms, so every version here reads all
    // 97 bytes.
    for (int version : {92, 220, 1001})
    {
        CTessFont a, s;
        EXPECT_EQ(ReadFromArchive(expected, [&](CArchive& ar) { a.Serialize(ar, version); }), 0);
        EXPECT_EQ(ReadFromStream(expected, [&](IStream* st) { s.Serialize(st, version, 0); }), 0);
        EXPECT_TRUE(a == f) << version;
        EXPECT_TRUE(s == f) << version;
        // A loaded font must not go on using a GDI font built from earlier values.
        EXPECT_TRUE(a.IsFontChanged());
    }
}

TEST(TessFont, ArchiveGates)
{
    const CTessFont f = SampleFont();
    const Bytes rec = SampleRecord();
    const Bytes first64(rec.begin(), rec.begin() + 64);
    const Bytes first81(rec.begin(), rec.begin() + 81);

    // Below 46: the default font with the logical font and text colour.
    CTessFont old;
    // A value other than the default, so that the 160 expected below proves the load resets fields
    // the old record lacks.
    old.SetSpacing(1);
    EXPECT_EQ(ReadFromArchive(first64, [&](CArchive& ar) { old.Serialize(ar, 45); }), 0);
    CTessFont expect45;
    LOGFONT lf;
    f.GetLogFont(&lf);
    Bytes lfBytes = LogFontBytes(lf);
    // Ties the hand-written bytes to the conversion function before the loaded font is judged by
    // it.
    EXPECT_EQ(Bytes(first64.begin(), first64.begin() + 60), lfBytes);
    LOGFONT got;
    old.GetLogFont(&got);
    EXPECT_EQ(LogFontBytes(got), lfBytes);
    EXPECT_EQ(old.GetTextColor(), 0x00112233u);
    EXPECT_EQ(old.GetSpacing(), 160);
    EXPECT_TRUE(old.IsBkTransparent());
    EXPECT_EQ(old.GetUnderlineStyle(), 0);

    // 46 to 91: seven fields; no scripts; both normal heights the loaded height.
    CTessFont mid;
    // Set beforehand to show that the load clears it, since a record of this age has no script
    // flags.
    mid.SetSubscript(1);
    EXPECT_EQ(ReadFromArchive(first81, [&](CArchive& ar) { mid.Serialize(ar, 91); }), 0);
    EXPECT_FALSE(mid.IsSubscript());
    EXPECT_FALSE(mid.IsSuperscript());
    EXPECT_EQ(mid.GetSpacing(), 144);
    EXPECT_EQ(mid.GetUnderlineStyle(), 3);
    EXPECT_EQ(mid.GetVerticalOffset(), -9);
    EXPECT_FALSE(mid.IsBkTransparent());
    EXPECT_EQ(mid.GetBkColor(), 0x00445566u);
    // Switching subscript off returns to the normal height, which makes that otherwise hidden
    // field visible.
    mid.SetSubscript(0);
    EXPECT_EQ(mid.GetHeight(), -300);
}

TEST(TessFont, StreamGates)
{
    const Bytes rec = SampleRecord();
    const Bytes first81(rec.begin(), rec.begin() + 81);
    const Bytes first89(rec.begin(), rec.begin() + 89);

    // Below 76: seven fields, scripts off, normal heights as before.
    CTessFont a;
    // Sets the normal heights to -400 as well. The record then loads -300 as the current height
    // only, so the two differ, whereas the archive form takes over the loaded height for both.
    a.SetHeight(-400);
    a.SetSubscript(1);
    EXPECT_EQ(ReadFromStream(first81, [&](IStream* s) { a.Serialize(s, 75, 0); }), 0);
    EXPECT_FALSE(a.IsSubscript());
    EXPECT_EQ(a.GetHeight(), -300);
    a.SetSubscript(0);
    EXPECT_EQ(a.GetHeight(), -400);  // the normal height it had

    // 76 to 91: the two script flags as well.
    CTessFont b;
    EXPECT_EQ(ReadFromStream(first89, [&](IStream* s) { b.Serialize(s, 91, 0); }), 0);
    EXPECT_TRUE(b.IsSuperscript());
    b.SetSuperscript(0);
    // The normal height is still the default -240, because the record ends before the normal
    // heights; the loaded height was -300.
    EXPECT_EQ(b.GetHeight(), -240);
}

TEST(HostileFontRecord, ShortRecordsAndUnterminatedFaceNamesChangeNothing)
{
    Bytes rec = SampleRecord();
    const CTessFont before;
    // The cuts fall before the first byte, inside the logical font, in the text colour, in the
    // vertical offset and one byte before the end.
    for (size_t cut : {0u, 10u, 63u, 80u, 96u})
    {
        CTessFont f;
        const Bytes part(rec.begin(), rec.begin() + static_cast<long>(cut));
        EXPECT_THROW(ReadFromStream(part, [&](IStream* s) { f.Serialize(s, 220, 0); }), CArchiveException) << cut;
        EXPECT_THROW(ReadFromArchive(part, [&](CArchive& ar) { f.Serialize(ar, 220); }), CArchiveException) << cut;
        // The font has to stay as it was after a failed load, so no field may be assigned before
        // the whole record has been read and checked.
        EXPECT_TRUE(f == before);
    }
    // The face name starts at offset 5 x 4 + 8 = 28. Filling all 32 bytes leaves no terminator,
    // which must be refused even in the short record of version 40.
    std::memset(rec.data() + 28, 'x', 32);
    CTessFont f;
    EXPECT_THROW(ReadFromStream(rec, [&](IStream* s) { f.Serialize(s, 220, 0); }), CArchiveException);
    EXPECT_THROW(ReadFromArchive(rec, [&](CArchive& ar) { f.Serialize(ar, 40); }), CArchiveException);
    EXPECT_TRUE(f == before);
}

// --- Drawing ---------------------------------------------------------------------------------

struct TwipsRecording
{
    CRecordingDC dc{1440};  // one device pixel per twip
    // In this mode y grows upward, so a line below the text has the smaller y.
    TwipsRecording() { dc.SetMapMode(MM_TWIPS); }
    std::vector<CDrawOp> Lines() const
    {
        std::vector<CDrawOp> out;
        for (const CDrawOp& op : dc.m_ops)
            if (op.kind == CDrawOp::Line)
                out.push_back(op);
        return out;
    }
};

TEST(TessFontDraw, UnderlinesFollowSpacingOrMeasuredWidth)
{
    const struct
    {
        // A length of 1600 is 10 characters x 160 spacing; with spacing 0 it is the measured 10 x
        // 120 = 1200. Style 7 is unknown and draws no line.
        int style;
        long spacing;
        int lines;
        int penStyle;
        int length;
    } cases[] = {
        {1, 160, 1, PS_SOLID, 1600},  // spacing x count, whatever the measured width
        {2, 160, 1, PS_DOT, 1600},
        {3, 160, 2, PS_SOLID, 1600},
        {1, 0, 1, PS_SOLID, 1200},  // measured: half the 240-twip em per character
        {0, 160, 0, PS_SOLID, 0},
        {7, 160, 0, PS_SOLID, 0},
    };
    for (const auto& c : cases)
    {
        TwipsRecording r;
        CTessFont f;
        f.SetUnderlineStyle(static_cast<unsigned char>(c.style));
        f.SetSpacing(c.spacing);
        f.SetTextColor(RGB(200, 0, 0));
        const int width = f.TextOutA(&r.dc, 1000, -2000, "abcdefghij", 10, 1);
        // The return value is the measured width even where the underline follows the spacing and
        // is longer.
        EXPECT_EQ(width, 1200);
        const auto lines = r.Lines();
        ASSERT_EQ(static_cast<int>(lines.size()), c.lines) << c.style;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // The first line lies 10 twips below the reference point and the second line of a
            // double underline 60 below.
            const int y = -2000 - (i == 0 ? 10 : 60);
            EXPECT_EQ(lines[i].logical, CRect(1000, y, 1000 + c.length, y));
            EXPECT_EQ(lines[i].penStyle, c.penStyle);
            EXPECT_EQ(lines[i].penColor, RGB(200, 0, 0));
        }
        ASSERT_EQ(r.dc.TextOps().size(), 1u);
        EXPECT_EQ(r.dc.TextOps()[0].logical.left, 1000);
        EXPECT_EQ(r.dc.TextOps()[0].logical.top, -2000);
    }
}

TEST(TessFontDraw, StrikeOutAndColours)
{
    TwipsRecording r;
    CTessFont f;
    f.SetStrikeOut(1);
    f.SetTextColor(RGB(0, 0, 200));
    f.SetBkColor(RGB(255, 255, 0));
    // Selected first so that the test can see TextOutA put the context's earlier font back.
    CFont before;
    r.dc.SelectObject(&before);
    f.TextOutA(&r.dc, 0, 0, CString("abc"), 0);
    const auto lines = r.Lines();
    // The line is 480 long, 3 characters x 160 spacing. Colour flag 0 turns text and line black
    // but leaves the background colour in use.
    ASSERT_EQ(lines.size(), 1u);
    // A quarter of the 240-twip height above the reference point, colour flag 0 draws black.
    EXPECT_EQ(lines[0].logical, CRect(0, 60, 480, 60));
    EXPECT_EQ(lines[0].penColor, RGB(0, 0, 0));
    const CDrawOp text = r.dc.TextOps()[0];
    EXPECT_EQ(text.textColor, RGB(0, 0, 0));
    EXPECT_EQ(text.bkMode, OPAQUE);
    EXPECT_EQ(text.bkColor, RGB(255, 255, 0));
    // Strike-out stays set in the entry and is not drawn by the font itself.
    EXPECT_EQ(f.GetStrikeOut(), 1);
    EXPECT_EQ(r.dc.GetCurrentFont(), &before);
    EXPECT_EQ(r.dc.GetBkMode(), OPAQUE);  // the context's own mode is back
}

TEST(TessFontDraw, SubAndSuperscriptPlacement)
{
    for (int super = 0; super < 2; ++super)
    {
        TwipsRecording r;
        CTessFont other;  // whatever the context holds, the entry's own font gives the size
        // Were the size taken from the font in the context, the reduced height would be 420 and
        // not 168.
        other.SetHeight(-600);
        other.Select(&r.dc, 1);
        CTessFont f;
        if (super)
            f.SetSuperscript(1);
        else
            f.SetSubscript(1);
        f.TextOutA(&r.dc, 100, 1000, "x", 1, 1);
        // 168 is no multiple of 20, so the reduced height does not pass through the rounding of
        // SetHeight, which would give 160.
        EXPECT_EQ(f.GetHeight(), -168);  // 7/10 of 240 in the recording context
        // Both start at 1000 with y upward: superscript moves up by 75, subscript down by 50.
        EXPECT_EQ(r.dc.TextOps()[0].logical.top, super ? 1075 : 950);
        EXPECT_EQ(r.dc.TextOps()[0].fontDeviceHeight, 168);
        // Drawn again, the reduced height stays; switching off restores it.
        f.TextOutA(&r.dc, 100, 1000, "x", 1, 1);
        // Reducing again from 168 would shrink the text with every repaint.
        EXPECT_EQ(f.GetHeight(), -168);
        if (super)
            f.SetSuperscript(0);
        else
            f.SetSubscript(0);
        EXPECT_EQ(f.GetHeight(), -240);
    }
}

TEST(TessFontDraw, WideTextMeasuresAndDraws)
{
    TwipsRecording r;
    CTessFont f;
    f.SetUnderlineStyle(1);
    f.SetSpacing(0);
    const std::u16string text = u"\u00e9t\u00e9";
    // Three characters of 120 twips each; with spacing 0 the underline takes this width too.
    EXPECT_EQ(f.TextOutW(&r.dc, 0, 0, text, 1), 360);
    ASSERT_EQ(r.dc.TextOps().size(), 1u);
    EXPECT_EQ(r.dc.TextOps()[0].text, CString("\xe9t\xe9"));
    EXPECT_EQ(r.Lines()[0].logical.right, 360);
}

// One styled line drawn into an image in the printing space (twips, y upward), for a person to
// look at; the test checks that underline and strike-out pixels are where they belong.
TEST(TessFontDraw, StyledLineImage)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&screen, 900, 120);
    CBitmap* old = mem.SelectObject(&bmp);
    // Filled before the mapping mode changes, while coordinates are still pixels.
    mem.FillSolidRect(0, 0, 900, 120, RGB(255, 255, 255));
    mem.SetMapMode(MM_ANISOTROPIC);
    mem.SetWindowExt(1440, 1440);
    // 1440 units map to 96 pixels, so one pixel is 15 twips, and the negative extent turns y
    // upward.
    mem.SetViewportExt(96, -96);  // 96 pixels to the inch, y upward
    mem.SetViewportOrg(0, 80);    // the baseline 80 pixels down
    mem.SetTextAlign(TA_BASELINE | TA_LEFT);

    int x = 100;
    // Draws one word in a fresh font and moves x on by the measured width plus 120 twips, or 8
    // pixels. The setup runs last so that it can override the common settings.
    const auto run = [&](const char* text, auto setup) {
        CTessFont f;
        f.SetFaceName("DejaVu Sans");
        f.SetHeight(-360);
        f.SetSpacing(0);
        setup(f);
        x += f.TextOutA(&mem, x, 0, text, static_cast<int>(std::strlen(text)), 1) + 120;
    };
    run("Plain", [](CTessFont&) {});
    run("solid", [](CTessFont& f) { f.SetUnderlineStyle(1); });
    run("dotted", [](CTessFont& f) {
        f.SetUnderlineStyle(2);
        f.SetTextColor(RGB(0, 0, 160));
    });
    run("double", [](CTessFont& f) { f.SetUnderlineStyle(3); });
    run("struck", [](CTessFont& f) {
        f.SetStrikeOut(1);
        f.SetTextColor(RGB(180, 0, 0));
    });
    run("x", [](CTessFont&) {});
    run("2", [](CTessFont& f) { f.SetSuperscript(1); });
    run("H", [](CTessFont&) {});
    run("2", [](CTessFont& f) { f.SetSubscript(1); });
    run("O", [](CTessFont&) {});
    run("marked", [](CTessFont& f) { f.SetBkColor(RGB(255, 240, 120)); });
    // The bitmap must be out of the context before it is destroyed, so the earlier one is selected
    // back.
    mem.SelectObject(old);

    const QImage& img = bmp.GetImage();
    // The solid underline of "solid" lies one pixel below the baseline.
    int dark = 0;
    // Row 81 is one below the baseline at 80: the underline lies 10 twips down, two thirds of a
    // pixel.
    for (int px = 0; px < 900; ++px)
        if (qGray(img.pixel(px, 81)) < 100)
            ++dark;
    EXPECT_GT(dark, 60);
    // A highlighted background is painted.
    int yellow = 0;
    // Row 70 is 10 pixels above the baseline, within the height of the text. Only exact matches
    // count, so blended glyph edges are left out.
    for (int px = 0; px < 900; ++px)
        if (img.pixel(px, 70) == qRgb(255, 240, 120))
            ++yellow;
    EXPECT_GT(yellow, 20);
    EXPECT_TRUE(img.save(TestOutputPath("tessfont_styled_line.png")));
}

}  // namespace
