// More stored rooms than the limit of open files leaves descriptors for: the
// window links what its budget allows, says once how many rooms it could not
// link, and its close still has descriptors to save every room with. Runs in
// a private network namespace (the rooms' links).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "db/RoomDatabase.h"
#include "dialogs/ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/LinkBudget.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

// The soft limit of open files for the life of a test, then the old one.
class OpenFileLimit {
  public:
    explicit OpenFileLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        held_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    bool Held() const { return held_; }

  private:
    rlimit saved_{};
    bool held_ = false;
};

std::string RoomName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", i);
    return name;
}

TEST(LinkBudget, RoomsBeyondTheLimitStayListedUnlinkedAndAreAllSaved) {
    constexpr int kRooms = 300;
    constexpr int kLinks = 20;
    std::remove("demodb.db");
    test::ScriptedDialogHost dialogs;
    std::vector<StoredRoom> stored;
    for (int i = 0; i < kRooms; ++i) {
        stored.push_back({RoomName(i), MakeIpv4(127, 0, 3 + i / 200, 1 + i % 200), {}});
    }
    // The last room by name comes last, past the budget, with units.
    stored.back().units = {{"D1", 10001, 10, 20, 0}, {"D2", 10002, 30, 40, 1}};
    ASSERT_TRUE(RoomDatabase(dialogs).Save(stored));
    {
        OpenFileLimit limit(LinkBudget::kReservedDescriptors + kLinks);
        ASSERT_TRUE(limit.Held());
        ManualReactor reactor;
        OffscreenWindow window{Size{1335, 705}};
        CVARNADlg dlg{reactor, window, dialogs};
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();

        CRoomList& list = dlg.RoomList();
        ASSERT_EQ(list.RoomCount(), kRooms);
        EXPECT_EQ(list.LinkLimit(), kLinks);
        int linked = 0;
        for (int row = 0; row < kRooms; ++row) {
            const CHost& room = list.HostAt(row);
            const bool open = room.link.IsOpen();
            linked += open ? 1 : 0;
            // Unlinked rooms show as closed links do.
            if (!open) {
                EXPECT_EQ(room.State(), CHost::LinkState::Closed);
            }
        }
        // The first rooms by name get the links, as they come from the file.
        EXPECT_EQ(linked, kLinks);
        EXPECT_TRUE(list.HostAt(list.FindRow("127.0.3.1")).link.IsOpen());
        // The rest of the window still finds descriptors: a Qt thread's
        // wake-up pipe, a font file, the database at the close.
        constexpr int kSpare = 100;
        std::vector<int> spare;
        for (int fd; spare.size() < kSpare && (fd = open("/dev/null", O_RDONLY)) >= 0;) {
            spare.push_back(fd);
        }
        EXPECT_EQ(spare.size(), static_cast<std::size_t>(kSpare));
        for (int fd : spare) close(fd);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, "网络错误");
        EXPECT_EQ(
            dialogs.messages[0].text.rfind("有 " + std::to_string(kRooms - kLinks) + " 个房间", 0),
            0u)
            << dialogs.messages[0].text;

        // A change to an unlinked room, then the close, still under the limit.
        CHost& last = list.HostAt(list.FindRow("127.0.4.100"));
        EXPECT_FALSE(last.link.IsOpen());
        last.name = "R299 renamed";
        EXPECT_TRUE(dlg.Close());
        EXPECT_TRUE(window.Hidden());
        EXPECT_TRUE(dialogs.saveFailures.empty()) << dialogs.saveFailures[0].reason;
        EXPECT_EQ(dialogs.messages.size(), 1u);
    }
    std::vector<StoredRoom> saved;
    RoomDatabase(dialogs).Load([&](StoredRoom&& room) { saved.push_back(std::move(room)); });
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(kRooms));
    stored.back().name = "R299 renamed";
    EXPECT_EQ(saved, stored);
}

}  // namespace
}  // namespace varna
