/*
 * Turns arbitrary bytes into valid UTF-8 text and back to the same bytes. EncodeRoomText copies
 * valid sequences and escapes the rest, with Utf8SequenceLength deciding which is which;
 * DecodeRoomText undoes the escapes.
 */
#include "RoomText.h"

#include <cstdio>

namespace varna::ctl {

namespace {

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// pos must lie inside text, since the first byte is read unchecked. 0 means that no valid sequence
// starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const std::size_t left = text.size() - pos;
    const unsigned char c = at(0);
    if (c < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // A lower second byte would be an overlong form: E0 80 80 gives 0, while E0 A0 80 is
        // U+0800.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so at(1) is not read past the end.
    if (left < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!Continuation(at(i))) return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string EncodeRoomText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // Doubling the backslash keeps a literal \x41 in the input from being decoded as an
        // escape.
        if (bytes[i] == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(bytes[i]));
            out += hex;
            // Only one byte is skipped, so the next is judged afresh: C3 28 becomes \xc3 followed
            // by an open parenthesis.
            ++i;
            continue;
        }
        out.append(bytes.substr(i, n));
        i += n;
    }
    return out;
}

// The result is built aside, so bytes stays unchanged when a bad escape returns false.
bool DecodeRoomText(std::string_view text, std::string& bytes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        if (i + 3 < text.size() && text[i + 1] == 'x') {
            const int high = HexDigit(text[i + 2]);
            const int low = HexDigit(text[i + 3]);
            if (high < 0 || low < 0) return false;
            // For \xc3 this is 12 * 16 + 3 = 195; i then moves by 3, and the loop adds the fourth.
            out += static_cast<char>(high * 16 + low);
            i += 3;
            continue;
        }
        return false;
    }
    bytes = std::move(out);
    return true;
}

}  // namespace varna::ctl
