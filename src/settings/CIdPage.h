#pragma once

#include <array>
#include <string>

#include "SettingsPage.h"
#include "widgets/CMyEdit.h"
#include "widgets/Tr.h"

namespace varna {

class DialogHost;
class RoomOperations;

// Entry 6 of the settings accordion: manual ID writing on the current room's
// central unit (a switch that follows the unit's report, not the click) and
// force-writing IDs into the units on its four ports. Entering manual ID
// writing and force-writing ask for the administrator password first.
//
// Pointer sequences (page points):
//   press on the switch           -> toggles (password when entering), nothing held
//   press in a field              -> the field is active (caret), page keeps the pointer
//   press while a field is active -> to the field; outside it editing ends, the
//                                    press is re-posted and the pointer given back
//   press on OK                   -> pressed look, force-write runs, mark cleared
//   release                       -> clears the OK mark; a field stays active
class CIdPage : public SettingsPage {
  public:
    static constexpr int kWidthPx = 240;
    static constexpr int kHeightPx = 325;
    // A field takes a digit only while it holds at most this many characters.
    static constexpr std::size_t kDigitsBeforeLast = 5;

    enum class Field { StartId = 0, Port1, Port2, Port3, Port4 };
    enum class Item {
        Invalid = 0,
        None,
        StartField,
        Port1Field,
        Port2Field,
        Port3Field,
        Port4Field,
        Ok
    };

    CIdPage();
    ~CIdPage() override;

    void Initialise(PageServices& services, const SkinSet& skin) override;
    Rect Layout(const Rect& area) override;
    int Draw(Canvas& canvas, Point origin) override;
    bool TakesKeys() const override { return true; }
    PressResult Press(unsigned flags, Point p) override;
    bool OnPress(unsigned flags, Point p) override;
    bool OnRelease(unsigned flags, Point p) override;
    void OnChar(unsigned code) override;

    void ToggleManualId();
    void ForceWrite();
    // Forced ID writing goes through it (a backup first); none sends at once.
    void SetRoomOperations(RoomOperations* rooms) { rooms_ = rooms; }

    Item ActiveItem() const { return active_; }
    CMyEdit& Edit(Field field) { return edits_[static_cast<std::size_t>(field)]; }
    const std::string& Text(Field field) const {
        return edits_[static_cast<std::size_t>(field)].Text();
    }

  private:
    // A unit ID, else the warning naming the field and false.
    bool CheckField(Field field);
    CMyEdit* ActiveEdit();
    void PlaceEdits();
    Rect SwitchRect() const;
    void Repaint();

    std::array<CMyEdit, 5> edits_;
    Item active_ = Item::None;
    std::array<tr::TrText, 7> labels_;
    tr::TrText captionOk_;
    RoomOperations* rooms_ = nullptr;
};

}  // namespace varna
