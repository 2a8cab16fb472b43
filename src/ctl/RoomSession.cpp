/*
 * Links one stored room through a CHost and answers what the room has reported. The constructor
 * loads the placed units and taps the link, so datagrams received from the room's address are
 * recorded in log_ while host_ keeps the resulting state. Reading goes in rounds:
 * RequestUnreported repeats the connect request until the host is synced, then asks for the keys
 * still lacking a report. ValueOf joins the two sources, log_ deciding whether a device value
 * counts and host_ or log_ supplying it, and TakeSnapshot collects the answers key by key.
 */
#include "RoomSession.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>

#include "RoomText.h"
#include "ValueCatalog.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"

namespace varna::ctl {

namespace {
// Requests are packed below what a central unit reads of one datagram.
constexpr std::size_t kPackBytes = 1000;
}  // namespace

// gmtime_r fills the local struct rather than a shared static one. The text takes 20 characters
// and a terminator, well within the 32 bytes.
std::string UtcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

RoomSession::RoomSession(Reactor& reactor, MessageSink& messages, const StoredRoom& room)
    : room_(room), host_(reactor, messages, nullptr) {
    host_.name = room.name;
    host_.ip = room.ip;
    for (const StoredUnit& stored : room.units) {
        auto unit = std::make_unique<CUnitIcon>();
        unit->info.name = stored.name;
        unit->info.id = stored.id;
        unit->info.x = stored.x;
        unit->info.y = stored.y;
        unit->info.type = static_cast<std::uint8_t>(stored.type);
        host_.units.AddMapUnit(std::move(unit));
    }
    // The tap captures this, so it must not outlive the session; the destructor clears it.
    host_.link.SetTap([this](Traffic direction, const Endpoint& peer, std::string_view bytes) {
        OnTraffic(direction, peer, bytes);
    });
}

RoomSession::~RoomSession() {
    // Cleared before the disconnect because trace_ and log_ are declared after host_ and so are
    // destroyed before it; a tap still set could then reach members that are gone.
    host_.link.SetTap({});
    // Ask the room to stop reporting to this link, as the window does.
    if (host_.link.IsOpen()) host_.Disconnect();
}

// The old link is closed while host_.ip still holds the old address. Changing it also moves the
// filter in OnTraffic to the new peer. log_ is not reset here, so keys reported before the move
// still count as seen; use a since number to demand fresh reports.
bool RoomSession::Reconnect(protocol::Ipv4 ip) {
    host_.Disconnect();
    host_.ip = ip;
    return host_.Connect();
}

void RoomSession::OnTraffic(Traffic direction, const Endpoint& peer, std::string_view bytes) {
    if (trace_) trace_(direction, peer, bytes);
    // Only what the host will accept counts as reported.
    if (direction == Traffic::Received && peer.address == host_.ip) log_.Record(bytes);
}

// The result can grow between calls as units register, so callers fetch it anew instead of keeping
// a copy.
std::vector<std::string> RoomSession::DeviceKeysNow() const {
    std::vector<int> ids;
    if (log_.Seen(std::string(keys::kRegistered))) {
        for (const auto& [text, unit] : host_.units.RegisteredUnits()) ids.push_back(unit->info.id);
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
        // Several keys can share one query; insert reports a repeat, which is then skipped, as is
        // a key that has no query.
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
    // The key list is rebuilt each round, so once the registration list arrives the keys of its
    // units are asked for too. A false result means something was just sent: let replies come in
    // before calling again.
    const std::vector<std::string> left = Unreported(DeviceKeysNow(), since);
    if (left.empty()) return true;
    Request(left);
    return false;
}

// Terminated lines are gathered until the next one would pass kPackBytes. With lines of 600, 300
// and 200 bytes, the first two go out as 900, since 1100 would be too much, and the third starts a
// new datagram. A single longer line is still sent whole. An unterminated line goes out at once,
// ahead of terminated lines still waiting in the buffer.
void RoomSession::SendLines(const std::vector<std::string>& lines) {
    std::string datagram;
    for (const std::string& line : lines) {
        // The size test comes first because size() - 2 would wrap around for a shorter line.
        const bool terminated = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
        if (!terminated) {
            host_.Send(line);  // its datagram's end closes it
            continue;
        }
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
    if (parts.kind == KeyParts::Kind::Placed) {
        // Placed units come from the stored room, so they need no report and are answered even
        // without a link. If two share an id, the first one answers.
        for (const StoredUnit& unit : room_.units) {
            if (unit.id != parts.a) continue;
            if (parts.field == "name") out = gbk::ToUtf8(unit.name);
            if (parts.field == "x") out = unit.x;
            if (parts.field == "y") out = unit.y;
            if (parts.field == "type") out = unit.type;
            return true;
        }
        return false;
    }
    // The state fields hold something even before any report, so the log must be asked before they
    // are read.
    if (!log_.Seen(key)) return false;
    return DeviceValueOf(key, out);
}

// Expects a key that ValueOf has already split successfully and found in the log; the result of
// SplitKey is not checked again.
bool RoomSession::DeviceValueOf(const std::string& key, Json& out) const {
    using Kind = KeyParts::Kind;
    const DeviceState& s = host_.state;
    KeyParts p;
    SplitKey(key, p);
    switch (p.kind) {
        case Kind::Room:
            // Room-wide keys leave the switch and are matched by name below; the other kinds
            // return from inside it.
            break;
        case Kind::Input:
            // Keys count from 1 and the arrays from 0, so input 1 reads index 0. Outputs and both
            // zone indexes are shifted the same way.
            out = p.field == "volume" ? Json(s.aiVol[p.a - 1]) : Json(s.inputSwitch[p.a - 1]);
            return true;
        case Kind::Output:
            out = s.aoVol[p.a - 1];
            return true;
        case Kind::Zone:
            out = s.zoneGain[p.a - 1][p.b - 1];
            return true;
        case Kind::Unit: {
            const CUnitIcon* unit = host_.units.FindRegistered(p.a);
            // A unit may have been reported and yet not be in the registered list now; its keys
            // then count as missing.
            if (!unit) return false;
            const UnitInfo& u = unit->info;
            // The unit list holds the type as one less than the code. The cast keeps the sum in
            // one byte, so 255 gives 0, not 256.
            if (p.field == "type") out = static_cast<std::uint8_t>(u.type + 1);  // back to the code
            if (p.field == "micGain") out = u.micGain;
            if (p.field == "hpVol") out = u.hpVol;
            if (p.field == "btnGain") out = u.btnGain;
            if (p.field == "zone") out = u.zone;
            return true;
        }
        case Kind::Camera: {
            protocol::CameraConfig c;
            // Camera settings and bindings are read back from the log, not from the host's state.
            if (!log_.CameraConfigOf(p.a, c)) return false;
            if (p.field == "address") out = c.address;
            // Kept in hundreds: 96 becomes 9600.
            if (p.field == "baud") out = c.baudDiv100 * 100;
            if (p.field == "dataBits") out = c.dataBits;
            if (p.field == "parity") out = c.parity;
            if (p.field == "stopBits") out = c.stopBits;
            if (p.field == "protocol") out = c.protocol;
            return true;
        }
        case Kind::Binding: {
            int unitId = 0;
            if (!log_.BindingOf(p.a, p.b, unitId)) return false;
            out = unitId;
            return true;
        }
        default:
            return false;
    }
    const std::string_view k = key;
    if (k == keys::kVersion)
        out = EncodeRoomText(s.version);
    else if (k == keys::kIp)
        out = protocol::FormatIpv4(host_.ip);
    else if (k == keys::kMask)
        out = protocol::FormatIpv4(s.mask);
    else if (k == keys::kGate)
        out = protocol::FormatIpv4(s.gate);
    else if (k == keys::kMac)
        out = EncodeRoomText(s.mac);
    else if (k == keys::kDefaultIp)
        out = EncodeRoomText(s.defaultIp);
    else if (k == keys::kDevMode)
        out = s.devMode;
    else if (k == keys::kLineOutput)
        out = s.mainAud;
    else if (k == keys::kHeadphone)
        out = s.chanAud;
    else if (k == keys::kAudioGroup)
        out = protocol::FormatIpv4(s.amip);
    else if (k == keys::kUnitAudioGroup)
        out = protocol::FormatIpv4(s.unitAmip);
    else if (k == keys::kHostId)
        out = s.devId;
    else if (k == keys::kUnitId)
        out = s.unitId;
    else if (k == keys::kMicMax)
        out = s.micMax;
    else if (k == keys::kSpeakMode)
        out = s.micMode;
    else if (k == keys::kZoneMode)
        out = s.zoneMode;
    else if (k == keys::kRegistered) {
        // JSON arrays compare element by element, so sorting makes the same set of units give the
        // same value whatever order the host lists them in.
        std::vector<int> ids;
        for (const auto& [text, unit] : host_.units.RegisteredUnits()) ids.push_back(unit->info.id);
        std::sort(ids.begin(), ids.end());
        out = ids;
    } else {
        return false;
    }
    return true;
}

Snapshot RoomSession::TakeSnapshot(const std::string& takenAt) const {
    Snapshot snapshot;
    snapshot.roomName = gbk::ToUtf8(room_.name);
    // The address is the one the link uses now, which after Reconnect can differ from the stored
    // room's.
    snapshot.address = protocol::FormatIpv4(host_.ip);
    snapshot.takenAt = takenAt;
    std::vector<std::string> all = DeviceKeysNow();
    for (const StoredUnit& unit : room_.units) {
        for (std::string_view f : kPlacedFields) all.push_back(keys::Placed(unit.id, f));
    }
    // Each key ends up either in values or in missing, so a reader can tell an unreported value
    // from one that was never expected.
    for (const std::string& key : all) {
        Json value;
        if (ValueOf(key, value)) {
            snapshot.values[key] = std::move(value);
        } else {
            snapshot.missing.insert(key);
        }
    }
    return snapshot;
}

}  // namespace varna::ctl
