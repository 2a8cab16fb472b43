#include "QuickStretcher.h"

#include <algorithm>
#include <cstring>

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

// Target columns [from, to) of one row, sampled from a source row;
// columns[0] is the source column of target column left.
void SampleRow(const QRgb* in, const int* columns, int left, int from, int to, QRgb* out) {
    const int* column = columns + (from - left);
    for (int x = from; x < to; ++x) out[x] = in[*column++];
}

}  // namespace

const std::vector<int>& QuickStretcher::ColumnsFor(int sourceWidth, int width) {
    if (columnsSourceWidth_ == sourceWidth && static_cast<int>(columns_.size()) == width)
        return columns_;
    columns_.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns_[static_cast<std::size_t>(x)] = static_cast<int>(qint64{x} * sourceWidth / width);
    columnsSourceWidth_ = sourceWidth;
    return columns_;
}

void QuickStretcher::StretchAcross(const QImage& source, int width) {
    across_ = AllocateImage(QSize(width, source.height()), QImage::Format_ARGB32_Premultiplied);
    const int* columns = ColumnsFor(source.width(), width).data();
    for (int y = 0; y < source.height(); ++y) {
        SampleRow(reinterpret_cast<const QRgb*>(source.constScanLine(y)), columns, 0, 0, width,
                  reinterpret_cast<QRgb*>(across_.scanLine(y)));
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
    const int* columns = direct ? ColumnsFor(source.width(), width).data() : nullptr;

    const Rect clip = dst.Intersected(Rect{0, 0, target.width(), target.height()});
    if (clip.IsEmpty()) return;
    // Target rows that show one source row are copies of the first of them.
    int lastRow = -1;
    bool lastHoled = false;
    const uchar* lastLine = nullptr;
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int sourceRow = static_cast<int>(qint64{y - dst.top} * rows / dst.Height());
        const bool holed = y >= hole.top && y < hole.bottom && hole.left < hole.right;
        // Visible target columns: one span, or two beside the hole.
        const int spans[2][2] = {
            {clip.left, holed ? std::min(clip.right, hole.left) : clip.right},
            {holed ? std::max(clip.left, hole.right) : clip.right, clip.right}};
        uchar* line = target.scanLine(y);
        const bool repeat = direct && sourceRow == lastRow && holed == lastHoled;
        for (const auto& span : spans) {
            if (span[0] >= span[1]) continue;
            const std::ptrdiff_t at = std::ptrdiff_t{span[0]} * 4;
            const auto bytes = static_cast<std::size_t>(span[1] - span[0]) * 4;
            if (!direct) {
                const std::ptrdiff_t from = std::ptrdiff_t{span[0] - dst.left} * 4;
                std::memcpy(line + at, across_.constScanLine(sourceRow) + from, bytes);
            } else if (repeat) {
                std::memcpy(line + at, lastLine + at, bytes);
            } else {
                SampleRow(reinterpret_cast<const QRgb*>(source.constScanLine(sourceRow)), columns,
                          dst.left, span[0], span[1], reinterpret_cast<QRgb*>(line));
            }
        }
        if (!repeat) {
            lastRow = sourceRow;
            lastHoled = holed;
            lastLine = line;
        }
    }
}

void QuickStretcher::Clear() {
    across_ = QImage();
    pictureKey_ = 0;
    lastKey_ = 0;
    lastWidth_ = 0;
    columns_ = {};
    columnsSourceWidth_ = 0;
}

}  // namespace varna
