#pragma once

#include <string_view>

namespace varna {

// Whether a room matches what the operator typed into the room list's find
// field: the text stands somewhere in the name or the address. GBK-aware (a
// match starts on a character and a double-byte character matches only
// itself) and case-insensitive for Latin letters. Empty text matches all.
bool RoomMatchesFind(std::string_view gbkName, std::string_view address, std::string_view gbkText);
// The same for one text.
bool ContainsFindText(std::string_view gbkHaystack, std::string_view gbkText);

}  // namespace varna
