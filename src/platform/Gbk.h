#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varna::gbk {

// Text in memory is GBK (code page 936) bytes. Conversions never fail loudly:
// a sequence that cannot be converted becomes '?' so that no data is dropped
// silently in the middle of a name.
std::string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::string_view gbk);
std::u16string ToUtf16(std::string_view gbk);
std::string FromUtf16(std::u16string_view utf16);

// A room's or unit's name as the windows and varna-ctl take it.
inline constexpr std::size_t kMaxNameBytes = 20;
enum class NameFault {
    Invalid = 0,
    None,
    NotInGbk,          // a character GBK lacks, or bytes that are no UTF-8
    TooLong,           // more than kMaxNameBytes in GBK
    ControlCharacter,  // below 0x20 (line breaks included) or DEL
};
// What keeps UTF-8 text from being stored as a name. Checked in this order;
// empty text passes (the caller puts its own default name). Converting such
// a name would store '?' in place of what was typed.
NameFault CheckName(std::string_view utf8);

// First byte of a double-byte character.
inline bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Length in bytes of the character starting at pos (1 or 2; 0 at the end).
// A lead byte at the very end counts as one byte.
std::size_t CharLength(std::string_view text, std::size_t pos);
// Start of the character that ends right before pos (pos > 0).
std::size_t PreviousCharStart(std::string_view text, std::size_t pos);
// pos moved back to the start of the character it falls into.
std::size_t SnapToCharStart(std::string_view text, std::size_t pos);

}  // namespace varna::gbk
