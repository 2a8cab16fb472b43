/*
 * Shared steps of the command-line tool: finding a room in the database, linking and reading it,
 * taking input from files or standard input, and waiting on the reactor until a condition, a
 * deadline or a stop signal. A command typically goes through OpenRoom, which loads and picks the
 * room, starts its session and waits for its state. Failures are returned as false or null, with
 * either an exit code already reported on stderr or an error text left for the caller to print.
 * The stop flag is shared by all the waits and is never cleared once set.
 */
#include "CommandSupport.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "CtlExit.h"
#include "auth/AdminPassword.h"
#include "db/RoomDatabase.h"
#include "history/ChangeHistory.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"

namespace varna::ctl {

namespace {

// Written by the signal handler and read by the waits; this type is what a handler may portably
// write.
volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

}  // namespace

// The handler only sets the flag, so after this call SIGINT and SIGTERM no longer end the process
// by themselves: long work has to poll StopRequested. sa_flags stays zero, without SA_RESTART, so
// that a signal can break a blocking system call.
void InstallStopHandler() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() {
    return stopRequested != 0;
}

const volatile std::sig_atomic_t* StopFlag() {
    return &stopRequested;
}

void StderrSink::ShowMessage(std::string_view text, std::string_view /*caption*/) {
    // The engine's captions are the window's (Chinese); the texts are English,
    // like every other line on this stream.
    std::cerr << "varna-ctl: " << text << "\n";
}

int Fail(int code, const std::string& message) {
    std::cerr << "varna-ctl: " << message << "\n";
    return code;
}

// Fractions count down to a millisecond: 2.5 s gives 2500, and anything below 0.001 s becomes 0.
std::int64_t WaitMs(const CtlOptions& o) {
    return static_cast<std::int64_t>(o.waitSeconds * 1000);
}

// Appends to rooms without clearing it, and sets code only on failure. The stat comes first so
// that a wrong path gets its own message with the hint about --db.
bool LoadRooms(const CtlOptions& o, std::vector<StoredRoom>& rooms, int& code) {
    struct stat info {};
    if (::stat(o.databasePath.c_str(), &info) != 0) {
        code = Fail(kExitNoDatabase, "database " + o.databasePath + " not found (use --db PATH)");
        return false;
    }
    StderrSink sink;
    RoomDatabase db(sink, o.databasePath);
    std::string reason;
    if (!db.LoadReadOnly([&](StoredRoom&& room) { rooms.push_back(std::move(room)); }, reason)) {
        code = Fail(kExitNoDatabase, "cannot read the database " + o.databasePath + ": " + reason);
        return false;
    }
    return true;
}

// An address match wins at once, while a name match is only remembered, because a later room may
// have the same name or sit at that address. With rooms Hall, Lobby, Hall and the argument "Hall",
// index 0 is remembered and the third room makes the name ambiguous, so the call fails with both
// addresses in the message.
bool PickRoom(const std::vector<StoredRoom>& rooms, const CtlOptions& o, std::size_t& index,
              int& code) {
    const StoredRoom* found = nullptr;
    for (const StoredRoom& room : rooms) {
        if (protocol::FormatIpv4(room.ip) == o.room) {
            index = static_cast<std::size_t>(&room - rooms.data());
            return true;
        }
        // Stored names are GBK and the argument is compared as UTF-8.
        if (gbk::ToUtf8(room.name) != o.room) continue;
        if (found != nullptr) {
            code = Fail(kExitUnknownRoom,
                        "two rooms are named \"" + o.room + "\" in " + o.databasePath + ": " +
                            protocol::FormatIpv4(found->ip) + " and " +
                            protocol::FormatIpv4(room.ip) + "; give the address instead");
            return false;
        }
        found = &room;
    }
    if (found != nullptr) {
        index = static_cast<std::size_t>(found - rooms.data());
        return true;
    }
    code = Fail(kExitUnknownRoom, "no room named or at \"" + o.room + "\" in " + o.databasePath);
    return false;
}

// On failure out is untouched and code comes from whichever step failed.
bool FindRoom(const CtlOptions& o, StoredRoom& out, int& code) {
    std::vector<StoredRoom> rooms;
    std::size_t index = 0;
    if (!LoadRooms(o, rooms, code) || !PickRoom(rooms, o, index, code)) return false;
    out = std::move(rooms[index]);
    return true;
}

bool ReadTextArgument(const std::string& path, std::size_t maxBytes, std::string& text,
                      std::string& error) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != kStandardStream) {
        file.open(path, std::ios::binary);
        if (!file) {
            error = "cannot read " + path;
            return false;
        }
        in = &file;
    }
    // One byte past the limit is enough to refuse the input, however large.
    text.assign(maxBytes + 1, '\0');
    in->read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short input sets the stream's eof and fail bits, which is normal here; gcount tells how
    // much arrived and only bad() counts as a read error. With maxBytes 10, a 4-byte input is cut
    // to 4 and accepted, while a 5000-byte one stops at 11 and is refused.
    text.resize(static_cast<std::size_t>(in->gcount()));
    const std::string name = path == kStandardStream ? "standard input" : path;
    if (in->bad()) {
        error = "cannot read " + name;
        return false;
    }
    if (text.size() > maxBytes) {
        error = name + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    return true;
}

bool ReadSnapshotArgument(const std::string& path, Snapshot& out, std::string& error) {
    if (path != kStandardStream) return ReadSnapshotFile(path, out, error);
    std::string text;
    if (!ReadTextArgument(path, Snapshot::kMaxFileBytes, text, error)) return false;
    if (!SnapshotFromJson(text, out, error)) {
        error = "standard input: " + error;
        return false;
    }
    return true;
}

// Checks the values before the caller has anything to send. out may already be filled when this
// returns false.
bool ReadCheckedSnapshot(const std::string& path, Snapshot& out, std::string& error) {
    if (!ReadSnapshotArgument(path, out, error)) return false;
    if (!CheckSnapshotValues(out, error)) {
        error = path + ": " + error + "; nothing was sent";
        return false;
    }
    return true;
}

namespace {

// Whether a stop signal ends a wait.
enum class OnStop { Invalid = 0, End, Continue };

// Returns true only if done() held; a stop or the deadline gives false. A stop is tested before
// done(), so it wins when both are true, whereas done() is tested before the deadline, so a
// condition met on the last tick still counts.
bool Until(PollReactor& reactor, const std::function<bool()>& done, std::int64_t deadlineMs,
           OnStop onStop) {
    const bool stoppable = onStop == OnStop::End;
    if (stoppable && StopRequested()) return false;
    if (done()) return true;
    bool finished = false;
    // Its address identifies the timer, which keeps this one apart from the timer in Rounds that
    // also uses number 1.
    const int token = 0;
    reactor.StartTimer(&token, 1, kCheckMs, [&] {
        const bool stop = stoppable && StopRequested();
        if (!stop && done()) finished = true;
        if (stop || finished || reactor.NowMs() >= deadlineMs) reactor.Quit();
    });
    reactor.Run(stoppable ? StopFlag() : nullptr);
    // The callback refers to locals of this call, so the timer must not outlive it.
    reactor.StopTimer(&token, 1);
    return finished;
}

// Runs the first round at once and repeats it every kRoundMs, while Until watches the result at
// its own interval. The return value is the last round's result, not Until's, so a round that
// completes just as the wait ends is not lost.
bool Rounds(PollReactor& reactor, const std::function<bool()>& round, std::int64_t deadlineMs,
            OnStop onStop) {
    const bool stoppable = onStop == OnStop::End;
    if (stoppable && StopRequested()) return false;
    bool complete = round();
    if (complete) return true;
    const int token = 0;
    reactor.StartTimer(&token, 1, kRoundMs, [&] {
        // After a stop signal nothing more goes out.
        if (!stoppable || !StopRequested()) complete = round();
    });
    Until(
        reactor, [&] { return complete; }, deadlineMs, onStop);
    reactor.StopTimer(&token, 1);
    return complete;
}

}  // namespace

bool RunUntil(PollReactor& reactor, const std::function<bool()>& done, std::int64_t deadlineMs) {
    return Until(reactor, done, deadlineMs, OnStop::End);
}

bool RunRounds(PollReactor& reactor, const std::function<bool()>& round, std::int64_t deadlineMs) {
    return Rounds(reactor, round, deadlineMs, OnStop::End);
}

// For work that must go on after a signal: the flag stays set, so RunRounds would return false
// without running a single round.
bool RunRoundsAfterStop(PollReactor& reactor, const std::function<bool()>& round,
                        std::int64_t deadlineMs) {
    return Rounds(reactor, round, deadlineMs, OnStop::Continue);
}

// False means the room never linked or synced. Once it has synced the result is true even if some
// values are still unreported at the deadline, which both waits share.
bool ReadRoom(PollReactor& reactor, RoomSession& session, std::int64_t deadlineMs) {
    if (!session.Linked()) return false;
    if (!RunUntil(
            reactor, [&] { return session.Host().Synced(); }, deadlineMs))
        return false;
    RunRounds(
        reactor, [&] { return session.RequestUnreported(0); }, deadlineMs);
    return true;
}

std::unique_ptr<RoomSession> OpenRoom(const CtlOptions& o, RoomRegistry& rooms,
                                      PollReactor& reactor, int& code) {
    StoredRoom room;
    if (!FindRoom(o, room, code)) return nullptr;
    auto session = StartSession(rooms, room);
    if (!ReadRoom(reactor, *session, reactor.NowMs() + WaitMs(o))) {
        // ReadRoom gives the same false for a stop and for a silent room; the flag tells which
        // exit code applies.
        if (StopRequested()) {
            code =
                Fail(kExitInterrupted, "interrupted while linking the room; nothing was written");
            return nullptr;
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", o.waitSeconds);
        code = Fail(kExitOffline, "room \"" + o.room + "\" (" + protocol::FormatIpv4(room.ip) +
                                      ") did not answer within " + seconds + " s");
        return nullptr;
    }
    return session;
}

// Names at most eight keys: with 11 missing it prints the count 11, eight keys and " ...", with
// exactly eight no dots.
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

// Makes raw bytes printable as ASCII. The backslash is doubled so that an escape can't be confused
// with the same characters in the input; a tab becomes \x09.
std::string Escaped(std::string_view bytes) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex digits
    // instead of a sign-extended number.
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

// Prompts and hides typing only on a terminal; piped input is read as it is. The prompt goes to
// stderr, which keeps standard output for the command's results. An empty line returns true with
// an empty password, end of input returns false.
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
        // The user's Enter was not echoed, so the line is ended here.
        std::cerr << "\n";
    }
    return got;
}

// Beside the database; a path without a slash gives a name relative to the working directory.
std::string PasswordPath(const std::string& databasePath) {
    const std::size_t slash = databasePath.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : databasePath.substr(0, slash + 1);
    return dir + std::string(AdminPassword::kDefaultFile);
}

// A history that can't be opened is only a warning, and the command carries on.
void OpenHistory(const CtlOptions& o, ChangeHistory& history) {
    const std::string path = ChangeHistory::PathBeside(o.databasePath);
    std::string reason;
    if (history.Open(path, &reason)) return;
    std::cerr << "varna-ctl: cannot open the history " << path << " (" << reason
              << "); this command's changes are not recorded\n";
}

}  // namespace varna::ctl
