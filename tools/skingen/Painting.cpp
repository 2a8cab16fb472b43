/*
 * Paints gradients, plates, text and window backgrounds with QPainter, and turns finished ARGB
 * pictures into bitmaps without alpha. The drawing helpers work on a painter the caller has
 * already begun, while the functions that return a QImage open and end their own. Transparency
 * leaves a picture in one of two ways: KeyedBitmap swaps faint pixels for a key colour and blends
 * the others, whereas Opaque lays the whole picture over the base colour.
 */
#include "Painting.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

namespace skingen {
namespace {

// The tab strip of the floating windows: each tab is 134 pixels wide with a
// one-pixel gap, 24 pixels high, the captions centred by the windows.
constexpr int kTabWidth = 134;
constexpr int kTabPitch = 135;
constexpr int kTabHeight = 24;

// Integer mix that runs from a at alpha 0 to b at alpha 255, rounding down: 34 and 175 at alpha
// 128 give 26718 / 255 = 104. The alpha of both colours is ignored.
QColor Blend(const QColor& a, const QColor& b, int alpha) {
    const auto mix = [alpha](int x, int y) { return (x * (255 - alpha) + y * alpha) / 255; };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

}  // namespace

QImage NewImage(int width, int height) {
    QImage img(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is blended
    // onto it.
    img.fill(Qt::transparent);
    return img;
}

// The painter must not be active yet, and img has to outlive the painting until the caller ends
// it.
void BeginSmooth(QPainter& p, QImage& img) {
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void FillVertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

void FillHorizontal(QPainter& p, const QRectF& r, const QColor& left, const QColor& right) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, left);
    g.setColorAt(1, right);
    p.fillRect(r, g);
}

// Leaves its pen and brush set on the painter, unlike the two fills above.
void Plate(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom,
           const QColor& rim) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(rim, 1));
    p.setBrush(g);
    // The half-pixel inset centres the one-pixel rim on the pixels, keeping it sharp and inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void CentredText(QPainter& p, const QRectF& r, const QString& text, int pixelSize,
                 const QColor& colour, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// An activeTab outside 0 to tabCount - 1 leaves every tab unlit.
QImage WindowBackground(int width, int height, int tabCount, int activeTab) {
    QImage img = NewImage(width, height);
    QPainter p;
    BeginSmooth(p, img);
    const QRectF all(0, 0, width, height);
    FillVertical(p, all, QColor(44, 46, 50), QColor(30, 31, 34));
    // A faint lighter band along the top of the body gives the panel depth.
    const int bodyTop = tabCount > 0 ? kTabHeight : 0;
    FillVertical(p, QRectF(0, bodyTop, width, 40), QColor(255, 255, 255, 10),
                 QColor(255, 255, 255, 0));
    if (tabCount > 0) {
        FillVertical(p, QRectF(0, 0, width, kTabHeight), QColor(26, 27, 30), QColor(20, 21, 23));
        p.fillRect(QRectF(0, kTabHeight - 1, width, 1), colour::kEdge);
        for (int i = 0; i < tabCount; ++i) {
            const QRectF tab(i * kTabPitch, 0, kTabWidth, kTabHeight);
            if (i == activeTab) {
                FillVertical(p, tab, QColor(62, 64, 68), QColor(46, 48, 52));
                p.fillRect(QRectF(tab.left(), tab.bottom() - 2, tab.width(), 2), colour::kAccent);
            } else {
                FillVertical(p, tab, QColor(38, 39, 42), QColor(32, 33, 36));
                // The tab's fill has just covered the strip's bottom line, so it is drawn again
                // here.
                p.fillRect(QRectF(tab.left(), tab.bottom() - 1, tab.width(), 1), colour::kEdge);
            }
            // QRectF's right() is left plus width, so for tab 0 this fills column 134, the gap
            // before tab 1 at 135.
            p.fillRect(QRectF(tab.right(), 0, 1, kTabHeight), QColor(16, 16, 18));
        }
    }
    // Drawn last to lie over the tabs, and without antialiasing so the integer coordinates give
    // crisp one-pixel lines.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(colour::kEdge);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
    p.setPen(QColor(18, 18, 20));
    p.drawRect(1, 1, width - 3, height - 3);
    p.end();
    return img;
}

QImage KeyedBitmap(const QImage& art, const QColor& matte) {
    // ARGB32 is not premultiplied, so the colour read below is at full strength and Blend applies
    // alpha just once.
    const QImage src = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    constexpr int kKeyBelowAlpha = 100;
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb px = src.pixel(x, y);
            const int a = qAlpha(px);
            QColor c = a < kKeyBelowAlpha ? colour::kKey : Blend(matte, QColor(px), a);
            // White is reserved for the key: a light pixel stays just off it.
            if (a >= kKeyBelowAlpha && c == colour::kKey) c = QColor(254, 254, 254);
            out.setPixel(x, y, c.rgb());
        }
    }
    return out;
}

QImage Opaque(const QImage& art) {
    QImage out(art.size(), QImage::Format_RGB32);
    out.fill(colour::kBase);
    QPainter p(&out);
    p.drawImage(0, 0, art);
    p.end();
    return out;
}

}  // namespace skingen
