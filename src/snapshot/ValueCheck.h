#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace varna::ctl {

// False with the reason ("not a number", "outside 0 to 99") when the value
// does not fit its key; unknown keys are refused too.
bool CheckValue(std::string_view key, const nlohmann::json& value, std::string& reason);
// A room's or unit's name: UTF-8 on one line, no control character, every
// character kept by GBK, at most the tool's name length in GBK bytes.
bool CheckNameText(std::string_view text, std::string& reason);

}  // namespace varna::ctl
