#pragma once

#include <QByteArrayView>
#include <QImage>

namespace varna {

// Decodes a PNG of 8-bit RGB or RGBA that is not interlaced and carries no
// colour-space, transparency-key or text chunks (every picture of the skin)
// to RGB32 or ARGB32, with the pixels Qt's reader gives but without its
// set-up: its first use lists every image plugin installed. Anything else,
// and a damaged file, gives a null image: the caller then asks Qt's reader.
QImage DecodePlainPng(QByteArrayView bytes);

}  // namespace varna
