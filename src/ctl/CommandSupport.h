#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "db/StoredRoom.h"
#include "platform/MessageSink.h"
#include "platform/PollReactor.h"
#include "registry/RoomRegistry.h"
#include "snapshot/RoomSession.h"
#include "snapshot/Snapshot.h"

namespace varna {
class ChangeHistory;
}

// What the commands of varna-ctl share: waiting on the reactor, finding and
// reading a room, messages and the password prompt.
namespace varna::ctl {

inline constexpr int kCheckMs = 20;   // how often a wait looks at its condition
inline constexpr int kRoundMs = 300;  // how often unanswered requests are repeated

// SIGINT and SIGTERM end the current wait; StopRequested then stays true.
void InstallStopHandler();
bool StopRequested();
// The flag the reactor's Run watches.
const volatile std::sig_atomic_t* StopFlag();

// The engine's few messages (a socket that cannot open) go to stderr.
class StderrSink : public MessageSink {
  public:
    void ShowMessage(std::string_view text, std::string_view caption) override;
};

// Prints "varna-ctl: message" to stderr and returns code.
int Fail(int code, const std::string& message);
std::int64_t WaitMs(const CtlOptions& o);

// "-" as a file argument: standard input, or standard output for -o.
inline constexpr std::string_view kStandardStream = "-";

// Reads the rooms without writing anything into the file; an error (code
// kExitNoDatabase) for a missing file or one that is no rooms database.
bool LoadRooms(const CtlOptions& o, std::vector<StoredRoom>& rooms, int& code);
// o.room by address, else by name; a name two rooms share is an error
// naming both addresses.
bool PickRoom(const std::vector<StoredRoom>& rooms, const CtlOptions& o, std::size_t& index,
              int& code);
bool FindRoom(const CtlOptions& o, StoredRoom& out, int& code);

// The whole of a file argument ("-": standard input), at most maxBytes.
bool ReadTextArgument(const std::string& path, std::size_t maxBytes, std::string& text,
                      std::string& error);
bool ReadSnapshotArgument(const std::string& path, Snapshot& out, std::string& error);
// The same, then every value checked against the catalogue: what diff and
// restore take, so both refuse the same files with the same message.
bool ReadCheckedSnapshot(const std::string& path, Snapshot& out, std::string& error);

// Runs the reactor until done() holds (true), the deadline passes or a stop
// signal comes (false).
bool RunUntil(PollReactor& reactor, const std::function<bool()>& done, std::int64_t deadlineMs);
// Repeats round every kRoundMs until it returns true (true), the deadline
// passes or a stop signal comes (false).
bool RunRounds(PollReactor& reactor, const std::function<bool()>& round, std::int64_t deadlineMs);
// The same, but a stop signal does not end it: for reading back, after a
// signal, what was already sent. round must send nothing but questions.
bool RunRoundsAfterStop(PollReactor& reactor, const std::function<bool()>& round,
                        std::int64_t deadlineMs);
// Reads every value the linked room reports; false when it never came
// online. Values not reported by the deadline stay missing.
bool ReadRoom(PollReactor& reactor, RoomSession& session, std::int64_t deadlineMs);
// Finds the room, links it through rooms (on their reactor) and reads it;
// code holds the exit code on failure.
std::unique_ptr<RoomSession> OpenRoom(const CtlOptions& o, RoomRegistry& rooms,
                                      PollReactor& reactor, int& code);
void ReportMissing(const Snapshot& snapshot);

// Control bytes and bytes outside ASCII as escapes, for printing lines.
std::string Escaped(std::string_view bytes);
// Asks on the terminal without echo; from a pipe, reads one line.
bool AskPassword(std::string& typed);
// The administrator password file beside the database.
std::string PasswordPath(const std::string& databasePath);
// Opens the change history beside the database for a command that writes to
// a room. One that cannot be opened does not stop the command: stderr says,
// once, that nothing is recorded.
void OpenHistory(const CtlOptions& o, ChangeHistory& history);

}  // namespace varna::ctl
