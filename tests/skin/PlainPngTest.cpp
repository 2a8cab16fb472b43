/*
 * Checks a PNG decoder for plain 8-bit colour pictures against Qt's reader, pixel for pixel and in
 * format and resolution. Sources are the skin's embedded PNG files and small pictures encoded on
 * the spot. The second half is about what the decoder turns down, and why: a sound file of another
 * kind may still go to Qt, while a damaged one need not be read again.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "skin/PlainPng.h"
#include "skin/SkinCatalog.h"

namespace varna {
namespace {

QImage ReadWithQt(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "PNG");
    // Not converted, because the format Qt picks is part of what the decoder has to match.
    return reader.read();
}

QByteArray Png(const QImage& picture) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // EXPECT and not ASSERT: a fatal assertion can only return from a void function.
    EXPECT_TRUE(writer.write(picture));
    return buffer.data();
}

// A picture with every channel varying, alpha included.
QImage Ramp(QImage::Format format) {
    // Drawn with alpha first and converted afterwards, so each format starts from the same
    // colours.
    QImage picture(23, 7, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 11, y * 37, (x * y * 13) & 0xff, (x * 29 + y) & 0xff));
    return picture.convertToFormat(format);
}

void ExpectSameAsQt(const QByteArray& bytes) {
    const QImage want = ReadWithQt(bytes);
    const QImage got = DecodePlainPng(bytes);
    // Leaves only this helper; the calling test goes on with its next picture.
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.format(), want.format());
    EXPECT_EQ(got, want);
    // The resolution is compared separately, since QImage's equality does not look at it.
    EXPECT_EQ(got.dotsPerMeterX(), want.dotsPerMeterX());
    EXPECT_EQ(got.dotsPerMeterY(), want.dotsPerMeterY());
}

TEST(PlainPng, SamePixelsAsQtsReader) {
    for (const PictureEntry& entry : SkinPictures()) {
        if (entry.kind != PictureKind::Image) continue;
        SCOPED_TRACE(std::string(entry.path));
        QFile file(QStringLiteral(":/") + QString::fromUtf8(entry.path.data(), entry.path.size()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ExpectSameAsQt(file.readAll());
    }
    {
        SCOPED_TRACE("with alpha");
        ExpectSameAsQt(Png(Ramp(QImage::Format_ARGB32)));
    }
    {
        SCOPED_TRACE("without alpha, at 96 dpi");
        QImage opaque = Ramp(QImage::Format_RGB32);
        // 3780 dots per metre times 0.0254 is 96.01 dots per inch.
        opaque.setDotsPerMeterX(3780);
        opaque.setDotsPerMeterY(3780);
        ExpectSameAsQt(Png(opaque));
    }
}

// Whatever Qt's reader would turn into more than plain 8-bit pixels is left
// to it; a damaged file is told apart, as Qt's reader would fail on it too.
TEST(PlainPng, LeavesEverythingElseToQt) {
    const QByteArray good = Png(Ramp(QImage::Format_ARGB32));
    QImage texted = Ramp(QImage::Format_ARGB32);
    texted.setText(QStringLiteral("Title"), QStringLiteral("logo"));
    QImage spaced = Ramp(QImage::Format_ARGB32);
    // Only tags the picture and leaves the pixel values alone, so it is the tag that makes the
    // decoder decline.
    spaced.setColorSpace(QColorSpace::DisplayP3);
    const QByteArray palette = Png(Ramp(QImage::Format_Indexed8));
    QByteArray badCrc = good;
    // The last 12 bytes are the IEND chunk and the 4 before them the checksum of the chunk in
    // front. Byte 20 from the end is therefore still data, and changing it makes that checksum
    // wrong.
    badCrc[badCrc.size() - 20] = static_cast<char>(badCrc[badCrc.size() - 20] ^ 0x55);
    struct Case {
        const char* what;
        QByteArray bytes;
        // Damaged: libpng rejects it, so Qt's reader is not asked again.
        PngOutcome outcome;
    };
    // Damage outranks kind: a whole palette file is OtherKind, but the same file without its last
    // 30 bytes is Damaged. Bytes that do not begin as a PNG, or no bytes at all, count as
    // OtherKind.
    const Case cases[] = {
        {"palette", palette, PngOutcome::OtherKind},
        {"grey", Png(Ramp(QImage::Format_Grayscale8)), PngOutcome::OtherKind},
        {"16 bits a channel", Png(Ramp(QImage::Format_RGBA64)), PngOutcome::OtherKind},
        {"colour space", Png(spaced), PngOutcome::OtherKind},
        {"text", Png(texted), PngOutcome::OtherKind},
        {"damaged", badCrc, PngOutcome::Damaged},
        {"truncated", good.left(good.size() / 2), PngOutcome::Damaged},
        {"palette, damaged", palette.left(palette.size() - 30), PngOutcome::Damaged},
        {"not a PNG", QByteArray("BM not a png at all"), PngOutcome::OtherKind},
        {"empty", QByteArray(), PngOutcome::OtherKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodePlainPng(c.bytes).isNull());
        const PlainPngResult read = ReadPlainPng(c.bytes);
        // The picture is null for both outcomes, so a caller has to look at the outcome to tell
        // them apart.
        EXPECT_TRUE(read.picture.isNull());
        EXPECT_EQ(read.outcome, c.outcome);
    }
}

}  // namespace
}  // namespace varna
