#include "rooms/CRoomList.h"

#include <algorithm>
#include <cstdio>

#include "dialogs/DialogHost.h"
#include "link/CHost.h"
#include "link/LinkBudget.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "platform/Reactor.h"
#include "protocol/Commands.h"
#include "protocol/Ipv4.h"
#include "rooms/RoomFind.h"
#include "rooms/RoomSelectionTarget.h"
#include "skin/SkinSet.h"
#include "widgets/Drawing.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"
#include "widgets/ShortenText.h"

namespace varna {

namespace {

// Column centres of the header titles and the row texts, panel-local.
constexpr int kStatusCentreX = 14;
constexpr int kNameCentreX = 60;
constexpr int kIdCentreX = 116;
constexpr int kAddressCentreX = 192;
constexpr int kHeaderCentreY = 20;
// The scroll strip starts below half the header.
constexpr int kStripTopPx = 20;
// Status icon of a row, 15 x 15, left of the name.
constexpr int kStatusIconX = 7;
constexpr int kStatusIconSizePx = 15;
// The context menu: 100 wide, kept 110 / 60 pixels off the right and bottom.
constexpr int kMenuWidthPx = 100;
constexpr int kMenuAnchorHeightPx = 50;
constexpr int kMenuRightMarginPx = 110;
constexpr int kMenuBottomMarginPx = 60;
// The pointer counts as off the rows this close to the list's right edge.
constexpr int kHoverRightMarginPx = 20;
// The tip's bounds reach far below the list so it never moves up.
constexpr int kTipExtraHeightPx = 50000;
// The find field: a strip over the list's last row, inset from the sides.
constexpr int kFindInsetPx = 6;
constexpr int kFindHeightPx = 28;
constexpr int kFindTextLeftPx = 8;
constexpr Rgb kFindFieldFill{70, 70, 70};
constexpr Rgb kFindFieldText{200, 200, 200};
constexpr Rgb kFindNoMatchText{252, 96, 15};
constexpr unsigned kFirstPrintable = 0x20;
constexpr unsigned kDeleteChar = 0x7F;
constexpr std::size_t kMaxFindBytes = 40;

constexpr std::string_view kOnlineIcon = "res/BMP/on line.bmp";
constexpr std::string_view kOfflineIcon = "res/BMP/off line.bmp";
constexpr std::string_view kTrackPicture = "res/PNG/Slider_background.png";
constexpr std::string_view kThumbPicture = "res/PNG/Slider_button.png";

void TextCentred(Canvas& canvas, int centreX, int top, std::string_view text, Rgb colour) {
    const Size extent = canvas.TextExtent(text);
    canvas.TextOut(centreX - extent.width / 2, top, text, colour);
}

}  // namespace

// The unit icon picture gives every placed unit its size on the map.
constexpr std::string_view kUnitIconPicture = "res/PNG/单元button_01.png";
constexpr Size kUnitIconSize{81, 80};

CRoomList::CRoomList(Reactor& reactor, MessageSink& messages, HostViews& views)
    : reactor_(reactor),
      messages_(messages),
      views_(views),
      linkBudget_(LinkBudget::ForThisProcess()) {}

CRoomList::~CRoomList() {
    // The main window may be half gone by now; its reactor is not.
    if (timers_ != nullptr) timers_->StopTimers(this);
}

void CRoomList::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    timers_ = &host.TimerReactor();
    menuItems_ = {gbk::FromUtf8("删除"), gbk::FromUtf8("重命名")};
    menu_.Initialise(host, [this] { Repaint(); });
    tip_.SetOwner(host);
}

void CRoomList::Repaint() {
    if (host_ != nullptr) host_->RedrawPanel(slot_);
}

Rect CRoomList::Layout(const Rect& proposed) {
    const int rows = proposed.Height() / kRowHeightPx;
    // The open find field takes the last row's place.
    visibleRows_ = std::max(0, rows - 1 - (finding_ ? 1 : 0));
    rect_ = proposed;
    rect_.bottom = proposed.top + kRowHeightPx * rows;
    const int trackHeight = rect_.Height() - kStripTopPx;
    Refilter();
    roomCount_ = ShownCount();
    if (roomCount_ < visibleRows_) {
        visibleRows_ = roomCount_;
        thumbHeightPx_ = trackHeight;
        thumbRatio_ = 0;
    } else if (roomCount_ > 0) {
        thumbHeightPx_ = trackHeight * visibleRows_ / roomCount_;
        thumbRatio_ = static_cast<double>(trackHeight) / roomCount_;
        if (thumbHeightPx_ < kSliceMinHeightPx && roomCount_ > visibleRows_) {
            // A shorter thumb would be drawn taller than it is and could not
            // be grabbed where drawn: it keeps the least height drawn as
            // asked, and its shorter travel still spans the whole list.
            thumbHeightPx_ = kSliceMinHeightPx;
            thumbRatio_ =
                static_cast<double>(trackHeight - kSliceMinHeightPx) / (roomCount_ - visibleRows_);
        }
    } else {
        thumbHeightPx_ = trackHeight;
        thumbRatio_ = trackHeight;
    }
    menu_.Hide();
    return rect_;
}

int CRoomList::ThumbTop() const {
    const int first = std::min(firstVisibleRow_, roomCount_ - visibleRows_);
    // Truncated; the slack keeps a product that is a whole number in exact
    // arithmetic from landing just below it.
    constexpr double kSlack = 1e-6;
    return static_cast<int>(first * thumbRatio_ + kSlack) + kStripTopPx;
}

void CRoomList::Draw(Canvas& canvas, Point origin) {
    if (rect_.Height() < kRowHeightPx) return;
    canvas.SetFont(look::kRoomRowFont);
    static const std::string kTitles[] = {gbk::FromUtf8("状态"), gbk::FromUtf8("名称"), "ID", "IP"};
    const int centres[] = {kStatusCentreX, kNameCentreX, kIdCentreX, kAddressCentreX};
    for (int i = 0; i < 4; ++i) {
        const Size extent = canvas.TextExtent(kTitles[i]);
        TextCentred(canvas, origin.x + centres[i], origin.y + kHeaderCentreY - extent.height / 2,
                    kTitles[i], look::kTextNormal);
    }
    if (roomCount_ <= visibleRows_) {
        firstVisibleRow_ = 0;
    } else if (firstVisibleRow_ + visibleRows_ > roomCount_) {
        firstVisibleRow_ = roomCount_ - visibleRows_;
    }
    DrawRows(canvas, origin, canvas.TextExtent(kTitles[0]).height);
    DrawScrollBar(canvas, origin);
    if (finding_) DrawFindField(canvas, origin);
    if (menu_.IsVisible()) {
        menu_.Draw(canvas);
    } else if (tip_.Visible()) {
        const int y =
            static_cast<int>((PositionOf(hoverRow_) - firstVisibleRow_ + 3.5) * kRowHeightPx);
        if (y > 0) tip_.Draw(canvas, hoverPoint_.x, y);
    }
}

void CRoomList::DrawRows(Canvas& canvas, Point origin, int textHeight) {
    const int shown = std::min(visibleRows_, ShownCount() - firstVisibleRow_);
    for (int k = 0; k < shown; ++k) {
        const int row = ShownRow(firstVisibleRow_ + k);
        const CHost& host = HostAt(row);
        const int ty = origin.y + 60 - textHeight / 2 + kRowHeightPx * k;
        if (skin_ != nullptr) {
            const QImage& icon = skin_->Get(host.Synced() ? kOnlineIcon : kOfflineIcon);
            canvas.CopyKeyed(
                icon, Rect{0, 0, icon.width(), icon.height()},
                Rect::FromSize(origin.x + kStatusIconX, ty, kStatusIconSizePx, kStatusIconSizePx));
        }
        const Rgb colour = row == selectedRow_ ? look::kTextSelected : look::kTextNormal;
        // Each text stays inside its column: the name column is the width
        // names are shortened to; the address column reaches the scroll strip
        // and as far again to the left of its centre, so that the widest
        // dotted address is whole; the ID column lies between the two.
        const int rowTop = origin.y + kRowHeightPx * (k + 1);
        const int nameLeft = origin.x + kNameCentreX - kNameWidthPx / 2;
        const int nameRight = nameLeft + kNameWidthPx;
        const int stripLeft = origin.x + rect_.Width() - kScrollStripWidthPx;
        const int idRight = 2 * (origin.x + kAddressCentreX) - stripLeft;
        const auto cell = [&](int left, int right) {
            return Rect{left, rowTop, right, rowTop + kRowHeightPx};
        };
        DrawColumnText(canvas, cell(nameLeft, nameRight), origin.x + kNameCentreX, ty,
                       ShortenToWidth(canvas, host.name, kNameWidthPx), colour);
        DrawColumnText(canvas, cell(nameRight, idRight), origin.x + kIdCentreX, ty,
                       std::to_string(host.state.devId), colour);
        DrawColumnText(canvas, cell(idRight, stripLeft), origin.x + kAddressCentreX, ty,
                       AddressAt(row), colour);
    }
}

void CRoomList::DrawScrollBar(Canvas& canvas, Point origin) {
    if (skin_ == nullptr) return;
    const int x = origin.x + rect_.Width() - kScrollStripWidthPx;
    DrawVertical3Slice(canvas, skin_->Get(kTrackPicture), x, origin.y + kStripTopPx,
                       rect_.Height() - kStripTopPx);
    DrawVertical3Slice(canvas, skin_->Get(kThumbPicture), x, origin.y + ThumbTop(), thumbHeightPx_);
}

int CRoomList::RowAt(int y) const {
    if (y < kRowHeightPx) return -1;
    const int position = firstVisibleRow_ + (y - kRowHeightPx) / kRowHeightPx;
    if (position - firstVisibleRow_ >= visibleRows_ || position >= ShownCount()) return -1;
    return ShownRow(position);
}

void CRoomList::DrawFindField(Canvas& canvas, Point origin) {
    const int bottom = origin.y + rect_.Height() - kFindInsetPx;
    const Rect field{origin.x + kFindInsetPx, bottom - kFindHeightPx,
                     origin.x + rect_.Width() - kScrollStripWidthPx - kFindInsetPx, bottom};
    canvas.FillRect(field, kFindFieldFill);
    const std::string text = gbk::FromUtf8("查找: ") + findText_ + "_";
    const Size extent = canvas.TextExtent(text);
    const Rgb colour = ShownCount() == 0 ? kFindNoMatchText : kFindFieldText;
    canvas.TextOut(field.left + kFindTextLeftPx, field.top + (kFindHeightPx - extent.height) / 2,
                   ShortenToWidth(canvas, text, field.Width() - 2 * kFindTextLeftPx), colour);
}

void CRoomList::Refilter() {
    // Half a double-byte character typed so far counts for nothing yet.
    std::size_t complete = 0;
    for (std::size_t i = 0; i < findText_.size(); i += gbk::CharLength(findText_, i)) {
        if (gbk::CharLength(findText_, i) == 1 &&
            gbk::IsLeadByte(static_cast<unsigned char>(findText_[i]))) {
            break;
        }
        complete = i + gbk::CharLength(findText_, i);
    }
    const std::string_view text = std::string_view(findText_).substr(0, complete);
    shown_.clear();
    filtered_ = finding_ && !text.empty();
    if (!filtered_) {
        shown_.shrink_to_fit();
        return;
    }
    for (int row = 0; row < RoomCount(); ++row) {
        const RoomRow& r = rows_[static_cast<std::size_t>(row)];
        if (RoomMatchesFind(r.host->name, r.address, text)) shown_.push_back(row);
    }
}

int CRoomList::PositionOf(int row) const {
    if (row < 0 || row >= RoomCount()) return -1;
    if (!filtered_) return row;
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), row);
    return at == shown_.end() || *at != row ? -1 : static_cast<int>(at - shown_.begin());
}

void CRoomList::SelectPosition(int position) {
    if (position < 0 || position >= ShownCount()) return;
    // Scrolled into view first, so the selection is drawn where it is.
    if (position < firstVisibleRow_) {
        ScrollTo(position);
    } else if (position >= firstVisibleRow_ + visibleRows_) {
        ScrollTo(position - visibleRows_ + 1);
    }
    SelectRoom(ShownRow(position));
}

void CRoomList::OnChar(unsigned code) {
    if (code == kCharEnter) {
        if (finding_ && ShownCount() > 0) SelectPosition(0);
        return;
    }
    if (code == kCharBackspace) {
        if (!finding_) return;
        if (!findText_.empty()) {
            findText_.erase(gbk::SnapToCharStart(findText_, findText_.size() - 1));
        }
        if (findText_.empty()) {
            CloseFind();
            return;
        }
    } else if (code >= kFirstPrintable && code != kDeleteChar && code <= 0xFF) {
        if (findText_.size() >= kMaxFindBytes) return;
        findText_ += static_cast<char>(code);
        finding_ = true;
    } else {
        return;
    }
    firstVisibleRow_ = 0;
    hoverRow_ = -1;
    tip_.Hide();
    Layout(rect_);
    Repaint();
}

bool CRoomList::CloseFind() {
    if (!finding_) return false;
    finding_ = false;
    findText_.clear();
    Layout(rect_);
    // Every room again, the selection kept and in view.
    const int position = PositionOf(selectedRow_);
    if (position >= 0 &&
        (position < firstVisibleRow_ || position >= firstVisibleRow_ + visibleRows_)) {
        ScrollTo(position - visibleRows_ / 2);
    }
    Repaint();
    return true;
}

void CRoomList::OnNavKey(NavKey key) {
    if (ShownCount() == 0) return;
    const int last = ShownCount() - 1;
    const int page = std::max(1, visibleRows_);
    const int now = PositionOf(selectedRow_);
    int next = now;
    switch (key) {
        case NavKey::Up:
            next = now < 0 ? 0 : now - 1;
            break;
        case NavKey::Down:
            next = now + 1;
            break;
        case NavKey::PageUp:
            next = now < 0 ? 0 : now - page;
            break;
        case NavKey::PageDown:
            next = now < 0 ? page - 1 : now + page;
            break;
        case NavKey::Home:
            next = 0;
            break;
        case NavKey::End:
            next = last;
            break;
        default:
            return;
    }
    next = std::clamp(next, 0, last);
    // At an end the selected room is not asked again, as a press on it would.
    if (next == now) return;
    SelectPosition(next);
}

void CRoomList::SelectRoom(int row) {
    if (row >= RoomCount()) return;
    if (row < 0) {
        selectedRow_ = -1;
        if (target_ != nullptr) target_->ShowRoom(nullptr);
    } else if (row == selectedRow_) {
        // Asks for the presence list again without touching the link.
        if (target_ != nullptr && target_->MapRoom() != nullptr) {
            target_->MapRoom()->Send(protocol::cmd::GetMicValid());
        }
    } else {
        selectedRow_ = row;
        CHost& host = HostAt(row);
        if (target_ != nullptr) target_->ShowRoom(&host);
        host.Send(protocol::cmd::GetMicValid());
    }
    Repaint();
}

void CRoomList::ScrollTo(int row) {
    // Kept within the last full page here rather than only when drawing, so
    // hit tests between a scroll and the next paint see the rows shown.
    row = std::clamp(row, 0, std::max(0, roomCount_ - visibleRows_));
    if (row == firstVisibleRow_) return;
    firstVisibleRow_ = row;
    StopTipTimers();
    tip_.Hide();
    hoverRow_ = -1;
    Repaint();
}

void CRoomList::StopTipTimers() {
    if (host_ == nullptr) return;
    host_->TimerReactor().StopTimer(this, kShowTipTimer);
}

void CRoomList::DeleteSelectedRoom() {
    if (selectedRow_ < 0 || selectedRow_ >= RoomCount()) return;
    const auto at = rows_.begin() + selectedRow_;
    // Its descriptor goes back to the budget; rooms listed unlinked stay so
    // (which of them the operator wants linked is not known here).
    if (at->linked) --linkedRooms_;
    std::unique_ptr<CHost> doomed = std::move(at->host);
    doomed->Disconnect();
    rows_.erase(at);
    // Nothing may still point at the host when it goes.
    SelectRoom(-1);
    doomed.reset();
    hoverRow_ = -1;
    Layout(rect_);
    StopTipTimers();
    tip_.Hide();
    Repaint();
}

void CRoomList::RenameRoom(int row) {
    if (row < 0 || row >= RoomCount() || dialogs_ == nullptr) return;
    CHost& host = HostAt(row);
    char title[64];
    std::snprintf(title, sizeof title, "主机:%s重命名", AddressAt(row).c_str());
    std::string name = host.name;
    if (dialogs_->AskRename(title, name) == DialogResult::Ok) host.name = name;
    Layout(rect_);  // the new name may no longer match the find text
    Repaint();
}

void CRoomList::OnLButtonDown(unsigned /*flags*/, Point p) {
    if (dragging_) return;
    if (OnScrollStrip(p)) {
        PressOnStrip(p);
        return;
    }
    if (!menu_.IsVisible()) {
        PressOnList(p);
        return;
    }
    const Point client{p.x + rect_.left, p.y + rect_.top};
    menu_.Hide();
    if (menu_.ListRect().ContainsStrictly(client)) {
        RunMenuItem(menu_.ChosenItem());
    } else {
        PressOnList(p);
    }
}

void CRoomList::PressOnStrip(Point p) {
    const Rect strip{rect_.Width() - kScrollStripWidthPx, kStripTopPx, rect_.Width(),
                     rect_.Height()};
    const bool onStrip =
        p.x >= strip.left && p.x <= strip.right && p.y >= strip.top && p.y <= strip.bottom;
    if (!onStrip) return;
    const int t = ThumbTop();
    if (p.y > t && p.y < t + thumbHeightPx_) {
        if (host_ != nullptr) host_->TakeMouse(slot_);
        dragging_ = true;
        dragAnchor_ = p;
    } else if (p.y < t) {
        if (firstVisibleRow_ != 0) ScrollTo(firstVisibleRow_ - 1);
    } else {
        ScrollTo(firstVisibleRow_ + 1);
    }
}

void CRoomList::PressOnList(Point p) {
    const int row = RowAt(p.y);
    if (row >= 0) SelectRoom(row);
}

void CRoomList::RunMenuItem(int item) {
    switch (item) {
        case kMenuDelete:
            DeleteSelectedRoom();
            break;
        case kMenuRename:
            RenameRoom(selectedRow_);
            break;
        default:
            break;
    }
}

void CRoomList::OnLButtonUp(unsigned /*flags*/, Point p) {
    if (!dragging_) return;
    dragging_ = false;
    if (host_ != nullptr) host_->GiveBackMouse(slot_);
    if (thumbRatio_ == 0) return;
    const int rows = static_cast<int>((p.y - dragAnchor_.y) / thumbRatio_);
    if (rows != 0) ScrollTo(firstVisibleRow_ + rows);
}

void CRoomList::OnMouseMove(unsigned /*flags*/, Point p) {
    if (dragging_) {
        if (thumbRatio_ == 0) return;
        const int rows = static_cast<int>((p.y - dragAnchor_.y) / thumbRatio_);
        if (rows == 0) return;
        ScrollTo(firstVisibleRow_ + rows);
        dragAnchor_ = p;
    } else if (menu_.IsVisible()) {
        const Point client{p.x + rect_.left, p.y + rect_.top};
        if (menu_.ListRect().ContainsStrictly(client)) {
            menu_.Hover(client.y - menu_.ListRect().top);
            return;
        }
        menu_.Hover(CDropList::kPointerOutside);
    }
    const int row = p.x > rect_.right - kHoverRightMarginPx ? -1 : RowAt(p.y);
    if (row == hoverRow_) return;
    hoverRow_ = row;
    hoverPoint_ = p;
    tip_.Hide();
    Repaint();
    if (host_ == nullptr) return;
    if (row < 0) {
        StopTipTimers();
    } else {
        host_->TimerReactor().StartTimer(this, kShowTipTimer, kShowTipDelayMs,
                                         [this] { OnShowTimer(); });
    }
}

void CRoomList::OnShowTimer() {
    Reactor& timers = host_->TimerReactor();
    timers.StopTimer(this, kShowTipTimer);
    if (hoverRow_ < 0 || hoverRow_ >= RoomCount() || PositionOf(hoverRow_) < 0) return;
    tip_.SetText(gbk::FromUtf8("名称：") + HostAt(hoverRow_).name,
                 Rect{0, 0, rect_.Width(), rect_.Height() + kTipExtraHeightPx});
    tip_.Show();
    Repaint();
    timers.StartTimer(this, kHideTipTimer, kTipShownMs, [this] { OnHideTimer(); });
}

void CRoomList::OnHideTimer() {
    Reactor& timers = host_->TimerReactor();
    timers.StopTimer(this, kShowTipTimer);
    tip_.Hide();
    Repaint();
    timers.StopTimer(this, kHideTipTimer);
}

void CRoomList::OnRButtonDown(unsigned /*flags*/, Point p) {
    if (dragging_ || OnScrollStrip(p)) return;
    const int row = RowAt(p.y);
    if (row < 0) return;
    const int x = std::min(p.x, rect_.Width() - kMenuRightMarginPx);
    const int y = std::min(p.y, rect_.Height() - kMenuBottomMarginPx);
    const Rect anchor =
        Rect::FromSize(x + rect_.left, y + rect_.top, kMenuWidthPx, kMenuAnchorHeightPx);
    menu_.Open(anchor, &menuItems_);
    menu_.Show();
    SelectRoom(row);
    Repaint();
}

void CRoomList::OnLButtonDblClk(unsigned /*flags*/, Point p) {
    if (dragging_ || OnScrollStrip(p)) return;
    const int row = RowAt(p.y);
    if (row < 0) return;
    StopTipTimers();
    tip_.Hide();
    hoverRow_ = -1;
    Repaint();
    RenameRoom(row);
}

void CRoomList::OnWheel(int distance) {
    ScrollTo(distance <= 0 ? firstVisibleRow_ + 1 : firstVisibleRow_ - 1);
}

Size CRoomList::UnitIconSize() const {
    if (skin_ == nullptr) return kUnitIconSize;
    const QImage& icon = skin_->Get(kUnitIconPicture);
    return icon.isNull() ? kUnitIconSize : Size{icon.width(), icon.height()};
}

std::unique_ptr<CHost> CRoomList::MakeHost(const std::string& gbkName, std::uint32_t ipNetworkOrder,
                                           int deviceId, const std::vector<StoredUnit>& units,
                                           Size iconSize) {
    auto host = std::make_unique<CHost>(reactor_, messages_, &views_);
    host->name = gbkName;
    host->ip = ipNetworkOrder;
    host->state.devId = deviceId;
    for (const StoredUnit& stored : units) {
        auto unit = std::make_unique<CUnitIcon>();
        unit->info.name = stored.name;
        unit->info.id = stored.id;
        unit->info.type = static_cast<std::uint8_t>(stored.type);
        unit->info.x = stored.x;
        unit->info.y = stored.y;
        unit->rect = Rect::FromSize(stored.x, stored.y, iconSize.width, iconSize.height);
        host->units.AddMapUnit(std::move(unit));
    }
    return host;
}

void CRoomList::Link(RoomRow& row) {
    if (linkedRooms_ >= linkBudget_) return;
    if (!row.host->Connect()) return;
    row.linked = true;
    ++linkedRooms_;
}

void CRoomList::AddRoom(const std::string& gbkName, std::uint32_t ipNetworkOrder, int deviceId,
                        const std::vector<StoredUnit>& units) {
    const std::string address = protocol::FormatIpv4(ipNetworkOrder);
    auto at = std::lower_bound(
        rows_.begin(), rows_.end(), address,
        [](const RoomRow& row, const std::string& key) { return row.address < key; });
    if (at != rows_.end() && at->address == address) {
        at->host->name = gbkName;
    } else {
        const int place = static_cast<int>(at - rows_.begin());
        at = rows_.insert(at, RoomRow{address, MakeHost(gbkName, ipNetworkOrder, deviceId, units,
                                                        UnitIconSize())});
        // The same room stays selected when one is inserted above it.
        if (selectedRow_ >= place) ++selectedRow_;
        Link(*at);
    }
    Layout(rect_);
    Repaint();
}

void CRoomList::AddRooms(std::vector<StoredRoom> rooms) {
    if (rooms.empty()) return;
    struct Keyed {
        std::string address;
        std::size_t arrival;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        keyed.push_back({protocol::FormatIpv4(rooms[i].ip), i});
    }
    // Stable: of the rooms sharing an address, the first to arrive comes first.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.address < b.address; });
    const Size iconSize = UnitIconSize();
    std::vector<RoomRow> added;
    std::vector<std::pair<std::size_t, std::size_t>> arrivalToAdded;
    for (std::size_t i = 0; i < keyed.size();) {
        std::size_t end = i + 1;
        while (end < keyed.size() && keyed[end].address == keyed[i].address) ++end;
        // One after the other, the first creates the room with its units and
        // each later one renames it: the last name stays.
        const StoredRoom& first = rooms[keyed[i].arrival];
        const std::string& name = rooms[keyed[end - 1].arrival].name;
        const int listed = FindRow(keyed[i].address);
        if (listed >= 0) {
            rows_[static_cast<std::size_t>(listed)].host->name = name;
        } else {
            arrivalToAdded.emplace_back(keyed[i].arrival, added.size());
            added.push_back(
                RoomRow{keyed[i].address, MakeHost(name, first.ip, 0, first.units, iconSize)});
        }
        i = end;
    }
    rooms.clear();
    // Linked in the order they came, so the budget goes to the same rooms and
    // the links get the same local ports as when added one by one.
    std::sort(arrivalToAdded.begin(), arrivalToAdded.end());
    for (const auto& [arrival, index] : arrivalToAdded) Link(added[index]);

    const CHost* selected = selectedRow_ >= 0 ? rows_[selectedRow_].host.get() : nullptr;
    std::vector<RoomRow> merged;
    merged.reserve(rows_.size() + added.size());
    std::merge(std::make_move_iterator(rows_.begin()), std::make_move_iterator(rows_.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(merged),
               [](const RoomRow& a, const RoomRow& b) { return a.address < b.address; });
    rows_ = std::move(merged);
    if (selected != nullptr) {
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            if (rows_[row].host.get() == selected) selectedRow_ = static_cast<int>(row);
        }
    }
    Layout(rect_);
    Repaint();
}

bool CRoomList::RoomExists(std::uint32_t ipNetworkOrder) const {
    return FindRow(protocol::FormatIpv4(ipNetworkOrder)) >= 0;
}

const CHost* CRoomList::OtherRoomAt(const CHost& room, std::uint32_t ipNetworkOrder) const {
    const std::string address = protocol::FormatIpv4(ipNetworkOrder);
    for (const RoomRow& row : rows_) {
        if (row.host.get() == &room) continue;
        if (row.address == address || row.host->ip == ipNetworkOrder) return row.host.get();
    }
    return nullptr;
}

void CRoomList::DisconnectAll() {
    for (RoomRow& row : rows_) {
        if (row.host) row.host->Disconnect();
    }
}

std::vector<StoredRoom> CRoomList::StoredRooms() const {
    std::vector<StoredRoom> rooms;
    rooms.reserve(rows_.size());
    for (const RoomRow& row : rows_) {
        StoredRoom room{row.host->name, row.host->ip, {}};
        for (const auto& unit : row.host->units.MapUnits()) {
            const UnitInfo& info = unit->info;
            room.units.push_back(StoredUnit{info.name, info.id, info.x, info.y, info.type});
        }
        rooms.push_back(std::move(room));
    }
    return rooms;
}

int CRoomList::FindRow(std::string_view address) const {
    const auto at = std::lower_bound(
        rows_.begin(), rows_.end(), address,
        [](const RoomRow& row, std::string_view key) { return row.address < key; });
    return at == rows_.end() || at->address != address ? -1 : static_cast<int>(at - rows_.begin());
}

bool CRoomList::RekeyRoom(std::string_view oldAddress, std::string_view newAddress) {
    const int from = FindRow(oldAddress);
    if (from < 0 || FindRow(newAddress) >= 0) return false;
    const CHost* selected = selectedRow_ >= 0 ? rows_[selectedRow_].host.get() : nullptr;
    RoomRow row = std::move(rows_[static_cast<std::size_t>(from)]);
    rows_.erase(rows_.begin() + from);
    row.address = std::string(newAddress);
    const auto at =
        std::lower_bound(rows_.begin(), rows_.end(), row.address,
                         [](const RoomRow& r, const std::string& key) { return r.address < key; });
    const int place = static_cast<int>(at - rows_.begin());
    CHost& moved = *row.host;
    rows_.insert(at, std::move(row));
    selectedRow_ = place;
    Layout(rect_);
    // Another room was current: the moved one becomes it, as a click would do.
    if (selected != &moved && target_ != nullptr) target_->ShowRoom(&moved);
    hoverRow_ = -1;
    Repaint();
    return true;
}

}  // namespace varna
