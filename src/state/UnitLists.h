#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CUnitIcon.h"

namespace varna {

// The four unit lists of one room and who owns which record:
// - mapUnits: the units placed on the map, in database order; owns them.
// - registeredUnits: the units registered at the central unit, keyed and
//   ordered by the ID as decimal text; refers to map units or owns records it
//   created for IDs that are not on the map.
// - pendingRegistration / pendingValid: entries of list parts not merged yet
//   (ID -> type code).
// A record is destroyed when neither list holds it any more; the onDestroy
// callback runs first so nothing else keeps pointing at it.
class UnitLists {
  public:
    using OnDestroy = std::function<void(CUnitIcon&)>;
    using MapList = std::vector<std::unique_ptr<CUnitIcon>>;
    using RegisteredList = std::map<std::string, CUnitIcon*>;

    explicit UnitLists(OnDestroy onDestroy) : onDestroy_(std::move(onDestroy)) {}
    ~UnitLists() = default;
    UnitLists(const UnitLists&) = delete;
    UnitLists& operator=(const UnitLists&) = delete;

    const MapList& MapUnits() const { return mapUnits_; }
    const RegisteredList& RegisteredUnits() const { return registeredUnits_; }
    CUnitIcon* FindMapUnit(int id) const;
    CUnitIcon* FindRegistered(int id) const;

    // Database load: appends a record; false (record dropped) for an ID
    // already on the map.
    bool AddMapUnit(std::unique_ptr<CUnitIcon> unit);
    // Puts a registered unit on the map (the map takes over its record).
    // Returns the record, or null when the ID is not registered.
    CUnitIcon* PlaceOnMap(int id);
    // Takes a unit off the map; its record survives only if it is registered.
    void RemoveFromMap(int id);
    // Empties both lists (factory reset), destroying every record.
    void Clear();

    // Registration merge: registeredUnits becomes exactly the pending IDs.
    void MergeRegistration();
    // Presence: every map unit named in pendingValid becomes valid with the
    // entry's type, every other map unit invalid; pendingValid empties.
    void ApplyPresence();

    std::map<int, int> pendingRegistration;
    std::map<int, int> pendingValid;

  private:
    void AddRegistered(CUnitIcon* unit);
    void Destroy(std::unique_ptr<CUnitIcon> unit);

    OnDestroy onDestroy_;
    MapList mapUnits_;
    std::unordered_map<int, CUnitIcon*> mapById_;
    RegisteredList registeredUnits_;
    std::unordered_map<int, CUnitIcon*> registeredById_;
    // Records that only registeredUnits holds.
    std::unordered_map<int, std::unique_ptr<CUnitIcon>> registeredOwned_;
};

}  // namespace varna
