#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Geometry.h"

namespace varna {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class FontFace {
    Invalid = 0,
    Hei,   // "黑体"
    Song,  // "宋体"
};

struct FontSpec {
    FontFace face = FontFace::Hei;
    int points = 10;
};

// Drawing operations the panels use, over a QImage in ARGB32 premultiplied
// format. Rectangles are left/top inclusive, right/bottom exclusive. Text is
// GBK. Like a device context it keeps a current pen, brush and font used by
// the shape and text operations.
class PaintCache;

// Where a text went, in the target's pixels: for tests that check each text
// keeps to its place. clip is the painter's clip, or empty when none is set.
struct DrawnText {
    const QImage* target = nullptr;
    Rect box;
    Rect clip;
    std::string gbk;
};

class Canvas {
  public:
    // With a cache, what repeats from paint to paint is kept there.
    explicit Canvas(QImage& target, PaintCache* cache = nullptr);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    QImage& Target() { return target_; }

    // Copies (no blending; the source's alpha is copied as is).
    void Copy(const QImage& src, int x, int y);
    void Copy(const QImage& src, const Rect& srcRect, int x, int y);
    // Nearest-neighbour stretch.
    void Stretch(const QImage& src, const Rect& dst);
    void Stretch(const QImage& src, const Rect& srcRect, const Rect& dst);
    // Nearest-neighbour stretch drawn in place, without a scaled copy first:
    // the quick picture while a window is being resized (a sample may fall
    // one source pixel beside Stretch's).
    void StretchQuick(const QImage& src, const Rect& dst);
    // Half-tone (smooth) stretch.
    void StretchSmooth(const QImage& src, const Rect& dst);
    void StretchSmooth(const QImage& src, const Rect& srcRect, const Rect& dst);
    // Copies srcRect to dst (sizes may differ), leaving out RGB(255, 255, 255).
    void CopyKeyed(const QImage& src, const Rect& srcRect, const Rect& dst);

    // Alpha drawing of premultiplied images.
    void DrawAlpha(const QImage& img, int x, int y);
    void DrawAlpha(const QImage& img, const Rect& dst);
    void DrawAlpha(const QImage& img, const Rect& srcRect, const Rect& dst);

    void FillRect(const Rect& r, Rgb colour);
    // Outline drawn inside r with a pen of the given width.
    void FrameRect(const Rect& r, Rgb colour, int penWidth);

    // Current pen and brush for the shape operations.
    void SetPen(Rgb colour, int width = 1);
    void SetNullPen();
    void SetBrush(Rgb colour);
    void SetNullBrush();
    void Ellipse(const Rect& r);
    void Rectangle(const Rect& r);
    void RoundRect(const Rect& r, int cornerWidth, int cornerHeight);

    // Inverts the pixels of a 1-pixel line from a to b (both ends included);
    // drawing the same line twice restores the pixels. Alpha is left alone.
    void InvertLine(Point a, Point b);

    void SetFont(FontSpec font);
    // Text with a transparent background; (x, y) is the top-left of the cell.
    void TextOut(int x, int y, std::string_view gbkText, Rgb colour);
    Size TextExtent(std::string_view gbkText);
    // TextOut that leaves everything outside clip untouched (on top of any
    // clip already set): a list column keeps its text to itself.
    void TextOutClipped(int x, int y, std::string_view gbkText, Rgb colour, const Rect& clip);

    void SetClip(const Rect& r);
    void ClearClip();

    // Calls watcher for every text drawn from now on, on any canvas; an empty
    // watcher stops that. Tests only: the drawing itself is unchanged.
    static void WatchTexts(std::function<void(const DrawnText&)> watcher);

    // The QFont for a face and point size (pixel size round(pt * 96 / 72)).
    static QFont MakeFont(FontSpec font);

  private:
    QString FromGbk(std::string_view gbkText);

    QImage& target_;
    PaintCache* cache_;
    QPainter painter_;
    FontSpec font_;
    QFont qfont_;  // font_ made once, not for every text
};

// Registers the substitutes for the two Chinese faces; call once after the
// QGuiApplication exists (idempotent).
void RegisterFontSubstitutes();

}  // namespace varna
