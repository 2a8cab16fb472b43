#include "QuickStretcher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageMemory.h"

namespace varna {

namespace {

// Opaque RGB32 pixels have the same bits as premultiplied ones.
QImage AsPremultiplied(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 ||
                   picture.format() == QImage::Format_ARGB32_Premultiplied
               ? picture
               : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void StretchRow(const QImage& source, int y, int width, QRgb* out) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    const qint64 sourceWidth = source.width();
    for (int x = 0; x < width; ++x) out[x] = in[x * sourceWidth / width];
}

}  // namespace

void QuickStretcher::StretchAcross(const QImage& source, int width) {
    across_ = AllocateImage(QSize(width, source.height()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        StretchRow(source, y, width, reinterpret_cast<QRgb*>(across_.scanLine(y)));
    }
}

void QuickStretcher::Draw(const QImage& picture, QImage& target, const Rect& dst,
                          const Rect& hole) {
    if (picture.isNull() || dst.IsEmpty() || target.isNull()) return;
    const int width = dst.Width();
    const bool kept = pictureKey_ == picture.cacheKey() && across_.width() == width;
    // The rows are kept stretched from the second stretch to one width on (a
    // drag); a lone stretch, and a picture as wide as the target, needs none.
    const bool again = lastKey_ == picture.cacheKey() && lastWidth_ == width;
    lastKey_ = picture.cacheKey();
    lastWidth_ = width;
    const QImage source = kept ? QImage() : AsPremultiplied(picture);
    if (!kept && (again || source.width() == width)) {
        if (source.width() == width) {
            across_ = source;
        } else {
            StretchAcross(source, width);
        }
        pictureKey_ = picture.cacheKey();
    }
    const bool direct = !(pictureKey_ == picture.cacheKey() && across_.width() == width);
    const int rows = direct ? source.height() : across_.height();
    std::vector<QRgb> scratch(direct ? static_cast<std::size_t>(width) : 0);
    int scratchRow = -1;

    const Rect clip = dst.Intersected(Rect{0, 0, target.width(), target.height()});
    if (clip.IsEmpty()) return;
    const int left = clip.left;
    const int right = clip.right;
    const auto copy = [&](uchar* line, const uchar* row, int from, int to) {
        if (from >= to) return;
        std::memcpy(line + std::ptrdiff_t{from} * 4, row + std::ptrdiff_t{from - dst.left} * 4,
                    static_cast<std::size_t>(to - from) * 4);
    };
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int sourceRow = static_cast<int>(qint64{y - dst.top} * rows / dst.Height());
        const uchar* row = nullptr;
        if (direct) {
            if (sourceRow != scratchRow) StretchRow(source, sourceRow, width, scratch.data());
            scratchRow = sourceRow;
            row = reinterpret_cast<const uchar*>(scratch.data());
        } else {
            row = across_.constScanLine(sourceRow);
        }
        uchar* line = target.scanLine(y);
        if (y >= hole.top && y < hole.bottom && hole.left < hole.right) {
            copy(line, row, left, std::min(right, hole.left));
            copy(line, row, std::max(left, hole.right), right);
        } else {
            copy(line, row, left, right);
        }
    }
}

void QuickStretcher::Clear() {
    across_ = QImage();
    pictureKey_ = 0;
    lastKey_ = 0;
    lastWidth_ = 0;
}

}  // namespace varna
