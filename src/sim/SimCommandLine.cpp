/*
 * Turns the argument list of varna-sim into a SimOptions record and an action for the caller to
 * carry out. ParseCommandLine walks the arguments once from left to right: plain switches are
 * stored at once, and the other known options consume the argument after them and check it. The
 * first wrong argument stops the walk with a message in error, so the caller has to test the
 * result before it uses options or action. UsageText holds the matching help text.
 */
#include "SimCommandLine.h"

#include "SimText.h"

namespace varna::sim {

// The defaults and limits are written out here as plain text and not taken from SimOptions or
// kUnitIdCount, so a changed default, limit or option name has to be changed here as well.
std::string UsageText() {
    return "Usage: varna-sim [options]\n"
           "Plays simulated central units, each on its own loopback address, UDP port 6000.\n"
           "\n"
           "  --rooms N             central units on consecutive addresses (default 1)\n"
           "  --first-ip A.B.C.D    address of the first unit, inside 127.0.0.0/8\n"
           "                        (default 127.0.0.2)\n"
           "  --mics M              registered microphone units per central unit, the first\n"
           "                        a chair, IDs 10001 upward (default 8, at most 1270)\n"
           "  --multicast           answer the LAN search on 224.1.1.1:10013 and send level\n"
           "                        datagrams to the audio group, port 10300; run this only\n"
           "                        inside a private network namespace (see below)\n"
           "  --silent              receive but never answer\n"
           "  --drop PERCENT        lose this share of outgoing datagrams\n"
           "  --delay MS            send every datagram this much later\n"
           "  --wrong-source A.B.C.D  send from this loopback address instead\n"
           "  --malformed truncate|garble  spoil outgoing datagrams\n"
           "  --malformed-share PERCENT    share of datagrams spoiled (default 100)\n"
           "  --seed N              seed of the drop and spoil decisions (default 1)\n"
           "  --version-text TEXT   firmware version the units report (any bytes, GBK too)\n"
           "  --verbose             print every line received\n"
           "  --help                this text\n"
           "  --version             the version of varna-sim\n"
           "\n"
           "Stop with Ctrl-C. SIGUSR1 silences every unit; the next SIGUSR1 brings them back.\n"
           "\n"
           "In a private network namespace (unshare -rn) only loopback exists, so nothing\n"
           "sent there reaches a real network. Inside it, bring loopback up and route\n"
           "multicast to it first: ip link set lo up; ip route add 224.0.0.0/4 dev lo\n";
}

namespace {
// Parses straight into the caller's option, so after a refusal such as 101 the field may already
// have changed; that does no harm as long as failed options are thrown away.
bool Percent(const std::string& text, int& value) {
    return ParseNumber(text, value) && value <= 100;
}
}  // namespace

// Fields whose option does not appear keep the value the caller put in, and a repeated option
// overwrites the earlier one. On failure options may hold the settings read so far and even the
// refused value.
bool ParseCommandLine(const std::vector<std::string>& args, SimOptions& options,
                      CommandAction& action, std::string& error) {
    action = CommandAction::Run;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Help and version end the walk at once, so arguments after them are not checked, while a
        // wrong argument before them still fails first.
        if (option == "--help" || option == "-h") {
            action = CommandAction::Help;
            return true;
        }
        if (option == "--version") {
            action = CommandAction::Version;
            return true;
        }
        if (option == "--multicast") {
            options.multicast = true;
            continue;
        }
        if (option == "--silent") {
            options.faults.silent = true;
            continue;
        }
        if (option == "--verbose") {
            options.verbose = true;
            continue;
        }
        // Sorting out the options that take a value first lets an unknown name be reported as
        // such, even as the last argument, and not as one lacking its value. A new option with a
        // value needs an entry here and a branch below.
        const bool takesValue = option == "--rooms" || option == "--first-ip" ||
                                option == "--mics" || option == "--drop" || option == "--delay" ||
                                option == "--wrong-source" || option == "--malformed" ||
                                option == "--malformed-share" || option == "--seed" ||
                                option == "--version-text";
        if (!takesValue) {
            error = "unknown option " + option;
            return false;
        }
        if (i + 1 == args.size()) {
            error = option + " needs a value";
            return false;
        }
        // The next argument is taken as it is, even if it starts with dashes: "--version-text
        // --help" sets the text to "--help" and shows no help. The increment keeps the loop from
        // reading it again as an option.
        const std::string& value = args[++i];
        int number = 0;
        std::uint32_t address = 0;
        bool ok = true;
        if (option == "--version-text") {
            // Any bytes but a line end, as a central unit's firmware may report.
            ok = !value.empty() && value.find_first_of("\r\n") == std::string::npos;
            options.versionText = value;
        } else if (option == "--rooms") {
            ok = ParseNumber(value, number) && number >= 1;
            options.rooms = number;
        } else if (option == "--mics") {
            ok = ParseNumber(value, number) && number <= kUnitIdCount;
            options.mics = number;
        } else if (option == "--first-ip" || option == "--wrong-source") {
            // Both addresses have to be loopback ones, which also keeps 0 out of wrongSource,
            // where it means off.
            ok = ParseIpv4(value, address) && IsLoopback(address);
            (option == "--first-ip" ? options.firstIp : options.faults.wrongSource) = address;
        } else if (option == "--drop") {
            ok = Percent(value, options.faults.dropPercent);
        } else if (option == "--malformed-share") {
            ok = Percent(value, options.faults.manglePercent);
        } else if (option == "--delay") {
            ok = ParseNumber(value, options.faults.delayMs);
        } else if (option == "--seed") {
            ok = ParseNumber(value, number);
            options.seed = static_cast<unsigned>(number);
        } else if (option == "--malformed") {
            // Any other word fails here, so the Garble that the next line stores for it goes no
            // further than the failed call.
            ok = value == "truncate" || value == "garble";
            options.faults.mangle = value == "truncate" ? Mangle::Truncate : Mangle::Garble;
        }
        if (!ok) {
            error = "bad value for " + option + ": " + value;
            return false;
        }
    }
    return true;
}

}  // namespace varna::sim
