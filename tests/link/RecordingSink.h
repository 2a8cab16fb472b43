/*
 * Keeps the messages shown, in call order, so a test can compare caption and text in one string.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/MessageSink.h"

namespace varna::testing {

struct RecordingSink : MessageSink {
    std::vector<std::string> shown;  // "caption|text"
    void ShowMessage(std::string_view text, std::string_view caption) override {
        shown.push_back(std::string(caption) + "|" + std::string(text));
    }
};

}  // namespace varna::testing
