/*
 * Draws two lines of version text: a constant prepared at initialisation and the current room's
 * version, fetched anew at each drawing.
 */
#include "CVersionPage.h"

#include "PageServices.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "widgets/Look.h"

namespace varna {

namespace {
constexpr std::string_view kFixedVersion = "Ver6.0";
constexpr int kTextLeftPx = 60;
constexpr int kSecondLinePx = 25;
}  // namespace

void CVersionPage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    fixedText_ = std::string(kFixedVersion);
}

int CVersionPage::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(look::kEditFont);
    canvas.TextOut(origin.x + kTextLeftPx, origin.y, fixedText_, look::kTextNormal);
    // No services yet or no room selected leaves the second line blank.
    if (const CHost* room = services_ ? services_->CurrentHost() : nullptr) {
        canvas.TextOut(origin.x + kTextLeftPx, origin.y + kSecondLinePx, room->state.version,
                       look::kTextNormal);
    }
    // The height stays the same with or without the second line.
    return kHeightPx;
}

}  // namespace varna
