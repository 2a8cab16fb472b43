// The add bar takes no room at an address no device can have, whatever the
// add-device window answered: such a room would poll a group or a network.
#include <gtest/gtest.h>

#include <string>

#include "OffscreenPanelHost.h"
#include "ScriptedDialogHost.h"
#include "link/RecordingSink.h"
#include "rooms/CRoomAddBar.h"
#include "rooms/CRoomList.h"
#include "skin/SkinSet.h"
#include "state/ViewsRecorder.h"

namespace varna {
namespace {

TEST(AddBarRefusal, UnusableAnsweredAddressAddsNoRoomAndSaysWhy) {
    test::EnsureQtApp();
    test::OffscreenPanelHost host{{800, 700}};
    testing::RecordingSink messages;
    testing::ViewsRecorder views;
    test::ScriptedDialogHost dialogs;
    SkinSet skin;
    skin.Load();
    CRoomList list{host.Clock(), messages, views};
    CRoomAddBar bar(list);
    bar.SetDialogHost(&dialogs);
    bar.Initialise(host, 1, skin);
    bar.Layout({7, 565, 246, 685});
    const Point button{100, 105};

    for (const char* address : {"0.0.0.0", "224.1.1.1", "255.255.255.255"}) {
        SCOPED_TRACE(address);
        dialogs.messages.clear();
        dialogs.addDeviceReplies.push_back({DialogResult::Ok, {"Hall", address}});
        bar.OnLButtonDown(0, button);
        bar.OnLButtonUp(0, button);
        EXPECT_EQ(list.RoomCount(), 0);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, "地址不可用");
        EXPECT_EQ(dialogs.messages[0].text.rfind(std::string(address) + " 是", 0), 0u)
            << dialogs.messages[0].text;
    }
    dialogs.addDeviceReplies.push_back({DialogResult::Ok, {"Hall", "127.0.1.9"}});
    bar.OnLButtonDown(0, button);
    bar.OnLButtonUp(0, button);
    EXPECT_EQ(list.RoomCount(), 1);
}

}  // namespace
}  // namespace varna
