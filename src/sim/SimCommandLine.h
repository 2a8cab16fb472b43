#pragma once

#include <string>
#include <vector>

#include "Simulator.h"

namespace varna::sim {

enum class CommandAction { Invalid = 0, Run, Help, Version };

// Reads varna-sim's arguments (without the program name). On failure error
// says which argument was wrong.
bool ParseCommandLine(const std::vector<std::string>& args, SimOptions& options,
                      CommandAction& action, std::string& error);
std::string UsageText();

}  // namespace varna::sim
