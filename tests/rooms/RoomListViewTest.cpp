// The room list over a registry that others change too (the main window's):
// rows follow every change, the selected room stays selected wherever it
// moves, and a removed current room is let go while its host still lives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "protocol/Ipv4.h"
#include "registry/RoomRegistry.h"
#include "rooms/CRoomList.h"
#include "rooms/RoomSelectionTarget.h"
#include "skin/SkinSet.h"
#include "state/ViewsRecorder.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

struct CurrentRoom : RoomSelectionTarget {
    void ShowRoom(CHost* host) override { current = host; }
    CHost* MapRoom() const override { return current; }
    CHost* current = nullptr;
};

TEST(RoomListView, SelectionFollowsItsRoomThroughOthersChanges) {
    test::EnsureQtApp();
    test::OffscreenPanelHost host{{800, 700}};
    testing::RecordingSink messages;
    testing::ViewsRecorder views;
    SkinSet skin;
    skin.Load();
    RoomRegistry rooms{host.Clock(), messages, &views};
    const Size icon{81, 80};
    for (int last : {2, 4, 6})
        rooms.Add("r" + std::to_string(last), MakeIpv4(127, 0, 7, last), 0, {}, icon);
    CRoomList list{rooms};
    CurrentRoom target;
    list.SetSelectionTarget(&target);
    list.Initialise(host, 0, skin);
    list.Layout(Rect{7, 90, 263, 625});
    list.SelectRoom(list.FindRow("127.0.7.4"));
    CHost* const selected = &list.HostAt(list.SelectedRow());

    struct Step {
        const char* what;
        std::function<void()> change;
        int rows;
    };
    const std::vector<Step> steps = {
        {"insert above", [&] { rooms.Add("r1", MakeIpv4(127, 0, 7, 1), 0, {}, icon); }, 4},
        {"batch around",
         [&] {
             rooms.AddBatch(
                 {{"r0", MakeIpv4(127, 0, 7, 0), {}}, {"r5", MakeIpv4(127, 0, 7, 5), {}}}, icon);
         },
         6},
        {"move from above to just below", [&] { rooms.Rekey("127.0.7.0", "127.0.7.40"); }, 6},
        {"move from below to just above", [&] { rooms.Rekey("127.0.7.6", "127.0.7.39"); }, 6},
        {"remove above", [&] { rooms.Remove(rooms.Find("127.0.7.1")); }, 5},
        {"remove below", [&] { rooms.Remove(rooms.Find("127.0.7.40")); }, 4},
    };
    for (const Step& step : steps) {
        step.change();
        ASSERT_GE(list.SelectedRow(), 0) << step.what;
        EXPECT_EQ(&list.HostAt(list.SelectedRow()), selected) << step.what;
        EXPECT_EQ(list.ShownCount(), step.rows) << step.what;
        EXPECT_EQ(target.current, selected) << step.what;
    }

    // The current room removed elsewhere: the list and the window let go.
    rooms.Remove(rooms.IndexOf(*selected));
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_EQ(target.current, nullptr);
    EXPECT_EQ(list.RoomCount(), 3);
}

}  // namespace
}  // namespace varna
