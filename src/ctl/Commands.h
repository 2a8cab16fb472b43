#pragma once

#include <string>
#include <vector>

namespace varna::ctl {

// What the command line asked for; filled by the argument parser.
struct CtlOptions {
    std::string databasePath = "demodb.db";
    std::string room;
    std::string file;
    std::string output;
    std::string include;
    std::string listen;  // exporter: ADDRESS:PORT
    std::vector<std::string> lines;
    double waitSeconds = 7;  // past the 6.5 s after which a silent room counts offline
    int sendWaitMs = 1000;
    bool json = false;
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

}  // namespace varna::ctl
