#pragma once

#include <QByteArrayView>
#include <QImage>

#include "platform/Geometry.h"

namespace varna {

// Decodes a plain bitmap (a 40-byte info header, 24 bits per pixel, no
// compression, rows bottom-up or top-down) to RGB32, with the same pixels as
// Qt's reader gives. Anything else, and a header that does not fit the
// bytes, gives a null image: the caller then asks Qt's reader.
QImage DecodePlainBitmap(QByteArrayView bytes);

// Converts such a bitmap straight into target, whose size must be the
// bitmap's, leaving the pixels inside skip (target coordinates) untouched: a
// picture drawn at its own size needs no decoded copy. False, with target
// untouched, for anything DecodePlainBitmap would refuse or another size.
// Target is RGB32 or ARGB32 premultiplied (the pixels are opaque).
bool ConvertPlainBitmapInto(QByteArrayView bytes, QImage& target, const QRect& skip);

// Stretches such a bitmap over dst in target by nearest neighbour, leaving
// out hole, straight from the bytes: the pixels QuickStretcher draws from
// the decoded picture, without decoding it. Both rectangles in target
// coordinates, clipped to it; hole may be empty. False, with target
// untouched, for anything DecodePlainBitmap would refuse or another format.
bool StretchPlainBitmapInto(QByteArrayView bytes, QImage& target, const Rect& dst,
                            const Rect& hole);

}  // namespace varna
