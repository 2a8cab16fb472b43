#include "unitmap/MapPictureCache.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/Canvas.h"
#include "platform/ImageMemory.h"
#include "skin/SkinSet.h"
#include "unitmap/LayoutTools.h"
#include "unitmap/UnitIconPainter.h"

namespace varna {

namespace {

// FNV-1a over the values a picture depends on.
class Signature {
  public:
    void Add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        }
    }
    void Add(std::string_view text) {
        Add(text.size());
        for (unsigned char c : text) hash_ = (hash_ ^ c) * 0x100000001B3ull;
    }
    void Add(const Rect& r) {
        Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.left)) << 32 |
            static_cast<std::uint32_t>(r.top));
        Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.right)) << 32 |
            static_cast<std::uint32_t>(r.bottom));
    }
    std::uint64_t Value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t UnitState(const CUnitIcon& unit) {
    const UnitInfo& info = unit.info;
    Signature s;
    s.Add(static_cast<std::uint64_t>(info.id) << 32 | static_cast<std::uint64_t>(info.type) << 16 |
          static_cast<std::uint64_t>(info.zone) << 8 | (unit.selected ? 1u : 0u) |
          (info.valid ? 2u : 0u) | (info.micOn ? 4u : 0u));
    s.Add(info.name);
    return s.Value();
}

bool Intersects(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect Intersection(const Rect& a, const Rect& b) {
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return r.left < r.right && r.top < r.bottom ? r : Rect{};
}

// Room to grow around the view while the window's edge is dragged: a view
// that grows by less than this copies the same quick picture.
constexpr int kDragHeadroomPx = 64;
// More changed units than this at once are redrawn with the whole view.
constexpr std::size_t kMaxChangedUnits = 32;

// The layout grid over a floor plan: a line every step on the canvas, so
// the lines run where snapped units go.
constexpr int kLayoutGridStepPx = LayoutTools::kGridStepPx;
// Faint enough that the picture under it stays readable: light lines at
// about 12 % cover.
constexpr int kLayoutGridAlpha = 30;
// The grid is drawn from one kept tile, a whole number of steps a side.
constexpr int kGridTileSteps = 32;

const QImage& LayoutGridTile() {
    static const QImage tile = [] {
        const int side = kGridTileSteps * kLayoutGridStepPx;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QRgb line = qPremultiply(qRgba(255, 255, 255, kLayoutGridAlpha));
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < side; ++x) {
                if (x % kLayoutGridStepPx == 0 || y % kLayoutGridStepPx == 0) row[x] = line;
            }
        }
        return image;
    }();
    return tile;
}

// Tiles the grid over a canvas rectangle; `toTarget` moves canvas points to
// the target's.
void DrawLayoutGrid(Canvas& canvas, const Rect& canvasArea, Point toTarget) {
    const QImage& tile = LayoutGridTile();
    const int side = tile.width();
    const int firstX = canvasArea.left - canvasArea.left % side;
    const int firstY = canvasArea.top - canvasArea.top % side;
    for (int y = firstY; y < canvasArea.bottom; y += side) {
        for (int x = firstX; x < canvasArea.right; x += side) {
            const Rect part = Intersection(Rect::FromSize(x, y, side, side), canvasArea);
            if (part.left >= part.right) continue;
            canvas.DrawAlpha(tile, part.Offset(-x, -y), part.Offset(toTarget.x, toTarget.y));
        }
    }
}

}  // namespace

MapPictureCache::MapPictureCache(UnitIconPainter& painter, int stripBelowPx,
                                 DrawOverlay drawOverlay)
    : painter_(painter), stripBelowPx_(stripBelowPx), drawOverlay_(std::move(drawOverlay)) {}

void MapPictureCache::Release() {
    stretchedBackground_ = QImage();
    viewLayer_ = QImage();
    layerQuality_ = StretchQuality::Invalid;
    drawnUnits_.clear();
}

const QImage& MapPictureCache::ViewBackground(Size view) {
    // The picture covers the view and the strip below it, as the toolbar
    // continues it; stretched once per view size, the view's part kept.
    const Size size{view.width, view.height + stripBelowPx_};
    if (stretchedBackground_.width() != size.width ||
        stretchedBackground_.height() != view.height) {
        QImage whole(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        {
            Canvas canvas(whole);
            if (skin_ != nullptr) {
                canvas.StretchSmooth(skin_->MapBackground(), {0, 0, size.width, size.height});
            }
        }
        stretchedBackground_ = whole.copy(0, 0, size.width, view.height);
    }
    return stretchedBackground_;
}

void MapPictureCache::SetFloorPlan(const QImage* picture, Point canvasAt, std::uint64_t identity) {
    floorPlan_ = picture != nullptr && !picture->isNull() ? picture : nullptr;
    floorPlanAt_ = canvasAt;
    floorPlanIdentity_ = floorPlan_ != nullptr ? identity : 0;
}

void MapPictureCache::DrawFloorPlan(Canvas& canvas, Point origin, const Scene& scene) const {
    if (floorPlan_ == nullptr) return;
    const Rect placed =
        Rect::FromSize(floorPlanAt_.x, floorPlanAt_.y, floorPlan_->width(), floorPlan_->height());
    const Rect shown = Intersection(placed, Rect::FromSize(scene.viewOffset.x, scene.viewOffset.y,
                                                           scene.view.width, scene.view.height));
    if (shown.left >= shown.right) return;
    // One to one: the picture was scaled for the canvas when it was set.
    const Point toTarget{origin.x - scene.viewOffset.x, origin.y - scene.viewOffset.y};
    canvas.DrawAlpha(*floorPlan_, shown.Offset(-floorPlanAt_.x, -floorPlanAt_.y),
                     shown.Offset(toTarget.x, toTarget.y));
    // Elsewhere the background's own grid shows; over the picture it is drawn.
    if (scene.layoutGrid) DrawLayoutGrid(canvas, shown, toTarget);
}

bool MapPictureCache::DrawsOverFrame(StretchQuality quality) const {
    return quality == StretchQuality::Fast && quickPaintsInRow_ == 0;
}

void MapPictureCache::Draw(Canvas& canvas, Point origin, const UnitLists::MapList& units,
                           const Scene& scene) {
    const Size view = scene.view;
    const StretchQuality quality = scene.quality;
    if (DrawsOverFrame(quality)) {
        // A lone quick paint (the first of a drag, or the window just shown)
        // draws the units over the frame's picture: a kept quick picture
        // pays off only from the next paint of a drag on.
        ++quickPaintsInRow_;
        canvas.SetClip(Rect::FromSize(origin.x, origin.y, view.width, view.height));
        DrawFloorPlan(canvas, origin, scene);
        DrawUnitsAndOverlay(canvas, origin, units, scene);
        canvas.ClearClip();
        return;
    }
    quickPaintsInRow_ = quality == StretchQuality::Fast ? quickPaintsInRow_ + 1 : 0;
    const std::uint64_t signature = SceneSignature(scene);
    // A smooth picture is exactly the view's size; a quick one may be larger.
    const bool fits = quality == StretchQuality::Smooth
                          ? viewLayer_.width() == view.width && viewLayer_.height() == view.height
                          : viewLayer_.width() >= view.width && viewLayer_.height() >= view.height;
    if (!fits || signature != sceneSignature_ || quality != layerQuality_ ||
        !RedrawChangedUnits(units, scene)) {
        DrawLayer(units, scene);
        sceneSignature_ = signature;
    }
    canvas.Copy(viewLayer_, Rect{0, 0, view.width, view.height}, origin.x, origin.y);
}

void MapPictureCache::DrawLayer(const UnitLists::MapList& units, const Scene& scene) {
    const bool smooth = scene.quality == StretchQuality::Smooth;
    const int headroom = smooth ? 0 : kDragHeadroomPx;
    const int width = scene.view.width + headroom;
    const int height = scene.view.height + headroom;
    if (viewLayer_.width() != width || viewLayer_.height() != height) {
        viewLayer_ = AllocateImage(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    }
    layerQuality_ = scene.quality;
    Canvas layer(viewLayer_);
    if (smooth) {
        DrawView(layer, {0, 0}, units, scene);
    } else {
        RedrawArea(layer, Rect{0, 0, width, height}, units, scene);
    }
    RememberUnits(units);
}

void MapPictureCache::RememberUnits(const UnitLists::MapList& units) {
    drawnUnits_.resize(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        drawnUnits_[i] = DrawnUnit{units[i].get(), UnitState(*units[i]), units[i]->rect};
    }
}

Rect MapPictureCache::DrawnBounds(const Rect& unitRect) const {
    const int m = painter_.Margin();
    return Rect{unitRect.left - m, unitRect.top - m, unitRect.right + m, unitRect.bottom + m};
}

bool MapPictureCache::RedrawChangedUnits(const UnitLists::MapList& units, const Scene& scene) {
    if (units.size() != drawnUnits_.size()) return false;
    std::vector<Rect> changed;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const CUnitIcon& unit = *units[i];
        const DrawnUnit& drawn = drawnUnits_[i];
        if (drawn.unit != &unit) return false;
        if (drawn.state == UnitState(unit) && drawn.rect == unit.rect) continue;
        if (changed.size() >= 2 * kMaxChangedUnits) return false;
        changed.push_back(DrawnBounds(drawn.rect));
        if (!(drawn.rect == unit.rect)) changed.push_back(DrawnBounds(unit.rect));
    }
    if (changed.empty()) return true;
    const Rect layerRect{0, 0, viewLayer_.width(), viewLayer_.height()};
    const Point offset = scene.viewOffset;
    Canvas layer(viewLayer_);
    for (const Rect& bounds : changed) {
        const Rect area = Intersection(bounds.Offset(-offset.x, -offset.y), layerRect);
        if (area.left < area.right) RedrawArea(layer, area, units, scene);
    }
    RememberUnits(units);
    return true;
}

void MapPictureCache::QuickBackground(Canvas& layer) {
    // As the smooth picture, stretched over the view and the strip below.
    const Rect covered{0, 0, viewLayer_.width(), viewLayer_.height() + stripBelowPx_};
    layer.FillRect(covered, Rgb{});
    if (skin_ != nullptr) layer.StretchQuick(skin_->MapBackground(), covered);
}

void MapPictureCache::RedrawArea(Canvas& layer, const Rect& area, const UnitLists::MapList& units,
                                 const Scene& scene) {
    layer.SetClip(area);
    if (scene.quality == StretchQuality::Smooth) {
        layer.Copy(ViewBackground(scene.view), area, area.left, area.top);
    } else {
        QuickBackground(layer);
    }
    DrawFloorPlan(layer, {0, 0}, scene);
    const Point offset = scene.viewOffset;
    const Rect canvasArea = area.Offset(offset.x, offset.y);
    for (const auto& unit : units) {
        if (Intersects(DrawnBounds(unit->rect), canvasArea)) {
            painter_.Draw(layer, *unit, offset, {0, 0});
        }
    }
    drawOverlay_(layer, {0, 0});
    layer.ClearClip();
}

void MapPictureCache::DrawView(Canvas& canvas, Point origin, const UnitLists::MapList& units,
                               const Scene& scene) {
    const Rect view = Rect::FromSize(origin.x, origin.y, scene.view.width, scene.view.height);
    canvas.Copy(ViewBackground(scene.view), Rect{0, 0, view.Width(), view.Height()}, origin.x,
                origin.y);
    canvas.SetClip(view);
    DrawFloorPlan(canvas, origin, scene);
    DrawUnitsAndOverlay(canvas, origin, units, scene);
    canvas.ClearClip();
}

void MapPictureCache::DrawUnitsAndOverlay(Canvas& canvas, Point origin,
                                          const UnitLists::MapList& units, const Scene& scene) {
    for (const auto& unit : units) painter_.Draw(canvas, *unit, scene.viewOffset, origin);
    drawOverlay_(canvas, origin);
}

std::uint64_t MapPictureCache::SceneSignature(const Scene& scene) const {
    const Overlay& o = scene.overlay;
    Signature s;
    s.Add(floorPlanIdentity_);
    s.Add(Rect{scene.viewOffset.x, scene.viewOffset.y, 0, 0});
    const bool overlay = o.tipShown || o.menuShown || o.bandShown;
    // A quick picture serves any smaller view, unless the tip's bounds depend on it.
    if (scene.quality == StretchQuality::Smooth || overlay) {
        s.Add(Rect{0, 0, scene.view.width, scene.view.height});
    }
    s.Add(static_cast<std::uint64_t>(o.tipShown) | static_cast<std::uint64_t>(o.menuShown) << 1 |
          static_cast<std::uint64_t>(scene.roomOnline) << 2 |
          static_cast<std::uint64_t>(scene.layoutGrid) << 3);
    if (o.tipShown) {
        s.Add(o.tipText);
        s.Add(Rect{o.tipPoint.x, o.tipPoint.y, 0, 0});
    }
    if (o.menuShown) {
        s.Add(o.menuRect);
        s.Add(static_cast<std::uint64_t>(o.menuHoverRow) + 1);
        s.Add(static_cast<std::uint64_t>(o.menuRows));
    }
    if (o.bandShown) s.Add(o.bandRect);
    return s.Value();
}

}  // namespace varna
