/*
 * Finds where a room and a file differ and turns the differences into set lines. Compare lists the
 * differing keys, and PlanWrites passes them to a Planner, which gathers keys with the same write
 * name into one Write. A difference that cannot be written still yields a Write, with the reason
 * in whyNot, so the caller can report it. The caller's TargetLookup supplies the other values that
 * a set line needs. Inclusions then tells which groups the user has allowed.
 */
#include "RestorePlan.h"

#include <algorithm>
#include <map>

namespace varna::ctl {

namespace {

// dump throws on a string that is not valid UTF-8 unless told otherwise; the replace handler
// substitutes the bad bytes, so a difference can still be shown.
std::string Show(bool present, const Json& value) {
    return present ? value.dump(-1, ' ', false, Json::error_handler_t::replace) : "missing";
}

// Gathers the writes: keys that one line writes together share one, which
// the first of them plans with the catalogue row's set line.
struct Planner {
    const TargetLookup& target;
    std::map<std::string, Write> writes;
    std::vector<std::string> order;
    Write* current = nullptr;  // the write being planned, told of unknown keys

    // The map sorts by name, so order remembers when each write first came up. The returned
    // reference stays valid while later slots are added, because std::map does not move its
    // elements.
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
        if (current != nullptr) current->unknown.push_back(key);
        return false;
    }

    // The first reason is kept; a later one does not overwrite it.
    void Fail(Write& w, std::string why) {
        if (w.whyNot.empty()) w.whyNot = std::move(why);
    }

    void Plan(const Difference& d);
};

void Planner::Plan(const Difference& d) {
    // A key that only the room has gives nothing to write.
    if (!d.inFile) return;
    KeyParts p;
    const bool known = SplitKey(d.key, p);
    if (known && p.row->ownStep) return;  // moving the room is a step of its own
    const ValueGroup group = known ? p.row->group : ValueGroup::Invalid;
    // An unknown key has no catalogue row to name its write, so it gets one under its own name.
    Write& w = Slot(known ? WriteNameOf(p) : d.key, group);
    current = &w;
    // The key is added before the test below, so a write lists each differing key it covers. If
    // four keys share a write, the first plans the lines and the other three only join the list.
    w.keys.push_back(d.key);
    if (!w.lines.empty() || !w.whyNot.empty()) return;  // a shared write already planned
    // These two groups are refused before the test for a set function, so their own reason is
    // given instead of "unknown value".
    if (group == ValueGroup::ReadOnly) return Fail(w, "reported by the room, never written");
    if (group == ValueGroup::Database) return Fail(w, "kept in the tool's database");
    if (!known || p.row->set == nullptr) return Fail(w, "unknown value");
    if (p.kind == KeyParts::Kind::Unit) w.unitId = p.a;
    const std::function<bool(const std::string&, Json&)> lookup =
        [this](const std::string& key, Json& out) { return Lookup(key, out); };
    // The room's value is passed as null when the room has none, so a set function must check it
    // before use.
    const SetInput in{d.file, d.inRoom ? &d.room : nullptr, lookup};
    std::string why;
    if (!p.row->set(in, p.a, p.b, w.lines, why)) Fail(w, why);
}

}  // namespace

std::vector<Difference> Compare(const Snapshot& room, const Snapshot& file) {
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
        // Presence is tested along with the values: a JSON null on one side still differs from a
        // key absent on the other, whose value here is null by default.
        if (d.inRoom && d.inFile && d.room == d.file) continue;
        out.push_back(std::move(d));
    }
    return out;
}

std::string DescribeDifference(const Difference& d) {
    return d.key + ": room " + Show(d.inRoom, d.room) + ", file " + Show(d.inFile, d.file);
}

namespace {

std::string ShowFloorPlan(const Snapshot& s) {
    switch (s.floorPlanState) {
        case Snapshot::FloorPlan::Picture:
            return std::to_string(s.floorPlan.size()) + " bytes";
        case Snapshot::FloorPlan::None:
            return "none";
        case Snapshot::FloorPlan::Absent:
            break;
    }
    return "missing";
}

}  // namespace

bool DescribeFloorPlanDifference(const Snapshot& room, const Snapshot& file, std::string& line) {
    if (file.floorPlanState == Snapshot::FloorPlan::Absent) return false;
    if (room.floorPlanState == file.floorPlanState && room.floorPlan == file.floorPlan) {
        return false;
    }
    line = "floorPlan: room " + ShowFloorPlan(room) + ", file " + ShowFloorPlan(file);
    // Two pictures of one size differ in their bytes: the line says so.
    if (room.floorPlan.size() == file.floorPlan.size()) line += " (other bytes)";
    return true;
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
    // Slot puts each name in order only once, so no write is moved from twice.
    for (const std::string& id : planner.order) out.push_back(std::move(planner.writes[id]));
    return out;
}

bool Inclusions::Allows(ValueGroup group) const {
    if (group == ValueGroup::Network) return network;
    if (group == ValueGroup::Ids) return ids;
    if (group == ValueGroup::Database) return seatplan;
    // Settings need no inclusion. Groups not tested here, such as ReadOnly and Invalid, are
    // refused whatever the user named.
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

// Names must match exactly, spaces included. Flags are set but not cleared, so those named before
// an unknown one remain set when this returns false.
bool ParseInclusions(const std::string& text, Inclusions& out, std::string& unknown) {
    std::size_t start = 0;
    // start may equal the size after a trailing comma: for "ids," it becomes 4, substr gives an
    // empty name, which is skipped, and the loop ends.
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
            unknown = name;
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

}  // namespace varna::ctl
