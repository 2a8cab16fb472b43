/*
 * Checks a hand-written reader for plain 24-bit bitmaps against two references: Qt's own BMP
 * reader for decoded pixels, and QuickStretcher for scaled drawing. Test bitmaps are built byte by
 * byte in memory, so width, row order and single header fields can be varied freely. Decoding
 * comes first, then copying into an existing picture around a hole, then stretching; the later
 * tests take the decoder's output as correct. The last test turns one valid bitmap into many
 * slightly wrong ones and expects a null picture for them, which is how the decoder hands a file
 * on to Qt.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdint>

#include "platform/QuickStretcher.h"
#include "skin/PlainBitmap.h"
#include "skin/SkinCatalog.h"

namespace varna {
namespace {

// Stores the low byte first, as bitmap headers need: 54 becomes 36 00 00 00 in hex. A height of -3
// arrives as 0xfffffffd and is stored as fd ff ff ff, which reads back as a signed -3.
void Put32(QByteArray& bytes, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void Put16(QByteArray& bytes, int at, std::uint16_t v) {
    bytes[at] = static_cast<char>(v & 0xff);
    bytes[at + 1] = static_cast<char>(v >> 8);
}

// One header field changed, or the pixels cut short.
struct Damage {
    // Shown by SCOPED_TRACE, so a failure says which change was let through.
    const char* what;
    int at;  // byte to change, -1 to cut the pixels short
    std::uint32_t value;
    int width;  // 16 or 32 bits at `at`
};

// Takes its own copy of the bytes; writing to it detaches from the caller's array, so one good
// bitmap can serve all the cases.
QByteArray Damaged(QByteArray bytes, const Damage& damage) {
    if (damage.at < 0) {
        bytes.chop(1);
    } else if (damage.width == 16) {
        Put16(bytes, damage.at, static_cast<std::uint16_t>(damage.value));
    } else {
        Put32(bytes, damage.at, damage.value);
    }
    return bytes;
}

// A 24-bit bitmap with a colour ramp; negative height stores rows top-down.
QByteArray Bitmap(int width, int height) {
    const int rows = height < 0 ? -height : height;
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes 16, width 4
    // needs exactly 12.
    const int stride = (width * 3 + 3) & ~3;
    QByteArray bytes(54 + stride * rows, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(width));
    Put32(bytes, 22, static_cast<std::uint32_t>(height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, 24);
    // The padding bytes are filled too, so a decoder that runs on into the padding gives wrong
    // pixels instead of harmless black. As 37 is odd, the values repeat only after 256 bytes.
    for (int i = 54; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37) & 0xff);
    return bytes;
}

QImage ReadWithQt(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "BMP");
    // QImage's comparison also looks at the format, so Qt's result is brought to the one the
    // decoder delivers.
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

TEST(PlainBitmap, SamePixelsAsQtsReader) {
    // Widths around the four- and sixteen-pixel steps and the row padding,
    // both row orders.
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 20, 31, 32, 33, 47, 48, 49}) {
        for (int height : {3, -3}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            const QByteArray bytes = Bitmap(width, height);
            const QImage fast = DecodePlainBitmap(bytes);
            ASSERT_FALSE(fast.isNull());
            EXPECT_EQ(fast.format(), QImage::Format_RGB32);
            EXPECT_EQ(fast, ReadWithQt(bytes));
        }
    }
    // Every embedded bitmap of the skin.
    for (const PictureEntry& entry : SkinPictures()) {
        // Entries of kind Image are PNG files, which have a decoder and a test of their own.
        if (entry.kind == PictureKind::Image) continue;
        SCOPED_TRACE(std::string(entry.path));
        QFile file(QStringLiteral(":/") + QString::fromUtf8(entry.path.data(), entry.path.size()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QImage fast = DecodePlainBitmap(bytes);
        ASSERT_FALSE(fast.isNull());
        EXPECT_EQ(fast, ReadWithQt(bytes));
    }
}

// Converting into a picture of the bitmap's size gives the decoded pixels
// everywhere outside the part left out, and leaves that part alone.
TEST(PlainBitmap, ConvertsIntoAPictureAroundAHole) {
    constexpr QRgb kUntouched = 0xff123456u;
    struct Case {
        int width, height;
        QRect skip;
    };
    // The holes are empty, inside the picture, in its corner, on its right edge, larger than the
    // picture and a single pixel. QRect(2, 1, 5, 3) leaves out columns 2 to 6 of rows 1 to 3. In
    // the last case row 1 is split into runs of 5 and 12 pixels. QRect(-2, -2, 20, 20) covers all
    // of the 6x3 picture, so nothing may be written.
    const Case cases[] = {
        {9, 5, QRect()},
        {9, -5, QRect(2, 1, 5, 3)},
        {7, 4, QRect(0, 0, 3, 4)},
        {7, 4, QRect(4, 1, 3, 2)},
        {6, 3, QRect(-2, -2, 20, 20)},
        {5, 6, QRect(1, 2, 1, 1)},
        {37, 3, QRect(5, 1, 20, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " skip " << c.skip.x() << "," << c.skip.y()
                     << " " << c.skip.width() << "x" << c.skip.height());
        const QByteArray bytes = Bitmap(c.width, c.height);
        const QImage decoded = DecodePlainBitmap(bytes);
        QImage target(decoded.size(), QImage::Format_ARGB32_Premultiplied);
        // An opaque marker colour, so reading it back from the premultiplied target gives the same
        // value.
        target.fill(kUntouched);
        ASSERT_TRUE(ConvertPlainBitmapInto(bytes, target, c.skip));
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const QRgb want = c.skip.contains(x, y) ? kUntouched : decoded.pixel(x, y);
                ASSERT_EQ(target.pixel(x, y), want) << "at " << x << "," << y;
            }
        }
    }
    // Another size, another format or no bitmap: refused, nothing written.
    const QByteArray bytes = Bitmap(4, 2);
    for (QImage target :
         {QImage(5, 2, QImage::Format_RGB32), QImage(4, 2, QImage::Format_RGB888)}) {
        target.fill(Qt::black);
        // Shares the target's pixels until something writes to the target, which then detaches and
        // leaves this copy as it was.
        const QImage before = target;
        EXPECT_FALSE(ConvertPlainBitmapInto(bytes, target, QRect()));
        EXPECT_EQ(target, before);
    }
    QImage target(4, 2, QImage::Format_RGB32);
    EXPECT_FALSE(ConvertPlainBitmapInto(QByteArray("BM"), target, QRect()));
}

// Straight from the bytes, the pixels the quick stretcher draws from the
// decoded picture: larger, smaller, near its own size (long runs of source
// pixels), cut by the target's edges, around a hole.
TEST(PlainBitmap, StretchesAsTheQuickStretcherDoes) {
    constexpr QRgb kUntouched = 0xff123456u;
    struct Case {
        int width, height;
        Rect dst, hole;
    };
    // A dst or hole lists left, top, right and bottom. Going from 40 to 43 columns repeats few
    // source pixels, and 50 to 44 drops few. {-5, -1, 70, 11} sticks out of the 64x12 target at
    // the left, top and right. With left equal to right, {3, 3, 3, 8} has no width, and the call
    // must still succeed.
    const Case cases[] = {
        {7, 5, {0, 0, 12, 10}, {}},
        {7, -5, {1, 2, 11, 9}, {3, 4, 8, 6}},
        {13, 11, {0, 0, 12, 10}, {0, 0, 5, 10}},
        {5, 3, {-4, -3, 9, 14}, {6, 0, 20, 20}},
        {9, 4, {2, 1, 7, 3}, {}},
        {6, 6, {3, 3, 3, 8}, {}},
        {40, 6, {0, 0, 43, 12}, {10, 2, 30, 5}},
        {50, -12, {3, 0, 47, 12}, {}},
        {33, 5, {0, 1, 33, 11}, {17, 0, 18, 12}},
        {60, 9, {-5, -1, 70, 11}, {40, 3, 64, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.dst.left << ","
                                        << c.dst.top << "," << c.dst.right << "," << c.dst.bottom);
        const QByteArray bytes = Bitmap(c.width, c.height);
        QImage want(64, 12, QImage::Format_ARGB32_Premultiplied);
        want.fill(kUntouched);
        // Copied before the reference is drawn, so both pictures start from the same marker
        // colour.
        QImage got = want.copy();
        QuickStretcher().Draw(DecodePlainBitmap(bytes), want, c.dst, c.hole);
        ASSERT_TRUE(StretchPlainBitmapInto(bytes, got, c.dst, c.hole));
        EXPECT_EQ(got, want);
    }
    QImage target(4, 2, QImage::Format_RGB888);
    EXPECT_FALSE(StretchPlainBitmapInto(Bitmap(4, 2), target, {0, 0, 4, 2}, {}));
    target = QImage(4, 2, QImage::Format_RGB32);
    EXPECT_FALSE(StretchPlainBitmapInto(QByteArray("BM"), target, {0, 0, 4, 2}, {}));
}

TEST(PlainBitmap, LeavesEverythingElseToQt) {
    const QByteArray good = Bitmap(4, 2);
    // The good bitmap has two rows of 12 bytes after a 54-byte header, 78 bytes in all. Moving the
    // pixel offset to 60 would need 84 bytes, and cutting one byte leaves 77. As just one thing is
    // wrong in each case, a picture that comes back points to the one check that is gone.
    const Damage cases[] = {
        {"not a bitmap", 0, 'X', 16},
        {"core header", 14, 12, 32},
        {"32 bits per pixel", 28, 32, 16},
        {"run-length coded", 30, 1, 32},
        {"two planes", 26, 2, 16},
        {"zero width", 18, 0, 32},
        {"negative width", 18, 0xfffffffcu, 32},
        {"zero height", 22, 0, 32},
        {"pixels past the end", 10, 60, 32},
        {"offset inside the header", 10, 20, 32},
        {"truncated", -1, 0, 0},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodePlainBitmap(Damaged(good, c)).isNull());
    }
    EXPECT_TRUE(DecodePlainBitmap(QByteArray("BM")).isNull());
    EXPECT_TRUE(DecodePlainBitmap({}).isNull());
}

}  // namespace
}  // namespace varna
