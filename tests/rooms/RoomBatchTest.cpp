// The stored rooms added at once give the list that adding them one by one
// gives: order, names where addresses repeat, units, the selection, and which
// rooms the link budget links. Loopback addresses nobody answers, inside the
// test's own network namespace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OffscreenPanelHost.h"
#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "protocol/Ipv4.h"
#include "rooms/CRoomList.h"
#include "skin/SkinSet.h"
#include "state/ViewsRecorder.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

struct Listed {
    std::string address;
    std::string name;
    std::size_t units;
    bool linked;
    friend bool operator==(const Listed&, const Listed&) = default;
};

std::vector<Listed> Contents(const CRoomList& list) {
    std::vector<Listed> rows;
    for (int row = 0; row < list.RoomCount(); ++row) {
        const CHost& host = list.HostAt(row);
        rows.push_back(
            {list.AddressAt(row), host.name, host.units.MapUnits().size(), host.link.IsOpen()});
    }
    return rows;
}

TEST(RoomBatch, AddingAtOnceListsWhatAddingOneByOneLists) {
    test::EnsureQtApp();
    test::OffscreenPanelHost host{{800, 700}};
    testing::RecordingSink messages;
    testing::ViewsRecorder views;
    SkinSet skin;
    skin.Load();
    const auto room = [](const char* name, int last, int units) {
        StoredRoom r{name, MakeIpv4(127, 0, 5, last), {}};
        for (int i = 0; i < units; ++i) r.units.push_back({"U", 10001 + i, 10 * i, 0, 0});
        return r;
    };
    // Already listed before the batch: .10 (selected) and .3.
    const std::vector<StoredRoom> before = {room("ten", 10, 0), room("three", 3, 1)};
    // In file (name) order: .3 again renames the listed room; .7 comes
    // three times (the first brings its units, the last its name); .20 sorts
    // before .3 as text.
    const std::vector<StoredRoom> batch = {room("a", 7, 2), room("b", 20, 0), room("c", 3, 4),
                                           room("d", 7, 5), room("e", 9, 1),  room("f", 7, 0),
                                           room("g", 1, 0)};
    const auto fill = [&](CRoomList& list, bool atOnce) {
        list.Initialise(host, 0, skin);
        list.Layout(Rect{7, 90, 263, 625});
        // Two of the batch get links after the rooms listed before.
        list.SetLinkBudget(static_cast<int>(before.size()) + 2);
        for (const StoredRoom& r : before) list.AddRoom(r.name, r.ip, 0, r.units);
        list.SelectRoom(list.FindRow("127.0.5.10"));
        if (atOnce) {
            list.AddRooms(batch);
        } else {
            for (const StoredRoom& r : batch) list.AddRoom(r.name, r.ip, 0, r.units);
        }
    };
    CRoomList oneByOne{host.Clock(), messages, views};
    fill(oneByOne, false);
    CRoomList atOnce{host.Clock(), messages, views};
    fill(atOnce, true);

    const std::vector<Listed> expected = {
        {"127.0.5.1", "g", 0, false}, {"127.0.5.10", "ten", 0, true}, {"127.0.5.20", "b", 0, true},
        {"127.0.5.3", "c", 1, true},  {"127.0.5.7", "f", 2, true},    {"127.0.5.9", "e", 1, false},
    };
    EXPECT_EQ(Contents(oneByOne), expected);
    EXPECT_EQ(Contents(atOnce), expected);
    EXPECT_EQ(atOnce.SelectedRow(), 1);
    EXPECT_EQ(atOnce.LinkedRooms(), 4);
    EXPECT_EQ(atOnce.ShownCount(), 6);
}

}  // namespace
}  // namespace varna
