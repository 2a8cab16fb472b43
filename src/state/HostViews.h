#pragma once

#include <cstdint>
#include <string_view>

namespace varna {

class CHost;
struct CUnitIcon;

// The floating window the main window has open, if any.
enum class FloatingWindow { Invalid = 0, None, Camera, Units, Zones };

// What the report dispatcher needs from the main window: one call per refresh
// kind and three questions. The main window implements it; tests record it.
class HostViews {
  public:
    virtual ~HostViews() = default;

    // --- questions ---
    virtual const CHost* CurrentHost() const = 0;
    // The unit the unit parameter page shows, or none.
    virtual const CUnitIcon* ShownUnit() const = 0;
    virtual FloatingWindow OpenWindow() const = 0;

    // --- refreshes ---
    virtual void RedrawRoomList() = 0;
    // The settings panel reloads its values from this room (its own room).
    virtual void ReloadSettings(CHost& host) = 0;
    virtual void RedrawSettings() = 0;
    virtual void RefreshUnitMap() = 0;
    // The unit parameter page shows this unit again (its levels changed).
    virtual void ReloadShownUnit(CHost& host, CUnitIcon& unit) = 0;
    // The unit parameter page takes a reported type code for the shown unit.
    virtual void SetShownUnitType(int typeCode) = 0;
    // Camera window hand-overs (only while it is open for the current room).
    virtual void CameraConfigLine(std::string_view line) = 0;
    virtual void CameraBinding(std::string_view unitIdText) = 0;
    virtual void CameraMicOpened(std::string_view labelGbk, int unitId) = 0;
    virtual void RefreshZones(CHost& host) = 0;
    // A complete registration list arrived for this room.
    virtual void ReloadUnitsWindow(CHost& host) = 0;
    // The room's audio group changed: re-join the level stream if it is the
    // current room (the main window does so by making it current again).
    virtual void RecheckLevelStream(CHost& host) = 0;
    // The manual ID mode of this room changed; redraw is false while a
    // floating window is open.
    virtual void ManualIdModeChanged(CHost& host, bool redraw) = 0;
    // The record is about to be destroyed: forget it (shown unit, selection).
    virtual void UnitDestroyed(CHost& host, CUnitIcon& unit) = 0;
    // The central unit reports a new address (network order). False keeps
    // the room's address: another room holds it, and taking it would merge
    // the two rooms in the database; whoever refuses tells the operator.
    virtual bool AcceptAddress(CHost& /*host*/, std::uint32_t /*address*/) { return true; }
    // The central unit reported an address no device can have (multicast,
    // broadcast, 0.x.x.x, the edges of its mask); `why` is plain English from
    // protocol::IsDeviceAddress. The report was ignored: the room keeps its
    // address and its link. Called once per room and address (reports repeat
    // every poll), after the datagram is handled, so a message may be shown.
    virtual void UnusableAddress(CHost& /*host*/, std::uint32_t /*address*/,
                                 std::string_view /*why*/) {}
};

}  // namespace varna
