// The map toolbar: the mini-map frame, its drag, and the two buttons.
#include "MapFixture.h"

namespace varna {
namespace {

// Points are relative to the toolbar's own panel, not to the main window's client area.
class MapToolbarTest : public test::MapFixture {
  protected:
    void Press(Point p) { toolbar.OnLButtonDown(kMouseLeft, p); }
    void Release(Point p) { toolbar.OnLButtonUp(0, p); }
};

// The frame is the visible rectangle divided by 30, fractions dropped, then moved 3 to the right.
// For {300, 90, 1100, 590} that gives left 10 + 3, top 3, right 36 + 3 and bottom 19.
TEST_F(MapToolbarTest, FrameIsTheViewAtOneThirtieth) {
    struct Case {
        Rect visible;
        Rect frame;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {3, 0, 67, 36}},
        {{0, 0, 800, 500}, {3, 0, 29, 16}},
        {{300, 90, 1100, 590}, {13, 3, 39, 19}},
        {{1920, 1080, 3840, 2160}, {67, 36, 131, 72}},
    };
    for (const Case& c : cases) {
        toolbar.SetViewport(c.visible);
        EXPECT_EQ(toolbar.Frame(), c.frame);
    }
}

// Dragged far right the frame stops at the mini-map's end; it follows the
// pointer again only once the pointer is back where it stopped.
TEST_F(MapToolbarTest, FrameDragPinsAtTheEdgeAndScrollsTheMap) {
    toolbar.SetViewport({0, 0, 1920, 1080});
    // The press grabs the frame 7 to the right of its left edge at 3, and this distance holds for
    // the whole drag: pointer 60 puts the edge at 53.
    Press({10, 10});
    // 3 is the slot the fixture gave the toolbar in Initialise.
    EXPECT_EQ(host.CaptureOwner(), 3);
    struct Step {
        int pointerX;
        int frameLeft;
    };
    // The frame is 64 wide and the mini-map ends at 131, so its left edge stops at 67. Coming back
    // from 200, pointers 80 and 75 still ask for 73 and 68 and leave it pinned; 74 is where it
    // stopped, and 64 moves it to 57.
    const Step steps[] = {{60, 53}, {74, 67}, {200, 67}, {80, 67}, {75, 67}, {74, 67}, {64, 57}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pointerX);
        toolbar.OnMouseMove(kMouseLeft, {s.pointerX, 10});
        EXPECT_EQ(toolbar.Frame().left, s.frameLeft);
        // Undoes the scaling: (left - 3) * 30, so 53 scrolls the map to 1500.
        EXPECT_EQ(map.ViewOffset().x, s.frameLeft * 30 - 90);
    }
    toolbar.OnMouseMove(kMouseLeft, {200, 10});
    EXPECT_EQ(toolbar.Frame(), (Rect{67, 0, 131, 36}));
    EXPECT_EQ(map.ViewOffset().x, 1920);
    Release({200, 10});
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_EQ(toolbar.ActiveItem(), -1);
}

TEST_F(MapToolbarTest, PressOnTheMiniMapOutsideTheFrameDoesNothing) {
    toolbar.SetViewport({0, 0, 1920, 1080});
    Press({100, 60});
    EXPECT_EQ(toolbar.ActiveItem(), -1);
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    // Moving with the button held must not pick up the frame after a press that missed it.
    toolbar.OnMouseMove(kMouseLeft, {120, 60});
    EXPECT_EQ(toolbar.Frame(), (Rect{3, 0, 67, 36}));
}

TEST_F(MapToolbarTest, LayoutButtonTogglesWhereverItIsReleased) {
    const Rect layout = toolbar.ItemRect(CMapToolbar::kLayout);
    const Point onButton{layout.left + 10, layout.top + 10};
    CUnitIcon& unit = AddUnit(10001, 100, 100);
    map.OnLButtonDown(kMouseLeft, {140, 140});
    ASSERT_TRUE(unit.selected);

    Press(onButton);
    EXPECT_TRUE(toolbar.IsPressed(CMapToolbar::kLayout));
    toolbar.OnMouseMove(kMouseLeft, {5, 5});
    Release({5, 5});  // dragged off the button
    EXPECT_TRUE(toolbar.LayoutMode());
    EXPECT_EQ(map.Mode(), MapMode::Layout);
    EXPECT_FALSE(toolbar.IsShown(CMapToolbar::kAddRemove));
    EXPECT_FALSE(unit.selected);  // entering layout mode clears the selection
    test::SaveTestPicture(Render(), "unitmap_toolbar_layout");

    // A double-click arrives as two presses, each with its release.
    for (int i = 0; i < 2; ++i) {
        Press(onButton);
        Release(onButton);
    }
    // The mode was already on, so the first press and release turned it off and the second turned
    // it on again.
    EXPECT_TRUE(toolbar.LayoutMode());
    Press(onButton);
    Release(onButton);
    EXPECT_FALSE(toolbar.LayoutMode());
    EXPECT_TRUE(toolbar.IsShown(CMapToolbar::kAddRemove));
    EXPECT_EQ(map.Mode(), MapMode::Normal);
}

TEST_F(MapToolbarTest, AddRemoveOpensTheUnitsWindowOnlyWithARoom) {
    const Rect button = toolbar.ItemRect(CMapToolbar::kAddRemove);
    const Point on{button.left + 10, button.top + 10};
    map.SetRoom(nullptr);
    Press(on);
    EXPECT_FALSE(window.IsOpen());
    Release(on);
    EXPECT_FALSE(toolbar.IsPressed(CMapToolbar::kAddRemove));

    map.SetRoom(&room);
    map.ScrollTo(200, 100);
    Press(on);
    ASSERT_TRUE(window.IsOpen());
    EXPECT_EQ(host.CaptureOwner(), 6);
    // The origin is the map's scroll offset plus 10 each way: (200, 100) gives (210, 110).
    EXPECT_EQ(window.PlacementOrigin(), (Point{210, 110}));
    EXPECT_TRUE(toolbar.IsPressed(CMapToolbar::kAddRemove));
    // No release is sent for the press that opened the window, so closing must itself free the
    // button and the capture.
    window.Close();
    EXPECT_FALSE(toolbar.IsPressed(CMapToolbar::kAddRemove));
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
}

}  // namespace
}  // namespace varna
