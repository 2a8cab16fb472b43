/*
 * Keeps one room's map list and registered list in step while ownership of single records moves
 * between them. A listed record has one owning pointer, in mapUnits_ or in registeredOwned_, and
 * the ID indexes hold plain pointers that must change in the same step. List parts gather in the
 * public pending maps until MergeRegistration or ApplyPresence applies and empties them. A listed
 * record that is dropped is unlinked first and then passed to Destroy.
 */
#include "UnitLists.h"

#include <iterator>

namespace varna {

CUnitIcon* UnitLists::FindMapUnit(int id) const {
    const auto it = mapById_.find(id);
    return it == mapById_.end() ? nullptr : it->second;
}

CUnitIcon* UnitLists::FindRegistered(int id) const {
    const auto it = registeredById_.find(id);
    return it == registeredById_.end() ? nullptr : it->second;
}

bool UnitLists::AddMapUnit(std::unique_ptr<CUnitIcon> unit) {
    // A null or duplicate record dies with the parameter, without the callback, as no list ever
    // held it.
    if (!unit || FindMapUnit(unit->info.id)) return false;
    const int id = unit->info.id;
    if (auto owned = registeredOwned_.find(id); owned != registeredOwned_.end()) {
        // The registered entry moves over to the record the map now holds.
        std::unique_ptr<CUnitIcon> old = std::move(owned->second);
        registeredOwned_.erase(owned);
        // Both registered indexes must point at the new record before the old one is destroyed.
        registeredById_[id] = unit.get();
        registeredUnits_[std::to_string(id)] = unit.get();
        Destroy(std::move(old));
    }
    mapById_[id] = unit.get();
    mapUnits_.push_back(std::move(unit));
    return true;
}

CUnitIcon* UnitLists::PlaceOnMap(int id) {
    if (CUnitIcon* onMap = FindMapUnit(id)) return onMap;
    const auto owned = registeredOwned_.find(id);
    if (owned == registeredOwned_.end()) return nullptr;
    // Only ownership moves, so this address stays good for the registered indexes too.
    CUnitIcon* unit = owned->second.get();
    mapById_[id] = unit;
    mapUnits_.push_back(std::move(owned->second));
    registeredOwned_.erase(owned);
    return unit;
}

void UnitLists::RemoveFromMap(int id) {
    for (auto it = mapUnits_.begin(); it != mapUnits_.end(); ++it) {
        if ((*it)->info.id != id) continue;
        std::unique_ptr<CUnitIcon> unit = std::move(*it);
        mapUnits_.erase(it);
        mapById_.erase(id);
        // A registered unit's record goes back to registeredOwned_; its index entries already hold
        // the right address.
        if (FindRegistered(id) == unit.get()) {
            registeredOwned_[id] = std::move(unit);
        } else {
            Destroy(std::move(unit));
        }
        return;
    }
}

void UnitLists::Clear() {
    registeredUnits_.clear();
    registeredById_.clear();
    for (auto& [id, unit] : registeredOwned_) Destroy(std::move(unit));
    registeredOwned_.clear();
    MapList map = std::move(mapUnits_);
    mapUnits_.clear();
    mapById_.clear();
    for (auto& unit : map) Destroy(std::move(unit));
}

void UnitLists::MergeRegistration() {
    // Keep the units still named, drop the others (last to first).
    for (auto it = registeredUnits_.end(); it != registeredUnits_.begin();) {
        --it;
        const int id = it->second->info.id;
        // Erasing also marks the ID as handled, so only new IDs remain pending. With 5 and 7
        // registered and 7 and 9 pending, 7 stays, 5 goes and 9 is added below.
        if (pendingRegistration.erase(id) != 0) continue;
        registeredById_.erase(id);
        it = registeredUnits_.erase(it);
        // A unit on the map has no entry here and loses only its registration.
        if (auto owned = registeredOwned_.find(id); owned != registeredOwned_.end()) {
            std::unique_ptr<CUnitIcon> unit = std::move(owned->second);
            registeredOwned_.erase(owned);
            Destroy(std::move(unit));
        }
    }
    // Add the new ones: the map's record when there is one, else a new record.
    for (const auto& [id, code] : pendingRegistration) {
        if (FindRegistered(id)) continue;
        if (CUnitIcon* onMap = FindMapUnit(id)) {
            AddRegistered(onMap);
            continue;
        }
        auto unit = std::make_unique<CUnitIcon>();
        unit->info.id = id;
        AddRegistered(unit.get());
        registeredOwned_[id] = std::move(unit);
    }
    pendingRegistration.clear();
}

void UnitLists::ApplyPresence() {
    for (const auto& unit : mapUnits_) {
        const auto entry = pendingValid.find(unit->info.id);
        unit->info.valid = entry != pendingValid.end();
        // Code 3 gives type 2, and code 0 wraps to 255. Units not named keep their last type.
        if (unit->info.valid) unit->info.type = static_cast<std::uint8_t>(entry->second - 1);
    }
    pendingValid.clear();
}

void UnitLists::AddRegistered(CUnitIcon* unit) {
    registeredById_[unit->info.id] = unit;
    // Text keys sort "10" before "9".
    registeredUnits_[std::to_string(unit->info.id)] = unit;
}

void UnitLists::Destroy(std::unique_ptr<CUnitIcon> unit) {
    // The callback sees a live record; it is freed when the parameter goes out of scope.
    if (unit && onDestroy_) onDestroy_(*unit);
}

}  // namespace varna
