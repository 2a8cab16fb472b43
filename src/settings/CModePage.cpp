#include "CModePage.h"

#include <cstdlib>

#include "PageFields.h"
#include "PageServices.h"
#include "dialogs/DialogHost.h"
#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Commands.h"
#include "protocol/Ids.h"
#include "protocol/Ipv4.h"
#include "protocol/TypedValues.h"
#include "skin/SkinSet.h"
#include "widgets/CDropList.h"
#include "widgets/Look.h"
#include "widgets/Panel.h"
#include "widgets/Tr.h"

namespace varna {

namespace {

namespace cmd = protocol::cmd;

constexpr std::string_view kFieldPicture = "res/ComboBox.bmp";
constexpr int kLabelLeftPx = 10;
constexpr int kLabelDropPx = 4;
constexpr int kFieldLeftPx = 85;
constexpr int kFieldRightPx = 240;
constexpr int kIdEditRightPx = 150;
constexpr int kGroupEditRightPx = 210;
constexpr int kRowGapPx = 10;
constexpr int kWidthPx = 240;
constexpr std::string_view kInitialId = "0";
constexpr std::string_view kInitialGroup = "224.1.1.1";

bool IsDigit(unsigned code) {
    return code >= '0' && code <= '9';
}

bool IsEditingKey(unsigned code) {
    return code == kCharLeft || code == kCharRight || code == kCharBackspace;
}

}  // namespace

CModePage::CModePage() = default;
CModePage::~CModePage() = default;

void CModePage::Initialise(PageServices& services, const SkinSet& skin) {
    SettingsPage::Initialise(services, skin);
    fieldHeight_ = FieldHeight(skin, kFieldPicture);
    idEdit_.Create(services.Host());
    groupEdit_.Create(services.Host());
    idEdit_.SetText(kInitialId);
    groupEdit_.SetText(kInitialGroup);
    modes_ = {tr::TrText("CModePage", "管理模式"), tr::TrText("CModePage", "单元模式")};
    sources_ = {tr::TrText("CModePage", "全部关闭"), tr::TrText("CModePage", "音源"),
                tr::TrText("CModePage", "背景音乐"), tr::TrText("CModePage", "音源+背景音乐")};
    fixedLabels_[kModeRow] = tr::TrText("CModePage", "设备模式:");
    fixedLabels_[kLineOutRow] = tr::TrText("CModePage", "线路输出:");
    fixedLabels_[kHeadphoneRow] = tr::TrText("CModePage", "单元耳机:");
    SetModeLabels();
}

void CModePage::SetModeLabels() {
    idLabel_ =
        UnitMode() ? tr::TrText("CModePage", "单元 ID:") : tr::TrText("CModePage", "主机 ID:");
    groupLabel_ =
        UnitMode() ? tr::TrText("CModePage", "单元组播:") : tr::TrText("CModePage", "主机组播:");
}

// Page-local, with a gap above each row. At a field height of 25, row 0 spans 10 to 35 and row 2
// spans 80 to 105. The two edits end further left than the drop-downs.
Rect CModePage::RowRect(int row) const {
    const int top = kRowGapPx + row * (fieldHeight_ + kRowGapPx);
    int right = kFieldRightPx;
    if (row == kIdRow) right = kIdEditRightPx;
    if (row == kGroupRow) right = kGroupEditRightPx;
    return {kFieldLeftPx, top, right, top + fieldHeight_};
}

Rect CModePage::Layout(const Rect& area) {
    // Only the corner of the given area is used; width and height are the page's own. At a field
    // height of 25 the page is 195 high and the last row ends at 175. Draw returns the same sum,
    // so the two have to change together.
    area_ = {area.left, area.top, area.left + kWidthPx, area.top + 70 + 5 * fieldHeight_};
    if (services_ != nullptr) {
        const Rect panel = services_->ClientRect();
        // The edits hold panel places and have to be moved with the page, whereas the drop-downs
        // are worked out from RowRect at each use.
        for (int row : {kIdRow, kGroupRow}) {
            CMyEdit& edit = EditOfRow(row);
            edit.SetPanelRect(panel);
            edit.Place(RowRect(row).Offset(area.left, area.top));
        }
    }
    return area_;
}

void CModePage::BindRoom(CHost* room) {
    room_ = room;
    if (room == nullptr) {
        modeIndex_ = lineOutIndex_ = headphoneIndex_ = 0;
        idEdit_.SetText(kInitialId);
        groupEdit_.SetText(kInitialGroup);
        return;
    }
    const DeviceState& s = room->state;
    // devMode 0 gives -1: an empty field, counted as unit mode.
    modeIndex_ = s.devMode >= 0 && s.devMode <= 2 ? s.devMode - 1 : 0;
    // A source outside 0 to 3 is shown as the first entry, all off, which keeps the index inside
    // sources_.
    lineOutIndex_ = s.mainAud >= 0 && s.mainAud <= 3 ? s.mainAud : 0;
    headphoneIndex_ = s.chanAud >= 0 && s.chanAud <= 3 ? s.chanAud : 0;
    SetModeLabels();
    // The room reports both pairs, and the mode set above picks the one to show. This replaces
    // whatever was being typed in either edit.
    if (UnitMode()) {
        groupEdit_.SetText(protocol::FormatIpv4(s.unitAmip));
        idEdit_.SetText(std::to_string(s.unitId));
    } else {
        groupEdit_.SetText(protocol::FormatIpv4(s.amip));
        idEdit_.SetText(std::to_string(s.devId));
    }
}

const std::vector<tr::TrText>* CModePage::ListOfRow(int row) const {
    if (row == kModeRow) return &modes_;
    if (row == kLineOutRow || row == kHeadphoneRow) return &sources_;
    return nullptr;
}

int CModePage::Draw(Canvas& canvas, Point origin) {
    canvas.SetFont(look::kEditFont);
    const tr::TrText* labels[kRowCount] = {&fixedLabels_[kModeRow], &idLabel_, &groupLabel_,
                                           &fixedLabels_[kLineOutRow],
                                           &fixedLabels_[kHeadphoneRow]};
    const int indexes[kRowCount] = {modeIndex_, 0, 0, lineOutIndex_, headphoneIndex_};
    const QImage& face = skin_->Get(kFieldPicture);
    for (int row = 0; row < kRowCount; ++row) {
        const Rect r = RowRect(row);
        canvas.TextOut(origin.x + kLabelLeftPx, origin.y + r.top + kLabelDropPx, *labels[row],
                       look::kTextNormal);
        const std::vector<tr::TrText>* items = ListOfRow(row);
        if (items == nullptr) continue;
        const int index = indexes[row];
        const bool inList = index >= 0 && index < static_cast<int>(items->size());
        DrawFieldFace(canvas, face, r.Offset(origin.x, origin.y),
                      inList ? std::string_view((*items)[index]) : std::string_view());
    }
    // The edits draw at their panel-relative rectangles.
    const Point panelOrigin{origin.x - area_.left, origin.y - area_.top};
    idEdit_.Draw(canvas, panelOrigin);
    groupEdit_.Draw(canvas, panelOrigin);
    return 70 + 5 * fieldHeight_;
}

void CModePage::PressEdit(int row, unsigned flags, Point p) {
    const Rect r = RowRect(row);
    EditOfRow(row).Click(flags, Point{p.x - r.left, p.y - r.top});
}

bool CModePage::OnPress(unsigned flags, Point p) {
    if (activeRow_ != kNoRow) {
        const int row = activeRow_;
        const bool inside = RowRect(row).ContainsStrictly(p);
        PressEdit(row, flags, p);
        if (inside) return true;
        // The edit ended its editing and hands the press on to the window.
        activeRow_ = kNoRow;
        return false;
    }
    int row = kNoRow;
    for (int k = 0; k < kRowCount; ++k) {
        if (RowRect(k).ContainsStrictly(p)) row = k;
    }
    if (row == kIdRow || row == kGroupRow) {
        activeRow_ = row;
        PressEdit(row, flags, p);
        return true;
    }
    const std::vector<tr::TrText>* items = ListOfRow(row);
    if (items == nullptr) return false;
    CDropList& list = services_->DropList();
    list.Open(DropAnchor(services_->ClientRect(), area_, RowRect(row), fieldHeight_), items);
    listRow_ = row;
    list.Show();
    return false;
}

// False keeps the pointer with the page, true gives it up.
bool CModePage::OnRelease(unsigned /*flags*/, Point /*p*/) {
    // An active edit keeps the pointer so that typing reaches it.
    if (activeRow_ == kIdRow || activeRow_ == kGroupRow) return false;
    activeRow_ = kNoRow;
    return true;
}

// Keys count only while an edit is active. The length is tested before a character goes in, so a
// text already at its limit takes no more, while the arrows and backspace still work. The group
// also takes dots.
void CModePage::OnChar(unsigned code) {
    if (activeRow_ == kIdRow) {
        if (code == kCharEnter) {
            SendId();
        } else if (IsEditingKey(code) || (IsDigit(code) && idEdit_.Text().size() < kIdDigitsMax)) {
            idEdit_.OnChar(code);
        }
    } else if (activeRow_ == kGroupRow) {
        if (code == kCharEnter) {
            SendGroup();
        } else if (IsEditingKey(code) ||
                   ((IsDigit(code) || code == '.') && groupEdit_.Text().size() < kGroupCharsMax)) {
            groupEdit_.OnChar(code);
        }
    }
}

void CModePage::SendId() {
    const int id = std::atoi(idEdit_.Text().c_str());
    if (UnitMode() ? protocol::IsUnitId(id) : protocol::IsHostId(id)) {
        if (room_) room_->Send(UnitMode() ? cmd::SetUnitId(id) : cmd::SetDevId(id));
        return;
    }
    // The active edit kept the pointer; the warning must get it.
    if (DialogHost* dialogs = services_->DialogsFreeingPointer()) {
        if (UnitMode()) {
            dialogs->ShowWarning(VARNA_TR_UTF8("CModePage", "单元ID不符合ID范围[1X001~1X254]"),
                                 VARNA_TR_UTF8("CModePage", "其中X取值为0至4"));
        } else {
            dialogs->ShowWarning(VARNA_TR_UTF8("CModePage", "主机ID不符合ID范围[5X001~5X254]"),
                                 VARNA_TR_UTF8("CModePage", "其中X取值为0至9"));
        }
    }
    // Shows the central unit's value again.
    if (room_) room_->Send(UnitMode() ? cmd::GetUnitId() : cmd::GetDevId());
}

void CModePage::SendGroup() {
    if (room_ == nullptr) return;
    // The central unit drops anything but a multicast group without a word.
    const std::string& text = groupEdit_.Text();
    if (protocol::Ipv4 group = 0; protocol::ReadGroupText(text, group)) {
        room_->Send(UnitMode() ? cmd::SetUnitAmip(text) : cmd::SetAmip(text));
        return;
    }
    // The active edit kept the pointer; the warning must get it.
    if (DialogHost* dialogs = services_->DialogsFreeingPointer()) {
        dialogs->ShowWarning(UnitMode() ? "单元组播地址格式不正确" : "主机组播地址格式不正确",
                             "请设置为224.0.0.0~239.255.255.255");
    }
}

void CModePage::DropPicked() {
    const int i = services_->DropList().ChosenItem();
    const std::vector<tr::TrText>* items = ListOfRow(listRow_);
    if (items == nullptr || i < 0 || i >= static_cast<int>(items->size())) return;
    switch (listRow_) {
        case kModeRow:
            modeIndex_ = i;
            SetModeLabels();
            if (room_) {
                room_->Send(cmd::SetDevMode(i + 1) +
                            (UnitMode() ? cmd::GetUnitId() : cmd::GetDevId()));
            }
            break;
        case kLineOutRow:
            lineOutIndex_ = i;
            if (room_) room_->Send(cmd::SetMainAud(i));
            break;
        case kHeadphoneRow:
            headphoneIndex_ = i;
            if (room_) room_->Send(cmd::SetChanAud(i));
            break;
        default:
            break;
    }
}

std::string CModePage::OpenRequest() const {
    return cmd::GetDevId() + cmd::GetUnitId() + cmd::GetDevMode() + cmd::GetAmip() +
           cmd::GetUnitAmip();
}

PressResult CModePage::Press(unsigned flags, Point p) {
    return OnPress(flags, p) ? PressResult::HoldsPointer : PressResult::ReleasesPointer;
}

}  // namespace varna
