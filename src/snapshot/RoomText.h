#pragma once

#include <string>
#include <string_view>

namespace varna::ctl {

// Text a room reports (its version, MAC and default address) may hold any
// bytes, GBK among them, while a snapshot is UTF-8 JSON. The snapshot keeps
// such text byte for byte: valid UTF-8 stands as it is, a backslash is
// written "\\" and every byte that is not part of valid UTF-8 "\xHH" (two
// lower-case hexadecimal digits).
std::string EncodeRoomText(std::string_view bytes);
// False for a backslash not followed by "\" or "x" and two hexadecimal digits.
bool DecodeRoomText(std::string_view text, std::string& bytes);

// Length of the valid UTF-8 sequence at pos, 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);
bool IsValidUtf8(std::string_view text);

}  // namespace varna::ctl
