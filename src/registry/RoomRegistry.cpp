/*
 * Keeps the rooms in one vector sorted by address text, which lets Find and the insertions use
 * binary search. Hosts sit behind unique_ptr, so a CHost keeps its place in memory while its list
 * entry moves; floorPlans_ depends on that, being keyed by host pointer. Adding, re-keying and
 * removing change the list first and tell the observers afterwards, so an observer that asks back
 * finds the new order. Link and Remove keep linkedRooms_ equal to the number of entries flagged
 * linked, which is what the budget is measured against.
 */
#include "registry/RoomRegistry.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "link/CHost.h"
#include "link/LinkBudget.h"
#include "protocol/Ipv4.h"

namespace varna {

RoomRegistry::RoomRegistry(Reactor& reactor, MessageSink& messages, HostViews* views)
    : reactor_(reactor),
      messages_(messages),
      views_(views),
      linkBudget_(LinkBudget::ForThisProcess()) {}

// Defined here, where CHost is complete: the header only declares it, and destroying the
// unique_ptrs needs the full type.
RoomRegistry::~RoomRegistry() = default;

void RoomRegistry::AddObserver(RoomRegistryObserver& observer) {
    // Only the pointer is kept, so an observer must be removed before it is destroyed.
    observers_.push_back(&observer);
}

void RoomRegistry::RemoveObserver(RoomRegistryObserver& observer) {
    std::erase(observers_, &observer);
}

// Builds a host without connecting it; that is left to Link. Each stored unit becomes a map unit
// whose rect starts at the stored position and has the given icon size.
std::unique_ptr<CHost> RoomRegistry::MakeHost(const std::string& gbkName,
                                              std::uint32_t ipNetworkOrder, int deviceId,
                                              const std::vector<StoredUnit>& units, Size iconSize) {
    auto host = std::make_unique<CHost>(reactor_, messages_, views_);
    host->name = gbkName;
    host->ip = ipNetworkOrder;
    host->state.devId = deviceId;
    for (const StoredUnit& stored : units) {
        auto unit = std::make_unique<CUnitIcon>();
        unit->info.name = stored.name;
        unit->info.id = stored.id;
        unit->info.type = static_cast<std::uint8_t>(stored.type);
        unit->info.x = stored.x;
        unit->info.y = stored.y;
        unit->rect = Rect::FromSize(stored.x, stored.y, iconSize.width, iconSize.height);
        host->units.AddMapUnit(std::move(unit));
    }
    return host;
}

// Spends one of the budget's links if the host connects. A failed Connect costs nothing and leaves
// the room open to a later LinkAt. Must not be called for a room already linked, which would be
// counted twice.
void RoomRegistry::Link(Room& room) {
    if (linkedRooms_ >= linkBudget_) return;
    if (!room.host->Connect()) return;
    room.linked = true;
    ++linkedRooms_;
}

bool RoomRegistry::LinkAt(int index) {
    if (index < 0 || index >= Count()) return false;
    Room& room = rooms_[static_cast<std::size_t>(index)];
    if (!room.linked) Link(room);
    return room.linked;
}

int RoomRegistry::Add(const std::string& gbkName, std::uint32_t ipNetworkOrder, int deviceId,
                      const std::vector<StoredUnit>& units, Size iconSize, Linking linking) {
    const std::string address = protocol::FormatIpv4(ipNetworkOrder);
    auto at = std::lower_bound(
        rooms_.begin(), rooms_.end(), address,
        [](const Room& room, const std::string& key) { return room.address < key; });
    // Taken before the insertion, which may reallocate and invalidate iterators; the index stays
    // right.
    const int index = static_cast<int>(at - rooms_.begin());
    if (at != rooms_.end() && at->address == address) {
        // A listed room keeps its host: the units, device ID, icon size and linking passed in are
        // ignored.
        at->host->name = gbkName;
        // The loop runs over a copy, so a callback may add or remove observers without
        // invalidating the iteration. The other notifications do the same.
        for (RoomRegistryObserver* observer : std::vector(observers_)) {
            observer->RoomRenamed(index);
        }
        return index;
    }
    at = rooms_.insert(at,
                       Room{address, MakeHost(gbkName, ipNetworkOrder, deviceId, units, iconSize)});
    if (linking == Linking::AtOnce) Link(*at);
    for (RoomRegistryObserver* observer : std::vector(observers_)) observer->RoomInserted(index);
    return index;
}

void RoomRegistry::AddBatch(std::vector<StoredRoom> rooms, Size iconSize) {
    if (rooms.empty()) return;
    struct Keyed {
        std::string address;
        std::size_t arrival;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        keyed.push_back({protocol::FormatIpv4(rooms[i].ip), i});
    }
    // Stable: of the rooms sharing an address, the first to arrive comes first.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.address < b.address; });
    std::vector<Room> added;
    std::vector<std::pair<std::size_t, std::size_t>> arrivalToAdded;
    for (std::size_t i = 0; i < keyed.size();) {
        std::size_t end = i + 1;
        while (end < keyed.size() && keyed[end].address == keyed[i].address) ++end;
        // One after the other, the first creates the room with its units and
        // each later one renames it: the last name stays.
        const StoredRoom& first = rooms[keyed[i].arrival];
        const std::string& name = rooms[keyed[end - 1].arrival].name;
        const int listed = Find(keyed[i].address);
        if (listed >= 0) {
            rooms_[static_cast<std::size_t>(listed)].host->name = name;
        } else {
            arrivalToAdded.emplace_back(keyed[i].arrival, added.size());
            added.push_back(
                Room{keyed[i].address, MakeHost(name, first.ip, 0, first.units, iconSize)});
        }
        i = end;
    }
    // The hosts hold their own copies of names and units by now, so the batch can be let go before
    // the links open.
    rooms.clear();
    // Linked in the order they came, so the budget goes to the same rooms and
    // the links get the same local ports as when added one by one.
    std::sort(arrivalToAdded.begin(), arrivalToAdded.end());
    for (const auto& [arrival, index] : arrivalToAdded) Link(added[index]);

    // Merged by hand to note where the new rooms land; on equal addresses
    // (impossible: listed ones were renamed) the listed room would go first.
    std::vector<Room> merged;
    merged.reserve(rooms_.size() + added.size());
    std::vector<int> insertedAt;
    insertedAt.reserve(added.size());
    auto listed = rooms_.begin();
    // Both sequences ascend, so one pass is enough. With a and c listed and b and d added,
    // insertedAt becomes 1 and 3: places in the final list, not in the old one.
    for (Room& room : added) {
        while (listed != rooms_.end() && !(room.address < listed->address)) {
            merged.push_back(std::move(*listed++));
        }
        insertedAt.push_back(static_cast<int>(merged.size()));
        merged.push_back(std::move(room));
    }
    std::move(listed, rooms_.end(), std::back_inserter(merged));
    rooms_ = std::move(merged);
    // Sent once per batch, even when the batch only renamed rooms and insertedAt is empty.
    for (RoomRegistryObserver* observer : std::vector(observers_)) {
        observer->RoomsInserted(insertedAt);
    }
}

void RoomRegistry::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    const auto at = rooms_.begin() + index;
    // Its descriptor goes back to the budget; rooms listed unlinked stay so
    // (which of them the operator wants linked is not known here).
    if (at->linked) --linkedRooms_;
    // The host outlives its list entry: doomed holds it until the function returns, after the
    // observers have run.
    std::unique_ptr<CHost> doomed = std::move(at->host);
    doomed->Disconnect();
    rooms_.erase(at);
    // Dropped while the pointer still names this host; a later host could be allocated at the same
    // address and inherit the picture.
    floorPlans_.erase(doomed.get());
    // Nothing may still point at the host when it goes.
    for (RoomRegistryObserver* observer : std::vector(observers_)) {
        observer->RoomRemoved(index, *doomed);
    }
}

void RoomRegistry::Rename(int index, const std::string& gbkName) {
    if (index < 0 || index >= Count()) return;
    HostAt(index).name = gbkName;
    for (RoomRegistryObserver* observer : std::vector(observers_)) observer->RoomRenamed(index);
}

// Both lookups come before the erase, so a refusal leaves the list untouched. The index to is
// found after the erase and is therefore the final place: moving the first of four rooms between
// the last two gives from 0 and to 2. The linked flag travels with the entry, so the link count
// stays right.
bool RoomRegistry::Rekey(std::string_view oldAddress, std::string_view newAddress) {
    const int from = Find(oldAddress);
    if (from < 0 || Find(newAddress) >= 0) return false;
    Room room = std::move(rooms_[static_cast<std::size_t>(from)]);
    rooms_.erase(rooms_.begin() + from);
    room.address = std::string(newAddress);
    const auto at =
        std::lower_bound(rooms_.begin(), rooms_.end(), room.address,
                         [](const Room& r, const std::string& key) { return r.address < key; });
    const int to = static_cast<int>(at - rooms_.begin());
    rooms_.insert(at, std::move(room));
    for (RoomRegistryObserver* observer : std::vector(observers_)) observer->RoomMoved(from, to);
    return true;
}

int RoomRegistry::Find(std::string_view address) const {
    const auto at =
        std::lower_bound(rooms_.begin(), rooms_.end(), address,
                         [](const Room& room, std::string_view key) { return room.address < key; });
    return at == rooms_.end() || at->address != address ? -1
                                                        : static_cast<int>(at - rooms_.begin());
}

int RoomRegistry::IndexOf(const CHost& room) const {
    for (std::size_t i = 0; i < rooms_.size(); ++i) {
        if (rooms_[i].host.get() == &room) return static_cast<int>(i);
    }
    return -1;
}

bool RoomRegistry::Exists(std::uint32_t ipNetworkOrder) const {
    return Find(protocol::FormatIpv4(ipNetworkOrder)) >= 0;
}

// Checks both the list's text and the host's own ip, because the two can differ until a room whose
// unit moved is re-keyed.
const CHost* RoomRegistry::OtherRoomAt(const CHost& room, std::uint32_t ipNetworkOrder) const {
    const std::string address = protocol::FormatIpv4(ipNetworkOrder);
    for (const Room& listed : rooms_) {
        if (listed.host.get() == &room) continue;
        if (listed.address == address || listed.host->ip == ipNetworkOrder) {
            return listed.host.get();
        }
    }
    return nullptr;
}

void RoomRegistry::DisconnectAll() {
    for (Room& room : rooms_) {
        if (room.host) room.host->Disconnect();
    }
}

// The index must be in range, as HostAt does not check it. The host's ip is stored rather than the
// list's address text.
StoredRoom RoomRegistry::StoredRoomAt(int index) const {
    const CHost& host = HostAt(index);
    StoredRoom room{host.name, host.ip, {}};
    for (const auto& unit : host.units.MapUnits()) {
        const UnitInfo& info = unit->info;
        room.units.push_back(StoredUnit{info.name, info.id, info.x, info.y, info.type});
    }
    return room;
}

std::vector<StoredRoom> RoomRegistry::StoredRooms() const {
    std::vector<StoredRoom> rooms;
    rooms.reserve(rooms_.size());
    for (int index = 0; index < Count(); ++index) rooms.push_back(StoredRoomAt(index));
    return rooms;
}

void RoomRegistry::SetFloorPlan(const CHost& room, FloorPlan picture) {
    if (picture == nullptr) {
        floorPlans_.erase(&room);
    } else if (IndexOf(room) >= 0) {
        floorPlans_[&room] = std::move(picture);
    }
}

RoomRegistry::FloorPlan RoomRegistry::FloorPlanOf(const CHost& room) const {
    const auto found = floorPlans_.find(&room);
    return found != floorPlans_.end() ? found->second : nullptr;
}

std::map<std::uint32_t, const std::string*> RoomRegistry::FloorPlans() const {
    std::map<std::uint32_t, const std::string*> pictures;
    // The pointers are borrowed from the shared buffers and hold only while those pictures stay
    // set.
    for (const auto& [host, picture] : floorPlans_) pictures[host->ip] = picture.get();
    return pictures;
}

}  // namespace varna
