// varna-sim: simulated central units for tests and demos.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "SimCommandLine.h"
#include "SimText.h"
#include "Simulator.h"
#include "platform/PollReactor.h"

namespace {

// A signal handler may write this type; the work itself is left to the reactor loop and its
// timers.
volatile std::sig_atomic_t stopRequested = 0;
// A count and not a flag: the timer in main takes odd as silent and even as answering.
volatile std::sig_atomic_t silenceToggles = 0;

void OnStopSignal(int) {
    stopRequested = 1;
}

void OnSilenceSignal(int) {
    silenceToggles = silenceToggles + 1;
}

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // No further signals are blocked while a handler runs. The signal being handled is blocked by
    // default, so two SIGUSR1 increments cannot interleave.
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: poll() returns at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The same structure is reused, so SIGUSR1 also interrupts poll() without a restart.
    action.sa_handler = OnSilenceSignal;
    sigaction(SIGUSR1, &action, nullptr);
}

// A thousand units need a thousand sockets: take the hard limit.
void RaiseDescriptorLimit() {
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges. A failure is not
    // reported here; too few descriptors then show up as an error from Start.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Keeps long-running output bounded: received lines are only logged with --verbose.
constexpr int kCommandReceivedLimit = 64;

}  // namespace

int main(int argc, char** argv) {
    using namespace varna::sim;
    SimOptions options;
    // Replaces the default of 1000 before parsing, so the parser already receives options with
    // this limit.
    options.receivedLimit = kCommandReceivedLimit;
    CommandAction action = CommandAction::Invalid;
    std::string error;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, action,
                          error)) {
        std::cerr << "varna-sim: " << error << "\n\n" << UsageText();
        // Exit status 2 means a bad command line, 1 a failed start and 0 a normal end, help and
        // version included.
        return 2;
    }
    if (action == CommandAction::Help) {
        std::cout << UsageText();
        return 0;
    }
    if (action == CommandAction::Version) {
        std::cout << "varna-sim " << VARNA_VERSION << "\n";
        return 0;
    }
    // Installed before the units start, so that Ctrl-C during the start sets the flag instead of
    // ending the process. The descriptor limit must also be raised before Start opens the sockets.
    InstallStopHandlers();
    RaiseDescriptorLimit();
    // Declared before the simulator and so destroyed after it: the simulator's destructor still
    // calls the reactor to stop its timers.
    varna::PollReactor reactor;
    const SimLog log = [](const std::string& line) { std::cout << line << std::endl; };
    Simulator simulator(reactor, options, log);
    if (!simulator.Start(error)) {
        std::cerr << "varna-sim: " << error << "\n";
        return 1;
    }
    // Start has already checked this range, so the sum cannot leave the loopback network.
    const std::uint32_t last = options.firstIp + static_cast<std::uint32_t>(options.rooms - 1);
    std::cout << "varna-sim: " << options.rooms << " central unit(s) on "
              << FormatIpv4(options.firstIp) << (options.rooms > 1 ? " to " + FormatIpv4(last) : "")
              << " port " << kControlPort << ", " << options.mics
              << " registered microphone unit(s) each";
    if (options.mics > 0) std::cout << " (chair " << NthUnitId(0) << ")";
    std::cout << "\n";
    std::cout << "varna-sim: multicast "
              << (options.multicast ? "on: LAN search 224.1.1.1:10013, levels to port 10300"
                                    : "off")
              << "\n";
    // Only faults that are set get a line, so a run without faults prints none.
    const SimFaults& f = options.faults;
    if (f.silent) std::cout << "varna-sim: fault: silent\n";
    if (f.dropPercent) std::cout << "varna-sim: fault: drop " << f.dropPercent << "%\n";
    if (f.delayMs) std::cout << "varna-sim: fault: delay " << f.delayMs << " ms\n";
    if (f.wrongSource)
        std::cout << "varna-sim: fault: send from " << FormatIpv4(f.wrongSource) << "\n";
    if (f.mangle == Mangle::Truncate || f.mangle == Mangle::Garble) {
        std::cout << "varna-sim: fault: " << (f.mangle == Mangle::Truncate ? "truncate" : "garble")
                  << " " << f.manglePercent << "% of datagrams\n";
    }
    std::cout << "varna-sim: running; Ctrl-C stops" << std::endl;
    if (options.verbose) {
        // Print what arrived since the last check, a few times a second.
        static const int kVerboseTimer = 1;
        static const int kVerboseIntervalMs = 100;
        // The address of options serves as the owner key for both of main's timers, which keeps
        // them apart from the simulator's own timer.
        reactor.StartTimer(&options, kVerboseTimer, kVerboseIntervalMs, [&simulator] {
            for (int i = 0; i < simulator.UnitCount(); ++i) {
                SimUnit& unit = simulator.Unit(i);
                for (const std::string& line : unit.Received()) {
                    std::cout << FormatIpv4(unit.Address()) << " < " << StripLineEnd(line) << "\n";
                }
                // Cleared after printing, so that each line appears once.
                unit.ClearReceived();
            }
            std::cout.flush();
        });
    }
    // SIGUSR1 silences every unit, the next one brings them back (demos of a
    // room going offline).
    static const int kSignalTimer = 2;
    static const int kSignalCheckMs = 100;
    reactor.StartTimer(&options, kSignalTimer, kSignalCheckMs, [&simulator] {
        // Kept between calls, so the faults change only after a new signal and not on every tick.
        static std::sig_atomic_t seen = 0;
        if (silenceToggles == seen) return;
        seen = silenceToggles;
        // Two signals within one interval take the count from 0 to 2, which is even, so the units
        // go on answering. Units started with the silent fault stay silent at the first signal and
        // answer after the second.
        const bool silent = seen % 2 == 1;
        for (int i = 0; i < simulator.UnitCount(); ++i) simulator.Unit(i).Faults().silent = silent;
        std::cout << "varna-sim: " << (silent ? "silent" : "answering again") << std::endl;
    });
    reactor.Run(&stopRequested);
    // The callbacks hold a reference to the simulator, so they are ended while it still exists.
    reactor.StopTimers(&options);
    // Called here so that the sockets are closed before the last message; the destructor's own
    // call then finds nothing left to do.
    simulator.Stop();
    std::cout << "varna-sim: stopped" << std::endl;
    return 0;
}
