/*
 * Measures text on a one-pixel canvas that the first call sets up and later calls reuse.
 */
#include "TextMeter.h"

namespace varna {

TextMeter::TextMeter(FontSpec font) : font_(font) {}

Size TextMeter::Extent(std::string_view gbkText) {
    if (!canvas_) {
        surface_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        canvas_.emplace(surface_);
        canvas_->SetFont(font_);
    }
    return canvas_->TextExtent(gbkText);
}

}  // namespace varna
