#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "state/UnitLists.h"
#include "widgets/PanelHost.h"

namespace varna {

class Canvas;
class SkinSet;
class UnitIconPainter;

// The kept pictures of the unit map's view: the background stretched for the
// view's size, and the last picture of the whole view with a signature of
// everything it depends on and each unit as drawn. A paint with nothing
// changed copies the picture; one with a few changed units redraws only where
// they are. While the window's edge is dragged (Fast quality) the picture is
// drawn quickly with room to grow, and a view no larger than it copies its
// top-left part; a lone quick paint draws the units straight over the frame's
// picture, which is the same background at the same place.
class MapPictureCache {
  public:
    // Draws the tip or the menu over the units, the view's top-left corner at
    // origin; part of every picture, described to the cache by Overlay.
    using DrawOverlay = std::function<void(Canvas& canvas, Point origin)>;

    // What the overlay's look depends on. Read before anything is drawn, so
    // the tip's text may be set again while the overlay is drawn.
    struct Overlay {
        bool tipShown = false;
        std::string_view tipText;
        Point tipPoint;  // view point
        bool menuShown = false;
        Rect menuRect;  // view coordinates
        int menuHoverRow = -1;
        int menuRows = 3;
        bool bandShown = false;
        Rect bandRect;  // view coordinates
    };
    // Everything the view's picture depends on but the units.
    struct Scene {
        Point viewOffset;  // the canvas point at the view's top-left corner
        Size view;
        StretchQuality quality = StretchQuality::Smooth;
        bool roomOnline = true;   // the painter draws an offline room's lamps off
        bool layoutGrid = false;  // layout mode: the grid is drawn over the floor plan
        Overlay overlay;
    };

    // stripBelowPx: the background continues under the view by that much
    // (the toolbar's strip), so it is stretched over both.
    MapPictureCache(UnitIconPainter& painter, int stripBelowPx, DrawOverlay drawOverlay);

    void SetSkin(const SkinSet& skin) { skin_ = &skin; }
    // The floor plan drawn under the units: a picture already scaled and
    // dimmed, its top-left corner at a canvas point; null for none. It must
    // live until the next call; `identity` changes with the picture.
    void SetFloorPlan(const QImage* picture, Point canvasAt, std::uint64_t identity);
    // Whether a paint at this quality draws the units over the frame's
    // picture instead of copying an opaque picture of its own.
    bool DrawsOverFrame(StretchQuality quality) const;
    // The view with its top-left corner at origin.
    void Draw(Canvas& canvas, Point origin, const UnitLists::MapList& units, const Scene& scene);
    // The kept pictures go; the next paint draws them anew.
    void Release();

  private:
    struct DrawnUnit {
        const CUnitIcon* unit = nullptr;
        std::uint64_t state = 0;
        Rect rect;
    };

    const QImage& ViewBackground(Size view);
    // Background, units, then the overlay, with the view's top-left corner at origin.
    void DrawView(Canvas& canvas, Point origin, const UnitLists::MapList& units,
                  const Scene& scene);
    void DrawUnitsAndOverlay(Canvas& canvas, Point origin, const UnitLists::MapList& units,
                             const Scene& scene);
    // The kept view picture drawn anew at the scene's quality.
    void DrawLayer(const UnitLists::MapList& units, const Scene& scene);
    // Redraws the kept picture where units changed since it was drawn; false
    // when the units are others and it must be drawn anew.
    bool RedrawChangedUnits(const UnitLists::MapList& units, const Scene& scene);
    // Background, the units reaching into area, then the overlay, all
    // clipped to area (layer coordinates).
    void RedrawArea(Canvas& layer, const Rect& area, const UnitLists::MapList& units,
                    const Scene& scene);
    void QuickBackground(Canvas& layer);
    // The floor plan's part inside the view, the view's top-left at origin,
    // with the layout grid over it when the scene asks for it.
    void DrawFloorPlan(Canvas& canvas, Point origin, const Scene& scene) const;
    void RememberUnits(const UnitLists::MapList& units);
    // Everything the view's picture depends on but the units, folded into one number.
    std::uint64_t SceneSignature(const Scene& scene) const;
    // The canvas rectangle a unit's picture covers.
    Rect DrawnBounds(const Rect& unitRect) const;

    UnitIconPainter& painter_;
    const int stripBelowPx_;
    const DrawOverlay drawOverlay_;
    const SkinSet* skin_ = nullptr;
    const QImage* floorPlan_ = nullptr;
    Point floorPlanAt_;
    std::uint64_t floorPlanIdentity_ = 0;

    QImage stretchedBackground_;  // the background of the view, for its current size
    QImage viewLayer_;
    std::uint64_t sceneSignature_ = 0;
    StretchQuality layerQuality_ = StretchQuality::Invalid;
    std::vector<DrawnUnit> drawnUnits_;
    int quickPaintsInRow_ = 0;
};

}  // namespace varna
