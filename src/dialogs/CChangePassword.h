#pragma once

#include <string>

#include "SkinnedDialog.h"

class QLineEdit;

namespace varna {

class AdminPassword;

// Changes the administrator password: the current one once, the new one
// twice. Stays open with an error line until the change is stored or the
// operator cancels; after an error only the fields found wrong are emptied.
class CChangePassword : public SkinnedDialog {
  public:
    CChangePassword(QWidget* parent, const SkinSet& skin, AdminPassword& password);

    QLineEdit& OldField() { return *fields_[0]; }
    QLineEdit& NewField() { return *fields_[1]; }
    QLineEdit& RepeatField() { return *fields_[2]; }
    const std::string& ErrorLine() const { return errorLine_; }

  protected:
    void DrawContent(Canvas& canvas) override;
    void OnOk() override;

  private:
    static constexpr int kFieldCount = 3;
    // Shows the reason and empties fields firstWrong..lastWrong (-1: none).
    void Reject(std::string_view utf8Reason, int firstWrong, int lastWrong);

    AdminPassword& password_;
    std::string title_;
    std::string labels_[kFieldCount];
    Rect fieldRects_[kFieldCount];
    QLineEdit* fields_[kFieldCount] = {};
    int textHeight_ = 0;
    std::string errorLine_;
};

}  // namespace varna
