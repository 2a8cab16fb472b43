#pragma once

#include <string>
#include <string_view>

#include "SkinnedDialog.h"

namespace varna {

// The skinned two-line message box of the settings pages and the units
// window: first line the problem, second line the hint, both centred.
class CWarnDlg : public SkinnedDialog {
  public:
    static constexpr int kFirstLineY = 50;
    static constexpr int kSecondLineGap = 60;

    CWarnDlg(QWidget* parent, const SkinSet& skin);

    // UTF-8; an empty line is not drawn.
    void SetLines(std::string_view firstLine, std::string_view secondLine);

  protected:
    void DrawContent(Canvas& canvas) override;

  private:
    std::string firstLine_;
    std::string secondLine_;
};

}  // namespace varna
