#pragma once

#include <QImage>

namespace skingen {

// The five parts of the camera's direction pad. The values are the red codes
// of the hit mask.
enum class PadPart {
    None = 0,
    Left = 10,
    Up = 20,
    Right = 30,
    Down = 40,
    Home = 50,
};

// A 109 x 109 picture showing only this part of the pad.
QImage DrawPadPart(PadPart part, bool pressed);
// The 105 x 105 hit mask: red channel = the part drawn at that pixel.
QImage DrawDirectionMask();

}  // namespace skingen
