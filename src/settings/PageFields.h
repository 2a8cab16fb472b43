#pragma once

#include <QImage>
#include <string_view>

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class SkinSet;

// The drop-down fields of the settings pages.

// Draws the field picture cut to the field's width (its left and right
// halves joined, so the arrow at the right end stays) and the text centred
// in the width left of the arrow. Nothing when the picture is narrower.
void DrawFieldFace(Canvas& canvas, const QImage& face, const Rect& field, std::string_view gbkText);

// Where the shared drop-down list opens under a field, in client coordinates:
// the field is page-local, the area in panel coordinates, the panel in client
// coordinates; fieldHeight is the field picture's height.
Rect DropAnchor(const Rect& panel, const Rect& area, const Rect& field, int fieldHeight);

// The field picture's height, or the shipped one when it is missing. Read
// from the set's sizes: a page lays itself out long before it is drawn.
int FieldHeight(const SkinSet& skin, std::string_view path);

}  // namespace varna
