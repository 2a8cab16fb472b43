// Feeds arbitrary datagrams to a room's report dispatcher. The room keeps its
// state across inputs, as a real room does across datagrams, and the main
// window's answers (current room, open window, shown unit) vary with the
// input so every branch of the refresh logic is reached.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/CHost.h"
#include "platform/ManualReactor.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "protocol/Lines.h"
#include "protocol/ReportReaders.h"
#include "state/HostViews.h"

namespace {

using namespace varna;

struct NoMessages : MessageSink {
    void ShowMessage(std::string_view, std::string_view) override {}
};

// Touches every unit it is handed, so a dangling record shows up under ASan.
struct TouchingViews : HostViews {
    const CHost* current = nullptr;
    const CUnitIcon* shown = nullptr;
    FloatingWindow window = FloatingWindow::None;
    volatile unsigned sink = 0;  // wraps freely

    bool Current(const CHost& host) const { return &host == current; }
    bool Open() const { return window != FloatingWindow::None; }

    // Touches what the window would redraw for each report.
    void ReportsHandled(CHost& host, unsigned changes) override {
        if (!Open() && (changes & kSettingsChanged) && Current(host)) Touch(host);
        if ((changes & kZonesChanged) && Current(host) && window == FloatingWindow::Zones) {
            sink = sink + static_cast<unsigned>(host.state.zoneGain[0][0]);
        }
    }
    void WentOffline(CHost&) override {}
    void UnitChanged(CHost&, CUnitIcon& unit, UnitChange) override {
        if (shown == &unit) sink = sink + static_cast<unsigned>(unit.info.id);
    }
    void UnitTypeReported(CHost&, CUnitIcon& unit, int typeCode) override {
        if (shown == &unit) sink = sink + static_cast<unsigned>(typeCode);
    }
    void PresenceListed(CHost& host) override {
        if (Current(host)) host.Send(protocol::cmd::GetZoneMembers());
    }
    void RegistrationListed(CHost& host) override {
        if (window == FloatingWindow::Units) Touch(host);
    }
    void CameraConfigLine(CHost& host, std::string_view line) override {
        if (!Current(host) || window != FloatingWindow::Camera) return;
        protocol::CameraConfig config;
        protocol::ReadCameraConfig(line, config);
    }
    void CameraBinding(CHost&, std::string_view text) override {
        sink = sink + static_cast<unsigned>(static_cast<int>(text.size()));
    }
    void CameraMicOpened(CHost&, std::string_view label, int id) override {
        sink = sink + static_cast<unsigned>(static_cast<int>(label.size()) + id);
    }
    void LevelGroupChanged(CHost& host) override {
        if (Current(host)) sink = sink + static_cast<unsigned>(static_cast<int>(host.state.amip));
    }
    void ManualIdModeChanged(CHost&) override {}
    void UnitDestroyed(CHost&, CUnitIcon& unit) override {
        if (shown == &unit) shown = nullptr;
    }

    void Touch(CHost& host) {
        for (const auto& unit : host.units.MapUnits())
            sink = sink + static_cast<unsigned>(unit->info.id);
        for (const auto& [key, unit] : host.units.RegisteredUnits())
            sink = sink + static_cast<unsigned>(unit->info.zone);
        for (const CUnitIcon* slot : host.state.openChannels) {
            if (slot) sink = sink + static_cast<unsigned>(slot->info.micOn);
        }
        if (shown) sink = sink + static_cast<unsigned>(shown->info.id);
    }
};

struct Room {
    ManualReactor reactor;
    NoMessages messages;
    TouchingViews views;
    CHost host{reactor, messages, &views};

    Room() {
        host.ip = protocol::MakeIpv4(127, 0, 1, 200);
        for (int id : {10001, 10002, 10003, 10254, 11001}) {
            auto unit = std::make_unique<CUnitIcon>();
            unit->info.id = id;
            host.units.AddMapUnit(std::move(unit));
        }
    }

    // The first byte sets the main window's answers and may move a unit
    // between the lists, as the units window does.
    void Configure(std::uint8_t control) {
        views.current = (control & 1) ? &host : nullptr;
        constexpr FloatingWindow kWindows[] = {FloatingWindow::None, FloatingWindow::Camera,
                                               FloatingWindow::Units, FloatingWindow::Zones};
        views.window = kWindows[(control >> 1) & 3];
        const auto& map = host.units.MapUnits();
        const auto& registered = host.units.RegisteredUnits();
        if ((control & 0x08) && !map.empty()) views.shown = map[control % map.size()].get();
        if ((control & 0x10) && !registered.empty()) views.shown = registered.begin()->second;
        if (control & 0x20) {
            if (!registered.empty()) host.units.PlaceOnMap(registered.rbegin()->second->info.id);
        }
        if ((control & 0x40) && !map.empty()) host.units.RemoveFromMap(map.front()->info.id);
        // A factory reset now and then, and whenever the lists grow far beyond
        // a real room's 254 units, keeps each input quick to run.
        if (control == 0xFF || registered.size() > 300 || map.size() > 300) host.units.Clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Room* room = new Room;  // lives for the whole run, like a room
    if (size == 0) return 0;
    room->Configure(data[0]);
    std::string datagram(reinterpret_cast<const char*>(data + 1), size - 1);
    if (datagram.size() > static_cast<std::size_t>(protocol::kMaxDatagramBytes)) {
        datagram.resize(protocol::kMaxDatagramBytes);
    }
    room->host.ParseReports(datagram);
    // Let the timers run now and then: offline, polling on a closed link.
    if (data[0] & 0x80) room->reactor.Advance(7000);

    protocol::Levels levels;
    protocol::DecodeLevels(datagram, levels);
    protocol::Ipv4 address;
    protocol::ParseIpv4(datagram, address);
    return 0;
}
