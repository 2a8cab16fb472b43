#include "rooms/CRoomList.h"

#include <algorithm>

#include "link/CHost.h"
#include "platform/Canvas.h"
#include "platform/Gbk.h"
#include "protocol/Ipv4.h"
#include "skin/SkinSet.h"
#include "widgets/Look.h"
#include "widgets/PanelHost.h"

namespace varna {

namespace {

// Column centres of the header titles and the row texts, panel-local.
constexpr int kNameCentreX = 60;
constexpr int kIdCentreX = 116;
constexpr int kAddressCentreX = 192;
constexpr int kStatusCentreX = 14;
constexpr int kHeaderCentreY = 20;

void TextCentred(Canvas& canvas, int centreX, int top, std::string_view text, Rgb colour) {
    const Size extent = canvas.TextExtent(text);
    canvas.TextOut(centreX - extent.width / 2, top, text, colour);
}

}  // namespace

// The unit icon picture gives every placed unit its size on the map.
constexpr std::string_view kUnitIconPicture = "res/PNG/单元button_01.png";
constexpr Size kUnitIconSize{81, 80};

CRoomList::CRoomList(Reactor& reactor, MessageSink& messages, HostViews& views)
    : reactor_(reactor), messages_(messages), views_(views) {}

CRoomList::~CRoomList() = default;

void CRoomList::Initialise(PanelHost& host, int slot, const SkinSet& skin) {
    Panel::Initialise(host, slot, skin);
    tip_.SetOwner(host);
}

Rect CRoomList::Layout(const Rect& proposed) {
    const int rows = proposed.Height() / kRowHeightPx;
    rect_ = proposed;
    rect_.bottom = proposed.top + kRowHeightPx * rows;
    return rect_;
}

void CRoomList::Draw(Canvas& canvas, Point origin) {
    if (rect_.Height() < kRowHeightPx) return;
    canvas.SetFont(look::kRoomRowFont);
    const int x0 = origin.x;
    const int y0 = origin.y;
    static const std::string kTitles[] = {gbk::FromUtf8("状态"), gbk::FromUtf8("名称"), "ID", "IP"};
    const int centres[] = {kStatusCentreX, kNameCentreX, kIdCentreX, kAddressCentreX};
    for (int i = 0; i < 4; ++i) {
        const Size extent = canvas.TextExtent(kTitles[i]);
        TextCentred(canvas, x0 + centres[i], y0 + kHeaderCentreY - extent.height / 2, kTitles[i],
                    look::kTextNormal);
    }
    const int visibleRows = rect_.Height() / kRowHeightPx - 1;
    const int textHeight = canvas.TextExtent(kTitles[0]).height;
    for (int k = 0; k < std::min(visibleRows, RoomCount()); ++k) {
        const RoomRow& row = rows_[static_cast<std::size_t>(k)];
        const int ty = y0 + 60 - textHeight / 2 + kRowHeightPx * k;
        TextCentred(canvas, x0 + kNameCentreX, ty, row.host->name, look::kTextNormal);
        TextCentred(canvas, x0 + kIdCentreX, ty, std::to_string(row.host->state.devId),
                    look::kTextNormal);
        TextCentred(canvas, x0 + kAddressCentreX, ty, row.address, look::kTextNormal);
    }
}

Size CRoomList::UnitIconSize() const {
    if (skin_ == nullptr) return kUnitIconSize;
    const QImage& icon = skin_->Get(kUnitIconPicture);
    return icon.isNull() ? kUnitIconSize : Size{icon.width(), icon.height()};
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
        auto host = std::make_unique<CHost>(reactor_, messages_, &views_);
        host->name = gbkName;
        host->ip = ipNetworkOrder;
        host->state.devId = deviceId;
        const Size iconSize = UnitIconSize();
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
        CHost& created = *host;
        rows_.insert(at, RoomRow{address, std::move(host)});
        created.Connect();
    }
    Layout(rect_);
    if (host_ != nullptr) host_->RedrawPanel(slot_);
}

bool CRoomList::RoomExists(std::uint32_t ipNetworkOrder) const {
    const std::string address = protocol::FormatIpv4(ipNetworkOrder);
    return std::any_of(rows_.begin(), rows_.end(),
                       [&](const RoomRow& row) { return row.address == address; });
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

}  // namespace varna
