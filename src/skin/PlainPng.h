#pragma once

#include <QByteArrayView>
#include <QImage>

namespace varna {

// Decodes a PNG of 8-bit RGB or RGBA that is not interlaced and carries no
// colour-space, transparency-key or text chunks (every picture of the skin)
// to RGB32 or ARGB32, with the pixels Qt's reader gives but without its
// set-up: its first use lists every image plugin installed. Anything else,
// and a damaged file, gives a null image: the caller then asks Qt's reader.
// Prints nothing, whatever the bytes.
QImage DecodePlainPng(QByteArrayView bytes);

// What ReadPlainPng made of the bytes.
enum class PngOutcome {
    Invalid = 0,
    // The picture holds the pixels.
    Decoded,
    // A PNG of another kind (read through without an error), or no PNG at
    // all: Qt's reader may still make a picture of it.
    OtherKind,
    // libpng rejected the file somewhere: Qt's reader, built on libpng too,
    // would only print the same error again.
    Damaged,
};

struct PlainPngResult {
    QImage picture;
    PngOutcome outcome = PngOutcome::Invalid;
};

// DecodePlainPng, telling a damaged PNG from one of another kind.
PlainPngResult ReadPlainPng(QByteArrayView bytes);

}  // namespace varna
