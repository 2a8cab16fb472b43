#pragma once

#include <string>
#include <vector>

#include "link/CHost.h"
#include "protocol/Ipv4.h"
#include "state/HostViews.h"

namespace varna::testing {

// Records every call of the dispatcher into the main window, in order.
struct ViewsRecorder : HostViews {
    const CHost* current = nullptr;
    const CUnitIcon* shown = nullptr;
    FloatingWindow window = FloatingWindow::None;
    std::vector<std::string> calls;

    const CHost* CurrentHost() const override { return current; }
    const CUnitIcon* ShownUnit() const override { return shown; }
    FloatingWindow OpenWindow() const override { return window; }

    void RedrawRoomList() override { calls.push_back("RoomList"); }
    void ReloadSettings(CHost&) override { calls.push_back("ReloadSettings"); }
    void RedrawSettings() override { calls.push_back("RedrawSettings"); }
    void RefreshUnitMap() override { calls.push_back("UnitMap"); }
    void ReloadShownUnit(CHost&, CUnitIcon& unit) override {
        calls.push_back("ShowUnit " + std::to_string(unit.info.id));
    }
    void SetShownUnitType(int typeCode) override {
        calls.push_back("ShownType " + std::to_string(typeCode));
    }
    void CameraConfigLine(std::string_view line) override {
        calls.push_back("CameraConfig " + std::string(line));
    }
    void CameraBinding(std::string_view unitIdText) override {
        calls.push_back("CameraBinding " + std::string(unitIdText));
    }
    void CameraMicOpened(std::string_view labelGbk, int unitId) override {
        calls.push_back("CameraMic " + std::string(labelGbk) + "|" + std::to_string(unitId));
    }
    void RefreshZones(CHost&) override { calls.push_back("Zones"); }
    void ReloadUnitsWindow(CHost&) override { calls.push_back("UnitsWindow"); }
    void RecheckLevelStream(CHost&) override { calls.push_back("LevelStream"); }
    void ManualIdModeChanged(CHost& host, bool redraw) override {
        calls.push_back(std::string("ManualId ") + (host.state.manualIdMode ? "on" : "off") +
                        (redraw ? " redraw" : ""));
    }
    void UnitDestroyed(CHost&, CUnitIcon& unit) override {
        if (shown == &unit) shown = nullptr;
        calls.push_back("Destroyed " + std::to_string(unit.info.id));
    }

    void UnusableAddress(CHost&, std::uint32_t address, std::string_view why) override {
        calls.push_back("Unusable " + protocol::FormatIpv4(address));
        lastWhy = why;
    }
    std::string lastWhy;

    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

}  // namespace varna::testing
