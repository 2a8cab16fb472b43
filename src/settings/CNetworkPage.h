#pragma once

#include <array>
#include <string>

#include "SettingsPage.h"
#include "protocol/Ids.h"
#include "widgets/CMyEdit.h"
#include "widgets/Tr.h"

namespace varna {

class DialogHost;
class RoomOperations;

// Entry 5 of the settings accordion: the central unit's address, mask,
// gateway and MAC, changed with Modify or put back to the defaults with
// Restore (behind the administrator password). A new address re-keys the
// room in the room list and reopens its link there.
//
// Pointer sequences (page points):
//   press in a field              -> the field is active (caret), page keeps the pointer
//   press while a field is active -> to the field; outside it editing ends, the
//                                    press is re-posted and the pointer given back
//   press on a button             -> pressed look, page keeps the pointer
//   release with a button pressed -> Modify / Restore runs, pointer given back
class CNetworkPage : public SettingsPage {
  public:
    static constexpr int kWidthPx = 240;
    static constexpr int kHeightPx = 185;
    // Fields hold at most this many characters.
    static constexpr std::size_t kAddressChars = 15;
    static constexpr std::size_t kMacChars = protocol::kMacTextLength;

    enum class Field { Address = 0, Mask, Gateway, Mac };
    enum class Item {
        Invalid = 0,
        None,
        AddressField,
        MaskField,
        GatewayField,
        MacField,
        Restore,
        Modify
    };

    CNetworkPage();
    ~CNetworkPage() override;

    // Where re-keying and the duplicate checks go; without it an address
    // change or a restore stops as if the room were not listed.
    void SetRoomOperations(RoomOperations* rooms) { rooms_ = rooms; }
    void Initialise(PageServices& services, const SkinSet& skin) override;
    Rect Layout(const Rect& area) override;
    int Draw(Canvas& canvas, Point origin) override;
    std::string OpenRequest() const override;
    // The default address, which the reset button checks, of the new room.
    std::string RoomChangeRequest() const override { return OpenRequest(); }
    bool ShowsRoomValues() const override { return true; }
    bool TakesKeys() const override { return true; }
    PressResult Press(unsigned flags, Point p) override;
    bool OnPress(unsigned flags, Point p) override;
    bool OnRelease(unsigned flags, Point p) override;
    void OnChar(unsigned code) override;
    // Fills the four fields from the room (all empty without one); a report
    // overwrites what was being typed.
    void BindRoom(CHost* room) override;

    void Modify();
    void Restore();

    CHost* Room() const { return room_; }
    Item ActiveItem() const { return active_; }
    CMyEdit& Edit(Field field) { return edits_[static_cast<std::size_t>(field)]; }
    const std::string& Text(Field field) const {
        return edits_[static_cast<std::size_t>(field)].Text();
    }

  private:
    CMyEdit* ActiveEdit();
    void PlaceEdits();
    bool AcceptsChar(Field field, unsigned code) const;
    void Warn(std::string_view first, std::string_view second);
    // Re-keys the room from oldAddress to its (already set) ip and reopens
    // its link there.
    void MoveRoom(CHost& room, const std::string& oldAddress, const std::string& newAddress);

    CHost* room_ = nullptr;
    RoomOperations* rooms_ = nullptr;
    std::array<CMyEdit, 4> edits_;
    Item active_ = Item::None;
    tr::TrText captionRestore_;
    tr::TrText captionModify_;
    std::array<tr::TrText, 4> labels_;
};

}  // namespace varna
