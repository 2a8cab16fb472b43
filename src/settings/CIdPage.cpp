#include "CIdPage.h"

#include "PageServices.h"
#include "RoomOperations.h"
#include "dialogs/DialogHost.h"
#include "dialogs/DialogRoom.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/TypedValues.h"
#include "skin/SkinSet.h"
#include "widgets/Look.h"
#include "widgets/Panel.h"
#include "widgets/PanelHost.h"
#include "widgets/TextButton.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

namespace cmd = protocol::cmd;

constexpr FontSpec kPageFont{FontFace::Hei, 11};
constexpr Rgb kPanelFill{30, 30, 30};
constexpr int kCornerRadiusPx = 5;
constexpr Rect kUpperPanel{10, 0, 230, 80};
constexpr Rect kLowerPanel{10, 90, 230, 315};
constexpr Point kSwitchAt{160, 10};
// Used before the pictures are there (and in tests without a skin).
constexpr Size kSwitchSize{58, 30};
constexpr std::array<Rect, 5> kFieldRects = {{
    {160, 45, 220, 70},
    {160, 130, 220, 155},
    {160, 165, 220, 190},
    {160, 200, 220, 225},
    {160, 235, 220, 260},
}};
constexpr Rect kOkRect{70, 280, 140, 305};
constexpr int kLabelX = 40;
// Label tops: manual ID writing, start ID, force-write, ports 1 to 4.
constexpr std::array<int, 7> kLabelY = {14, 49, 99, 134, 169, 204, 239};
constexpr std::array<std::string_view, 5> kDefaultIds = {"10001", "10001", "10002", "10003",
                                                         "10004"};
// How the warnings name the fields (UTF-8), in the order of Field.
constexpr std::array<std::string_view, 5> kFieldNames = {"起始ID", "端口1的ID", "端口2的ID",
                                                         "端口3的ID", "端口4的ID"};
constexpr std::string_view kSwitchOn = "res/PNG/ON.png";
constexpr std::string_view kSwitchOff = "res/PNG/Off.png";

// A table and not a cast, because Item has two values ahead of the fields: index 0 is StartField,
// index 4 is Port4Field. The index is not checked and must be below 5.
CIdPage::Item ItemOfField(std::size_t i) {
    constexpr CIdPage::Item items[] = {CIdPage::Item::StartField, CIdPage::Item::Port1Field,
                                       CIdPage::Item::Port2Field, CIdPage::Item::Port3Field,
                                       CIdPage::Item::Port4Field};
    return items[i];
}

}  // namespace

CIdPage::CIdPage() = default;
CIdPage::~CIdPage() = default;

void CIdPage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i].Create(services.Host());
        edits_[i].SetText(kDefaultIds[i]);
    }
    labels_ = {tr::TrText("CIdPage", "编辑ID:"),     tr::TrText("CIdPage", "起始ID:"),
               tr::TrText("CIdPage", "强制写入ID:"), tr::TrText("CIdPage", "端口1:"),
               tr::TrText("CIdPage", "端口2:"),      tr::TrText("CIdPage", "端口3:"),
               tr::TrText("CIdPage", "端口4:")};
    captionOk_ = tr::TrText("CIdPage", "确定");
    PlaceEdits();
}

Rect CIdPage::Layout(const Rect& area) {
    SettingsPage::Layout(area);
    PlaceEdits();
    return area_;
}

// Moves the page-local field rectangles to panel places. With area_ starting at (20, 100), the
// start ID field {160, 45, 220, 70} goes to {180, 145, 240, 170}.
void CIdPage::PlaceEdits() {
    // The caret blinks and re-posted presses land on the window: the fields
    // need the panel's place there.
    const Rect panel = services_ != nullptr ? services_->ClientRect() : Rect{};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i].SetPanelRect(panel);
        edits_[i].Place(kFieldRects[i].Offset(area_.left, area_.top));
    }
}

// The switch takes the size of its "on" picture in both states, so the pressable area does not
// change when the switch does. Without a picture it is {160, 10, 218, 40}.
Rect CIdPage::SwitchRect() const {
    Size size = kSwitchSize;
    if (skin_ != nullptr && !skin_->Get(kSwitchOn).isNull()) {
        size = {skin_->Get(kSwitchOn).width(), skin_->Get(kSwitchOn).height()};
    }
    return Rect::FromSize(kSwitchAt.x, kSwitchAt.y, size.width, size.height);
}

int CIdPage::Draw(Canvas& canvas, Point origin) {
    canvas.SetNullPen();
    canvas.SetBrush(kPanelFill);
    canvas.RoundRect(kUpperPanel.Offset(origin.x, origin.y), 2 * kCornerRadiusPx,
                     2 * kCornerRadiusPx);
    canvas.RoundRect(kLowerPanel.Offset(origin.x, origin.y), 2 * kCornerRadiusPx,
                     2 * kCornerRadiusPx);
    canvas.SetFont(kPageFont);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        canvas.TextOut(origin.x + kLabelX, origin.y + kLabelY[i], labels_[i], look::kTextNormal);
    }
    // Without a current room the switch is drawn off.
    const CHost* room = services_ != nullptr ? services_->CurrentHost() : nullptr;
    const bool on = room != nullptr && room->state.manualIdMode;
    if (skin_ != nullptr) {
        const Rect at = SwitchRect().Offset(origin.x, origin.y);
        canvas.DrawAlpha(skin_->Get(on ? kSwitchOn : kSwitchOff), at.left, at.top);
    }
    // The edits already contain the area's offset, so it is taken off the origin here. With origin
    // (300, 200) and area_ at (20, 100) they get (280, 100), and the start ID field placed at
    // (180, 145) lands at (460, 245), which is origin plus its page-local corner.
    for (CMyEdit& edit : edits_) edit.Draw(canvas, {origin.x - area_.left, origin.y - area_.top});
    if (skin_ != nullptr) {
        canvas.SetFont(kPageFont);
        DrawTextButton(canvas, *skin_, kOkRect.Offset(origin.x, origin.y), captionOk_,
                       active_ == Item::Ok ? ButtonLook::Pressed : ButtonLook::Normal);
    }
    return kHeightPx;
}

// Null when nothing or OK is active. The result points into edits_, which lets OnPress recover the
// index by subtraction.
CMyEdit* CIdPage::ActiveEdit() {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (active_ == ItemOfField(i)) return &edits_[i];
    }
    return nullptr;
}

void CIdPage::Repaint() {
    if (services_ != nullptr) services_->RedrawPanel();
}

// The result says whether the page keeps the pointer. An active field gets the press before the
// switch, the other fields and OK are looked at; those react only when the press comes round
// again.
bool CIdPage::OnPress(unsigned flags, Point p) {
    if (CMyEdit* edit = ActiveEdit()) {
        const Rect& r = kFieldRects[static_cast<std::size_t>(edit - edits_.data())];
        // Outside the field the edit ends its focus and re-posts the press.
        if (!r.ContainsStrictly(p)) active_ = Item::None;
        // active_ is cleared before this call so that the page is already idle when the press
        // returns. Outside the field the point can be negative: (150, 40) against the start ID
        // field becomes (-10, -5).
        edit->Click(flags, {p.x - r.left, p.y - r.top});
        return active_ != Item::None;
    }
    if (SwitchRect().ContainsStrictly(p)) {
        ToggleManualId();
        return false;
    }
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (!kFieldRects[i].ContainsStrictly(p)) continue;
        active_ = ItemOfField(i);
        edits_[i].Click(flags, {p.x - kFieldRects[i].left, p.y - kFieldRects[i].top});
        return true;
    }
    if (kOkRect.ContainsStrictly(p)) {
        // The whole action happens on the press; the pressed look shows
        // while the password window is up.
        active_ = Item::Ok;
        Repaint();
        ForceWrite();
        // Cleared however ForceWrite ended, a cancelled password included, so OK does not stay
        // pressed and the pointer is not kept.
        active_ = Item::None;
    }
    return active_ != Item::None;
}

bool CIdPage::OnRelease(unsigned /*flags*/, Point /*p*/) {
    if (active_ == Item::Ok) active_ = Item::None;
    return ActiveEdit() == nullptr;
}

void CIdPage::OnChar(unsigned code) {
    CMyEdit* edit = ActiveEdit();
    if (edit == nullptr) return;
    const bool digit = code >= '0' && code <= '9';
    // The length is tested before the digit goes in: "10001" holds five characters and takes one
    // more, then six characters refuse a seventh. The editing keys pass at any length, so a full
    // field can still be corrected.
    if (code == kCharLeft || code == kCharRight || code == kCharBackspace ||
        (digit && edit->Text().size() <= kDigitsBeforeLast)) {
        edit->OnChar(code);
    }
}

bool CIdPage::CheckField(Field field) {
    int id = 0;
    if (protocol::ReadUnitIdText(Text(field), id)) return true;
    DialogHost* dialogs = services_ != nullptr ? services_->DialogsFreeingPointer() : nullptr;
    if (dialogs == nullptr) return false;
    const std::string name(kFieldNames[static_cast<std::size_t>(field)]);
    if (Text(field).empty()) {
        dialogs->ShowWarning(name + "为空", "请输入ID号！");
    } else {
        dialogs->ShowWarning(name + "不符合ID范围[1X001~1X254]", "其中X取值为0至4");
    }
    return false;
}

void CIdPage::ToggleManualId() {
    CHost* room = services_ != nullptr ? services_->CurrentHost() : nullptr;
    if (room == nullptr) return;
    // The start ID goes out either way; a bad one leaves nothing.
    if (!CheckField(Field::StartId)) return;
    const std::string& startId = Text(Field::StartId);
    // Leaving needs no password; the switch follows the unit's report.
    if (room->state.manualIdMode) {
        room->Send(cmd::ManualId(cmd::OnOff::Off, startId));
        return;
    }
    DialogHost* dialogs = services_->DialogsFreeingPointer();
    if (dialogs == nullptr || dialogs->AskRoomPassword(DialogRoomOf(*room), "") != DialogResult::Ok)
        return;
    room->Send(cmd::ManualId(cmd::OnOff::On, startId));
}

void CIdPage::ForceWrite() {
    CHost* room = services_ != nullptr ? services_->CurrentHost() : nullptr;
    if (room == nullptr) return;
    // A repeated click while the first one's backup runs: those IDs are coming.
    if (rooms_ != nullptr && rooms_->DestructivePending(*room, DestructiveAction::ForceWriteIds)) {
        return;
    }
    // Every ID is checked before the password window: the operator fixes
    // the field, not the password.
    for (Field field : {Field::Port1, Field::Port2, Field::Port3, Field::Port4}) {
        if (!CheckField(field)) return;
    }
    if (room->state.manualIdMode && !CheckField(Field::StartId)) return;
    // The unit leaves manual ID writing first, whatever the password window says.
    if (room->state.manualIdMode) room->Send(cmd::ManualId(cmd::OnOff::Off, Text(Field::StartId)));
    DialogHost* dialogs = services_->DialogsFreeingPointer();
    if (dialogs == nullptr || dialogs->AskRoomPassword(DialogRoomOf(*room), "") != DialogResult::Ok)
        return;
    const auto write = [room, ids = cmd::WriteIds(Text(Field::Port1), Text(Field::Port2),
                                                  Text(Field::Port3), Text(Field::Port4))] {
        room->Send(ids);
    };
    if (rooms_ == nullptr) {
        write();
        return;
    }
    rooms_->BeforeDestructiveWrite(*room, DestructiveAction::ForceWriteIds, write);
}

PressResult CIdPage::Press(unsigned flags, Point p) {
    return OnPress(flags, p) ? PressResult::HoldsPointer : PressResult::ReleasesPointer;
}

}  // namespace varna
