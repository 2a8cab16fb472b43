#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/StoredRoom.h"
#include "widgets/CHoverTip.h"
#include "widgets/Panel.h"

namespace varna {

class CHost;
class HostViews;
class MessageSink;
class Reactor;

// The rooms the operator works with (panel slot 0). Each row owns its room's
// CHost, whose link runs from AddRoom until the row is removed or the tool
// closes. Rows are kept sorted by the address text, compared as text.
class CRoomList : public Panel {
  public:
    static constexpr int kRowHeightPx = 40;

    CRoomList(Reactor& reactor, MessageSink& messages, HostViews& views);
    ~CRoomList() override;

    void Initialise(PanelHost& host, int slot, const SkinSet& skin) override;
    // Keeps a whole number of 40-pixel rows (the first is the header).
    Rect Layout(const Rect& proposed) override;
    void Draw(Canvas& canvas, Point origin) override;

    // Adds a room (and links it at once) or, when its address is listed
    // already, gives that room the new name and keeps its link and units.
    // units: the room's stored units (none for a room added by hand).
    void AddRoom(const std::string& gbkName, std::uint32_t ipNetworkOrder, int deviceId,
                 const std::vector<StoredUnit>& units = {});
    bool RoomExists(std::uint32_t ipNetworkOrder) const;

    int RoomCount() const { return static_cast<int>(rows_.size()); }
    // The host of row i in list order.
    CHost& HostAt(int row) const { return *rows_[static_cast<std::size_t>(row)].host; }
    // Ends every room's link politely (the close sequence).
    void DisconnectAll();
    // Every room with the units on its map, in list order, for the database.
    std::vector<StoredRoom> StoredRooms() const;

    // The hover tip: the main window hides it when the pointer moves over
    // another panel.
    bool IsTipVisible() const { return tip_.Visible(); }
    void HideTip() { tip_.Hide(); }
    CHoverTip& Tip() { return tip_; }

  private:
    struct RoomRow {
        std::string address;  // dotted text, the sort key
        std::unique_ptr<CHost> host;
    };

    Size UnitIconSize() const;

    Reactor& reactor_;
    MessageSink& messages_;
    HostViews& views_;
    std::vector<RoomRow> rows_;
    CHoverTip tip_;
};

}  // namespace varna
