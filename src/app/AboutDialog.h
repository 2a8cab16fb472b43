#pragma once

#include <string>

#include "dialogs/SkinnedDialog.h"

namespace varna {

// The About box in the look of the other small dialogs: the product mark,
// the title line, product line, version and vendor address, and one OK
// button; Enter and Esc close it too.
class AboutDialog : public SkinnedDialog {
  public:
    AboutDialog(QWidget* parent, const SkinSet& skin);

    // The version of the build, "major.minor.patch.tweak" from the project.
    static std::string_view Version();

  protected:
    void DrawContent(Canvas& canvas) override;

  private:
    std::string title_;
    std::string lines_[3];
};

}  // namespace varna
