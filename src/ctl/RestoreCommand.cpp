// varna-ctl restore: checks the file, reads the room, then writes back what
// differs and reads it back. Nothing is written for a value the room did not
// report in this run, and nothing at all for a file that does not check.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <set>

#include "CommandSupport.h"
#include "Commands.h"
#include "CtlExit.h"
#include "auth/AdminPassword.h"
#include "db/DatabaseLock.h"
#include "db/FloorPlanStore.h"
#include "db/RoomDatabase.h"
#include "history/ChangeHistory.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "snapshot/RestorePlan.h"
#include "snapshot/RoomSession.h"
#include "snapshot/RoomText.h"

namespace varna::ctl {

namespace {

constexpr int kMaxWriteAttempts = 5;  // set lines sent per value before giving up
constexpr const char* kNotReadHint =
    "the room did not report it in time; run again, or with a longer --wait";
// After a stop signal, how long the values already sent are still read back
// (questions only, no set line) before the summary.
constexpr std::int64_t kReadBackAfterStopMs = 1500;

// Bytes that are not valid UTF-8 are replaced in the output, where the default handler would
// throw; an indent of -1 keeps the text on one line.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The separator goes in front of each key but the first, so {"a", "b"} gives "a, b" and an empty
// list gives an empty string.
std::string Joined(const std::vector<std::string>& keys) {
    std::string s;
    for (const std::string& k : keys) s += (s.empty() ? "" : ", ") + k;
    return s;
}

// What became of each value of the file that the room did not hold.
struct Outcome {
    int written = 0;
    int failed = 0;
    int unconfirmed = 0;  // sent, then interrupted before the room reported it back
    std::map<std::string, int> skippedFor;  // reason -> count
    // Summed from the reasons on each call, so the total cannot drift from the counts the summary
    // prints.
    int Skipped() const {
        int n = 0;
        for (const auto& [why, count] : skippedFor) n += count;
        return n;
    }

    void Written(const std::string& key, const Json& value) {
        std::cout << "restored: " << key << " = " << Dump(value) << "\n";
        ++written;
    }
    void Skip(const std::string& keys, const std::string& why, int count = 1) {
        std::cout << "not written: " << keys << " (" << why << ")\n";
        skippedFor[why] += count;
    }
    void NotRead(const std::string& keys, int count = 1) {
        std::cout << "not read: " << keys << " (" << kNotReadHint << ")\n";
        skippedFor["not read from the room"] += count;
    }
    void Failed(const std::string& line, int count = 1) {
        std::cout << line << "\n";
        failed += count;
    }
    void Unconfirmed(const std::string& keys, const std::string& why) {
        std::cout << "not confirmed: " << keys << " (" << why << ")\n";
        ++unconfirmed;
    }
};

// The room's entries in the change history: one per value this run sends,
// recorded before its first set line leaves (a set line sent again is the
// same change) and settled at the end as the summary reports the value.
// Guarded values carry no backup: restore makes none.
class RestoreHistory {
  public:
    RestoreHistory(ChangeHistory& history, const StoredRoom& room)
        : history_(history), roomName_(room.name), address_(protocol::FormatIpv4(room.ip)) {}

    // Before the values leave, in one batch: each key with the value sent.
    void Sending(const std::vector<std::pair<std::string, Json>>& values,
                 const RoomSession& session) {
        if (values.empty() || !history_.IsOpen()) return;
        using namespace std::chrono;
        const std::int64_t nowMs =
            duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        std::vector<ChangeEntry> entries;
        for (const auto& [key, value] : values) {
            ChangeEntry entry;
            entry.timeMs = nowMs;
            entry.roomName = roomName_;
            entry.roomAddress = address_;
            entry.what = key;
            if (Json before; session.ValueOf(key, before)) entry.before = Dump(before);
            entry.sent = Dump(value);
            entry.origin = ChangeOrigin::Restore;
            entries.push_back(std::move(entry));
        }
        if (!history_.RecordBatch(entries)) return;
        for (const ChangeEntry& entry : entries) ids_[entry.what] = entry.id;
    }
    // reported: what the room holds instead, for Different.
    void Settle(const std::string& key, ChangeOutcome outcome, const std::string& reported = {}) {
        const auto it = ids_.find(key);
        if (it == ids_.end()) return;
        history_.SetOutcome(it->second, outcome, reported);
        ids_.erase(it);
    }

  private:
    ChangeHistory& history_;
    std::string roomName_;
    std::string address_;
    std::map<std::string, std::int64_t> ids_;
};

// A write starts Open. One that is still Open when the rounds end is judged by its attempts: 0
// means its lines were never sent, more means the room did not confirm them.
struct PendingWrite {
    enum class State { Invalid = 0, Open, Done, Failed };
    Write write;
    State state = State::Open;
    int attempts = 0;
    // The log's sequence number when the lines were last queued. Only a datagram numbered above it
    // can confirm the write: with 40 here, a value reported in datagram 41 counts and one from
    // datagram 40 does not.
    std::uint64_t sentAt = 0;
    // A unit this run registers was not there to be read: its values are
    // read once it is registered, and written only where they differ.
    bool readFirst = false;
    // The sequence number at which a round first found the unit registered; 0 until then.
    std::uint64_t registeredAt = 0;
};

// Sends each write, reads its keys back and sends it again while the room
// reports another value, until every write took, ran out of attempts, the
// deadline passed or a stop signal came. After a signal the writes already
// sent are still asked for, briefly, so that values the room took are not
// reported as failed; nothing more is written.
void ApplyWrites(PollReactor& reactor, RoomSession& session, const Snapshot& file,
                 std::vector<PendingWrite>& pending, RestoreHistory& history,
                 std::int64_t deadlineMs) {
    using State = PendingWrite::State;
    auto holdsFile = [&](const PendingWrite& p, std::uint64_t since) {
        for (const std::string& key : p.write.keys) {
            Json now;
            if (!session.Log().SeenSince(key, since) || !session.ValueOf(key, now) ||
                now != file.values.at(key)) {
                return false;
            }
        }
        return true;
    };
    auto round = [&] {
        std::vector<std::string> lines;
        std::vector<std::string> queries;
        std::vector<std::pair<std::string, Json>> firstSent;
        bool open = false;
        for (PendingWrite& p : pending) {
            if (p.state != State::Open) continue;
            if (p.attempts > 0 && holdsFile(p, p.sentAt)) {
                p.state = State::Done;
                continue;
            }
            open = true;
            if (p.write.unitId != 0 && !session.Host().units.FindRegistered(p.write.unitId)) {
                queries.emplace_back(keys::kRegistered);  // wait for its registration
                continue;
            }
            if (p.readFirst) {
                if (p.registeredAt == 0) p.registeredAt = session.Log().Sequence();
                const auto left = session.Unreported(p.write.keys, p.registeredAt);
                if (!left.empty()) {
                    queries.insert(queries.end(), left.begin(), left.end());
                    continue;
                }
                p.readFirst = false;
                if (holdsFile(p, p.registeredAt)) {
                    p.state = State::Done;
                    continue;
                }
            }
            if (p.attempts == 0 || session.Unreported(p.write.keys, p.sentAt).empty()) {
                if (p.attempts == kMaxWriteAttempts) {
                    p.state = State::Failed;
                    continue;
                }
                if (p.attempts == 0) {
                    for (const std::string& key : p.write.keys)
                        firstSent.emplace_back(key, file.values.at(key));
                }
                ++p.attempts;
                p.sentAt = session.Log().Sequence();
                lines.insert(lines.end(), p.write.lines.begin(), p.write.lines.end());
            } else {
                for (const std::string& key : session.Unreported(p.write.keys, p.sentAt)) {
                    queries.push_back(key);
                }
            }
        }
        history.Sending(firstSent, session);
        session.SendLines(lines);
        session.Request(queries);
        return !open;
    };
    // Marks the writes the room now reports back; true when none is left open.
    auto settle = [&] {
        bool allSettled = true;
        for (PendingWrite& p : pending) {
            if (p.state != State::Open || p.attempts == 0) continue;
            if (holdsFile(p, p.sentAt)) {
                p.state = State::Done;
            } else {
                allSettled = false;
            }
        }
        return allSettled;
    };
    RunRounds(reactor, round, deadlineMs);
    if (settle() || !StopRequested()) return;
    RunRoundsAfterStop(
        reactor,
        [&] {
            if (settle()) return true;
            std::vector<std::string> queries;
            for (const PendingWrite& p : pending) {
                if (p.state != State::Open || p.attempts == 0) continue;
                queries.insert(queries.end(), p.write.keys.begin(), p.write.keys.end());
            }
            session.Request(queries);
            return false;
        },
        reactor.NowMs() + kReadBackAfterStopMs);
    settle();
}

void ReportWrites(const std::vector<PendingWrite>& pending, RoomSession& session,
                  const Snapshot& file, Outcome& outcome, RestoreHistory& history) {
    using State = PendingWrite::State;
    for (const PendingWrite& p : pending) {
        for (const std::string& key : p.write.keys) {
            Json value;
            const bool have = session.ValueOf(key, value);
            if (p.state == State::Done) {
                outcome.Written(key, value);
                history.Settle(key, ChangeOutcome::Confirmed);
            } else if (p.attempts == 0) {
                outcome.Skip(key, StopRequested() ? "interrupted before it was sent"
                                                  : "its unit never appeared registered");
            } else if (p.state == State::Open && StopRequested()) {
                history.Settle(key, ChangeOutcome::NotConfirmed);
                outcome.Unconfirmed(key,
                                    "sent, interrupted before the room reported it back; "
                                    "room " +
                                        (have ? Dump(value) : std::string("did not report it")) +
                                        ", file " + Dump(file.values.at(key)));
            } else {
                if (have) {
                    history.Settle(key, ChangeOutcome::Different, Dump(value));
                } else {
                    history.Settle(key, ChangeOutcome::NotConfirmed);
                }
                outcome.Failed("did not take: " + key + " (room " +
                               (have ? Dump(value) : std::string("did not report it")) + ", file " +
                               Dump(file.values.at(key)) + ")");
            }
        }
    }
}

// Who the room is: its MAC and both IDs, as last reported.
struct Identity {
    // The IP address is left out, since that is what a move changes. The defaulted comparison
    // requires all three to match.
    Json mac, hostId, unitId;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const RoomSession& session) {
    Identity id;
    session.ValueOf(std::string(keys::kMac), id.mac);
    session.ValueOf(std::string(keys::kHostId), id.hostId);
    session.ValueOf(std::string(keys::kUnitId), id.unitId);
    return id;
}

std::string Describe(const Identity& id) {
    return "MAC " + Dump(id.mac) + ", host ID " + Dump(id.hostId) + ", unit ID " + Dump(id.unitId);
}

// An address text as the tool reads it, in the form without leading zeros;
// text that is no address stays as it is.
std::string Canonical(const std::string& text) {
    protocol::Ipv4 address = 0;
    return protocol::ParseExactDecimalIpv4(text, address) ? protocol::FormatIpv4(address) : text;
}

// Sends the move, follows the room to its new address and checks that the
// device answering there is the one that was told to move.
void MoveRoom(PollReactor& reactor, RoomSession& session, const CtlOptions& o,
              const std::string& mask, const std::string& gate, const std::string& mac,
              const std::string& newIp, Outcome& outcome, RestoreHistory& history) {
    // The file's addresses were checked as plain decimals ("010" is ten); the
    // line carries them as the tool read them, so the device cannot take a
    // leading zero for octal and move somewhere else than where it is followed.
    protocol::Ipv4 address = 0;
    protocol::ParseExactDecimalIpv4(newIp, address);
    Identity expected = IdentityOf(session);
    expected.mac = EncodeRoomText(mac);  // the move line sets it too
    const std::string ipKey(keys::kIp);
    history.Sending({{ipKey, newIp}}, session);
    session.SendLines({protocol::cmd::SetNetwork(Canonical(mask), Canonical(gate), mac,
                                                 protocol::FormatIpv4(address))});
    session.Reconnect(address);
    const std::uint64_t since = session.Log().Sequence();
    const std::vector<std::string> who = {std::string(keys::kIp), std::string(keys::kMac),
                                          std::string(keys::kHostId), std::string(keys::kUnitId)};
    const bool answered = RunRounds(
        reactor,
        [&] {
            if (!session.Host().Synced()) return false;
            const auto left = session.Unreported(who, since);
            session.Request(left);
            return left.empty();
        },
        reactor.NowMs() + WaitMs(o));
    if (!answered && StopRequested()) {
        // The move went out; whether the room took it is not known.
        history.Settle(ipKey, ChangeOutcome::NotConfirmed);
        outcome.Unconfirmed(std::string(keys::kIp),
                            "sent, interrupted before the room answered at " + newIp);
        return;
    }
    if (!answered) {
        history.Settle(ipKey, ChangeOutcome::NotConfirmed);
        outcome.Failed(std::string("did not take: ") + std::string(keys::kIp) +
                       " (no answer from " + newIp + ")");
        return;
    }
    const Identity found = IdentityOf(session);
    if (!(found == expected)) {
        // Another device's address is not this room's value: not confirmed.
        history.Settle(ipKey, ChangeOutcome::NotConfirmed);
        outcome.Failed(std::string("did not take: ") + std::string(keys::kIp) +
                       " (a different device answers at " + newIp + ": " + Describe(found) +
                       "; expected " + Describe(expected) + ")");
        return;
    }
    outcome.Written(std::string(keys::kIp), newIp);
    history.Settle(ipKey, ChangeOutcome::Confirmed);
    // The database is the window's to save; it still lists the old address.
    std::cerr << "varna-ctl: the room now answers at " << newIp
              << "; change its address in the window's room list\n";
}

// The placed units the file holds, by ID; false with the reason when a unit
// lacks a field.
bool FileSeatPlan(const Snapshot& file, const std::vector<StoredUnit>& stored,
                  std::map<int, StoredUnit>& out, std::string& error) {
    std::map<int, std::map<std::string, Json>> fields;
    for (const auto& [key, value] : file.values) {
        KeyParts p;
        if (SplitKey(key, p) && p.kind == KeyParts::Kind::Placed) fields[p.a][p.field] = value;
    }
    for (const auto& [id, f] : fields) {
        StoredUnit unit;
        unit.id = id;
        if (!f.count("name") || !f.count("x") || !f.count("y")) {
            error = "unit " + std::to_string(id) + " lacks its name or position";
            return false;
        }
        unit.name = gbk::FromUtf8(f.at("name").get<std::string>());
        unit.x = f.at("x").get<int>();
        unit.y = f.at("y").get<int>();
        if (f.count("type")) {
            unit.type = f.at("type").get<int>();
        } else {
            // Files of the first format kept no type: the stored one stays.
            const auto same = std::find_if(stored.begin(), stored.end(),
                                           [id = id](const StoredUnit& s) { return s.id == id; });
            if (same == stored.end()) {
                error = "unit " + std::to_string(id) + " has no type in this file";
                return false;
            }
            unit.type = same->type;
        }
        out[id] = unit;
    }
    return true;
}

// Makes the room's placed units in the database those of the file: units the
// database keeps keep their place in the list, new ones follow by ID.
void RestoreSeatPlan(const CtlOptions& o, const StoredRoom& room, const Snapshot& file,
                     Outcome& outcome) {
    std::vector<StoredRoom> rooms;
    int code = 0;
    if (!LoadRooms(o, rooms, code)) {
        outcome.Failed("cannot write: the seat plan (the database cannot be read)");
        return;
    }
    const auto target = std::find_if(rooms.begin(), rooms.end(),
                                     [&](const StoredRoom& r) { return r.ip == room.ip; });
    if (target == rooms.end()) {
        outcome.Failed("cannot write: the seat plan (the room left the database)");
        return;
    }
    std::map<int, StoredUnit> wanted;
    std::string error;
    if (!FileSeatPlan(file, target->units, wanted, error)) {
        outcome.Failed("cannot write: the seat plan (" + error + ")");
        return;
    }
    std::vector<StoredUnit> units;
    for (const StoredUnit& unit : target->units) {
        if (const auto it = wanted.find(unit.id); it != wanted.end()) {
            units.push_back(it->second);
            wanted.erase(it);
        }
    }
    for (const auto& [id, unit] : wanted) units.push_back(unit);
    if (units == target->units) return;
    const std::size_t before = target->units.size();
    target->units = units;
    StderrSink sink;
    RoomDatabase db(sink, o.databasePath);
    std::string reason;
    if (!db.Save(rooms, nullptr, &reason)) {
        outcome.Failed("cannot write: the seat plan (" + reason + ")");
        return;
    }
    std::cout << "restored: the seat plan, " << units.size() << " placed unit(s) (" << before
              << " before) in " << o.databasePath << "\n";
    ++outcome.written;
}

// The room's floor plan as the file has it: a file without the field
// (older ones) leaves the stored picture alone; null clears it.
void RestoreFloorPlan(const CtlOptions& o, const StoredRoom& room, const Snapshot& file,
                      Outcome& outcome) {
    if (file.floorPlanState == Snapshot::FloorPlan::Absent) return;
    const std::string wanted =
        file.floorPlanState == Snapshot::FloorPlan::Picture ? file.floorPlan : std::string();
    FloorPlanStore store(o.databasePath);
    std::string stored;
    bool found = false;
    std::string reason;
    if (!store.Read(room.ip, stored, found, reason)) {
        outcome.Failed("cannot write: the floor plan (" + reason + ")");
        return;
    }
    if (stored == wanted && found == !wanted.empty()) return;
    if (o.dryRun) {
        std::cout << "would write the floor plan to " << o.databasePath << "\n";
        return;
    }
    if (!store.Put(room.ip, wanted, reason)) {
        outcome.Failed("cannot write: the floor plan (" + reason + ")");
        return;
    }
    std::cout << "restored: the floor plan, " << wanted.size() << " bytes, in " << o.databasePath
              << "\n";
    ++outcome.written;
}

bool IsSeatPlanKey(const std::string& key) {
    return GroupOf(key) == ValueGroup::Database;
}

}  // namespace

int RunRestore(const CtlOptions& o) {
    InstallStopHandler();
    Snapshot file;
    std::string error;
    if (!ReadCheckedSnapshot(o.file, file, error)) return Fail(kExitBadFile, error);
    Inclusions include;
    std::string unknown;
    if (!ParseInclusions(o.include, include, unknown)) {
        return Fail(kExitUsage,
                    "--include takes network, ids and seatplan, not \"" + unknown + "\"");
    }
    StoredRoom room;
    int code = kExitOk;
    if (!FindRoom(o, room, code)) return code;
    // The window saves the database over at close: while it runs, a seat
    // plan written here would be lost.
    DatabaseLock databaseLock(o.databasePath);
    if (include.seatplan && !o.dryRun && !databaseLock.TryHold()) {
        return Fail(kExitDatabaseHeld, "a window holds " + o.databasePath +
                                           " and saves it at close; close it to restore the seat "
                                           "plan; nothing was sent");
    }
    if ((include.network || include.ids) && !o.dryRun) {
        AdminPassword password(PasswordPath(o.databasePath));
        password.Load();
        std::string typed;
        if (!AskPassword(typed) || !password.Matches(typed)) {
            return Fail(kExitRefused, "wrong administrator password; nothing was sent");
        }
    }
    PollReactor reactor;
    StderrSink sink;
    RoomRegistry rooms(reactor, sink, nullptr);
    const auto session = OpenRoom(o, rooms, reactor, code);
    if (!session) return code;
    if (StopRequested()) {
        return Fail(kExitInterrupted, "interrupted while reading the room; nothing was written");
    }

    const Snapshot now = session->TakeSnapshot(UtcTimestamp());
    // Values the room did not report in this run are neither compared nor
    // written; without the registration list no unit's values are known.
    std::set<std::string> unread = now.missing;
    const bool unitsKnown = !unread.count(std::string(keys::kRegistered));
    auto isUnread = [&](const std::string& key) {
        if (unread.count(key)) return true;
        KeyParts p;
        return !unitsKnown && SplitKey(key, p) && p.kind == KeyParts::Kind::Unit;
    };
    std::vector<Difference> differences;
    std::vector<std::string> notRead;
    for (Difference& d : Compare(now, file)) {
        if (d.inFile && isUnread(d.key)) {
            notRead.push_back(d.key);
        } else {
            differences.push_back(std::move(d));
        }
    }
    const TargetLookup target = [&](const std::string& key, Json& out) {
        if (isUnread(key)) return false;
        if (const auto it = file.values.find(key); it != file.values.end()) {
            out = it->second;
            return true;
        }
        return session->ValueOf(key, out);
    };

    Outcome outcome;
    for (const std::string& key : notRead) outcome.NotRead(key);
    std::vector<PendingWrite> pending;
    std::vector<Difference> planned;
    int seatPlanKeys = 0;
    for (const Difference& d : differences) {
        if (IsSeatPlanKey(d.key) && include.seatplan) {
            ++seatPlanKeys;
        } else {
            planned.push_back(d);
        }
    }
    const std::set<int> registeredAtRead = [&] {
        std::set<int> ids;
        for (const auto& [text, unit] : session->Host().units.RegisteredUnits()) {
            ids.insert(unit->info.id);
        }
        return ids;
    }();
    for (Write& w : PlanWrites(planned, target)) {
        const std::string names = Joined(w.keys);
        const int count = static_cast<int>(w.keys.size());
        if (w.group == ValueGroup::ReadOnly) {
            std::cout << "unchanged: " << names << " (the room's own, never written)\n";
        } else if (!include.Allows(w.group)) {
            outcome.Skip(names, std::string("needs --include ") + InclusionFor(w.group), count);
        } else if (!w.unknown.empty()) {
            outcome.NotRead(names + " (written together with " + Joined(w.unknown) + ")", count);
        } else if (!w.whyNot.empty()) {
            outcome.Failed("cannot write: " + names + " (" + w.whyNot + ")", count);
        } else if (o.dryRun) {
            for (const std::string& line : w.lines) {
                std::cout << "would send: " << Escaped(line) << "\n";
            }
        } else {
            PendingWrite p{std::move(w)};
            p.readFirst = p.write.unitId != 0 && !registeredAtRead.count(p.write.unitId);
            pending.push_back(std::move(p));
        }
    }
    // Moving the room to the file's address comes last: after it the link
    // must follow the room.
    const std::string ipKey(keys::kIp);
    Json fileIp, roomIp;
    const bool ipDiffers = file.values.count(ipKey) && session->ValueOf(ipKey, roomIp) &&
                           roomIp != file.values.at(ipKey);
    bool move = false;
    std::string mask, gate, mac;
    if (ipDiffers && !include.network) {
        outcome.Skip(ipKey, "needs --include network");
    } else if (ipDiffers) {
        fileIp = file.values.at(ipKey);
        const auto textOf = [&](std::string_view key, std::string& out) {
            Json v;
            if (!target(std::string(key), v) || !v.is_string()) return false;
            out = v.get<std::string>();
            return true;
        };
        const bool known =
            textOf(keys::kMask, mask) && textOf(keys::kGate, gate) && textOf(keys::kMac, mac);
        protocol::Ipv4 address = 0, maskBits = 0;
        std::string why;
        if (!known) {
            outcome.NotRead(ipKey + " (moved together with the mask, gateway and MAC)");
        } else if (!protocol::ParseExactDecimalIpv4(fileIp.get<std::string>(), address) ||
                   !protocol::ParseExactDecimalIpv4(mask, maskBits) ||
                   !protocol::IsDeviceAddress(address, maskBits, why)) {
            outcome.Failed("cannot write: " + ipKey + " (" + fileIp.get<std::string>() + ": " +
                           (why.empty() ? "not an address" : why) + ")");
        } else {
            move = true;
        }
    }
    if (o.dryRun) {
        if (move) std::cout << "would move the room to " << fileIp.get<std::string>() << "\n";
        if (seatPlanKeys > 0)
            std::cout << "would write the seat plan to " << o.databasePath << "\n";
        if (include.seatplan) RestoreFloorPlan(o, room, file, outcome);
        std::cout << "dry run: nothing was sent\n";
        return kExitOk;
    }
    // Opened only now: a dry run and a restore that stops before writing
    // record nothing, and so say nothing about the history.
    ChangeHistory historyFile;
    if ((!pending.empty() || move) && !StopRequested()) OpenHistory(o, historyFile);
    RestoreHistory history(historyFile, room);
    if (!pending.empty() && !StopRequested()) {
        ApplyWrites(reactor, *session, file, pending, history, reactor.NowMs() + WaitMs(o));
    }
    ReportWrites(pending, *session, file, outcome, history);
    if (move && !StopRequested()) {
        MoveRoom(reactor, *session, o, mask, gate, mac, fileIp.get<std::string>(), outcome,
                 history);
    } else if (move) {
        outcome.Skip(ipKey, "interrupted before it was sent");
    }
    if (seatPlanKeys > 0 && !StopRequested()) {
        RestoreSeatPlan(o, room, file, outcome);
    } else if (seatPlanKeys > 0) {
        outcome.Skip("the seat plan", "interrupted before it was written");
    }
    if (include.seatplan && !StopRequested()) RestoreFloorPlan(o, room, file, outcome);

    if (outcome.written == 0 && outcome.failed == 0 && outcome.unconfirmed == 0 &&
        outcome.Skipped() == 0 && !StopRequested()) {
        std::cout << "nothing to write: the room holds the file's values\n";
        return kExitOk;
    }
    std::cout << "summary: " << outcome.written << " written, " << outcome.Skipped()
              << " not written";
    for (const auto& [why, count] : outcome.skippedFor)
        std::cout << " (" << count << " " << why << ")";
    std::cout << ", " << outcome.failed << " failed";
    if (outcome.unconfirmed > 0) std::cout << ", " << outcome.unconfirmed << " not confirmed";
    std::cout << "\n";
    if (StopRequested()) return Fail(kExitInterrupted, "interrupted; nothing more was sent");
    if (outcome.failed > 0) {
        return Fail(kExitDifferent, std::to_string(outcome.failed) + " value(s) did not take");
    }
    if (outcome.Skipped() > 0) {
        return Fail(kExitSkipped,
                    std::to_string(outcome.Skipped()) + " value(s) differ and were not written");
    }
    return kExitOk;
}

}  // namespace varna::ctl
