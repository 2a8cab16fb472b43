/*
 * Follows each change from the moment it is sent to a verdict in the history. Sending parses the
 * outgoing text, records it as a batch and queues the entries that await an answer. Received adds
 * incoming datagrams to the room's log and must run before ReportsHandled, which compares that log
 * with the queue; a timer settles what is still open at its deadline. LinesFor goes the other way
 * and turns a recorded batch into lines to send. State is keyed by the room's address in memory,
 * so Forget must be called before a room is destroyed.
 */
#include "history/ChangeTracker.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include <nlohmann/json.hpp>

#include "db/StoredRoom.h"
#include "link/CHost.h"
#include "platform/Reactor.h"
#include "protocol/Ipv4.h"
#include "snapshot/ValueCatalog.h"
#include "snapshot/ValueCheck.h"
#include "snapshot/WrittenValues.h"

namespace varna {

namespace {

using Json = nlohmann::json;

constexpr int kCheckTimer = 1;

// Acts that write no catalogue value but cannot be taken back by a keystroke.
struct GuardedAct {
    std::string_view prefix;
    std::string_view what;
};
// Matched by prefix, and the rest of the line becomes the argument: "unit-s-wrid-5" is recorded as
// ids.writeUnitIds with "5".
constexpr GuardedAct kGuardedActs[] = {
    {"sys-s-default", "room.factoryReset"},
    {"net-s-default", "network.restoreDefaults"},
    {"unit-s-wrid-", "ids.writeUnitIds"},
    {"sys-s-manid-", "ids.manualMode"},
};

// A last line without a line end is still examined. The names returned point into the constant
// table and outlive the text; the arguments are copies.
std::vector<std::pair<std::string_view, std::string>> GuardedActsIn(std::string_view text) {
    constexpr std::string_view kEnd = "\r\n";
    std::vector<std::pair<std::string_view, std::string>> acts;
    while (!text.empty()) {
        const std::size_t end = text.find(kEnd);
        const std::string_view line = text.substr(0, end);
        for (const GuardedAct& act : kGuardedActs) {
            if (line.substr(0, act.prefix.size()) == act.prefix)
                acts.emplace_back(act.what, std::string(line.substr(act.prefix.size())));
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + kEnd.size());
    }
    return acts;
}

std::vector<int> RegisteredIds(const CHost& room) {
    std::vector<int> ids;
    for (const auto& [text, unit] : room.units.RegisteredUnits()) ids.push_back(unit->info.id);
    return ids;
}

bool Guarded(const std::string& key) {
    const ctl::ValueGroup group = ctl::GroupOf(key);
    return group == ctl::ValueGroup::Network || group == ctl::ValueGroup::Ids;
}

std::int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Two clocks are in use: wallMs_ stamps the entries, while deadlines are counted on the reactor's
// NowMs. Values of one must not be compared with the other.
ChangeTracker::ChangeTracker(ChangeHistory& history, Reactor& reactor, WallClock wallMs)
    : history_(history), reactor_(reactor), wallMs_(wallMs ? std::move(wallMs) : SystemMs) {}

ChangeTracker::~ChangeTracker() {
    // The timer's callback holds this object's address, so it must not fire after destruction.
    reactor_.StopTimers(this);
}

void ChangeTracker::Received(const CHost& room, std::string_view datagram) {
    rooms_[&room].log.Record(datagram);
}

void ChangeTracker::Forget(const CHost& room) {
    rooms_.erase(&room);
    // Pending entries hold the bare room pointer; one left behind could be matched to a new room
    // created at the same address.
    std::erase_if(pending_, [&](const Pending& p) { return p.room == &room; });
}

bool ChangeTracker::Known(const CHost& room, const std::string& key) const {
    const auto it = rooms_.find(&room);
    return it != rooms_.end() && it->second.log.Seen(key);
}

// On failure jsonText is left as it was. Sending relies on this: the before field of a value that
// was never reported stays empty.
bool ChangeTracker::Read(const CHost& room, const std::string& key, std::string& jsonText) const {
    const auto it = rooms_.find(&room);
    ctl::KeyParts parts;
    if (it == rooms_.end() || !it->second.log.Seen(key) || !ctl::SplitKey(key, parts)) return false;
    // The list of stored units is left empty, so the value comes from the room and its log alone.
    const std::vector<StoredUnit> placed;
    const ctl::ValueSources from{room, it->second.log, placed};
    Json value;
    if (!ctl::ReadValue(parts, from, value)) return false;
    jsonText = value.dump();
    return true;
}

// Must run before the text leaves, while the log still holds the old values that become the before
// fields.
std::int64_t ChangeTracker::Sending(const CHost& room, std::string_view text, ChangeOrigin origin,
                                    std::int64_t takesBack) {
    const auto written = ctl::WrittenValues(text, RegisteredIds(room));
    const auto acts = GuardedActsIn(text);
    if (written.empty() && acts.empty()) return 0;

    Room& state = rooms_[&room];
    ChangeEntry base;
    base.timeMs = wallMs_();
    base.roomName = room.name;
    base.roomAddress = protocol::FormatIpv4(room.ip);
    base.origin = origin;
    base.takesBack = takesBack;
    std::vector<ChangeEntry> entries;
    for (const ctl::WrittenValue& value : written) {
        ChangeEntry entry = base;
        entry.what = value.key;
        Read(room, value.key, entry.before);
        entry.sent = value.value.dump();
        if (Guarded(value.key)) entry.backupFile = state.backup;
        entries.push_back(std::move(entry));
    }
    for (const auto& [what, argument] : acts) {
        ChangeEntry entry = base;
        entry.what = what;
        // Stored as a JSON string, so an act without an argument is recorded as a pair of quotes,
        // not as an empty field.
        entry.sent = Json(argument).dump();
        entry.backupFile = state.backup;
        // No report will carry a value for an act, so it is final at once and the loop below
        // leaves it out of the queue.
        entry.outcome = ChangeOutcome::Sent;
        entries.push_back(std::move(entry));
    }
    // Without stored rows there are no ids to settle, so nothing is queued.
    if (!history_.RecordBatch(entries)) return 0;

    const std::int64_t deadline = reactor_.NowMs() + kSettleAfterMs;
    for (const ChangeEntry& entry : entries) {
        if (entry.outcome != ChangeOutcome::Pending) continue;
        // The log's current sequence is kept so that a report received before the change cannot
        // confirm it. At a NowMs of 10,000 the deadline is 16,500.
        pending_.push_back(
            {entry.id, &room, entry.what, entry.sent, {}, state.log.Sequence(), deadline});
    }
    StartChecking();
    return entries.front().batch;
}

bool ChangeTracker::Changes(std::string_view text) {
    return !ctl::WrittenValues(text).empty() || !GuardedActsIn(text).empty();
}

// Must come before Sending, which copies the path into the guarded entries it records.
void ChangeTracker::BackupMade(const CHost& room, const std::string& path) {
    rooms_[&room].backup = path;
}

// Never queued, as no room will answer; the returned batch is the entry's own id.
std::int64_t ChangeTracker::Action(const std::string& roomName, const std::string& roomAddress,
                                   const std::string& what, const std::string& before,
                                   const std::string& after, ChangeOrigin origin,
                                   std::int64_t takesBack) {
    ChangeEntry entry;
    entry.timeMs = wallMs_();
    entry.roomName = roomName;
    entry.roomAddress = roomAddress;
    entry.what = what;
    entry.before = before;
    entry.sent = after;
    entry.origin = origin;
    entry.takesBack = takesBack;
    entry.outcome = ChangeOutcome::Sent;
    std::vector<ChangeEntry> one = {entry};
    return history_.RecordBatch(one) ? one.front().batch : 0;
}

void ChangeTracker::ReportsHandled(const CHost& room) {
    const auto it = rooms_.find(&room);
    if (it == rooms_.end()) return;
    std::erase_if(pending_, [&](Pending& p) {
        if (p.room != &room || !it->second.log.SeenSince(p.key, p.sequence)) return false;
        std::string now;
        if (!Read(room, p.key, now)) return false;
        // Moving the mark forward keeps a later call from judging the same report twice.
        p.sequence = it->second.log.Sequence();
        // Both sides are JSON texts from dump, so this compares spelling: 1 and 1.0 would count as
        // different.
        if (now == p.sent) {
            history_.SetOutcome(p.id, ChangeOutcome::Confirmed, {});
            return true;
        }
        // A report already on its way when the change left may still be
        // followed by the new value: wait for the deadline before saying so.
        p.reported = now;
        return false;
    });
}

// One timer serves all rooms. It runs every 500 ms, so a verdict normally falls between 6.5 and
// about 7 seconds after sending.
void ChangeTracker::StartChecking() {
    if (pending_.empty() || reactor_.IsTimerRunning(this, kCheckTimer)) return;
    reactor_.StartTimer(this, kCheckTimer, kCheckEveryMs, [this] { Settle(reactor_.NowMs()); });
}

void ChangeTracker::SettleAll() {
    // No deadline lies beyond the largest value, so the whole queue is settled.
    Settle(std::numeric_limits<std::int64_t>::max());
}

void ChangeTracker::Settle(std::int64_t nowMs) {
    std::erase_if(pending_, [&](const Pending& p) {
        if (nowMs < p.deadlineMs) return false;
        if (p.reported.empty()) {
            history_.SetOutcome(p.id, ChangeOutcome::NotConfirmed, {});
        } else {
            history_.SetOutcome(p.id, ChangeOutcome::Different, p.reported);
        }
        return true;
    });
    // The next Sending that queues an entry starts it again.
    if (pending_.empty()) reactor_.StopTimer(this, kCheckTimer);
}

// The table is searched as well, so that an act recorded without a backup still counts as guarded.
bool ChangeTracker::IsGuarded(const ChangeEntry& entry) {
    if (!entry.backupFile.empty() || Guarded(entry.what)) return true;
    return std::any_of(std::begin(kGuardedActs), std::end(kGuardedActs),
                       [&](const GuardedAct& act) { return entry.what == act.what; });
}

// Works in two passes: the first checks the whole batch and collects the wanted values, the second
// asks each key's setter for its lines. A refusal in the second pass can leave lines partly
// filled, so they may be used only when this returns true.
bool ChangeTracker::LinesFor(const CHost& room, const std::vector<ChangeEntry>& batch, bool back,
                             std::string& lines, std::string& whyNot) const {
    lines.clear();
    std::map<std::string, Json> values;  // what the batch's keys are to become
    for (const ChangeEntry& entry : batch) {
        if (!entry.backupFile.empty() || Guarded(entry.what) ||
            ctl::GroupOf(entry.what) == ctl::ValueGroup::Invalid) {
            whyNot = entry.backupFile.empty()
                         ? entry.what + " is not taken back from here"
                         : entry.what + " is taken back from its backup " + entry.backupFile;
            return false;
        }
        const std::string& text = back ? entry.before : entry.sent;
        if (text.empty()) {
            whyNot = entry.what + " was not read before it was changed";
            return false;
        }
        // Parsing without exceptions gives a discarded value for bad text; the reason is then
        // still empty and the general wording is used.
        const Json value = Json::parse(text, nullptr, false);
        std::string reason;
        if (value.is_discarded() || !ctl::CheckValue(entry.what, value, reason)) {
            whyNot = entry.what + ": " + (reason.empty() ? "unreadable value" : reason);
            return false;
        }
        // If a key occurs twice in the batch, the later entry wins.
        values[entry.what] = value;
    }
    // Gives a setter the other values its line has to carry: first those this batch will set, then
    // what the room last reported. If only one of a zone's gains is in the batch, the rest keep
    // their current values.
    const auto target = [&](const std::string& key, Json& out) {
        if (const auto it = values.find(key); it != values.end()) {
            out = it->second;
            return true;
        }
        std::string now;
        if (!Read(room, key, now)) return false;
        out = Json::parse(now, nullptr, false);
        return !out.is_discarded();
    };
    std::vector<std::string> writesDone;
    // The map is sorted, so lines come out in key order, not in the order the entries were
    // recorded.
    for (const auto& [key, value] : values) {
        ctl::KeyParts parts;
        if (!ctl::SplitKey(key, parts) || parts.row->set == nullptr) {
            whyNot = key + " cannot be written";
            return false;
        }
        // Keys written by one line (a zone's four gains) are written once.
        const std::string write = ctl::WriteNameOf(parts);
        if (std::find(writesDone.begin(), writesDone.end(), write) != writesDone.end()) continue;
        writesDone.push_back(write);
        std::string nowText;
        Json now;
        const bool haveNow = Read(room, key, nowText);
        // Plain parsing is enough here, as Read produced the text with dump.
        if (haveNow) now = Json::parse(nowText);
        // A null pointer tells the setter that the current value is unknown.
        const ctl::SetInput in{value, haveNow ? &now : nullptr, target};
        std::vector<std::string> keyLines;
        if (!parts.row->set(in, parts.a, parts.b, keyLines, whyNot)) {
            whyNot = key + ": " + whyNot;
            return false;
        }
        for (const std::string& line : keyLines) lines += line;
    }
    return true;
}

}  // namespace varna
