#pragma once

#include <string>

#include "settings/SettingsPage.h"

namespace varna {

class CCameraWnd;

// The "摄像跟踪" page of the settings panel: two entries that open the camera
// window in configuration or preset mode. The entry stays selected while the
// window is open; the window moves the selection when its tabs switch the
// mode and clears it when it closes.
class CCameraLauncher : public SettingsPage {
  public:
    static constexpr int kNone = -1;
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 80;

    explicit CCameraLauncher(CCameraWnd& window);

    int Draw(Canvas& canvas, Point origin) override;
    // true when an entry was hit (the window opened if a room is current).
    bool OnPress(unsigned flags, Point p) override;
    bool OnRelease(unsigned /*flags*/, Point /*p*/) override { return true; }

    // Clears the selected entry; whether one was selected.
    bool Reset();
    int Selected() const { return selected_; }

  private:
    CCameraWnd& window_;
    int selected_ = kNone;
    std::string entries_[2];
};

}  // namespace varna
