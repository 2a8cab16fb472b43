#include <gtest/gtest.h>

#include <stdexcept>

#include "db/RoomNameOrder.h"
#include "platform/Gbk.h"

namespace varna {
namespace {

// Names in UTF-8 for readability; rooms keep them as GBK. The address tells
// rooms with equal names apart.
std::vector<StoredRoom> Rooms(std::initializer_list<const char*> names) {
    std::vector<StoredRoom> rooms;
    for (const char* name : names) {
        rooms.push_back({gbk::FromUtf8(name), static_cast<std::uint32_t>(rooms.size()), {}});
    }
    return rooms;
}

std::vector<std::string> Names(const std::vector<StoredRoom>& rooms) {
    std::vector<std::string> names;
    for (const StoredRoom& room : rooms) {
        names.push_back(gbk::ToUtf8(room.name) + "#" + std::to_string(room.ip));
    }
    return names;
}

struct OrderCase {
    const char* what;
    std::vector<StoredRoom> rooms;
    std::vector<std::string> expected;
};

void ExpectOrder(const std::vector<OrderCase>& cases, const std::locale& locale) {
    for (OrderCase c : cases) {
        SCOPED_TRACE(c.what);
        SortRoomsByName(c.rooms, locale);
        EXPECT_EQ(Names(c.rooms), c.expected);
    }
}

TEST(RoomNameOrder, CaseInsensitiveAndStableInTheClassicLocale) {
    ExpectOrder(
        {
            {"upper case does not sort first",
             Rooms({"beta", "Alpha", "gamma", "ALPHA2"}),
             {"Alpha#1", "ALPHA2#3", "beta#0", "gamma#2"}},
            {"equal names keep file order",
             Rooms({"b", "A", "room", "a", "ROOM"}),
             {"A#1", "a#3", "b#0", "room#2", "ROOM#4"}},
            {"empty name first", Rooms({"x", ""}), {"#1", "x#0"}},
        },
        std::locale::classic());
}

TEST(RoomNameOrder, FoldsLettersBeyondAsciiInAUtf8Locale) {
    std::locale utf8;
    try {
        utf8 = std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "C.UTF-8 locale not installed";
    }
    // Cyrillic has GBK forms. By code point Б (U+0411) comes before б (U+0431);
    // folded, the Latin letter after it decides.
    ExpectOrder({{"cyrillic", Rooms({"Бb", "бa", "Аz"}), {"Аz#2", "бa#1", "Бb#0"}}}, utf8);
}

}  // namespace
}  // namespace varna
