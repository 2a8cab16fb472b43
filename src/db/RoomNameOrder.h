#pragma once

#include <locale>
#include <vector>

#include "db/StoredRoom.h"

namespace varna {

// The locale whose collation orders room names: the user's environment
// locale, or the classic "C" locale when the environment names one that is
// not installed.
std::locale UserCollationLocale();

// Sorts rooms by name, case-insensitively, in the collation of `locale`.
// Names are GBK; they are compared as wide text, case-folded with the
// locale's ctype facet and then ordered by its collate facet. Rooms with equal
// names keep their order (the order of the rows in the file).
void SortRoomsByName(std::vector<StoredRoom>& rooms, const std::locale& locale);

}  // namespace varna
