#pragma once

#include <cstdint>
#include <string_view>

namespace varna {

class CHost;  // the room, handed to the views as it is; state never looks inside
struct CUnitIcon;

// The floating window the main window has open, if any.
enum class FloatingWindow { Invalid = 0, None, Camera, Units, Zones };

// What one datagram changed in its room (HostViews::ReportsHandled).
enum RoomChange : unsigned {
    kRoomListChanged = 1,  // what the room list shows of the room
    kSettingsChanged = 2,  // values the settings pages show
    kUnitMapChanged = 4,   // unit presence, types, open channels, zones
    kZonesChanged = 16,    // zone mode and gains
};

// How a unit record changed (HostViews::UnitChanged).
enum class UnitChange { Invalid = 0, Levels, Zone };

// What changed in a room, as its reports tell: the report dispatcher decides
// what changed, the views decide what of it is on screen and redraw that. The
// main window implements it; tests record it. Calls arrive through the room
// (CHost), none when a room has no views (simulator, benchmarks).
class HostViews {
  public:
    virtual ~HostViews() = default;

    // Once per datagram, after its lines are handled: RoomChange bits.
    virtual void ReportsHandled(CHost& host, unsigned changes) = 0;
    // The link went offline after its silence: the room list shows that.
    virtual void WentOffline(CHost& host) = 0;
    // A registered unit's levels or zone changed.
    virtual void UnitChanged(CHost& host, CUnitIcon& unit, UnitChange what) = 0;
    // A registered unit reported its type code (stored as code - 1).
    virtual void UnitTypeReported(CHost& host, CUnitIcon& unit, int typeCode) = 0;
    // A complete presence list arrived; a view showing the room asks for its
    // zone members again.
    virtual void PresenceListed(CHost& host) = 0;
    // A complete registration list arrived for this room.
    virtual void RegistrationListed(CHost& host) = 0;
    // Camera reports of the room: a configuration line, a unit binding, a
    // microphone that opened (label GBK: name and ID).
    virtual void CameraConfigLine(CHost& host, std::string_view line) = 0;
    virtual void CameraBinding(CHost& host, std::string_view unitIdText) = 0;
    virtual void CameraMicOpened(CHost& host, std::string_view labelGbk, int unitId) = 0;
    // The room's audio group (either of its two addresses) changed.
    virtual void LevelGroupChanged(CHost& host) = 0;
    // The manual ID mode of this room changed.
    virtual void ManualIdModeChanged(CHost& host) = 0;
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
    // Every datagram accepted from the room, before its lines are handled.
    virtual void DatagramAccepted(CHost& /*host*/, std::string_view /*datagram*/) {}
    // Text about to leave for the room through CHost::Send (the link's own
    // polls do not pass here): the change history records it first.
    virtual void Sending(CHost& /*host*/, std::string_view /*text*/) {}
};

}  // namespace varna
