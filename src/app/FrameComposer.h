#pragma once

#include <QImage>
#include <QSize>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/PaintCache.h"
#include "platform/QuickStretcher.h"
#include "widgets/PanelHost.h"
#include "widgets/Tr.h"

namespace varna {

class CVARNADlg;
class Canvas;
class SkinSet;

// Composes the main window's client area: the frame (background, title band
// with logo, caption and backup line, the side and unit headers, the unit
// frame), then the panels in paint order. What does not change between
// paints is kept: the frame's parts around the map's opaque view, stretched
// pictures and converted texts. While the window's edge is dragged the frame
// is stretched quickly; once the size rests, smoothly again.
class FrameComposer {
  public:
    // The frame's margins, which the panels' layout follows.
    static constexpr int kMargin = 7;
    static constexpr int kBottomGap = 20;
    static constexpr int kMapGap = 20;

    FrameComposer(CVARNADlg& owner, SkinSet& skin);
    ~FrameComposer();
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;

    // After the skin has loaded: the captions and the frame pictures' sizes.
    void Initialise();
    // The logo sits centred over the client's width.
    void PlaceLogo(int clientWidth);
    // The size is changing: quick pictures until it rests.
    void SizeChanging();
    // What the title band shows changed: the kept frame is composed anew.
    void TitleBandChanged() { framePartsQuality_ = StretchQuality::Invalid; }

    // Composes the whole client area (image sized to the client) in paint order.
    void Compose(QImage& image);

    StretchQuality Quality() const { return frameQuality_; }
    // Frame picture sizes, read once after loading.
    Size SideHeader() const { return sideHeader_; }
    int TitleHeight() const { return titleHeight_; }

  private:
    void ComposeFrame(QImage& image);
    // Composes the frame for a client size and keeps its parts around hole.
    void RebuildFrame(QSize size, const Rect& hole);
    // Everything kept only to make the next paint quick: the frame's parts,
    // its pictures and the map's pictures. The next paint draws them anew.
    void ReleaseKeptPictures();
    // The frame while the window's edge is dragged, straight into the image,
    // leaving out hole (the part a panel covers anyway).
    void ComposeQuickFrame(QImage& image, const Rect& hole);
    // Text and the small pictures of the frame, over its stretched pictures.
    void DrawFrameDetails(Canvas& canvas, int width);
    // The current room's name after the settings caption, shortened to the header.
    void DrawSettingsRoom(Canvas& canvas, int settingsLeft);
    void DrawBackupStatus(Canvas& canvas, int bandWidth);
    void DrawPanels(Canvas& canvas);
    Rect UnitFrameRect(int clientWidth, int clientHeight) const;
    // Client rectangle that a panel paints opaque on every compose.
    Rect CoveredRect() const;
    void OnResizeSettled();

    CVARNADlg& owner_;
    SkinSet& skin_;

    Size sideHeader_;
    int titleHeight_ = 0;
    int unitHeaderHeight_ = 0;
    int logoX_ = 0;

    // Captions in GBK, converted once.
    tr::TrText captionText_;
    tr::TrText roomsHeaderText_;
    tr::TrText settingsHeaderText_;
    tr::TrText unitsHeaderText_;

    // The pictures that do not change between paints (background, title band,
    // logo, headers, unit frame), composed once per client size. Only what
    // the map's opaque view leaves visible is kept: the parts above, left,
    // right and below it, or the whole frame when nothing covers it.
    struct FramePart {
        Rect at;
        QImage picture;
    };
    std::vector<FramePart> frameParts_;
    QSize frameSize_;
    Rect frameHole_;
    // While the window's edge is dragged, pictures are stretched quickly;
    // after kResizeSettleMs without a size change everything is stretched
    // smoothly again and repainted.
    StretchQuality frameQuality_ = StretchQuality::Smooth;
    StretchQuality framePartsQuality_ = StretchQuality::Invalid;
    int frameLanguage_ = -1;  // tr::Generation() the kept frame was drawn in
    // Small stretched pictures and converted texts, kept from paint to paint.
    PaintCache paintCache_;
    // The frame's stretched pictures, kept stretched across while dragging.
    QuickStretcher quickBackground_, quickTitleBand_, quickUnitHeader_, quickUnitFrame_;
    bool quickFrameDrawn_ = false;  // since the size last rested
};

}  // namespace varna
