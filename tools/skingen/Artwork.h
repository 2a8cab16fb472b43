#pragma once

#include <QImage>

#include "skin/SkinCatalog.h"

namespace skingen {

// The picture for one entry of the skin table at the entry's size: ARGB32 for
// images, RGB32 (saved as 24-bit) for bitmaps. Null for an unknown path.
QImage DrawPicture(const varna::PictureEntry& entry);

// The program's icon, side x side: the logo's mark on a dark plate.
QImage AppIcon(int side);

}  // namespace skingen
