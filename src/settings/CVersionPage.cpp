/*
 * Paints two labelled lines, a constant version text above and the current room's version below.
 * The room's text is read afresh at each draw and never cached, so a repaint is enough to follow a
 * change of room or a new report.
 */
#include "CVersionPage.h"

#include "PageServices.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "widgets/Look.h"
#include "widgets/Tr.h"

namespace varna {

namespace {
constexpr std::string_view kFixedVersion = "Ver6.0";
constexpr int kTextLeftPx = 60;
constexpr int kSecondLinePx = 25;
// Labels say what each version is, in the band left of the texts.
constexpr int kLabelLeftPx = 10;
}  // namespace

void CVersionPage::Initialise(PageServices& services, const SkinSet& skin) {
    // The base class stores services_, which Draw needs to find the room.
    SettingsPage::Initialise(services, skin);
    fixedText_ = std::string(kFixedVersion);
    softwareLabel_ = tr::TrText("CVersionPage", "软件:");
    firmwareLabel_ = tr::TrText("CVersionPage", "固件:");
}

int CVersionPage::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(look::kEditFont);
    canvas.TextOut(origin.x + kLabelLeftPx, origin.y, softwareLabel_, look::kTextNormal);
    canvas.TextOut(origin.x + kTextLeftPx, origin.y, fixedText_, look::kTextNormal);
    // With no room, or before Initialise, the second line stays blank, label included; the
    // returned height does not change.
    if (const CHost* room = services_ ? services_->CurrentHost() : nullptr) {
        canvas.TextOut(origin.x + kLabelLeftPx, origin.y + kSecondLinePx, firmwareLabel_,
                       look::kTextNormal);
        canvas.TextOut(origin.x + kTextLeftPx, origin.y + kSecondLinePx, room->state.version,
                       look::kTextNormal);
    }
    return kHeightPx;
}

}  // namespace varna
