#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/CLinkSocket.h"
#include "platform/MessageSink.h"
#include "platform/Reactor.h"
#include "protocol/Ipv4.h"

namespace varna {

// Told of every change of the found list, in the order it happens, so a
// view can keep its own indexes (a selection) in step.
class LanSearchObserver {
  public:
    virtual ~LanSearchObserver() = default;
    // An entry now stands at index; the ones from there on moved down.
    virtual void FoundInserted(int index) = 0;
    // The entry at index (as the list was just before) is gone.
    virtual void FoundRemoved(int index) = 0;
    // Once after an answer added an entry or an ageing step removed some.
    virtual void FoundChanged() = 0;
};

// The LAN search: asks the search group every kSearchIntervalMs and lists
// the central units that answer, from their own address, with their address
// and MAC. An entry not heard of for kFreshAge ageing steps of kAgeIntervalMs
// (about five seconds) is dropped.
class LanSearch {
  public:
    struct FoundDevice {
        int age = 0;  // 100 ms ticks left before it is dropped
        std::string address;
        std::string mac;
        std::string key;  // search key, the sort order
    };

    // The search group; central units answer it from their own addresses.
    static constexpr std::uint16_t kSearchPort = 10013;
    static constexpr int kAgeTimer = 1;
    static constexpr int kSearchTimer = 2;
    static constexpr int kAgeIntervalMs = 100;
    static constexpr int kSearchIntervalMs = 3000;
    static constexpr int kFreshAge = 50;
    // Any host on the LAN may answer; the list stops growing here until
    // entries age out.
    static constexpr int kMaxFound = 256;

    LanSearch(Reactor& reactor, MessageSink& messages, LanSearchObserver* observer = nullptr);
    ~LanSearch();
    LanSearch(const LanSearch&) = delete;
    LanSearch& operator=(const LanSearch&) = delete;

    // Joins the group and asks at once if it could, then keeps asking and
    // ageing. Returns whether the socket opened; without it the timers run
    // all the same (the list stays empty).
    bool Start();
    // Leaves the group and stops both timers; the list stays as it is.
    void Stop();
    // The socket open or a timer running.
    bool Running() const;
    bool SocketOpen() const { return socket_.IsOpen(); }

    // A search answer as read from the socket. One naming another address
    // than its source is refused; a known source is refreshed by any answer,
    // a new one is listed only with both its address and its MAC.
    void TakeAnswer(std::string_view datagram, protocol::Ipv4 source);

    const std::vector<FoundDevice>& Found() const { return found_; }

    // The search key of a source address a.b.c.d: a + 256 b + 65536 c +
    // 16777216 d as a signed 32-bit number, in decimal.
    static std::string SearchKey(protocol::Ipv4 address);

  private:
    void OnReadable();
    // One ageing step: entries at age 0 go, the others get a tick older.
    void Age();
    void SendSearch();

    Reactor& reactor_;
    LanSearchObserver* observer_;
    CLinkSocket socket_;
    std::vector<FoundDevice> found_;
};

}  // namespace varna
