#pragma once

#include <QImage>

#include "platform/Canvas.h"
#include "platform/Geometry.h"
#include "state/UnitLists.h"

namespace varna {

// The toolbar's mini-map: the whole canvas at 1/30 on a near-black ground,
// a floor plan under it when one is given, every placed unit as a dot in its
// state's colour, and the frame around the part the map shows on top.
class MiniMapPainter {
  public:
    static constexpr int kScale = 30;
    static constexpr int kDotPx = 3;
    static constexpr Rgb kGround{1, 1, 1};
    static constexpr Rgb kFrame{255, 255, 255};
    // An open microphone wins over the online lamp.
    static constexpr Rgb kOpenMic{252, 96, 15};
    static constexpr Rgb kOnline{40, 200, 80};
    static constexpr Rgb kOffline{128, 128, 128};

    static Rgb DotColour(const CUnitIcon& unit);
    // The dot's rectangle for a unit, relative to the mini-map's top-left:
    // kDotPx square, centred on the unit's centre at 1/30.
    static Rect DotRect(const Rect& unitRect);

    // miniMap and frame in the canvas's coordinates (the frame as the
    // toolbar keeps it). floorPlan: null for none, else already scaled to
    // the mini-map's size and drawn at its top-left corner with its alpha.
    void Draw(Canvas& canvas, const Rect& miniMap, const UnitLists::MapList& units,
              const Rect& frame, const QImage* floorPlan = nullptr);

  private:
    // The ground, the floor plan and the dots, written pixel by pixel into
    // a picture of the mini-map's size and copied once: hundreds of dots
    // cost less than one painter call each would.
    void Render(Size size, const UnitLists::MapList& units, const QImage* floorPlan);

    QImage picture_;
};

}  // namespace varna
