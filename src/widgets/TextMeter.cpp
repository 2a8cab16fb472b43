/*
 * Measures text through a canvas on a one-pixel picture that serves only for measuring.
 */
#include "TextMeter.h"

namespace varna {

TextMeter::TextMeter(FontSpec font)
    : surface_(1, 1, QImage::Format_ARGB32_Premultiplied), canvas_(surface_) {
    canvas_.SetFont(font);
}

Size TextMeter::Extent(std::string_view gbkText) {
    return canvas_.TextExtent(gbkText);
}

}  // namespace varna
