#include "rooms/RoomFind.h"

#include "platform/Gbk.h"

namespace varna {

namespace {

char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the text stands at pos, compared character by character so that
// the trail byte of a double-byte character is never taken for a letter.
bool MatchesAt(std::string_view haystack, std::size_t pos, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = gbk::CharLength(text, i);
        if (pos + length > haystack.size() || gbk::CharLength(haystack, pos) != length) {
            return false;
        }
        if (length == 1) {
            if (Folded(haystack[pos]) != Folded(text[i])) return false;
        } else if (haystack.substr(pos, length) != text.substr(i, length)) {
            return false;
        }
        pos += length;
        i += length;
    }
    return true;
}

}  // namespace

bool ContainsFindText(std::string_view haystack, std::string_view text) {
    if (text.empty()) return true;
    for (std::size_t pos = 0; pos < haystack.size(); pos += gbk::CharLength(haystack, pos)) {
        if (MatchesAt(haystack, pos, text)) return true;
    }
    return false;
}

bool RoomMatchesFind(std::string_view gbkName, std::string_view address, std::string_view text) {
    return ContainsFindText(gbkName, text) || ContainsFindText(address, text);
}

}  // namespace varna
