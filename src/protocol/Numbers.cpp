/*
 * Turns report text into numbers: FieldCursor walks a line through ReadField, which delimits one
 * field and passes it to FoldDigits; CharAt backs DigitAt.
 */
#include "Numbers.h"

#include <cstdint>

namespace varna::protocol {

int FoldDigits(std::string_view chars) {
    std::uint32_t value = 0;
    for (char c : chars) {
        // Unsigned wrap is defined behaviour; "1x" gives 1 * 10 + (120 - 48) = 82.
        value = value * 10u + static_cast<std::uint32_t>(static_cast<int>(c) - '0');
    }
    return static_cast<int>(value);  // modular conversion since C++20
}

Field ReadField(std::string_view text, std::size_t pos) {
    // Clamped so that a pos past the end gives an empty field instead of making substr throw.
    std::size_t end = pos < text.size() ? pos : text.size();
    while (end < text.size() && text[end] != ',' && text[end] != '\r') ++end;
    const std::size_t begin = pos < end ? pos : end;
    return {FoldDigits(text.substr(begin, end - begin)), end};
}

int FieldCursor::Next() {
    const Field field = ReadField(text_, pos_);
    pos_ = field.end;
    // A '\r' is not stepped over, so further calls stay there and return 0.
    if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
    return field.value;
}

std::string_view TextFrom(std::string_view line, std::size_t start) {
    // size() - 2 would wrap around for a shorter line.
    if (line.size() < 2 || start >= line.size() - 2) return {};
    return line.substr(start, line.size() - 2 - start);
}

bool CharAt(std::string_view line, std::size_t offset, char& out) {
    if (line.size() < 2 || offset >= line.size() - 2) return false;
    out = line[offset];
    return true;
}

bool DigitAt(std::string_view line, std::size_t offset, int& out) {
    char c = 0;
    if (!CharAt(line, offset, c) || c < '0' || c > '9') return false;
    out = c - '0';
    return true;
}

}  // namespace varna::protocol
