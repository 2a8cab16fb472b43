/*
 * Keeps one block of pixels and hands out an image of the wanted size that looks into its top left
 * corner.
 */
#include "app/BackBuffer.h"

#include "platform/ImageMemory.h"

namespace varna {

namespace {
// Room added on each side that outgrows the memory.
constexpr int kGrowthPx = 128;
}  // namespace

QImage& BackBuffer::Sized(QSize size) {
    if (view_.size() == size) return view_;
    if (size.isEmpty()) {
        view_ = QImage();
        return view_;
    }
    if (size.width() > store_.width() || size.height() > store_.height()) {
        const bool first = store_.isNull();
        const QSize grown(
            size.width() > store_.width() && !first ? size.width() + kGrowthPx : size.width(),
            size.height() > store_.height() && !first ? size.height() + kGrowthPx : size.height());
        // The view does not own its pixels, so it is dropped before the memory under it goes.
        view_ = QImage();
        // Neither side shrinks: 1010 by 600 asked of 1000 by 700 gives 1138 by 700.
        store_ =
            AllocateImage(grown.expandedTo(store_.size()), QImage::Format_ARGB32_Premultiplied);
    }
    view_ = QImage(store_.bits(), size.width(), size.height(), store_.bytesPerLine(),
                   QImage::Format_ARGB32_Premultiplied);
    return view_;
}

}  // namespace varna
