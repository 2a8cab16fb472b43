#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/MessageSink.h"

namespace varna::test {

// A message box where none is expected fails the test; one with the allowed
// caption (when given) is let through.
class NoMessages : public MessageSink {
  public:
    explicit NoMessages(std::string_view allowedCaption = {}) : allowedCaption_(allowedCaption) {}
    void ShowMessage(std::string_view text, std::string_view caption) override {
        if (!allowedCaption_.empty() && caption == allowedCaption_) return;
        ADD_FAILURE() << "unexpected message " << text;
    }

  private:
    std::string_view allowedCaption_;
};

}  // namespace varna::test
