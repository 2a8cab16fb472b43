#pragma once

#include <string>
#include <string_view>

namespace varna {

class Canvas;

// The text as drawn in a column maxWidthPx wide with the canvas's font: whole
// when it fits, else the longest prefix that still fits with "…" after it
// (cut on character boundaries), or empty when not even one character does.
std::string ShortenToWidth(Canvas& canvas, std::string_view gbkText, int maxWidthPx);

}  // namespace varna
