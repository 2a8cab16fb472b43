// varna-ctl: status, backup, restore and traffic of rooms from the command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Commands.h"
#include "CtlExit.h"
#include "DataFolder.h"

namespace {

using namespace varna::ctl;

// --wait in seconds; send's wait was milliseconds once, so a large bare
// number there is still read that way (with a warning) and old scripts keep
// their timing.
constexpr double kWaitMinSeconds = 0.1;
// The limit is shared by both forms of --wait. send compares against it after turning milliseconds
// into seconds, so 3600000ms is exactly 3600 and passes.
constexpr double kWaitMaxSeconds = 3600;
// The bound itself counts as milliseconds: a bare 99 is 99 seconds, a bare 100 is 0.1 seconds. A
// longer wait for send therefore has to be written in milliseconds, 120000 for two minutes.
constexpr double kLegacySendWaitMs = 100;  // from here on, send --wait N meant milliseconds

// The whole text must be the number: strtod stops at the first character it can't use, so "5x"
// leaves end on the x and fails. Empty text needs its own test, because there end already stands
// on the terminator. On failure seconds has still been overwritten, so use it after true only.
bool ReadSeconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0';
}

// %g drops trailing zeros, so the text reads: seconds from 0.1 to 3600, not "abc". Callers pass
// the text as typed.
std::string WaitRangeError(const std::string& text) {
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", kWaitMinSeconds, kWaitMaxSeconds);
    return "seconds from " + std::string(range) + ", not \"" + text + "\"";
}

// CLI11 runs this on the raw text before converting it. A returned message refuses the value and
// surfaces as a ParseError; the text itself is left unchanged.
const CLI::Validator kWaitSeconds(
    [](std::string& text) {
        double seconds = 0;
        if (!ReadSeconds(text, seconds) || seconds < kWaitMinSeconds || seconds > kWaitMaxSeconds) {
            return WaitRangeError(text);
        }
        // To CLI11 an empty string means the value passed.
        return std::string();
    },
    "SECONDS");

// "2" is two seconds, "500ms" half a second; a bare 100 or more is taken as
// milliseconds, as send's --wait once was.
bool ReadSendWait(const std::string& text, double& seconds, std::string& error) {
    // Work on a copy, so that errors and the warning can quote what was typed, suffix included.
    std::string number = text;
    const bool ms = number.ends_with("ms");
    // "500ms" becomes "500"; a lone "ms" becomes empty and is refused by ReadSeconds.
    if (ms) number.resize(number.size() - 2);
    if (!ReadSeconds(number, seconds)) {
        error = "--wait: " + WaitRangeError(text);
        return false;
    }
    // With the suffix the size doesn't matter: 50ms is 0.05 seconds, while a bare 50 stays 50
    // seconds.
    if (ms || seconds >= kLegacySendWaitMs) {
        if (!ms) {
            // Printed before the division below, hence the division here: for 1500 it suggests 1.5
            // or 1500ms.
            std::cerr << "varna-ctl: send --wait is in seconds now; " << text
                      << " is read as milliseconds (write " << seconds / 1000 << " or " << text
                      << "ms)\n";
        }
        seconds /= 1000;
    }
    // The range applies to the converted value: a bare 5000000 has become 5000 by now and is
    // refused.
    if (seconds < 0 || seconds > kWaitMaxSeconds) {
        error = "--wait: " + WaitRangeError(text);
        return false;
    }
    return true;
}

std::string Names(const CLI::App& app) {
    std::string names;
    // The filter that accepts everything is needed: without one, get_subcommands returns the
    // commands found on the command line, not those defined.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    return names;
}

// One line naming what was wrong; a mistyped command gets the list of commands.
int UsageError(CLI::App& app, const CLI::ParseError& e) {
    // Follow the commands that were parsed down to the deepest one, so that "rooms lst" is
    // reported against rooms and its list rather than the top level.
    CLI::App* at = &app;
    while (!at->get_subcommands().empty()) at = at->get_subcommands().front();
    // True for the program itself and for rooms, the two levels that call require_subcommand.
    const bool wantsCommand = at->get_require_subcommand_min() > 0;
    std::vector<std::string> extra = at->remaining();
    if (extra.empty()) extra = app.remaining();  // fallthrough hands them up
    // The trailing space lets the name join the messages below; at the top level it is empty and
    // they still read properly.
    std::string where = at == &app ? "" : at->get_name() + " ";
    // A leftover that starts with "-" is a mistyped option, not a command, so it goes to the last
    // branch with CLI11's own message.
    if (wantsCommand && !extra.empty() && !extra.front().starts_with("-")) {
        std::cerr << "varna-ctl: \"" << where << extra.front() << "\" is no command; the " << where
                  << "commands are: " << Names(*at) << "\n";
    } else if (wantsCommand && extra.empty() && at->get_subcommands().empty()) {
        std::cerr << "varna-ctl: " << where << "needs a command: " << Names(*at) << "\n";
    } else {
        std::cerr << "varna-ctl: " << where << e.what() << "\n";
    }
    std::cerr << "Run varna-ctl " << where << "--help for more.\n";
    return kExitUsage;
}

}  // namespace

// Declares the command line, parses it, then hands the filled options to one Run function, whose
// result is the exit code. The parser keeps references to o and sendWait, so both must still exist
// when parse runs.
int main(int argc, char** argv) {
    CtlOptions o;
    // Needed before the parser is built because the help text shows it; it is also the fallback
    // once parsing is done.
    const std::string defaultDatabase = DefaultDatabasePath();
    CLI::App app{
        "varna-ctl: status, snapshots, restore and traffic of the rooms in the tool's\n"
        "database, and the list of rooms itself.\n"
        "The database: --db PATH; else demodb.db in the working folder when there is one;\n"
        "else demodb.db in the data folder the desktop entry uses ($XDG_DATA_HOME/varna,\n"
        "else ~/.local/share/varna). Here that is " +
            defaultDatabase +
            ".\n"
            "Exit codes: 0 done (restore: the room holds every value of the file),\n"
            "1 differences, or values that did not take, 2 usage, 3 database missing or\n"
            "unreadable, 4 unknown room, 5 room offline, 6 bad file or a value out of range\n"
            "(nothing sent), 7 password refused, 8 restore left values unwritten (not read\n"
            "in time, or needing --include), 9 interrupted by a signal, 10 a window holds\n"
            "the database.",
        "varna-ctl"};
    // Exactly one command per run. That is why several commands can bind the same fields of o,
    // such as json, file and output, without clashing.
    app.require_subcommand(1);
    app.fallthrough();  // --db anywhere on the line
    app.set_version_flag("--version", std::string("varna-ctl ") + VARNA_VERSION);
    app.add_option("--db", o.databasePath, "the rooms database (here: " + defaultDatabase + ")");

    // The field is written only when --wait is given; otherwise the default in CtlOptions stands.
    auto waitOption = [&](CLI::App* sub) {
        sub->add_option("--wait", o.waitSeconds, "seconds to wait for the rooms (default 7)")
            ->check(kWaitSeconds);
    };
    // Positionals are filled in the order they are added, so call this before adding FILE or LINE.
    auto roomArgument = [&](CLI::App* sub) {
        sub->add_option("ROOM", o.room, "room name or address")->required();
    };
    CLI::App* status = app.add_subcommand("status", "every stored room at once");
    status->add_flag("--json", o.json, "print JSON (docs/json-formats.md)");
    status->add_flag("--fail-offline", o.failOffline,
                     "exit with 5 when any room is offline (for monitoring)");
    waitOption(status);

    CLI::App* snapshot = app.add_subcommand("snapshot", "every readable value of a room as JSON");
    roomArgument(snapshot);
    snapshot->add_option("-o,--output", o.output, "write to this file (-: the output)");
    waitOption(snapshot);

    CLI::App* backup = app.add_subcommand(
        "backup", "snapshot a room to backups/<address>-<date-time>.json beside the database");
    roomArgument(backup);
    waitOption(backup);

    CLI::App* diff = app.add_subcommand("diff", "what differs between a room and a snapshot");
    roomArgument(diff);
    diff->add_option("FILE", o.file, "snapshot file (-: standard input)")->required();
    waitOption(diff);

    CLI::App* restore = app.add_subcommand("restore", "write a snapshot's values back to a room");
    roomArgument(restore);
    restore->add_option("FILE", o.file, "snapshot file (-: standard input)")->required();
    restore->add_flag("--dry-run", o.dryRun, "show what would be sent, send no set line");
    restore->add_option("--include", o.include,
                        "also write guarded values: network, ids (asks the administrator "
                        "password), seatplan (the placed units, into the database)");
    waitOption(restore);

    CLI::App* send = app.add_subcommand("send", "send raw lines and print the replies");
    roomArgument(send);
    send->add_option("LINE", o.lines, "lines; each gets \\r\\n unless --no-newline")->required();
    // Kept as text and converted after parsing, since kWaitSeconds would refuse "500ms". Empty
    // means the option was not given.
    std::string sendWait;
    send->add_option("--wait", sendWait,
                     "seconds to print replies (default 1; 500ms also works; no reply: exit 5)");
    send->add_flag("--no-newline", o.noNewline, "send the lines without \\r\\n");

    CLI::App* trace = app.add_subcommand("trace", "every datagram both ways until Ctrl-C");
    roomArgument(trace);

    CLI::App* rooms = app.add_subcommand(
        "rooms", "the list of rooms in the database (refused while a window holds it)");
    rooms->require_subcommand(1);
    CLI::App* roomsList = rooms->add_subcommand("list", "every room with its address");
    roomsList->add_flag("--json", o.json, "print JSON (docs/json-formats.md)");
    CLI::App* roomsAdd =
        rooms->add_subcommand("add", "add a room (creates the database when missing)");
    roomsAdd
        ->add_option("NAME", o.name, "its name, at most 20 bytes in GBK (10 Chinese characters)")
        ->required();
    roomsAdd->add_option("ADDRESS", o.address, "its address, like 192.168.1.20")->required();
    CLI::App* roomsRemove =
        rooms->add_subcommand("remove", "remove a room and the units placed on its map");
    roomArgument(roomsRemove);
    CLI::App* roomsImport = rooms->add_subcommand(
        "import", "add the rooms of a CSV file (UTF-8, first line \"name,address\")");
    roomsImport->add_option("FILE", o.file, "CSV file (-: standard input)")->required();
    CLI::App* roomsExport = rooms->add_subcommand("export", "the rooms as CSV, for import");
    roomsExport->add_option("-o,--output", o.output, "write to this file (-: the output)");

    CLI::App* exporter = app.add_subcommand(
        "exporter", "link every stored room and serve their state on /metrics for monitoring");
    exporter->add_option("--listen", o.listen, "ADDRESS:PORT to serve on, e.g. 127.0.0.1:9123")
        ->required();

    CLI::App* history = app.add_subcommand(
        "history", "what the window and varna-ctl changed in a room, newest first");
    roomArgument(history);
    history->add_flag("--json", o.json, "print JSON (docs/json-formats.md)");
    history->add_option("--since", o.since,
                        "only changes from then on: 2027-01-04T10:00:00Z, 2027-01-04, or 90m, "
                        "12h, 7d back from now");

    try {
        // The help and version requests are thrown as exceptions derived from ParseError, so their
        // handlers must come first; otherwise --help would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return UsageError(app, e);
    }
    // Done after parsing, so a path given with --db wins.
    if (o.databasePath.empty()) o.databasePath = defaultDatabase;
    if (status->parsed()) return RunStatus(o);
    if (snapshot->parsed()) return RunSnapshot(o);
    if (backup->parsed()) return RunBackup(o);
    if (diff->parsed()) return RunDiff(o);
    if (restore->parsed()) return RunRestore(o);
    if (send->parsed()) {
        std::string error;
        // A bad wait ends the run here, before anything is sent.
        if (!sendWait.empty() && !ReadSendWait(sendWait, o.sendWaitSeconds, error)) {
            std::cerr << "varna-ctl: " << error << "\n";
            return kExitUsage;
        }
        return RunSend(o);
    }
    if (trace->parsed()) return RunTrace(o);
    if (history->parsed()) return RunHistory(o);
    if (exporter->parsed()) return RunExporter(o);
    if (roomsList->parsed()) return RunRoomsList(o);
    if (roomsAdd->parsed()) return RunRoomsAdd(o);
    if (roomsRemove->parsed()) return RunRoomsRemove(o);
    if (roomsImport->parsed()) return RunRoomsImport(o);
    // Parsing guarantees a command, and rooms one of its own, so only export is left. A new
    // command needs its own test above, or it would run as an export.
    return RunRoomsExport(o);
}
