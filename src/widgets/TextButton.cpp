/*
 * Draws a text button as a stretched face with a centred caption; the overload taking a skin set
 * looks up the two faces and hands over to the one that draws.
 */
#include "TextButton.h"

#include "Drawing.h"
#include "Look.h"
#include "skin/SkinSet.h"

namespace varna {

void DrawTextButton(Canvas& canvas, const QImage& normalFace, const QImage& pressedFace,
                    const Rect& r, std::string_view gbkCaption, ButtonLook look) {
    // Any look other than Pressed, Invalid included, draws as the normal button.
    const bool pressed = look == ButtonLook::Pressed;
    canvas.Stretch(pressed ? pressedFace : normalFace, r);
    DrawCentredText(canvas, r, gbkCaption, pressed ? look::kTextSelected : look::kTextNormal);
}

void DrawTextButton(Canvas& canvas, const SkinSet& skin, const Rect& r, std::string_view gbkCaption,
                    ButtonLook look) {
    DrawTextButton(canvas, skin.Get(look::kButtonFace), skin.Get(look::kButtonFacePressed), r,
                   gbkCaption, look);
}

}  // namespace varna
