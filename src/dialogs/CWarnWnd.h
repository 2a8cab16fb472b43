#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "SkinnedDialog.h"

class QLineEdit;

namespace varna {

// The password window in front of the dangerous operations: it closes with
// OK only when the typed text passes the check (the administrator
// password). A wrong password keeps it open with an error line.
//
// The field has the keyboard focus when the window opens and again after a
// wrong password; empty, it shows the placeholder. Typed characters show as
// asterisks. A press on the window itself moves the focus to an invisible
// holder, so the placeholder comes back over an empty field. The error line
// stays until the operator types.
class CWarnWnd : public SkinnedDialog {
  public:
    using PasswordCheck = std::function<bool(std::string_view typed)>;

    CWarnWnd(QWidget* parent, const SkinSet& skin, PasswordCheck check);

    // UTF-8; shown until the operator types.
    void SetErrorLine(std::string_view line);

    // What the field's focus changes do; public for tests.
    void OnFieldFocusIn();
    void OnFieldFocusOut();
    // The operator changed the field's text.
    void OnTyped();
    void RunCheck();

    QLineEdit& Field() { return *field_; }
    bool ShowsPlaceholder() const { return showingPlaceholder_; }
    const std::string& ErrorLine() const { return errorLine_; }
    const Rect& FieldRect() const { return fieldRect_; }

  protected:
    void DrawContent(Canvas& canvas) override;
    void BeforePress() override;
    void OnOk() override { RunCheck(); }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowPlaceholder();
    void FocusField();

    PasswordCheck check_;
    std::string errorLine_;
    std::string warningLine_;
    std::string placeholderGbk_;
    Rect fieldRect_;
    int placeholderHeight_ = 0;
    QWidget* focusHolder_ = nullptr;
    QLineEdit* field_ = nullptr;
    bool showingPlaceholder_ = false;
};

}  // namespace varna
