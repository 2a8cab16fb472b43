/*
 * Reads uncompressed 24-bit bitmaps and writes them as opaque 32-bit pixels: into a new image,
 * into an existing one around a skipped rectangle, or stretched by nearest neighbour. Each entry
 * point first has ReadLayout check the headers and prove that all rows lie within the bytes; the
 * row code relies on that and checks no bounds itself. Whatever ReadLayout refuses yields a null
 * image or false before a pixel is written, so the caller can turn to another reader. ConvertRow
 * does the work for whole rows and long runs, and picks the faster routine when the processor has
 * it.
 */
#include "PlainBitmap.h"

#include "platform/ImageMemory.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VARNA_SHUFFLED_ROWS 1
#else
#define VARNA_SHUFFLED_ROWS 0
#endif

namespace varna {
namespace {

constexpr qsizetype kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr int kBitsPerPixel = 24;
constexpr std::uint32_t kNoCompression = 0;
// Larger pictures are left to Qt's reader, which has its own limits.
constexpr std::int64_t kMaxSidePx = 32767;

std::uint32_t U32(const unsigned char* p) {
    // The top byte is widened to unsigned first, because as a promoted int a value of 128 or more
    // would be shifted into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Load32(const unsigned char* p) {
    // Copied rather than read through a cast pointer, since rows and pixel groups may start at any
    // alignment.
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

// Blue, green, red triplets to opaque RGB32; four pixels (three words) at a
// time.
void ConvertRowPlain(const unsigned char* in, QRgb* out, std::int64_t width) {
    constexpr std::uint32_t kOpaque = 0xff000000u;
    std::int64_t x = 0;
    for (; x + 4 <= width; x += 4, in += 12) {
        const std::uint32_t a = Load32(in);
        const std::uint32_t b = Load32(in + 4);
        const std::uint32_t c = Load32(in + 8);
        // The twelve bytes are B0 G0 R0 B1, G1 R1 B2 G2, R2 B3 G3 R3. Read as little-endian words,
        // a holds pixel 0 and the blue of pixel 1, b the rest of pixel 1 and the blue and green of
        // pixel 2, and c the red of pixel 2 and all of pixel 3.
        out[x] = kOpaque | (a & 0xffffffu);
        out[x + 1] = kOpaque | (a >> 24) | ((b & 0xffffu) << 8);
        out[x + 2] = kOpaque | (b >> 16) | ((c & 0xffu) << 16);
        out[x + 3] = kOpaque | (c >> 8);
    }
    // The last one to three pixels go byte by byte, as a word load could read past the row.
    for (; x < width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
}

#if VARNA_SHUFFLED_ROWS
// Sixteen pixels from exactly 48 bytes (nothing past a row's pixels is
// read), spread into four words each by a byte shuffle: the frame's two
// large pictures are most of the first paint's pixels.
[[gnu::target("ssse3")]] inline void PutFour(__m128i* to, __m128i twelveBytes, __m128i spread,
                                             __m128i opaque) {
    _mm_storeu_si128(to, _mm_or_si128(_mm_shuffle_epi8(twelveBytes, spread), opaque));
}

// Compiled for SSSE3 whatever the build's baseline, so it may be called only after the processor
// check in ConvertRow.
[[gnu::target("ssse3")]] void ConvertRowShuffled(const unsigned char* in, QRgb* out,
                                                 std::int64_t width) {
    // An index of -1 makes the shuffle write a zero byte. Each triplet thus gets an empty fourth
    // byte, which the OR with opaque turns into alpha 255.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    std::int64_t x = 0;
    for (; x + 16 <= width; x += 16, in += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        auto* to = reinterpret_cast<__m128i*>(out + x);
        PutFour(to, a, spread, opaque);
        // Each group of four pixels needs twelve bytes, so the later groups straddle the loads:
        // bytes 12 to 23 come from a and b, 24 to 35 from b and c, and 36 to 47 from c alone. The
        // four bytes left over in each register are ignored by the shuffle.
        PutFour(to + 1, _mm_alignr_epi8(b, a, 12), spread, opaque);
        PutFour(to + 2, _mm_alignr_epi8(c, b, 8), spread, opaque);
        PutFour(to + 3, _mm_srli_si128(c, 4), spread, opaque);
    }
    // Up to fifteen pixels remain; in has already moved past the converted ones, while out has
    // not.
    ConvertRowPlain(in, out + x, width - x);
}
#endif

void ConvertRow(const unsigned char* in, QRgb* out, std::int64_t width) {
#if VARNA_SHUFFLED_ROWS
    // Asked once, on the first call, and kept for all later rows.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) {
        ConvertRowShuffled(in, out, width);
        return;
    }
#endif
    ConvertRowPlain(in, out, width);
}

QRgb OpaquePixel(const unsigned char* bgr) {
    return 0xff000000u | bgr[0] | (bgr[1] << 8) | (static_cast<QRgb>(bgr[2]) << 16);
}

// Where the rows of a plain bitmap are within its bytes.
struct Layout {
    std::int64_t width = 0;
    std::int64_t rows = 0;
    std::int64_t offset = 0;
    std::int64_t stride = 0;
    bool bottomUp = false;

    const unsigned char* Row(const unsigned char* data, std::int64_t y) const {
        // Maps a row counted from the top to its stored place: in a bottom-up bitmap of 3 rows, y
        // = 0 is stored row 2.
        return data + offset + stride * (bottomUp ? rows - 1 - y : y);
    }
};

bool ReadLayout(QByteArrayView bytes, Layout& layout) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    if (size < kFileHeaderBytes + kInfoHeaderBytes || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const unsigned char* info = data + kFileHeaderBytes;
    // Width and height are signed fields: a negative height marks rows stored top first, a
    // negative width is refused below.
    const std::int64_t width = static_cast<std::int32_t>(U32(info + 4));
    const std::int64_t height = static_cast<std::int32_t>(U32(info + 8));
    if (U32(info) != kInfoHeaderBytes || U16(info + 12) != 1 || U16(info + 14) != kBitsPerPixel ||
        U32(info + 16) != kNoCompression) {
        return false;
    }
    // Taken in 64 bits, where even the lowest 32-bit height has a positive counterpart.
    const std::int64_t rows = std::llabs(height);
    if (width <= 0 || width > kMaxSidePx || rows == 0 || rows > kMaxSidePx) return false;
    const std::int64_t offset = U32(data + 10);
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
    const std::int64_t stride = (width * 3 + 3) & ~std::int64_t{3};
    // The product can pass 32 bits at the largest sides, hence the 64-bit types. The last row must
    // be present with its padding too.
    if (offset < kFileHeaderBytes + kInfoHeaderBytes || offset + stride * rows > size) return false;
    layout = Layout{width, rows, offset, stride, height > 0};
    return true;
}

// Target columns [from, to) showing the consecutive source pixels from
// `source` on, by nearest neighbour.
struct ColumnRun {
    int from;
    int to;
    std::int64_t source;
};

// Runs shorter than this on average are drawn pixel by pixel.
constexpr std::size_t kMinRunPixels = 8;

std::vector<ColumnRun> ColumnRuns(std::int64_t sourceWidth, const Rect& dst, int left, int right) {
    std::vector<ColumnRun> runs;
    for (int x = left; x < right; ++x) {
        // Measured from dst.left, not from left, so clipping does not shift the picture.
        const std::int64_t source = std::int64_t{x - dst.left} * sourceWidth / dst.Width();
        // A run grows while source and target advance together. Stretching 4 pixels to 8 columns
        // gives sources 0 0 1 1 2 2 3 3 and five runs: column 0, then 1-2, 3-4, 5-6 and 7.
        if (!runs.empty() && runs.back().source + (x - runs.back().from) == source) {
            runs.back().to = x + 1;
        } else {
            runs.push_back(ColumnRun{x, x + 1, source});
        }
    }
    return runs;
}

// The runs' pixels within target columns [from, to).
void DrawRuns(const std::vector<ColumnRun>& runs, const unsigned char* in, QRgb* out, int from,
              int to) {
    for (const ColumnRun& run : runs) {
        // A run cut at its left edge starts as many source pixels later as columns were cut off.
        const int begin = std::max(from, run.from);
        const int end = std::min(to, run.to);
        if (begin < end)
            ConvertRow(in + (run.source + (begin - run.from)) * 3, out + begin, end - begin);
    }
}

// Gives the same pixels as DrawRuns, but without a ConvertRow call for every short run.
void DrawPixels(const std::vector<ColumnRun>& runs, const unsigned char* in, QRgb* out, int from,
                int to) {
    for (const ColumnRun& run : runs) {
        const int end = std::min(to, run.to);
        for (int x = std::max(from, run.from); x < end; ++x) {
            out[x] = OpaquePixel(in + (run.source + (x - run.from)) * 3);
        }
    }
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
    // Opaque pixels have the same bits in both accepted formats, so one conversion serves either.
    if (!ReadLayout(bytes, layout) || target.width() != layout.width ||
        target.height() != layout.rows ||
        (target.format() != QImage::Format_RGB32 &&
         target.format() != QImage::Format_ARGB32_Premultiplied)) {
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Clipped to the target so that neither part of a row beside the hole gets a negative width.
    const QRect hole = skip.intersected(target.rect());
    for (int y = 0; y < target.height(); ++y) {
        const unsigned char* in = layout.Row(data, y);
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        // QRect's bottom() and right() are the last row and column inside, hence the > here and
        // the + 1 below. Pixels in the hole keep their old content.
        if (hole.isEmpty() || y < hole.top() || y > hole.bottom()) {
            ConvertRow(in, out, layout.width);
            continue;
        }
        ConvertRow(in, out, hole.left());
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
    const Rect clip = dst.Intersected(Rect{0, 0, target.width(), target.height()});
    // Nothing visible still counts as done; false is kept for bitmaps or targets that can't be
    // handled.
    if (clip.IsEmpty()) return true;
    const int left = clip.left;
    const int right = clip.right;
    const std::vector<ColumnRun> runs = ColumnRuns(layout.width, dst, left, right);
    // Near its own size a row is a few long runs, converted as such; a large
    // stretch repeats nearly every pixel and is drawn pixel by pixel.
    const bool byRuns = runs.size() * kMinRunPixels <= static_cast<std::size_t>(right - left);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto span = [&runs, byRuns](const unsigned char* in, QRgb* out, int from, int to) {
        if (byRuns) {
            DrawRuns(runs, in, out, from, to);
        } else {
            DrawPixels(runs, in, out, from, to);
        }
    };
    for (int y = clip.top; y < clip.bottom; ++y) {
        // Rows follow the same nearest-neighbour rule as columns: 100 source rows on 50 target
        // rows put source row 20 at 10 below dst.top.
        const std::int64_t sourceRow = std::int64_t{y - dst.top} * layout.rows / dst.Height();
        const unsigned char* in = layout.Row(data, sourceRow);
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        if (y >= hole.top && y < hole.bottom && hole.left < hole.right) {
            // Here the hole's right and bottom are exclusive. It need not lie within the clip: a
            // hole wholly to one side makes one span empty, with from at or past to, and the other
            // span the full width.
            span(in, out, left, std::min(right, hole.left));
            span(in, out, std::max(left, hole.right), right);
        } else {
            span(in, out, left, right);
        }
    }
    return true;
}

}  // namespace varna
