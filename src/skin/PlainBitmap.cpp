/*
 * Reads uncompressed 24-bit bitmaps straight from their bytes, either into a new image or directly
 * into part of an existing one. ReadLayout is the gate for all three public functions: it checks
 * the header and that every row lies within the bytes. The pixel loops do no checks of their own
 * on the source, so they must run only after it has succeeded. Whole rows go through ConvertRow,
 * stretched ones pick single pixels with OpaquePixel.
 */
#include "PlainBitmap.h"

#include "platform/ImageMemory.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace varna {
namespace {

constexpr qsizetype kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr int kBitsPerPixel = 24;
constexpr std::uint32_t kNoCompression = 0;
// Larger pictures are left to Qt's reader, which has its own limits.
constexpr std::int64_t kMaxSidePx = 32767;

// The top byte is widened to unsigned before the shift, since shifting 0x80 or more by 24 would
// reach an int's sign bit.
std::uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Copied with memcpy because a pixel row may start at any address. The byte order conversion makes
// the masks in ConvertRow hold on big-endian machines too.
std::uint32_t Load32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

// Blue, green, red triplets to opaque RGB32; four pixels (three words) at a
// time, which is what makes the frame's pictures cheap to decode.
void ConvertRow(const unsigned char* in, QRgb* out, std::int64_t width) {
    constexpr std::uint32_t kOpaque = 0xff000000u;
    std::int64_t x = 0;
    // Takes a block only while four whole pixels remain, so it never reads past the row. A width
    // of 10 gives two blocks and two single pixels; a width of 0 does nothing.
    for (; x + 4 <= width; x += 4, in += 12) {
        const std::uint32_t a = Load32(in);
        const std::uint32_t b = Load32(in + 4);
        const std::uint32_t c = Load32(in + 8);
        out[x] = kOpaque | (a & 0xffffffu);
        // The second pixel straddles two words: its blue is the top byte of a, its green and red
        // are the low half of b. The third likewise takes blue and green from b and red from c.
        out[x + 1] = kOpaque | (a >> 24) | ((b & 0xffffu) << 8);
        out[x + 2] = kOpaque | (b >> 16) | ((c & 0xffu) << 16);
        out[x + 3] = kOpaque | (c >> 8);
    }
    for (; x < width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
}

QRgb OpaquePixel(const unsigned char* bgr) {
    return 0xff000000u | bgr[0] | (bgr[1] << 8) | (static_cast<QRgb>(bgr[2]) << 16);
}

// Where the rows of a plain bitmap are within its bytes.
struct Layout {
    std::int64_t width = 0;
    std::int64_t rows = 0;
    std::int64_t offset = 0;
    // Bytes from one stored row to the next, padding included.
    std::int64_t stride = 0;
    bool bottomUp = false;

    // Here y counts from the top of the picture. With 10 rows stored bottom-up, y 0 is stored row
    // 9.
    const unsigned char* Row(const unsigned char* data, std::int64_t y) const {
        return data + offset + stride * (bottomUp ? rows - 1 - y : y);
    }
};

bool ReadLayout(QByteArrayView bytes, Layout& layout) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    // The size is tested first, so the header fields below can be read without further checks.
    if (size < kFileHeaderBytes + kInfoHeaderBytes || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const unsigned char* info = data + kFileHeaderBytes;
    const std::int64_t width = static_cast<std::int32_t>(U32(info + 4));
    // The sign carries the row order: a positive height means bottom-up, a negative one top-down.
    const std::int64_t height = static_cast<std::int32_t>(U32(info + 8));
    if (U32(info) != kInfoHeaderBytes || U16(info + 12) != 1 || U16(info + 14) != kBitsPerPixel ||
        U32(info + 16) != kNoCompression) {
        return false;
    }
    const std::int64_t rows = std::llabs(height);
    // With both sides limited, stride times rows is at most 98304 * 32767, which needs the 64-bit
    // arithmetic but cannot overflow it.
    if (width <= 0 || width > kMaxSidePx || rows == 0 || rows > kMaxSidePx) return false;
    const std::int64_t offset = U32(data + 10);
    // Rows are padded to a multiple of four bytes: 10 pixels take 30 bytes, (30 + 3) & ~3 = 32.
    const std::int64_t stride = (width * 3 + 3) & ~std::int64_t{3};
    if (offset < kFileHeaderBytes + kInfoHeaderBytes || offset + stride * rows > size) return false;
    layout = Layout{width, rows, offset, stride, height > 0};
    return true;
}

}  // namespace

QImage DecodePlainBitmap(QByteArrayView bytes) {
    Layout layout;
    if (!ReadLayout(bytes, layout)) return {};
    QImage image = AllocateImage(
        QSize(static_cast<int>(layout.width), static_cast<int>(layout.rows)), QImage::Format_RGB32);
    if (image.isNull()) return {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::int64_t y = 0; y < layout.rows; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        ConvertRow(layout.Row(data, y), out, layout.width);
    }
    return image;
}

bool ConvertPlainBitmapInto(QByteArrayView bytes, QImage& target, const QRect& skip) {
    Layout layout;
    // All refusals come before the first write, which is what leaves target untouched on false.
    if (!ReadLayout(bytes, layout) || target.width() != layout.width ||
        target.height() != layout.rows ||
        (target.format() != QImage::Format_RGB32 &&
         target.format() != QImage::Format_ARGB32_Premultiplied)) {
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Clipping to the target keeps both partial widths below from going negative.
    const QRect hole = skip.intersected(target.rect());
    for (int y = 0; y < target.height(); ++y) {
        const unsigned char* in = layout.Row(data, y);
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        if (hole.isEmpty() || y < hole.top() || y > hole.bottom()) {
            ConvertRow(in, out, layout.width);
            continue;
        }
        ConvertRow(in, out, hole.left());
        // QRect::right() is the last column inside, hence the 1. A hole at column 2 that is 3 wide
        // has right() 4, so copying resumes at column 5, source byte 15.
        const int right = hole.right() + 1;
        ConvertRow(in + std::int64_t{right} * 3, out + right, layout.width - right);
    }
    return true;
}

bool StretchPlainBitmapInto(QByteArrayView bytes, QImage& target, const Rect& dst,
                            const Rect& hole) {
    Layout layout;
    if (!ReadLayout(bytes, layout) || (target.format() != QImage::Format_RGB32 &&
                                       target.format() != QImage::Format_ARGB32_Premultiplied)) {
        return false;
    }
    const int left = std::max(dst.left, 0);
    const int right = std::min(dst.right, target.width());
    const int top = std::max(dst.top, 0);
    const int bottom = std::min(dst.bottom, target.height());
    // Nothing to draw counts as success. Leaving here also keeps an empty dst from causing a
    // division by zero below.
    if (dst.IsEmpty() || left >= right) return true;
    // The source byte of each target column.
    std::vector<std::int64_t> columns(static_cast<std::size_t>(right - left));
    for (int x = left; x < right; ++x) {
        // Measured from dst.left and not from the clipped edge, so clipping does not shift the
        // picture. For 100 source pixels over 200 columns, column 51 takes pixel 25, byte 75.
        columns[static_cast<std::size_t>(x - left)] =
            std::int64_t{x - dst.left} * layout.width / dst.Width() * 3;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto span = [&columns, left](const unsigned char* in, QRgb* out, int from, int to) {
        for (int x = from; x < to; ++x) {
            out[x] = OpaquePixel(in + columns[static_cast<std::size_t>(x - left)]);
        }
    };
    for (int y = top; y < bottom; ++y) {
        // The division rounds down and y - dst.top is below the height, so the result stays below
        // the row count.
        const std::int64_t sourceRow = std::int64_t{y - dst.top} * layout.rows / dst.Height();
        const unsigned char* in = layout.Row(data, sourceRow);
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        if (y >= hole.top && y < hole.bottom && hole.left < hole.right) {
            // The hole need not lie within the drawn columns. min and max clamp the two spans, and
            // a span whose end is not past its start draws nothing.
            span(in, out, left, std::min(right, hole.left));
            span(in, out, std::max(left, hole.right), right);
        } else {
            span(in, out, left, right);
        }
    }
    return true;
}

}  // namespace varna
