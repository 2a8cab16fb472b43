// The main window's sockets and files: the level stream of the current room,
// the rooms loaded at start and the close sequence. Runs in a private network
// namespace (multicast, fixed loopback ports).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CVARNADlg.h"
#include "app/WindowPort.h"
#include "db/RoomDatabase.h"
#include "link/CHost.h"
#include "platform/Gbk.h"
#include "platform/ManualReactor.h"
#include "platform/MessageSink.h"
#include "protocol/Ipv4.h"

namespace varna {
namespace {

using protocol::MakeIpv4;

class RecordedMessages : public MessageSink {
  public:
    void ShowMessage(std::string_view text, std::string_view) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

// A plain UDP socket bound to address:port, standing where a central unit
// would be.
class PeerSocket {
  public:
    PeerSocket(protocol::Ipv4 address, std::uint16_t port) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = address;
        local.sin_port = htons(port);
        bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    ~PeerSocket() { close(fd_); }
    bool Bound() const { return bound_; }

    // Every datagram that arrives within waitMs of real time (a bound, not a
    // timing assertion), until one starts with prefix.
    bool WaitFor(const std::string& prefix, int waitMs = 3000) {
        char buffer[1500];
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, waitMs) > 0) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            received.emplace_back(buffer, static_cast<std::size_t>(n));
            if (received.back().rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    void SendTo(protocol::Ipv4 address, std::uint16_t port, const std::string& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = address;
        to.sin_port = htons(port);
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    std::vector<std::string> received;

  private:
    int fd_ = -1;
    bool bound_ = false;
};

// Eleven big-endian 16-bit values 1..11 (optionally with extra bytes).
std::string LevelDatagram(std::size_t extraBytes = 0) {
    std::string bytes;
    for (int i = 1; i <= 11; ++i) {
        bytes += static_cast<char>(0);
        bytes += static_cast<char>(i * 10);
    }
    bytes.append(extraBytes, '\x7f');
    return bytes;
}

// Runs sqlite3 (a second, independent client) on the database file.
void Sqlite(const std::string& sql) {
    const std::string command = "sqlite3 demodb.db \"" + sql + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class MainWindowNetTest : public ::testing::Test {
  protected:
    void SetUp() override { std::remove("demodb.db"); }

    ManualReactor reactor;
    OffscreenWindow window{Size{1335, 705}};
    RecordedMessages messages;
    CVARNADlg dlg{reactor, window, messages};
};

TEST_F(MainWindowNetTest, LevelStreamOfTheCurrentRoom) {
    dlg.Initialise();
    constexpr std::uint16_t kLevelPort = 10300;
    const protocol::Ipv4 defaultGroup = MakeIpv4(224, 1, 1, 1);
    const protocol::Ipv4 otherGroup = MakeIpv4(224, 1, 1, 9);
    PeerSocket sender(MakeIpv4(127, 0, 0, 1), 0);
    CHost first(reactor, messages, nullptr);
    CHost sameGroup(reactor, messages, nullptr);
    CHost otherRoom(reactor, messages, nullptr);
    otherRoom.state.amip = otherGroup;

    EXPECT_EQ(dlg.SetCurrentHost(&first), nullptr);
    EXPECT_EQ(dlg.LevelGroup(), defaultGroup);
    sender.SendTo(defaultGroup, kLevelPort, LevelDatagram());
    ASSERT_TRUE(reactor.PollUntil([&] { return dlg.LevelValues()[10] == 110; }));
    EXPECT_EQ(dlg.LevelValues()[0], 10);

    // One byte too long: not a level datagram, the values stay.
    std::string tooLong = LevelDatagram(1);
    tooLong[1] = 99;
    sender.SendTo(defaultGroup, kLevelPort, tooLong);
    EXPECT_EQ(reactor.Poll(1000), 1);
    EXPECT_EQ(dlg.LevelValues()[0], 10);

    // A room in the same group keeps the socket: a datagram waiting in it
    // before the switch is still read after it.
    std::string waiting = LevelDatagram();
    waiting[1] = 42;
    sender.SendTo(defaultGroup, kLevelPort, waiting);
    EXPECT_EQ(dlg.SetCurrentHost(&sameGroup), &first);
    ASSERT_TRUE(reactor.PollUntil([&] { return dlg.LevelValues()[0] == 42; }));

    // Another group moves the socket; the old group is no longer heard.
    dlg.SetCurrentHost(&otherRoom);
    EXPECT_EQ(dlg.LevelGroup(), otherGroup);
    sender.SendTo(defaultGroup, kLevelPort, LevelDatagram());
    EXPECT_EQ(reactor.Poll(300), 0);
    sender.SendTo(otherGroup, kLevelPort, LevelDatagram());
    ASSERT_TRUE(reactor.PollUntil([&] { return dlg.LevelValues()[0] == 10; }));

    // The current room reports a new group: the stream follows; a report of
    // another room changes nothing.
    const protocol::Ipv4 movedGroup = MakeIpv4(224, 1, 1, 7);
    first.state.amip = movedGroup;
    dlg.RecheckLevelStream(first);
    EXPECT_EQ(dlg.LevelGroup(), otherGroup);
    otherRoom.state.amip = movedGroup;
    dlg.RecheckLevelStream(otherRoom);
    EXPECT_EQ(dlg.LevelGroup(), movedGroup);

    // No room: the socket stays with the last group.
    EXPECT_EQ(dlg.SetCurrentHost(nullptr), &otherRoom);
    EXPECT_EQ(dlg.LevelGroup(), movedGroup);
}

TEST_F(MainWindowNetTest, StoredRoomsAreLinkedAndSavedOnClose) {
    // 127.0.0.2 as stored: 127 + 2 * 2^24.
    Sqlite(
        "create table host(name text,IP integer NOT NULL);"
        "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,"
        "y integer,type integer);"
        "insert into host values('会议室',33554559);"
        "insert into host values('Annex',50331775);"
        "insert into Unit values(33554559,'Chair''s',10001,100,200,0);"
        "insert into Unit values(33554559,'D2',10002,300,200,1);"
        "insert into Unit values(50331775,'D9',10009,40,50,1);"
        "insert into Unit values(67109023,'orphan',10010,0,0,1);");
    PeerSocket roomA(MakeIpv4(127, 0, 0, 2), CHost::kDevicePort);
    PeerSocket roomB(MakeIpv4(127, 0, 0, 3), CHost::kDevicePort);
    ASSERT_TRUE(roomA.Bound() && roomB.Bound());

    dlg.Initialise();
    ASSERT_EQ(dlg.RoomList().RoomCount(), 2);
    // Listed by address text; each link starts its handshake at once.
    EXPECT_EQ(dlg.RoomList().HostAt(0).ip, MakeIpv4(127, 0, 0, 2));
    EXPECT_EQ(dlg.RoomList().HostAt(0).units.MapUnits().size(), 2u);
    const CUnitIcon& chair = *dlg.RoomList().HostAt(0).units.MapUnits()[0];
    EXPECT_EQ(chair.rect, (Rect{100, 200, 181, 280}));
    EXPECT_TRUE(roomA.WaitFor("sys-g-ack"));
    EXPECT_TRUE(roomB.WaitFor("sys-g-ack"));

    dlg.Close();
    EXPECT_TRUE(roomA.WaitFor("sys-s-reqsync-0\r\n"));
    EXPECT_TRUE(roomB.WaitFor("sys-s-reqsync-0\r\n"));
    EXPECT_TRUE(window.Hidden());

    RoomDatabase database(messages);
    std::vector<StoredRoom> saved;
    ASSERT_TRUE(database.Load([&](StoredRoom&& room) { saved.push_back(std::move(room)); }));
    ASSERT_EQ(saved.size(), 2u);
    // Loaded back in name order: "Annex" before the Chinese name.
    EXPECT_EQ(saved[0].ip, MakeIpv4(127, 0, 0, 3));
    EXPECT_EQ(saved[1].units, (std::vector<StoredUnit>{{"Chair's", 10001, 100, 200, 0},
                                                       {"D2", 10002, 300, 200, 1}}));
    EXPECT_EQ(saved[1].name, gbk::FromUtf8("会议室"));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(MainWindowNetTest, MissingDatabaseStartsEmptyAndIsCreated) {
    dlg.Initialise();
    EXPECT_EQ(dlg.RoomList().RoomCount(), 0);
    dlg.Close();
    Sqlite("select count(*) from host;");
    EXPECT_TRUE(messages.texts.empty());
}

}  // namespace
}  // namespace varna
