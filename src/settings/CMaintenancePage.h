#pragma once

#include <string>

#include "SettingsPage.h"
#include "widgets/Tr.h"

namespace varna {

class RoomOperations;

// Entry 9 of the settings accordion ("其他"): the factory reset of the
// current room's central unit, behind the administrator password. The reset
// empties the room's unit lists at once; the reports that follow register
// the units again, without names or places.
//
// Pointer sequences (page points):
//   press on the reset item   -> marked (orange), page keeps the pointer
//   press elsewhere           -> nothing
//   release while marked      -> factory reset runs, mark cleared
class CMaintenancePage : public SettingsPage {
  public:
    static constexpr int kWidthPx = 230;
    static constexpr int kHeightPx = 70;
    static constexpr Rect kResetRect{60, 0, 200, 25};

    CMaintenancePage();
    ~CMaintenancePage() override;

    // The duplicate check and the refresh of what showed the units; without
    // it the check finds nothing and only the main window repaints.
    void SetRoomOperations(RoomOperations* rooms) { rooms_ = rooms; }

    void Initialise(PageServices& services, const SkinSet& skin) override;
    int Draw(Canvas& canvas, Point origin) override;
    // The default address, which the reset brings back.
    std::string OpenRequest() const override;
    // The default address, which the reset button checks, of the new room.
    std::string RoomChangeRequest() const override { return OpenRequest(); }
    PressResult Press(unsigned flags, Point p) override;
    bool OnPress(unsigned flags, Point p) override;
    bool OnRelease(unsigned flags, Point p) override;

    void FactoryReset();
    bool ResetPressed() const { return pressed_; }

  private:
    RoomOperations* rooms_ = nullptr;
    bool pressed_ = false;
    tr::TrText caption_;
};

}  // namespace varna
