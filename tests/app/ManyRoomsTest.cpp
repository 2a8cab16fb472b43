// The window with two hundred thousand stored rooms: it starts, lists them in
// address order, finds among them as the operator types, moves through them
// with the keys, takes one more room by hand and saves them all at the close.
// Adding or filtering one room at a time over the whole list made this take
// many minutes; each step is linear or n log n now. Runs in a private network
// namespace (the rooms within the link budget are linked).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "db/RoomDatabase.h"
#include "dialogs/ScriptedDialogHost.h"
#include "link/CHost.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

constexpr int kRooms = 200000;

std::string RoomName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%06d", i);
    return name;
}

// Room i: names in file order, addresses in another (the list sorts them).
protocol::Ipv4 RoomAddress(int i) {
    const int k = static_cast<int>((static_cast<long long>(i) * 7919) % kRooms);
    return MakeIpv4(127, 1 + k / 62500, k / 250 % 250, 1 + k % 250);
}

bool ListedInAddressOrder(CRoomList& list) {
    for (int row = 1; row < list.RoomCount(); ++row) {
        if (!(list.AddressAt(row - 1) < list.AddressAt(row))) return false;
    }
    return true;
}

void Type(CVARNADlg& dlg, const std::string& text) {
    for (unsigned char c : text) dlg.OnChar(c);
}

TEST(ManyRooms, StartFindNavigateAddAndCloseStayLinear) {
    std::remove("demodb.db");
    test::ScriptedDialogHost dialogs;
    {
        std::vector<StoredRoom> stored;
        stored.reserve(kRooms);
        for (int i = 0; i < kRooms; ++i) stored.push_back({RoomName(i), RoomAddress(i), {}});
        stored[kRooms / 2].units = {{"D1", 10001, 10, 20, 0}};
        ASSERT_TRUE(RoomDatabase(dialogs).Save(stored));
    }
    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    CVARNADlg dlg{reactor, window, dialogs};
    dlg.SetDialogHost(&dialogs);
    dlg.Initialise();

    CRoomList& list = dlg.RoomList();
    ASSERT_EQ(list.RoomCount(), kRooms);
    EXPECT_TRUE(ListedInAddressOrder(list));

    // With the pointer over the list, typing finds.
    const Rect rooms = dlg.PanelRectAt(CVARNADlg::kRoomListSlot);
    dlg.OnMouse(MouseEvent::Move, 0, Point{rooms.left + 60, rooms.top + 60});
    // Four digits or more never stand in an address: only names match.
    for (const char* typed : {"12345", "\b", "9"}) {
        SCOPED_TRACE(typed);
        Type(dlg, typed);
        int expected = 0;
        for (int i = 0; i < kRooms; ++i) {
            expected += RoomName(i).find(list.FindText()) != std::string::npos ? 1 : 0;
        }
        ASSERT_EQ(list.ShownCount(), expected);
        for (int position = 0; position < list.ShownCount(); ++position) {
            const std::string& name = list.HostAt(list.ShownRow(position)).name;
            EXPECT_NE(name.find(list.FindText()), std::string::npos) << name;
        }
    }
    ASSERT_EQ(list.FindText(), "12349");
    dlg.OnChar(kCharEnter);
    const CHost* found = &list.HostAt(list.SelectedRow());
    EXPECT_NE(found->name.find("12349"), std::string::npos);
    ASSERT_TRUE(dlg.OnEscape());
    EXPECT_EQ(list.ShownCount(), kRooms);
    EXPECT_EQ(&list.HostAt(list.SelectedRow()), found);

    dlg.OnNavKey(CRoomList::NavKey::End);
    EXPECT_EQ(list.SelectedRow(), kRooms - 1);
    dlg.OnNavKey(CRoomList::NavKey::Home);
    EXPECT_EQ(list.SelectedRow(), 0);

    // One room by hand goes to its sorted place; the selection stays.
    list.AddRoom("By hand", MakeIpv4(127, 0, 0, 2), 0);
    ASSERT_EQ(list.RoomCount(), kRooms + 1);
    EXPECT_EQ(list.AddressAt(0), "127.0.0.2");
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_TRUE(list.RoomExists(MakeIpv4(127, 0, 0, 2)));
    EXPECT_TRUE(ListedInAddressOrder(list));

    EXPECT_TRUE(dlg.Close());
    EXPECT_TRUE(dialogs.saveFailures.empty());
    std::vector<StoredRoom> saved;
    RoomDatabase(dialogs).Load([&](StoredRoom&& room) { saved.push_back(std::move(room)); });
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(kRooms + 1));
    EXPECT_EQ(saved.front().name, "By hand");
    const auto withUnits = std::find_if(saved.begin(), saved.end(),
                                        [](const StoredRoom& r) { return !r.units.empty(); });
    ASSERT_NE(withUnits, saved.end());
    EXPECT_EQ(withUnits->name, RoomName(kRooms / 2));
}

}  // namespace
}  // namespace varna
