// The room list and the add bar off-screen, with the simulator as the central
// units (loopback, inside the test's own network namespace so the links'
// local ports 1234 upward are private).
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"
#include "rooms/CRoomAddBar.h"
#include "rooms/CRoomList.h"
#include "rooms/RoomSelectionTarget.h"
#include "sim/Simulator.h"
#include "skin/SkinSet.h"
#include "state/ViewsRecorder.h"
#include "widgets/Look.h"
#include "widgets/ShortenText.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

// What the main window would do with a selection, recorded. When the room
// goes away it notes the state of the room that was current, which shows
// the link was closed before the host was destroyed.
struct SelectionRecorder : RoomSelectionTarget {
    void ShowRoom(CHost* host) override {
        if (host == nullptr && current != nullptr) linkOfClearedRoom = current->State();
        current = host;
        shown.push_back(host);
    }
    CHost* MapRoom() const override { return current; }

    CHost* current = nullptr;
    std::vector<CHost*> shown;
    CHost::LinkState linkOfClearedRoom = CHost::LinkState::Invalid;
};

constexpr int kLeft = 7;
constexpr int kTop = 90;
// 13 rows of 40 pixels: the header and 12 rooms.
const Rect kListRect{kLeft, kTop, 263, kTop + 13 * 40 + 15};

class RoomListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureQtApp();
        skin.Load();
        list.SetDialogHost(&dialogs);
        list.SetSelectionTarget(&selection);
        list.Initialise(host, 0, skin);
        list.Layout(kListRect);
    }
    void TearDown() override {
        if (sim) sim->Stop();
    }

    // Central units on 127.0.0.2 upward.
    void StartSimulator(int rooms) {
        sim::SimOptions options;
        options.rooms = rooms;
        options.mics = 2;
        sim = std::make_unique<sim::Simulator>(reactor, options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
    }
    int Heard(protocol::Ipv4 address, const std::string& line) {
        // The simulator keeps addresses in host order.
        const sim::SimUnit* unit = sim->FindUnit(protocol::NetworkToHost(address));
        if (unit == nullptr) return 0;
        return static_cast<int>(std::count(unit->Received().begin(), unit->Received().end(), line));
    }
    // Room i (from 1) at 127.0.1.i, continuing at 127.0.2.1 after 250.
    static auto QuietAddress(int i) {
        return i <= 250 ? MakeIpv4(127, 0, 1, i) : MakeIpv4(127, 0, 2, i - 250);
    }
    // Rooms 127.0.1.1 upward, nobody answering.
    void AddQuietRooms(int count) {
        for (int i = 1; i <= count; ++i)
            list.AddRoom("room" + std::to_string(i), QuietAddress(i), 0);
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> order;
        for (int i = 0; i < list.RoomCount(); ++i) order.push_back(list.AddressAt(i));
        return order;
    }
    QImage Render() {
        QImage image(host.ClientSize().width, host.ClientSize().height,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(40, 40, 40));
        Canvas canvas(image);
        list.Draw(canvas, Point{kListRect.left, kListRect.top});
        return image;
    }
    // Centre of visible row k, panel-local.
    static Point RowPoint(int k) { return Point{60, 40 + 40 * k + 20}; }

    test::OffscreenPanelHost host{{800, 700}};
    ManualReactor& reactor = host.Clock();
    testing::RecordingSink messages;
    testing::ViewsRecorder views;
    test::ScriptedDialogHost dialogs;
    SelectionRecorder selection;
    SkinSet skin;
    std::unique_ptr<sim::Simulator> sim;
    CRoomList list{reactor, messages, views};
};

TEST_F(RoomListTest, RoomsSortByAddressTextAndTheSelectionFollowsItsRoom) {
    struct Step {
        int lastOctet;
        std::vector<std::string> order;
    };
    // 127.0.1.10 is selected first; rooms inserted above it move it down.
    list.AddRoom("ten", MakeIpv4(127, 0, 1, 10), 0);
    list.SelectRoom(0);
    const Step steps[] = {
        {9, {"127.0.1.10", "127.0.1.9"}},
        {1, {"127.0.1.1", "127.0.1.10", "127.0.1.9"}},
        {100, {"127.0.1.1", "127.0.1.10", "127.0.1.100", "127.0.1.9"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.lastOctet);
        list.AddRoom("r", MakeIpv4(127, 0, 1, step.lastOctet), 0);
        EXPECT_EQ(Order(), step.order);
        ASSERT_GE(list.SelectedRow(), 0);
        EXPECT_EQ(list.AddressAt(list.SelectedRow()), "127.0.1.10");
    }
    EXPECT_TRUE(list.RoomExists(MakeIpv4(127, 0, 1, 100)));
    EXPECT_FALSE(list.RoomExists(MakeIpv4(127, 0, 1, 11)));
    // The selection never went anywhere but to the first room.
    ASSERT_EQ(selection.shown.size(), 1u);
    EXPECT_EQ(selection.shown[0]->ip, MakeIpv4(127, 0, 1, 10));
}

TEST_F(RoomListTest, AddingAListedAddressRenamesThatRoomAndKeepsItsLink) {
    StartSimulator(1);
    const protocol::Ipv4 address = MakeIpv4(127, 0, 0, 2);
    list.AddRoom("old", address, 0);
    CHost& room = list.HostAt(0);
    const std::uint16_t port = room.link.LocalPort();
    ASSERT_TRUE(reactor.PollUntil([&] { return room.Synced(); }));

    list.AddRoom("new", address, 0);
    ASSERT_EQ(list.RoomCount(), 1);
    EXPECT_EQ(&list.HostAt(0), &room);
    EXPECT_EQ(room.name, "new");
    EXPECT_TRUE(room.Synced());
    EXPECT_EQ(room.link.LocalPort(), port);
    // One presence handshake only: the link was not opened again.
    EXPECT_EQ(Heard(address, "sys-s-reqsync-1\r\n"), 1);
}

TEST_F(RoomListTest, ThumbAndVisibleRowsFollowTheRoomCount) {
    struct Case {
        int rooms;
        int visibleRows;
        int thumbHeight;
    };
    // Track: 520 - 20 = 500 pixels.
    const Case cases[] = {{0, 0, 500}, {3, 3, 500}, {12, 12, 500}, {20, 12, 300}, {400, 12, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rooms);
        CRoomList fresh{reactor, messages, views};
        fresh.Initialise(host, 0, skin);
        for (int i = 1; i <= c.rooms; ++i) fresh.AddRoom("r", QuietAddress(i), 0);
        EXPECT_EQ(fresh.Layout(kListRect).Height(), 520);
        EXPECT_EQ(fresh.VisibleRows(), c.visibleRows);
        EXPECT_EQ(fresh.ThumbHeight(), c.thumbHeight);
        EXPECT_EQ(fresh.ThumbTop(), 20);
    }
}

TEST_F(RoomListTest, ThumbFillingTheTrackDoesNotScroll) {
    AddQuietRooms(3);
    const int stripX = kListRect.Width() - 5;
    list.OnLButtonDown(0, {stripX, 200});
    EXPECT_EQ(host.CaptureOwner(), 0);
    list.OnMouseMove(kMouseLeft, {stripX, 400});
    list.OnLButtonUp(0, {stripX, 450});
    EXPECT_EQ(list.FirstVisibleRow(), 0);
    EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
}

TEST_F(RoomListTest, ShortThumbIsGrabbedWhereDrawnAndTravelsTheWholeList) {
    AddQuietRooms(400);  // 15 pixels by proportion: drawn 30 high, and as high to grab
    Render();
    const int stripX = kListRect.Width() - 5;
    ASSERT_EQ(list.ThumbHeight(), 30);
    list.OnLButtonDown(0, {stripX, list.ThumbTop() + 25});
    EXPECT_EQ(host.CaptureOwner(), 0);
    list.OnLButtonUp(0, {stripX, 520});
    EXPECT_EQ(list.FirstVisibleRow(), 388);
    // On the last page the thumb ends at the track's end.
    EXPECT_EQ(list.ThumbTop() + list.ThumbHeight(), 520);
}

TEST_F(RoomListTest, WheelScrollsOneRowAndStopsAtTheLastPage) {
    AddQuietRooms(20);
    struct Step {
        int distance;
        int repeat;
        int firstVisible;
    };
    const Step steps[] = {{-12, 1, 1}, {-12, 6, 7}, {-12, 1, 8}, {-12, 3, 8},
                          {12, 1, 7},  {12, 7, 0},  {12, 2, 0},  {0, 1, 1}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.repeat; ++i) list.OnWheel(s.distance);
        Render();
        EXPECT_EQ(list.FirstVisibleRow(), s.firstVisible) << s.distance << " x" << s.repeat;
    }
    // At the end rows 8 to 19 are shown: a press on the last row picks room 19.
    for (int i = 0; i < 20; ++i) list.OnWheel(-12);
    list.OnLButtonDown(0, RowPoint(11));
    EXPECT_EQ(list.SelectedRow(), 19);
}

TEST_F(RoomListTest, DraggingTheThumbScrollsByWholeRowsOfTravel) {
    AddQuietRooms(20);  // 25 track pixels per room, thumb 300 high at 20
    const int stripX = kListRect.Width() - 5;
    struct Case {
        const char* what;
        bool moveFirst;
        int dy;
        int firstVisible;
    };
    const Case cases[] = {
        {"2.5 rows down, moved then released", true, 62, 2},
        {"2.5 rows down, released only", false, 62, 2},
        {"half a row", true, 12, 0},
        {"past the end", true, 600, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.ScrollTo(0);
        list.OnLButtonDown(0, {stripX, 100});
        if (c.moveFirst) list.OnMouseMove(kMouseLeft, {stripX, 100 + c.dy});
        list.OnLButtonUp(0, {stripX, 100 + c.dy});
        EXPECT_EQ(list.FirstVisibleRow(), c.firstVisible);
        EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
    }
    // Presses on the track off the thumb step one row.
    list.ScrollTo(3);  // thumb 95 .. 395
    list.OnLButtonDown(0, {stripX, 60});
    EXPECT_EQ(list.FirstVisibleRow(), 2);
    list.OnLButtonDown(0, {stripX, 500});
    EXPECT_EQ(list.FirstVisibleRow(), 3);
}

TEST_F(RoomListTest, ContextMenuStaysInsideTheList) {
    AddQuietRooms(20);
    struct Case {
        Point press;
        Point menuTopLeft;  // client coordinates
    };
    const Case cases[] = {
        {{40, 100}, {kLeft + 40, kTop + 100}},
        {{240, 510}, {kLeft + 256 - 110, kTop + 520 - 60}},
        {{150, 470}, {kLeft + 146, kTop + 460}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press.x);
        list.OnRButtonDown(kMouseRight, c.press);
        ASSERT_TRUE(list.IsPopupVisible());
        const Rect r = list.Menu().ListRect();
        EXPECT_EQ((Point{r.left, r.top}), c.menuTopLeft);
        EXPECT_EQ(r.Width(), 100);
        EXPECT_EQ(r.Height(), 60);
        EXPECT_EQ(list.SelectedRow(), list.RowAt(c.press.y));
        list.ClosePopup();
    }
    // Ignored on the header, the strip and below the rooms.
    CRoomList few{reactor, messages, views};
    few.Initialise(host, 0, skin);
    few.Layout(kListRect);
    few.AddRoom("only", MakeIpv4(127, 0, 1, 1), 0);
    for (Point p : {Point{40, 20}, Point{250, 70}, Point{40, 130}}) {
        few.OnRButtonDown(kMouseRight, p);
        EXPECT_FALSE(few.IsPopupVisible()) << p.x << "," << p.y;
    }
}

TEST_F(RoomListTest, SelectingARoomMakesItCurrentAndAsksForItsUnits) {
    StartSimulator(2);
    const protocol::Ipv4 a = MakeIpv4(127, 0, 0, 2);
    const protocol::Ipv4 b = MakeIpv4(127, 0, 0, 3);
    list.AddRoom("A", a, 0);
    list.AddRoom("B", b, 0);
    ASSERT_TRUE(
        reactor.PollUntil([&] { return list.HostAt(0).Synced() && list.HostAt(1).Synced(); }));
    const std::string micValid = "sys-g-micvalid\r\n";
    const int before = Heard(b, micValid);

    list.OnLButtonDown(0, RowPoint(1));
    ASSERT_TRUE(reactor.PollUntil([&] { return Heard(b, micValid) == before + 1; }));
    EXPECT_EQ(selection.current, &list.HostAt(1));

    // Again: asked once more, nothing else changes.
    list.OnLButtonDown(0, RowPoint(1));
    ASSERT_TRUE(reactor.PollUntil([&] { return Heard(b, micValid) == before + 2; }));
    EXPECT_EQ(selection.shown.size(), 1u);
    EXPECT_EQ(list.HostAt(1).State(), CHost::LinkState::Online);
    EXPECT_EQ(Heard(b, "sys-s-reqsync-0\r\n"), 0);

    // Header and empty space below the rooms select nothing.
    list.OnLButtonDown(0, {60, 20});
    list.OnLButtonDown(0, RowPoint(5));
    EXPECT_EQ(list.SelectedRow(), 1);

    list.SelectRoom(-1);
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_EQ(selection.current, nullptr);
}

TEST_F(RoomListTest, DeleteFromTheMenuAsksThenDisconnectsAndForgetsTheRoom) {
    StartSimulator(2);
    const protocol::Ipv4 a = MakeIpv4(127, 0, 0, 2);
    const protocol::Ipv4 b = MakeIpv4(127, 0, 0, 3);
    list.AddRoom("A", a, 0);
    list.AddRoom("B", b, 0, {StoredUnit{"u1", 10001, 0, 0, 0}, StoredUnit{"u2", 10002, 90, 0, 0}});
    ASSERT_TRUE(reactor.PollUntil([&] { return list.HostAt(1).Synced(); }));

    list.DeleteSelectedRoom();  // nothing selected: nothing happens
    EXPECT_EQ(list.RoomCount(), 2);

    const auto chooseDelete = [&] {
        list.OnRButtonDown(kMouseRight, RowPoint(1));
        ASSERT_TRUE(list.IsPopupVisible());
        const Rect menu = list.Menu().ListRect();
        // Hover the first item ("删除"), then press inside it.
        const Point onDelete{menu.left - kLeft + 50, menu.top - kTop + 10};
        list.OnMouseMove(0, onDelete);
        list.OnLButtonDown(0, onDelete);
    };
    // 取 消 (and Esc, which closes the warning as Cancel) keeps the room,
    // its units and its link.
    dialogs.warningAnswers = {DialogResult::Cancel};
    chooseDelete();
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].firstLine, "将删除房间及其2个已放置单元");
    EXPECT_EQ(dialogs.warnings[0].secondLine, "是否继续操作？");
    EXPECT_EQ(dialogs.warnings[0].roomName, "B");
    EXPECT_EQ(dialogs.warnings[0].roomAddress, "127.0.0.3");
    EXPECT_EQ(list.RoomCount(), 2);
    EXPECT_EQ(list.HostAt(1).units.MapUnits().size(), 2u);
    EXPECT_TRUE(list.HostAt(1).Synced());

    dialogs.warningAnswers = {DialogResult::Ok};
    chooseDelete();
    EXPECT_EQ(dialogs.warnings.size(), 2u);

    EXPECT_FALSE(list.IsPopupVisible());
    EXPECT_EQ(Order(), std::vector<std::string>{"127.0.0.2"});
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_EQ(selection.current, nullptr);
    EXPECT_EQ(selection.linkOfClearedRoom, CHost::LinkState::Closed);
    EXPECT_TRUE(reactor.PollUntil([&] { return Heard(b, "sys-s-reqsync-0\r\n") == 1; }));
    EXPECT_FALSE(list.RoomExists(b));
}

TEST_F(RoomListTest, RenameByMenuAndDoubleClick) {
    AddQuietRooms(2);
    // Menu: second item, OK with a new name.
    dialogs.renameAnswers.push_back({DialogResult::Ok, gbk::FromUtf8("会议室")});
    list.OnRButtonDown(kMouseRight, RowPoint(1));
    const Rect menu = list.Menu().ListRect();
    const Point onRename{menu.left - kLeft + 50, menu.top - kTop + 45};
    list.OnMouseMove(0, onRename);
    list.OnLButtonDown(0, onRename);
    ASSERT_EQ(dialogs.renameCalls.size(), 1u);
    EXPECT_EQ(dialogs.renameCalls[0].title, "主机:127.0.1.2重命名");
    EXPECT_EQ(dialogs.renameCalls[0].shownName, "room2");
    EXPECT_EQ(list.HostAt(1).name, gbk::FromUtf8("会议室"));

    // Double-click: Cancel keeps the name; the header and strip do nothing.
    list.OnLButtonDblClk(0, RowPoint(0));
    ASSERT_EQ(dialogs.renameCalls.size(), 2u);
    EXPECT_EQ(dialogs.renameCalls[1].title, "主机:127.0.1.1重命名");
    EXPECT_EQ(list.HostAt(0).name, "room1");
    list.OnLButtonDblClk(0, {60, 20});
    list.OnLButtonDblClk(0, {kListRect.Width() - 3, RowPoint(0).y});
    list.OnLButtonDblClk(0, RowPoint(4));
    EXPECT_EQ(dialogs.renameCalls.size(), 2u);
}

TEST_F(RoomListTest, HoverTipShowsTheNameAfterHalfASecondForFiveSeconds) {
    AddQuietRooms(2);
    list.OnMouseMove(0, RowPoint(1));
    reactor.Advance(499);
    EXPECT_FALSE(list.IsTipVisible());
    reactor.Advance(1);
    ASSERT_TRUE(list.IsTipVisible());
    EXPECT_EQ(list.Tip().Text(), gbk::FromUtf8("名称：") + "room2");
    reactor.Advance(4999);
    EXPECT_TRUE(list.IsTipVisible());
    reactor.Advance(1);
    EXPECT_FALSE(list.IsTipVisible());

    // Moving within the row keeps the timer; onto another row restarts it;
    // off the rows (or near the right edge) stops it.
    list.OnMouseMove(0, RowPoint(0));
    reactor.Advance(300);
    list.OnMouseMove(0, {80, RowPoint(0).y + 5});
    reactor.Advance(200);
    EXPECT_TRUE(list.IsTipVisible());
    list.OnMouseMove(0, RowPoint(1));
    EXPECT_FALSE(list.IsTipVisible());
    list.OnMouseMove(0, {kListRect.right - 10, RowPoint(1).y});
    EXPECT_EQ(list.HoverRow(), -1);
    reactor.Advance(1000);
    EXPECT_FALSE(list.IsTipVisible());
}

// The tip names the row's room: it may cover other rows, never the row's
// own ID and address (below it, or above it for the last row shown).
TEST_F(RoomListTest, HoverTipCoversNothingOfItsRow) {
    AddQuietRooms(3);
    for (int k = 0; k < 3; ++k) list.HostAt(k).state.devId = 50001 + k;
    for (int k : {0, 2}) {
        SCOPED_TRACE(k);
        list.OnMouseMove(0, RowPoint(k));
        const QImage without = Render();
        reactor.Advance(500);
        ASSERT_TRUE(list.IsTipVisible());
        const QImage with = Render();
        const int rowTop = kTop + 40 * (k + 1);
        int changed = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y)) continue;
                ++changed;
                EXPECT_TRUE(y < rowTop || y >= rowTop + 40) << x << "," << y;
                if (y >= rowTop && y < rowTop + 40) return;
            }
        }
        EXPECT_GT(changed, 0);
        list.OnMouseMove(0, {kListRect.right - 10, RowPoint(k).y});
    }
}

// A room that never reported its device ID shows none, not "0".
TEST_F(RoomListTest, RoomWithoutDeviceIdShowsNoId) {
    list.AddRoom("A", MakeIpv4(127, 0, 0, 2), 0);
    const auto idColumnInk = [&] {
        const QImage image = Render();
        int ink = 0;
        for (int y = kTop + 40; y < kTop + 80; ++y) {
            for (int x = kLeft + 95; x < kLeft + 136; ++x) {
                if (image.pixel(x, y) != qRgb(40, 40, 40)) ++ink;
            }
        }
        return ink;
    };
    EXPECT_EQ(idColumnInk(), 0);
    list.HostAt(0).state.devId = 50001;
    EXPECT_GT(idColumnInk(), 0);
}

TEST_F(RoomListTest, NamesWiderThanTheColumnEndInAnEllipsis) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas(image);
    canvas.SetFont(look::kRoomRowFont);
    const std::string ellipsis = gbk::FromUtf8("…");
    // The longest run of "W" that fits in 60 pixels.
    std::string fits = "W";
    while (canvas.TextExtent(fits + "W").width <= 60) fits += "W";

    struct Case {
        std::string name;
        bool whole;
    };
    const Case cases[] = {
        {"Hall", true},      {fits, true},
        {fits + "W", false}, {gbk::FromUtf8("第一会议室东侧大厅"), false},
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gbk::ToUtf8(c.name));
        const std::string shown = ShortenToWidth(canvas, c.name, 60);
        EXPECT_LE(canvas.TextExtent(shown).width, 60);
        if (c.whole) {
            EXPECT_EQ(shown, c.name);
            continue;
        }
        ASSERT_TRUE(shown.ends_with(ellipsis));
        const std::string prefix = shown.substr(0, shown.size() - ellipsis.size());
        EXPECT_TRUE(c.name.starts_with(prefix));
        // Cut on a character boundary, and one more character would not fit.
        EXPECT_EQ(gbk::ToUtf8(prefix).find('?'), std::string::npos);
        const std::size_t next = prefix.size() + gbk::CharLength(c.name, prefix.size());
        EXPECT_GT(canvas.TextExtent(c.name.substr(0, next) + ellipsis).width, 60);
    }
    // Not even one character fits a tiny column.
    EXPECT_EQ(ShortenToWidth(canvas, gbk::FromUtf8("会议室"), 5), "");
}

TEST_F(RoomListTest, AddBarOpensTheWindowOnReleaseAnywhere) {
    CRoomAddBar bar(list);
    bar.SetDialogHost(&dialogs);
    bar.Initialise(host, 1, skin);
    EXPECT_EQ(bar.Layout({7, 565, 246, 685}), (Rect{7, 565, 246, 685}));
    EXPECT_EQ(bar.Layout({7, 560, 246, 800}), (Rect{7, 560, 246, 680}));
    EXPECT_EQ(bar.ButtonRect(), (Rect{0, 90, 239, 120}));

    // A press above the button does nothing.
    bar.OnLButtonDown(0, {100, 50});
    bar.OnLButtonUp(0, {100, 50});
    EXPECT_EQ(dialogs.addDeviceCalls, 0);

    struct Case {
        const char* what;
        DialogResult result;
        AddDeviceAnswer answer;
        std::vector<std::string> order;
        std::string firstName;
    };
    const Case cases[] = {
        {"cancel", DialogResult::Cancel, {}, {}, ""},
        {"no name", DialogResult::Ok, {"", "127.0.1.9"}, {"127.0.1.9"}, gbk::FromUtf8("未命名")},
        {"named", DialogResult::Ok, {"Hall", "127.0.1.10"}, {"127.0.1.10", "127.0.1.9"}, "Hall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.addDeviceReplies.push_back({c.result, c.answer});
        bar.OnLButtonDblClk(0, {100, 105});
        EXPECT_TRUE(bar.Pressed());
        EXPECT_EQ(host.CaptureOwner(), 1);
        bar.OnLButtonUp(0, {600, 10});  // far outside the bar
        EXPECT_FALSE(bar.Pressed());
        EXPECT_EQ(host.CaptureOwner(), PanelHost::kNoOwner);
        EXPECT_EQ(Order(), c.order);
        if (!c.order.empty()) {
            EXPECT_EQ(list.HostAt(0).name, c.firstName);
        }
    }
    EXPECT_EQ(dialogs.addDeviceCalls, 3);
    // A second release without a press opens nothing.
    bar.OnLButtonUp(0, {100, 105});
    EXPECT_EQ(dialogs.addDeviceCalls, 3);
}

TEST_F(RoomListTest, RenderedListShowsMarksSelectionAndScrollBar) {
    StartSimulator(1);
    list.AddRoom(gbk::FromUtf8("第一会议室东侧大厅"), MakeIpv4(127, 0, 0, 2), 50001);
    AddQuietRooms(14);
    ASSERT_TRUE(reactor.PollUntil([&] { return list.HostAt(0).Synced(); }));
    list.SelectRoom(1);
    list.OnMouseMove(0, RowPoint(2));
    reactor.Advance(500);
    const QImage image = Render();
    test::SaveTestPicture(image, "room_list");

    // Online mark on the synced room, offline marks below: the two pictures
    // differ at their centre.
    const int iconTop = kTop + 60 - 7;
    const QRgb online = image.pixel(kLeft + 7 + 7, iconTop + 7);
    const QRgb offline = image.pixel(kLeft + 7 + 7, iconTop + 40 + 7);
    EXPECT_NE(online, offline);
    EXPECT_EQ(image.pixel(kLeft + 7 + 7, iconTop + 80 + 7), offline);
    // The selected row's text is orange somewhere on its line, the others not.
    bool orange = false;
    for (int x = kLeft + 20; x < kLeft + 240 && !orange; ++x) {
        for (int y = kTop + 80; y < kTop + 120 && !orange; ++y) {
            // Anti-aliased glyphs: orange-ish is enough.
            const QRgb c = image.pixel(x, y);
            orange = qRed(c) > 200 && qGreen(c) < 130 && qBlue(c) < 60;
        }
    }
    EXPECT_TRUE(orange);

    CRoomAddBar bar(list);
    bar.Initialise(host, 1, skin);
    bar.Layout({7, 565, 246, 685});
    QImage barImage(260, 140, QImage::Format_ARGB32_Premultiplied);
    barImage.fill(qRgb(40, 40, 40));
    {
        Canvas canvas(barImage);
        bar.Draw(canvas, {10, 10});
    }
    test::SaveTestPicture(barImage, "room_add_bar");
    EXPECT_NE(barImage.pixel(120, 115), qRgb(40, 40, 40));
    EXPECT_EQ(barImage.pixel(120, 60), qRgb(40, 40, 40));
}

// A row's columns, panel-local: the name column is the 60 pixels names are
// shortened to around its centre; the address column (centre 192) reaches
// the scroll strip (246) and as far to the left (138); the ID column lies
// between them.
TEST_F(RoomListTest, EveryTextStaysInsideItsColumn) {
    struct Row {
        std::string name;
        int deviceId;
        protocol::Ipv4 address;  // loopback only: the room's link starts at once
    };
    struct Case {
        const char* what;
        Row row;
        int left, right;  // where the picture may differ from the plain row
        int wholeWidth;   // > 0: at least this wide, the text is not cut
    };
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    Canvas meter(scratch);
    meter.SetFont(look::kRoomRowFont);
    const Row plain{"", 0, MakeIpv4(127, 0, 0, 1)};
    const Case cases[] = {
        // A long name takes the row's free width: with no ID up to just
        // before the address (a room that never answered shows no ID).
        {"long name",
         {gbk::FromUtf8("第一会议室东侧大厅"), 0, plain.address},
         26,
         192 - meter.TextExtent("127.0.0.1").width / 2 - 5,
         CRoomList::kNameWidthPx + 1},  // wider than the old 60-pixel cut
        {"ten-digit device ID", {"", 2147483647, plain.address}, 90, 138, 0},
        {"widest address",
         {"", 0, MakeIpv4(127, 255, 255, 254)},
         138,
         246,
         meter.TextExtent("127.255.255.254").width - 2},
    };
    const auto render = [&](const Row& row, const std::string& picture) {
        CRoomList rooms{reactor, messages, views};
        rooms.Initialise(host, 0, skin);
        rooms.AddRoom(row.name, row.address, row.deviceId);
        rooms.Layout(kListRect);
        QImage image(kListRect.Width(), 2 * 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(40, 40, 40));
        {
            Canvas canvas(image);
            rooms.Draw(canvas, Point{0, 0});
        }
        if (!picture.empty()) test::SaveTestPicture(image, picture);
        return image;
    };
    const QImage before = render(plain, "");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage after = render(c.row, "room_list_column-" + std::to_string(++n));
        int first = -1, last = -1;
        for (int y = 40; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) == before.pixel(x, y)) continue;
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
        }
        ASSERT_GE(first, 0);
        EXPECT_GE(first, c.left);
        EXPECT_LT(last, c.right);
        EXPECT_GE(last - first + 1, c.wholeWidth);
    }
}

// The serif face of the rows has one-pixel strokes; they must reach the
// colour asked for, not a faint grey half of it.
TEST_F(RoomListTest, RowTextReachesItsColour) {
    list.AddRoom("Hall 7", MakeIpv4(127, 0, 0, 1), 50001);
    list.Layout(kListRect);
    const QImage image = Render();
    int brightest = 0;
    for (int y = kTop + 40; y < kTop + 80; ++y) {
        for (int x = kLeft + 30; x < kLeft + 240; ++x) {
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
        }
    }
    EXPECT_GE(brightest, look::kTextNormal.r - 4);
    test::SaveTestPicture(image.copy(kLeft, kTop, 256, 120), "room_list_row");
}

}  // namespace
}  // namespace varna
