#pragma once

#include <cstring>
#include <string_view>
#include <vector>

namespace varna::protocol {

inline constexpr std::string_view kLineEnd = "\r\n";
// The most the tool reads of one datagram.
inline constexpr int kMaxDatagramBytes = 1300;

// A received datagram is zero-terminated text: bytes after a zero byte are not
// part of it.
inline std::string_view AsText(std::string_view datagram) {
    const void* zero = std::memchr(datagram.data(), '\0', datagram.size());
    if (!zero) return datagram;
    return datagram.substr(0, static_cast<const char*>(zero) - datagram.data());
}

// Calls onLine(line) for every line that ends in "\r\n", in order; the line
// passed on keeps its "\r\n". Bytes after the last "\r\n" are dropped.
template <typename OnLine>
void ForEachLine(std::string_view datagram, OnLine&& onLine) {
    const char* p = datagram.data();
    const char* end = p + datagram.size();
    while (p < end) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
        while (cr && cr + 1 < end && cr[1] != '\n') {
            cr = static_cast<const char*>(std::memchr(cr + 1, '\r', end - cr - 1));
        }
        if (!cr || cr + 1 >= end) return;
        onLine(std::string_view(p, cr + 2 - p));
        p = cr + 2;
    }
}

// The same split, collected.
std::vector<std::string_view> SplitLines(std::string_view datagram);

}  // namespace varna::protocol
