#pragma once

#include <string>
#include <string_view>

namespace varna::ctl {

// The database's save gives its reason in the window's words (Chinese); the
// command line says it in English. A reason it does not know comes back as
// it is when it is plain ASCII, else as a general phrase.
std::string EnglishSaveReason(std::string_view windowReason);

}  // namespace varna::ctl
