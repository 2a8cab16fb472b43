#include "PlainPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace varna {
namespace {

constexpr int kBitDepth = 8;
// Larger pictures are left to Qt's reader, which has its own limits: a
// header alone must not make this one allocate gigabytes.
constexpr png_uint_32 kMaxSidePx = 32767;
constexpr std::uint64_t kMaxPixelBytes = std::uint64_t{64} << 20;

struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "truncated");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// Warnings change nothing that is read; Qt's reader does not show them either.
void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's own handler prints every error on stderr: a damaged replacement
// picture is named once by the skin instead, and the fuzzer's inputs stay
// quiet. Never returns: libpng needs the long jump to its set-up point.
[[noreturn]] void QuietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// The read structures, released however the read ends.
class ReadStructs {
  public:
    ReadStructs()
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, IgnoreWarning)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
    ~ReadStructs() {
        if (png_ != nullptr)
            png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
    }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;

    bool Valid() const { return png_ != nullptr && info_ != nullptr; }
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

  private:
    png_structp png_;
    png_infop info_;
};

// Chunks Qt's reader turns into more than pixels (a colour space, alpha from
// a colour key, texts): such files are left to it.
bool HasChunksBeyondPixels(png_structp png, png_infop info) {
    constexpr png_uint_32 kBeyondPixels = PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_iCCP |
                                          PNG_INFO_sRGB | PNG_INFO_tRNS | PNG_INFO_sBIT;
    png_textp texts = nullptr;
    int textCount = 0;
    png_get_text(png, info, &texts, &textCount);
    return png_get_valid(png, info, kBeyondPixels) != 0 || textCount > 0;
}

// Reads the rest of a picture of another kind, pixels into nothing, so that
// damage anywhere in it shows as an error.
void ReadToTheEnd(png_structp png, png_infop info, png_uint_32 height, std::vector<png_byte>& row) {
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
    }
    png_read_end(png, nullptr);
}

// libpng reports errors by a long jump back here, so nothing in this frame
// needs a destructor; the picture and the row buffer live in the caller's.
PngOutcome ReadPicture(png_structp png, png_infop info, Source& source, QImage& picture,
                       std::vector<png_byte>& row) {
    if (setjmp(png_jmpbuf(png))) return PngOutcome::Damaged;
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    // Qt's reader applies its own limits to large pictures.
    if (width == 0 || height == 0 || width > kMaxSidePx || height > kMaxSidePx ||
        std::uint64_t{width} * height * 4 > kMaxPixelBytes) {
        return PngOutcome::OtherKind;
    }
    const bool alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    if (depth != kBitDepth || interlace != PNG_INTERLACE_NONE ||
        (colour != PNG_COLOR_TYPE_RGB && !alpha) || HasChunksBeyondPixels(png, info)) {
        ReadToTheEnd(png, info, height, row);
        return PngOutcome::OtherKind;
    }
    // Blue, green, red, alpha in memory: a 32-bit pixel on this machine.
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) return PngOutcome::OtherKind;
    picture = QImage(static_cast<int>(width), static_cast<int>(height),
                     alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) return PngOutcome::OtherKind;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, picture.scanLine(static_cast<int>(y)), nullptr);
    }
    png_read_end(png, nullptr);
    png_uint_32 xPerUnit = 0;
    png_uint_32 yPerUnit = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xPerUnit, &yPerUnit, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        picture.setDotsPerMeterX(static_cast<int>(xPerUnit));
        picture.setDotsPerMeterY(static_cast<int>(yPerUnit));
    }
    return PngOutcome::Decoded;
}

}  // namespace

PlainPngResult ReadPlainPng(QByteArrayView bytes) {
#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
    // The pixel order read above is a little-endian machine's.
    (void)bytes;
    return {QImage(), PngOutcome::OtherKind};
#else
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    constexpr std::size_t kSignatureBytes = 8;
    if (static_cast<std::size_t>(bytes.size()) < kSignatureBytes ||
        png_sig_cmp(data, 0, kSignatureBytes) != 0) {
        return {QImage(), PngOutcome::OtherKind};
    }
    ReadStructs structs;
    if (!structs.Valid()) return {QImage(), PngOutcome::OtherKind};
    Source source{data, static_cast<std::size_t>(bytes.size()), 0};
    PlainPngResult result;
    std::vector<png_byte> row;
    result.outcome = ReadPicture(structs.Png(), structs.Info(), source, result.picture, row);
    if (result.outcome != PngOutcome::Decoded) result.picture = QImage();
    return result;
#endif
}

QImage DecodePlainPng(QByteArrayView bytes) {
    return ReadPlainPng(bytes).picture;
}

}  // namespace varna
