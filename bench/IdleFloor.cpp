// The least an idle tool can cost: the rooms of ./demodb.db linked with
// exactly the tool's timings (a presence poll 3000 ms after each answer, an
// offline deadline 6500 ms after it, a connect poll every 5000 ms while
// offline) and nothing else: one socket per room, one epoll loop, ordered
// deadlines, sendto, recvfrom and a split into lines. bench/idle_cpu.sh runs
// it next to the tool as the floor of its figures.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Tracks the presence of each room with two ordered sets of due times and a single epoll wait.
// After a first request to every room, the loop sleeps until the earliest deadline or a datagram,
// drains the readable sockets, sends the polls that are due and then expires silent rooms. A
// room's index in the vector ties together its epoll event and its entries in both sets. SIGTERM
// ends the loop and the totals go to stderr.
constexpr int kPollIntervalMs = 3000;
constexpr int kConnectIntervalMs = 5000;
constexpr int kOfflineAfterMs = 6500;
constexpr std::uint16_t kRoomPort = 6000;
constexpr char kAck[] = "sys-g-ack\r\n";

volatile std::sig_atomic_t stopRequested = 0;

// Monotonic, so setting the wall clock can't shift the deadlines.
std::int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

struct Room {
    int fd = -1;
    sockaddr_in address{};
    bool online = false;
    std::int64_t pollDueMs = 0;
    std::int64_t offlineDueMs = 0;
    std::size_t lines = 0;
};

// Deadlines of one kind, ordered; a room has at most one in each.
using Deadlines = std::set<std::pair<std::int64_t, std::size_t>>;

// A database that can't be opened or queried gives an empty list, which main reports as no rooms.
std::vector<std::uint32_t> StoredAddresses(const char* path) {
    std::vector<std::uint32_t> addresses;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select IP from host", -1, &statement, nullptr) == SQLITE_OK) {
            // Stored with the first octet in the low byte: the network-order
            // value on this little-endian machine.
            while (sqlite3_step(statement) == SQLITE_ROW)
                addresses.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return addresses;
}

// The old due time is half of the set key, so the entry must be erased before due is overwritten.
// Erasing an absent entry does nothing, which covers a room that has no offline deadline yet or
// whose deadline has expired.
void Reschedule(Deadlines& deadlines, std::int64_t& due, std::size_t room, std::int64_t newDue) {
    deadlines.erase({due, room});
    due = newDue;
    deadlines.insert({due, room});
}

}  // namespace

int main() {
    const std::vector<std::uint32_t> addresses = StoredAddresses("demodb.db");
    if (addresses.empty()) {
        std::fprintf(stderr, "no rooms in ./demodb.db\n");
        return 1;
    }
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    const int epollFd = epoll_create1(EPOLL_CLOEXEC);
    std::vector<Room> rooms(addresses.size());
    Deadlines polls;
    Deadlines offline;
    const std::int64_t start = NowMs();
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        Room& room = rooms[i];
        room.fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // The port stays 0, so the kernel picks a free one for each socket.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (room.fd < 0 || bind(room.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            std::perror("socket");
            return 1;
        }
        room.address.sin_family = AF_INET;
        room.address.sin_port = htons(kRoomPort);
        room.address.sin_addr.s_addr = addresses[i];
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = i;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, room.fd, &event);
        // The size less one leaves out the terminating zero, so 11 bytes go out.
        sendto(room.fd, kAck, sizeof kAck - 1, 0, reinterpret_cast<sockaddr*>(&room.address),
               sizeof room.address);
        room.pollDueMs = start + kConnectIntervalMs;
        polls.insert({room.pollDueMs, i});
    }

    std::vector<epoll_event> events(256);
    char datagram[2048];
    while (!stopRequested) {
        std::int64_t now = NowMs();
        // polls is never empty here: every room was given an entry, and Reschedule puts back what
        // it erases.
        std::int64_t next = polls.begin()->first;
        if (!offline.empty()) next = std::min(next, offline.begin()->first);
        // The wait is clamped at 0 because a late deadline would give a negative timeout, and -1
        // means wait without end. A signal makes the call return -1, so no events are handled and
        // the loop soon tests stopRequested again.
        const int n = epoll_wait(epollFd, events.data(), static_cast<int>(events.size()),
                                 static_cast<int>(std::max<std::int64_t>(next - now, 0)));
        now = NowMs();
        for (int e = 0; e < n; ++e) {
            const std::size_t i = events[e].data.u64;
            Room& room = rooms[i];
            for (;;) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t size = recvfrom(room.fd, datagram, sizeof datagram, 0,
                                              reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (size < 0) break;
                // Only the address is compared, so an answer from another port of the room counts
                // too.
                if (from.sin_addr.s_addr != room.address.sin_addr.s_addr) continue;
                std::string_view rest(datagram, static_cast<std::size_t>(size));
                while (!rest.empty()) {
                    const std::size_t end = rest.find("\r\n");
                    ++room.lines;
                    // A tail without a line end counts as one line and empties the view, which
                    // ends the loop.
                    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
                }
                room.online = true;
                // An answer moves both deadlines: one at 10000 sets the poll to 13000 and the
                // offline deadline to 16500, so two polls can go unanswered before the room drops.
                Reschedule(polls, room.pollDueMs, i, now + kPollIntervalMs);
                Reschedule(offline, room.offlineDueMs, i, now + kOfflineAfterMs);
            }
        }
        while (!polls.empty() && polls.begin()->first <= now) {
            const std::size_t i = polls.begin()->second;
            Room& room = rooms[i];
            sendto(room.fd, kAck, sizeof kAck - 1, 0, reinterpret_cast<sockaddr*>(&room.address),
                   sizeof room.address);
            // Counts from the due time rather than from now, so late wake-ups don't add up. In the
            // example above, polls go out at 13000, 16000 and 19000, and only the one after that
            // waits 5000 ms, to 24000.
            Reschedule(polls, room.pollDueMs, i,
                       room.pollDueMs + (room.online ? kPollIntervalMs : kConnectIntervalMs));
        }
        while (!offline.empty() && offline.begin()->first <= now) {
            Room& room = rooms[offline.begin()->second];
            // The entry is removed without a successor; the room's next answer inserts a new one.
            offline.erase(offline.begin());
            room.online = false;
        }
    }
    std::size_t online = 0;
    std::size_t lines = 0;
    for (Room& room : rooms) {
        online += room.online ? 1 : 0;
        lines += room.lines;
        close(room.fd);
    }
    close(epollFd);
    std::fprintf(stderr, "%zu of %zu rooms online, %zu lines received\n", online, rooms.size(),
                 lines);
    return 0;
}
