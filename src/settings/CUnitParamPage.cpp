/*
 * Shows one unit's parameters and lets the operator change them through drop-down fields, or set
 * the three levels for all units at once. ShowUnit copies the levels out of the unit record as
 * list indices and Draw paints from those copies, while the zone is read from the record on each
 * draw. A press opens the shared list and notes its row in listRow_; DropPicked later uses that
 * row to store the choice and send a command through room_. Initialise comes first, because lists,
 * labels and row height are set there. The unit pointer is borrowed, so ForgetUnit must run before
 * that record goes away.
 */
#include "CUnitParamPage.h"

#include "PageFields.h"
#include "PageServices.h"
#include "dialogs/DialogHost.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "skin/SkinCatalog.h"
#include "skin/SkinSet.h"
#include "state/CUnitIcon.h"
#include "widgets/CDropList.h"
#include "widgets/Look.h"
#include "widgets/ShortenText.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

namespace cmd = protocol::cmd;

constexpr std::string_view kFieldPicture = "res/ComboBox.bmp";
constexpr int kLabelLeftPx = 10;
constexpr int kLabelDropPx = 4;
constexpr int kFieldLeftPx = 120;
constexpr int kRowGapPx = 10;
// Page-local and fixed: unlike the other rows it does not follow the field height.
constexpr Rect kCheckBox{215, 12, 235, 32};
constexpr int kCheckMarkInsetPx = 3;
constexpr Rgb kCheckBoxColour{150, 150, 150};
constexpr int kCheckBoxPenPx = 2;
constexpr int kLevelCount = 10;
// These values are positions in types_, so both must keep the same order.
enum TypeItem : int { kChairItem = 0, kDelegateItem = 1 };
// The line naming the shown unit is a seventh row under the zone field, in a
// band added to the page: the six rows keep their places.
constexpr int kShownBandPx = 20;
// 240 - 120 leaves 120 px for the unit's name and ID together.
constexpr int kShownValueMaxPx = CUnitParamPage::kWidthPx - kFieldLeftPx;

// The level a row shows, as the unit's read bits name it; 0 for other rows.
unsigned ReadBitOfRow(int row) {
    switch (row) {
        case CUnitParamPage::kMicGainRow:
            return kMicGainRead;
        case CUnitParamPage::kBtnGainRow:
            return kBtnGainRead;
        case CUnitParamPage::kHpVolRow:
            return kHpVolRead;
        default:
            return 0;
    }
}

}  // namespace

// Levels count from 1 and list positions from 0, so 1 gives 0 and 10 gives 9. Anything outside is
// clamped: 0 or less gives 0, 11 gives 9. The result is therefore a valid index into levels_.
int CUnitParamPage::LevelIndex(int value) {
    if (value <= 0) return 0;
    if (value > kLevelCount) return kLevelCount - 1;
    return value - 1;
}

// Both 2 and 5 count as a delegate here, though only 5 is ever sent. Any other code, including 0
// and 7, falls back to the chair item.
int CUnitParamPage::TypeIndex(int typeCode) {
    constexpr int kReportedDelegate = 2;
    return typeCode == kReportedDelegate || typeCode == kDelegateTypeCode ? kDelegateItem
                                                                          : kChairItem;
}

void CUnitParamPage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    // RowRect and PageHeight both depend on this height, so it is set before the page is laid out.
    fieldHeight_ = FieldHeight(skin, kFieldPicture);
    levels_.clear();
    for (int n = 1; n <= kLevelCount; ++n) levels_.push_back(std::to_string(n));
    types_ = {tr::TrText("CUnitParamPage", "主席单元"), tr::TrText("CUnitParamPage", "代表单元")};
    // The position in this list is the zone number itself, with 0 for no zone, so a picked index
    // is sent unchanged.
    zones_ = {tr::TrText("CUnitParamPage", "无"), tr::TrText("CUnitParamPage", "区域1"),
              tr::TrText("CUnitParamPage", "区域2"), tr::TrText("CUnitParamPage", "区域3"),
              tr::TrText("CUnitParamPage", "区域4")};
    shownLabel_ = tr::TrText("CUnitParamPage", "当前单元:");
    allUnitsText_ = tr::TrText("CUnitParamPage", "所有单元");
    noUnitText_ = tr::TrText("CUnitParamPage", "未选择");
    unnamedText_ = tr::TrText("CUnitParamPage", "未命名");
    // Indexed by row number: the order must match the Row enum, as Draw and ConfirmAllUnits look
    // labels up by row.
    labels_ = {
        tr::TrText("CUnitParamPage", "所有单元:"),   tr::TrText("CUnitParamPage", "麦克风灵敏度:"),
        tr::TrText("CUnitParamPage", "按键灵敏度:"), tr::TrText("CUnitParamPage", "耳机音量:"),
        tr::TrText("CUnitParamPage", "单元类型:"),   tr::TrText("CUnitParamPage", "分区位置:")};
    notRead_ = tr::TrText("CUnitParamPage", "未读取");
}

// Rows that are not levels have no read bit and so never count as unread. With all units checked
// the fields hold the value to send rather than one unit's report, so the mark is dropped there
// too.
bool CUnitParamPage::ShowsUnread(int row) const {
    const unsigned bit = ReadBitOfRow(row);
    return bit != 0 && unit_ != nullptr && !allUnits_ && (shownLevels_ & bit) == 0;
}

// Rows repeat every fieldHeight_ + 10 px. With a height of 25, row 1 spans 45 to 70 and row 5
// spans 185 to 210.
Rect CUnitParamPage::RowRect(int row) const {
    if (row == kAllUnitsRow) return kCheckBox;
    const int top = kRowGapPx + row * (fieldHeight_ + kRowGapPx);
    return {kFieldLeftPx, top, kWidthPx, top + fieldHeight_};
}

// Only the top-left corner of the offered area is used; width and height are the page's own.
Rect CUnitParamPage::Layout(const Rect& area) {
    area_ = {area.left, area.top, area.left + kWidthPx, area.top + PageHeight()};
    return area_;
}

void CUnitParamPage::ShowUnit(CUnitIcon* unit, CHost* room) {
    // A newly chosen unit has no type report yet.
    if (unit != unit_) shownType_ = 0;
    // Assigned after the comparison above, which needs the previous pointer. Showing the same unit
    // again keeps its type code, so the type list can still be opened.
    unit_ = unit;
    room_ = room;
    // Without a unit the level indices stay as they were; the room is already stored, so levels
    // for all units can still be sent.
    if (unit == nullptr) return;
    shownLevels_ = unit->info.levelsRead;
    micGainIndex_ = LevelIndex(unit->info.micGain);
    btnGainIndex_ = LevelIndex(unit->info.btnGain);
    hpVolIndex_ = LevelIndex(unit->info.hpVol);
}

void CUnitParamPage::SetShownType(int typeCode) {
    shownType_ = typeCode;
    typeIndex_ = TypeIndex(typeCode);
}

// Compares addresses, so only the very record on show is dropped. The room stays.
void CUnitParamPage::ForgetUnit(const CUnitIcon& unit) {
    if (unit_ == &unit) unit_ = nullptr;
}

int CUnitParamPage::Index(int row) const {
    switch (row) {
        case kMicGainRow:
            return micGainIndex_;
        case kBtnGainRow:
            return btnGainIndex_;
        case kHpVolRow:
            return hpVolIndex_;
        case kTypeRow:
            return typeIndex_;
        case kZoneRow:
            // Passed on unchecked from the record; callers must test it against the list before
            // using it as an index.
            return unit_ ? unit_->info.zone : 0;
        default:
            return -1;
    }
}

const std::vector<tr::TrText>* CUnitParamPage::ListOfRow(int row) const {
    switch (row) {
        case kMicGainRow:
        case kBtnGainRow:
        case kHpVolRow:
            return &levels_;
        case kTypeRow:
            return &types_;
        case kZoneRow:
            return &zones_;
        default:
            return nullptr;
    }
}

int CUnitParamPage::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(look::kEditFont);
    const QImage& face = skin_->Get(kFieldPicture);
    for (int row = 0; row < kRowCount; ++row) {
        const int top = kRowGapPx + row * (fieldHeight_ + kRowGapPx);
        canvas.TextOut(origin.x + kLabelLeftPx, origin.y + top + kLabelDropPx, labels_[row],
                       look::kTextNormal);
        const std::vector<tr::TrText>* items = ListOfRow(row);
        // The check box row has no list: it gets its label here and its box after the loop.
        if (items == nullptr) continue;
        const int index = Index(row);
        // An index outside its list (a zone reported out of range) shows empty.
        const bool inList = index >= 0 && index < static_cast<int>(items->size());
        // A level no report gave is not shown as if it were one.
        std::string_view text = inList ? std::string_view((*items)[index]) : std::string_view();
        if (ShowsUnread(row)) text = notRead_;
        DrawFieldFace(canvas, face, RowRect(row).Offset(origin.x, origin.y), text);
    }
    DrawShownUnit(canvas, origin);
    const Rect box = kCheckBox.Offset(origin.x, origin.y);
    canvas.FrameRect(box, kCheckBoxColour, kCheckBoxPenPx);
    if (allUnits_) {
        const QImage& mark = skin_->Get(skin::kCheckMark);
        canvas.CopyKeyed(
            mark, Rect{0, 0, mark.width(), mark.height()},
            Rect::FromSize(box.left + kCheckMarkInsetPx, box.top, mark.width(), mark.height()));
    }
    return PageHeight();
}

int CUnitParamPage::PageHeight() const {
    return 80 + 6 * fieldHeight_ + kShownBandPx;
}

std::string CUnitParamPage::ShownUnitText() const {
    if (allUnits_) return allUnitsText_;
    if (unit_ == nullptr) return noUnitText_;
    const std::string& name = unit_->info.name.empty() ? unnamedText_.Gbk() : unit_->info.name;
    return name + " " + std::to_string(unit_->info.id);
}

// Sits where a seventh row would start: with a field height of 25 the text top is 10 + 6 * 35 + 4
// = 224.
void CUnitParamPage::DrawShownUnit(Canvas& canvas, Point origin) {
    const int top = kRowGapPx + kRowCount * (fieldHeight_ + kRowGapPx) + kLabelDropPx;
    canvas.TextOut(origin.x + kLabelLeftPx, origin.y + top, shownLabel_, look::kTextNormal);
    // The ID stays whole; a long name gives way.
    std::string text = ShownUnitText();
    if (!allUnits_ && unit_ != nullptr) {
        // Must match the ending ShownUnitText builds, space included, because the name is
        // recovered by cutting off that many bytes. For ID 12 the ending is " 12", three bytes.
        const std::string id = " " + std::to_string(unit_->info.id);
        const int nameRoomPx = kShownValueMaxPx - canvas.TextExtent(id).width;
        text = ShortenToWidth(canvas, text.substr(0, text.size() - id.size()), nameRoomPx) + id;
    }
    canvas.TextOut(origin.x + kFieldLeftPx, origin.y + top, text, look::kTextSelected);
}

bool CUnitParamPage::OnPress(unsigned /*flags*/, Point p) {
    if (room_ == nullptr) return false;
    // While a press is still held its row stays in charge, and the point is tested against the
    // rows only when none is active.
    int row = activeRow_;
    for (int k = 0; k < kRowCount && row == kNoRow; ++k) {
        if (RowRect(k).ContainsStrictly(p)) row = k;
    }
    if (row == kNoRow) return false;
    // Without a unit only the check box, and the levels for all units, react.
    if (unit_ == nullptr && !allUnits_ && row != kAllUnitsRow) return false;
    bool opens = false;
    switch (row) {
        case kAllUnitsRow:
            allUnits_ = !allUnits_;
            break;
        case kMicGainRow:
        case kBtnGainRow:
        case kHpVolRow:
            opens = true;
            break;
        case kTypeRow:
            // A type code of 0, as after a change of unit, keeps the list shut until SetShownType
            // brings 5 or 7.
            opens = (shownType_ == kDelegateTypeCode || shownType_ == kChairTypeCode) && !allUnits_;
            break;
        case kZoneRow:
            opens = !allUnits_;
            break;
        default:
            break;
    }
    if (opens) {
        CDropList& list = services_->DropList();
        list.Open(DropAnchor(services_->ClientRect(), area_, RowRect(row), fieldHeight_),
                  ListOfRow(row));
        // Kept apart from activeRow_, which OnRelease clears while the list may still be open.
        listRow_ = row;
        list.Show();
    }
    // The row becomes active even when no list opened, so the press is held until its release.
    activeRow_ = row;
    return true;
}

bool CUnitParamPage::OnRelease(unsigned /*flags*/, Point /*p*/) {
    if (activeRow_ == kNoRow) return false;
    activeRow_ = kNoRow;
    return true;
}

// The value is the level itself, 1 to 10, not the list index. The caller must have checked room_;
// with neither a unit nor all units checked, nothing is sent.
void CUnitParamPage::SendLevel(int row, int value) {
    int target = 0;
    if (allUnits_) {
        target = cmd::kAllUnits;
    } else if (unit_ != nullptr) {
        target = unit_->info.id;
    } else {
        return;
    }
    if (row == kMicGainRow) room_->Send(cmd::SetMicGain(target, value));
    if (row == kBtnGainRow) room_->Send(cmd::SetBtnGain(target, value));
    if (row == kHpVolRow) room_->Send(cmd::SetHpVol(target, value));
}

bool CUnitParamPage::ConfirmAllUnits(int row) {
    DialogHost* dialogs = services_->DialogsFreeingPointer();
    // Every unit at once is not undone by a click: without a dialog, nothing.
    if (dialogs == nullptr) return false;
    const std::size_t count = room_->units.RegisteredUnits().size();
    // Labels are stored as GBK while the warning is put together in UTF-8. The closing colon is
    // cut because the label ends a sentence here.
    std::string label = gbk::ToUtf8(labels_[static_cast<std::size_t>(row)]);
    if (!label.empty() && label.back() == ':') label.pop_back();
    return dialogs->ShowWarning("将设置所有" + std::to_string(count) + "个单元的" + label,
                                "是否继续操作？") == DialogResult::Ok;
}

void CUnitParamPage::DropPicked() {
    const int i = services_->DropList().ChosenItem();
    const std::vector<tr::TrText>* items = ListOfRow(listRow_);
    // Covers a list closed without a valid choice and a row that has no list.
    if (items == nullptr || i < 0 || i >= static_cast<int>(items->size())) return;
    const bool level = listRow_ == kMicGainRow || listRow_ == kBtnGainRow || listRow_ == kHpVolRow;
    // Asked before anything is stored, so declining leaves both the shown level and the room
    // untouched.
    if (level && allUnits_ && room_ != nullptr && !ConfirmAllUnits(listRow_)) return;
    shownLevels_ |= ReadBitOfRow(listRow_);  // what was written is shown
    switch (listRow_) {
        case kMicGainRow:
            micGainIndex_ = i;
            break;
        case kBtnGainRow:
            btnGainIndex_ = i;
            break;
        case kHpVolRow:
            hpVolIndex_ = i;
            break;
        case kTypeRow:
            typeIndex_ = i;
            break;
        default:
            break;
    }
    if (room_ == nullptr) return;
    switch (listRow_) {
        case kMicGainRow:
        case kBtnGainRow:
        case kHpVolRow:
            // List position 0 stands for level 1, so picking the third item sends 3.
            SendLevel(listRow_, i + 1);
            break;
        case kTypeRow:
            // The unit may have been forgotten while the list was open, so the pointer is tested
            // again.
            if (unit_) {
                room_->Send(cmd::SetMicType(
                    unit_->info.id, i == kDelegateItem ? kDelegateTypeCode : kChairTypeCode));
            }
            break;
        case kZoneRow:
            // The unit's own zone changes only when the central unit reports it.
            if (unit_) room_->Send(cmd::SetMicZone(unit_->info.id, i));
            break;
        default:
            break;
    }
}

// Replaces the default, which would report an opened window; here the page needs the pointer until
// OnRelease.
PressResult CUnitParamPage::Press(unsigned flags, Point p) {
    return OnPress(flags, p) ? PressResult::HoldsPointer : PressResult::Ignored;
}

}  // namespace varna
