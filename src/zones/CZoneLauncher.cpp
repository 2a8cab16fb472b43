/*
 * Shows a settings page with a single entry that opens the zone window. A press marks the entry
 * and, when there is a current host, makes the zone window the capture owner and opens it with the
 * address of selected_, through which that window clears the mark on its exit. Reset clears the
 * mark from this side and tells whether there was one.
 */
#include "zones/CZoneLauncher.h"

#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "settings/PageServices.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/Tr.h"
#include "zones/CAreaWnd.h"

namespace varna {

namespace {

constexpr FontSpec kEntryFont{FontFace::Hei, 11};
constexpr int kEntry = 0;  // the page's only entry

}  // namespace

CZoneLauncher::CZoneLauncher(CAreaWnd& zoneWindow) : zoneWindow_(zoneWindow) {}

void CZoneLauncher::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    caption_ = tr::TrText("CZoneLauncher", "区域配置");
}

int CZoneLauncher::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(kEntryFont);
    canvas.TextOut(origin.x + kEntryRect.left, origin.y + kEntryRect.top, caption_,
                   selected_ == kEntry ? look::kTextSelected : look::kTextNormal);
    return kPageSize.height;
}

bool CZoneLauncher::OnPress(unsigned /*flags*/, Point p) {
    // Once the entry is marked, a press anywhere counts as one on it.
    if (selected_ == kNoSelection && !kEntryRect.ContainsStrictly(p)) return false;
    if (services_ != nullptr && services_->CurrentHost() != nullptr) {
        // The window owns the mouse from now on, without a grab, until its exit.
        services_->Host().SetCaptureOwner(zoneWindow_.Slot());
        // The window keeps this address until it closes, so the launcher must live at least that
        // long.
        zoneWindow_.Open(&selected_);
    }
    selected_ = kEntry;
    return true;
}

PressResult CZoneLauncher::Press(unsigned flags, Point p) {
    return OnPress(flags, p) ? PressResult::OpensWindow : PressResult::ReleasesPointer;
}

bool CZoneLauncher::Reset() {
    const bool wasSelected = selected_ != kNoSelection;
    selected_ = kNoSelection;
    return wasSelected;
}

}  // namespace varna
