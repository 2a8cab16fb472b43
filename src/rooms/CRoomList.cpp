#include "rooms/CRoomList.h"

#include <algorithm>
#include <cstdio>

#include "dialogs/DialogHost.h"
#include "dialogs/DialogRoom.h"
#include "history/EditForms.h"
#include "link/CHost.h"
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
#include "widgets/Tr.h"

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
// A long name starts here (right of the status icon) and keeps this gap to
// the next text of its row.
constexpr int kLongNameLeftPx = 26;
constexpr int kNameGapPx = 6;
// The tip keeps this gap to the row it names.
constexpr int kTipGapPx = 2;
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
// Counted in GBK bytes, so the limit holds 20 double-byte characters.
constexpr std::size_t kMaxFindBytes = 40;

constexpr std::string_view kDeleteHint = VARNA_TR_NOOP("CRoomList", "是否继续操作？");

constexpr std::string_view kOnlineIcon = "res/BMP/on line.bmp";
constexpr std::string_view kOfflineIcon = "res/BMP/off line.bmp";
constexpr std::string_view kTrackPicture = "res/PNG/Slider_background.png";
constexpr std::string_view kThumbPicture = "res/PNG/Slider_button.png";

}  // namespace

// The unit icon picture gives every placed unit its size on the map.
constexpr std::string_view kUnitIconPicture = "res/PNG/单元button_01.png";
// The size used when there is no skin or the picture is missing, so that units added before then
// still get a usable rectangle.
constexpr Size kUnitIconSize{81, 80};

CRoomList::CRoomList(Reactor& reactor, MessageSink& messages, HostViews& views)
    : ownRooms_(std::make_unique<RoomRegistry>(reactor, messages, &views)), rooms_(*ownRooms_) {
    rooms_.AddObserver(*this);
}

CRoomList::CRoomList(RoomRegistry& rooms) : rooms_(rooms) {
    rooms_.AddObserver(*this);
}

CRoomList::~CRoomList() {
    rooms_.RemoveObserver(*this);
    // The main window may be half gone by now; its reactor is not.
    if (timers_ != nullptr) timers_->StopTimers(this);
}

void CRoomList::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    timers_ = &host.TimerReactor();
    menuItems_ = {tr::TrText("CRoomList", "删除"), tr::TrText("CRoomList", "重命名")};
    menu_.Initialise(host, [this] { Repaint(); });
    tip_.SetOwner(host);
}

void CRoomList::Repaint() {
    if (host_ != nullptr) host_->RedrawPanel(slot_);
}

// Fits the panel to whole rows, the first of them being the header, and derives the scroll
// measures. Since rect_ is already cut to whole rows, the other methods can call Layout(rect_)
// again without the panel shrinking. An open menu is closed, because the rows under it may have
// changed.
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
        // A ratio of 0 marks a list that fits without scrolling; the drag handlers test for it
        // before they divide by it.
        thumbRatio_ = 0;
    } else if (roomCount_ > 0) {
        // The thumb takes the same share of the track as the visible rows take of the list. With a
        // track of 400, 10 visible rows and 40 rooms it is 400 * 10 / 40 = 100 high and moves 400
        // / 40 = 10 pixels a row, before the least height is considered.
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
        // Reached only when there are no rooms and no space for rows either; with space for rows,
        // an empty list takes the first branch.
        thumbHeightPx_ = trackHeight;
        thumbRatio_ = trackHeight;
    }
    menu_.Hide();
    return rect_;
}

// Panel-local top of the thumb. With 40 rooms, 10 visible and a ratio of 10, the last page starts
// at row 30, so the thumb is at 30 * 10 + 20 = 320; being 100 high, it ends exactly where a track
// of 400 ends.
int CRoomList::ThumbTop() const {
    // The first visible row can lie past the last page after the list has shrunk, until Draw
    // corrects it, so it is limited here as well.
    const int first = std::min(firstVisibleRow_, roomCount_ - visibleRows_);
    // Truncated; the slack keeps a product that is a whole number in exact
    // arithmetic from landing just below it.
    constexpr double kSlack = 1e-6;
    return static_cast<int>(first * thumbRatio_ + kSlack) + kStripTopPx;
}

void CRoomList::Draw(Canvas& canvas, Point origin) {
    if (rect_.Height() < kRowHeightPx) return;
    canvas.SetFont(look::kRoomRowFont);
    const std::string kTitles[] = {VARNA_TR("CRoomList", "状态"), VARNA_TR("CRoomList", "名称"),
                                   "ID", "IP"};
    const int centres[] = {kStatusCentreX, kNameCentreX, kIdCentreX, kAddressCentreX};
    for (int i = 0; i < 4; ++i) {
        const Size extent = canvas.TextExtent(kTitles[i]);
        const int top = origin.y + kHeaderCentreY - extent.height / 2;
        const int centreX = origin.x + centres[i];
        DrawCentredText(canvas, Rect{centreX, top, centreX, top}, kTitles[i], look::kTextNormal,
                        Centring::Horizontal);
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
        // Just below the hovered row, or above it for the last row shown: it
        // covers nothing of the row it names.
        const int position = PositionOf(hoverRow_) - firstVisibleRow_;
        const int rowTop = origin.y + kRowHeightPx * (position + 1);
        const int y = position + 1 < visibleRows_ ? rowTop + kRowHeightPx + kTipGapPx
                                                  : rowTop - kTipGapPx - tip_.BoxSize().height;
        if (position >= 0) tip_.Draw(canvas, origin.x + hoverPoint_.x, y);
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
        // A room that never reported its device ID shows none rather than 0.
        const std::string id = host.state.devId > 0 ? std::to_string(host.state.devId) : "";
        const std::string& address = AddressAt(row);
        DrawName(canvas, host.name, Rect{nameLeft, rowTop, nameRight, rowTop + kRowHeightPx},
                 NameLimit(canvas, origin.x, id, address), ty, colour, origin.x);
        DrawColumnText(canvas, cell(nameRight, idRight), origin.x + kIdCentreX, ty, id, colour);
        DrawColumnText(canvas, cell(idRight, stripLeft), origin.x + kAddressCentreX, ty, address,
                       colour);
    }
}

int CRoomList::NameLimit(Canvas& canvas, int originX, const std::string& id,
                         const std::string& address) {
    // The name may run on to just before the row's next text: the ID, or the
    // address when there is no ID.
    const int idWidth = canvas.TextExtent(id).width;
    const int nextLeft = id.empty()
                             ? originX + kAddressCentreX - canvas.TextExtent(address).width / 2
                             : originX + kIdCentreX - idWidth / 2;
    return nextLeft - kNameGapPx;
}

void CRoomList::DrawName(Canvas& canvas, const std::string& name, const Rect& column,
                         int limitRight, int ty, Rgb colour, int originX) {
    // A name that fits its column is centred there as always; a longer one
    // starts right of the status icon and takes what the row leaves free.
    const int centreX = (column.left + column.right) / 2;
    if (canvas.TextExtent(name).width <= column.Width()) {
        DrawColumnText(canvas, column, centreX, ty, name, colour);
        return;
    }
    const int left = originX + kLongNameLeftPx;
    const std::string shown =
        ShortenToWidth(canvas, name, std::max(column.Width(), limitRight - left));
    const int width = canvas.TextExtent(shown).width;
    DrawColumnText(canvas, Rect{left, column.top, left + width, column.bottom}, left + width / 2,
                   ty, shown, colour);
}

void CRoomList::DrawScrollBar(Canvas& canvas, Point origin) {
    if (skin_ == nullptr) return;
    const int x = origin.x + rect_.Width() - kScrollStripWidthPx;
    DrawVertical3Slice(canvas, skin_->Get(kTrackPicture), x, origin.y + kStripTopPx,
                       rect_.Height() - kStripTopPx);
    DrawVertical3Slice(canvas, skin_->Get(kThumbPicture), x, origin.y + ThumbTop(), thumbHeightPx_);
}

// Turns a panel-local y into an index into rows_, or -1 on the header, below the visible rows or
// past the last match. With row 5 scrolled to the top, a point in the third row band gives
// position 5 + 2 = 7, which ShownRow then translates. The open find field also gives -1, since
// Layout took its row out of visibleRows_.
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
    const std::string text = VARNA_TR("CRoomList", "查找: ") + findText_ + "_";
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
        if (RoomMatchesFind(HostAt(row).name, AddressAt(row), text)) shown_.push_back(row);
    }
}

int CRoomList::PositionOf(int row) const {
    if (row < 0 || row >= RoomCount()) return -1;
    if (!filtered_) return row;
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), row);
    return at == shown_.end() || *at != row ? -1 : static_cast<int>(at - shown_.begin());
}

// Selects by position among the shown rows and scrolls no further than needed. With 10 visible
// rows starting at 0, position 12 scrolls to 12 - 10 + 1 = 3, which makes it the bottom row.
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
        // Places the selected room near the middle: position 30 with 10 visible rows scrolls to
        // 25. ScrollTo limits the result near either end of the list.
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

// The one place where a row becomes selected by mouse or key. A negative row clears the selection,
// and a row past the end is ignored. Selecting the current row again only repeats the query, while
// a new row is shown by the target before its host is asked.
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

// The argument is a position among the shown rows and may lie outside the list, so callers can
// pass one row more or less without checking. A real move also drops the tip, whose row is no
// longer under the pointer.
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
    // Its stored form, units included, lets the room come back.
    if (edits_ != nullptr) {
        edits_->Edited(HostAt(selectedRow_), "room.delete",
                       RoomForm(rooms_.StoredRoomAt(selectedRow_)), "null");
    }
    rooms_.Remove(selectedRow_);
}

bool CRoomList::ConfirmDeleteSelectedRoom() {
    if (selectedRow_ < 0 || selectedRow_ >= RoomCount()) return false;
    // Without a dialog host there is nobody to ask (tests of the list alone).
    if (dialogs_ == nullptr) return true;
    const CHost& host = HostAt(selectedRow_);
    // The room's seat plan goes with it at the next save: the operator hears
    // how much before saying yes.
    const std::string first =
        "将删除房间及其" + std::to_string(host.units.MapUnits().size()) + "个已放置单元";
    return dialogs_->ShowRoomWarning(DialogRoomOf(host), first, kDeleteHint) == DialogResult::Ok;
}

void CRoomList::RenameRoom(int row) {
    if (row < 0 || row >= RoomCount() || dialogs_ == nullptr) return;
    CHost& host = HostAt(row);
    char title[64];
    std::snprintf(title, sizeof title, "主机:%s重命名", AddressAt(row).c_str());
    std::string name = host.name;
    if (dialogs_->AskRename(title, name) == DialogResult::Ok) {
        const std::string before = host.name;
        rooms_.Rename(row, name);
        if (edits_ != nullptr && before != name) {
            edits_->Edited(host, "room.rename", NameForm(before), NameForm(name));
        }
        // The settings header shows the current room's name too.
        if (row == selectedRow_ && host_ != nullptr) host_->InvalidateAll();
    } else {
        RowsChanged();
    }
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
    // The menu was opened in client coordinates, so the panel-local point is moved by the panel's
    // corner before the two are compared.
    const Point client{p.x + rect_.left, p.y + rect_.top};
    // Hidden before the chosen item runs, since renaming opens a modal window. The list rectangle
    // and the chosen item are read afterwards, so Hide must leave both intact.
    menu_.Hide();
    if (menu_.ListRect().ContainsStrictly(client)) {
        RunMenuItem(menu_.ChosenItem());
    } else {
        // A press beside the open menu closes it and also counts as an ordinary press on the list.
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
    thumb_.Place(Rect{strip.left, t, strip.right, t + thumbHeightPx_});
    if (p.y > thumb_.Area().top && p.y < thumb_.Area().bottom) {
        if (host_ != nullptr) host_->TakeMouse(slot_);
        dragging_ = true;
        thumb_.Grab(p);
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
            if (ConfirmDeleteSelectedRoom()) DeleteSelectedRoom();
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
    const int rows = static_cast<int>(thumb_.Travel(p) / thumbRatio_);
    if (rows != 0) ScrollTo(firstVisibleRow_ + rows);
}

void CRoomList::OnMouseMove(unsigned /*flags*/, Point p) {
    if (dragging_) {
        if (thumbRatio_ == 0) return;
        const int rows = static_cast<int>(thumb_.Travel(p) / thumbRatio_);
        if (rows == 0) return;
        ScrollTo(firstVisibleRow_ + rows);
        thumb_.StepTo(p);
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
    tip_.SetText(VARNA_TR("CRoomList", "名称：") + HostAt(hoverRow_).name,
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
    // The menu is shifted left to stay inside the panel: in a panel 300 wide, a press at x 250
    // gives min(250, 190) = 190, and the menu covers 190 to 290.
    const int x = std::min(p.x, rect_.Width() - kMenuRightMarginPx);
    const int y = std::min(p.y, rect_.Height() - kMenuBottomMarginPx);
    const Rect anchor =
        Rect::FromSize(x + rect_.left, y + rect_.top, kMenuWidthPx, kMenuAnchorHeightPx);
    menu_.Open(anchor, &menuItems_);
    menu_.Show();
    // The menu's items act on the selected room, so the row under the pointer must be selected
    // before one can be chosen.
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
    // One row for each call, however large the distance; ScrollTo stops at both ends.
    ScrollTo(distance <= 0 ? firstVisibleRow_ + 1 : firstVisibleRow_ - 1);
}

Size CRoomList::UnitIconSize() const {
    if (skin_ == nullptr) return kUnitIconSize;
    const QImage& icon = skin_->Get(kUnitIconPicture);
    return icon.isNull() ? kUnitIconSize : Size{icon.width(), icon.height()};
}

void CRoomList::AddRoom(const std::string& gbkName, std::uint32_t ipNetworkOrder, int deviceId,
                        const std::vector<StoredUnit>& units) {
    const int listed = rooms_.Find(protocol::FormatIpv4(ipNetworkOrder));
    const std::string before = listed >= 0 ? HostAt(listed).name : std::string();
    const int index = rooms_.Add(gbkName, ipNetworkOrder, deviceId, units, UnitIconSize());
    if (edits_ == nullptr || index < 0) return;
    // A listed address only takes the new name.
    if (listed < 0) {
        edits_->Edited(HostAt(index), "room.add", "null", RoomForm(rooms_.StoredRoomAt(index)));
    } else if (before != gbkName) {
        edits_->Edited(HostAt(index), "room.rename", NameForm(before), NameForm(gbkName));
    }
}

void CRoomList::AddRooms(std::vector<StoredRoom> rooms) {
    rooms_.AddBatch(std::move(rooms), UnitIconSize());
}

bool CRoomList::RoomExists(std::uint32_t ipNetworkOrder) const {
    return rooms_.Exists(ipNetworkOrder);
}

const CHost* CRoomList::OtherRoomAt(const CHost& room, std::uint32_t ipNetworkOrder) const {
    return rooms_.OtherRoomAt(room, ipNetworkOrder);
}

bool CRoomList::RekeyRoom(std::string_view oldAddress, std::string_view newAddress) {
    if (!rooms_.Rekey(oldAddress, newAddress)) return false;
    const int place = rooms_.Find(newAddress);
    if (selectedRow_ == place) return true;
    // Another room was current: the moved one becomes it, as a click would do.
    selectedRow_ = place;
    if (target_ != nullptr) target_->ShowRoom(&HostAt(place));
    Repaint();
    return true;
}

void CRoomList::RowsChanged() {
    Layout(rect_);
    Repaint();
}

void CRoomList::RoomInserted(int index) {
    // The same room stays selected when one is inserted above it.
    if (selectedRow_ >= index) ++selectedRow_;
    RowsChanged();
}

void CRoomList::RoomsInserted(const std::vector<int>& indices) {
    if (selectedRow_ >= 0) {
        // The selected room moved down by the new rooms that landed above it.
        int moved = 0;
        for (const int index : indices) {
            if (index > selectedRow_ + moved) break;
            ++moved;
        }
        selectedRow_ += moved;
    }
    RowsChanged();
}

void CRoomList::RoomRenamed(int /*index*/) {
    RowsChanged();  // the new name may no longer match the find text
}

void CRoomList::RoomRemoved(int index, CHost& /*host*/) {
    if (index == selectedRow_) {
        // Nothing may still point at the host when it goes.
        SelectRoom(-1);
    } else if (selectedRow_ > index) {
        --selectedRow_;
    }
    hoverRow_ = -1;
    Layout(rect_);
    StopTipTimers();
    tip_.Hide();
    Repaint();
}

void CRoomList::RoomMoved(int from, int to) {
    if (selectedRow_ == from) {
        selectedRow_ = to;
    } else if (selectedRow_ > from && selectedRow_ <= to) {
        --selectedRow_;
    } else if (selectedRow_ >= to && selectedRow_ < from) {
        ++selectedRow_;
    }
    hoverRow_ = -1;
    RowsChanged();
}

}  // namespace varna
