// A room's central unit reports, as its own, an address no device can have:
// the room keeps its address and link, the operator is told once, and the
// address never reaches the database. Runs in a private network namespace.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "db/RoomDatabase.h"
#include "dialogs/ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/UdpPeer.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

std::vector<StoredRoom> LoadRooms(MessageSink& messages) {
    std::vector<StoredRoom> rooms;
    RoomDatabase(messages).Load([&](StoredRoom&& room) { rooms.push_back(std::move(room)); });
    return rooms;
}

TEST(UnusableOwnAddress, IsToldOncePerAddressAndNeverStored) {
    std::remove("demodb.db");
    test::ScriptedDialogHost messages;
    const std::vector<StoredRoom> stored = {
        {"Hall", MakeIpv4(127, 0, 0, 2), {{"D1", 10001, 10, 20, 0}}},
    };
    ASSERT_TRUE(RoomDatabase(messages).Save(stored));
    testing::UdpPeer unit(MakeIpv4(127, 0, 0, 2), CHost::kDevicePort);
    ASSERT_TRUE(unit.Bound());
    {
        ManualReactor reactor;
        OffscreenWindow window{Size{1335, 705}};
        CVARNADlg dlg{reactor, window, messages};
        dlg.Initialise();
        ASSERT_EQ(dlg.RoomList().RoomCount(), 1);
        CHost& hall = dlg.RoomList().HostAt(0);
        const Endpoint tool = testing::Loopback(hall.link.LocalPort());
        // Three polls' answers naming the group, then one naming the
        // broadcast address, then the group again.
        const std::vector<std::string> reports = {"224.1.1.1", "224.1.1.1", "224.1.1.1",
                                                  "255.255.255.255", "224.1.1.1"};
        for (const std::string& address : reports) {
            unit.SendTo(tool, "net-r-ip-" + address + "\r\nsys-r-devid-50001\r\n");
            ASSERT_TRUE(reactor.PollUntil([&] { return hall.state.devId == 50001; }));
            hall.state.devId = 0;
        }

        ASSERT_EQ(messages.messages.size(), 2u);
        EXPECT_EQ(messages.messages[0].caption, "地址不可用");
        EXPECT_EQ(messages.messages[0].text,
                  "房间“Hall”（127.0.0.2）的中控报告了地址 224.1.1.1，这不是设备可用的地址"
                  "（组播地址）；房间保留原来的地址。");
        EXPECT_NE(messages.messages[1].text.find("地址 255.255.255.255，"), std::string::npos)
            << messages.messages[1].text;
        EXPECT_NE(messages.messages[1].text.find("（保留地址或广播地址）"), std::string::npos)
            << messages.messages[1].text;
        EXPECT_EQ(hall.ip, MakeIpv4(127, 0, 0, 2));
        EXPECT_TRUE(hall.link.IsOpen());
        EXPECT_TRUE(dlg.Close());
    }
    EXPECT_EQ(LoadRooms(messages), stored);
    EXPECT_EQ(messages.messages.size(), 2u);
}

}  // namespace
}  // namespace varna
