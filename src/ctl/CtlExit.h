#pragma once

namespace varna::ctl {

// Exit codes of varna-ctl; scripts rely on them.
enum ExitCode : int {
    kExitOk = 0,
    kExitDifferent = 1,   // diff found differences; restore left values that did not take
    kExitUsage = 2,       // bad arguments
    kExitNoDatabase = 3,  // the database is missing or unreadable
    kExitUnknownRoom = 4,
    kExitOffline = 5,  // the room did not answer within the wait
    kExitBadFile = 6,  // the snapshot file is unreadable or of another version
    kExitRefused = 7,  // the administrator password was wrong or not given
    kExitSkipped = 8,  // restore: values differ that were not written (not read, or not included)
    kExitInterrupted = 9,    // a stop signal came; what was and was not written is listed
    kExitDatabaseHeld = 10,  // a window holds the database, which it saves over at close
};

}  // namespace varna::ctl
