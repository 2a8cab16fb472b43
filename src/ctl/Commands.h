#pragma once

#include <string>
#include <vector>

namespace varna::ctl {

// What the command line asked for; filled by the argument parser.
struct CtlOptions {
    std::string databasePath;  // --db, or DefaultDatabasePath()
    std::string room;
    std::string name;     // rooms add
    std::string address;  // rooms add
    std::string file;
    std::string output;
    std::string include;
    std::string listen;  // exporter: ADDRESS:PORT
    std::string since;   // history --since
    std::vector<std::string> lines;
    double waitSeconds = 7;  // past the 6.5 s after which a silent room counts offline
    double sendWaitSeconds = 1;
    bool json = false;
    bool failOffline = false;  // status: any offline room makes the exit code kExitOffline
    bool dryRun = false;
    bool noNewline = false;
};

// Each returns an ExitCode.
int RunStatus(const CtlOptions& options);
int RunSnapshot(const CtlOptions& options);
int RunBackup(const CtlOptions& options);
int RunDiff(const CtlOptions& options);
int RunRestore(const CtlOptions& options);
int RunSend(const CtlOptions& options);
int RunTrace(const CtlOptions& options);
int RunExporter(const CtlOptions& options);
int RunHistory(const CtlOptions& options);
// The rooms of the database, without the window (RoomsCommand.cpp).
int RunRoomsList(const CtlOptions& options);
int RunRoomsAdd(const CtlOptions& options);
int RunRoomsRemove(const CtlOptions& options);
int RunRoomsImport(const CtlOptions& options);
int RunRoomsExport(const CtlOptions& options);

}  // namespace varna::ctl
