#pragma once

#include <functional>
#include <string_view>

namespace varna {

class CHost;

// The writes that cannot be taken back, each guarded by a backup first.
enum class DestructiveAction {
    Invalid = 0,
    FactoryReset,
    NetworkRestore,
    AddressChange,
    ForceWriteIds,
};

// What the guarded pages change outside the settings panel: the room list's
// entries (keyed by the dotted address text) and everything that shows a
// room's units. The main window implements it over its room list.
class RoomOperations {
  public:
    virtual ~RoomOperations() = default;

    // Whether the room list holds a room under this address text.
    virtual bool RoomListed(std::string_view addressText) const = 0;
    // Moves the room listed under oldAddress to newAddress, selects it and
    // redraws the list; false when oldAddress is not listed or newAddress is
    // taken. The caller has already set the host's ip.
    virtual bool RekeyRoom(std::string_view oldAddress, std::string_view newAddress) = 0;
    // The room's unit lists were just emptied (every record went through
    // HostViews::UnitDestroyed): the map and the units window show it anew.
    virtual void RoomUnitsCleared(CHost& room) = 0;
    // Called once the password was accepted, before a factory reset, a
    // network restore, an address change or forced ID writing reaches the
    // room: proceed sends the lines. The window saves a snapshot first and
    // calls proceed later (at most once, or never when the operator declines
    // to go on without a complete backup); by default it runs at once.
    // NOLINTBEGIN(performance-unnecessary-value-param): overrides keep proceed to call later
    virtual void BeforeDestructiveWrite(CHost& room, DestructiveAction action,
                                        std::function<void()> proceed) {
        (void)room;
        (void)action;
        proceed();
    }
    // NOLINTEND(performance-unnecessary-value-param)
    // Whether this action on this room waits for its backup: a repeated
    // click is then ignored before the password window opens again.
    virtual bool DestructivePending(const CHost& room, DestructiveAction action) const {
        (void)room;
        (void)action;
        return false;
    }
};

}  // namespace varna
