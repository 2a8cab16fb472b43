#pragma once

#include "platform/MessageSink.h"

class QWidget;

namespace varna {

// User-visible failures as a modal message box with an OK button.
class MessageBoxSink : public MessageSink {
  public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    void ShowMessage(std::string_view text, std::string_view caption) override;

  private:
    QWidget* parent_ = nullptr;
};

}  // namespace varna
