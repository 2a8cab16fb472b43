#pragma once

#include <QImage>
#include <string_view>

#include "platform/Canvas.h"

namespace varna {

class SkinSet;

enum class ButtonLook {
    Invalid = 0,
    Normal,
    Pressed,
};

// A text button: the face stretched from its full size into r, the caption
// centred in the canvas's current font, grey normally and orange pressed.
void DrawTextButton(Canvas& canvas, const QImage& normalFace, const QImage& pressedFace,
                    const Rect& r, std::string_view gbkCaption, ButtonLook look);
// The same with the skin set's two button faces.
void DrawTextButton(Canvas& canvas, const SkinSet& skin, const Rect& r, std::string_view gbkCaption,
                    ButtonLook look);

}  // namespace varna
