/*
 * Orders rooms by sort keys computed once per room, not by collating names anew at each
 * comparison. A GBK name goes through UTF-16 to wide text, is lower-cased and turned into a
 * collation key by the given locale; a list of indexes is then sorted by key and the rooms are
 * moved into that order.
 */
#include "db/RoomNameOrder.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "platform/Gbk.h"

namespace varna {
namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

std::wstring ToWide(std::u16string_view utf16) {
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        return std::wstring(utf16.begin(), utf16.end());
    }
    std::wstring wide;
    wide.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t c = utf16[i];
        if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            // Joins a surrogate pair for a wider wchar_t: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600. An unpaired surrogate is copied as it is.
            const char32_t code = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            wide.push_back(static_cast<wchar_t>(code));
            ++i;
        } else {
            wide.push_back(static_cast<wchar_t>(c));
        }
    }
    return wide;
}

std::wstring SortKey(const std::string& gbkName, const std::locale& locale) {
    std::wstring folded = ToWide(gbk::ToUtf16(gbkName));
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    ctype.tolower(folded.data(), folded.data() + folded.size());
    const auto& collate = std::use_facet<std::collate<wchar_t>>(locale);
    // transform yields strings whose plain < gives the order of the locale's collation, which the
    // sort relies on.
    return collate.transform(folded.data(), folded.data() + folded.size());
}

}  // namespace

std::locale UserCollationLocale() {
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

void SortRoomsByName(std::vector<StoredRoom>& rooms, const std::locale& locale) {
    std::vector<std::wstring> keys;
    keys.reserve(rooms.size());
    for (const StoredRoom& room : rooms) keys.push_back(SortKey(room.name, locale));

    std::vector<std::size_t> order(rooms.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<StoredRoom> sorted;
    sorted.reserve(rooms.size());
    // order holds each index once, so no room is moved from twice.
    for (std::size_t index : order) sorted.push_back(std::move(rooms[index]));
    rooms = std::move(sorted);
}

}  // namespace varna
