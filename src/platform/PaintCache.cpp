/*
 * Keeps stretched pictures, converted texts and text widths in maps: a caller looks with a Find
 * method first and, on a miss, hands its own result to the matching Keep method. A full store is
 * emptied whole before the new entry goes in, so a pointer or reference obtained earlier may
 * dangle after a later Keep call on the same store.
 */
#include "PaintCache.h"

namespace varna {

namespace {
// Enough for every scroll bar and text of the main window at once.
constexpr std::size_t kMaxScaled = 64;
// Bounds the texts and, separately, the widths of all fonts together.
constexpr std::size_t kMaxTexts = 1024;
}  // namespace

PaintCache::ScaledKey PaintCache::KeyOf(const QImage& picture, const QRect& from, QSize size) {
    // cacheKey changes when the picture is modified, so an altered picture misses.
    return {picture.cacheKey(), from.x(),     from.y(),     from.width(),
            from.height(),      size.width(), size.height()};
}

const QImage* PaintCache::FindScaled(const QImage& picture, const QRect& from, QSize size) const {
    const auto it = scaled_.find(KeyOf(picture, from, size));
    return it == scaled_.end() ? nullptr : &it->second;
}

const QImage& PaintCache::KeepScaled(const QImage& picture, const QRect& from, QSize size,
                                     QImage scaled) {
    if (scaled_.size() >= kMaxScaled) scaled_.clear();
    return scaled_.insert_or_assign(KeyOf(picture, from, size), std::move(scaled)).first->second;
}

const QString* PaintCache::FindText(std::string_view gbk) const {
    const auto it = texts_.find(gbk);
    return it == texts_.end() ? nullptr : &it->second;
}

const QString& PaintCache::KeepText(std::string_view gbk, QString text) {
    if (texts_.size() >= kMaxTexts) texts_.clear();
    return texts_.insert_or_assign(std::string(gbk), std::move(text)).first->second;
}

const int* PaintCache::FindWidth(int fontKey, std::string_view gbk) const {
    const auto font = widths_.find(fontKey);
    if (font == widths_.end()) return nullptr;
    const auto it = font->second.find(gbk);
    return it == font->second.end() ? nullptr : &it->second;
}

void PaintCache::KeepWidth(int fontKey, std::string_view gbk, int width) {
    if (widthCount_ >= kMaxTexts) {
        widths_.clear();
        widthCount_ = 0;
    }
    // A new entry counts; a width assigned anew leaves the count as it is.
    widthCount_ += widths_[fontKey].insert_or_assign(std::string(gbk), width).second ? 1 : 0;
}

}  // namespace varna
