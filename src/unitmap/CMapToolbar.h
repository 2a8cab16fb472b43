#pragma once

#include <QImage>
#include <array>
#include <string>

#include "unitmap/MiniMapPainter.h"
#include "widgets/Panel.h"
#include "widgets/Tr.h"

namespace varna {

class CUnitManageWnd;
class CUnitMap;

// The 75-pixel strip under the unit map (panel slot 3): a mini-map of the
// whole canvas at 1/30 with a frame around the part the map shows, and the
// "添加/移除" and "调整布局" buttons.
//
//   press on the frame          -> drag: the frame follows, pinned at the
//                                  mini-map's edges, and the map scrolls
//   press on "添加/移除"        -> the units window opens for the map's room
//                                  (the button stays pressed until it closes)
//   press + release "调整布局"  -> layout mode toggles, wherever the release is
//   double-click on the mini-map -> the map brings every placed unit into view
// The mini-map shows every placed unit as a dot in its state's colour.
class CMapToolbar : public Panel {
  public:
    static constexpr int kHeightPx = 75;
    static constexpr int kMiniScale = 30;
    static constexpr Rect kMiniMapRect{3, 0, 131, 72};
    enum Item : int { kFrame = 0, kMiniMap = 1, kAddRemove = 3, kLayout = 4 };

    CMapToolbar(CUnitMap& map, CUnitManageWnd& unitsWindow);

    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    Rect Layout(const Rect& proposed) override;
    void Draw(Canvas& canvas, Point origin) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;

    // The canvas rectangle the map shows (canvas coordinates).
    void SetViewport(const Rect& visible);
    // A floor plan under the mini-map's dots, already scaled to the mini-map
    // (128 x 72); null for none. It must live until the next call.
    void SetFloorPlan(const QImage* scaledToMiniMap) { miniFloorPlan_ = scaledToMiniMap; }
    // The units window lets go of the add/remove button when it closes.
    void ReleaseAddRemove();

    const Rect& Frame() const { return frame_; }
    Rect ItemRect(int item) const;
    bool IsShown(int item) const;
    bool IsPressed(int item) const;
    bool LayoutMode() const { return layoutMode_; }
    int ActiveItem() const { return activeItem_; }

  private:
    int HitItem(Point p) const;
    void Redraw();
    void Release();
    void DragFrame(Point p);

    CUnitMap& map_;
    CUnitManageWnd& unitsWindow_;
    QImage faceNormal_;
    QImage facePressed_;
    QImage stretched_;  // the part of the background under the toolbar, for the current sizes
    Size stretchedFor_;
    const QImage* miniFloorPlan_ = nullptr;
    MiniMapPainter miniMap_;
    tr::TrText addRemoveText_;
    tr::TrText layoutText_;
    tr::TrText exitText_;

    static constexpr int kItems = 5;
    std::array<Rect, kItems> items_{};
    std::array<bool, kItems> shown_{true, true, false, true, true};
    std::array<bool, kItems> pressed_{};
    int activeItem_ = -1;
    Rect frame_{3, 0, 67, 36};
    Point last_;
    bool layoutMode_ = false;
};

}  // namespace varna
