/*
 * Draws the pictures of a skin in code and hands them out by path. DrawPicture looks the entry's
 * path up in the table that Painters builds, then calls the function found there with the entry's
 * width and height. Nearly all drawing functions run alike: a new image, a painter opened by
 * BeginSmooth, shapes laid down from back to front, and the painter ended before the image is
 * passed on. The last step sets the kind of result: KeyedBitmap for icons with soft edges, Opaque
 * for full faces, or the image as it stands, with its alpha. AppIcon stands outside the table but
 * shares LogoMark with the logo.
 */
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>
#include <map>
#include <string>

#include "PadArt.h"
#include "Painting.h"

namespace skingen {
namespace {

using Draw = std::function<QImage(int w, int h)>;

// The colour the keyed icons sit on, so their soft edges blend in.
const QColor kPanelMatte(36, 37, 40);

// Both states share one shape and differ in colour order: the normal face gives Plate a lighter
// colour and then a darker one (74, then 50), the pressed face the reverse (36, then 50) with the
// accent as last colour, so that it looks pushed in.
QImage ButtonFace(int w, int h, bool pressed) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    // The matte goes down first so that whatever the plate leaves uncovered, such as its rounded
    // corners, has the panel's colour in a result without transparency.
    p.fillRect(img.rect(), kPanelMatte);
    if (pressed) {
        Plate(p, QRectF(0, 0, w, h), 4, QColor(36, 37, 40), QColor(50, 52, 56), colour::kAccent);
    } else {
        Plate(p, QRectF(0, 0, w, h), 4, QColor(74, 76, 81), QColor(50, 52, 56),
              QColor(96, 98, 103));
        // A faint highlight, white at 28 of 255. With smoothing on, a one-pixel line is crisp only
        // when centred on a pixel row, hence y = 1.5 for the second row. The ends stay 4 pixels
        // in, clear of the corners.
        p.setPen(QColor(255, 255, 255, 28));
        p.drawLine(QPointF(4, 1.5), QPointF(w - 4, 1.5));
    }
    // End the painter before the image is converted or returned; until then the image is still in
    // use as its paint device.
    p.end();
    return Opaque(img);
}

// The disc is inset by 1.5 pixels, of which the outline takes half a pixel, so a clear margin of
// one pixel remains for the soft edge. At w = 14 the disc is 11 wide.
QImage Lamp(int w, int h, bool online) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    const QRectF disc(1.5, 1.5, w - 3, h - 3);
    // The gradient's centre lies 1.5 pixels up and left of the disc's centre, which puts the
    // bright spot where light from the upper left would. Beyond the radius the last colour simply
    // continues.
    QRadialGradient g(disc.center() - QPointF(1.5, 1.5), w / 2.0);
    if (online) {
        g.setColorAt(0, QColor(150, 255, 170));
        g.setColorAt(0.5, QColor(40, 200, 90));
        g.setColorAt(1, QColor(16, 110, 48));
    } else {
        g.setColorAt(0, QColor(120, 120, 124));
        g.setColorAt(1, QColor(58, 58, 62));
    }
    p.setPen(QPen(QColor(18, 18, 20), 1));
    p.setBrush(g);
    p.drawEllipse(disc);
    p.end();
    // The smoothed edge holds partly transparent pixels, which a bitmap with a colour key can't
    // store, so they are settled against the matte here.
    return KeyedBitmap(img, kPanelMatte);
}

// Only the base follows the height; everything else stands at fixed pixels. The capsule reaches x
// = 42 and the grille y = 14, so a narrower image cuts the head off, and a much lower one runs the
// base into it.
QImage Microphone(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    const QColor body(180, 182, 186);
    // Base plate, gooseneck and the capsule with its grille.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 122, 126));
    p.drawRoundedRect(QRectF(4, h - 8, 22, 6), 2, 2);
    p.setBrush(colour::kAccent);
    p.drawEllipse(QRectF(20, h - 7, 4, 4));
    QPainterPath neck;
    // The neck starts on the base's top edge and ends at x = 30, two pixels inside the capsule,
    // which begins at 28. The capsule is painted later and so hides the neck's round end; keep
    // that order.
    neck.moveTo(12, h - 8);
    neck.cubicTo(12, 14, 22, 10, 30, 10);
    p.setPen(QPen(body, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(neck);
    p.setPen(Qt::NoPen);
    QLinearGradient head(QPointF(29, 3), QPointF(29, 17));
    head.setColorAt(0, QColor(210, 212, 216));
    head.setColorAt(1, QColor(120, 122, 126));
    p.setBrush(head);
    p.drawRoundedRect(QRectF(28, 4, 14, 12), 5, 5);
    p.setPen(QPen(QColor(70, 72, 76), 1));
    // Three bars, at x = 32, 35 and 38, centred in the capsule's span of 28 to 42.
    for (int x = 32; x <= 38; x += 3) p.drawLine(QPointF(x, 6), QPointF(x, 14));
    p.end();
    return KeyedBitmap(img, kPanelMatte);
}

QImage ComboFace(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    p.fillRect(img.rect(), kPanelMatte);
    Plate(p, QRectF(0, 0, w, h), 3, QColor(76, 76, 76), QColor(64, 64, 64), QColor(96, 96, 96));
    // The arrow cell at the right end: 27 pixels, as the texts are centred
    // in the width left of it.
    const qreal cell = w - 27;
    p.setPen(QColor(46, 46, 48));
    p.drawLine(QPointF(cell + 0.5, 4), QPointF(cell + 0.5, h - 4));
    QPainterPath arrow;
    // The arrow's corners lie at -4, -4 and +2 from c, so its centre of gravity is 2 above c.
    // Adding 2 brings it onto the middle line: at h = 30, c is at 17, the arrow spans 13 to 19 and
    // its weight sits at 15. Across, 13.5 is half of the 27-pixel cell.
    const QPointF c(cell + 13.5, h / 2.0 + 2);
    arrow.moveTo(c + QPointF(-5, -4));
    arrow.lineTo(c + QPointF(5, -4));
    arrow.lineTo(c + QPointF(0, 2));
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kAccent);
    p.drawPath(arrow);
    p.end();
    return Opaque(img);
}

// The plate starts at y = 6 to leave room above it for the slanted aerial line drawn at the end,
// which rises from the plate's top edge to y = 1.
QImage OtherDevice(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    Plate(p, QRectF(2, 6, w - 4, h - 8), 4, QColor(100, 102, 108), QColor(56, 58, 62),
          QColor(130, 132, 136));
    // A speaker grille and a status light.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 31, 34));
    for (int row = 0; row < 3; ++row) {
        // The holes start at x = 7, 13, 19 and y = 14, 20, 26, each 3 wide, so the grille ends at
        // (22, 29). The light below starts at h - 9, so under a height of 38 the two share rows.
        for (int col = 0; col < 3; ++col) p.drawEllipse(QRectF(7 + col * 6, 14 + row * 6, 3, 3));
    }
    p.setBrush(colour::kAccent);
    p.drawEllipse(QRectF(w / 2.0 - 2, h - 9, 4, 4));
    p.setPen(QPen(QColor(150, 152, 156), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w - 8, 6), QPointF(w - 5, 1));
    p.end();
    // Returned with its alpha, because the picture is laid over a unit's face and the parts around
    // the plate have to let it show.
    return img;
}

// The display and the lamps stand at fixed pixels; only the plate follows w and h.
QImage CentralUnit(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    Plate(p, QRectF(0, 0, w, h), 2, QColor(90, 92, 98), QColor(44, 46, 50), QColor(120, 122, 128));
    p.fillRect(QRectF(5, 5, 18, 8), QColor(14, 30, 40));
    p.fillRect(QRectF(6, 6, 10, 2), QColor(90, 190, 230));
    p.fillRect(QRectF(6, 9, 14, 2), QColor(60, 130, 160));
    p.setPen(Qt::NoPen);
    const QColor leds[] = {QColor(40, 200, 90), QColor(40, 200, 90), colour::kAccent};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(leds[i]);
        // The lamps start at x = 29, 35 and 41; the last one ends at 44.5, so a picture narrower
        // than 45 would cut it.
        p.drawEllipse(QRectF(29 + i * 6, 7, 3.5, 3.5));
    }
    p.end();
    return img;
}

QImage ChairBadge(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    p.setPen(QPen(QColor(120, 40, 6), 1));
    p.setBrush(colour::kAccent);
    p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
    QPainterPath star;
    // A star with its tip up reaches 4.2 above its centre but only about 3.4 below it. Moving the
    // centre down by 0.3 makes it look centred in the disc.
    const QPointF c(w / 2.0, h / 2.0 + 0.3);
    // Ten corners, 36 degrees apart, alternate between the outer radius 4.2 and the inner 1.8. The
    // start at -90 degrees is straight up, as y grows downwards: i = 0 gives (0, -4.2) and i = 1
    // about (1.06, -1.46) from c. The radii are fixed, so the star doesn't grow with the badge.
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? 4.2 : 1.8;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0) {
            star.moveTo(pt);
        } else {
            star.lineTo(pt);
        }
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kCaption);
    p.drawPath(star);
    p.end();
    return img;
}

// Meant to lie on top of a unit's face and whatever is drawn on it, so the wash stays translucent
// and the image keeps its alpha.
QImage OpenMicOverlay(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    // On air: the face lit from within, strongest at the light, and no frame,
    // which is the selection's look; a selected unit shows both.
    const QPointF light(w - 13, 28);
    // The radius is the full width, so the wash weakens across the whole face, from alpha 100 at
    // the light to 30 at a distance of w, without ever fading out on the far side.
    QRadialGradient wash(light, w);
    wash.setColorAt(0, QColor(252, 96, 15, 100));
    wash.setColorAt(1, QColor(252, 96, 15, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(QRectF(4, 4, w - 8, h - 8), 6, 6);
    // The light sits on the right edge, clear of the online mark on the top
    // right corner and of the chair badge further down; two sound arcs
    // open to its left.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        const qreal r = 11 + 5 * i;
        p.setPen(QPen(QColor(252, 96, 15, 230 - 70 * i), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right. From 135
        // over 90 degrees the arc runs to 225 and is centred on 180, the left. The radii are 11
        // and 16, the alphas 230 and 160, so the outer arc is fainter.
        p.drawArc(QRectF(light.x() - r, light.y() - r, 2 * r, 2 * r), 135 * 16, 90 * 16);
    }
    // The outer stop is the accent's orange at alpha 0, and the gradient's radius equals that of
    // the ellipse below, so the light melts into the wash with no visible rim. Change both radii
    // together.
    QRadialGradient dot(light, 7);
    dot.setColorAt(0, QColor(255, 220, 160));
    dot.setColorAt(0.5, colour::kAccent);
    dot.setColorAt(1, QColor(252, 96, 15, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(light, 7, 7);
    p.end();
    return img;
}

QImage UnitFace(int w, int h, bool selected) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    // The margin of 2 pixels is needed by the selected state, whose halo is drawn outside the
    // face; both states use it so that the face doesn't move when the selection changes.
    const QRectF face(2, 2, w - 4, h - 4);
    if (selected) {
        Plate(p, face, 8, QColor(70, 60, 54), QColor(44, 40, 38), colour::kAccent);
        p.setPen(QPen(QColor(252, 96, 15, 90), 1));
        p.setBrush(Qt::NoBrush);
        // The halo runs one pixel outside the face, so its corner radius is 9 instead of 8, which
        // keeps the two curves parallel.
        p.drawRoundedRect(face.adjusted(-1, -1, 1, 1), 9, 9);
    } else {
        Plate(p, face, 8, QColor(64, 66, 71), QColor(40, 42, 46), QColor(88, 90, 95));
    }
    // The name strip: the label's middle is 11 pixels above the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The strip spans h - 19 to h - 3, so its middle falls on h - 11, where the label is centred.
    // Moving one means moving the other.
    p.drawRoundedRect(QRectF(6, h - 19, w - 12, 16), 3, 3);
    p.end();
    return img;
}

// Everything is derived from the track. At 50 x 24 the track is 48 x 18 from (1, 3), its ends are
// half circles of radius 9 and the knob is 14 wide. The height has to exceed 10, or nothing is
// left for the knob.
QImage Switch(int w, int h, bool on) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    const QRectF track(1, 3, w - 2, h - 6);
    const qreal r = track.height() / 2;
    QLinearGradient g(track.topLeft(), track.bottomLeft());
    g.setColorAt(0, on ? QColor(255, 130, 60) : QColor(58, 60, 64));
    g.setColorAt(1, on ? QColor(210, 72, 8) : QColor(42, 44, 48));
    p.setPen(QPen(on ? QColor(150, 56, 8) : QColor(88, 90, 94), 1));
    p.setBrush(g);
    p.drawRoundedRect(track, r, r);
    const qreal knob = track.height() - 4;
    // The knob keeps 2 pixels from the track on each side. In the 50 x 24 example it starts at x =
    // 33 when on and at x = 3 when off. This counts on QRectF, whose right() is left plus width,
    // unlike QRect's.
    const QRectF k(on ? track.right() - knob - 2 : track.left() + 2, track.top() + 2, knob, knob);
    QRadialGradient kg(k.center() - QPointF(2, 3), knob);
    kg.setColorAt(0, QColor(250, 250, 250));
    kg.setColorAt(1, QColor(170, 172, 176));
    p.setPen(Qt::NoPen);
    p.setBrush(kg);
    p.drawEllipse(k);
    // The text takes the side the knob leaves free. Both forms come to the track's width less the
    // knob less 8, which is 26 in the example: from 5 to 31 when on, from 19 to 45 when off.
    const QRectF label =
        on ? QRectF(track.left() + 4, track.top(), track.width() - knob - 8, track.height())
           : QRectF(k.right() + 2, track.top(), track.right() - k.right() - 6, track.height());
    CentredText(p, label, on ? QStringLiteral("ON") : QStringLiteral("OFF"), 10,
                on ? colour::kCaption : colour::kText);
    p.end();
    return img;
}

QImage CheckBox(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    Plate(p, QRectF(0, 0, w, h), 2, QColor(60, 60, 62), colour::kField, QColor(130, 130, 134));
    p.end();
    return img;
}

// CheckMark calls this too, with a smaller size, so the shape has to hold at any size it passes.
// The 2-pixel margins leave room for the pen, which reaches 1.3 pixels past the path at its round
// ends.
QImage Tick(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    QPainterPath tick;
    tick.moveTo(2, h * 0.5);
    // The low corner sits at 38 percent of the width, which gives the short left stroke and the
    // long right one.
    tick.lineTo(w * 0.38, h - 2);
    tick.lineTo(w - 2, 2);
    p.setPen(QPen(colour::kAccent, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.end();
    return img;
}

QImage Radio(int w, int h, bool chosen) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    p.setPen(QPen(chosen ? colour::kAccent : QColor(130, 130, 134), 1.2));
    p.setBrush(colour::kField);
    p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
    if (chosen) {
        QRadialGradient g(QPointF(w / 2.0 - 1, h / 2.0 - 1), 4);
        g.setColorAt(0, QColor(255, 170, 110));
        g.setColorAt(1, colour::kAccent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // The dot is inset by 4 where the ring is inset by 1: at 14 x 14 a ring of 12 holds a dot
        // of 6. At 8 pixels or less no dot would be left.
        p.drawEllipse(QRectF(4, 4, w - 8, h - 8));
    }
    p.end();
    return img;
}

QImage SliderTrack(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    FillHorizontal(p, QRectF(0, 0, w, h), QColor(0, 0, 0, 0), QColor(0, 0, 0, 0));
    QLinearGradient g(QPointF(0, 0), QPointF(w, 0));
    g.setColorAt(0, QColor(16, 16, 18));
    g.setColorAt(1, QColor(30, 31, 34));
    p.setPen(QPen(QColor(64, 66, 70), 1));
    p.setBrush(g);
    // The corner radius is half the rectangle's width, so both ends are half circles: at w = 8 the
    // track is 5 wide with a radius of 2.5. The half-pixel offsets set the outline on whole
    // pixels.
    p.drawRoundedRect(QRectF(1.5, 0.5, w - 3, h - 1), (w - 3) / 2.0, (w - 3) / 2.0);
    p.end();
    return img;
}

QImage SliderThumb(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    QLinearGradient g(QPointF(0, 0), QPointF(w, 0));
    g.setColorAt(0, QColor(128, 130, 134));
    g.setColorAt(1, QColor(86, 88, 92));
    p.setPen(QPen(QColor(40, 41, 44), 1));
    p.setBrush(g);
    // Half the width as radius makes a pill, matching the ends of the track it slides on.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), (w - 1) / 2.0, (w - 1) / 2.0);
    p.setPen(QPen(QColor(50, 52, 56), 1));
    for (int i = -1; i <= 1; ++i) {
        // Three grip lines, 4 pixels apart around the middle. The extra half pixel centres them on
        // pixel rows for an even height: at h = 30 they lie at 11.5, 15.5 and 19.5.
        const qreal y = h / 2.0 + i * 4 + 0.5;
        p.drawLine(QPointF(2.5, y), QPointF(w - 2.5, y));
    }
    p.end();
    return img;
}

// Starts from the shared window background instead of an empty image and adds an accent bar on
// rows 2 and 3. It relies on BeginSmooth leaving the pixels already there untouched.
QImage DialogBackground(int w, int h) {
    QImage img = WindowBackground(w, h, 0, -1);
    QPainter p;
    BeginSmooth(p, img);
    p.fillRect(QRectF(2, 2, w - 4, 2), colour::kAccent);
    p.end();
    return img;
}

QImage WarningSign(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    QPainterPath tri;
    tri.moveTo(w / 2.0, 2);
    tri.lineTo(w - 1.5, h - 3);
    tri.lineTo(1.5, h - 3);
    tri.closeSubpath();
    QLinearGradient g(QPointF(0, 0), QPointF(0, h));
    g.setColorAt(0, QColor(255, 150, 70));
    g.setColorAt(1, QColor(220, 76, 8));
    p.setPen(QPen(QColor(120, 40, 4), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 20, 14));
    // The exclamation mark's bar is fixed at y = 10 to 20, while the dot hangs from the bottom
    // edge with its top at h - 9.3. They stay apart only while h is 30 or more.
    p.drawRoundedRect(QRectF(w / 2.0 - 1.6, 10, 3.2, 10), 1.5, 1.5);
    p.drawEllipse(QPointF(w / 2.0, h - 7.5), 1.8, 1.8);
    p.end();
    return img;
}

// Serves four table entries: the sign comes from zoomIn, the colours from pressed. The shape
// doesn't depend on pressed, so the button doesn't shift when clicked.
QImage ZoomButton(int w, int h, bool zoomIn, bool pressed) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    const QRectF disc(1, 1, w - 2, h - 2);
    // The gradient's centre is raised by a fifth of the height so that the disc looks lit from
    // above.
    QRadialGradient g(disc.center() - QPointF(0, h / 5.0), w / 1.6);
    g.setColorAt(0, pressed ? QColor(255, 140, 70) : QColor(92, 94, 100));
    g.setColorAt(1, pressed ? QColor(170, 60, 8) : QColor(44, 46, 50));
    p.setPen(QPen(pressed ? QColor(120, 40, 4) : QColor(110, 112, 118), 1));
    p.setBrush(g);
    p.drawEllipse(disc);
    const QPointF c = disc.center();
    const qreal arm = w * 0.22;
    p.setPen(QPen(pressed ? colour::kCaption : colour::kGlyph, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
    // The plus is the minus with an upright stroke added. Each arm is 22 percent of the width, so
    // at w = 40 a stroke is 17.6 long before its round ends.
    if (zoomIn) p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
    p.end();
    return img;
}

QImage IdTag(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    Plate(p, QRectF(0, 0, w, h), 4, QColor(78, 78, 80), QColor(62, 62, 64), colour::kAccent);
    // The close mark fills the last 23 columns.
    constexpr int kCloseWidth = 23;
    const qreal left = w - kCloseWidth;
    p.setPen(QPen(QColor(252, 96, 15, 140), 1));
    p.drawLine(QPointF(left + 0.5, 5), QPointF(left + 0.5, h - 5));
    // The cross is centred in the close column, not in the tag: at w = 100 the column starts at
    // 77, its rule lies at 77.5 and the cross at 88.5.
    const QPointF c(left + kCloseWidth / 2.0, h / 2.0);
    p.setPen(QPen(colour::kCaption, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    p.end();
    return img;
}

QImage CloseMark(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    p.setPen(QPen(colour::kGlyph, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(w - 3, h - 3));
    p.drawLine(QPointF(3, h - 3), QPointF(w - 3, 3));
    p.end();
    return img;
}

QImage MaximiseMark(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    p.setPen(QPen(colour::kGlyph, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, w - 5, h - 5));
    // A 3-pixel bar over the top edge of the outline turns the plain frame into a small window
    // with a title bar.
    p.fillRect(QRectF(2, 2, w - 4, 3), colour::kGlyph);
    p.end();
    return img;
}

QImage ListPane(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    Plate(p, QRectF(0, 0, w, h), 4, QColor(28, 29, 32), QColor(24, 25, 27), QColor(60, 62, 66));
    // Only the top 25 pixels are a title band (a list's title sits 12 pixels
    // down). Below it the list area is plain, with a faint rule between
    // 25-pixel rows: the add-device window's found rows start right under
    // the band, and the units window's column heads take the first row.
    FillVertical(p, QRectF(1, 1, w - 2, 23), QColor(50, 52, 56), QColor(40, 42, 46));
    // Closes the band: row 0 is the frame, rows 1 to 23 the gradient, row 24 this line, which
    // makes 25 in all.
    p.fillRect(QRectF(1, 24, w - 2, 1), colour::kAccent);
    // The first rule is at 50, the foot of the first row below the band, as the accent line
    // already marks its top. The loop stops short of h - 1 so that no rule falls on the bottom
    // frame.
    for (int y = 50; y < h - 1; y += 25) p.fillRect(QRectF(6, y, w - 12, 1), QColor(36, 37, 40));
    p.end();
    return img;
}

QImage InputBar(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    Plate(p, QRectF(0, 0, w, h), 5, QColor(46, 48, 52), QColor(36, 37, 40), QColor(66, 68, 72));
    p.end();
    return img;
}

// The two outlines mirror each other: every x on the right becomes w - x on the left. Change both
// together. The shaft is 5 pixels thick, and the head is 8 long and takes nearly the full height.
QImage SideArrow(int w, int h, bool right) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    QPainterPath a;
    const qreal mid = h / 2.0;
    if (right) {
        a.moveTo(1, mid - 2.5);
        a.lineTo(w - 9, mid - 2.5);
        a.lineTo(w - 9, 1);
        a.lineTo(w - 1, mid);
        a.lineTo(w - 9, h - 1);
        a.lineTo(w - 9, mid + 2.5);
        a.lineTo(1, mid + 2.5);
    } else {
        a.moveTo(w - 1, mid - 2.5);
        a.lineTo(9, mid - 2.5);
        a.lineTo(9, 1);
        a.lineTo(1, mid);
        a.lineTo(9, h - 1);
        a.lineTo(9, mid + 2.5);
        a.lineTo(w - 1, mid + 2.5);
    }
    a.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kAccent);
    p.drawPath(a);
    p.end();
    return img;
}

}  // namespace

// The logo's mark: a dot and three arcs of a sound wave to its right, in
// logo pixels scaled by scale around the dot at c.
void LogoMark(QPainter& p, QPointF c, qreal scale) {
    // Changes the painter's pen and brush and doesn't restore them, so a caller that draws on
    // afterwards has to set its own, as Logo does for the text.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // The radii are 6, 12 and 18 logo pixels and the alphas 255, 195 and 135, so the wave
        // fades outwards. Each arc runs from -50 to +50 degrees, centred on 0, which is to the
        // right.
        const qreal r = (6 + i * 6) * scale;
        p.setPen(QPen(QColor(252, 96, 15, 255 - i * 60), 3 * scale, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kAccent);
    p.drawEllipse(c, 3.5 * scale, 3.5 * scale);
}

// All measures come from side, so one drawing serves every icon size. At side = 48 a unit is one
// pixel, which gives a margin of 1 and a corner radius of 8; at 96 both double.
QImage AppIcon(int side) {
    QImage img = NewImage(side, side);
    QPainter p;
    BeginSmooth(p, img);
    const qreal unit = side / 48.0;
    Plate(p, QRectF(unit, unit, side - 2 * unit, side - 2 * unit), 8 * unit, QColor(52, 54, 58),
          QColor(28, 29, 32), QColor(70, 72, 76));
    // The mark spans 3.5 + 21.5 logo pixels from its dot: centred on the plate.
    const qreal scale = side / 34.0;
    LogoMark(p, QPointF(side / 2.0 - 9 * scale, side / 2.0), scale);
    p.end();
    return img;
}

namespace {

QImage Logo(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    // The mark and the name.
    LogoMark(p, QPointF(20, h / 2.0), 1.0);
    // If this font isn't installed, Qt quietly takes another, and the logo then looks different on
    // that machine.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(26);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(f);
    p.setPen(QColor(225, 226, 228));
    // The text starts at x = 48 to clear the mark: its dot is at 20 and its outer arc ends at 20 +
    // 18 + 1.5 = 39.5.
    p.drawText(QRectF(48, 0, w - 48, h), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("VARNA"));
    p.end();
    return img;
}

QImage TitleBand(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    FillVertical(p, QRectF(0, 0, w, h), QColor(52, 54, 58), QColor(30, 31, 34));
    p.fillRect(QRectF(0, 0, w, 1), QColor(255, 255, 255, 24));
    p.fillRect(QRectF(0, h - 2, w, 1), QColor(14, 14, 16));
    // The accent line on the last row fades out towards both ends, from full strength in the
    // middle to alpha 0. The dark row above it, at h - 2, sets it off from the band.
    QLinearGradient line(QPointF(0, 0), QPointF(w, 0));
    line.setColorAt(0, QColor(252, 96, 15, 0));
    line.setColorAt(0.5, colour::kAccent);
    line.setColorAt(1, QColor(252, 96, 15, 0));
    p.fillRect(QRectF(0, h - 1, w, 1), line);
    p.end();
    return Opaque(img);
}

QImage HeaderBand(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    FillVertical(p, QRectF(0, 0, w, h), QColor(58, 60, 64), QColor(40, 42, 46));
    p.fillRect(QRectF(0, 0, w, 1), QColor(255, 255, 255, 22));
    p.fillRect(QRectF(0, h - 1, w, 1), QColor(18, 18, 20));
    // Painted last so that the accent bar runs the full height, over the ends of the light top row
    // and the dark bottom row.
    p.fillRect(QRectF(0, 0, 3, h), colour::kAccent);
    p.end();
    return Opaque(img);
}

QImage MainBackground(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    FillVertical(p, QRectF(0, 0, w, h), QColor(36, 37, 40), QColor(22, 23, 25));
    // Lightens the area around a point at 35 percent of the height and darkens the rest. At 1335 x
    // 705 the radius is about 934 and the farthest corner about 810 away, so the darkening is
    // still growing at the corners and shows no edge.
    QRadialGradient vignette(QPointF(w / 2.0, h * 0.35), w * 0.7);
    vignette.setColorAt(0, QColor(255, 255, 255, 10));
    vignette.setColorAt(1, QColor(0, 0, 0, 40));
    p.fillRect(img.rect(), vignette);
    p.end();
    return Opaque(img);
}

QImage MapCanvas(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    FillVertical(p, QRectF(0, 0, w, h), QColor(30, 31, 34), QColor(24, 25, 27));
    // Smoothing is off for the grid and the frame, which are whole-pixel lines and would otherwise
    // blur over two pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The grid starts at 25 rather than 0, so no line falls under the frame on the left and top.
    for (int x = 25; x < w; x += 25) p.fillRect(x, 0, 1, h, QColor(35, 36, 40));
    for (int y = 25; y < h; y += 25) p.fillRect(0, y, w, 1, QColor(35, 36, 40));
    p.setPen(colour::kEdge);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle's right and bottom edges at x + width and y + height, so w
    // - 1 and h - 1 keep them on the last column and row.
    p.drawRect(0, 0, w - 1, h - 1);
    p.end();
    return Opaque(img);
}

QImage PointerIcon(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    QPainterPath a;
    a.moveTo(1, 1);
    // From the tip at the top left, the outline goes down the left side, around the tail and back
    // along the right. The tail hangs from the bottom edge, so only the head stretches with the
    // height.
    a.lineTo(1, h - 4);
    a.lineTo(4, h - 7);
    a.lineTo(7, h - 1);
    a.lineTo(9, h - 2);
    a.lineTo(6, h - 8);
    a.lineTo(w - 1, h - 8);
    a.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 22), 1));
    p.setBrush(colour::kGlyph);
    p.drawPath(a);
    p.end();
    return KeyedBitmap(img, kPanelMatte);
}

// The drag (pan) tool: a cross of four arrows.
QImage HandIcon(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    const QPointF c(w / 2.0, h / 2.0);
    const qreal reach = w / 2.0 - 1.5;
    p.setPen(QPen(colour::kGlyph, 2, Qt::SolidLine, Qt::FlatCap));
    // The bars stop 4 pixels short of the tips while the heads are 6 long, so their flat ends are
    // hidden in the heads. At w = 24 the tips lie at 10.5 from the centre, the bars end at 6.5 and
    // the heads begin at 4.5.
    p.drawLine(c - QPointF(reach - 4, 0), c + QPointF(reach - 4, 0));
    p.drawLine(c - QPointF(0, reach - 4), c + QPointF(0, reach - 4));
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kGlyph);
    for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
        // n is d turned by 90 degrees and gives the head its width: for d = (1, 0) it is (0, 1),
        // so the base corners lie 4.5 above and below the bar. One formula thus serves all four
        // directions.
        const QPointF n(-d.y(), d.x());
        const QPointF tip = c + d * reach;
        const QPointF base = c + d * (reach - 6);
        const QPointF points[] = {tip, base + n * 4.5, base - n * 4.5};
        p.drawPolygon(points, 3);
    }
    p.end();
    return KeyedBitmap(img, kPanelMatte);
}

QImage FullViewIcon(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    p.setPen(QPen(colour::kGlyph, 2, Qt::SolidLine, Qt::SquareCap));
    // a and b serve as both x and y, and b comes from the width alone, so the icon has to be
    // square.
    const qreal a = 2, b = w - 2, len = 6;
    p.drawLine(QPointF(a, a), QPointF(a + len, a));
    p.drawLine(QPointF(a, a), QPointF(a, a + len));
    p.drawLine(QPointF(b, a), QPointF(b - len, a));
    p.drawLine(QPointF(b, a), QPointF(b, a + len));
    p.drawLine(QPointF(a, b), QPointF(a + len, b));
    p.drawLine(QPointF(a, b), QPointF(a, b - len));
    p.drawLine(QPointF(b, b), QPointF(b - len, b));
    p.drawLine(QPointF(b, b), QPointF(b, b - len));
    p.end();
    return KeyedBitmap(img, kPanelMatte);
}

QImage ContextMenu(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    p.setRenderHint(QPainter::Antialiasing, false);
    FillVertical(p, QRectF(0, 0, w, h), QColor(50, 52, 56), QColor(42, 44, 48));
    p.setPen(QColor(85, 85, 85));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    // Divides the menu into three equal rows: at h = 75 the rules fall on 25 and 50, and 75 ends
    // the loop. Keep the height a multiple of 3; at 77 a third rule would appear at 75, just above
    // the frame.
    for (int y = h / 3; y < h - 1; y += h / 3) p.fillRect(6, y, w - 12, 1, QColor(66, 68, 72));
    p.end();
    return Opaque(img);
}

// The states differ in direction and in colour: open points down in the accent, closed points
// sideways in the text colour.
QImage Triangle(int w, int h, bool open) {
    QImage img = NewImage(w, h);
    QPainter p;
    BeginSmooth(p, img);
    QPainterPath t;
    if (open) {
        t.moveTo(1, 2.5);
        t.lineTo(w - 1, 2.5);
        t.lineTo(w / 2.0, h - 2);
    } else {
        t.moveTo(2.5, 1);
        t.lineTo(h - 2, h / 2.0);
        t.lineTo(2.5, h - 1);
    }
    t.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(open ? colour::kAccent : colour::kText);
    p.drawPath(t);
    p.end();
    return KeyedBitmap(img, kPanelMatte);
}

QImage CheckMark(int w, int h) {
    QImage img = NewImage(w, h);
    QPainter p(&img);
    // Reuses Tick at a reduced size: 2 pixels are left free at each side and 4 above and below. It
    // is already smoothed and is copied one to one, so this painter needs no smoothing.
    p.drawImage(2, 4, Tick(w - 4, h - 8));
    p.end();
    return KeyedBitmap(img, kPanelMatte);
}

// Built on the first call and shared by later ones. Keys have to match the catalogue's paths
// exactly, including case and spaces. std::less<> lets find take a key that isn't a std::string.
// Two entries with the same key would leave just one, without an error. Entries whose lambda names
// no parameters ignore the requested size, so the pad parts and the direction mask set their own.
const std::map<std::string, Draw, std::less<>>& Painters() {
    static const std::map<std::string, Draw, std::less<>> painters = {
        {"res/BMP/button_background01.bmp", [](int w, int h) { return ButtonFace(w, h, true); }},
        {"res/BMP/button_background.bmp", [](int w, int h) { return ButtonFace(w, h, false); }},
        {"res/button_background01.bmp", [](int w, int h) { return ButtonFace(w, h, true); }},
        {"res/button_background.bmp", [](int w, int h) { return ButtonFace(w, h, false); }},
        {"res/BMP/off line.bmp", [](int w, int h) { return Lamp(w, h, false); }},
        {"res/BMP/on line.bmp", [](int w, int h) { return Lamp(w, h, true); }},
        {"res/BMP/MIC.bmp", Microphone},
        {"res/ComboBox.bmp", ComboFace},
        {"res/PNG/第三方.png", OtherDevice},
        {std::string(varna::skin::kCentralUnit), CentralUnit},
        {"res/PNG/主席.png", ChairBadge},
        {"res/PNG/开麦.png", OpenMicOverlay},
        {"res/PNG/单元button.png", [](int w, int h) { return UnitFace(w, h, true); }},
        {"res/PNG/单元button_01.png", [](int w, int h) { return UnitFace(w, h, false); }},
        {"res/PNG/ON.png", [](int w, int h) { return Switch(w, h, true); }},
        {"res/PNG/Off.png", [](int w, int h) { return Switch(w, h, false); }},
        {"res/PNG/勾选框.png", CheckBox},
        {"res/PNG/勾选.png", Tick},
        {"res/PNG/点选.png", [](int w, int h) { return Radio(w, h, false); }},
        {"res/PNG/点选 拷贝 4.png", [](int w, int h) { return Radio(w, h, true); }},
        {"res/PNG/Slider_background.png", SliderTrack},
        {"res/PNG/Slider_button.png", SliderThumb},
        {"res/PNG/窗口background.png", DialogBackground},
        {"res/PNG/警告.png", WarningSign},
        {"res/PNG/摄像配置background.png",
         [](int w, int h) { return WindowBackground(w, h, 2, 1); }},
        {"res/PNG/摄像配置background01.png",
         [](int w, int h) { return WindowBackground(w, h, 2, 0); }},
        {"res/PNG/上01.png", [](int, int) { return DrawPadPart(PadPart::Up, false); }},
        {"res/PNG/下01.png", [](int, int) { return DrawPadPart(PadPart::Down, false); }},
        {"res/PNG/左01.png", [](int, int) { return DrawPadPart(PadPart::Left, false); }},
        {"res/PNG/右01.png", [](int, int) { return DrawPadPart(PadPart::Right, false); }},
        {"res/PNG/HOME.png", [](int, int) { return DrawPadPart(PadPart::Home, false); }},
        {"res/PNG/上02.png", [](int, int) { return DrawPadPart(PadPart::Up, true); }},
        {"res/PNG/下02.png", [](int, int) { return DrawPadPart(PadPart::Down, true); }},
        {"res/PNG/左02.png", [](int, int) { return DrawPadPart(PadPart::Left, true); }},
        {"res/PNG/右02.png", [](int, int) { return DrawPadPart(PadPart::Right, true); }},
        {"res/PNG/HOME02.png", [](int, int) { return DrawPadPart(PadPart::Home, true); }},
        {"res/PNG/放大.png", [](int w, int h) { return ZoomButton(w, h, true, false); }},
        {"res/PNG/缩小.png", [](int w, int h) { return ZoomButton(w, h, false, false); }},
        {"res/PNG/放大01.png", [](int w, int h) { return ZoomButton(w, h, true, true); }},
        {"res/PNG/缩小01.png", [](int w, int h) { return ZoomButton(w, h, false, true); }},
        {std::string(varna::skin::kDirectionMask), [](int, int) { return DrawDirectionMask(); }},
        {"res/PNG/IDRect.png", IdTag},
        {"res/PNG/关闭.png", CloseMark},
        {"res/PNG/最大化.png", MaximiseMark},
        {"res/PNG/添加移除背景.png", DialogBackground},
        {"res/PNG/已添加.png", ListPane},
        {"res/PNG/矩形 2327.png", InputBar},
        {"res/PNG/向右.png", [](int w, int h) { return SideArrow(w, h, true); }},
        {"res/PNG/向左.png", [](int w, int h) { return SideArrow(w, h, false); }},
        {"res/PNG/AreaWndbackground.png",
         [](int w, int h) { return WindowBackground(w, h, 1, 0); }},
        {"res/PNG/logo.png", Logo},
        {std::string(varna::skin::kTitleBand), TitleBand},
        {std::string(varna::skin::kSideHeader), HeaderBand},
        {std::string(varna::skin::kUnitHeader), HeaderBand},
        {std::string(varna::skin::kBackground), MainBackground},
        {"res/PointBotton.bmp", PointerIcon},
        {"res/HandBotton.bmp", HandIcon},
        {"res/MaxBotton.bmp", FullViewIcon},
        {std::string(varna::skin::kUnitFrame), MapCanvas},
        {"res/RMenu.bmp", ContextMenu},
        {"res/TriangleOn.bmp", [](int w, int h) { return Triangle(w, h, true); }},
        {"res/TriangleOff.bmp", [](int w, int h) { return Triangle(w, h, false); }},
        {std::string(varna::skin::kCheckMark), CheckMark},
    };
    return painters;
}

}  // namespace

QImage DrawPicture(const varna::PictureEntry& entry) {
    const auto it = Painters().find(entry.path);
    // find, unlike operator[], adds nothing for an unknown path; the null image lets the caller
    // tell that no painter exists.
    if (it == Painters().end()) return QImage();
    return it->second(entry.width, entry.height);
}

}  // namespace skingen
