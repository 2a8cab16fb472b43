#pragma once

#include <QImage>
#include <string>
#include <unordered_map>

#include "platform/Geometry.h"

namespace varna {

class Canvas;
class SkinSet;
struct CUnitIcon;

// Gives unit records their size on the map and draws them. Every look an icon
// can have is composed once into a small picture and kept, so that a paint
// with hundreds of units costs one alpha copy per visible unit; the pictures
// are keyed by what they show, never by the record, so a destroyed record
// leaves nothing behind that could be mistaken for another.
class UnitIconPainter {
  public:
    // Shipped size of "单元button_01.png", used when the picture is missing.
    static constexpr Size kDefaultIconSize{81, 80};

    explicit UnitIconPainter(const SkinSet* skin = nullptr) : skin_(skin) {}
    void SetSkin(const SkinSet& skin);

    // The drawn picture reaches this far beyond the unit's rectangle on every side.
    int Margin() const { return margin_; }
    // Whether the room answers. An offline room's units draw with the lamp
    // off and no open microphone: what the room reported is no longer known.
    void SetRoomOnline(bool online) { roomOnline_ = online; }
    bool RoomOnline() const { return roomOnline_; }

    // Gives the record its drawing size (the rectangle keeps its top-left).
    void Bind(CUnitIcon& unit) const;

    // Draws the unit as the map shows it with the canvas point viewOffset at
    // origin. Nothing when the view starts right of or below the unit.
    void Draw(Canvas& canvas, const CUnitIcon& unit, Point viewOffset, Point origin);
    // The layers one by one at (x, y) (the button's top-left corner), without
    // the composed picture; the label is given.
    void DrawLayers(Canvas& canvas, const CUnitIcon& unit, int x, int y, const std::string& label);
    // The label text: "ID:%d" without a name, else the name shortened to the
    // button's width less 3 pixels.
    std::string Label(Canvas& canvas, const CUnitIcon& unit) const;

  private:
    bool ShowsPresent(const CUnitIcon& unit) const;
    bool ShowsMicOpen(const CUnitIcon& unit) const;
    // A composed look without the fully transparent rows and columns around
    // it (most of the margin kept for the online mark), which an alpha draw
    // leaves as they are but still pays for; at is its place in the margin.
    struct TrimmedLook {
        QImage picture;
        Point at;
    };
    const TrimmedLook& Look(const CUnitIcon& unit);

    const SkinSet* skin_ = nullptr;
    Size iconSize_ = kDefaultIconSize;
    int margin_ = 8;  // room around the button for the online mark
    bool roomOnline_ = true;
    std::unordered_map<std::string, TrimmedLook> looks_;
    std::string keyBuffer_;  // the key of the look asked for last
};

}  // namespace varna
