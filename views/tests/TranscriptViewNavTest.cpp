// The screen and the document: line heights, the hit test, scrolling into view, the typing
// font and the caret size command.
#include "CaretSizeDlg.h"
#include "ViewFixture.h"

#include "afx/profile.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

namespace {

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

struct NavDoc : ::testing::Test
{
    CViewDoc doc;
    CTestView view{&doc};
    CViewDC dc{view};
    void SetUp() override
    {
        doc.m_bUseCharPerInch = 0;  // 120 twips a character, lines 498 twips high
        std::vector<std::string> lines;
        for (int i = 0; i < 10; ++i)
            lines.push_back("line " + std::to_string(i));
        lines[9] = "abcdef";
        SetViewPages(doc, {lines});
    }
};

TEST_F(NavDoc, LineHeightFollowsZoomAndSpacing)
{
    // The page style's half line scaled like the fonts, times the style's spacing (2).
    CDocPosition p = P(0, 0, 0);
    const int half = doc.GetPageProp(0).GetPrintLineHeight(doc.GetPrintPageHeight());
    EXPECT_EQ(view.GetScaledLineHeight(p), 2 * half);
    for (const int zoom : {10, 18, 25, 50, 200, 1000})
    {
        view.m_nZoom = zoom;
        EXPECT_EQ(view.GetScaledLineHeight(p), 2 * ((half * zoom + 50) / 100)) << zoom;
    }
    CTessParaProp style = doc.GetParaProp(0);
    style.SetSpacing(3);
    doc.SetParaProp(0, style);
    view.m_nZoom = 100;
    EXPECT_EQ(view.GetScaledLineHeight(p), 3 * half);
}

TEST_F(NavDoc, HitTestGoesToTheNearerBoundary)
{
    // 96 dpi: 15 twips a pixel, y downwards in pixels. x: view 0 lies half an inch left of
    // the 1-inch margin, so pixel px is page x 15 px + 720; text starts at 2160 (px 96).
    view.m_posTop = P(0, 2, 0);
    struct Case
    {
        CPoint point;
        CDocPosition want;
    } cases[] = {
        {{0, 10}, P(0, 2, 0)},     // left of the text: column 0
        {{99, 10}, P(0, 2, 0)},    // less than half-way into the first character
        {{100, 10}, P(0, 2, 1)},   // exactly half-way: the right-hand boundary
        {{104, 10}, P(0, 2, 1)},
        {{800, 10}, P(0, 2, 5)},   // right of the text: the line's end (its last column)
        {{142, 10}, P(0, 2, 5)},   // the right half of its last character: the same
        {{100, 40}, P(0, 3, 1)},   // the next line (498 twips = 33.2 pixels)
        {{100, -5}, P(0, 1, 1)},   // above the view: one line above the top
        {{100, 2000}, P(0, 9, 1)}, // below the document: its last line
        {{138, 2000}, P(0, 9, 5)}, // the left half of the last character: before it
        {{142, 2000}, P(0, 9, 6)}, // its right half: after it
    };
    for (const Case& c : cases)
    {
        CDocPosition out(7, 7, 7);
        view.PointToScaledDocPos(&dc, c.point, out);
        EXPECT_EQ(out, c.want) << c.point.x << "," << c.point.y;
    }
    // The header height and the horizontal offset shift the mapping.
    view.m_nHeaderHeight = 498;
    view.m_nHScroll = 120;
    CDocPosition out;
    view.PointToScaledDocPos(&dc, CPoint(96, 40), out);
    EXPECT_EQ(out, P(0, 2, 1));
    // At zoom 200 the same pixels reach half as far into the text.
    view.m_nHeaderHeight = 0;
    view.m_nHScroll = 0;
    view.m_nZoom = 200;
    // Page x 15 px + 1440; text at 4320, characters 240 wide.
    view.PointToScaledDocPos(&dc, CPoint(199, 40), out);
    EXPECT_EQ(out, P(0, 2, 0));
    view.PointToScaledDocPos(&dc, CPoint(200, 40), out);
    EXPECT_EQ(out, P(0, 2, 1));
}

TEST_F(NavDoc, HitTestInACentredParagraphFindsTheDrawnCharacters)
{
    CTessParaProp style = doc.GetParaProp(0);
    style.SetJustify(CTessParaProp::JustifyCenter);
    doc.SetParaProp(0, style);
    SetViewPages(doc, {{"abcdefgh"}});
    view.m_posTop = P(0, 0, 0);
    view.OnDraw(&dc);
    view.DrawScaledLine(&dc, P(0, 0, 0), CRect(0, 0, 12240, -498), 0);
    ASSERT_EQ(dc.TextOps().size(), 1u);
    // Drawn with the x origin at the page's left edge; the view's left edge lies half an inch
    // left of the left margin (page x 720).
    const int left = dc.TextOps()[0].logical.left;
    for (int col : {0, 3, 8})
    {
        CDocPosition out;
        view.PointToScaledDocPos(&dc, CPoint((left - 720 + 120 * col + 15) / 15, 10), out);
        EXPECT_EQ(out, P(0, 0, col)) << col;  // the document's last line ends after its text
    }
}

TEST_F(NavDoc, ScrollIntoViewTable)
{
    // 100 pixels high: 1500 twips, three lines of 498.
    const CRect client(0, 0, 600, 100);
    struct Case
    {
        int top, bottom, target, lock;
        int wantTop;
    } cases[] = {
        {3, 5, 7, 0, 6},  // below the view: near the bottom with one line to spare
        {3, 5, 2, 0, 1},  // above the top: the top moves there, one line above stays
        {3, 5, 3, 0, 2},  // on the top line
        {3, 5, 5, 0, 4},  // on the bottom line: one line on
        {3, 5, 4, 0, 3},  // between: nothing moves
        {7, 9, 9, 0, 7},  // on the bottom line that is the document's last
        {0, 2, 1, 0, 0},  // near the start, nothing above
        {0, 2, 0, 1, 0},  // Scroll Lock near the start: the first line
        {0, 2, 1, 1, 1},  // one line above would fill half the view: the target stays on top
    };
    for (const Case& c : cases)
    {
        view.m_posTop = P(0, c.top, 0);
        view.m_posBottom = P(0, c.bottom, 0);
        view.m_bScrollLock = c.lock;
        view.ScrollPositionIntoView(&dc, client, P(0, c.target, 0));
        EXPECT_EQ(view.m_posTop.Line(), c.wantTop) << c.top << " " << c.target << " " << c.lock;
    }
    // Scroll Lock in a taller view keeps the target in the middle: 300 pixels, half 2250.
    view.m_posTop = P(0, 0, 0);
    view.m_bScrollLock = 1;
    view.ScrollPositionIntoView(&dc, CRect(0, 0, 600, 300), P(0, 6, 0));
    EXPECT_EQ(view.m_posTop.Line(), 3);
}

TEST_F(NavDoc, HorizontalScrollJumpsHalfTheViewWithinItsLimits)
{
    SetViewPages(doc, {{std::string(100, 'x')}});
    const CRect client(0, 0, 600, 100);  // 9000 twips wide
    view.m_posTop = view.m_posBottom = P(0, 0, 0);
    struct Case
    {
        int max, from, col, want;
    } cases[] = {
        {0, 0, 80, 0},        // no horizontal scrolling
        {5000, 0, 80, 4500},  // right of the view: half the width
        {3000, 0, 80, 3000},  // never past the greatest offset
        {5000, 4500, 80, 4500},  // visible: unchanged
        {5000, 4500, 0, 0},   // left of the view: half the width back, never below 0
    };
    for (const Case& c : cases)
    {
        view.m_nHScrollMax = c.max;
        view.m_nHScroll = c.from;
        view.ScrollPositionIntoView(&dc, client, P(0, 0, c.col));
        EXPECT_EQ(view.m_nHScroll, c.want) << c.max << " " << c.from << " " << c.col;
    }
}

TEST_F(NavDoc, TypingFontComesFromTheCharacterBeforeTheCaret)
{
    CTessFont bold;
    bold.SetWeight(FW_BOLD);
    const BYTE boldID = doc.AddFont(bold);
    SetViewPages(doc, {{"ab{f" + std::to_string(boldID) + "}cd"}});
    view.m_posCaret = P(0, 0, 3);
    view.CalcCurrentFont();
    EXPECT_EQ(view.m_nCurFontID, boldID);
    view.m_posCaret = P(0, 0, 2);
    view.CalcCurrentFont();
    EXPECT_EQ(view.m_nCurFontID, 0);
    // A selection takes the font at its start.
    view.m_posSelStart = P(0, 0, 2);
    view.m_posSelEnd = P(0, 0, 4);
    view.CalcCurrentFont();
    EXPECT_EQ(view.m_nCurFontID, boldID);
    // An empty document: the first line's paragraph style font.
    CTessParaProp style = doc.GetParaProp(0);
    style.SetFontID(boldID);
    doc.SetParaProp(0, style);
    SetViewPages(doc, {{""}});
    view.m_posSelStart = view.m_posSelEnd = view.m_posCaret = P(0, 0, 0);
    view.m_nCurFontID = 99;
    view.CalcCurrentFont();
    EXPECT_EQ(view.m_nCurFontID, boldID);
}

void Drive(std::function<void(CDialog*)> steps)
{
    QTimer::singleShot(0, [steps]() {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        steps(dlg);
    });
}

TEST(CaretSize, TrackbarGivesWidthsFrom29To79)
{
    AfxGetAppProfile()->SetAppName("Pageloom Tests");
    AfxGetAppProfile()->SetRegistryKey("Veltrane");
    CViewDoc doc;
    CTestView view(&doc);
    EXPECT_EQ(view.m_nCaretWidth, 29);
    int shown = -1;
    Drive([&](CDialog* dlg) {
        auto* slider = dynamic_cast<CSliderCtrl*>(dlg->GetDlgItem(IDC_TESS_CARET_SLIDER));
        ASSERT_NE(slider, nullptr);
        shown = slider->GetPos();
        EXPECT_EQ(slider->GetRangeMax(), 5);
        slider->SetPos(5);
        dlg->OnOK();
    });
    view.OnChangeCaretSize();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(view.m_nCaretWidth, 79);
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("Tessaly", "Caret Width", 0), 79u);
    // A new view reads the width back; Cancel changes nothing.
    CTestView next(&doc);
    EXPECT_EQ(next.m_nCaretWidth, 79);
    Drive([&](CDialog* dlg) {
        shown = dynamic_cast<CSliderCtrl*>(dlg->GetDlgItem(IDC_TESS_CARET_SLIDER))->GetPos();
        dynamic_cast<CSliderCtrl*>(dlg->GetDlgItem(IDC_TESS_CARET_SLIDER))->SetPos(2);
        dlg->OnCancel();
    });
    next.OnChangeCaretSize();
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(next.m_nCaretWidth, 79);
    // Every trackbar position maps to its width and back.
    for (int pos = 0; pos <= 5; ++pos)
    {
        CCaretSizeDlg dlg(29 + 10 * pos);
        Drive([&](CDialog* d) {
            EXPECT_EQ(dynamic_cast<CSliderCtrl*>(d->GetDlgItem(IDC_TESS_CARET_SLIDER))->GetPos(), pos);
            d->OnOK();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nWidth, 29 + 10 * pos);
    }
}

}  // namespace

namespace {

// Through the view's own window and context (offscreen): the vertical walk does not depend on
// the font, so lines are exact whatever the machine's fonts.
TEST(TranscriptViewWindow, HitTestAndScrollThroughTheWindowContext)
{
    CViewDoc doc;
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("line " + std::to_string(i));
    SetViewPages(doc, {lines});
    auto* view = new CTestView(&doc);  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, "Transcript", 0, CRect(0, 0, 400, 200), nullptr, AFX_IDW_PANE_FIRST));
    view->m_posTop = P(0, 10, 0);
    CDocPosition out;
    view->PointToScaledDocPos(CPoint(0, 3 * 498 / 15 + 5), out);  // 498 twips a line, 15 a pixel
    EXPECT_EQ(out, P(0, 13, 0));
    // 200 pixels: 3000 twips, six lines; the target far below lands near the bottom.
    view->m_posBottom = P(0, 15, 0);
    view->ScrollIntoView(P(0, 30, 0), 0);
    EXPECT_EQ(view->m_posTop.Line(), 30 - 6 + 2);
    view->DestroyWindow();
}

}  // namespace

// The caret stands where the hit test puts the caret's column, scrolled sideways or not: the
// line's x origin already holds the scroll.
TEST_F(NavDoc, CaretStandsAtItsColumnAtEveryHorizontalScroll)
{
    view.m_bHasFocus = 1;
    const CDocPosition line = P(0, 9, 0);  // "abcdef"
    for (const int scroll : {0, 600, 1500})
    {
        SCOPED_TRACE(scroll);
        view.m_nHScroll = scroll;
        view.m_nHScrollMax = 4000;
        for (int col = 0; col <= 6; ++col)
        {
            view.m_posCaret = P(0, 9, col);
            const int x = -view.ScaleNumber(doc.GetPrintPageLeftMargin(view.m_posCaret) - 720) - scroll;
            view.DrawScaledLine(&dc, line, CRect(0, -500, 12240, -1000), x);
            const CRect caret = view.GetCaretRect();
            // Where the caret's column boundary is drawn, in device pixels.
            const int drawn = x + view.GetScaledExtentLength(&dc, line, col, 0);
            EXPECT_NEAR(caret.left, drawn / 15.0, 1.0) << col;
            // A click on the caret lands on the caret's column.
            view.m_posTop = P(0, 9, 0);
            CDocPosition hit;
            view.PointToScaledDocPos(&dc, CPoint(caret.left, 500 / 15 + 2), hit);
            EXPECT_EQ(hit.Line(), 9);
            EXPECT_EQ(hit.Col(), col);
        }
    }
}
