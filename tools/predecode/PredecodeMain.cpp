// Build step: decodes a PNG of the skin the way the tool does and writes it
// as a plain bitmap with alpha, which the tool reads without zlib or libpng.
//   varna-predecode in.png out.bmp
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdio>

#include "skin/PlainBitmap.h"
#include "skin/PlainPng.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: varna-predecode in.png out.bmp\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "varna-predecode: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = in.readAll();
    // The tool's own order: its PNG decoder, else Qt's reader.
    QImage picture = varna::DecodePlainPng(bytes);
    if (picture.isNull()) picture = QImage::fromData(bytes, "PNG");
    // Without alpha the tool keeps the picture opaque (RGB32): only pictures
    // with alpha have a copy in this form.
    if (picture.isNull() || !picture.hasAlphaChannel()) {
        std::fprintf(stderr, "varna-predecode: %s is no PNG with alpha\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    const QByteArray bitmap = varna::EncodePlainAlphaBitmap(picture);
    if (!out.open(QIODevice::WriteOnly) || out.write(bitmap) != bitmap.size()) {
        std::fprintf(stderr, "varna-predecode: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
