/*
 * Turns the differences between two snapshots into the set lines that would bring the room to the
 * file's values, without sending anything. Compare yields the keys that differ, and PlanWrites
 * passes them to a Planner, which gathers keys that travel on one line in a shared write. Where
 * such a line needs values that did not differ, they come from the lookup the caller supplies. A
 * write that cannot be built carries its reason and any unknown keys, and its group tells the
 * caller which inclusion it needs.
 */
#include "RestorePlan.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "protocol/Commands.h"

namespace varna::ctl {

namespace cmd = protocol::cmd;

namespace {

constexpr int kDelegateType = 5;
constexpr int kChairType = 7;
constexpr int kManagementMode = 1;  // device mode whose ID is the host ID

// Values were checked against the catalogue; this still refuses what an int cannot hold.
bool Int(const Json& v, int& out) {
    if (!v.is_number_integer()) return false;
    const auto wide = v.get<std::int64_t>();
    // Unsigned numbers need their own test, because a large one wraps when read as signed:
    // 18446744073709551615 would become -1 and pass the range check below.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > INT32_MAX) return false;
    if (wide < INT32_MIN || wide > INT32_MAX) return false;
    out = static_cast<int>(wide);
    return true;
}

bool Text(const Json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

cmd::OnOff Switch(bool on) {
    return on ? cmd::OnOff::On : cmd::OnOff::Off;
}

// An absent value prints as missing without quotes, so it cannot be mistaken for a text value,
// which is dumped with them.
std::string Show(bool present, const Json& value) {
    return present ? value.dump(-1, ' ', false, Json::error_handler_t::replace) : "missing";
}

// Builds one write; the id says which keys share it.
struct Planner {
    const TargetLookup& target;
    std::map<std::string, Write> writes;
    // The ids in the order they first came up. The map sorts by id, which would lose the rule that
    // registration goes first.
    std::vector<std::string> order;
    Write* current = nullptr;  // the write being planned, told of unknown keys

    // Returns the write for this id, creating it on first use with the group of that first key.
    // References into a std::map survive later insertions, so current stays valid.
    Write& Slot(const std::string& id, ValueGroup group) {
        auto [it, inserted] = writes.try_emplace(id);
        if (inserted) {
            order.push_back(id);
            it->second.group = group;
        }
        return it->second;
    }

    bool Lookup(const std::string& key, Json& out) const {
        if (target(key, out)) return true;
        // Noted on the write itself, so the caller can tell a value that was not read from one
        // that cannot be written.
        if (current != nullptr) current->unknown.push_back(key);
        return false;
    }
    // False for an unknown key and for a value of the wrong type alike, but only the unknown key
    // is recorded.
    bool TargetInt(const std::string& key, int& out) const {
        Json v;
        return Lookup(key, v) && Int(v, out);
    }
    bool TargetText(const std::string& key, std::string& out) const {
        Json v;
        return Lookup(key, v) && Text(v, out);
    }

    void Fail(Write& w, std::string why) {
        // The first reason stays; later ones do not replace it.
        if (w.whyNot.empty()) w.whyNot = std::move(why);
    }

    void Plan(const Difference& d);
    void PlanRoomKey(const Difference& d, Write& w);
};

void Planner::PlanRoomKey(const Difference& d, Write& w) {
    const std::string_view k = d.key;
    int n = 0;
    std::string text;
    if (k == keys::kMask || k == keys::kGate || k == keys::kMac) {
        std::string mask, gate, mac;
        // Stops at the first value it cannot get, so unknown then names one key even if more are
        // unavailable.
        if (!TargetText(std::string(keys::kMask), mask) ||
            !TargetText(std::string(keys::kGate), gate) ||
            !TargetText(std::string(keys::kMac), mac)) {
            return Fail(w, "mask, gateway and MAC are written together and one is unknown");
        }
        w.lines = {cmd::SetNetwork(mask, gate, mac)};
    } else if (k == keys::kRegistered) {
        std::vector<int> adds;
        if (!d.file.is_array()) return Fail(w, "not a list of unit IDs");
        std::vector<int> have;
        // Without a list from the room, have stays empty and every unit of the file is added.
        if (d.inRoom && d.room.is_array()) {
            for (const Json& id : d.room) {
                if (id.is_number_integer()) have.push_back(id.get<int>());
            }
        }
        for (const Json& id : d.file) {
            if (!id.is_number_integer()) return Fail(w, "not a list of unit IDs");
            // Units are only ever added. With 2 and 3 in the room and 1, 2, 5 in the file, the
            // adds are 1 and 5, and 3 stays registered.
            if (std::find(have.begin(), have.end(), id.get<int>()) == have.end()) {
                adds.push_back(id.get<int>());
            }
        }
        if (adds.empty()) {
            return Fail(w,
                        "the room has units the file does not; units cannot be unregistered "
                        "from here");
        }
        // Built only after the whole list was checked, so a bad entry leaves no lines behind.
        for (int id : adds) w.lines.push_back(cmd::MicAdd(id));
    } else if (k == keys::kAudioGroup || k == keys::kUnitAudioGroup) {
        if (!Text(d.file, text)) return Fail(w, "not an address");
        w.lines = {k == keys::kAudioGroup ? cmd::SetAmip(text) : cmd::SetUnitAmip(text)};
    } else if (k == keys::kZoneMode) {
        if (!d.file.is_boolean()) return Fail(w, "not true or false");
        w.lines = {cmd::SetZoneMode(Switch(d.file.get<bool>()))};
    } else {
        if (!Int(d.file, n)) return Fail(w, "not a number");
        if (k == keys::kDevMode) {
            // The query for the ID follows in the same line, because the mode decides which ID
            // applies: mode 1 asks for the host ID, any other for the unit ID.
            w.lines = {cmd::SetDevMode(n) +
                       (n == kManagementMode ? cmd::GetDevId() : cmd::GetUnitId())};
        } else if (k == keys::kLineOutput) {
            w.lines = {cmd::SetMainAud(n)};
        } else if (k == keys::kHeadphone) {
            w.lines = {cmd::SetChanAud(n)};
        } else if (k == keys::kHostId) {
            w.lines = {cmd::SetDevId(n)};
        } else if (k == keys::kUnitId) {
            w.lines = {cmd::SetUnitId(n)};
        } else if (k == keys::kMicMax) {
            w.lines = {cmd::SetMicMax(n)};
        } else if (k == keys::kSpeakMode) {
            w.lines = {cmd::SetMicMode(n)};
        } else {
            Fail(w, "no set line for this value");
        }
    }
}

void Planner::Plan(const Difference& d) {
    using Kind = KeyParts::Kind;
    // A value only the room has gives nothing to write. The address is left out because changing
    // it moves the link, which the caller does as its last step towards the room.
    if (!d.inFile || d.key == keys::kIp) return;
    const ValueGroup group = GroupOf(d.key);
    KeyParts p;
    SplitKey(d.key, p);
    // Keys with the same id share one write. By default that is the key itself; the three network
    // values, the four gains of a zone and the settings of a camera are grouped, because each of
    // their set lines carries them all.
    std::string id = d.key;
    if (d.key == keys::kMask || d.key == keys::kGate || d.key == keys::kMac) id = "network";
    if (p.kind == Kind::Zone) id = "zones.zone" + std::to_string(p.a);
    if (p.kind == Kind::Camera) id = "camera." + std::to_string(p.a) + ".config";
    Write& w = Slot(id, group);
    current = &w;
    // Added before the early return below, so that each key of a shared write is listed and
    // counted. If mask and MAC both differ, the result is one write with two keys and one line.
    w.keys.push_back(d.key);
    if (!w.lines.empty() || !w.whyNot.empty()) return;  // a shared write already planned
    if (group == ValueGroup::ReadOnly) return Fail(w, "reported by the room, never written");
    if (group == ValueGroup::Database) return Fail(w, "kept in the tool's database");
    int n = 0;
    switch (p.kind) {
        case Kind::Room:
            return PlanRoomKey(d, w);
        case Kind::Input:
            if (p.field == "volume") {
                if (!Int(d.file, n)) return Fail(w, "not a number");
                w.lines = {cmd::SetAiVol(p.a, n)};
            } else {
                // The switch is sent with the input's volume, as the audio page does.
                int volume = 0;
                if (!d.file.is_boolean()) return Fail(w, "not true or false");
                // Takes the file's volume if it has one, so the switch line does not put the old
                // volume back when both differ.
                if (!TargetInt(keys::InputVolume(p.a), volume)) {
                    return Fail(w, "the input's volume is unknown");
                }
                w.lines = {cmd::SetInputSwitch(p.a, Switch(d.file.get<bool>()), volume)};
            }
            return;
        case Kind::Output:
            if (!Int(d.file, n)) return Fail(w, "not a number");
            w.lines = {cmd::SetAoVol(p.a, n)};
            return;
        case Kind::Zone: {
            // The wire carries attenuation steps: the highest gain minus the gain kept.
            constexpr int kMaxZoneGain = 7;
            int g[4] = {};
            for (int o = 1; o <= 4; ++o) {
                if (!TargetInt(keys::ZoneGain(p.a, o), g[o - 1])) {
                    return Fail(w, "the zone's four gains are written together and one is unknown");
                }
                // Checked here as well as in the catalogue: the step is computed from it.
                if (g[o - 1] < 0 || g[o - 1] > kMaxZoneGain) {
                    return Fail(w, "a zone gain runs from 0 to 7");
                }
            }
            // Gains of 7, 5, 0 and 3 go out as steps 0, 2, 7 and 4.
            w.lines = {cmd::SetZoneGains(p.a, kMaxZoneGain - g[0], kMaxZoneGain - g[1],
                                         kMaxZoneGain - g[2], kMaxZoneGain - g[3])};
            return;
        }
        case Kind::Unit:
            // Set before the value is checked. It makes the caller hold the write back until this
            // unit is registered.
            w.unitId = p.a;
            if (!Int(d.file, n)) return Fail(w, "not a number");
            if (p.field == "micGain") w.lines = {cmd::SetMicGain(p.a, n)};
            if (p.field == "hpVol") w.lines = {cmd::SetHpVol(p.a, n)};
            if (p.field == "btnGain") w.lines = {cmd::SetBtnGain(p.a, n)};
            if (p.field == "zone") w.lines = {cmd::SetMicZone(p.a, n)};
            if (p.field == "type") {
                if (n != kDelegateType && n != kChairType) {
                    return Fail(w, "only the types 5 (delegate) and 7 (chair) can be set");
                }
                w.lines = {cmd::SetMicType(p.a, n)};
            }
            return;
        case Kind::Camera: {
            int v[6] = {};
            // The position in v follows the order of kCameraFields, and the set line below relies
            // on it.
            for (int f = 0; f < 6; ++f) {
                if (!TargetInt(keys::Camera(p.a, kCameraFields[f]), v[f])) {
                    return Fail(w,
                                "a camera's serial settings are written together and one is "
                                "unknown");
                }
            }
            // The second value goes out in hundreds, so 9600 is sent as 96; integer division drops
            // any remainder. The third is passed as text.
            w.lines = {cmd::SetCameraConfig(p.a, v[0], v[1] / 100, std::to_string(v[2]), v[3], v[4],
                                            v[5])};
            return;
        }
        case Kind::Binding:
            if (!Int(d.file, n)) return Fail(w, "not a number");
            w.lines = {cmd::BindUnit(p.a, p.b, n)};
            return;
        default:
            return Fail(w, "unknown value");
    }
}

}  // namespace

std::vector<Difference> Compare(const Snapshot& room, const Snapshot& file) {
    // The set merges the keys of both sides, each once and in sorted order, so the same two
    // snapshots always give the same list.
    std::set<std::string> all;
    for (const auto& [key, value] : room.values) all.insert(key);
    for (const auto& [key, value] : file.values) all.insert(key);
    std::vector<Difference> out;
    for (const std::string& key : all) {
        Difference d;
        d.key = key;
        if (const auto it = room.values.find(key); it != room.values.end()) {
            d.inRoom = true;
            d.room = it->second;
        }
        if (const auto it = file.values.find(key); it != file.values.end()) {
            d.inFile = true;
            d.file = it->second;
        }
        // Both flags are tested, so a key that only one side has is kept whatever its value.
        if (d.inRoom && d.inFile && d.room == d.file) continue;
        out.push_back(std::move(d));
    }
    return out;
}

std::string DescribeDifference(const Difference& d) {
    return d.key + ": room " + Show(d.inRoom, d.room) + ", file " + Show(d.inFile, d.file);
}

std::vector<Write> PlanWrites(const std::vector<Difference>& differences,
                              const TargetLookup& target) {
    Planner planner{target, {}, {}};
    // Registration first, so the units' own values find them registered.
    for (const Difference& d : differences) {
        if (d.key == keys::kRegistered) planner.Plan(d);
    }
    for (const Difference& d : differences) {
        if (d.key != keys::kRegistered) planner.Plan(d);
    }
    std::vector<Write> out;
    // Each id is in order only once, so its write can be moved out.
    for (const std::string& id : planner.order) out.push_back(std::move(planner.writes[id]));
    return out;
}

bool Inclusions::Allows(ValueGroup group) const {
    if (group == ValueGroup::Network) return network;
    if (group == ValueGroup::Ids) return ids;
    if (group == ValueGroup::Database) return seatplan;
    // Settings need no inclusion. What is left, read-only values among them, is refused whatever
    // was included.
    return group == ValueGroup::Settings;
}

const char* InclusionFor(ValueGroup group) {
    switch (group) {
        case ValueGroup::Network:
            return "network";
        case ValueGroup::Ids:
            return "ids";
        case ValueGroup::Database:
            return "seatplan";
        default:
            return "";
    }
}

bool ParseInclusions(const std::string& text, Inclusions& out, std::string& unknown) {
    std::size_t start = 0;
    // The <= lets an empty text and a trailing comma through as an empty name, which is ignored:
    // "ids," sets ids, then start is 4, equal to the size, and the last name is empty.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name == "network") {
            out.network = true;
        } else if (name == "ids") {
            out.ids = true;
        } else if (name == "seatplan") {
            out.seatplan = true;
        } else if (!name.empty()) {
            // Names are matched exactly, without trimming, so " ids" with a leading space is
            // unknown. Flags set by earlier names stay set in out when this returns false.
            unknown = name;
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

}  // namespace varna::ctl
