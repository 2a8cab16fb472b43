// varna-ctl rooms: the rooms database without the window. Writes go through
// the window's own save (RoomDatabase::Save) and follow the add window's
// rules; while a window holds the file nothing is written, because the
// window saves its own list over the file at close.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <unordered_map>
#include <utility>

#include "CommandSupport.h"
#include "Commands.h"
#include "CtlExit.h"
#include "DataFolder.h"
#include "RoomCsv.h"
#include "db/DatabaseLock.h"
#include "db/FloorPlanStore.h"
#include "db/RoomDatabase.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"
#include "snapshot/FileAside.h"
#include "snapshot/ValueCatalog.h"
#include "snapshot/ValueCheck.h"

namespace varna::ctl {

namespace {

// rooms list --json; docs/json-formats.md describes every field.
constexpr const char* kRoomsFormatName = "varna-rooms";
constexpr int kRoomsFormatVersion = 1;
// What the add window names a room left without a name.
constexpr const char* kUnnamedRoom = "未命名";
constexpr std::size_t kMaxCsvBytes = std::size_t{16} * 1024 * 1024;

// A room to add, checked: name in GBK, address in network order.
struct NewRoom {
    std::string gbkName;
    std::uint32_t ip = 0;
    std::string where;  // "line 3: " for an imported row, else empty
};

// Exactly four decimal numbers 0 to 255: the add window reads such text as
// the same address ("010" is ten, never octal).
bool ReadAddress(const std::string& text, std::uint32_t& ip) {
    return protocol::ParseExactDecimalIpv4(text, ip);
}

bool CheckNewRoom(const std::string& name, const std::string& address, NewRoom& out,
                  std::string& error) {
    if (!ReadAddress(address, out.ip)) {
        error = out.where + "\"" + address +
                "\" is no address: four numbers from 0 to 255 with dots, like 192.168.1.20";
        return false;
    }
    // A stored address gets the room's polls: a multicast or broadcast one
    // would send them to every listener there.
    std::string why;
    if (!protocol::IsDeviceAddress(out.ip, 0, why)) {
        error = out.where + "\"" + address + "\" cannot be a room's address: " + why;
        return false;
    }
    const std::string utf8 = name.empty() ? kUnnamedRoom : name;
    std::string reason;
    if (!CheckNameText(utf8, reason)) {
        error = out.where + "the name \"" + utf8 + "\": " + reason;
        return false;
    }
    out.gbkName = gbk::FromUtf8(utf8);
    return true;
}

std::string Address(const StoredRoom& room) {
    return protocol::FormatIpv4(room.ip);
}

// The window lists rooms by address text and saves them in that order; each
// text is made once, not twice per comparison.
void SortByAddressText(std::vector<StoredRoom>& rooms) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) keys.emplace_back(Address(rooms[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<StoredRoom> sorted;
    sorted.reserve(rooms.size());
    for (const auto& key : keys) sorted.push_back(std::move(rooms[key.second]));
    rooms = std::move(sorted);
}

// Rows sharing an address become one room, as the window's list makes them:
// the later name in name order wins, the units are the first row's.
void MergeSharedAddresses(std::vector<StoredRoom>& rooms) {
    std::vector<StoredRoom> merged;
    merged.reserve(rooms.size());
    std::unordered_map<std::uint32_t, std::size_t> byAddress;
    byAddress.reserve(rooms.size());
    for (StoredRoom& room : rooms) {
        const auto [at, isNew] = byAddress.emplace(room.ip, merged.size());
        if (isNew) {
            merged.push_back(std::move(room));
        } else {
            merged[at->second].name = room.name;
        }
    }
    rooms = std::move(merged);
}

// Adds checked rooms: no address twice, no name twice (varna-ctl finds rooms
// by name). Every clash is reported; nothing is added when there is one.
bool AddRooms(std::vector<StoredRoom>& rooms, const std::vector<NewRoom>& added) {
    // The first room holding each address and name; the rooms to add join as
    // they are checked, so clashes among them count too.
    std::vector<StoredRoom> adding;
    adding.reserve(added.size());  // the pointers below stay valid
    std::unordered_map<std::uint32_t, const StoredRoom*> byAddress;
    std::unordered_map<std::string, const StoredRoom*> byName;
    byAddress.reserve(rooms.size() + added.size());
    byName.reserve(rooms.size() + added.size());
    const auto index = [&](const StoredRoom& room) {
        byAddress.emplace(room.ip, &room);
        byName.emplace(room.name, &room);
    };
    for (const StoredRoom& room : rooms) index(room);
    bool ok = true;
    for (const NewRoom& room : added) {
        const std::string name = gbk::ToUtf8(room.gbkName);
        const std::string address = protocol::FormatIpv4(room.ip);
        if (const auto same = byAddress.find(room.ip); same != byAddress.end()) {
            Fail(kExitUsage, room.where + "a room at " + address + " is already there (\"" +
                                 gbk::ToUtf8(same->second->name) + "\")");
            ok = false;
        }
        const auto same = byName.find(room.gbkName);
        if (same != byName.end() && same->second->ip != room.ip) {
            Fail(kExitUsage, room.where + "two rooms would be named \"" + name +
                                 "\": " + Address(*same->second) + " and " + address);
            ok = false;
        }
        adding.push_back({room.gbkName, room.ip, {}});
        index(adding.back());
    }
    if (!ok) return false;
    rooms.insert(rooms.end(), std::make_move_iterator(adding.begin()),
                 std::make_move_iterator(adding.end()));
    return true;
}

// Loads the rooms, lets change edit them and saves them, holding the
// window's lock throughout. A missing file is created only when
// createMissing (adding to an empty list) and change succeeds.
using RoomsChange = std::function<int(std::vector<StoredRoom>& rooms)>;
// Runs once the rooms are saved, while the file is still held; false with the reason.
using AfterSave = std::function<bool(std::string& reason)>;

int ChangeRooms(const CtlOptions& o, bool createMissing, const RoomsChange& change,
                const AfterSave& afterSave = {}) {
    struct stat info {};
    const bool exists = ::stat(o.databasePath.c_str(), &info) == 0;
    if (!exists && !createMissing) {
        return Fail(kExitNoDatabase, "database " + o.databasePath + " not found (use --db PATH)");
    }
    DatabaseLock lock(o.databasePath);
    std::vector<StoredRoom> rooms;
    if (exists) {
        if (!lock.TryHold()) {
            return Fail(kExitDatabaseHeld, "a window holds " + o.databasePath +
                                               " and saves its own rooms over it at close; "
                                               "close the window first; nothing was changed");
        }
        int code = kExitOk;
        if (!LoadRooms(o, rooms, code)) return code;
        MergeSharedAddresses(rooms);
    }
    if (const int code = change(rooms); code != kExitOk) return code;
    if (!exists && !MakeParentFolders(o.databasePath)) {
        return Fail(kExitNoDatabase, "cannot create the folder of " + o.databasePath);
    }
    SortByAddressText(rooms);
    StderrSink sink;
    RoomDatabase db(sink, o.databasePath);
    std::string reason;
    if (!db.Save(rooms, nullptr, &reason)) {
        return Fail(kExitNoDatabase,
                    "cannot write " + o.databasePath + ": " + reason + "; nothing was changed");
    }
    if (afterSave && !afterSave(reason)) {
        return Fail(kExitNoDatabase, "cannot write " + o.databasePath + ": " + reason);
    }
    return kExitOk;
}

}  // namespace

int RunRoomsList(const CtlOptions& o) {
    std::vector<StoredRoom> rooms;
    int code = kExitOk;
    if (!LoadRooms(o, rooms, code)) return code;
    if (o.json) {
        Json list = Json::array();
        for (const StoredRoom& room : rooms) {
            list.push_back({{"name", gbk::ToUtf8(room.name)},
                            {"address", Address(room)},
                            {"placed", room.units.size()}});
        }
        const Json document = {{"format", kRoomsFormatName},
                               {"version", kRoomsFormatVersion},
                               {"database", o.databasePath},
                               {"rooms", list}};
        std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        return kExitOk;
    }
    std::printf("%-15s %6s  %s\n", "ADDRESS", "PLACED", "ROOM");
    for (const StoredRoom& room : rooms) {
        std::printf("%-15s %6zu  %s\n", Address(room).c_str(), room.units.size(),
                    gbk::ToUtf8(room.name).c_str());
    }
    return kExitOk;
}

int RunRoomsAdd(const CtlOptions& o) {
    NewRoom room;
    std::string error;
    if (!CheckNewRoom(o.name, o.address, room, error)) return Fail(kExitUsage, error);
    const int code = ChangeRooms(o, true, [&](std::vector<StoredRoom>& rooms) {
        return AddRooms(rooms, {room}) ? kExitOk : kExitUsage;
    });
    if (code == kExitOk) {
        std::cout << "added \"" << gbk::ToUtf8(room.gbkName) << "\" at "
                  << protocol::FormatIpv4(room.ip) << " to " << o.databasePath << "\n";
    }
    return code;
}

int RunRoomsRemove(const CtlOptions& o) {
    std::string removed;
    std::uint32_t removedIp = 0;
    const int code = ChangeRooms(
        o, false,
        [&](std::vector<StoredRoom>& rooms) {
            std::size_t index = 0;
            int pickCode = kExitOk;
            if (!PickRoom(rooms, o, index, pickCode)) return pickCode;
            removed = "\"";
            removed.append(gbk::ToUtf8(rooms[index].name)).append("\" at ");
            removed.append(Address(rooms[index]));
            if (!rooms[index].units.empty()) {
                removed +=
                    " with its " + std::to_string(rooms[index].units.size()) + " placed unit(s)";
            }
            removedIp = rooms[index].ip;
            rooms.erase(rooms.begin() + static_cast<std::ptrdiff_t>(index));
            return static_cast<int>(kExitOk);
        },
        // Its floor plan goes with it, as in the window: a room added later at
        // the address must not find it.
        [&](std::string& reason) {
            FloorPlanStore plans(o.databasePath);
            return plans.Put(removedIp, {}, reason);
        });
    if (code == kExitOk) std::cout << "removed " << removed << " from " << o.databasePath << "\n";
    return code;
}

int RunRoomsImport(const CtlOptions& o) {
    std::string text;
    std::string error;
    if (!ReadTextArgument(o.file, kMaxCsvBytes, text, error)) return Fail(kExitBadFile, error);
    const std::string source = o.file == kStandardStream ? "standard input" : o.file;
    std::vector<CsvRoom> rows;
    if (!ReadRoomCsv(text, rows, error)) return Fail(kExitBadFile, source + ": " + error);
    std::vector<NewRoom> added;
    bool ok = true;
    for (const CsvRoom& row : rows) {
        NewRoom room;
        room.where = source + ": line " + std::to_string(row.line) + ": ";
        if (CheckNewRoom(row.name, row.address, room, error)) {
            added.push_back(room);
        } else {
            Fail(kExitBadFile, error);
            ok = false;
        }
    }
    if (!ok) return Fail(kExitBadFile, "nothing was imported");
    const int code = ChangeRooms(o, true, [&](std::vector<StoredRoom>& rooms) {
        if (AddRooms(rooms, added)) return static_cast<int>(kExitOk);
        return Fail(kExitBadFile, "nothing was imported");
    });
    if (code == kExitOk) {
        std::cout << "imported " << added.size() << " room(s) into " << o.databasePath << "\n";
    }
    return code;
}

int RunRoomsExport(const CtlOptions& o) {
    std::vector<StoredRoom> rooms;
    int code = kExitOk;
    if (!LoadRooms(o, rooms, code)) return code;
    std::string error;
    std::string text = std::string(kRoomCsvHeader) + "\n";
    for (const StoredRoom& room : rooms) {
        text += CsvField(gbk::ToUtf8(room.name)) + "," + Address(room) + "\n";
    }
    if (o.output.empty() || o.output == kStandardStream) {
        std::cout << text;
        return kExitOk;
    }
    if (!WriteFileAside(o.output, text, error)) {
        return Fail(kExitBadFile, error + "; nothing was written to " + o.output);
    }
    return kExitOk;
}

}  // namespace varna::ctl
