// The room registry on its own: the order it keeps, the duplicates it folds,
// the link budget, the stored form, and what its observers hear. A mirror
// observer rebuilds the list from the notifications alone, so an index that
// is off by one anywhere shows as a mirror that differs. Rooms link for real
// to plain UDP peers on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "link/CHost.h"
#include "link/RecordingSink.h"
#include "link/UdpPeer.h"
#include "platform/ManualReactor.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "registry/RoomRegistry.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

constexpr Size kIconSize{81, 80};
constexpr std::uint16_t kDevicePort = 6000;

protocol::Ipv4 At(int last) {
    return MakeIpv4(127, 0, 6, last);
}

// Rebuilds the registry's order from its notifications.
struct Mirror : RoomRegistryObserver {
    explicit Mirror(RoomRegistry& r) : rooms(r) { rooms.AddObserver(*this); }
    ~Mirror() { rooms.RemoveObserver(*this); }

    void RoomInserted(int index) override {
        hosts.insert(hosts.begin() + index, &rooms.HostAt(index));
        events.push_back("insert " + std::to_string(index));
    }
    void RoomsInserted(const std::vector<int>& indices) override {
        std::string event = "batch";
        for (const int index : indices) {
            hosts.insert(hosts.begin() + index, &rooms.HostAt(index));
            event += " " + std::to_string(index);
        }
        events.push_back(event);
    }
    void RoomRenamed(int index) override {
        events.push_back("rename " + std::to_string(index) + " " + rooms.HostAt(index).name);
    }
    void RoomRemoved(int index, CHost& host) override {
        // Unlisted and closed before anyone hears, alive until everyone has.
        EXPECT_EQ(hosts[static_cast<std::size_t>(index)], &host);
        EXPECT_EQ(host.State(), CHost::LinkState::Closed);
        EXPECT_EQ(rooms.IndexOf(host), -1);
        hosts.erase(hosts.begin() + index);
        events.push_back("remove " + std::to_string(index));
    }
    void RoomMoved(int from, int to) override {
        const CHost* moved = hosts[static_cast<std::size_t>(from)];
        hosts.erase(hosts.begin() + from);
        hosts.insert(hosts.begin() + to, moved);
        events.push_back("move " + std::to_string(from) + " " + std::to_string(to));
    }

    bool Matches() const {
        if (static_cast<int>(hosts.size()) != rooms.Count()) return false;
        for (int i = 0; i < rooms.Count(); ++i) {
            if (hosts[static_cast<std::size_t>(i)] != &rooms.HostAt(i)) return false;
        }
        return true;
    }

    RoomRegistry& rooms;
    std::vector<const CHost*> hosts;
    std::vector<std::string> events;
};

std::vector<std::string> Addresses(const RoomRegistry& rooms) {
    std::vector<std::string> out;
    for (int i = 0; i < rooms.Count(); ++i) out.push_back(rooms.AddressAt(i));
    return out;
}

std::vector<std::string> Names(const RoomRegistry& rooms) {
    std::vector<std::string> out;
    for (int i = 0; i < rooms.Count(); ++i) out.push_back(rooms.HostAt(i).name);
    return out;
}

class RoomRegistryTest : public ::testing::Test {
  protected:
    ManualReactor reactor;
    testing::RecordingSink messages;
    RoomRegistry rooms{reactor, messages, nullptr};
    Mirror mirror{rooms};
};

TEST_F(RoomRegistryTest, ListsByAddressTextFoldsDuplicatesAndTellsObservers) {
    rooms.Add("nine", At(9), 3, {}, kIconSize);
    rooms.Add("ten", At(10), 0, {}, kIconSize);  // "10" sorts before "9" as text
    rooms.Add("one", At(1), 0, {}, kIconSize);
    rooms.Add("NINE", At(9), 0, {}, kIconSize);  // listed: renamed, device ID kept
    EXPECT_EQ(Addresses(rooms), (std::vector<std::string>{"127.0.6.1", "127.0.6.10", "127.0.6.9"}));
    EXPECT_EQ(rooms.HostAt(2).name, "NINE");
    EXPECT_EQ(rooms.HostAt(2).state.devId, 3);

    EXPECT_TRUE(rooms.Rekey("127.0.6.1", "127.0.6.50"));    // to the end
    EXPECT_TRUE(rooms.Rekey("127.0.6.9", "127.0.6.0"));     // to the front
    EXPECT_FALSE(rooms.Rekey("127.0.6.77", "127.0.6.78"));  // not listed
    EXPECT_FALSE(rooms.Rekey("127.0.6.0", "127.0.6.10"));   // taken
    EXPECT_EQ(Names(rooms), (std::vector<std::string>{"NINE", "ten", "one"}));

    rooms.Remove(1);
    rooms.Remove(7);  // no such row: nothing
    EXPECT_EQ(Names(rooms), (std::vector<std::string>{"NINE", "one"}));
    EXPECT_EQ(mirror.events,
              (std::vector<std::string>{"insert 0", "insert 0", "insert 0", "rename 2 NINE",
                                        "move 0 1", "move 2 0", "remove 1"}));
    EXPECT_TRUE(mirror.Matches());
}

TEST_F(RoomRegistryTest, BatchListsWhatAddingOneByOneLists) {
    const auto room = [](const char* name, int last, int units) {
        StoredRoom r{name, At(last), {}};
        for (int i = 0; i < units; ++i) r.units.push_back({"U", 10001 + i, 10 * i, 5, 1});
        return r;
    };
    const std::vector<StoredRoom> before = {room("ten", 10, 0), room("three", 3, 1)};
    // .3 renames a listed room; .7 comes three times (the first brings its
    // units, the last its name); .20 sorts before .3 as text.
    const std::vector<StoredRoom> batch = {room("a", 7, 2), room("b", 20, 0), room("c", 3, 4),
                                           room("d", 7, 5), room("e", 9, 1),  room("f", 7, 0),
                                           room("g", 1, 0)};
    RoomRegistry oneByOne{reactor, messages, nullptr};
    for (RoomRegistry* r : {&rooms, &oneByOne}) {
        r->SetLinkBudget(static_cast<int>(before.size()) + 2);
        for (const StoredRoom& s : before) r->Add(s.name, s.ip, 0, s.units, kIconSize);
    }
    rooms.AddBatch(batch, kIconSize);
    for (const StoredRoom& s : batch) oneByOne.Add(s.name, s.ip, 0, s.units, kIconSize);

    EXPECT_EQ(rooms.StoredRooms(), oneByOne.StoredRooms());
    for (int i = 0; i < rooms.Count(); ++i) {
        EXPECT_EQ(rooms.HostAt(i).link.IsOpen(), oneByOne.HostAt(i).link.IsOpen()) << i;
    }
    // The budget went to the first two new rooms in file order: .7 and .20.
    EXPECT_EQ(rooms.LinkedRooms(), 4);
    EXPECT_TRUE(rooms.HostAt(rooms.Find("127.0.6.7")).link.IsOpen());
    EXPECT_TRUE(rooms.HostAt(rooms.Find("127.0.6.20")).link.IsOpen());
    EXPECT_FALSE(rooms.HostAt(rooms.Find("127.0.6.9")).link.IsOpen());
    // .1, .20, .7, .9 land around the listed .10 and .3 in one notification.
    EXPECT_EQ(mirror.events.back(), "batch 0 2 4 5");
    EXPECT_TRUE(mirror.Matches());
    rooms.AddBatch({}, kIconSize);  // nothing, and nobody told
    EXPECT_EQ(mirror.events.back(), "batch 0 2 4 5");
}

TEST_F(RoomRegistryTest, StoredFormRoundTripsWithTheIconSizeApplied) {
    const std::vector<StoredRoom> stored = {
        {"b", At(2), {{"U1", 10001, 100, 40, 3}, {"U2", 10002, 0, 0, 0}}},
        {"a", At(12), {}},
    };
    rooms.AddBatch(stored, kIconSize);
    // In address order: .12 before .2.
    EXPECT_EQ(rooms.StoredRooms(), (std::vector<StoredRoom>{stored[1], stored[0]}));
    EXPECT_EQ(rooms.StoredRoomAt(1), stored[0]);
    const CUnitIcon& unit = *rooms.HostAt(1).units.MapUnits().front();
    EXPECT_EQ(unit.rect, Rect::FromSize(100, 40, kIconSize.width, kIconSize.height));
}

TEST_F(RoomRegistryTest, LinksForRealAndDisconnectsOnRemoveAndClose) {
    testing::UdpPeer first{At(31), kDevicePort};
    testing::UdpPeer second{At(32), kDevicePort};
    ASSERT_TRUE(first.Bound() && second.Bound());
    rooms.Add("a", At(31), 0, {}, kIconSize);
    rooms.Add("b", At(32), 0, {}, kIconSize);
    EXPECT_EQ(first.Drain(1000), std::vector<std::string>{protocol::cmd::Ack()});
    EXPECT_EQ(second.Drain(1000), std::vector<std::string>{protocol::cmd::Ack()});

    const std::string off = protocol::cmd::ReqSync(protocol::cmd::OnOff::Off);
    rooms.Remove(rooms.Find("127.0.6.31"));
    EXPECT_EQ(first.Drain(1000), std::vector<std::string>{off});
    EXPECT_EQ(rooms.LinkedRooms(), 1);  // its descriptor back in the budget
    rooms.DisconnectAll();
    EXPECT_EQ(second.Drain(1000), std::vector<std::string>{off});
    EXPECT_EQ(rooms.HostAt(0).State(), CHost::LinkState::Closed);
    EXPECT_TRUE(mirror.Matches());
}

// A room listed to be linked later sends nothing until LinkAt, so a tap put on
// in between sees the link's first datagram; LinkAt keeps to the budget and
// links a room once.
TEST_F(RoomRegistryTest, LinkAtLinksALaterRoomOnceWithinTheBudget) {
    testing::UdpPeer peer{At(35), kDevicePort};
    ASSERT_TRUE(peer.Bound());
    rooms.SetLinkBudget(1);
    const int later = rooms.Add("a", At(35), 0, {}, kIconSize, RoomRegistry::Linking::Later);
    EXPECT_FALSE(rooms.HostAt(later).link.IsOpen());
    EXPECT_TRUE(peer.Drain(100).empty());
    std::vector<std::string> tapped;
    rooms.HostAt(later).link.SetTap(
        [&](Traffic, const Endpoint&, std::string_view bytes) { tapped.emplace_back(bytes); });
    EXPECT_TRUE(rooms.LinkAt(later));
    EXPECT_TRUE(rooms.LinkAt(later));  // linked already: no second handshake
    EXPECT_EQ(tapped, std::vector<std::string>{protocol::cmd::Ack()});
    EXPECT_EQ(peer.Drain(1000), std::vector<std::string>{protocol::cmd::Ack()});
    EXPECT_EQ(rooms.LinkedRooms(), 1);

    const int past = rooms.Add("b", At(36), 0, {}, kIconSize, RoomRegistry::Linking::Later);
    EXPECT_FALSE(rooms.LinkAt(past));  // the budget is spent
    EXPECT_FALSE(rooms.LinkAt(rooms.Count()));
    EXPECT_EQ(rooms.LinkedRooms(), 1);
    rooms.HostAt(rooms.Find("127.0.6.35")).link.SetTap({});
}

TEST_F(RoomRegistryTest, FloorPlanFollowsItsRoomAndGoesWithIt) {
    rooms.Add("a", At(51), 0, {}, kIconSize);
    rooms.Add("b", At(52), 0, {}, kIconSize);
    const auto picture = std::make_shared<const std::string>("picture of b");
    rooms.SetFloorPlan(rooms.HostAt(rooms.Find("127.0.6.52")), picture);
    // Re-keyed to the front of the list: the picture moves with the room, and
    // is saved under the address the room's row gets.
    rooms.HostAt(rooms.Find("127.0.6.52")).ip = At(5);
    ASSERT_TRUE(rooms.Rekey("127.0.6.52", "127.0.6.5"));
    EXPECT_EQ(rooms.FloorPlanOf(rooms.HostAt(rooms.Find("127.0.6.5"))), picture);
    EXPECT_EQ(rooms.FloorPlanOf(rooms.HostAt(rooms.Find("127.0.6.51"))), nullptr);
    rooms.Add("B", At(5), 0, {}, kIconSize);  // a rename keeps it
    EXPECT_EQ(rooms.FloorPlans(),
              (std::map<std::uint32_t, const std::string*>{{At(5), picture.get()}}));
    rooms.Remove(rooms.Find("127.0.6.5"));
    EXPECT_TRUE(rooms.FloorPlans().empty());
    EXPECT_EQ(picture.use_count(), 1);  // nothing kept of it
}

TEST_F(RoomRegistryTest, OtherRoomAtSeesListedAddressesAndMovedUnits) {
    rooms.Add("a", At(41), 0, {}, kIconSize);
    rooms.Add("b", At(42), 0, {}, kIconSize);
    CHost& a = rooms.HostAt(rooms.Find("127.0.6.41"));
    CHost& b = rooms.HostAt(rooms.Find("127.0.6.42"));
    // b's unit moved to .43; its row keeps .42 until it is re-keyed.
    b.ip = At(43);
    EXPECT_EQ(rooms.OtherRoomAt(a, At(42)), &b);  // by the row's address
    EXPECT_EQ(rooms.OtherRoomAt(a, At(43)), &b);  // by the unit's address
    EXPECT_EQ(rooms.OtherRoomAt(b, At(42)), nullptr);
    EXPECT_EQ(rooms.OtherRoomAt(a, At(44)), nullptr);
    EXPECT_TRUE(rooms.Exists(At(42)));
    EXPECT_FALSE(rooms.Exists(At(43)));
}

}  // namespace
}  // namespace varna
