/*
 * Turns the dispatcher's callbacks into a list of strings, so that a test can compare which
 * refreshes followed a datagram and in what order. A test sets the room, unit and window on view,
 * feeds reports and takes the list. Most callbacks record at once; a level change also leaves a
 * note that the next ReportsHandled turns into a settings refresh.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "link/CHost.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "state/HostViews.h"

namespace varna::testing {

// The main window's views as far as the dispatcher's reports go: it decides
// from `current`, `shown` and `window` what to refresh, as the window does, and
// records every refresh in order.
struct ViewsRecorder : HostViews {
    const CHost* current = nullptr;
    // Compared by address only; UnitDestroyed clears it when that record goes.
    const CUnitIcon* shown = nullptr;
    FloatingWindow window = FloatingWindow::None;
    std::vector<std::string> calls;

    // --- the refreshes the decisions lead to ---
    virtual void RedrawRoomList() { calls.push_back("RoomList"); }
    virtual void ReloadSettings(CHost&) { calls.push_back("ReloadSettings"); }
    virtual void RedrawSettings() { calls.push_back("RedrawSettings"); }
    virtual void RefreshUnitMap() { calls.push_back("UnitMap"); }

    // --- HostViews: the decisions ---
    void ReportsHandled(CHost& host, unsigned changes) override {
        // A level change of the shown unit shows on the settings panel too.
        if (std::exchange(shownLevelsChangedIn, nullptr) == &host) changes |= kSettingsChanged;
        const bool isCurrent = IsCurrent(host);
        // An open floating window holds back all four of these refreshes, and they are not made up
        // for later.
        if (!WindowOpen()) {
            if (changes & kRoomListChanged) RedrawRoomList();
            if ((changes & kSettingsChanged) && isCurrent) ReloadSettings(host);
            if ((changes & kUnitMapChanged) && isCurrent) RefreshUnitMap();
            // One redraw serves both changes and comes last. It does not ask for the current room,
            // so a map change in another room records RedrawSettings alone.
            if (changes & (kSettingsChanged | kUnitMapChanged)) RedrawSettings();
        }
        // Stands outside the block above because the zones window itself counts as an open window.
        if ((changes & kZonesChanged) && isCurrent && window == FloatingWindow::Zones) {
            calls.push_back("Zones");
        }
    }
    // Recorded even with a floating window open, unlike the same redraw in ReportsHandled.
    void WentOffline(CHost&) override { RedrawRoomList(); }
    void UnitChanged(CHost& host, CUnitIcon& unit, UnitChange what) override {
        if (shown != &unit) return;
        calls.push_back("ShowUnit " + std::to_string(unit.info.id));
        // With the unit's room current and no window open, a level report gives ShowUnit now, then
        // ReloadSettings and RedrawSettings from ReportsHandled.
        if (what == UnitChange::Levels) shownLevelsChangedIn = &host;
    }
    void UnitTypeReported(CHost&, CUnitIcon& unit, int typeCode) override {
        if (shown == &unit) calls.push_back("ShownType " + std::to_string(typeCode));
    }
    void PresenceListed(CHost& host) override {
        // Sends instead of recording, so a test finds this among the sent datagrams, not in calls.
        if (IsCurrent(host)) host.Send(protocol::cmd::GetZoneMembers());
    }
    void RegistrationListed(CHost&) override {
        if (window == FloatingWindow::Units) calls.push_back("UnitsWindow");
    }
    void CameraConfigLine(CHost& host, std::string_view line) override {
        if (CameraOpenFor(host)) calls.push_back("CameraConfig " + std::string(line));
    }
    void CameraBinding(CHost& host, std::string_view unitIdText) override {
        if (CameraOpenFor(host)) calls.push_back("CameraBinding " + std::string(unitIdText));
    }
    void CameraMicOpened(CHost& host, std::string_view labelGbk, int unitId) override {
        if (!CameraOpenFor(host)) return;
        calls.push_back("CameraMic " + std::string(labelGbk) + "|" + std::to_string(unitId));
    }
    void LevelGroupChanged(CHost& host) override {
        if (IsCurrent(host)) calls.push_back("LevelStream");
    }
    // Recorded for any room. The mode is read from the host, so it must be updated before this
    // call.
    void ManualIdModeChanged(CHost& host) override {
        calls.push_back(std::string("ManualId ") + (host.state.manualIdMode ? "on" : "off") +
                        (WindowOpen() ? "" : " redraw"));
    }
    void UnitDestroyed(CHost&, CUnitIcon& unit) override {
        // Cleared so that a later record at the same address is not taken for the shown one. The
        // unit must still be alive here, as its ID is read next.
        if (shown == &unit) shown = nullptr;
        calls.push_back("Destroyed " + std::to_string(unit.info.id));
    }

    void UnusableAddress(CHost&, std::uint32_t address, std::string_view why) override {
        calls.push_back("Unusable " + protocol::FormatIpv4(address));
        lastWhy = why;
    }
    // Holds the latest reason only; Take does not reset it.
    std::string lastWhy;

    // Empties the list, so each check sees just the calls since the last Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

  private:
    bool IsCurrent(const CHost& host) const { return current == &host; }
    bool WindowOpen() const {
        return window != FloatingWindow::None && window != FloatingWindow::Invalid;
    }
    bool CameraOpenFor(const CHost& host) const {
        return IsCurrent(host) && window == FloatingWindow::Camera;
    }
    // Set by UnitChanged and cleared by the next ReportsHandled even if that is for another room,
    // so a note never carries over to a later one.
    const CHost* shownLevelsChangedIn = nullptr;
};

}  // namespace varna::testing
