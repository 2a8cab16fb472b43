#pragma once

#include <string_view>

namespace varna {

// Where the engine's few user-visible failures go (a message box with an OK
// button in the program). Text and caption are UTF-8.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;
};

}  // namespace varna
