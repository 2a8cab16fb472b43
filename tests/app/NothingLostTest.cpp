// Nothing lost without a word, against a real database file: a save that
// fails at close is reported through the dialog host and the operator
// decides; a room whose unit reports another room's address is not merged
// into it. Runs in a private network namespace (the rooms' links).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "db/RoomDatabase.h"
#include "dialogs/ScriptedDialogHost.h"
#include "link/CHost.h"
#include "link/UdpPeer.h"
#include "platform/FileLock.h"
#include "platform/Gbk.h"
#include "platform/ManualReactor.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

// A second, independent client that holds a read lock on the file while
// it stays in its read transaction.
class ReadLock {
  public:
    explicit ReadLock(const char* path) {
        sqlite3_open(path, &db_);
        sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM host;", nullptr, nullptr, nullptr);
    }
    ~ReadLock() {
        Release();
        sqlite3_close(db_);
    }
    bool Held() const { return sqlite3_get_autocommit(db_) == 0; }
    void Release() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

  private:
    sqlite3* db_ = nullptr;
};

std::vector<StoredRoom> LoadRooms(MessageSink& messages) {
    std::vector<StoredRoom> rooms;
    RoomDatabase(messages).Load([&](StoredRoom&& room) { rooms.push_back(std::move(room)); });
    return rooms;
}

std::vector<std::string> Names(const std::vector<StoredRoom>& rooms) {
    std::vector<std::string> names;
    for (const StoredRoom& room : rooms) names.push_back(gbk::ToUtf8(room.name));
    return names;
}

class CloseSequenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::remove("demodb.db");
        // The file as the previous session left it: one room with one unit.
        RoomDatabase(dialogs).Save(
            {{gbk::FromUtf8("旧房间"), MakeIpv4(127, 0, 0, 2), {{"D1", 10001, 10, 20, 0}}}});
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
        // This session's changes: a room added and the old one renamed.
        dlg.RoomList().AddRoom(gbk::FromUtf8("新房间"), MakeIpv4(127, 0, 0, 5), 0);
        dlg.RoomList().HostAt(0).name = gbk::FromUtf8("大厅");
    }

    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    test::ScriptedDialogHost dialogs;
    CVARNADlg dlg{reactor, window, dialogs};
};

TEST_F(CloseSequenceTest, ALockedFileIsReportedAndTryAgainSavesEverything) {
    ReadLock lock("demodb.db");
    ASSERT_TRUE(lock.Held());
    bool windowStayedWhileAsking = false;
    bool secondCloseRefused = false;
    dialogs.saveFailedAnswers = {SaveFailedChoice::TryAgain};
    dialogs.onSaveFailed = [&] {
        windowStayedWhileAsking = !window.Hidden();
        // A close request (a signal, the caption) while the question is open.
        secondCloseRefused = !dlg.Close();
        lock.Release();
    };

    EXPECT_TRUE(dlg.Close());

    ASSERT_EQ(dialogs.saveFailures.size(), 1u);
    EXPECT_EQ(dialogs.saveFailures[0].file, "demodb.db");
    EXPECT_EQ(dialogs.saveFailures[0].reason, "文件正被另一个程序使用（已锁定）");
    EXPECT_TRUE(windowStayedWhileAsking);
    EXPECT_TRUE(secondCloseRefused);
    EXPECT_TRUE(window.Hidden());
    EXPECT_TRUE(dlg.IsClosed());
    const std::vector<StoredRoom> saved = LoadRooms(dialogs);
    EXPECT_EQ(Names(saved), (std::vector<std::string>{"大厅", "新房间"}));
    EXPECT_EQ(saved[0].units, (std::vector<StoredUnit>{{"D1", 10001, 10, 20, 0}}));
}

TEST_F(CloseSequenceTest, CloseWithoutSavingKeepsThePreviousFile) {
    ReadLock lock("demodb.db");
    dialogs.saveFailedAnswers = {SaveFailedChoice::TryAgain, SaveFailedChoice::CloseWithoutSaving};

    EXPECT_TRUE(dlg.Close());

    // Asked again after the retry failed too, then closed as told.
    EXPECT_EQ(dialogs.saveFailures.size(), 2u);
    EXPECT_TRUE(window.Hidden());
    lock.Release();
    const std::vector<StoredRoom> kept = LoadRooms(dialogs);
    EXPECT_EQ(Names(kept), (std::vector<std::string>{"旧房间"}));
    EXPECT_EQ(kept[0].units.size(), 1u);
    // Closing again does nothing more.
    EXPECT_TRUE(dlg.Close());
    EXPECT_EQ(dialogs.saveFailures.size(), 2u);
}

// Another client holds the rooms file in an exclusive transaction for longer
// than the load waits: the window says so, naming the file, and its empty
// list never replaces the file's rooms unless the operator built a list and
// chose to.
struct UnreadFileCase {
    const char* what;
    bool addRoom;
    bool replace;
    std::vector<std::string> namesAfterClose;
};

TEST(LockedRoomsFile, AFailedLoadNeverEmptiesTheFile) {
    const UnreadFileCase cases[] = {
        {"untouched list", false, false, {"A", "B", "C"}},
        {"list built, file kept", true, false, {"A", "B", "C"}},
        {"list built, file replaced", true, true, {"新房间"}},
    };
    for (const UnreadFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("demodb.db");
        test::ScriptedDialogHost dialogs;
        ASSERT_TRUE(RoomDatabase(dialogs).Save({{"A", MakeIpv4(127, 0, 0, 2), {}},
                                                {"B", MakeIpv4(127, 0, 0, 3), {}},
                                                {"C", MakeIpv4(127, 0, 0, 4), {}}}));
        dialogs.replaceUnreadFileAnswers = {c.replace};
        {
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open("demodb.db", &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            ManualReactor reactor;
            OffscreenWindow window{Size{1335, 705}};
            CVARNADlg dlg{reactor, window, dialogs};
            dlg.SetDialogHost(&dialogs);
            dlg.Initialise();
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);

            EXPECT_EQ(dlg.RoomList().RoomCount(), 0);
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].caption, "数据库加载");
            EXPECT_NE(
                dialogs.messages[0].text.find("文件“demodb.db”：文件正被另一个程序使用（已锁定）"),
                std::string::npos)
                << dialogs.messages[0].text;
            if (c.addRoom) {
                dlg.RoomList().AddRoom(gbk::FromUtf8("新房间"), MakeIpv4(127, 0, 0, 5), 0);
            }
            EXPECT_TRUE(dlg.Close());
        }
        EXPECT_EQ(dialogs.replaceUnreadFileQuestions,
                  c.addRoom ? std::vector<std::string>{"demodb.db"} : std::vector<std::string>{});
        EXPECT_TRUE(dialogs.saveFailures.empty());
        EXPECT_EQ(Names(LoadRooms(dialogs)), c.namesAfterClose);
    }
}

// The window's own hold on the file fails when another process has it: the
// operator is told that changes made to the file meanwhile will not survive
// the close; the rooms load and save as usual.
TEST(LockedRoomsFile, TheWindowsOwnLockFailingIsReported) {
    std::remove("demodb.db");
    test::ScriptedDialogHost dialogs;
    ASSERT_TRUE(RoomDatabase(dialogs).Save({{"A", MakeIpv4(127, 0, 0, 2), {}}}));
    const int holder = TryExclusiveFileLock("demodb.db", LockFileMode::MustExist);
    ASSERT_GE(holder, 0);
    {
        ManualReactor reactor;
        OffscreenWindow window{Size{1335, 705}};
        CVARNADlg dlg{reactor, window, dialogs};
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, "数据库锁定");
        EXPECT_EQ(dialogs.messages[0].text.rfind("无法锁定房间文件“demodb.db”：另一个程序", 0), 0u)
            << dialogs.messages[0].text;
        dlg.RoomList().AddRoom("B", MakeIpv4(127, 0, 0, 3), 0);
        EXPECT_TRUE(dlg.Close());
    }
    close(holder);
    EXPECT_EQ(Names(LoadRooms(dialogs)), (std::vector<std::string>{"A", "B"}));
}

// A close that comes while a start-up message is open (a signal, the
// caption: the box runs events) finds the rooms not yet in the list, and
// saving that list would empty the file.
TEST(LockedRoomsFile, ACloseDuringAStartUpMessageKeepsTheFile) {
    std::remove("demodb.db");
    test::ScriptedDialogHost dialogs;
    ASSERT_TRUE(RoomDatabase(dialogs).Save(
        {{"A", MakeIpv4(127, 0, 0, 2), {}}, {"B", MakeIpv4(127, 0, 0, 3), {}}}));
    const int holder = TryExclusiveFileLock("demodb.db", LockFileMode::MustExist);
    ASSERT_GE(holder, 0);
    {
        ManualReactor reactor;
        OffscreenWindow window{Size{1335, 705}};
        CVARNADlg dlg{reactor, window, dialogs};
        dlg.SetDialogHost(&dialogs);
        bool closed = false;
        dialogs.onMessage = [&] { closed = dlg.Close(); };
        dlg.Initialise();
        dialogs.onMessage = nullptr;
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(dlg.IsClosed());
        EXPECT_EQ(dlg.RoomList().RoomCount(), 0);
        dlg.LoadStoredRooms();  // input after the close reads nothing more
        EXPECT_EQ(dlg.RoomList().RoomCount(), 0);
    }
    close(holder);
    EXPECT_EQ(Names(LoadRooms(dialogs)), (std::vector<std::string>{"A", "B"}));
}

// Rooms stored at addresses no device can have (a file from before the
// checks) are not linked, so no poll goes to a group or a broadcast; one
// message names them, and the close keeps them as they were.
TEST(UnusableStoredAddress, RoomsAreNotLinkedToldOnceAndKept) {
    std::remove("demodb.db");
    test::ScriptedDialogHost dialogs;
    const std::vector<StoredRoom> stored = {
        {"Group", MakeIpv4(224, 1, 1, 1), {{"D1", 10001, 10, 20, 0}}},
        {"Hall", MakeIpv4(127, 0, 0, 2), {}},
        {"Zero", 0, {}},
    };
    ASSERT_TRUE(RoomDatabase(dialogs).Save(stored));
    {
        ManualReactor reactor;
        OffscreenWindow window{Size{1335, 705}};
        CVARNADlg dlg{reactor, window, dialogs};
        dlg.SetDialogHost(&dialogs);
        dlg.Initialise();
        ASSERT_EQ(dlg.RoomList().RoomCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const CHost& host = dlg.RoomList().HostAt(row);
            EXPECT_EQ(host.link.IsOpen(), host.ip == MakeIpv4(127, 0, 0, 2)) << host.name;
        }
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, "地址不可用");
        EXPECT_EQ(dialogs.messages[0].text.rfind("有 2 个房间的地址不是设备可用的地址", 0), 0u)
            << dialogs.messages[0].text;
        EXPECT_TRUE(dlg.Close());
    }
    std::vector<StoredRoom> kept = LoadRooms(dialogs);
    std::sort(kept.begin(), kept.end(),
              [](const StoredRoom& a, const StoredRoom& b) { return a.name < b.name; });
    EXPECT_EQ(kept, stored);
}

// Room A's central unit reports the address of room B. Taking it would save
// both rooms under one address, and the next start would merge B into A.
TEST(AddressClash, BothRoomsAndTheirUnitsStayAcrossACloseAndARestart) {
    std::remove("demodb.db");
    test::ScriptedDialogHost messages;
    const std::vector<StoredRoom> stored = {
        {"Hall", MakeIpv4(127, 0, 0, 2), {{"D1", 10001, 10, 20, 0}, {"D2", 10002, 30, 20, 1}}},
        {"Annex", MakeIpv4(127, 0, 0, 3), {{"D9", 10009, 50, 60, 1}}},
    };
    ASSERT_TRUE(RoomDatabase(messages).Save(stored));
    testing::UdpPeer unitA(MakeIpv4(127, 0, 0, 2), CHost::kDevicePort);
    ASSERT_TRUE(unitA.Bound());
    {
        ManualReactor reactor;
        OffscreenWindow window{Size{1335, 705}};
        CVARNADlg dlg{reactor, window, messages};
        dlg.Initialise();
        ASSERT_EQ(dlg.RoomList().RoomCount(), 2);
        CHost& hall = dlg.RoomList().HostAt(0);
        ASSERT_EQ(hall.ip, MakeIpv4(127, 0, 0, 2));
        unitA.SendTo(testing::Loopback(hall.link.LocalPort()), "net-r-ip-127.0.0.3\r\n");
        ASSERT_TRUE(reactor.PollUntil([&] { return !messages.messages.empty(); }));

        // Told at once, by name and address; the room keeps its address.
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].caption, "地址冲突");
        const std::string& text = messages.messages[0].text;
        EXPECT_NE(text.find("“Hall”（127.0.0.2）"), std::string::npos) << text;
        EXPECT_NE(text.find("127.0.0.3"), std::string::npos) << text;
        EXPECT_NE(text.find("“Annex”"), std::string::npos) << text;
        EXPECT_EQ(hall.ip, MakeIpv4(127, 0, 0, 2));
        // The unit has left the address the link was opened for.
        EXPECT_FALSE(hall.link.IsOpen());
        EXPECT_TRUE(dlg.Close());
    }
    std::vector<StoredRoom> reloaded = LoadRooms(messages);
    std::sort(reloaded.begin(), reloaded.end(),
              [](const StoredRoom& a, const StoredRoom& b) { return a.name > b.name; });
    EXPECT_EQ(reloaded, stored);
    EXPECT_EQ(messages.messages.size(), 1u);
}

// More rooms than the process may open sockets for: the rooms that cannot be
// linked are named in one message, not one message each.
TEST(OpenFilesLimit, RoomsThatCannotBeLinkedAreReportedOnce) {
    std::remove("demodb.db");
    test::ScriptedDialogHost messages;
    constexpr int kRooms = 40;
    std::vector<StoredRoom> stored;
    for (int i = 0; i < kRooms; ++i) {
        stored.push_back({"R" + std::to_string(i), MakeIpv4(127, 0, 2, 1 + i), {}});
    }
    ASSERT_TRUE(RoomDatabase(messages).Save(stored));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // New descriptors take the lowest free numbers: fill the gaps below the
    // highest open one, then leave room for the database file and 15 rooms.
    int highest = 0;
    for (int fd = 0; fd < 4096; ++fd) highest = fcntl(fd, F_GETFD) != -1 ? fd : highest;
    std::vector<int> fillers;
    for (int fd = 0; fd < highest; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) fillers.push_back(dup2(highest, fd));
    }
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(highest + 1 + 2 + 15);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    {
        ManualReactor reactor;
        OffscreenWindow window{Size{1335, 705}};
        CVARNADlg dlg{reactor, window, messages};
        dlg.Initialise();
        setrlimit(RLIMIT_NOFILE, &saved);
        ASSERT_EQ(dlg.RoomList().RoomCount(), kRooms);
        int unlinked = 0;
        for (int row = 0; row < kRooms; ++row) {
            unlinked += dlg.RoomList().HostAt(row).link.IsOpen() ? 0 : 1;
        }
        for (int fd : fillers) close(fd);
        ASSERT_GT(unlinked, 0);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].caption, "网络错误");
        EXPECT_EQ(messages.messages[0].text.rfind("有 " + std::to_string(unlinked) + " 个房间", 0),
                  0u)
            << messages.messages[0].text;
    }
    setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace varna
