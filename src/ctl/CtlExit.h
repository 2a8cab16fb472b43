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
};

}  // namespace varna::ctl
