#pragma once

#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace varna {

// Where the main window was when it closed: its normal (not maximised)
// client rectangle in screen coordinates and whether it was maximised.
// Kept as a small text file in the data folder, beside the password file.
struct WindowPlacement {
    static constexpr std::string_view kDefaultFile = "varna-window.conf";
    // Sizes a real screen cannot hold are refused as damage.
    static constexpr int kMaxExtentPx = 32767;

    Rect normal;
    bool maximized = false;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// False when the file is missing, unreadable or holds anything but a whole,
// plausible record: the caller keeps its default then. minimum is the
// window's minimum client size; a smaller record is damage.
bool ReadWindowPlacement(const std::string& path, Size minimum, WindowPlacement& placement);
// Written aside and renamed over the old file; false when that failed.
bool WriteWindowPlacement(const std::string& path, const WindowPlacement& placement);

}  // namespace varna
