#pragma once

#include <QImage>
#include <map>
#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace varna {

struct PictureEntry;

// Loading rules for pictures. Paths are relative to the working directory,
// written with "/" ("res/PNG/ON.png"); the embedded copy of a picture lives in
// the Qt resources under the same path (":/res/PNG/ON.png").

// PNG: the file, else the embedded copy; then 32-bit pictures are premultiplied
// with truncating integer division. The result is ARGB32_Premultiplied for
// 32-bit sources and RGB32 otherwise. False when neither source decodes.
bool LoadImage(QImage& target, std::string_view path);
// BMP: the file when it loads (true), else the embedded copy (false).
bool LoadBitmap(QImage& target, std::string_view path);
// The direction mask: the file decoded as an image, else the embedded bitmap.
bool LoadImageFromBitmap(QImage& target, std::string_view path);
// Embedded copy only (the main window's frame pictures).
bool LoadEmbedded(QImage& target, std::string_view path);

// The shared pictures, loaded once by the main window and read by every panel.
class SkinSet {
  public:
    // Loads the main window's frame pictures; the others of the set load
    // when first asked for (missing ones stay empty).
    void Load();
    // The picture stored under path, or an empty image for an unknown path.
    // References stay valid for the life of the set.
    const QImage& Get(std::string_view path) const;
    // The size Get(path) would give, without decoding the picture when no
    // file replaces the embedded copy (a window lays itself out long before
    // it is first drawn); {0, 0} for an unknown path.
    Size SizeOf(std::string_view path) const;
    // SizeOf, or fallback for a picture that is missing.
    Size SizeOr(std::string_view path, Size fallback) const;

    // Main window pictures, from the embedded copies only.
    // Decoded again when asked for after ReleaseBackground().
    const QImage& Background() const;
    // The main window keeps the background stretched to its size: the
    // decoded pixels (the largest picture) can go until the size changes.
    void ReleaseBackground();
    // Draws the background at its own size, which is the window's first
    // size, over all of target but skip, straight from the embedded copy
    // (no decoded picture in between); false when target has another size.
    bool DrawBackgroundAtOwnSize(QImage& target, const Rect& skip) const;
    // Decoded when first asked for.
    const QImage& TitleBand() const;
    const QImage& SideHeader() const { return sideHeader_; }
    // Decoded when first asked for.
    const QImage& UnitHeader() const;
    // Stretch the title band or the unit header over dst by nearest
    // neighbour straight from the embedded copy while it is not decoded (the
    // first paint needs no decoded copy); false when it is decoded or cannot
    // be drawn so, and then nothing is drawn.
    bool DrawTitleBandQuick(QImage& target, const Rect& dst) const;
    bool DrawUnitHeaderQuick(QImage& target, const Rect& dst) const;
    // Decoded when first asked for, and again after ReleaseFramePictures().
    const QImage& UnitFrame() const;
    // There is a unit frame to draw (decoded or not).
    bool HasUnitFrame() const;
    // Stretches the unit frame over dst by nearest neighbour, leaving out
    // hole, straight from its embedded copy while it is not decoded (a lone
    // quick paint, such as the first, needs no decoded copy); false when it
    // is decoded or cannot be drawn so, and then nothing is drawn.
    bool DrawUnitFrameQuick(QImage& target, const Rect& dst, const Rect& hole) const;
    // Once the window holds the frame and the map's background stretched,
    // the two large frame pictures (and the map's share of the unit frame)
    // can go until the next size change asks for them again. References
    // to them taken before are no longer valid.
    void ReleaseFramePictures();
    // The seat plan's and its toolbar's background: a file's picture when
    // one replaces it for the panels, else the unit frame.
    const QImage& MapBackground() const;
    const QImage& Logo() const { return Get(kLogo); }

    static constexpr std::string_view kLogo = "res/PNG/logo.png";

  private:
    void LoadEntry(const PictureEntry& entry, QImage& picture) const;
    const QImage* FramePicture(std::string_view path) const;

    // Decoded on first use; the set is used from the UI thread only.
    mutable std::map<std::string, QImage, std::less<>> pictures_;
    std::map<std::string_view, const PictureEntry*> catalog_;
    mutable QImage background_;
    mutable QImage unitFrame_;
    mutable QImage titleBand_;
    mutable QImage unitHeader_;
    QImage sideHeader_;
    QImage empty_;
};

}  // namespace varna
