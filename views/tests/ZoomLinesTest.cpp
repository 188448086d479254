// The view's lines drawn into an image at every zoom from 10% to 1000%: each line has ink and
// the ink of one line never reaches the next.
#include "SampleTranscriptView.h"
#include "ViewFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The runs of image rows that hold dark pixels.
std::vector<std::pair<int, int>> InkBands(const QImage& image)
{
    std::vector<std::pair<int, int>> bands;
    bool in = false;
    for (int y = 0; y < image.height(); ++y)
    {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 160;
        if (ink && !in)
            bands.emplace_back(y, y);
        if (ink)
            bands.back().second = y;
        in = ink;
    }
    return bands;
}

}  // namespace

TEST(ZoomLines, LinesNeverOverlapAndAreNeverBlankAtAnyZoom)
{
    CViewDoc doc;
    doc.m_bUseCharPerInch = 0;
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back("Mary had a little lamb, its fleece was white as snow " + std::to_string(i));
    SetViewPages(doc, {lines});
    CSampleTranscriptView view(&doc);
    for (const int zoom : {10, 25, 50, 100, 300, 1000})
    {
        SCOPED_TRACE(zoom);
        view.m_nZoom = zoom;
        view.m_nHScroll = 0;
        view.m_nHeaderHeight = 0;
        view.m_posTop = CDocPosition(0, 0, 0);
        // Four lines high, drawn at 300 dots an inch so the smallest zoom still has pixels.
        CDocPosition first(0, 0, 0);
        const int lineH = view.GetScaledLineHeight(first);
        ASSERT_GT(lineH, 0);
        const int height = std::max(8, lineH * 4 * 300 / 1440);
        QImage image(std::min(4000, std::max(200, 12240 * zoom / 100 * 300 / 1440)), height, QImage::Format_RGB32);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        image.fill(Qt::white);
        CDC dc;
        ASSERT_TRUE(dc.AttachImage(&image));
        view.OnPrepareDC(&dc);
        view.PaintLines(&dc, CRect(0, 0, image.width(), image.height()));
        dc.DeleteDC();
        if (const char* keep = std::getenv("TESS_KEEP_PNG"))
            image.save(QString::fromUtf8(keep) + QString::number(zoom) + ".png");
        // Lines 0 to 2 lie wholly in the image: three bands of ink, one a line.
        const auto bands = InkBands(image);
        ASSERT_GE(bands.size(), 3u) << "lines piled up or missing";
        const int pitch = lineH * 300 / 1440;
        for (int i = 0; i + 1 < 3; ++i)
            EXPECT_LT(bands[i].second, bands[i + 1].first);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(bands[i].second - bands[i].first, pitch) << "band " << i;
    }
}
