#include "Commands.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

#include "BackupTaker.h"
#include "CtlExit.h"
#include "RestorePlan.h"
#include "RoomSession.h"
#include "db/RoomDatabase.h"
#include "dialogs/AdminPassword.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Lines.h"
#include "sim/PollReactor.h"

namespace varna::ctl {

namespace {

constexpr int kCheckMs = 20;          // how often a wait looks at its condition
constexpr int kRoundMs = 300;         // how often unanswered requests are repeated
constexpr int kMaxWriteAttempts = 5;  // set lines sent per value before giving up
constexpr int kManagementMode = 1;

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

void InstallStopHandler() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The engine's few messages (a socket that cannot open) go to stderr.
class StderrSink : public MessageSink {
  public:
    void ShowMessage(std::string_view text, std::string_view caption) override {
        std::cerr << "varna-ctl: " << caption << ": " << text << "\n";
    }
};

int Fail(int code, const std::string& message) {
    std::cerr << "varna-ctl: " << message << "\n";
    return code;
}

std::int64_t WaitMs(const CtlOptions& o) {
    return static_cast<std::int64_t>(o.waitSeconds * 1000);
}

bool LoadRooms(const CtlOptions& o, std::vector<StoredRoom>& rooms, int& code) {
    struct stat info {};
    if (::stat(o.databasePath.c_str(), &info) != 0) {
        code = Fail(kExitNoDatabase, "database " + o.databasePath + " not found (use --db PATH)");
        return false;
    }
    StderrSink sink;
    RoomDatabase db(sink, o.databasePath);
    if (!db.Load([&](StoredRoom&& room) { rooms.push_back(std::move(room)); })) {
        code = Fail(kExitNoDatabase, "cannot read the database " + o.databasePath);
        return false;
    }
    return true;
}

bool FindRoom(const CtlOptions& o, StoredRoom& out, int& code) {
    std::vector<StoredRoom> rooms;
    if (!LoadRooms(o, rooms, code)) return false;
    for (StoredRoom& room : rooms) {
        if (gbk::ToUtf8(room.name) == o.room || protocol::FormatIpv4(room.ip) == o.room) {
            out = std::move(room);
            return true;
        }
    }
    code = Fail(kExitUnknownRoom, "no room named or at \"" + o.room + "\" in " + o.databasePath);
    return false;
}

// Runs the reactor until done() holds (true) or the deadline passes (false).
bool RunUntil(sim::PollReactor& reactor, const std::function<bool()>& done,
              std::int64_t deadlineMs) {
    if (done()) return true;
    bool finished = false;
    const int token = 0;
    reactor.StartTimer(&token, 1, kCheckMs, [&] {
        if (done()) {
            finished = true;
            reactor.Quit();
        } else if (reactor.NowMs() >= deadlineMs) {
            reactor.Quit();
        }
    });
    reactor.Run(&stopRequested);
    reactor.StopTimer(&token, 1);
    return finished;
}

// Repeats `round` every kRoundMs until it returns true or the deadline passes.
bool RunRounds(sim::PollReactor& reactor, const std::function<bool()>& round,
               std::int64_t deadlineMs) {
    bool complete = round();
    if (complete) return true;
    const int token = 0;
    reactor.StartTimer(&token, 1, kRoundMs, [&] { complete = round(); });
    RunUntil(
        reactor, [&] { return complete; }, deadlineMs);
    reactor.StopTimer(&token, 1);
    return complete;
}

// Links the room and reads every value it reports; false when it never came
// online. Values not reported by the deadline stay missing.
bool ReadRoom(sim::PollReactor& reactor, RoomSession& session, std::int64_t deadlineMs) {
    if (!session.Connect()) return false;
    if (!RunUntil(
            reactor, [&] { return session.Host().Synced(); }, deadlineMs))
        return false;
    RunRounds(
        reactor, [&] { return session.RequestUnreported(0); }, deadlineMs);
    return true;
}

std::string Escaped(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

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

std::string Endpoint(const varna::Endpoint& e) {
    return protocol::FormatIpv4(e.address) + ":" + std::to_string(e.port);
}

// Asks on the terminal without echo; from a pipe, reads one line.
bool AskPassword(std::string& typed) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::cerr << "Administrator password: " << std::flush;
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    const bool got = static_cast<bool>(std::getline(std::cin, typed));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    return got;
}

// Pads UTF-8 text to a column width; CJK characters take two columns.
std::string Padded(const std::string& text, std::size_t width) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        columns += length >= 3 ? 2 : 1;  // three-byte sequences here are CJK
        i += length;
    }
    return text + std::string(columns < width ? width - columns : 0, ' ');
}

std::string PasswordPath(const std::string& databasePath) {
    const std::size_t slash = databasePath.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : databasePath.substr(0, slash + 1);
    return dir + std::string(AdminPassword::kDefaultFile);
}

}  // namespace

int RunStatus(const CtlOptions& o) {
    InstallStopHandler();
    std::vector<StoredRoom> rooms;
    int code = kExitOk;
    if (!LoadRooms(o, rooms, code)) return code;
    sim::PollReactor reactor;
    StderrSink sink;
    std::vector<std::unique_ptr<RoomSession>> sessions;
    for (const StoredRoom& room : rooms) {
        sessions.push_back(std::make_unique<RoomSession>(reactor, sink, room));
        sessions.back()->Connect();
    }
    const std::vector<std::string> wanted = {
        std::string(keys::kVersion), std::string(keys::kDevMode), std::string(keys::kHostId),
        std::string(keys::kUnitId), std::string(keys::kRegistered)};
    RunRounds(
        reactor,
        [&] {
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

    nlohmann::json list = nlohmann::json::array();
    for (auto& s : sessions) {
        auto value = [&](std::string_view key) {
            Json v;
            return s->ValueOf(std::string(key), v) ? v : Json();
        };
        const Json mode = value(keys::kDevMode);
        const bool management = mode.is_number_integer() && mode.get<int>() == kManagementMode;
        Json entry;
        entry["name"] = gbk::ToUtf8(s->Room().name);
        entry["address"] = protocol::FormatIpv4(s->Room().ip);
        entry["online"] = s->Host().Synced();
        entry["version"] = value(keys::kVersion);
        entry["deviceId"] = value(management ? keys::kHostId : keys::kUnitId);
        entry["mode"] = mode.is_null() ? Json() : Json(management ? "management" : "unit");
        const Json registered = value(keys::kRegistered);
        entry["registered"] = registered.is_array() ? Json(registered.size()) : Json();
        entry["placed"] = s->Room().units.size();
        list.push_back(entry);
    }
    if (o.json) {
        std::cout << list.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        return kExitOk;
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
    return kExitOk;
}

namespace {

// Finds the room, links it and reads it; code holds the exit code on failure.
std::unique_ptr<RoomSession> OpenRoom(const CtlOptions& o, sim::PollReactor& reactor,
                                      MessageSink& sink, int& code) {
    StoredRoom room;
    if (!FindRoom(o, room, code)) return nullptr;
    auto session = std::make_unique<RoomSession>(reactor, sink, room);
    if (!ReadRoom(reactor, *session, reactor.NowMs() + WaitMs(o))) {
        code = Fail(kExitOffline, "room \"" + o.room + "\" (" + protocol::FormatIpv4(room.ip) +
                                      ") did not answer within " + std::to_string(o.waitSeconds) +
                                      " s");
        return nullptr;
    }
    return session;
}

void ReportMissing(const Snapshot& snapshot) {
    if (snapshot.missing.empty()) return;
    std::cerr << "varna-ctl: " << snapshot.missing.size()
              << " value(s) not reported in time, listed as missing:";
    int shown = 0;
    for (const std::string& key : snapshot.missing) {
        if (shown++ == 8) {
            std::cerr << " ...";
            break;
        }
        std::cerr << " " << key;
    }
    std::cerr << "\n";
}

}  // namespace

int RunSnapshot(const CtlOptions& o) {
    InstallStopHandler();
    sim::PollReactor reactor;
    StderrSink sink;
    int code = kExitOk;
    const auto session = OpenRoom(o, reactor, sink, code);
    if (!session) return code;
    const Snapshot snapshot = session->TakeSnapshot(UtcTimestamp());
    ReportMissing(snapshot);
    if (o.output.empty()) {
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
    sim::PollReactor reactor;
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
    RunUntil(
        reactor, [&] { return finished; }, reactor.NowMs() + WaitMs(o) + kRoundMs * 2);
    if (!written) return Fail(kExitBadFile, finished ? where : "interrupted");
    std::cout << where << "\n";
    Snapshot saved;
    std::string error;
    if (ReadSnapshotFile(where, saved, error) && !saved.values.count(std::string(keys::kVersion))) {
        return Fail(kExitOffline, "room did not answer; the backup holds only the placed units");
    }
    ReportMissing(saved);
    return kExitOk;
}

int RunDiff(const CtlOptions& o) {
    InstallStopHandler();
    Snapshot file;
    std::string error;
    if (!ReadSnapshotFile(o.file, file, error)) return Fail(kExitBadFile, error);
    sim::PollReactor reactor;
    StderrSink sink;
    int code = kExitOk;
    const auto session = OpenRoom(o, reactor, sink, code);
    if (!session) return code;
    const Snapshot now = session->TakeSnapshot(UtcTimestamp());
    const std::vector<Difference> differences = Compare(now, file);
    for (const Difference& d : differences) std::cout << DescribeDifference(d) << "\n";
    return differences.empty() ? kExitOk : kExitDifferent;
}

namespace {

struct PendingWrite {
    enum class State { Invalid = 0, Open, Done, Failed };
    Write write;
    State state = State::Open;
    int attempts = 0;
    std::uint64_t sentAt = 0;
};

// Sends each write, reads its keys back and sends it again while the room
// reports another value, until every write took, ran out of attempts or the
// deadline passed.
void ApplyWrites(sim::PollReactor& reactor, RoomSession& session, const Snapshot& file,
                 std::vector<PendingWrite>& pending, std::int64_t deadlineMs) {
    using State = PendingWrite::State;
    auto matches = [&](const PendingWrite& p) {
        for (const std::string& key : p.write.keys) {
            Json now;
            if (!session.Log().SeenSince(key, p.sentAt) || !session.ValueOf(key, now) ||
                now != file.values.at(key)) {
                return false;
            }
        }
        return true;
    };
    auto allSeen = [&](const PendingWrite& p) {
        return session.Unreported(p.write.keys, p.sentAt).empty();
    };
    auto round = [&] {
        std::vector<std::string> lines;
        std::vector<std::string> queries;
        bool open = false;
        for (PendingWrite& p : pending) {
            if (p.state != State::Open) continue;
            if (p.attempts > 0 && matches(p)) {
                p.state = State::Done;
                continue;
            }
            open = true;
            if (p.write.unitId != 0 && !session.Host().units.FindRegistered(p.write.unitId)) {
                queries.emplace_back(keys::kRegistered);  // wait for its registration
                continue;
            }
            if (p.attempts == 0 || allSeen(p)) {
                if (p.attempts == kMaxWriteAttempts) {
                    p.state = State::Failed;
                    continue;
                }
                ++p.attempts;
                p.sentAt = session.Log().Sequence();
                for (const std::string& line : p.write.lines) lines.push_back(line);
            } else {
                for (const std::string& key : session.Unreported(p.write.keys, p.sentAt)) {
                    queries.push_back(key);
                }
            }
        }
        session.SendLines(lines);
        session.Request(queries);
        return !open;
    };
    RunRounds(reactor, round, deadlineMs);
    for (PendingWrite& p : pending) {
        if (p.state == State::Open) p.state = matches(p) ? State::Done : State::Failed;
    }
}

const char* GroupNeed(ValueGroup group) {
    return group == ValueGroup::Network ? "network" : "ids";
}

}  // namespace

int RunRestore(const CtlOptions& o) {
    InstallStopHandler();
    Snapshot file;
    std::string error;
    if (!ReadSnapshotFile(o.file, file, error)) return Fail(kExitBadFile, error);
    Inclusions include;
    std::string unknown;
    if (!ParseInclusions(o.include, include, unknown)) {
        return Fail(kExitUsage, "--include takes network and ids, not \"" + unknown + "\"");
    }
    StoredRoom room;
    int code = kExitOk;
    if (!FindRoom(o, room, code)) return code;
    if ((include.network || include.ids) && !o.dryRun) {
        AdminPassword password(PasswordPath(o.databasePath));
        password.Load();
        std::string typed;
        if (!AskPassword(typed) || !password.Matches(typed)) {
            return Fail(kExitRefused, "wrong administrator password; nothing was sent");
        }
    }
    sim::PollReactor reactor;
    StderrSink sink;
    const auto session = OpenRoom(o, reactor, sink, code);
    if (!session) return code;

    const Snapshot now = session->TakeSnapshot(UtcTimestamp());
    const std::vector<Difference> differences = Compare(now, file);
    const TargetLookup target = [&](const std::string& key, Json& out) {
        if (const auto it = file.values.find(key); it != file.values.end()) {
            out = it->second;
            return true;
        }
        return session->ValueOf(key, out);
    };
    std::vector<PendingWrite> pending;
    std::vector<std::string> failed;
    for (Write& w : PlanWrites(differences, target)) {
        const std::string names = [&] {
            std::string s;
            for (const std::string& k : w.keys) s += (s.empty() ? "" : ", ") + k;
            return s;
        }();
        if (w.group == ValueGroup::ReadOnly || w.group == ValueGroup::Database) {
            std::cout << "not written: " << names << " (" << w.whyNot << ")\n";
        } else if (!include.Allows(w.group)) {
            std::cout << "not written: " << names << " (needs --include " << GroupNeed(w.group)
                      << ")\n";
        } else if (!w.whyNot.empty()) {
            std::cout << "cannot write: " << names << " (" << w.whyNot << ")\n";
            failed.push_back(names);
        } else if (o.dryRun) {
            for (const std::string& line : w.lines) {
                std::cout << "would send: " << Escaped(line) << "\n";
            }
        } else {
            pending.push_back({std::move(w)});
        }
    }
    // Moving the room to the file's address comes last: after it the link
    // must follow the room.
    Json fileIp, roomIp;
    const bool move = include.network && target(std::string(keys::kIp), fileIp) &&
                      session->ValueOf(std::string(keys::kIp), roomIp) && fileIp != roomIp &&
                      fileIp.is_string();
    if (!include.network && file.values.count(std::string(keys::kIp)) &&
        session->ValueOf(std::string(keys::kIp), roomIp) &&
        roomIp != file.values.at(std::string(keys::kIp))) {
        std::cout << "not written: " << keys::kIp << " (needs --include network)\n";
    }
    if (o.dryRun) {
        if (move) std::cout << "would move the room to " << fileIp.get<std::string>() << "\n";
        std::cout << "dry run: nothing was sent\n";
        return kExitOk;
    }
    if (pending.empty() && failed.empty() && !move) {
        std::cout << "nothing to write: the room holds the file's values\n";
        return kExitOk;
    }
    ApplyWrites(reactor, *session, file, pending, reactor.NowMs() + WaitMs(o));
    for (const PendingWrite& p : pending) {
        for (const std::string& key : p.write.keys) {
            Json value;
            const bool have = session->ValueOf(key, value);
            if (p.state == PendingWrite::State::Done) {
                std::cout << "restored: " << key << " = " << value.dump() << "\n";
            } else {
                std::cout << "did not take: " << key << " (room "
                          << (have ? value.dump() : std::string("did not report it")) << ", file "
                          << file.values.at(key).dump() << ")\n";
                failed.push_back(key);
            }
        }
    }
    if (move) {
        std::string mask, gate, mac;
        Json v;
        if (target(std::string(keys::kMask), v) && v.is_string()) mask = v.get<std::string>();
        if (target(std::string(keys::kGate), v) && v.is_string()) gate = v.get<std::string>();
        if (target(std::string(keys::kMac), v) && v.is_string()) mac = v.get<std::string>();
        const std::string newIp = fileIp.get<std::string>();
        protocol::Ipv4 address = 0;
        if (!protocol::ParseIpv4(newIp, address)) {
            std::cout << "cannot write: " << keys::kIp << " (not an address)\n";
            failed.push_back(std::string(keys::kIp));
        } else {
            session->SendLines({protocol::cmd::SetNetwork(mask, gate, mac, newIp)});
            session->Reconnect(address);
            const std::uint64_t since = session->Log().Sequence();
            const bool moved = RunUntil(
                reactor,
                [&] {
                    return session->Host().Synced() &&
                           session->Log().SeenSince(std::string(keys::kIp), since);
                },
                reactor.NowMs() + WaitMs(o));
            if (moved) {
                std::cout << "restored: " << keys::kIp << " = \"" << newIp << "\"\n";
                // The database is the window's to save; it still lists the old address.
                std::cerr << "varna-ctl: the room now answers at " << newIp
                          << "; change its address in the window's room list\n";
            } else {
                std::cout << "did not take: " << keys::kIp << " (no answer from " << newIp << ")\n";
                failed.push_back(std::string(keys::kIp));
            }
        }
    }
    if (!failed.empty()) {
        std::cerr << "varna-ctl: " << failed.size() << " value(s) did not take\n";
        return kExitDifferent;
    }
    return kExitOk;
}

int RunSend(const CtlOptions& o) {
    InstallStopHandler();
    StoredRoom room;
    int code = kExitOk;
    if (!FindRoom(o, room, code)) return code;
    sim::PollReactor reactor;
    StderrSink sink;
    // A bare link: no handshake, so what comes back answers these lines.
    CLinkSocket link(reactor, sink);
    int replies = 0;
    const bool opened = link.Open(
        {room.ip, CHost::kDevicePort},
        [&] {
            char buffer[protocol::kMaxDatagramBytes + 1];
            varna::Endpoint source;
            const int n = link.ReceiveFrom(buffer, protocol::kMaxDatagramBytes, source);
            if (n <= 0 || source.address != room.ip) return;
            ++replies;
            std::cout << Escaped(std::string_view(buffer, static_cast<std::size_t>(n))) << "\n";
        },
        LinkKind::Datagram);
    if (!opened) return Fail(kExitOffline, "cannot open a link");
    for (const std::string& line : o.lines) {
        link.Send(o.noNewline || line.ends_with("\r\n") ? line : line + "\r\n");
    }
    RunUntil(
        reactor, [] { return false; }, reactor.NowMs() + o.sendWaitMs);
    if (replies == 0) std::cerr << "varna-ctl: no reply\n";
    return kExitOk;
}

int RunTrace(const CtlOptions& o) {
    InstallStopHandler();
    StoredRoom room;
    int code = kExitOk;
    if (!FindRoom(o, room, code)) return code;
    sim::PollReactor reactor;
    StderrSink sink;
    RoomSession session(reactor, sink, room);
    session.SetTrace([](Traffic direction, const varna::Endpoint& peer, std::string_view bytes) {
        std::cout << ClockTime() << (direction == Traffic::Sent ? " > " : " < ") << Endpoint(peer)
                  << " " << Escaped(bytes) << std::endl;
    });
    if (!session.Connect()) return Fail(kExitOffline, "cannot open a link");
    reactor.Run(&stopRequested);
    return kExitOk;
}

}  // namespace varna::ctl
