#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

// Shared look and drawing helpers of the skin generator.
namespace skingen {

namespace colour {
inline const QColor kText(140, 140, 140);
inline const QColor kAccent(252, 96, 15);
inline const QColor kField(70, 70, 70);
inline const QColor kCaption(250, 250, 250);
inline const QColor kDeep(22, 23, 25);
inline const QColor kBase(34, 35, 38);
inline const QColor kRaised(48, 50, 54);
inline const QColor kEdge(66, 68, 72);
inline const QColor kHighlight(92, 94, 98);
inline const QColor kGlyph(175, 175, 175);
inline const QColor kKey(255, 255, 255);
}  // namespace colour

// A transparent ARGB32 canvas of the given size.
QImage NewImage(int width, int height);
// An antialiased painter on img.
void BeginSmooth(QPainter& p, QImage& img);

void FillVertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom);
void FillHorizontal(QPainter& p, const QRectF& r, const QColor& left, const QColor& right);
// A rounded plate with a vertical gradient and a one-pixel rim.
void Plate(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom,
           const QColor& rim);
// Text centred in r with a pixel-sized bold face.
void CentredText(QPainter& p, const QRectF& r, const QString& text, int pixelSize,
                 const QColor& colour, bool bold = true);

// A window background: body gradient, outer rim, and the tab strip when
// tabCount > 0 with the tab at activeTab lit.
QImage WindowBackground(int width, int height, int tabCount, int activeTab);

// For pictures drawn with white as the transparent colour: pixels that are
// mostly transparent become the key, the rest are laid over matte so their
// edges blend with the dark panels rather than with white.
QImage KeyedBitmap(const QImage& art, const QColor& matte);
// An opaque picture for a 24-bit bitmap.
QImage Opaque(const QImage& art);

}  // namespace skingen
