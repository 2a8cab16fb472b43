#include "rooms/CRoomAddBar.h"

#include "dialogs/DialogHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"
#include "rooms/AddressWords.h"
#include "rooms/CRoomList.h"
#include "skin/SkinSet.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/TextButton.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

// The bar's own button faces (not the dialogs' ones under res/BMP).
constexpr std::string_view kFace = "res/button_background.bmp";
constexpr std::string_view kFacePressed = "res/button_background01.bmp";
constexpr std::string_view kUnusableCaption = VARNA_TR_NOOP("CRoomAddBar", "地址不可用");

}  // namespace

CRoomAddBar::CRoomAddBar(CRoomList& rooms) : rooms_(rooms) {}

void CRoomAddBar::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    caption_ = tr::TrText("CRoomAddBar", "添 加");
}

void CRoomAddBar::Repaint() {
    if (host_ != nullptr) host_->RedrawPanel(slot_);
}

Rect CRoomAddBar::Layout(const Rect& proposed) {
    rect_ = proposed;
    rect_.bottom = rect_.top + kHeightPx;
    // Panel-local: with heights of 120 and 30 the button covers y from 90 to 120. Draw adds the
    // panel's origin.
    buttonRect_ = {0, kHeightPx - kButtonHeightPx, rect_.Width(), kHeightPx};
    return rect_;
}

void CRoomAddBar::Draw(Canvas& canvas, Point origin) {
    if (skin_ == nullptr) return;
    canvas.SetFont(look::kAddBarFont);
    DrawTextButton(canvas, skin_->Get(kFace), skin_->Get(kFacePressed),
                   buttonRect_.Offset(origin.x, origin.y), caption_,
                   pressed_ ? ButtonLook::Pressed : ButtonLook::Normal);
}

void CRoomAddBar::OnLButtonDown(unsigned /*flags*/, Point p) {
    if (!buttonRect_.ContainsStrictly(p)) return;
    pressed_ = true;
    Repaint();
    if (host_ != nullptr) host_->TakeMouse(slot_);
    pressedItem_ = PressedItem::AddButton;
}

void CRoomAddBar::OnLButtonUp(unsigned /*flags*/, Point /*p*/) {
    // A release acts only if the press began on the button; its position plays no part.
    if (pressedItem_ != PressedItem::AddButton) return;
    pressed_ = false;
    pressedItem_ = PressedItem::None;
    // The pointer grab goes before the modal window opens, or the window
    // would never see the mouse.
    if (host_ != nullptr) host_->GiveBackMouse(slot_);
    AddFromWindow();
    Repaint();
}

void CRoomAddBar::AddFromWindow() {
    if (dialogs_ == nullptr) return;
    AddDeviceAnswer answer;
    if (dialogs_->OpenAddDevice(answer) != DialogResult::Ok) return;
    const std::string name =
        answer.gbkName.empty() ? VARNA_TR("CRoomAddBar", "未命名") : answer.gbkName;
    protocol::Ipv4 address = 0;
    // The window accepts only a checked, canonical address.
    if (!protocol::ParseIpv4(answer.ipText, address)) return;
    // The window refuses these too; whatever opened it, such a room would
    // send every poll to a group or a whole network.
    if (const auto fault = protocol::DeviceAddressFault(address, 0);
        fault != protocol::AddressFault::None) {
        dialogs_->ShowMessage(answer.ipText + " 是" + DeviceAddressFaultText(fault) +
                                  "，不是设备可用的地址；房间没有添加。",
                              kUnusableCaption);
        return;
    }
    rooms_.AddRoom(name, address, 0);
}

}  // namespace varna
