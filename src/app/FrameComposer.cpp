#include "app/FrameComposer.h"

#include <algorithm>

#include "app/BackupQueue.h"
#include "app/CVARNADlg.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/ImageMemory.h"
#include "platform/Reactor.h"
#include "skin/SkinCatalog.h"
#include "skin/SkinSet.h"
#include "widgets/Look.h"
#include "widgets/ShortenText.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

// Frame geometry: the side header picture gives the side columns' width and
// the header height; the title band picture gives the band height.
constexpr int kHeaderTop = 50;
constexpr int kHeaderTextTop = 54;
constexpr int kLogoWidth = 200;
constexpr int kLogoTop = 3;
constexpr Point kCaptionPos{20, 10};
// The backup line ends this far from the title band's right end; it never
// reaches left of the logo or the caption.
constexpr int kBackupStatusRightGap = 14;
constexpr int kBackupStatusGap = 16;
// The current room's name follows the settings caption this far after it
// and ends this far inside the header picture.
constexpr int kRoomNameGap = 12;
constexpr int kRoomNameRightInset = 8;

// Sizes of the frame pictures as shipped; they stand in for a picture that
// failed to load so the layout keeps its shape.
constexpr Size kSideHeaderSize{256, 30};
constexpr int kTitleBandHeight = 45;
constexpr int kUnitHeaderHeight = 30;

constexpr int kResizeSettleTimer = 1;
constexpr int kResizeSettleMs = 200;
constexpr int kQuietTimer = 3;
// Long enough that a burst of paints (a drag, hovering over units) keeps its
// pictures; short enough that a window left alone soon holds little.
constexpr int kQuietMs = 1000;

}  // namespace

FrameComposer::FrameComposer(CVARNADlg& owner, SkinSet& skin) : owner_(owner), skin_(skin) {}

FrameComposer::~FrameComposer() {
    owner_.TimerReactor().StopTimers(this);
}

void FrameComposer::Initialise() {
    captionText_ = tr::TrText("FrameComposer", "VARNA配置");
    roomsHeaderText_ = tr::TrText("FrameComposer", "房间列表");
    settingsHeaderText_ = tr::TrText("FrameComposer", "配  置");
    unitsHeaderText_ = tr::TrText("FrameComposer", "单       元");
    const QImage& side = skin_.SideHeader();
    sideHeader_ = side.isNull() ? kSideHeaderSize : Size{side.width(), side.height()};
    titleHeight_ = skin_.SizeOr(skin::kTitleBand, Size{0, kTitleBandHeight}).height;
    unitHeaderHeight_ = skin_.SizeOr(skin::kUnitHeader, Size{0, kUnitHeaderHeight}).height;
}

void FrameComposer::PlaceLogo(int clientWidth) {
    logoX_ = clientWidth / 2 - kLogoWidth / 2;
}

void FrameComposer::SizeChanging() {
    // Quick pictures until the size rests (the edge may be dragged).
    frameQuality_ = StretchQuality::Fast;
    owner_.TimerReactor().StartTimer(this, kResizeSettleTimer, kResizeSettleMs,
                                     [this] { OnResizeSettled(); });
}

void FrameComposer::OnResizeSettled() {
    owner_.TimerReactor().StopTimer(this, kResizeSettleTimer);
    quickFrameDrawn_ = false;
    for (QuickStretcher* kept :
         {&quickBackground_, &quickTitleBand_, &quickUnitHeader_, &quickUnitFrame_}) {
        kept->Clear();
    }
    if (frameQuality_ == StretchQuality::Smooth) return;
    frameQuality_ = StretchQuality::Smooth;
    owner_.InvalidateAll();
}

Rect FrameComposer::UnitFrameRect(int clientWidth, int clientHeight) const {
    const int unitLeft = sideHeader_.width + kMapGap;
    const int unitWidth = clientWidth - 2 * sideHeader_.width - 40;
    return Rect::FromSize(unitLeft, unitHeaderHeight_ + kHeaderTop, unitWidth,
                          clientHeight - unitHeaderHeight_ - kHeaderTop - kBottomGap);
}

void FrameComposer::ComposeFrame(QImage& layer) {
    const int w = layer.width();
    const int h = layer.height();
    Canvas canvas(layer, &paintCache_);
    const bool smooth = frameQuality_ == StretchQuality::Smooth;
    const auto stretch = [&canvas, smooth](const QImage& picture, const Rect& dst) {
        if (smooth) {
            canvas.StretchSmooth(picture, dst);
        } else {
            canvas.StretchQuick(picture, dst);
        }
    };
    const Rect unitFrame = UnitFrameRect(w, h);
    // At the picture's own size both stretches are a plain copy.
    if (!skin_.DrawBackgroundAtOwnSize(layer, Rect{}))
        stretch(skin_.Background(), Rect{0, 0, w, h});
    stretch(skin_.TitleBand(), Rect{0, 0, w, titleHeight_});
    stretch(skin_.UnitHeader(),
            Rect::FromSize(unitFrame.left, kHeaderTop, unitFrame.Width(), sideHeader_.height));
    stretch(skin_.UnitFrame(), unitFrame);
    DrawFrameDetails(canvas, w);
}

void FrameComposer::ComposeQuickFrame(QImage& image, const Rect& hole) {
    const int w = image.width();
    const int h = image.height();
    const Rect unitFrame = UnitFrameRect(w, h);
    // Each pixel is written once: the background leaves out what the unit
    // frame covers, the unit frame what the covering panel does.
    const Rect backgroundHole = skin_.HasUnitFrame() ? unitFrame : Rect{};
    if (!skin_.DrawBackgroundAtOwnSize(image, backgroundHole)) {
        quickBackground_.Draw(skin_.Background(), image, Rect{0, 0, w, h}, backgroundHole);
    }
    // A lone quick frame (the window just shown) stretches the title band,
    // the unit header and the unit frame straight from their embedded
    // copies: decoded ones pay off only from the next paint of a drag on.
    const Rect titleBand{0, 0, w, titleHeight_};
    if (quickFrameDrawn_ || !skin_.DrawTitleBandQuick(image, titleBand))
        quickTitleBand_.Draw(skin_.TitleBand(), image, titleBand, Rect{});
    const Rect unitHeader =
        Rect::FromSize(unitFrame.left, kHeaderTop, unitFrame.Width(), sideHeader_.height);
    if (quickFrameDrawn_ || !skin_.DrawUnitHeaderQuick(image, unitHeader))
        quickUnitHeader_.Draw(skin_.UnitHeader(), image, unitHeader, Rect{});
    if (quickFrameDrawn_ || !skin_.DrawUnitFrameQuick(image, unitFrame, hole))
        quickUnitFrame_.Draw(skin_.UnitFrame(), image, unitFrame, hole);
    quickFrameDrawn_ = true;
    Canvas canvas(image, &paintCache_);
    DrawFrameDetails(canvas, w);
}

void FrameComposer::DrawFrameDetails(Canvas& canvas, int w) {
    const int sw = sideHeader_.width;
    canvas.DrawAlpha(skin_.Logo(), Rect::FromSize(logoX_, kLogoTop, kLogoWidth, titleHeight_ - 5));
    canvas.SetFont(look::kCaptionFont);
    canvas.TextOut(kCaptionPos.x, kCaptionPos.y, captionText_, look::kCaptionText);
    DrawBackupStatus(canvas, w);
    canvas.Copy(skin_.SideHeader(), kMargin, kHeaderTop);
    // The backup line may have left another font selected.
    canvas.SetFont(look::kCaptionFont);
    canvas.TextOut(sw / 2 - 40, kHeaderTextTop, roomsHeaderText_, look::kTextNormal);
    const int settingsLeft = w - sw - kMargin;
    canvas.Copy(skin_.SideHeader(), settingsLeft, kHeaderTop);
    canvas.TextOut(settingsLeft + sw / 2 - 40, kHeaderTextTop, settingsHeaderText_,
                   look::kTextNormal);
    const int unitLeft = sw + kMapGap;
    const int unitWidth = w - 2 * sw - 40;
    canvas.TextOut(unitLeft + unitWidth / 2 - 65, kHeaderTextTop, unitsHeaderText_,
                   look::kTextNormal);
}

void FrameComposer::DrawSettingsRoom(Canvas& canvas, int settingsLeft) {
    // Which room the pages configure, in the colour of its selected row.
    const CHost* room = owner_.CurrentHost();
    if (room == nullptr) return;
    canvas.SetFont(look::kCaptionFont);
    const Size caption = canvas.TextExtent(settingsHeaderText_);
    const int left = settingsLeft + sideHeader_.width / 2 - 40 + caption.width + kRoomNameGap;
    const int right = settingsLeft + sideHeader_.width - kRoomNameRightInset;
    canvas.SetFont(look::kEditFont);
    const std::string name = ShortenToWidth(canvas, room->name, right - left);
    const int top = kHeaderTextTop + (caption.height - canvas.TextExtent(name).height) / 2;
    canvas.TextOut(left, top, name, look::kTextSelected);
}

void FrameComposer::DrawBackupStatus(Canvas& canvas, int bandWidth) {
    const BackupQueue::StatusLine& status = owner_.Backups().Status();
    if (status.text.empty()) return;
    canvas.SetFont(look::kCaptionFont);
    const int captionRight = kCaptionPos.x + canvas.TextExtent(captionText_).width;
    const int left = std::max(captionRight, logoX_ + kLogoWidth) + kBackupStatusGap;
    const int right = bandWidth - kBackupStatusRightGap;
    canvas.SetFont(look::kEditFont);
    // The full line, else its short form, else nothing: a cut-off file name
    // would name another file.
    for (const std::string* utf8 : {&status.text, &status.shortText}) {
        const std::string text = gbk::FromUtf8(*utf8);
        const Size extent = canvas.TextExtent(text);
        if (right - extent.width < left) continue;
        canvas.TextOut(right - extent.width, (titleHeight_ - extent.height) / 2, text,
                       status.colour);
        break;
    }
    canvas.SetFont(look::kCaptionFont);
}

Rect FrameComposer::CoveredRect() const {
    const Rect local = owner_.PanelAt(CVARNADlg::kUnitMapSlot)->OpaqueRect();
    const Rect r = owner_.PanelRectAt(CVARNADlg::kUnitMapSlot);
    if (local.IsEmpty()) return Rect{};
    return local.Offset(r.left, r.top);
}

void FrameComposer::RebuildFrame(QSize size, const Rect& hole) {
    QImage layer = AllocateImage(size, QImage::Format_ARGB32_Premultiplied);
    framePartsQuality_ = frameQuality_;
    // The kept frame holds the headers' texts: a switch of language redraws it.
    frameLanguage_ = tr::Generation();
    ComposeFrame(layer);
    skin_.ReleaseBackground();
    frameSize_ = size;
    frameHole_ = hole;
    frameParts_.clear();
    if (hole.IsEmpty()) {
        frameParts_.push_back({Rect{0, 0, size.width(), size.height()}, layer});
        return;
    }
    const int w = size.width();
    const int h = size.height();
    const Rect around[] = {
        {0, 0, w, hole.top},
        {0, hole.top, hole.left, hole.bottom},
        {hole.right, hole.top, w, hole.bottom},
        {0, hole.bottom, w, h},
    };
    for (const Rect& part : around) {
        if (part.IsEmpty()) continue;
        frameParts_.push_back(
            {part, layer.copy(QRect(part.left, part.top, part.Width(), part.Height()))});
    }
}

void FrameComposer::Compose(QImage& image) {
    const Rect hole = CoveredRect();
    if (frameQuality_ == StretchQuality::Fast) {
        ComposeQuickFrame(image, hole);
    } else if (frameSize_ != image.size() || frameHole_ != hole ||
               framePartsQuality_ != frameQuality_ || frameLanguage_ != tr::Generation()) {
        RebuildFrame(image.size(), hole);
    }
    Canvas canvas(image, &paintCache_);
    if (frameQuality_ != StretchQuality::Fast) {
        for (const FramePart& part : frameParts_)
            canvas.Copy(part.picture, part.at.left, part.at.top);
    }
    // Over the kept frame, not into it: the current room changes more often.
    DrawSettingsRoom(canvas, image.width() - sideHeader_.width - kMargin);
    DrawPanels(canvas);
    // What is kept for the next paint is rebuilt in a few milliseconds; a
    // window that has drawn nothing for a while gives it back.
    owner_.TimerReactor().StartTimer(this, kQuietTimer, kQuietMs,
                                     [this] { ReleaseKeptPictures(); });
}

void FrameComposer::DrawPanels(Canvas& canvas) {
    for (int slot = 0; slot <= CVARNADlg::kSettingsSlot; ++slot) {
        const Rect r = owner_.PanelRectAt(slot);
        owner_.PanelAt(slot)->Draw(canvas, Point{r.left, r.top});
    }
    // An open floating window lies over them all.
    if (owner_.OpenWindow() != FloatingWindow::None) {
        const int slot = owner_.CaptureOwner();
        const Rect r = owner_.PanelRectAt(slot);
        owner_.PanelAt(slot)->Draw(canvas, Point{r.left, r.top});
    }
}

void FrameComposer::ReleaseKeptPictures() {
    owner_.TimerReactor().StopTimer(this, kQuietTimer);
    frameParts_.clear();
    framePartsQuality_ = StretchQuality::Invalid;
    skin_.ReleaseFramePictures();
    owner_.UnitMap().ReleaseKeptPictures();
    // The smooth stretches leave large temporaries free in the allocator.
    ReturnFreeMemory();
}

}  // namespace varna
