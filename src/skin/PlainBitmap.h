#pragma once

#include <QByteArrayView>
#include <QImage>

namespace varna {

// Decodes a plain bitmap (a 40-byte info header, 24 bits per pixel, no
// compression, rows bottom-up or top-down) to RGB32, with the same pixels as
// Qt's reader gives. Anything else, and a header that does not fit the
// bytes, gives a null image: the caller then asks Qt's reader.
QImage DecodePlainBitmap(QByteArrayView bytes);

}  // namespace varna
