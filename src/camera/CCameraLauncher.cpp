/*
 * Draws two entries and turns a press on one into an open camera window. The window gets the
 * address of the selection and later writes 0, 1 or -1 through it, so the highlight can change
 * without a call to this class.
 */
#include "camera/CCameraLauncher.h"

#include "camera/CCameraWnd.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "settings/PageServices.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"

namespace varna {

namespace {

constexpr FontSpec kEntryFont{FontFace::Hei, 11};
// Relative to the page origin. One index links rectangle, mode and text, and is also the value of
// selected_.
constexpr Rect kEntryRects[] = {{60, 10, 200, 35}, {60, 45, 200, 70}};
constexpr CameraMode kEntryModes[] = {CameraMode::Configuration, CameraMode::Preset};

}  // namespace

CCameraLauncher::CCameraLauncher(CCameraWnd& window)
    : window_(window), entries_{gbk::FromUtf8("摄像头配置"), gbk::FromUtf8("预置位配置")} {}

int CCameraLauncher::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(kEntryFont);
    for (int i = 0; i < 2; ++i) {
        canvas.TextOut(origin.x + kEntryRects[i].left, origin.y + kEntryRects[i].top, entries_[i],
                       i == selected_ ? look::kTextSelected : look::kTextNormal);
    }
    return kHeight;
}

bool CCameraLauncher::OnPress(unsigned /*flags*/, Point p) {
    int hit = kNone;
    for (int i = 0; i < 2; ++i) {
        if (kEntryRects[i].ContainsStrictly(p)) hit = i;
    }
    if (hit == kNone) return false;
    if (services_ != nullptr && services_->CurrentHost() != nullptr) {
        window_.SetLauncherSelection(&selected_);
        // Must come before Open, which branches on the mode.
        window_.SetMode(kEntryModes[hit]);
        services_->Host().SetCaptureOwner(window_.Slot());
        window_.Open();
    }
    // Marked even when no room is current and nothing opened.
    selected_ = hit;
    return true;
}

bool CCameraLauncher::Reset() {
    const bool wasSelected = selected_ != kNone;
    selected_ = kNone;
    return wasSelected;
}

}  // namespace varna
