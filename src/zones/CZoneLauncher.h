#pragma once

#include <string>

#include "settings/SettingsPage.h"
#include "widgets/Tr.h"

namespace varna {

class CAreaWnd;

// The "分区扩声" entry of the settings panel: one line, "区域配置", that opens
// the zone window while a room is current. The line stays selected (orange)
// while the window is open; the window clears it on exit.
class CZoneLauncher : public SettingsPage {
  public:
    static constexpr int kNoSelection = -1;
    static constexpr Size kPageSize{230, 35};
    static constexpr Rect kEntryRect{60, 0, 200, 25};

    explicit CZoneLauncher(CAreaWnd& zoneWindow);

    void Initialise(PageServices& services, const SkinSet& skin) override;
    int Draw(Canvas& canvas, Point origin) override;
    // true when the entry was hit (a selected entry counts wherever the press is).
    bool OnPress(unsigned flags, Point p) override;
    // A hit opens the window; a miss gives the panel's pointer back.
    PressResult Press(unsigned flags, Point p) override;
    // Clears the selection; true when one was set.
    bool Reset();

    int Selected() const { return selected_; }

  private:
    CAreaWnd& zoneWindow_;
    int selected_ = kNoSelection;
    tr::TrText caption_;
};

}  // namespace varna
