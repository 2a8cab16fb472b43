#include <gtest/gtest.h>

#include <QImage>

#include "OffscreenPanelHost.h"
#include "platform/Canvas.h"
#include "widgets/CDropList.h"

namespace varna {
namespace {

// Each label carries its own index, so a row's text in the saved picture tells its item.
CDropList::Items Numbered(int n) {
    CDropList::Items items;
    for (int i = 0; i < n; ++i) items.push_back("item " + std::to_string(i));
    return items;
}

class DropListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        // The list reports a needed repaint only through this callback, so the counter reveals
        // both missing and superfluous requests.
        list_.Initialise(host_, [this] { ++repaints_; });
    }
    test::OffscreenPanelHost host_{{400, 300}};
    CDropList list_;
    int repaints_ = 0;
    // The opened list takes left, top and right from this rectangle. It starts at y 40, so it
    // covers the anchor instead of starting below it.
    const Rect anchor_{20, 40, 200, 65};
};

TEST_F(DropListTest, OpensBelowNothingWithoutItems) {
    // With null items Open hands the anchor back unchanged, while the list's own rectangle stays
    // empty and drawing reports height 0.
    EXPECT_EQ(list_.Open(anchor_, nullptr), anchor_);
    EXPECT_EQ(list_.ListRect(), Rect{});
    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas(target);
    EXPECT_EQ(list_.Draw(canvas), 0);
}

TEST_F(DropListTest, HeightFollowsItemCountUpToFiveRows) {
    struct Case {
        int items;
        int height;
    };
    // Each row is 30 high and at most five show, so 12 items give 150, not 360.
    for (const Case c : {Case{1, 30}, Case{3, 90}, Case{5, 150}, Case{12, 150}}) {
        const CDropList::Items items = Numbered(c.items);
        const Rect r = list_.Open(anchor_, &items);
        EXPECT_EQ(r, (Rect{20, 40, 200, 40 + c.height})) << c.items;
        EXPECT_FALSE(list_.IsVisible());  // the owner shows it
    }
}

// A list opened again (another field, the room list's next menu) lights no
// row before the pointer is over one.
TEST_F(DropListTest, ReopenedListLightsNoRow) {
    const CDropList::Items items = Numbered(4);
    for (const Rect& anchor : {anchor_, Rect{50, 100, 230, 125}}) {
        list_.Open(anchor, &items);
        list_.Show();
        EXPECT_EQ(list_.HoveredRow(), -1);
        EXPECT_EQ(list_.ChosenItem(), -1);
        list_.Hover(2 * CDropList::kRowHeight + 5);
        // Row 2 must really be lit here, or the second pass would not prove that Open clears an
        // old hover.
        ASSERT_EQ(list_.HoveredRow(), 2);
        list_.Hide();
    }
}

TEST_F(DropListTest, WheelScrollsWithinTheItems) {
    const CDropList::Items three = Numbered(3);
    list_.Open(anchor_, &three);
    list_.Wheel(-12);
    EXPECT_EQ(list_.FirstVisible(), 0);  // 3 - 5 is raised to 0

    const CDropList::Items twelve = Numbered(12);
    list_.Open(anchor_, &twelve);
    // Eight steps aim for item 8, but the last full page of five starts at 12 - 5 = 7.
    for (int i = 0; i < 8; ++i) list_.Wheel(-12);
    EXPECT_EQ(list_.FirstVisible(), 7);  // items 7 to 11
    // At the lower limit a step down changes nothing, whereas treating zero as up would give 6.
    list_.Wheel(0);                      // zero counts as down
    EXPECT_EQ(list_.FirstVisible(), 7);
    list_.Wheel(12);
    EXPECT_EQ(list_.FirstVisible(), 6);
    list_.Open(anchor_, &twelve);  // reopening starts at the top
    EXPECT_EQ(list_.FirstVisible(), 0);
    list_.Wheel(12);
    EXPECT_EQ(list_.FirstVisible(), 0);
}

TEST_F(DropListTest, HoverRowsAndRepaintsOnlyOnChange) {
    const CDropList::Items items = Numbered(12);
    list_.Open(anchor_, &items);
    struct Step {
        int y;
        int row;
        int repaints;  // total so far
    };
    // Order matters, since the repaint totals accumulate. Moving from 29 to 30 crosses into row 1
    // and repaints; 45 and 59 stay there and do not. Leaving the list sets row -3, which counts as
    // a change too.
    const Step steps[] = {
        {0, 0, 1},   {29, 0, 1}, {30, 1, 2},
        {45, 1, 2},  {59, 1, 2}, {CDropList::kPointerOutside, -3, 3},
        {149, 4, 4},
    };
    for (const Step& s : steps) {
        list_.Hover(s.y);
        EXPECT_EQ(list_.HoveredRow(), s.row) << s.y;
        EXPECT_EQ(repaints_, s.repaints) << s.y;
    }
    // The pointer stays on row 4 while the items move beneath it, so the choice changes without
    // another Hover.
    list_.Wheel(-12);
    list_.Wheel(-12);
    EXPECT_EQ(list_.ChosenItem(), 6);  // row 4 from item 2
    list_.Hover(CDropList::kPointerOutside);
    EXPECT_EQ(list_.ChosenItem(), -1);

    const CDropList::Items two = Numbered(2);
    list_.Open(anchor_, &two);
    // Opening reset the scroll from 2 to 0, so y 45 is row 1 and item 1.
    list_.Hover(45);
    EXPECT_EQ(list_.ChosenItem(), 1);
    // 75 / 30 gives row 2, but two items end at index 1, so nothing may be chosen.
    list_.Hover(75);  // a row below the last item
    EXPECT_EQ(list_.ChosenItem(), -1);
}

TEST_F(DropListTest, ScrollStripReachesEveryItem) {
    const CDropList::Items five = Numbered(5);
    list_.Open(anchor_, &five);
    list_.Show();
    // Five items fit: no strip, the right edge is a row.
    EXPECT_TRUE(list_.ScrollStrip().IsEmpty());
    EXPECT_EQ(list_.Press({198, 100}), CDropList::PressResult::Item);
    EXPECT_EQ(list_.ChosenItem(), 2);

    const CDropList::Items many = Numbered(64);
    list_.Open(anchor_, &many);
    list_.Show();
    const Rect strip = list_.ScrollStrip();
    ASSERT_EQ(strip, (Rect{190, 40, 200, 190}));
    const int x = strip.left + 5;
    // Dragging the thumb: the list follows the pointer and stays in range.
    const Point grab{x, list_.ThumbRect().top + 3};
    EXPECT_EQ(list_.Press(grab), CDropList::PressResult::Scroll);
    EXPECT_TRUE(list_.DraggingThumb());
    const struct {
        int y;
        int first;
    } drags[] = {
        {grab.y + 66, 30}, {grab.y - 50, 0}, {strip.bottom + 100, 59}, {grab.y, 0}, {400, 59}};
    for (const auto& d : drags) {
        list_.PointerAt({x + 40, d.y});  // off the strip sideways too
        EXPECT_EQ(list_.FirstVisible(), d.first) << d.y;
    }
    EXPECT_EQ(list_.ThumbRect().bottom, strip.bottom);
    EXPECT_EQ(list_.HoveredRow(), -1);  // a drag lights no row
    list_.Release();
    EXPECT_FALSE(list_.DraggingThumb());
    // The last row now holds the last item; moves over the strip light nothing.
    list_.PointerAt({x, strip.bottom - 5});
    EXPECT_EQ(list_.ChosenItem(), -1);
    EXPECT_EQ(list_.Press({100, strip.bottom - 5}), CDropList::PressResult::Item);
    EXPECT_EQ(list_.ChosenItem(), 63);

    // Presses on the track page by five rows; a press outside hides.
    list_.ScrollTo(0);
    EXPECT_EQ(list_.Press({x, strip.bottom - 2}), CDropList::PressResult::Scroll);
    EXPECT_FALSE(list_.DraggingThumb());
    EXPECT_EQ(list_.FirstVisible(), 5);
    EXPECT_EQ(list_.Press({x, strip.top + 1}), CDropList::PressResult::Scroll);
    EXPECT_EQ(list_.FirstVisible(), 0);
    EXPECT_EQ(list_.Press({205, 100}), CDropList::PressResult::Outside);
    EXPECT_FALSE(list_.IsVisible());
}

TEST_F(DropListTest, ShowAndHideRepaint) {
    const CDropList::Items items = Numbered(2);
    list_.Open(anchor_, &items);
    list_.Show();
    EXPECT_TRUE(list_.IsVisible());
    list_.Hide();
    EXPECT_FALSE(list_.IsVisible());
    EXPECT_EQ(repaints_, 2);
}

TEST_F(DropListTest, DrawsRowsWithHoverHighlight) {
    const CDropList::Items items = Numbered(12);
    list_.Open(anchor_, &items);
    list_.Wheel(-12);
    list_.Hover(65);  // row 2 = item 3
    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    {
        Canvas canvas(target);
        EXPECT_EQ(list_.Draw(canvas), 150);
    }
    test::SaveTestPicture(target, "droplist");
    const QRgb background = qRgb(85, 85, 85);
    const QRgb hover = qRgb(100, 100, 100);
    EXPECT_EQ(target.pixel(20, 40), background);
    EXPECT_EQ(target.pixel(189, 189), background);
    // Twelve items do not fit: a strip at the right edge with the thumb
    // where item 1 of the eight first rows stands.
    EXPECT_EQ(target.pixel(195, 45), qRgb(70, 70, 70));
    EXPECT_EQ(target.pixel(195, 80), qRgb(140, 140, 140));
    EXPECT_EQ(target.pixel(195, 150), qRgb(70, 70, 70));
    EXPECT_EQ(target.pixel(200, 40), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(20, 190), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(21, 100), hover);  // row 2: y 100..129
    EXPECT_EQ(target.pixel(21, 129), hover);
    EXPECT_EQ(target.pixel(21, 99), background);
    EXPECT_EQ(target.pixel(21, 130), background);
    // Text in every row, centred: grey pixels in the middle columns only.
    for (int row = 0; row < 5; ++row) {
        int grey = 0, edge = 0;
        for (int y = 40 + 30 * row; y < 70 + 30 * row; ++y) {
            for (int x = 20; x < 190; ++x) {
                const QRgb p = target.pixel(x, y);
                if (p != background && p != hover) (x > 60 && x < 160 ? grey : edge)++;
            }
        }
        EXPECT_GT(grey, 0) << row;
        EXPECT_EQ(edge, 0) << row;
    }
}

}  // namespace
}  // namespace varna
