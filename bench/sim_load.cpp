// Load generator for varna-sim: N host links (the tool's own CHost) to N
// simulated central units on consecutive loopback addresses, kept alive by
// their poll timers. Prints how many rooms are online once a second.
//
//   sim_load [--rooms N] [--first-ip A.B.C.D] [--seconds S]
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "link/CHost.h"
#include "platform/MessageSink.h"
#include "platform/PollReactor.h"
#include "protocol/Ipv4.h"
#include "sim/SimText.h"

namespace {

// A signal can interrupt the program between any two instructions, so the handler does no more
// than set this flag, and Run is given its address to see the request.
volatile std::sig_atomic_t stopRequested = 0;
void OnStop(int) {
    stopRequested = 1;
}

struct PrintSink : varna::MessageSink {
    void ShowMessage(std::string_view text, std::string_view caption) override {
        std::cerr << caption << ": " << text << "\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace varna;
    int rooms = 1000;
    int seconds = 0;  // 0: until Ctrl-C
    std::uint32_t first = 0x7F000002;
    // Options are read in pairs. A last word without a value ends the loop unread: "--rooms" alone
    // leaves the default of 1000.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        int number = 0;
        if (option == "--rooms" && sim::ParseNumber(argv[i + 1], number)) {
            rooms = number;
        } else if (option == "--seconds" && sim::ParseNumber(argv[i + 1], number)) {
            seconds = number;
        } else if (option != "--first-ip" || !sim::ParseIpv4(argv[i + 1], first) ||
                   !sim::IsLoopback(first)) {
            // An unknown option ends up here, and so does a known one whose value fails: "--rooms
            // x" misses the first test and is not "--first-ip" either.
            std::cerr << "usage: sim_load [--rooms N] [--first-ip 127.A.B.C] [--seconds S]\n";
            return 2;
        }
    }
    std::signal(SIGINT, OnStop);
    std::signal(SIGTERM, OnStop);

    PollReactor reactor;
    PrintSink sink;
    // Declared after the reactor and the sink, so the links are destroyed before the two objects
    // they were given.
    std::vector<std::unique_ptr<CHost>> hosts;
    for (int i = 0; i < rooms; ++i) {
        auto host = std::make_unique<CHost>(reactor, sink, nullptr);
        host->name = "room " + std::to_string(i + 1);
        // The sum is made in host order and converted afterwards, so it carries across bytes: with
        // the default first address, i = 254 gives 0x7F000100, which is 127.0.1.0.
        host->ip = protocol::HostToNetwork(first + static_cast<std::uint32_t>(i));
        if (!host->Connect()) {
            std::cerr << "sim_load: cannot open link " << i + 1 << "\n";
            return 1;
        }
        hosts.push_back(std::move(host));
    }

    constexpr int kReportIntervalMs = 1000;
    const std::int64_t startMs = reactor.NowMs();
    bool allOnline = false;
    const char* owner = "report";
    reactor.StartTimer(owner, 1, kReportIntervalMs, [&] {
        int online = 0;
        for (const auto& host : hosts) online += host->Synced() ? 1 : 0;
        std::cout << "online " << online << "/" << rooms << std::endl;
        if (online == rooms && !allOnline) {
            allOnline = true;
            std::cout << "all rooms online" << std::endl;
        }
        // The limit is looked at only on a report tick, so the run ends at the first tick at or
        // after it. The LL keeps the product in 64 bits.
        if (seconds > 0 && reactor.NowMs() - startMs >= seconds * 1000LL) reactor.Quit();
    });
    reactor.Run(&stopRequested);
    reactor.StopTimers(owner);
    for (const auto& host : hosts) host->Disconnect();
    return 0;
}
