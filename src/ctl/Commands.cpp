/*
 * Runs six varna-ctl commands, each as one pass that returns an exit code for main to hand on. A
 * command first installs the stop handler, then reads its rooms or file, so bad input ends it
 * before a room is contacted, and only then builds a reactor with a link, session or backup on
 * top. Nothing arrives until the reactor runs: callbacks fill locals of the command, and the code
 * after the wait reads them. Results go to standard output and notices to standard error, so
 * output can be piped. Reactor and sink are declared before what uses them and so are destroyed
 * after it.
 */
#include "Commands.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <unordered_map>

#include "CommandSupport.h"
#include "CtlExit.h"
#include "history/ChangeHistory.h"
#include "history/ChangeTracker.h"
#include "link/LinkBudget.h"
#include "platform/Gbk.h"
#include "platform/PollReactor.h"
#include "protocol/Commands.h"
#include "protocol/Lines.h"
#include "registry/RoomRegistry.h"
#include "snapshot/BackupTaker.h"
#include "snapshot/RestorePlan.h"
#include "snapshot/RoomSession.h"

namespace varna::ctl {

namespace {

// The device mode value that makes a room report under its host id; with another mode, or none
// reported, status takes the unit id.
constexpr int kManagementMode = 1;
// status --json; docs/json-formats.md describes every field.
constexpr const char* kStatusFormatName = "varna-status";
constexpr int kStatusFormatVersion = 1;

// Local time of day for a trace line. Seconds and milliseconds come from one reading of the clock,
// so they cannot belong to different moments; a count of 5042 ms since the epoch ends in ".042".
std::string ClockTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, ms);
    return text;
}

// This name hides the type varna::Endpoint in the rest of the file, so later uses of the type are
// qualified.
std::string Endpoint(const varna::Endpoint& e) {
    return protocol::FormatIpv4(e.address) + ":" + std::to_string(e.port);
}

// Asks on the terminal without echo; from a pipe, reads one line.
// Pads UTF-8 text to a column width; CJK characters take two columns.
std::string Padded(const std::string& text, std::size_t width) {
    // printf pads by bytes, which would misalign names outside ASCII. The lead byte gives the
    // length of each sequence and its continuation bytes are skipped: "AB" and one three-byte
    // character are 5 bytes but 4 columns, so a width of 20 adds 16 spaces.
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        columns += length >= 3 ? 2 : 1;  // three-byte sequences here are CJK
        i += length;
    }
    // Text wider than the column is returned whole; without the test the unsigned subtraction
    // would wrap to a huge count.
    return text + std::string(columns < width ? width - columns : 0, ' ');
}

}  // namespace

// Prints one row per stored room, answered or not. Rows are kept apart from sessions because
// several rows can lead to the same host.
int RunStatus(const CtlOptions& o) {
    InstallStopHandler();
    std::vector<StoredRoom> rooms;
    int code = kExitOk;
    if (!LoadRooms(o, rooms, code)) return code;
    // One descriptor per room: the usual soft limit would leave rooms unlinked.
    LinkBudget::RaiseOpenFileLimit();
    PollReactor reactor;
    StderrSink sink;
    RoomRegistry registry(reactor, sink, nullptr);
    // Linked in file order; rows sharing an address share the room's link.
    registry.AddBatch(rooms, RoomSession::kNoIcons);
    std::vector<std::unique_ptr<RoomSession>> sessions;  // one per room, in file order
    std::vector<std::size_t> sessionOfRow;
    std::unordered_map<int, std::size_t> sessionOfIndex;
    for (const StoredRoom& room : rooms) {
        const int index = registry.Find(protocol::FormatIpv4(room.ip));
        // The next free slot is offered as the session's number and kept only if the host is new,
        // in which case the push_back fills that slot. Rows with addresses A, B, A give two
        // sessions and sessionOfRow 0, 1, 0.
        const auto [at, isNew] = sessionOfIndex.emplace(index, sessions.size());
        if (isNew) sessions.push_back(std::make_unique<RoomSession>(registry.HostAt(index), room));
        sessionOfRow.push_back(at->second);
    }
    // Only what the table shows is waited for, not everything a room can report.
    const std::vector<std::string> wanted = {
        std::string(keys::kVersion), std::string(keys::kDevMode), std::string(keys::kHostId),
        std::string(keys::kUnitId), std::string(keys::kRegistered)};
    RunRounds(
        reactor,
        [&] {
            // The loop goes on past an incomplete session so that every room is asked in the same
            // round. The result of RunRounds is not needed: a room still silent when the wait ends
            // is listed with what it has.
            bool all = true;
            for (auto& s : sessions) {
                const std::vector<std::string> left = s->Unreported(wanted, 0);
                if (left.empty()) continue;
                all = false;
                if (s->Host().Synced()) {
                    s->Request(left);
                } else {
                    s->Host().Send(protocol::cmd::Ack());  // sooner than the host's own timer
                }
            }
            return all;
        },
        reactor.NowMs() + WaitMs(o));

    Json list = Json::array();
    bool anyOffline = false;
    for (std::size_t row = 0; row < rooms.size(); ++row) {
        const StoredRoom& room = rooms[row];
        const RoomSession& s = *sessions[sessionOfRow[row]];
        // A value that was not reported becomes null, which stays null in the JSON and prints as
        // "-" in the table.
        auto value = [&](std::string_view key) {
            Json v;
            return s.ValueOf(std::string(key), v) ? v : Json();
        };
        const Json mode = value(keys::kDevMode);
        // The type is tested before get, which throws on a value that is not a number.
        const bool management = mode.is_number_integer() && mode.get<int>() == kManagementMode;
        Json entry;
        entry["name"] = gbk::ToUtf8(room.name);
        entry["address"] = protocol::FormatIpv4(room.ip);
        entry["online"] = s.Host().Synced();
        anyOffline = anyOffline || !s.Host().Synced();
        entry["version"] = value(keys::kVersion);
        entry["deviceId"] = value(management ? keys::kHostId : keys::kUnitId);
        entry["mode"] = mode.is_null() ? Json() : Json(management ? "management" : "unit");
        entry["modeNumber"] = mode;
        const Json registered = value(keys::kRegistered);
        // Null means the list was not reported, which differs from a reported empty list, counted
        // as 0.
        entry["registered"] = registered.is_array() ? Json(registered.size()) : Json();
        // Counted from the stored room, so it is known for offline rooms too.
        entry["placed"] = room.units.size();
        list.push_back(entry);
    }
    const int exitCode = o.failOffline && anyOffline ? kExitOffline : kExitOk;
    if (o.json) {
        Json document;
        document["format"] = kStatusFormatName;
        document["version"] = kStatusFormatVersion;
        document["database"] = o.databasePath;
        document["rooms"] = list;
        // Invalid UTF-8 in a string would make a strict dump throw; here the bad bytes are
        // replaced and the document is still printed.
        std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        return exitCode;
    }
    auto text = [](const Json& v) {
        if (v.is_null()) return std::string("-");
        return v.is_string() ? v.get<std::string>() : v.dump();
    };
    std::printf("%s %-15s %-7s %-16s %-9s %-10s %10s %6s\n", Padded("ROOM", 20).c_str(), "ADDRESS",
                "STATE", "VERSION", "ID", "MODE", "REGISTERED", "PLACED");
    for (const Json& e : list) {
        std::printf("%s %-15s %-7s %-16s %-9s %-10s %10s %6s\n",
                    Padded(text(e["name"]), 20).c_str(), text(e["address"]).c_str(),
                    e["online"].get<bool>() ? "online" : "offline", text(e["version"]).c_str(),
                    text(e["deviceId"]).c_str(), text(e["mode"]).c_str(),
                    text(e["registered"]).c_str(), text(e["placed"]).c_str());
    }
    return exitCode;
}

int RunSnapshot(const CtlOptions& o) {
    InstallStopHandler();
    PollReactor reactor;
    StderrSink sink;
    RoomRegistry rooms(reactor, sink, nullptr);
    int code = kExitOk;
    const auto session = OpenRoom(o, rooms, reactor, code);
    if (!session) return code;
    Snapshot snapshot = session->TakeSnapshot(UtcTimestamp());
    ReportMissing(snapshot);
    // A floor plan that cannot be added costs only a warning; the room's values are still written
    // and the exit code stays kExitOk.
    if (std::string error;
        !AddStoredFloorPlan(o.databasePath, session->Room().ip, snapshot, error)) {
        std::cerr << "varna-ctl: the floor plan is not in the snapshot: " << error << "\n";
    }
    if (o.output.empty() || o.output == kStandardStream) {
        std::cout << SnapshotToJson(snapshot);
        return kExitOk;
    }
    std::string error;
    if (!WriteSnapshotFile(o.output, snapshot, error)) return Fail(kExitBadFile, error);
    std::cerr << "varna-ctl: snapshot of " << snapshot.address << " written to " << o.output
              << "\n";
    return kExitOk;
}

int RunBackup(const CtlOptions& o) {
    InstallStopHandler();
    StoredRoom room;
    int code = kExitOk;
    if (!FindRoom(o, room, code)) return code;
    PollReactor reactor;
    StderrSink sink;
    // The window's own backup before destructive writes, run from here.
    BackupTaker taker(reactor, sink);
    bool finished = false;
    bool written = false;
    std::string where;
    if (!taker.Start(room, o.databasePath, static_cast<int>(WaitMs(o)),
                     [&](bool ok, const std::string& pathOrError) {
                         finished = true;
                         written = ok;
                         where = pathOrError;
                     })) {
        return Fail(kExitOffline, "cannot open a link");
    }
    // The taker gets the wait itself and the reactor two rounds more, so the taker can report its
    // own timeout first: a wait of 7000 ms lets the reactor run up to 7600 ms.
    RunUntil(
        reactor, [&] { return finished; },
        reactor.NowMs() + WaitMs(o) + std::int64_t{kRoundMs} * 2);
    // On failure, where holds the error text instead of a path, but only once the callback has
    // run; finished tells that case from a wait that was cut short.
    if (!written) {
        if (!finished) return Fail(kExitInterrupted, "interrupted; no backup was written");
        return Fail(kExitBadFile, where);
    }
    Snapshot saved;
    std::string error;
    // The file is read back to learn whether the room answered: one without the version value
    // counts as no answer.
    if (ReadSnapshotFile(where, saved, error) && !saved.values.count(std::string(keys::kVersion))) {
        // The window keeps such a file to show what was there; a script is
        // better served by no file than by one holding only the seat plan.
        std::remove(where.c_str());
        const std::string folder = where.substr(0, where.rfind('/'));
        ::rmdir(folder.c_str());  // only when this left it empty
        return Fail(kExitOffline, "room \"" + o.room + "\" (" + protocol::FormatIpv4(room.ip) +
                                      ") did not answer; no backup was written");
    }
    std::cout << where << "\n";
    ReportMissing(saved);
    return kExitOk;
}

int RunDiff(const CtlOptions& o) {
    InstallStopHandler();
    Snapshot file;
    std::string error;
    // Checked before the room is linked, so a bad file fails at once instead of after the wait.
    if (!ReadCheckedSnapshot(o.file, file, error)) return Fail(kExitBadFile, error);
    PollReactor reactor;
    StderrSink sink;
    RoomRegistry rooms(reactor, sink, nullptr);
    int code = kExitOk;
    const auto session = OpenRoom(o, rooms, reactor, code);
    if (!session) return code;
    Snapshot now = session->TakeSnapshot(UtcTimestamp());
    const std::vector<Difference> differences = Compare(now, file);
    for (const Difference& d : differences) std::cout << DescribeDifference(d) << "\n";
    // The floor plan lives in the tool's database, not in the room.
    std::string floorPlanLine;
    // The stored plan is fetched only when the file says something about one. If fetching fails,
    // the exit code rests on the values alone; if the plans differ, the result is kExitDifferent
    // even when all values match.
    if (file.floorPlanState != Snapshot::FloorPlan::Absent &&
        !AddStoredFloorPlan(o.databasePath, session->Room().ip, now, error)) {
        std::cerr << "varna-ctl: the floor plan is not compared: " << error << "\n";
    } else if (DescribeFloorPlanDifference(now, file, floorPlanLine)) {
        std::cout << floorPlanLine << "\n";
        return kExitDifferent;
    }
    return differences.empty() ? kExitOk : kExitDifferent;
}

int RunSend(const CtlOptions& o) {
    InstallStopHandler();
    StoredRoom room;
    int code = kExitOk;
    if (!FindRoom(o, room, code)) return code;
    PollReactor reactor;
    StderrSink sink;
    // A bare link: no handshake, so what comes back answers these lines.
    CLinkSocket link(reactor, sink);
    // The room's values as its replies report them, for settling what was
    // sent; this host never links itself.
    CHost heard(reactor, sink, nullptr);
    heard.name = room.name;
    heard.ip = room.ip;
    ChangeHistory history;
    bool historyOpened = false;
    ChangeTracker tracker(history, reactor);
    int replies = 0;
    const bool opened = link.Open(
        {room.ip, CHost::kDevicePort},
        [&] {
            char buffer[protocol::kMaxDatagramBytes + 1];
            varna::Endpoint source;
            const int n = link.ReceiveFrom(buffer, protocol::kMaxDatagramBytes, source);
            // Datagrams from other addresses are neither printed nor counted, so they cannot pass
            // for a reply from the room.
            if (n <= 0 || source.address != room.ip) return;
            ++replies;
            const std::string_view datagram(buffer, static_cast<std::size_t>(n));
            std::cout << Escaped(datagram) << "\n";
            // The order matters: Received runs while heard still holds the earlier values, and
            // ReportsHandled once the datagram's values are in.
            tracker.Received(heard, datagram);
            heard.ParseReports(datagram);
            tracker.ReportsHandled(heard);
        },
        LinkKind::Datagram);
    if (!opened) return Fail(kExitOffline, "cannot open a link");
    for (const std::string& line : o.lines) {
        // A line gets its ending unless it has one or noNewline is set: "X" goes out as "X\r\n",
        // and "X\r\n" is not doubled.
        const std::string text = o.noNewline || line.ends_with("\r\n") ? line : line + "\r\n";
        // Only changes are recorded: the history is opened, and may say it
        // cannot be, at the first of them.
        if (!historyOpened && ChangeTracker::Changes(text)) {
            OpenHistory(o, history);
            historyOpened = true;
        }
        // The tracker is told before the line leaves, so the change is already pending when
        // replies are read in the wait below.
        tracker.Sending(heard, text, ChangeOrigin::Send);
        link.Send(text);
    }
    // The condition never holds, since the number of replies is not known beforehand: the whole
    // wait is used, 1000 ms by default, unless a stop signal ends it.
    RunUntil(
        reactor, [] { return false; },
        reactor.NowMs() + static_cast<std::int64_t>(o.sendWaitSeconds * 1000));
    // What the replies did not confirm within the wait stays unconfirmed.
    tracker.SettleAll();
    // Tested before the reply count, so an interrupted wait is not reported as a silent room.
    // Settling comes earlier still, so it also happens after a signal.
    if (StopRequested()) return kExitInterrupted;
    if (replies == 0) {
        return Fail(kExitOffline,
                    "no reply from \"" + o.room + "\" (" + protocol::FormatIpv4(room.ip) + ")");
    }
    return kExitOk;
}

// Prints a room's traffic until a stop signal, which is the normal end here and therefore returns
// kExitOk. Each line is flushed by endl, so a reader on a pipe sees it at once.
int RunTrace(const CtlOptions& o) {
    InstallStopHandler();
    StoredRoom room;
    int code = kExitOk;
    if (!FindRoom(o, room, code)) return code;
    PollReactor reactor;
    StderrSink sink;
    RoomRegistry rooms(reactor, sink, nullptr);
    const auto session = StartSession(
        rooms, room, [](Traffic direction, const varna::Endpoint& peer, std::string_view bytes) {
            std::cout << ClockTime() << (direction == Traffic::Sent ? " > " : " < ")
                      << Endpoint(peer) << " " << Escaped(bytes) << std::endl;
        });
    // Without a link there is no traffic to show, and the run below has no deadline that would end
    // it.
    if (!session->Linked()) return Fail(kExitOffline, "cannot open a link");
    reactor.Run(StopFlag());
    return kExitOk;
}

}  // namespace varna::ctl
