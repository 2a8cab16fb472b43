#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReportLog.h"
#include "Snapshot.h"
#include "db/StoredRoom.h"
#include "link/CHost.h"
#include "platform/Geometry.h"

namespace varna {
class RoomRegistry;
}

namespace varna::ctl {

// One snapshot conversation with one room: a log of what the room reported
// over the link of a host that a RoomRegistry owns and links (the window's
// handshake and dispatcher). Values are read from the host's device state and
// unit lists; the log says which of them the room actually reported, so
// nothing unreported is passed off as a value. The host must outlive the
// session; the session watches it from construction (before its link opens,
// a trace sees the first datagram) and, at its end, asks the room to stop
// reporting to the link.
class RoomSession {
  public:
    // Every datagram both ways, for a trace.
    using Tap = CLinkSocket::Tap;
    // What the units' records measure: nothing here draws them.
    static constexpr Size kNoIcons{};

    // room is the database's form of the host's room: its placed units.
    RoomSession(CHost& host, const StoredRoom& room);
    ~RoomSession();
    RoomSession(const RoomSession&) = delete;
    RoomSession& operator=(const RoomSession&) = delete;

    // Whether the host's link is open (a registry past its budget, or one
    // without a socket to spare, leaves it closed).
    bool Linked() const { return host_.link.IsOpen(); }
    void Disconnect() { host_.Disconnect(); }
    // Moves the link to another address (after the room was told to move).
    bool Reconnect(protocol::Ipv4 ip);
    void SetTrace(Tap trace) { trace_ = std::move(trace); }

    CHost& Host() { return host_; }
    const CHost& Host() const { return host_; }
    const ReportLog& Log() const { return log_; }
    const StoredRoom& Room() const { return room_; }

    // The keys this room should report now: the device keys for the units
    // registered so far (none before the registration list came).
    std::vector<std::string> DeviceKeysNow() const;
    // Keys of the list not reported in a datagram numbered above since.
    std::vector<std::string> Unreported(const std::vector<std::string>& keys,
                                        std::uint64_t since) const;
    // Sends the get lines for the keys, each query once, packed into few
    // datagrams; lines without a terminator go alone.
    void Request(const std::vector<std::string>& keys);
    // One round of reading: while the room is not online, repeats the
    // connect request; once it is, asks again for every key of
    // DeviceKeysNow() not reported since the given datagram number. True
    // when nothing is left to ask for.
    bool RequestUnreported(std::uint64_t since);
    // Sends set or get lines, packed the same way.
    void SendLines(const std::vector<std::string>& lines);

    // The key's value as the window would show it; false while the room has
    // not reported it (placed-unit keys come from the database).
    bool ValueOf(const std::string& key, Json& out) const;
    // Everything reported so far, the rest listed as missing.
    Snapshot TakeSnapshot(const std::string& takenAt) const;

  private:
    void OnTraffic(Traffic direction, const Endpoint& peer, std::string_view bytes);

    StoredRoom room_;
    CHost& host_;
    ReportLog log_;
    Tap trace_;
};

// Lists the room in rooms, starts a session on its host and only then links
// it, so the session (and trace, when given) sees every datagram from the
// first. The session comes back whether the link opened or not (Linked()).
std::unique_ptr<RoomSession> StartSession(RoomRegistry& rooms, const StoredRoom& room,
                                          RoomSession::Tap trace = {});

// "2026-12-16T14:20:05Z" for now.
std::string UtcTimestamp();

}  // namespace varna::ctl
