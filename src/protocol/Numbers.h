#pragma once

#include <cstddef>
#include <string_view>

namespace varna::protocol {

// Numbers in reports are read the way the central unit's peers always have:
// each character multiplies the value by 10 and adds (character - '0'),
// without checking that it is a digit. The arithmetic is done modulo 2^32 and
// the result is the int with the same 32 bits, so a field too long for an int
// wraps around ("4294967297" reads as 1, "2147483648" as -2147483648) instead
// of overflowing. An empty field reads as 0.
int FoldDigits(std::string_view chars);

// Reads the field that starts at pos and ends before the next ',' or '\r' or
// at the end of text. The result's end is the index of that terminator.
struct Field {
    int value = 0;
    std::size_t end = 0;
};
Field ReadField(std::string_view text, std::size_t pos);

// Reads consecutive ','-separated fields of one line.
class FieldCursor {
  public:
    FieldCursor(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}
    // The next field; steps over its ',' so the following call reads on.
    int Next();
    // True once a field ended at '\r' or at the end of the text.
    bool AtLineEnd() const { return pos_ >= text_.size() || text_[pos_] == '\r'; }
    std::size_t Position() const { return pos_; }

  private:
    std::string_view text_;
    std::size_t pos_;
};

// The text of a line (which ends in "\r\n") from offset start up to the "\r\n";
// empty when start lies beyond it.
std::string_view TextFrom(std::string_view line, std::size_t start);

// The character at a fixed offset of a line, only if it stands before the
// "\r\n": a line that ends right after its prefix yields nothing.
bool CharAt(std::string_view line, std::size_t offset, char& out);
// The same for a one-digit field: false unless a digit stands there.
bool DigitAt(std::string_view line, std::size_t offset, int& out);

}  // namespace varna::protocol
