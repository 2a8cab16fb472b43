#pragma once

#include <string>
#include <string_view>

#include "SkinnedDialog.h"

class QLineEdit;

namespace varna {

// The small modal window in which a room or a unit gets a new name. The
// caller sets a title line and the current name, runs it, and takes the new
// name after OK. The field takes at most 20 bytes of GBK.
class CRename : public SkinnedDialog {
  public:
    static constexpr int kMaxNameBytes = 20;

    CRename(QWidget* parent, const SkinSet& skin);

    void SetTitle(std::string_view utf8Title);
    void SetName(std::string_view gbkName);
    // The typed name, taken when the dialog ended with OK.
    const std::string& Name() const { return name_; }

    QLineEdit& Field() { return *field_; }
    const Rect& FieldRect() const { return fieldRect_; }

  protected:
    void DrawContent(Canvas& canvas) override;
    void OnOk() override;

  private:
    std::string title_;
    std::string name_;
    Rect fieldRect_;
    int textHeight_ = 0;
    QLineEdit* field_ = nullptr;
};

}  // namespace varna
