#pragma once

#include <string>
#include <string_view>

namespace varna {

class Canvas;

// The text as drawn in a column maxWidthPx wide with the canvas's font: whole
// when it fits, else the longest prefix that still fits with "…" after it
// (cut on character boundaries), or empty when not even one character does.
std::string ShortenToWidth(Canvas& canvas, std::string_view gbkText, int maxWidthPx);

// How a tag is drawn (the camera window's tags): its picture's left part
// stretches to the width of the text, the close mark (closeMarkPx wide)
// follows it, and the text starts textInsetPx into the tag.
struct TagGeometry {
    int textInsetPx = 0;
    int closeMarkPx = 0;
};

// The text to give such a tag so that the whole tag stays within
// maxTagWidthPx and its close mark stays clear of the text: shortened as
// ShortenToWidth does, then followed by blanks at least textInsetPx wide, so
// the stretched part ends that far after the visible text. Empty stays empty.
std::string FitTagText(Canvas& canvas, std::string_view gbkText, int maxTagWidthPx,
                       TagGeometry geometry);

}  // namespace varna
