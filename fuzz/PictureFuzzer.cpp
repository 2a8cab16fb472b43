// Feeds arbitrary bytes to the skin's own picture decoders, as a replacement
// picture in res/ may hold them: a damaged or hostile file gives a null
// picture (Qt's reader then gets it) or pixels, never a crash, a read outside
// the bytes or an allocation the header alone asked for.
#include <QByteArrayView>
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "platform/Geometry.h"
#include "skin/PlainBitmap.h"
#include "skin/PlainPng.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage png = varna::DecodePlainPng(bytes);
    if (!png.isNull() && png.format() != QImage::Format_ARGB32 &&
        png.format() != QImage::Format_RGB32) {
        __builtin_trap();
    }
    const QImage bitmap = varna::DecodePlainBitmap(bytes);
    if (!bitmap.isNull()) {
        QImage same(bitmap.size(), QImage::Format_RGB32);
        if (!varna::ConvertPlainBitmapInto(bytes, same, QRect(1, 1, 2, 2))) __builtin_trap();
        QImage other(17, 9, QImage::Format_ARGB32_Premultiplied);
        if (!varna::StretchPlainBitmapInto(bytes, other, varna::Rect{-3, -2, 20, 11},
                                           varna::Rect{4, 2, 9, 5})) {
            __builtin_trap();
        }
    }
    return 0;
}
