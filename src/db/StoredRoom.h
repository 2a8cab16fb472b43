#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varna {

// A unit placed on a room's map, as the database keeps it. The icon size is
// not stored: whoever builds the unit record applies the unit icon's size.
struct StoredUnit {
    std::string name;  // GBK
    int id = 0;
    int x = 0;  // top-left corner of the icon in map coordinates
    int y = 0;
    int type = 0;  // type code - 1, 0 to 255

    bool operator==(const StoredUnit&) const = default;
};

// A room with the units placed on its map, in map list order.
struct StoredRoom {
    std::string name;      // GBK
    std::uint32_t ip = 0;  // IPv4, network byte order
    std::vector<StoredUnit> units;

    bool operator==(const StoredRoom&) const = default;
};

}  // namespace varna
