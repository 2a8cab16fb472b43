// varna-ctl: status, backup, restore and traffic of rooms from the command line.
#include <CLI/CLI.hpp>

#include "Commands.h"
#include "CtlExit.h"

int main(int argc, char** argv) {
    using namespace varna::ctl;
    CtlOptions o;
    CLI::App app{
        "varna-ctl: status, snapshots, restore and traffic of the rooms in demodb.db.\n"
        "Exit codes: 0 done (restore: the room holds every value of the file),\n"
        "1 differences, or values that did not take, 2 usage, 3 database missing,\n"
        "4 unknown room, 5 room offline, 6 bad snapshot file or a value out of range\n"
        "(nothing sent), 7 password refused, 8 restore left values unwritten (not read\n"
        "in time, or needing --include), 9 interrupted by a signal, 10 a window holds\n"
        "the database."};
    app.require_subcommand(1);
    app.add_option("--db", o.databasePath, "the rooms database (default: demodb.db here)");

    auto waitOption = [&](CLI::App* sub) {
        sub->add_option("--wait", o.waitSeconds, "seconds to wait for the rooms (default 7)")
            ->check(CLI::PositiveNumber);
    };
    CLI::App* status = app.add_subcommand("status", "every stored room at once");
    status->add_flag("--json", o.json, "print JSON");
    waitOption(status);

    CLI::App* snapshot = app.add_subcommand("snapshot", "every readable value of a room as JSON");
    snapshot->add_option("ROOM", o.room, "room name or address")->required();
    snapshot->add_option("-o,--output", o.output, "write to this file instead of the output");
    waitOption(snapshot);

    CLI::App* backup = app.add_subcommand(
        "backup", "snapshot a room to backups/<address>-<date-time>.json beside the database");
    backup->add_option("ROOM", o.room, "room name or address")->required();
    waitOption(backup);

    CLI::App* diff = app.add_subcommand("diff", "what differs between a room and a snapshot");
    diff->add_option("ROOM", o.room, "room name or address")->required();
    diff->add_option("FILE", o.file, "snapshot file")->required();
    waitOption(diff);

    CLI::App* restore = app.add_subcommand("restore", "write a snapshot's values back to a room");
    restore->add_option("ROOM", o.room, "room name or address")->required();
    restore->add_option("FILE", o.file, "snapshot file")->required();
    restore->add_flag("--dry-run", o.dryRun, "show what would be sent, send no set line");
    restore->add_option("--include", o.include,
                        "also write guarded values: network, ids (asks the administrator "
                        "password), seatplan (the placed units, into the database)");
    waitOption(restore);

    CLI::App* send = app.add_subcommand("send", "send raw lines and print the replies");
    send->add_option("ROOM", o.room, "room name or address")->required();
    send->add_option("LINE", o.lines, "lines; each gets \\r\\n unless --no-newline")->required();
    send->add_option("--wait", o.sendWaitMs, "milliseconds to print replies (default 1000)")
        ->check(CLI::NonNegativeNumber);
    send->add_flag("--no-newline", o.noNewline, "send the lines without \\r\\n");

    CLI::App* trace = app.add_subcommand("trace", "every datagram both ways until Ctrl-C");
    trace->add_option("ROOM", o.room, "room name or address")->required();

    CLI::App* exporter = app.add_subcommand(
        "exporter", "link every stored room and serve their state on /metrics for monitoring");
    exporter->add_option("--listen", o.listen, "ADDRESS:PORT to serve on, e.g. 127.0.0.1:9123")
        ->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }
    if (status->parsed()) return RunStatus(o);
    if (snapshot->parsed()) return RunSnapshot(o);
    if (backup->parsed()) return RunBackup(o);
    if (diff->parsed()) return RunDiff(o);
    if (restore->parsed()) return RunRestore(o);
    if (send->parsed()) return RunSend(o);
    if (exporter->parsed()) return RunExporter(o);
    return RunTrace(o);
}
