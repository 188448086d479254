// The tool bar's logo as the user sees it: right of the level meter with the bar at the top,
// centred in the free end of the bar or against the meter when there is no room, and absent with
// the bar at the left.
#include "wren_fixture.h"

#include <QToolBar>

using namespace wren;

namespace {

constexpr QRgb kMask = 0xC0C0C0;

// The logo's pixels that are not the mask colour, each against the bar's pixel at (x, y) + its
// place: how many match and how many differ (pixels outside the bar are not counted).
struct LogoMatch
{
    int same = 0, differ = 0, maskShown = 0;
};
LogoMatch CompareLogo(const QImage& bar, const QImage& logo, int x, int y)
{
    LogoMatch m;
    for (int j = 0; j < logo.height(); ++j)
        for (int i = 0; i < logo.width(); ++i) {
            if (x + i < 0 || y + j < 0 || x + i >= bar.width() || y + j >= bar.height())
                continue;
            const QRgb want = logo.pixel(i, j) & 0xFFFFFF;
            const QRgb got = bar.pixel(x + i, y + j) & 0xFFFFFF;
            if (want == kMask)
                m.maskShown += got == kMask;
            else
                ++(got == want ? m.same : m.differ);
        }
    return m;
}

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

class ToolBarLogoTest : public WrenTest
{
protected:
    QToolBar* Bar() const { return frame()->m_wndToolBar.GetToolBar(); }
    CRect Meter() const
    {
        CRect r;
        frame()->m_wndToolBar.GetItemRect(frame()->m_wndToolBar.CommandToIndex(ID_AUDIO_LEVEL_METER), &r);
        return r;
    }
    QImage Grab() const { return Bar()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(ToolBarLogoTest, WithTheBarAtTheTopTheLogoStandsRightOfTheMeter)
{
    Profile().WriteProfileInt("ToolBar", "AlignTop", 1);
    ASSERT_TRUE(Start({Lesson("Lesson 1.cvx")}));
    const QImage logo = wrenfield::WrenfieldLogoImage();
    ASSERT_EQ(frame()->m_nLogoWidth, logo.width());
    const QRgb ink = logo.pixel(2, 1) & 0xFFFFFF;  // the first key's outline
    ASSERT_NE(ink, kMask);

    const struct
    {
        int width;
        bool centred;  // else there is no room and the logo starts at the meter's right edge
    } cases[] = {{960, true}, {1200, true}, {420, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        frame()->GetWidget()->resize(c.width, 500);
        QApplication::processEvents();
        const CRect meter = Meter();
        ASSERT_FALSE(meter.IsRectEmpty());
        const int half = (Bar()->width() - logo.width() - meter.right) / 2;
        ASSERT_EQ(half >= 0, c.centred) << Bar()->width();
        const int x = c.centred ? meter.right + half : meter.right;
        const QImage shot = Grab();
        const LogoMatch m = CompareLogo(shot, logo, x, meter.top);
        EXPECT_GT(m.same, 100);
        EXPECT_EQ(m.differ, 0);
        EXPECT_EQ(m.maskShown, 0);
        // One pixel to either side it no longer matches.
        EXPECT_GT(CompareLogo(shot, logo, x + 1, meter.top).differ, 0);
        EXPECT_GT(CompareLogo(shot, logo, x - 1, meter.top).differ, 0);
    }

    // Moved to the left, the bar shows no logo; back at the top it does again.
    Command(ID_VIEW_TOGGLE_TOOLBAR_POSITION);
    ASSERT_EQ(frame()->m_bToolBarTop, 0);
    EXPECT_EQ(frame()->GetMainWindow()->toolBarArea(Bar()), Qt::LeftToolBarArea);
    EXPECT_EQ(CountColour(Grab(), ink), 0);
    Command(ID_VIEW_TOGGLE_TOOLBAR_POSITION);
    EXPECT_GT(CountColour(Grab(), ink), 100);
}

TEST_F(ToolBarLogoTest, TheBarAtTheLeftByDefaultHasNoLogo)
{
    ASSERT_TRUE(Start({Lesson("Lesson 1.cvx")}));
    ASSERT_EQ(frame()->m_bToolBarTop, 0);
    const QImage logo = wrenfield::WrenfieldLogoImage();
    EXPECT_EQ(CountColour(Grab(), logo.pixel(2, 1) & 0xFFFFFF), 0);
}

}  // namespace
