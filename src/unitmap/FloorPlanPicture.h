#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace varna {

// What a floor plan file may be: PNG, JPEG or SVG, read by Qt's own readers.
struct FloorPlanLimits {
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{32} * 1024 * 1024;
    static constexpr int kMaxSidePx = 8192;
};

// Why a file cannot be a floor plan.
enum class FloorPlanProblem {
    None = 0,
    Unreadable,   // the file cannot be opened or read
    TooLarge,     // past kMaxFileBytes
    NotAPicture,  // none of the accepted formats
    TooManyPixels,
    Damaged,  // a picture that does not decode
};

// A floor plan as the map draws it: scaled to fit the canvas with its
// aspect kept, centred, and dimmed (its alpha lowered) so the units drawn
// over it stay readable; `at` is its top-left corner on the canvas.
struct FittedFloorPlan {
    QImage picture;  // premultiplied ARGB32; null when there is none
    Point at;
};

// Reads a chosen file whole; its size is checked before it is read.
FloorPlanProblem ReadFloorPlanFile(const std::string& pathUtf8, std::string& bytes);
// Checks the bytes (format and pixel size from the header, before any full
// decode), then decodes and fits them to the canvas.
FloorPlanProblem FitFloorPlan(std::string_view bytes, Size canvas, FittedFloorPlan& fitted);

}  // namespace varna
