#pragma once

#include <string>

#include "SettingsPage.h"
#include "widgets/Tr.h"

namespace varna {

// Entry 0: the tool's fixed version and, under it, the firmware version the
// current room reported, each with its label. Takes no input.
class CVersionPage : public SettingsPage {
  public:
    static constexpr int kHeightPx = 55;

    void Initialise(PageServices& services, const SkinSet& skin) override;
    int Draw(Canvas& canvas, Point origin) override;
    // The page is kept current by the repaint (the levels themselves are not shown).
    bool RepaintsOnLevels() const override { return true; }

  private:
    std::string fixedText_;
    tr::TrText softwareLabel_;
    tr::TrText firmwareLabel_;
};

}  // namespace varna
