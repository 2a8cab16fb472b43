/*
 * Checks how a hover tip sizes its box from measured text and where it paints the box near the
 * limits of its bounds. The owner is set before the text, because sizing needs it. Positions are
 * found by searching a white image for the box's fill colour.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "OffscreenPanelHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "widgets/CHoverTip.h"
#include "widgets/Look.h"
#include "widgets/TextMeter.h"

namespace varna {
namespace {

class HoverTipTest : public ::testing::Test {
  protected:
    void SetUp() override { test::EnsureQtApp(); }
    test::OffscreenPanelHost host_{{400, 300}};
};

TEST_F(HoverTipTest, BoxIsTextPlusMargins) {
    const std::string text = gbk::FromUtf8("会议室 192.168.1.20");
    TextMeter meter(look::kTipFont);
    // The expected size comes from measuring with the tip's own font, so the test holds whichever
    // font the machine supplies.
    const Size extent = meter.Extent(text);

    CHoverTip unowned;
    unowned.SetText(text, {0, 0, 400, 300});
    EXPECT_EQ(unowned.BoxSize(), (Size{0, 0}));  // nothing to measure with

    CHoverTip tip;
    tip.SetOwner(host_);
    tip.SetText(text, {0, 0, 400, 300});
    // The margins add 40 to the width and 10 to the height in total.
    EXPECT_EQ(tip.BoxSize(), (Size{extent.width + 40, extent.height + 10}));
    EXPECT_FALSE(tip.Visible());
    tip.Show();
    EXPECT_TRUE(tip.Visible());
    tip.Hide();
    EXPECT_FALSE(tip.Visible());
}

// Left edge of the drawn box on row y, or -1000 when nothing was drawn.
int BoxLeft(const QImage& img, int y) {
    if (y < 0 || y >= img.height()) return -1000;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == qRgb(30, 30, 30)) return x;
    return -1000;
}

TEST_F(HoverTipTest, ClampsToRightAndBottomOnlyKeepingNegativeOrigins) {
    CHoverTip tip;
    tip.SetOwner(host_);
    // Bounds taken as (0, 0, width, height) whatever their offset.
    tip.SetText("tip", {50, 50, 350, 250});
    const Size box = tip.BoxSize();
    struct Case {
        int x, y;
        int wantX, wantY;
    };
    const Case cases[] = {
        {10, 10, 10, 10},
        {290, 10, 300 - box.width, 10},   // would pass the right edge
        {10, 199, 10, 200 - box.height},  // would pass the bottom edge
        {-15, -5, -15, -5},               // no lower limit
    };
    for (const Case& c : cases) {
        // The image is larger than the bounds, so a box running past 300 or 200 would show up.
        QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        {
            Canvas canvas(target);
            tip.Draw(canvas, c.x, c.y);
        }
        // Probes one row below the visible top. For y = -5 the box starts above the image, so row
        // 1 is used.
        const int probeY = std::max(c.wantY, 0) + 1;
        EXPECT_EQ(BoxLeft(target, probeY), std::max(c.wantX, 0)) << c.x << "," << c.y;
        const int right = c.wantX + box.width;
        // For x = -15 the right edge must lie at width - 15: the box is cut off by the image, not
        // shrunk or moved.
        EXPECT_EQ(target.pixel(right - 1, probeY), qRgb(30, 30, 30)) << c.x;
        if (right < target.width()) {
            EXPECT_EQ(target.pixel(right, probeY), qRgb(255, 255, 255));
        }
        const int bottom = c.wantY + box.height;
        EXPECT_EQ(target.pixel(std::max(c.wantX, 0) + 1, bottom - 1), qRgb(30, 30, 30));
        EXPECT_EQ(target.pixel(std::max(c.wantX, 0) + 1, bottom), qRgb(255, 255, 255));
    }
}

}  // namespace
}  // namespace varna
