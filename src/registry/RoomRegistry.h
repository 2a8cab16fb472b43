#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/StoredRoom.h"
#include "platform/Geometry.h"

namespace varna {

class CHost;
class HostViews;
class MessageSink;
class Reactor;

// What a room list drawn over a registry hears of its changes. Indices count
// the registry's rooms in address order, as after the change.
class RoomRegistryObserver {
  public:
    // A room was listed at index; the rooms from there on moved down one.
    virtual void RoomInserted(int index) = 0;
    // A batch was merged in at these indices (ascending); listed rooms it
    // renamed keep their places.
    virtual void RoomsInserted(const std::vector<int>& indices) = 0;
    virtual void RoomRenamed(int index) = 0;
    // The room at index left the list, already disconnected; its host is
    // destroyed after every observer has heard, so drop references to it here.
    virtual void RoomRemoved(int index, CHost& host) = 0;
    virtual void RoomMoved(int from, int to) = 0;

  protected:
    ~RoomRegistryObserver() = default;
};

// Every room the tool works with: one CHost per room, owned, kept sorted by
// its address text (compared as text, so 192.168.1.10 comes before
// 192.168.1.9). A room keeps that text when its unit moves until it is
// re-keyed. Links are limited by the process's open files (LinkBudget): rooms
// added after the budget is spent are listed, kept and saved like the others,
// but stay closed.
class RoomRegistry {
  public:
    RoomRegistry(Reactor& reactor, MessageSink& messages, HostViews* views);
    ~RoomRegistry();
    RoomRegistry(const RoomRegistry&) = delete;
    RoomRegistry& operator=(const RoomRegistry&) = delete;

    // Whether Add links a new room at once or leaves it to LinkAt, for a
    // caller that must see the link's first datagram (a trace's tap goes on
    // in between).
    enum class Linking { Invalid = 0, AtOnce, Later };

    void AddObserver(RoomRegistryObserver& observer);
    void RemoveObserver(RoomRegistryObserver& observer);

    // Lists a room (and links it at once) or, when its address is listed
    // already, gives that room the new name and keeps its link and units.
    // The units' records get iconSize. Returns the room's index.
    int Add(const std::string& gbkName, std::uint32_t ipNetworkOrder, int deviceId,
            const std::vector<StoredUnit>& units, Size iconSize, Linking linking = Linking::AtOnce);
    // The stored rooms at once, as Add one after the other would list them
    // (device ID 0; the same rooms linked, names and units), in n log n time:
    // the file may hold a million rooms.
    void AddBatch(std::vector<StoredRoom> rooms, Size iconSize);
    // Disconnects, unlists and destroys the room at index.
    void Remove(int index);
    void Rename(int index, const std::string& gbkName);
    // Moves the room listed under oldAddress to newAddress (its sorted
    // place); host, link and units stay. False when oldAddress is not listed
    // or newAddress is.
    bool Rekey(std::string_view oldAddress, std::string_view newAddress);

    int Count() const { return static_cast<int>(rooms_.size()); }
    CHost& HostAt(int index) const { return *rooms_[static_cast<std::size_t>(index)].host; }
    const std::string& AddressAt(int index) const {
        return rooms_[static_cast<std::size_t>(index)].address;
    }
    // Index of the room listed under a dotted address text, or -1.
    int Find(std::string_view address) const;
    int IndexOf(const CHost& room) const;
    bool Exists(std::uint32_t ipNetworkOrder) const;
    // Another room than `room` listed under the address or linked to it, or none.
    const CHost* OtherRoomAt(const CHost& room, std::uint32_t ipNetworkOrder) const;

    // How many rooms may be linked (LinkBudget::ForThisProcess() unless set);
    // rooms listed already keep their links.
    void SetLinkBudget(int links) { linkBudget_ = links; }
    int LinkLimit() const { return linkBudget_; }
    int LinkedRooms() const { return linkedRooms_; }
    // Links the room at index unless it is linked already or the budget is
    // spent; true when it is linked.
    bool LinkAt(int index);

    // Ends every room's link politely (the close sequence).
    void DisconnectAll();
    // The room at index with the units on its map, for the database.
    StoredRoom StoredRoomAt(int index) const;
    // Every room so, in address order.
    std::vector<StoredRoom> StoredRooms() const;

    // A room's floor plan: the picture file's bytes, shared and never
    // changed once set (a new picture is a new buffer, so a pointer compare
    // tells a viewer it changed). It stays with the room through a re-key
    // and goes with it when it is removed. Null: none.
    using FloorPlan = std::shared_ptr<const std::string>;
    void SetFloorPlan(const CHost& room, FloorPlan picture);
    FloorPlan FloorPlanOf(const CHost& room) const;
    // Every room's picture by the address its rooms row is saved under.
    std::map<std::uint32_t, const std::string*> FloorPlans() const;

  private:
    struct Room {
        std::string address;  // dotted text, the sort key
        std::unique_ptr<CHost> host;
        bool linked = false;  // holds one of the budget's links
    };

    std::unique_ptr<CHost> MakeHost(const std::string& gbkName, std::uint32_t ipNetworkOrder,
                                    int deviceId, const std::vector<StoredUnit>& units,
                                    Size iconSize);
    void Link(Room& room);

    Reactor& reactor_;
    MessageSink& messages_;
    HostViews* views_;
    std::vector<Room> rooms_;
    // By host, not by list place: looked up at every paint of the map.
    std::unordered_map<const CHost*, FloorPlan> floorPlans_;
    std::vector<RoomRegistryObserver*> observers_;
    int linkBudget_;
    int linkedRooms_ = 0;
};

}  // namespace varna
