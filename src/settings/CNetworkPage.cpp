#include "CNetworkPage.h"

#include "PageServices.h"
#include "RoomOperations.h"
#include "dialogs/DialogHost.h"
#include "dialogs/DialogRoom.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Ids.h"
#include "protocol/Ipv4.h"
#include "protocol/TypedValues.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/Panel.h"
#include "widgets/PanelHost.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

namespace cmd = protocol::cmd;

constexpr FontSpec kPageFont{FontFace::Hei, 11};
constexpr int kLabelX = 10;
constexpr int kLabelDropPx = 4;
// Page points, one rectangle per Field value in the same order. edits_, labels_ and ItemOfField
// rely on that shared index, so a new field has to take the same position in all of them.
constexpr std::array<Rect, 4> kFieldRects = {{
    {85, 10, 230, 35},
    {85, 45, 230, 70},
    {85, 80, 230, 105},
    {85, 115, 230, 140},
}};
constexpr Rect kRestoreRect{85, 150, 230, 175};
constexpr Rect kModifyRect{10, 150, 70, 175};
constexpr std::string_view kFaceNormal = "res/button_background.bmp";
constexpr std::string_view kFacePressed = "res/button_background01.bmp";

// Warning lines (UTF-8, as the dialog host takes them).
constexpr std::string_view kAddressWrong = VARNA_TR_NOOP("CNetworkPage", "IP格式不正确");
constexpr std::string_view kAddressHint = VARNA_TR_NOOP("CNetworkPage", "请重新设置IP！");
constexpr std::string_view kMaskWrong = VARNA_TR_NOOP("CNetworkPage", "子掩码IP格式不正确");
constexpr std::string_view kMaskHint = VARNA_TR_NOOP("CNetworkPage", "请重新设置子掩码！");
constexpr std::string_view kGateWrong = VARNA_TR_NOOP("CNetworkPage", "网关IP格式不正确");
constexpr std::string_view kGateHint = VARNA_TR_NOOP("CNetworkPage", "请重新设置网关！");
constexpr std::string_view kMacWrong = VARNA_TR_NOOP("CNetworkPage", "MAC格式不正确,请以");
constexpr std::string_view kMacHint =
    VARNA_TR_NOOP("CNetworkPage", "xx.xx.xx.xx.xx.xx的格式设置MAC！");
constexpr std::string_view kTargetTaken = VARNA_TR_NOOP("CNetworkPage", "修改目的IP已存在");
constexpr std::string_view kDefaultTakenBefore = VARNA_TR_NOOP("CNetworkPage", "默认IP:");
constexpr std::string_view kDefaultTakenAfter = VARNA_TR_NOOP("CNetworkPage", "已存在");
constexpr std::string_view kDefaultTakenHint = VARNA_TR_NOOP("CNetworkPage", "请修改IP后再操作！");
constexpr std::string_view kResetLine = VARNA_TR_NOOP("CNetworkPage", "     将重置所有参数");
constexpr std::string_view kDefaultUnknown = VARNA_TR_NOOP("CNetworkPage", "尚未读到设备的默认IP");
constexpr std::string_view kDefaultUnknownHint =
    VARNA_TR_NOOP("CNetworkPage", "已重新查询，请稍后再操作！");

// Turns an index of edits_ into the Item that marks this field as active; i must be below 4, the
// size of the table.
CNetworkPage::Item ItemOfField(std::size_t i) {
    constexpr CNetworkPage::Item items[] = {
        CNetworkPage::Item::AddressField, CNetworkPage::Item::MaskField,
        CNetworkPage::Item::GatewayField, CNetworkPage::Item::MacField};
    return items[i];
}

bool IsDigit(unsigned code) {
    return code >= '0' && code <= '9';
}
bool IsHexLetter(unsigned code) {
    return (code >= 'a' && code <= 'f') || (code >= 'A' && code <= 'F');
}

}  // namespace

CNetworkPage::CNetworkPage() = default;
CNetworkPage::~CNetworkPage() = default;

void CNetworkPage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    for (CMyEdit& edit : edits_) edit.Create(services.Host());
    captionRestore_ = tr::TrText("CNetworkPage", "恢复所有参数");
    captionModify_ = tr::TrText("CNetworkPage", "修改");
    labels_ = {tr::TrText("CNetworkPage", "设备IP:"), tr::TrText("CNetworkPage", "子网掩码:"),
               tr::TrText("CNetworkPage", "设备网关:"), tr::TrText("CNetworkPage", "设备MAC:")};
    PlaceEdits();
}

Rect CNetworkPage::Layout(const Rect& area) {
    SettingsPage::Layout(area);
    PlaceEdits();
    return area_;
}

// area_ moves when the panel scrolls, so the edits are placed again with each layout: the mask
// field, 45 points down a page whose area starts at 200, sits at 245.
void CNetworkPage::PlaceEdits() {
    // The caret blinks and re-posted presses land on the window: the fields
    // need the panel's place there.
    const Rect panel = services_ != nullptr ? services_->ClientRect() : Rect{};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i].SetPanelRect(panel);
        edits_[i].Place(kFieldRects[i].Offset(area_.left, area_.top));
    }
}

int CNetworkPage::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(kPageFont);
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        canvas.TextOut(origin.x + kLabelX, origin.y + kFieldRects[i].top + kLabelDropPx, labels_[i],
                       look::kTextNormal);
        edits_[i].Draw(canvas, {origin.x - area_.left, origin.y - area_.top});
    }
    // Both captions stay grey; only the face shows the press.
    canvas.SetFont(kPageFont);
    const auto button = [&](const Rect& r, const std::string& caption, bool pressed) {
        const Rect at = r.Offset(origin.x, origin.y);
        if (skin_ != nullptr) canvas.Stretch(skin_->Get(pressed ? kFacePressed : kFaceNormal), at);
        DrawCentredText(canvas, at, caption, look::kTextNormal);
    };
    button(kRestoreRect, captionRestore_, active_ == Item::Restore);
    button(kModifyRect, captionModify_, active_ == Item::Modify);
    return kHeightPx;
}

// Gives the edit being typed in, or null when a button or nothing is active. Callers subtract
// edits_.data() from the result to get the field's index.
CMyEdit* CNetworkPage::ActiveEdit() {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (active_ == ItemOfField(i)) return &edits_[i];
    }
    return nullptr;
}

// The result says whether the page wants to keep the pointer; the panel takes or gives back the
// mouse accordingly.
bool CNetworkPage::OnPress(unsigned flags, Point p) {
    if (CMyEdit* edit = ActiveEdit()) {
        const Rect& r = kFieldRects[static_cast<std::size_t>(edit - edits_.data())];
        // Outside the field the edit ends its focus and re-posts the press.
        if (!r.ContainsStrictly(p)) active_ = Item::None;
        // With the address field active, a press at 90,50 lies in the mask field but still goes to
        // the address edit, as 5,40. The result is then false, so the pointer is free when the
        // re-posted press arrives.
        edit->Click(flags, {p.x - r.left, p.y - r.top});
        return active_ != Item::None;
    }
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (!kFieldRects[i].ContainsStrictly(p)) continue;
        active_ = ItemOfField(i);
        edits_[i].Click(flags, {p.x - kFieldRects[i].left, p.y - kFieldRects[i].top});
        return true;
    }
    if (kRestoreRect.ContainsStrictly(p)) {
        active_ = Item::Restore;
    } else if (kModifyRect.ContainsStrictly(p)) {
        active_ = Item::Modify;
    }
    return active_ != Item::None;
}

// The release point is ignored, so a button runs even if the pointer has left it since the press.
// The result is false while a field is edited: the page must keep the pointer then, because the
// panel sends characters to the page that holds it.
bool CNetworkPage::OnRelease(unsigned /*flags*/, Point /*p*/) {
    const Item released = active_;
    if (released == Item::Restore || released == Item::Modify) {
        // Cleared first: the dialogs run modally from here.
        active_ = Item::None;
        if (released == Item::Restore) {
            Restore();
        } else {
            Modify();
        }
    }
    return ActiveEdit() == nullptr;
}

// The length is taken before the new character goes in, so the address fields stop at 15
// characters and the MAC field at 17. The order of characters is not checked: "1..2" can be typed
// and is left for Modify to judge.
bool CNetworkPage::AcceptsChar(Field field, unsigned code) const {
    const std::size_t length = edits_[static_cast<std::size_t>(field)].Text().size();
    if (field == Field::Mac) {
        return (IsDigit(code) || IsHexLetter(code) || code == '.') && length < kMacChars;
    }
    return (IsDigit(code) || code == '.') && length < kAddressChars;
}

void CNetworkPage::OnChar(unsigned code) {
    CMyEdit* edit = ActiveEdit();
    if (edit == nullptr) return;
    const auto field = static_cast<Field>(edit - edits_.data());
    // Caret and backspace codes bypass AcceptsChar; otherwise a full field could not be corrected.
    if (code == kCharLeft || code == kCharRight || code == kCharBackspace ||
        AcceptsChar(field, code)) {
        edit->OnChar(code);
    }
}

// The room is kept as a plain pointer that Modify and Restore use later, so the page has to be
// bound anew, or to null, before that room goes away.
void CNetworkPage::BindRoom(CHost* room) {
    room_ = room;
    if (room == nullptr) {
        for (CMyEdit& edit : edits_) edit.SetText("");
        return;
    }
    Edit(Field::Address).SetText(protocol::FormatIpv4(room->ip));
    Edit(Field::Mask).SetText(protocol::FormatIpv4(room->state.mask));
    Edit(Field::Gateway).SetText(protocol::FormatIpv4(room->state.gate));
    Edit(Field::Mac).SetText(room->state.mac);
}

void CNetworkPage::Warn(std::string_view first, std::string_view second) {
    if (services_ == nullptr) return;
    DialogHost* dialogs = services_->DialogsFreeingPointer();
    if (dialogs == nullptr) return;
    if (room_ != nullptr) {
        dialogs->ShowRoomWarning(DialogRoomOf(*room_), first, second);
    } else {
        dialogs->ShowWarning(first, second);
    }
}

void CNetworkPage::Modify() {
    if (room_ == nullptr) return;
    protocol::Ipv4 address = 0;
    protocol::Ipv4 mask = 0;
    protocol::Ipv4 gate = 0;
    if (!protocol::ReadAddressText(Text(Field::Address), address)) {
        Warn(kAddressWrong, kAddressHint);
        return;
    }
    if (!protocol::ReadAddressText(Text(Field::Mask), mask)) {
        Warn(kMaskWrong, kMaskHint);
        return;
    }
    if (!protocol::ReadAddressText(Text(Field::Gateway), gate)) {
        Warn(kGateWrong, kGateHint);
        return;
    }
    const std::string mac = Text(Field::Mac);
    if (!protocol::IsMacText(mac)) {
        Warn(kMacWrong, kMacHint);
        return;
    }
    const std::string maskText = protocol::FormatIpv4(mask);
    const std::string gateText = protocol::FormatIpv4(gate);
    if (address == room_->ip) {
        room_->state.mask = mask;
        room_->state.gate = gate;
        room_->state.mac = mac;
        room_->Send(cmd::SetNetwork(maskText, gateText, mac));
        return;
    }
    const std::string oldAddress = protocol::FormatIpv4(room_->ip);
    const std::string newAddress = protocol::FormatIpv4(address);
    if (rooms_ == nullptr || !rooms_->RoomListed(oldAddress)) return;
    // A repeated click while the first one's backup runs: that move is coming.
    if (rooms_->DestructivePending(*room_, DestructiveAction::AddressChange)) return;
    if (rooms_->RoomListed(newAddress)) {
        Warn(kTargetTaken, kAddressHint);
        active_ = Item::None;
        return;
    }
    CHost& room = *room_;
    rooms_->BeforeDestructiveWrite(
        room, DestructiveAction::AddressChange,
        [this, &room, address, mask, gate, mac, maskText, gateText, oldAddress, newAddress] {
            room.state.mask = mask;
            room.state.gate = gate;
            room.state.mac = mac;
            room.ip = address;
            // Still to the old address: the link moves only below.
            room.Send(cmd::SetNetwork(maskText, gateText, mac, newAddress));
            MoveRoom(room, oldAddress, newAddress);
        });
}

void CNetworkPage::Restore() {
    if (room_ == nullptr) return;
    // The default address comes from the central unit: text that is no
    // address would send the link to 255.255.255.255. The operator hears
    // why nothing happens, and the unit is asked again for the next try.
    protocol::Ipv4 defaultIp = 0;
    if (!protocol::ParseLeadingDecimalIpv4(room_->state.defaultIp, defaultIp)) {
        room_->Send(cmd::GetDefIp());
        Warn(kDefaultUnknown, kDefaultUnknownHint);
        return;
    }
    // A repeated click while the first one's backup runs opens no second
    // password window: that restore is coming.
    if (rooms_ != nullptr &&
        rooms_->DestructivePending(*room_, DestructiveAction::NetworkRestore)) {
        return;
    }
    const std::string defaultAddress = protocol::FormatIpv4(defaultIp);
    const std::string oldAddress = protocol::FormatIpv4(room_->ip);
    if (rooms_ != nullptr && defaultIp != room_->ip && rooms_->RoomListed(defaultAddress)) {
        Warn(std::string(kDefaultTakenBefore) + room_->state.defaultIp +
                 std::string(kDefaultTakenAfter),
             kDefaultTakenHint);
        return;
    }
    DialogHost* dialogs = services_->DialogsFreeingPointer();
    if (dialogs == nullptr ||
        dialogs->AskRoomPassword(DialogRoomOf(*room_), kResetLine) != DialogResult::Ok) {
        return;
    }
    if (rooms_ == nullptr || !rooms_->RoomListed(oldAddress)) return;
    CHost& room = *room_;
    rooms_->BeforeDestructiveWrite(room, DestructiveAction::NetworkRestore,
                                   [this, &room, defaultIp, defaultAddress, oldAddress] {
                                       room.Send(cmd::NetDefault());
                                       if (room_ == &room)
                                           Edit(Field::Address).SetText(defaultAddress);
                                       room.ip = defaultIp;
                                       MoveRoom(room, oldAddress, defaultAddress);
                                   });
}

void CNetworkPage::MoveRoom(CHost& room, const std::string& oldAddress,
                            const std::string& newAddress) {
    // Both callers have made sure that rooms_ is set. When Restore finds the room already at its
    // default address, the key stays, but the link is still closed and opened again.
    if (oldAddress != newAddress) rooms_->RekeyRoom(oldAddress, newAddress);
    room.Disconnect();
    room.Connect();
    if (services_ != nullptr) services_->RedrawPanel();
}

std::string CNetworkPage::OpenRequest() const {
    return cmd::GetDefIp();
}

PressResult CNetworkPage::Press(unsigned flags, Point p) {
    return OnPress(flags, p) ? PressResult::HoldsPointer : PressResult::ReleasesPointer;
}

}  // namespace varna
