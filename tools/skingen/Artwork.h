#pragma once

#include <QImage>

#include "skin/SkinCatalog.h"

namespace skingen {

// The picture for one entry of the skin table at the entry's size: ARGB32 for
// images, RGB32 (saved as 24-bit) for bitmaps. Null for an unknown path.
QImage DrawPicture(const varna::PictureEntry& entry);

}  // namespace skingen
