// The add/remove units window: lists, placement, removal, the ID edit.
#include <string>

#include "MapFixture.h"
#include "platform/Gbk.h"

namespace varna {
namespace {

class UnitManageWndTest : public test::MapFixture {
  protected:
    void OpenWindow(Point viewOffset = {0, 0}) {
        map.ScrollTo(viewOffset.x, viewOffset.y);
        host.SetCaptureOwner(6);
        window.Open(map.ViewOffset(), room);
    }
    Point Inside(int region) const {
        const Rect r = window.RegionRect(region);
        return {r.left + r.Width() / 2, r.top + r.Height() / 2};
    }
    void Click(int region) {
        window.OnLButtonDown(kMouseLeft, Inside(region));
        window.OnLButtonUp(0, Inside(region));
    }
    void Type(const std::string& text) {
        window.OnLButtonDown(kMouseLeft, Inside(CUnitManageWnd::kIdEdit));
        for (char c : text) window.OnChar(static_cast<unsigned char>(c));
    }
    // One click on "添 加" right after typing: the press ends editing, the
    // edit hands it back, and it presses the button.
    void PressAdd() {
        const std::size_t before = host.Posted().size();
        window.OnLButtonDown(kMouseLeft, Inside(CUnitManageWnd::kAdd));
        for (std::size_t i = before; i < host.Posted().size(); ++i) {
            const auto& posted = host.Posted()[i];
            window.OnLButtonDown(posted.flags, {posted.clientPoint.x - window.PanelRect().left,
                                                posted.clientPoint.y - window.PanelRect().top});
        }
        window.OnLButtonUp(0, Inside(CUnitManageWnd::kAdd));
    }
};

TEST_F(UnitManageWndTest, RegionsWithTheShippedPictures) {
    OpenWindow();
    EXPECT_EQ(window.RegionRect(CUnitManageWnd::kLeftPane), (Rect{56, 13, 306, 263}));
    EXPECT_EQ(window.RegionRect(CUnitManageWnd::kRightPane), (Rect{402, 13, 652, 263}));
    EXPECT_EQ(window.RegionRect(CUnitManageWnd::kIdEdit), (Rect{197, 300, 433, 325}));
    EXPECT_EQ(window.RegionRect(CUnitManageWnd::kAdd), (Rect{522, 298, 602, 328}));
    EXPECT_EQ(window.RegionRect(CUnitManageWnd::kExit), (Rect{552, 365, 652, 395}));
    // Centred in the 1335 x 705 client area.
    EXPECT_EQ(window.PanelRect(), (Rect{313, 148, 1021, 556}));
}

TEST_F(UnitManageWndTest, AddChecksTheIdBeforeSending) {
    Register({10002});
    struct Case {
        std::string typed;
        std::string warning;  // first line, UTF-8; empty: sent
    };
    const Case cases[] = {
        {"10254", ""},
        {"14001", ""},
        {"10255", "添加单元ID不符合ID范围[1X001~1X254]"},
        {"10000", "添加单元ID不符合ID范围[1X001~1X254]"},
        {"15001", "添加单元ID不符合ID范围[1X001~1X254]"},
        {"9999", "添加单元ID不符合ID范围[1X001~1X254]"},
        {"", "添加单元ID为空"},
        {"10002", "ID:10002已存在"},
    };
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window.Edit().SetText("");
        dialogs.warnings.clear();
        Type(c.typed);
        PressAdd();
        if (c.warning.empty()) {
            EXPECT_TRUE(dialogs.warnings.empty());
            EXPECT_EQ(Sent(), "sys-s-micadd-" + c.typed + "\r\n");
        } else {
            ASSERT_EQ(dialogs.warnings.size(), 1u);
            EXPECT_EQ(dialogs.warnings[0].firstLine, c.warning);
            EXPECT_EQ(Sent(), "");
        }
    }
}

TEST_F(UnitManageWndTest, FirstPressAfterTypingEndsEditingAndActsWhereItLands) {
    OpenWindow();
    Type("10061");
    EXPECT_TRUE(window.Edit().Focused());
    window.OnLButtonDown(kMouseLeft, Inside(CUnitManageWnd::kAdd));
    EXPECT_FALSE(window.Edit().Focused());
    EXPECT_EQ(window.CapturedRegion(), -1);
    // The press the edit hands on comes back and presses "添 加"...
    ASSERT_EQ(host.Posted().size(), 1u);
    const Point posted = host.Posted()[0].clientPoint;
    window.OnLButtonDown(kMouseLeft,
                         {posted.x - window.PanelRect().left, posted.y - window.PanelRect().top});
    EXPECT_EQ(window.CapturedRegion(), CUnitManageWnd::kAdd);
    // ...so its release adds.
    window.OnLButtonUp(0, Inside(CUnitManageWnd::kAdd));
    EXPECT_EQ(Sent(), "sys-s-micadd-10061\r\n");
    EXPECT_TRUE(dialogs.warnings.empty());
}

TEST_F(UnitManageWndTest, TheEditTakesFiveDigitsAndStillBacksUp) {
    OpenWindow();
    Type("123456a");
    EXPECT_EQ(window.Edit().Text(), "12345");
    window.OnChar(kCharBackspace);
    EXPECT_EQ(window.Edit().Text(), "1234");
}

// Units put on the map go in rows of ten from the placement origin; each new
// row first pushes every unit on the map down by one cell (91 x 90).
TEST_F(UnitManageWndTest, PlacementInRowsOfTenPushesTheMapDown) {
    CUnitIcon& existing = AddUnit(10100, 10, 10);
    Register({10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010, 10011, 10012});
    OpenWindow({300, 200});
    window.OnLButtonDblClk(kMouseLeft, Inside(CUnitManageWnd::kPutOn));
    EXPECT_EQ(room.units.MapUnits().size(), 13u);
    EXPECT_EQ(existing.rect.top, 10 + 2 * 90);
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const CUnitIcon* unit = room.units.FindMapUnit(10001 + k);
        ASSERT_NE(unit, nullptr);
        const int column = k < 10 ? k : k - 10;
        const int row = k < 10 ? 1 : 0;  // the first row was pushed down once
        EXPECT_EQ(unit->rect.left, 10 + column * 91);
        EXPECT_EQ(unit->rect.top, 10 + row * 90);
        EXPECT_EQ(unit->rect.Width(), 81);
    }
    EXPECT_EQ(window.PlacementCount(), 2);
    // Placing one again changes nothing.
    window.SelectRow(CUnitManageWnd::kLeftList, 0);
    window.PutSelectedOnMap();
    EXPECT_EQ(room.units.MapUnits().size(), 13u);
    test::SaveTestPicture(Render(), "unitmap_units_window");
}

// "Put all" with more units than the canvas has lines for: once the map
// cannot be pushed down any more, units go to the next free cells, block of
// ten columns by block, and no unit covers another. With no cell left the
// rest stay off the map and one warning says so.
TEST_F(UnitManageWndTest, PutAllNeverStacksUnits) {
    struct Case {
        const char* name;
        int registered;
        std::vector<Point> alreadyPlaced;  // canvas points
        int placedExpected;                // of the registered ones
    };
    const Case cases[] = {
        {"240: the lines of ten reach the bottom", 240, {}, 240},
        {"250", 250, {}, 250},
        {"600", 600, {}, 600},
        {"250 with units already on the map", 250, {{10, 10}, {1500, 700}, {3700, 2070}}, 250},
        {"every cell of the grid", 1008, {}, 1008},
        {"more than the grid holds", 1020, {}, 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        room.units.Clear();
        dialogs.warnings.clear();
        std::vector<int> ids;
        for (int i = 0; static_cast<int>(ids.size()) < c.registered; ++i) {
            ids.push_back(10001 + i / 254 * 1000 + i % 254);
        }
        for (int id : ids) room.units.pendingRegistration[id] = 2;
        room.units.MergeRegistration();
        int operatorId = 14200;
        for (const Point& at : c.alreadyPlaced) AddUnit(operatorId++, at.x, at.y);
        OpenWindow();
        window.OnLButtonDblClk(kMouseLeft, Inside(CUnitManageWnd::kPutOn));

        const auto& units = room.units.MapUnits();
        ASSERT_EQ(units.size(), c.alreadyPlaced.size() + c.placedExpected);
        for (std::size_t i = 0; i < units.size(); ++i) {
            const Rect& r = units[i]->rect;
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= CUnitMap::kCanvasWidth &&
                        r.bottom <= CUnitMap::kCanvasHeight)
                << units[i]->info.id;
            for (std::size_t j = i + 1; j < units.size(); ++j) {
                const Rect& o = units[j]->rect;
                ASSERT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom &&
                             o.top < r.bottom)
                    << units[i]->info.id << " covers " << units[j]->info.id;
            }
        }
        EXPECT_EQ(dialogs.warnings.size(), c.placedExpected < c.registered ? 1u : 0u);
        Click(CUnitManageWnd::kExit);
    }
}

TEST_F(UnitManageWndTest, TakingOffTheMapDestroysOnlyUnregisteredRecords) {
    AddUnit(10001, 100, 100);
    AddUnit(10002, 200, 100);
    Register({10002});
    OpenWindow();
    window.SelectRow(CUnitManageWnd::kRightList, 0);
    window.TakeSelectedOffMap();
    EXPECT_EQ(views.Take(), (std::vector<std::string>{"Destroyed 10001"}));
    window.SelectRow(CUnitManageWnd::kRightList, 0);
    window.TakeSelectedOffMap();
    EXPECT_TRUE(views.Take().empty());
    EXPECT_TRUE(room.units.MapUnits().empty());
    ASSERT_NE(room.units.FindRegistered(10002), nullptr);
    EXPECT_FALSE(map.IsPlaced(*room.units.FindRegistered(10002)));
}

TEST_F(UnitManageWndTest, ListsScrollWithAThumbOf1600OverCountPixels) {
    for (int i = 0; i < 20; ++i) AddUnit(10001 + i, 10 + i, 10);
    OpenWindow();
    EXPECT_EQ(window.ThumbHeight(CUnitManageWnd::kRightList), 80);
    EXPECT_EQ(window.ThumbHeight(CUnitManageWnd::kLeftList), 200);
    window.SetThumb(CUnitManageWnd::kRightList, 50000);
    EXPECT_EQ(window.ThumbTop(CUnitManageWnd::kRightList), 13 + 240 - 80);
    EXPECT_EQ(window.Offset(CUnitManageWnd::kRightList), static_cast<int>(120 * 2.5));
    // The wheel scrolls the list last pressed.
    window.OnLButtonDown(kMouseLeft, Inside(CUnitManageWnd::kRightPane));
    window.OnLButtonUp(0, Inside(CUnitManageWnd::kRightPane));
    window.OnWheel(12);
    EXPECT_EQ(window.ThumbTop(CUnitManageWnd::kRightList), 13 + 240 - 80 - 12);
}

// After "→" or "←" each list stays where the operator scrolled it ("→" then
// shows the placed list's end, where the new unit is); a list that got
// shorter than its offset shows its end.
TEST_F(UnitManageWndTest, ListsStayWhereTheyWereAfterAnArrow) {
    using W = CUnitManageWnd;
    std::vector<int> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(10001 + i);
    for (int id : ids) room.units.pendingRegistration[id] = 2;
    room.units.MergeRegistration();
    for (int i = 0; i < 30; ++i) AddUnit(11001 + i, 10 + 91 * (i % 10), 10 + 90 * (i / 10));
    struct Case {
        const char* name;
        int arrow;          // region clicked
        int leftThumbDown;  // thumb tops, pixels below the track's top
        int rightThumbDown;
        int row;          // the row selected in the list the arrow takes from
        bool rightAtEnd;  // the right list expected at its end afterwards
    };
    const Case cases[] = {
        {"→ keeps the registered list", W::kPutOn, 60, 20, 14, true},
        {"← keeps the placed list", W::kTakeOff, 20, 40, 9, false},
        {"← at the placed list's end stays at its end", W::kTakeOff, 90, 500, 29, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        const int trackTop = window.RegionRect(W::kLeftPane).top + W::kTrackTopPx;
        window.SetThumb(W::kLeftList, trackTop + c.leftThumbDown);
        window.SetThumb(W::kRightList, trackTop + c.rightThumbDown);
        const int leftOffset = window.Offset(W::kLeftList);
        const int leftTop = window.ThumbTop(W::kLeftList);
        const int rightOffset = window.Offset(W::kRightList);
        ASSERT_GT(leftOffset, 0);
        ASSERT_GT(rightOffset, 0);
        window.SelectRow(c.arrow == W::kPutOn ? W::kLeftList : W::kRightList, c.row);
        const std::size_t placed = room.units.MapUnits().size();
        Click(c.arrow);
        ASSERT_NE(room.units.MapUnits().size(), placed);
        EXPECT_EQ(window.Offset(W::kLeftList), leftOffset);
        EXPECT_EQ(window.ThumbTop(W::kLeftList), leftTop);
        const int rows = static_cast<int>(room.units.MapUnits().size());
        const int endOffset = window.Offset(W::kRightList) + W::kTrackHeightPx;
        if (c.rightAtEnd) {
            EXPECT_GE(endOffset, rows * W::kRowHeightPx);
            EXPECT_EQ(window.ThumbTop(W::kRightList) + window.ThumbHeight(W::kRightList),
                      trackTop + W::kTrackHeightPx);
        } else {
            EXPECT_EQ(window.Offset(W::kRightList), rightOffset);
        }
        Click(W::kExit);
    }
}

// The thumb of a long list is drawn at its own height, so every row of it
// that shows takes the press; at the track's end the list shows its last row.
TEST_F(UnitManageWndTest, ThumbTakesThePressWhereverItIsDrawn) {
    using W = CUnitManageWnd;
    for (int count : {20, 53, 54, 100, 250}) {
        SCOPED_TRACE(count);
        room.units.Clear();
        for (int i = 0; i < count; ++i) AddUnit(10001 + i, 10, 10);
        OpenWindow();
        const Rect thumb = window.RegionRect(W::kRightThumb);
        if (count <= 53) {
            EXPECT_EQ(thumb.Height(), 1600 / count);
        }

        // Rows where the window's picture changes as the thumb goes from the
        // track's top to its end: from the top, the thumb as drawn at the top.
        const QImage atTop = Render();
        window.SetThumb(W::kRightList, 50000);
        const QImage atEnd = Render();
        const Rect frame = window.PanelRect();
        int drawnBottom = thumb.top;
        while (drawnBottom < thumb.top + 100) {
            bool differs = false;
            for (int x = thumb.left; x < thumb.right; ++x) {
                const int cx = frame.left + x;
                const int cy = frame.top + drawnBottom;
                differs = differs || atTop.pixel(cx, cy) != atEnd.pixel(cx, cy);
            }
            if (!differs) break;
            ++drawnBottom;
        }
        EXPECT_EQ(drawnBottom, thumb.bottom);

        window.SetThumb(W::kRightList, 0);
        for (int y = thumb.top + 1; y < thumb.bottom; ++y) {
            const Point p{thumb.left + thumb.Width() / 2, y};
            window.OnLButtonDown(kMouseLeft, p);
            EXPECT_EQ(window.CapturedRegion(), W::kRightThumb) << y;
            window.OnLButtonUp(0, p);
        }
        window.SetThumb(W::kRightList, 50000);
        EXPECT_GE(window.Offset(W::kRightList) + W::kTrackHeightPx, count * W::kRowHeightPx);
        EXPECT_LE(window.Offset(W::kRightList) + W::kTrackHeightPx,
                  count * W::kRowHeightPx + W::kRowHeightPx);
        Click(W::kExit);
    }
}

TEST_F(UnitManageWndTest, RenameFromEitherList) {
    AddUnit(10001, 100, 100, "A");
    OpenWindow();
    dialogs.renameAnswers.push_back({DialogResult::Ok, "B"});
    const Rect pane = window.RegionRect(CUnitManageWnd::kRightPane);
    window.OnLButtonDblClk(kMouseLeft, {pane.left + 40, pane.top + 60});
    ASSERT_EQ(dialogs.renameCalls.size(), 1u);
    EXPECT_EQ(dialogs.renameCalls[0].title, "请为ID号10001单元重命名");
    EXPECT_EQ(room.units.FindMapUnit(10001)->info.name, "B");
}

TEST_F(UnitManageWndTest, ExitAsksForThePresenceListAndLetsGo) {
    OpenWindow();
    Sent();
    Click(CUnitManageWnd::kExit);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    EXPECT_EQ(Sent(), "sys-g-micvalid\r\n");
    EXPECT_TRUE(window.PanelRect().IsEmpty());
}

}  // namespace
}  // namespace varna
