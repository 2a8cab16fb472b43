#pragma once

#include <string>

#include "db/StoredRoom.h"

namespace varna {

// The JSON text the history keeps for edits of the tool's own data. Names
// are GBK in the tool and UTF-8 in the text, so the file reads as text.
std::string RoomForm(const StoredRoom& room);
bool ParseRoomForm(const std::string& text, StoredRoom& room);
std::string UnitForm(const StoredUnit& unit);
bool ParseUnitForm(const std::string& text, StoredUnit& unit);
std::string PointForm(int x, int y);
bool ParsePointForm(const std::string& text, int& x, int& y);
std::string NameForm(const std::string& gbkName);
bool ParseNameForm(const std::string& text, std::string& gbkName);

}  // namespace varna
