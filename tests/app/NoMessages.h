#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/MessageSink.h"

namespace varna::test {

// A message box where none is expected fails the test.
class NoMessages : public MessageSink {
  public:
    void ShowMessage(std::string_view text, std::string_view) override {
        ADD_FAILURE() << "unexpected message " << text;
    }
};

}  // namespace varna::test
