#include "CMaintenancePage.h"

#include "PageServices.h"
#include "RoomOperations.h"
#include "dialogs/DialogHost.h"
#include "dialogs/DialogRoom.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

constexpr FontSpec kPageFont{FontFace::Hei, 11};
constexpr std::string_view kDefaultTakenBefore = VARNA_TR_NOOP("CMaintenancePage", "默认IP:");
constexpr std::string_view kDefaultTakenAfter = VARNA_TR_NOOP("CMaintenancePage", "已存在");
constexpr std::string_view kDefaultTakenHint =
    VARNA_TR_NOOP("CMaintenancePage", "请修改IP后再操作！");
constexpr std::string_view kResetLine = VARNA_TR_NOOP("CMaintenancePage", "     将重置所有参数");

}  // namespace

CMaintenancePage::CMaintenancePage() = default;
CMaintenancePage::~CMaintenancePage() = default;

void CMaintenancePage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    caption_ = tr::TrText("CMaintenancePage", "恢复出厂设置");
}

int CMaintenancePage::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(kPageFont);
    canvas.TextOut(origin.x + kResetRect.left, origin.y + kResetRect.top, caption_,
                   pressed_ ? look::kTextSelected : look::kTextNormal);
    return kHeightPx;
}

bool CMaintenancePage::OnPress(unsigned /*flags*/, Point p) {
    if (!kResetRect.ContainsStrictly(p)) return false;
    pressed_ = true;
    return true;
}

bool CMaintenancePage::OnRelease(unsigned /*flags*/, Point /*p*/) {
    if (!pressed_) return true;
    // Cleared first, so the item is grey again behind the password window.
    pressed_ = false;
    if (services_ != nullptr) services_->RedrawPanel();
    FactoryReset();
    return true;
}

void CMaintenancePage::FactoryReset() {
    CHost* room = services_ != nullptr ? services_->CurrentHost() : nullptr;
    if (room == nullptr) return;
    // A repeated click while the first one's backup runs: that reset is coming.
    if (rooms_ != nullptr && rooms_->DestructivePending(*room, DestructiveAction::FactoryReset)) {
        return;
    }
    // The unit comes back at its default address: refused while another
    // room of the list has it.
    DialogHost* dialogs = services_->DialogsFreeingPointer();
    const std::string& defaultIp = room->state.defaultIp;
    protocol::Ipv4 address = 0;
    const bool known = protocol::ParseLeadingDecimalIpv4(defaultIp, address);
    if (known && address != room->ip && rooms_ != nullptr &&
        rooms_->RoomListed(protocol::FormatIpv4(address))) {
        if (dialogs != nullptr) {
            dialogs->ShowRoomWarning(
                DialogRoomOf(*room),
                std::string(kDefaultTakenBefore) + defaultIp + std::string(kDefaultTakenAfter),
                kDefaultTakenHint);
        }
        return;
    }
    if (dialogs == nullptr ||
        dialogs->AskRoomPassword(DialogRoomOf(*room), kResetLine) != DialogResult::Ok) {
        return;
    }
    const auto reset = [this, room] {
        room->Send(protocol::cmd::FactoryReset());
        // Every record goes through HostViews::UnitDestroyed on its way out and
        // leaves the open channel slots; nothing may keep pointing at it.
        room->units.Clear();
        if (rooms_ != nullptr) rooms_->RoomUnitsCleared(*room);
        services_->Host().InvalidateAll();
    };
    if (rooms_ == nullptr) {
        reset();
        return;
    }
    rooms_->BeforeDestructiveWrite(*room, DestructiveAction::FactoryReset, reset);
}

std::string CMaintenancePage::OpenRequest() const {
    return protocol::cmd::GetDefIp();
}

PressResult CMaintenancePage::Press(unsigned flags, Point p) {
    return OnPress(flags, p) ? PressResult::HoldsPointer : PressResult::Ignored;
}

}  // namespace varna
