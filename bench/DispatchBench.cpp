// The report dispatcher on a full datagram of mixed reports for a room with
// 254 registered units, next to a bare scan of the same bytes for "\r\n".
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "link/CHost.h"
#include "platform/ManualReactor.h"
#include "protocol/Commands.h"
#include "protocol/Lines.h"
#include "state/HostViews.h"

namespace varna {
namespace {

constexpr int kUnitCount = 254;
constexpr int kFirstUnitId = 10001;

// Handlers that do nothing except PresenceListed, so the timed loop measures the dispatcher and
// not the work of a window.
struct QuietViews : HostViews {
    const CHost* current = nullptr;
    void ReportsHandled(CHost&, unsigned) override {}
    void WentOffline(CHost&) override {}
    void UnitChanged(CHost&, CUnitIcon&, UnitChange) override {}
    void UnitTypeReported(CHost&, CUnitIcon&, int) override {}
    // As the window does for its current room.
    void PresenceListed(CHost& host) override {
        // current is null until Room sets it; without that step this handler would send nothing.
        if (&host == current) host.Send(protocol::cmd::GetZoneMembers());
    }
    void RegistrationListed(CHost&) override {}
    void CameraConfigLine(CHost&, std::string_view) override {}
    void CameraBinding(CHost&, std::string_view) override {}
    void CameraMicOpened(CHost&, std::string_view, int) override {}
    void LevelGroupChanged(CHost&) override {}
    void ManualIdModeChanged(CHost&) override {}
    void UnitDestroyed(CHost&, CUnitIcon&) override {}
};

struct NoMessages : MessageSink {
    void ShowMessage(std::string_view, std::string_view) override {}
};

// The mixed reports a busy central unit sends, cycled until 1300 bytes are full.
std::string MixedDatagram() {
    std::string datagram;
    auto add = [&](const std::string& line) {
        // A line goes in whole or not at all, so the datagram never ends in the middle of a
        // report.
        if (datagram.size() + line.size() > protocol::kMaxDatagramBytes) return false;
        datagram += line;
        return true;
    };
    for (int i = 0;; ++i) {
        // 37 and 254 share no factor, so the ids jump about, yet each comes up once in 254 rounds:
        // i = 0 gives 10001, i = 1 gives 10038, and i = 7 gives 259 % 254 = 5, so 10006.
        const std::string id = std::to_string(kFirstUnitId + (i * 37) % kUnitCount);
        const std::string n = std::to_string(1 + i % 4);
        const std::string lines[] = {
            "unit-r-micgain-" + id + "," + std::to_string(i % 11) + "\r\n",
            "pxm-r-aivol-" + n + "," + std::to_string(i % 99) + "\r\n",
            "sys-r-micchnon-" + id + ",0,10002,0,0,0,0,0,0,0\r\n",
            "unit-r-hpvol-" + id + ",5\r\n",
            "pxm-r-micidps-" + id + "," + std::to_string(i % 5) + "\r\n",
            "sys-r-micon-1," + id + ",0\r\n",
            "pxm-r-psvol-" + n + ",65535,0,1,2,3\r\n",
            "unit-r-mictype-" + id + ",5\r\n",
            "sys-r-micmax-4\r\n",
            "pxm-r-hc595-" + n + ",1\r\n",
            "net-r-amip-224.1.1.1\r\n",
        };
        for (const std::string& line : lines) {
            // The only way out of the endless loop: the first line that does not fit ends the
            // datagram, even if a later, shorter one would.
            if (!add(line)) return datagram;
        }
    }
}

// host is built from the three members above it, so they must stay declared before it: they are
// then constructed first and destroyed last.
struct Room {
    ManualReactor reactor;
    NoMessages messages;
    QuietViews views;
    CHost host{reactor, messages, &views};

    Room() {
        // Set before the registration report below is parsed, so PresenceListed can already
        // recognise the host during that parse.
        views.current = &host;
        // Half the units placed on the map, all of them registered.
        for (int i = 0; i < kUnitCount; i += 2) {
            // Steps of two give 127 units, with ids 10001, 10003 and so on up to 10253.
            auto unit = std::make_unique<CUnitIcon>();
            unit->info.id = kFirstUnitId + i;
            host.units.AddMapUnit(std::move(unit));
        }
        std::string list = "sys-r-micreg-0";
        for (int i = 0; i < kUnitCount; ++i) list += "," + std::to_string(kFirstUnitId + i);
        host.ParseReports(list + "\r\n");
    }
};

void BM_Dispatch(benchmark::State& state) {
    // Built once, outside the timed loop. From the second pass on, the same reports meet the state
    // that the earlier passes left in the host.
    Room room;
    const std::string datagram = MixedDatagram();
    for (auto _ : state) room.host.ParseReports(datagram);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * datagram.size());
    state.counters["bytes"] = static_cast<double>(datagram.size());
    state.counters["registered"] = static_cast<double>(room.host.units.RegisteredUnits().size());
}
BENCHMARK(BM_Dispatch);

void BM_ScanLineEnds(benchmark::State& state) {
    const std::string datagram = MixedDatagram();
    for (auto _ : state) {
        // The count and the line pointers go through DoNotOptimize so that the compiler cannot
        // drop the scan as unused work.
        int lines = 0;
        protocol::ForEachLine(datagram, [&](std::string_view line) {
            benchmark::DoNotOptimize(line.data());
            ++lines;
        });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * datagram.size());
}
BENCHMARK(BM_ScanLineEnds);

}  // namespace
}  // namespace varna
