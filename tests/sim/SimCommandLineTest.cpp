/*
 * Checks how a list of argument strings becomes a SimOptions and a CommandAction. The cases go
 * through the local Parse helper, which folds the parser's success flag and its action into one
 * value to compare. They cover a full command line, the defaults with help, and refused input.
 */
#include <gtest/gtest.h>

#include "sim/SimCommandLine.h"
#include "sim/SimText.h"

namespace varna::sim {
namespace {

// A refusal and an action left unset both come back as Invalid, while error keeps the parser's
// message for the caller.
CommandAction Parse(std::vector<std::string> args, SimOptions& options, std::string& error) {
    CommandAction action = CommandAction::Invalid;
    if (!ParseCommandLine(args, options, action, error)) return CommandAction::Invalid;
    return action;
}

TEST(SimCommandLineTest, ReadsEveryOption) {
    SimOptions o;
    std::string error;
    EXPECT_EQ(Parse({"--rooms",   "1000",        "--first-ip",  "127.0.5.2",
                     "--mics",    "30",          "--multicast", "--drop",
                     "25",        "--delay",     "300",         "--wrong-source",
                     "127.0.9.9", "--malformed", "truncate",    "--malformed-share",
                     "10",        "--seed",      "7",           "--silent",
                     "--verbose"},
                    o, error),
              CommandAction::Run)
        << error;
    EXPECT_EQ(o.rooms, 1000);
    EXPECT_EQ(FormatIpv4(o.firstIp), "127.0.5.2");
    EXPECT_EQ(o.mics, 30);
    EXPECT_TRUE(o.multicast);
    EXPECT_EQ(o.faults.dropPercent, 25);
    EXPECT_EQ(o.faults.delayMs, 300);
    EXPECT_EQ(FormatIpv4(o.faults.wrongSource), "127.0.9.9");
    EXPECT_EQ(o.faults.mangle, Mangle::Truncate);
    EXPECT_EQ(o.faults.manglePercent, 10);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_TRUE(o.faults.silent);
    EXPECT_TRUE(o.verbose);
}

TEST(SimCommandLineTest, DefaultsAndHelp) {
    SimOptions o;
    std::string error;
    // Runs before the next Parse, which gets the same o with "--rooms 2" and could overwrite the
    // default of 1.
    EXPECT_EQ(Parse({}, o, error), CommandAction::Run);
    EXPECT_EQ(FormatIpv4(o.firstIp), "127.0.0.2");
    EXPECT_EQ(o.rooms, 1);
    EXPECT_FALSE(o.multicast);
    EXPECT_EQ(Parse({"--rooms", "2", "--help"}, o, error), CommandAction::Help);
    for (const char* name : {"--rooms", "--first-ip", "--mics", "--multicast"}) {
        EXPECT_NE(UsageText().find(name), std::string::npos) << name;
    }
}

TEST(SimCommandLineTest, RefusesBadArguments) {
    // Covers a missing value, an unknown option, out-of-range numbers, a three-part address and
    // addresses outside 127.x.x.x.
    const std::vector<std::vector<std::string>> bad = {
        {"--rooms", "0"},          {"--rooms"},
        {"--rooms", "-3"},         {"--first-ip", "192.168.1.2"},
        {"--first-ip", "127.0.0"}, {"--mics", "1271"},
        {"--drop", "101"},         {"--wrong-source", "10.1.1.1"},
        {"--malformed", "maybe"},  {"--frobnicate"},
    };
    for (const auto& args : bad) {
        // Fresh objects for each case, so a message from an earlier refusal cannot satisfy the
        // check that error is filled.
        SimOptions o;
        std::string error;
        EXPECT_EQ(Parse(args, o, error), CommandAction::Invalid) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace varna::sim
