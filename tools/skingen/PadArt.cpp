#include "PadArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "Painting.h"

namespace skingen {
namespace {

constexpr int kPartSize = 109;
constexpr int kMaskSize = 105;
// The pad's circle inside the mask's square; both pictures share the origin.
constexpr double kCentre = 52.5;
constexpr double kOuterRadius = 51.0;
constexpr double kRingInnerRadius = 22.0;
constexpr double kHomeRadius = 18.5;
// Half the width of the dark gaps between the four wedges.
constexpr double kGapHalfWidth = 1.5;
constexpr int kSamples = 4;  // per axis, for the parts' soft edges

PadPart PartAt(double x, double y) {
    const double dx = x - kCentre;
    const double dy = y - kCentre;
    const double r = std::hypot(dx, dy);
    if (r <= kHomeRadius) return PadPart::Home;
    if (r < kRingInnerRadius || r > kOuterRadius) return PadPart::None;
    if (std::abs(std::abs(dx) - std::abs(dy)) / std::sqrt(2.0) < kGapHalfWidth) {
        return PadPart::None;
    }
    if (std::abs(dy) > std::abs(dx)) return dy < 0 ? PadPart::Up : PadPart::Down;
    return dx < 0 ? PadPart::Left : PadPart::Right;
}

// Share of the pixel (x, y) covered by the part.
double Coverage(PadPart part, int x, int y) {
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const double px = x + (sx + 0.5) / kSamples;
            const double py = y + (sy + 0.5) / kSamples;
            if (PartAt(px, py) == part) ++hits;
        }
    }
    return static_cast<double>(hits) / (kSamples * kSamples);
}

// The mask marks a pixel when at least half of it belongs to the part, which
// is where the part's picture is more opaque than not.
PadPart MaskPartAt(int x, int y) {
    for (PadPart part :
         {PadPart::Left, PadPart::Up, PadPart::Right, PadPart::Down, PadPart::Home}) {
        if (Coverage(part, x, y) >= 0.5) return part;
    }
    return PadPart::None;
}

// Direction of the part's arrow as a unit vector.
QPointF Direction(PadPart part) {
    switch (part) {
        case PadPart::Left:
            return {-1, 0};
        case PadPart::Up:
            return {0, -1};
        case PadPart::Right:
            return {1, 0};
        case PadPart::Down:
            return {0, 1};
        default:
            return {0, 0};
    }
}

void DrawArrow(QPainter& p, PadPart part, const QColor& colour) {
    const QPointF d = Direction(part);
    const QPointF n(-d.y(), d.x());
    const QPointF tip = QPointF(kCentre, kCentre) + d * 44.0;
    const QPointF base = QPointF(kCentre, kCentre) + d * 30.0;
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(base + n * 8.0);
    arrow.lineTo(base - n * 8.0);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(arrow);
}

void DrawHouse(QPainter& p, const QColor& colour) {
    const double c = kCentre;
    QPainterPath roof;
    roof.moveTo(c, c - 9);
    roof.lineTo(c + 9, c - 1);
    roof.lineTo(c - 9, c - 1);
    roof.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(roof);
    p.drawRect(QRectF(c - 6, c - 1, 12, 9));
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRect(QRectF(c - 2, c + 2, 4, 6));
}

}  // namespace

QImage DrawPadPart(PadPart part, bool pressed) {
    // The look of the whole pad in this state, then cut to the part.
    QImage art(kPartSize, kPartSize, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    QPainter p;
    BeginSmooth(p, art);
    const QPointF centre(kCentre, kCentre);
    QRadialGradient ring(centre, kOuterRadius, centre - QPointF(0, 20));
    if (pressed) {
        ring.setColorAt(0, QColor(150, 62, 20));
        ring.setColorAt(1, QColor(92, 38, 14));
    } else {
        ring.setColorAt(0, QColor(78, 80, 85));
        ring.setColorAt(1, QColor(44, 46, 50));
    }
    p.fillRect(art.rect(), ring);
    if (part == PadPart::Home) {
        QRadialGradient disc(centre, kHomeRadius, centre - QPointF(0, 8));
        disc.setColorAt(0, pressed ? colour::kAccent : QColor(96, 98, 104));
        disc.setColorAt(1, pressed ? QColor(170, 62, 10) : QColor(52, 54, 58));
        p.fillRect(art.rect(), disc);
        DrawHouse(p, pressed ? colour::kCaption : colour::kGlyph);
    } else {
        DrawArrow(p, part, pressed ? colour::kCaption : colour::kGlyph);
    }
    p.end();

    QImage out(kPartSize, kPartSize, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < kPartSize; ++y) {
        for (int x = 0; x < kPartSize; ++x) {
            const double cover = Coverage(part, x, y);
            if (cover <= 0) continue;
            const QRgb px = art.pixel(x, y);
            // A light rim on the outer edge of each part.
            const double r = std::hypot(x + 0.5 - kCentre, y + 0.5 - kCentre);
            const int lift = r > kOuterRadius - 1.5 ? 30 : 0;
            out.setPixel(
                x, y,
                qRgba(std::min(255, qRed(px) + lift), std::min(255, qGreen(px) + lift),
                      std::min(255, qBlue(px) + lift), static_cast<int>(std::lround(cover * 255))));
        }
    }
    return out;
}

QImage DrawDirectionMask() {
    QImage mask(kMaskSize, kMaskSize, QImage::Format_RGB32);
    for (int y = 0; y < kMaskSize; ++y) {
        for (int x = 0; x < kMaskSize; ++x) {
            mask.setPixel(x, y, qRgb(static_cast<int>(MaskPartAt(x, y)), 0, 0));
        }
    }
    return mask;
}

}  // namespace skingen
