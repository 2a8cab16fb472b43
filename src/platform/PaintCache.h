#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace varna {

// What the drawing operations would otherwise work out again on every
// paint: small pictures stretched smoothly to a size (scroll bars, buttons)
// and texts converted from GBK. Whoever composes again and again (the main
// window) owns one and lends it to its canvases. Bounded: past its limits it
// starts again.
class PaintCache {
  public:
    // The part `from` of picture stretched smoothly to size, or nullptr when
    // not kept yet.
    const QImage* FindScaled(const QImage& picture, const QRect& from, QSize size) const;
    const QImage& KeepScaled(const QImage& picture, const QRect& from, QSize size, QImage scaled);
    const QString* FindText(std::string_view gbk) const;
    const QString& KeepText(std::string_view gbk, QString text);
    // Widths of texts in a font (fontKey names the face and size).
    const int* FindWidth(int fontKey, std::string_view gbk) const;
    void KeepWidth(int fontKey, std::string_view gbk, int width);

    // Larger pictures are not kept: they are stretched once per size anyway.
    static constexpr qint64 kMaxScaledPixels = qint64{64} * 1024;

  private:
    using ScaledKey = std::tuple<qint64, int, int, int, int, int, int>;
    static ScaledKey KeyOf(const QImage& picture, const QRect& from, QSize size);

    std::map<ScaledKey, QImage> scaled_;
    std::map<std::string, QString, std::less<>> texts_;
    std::map<int, std::map<std::string, int, std::less<>>> widths_;  // by font
    std::size_t widthCount_ = 0;
};

}  // namespace varna
