/*
 * Holds the conversation with one room over its host's link. The tap set in the constructor feeds
 * incoming datagrams to the log, and RequestUnreported, called round after round, asks for what
 * the log still lacks until it returns true. TakeSnapshot can be called at any point and sorts the
 * keys into values and missing ones. The log decides whether a room value counts; the value itself
 * comes from ReadValue.
 */
#include "RoomSession.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "ValueCatalog.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "registry/RoomRegistry.h"

namespace varna::ctl {

namespace {
// Requests are packed below what a central unit reads of one datagram.
constexpr std::size_t kPackBytes = 1000;
}  // namespace

std::string UtcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::unique_ptr<RoomSession> StartSession(RoomRegistry& rooms, const StoredRoom& room,
                                          RoomSession::Tap trace) {
    const int index = rooms.Add(room.name, room.ip, 0, room.units, RoomSession::kNoIcons,
                                RoomRegistry::Linking::Later);
    auto session = std::make_unique<RoomSession>(rooms.HostAt(index), room);
    session->SetTrace(std::move(trace));
    rooms.LinkAt(index);
    return session;
}

RoomSession::RoomSession(CHost& host, const StoredRoom& room) : room_(room), host_(host) {
    host_.link.SetTap([this](Traffic direction, const Endpoint& peer, std::string_view bytes) {
        OnTraffic(direction, peer, bytes);
    });
}

RoomSession::~RoomSession() {
    // The tap's lambda holds this, so it is removed before the members are destroyed. Whatever
    // Disconnect sends afterwards is neither traced nor logged.
    host_.link.SetTap({});
    // Ask the room to stop reporting to this link, as the window does.
    if (host_.link.IsOpen()) host_.Disconnect();
}

bool RoomSession::Reconnect(protocol::Ipv4 ip) {
    host_.Disconnect();
    // The address changes only after the old link was ended under the old one. From here on
    // OnTraffic logs datagrams from the new address alone.
    host_.ip = ip;
    return host_.Connect();
}

void RoomSession::OnTraffic(Traffic direction, const Endpoint& peer, std::string_view bytes) {
    // The trace comes before the address check, so it also shows datagrams that the log ignores.
    if (trace_) trace_(direction, peer, bytes);
    // Only what the host will accept counts as reported.
    if (direction == Traffic::Received && peer.address == host_.ip) log_.Record(bytes);
}

std::vector<std::string> RoomSession::DeviceKeysNow() const {
    std::vector<int> ids;
    if (log_.Seen(std::string(keys::kRegistered))) {
        for (const auto& [text, unit] : host_.units.RegisteredUnits()) ids.push_back(unit->info.id);
        // Sorting by number makes the key order independent of how the host keeps its units.
        std::sort(ids.begin(), ids.end());
    }
    return DeviceKeys(ids);
}

std::vector<std::string> RoomSession::Unreported(const std::vector<std::string>& keys,
                                                 std::uint64_t since) const {
    std::vector<std::string> out;
    for (const std::string& key : keys) {
        if (!log_.SeenSince(key, since)) out.push_back(key);
    }
    return out;
}

void RoomSession::Request(const std::vector<std::string>& keys) {
    std::vector<std::string> lines;
    std::set<std::string> asked;
    for (const std::string& key : keys) {
        std::string query = QueryFor(key);
        // Keys answered by the same query cause one line, as insert reports a repeat. A key
        // without a query is skipped here but still counts as unreported.
        if (query.empty() || !asked.insert(query).second) continue;
        lines.push_back(std::move(query));
    }
    SendLines(lines);
}

bool RoomSession::RequestUnreported(std::uint64_t since) {
    if (!host_.Synced()) {
        // The connect request again, sooner than the host's own 5 s timer, so
        // that a room losing datagrams still comes online within the wait.
        host_.Send(protocol::cmd::Ack());
        return false;
    }
    // The keys are worked out anew each round, because the registration list may have arrived
    // since the last one and brought the units' keys with it.
    const std::vector<std::string> left = Unreported(DeviceKeysNow(), since);
    if (left.empty()) return true;
    Request(left);
    return false;
}

void RoomSession::SendLines(const std::vector<std::string>& lines) {
    std::string datagram;
    for (const std::string& line : lines) {
        const bool terminated = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
        if (!terminated) {
            // This line goes out at once, before terminated lines that are still being packed.
            host_.Send(line);  // its datagram's end closes it
            continue;
        }
        // With 600 bytes packed, a line of 500 would make 1100, so the 600 are sent first. The
        // test for empty lets a single line above the limit go out whole and avoids sending an
        // empty datagram.
        if (!datagram.empty() && datagram.size() + line.size() > kPackBytes) {
            host_.Send(datagram);
            datagram.clear();
        }
        datagram += line;
    }
    if (!datagram.empty()) host_.Send(datagram);
}

bool RoomSession::ValueOf(const std::string& key, Json& out) const {
    KeyParts parts;
    if (!SplitKey(key, parts)) return false;
    // The database's values are there without asking; the room's only once reported.
    if (parts.row->group != ValueGroup::Database && !log_.Seen(key)) return false;
    return ReadValue(parts, {host_, log_, room_.units}, out);
}

Snapshot RoomSession::TakeSnapshot(const std::string& takenAt) const {
    Snapshot snapshot;
    snapshot.roomName = gbk::ToUtf8(room_.name);
    snapshot.address = protocol::FormatIpv4(host_.ip);
    snapshot.takenAt = takenAt;
    std::vector<std::string> all = DeviceKeysNow();
    for (const StoredUnit& unit : room_.units) {
        for (std::string& key : PlacedKeys(unit.id)) all.push_back(std::move(key));
    }
    for (const std::string& key : all) {
        Json value;
        // A key that was reported but that ReadValue cannot read is listed as missing too, so each
        // key ends up in exactly one of the two.
        if (ValueOf(key, value)) {
            snapshot.values[key] = std::move(value);
        } else {
            snapshot.missing.insert(key);
        }
    }
    return snapshot;
}

}  // namespace varna::ctl
