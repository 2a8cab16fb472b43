#include "QuickStretcher.h"

#include <algorithm>
#include <cstring>

#include "ImageMemory.h"

namespace varna {

void QuickStretcher::StretchAcross(const QImage& picture, int width) {
    if (pictureKey_ == picture.cacheKey() && across_.width() == width) return;
    const QImage source = picture.format() == QImage::Format_RGB32 ||
                                  picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pictureKey_ = picture.cacheKey();
    // Opaque RGB32 pixels have the same bits as premultiplied ones; a picture
    // as wide as the target is its own rows.
    if (source.width() == width) {
        across_ = source;
        return;
    }
    across_ = AllocateImage(QSize(width, source.height()), QImage::Format_ARGB32_Premultiplied);
    const qint64 sourceWidth = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(across_.scanLine(y));
        for (int x = 0; x < width; ++x) out[x] = in[x * sourceWidth / width];
    }
}

void QuickStretcher::Draw(const QImage& picture, QImage& target, const Rect& dst,
                          const Rect& hole) {
    if (picture.isNull() || dst.IsEmpty() || target.isNull()) return;
    StretchAcross(picture, dst.Width());
    const int left = std::max(dst.left, 0);
    const int right = std::min(dst.right, target.width());
    const int top = std::max(dst.top, 0);
    const int bottom = std::min(dst.bottom, target.height());
    if (left >= right) return;
    const qint64 rows = across_.height();
    const auto copy = [&](uchar* line, const uchar* kept, int from, int to) {
        if (from >= to) return;
        std::memcpy(line + from * 4, kept + (from - dst.left) * 4,
                    static_cast<std::size_t>(to - from) * 4);
    };
    for (int y = top; y < bottom; ++y) {
        const uchar* kept =
            across_.constScanLine(static_cast<int>((y - dst.top) * rows / dst.Height()));
        uchar* line = target.scanLine(y);
        if (y >= hole.top && y < hole.bottom && hole.left < hole.right) {
            copy(line, kept, left, std::min(right, hole.left));
            copy(line, kept, std::max(left, hole.right), right);
        } else {
            copy(line, kept, left, right);
        }
    }
}

void QuickStretcher::Clear() {
    across_ = QImage();
    pictureKey_ = 0;
}

}  // namespace varna
