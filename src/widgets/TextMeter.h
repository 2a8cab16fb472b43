#pragma once

#include <QImage>
#include <optional>
#include <string_view>

#include "platform/Canvas.h"

namespace varna {

// Measures GBK text in one font, the same way Canvas draws it. Kept by a
// widget for its whole life so that nothing is created per keystroke; the
// surface it measures on is made at the first measurement (most widgets
// of the window are not shown at start).
class TextMeter {
  public:
    explicit TextMeter(FontSpec font);
    TextMeter(const TextMeter&) = delete;
    TextMeter& operator=(const TextMeter&) = delete;

    Size Extent(std::string_view gbkText);
    int Width(std::string_view gbkText) { return Extent(gbkText).width; }

  private:
    FontSpec font_;
    QImage surface_;
    std::optional<Canvas> canvas_;
};

}  // namespace varna
