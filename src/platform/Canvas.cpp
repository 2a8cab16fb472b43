#include "Canvas.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <cmath>

#include "Gbk.h"
#include "PaintCache.h"

namespace varna {

namespace {

// The part of a picture to draw; the whole picture is shared, not copied
// (most stretches take all of a large frame picture).
QImage Part(const QImage& src, const QRect& from) {
    return from == src.rect() ? src : src.copy(from);
}

}  // namespace

namespace {

// The pixel density the tool's point sizes were designed for.
constexpr double kDesignDpi = 96.0;
constexpr double kPointsPerInch = 72.0;

// The two Chinese faces and the free faces that stand in for them here.
const QStringList kHeiFamilies = {QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei")};
const QStringList kSongFamilies = {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN")};

// The faces of a list that are installed, or the whole list when none is.
// Qt works out the fallbacks of every face a font names, each a sort of all
// the machine's fonts, and the same face is drawn either way. The list of
// installed families is used: hasFamily() would also match each missing
// name against every font.
QStringList InstalledFamilies(const QStringList& families) {
    const QStringList all = QFontDatabase::families();
    QStringList installed;
    for (const QString& family : families) {
        if (all.contains(family, Qt::CaseInsensitive)) installed.push_back(family);
    }
    return installed.isEmpty() ? families : installed;
}

// Resolved once, when the font database is there (it needs the GUI
// application); a font made before that names the whole list.
const QStringList& FamiliesOf(FontFace face) {
    static QStringList hei;
    static QStringList song;
    static bool resolved = false;
    if (!resolved) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || !app->inherits("QGuiApplication"))
            return face == FontFace::Song ? kSongFamilies : kHeiFamilies;
        hei = InstalledFamilies(kHeiFamilies);
        song = InstalledFamilies(kSongFamilies);
        resolved = true;
    }
    return face == FontFace::Song ? song : hei;
}

// Through UTF-8, which the C library converts by itself: straight to UTF-16
// would load a converter module of its own at the first paint.
QString Widen(std::string_view gbkText) {
    const std::string utf8 = gbk::ToUtf8(gbkText);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Clamps a source rectangle to the picture; empty when nothing is left.
QRect SourceRect(const QImage& src, const Rect& srcRect) {
    return ToQRect(srcRect).intersected(src.rect());
}

}  // namespace

QString Canvas::FromGbk(std::string_view gbkText) {
    // GBK's single bytes are ASCII: most labels need no converter.
    bool ascii = true;
    for (unsigned char c : gbkText) ascii = ascii && c < 0x80;
    if (ascii) return QString::fromLatin1(gbkText.data(), static_cast<qsizetype>(gbkText.size()));
    if (cache_ != nullptr) {
        if (const QString* kept = cache_->FindText(gbkText)) return *kept;
        return cache_->KeepText(gbkText, Widen(gbkText));
    }
    return Widen(gbkText);
}

Canvas::Canvas(QImage& target, PaintCache* cache)
    : target_(target), cache_(cache), qfont_(MakeFont(font_)) {
    if (target_.isNull()) return;
    painter_.begin(&target_);
    painter_.setFont(qfont_);
}

Canvas::~Canvas() {
    if (painter_.isActive()) painter_.end();
}

void Canvas::Copy(const QImage& src, int x, int y) {
    Copy(src, Rect{0, 0, src.width(), src.height()}, x, y);
}

void Canvas::Copy(const QImage& src, const Rect& srcRect, int x, int y) {
    if (!painter_.isActive() || src.isNull()) return;
    const QRect from = ToQRect(srcRect);
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.drawImage(QPoint(x, y), src, from);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::Stretch(const QImage& src, const Rect& dst) {
    Stretch(src, Rect{0, 0, src.width(), src.height()}, dst);
}

void Canvas::Stretch(const QImage& src, const Rect& srcRect, const Rect& dst) {
    if (!painter_.isActive() || src.isNull() || dst.IsEmpty()) return;
    const QRect from = SourceRect(src, srcRect);
    if (from.isEmpty()) return;
    // Scaled on its own so that every target pixel is exactly one source pixel.
    const QImage scaled = Part(src, from).scaled(dst.Width(), dst.Height(), Qt::IgnoreAspectRatio,
                                                 Qt::FastTransformation);
    Copy(scaled, dst.left, dst.top);
}

void Canvas::StretchQuick(const QImage& src, const Rect& dst) {
    if (!painter_.isActive() || src.isNull() || dst.IsEmpty()) return;
    painter_.save();
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.drawImage(ToQRect(dst), src);
    painter_.restore();
}

void Canvas::StretchSmooth(const QImage& src, const Rect& dst) {
    StretchSmooth(src, Rect{0, 0, src.width(), src.height()}, dst);
}

void Canvas::StretchSmooth(const QImage& src, const Rect& srcRect, const Rect& dst) {
    if (!painter_.isActive() || src.isNull() || dst.IsEmpty()) return;
    const QRect from = SourceRect(src, srcRect);
    if (from.isEmpty()) return;
    // QImage's smooth scaling averages areas when shrinking, which keeps thin
    // lines of a large picture visible in a thumbnail.
    const QImage scaled = Part(src, from).scaled(dst.Width(), dst.Height(), Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation);
    Copy(scaled, dst.left, dst.top);
}

void Canvas::CopyKeyed(const QImage& src, const Rect& srcRect, const Rect& dst) {
    if (!painter_.isActive() || src.isNull() || dst.IsEmpty()) return;
    const QRect from = SourceRect(src, srcRect);
    if (from.isEmpty()) return;
    QImage keyed =
        Part(src, from)
            .scaled(dst.Width(), dst.Height(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    // White becomes fully transparent; every other pixel is copied opaque.
    constexpr QRgb kKeyRgb = 0x00FFFFFF;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            const QRgb rgb = line[x] & 0x00FFFFFF;
            line[x] = rgb == kKeyRgb ? 0 : (rgb | 0xFF000000);
        }
    }
    painter_.drawImage(QPoint(dst.left, dst.top), keyed);
}

void Canvas::DrawAlpha(const QImage& img, int x, int y) {
    if (!painter_.isActive() || img.isNull()) return;
    painter_.drawImage(QPoint(x, y), img);
}

void Canvas::DrawAlpha(const QImage& img, const Rect& dst) {
    DrawAlpha(img, Rect{0, 0, img.width(), img.height()}, dst);
}

void Canvas::DrawAlpha(const QImage& img, const Rect& srcRect, const Rect& dst) {
    if (!painter_.isActive() || img.isNull() || dst.IsEmpty()) return;
    const QRect from = SourceRect(img, srcRect);
    if (from.isEmpty()) return;
    if (from.width() == dst.Width() && from.height() == dst.Height()) {
        painter_.drawImage(QPoint(dst.left, dst.top), img, from);
        return;
    }
    const QSize size(dst.Width(), dst.Height());
    const auto scale = [&] {
        return img.copy(from).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    if (cache_ == nullptr || qint64{size.width()} * size.height() > PaintCache::kMaxScaledPixels) {
        painter_.drawImage(QPoint(dst.left, dst.top), scale());
        return;
    }
    const QImage* kept = cache_->FindScaled(img, from, size);
    painter_.drawImage(QPoint(dst.left, dst.top),
                       kept != nullptr ? *kept : cache_->KeepScaled(img, from, size, scale()));
}

void Canvas::FillRect(const Rect& r, Rgb colour) {
    if (!painter_.isActive() || r.IsEmpty()) return;
    painter_.fillRect(ToQRect(r), ToQColor(colour));
}

void Canvas::FrameRect(const Rect& r, Rgb colour, int penWidth) {
    if (r.IsEmpty() || penWidth <= 0) return;
    // Four bands, so that the outline never reaches outside r.
    const int w = std::min(penWidth, std::min(r.Width(), r.Height()));
    FillRect({r.left, r.top, r.right, r.top + w}, colour);
    FillRect({r.left, r.bottom - w, r.right, r.bottom}, colour);
    FillRect({r.left, r.top + w, r.left + w, r.bottom - w}, colour);
    FillRect({r.right - w, r.top + w, r.right, r.bottom - w}, colour);
}

void Canvas::SetPen(Rgb colour, int width) {
    QPen pen(ToQColor(colour));
    pen.setWidth(std::max(width, 1));
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
}

void Canvas::SetNullPen() {
    painter_.setPen(Qt::NoPen);
}

void Canvas::SetBrush(Rgb colour) {
    painter_.setBrush(ToQColor(colour));
}

void Canvas::SetNullBrush() {
    painter_.setBrush(Qt::NoBrush);
}

void Canvas::Ellipse(const Rect& r) {
    if (!painter_.isActive() || r.IsEmpty()) return;
    // A one-pixel pen on QRect(x, y, w - 1, h - 1) covers exactly the w x h cell.
    painter_.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void Canvas::Rectangle(const Rect& r) {
    if (!painter_.isActive() || r.IsEmpty()) return;
    if (painter_.brush().style() != Qt::NoBrush) {
        painter_.fillRect(ToQRect(r), painter_.brush());
    }
    if (painter_.pen().style() != Qt::NoPen) {
        const QColor c = painter_.pen().color();
        FrameRect(r,
                  Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue())},
                  painter_.pen().width());
    }
}

void Canvas::RoundRect(const Rect& r, int cornerWidth, int cornerHeight) {
    if (!painter_.isActive() || r.IsEmpty()) return;
    painter_.drawRoundedRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1), cornerWidth / 2.0,
                             cornerHeight / 2.0, Qt::AbsoluteSize);
}

void Canvas::InvertLine(Point a, Point b) {
    if (!painter_.isActive()) return;
    painter_.save();
    // Cosmetic, aliased and with a square cap: every pixel from a to b is
    // touched exactly once, so a second pass restores it.
    QPen pen(Qt::black, 0, Qt::SolidLine, Qt::SquareCap);
    pen.setCosmetic(true);
    painter_.setPen(pen);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    if (a == b) {
        painter_.drawPoint(a.x, a.y);
    } else {
        painter_.drawLine(a.x, a.y, b.x, b.y);
    }
    painter_.restore();
}

void Canvas::SetFont(FontSpec font) {
    if (font_.face != font.face || font_.points != font.points) {
        font_ = font;
        qfont_ = MakeFont(font);
    }
    painter_.setFont(qfont_);
}

namespace {
std::function<void(const DrawnText&)>& TextWatcher() {
    static std::function<void(const DrawnText&)> watcher;
    return watcher;
}
}  // namespace

void Canvas::WatchTexts(std::function<void(const DrawnText&)> watcher) {
    TextWatcher() = std::move(watcher);
}

void Canvas::TextOut(int x, int y, std::string_view gbkText, Rgb colour) {
    if (!painter_.isActive() || gbkText.empty()) return;
    painter_.save();
    painter_.setPen(ToQColor(colour));
    const QFontMetrics metrics(painter_.font());
    if (const auto& watcher = TextWatcher()) {
        const QRect box = painter_.transform().mapRect(
            QRect(x, y, metrics.horizontalAdvance(FromGbk(gbkText)), metrics.height()));
        const QRect clip =
            painter_.hasClipping()
                ? painter_.transform().mapRect(painter_.clipBoundingRect()).toAlignedRect()
                : QRect();
        watcher(DrawnText{&target_, Rect::FromSize(box.x(), box.y(), box.width(), box.height()),
                          Rect::FromSize(clip.x(), clip.y(), clip.width(), clip.height()),
                          std::string(gbkText)});
    }
    painter_.drawText(QPoint(x, y + metrics.ascent()), FromGbk(gbkText));
    painter_.restore();
}

void Canvas::TextOutClipped(int x, int y, std::string_view gbkText, Rgb colour, const Rect& clip) {
    if (!painter_.isActive() || gbkText.empty() || clip.IsEmpty()) return;
    painter_.save();
    painter_.setClipRect(ToQRect(clip),
                         painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    TextOut(x, y, gbkText, colour);
    painter_.restore();
}

Size Canvas::TextExtent(std::string_view gbkText) {
    const QFontMetrics metrics(qfont_);
    if (cache_ == nullptr)
        return Size{metrics.horizontalAdvance(FromGbk(gbkText)), metrics.height()};
    const int fontKey = static_cast<int>(font_.face) << 16 | font_.points;
    if (const int* width = cache_->FindWidth(fontKey, gbkText))
        return Size{*width, metrics.height()};
    const int width = metrics.horizontalAdvance(FromGbk(gbkText));
    cache_->KeepWidth(fontKey, gbkText, width);
    return Size{width, metrics.height()};
}

void Canvas::SetClip(const Rect& r) {
    if (!painter_.isActive()) return;
    painter_.setClipRect(ToQRect(r));
}

void Canvas::ClearClip() {
    if (!painter_.isActive()) return;
    painter_.setClipping(false);
}

QFont Canvas::MakeFont(FontSpec font) {
    QFont f;
    // The family list carries the fallback itself, so a font made before
    // RegisterFontSubstitutes() still finds a Chinese face.
    f.setFamilies(FamiliesOf(font.face));
    f.setPixelSize(static_cast<int>(std::lround(font.points * kDesignDpi / kPointsPerInch)));
    // Han and Latin text needs no OpenType shaping: glyphs come straight
    // from the character map (scripts that need shaping still get it).
    int strategy = QFont::PreferNoShaping;
    if (font.face == FontFace::Song) {
        // The small serif face has one-pixel strokes: antialiased, they come
        // out at about half their colour on a dark ground. Drawn crisp (as
        // that face's own small sizes are meant to be), they reach it.
        strategy |= QFont::NoAntialias;
    }
    f.setStyleStrategy(static_cast<QFont::StyleStrategy>(strategy));
    return f;
}

void RegisterFontSubstitutes() {
    QFont::insertSubstitution(kHeiFamilies[0], kHeiFamilies[1]);
    QFont::insertSubstitution(kSongFamilies[0], kSongFamilies[1]);
    QFont::insertSubstitutions(QStringLiteral("黑体"), kHeiFamilies);
    QFont::insertSubstitutions(QStringLiteral("宋体"), kSongFamilies);
}

}  // namespace varna
